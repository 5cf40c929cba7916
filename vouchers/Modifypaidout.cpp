/*
 * Looks up a saved payment by branch, cash box, currency and number, then modifies, voids or
 * prints it. L1Exit loads it; show fills the boxes and keeps it in loaded_, without which B1Click
 * and B2Click refuse to run. Both gather the boxes again and pass them on together with loaded_,
 * so that the write has the old and the new state. B3Click previews from the boxes, and with
 * reprint_ set it first shows the loaded voucher again. The lists must be filled before a key is
 * looked up, the order openPayment keeps.
 */
#include "vouchers/Modifypaidout.h"

#include "ledger/tvAcc_Chart.h"
#include "platform/db/Db.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "shell/core/Audit.h"
#include "shell/core/Numbers.h"
#include "vouchers/CashFormParts.h"
#include "vouchers/VoucherPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

vui::FormRef<TModifypaidout> Modifypaidout;

using vouchers::PartyKind;
using namespace vouchers::form;

namespace {

QString notFound() { return QStringLiteral("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"); }

} // namespace

TModifypaidout::TModifypaidout(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Modifypaidout"));
    setWindowTitle(QStringLiteral("تعديل ايصال دفع"));

    makeKey(this, L1, ComboBox4, ComboBox5, EE6, EE7, XE7);
    makeKinds(this, RB1, RB2, RB3, QStringLiteral("حسابات"));
    RB3->setToolTip(QStringLiteral("حسابات عامة"));
    makeParty(this, EE1, EE2, EE0, SpeedButton2);
    XE5 = combo(this, "XE5");
    Edit5 = edit(this, "Edit5", 60);
    makeAmounts(this, EE4, Edit8, Edit9, Edit1, Edit6);
    cbb2 = combo(this, "cbb2");
    EE8 = combo(this, "EE8");
    EE8->lineEdit()->setMaxLength(150);  // the bank column's length
    EE9 = edit(this, "EE9", 45);
    EE5 = combo(this, "EE5");
    EE5->lineEdit()->setMaxLength(255);  // the statement column's length
    EE5->addItems(paymentStatements());
    DTP1 = documentDate(new vui::DateEdit(this));
    DTP1->setObjectName(QStringLiteral("DTP1"));
    Edit2 = edit(this, "Edit2");
    Edit2->setReadOnly(true);
    Edit3 = edit(this, "Edit3");
    Edit3->setReadOnly(true);
    Edit4 = edit(this, "Edit4");
    makeSaved(this, edtCompromise, chk2, edttag);
    CheckBox1 = check(this, "CheckBox1", QStringLiteral("طباعة الايصال"), true);
    makeChangeButtons(this, B1, B2, B3, B4);
    makeSavedLists(this, XE71, XE72, cbbXE73, XE77, cbbxe83, cbb1);

    FormRows rows(this);
    rows.add(QStringLiteral("الفرع"), {ComboBox4, ComboBox5});
    rows.add(QStringLiteral("في حساب"), {EE6, EE7, new QLabel(QStringLiteral("العملة"), this), XE7});
    LVoid = makeVoidMark(this);
    rows.add(QStringLiteral("رقم الايصال"), {L1, new QLabel(QStringLiteral("رقم المستند"), this), Edit2, LVoid});
    rows.add(QStringLiteral("التاريخ"), {DTP1, new QLabel(QStringLiteral("رقم القيد"), this), Edit3});
    rows.add(QStringLiteral("الجهـــة"), {EE1, EE2, EE0, SpeedButton2});
    rows.add(QStringLiteral("عملة الحساب"), {XE5, new QLabel(QStringLiteral("رمز الموظف"), this), Edit4});
    rows.addWide(QStringLiteral("صرف الى"), Edit5);
    rows.add(QStringLiteral("مبلغ قدره"), {EE4, new QLabel(QStringLiteral("س. الصرف"), this), Edit8});
    rows.addWide(QStringLiteral("بالحروف"), Edit1);
    rows.add(QStringLiteral("مايعادل"), {Edit9, Edit6});
    rows.add(QStringLiteral("نوع الصرف"), {cbb2});
    rows.add(QStringLiteral("رقم الصك"), {EE9, new QLabel(QStringLiteral("المصرف"), this), EE8});
    rows.addWide(QStringLiteral("البيــان"), EE5);
    rows.add(QStringLiteral("رقم التسوية"), {edtCompromise, chk2, edttag});
    rows.finish({RB1, RB2, RB3}, {CheckBox1, B1, B2, B3, B4});

    // The widget pointers are copied here, so every box must have been created above.
    const FormBoxes b = voucherBoxes();
    followPair(ComboBox4, ComboBox5, syncing_);
    followPair(EE6, EE7, syncing_);
    followParty(b, syncing_);
    follow(cbb2, {cbb1}, syncing_);
    // XE7 leads four parallel lists. Their rows must stay in step, as show reads the decimals from
    // cbbXE73 after choosing a currency in XE7.
    follow(XE7, {XE71, XE72, cbbXE73, XE77}, syncing_);
    follow(XE5, {cbbxe83}, syncing_);

    onKind(this, b, [this](PartyKind k) { RBClick(k); });
    vui::connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        // The chart offers accounts, which fit only the third kind of payee.
        if (RB3->isChecked())
            TtvAcc_Chart::ShowPicker(13, this);
    });
    wireChangeButtons(this, B1, [this] { B1Click(); }, B2, [this] { B2Click(); }, B3, [this] { B3Click(); }, B4,
                      PopupMenu1, Esc1);

    // A number or name typed into either box of a pair (the branch, the
    // cash box) chooses its entry, and the other box follows, before the
    // pair is checked.
    vui::onExit(EE6, [this] {
        chooseTyped(EE6);
        EE6Exit();
    });
    vui::onExit(EE7, [this] {
        chooseTyped(EE7);
        EE6Exit();
    });
    vui::onExit(ComboBox4, [this] {
        chooseTyped(ComboBox4);
        ComboBox4Exit();
    });
    vui::onExit(ComboBox5, [this] {
        chooseTyped(ComboBox5);
        ComboBox4Exit();
    });
    onPartyExit(b, [this](QComboBox* box) { partyExit(box); });
    onSavedExits(this, XE5, &TModifypaidout::XE5Exit);
    dropDownWhenEntered(cbb2);
    numberKeys(b, savedBoxes());
    amountKeys(EE4);
    moveOnEnter(ComboBox4, EE6);
    moveOnEnter(ComboBox5, EE6);
    moveOnEnter(EE6, XE7);
    moveOnEnter(EE7, XE7);
    moveOnEnter(XE7, L1);
    moveOnEnter(EE1, Edit5);
    moveOnEnter(Edit5, EE4);
    moveOnEnter(EE2, Edit5);
    moveOnEnter(EE0, Edit5);
    moveOnEnter(EE4, cbb2);
    moveOnEnter(Edit8, cbb2);
    moveOnEnter(Edit9, cbb2);
    chequeOnEnter(cbb2, b, EE9);
    moveOnEnter(EE9, EE8);
    moveOnEnter(edttag, EE8);
    moveOnEnter(EE8, EE5);
    moveOnEnter(EE5, B1);
    vui::selectWhenEntered(this);
}

