/*
 * Lets a clerk list receipt or payment vouchers by filter, print or export them, open one for
 * modification, or print a summary of receipts by day, pay type and currency. A Show gathers the
 * filter from the controls, fills `list_` through cash::listVouchers and remembers what was asked,
 * so that the print and the double click follow the rows on the grid and not the controls as they
 * stand later. The summary fills `summary_` on the same grid and sets `showingSummary_`; until the
 * next Show the list's print, export and double click then do nothing. The two report builders
 * work only from the rows and values handed to them.
 */
#include "cash/vouchersRep.h"

#include "cash/ListFormParts.h"
#include "ledger/tvAcc_Chart.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "refdata/core/Lookups.h"
#include "shell/MF.h"
#include "shell/StatusBar.h"
#include "shell/core/AmountText.h"
#include "shell/core/Lookups.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/Modifypaidout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using cash::SummaryRow;
using cash::VoucherRow;
using money::Amount;

vui::FormRef<TvouchersRep> vouchersRep;

namespace cash {

namespace {

const QString kDay = QStringLiteral("dd/MM/yyyy");
const QString kMask = QStringLiteral("###,###,##0.000");

// The match is on the whole formatted text, so what gets blanked depends on the mask or padding
// applied before the call. Any other text passes through unchanged.
QString blankIfCompanyZero(const QString& text) { return text == reportui::zeroText() ? QString() : text; }

} // namespace

vrep::Report vouchersListReport(const QList<VoucherRow>& rows, const VoucherListPrint& p)
{
    vrep::ListFrame f;
    f.office = p.office;
    f.title = p.payments ? QStringLiteral("قائمة المصروفات") : QStringLiteral("قائمة المقبوضات");
    // A list narrowed to one pay type is headed by that pay type's name, and its period then
    // appears nowhere in the heading lines.
    f.lines = {{p.payTypeName.isEmpty() ? reportui::periodLine(p.from, p.to, kDay) : p.payTypeName, true},
               {p.currency, true},
               {vrep::printedAt(p.printedAt, QStringLiteral("التاريخ"), kDay, QStringLiteral("الوقت"))},
               {p.operatorName}};
    // Widths, headings and the cells of each row are matched by position: eleven of each, in the
    // same order. The signature's span of 4 and the subtotals' span of 11 below count on it too,
    // so adding or moving a column means changing all of them.
    f.columns = vrep::Columns{{8, Qt::AlignHCenter},  {18, Qt::AlignHCenter}, {20, Qt::AlignHCenter},
                              {14, Qt::AlignHCenter}, {22, vrep::AlignAmount}, {18, vrep::AlignAmount},
                              {22, vrep::AlignAmount}, {20},                  {14, Qt::AlignHCenter},
                              {40},                   {60}}
                    .fitted(277);
    f.headings = {"ر.م", "التاريخ", "رقم الايصال", "الخزينة", "القيمة", "سعر الصرف", "المبلغ", "طريقة الدفع",
                  "الموظف", "الجهة", "البيــــــــان"};
    const vrep::Columns columns = f.columns;
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows](int i) {
        const VoucherRow& v = rows[i];
        // "القيمة" takes `amount`, in the counter account's currency, while "المبلغ", two columns
        // on, takes `xmoney`, in the box's currency. Only `xmoney` goes into the sum below.
        return QList<vrep::Cell>{QString::number(i + 1),
                                 vrep::ltr(v.xdate.toString(kDay)),
                                 blankIfCompanyZero(QString::number(v.receiptno).rightJustified(6, QLatin1Char('0'))),
                                 v.xcurr,
                                 vrep::ltr(v.amount.format(kMask)),
                                 vrep::ltr(v.xrate.toString()),
                                 vrep::ltr(blankIfCompanyZero(v.xmoney.format(QStringLiteral("0.000")))),
                                 v.montype,
                                 blankIfCompanyZero(v.usersign),
                                 v.agency,
                                 v.description};
    });
    r.setLandscape();
    // Adds `xmoney` without looking at `xcurr`, so the figure has a meaning only when the rows are
    // of one currency. B1Click does not run the list without a currency.
    Amount sum = Amount::fromInt(0);
    for (const VoucherRow& v : rows)
        sum += v.xmoney;
    const QString total = vrep::ltr(sum.format(kMask));
    // The separator must be the one subtotalsText writes, line feed first and then carriage
    // return. It also ends the last total, which would give an empty last piece: two totals split
    // into three parts, and skipping the empty one leaves two printed lines.
    const QStringList subtotals = p.subtotals.split(QStringLiteral("\n\r"), Qt::SkipEmptyParts);
    // Captured by value, since the band is drawn through the report after these locals are gone.
    // In the first row the signature fills columns 1 to 4, the two empty cells fill 5 and 6, and
    // the total lands in column 7.
    r.summary = [columns, total, subtotals](vrep::Band& b) {
        // The signature over the first four columns, the sum under "المبلغ".
        b.row(columns, {vrep::Cell(QStringLiteral("توقيع مشغل الوردية"), 4), QString(), QString(), total},
              vrep::totalStyle());
        for (const QString& line : subtotals)
            b.row(columns, {vrep::Cell(vrep::ltr(line), 11)}, vrep::totalStyle());
    };
    return r;
}

