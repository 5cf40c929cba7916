/*
 * Lists refund rows for a period and lets the operator approve them one by one or all at once,
 * withdraw an approval, print the list or export it. B1Click turns the boxes into a filter and
 * loads rows_, and the grid, the approvals, the printed list and the export all work from that one
 * list. Both approval paths go through approve, which saves first and then builds the notice from
 * the numbers that come back. The two report functions above the form only lay out what they are
 * given. The name boxes matter to the filter, so the leave handlers must have run before a
 * listing.
 */
#include "tickets/RFConfirm.h"

#include "platform/ui/Boxes.h"
#include "platform/report/DocumentReport.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/Search_Agency.h"
#include "refdata/core/Lookups.h"
#include "services/core/MoveServices.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/ReportWindow.h"
#include "shell/StatusBar.h"
#include "shell/core/Audit.h"
#include "shell/core/Numbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

vui::FormRef<TRFConfirm> RFConfirm;

using money::Amount;
using tickets::RefundApprovalRow;

namespace tickets {

// Builds the frame once from the company settings and leaves the body to a callback that draws on
// each copy's band. The context is read only before the return; the callback does not use it.
vrep::Report refundNoticeReport(const core::Context& ctx, const RefundNoticePrint& p)
{
    // One size per letterhead line, largest first. The loop pairs index i with the i-th Arabic and
    // English text and font, so the five lists must stay four long and in the same order.
    static const double sizes[] = {16, 12, 8, 6};
    const core::CompanySettings& s = ctx.settings;
    const QStringList arabic = {s.GenAT1, s.GenAT2, s.GenAT3, s.GenAT4};
    const QStringList arabicFonts = {s.GenAF1, s.GenAF2, s.GenAF3, s.GenAF4};
    const QStringList english = {s.GenET1, s.GenET2, s.GenET3, s.GenET4};
    const QStringList englishFonts = {s.GenEF1, s.GenEF2, s.GenEF3, s.GenEF4};
    vrep::DocumentFrame f;
    f.title = QStringLiteral("اشعار اضافة ترجيع ") + core::sixDigits(p.notice.number);
    // The last field differs by side: i > 0 gives false, true, true, true for the Arabic lines,
    // and i < 3 gives true, true, true, false for the English ones.
    for (int i = 0; i < 4; ++i) {
        f.letterhead.arabic.append({arabic.value(i), arabicFonts.value(i), sizes[i], i > 0});
        f.letterhead.english.append({english.value(i), englishFonts.value(i), sizes[i], i < 3});
    }
    f.letterhead.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp"), QStringLiteral("C:\\logo.png")});
    f.letterhead.logoHeight = 30;
    f.footer = s.PrnOfficeFooter;
    f.copies = 2;
    f.boxed = true;
    // The notice is captured by value because the callback is stored in the frame, and p is only a
    // reference to the caller's data. Capturing it by reference would tie the report to the
    // caller's variable.
    f.copyBody = [p](vrep::Band& b, int copy) {
        const double w = b.width();
        vrep::Style caption;
        caption.size = 12;
        caption.bold = true;
        vrep::Style value = caption;
        value.family = QStringLiteral("Times New Roman");
        value.borders = vrep::BottomBorder;
        vrep::Style title = value;
        title.size = 16;
        title.align = Qt::AlignHCenter;
        title.borders = vrep::BoxBorder;
        const QString day = QStringLiteral("dd/MM/yyyy");

        // Drawing starts below whatever the band already holds, and every later position is a step
        // down from y. With a height of 40 on entry, y starts at 42, the last block sits at 91 and
        // the band ends at 105.
        double y = b.height() + 2;
        b.text(QRectF(3, y, 18, 7), QStringLiteral("الفرع"), caption);
        b.text(QRectF(21, y, 50, 7), p.branch, value);
        b.text(QRectF(w / 2 - 35, y, 70, 8),
               QStringLiteral("اشعار اضافة ترجيع") + QLatin1Char(' ') + vrep::ltr(core::sixDigits(p.notice.number)),
               title);
        b.text(QRectF(w - 60, y, 18, 7), QStringLiteral("التاريخ"), caption);
        b.text(QRectF(w - 42, y, 39, 7), vrep::ltr(p.date.toString(day)), value);
        // Draws one full-width line: the caption from 3 to 31, then the value from 31 to w - 3,
        // which leaves the same margin of 3 on both sides.
        auto row = [&](double at, const QString& cap, const QString& text) {
            b.text(QRectF(3, at, 28, 7), cap, caption);
            b.text(QRectF(31, at, w - 34, 7), text, value);
        };
        y += 11;
        row(y, QStringLiteral("يضاف لحساب"), QString::number(p.notice.agentId) + QStringLiteral(" - ") + p.notice.agency);
        y += 9;
        row(y, QStringLiteral("وذلك عن"),
            p.notice.airlineId + QLatin1Char('-') + p.notice.docno + QStringLiteral(" / ") + p.notice.paxname);
        y += 9;
        b.text(QRectF(3, y, 28, 7), QStringLiteral("القيمة"), caption);
        // The notice rounds to three decimals whatever number of places the form uses for its
        // grid.
        b.text(QRectF(31, y, 45, 7), vrep::ltr(p.notice.amount.rounded(3).formatted(true)), value);
        b.text(QRectF(80, y, 26, 7), QStringLiteral("نوع العملة"), caption);
        b.text(QRectF(106, y, 25, 7), p.notice.currency, value);
        y += 9;
        row(y, QStringLiteral("بالحروف"), p.words);
        y += 11;
        b.text(QRectF(w / 2 - 40, y, 80, 6), QStringLiteral("امين الخزينة"), caption);
        b.text(QRectF(w / 2 - 40, y + 6, 80, 6), p.userSign, caption);
        vrep::Style small = caption;
        small.size = 9;
        small.bold = false;
        b.text(QRectF(w - 63, y + 6, 60, 6),
               vrep::ltr(p.printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))), small);
        // The two copies share one body; the copy numbered 1 alone gets the office mark.
        if (copy == 1)
            b.text(QRectF(3, y + 6, 40, 6), QStringLiteral("نسخة المكتب"), caption);
        // The height is set last, from the final y, to take in the signature block, whose lower
        // line runs from y + 6 to y + 12. A new line above must move y, or it will overlap what
        // follows.
        b.setHeight(y + 14);
    };
    return vrep::documentReport(f);
}

