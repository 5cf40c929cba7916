/*
 * Runs a settlement from the operator's boxes to the printed voucher. The lines live in a scratch
 * store reached through the context: B0Click adds one, and refreshLines reads them back into
 * lines_, which feeds the grid, the total and the save. b1Click saves lines_, remembers the number
 * in last_ and prints from the saved settlement, the same path b4Click takes for a reprint.
 * FormShow has to prepare and empty the scratch store before lines are read or added. The
 * voucher's layout is built apart from the form, from a VoucherPrint alone.
 */
#include "cash/PostingPettyCash.h"

#include "ledger/Acc_Search_Frm.h"
#include "ledger/GLEntryPrint.h"
#include "platform/report/Output.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Lookups.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/StatusBar.h"
#include "shell/core/AmountText.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "tickets/TicketFormParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

vui::FormRef<TPostingPettyCash> PostingPettyCash;

namespace custody {

namespace {

// Also the date half of the print time, which appends hours, minutes and seconds to it.
const QString kDay = QStringLiteral("dd/MM/yyyy");
const QString kDots = QStringLiteral("..............................................");

// The entry's totals as the voucher prints them ("###,###,###,##0.000").
QString entryFigure(const money::Amount& a) { return money::shown(a, 3, money::Shown::Grouped); }

} // namespace

// Fills a DocumentFrame with three callbacks: the heading band, one row per journal line and the
// closing totals. The callbacks run after this function has returned, when the report is rendered,
// so they capture copies; a captured reference to the argument would dangle.
vrep::Report voucherReport(const VoucherPrint& p)
{
    const Voucher& v = p.voucher;
    vrep::DocumentFrame f;
    f.title = QStringLiteral("اذن صرف مؤقت من العهدة المستديمة ") + core::sixDigits(v.number);
    f.letterhead = p.letterhead;
    f.heading = [p, v](vrep::Band& b) {
        const double w = b.width();
        b.paragraph(QStringLiteral("اذن صرف مؤقت من العهدة المستديمة"),
                    {.size = 14, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(v.custodyAccountName + QStringLiteral(" / ") + vrep::ltr(core::sixDigits(v.number)),
                    {.bold = true, .align = Qt::AlignHCenter});
        b.space(2);
        // The caption column is fixed and the value column takes what is left of the band: on a
        // width of 190 the values get 160. The band must therefore be wider than 30.
        const vrep::Columns cols{{30}, {w - 30}};
        const vrep::Style caption{.bold = true};
        const QList<std::pair<QString, QString>> fields = {
            {QStringLiteral("التاريخ"), vrep::ltr(v.date.toString(kDay))},
            {QStringLiteral("يصرف الى"), v.payTo()},
            {QStringLiteral("وذلك عن"), v.forWhat()},
            {QStringLiteral("القيمة"), vrep::ltr(money::shown(v.value(), p.places, money::Shown::Plain))},
            {QStringLiteral("بالحروف"), v.words},
            {QStringLiteral("صرف من"), v.spentFrom()},
            {QStringLiteral("رقم القيد"), vrep::ltr(v.reference)},
        };
        // Values wrap because names, descriptions and the amount in words have no fixed length and
        // would not always fit the column.
        for (const auto& [label, value] : fields)
            b.row(cols, {vrep::Cell(label, 1, caption), vrep::Cell(value, 1, vrep::Style{.wrap = true})});
        b.space(6);
        const vrep::Columns signatures{{w / 3}, {w / 3}, {w / 3}};
        b.row(signatures,
              {vrep::Cell(QStringLiteral("مسؤول العهدة"), 1, vrep::Style{.bold = true, .align = Qt::AlignHCenter}),
               vrep::Cell(p.operatorText, 1, vrep::Style{.align = Qt::AlignHCenter}),
               vrep::Cell(QStringLiteral("المستلم"), 1, vrep::Style{.bold = true, .align = Qt::AlignHCenter})});
        // The dots stand under the custodian's and the recipient's captions, for their signatures;
        // the middle cell holds the print time under the operator's name. Both rows share the same
        // three columns, so a change to one has to be made in the other.
        b.row(signatures, {vrep::Cell(kDots, 1, vrep::Style{.align = Qt::AlignHCenter}),
                           vrep::Cell(vrep::ltr(p.printedAt.toString(kDay + QStringLiteral(" hh:mm:ss"))), 1,
                                      vrep::Style{.align = Qt::AlignHCenter}),
                           vrep::Cell(kDots, 1, vrep::Style{.align = Qt::AlignHCenter})});
        b.space(6);
        b.paragraph(QStringLiteral("قيد يومية رقم ") + vrep::ltr(v.reference),
                    {.size = 12, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("تاريخ القيد ") + vrep::ltr(v.date.toString(kDay)), {.align = Qt::AlignHCenter});
        b.space(2);
    };
    f.columns = glprint::entryColumns();
    f.headings = glprint::entryHeadings();
    f.rowCount = int(v.journal.size());
    // The cells must stay in the order of glprint::entryColumns and entryHeadings, which are set
    // apart from this callback. Debit and credit print with three decimals whatever the company's
    // places, unlike the value in the heading.
    f.row = [v](int r) -> QList<vrep::Cell> {
        const VoucherLine& l = v.journal.at(r);
        return {vrep::ltr(entryFigure(l.debit)), vrep::ltr(entryFigure(l.credit)), l.accountName, l.description,
                l.docno, l.account};
    };
    f.closing = [v](vrep::Band& b) {
        // Both sides are summed from the printed lines themselves, so the closing agrees with the
        // rows above it. Debits of 30 and 20 against a credit of 50 close at 50.000 on each side;
        // an empty journal closes at zero.
        money::Amount debit = money::Amount::fromInt(0), credit = money::Amount::fromInt(0);
        for (const VoucherLine& l : v.journal) {
            debit += l.debit;
            credit += l.credit;
        }
        glprint::entryClosing(b, entryFigure(debit), entryFigure(credit), QStringLiteral("حسب المرفق"));
    };
    return vrep::documentReport(f);
}

} // namespace custody

namespace {

// The ungrouped form for boxes, grid and total. E3 needs it in particular: E3Exit writes the text
// back and B0Click parses it again.
QString plain(const money::Amount& a, int places) { return money::shown(a, places, money::Shown::Plain); }

} // namespace

// Builds the boxes from a table, looks them up by name, then lays out the grid and buttons and
// connects the handlers. No data is read here; the lists and lines are loaded by FormShow.
TPostingPettyCash::TPostingPettyCash(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("PostingPettyCash"));
    setWindowTitle(QStringLiteral("تسوية عهدة"));
    resize(820, 560);

    using vui::BoxKind;
    using vui::KeyFilter;
    // The box named at the end of an entry is the next one in the typing order: dtp1, E3, XE7,
    // EE1, e5, Edit1. Edit1 names none because Enter there adds the line, and B0Click then returns
    // to E3 for the next one.
    const QList<vui::BoxSpec> specs = {
        {"Edit22",       QStringLiteral("رقم الحسابات"), BoxKind::List,   0, 0, 1, 0, "dtp1"},
        {"Edit2",        {},                            BoxKind::List,   0, 1, 2, 0, "dtp1"},
        {"ComboBox1",    QStringLiteral("رقم العهدة"),   BoxKind::List,   1, 0, 1, 0, "dtp1"},
        {"Edit3",        QStringLiteral("رصيد العهدة"),  BoxKind::Edit,   1, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"dtp1",         QStringLiteral("التــــــاريخ"), BoxKind::Date,   2, 0, 1, 0, "E3"},
        {"E3",           QStringLiteral("المبلغ"),       BoxKind::Edit,   3, 0, 1, 0, "XE7", KeyFilter::Decimal, 18},
        {"XE7",          QStringLiteral("العملة"),       BoxKind::List,   3, 1, 1, 0, "EE1"},
        {"Edit8",        {},                            BoxKind::Edit,   3, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"EE1",          QStringLiteral("تصرف لحساب"),   BoxKind::Edit,   4, 0, 1, 0, "e5", KeyFilter::Digits, 20},
        {"EE2",          {},                            BoxKind::Edit,   4, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"SpeedButton1", QStringLiteral("..."),         BoxKind::Button, 4, 2},
        {"e5",           QStringLiteral("البيـــــــــان"), BoxKind::Edit,   5, 0, 3, 0, "Edit1", KeyFilter::None, 255},
        {"Edit1",        QStringLiteral("رقم المستند"),  BoxKind::Edit,   6, 0, 1, 0, nullptr, KeyFilter::None, 50},
        {"B0",           QStringLiteral("اضافة"),        BoxKind::Button, 6, 1},
        {"L1",           {},                            BoxKind::Edit,   vui::kHidden},
    };
    auto* grid = new QGridLayout;
    // The lookups below find each box by its name in the table and by its widget type, so renaming
    // a box or changing its kind means changing both places.
    const vui::Boxes b = vui::buildBoxes(this, grid, specs);
    Edit22 = b.get<QComboBox>(QStringLiteral("Edit22"));
    Edit2 = b.get<QComboBox>(QStringLiteral("Edit2"));
    ComboBox1 = b.get<QComboBox>(QStringLiteral("ComboBox1"));
    Edit3 = b.get<QLineEdit>(QStringLiteral("Edit3"));
    dtp1 = b.get<vui::DateEdit>(QStringLiteral("dtp1"));
    dtp1->setDocumentDate(true);
    E3 = b.get<QLineEdit>(QStringLiteral("E3"));
    XE7 = b.get<QComboBox>(QStringLiteral("XE7"));
    Edit8 = b.get<QLineEdit>(QStringLiteral("Edit8"));
    EE1 = b.get<QLineEdit>(QStringLiteral("EE1"));
    EE2 = b.get<QLineEdit>(QStringLiteral("EE2"));
    SpeedButton1 = b.get<QPushButton>(QStringLiteral("SpeedButton1"));
    e5 = b.get<QLineEdit>(QStringLiteral("e5"));
    Edit1 = b.get<QLineEdit>(QStringLiteral("Edit1"));
    B0 = b.get<QPushButton>(QStringLiteral("B0"));
    L1 = b.get<QLineEdit>(QStringLiteral("L1"));
    // Off the tab path: the custody account and number are picked, the
    // balance, the rate and the spent-to name are shown.
    for (QWidget* w : {static_cast<QWidget*>(Edit22), static_cast<QWidget*>(ComboBox1),
                       static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit8), static_cast<QWidget*>(EE2)})
        w->setFocusPolicy(Qt::ClickFocus);
    for (QLineEdit* amount : {Edit3, E3, Edit8})
        amount->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    SpeedButton1->setToolTip(QStringLiteral("دليل الحسابات"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setFixedWidth(32);

    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    TOTLabel = new QLabel(this);
    TOTLabel->setObjectName(QStringLiteral("TOTLabel"));
    TOTLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    b1 = vui::namedButton(this, "b1", QStringLiteral("حفظ"));
    b2 = vui::namedButton(this, "b2", QStringLiteral("تراجع"));
    b3 = vui::namedButton(this, "b3", QStringLiteral("إغلاق"));
    b4 = vui::namedButton(this, "b4", QStringLiteral("اعادة طباعة"));
    // Stays off until b1Click has saved a settlement and there is a number to print again.
    b4->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("الاجمالي"), this));
    bottom->addWidget(TOTLabel);
    bottom->addStretch(1);
    for (QPushButton* button : {b1, b2, b4, b3})
        bottom->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);

