#include "invoicing/core/CashSale.h"

#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"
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

struct Plan {
    const CashSale& s;
    QDate date;
    Amount local;   // the payment in the local currency
    QString box;
};

// The invoice's own audit rows carry no operation serial; the receipt's
// carry the sale's, as a receipt voucher's do.
vdb::Insert traceInsert(const core::Context& ctx, const QString& op, const QString& details, const CashSale& s,
                        const SavedCashSale& n, bool receipt)
{
    core::faultPoint("traceop");
    return core::traceRow(ctx, op, details, s.currency, s.amountText,
                          receipt ? QString::number(n.seqsn) : QStringLiteral("0"));
}

// The services' cashier rows, found by their service key, marked paid by
// the sale: the statement, sent with the sale's last one.
QString markCashier(const core::Context& ctx, const QString& table, const Plan& p, const SavedCashSale& n)
{
    core::faultPoint("cashier");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("UPDATE cashier a JOIN `%1` b ON b.usn = a.usn "
                            "SET a.paid = b.amount, a.invno = :inv, a.invstatus = 1, a.dueamount = 0, "
                            "a.cashierid = :sign, a.receiptno = :receipt, a.cashdate = :xdate "
                            "WHERE b.usn > 0 AND a.invstatus = 0 AND a.invno = 0")
                 .arg(table));
    q.bind(QStringLiteral("inv"), n.invno).bind(QStringLiteral("sign"), ctx.userSign);
    q.bind(QStringLiteral("receipt"), n.docno).bind(QStringLiteral("xdate"), p.date);
    return q.expandedSql();
}

// The receipt row; its entry number (`invoce_no`) is the variable of the
// statement that draws it.
vdb::Insert receiptInsert(const core::Context& ctx, const Plan& p, const SavedCashSale& n)
{
    const CashSale& s = p.s;
    core::ReceiptRow r;
    fillVoucherRow(s, r);
    r.receiptno = n.receiptNo;
    r.servcode = QStringLiteral("4");
    r.xdate = p.date;
    r.duedate = p.date;
    r.docno = core::sixDigits(n.invno);
    r.name = s.payer;
    r.xmoney = s.equivalent;
    r.amount = s.amount;
    r.toacc = QString::number(s.custid);
    r.glaccno = s.custAccount.trimmed();
    r.opid = ctx.operatorNo();
    r.entry = QVariant::fromValue(vdb::Variable{ledger::kDrawnEntry});
    r.seqsn = n.seqsn;
    return core::receiptInsert(ctx, r);
}

// The services' customer-ledger rows of this customer, found by their
// service key, settled under the settlement number: the statement, sent
// with the sale's last one (empty when no service is listed).
QString settleServices(const core::Context& ctx, const QString& table, const CashSale& s, const QString& compromise)
{
    core::faultPoint("settlement");
    return ledger::settleCustomerRowsStatement(
        ctx, ledger::RowSelection::ofServices(servicesListedIn(ctx, table)).onlyOf(s.custid), compromise);
}

ledger::JournalLine journalLine(const core::Context& ctx, const Plan& p, const SavedCashSale& n, bool cash)
{
    const CashSale& s = p.s;
    ledger::JournalLine l =
        ledger::JournalLine::posted(cash ? ledger::Side::Debit : ledger::Side::Credit, p.local, s.equivalent);
    l.key = n.entry;
    l.xdate = p.date;
    l.accno = cash ? p.box : s.custAccount.trimmed();
    l.description = s.statement;
    l.moredesc = s.payer;
    l.docno = n.docno;
    l.costcenter = ctx.officeId;
    l.srvcode = 4;
    // The invoice's currency holds the equivalent the local value was taken
    // from, at the invoice's rate (1 for the local currency).
    l.xcurr = s.currency.trimmed();
    l.xrate = isLocal(ctx, s.currency) ? money::Rate::one() : s.rate;
    l.amount = s.equivalent;
    l.glxcurr = ctx.localCurrency;
    l.seqsn = n.seqsn;
    return l;
}

ledger::CustomerRow payment(const core::Context& ctx, const Plan& p, const SavedCashSale& n)
{
    const CashSale& s = p.s;
    ledger::CustomerRow c;
    c.agentId = s.custid;
    c.accno = s.custAccount.trimmed();
    c.xdate = p.date;
    c.docno = n.docno;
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
    c.seqsn = n.seqsn;
    c.compromise = core::sixDigits(n.compromiseNo);
    return c;
}

