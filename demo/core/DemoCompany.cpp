#include "demo/core/DemoCompany.h"

#include "cash/core/BankFees.h"
#include "cash/core/CustodySettlement.h"
#include "cash/core/HeldCheques.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CreditInvoice.h"
#include "ledger/core/OpeningBalances.h"
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "services/core/SaveService.h"
#include "settlements/core/InvoiceClaims.h"
#include "settlements/core/Notes.h"
#include "settlements/core/ServiceClaims.h"
#include "shell/core/Numbers.h"
#include "statements/core/Ledgers.h"
#include "statements/core/Statement.h"
#include "tickets/core/RefundRequests.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/ReceiptSave.h"

#include <QTime>
#include <QTimeZone>

#include <optional>

using money::Amount;
using money::Rate;

namespace demo {

namespace {

Amount amount(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

// The parties of the demo chart (sql/demo/company.sql).
struct Party {
    const char* number;
    const char* name;
    const char* account;
    const char* currency;
};
const Party nakheel{"1", "شركة النخيل للسفر", "113011001", "LYD"};
const Party waha{"2", "وكالة الواحة للسياحة", "113011002", "LYD"};
const Party madar{"3", "شركة المدار للخدمات النفطية", "113011003", "USD"};
const Party libyan{"148", "الخطوط الجوية الليبية", "211011001", "LYD"};
const Party afriqiyah{"569", "الخطوط الأفريقية", "211011002", "LYD"};
const Party qatar{"157", "الخطوط الجوية القطرية", "211011003", "LYD"};
const Party turkish{"235", "الخطوط الجوية التركية", "211011004", "LYD"};

const char* const mainBox = "111011001";     // dinars
const char* const dollarBox = "111011002";
const char* const bank = "112011001";        // dinars
const char* const dollarBank = "112011002";
const char* const custodyAccount = "115011001";
const char* const expenses = "511011002";

QString text(const char* s) { return QString::fromUtf8(s); }

// Runs the documents of one seeding: sets the clock to each document's day,
// answers the questions a clerk would answer Yes to, and keeps the count and
// what was refused.
class Seeder {
public:
    Seeder(const core::Context& ctx, const QDate& today) : ctx_(ctx), today_(today) {}

    // The clock on `daysBack` days before today, a few minutes after the
    // previous document of the day; the server's day is that day.
    void on(int daysBack)
    {
        const QDate day = today_.addDays(-daysBack);
        if (day != day_) {
            day_ = day;
            minutes_ = 0;
        }
        minutes_ += 7;
        // The server's clock runs two hours ahead of UTC: 09:00 on the day.
        vclock::setOverride(QDateTime(day, QTime(7, 0), QTimeZone::utc()).addSecs(60 * minutes_));
    }
    QDate day() const { return day_; }

    // A saved document, counted; nullopt when the program refused it.
    template <class N>
    std::optional<N> done(const QString& what, core::Outcome<N> r)
    {
        std::optional<N> numbers = step(what, std::move(r));
        if (numbers)
            ++report.saved;
        return numbers;
    }
    // A step towards a document (a line chosen, a line added): the refusal
    // is kept, the step is not counted.
    template <class N>
    std::optional<N> step(const QString& what, core::Outcome<N> r)
    {
        for (int asked = 0; r.asking() && asked < 5; ++asked)
            r = r.answer(true);
        if (!r.saved()) {
            report.refused << what + QStringLiteral(": ") + (r.message.isEmpty() ? QStringLiteral("-") : r.message);
            return std::nullopt;
        }
        return r.numbers;
    }

    Rate rateToLocal(const QString& currency)
    {
        if (currency == ctx_.localCurrency)
            return Rate::one();
        vdb::Query q(ctx_.company());
        q.add(QStringLiteral("SELECT xrate FROM exchangecurr WHERE Fcurr = :f AND TCurr = :t"));
        q.bind(QStringLiteral("f"), currency).bind(QStringLiteral("t"), ctx_.localCurrency);
        q.open();
        return q.isEmpty() ? Rate::one() : Rate::of(q.field(QStringLiteral("xrate")));
    }

    // An account's name in the chart, as the forms show it beside its number.
    QString accountName(const QString& account)
    {
        vdb::Query q(ctx_.company());
        q.add(QStringLiteral("SELECT aname FROM acclist WHERE ano = :a"));
        q.bind(QStringLiteral("a"), account);
        q.open();
        return q.isEmpty() ? QString() : q.field(QStringLiteral("aname")).asString();
    }

    const core::Context& ctx() const { return ctx_; }
    SeedReport report;

private:
    const core::Context& ctx_;
    QDate today_;
    QDate day_;
    int minutes_ = 0;
};

// ---------------------------------------------------------------- services

struct Sale {
    const Party& vendor;
    const Party& customer;
    const char* carrier;   // "" for a service other than a ticket
    const char* docno;
    const char* pax;
    QStringList route;
    const char* currency;  // bought and sold in it
    const char* base;
    const char* taxes;     // all under YQ
    const char* status = "NW";
    int service = 1;
    const char* description = "";
};

std::optional<services::SavedService> saveService(Seeder& s, const Sale& sale)
{
    services::NewService n;
    const core::Context& ctx = s.ctx();
    n.settings.discountAccount = ctx.settings.allowediscountAccNo;
    n.settings.refundsCustomer = ctx.settings.GenRFAccNo;
    n.settings.refundsAccount = ctx.settings.GenRFAccNoGL;
    n.vendorCode = text(sale.vendor.number);
    n.vendorAccount = text(sale.vendor.account);
    n.customerNo = text(sale.customer.number);
    n.customerName = text(sale.customer.name);
    n.customerAccount = text(sale.customer.account);
    n.serviceCode = sale.service;
    n.serviceName = sale.service == 1 ? QStringLiteral("تذاكر طيران") : QStringLiteral("حجز فنادق");
    n.airTicket = sale.service == 1;
    n.carrier = text(sale.carrier);
    n.docno = text(sale.docno);
    n.paxAge = QStringLiteral("ADT");
    n.paxName = text(sale.pax);
    n.date = s.day();
    n.from = s.day().addDays(10);
    n.to = s.day().addDays(17);
    n.description = text(sale.description);
    n.refno = QStringLiteral("DEMO") + text(sale.docno).right(3);
    n.staffSign = ctx.userSign;
    n.payType = 1;
    services::PricingInput& p = n.pricing;
    p.places = ctx.places;
    p.status = text(sale.status);
    p.baseFare = amount(sale.base);
    p.taxes = amount(sale.taxes);
    // A void is registered at zero, as the form zeroes its amounts when the
    // status is chosen.
    if (p.isVoid()) {
        p.baseFare = p.taxes = Amount::fromInt(0);
    } else {
        p.vendorDiscount = {Amount::fromInt(5), services::Mode::Percent};
        p.customerExtra = {Amount::fromInt(sale.service == 1 ? 10 : 25), services::Mode::Fixed};
    }
    p.purchaseCurrency = p.saleCurrency = text(sale.currency);
    p.saleRate = Rate::one();
    p.purchaseRate = p.saleLocalRate = s.rateToLocal(p.purchaseCurrency);
    n.taxes.yq = p.taxes;
    n.route = sale.route;
    if (n.airTicket) {
        n.bookingClass = QStringLiteral("Y");
        n.flight = text(sale.carrier) + QStringLiteral("101");
    }
    return s.done(QStringLiteral("خدمة ") + n.docno + QLatin1Char(' ') + p.status, services::saveNewService(ctx, n));
}

// ---------------------------------------------------------------- vouchers

// The number a voucher form proposes for the box when it opens; the save
// draws its own.
QString proposed(Seeder& s, core::NumberSequence seq, const QString& currency, const QString& box)
{
    return core::sixDigits(
        core::nextNumber(s.ctx(), seq, core::NumberScope::cashAccount(s.ctx().officeId, currency, box)));
}

// What a receipt and a payment of the demo fill alike: the party, the box
// and its currency, the amount, and for a cheque its bank and a number of
// its own (`chequeDigit` and the count of documents saved so far).
template <class Voucher>
void fillVoucher(Voucher& n, Seeder& s, vouchers::PartyKind kind, const Party& party, const char* box,
                 const char* currency, const Amount& value, bool cheque, const char* statement, const QString& bank,
                 char chequeDigit)
{
    n.kind = kind;
    n.date = s.day();
    n.cashAccount = text(box);
    n.boxCurrency = n.accountCurrency = text(currency);
    n.partyCode = text(party.number);
    n.partyName = text(party.name);
    n.partyAccount = text(party.account);
    n.amount = n.equivalent = value;
    n.amountText = value.toString();
    n.rate = Rate::one();
    n.paymentType = cheque ? 1 : 0;
    n.paymentName = cheque ? QStringLiteral("صك") : QStringLiteral("نقدا");
    if (cheque) {
        n.bank = bank;
        n.chequeNo = QLatin1Char(chequeDigit) + QStringLiteral("%1").arg(s.report.saved, 5, 10, QLatin1Char('0'));
    }
    n.statement = text(statement);
}

std::optional<vouchers::SavedReceipt> receive(Seeder& s, vouchers::PartyKind kind, const Party& from, const char* box,
                                              const char* currency, const Amount& value, bool cheque,
                                              const char* statement)
{
    vouchers::NewReceipt n;
    fillVoucher(n, s, kind, from, box, currency, value, cheque, statement, QStringLiteral("مصرف الوحدة"), '5');
    n.dueDate = cheque ? s.day().addDays(3) : s.day();
    n.cashAccountName = s.accountName(n.cashAccount);
    n.proposedNo = proposed(s, core::NumberSequence::Receipt, n.boxCurrency, n.cashAccount);
    n.payer = QStringLiteral("سالم علي");
    return s.done(QStringLiteral("ايصال قبض"), vouchers::saveReceipt(s.ctx(), n));
}

std::optional<vouchers::SavedPayment> pay(Seeder& s, vouchers::PartyKind kind, const Party& to, const char* box,
                                          const char* currency, const Amount& value, bool cheque,
                                          const char* statement)
{
    vouchers::NewPayment n;
    fillVoucher(n, s, kind, to, box, currency, value, cheque, statement, QStringLiteral("مصرف الجمهورية"), '7');
    n.proposedNo = proposed(s, core::NumberSequence::Paidout, n.boxCurrency, n.cashAccount);
    n.payee = QStringLiteral("محمد خليفة");
    return s.done(QStringLiteral("ايصال دفع"), vouchers::savePayment(s.ctx(), n));
}

// ---------------------------------------------------------------- invoices

QList<invoicing::CashierFileRow> uninvoiced(Seeder& s, const Party& customer, int daysBack)
{
    invoicing::CashierFileFilter f;
    f.from = s.day().addDays(-daysBack);
    f.to = s.day();
    f.currency = text(customer.currency);
    f.which = invoicing::CashierWhich::Uninvoiced;
    f.custid = QString::fromLatin1(customer.number).toLongLong();
    f.statuses = {services::kSale};
    return invoicing::cashierRows(s.ctx(), f);
}

void creditInvoice(Seeder& s, const Party& customer, int daysBack)
{
    const QList<invoicing::CashierFileRow> rows = uninvoiced(s, customer, daysBack);
    if (rows.isEmpty())
        return;
    if (!s.step(QStringLiteral("اختيار خدمات فاتورة"),
                invoicing::prepareCashierInvoice(s.ctx(), invoicing::CashierButton::Credit, rows, true)))
        return;
    invoicing::CreditInvoice inv;
    inv.custid = QString::fromLatin1(customer.number).toInt();
    inv.custname = text(customer.name);
    inv.custAccount = text(customer.account);
    inv.addressee = QStringLiteral("السيد المدير المالي");
    inv.remarks = QStringLiteral("خدمات الشهر");
    inv.currency = s.ctx().localCurrency;
    inv.rate = Rate::one();
    inv.servicesPercent = inv.discountPercent = Amount::fromInt(0);
    s.done(QStringLiteral("فاتورة آجلة"), invoicing::saveCreditInvoice(s.ctx(), inv));
}

void cashSale(Seeder& s, const Party& customer)
{
    const QList<invoicing::CashierFileRow> rows = uninvoiced(s, customer, 0);
    if (rows.isEmpty())
        return;
    const auto chosen = s.step(QStringLiteral("اختيار خدمات بيع نقدي"),
                               invoicing::prepareCashierInvoice(s.ctx(), invoicing::CashierButton::Cash, rows, true));
    if (!chosen)
        return;
    invoicing::CashSale sale;
    sale.date = s.day();
    sale.cashAccount = text(mainBox);
    sale.proposedReceiptNo = proposed(s, core::NumberSequence::Receipt, s.ctx().localCurrency, sale.cashAccount);
    sale.cashAccountName = s.accountName(sale.cashAccount);
    sale.custid = QString::fromLatin1(customer.number).toInt();
    sale.custname = text(customer.name);
    sale.custAccount = text(customer.account);
    sale.payer = QStringLiteral("سالم علي");
    sale.amount = sale.equivalent = sale.toBePaid = chosen->sum;
    sale.amountText = chosen->sum.toString();
    sale.paymentType = 0;
    sale.paymentName = QStringLiteral("نقدا");
    sale.statement = QStringLiteral("سداد قيمة تذكرة");
    sale.currency = s.ctx().localCurrency;
    sale.rate = Rate::one();
    s.done(QStringLiteral("بيع نقدي"), invoicing::saveCashSale(s.ctx(), sale));
}

// ---------------------------------------------------------------- the rest

void note(Seeder& s, settlements::NoteKind kind, const Party& customer, const char* value, const char* statement)
{
    settlements::NoteInput n;
    n.kind = kind;
    n.party = settlements::NoteParty::Customer;
    const bool credit = kind == settlements::NoteKind::Credit;
    n.number = core::sixDigits(
        core::nextNumber(s.ctx(), credit ? core::NumberSequence::CreditNote : core::NumberSequence::DebitNote));
    n.partyNo = text(customer.number);
    n.partyName = text(customer.name);
    n.partyAccount = text(customer.account);
    n.currency = text(customer.currency);
    n.date = s.day();
    n.amountText = QString::fromLatin1(value);
    n.statement = text(statement);
    s.done(kind == settlements::NoteKind::Credit ? QStringLiteral("اشعار دائن") : QStringLiteral("اشعار مدين"),
           settlements::issueNote(s.ctx(), n));
}

// Settles the customer's ledger rows of `docnos`, which cancel out.
void settle(Seeder& s, const Party& customer, const QStringList& docnos)
{
    const core::Context& ctx = s.ctx();
    ledger::SettleRequest r;
    r.book = ledger::SettlementBook::Customer;
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT sn, Docno FROM agentmove WHERE agentid = :c ORDER BY sn"));
    q.bind(QStringLiteral("c"), QString::fromLatin1(customer.number).toLongLong());
    q.open();
    for (; !q.eof(); q.next()) {
        if (docnos.contains(q.field(QStringLiteral("Docno")).asString()))
            r.lines << ledger::SettlementLine{q.field(QStringLiteral("sn")).asInt64(),
                                              q.field(QStringLiteral("Docno")).asString()};
    }
    const statements::LineValue& v = statements::customerLedger().local;
    r.value = {v.credit, v.debit};
    r.partyNo = text(customer.number);
    r.partyName = text(customer.name);
    s.done(QStringLiteral("تسوية"), ledger::settle(ctx, r));
}

void serviceClaim(Seeder& s, const Party& customer, int daysBack)
{
    const core::Context& ctx = s.ctx();
    const qint64 id = QString::fromLatin1(customer.number).toLongLong();
    claims::ensureServiceClaimTable(ctx);
    claims::clearServiceClaim(ctx);
    for (const claims::LedgerLine& l : claims::customerLedgerLines(ctx, id, s.day().addDays(-daysBack), s.day()))
        s.step(QStringLiteral("سطر مطالبة"), claims::addClaimLine(ctx, l));
    s.done(QStringLiteral("مطالبة بالخدمات"),
           claims::saveServiceClaim(ctx, {s.day(), id, QStringLiteral("السيد المدير المالي"),
                                          QStringLiteral("يرجى السداد خلال أسبوع")}));
}

void invoiceClaim(Seeder& s, const Party& customer, int daysBack)
{
    const core::Context& ctx = s.ctx();
    const qint64 id = QString::fromLatin1(customer.number).toLongLong();
    claims::ensureInvoiceClaimTable(ctx);
    claims::clearInvoiceClaim(ctx);
    const QList<claims::InvoiceRow> invoices = claims::customerInvoices(ctx, id, s.day().addDays(-daysBack), s.day());
    if (invoices.isEmpty())
        return;
    for (const claims::InvoiceRow& i : invoices)
        s.step(QStringLiteral("فاتورة مطالبة"), claims::addInvoiceToClaim(ctx, i));
    s.done(QStringLiteral("مطالبة بالفواتير"),
           claims::saveInvoiceClaim(ctx, {s.day(), id, QStringLiteral("فواتير الشهر")}));
}

void bankFee(Seeder& s, const Party& customer)
{
    cash::NewBankFee f;
    f.chargedCode = text(customer.number);
    f.chargedAccount = text(customer.account);
    f.bankAccount = text(bank);
    f.date = s.day();
    f.currency = s.ctx().localCurrency;
    f.feeText = QStringLiteral("15");
    f.addedText = QStringLiteral("0");
    f.bankName = QStringLiteral("مصرف الجمهورية");
    f.chequeNo = QStringLiteral("C-1204");
    f.description = QStringLiteral("عمولة تحصيل صك");
    s.done(QStringLiteral("عمولة مصرفية"), cash::saveBankFee(s.ctx(), f));
}

void spendCustody(Seeder& s, const QString& custody)
{
    const core::Context& ctx = s.ctx();
    custody::ensureScratch(ctx);
    custody::clearLines(ctx);
    const struct {
        const char* value;
        const char* description;
        const char* docno;
    } spent[] = {{"120", "ضيافة المكتب", "F-311"}, {"85.5", "قرطاسية", "F-312"}};
    for (const auto& line : spent) {
        custody::LineInput in;
        in.custody = custody;
        in.custodyAccount = text(custodyAccount);
        in.custodyAccountName = QStringLiteral("عهدة المكتب الرئيسي");
        in.date = s.day();
        in.amountText = QString::fromLatin1(line.value);
        in.amount = amount(line.value);
        in.currency = ctx.localCurrency;
        in.rate = Rate::one();
        in.account = text(expenses);
        in.accountName = QStringLiteral("مصروفات المكتب");
        in.description = text(line.description);
        in.docno = text(line.docno);
        if (!s.step(QStringLiteral("سطر تسوية عهدة"), custody::addLine(ctx, in)))
            return;
    }
    s.done(QStringLiteral("تسوية عهدة"), custody::saveSettlement(ctx, {s.day(), custody::lines(ctx)}));
}

void approveFirstHeld(Seeder& s, const QString& box)
{
    cash::HeldSelection sel;
    sel.from = s.day().addDays(-40);
    sel.to = s.day();
    sel.box = box;
    sel.shown = cash::HeldShown::Held;
    const QVector<cash::HeldCheque> held = cash::listHeldCheques(s.ctx(), sel);
    if (!held.isEmpty())
        s.done(QStringLiteral("اعتماد صك"), cash::approveCheque(s.ctx(), held.first()));
}

// The balance a party or account brought into the company's books,
// against the capital (the company's offset account of openings).
void opening(Seeder& s, openbal::Party party, const char* number, const char* currency, const char* value,
             ledger::Side side)
{
    openbal::Input in;
    in.party = party;
    in.partyNo = QString::fromLatin1(number);
    in.date = s.day();
    in.xcurr = QString::fromLatin1(currency);
    in.rate = s.rateToLocal(in.xcurr);
    in.amountText = QString::fromLatin1(value);
    in.side = side;
    in.description = QStringLiteral("رصيد افتتاحي");
    in.offsetAccno = openbal::offsetAccount(s.ctx());
    s.done(QStringLiteral("رصيد افتتاحي ") + in.partyNo, openbal::save(s.ctx(), in));
}

// A customer hands in a sold ticket for its refund.
void refundRequest(Seeder& s, const Party& customer, const char* airline, const char* ticket, const char* pax,
                   const char* route)
{
    const core::Context& ctx = s.ctx();
    tickets::ensureRefundScratch(ctx);
    tickets::clearRefundTickets(ctx);
    tickets::RfTicketInput in;
    in.airlineNo = QString::fromLatin1(airline);
    in.ticketNo = QString::fromLatin1(ticket);
    in.paxName = QString::fromLatin1(pax);
    in.issueDate = s.day().addDays(-12);
    in.route = QString::fromLatin1(route);
    in.pnr = QStringLiteral("DMO") + in.ticketNo.right(3);
    if (!s.step(QStringLiteral("تذكرة طلب ترجيع"), tickets::addRefundTicket(ctx, in)))
        return;
    tickets::RfRequestHeader h;
    h.customerNo = text(customer.number);
    h.shownNumber = core::sixDigits(tickets::nextRefundRequestNumber(ctx));
    h.date = s.day();
    h.name = QStringLiteral("سالم علي");
    h.tel = QStringLiteral("0912345678");
    h.deliveryDays = QStringLiteral("7");
    h.remarks = QStringLiteral("الغاء السفر");
    h.method = 1;
    s.done(QStringLiteral("طلب ترجيع"), tickets::saveRefundRequest(ctx, h));
}

} // namespace

bool holdsDocuments(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM details LIMIT 1) a) + "
                         "(SELECT COUNT(*) FROM (SELECT 1 FROM foreigntrans LIMIT 1) b) + "
                         "(SELECT COUNT(*) FROM (SELECT 1 FROM receipt LIMIT 1) c) + "
                         "(SELECT COUNT(*) FROM (SELECT 1 FROM paidout LIMIT 1) d) AS n"));
    q.open();
    return q.field(QStringLiteral("n")).asInteger() > 0;
}

