#include "vouchers/GLModifyRecepit.h"

#include "ledger/tvAcc_Chart.h"
#include "platform/db/Db.h"
#include "platform/report/DocumentReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/MoneyWords.h"
#include "shell/Numbers.h"
#include "shell/core/Numbers.h"
#include "vouchers/VoucherBoxes.h"
#include "vouchers/VoucherPrint.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

vui::FormRef<TGLModifyRecepit> GLModifyRecepit;

using money::Amount;
using money::Rate;
using vouchers::PartyKind;
using namespace vouchers::form;

namespace {

vui::MsgType typeOf(core::Severity s) { return s == core::Severity::Warning ? vui::MsgType::Warning : vui::MsgType::Error; }

} // namespace

TGLModifyRecepit::TGLModifyRecepit(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("GLModifyRecepit"));
    setWindowTitle(QStringLiteral("تعديل ايصال قبض"));

    L1 = edit(this, "L1");
    ComboBox4 = combo(this, "ComboBox4");
    ComboBox5 = combo(this, "ComboBox5");
    EE6 = combo(this, "EE6");
    EE7 = combo(this, "EE7");
    XE7 = combo(this, "XE7");
    RB1 = new QRadioButton(QStringLiteral("عمـلاء"), this);
    RB2 = new QRadioButton(QStringLiteral("مزودون"), this);
    RB3 = new QRadioButton(QStringLiteral("حسابات اخرى"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2->setObjectName(QStringLiteral("RB2"));
    RB3->setObjectName(QStringLiteral("RB3"));
    EE1 = combo(this, "EE1");
    EE2 = combo(this, "EE2");
    EE0 = combo(this, "EE0");
    SpeedButton2 = tool(this, "SpeedButton2");
    SpeedButton2->setEnabled(false);
    xe8 = combo(this, "xe8");
    EE4 = edit(this, "EE4");
    Edit8 = edit(this, "Edit8");
    Edit9 = edit(this, "Edit9");
    Edit1 = edit(this, "Edit1");
    Edit6 = edit(this, "Edit6");
    Edit5 = edit(this, "Edit5", 60);
    cbb2 = combo(this, "cbb2");
    EE8 = combo(this, "EE8");
    EE8->addItems({QStringLiteral("مصرف الجمهورية"), QStringLiteral("مصرف الوحدة"), QStringLiteral("مصرف الصحاري"),
                   QStringLiteral("مصرف التجارة والتنمية"), QStringLiteral("المصرف التجاري الوطني"),
                   QStringLiteral("مصرف شمال افريقيا"), QStringLiteral("مصرف الامان"),
                   QStringLiteral("مصرف المتوسط"), QStringLiteral("مصرف الواحة"), QStringLiteral("المصرف الاسلامي الليبي")});
    EE8->setCurrentIndex(-1);
    EE9 = edit(this, "EE9", 45);
    Edit7 = edit(this, "Edit7", 25);
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2 = new vui::DateEdit(this);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    Edit2 = edit(this, "Edit2");
    Edit3 = edit(this, "Edit3");
    Edit4 = edit(this, "Edit4");
    EE5 = combo(this, "EE5");
    EE5->addItems(receiptStatements());
    EE5->setCurrentIndex(-1);
    edtCompromise = edit(this, "edtCompromise");
    edtCompromise->setReadOnly(true);
    chk2 = check(this, "chk2", QStringLiteral("وسم رقم"));
    chk2->setEnabled(false);
    edttag = edit(this, "edttag");
    edttag->setReadOnly(true);
    chk1 = check(this, "chk1", QStringLiteral("طباعة الايصال"), true);
    B1 = button(this, "B1", QStringLiteral("تعديل"));
    B2 = button(this, "B2", QStringLiteral("الغاء ايصال"));
    B3 = button(this, "B3", QStringLiteral("طباعة"));
    B4 = button(this, "B4", QStringLiteral("خروج"));
    XE71 = combo(this, "XE71", false);
    XE72 = combo(this, "XE72", false);
    cbbXE73 = combo(this, "cbbXE73", false);
    XE77 = combo(this, "XE77", false);
    cbbxe83 = combo(this, "cbbxe83", false);
    cbb1 = combo(this, "cbb1", false);
    for (QWidget* hidden : std::initializer_list<QWidget*>{XE71, XE72, cbbXE73, XE77, cbbxe83, cbb1})
        hidden->hide();

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(RB1);
    kinds->addWidget(RB2);
    kinds->addWidget(RB3);
    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& label, std::initializer_list<QWidget*> boxes) {
        grid->addWidget(new QLabel(label, this), row, 0);
        int col = 1;
        for (QWidget* w : boxes)
            grid->addWidget(w, row, col++);
        ++row;
    };
    add(QStringLiteral("الفرع"), {ComboBox4, ComboBox5});
    add(QStringLiteral("في حساب"), {EE6, EE7, XE7});
    add(QStringLiteral("رقم الايصال"), {L1, new QLabel(QStringLiteral("رقم المستند"), this), Edit2});
    add(QStringLiteral("التاريخ"), {DTP1, new QLabel(QStringLiteral("رقم القيد"), this), Edit3});
    add(QStringLiteral("الجهـــة"), {EE1, EE2, EE0, SpeedButton2});
    add(QStringLiteral(" عملة الحساب"), {xe8, new QLabel(QStringLiteral("رمز الموظف"), this), Edit4});
    add(QStringLiteral("استلمت من"), {Edit5});
    add(QStringLiteral("سعر الصرف"), {Edit8});
    add(QStringLiteral("مبلغ وقدره"), {EE4, new QLabel(QStringLiteral("مايعادل"), this), Edit9});
    add(QStringLiteral("بالحروف"), {Edit1});
    add(QStringLiteral("مايعادل"), {Edit6});
    add(QStringLiteral("طريقة القبض"), {cbb2});
    add(QStringLiteral("المصرف"), {EE8, new QLabel(QStringLiteral("رقم الصك"), this), EE9});
    add(QStringLiteral("رقم الحساب"), {Edit7});
    add(QStringLiteral("تاريخ الاستحقاق"), {DTP2});
    add(QStringLiteral("البيـان"), {EE5});
    add(QStringLiteral("رقم التسوية"), {edtCompromise, chk2, edttag});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chk1);
    for (QPushButton* b : {B1, B2, B3, B4})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    follow(ComboBox4, {ComboBox5}, syncing_);
    follow(ComboBox5, {ComboBox4}, syncing_);
    follow(EE6, {EE7}, syncing_);
    follow(EE7, {EE6}, syncing_);
    follow(EE1, {EE2, EE0}, syncing_);
    follow(EE2, {EE1, EE0}, syncing_);
    follow(EE0, {EE1, EE2}, syncing_);
    follow(cbb2, {cbb1}, syncing_);
    follow(xe8, {cbbxe83}, syncing_);
    vui::connect(XE7, &QComboBox::currentIndexChanged, this, [this] { XE7Change(); });
    vui::connect(cbb2, &QComboBox::currentIndexChanged, this, [this] {
        PaymentIndex = cbb2->currentIndex() >= 0 ? cbb1->itemText(cbb2->currentIndex()).toInt() : -1;
    });

    vui::connect(RB1, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Customer); });
    vui::connect(RB2, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Vendor); });
    vui::connect(RB3, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Other); });
    vui::connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    closeMenu(this, PopupMenu1, Esc1);

    vui::onExit(L1, [this] { L1Exit(); });
    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { EE7Exit(); });
    vui::onExit(ComboBox4, [this] { ComboBox4Exit(); });
    vui::onExit(ComboBox5, [this] { pairExit(ComboBox4, ComboBox5, ComboBox5); });
    vui::onExit(EE1, [this] { partyExit(EE1); });
    vui::onExit(EE2, [this] { partyExit(EE2); });
    vui::onExit(EE0, [this] { partyExit(EE0); });
    vui::onExit(XE7, [this] { XE7Exit(); });
    vui::onExit(xe8, [this] { xe8Exit(); });
    vui::onExit(EE4, [this] { EE4Exit(); });
    vui::onExit(Edit8, [this] { Edit8Exit(); });
    vui::onExit(Edit9, [this] { Edit9Exit(); });
    vui::onFocusIn(cbb2, [this] {
        if (!cbb2->view()->isVisible())
            cbb2->showPopup();
    });

    for (QLineEdit* b : {L1, Edit2, Edit3, Edit4})
        vui::allowDigitsOnly(b);
    vui::allowDigitsOnly(EE1);
    amountKeys(EE4);
    amountKeys(Edit9);
    for (QWidget* b : std::initializer_list<QWidget*>{L1, Edit2, Edit3, Edit4})
        moveOnEnter(b, EE1);
    moveOnEnter(EE1, Edit5);
    moveOnEnter(EE2, EE0);
    moveOnEnter(EE6, L1);
    moveOnEnter(XE7, L1);
    moveOnEnter(Edit5, EE4);
    moveOnEnter(Edit6, EE4);
    moveOnEnter(EE4, cbb2);
    moveOnEnter(Edit9, cbb2);
    vui::onEnter(cbb2, [this] { (cbb2->currentIndex() == 1 ? static_cast<QWidget*>(EE8) : EE5)->setFocus(); });
    moveOnEnter(EE8, EE9);
    for (QWidget* b : std::initializer_list<QWidget*>{EE9, Edit7, edttag})
        moveOnEnter(b, EE5);
    moveOnEnter(EE5, B1);
}

