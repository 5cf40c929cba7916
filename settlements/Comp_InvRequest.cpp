/*
 * Lets the operator pick a customer's invoices for a claim, then save, reload, change or print it.
 * The upper grid shows invoices_ and the lower one lines_; a double click takes an invoice into
 * the claim or out of it. The claim's lines live behind the claims functions, so a handler changes
 * them there and showClaimLines() reads lines_ and the totals back. B1Click() empties the claim
 * and lists the invoices afresh, and B4Click() and N2Click() end by calling it. B5Click() leaves
 * GenOldRequestNo and GenDateLabel behind, which the modification and the letter then use.
 */
#include "settlements/Comp_InvRequest.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "settlements/ClaimFormParts.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"
#include "shell/core/Numbers.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using claims::InvoiceClaimLine;
using claims::InvoiceRow;

vui::FormRef<TComp_InvRequest> Comp_InvRequest;

namespace claims {

// Fills a ClaimLetter from the print data and hands it to claimLetterReport(). Columns, headings,
// totals and row cells must change together: the services letter has 4 columns and the full one 6,
// and a row with another count of cells would not line up with its headings.
vrep::Report invoiceClaimReport(const InvoiceClaimPrint& p, const core::CompanySettings& company, bool servicesOnly)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    // Lines and totals go through this one lambda, so they print with the same number of decimals,
    // p.places.
    auto amount = [&p](const money::Amount& a) { return vrep::ltr(money::shown(a, p.places, money::Shown::Plain)); };
    ClaimLetter l;
    l.letterhead = tickets::companyLetterhead(company);
    l.number = p.number;
    l.addressee = p.customer;
    l.account = p.account;
    l.date = p.date;
    l.remarks = p.remarks;
    if (servicesOnly) {
        l.intro = QStringLiteral("نحيل اليكم  كشف بقيمة الخدمات المستحقة على الفواتير الصادرة لصالحكم  وهي كالتالي");
        l.columns = vrep::Columns{{12, Qt::AlignHCenter}, {40, Qt::AlignHCenter}, {40, Qt::AlignHCenter},
                                  {40, vrep::AlignAmount}}
                        .fitted(190);
        l.headings = {"ر.م", "التاريخ", "رقم الفاتورة", "الخدمات"};
        // The blank cell is given 3, for the number, date and invoice columns, so that the sum
        // falls under the services: 3 + 1 makes the 4 columns.
        l.totals = {vrep::Cell(QString(), 3), amount(p.totals.services)};
    } else {
        l.intro = QStringLiteral("نحيل اليكم  كشف بالفواتير الصادرة لصالحكم  وهي كالتالي");
        l.columns = vrep::Columns{{10, Qt::AlignHCenter}, {26, Qt::AlignHCenter}, {26, Qt::AlignHCenter},
                                  {32, vrep::AlignAmount}, {32, vrep::AlignAmount}, {32, vrep::AlignAmount}}
                        .fitted(190);
        l.headings = {"ر.م", "التاريخ", "رقم الفاتورة", "القيمة", "الخدمات", "اجمالي الفاتورة"};
        // Here 3 + 3 makes the 6 columns, the sums standing in the order of the last three
        // headings.
        l.totals = {vrep::Cell(QString(), 3), amount(p.totals.amount), amount(p.totals.services),
                    amount(p.totals.total)};
    }
    // The first cell is the line's place in this letter, counted from 1, not a stored number:
    // taking an invoice out of the claim renumbers those after it.
    for (int i = 0; i < p.lines.size(); ++i) {
        const InvoiceClaimLine& c = p.lines[i];
        QList<vrep::Cell> row{QString::number(i + 1), vrep::ltr(c.date.toString(day)), QString::number(c.invno)};
        if (servicesOnly)
            row << amount(c.services);
        else
            row << amount(c.amount) << amount(c.services) << amount(c.total);
        l.rows.append(row);
    }
    return claimLetterReport(l);
}

} // namespace claims

