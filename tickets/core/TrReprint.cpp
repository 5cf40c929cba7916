/*
 * Fetches one registered service by its TR number, with names from the vendor, customer and
 * service lists, and composes its party lines from the texts read.
 */
#include "tickets/core/TrReprint.h"

#include "platform/db/Db.h"

namespace tickets {

QString TrService::beneficiaryLine() const
{
    // An empty part keeps its separators: without a name the line reads "12 -  - 1201012".
    return customerNo + QStringLiteral(" - ") + customerName + QStringLiteral(" - ") + customerAccount;
}

QString TrService::vendorLine() const
{
    return vendorCode + QStringLiteral(" - ") + vendorName + QStringLiteral(" - ") + vendorAccount;
}

std::optional<TrService> trService(const core::Context& ctx, qint64 tr)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT a.tr, a.carrier, a.docno, a.xdate, a.paxname, a.clientdue, a.xfrom, a.xto,"
                         " a.vendglaccno, a.clientglaccno, a.usersign, a.description, a.remarks,"
                         " b.vendorname, b.code, c.agency, c.agencyid, d.servname"));
    q.add(QStringLiteral("FROM foreigntrans a"));
    q.add(QStringLiteral("JOIN vendors b ON a.vendglaccno = b.glaccno"));
    q.add(QStringLiteral("JOIN agencies c ON a.clientglaccno = c.genaccno"));
    q.add(QStringLiteral("JOIN services d ON d.servcode = a.srvscode"));
    // The joins apply before the LIMIT: if the lowest `sn` lacks its vendor, the next one with all
    // three names is returned.
    q.add(QStringLiteral("WHERE a.tr = :tr ORDER BY a.sn LIMIT 1"));
    q.bind(QStringLiteral("tr"), tr);
    q.open();
    if (q.eof())
        return std::nullopt;
    TrService s;
    // The pointers follow the SELECT's column order: field 13, `vendorname`, lands in vendorName.
    // A column added there needs its target at the same place here.
    QString* const texts[] = {&s.tr, &s.carrier, &s.docno, &s.xdate, &s.paxname, &s.clientdue, &s.xfrom, &s.xto,
                              &s.vendorAccount, &s.customerAccount, &s.userSign, &s.description, &s.remarks,
                              &s.vendorName, &s.vendorCode, &s.customerName, &s.customerNo, &s.serviceName};
    for (int i = 0; i < int(std::size(texts)); ++i)
        *texts[i] = q.field(i).asString();
    return s;
}

} // namespace tickets
