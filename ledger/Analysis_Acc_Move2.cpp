#include "ledger/Analysis_Acc_Move2.h"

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

vui::FormRef<TAnalysis_Acc_Move2> Analysis_Acc_Move2;

namespace {

vdb::Connection& company()
{
    if (!MF)
        throw std::logic_error("the summary account needs the main window");
    return MF->MyConnection1;
}

vrep::Style ruled() { return {.borders = vrep::BoxBorder}; }

vrep::Style headStyle()
{
    vrep::Style s = ruled();
    s.bold = true;
    s.fill = QColor(220, 220, 220);
    s.align = Qt::AlignHCenter;
    return s;
}

// In these reports a value that prints as the company's zero is left blank.
QString cell(const QString& text) { return vrep::ltr(ledgerui::blankIfZero(text)); }

} // namespace

TAnalysis_Acc_Move2::TAnalysis_Acc_Move2(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Analysis_Acc_Move2"));
    setWindowTitle(QStringLiteral("حساب تجميعي"));
    resize(900, 600);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    layout->addLayout(top);
    lblAccNo = new QLabel(QStringLiteral("رقم الحساب"), this);
    lblAccNo->setObjectName(QStringLiteral("lblAccNo"));
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setMaximumWidth(140);
    ledgerui::makeAccountBox(E1);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setReadOnly(true);
    top->addWidget(lblAccNo, 0, 0);
    top->addWidget(E1, 0, 1);
    top->addWidget(SpeedButton1, 0, 2);
    top->addWidget(Edit4, 0, 3, 1, 3);
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2 = new vui::DateEdit(this);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    CheckBox1 = new QCheckBox(QStringLiteral("حسب التاريخ"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    top->addWidget(new QLabel(QStringLiteral("من"), this), 1, 0);
    top->addWidget(DTP1, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("الى"), this), 1, 2);
    top->addWidget(DTP2, 1, 3);
    top->addWidget(CheckBox1, 1, 4);

    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
    };
    button(B1, "B1", QStringLiteral("عرض"));
    button(BitBtn1, "BitBtn1", QStringLiteral("الارصدة"));
    button(B3, "B3", QStringLiteral("طباعة"));
    button(BitBtn2, "BitBtn2", QStringLiteral("للإكسل"));
    button(B4, "B4", QStringLiteral("اغلاق"));
    buttons->addStretch();
    layout->addLayout(buttons);

    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    DBGrid2 = new ledgerui::Grid(pages);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid1 = new ledgerui::Grid(pages);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    pages->addWidget(DBGrid2);
    pages->addWidget(DBGrid1);
    layout->addWidget(pages, 1);

    auto* totals = new QGridLayout;
    layout->addLayout(totals);
    Edit1 = ledgerui::makeTotalBox(this, "Edit1");
    Edit2 = ledgerui::makeTotalBox(this, "Edit2");
    Edit3 = ledgerui::makeTotalBox(this, "Edit3");
    lblSide = new QLabel(this);
    lblSide->setObjectName(QStringLiteral("lblSide"));
    totals->addWidget(new QLabel(QStringLiteral("مجموع المدين"), this), 0, 0);
    totals->addWidget(new QLabel(QStringLiteral("مجموع الدائن"), this), 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("الرصيد"), this), 0, 2);
    totals->addWidget(Edit1, 1, 0);
    totals->addWidget(Edit2, 1, 1);
    totals->addWidget(Edit3, 1, 2);
    totals->addWidget(lblSide, 1, 3);

    using Col = ledgerui::GridModel::Column;
    const auto& S = sums_;
    DBGrid2->gridModel()->setColumns({
        Col{"AccNo", "ر.الحساب", [&S](int r) { return S.accounts[r].accNo; }},
        Col{"AName", "اسم الحســــــــاب", [&S](int r) { return S.accounts[r].accName; }},
        Col{"Madeen", "مدين", [&S](int r) { return formatAmount(S.accounts[r].totals.debit); }, true},
        Col{"Daeen", "دائن", [&S](int r) { return formatAmount(S.accounts[r].totals.credit); }, true},
    });
    const auto& B = balances_;
    DBGrid1->gridModel()->setColumns({
        Col{"EntityNo", "ر. القيد", [&B](int r) { return QString::number(B.lines[r].entityNo); }},
        Col{"XDate", "التاريخ", [&B](int r) { return vui::formatDate(B.lines[r].xdate); }},
        Col{"Madeen", "مدين", [&B](int r) { return formatAmountNoZero(B.lines[r].debit); }, true},
        Col{"Daeen", "دائن", [&B](int r) { return formatAmountNoZero(B.lines[r].credit); }, true},
        Col{"Balance", "الرصيد", [&B](int r) { return formatAmountNoZero(B.lines[r].balance); }, true},
        Col{"moredesc", "البيان", [&B](int r) { return B.lines[r].moredesc; }},
        Col{"description", "شرح القيد", [&B](int r) { return B.lines[r].description; }},
        Col{"docno", "ر.المستند", [&B](int r) { return B.lines[r].docno; }},
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    F41 = PopupMenu1->addAction(QStringLiteral("بحث في الدليل"));
    F41->setObjectName(QStringLiteral("F41"));
    F41->setShortcut(QKeySequence(Qt::Key_F4));
    F41->setShortcutContext(Qt::WidgetShortcut);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    connect(F41, &QAction::triggered, this, [this] { TMF::Guarded([this] { F41Click(); }); });

    vui::onExit(E1, [this] { TMF::Guarded([this] { E1Exit(); }); });
    vui::onEnter(E1, [this] { DTP1->setFocus(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
    vui::onDblClick(DBGrid1, [this] { TMF::Guarded([this] { DBGrid1DblClick(); }); });
    connect(B1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B1Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { BitBtn1Click(); }); });
    connect(B3, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B3Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { BitBtn2Click(); }); });
    connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { TMF::Guarded([this] { SpeedButton1Click(); }); });

    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today().addDays(30));
}