void TGLModifyRecepit::FormShow()
{
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    loaded_.reset();
    DTP1->setDate(ctx.serverNow().date());
    syncing_ = true;
    loadPaymentMethods(cbb1, cbb2);
    loadCashBoxes(EE6, EE7, nullptr);
    vdb::Query b(mf->MyConnection2);
    b.setSql(QStringLiteral("Select bid, bname From branches"));
    b.open();
    ComboBox4->clear();
    ComboBox5->clear();
    for (; !b.eof(); b.next()) {
        ComboBox4->addItem(b.field(0).asString());
        ComboBox5->addItem(b.field(1).asString());
    }
    ComboBox4->setCurrentIndex(0);
    ComboBox5->setCurrentIndex(0);
    loadCurrencies({XE7, XE71, XE72, cbbXE73, XE77, xe8, cbbxe83});
    for (QComboBox* c : {XE7, XE71, XE72, cbbXE73, XE77, cbbxe83})
        c->setCurrentIndex(0);
    for (QComboBox* c : {EE6, EE7, cbb1, cbb2})
        c->setCurrentIndex(-1);
    syncing_ = false;
    Edit8->setReadOnly(!ctx.rights.CanModifyxRate);
    L1->setReadOnly(false);
    EE6->setFocus();
}

PartyKind TGLModifyRecepit::kind() const
{
    return RB2->isChecked() ? PartyKind::Vendor : RB3->isChecked() ? PartyKind::Other : PartyKind::Customer;
}

