#include "vouchers/Modifypaidout.h"

#include "ledger/tvAcc_Chart.h"
#include "platform/db/Db.h"
#include "platform/report/DocumentReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/MoneyWords.h"
#include "shell/core/Audit.h"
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

vui::FormRef<TModifypaidout> Modifypaidout;

using money::Amount;
using money::Rate;
using vouchers::PartyKind;
using namespace vouchers::form;

TModifypaidout::TModifypaidout(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Modifypaidout"));
    setWindowTitle(QStringLiteral("تعديل ايصال دفع"));

    L1 = edit(this, "L1");
    ComboBox4 = combo(this, "ComboBox4");
    ComboBox5 = combo(this, "ComboBox5");
    EE6 = combo(this, "EE6");
    EE7 = combo(this, "EE7");
    XE7 = combo(this, "XE7");
    RB1 = new QRadioButton(QStringLiteral("عمـلاء"), this);
    RB2 = new QRadioButton(QStringLiteral("مزودون"), this);
    RB3 = new QRadioButton(QStringLiteral("حسابات"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2->setObjectName(QStringLiteral("RB2"));
    RB3->setObjectName(QStringLiteral("RB3"));
    RB3->setToolTip(QStringLiteral("حسابات عامة"));
    EE1 = combo(this, "EE1");
    EE2 = combo(this, "EE2");
    EE0 = combo(this, "EE0");
    SpeedButton2 = tool(this, "SpeedButton2");
    SpeedButton2->setEnabled(false);
    XE5 = combo(this, "XE5");
    Edit5 = edit(this, "Edit5", 60);
    EE4 = edit(this, "EE4");
    Edit8 = edit(this, "Edit8");
    Edit9 = edit(this, "Edit9");
    Edit1 = edit(this, "Edit1");
    Edit6 = edit(this, "Edit6");
    cbb2 = combo(this, "cbb2");
    EE8 = combo(this, "EE8");
    EE9 = edit(this, "EE9", 45);
    EE5 = combo(this, "EE5");
    EE5->addItems({QStringLiteral("سداد قيمة تذكرة"), QStringLiteral("دفعة على الحساب"),
                   QStringLiteral("دفعة حسابات جارية")});
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    Edit2 = edit(this, "Edit2");
    Edit2->setReadOnly(true);
    Edit3 = edit(this, "Edit3");
    Edit3->setReadOnly(true);
    Edit4 = edit(this, "Edit4");
    edtCompromise = edit(this, "edtCompromise");
    edtCompromise->setReadOnly(true);
    chk2 = check(this, "chk2", QStringLiteral("وسم رقم"));
    chk2->setEnabled(false);
    edttag = edit(this, "edttag");
    edttag->setReadOnly(true);
    CheckBox1 = check(this, "CheckBox1", QStringLiteral("طباعة الايصال"), true);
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
    add(QStringLiteral("في حساب"), {EE6, EE7, new QLabel(QStringLiteral("العملة"), this), XE7});
    add(QStringLiteral("رقم الايصال"), {L1, new QLabel(QStringLiteral("رقم المستند"), this), Edit2});
    add(QStringLiteral("التاريخ"), {DTP1, new QLabel(QStringLiteral("رقم القيد"), this), Edit3});
    add(QStringLiteral("الجهـــة"), {EE1, EE2, EE0, SpeedButton2});
    add(QStringLiteral("عملة الحساب"), {XE5, new QLabel(QStringLiteral("رمز الموظف"), this), Edit4});
    add(QStringLiteral("صرف الى"), {Edit5});
    add(QStringLiteral("مبلغ قدره"), {EE4, new QLabel(QStringLiteral("س. الصرف"), this), Edit8});
    add(QStringLiteral("بالحروف"), {Edit1});
    add(QStringLiteral("مايعادل"), {Edit9, Edit6});
    add(QStringLiteral("نوع الصرف"), {cbb2});
    add(QStringLiteral("رقم الصك"), {EE9, new QLabel(QStringLiteral("المصرف"), this), EE8});
    add(QStringLiteral("البيــان"), {EE5});
    add(QStringLiteral("رقم التسوية"), {edtCompromise, chk2, edttag});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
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
    follow(XE7, {XE71, XE72, cbbXE73, XE77}, syncing_);
    follow(XE5, {cbbxe83}, syncing_);

    vui::connect(RB1, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Customer); });
    vui::connect(RB2, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Vendor); });
    vui::connect(RB3, &QRadioButton::clicked, this, [this] { RBClick(PartyKind::Other); });
    vui::connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        if (RB3->isChecked())
            TtvAcc_Chart::ShowPicker(13, this);
    });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    closeMenu(this, PopupMenu1, Esc1);

    vui::onExit(L1, [this] { L1Exit(); });
    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { EE6Exit(); });
    vui::onExit(ComboBox4, [this] { ComboBox4Exit(); });
    vui::onExit(ComboBox5, [this] { ComboBox4Exit(); });
    vui::onExit(EE1, [this] { partyExit(EE1); });
    vui::onExit(EE2, [this] { partyExit(EE2); });
    vui::onExit(EE0, [this] { partyExit(EE0); });
    vui::onExit(XE7, [this] { XE7Exit(); });
    vui::onExit(XE5, [this] { XE5Exit(); });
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
    for (QWidget* b : std::initializer_list<QWidget*>{L1, Edit2, Edit3, Edit4})
        moveOnEnter(b, EE1);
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
    vui::onEnter(cbb2, [this] { (cbb2->currentIndex() == 1 ? static_cast<QWidget*>(EE9) : EE5)->setFocus(); });
    moveOnEnter(EE9, EE8);
    moveOnEnter(edttag, EE8);
    moveOnEnter(EE8, EE5);
    moveOnEnter(EE5, B1);
}

