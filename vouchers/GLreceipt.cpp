#include "vouchers/GLreceipt.h"

#include "ledger/tvAcc_Chart.h"
#include "platform/db/Db.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/Lookups.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/MoneyWords.h"
#include "shell/Numbers.h"
#include "shell/StatusBar.h"
#include "shell/core/Numbers.h"
#include "shell/Trace.h"
#include "vouchers/VoucherBoxes.h"
#include "vouchers/VoucherPrint.h"

#include <QAction>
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

vui::FormRef<TGLreceipt> GLReceipt;

using money::Amount;
using money::Rate;
using vouchers::PartyKind;

using namespace vouchers::form;

TGLreceipt::TGLreceipt(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("GLreceipt"));
    setWindowTitle(QStringLiteral("ايصال قبض"));
    setFixedSize(751, 456);

    RB1 = new QRadioButton(QStringLiteral("عمـلاء"), this);
    RB2 = new QRadioButton(QStringLiteral("مزودون"), this);
    RB3 = new QRadioButton(QStringLiteral("حسابات اخرى"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2->setObjectName(QStringLiteral("RB2"));
    RB3->setObjectName(QStringLiteral("RB3"));
    EE6 = combo(this, "EE6");
    EE7 = combo(this, "EE7");
    EE7->setToolTip(QStringLiteral("الخزينة او المصرف هنا"));
    cbbxcurr = combo(this, "cbbxcurr", false);
    cbbxcurr->setEnabled(false);
    btn1 = tool(this, "btn1");
    L1 = edit(this, "L1");
    L1->setReadOnly(true);
    SpeedButton1 = tool(this, "SpeedButton1");
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    EE1 = combo(this, "EE1");
    EE2 = combo(this, "EE2");
    EE0 = combo(this, "EE0");
    SpeedButton2 = tool(this, "SpeedButton2");
    SpeedButton2->setEnabled(false);
    xe8 = combo(this, "xe8");
    Edit5 = edit(this, "Edit5");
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
    EE9 = edit(this, "EE9", 45);
    Edit3 = edit(this, "Edit3", 25);
    Edit3->setToolTip(QStringLiteral("رقم حساب العميل هنا (اختياري)"));
    DTP2 = new vui::DateEdit(this);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    EE5 = combo(this, "EE5");
    EE5->addItems(receiptStatements());
    B1 = new QPushButton(QStringLiteral("حفظ"), this);
    B1->setObjectName(QStringLiteral("B1"));
    B4 = new QPushButton(QStringLiteral("خروج"), this);
    B4->setObjectName(QStringLiteral("B4"));
    XE7 = combo(this, "XE7");
    cbbXE73 = combo(this, "cbbXE73", false);
    cbbxe83 = combo(this, "cbbxe83", false);
    cbb1 = combo(this, "cbb1", false);
    for (QWidget* hidden : std::initializer_list<QWidget*>{XE7, cbbXE73, cbbxe83, cbb1})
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
    add(QStringLiteral("في حساب"), {EE6, EE7, cbbxcurr, btn1});
    add(QStringLiteral("رقم الايصال"), {L1, SpeedButton1});
    add(QStringLiteral("التاريخ"), {DTP1});
    add(QStringLiteral("الجهـــة"), {EE1, EE2, EE0, SpeedButton2});
    add(QStringLiteral(" عملة الحساب"), {xe8});
    add(QStringLiteral("استلمت من"), {Edit5});
    add(QStringLiteral("سعر الصرف"), {Edit8});
    add(QStringLiteral("مبلغ وقدره"), {EE4, new QLabel(QStringLiteral("مايعادل"), this), Edit9});
    add(QStringLiteral("طريقة القبض"), {cbb2});
    add(QStringLiteral("بالحروف"), {Edit2});
    add(QStringLiteral("مايعادل"), {Edit1});
    add(QStringLiteral("المصرف"), {EE8, new QLabel(QStringLiteral("رقم الصك"), this), EE9});
    add(QStringLiteral("رقم الحساب"), {Edit3});
    add(QStringLiteral("تاريخ الاستحقاق"), {DTP2});
    add(QStringLiteral("البيـان"), {EE5});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B1);
    buttons->addWidget(B4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    follow(EE6, {EE7, cbbxcurr}, syncing_);
    follow(EE7, {EE6, cbbxcurr}, syncing_);
    follow(EE1, {EE2, EE0}, syncing_);
    follow(EE2, {EE1, EE0}, syncing_);
    follow(EE0, {EE1, EE2}, syncing_);
    follow(cbb2, {cbb1}, syncing_);
    follow(xe8, {cbbxe83}, syncing_);
    vui::connect(XE7, &QComboBox::currentIndexChanged, this, [this] { XE7Change(); });
    vui::connect(xe8, &QComboBox::currentIndexChanged, this, [this] {
        VendAgentDecimalP = cbbxe83->currentText().toInt();
    });
    vui::connect(cbb2, &QComboBox::currentIndexChanged, this, [this] {
        PaymentIndex = cbb2->currentIndex() >= 0 ? cbb1->itemText(cbb2->currentIndex()).toInt() : -1;
    });

    vui::connect(RB1, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Customer); });
    vui::connect(RB2, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Vendor); });
    vui::connect(RB3, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Other); });
    vui::connect(btn1, &QToolButton::clicked, this, [this] { TtvAcc_Chart::ShowPicker(5, this); });
    vui::connect(SpeedButton2, &QToolButton::clicked, this, [this] { TtvAcc_Chart::ShowPicker(3, this); });
    vui::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    // Esc closes the voucher, not the program: the form takes the key before
    // the main window's exit item sees it.
    const vui::CloseMenu closing = vui::addCloseMenu(this);
    PopupMenu1 = closing.menu;
    Esc1 = closing.item;

    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { EE7Exit(); });
    vui::onExit(EE1, [this] { partyExit(EE1); });
    vui::onExit(EE2, [this] { partyExit(EE2); });
    vui::onExit(EE0, [this] { partyExit(EE0); });
    vui::onExit(XE7, [this] { XE7Exit(); });
    vui::onExit(xe8, [this] { xe8Exit(); });
    vui::onExit(EE4, [this] { EE4Exit(); });
    vui::onExit(Edit8, [this] { EE4Exit(); });
    vui::onExit(Edit9, [this] { Edit9Exit(); });
    vui::onExit(cbb2, [this] { cbb2Exit(); });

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
    vui::onEnter(cbb2, [this] { (cbb2->currentIndex() == 1 ? static_cast<QWidget*>(EE8) : EE5)->setFocus(); });
    moveOnEnter(EE8, EE9);
    moveOnEnter(EE9, Edit3);
    moveOnEnter(Edit3, DTP2);
    moveOnEnter(DTP2, EE5);
    moveOnEnter(EE5, B1);
}

