/*
 * Keeps the list of payment methods. An add checks the code and the Arabic name, stores the three
 * values through paymethods::add and reads the grid again. Deleting starts with a double-click on
 * a row, needs a Yes and is refused when the method has been used; after success the deleted
 * values go into the boxes, from where the method can be added again.
 */
#include "refdata/Add_payMethod.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/RefLists2.h"
#include "shell/MF.h"

#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TAdd_payMethod> Add_payMethod;

TAdd_payMethod::TAdd_payMethod(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_payMethod"), QStringLiteral("طريقة دفع"), "the payment-method form")
{
    DBGrid1 = addGrid({QStringLiteral("الرمز"), QStringLiteral("طريقة الدفع"), QStringLiteral("English Name")});

    QGridLayout* boxes = addBoxes();
    E1 = lineEdit("E1", 3);
    E2 = lineEdit("E2", 45);
    edt1 = lineEdit("edt1", 45);
    addLabelled(boxes, 0, QStringLiteral("الرمز"), E1);
    addLabelled(boxes, 1, QStringLiteral("طريقة الدفع"), E2);
    addLabelled(boxes, 2, QStringLiteral("English Name"), edt1);

    B1 = button("B1", QStringLiteral("اضافة"));
    B2 = button("B2", QStringLiteral("حذف"));
    B3 = button("B3", QStringLiteral("خروج"));
    addButtonRow({B1, B2, B3});

    std::tie(PopupMenu1, N1) = addCloseMenu("N1");

    reflist::englishBox(E1);
    reflist::arabicBox(E2);
    reflist::englishBox(edt1);
    // Enter follows the order of the boxes on the form and ends on the add button.
    reflist::enterMovesOn({E1, E2, edt1, B1});
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
}

TAdd_payMethod::~TAdd_payMethod() = default;

void TAdd_payMethod::openGrid()
{
    // DBGrid1DblClick reads the row by these three column names.
    reloadGrid(DBGrid1, QStringLiteral("select PType, Pname, Pname_En from paymethods order by PType"));
}

void TAdd_payMethod::B1Click()
{
    const QString code = E1->text().trimmed();
    const QString name = E2->text().trimmed();
    // Only the code and the Arabic name are required; the English name may be left empty.
    if (code.isEmpty() || name.isEmpty())
        return;
    // 999 is the largest number the three-character box can hold; text that toNumber refuses gives
    // an empty optional.
    const std::optional<int> PType = reflist::toNumber(code, 999);
    if (!PType) {
        reflist::showError(QStringLiteral("رمز طريقة الدفع غير صحيح"));
        E1->setFocus();
        return;
    }
    if (paymethods::add(MF->context(), *PType, name, edt1->text()) == paymethods::AddResult::CodeTaken) {
        reflist::showError(QStringLiteral("توجد طريقة قبض / دفع  بنفس الرقم"));
        E1->setFocus();
        return;
    }
    openGrid();
    reflist::showDone(QStringLiteral("تم تسجيل طريقة قبض / دفع بنجاح"));
    E1->clear();
    E2->clear();
    edt1->clear();
    E1->setFocus();
}

void TAdd_payMethod::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذه الطريقة"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    // The values are taken from the row before the reload, which may leave another row, or none,
    // as the current one.
    const int PType = DBGrid1->value(row, QStringLiteral("PType")).toInt();
    const QString name = DBGrid1->value(row, QStringLiteral("Pname")).toString();
    const QString nameEn = DBGrid1->value(row, QStringLiteral("Pname_En")).toString();
    // The refusal comes before the boxes are filled and the grid reloaded, so a method in use
    // changes nothing on the form.
    if (paymethods::remove(companyConnection(), PType) == paymethods::DeleteResult::InUse) {
        reflist::showError(QStringLiteral("تم استعمال طريقة قبض / دفع هذه سابقاً، لا يمكن حذفها"));
        return;
    }
    E1->setText(QString::number(PType));
    E2->setText(name);
    edt1->setText(nameEn);
    openGrid();
}

void TAdd_payMethod::B2Click() { reflist::sureToDelete(); }

void TAdd_payMethod::B3Click()
{
    E1->clear();
    Close();
}
