/*
 * Two single-row look-ups that turn what a pasted ticket prints into the company's own codes, one
 * on the company connection and one on the operators connection. Each trims its input first.
 */
#include "services/core/TicketPaste.h"

namespace tickets {

std::optional<PasteVendor> vendorByIata(const core::Context& ctx, const QString& iataNo)
{
    const QString iata = iataNo.trimmed();
    if (iata.isEmpty())
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("select code, vendorName, GLaccno from vendors where iatano = :x1 order by code limit 1"));
    q.bind(QStringLiteral("x1"), iata);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return PasteVendor{q.field(QStringLiteral("code")).asString(), q.field(QStringLiteral("vendorName")).asString(),
                       q.field(QStringLiteral("GLaccno")).asString()};
}

QString staffSignForAgent(vdb::Connection& operators, const QString& agentSign)
{
    const QString agent = agentSign.trimmed();
    if (agent.isEmpty())
        return {};
    // A table name cannot be a bound parameter, so it is written in from this fixed list, whose
    // order is the precedence.
    for (const char* table : {"operators", "login"}) {
        vdb::Query q(operators);
        q.setSql(QStringLiteral("select usersign from %1 where vrsyl like :x1 order by id limit 1")
                     .arg(QLatin1String(table)));
        q.bind(QStringLiteral("x1"), vdb::likeBeginning(agent));
        q.open();
        // A matching row ends the search even when its `usersign` is empty.
        if (!q.isEmpty())
            return q.field(QStringLiteral("usersign")).asString();
    }
    return {};
}

} // namespace tickets
