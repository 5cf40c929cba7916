/*
 * Looks up a saved receipt, shows it in editable boxes, and hands a change, a void or a print to
 * the voucher functions. L1Exit builds the key from the branch, box, currency and number boxes; a
 * successful load goes to show(), which fills the boxes and keeps a snapshot in loaded_. B1Click
 * and B2Click send that snapshot together with gather(), so both refuse to run until a load has
 * succeeded. Boxes that mirror each other move under the shared syncing_ flag, and reprint_
 * changes how a failed load and a print behave.
 */
#include "vouchers/GLModifyRecepit.h"

#include "ledger/tvAcc_Chart.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/Numbers.h"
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

vui::FormRef<TGLModifyRecepit> GLModifyRecepit;

using vouchers::PartyKind;
using namespace vouchers::form;

// Creates the boxes, then the rows, then the wiring. That order matters because voucherBoxes()
// copies the widget pointers: called before the boxes exist, it would hand unset pointers to the
// helpers that connect them.
TGLModifyRecepit::TGLModifyRecepit(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("GLModifyRecepit"));
    setWindowTitle(QStringLiteral("تعديل ايصال قبض"));

    makeKey(this, L1, ComboBox4, ComboBox5, EE6, EE7, XE7);
    makeKinds(this, RB1, RB2, RB3);
    makeParty(this, EE1, EE2, EE0, SpeedButton2);
    xe8 = combo(this, "xe8");
    makeAmounts(this, EE4, Edit8, Edit9, Edit1, Edit6);
    Edit5 = edit(this, "Edit5", 60);
    cbb2 = combo(this, "cbb2");
    EE8 = combo(this, "EE8");
    EE8->lineEdit()->setMaxLength(150);  // the bank column's length
    EE8->addItems({QStringLiteral("مصرف الجمهورية"), QStringLiteral("مصرف الوحدة"), QStringLiteral("مصرف الصحاري"),
                   QStringLiteral("مصرف التجارة والتنمية"), QStringLiteral("المصرف التجاري الوطني"),
                   QStringLiteral("مصرف شمال افريقيا"), QStringLiteral("مصرف الامان"),
                   QStringLiteral("مصرف المتوسط"), QStringLiteral("مصرف الواحة"), QStringLiteral("المصرف الاسلامي الليبي")});
    // Qt makes the first item current when items are added to an empty combo box, so the index is
    // reset to keep a bank from being chosen by default.
    EE8->setCurrentIndex(-1);
    EE9 = edit(this, "EE9", 45);
    Edit7 = edit(this, "Edit7", 25);
    DTP1 = documentDate(new vui::DateEdit(this));
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2 = documentDate(new vui::DateEdit(this));
    DTP2->setObjectName(QStringLiteral("DTP2"));
    Edit2 = edit(this, "Edit2");
    Edit3 = edit(this, "Edit3");
    Edit4 = edit(this, "Edit4");
    EE5 = combo(this, "EE5");
    EE5->lineEdit()->setMaxLength(255);  // the statement column's length
    EE5->addItems(receiptStatements());
    EE5->setCurrentIndex(-1);
    makeSaved(this, edtCompromise, chk2, edttag);
    chk1 = check(this, "chk1", QStringLiteral("طباعة الايصال"), true);
    makeChangeButtons(this, B1, B2, B3, B4);
    makeSavedLists(this, XE71, XE72, cbbXE73, XE77, cbbxe83, cbb1);

    FormRows rows(this);
    rows.add(QStringLiteral("الفرع"), {ComboBox4, ComboBox5});
    rows.add(QStringLiteral("في حساب"), {EE6, EE7, XE7});
    LVoid = makeVoidMark(this);
    rows.add(QStringLiteral("رقم الايصال"), {L1, new QLabel(QStringLiteral("رقم المستند"), this), Edit2, LVoid});
    rows.add(QStringLiteral("التاريخ"), {DTP1, new QLabel(QStringLiteral("رقم القيد"), this), Edit3});
    rows.add(QStringLiteral("الجهـــة"), {EE1, EE2, EE0, SpeedButton2});
    rows.add(QStringLiteral(" عملة الحساب"), {xe8, new QLabel(QStringLiteral("رمز الموظف"), this), Edit4});
    rows.addWide(QStringLiteral("استلمت من"), Edit5);
    rows.add(QStringLiteral("سعر الصرف"), {Edit8});
    rows.add(QStringLiteral("مبلغ وقدره"), {EE4, new QLabel(QStringLiteral("مايعادل"), this), Edit9});
    rows.addWide(QStringLiteral("بالحروف"), Edit1);
    rows.addWide(QStringLiteral("مايعادل"), Edit6);
    rows.add(QStringLiteral("طريقة القبض"), {cbb2});
    rows.add(QStringLiteral("المصرف"), {EE8, new QLabel(QStringLiteral("رقم الصك"), this), EE9});
    rows.add(QStringLiteral("رقم الحساب"), {Edit7});
    rows.add(QStringLiteral("تاريخ الاستحقاق"), {DTP2});
    rows.addWide(QStringLiteral("البيـان"), EE5);
    rows.add(QStringLiteral("رقم التسوية"), {edtCompromise, chk2, edttag});
    rows.finish({RB1, RB2, RB3}, {chk1, B1, B2, B3, B4});

    const FormBoxes b = voucherBoxes();
    followPair(ComboBox4, ComboBox5, syncing_);
    followPair(EE6, EE7, syncing_);
    followParty(b, syncing_);
    follow(cbb2, {cbb1}, syncing_);
    follow(xe8, {cbbxe83}, syncing_);
    // XE7 has a handler of its own because show() and openReceipt() also call XE7Change directly
    // after setting the currency.
    vui::connect(XE7, &QComboBox::currentIndexChanged, this, [this] { XE7Change(); });
    trackMethod(this, b, PaymentIndex);

    onKind(this, b, [this](PartyKind k) { RBClick(k); });
    vui::connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    wireChangeButtons(this, B1, [this] { B1Click(); }, B2, [this] { B2Click(); }, B3, [this] { B3Click(); }, B4,
                      PopupMenu1, Esc1);

    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { EE7Exit(); });
    vui::onExit(ComboBox4, [this] { ComboBox4Exit(); });
    // The branch name goes straight to pairExit; the other three boxes of the two pairs have named
    // exit methods, and openReceipt() calls one of them itself.
    vui::onExit(ComboBox5, [this] { pairExit(ComboBox4, ComboBox5, ComboBox5); });
    onPartyExit(b, [this](QComboBox* box) { partyExit(box); });
    onSavedExits(this, xe8, &TGLModifyRecepit::xe8Exit);
    dropDownWhenEntered(cbb2);

    numberKeys(b, savedBoxes());
    amountKeys(EE4);
    amountKeys(Edit9);
    // Enter follows its own path, not the tab order: EE1 jumps over the name and account to Edit5,
    // then EE4, then cbb2. Edit9 leads to cbb2 as well, and the path ends at EE5 and B1.
    moveOnEnter(EE1, Edit5);
    moveOnEnter(EE2, EE0);
    moveOnEnter(EE6, L1);
    moveOnEnter(XE7, L1);
    moveOnEnter(Edit5, EE4);
    moveOnEnter(Edit6, EE4);
    moveOnEnter(EE4, cbb2);
    moveOnEnter(Edit9, cbb2);
    chequeOnEnter(cbb2, b, EE8);
    moveOnEnter(EE8, EE9);
    for (QWidget* box : std::initializer_list<QWidget*>{EE9, Edit7, edttag})
        moveOnEnter(box, EE5);
    moveOnEnter(EE5, B1);
    vui::selectWhenEntered(this);
}

