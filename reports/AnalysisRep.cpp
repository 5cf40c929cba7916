/*
 * Lists one vendor's tickets with their taxes for a period, prints them and sends them to a
 * workbook. Leaving the carrier box looks up the vendor, whose name and account go into the
 * request that B1Click builds from the boxes. The lines that come back are kept in lines_, which
 * the grid, the print and the workbook all read, so the show button has to succeed before the
 * other two have tickets to work on. Neither the print nor the export queries the tickets again.
 */
#include "reports/AnalysisRep.h"

#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/core/AmountText.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

vui::FormRef<TAnalysisRep> AnalysisRep;

namespace airlineui {

// The bands are callbacks that run when the pages are laid out, so they capture copies and the
// report does not depend on the caller's objects staying alive.
vrep::Report taxAnalysisReport(const QVector<reports::TaxLine>& lines, const AnalysisHeading& h, int places)
{
    vrep::Report r;
    r.title = QStringLiteral("تقرير المبيعات ");
    r.setLandscape();
    r.setLeftToRight();
    r.fontSize = 8;
    r.rowCount = static_cast<int>(lines.size());
    r.pageHeader = [h](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(h.office, {.size = 14, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("تقرير المبيعات "), {.size = 12, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(h.period, {.bold = true, .align = Qt::AlignHCenter});
        b.paragraph(vrep::ltr(h.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))) + QStringLiteral("    ") +
                    h.user);
        b.space(2);
    };
    // Ten of the fifteen columns are amounts of width 18, so the widths add up to 9 + 25 + 30 + 19
    // + 180 + 11 = 274. Headings, ticket rows and totals share this set, so a column added here
    // needs a cell in all three.
    const vrep::Column amount{18, vrep::AlignAmount};
    const vrep::Columns columns{{9, Qt::AlignCenter}, {25}, {30}, {19}, amount, amount, amount, amount, amount,
                                amount, amount, amount, amount, amount, {11, Qt::AlignCenter}};
    r.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        b.row(columns,
              {"Sn", "Doc. No", "Route", "Date", "Fare", "Penalty", "WV", "YR", "YQ", "LY", "XT", "CP", "Comm",
               "Total", "Status"},
              vrep::headingStyle());
    };
    // The index counts from 0 and the printed number from 1, so lines[0] prints as 1. When `taxed`
    // is false the ten amounts print blank, while the ticket, route, date and status still show.
    r.detail = [lines, columns, places](vrep::Band& b, int i) {
        const reports::TaxLine& l = lines[i];
        auto a = [&](const money::Amount& v) { return plain(v, places, l.taxed); };
        b.row(columns,
              {QString::number(i + 1), l.tktno, l.route, l.issuedate.toString(QStringLiteral("dd/MM/yyyy")),
               a(l.fare), a(l.penalty), a(l.wv), a(l.yr), a(l.yq), a(l.ly), a(l.xt), a(l.cp), a(l.comm), a(l.total),
               l.status},
              vrep::ruledStyle());
    };
    // Adds up the whole list, not the lines of one page. Four empty cells in front and one at the
    // end keep the totals under their own columns.
    r.summary = [lines, columns](vrep::Band& b) {
        const reports::AnalysisTotals t = reports::totalsOf(lines);
        auto s = [](const money::Amount& v) { return money::shown(v, 3); };
        b.row(columns,
              {"", "", "", "", s(t.fare), s(t.penalty), s(t.wv), s(t.yr), s(t.yq), s(t.ly), s(t.xt), s(t.cp),
               s(t.comm), s(t.total), ""},
              vrep::totalStyle());
    };
    r.pageFooter = [footer = h.footer](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(footer, {.align = Qt::AlignHCenter});
    };
    return r;
}

} // namespace airlineui

