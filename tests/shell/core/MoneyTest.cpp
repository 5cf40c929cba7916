/*
 * Checks the fixed-point arithmetic behind amounts and exchange rates: reading text, computing,
 * and writing text back. Amounts carry their own number of decimals, up to four, while rates hold
 * six. Results that need more digits than they may keep are rounded half away from zero, so the
 * tables favour values lying exactly on a half. Typed text that does not parse gives an empty
 * optional, whereas bad server text, a zero divisor, an overflow or a loss of digits throws.
 * Expected values are mostly compared as text, which also pins the trailing zeros.
 */
#include "shell/core/Money.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using money::Amount;
using money::Rate;

namespace {

// One typed text with the places it is parsed at. Grouping is off unless a row turns it on, so the
// same "1,250.5" appears once refused and once accepted.
struct ParseCase {
    const char* text;
    int places;
    const char* expected;  // nullptr: refused
    bool grouping = false;
};

TEST(Money, ParsesTypedAmountsRoundingHalfAwayFromZero)
{
    // Halves move away from zero on both sides: 100.0005 at 3 places gives 100.001 and -100.0005
    // gives -100.001. With grouping allowed, commas must still cut off groups of three digits, so
    // "12,50.5" and "1,2500" are refused. An exponent and Arabic-Indic digits are refused as typed
    // input.
    const ParseCase cases[] = {
        {"100.0001", 4, "100.0001"},
        {"100.0001", 3, "100.000"},
        {"100.0005", 3, "100.001"},
        {"-100.0005", 3, "-100.001"},
        {"1.9996", 3, "2.000"},
        {".5", 0, "1"},
        {"-.5", 0, "-1"},
        {"0.49", 0, "0"},
        {"12", 2, "12.00"},
        {"  7.25  ", 1 + 1, "7.25"},
        {"+3", 3, "3.000"},
        {"99999999999999.9999", 4, "99999999999999.9999"},
        {"999999999999999", 4, nullptr},  // fifteen whole digits do not fit the columns
        {"", 3, nullptr},
        {".", 3, nullptr},
        {"1.2.3", 3, nullptr},
        {"12a", 3, nullptr},
        {"1,250.5", 3, nullptr},
        {"1,250.5", 3, "1250.500", true},
        {"12,50.5", 3, nullptr, true},
        {"1,2500", 3, nullptr, true},
        {"١٢", 3, nullptr},
        {"1e3", 3, nullptr},
    };
    for (const ParseCase& c : cases) {
        money::ParseOptions o;
        o.allowGrouping = c.grouping;
        const std::optional<Amount> a = Amount::parse(QString::fromUtf8(c.text), c.places, o);
        // A refused case ends here, since the checks below dereference the optional.
        if (!c.expected) {
            EXPECT_FALSE(a.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(a.has_value()) << c.text;
        EXPECT_EQ(a->toString(), QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(a->places(), c.places) << c.text;
    }
    // Blank text is refused by default, like the empty row in the table; emptyIsZero turns it into
    // zero.
    EXPECT_TRUE(Amount::parse(QStringLiteral(" "), 3, {.allowGrouping = false, .emptyIsZero = true})->isZero());
}

// Unlike parse, fromDecimalText accepts an exponent, takes empty text as zero, and throws on text
// that is no number.
TEST(Money, ReadsServerDecimalTextExactly)
{
    EXPECT_EQ(Amount::fromDecimalText(QStringLiteral("100.0001")).toString(), QStringLiteral("100.0001"));
    EXPECT_EQ(Amount::fromDecimalText(QStringLiteral("2.675"), 2).toString(), QStringLiteral("2.68"));  // 2.675 is 2.67499.. as a double
    EXPECT_EQ(Amount::fromDecimalText(QStringLiteral("1.5e-3"), 4).toString(), QStringLiteral("0.0015"));
    EXPECT_EQ(Amount::fromDecimalText(QStringLiteral("1.25E2"), 2).toString(), QStringLiteral("125.00"));
    EXPECT_TRUE(Amount::fromDecimalText(QString()).isZero());
    EXPECT_TRUE(Amount::of(QVariant()).isZero());
    EXPECT_THROW(Amount::fromDecimalText(QStringLiteral("abc")), std::invalid_argument);
    EXPECT_EQ(Amount::fromDouble(0.1 + 0.2, 4).toString(), QStringLiteral("0.3000"));
    // The double nearest 1.0005 lies slightly below it, so plain rounding of the binary value
    // would give 1.000; fromDouble must still reach 1.001.
    EXPECT_EQ(Amount::fromDouble(1.0005, 3).toString(), QStringLiteral("1.001"));
    EXPECT_THROW(Amount::fromDouble(std::numeric_limits<double>::quiet_NaN(), 3), std::invalid_argument);
}

TEST(Money, SumsAndComparesExactlyAcrossPlaces)
{
    const Amount debit = *Amount::parse(QStringLiteral("100.0001"), 4);
    // 60.0002 + 40.0002 is 100.0004, which differs from the debit by 0.0003. At three places both
    // sides would read 100.000 and the difference would vanish.
    const Amount credit = *Amount::parse(QStringLiteral("60.0002"), 4) + *Amount::parse(QStringLiteral("40.0002"), 4);
    EXPECT_NE(debit, credit);
    EXPECT_EQ((credit - debit).toString(), QStringLiteral("0.0003"));
    // Equality goes by value, not by places: 1250500 minor units at 3 places equal 1250.5 parsed
    // at 4.
    EXPECT_EQ(Amount::fromMinor(1250500, 3), *Amount::parse(QStringLiteral("1250.5"), 4));
    EXPECT_LT(Amount::fromMinor(-1, 4), Amount());
    EXPECT_EQ(Amount::fromMinor(1250500, 3).minor(), 1250500);
    // A sum takes the larger number of places of its two operands, so 5 + 0.005 keeps three.
    EXPECT_EQ((Amount::fromMinor(5, 0) + Amount::fromMinor(5, 3)).places(), 3);
    EXPECT_EQ(Amount::fromMinor(12345, 4).rounded(2).toString(), QStringLiteral("1.23"));
    EXPECT_EQ(Amount::fromMinor(-12350, 4).rounded(2).toString(), QStringLiteral("-1.24"));
    // at() refuses to drop digits that are not zero, here the 45 of 1.2345; rounded() is the call
    // that may lose them.
    EXPECT_THROW(Amount::fromMinor(12345, 4).at(2), std::logic_error);
    EXPECT_THROW(Amount::fromInt(1, 5), std::invalid_argument);
    // Adding past the 64-bit limit throws instead of wrapping round.
    EXPECT_THROW(Amount::fromUnits(std::numeric_limits<qint64>::max()) + Amount::fromUnits(1), std::overflow_error);
}

TEST(Money, MultipliesAndDividesByRates)
{
    // The amount is parsed at four places in each case, and places applies to the product alone:
    // 100.0001 x 4.8525 is 485.25048525, kept as 485.2505. In the last row, ten-thousandths times
    // millionths make about 1e24, beyond 64 bits, though the result itself fits.
    struct Case {
        const char* amount;
        const char* rate;
        int places;
        const char* product;
    } cases[] = {
        {"100", "4.8525", 3, "485.250"},
        {"100.0001", "4.8525", 4, "485.2505"},
        {"0.001", "0.5", 3, "0.001"},     // 0.0005 rounds away from zero
        {"-0.001", "0.5", 3, "-0.001"},
        {"1234.567", "1", 2, "1234.57"},
        {"99999999999.999", "1000", 3, "99999999999999.000"},
    };
    for (const Case& c : cases) {
        const Amount a = *Amount::parse(QString::fromUtf8(c.amount), 4);
        const Rate r = *Rate::parse(QString::fromUtf8(c.rate));
        EXPECT_EQ(a.times(r, c.places).toString(), QString::fromUtf8(c.product)) << c.amount << " x " << c.rate;
    }
    EXPECT_EQ(Amount::fromInt(100, 3).dividedBy(*Rate::parse(QStringLiteral("3")), 3).toString(), QStringLiteral("33.333"));
    // A default Rate is zero, so it cannot divide.
    EXPECT_THROW(Amount::fromInt(1).dividedBy(Rate(), 3), std::domain_error);
    // scaled multiplies by a fraction: 200 x 15 / 100 is 30. In the next check half of 0.001 is
    // 0.0005, which rounds up to 0.001.
    EXPECT_EQ(Amount::fromInt(200, 3).scaled(15, 100).toString(), QStringLiteral("30.000"));
    EXPECT_EQ(Amount::fromMinor(1, 3).scaled(1, 2).toString(), QStringLiteral("0.001"));
}

TEST(Money, RatesKeepSixDecimals)
{
    EXPECT_EQ(Rate::parse(QStringLiteral("4.8525"))->toString(), QStringLiteral("4.852500"));
    // Half a millionth rounds up to one micro, the smallest step a rate can hold.
    EXPECT_EQ(Rate::parse(QStringLiteral("0.0000005"))->micros(), 1);
    EXPECT_EQ(Rate::parse(QStringLiteral("3"))->reciprocal().toString(), QStringLiteral("0.333333"));
    EXPECT_EQ(Rate::parse(QStringLiteral("1.5"))->reciprocal().toString(), QStringLiteral("0.666667"));
    EXPECT_EQ(Rate::one().toString(), QStringLiteral("1.000000"));
    EXPECT_FALSE(Rate::parse(QStringLiteral("x")).has_value());
    EXPECT_THROW(Rate().reciprocal(), std::domain_error);
    EXPECT_EQ(Rate::fromDouble(4.85).toString(), QStringLiteral("4.850000"));
}

TEST(Money, FormatsWithTheFormsMasks)
{
    // In a mask, a 0 forces a digit and a # lets it drop: 0.5 shows as ".500" under "###.000", and
    // 2.5 stays "2.5" under "0.##". The decimals of the mask set the rounding, so 1250.5 under "0"
    // gives 1251. A value that rounds to zero loses its minus sign, as -0.0004 does under "0.000".
    struct Case {
        const char* value;
        const char* mask;
        const char* text;
    } cases[] = {
        {"1250.5", "###,###,##0.000", "1,250.500"},
        {"0", "###,###,##0.000", "0.000"},
        {"-75", "###,###,##0.000", "-75.000"},
        {"0.5", "###,###,###.000", ".500"},
        {"-0.25", "###,###,###.000", "-.250"},
        {"0", "###,###,###.000", ".000"},
        {"1250.5", "0.000", "1250.500"},
        {"1250.5", "0.00", "1250.50"},
        {"1250.5", "0", "1251"},
        {"1234567.0001", "#,##0.0000", "1,234,567.0001"},
        {"1234567.0001", "#,##0.000", "1,234,567.000"},
        {"2.5", "0.##", "2.5"},
        {"-0.0004", "0.000", "0.000"},
        {"1.25", "0.000000", "1.250000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Amount::fromDecimalText(QString::fromUtf8(c.value)).format(QString::fromUtf8(c.mask)),
                  QString::fromUtf8(c.text))
            << c.value << " " << c.mask;
    EXPECT_EQ(Amount::fromMinor(-123456789, 3).formatted(true), QStringLiteral("-123,456.789"));
}

// The decimals of a format are counted but capped at four, the most an Amount holds, so "0.000000"
// gives 4. An empty format falls back to 3.
TEST(Money, CompanyFormatsGiveTheirPlaces)
{
    EXPECT_EQ(money::placesOf(QStringLiteral("0")), 0);
    EXPECT_EQ(money::placesOf(QStringLiteral("0.00")), 2);
    EXPECT_EQ(money::placesOf(QStringLiteral("0.000")), 3);
    EXPECT_EQ(money::placesOf(QStringLiteral("0.0000")), 4);
    EXPECT_EQ(money::placesOf(QStringLiteral("0.000000")), 4);
    EXPECT_EQ(money::placesOf(QString()), 3);
    // formatOf and placesOf must undo each other for every number of places from 0 to 4.
    for (int p = 0; p <= 4; ++p)
        EXPECT_EQ(money::placesOf(money::formatOf(p)), p);
}

} // namespace
