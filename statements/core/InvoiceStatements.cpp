#include "statements/core/InvoiceStatements.h"

#include "ledger/core/BalanceRepair.h"
#include "platform/db/Db.h"
#include "statements/core/StatementActions.h"
#include "statements/core/StoredBalances.h"

namespace statements {

using money::Amount;

namespace {

Descriptor makeInvoiceLedger()
{
    Descriptor d;
    d.table = QStringLiteral("invmovement");
    d.party = QStringLiteral("agencyid");
    d.service = QStringLiteral("optype");
    d.branch = QStringLiteral("officeid");
    d.settled = QStringLiteral("applyx");
    d.stored = QStringLiteral("Balance");
    d.textParty = true;
    // A row's debit and credit are the invoice's total in its own currency,
    // but a voucher's or a note's local value, whatever the row's currency;
    // the amount in the row's currency (negative on the credit side) is
    // kept alike by every writer. A statement in a foreign currency counts
    // that amount, so that a dollar customer's receipt is set against his
    // dollar invoices in dollars; a row without one (written before it was
    // kept, a carried settlement difference) counts its debit and credit.
    d.local = {QStringLiteral("a.Credit"), QStringLiteral("a.Debit"), QString()};
    d.foreign = {QStringLiteral("if(a.amount <> 0, greatest(-a.amount, 0), a.Credit)"),
                 QStringLiteral("if(a.amount <> 0, greatest(a.amount, 0), a.Debit)"), QString()};
    d.signedAmount = {QStringLiteral("-a.amount"), QStringLiteral("0"), QString()};
    d.views = {QString(), QStringLiteral("a.applyx = 0"), QStringLiteral("a.applyx = 1")};
    d.texts = {
        {QStringLiteral("docno"), QStringLiteral("a.Docno")},
        {QStringLiteral("description"), QStringLiteral("a.description")},
        {QStringLiteral("remarks"), QStringLiteral("a.Remarks")},
        {QStringLiteral("paxname"), QStringLiteral("a.paxname")},
        {QStringLiteral("compromise"),
         QStringLiteral("case when a.compromise <> 0 then lpad(a.compromise, 6, '0') else '' end")},
        {QStringLiteral("xcurr"), QStringLiteral("a.xcurr")},
        {QStringLiteral("optype"), QStringLiteral("a.optype")},
    };
    return d;
}


} // namespace

const Descriptor& invoiceLedger()
{
    static const Descriptor d = makeInvoiceLedger();
    return d;
}

ledger::SettlementValue invoiceSettlementValue(Amounts amounts)
{
    const LineValue& v = invoiceLedger().value(amounts);
    return {v.credit, v.debit};
}

int repairInvoiceBalances(const core::Context& ctx, qint64 customer, const QString& currency, bool unsettledOnly)
{
    const View view = unsettledOnly ? View::Unsettled : View::All;
    if (currency.trimmed().isEmpty())
        return repairStoredBalances(ctx, invoiceLedger(), customer, view);
    return ledger::repairStoredBalances(
               ctx, storedSelection(ctx, invoiceLedger(), customer, currency.trimmed().toUpper(), view))
        .written;
}

core::Outcome<Statement> invoiceStatementInCurrency(const core::Context& ctx, const Request& r)
{
    // Looking writes nothing: the balances are run here as the repair would
    // store them, and the stored ones change only on "ضبط" (a view of the
    // open lines alone would otherwise overwrite the figures of the whole
    // account, and an undo or a delete would lose the balances it keeps).
    Request inCurrency = r;
    inCurrency.amounts = amountsFor(ctx, r.currency.trimmed());
    auto o = computed(ctx, invoiceLedger(), inCurrency);
    if (o.saved() && !o.numbers.lines.isEmpty())
        o.numbers.lastStored = o.numbers.lines.constLast().balance;
    return o;
}

core::Outcome<Statement> sideView(const core::Context& ctx, qint64 customer, const QString& currency, const QDate& from,
                                  const QDate& to, bool debitSide, bool unsettledOnly)
{
    const QString curr = currency.trimmed();
    if (curr.isEmpty())
        return core::Outcome<Statement>::refuse(QString::fromUtf8(kNoCurrency));
    const Descriptor& d = invoiceLedger();
    // Counted as the statement in the currency counts its lines.
    const Amounts amounts = amountsFor(ctx, curr);
    const LineValue& v = d.value(amounts);
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select a.sn, a.xdate, a.optype, a.Status, a.applyx, ") + v.credit + QStringLiteral(", ") +
          v.debit + QStringLiteral(", a.amount, a.xrate"));
    for (const TextColumn& t : d.texts)
        q.add(QStringLiteral("  , ") + t.sql + QStringLiteral(" as ") + t.name);
    q.add(QStringLiteral("from invmovement a where a.agencyid = :party and a.xcurr = :curr "
                         "and a.xdate between :dfrom and :dto"));
    q.add(QStringLiteral("  and ") + (debitSide ? v.debit : v.credit) + QStringLiteral(" <> 0"));
    if (unsettledOnly)
        q.add(QStringLiteral("  and a.applyx = 0"));
    q.add(QStringLiteral("order by a.xdate, a.sn"));
    q.bind(QStringLiteral("party"), QString::number(customer));
    q.bind(QStringLiteral("curr"), curr);
    q.bind(QStringLiteral("dfrom"), from);
    q.bind(QStringLiteral("dto"), to);
    q.open();
    Statement s;
    s.party = customer;
    s.amounts = amounts;
    s.texts = d.texts;
    for (; !q.eof(); q.next()) {
        Line l;
        l.sn = q.field(0).asInt64();
        l.date = q.field(1).asDate();
        l.service = q.field(2).asInteger();
        l.status = q.field(3).asString();
        l.settled = q.field(4).asInteger() != 0;
        l.credit = l.shownCredit = Amount::of(q.field(5));
        l.debit = Amount::of(q.field(6));
        l.amount = Amount::of(q.field(7));
        l.rate = money::Rate::of(q.field(8));
        for (int i = 0; i < d.texts.size(); ++i)
            l.texts << q.field(9 + i).asString();
        s.credit += l.credit;
        s.debit += l.debit;
        s.lines.append(std::move(l));
    }
    return core::Outcome<Statement>::done(std::move(s));
}

