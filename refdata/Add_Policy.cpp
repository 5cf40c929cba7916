/*
 * Adds named sales policies. The typed number and name are checked and passed to
 * salespolicies::add; after success the grid is read again and the boxes are emptied for the next
 * entry. Only rows of salespolicy with status 1 are listed.
 */
#include "refdata/Add_Policy.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "refdata/core/RefLists2.h"
#include "shell/MF.h"

#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TAdd_Policy> Add_Policy;

TAdd_Policy::TAdd_Policy(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_Policy"), QStringLiteral("سياسات التسعير والبيع"), "the policy form")
{
    DBGrid1 = addGrid({QStringLiteral("ر.م"), QStringLiteral("الرمز"), QStringLiteral("الاسم")});

    QGridLayout* boxes = addBoxes();
    E1 = lineEdit("E1", 3);
    E2 = lineEdit("E2", 45);
    addLabelled(boxes, 0, QStringLiteral("الرقم"), E1);
    addLabelled(boxes, 1, QStringLiteral("الاسم"), E2);

    B1 = button("B1", QStringLiteral("اضافة"));
    B2 = button("B2", QStringLiteral("حذف"));
    B3 = button("B3", QStringLiteral("خروج"));
    addButtonRow({B1, B2, B3});

    std::tie(PopupMenu1, N1) = addCloseMenu("N1");

    reflist::englishBox(E1);
    reflist::arabicBox(E2);
    reflist::enterMovesOn({E1, E2, B1});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
}

TAdd_Policy::~TAdd_Policy() = default;

// The select returns three columns to go with the three headings of the constructor, which is why
// the empty one is kept.
void TAdd_Policy::openGrid()
{
    // The code column has no value of its own.
    reloadGrid(DBGrid1,
               QStringLiteral("select sn, '' as code, name from salespolicy where status=1 order by sn"));
}

void TAdd_Policy::B1Click()
{
    const QString number = E1->text().trimmed();
    const QString name = E2->text().trimmed();
    // Both texts are trimmed first, so spaces alone count as empty and end the attempt without a
    // message.
    if (number.isEmpty() || name.isEmpty())
        return;
    // The limit of 999 matches the three characters the box takes.
    const std::optional<int> sn = reflist::toNumber(number, 999);
    if (!sn) {
        reflist::showError(QStringLiteral("رقم سياسة البيع غير صحيح"));
        E1->setFocus();
        return;
    }
    // A taken number returns before the boxes are cleared, so the name need not be typed again.
    if (salespolicies::add(MF->context(), *sn, name) == salespolicies::AddResult::NumberTaken) {
        reflist::showError(QStringLiteral("توجد سياسة بيع سابقة  بنفس الرقم"));
        E1->setFocus();
        return;
    }
    openGrid();
    reflist::showDone(QStringLiteral("تم تسجيل سياسة بيع  بنجاح"));
    E1->clear();
    E2->clear();
    E1->setFocus();
}

void TAdd_Policy::B2Click() { reflist::sureToDelete(); }

void TAdd_Policy::B3Click()
{
    E1->clear();
    Close();
}
