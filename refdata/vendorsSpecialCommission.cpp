/*
 * Lets the clerk record, list, delete and print the percentages vendors give on an airline's
 * tickets. Two sets of linked boxes choose the vendor and the airline; B1Click checks the input
 * box by box and hands one record to spcomm::addVendor. A double click on a grid row rebuilds that
 * record's key from the row and passes it to spcomm::removeVendor. Both paths reload the grid
 * through openGrid, and printing reads the rows already in the grid instead of querying again.
 */
#include "refdata/vendorsSpecialCommission.h"
#include "platform/clock/Clock.h"

#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/SpecialCommission.h"
#include "refdata/core/SpecialCommissions.h"
#include "shell/MF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

vui::FormRef<TvendorsSpecialCommission> vendorsSpecialCommission;

namespace {

// Splits the types as the case expression in openGrid does, so the printed type agrees with the
// grid: 0 gives International, 1 gives Domestic.
QString tktypeText(int tktype) { return tktype == 0 ? QStringLiteral("International") : QStringLiteral("Domestic"); }

} // namespace

TvendorsSpecialCommission::TvendorsSpecialCommission(QWidget* parent)
    : RefListForm(parent, QStringLiteral("vendorsSpecialCommission"), QStringLiteral(" عمولات خاصة من المزودين"),
                  "the vendors' special commissions")
{
    DBGrid1 = addGrid();
    vui::QueryModel* model = DBGrid1->queryModel();
    // The captions are keyed by the column names and aliases of the select in openGrid, so an
    // alias changed there must be changed here too. The column tktype has no caption because it is
    // hidden.
    model->setCaption(QStringLiteral("vendorid"), QStringLiteral("رقم المزود"));
    model->setCaption(QStringLiteral("vendorName"), QStringLiteral("اسم المزود"));
    model->setCaption(QStringLiteral("Airlineid"), QStringLiteral("رقم الخطوط"));
    model->setCaption(QStringLiteral("issue"), QStringLiteral("الاصدار"));
    model->setCaption(QStringLiteral("tktStatus"), QStringLiteral("الحالة"));
    model->setCaption(QStringLiteral("VendorComm"), QStringLiteral("العمولة الممنوحة"));
    DBGrid1->setReadOnly();

    QGridLayout* boxes = addBoxes();
    EE1 = spcomm::comboBox(this, "EE1", true);
    EE2 = spcomm::comboBox(this, "EE2", true);
    EE0 = spcomm::comboBox(this, "EE0", false);
    T1 = spcomm::comboBox(this, "T1", true);
    T2 = spcomm::comboBox(this, "T2", true);
    T3 = spcomm::comboBox(this, "T3", true);
    Edit1 = lineEdit("Edit1", 10);
    cbbstatus = spcomm::comboBox(this, "cbbstatus", false);
    // The text itself is saved as the status, so these must stay the four codes addVendor accepts.
    // The index is then set to -1 so that the clerk has to choose one; B1Click refuses a negative
    // index.
    cbbstatus->addItems({QStringLiteral("NW"), QStringLiteral("VO"), QStringLiteral("EX"), QStringLiteral("RF")});
    cbbstatus->setCurrentIndex(-1);
    cbbtktype = spcomm::comboBox(this, "cbbtktype", false);
    // Here the index is what is saved: 0 for international, 1 for domestic. Reordering the items
    // would change the meaning of new rows against the stored ones.
    cbbtktype->addItems({QStringLiteral("دولية"), QStringLiteral("محلية")});
    cbbtktype->setCurrentIndex(0);
    addLabelled(boxes, 0, QStringLiteral("رقم المزود"), EE1);
    addLabelled(boxes, 1, QStringLiteral("اسم المزود"), EE2);
    addLabelled(boxes, 2, QStringLiteral("الحساب"), EE0);
    addLabelled(boxes, 3, QStringLiteral("رقم الخطوط"), T1);
    addLabelled(boxes, 4, QStringLiteral("الخطوط"), T2);
    addLabelled(boxes, 5, QStringLiteral("الرمز"), T3);
    addLabelled(boxes, 6, QStringLiteral("عمولة من المزود"), Edit1);
    addLabelled(boxes, 7, QStringLiteral("الحالة"), cbbstatus);
    addLabelled(boxes, 8, QStringLiteral("الاصدار"), cbbtktype);

    B1 = button("B1", QStringLiteral("حفظ"));
    BitBtn2 = button("BitBtn2", QStringLiteral("طباعة"));
    B2 = button("B2", QStringLiteral("خروج"));
    addButtonRow({B1, BitBtn2, B2});
    addCloseMenu("N1");

    // The three boxes of a set stand for one record. B1Click depends on that: it reads the account
    // from EE0 and the airline number from T1, whichever box of the set the clerk used.
    spcomm::linkBoxes(this, {EE1, EE2, EE0});
    // The code box moves the number and the name too, so that what is seen
    // is what is saved.
    spcomm::linkBoxes(this, {T1, T2, T3});
    // This filter works on single characters, so "1.2.3" can still be typed; parsePercent refuses
    // it at saving because of the second point.
    vui::allowDigitsOnly(Edit1, QStringLiteral("."));
    reflist::englishBox(Edit1);
    // One choice settles the whole vendor, so Enter in any of its three boxes skips the others and
    // goes to the airline. The chain then runs through percentage, status and issue type to the
    // save button.
    for (QWidget* w : {static_cast<QWidget*>(EE1), static_cast<QWidget*>(EE2), static_cast<QWidget*>(EE0)})
        vui::onEnter(w, [this] { T1->setFocus(); });
    for (QWidget* w : {static_cast<QWidget*>(T1), static_cast<QWidget*>(T2), static_cast<QWidget*>(T3)})
        vui::onEnter(w, [this] { Edit1->setFocus(); });
    vui::onEnter(Edit1, [this] { cbbstatus->setFocus(); });
    vui::onEnter(cbbstatus, [this] { cbbtktype->setFocus(); });
    vui::onEnter(cbbtktype, [this] { B1->setFocus(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { Close(); });
}

TvendorsSpecialCommission::~TvendorsSpecialCommission() = default;

void TvendorsSpecialCommission::FormShow()
{
    // Filling the lists at each show picks up vendors and airlines changed since the last one. The
    // focus is set last, after the base class has done its part.
    TMF::Guarded([this] { FillLists(); });
    RefListForm::FormShow();
    EE1->setFocus();
}

// The columns of each select go to the boxes in the order given: code, name and account to EE1,
// EE2 and EE0, then number, name and code to T1, T2 and T3. Inactive vendors and airlines whose
// status is not 1 cannot be chosen for a new rate, but their existing rates still appear, since
// openGrid has no such filter.
void TvendorsSpecialCommission::FillLists()
{
    spcomm::fillBoxes(companyConnection(), {EE1, EE2, EE0},
                      QStringLiteral("select code, vendorName, GLaccno from vendors where inactive = 0 order by code"));
    spcomm::fillBoxes(companyConnection(), {T1, T2, T3},
                      QStringLiteral("select CompID, name, code from airlines where status = 1 order by CompID"));
}

// The left join keeps a rate whose vendor is no longer found, with an empty name, so it can still
// be seen and deleted. The vendor's account is cast to a number because vendorid holds it as one.
// The issue type is selected twice, as its number and as a text to show.
void TvendorsSpecialCommission::openGrid()
{
    reloadGrid(DBGrid1,
               QStringLiteral("select s.vendorid, v.vendorName, s.Airlineid, s.tktype,"
                              " case when s.tktype = 0 then 'International' else 'Domestic' end as issue,"
                              " s.tktStatus, s.VendorComm"
                              " from vendorspcomm s left join vendors v on s.vendorid = cast(v.GLaccno as signed)"
                              " order by s.vendorid, s.Airlineid, s.tktype, s.tktStatus"));
    // Hidden but still loaded: DBGrid1DblClick needs the number for the key and BitBtn2Click for
    // the printed type.
    DBGrid1->setColumnHidden(DBGrid1->queryModel()->columnIndex(QStringLiteral("tktype")), true);
}

// The checks run in a fixed order, and the first that fails shows its message, moves the focus to
// a box of that input and returns with everything typed left in place. Nothing is written before
// all of them pass, which keeps out the values addVendor would answer with an exception.
void TvendorsSpecialCommission::B1Click()
{
    bool ok = false;
    // With no airline chosen the conversion does not run and ok stays false, so the next test
    // stops the save.
    const int airline = T1->currentIndex() >= 0 ? T1->currentText().toInt(&ok) : 0;
    if (!ok || airline <= 0) {
        reflist::showError(QStringLiteral("ادخال غير صحيح للشركة الناقلة"));
        T1->setFocus();
        return;
    }
    // An account that does not read as a number cannot be the vendor's key.
    const qint64 vendor = EE0->currentIndex() >= 0 ? EE0->currentText().toLongLong(&ok) : 0;
    // With no account chosen, ok still holds the true left by the airline, so it is the test
    // vendor <= 0 that catches this case. An account such as "12A" sets ok to false instead.
    if (EE2->currentIndex() < 0 || !ok || vendor <= 0) {
        reflist::showError(QStringLiteral("يجب ادخال اسم الجهة"));
        EE1->setFocus();
        return;
    }
    // "2.5" is accepted and "2.12345" is rounded to 2.123, while an empty box gives nullopt and is
    // refused.
    const std::optional<money::Amount> commission = spcomm::parsePercent(Edit1->text());
    if (!commission) {
        reflist::showError(QStringLiteral("يجب تحديد قيمة العمولةالخاصة بصورة صحيحة"));
        Edit1->setFocus();
        return;
    }
    if (cbbstatus->currentIndex() < 0) {
        reflist::showError(QStringLiteral("يجب تحديد حالة التذاكر"));
        cbbstatus->setFocus();
        return;
    }
    if (cbbtktype->currentIndex() < 0) {
        reflist::showError(QStringLiteral("يجب تحديد نوع التذكرة بصورة صحيحة"));
        cbbtktype->setFocus();
        return;
    }
    // The values are matched to the fields by position, so the order must follow the struct:
    // airline, vendor account, percentage, issue type, status.
    const spcomm::VendorCommission c{airline, vendor, *commission, cbbtktype->currentIndex(),
                                      cbbstatus->currentText()};
    // The percentage is not part of the key. A vendor may have 2% on NW and 1% on RF for the same
    // airline and type, but a second rate on NW is a duplicate even at 3%; to change a rate,
    // delete it and add it again. The boxes keep their contents after a refusal.
    if (spcomm::addVendor(MF->context(), c) == spcomm::AddResult::Duplicate) {
        reflist::showError(QStringLiteral("تم تحديد عمولة خاصة لنفس الجهة على نفس الخطوط"));
        return;
    }
    reflist::showDone(QStringLiteral("تم تحديد عمولة خاصة لهذه الجهة بنجاح"));
    // The issue type is cleared to -1 as well, so after a save it must be chosen again, although
    // the form opens with international selected.
    spcomm::clearBoxes({EE1, EE2, EE0, T1, T2, T3});
    Edit1->clear();
    cbbstatus->setCurrentIndex(-1);
    cbbtktype->setCurrentIndex(-1);
    openGrid();
    T1->setFocus();
}

void TvendorsSpecialCommission::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذه المزود من قائمة العمولات الخاصة"),
                        vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    // The percentage stays at its default, because airline, vendor, issue type and status are
    // enough to identify the row.
    spcomm::VendorCommission key;
    key.airline = DBGrid1->value(row, QStringLiteral("Airlineid")).toInt();
    key.vendorAccount = DBGrid1->value(row, QStringLiteral("vendorid")).toLongLong();
    key.tktype = DBGrid1->value(row, QStringLiteral("tktype")).toInt();
    key.status = DBGrid1->value(row, QStringLiteral("tktStatus")).toString();
    // The result is false when the row is already gone, for instance deleted at another desk. It
    // needs no message, as the reload shows the present state either way.
    spcomm::removeVendor(MF->context(), key);
    openGrid();
}

void TvendorsSpecialCommission::BitBtn2Click()
{
    QList<QList<vrep::Cell>> lines;
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        auto text = [&](const char* column) { return DBGrid1->value(r, QLatin1String(column)).toString(); };
        // Seven cells in the order of the columns and headings below; a column added or moved must
        // be changed in all three places. The first is the row's number, counted from 1, and the
        // percentage is read to three places before percentText adds its sign.
        lines.append({QString::number(r + 1), text("vendorid"), text("vendorName"), text("Airlineid"),
                      spcomm::percentText(money::Amount::of(DBGrid1->value(r, QStringLiteral("VendorComm")), spcomm::kPercentPlaces)),
                      text("tktStatus"), tktypeText(DBGrid1->value(r, QStringLiteral("tktype")).toInt())});
    }
    const QDateTime now = vclock::nowLocal();
    // The row callback holds its own copy of the lines, so it does not depend on the grid being
    // unchanged while the report is drawn.
    const vrep::Report report = vrep::listReport(
        {.office = mainContext().settings.PrnOfficeName,
         .title = QStringLiteral("قائمة باسماء الجهات التي تتمتع بعمولة خاصة"),
         .lines = {{vrep::printedAt(now, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                    QStringLiteral("الوقت"))}},
         .columns = {{12, Qt::AlignCenter}, {22, Qt::AlignCenter}, {56}, {20, Qt::AlignCenter},
                     {20, Qt::AlignCenter}, {16, Qt::AlignCenter}, {26, Qt::AlignCenter}},
         .headings = {QStringLiteral("ر.م"), QStringLiteral("رقم الجهة"), QStringLiteral("اسم الجهة"),
                      QStringLiteral("رقم الخطوط"), QStringLiteral("النسبة"), QStringLiteral("الحالة"),
                      QStringLiteral("نوع التذكرة")}},
        static_cast<int>(lines.size()), [lines](int row) { return lines[row]; });
    vrep::preview(vrep::render(report), this);
}