// Builds the boxes, grids and handlers but reads no claim data; that waits for FormShow(). The
// grid columns look into invoices_ and lines_ whenever a cell is drawn, so a new list needs a
// model reset, not new columns.
TComp_InvRequest::TComp_InvRequest(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Comp_InvRequest"));
    setWindowTitle(QStringLiteral("اعداد مطالبةبالفواتير"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1100, 700);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    CB2 = claims::customerBox(this, "CB2", 90);
    CB1 = claims::customerBox(this, "CB1", 220);
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    DBGrid1 = makeGrid("DBGrid1");
    DTP3 = makeDateBox("DTP3");
    DTP3->setToolTip(QStringLiteral("تاريخ المطالبة"));
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setToolTip(QStringLiteral("رقم المطالبة"));
    E1->setMaximumWidth(90);
    btn1 = makeButton("btn1", QStringLiteral("+"));
    B5 = makeButton("B5", QStringLiteral("عرض"));
    B4 = makeButton("B4", QStringLiteral("حفظ"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("تعديل"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    DBGrid2 = makeGrid("DBGrid2");
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("طباعة المطالبة"));
    BitBtn4 = makeButton("BitBtn4", QStringLiteral("طباعة الخدمات"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("مطالبة جديدة"));
    B3 = makeButton("B3", QStringLiteral("خروج"));

    addTopRow({{QStringLiteral("من تاريخ"), DTP1}, {QStringLiteral("الي تاريخ"), DTP2}, {QStringLiteral("الجهة"), CB2},
               {QString(), CB1}},
              {B1, B2});
    addBody(DBGrid1);
    addTopRow({{QStringLiteral("تاريخ المطالبة"), DTP3}, {QStringLiteral("رقم المطالبة"), E1},
               {QStringLiteral("ملاحظات"), Edit2}},
              {btn1, B5, B4, BitBtn2});
    addBody(DBGrid2);
    addTopRow({{QStringLiteral("القيمة"), Label4}, {QStringLiteral("الخدمات"), Label6}, {QStringLiteral("الاجمالي"), Label7}},
              {BitBtn1, BitBtn4, BitBtn3, B3});

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Indexes invoices_ without a range check, so the model's row count must equal the list's
    // size. B1Click() keeps this by resetting the model right after it replaces the list;
    // showClaimLines() does the same for lines_.
    auto inv = [this](int r) -> const InvoiceRow& { return invoices_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("sn"), QStringLiteral("التسلسل"), [inv](int r) { return QString::number(inv(r).sn); }},
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [inv, day](int r) { return inv(r).date.toString(day); }},
        {QStringLiteral("invno"), QStringLiteral("رقم الفاتورة"), [inv](int r) { return QString::number(inv(r).invno); }},
        {QStringLiteral("total"), QStringLiteral("اجمالي الفاتورة"),
         [inv](int r) { return inv(r).total.format(QStringLiteral("###,##0.000")); }, true},
    });
    // Marks the invoices whose requested flag is set, as it was when the list was read. After a
    // save or a cleared mark the list must be read again for the colour to change.
    DBGrid1->gridModel()->highlighted = [this](int r) { return r < invoices_.size() && invoices_[r].requested; };
    auto cl = [this](int r) -> const InvoiceClaimLine& { return lines_[r]; };
    // Amounts here follow places(), asked for at each call, while the upper grid's total has a
    // fixed mask of three decimals.
    DBGrid2->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [cl, day](int r) { return cl(r).date.toString(day); }},
        {QStringLiteral("invno"), QStringLiteral("رقم الفاتورة"), [cl](int r) { return QString::number(cl(r).invno); }},
        {QStringLiteral("amount"), QStringLiteral("قيمة الفاتورة"),
         [cl, this](int r) { return money::shown(cl(r).amount, places(), money::Shown::Plain); }, true},
        {QStringLiteral("srvsmony"), QStringLiteral("الخدمات"),
         [cl, this](int r) { return money::shown(cl(r).services, places(), money::Shown::Plain); }, true},
        {QStringLiteral("total"), QStringLiteral("الاجمالي"),
         [cl, this](int r) { return money::shown(cl(r).total, places(), money::Shown::Plain); }, true},
    });

    const claims::ClaimMenu menu = claims::claimMenu(this, DBGrid1, QStringLiteral("الغاء مطالبة فاتورة"), [this] { N2Click(); },
                                                     [this] { ExporttoExcel1Click(); });
    PopupMenu1 = menu.menu;
    N1 = menu.close;
    N2 = menu.clearMark;
    ExporttoExcel1 = menu.exportLines;
    claims::wireClaimBoxes(CB2, CB1, DTP1, DTP2, DTP3, B1);
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(B5, &QPushButton::clicked, this, [this] { B5Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    // A Qt item view gets its mouse events on the viewport, so the double click is hooked there
    // and not on the grid itself.
    vui::onDblClick(DBGrid1->viewport(), [this] { DBGrid1DblClick(); });
    vui::onDblClick(DBGrid2->viewport(), [this] { DBGrid2DblClick(); });
}

// The table is ensured before the next number and the claim's lines are asked for, as both depend
// on it. Lines still held from earlier work are shown again, because nothing is cleared here.
void TComp_InvRequest::FormShow()
{
    const core::Context& ctx = context();
    claims::ensureInvoiceClaimTable(ctx);
    GenOldRequestNo = 0;
    E1->setText(QString::number(claims::nextInvoiceClaimNumber(ctx)));
    claims::startClaimWindow(DTP1, DTP2, DTP3, CB2, CB1, ctx.operatorLevel);
    showClaimLines();
    DTP1->setFocus();
}

// Text that is not a whole number gives 0, as does an empty box.
qint64 TComp_InvRequest::customer() const { return CB2->currentText().trimmed().toLongLong(); }

void TComp_InvRequest::resetDate() { DTP3->setDate(reportui::today()); }

// Brings the lower grid and the three totals back in line with the stored claim. Call it after
// each change to the claim's lines: the letter and the export take lines_ as this left it.
void TComp_InvRequest::showClaimLines()
{
    lines_ = claims::invoiceClaimLines(context());
    DBGrid2->gridModel()->reset(int(lines_.size()));
    const claims::InvoiceClaimTotals t = claims::invoiceClaimTotals(lines_, places());
    // Without a configured mask the totals get three decimals, so 12.5 reads 12.500.
    const QString mask = context().settings.GenDecimalplaces.isEmpty() ? QStringLiteral("0.000")
                                                                        : context().settings.GenDecimalplaces;
    Label4->setText(t.amount.format(mask));
    Label6->setText(t.services.format(mask));
    Label7->setText(t.total.format(mask));
}

// Lists the customer's invoices of the period and starts the claim over: lines gathered so far are
// dropped, as are the remarks. B4Click() and N2Click() call it too and so have the same effect on
// the claim in progress.
void TComp_InvRequest::B1Click()
{
    // Done before the customer is checked, so even a refused call drops a loaded claim's date, and
    // the next letter takes its date from DTP3.
    GenDateLabel.clear();
    if (CB2->currentText().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد اسم الجهة"), vui::MsgType::Error, vui::mbOK);
        CB2->setFocus();
        return;
    }
    const core::Context& ctx = context();
    claims::clearInvoiceClaim(ctx);
    invoices_ = claims::customerInvoices(ctx, customer(), DTP1->date(), DTP2->date());
    DBGrid1->gridModel()->reset(int(invoices_.size()));
    showClaimLines();
    Edit2->clear();
}

void TComp_InvRequest::DBGrid1DblClick()
{
    // The row is -1 while the grid has no current row. Rows and invoices_ run one to one, so the
    // row is also the index.
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= invoices_.size())
        return;
    // A refusal is shown by showOutcome() and leaves the lower grid as it was; the lines are read
    // again after a success.
    auto o = claims::addInvoiceToClaim(context(), invoices_[r]);
    if (!vui::showOutcome(this, o))
        return;
    showClaimLines();
}