TAnalysis_Acc_Move2::~TAnalysis_Acc_Move2() = default;

void TAnalysis_Acc_Move2::FormShow() { E1->setFocus(); }

bool TAnalysis_Acc_Move2::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        TMF::Guarded([this] { F41Click(); });
        return true;
    }
    return false;
}

void TAnalysis_Acc_Move2::E1Exit() { Edit4->setText(accountName(company(), E1->text().trimmed())); }

bool TAnalysis_Acc_Move2::start(QWidget* page, const char* rep)
{
    const QString zero = ledgerui::zeroText();
    Edit1->setText(zero);
    Edit2->setText(zero);
    Edit3->setText(zero);
    lblSide->clear();
    if (Edit4->text().isEmpty())
        return false;
    pages->setCurrentWidget(page);
    Rep = QLatin1String(rep);
    shown_ = {E1->text().trimmed(), Edit4->text(), {CheckBox1->isChecked(), DTP1->date(), DTP2->date()}};
    return true;
}

void TAnalysis_Acc_Move2::showTotals(const Totals& t)
{
    Edit1->setText(formatAmount(t.debit));
    Edit2->setText(formatAmount(t.credit));
    Edit3->setText(formatAmount(t.balance()));
    ledgerui::applyLook(Edit1, amountLook(t.debit));
    ledgerui::applyLook(Edit2, amountLook(t.credit));
    ledgerui::applyLook(Edit3, balanceLook(t));
    lblSide->setText(sideCaption(balanceSide(t)));
}

void TAnalysis_Acc_Move2::B1Click()
{
    if (!start(DBGrid2, "1"))
        return;
    sums_ = loadAccountSums(company(), shown_.accNo, shown_.period);
    DBGrid2->gridModel()->reset(static_cast<int>(sums_.accounts.size()));
    DBGrid2->setCurrentRow(sums_.accounts.isEmpty() ? -1 : 0);
    showTotals(sums_.totals);
    const ReportBalance side = reportBalance(sums_.totals);
    repDebitBalance = side.debitSide;
    repCreditBalance = side.creditSide;
}

void TAnalysis_Acc_Move2::BitBtn1Click()
{
    if (!start(DBGrid1, "2"))
        return;
    balances_ = loadBalances(company(), shown_.accNo, QString(), shown_.period);
    GenBalance = balances_.lines.isEmpty() ? 0 : balances_.lines.last().balance;
    DBGrid1->gridModel()->reset(static_cast<int>(balances_.lines.size()));
    DBGrid1->setCurrentRow(balances_.lines.isEmpty() ? -1 : 0);
    showTotals(balances_.totals);
}

