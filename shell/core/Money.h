// Money: one exact type for amounts and one for exchange rates.
//
// An Amount is held in whole ten-thousandths (the most decimals a company
// can keep) together with the number of decimals it is kept at (0 to 4, the
// company's setting). Amounts are parsed from what the operator typed or
// from the decimal text the server sends, rounded half away from zero on
// their decimal digits, and never pass through a binary float. A Rate is
// held in whole millionths, as the rate columns keep it.
//
// Sums and comparisons are exact. A double may come in only where a
// routine is specified with a float argument, and then once, through its
// shortest decimal text (Amount::fromDouble).
#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <optional>

namespace vdb {
class Field;
}

namespace money {

// The most decimals a company can keep; every amount column holds them.
inline constexpr int kMaxPlaces = 4;
// Rates are kept with six decimals.
inline constexpr int kRatePlaces = 6;
// The most whole digits an amount column (DECIMAL(18,4)) holds.
inline constexpr int kMaxWholeDigits = 14;

// Decimal places of a company's number format ("0.000" gives 3, "0" gives 0),
// limited to 0..4. An empty or unreadable format gives 3, the program's
// default.
int placesOf(const QString& format);
// The company's format for a number of places: 0 "0", 2 "0.00", 3 "0.000".
QString formatOf(int places);

class Rate;

// How typed text is read.
struct ParseOptions {
    bool allowGrouping = false;  // "1,250.5": commas between groups of three
    bool emptyIsZero = false;    // "" (or only blanks) reads as 0
};

class Amount {
public:
    constexpr Amount() = default;

    // From whole ten-thousandths (1250.5 is 12505000).
    static Amount fromUnits(qint64 units, int places = kMaxPlaces);
    // From whole minor units at `places` (1250500 at 3 places is 1250.500).
    static Amount fromMinor(qint64 minor, int places);
    static Amount fromInt(qint64 whole, int places = kMaxPlaces);

    // Reads an amount as typed: optional sign, digits, at most one decimal
    // point (also a bare ".5"); rounded half away from zero to `places`.
    // nullopt for any other text and for more than kMaxWholeDigits whole
    // digits.
    static std::optional<Amount> parse(const QString& text, int places, ParseOptions options = {});
    // The decimal text of a DECIMAL column (or any exact decimal text, an
    // exponent included), rounded to `places`; NULL and "" read as 0.
    // Throws std::invalid_argument for text that is not a number.
    static Amount fromDecimalText(const QString& text, int places = kMaxPlaces);
    static Amount of(const vdb::Field& field, int places = kMaxPlaces);
    static Amount of(const QVariant& value, int places = kMaxPlaces);
    // Only where a routine takes a float: the value's shortest decimal text,
    // then rounded to `places`. NaN and infinities throw std::invalid_argument.
    static Amount fromDouble(double value, int places);

    qint64 units() const { return units_; }
    // Whole minor units at places() ("1250.500" at 3 places is 1250500).
    qint64 minor() const;
    int places() const { return places_; }

    // The same value kept at `places`, rounded half away from zero.
    Amount rounded(int places) const;
    // Kept at `places` without changing the value; only when it has no
    // more decimals than that (std::logic_error otherwise).
    Amount at(int places) const;

    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }
    int sign() const { return units_ < 0 ? -1 : units_ > 0 ? 1 : 0; }
    Amount abs() const { return units_ < 0 ? -*this : *this; }

    // amount × rate at `places`, rounded half away from zero.
    Amount times(const Rate& rate, int places) const;
    Amount times(const Rate& rate) const { return times(rate, places_); }
    // amount ÷ rate at `places`, rounded half away from zero; a zero rate
    // throws std::domain_error.
    Amount dividedBy(const Rate& rate, int places) const;
    // A share: amount × numerator / denominator at places(), rounded half
    // away from zero (percentages: times(15, 100)).
    Amount scaled(qint64 numerator, qint64 denominator) const;

    // Plain text at places(): "1250.500", "-75", "0.0001". What is written to
    // the database and bound to parameters.
    QString toString() const;
    QVariant toVariant() const { return toString(); }
    // "1,250.500" grouped, or as toString().
    QString formatted(bool grouped) const;
    // A number mask as the forms write them: '0' a digit always shown, '#' a
    // digit shown when needed, ',' anywhere in the whole part groups by
    // three, '.' the decimal point; the value is rounded to the mask's
    // decimals. "###,###,##0.000" gives "1,250.500", "###,###,###.000" gives
    // ".500", "0.00" gives "1250.50".
    QString format(const QString& mask) const;
    // For display and charts only; never for a sum or a comparison.
    double toDouble() const;

    Amount operator-() const { return Amount(-units_, places_); }
    Amount& operator+=(const Amount& o);
    Amount& operator-=(const Amount& o);
    friend Amount operator+(Amount a, const Amount& b) { return a += b; }
    friend Amount operator-(Amount a, const Amount& b) { return a -= b; }
    Amount operator*(qint64 n) const;

    // Values compare exactly, whatever their places.
    friend bool operator==(const Amount& a, const Amount& b) { return a.units_ == b.units_; }
    friend std::strong_ordering operator<=>(const Amount& a, const Amount& b) { return a.units_ <=> b.units_; }

private:
    constexpr Amount(qint64 units, int places) : units_(units), places_(places) {}
    qint64 units_ = 0;
    int places_ = kMaxPlaces;
};

class Rate {
public:
    constexpr Rate() = default;
    static Rate fromMicros(qint64 micros);
    static Rate one() { return fromMicros(1000000); }
    // "4.8525", "1": optional sign, digits, one decimal point; rounded half
    // away from zero to six decimals. nullopt for any other text.
    static std::optional<Rate> parse(const QString& text, ParseOptions options = {});
    // The same, rounded half away from zero to `places` (0 to 6) straight
    // from the typed digits, for forms that take fewer decimals.
    static std::optional<Rate> parse(const QString& text, int places, ParseOptions options = {});
    // A rate column's text (NULL and "" read as 0); std::invalid_argument
    // for text that is not a number.
    static Rate fromDecimalText(const QString& text);
    static Rate of(const vdb::Field& field);
    static Rate of(const QVariant& value);
    static Rate fromDouble(double value);

    qint64 micros() const { return micros_; }
    bool isZero() const { return micros_ == 0; }
    bool isPositive() const { return micros_ > 0; }
    // 1 ÷ rate, six decimals, rounded half away from zero; std::domain_error
    // for a zero rate.
    Rate reciprocal() const;

    // "4.852500": always six decimals, no grouping.
    QString toString() const;
    QVariant toVariant() const { return toString(); }
    double toDouble() const;

    friend bool operator==(const Rate& a, const Rate& b) { return a.micros_ == b.micros_; }
    friend std::strong_ordering operator<=>(const Rate& a, const Rate& b) { return a.micros_ <=> b.micros_; }

private:
    constexpr explicit Rate(qint64 micros) : micros_(micros) {}
    qint64 micros_ = 0;
};

// Printing in test failures.
void PrintTo(const Amount& a, std::ostream* os);
void PrintTo(const Rate& r, std::ostream* os);

} // namespace money

Q_DECLARE_METATYPE(money::Amount)
Q_DECLARE_METATYPE(money::Rate)
