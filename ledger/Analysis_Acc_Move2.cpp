/*
 * Shows a main account either as one debit and credit sum per account or as a list of lines with a
 * running balance, and prints or exports the view chosen last. Both show handlers first call
 * start(), which refuses an empty account name and otherwise records the view in Rep and the
 * request in shown_. They then load sums_ or balances_, which the grid columns read in place.
 * Printing and export choose by Rep and reuse those results, so a view has to be shown first.
 */
#include "ledger/Analysis_Acc_Move2.h"

#include "ledger/LedgerForms.h"

#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace accountledger;
using ledgerui::boldRuled;
using ledgerui::headStyle;
using ledgerui::ruled;
// In these reports a value that prints as the company's zero is left blank.
constexpr auto cell = ledgerui::blankCell;

vui::FormRef<TAnalysis_Acc_Move2> Analysis_Acc_Move2;

namespace {


} // namespace

TAnalysis_Acc_Move2::TAnalysis_Acc_Move2(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Analysis_Acc_Move2"));
    setWindowTitle(QStringLiteral("حساب تجميعي"));
    resize(900, 600);

    // These helpers create the widgets that the rest of the constructor uses, such as E1, B1 and
    // both grids, so they must run before the columns and handlers are set.
    QVBoxLayout* layout = column();
    ledgerui::addAccountAndPeriod(this, layout);
    ledgerui::addButtons(this, layout);
    ledgerui::addPages(this, layout);
    ledgerui::addHeadedTotals(this, layout);

    using Col = vui::RowGridModel::Column;
    // The getters refer to the member sums_ itself, so they stay valid after the constructor and
    // see newly loaded results. They do no range check of their own: load the data first, then
    // reset the grid to its exact row count.
    const auto& S = sums_;
    DBGrid2->gridModel()->setColumns({
        Col{"AccNo", "ر.الحساب", [&S](int r) { return S.accounts[r].accNo; }},
        Col{"AName", "اسم الحســــــــاب", [&S](int r) { return S.accounts[r].accName; }},
        Col{"Madeen", "مدين", [&S](int r) { return money::shown(S.accounts[r].totals.debit, ledgerui::places()); }, true},
        Col{"Daeen", "دائن", [&S](int r) { return money::shown(S.accounts[r].totals.credit, ledgerui::places()); }, true},
    });
    DBGrid1->gridModel()->setColumns(ledgerui::balanceColumns(balances_, money::Shown::NoLeadingZero));

    F41 = ledgerui::addSearchMenu(this, PopupMenu1, "PopupMenu1", [this] { F41Click(); });
    ledgerui::connectCommon(this);
    ledgerui::chainEnter({E1, DTP1, DTP2, B1});
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    DTP1->setDate(ledgerui::today());
    // The period starts as today and the thirty days after it, so 1 March gives 1 to 31 March. The
    // dates reach the loaders together with the tick of CheckBox1.
    DTP2->setDate(ledgerui::today().addDays(30));
}

TAnalysis_Acc_Move2::~TAnalysis_Acc_Move2() = default;

void TAnalysis_Acc_Move2::FormShow() { E1->setFocus(); }

bool TAnalysis_Acc_Move2::FormKeyDown(QKeyEvent* event)
{
    return ledgerui::takeF4(event, [this] { F41Click(); });
}

// start() tests the name put here, not the number in E1, so this lookup has to run before a view
// can be shown.
void TAnalysis_Acc_Move2::E1Exit() { Edit4->setText(accountName(company(), E1->text().trimmed())); }

// The totals are cleared first, so a refused request leaves the boxes blank. Refusal comes before
// Rep, shown_ or the page is touched, and those keep describing the view accepted earlier.
bool TAnalysis_Acc_Move2::start(QWidget* page, const char* rep)
{
    ledgerui::clearTotals({Edit1, Edit2, Edit3, lblSide});
    if (Edit4->text().isEmpty())
        return false;
    pages->setCurrentWidget(page);
    Rep = QLatin1String(rep);
    // The number, name and period are kept as they were when the view was asked for, so the report
    // heading does not change when the boxes are edited afterwards.
    shown_ = {E1->text().trimmed(), Edit4->text(), {CheckBox1->isChecked(), DTP1->date(), DTP2->date()}};
    return true;
}