// Asks for one line more than there are refunds, and the extra one carries the total. With 3
// refunds, indexes 0 to 2 are refunds and index 3 is the total; with none, the total line stands
// alone.
vrep::Report approvalListReport(const QList<RefundApprovalRow>& rows, const QString& office, const QDate& from,
                                const QDate& to, const QString& operatorName, const QDateTime& printedAt)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("كشف اعتماد ترجيعات");
    f.lines = {{QStringLiteral("عن  الفترة من ") + vrep::ltr(from.toString(day)) + QStringLiteral(" الى ") +
                    QStringLiteral(" ") + vrep::ltr(to.toString(day)),
                true},
               {operatorName + QStringLiteral("    ") +
                vrep::printedAt(printedAt, QStringLiteral("التاريخ"), day, QStringLiteral("الوقت"))}};
    // Widths, headings and the cells of each row go by position, so a new column has to be added
    // in all three places, and the span of the total line widened with it.
    f.columns = vrep::Columns{{10}, {18}, {16}, {28}, {50}, {30}, {22}, {26}};
    f.headings = {"Sn", "Agency ID", "Airline ID", "Doc. No", "Name", "Sector", "Date", "Amount"};
    // The sum is taken from the amounts as held in the rows, not from the rounded text printed in
    // the last column.
    Amount total;
    for (const RefundApprovalRow& r : rows)
        total += r.credit;
    const int count = int(rows.size());
    // Rows and total are captured by value, so the report does not depend on the caller's list;
    // copying a QList shares its data and costs little.
    vrep::Report report = vrep::listReport(f, count + 1, [rows, day, count, total](int i) {
        // This test must come before rows[i], since i == count is one past the last refund. The
        // empty cell spans 7 of the 8 columns and puts the total under Amount.
        if (i == count)
            return QList<vrep::Cell>{vrep::Cell(QString(), 7), vrep::ltr(total.format(QStringLiteral("0.000")))};
        const RefundApprovalRow& r = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1),           QString::number(r.agentId), r.airlineId,
                                 vrep::ltr(r.docno),               r.paxname,                 r.routex,
                                 vrep::ltr(r.xdate.toString(day)), vrep::ltr(money::shown(r.credit, 3))};
    });
    report.setLandscape();
    return report;
}

} // namespace tickets

