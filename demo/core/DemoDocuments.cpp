/*
 * Expands short demo descriptions into the full inputs that the program's save functions take.
 * Each helper dates its document with the Seeder's day and passes the save's Outcome to s.done,
 * which answers its questions and then counts it or records the refusal; preparatory work goes
 * through s.step, which does not count. Invoices, cash sales, settlements, claims and cheque
 * approvals first look up rows already in the database, so they depend on earlier documents.
 * Claims, custody settlements and refund requests collect their lines in working storage, which
 * has to be made ready and cleared before lines are added and the whole is saved.
 */
#include "demo/core/DemoDocuments.h"

#include "cash/core/BankFees.h"
#include "cash/core/CustodySettlement.h"
#include "cash/core/HeldCheques.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CreditInvoice.h"
#include "settlements/core/InvoiceClaims.h"
#include "settlements/core/ServiceClaims.h"
#include "statements/core/Ledgers.h"
#include "statements/core/Statement.h"
#include "tickets/core/RefundRequests.h"

namespace demo {

std::optional<services::SavedService> saveService(Seeder& s, const Sale& sale)
{
    services::NewService n;
    const core::Context& ctx = s.ctx();
    // These accounts come from the company's own settings rather than from the demo chart, so the
    // service posts as the company is configured.
    n.settings.discountAccount = ctx.settings.allowediscountAccNo;
    n.settings.refundsCustomer = ctx.settings.GenRFAccNo;
    n.settings.refundsAccount = ctx.settings.GenRFAccNoGL;
    n.vendorCode = text(sale.vendor.number);
    n.vendorAccount = text(sale.vendor.account);
    n.customerNo = text(sale.customer.number);
    n.customerName = text(sale.customer.name);
    n.customerAccount = text(sale.customer.account);
    n.serviceCode = sale.service;
    // Service 1 is the air ticket; any other number is named a hotel booking and skips the ticket
    // fields further down.
    n.serviceName = sale.service == 1 ? QStringLiteral("تذاكر طيران") : QStringLiteral("حجز فنادق");
    n.airTicket = sale.service == 1;
    n.carrier = text(sale.carrier);
    n.docno = text(sale.docno);
    n.paxAge = QStringLiteral("ADT");
    n.paxName = text(sale.pax);
    n.date = s.day();
    // Travel is placed relative to the sale: one dated 1 March runs from 11 to 18 March. A refund
    // saved later under the same docno therefore carries later travel dates than its sale.
    n.from = s.day().addDays(10);
    n.to = s.day().addDays(17);
    n.description = text(sale.description);
    // The last three characters of the docno, so 1482100000101 gives DEMO101 and H-2100107 gives
    // DEMO107. A sale and its refund or void share the docno and so the reference.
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
        // The vendor's discount is 5 percent and the customer's extra a fixed 10 for a ticket or
        // 25 for another service. Because of these, the amount due should be read from the saved
        // pricing, as seedCompany does with netDue, and not added up from base and taxes.
        p.vendorDiscount = {Amount::fromInt(5), services::Mode::Percent};
        p.customerExtra = {Amount::fromInt(sale.service == 1 ? 10 : 25), services::Mode::Fixed};
    }
    p.purchaseCurrency = p.saleCurrency = text(sale.currency);
    // Bought and sold in one currency, so the rate between the two is one. Only the step to the
    // local currency needs a looked-up rate, and it is the same on both sides; rateToLocal gives
    // one for the local currency itself and also when the rate table has no row.
    p.saleRate = Rate::one();
    p.purchaseRate = p.saleLocalRate = s.rateToLocal(p.purchaseCurrency);
    // Taken from p.taxes and not from sale.taxes, so that a void's tax breakdown is zero like its
    // total. It must stay below the block that zeroes them.
    n.taxes.yq = p.taxes;
    n.route = sale.route;
    // Only a ticket has a booking class and a flight; carrier 148 gives flight 148101.
    if (n.airTicket) {
        n.bookingClass = QStringLiteral("Y");
        n.flight = text(sale.carrier) + QStringLiteral("101");
    }
    // The label carries the docno and the status, so that in the list of refusals a sale can be
    // told from its own refund or void, which has the same docno.
    return s.done(QStringLiteral("خدمة ") + n.docno + QLatin1Char(' ') + p.status, services::saveNewService(ctx, n));
}

