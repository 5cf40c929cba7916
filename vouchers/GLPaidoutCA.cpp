#include "vouchers/GLPaidoutCA.h"

#include "ledger/tvAcc_Chart.h"
#include "platform/db/Db.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/MoneyWords.h"
#include "shell/Numbers.h"
#include "shell/StatusBar.h"
#include "shell/core/Numbers.h"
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

vui::FormRef<TGLPaidoutCA> GLPaidoutCA;

using money::Amount;
using money::Rate;
using vouchers::PartyKind;
using namespace vouchers::form;

namespace {

// The currency's names and decimals as `currnsz` keeps them.
struct CurrencyFacts {
    QString name, minor;
    int decimals = 0;
    bool found = false;
};

CurrencyFacts currencyFacts(const QString& code)
{
    vdb::Query q(MF->MyConnection1);
    q.setSql(QStringLiteral("Select decimalplace, name, xcurrx From currnsz where xcurr = :xcurr"));
    q.bind(QStringLiteral("xcurr"), code);
    q.open();
    if (q.isEmpty())
        return {};
    return {q.field(1).asString(), q.field(2).asString(), q.field(0).asInteger(), true};
}

} // namespace

TGLPaidoutCA::TGLPaidoutCA(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("GLPaidoutCA"));
    setWindowTitle(QStringLiteral("ايصال دفع"));
    setFixedSize(683, 432);

    RB1 = new QRadioButton(QStringLiteral("عمـلاء"), this);
    RB2 = new QRadioButton(QStringLiteral("مزودون"), this);
    RB3 = new QRadioButton(QStringLiteral("حسابات اخرى"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2->setObjectName(QStringLiteral("RB2"));
    RB3->setObjectName(QStringLiteral("RB3"));
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    L1 = edit(this, "L1");
    L1->setReadOnly(true);
    SpeedButton1 = tool(this, "SpeedButton1");
    EE6 = combo(this, "EE6");
    EE7 = combo(this, "EE7");
    cbbxcurr = combo(this, "cbbxcurr", false);
    cbbxcurr->setEnabled(false);
    btn1 = tool(this, "btn1");
    EE1 = combo(this, "EE1");
    EE2 = combo(this, "EE2");
    EE0 = combo(this, "EE0");
    SpeedButton2 = tool(this, "SpeedButton2");
    SpeedButton2->setEnabled(false);
    XE5 = combo(this, "XE5");
    Edit5 = edit(this, "Edit5");
    EE4 = edit(this, "EE4");
    Edit8 = edit(this, "Edit8");
    Edit8->setToolTip(QStringLiteral("سعر الصرف"));
    Edit8->setFocusPolicy(Qt::ClickFocus);
    Edit9 = edit(this, "Edit9");
    cbb2 = combo(this, "cbb2");
    Edit2 = edit(this, "Edit2");
    Edit1 = edit(this, "Edit1");
    EE9 = edit(this, "EE9", 45);
    EE8 = combo(this, "EE8");
    EE8->setToolTip(QStringLiteral("اسم المصرف"));
    EE5 = combo(this, "EE5");
    EE5->addItems({QStringLiteral("سداد قيمة تذكرة"), QStringLiteral("دفعة على الحساب"),
                   QStringLiteral("دفعة حسابات جارية")});
    B1 = new QPushButton(QStringLiteral("حفظ"), this);
    B1->setObjectName(QStringLiteral("B1"));
    B4 = new QPushButton(QStringLiteral("خروج"), this);
    B4->setObjectName(QStringLiteral("B4"));
    // The voucher prints only at its save, and is cancelled elsewhere.
    B3 = new QPushButton(QStringLiteral("طباعة"), this);
    B3->setObjectName(QStringLiteral("B3"));
    B2 = new QPushButton(QStringLiteral("الغاء الايصال"), this);
    B2->setObjectName(QStringLiteral("B2"));
    XE51 = combo(this, "XE51", false);
    XE52 = combo(this, "XE52", false);
    cbbxe83 = combo(this, "cbbxe83", false);
    XE71 = edit(this, "XE71");
    XE72 = edit(this, "XE72");
    cbbXE73 = edit(this, "cbbXE73");
    cbb1 = combo(this, "cbb1", false);
    for (QWidget* hidden : std::initializer_list<QWidget*>{B3, B2, XE51, XE52, cbbxe83, XE71, XE72, cbbXE73, cbb1}) {
        hidden->hide();
        hidden->setEnabled(false);
    }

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
    add(QStringLiteral("التاريخ"), {DTP1, new QLabel(QStringLiteral("رقم الايصال"), this), L1, SpeedButton1});
    add(QStringLiteral("من حساب"), {EE6, EE7, btn1});
    add(QStringLiteral(" عملة الخزينة"), {cbbxcurr});
    add(QStringLiteral("الجهـــة"), {EE1, EE2, EE0, SpeedButton2});
    add(QStringLiteral(" عملة الحساب"), {XE5, new QLabel(QStringLiteral("س. صرف"), this), Edit8});
    add(QStringLiteral("صرف الى"), {Edit5});
    add(QStringLiteral("مبلغ قدره"), {EE4, new QLabel(QStringLiteral("مايعادل"), this), Edit9});
    add(QStringLiteral("نوع الصرف"), {cbb2});
    add(QStringLiteral("بالحروف"), {Edit2});
    add(QStringLiteral("مايعادل"), {Edit1});
    add(QStringLiteral("رقم الصك"), {EE9, new QLabel(QStringLiteral("المصرف"), this), EE8});
    add(QStringLiteral("البيـان"), {EE5});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B1);
    buttons->addWidget(B4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    QWidget* order[] = {RB1, RB2, RB3, DTP1, L1, EE6, EE7, EE1, EE2, EE0, Edit5, EE4, Edit9,
                        cbb2, Edit2, Edit1, EE9, EE8, EE5, B1, B4, XE5};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    follow(EE7, {EE6, cbbxcurr}, syncing_);
    follow(EE1, {EE2, EE0}, syncing_);
    follow(EE2, {EE1, EE0}, syncing_);
    follow(EE0, {EE1, EE2}, syncing_);
    follow(cbb2, {cbb1}, syncing_);
    follow(XE5, {XE51, XE52, cbbxe83}, syncing_);
    vui::connect(EE6, &QComboBox::currentIndexChanged, this, [this] { EE6Change(); });
    vui::connect(XE5, &QComboBox::currentIndexChanged, this, [this] {
        VendAgentDecimalP = cbbxe83->currentText().toInt();
    });
    vui::connect(cbb2, &QComboBox::currentIndexChanged, this, [this] {
        PaymentIndex = cbb2->currentIndex() >= 0 ? cbb1->itemText(cbb2->currentIndex()).toInt() : -1;
    });

    vui::connect(RB1, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Customer); });
    vui::connect(RB2, &QRadioButton::clicked, this, [this] {
        if (RB2->isChecked())
            RBClick(PartyKind::Vendor);
    });
    vui::connect(RB3, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Other); });
    vui::connect(btn1, &QToolButton::clicked, this, [this] { TtvAcc_Chart::ShowPicker(6, this); });
    vui::connect(SpeedButton2, &QToolButton::clicked, this, [this] { TtvAcc_Chart::ShowPicker(4, this); });
    vui::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    // Esc closes the voucher, not the program.
    const vui::CloseMenu closing = vui::addCloseMenu(this);
    PopupMenu1 = closing.menu;
    Esc1 = closing.item;

    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { EE7Exit(); });
    vui::onExit(EE1, [this] { payeeExit(EE1); });
    vui::onExit(EE2, [this] { payeeExit(EE2); });
    vui::onExit(EE0, [this] { payeeExit(EE0); });
    vui::onExit(XE5, [this] { XE5Exit(); });
    vui::onExit(EE4, [this] { EE4Exit(); });
    vui::onExit(Edit8, [this] { Edit8Exit(); });
    vui::onExit(Edit9, [this] { Edit9Exit(); });
    vui::onFocusIn(EE8, [this] { Convert_To_Arabic(EE8); });

    for (QWidget* digits : std::initializer_list<QWidget*>{L1, EE1, EE2, EE0})
        vui::allowDigitsOnly(digits);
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
    for (QWidget* box : std::initializer_list<QWidget*>{cbb2, Edit1, Edit2})
        vui::onEnter(box, [this] { (cbb2->currentIndex() == 1 ? static_cast<QWidget*>(EE9) : EE5)->setFocus(); });
    moveOnEnter(EE9, EE8);
    moveOnEnter(EE8, EE5);
    moveOnEnter(EE5, B1);
}

