/*
 * Adapts the shared service pricing to the issue form: it adjusts the input, hands the arithmetic
 * to services, and reshapes commission proposals and exchange rates for the boxes. It keeps no
 * state and reads no database.
 */
#include "tickets/core/IssuePricing.h"

namespace tickets {

using money::Amount;
using money::Rate;
using services::Mode;

services::PricingInput issuePricingInput(services::PricingInput in)
{
    // A void is priced as a sale; the input is a copy, so the caller's status stays.
    if (in.status == services::kVoid)
        in.status = services::kSale;
    // The refund formula that adds the fixed vendor amount back.
    in.modifyForm = true;
    return in;
}

services::Pricing priceIssue(const services::PricingInput& input)
{
    return services::price(issuePricingInput(input));
}

Amount issueTaxTotal(const services::Taxes& taxes, const QString& status, int places)
{
    // The status passes unchanged here, so a void is not turned into a sale as it is for pricing.
    return services::taxTotal(taxes, status, places, false);
}

ShownCommissions displayComm(const services::CommissionRates& rates, bool domestic)
{
    const services::CommissionProposal p = services::proposeFrom(rates, domestic);
    ShownCommissions shown;
    shown.vendor = p.vendorDiscount;
    shown.vendorMode = p.vendorDiscountMode;
    shown.customer = p.customerDiscount.value;
    shown.customerMode = p.customerDiscount.mode;
    return shown;
}

ShownCommissions pastedVendorCommission(const std::optional<Amount>& special, int places)
{
    ShownCommissions shown;
    shown.vendor = special ? special->rounded(places) : Amount::fromInt(0, places);
    // Always set, because BB1Click dereferences vendorMode without a check.
    shown.vendorMode = special ? Mode::Percent : Mode::Fixed;
    shown.customer = Amount::fromInt(0, places);
    shown.customerMode = Mode::Fixed;
    return shown;
}

PurchaseRates ratesOnPurchase(const Rate& purchaseToLocal, const Rate& saleToLocal, const Rate& purchaseToSale)
{
    // A zero rate counts as missing: 0, 4.85, 0 becomes 1, 4.85, 1.
    auto orOne = [](const Rate& r) { return r.isZero() ? Rate::one() : r; };
    return {orOne(purchaseToLocal), orOne(saleToLocal), orOne(purchaseToSale)};
}

SaleRates ratesOnSale(const Rate& purchaseToSale, const Rate& purchaseToLocal, const Rate& saleToLocal)
{
    SaleRates r;
    // Checked first, so with both local rates missing only this warning shows.
    if (purchaseToLocal.isZero()) {
        r.warning = QStringLiteral("يجب تحديد سعر صرف عملة الشراء للعملة المحلية");
        return r;
    }
    if (saleToLocal.isZero()) {
        r.warning = QStringLiteral("يجب تحديد سعر صرف عملة البيع  للعملة المحلية");
        return r;
    }
    r.purchaseRate = purchaseToLocal;
    r.saleLocalRate = saleToLocal;
    r.saleRate = purchaseToSale;
    return r;
}

QString inverseHint(const Rate& rate)
{
    if (rate.isZero())
        return {};
    // Four decimals: a rate of 4 gives 0.25, while 50000 comes out as zero.
    const Amount inverse = Amount::fromInt(1).dividedBy(rate, 4);
    return Rate::fromDecimalText(inverse.toString()).toString();
}

} // namespace tickets
