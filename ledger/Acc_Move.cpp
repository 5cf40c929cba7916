/*
 * Lists the journal lines between two dates with total debit, total credit and balance, and gives
 * the same list to a printed report, a spreadsheet export and the entry opened by double click.
 * B1Click fetches the lines and keeps them in list_, with their period in from_ and to_. The other
 * actions work from that kept state, so they follow the last display and not dates changed since.
 */
#include "ledger/Acc_Move.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using accountledger::Look;

vui::FormRef<TAcc_Move> Acc_Move;

TAcc_Move::TAcc_Move(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Acc_Move"));
    setWindowTitle(QStringLiteral("حركة القيود"));
    resize(1100, 650);

    DTP1 = reportui::dateBox(this, "DTP1");
    DTP2 = reportui::dateBox(this, "DTP2");
    makeParts(this, [this] {
        BitBtn2 = reportui::button(this, "BitBtn2", QStringLiteral("للإكسل"));
        BitBtn2->setToolTip(QStringLiteral("تصدير للإكسل"));
    });
    // BitBtn2 gets its value in the callback above, so this has to come after makeParts.
    layOut(this, {{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}}, {B1, B3, BitBtn2, B4});

    using reportui::lineColumn;
    // The positions count from 0 and are used below to hide columns: xrate is 9 and amount is 10.
    // A column added or moved before them means changing those two numbers.
    reportui::setLineColumns(DBGrid2, list_,
                             {lineColumn("EntityNo", QStringLiteral("ر. القيد")),
                              lineColumn("XDate", QStringLiteral("التاريخ")),
                              lineColumn("AccNo", QStringLiteral("ر.الحساب")),
                              lineColumn("AName", QStringLiteral("اسم الحســــــــاب")),
                              lineColumn("Madeen", QStringLiteral("مدين")), lineColumn("Daeen", QStringLiteral("دائن")),
                              lineColumn("moredesc", QStringLiteral("البيــــان")),
                              lineColumn("description", QStringLiteral("شرح القيد")),
                              lineColumn("docno", QStringLiteral("المستند")),
                              lineColumn("xrate", QStringLiteral("س. صرف")),
                              lineColumn("amount", QStringLiteral("المعادل"))});
    // The rate and the equivalent are there but not shown.
    DBGrid2->setColumnHidden(9, true);
    DBGrid2->setColumnHidden(10, true);

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::onDblClick(DBGrid2, [this] { DBGrid2DblClick(); });
    ledgerui::chainEnter({DTP1, DTP2, B1});
}

TAcc_Move::~TAcc_Move() = default;

void TAcc_Move::FormShow()
{
    DTP1->setDate(ledgerui::today());
    // The period opens on today and the 30 days after it, so 1 March gives 1 to 31 March. Nothing
    // is fetched until B1 is pressed.
    DTP2->setDate(ledgerui::today().addDays(30));
    DTP1->setFocus();
}

void TAcc_Move::B1Click()
{
    // The old totals and side are wiped before the fetch, so that one which fails does not leave
    // them standing as the new period's figures.
    for (QLineEdit* box : {Edit1, Edit2, Edit3})
        box->setText(MF->GenDecimalplaces);
    lblSide->clear();
    // Kept apart from the date boxes because the print's period line must name the dates that were
    // fetched.
    from_ = DTP1->date();
    to_ = DTP2->date();
    list_ = journallists::linesBetween(reportui::context(), from_, to_);
    reportui::showRows(DBGrid2, list_.lines.size());

    const journallists::Totals& t = list_.totals;
    Edit1->setText(money::shown(t.debit, 3, money::Shown::NoLeadingZero));
    Edit2->setText(money::shown(t.credit, 3, money::Shown::NoLeadingZero));
    Edit3->setText(money::shown(t.debit - t.credit, 3, money::Shown::NoLeadingZero));
    ledgerui::applyLook(Edit1, t.debit.isNegative() ? Look::Red : Look::Lime);
    ledgerui::applyLook(Edit2, t.credit.isNegative() ? Look::Red : Look::Lime);
    // Equal totals count as credit. Debit 100 and credit 250 give a balance of -150 on the credit
    // side; debit 250 and credit 100 give 150 on the debit side.
    const bool credit = t.credit >= t.debit;
    lblSide->setText(credit ? QStringLiteral("دائن") : QStringLiteral("مدين"));
    ledgerui::applyLook(Edit3, credit ? Look::Lime : Look::Red);
}

