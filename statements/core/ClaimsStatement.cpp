#include "statements/core/ClaimsStatement.h"

#include "platform/db/Db.h"
#include "statements/core/Ledgers.h"
#include "statements/core/StoredBalances.h"

namespace statements {

QList<ClaimsStatementRow> claimsOfCustomer(const core::Context& ctx, qint64 customer, const QDate& from,
                                           const QDate& to)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT requestno, requestdate, agentid, issuedate, SUM(grandtot) FROM finalrequest"));
    q.add(QStringLiteral("WHERE agentid = :x1 AND requestdate >= :d1 AND requestdate <= :d2"));
    q.add(QStringLiteral("GROUP BY requestno, requestdate, agentid, issuedate ORDER BY MIN(sn)"));
    q.bind(QStringLiteral("x1"), customer).bind(QStringLiteral("d1"), from).bind(QStringLiteral("d2"), to);
    q.open();
    QList<ClaimsStatementRow> rows;
    for (; !q.eof(); q.next()) {
        ClaimsStatementRow r;
        r.requestNo = q.field(0).asInt64();
        r.requestDate = q.field(1).asDate();
        r.customer = q.field(2).asInt64();
        r.issueDate = q.field(3).asDate();
        r.total = money::Amount::of(q.field(4));
        rows.append(r);
    }
    return rows;
}

namespace {

// The lines the claims' correction runs its balances over, each currency on
// its own: the customer's lines but a refund awaiting approval, a carried
// settlement difference (code 9) keeping its stored balance in the view of
// all lines, whose settled lines already hold it. A line of the local
// currency counts its credit with the extra commission, less its debit; a
// foreign line counts its local columns, as its claim does, since its extra
// commission is in the line's own currency; the unsettled view takes the
// unsettled lines alone.
Descriptor claimsLedger()
{
    Descriptor d = customerLedger();
    d.exclusions = {QStringLiteral("coalesce(a.RFstatus, 0) = 0")};
    d.local = {QStringLiteral("a.Credit + a.extracomm"), QStringLiteral("a.Debit"), QString()};
    d.foreign = {QStringLiteral("a.Credit"), QStringLiteral("a.Debit"), QString()};
    d.views = {QStringLiteral("not (a.srvcode <=> 9)"), QStringLiteral("a.applyx = 0"), QString()};
    return d;
}

} // namespace

int repairCustomerBalances(const core::Context& ctx, qint64 customer, bool unsettledOnly)
{
    static const Descriptor d = claimsLedger();
    return repairStoredBalances(ctx, d, customer, unsettledOnly ? View::Unsettled : View::All);
}

} // namespace statements
