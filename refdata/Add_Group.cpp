/*
 * Keeps the list of customer groups. An add goes from the boxes through a range check to
 * customergroups::add; a double-click and the delete button share deleteCurrent and differ only in
 * the question they ask. Deletion works on the grid's current row and is refused while the group
 * is in use. After a successful change the grid is read again.
 */
#include "refdata/Add_Group.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/RefLists.h"
#include "shell/MF.h"

#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TAdd_Group> Add_Group;

TAdd_Group::TAdd_Group(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_Group"), QStringLiteral("اضافة مجموعة"), "the group form")
{
    DBGrid1 = addGrid({QStringLiteral("الرمز"), QStringLiteral("اسم المجموعة")});

    QGridLayout* boxes = addBoxes();
    E1 = lineEdit("E1", 3);
    E2 = lineEdit("E2", 45);
    addLabelled(boxes, 0, QStringLiteral("رمز المجموعة"), E1);
    addLabelled(boxes, 1, QStringLiteral("اسم المجموعة"), E2);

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

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
}

TAdd_Group::~TAdd_Group() = default;

void TAdd_Group::openGrid()
{
    reloadGrid(DBGrid1, QStringLiteral("select groupid, groupname from groups order by groupid"));
}

void TAdd_Group::B1Click()
{
    const QString number = E1->text().trimmed();
    const QString name = E2->text().trimmed();
    // An empty box ends the attempt without a message.
    if (number.isEmpty() || name.isEmpty())
        return;
    bool ok = false;
    // Leading zeros vanish here: "007" gives 7, which passes, while "000" gives 0 and is refused
    // below.
    const int groupid = number.toInt(&ok);
    // 0 is what a customer without a group holds.
    if (!ok || groupid < 1 || groupid > 999) {
        reflist::showError(QStringLiteral("رمز المجموعة غير صحيح"));
        E1->setFocus();
        return;
    }
    // On NumberTaken the grid and boxes stay as they were, so another number can be typed for the
    // same name.
    const customergroups::AddResult result = customergroups::add(MF->context(), groupid, name);
    if (result == customergroups::AddResult::NumberTaken) {
        reflist::showError(QStringLiteral("توجد مجموعة  بنفس الرقم"));
        E1->setFocus();
        return;
    }
    openGrid();
    reflist::showDone(QStringLiteral("تم تسجيل المجموعة بنجاح"));
    E1->clear();
    E2->clear();
    E1->setFocus();
}

// Shared by both ways of deleting: it asks the caller's question and removes the group only on
// Yes. With no current row it returns before asking.
void TAdd_Group::deleteCurrent(const QString& question)
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(question, vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    // Read now, because openGrid below replaces the rows the number and name come from.
    const int groupid = DBGrid1->value(row, QStringLiteral("groupid")).toInt();
    const QString name = DBGrid1->value(row, QStringLiteral("groupname")).toString();
    const customergroups::DeleteResult result = customergroups::remove(companyConnection(), groupid);
    // A group with customers stays, and the return comes before the boxes are filled, so what the
    // user had typed there is kept.
    if (result == customergroups::DeleteResult::InUse) {
        reflist::showError(QStringLiteral("تم اضافة مجموعة من الزبائن لهذه المجموعة ، لا يمكن حذفها"));
        return;
    }
    // The boxes keep the deleted group, so that it can be added again at once.
    E1->setText(QString::number(groupid));
    E2->setText(name);
    openGrid();
}

void TAdd_Group::DBGrid1DblClick()
{
    deleteCurrent(QStringLiteral("هل ترغب فعلاً في حذف هذه المجموعة"));
}

void TAdd_Group::B2Click()
{
    deleteCurrent(QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟"));
}

void TAdd_Group::B3Click()
{
    E1->clear();
    Close();
}