void TGLPaidoutCA::FormShow()
{
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    syncing_ = true;
    loadCashBoxes(EE6, EE7, cbbxcurr);
    DTP1->setDate(mf->ServerDate.date());
    loadPaymentMethods(cbb1, cbb2);
    for (QComboBox* b : {XE5, XE51, XE52, cbbxe83})
        b->clear();
    vdb::Query q(mf->MyConnection1);
    q.setSql(QStringLiteral("Select decimalplace, name, xcurr, xcurrx, sn From currnsz order by sn"));
    q.open();
    for (; !q.eof(); q.next()) {
        XE5->addItem(q.field(2).asString());
        XE51->addItem(q.field(1).asString());
        XE52->addItem(q.field(3).asString());
        cbbxe83->addItem(q.field(0).asString());
    }
    for (QComboBox* b : {XE5, XE51, XE52, cbbxe83})
        b->setCurrentIndex(0);
    syncing_ = false;
    VendAgentDecimalP = CasaDecimalp = cbbxe83->currentText().toInt();
    Edit8->setReadOnly(!ctx.rights.CanModifyxRate);
    Edit9->setReadOnly(!ctx.rights.CanModifyxRate);
    Edit8->setText(kRateOne);
    EE5->setCurrentIndex(0);
    refreshNumber();
    EE6->setFocus();
}

