/*
 * Adds a move's commission to a refund's credit and gives the sum in two currencies. refundOwedOf
 * takes five neighbouring query columns by position, so its offsets and the list in
 * refundOwedColumns must change together.
 */
#include "invoicing/core/RefundOwed.h"

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"

namespace invoicing {

RefundOwed refundOwed(const core::Context& ctx, const QString& currency, const money::Rate& rate,
                      const money::Amount& credit, const money::Amount& xcredit, const money::Amount& extracomm)
{
    RefundOwed o;
    const QString code = currency.trimmed();
    // A rate that is not positive also takes the local road, so the division below never meets a
    // zero rate.
    const bool local = code.isEmpty() || code.compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0 ||
                       !rate.isPositive();
    o.currency = code.isEmpty() ? ctx.localCurrency.trimmed() : code;
    o.rate = local ? money::Rate::one() : rate;
    o.local = (credit + extracomm).rounded(ctx.places);
    if (local) {
        o.own = o.local;
    } else {
        const int places = lookups::currencyPlaces(ctx, code);
        // With xcredit 40.00, rate 2.5 and extracomm -10.00, the commission becomes -4.00 and own
        // is 36.00.
        o.own = (xcredit.rounded(places) + extracomm.dividedBy(rate, places)).rounded(places);
    }
    return o;
}

QString refundOwedColumns(const QString& alias)
{
    return QStringLiteral("%1xcurr, %1xrate, %1Credit, %1xcredit, %1extracomm").arg(alias);
}

RefundOwed refundOwedOf(const core::Context& ctx, const vdb::Query& q, int first)
{
    return refundOwed(ctx, q.field(first).asString(), money::Rate::of(q.field(first + 1)),
                      money::Amount::of(q.field(first + 2)), money::Amount::of(q.field(first + 3)),
                      money::Amount::of(q.field(first + 4)));
}

} // namespace invoicing
