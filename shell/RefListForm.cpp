/*
 * Supplies the common skeleton of forms that show one list with boxes and buttons. Its add
 * functions append to a single vertical layout, so the order in which a derived form calls them is
 * the order from top to bottom. Showing the form calls the derived openGrid(), which can hand its
 * SQL to reloadGrid() to fill the grid over the company connection. The reflist functions are
 * independent helpers for keyboard, focus and messages.
 */
#include "shell/RefListForm.h"

#include "platform/db/Db.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/MF.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>

namespace reflist {

void arabicBox(QWidget* box)
{
    vui::onFocusIn(box, [box] { Convert_To_Arabic(box); });
}

void englishBox(QWidget* box)
{
    vui::onFocusIn(box, [box] { Convert_To_English(box); });
}

// For {a, b, c}, Enter goes from a to b and from b to c; c gets no handler, and an empty chain
// does nothing. The lambda copies the pointer, so the list itself may be a temporary.
void enterMovesOn(std::initializer_list<QWidget*> chain)
{
    for (auto it = chain.begin(); it != chain.end() && it + 1 != chain.end(); ++it) {
        QWidget* next = *(it + 1);
        vui::onEnter(*it, [next] { next->setFocus(); });
    }
}

// An answer other than Yes, such as closing the question, counts as No.
bool sureToDelete()
{
    return vui::messageDlg(QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟"), vui::MsgType::Warning,
                           vui::mbYesNo)
           == vui::mrYes;
}

void showError(const QString& text) { vui::messageDlg(text, vui::MsgType::Error, vui::mbOK); }

void showDone(const QString& text) { vui::messageDlg(text, vui::MsgType::Confirmation, vui::mbOK); }

} // namespace reflist

RefListForm::RefListForm(QWidget* parent, const QString& name, const QString& title, const char* what)
    : vui::Form(parent), what_(what)
{
    setObjectName(name);
    setWindowTitle(title);
    layout_ = new QVBoxLayout(this);
}

vdb::Connection& RefListForm::companyConnection() const
{
    // Without the :: this member would call itself without end.
    return ::companyConnection();
}

// No values are bound here, so `sql` must be complete as given.
void RefListForm::reloadGrid(vui::Grid* grid, const QString& sql) const
{
    vdb::Query q(companyConnection());
    q.add(sql);
    grid->reload(q);
}

vui::Grid* RefListForm::addGrid(const QStringList& captions)
{
    auto* grid = new vui::Grid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    if (!captions.isEmpty())
        grid->queryModel()->setCaptions(captions);
    layout_->addWidget(grid, 1);
    return grid;
}

QGridLayout* RefListForm::addBoxes()
{
    auto* boxes = new QGridLayout;
    layout_->addLayout(boxes);
    return boxes;
}

QLineEdit* RefListForm::lineEdit(const char* name, int maxLength)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    return box;
}

// Captions take row 0 and boxes row 1, so each box needs a column of its own; two in one column
// would overlap.
void RefListForm::addLabelled(QGridLayout* boxes, int column, const QString& caption, QWidget* box)
{
    boxes->addWidget(new QLabel(caption, this), 0, column);
    boxes->addWidget(box, 1, column);
}

// The button is given no layout here; addButtonRow places it.
QPushButton* RefListForm::button(const char* name, const QString& caption)
{
    return vui::namedButton(this, name, caption);
}

void RefListForm::addButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    layout_->addLayout(row);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    // The stretch takes the spare width, which keeps the buttons together at the start of the row.
    row->addStretch();
}

std::pair<QMenu*, QAction*> RefListForm::addCloseMenu(const char* closeName)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* close = menu->addAction(QStringLiteral("اغلاق"));
    close->setObjectName(QLatin1String(closeName));
    vui::connect(close, &QAction::triggered, this, [this] { Close(); });
    // Qt emits customContextMenuRequested only under this policy; without it the menu would not
    // open on a right click.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside the form, while popup() expects screen coordinates.
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this, menu](const QPoint& pos) { menu->popup(mapToGlobal(pos)); });
    return {menu, close};
}

void RefListForm::FormShow()
{
    TMF::Guarded([this] { openGrid(); });
}

// True marks the key as handled; for other keys false is returned.
bool RefListForm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}
