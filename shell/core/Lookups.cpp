#include "shell/core/Lookups.h"

#include "platform/db/Db.h"

namespace core {

bool HasCasaRight(const Context& ctx, const QString& userId, const QString& casaId, const QString& kind)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("Select xview, xreceipt, xpaidout from casarights limit 1"));
    q.open();
    const bool inUse = !q.isEmpty();
    q.close();
    if (!inUse)
        return true;

    q.setSql(QStringLiteral("Select xview, xreceipt, xpaidout from casarights where userid=:x1 and casaid=:x2"));
    q.bind(QStringLiteral("x1"), userId);
    q.bind(QStringLiteral("x2"), casaId);
    q.open();
    const bool hasRow = !q.isEmpty();
    auto flag = [&](const char* column) { return hasRow && q.field(QLatin1String(column)).asInteger() != 0; };
    if (kind == QLatin1String("V"))
        return flag("xview");
    if (kind == QLatin1String("R"))
        return flag("xreceipt");
    if (kind == QLatin1String("P"))
        return flag("xpaidout");
    return true;
}

money::Rate GetExchangeRate(const Context& ctx, const QString& fromCurr, const QString& toCurr)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("Select xrate from exchangecurr where Fcurr= :x1 and TCurr= :x2"));
    q.bind(QStringLiteral("x1"), fromCurr);
    q.bind(QStringLiteral("x2"), toCurr);
    q.open();
    return q.isEmpty() ? money::Rate() : money::Rate::of(q.field(QStringLiteral("xrate")));
}

QString GetAccountName(const Context& ctx, const QString& accNo)
{
    // Main accounts (three characters or fewer) are never posted to.
    return accNo.size() > 3 ? lookups::accountName(ctx.company(), accNo) : QString();
}

} // namespace core

namespace lookups {

QList<Branch> branches(vdb::Connection& operators)
{
    vdb::Query q(operators);
    q.setSql(QStringLiteral("select bid, bname from branches order by bid"));
    q.open();
    QList<Branch> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

QString accountName(vdb::Connection& company, const QString& accno)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("select aname from acclist where ano = :a"));
    q.bind(QStringLiteral("a"), accno);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

} // namespace lookups
