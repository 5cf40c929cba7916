/*
 * Lists the single journal lines of a main account and the accounts below it in a chosen currency,
 * and totals, prints and exports them. B1Click does the loading: it records the request in shown_,
 * fills summary_, resets the grid over it and derives the totals. The grid, the report and the
 * export read that same summary_, so they work from one set of lines until the next load.
 * Double-clicking a line opens its journal entry.
 */
#include "ledger/Analysis_Acc_Move3.h"

#include "ledger/LedgerForms.h"

#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/Currencies.h"
#include "shell/MF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace accountledger;

vui::FormRef<TAnalysis_Acc_Move3> Analysis_Acc_Move3;

namespace {


} // namespace

TAnalysis_Acc_Move3::TAnalysis_Acc_Move3(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Analysis_Acc_Move3"));
    setWindowTitle(QStringLiteral("تقرير تجميعي لحساب رئيسي"));
    resize(1000, 600);

    QVBoxLayout* layout = column();
    // The shared helper hands back its grid layout so that the currency can be added in row 2,
    // columns 0 and 1; the helper's own widgets must leave those cells free.
    QGridLayout* top = ledgerui::addAccountAndPeriod(this, layout);
    lblCurr = new QLabel(QStringLiteral("العملة"), this);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    cbbCurr = new QComboBox(this);
    cbbCurr->setObjectName(QStringLiteral("cbbCurr"));
    top->addWidget(lblCurr, 2, 0);
    top->addWidget(cbbCurr, 2, 1);

    ledgerui::addButtons(this, layout);

    // With a single list to show, this form makes its own grid instead of using the shared pages;
    // the columns set below need it to exist.
    DBGrid2 = new vui::RowGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    layout->addWidget(DBGrid2, 1);

    ledgerui::addHeadedTotals(this, layout);

    using Col = vui::RowGridModel::Column;
    // S names the member summary_, so the getters keep working after the constructor and pick up
    // whatever B1Click loads; that handler must reset the row count after replacing the data.
    const auto& S = summary_;
    DBGrid2->gridModel()->setColumns({
        Col{"xdate", "التاريخ", [&S](int r) { return vui::formatDate(S.lines[r].xdate); }},
        Col{"AccNo", "ر.الحساب", [&S](int r) { return S.lines[r].accNo; }},
        Col{"aname", "اسم الحســــــــاب", [&S](int r) { return S.lines[r].accName; }},
        Col{"Madeen", "مدين", [&S](int r) { return money::shown(S.lines[r].debit, ledgerui::places()); }, true},
        Col{"Daeen", "دائن", [&S](int r) { return money::shown(S.lines[r].credit, ledgerui::places()); }, true},
        Col{"description", "البيان", [&S](int r) { return S.lines[r].description; }},
        Col{"moredesc", "التفاصيل", [&S](int r) { return S.lines[r].moredesc; }},
    });

    F41 = ledgerui::addSearchMenu(this, PopupMenu1, "PopupMenu1", [this] { F41Click(); });
    ledgerui::connectCommon(this);
    ledgerui::chainEnter({E1, DTP1, DTP2, B1});
    vui::onDblClick(DBGrid2, [this] { DBGrid2DblClick(); });

    TMF::Guarded([this] { cbbCurr->addItems(currencies::codes(company())); });
    // A combo box selects its first item by itself when filled from empty, so the choice is
    // cleared afterwards and currentText() stays empty until a currency is picked.
    cbbCurr->setCurrentIndex(-1);
    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today().addDays(30));
}

TAnalysis_Acc_Move3::~TAnalysis_Acc_Move3() = default;

void TAnalysis_Acc_Move3::FormShow() { E1->setFocus(); }

bool TAnalysis_Acc_Move3::FormKeyDown(QKeyEvent* event)
{
    return ledgerui::takeF4(event, [this] { F41Click(); });
}

// B1Click goes by the name written here and does nothing but clear the totals when it is empty.
void TAnalysis_Acc_Move3::E1Exit() { Edit4->setText(accountName(company(), E1->text().trimmed())); }

void TAnalysis_Acc_Move3::B1Click()
{
    ledgerui::clearTotals({Edit1, Edit2, Edit3, lblSide});
    if (Edit4->text().isEmpty())
        return;
    Rep = QStringLiteral("1");
    // The heading of a later printout is built from this record rather than from the boxes, which
    // may have been edited since the lines were loaded.
    shown_ = {E1->text().trimmed(), Edit4->text(), cbbCurr->currentText(),
              {CheckBox1->isChecked(), DTP1->date(), DTP2->date()}};
    summary_ = loadMainAccountSummary(context(), shown_.accNo, shown_.currency, MF->GenxCurr, shown_.period);
    DBGrid2->gridModel()->reset(static_cast<int>(summary_.lines.size()));
    DBGrid2->setCurrentRow(summary_.lines.isEmpty() ? -1 : 0);

    ledgerui::showTotals({Edit1, Edit2, Edit3, lblSide}, summary_.totals);
    const ReportBalance side = reportBalance(summary_.totals, ledgerui::places());
    repDebitBalance = side.debitSide;
    repCreditBalance = side.creditSide;
}

