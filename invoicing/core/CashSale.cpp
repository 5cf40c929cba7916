#include "invoicing/core/CashSale.h"

#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"
#include "vouchers/core/VoucherNumbers.h"
#include "vouchers/core/VoucherPostings.h"

namespace invoicing {

using money::Amount;

namespace {

CashSaleResult refuse(const char* message, const QString& focus = {},
                      core::Severity severity = core::Severity::Error)
{
    return CashSaleResult::refuse(QString::fromUtf8(message), focus, severity);
}

bool isLocal(const core::Context& ctx, const QString& currency)
{
    return currency.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
}

// The form's chain of checks, in its order; the first that fails.
std::optional<CashSaleResult> check(const CashSale& s)
{
    if (s.paymentName.trimmed().isEmpty())
        return refuse("يجب تحديد طريقة الدفع", cashbox::PayMethod);
    if (s.proposedReceiptNo.trimmed().isEmpty())
        return refuse("يجب تحديد رقم الايصال", cashbox::Number);
    if (s.custname.isEmpty())
        return refuse("يجب  تحديد جهة الدفع", cashbox::Customer);
    if (const std::optional<PaymentGap> gap = paymentGap(s))
        return CashSaleResult::refuse(gap->message, gap->focus, core::Severity::Error);
    if (s.currency.trimmed().isEmpty())
        return refuse("يجب  تحديد نوع العملة", cashbox::Currency);
    if (s.cashAccountName.trimmed().isEmpty())
        return refuse("يجب  تحديد الحساب المستلم", cashbox::AccountName);
    return std::nullopt;
}

// The variables of the sale's statement: the numbers it draws besides the
// voucher's (vouchers::drawVoucherNumbers) and the texts made of them.
const QString kDrawnSettlement = QStringLiteral("vComp");
const QString kDrawnInvoice = QStringLiteral("vInv");
const QString kDrawnSubInvoice = QStringLiteral("vSub");
const QString kDrawnSettlementText = QStringLiteral("vComp6");
const QString kDrawnInvoiceText = QStringLiteral("vInv6");
const QString kDrawnMovementText = QStringLiteral("vMove");

struct Plan {
    const CashSale& s;
    QDate date;
    Amount local;   // the payment in the local currency
    QString box;
};

// The invoice's own audit rows carry no operation serial; the receipt's
// carry the sale's, as a receipt voucher's do.
vdb::Insert traceInsert(const core::Context& ctx, const QString& op, const QVariant& details, const CashSale& s,
                        bool receipt)
{
    core::faultPoint("traceop");
    return core::traceRow(ctx, op, details, s.currency, s.amountText,
                          receipt ? vouchers::drawnValue(ledger::kDrawnSerial) : QVariant(QStringLiteral("0")));
}

// The services' cashier rows, found by their service key, marked paid by
// the sale (each at its amount on its first chosen row) under the invoice
// and receipt numbers its statement draws: the statement, sent with the
// sale's last one (empty when no service is listed). The rows are named by
// their keys, so only the sale's own are locked.
QString markCashier(const core::Context& ctx, const ChosenRead& chosen, const Plan& p)
{
    core::faultPoint("cashier");
    if (chosen.services.isEmpty())
        return {};
    QString paid = QStringLiteral("CASE a.usn");
    QStringList keys;
    for (int k = 0; k < chosen.services.size(); ++k) {
        paid += QStringLiteral(" WHEN %1 THEN :p%2").arg(chosen.services[k]).arg(k);
        keys << QString::number(chosen.services[k]);
    }
    paid += QStringLiteral(" END");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE cashier a FORCE INDEX (ix_cashier_usn) "
                            "SET a.paid = %1, a.invno = %2, a.invstatus = 1, a.dueamount = 0, "
                            "a.cashierid = :sign, a.receiptno = %3, a.cashdate = :xdate "
                            "WHERE a.usn IN (%4) AND a.invstatus = 0 AND a.invno = 0")
                 .arg(paid, kDrawnInvoice, ledger::kDrawnDocno, keys.join(QLatin1Char(','))));
    q.bind(QStringLiteral("sign"), ctx.userSign).bind(QStringLiteral("xdate"), p.date);
    for (int k = 0; k < chosen.services.size(); ++k) {
        const std::optional<Amount> amount = chosen.firstAmounts.value(chosen.services[k]);
        q.bind(QStringLiteral("p%1").arg(k), amount ? amount->toVariant() : QVariant(QMetaType::fromType<QString>()));
    }
    return q.expandedSql();
}