void TGLreceipt::FormShow()
{
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    vdb::Connection& db = mf->MyConnection1;
    syncing_ = true;
    loadCashBoxes(EE6, EE7, cbbxcurr);
    loadPaymentMethods(cbb1, cbb2);
    for (QComboBox* b : {XE7, xe8, cbbXE73, cbbxe83})
        b->clear();
    for (const lookups::Currency& c : lookups::currencies(db)) {
        XE7->addItem(c.code);
        xe8->addItem(c.code);
        cbbXE73->addItem(QString::number(c.decimals));
        cbbxe83->addItem(QString::number(c.decimals));
    }
    syncing_ = false;
    XE7->setCurrentIndex(0);
    xe8->setCurrentIndex(0);
    CasaDecimalp = cbbXE73->currentText().toInt();
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    DTP1->setDate(mf->ServerDate.date());
    DTP2->setDate(mf->ServerDate.date());
    Edit8->setText(QStringLiteral("1.00000"));
    Edit8->setReadOnly(!ctx.rights.CanModifyxRate);
    EE5->setCurrentIndex(0);
    refreshNumber();
    EE6->setFocus();
}

PartyKind TGLreceipt::kind() const
{
    return RB2->isChecked() ? PartyKind::Vendor : RB3->isChecked() ? PartyKind::Other : PartyKind::Customer;
}

void TGLreceipt::RBClick(PartyKind k)
{
    SpeedButton2->setEnabled(k == PartyKind::Other);
    syncing_ = true;
    loadParties(k, EE1, EE2, EE0, QStringLiteral("998899"));
    emptyAll({EE1, EE2, EE0});
    syncing_ = false;
    EE6->setFocus();
}

void TGLreceipt::EE6Exit()
{
    if (!EE6->currentText().isEmpty() && !inList(EE6)) {
        emptyAll({EE6, EE7});
        return;
    }
    const int i = XE7->findText(cbbxcurr->currentText());
    if (i >= 0)
        XE7->setCurrentIndex(i);
    XE7Change();
    refreshNumber();
}