void TAnalysis_Acc_Move3::B3Click()
{
    // Rep becomes 1 in B1Click once an account name is present, so printing before that ends here.
    if (Rep != QLatin1String("1"))
        return;
    const QVector<SummaryLine> rows = summary_.lines;
    const vrep::Columns columns{{10, Qt::AlignCenter}, {26, vrep::AlignAmount}, {26, vrep::AlignAmount},
                                {45}, {45}, {38}};
    const QString debit = money::shown(summary_.totals.debit, ledgerui::places()),
                  credit = money::shown(summary_.totals.credit, ledgerui::places());
    const QString debitSide = repDebitBalance, creditSide = repCreditBalance;

    vrep::Report report = ledgerui::headedReport(ledgerui::reportHeading(
        QStringLiteral("حركة حساب تجميعي"), shown_.name, shown_.accNo, shown_.period, false));
    report.rowCount = static_cast<int>(rows.size());
    report.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        b.row(columns, {"ر.م", "مدين", "دائن", "اسم الحساب", "البيـــــــــان", "التفاصيل"}, ledgerui::headStyle());
    };
    report.detail = [rows, columns](vrep::Band& b, int row) {
        const SummaryLine& l = rows[row];
        // The first cell numbers the printed lines from 1, since row counts from 0; it is not an
        // entry number. Date and account number, which the grid and the export carry, are not
        // printed.
        b.row(columns,
              {QString::number(row + 1), ledgerui::blankCell(money::shown(l.debit, ledgerui::places())),
               ledgerui::blankCell(money::shown(l.credit, ledgerui::places())), ledgerui::blankIfZero(l.accName),
               ledgerui::blankIfZero(l.description), ledgerui::blankIfZero(l.moredesc)},
              ledgerui::ruled());
    };
    report.summary = [columns, debit, credit, debitSide, creditSide](vrep::Band& b) {
        using ledgerui::blankCell;
        b.row(columns, {QStringLiteral("المجموع"), blankCell(debit), blankCell(credit)}, ledgerui::boldRuled());
        b.row(columns, {QStringLiteral("الرصيد"), blankCell(debitSide), blankCell(creditSide)}, ledgerui::boldRuled());
    };
    print(report);
}

void TAnalysis_Acc_Move3::BitBtn2Click()
{
    // The export tests the lines rather than Rep, so a loaded but empty list is not exported.
    if (summary_.lines.isEmpty())
        return;
    QVector<QVariantList> rows;
    rows.reserve(summary_.lines.size());
    for (const SummaryLine& l : summary_.lines)
        rows.append({l.xdate.toString(QStringLiteral("yyyy/MM/dd")), l.accNo, l.accName, money::shown(l.debit, ledgerui::places(), money::Shown::Plain),
                     money::shown(l.credit, ledgerui::places(), money::Shown::Plain), l.description, l.moredesc});
    vsheet::ExportOptions options;
    options.title = QStringLiteral("MainAccountSummary");
    options.headings = {QStringLiteral("التاريخ"), QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"),
                        QStringLiteral("مدين"), QStringLiteral("دائن"), QStringLiteral("البيان"),
                        QStringLiteral("التفاصيل")};
    // The headings sit in the row directly above the data. Seven values from column 4 fill columns
    // 4 to 10, and headings, kinds and appended values must keep the same order.
    options.headingRow = 5;
    options.firstRow = 6;
    options.firstColumn = 4;
    using K = vsheet::ColumnKind;
    // The first column is Text because its dates were already turned into strings above.
    options.kinds = {K::Text, K::Text, K::Text, K::Number, K::Number, K::Text, K::Text};
    exportRows(rows, options);
}

void TAnalysis_Acc_Move3::DBGrid2DblClick()
{
    ledgerui::openEntryAt(DBGrid2, summary_.lines);
}

// 14 is the caller code by which the picker knows this form; F4 and the menu pass the same one.
void TAnalysis_Acc_Move3::SpeedButton1Click() { ledgerui::openChartPicker(14); }

void TAnalysis_Acc_Move3::F41Click() { ledgerui::openChartPicker(14); }