// The receipt row; its numbers are the variables of the statement that
// draws them.
vdb::Insert receiptInsert(const core::Context& ctx, const Plan& p)
{
    const CashSale& s = p.s;
    core::ReceiptRow r;
    fillVoucherRow(s, r);
    r.servcode = QStringLiteral("4");
    r.xdate = p.date;
    r.duedate = p.date;
    r.name = s.payer;
    r.xmoney = s.equivalent;
    r.amount = s.amount;
    r.toacc = QString::number(s.custid);
    r.glaccno = s.custAccount.trimmed();
    r.opid = ctx.operatorNo();
    r.entry = vouchers::drawnValue(ledger::kDrawnEntry);
    return core::receiptInsert(ctx, r)
        .replace(QStringLiteral("receiptno"), vouchers::drawnValue(vouchers::kDrawnBoxNo))
        .replace(QStringLiteral("docno"), vouchers::drawnValue(kDrawnInvoiceText))
        .replace(QStringLiteral("seqsn"), vouchers::drawnValue(ledger::kDrawnSerial));
}

// The services' customer-ledger rows settled under the settlement number:
// the statement, sent with the sale's last one (empty when no service is
// listed). The rows chosen with the services, which the sale's first
// statements lock by their keys and hold as they were chosen, are settled
// by those keys with nothing read again, every one of a chosen service (the
// save has refused a row of another customer); without them, the services'
// rows of the customer are found by their service key under the guard,
// which refuses a row of another.
QString settleServices(const core::Context& ctx, const QList<qint64>& usns, const CashSale& s)
{
    core::faultPoint("settlement");
    if (!s.chosenRows.isEmpty()) {
        QList<ledger::ChosenRow> own;
        for (const ledger::ChosenRow& r : s.chosenRows)
            if (r.usn > 0 && usns.contains(r.usn))
                own << r;
        return ledger::settleChosenRowsStatement(ctx, own, vdb::Variable{kDrawnSettlementText});
    }
    return ledger::settleCustomerRowsStatement(ctx, ledger::RowSelection::ofServices(usns).onlyOf(s.custid),
                                               vdb::Variable{kDrawnSettlementText});
}

ledger::JournalLine journalLine(const core::Context& ctx, const Plan& p, bool cash)
{
    const CashSale& s = p.s;
    ledger::JournalLine l =
        ledger::JournalLine::posted(cash ? ledger::Side::Debit : ledger::Side::Credit, p.local, s.equivalent);
    l.xdate = p.date;
    l.accno = cash ? p.box : s.custAccount.trimmed();
    l.description = s.statement;
    l.moredesc = s.payer;
    l.costcenter = ctx.officeId;
    l.srvcode = 4;
    // The invoice's currency holds the equivalent the local value was taken
    // from, at the invoice's rate (1 for the local currency).
    l.xcurr = s.currency.trimmed();
    l.xrate = isLocal(ctx, s.currency) ? money::Rate::one() : s.rate;
    l.amount = s.equivalent;
    l.glxcurr = ctx.localCurrency;
    return l;
}

// The payment's row in the customer's ledger, settled under the settlement
// number the statement draws (DrawingStatement::columns).
ledger::CustomerRow payment(const core::Context& ctx, const Plan& p)
{
    const CashSale& s = p.s;
    ledger::CustomerRow c;
    c.agentId = s.custid;
    c.accno = s.custAccount.trimmed();
    c.xdate = p.date;
    c.debit = ctx.zero();
    c.credit = p.local;
    c.remarks = QStringLiteral("0");
    c.paxname = s.statement;
    c.routex = vouchers::joinedText({s.paymentName, s.chequeNo, s.bank}, vouchers::kRoutexWidth);
    c.airlineid = QString();
    c.srvcode = 4;
    c.xcurr = s.currency.trimmed();
    c.xrate = s.rate;
    c.signedAmount = -s.amount;
    c.grandtot = -s.amount;
    c.xdebit = ctx.zero();
    c.xcredit = s.equivalent;
    c.compromise = QString();
    return c;
}