void TGLModifyRecepit::FormShow()
{
    const core::Context& ctx = MF->context();
    // A form shown again must not modify or void the voucher of its previous showing, so the
    // snapshot goes before anything else is loaded.
    loaded_.reset();
    loadChangeLists(ctx, DTP1, syncing_, ComboBox4, ComboBox5, cbb1, cbb2, EE6, EE7,
                    {XE7, XE71, XE72, cbbXE73, XE77, xe8, cbbxe83});
    for (QComboBox* c : {XE7, XE71, XE72, cbbXE73, XE77, cbbxe83})
        c->setCurrentIndex(0);
    // The cash box and the payment method start unselected, while the currency lists above start
    // together on row 0.
    for (QComboBox* c : {EE6, EE7, cbb1, cbb2})
        c->setCurrentIndex(-1);
    // XE7Change does nothing while this flag is up, so it has to be down before a currency is
    // picked.
    syncing_ = false;
    Edit8->setReadOnly(!ctx.rights.CanModifyxRate);
    L1->setReadOnly(false);
    EE6->setFocus();
}

FormBoxes TGLModifyRecepit::voucherBoxes() const
{
    // The values are matched by position, so swapping two neighbours of the same type would still
    // compile and mix up their contents. The decimal counts go in by address, which lets a helper
    // see the count of the currency chosen later.
    return {RB1, RB2, RB3, L1, DTP1, EE6, EE7, XE7, EE1, EE2, EE0, xe8, Edit5, EE4, &CasaDecimalp,
            Edit8, Edit9, &VendAgentDecimalP, Edit1, Edit6, cbb2, cbb1, EE8, EE9, EE5};
}

