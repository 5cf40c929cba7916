// The pricing of the ticket-issue form: the service pricing of
// services/core/Pricing.h with the issue form's own rules, as pure
// functions of what the boxes hold.
//
//  - A void is priced as a sale, so that the operator sees what a void
//    still charges; its save refuses a void that owes anything and posts
//    zeros.
//  - A refund gives the fixed vendor amount (AMZ) back to the customer:
//    due from the customer = due to the vendor - company extra + customer
//    discount + fixed amount.
//  - The tax total takes the cancellation penalty off a refund.
//  - The commissions shown for a vendor and customer (DisplayComm) and the
//    rates proposed on leaving a currency.
#pragma once

#include "services/core/Pricing.h"

#include <QString>

#include <optional>

namespace tickets {

// The input the issue form prices: its status read as the issue form reads
// it (a void as a sale, a refund with the fixed amount given back).
services::PricingInput issuePricingInput(services::PricingInput input);
// Prices the boxes (calOp).
services::Pricing priceIssue(const services::PricingInput& input);

// The tax total (FullTaxcalc) at `places`.
money::Amount issueTaxTotal(const services::Taxes& taxes, const QString& status, int places);

// What the commission display writes: the vendor's commission (CE13), with
// its new mode when it is not zero, and the customer's (CE5) with its mode.
struct ShownCommissions {
    money::Amount vendor;
    std::optional<services::Mode> vendorMode;  // none: the button stays as it was
    money::Amount customer;
    services::Mode customerMode = services::Mode::Fixed;
};
ShownCommissions displayComm(const services::CommissionRates& rates, bool domestic);
// What a pasted ticket shows: no customer is chosen yet, so no customer
// commission ("="); the vendor's special commission on the ticket's carrier
// (`extspcomm`, services::carrierCommission) as a percentage, or without
// one 0 as a fixed amount. At `places`.
ShownCommissions pastedVendorCommission(const std::optional<money::Amount>& special, int places);

// The rates proposed on leaving the purchase currency: each rate the table
// lacks reads 1.
struct PurchaseRates {
    money::Rate purchaseRate, saleLocalRate, saleRate;  // Prate, Srate, Edit4
};
PurchaseRates ratesOnPurchase(const money::Rate& purchaseToLocal, const money::Rate& saleToLocal,
                              const money::Rate& purchaseToSale);

// The rates on leaving the sale currency: a missing rate to the local
// currency is a warning and changes nothing; otherwise the three rates
// (the purchase-to-sale rate as the table has it, zero included).
struct SaleRates {
    QString warning;
    money::Rate purchaseRate, saleLocalRate, saleRate;
};
SaleRates ratesOnSale(const money::Rate& purchaseToSale, const money::Rate& purchaseToLocal,
                      const money::Rate& saleToLocal);

// The hint of the sale rate: its inverse, rounded to four decimals and shown
// with six; empty for a zero rate (no purchase-to-sale rate known).
QString inverseHint(const money::Rate& rate);

} // namespace tickets