QString invoiceSettleRefusal(const Statement& s, const QList<int>& indexes)
{
    for (int i : indexes) {
        const Line& l = s.lines[i];
        if (l.settled && l.status.trimmed() == QLatin1String("1"))
            return QStringLiteral("لا يمكن اختيار فاتورة سبق فوترتها");
    }
    return {};
}

QList<ledger::HandedLine> handedInvoiceLines(const Statement& s, const QList<int>& indexes)
{
    return handedLines(s, indexes, QStringLiteral("description"));
}

InvoiceDetails invoiceDetails(const core::Context& ctx, qint64 customer, const QDate& from, const QDate& to)
{
    vdb::Query q(ctx.company());
    // Each line's currency is its invoice's: the header of its serial, or
    // for a line that keeps none the header of its invoice number for the
    // same customer; a header without a currency is a local invoice.
    q.setSql(QStringLiteral(
        "SELECT d.invno, d.xdate, d.docno, d.custname, d.amount, d.paxname, d.description, "
        "(SELECT UPPER(TRIM(IFNULL(h.xcurr, ''))) FROM invoices h WHERE h.custid = d.custid AND "
        "IF(IFNULL(d.seqsn, 0) <> 0, h.seqsn = d.seqsn, h.invno = d.invno) ORDER BY h.sn LIMIT 1) "
        "FROM invdetails d WHERE d.custid = :c AND d.xdate BETWEEN :dfrom AND :dto ORDER BY d.xdate, d.invno, d.docno"));
    q.bind(QStringLiteral("c"), customer);
    q.bind(QStringLiteral("dfrom"), from);
    q.bind(QStringLiteral("dto"), to);
    q.open();
    const QString local = ctx.localCurrency.trimmed().toUpper();
    const auto orLocal = [&](const QString& currency) { return currency.isEmpty() ? local : currency; };
    InvoiceDetails out;
    {
        // Customer numbers are text compared as numbers ("0101" is 101).
        vdb::Query c(ctx.company());
        c.setSql(QStringLiteral("SELECT UPPER(TRIM(IFNULL(xcurr, ''))) FROM agencies "
                                "WHERE CAST(agencyid AS SIGNED) = :c LIMIT 1"));
        c.bind(QStringLiteral("c"), customer);
        c.open();
        out.currency = orLocal(c.eof() ? QString() : c.field(0).asString());
    }
    for (; !q.eof(); q.next()) {
        InvoiceDetailLine l;
        l.invno = q.field(0).asString();
        l.xdate = q.field(1).asDate();
        l.docno = q.field(2).asString();
        l.custname = q.field(3).asString();
        l.amount = Amount::of(q.field(4));
        l.paxname = q.field(5).asString();
        l.description = q.field(6).asString();
        l.currency = orLocal(q.field(7).asString());
        // The total is the customer's account in his own currency: a line
        // of another currency is listed, never added to it.
        if (l.currency == out.currency)
            out.total += l.amount;
        out.lines.append(std::move(l));
    }
    return out;
}

} // namespace statements
