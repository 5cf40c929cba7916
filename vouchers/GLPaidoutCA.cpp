/*
 * Takes a new payment voucher from entry through saving to its print. Choosing a cash box sets its
 * currency and proposes the account currency; the exit methods then keep the rate, the two amounts
 * and their words in step. B1Click gathers the boxes, saves them, and passes B3Click and
 * resetAfterSave on as the print and the reset that follow. The key of the saved voucher stays in
 * xPaidoutNo, zcurr and zcasa, so the print can confirm the books hold it. The syncing_ flag holds
 * back change handlers while lists are filled or moved together.
 */
#include "vouchers/GLPaidoutCA.h"

#include "platform/db/Db.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/Lookups.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/Numbers.h"
#include "shell/core/Numbers.h"
#include "vouchers/CashFormParts.h"
#include "vouchers/VoucherPrint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

vui::FormRef<TGLPaidoutCA> GLPaidoutCA;

using vouchers::PartyKind;
using namespace vouchers::form;

namespace {

// The currency's names and decimals as the currency list keeps them (all
// empty for a code it does not hold).
lookups::Currency currencyFacts(const QString& code)
{
    return lookups::currency(MF->MyConnection1, code).value_or(lookups::Currency{});
}

} // namespace

// Builds the boxes, lays them out, sets the tab order and then connects everything. The wiring
// takes its pointers from voucherBoxes(), so it has to follow the creation of every box named
// there.
TGLPaidoutCA::TGLPaidoutCA(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("GLPaidoutCA"));
    setWindowTitle(QStringLiteral("ايصال دفع"));
    setFixedSize(683, 432);

    makeKinds(this, RB1, RB2, RB3);
    DTP1 = documentDate(new vui::DateEdit(this));
    DTP1->setObjectName(QStringLiteral("DTP1"));
    L1 = edit(this, "L1");
    // The number is only proposed by refreshNumber; the one that counts comes back from the save,
    // so it is not typed.
    L1->setReadOnly(true);
    SpeedButton1 = tool(this, "SpeedButton1");
    EE6 = combo(this, "EE6");
    EE7 = nameList(combo(this, "EE7"));
    cbbxcurr = combo(this, "cbbxcurr", false);
    // The cash box decides its currency, so this list shows the choice and cannot be changed by
    // hand.
    cbbxcurr->setEnabled(false);
    btn1 = tool(this, "btn1");
    makeParty(this, EE1, EE2, EE0, SpeedButton2);
    XE5 = combo(this, "XE5");
    // Each text box takes what its column keeps (paidout.name, .bank,
    // .description).
    Edit5 = edit(this, "Edit5", 150);
    EE4 = edit(this, "EE4");
    Edit8 = edit(this, "Edit8");
    Edit8->setToolTip(QStringLiteral("سعر الصرف"));
    // The rate is reached with the mouse and stays out of the tab sequence.
    Edit8->setFocusPolicy(Qt::ClickFocus);
    Edit9 = edit(this, "Edit9");
    cbb2 = combo(this, "cbb2");
    Edit2 = edit(this, "Edit2");
    Edit1 = edit(this, "Edit1");
    EE9 = edit(this, "EE9", 45);
    EE8 = combo(this, "EE8");
    EE8->setToolTip(QStringLiteral("اسم المصرف"));
    EE8->lineEdit()->setMaxLength(150);
    EE5 = combo(this, "EE5");
    EE5->addItems(paymentStatements());
    EE5->lineEdit()->setMaxLength(255);
    B1 = button(this, "B1", QStringLiteral("حفظ"));
    B4 = button(this, "B4", QStringLiteral("خروج"));
    // The voucher prints at its save (the print button is offered again
    // only when that print failed), and is cancelled elsewhere.
    B3 = button(this, "B3", QStringLiteral("طباعة"));
    B2 = button(this, "B2", QStringLiteral("الغاء الايصال"));
    XE51 = combo(this, "XE51", false);
    XE52 = combo(this, "XE52", false);
    cbbxe83 = combo(this, "cbbxe83", false);
    XE71 = edit(this, "XE71");
    XE72 = edit(this, "XE72");
    cbbXE73 = edit(this, "cbbXE73");
    cbb1 = combo(this, "cbb1", false);
    // The hidden lists and edits hold facts that belong to the visible selections, such as the
    // decimals of the account currency, and the code reads them by row or by text.
    hideAll({B3, B2, XE51, XE52, cbbxe83, XE71, XE72, cbbXE73, cbb1}, true);

    FormRows rows(this);
    rows.add(QStringLiteral("التاريخ"), {DTP1, new QLabel(QStringLiteral("رقم الايصال"), this), L1, SpeedButton1});
    rows.add(QStringLiteral("من حساب"), {EE6, EE7, btn1});
    rows.add(QStringLiteral(" عملة الخزينة"), {cbbxcurr});
    rows.add(QStringLiteral("الجهـــة"), {EE1, EE2, EE0, SpeedButton2});
    rows.add(QStringLiteral(" عملة الحساب"), {XE5, new QLabel(QStringLiteral("س. صرف"), this), Edit8});
    rows.add(QStringLiteral("صرف الى"), {Edit5});
    rows.add(QStringLiteral("مبلغ قدره"), {EE4, new QLabel(QStringLiteral("مايعادل"), this), Edit9});
    rows.add(QStringLiteral("نوع الصرف"), {cbb2});
    rows.add(QStringLiteral("بالحروف"), {Edit2});
    rows.add(QStringLiteral("مايعادل"), {Edit1});
    rows.add(QStringLiteral("رقم الصك"), {EE9, new QLabel(QStringLiteral("المصرف"), this), EE8});
    rows.add(QStringLiteral("البيـان"), {EE5});
    rows.finish({RB1, RB2, RB3}, {B1, B3, B4});

    QWidget* order[] = {RB1, RB2, RB3, DTP1, L1, EE6, EE7, EE1, EE2, EE0, Edit5, EE4, Edit9,
                        cbb2, Edit2, Edit1, EE9, EE8, EE5, B1, B4, XE5};
    // setTabOrder links two widgets at a time, so the loop starts at 1 and joins each entry to the
    // one before it: RB1 to RB2, then RB2 to RB3, and on to XE5, which comes after the buttons.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    const FormBoxes b = voucherBoxes();
    // Only the name list is wired this way. A change of EE6 goes through EE6Change, which carries
    // the account currency along too.
    follow(EE7, {EE6, cbbxcurr}, syncing_);
    followParty(b, syncing_);
    follow(cbb2, {cbb1}, syncing_);
    follow(XE5, {XE51, XE52, cbbxe83}, syncing_);
    vui::connect(EE6, &QComboBox::currentIndexChanged, this, [this] { EE6Change(); });
    // Connected after the follow above, since Qt runs handlers in the order they were connected:
    // cbbxe83 should be on the new row before its decimals are read.
    vui::connect(XE5, &QComboBox::currentIndexChanged, this, [this] {
        VendAgentDecimalP = cbbxe83->currentText().toInt();
    });
    trackMethod(this, b, PaymentIndex);
    sameCurrencyRateOne(this, b);
    wirePrintAgain(this, B3, [this] { return B3Click(); }, [this] { resetAfterSave(); });
    dropDownWhenEntered(cbb2);

    onKind(this, b, [this](PartyKind k) {
        // For vendors the call is let through only when RB2 is really checked; the other two kinds
        // go straight to RBClick.
        if (k != PartyKind::Vendor || RB2->isChecked())
            RBClick(k);
    });
    wireNewButtons(this, btn1, 6, SpeedButton2, 4, SpeedButton1, [this] { SpeedButton1Click(); }, B1,
                   [this] { B1Click(); }, B4, PopupMenu1, Esc1);

    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { EE7Exit(); });
    onPartyExit(b, [this](QComboBox* box) { payeeExit(box); });
    vui::onExit(XE5, [this] { XE5Exit(); });
    vui::onExit(EE4, [this] { EE4Exit(); });
    vui::onExit(Edit8, [this] { Edit8Exit(); });
    vui::onExit(Edit9, [this] { Edit9Exit(); });
    vui::onFocusIn(EE8, [this] { Convert_To_Arabic(EE8); });

    for (QWidget* digits : std::initializer_list<QWidget*>{L1, EE1, EE2, EE0})
        vui::allowDigitsOnly(digits);
    // The rate also accepts a decimal point, unlike the number and party boxes above.
    vui::allowDigitsOnly(Edit8, QStringLiteral("."));
    amountKeys(EE4);
    amountKeys(Edit9);
    moveOnEnter(DTP1, EE6);
    moveOnEnter(L1, EE6);
    moveOnEnter(EE6, EE1);
    moveOnEnter(EE7, cbbxcurr);
    moveOnEnter(EE1, XE5);
    moveOnEnter(EE0, XE5);
    moveOnEnter(EE2, XE5);
    moveOnEnter(XE5, Edit5);
    moveOnEnter(Edit5, EE4);
    moveOnEnter(Edit8, EE4);
    moveOnEnter(EE4, cbb2);
    moveOnEnter(Edit9, cbb2);
    // Enter in the payment method or in either words box goes through the same cheque step, with
    // EE9 as the box to move to.
    for (QWidget* box : std::initializer_list<QWidget*>{cbb2, Edit1, Edit2})
        chequeOnEnter(box, b, EE9);
    moveOnEnter(EE9, EE8);
    moveOnEnter(EE8, EE5);
    moveOnEnter(EE5, B1);
    vui::selectWhenEntered(this);
}

