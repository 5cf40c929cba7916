#include "ledger/Analysis_Acc_Move3.h"

#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "refdata/Currencies.h"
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

vdb::Connection& company()
{
    if (!MF)
        throw std::logic_error("the main-account summary needs the main window");
    return MF->MyConnection1;
}

vrep::Style ruled() { return {.borders = vrep::BoxBorder}; }

QString cell(const QString& text) { return vrep::ltr(ledgerui::blankIfZero(text)); }

} // namespace

TAnalysis_Acc_Move3::TAnalysis_Acc_Move3(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Analysis_Acc_Move3"));
    setWindowTitle(QStringLiteral("تقرير تجميعي لحساب رئيسي"));
    resize(1000, 600);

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
    lblCurr = new QLabel(QStringLiteral("العملة"), this);
    lblCurr->setObjectName(QStringLiteral("lblCurr"));
    cbbCurr = new QComboBox(this);
    cbbCurr->setObjectName(QStringLiteral("cbbCurr"));
    top->addWidget(lblCurr, 2, 0);
    top->addWidget(cbbCurr, 2, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
    };
    button(B1, "B1", QStringLiteral("عرض"));
    button(B3, "B3", QStringLiteral("طباعة"));
    button(BitBtn2, "BitBtn2", QStringLiteral("للإكسل"));
    button(B4, "B4", QStringLiteral("اغلاق"));
    buttons->addStretch();
    layout->addLayout(buttons);

    DBGrid2 = new ledgerui::Grid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    layout->addWidget(DBGrid2, 1);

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
    const auto& S = summary_;
    DBGrid2->gridModel()->setColumns({
        Col{"xdate", "التاريخ", [&S](int r) { return vui::formatDate(S.lines[r].xdate); }},
        Col{"AccNo", "ر.الحساب", [&S](int r) { return S.lines[r].accNo; }},
        Col{"aname", "اسم الحســــــــاب", [&S](int r) { return S.lines[r].accName; }},
        Col{"Madeen", "مدين", [&S](int r) { return formatAmount(S.lines[r].debit); }, true},
        Col{"Daeen", "دائن", [&S](int r) { return formatAmount(S.lines[r].credit); }, true},
        Col{"description", "البيان", [&S](int r) { return S.lines[r].description; }},
        Col{"moredesc", "التفاصيل", [&S](int r) { return S.lines[r].moredesc; }},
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
    vui::onDblClick(DBGrid2, [this] { TMF::Guarded([this] { DBGrid2DblClick(); }); });
    connect(B1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B1Click(); }); });
    connect(B3, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B3Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { BitBtn2Click(); }); });
    connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { TMF::Guarded([this] { SpeedButton1Click(); }); });

    TMF::Guarded([this] { cbbCurr->addItems(currencies::codes(company())); });
    cbbCurr->setCurrentIndex(-1);
    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today().addDays(30));
}

TAnalysis_Acc_Move3::~TAnalysis_Acc_Move3() = default;

void TAnalysis_Acc_Move3::FormShow() { E1->setFocus(); }

bool TAnalysis_Acc_Move3::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        TMF::Guarded([this] { F41Click(); });
        return true;
    }
    return false;
}

void TAnalysis_Acc_Move3::E1Exit() { Edit4->setText(accountName(company(), E1->text().trimmed())); }

void TAnalysis_Acc_Move3::B1Click()
{
    const QString zero = ledgerui::zeroText();
    Edit1->setText(zero);
    Edit2->setText(zero);
    Edit3->setText(zero);
    lblSide->clear();
    if (Edit4->text().isEmpty())
        return;
    Rep = QStringLiteral("1");
    shown_ = {E1->text().trimmed(), Edit4->text(), cbbCurr->currentText(),
              {CheckBox1->isChecked(), DTP1->date(), DTP2->date()}};
    summary_ = loadMainAccountSummary(company(), shown_.accNo, shown_.currency, MF->GenxCurr, shown_.period);
    DBGrid2->gridModel()->reset(static_cast<int>(summary_.lines.size()));
    DBGrid2->setCurrentRow(summary_.lines.isEmpty() ? -1 : 0);

    const Totals& t = summary_.totals;
    Edit1->setText(formatAmount(t.debit));
    Edit2->setText(formatAmount(t.credit));
    Edit3->setText(formatAmount(t.balance()));
    ledgerui::applyLook(Edit1, amountLook(t.debit));
    ledgerui::applyLook(Edit2, amountLook(t.credit));
    ledgerui::applyLook(Edit3, balanceLook(t));
    lblSide->setText(sideCaption(balanceSide(t)));
    const ReportBalance side = reportBalance(t);
    repDebitBalance = side.debitSide;
    repCreditBalance = side.creditSide;
}