void TAnalysis_Acc_Move2::B3Click()
{
    if (Rep != QLatin1String("1") && Rep != QLatin1String("2"))
        return;
    const ledgerui::Heading heading{MF ? MF->PrnOfficeName : QString(),
                                    QStringLiteral("حركة حساب تحليلي") + QStringLiteral(" - حساب ") + shown_.name,
                                    shown_.accNo, ledgerui::periodLine(shown_.period.from, shown_.period.to),
                                    MF ? MF->GetServerDateTime() : QDateTime::currentDateTime(),
                                    MF && MF->SB1 ? MF->SB1->panelText(6) : QString()};
    vrep::Report report;
    report.title = heading.title;
    report.pageHeader = [heading](vrep::Band& b, const vrep::PageInfo&) { ledgerui::headingBand(b, heading); };
    report.pageFooter = [](vrep::Band& b, const vrep::PageInfo&) {
        b.pageNumber(QRectF(0, 0, 0, 0), QStringLiteral("صفحة %1"), {.align = Qt::AlignHCenter});
    };
    const QString debit = Edit1->text(), credit = Edit2->text(), balance = Edit3->text();

    if (Rep == QLatin1String("1")) {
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
                  {vrep::ltr(s.accNo), ledgerui::blankIfZero(s.accName), cell(formatAmount(s.totals.debit)),
                   cell(formatAmount(s.totals.credit))},
                  ruled());
        };
        report.summary = [columns, debit, credit, debitSide, creditSide](vrep::Band& b) {
            vrep::Style bold = ruled();
            bold.bold = true;
            b.row(columns, {vrep::Cell(QStringLiteral("المجموع"), 2), cell(debit), cell(credit)}, bold);
            b.row(columns, {vrep::Cell(QStringLiteral("الرصيد"), 2), cell(debitSide), cell(creditSide)}, bold);
        };
    } else {
        const QVector<BalanceLine> rows = balances_.lines;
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
                   cell(formatAmountNoZero(l.debit)), cell(formatAmountNoZero(l.credit)),
                   cell(formatAmountNoZero(l.balance)), ledgerui::blankIfZero(l.docno),
                   ledgerui::blankIfZero(l.moredesc), ledgerui::blankIfZero(l.description)},
                  ruled());
        };
        report.summary = [columns, debit, credit, balance](vrep::Band& b) {
            vrep::Style bold = ruled();
            bold.bold = true;
            b.row(columns, {vrep::Cell(QStringLiteral("الرصيد"), 2), cell(debit), cell(credit), cell(balance)}, bold);
        };
    }
    vrep::preview(vrep::render(report), this);
}

void TAnalysis_Acc_Move2::BitBtn2Click()
{
    QVector<QVariantList> rows;
    vsheet::ExportOptions options;
    using K = vsheet::ColumnKind;
    if (Rep == QLatin1String("1")) {
        for (const AccountSum& s : sums_.accounts)
            rows.append({s.accNo, s.accName, formatPlain(s.totals.debit), formatPlain(s.totals.credit)});
        options.kinds = {K::Text, K::Text, K::Number, K::Number};
    } else if (Rep == QLatin1String("2")) {
        for (const BalanceLine& l : balances_.lines)
            rows.append({l.entityNo, l.xdate, formatPlain(l.debit), formatPlain(l.credit), formatPlain(l.balance),
                         l.moredesc, l.description, l.docno});
        options.kinds = {K::Auto, K::Date, K::Number, K::Number, K::Number, K::Text, K::Text, K::Text};
    } else {
        return;
    }
    options.title = QStringLiteral("SummaryAccount");
    options.headingRow = 0;
    options.firstRow = 6;
    options.firstColumn = 4;
    try {
        lastExport = vsheet::exportRows(rows, options);
    } catch (const vsheet::SheetError&) {
        vui::messageDlg(ledgerui::exportFailedText(), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (lastExport.open == vsheet::OpenState::Failed)
        vui::messageDlg(ledgerui::exportFailedText(), vui::MsgType::Error, vui::mbOK);
}

void TAnalysis_Acc_Move2::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= balances_.lines.size())
        return;
    ledgerui::openJournalEntry(balances_.lines[row].xdate, balances_.lines[row].entityNo);
}

void TAnalysis_Acc_Move2::SpeedButton1Click() { ledgerui::openChartPicker(11); }

void TAnalysis_Acc_Move2::F41Click() { ledgerui::openChartPicker(11); }