void TModifypaidout::FormShow()
{
    const core::Context& ctx = MF->context();
    // A voucher kept from an earlier showing must not be modified or voided through the freshly
    // filled boxes.
    loaded_.reset();
    loadChangeLists(ctx, DTP1, syncing_, ComboBox4, ComboBox5, cbb1, cbb2, EE6, EE7,
                    {XE7, XE71, XE72, cbbXE73, XE77, XE5, cbbxe83});
    // The five lists are set one by one because syncing_ is lowered only afterwards, so none of
    // them is left to follow XE7.
    for (QComboBox* c : {XE7, XE71, XE72, cbbXE73, XE77})
        c->setCurrentIndex(0);
    // The account currency belongs to a voucher, so none is chosen until one is loaded.
    XE5->setCurrentIndex(-1);
    syncing_ = false;
    EE5->setCurrentIndex(0);
    Edit8->setReadOnly(!ctx.rights.CanModifyxRate);
}

// Runs the lookup for the typed number. A negative result from typedNumber ends it at once, and
// the voucher already on screen stays loaded.
void TModifypaidout::L1Exit()
{
    const qint64 number = typedNumber(L1);
    if (number < 0)
        return;
    // The number alone does not name a payment; branch, currency and cash box are part of the key.
    // An empty branch box gives branch 0.
    const vouchers::PaymentKey key{ComboBox4->currentText().trimmed().toInt(), XE7->currentText(),
                                   EE6->currentText().trimmed(), number};
    auto r = vouchers::loadPayment(MF->context(), key, reprint_);
    if (!vui::showOutcome(this, r, {[](const QString&) { return vui::MsgType::Error; }})) {
        // Without this, a failed lookup would leave the earlier voucher open to change. If 15 is
        // on screen and 99 is not found, B1Click now refuses instead of writing 15 while L1 says
        // 99.
        loaded_.reset();
        // A reprint never shows one voucher under another's number.
        if (reprint_)
            clearVoucher();
        return;
    }
    show(r.numbers);
}