void TAnalysis_Acc_Move2::showTotals(const Totals& t) { ledgerui::showTotals({Edit1, Edit2, Edit3, lblSide}, t); }

void TAnalysis_Acc_Move2::B1Click()
{
    if (!start(DBGrid2, "1"))
        return;
    sums_ = loadAccountSums(context(), shown_.accNo, shown_.period);
    DBGrid2->gridModel()->reset(static_cast<int>(sums_.accounts.size()));
    DBGrid2->setCurrentRow(sums_.accounts.isEmpty() ? -1 : 0);
    showTotals(sums_.totals);
    const ReportBalance side = reportBalance(sums_.totals, ledgerui::places());
    repDebitBalance = side.debitSide;
    repCreditBalance = side.creditSide;
}

void TAnalysis_Acc_Move2::BitBtn1Click()
{
    if (!start(DBGrid1, "2"))
        return;
    balances_ = loadBalances(context(), shown_.accNo, QString(), shown_.period);
    // The last line's running balance is the closing one. An empty list has no last element to
    // read, so a default amount is used.
    GenBalance = balances_.lines.isEmpty() ? Amount() : balances_.lines.last().balance;
    DBGrid1->gridModel()->reset(static_cast<int>(balances_.lines.size()));
    DBGrid1->setCurrentRow(balances_.lines.isEmpty() ? -1 : 0);
    showTotals(balances_.totals);
}

void TAnalysis_Acc_Move2::B3Click()
{
    // Rep starts as 0 and changes in start(), so nothing is printed until a view has been
    // accepted.
    if (Rep != QLatin1String("1") && Rep != QLatin1String("2"))
        return;
    vrep::Report report = ledgerui::headedReport(ledgerui::reportHeading(
        QStringLiteral("حركة حساب تحليلي"), shown_.name, shown_.accNo, shown_.period, true));
    // The totals as read, not as a box happens to show them.
    const Totals& totals = Rep == QLatin1String("1") ? sums_.totals : balances_.totals;
    const QString debit = money::shown(totals.debit, ledgerui::places()), credit = money::shown(totals.credit, ledgerui::places()),
                  balance = money::shown(totals.balance(), ledgerui::places());

    if (Rep == QLatin1String("1")) {
        // The report callbacks capture this copy and the texts by value, so they do not depend on
        // the members or on this function's locals.
        const QVector<AccountSum> rows = sums_.accounts;
        const vrep::Columns columns{{30, Qt::AlignCenter}, {80}, {40, vrep::AlignAmount}, {40, vrep::AlignAmount}};
        const QString debitSide = repDebitBalance, creditSide = repCreditBalance;
        report.rowCount = static_cast<int>(rows.size());
        report.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
            b.row(columns, {"ر.الحساب", "اسم الحساب", "مدين", "دائن"}, headStyle());
        };
        report.detail = [rows, columns](vrep::Band& b, int row) {
            const AccountSum& s = rows[row];
            b.row(columns,
                  {vrep::ltr(s.accNo), ledgerui::blankIfZero(s.accName), cell(money::shown(s.totals.debit, ledgerui::places())),
                   cell(money::shown(s.totals.credit, ledgerui::places()))},
                  ruled());
        };
        report.summary = [columns, debit, credit, debitSide, creditSide](vrep::Band& b) {
            // The label spans two of the four columns, which puts the sums under debit and credit:
            // 2 + 1 + 1 = 4.
            b.row(columns, {vrep::Cell(QStringLiteral("المجموع"), 2), cell(debit), cell(credit)}, boldRuled());
            b.row(columns, {vrep::Cell(QStringLiteral("الرصيد"), 2), cell(debitSide), cell(creditSide)}, boldRuled());
        };
    } else {
        const QVector<BalanceLine> rows = balances_.lines;
        // The eight widths add up to 190, as do the four of the other view (30 + 80 + 40 + 40), so
        // widening one column means narrowing another to keep the table's width.
        const vrep::Columns columns{{16, Qt::AlignCenter}, {22, Qt::AlignCenter}, {26, vrep::AlignAmount},
                                    {26, vrep::AlignAmount}, {28, vrep::AlignAmount}, {22}, {25}, {25}};
        report.rowCount = static_cast<int>(rows.size());
        report.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
            b.row(columns, {"ر.القيد", "التاريخ", "مدين", "دائن", "الرصيد", "المستند", "البيــــان", "شرح القيد"},
                  headStyle());
        };
        report.detail = [rows, columns](vrep::Band& b, int row) {
            const BalanceLine& l = rows[row];
            b.row(columns,
                  {QString::number(l.entityNo), vrep::ltr(l.xdate.toString(QStringLiteral("yyyy/MM/dd"))),
                   cell(money::shown(l.debit, ledgerui::places(), money::Shown::NoLeadingZero)), cell(money::shown(l.credit, ledgerui::places(), money::Shown::NoLeadingZero)),
                   cell(money::shown(l.balance, ledgerui::places(), money::Shown::NoLeadingZero)), ledgerui::blankIfZero(l.docno),
                   ledgerui::blankIfZero(l.moredesc), ledgerui::blankIfZero(l.description)},
                  ruled());
        };
        report.summary = [columns, debit, credit, balance](vrep::Band& b) {
            b.row(columns, {vrep::Cell(QStringLiteral("الرصيد"), 2), cell(debit), cell(credit), cell(balance)},
                  boldRuled());
        };
    }
    print(report);
}