// Creates the boxes, lays them out, then binds the grid's columns and the handlers. Lists and
// starting values that depend on the company or the day are left to FormShow.
TRFConfirm::TRFConfirm(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("RFConfirm"));
    setWindowTitle(QStringLiteral("اعتماد الترجيعات"));
    resize(1000, 600);
    auto edit = [this](const char* name, int maxLength = 0) { return vui::namedEdit(this, name, maxLength); };
    auto radio = [this](const char* name, const QString& text) {
        return vui::namedChoice<QRadioButton>(this, name, text);
    };
    E1 = edit("E1");
    // Digits only, because gather turns this text into a number for the filter.
    E1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), E1));
    E2 = edit("E2");
    Edit2 = edit("Edit2", 3);
    Edit1 = edit("Edit1");
    // These two hold names found by a lookup, and gather takes a filled name as proof that the
    // number beside it was found. Typing into them would break that rule.
    for (QLineEdit* e : {E2, Edit1})
        e->setReadOnly(true);
    DTP1 = reportui::dateBox(this, "DTP1");
    DTP2 = reportui::dateBox(this, "DTP2");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    RB1 = radio("RB1", QStringLiteral("عرض الكل"));
    RB2 = radio("RB2", QStringLiteral("الترجيعات المعتمدة"));
    RB3 = radio("RB3", QStringLiteral("ترجيعات غير معتمدة"));
    Edit3 = edit("Edit3", 13);
    Edit3->setToolTip(QStringLiteral("Refund Fees"));
    edt1 = edit("edt1");
    edt1->setReadOnly(true);
    CheckBox1 = new QCheckBox(QStringLiteral("طباعة الاعتماد"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    B1 = reportui::button(this, "B1", QStringLiteral("عرض"));
    B2 = reportui::button(this, "B2", QStringLiteral("طباعة"));
    B3 = reportui::button(this, "B3", QStringLiteral("اعتماد الكل"));
    B4 = reportui::button(this, "B4", QStringLiteral("خروج - ESC  "));
    DBGrid1 = reportui::grid(this, "DBGrid1");

    auto* layout = new QVBoxLayout(this);
    reportui::addTopRow(this, layout,
                        {{QStringLiteral("رقم العميل"), E1}, {QString(), E2}, {QStringLiteral("رقم الخطوط"), Edit2},
                         {QString(), Edit1}},
                        {});
    reportui::addTopRow(this, layout,
                        {{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2},
                         {QStringLiteral("نوع العملة"), ComboBox1}, {QStringLiteral("عمولة ترجيع"), Edit3},
                         {QStringLiteral("رقم الاشعار"), edt1}},
                        {});
    auto* choice = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RB1, RB2, RB3, CheckBox1, B1, B2, B3, B4})
        choice->addWidget(w);
    choice->addStretch();
    layout->addLayout(choice);
    layout->addWidget(DBGrid1, 1);

    const QString day = QStringLiteral("dd/MM/yyyy");
    // The column getters read rows_ at the moment a cell is drawn and keep no copy. The grid's row
    // count must therefore follow rows_, which is why B1Click replaces the list and then calls
    // showRows.
    auto at = [this](int r) -> const RefundApprovalRow& { return rows_[r]; };
    // Read once when the form is built; the two amount columns keep this number of places for the
    // life of the form.
    const int places = reportui::places();
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).xdate.toString(day); }},
        {QStringLiteral("AgentID"), QStringLiteral("رقم الجهة"), [at](int r) { return QString::number(at(r).agentId); }},
        {QStringLiteral("Agency"), QStringLiteral("اسم الجهة"), [at](int r) { return at(r).agency; }},
        {QStringLiteral("AirlineID"), QStringLiteral("الخطوط"), [at](int r) { return at(r).airlineId; }},
        {QStringLiteral("docno"), QStringLiteral("ر. المستند"), [at](int r) { return at(r).docno; }},
        {QStringLiteral("paxname"), QStringLiteral("الاسم"), [at](int r) { return at(r).paxname; }},
        {QStringLiteral("routex"), QStringLiteral("البيــــان"), [at](int r) { return at(r).routex; }},
        {QStringLiteral("credit"), QStringLiteral("القيمة"), [at, places](int r) { return money::shown(at(r).credit, places); },
         true},
        {QStringLiteral("MonyComm"), QStringLiteral("العمولة"),
         [at, places](int r) { return money::shown(at(r).monyComm, places); }, true},
    });
    // Approved refunds stand out.
    DBGrid1->gridModel()->highlighted = [this](int r) { return rows_[r].approved(); };

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("الغاء اعتماد تذكرة"));
    N2 = PopupMenu1->addAction(QStringLiteral("بحث عن جهة"));
    N2->setShortcut(QKeySequence(Qt::Key_F3));
    N3 = PopupMenu1->addAction(QStringLiteral("تصدير للاكسل"));
    N3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    N4 = PopupMenu1->addAction(QStringLiteral("خروج"));
    N4->setShortcut(QKeySequence(Qt::Key_Escape));
    // Adding the actions to the form as well as to the menu lets their keys work while the menu is
    // closed. The context limits them to the time when the focus is in this form or one of its
    // children.
    for (QAction* a : {N1, N2, N3, N4}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    // With this policy Qt emits the signal below instead of handling the click itself. For a
    // scrolling view the point is in viewport coordinates, so it is mapped through the viewport
    // and not the grid.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    vui::connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    vui::connect(N4, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    vui::onExit(E1, [this] { E1Exit(); });
    vui::onEnter(E1, [this] { Edit2->setFocus(); });
    // The airline number and the commission take digits and a point.
    for (QLineEdit* e : {Edit2, Edit3}) {
        // The pattern only limits the characters: 1.2.3 still gets through, so the commission is
        // parsed and checked again in fee.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
        vui::onEnter(e, [this] { DTP1->setFocus(); });
        // Both boxes share the handler. Leaving the commission box just looks up the airline name
        // again from Edit2.
        vui::onExit(e, [this] { Edit2Exit(); });
    }
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
}

