// The customer and vendor pick-lists: their shared form, and the way a pick
// reaches the form that asked for it.
//
// A pick-list does not write into its opener: the opener's code (`PLACE`)
// names a form variable, and the pick goes into the boxes of whatever form
// that variable holds at that moment, found by the boxes' object names. The
// variables are those of the form table (shell/FormTable.h). A variable that
// holds no live form (closed, never opened, or never registered) receives
// nothing.
#pragma once

#include "platform/ui/Form.h"
#include "shell/FormTable.h"

#include <QList>
#include <QString>

#include <functional>

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;

namespace vui {
class Grid;
}

// One box of a receiving form and what a pick puts into it.
struct PickBox {
    enum class Way {
        Text,         // the box's text (a line edit, or a combo box's text)
        SelectEntry,  // a list selects the entry equal to the value; none when none is
    };
    QString box;
    QString value;
    Way way = Way::Text;
};

// Writes the values into the boxes of the form held by `variable`, in the
// order given. False, with nothing written, when the variable holds no
// live form. A box the form lacks raises std::logic_error before anything
// is written.
bool writePick(const QString& variable, const QList<PickBox>& boxes);

// The shared form of both pick-lists: a search box, a radio group of what
// to search by, a read-only grid, and the code of the caller.
class PickListForm : public vui::Form {
    Q_OBJECT
public:
    ~PickListForm() override;

    // The caller's code; 0 means browse only.
    int PLACE = 0;
    // A caller that has no code takes the pick itself: the picked row's
    // number (or code), name and account; the list then closes.
    std::function<void(const QString& number, const QString& name, const QString& account)> onPick;

    QLineEdit* E1;     // search text
    QGroupBox* RG;     // "بحث بواسطة "
    QList<QRadioButton*> RGItems;
    vui::Grid* DBG;
    QPushButton* BitBtn1;  // "خروج"
    QMenu* PopupMenu1;
    QAction* N1;           // "اغلاق" (Esc)

    int itemIndex() const;  // the chosen radio item; -1 when none
    void setItemIndex(int index);

    // Reloads the grid for the text of E1 and the chosen item.
    virtual void search() = 0;
    // Pick the grid's current row (double-click).
    virtual void DBGDblClick() = 0;
    // Enter in the grid.
    virtual void DBGKeyEnter() = 0;

protected:
    PickListForm(const QString& caption, const QStringList& items, QWidget* parent);
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    // Writes the pick into the form the code names and closes the list; a
    // receiving form that is not open gets nothing and the list stays.
    void deliver(const QString& variable, const QList<PickBox>& boxes);
    // Hands the row to onPick and closes the list; false when no caller
    // took it that way.
    bool pickedByCaller(const QString& number, const QString& name, const QString& account);
    virtual void radioChanged() {}
};
