/*
 * Looks up one airline's sales for a period and a currency, shows them on a grid, and hands the
 * same lines to a printed list or a workbook. Leaving the airline code box resolves the code to a
 * name and an account, and that account goes into the request with the other filters. The show
 * button runs the query and, when it succeeds, replaces lines_, the one list that the grid, the
 * print and the export share. The grid keeps no copy of its own: its columns read lines_ by row
 * index, so the grid has to be told the new row count after each change. Print and export work
 * from lines_ without querying again.
 */
#include "reports/TJQ.h"

#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>

vui::FormRef<TTJQ> TJQ;

namespace airlineui {

// Returns a report made of callbacks that run after this function has ended. That is why each
// lambda captures its own copies of the heading, the lines and the columns; capturing a parameter
// by reference would leave it dangling.
vrep::Report salesDetailsReport(const QVector<reports::SalesLine>& lines, const DetailsHeading& h, int places)
{
    vrep::Report r;
    r.title = QStringLiteral("تقرير مبيعات شركة خطوط ") + h.airline;
    r.setLandscape();
    r.setLeftToRight();
    r.fontSize = 8.5;
    // The detail callback indexes its captured lines without a bounds check, so this count has to
    // be the size of that same list.
    r.rowCount = static_cast<int>(lines.size());
    r.titleBand = [h](vrep::Band& b) {
        const vrep::Style centred{.bold = true, .align = Qt::AlignHCenter};
        b.paragraph(h.office, {.size = 14, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("تقرير مبيعات شركة خطوط ") + h.airline, {.size = 12, .bold = true,
                                                                           .align = Qt::AlignHCenter});
        b.paragraph(h.kind, centred);
        b.paragraph(h.period + QStringLiteral(" - ") + h.refunds, centred);
        const vrep::Columns line{{90}, {90}, {90}};
        b.row(line.fitted(b.width()),
              {vrep::ltr(h.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))), h.user,
               QStringLiteral("العملة  ") + h.currency});
        b.space(2);
    };
    const vrep::Column amount{24, vrep::AlignAmount};
    // One set of twelve columns serves the two heading rows, the lines and the totals. A column
    // added, dropped or moved here needs the same change in the cells of all four rows, or values
    // end up under the wrong heading.
    const vrep::Columns columns{{9, Qt::AlignCenter}, {20}, {26}, {10, Qt::AlignCenter}, {10, Qt::AlignCenter},
                                amount, amount, {14, vrep::AlignAmount}, amount, amount, {50}, {40}};
    r.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        // Eleven cells cover the twelve columns: seven single ones, "Commission" spanning the
        // eighth and ninth, then Fare, Name and Sector. The second heading row splits that span
        // into "%" and "Amount".
        QList<vrep::Cell> top{"Sn", "Issue date", "Doc. No.", "Type", "St", "Total", "Tax"};
        top << vrep::Cell(QStringLiteral("Commission"), 2) << vrep::Cell("Fare") << vrep::Cell("Name")
            << vrep::Cell("Sector");
        b.row(columns, top, vrep::headingStyle());
        b.row(columns, {"", "", "", "", "", "", "", "%", "Amount", "", "", ""}, vrep::headingStyle());
    };
    // The serial number is just the position in the list, so index 0 prints as 1. The commission
    // rate keeps two decimals whatever number of places the amounts are printed with.
    r.detail = [lines, columns, places](vrep::Band& b, int i) {
        const reports::SalesLine& l = lines[i];
        b.row(columns,
              {QString::number(i + 1), l.date.toString(QStringLiteral("dd/MM/yyyy")), l.docno, l.status, l.paxage,
               plain(l.grandtot, places, l.taxed), plain(l.totax, places, l.taxed), plain(l.comm, 2),
               plain(l.commAmount, places, l.taxed), plain(l.fare, places, l.taxed), l.paxname, l.route},
              vrep::ruledStyle());
    };
    // The totals are summed over the whole captured list, not per page. Five empty cells lead up
    // to the Total column, and the "%" cell stays empty because the rates of different lines do
    // not add up to anything.
    r.summary = [lines, columns](vrep::Band& b) {
        const reports::DetailsTotals t = reports::totalsOf(lines);
        b.row(columns,
              {"", "", "", "", "", plain(t.grandtot, 3), plain(t.totax, 3), "", plain(t.commAmount, 3),
               plain(t.fare, 3), "", ""},
              vrep::totalStyle());
    };
    addPageFooter(r, h.footer);
    return r;
}

} // namespace airlineui