void TModifypaidout::FormShow()
{
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    loaded_.reset();
    DTP1->setDate(ctx.serverNow().date());
    syncing_ = true;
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
    loadPaymentMethods(cbb1, cbb2);
    // Every cash and bank account deeper than the heads: a payment's box is
    // found whatever rights its operator holds.
    vdb::Query q(mf->MyConnection1);
    q.setSql(QStringLiteral("Select ano, aname From acclist where (ano like :x1 or ano like :x2) and length(ano) > :x3"));
    q.bind(QStringLiteral("x1"), ctx.settings.GenCashAcc + QLatin1Char('%'));
    q.bind(QStringLiteral("x2"), ctx.settings.GenBankAcc + QLatin1Char('%'));
    q.bind(QStringLiteral("x3"), 4);
    q.open();
    EE6->clear();
    EE7->clear();
    for (; !q.eof(); q.next()) {
        EE6->addItem(q.field(0).asString());
        EE7->addItem(q.field(1).asString());
    }
    EE6->setCurrentIndex(-1);
    EE7->setCurrentIndex(-1);
    q.close();
    loadCurrencies({XE7, XE71, XE72, cbbXE73, XE77, XE5, cbbxe83});
    for (QComboBox* c : {XE7, XE71, XE72, cbbXE73, XE77})
        c->setCurrentIndex(0);
    XE5->setCurrentIndex(-1);
    syncing_ = false;
    EE5->setCurrentIndex(0);
    Edit8->setReadOnly(!ctx.rights.CanModifyxRate);
}

void TModifypaidout::choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text.trimmed(), Qt::MatchExactly);
    box->setCurrentIndex(i);
    if (i < 0)
        box->setEditText(text.trimmed());
}

