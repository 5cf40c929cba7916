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

// The lines the claims' correction runs its balances over: the customer's
// lines of every service code but a refund awaiting approval, each at its
// local credit less its local debit (no extra commission), in every
// currency alike; the unsettled view takes the unsettled lines alone.
Descriptor claimsLedger()
{
    Descriptor d = customerLedger();
    d.exclusions = {QStringLiteral("a.rfstatus = 0")};
    d.local = d.foreign = {QStringLiteral("a.Credit"), QStringLiteral("a.Debit"), QString()};
    d.views = {QString(), QStringLiteral("a.applyx = 0"), QString()};
    return d;
}

} // namespace

int repairCustomerBalances(const core::Context& ctx, qint64 customer, bool unsettledOnly)
{
    static const Descriptor d = claimsLedger();
    return repairStoredBalances(ctx, d, customer, unsettledOnly ? View::Unsettled : View::All);
}

} // namespace statements
