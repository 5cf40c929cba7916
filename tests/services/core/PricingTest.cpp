// The pricing of a sold service: the "=" and "%" modes, sale, refund and
// void, the sale currency, rounding to three and four decimals, the tax
// total, and boxes the operator left empty or typed with thousands
// separators; the commission proposal on a test database.
#include "services/core/Pricing.h"
#include "support/CoreContext.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

using money::Amount;
using money::Rate;
using namespace services;

namespace {

Amount a(const char* text, int places = money::kMaxPlaces)
{
    return *Amount::parse(QString::fromLatin1(text), places);
}
Rate r(const char* text) { return *Rate::parse(QString::fromLatin1(text)); }

// The worked entries: base 100, vendor commission 10 %, vendor discount 5
// fixed, taxes 20, fixed vendor amount 3, agency extra 2 %, customer
// discount 1 fixed, all in one currency.
PricingInput worked(const QString& status)
{
    PricingInput in;
    in.status = status;
    in.baseFare = a("100");
    in.taxes = a("20");
    in.vendorCommission = {a("10"), Mode::Percent};
    in.vendorDiscount = {a("5"), Mode::Fixed};
    in.vendorFixed = a("3");
    in.customerExtra = {a("2"), Mode::Percent};
    in.customerDiscount = {a("1"), Mode::Fixed};
    in.purchaseCurrency = in.saleCurrency = QStringLiteral("LYD");
    in.purchaseRate = in.saleLocalRate = Rate::one();
    return in;
}

TEST(Pricing, TheModesAndTheStatuses)
{
    const struct {
        const char* status;
        bool modifyForm;
        const char *vendorDue, *customerDue, *netDue;
    } cases[] = {
        // 100 + 20 + 10 - 5 + 3 = 128; 128 + 2 - 1 + 5 - 3 = 131.
        {"NW", false, "128", "131", "131"},
        {"EX", false, "128", "131", "131"},
        {"MD", false, "128", "131", "131"},
        {"", false, "128", "131", "131"},
        // A void is priced as the boxes stand; its amounts are zeroed where
        // its status is chosen and where it is saved.
        {"VO", false, "128", "131", "131"},
        // A refund: 128 - 2 + 1 - 3 = 124; the modify form adds the fixed amount back.
        {"RF", false, "128", "124", "124"},
        {"RF", true, "128", "130", "130"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        PricingInput in = worked(QString::fromLatin1(c.status));
        in.modifyForm = c.modifyForm;
        const Pricing p = price(in);
        EXPECT_EQ(p.vendorCommission, a("10"));
        EXPECT_EQ(p.vendorDiscount, a("5"));
        EXPECT_EQ(p.customerExtra, a("2"));
        EXPECT_EQ(p.customerDiscount, a("1"));
        EXPECT_EQ(p.vendorDue, a(c.vendorDue));
        EXPECT_EQ(p.customerDue, a(c.customerDue));
        EXPECT_EQ(p.netDue, a(c.netDue));
        EXPECT_EQ(p.vendorDueLocal, a(c.vendorDue));
        EXPECT_EQ(p.netDueLocal, a(c.netDue));
        EXPECT_EQ(p.customerExtraLocal, a("2"));
        EXPECT_EQ(p.customerDiscountLocal, a("1"));
        EXPECT_EQ(p.vendorDue.places(), 3);
    }

    // Every mode on its own, on a base of 200: "%" of the base only, "=" as typed.
    const struct {
        Mode vc, vd, ce, cd;
        const char *vendorDue, *customerDue;
    } modes[] = {
        {Mode::Fixed, Mode::Fixed, Mode::Fixed, Mode::Fixed, "226", "232"},      // 200+20+10-5+1; +4-2+5-1
        {Mode::Percent, Mode::Fixed, Mode::Fixed, Mode::Fixed, "236", "242"},    // commission 20
        {Mode::Fixed, Mode::Percent, Mode::Fixed, Mode::Fixed, "221", "232"},    // vendor discount 10
        {Mode::Fixed, Mode::Fixed, Mode::Percent, Mode::Percent, "226", "234"},  // extra 8, discount 4
    };
    for (const auto& m : modes) {
        PricingInput in = worked(kSale);
        in.baseFare = a("200");
        in.vendorCommission = {a("10"), m.vc};
        in.vendorDiscount = {a("5"), m.vd};
        in.vendorFixed = a("1");
        in.customerExtra = {a("4"), m.ce};
        in.customerDiscount = {a("2"), m.cd};
        const Pricing p = price(in);
        EXPECT_EQ(p.vendorDue, a(m.vendorDue));
        EXPECT_EQ(p.customerDue, a(m.customerDue));
    }

    // A percentage applies to the base only: base 0 gives amounts of 0.
    PricingInput none = worked(kSale);
    none.baseFare = a("0");
    none.vendorFixed = a("0");
    none.vendorDiscount.mode = none.customerDiscount.mode = Mode::Percent;
    const Pricing p = price(none);
    EXPECT_TRUE(p.vendorCommission.isZero());
    EXPECT_TRUE(p.vendorDiscount.isZero());
    EXPECT_TRUE(p.customerExtra.isZero());
    EXPECT_TRUE(p.customerDiscount.isZero());
    EXPECT_EQ(p.vendorDue, a("20"));
}

// A refund's base and taxes are taken by their size: typed negative, as the
// money going back, they price as typed positive, percentages included. A
// sale's are not.
TEST(Pricing, ARefundsBaseIsTakenByItsSize)
{
    for (const bool modifyForm : {false, true})
        for (const bool negativeTaxes : {false, true}) {
            SCOPED_TRACE(std::string(modifyForm ? "modify form" : "registration") +
                         (negativeTaxes ? ", negative taxes" : ""));
            PricingInput positive = worked(kRefund);
            positive.modifyForm = modifyForm;
            positive.baseFare = a("100.125");
            PricingInput negative = positive;
            negative.baseFare = a("-100.125");
            if (negativeTaxes)
                negative.taxes = -positive.taxes;
            const Pricing p = price(positive), n = price(negative);
            EXPECT_EQ(n.vendorCommission, p.vendorCommission);
            EXPECT_EQ(n.customerExtra, p.customerExtra);
            EXPECT_EQ(n.vendorDue, p.vendorDue);
            EXPECT_EQ(n.customerDue, p.customerDue);
            EXPECT_EQ(n.netDue, p.netDue);
            EXPECT_EQ(n.netDueLocal, p.netDueLocal);
        }
    // Fare -500 and taxes -100 in the local currency: a refund of 600.
    PricingInput lyd;
    lyd.status = kRefund;
    lyd.baseFare = a("-500");
    lyd.taxes = a("-100");
    lyd.purchaseCurrency = lyd.saleCurrency = QStringLiteral("LYD");
    lyd.saleRate = lyd.purchaseRate = lyd.saleLocalRate = money::Rate::one();
    const Pricing p = price(lyd);
    EXPECT_EQ(p.vendorDue, a("600"));
    EXPECT_EQ(p.netDue, a("600"));
    EXPECT_EQ(p.vendorDueLocal, a("600"));
    EXPECT_EQ(p.netDueLocal, a("600"));
    PricingInput sale = worked(kSale);
    sale.baseFare = a("-100");
    // -100 + 20 - 10 (10 % of -100) - 5 + 3
    EXPECT_EQ(price(sale).vendorDue, a("-92"));
}

TEST(Pricing, TheSaleCurrencyAndTheLocalAmounts)
{
    const struct {
        const char* status;
        const char* sale;  // sale currency
        const char *netDue, *netDueLocal;
    } cases[] = {
        // Customer due 131 at sale rate 2, extra 4 and discount 1 in the sale currency.
        {"NW", "EUR", "265", "1285.250"},
        // Same currency: the sale-currency extra and discount do not exist.
        {"NW", "USD", "262", "1270.700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sale);
        PricingInput in = worked(QString::fromLatin1(c.status));
        in.purchaseCurrency = QStringLiteral("USD");
        in.saleCurrency = QString::fromLatin1(c.sale);
        in.saleRate = r("2");
        in.purchaseRate = r("4.85");
        in.saleLocalRate = r("4.85");
        in.saleExtra = a("4");
        in.saleDiscount = a("1");
        const Pricing p = price(in);
        EXPECT_EQ(p.netDue, a(c.netDue));
        EXPECT_EQ(p.netDueLocal, a(c.netDueLocal));
        EXPECT_EQ(p.vendorDueLocal, a("620.8"));  // 128 x 4.85
    }
    // A refund reverses the sale-currency amounts: 131 x 2 - 4 + 1.
    PricingInput rf = worked(kRefund);
    rf.baseFare = a("131");
    rf.taxes = rf.vendorFixed = a("0");
    rf.vendorCommission = rf.vendorDiscount = rf.customerExtra = rf.customerDiscount = {};
    rf.purchaseCurrency = QStringLiteral("USD");
    rf.saleCurrency = QStringLiteral("EUR");
    rf.saleRate = r("2");
    rf.saleExtra = a("4");
    rf.saleDiscount = a("1");
    EXPECT_EQ(price(rf).netDue, a("259"));
}

TEST(Pricing, RoundingAtThreeAndFourDecimals)
{
    const struct {
        int places;
        const char *commissionBox, *vendorDue, *netDue, *vendorDueLocal;
    } cases[] = {
        // 7.5 % of 1234.567 is 92.592525: kept exact as 92.5925, shown rounded.
        // Due to the vendor 1327.1595, sold at 4.8525: 6440.04147375, kept
        // at four places (6440.0415), then shown at three (6440.042); the
        // local vendor due is the shown due times the rate.
        {3, "92.593", "1327.160", "6440.042", "6440.044"},
        {4, "92.5925", "1327.1595", "6440.0415", "6440.0415"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places);
        PricingInput in;
        in.places = c.places;
        in.baseFare = a("1234.567");
        in.vendorCommission = {a("7.5"), Mode::Percent};
        in.purchaseCurrency = QStringLiteral("USD");
        in.saleCurrency = QStringLiteral("LYD");
        in.saleRate = r("4.8525");
        in.purchaseRate = r("4.8525");
        in.saleLocalRate = Rate::one();
        const Pricing p = price(in);
        EXPECT_EQ(p.vendorCommission, a("92.5925"));
        EXPECT_EQ(p.vendorCommissionBox.toString(), QString::fromLatin1(c.commissionBox));
        EXPECT_EQ(p.vendorDue.toString(), QString::fromLatin1(c.vendorDue));
        EXPECT_EQ(p.netDue.toString(), QString::fromLatin1(c.netDue));
        EXPECT_EQ(p.vendorDueLocal.toString(), QString::fromLatin1(c.vendorDueLocal));
        EXPECT_EQ(p.netDueLocal, p.netDue);
    }
}

TEST(Pricing, BoxesAsTyped)
{
    // An empty box, a grouped amount, a total typed "0": no crash, exact values.
    const struct {
        const char* text;
        const char* value;  // nullptr: no number
    } amounts[] = {
        {"", "0"},        {"   ", "0"},        {"0", "0"},     {"0.000", "0"},       {"1,250.5", "1250.5"},
        {"1,2,5,0", nullptr}, {"1,2,3", nullptr}, {"12,50", nullptr}, {"1,250,000.5", "1250000.5"}, {" 12 ", "12"},
        {"1234567890123", "1234567890123"}, {"12345678901234", nullptr}, {"99999999999999.5", nullptr}, {"-3.25", "-3.25"}, {".5", "0.5"},      {".", nullptr},
        {"12a", nullptr}, {"1.2.3", nullptr},
    };
    for (const auto& c : amounts) {
        SCOPED_TRACE(c.text);
        const std::optional<Amount> v = readAmount(QString::fromLatin1(c.text));
        ASSERT_EQ(v.has_value(), c.value != nullptr);
        if (v) {
            EXPECT_EQ(*v, a(c.value));
        }
    }
    EXPECT_EQ(readAmount(QStringLiteral("0")).value().isZero(), true);
    EXPECT_EQ(readRate(QStringLiteral("")).value(), Rate());
    EXPECT_EQ(readRate(QStringLiteral("1,000.5")).value(), r("1000.5"));
    EXPECT_FALSE(readRate(QStringLiteral("x")).has_value());
    EXPECT_FALSE(readRate(QStringLiteral("4,85")).has_value());
    // A refusal names the box, and tells a too large amount apart.
    EXPECT_EQ(badAmountMessage(boxCaption(QStringLiteral("CE1")), QStringLiteral("12345678901234")),
              QStringLiteral("المبلغ في خانة \"اساسي مزود\" اكبر من المسموح به"));
    EXPECT_EQ(badAmountMessage(boxCaption(QStringLiteral("CE5")), QStringLiteral("1,2,3")),
              QStringLiteral("'1,2,3' قيمة غير صحيحة في خانة \"تخفيض للعميل\""));

    BoxTexts b;
    b.baseFare = QStringLiteral("1,000");
    b.taxes = QStringLiteral("");
    b.vendorCommission = QStringLiteral("10");
    b.vendorCommissionMode = QStringLiteral("%");
    b.customerDiscountMode = QStringLiteral("=");
    b.saleRate = QStringLiteral("1.000000");
    b.purchaseRate = QStringLiteral("1");
    b.saleLocalRate = QStringLiteral("1");
    PricingInput in;
    EXPECT_EQ(readBoxes(b, in), QString());
    EXPECT_EQ(in.baseFare, a("1000"));
    EXPECT_TRUE(in.taxes.isZero());
    EXPECT_EQ(in.vendorCommission.mode, Mode::Percent);
    EXPECT_EQ(in.customerDiscount.mode, Mode::Fixed);
    EXPECT_EQ(price(in).vendorDue, a("1100"));

    b.customerExtra = QStringLiteral(".");
    b.saleRate = QStringLiteral("abc");
    EXPECT_EQ(readBoxes(b, in), QStringLiteral("CE4"));

    EXPECT_EQ(modeOfCaption(QStringLiteral("%")), Mode::Percent);
    EXPECT_EQ(modeOfCaption(QStringLiteral("=")), Mode::Fixed);
    EXPECT_EQ(kindOf(Mode::Percent), 1);
    EXPECT_EQ(captionOf(Mode::Fixed), QStringLiteral("="));
}

TEST(Pricing, TheTaxTotalAndTheTransactionTotal)
{
    const Taxes t{a("1"), a("2"), a("3"), a("4"), a("5"), a("6"), a("7")};
    EXPECT_EQ(taxTotal(t, kSale, 3), a("28"));
    EXPECT_EQ(taxTotal(t, kRefund, 3), a("16"));
    EXPECT_EQ(taxTotal(t, kRefund, 3, true), a("2"));
    const Taxes negative{a("-1"), a("-2"), a("-3"), a("-4"), a("-5"), a("6"), a("7")};
    EXPECT_EQ(taxTotal(negative, kRefund, 3, true), a("2"));

    EXPECT_EQ(taxesFromTotal(kSale, a("150"), a("120"), a("0")), a("30"));
    EXPECT_EQ(taxesFromTotal(kRefund, a("150"), a("120"), a("0")), std::nullopt);
    EXPECT_EQ(taxesFromTotal(kSale, a("150"), a("120"), a("5")), std::nullopt);
    EXPECT_EQ(taxesFromTotal(kSale, a("0"), a("120"), a("0")), std::nullopt);
    EXPECT_EQ(taxesFromTotal(kSale, a("150"), a("0"), a("0")), std::nullopt);
}

class CommissionProposalTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("prc"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, officecomm, agentcomm, domcomm, "
                            "domagentcomm) VALUES (7, 'الليبية', '211011001', 7, 5, 3, 2)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, nocomm) VALUES "
                            "('12', 'النخيل', '113011001', 0), ('13', 'الواحة', '113011002', 1), "
                            "('14', 'السلام', '113011003', 0)"));
        exec(QStringLiteral("INSERT INTO spcomm (Vglaccno, Agencygl, AgencyComm) VALUES "
                            "('211011001', '113011003', 4.5)"));
        exec(QStringLiteral("INSERT INTO extspcomm (vendorid, airlineid, VendorComm) VALUES "
                            "('211011001', '148', 9)"));
    }
};