    // The grid columns read lines_ through this by row number each time a cell is wanted; they
    // hold no copy. Any change to lines_ must be followed by a model reset, as refreshLines does,
    // or rows would index past the end.
    auto at = [this](int r) -> const custody::Line& { return lines_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xmoney"), QStringLiteral("المبلغ"),
         [this, at](int r) { return plain(at(r).amount, MF->context().places); }, true},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), [at](int r) { return at(r).currency; }},
        {QStringLiteral("toaccno"), QStringLiteral("لحساب"), [at](int r) { return at(r).account; }},
        {QStringLiteral("description"), QStringLiteral("البيــــــــــان"), [at](int r) { return at(r).description; }},
        {QStringLiteral("docno"), QStringLiteral("رقم المستند"), [at](int r) { return at(r).docno; }},
    });

    // The account's number and name lists stand at one position.
    vui::connect(Edit22, &QComboBox::activated, this, [this](int i) {
        // activated comes only from the operator's own choice, not from setCurrentIndex, so moving
        // the other list here does not set off its handler in turn.
        Edit2->setCurrentIndex(i);
        custodyAccountExit();
    });
    vui::connect(Edit2, &QComboBox::activated, this, [this](int i) {
        Edit22->setCurrentIndex(i);
        custodyAccountExit();
    });
    vui::connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Exit(); });
    vui::onExit(E3, [this] { E3Exit(); });
    vui::onExit(XE7, [this] { XE7Exit(); });
    // The rate is refreshed on the pick as well as on leaving the box, so Edit8 already matches
    // the currency while the list still has the focus.
    vui::connect(XE7, &QComboBox::activated, this, [this] { XE7Exit(); });
    vui::onExit(EE1, [this] { EE1Exit(); });
    vui::onFocusIn(e5, [this] { Convert_To_Arabic(e5); });
    vui::onEnter(Edit1, [this] { B0Click(); });
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(B0, &QPushButton::clicked, this, [this] { B0Click(); });
    vui::connect(b1, &QPushButton::clicked, this, [this] { b1Click(); });
    vui::connect(b2, &QPushButton::clicked, this, [this] { b2Click(); });
    vui::connect(b3, &QPushButton::clicked, this, [this] { b3Click(); });
    vui::connect(b4, &QPushButton::clicked, this, [this] { b4Click(); });
}

