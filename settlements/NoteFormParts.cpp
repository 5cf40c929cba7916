/*
 * Provides the boxes, checks and printing shared by the credit and debit note windows.
 * NoteFormBase holds the party, currency and amount boxes and keeps them consistent as the user
 * leaves them; gathered() turns them into the input for a save, printData() into a printed note.
 * NoteIssueForm saves a new note, prints it and keeps the print data if printing fails.
 * NoteChangeForm loads a note by its number into loaded_, which modifying and cancelling need. The
 * currency decides the decimal places, so it has to be settled before an amount is parsed or
 * formatted.
 */
#include "settlements/NoteFormParts.h"

#include "platform/report/Output.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "settlements/core/NoteRegister.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/core/Numbers.h"
#include "vouchers/CashFormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace settlements {

using money::Amount;
namespace form = vouchers::form;

namespace {

// Reached through the main form, so MF has to exist before a note window is used.
const core::Context& context() { return MF->context(); }

QString u(const char* text) { return QString::fromUtf8(text); }

QStringList statementPresets()
{
    return {u("سداد قيمة تذكرة"), u("دفعة على الحساب"), u("دفعة حسابات جارية")};
}

// A cash box has no counterpart here and would come out as a customer; loadPartyLists deals with
// that party before it gets this far.
vouchers::PartyKind voucherKind(NoteParty party)
{
    return party == NoteParty::Vendor ? vouchers::PartyKind::Vendor : vouchers::PartyKind::Customer;
}

} // namespace

// ---------------------------------------------------------------- the boxes both share

NoteFormBase::NoteFormBase(NoteKind kind, QWidget* parent) : vui::Form(parent), kind_(kind)
{
    setLayoutDirection(Qt::RightToLeft);
    RB1 = vui::namedChoice<QRadioButton>(this, "RB1", u("عمــلاء  - مدينون"));
    RB2 = vui::namedChoice<QRadioButton>(this, "RB2", u("مزودون - دائنون"));
    RB3 = vui::namedChoice<QRadioButton>(this, "RB3", u("خزينة"));
    L1 = form::edit(this, "L1");
    XE7 = form::combo(this, "XE7");
    // A hidden companion of XE7: its entry at the same position holds the decimal places of the
    // currency.
    cbbXE73 = form::combo(this, "cbbXE73", false);
    cbbXE73->hide();
    auto* date = new vui::DateEdit(this);
    date->setObjectName(QStringLiteral("DTP1"));
    date->setDocumentDate(true);
    DTP1 = date;
    EE1 = form::combo(this, "EE1");
    EE2 = form::combo(this, "EE2");
    EE0 = form::combo(this, "EE0");
    EE4 = form::edit(this, "EE4");
    Edit1 = form::edit(this, "Edit1");
    EE5 = form::combo(this, "EE5");
    EE5->lineEdit()->setMaxLength(75);
    mark_ = new QLabel(this);
    mark_->setObjectName(QStringLiteral("CancelledMark"));
    mark_->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    mark_->hide();

    XE7->setToolTip(u("ظهور هذه العملة في كشف حساب المزود بالعملة"));
    form::amountKeys(EE4);
    // Choosing a number, a name or an account selects the same party in the other two boxes.
    // syncing_ is shared by these links, so that code filling or emptying the boxes can hold them
    // still.
    form::follow(EE1, {EE2, EE0}, syncing_);
    form::follow(EE2, {EE1, EE0}, syncing_);
    form::follow(EE0, {EE1, EE2}, syncing_);
    form::follow(XE7, {cbbXE73}, syncing_);
    vui::onExit(EE1, [this] { partyLeft(EE1, u("هذا الرقم غير موجود")); });
    vui::onExit(EE0, [this] { partyLeft(EE0, u("هذا الرقم غير موجود")); });
    vui::onExit(EE2, [this] { partyLeft(EE2, u("هذا الاسم غير موجود")); });
    vui::onExit(XE7, [this] { XE7Exit(); });
    vui::onExit(EE4, [this] { EE4Exit(); });
    // Enter in a party box goes straight to the amount, and from there to the statement.
    for (QWidget* b : {static_cast<QWidget*>(EE1), static_cast<QWidget*>(EE2), static_cast<QWidget*>(EE0)})
        form::moveOnEnter(b, EE4);
    form::moveOnEnter(EE4, EE5);
}