vrep::Report receiptsSummaryReport(const QList<SummaryRow>& rows, const QString& office, const QDate& from,
                                   const QDate& to, const QDateTime& printedAt)
{
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("كشف تجميعي لحركة الخزينة");
    f.lines = {{reportui::periodLine(from, to, kDay), true},
               {vrep::printedAt(printedAt, QStringLiteral("التاريخ"), kDay, QStringLiteral("الوقت"))}};
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {28, Qt::AlignHCenter}, {40, vrep::AlignAmount},
                              {18, Qt::AlignHCenter}, {60}}
                    .fitted(190);
    f.headings = {"ر.م", "التاريخ", "القيمة", "العملة", "الجهة"};
    const vrep::Columns columns = f.columns;
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows](int i) {
        const SummaryRow& v = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1), vrep::ltr(v.xdate.toString(kDay)),
                                 vrep::ltr(blankIfCompanyZero(v.xmoney.format(kMask))), v.xcurr, v.montype};
    });
    // Each currency's total on its own line: amounts of different
    // currencies are never added together.
    QList<QList<vrep::Cell>> totals;
    // Each total is laid out as a normal five-cell row, so the sum stands under the amounts in
    // column 3 and its currency under the currencies in column 4. No rows give no total lines.
    for (const CurrencyTotal& t : summaryTotals(rows))
        totals.append({QString(), QString(), vrep::ltr(t.total.format(kMask)), t.currency, QString()});
    r.summary = [columns, totals](vrep::Band& b) {
        for (const QList<vrep::Cell>& cells : totals)
            b.row(columns, cells, vrep::totalStyle());
    };
    return r;
}

} // namespace cash