// The invoice's header with its debit in the ledger by invoices, then the
// payment's credit there, as inserts not yet sent, under the numbers the
// statement draws.
QList<vdb::Insert> invoiceInserts(const core::Context& ctx, const Plan& p)
{
    const CashSale& s = p.s;
    using vouchers::drawnValue;
    InvoicePosting posted;
    InvoiceHeader& h = posted.header;
    h.xdate = p.date;
    h.custid = s.custid;
    h.custname = s.custname;
    h.amount = h.total = s.toBePaid;
    h.xcurr = s.currency.trimmed();
    h.xrate = s.rate;
    h.invsign = isLocal(ctx, s.currency) ? QStringLiteral("L") : QStringLiteral("F");
    h.paid = true;
    h.paidamount = s.toBePaid;
    h.dueamount = s.toBePaid - s.amount;
    h.receiptno = QStringLiteral("0");
    posted.serialDrawn = true;
    posted.accno = s.custAccount.trimmed();
    posted.debit = s.toBePaid;
    posted.credit = ctx.zero();
    posted.remarks = s.statement;
    posted.paxname = s.payer;
    posted.description = QStringLiteral("فاتورة مبيعات نقدية");
    posted.opid = ctx.operatorId;
    QList<vdb::Insert> rows = invoicePostingInserts(ctx, posted);
    rows[0].replace(QStringLiteral("Docno"), drawnValue(kDrawnInvoiceText));
    rows[1]
        .replace(QStringLiteral("invno"), drawnValue(kDrawnInvoice))
        .replace(QStringLiteral("subinvno"), drawnValue(kDrawnSubInvoice))
        .replace(QStringLiteral("Docno"), drawnValue(kDrawnInvoiceText))
        .replace(QStringLiteral("receiptno"), drawnValue(vouchers::kDrawnSixDigits));

    core::faultPoint("invmovement");
    MovementRow m;
    m.agencyId = QString::number(s.custid);
    m.accno = s.custAccount.trimmed();
    m.xdate = p.date;
    m.debit = ctx.zero();
    m.credit = s.amount;
    m.remarks = s.statement;
    m.paxname = s.payer;
    m.opid = ctx.operatorId;
    m.kind = MovementKind::Voucher;
    m.xcurr = s.currency.trimmed();
    m.xrate = s.rate;
    m.amount = -s.amount;
    m.serialDrawn = true;
    // The two rows of the ledger by invoices in one insert, the invoice's first.
    rows[0].append(movementInsert(ctx, m)
                       .replace(QStringLiteral("Docno"), drawnValue(kDrawnInvoiceText))
                       .replace(QStringLiteral("description"), drawnValue(kDrawnMovementText)));
    return rows;
}

} // namespace

qint64 nextReceiptNo(const core::Context& ctx, const QString& currency, const QString& cashAccount)
{
    // No box chosen yet: the first number of any box.
    if (currency.trimmed().isEmpty() || cashAccount.trimmed().isEmpty())
        return 1;
    return core::nextNumber(ctx, core::NumberSequence::Receipt,
                            core::NumberScope::cashAccount(ctx.officeId, currency.trimmed(), cashAccount.trimmed()));
}

QString paymentMethodText(int paymentType, const QString& name)
{
    if (paymentType == 0)
        return QStringLiteral("نقداً");
    if (paymentType == 1)
        return QStringLiteral("صـك");
    return name;
}