void TGLreceipt::EE7Exit()
{
    if (!EE7->currentText().isEmpty() && !inList(EE7)) {
        emptyAll({EE6, EE7});
        return;
    }
    EE6Exit();
    if (!EE7->currentText().isEmpty())
        EE1->setFocus();
}

void TGLreceipt::XE7Change()
{
    if (syncing_)
        return;
    syncing_ = true;
    cbbXE73->setCurrentIndex(XE7->currentIndex());
    CasaDecimalp = cbbXE73->currentText().toInt();
    // The account currency starts as the box's.
    xe8->setCurrentIndex(XE7->currentIndex());
    cbbxe83->setCurrentIndex(XE7->currentIndex());
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    syncing_ = false;
}

void TGLreceipt::partyExit(QComboBox* box)
{
    const bool other = kind() == PartyKind::Other;
    const int accLength = MF->context().settings.MaxAccNoLength;
    const QString acc = EE0->currentText();
    bool wrong = !box->currentText().isEmpty() && !inList(box);
    if (other && !acc.isEmpty()) {
        if (box == EE2 && acc.size() <= 4)
            wrong = true;
        if (box != EE2 && accLength > 0 && acc.size() != accLength)
            wrong = true;
    }
    if (wrong) {
        syncing_ = true;
        emptyAll({EE1, EE2, EE0});
        syncing_ = false;
    }
}

Amount TGLreceipt::amount() const { return typedAmount(EE4, CasaDecimalp); }

Amount TGLreceipt::equivalent() const { return typedAmount(Edit9, VendAgentDecimalP); }

Rate TGLreceipt::rate() const { return typedRate(Edit8); }

void TGLreceipt::setWords()
{
    vdb::Connection& db = MF->MyConnection1;
    Edit1->setText(Convert_Number_To_Money_Word(db, equivalent(), xe8->currentText()));
    Edit2->setText(Convert_Number_To_Money_Word(db, amount(), XE7->currentText()));
}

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
    const int casaPlaces = qBound(0, CasaDecimalp, 4), accountPlaces = qBound(0, VendAgentDecimalP, 4);
    EE4->setText(amount().rounded(casaPlaces).toString());
    if (Edit8->text().trimmed().isEmpty()) {
        Edit8->setText(kRateOne);
        XE7->setCurrentIndex(XE7->findText(MF->context().localCurrency));
    }
    const QString from = XE7->currentText(), to = xe8->currentText();
    Edit8->setText(from != to ? GetExchangeRate(from, to).toString() : kRateOne);
    Edit9->setText(amount().times(rate(), accountPlaces).toString());
    refreshNumber();
    if (boxCurrency)
        EE4Exit();
    else
        Edit9Exit();
}

void TGLreceipt::EE4Exit()
{
    if (EE4->text().trimmed().isEmpty()) {
        EE4->setText(QStringLiteral("0"));
        Edit1->clear();
        return;
    }
    if (amount().isZero()) {
        Edit1->clear();
        return;
    }
    if (!XE7->currentText().isEmpty() && !inList(XE7)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        XE7->setEditText(QString());
        Edit8->clear();
    }
    const int casaPlaces = qBound(0, CasaDecimalp, 4), accountPlaces = qBound(0, VendAgentDecimalP, 4);
    EE4->setText(amount().rounded(casaPlaces).toString());
    if (Edit8->text().trimmed().isEmpty()) {
        Edit8->setText(kRateOne);
        XE7->setCurrentIndex(XE7->findText(MF->context().localCurrency));
    }
    Edit9->setText(amount().times(rate(), accountPlaces).toString());
    setWords();
}

bool TGLreceipt::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}

void TGLreceipt::Edit9Exit()
{
    if (Edit9->text().trimmed().isEmpty() || EE4->text().trimmed().isEmpty())
        return;
    if (Edit8->text().trimmed().isEmpty())
        Edit8->setText(kRateOne);
    const int casaPlaces = qBound(0, CasaDecimalp, 4), accountPlaces = qBound(0, VendAgentDecimalP, 4);
    const Amount a = amount(), eq = equivalent();
    if (a.isZero()) {
        EE4->setText(a.rounded(casaPlaces).toString());
    } else {
        // Typing the equivalent fixes the rate.
        Edit8->setText(rateOf(a, eq).toString());
    }
    setWords();
    Edit9->setText(eq.rounded(accountPlaces).toString());
}