// Puts a loaded payment into the boxes. The order matters: party lists, currencies, decimals, then
// the amounts that are shown with those decimals, and last the snapshot for comparing.
void TModifypaidout::show(const vouchers::LoadedPayment& l)
{
    const vouchers::PaymentBoxes& b = l.shown;
    syncing_ = true;
    (b.kind == PartyKind::Customer ? RB1 : b.kind == PartyKind::Vendor ? RB2 : RB3)->setChecked(true);
    SpeedButton2->setEnabled(b.kind == PartyKind::Other && !reprint_);
    // The parties of its kind to choose from, the voucher's own among them
    // whatever the lists hold now (a vendor no longer active, an account
    // left out of the list).
    for (QComboBox* c : {EE1, EE2, EE0})
        c->clear();
    if (!reprint_)
        vouchers::form::loadParties(b.kind, EE1, EE2, EE0);
    // Account and code must both match on the same row; the name is not compared. In a reprint the
    // lists are empty, so the voucher's own party is always the one added below.
    int party = -1;
    for (int i = 0; i < EE0->count() && party < 0; ++i)
        if (EE0->itemText(i) == b.partyAccount && EE1->itemText(i) == b.partyCode)
            party = i;
    // Adding to all three lists keeps them parallel. With 3 parties and no match, the new one
    // makes 4 and party becomes row 3.
    if (party < 0) {
        EE1->addItem(b.partyCode);
        EE2->addItem(b.partyName);
        EE0->addItem(b.partyAccount);
        party = EE0->count() - 1;
    }
    for (QComboBox* c : {EE1, EE2, EE0})
        c->setCurrentIndex(party);
    // Lowered before the currencies are chosen, so that the hidden lists follow XE7 and XE5. Still
    // raised, it could leave the decimals below to be read from the former currency's rows.
    syncing_ = false;
    chooseText(XE7, b.boxCurrency);
    chooseText(XE5, b.accountCurrency);
    // Set before showLoaded, which gets these members by address through voucherBoxes.
    CasaDecimalp = cbbXE73->currentText().toInt();
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    showLoaded(voucherBoxes(), savedBoxes(), b, b);
    chooseText(EE6, b.cashAccount);
    Edit1->setText(inWords(b.amount, b.boxCurrency));
    Edit6->setText(inWords(b.equivalent, b.accountCurrency));
    GenSeqSn = l.seqsn;
    loaded_ = l;
    LVoid->setVisible(l.voided);
    // What the boxes show now is what a modification compares with.
    loaded_->shown = gather();
    focusAfterLoad(EE1, B3, reprint_);
}

// Positional, in the order of FormBoxes. Here Edit1 holds the amount in words and Edit6 the
// equivalent; the new receipt uses Edit2 and Edit1 for them, so the two lists cannot be copied
// from one another.
FormBoxes TModifypaidout::voucherBoxes() const
{
    return {RB1, RB2, RB3, L1, DTP1, EE6, EE7, XE7, EE1, EE2, EE0, XE5, Edit5, EE4, &CasaDecimalp,
            Edit8, Edit9, &VendAgentDecimalP, Edit1, Edit6, cbb2, cbb1, EE8, EE9, EE5};
}

SavedBoxes TModifypaidout::savedBoxes() const { return {Edit2, Edit3, Edit4, edtCompromise, chk2, edttag}; }

// A payee chosen anew comes from the new payment's lists; the voucher's own
// party, whatever those hold now, is added on a load (show).
void TModifypaidout::RBClick(PartyKind k)
{
    loadKind(voucherBoxes(), SpeedButton2, k, syncing_, {}, PartyList::Payees);
}

// An entry outside the list is reported, then all three boxes are emptied. For other accounts the
// length is tested as well: an account of 4 characters such as 1101 is emptied without a message
// here, while 11010 stays.
void TModifypaidout::partyExit(QComboBox* box)
{
    if (!box->currentText().isEmpty() && !inList(box)) {
        vui::messageDlg(QStringLiteral("هذا الرقم غير موجود"), vui::MsgType::Error, vui::mbOK);
        emptyQuietly({EE1, EE2, EE0}, syncing_);
    }
    // A heading of the chart is no account to pay.
    if (RB3->isChecked() && !EE0->currentText().isEmpty() && EE0->currentText().size() <= 4)
        emptyQuietly({EE1, EE2, EE0}, syncing_);
}