SeedReport seedCompany(const core::Context& ctx, const QDate& today)
{
    if (holdsDocuments(ctx)) {
        SeedReport r;
        r.skipped = true;
        return r;
    }
    Seeder s(ctx, today);
    struct ClockBack {
        ~ClockBack() { vclock::clearOverride(); }
    } clockBack;
    using vouchers::PartyKind;
    const QStringList tipIst{QStringLiteral("TIP"), QStringLiteral("IST"), QStringLiteral("TIP")};
    const QStringList tipDoh{QStringLiteral("TIP"), QStringLiteral("DOH")};
    const QStringList tipCai{QStringLiteral("TIP"), QStringLiteral("CAI"), QStringLiteral("TIP")};
    const QStringList tipBen{QStringLiteral("TIP"), QStringLiteral("BEN")};
    const QStringList misTun{QStringLiteral("MJI"), QStringLiteral("TUN")};

    // Three weeks ago: the balances brought in, the month's first tickets,
    // the custody handed out.
    s.on(21);
    using openbal::Party;
    opening(s, Party::Other, mainBox, "LYD", "25000", ledger::Side::Debit);
    opening(s, Party::Other, bank, "LYD", "150000", ledger::Side::Debit);
    opening(s, Party::Customer, nakheel.number, "LYD", "1200", ledger::Side::Debit);
    opening(s, Party::Customer, madar.number, "USD", "850", ledger::Side::Debit);
    opening(s, Party::Vendor, libyan.number, "LYD", "4300", ledger::Side::Credit);
    const auto first =
        saveService(s, {libyan, nakheel, "148", "1482100000101", "SALEM/ALI MR", tipIst, "LYD", "900", "180"});
    saveService(s, {qatar, waha, "157", "1572100000102", "OMAR/HUDA MRS", tipDoh, "LYD", "1450", "310"});
    const auto custody = pay(s, PartyKind::Other, {custodyAccount, "عهدة المكتب الرئيسي", custodyAccount, "LYD"},
                             mainBox, "LYD", Amount::fromInt(1000), false, "عهدة مصروفات المكتب");
    s.on(19);
    saveService(s, {turkish, madar, "235", "2352100000103", "BROWN/JOHN MR", tipIst, "USD", "420", "95"});
    saveService(s, {afriqiyah, nakheel, "569", "5692100000104", "FARAJ/ADEL MR", tipBen, "LYD", "150", "35"});
    // The first ticket paid in full, and the two settled against each other.
    s.on(17);
    std::optional<vouchers::SavedReceipt> paid;
    if (first)
        paid = receive(s, PartyKind::Customer, nakheel, mainBox, "LYD", first->pricing.netDue, false,
                       "سداد قيمة تذكرة");
    if (first && paid)
        settle(s, nakheel, {QString::fromLatin1("1482100000101"), paid->docno});
    saveService(s, {libyan, waha, "148", "1482100000105", "KHALED/SARA MS", tipCai, "LYD", "780", "150"});
    s.on(15);
    saveService(s, {qatar, madar, "157", "1572100000106", "SMITH/ANNA MS", tipDoh, "USD", "610", "120"});
    saveService(s, {libyan, waha, "", "H-2100107", "OMAR/HUDA MRS", {}, "LYD", "540", "0", "NW", 2,
                    "فندق المهاري - ثلاث ليال"});
    // Two weeks ago: the first invoice, a payment to the airline by cheque.
    s.on(14);
    creditInvoice(s, nakheel, 30);
    pay(s, PartyKind::Vendor, libyan, bank, "LYD", Amount::fromInt(900), true, "دفعة من حساب التذاكر");
    s.on(12);
    saveService(s, {turkish, nakheel, "235", "2352100000108", "NAJI/TAREK MR", tipIst, "LYD", "1100", "240"});
    // A ticket sold a week before refunded, a sale voided on the day it was made.
    s.on(10);
    saveService(s, {libyan, waha, "148", "1482100000105", "KHALED/SARA MS", tipCai, "LYD", "780", "150", "RF"});
    saveService(s, {afriqiyah, waha, "569", "5692100000109", "ALI/MONA MS", misTun, "LYD", "260", "60"});
    saveService(s, {afriqiyah, waha, "569", "5692100000109", "ALI/MONA MS", misTun, "LYD", "260", "60", "VO"});
    receive(s, PartyKind::Customer, madar, dollarBank, "USD", Amount::fromInt(500), true, "دفعة بصك");
    s.on(8);
    receive(s, PartyKind::Customer, waha, bank, "LYD", Amount::fromInt(1500), true, "دفعة بصك");
    note(s, settlements::NoteKind::Debit, waha, "45", "فرق سعر تذكرة");
    s.on(7);
    approveFirstHeld(s, QString::fromLatin1(bank));
    bankFee(s, waha);
    s.on(5);
    saveService(s, {qatar, madar, "157", "1572100000110", "JONES/MARK MR", tipDoh, "USD", "380", "85"});
    saveService(s, {qatar, madar, "157", "1572100000110", "JONES/MARK MR", tipDoh, "USD", "380", "85", "RF"});
    note(s, settlements::NoteKind::Credit, nakheel, "30", "خصم خاص");
    pay(s, PartyKind::Vendor, qatar, bank, "LYD", Amount::fromInt(1200), false, "دفعة على الحساب");
    s.on(3);
    saveService(s, {libyan, nakheel, "148", "1482100000111", "SALEM/ALI MR", tipBen, "LYD", "140", "30"});
    creditInvoice(s, nakheel, 30);
    receive(s, PartyKind::Customer, madar, dollarBox, "USD", Amount::fromInt(200), false, "دفعة نقدية");
    s.on(2);
    pay(s, PartyKind::Other, {expenses, "مصروفات المكتب", expenses, "LYD"}, mainBox, "LYD", Amount::fromInt(60),
        false, "صيانة الطابعة");
    // A group booking takes the agency past its debt limit; the clerk
    // confirms the sale.
    s.on(1);
    saveService(s, {libyan, waha, "", "H-2100115", "GROUP/WAHA", {}, "LYD", "3900", "0", "NW", 2,
                    "مجموعة عمرة - فندق مكة"});
    // Today: the day's sales, one of them paid in cash at the counter, a
    // cheque that waits for the bank, a ticket handed in and refunded, the
    // custody's spending settled, the month's claims, a bank fee.
    s.on(0);
    saveService(s, {turkish, waha, "235", "2352100000112", "HAMZA/YOUSEF MR", tipIst, "LYD", "1250", "260"});
    saveService(s, {qatar, madar, "157", "1572100000113", "DAVIS/LUCY MS", tipDoh, "USD", "640", "130"});
    saveService(s, {libyan, nakheel, "148", "1482100000114", "FARAJ/ADEL MR", tipBen, "LYD", "140", "30"});
    cashSale(s, nakheel);
    receive(s, PartyKind::Customer, waha, bank, "LYD", Amount::fromInt(800), true, "دفعة بصك");
    receive(s, PartyKind::Customer, nakheel, mainBox, "LYD", Amount::fromInt(250), false, "دفعة على الحساب");
    pay(s, PartyKind::Vendor, turkish, mainBox, "LYD", Amount::fromInt(500), false, "دفعة على الحساب");
    note(s, settlements::NoteKind::Debit, madar, "12", "رسوم تعديل حجز");
    note(s, settlements::NoteKind::Credit, waha, "20", "تعويض تأخير");
    refundRequest(s, nakheel, "235", "2100000108", "NAJI/TAREK MR", "TIP-IST-TIP");
    saveService(s, {turkish, nakheel, "235", "2352100000108", "NAJI/TAREK MR", tipIst, "LYD", "1100", "240", "RF"});
    spendCustody(s, custody ? custody->docno : QString());
    serviceClaim(s, waha, 30);
    invoiceClaim(s, nakheel, 30);
    bankFee(s, nakheel);
    return s.report;
}

} // namespace demo