TRFConfirm::~TRFConfirm() = default;

// Resets the currency, the period and the commission each time it runs, but not the customer, the
// airline or the rows already listed. The period starts as today to today.
void TRFConfirm::FormShow()
{
    const core::Context& ctx = reportui::context();
    ComboBox1->clear();
    ComboBox1->addItems(lookups::currencyCodes(ctx.company()));
    // With no currencies the index is -1, and currentText then gives an empty string to the
    // filter.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    Edit3->setText(QStringLiteral("0.000"));
    showNextNumber();
    E1->setFocus();
}

// Returns true for a key that is dealt with here. Escape is tested without regard to Shift, so
// Shift+Escape closes the form too, while Ctrl or Alt with Escape does not.
bool TRFConfirm::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    // The menu's keys: a box keeps its keys from the shortcuts themselves.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // The other keys need an exact match of Ctrl, Alt and Shift: F3 must come with none of them,
    // and Ctrl+Shift+F12 does not export.
    if (event->key() == Qt::Key_F3 && !mods) {
        N2Click();
        return true;
    }
    if (event->key() == Qt::Key_F12 && mods == Qt::ControlModifier) {
        N3Click();
        return true;
    }
    // Ctrl+Delete deletes nothing in the grid.
    return event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier);
}

// What appears here is for the operator to see. It is not passed to approveRefund, which returns
// the number actually given to the notice.
void TRFConfirm::showNextNumber()
{
    edt1->setText(core::sixDigits(core::nextNumber(reportui::context(), core::NumberSequence::Refund)));
}

// Leaving a box only fills its name: the focus stays where the operator sent
// it, so Enter from the customer number lands on the airline number and a
// click into the commission is not thrown back to the period start.
void TRFConfirm::E1Exit()
{
    const QString number = E1->text().trimmed();
    // Cleared before the lookup so that an unknown number leaves the name empty instead of keeping
    // the previous customer's.
    E2->clear();
    if (!number.isEmpty())
        if (const auto c = services::customerNumbered(reportui::context(), number))
            E2->setText(c->name);
}

void TRFConfirm::Edit2Exit()
{
    const QString code = Edit2->text().trimmed();
    Edit1->setText(code.isEmpty() ? QString() : services::vendorNameOfCode(reportui::context(), code));
}

