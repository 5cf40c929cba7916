/*
 * Has the ledger repair the stored balances of one party by the same rules its statement counts
 * by. A Descriptor, a view and a currency are turned into a BalanceSelection, and the ledger's
 * repair routine is called with it once for each currency. All currencies of a call share one
 * transaction on the company connection.
 */
#include "statements/core/StoredBalances.h"

#include "platform/db/Db.h"

namespace statements {

ledger::BalanceSelection storedSelection(const core::Context& ctx, const Descriptor& d, qint64 party,
                                         const QString& currency, View view)
{
    ledger::BalanceSelection s;
    // The book is told by the table name; a table other than vendorstatment counts as the customer
    // ledger.
    s.ledger = d.table == QLatin1String("vendorstatment") ? ledger::BalanceLedger::Vendor
                                                          : ledger::BalanceLedger::Customer;
    s.party = party;
    s.currency = currency;
    s.places = ctx.places;
    s.conditions = d.exclusions;
    // The view's condition joins the descriptor's exclusions in the selection's own list; d is not
    // changed.
    s.conditions << d.views[size_t(view)];
    const LineValue& value = d.value(amountsFor(ctx, currency));
    s.creditSql = value.credit;
    s.debitSql = value.debit;
    return s;
}

int repairStoredBalances(const core::Context& ctx, const Descriptor& d, qint64 party, View view,
                         const QString& currency, ledger::RepairRun run)
{
    vdb::Connection& conn = ctx.company();
    return vdb::runInTransaction(conn, [&] {
        QStringList currencies;
        // A given currency limits the repair to it; a blank one means all the currencies found on
        // the party's lines.
        if (!currency.trimmed().isEmpty())
            currencies << currency.trimmed();
        vdb::Query q(conn);
        // Table and column names are put in by arg because a bound parameter can stand only for a
        // value.
        q.setSql(QStringLiteral("SELECT DISTINCT xcurr FROM %1 WHERE %2 = :p AND xcurr IS NOT NULL AND xcurr <> '' "
                                "ORDER BY xcurr")
                     .arg(d.table, d.party));
        q.bind(QStringLiteral("p"), party);
        if (currencies.isEmpty()) {
            q.open();
            for (; !q.eof(); q.next())
                currencies << q.field(0).asString();
            q.close();
        }
        // Adds up the runs: 3 and 5 written give 8, and a party without currencies gives 0.
        int written = 0;
        for (const QString& c : currencies)
            written += ledger::repairStoredBalances(ctx, storedSelection(ctx, d, party, c, view), run).written;
        return written;
    });
}

} // namespace statements