TEST_F(CommissionProposalTest, TheVendorsAndTheCustomersRates)
{
    const struct {
        const char *carrier, *customer;
        bool domestic;
        const char* vendorDiscount;
        bool vendorPercent, customerProposed;
        const char* customerDiscount;
        Mode customerMode;
    } cases[] = {
        {"148", "113011001", false, "9", true, false, "0", Mode::Fixed},  // the carrier's special rate wins
        {"", "113011001", false, "7", true, true, "5", Mode::Percent},
        {"", "113011001", true, "3", true, true, "2", Mode::Percent},
        {"", "113011002", false, "7", true, true, "0", Mode::Fixed},     // no commission
        {"", "999", false, "7", true, true, "0", Mode::Fixed},           // customer not found
        {"", "113011003", false, "7", true, true, "4.5", Mode::Percent},  // special customer rate
        {"", "113011003", true, "3", true, true, "2", Mode::Percent},    // not for domestic
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.carrier) + "/" + c.customer);
        const CommissionProposal p = proposeCommissions(ctx, QStringLiteral("211011001"), QString::fromLatin1(c.carrier),
                                                        QString::fromLatin1(c.customer), c.domestic);
        EXPECT_EQ(p.vendorDiscount, a(c.vendorDiscount));
        EXPECT_EQ(p.vendorDiscountMode.has_value(), c.vendorPercent);
        EXPECT_EQ(p.customerProposed, c.customerProposed);
        EXPECT_EQ(p.customerDiscount.value, a(c.customerDiscount));
        EXPECT_EQ(p.customerDiscount.mode, c.customerMode);
    }
    // An unknown vendor proposes nothing, and a zero leaves the vendor button alone.
    const CommissionProposal none =
        proposeCommissions(ctx, QStringLiteral("299"), QString(), QStringLiteral("113011001"), false);
    EXPECT_TRUE(none.vendorDiscount.isZero());
    EXPECT_FALSE(none.vendorDiscountMode.has_value());
    EXPECT_EQ(none.customerDiscount.mode, Mode::Fixed);
}

} // namespace
