/*
 * Prints an airline's sales summary for a period and currency, in two kinds of run. B1Click
 * figures the plain sheet, keeps it in sheet_, shows its balance in Edit1 and prints it;
 * printVariant also reads the cheque amount from edt2 and prints a sheet of its own from variant_.
 * Both take their inputs through request() and their titles through heading(), so the boxes are
 * read at the moment of the run. The three airline boxes hold code, name and account and must
 * agree, since the request carries the name and the account.
 */
#include "reports/TJD.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Lookups.h"
#include "shell/core/AmountText.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

vui::FormRef<TTJD> TJD;

namespace {

// A typed text that is no item of its list leaves its twins unchosen and empty.
void unchooseTwins(QComboBox* box, const QList<QComboBox*>& twins)
{
    // An empty text counts as no match, so emptying one box empties its twins too.
    const int i = box->currentText().isEmpty() ? -1 : box->findText(box->currentText());
    if (i >= 0) {
        // The match is exact, so choosing the item leaves the text as it is and editTextChanged
        // does not fire again from here.
        box->setCurrentIndex(i);
        return;
    }
    for (QComboBox* t : twins) {
        // Unblocked, emptying a twin would run its own handler, which would find an empty text and
        // empty this box in turn: typing a first digit in E1 would clear E2, and E2 would wipe the
        // digit.
        const QSignalBlocker quiet(t);
        t->setCurrentIndex(-1);
        t->setEditText(QString());
    }
}

// The cheque amount as typed; none for a text that is no number.
std::optional<money::Amount> chequeOf(const QString& text) { return money::Amount::parse(text, 3); }

QString conversionError(const QString& text)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

} // namespace