SavedBoxes TGLModifyRecepit::savedBoxes() const { return {Edit2, Edit3, Edit4, edtCompromise, chk2, edttag}; }

// Runs on a click and also from show(), which needs the party lists of the voucher's kind before
// it can choose the party. Focus goes to the party code for vendors and to the cash box for the
// other kinds.
void TGLModifyRecepit::RBClick(PartyKind k)
{
    loadKind(voucherBoxes(), SpeedButton2, k, syncing_);
    (k == PartyKind::Vendor ? static_cast<QWidget*>(EE1) : EE6)->setFocus();
}

void TGLModifyRecepit::SpeedButton2Click()
{
    if (RB3->isChecked())
        TtvAcc_Chart::ShowPicker(12, this);
}

// Checks the box just left against its own list. A refused entry empties both boxes of the pair,
// so an unknown box number in EE6 does not leave the old name standing in EE7. An empty box passes
// without a message.
void TGLModifyRecepit::pairExit(QComboBox* a, QComboBox* b, QComboBox* left)
{
    if (left->currentText().isEmpty() || inList(left))
        return;
    vui::messageDlg(QStringLiteral("هذا الادخال غير موجود"), vui::MsgType::Error, vui::mbOK);
    emptyQuietly({a, b}, syncing_);
}

void TGLModifyRecepit::EE6Exit() { pairExit(EE6, EE7, EE6); }
void TGLModifyRecepit::EE7Exit() { pairExit(EE6, EE7, EE7); }
void TGLModifyRecepit::ComboBox4Exit() { pairExit(ComboBox4, ComboBox5, ComboBox4); }

// Checks the party box just left, with two length rules that apply only to other accounts. An
// unknown entry is reported and empties all three boxes; the length rules empty only the name and
// account, and do so silently.
void TGLModifyRecepit::partyExit(QComboBox* box)
{
    const bool other = kindOf(voucherBoxes()) == PartyKind::Other;
    // Three characters or fewer in the code box skip the list check: "12" stays in EE1 while EE2
    // and EE0 are emptied, whereas "1234" goes on to the check below.
    if (box == EE1 && other && EE1->currentText().size() <= 3) {
        emptyQuietly({EE2, EE0}, syncing_);
        return;
    }
    if (!box->currentText().isEmpty() && !inList(box)) {
        vui::messageDlg(QStringLiteral("هذا الرقم غير موجود"), vui::MsgType::Error, vui::mbOK);
        emptyQuietly({EE1, EE2, EE0}, syncing_);
    }
    // Reached from the name or account box: an account of four characters or fewer, an empty one
    // included, is dropped together with its name, while the code stays.
    if (box != EE1 && other && EE0->currentText().size() <= 4)
        emptyQuietly({EE2, EE0}, syncing_);
}