void TGLreceipt::cbb2Exit()
{
    if (cbb2->currentText().isEmpty() || inList(cbb2))
        return;
    vui::messageDlg(QStringLiteral("طريقة السداد هذه غير موجودة"), vui::MsgType::Error, vui::mbOK);
    emptyAll({cbb2, cbb1});
}

void TGLreceipt::refreshNumber()
{
    // Before a box and its currency are chosen no voucher is numbered under
    // them: the first number.
    if (EE6->currentText().trimmed().isEmpty() || XE7->currentText().isEmpty()) {
        L1->setText(core::sixDigits(1));
        return;
    }
    L1->setText(NextReceiptNo(MF->GenOfficeID, XE7->currentText(), EE6->currentText().trimmed()));
}

void TGLreceipt::SpeedButton1Click()
{
    if (vui::messageDlg(QStringLiteral("هل ترغب في زيادة عداد الايصالات للرقم التالي"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    WriteTrace(QStringLiteral("receipt"), QStringLiteral("Increase RC"), L1->text(), QStringLiteral("0"),
               QString::number(GenSeqSn));
    refreshNumber();
}

vouchers::NewReceipt TGLreceipt::gather() const
{
    vouchers::NewReceipt n;
    n.kind = kind();
    n.proposedNo = L1->text();
    n.date = DTP1->date();
    n.dueDate = DTP2->date();
    n.cashAccount = EE6->currentText();
    n.cashAccountName = EE7->currentText();
    n.boxCurrency = cbbxcurr->currentText().isEmpty() ? QString() : XE7->currentText();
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
    n.clientBankAccount = Edit3->text();
    n.statement = EE5->currentText();
    return n;
}

void TGLreceipt::B1Click()
{
    const vouchers::NewReceipt n = gather();
    B1->setEnabled(false);
    const vouchers::ReceiptResult r = vouchers::saveReceipt(MF->context(), n);
    if (r.refused()) {
        B1->setEnabled(true);
        showRefusal(this, r.message, r.severity, r.focus);
        return;
    }
    // The number and date the voucher was saved under, shown for the print.
    L1->setText(core::sixDigits(r.numbers.receiptNo));
    DTP1->setDate(r.numbers.date);
    GenEntityNo = QString::number(r.numbers.entry.entityNo);
    GenEntityMonth = r.numbers.entry.mon;
    GenSeqSn = r.numbers.seqsn;
    B3Click();
    vui::messageDlg(vouchers::savedMessage(), vui::MsgType::Confirmation, vui::mbOK);
    resetAfterSave();
}

void TGLreceipt::B3Click()
{
    vouchers::VoucherData v = vouchers::receiptVoucher(MF->context());
    v.number = L1->text();
    v.date = DTP1->date();
    v.partyCode = EE1->currentText();
    v.partyName = EE2->currentText();
    v.payer = Edit5->text();
    v.statement = EE5->currentText();
    v.amount = amount();
    v.currency = XE7->currentText();
    v.method = cbb2->currentText();
    v.words = Edit2->text();
    v.equivalent = equivalent();
    v.accountCurrency = xe8->currentText();
    v.rate = Edit8->text();
    v.equivalentWords = Edit1->text();
    v.cheque = EE9->text();
    v.bank = EE8->currentText();
    v.cashAccount = EE6->currentText() + QStringLiteral(" - ") + EE7->currentText();
    v.entry = GenEntityNo + QStringLiteral(" / ") + GenEntityMonth;
    v.cashier = MF->SB1->panelText(9) + QStringLiteral(" - ") + MF->SB1->panelText(6);
    v.branch = MF->GenBranchName;
    v.auditMore1 = v.partyName;
    v.auditMore2 = EE4->text();
    v.seqsn = GenSeqSn;
    vouchers::printVoucher(MF->context(), v);
}

void TGLreceipt::resetAfterSave()
{
    const QString box = EE6->currentText(), boxName = EE7->currentText();
    for (QLineEdit* e : {L1, EE4, Edit1, Edit2, Edit3, Edit5, Edit8, Edit9, EE9})
        e->clear();
    Edit8->setText(kRateOne);
    syncing_ = true;
    xe8->setCurrentIndex(-1);
    xe8->setEditText(MF->context().localCurrency);
    emptyAll({cbb2, cbb1, EE8, EE1, EE2, EE0});
    syncing_ = false;
    PaymentIndex = -1;
    EE6->setEditText(box);
    EE7->setEditText(boxName);
    refreshNumber();
    B1->setEnabled(true);
}