TTJD::TTJD(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("TJD"));
    setWindowTitle(QStringLiteral(" ملخص المبيعات TJD"));
    resize(1000, 330);

    cbbE7 = new QComboBox(this);
    cbbE7->setObjectName(QStringLiteral("cbbE7"));
    cbbE7->setEditable(true);
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    // NoInsert keeps Enter from adding a typed text to one list. An extra item in E1 alone would
    // shift its indexes against E2 and E3, which are matched by position.
    for (auto [box, name] : {std::pair{&E1, "E1"}, {&E2, "E2"}, {&E3, "E3"}}) {
        *box = new QComboBox(this);
        (*box)->setObjectName(QLatin1String(name));
        (*box)->setEditable(true);
        (*box)->setInsertPolicy(QComboBox::NoInsert);
    }
    E2->setMinimumWidth(180);
    vui::allowDigitsOnly(E1->lineEdit());
    kinds.make(this);
    staff.make(this, "edt1");
    // Starts as a valid zero, so a variant can be run without typing a cheque amount.
    edt2 = new QLineEdit(QStringLiteral("0.000"), this);
    edt2->setObjectName(QStringLiteral("edt2"));
    edt2->setMaximumWidth(120);
    Edit1 = makeTotalBox("Edit1");
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B3 = makeButton("B3", QStringLiteral("خروج"));
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("طباعة تجميعي"));
    // The button stays hidden; B1Click calls its handler directly once the sheet is ready.
    BitBtn1->hide();
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("- 8U"));
    btn1 = makeButton("btn1", QStringLiteral("+ 8U"));
    btn2 = makeButton("btn2", QStringLiteral("CP"));
    // The captions read left to right, the sign before the code.
    for (QPushButton* b : {BitBtn2, btn1})
        b->setLayoutDirection(Qt::LeftToRight);
    Edit1->setMaximumWidth(200);

    addTopRow({{QStringLiteral("العملة"), cbbE7},
               {QStringLiteral("من"), DTP1},
               {QStringLiteral("الى"), DTP2},
               {QStringLiteral("الخطوط"), E1},
               {QString(), E2},
               {QString(), E3}},
              {B1, B3});
    addTopRow({{QString(), kinds.group}}, {});
    addTopRow({{QString(), staff.group}}, {});
    addTopRow({{QStringLiteral("مقابل سداد بصكوك"), edt2}}, {BitBtn2, btn1, btn2, BitBtn1});
    addTotals({{QStringLiteral("القيمة"), Edit1}});
    column()->addStretch(1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* N7 = PopupMenu1->addAction(QStringLiteral("خروج"));
    N7->setObjectName(QStringLiteral("N7"));
    N7->setShortcut(QKeySequence(Qt::Key_Escape));
    QAction* N8 = PopupMenu1->addAction(QStringLiteral("التقرير آلي"));
    N8->setObjectName(QStringLiteral("N8"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(N7, &QAction::triggered, this, [this] { Close(); });
    vui::connect(N8, &QAction::triggered, this, [this] { resize(width(), 220); });

    tickets::keepInStep({E1, E2, E3}, tickets::UnknownPick::Own);
    // These run on each change of the text, while E1Exit looks the code up once the box is left.
    vui::connect(E1, &QComboBox::editTextChanged, this, [this] { unchooseTwins(E1, {E2, E3}); });
    vui::connect(E2, &QComboBox::editTextChanged, this, [this] { unchooseTwins(E2, {E1, E3}); });
    vui::onExit(E1, [this] { E1Exit(); });
    vui::onExit(cbbE7, [this] { cbbE7Exit(); });
    // The filter works on keys, not on the finished text, so edt2Exit and printVariant still parse
    // the whole of it.
    vui::applyKeyFilter(edt2, vui::KeyFilter::Decimal);
    vui::onExit(edt2, [this] { edt2Exit(); });
    vui::onEnter(cbbE7, [this] { DTP1->setFocus(); });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { E1->setFocus(); });
    vui::onEnter(E1, [this] { B1->setFocus(); });
    vui::onEnter(edt2, [this] { BitBtn2->setFocus(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

// Empties the currency and airline choices and sets both dates to today. Unlike the dates, the
// currency has no default: the operator has to pick one.
void TTJD::FormShow()
{
    const core::Context& ctx = context();
    {
        const QSignalBlocker quiet(cbbE7);
        cbbE7->clear();
        cbbE7->addItems(lookups::currencyCodes(ctx.company()));
        cbbE7->setCurrentIndex(-1);
    }
    for (QComboBox* box : {E1, E2, E3}) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    // The three boxes are filled in the same pass, so position i is one airline in all of them and
    // request() sends a name and account that belong together.
    for (const reports::AirlineVendor& v : reports::airlineVendors(ctx))
        for (auto [box, text] : {std::pair{E1, v.code}, {E2, v.name}, {E3, v.account}}) {
            const QSignalBlocker quiet(box);
            box->addItem(text);
        }
    for (QComboBox* box : {E1, E2, E3}) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    cbbE7->setFocus();
}

bool TTJD::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

// Looks the typed code up afresh and does not rely on the list. An unknown code empties the name
// but keeps the code for correction; E2 is blocked because its handler would otherwise see the
// empty name and clear E1 as well.
void TTJD::E1Exit()
{
    if (E1->currentText().isEmpty())
        return;
    const auto vendor = reports::vendorOfCode(context(), E1->currentText());
    const QSignalBlocker quiet(E2);
    E2->setEditText(vendor ? vendor->name : QString());
}

void TTJD::cbbE7Exit() { airlineui::checkCurrencyBox(cbbE7); }

// Rewrites a readable amount with three decimals, so 12.5 becomes 12.500. An unreadable one is
// reported and left as typed, and the focus is not pulled back, so printVariant has to check it
// again.
void TTJD::edt2Exit()
{
    if (const auto cheque = chequeOf(edt2->text()))
        edt2->setText(money::shown(*cheque, 3, money::Shown::Plain));
    else
        vui::messageDlg(conversionError(edt2->text()), vui::MsgType::Error, vui::mbOK);
}

reports::SummaryRequest TTJD::request() const
{
    reports::SummaryRequest r;
    r.from = DTP1->date();
    r.to = DTP2->date();
    r.currency = cbbE7->currentText();
    r.vendorName = E2->currentText();
    r.vendorAccount = E3->currentText();
    r.kind = kinds.kind();
    r.staff = staff.filter();
    return r;
}

// The values fill the heading's fields by position, so their order must follow the order in which
// SheetHeading declares them.
airlineui::SheetHeading TTJD::heading() const
{
    const core::Context& ctx = context();
    return {ctx.settings.PrnOfficeName,
            E2->currentText(),
            airlineui::periodText(DTP1->date(), DTP2->date()),
            reports::kindHeading(kinds.kind()),
            cbbE7->currentText(),
            airlineui::userName(),
            ctx.workstationNow()};
}

// After a refusal sheet_ still holds the last good run, though Edit1 may already be empty. On
// success the sheet is stored before BitBtn1Click, which prints whatever sheet_ holds.
void TTJD::B1Click()
{
    // A run that gets past the currency and the airline shows no old remit,
    // whatever becomes of it.
    if (!cbbE7->currentText().trimmed().isEmpty() && !E2->currentText().trimmed().isEmpty())
        Edit1->clear();
    auto outcome = reports::salesSummary(context(), request(), reports::SummaryRun::Show);
    if (!vui::showOutcome(this, outcome))
        return;
    sheet_ = reports::summarySheet(outcome.numbers);
    Edit1->setText(money::shown(sheet_.remit.balance, places(), money::Shown::Plain));
    BitBtn1Click();
}

void TTJD::BitBtn1Click() { print(airlineui::summarySheetReport(sheet_, heading(), false)); }

// Figures and prints one variant without touching sheet_ or Edit1, so the result of the last show
// outlives it.
void TTJD::printVariant(reports::PrintVariant variant)
{
    // The cheque amount is read before anything is figured, so a text that
    // is no number stops the run with nothing audited.
    const auto cheque = chequeOf(edt2->text());
    reports::SummaryRequest r = request();
    // The bad amount is reported here only when the airline and the currency are filled in. With
    // either blank the run goes on to salesSummary, so that its refusal is the message the
    // operator sees.
    if (!cheque && !r.vendorName.trimmed().isEmpty() && !r.currency.trimmed().isEmpty()) {
        vui::messageDlg(conversionError(edt2->text()), vui::MsgType::Error, vui::mbOK);
        return;
    }
    auto outcome = reports::salesSummary(context(), r, reports::SummaryRun::Variant);
    if (!vui::showOutcome(this, outcome))
        return;
    // `*cheque` needs a value. It has one here because an unreadable amount has either returned
    // above or come with a blank airline or currency, which salesSummary is relied on to refuse;
    // loosening either check would read an empty optional.
    variant_ = reports::variantSheet(outcome.numbers, variant, *cheque);
    print(airlineui::summarySheetReport(variant_, heading(), true));
}
