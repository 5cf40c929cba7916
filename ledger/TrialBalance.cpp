/*
 * Runs, shows, prints and exports the trial balance for a chosen level, currency, account prefix
 * and period. The show button stores the choices in `request_` and the result in `shown_`; the
 * grid reads its rows directly from that result, and the total boxes are filled from it. Printing
 * takes the rows from `shown_`, the period from `request_` and the sums from the boxes, so it
 * reflects the last run and does not query again. Exporting also uses `shown_`, and a double click
 * carries a row's account over to the ledger window.
 */
#include "ledger/TrialBalance.h"
#include "platform/clock/Clock.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/FormTable.h"
#include "shell/MF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>


vui::FormRef<TTrialBalance> TrialBalance;

TTrialBalance::TTrialBalance(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("TrialBalance"));
    setWindowTitle(QStringLiteral("التقارير/ميزان المراجعة بالمجاميع والارصدة"));
    resize(1100, 650);

    se1 = new QSpinBox(this);
    se1->setObjectName(QStringLiteral("se1"));
    // A starting range only. FormShow raises the top when the chart is deeper than 5: a depth of 7
    // gives 1 to 7, while a depth of 3 leaves 1 to 5.
    se1->setRange(1, 5);
    se1->setValue(1);
    se1->setToolTip(QStringLiteral("عرض حسب المستوى"));
    cbbCurr = reportui::currencyBox(this, "cbbCurr");
    edtAccNo = new QLineEdit(this);
    edtAccNo->setObjectName(QStringLiteral("edtAccNo"));
    chk1 = new QCheckBox(QStringLiteral("حسب التاريخ"), this);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setChecked(true);
    // Both ends start on the same day, so the first period is a single day until the user widens
    // it.
    dtp1 = new vui::DateEdit(ledgerui::today(), this);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp2 = new vui::DateEdit(ledgerui::today(), this);
    dtp2->setObjectName(QStringLiteral("dtp2"));
    chkZeroValue = new QCheckBox(QStringLiteral("اظهار القيم الصفرية"), this);
    chkZeroValue->setObjectName(QStringLiteral("chkZeroValue"));
    chkZeroValue->setChecked(true);
    B1 = reportui::button(this, "B1", QStringLiteral("عرض"));
    B3 = reportui::button(this, "B3", QStringLiteral("طباعة"));
    btn1 = reportui::button(this, "btn1", QStringLiteral("للإكسل"));
    btn1->setToolTip(QStringLiteral("تصدير للإكسل"));
    B4 = reportui::button(this, "B4", QStringLiteral("اغلاق"));
    DBGrid2 = reportui::grid(this, "DBGrid2");
    Edit1 = ledgerui::makeTotalBox(this, "Edit1");
    Edit2 = ledgerui::makeTotalBox(this, "Edit2");
    Edit3 = ledgerui::makeTotalBox(this, "Edit3");
    Edit5 = ledgerui::makeTotalBox(this, "Edit5");
    edt1 = ledgerui::makeTotalBox(this, "edt1");
    edt2 = ledgerui::makeTotalBox(this, "edt2");

    // The window's column layout comes from the ReportWindow base, so the rows are added to it
    // instead of to a new layout.
    QVBoxLayout* layout = column();
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("المستوى"), this), 0, 0);
    top->addWidget(se1, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("العملة"), this), 0, 2);
    top->addWidget(cbbCurr, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("رقم الحساب"), this), 0, 4);
    top->addWidget(edtAccNo, 0, 5);
    top->addWidget(chk1, 1, 0);
    top->addWidget(new QLabel(QStringLiteral("من"), this), 1, 1);
    top->addWidget(dtp1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("الى"), this), 1, 3);
    top->addWidget(dtp2, 1, 4);
    top->addWidget(chkZeroValue, 1, 5);
    layout->addLayout(top);
    reportui::addTopRow(this, layout, {}, {B1, B3, btn1, B4});
    layout->addWidget(DBGrid2, 1);
    reportui::addTotals(this, layout,
                        {{QStringLiteral("رصيد سابق مدين"), edt1},
                         {QStringLiteral("رصيد سابق دائن"), edt2},
                         {QStringLiteral("مجموع المدين"), Edit1},
                         {QStringLiteral("مجموع الدائن"), Edit2},
                         {QStringLiteral("مجموع ارصدة مدينة"), Edit3},
                         {QStringLiteral("مجموع ارصدة دائنة"), Edit5}});

    using Col = vui::RowGridModel::Column;
    using Row = trialbal::Row;
    using reportui::amountColumn;
    // A reference into the member `shown_`, kept by the column getters for the life of the grid.
    // B1Click assigns to `shown_` in place, so the reference stays good; moving the result into
    // another object would leave the getters reading the wrong rows.
    const auto& rows = shown_.rows;
    DBGrid2->gridModel()->setColumns({
        Col{"Accno", "ر.الحساب", [&rows](int r) { return rows[r].accNo; }},
        Col{"accname", "اسم الحساب", [&rows](int r) { return rows[r].accName; }},
        amountColumn("PrevMadeen", "رصيد سابق مدين", rows, &Row::prevDebit),
        amountColumn("PrevDaeen", "رصيد سابق دائن", rows, &Row::prevCredit),
        amountColumn("TotMa", "مدين", rows, &Row::debit),
        amountColumn("TotDa", "دائن", rows, &Row::credit),
        amountColumn("BalMa", "رصيد مدين", rows, &Row::balDebit),
        amountColumn("BalDa", "رصيد دائن", rows, &Row::balCredit),
    });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::onDblClick(DBGrid2, [this] { DBGrid2DblClick(); });
    ledgerui::chainEnter({dtp1, dtp2, se1, B1});
}

