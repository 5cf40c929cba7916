#include "statements/core/ClaimsStatement.h"

#include "ledger/core/BalanceRepair.h"
#include "platform/db/Db.h"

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

int repairCustomerBalances(const core::Context& ctx, qint64 customer, bool unsettledOnly)
{
    vdb::Connection& conn = ctx.company();
    // Every currency in one transaction: the customer's balances are
    // repaired together or not at all.
    return vdb::runInTransaction(conn, [&] {
        vdb::Query q(conn);
        q.setSql(QStringLiteral("SELECT DISTINCT xcurr FROM agentmove WHERE agentid = :c AND xcurr IS NOT NULL "
                                "AND xcurr <> '' ORDER BY xcurr"));
        q.bind(QStringLiteral("c"), customer);
        q.open();
        QStringList currencies;
        for (; !q.eof(); q.next())
            currencies << q.field(0).asString();
        q.close();
        int written = 0;
        for (const QString& currency : currencies) {
            ledger::BalanceSelection s = ledger::BalanceSelection::customer(customer, currency, ctx.places);
            s.unsettledOnly = unsettledOnly;
            written += ledger::repairStoredBalances(ctx, s).written;
        }
        return written;
    });
}

} // namespace statements
