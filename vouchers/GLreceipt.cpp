/*
 * Takes a new receipt from entry through save to print. The constructor builds and wires the
 * boxes, FormShow fills the parallel lists, and the exit handlers check what was typed before
 * bringing currency, rate, equivalent and words into step. B1Click gathers the boxes, saves them
 * and passes the issued numbers on with two callbacks: B3Click prints from the boxes and
 * resetAfterSave empties them, so the print has to come first. syncing_ is raised while code moves
 * several lists together, which keeps XE7Change from answering its own changes.
 */
#include "vouchers/GLreceipt.h"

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
#include "shell/Trace.h"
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

vui::FormRef<TGLreceipt> GLReceipt;

using money::Amount;
using vouchers::PartyKind;

using namespace vouchers::form;

TGLreceipt::TGLreceipt(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("GLreceipt"));
    setWindowTitle(QStringLiteral("ايصال قبض"));
    setFixedSize(751, 456);

    makeKinds(this, RB1, RB2, RB3);
    EE6 = combo(this, "EE6");
    EE7 = nameList(combo(this, "EE7"));
    EE7->setToolTip(QStringLiteral("الخزينة او المصرف هنا"));
    cbbxcurr = combo(this, "cbbxcurr", false);
    cbbxcurr->setEnabled(false);
    btn1 = tool(this, "btn1");
    L1 = edit(this, "L1");
    L1->setReadOnly(true);
    SpeedButton1 = tool(this, "SpeedButton1");
    DTP1 = documentDate(new vui::DateEdit(this));
    DTP1->setObjectName(QStringLiteral("DTP1"));
    makeParty(this, EE1, EE2, EE0, SpeedButton2);
    xe8 = combo(this, "xe8");
    // Each text box takes what its column keeps (receipt.name, .bank,
    // .description).
    Edit5 = edit(this, "Edit5", 150);
    Edit5->setToolTip(QStringLiteral("اسم الشخص هنا"));
    Edit8 = edit(this, "Edit8");
    EE4 = edit(this, "EE4");
    EE4->setToolTip(QStringLiteral("المبلغ المستلم هنا"));
    Edit9 = edit(this, "Edit9");
    cbb2 = combo(this, "cbb2");
    Edit2 = edit(this, "Edit2");
    Edit1 = edit(this, "Edit1");
    Edit2->setFocusPolicy(Qt::ClickFocus);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    EE8 = combo(this, "EE8");
    EE8->setToolTip(QStringLiteral("اسم المصرف"));
    EE8->lineEdit()->setMaxLength(150);
    EE9 = edit(this, "EE9", 45);
    Edit3 = edit(this, "Edit3", 25);
    Edit3->setToolTip(QStringLiteral("رقم حساب العميل هنا (اختياري)"));
    DTP2 = documentDate(new vui::DateEdit(this));
    DTP2->setObjectName(QStringLiteral("DTP2"));
    EE5 = combo(this, "EE5");
    EE5->addItems(receiptStatements());
    EE5->lineEdit()->setMaxLength(255);
    B1 = button(this, "B1", QStringLiteral("حفظ"));
    B4 = button(this, "B4", QStringLiteral("خروج"));
    B3 = button(this, "B3", QStringLiteral("طباعة"));
    XE7 = combo(this, "XE7");
    cbbXE73 = combo(this, "cbbXE73", false);
    cbbxe83 = combo(this, "cbbxe83", false);
    cbb1 = combo(this, "cbb1", false);
    hideAll({XE7, cbbXE73, cbbxe83, cbb1});

    FormRows rows(this);
    rows.add(QStringLiteral("في حساب"), {EE6, EE7, cbbxcurr, btn1});
    rows.add(QStringLiteral("رقم الايصال"), {L1, SpeedButton1});
    rows.add(QStringLiteral("التاريخ"), {DTP1});
    rows.add(QStringLiteral("الجهـــة"), {EE1, EE2, EE0, SpeedButton2});
    rows.add(QStringLiteral(" عملة الحساب"), {xe8});
    rows.add(QStringLiteral("استلمت من"), {Edit5});
    rows.add(QStringLiteral("سعر الصرف"), {Edit8});
    rows.add(QStringLiteral("مبلغ وقدره"), {EE4, new QLabel(QStringLiteral("مايعادل"), this), Edit9});
    rows.add(QStringLiteral("طريقة القبض"), {cbb2});
    rows.add(QStringLiteral("بالحروف"), {Edit2});
    rows.add(QStringLiteral("مايعادل"), {Edit1});
    rows.add(QStringLiteral("المصرف"), {EE8, new QLabel(QStringLiteral("رقم الصك"), this), EE9});
    rows.add(QStringLiteral("رقم الحساب"), {Edit3});
    rows.add(QStringLiteral("تاريخ الاستحقاق"), {DTP2});
    rows.add(QStringLiteral("البيـان"), {EE5});
    rows.finish({RB1, RB2, RB3}, {B1, B3, B4});

    // Taken only now because voucherBoxes copies the widget pointers; called before the last
    // widget is created, it would hand out unset ones.
    const FormBoxes b = voucherBoxes();
    follow(EE6, {EE7, cbbxcurr}, syncing_);
    follow(EE7, {EE6, cbbxcurr}, syncing_);
    followParty(b, syncing_);
    follow(cbb2, {cbb1}, syncing_);
    follow(xe8, {cbbxe83}, syncing_);
    // XE7 has no follow call of its own: XE7Change moves its decimals list and the account
    // currency along with it.
    vui::connect(XE7, &QComboBox::currentIndexChanged, this, [this] { XE7Change(); });
    vui::connect(xe8, &QComboBox::currentIndexChanged, this, [this] {
        // Reads the row cbbxe83 stands on, so that list must already have followed xe8. Keep this
        // connection after the follow call for xe8.
        VendAgentDecimalP = cbbxe83->currentText().toInt();
    });
    trackMethod(this, b, PaymentIndex);
    sameCurrencyRateOne(this, b);
    wirePrintAgain(this, B3, [this] { return B3Click(); }, [this] { resetAfterSave(); });

    onKind(this, b, [this](PartyKind k) { RBClick(k); });
    wireNewButtons(this, btn1, 5, SpeedButton2, 3, SpeedButton1, [this] { SpeedButton1Click(); }, B1,
                   [this] { B1Click(); }, B4, PopupMenu1, Esc1);

    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { EE7Exit(); });
    onPartyExit(b, [this](QComboBox* box) { partyExit(box); });
    vui::onExit(XE7, [this] { XE7Exit(); });
    vui::onExit(xe8, [this] { xe8Exit(); });
    vui::onExit(EE4, [this] { EE4Exit(); });
    // A changed rate is worked through like a changed amount: the amount stays and the equivalent
    // side is brought into step.
    vui::onExit(Edit8, [this] { EE4Exit(); });
    vui::onExit(Edit9, [this] { Edit9Exit(); });
    vui::onExit(cbb2, [this] { cbb2Exit(); });
    dropDownWhenEntered(cbb2);
    vui::onFocusIn(EE8, [this] { Convert_To_Arabic(EE8); });

    vui::allowDigitsOnly(L1);
    vui::allowDigitsOnly(EE1);
    vui::allowDigitsOnly(EE0);
    amountKeys(EE4);
    moveOnEnter(EE6, EE1);
    moveOnEnter(EE7, EE1);
    moveOnEnter(L1, EE1);
    moveOnEnter(DTP1, EE1);
    moveOnEnter(EE1, xe8);
    moveOnEnter(EE0, Edit5);
    moveOnEnter(EE2, Edit5);
    moveOnEnter(xe8, Edit5);
    moveOnEnter(Edit5, EE4);
    moveOnEnter(EE4, cbb2);
    chequeOnEnter(cbb2, b, EE8);
    moveOnEnter(EE8, EE9);
    moveOnEnter(EE9, Edit3);
    moveOnEnter(Edit3, DTP2);
    moveOnEnter(DTP2, EE5);
    moveOnEnter(EE5, B1);
    vui::selectWhenEntered(this);
}