// The caller supplies the row of party buttons, since the two forms show different ones, and puts
// the returned grid into its own layout.
QGridLayout* NoteFormBase::boxesGrid(QHBoxLayout* kinds)
{
    auto* grid = new QGridLayout;
    grid->addLayout(kinds, 0, 0, 1, 6);
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    grid->addWidget(label(u("رقم الاِشعار")), 1, 0);
    grid->addWidget(L1, 1, 1);
    grid->addWidget(label(u("العملة")), 1, 2);
    grid->addWidget(XE7, 1, 3);
    grid->addWidget(label(u("التاريخ")), 1, 4);
    grid->addWidget(DTP1, 1, 5);
    grid->addWidget(label(u("الجهـــة")), 2, 0);
    grid->addWidget(EE1, 2, 1);
    grid->addWidget(EE2, 2, 2, 1, 2);
    grid->addWidget(EE0, 2, 4, 1, 2);
    grid->addWidget(label(u("القيمــة")), 3, 0);
    grid->addWidget(EE4, 3, 1);
    grid->addWidget(Edit1, 3, 2, 1, 4);
    grid->addWidget(label(u("البيــــــــــان")), 4, 0);
    grid->addWidget(EE5, 4, 1, 1, 5);
    return grid;
}

void NoteFormBase::loadCurrencyLists()
{
    form::CurrencyLists lists;
    lists.codes = XE7;
    lists.decimals = cbbXE73;
    form::loadCurrencies(lists);
    form::chooseText(XE7, context().localCurrency);
    // Only the number of places is set here, not CasaDecimalFormat. While that format is empty,
    // amounts are shown through toString.
    if (cbbXE73->currentIndex() >= 0)
        CasaDecimalp = cbbXE73->currentText().toInt();
}

// Fills the three boxes for one kind of party and leaves them with nothing chosen, so a party
// picked earlier is lost. withoutNone has no effect on cash boxes.
void NoteFormBase::loadPartyLists(NoteParty party, bool withoutNone)
{
    // Without this flag the entries added below would set off the links between boxes that are
    // still only partly filled.
    syncing_ = true;
    if (party == NoteParty::CashBox) {
        for (QComboBox* b : {EE1, EE2, EE0})
            b->clear();
        // One entry goes into each box per account, so equal positions mean the same account, as
        // the links between the boxes need.
        for (const PartyEntry& e : cashAndBankAccounts(context())) {
            EE1->addItem(e.number);
            EE2->addItem(e.name);
            EE0->addItem(e.account);
        }
    } else {
        form::loadParties(voucherKind(party), EE1, EE2, EE0, withoutNone ? QStringLiteral("0") : QString());
    }
    syncing_ = false;
    // Comes after the flag is lowered, because emptyParty raises and lowers it by itself.
    emptyParty();
}

// Lowers syncing_ at the end whatever it was before, so it should not be called in the middle of a
// stretch that still needs the flag.
void NoteFormBase::emptyParty()
{
    syncing_ = true;
    form::emptyAll({EE1, EE2, EE0});
    syncing_ = false;
}

// An empty box passes, as the party may still be filled in later. Text missing from the list
// empties the three boxes together, so no number is left beside another party's name.
void NoteFormBase::partyLeft(QComboBox* box, const QString& message)
{
    if (box->currentText().trimmed().isEmpty() || form::inList(box)) {
        form::chooseTyped(box);
        return;
    }
    vui::messageDlg(message, vui::MsgType::Error, vui::mbOK);
    emptyParty();
}

// Keeps the places and the format in step. Values outside the range are brought to its ends: -1
// becomes 0.
void NoteFormBase::setPlaces(int places)
{
    CasaDecimalp = std::clamp(places, 0, money::kMaxPlaces);
    CasaDecimalFormat = money::formatOf(CasaDecimalp);
}

