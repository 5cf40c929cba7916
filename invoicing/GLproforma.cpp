#include "invoicing/GLproforma.h"

#include "invoicing/FinalInvoicePrint.h"
#include "ledger/tvAcc_Chart.h"
#include "platform/db/Db.h"
#include "platform/report/Output.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "services/core/Pricing.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/StatusBar.h"
#include "shell/core/Audit.h"
#include "shell/core/Numbers.h"
#include "vouchers/CashFormParts.h"
#include "vouchers/VoucherPrint.h"
#include "vouchers/core/VoucherPostings.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

vui::FormRef<TGLproforma> GLproforma;

using money::Amount;

namespace {

using vouchers::form::inList;

} // namespace

TGLproforma::TGLproforma(QWidget* parent) : InvoiceForm(parent)
{
    setObjectName(QStringLiteral("GLproforma"));
    setWindowTitle(QStringLiteral("فاتورة مبيعات نقدية"));

    using vui::BoxKind;
    using vui::KeyFilter;
    auto* grid = new QGridLayout;
    // clang-format off
    const vui::Boxes made = vui::buildBoxes(this, grid, {
        // name    caption                              kind           row col span width next
        {"EE6",   QStringLiteral("في حساب"),           BoxKind::Combo, 0, 0, 1, 0, "EE4"},
        {"EE7",   {},                                   BoxKind::Combo, 0, 1, 1, 0, "EE4"},
        {"Edit6", QStringLiteral("العملة"),            BoxKind::Edit,  0, 2, 1, 0, "EE1", KeyFilter::None, 0, true},
        {"Edit4", QStringLiteral("رقم الفاتورة"),      BoxKind::Edit,  1, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit2", {},                                   BoxKind::Edit,  1, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"L1",    QStringLiteral("رقم الايصال"),       BoxKind::Edit,  1, 2, 1, 0, "EE1", KeyFilter::None, 0, true},
        {"DTP1",  QStringLiteral("التاريخ"),           BoxKind::Date,  2, 0},
        {"EE1",   QStringLiteral("الجهـــة"),          BoxKind::Edit,  3, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"EE2",   {},                                   BoxKind::Edit,  3, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"EE0",   {},                                   BoxKind::Edit,  3, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit5", QStringLiteral("استلمت من"),         BoxKind::Edit,  4, 0, 2, 0, "EE4"},
        {"EE4",   QStringLiteral("مبلغ قدره"),         BoxKind::Edit,  5, 0, 1, 0, "cbb2", KeyFilter::Decimal},
        {"Edit9", QStringLiteral("مايعادل"),           BoxKind::Edit,  5, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit1", QStringLiteral("بالحروف"),           BoxKind::Edit,  6, 0, 3, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit7", QStringLiteral("مايعادل"),           BoxKind::Edit,  7, 0, 3},
        {"cbb2",  QStringLiteral("طريقة الدفع"),       BoxKind::Combo, 8, 0},
        {"EE9",   QStringLiteral("رقم الصك"),          BoxKind::Edit,  8, 1, 1, 0, "EE8"},
        {"EE8",   QStringLiteral("المصرف"),            BoxKind::Combo, 8, 2, 1, 0, "EE5"},
        {"EE5",   QStringLiteral("البيــــــــــان"),   BoxKind::Combo, 9, 0, 3, 0, "B1", KeyFilter::None, 74},
        {"cbb1",  {},                                   BoxKind::List,  vui::kHidden},
        {"Edit3", {},                                   BoxKind::Edit,  vui::kHidden, 0, 1, 0, "EE1"},
        {"B1",    QStringLiteral("حفظ"),               BoxKind::Button, -1},
        {"B3",    QStringLiteral("طباعة"),             BoxKind::Button, -1},
        {"B4",    QStringLiteral("خروج"),              BoxKind::Button, -1},
    });
    // clang-format on
    EE6 = made.get<QComboBox>("EE6");
    EE7 = vouchers::form::nameList(made.get<QComboBox>("EE7"));
    Edit6 = made.get<QLineEdit>("Edit6");
    Edit4 = made.get<QLineEdit>("Edit4");
    Edit2 = made.get<QLineEdit>("Edit2");
    L1 = made.get<QLineEdit>("L1");
    DTP1 = vouchers::form::documentDate(made.get<vui::DateEdit>("DTP1"));
    EE1 = made.get<QLineEdit>("EE1");
    EE2 = made.get<QLineEdit>("EE2");
    EE0 = made.get<QLineEdit>("EE0");
    Edit5 = made.get<QLineEdit>("Edit5");
    EE4 = made.get<QLineEdit>("EE4");
    Edit9 = made.get<QLineEdit>("Edit9");
    Edit1 = made.get<QLineEdit>("Edit1");
    Edit7 = made.get<QLineEdit>("Edit7");
    cbb2 = made.get<QComboBox>("cbb2");
    cbb1 = made.get<QComboBox>("cbb1");
    EE9 = made.get<QLineEdit>("EE9");
    EE8 = made.get<QComboBox>("EE8");
    EE5 = made.get<QComboBox>("EE5");
    Edit3 = made.get<QLineEdit>("Edit3");
    B1 = made.get<QPushButton>("B1");
    B3 = made.get<QPushButton>("B3");
    B4 = made.get<QPushButton>("B4");
    // Each text box takes what its column keeps (receipt.name, .bank,
    // .description).
    Edit5->setMaxLength(150);
    EE8->lineEdit()->setMaxLength(150);
    EE5->lineEdit()->setMaxLength(255);
    EE5->addItems({QStringLiteral("سداد قيمة تذكرة"), QStringLiteral("سداد قيمة حجز"),
                   QStringLiteral("سداد قيمة تأمين صحي"), QStringLiteral("سداد قيمة ايجار سيارة"),
                   QStringLiteral("سداد قيمة تأشيرة"), QStringLiteral("دفعة على الحساب"),
                   QStringLiteral("دفعة حسابات جارية")});
    btn1 = new QToolButton(this);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->setText(QStringLiteral("..."));
    btn1->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(btn1, 0, 6);

    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("servname"), QStringLiteral("الخدمة"), [this](int r) { return lines_.at(r).servname; }},
        {QStringLiteral("docno"), QStringLiteral("رقم التذكرة"), [this](int r) { return lines_.at(r).docno; }},
        {QStringLiteral("paxname"), QStringLiteral("اسم المستفيد"), [this](int r) { return lines_.at(r).paxname; }},
        {QStringLiteral("description"), QStringLiteral("البيـــــــان"),
         [this](int r) { return lines_.at(r).description; }},
        {QStringLiteral("amount"), QStringLiteral("المستحق"),
         [this](int r) {
             const QString mask = MF->context().settings.GenDecimalplaces;
             return lines_.at(r).amount.format(mask.isEmpty() ? QStringLiteral("0.000") : mask);
         },
         true},
        {QStringLiteral("opid"), QStringLiteral("الموظف"), [this](int r) { return lines_.at(r).opid; }},
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B1);
    buttons->addWidget(B3);
    buttons->addWidget(B4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    vouchers::form::follow(EE6, {EE7}, syncing_);
    vouchers::form::follow(EE7, {EE6}, syncing_);
    vouchers::form::follow(cbb2, {cbb1}, syncing_);
    vui::connect(cbb2, &QComboBox::currentIndexChanged, this, [this] {
        if (cbb2->currentIndex() >= 0)
            PaymentIndex = cbb1->itemText(cbb2->currentIndex()).toInt();
    });
    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { EE7Exit(); });
    vui::onExit(EE4, [this] { EE4Exit(); });
    vouchers::form::dropDownWhenEntered(cbb2);
    vui::onFocusIn(EE8, [this] { Convert_To_Arabic(EE8); });
    vui::onFocusIn(B1, [this] { Convert_To_Arabic(B1); });
    vui::onEnter(cbb2, [this] { (cbb2->currentIndex() == 1 ? static_cast<QWidget*>(EE9) : EE5)->setFocus(); });
    vui::connect(btn1, &QToolButton::clicked, this, [this] { btn1Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] {
        vrep::AskedPrint asked;
        if (B3Click() && awaitingPrint_)
            finishSaved(true);
    });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

void TGLproforma::FormShow()
{
    TMF* mf = MF;
    const core::Context& ctx = mf->context();
    syncing_ = true;
    vouchers::form::loadPaymentMethods(cbb1, cbb2);
    // The boxes the operator may take a receipt into, as the sale checks it.
    vouchers::form::loadCashBoxes(EE6, EE7, nullptr, QStringLiteral("R"));
    vouchers::form::emptyAll({EE6, EE7, cbb1, cbb2});
    syncing_ = false;
    Edit4->setText(core::sixDigits(core::nextNumber(ctx, core::NumberSequence::Invoice)));
    subinvno_ = core::nextNumber(ctx, core::NumberSequence::SubInvoice,
                                 core::NumberScope::customer(EE1->text().trimmed().toInt()));
    Edit2->setText(QString::number(subinvno_));
    DTP1->setDate(ctx.workstationNow().date());
    vouchers::form::showKeptDate(DTP1);
    refreshReceiptNo();
    loadLines();
    vdb::Connection& db = mf->MyConnection1;
    Edit1->setText(Convert_Number_To_Money_Word(db, amountOf(EE4), Edit6->text()));
    Edit7->setText(Convert_Number_To_Money_Word(db, amountOf(Edit9), Edit6->text()));
    EE6->setFocus();
}

void TGLproforma::loadLines()
{
    lines_ = invoicing::chosenServices(MF->context(), invoicing::ChosenFilter::WithDocument);
    DBGrid1->gridModel()->reset(int(lines_.size()));
}

void TGLproforma::refreshReceiptNo()
{
    L1->setText(core::sixDigits(invoicing::nextReceiptNo(MF->context(), Genxcurr, EE6->currentText())));
}

void TGLproforma::EE6Exit() { accountExit(EE6); }

void TGLproforma::EE7Exit() { accountExit(EE7); }

// A text that is none of the box's items empties both boxes; an account
// chosen proposes its receipt number.
void TGLproforma::accountExit(QComboBox* box)
{
    if (!box->currentText().isEmpty() && !inList(box)) {
        syncing_ = true;
        vouchers::form::emptyAll({EE6, EE7});
        syncing_ = false;
        return;
    }
    refreshReceiptNo();
}

void TGLproforma::EE4Exit() { amountExit(EE4, Edit1, Edit6->text()); }

void TGLproforma::btn1Click()
{
    const std::optional<accountpick::Account> picked = TtvAcc_Chart::PickAccount(9, this);
    if (!picked)
        return;
    syncing_ = true;
    const int i = EE6->findText(picked->number);
    EE6->setCurrentIndex(i);
    EE7->setCurrentIndex(i);
    EE6->setEditText(picked->number);
    EE7->setEditText(picked->name);
    syncing_ = false;
    refreshReceiptNo();
}

invoicing::CashSale TGLproforma::gather() const
{
    invoicing::CashSale s;
    gatherPayment({DTP1, EE6, EE7, EE4, cbb2, cbb1, EE9, EE8, EE5}, s);
    s.proposedReceiptNo = L1->text();
    s.custid = EE1->text().trimmed().toInt();
    s.custname = EE2->text();
    s.custAccount = EE0->text();
    s.payer = Edit5->text();
    s.equivalent = amountOf(Edit9);
    s.toBePaid = Moneytobepaid;
    s.currency = Genxcurr.isEmpty() ? Edit6->text() : Genxcurr;
    s.rate = Genxrate;
    s.chosenRows = chosenRows;
    return s;
}

void TGLproforma::B1Click()
{
    // An amount that is no positive amount is refused before the save; an
    // empty one is the save's own refusal.
    if (!EE4->text().trimmed().isEmpty() &&
        !vouchers::form::positiveAmountOrSay(EE4, money::kMaxPlaces, QStringLiteral("يجب  تحديد المبلغ المدفوع")))
        return;
    vouchers::form::showKeptDate(DTP1);
    const invoicing::CashSale sale = gather();
    PaymentIndex = sale.paymentType;
    invoicing::CashSaleResult r =
        vouchers::form::whileSaving(B1, [&] { return invoicing::saveCashSale(MF->context(), sale); });
    if (r.refused()) {
        B1->setEnabled(true);
        vui::showOutcome(this, r);
        return;
    }
    const invoicing::SavedCashSale& n = r.numbers;
    DTP1->setDate(n.date);
    xgeninvno = core::sixDigits(n.invno);
    Edit4->setText(xgeninvno);
    subinvno_ = n.subinvno;
    Edit2->setText(QString::number(n.subinvno));
    xgenreceiptno = core::sixDigits(n.receiptNo);
    L1->setText(xgenreceiptno);
    GenEntityNo = QString::number(n.entry.entityNo);
    GenEntityMonth = n.entry.mon;
    GenCompromiseNo = core::sixDigits(n.compromiseNo);

    if (vui::messageDlg(QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"), vui::MsgType::Confirmation,
                        vui::mbYesNo) == vui::mrYes) {
        vrep::AskedPrint asked;
        printInvoice();
    }
    loadLines();
    Edit4->setText(core::sixDigits(core::nextNumber(MF->context(), core::NumberSequence::Invoice)));
    if (!B3Click()) {
        // Saved, and the printer failed: said at once; the sale stays on
        // the form, its save button disabled, until its voucher prints from
        // the print button. (Without a printer the sale is done with: the
        // clerk prints the voucher elsewhere from its reprint.)
        vui::messageDlg(vouchers::savedMessage(), vui::MsgType::Confirmation, vui::mbOK);
        awaitingPrint_ = true;
        B3->setEnabled(true);
        if (OnSaved)
            OnSaved();
        return;
    }
    finishSaved(false);
}

void TGLproforma::finishSaved(bool refreshed)
{
    // A sale whose voucher printed later was confirmed at its save.
    if (!awaitingPrint_)
        vui::messageDlg(vouchers::savedMessage(), vui::MsgType::Confirmation, vui::mbOK);
    awaitingPrint_ = false;
    if (OnSaved && !refreshed)
        OnSaved();
    Close();
}

void TGLproforma::printInvoice()
{
    const core::Context& ctx = MF->context();
    invoicing::FinalInvoice f = invoicing::finalInvoice(ctx, {QStringLiteral("C:\\logo.bmp")});
    f.number = invoicing::invoiceNumberText(xgeninvno.toLongLong(), subinvno_);
    f.date = DTP1->date();
    f.addressee = EE2->text();
    f.account = EE1->text();
    f.currencyCaption = QStringLiteral("عملة الفاتورة");
    f.currency = Edit6->text();
    f.opening = QStringLiteral("نأمل منكم التكرم بسداد قيمة الخدمات المبينة ادناه");
    f.lines = lines_;
    const Amount paid = amountOf(EE4);
    f.totals = {{QStringLiteral("اجمالـــــــــــــــــــــــي الفاتـــــــــــــــــــــــــــــورة"),
                 invoicing::invoiceFigure(invoicing::sumOf(lines_, ctx.places))},
                {QStringLiteral("مبلغ مدفوع بايصال قبص رقم# ") + xgenreceiptno, invoicing::invoiceFigure(paid)},
                {QStringLiteral("القيمـــــــــــــــــــــــــــــــــة المتبقيـــــــــــــــــــــة"),
                 invoicing::invoiceFigure(Moneytobepaid - paid)}};
    f.closing = {QStringLiteral("ولكم منا جزيل الشكر")};
    invoicing::printFinalInvoice(f);
}

bool TGLproforma::B3Click()
{
    if (!voucherComplete(EE1, EE4, PaymentIndex, EE5, EE8))
        return false;

    const core::Context& ctx = MF->context();
    vouchers::VoucherData v = vouchers::receiptVoucher(ctx);
    v.number = L1->text();
    v.date = DTP1->date();
    v.partyCode = EE1->text();
    v.partyName = EE2->text();
    v.payer = Edit5->text();
    v.statement = EE5->currentText() + QStringLiteral(" - ") + xgeninvno;
    v.handedStatement = v.statement;
    v.amount = amountOf(Edit9);
    v.currency = Edit6->text();
    v.method = invoicing::paymentMethodText(PaymentIndex, cbb2->currentText());
    v.words = Edit7->text();
    v.showEquivalent = Edit6->text().trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) != 0;
    v.equivalent = amountOf(EE4);
    v.accountCurrency = Edit6->text();
    v.rate = Genxrate.toString();
    v.equivalentWords = Edit1->text();
    v.cheque = EE9->text();
    v.bank = EE8->currentText();
    v.cashAccount = EE6->currentText() + QStringLiteral(" - ") + EE7->currentText();
    v.entry = GenEntityNo + QStringLiteral(" / ") + GenEntityMonth;
    v.settlement = GenCompromiseNo;
    v.cashier = MF->SB1->panelText(9) + QStringLiteral(" - ") + ctx.userSign;
    v.branch = MF->GenBranchName;
    const vrep::Printout p = vrep::printDocument(vrep::render(vouchers::voucherReport(ctx, v)));
    if (p == vrep::Printout::Printed)
        core::WriteTrace(ctx, v.auditOperation, xgenreceiptno, QString(), QStringLiteral("0"), QStringLiteral("0"));
    return vrep::printedOrNoPrinter(p);
}