// Copies the row of XE7 to the four hidden lists, which hold the other facts of the same currency
// on the same row. The flag is raised during the copy so that a nested call returns at once.
void TGLModifyRecepit::XE7Change()
{
    if (syncing_)
        return;
    syncing_ = true;
    for (QComboBox* c : {XE71, XE72, cbbXE73, XE77})
        c->setCurrentIndex(XE7->currentIndex());
    syncing_ = false;
}

void TGLModifyRecepit::L1Exit()
{
    const qint64 number = typedNumber(L1);
    // A negative result ends the exit before any search, so neither the boxes nor the snapshot
    // change.
    if (number < 0)
        return;
    const vouchers::ReceiptKey key{ComboBox4->currentText().toInt(), XE7->currentText(), EE6->currentText().trimmed(),
                                   number};
    // A voucher without its ledger row asks whether to write the row again.
    auto r = vouchers::loadReceipt(MF->context(), key, ComboBox5->currentText(), reprint_);
    if (!vui::showOutcome(this, r, {[](const QString&) { return vui::MsgType::Error; }, false})) {
        // Without a snapshot B1Click and B2Click refuse, so a failed search cannot be followed by
        // a change to the voucher found before it. The ordinary form leaves its boxes as they are.
        loaded_.reset();
        // A reprint never shows one voucher under another's number.
        if (reprint_)
            clearVoucher();
        return;
    }
    show(r.numbers);
    if (reprint_ && !r.numbers.ledgerMissing.isEmpty())
        vui::messageDlg(r.numbers.ledgerMissing, vui::MsgType::Error, vui::mbOK);
}

// Fills the boxes from a loaded voucher in a fixed order: the kind first, because it loads the
// party lists; then the currencies and their decimals, which the amounts depend on; then the
// party, the cash box and the words. The snapshot is taken last, once the boxes have settled.
void TGLModifyRecepit::show(const vouchers::LoadedReceipt& l)
{
    const vouchers::NewReceipt& n = l.shown.voucher;
    QRadioButton* kindBox = n.kind == PartyKind::Customer ? RB1 : n.kind == PartyKind::Vendor ? RB2 : RB3;
    kindBox->setChecked(true);
    RBClick(n.kind);
    // A voucher without a valid due date shows its own date there, since a date box cannot be left
    // blank by an invalid date.
    DTP2->setDate(n.dueDate.isValid() ? n.dueDate : n.date);
    chooseText(XE7, n.boxCurrency);
    // Qt sends no index change when the chosen row is already current, so the hidden lists are
    // brought into step by a direct call. The decimals read below come from one of them.
    XE7Change();
    chooseText(xe8, n.accountCurrency);
    CasaDecimalp = cbbXE73->currentText().toInt();
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    const FormBoxes b = voucherBoxes();
    showLoaded(b, savedBoxes(), n, l.shown);
    Edit7->setText(n.clientBankAccount);
    chooseText(EE0, n.partyAccount);
    // Choosing the account may already have brought its code along; the code is chosen separately
    // only when the two still differ.
    if (EE1->currentText() != n.partyCode)
        chooseText(EE1, n.partyCode);
    chooseText(EE6, n.cashAccount);
    GenSeqSn = l.seqsn;
    setWords(b);
    loaded_ = l;
    LVoid->setVisible(l.voided);
    // What the boxes show now is what a modification compares with.
    loaded_->shown = gather();
    focusAfterLoad(EE1, B3, reprint_);
}