TvouchersRep::TvouchersRep(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("vouchersRep"));
    setWindowTitle(QStringLiteral("قائمة المقبوضات و المدفوعات"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1024, 648);

    // Each control gets its member's name as its object name, so it can be found by that name.
    auto combo = [this](const char* name, bool editable, int width) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        // By default Qt adds the typed text of an editable combo as a new item when Enter is
        // pressed. That would shift EE6 against EE7, or CB66 against CB77, which are matched by
        // index alone.
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(width);
        return c;
    };
    auto line = [this](const char* name, int width, bool readOnly = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(width);
        e->setReadOnly(readOnly);
        return e;
    };
    auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    DTP1->setMinimumWidth(120);
    DTP2->setMinimumWidth(120);
    XE7 = combo("XE7", false, 70);
    EE6 = combo("EE6", true, 120);
    EE7 = combo("EE7", true, 220);
    RB1 = new QRadioButton(QStringLiteral("المقبوضات"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    // Qt makes radio buttons of one parent exclusive, so RB1 and RB2 are never both checked.
    // B1Click therefore needs to read only RB2.
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("المصروفات"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    CB4 = check("CB4", QStringLiteral("المشغل"));
    Edit1 = line("Edit1", 60);
    Edit2 = line("Edit2", 160, true);
    CheckBox1 = check("CheckBox1", QStringLiteral("الجهة"));
    Edit4 = line("Edit4", 100);
    Edit5 = line("Edit5", 220);
    CB5 = check("CB5", QStringLiteral("نوع القبض"));
    CB1 = combo("CB1", false, 120);
    CB1->addItems(cash::payTypeNames());
    // Adding items to an empty combo selects the first one. Going back to -1 means that ticking
    // CB5 without choosing a pay type applies no filter, instead of silently taking the first.
    CB1->setCurrentIndex(-1);
    CheckBox2 = check("CheckBox2", QStringLiteral("الفرع"));
    CB66 = combo("CB66", true, 140);
    CB77 = combo("CB77", false, 40);
    // Holds the branch number at the same index as the branch name in CB66. It stays hidden
    // because the clerk picks by name and only B1Click reads the number.
    CB77->hide();
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("تجميعي الخزينة"));
    B3 = makeButton("B3", QStringLiteral("خروج"));
    DB2 = makeGrid("DB2");

    auto* g = new QGridLayout;
    auto label = [this](const QString& t) { return new QLabel(t, this); };
    g->addWidget(label(QStringLiteral("من")), 0, 0);
    g->addWidget(DTP1, 0, 1);
    g->addWidget(label(QStringLiteral("الى")), 0, 2);
    g->addWidget(DTP2, 0, 3);
    g->addWidget(label(QStringLiteral("العملة")), 0, 4);
    g->addWidget(XE7, 0, 5);
    g->addWidget(RB1, 0, 6);
    g->addWidget(RB2, 0, 7);
    g->addWidget(label(QStringLiteral("الخزينة")), 1, 0);
    g->addWidget(EE6, 1, 1);
    g->addWidget(EE7, 1, 2, 1, 4);
    g->addWidget(CheckBox2, 1, 6);
    g->addWidget(CB66, 1, 7);
    g->addWidget(CB4, 2, 0);
    g->addWidget(Edit1, 2, 1);
    g->addWidget(Edit2, 2, 2, 1, 2);
    g->addWidget(CheckBox1, 2, 4);
    g->addWidget(Edit4, 2, 5);
    g->addWidget(Edit5, 2, 6, 1, 2);
    g->addWidget(CB5, 2, 8);
    g->addWidget(CB1, 2, 9);
    g->setColumnStretch(10, 1);
    column()->addLayout(g);
    addTopRow({}, {B1, B2, BitBtn2, B3});
    addBody(DB2);
    showListColumns();

    PopupMenu1 = new QMenu(this);
    ExporttoExcel1 = PopupMenu1->addAction(QStringLiteral("Export to Excel"));
    ExporttoExcel1->setObjectName(QStringLiteral("ExporttoExcel1"));
    ExporttoExcel1->setShortcut(QKeySequence(Qt::Key_F12));
    N5 = PopupMenu1->addAction(QStringLiteral("بحث في دليل الحسابات"));
    N5->setObjectName(QStringLiteral("N5"));
    N5->setShortcut(QKeySequence(Qt::Key_F4));
    N1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_Escape));
    cash::wirePopup(this, PopupMenu1, DB2);
    vui::connect(ExporttoExcel1, &QAction::triggered, this, [this] { ExporttoExcel1Click(); });
    vui::connect(N5, &QAction::triggered, this, [this] { N5Click(); });
    vui::connect(N1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::onDblClick(DB2->viewport(), [this] { DB2DblClick(); });
    vui::onKeyPress(DB2, [](QKeyEvent* e) {
        return e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier);
    });

    // EE6 and EE7 keep one line; so do the branch names and numbers.
    for (QComboBox* c : {EE6, EE7})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
            // Setting the other combo's index raises this same signal again. The flag stops that
            // echo, and also keeps the link quiet while FormShow or the exit handler below changes
            // one combo on its own.
            if (syncing_)
                return;
            syncing_ = true;
            EE6->setCurrentIndex(index);
            EE7->setCurrentIndex(index);
            syncing_ = false;
        });
    // A code typed into EE6 takes its line; one not in the list leaves the
    // name empty, and the list then takes every box of the currency.
    vui::onExit(EE6, [this] {
        const int at = EE6->findText(EE6->currentText(), Qt::MatchExactly);
        if (at >= 0) {
            EE6->setCurrentIndex(at);
        } else {
            // Without the flag, the change of EE7 to -1 would pass through the link to EE6 and
            // wipe out the code just typed, which B1Click still requires.
            syncing_ = true;
            EE7->setCurrentIndex(-1);
            EE7->setEditText(QString());
            syncing_ = false;
        }
    });
    connect(CB66, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { CB77->setCurrentIndex(index); });
    // A typed name raises no index change, so it is looked up when the field is left. An unknown
    // name gives -1, which leaves CB77 without text, and B1Click then reports that the branch does
    // not exist.
    vui::onExit(CB66, [this] { CB77->setCurrentIndex(CB66->findText(CB66->currentText(), Qt::MatchExactly)); });
    vui::onExit(Edit1, [this] { Edit1Exit(); });
    // The old name goes as soon as the sign can be edited. B1Click applies the operator filter
    // only when a name is present, so a name left from the previous sign would let an unchecked
    // one through.
    vui::onFocusIn(Edit1, [this] { Edit2->clear(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    // `clicked` comes from the clerk's action and not from setChecked. Focusing Edit1 also clears
    // Edit2 through the handler above.
    vui::connect(CB4, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            Edit1->clear();
            Edit1->setFocus();
        }
    });
    // N5Click ticks this box with setChecked, which does not raise `clicked`, so the focus is not
    // pulled to Edit4 after a pick from the chart.
    vui::connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            Edit4->setFocus();
    });
    // Only the caption follows the radio button. The rows already listed keep their kind in
    // `shownPayments_` until the next Show.
    vui::connect(RB1, &QRadioButton::clicked, this, [this] { CB5->setText(QStringLiteral("نوع القبض")); });
    vui::connect(RB2, &QRadioButton::clicked, this, [this] { CB5->setText(QStringLiteral("نوع الصرف")); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { EE6->setFocus(); });
    // Enter moves to the Show button rather than running the list. Leaving the field this way lets
    // its exit handler look up the name that B1Click depends on.
    for (QWidget* w : {static_cast<QWidget*>(EE6), static_cast<QWidget*>(EE7), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(Edit4)})
        vui::onEnter(w, [this] { B1->setFocus(); });
}

