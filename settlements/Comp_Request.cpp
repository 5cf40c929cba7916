/*
 * Gathers a customer's ledger lines into a service claim through two grids: the upper one shows
 * ledger_, the lower one lines_. A double click adds a ledger line to the stored claim or takes a
 * claim line out, and showClaimLines then reads the claim back and totals it. Saving and modifying
 * work on that stored claim, with header() supplying the date, customer, name and remarks. Loading
 * also leaves the claim's number in GenOldRequestNo, which names the claim for a later
 * modification. Printing copies lines_ and the boxes into a ServiceClaimPrint, which
 * serviceClaimReport lays out as a letter.
 */
#include "settlements/Comp_Request.h"

#include "cash/ListFormParts.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "settlements/ClaimFormParts.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"
#include "shell/core/MoneyWords.h"
#include "shell/core/Numbers.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using claims::ClaimLine;
using claims::LedgerLine;

vui::FormRef<TComp_Request> Comp_Request;

namespace claims {

// What is printed comes from p, so the caller has to prepare the number, the total and the words
// as text; dates, row numbers and line amounts are turned into text here.
vrep::Report serviceClaimReport(const ServiceClaimPrint& p)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    ClaimLetter l;
    l.number = p.number;
    l.addressee = p.addressee;
    l.account = p.account;
    l.date = p.date.toString(day);
    l.intro = QStringLiteral("نحيل اليكم  كشف بالتذاكر الصادرة لصالحكم  وهي كالتالي");
    l.remarks = p.remarks;
    // The seven widths add up to 190, the figure given to fitted. Their order has to match the
    // headings and the row cells below, and a new column also changes the 6 in the totals row.
    l.columns = vrep::Columns{{8, Qt::AlignHCenter}, {26}, {28, Qt::AlignHCenter}, {20, Qt::AlignHCenter},
                              {40}, {40}, {28, vrep::AlignAmount}}
                    .fitted(190);
    l.headings = {"ر.م", "نوع الخدمة", "رقم المستند", "التاريخ", "اسم المسافر", "البيــــــــــــــــــــــان", "الاجمالي"};
    for (int i = 0; i < p.lines.size(); ++i) {
        const ClaimLine& c = p.lines[i];
        l.rows.append({QString::number(i + 1), c.serviceName, vrep::ltr(c.tktno), vrep::ltr(c.issueDate.toString(day)),
                       c.paxname, c.route, vrep::ltr(money::shown(c.grandtot, p.places, money::Shown::Plain))});
    }
    // The label counts for 6 columns and the amount takes the seventh, so the total stands under
    // the line amounts.
    l.totals = {vrep::Cell(QStringLiteral("الاجمالي"), 6), vrep::ltr(p.total)};
    l.words = p.words;
    return claimLetterReport(l);
}

} // namespace claims

