// The list of operators and issuing staff: all of them read-only, or one
// table at a time as a live grid, where the reservation-system signs are
// typed.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"
#include "refdata/core/Operators.h"

#include <optional>

class QAction;
class QGroupBox;
class QKeyEvent;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vui {
class Grid;
}

class TOperatorList : public vui::Form {
    Q_OBJECT
public:
    explicit TOperatorList(QWidget* parent = nullptr);
    ~TOperatorList() override;

    QGroupBox* RadioGroup1;
    QRadioButton* rbAll;        // "الكل", the default
    QRadioButton* rbStaff;      // "موظفي الاصدار"
    QRadioButton* rbOperators;  // "مشغلي فانتورو"
    QPushButton* btnShow;
    QPushButton* btnPrint;
    QPushButton* btnClose;
    vui::Grid* DBGrid1;
    QMenu* PopupMenu1;
    QAction* ExportToExcel1;

    operators::ListView chosenView() const;
    // The view the list holds now; none before the first "عرض".
    std::optional<operators::ListView> shownView() const { return shownView_; }
    void btnShowClick();
    // Previews the list as it is shown, titled after its view.
    void btnPrintClick();
    // Writes the list's numbers, names and signs to a workbook and opens it.
    void ExportToExcel1Click();
    // The last workbook written.
    vsheet::ExportResult lastExport;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    std::optional<operators::ListView> shownView_;
};

extern vui::FormRef<TOperatorList> OperatorList;

// The staff of a grid (columns userid, username, usersign) as a workbook
// from column B, titled `title`: the number with its four digits through
// the cell's format, a number typed with other characters as text. Nothing
// for an empty grid.
vsheet::ExportResult exportStaff(const vui::Grid* grid, const QString& title);