TTrialBalance::~TTrialBalance() = default;

void TTrialBalance::FormShow()
{
    // As deep as the chart goes, so that its posting accounts can be listed.
    se1->setMaximum(std::max(5, trialbal::chartDepth(reportui::context())));
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit5})
        box->clear();
}

void TTrialBalance::B1Click()
{
    // Checked before anything changes, so a refused run leaves the previous rows, totals and
    // request as they were.
    if (cbbCurr->currentText().isEmpty()) {
        vui::messageDlg(trialbal::message(trialbal::Refusal::NoCurrency), vui::MsgType::Error, vui::mbOK);
        return;
    }
    for (QLineEdit* box : {Edit1, Edit2, Edit3, Edit5})
        box->setText(QStringLiteral("0.000"));
    // Kept as a member because the print needs the period that was run; changing the date boxes
    // afterwards does not alter the heading of figures already shown. The values go in by
    // position: level, currency, prefix, whether dates apply, from, to.
    request_ = {se1->value(), cbbCurr->currentText(), edtAccNo->text(), chk1->isChecked(), dtp1->date(), dtp2->date()};
    // The show button stays off while the run lasts, also when it fails.
    B1->setEnabled(false);
    // The destructor turns the button on again when the method is left, whether by its end or by
    // an exception, so no path out has to remember it.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{B1};
    // `shown_` is assigned only once the run has returned; if it throws, the earlier rows stay in
    // place and still match the grid's row count.
    shown_ = trialbal::run(reportui::context(), request_).balance;
    // Must follow the assignment, since the getters index `shown_.rows` by the rows announced
    // here.
    reportui::showRows(DBGrid2, shown_.rows.size());

    const trialbal::Totals& t = shown_.totals;
    // Each pair is a debit box followed by its credit box: the period's movement, the closing
    // balances, then the balances brought forward.
    reportui::showPair(Edit1, Edit2, t.debit, t.credit);
    reportui::showPair(Edit3, Edit5, t.balDebit, t.balCredit);
    reportui::showPair(edt1, edt2, t.prevDebit, t.prevCredit);
}

