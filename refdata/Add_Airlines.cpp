/*
 * Maintains the airlines table in two ways: by editing cells in the grid, and through four boxes
 * and a check box with buttons to add, modify, delete and start afresh. An airline reaches the
 * boxes by a double click on its row or by typing a known number and leaving the number box; both
 * lock the text boxes. The locked state is shared by the handlers: edt1Exit does no lookup while
 * it lasts, and BitBtn2Click ends it. Additions, modifications and deletions that go through
 * reload the grid by openGrid.
 */
#include "refdata/Add_Airlines.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/RefLists.h"
#include "shell/MF.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TAdd_Airlines> Add_Airlines;

namespace {

// Shared by three cases: an unusable number or blank name on adding, a number not found on
// modifying, and an empty number box on deleting.
const QString kBadNumber = QStringLiteral("رقم الخطوط غير صحيح");

} // namespace

TAdd_Airlines::TAdd_Airlines(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_Airlines"), QStringLiteral("اضافة شركة ناقلة"), "the airline form")
{
    DBGrid1 = addGrid();
    auto* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("CompID"), QStringLiteral("رقم الشركة"));
    model->setCaption(QStringLiteral("code"), QStringLiteral("الرمز"));
    model->setCaption(QStringLiteral("name"), QStringLiteral("اسم الشركة"));
    model->setCaption(QStringLiteral("country"), QStringLiteral("الدولة"));

    QGridLayout* boxes = addBoxes();
    edt1 = lineEdit("edt1", 8);
    edt2 = lineEdit("edt2", 2);
    edt3 = lineEdit("edt3", 50);
    edt4 = lineEdit("edt4", 50);
    CheckBox1 = new QCheckBox(QStringLiteral("فعالة"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    addLabelled(boxes, 0, QStringLiteral("رقم الخطوط"), edt1);
    addLabelled(boxes, 1, QStringLiteral("الرمز"), edt2);
    addLabelled(boxes, 2, QStringLiteral("اسم  الشركة"), edt3);
    addLabelled(boxes, 3, QStringLiteral("الدولة"), edt4);
    boxes->addWidget(CheckBox1, 1, 4);

    B1 = button("B1", QStringLiteral("اضافة"));
    BitBtn1 = button("BitBtn1", QStringLiteral("تعديل"));
    B2 = button("B2", QStringLiteral("حذف"));
    BitBtn2 = button("BitBtn2", QStringLiteral("جديد"));
    B3 = button("B3", QStringLiteral("خروج"));
    addButtonRow({B1, BitBtn1, B2, BitBtn2, B3});

    std::tie(PopupMenu1, N1) = addCloseMenu("N1");

    // Digits alone, eight at most: the largest entry, 99999999, still fits the int that toInt
    // returns.
    vui::allowDigitsOnly(edt1);
    reflist::enterMovesOn({edt1, edt2, edt3, edt4});
    vui::onEnter(edt4, [] {});
    reflist::englishBox(edt2);
    reflist::arabicBox(edt3);
    reflist::arabicBox(edt4);
    // The code is raised to capitals on leaving the box, so the user sees the form it is saved in.
    vui::onExit(edt2, [this] { edt2->setText(edt2->text().toUpper()); });
    vui::onExit(edt1, [this] { edt1Exit(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

TAdd_Airlines::~TAdd_Airlines() = default;

void TAdd_Airlines::openGrid()
{
    // Sorted by status from high to low, so rows with status 1 come before those with 0, and by
    // code within each.
    reloadGrid(DBGrid1, QStringLiteral("select CompID, code, name, commission, Agentcomm, GenAccNo, domesticomm,"
                                       " domesticgenaccno, country, status from airlines order by status desc, code"));
    // The number stays out of reach: the services carry it as their carrier.
    DBGrid1->setLiveEdit(companyConnection(), QStringLiteral("airlines"), QStringLiteral("CompID"),
                         {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("country"),
                          QStringLiteral("status")});
    // A code is one carrier's alone, and every change is audited: the refund
    // requests and the other forms find a carrier by its code.
    DBGrid1->queryModel()->setCellWriter([this](int row, const QString& column, const QVariant& value) {
        // The row's CompID says which airline the edited cell belongs to. The outcome cannot be
        // const: showOutcome replaces it with the result of each answer, and its true or false
        // tells the model whether the change was made.
        core::Outcome<> r = airlines::editAirline(
            MF->context(), DBGrid1->value(row, QStringLiteral("CompID")).toInt(), column, value);
        return vui::showOutcome(this, r);
    });
    // Typing or the edit key opens a cell. A double click is left out because it loads the row
    // into the boxes.
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Looked up by name, so the order of the select can change without hiding the wrong column.
    for (const char* hidden : {"commission", "Agentcomm", "GenAccNo", "domesticomm", "domesticgenaccno"})
        DBGrid1->setColumnHidden(DBGrid1->queryModel()->columnIndex(QLatin1String(hidden)), true);
}

void TAdd_Airlines::setBoxesReadOnly(bool readOnly)
{
    // The check box is not among these, so the active flag can still be changed while the text is
    // locked.
    for (QLineEdit* box : {edt1, edt2, edt3, edt4})
        box->setReadOnly(readOnly);
}

void TAdd_Airlines::emptyBoxes()
{
    for (QLineEdit* box : {edt1, edt2, edt3, edt4})
        box->clear();
    CheckBox1->setChecked(false);
}

void TAdd_Airlines::B1Click()
{
    if (edt1->text().isEmpty() || edt2->text().isEmpty() || edt3->text().isEmpty())
        return;
    const airlines::Airline airline{edt1->text().toInt(), edt2->text().trimmed().toUpper(), edt3->text().trimmed(),
                                    edt4->text().trimmed(), CheckBox1->isChecked()};
    // Catches what passes the test for empty boxes above: "0" gives CompID 0, and a name of spaces
    // is empty once trimmed. The country is not checked and may be left empty.
    if (airline.CompID <= 0 || airline.code.isEmpty() || airline.name.isEmpty()) {
        reflist::showError(kBadNumber);
        edt1->setFocus();
        return;
    }
    const airlines::AddResult result = airlines::add(MF->context(), airline);
    // A refusal keeps what was typed and puts the focus on the box to correct: the number here,
    // the code below.
    if (result == airlines::AddResult::NumberTaken) {
        reflist::showError(QStringLiteral("توجد شركة ناقلة بنفس الرقم"));
        edt1->setFocus();
        return;
    }
    if (result == airlines::AddResult::CodeTaken) {
        reflist::showError(airlines::codeTakenText());
        edt2->setFocus();
        return;
    }
    openGrid();
    reflist::showDone(QStringLiteral("تم تسجيل شركة الخطوط بنجاح"));
    emptyBoxes();
    edt1->setFocus();
}

void TAdd_Airlines::BitBtn1Click()
{
    // Unlike adding, a modification also needs the country.
    if (edt1->text().isEmpty() || edt2->text().isEmpty() || edt3->text().isEmpty() || edt4->text().isEmpty())
        return;
    const airlines::Airline airline{edt1->text().toInt(), edt2->text(), edt3->text(), edt4->text(),
                                    CheckBox1->isChecked()};
    switch (airlines::modify(companyConnection(), airline)) {
    case airlines::ModifyResult::Modified:
        break;
    case airlines::ModifyResult::NotFound:
        reflist::showError(kBadNumber);
        edt1->setFocus();
        return;
    case airlines::ModifyResult::CodeTaken:
        reflist::showError(airlines::codeTakenText());
        edt2->setFocus();
        return;
    }
    openGrid();
    reflist::showDone(QStringLiteral("تم تعديل بيانات بنجاح"));
    emptyBoxes();
    // The emptied boxes stay locked after a modification; BitBtn2Click opens them for typing.
    setBoxesReadOnly(true);
    edt1->setFocus();
}

void TAdd_Airlines::DBGrid1DblClick()
{
    // Emptied before the row is tested, so a double click without a current row leaves no earlier
    // airline in the boxes.
    emptyBoxes();
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    // Read-only stops typing, not setText, so another row can be loaded while the boxes are
    // locked.
    edt1->setText(DBGrid1->value(row, QStringLiteral("CompID")).toString());
    edt2->setText(DBGrid1->value(row, QStringLiteral("code")).toString());
    edt3->setText(DBGrid1->value(row, QStringLiteral("name")).toString());
    edt4->setText(DBGrid1->value(row, QStringLiteral("country")).toString());
    CheckBox1->setChecked(DBGrid1->value(row, QStringLiteral("status")).toInt() != 0);
    // A loaded airline changes only its active flag.
    setBoxesReadOnly(true);
}

void TAdd_Airlines::edt1Exit()
{
    // Read-only means the boxes were filled from the table or locked after a modification, so
    // there is nothing to look up.
    if (edt1->text().isEmpty() || edt1->isReadOnly())
        return;
    const std::optional<airlines::Airline> airline = airlines::find(companyConnection(), edt1->text().toInt());
    // An unknown number is a new airline: the boxes stay open for the rest of its details.
    if (!airline)
        return;
    edt2->setText(airline->code);
    edt3->setText(airline->name);
    edt4->setText(airline->country);
    // The flag comes with the rest, so a modification keeps it unless changed.
    CheckBox1->setChecked(airline->status);
    setBoxesReadOnly(true);
}

void TAdd_Airlines::B2Click()
{
    // The delete goes by the number in the box, not by the grid's current row, so the airline has
    // to be loaded or its number typed first.
    if (edt1->text().isEmpty()) {
        reflist::showError(kBadNumber);
        return;
    }
    if (!reflist::sureToDelete())
        return;
    // IsCarrier is the one result that stops here with a message; any other leads to the reload.
    if (airlines::remove(companyConnection(), edt1->text().toInt()) == airlines::DeleteResult::IsCarrier) {
        reflist::showError(QStringLiteral("تم اصدار تذاكر من هذه الخطوط ، لذلك لا يمكن حذف هذه الشركة"));
        edt1->setFocus();
        return;
    }
    openGrid();
}

void TAdd_Airlines::BitBtn2Click()
{
    emptyBoxes();
    // The one place that unlocks the boxes, needed before a new airline can be typed after one was
    // loaded.
    setBoxesReadOnly(false);
    edt1->setFocus();
}
