#include "tickets/core/TicketLookup.h"

#include "platform/db/Db.h"

namespace tickets {

TicketLookup lookUpTicket(const core::Context& ctx, const QString& airline, const QString& ticket)
{
    TicketLookup found;
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT m.agentid, g.Agency FROM agentmove m JOIN agencies g ON m.agentid = g.agencyid"));
    q.add(QStringLiteral("WHERE m.docno = :x1 ORDER BY m.sn LIMIT 1"));
    q.bind(QStringLiteral("x1"), ticket);
    q.open();
    if (q.eof())
        return found;
    found.customerNo = q.field(0).asString();
    found.customerName = q.field(1).asString();

    vdb::Query inv(ctx.company());
    inv.add(QStringLiteral("SELECT invno FROM invdetails WHERE docno = :x1 ORDER BY sn LIMIT 1"));
    inv.bind(QStringLiteral("x1"), airline + QLatin1Char('-') + ticket);
    inv.open();
    if (!inv.eof())
        found.invoiceNo = inv.field(0).asInteger();
    return found;
}

} // namespace tickets