// ---------------------------------------------------------------- vouchers

// The number a voucher form proposes for the box when it opens; the save
// draws its own.
QString proposed(Seeder& s, core::NumberSequence seq, const QString& currency, const QString& box)
{
    // The next number is asked for by office, currency and box together, so callers must pass the
    // currency the box is kept in.
    return core::sixDigits(
        core::nextNumber(s.ctx(), seq, core::NumberScope::cashAccount(s.ctx().officeId, currency, box)));
}

namespace {

// What a receipt and a payment of the demo fill alike: the party, the box
// and its currency, the amount, and for a cheque its bank and a number of
// its own (`chequeDigit` and the count of documents saved so far).

template <class Voucher>
void fillVoucher(Voucher& n, Seeder& s, vouchers::PartyKind kind, const Party& party, const char* box,
                 const char* currency, const Amount& value, bool cheque, const char* statement, const QString& bank,
                 char chequeDigit, const QString& chequeNo = {})
{
    // A template because receipts and payments are separate types that share these field names.
    // Whatever only one of them has, such as the due date or the payee, is set by the caller.
    n.kind = kind;
    n.date = s.day();
    n.cashAccount = text(box);
    // The box and the party's account are always in the same currency here, so the equivalent is
    // the amount and the rate is one, even in dollars: 500 USD is saved as 500, equivalent 500,
    // rate 1. A voucher across two currencies can't be made with this helper.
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
        // With 12 documents saved so far, a receipt's cheque becomes 500012 and a payment's
        // 700012; the leading digit keeps the two kinds apart. A refused document does not raise
        // the count, so the next cheque of that kind may take the number the refused one had.
        n.chequeNo = !chequeNo.isEmpty()
                         ? chequeNo
                         : QLatin1Char(chequeDigit) + QStringLiteral("%1").arg(s.report.saved, 5, 10, QLatin1Char('0'));
    }
    n.statement = text(statement);
}

} // namespace

std::optional<vouchers::SavedReceipt> receive(Seeder& s, vouchers::PartyKind kind, const Party& from, const char* box,
                                              const char* currency, const Amount& value, bool cheque,
                                              const char* statement, const QString& chequeNo)
{
    vouchers::NewReceipt n;
    fillVoucher(n, s, kind, from, box, currency, value, cheque, statement, QStringLiteral("مصرف الوحدة"), '5',
                chequeNo);
    // A cheque falls due three days after the receipt, cash on the day itself. One received on the
    // last demo day is thus due after today.
    n.dueDate = cheque ? s.day().addDays(3) : s.day();
    n.cashAccountName = s.accountName(n.cashAccount);
    // Must come after fillVoucher, which sets the currency and the box that the number is looked
    // up by.
    n.proposedNo = proposed(s, core::NumberSequence::Receipt, n.boxCurrency, n.cashAccount);
    n.payer = QStringLiteral("سالم علي");
    return s.done(QStringLiteral("ايصال قبض"), vouchers::saveReceipt(s.ctx(), n));
}

std::optional<vouchers::SavedPayment> pay(Seeder& s, vouchers::PartyKind kind, const Party& to, const char* box,
                                          const char* currency, const Amount& value, bool cheque,
                                          const char* statement)
{
    vouchers::NewPayment n;
    // No cheque number is passed, so a payment by cheque gets a generated one starting with 7.
    fillVoucher(n, s, kind, to, box, currency, value, cheque, statement, QStringLiteral("مصرف الجمهورية"), '7');
    n.proposedNo = proposed(s, core::NumberSequence::Paidout, n.boxCurrency, n.cashAccount);
    n.payee = QStringLiteral("محمد خليفة");
    return s.done(QStringLiteral("ايصال دفع"), vouchers::savePayment(s.ctx(), n));
}

// ---------------------------------------------------------------- invoices

QList<invoicing::CashierFileRow> uninvoiced(Seeder& s, const Party& customer, int daysBack)
{
    invoicing::CashierFileFilter f;
    // With daysBack 0 both ends are the Seeder's day, which is how a cash sale asks for the day's
    // services alone.
    f.from = s.day().addDays(-daysBack);
    f.to = s.day();
    // A service sold to the customer in another currency is not asked for, so an invoice built
    // from these rows stays in one currency.
    f.currency = text(customer.currency);
    f.which = invoicing::CashierWhich::Uninvoiced;
    f.custid = QString::fromLatin1(customer.number).toLongLong();
    // Refund rows are left out here. To bill them with the sales, pass rows of your own to the
    // overloads that take a list.
    f.statuses = {services::kSale};
    return invoicing::cashierRows(s.ctx(), f);
}