// Creates the boxes first, then lays them out, then defines the grid columns and connects the
// handlers last, since each step uses the widgets of the one before. The dates are left to
// FormShow.
TTJQ::TTJQ(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("TJQ"));
    setWindowTitle(QStringLiteral("تفاصيل المبيعات TJQ"));
    resize(1100, 650);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    E1 = airlineui::airlineNumberBox(this, "E1");
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    // Read-only because the name and account follow from the code in E1 through E1Exit. B1Click
    // sends the account, so a typed value here would query a different airline from the one named.
    E2->setReadOnly(true);
    E2->setMinimumWidth(180);
    E3 = new QLineEdit(this);
    E3->setObjectName(QStringLiteral("E3"));
    E3->setReadOnly(true);
    E3->setMaximumWidth(100);
    cbbE7 = new QComboBox(this);
    cbbE7->setObjectName(QStringLiteral("cbbE7"));
    // Editable, so a currency outside the five listed can be typed; what was typed is checked by
    // cbbE7Exit when the box is left.
    cbbE7->setEditable(true);
    cbbE7->addItems({"LYD", "USD", "EUR", "GBP", "TND"});
    cbbE7->setCurrentIndex(0);
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("الى الاكسل"));
    B3 = makeButton("B3", QStringLiteral("خروج - ESC  "));

    kinds.make(this);
    auto* refundGroup = new QGroupBox(this);
    refundGroup->setObjectName(QStringLiteral("RefundGroup"));
    auto* refundRow = new QHBoxLayout(refundGroup);
    refundRow->setContentsMargins(4, 2, 4, 2);
    auto* refundButtons = new QButtonGroup(refundGroup);
    // Each tuple carries the address of a member pointer, so the loop creates the button and
    // stores it in CB7, CB8 or CB9 in one go. refunds() dereferences CB8 and CB9, so both must be
    // set here.
    for (auto [box, name, caption] : {std::tuple{&CB7, "CB7", "كل التذاكر"},
                                      {&CB8, "CB8", "بدون التذاكر المرجعة"},
                                      {&CB9, "CB9", "التذاكر المرجعة فقط"}}) {
        *box = new QRadioButton(QString::fromUtf8(caption), refundGroup);
        (*box)->setObjectName(QLatin1String(name));
        refundButtons->addButton(*box);
        refundRow->addWidget(*box);
    }
    // Starting with one button checked means the exclusive group has a choice from the outset, and
    // it agrees with the fallback in refunds().
    CB7->setChecked(true);
    staff.make(this, "edt1");

    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("من"), DTP1},
               {QStringLiteral("الى"), DTP2},
               {QStringLiteral("رقم الخطوط"), E1},
               {QString(), E2},
               {QString(), E3},
               {QStringLiteral("العملة"), cbbE7}},
              {B1, B2, BitBtn1, B3});
    addTopRow({{QString(), kinds.group}, {QString(), refundGroup}}, {});
    addTopRow({{QString(), staff.group}}, {});
    addBody(DBGrid1);

    using Col = vui::RowGridModel::Column;
    // Refers to the member itself, not to a copy. The column lambdas outlive the constructor, and
    // through this reference they see whatever list B1Click has last moved into lines_.
    const auto& rows = lines_;
    // Builds an amount column from a pointer to the field it shows. The number of places is asked
    // for at each cell instead of being fixed when the window is built.
    auto amount = [&rows](const char* name, const QString& caption, money::Amount reports::SalesLine::*member) {
        return Col{QLatin1String(name), caption,
                   [&rows, member](int r) { return airlineui::plain(rows[r].*member, reportui::places(), rows[r].taxed); },
                   true};
    };
    DBGrid1->gridModel()->setColumns({
        Col{"xdate", "Date", [&rows](int r) { return rows[r].date.toString(QStringLiteral("dd/MM/yyyy")); }},
        Col{"docno", "Tkt No", [&rows](int r) { return rows[r].docno; }},
        Col{"status", "Status", [&rows](int r) { return rows[r].status; }},
        Col{"paxname", QStringLiteral("اسم المسافر"), [&rows](int r) { return rows[r].paxname; }},
        Col{"routex", QStringLiteral("خط السير"), [&rows](int r) { return rows[r].route; }},
        Col{"paxage", QStringLiteral("الفئة"), [&rows](int r) { return rows[r].paxage; }},
        amount("fare", QStringLiteral("السعر"), &reports::SalesLine::fare),
        Col{"Comm", QStringLiteral("نسبة العمولة"), [&rows](int r) { return airlineui::plain(rows[r].comm, 2); }, true},
        amount("commamount", "Comm. Amount", &reports::SalesLine::commAmount),
        amount("totax", QStringLiteral("الضرائب"), &reports::SalesLine::totax),
        amount("grandtot", QStringLiteral("الاجمالي"), &reports::SalesLine::grandtot),
    });

    QAction* closeItem = nullptr;
    tickets::closeMenu(this, closeItem);
    // Enter walks from the first date to the second, on to the airline code and then to the show
    // button. Moving on from E1 leaves that box, so its account is looked up before the button is
    // pressed.
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { E1->setFocus(); });
    vui::onEnter(E1, [this] { B1->setFocus(); });
    vui::onExit(E1, [this] { E1Exit(); });
    vui::onExit(cbbE7, [this] { cbbE7Exit(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

// Resets the period to the single day today; the other boxes and any lines already listed are left
// as they are.
void TTJQ::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

bool TTJQ::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

void TTJQ::E1Exit()
{
    if (E1->text().isEmpty())
        return;
    const auto vendor = reports::vendorOfCode(context(), E1->text());
    // A code with no vendor empties both boxes, so the previous airline's account cannot remain
    // beside a new code and be queried in its place.
    E2->setText(vendor ? vendor->name : QString());
    E3->setText(vendor ? vendor->account : QString());
}

void TTJQ::cbbE7Exit() { airlineui::checkCurrencyBox(cbbE7); }

// CB7 needs no test: with neither CB8 nor CB9 checked the answer is all tickets. The query and the
// print heading both ask here, so they name the choice alike.
reports::RefundChoice TTJQ::refunds() const
{
    return CB8->isChecked()   ? reports::RefundChoice::WithoutRefunds
           : CB9->isChecked() ? reports::RefundChoice::RefundsOnly
                              : reports::RefundChoice::AllTickets;
}

void TTJQ::B1Click()
{
    reports::DetailsRequest r;
    r.from = DTP1->date();
    r.to = DTP2->date();
    r.currency = cbbE7->currentText();
    r.vendorAccount = E3->text();
    r.kind = kinds.kind();
    r.refunds = refunds();
    r.staff = staff.filter();
    r.airlineText = E1->text();
    auto outcome = reports::salesDetails(context(), r);
    if (!vui::showOutcome(this, outcome))
        return;
    // Reached only for a successful outcome, so a failed run leaves the earlier list in place. The
    // list is replaced before the grid learns its new size, because the columns index lines_
    // unchecked.
    lines_ = std::move(outcome.numbers);
    reportui::showRows(DBGrid1, lines_.size());
}

void TTJQ::B2Click()
{
    const core::Context& ctx = context();
    airlineui::DetailsHeading h;
    h.office = ctx.settings.PrnOfficeName;
    h.footer = ctx.settings.PrnOfficeFooter;
    h.airline = E2->text();
    h.kind = reports::kindHeading(kinds.kind());
    h.period = airlineui::periodText(DTP1->date(), DTP2->date());
    h.refunds = reports::refundHeading(refunds());
    h.currency = cbbE7->currentText();
    h.user = airlineui::userName();
    h.printedAt = ctx.workstationNow();
    print(airlineui::salesDetailsReport(lines_, h, places()));
}

void TTJQ::BitBtn1Click()
{
    if (lines_.isEmpty())
        return;
    const core::Context& ctx = context();
    const int p = places();
    const QString day = QStringLiteral("yyyy/MM/dd");
    // The heading cells of rows 1 to 4, then the captions of row 5, then one
    // row per line from row 6, all from column 2 (the list from column B).
    QVector<QVariantList> rows;
    // Makes a row of eleven cells with one value at a column counted from 1: cellsAt(4, v) fills
    // row[3], the sheet's column D, and leaves the other ten empty.
    auto cellsAt = [](int column, const QVariant& v) {
        QVariantList row(11);
        row[column - 1] = v;
        return row;
    };
    rows << cellsAt(4, ctx.settings.PrnOfficeName) << cellsAt(4, ctx.settings.PrnOfficeFooter);
    QVariantList period = cellsAt(4, QStringLiteral("من تاريخ ") + DTP1->date().toString(day));
    // This index counts from 0, unlike cellsAt, so the end date lands in the fifth column, right
    // beside the start date in the fourth.
    period[4] = QStringLiteral("الى تاريخ ") + DTP2->date().toString(day);
    rows << period << cellsAt(4, QStringLiteral("شركة الخطوط  ") + E2->text());
    rows << QVariantList{QVariant(), "Issue date", "Ticket No", "Grand Total", "Totax", "Comm Amount",
                         "Comm %", "Fare", "tkt status", "Pax Age", "Routex"};
    for (const reports::SalesLine& l : lines_)
        rows << QVariantList{QVariant(), l.date, l.docno, airlineui::plain(l.grandtot, p, l.taxed),
                             airlineui::plain(l.totax, p, l.taxed), airlineui::plain(l.commAmount, p, l.taxed),
                             airlineui::plain(l.comm, 2), airlineui::plain(l.fare, p, l.taxed), l.status, l.paxage,
                             l.route};
    vsheet::ExportOptions options;
    options.title = QStringLiteral("TJQ");
    options.headingRow = 0;
    options.firstRow = 1;
    using K = vsheet::ColumnKind;
    // One kind for each of the eleven cells in a row. The first belongs to the column left empty,
    // so the date comes second; the order has to follow the cells of the line rows above.
    options.kinds = {K::Text, K::Date, K::Text, K::Number, K::Number, K::Number,
                     K::Number, K::Number, K::Text, K::Text, K::Text};
    exportRows(rows, options);
}