namespace {

// What the sale's statement holds that needs neither the chosen rows nor
// the server's first answers: built while the server answers them.
struct Prepared {
    Plan p;
    ledger::DrawingStatement last;  // the numbers drawn and the texts made of them
    int at = 0;                     // where the voucher's numbers are among the draws
    ledger::CustomerRow payment;
    ledger::JournalLine cash, customer;
    QList<vdb::Insert> rows;  // the receipt, the invoice's rows and the audit rows, in their order
    // The check of the services' ledger rows the form chose with them
    // (ledger::unchangedRowsCheck), which needs no answer either.
    QStringList unchanged;
};

Prepared prepared(const core::Context& ctx, const CashSale& s)
{
    Prepared b{Plan{s, core::keptVoucherDate(ctx, s.date), {}, s.cashAccount.trimmed()}, {}, 0, {}, {}, {}, {}, {}};
    Plan& p = b.p;
    p.local = isLocal(ctx, s.currency) ? s.equivalent.rounded(ctx.places)
                                       : s.equivalent.times(s.rate, money::kMaxPlaces).rounded(ctx.places);
    // Every save takes the counter rows in one order (the settlement's
    // number, the invoice's numbers, the operation serial, the box's voucher
    // number, the month's entry number), so that a sale never waits for a
    // receipt that waits for it, and holds them for the sale's statement
    // and the commit only.
    using vouchers::drawnValue;
    ledger::DrawingStatement& last = b.last;
    const auto draw = [&](const QString& variable, core::NumberSequence seq, const core::NumberScope& scope) {
        last.draws << ledger::DrawingStatement::Draw{variable, QStringLiteral("BIGINT"),
                                                     core::drawStatement(ctx, seq, scope, variable)};
    };
    draw(kDrawnSettlement, core::NumberSequence::Compromise, {});
    draw(kDrawnInvoice, core::NumberSequence::Invoice, {});
    draw(kDrawnSubInvoice, core::NumberSequence::SubInvoice, core::NumberScope::customer(s.custid));
    b.at = vouchers::drawVoucherNumbers(ctx, last, core::NumberSequence::Receipt, s.currency, p.box);
    last.texts << ledger::DrawingStatement::Text{kDrawnSettlementText, vouchers::sixDigitsOf(kDrawnSettlement)}
               << ledger::DrawingStatement::Text{kDrawnInvoiceText, vouchers::sixDigitsOf(kDrawnInvoice)}
               << vouchers::numberedText(ctx, kDrawnMovementText, QStringLiteral(" دفعة نقدية ايصال "));
    last.columns << ledger::DrawingStatement::Column{QStringLiteral("agentmove"), QStringLiteral("compromise"),
                                                     kDrawnSettlementText};
    b.payment = payment(ctx, p);
    b.cash = journalLine(ctx, p, true);
    b.customer = journalLine(ctx, p, false);
    // The receipt, the invoice with its rows by invoices and the audit rows
    // in their order, the audit rows sent as one insert.
    const QVariant invoiceNo = drawnValue(kDrawnInvoiceText), receiptNo = drawnValue(vouchers::kDrawnSixDigits);
    vdb::Insert traces = traceInsert(ctx, QStringLiteral("Start Cash Invoice"), invoiceNo, s, false);
    traces.append(traceInsert(ctx, QStringLiteral("Start receipt"), receiptNo, s, true));
    b.rows << receiptInsert(ctx, p);
    traces.append(traceInsert(ctx, QStringLiteral("Finish receipt"), receiptNo, s, true));
    b.rows << invoiceInserts(ctx, p);
    traces.append(traceInsert(ctx, QStringLiteral("Finish Cash Invoice"), invoiceNo, s, false));
    // The receipt's own audit row, as a receipt voucher leaves it.
    core::faultPoint("traceop");
    traces.append(core::traceRow(ctx, QStringLiteral("استلام نقدية"), receiptNo, s.amountText,
                                 QString::number(s.custid), drawnValue(ledger::kDrawnSerial)));
    b.rows << traces;
    b.unchanged = ledger::unchangedRowsCheck(ctx, s.chosenRows);
    return b;
}

} // namespace