void TPostingPettyCash::FormShow()
{
    const core::Context& ctx = MF->context();
    // The scratch store must exist before clearLines empties it and refreshLines reads it.
    // Emptying it on each showing keeps lines left from an earlier, unsaved entry out of the new
    // settlement.
    custody::ensureScratch(ctx);
    L1->setText(core::sixDigits(core::nextNumber(ctx, core::NumberSequence::MultiPetty)));
    custody::clearLines(ctx);
    dtp1->setDate(ctx.workstationNow().date());
    {
        const QSignalBlocker block(XE7);
        XE7->clear();
        XE7->addItems(lookups::currencyCodes(ctx.company()));
        XE7->setCurrentIndex(XE7->count() > 0 ? 0 : -1);
    }
    {
        const QSignalBlocker blockNumbers(Edit22), blockNames(Edit2);
        Edit22->clear();
        Edit2->clear();
        // Number and name are added in the same pass, so one index means the same account in both
        // lists. The handlers that keep them in step rely on this; neither list may be sorted or
        // filtered alone.
        for (const custody::Account& a : custody::custodyAccounts(ctx)) {
            Edit22->addItem(a.number);
            Edit2->addItem(a.name);
        }
        // Filling an empty combo box selects its first item, so the choice is taken back: the
        // operator has to pick the account.
        Edit22->setCurrentIndex(-1);
        Edit2->setCurrentIndex(-1);
    }
    refreshLines();
    dtp1->setFocus();
}