void TGLModifyRecepit::RBClick(PartyKind k)
{
    SpeedButton2->setEnabled(k == PartyKind::Other);
    syncing_ = true;
    loadParties(k, EE1, EE2, EE0);
    emptyAll({EE1, EE2, EE0});
    syncing_ = false;
    (k == PartyKind::Vendor ? static_cast<QWidget*>(EE1) : EE6)->setFocus();
}

void TGLModifyRecepit::SpeedButton2Click()
{
    if (RB3->isChecked())
        TtvAcc_Chart::ShowPicker(12, this);
}

void TGLModifyRecepit::pairExit(QComboBox* a, QComboBox* b, QComboBox* left)
{
    if (left->currentText().isEmpty() || inList(left))
        return;
    vui::messageDlg(QStringLiteral("هذا الادخال غير موجود"), vui::MsgType::Error, vui::mbOK);
    syncing_ = true;
    emptyAll({a, b});
    syncing_ = false;
}

void TGLModifyRecepit::EE6Exit() { pairExit(EE6, EE7, EE6); }
void TGLModifyRecepit::EE7Exit() { pairExit(EE6, EE7, EE7); }
void TGLModifyRecepit::ComboBox4Exit() { pairExit(ComboBox4, ComboBox5, ComboBox4); }

void TGLModifyRecepit::partyExit(QComboBox* box)
{
    const bool other = kind() == PartyKind::Other;
    auto clearParty = [this] {
        syncing_ = true;
        emptyAll({EE1, EE2, EE0});
        syncing_ = false;
    };
    if (box == EE1 && other && EE1->currentText().size() <= 3) {
        syncing_ = true;
        emptyAll({EE2, EE0});
        syncing_ = false;
        return;
    }
    if (!box->currentText().isEmpty() && !inList(box)) {
        vui::messageDlg(QStringLiteral("هذا الرقم غير موجود"), vui::MsgType::Error, vui::mbOK);
        clearParty();
    }
    if (box != EE1 && other && EE0->currentText().size() <= 4) {
        syncing_ = true;
        emptyAll({EE2, EE0});
        syncing_ = false;
    }
}

void TGLModifyRecepit::XE7Change()
{
    if (syncing_)
        return;
    syncing_ = true;
    for (QComboBox* c : {XE71, XE72, cbbXE73, XE77})
        c->setCurrentIndex(XE7->currentIndex());
    syncing_ = false;
}