// Builds the filter from the boxes as they stand. A field left unset means the list is not
// narrowed by it.
tickets::ApprovalFilter TRFConfirm::gather() const
{
    tickets::ApprovalFilter f;
    f.from = DTP1->date();
    f.to = DTP2->date();
    f.currency = ComboBox1->currentText();
    // The name decides, not the number. If 57 is typed and no such customer is found, E2 is empty
    // and f.customer stays unset; the airline below follows the same rule.
    if (!E2->text().isEmpty())
        f.customer = E1->text().trimmed().toLongLong();
    if (!Edit1->text().isEmpty())
        f.airline = Edit2->text().trimmed();
    // Anything but RB2 or RB3 gives All, including no button chosen.
    f.view = RB2->isChecked()   ? tickets::ApprovalView::Approved
             : RB3->isChecked() ? tickets::ApprovalView::Pending
                                : tickets::ApprovalView::All;
    // The raw text goes along even when the number matched no customer and f.customer is unset.
    f.customerBox = E1->text();
    return f;
}

// Reads the commission to apply to an approval. An empty box counts as zero; text that does not
// parse and a negative amount are refused. The message is shown here, so a caller that gets
// nullopt just stops.
std::optional<Amount> TRFConfirm::fee()
{
    const std::optional<Amount> f =
        Amount::parse(Edit3->text(), reportui::places(), money::ParseOptions{.allowGrouping = true, .emptyIsZero = true});
    if (!f || f->isNegative()) {
        vui::messageDlg(QStringLiteral("عمولة الترجيع غير صحيحة"), vui::MsgType::Error, vui::mbOK);
        Edit3->setFocus();
        return std::nullopt;
    }
    return f;
}

void TRFConfirm::B1Click()
{
    rows_ = tickets::approvalRows(reportui::context(), gather());
    reportui::showRows(DBGrid1, rows_.size());
}

// Saves one approval, then issues its notice. It does not run approvalCheck itself; callers do
// that first. False means nothing was printed and showOutcome has already dealt with the result.
bool TRFConfirm::approve(const RefundApprovalRow& row, const Amount& f)
{
    const core::Context& ctx = reportui::context();
    core::Outcome<tickets::RefundNotice> r = tickets::approveRefund(ctx, row, f, E1->text());
    if (!vui::showOutcome(this, r))
        return false;
    // The approval is saved with its number: the notice prints it now.
    tickets::RefundNoticePrint p;
    // The number, amount and account details come from the saved result, which is why the notice
    // cannot be prepared before approveRefund succeeds.
    p.notice = r.numbers;
    p.notice.currency = ComboBox1->currentText();
    // The notice date is the server's, from the main form when it exists and otherwise from the
    // context. The time printed at the foot comes from the workstation, so the two can differ.
    p.date = MF ? MF->ServerDate.date() : ctx.serverNow().date();
    // The words use the same currency text that is printed beside the figure, so it must be set
    // before this call.
    p.words = money::Convert_Number_To_Money_Word(ctx.company(), r.numbers.amount, p.notice.currency);
    p.branch = MF ? MF->GenBranchName : QString();
    p.userSign = ctx.userSign;
    p.printedAt = ctx.workstationNow();
    // Shows the number just saved while the notice is produced; showNextNumber replaces it at the
    // end.
    edt1->setText(core::sixDigits(r.numbers.number));
    const vrep::Document notice = vrep::render(tickets::refundNoticeReport(ctx, p));
    // The choice is made for each notice, so approving 5 rows with the box unticked brings up 5
    // previews.
    if (CheckBox1->isChecked())
        vrep::printDirect(notice);
    else
        vrep::preview(notice, this);
    // Recorded after either branch, for a preview as well as for direct printing.
    tickets::tracePrintedNotice(ctx, row.docno, r.numbers.number);
    showNextNumber();
    return true;
}