void TGLreceipt::FormShow()
{
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    vdb::Connection& db = mf->MyConnection1;
    // Filling a list can change its current row. With syncing_ raised, XE7Change ignores that
    // while the lists are still of unequal length.
    syncing_ = true;
    loadCashBoxes(EE6, EE7, cbbxcurr, QStringLiteral("R"));
    loadPaymentMethods(cbb1, cbb2);
    for (QComboBox* b : {XE7, xe8, cbbXE73, cbbxe83})
        b->clear();
    // One pass fills all four lists, so a row number means the same currency in each. XE7Change
    // relies on this when it copies the index across.
    for (const lookups::Currency& c : lookups::currencies(db)) {
        XE7->addItem(c.code);
        xe8->addItem(c.code);
        cbbXE73->addItem(QString::number(c.decimals));
        cbbxe83->addItem(QString::number(c.decimals));
    }
    syncing_ = false;
    XE7->setCurrentIndex(0);
    xe8->setCurrentIndex(0);
    // setCurrentIndex(0) emits no change signal when row 0 is already current, so the decimals are
    // read here and not left to the handlers. With no currencies loaded both become 0.
    CasaDecimalp = cbbXE73->currentText().toInt();
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    // Both dates start from the server's date, not from this machine's clock.
    DTP1->setDate(mf->ServerDate.date());
    DTP2->setDate(mf->ServerDate.date());
    showKeptDate(DTP1);
    Edit8->setText(QStringLiteral("1.00000"));
    // Read-only stops typing alone; Edit9Exit can still write a computed rate into the box.
    Edit8->setReadOnly(!ctx.rights.CanModifyxRate);
    EE5->setCurrentIndex(0);
    refreshNumber();
    EE6->setFocus();
}