bool TGLPaidoutCA::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}

PartyKind TGLPaidoutCA::kind() const
{
    return RB2->isChecked() ? PartyKind::Vendor : RB3->isChecked() ? PartyKind::Other : PartyKind::Customer;
}

void TGLPaidoutCA::RBClick(PartyKind k)
{
    const core::Context& ctx = MF->context();
    SpeedButton2->setEnabled(k == PartyKind::Other);
    syncing_ = true;
    for (QComboBox* b : {EE1, EE2, EE0})
        b->clear();
    vdb::Query q(MF->MyConnection1);
    switch (k) {
    case PartyKind::Customer:
        DTP1->setDate(ctx.workstationNow().date());
        q.add(QStringLiteral("Select cast(AgencyID as signed) as agencyid, Agency, GenAccNo From agencies "
                             "where (agencyid <> :x1 and agencyid <> :x2) and comp_Status <> 1"));
        if (ctx.operatorLevel < 2)
            q.add(QStringLiteral(" and isnotclient <> 1 "));
        q.add(QStringLiteral("Order By AgencyID"));
        q.bind(QStringLiteral("x1"), QStringLiteral("998899"));
        q.bind(QStringLiteral("x2"), QStringLiteral("778877"));
        break;
    case PartyKind::Vendor:
        q.setSql(QStringLiteral("Select cast(Code as signed) as Code, vendorname, glaccno From vendors "
                                "Where inactive = :x1 Order By code"));
        q.bind(QStringLiteral("x1"), 0);
        break;
    case PartyKind::Other:
        break;
    }
    if (k == PartyKind::Other) {
        loadParties(k, EE1, EE2, EE0);
    } else {
        q.open();
        for (; !q.eof(); q.next()) {
            EE1->addItem(q.field(0).asString());
            EE2->addItem(q.field(1).asString());
            EE0->addItem(q.field(2).asString().trimmed());
        }
    }
    emptyAll({EE1, EE2, EE0});
    syncing_ = false;
    EE6->setFocus();
}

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

void TGLPaidoutCA::boxCurrencyFacts()
{
    const CurrencyFacts c = currencyFacts(cbbxcurr->currentText());
    XE72->setText(c.minor);
    XE71->setText(c.name);
    cbbXE73->setText(QString::number(c.decimals));
    CasaDecimalp = c.decimals;
}

void TGLPaidoutCA::EE6Exit()
{
    if (!EE6->currentText().isEmpty() && !inList(EE6)) {
        syncing_ = true;
        emptyAll({EE6, EE7});
        syncing_ = false;
        return;
    }
    refreshNumber();
    if (EE6->currentText().isEmpty())
        return;
    boxCurrencyFacts();
    const int i = XE5->findText(cbbxcurr->currentText());
    if (i >= 0)
        XE5->setCurrentIndex(i);
}