// Loads the lists and sets the starting values. The flag is up while the lists fill, so
// half-filled lists do not drive one another, and the number is proposed only after it is down.
void TGLPaidoutCA::FormShow()
{
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    syncing_ = true;
    loadCashBoxes(EE6, EE7, cbbxcurr, QStringLiteral("P"));
    DTP1->setDate(mf->ServerDate.date());
    showKeptDate(DTP1);
    loadPaymentMethods(cbb1, cbb2);
    // Emptied first because the form can be shown more than once, and a second filling would
    // otherwise double the rows.
    for (QComboBox* b : {XE5, XE51, XE52, cbbxe83})
        b->clear();
    // Each currency adds one row to all four lists, so one index means the same currency in each
    // of them. An item added to only one list would shift every later row.
    for (const lookups::Currency& c : lookups::currencies(mf->MyConnection1)) {
        XE5->addItem(c.code);
        XE51->addItem(c.name);
        XE52->addItem(c.minor);
        cbbxe83->addItem(QString::number(c.decimals));
    }
    for (QComboBox* b : {XE5, XE51, XE52, cbbxe83})
        b->setCurrentIndex(0);
    syncing_ = false;
    // Both counts start from the first currency listed; boxCurrencyFacts later replaces the box's
    // count, and a change of XE5 the account's.
    VendAgentDecimalP = CasaDecimalp = cbbxe83->currentText().toInt();
    Edit8->setReadOnly(!ctx.rights.CanModifyxRate);
    // The equivalent is locked by the same right as the rate, not just the rate box itself.
    Edit9->setReadOnly(!ctx.rights.CanModifyxRate);
    Edit8->setText(kRateOne);
    EE5->setCurrentIndex(0);
    refreshNumber();
    EE6->setFocus();
}

