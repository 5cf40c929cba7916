/*
 * Looks a ticket up in at most two steps on the company connection: the register's joined tables
 * first, then `tkthistory` only when the register gives no row. Both steps fill the same
 * SoldTicket by column position, so a select list and its field numbers must change together.
 * `from` tells the caller which source answered; what the history lacks keeps its defaults.
 */
#include "services/core/SoldTicket.h"

#include "platform/db/Db.h"

namespace services {

std::optional<SoldTicket> findSoldTicket(const core::Context& ctx, const QString& docNo, const QString& carrier,
                                         bool sameCarrier, int places)
{
    const QString doc = docNo.trimmed();
    if (doc.isEmpty())
        return std::nullopt;
    vdb::Connection& conn = ctx.company();
    SoldTicket s;
    {
        // The block ends the register query before the history query is opened on the same
        // connection.
        vdb::Query q(conn);
        // The inner join drops a sale that has no `foretax` row, and the search then goes on to
        // the history. A sale without a `foredetails` row is still found, its route columns null.
        q.add(QStringLiteral(
            "select a.vendglaccno, a.clientglaccno, a.srvscode, a.paxage, a.Paxname, a.xfrom, a.xto, a.description,"
            " a.refno, a.remarks, a.usersign, a.xcurr, a.fcrvendprice, a.vendtax, a.vdiscount, a.vdiscountype,"
            " a.vdisvalue, a.fccompcvalue, a.fccompctype, a.fccompcamount, a.salecurr, a.evrate, a.clientdue,"
            " b.wv, b.yr, b.yq, b.xt, b.libya,"
            " c.r1, c.r2, c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10, c.r11, c.r12"
            " from foreigntrans a join foretax b on a.sn = b.usn left join foredetails c on a.sn = c.usn"
            " where a.status = 'NW' and a.docno = :x2"));
        // The :x3 placeholder is in the text only under this condition, so its bind below must be
        // under the same one.
        if (sameCarrier)
            q.add(QStringLiteral(" and a.carrier = :x3"));
        q.add(QStringLiteral(" order by a.sn limit 1"));
        q.bind(QStringLiteral("x2"), doc);
        // A service without a carrier stores "0".
        if (sameCarrier)
            q.bind(QStringLiteral("x3"), carrier.trimmed().isEmpty() ? QStringLiteral("0") : carrier.trimmed());
        q.open();
        if (!q.eof()) {
            auto amount = [&](int i) { return money::Amount::of(q.field(i), places); };
            auto date = [&](int i) { return q.field(i).isNull() ? QDate() : q.field(i).asDate(); };
            s.from = SoldTicket::From::Register;
            s.vendorAccount = q.field(0).asString();
            s.customerAccount = q.field(1).asString();
            s.serviceCode = q.field(2).asString();
            s.paxAge = q.field(3).asString();
            s.paxName = q.field(4).asString();
            s.from_ = date(5);
            s.to = date(6);
            s.description = q.field(7).asString();
            s.refNo = q.field(8).asString();
            s.remarks = q.field(9).asString();
            s.staffSign = q.field(10).asString();
            s.purchaseCurrency = q.field(11).asString();
            s.baseFare = amount(12);
            s.vendorTaxes = amount(13);
            s.vendorDiscount = amount(14);
            s.vendorDiscountPercent = q.field(15).asInteger() != 0;
            s.vendorDiscountAmount = amount(16);
            s.companyExtra = amount(17);
            s.companyExtraPercent = q.field(18).asInteger() != 0;
            s.companyExtraAmount = amount(19);
            s.saleCurrency = q.field(20).asString();
            s.saleRate = money::Rate::of(q.field(21));
            s.netDue = amount(22);
            s.wv = amount(23);
            s.yr = amount(24);
            s.yq = amount(25);
            s.xt = amount(26);
            s.ly = amount(27);
            // r1 to r12 are fields 28 to 39, after 23 columns of `a` (0 to 22) and five of `b` (23
            // to 27); a column added before them shifts this base.
            for (int k = 0; k < 12; ++k)
                s.route[size_t(k)] = q.field(28 + k).asString();
            return s;
        }
    }
    vdb::Query h(conn);
    h.add(QStringLiteral(
        "select paxage, paxname, frx, tox1, tox2, tox3, tox4, tox5, tox6, tox7, tox8, tox9, tox10, tox11,"
        " fare, tax, pnr, remarks, issueopid, clientglaccno from tkthistory"
        " where airlineid = :x1 and tktstatus in ('NW', 'EX') and tktno = :x2 order by sn limit 1"));
    // The history is matched on the carrier even when `sameCarrier` is false, and an empty carrier
    // stays empty here instead of becoming "0".
    h.bind(QStringLiteral("x1"), carrier.trimmed());
    h.bind(QStringLiteral("x2"), doc);
    h.open();
    if (h.eof())
        return std::nullopt;
    s.from = SoldTicket::From::History;
    s.paxAge = h.field(0).asString();
    s.paxName = h.field(1).asString();
    // Point 0 is `frx` (field 2) and points 1 to 11 are `tox1` to `tox11` (fields 3 to 13), so the
    // fare follows at 14.
    for (int k = 0; k < 12; ++k)
        s.route[size_t(k)] = h.field(2 + k).asString();
    s.baseFare = money::Amount::of(h.field(14), places);
    s.vendorTaxes = money::Amount::of(h.field(15), places);
    s.refNo = h.field(16).asString();
    s.remarks = h.field(17).asString();
    s.staffSign = h.field(18).asString();
    s.customerAccount = h.field(19).asString();
    return s;
}

} // namespace services