// Gives the shared voucher helpers this form's boxes by position, so the order must match
// FormBoxes. The decimals go in as addresses, so a helper sees their present values even through a
// FormBoxes made earlier. Edit2 is the amount in words here and Edit1 the equivalent.
FormBoxes TGLreceipt::voucherBoxes() const
{
    return {RB1, RB2, RB3, L1, DTP1, EE6, EE7, XE7, EE1, EE2, EE0, xe8, Edit5, EE4, &CasaDecimalp,
            Edit8, Edit9, &VendAgentDecimalP, Edit2, Edit1, cbb2, cbb1, EE8, EE9, EE5};
}

void TGLreceipt::RBClick(PartyKind k)
{
    loadKind(voucherBoxes(), SpeedButton2, k, syncing_, QStringLiteral("998899"));
    EE6->setFocus();
}

// Accepts an empty box or a listed number. Anything else empties number and name together and ends
// before a currency or a new voucher number is looked for.
void TGLreceipt::EE6Exit()
{
    if (!EE6->currentText().isEmpty() && !inList(EE6)) {
        emptyAll({EE6, EE7});
        return;
    }
    // The box's currency is read from the entry typed.
    chooseTyped(EE6);
    // A currency that is not in the list leaves XE7 on its former row; gather allows for that by
    // looking at cbbxcurr.
    const int i = XE7->findText(cbbxcurr->currentText());
    if (i >= 0)
        XE7->setCurrentIndex(i);
    // Called directly because XE7 emits nothing when the new box has the same currency as the
    // last. Leaving the cash box therefore always puts the account currency back to the box's.
    XE7Change();
    refreshNumber();
}

// Checks the name, then lets EE6Exit do the currency and the number. The focus goes on to the
// party only if a box is still chosen afterwards.
void TGLreceipt::EE7Exit()
{
    if (!EE7->currentText().isEmpty() && !inList(EE7)) {
        emptyAll({EE6, EE7});
        return;
    }
    chooseTyped(EE7);
    EE6Exit();
    if (!EE7->currentText().isEmpty())
        EE1->setFocus();
}

void TGLreceipt::XE7Change()
{
    if (syncing_)
        return;
    // Raised because the index changes below emit signals of their own.
    syncing_ = true;
    cbbXE73->setCurrentIndex(XE7->currentIndex());
    CasaDecimalp = cbbXE73->currentText().toInt();
    // The account currency starts as the box's.
    xe8->setCurrentIndex(XE7->currentIndex());
    cbbxe83->setCurrentIndex(XE7->currentIndex());
    // Read again after cbbxe83 has moved: the handler on xe8 ran during the step above and may
    // have read the old row.
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    syncing_ = false;
}