void creditInvoice(Seeder& s, const Party& customer, int daysBack)
{
    // Looks up the rows itself, then shares the rest with the overload that takes them.
    creditInvoice(s, customer, uninvoiced(s, customer, daysBack));
}

void creditInvoice(Seeder& s, const Party& customer, const QList<invoicing::CashierFileRow>& rows)
{
    // With no rows there is no document, and nothing is added to the refusals either.
    if (rows.isEmpty())
        return;
    // A customer of another currency is billed in it, by the foreign
    // button, at the day's rate.
    const QString currency = text(customer.currency);
    const bool foreign = currency != s.ctx().localCurrency;
    const auto chosen = s.step(
        QStringLiteral("اختيار خدمات فاتورة"),
        invoicing::prepareCashierInvoice(
            s.ctx(), foreign ? invoicing::CashierButton::CreditForeign : invoicing::CashierButton::Credit, rows, true));
    // The step has already recorded why the choice was refused, so returning is enough.
    if (!chosen)
        return;
    invoicing::CreditInvoice inv;
    inv.custid = QString::fromLatin1(customer.number).toInt();
    inv.custname = text(customer.name);
    inv.custAccount = text(customer.account);
    inv.addressee = QStringLiteral("السيد المدير المالي");
    inv.remarks = QStringLiteral("خدمات الشهر");
    // For madar, billed in USD, this gives USD and the looked-up rate; for nakheel, billed in LYD,
    // the local currency and a rate of one.
    inv.currency = foreign ? currency : s.ctx().localCurrency;
    inv.rate = foreign ? s.rateToLocal(currency) : Rate::one();
    inv.servicesPercent = inv.discountPercent = Amount::fromInt(0);
    // The save takes the ledger rows that the preparation returned, not the cashier rows passed
    // in, so the preparation can't be skipped.
    inv.chosenRows = chosen->ledgerRows;
    s.done(QStringLiteral("فاتورة آجلة"), invoicing::saveCreditInvoice(s.ctx(), inv));
}

void cashSale(Seeder& s, const Party& customer)
{
    cashSale(s, customer, uninvoiced(s, customer, 0));
}

void cashSale(Seeder& s, const Party& customer, const QList<invoicing::CashierFileRow>& rows)
{
    if (rows.isEmpty())
        return;
    const auto chosen = s.step(QStringLiteral("اختيار خدمات بيع نقدي"),
                               invoicing::prepareCashierInvoice(s.ctx(), invoicing::CashierButton::Cash, rows, true));
    // Refunds above the sales open the paid refund's invoice instead.
    if (!chosen || chosen->target != invoicing::CashierTarget::CashSale)
        return;
    invoicing::CashSale sale;
    sale.date = s.day();
    sale.cashAccount = text(mainBox);
    // The sale is always paid into mainBox, a dinar box, so its receipt number is asked for in the
    // local currency.
    sale.proposedReceiptNo = proposed(s, core::NumberSequence::Receipt, s.ctx().localCurrency, sale.cashAccount);
    sale.cashAccountName = s.accountName(sale.cashAccount);
    sale.custid = QString::fromLatin1(customer.number).toInt();
    sale.custname = text(customer.name);
    sale.custAccount = text(customer.account);
    sale.payer = QStringLiteral("سالم علي");
    // The customer pays exactly the sum of the chosen services, with nothing left over or owing.
    sale.amount = sale.equivalent = sale.toBePaid = chosen->sum;
    sale.amountText = chosen->sum.toString();
    sale.paymentType = 0;
    sale.paymentName = QStringLiteral("نقدا");
    sale.statement = QStringLiteral("سداد قيمة تذكرة");
    sale.currency = s.ctx().localCurrency;
    sale.rate = Rate::one();
    sale.chosenRows = chosen->ledgerRows;
    s.done(QStringLiteral("بيع نقدي"), invoicing::saveCashSale(s.ctx(), sale));
}

// ---------------------------------------------------------------- the rest