// Settles the currency and then its decimal places. An unknown code empties the box, and an empty
// one leaves the earlier places in force.
void NoteFormBase::XE7Exit()
{
    // A code typed in small letters is the code.
    XE7->setEditText(XE7->currentText().trimmed().toUpper());
    if (!XE7->currentText().isEmpty() && !form::inList(XE7)) {
        vui::messageDlg(u("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        // The code and its places are emptied together, with the links held still meanwhile.
        syncing_ = true;
        form::emptyAll({XE7, cbbXE73});
        syncing_ = false;
    }
    // Has to come before the places are read, since cbbXE73 follows the entry chosen in XE7.
    form::chooseTyped(XE7);
    if (cbbXE73->currentIndex() >= 0)
        setPlaces(cbbXE73->currentText().toInt());
    // The credit note spells the amount again in the new currency; the
    // debit note only shows it at the new places, its words follow when
    // the amount box is left.
    if (kind_ == NoteKind::Credit) {
        EE4Exit();
    } else if (const auto amount = Amount::parse(EE4->text().trimmed(), CasaDecimalp)) {
        EE4->setText(amount->format(CasaDecimalFormat));
    }
}

// An amount that cannot be parsed empties the words, so no wording of an earlier amount stays
// beside it.
void NoteFormBase::spellAmount()
{
    const auto amount = Amount::parse(EE4->text().trimmed(), CasaDecimalp);
    Edit1->setText(amount ? money::Convert_Number_To_Money_Word(context().company(), *amount, XE7->currentText().trimmed())
                          : QString());
}

// An empty box becomes 0, and a readable amount is rewritten at the current places: 12.5 shows as
// 12.500 with three. Unreadable text stays as typed for the user to correct.
void NoteFormBase::EE4Exit()
{
    if (EE4->text().trimmed().isEmpty())
        EE4->setText(QStringLiteral("0"));
    if (const auto amount = Amount::parse(EE4->text().trimmed(), CasaDecimalp))
        EE4->setText(CasaDecimalFormat.isEmpty() ? amount->toString() : amount->format(CasaDecimalFormat));
    spellAmount();
}

// Customer is also the answer when no button is checked.
NoteParty NoteFormBase::chosenParty() const
{
    if (RB2->isChecked())
        return NoteParty::Vendor;
    if (RB3->isChecked())
        return NoteParty::CashBox;
    return NoteParty::Customer;
}

// The amount goes out as text, not parsed here. The party comes from the caller, because a loaded
// note keeps its own whatever the buttons show.
NoteInput NoteFormBase::gathered(NoteParty party) const
{
    NoteInput n;
    n.kind = kind_;
    n.party = party;
    n.number = L1->text().trimmed();
    n.partyNo = EE1->currentText().trimmed();
    n.partyName = EE2->currentText().trimmed();
    n.partyAccount = EE0->currentText().trimmed();
    n.currency = XE7->currentText().trimmed().toUpper();
    n.date = DTP1->date();
    n.amountText = EE4->text().trimmed();
    n.statement = EE5->currentText().trimmed();
    return n;
}

// Reads the boxes as they stand, so it has to be called before they are emptied.
NotePrintData NoteFormBase::printData(const QString& operatorLine) const
{
    NotePrintData p = notePrint(context(), kind_);
    p.number = core::sixDigits(L1->text().trimmed().toLongLong());
    p.date = DTP1->date();
    p.partyNo = EE1->currentText().trimmed();
    p.partyName = EE2->currentText().trimmed();
    p.account = EE0->currentText().trimmed();
    // An amount that cannot be parsed prints as zero at the current places.
    p.amount = Amount::parse(EE4->text().trimmed(), CasaDecimalp).value_or(Amount::fromInt(0, CasaDecimalp));
    p.words = Edit1->text();
    p.statement = EE5->currentText().trimmed();
    p.operatorLine = operatorLine;
    return p;
}

// ---------------------------------------------------------------- a new note

NoteIssueForm::NoteIssueForm(NoteKind kind, QWidget* parent) : NoteFormBase(kind, parent)
{
    const bool credit = kind == NoteKind::Credit;
    setWindowTitle(credit ? u("اشعار دائن - Credit Note") : u("اشعار مدين- Debit Note"));
    // The two kinds differ here: on a credit note the number and the words are fixed and a cash
    // box may be chosen, while a debit note lets both be typed and hides that choice.
    L1->setReadOnly(credit);
    Edit1->setReadOnly(credit);
    RB3->setVisible(credit);
    // Checking a button from code does not emit clicked, so RBClick does not run; FormShow loads
    // the matching customer list.
    RB1->setChecked(true);
    EE5->addItems(statementPresets());
    EE5->setCurrentIndex(-1);
    B1 = form::button(this, "B1", u("حفظ"));
    B3 = form::button(this, "B3", u("طباعة"));
    B3->hide();
    B4 = form::button(this, "B4", u("خروج"));

    auto* kinds = new QHBoxLayout;
    for (QRadioButton* r : {RB1, RB2, RB3})
        kinds->addWidget(r);
    kinds->addStretch();
    QGridLayout* grid = boxesGrid(kinds);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {B1, B3, B4})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();
    resize(640, 260);
    vui::addCloseMenu(this);

    vui::connect(RB1, &QRadioButton::clicked, this, [this] { RBClick(NoteParty::Customer); });
    vui::connect(RB2, &QRadioButton::clicked, this, [this] { RBClick(NoteParty::Vendor); });
    vui::connect(RB3, &QRadioButton::clicked, this, [this] { RBClick(NoteParty::CashBox); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    form::moveOnEnter(L1, EE1);
    form::moveOnEnter(XE7, EE1);
    vui::onEnter(EE5, [this] { B1->setFocus(); });
}

void NoteIssueForm::FormShow()
{
    const core::Context& ctx = context();
    const auto series = kind_ == NoteKind::Credit ? core::NumberSequence::CreditNote : core::NumberSequence::DebitNote;
    // A proposal for display; after saving, B1Click replaces it with the number in the result.
    L1->setText(core::sixDigits(core::nextNumber(ctx, series)));
    DTP1->setDate(ctx.workstationNow().date());
    // The list at opening offers every customer (customer 0 too).
    loadPartyLists(NoteParty::Customer, false);
    loadCurrencyLists();
    if (kind_ == NoteKind::Debit)
        EE4->setText(QStringLiteral("0"));
    XE7->setFocus();
}

// The lists are loaded without entry 0 from here on, even when the user returns to customers.
void NoteIssueForm::RBClick(NoteParty party)
{
    loadPartyLists(party, true);
    (kind_ == NoteKind::Credit ? static_cast<QWidget*>(XE7) : static_cast<QWidget*>(EE1))->setFocus();
}

// Saves, prints, then empties the form for the next note. A refused save returns early and leaves
// the boxes as typed.
void NoteIssueForm::B1Click()
{
    const NoteInput input = gathered(chosenParty());
    auto r = form::whileSaving(B1, [&] { return issueNote(context(), input); });
    // Enabled again before the outcome is examined, so that a refused note can be corrected and
    // saved.
    B1->setEnabled(true);
    if (!vui::showOutcome(this, r))
        return;
    const core::Context& ctx = context();
    // Has to come before printData, which takes the printed number from this box.
    L1->setText(r.numbers.docno);
    vui::showCompletion(r);
    NotePrintData print = printData(ctx.operatorId + QStringLiteral(" - ") + loginName(ctx, ctx.userSign));
    if (printNote(ctx, print)) {
        unprinted_.reset();
        B3->hide();
    } else {
        // Saved all the same (the print layer told why it did not print):
        // the print button prints it when the printer is back.
        unprinted_ = print;
        B3->show();
    }
    const auto series = kind_ == NoteKind::Credit ? core::NumberSequence::CreditNote : core::NumberSequence::DebitNote;
    L1->setText(core::sixDigits(core::nextNumber(ctx, series)));
    // The focus first: leaving the amount box would give it "0" again.
    EE1->setFocus();
    emptyParty();
    EE4->clear();
    EE5->setEditText(QString());
    Edit1->clear();
}

// Prints the copy kept in unprinted_, not the boxes, which B1Click has emptied since. If printing
// fails again, the copy and the button stay for another try.
void NoteIssueForm::B3Click()
{
    if (!unprinted_)
        return;
    vrep::AskedPrint asked;
    if (printNote(context(), *unprinted_)) {
        unprinted_.reset();
        B3->hide();
    }
}

// ---------------------------------------------------------------- a saved note

NoteChangeForm::NoteChangeForm(NoteKind kind, QWidget* parent) : NoteFormBase(kind, parent)
{
    const bool credit = kind == NoteKind::Credit;
    setWindowTitle(credit ? u("تعديل اشعار دائن - Credit Note") : u("تعديل اشعار مدين - Debit Note"));
    // The party kind belongs to the loaded note and cannot be changed here, so these buttons only
    // show it.
    RB1->setEnabled(false);
    RB2->setEnabled(false);
    RB3->hide();
    vui::allowDigitsOnly(L1);
    EE5->addItems(statementPresets());
    EE5->setCurrentIndex(credit ? 0 : -1);
    chk1 = form::check(this, "chk1", u("طباعة الاشعار"), true);
    sBitBtn1 = form::button(this, "sBitBtn1", u("تعديل"));
    B2 = form::button(this, "B2", u("الغاء الاشعار"));
    sBitBtn2 = form::button(this, "sBitBtn2", u("طباعة"));
    sBitBtn3 = form::button(this, "sBitBtn3", u("خروج"));

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(RB1);
    kinds->addWidget(RB2);
    kinds->addStretch();
    kinds->addWidget(mark_);
    QGridLayout* grid = boxesGrid(kinds);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chk1);
    buttons->addStretch();
    for (QPushButton* b : {sBitBtn1, B2, sBitBtn2, sBitBtn3})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();
    resize(640, 260);
    vui::addCloseMenu(this);

    vui::onExit(L1, [this] { L1Exit(); });
    form::moveOnEnter(L1, XE7);
    form::moveOnEnter(XE7, EE1);
    form::moveOnEnter(DTP1, EE1);
    vui::connect(sBitBtn1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(sBitBtn2, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(sBitBtn3, &QPushButton::clicked, this, [this] { Close(); });
}

void NoteChangeForm::FormShow()
{
    loadCurrencyLists();
    if (kind_ == NoteKind::Debit && cbbXE73->currentIndex() >= 0)
        CasaDecimalp = cbbXE73->currentText().toInt();
    L1->setFocus();
}

// Returns the form to having no note loaded. The number in L1 and the currency stay, and both
// action buttons are enabled again in case a cancelled note had disabled them.
void NoteChangeForm::clearLoaded()
{
    loaded_.reset();
    RB1->setAutoExclusive(false);
    RB1->setChecked(false);
    RB2->setChecked(false);
    RB1->setAutoExclusive(true);
    DTP1->setDate(context().workstationNow().date());
    emptyParty();
    EE5->setEditText(QString());
    EE4->clear();
    Edit1->clear();
    mark_->hide();
    sBitBtn1->setEnabled(true);
    B2->setEnabled(true);
}

// Loads the note whose number was typed; an empty number clears the form. The steps build on one
// another: currency, then its places, then the amount formatted with them.
void NoteChangeForm::L1Exit()
{
    const QString typed = L1->text().trimmed();
    if (typed.isEmpty()) {
        clearLoaded();
        return;
    }
    auto r = loadNote(context(), kind_, typed.toLongLong());
    if (r.refused()) {
        // Cleared before the message appears, so the refused number does not stand over the boxes
        // of an earlier note.
        clearLoaded();
        vui::showOutcome(this, r);
        return;
    }
    const LoadedNote& n = r.numbers;
    loaded_ = n;
    DTP1->setDate(n.date);
    EE5->setEditText(n.statement);
    form::chooseText(XE7, n.currency);
    // For a currency missing from the list the places stay as they were, which is how those passed
    // to openFromStatement remain in use.
    if (cbbXE73->currentIndex() >= 0 && form::inList(XE7))
        setPlaces(cbbXE73->currentText().toInt());
    EE4->setText(CasaDecimalFormat.isEmpty() ? n.amount.toString() : n.amount.format(CasaDecimalFormat));
    Edit1->setText(money::Convert_Number_To_Money_Word(context().company(), n.amount, n.currency));
    const bool customer = n.party == NoteParty::Customer;
    (customer ? RB1 : RB2)->setChecked(true);
    // Loading the lists empties the party boxes, so the account can only be chosen afterwards; the
    // number and name follow it.
    loadPartyLists(n.party, true);
    form::chooseText(EE0, n.account);
    // A cancelled note is shown and printed, no more.
    mark_->setText(cancelledWord());
    mark_->setVisible(n.cancelled);
    sBitBtn1->setEnabled(!n.cancelled);
    B2->setEnabled(!n.cancelled);
    DTP1->setFocus();
}

// The places are set before L1Exit, which formats the amount. The note's own currency then
// replaces the one passed in.
void NoteChangeForm::openFromStatement(const QString& docno, const QString& currency, int places)
{
    L1->setText(docno.trimmed());
    XE7->setEditText(currency.trimmed());
    setPlaces(places);
    L1Exit();
}

void NoteChangeForm::B1Click()
{
    if (!loaded_) {
        // A number that loaded nothing: the boxes are checked all the same,
        // and with nothing loaded nothing is written.
        auto checked = checkFilledBoxes(gathered(NoteParty::Customer));
        if (!vui::showOutcome(this, checked))
            return;
        emptyAfterModify();
        return;
    }
    // The party comes from the loaded note and not from the buttons; the other values are what the
    // boxes hold now.
    auto r = modifyNote(context(), *loaded_, gathered(loaded_->party));
    if (!vui::showOutcome(this, r))
        return;
    // Renewed before printing, because B3Click takes the party, the user sign and the cancelled
    // state from loaded_.
    loaded_ = r.numbers;
    vui::showCompletion(r);
    if (chk1->isChecked())
        B3Click();
    emptyAfterModify();
    loaded_.reset();
}

// The focus moves first: leaving the amount box after it was cleared would run EE4Exit and put 0
// back.
void NoteChangeForm::emptyAfterModify()
{
    EE1->setFocus();
    L1->clear();
    emptyParty();
    EE4->clear();
    EE5->setEditText(QString());
    Edit1->clear();
}

// A typed number is not enough: the note must have been loaded, since cancelNote works on loaded_.
// After a refusal the note stays loaded and the boxes keep their text.
void NoteChangeForm::B2Click()
{
    if (L1->text().trimmed().isEmpty() || !loaded_) {
        vui::messageDlg(u("يجب تحديد رقم الاشعار"), vui::MsgType::Error, vui::mbOK);
        L1->setFocus();
        return;
    }
    auto r = cancelNote(context(), *loaded_);
    if (!vui::showOutcome(this, r))
        return;
    loaded_.reset();
    emptyParty();
    L1->clear();
    Edit1->clear();
    L1->setFocus();
}

// Prints the boxes as they stand, including changes not yet saved, once they pass the check for
// filled boxes. B1Click calls it before emptying them.
void NoteChangeForm::B3Click()
{
    auto checked = checkFilledBoxes(gathered(loaded_ ? loaded_->party : NoteParty::Customer));
    if (!vui::showOutcome(this, checked))
        return;
    const core::Context& ctx = context();
    // A loaded note carries the sign stored with it; without one the current user's sign is used.
    // If no login name is found, the sign is printed alone, without the dash.
    const QString sign = loaded_ ? loaded_->userSign : ctx.userSign;
    const QString name = loginName(ctx, sign);
    NotePrintData p = printData(name.isEmpty() ? sign : sign + QStringLiteral(" - ") + name);
    p.cancelled = loaded_ && loaded_->cancelled;
    p.auditOperation = kind_ == NoteKind::Credit ? u("طباعة اشعار اضافة") : u("طباعة اشعار مدين");
    vrep::AskedPrint asked;
    printNote(ctx, p);
}

} // namespace settlements