// Approves the current row. The commission and the check come before the question, so the operator
// is not asked to confirm a refund that would be refused.
void TRFConfirm::DBGrid1DblClick()
{
    if (rows_.isEmpty() || DBGrid1->currentRow() < 0)
        return;
    // A copy, because the message boxes below let other events run and rows_ may be replaced
    // before the row is used.
    const RefundApprovalRow row = rows_[DBGrid1->currentRow()];
    const std::optional<Amount> f = fee();
    if (!f)
        return;
    core::Outcome<> check = tickets::approvalCheck(reportui::context(), row, *f);
    if (!vui::showOutcome(this, check))
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في اعتماد هذا الترجيع"), vui::MsgType::Warning, vui::mbYesNo) !=
        vui::mrYes)
        return;
    if (!approve(row, *f))
        return;
    vui::messageDlg(QStringLiteral("تم اعتماد هذه التذكرة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    // Lists again with the current boxes, so the grid shows the new state. A refund just approved
    // drops out when only pending ones are shown.
    B1Click();
}

// Approves the list one row at a time and stops at the first refusal. If the third of 5 fails, the
// first two stay approved with their notices issued, the last two are untouched and the closing
// message is not shown.
void TRFConfirm::B3Click()
{
    if (rows_.isEmpty())
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في اعتماد عدد ") + QString::number(rows_.size()) +
                            QStringLiteral(" ترجيع "),
                        vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    // Read once before the loop, so every row gets the same commission even if the box changes
    // while notices are on screen.
    const std::optional<Amount> f = fee();
    if (!f)
        return;
    // Every listed row once, from the first, wherever the grid's cursor is.
    const QList<RefundApprovalRow> listed = rows_;
    for (const RefundApprovalRow& row : listed) {
        // Each row is checked right before its own approval, not the whole list in advance.
        core::Outcome<> check = tickets::approvalCheck(reportui::context(), row, *f);
        if (!vui::showOutcome(this, check))
            return;
        if (!approve(row, *f))
            return;
    }
    vui::messageDlg(QStringLiteral("تم اعتماد هذه التذاكر بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
}

// Withdraws the approval of the current row after a question, and lists again only when
// withdrawApproval succeeds. Whether the row can be withdrawn is decided there, not here.
void TRFConfirm::N1Click()
{
    if (rows_.isEmpty() || DBGrid1->currentRow() < 0)
        return;
    const RefundApprovalRow row = rows_[DBGrid1->currentRow()];
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في الغاء اعتماد هذا الترجيع"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    core::Outcome<> r = tickets::withdrawApproval(reportui::context(), row, E1->text());
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r);
    B1Click();
}

void TRFConfirm::N2Click()
{
    core::WriteTrace(reportui::context(), QStringLiteral("بحث وكالة"), QString(), QStringLiteral("0"),
                     QStringLiteral("0"), QStringLiteral("0"));
    Search_Agency = new TSearch_Agency;
    // Set before the window is shown, so the value is in place when showEmbedded runs.
    Search_Agency->PLACE = 2;
    Search_Agency->showEmbedded();
}

// Exports rows_ and not the grid's cells, so the agency name, the route and the commission are
// left out. Nothing is written when the list is empty.
void TRFConfirm::N3Click()
{
    if (rows_.isEmpty())
        return;
    QVector<QVariantList> out;
    // The amount goes out through toString, not rounded to the grid's places, and the date as text
    // already formatted.
    for (const RefundApprovalRow& r : rows_)
        out.append({r.xdate.toString(QStringLiteral("dd/MM/yyyy")), QString::number(r.agentId), r.airlineId, r.docno,
                    r.paxname, r.credit.toString()});
    vsheet::ExportOptions o;
    o.title = QStringLiteral("RFConfirm");
    o.headings = {"Date", "Agent", "Carrier", "Ticket No", "Paxname", "CREDIT"};
    o.firstColumn = 2;
    // Six kinds for six headings and six cells, matched by position. CREDIT alone is a number.
    o.kinds = {vsheet::ColumnKind::Text, vsheet::ColumnKind::Text, vsheet::ColumnKind::Text,
               vsheet::ColumnKind::Text, vsheet::ColumnKind::Text, vsheet::ColumnKind::Number};
    reportui::exportRows(out, o, lastExport);
}

// Prints the rows last listed; before a listing, or after one that found nothing, the preview has
// just the total line. Without a main form or its status bar the operator's name is left blank.
void TRFConfirm::B2Click()
{
    const core::Context& ctx = reportui::context();
    const QString name = MF && MF->SB1 ? MF->SB1->panelText(6) : QString();
    vrep::preview(vrep::render(tickets::approvalListReport(rows_, ctx.settings.PrnOfficeName, DTP1->date(),
                                                           DTP2->date(), name, ctx.workstationNow())),
                  this);
}