bool TGLPaidoutCA::FormKeyDown(QKeyEvent* event) { return escCloses(this, event); }

// The values are matched by position. Edit2 takes the words of the amount and Edit1 those of the
// equivalent, so the numbers in the names are no guide to the order.
FormBoxes TGLPaidoutCA::voucherBoxes() const
{
    return {RB1, RB2, RB3, L1, DTP1, EE6, EE7, cbbxcurr, EE1, EE2, EE0, XE5, Edit5, EE4, &CasaDecimalp,
            Edit8, Edit9, &VendAgentDecimalP, Edit2, Edit1, cbb2, cbb1, EE8, EE9, EE5};
}

// Reloads the party lists for the kind chosen and leaves all three party boxes empty, so a party
// of the previous kind cannot stay selected. The flag is up meanwhile to keep the lists from
// answering each other.
void TGLPaidoutCA::RBClick(PartyKind k)
{
    const core::Context& ctx = MF->context();
    SpeedButton2->setEnabled(k == PartyKind::Other);
    syncing_ = true;
    if (k == PartyKind::Customer) {
        // Choosing customers puts the workstation's date in place of the one shown; the other
        // kinds leave the date alone.
        DTP1->setDate(ctx.workstationNow().date());
        showKeptDate(DTP1);
    }
    loadParties(k, EE1, EE2, EE0, {}, PartyList::Payees);
    emptyAll({EE1, EE2, EE0});
    syncing_ = false;
    EE6->setFocus();
}