void TGLPaidoutCA::EE7Exit()
{
    if (!EE7->currentText().isEmpty() && !inList(EE7)) {
        syncing_ = true;
        emptyAll({EE6, EE7});
        syncing_ = false;
        return;
    }
    EE6Exit();
}

void TGLPaidoutCA::payeeExit(QComboBox* box)
{
    if (box->currentText().isEmpty())
        return;
    const int accLength = MF->context().settings.MaxAccNoLength;
    bool wrong = !inList(box);
    if (kind() == PartyKind::Other && accLength > 0 && !EE0->currentText().isEmpty() &&
        EE0->currentText().size() != accLength)
        wrong = true;
    if (wrong) {
        syncing_ = true;
        emptyAll({EE1, EE2, EE0});
        syncing_ = false;
    }
}

Amount TGLPaidoutCA::amount() const { return typedAmount(EE4, CasaDecimalp); }

Amount TGLPaidoutCA::equivalent() const { return typedAmount(Edit9, VendAgentDecimalP); }

Rate TGLPaidoutCA::rate() const { return typedRate(Edit8); }

void TGLPaidoutCA::setWords()
{
    vdb::Connection& db = MF->MyConnection1;
    Edit2->setText(Convert_Number_To_Money_Word(db, amount(), cbbxcurr->currentText()));
    Edit1->setText(Convert_Number_To_Money_Word(db, equivalent(), XE5->currentText()));
}

void TGLPaidoutCA::XE5Exit()
{
    if (!XE5->currentText().isEmpty() && !inList(XE5)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        Edit8->clear();
        EE4->setText(QStringLiteral("0"));
    }
    if (EE4->text().trimmed().isEmpty())
        EE4->setText(QStringLiteral("0"));
    if (Edit9->text().trimmed().isEmpty())
        Edit9->setText(QStringLiteral("0"));
    EE4->setText(amount().rounded(qBound(0, CasaDecimalp, 4)).toString());
    if (Edit8->text().trimmed().isEmpty()) {
        Edit8->setText(kRateOne);
        cbbxcurr->setCurrentIndex(cbbxcurr->findText(MF->context().localCurrency));
    }
    const CurrencyFacts c = currencyFacts(XE5->currentText());
    VendAgentDecimalP = c.decimals;
    const QString from = cbbxcurr->currentText(), to = XE5->currentText();
    Edit8->setText(from != to ? GetExchangeRate(from, to).toString() : kRateOne);
    Edit9->setText(amount().times(rate(), qBound(0, VendAgentDecimalP, 4)).toString());
    refreshNumber();
    Edit9Exit();
}

void TGLPaidoutCA::EE4Exit()
{
    if (EE4->text().trimmed().isEmpty())
        EE4->setText(QStringLiteral("0"));
    EE4->setText(amount().rounded(qBound(0, CasaDecimalp, 4)).toString());
    if (Edit8->text().trimmed().isEmpty()) {
        Edit8->setText(kRateOne);
        cbbxcurr->setCurrentIndex(cbbxcurr->findText(MF->context().localCurrency));
    }
    Edit9->setText(amount().times(rate(), qBound(0, VendAgentDecimalP, 4)).toString());
    setWords();
}

void TGLPaidoutCA::Edit8Exit()
{
    if (Edit8->text().trimmed().isEmpty())
        Edit8->setText(QStringLiteral("1"));
    Edit8->setText(rate().toString());
    // The equivalent follows the rate shown, so the voucher never keeps an
    // amount that another rate made.
    Edit9->setText(amount().times(rate(), qBound(0, VendAgentDecimalP, 4)).toString());
    setWords();
}

void TGLPaidoutCA::Edit9Exit()
{
    if (equivalentTyped(EE4, CasaDecimalp, Edit8, Edit9, VendAgentDecimalP))
        setWords();
}

void TGLPaidoutCA::refreshNumber()
{
    // Before a box and its currency are chosen no voucher is numbered under
    // them: the first number.
    if (EE6->currentText().trimmed().isEmpty() || cbbxcurr->currentText().isEmpty()) {
        L1->setText(core::sixDigits(1));
        return;
    }
    L1->setText(NextPaidoutNo(MF->GenOfficeID, cbbxcurr->currentText(), EE6->currentText().trimmed()));
}