// The invoice's header with its debit in the ledger by invoices, then the
// payment's credit there, as inserts not yet sent.
QList<vdb::Insert> invoiceInserts(const core::Context& ctx, const Plan& p, const SavedCashSale& n)
{
    const CashSale& s = p.s;
    InvoicePosting posted;
    InvoiceHeader& h = posted.header;
    h.invno = n.invno;
    h.subinvno = n.subinvno;
    h.xdate = p.date;
    h.custid = s.custid;
    h.custname = s.custname;
    h.amount = s.toBePaid;
    h.xcurr = s.currency.trimmed();
    h.xrate = s.rate;
    h.invsign = isLocal(ctx, s.currency) ? QStringLiteral("L") : QStringLiteral("F");
    h.paid = true;
    h.paidamount = s.toBePaid;
    h.dueamount = s.toBePaid - s.amount;
    h.receiptno = core::sixDigits(n.receiptNo);
    posted.seqsn = n.seqsn;
    posted.accno = s.custAccount.trimmed();
    posted.debit = s.toBePaid;
    posted.credit = ctx.zero();
    posted.remarks = s.statement;
    posted.paxname = s.payer;
    posted.description = QStringLiteral("فاتورة مبيعات نقدية");
    posted.opid = ctx.operatorId;
    QList<vdb::Insert> rows = invoicePostingInserts(ctx, posted);

    core::faultPoint("invmovement");
    MovementRow m;
    m.agencyId = QString::number(s.custid);
    m.accno = s.custAccount.trimmed();
    m.xdate = p.date;
    m.docno = core::sixDigits(n.invno);
    m.debit = ctx.zero();
    m.credit = s.amount;
    m.remarks = s.statement;
    m.paxname = s.payer;
    m.description = QStringLiteral(" دفعة نقدية ايصال ") + core::sixDigits(n.receiptNo);
    m.opid = ctx.operatorId;
    m.kind = MovementKind::Voucher;
    m.xcurr = s.currency.trimmed();
    m.xrate = s.rate;
    m.amount = -s.amount;
    m.seqsn = n.seqsn;
    rows << movementInsert(ctx, m);
    return rows;
}

} // namespace

QDate saleDate(const core::Context& ctx, const QDate& chosen)
{
    return ctx.rights.IsVantoroAdmin && chosen.isValid() ? chosen : ctx.serverNow().date();
}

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