void TComp_InvRequest::DBGrid2DblClick()
{
    const int r = DBGrid2->currentRow();
    if (r < 0 || r >= lines_.size())
        return;
    // The line is named by its invoice number, not its row, since rows shift as lines come and go.
    claims::removeInvoiceFromClaim(context(), lines_[r].invno);
    showClaimLines();
}

// What a save and a modification both write about the claim besides its lines. The number is not
// part of it: BitBtn2Click() passes the loaded one separately.
claims::InvoiceClaimHeader TComp_InvRequest::header() const
{
    return {DTP3->date(), customer(), Edit2->text().trimmed()};
}

// Saves the claim's stored lines under header(). The number box must be filled, but its text is
// not handed to the save. On success the box moves on to the next number before the invoices are
// listed again.
void TComp_InvRequest::B4Click()
{
    if (E1->text().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد رقم المطالبة بصورة صحيحة"), vui::MsgType::Error, vui::mbOK);
        E1->setFocus();
        return;
    }
    auto r = claims::saveInvoiceClaim(context(), header());
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r);
    E1->setText(QString::number(claims::nextInvoiceClaimNumber(context())));
    // The invoices again, with their new marks.
    B1Click();
}

// Loads the claim whose number is typed and fills the boxes from it. An empty number does nothing,
// and the old remarks go before the load, so they do not stay beside a claim that failed to load.
void TComp_InvRequest::B5Click()
{
    const QString t = E1->text().trimmed();
    if (t.isEmpty())
        return;
    Edit2->clear();
    auto r = claims::loadInvoiceClaim(context(), t.toLongLong());
    if (!vui::showOutcome(this, r)) {
        // With no claim loaded, the number of an earlier one must not remain, or BitBtn2Click()
        // would modify that one.
        GenOldRequestNo = 0;
        showClaimLines();
        return;
    }
    const claims::LoadedInvoiceClaim& c = r.numbers;
    GenOldRequestNo = c.number;
    // The saved date is kept as text, and printLetter() prefers it to DTP3: changing the date box
    // after a load does not change the printed date.
    GenDateLabel = c.date.toString(QStringLiteral("dd/MM/yyyy"));
    if (c.date.isValid())
        DTP3->setDate(c.date);
    // findText() gives -1 for a customer not in the list, such as a special one left out at the
    // operator's level. Number and name are then written in as text, so that header() and the
    // letter still have them.
    const int at = CB2->findText(QString::number(c.customer));
    CB2->setCurrentIndex(at);
    if (at < 0) {
        CB2->setEditText(QString::number(c.customer));
        CB1->setEditText(c.customerName);
    }
    Edit2->setText(c.remarks);
    showClaimLines();
}

