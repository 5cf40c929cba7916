/*
 * Reads sold services from the company database into plain structs and writes nothing back. Both
 * reports join foreigntrans to its detail rows through sn and usn: one lists single services, the
 * other lets SQL add up fares, commissions and taxes. The settlement sums land in arrays indexed
 * by ticket type, and payable() then works from that struct alone, without another query.
 */
#include "tickets/core/AirlineReports.h"

#include "platform/db/Db.h"

namespace tickets {

// The inner join means a service without a detail row is not listed. Rows are filled by position,
// so the SELECT order must follow the fields of CommissionFault.
QVector<CommissionFault> commissionFaults(const core::Context& ctx, const QDate& from, const QDate& to,
                                          const std::optional<QString>& airline)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT a.xdate, a.carrier, a.docno, a.status, a.Paxname,"));
    // CONCAT_WS skips a NULL city, where CONCAT would make the whole route NULL.
    q.add(QStringLiteral(" CONCAT_WS('', b.r1, b.r2, b.r3, b.r4, b.r5, b.r6, b.r7, b.r8, b.r9, b.r10, b.r11, b.r12),"));
    q.add(QStringLiteral(" a.usersign, a.vdiscount, a.fmcomm"));
    q.add(QStringLiteral("FROM foreigntrans a JOIN foredetails b ON a.sn = b.usn"));
    q.add(QStringLiteral("WHERE a.status <> 'VO' AND a.xdate BETWEEN :x1 AND :x2"));
    // A service with no commission recorded has nothing to be checked against.
    q.add(QStringLiteral(" AND a.fmcomm IS NOT NULL AND a.vdiscount <> a.fmcomm"));
    // An airline that is given but empty still filters; only an absent one leaves the condition
    // out.
    if (airline) {
        q.add(QStringLiteral(" AND b.airlineid = :x3"));
        q.bind(QStringLiteral("x3"), *airline);
    }
    q.add(QStringLiteral("ORDER BY a.xdate, a.docno, a.sn"));
    q.bind(QStringLiteral("x1"), from);
    q.bind(QStringLiteral("x2"), to);
    q.open();
    QVector<CommissionFault> rows;
    for (; !q.eof(); q.next())
        rows.append({q.field(0).asDate(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(),
                     q.field(4).asString(), q.field(5).asString(), q.field(6).asString(),
                     money::Amount::of(q.field(7)), money::Amount::of(q.field(8))});
    return rows;
}

namespace {

CarrierSums operator+(const CarrierSums& a, const CarrierSums& b)
{
    return {a.fare + b.fare, a.commission + b.commission, a.wv + b.wv, a.yq + b.yq, a.yr + b.yr,
            a.cp + b.cp, a.penalty + b.penalty, a.libya + b.libya, a.xt + b.xt};
}

} // namespace

CarrierSums CarrierSettlement::salesTotal() const { return sales[0] + sales[1]; }
CarrierSums CarrierSettlement::refundsTotal() const { return refunds[0] + refunds[1]; }

// Refund sums are held positive, so their taxes are subtracted here, while cp and penalty are
// added for sales and refunds alike. With 744 due, sales xt 50, refund xt 10, refund penalty 25
// and a cheque charge of 5, the result is 744 + 40 + 25 + 5 = 814.
money::Amount CarrierSettlement::payable() const
{
    const CarrierSums s = salesTotal(), r = refundsTotal();
    return due() + s.libya + s.wv - r.wv + s.xt - (r.xt + r.libya) + (s.yr + s.yq) - (r.yr + r.yq) +
           (s.cp + s.penalty) + (r.penalty + r.cp) + chequeCharge;
}

CarrierSettlement carrierSettlement(const core::Context& ctx, const QString& vendorAccount, const QDate& from,
                                    const QDate& to)
{
    // One pass over the vendor's services of the period, summed by refund or
    // sale and by ticket type. vdiscountype 0 marks a commission entered as
    // an amount.
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT a.status = 'RF' AS rf, b.tktype,"));
    q.add(QStringLiteral(" SUM(c.fare), SUM(CASE WHEN a.vdiscountype = 0 THEN a.vdiscount"));
    q.add(QStringLiteral("   ELSE c.fare * a.vdiscount / 100 END),"));
    q.add(QStringLiteral(" SUM(c.wv), SUM(c.yq), SUM(c.yr), SUM(c.cp), SUM(c.penalty), SUM(c.libya), SUM(c.xt)"));
    q.add(QStringLiteral("FROM foreigntrans a LEFT JOIN foretax c ON c.usn = a.sn"));
    q.add(QStringLiteral(" LEFT JOIN foredetails b ON b.usn = a.sn"));
    // Limiting tktype to 0 and 1 keeps the array index below in range; it also drops services
    // without a detail row, despite the LEFT JOIN.
    q.add(QStringLiteral("WHERE a.vendglaccno = :x1 AND a.xdate BETWEEN :x2 AND :x3 AND b.tktype IN (0, 1)"));
    q.add(QStringLiteral("GROUP BY rf, b.tktype"));
    q.bind(QStringLiteral("x1"), vendorAccount);
    q.bind(QStringLiteral("x2"), from);
    q.bind(QStringLiteral("x3"), to);
    q.open();
    CarrierSettlement s;
    for (; !q.eof(); q.next()) {
        const bool refund = q.field(0).asInteger() == 1;
        auto sum = [&](int i) {
            const money::Amount v = money::Amount::of(q.field(i));
            // The sign is dropped from the group's sum, not from each service: refunds of -200 and
            // -50 give 250.
            return refund ? v.abs() : v;
        };
        const int type = q.field(1).asInteger();
        CarrierSums& into = refund ? s.refunds[type] : s.sales[type];
        // Filled by position: columns 2 to 10 must stay in the member order of CarrierSums.
        into = CarrierSums{sum(2), sum(3), sum(4), sum(5), sum(6), sum(7), sum(8), sum(9), sum(10)};
    }
    s.chequeCharge = ctx.settings.GenChequeCharge;
    return s;
}

QVector<SettlementVendor> settlementVendors(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT code, vendorname, glaccno FROM vendors WHERE inactive = 0"));
    q.add(QStringLiteral("ORDER BY code"));
    q.open();
    QVector<SettlementVendor> list;
    for (; !q.eof(); q.next())
        list.append({q.field(0).asString().trimmed(), q.field(1).asString(), q.field(2).asString().trimmed()});
    return list;
}

} // namespace tickets
