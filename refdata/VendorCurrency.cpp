/*
 * Keeps the table of currencies: the boxes are checked and saved, and a grid row can be copied
 * back into them to be changed. The two paths meet in editingCode_. B3Click sets it to the code of
 * the copied row, B1Click passes it to saveCurrency to tell a replacement from a new currency, and
 * a finished save or B5Click empties it. The grid is read again after a save and after a row is
 * taken out.
 */
#include "refdata/VendorCurrency.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/Currencies.h"
#include "shell/MF.h"
#include "shell/core/Text.h"
#include "shell/Trace.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <tuple>

vui::FormRef<TVendorCurrency> VendorCurrency;

namespace {

const QString kBadEntry = QStringLiteral("ادخال غير صحيح ");

} // namespace

TVendorCurrency::TVendorCurrency(QWidget* parent)
    : RefListForm(parent, QStringLiteral("VendorCurrency"), QStringLiteral("اضافة / تحديث العملات المستخدمة "),
                  "the currency form")
{
    // The captions stand in the order of the columns selected in openGrid.
    DBGrid1 = addGrid({QStringLiteral("ر.م"), QStringLiteral("العملة"), QStringLiteral("اسم العملة"),
                       QStringLiteral("اجزاء العملة"), QStringLiteral("المنازل العشرية")});

    QGridLayout* boxes = addBoxes();
    Edit3 = lineEdit("Edit3", 3);
    E1 = lineEdit("E1", 3);
    E2 = lineEdit("E2", 30);
    Edit2 = lineEdit("Edit2", 30);
    se1 = new QSpinBox(this);
    se1->setObjectName(QStringLiteral("se1"));
    // The spin box clamps values to this range, so B1Click saves no more than four decimal places
    // and no negative number.
    se1->setRange(0, 4);
    se1->setValue(2);
    addLabelled(boxes, 0, QStringLiteral("ر.م"), Edit3);
    addLabelled(boxes, 1, QStringLiteral("رمز العملة"), E1);
    addLabelled(boxes, 2, QStringLiteral("اسم العملة"), E2);
    addLabelled(boxes, 3, QStringLiteral("اجزاء العملة"), Edit2);
    addLabelled(boxes, 4, QStringLiteral("المنازل العشرية"), se1);

    lblEditing = new QLabel(this);
    lblEditing->setObjectName(QStringLiteral("lblEditing"));
    formLayout()->addWidget(lblEditing);

    B1 = button("B1", QStringLiteral("اضافة"));
    B3 = button("B3", QStringLiteral("حذف"));
    B4 = button("B4", QStringLiteral("خروج"));
    B5 = button("B5", QStringLiteral("تراجع"));
    addButtonRow({B1, B3, B5, B4});

    std::tie(PopupMenu1, Close1) = addCloseMenu("Close1");

    // ---- keys and boxes
    vui::allowDigitsOnly(Edit3);
    reflist::englishBox(E1);
    vui::onExit(E1, [this] { E1Exit(); });
    reflist::englishBox(E2);
    reflist::enterMovesOn({Edit3, E1, E2, Edit2, B1});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
    vui::connect(B5, &QPushButton::clicked, this, [this] { B5Click(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
}

TVendorCurrency::~TVendorCurrency() = default;

void TVendorCurrency::FormShow()
{
    RefListForm::FormShow();
    E1->clear();
}

// The base class sees the key first. Ctrl+Delete is then reported as handled although nothing is
// done, which keeps it from going further. Plain Delete is not held back here, so it still works
// in the boxes.
bool TVendorCurrency::FormKeyDown(QKeyEvent* event)
{
    if (RefListForm::FormKeyDown(event))
        return true;
    // No grid of the program deletes rows by itself.
    return event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier);
}

void TVendorCurrency::openGrid()
{
    // B3Click reads these columns by name, so a renamed column has to change there as well.
    reloadGrid(DBGrid1, QStringLiteral("select sn, xcurr, name, xcurrx, decimalplace from currnsz order by sn"));
}

void TVendorCurrency::E1Exit() { E1->setText(E1->text().toUpper()); }

// The one place that writes editingCode_, so the label and the code cannot disagree. An empty code
// also blanks the label.
void TVendorCurrency::setEditing(const QString& code)
{
    editingCode_ = code;
    lblEditing->setText(code.isEmpty() ? QString() : QStringLiteral("تعديل العملة: %1").arg(code));
}

void TVendorCurrency::B1Click()
{
    const QString snText = Edit3->text().trimmed();
    // Trimmed and upper-cased here as well, so the code does not depend on E1Exit having run: "usd
    // " is saved as "USD".
    const QString code = E1->text().trimmed().toUpper();
    // A pasted text can pass the key filter; the order number is digits only.
    if (!vtext::isDigits(snText)) {
        reflist::showError(kBadEntry);
        Edit3->setFocus();
        return;
    }
    if (code.isEmpty()) {
        reflist::showError(kBadEntry);
        E1->setFocus();
        return;
    }

    currencies::Currency c;
    // Relies on the digit check above, since toInt turns unreadable text into 0 without complaint.
    c.sn = snText.toInt();
    c.xcurr = code;
    c.name = E2->text();
    c.xcurrx = Edit2->text();
    c.decimalplace = se1->value();
    // The audit rows go into the same transaction as the row they describe.
    const currencies::SaveOutcome outcome = currencies::saveCurrency(MF->context(), c, editingCode_);
    // Each refusal returns with the boxes and editingCode_ intact, so the user can correct the
    // marked box and press add again.
    switch (outcome.result) {
    case currencies::SaveResult::SnTaken:
        reflist::showError(QStringLiteral("توجد عملة سابقة بنفس التسلسل"));
        Edit3->setFocus();
        return;
    case currencies::SaveResult::CodeTaken:
        reflist::showError(QStringLiteral("توجد عملة سابقة بنفس الرمز"));
        E1->setFocus();
        return;
    case currencies::SaveResult::CodeInUse:
        reflist::showError(QStringLiteral("لا يمكن تغيير رمز عملة مستعملة في الاسعار او الحسابات او الحركات"));
        E1->setFocus();
        return;
    case currencies::SaveResult::Added:
    case currencies::SaveResult::Replaced:
        break;
    }
    // The editing has to end here; otherwise the next new currency would be passed on as a
    // replacement for this one.
    setEditing(QString());

    reflist::showDone(QStringLiteral("تم اضافة الجهة بنجاح"));
    for (QLineEdit* box : {E1, E2, Edit2, Edit3})
        box->clear();
    Edit3->setFocus();
    openGrid();
}

void TVendorCurrency::B3Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في تعديل هذه العملة"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    // The values are read before openGrid reloads the rows, after which this row number could mean
    // another currency. The code comes from the grid, so later typing in E1 does not change what
    // is being edited.
    const QString code = DBGrid1->value(row, QStringLiteral("xcurr")).toString();
    E1->setText(code);
    E2->setText(DBGrid1->value(row, QStringLiteral("name")).toString());
    Edit2->setText(DBGrid1->value(row, QStringLiteral("xcurrx")).toString());
    Edit3->setText(DBGrid1->value(row, QStringLiteral("sn")).toString());
    se1->setValue(DBGrid1->value(row, QStringLiteral("decimalplace")).toInt());
    // The row stays in the table: closing the form or taking out another
    // row now loses nothing. The add replaces it.
    setEditing(code);
    openGrid();
}

// Goes through the same question as the button, so an accidental double-click can be answered with
// No.
void TVendorCurrency::DBGrid1DblClick() { B3Click(); }

void TVendorCurrency::B5Click()
{
    // The currency taken out stayed in the table as it was: abandoning the
    // edit only empties the boxes.
    setEditing(QString());
    for (QLineEdit* box : {E1, E2, Edit2, Edit3})
        box->clear();
    // The same starting value as in the constructor.
    se1->setValue(2);
    Edit3->setFocus();
}

void TVendorCurrency::B4Click() { Close(); }