void note(Seeder& s, settlements::NoteKind kind, const Party& customer, const char* value, const char* statement)
{
    settlements::NoteInput n;
    n.kind = kind;
    n.party = settlements::NoteParty::Customer;
    const bool credit = kind == settlements::NoteKind::Credit;
    // Credit and debit notes draw from separate sequences, so the kind has to be known before the
    // number is asked for.
    n.number = core::sixDigits(
        core::nextNumber(s.ctx(), credit ? core::NumberSequence::CreditNote : core::NumberSequence::DebitNote));
    n.partyNo = text(customer.number);
    n.partyName = text(customer.name);
    n.partyAccount = text(customer.account);
    n.currency = text(customer.currency);
    n.date = s.day();
    // Handed on as text, as typed in the form; it is not parsed here.
    n.amountText = QString::fromLatin1(value);
    n.statement = text(statement);
    s.done(kind == settlements::NoteKind::Credit ? QStringLiteral("اشعار دائن") : QStringLiteral("اشعار مدين"),
           settlements::issueNote(s.ctx(), n));
}

void settle(Seeder& s, const Party& customer, const QStringList& docnos)
{
    QList<ledger::SettlementLine> lines;
    vdb::Query q(s.ctx().company());
    // Reads all of the customer's ledger rows and picks the wanted ones in the loop. Every row
    // with a listed docno is taken, so a sale and its refund under one docno both come in, while a
    // docno that matches no row is passed over without a word.
    q.add(QStringLiteral("SELECT sn, Docno FROM agentmove WHERE agentid = :c ORDER BY sn"));
    q.bind(QStringLiteral("c"), QString::fromLatin1(customer.number).toLongLong());
    q.open();
    for (; !q.eof(); q.next()) {
        if (docnos.contains(q.field(QStringLiteral("Docno")).asString()))
            lines << ledger::SettlementLine{q.field(QStringLiteral("sn")).asInt64(),
                                            q.field(QStringLiteral("Docno")).asString()};
    }
    settleLines(s, customer, lines);
}

void settleLines(Seeder& s, const Party& customer, const QList<ledger::SettlementLine>& lines)
{
    ledger::SettleRequest r;
    r.book = ledger::SettlementBook::Customer;
    r.lines = lines;
    // Names the local-currency credit and debit columns as the values to settle by, whatever
    // currency the customer is billed in.
    const statements::LineValue& v = statements::customerLedger().local;
    r.value = {v.credit, v.debit};
    r.partyNo = text(customer.number);
    r.partyName = text(customer.name);
    s.done(QStringLiteral("تسوية"), ledger::settle(s.ctx(), r));
}

void serviceClaim(Seeder& s, const Party& customer, int daysBack)
{
    const core::Context& ctx = s.ctx();
    const qint64 id = QString::fromLatin1(customer.number).toLongLong();
    claims::ensureServiceClaimTable(ctx);
    // Without this, lines left from an earlier claim would be added to this one.
    claims::clearServiceClaim(ctx);
    // A refused line is recorded but does not stop the claim, which is then saved with the lines
    // that did go in. Compare spendCustody, which gives up at the first refusal.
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
    // A customer without invoices in the period gets no claim, and the report does not mention it.
    // The working table has already been cleared by then.
    if (invoices.isEmpty())
        return;
    for (const claims::InvoiceRow& i : invoices)
        s.step(QStringLiteral("فاتورة مطالبة"), claims::addInvoiceToClaim(ctx, i));
    s.done(QStringLiteral("مطالبة بالفواتير"),
           claims::saveInvoiceClaim(ctx, {s.day(), id, QStringLiteral("فواتير الشهر")}));
}

void bankFee(Seeder& s, const Party& customer, const QString& fee, const QString& added)
{
    cash::NewBankFee f;
    f.chargedCode = text(customer.number);
    f.chargedAccount = text(customer.account);
    // The fee is booked on the dinar bank in the local currency whichever customer is charged, so
    // the fee and added texts are dinar amounts.
    f.bankAccount = text(bank);
    f.date = s.day();
    f.currency = s.ctx().localCurrency;
    f.feeText = fee;
    f.addedText = added;
    f.bankName = QStringLiteral("مصرف الجمهورية");
    f.chequeNo = QStringLiteral("C-1204");
    f.description = QStringLiteral("عمولة تحصيل صك");
    s.done(QStringLiteral("عمولة مصرفية"), cash::saveBankFee(s.ctx(), f));
}

