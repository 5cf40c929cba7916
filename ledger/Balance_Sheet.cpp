/*
 * Shows the trial balance for a range of dates: per account the debit and credit sums and the
 * debit and credit balances, with four grand totals below. B1Click loads the sheet into shown_,
 * from which the grid reads and the total boxes are filled. B3Click loads nothing; it prints the
 * rows of shown_ with the texts of those boxes as the closing row.
 */
#include "ledger/Balance_Sheet.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


vui::FormRef<TBalance_Sheet> Balance_Sheet;

TBalance_Sheet::TBalance_Sheet(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Balance_Sheet"));
    setWindowTitle(QStringLiteral("ميزان المراجعة"));
    resize(900, 600);

    DTP1 = reportui::dateBox(this, "DTP1");
    DTP2 = reportui::dateBox(this, "DTP2");
    B1 = reportui::button(this, "B1", QStringLiteral("عرض"));
    B3 = reportui::button(this, "B3", QStringLiteral("طباعة"));
    B4 = reportui::button(this, "B4", QStringLiteral("اغلاق"));
    DBGrid2 = reportui::grid(this, "DBGrid2");
    Edit1 = ledgerui::makeTotalBox(this, "Edit1");
    Edit2 = ledgerui::makeTotalBox(this, "Edit2");
    Edit3 = ledgerui::makeTotalBox(this, "Edit3");
    Edit5 = ledgerui::makeTotalBox(this, "Edit5");

    auto* layout = new QVBoxLayout(this);
    reportui::addTopRow(this, layout, {{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}}, {B1, B3, B4});
    layout->addWidget(DBGrid2, 1);
    reportui::addTotals(this, layout,
                        {{QStringLiteral("مجموع المدين"), Edit1},
                         {QStringLiteral("مجموع الدائن"), Edit2},
                         {QStringLiteral("مجموع ارصدة مدينة"), Edit3},
                         {QStringLiteral("مجموع ارصدة دائنة"), Edit5}});

    using Col = vui::RowGridModel::Column;
    using Row = trialbal::SheetRow;
    using reportui::amountColumn;
    // Loading assigns a whole new sheet to shown_, which replaces the contents of its rows but not
    // the member itself, so this reference stays good for the getters.
    const auto& rows = shown_.rows;
    DBGrid2->gridModel()->setColumns({
        Col{"ano", "ر.الحساب", [&rows](int r) { return rows[r].accNo; }},
        Col{"aname", "اسم الحساب", [&rows](int r) { return rows[r].accName; }},
        amountColumn("Madeen", "مدين", rows, &Row::debit),
        amountColumn("Daeen", "دائن", rows, &Row::credit),
        amountColumn("BalanceMa", "رصيد مدين", rows, &Row::balDebit),
        amountColumn("BalanceDa", "رصيد دائن", rows, &Row::balCredit),
    });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today().addDays(30));
}

TBalance_Sheet::~TBalance_Sheet() = default;

void TBalance_Sheet::FormShow()
{
    // When the form is shown its totals are blanked, and they stay so until B1Click fills them.
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit5})
        box->clear();
}

void TBalance_Sheet::B1Click()
{
    // Both dates are passed as they stand; unlike the ledger forms, this one has no box to switch
    // the period off.
    shown_ = trialbal::balanceSheet(reportui::context(), DTP1->date(), DTP2->date());
    reportui::showRows(DBGrid2, shown_.rows.size());
    reportui::showPair(Edit1, Edit2, shown_.debit, shown_.credit);
    reportui::showPair(Edit3, Edit5, shown_.balDebit, shown_.balCredit);
}

void TBalance_Sheet::B3Click()
{
    // The row callback captures this copy by value and so does not depend on shown_ during
    // rendering.
    const trialbal::BalanceSheet bs = shown_;
    const vrep::Columns columns{{20, Qt::AlignCenter}, {60}, {27, vrep::AlignAmount}, {27, vrep::AlignAmount},
                                {27, vrep::AlignAmount}, {27, vrep::AlignAmount}};
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new one cannot be put just anywhere.
    vrep::Report report = vrep::listReport(
        {.office = MF->GenAT1,
         .title = QStringLiteral("ميزان المراجعة بالمجاميع والارصدة"),
         .lines = {{ledgerui::periodLine(DTP1->date(), DTP2->date()), true}},
         .columns = columns,
         .headings = {QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"), QStringLiteral("مجموع مدين"),
                      QStringLiteral("مجموع دائن"), QStringLiteral("رصيد مدين"), QStringLiteral("رصيد دائن")}},
        static_cast<int>(bs.rows.size()), [bs](int r) -> QList<vrep::Cell> {
            const trialbal::SheetRow& row = bs.rows[r];
            // Six cells for six columns, in the order of the headings above; amounts are given
            // three decimals here.
            return {row.accNo, row.accName, money::shown(row.debit, 3), money::shown(row.credit, 3), money::shown(row.balDebit, 3),
                    money::shown(row.balCredit, 3)};
        });
    // The empty first cell moves the label under the account name and the four sums under their
    // own columns.
    const QList<vrep::Cell> sums{QString(),      QStringLiteral("المجموع"), Edit1->text(),
                                 Edit2->text(), Edit3->text(),            Edit5->text()};
    report.summary = [columns, sums](vrep::Band& b) { b.row(columns, sums, vrep::totalStyle()); };
    vrep::preview(vrep::render(report), this);
}