CashSaleResult saveCashSale(const core::Context& ctx, const CashSale& s)
{
    const QString operatorNo = QStringLiteral("%1").arg(ctx.operatorNo(), 4, 10, QLatin1Char('0'));
    if (!core::HasCasaRight(ctx, operatorNo, s.cashAccount.trimmed(), QStringLiteral("R")))
        return refuse("انت غير مخول بالعمل على هذه الخزينة او المصرف");
    if (std::optional<CashSaleResult> refused = check(s))
        return *refused;
    // The sale takes payment for the invoice, neither more nor less: a
    // larger payment would leave the customer a credit nobody asked for, a
    // smaller one a debt the paid invoice no longer shows.
    if (s.amount.rounded(ctx.places) != s.toBePaid.rounded(ctx.places))
        return refuse("المبلغ المدفوع يجب ان يساوي قيمة الفاتورة", QStringLiteral("EE4"));
    const QString table = chosenTable(ctx);
    const QList<ChosenService> lines = chosenServices(ctx, ChosenFilter::WithDocument);
    if (lines.isEmpty())
        return refuse("لم يتم اختيار أي تذكرة في هذه الفاتورة");
    // A chosen line that is no service would reach no cashier or ledger row
    // of its own; the invoice is refused before anything is written.
    if (chosenWithoutService(ctx) > 0)
        return refuse("يوجد في الفاتورة سطر لا يخص خدمة مسجلة، لا يمكن اصدار الفاتورة");
    if (!isLocal(ctx, s.currency) && s.rate.isZero())
        return refuse("سعر الصرف يجب ان لا يساوي صفر", cashbox::Currency);

    Plan p{s, saleDate(ctx, s.date), {}, s.cashAccount.trimmed()};
    p.local = isLocal(ctx, s.currency) ? s.equivalent.rounded(ctx.places)
                                       : s.equivalent.times(s.rate, money::kMaxPlaces).rounded(ctx.places);
    // The chart's facts of the two accounts, read before the save holds
    // any counter row.
    const QHash<QString, ledger::AccountFacts> facts = ledger::accountFacts(ctx, {p.box, s.custAccount.trimmed()});
    return core::saveInTransaction<CashSaleResult>(ctx.company(), [&] {
        // The chosen services, locked until the sale ends: another
        // workstation's sale of one of them waits here and then finds it
        // sold.
        if (const std::optional<QString> sold = firstInvoiced(ctx, servicesListedIn(ctx, table)))
            core::rollBackWith(CashSaleResult::refuse(alreadyInvoicedText(*sold), {}, core::Severity::Error));
        SavedCashSale n;
        n.date = p.date;
        core::faultPoint("numbers");
        const QString mon = ledger::monthOf(p.date), yr = ledger::yearOf(p.date);
        // Every save takes the counter rows in one order (the settlement's
        // number, the invoice's numbers, the operation serial, the box's
        // voucher number, the month's entry number), so that a sale never
        // waits for a receipt that waits for it. All but the entry's are
        // drawn in one round trip, and every write goes with the last
        // statement, so the counter rows (the invoice's of every sale, the
        // serial and the box's of every voucher) are held for that
        // statement and the commit only. The month's entry number is drawn
        // in that statement too.
        const core::SerialAndNumber numbers = core::drawSerialAndNumber(
            ctx, core::NumberSequence::Receipt,
            core::NumberScope::cashAccount(ctx.officeId, s.currency.trimmed(), p.box),
            {{core::NumberSequence::Compromise, {}},
             {core::NumberSequence::Invoice, {}},
             {core::NumberSequence::SubInvoice, core::NumberScope::customer(s.custid)}});
        n.compromiseNo = numbers.first[0];
        n.invno = numbers.first[1];
        n.subinvno = numbers.first[2];
        n.seqsn = numbers.serial;
        n.receiptNo = numbers.number;
        n.docno = p.box + QLatin1Char('-') + core::sixDigits(n.receiptNo);
        const QString invoiceNo = core::sixDigits(n.invno), receiptNo = core::sixDigits(n.receiptNo);

        // The last statement: the entry number, the journal lines and the
        // payment's ledger row, the receipt, the invoice with its lines and
        // its rows by invoices, the audit rows, then the services settled
        // and marked paid and the chosen rows emptied, in their order; it
        // commits the save too, when the transaction is this save's own.
        ledger::Posting posting(ctx, ledger::DocumentKey{n.docno, n.seqsn, 4, p.date});
        posting.know(facts);
        posting.add(payment(ctx, p, n));
        posting.add(journalLine(ctx, p, n, true));
        posting.add(journalLine(ctx, p, n, false));
        ledger::DrawingStatement last;
        QList<vdb::Insert>& rows = last.more;
        rows << chosenLinesInsert(ctx, lines, n.invno);
        rows << traceInsert(ctx, QStringLiteral("Start Cash Invoice"), invoiceNo, s, n, false)
             << traceInsert(ctx, QStringLiteral("Start receipt"), receiptNo, s, n, true) << receiptInsert(ctx, p, n);
        rows << traceInsert(ctx, QStringLiteral("Finish receipt"), receiptNo, s, n, true);
        rows << invoiceInserts(ctx, p, n);
        rows << traceInsert(ctx, QStringLiteral("Finish Cash Invoice"), invoiceNo, s, n, false);
        // The receipt's own audit row, as a receipt voucher leaves it.
        core::faultPoint("traceop");
        rows << core::traceRow(ctx, QStringLiteral("استلام نقدية"), receiptNo, s.amountText,
                               QString::number(s.custid), QString::number(n.seqsn));
        if (const QString settle = settleServices(ctx, table, s, core::sixDigits(n.compromiseNo)); !settle.isEmpty())
            last.after << settle;
        last.after << markCashier(ctx, table, p, n) << clearChosenStatement(ctx);
        const core::Outcome<ledger::Written> written =
            posting.writeDrawingEntry(mon, yr, last, ctx.company().mayCommitInStatement());
        if (written.refused())
            core::rollBackWith(CashSaleResult::refusedAs(written));
        n.entry = written.numbers.entry;
        if (n.entry.entityNo == 0) {
            // Saved, but the answer was lost with the connection: the entry
            // number is the one the receipt's row keeps.
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("SELECT invoce_no FROM receipt WHERE seqsn = :s"));
            q.bind(QStringLiteral("s"), n.seqsn);
            q.open();
            n.entry = {q.field(0).asInt64(), mon, yr};
        }
        return CashSaleResult::done(n);
    });
}

} // namespace invoicing
