// The issue form's pricing without a database: the amounts of each status,
// the sale-currency net due, the tax total, the commissions shown for a
// vendor and customer, and the rates proposed on leaving a currency.
#include "tickets/core/IssuePricing.h"

#include <gtest/gtest.h>

using money::Amount;
using money::Rate;
using namespace services;
using namespace tickets;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid number with no more than
// money::kMaxPlaces decimals. Use it for literals in the tests only.
Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }
Rate r(const char* text) { return *Rate::parse(QString::fromLatin1(text)); }

// CE1 100, CE14 20, CE2 "=" 5, CE13 "%" 7, AMZ 3, CE4 "=" 10, CE5 "%" 2.
PricingInput boxes(const QString& status)
{
    // The fare of 100 makes each percentage equal its amount: 7% is 7 and 2% is 2. A new sale then
    // owes the vendor 100 + 20 + 5 - 7 + 3 = 121, and the customer owes 100 + 20 + 5 + 10 - 2 =
    // 133. Changing any box here moves the expected figures of every test that starts from it.
    PricingInput in;
    in.places = 3;
    in.status = status;
    in.baseFare = a("100");
    in.taxes = a("20");
    in.vendorCommission = {a("5"), Mode::Fixed};
    in.vendorDiscount = {a("7"), Mode::Percent};
    in.vendorFixed = a("3");
    in.customerExtra = {a("10"), Mode::Fixed};
    in.customerDiscount = {a("2"), Mode::Percent};
    in.purchaseCurrency = in.saleCurrency = QStringLiteral("LYD");
    in.saleRate = in.purchaseRate = in.saleLocalRate = Rate::one();
    return in;
}

// Runs the same boxes through each status, in one currency and then in two. With a second currency
// the customer's due is converted first and the sale-side extra and discount are applied after it:
// 133 x 2 + 1 - 4 = 263. For a refund those two change sign: 116 x 2 - 1 + 4 = 235.
TEST(IssuePricing, AmountsOfEachStatus)
{
    const struct {
        const char* status;
        const char *saleRate, *saleExtra, *saleDiscount;  // null: one currency
        const char *vendorDue, *customerDue, *netDue;
    } cases[] = {
        {"NW", nullptr, nullptr, nullptr, "121", "133", "133"},
        {"EX", nullptr, nullptr, nullptr, "121", "133", "133"},
        // A void shows what it would still charge: the save refuses it.
        {"VO", nullptr, nullptr, nullptr, "121", "133", "133"},
        // A refund gives the fixed amount back: 121 - 10 + 2 + 3.
        {"RF", nullptr, nullptr, nullptr, "121", "116", "116"},
        // Sold in another currency at 2, extra 1 and discount 4 in it.
        {"NW", "2", "1", "4", "121", "133", "263"},
        {"RF", "2", "1", "4", "121", "116", "235"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.saleRate ? " two currencies" : ""));
        PricingInput in = boxes(QString::fromLatin1(c.status));
        // The three sale columns are filled or left null together; this test of the rate stands
        // for all of them.
        if (c.saleRate) {
            in.saleCurrency = QStringLiteral("EUR");
            in.saleRate = r(c.saleRate);
            in.saleExtra = a(c.saleExtra);
            in.saleDiscount = a(c.saleDiscount);
        }
        const Pricing p = priceIssue(in);
        // The four boxes come back as amounts, percentages already worked out, and are the same
        // for every status and currency. A refund changes how they are summed, not what they show.
        EXPECT_EQ(p.vendorCommissionBox, a("5"));
        EXPECT_EQ(p.vendorDiscountBox, a("7"));
        EXPECT_EQ(p.customerExtraBox, a("10"));
        EXPECT_EQ(p.customerDiscountBox, a("2"));
        EXPECT_EQ(p.vendorDue, a(c.vendorDue));
        EXPECT_EQ(p.customerDue, a(c.customerDue));
        EXPECT_EQ(p.netDue, a(c.netDue));
    }
}

// The purchase amounts are turned into local money by the purchase rate: 133 x 4.8 = 638.4, 121 x
// 4.8 = 580.8 and 2 x 4.8 = 9.6. The sale's own local rate stays at one from boxes(), so the net
// due and its local value are equal.
TEST(IssuePricing, ForeignPurchaseInLocalAmounts)
{
    // Bought in USD at 4.8, sold in the local currency at the same rate.
    PricingInput in = boxes(kSale);
    in.purchaseCurrency = QStringLiteral("USD");
    in.saleRate = in.purchaseRate = r("4.8");
    const Pricing p = priceIssue(in);
    EXPECT_EQ(p.netDue, a("638.4"));
    EXPECT_EQ(p.netDueLocal, a("638.4"));
    EXPECT_EQ(p.vendorDueLocal, a("580.8"));
    EXPECT_EQ(p.customerDiscountLocal, a("9.6"));
}

// An amount times a rate is kept at four places, then shown at the
// company's: the fourth decimal's carry is not lost (605 x 0.208333 is
// 126.041465, kept 126.0415, shown 126.042).
TEST(IssuePricing, AProductOfARateIsKeptAtFourPlacesThenShown)
{
    // The second row shows the two steps best: 0.00495 is kept as 0.0050 and then shown as 0.01,
    // while rounding straight to two places would give 0.00.
    const struct {
        int places;
        const char *base, *rate, *shown;
    } cases[] = {
        {3, "605", "0.208333", "126.042"},
        {2, "1", "0.00495", "0.01"},
        {2, "605", "0.208333", "126.04"},
        {3, "100", "4.8", "480"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " x " + c.rate + " at " + std::to_string(c.places));
        // Built from nothing rather than from boxes(), so that the fare is the only amount and all
        // three results are just fare times rate. The two foreign currencies share one rate, and
        // the sale's local rate of one leaves the local net unchanged.
        PricingInput in;
        in.places = c.places;
        in.status = kSale;
        in.baseFare = a(c.base);
        in.purchaseCurrency = QStringLiteral("USD");
        in.saleCurrency = QStringLiteral("EUR");
        in.saleRate = in.purchaseRate = r(c.rate);
        in.saleLocalRate = Rate::one();
        const Pricing p = priceIssue(in);
        EXPECT_EQ(p.netDue, a(c.shown));
        EXPECT_EQ(p.netDueLocal, a(c.shown));
        EXPECT_EQ(p.vendorDueLocal, a(c.shown));
    }
}