// Checks the party after any of its three boxes is left. Text outside the list is wrong for every
// kind; the length of the account counts only for other accounts. A wrong entry empties all three
// boxes, since they describe one party.
void TGLreceipt::partyExit(QComboBox* box)
{
    const bool other = kindOf(voucherBoxes()) == PartyKind::Other;
    const int accLength = MF->context().settings.MaxAccNoLength;
    const QString acc = EE0->currentText();
    bool wrong = !box->currentText().isEmpty() && !inList(box);
    if (other && !acc.isEmpty()) {
        if (box == EE2 && acc.size() <= 4)
            wrong = true;
        // Leaving the code or the account asks for the full configured length, leaving the name
        // only for more than 4 characters. With a length of 9, the account 12010 passes when the
        // name is left but not when the code is. A length of 0 turns the full check off.
        if (box != EE2 && accLength > 0 && acc.size() != accLength)
            wrong = true;
    }
    if (wrong)
        emptyQuietly({EE1, EE2, EE0}, syncing_);
}

// Shared by both currency boxes. After the common steps the box currency continues from the amount
// and the account currency from the equivalent, because each changes the other side of the sum.
void TGLreceipt::currencyStep(bool boxCurrency)
{
    QComboBox* box = boxCurrency ? XE7 : xe8;
    if (!box->currentText().isEmpty() && !inList(box)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        box->setCurrentIndex(-1);
        if (boxCurrency) {
            XE7->setEditText(QString());
            Edit8->clear();
            EE4->setText(QStringLiteral("0"));
        }
    }
    const FormBoxes b = voucherBoxes();
    showAmount(EE4, CasaDecimalp);
    rateOrLocal(Edit8, XE7, false);
    fetchRate(b);
    followRate(b);
    refreshNumber();
    if (boxCurrency)
        EE4Exit();
    else
        Edit9Exit();
}

// An empty amount becomes 0, and both an empty and a zero amount end here, before the rate is
// touched.
void TGLreceipt::EE4Exit()
{
    if (EE4->text().trimmed().isEmpty()) {
        EE4->setText(QStringLiteral("0"));
        Edit1->clear();
        return;
    }
    const FormBoxes b = voucherBoxes();
    if (b.typedAmount().isZero()) {
        Edit1->clear();
        return;
    }
    if (!XE7->currentText().isEmpty() && !inList(XE7)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        XE7->setEditText(QString());
        Edit8->clear();
    }
    // The amount is written at the box currency's places first, so the steps after it start from
    // the figure the operator sees.
    showAmount(EE4, CasaDecimalp);
    rateOrLocal(Edit8, XE7, false);
    followRate(b);
    setWords(b);
}

bool TGLreceipt::FormKeyDown(QKeyEvent* event) { return escCloses(this, event); }

// The reverse of EE4Exit: amount and equivalent are given and the rate is worked out from them. If
// either is empty there is nothing to work from and the boxes stay as they are.
void TGLreceipt::Edit9Exit()
{
    if (Edit9->text().trimmed().isEmpty() || EE4->text().trimmed().isEmpty())
        return;
    if (Edit8->text().trimmed().isEmpty())
        Edit8->setText(kRateOne);
    // Places are held within 0 to 4: 3 stays 3, 6 becomes 4.
    const int casaPlaces = qBound(0, CasaDecimalp, 4), accountPlaces = qBound(0, VendAgentDecimalP, 4);
    const FormBoxes b = voucherBoxes();
    // Both values are read before any box is written, so the last line shows the equivalent that
    // was typed, whatever the new rate sets off.
    const Amount a = b.typedAmount(), eq = b.typedEquivalent();
    // No rate can be drawn from a zero amount, so the rate in the box is kept.
    if (a.isZero()) {
        EE4->setText(a.rounded(casaPlaces).toString());
    } else {
        // Typing the equivalent fixes the rate.
        Edit8->setText(vouchers::rateOf(a, eq).toString());
    }
    setWords(b);
    Edit9->setText(eq.rounded(accountPlaces).toString());
}