void TModifypaidout::L1Exit()
{
    if (L1->text().trimmed().isEmpty())
        return;
    const qint64 number = L1->text().trimmed().toLongLong();
    L1->setText(core::sixDigits(number));
    const vouchers::PaymentKey key{ComboBox4->currentText().trimmed().toInt(), XE7->currentText(),
                                   EE6->currentText().trimmed(), number};
    const auto r = vouchers::loadPayment(MF->context(), key, reprint_);
    if (r.refused()) {
        loaded_.reset();
        if (reprint_)
            clearVoucher();
        vui::messageDlg(r.message, vui::MsgType::Error, vui::mbOK);
        if (!r.focus.isEmpty())
            vui::focusBox(this, r.focus);
        return;
    }
    show(r.numbers);
}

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
    int party = -1;
    for (int i = 0; i < EE0->count() && party < 0; ++i)
        if (EE0->itemText(i) == b.partyAccount && EE1->itemText(i) == b.partyCode)
            party = i;
    if (party < 0) {
        EE1->addItem(b.partyCode);
        EE2->addItem(b.partyName);
        EE0->addItem(b.partyAccount);
        party = EE0->count() - 1;
    }
    for (QComboBox* c : {EE1, EE2, EE0})
        c->setCurrentIndex(party);
    syncing_ = false;
    choose(XE7, b.boxCurrency);
    choose(XE5, b.accountCurrency);
    CasaDecimalp = cbbXE73->currentText().toInt();
    VendAgentDecimalP = cbbxe83->currentText().toInt();
    DTP1->setDate(b.date);
    Edit2->setText(b.documentNo);
    Edit5->setText(b.payee);
    EE5->setEditText(b.statement);
    Edit8->setText(b.rateText);
    Edit9->setText(b.equivalentText);
    EE4->setText(b.amountText);
    cbb2->setCurrentIndex(cbb1->findText(QString::number(b.paymentType), Qt::MatchExactly));
    EE8->setEditText(b.bank);
    EE9->setText(b.chequeNo);
    choose(EE6, b.cashAccount);
    Edit4->setText(b.userSign);
    Edit3->setText(b.entryNo);
    chk2->setChecked(b.tagged);
    edttag->setText(b.tag);
    edtCompromise->setText(b.compromise);
    vdb::Connection& db = MF->MyConnection1;
    Edit1->setText(Convert_Number_To_Money_Word(db, b.amount, b.boxCurrency));
    Edit6->setText(Convert_Number_To_Money_Word(db, b.equivalent, b.accountCurrency));
    GenSeqSn = l.seqsn;
    loaded_ = l;
    // What the boxes show now is what a modification compares with.
    loaded_->shown = gather();
}

PartyKind TModifypaidout::kind() const
{
    return RB2->isChecked() ? PartyKind::Vendor : RB3->isChecked() ? PartyKind::Other : PartyKind::Customer;
}

Amount TModifypaidout::amount() const { return typedAmount(EE4, CasaDecimalp); }
Amount TModifypaidout::equivalent() const { return typedAmount(Edit9, VendAgentDecimalP); }
Rate TModifypaidout::rate() const { return typedRate(Edit8); }

void TModifypaidout::setWords()
{
    vdb::Connection& db = MF->MyConnection1;
    Edit1->setText(Convert_Number_To_Money_Word(db, amount(), XE7->currentText()));
    Edit6->setText(Convert_Number_To_Money_Word(db, equivalent(), XE5->currentText()));
}

void TModifypaidout::RBClick(PartyKind k)
{
    SpeedButton2->setEnabled(k == PartyKind::Other);
    syncing_ = true;
    vouchers::form::loadParties(k, EE1, EE2, EE0);
    emptyAll({EE1, EE2, EE0});
    syncing_ = false;
}

void TModifypaidout::partyExit(QComboBox* box)
{
    if (!box->currentText().isEmpty() && !inList(box)) {
        vui::messageDlg(QStringLiteral("هذا الرقم غير موجود"), vui::MsgType::Error, vui::mbOK);
        syncing_ = true;
        emptyAll({EE1, EE2, EE0});
        syncing_ = false;
    }
    // A heading of the chart is no account to pay.
    if (RB3->isChecked() && !EE0->currentText().isEmpty() && EE0->currentText().size() <= 4) {
        syncing_ = true;
        emptyAll({EE1, EE2, EE0});
        syncing_ = false;
    }
}