void spendCustody(Seeder& s, const QString& custody)
{
    // The demo's two lines come to 120 + 85.5 = 205.5, well within the 1000 that seedCompany hands
    // out.
    spendCustody(s, custody,
                 {{amount("120"), QStringLiteral("ضيافة المكتب"), QStringLiteral("F-311")},
                  {amount("85.5"), QStringLiteral("قرطاسية"), QStringLiteral("F-312")}});
}

void spendCustody(Seeder& s, const QString& custody, const QList<Spent>& spent)
{
    const core::Context& ctx = s.ctx();
    custody::ensureScratch(ctx);
    custody::clearLines(ctx);
    for (const Spent& line : spent) {
        custody::LineInput in;
        in.custody = custody;
        in.custodyAccount = text(custodyAccount);
        in.custodyAccountName = QStringLiteral("عهدة المكتب الرئيسي");
        in.date = s.day();
        in.amountText = line.value.toString();
        in.amount = line.value;
        in.currency = ctx.localCurrency;
        in.rate = Rate::one();
        in.account = text(expenses);
        in.accountName = QStringLiteral("مصروفات المكتب");
        in.description = line.description;
        in.docno = line.docno;
        // One refused line abandons the whole settlement, so that it is never saved short of a
        // line. Lines added before it stay behind until the next call clears them.
        if (!s.step(QStringLiteral("سطر تسوية عهدة"), custody::addLine(ctx, in)))
            return;
    }
    // The lines are read back from the working storage, so what is settled is what addLine stored
    // and not the list passed in.
    s.done(QStringLiteral("تسوية عهدة"), custody::saveSettlement(ctx, {s.day(), custody::lines(ctx)}));
}

void approveFirstHeld(Seeder& s, const QString& box)
{
    cash::HeldSelection sel;
    // The 40 days count back from the Seeder's day, so a cheque dated after that day is outside
    // the range.
    sel.from = s.day().addDays(-40);
    sel.to = s.day();
    sel.box = box;
    sel.shown = cash::HeldShown::Held;
    const QVector<cash::HeldCheque> held = cash::listHeldCheques(s.ctx(), sel);
    // Approves one cheque at most, the first in the order the list returns. When none is held
    // nothing happens, and no refusal is recorded.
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
    // The value is given in its own currency along with this rate: 850 USD stays 850 and the rate
    // carries it to dinars.
    in.rate = s.rateToLocal(in.xcurr);
    in.amountText = QString::fromLatin1(value);
    in.side = side;
    in.description = QStringLiteral("رصيد افتتاحي");
    in.offsetAccno = openbal::offsetAccount(s.ctx());
    // The party's number is part of the label, since several openings are saved in a row and their
    // refusals would otherwise read alike.
    s.done(QStringLiteral("رصيد افتتاحي ") + in.partyNo, openbal::save(s.ctx(), in));
}

// A customer hands in a sold ticket for its refund.
void refundRequest(Seeder& s, const Party& customer, const char* airline, const char* ticket, const char* pax,
                   const char* route)
{
    const core::Context& ctx = s.ctx();
    tickets::ensureRefundScratch(ctx);
    // Clears tickets left from an earlier request, which would otherwise join this one.
    tickets::clearRefundTickets(ctx);
    tickets::RfTicketInput in;
    in.airlineNo = QString::fromLatin1(airline);
    in.ticketNo = QString::fromLatin1(ticket);
    in.paxName = QString::fromLatin1(pax);
    // The ticket is taken as issued 12 days before the request, whatever its real sale date. This
    // suits seedCompany, which sells it on day 12 and files the request on day 0; a caller with
    // other timing has to change it.
    in.issueDate = s.day().addDays(-12);
    in.route = QString::fromLatin1(route);
    // Ticket 2100000108 gives DMO108.
    in.pnr = QStringLiteral("DMO") + in.ticketNo.right(3);
    // If the ticket is refused there is nothing to request, so the header is not saved.
    if (!s.step(QStringLiteral("تذكرة طلب ترجيع"), tickets::addRefundTicket(ctx, in)))
        return;
    tickets::RfRequestHeader h;
    // The header does not name the ticket. The save gets only the context and this header, so the
    // ticket must have been added before it.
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

} // namespace demo