void TGLPaidoutCA::SpeedButton1Click()
{
    if (cbbxcurr->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب اختيار نوع العملة اولا"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    refreshNumber();
}

vouchers::NewPayment TGLPaidoutCA::gather() const
{
    vouchers::NewPayment n;
    n.kind = kind();
    n.proposedNo = L1->text();
    n.date = DTP1->date();
    n.cashAccount = EE6->currentText();
    n.boxCurrency = cbbxcurr->currentText();
    n.partyCode = EE1->currentText();
    n.partyName = EE2->currentText();
    n.partyAccount = EE0->currentText();
    n.accountCurrency = XE5->currentText();
    n.payee = Edit5->text();
    n.amountText = EE4->text();
    n.amount = amount();
    n.rate = rate();
    n.equivalent = equivalent();
    n.paymentType = PaymentIndex;
    n.paymentName = cbb2->currentText();
    n.bank = EE8->currentText();
    n.chequeNo = EE9->text();
    n.statement = EE5->currentText();
    return n;
}

void TGLPaidoutCA::B1Click()
{
    const vouchers::NewPayment n = gather();
    zcurr = n.boxCurrency;
    zcasa = n.cashAccount.trimmed();
    B1->setEnabled(false);
    const vouchers::PaymentResult r = vouchers::savePayment(MF->context(), n);
    if (r.refused()) {
        B1->setEnabled(true);
        showRefusal(this, r.message, r.severity, r.focus);
        return;
    }
    // The number and date the voucher was saved under, shown for the print.
    xPaidoutNo = core::sixDigits(r.numbers.returnNo);
    L1->setText(xPaidoutNo);
    DTP1->setDate(r.numbers.date);
    GenEntityNo = QString::number(r.numbers.entry.entityNo);
    GenEntityMonth = r.numbers.entry.mon;
    GenSeqSn = r.numbers.seqsn;
    B3Click();
    vui::messageDlg(vouchers::savedMessage(), vui::MsgType::Confirmation, vui::mbOK);
    resetAfterSave();
}

void TGLPaidoutCA::B3Click()
{
    if (!readyToPrint(EE1, EE4, PaymentIndex, EE5, EE8))
        return;
    // Only a voucher the books hold is printed: the number the last save
    // took, of the box and currency it took it for.
    if (xPaidoutNo.isEmpty() ||
        !vouchers::paidoutNumberExists(MF->context(), xPaidoutNo.toLongLong(), zcurr, zcasa))
        return;
    vouchers::VoucherData v = vouchers::paymentVoucher(MF->context());
    v.number = L1->text();
    v.date = DTP1->date();
    v.partyCode = EE1->currentText();
    v.partyName = EE2->currentText();
    v.payer = Edit5->text();
    v.statement = EE5->currentText();
    v.amount = amount();
    v.currency = cbbxcurr->currentText();
    v.method = cbb2->currentText();
    v.words = Edit2->text();
    v.equivalent = equivalent();
    v.accountCurrency = XE5->currentText();
    v.rate = Edit8->text();
    v.equivalentWords = Edit1->text();
    v.cheque = EE9->text();
    v.bank = EE8->currentText();
    v.cashAccount = EE6->currentText() + QStringLiteral(" - ") + EE7->currentText();
    v.entry = GenEntityNo + QStringLiteral(" / ") + GenEntityMonth;
    v.cashier = MF->SB1->panelText(9) + QStringLiteral(" - ") + MF->SB1->panelText(6);
    v.branch = MF->GenBranchName;
    v.auditMore1 = EE1->currentText();
    v.auditMore2 = EE6->currentText();
    v.seqsn = GenSeqSn;
    vouchers::printVoucher(MF->context(), v);
}

void TGLPaidoutCA::resetAfterSave()
{
    for (QLineEdit* e : {L1, EE4, Edit1, Edit2, Edit5, Edit8, Edit9, EE9})
        e->clear();
    syncing_ = true;
    for (QComboBox* b : {XE5, XE51, XE52, cbbxe83})
        b->setCurrentIndex(0);
    emptyAll({cbb2, cbb1, EE8, EE1, EE2, EE0});
    syncing_ = false;
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    PaymentIndex = -1;
    Edit8->setText(kRateOne);
    refreshNumber();
    B1->setEnabled(true);
}
