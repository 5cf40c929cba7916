#include "tickets/core/TicketLookup.h"

#include "platform/db/Db.h"

namespace tickets {

TicketLookup lookUpTicket(const core::Context& ctx, const QString& airline, const QString& ticket)
{
    TicketLookup found;
    // The ticket's customer is the one its own ledger rows name: the rows
    // of the ticket's services (the carrier's ticket of that number, each
    // registration its serial), and a row written before service serials
    // by the carrier and the number it carries. Another document of the
    // same number (a receipt, an invoice, another carrier's ticket) names
    // another customer. Without an airline, the ticket of any carrier.
    const QString carrier = airline.trimmed();
    const bool anyCarrier = carrier.isEmpty();
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT t.agentid, g.Agency FROM ("));
    q.add(QStringLiteral("  SELECT m.sn, m.agentid FROM foreigntrans f JOIN agentmove m ON m.usn = f.sn"));
    q.add(QStringLiteral("  WHERE f.docno = :t1") + (anyCarrier ? QString() : QStringLiteral(" AND f.carrier = :a1")));
    q.add(QStringLiteral("  UNION ALL"));
    q.add(QStringLiteral("  SELECT m.sn, m.agentid FROM agentmove m WHERE m.Docno = :t2 AND m.usn = 0 AND ") +
          (anyCarrier ? QStringLiteral("m.airlineid NOT IN ('', '0')") : QStringLiteral("m.airlineid = :a2")));
    q.add(QStringLiteral(") t JOIN agencies g ON t.agentid = g.agencyid ORDER BY t.sn LIMIT 1"));
    q.bind(QStringLiteral("t1"), ticket).bind(QStringLiteral("t2"), ticket);
    if (!anyCarrier)
        q.bind(QStringLiteral("a1"), carrier).bind(QStringLiteral("a2"), carrier);
    q.open();
    if (q.eof())
        return found;
    found.customerNo = q.field(0).asString();
    found.customerName = q.field(1).asString();

    // The invoice that billed it: a live invoice line of one of the ticket's
    // services (the line keeps the service's key), or a line written before
    // lines kept the key, by the ticket's number and its carrier (an
    // invoice line keeps them apart, and its carrier as the number the
    // cashier file holds: "65" for the carrier typed "065"). A voided
    // invoice's line bills nothing.
    bool carrierIsNumber = false;
    const int carrierNumber = carrier.toInt(&carrierIsNumber);
    vdb::Query inv(ctx.company());
    inv.add(QStringLiteral("SELECT l.sn, l.invno FROM foreigntrans f JOIN invdetails l ON l.usn = f.sn"));
    inv.add(QStringLiteral("  WHERE f.docno = :t1 AND l.status = 1") +
            (anyCarrier ? QString() : QStringLiteral(" AND f.carrier = :a1")));
    inv.add(QStringLiteral("UNION ALL"));
    inv.add(QStringLiteral("SELECT l.sn, l.invno FROM invdetails l WHERE l.docno = :t2 AND IFNULL(l.usn, 0) = 0 "
                           "AND l.status = 1 AND ") +
            (anyCarrier          ? QStringLiteral("l.airlineid NOT IN ('', '0')")
             : carrierIsNumber ? QStringLiteral("CAST(l.airlineid AS SIGNED) = :a2")
                               : QStringLiteral("l.airlineid = :a2")));
    inv.add(QStringLiteral("ORDER BY 1 LIMIT 1"));
    inv.bind(QStringLiteral("t1"), ticket).bind(QStringLiteral("t2"), ticket);
    if (!anyCarrier)
        inv.bind(QStringLiteral("a1"), carrier)
            .bind(QStringLiteral("a2"), carrierIsNumber ? QVariant(carrierNumber) : QVariant(carrier));
    inv.open();
    if (!inv.eof())
        found.invoiceNo = inv.field(1).asInteger();
    return found;
}

} // namespace tickets