TComp_Request::TComp_Request(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Comp_Request"));
    setWindowTitle(QStringLiteral("اعداد مطالبةبالخدمات"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1100, 700);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    CB2 = claims::customerBox(this, "CB2", 90);
    CB1 = claims::customerBox(this, "CB1", 220);
    CB44 = new QCheckBox(QStringLiteral("الخدمة"), this);
    CB44->setObjectName(QStringLiteral("CB44"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The item data carries the service code, which B1Click reads back as an int for its filter.
    for (const claims::ServiceChoice& s : claims::serviceChoices())
        ComboBox2->addItem(s.name, s.code);
    // A combo box selects its first item as soon as one is added; -1 takes that back, so no
    // service is chosen until the user picks one.
    ComboBox2->setCurrentIndex(-1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    DBGrid1 = makeGrid("DBGrid1");
    DTP3 = makeDateBox("DTP3");
    DTP3->setToolTip(QStringLiteral("تاريخ المطالبة"));
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setToolTip(QStringLiteral("رقم المطالبة"));
    E1->setMaximumWidth(90);
    B5 = makeButton("B5", QStringLiteral("عرض"));
    B4 = makeButton("B4", QStringLiteral("حفظ"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("تعديل"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("طباعة"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(75);
    DBGrid2 = makeGrid("DBGrid2");
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("مطالبة جديدة"));
    B3 = makeButton("B3", QStringLiteral("خروج"));

    addTopRow({{QStringLiteral("من تاريخ"), DTP1}, {QStringLiteral("الي تاريخ"), DTP2}, {QStringLiteral("الجهة"), CB2},
               {QString(), CB1}, {QString(), CB44}, {QString(), ComboBox2}, {QStringLiteral("الاسم"), Edit2}},
              {B1, B2});
    addBody(DBGrid1);
    addTopRow({{QStringLiteral("تاريخ المطالبة"), DTP3}, {QStringLiteral("رقم المطالبة"), E1},
               {QStringLiteral("ملاحظات"), Edit3}},
              {B5, B4, BitBtn2, BitBtn1});
    addBody(DBGrid2);
    addTopRow({{QStringLiteral("الاجمالي"), Label4}}, {BitBtn3, B3});

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Unchecked access: r has to lie within ledger_. That holds because the grid's row count is
    // reset right after ledger_ is replaced or cleared. The column lambdas copy led and day, as
    // these locals are gone by the time the grid asks for a text.
    auto led = [this](int r) -> const LedgerLine& { return ledger_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("airlineid"), QStringLiteral("رمز الناقل"), [led](int r) { return led(r).airlineId; }},
        {QStringLiteral("docno"), QStringLiteral("رقم المستند"), [led](int r) { return led(r).docno; }},
        {QStringLiteral("status"), QStringLiteral("الحالة"), [led](int r) { return led(r).status; }},
        {QStringLiteral("grandtot"), QStringLiteral("الاجمالي"),
         [led, this](int r) { return money::shown(led(r).grandtot, places(), money::Shown::Plain); }, true},
        {QStringLiteral("paxname"), QStringLiteral("اسم المسافر"), [led](int r) { return led(r).paxname; }},
        {QStringLiteral("issuedate"), QStringLiteral("تاريخ الاصدار"), [led, day](int r) { return led(r).issueDate.toString(day); }},
        {QStringLiteral("routex"), QStringLiteral("خط السير"), [led](int r) { return led(r).route; }},
        {QStringLiteral("requested"), QStringLiteral("مطالب بها"), [led](int r) { return QString::number(led(r).requested); }},
        {QStringLiteral("srvcode"), QStringLiteral("رمز الخدمة"), [led](int r) { return QString::number(led(r).srvcode); }},
        {QStringLiteral("sn"), QStringLiteral("التسلسل"), [led](int r) { return QString::number(led(r).sn); }},
    });
    // Claimed lines in the claimed colours.
    DBGrid1->gridModel()->highlighted = [this](int r) { return r < ledger_.size() && ledger_[r].requested; };
    // The same rule for the lower grid: lines_ is assigned in showClaimLines alone, which resets
    // the row count in its next statement.
    auto cl = [this](int r) -> const ClaimLine& { return lines_[r]; };
    DBGrid2->gridModel()->setColumns({
        {QStringLiteral("servname"), QStringLiteral("الخدمة"), [cl](int r) { return cl(r).serviceName; }},
        {QStringLiteral("tktno"), QStringLiteral("رقم المستند"), [cl](int r) { return cl(r).tktno; }},
        {QStringLiteral("issuedate"), QStringLiteral("تاريخ الاصدار"), [cl, day](int r) { return cl(r).issueDate.toString(day); }},
        {QStringLiteral("paxname"), QStringLiteral("الاسم"), [cl](int r) { return cl(r).paxname; }},
        {QStringLiteral("routex"), QStringLiteral("المسار"), [cl](int r) { return cl(r).route; }},
        {QStringLiteral("grandtot"), QStringLiteral("الاجمالي"),
         [cl, this](int r) { return money::shown(cl(r).grandtot, places(), money::Shown::Plain); }, true},
    });

    const claims::ClaimMenu menu = claims::claimMenu(this, DBGrid1, QStringLiteral("الغاء مطالبة تذكرة"), [this] { N2Click(); },
                                                     [this] { ExporttoExcel1Click(); });
    PopupMenu1 = menu.menu;
    N1 = menu.close;
    N2 = menu.clearMark;
    ExporttoExcel1 = menu.exportLines;
    claims::wireClaimBoxes(CB2, CB1, DTP1, DTP2, DTP3, B1);
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B5, &QPushButton::clicked, this, [this] { B5Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::onDblClick(DBGrid1->viewport(), [this] { DBGrid1DblClick(); });
    vui::onDblClick(DBGrid2->viewport(), [this] { DBGrid2DblClick(); });
}

// The table is ensured first, because the next number and the claim lines are read after it. The
// lower grid opens with whatever the stored claim holds at that moment.
void TComp_Request::FormShow()
{
    const core::Context& ctx = context();
    claims::ensureServiceClaimTable(ctx);
    // 0 stands for no claim loaded.
    GenOldRequestNo = 0;
    E1->setText(QString::number(claims::nextServiceClaimNumber(ctx)));
    claims::startClaimWindow(DTP1, DTP2, DTP3, CB2, CB1, ctx.operatorLevel);
    showClaimLines();
    DTP1->setFocus();
}

// The number counts only with a name beside it: an empty CB1 gives 0 whatever CB2 holds, and text
// that is not a number gives 0 too. With 125 in CB2 and a name in CB1 the result is 125.
qint64 TComp_Request::customer() const
{
    return CB1->currentText().trimmed().isEmpty() ? 0 : CB2->currentText().trimmed().toLongLong();
}

// To be called after a change to the stored claim: it renews lines_, the grid's row count and the
// total together. Printing relies on this, as it takes the total from Label4 and the lines from
// lines_.
void TComp_Request::showClaimLines()
{
    lines_ = claims::serviceClaimLines(context());
    DBGrid2->gridModel()->reset(int(lines_.size()));
    // An empty GenDecimalplaces falls back to three decimals, so a total of 12.5 then shows as
    // 12.500.
    Label4->setText(claims::claimTotal(lines_, places()).format(context().settings.GenDecimalplaces.isEmpty()
                                                                    ? QStringLiteral("0.000")
                                                                    : context().settings.GenDecimalplaces));
}

// The customer is tested before the claim is cleared, so a missing name leaves the claim being
// prepared untouched. N2Click also calls this, to renew the upper grid.
void TComp_Request::B1Click()
{
    if (CB1->currentText().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد الجهة بصورة صحيحة"), vui::MsgType::Error, vui::mbOK);
        CB2->setFocus();
        return;
    }
    const core::Context& ctx = context();
    // Showing discards the claim being prepared.
    claims::clearServiceClaim(ctx);
    // The list is narrowed to one service when the box is ticked and an entry is chosen. Ticked
    // with index -1, the optional stays empty and no service is passed on.
    std::optional<int> service;
    if (CB44->isChecked() && ComboBox2->currentIndex() >= 0)
        service = ComboBox2->currentData().toInt();
    ledger_ = claims::customerLedgerLines(ctx, customer(), DTP1->date(), DTP2->date(), service);
    DBGrid1->gridModel()->reset(int(ledger_.size()));
    showClaimLines();
}

// A refusal is shown and leaves both lists as they were. ledger_ is not read again after an
// addition, so the claimed colours above stay as they were at the last B1Click.
void TComp_Request::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    // Without a current row, or with one past the end, the click does nothing; indexing ledger_
    // needs this test.
    if (r < 0 || r >= ledger_.size())
        return;
    auto o = claims::addClaimLine(context(), ledger_[r]);
    if (!vui::showOutcome(this, o))
        return;
    showClaimLines();
}

// The claim is read back rather than shortened here, so the grid and the total follow what is
// stored.
void TComp_Request::DBGrid2DblClick()
{
    const int r = DBGrid2->currentRow();
    if (r < 0 || r >= lines_.size())
        return;
    claims::removeClaimDocument(context(), lines_[r]);
    showClaimLines();
}

// Shared by saving and modifying, so both write the same four values. The number in E1 is not
// among them.
claims::ClaimHeader TComp_Request::header() const
{
    return {DTP3->date(), customer(), Edit2->text().trimmed(), Edit3->text().trimmed()};
}

// E1 is tested for being filled but is not handed to saveServiceClaim; the number that counts is
// the one in the result. A refusal returns before the clearing below, so the entries stay for
// correction.
void TComp_Request::B4Click()
{
    if (E1->text().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد رقم المطالبة بصورة صحيحة"), vui::MsgType::Error, vui::mbOK);
        E1->setFocus();
        return;
    }
    auto r = claims::saveServiceClaim(context(), header());
    if (!vui::showOutcome(this, r))
        return;
    // The saved number stands in the box while the completion is reported; the next number
    // replaces it afterwards.
    E1->setText(QString::number(r.numbers.number));
    vui::showCompletion(r);
    E1->setText(QString::number(claims::nextServiceClaimNumber(context())));
    tickets::emptyLists({CB2, CB1});
    Edit2->clear();
    Edit3->clear();
    // These two steps belong together: a row count left over an emptied ledger_ would let the
    // columns index past its end.
    ledger_.clear();
    DBGrid1->gridModel()->reset(0);
    showClaimLines();
}

void TComp_Request::B5Click()
{
    const QString t = E1->text().trimmed();
    if (t.isEmpty())
        return;
    auto r = claims::loadServiceClaim(context(), t.toLongLong());
    if (!vui::showOutcome(this, r)) {
        // A refused load also forgets the claim loaded earlier, so that a later modification is
        // not aimed at it.
        GenOldRequestNo = 0;
        showClaimLines();
        return;
    }
    GenOldRequestNo = r.numbers.number;
    const claims::LoadedClaim& c = r.numbers;
    Edit3->setText(c.remarks);
    // A customer missing from the list gives -1. The number and name are then written into the
    // edit fields, so customer() still returns the claim's customer, provided the name is not
    // empty.
    const int at = CB2->findText(QString::number(c.customer));
    CB2->setCurrentIndex(at);
    if (at < 0) {
        CB2->setEditText(QString::number(c.customer));
        CB1->setEditText(c.customerName);
    }
    Edit2->setText(c.printedName);
    // The claim keeps its own date.
    if (c.date.isValid())
        DTP3->setDate(c.date);
    showClaimLines();
}

// The claim to modify is named by GenOldRequestNo, not by E1, whose text may have been changed
// since the claim was loaded.
void TComp_Request::BitBtn2Click()
{
    auto r = claims::modifyServiceClaim(context(), GenOldRequestNo, header());
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r, vui::MsgType::Warning);
    showClaimLines();
    E1->setText(QString::number(claims::nextServiceClaimNumber(context())));
    ledger_.clear();
    DBGrid1->gridModel()->reset(0);
}

// Prints what the window holds now, whether saved or not. The words are spelt from claimTotal over
// the same lines_ and places that gave Label4 its text, so the figure and the words agree.
void TComp_Request::BitBtn1Click()
{
    const core::Context& ctx = context();
    claims::ServiceClaimPrint p;
    // A claim number of 42 prints as 000042; text that is not a number counts as 0.
    p.number = core::sixDigits(E1->text().trimmed().toLongLong());
    p.addressee = claims::addresseeLine(Edit2->text(), CB1->currentText());
    p.account = CB2->currentText();
    p.date = DTP3->date();
    p.remarks = Edit3->text();
    p.lines = lines_;
    p.total = Label4->text();
    p.places = places();
    p.words = money::Convert_Number_To_Money_Word(ctx.company(), claims::claimTotal(lines_, places()), ctx.localCurrency);
    print(claims::serviceClaimReport(p));
}

// Empties the stored claim once the user confirms; without lines there is nothing to ask about.
// The boxes and GenOldRequestNo keep their values.
void TComp_Request::BitBtn3Click()
{
    if (lines_.isEmpty())
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف جميع التذاكر واعداد مطالبة جديدة "), vui::MsgType::Error,
                        vui::mbYesNo) != vui::mrYes)
        return;
    claims::clearServiceClaim(context());
    showClaimLines();
}

// The ledger line is found by its sn. B1Click then reads the ledger again so that the row loses
// its colour, which also discards the claim being prepared and needs a name in CB1.
void TComp_Request::N2Click()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= ledger_.size())
        return;
    auto cleared = claims::clearClaimedMark(context(), ledger_[r].sn);
    if (!vui::showOutcome(this, cleared))
        return;
    vui::messageDlg(QStringLiteral("ok"), vui::MsgType::Information, vui::mbOK);
    B1Click();
}

// Exports the claim in lines_, not the ledger lines of the grid whose menu starts it.
void TComp_Request::ExporttoExcel1Click()
{
    if (lines_.isEmpty())
        return;
    // The cell order matters: counted from 0, the date is cell 2 and the amount cell 4, the
    // positions given to listSheet below. A cell inserted before them shifts both.
    QVector<QVariantList> rows;
    for (const ClaimLine& l : lines_)
        rows.append({l.tktno, l.paxname, l.issueDate.toString(QStringLiteral("dd/MM/yyyy")), l.route,
                     money::shown(l.grandtot, places(), money::Shown::Plain)});
    // The day as a date and the total as a number, so that the clerk can sum them.
    exportRows(rows, reportui::listSheet(QStringLiteral("Claim"), {}, 2, {2}, {4}));
}
