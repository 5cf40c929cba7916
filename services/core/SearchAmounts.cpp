/*
 * Works a service's amounts out as one chain with no state kept between calls: taxes and the four
 * commissions and discounts give the vendor's due, that gives the customer's due, and that,
 * converted, gives the net due.
 */
#include "services/core/SearchAmounts.h"

namespace services {

namespace {

using money::Amount;

Amount exact(const Amount& a) { return a.at(money::kMaxPlaces); }

Amount amountOf(const KindedValue& k, const Amount& base)
{
    if (k.fixed)
        return exact(k.value);
    // Units carry four decimals, hence 10000 beside the percent's 100: 7.5 on a base of 200 is 200
    // * 75000 / 1000000 = 15.
    return exact(base).scaled(exact(k.value).units(), 100LL * 10000);
}

} // namespace

SearchAmounts searchAmounts(const StoredAmounts& s)
{
    const bool refund = s.status == QLatin1String("RF");
    SearchAmounts r;
    // Only the taxes lose their sign; penalties keep theirs, so taxes of 30 with a positive
    // penalty of 5 give 25.
    if (refund)
        r.taxes = exact(s.wv).abs() + exact(s.yr).abs() + exact(s.yq).abs() + exact(s.xt).abs() +
                  exact(s.libya).abs() - exact(s.cp) - exact(s.penalty);
    else
        r.taxes = exact(s.wv) + exact(s.yr) + exact(s.yq) + exact(s.xt) + exact(s.libya) + exact(s.cp) +
                  exact(s.penalty);
    r.vendorCommission = amountOf(s.vendorCommission, s.base);
    r.vendorDiscount = amountOf(s.vendorDiscount, s.base);
    r.customerExtra = amountOf(s.customerExtra, s.base);
    r.customerDiscount = amountOf(s.customerDiscount, s.base);
    const Amount fixed = exact(s.vendorFixed);
    // On a sale, base 100, taxes 20, discount 5 and fixed 3 make 118 here; the customer's side
    // then cancels the last two, back to 120.
    r.dueToVendor = exact(s.base) + r.taxes + r.vendorCommission - r.vendorDiscount + fixed;
    // The vendor's discount and fixed charge are the agency's, not the
    // customer's: a sale gives them back, a refund charges the fixed one again.
    if (refund)
        r.dueFromCustomer = r.dueToVendor - r.customerExtra + r.customerDiscount + fixed;
    else
        r.dueFromCustomer = r.dueToVendor + r.customerExtra - r.customerDiscount + r.vendorDiscount - fixed;
    // Converted first, because the sale extra and discount are already in the sale currency.
    const Amount converted = r.dueFromCustomer.times(s.saleRate, money::kMaxPlaces);
    if (refund)
        r.netDue = converted - exact(s.saleExtra) + exact(s.saleDiscount);
    else
        r.netDue = converted + exact(s.saleExtra) - exact(s.saleDiscount);
    return r;
}

} // namespace services