// Refills the choices from the databases and sets the period to today. It runs no query: `list_`,
// `summary_` and the filter tick boxes are left as they were.
void TvouchersRep::FormShow()
{
    const core::Context& ctx = context();
    // Clearing and filling change the current index along the way, while the two lists are of
    // unequal length. The link is held off until both are complete and set to no selection.
    syncing_ = true;
    EE6->clear();
    EE7->clear();
    for (const cash::BoxAccount& b : cash::cashBoxes(ctx)) {
        EE6->addItem(b.number);
        EE7->addItem(b.name);
    }
    EE6->setCurrentIndex(-1);
    EE7->setCurrentIndex(-1);
    syncing_ = false;
    CB66->clear();
    CB77->clear();
    for (const lookups::Branch& b : lookups::branches(ctx.operators())) {
        CB66->addItem(b.bname);
        CB77->addItem(QString::number(b.bid));
    }
    // CB77 follows to -1 through its link with CB66, so no branch number stays selected behind an
    // empty name.
    CB66->setCurrentIndex(-1);
    XE7->clear();
    XE7->addItems(lookups::currencyCodes(ctx.company()));
    // The first currency is preselected, whereas the cash box is left for the clerk to choose.
    // With no currencies the combo stays empty and B1Click refuses to list.
    XE7->setCurrentIndex(XE7->count() ? 0 : -1);
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

void TvouchersRep::Edit1Exit() { Edit2->setText(cash::operatorNameOf(context(), Edit1->text())); }

void TvouchersRep::Edit4Exit()
{
    // An empty account number is not looked up. While Edit5 is empty B1Click leaves the
    // counter-account filter out, even with CheckBox1 ticked.
    Edit5->setText(Edit4->text().trimmed().isEmpty() ? QString() : core::GetAccountName(context(), Edit4->text().trimmed()));
}

void TvouchersRep::showListColumns()
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    const QString mask = QStringLiteral("###,###,##0.000");
    // Reads `list_` each time a cell is asked for, with no range check. The grid's row count must
    // therefore be that of `list_.rows`, which B1Click passes to showRows right after setting
    // these columns.
    auto at = [this](int r) -> const VoucherRow& { return list_.rows[r]; };
    DB2->gridModel()->setColumns({
        {QStringLiteral("XDATE"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).xdate.toString(day); }},
        {QStringLiteral("fracc"), QStringLiteral("الخزينة"), [at](int r) { return at(r).fracc; }},
        {QStringLiteral("AgencyID"), QStringLiteral("ر. الجهة"), [at](int r) { return at(r).agencyid; }},
        {QStringLiteral("agency"), QStringLiteral("الجهــــــة"), [at](int r) { return at(r).agency; }},
        {QStringLiteral("receiptno"), QStringLiteral("رقم الايصال"),
         [at](int r) { return QString::number(at(r).receiptno).rightJustified(6, QLatin1Char('0')); }},
        {QStringLiteral("montype"), QStringLiteral("طريقة الدفع"), [at](int r) { return at(r).montype; }},
        {QStringLiteral("xmoney"), QStringLiteral("المبلغ"), [at, mask](int r) { return at(r).xmoney.format(mask); }, true},
        {QStringLiteral("DESCRIPTION"), QStringLiteral("البيان"), [at](int r) { return at(r).description; }},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), [at](int r) { return at(r).xcurr; }},
        {QStringLiteral("xrate"), QStringLiteral("س. الصرف"), [at](int r) { return at(r).xrate.toString(); }, true},
        {QStringLiteral("amount"), QStringLiteral("القيمة "), [at, mask](int r) { return at(r).amount.format(mask); }, true},
        {QStringLiteral("usersign"), QStringLiteral("الموظف"), [at](int r) { return at(r).usersign; }},
        {QStringLiteral("OpID"), QStringLiteral("رقم المشغل"), [at](int r) { return at(r).opid; }},
        {QStringLiteral("docno"), QStringLiteral("ر. المستند"), [at](int r) { return at(r).docno; }},
    });
}