// An empty method passes here. An unlisted one also empties cbb1, so that no type is left over
// from an earlier choice.
void TGLreceipt::cbb2Exit()
{
    if (cbb2->currentText().isEmpty() || inList(cbb2))
        return;
    vui::messageDlg(QStringLiteral("طريقة السداد هذه غير موجودة"), vui::MsgType::Error, vui::mbOK);
    emptyAll({cbb2, cbb1});
}

void TGLreceipt::refreshNumber() { proposeNumber(voucherBoxes(), NextReceiptNo); }

void TGLreceipt::SpeedButton1Click()
{
    if (vui::messageDlg(QStringLiteral("هل ترغب في زيادة عداد الايصالات للرقم التالي"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    // Written before refreshNumber, while L1 still holds the number being passed over.
    WriteTrace(QStringLiteral("receipt"), QStringLiteral("Increase RC"), L1->text(), QStringLiteral("0"),
               QString::number(GenSeqSn));
    refreshNumber();
}

vouchers::NewReceipt TGLreceipt::gather() const
{
    vouchers::NewReceipt n;
    gatherVoucher(n, voucherBoxes());
    n.proposedNo = L1->text();
    n.dueDate = DTP2->date();
    // Goes by cbbxcurr, the chosen box's own currency: XE7 can still show the currency of an
    // earlier box, and that must not be saved.
    n.boxCurrency = cbbxcurr->currentText().isEmpty() ? QString() : XE7->currentText();
    n.paymentType = PaymentIndex;
    n.clientBankAccount = Edit3->text();
    return n;
}

void TGLreceipt::B1Click()
{
    // An amount typed or pasted that is no positive amount is refused
    // here; an empty one is the save's own first refusal in its order.
    if (!EE4->text().trimmed().isEmpty() &&
        !positiveAmountOrSay(EE4, CasaDecimalp, QStringLiteral("يجب  تحديد المبلغ المدفوع")))
        return;
    showKeptDate(DTP1);
    const vouchers::NewReceipt n = gather();
    vouchers::ReceiptResult r = whileSaving(B1, [&] { return vouchers::saveReceipt(MF->context(), n); });
    // On a refusal the boxes stay filled, so the operator can correct them and save again.
    if (!savedOrShown(this, B1, r))
        return;
    // From here the number issued by the save counts, not the proposal in L1. The entity and
    // sequence members are handed over because B3Click puts them on the print.
    afterSave(voucherBoxes(), core::sixDigits(r.numbers.receiptNo), r.numbers, GenEntityNo, GenEntityMonth, GenSeqSn,
              [this] { return B3Click(); }, [this] { resetAfterSave(); }, B3);
}

// Builds the print from the boxes, so it has to run before resetAfterSave. Checked tells the
// caller that the checks stopped it before any printing.
PrintEnd TGLreceipt::B3Click()
{
    if (!readyToPrint(EE1, EE4, PaymentIndex, EE5, EE8))
        return PrintEnd::Checked;
    vouchers::VoucherData v = vouchers::receiptVoucher(MF->context());
    fillNewPrint(v, voucherBoxes(), GenEntityNo, GenEntityMonth, GenSeqSn);
    // Set after fillNewPrint, so that the party name is the one on the voucher.
    v.auditMore1 = v.partyName;
    v.auditMore2 = EE4->text();
    return printEnd(vouchers::printVoucher(MF->context(), v));
}

// Readies the form for the next receipt. The cash box is remembered and written back, and the
// dates and the statement are left alone, so a run of receipts into one box needs less typing.
void TGLreceipt::resetAfterSave()
{
    const QString box = EE6->currentText(), boxName = EE7->currentText();
    for (QLineEdit* e : {L1, EE4, Edit1, Edit2, Edit3, Edit5, Edit8, Edit9, EE9})
        e->clear();
    Edit8->setText(kRateOne);
    syncing_ = true;
    // The local currency is put in as text with no row chosen, so xe8 has index -1 until a
    // currency is picked.
    xe8->setCurrentIndex(-1);
    xe8->setEditText(MF->context().localCurrency);
    emptyAll({cbb2, cbb1, EE8, EE1, EE2, EE0});
    syncing_ = false;
    PaymentIndex = -1;
    EE6->setEditText(box);
    EE7->setEditText(boxName);
    refreshNumber();
    B3->hide();
    B1->setEnabled(true);
}