CashSaleResult saveCashSale(const core::Context& ctx, const CashSale& s)
{
    if (const std::optional<core::Outcome<>> far =
            core::documentDateRefusal(ctx, core::keptVoucherDate(ctx, s.date), cashbox::Date))
        return CashSaleResult::refusedAs(*far);
    // The chosen rows, the chart's facts of the two accounts and the check
    // of the operator's right on the box go to the server at once, in one
    // round trip; the sale builds what needs none of them while the server
    // answers, and then takes the checks in their order.
    ChosenReadAhead chosenAhead(ctx);
    ledger::AccountFactsAhead facts(ctx, {s.cashAccount.trimmed(), s.custAccount.trimmed()});
    core::CasaRightAhead right(ctx, core::casaRightsUser(ctx), s.cashAccount.trimmed(), QStringLiteral("R"));
    std::optional<CashSaleResult> refused = check(s);
    // The sale takes payment for the invoice, neither more nor less: a
    // larger payment would leave the customer a credit nobody asked for, a
    // smaller one a debt the paid invoice no longer shows.
    if (!refused && s.amount.rounded(ctx.places) != s.toBePaid.rounded(ctx.places))
        refused = refuse("المبلغ المدفوع يجب ان يساوي قيمة الفاتورة", QStringLiteral("EE4"));
    const bool noRate = !isLocal(ctx, s.currency) && s.rate.isZero();
    // The statement is also the payment's passenger text in the customer's ledger.
    std::optional<core::Outcome<>> tooLong;
    std::optional<Prepared> ready;
    if (!refused && !noRate) {
        tooLong = vouchers::textsTooLong(ctx, QStringLiteral("receipt"), vouchers::PartyKind::Customer,
                                         {s.statement, s.payer, s.bank, s.chequeNo},
                                         {QStringLiteral("agentmove.paxname")});
        if (!tooLong)
            ready.emplace(prepared(ctx, s));
    }
    if (!right.granted())
        return refuse("انت غير مخول بالعمل على هذه الخزينة او المصرف");
    if (refused)
        return *refused;
    // The chosen rows, read once: the lines, the rows naming no service, the
    // services the save settles and marks.
    const ChosenRead chosen = chosenAhead.take(ChosenFilter::WithDocument);
    const QList<ChosenService>& lines = chosen.lines;
    if (lines.isEmpty())
        return refuse("لم يتم اختيار أي تذكرة في هذه الفاتورة");
    // A chosen line that is no service would reach no cashier or ledger row
    // of its own; the invoice is refused before anything is written.
    if (chosen.withoutService > 0)
        return refuse("يوجد في الفاتورة سطر لا يخص خدمة مسجلة، لا يمكن اصدار الفاتورة");
    // The sale is paid by one customer and settles every row it counts on
    // him: a service chosen on another customer (a refund the refunds
    // account holds, ticked beside its real customer's sales) would be
    // marked paid with its row left owed, and the settlement would not net.
    if (const std::optional<QString> other =
            anotherPartyChosen(ctx, s.custid, chosen.parties, s.chosenRows, chosen.services))
        return CashSaleResult::refuse(*other, cashbox::Customer, core::Severity::Error);
    if (noRate)
        return refuse("سعر الصرف يجب ان لا يساوي صفر", cashbox::Currency);
    if (tooLong)
        return CashSaleResult::refusedAs(*tooLong);

    const Plan& p = ready->p;
    return core::saveInTransaction<CashSaleResult>(ctx.company(), [&] {
        const QList<qint64>& usns = chosen.services;
        SavedCashSale n;
        n.date = p.date;
        core::faultPoint("numbers");
        const QString mon = ledger::monthOf(p.date), yr = ledger::yearOf(p.date);
        // One statement draws every number and writes every row, and commits
        // the save too, when the transaction is this save's own. The rows
        // name the numbers by its variables.
        using vouchers::drawnValue;
        ledger::DrawingStatement last = ready->last;
        // The chosen services, locked until the sale ends before any number
        // is drawn: another workstation's sale of one of them waits there
        // and then finds it sold; one moved to another customer, settled,
        // claimed or changed since it was chosen is refused, naming who
        // holds it now.
        // The ledger rows the form chose with the services are locked and
        // checked by their keys, once, after the cashier rows
        // (chosenServicesCheck with kept rows).
        last.first = s.chosenRows.isEmpty() ? chosenServicesCheck(usns, s.custid, true)
                                            : invoicedCheck(usns) + ready->unchanged;
        const int at = ready->at;

        // The entry number, the journal lines and the payment's ledger row,
        // the invoice's lines, the receipt, the invoice with its rows by
        // invoices, the audit rows, then the services settled and marked paid
        // and the chosen rows emptied, in their order.
        ledger::Posting posting(ctx, ledger::DocumentKey{QString(), QVariant(), 4, p.date});
        posting.keyDrawnInStatement();
        posting.know(facts);
        posting.add(ready->payment);
        posting.add(ready->cash);
        posting.add(ready->customer);
        last.more << chosenLinesInsert(ctx, lines, 0).replace(QStringLiteral("invno"), drawnValue(kDrawnInvoice));
        last.more << ready->rows;
        if (const QString settle = settleServices(ctx, usns, s); !settle.isEmpty())
            last.after << settle;
        if (const QString mark = markCashier(ctx, chosen, p); !mark.isEmpty())
            last.after << mark;
        last.after << clearChosenStatement(ctx);
        core::Outcome<ledger::Written> written;
        try {
            written = posting.writeDrawingEntry(mon, yr, last, ctx.company().mayCommitInStatement());
        } catch (const vdb::DbError& e) {
            // Named whether or not the statement could tell at which of its
            // steps it stopped.
            if (const std::optional<QString> sold = soldIn(e))
                core::rollBackWith(CashSaleResult::refuse(*sold, {}, core::Severity::Error));
            if (const std::optional<QString> held = heldIn(e))
                core::rollBackWith(CashSaleResult::refuse(*held, {}, core::Severity::Error));
            throw;
        }
        if (written.refused())
            core::rollBackWith(CashSaleResult::refusedAs(written));
        const QList<qint64>& drawn = written.numbers.drawn;
        if (drawn.size() == last.draws.size()) {
            n.compromiseNo = drawn[0];
            n.invno = drawn[1];
            n.subinvno = drawn[2];
        }
        const vouchers::DrawnVoucher voucher = vouchers::drawnVoucher(drawn, at, p.box);
        n.seqsn = voucher.serial;
        n.receiptNo = voucher.number;
        n.docno = voucher.docno;
        n.entry = written.numbers.entry;
        if (n.entry.entityNo == 0)  // saved, its answer lost, and no note on the token
            n.entry = vouchers::entryKept(ctx, QStringLiteral("receipt"), n.seqsn, mon, yr);
        return CashSaleResult::done(n);
    });
}

} // namespace invoicing