// Moves the box name and currency to the row of the number, then sets the account currency to the
// same code. When the currency list lacks that code, the account currency stays as it was.
void TGLPaidoutCA::EE6Change()
{
    if (syncing_)
        return;
    syncing_ = true;
    EE7->setCurrentIndex(EE6->currentIndex());
    cbbxcurr->setCurrentIndex(EE6->currentIndex());
    // The account currency starts as the box's.
    const int i = XE5->findText(cbbxcurr->currentText());
    if (i >= 0)
        for (QComboBox* b : {XE5, XE51, XE52, cbbxe83})
            b->setCurrentIndex(i);
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    syncing_ = false;
}

// Looks up the box's currency by its code and keeps the result in the hidden edits and in
// CasaDecimalp, which sets how the amount is formatted. A code that is not found gives the
// defaults of currencyFacts.
void TGLPaidoutCA::boxCurrencyFacts()
{
    const lookups::Currency c = currencyFacts(cbbxcurr->currentText());
    XE72->setText(c.minor);
    XE71->setText(c.name);
    cbbXE73->setText(QString::number(c.decimals));
    CasaDecimalp = c.decimals;
}

// Settles the cash box: an unlisted entry empties number and name without a message, while a
// listed one brings a new proposed number, the currency facts and the account currency. An empty
// box still refreshes the number but stops there.
void TGLPaidoutCA::EE6Exit()
{
    if (!EE6->currentText().isEmpty() && !inList(EE6)) {
        emptyQuietly({EE6, EE7}, syncing_);
        return;
    }
    // The box's currency and decimal places are read from the entry typed.
    chooseTyped(EE6);
    refreshNumber();
    if (EE6->currentText().isEmpty())
        return;
    boxCurrencyFacts();
    const int i = XE5->findText(cbbxcurr->currentText());
    // Done with the flag down, so the handlers of XE5 run and move its hidden lists.
    if (i >= 0)
        XE5->setCurrentIndex(i);
}

void TGLPaidoutCA::EE7Exit()
{
    if (!EE7->currentText().isEmpty() && !inList(EE7)) {
        emptyQuietly({EE6, EE7}, syncing_);
        return;
    }
    chooseTyped(EE7);
    // Once the name is chosen the rest is the same as for the number, so it is done in one place.
    EE6Exit();
}

// Empties all three party boxes when the entry is not listed or an account has the wrong length,
// and shows no message.
void TGLPaidoutCA::payeeExit(QComboBox* box)
{
    if (box->currentText().isEmpty())
        return;
    const int accLength = MF->context().settings.MaxAccNoLength;
    bool wrong = !inList(box);
    // The length rule applies to other accounts only, and a setting of 0 turns it off. With a
    // setting of 9, a listed account of 7 digits is still refused, while an empty account box is
    // not measured.
    if (kindOf(voucherBoxes()) == PartyKind::Other && accLength > 0 && !EE0->currentText().isEmpty() &&
        EE0->currentText().size() != accLength)
        wrong = true;
    if (wrong)
        emptyQuietly({EE1, EE2, EE0}, syncing_);
}

// Recalculates the voucher after the account currency is left: amounts first made non-empty, then
// the decimals, the rate and the equivalent. A currency that is not listed is reported and clears
// the rate and the amount before that.
void TGLPaidoutCA::XE5Exit()
{
    if (!XE5->currentText().isEmpty() && !inList(XE5)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        Edit8->clear();
        EE4->setText(QStringLiteral("0"));
    }
    zeroWhenEmpty(EE4);
    zeroWhenEmpty(Edit9);
    showAmount(EE4, CasaDecimalp);
    rateOrLocal(Edit8, cbbxcurr, false);
    // Must be set before the rate is applied, because the equivalent is formatted with this count.
    VendAgentDecimalP = currencyFacts(XE5->currentText()).decimals;
    const FormBoxes b = voucherBoxes();
    fetchRate(b);
    followRate(b);
    refreshNumber();
    Edit9Exit();
}

// Brings the equivalent and both texts in line with the amount just left. It does not call
// fetchRate, which belongs to XE5Exit; the words come last because they depend on the amounts
// above.
void TGLPaidoutCA::EE4Exit()
{
    zeroWhenEmpty(EE4);
    showAmount(EE4, CasaDecimalp);
    rateOrLocal(Edit8, cbbxcurr, false);
    const FormBoxes b = voucherBoxes();
    followRate(b);
    setWords(b);
}

void TGLPaidoutCA::Edit8Exit() { rateTyped(voucherBoxes()); }