void TModifypaidout::EE6Exit()
{
    if (EE6->currentText().isEmpty() && EE7->currentText().isEmpty())
        return;
    if (inList(EE6) && inList(EE7))
        return;
    syncing_ = true;
    emptyAll({EE6, EE7});
    syncing_ = false;
}

void TModifypaidout::ComboBox4Exit()
{
    if (ComboBox4->currentText().isEmpty() || (inList(ComboBox4) && inList(ComboBox5)))
        return;
    vui::messageDlg(QStringLiteral("هذا الادخال غير موجود"), vui::MsgType::Error, vui::mbOK);
    syncing_ = true;
    emptyAll({ComboBox4, ComboBox5});
    syncing_ = false;
}

void TModifypaidout::EE4Exit()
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
        emptyAll({XE7, XE77});
        Edit8->clear();
    }
    EE4->setText(amount().rounded(qBound(0, CasaDecimalp, 4)).toString());
    if (Edit8->text().trimmed().isEmpty()) {
        Edit8->setText(kRateOne);
        choose(XE7, MF->context().localCurrency);
    }
    Edit9->setText(amount().times(rate(), qBound(0, VendAgentDecimalP, 4)).toString());
    setWords();
}

void TModifypaidout::Edit8Exit()
{
    if (Edit8->text().trimmed().isEmpty())
        Edit8->setText(QStringLiteral("1"));
    Edit8->setText(rate().toString());
    // The equivalent follows the rate shown, so the voucher never keeps an
    // amount that another rate made.
    Edit9->setText(amount().times(rate(), qBound(0, VendAgentDecimalP, 4)).toString());
    setWords();
}

void TModifypaidout::Edit9Exit()
{
    if (Edit9->text().trimmed().isEmpty() || EE4->text().trimmed().isEmpty())
        return;
    if (Edit8->text().trimmed().isEmpty())
        Edit8->setText(kRateOne);
    const Amount eq = equivalent();
    // The equivalent typed fixes the rate; a zero amount keeps it.
    if (!amount().isZero())
        Edit8->setText(rateOf(amount(), eq).toString());
    setWords();
    Edit9->setText(eq.rounded(qBound(0, VendAgentDecimalP, 4)).toString());
}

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
    if (EE4->text().trimmed().isEmpty())
        EE4->setText(QStringLiteral("0"));
    EE4->setText(amount().rounded(qBound(0, CasaDecimalp, 4)).toString());
    if (Edit8->text().trimmed().isEmpty()) {
        Edit8->setText(kRateOne);
        choose(XE7, MF->context().localCurrency);
    }
    if (!boxCurrency)
        VendAgentDecimalP = cbbxe83->currentText().toInt();
    const QString from = XE7->currentText(), to = XE5->currentText();
    Edit8->setText(from != to ? GetExchangeRate(from, to).toString() : kRateOne);
    Edit9->setText(amount().times(rate(), qBound(0, VendAgentDecimalP, 4)).toString());
    setWords();
    if (boxCurrency)
        EE4Exit();
}

void TModifypaidout::clearAll()
{
    DTP1->setDate(MF->context().workstationNow().date());
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    syncing_ = true;
    for (QComboBox* c : findChildren<QComboBox*>()) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    syncing_ = false;
    GenSeqSn = 0;
    loaded_.reset();
}