void TvouchersRep::showSummaryColumns()
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    // The same arrangement over `summary_`: these columns must be paired with `summary_.size()`
    // rows, as BitBtn2Click does.
    auto at = [this](int r) -> const SummaryRow& { return summary_[r]; };
    DB2->gridModel()->setColumns({
        {QStringLiteral("XDATE"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).xdate.toString(day); }},
        {QStringLiteral("montype"), QStringLiteral("طريقة الدفع"), [at](int r) { return at(r).montype; }},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), [at](int r) { return at(r).xcurr; }},
        {QStringLiteral("xmoney"), QStringLiteral("المبلغ"),
         [at](int r) { return at(r).xmoney.format(QStringLiteral("###,###,##0.000")); }, true},
    });
}

void TvouchersRep::B1Click()
{
    // The checks come before any member is changed, so a refused Show leaves the earlier rows,
    // totals and print values in place.
    if (XE7->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد العملة المطلوبة"), vui::MsgType::Error, vui::mbOK);
        XE7->setFocus();
        return;
    }
    // EE6 must hold some text but not necessarily a known code. A code that is not in the list has
    // no name in EE7, so `cashAccount` stays unset below and the boxes are not narrowed.
    if (EE6->currentText().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديدالخزينة المطلوبة"), vui::MsgType::Error, vui::mbOK);
        EE6->setFocus();
        return;
    }
    cash::VoucherFilter f;
    f.from = DTP1->date();
    f.to = DTP2->date();
    f.payments = RB2->isChecked();
    f.currency = XE7->currentText();
    // A ticked filter counts only when its name field is filled. With CB4 ticked and a sign nobody
    // has, Edit2 is empty and the vouchers of all operators are listed, with no message. The
    // counter account below works the same way.
    if (CB4->isChecked() && !Edit2->text().isEmpty())
        f.userSign = Edit1->text().trimmed();
    if (CheckBox1->isChecked() && !Edit5->text().isEmpty())
        f.counterAccount = Edit4->text().trimmed();
    // The index itself is the stored `ptype`, so choosing the third entry asks for pay type 2. The
    // order of payTypeNames must not be changed for display.
    if (CB5->isChecked() && CB1->currentIndex() >= 0)
        f.payType = CB1->currentIndex();
    // Unlike the other filters, an unknown branch stops the Show. A name found in CB66 gives its
    // number, such as "12" for branch 12, while an unknown one gives empty text, which toInt
    // rejects. An empty name is simply ignored.
    if (CheckBox2->isChecked() && !CB66->currentText().isEmpty()) {
        bool number = false;
        const int branch = CB77->currentText().toInt(&number);
        if (!number) {
            vui::messageDlg(QStringLiteral("هذا الفرع غير موجود"), vui::MsgType::Error, vui::mbOK);
            CB66->setFocus();
            return;
        }
        f.branch = branch;
    }
    if (!EE6->currentText().trimmed().isEmpty() && !EE7->currentText().isEmpty())
        f.cashAccount = EE6->currentText().trimmed();

    list_ = cash::listVouchers(context(), f);
    subtotals = cash::subtotalsText(list_.totals);
    showingSummary_ = false;
    // From here down, what was asked is kept beside the rows. The clerk may change dates, currency
    // or kind without a new Show, and the print must still describe the rows it carries.
    shownPayments_ = f.payments;
    from_ = f.from;
    to_ = f.to;
    currency_ = f.currency;
    payTypeName_ = f.payType ? CB1->currentText() : QString();
    // Set every time, because a summary may have left its own four columns on the grid.
    showListColumns();
    reportui::showRows(DB2, list_.rows.size());
}