void TGLPaidoutCA::Edit9Exit() { equivalentLeft(voucherBoxes()); }

void TGLPaidoutCA::refreshNumber() { proposeNumber(voucherBoxes(), NextPaidoutNo); }

// Proposes a number again on request. The currency has to be known first, since receipt numbers
// are kept by box and currency, as the lookup in B3Click shows.
void TGLPaidoutCA::SpeedButton1Click()
{
    if (cbbxcurr->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب اختيار نوع العملة اولا"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    refreshNumber();
}

// Collects the boxes into the record that is saved. The payment method comes from PaymentIndex and
// not from the text in cbb2, so that member has to be up to date before a save.
vouchers::NewPayment TGLPaidoutCA::gather() const
{
    vouchers::NewPayment n;
    gatherVoucher(n, voucherBoxes());
    n.proposedNo = L1->text();
    n.paymentType = PaymentIndex;
    return n;
}

// Checks the amount, saves, and passes the result on for printing. A failed save returns before
// xPaidoutNo and the reset, so the entries stay in the boxes for another try.
void TGLPaidoutCA::B1Click()
{
    // An amount typed or pasted that is no positive amount is refused
    // here; an empty one is the save's own refusal in its order.
    if (!EE4->text().trimmed().isEmpty() &&
        !positiveAmountOrSay(EE4, CasaDecimalp, QStringLiteral("يجب  تحديد المبلغ المصروف")))
        return;
    showKeptDate(DTP1);
    const vouchers::NewPayment n = gather();
    // Box and currency are kept apart from the boxes because B3Click looks the voucher up by them.
    // The box number is trimmed to give the bare key.
    zcurr = n.boxCurrency;
    zcasa = n.cashAccount.trimmed();
    vouchers::PaymentResult r = whileSaving(B1, [&] { return vouchers::savePayment(MF->context(), n); });
    if (!savedOrShown(this, B1, r))
        return;
    // The number the save returned, which may differ from the one proposed in L1.
    xPaidoutNo = core::sixDigits(r.numbers.returnNo);
    // The print and the reset go in as callbacks, and B3 goes along so that it can be offered
    // again when the print fails.
    afterSave(voucherBoxes(), xPaidoutNo, r.numbers, GenEntityNo, GenEntityMonth, GenSeqSn,
              [this] { return B3Click(); }, [this] { resetAfterSave(); }, B3);
}

// Prints the saved voucher and reports how that ended. Checked means that a check stopped it
// before anything went to the printer; otherwise printEnd translates the result of the print.
PrintEnd TGLPaidoutCA::B3Click()
{
    if (!readyToPrint(EE1, EE4, PaymentIndex, EE5, EE8))
        return PrintEnd::Checked;
    // Only a voucher the books hold is printed: the number the last save
    // took, of the box and currency it took it for.
    if (xPaidoutNo.isEmpty() ||
        !vouchers::paidoutNumberExists(MF->context(), xPaidoutNo.toLongLong(), zcurr, zcasa))
        return PrintEnd::Checked;
    vouchers::VoucherData v = vouchers::paymentVoucher(MF->context());
    // The print is filled from the boxes, so resetAfterSave must not run before it.
    fillNewPrint(v, voucherBoxes(), GenEntityNo, GenEntityMonth, GenSeqSn);
    v.auditMore1 = EE1->currentText();
    v.auditMore2 = EE6->currentText();
    return printEnd(vouchers::printVoucher(MF->context(), v));
}

// Prepares the form for the next voucher. The party kind, the date, the cash box and the statement
// are not touched, so a run of payments from one box needs less typing.
void TGLPaidoutCA::resetAfterSave()
{
    for (QLineEdit* e : {L1, EE4, Edit1, Edit2, Edit5, Edit8, Edit9, EE9})
        e->clear();
    syncing_ = true;
    for (QComboBox* b : {XE5, XE51, XE52, cbbxe83})
        b->setCurrentIndex(0);
    emptyAll({cbb2, cbb1, EE8, EE1, EE2, EE0});
    syncing_ = false;
    // Read again after the lists are back on row 0, so that the count belongs to the currency now
    // shown.
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    PaymentIndex = -1;
    Edit8->setText(kRateOne);
    // Needed because L1 was emptied above; the number proposed is for the box still selected.
    refreshNumber();
    B3->hide();
    B1->setEnabled(true);
}