// Serves the exits of both currency boxes. Both check the entry, reformat the amount, fetch the
// rate, apply it and rewrite the words; the box currency then finishes through EE4Exit, and the
// account currency through Edit9Exit.
void TGLModifyRecepit::currencyStep(bool boxCurrency)
{
    QComboBox* box = boxCurrency ? XE7 : xe8;
    if (!box->currentText().isEmpty() && !inList(box)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        // A refused box currency also clears the rate and sets the amount to 0, as both were
        // entered for that currency. A refused account currency only loses its own selection.
        if (boxCurrency) {
            emptyAll({XE7, XE77});
            Edit8->clear();
            EE4->setText(QStringLiteral("0"));
        } else {
            xe8->setCurrentIndex(-1);
        }
    }
    zeroWhenEmpty(EE4);
    showAmount(EE4, CasaDecimalp);
    if (!boxCurrency)
        rateOrLocal(Edit8, XE7, true);
    const FormBoxes b = voucherBoxes();
    // The rate is fetched before it is applied, and the words come last so that they spell the
    // amounts the rate has produced.
    fetchRate(b);
    followRate(b);
    setWords(b);
    if (boxCurrency) {
        EE4Exit();
    } else {
        // The number a new receipt of this box would take; the modification
        // decides the number it keeps.
        if (!EE6->currentText().trimmed().isEmpty() && !XE7->currentText().isEmpty())
            L1->setText(NextReceiptNo(MF->GenOfficeID, XE7->currentText(), EE6->currentText().trimmed()));
        Edit9Exit();
    }
}

// The words are rewritten only when amountLeft reports true for the amount just left.
void TGLModifyRecepit::EE4Exit()
{
    if (amountLeft({EE4, CasaDecimalp, Edit8, Edit9, VendAgentDecimalP, Edit1, XE7, XE77}))
        setWords(voucherBoxes());
}

// The account currency is checked again here because the rate fetched below depends on it. Unlike
// currencyStep, this exit passes ctx.places when it formats the amount and applies the rate.
void TGLModifyRecepit::Edit8Exit()
{
    const core::Context& ctx = MF->context();
    if (!xe8->currentText().isEmpty() && !inList(xe8)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        xe8->setCurrentIndex(-1);
    }
    zeroWhenEmpty(EE4);
    showAmount(EE4, CasaDecimalp, ctx.places);
    rateOrLocal(Edit8, XE7, true);
    const FormBoxes b = voucherBoxes();
    fetchRate(b);
    followRate(b, ctx.places);
}

void TGLModifyRecepit::Edit9Exit() { equivalentLeft(voucherBoxes()); }

// Reads the boxes without changing them. Both the snapshot in show() and the modification in
// B1Click come from here, so the two have passed through the same conversions and can be compared
// field by field. A new editable box has to be read here to take part in that comparison.
vouchers::ReceiptBoxes TGLModifyRecepit::gather() const
{
    vouchers::ReceiptBoxes b;
    vouchers::NewReceipt& n = b.voucher;
    gatherVoucher(n, voucherBoxes());
    n.proposedNo = L1->text();
    n.dueDate = DTP2->date();
    n.paymentType = PaymentIndex;
    n.clientBankAccount = Edit7->text();
    b.branch = ComboBox4->currentText().toInt();
    gatherSaved(b, voucherBoxes(), savedBoxes());
    return b;
}

void TGLModifyRecepit::clearAll()
{
    // The branch and the currency stay for the next voucher looked up.
    emptyForm(this, DTP1, syncing_, {ComboBox4, ComboBox5, XE7, XE71, XE72, cbbXE73, XE77});
    // The method index returns to its starting value, and with the snapshot gone B1 and B2 refuse
    // until the next load.
    PaymentIndex = -1;
    loaded_.reset();
}

// Empties the voucher but keeps the whole lookup key, the number in L1 included, so a mistyped
// number can be corrected in place. It leaves loaded_ to its caller, which has already reset it.
void TGLModifyRecepit::clearVoucher()
{
    LVoid->hide();
    emptyVoucher(this, {ComboBox4, ComboBox5, EE6, EE7, XE7, XE71, XE72, cbbXE73, XE77, L1}, chk2, syncing_);
    PaymentIndex = -1;
    GenSeqSn = 0;
}