// Only a bare F4 opens the account search. With Ctrl, Alt or Shift held the key is passed on,
// which leaves Alt+F4 to close the window.
bool TPostingPettyCash::FormKeyDown(QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (event->key() == Qt::Key_F4 && !mods) {
        SpeedButton1Click();
        return true;
    }
    return false;
}

// Reloads the custodies of the account just picked. The custody choice and the balance are dropped
// because they belonged to the account before; picking a custody then fills the balance again
// through ComboBox1Exit.
void TPostingPettyCash::custodyAccountExit()
{
    if (Edit2->currentText().isEmpty())
        return;
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(custody::custodiesOf(MF->context(), Edit22->currentText()));
    ComboBox1->setCurrentIndex(-1);
    Edit3->clear();
    dtp1->setFocus();
}

void TPostingPettyCash::ComboBox1Exit()
{
    if (ComboBox1->currentText().isEmpty() || Edit22->currentText().isEmpty())
        return;
    const core::Context& ctx = MF->context();
    const std::optional<money::Amount> balance =
        custody::custodyBalance(ctx, ComboBox1->currentText(), Edit22->currentText());
    // No value means the custody was not found under this account, which is different from a
    // balance of zero: zero is shown like any other figure.
    if (!balance) {
        vui::messageDlg(QStringLiteral("لا توجد عهدة بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        Edit3->clear();
        return;
    }
    Edit3->setText(plain(*balance, ctx.places));
}

// Rewrites the amount at the company's decimals, but only once a balance is shown. Text that does
// not parse is left as typed, and addLine receives it as it stands.
void TPostingPettyCash::E3Exit()
{
    if (E3->text().isEmpty() || Edit3->text().isEmpty())
        return;
    const int places = MF->context().places;
    if (const std::optional<money::Amount> a = money::Amount::parse(E3->text(), places))
        E3->setText(plain(*a, places));
}

// Puts the rate to the local currency in Edit8, from which B0Click reads it. With no currency
// chosen the rate already shown stays.
void TPostingPettyCash::XE7Exit()
{
    const core::Context& ctx = MF->context();
    const QString currency = XE7->currentText().trimmed();
    if (currency.isEmpty())
        return;
    // The local currency is itself at one, whether or not a rate is stored.
    const money::Rate rate = currency.compare(ctx.localCurrency, Qt::CaseInsensitive) == 0
                                 ? money::Rate::one()
                                 : core::GetExchangeRate(ctx, currency, ctx.localCurrency);
    Edit8->setText(rate.toString());
}

void TPostingPettyCash::EE1Exit()
{
    if (EE1->text().trimmed().isEmpty())
        return;
    EE2->setText(core::GetAccountName(MF->context(), EE1->text().trimmed()));
}

void TPostingPettyCash::SpeedButton1Click()
{
    TAcc_Search_Frm::ShowPicker(8, this);
    e5->setFocus();
}

// Collects the boxes into a LineInput and leaves the checking to addLine. When the outcome is not
// a success the boxes keep their text, so the operator can correct the line instead of typing it
// again.
void TPostingPettyCash::B0Click()
{
    const core::Context& ctx = MF->context();
    custody::LineInput in;
    in.custody = ComboBox1->currentText();
    in.custodyAccount = Edit22->currentText();
    in.custodyAccountName = Edit2->currentText();
    in.date = dtp1->date();
    in.amountText = E3->text();
    // Text that does not parse goes on as zero, with the raw text beside it in amountText, so
    // addLine receives both what was typed and what was read.
    in.amount = money::Amount::parse(E3->text(), ctx.places).value_or(ctx.zero());
    in.currency = XE7->currentText();
    in.rate = money::Rate::parse(Edit8->text()).value_or(money::Rate());
    in.account = EE1->text();
    in.accountName = EE2->text();
    in.description = e5->text();
    in.docno = Edit1->text();
    core::Outcome<> r = custody::addLine(ctx, in);
    if (!vui::showOutcome(this, r))
        return;
    refreshLines();
    clearLineBoxes();
    E3->setFocus();
}

void TPostingPettyCash::b1Click()
{
    if (Edit2->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب ادخال رقم العهدة"), vui::MsgType::Error, vui::mbOK);
        Edit2->setFocus();
        return;
    }
    const core::Context& ctx = MF->context();
    // Reads the scratch lines again just before the save, so what is saved is what the store holds
    // now. With no lines the save ends here without a message.
    refreshLines();
    if (lines_.isEmpty())
        return;
    custody::SaveResult r = custody::saveSettlement(ctx, {dtp1->date(), lines_});
    if (!vui::showOutcome(this, r))
        return;
    // Taken from the save's own result, not from the number shown in L1. It is set before printing
    // so that the reprint button works even when this print fails.
    last_ = r.numbers.number;
    b4->setEnabled(true);
    // The settlement is saved whatever becomes of its print.
    if (!print(last_))
        vui::messageDlg(QStringLiteral("تم حفظ التسوية رقم ") + core::sixDigits(last_) +
                            QStringLiteral("، ويمكن اعادة طباعة الاذن من زر اعادة طباعة"),
                        vui::MsgType::Warning, vui::mbOK);
    clearLineBoxes();
    // Empties the scratch store, so a second press of save cannot write the same lines again, and
    // shows a new number.
    b2Click();
}

// Drops every line added so far and starts afresh. The custody account, the custody and last_ are
// kept, so the last settlement can still be reprinted.
void TPostingPettyCash::b2Click()
{
    const core::Context& ctx = MF->context();
    custody::clearLines(ctx);
    refreshLines();
    clearLineBoxes();
    L1->setText(core::sixDigits(core::nextNumber(ctx, core::NumberSequence::MultiPetty)));
    E3->setFocus();
}

void TPostingPettyCash::b3Click()
{
    E3->clear();
    e5->clear();
    dtp1->setDate(MF->context().workstationNow().date());
    Close();
}

void TPostingPettyCash::b4Click()
{
    if (last_ > 0)
        print(last_);
}

// Reads the voucher back from the saved settlement, not from the boxes, which may already hold the
// next entry. Returns false both when the settlement is not found and when the printing fails;
// b1Click treats the two alike.
bool TPostingPettyCash::print(qint64 number)
{
    const core::Context& ctx = MF->context();
    const std::optional<custody::Voucher> v = custody::settlementVoucher(ctx, number);
    if (!v)
        return false;
    custody::VoucherPrint p;
    p.voucher = *v;
    p.letterhead = tickets::companyLetterhead(ctx.settings);
    // Without a status bar to take the operator's texts from, the operator's id stands in.
    p.operatorText = MF->SB1 ? MF->SB1->panelText(9) + QStringLiteral(" - ") + MF->SB1->panelText(6) : ctx.operatorId;
    // The moment of this print, so a reprint carries a later time than the first copy while the
    // voucher's own date stays the same.
    p.printedAt = ctx.workstationNow();
    p.places = ctx.places;
    return vrep::printDirect(vrep::render(custody::voucherReport(p)));
}

void TPostingPettyCash::refreshLines()
{
    const core::Context& ctx = MF->context();
    // lines_ is replaced before the model is reset, because the columns read it by row: a reset to
    // the new count over the old list could reach rows that are not there.
    lines_ = custody::lines(ctx);
    DBGrid1->gridModel()->reset(int(lines_.size()));
    TOTLabel->setText(plain(custody::total(ctx, lines_), ctx.places));
}

// Clears only what belongs to one line. The custody account, custody, balance and date stay for
// the next line of the same settlement.
void TPostingPettyCash::clearLineBoxes()
{
    EE1->clear();
    EE2->clear();
    e5->clear();
    Edit1->clear();
    E3->clear();
    XE7->setCurrentIndex(-1);
    // Set by hand because taking back the currency choice does not run XE7Exit, and the rate of
    // the previous line's currency would otherwise remain.
    Edit8->setText(QStringLiteral("1.000000"));
}