void TGLModifyRecepit::choose(QComboBox* box, const QString& text) { chooseText(box, text); }

Amount TGLModifyRecepit::amount() const { return typedAmount(EE4, CasaDecimalp); }
Amount TGLModifyRecepit::equivalent() const { return typedAmount(Edit9, VendAgentDecimalP); }
Rate TGLModifyRecepit::rate() const { return typedRate(Edit8); }

void TGLModifyRecepit::setWords()
{
    vdb::Connection& db = MF->MyConnection1;
    Edit1->setText(Convert_Number_To_Money_Word(db, amount(), XE7->currentText()));
    Edit6->setText(Convert_Number_To_Money_Word(db, equivalent(), xe8->currentText()));
}

void TGLModifyRecepit::L1Exit()
{
    if (L1->text().trimmed().isEmpty())
        return;
    const qint64 number = L1->text().trimmed().toLongLong();
    L1->setText(core::sixDigits(number));
    const vouchers::ReceiptKey key{ComboBox4->currentText().toInt(), XE7->currentText(), EE6->currentText().trimmed(),
                                   number};
    const auto r = vouchers::loadReceipt(MF->context(), key, ComboBox5->currentText(), reprint_);
    if (r.refused()) {
        loaded_.reset();
        // A reprint never shows one voucher under another's number.
        if (reprint_)
            clearVoucher();
        vui::messageDlg(r.message, vui::MsgType::Error, vui::mbOK);
        return;
    }
    show(r.numbers);
    if (!r.numbers.ledgerMissing.isEmpty())
        vui::messageDlg(r.numbers.ledgerMissing, vui::MsgType::Error, vui::mbOK);
}

void TGLModifyRecepit::show(const vouchers::LoadedReceipt& l)
{
    const vouchers::NewReceipt& n = l.shown.voucher;
    QRadioButton* kindBox = n.kind == PartyKind::Customer ? RB1 : n.kind == PartyKind::Vendor ? RB2 : RB3;
    kindBox->setChecked(true);
    RBClick(n.kind);
    DTP1->setDate(n.date);
    DTP2->setDate(n.dueDate.isValid() ? n.dueDate : n.date);
    Edit2->setText(l.shown.documentNo);
    Edit5->setText(n.payer);
    Edit3->setText(l.shown.entryNo);
    EE5->setEditText(n.statement);
    choose(XE7, n.boxCurrency);
    XE7Change();
    choose(xe8, n.accountCurrency);
    CasaDecimalp = cbbXE73->currentText().toInt();
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    EE4->setText(n.amountText);
    Edit9->setText(l.shown.equivalentText);
    cbb2->setCurrentIndex(cbb1->findText(QString::number(n.paymentType), Qt::MatchExactly));
    EE8->setEditText(n.bank);
    EE9->setText(n.chequeNo);
    Edit4->setText(l.shown.userSign);
    Edit7->setText(n.clientBankAccount);
    choose(EE0, n.partyAccount);
    if (EE1->currentText() != n.partyCode)
        choose(EE1, n.partyCode);
    choose(EE6, n.cashAccount);
    Edit8->setText(l.shown.rateText);
    edtCompromise->setText(l.shown.compromise);
    chk2->setChecked(l.shown.tagged);
    edttag->setText(l.shown.tag);
    GenSeqSn = l.seqsn;
    setWords();
    loaded_ = l;
    // What the boxes show now is what a modification compares with.
    loaded_->shown = gather();
}