void TComp_InvRequest::BitBtn2Click()
{
    // The claim loaded is what is modified: a number typed since names
    // another claim, which the modification must not overwrite.
    auto r = claims::modifyInvoiceClaim(context(), GenOldRequestNo, header());
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r, vui::MsgType::Warning);
    showClaimLines();
    // The window is made ready for the next claim: its number, no remarks and today's date.
    E1->setText(QString::number(claims::nextInvoiceClaimNumber(context())));
    Edit2->clear();
    resetDate();
}

// Moves the claim counter past the typed number after a confirmation; an answer other than Yes
// leaves it alone. The new number is asked for again rather than computed here.
void TComp_InvRequest::btn1Click()
{
    const QString t = E1->text().trimmed();
    if (t.isEmpty())
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب في زيادة عداد المطالبات للرقم التالي"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    auto r = claims::skipInvoiceClaimNumber(context(), t.toLongLong());
    if (!vui::showOutcome(this, r))
        return;
    E1->setText(QString::number(claims::nextInvoiceClaimNumber(context())));
}

// Gathers the letter from the boxes and lines_. The totals are computed anew from those same lines
// and places, so they agree with the rows printed. The flag picks the services letter over the
// full one.
void TComp_InvRequest::printLetter(bool servicesOnly)
{
    claims::InvoiceClaimPrint p;
    p.number = core::sixDigits(E1->text().trimmed().toLongLong());
    p.customer = CB1->currentText();
    p.account = CB2->currentText();
    p.date = GenDateLabel.isEmpty() ? DTP3->date().toString(QStringLiteral("dd/MM/yyyy")) : GenDateLabel;
    p.remarks = Edit2->text();
    p.lines = lines_;
    p.places = places();
    p.totals = claims::invoiceClaimTotals(lines_, places());
    print(claims::invoiceClaimReport(p, context().settings, servicesOnly));
}

void TComp_InvRequest::BitBtn1Click() { printLetter(false); }

void TComp_InvRequest::BitBtn4Click() { printLetter(true); }

// Drops the claim's lines to begin another. With no lines there is nothing to lose, so the
// question is not asked; the upper list of invoices stays as it is.
void TComp_InvRequest::BitBtn3Click()
{
    if (lines_.isEmpty())
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف جميع الفواتير واعداد مطالبة جديدة "), vui::MsgType::Error,
                        vui::mbYesNo) != vui::mrYes)
        return;
    claims::clearInvoiceClaim(context());
    Edit2->clear();
    resetDate();
    showClaimLines();
}

void TComp_InvRequest::N2Click()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= invoices_.size())
        return;
    // The mark is cleared by the invoice's sn, not by its printed number. The B1Click() below then
    // reads the marks again, which also empties the claim in progress.
    auto cleared = claims::clearInvoiceClaimedMark(context(), invoices_[r].sn);
    if (!vui::showOutcome(this, cleared))
        return;
    vui::messageDlg(QStringLiteral("ok"), vui::MsgType::Information, vui::mbOK);
    B1Click();
}

void TComp_InvRequest::ExporttoExcel1Click()
{
    // The claim's own invoices, as its letter lists them.
    if (lines_.isEmpty())
        return;
    QVector<QVariantList> rows;
    // Cells stand in the order of the headings below, and the indexes given to listSheet() count
    // from 0: the date is 0, while amount, services and total are 2, 3 and 4. Moving a column
    // means changing all three places.
    for (const InvoiceClaimLine& l : lines_)
        rows.append({l.date.toString(QStringLiteral("dd/MM/yyyy")), QString::number(l.invno),
                     money::shown(l.amount, places(), money::Shown::Plain), money::shown(l.services, places(), money::Shown::Plain),
                     money::shown(l.total, places(), money::Shown::Plain)});
    exportRows(rows, reportui::listSheet(QStringLiteral("InvoiceClaim"),
                                         {QStringLiteral("التاريخ"), QStringLiteral("رقم الفاتورة"),
                                          QStringLiteral("قيمة الفاتورة"), QStringLiteral("الخدمات"),
                                          QStringLiteral("الاجمالي")},
                                         2, {0}, {2, 3, 4}));
}