void TvouchersRep::B2Click()
{
    // After the summary the list waits for the next Show.
    if (showingSummary_)
        return;
    const core::Context& ctx = context();
    cash::VoucherListPrint p;
    p.office = ctx.settings.PrnOfficeName;
    // Where the status bar cannot be reached, the operator's sign is printed in place of the text
    // from the bar.
    p.operatorName = MF && MF->SB1 ? MF->SB1->panelText(6) : ctx.userSign;
    // The fallbacks to the controls, here and for the dates below, serve a print asked for before
    // the first Show. That print has no rows but still carries a currency and a period.
    p.currency = currency_.isEmpty() ? XE7->currentText() : currency_;
    p.payTypeName = payTypeName_;
    p.from = from_.isValid() ? from_ : DTP1->date();
    p.to = to_.isValid() ? to_ : DTP2->date();
    p.printedAt = ctx.workstationNow();
    p.payments = shownPayments_;
    p.subtotals = subtotals;
    print(cash::vouchersListReport(list_.rows, p));
}

// Takes only the two dates from the window: no currency or box is required, and the tick boxes and
// the receipt or payment choice play no part. The rows are shown and printed in one step, and
// `list_` is kept, though out of reach until the next Show.
void TvouchersRep::BitBtn2Click()
{
    const core::Context& ctx = context();
    summary_ = cash::receiptsSummary(ctx, DTP1->date(), DTP2->date());
    showingSummary_ = true;
    showSummaryColumns();
    reportui::showRows(DB2, summary_.size());
    print(cash::receiptsSummaryReport(summary_, ctx.settings.PrnOfficeName, DTP1->date(), DTP2->date(),
                                      ctx.workstationNow()));
}

void TvouchersRep::ExporttoExcel1Click()
{
    if (showingSummary_ || list_.rows.isEmpty())
        return;
    // The day as a date, the amounts and the rate as numbers, so that the clerk can sum them.
    vsheet::ExportOptions options = cash::textSheet(QStringLiteral("Vouchers"), cash::voucherExportHeadings());
    // These positions follow the column order of voucherExportRows and voucherExportHeadings.
    // Moving or inserting a column there means changing the indexes here, or an amount would be
    // written under the wrong kind.
    options.kinds[2] = options.kinds[4] = options.kinds[5] = vsheet::ColumnKind::Number;
    options.kinds[7] = vsheet::ColumnKind::Date;
    exportRows(cash::voucherExportRows(list_.rows), options);
}

void TvouchersRep::N5Click()
{
    // The pick fills the counter-account filter and ticks it.
    const std::optional<accountpick::Account> picked = TtvAcc_Chart::PickAccount(11, this);
    // Leaving the chart without a pick changes nothing, so a counter account entered earlier stays
    // in force.
    if (!picked)
        return;
    Edit4->setText(picked->number);
    // The name is set directly because Edit4Exit runs only when Edit4 loses the focus. B1Click
    // would drop the filter if Edit5 were empty.
    Edit5->setText(picked->name);
    CheckBox1->setChecked(true);
}

void TvouchersRep::DB2DblClick()
{
    // The grid's row number would here be a row of the summary, and using it as an index into
    // `list_` would open an unrelated voucher.
    if (showingSummary_)
        return;
    const int r = DB2->currentRow();
    if (r < 0 || r >= list_.rows.size())
        return;
    // Both menu items must be enabled for the operator, whichever kind of voucher is listed.
    // Without MF the answer is also a refusal.
    if (!MF || !MF->menuItemEnabled(QStringLiteral("V3")) || !MF->menuItemEnabled(QStringLiteral("AA6"))) {
        vui::messageDlg(QStringLiteral("لاتوجد لديك صلاحية"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // `receiptno` carries a payment's returnno when payments are listed, so the same field
    // completes either key. A voucher with a zero box amount is not opened, and no message is
    // shown.
    const VoucherRow& v = list_.rows[r];
    if (v.xmoney.isZero())
        return;
    // The voucher is found by the row's own branch, currency and box, and
    // opened in the form of the kind of rows listed, whichever radio button
    // was clicked since.
    if (shownPayments_)
        openPayment(vouchers::PaymentKey{v.officeid, v.xcurr, v.fracc, v.receiptno});
    else
        openReceipt(vouchers::ReceiptKey{v.officeid, v.xcurr, v.fracc, v.receiptno});
}
