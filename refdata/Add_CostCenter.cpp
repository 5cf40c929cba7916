/*
 * Keeps the list of cost centres: a number and name typed into the boxes are checked and stored
 * through costcentres::add, and both ways of deleting end in costcentres::remove for the grid's
 * current row. The grid is filled from the costcenter table and read again after a change, so it
 * shows what the database holds rather than what was typed. A deletion needs a Yes first.
 */
#include "refdata/Add_CostCenter.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/RefLists2.h"
#include "shell/MF.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TAdd_CostCenter> Add_CostCenter;

TAdd_CostCenter::TAdd_CostCenter(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_CostCenter"), QStringLiteral("اضافة فرع"), "the cost-centre form")
{
    DBGrid1 = addGrid({QStringLiteral("الرمز"), QStringLiteral("الاسم")});

    QGridLayout* boxes = addBoxes();
    E1 = lineEdit("E1", 9);
    E2 = lineEdit("E2", 100);
    addLabelled(boxes, 0, QStringLiteral("الرمز"), E1);
    addLabelled(boxes, 1, QStringLiteral("الاسم"), E2);

    B1 = button("B1", QStringLiteral("اضافة"));
    B2 = button("B2", QStringLiteral("حذف"));
    B3 = button("B3", QStringLiteral("خروج"));
    addButtonRow({B1, B2, B3});

    std::tie(PopupMenu1, N1) = addCloseMenu("N1");

    vui::allowDigitsOnly(E1);
    reflist::englishBox(E1);
    reflist::arabicBox(E2);
    reflist::enterMovesOn({E1, E2, B1});
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
    // Only the Ctrl bit is tested, so Ctrl+Shift+Delete also counts, while Delete alone does not.
    vui::onKeyPress(DBGrid1, [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
            GridCtrlDelete();
            return true;
        }
        return false;
    });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
}

TAdd_CostCenter::~TAdd_CostCenter() = default;

void TAdd_CostCenter::openGrid()
{
    // The delete handlers read ccid and ccname by these names.
    reloadGrid(DBGrid1, QStringLiteral("Select ccid, ccname From costcenter order by ccid"));
}

void TAdd_CostCenter::B1Click()
{
    // The limit matches the nine characters the box takes, and 999999999 still fits in an int. An
    // empty optional means the text was refused.
    const std::optional<int> ccid = reflist::toNumber(E1->text(), 999999999);
    if (!ccid) {
        reflist::showError(QStringLiteral("ادخال غير صحيح "));
        E1->setFocus();
        return;
    }
    // Trimmed before the test, so a name of spaces alone is refused too.
    const QString name = E2->text().trimmed();
    if (name.isEmpty()) {
        reflist::showError(QStringLiteral("يجب ادخال اسم مركز التكلفة"));
        E2->setFocus();
        return;
    }
    if (costcentres::add(MF->context(), *ccid, name) == costcentres::AddResult::NumberTaken) {
        reflist::showError(QStringLiteral("يوجد مركز تكلفة  بنفس الرقم "));
        E1->setFocus();
        return;
    }
    reflist::showDone(QStringLiteral("تم اضافة الجهة بنجاح"));
    openGrid();
    E1->clear();
    E2->clear();
    E1->setFocus();
}

void TAdd_CostCenter::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذا المركز"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    // Number and name are copied out of the row before the reload replaces the rows; the boxes
    // then still show the centre, ready to be added again.
    const int ccid = DBGrid1->value(row, QStringLiteral("ccid")).toInt();
    E1->setText(QString::number(ccid));
    E2->setText(DBGrid1->value(row, QStringLiteral("ccname")).toString());
    costcentres::remove(MF->context(), ccid);
    openGrid();
}

void TAdd_CostCenter::GridCtrlDelete()
{
    // currentRow is negative when no row is current, as in an empty list, so nothing is asked.
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("Delete record?"), vui::MsgType::Confirmation, vui::mbYesNo) != vui::mrYes)
        return;
    // The same removal as the double-click's, audit row included.
    costcentres::remove(MF->context(), DBGrid1->value(row, QStringLiteral("ccid")).toInt());
    openGrid();
}
