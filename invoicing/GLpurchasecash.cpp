/*
 * Pays a customer's refund lines out of a cash box or bank: the form lists the lines, collects the
 * payment, saves both as one refund, then offers the invoice and prints the voucher. FormShow must
 * run first, for it fills lines_ and the lists of boxes and payment methods. B1Click saves and
 * writes the final numbers back to the form, where the voucher's print reads them. syncing_ marks
 * the moments when code, not the clerk, changes the parallel lists. awaitingPrint_ marks a refund
 * that is saved while its voucher is still to be printed.
 */
#include "invoicing/GLpurchasecash.h"

#include "invoicing/FinalInvoicePrint.h"
#include "platform/db/Db.h"
#include "platform/report/Output.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/Scrolling.h"
#include "platform/ui/ShowOutcome.h"
#include "services/core/Pricing.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "shell/StatusBar.h"
#include "shell/core/Numbers.h"
#include "vouchers/CashFormParts.h"
#include "vouchers/VoucherPrint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

vui::FormRef<TGLpurchasecash> GLpurchasecash;

using money::Amount;

namespace {

using vouchers::form::inList;

QString savedText() { return QStringLiteral("تمت عملية تسجيل صرف الإيصال المالي"); }

} // namespace

TGLpurchasecash::TGLpurchasecash(QWidget* parent) : InvoiceForm(parent)
{
    setObjectName(QStringLiteral("GLpurchasecash"));
    setWindowTitle(QStringLiteral("فاتورة مرتجعات مدفوعة"));

    using vui::BoxKind;
    using vui::KeyFilter;
    // The code finds a box again by the name in its first column, so a name changed here must
    // change in the get calls below too. B1, B3 and B4 have no place in this grid; they are laid
    // in a row of their own further down.
    auto* grid = new QGridLayout;
    // clang-format off
    const vui::Boxes made = vui::buildBoxes(this, grid, {
        // name    caption                             kind            row col span width next
        {"B1",    QStringLiteral("حفظ"),              BoxKind::Button, -1},
        {"B3",    QStringLiteral("طباعة"),            BoxKind::Button, vui::kHidden},
        {"B4",    QStringLiteral("خروج"),             BoxKind::Button, -1},
        {"RG2",   QStringLiteral("طريقة السداد"),     BoxKind::Combo,  0, 0, 1, 0, "EE6"},
        {"EE6",   QStringLiteral("حساب"),             BoxKind::Combo,  1, 0, 1, 0, "Edit5"},
        {"EE7",   {},                                  BoxKind::Combo,  1, 1, 1, 0, "EE4"},
        {"EE88",  {},                                  BoxKind::Combo,  1, 2, 1, 0, "Edit5"},
        {"XE7",   QStringLiteral("العملة"),           BoxKind::Combo,  2, 0},
        {"Edit8", QStringLiteral("سعر الصرف"),        BoxKind::Edit,   2, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"L1",    QStringLiteral("رقم الايصال"),      BoxKind::Edit,   3, 0, 1, 0, "EE1", KeyFilter::Digits, 0, true},
        {"Edit4", QStringLiteral("رقم الفاتورة"),     BoxKind::Edit,   3, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"DTP1",  QStringLiteral("التاريخ"),          BoxKind::Date,   3, 2},
        {"EE1",   QStringLiteral("الجهـــة"),         BoxKind::Edit,   4, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"EE2",   {},                                  BoxKind::Edit,   4, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"EE0",   {},                                  BoxKind::Edit,   4, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit5", QStringLiteral("يصرف الى"),         BoxKind::Edit,   5, 0, 2, 0, "EE4"},
        {"EE4",   QStringLiteral("مبلغ قدره"),        BoxKind::Edit,   6, 0, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit9", QStringLiteral("القيمة د.ل"),       BoxKind::Edit,   6, 1, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit1", QStringLiteral("بالحروف"),          BoxKind::Edit,   7, 0, 3, 0, nullptr, KeyFilter::None, 0, true},
        {"Edit2", QStringLiteral("مايعادل"),          BoxKind::Edit,   8, 0, 3},
        {"cbb2",  QStringLiteral("طريقة الدفع"),      BoxKind::Combo,  9, 0},
        {"EE9",   QStringLiteral("رقم الصك"),         BoxKind::Edit,   9, 1, 1, 0, "EE8"},
        {"EE8",   QStringLiteral("المصرف"),           BoxKind::Combo,  9, 2, 1, 0, "EE5"},
        {"EE5",   QStringLiteral("البيــــــــــان"),  BoxKind::Combo, 10, 0, 3, 0, "B1"},
        {"cbb1",  {},                                  BoxKind::List,   vui::kHidden},
    });
    // clang-format on
    RG2 = made.get<QComboBox>("RG2");
    EE6 = made.get<QComboBox>("EE6");
    EE7 = vouchers::form::nameList(made.get<QComboBox>("EE7"));
    EE88 = made.get<QComboBox>("EE88");
    XE7 = made.get<QComboBox>("XE7");
    Edit8 = made.get<QLineEdit>("Edit8");
    L1 = made.get<QLineEdit>("L1");
    Edit4 = made.get<QLineEdit>("Edit4");
    DTP1 = vouchers::form::documentDate(made.get<vui::DateEdit>("DTP1"));
    EE1 = made.get<QLineEdit>("EE1");
    EE2 = made.get<QLineEdit>("EE2");
    EE0 = made.get<QLineEdit>("EE0");
    Edit5 = made.get<QLineEdit>("Edit5");
    EE4 = made.get<QLineEdit>("EE4");
    Edit9 = made.get<QLineEdit>("Edit9");
    Edit1 = made.get<QLineEdit>("Edit1");
    Edit2 = made.get<QLineEdit>("Edit2");
    cbb2 = made.get<QComboBox>("cbb2");
    cbb1 = made.get<QComboBox>("cbb1");
    EE9 = made.get<QLineEdit>("EE9");
    EE8 = made.get<QComboBox>("EE8");
    EE5 = made.get<QComboBox>("EE5");
    B1 = made.get<QPushButton>("B1");
    B3 = made.get<QPushButton>("B3");
    B4 = made.get<QPushButton>("B4");
    B3->setEnabled(false);
    // Each text box takes what its column keeps (paidout.name, .bank,
    // .description).
    Edit5->setMaxLength(150);
    EE8->lineEdit()->setMaxLength(150);
    EE5->lineEdit()->setMaxLength(255);
    // B1Click hands the chosen text itself to settlementRoad, so the wording of these two items is
    // part of the logic and not only a caption.
    RG2->addItems({QStringLiteral("نقداً"), QStringLiteral("في الحساب")});
    XE7->addItems({QStringLiteral("LYD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                   QStringLiteral("TND")});
    Edit8->setText(QStringLiteral("1.00000"));
    EE5->addItems({QStringLiteral("سداد قيمة تذكرة"), QStringLiteral("دفعة على الحساب"),
                   QStringLiteral("دفعة حسابات جارية")});

    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Each column reads lines_ by row number when a cell is asked for, and at() needs a row inside
    // the list. So a change of lines_ has to be followed by a reset with the new count, as
    // FormShow does.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("sn"), QStringLiteral("ر.م"), [this](int r) { return QString::number(lines_.at(r).sn); }},
        {QStringLiteral("servname"), QStringLiteral("الخدمة"), [this](int r) { return lines_.at(r).servname; }},
        {QStringLiteral("airlineid"), QStringLiteral("الناقل"), [this](int r) { return lines_.at(r).airlineid; }},
        {QStringLiteral("docno"), QStringLiteral("رقم التذكرة"), [this](int r) { return lines_.at(r).docno; }},
        {QStringLiteral("paxname"), QStringLiteral("اسم المستفيد"), [this](int r) { return lines_.at(r).paxname; }},
        {QStringLiteral("description"), QStringLiteral("البيـــــــان"),
         [this](int r) { return lines_.at(r).description; }},
        {QStringLiteral("amount"), QStringLiteral("المستحق"),
         [this](int r) { return lines_.at(r).amount.format(QStringLiteral("0.000")); }, true},
        {QStringLiteral("opid"), QStringLiteral("الموظف"), [this](int r) { return lines_.at(r).opid; }},
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B1);
    buttons->addWidget(B3);
    buttons->addWidget(B4);
    // The boxes and the lines scroll where the screen is short; the buttons
    // stay in sight below them.
    auto* body = new QVBoxLayout;
    body->addLayout(grid);
    body->addWidget(DBGrid1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(vui::scrollingBoxes(this, body), 1);
    layout->addLayout(buttons);

    // One row of EE6, EE7 and EE88 stands for the same cash box, so a choice in one moves the
    // other two. All share syncing_, which RG2Exit and EE6Exit raise while they change the lists
    // themselves.
    vouchers::form::follow(EE6, {EE7, EE88}, syncing_);
    vouchers::form::follow(EE7, {EE6, EE88}, syncing_);
    vouchers::form::follow(EE88, {EE6, EE7}, syncing_);
    vouchers::form::follow(cbb2, {cbb1}, syncing_);
    vui::onExit(RG2, [this] { RG2Exit(); });
    vui::onExit(EE6, [this] { EE6Exit(); });
    vui::onExit(EE7, [this] { refreshVoucherNo(); });
    vui::onExit(EE88, [this] { refreshVoucherNo(); });
    vui::onExit(XE7, [this] { refreshVoucherNo(); });
    vui::onExit(EE4, [this] { EE4Exit(); });
    vouchers::form::dropDownWhenEntered(cbb2);
    vui::onFocusIn(EE8, [this] { Convert_To_Arabic(EE8); });
    // The second payment method leads to the cheque number, every other one straight to the
    // statement. The test is by row, so it depends on the order in which loadPaymentMethods fills
    // the list.
    vui::onEnter(cbb2, [this] { (cbb2->currentIndex() == 1 ? static_cast<QWidget*>(EE9) : EE5)->setFocus(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    // A print from the button closes the form only when it went through and a saved refund was
    // waiting for it. After another failure awaitingPrint_ stays set and the button can be pressed
    // again.
    vui::connect(B3, &QPushButton::clicked, this, [this] {
        vrep::AskedPrint asked;
        if (B3Click() && awaitingPrint_)
            finishSaved();
    });
}

// The invoice number shown here is only a proposal; B1Click replaces it with the one the save
// returns. The focus starts on the settlement type when WhoCallme is 1 and RG2 can take it,
// otherwise on the cash box.
void TGLpurchasecash::FormShow()
{
    const core::Context& ctx = MF->context();
    Edit4->setText(core::sixDigits(core::nextNumber(ctx, core::NumberSequence::Purchase)));
    vouchers::form::showKeptDate(DTP1, true);
    vouchers::form::loadPaymentMethods(cbb1, cbb2);
    RG2->setCurrentIndex(0);
    // The boxes to pay from are listed as the form opens, whichever form
    // opened it and wherever the focus starts: the clerk need not pass
    // through the settlement type to find them.
    RG2Exit();
    lines_ = invoicing::refundLines(ctx);
    DBGrid1->gridModel()->reset(int(lines_.size()));
    (WhoCallme == 1 && vui::canFocus(RG2) ? static_cast<QWidget*>(RG2) : EE6)->setFocus();
}

// Reloads the boxes and puts the earlier choice back by its number, not by its row. With 101, 102
// and 105 listed and 105 chosen, losing 101 moves 105 from row 2 to row 1, and findText still
// finds it. A chosen box that is gone leaves all three lists empty and brings the warning at the
// end.
void TGLpurchasecash::RG2Exit()
{
    const QString chosen = EE6->currentText().trimmed();
    syncing_ = true;
    // The boxes the operator may pay from, as the payment checks it. Either
    // road pays out of a box by a voucher under that one right, with any
    // payment method: the box and the method the clerk chose stay chosen
    // whichever road he takes, as long as the box is still his.
    vouchers::form::loadCashBoxes(EE6, EE7, nullptr, QStringLiteral("P"));
    // EE88 is copied from EE6 row by row, which keeps one index valid for all three lists.
    EE88->clear();
    for (int i = 0; i < EE6->count(); ++i)
        EE88->addItem(EE6->itemText(i));
    const int kept = chosen.isEmpty() ? -1 : EE6->findText(chosen, Qt::MatchExactly);
    if (kept >= 0)
        for (QComboBox* b : {EE6, EE7, EE88})
            b->setCurrentIndex(kept);
    else
        vouchers::form::emptyAll({EE6, EE7, EE88});
    syncing_ = false;
    refreshVoucherNo();
    cbb2->setEnabled(true);
    if (!chosen.isEmpty() && kept < 0)
        vui::messageDlg(QStringLiteral("لم تعد الخزينة او المصرف %1 من الحسابات التي يمكنك الصرف منها، يرجى اختيار غيرها")
                            .arg(chosen),
                        vui::MsgType::Warning, vui::mbOK);
}

// A typed number that isn't in the list is wiped together with its name, and the proposed voucher
// number then falls back to 1. An empty box is left as it is.
void TGLpurchasecash::EE6Exit()
{
    if (!EE6->currentText().isEmpty() && !inList(EE6)) {
        syncing_ = true;
        vouchers::form::emptyAll({EE6, EE7});
        syncing_ = false;
    }
    refreshVoucherNo();
}

// Voucher numbers run separately for each office, currency and cash box, so a change of box or
// currency calls for a new proposal. While one of the two is blank there is no series to ask, and
// 1 is shown without a query.
void TGLpurchasecash::refreshVoucherNo()
{
    const QString box = EE6->currentText().trimmed(), currency = XE7->currentText().trimmed();
    const qint64 next = box.isEmpty() || currency.isEmpty()
                            ? 1
                            : core::nextNumber(MF->context(), core::NumberSequence::Paidout,
                                               core::NumberScope::cashAccount(MF->context().officeId, currency, box));
    L1->setText(core::sixDigits(next));
}

void TGLpurchasecash::EE4Exit() { amountExit(EE4, Edit1, Genxcurr); }

// Saves first and prints afterwards. A refused save returns early and leaves the clerk's entries
// to be corrected and tried again; after a successful one, neither a declined preview nor a failed
// voucher print takes the refund back.
void TGLpurchasecash::B1Click()
{
    vouchers::form::showKeptDate(DTP1, true);
    invoicing::PaidRefund r;
    r.road = invoicing::settlementRoad(RG2->currentText());
    // The boxes are matched by position, so their order here must be that of the type
    // gatherPayment takes. It has to run before r.paymentType is read below.
    gatherPayment({DTP1, EE6, EE7, EE4, cbb2, cbb1, EE9, EE8, EE5}, r);
    r.proposedNo = L1->text();
    r.partyId = EE1->text().trimmed().toInt();
    r.partyName = EE2->text();
    r.partyAccount = EE0->text();
    r.payee = Edit5->text();
    r.toBePaid = Moneytobepaid;
    PaymentIndex = r.paymentType;
    r.currency = Genxcurr.isEmpty() ? XE7->currentText() : Genxcurr;
    // A rate that can't be read counts as 1, the same as the value the box starts with.
    r.rate = money::Rate::parse(Edit8->text()).value_or(money::Rate::one());
    r.oldAgent = GenOldFT;
    GenExtStatus = lines_.isEmpty() ? 0 : lines_.first().extstatus;

    invoicing::PaidRefundResult res = invoicing::savePaidRefund(MF->context(), r);
    if (!vui::showOutcome(this, res))
        return;
    const invoicing::SavedPaidRefund& n = res.numbers;
    // The date and numbers must be back on the form before the voucher is printed: B3Click builds
    // it from DTP1, L1 and Edit4, not from the result.
    DTP1->setDate(n.date);
    Edit4->setText(core::sixDigits(n.invno));
    // Either road pays out of the box with a voucher of its list.
    L1->setText(core::sixDigits(n.voucherNo));
    GenEntityNo = QString::number(n.entry.entityNo);
    GenEntityMonth = n.entry.mon;
    seqsn_ = n.seqsn;
    // The opener's list shows the lines paid now, whatever the print does.
    if (OnSaved)
        OnSaved();
    if (vui::messageDlg(QStringLiteral("تم اصدار الفاتورة بنجاح، هل ترغب في طباعتها"), vui::MsgType::Confirmation,
                        vui::mbYesNo) == vui::mrYes)
        previewInvoice(n);
    if (!B3Click()) {
        // Saved, and the printer failed: said at once; the refund stays on
        // the form, not to be saved twice, until its voucher prints from
        // the print button. (Without a printer it is done with.)
        vui::messageDlg(savedText(), vui::MsgType::Confirmation, vui::mbOK);
        awaitingPrint_ = true;
        B1->setEnabled(false);
        B3->show();
        B3->setEnabled(true);
        return;
    }
    finishSaved();
}

// Reached right after a save whose voucher printed, or later from the print button. The flag is
// tested before it is cleared; the other way round, a late print would confirm the same refund a
// second time.
void TGLpurchasecash::finishSaved()
{
    Edit4->setText(core::sixDigits(core::nextNumber(MF->context(), core::NumberSequence::Purchase)));
    // A refund whose voucher printed later was confirmed at its save.
    if (!awaitingPrint_)
        vui::messageDlg(savedText(), vui::MsgType::Confirmation, vui::mbOK);
    awaitingPrint_ = false;
    Close();
}

void TGLpurchasecash::previewInvoice(const invoicing::SavedPaidRefund& n)
{
    const core::Context& ctx = MF->context();
    invoicing::FinalInvoice f = invoicing::finalInvoice(ctx, {});
    f.number = core::sixDigits(n.invno);
    f.date = n.date;
    f.addressee = EE1->text() + QStringLiteral(" - ") + EE2->text();
    f.account = EE0->text();
    f.currencyCaption = QStringLiteral("نوع العملة");
    f.currency = Genxcurr;
    f.moreHeading = {{QStringLiteral("ايصال دفع"), core::sixDigits(n.voucherNo)}};
    f.opening = QStringLiteral("نفيدكم بأنه قد تم صرف قيمة الخدمات المبينة أدناه لاصدارتنا منكم");
    Amount total = ctx.zero();
    // Each line is rounded before it is added. With two places, 10.004 and 10.004 give 20.00,
    // while rounding their sum of 20.008 would give 20.01.
    for (const invoicing::RefundLine& l : lines_) {
        invoicing::ChosenService c;
        c.docno = l.docno;
        c.xdate = l.xdate;
        c.paxname = l.paxname;
        c.description = l.description;
        c.amount = l.amount;
        f.lines.append(c);
        total += l.amount.rounded(ctx.places);
    }
    f.totals = {{QString(), invoicing::invoiceFigure(total)}};
    f.wordsCaption = QStringLiteral("بالحروف");
    // For the local currency the words already in Edit1 are reused; for another one they are made
    // afresh from the amount in EE4 and the currency chosen in XE7.
    f.words = XE7->currentText() == ctx.localCurrency
                  ? Edit1->text()
                  : Convert_Number_To_Money_Word(MF->MyConnection1, amountOf(EE4), XE7->currentText());
    f.closing = {QStringLiteral("ولكم منا جزيل الشكر")};
    vrep::preview(vrep::render(invoicing::finalInvoiceReport(f)), this);
}

// Builds the payment voucher from what the form shows, so it can be printed again after a failure
// without a new save. It relies on B1Click having set PaymentIndex, seqsn_ and the entry's number
// and month. Incomplete boxes give false before anything is sent to the printer.
bool TGLpurchasecash::B3Click()
{
    if (!voucherComplete(EE1, EE4, PaymentIndex, EE5, EE8))
        return false;

    const core::Context& ctx = MF->context();
    vouchers::VoucherData v = vouchers::paymentVoucher(ctx);
    v.title = QStringLiteral("ايصال دفع");
    v.auditMore2 = QStringLiteral("0");
    v.seqsn = seqsn_;
    v.number = L1->text();
    v.date = DTP1->date();
    v.partyCode = EE1->text();
    v.partyName = EE2->text();
    v.payer = Edit5->text();
    // Quotes the invoice number, so Edit4 must still hold the saved one; finishSaved moves it on
    // only after the print.
    v.statement = EE5->currentText() + QStringLiteral(" - ") + Edit4->text();
    v.handedStatement = v.statement;
    v.amount = amountOf(Edit9);
    v.currency = XE7->currentText();
    v.method = invoicing::paymentMethodText(PaymentIndex, cbb2->currentText());
    v.words = Edit1->text();
    // The equivalent's line carries the voucher's own text in a foreign
    // currency and stays empty in the local one.
    v.showEquivalent = true;
    // Spaces and letter case don't count here: "lyd " is the local currency when that is LYD, and
    // the line stays empty.
    v.equivalentText = XE7->currentText().trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) != 0
                           ? Edit2->text()
                           : QString();
    v.cheque = EE9->text();
    v.bank = EE8->currentText();
    v.cashAccount = EE6->currentText() + QStringLiteral(" - ") + EE7->currentText();
    v.entry = GenEntityNo + QStringLiteral(" / ") + GenEntityMonth;
    v.cashier = MF->SB1->panelText(9) + QStringLiteral(" - ") + ctx.userSign;
    v.branch = MF->GenBranchName;
    return vrep::printedOrNoPrinter(vouchers::printVoucher(ctx, v));
}