void TAnalysis_Acc_Move2::BitBtn2Click()
{
    QVector<QVariantList> rows;
    vsheet::ExportOptions options;
    using K = vsheet::ColumnKind;
    if (Rep == QLatin1String("1")) {
        for (const AccountSum& s : sums_.accounts)
            rows.append({s.accNo, s.accName, money::shown(s.totals.debit, ledgerui::places(), money::Shown::Plain), money::shown(s.totals.credit, ledgerui::places(), money::Shown::Plain)});
        options.kinds = {K::Text, K::Text, K::Number, K::Number};
    } else if (Rep == QLatin1String("2")) {
        for (const BalanceLine& l : balances_.lines)
            rows.append({l.entityNo, l.xdate, money::shown(l.debit, ledgerui::places(), money::Shown::Plain), money::shown(l.credit, ledgerui::places(), money::Shown::Plain), money::shown(l.balance, ledgerui::places(), money::Shown::Plain),
                         l.moredesc, l.description, l.docno});
        // The document number comes last here, unlike in the printed table, where it follows the
        // balance. Kinds go by position and must match the appended values.
        options.kinds = {K::Auto, K::Date, K::Number, K::Number, K::Number, K::Text, K::Text, K::Text};
    } else {
        return;
    }
    options.title = QStringLiteral("SummaryAccount");
    // No headings are passed. Data begin at row 6, column 4, so the sums fill columns 4 to 7 and
    // the balances columns 4 to 11.
    options.headingRow = 0;
    options.firstRow = 6;
    options.firstColumn = 4;
    exportRows(rows, options);
}

void TAnalysis_Acc_Move2::DBGrid1DblClick()
{
    ledgerui::openEntryAt(DBGrid1, balances_.lines);
}

// 11 is the caller code that tells the picker which form receives the account; F4 and the menu
// pass the same one.
void TAnalysis_Acc_Move2::SpeedButton1Click() { ledgerui::openChartPicker(11); }

void TAnalysis_Acc_Move2::F41Click() { ledgerui::openChartPicker(11); }
