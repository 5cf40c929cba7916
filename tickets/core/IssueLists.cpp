#include "tickets/core/IssueLists.h"

#include "platform/db/Db.h"

#include <stdexcept>

namespace tickets {

QList<ChartAccount> chartAccounts(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT ano, aname FROM acclist ORDER BY CAST(ano AS UNSIGNED), ano"));
    q.open();
    QList<ChartAccount> accounts;
    for (; !q.eof(); q.next())
        accounts.append({q.field(0).asString().trimmed(), q.field(1).asString()});
    return accounts;
}

QStringList cityCodes(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT code FROM cities ORDER BY code"));
    q.open();
    QStringList codes;
    for (; !q.eof(); q.next())
        codes << q.field(0).asString();
    return codes;
}

void addCityCode(const core::Context& ctx, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty() || c.size() > 3)
        throw std::invalid_argument("a city code has one to three characters");
    // The code is the table's key (its collation ignores case): a code
    // there already, or added by another workstation at the same moment, is
    // left as it is. A look for it first and an insert would both find none
    // on two workstations, and the second's insert would fail on the key.
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("INSERT IGNORE INTO cities (code, name) VALUES (:x1, '')"));
    q.bind(QStringLiteral("x1"), c);
    q.exec();
}

} // namespace tickets