void TModifypaidout::B1Click()
{
    if (!loaded_) {
        vui::messageDlg(QStringLiteral("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const vouchers::PaymentBoxes now = gather();
    PaymentIndex = now.paymentType;
    // Disabled while it writes; enabled again whatever the outcome (a
    // refusal or a failure wrote nothing, so the operator may try again).
    struct Reenable {
        QPushButton* b;
        ~Reenable() { b->setEnabled(true); }
    } reenable{B1};
    B1->setEnabled(false);
    core::Outcome<vouchers::ModifiedPayment> r = vouchers::modifyPayment(MF->context(), *loaded_, now);
    while (r.asking())
        r = r.answer(vui::messageDlg(r.message, vui::MsgType::Error, vui::mbYesNo) == vui::mrYes);
    if (r.refused()) {
        showRefusal(this, r.message, r.severity, r.focus);
        return;
    }
    // The voucher as written, for the print.
    L1->setText(core::sixDigits(r.numbers.returnNo));
    Edit3->setText(QString::number(r.numbers.entry.entityNo));
    if (CheckBox1->isChecked())
        B3Click();
    clearAll();
    L1->setFocus();
}

vouchers::PaymentBoxes TModifypaidout::gather() const
{
    vouchers::PaymentBoxes b;
    b.kind = kind();
    b.branch = ComboBox4->currentText().trimmed().toInt();
    b.number = L1->text();
    b.date = DTP1->date();
    b.cashAccount = EE6->currentText();
    b.cashAccountName = EE7->currentText();
    b.boxCurrency = XE7->currentText();
    b.partyCode = EE1->currentText();
    b.partyName = EE2->currentText();
    b.partyAccount = EE0->currentText();
    b.accountCurrency = XE5->currentText();
    b.payee = Edit5->text();
    b.amountText = EE4->text();
    b.amount = typedAmount(EE4, CasaDecimalp);
    b.rateText = Edit8->text();
    b.rate = typedRate(Edit8);
    b.equivalentText = Edit9->text();
    b.equivalent = typedAmount(Edit9, VendAgentDecimalP);
    b.paymentType = cbb2->currentIndex() >= 0 ? cbb1->itemText(cbb2->currentIndex()).toInt() : -1;
    b.paymentName = cbb2->currentText();
    b.bank = EE8->currentText();
    b.chequeNo = EE9->text();
    b.statement = EE5->currentText();
    b.documentNo = Edit2->text();
    b.entryNo = Edit3->text();
    b.userSign = Edit4->text();
    b.compromise = edtCompromise->text();
    b.tagged = chk2->isChecked();
    b.tag = edttag->text();
    return b;
}

void TModifypaidout::B2Click()
{
    if (!loaded_) {
        vui::messageDlg(QStringLiteral("لا يوجد ايصال صرف بهذا الرقم في هذا الفرع"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const vouchers::PaymentBoxes now = gather();
    PaymentIndex = now.paymentType;
    core::Outcome<> r = vouchers::voidPayment(MF->context(), *loaded_, now);
    while (r.asking()) {
        const bool confirmation = r.message.startsWith(QStringLiteral("هل أنت متأكد"));
        r = r.answer(vui::messageDlg(r.message, confirmation ? vui::MsgType::Confirmation : vui::MsgType::Error,
                                     vui::mbYesNo) == vui::mrYes);
    }
    if (r.refused()) {
        showRefusal(this, r.message, r.severity, r.focus);
        return;
    }
    // The key stays for the next number; the voucher's boxes empty.
    syncing_ = true;
    for (QComboBox* c : {EE1, EE2, EE0, EE6, EE7}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    syncing_ = false;
    for (QLineEdit* e : {Edit3, Edit5, Edit4, EE4, L1, Edit1})
        e->clear();
    for (QComboBox* c : {EE5, EE8})
        c->setEditText(QString());
    EE9->clear();
    loaded_.reset();
    vui::messageDlg(r.message, vui::MsgType::Confirmation, vui::mbOK);
    L1->setFocus();
}

void TModifypaidout::clearVoucher()
{
    syncing_ = true;
    emptyBoxesExcept(this, {ComboBox4, ComboBox5, EE6, EE7, XE7, XE71, XE72, cbbXE73, XE77, L1});
    syncing_ = false;
    chk2->setChecked(false);
    GenSeqSn = 0;
}

void TModifypaidout::B3Click()
{
    struct Check {
        bool missing;
        const char* message;
        QWidget* focus;
    };
    const Check checks[] = {
        {EE1->currentText().isEmpty(), "الرجاء تحديد جهة الدفع", EE1},
        {EE4->text().isEmpty(), "الرجاء تحديد المبلغ المدفوع", EE4},
        {PaymentIndex == -1, "الرجاء تحديد طريقة الدفع", nullptr},
        {EE5->currentText().isEmpty(), "الرجاء تحديد البيــان", EE5},
        {PaymentIndex == 1 && EE8->currentText().isEmpty(), "الرجاء تحديد اسم المصرف", EE8},
    };
    for (const Check& c : checks) {
        if (!c.missing)
            continue;
        vui::messageDlg(QString::fromUtf8(c.message), vui::MsgType::Information, vui::mbOK);
        if (c.focus && vui::canFocus(c.focus))
            c.focus->setFocus();
        return;
    }
    // A reprint prints the voucher as it was found.
    if (reprint_) {
        if (!loaded_)
            return;
        const vouchers::LoadedPayment stored = *loaded_;
        show(stored);
    }
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    vouchers::VoucherData v = vouchers::paymentVoucher(ctx);
    v.logo = vrep::logoFile({QStringLiteral("C:\\Vantoro\\logo.bmp")});
    v.number = L1->text();
    v.date = DTP1->date();
    v.partyCode = EE1->currentText();
    v.partyName = EE2->currentText();
    v.payer = Edit5->text();
    v.statement = EE5->currentText() + QStringLiteral(" - ") + Edit2->text();
    v.handedStatement = v.statement;
    v.amount = typedAmount(EE4, CasaDecimalp);
    v.currency = XE7->currentText();
    v.method = cbb2->currentText();
    v.words = Edit1->text();
    v.equivalent = typedAmount(Edit9, VendAgentDecimalP);
    v.accountCurrency = XE5->currentText();
    v.rate = Edit8->text();
    v.equivalentWords = Edit6->text();
    v.cheque = EE9->text();
    v.bank = EE8->currentText();
    v.cashAccount = EE6->currentText() + QStringLiteral(" - ") + EE7->currentText();
    v.entry = Edit3->text();
    v.branch = mf->GenBranchName;
    vdb::Query q(mf->MyConnection2);
    q.setSql(QStringLiteral("Select userid, username from login where usersign= :x1"));
    q.bind(QStringLiteral("x1"), Edit4->text());
    q.open();
    v.cashier = q.eof() ? QStringLiteral("N / A") : q.field(0).asString() + QStringLiteral(" - ") + q.field(1).asString();
    q.close();
    v.seqsn = GenSeqSn;
    if (reprint_)
        v.copyMark = QStringLiteral(" Copy     نسخة");
    // The preview first; its audit row when the preview is closed.
    vrep::preview(vrep::render(vouchers::voucherReport(v)), this);
    core::WriteTrace(ctx, QStringLiteral("اعادة طباعة ايصال دفع"), EE6->currentText().trimmed() + QLatin1Char('-') + L1->text(),
                     EE2->currentText(), EE4->text(), QString::number(GenSeqSn));
}

bool TModifypaidout::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}

TModifypaidout* openPayment(const vouchers::PaymentKey& key)
{
    auto* f = new TModifypaidout(MF);
    Modifypaidout = f;
    f->showEmbedded();
    f->ComboBox4->setCurrentIndex(f->ComboBox4->findText(QString::number(key.officeId)));
    f->EE6->setCurrentIndex(f->EE6->findText(key.cashAccount.trimmed()));
    if (f->EE6->currentIndex() < 0)
        f->EE6->setEditText(key.cashAccount.trimmed());
    const int currency = f->XE7->findText(key.currency.trimmed());
    if (currency >= 0)
        f->XE7->setCurrentIndex(currency);
    f->L1->setText(QString::number(key.number));
    f->L1Exit();
    return f;
}