void TAnalysis_Acc_Move3::B3Click()
{
    if (Rep != QLatin1String("1"))
        return;
    const ledgerui::Heading heading{MF->PrnOfficeName,
                                    QStringLiteral("حركة حساب تجميعي") + QStringLiteral(" - حساب ") + shown_.name,
                                    shown_.accNo, ledgerui::periodLine(shown_.period.from, shown_.period.to),
                                    MF->GetServerDateTime(), QString()};
    const QVector<SummaryLine> rows = summary_.lines;
    const vrep::Columns columns{{10, Qt::AlignCenter}, {26, vrep::AlignAmount}, {26, vrep::AlignAmount},
                                {45}, {45}, {38}};
    const QString debit = Edit1->text(), credit = Edit2->text();
    const QString debitSide = repDebitBalance, creditSide = repCreditBalance;

    vrep::Report report;
    report.title = heading.title;
    report.rowCount = static_cast<int>(rows.size());
    report.pageHeader = [heading](vrep::Band& b, const vrep::PageInfo&) { ledgerui::headingBand(b, heading); };
    report.columnHeader = [columns](vrep::Band& b, const vrep::PageInfo&) {
        vrep::Style head = ruled();
        head.bold = true;
        head.fill = QColor(220, 220, 220);
        head.align = Qt::AlignHCenter;
        b.row(columns, {"ر.م", "مدين", "دائن", "اسم الحساب", "البيـــــــــان", "التفاصيل"}, head);
    };
    report.detail = [rows, columns](vrep::Band& b, int row) {
        const SummaryLine& l = rows[row];
        b.row(columns,
              {QString::number(row + 1), cell(formatAmount(l.debit)), cell(formatAmount(l.credit)),
               ledgerui::blankIfZero(l.accName), ledgerui::blankIfZero(l.description),
               ledgerui::blankIfZero(l.moredesc)},
              ruled());
    };
    report.summary = [columns, debit, credit, debitSide, creditSide](vrep::Band& b) {
        vrep::Style bold = ruled();
        bold.bold = true;
        b.row(columns, {QStringLiteral("المجموع"), cell(debit), cell(credit)}, bold);
        b.row(columns, {QStringLiteral("الرصيد"), cell(debitSide), cell(creditSide)}, bold);
    };
    report.pageFooter = [](vrep::Band& b, const vrep::PageInfo&) {
        b.pageNumber(QRectF(0, 0, 0, 0), QStringLiteral("صفحة %1"), {.align = Qt::AlignHCenter});
    };
    vrep::preview(vrep::render(report), this);
}

void TAnalysis_Acc_Move3::BitBtn2Click()
{
    if (summary_.lines.isEmpty())
        return;
    QVector<QVariantList> rows;
    rows.reserve(summary_.lines.size());
    for (const SummaryLine& l : summary_.lines)
        rows.append({l.xdate.toString(QStringLiteral("yyyy/MM/dd")), l.accNo, l.accName, formatPlain(l.debit),
                     formatPlain(l.credit), l.description, l.moredesc});
    vsheet::ExportOptions options;
    options.title = QStringLiteral("MainAccountSummary");
    options.headings = {QStringLiteral("التاريخ"), QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"),
                        QStringLiteral("مدين"), QStringLiteral("دائن"), QStringLiteral("البيان"),
                        QStringLiteral("التفاصيل")};
    options.headingRow = 5;
    options.firstRow = 6;
    options.firstColumn = 4;
    using K = vsheet::ColumnKind;
    options.kinds = {K::Text, K::Text, K::Text, K::Number, K::Number, K::Text, K::Text};
    try {
        lastExport = vsheet::exportRows(rows, options);
    } catch (const vsheet::SheetError&) {
        vui::messageDlg(ledgerui::exportFailedText(), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (lastExport.open == vsheet::OpenState::Failed)
        vui::messageDlg(ledgerui::exportFailedText(), vui::MsgType::Error, vui::mbOK);
}

void TAnalysis_Acc_Move3::DBGrid2DblClick()
{
    const int row = DBGrid2->currentRow();
    if (row < 0 || row >= summary_.lines.size())
        return;
    ledgerui::openJournalEntry(summary_.lines[row].xdate, summary_.lines[row].entityNo);
}

void TAnalysis_Acc_Move3::SpeedButton1Click() { ledgerui::openChartPicker(14); }

void TAnalysis_Acc_Move3::F41Click() { ledgerui::openChartPicker(14); }