// Number and name must both be listed. If not, both are emptied, so the lookup key never takes a
// number that belongs to another name.
void TModifypaidout::EE6Exit()
{
    if (EE6->currentText().isEmpty() && EE7->currentText().isEmpty())
        return;
    if (inList(EE6) && inList(EE7))
        return;
    emptyQuietly({EE6, EE7}, syncing_);
}

// Shared by both branch boxes. An empty branch number passes without a message; an unknown entry
// empties the pair after one.
void TModifypaidout::ComboBox4Exit()
{
    if (ComboBox4->currentText().isEmpty() || (inList(ComboBox4) && inList(ComboBox5)))
        return;
    vui::messageDlg(QStringLiteral("هذا الادخال غير موجود"), vui::MsgType::Error, vui::mbOK);
    emptyQuietly({ComboBox4, ComboBox5}, syncing_);
}

// The words are written again only when amountLeft reports true.
void TModifypaidout::EE4Exit()
{
    if (amountLeft({EE4, CasaDecimalp, Edit8, Edit9, VendAgentDecimalP, Edit1, XE7, XE77}))
        setWords(voucherBoxes());
}

void TModifypaidout::Edit8Exit() { rateTyped(voucherBoxes()); }

void TModifypaidout::Edit9Exit() { equivalentLeft(voucherBoxes()); }

// Brings amount, rate and words into step after either currency is left. An unlisted currency
// clears the rate and sets the amount to 0, so that neither outlasts the currency it was entered
// for.
void TModifypaidout::currencyStep(bool boxCurrency)
{
    QComboBox* box = boxCurrency ? XE7 : XE5;
    if (!box->currentText().isEmpty() && !inList(box)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        if (boxCurrency)
            emptyAll({XE7, XE77});
        Edit8->clear();
        EE4->setText(QStringLiteral("0"));
    }
    zeroWhenEmpty(EE4);
    showAmount(EE4, CasaDecimalp);
    rateOrLocal(Edit8, XE7, true);
    // Must come before the rate steps, because the boxes passed to them point at this member.
    if (!boxCurrency)
        VendAgentDecimalP = cbbxe83->currentText().toInt();
    const FormBoxes b = voucherBoxes();
    fetchRate(b);
    followRate(b);
    setWords(b);
    if (boxCurrency)
        EE4Exit();
}

namespace {

// The payment's checks before a modification or a void (a box left empty,
// no payment method) stop the operator as errors, as every other refusal
// of these two does.
template <class Result>
void asError(Result& r)
{
    // Only the reason Check is raised to an error; another refusal keeps the severity it came
    // with. It has to happen before the result goes to showOutcome.
    if (r.refused() && r.template reasonAs<vouchers::PaymentRefusal>() == vouchers::PaymentRefusal::Check)
        r.severity = core::Severity::Error;
}

} // namespace

// Run after a successful modification and its print. With loaded_ empty, pressing B1 again is
// refused until another voucher is looked up.
void TModifypaidout::clearAll()
{
    // The branch and the currency stay for the next voucher looked up.
    emptyForm(this, DTP1, syncing_, {ComboBox4, ComboBox5, XE7, XE71, XE72, cbbXE73, XE77});
    GenSeqSn = 0;
    loaded_.reset();
}

void TModifypaidout::B1Click()
{
    if (!loadedOrSay(loaded_.has_value(), notFound(), vui::MsgType::Error))
        return;
    const vouchers::PaymentBoxes now = gather();
    // B3Click tests PaymentIndex before printing, so it takes the method as it stands now.
    PaymentIndex = now.paymentType;
    // Lives to the end of the function, so it spans the write, its messages and the preview.
    const DisabledWhile writing(B1);
    core::Outcome<vouchers::ModifiedPayment> r = vouchers::modifyPayment(MF->context(), *loaded_, now);
    asError(r);
    if (!vui::showOutcome(this, r, {[](const QString&) { return vui::MsgType::Error; }}))
        return;
    // The voucher as written, for the print.
    L1->setText(core::sixDigits(r.numbers.returnNo));
    Edit3->setText(QString::number(r.numbers.entry.entityNo));
    // Has to come before clearAll, which empties the boxes, GenSeqSn and loaded_, all of them read
    // by the print.
    if (CheckBox1->isChecked())
        B3Click();
    clearAll();
    L1->setFocus();
}

// Reads the boxes into the same structure that show stored as the loaded state. Since both sides
// pass through here, rounding done by the boxes is in both and does not look like a change by the
// operator.
vouchers::PaymentBoxes TModifypaidout::gather() const
{
    vouchers::PaymentBoxes b;
    const FormBoxes boxes = voucherBoxes();
    gatherVoucher(b, boxes);
    b.branch = ComboBox4->currentText().trimmed().toInt();
    b.number = L1->text();
    b.paymentType = methodOf(boxes);
    gatherSaved(b, boxes, savedBoxes());
    return b;
}