void TTrialBalance::B3Click()
{
    // The report's row callback captures this copy, so a later run that replaces `shown_` cannot
    // change a report already built.
    const trialbal::TrialBalance tb = shown_;
    QList<vrep::HeaderLine> lines;
    // The period is printed only when the run was limited by date; without that the dates in the
    // request had no part in the figures.
    if (request_.byDate)
        lines.append({ledgerui::periodLine(request_.from, request_.to), true});
    lines.append({vrep::printedAt(vclock::nowLocal(), QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                  QStringLiteral("الوقت"))});
    // Eight columns, matched by position with the headings, the row cells and the sums below. The
    // previous balances come before the movement, as in the grid.
    const vrep::Columns columns{{24, Qt::AlignCenter}, {60}, {26, vrep::AlignAmount}, {26, vrep::AlignAmount},
                                {26, vrep::AlignAmount}, {26, vrep::AlignAmount}, {26, vrep::AlignAmount},
                                {26, vrep::AlignAmount}};
    vrep::Report report = vrep::listReport(
        {.office = MF->GenAT1,
         .title = QStringLiteral("ميزان المراجعة بالمجاميع والارصدة"),
         .lines = lines,
         .columns = columns,
         .headings = {QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"), QStringLiteral("ر. سابق مدين"),
                      QStringLiteral("ر. سابق دائن"), QStringLiteral("مجموع مدين"), QStringLiteral("مجموع دائن"),
                      QStringLiteral("رصيد مدين"), QStringLiteral("رصيد دائن")}},
        static_cast<int>(tb.rows.size()), [tb](int r) -> QList<vrep::Cell> {
            const trialbal::Row& row = tb.rows[r];
            return {row.accNo,           row.accName,          money::shown(row.prevDebit, 3), money::shown(row.prevCredit, 3),
                    money::shown(row.debit, 3),   money::shown(row.credit, 3),   money::shown(row.balDebit, 3),  money::shown(row.balCredit, 3)};
        });
    report.setLandscape();
    // The sums are taken as text from the boxes, so paper and screen agree to the digit. The first
    // cell is blank to put the label under the account names, and edt1 and edt2 come first because
    // they hold the previous balances.
    const QList<vrep::Cell> sums{QString(),      QStringLiteral("المجموع"), edt1->text(),  edt2->text(),
                                 Edit1->text(), Edit2->text(),            Edit3->text(), Edit5->text()};
    report.summary = [columns, sums](vrep::Band& b) { b.row(columns, sums, vrep::totalStyle()); };
    print(report);
}

void TTrialBalance::btn1Click()
{
    // With no rows there is nothing to export, and the click ends without a message.
    if (shown_.rows.isEmpty())
        return;
    // The sheet has six columns, not the grid's eight: the two previous-balance figures are left
    // out. Amounts go over through toString instead of the display format used on screen, because
    // their columns are declared as numbers.
    QVector<QVariantList> rows;
    for (const trialbal::Row& r : shown_.rows)
        rows.append({r.accNo, r.accName, r.debit.toString(), r.credit.toString(), r.balDebit.toString(),
                     r.balCredit.toString()});
    vsheet::ExportOptions options;
    options.title = QStringLiteral("TrialBalance");
    options.headings = {QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"), QStringLiteral("مدين"),
                        QStringLiteral("دائن"),      QStringLiteral("رصيد مدين"),  QStringLiteral("رصيد دائن")};
    using K = vsheet::ColumnKind;
    // One kind for each heading, in the same order as the values appended for a row; the three
    // lists must be changed together.
    options.kinds = {K::Text, K::Text, K::Number, K::Number, K::Number, K::Number};
    exportRows(rows, options);
}

void TTrialBalance::DBGrid2DblClick()
{
    // The row is -1 when nothing is selected, and the upper bound keeps the index within the rows
    // of the last run.
    const int row = DBGrid2->currentRow();
    if (row < 0 || row >= shown_.rows.size())
        return;
    // The form is made by its class name; if that gives nothing, or a form of another class, the
    // cast yields null and the double click does nothing.
    auto* f = qobject_cast<TAnalysis_Acc_Move*>(createForm(QStringLiteral("TAnalysis_Acc_Move")));
    if (!f)
        return;
    // From the first of January of the period's year, in the local currency
    // whatever currency the trial balance was run for; the ledger waits for
    // its own show button.
    f->DTP1->setDate(QDate(dtp1->date().year(), 1, 1));
    // The end date is kept as it is while the start moves back: a period of 1 March to 30 June
    // opens the ledger on 1 January to 30 June.
    f->DTP2->setDate(dtp2->date());
    f->E1->setText(shown_.rows[row].accNo);
    f->Edit4->setText(shown_.rows[row].accName);
    // If the local currency is not in the ledger's list, findText returns -1 and the box is left
    // with no currency selected.
    f->cbb2->setCurrentIndex(f->cbb2->findText(MF->GenxCurr));
    f->showEmbedded();
}