TEST(IssuePricing, TaxTotalAndTheSplitOfATransactionTotal)
{
    // A sale adds all seven entries, 10 + 5 + 2 = 17. A refund subtracts the sixth one, 10 + 5 - 2
    // = 13, so the position of an amount in this list matters.
    const Taxes t{a("10"), a("0"), a("0"), a("5"), a("0"), a("2"), a("0")};
    EXPECT_EQ(issueTaxTotal(t, kSale, 3), a("17"));
    EXPECT_EQ(issueTaxTotal(t, kRefund, 3), a("13"));
    // The taxes are what remains of the total, 150 - 100 = 50. No split is offered for a refund,
    // nor when the last amount is not zero; the caller gets nullopt rather than a zero.
    EXPECT_EQ(taxesFromTotal(kSale, a("150"), a("100"), a("0")), a("50"));
    EXPECT_EQ(taxesFromTotal(kRefund, a("150"), a("100"), a("0")), std::nullopt);
    EXPECT_EQ(taxesFromTotal(kSale, a("150"), a("100"), a("20")), std::nullopt);
}

TEST(IssuePricing, CommissionsShownForAVendorAndCustomer)
{
    CommissionRates rates;
    rates.office = a("7");
    rates.domestic = a("5");
    rates.agent = a("3");
    rates.domesticAgent = a("2");
    rates.noCommission = false;
    // The variants are copied from the same base rates and differ by one field each, so a changed
    // result can be traced to that field.
    CommissionRates special = rates;
    special.special = a("4");
    CommissionRates none = rates;
    none.noCommission = true;
    CommissionRates freeVendor;  // no vendor, no customer
    const struct {
        const char* name;
        // Held by reference, so the rate sets above must stay alive for as long as the table is
        // used.
        const CommissionRates& rates;
        bool domestic;
        const char* vendor;
        std::optional<Mode> vendorMode;
        const char* customer;
        Mode customerMode;
    } cases[] = {
        {"domestic", rates, true, "5", Mode::Percent, "2", Mode::Percent},
        {"international", rates, false, "7", Mode::Percent, "3", Mode::Percent},
        {"special commission, international", special, false, "7", Mode::Percent, "4", Mode::Percent},
        {"special commission, domestic keeps its rate", special, true, "5", Mode::Percent, "2", Mode::Percent},
        {"customer without commission", none, false, "7", Mode::Percent, "0", Mode::Fixed},
        {"nothing found: the vendor's mode stays", freeVendor, false, "0", std::nullopt, "0", Mode::Fixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownCommissions s = displayComm(c.rates, c.domestic);
        EXPECT_EQ(s.vendor, a(c.vendor));
        // An empty mode differs from a zero rate: it tells the form to leave the vendor's mode as
        // it is, whereas the customer's mode is always given, Fixed when there is no commission.
        EXPECT_EQ(s.vendorMode, c.vendorMode);
        EXPECT_EQ(s.customer, a(c.customer));
        EXPECT_EQ(s.customerMode, c.customerMode);
    }
}

TEST(IssuePricing, RatesProposedOnLeavingACurrency)
{
    // A default Rate means no rate was found. Leaving the purchase currency replaces each missing
    // one with one, without a warning.
    const PurchaseRates missing = ratesOnPurchase(Rate(), Rate(), Rate());
    EXPECT_EQ(missing.purchaseRate, Rate::one());
    EXPECT_EQ(missing.saleLocalRate, Rate::one());
    EXPECT_EQ(missing.saleRate, Rate::one());
    const PurchaseRates found = ratesOnPurchase(r("4.8"), r("1"), r("4.8"));
    EXPECT_EQ(found.purchaseRate, r("4.8"));

    // Leaving the sale currency does warn, and the text depends on which rate is missing: the
    // second argument for the purchase currency, the third for the sale currency.
    EXPECT_EQ(ratesOnSale(r("4.8"), Rate(), r("1")).warning,
              QStringLiteral("يجب تحديد سعر صرف عملة الشراء للعملة المحلية"));
    EXPECT_EQ(ratesOnSale(r("4.8"), r("4.8"), Rate()).warning,
              QStringLiteral("يجب تحديد سعر صرف عملة البيع  للعملة المحلية"));
    // Only the first rate is missing here. That is no reason to warn, but it is handed back as
    // zero and not replaced with one as on the purchase side.
    const SaleRates ok = ratesOnSale(Rate(), r("4.8"), r("1"));
    EXPECT_TRUE(ok.warning.isEmpty());
    EXPECT_EQ(ok.purchaseRate, r("4.8"));
    EXPECT_TRUE(ok.saleRate.isZero());

    // No purchase-to-sale rate: no hint rather than 1/0.
    EXPECT_EQ(inverseHint(Rate()), QString());
    // 1 / 4.8 is 0.208333..., rounded to four places and then written with six, hence the two
    // closing zeros.
    EXPECT_EQ(inverseHint(r("4.8")), QStringLiteral("0.208300"));
    EXPECT_EQ(inverseHint(r("2")), QStringLiteral("0.500000"));
}

} // namespace