// Writes the modification, prints it and clears the form for the next lookup. A refused write
// returns early, leaving the boxes and the snapshot as they were so the user can correct the entry
// and try again.
void TGLModifyRecepit::B1Click()
{
    if (!loadedOrSay(loaded_.has_value(), QStringLiteral("رقم الايصال تم ادخاله بصورة غير صحيحة"),
                     vui::MsgType::Warning))
        return;
    // Lives to the end of the method, so it spans the print and the clearing as well as the write.
    const DisabledWhile writing(B1);
    core::Outcome<vouchers::ModifiedReceipt> r = vouchers::modifyReceipt(MF->context(), *loaded_, gather());
    if (!vui::showOutcome(this, r, {[](const QString&) { return vui::MsgType::Error; }}))
        return;
    // The number and entry the voucher was written under, for the print.
    L1->setText(core::sixDigits(r.numbers.receiptNo));
    Edit3->setText(QString::number(r.numbers.entry.entityNo));
    // The print reads the boxes, so it has to come before clearAll empties them.
    B3Click();
    clearAll();
    // The next lookup starts on the user's own branch; if the list does not hold it, findText
    // gives -1 and no branch is selected.
    const int i = ComboBox4->findText(QString::number(MF->GenOfficeID));
    ComboBox4->setCurrentIndex(i);
    L1->setFocus();
}

// Voids the loaded voucher. The form is cleared before the completion message appears, and a
// refused void leaves everything in place.
void TGLModifyRecepit::B2Click()
{
    if (!loadedOrSay(loaded_.has_value(), QStringLiteral("رقم الايصال تم ادخاله بصورة غير صحيحة"),
                     vui::MsgType::Warning))
        return;
    core::Outcome<> r = vouchers::voidReceipt(MF->context(), *loaded_, gather());
    if (!vui::showOutcome(this, r, {[](const QString&) { return vui::MsgType::Confirmation; }, false}))
        return;
    clearAll();
    vui::showCompletion(r);
    L1->setFocus();
}

// Prints from the boxes, on the button or at the end of B1Click. Unticking chk1 therefore lets a
// modification be saved without a print.
void TGLModifyRecepit::B3Click()
{
    if (!readyToPrint(EE1, EE4, PaymentIndex, EE5, EE8, !reprint_))
        return;
    if (!chk1->isChecked())
        return;
    if (reprint_) {
        // A reprint prints what the books hold: the voucher as it was found,
        // whatever a currency box worked out since.
        if (!loaded_)
            return;
        // A copy is needed because show() takes its argument by reference and overwrites loaded_
        // while it works.
        const vouchers::LoadedReceipt stored = *loaded_;
        show(stored);
    }
    const core::Context& ctx = MF->context();
    vouchers::VoucherData v = vouchers::receiptVoucher(ctx);
    fillSavedPrint(v, voucherBoxes(), savedBoxes(), false, reprint_);
    // With no voucher loaded the mark is off; the short-circuit keeps an empty optional from being
    // read.
    v.voided = loaded_ && loaded_->voided;
    v.branch = ComboBox5->currentText();
    v.auditMore1 = QStringLiteral("اعادة طباعة");
    v.auditMore2 = QStringLiteral("0");
    v.seqsn = GenSeqSn;
    vouchers::previewReprint(ctx, v, this);
}

bool TGLModifyRecepit::FormKeyDown(QKeyEvent* event) { return escCloses(this, event); }

// Puts the key into the boxes and then runs the same exit methods a user's typing would, with
// L1Exit last because it reads all the others.
TGLModifyRecepit* openReceipt(const vouchers::ReceiptKey& key, const QString& accountCurrency)
{
    auto* f = new TGLModifyRecepit(MF);
    GLModifyRecepit = f;
    // Shown before the key goes in: FormShow loads the lists and resets their selections, and a
    // search in an empty list would find nothing.
    f->showEmbedded();
    f->L1->setText(QString::number(key.number));
    const int branch = f->ComboBox4->findText(QString::number(key.officeId));
    f->ComboBox4->setCurrentIndex(branch);
    chooseBox(f->EE6, key.cashAccount);
    f->EE6Exit();
    chooseListed(f->XE7, key.currency);
    f->XE7Change();
    // Trimmed before the search because findText looks for the whole text; a currency that is not
    // listed leaves xe8 unselected.
    if (!accountCurrency.isEmpty())
        f->xe8->setCurrentIndex(f->xe8->findText(accountCurrency.trimmed()));
    f->L1Exit();
    return f;
}