// Voids the loaded voucher after the questions voidPayment asks. If the operator declines or the
// void is refused, the boxes and loaded_ stay as they were.
void TModifypaidout::B2Click()
{
    if (!loadedOrSay(loaded_.has_value(), notFound(), vui::MsgType::Error))
        return;
    const vouchers::PaymentBoxes now = gather();
    PaymentIndex = now.paymentType;
    core::Outcome<> r = vouchers::voidPayment(MF->context(), *loaded_, now);
    asError(r);
    // The void's own question is a confirmation; one about what is stored
    // is an error.
    const auto askType = [](const QString& question) {
        // The confirmation is recognised by its opening words alone. If that question is reworded
        // where it is asked, this text must change with it, or it will appear as an error.
        return question.startsWith(QStringLiteral("هل أنت متأكد")) ? vui::MsgType::Confirmation : vui::MsgType::Error;
    };
    if (!vui::showOutcome(this, r, {askType}))
        return;
    // The key stays for the next number; the voucher's boxes empty.
    emptyQuietly({EE1, EE2, EE0, EE6, EE7}, syncing_);
    for (QLineEdit* e : {Edit3, Edit5, Edit4, EE4, L1, Edit1})
        e->clear();
    for (QComboBox* c : {EE5, EE8})
        c->setEditText(QString());
    EE9->clear();
    // Dropped before the completion message, so the voided voucher is no longer held while that is
    // on screen.
    loaded_.reset();
    vui::showCompletion(r);
    L1->setFocus();
}

// Empties the voucher but leaves the whole key, including the cash box and L1, so the operator can
// see which number was not found and correct it. The caller has already dropped loaded_.
void TModifypaidout::clearVoucher()
{
    LVoid->hide();
    emptyVoucher(this, {ComboBox4, ComboBox5, EE6, EE7, XE7, XE71, XE72, cbbXE73, XE77, L1}, chk2, syncing_);
    GenSeqSn = 0;
}

// Serves the print button, the print after a modification and the reprint. The last argument of
// readyToPrint tells it whether this is a reprint.
void TModifypaidout::B3Click()
{
    if (!readyToPrint(EE1, EE4, PaymentIndex, EE5, EE8, !reprint_))
        return;
    // A reprint prints the voucher as it was found.
    if (reprint_) {
        if (!loaded_)
            return;
        // show assigns to loaded_ and then replaces its snapshot, so it is given a copy and not a
        // reference into the member it is changing. Showing the voucher again also drops whatever
        // was altered in the boxes since the load.
        const vouchers::LoadedPayment stored = *loaded_;
        show(stored);
    }
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    vouchers::VoucherData v = vouchers::paymentVoucher(ctx);
    fillSavedPrint(v, voucherBoxes(), savedBoxes(), true, reprint_);
    v.voided = loaded_ && loaded_->voided;
    v.branch = mf->GenBranchName;
    v.seqsn = GenSeqSn;
    // The preview first; its audit row when the preview is closed.
    vrep::preview(vrep::render(vouchers::voucherReport(ctx, v)), this);
    // The key in the audit row is cash box and number joined by a dash: box 12 and number 345 give
    // 12-345. After a modification L1 already holds the number returned by the write.
    core::WriteTrace(ctx, QStringLiteral("اعادة طباعة ايصال دفع"), EE6->currentText().trimmed() + QLatin1Char('-') + L1->text(),
                     EE2->currentText(), EE4->text(), QString::number(GenSeqSn));
}

bool TModifypaidout::FormKeyDown(QKeyEvent* event) { return escCloses(this, event); }

// Opens the form on one payment, owned by MF as its parent. The form is returned even when the
// lookup fails; L1Exit has then shown the reason.
TModifypaidout* openPayment(const vouchers::PaymentKey& key)
{
    auto* f = new TModifypaidout(MF);
    Modifypaidout = f;
    // Shown first, because FormShow fills the lists that the key is chosen from and would also
    // reset a voucher loaded earlier.
    f->showEmbedded();
    f->ComboBox4->setCurrentIndex(f->ComboBox4->findText(QString::number(key.officeId)));
    chooseBox(f->EE6, key.cashAccount);
    chooseListed(f->XE7, key.currency);
    f->L1->setText(QString::number(key.number));
    // Called by hand, as setting the text does not count as leaving the box.
    f->L1Exit();
    return f;
}