void TAcc_Move::B3Click()
{
    // The row function below captures this copy, so the report keeps its own lines even if list_
    // is fetched anew.
    const journallists::List list = list_;
    const journallists::Totals& t = list.totals;
    // Seven columns, matched by position with the headings and with the cells each line returns;
    // change all three together.
    const vrep::Columns columns{{16, Qt::AlignCenter}, {22, Qt::AlignCenter}, {25, vrep::AlignAmount},
                                {25, vrep::AlignAmount}, {25}, {40}, {37}};
    // A zero amount comes out as ".000" and is left empty, so a line shows a figure only on the
    // side it has one. The match is on the exact text, so it depends on the three places and
    // NoLeadingZero used in the calls below.
    auto blank = [](const QString& text) { return text == QLatin1String(".000") ? QString() : text; };
    vrep::Report report = vrep::listReport(
        {.office = MF->PrnOfficeName,
         .title = QStringLiteral("حركة القيود"),
         .lines = {{ledgerui::periodLine(from_, to_), true}, {reportui::printedLine(true)}},
         .columns = columns,
         .headings = {QStringLiteral("ر.القيد"), QStringLiteral("التاريخ"), QStringLiteral("مدين"),
                      QStringLiteral("دائن"), QStringLiteral("رقم المستند"), QStringLiteral("البيــــان"),
                      QStringLiteral("شرح القيد")}},
        static_cast<int>(list.lines.size()), [list, blank](int r) -> QList<vrep::Cell> {
            const journallists::Line& l = list.lines[r];
            return {QString::number(l.entityNo), vui::formatDate(l.xdate), blank(money::shown(l.debit, 3, money::Shown::NoLeadingZero)),
                    blank(money::shown(l.credit, 3, money::Shown::NoLeadingZero)), blank(l.docno), l.moredesc, l.description};
        });
    // The balance on its side: the credit side shows it as the balance box
    // does (zero or below), the debit side as a positive figure.
    const bool credit = t.credit >= t.debit;
    // With debit 250 and credit 100 this prints 150.000 under debit; with the two exchanged, the
    // credit column repeats the box's -150.000.
    const QString debitSide = credit ? QString() : money::shown((t.credit - t.debit).abs(), 3, money::Shown::NoLeadingZero);
    const QString creditSide = credit ? Edit3->text() : QString();
    const QString debit = Edit1->text(), creditTotal = Edit2->text();
    // Captures its texts by value, so it needs neither the boxes nor this function's locals when
    // the band is drawn.
    report.summary = [columns, debit, creditTotal, debitSide, creditSide](vrep::Band& b) {
        b.row(columns, {QStringLiteral("المجموع"), QString(), debit, creditTotal}, vrep::totalStyle());
        b.row(columns, {QStringLiteral("الرصيد"), QString(), debitSide, creditSide}, vrep::totalStyle());
    };
    print(report);
}

void TAcc_Move::BitBtn2Click()
{
    QVector<QVariantList> rows;
    // Unlike the print, this includes the account number and leaves zero amounts as they are.
    for (const journallists::Line& l : list_.lines)
        rows.append({QString::number(l.entityNo), vui::formatDate(l.xdate), l.accNo, l.debit.toString(),
                     l.credit.toString(), l.moredesc, l.docno, l.description});
    vsheet::ExportOptions options;
    options.title = QStringLiteral("JournalMovement");
    options.headingRow = 0;
    options.firstRow = 6;
    options.firstColumn = 3;
    // One kind for each of the eight cells in a row above; a new cell needs the count raised as
    // well.
    options.kinds = QVector<vsheet::ColumnKind>(8, vsheet::ColumnKind::Text);
    exportRows(rows, options);
}

void TAcc_Move::DBGrid2DblClick()
{
    // Passes the lines kept by the last display, the same ones the grid's row count was taken
    // from.
    ledgerui::openEntryAt(DBGrid2, list_.lines);
}