void TGLModifyRecepit::currencyStep(bool boxCurrency)
{
    QComboBox* box = boxCurrency ? XE7 : xe8;
    if (!box->currentText().isEmpty() && !inList(box)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        if (boxCurrency) {
            emptyAll({XE7, XE77});
            Edit8->clear();
            EE4->setText(QStringLiteral("0"));
        } else {
            xe8->setCurrentIndex(-1);
        }
    }
    if (EE4->text().trimmed().isEmpty())
        EE4->setText(QStringLiteral("0"));
    EE4->setText(amount().rounded(qBound(0, CasaDecimalp, 4)).toString());
    if (!boxCurrency && Edit8->text().trimmed().isEmpty()) {
        Edit8->setText(kRateOne);
        choose(XE7, MF->context().localCurrency);
    }
    const QString from = XE7->currentText(), to = xe8->currentText();
    Edit8->setText(from != to ? GetExchangeRate(from, to).toString() : kRateOne);
    Edit9->setText(amount().times(rate(), qBound(0, VendAgentDecimalP, 4)).toString());
    setWords();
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

void TGLModifyRecepit::EE4Exit()
{
    if (amountLeft({EE4, CasaDecimalp, Edit8, Edit9, VendAgentDecimalP, Edit1, XE7, XE77}))
        setWords();
}

void TGLModifyRecepit::Edit8Exit()
{
    const core::Context& ctx = MF->context();
    if (!xe8->currentText().isEmpty() && !inList(xe8)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        xe8->setCurrentIndex(-1);
    }
    if (EE4->text().trimmed().isEmpty())
        EE4->setText(QStringLiteral("0"));
    EE4->setText(amount().rounded(ctx.places).toString());
    if (Edit8->text().trimmed().isEmpty()) {
        Edit8->setText(kRateOne);
        choose(XE7, ctx.localCurrency);
    }
    const QString from = XE7->currentText(), to = xe8->currentText();
    Edit8->setText(from != to ? GetExchangeRate(from, to).toString() : kRateOne);
    Edit9->setText(amount().times(rate(), ctx.places).toString());
}

void TGLModifyRecepit::Edit9Exit()
{
    // The equivalent typed fixes the rate.
    if (equivalentTyped(EE4, CasaDecimalp, Edit8, Edit9, VendAgentDecimalP))
        setWords();
}

vouchers::ReceiptBoxes TGLModifyRecepit::gather() const
{
    vouchers::ReceiptBoxes b;
    vouchers::NewReceipt& n = b.voucher;
    n.kind = kind();
    n.proposedNo = L1->text();
    n.date = DTP1->date();
    n.dueDate = DTP2->date();
    n.cashAccount = EE6->currentText();
    n.cashAccountName = EE7->currentText();
    n.boxCurrency = XE7->currentText();
    n.partyCode = EE1->currentText();
    n.partyName = EE2->currentText();
    n.partyAccount = EE0->currentText();
    n.accountCurrency = xe8->currentText();
    n.payer = Edit5->text();
    n.amountText = EE4->text();
    n.amount = amount();
    n.rate = rate();
    n.equivalent = equivalent();
    n.paymentType = PaymentIndex;
    n.paymentName = cbb2->currentText();
    n.bank = EE8->currentText();
    n.chequeNo = EE9->text();
    n.clientBankAccount = Edit7->text();
    n.statement = EE5->currentText();
    b.branch = ComboBox4->currentText().toInt();
    b.rateText = Edit8->text();
    b.equivalentText = Edit9->text();
    b.documentNo = Edit2->text();
    b.entryNo = Edit3->text();
    b.userSign = Edit4->text();
    b.compromise = edtCompromise->text();
    b.tagged = chk2->isChecked();
    b.tag = edttag->text();
    return b;
}

void TGLModifyRecepit::clearAll()
{
    DTP1->setDate(MF->context().workstationNow().date());
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    syncing_ = true;
    emptyBoxesExcept(this, {});
    syncing_ = false;
    PaymentIndex = -1;
    loaded_.reset();
}

void TGLModifyRecepit::clearVoucher()
{
    syncing_ = true;
    emptyBoxesExcept(this, {ComboBox4, ComboBox5, EE6, EE7, XE7, XE71, XE72, cbbXE73, XE77, L1});
    syncing_ = false;
    chk2->setChecked(false);
    PaymentIndex = -1;
    GenSeqSn = 0;
}

void TGLModifyRecepit::B1Click()
{
    if (!loaded_) {
        vui::messageDlg(QStringLiteral("رقم الايصال تم ادخاله بصورة غير صحيحة"), vui::MsgType::Warning, vui::mbOK);
        return;
    }
    // Disabled while it writes; enabled again whatever the outcome (a
    // failure wrote nothing, so the operator may try again).
    struct Reenable {
        QPushButton* b;
        ~Reenable() { b->setEnabled(true); }
    } reenable{B1};
    B1->setEnabled(false);
    core::Outcome<vouchers::ModifiedReceipt> r = vouchers::modifyReceipt(MF->context(), *loaded_, gather());
    while (r.asking())
        r = r.answer(vui::messageDlg(r.message, vui::MsgType::Error, vui::mbYesNo) == vui::mrYes);
    if (r.refused()) {
        if (!r.message.isEmpty())
            vui::messageDlg(r.message, typeOf(r.severity), vui::mbOK);
        if (!r.focus.isEmpty())
            vui::focusBox(this, r.focus);
        return;
    }
    // The number and entry the voucher was written under, for the print.
    L1->setText(core::sixDigits(r.numbers.receiptNo));
    Edit3->setText(QString::number(r.numbers.entry.entityNo));
    B3Click();
    clearAll();
    const int i = ComboBox4->findText(QString::number(MF->GenOfficeID));
    ComboBox4->setCurrentIndex(i);
    L1->setFocus();
}

void TGLModifyRecepit::B2Click()
{
    if (!loaded_) {
        vui::messageDlg(QStringLiteral("رقم الايصال تم ادخاله بصورة غير صحيحة"), vui::MsgType::Warning, vui::mbOK);
        return;
    }
    core::Outcome<> r = vouchers::voidReceipt(MF->context(), *loaded_, gather());
    while (r.asking())
        r = r.answer(vui::messageDlg(r.message, vui::MsgType::Confirmation, vui::mbYesNo) == vui::mrYes);
    if (r.refused()) {
        if (!r.message.isEmpty())
            vui::messageDlg(r.message, typeOf(r.severity), vui::mbOK);
        return;
    }
    clearAll();
    vui::messageDlg(r.message, vui::MsgType::Confirmation, vui::mbOK);
    L1->setFocus();
}

void TGLModifyRecepit::B3Click()
{
    if (!readyToPrint(EE1, EE4, PaymentIndex, EE5, EE8))
        return;
    if (!chk1->isChecked())
        return;
    if (reprint_) {
        // A reprint prints what the books hold: the voucher as it was found,
        // whatever a currency box worked out since.
        if (!loaded_)
            return;
        const vouchers::LoadedReceipt stored = *loaded_;
        show(stored);
    }
    const core::Context& ctx = MF->context();
    vouchers::VoucherData v = vouchers::receiptVoucher(ctx);
    v.logo = vrep::logoFile({QStringLiteral("C:\\Vantoro\\logo.bmp")});
    v.number = L1->text();
    v.date = DTP1->date();
    v.partyCode = EE1->currentText();
    v.partyName = EE2->currentText();
    v.payer = Edit5->text();
    v.statement = EE5->currentText() + QStringLiteral(" - ") + Edit2->text();
    v.amount = amount();
    v.currency = XE7->currentText();
    v.method = cbb2->currentText();
    v.words = Edit1->text();
    v.equivalent = equivalent();
    v.accountCurrency = xe8->currentText();
    v.rate = Edit8->text();
    v.equivalentWords = Edit6->text();
    v.cheque = EE9->text();
    v.bank = EE8->currentText();
    v.cashAccount = EE6->currentText() + QStringLiteral(" - ") + EE7->currentText();
    v.entry = Edit3->text();
    v.branch = ComboBox5->currentText();
    vdb::Query q(MF->MyConnection2);
    q.setSql(QStringLiteral("Select userid, username from login where usersign= :x1"));
    q.bind(QStringLiteral("x1"), Edit4->text());
    q.open();
    v.cashier = q.eof() ? QStringLiteral("N / A") : q.field(1).asString();
    q.close();
    v.auditMore1 = QStringLiteral("اعادة طباعة");
    v.auditMore2 = QStringLiteral("0");
    v.seqsn = GenSeqSn;
    v.handedStatement = v.statement;
    if (reprint_)
        v.copyMark = QStringLiteral(" Copy     نسخة");
    vouchers::previewReprint(ctx, v, this);
}

bool TGLModifyRecepit::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}

TGLModifyRecepit* openReceipt(const vouchers::ReceiptKey& key, const QString& accountCurrency)
{
    auto* f = new TGLModifyRecepit(MF);
    GLModifyRecepit = f;
    f->showEmbedded();
    f->L1->setText(QString::number(key.number));
    const int branch = f->ComboBox4->findText(QString::number(key.officeId));
    f->ComboBox4->setCurrentIndex(branch);
    f->EE6->setCurrentIndex(f->EE6->findText(key.cashAccount.trimmed()));
    if (f->EE6->currentIndex() < 0)
        f->EE6->setEditText(key.cashAccount.trimmed());
    f->EE6Exit();
    const int currency = f->XE7->findText(key.currency.trimmed());
    if (currency >= 0)
        f->XE7->setCurrentIndex(currency);
    f->XE7Change();
    if (!accountCurrency.isEmpty())
        f->xe8->setCurrentIndex(f->xe8->findText(accountCurrency.trimmed()));
    f->L1Exit();
    return f;
}