// Builds the boxes, the grid and the wiring only; the dates wait for FormShow and the tickets for
// B1Click.
TAnalysisRep::TAnalysisRep(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("AnalysisRep"));
    setWindowTitle(QStringLiteral("تحليل الضرائب"));
    resize(1100, 650);

    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setMaximumWidth(70);
    vui::allowDigitsOnly(E1);
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    // Read-only, like edt1 below, because E1Exit fills both from the vendor found and B1Click
    // sends them as they stand.
    E2->setReadOnly(true);
    E2->setMinimumWidth(180);
    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setReadOnly(true);
    edt1->setMaximumWidth(100);
    staff.make(this, "edt2");
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("الى الاكسل"));
    B3 = makeButton("B3", QStringLiteral("خروج - ESC  "));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("من تاريخ"), DTP1},
               {QStringLiteral("الى"), DTP2},
               {QStringLiteral("المزود"), E1},
               {QString(), E2},
               {QString(), edt1}},
              {B1, B2, BitBtn1, B3});
    addTopRow({{QString(), staff.group}}, {});
    addBody(DBGrid1);

    using Col = vui::RowGridModel::Column;
    using L = reports::TaxLine;
    // Refers to the member itself, not to a copy, so the column functions see the new tickets once
    // B1Click has assigned lines_.
    const auto& rows = lines_;
    // Makes an amount column from a pointer to the field: amount("fare", "Fare", &L::fare) shows
    // rows[r].fare. `member` is captured by value because the parameter is gone by the time the
    // grid asks for a cell. The places are asked for with the cell, not fixed when the window is
    // built.
    auto amount = [&rows](const char* name, const char* caption, money::Amount L::*member) {
        return Col{QLatin1String(name), QLatin1String(caption),
                   [&rows, member](int r) { return airlineui::plain(rows[r].*member, reportui::places(), rows[r].taxed); },
                   true};
    };
    DBGrid1->gridModel()->setColumns({
        Col{"tktno", "Doc No", [&rows](int r) { return rows[r].tktno; }},
        Col{"routex", "Route", [&rows](int r) { return rows[r].route; }},
        Col{"issuedate", "Date", [&rows](int r) { return rows[r].issuedate.toString(QStringLiteral("dd/MM/yyyy")); }},
        Col{"tktstatus", "Status", [&rows](int r) { return rows[r].status; }},
        amount("fare", "Fare", &L::fare),
        amount("wv", "WV", &L::wv),
        amount("yr", "YR", &L::yr),
        amount("yq", "YQ", &L::yq),
        amount("lyimprint", "LY", &L::ly),
        amount("xt", "XT", &L::xt),
        amount("cp", "cp", &L::cp),
        amount("comm", "comm", &L::comm),
        amount("total", "Total", &L::total),
    });

    QAction* closeItem = nullptr;
    QMenu* menu = tickets::closeMenu(this, closeItem);
    ExportToExcel1 = menu->addAction(QStringLiteral("Export to Excel"));
    ExportToExcel1->setObjectName(QStringLiteral("ExportToExcel1"));
    ExportToExcel1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    // Added to the window as well as to the menu, so that Ctrl+F12 works while the pop-up is
    // closed.
    addAction(ExportToExcel1);
    vui::connect(ExportToExcel1, &QAction::triggered, this, [this] { BitBtn1Click(); });

    // Enter walks from the first date to the second, to the carrier code and to the show button.
    // The last step takes the focus out of E1, so E1Exit looks up the vendor before the button is
    // pressed.
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { E1->setFocus(); });
    vui::onEnter(E1, [this] { B1->setFocus(); });
    vui::onExit(E1, [this] { E1Exit(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

void TAnalysisRep::FormShow()
{
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

bool TAnalysisRep::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

// An empty code is not looked up. A code that finds no vendor clears both boxes, so the name and
// account of an earlier vendor do not go out with the new code.
void TAnalysisRep::E1Exit()
{
    if (E1->text().isEmpty())
        return;
    const auto vendor = reports::vendorOfCode(context(), E1->text());
    E2->setText(vendor ? vendor->name : QString());
    edt1->setText(vendor ? vendor->account : QString());
}

void TAnalysisRep::B1Click()
{
    reports::AnalysisRequest r;
    r.from = DTP1->date();
    r.to = DTP2->date();
    r.carrier = E1->text();
    r.vendorName = E2->text();
    r.vendorAccount = edt1->text();
    r.staff = staff.filter();
    auto outcome = reports::taxAnalysis(context(), r);
    // A refused or failed reading is told here and leaves lines_ and the grid as they were.
    if (!vui::showOutcome(this, outcome))
        return;
    // The lines go in before the grid learns its new row count, because the column functions index
    // lines_ by row. With the count raised first, the grid could ask for a row that is not there
    // yet.
    lines_ = std::move(outcome.numbers);
    reportui::showRows(DBGrid1, lines_.size());
}

void TAnalysisRep::B2Click()
{
    const core::Context& ctx = context();
    // Prints the lines of the last successful B1Click. An empty list is not turned away here,
    // unlike in the export below.
    print(airlineui::taxAnalysisReport(lines_,
                                       {ctx.settings.PrnOfficeName, ctx.settings.PrnOfficeFooter,
                                        airlineui::periodText(DTP1->date(), DTP2->date()), airlineui::userName(),
                                        ctx.workstationNow()},
                                       places()));
}

// Serves both the button and the menu's export item. Each ticket becomes 17 cells, whose order has
// to match the headings and the kinds set below.
void TAnalysisRep::BitBtn1Click()
{
    if (lines_.isEmpty())
        return;
    const int p = places();
    QVector<QVariantList> rows;
    for (const reports::TaxLine& l : lines_) {
        auto a = [&](const money::Amount& v) { return QVariant(airlineui::plain(v, p, l.taxed)); };
        // The empty value before the total holds the place of "Office Fees"; without it the total
        // and the net amount would move one column to the left.
        rows << QVariantList{l.tktno, l.paxname, l.route, l.issuedate.toString(QStringLiteral("dd/MM/yyyy")),
                             l.status, a(l.fare), a(l.penalty), a(l.wv), a(l.yr), a(l.yq), a(l.ly), a(l.xt),
                             a(l.cp), a(l.comm), QVariant(), a(l.total), a(l.net())};
    }
    vsheet::ExportOptions options;
    options.title = QStringLiteral("AnalysisRep");
    options.headings = {"Ticket No", "Pax Name", "Route", "Issue date", "Status", "Fare", "penalty", "WV", "YR",
                        "YQ", "LY", "XT", "cp", "Comm", "Office Fees", "Total", "Net Amount"};
    // Headings stand in row 5 and tickets start in row 6, so the third ticket lands in row 8.
    options.headingRow = 5;
    options.firstRow = 6;
    options.firstColumn = 2;
    using K = vsheet::ColumnKind;
    options.kinds = {K::Text, K::Text, K::Text, K::Text, K::Text};
    // Five text columns and these twelve numeric ones make the 17 that the headings name; a new
    // column changes the count here too.
    for (int i = 0; i < 12; ++i)
        options.kinds << K::Number;
    exportRows(rows, options);
}
