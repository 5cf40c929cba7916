/*
 * Does decimal arithmetic on whole numbers: an Amount counts ten-thousandths and remembers how
 * many decimals it keeps, a Rate counts millionths. Text, database fields and doubles are all read
 * as decimal digits, so the reading adds no binary rounding of its own. Products and quotients are
 * worked out in 128 bits, rounded once by divRound() and narrowed by checked(), which throws
 * instead of wrapping. An Amount's units stay a multiple of the step of its decimals, and minor()
 * and the text output rely on that. The parse() functions answer bad text with nothing, while the
 * fromDecimalText() functions throw.
 */
#include "shell/core/Money.h"

#include "platform/db/Db.h"

#include <QLocale>

#include <cmath>
#include <ostream>
#include <stdexcept>

namespace money {

namespace {

using i128 = __int128;

// Integer powers keep the scaling exact; zero or a negative n gives 1, so callers check their
// decimals first.
constexpr qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Refuses a count out of range rather than moving it into range: 5 throws, it does not become 4.
// The count is returned so that the check can stand inside a constructor call.
int clampPlaces(int places)
{
    if (places < 0 || places > kMaxPlaces)
        throw std::invalid_argument("an amount keeps 0 to 4 decimals, not " + std::to_string(places));
    return places;
}

// value / divisor rounded half away from zero.
i128 divRound(i128 value, i128 divisor)
{
    // Moving the sign to the value leaves a positive divisor for the half test below. Callers keep
    // a zero divisor out.
    if (divisor < 0) {
        value = -value;
        divisor = -divisor;
    }
    const bool negative = value < 0;
    i128 mag = negative ? -value : value;
    i128 q = mag / divisor;
    // Twice the remainder is set against the divisor, so no half is needed: 25 / 10 leaves 5, 10
    // >= 10, giving 3, and -25 / 10 gives -3.
    if ((mag % divisor) * 2 >= divisor)
        ++q;
    return negative ? -q : q;
}

qint64 checked(i128 v)
{
    if (v > i128(std::numeric_limits<qint64>::max()) || v < i128(std::numeric_limits<qint64>::min()))
        throw std::overflow_error("amount out of range");
    return qint64(v);
}

// The number still as digits, before any rounding. A zero whole part is empty: "0.50" becomes
// whole "" and frac "50".
struct Decimal {
    bool negative = false;
    QString whole;  // digits, leading zeros removed
    QString frac;   // digits as written
};

// Optional sign, digits (grouped by commas when allowed), an optional
// decimal point with digits, and, when `exponent`, an "e±n" suffix folded
// into the digits.
std::optional<Decimal> readDecimal(const QString& text, bool grouping, bool exponent)
{
    const QString t = text.trimmed();
    Decimal d;
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        d.negative = t[i] == u'-';
        ++i;
    }
    QString whole;
    int sinceComma = -1;  // digits since the last comma; -1 before any comma
    bool sawComma = false;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            whole += c;
            if (sawComma)
                ++sinceComma;
        } else if (grouping && c == u',' && !whole.isEmpty()) {
            // A group between two commas must have three digits: "1,23,456" is refused.
            if (sawComma && sinceComma != 3)
                return std::nullopt;
            // The group before the first comma has one to three digits: "1234,567" is refused.
            if (!sawComma && whole.size() > 3)
                return std::nullopt;
            sawComma = true;
            sinceComma = 0;
        } else {
            break;
        }
        ++i;
    }
    // The last group is checked here, as no comma follows it. "1,25" is thus refused rather than
    // read as 125.
    if (sawComma && sinceComma != 3)
        return std::nullopt;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            d.frac += t[i++];
    }
    // Either side of the point may be missing, as in ".5" or "5.", but not both.
    if (whole.isEmpty() && d.frac.isEmpty())
        return std::nullopt;
    if (exponent && i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
            expNeg = t[i] == u'-';
            ++i;
        }
        int e = 0;
        int digits = 0;
        // Four digits cap the exponent at 9999 and with it the zeros added below; a fifth digit
        // stays unread and the text is refused at the end.
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && digits < 4) {
            e = e * 10 + (t[i++].unicode() - u'0');
            ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        QString all = whole + d.frac;
        // The exponent moves the point within the joined digits. "1.25e-3" has digits "125" and
        // point 1 - 3 = -2, so two zeros go in front and the fraction is "00125"; "1.5e3" has
        // point 4 and is padded to "1500".
        int point = whole.size() + (expNeg ? -e : e);
        if (point < 0) {
            all = QString(-point, u'0') + all;
            point = 0;
        }
        if (point > all.size())
            all += QString(point - all.size(), u'0');
        whole = all.left(point);
        d.frac = all.mid(point);
    }
    // Whatever was not read, such as a letter or a second point, refuses the whole text.
    if (i != t.size())
        return std::nullopt;
    // Leading zeros go so that the later limits on whole digits count only the significant ones.
    int lead = 0;
    while (lead < whole.size() && whole[lead] == u'0')
        ++lead;
    d.whole = whole.mid(lead);
    return d;
}

// The decimal as whole ten-thousandths rounded to `places`; nullopt past
// kMaxWholeDigits whole digits.
std::optional<qint64> unitsOf(const Decimal& d, int places)
{
    // The length is checked before converting, because toLongLong() answers 0 on overflow, which
    // would pass for a real zero.
    if (d.whole.size() > kMaxWholeDigits)
        return std::nullopt;
    qint64 whole = d.whole.isEmpty() ? 0 : d.whole.toLongLong();
    qint64 minor = whole * pow10(places);
    // "12.345" at 2 places starts from 1200, adds 30 and 4, and the next digit 5 makes 1235;
    // scaled by 100 that is 123500 units.
    for (int k = 0; k < places; ++k)
        minor += (k < d.frac.size() ? d.frac[k].unicode() - u'0' : 0) * pow10(places - 1 - k);
    // Only the first dropped digit matters. The sign is applied afterwards, so halves go away from
    // zero, and a carry runs into the whole part: 0.999 at 2 places is 1.00.
    if (d.frac.size() > places && d.frac[places] >= u'5')
        ++minor;
    const qint64 units = minor * pow10(kMaxPlaces - places);
    return d.negative ? -units : units;
}

QString group(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int k = 0; k < n; ++k) {
        // A comma goes where the digits left are a multiple of three: "1234567" gets one before k
        // = 1 and k = 4. The input must carry no sign, which would be counted as a digit.
        if (k > 0 && (n - k) % 3 == 0)
            out += u',';
        out += digits[k];
    }
    return out;
}

// |minor| at `places` as whole and fraction digit texts.
void split(qint64 minor, int places, QString& whole, QString& frac)
{
    // The lowest qint64 has no positive counterpart, so one is added before negating and given
    // back unsigned: -5 becomes 4 + 1.
    const quint64 mag = minor < 0 ? quint64(-(minor + 1)) + 1 : quint64(minor);
    const quint64 p = quint64(pow10(places));
    whole = QString::number(mag / p);
    // Padding restores the zeros lost in the remainder: 1205 at 2 places gives "12" and "05".
    frac = places > 0 ? QString::number(mag % p).rightJustified(places, u'0') : QString();
}

QString shortest(double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("not a finite number");
    // The shortest digits that read back as the same double: 0.1 gives "0.1", not its long binary
    // expansion. Small or large values come with an exponent, which fromDecimalText() accepts.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The plain decimal text a DECIMAL column sends ("-1250.5000"), read
// straight from its bytes into whole and fraction digits kept at `places`,
// rounded half away from zero on the next digit as readDecimal/unitsOf do.
// Anything else (spaces, exponents, too many digits) returns nothing and is
// read the long way.
std::optional<qint64> plainMinor(QByteArrayView t, int places, int maxWhole)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    qint64 kept = 0;
    int whole = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        // Leading zeros count here, unlike in readDecimal(); a text too long only because of them
        // is left to the slow path.
        if (++whole > maxWhole)
            return std::nullopt;
        kept = kept * 10 + (t[i++] - '0');
    }
    int taken = 0;
    bool up = false, any = whole > 0;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            // Digits up to `places` join the number, the next one decides the rounding, and later
            // ones are only checked to be digits.
            if (taken < places)
                kept = kept * 10 + (t[i] - '0');
            else if (taken == places)
                up = t[i] >= '5';
            ++taken;
            any = true;
            ++i;
        }
    }
    if (i != n || !any)
        return std::nullopt;
    // Missing decimals are filled with zeros: "1.5" at 3 places holds 15 after one digit and
    // becomes 1500.
    for (; taken < places; ++taken)
        kept *= 10;
    if (up)
        ++kept;
    return negative ? -kept : kept;
}

// Digits of |value| at `places`, written from the end of `buf`; returns
// where they begin.
int writeFixed(char* buf, int end, qint64 value, int places, bool negative)
{
    quint64 mag = value < 0 ? quint64(-(value + 1)) + 1 : quint64(value);
    const quint64 p = quint64(pow10(places));
    quint64 whole = mag / p, frac = mag % p;
    for (int k = 0; k < places; ++k) {
        buf[--end] = char('0' + frac % 10);
        frac /= 10;
    }
    if (places > 0)
        buf[--end] = '.';
    // Runs at least once, so that a value below one still gets its "0" before the point.
    do {
        buf[--end] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative)
        buf[--end] = '-';
    return end;
}

} // namespace

// Reads the number of decimals from a display mask: "#,##0.00" gives 2, "0" gives 0, and more than
// four placeholders give 4. An empty mask, or one with neither point nor placeholder, falls back
// to 3.
int placesOf(const QString& format)
{
    const QString f = format.trimmed();
    if (f.isEmpty())
        return 3;
    const int dot = f.indexOf(u'.');
    if (dot < 0)
        return f.contains(u'0') || f.contains(u'#') ? 0 : 3;
    int n = 0;
    for (int i = dot + 1; i < f.size() && (f[i] == u'0' || f[i] == u'#'); ++i)
        ++n;
    return std::min(n, kMaxPlaces);
}

// The plainest mask for a count of decimals; placesOf() reads the same count back from it.
QString formatOf(int places)
{
    clampPlaces(places);
    return places == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(places, u'0');
}

// ---- Amount

Amount Amount::fromUnits(qint64 units, int places)
{
    // The units may be finer than `places` allows, so they are rounded at once: 12345 at 3 places
    // becomes 12350, that is 1.235.
    return Amount(units, clampPlaces(places)).rounded(places);
}

Amount Amount::fromMinor(qint64 minor, int places)
{
    clampPlaces(places);
    // 1250 at 2 places becomes 125000 units, 12.50. Multiplying in 128 bits lets checked() see an
    // overflow.
    return Amount(checked(i128(minor) * pow10(kMaxPlaces - places)), places);
}

Amount Amount::fromInt(qint64 whole, int places)
{
    return Amount(checked(i128(whole) * pow10(kMaxPlaces)), clampPlaces(places));
}

// Extra decimals are rounded, not refused: "1.005" at 2 places is 1.01. An exponent or too many
// whole digits gives nothing, while a wrong `places` throws.
std::optional<Amount> Amount::parse(const QString& text, int places, ParseOptions options)
{
    clampPlaces(places);
    if (options.emptyIsZero && text.trimmed().isEmpty())
        return Amount(0, places);
    const std::optional<Decimal> d = readDecimal(text, options.allowGrouping, false);
    if (!d)
        return std::nullopt;
    const std::optional<qint64> units = unitsOf(*d, places);
    if (!units)
        return std::nullopt;
    return Amount(*units, places);
}

// Unlike parse(), this takes exponents, refuses commas, reads blank text as zero and throws on
// what it cannot read.
Amount Amount::fromDecimalText(const QString& text, int places)
{
    clampPlaces(places);
    if (text.trimmed().isEmpty())
        return Amount(0, places);
    const std::optional<Decimal> d = readDecimal(text, false, true);
    if (!d)
        throw std::invalid_argument("not a number: \"" + text.toStdString() + '"');
    const std::optional<qint64> units = unitsOf(*d, places);
    if (!units)
        throw std::overflow_error("amount out of range: \"" + text.toStdString() + '"');
    return Amount(*units, places);
}

Amount Amount::of(const vdb::Field& field, int places)
{
    if (field.isNull())
        return Amount(0, clampPlaces(places));
    clampPlaces(places);
    // The usual column text is read straight from its bytes; only what plainMinor() declines is
    // turned into a QString and read in full.
    if (const auto minor = plainMinor(field.asView(), places, kMaxWholeDigits))
        return Amount(*minor * pow10(kMaxPlaces - places), places);
    return fromDecimalText(field.asString(), places);
}

Amount Amount::of(const QVariant& value, int places)
{
    if (value.isNull())
        return Amount(0, clampPlaces(places));
    // An Amount inside the variant is taken by its units, without passing through text or a
    // double.
    if (value.metaType() == QMetaType::fromType<Amount>())
        return value.value<Amount>().rounded(places);
    if (value.metaType() == QMetaType::fromType<double>() || value.metaType() == QMetaType::fromType<float>())
        return fromDouble(value.toDouble(), places);
    return fromDecimalText(value.toString(), places);
}

// Rounding works on the shortest text: the double nearest 1.005 lies just below it, yet at 2
// places it gives 1.01.
Amount Amount::fromDouble(double value, int places)
{
    return fromDecimalText(shortest(value), places);
}

qint64 Amount::minor() const
{
    // The division leaves no remainder, as the units are a multiple of this step: 125000 at 2
    // places is 1250.
    return units_ / pow10(kMaxPlaces - places_);
}

Amount Amount::rounded(int places) const
{
    clampPlaces(places);
    const qint64 step = pow10(kMaxPlaces - places);
    // Rounding up near the limit can pass the qint64 range, so the product is checked again.
    return Amount(checked(divRound(units_, step) * step), places);
}

Amount Amount::at(int places) const
{
    clampPlaces(places);
    // Changes the count of decimals without ever changing the value: 1.50 can go to one decimal,
    // 1.25 throws. rounded() is the one that may lose digits.
    if (units_ % pow10(kMaxPlaces - places) != 0)
        throw std::logic_error("amount has more decimals than " + std::to_string(places));
    return Amount(units_, places);
}

Amount Amount::times(const Rate& rate, int places) const
{
    clampPlaces(places);
    const qint64 step = pow10(kMaxPlaces - places);
    // The product has ten decimals, four from the amount and six from the rate, and one division
    // brings it to `places`, so it is rounded once. 10.00 by 3.75 is 100000 * 3750000 / 100000000
    // = 3750, or 37.50.
    const i128 minor = divRound(i128(units_) * rate.micros(), i128(1000000) * step);
    return Amount(checked(minor * step), places);
}

Amount Amount::dividedBy(const Rate& rate, int places) const
{
    clampPlaces(places);
    if (rate.isZero())
        throw std::domain_error("division by a zero rate");
    const qint64 step = pow10(kMaxPlaces - places);
    // Multiplying by a million first cancels the scale of the rate: 10.00 by a rate of 3 is
    // 100000000000 / 300000000, rounded to 333, or 3.33.
    const i128 minor = divRound(i128(units_) * 1000000, i128(rate.micros()) * step);
    return Amount(checked(minor * step), places);
}

// Multiplies before dividing and rounds once, to the amount's own decimals. Shares need not add up
// to the total: a third of 10.00 is 3.33, and three of them make 9.99.
Amount Amount::scaled(qint64 numerator, qint64 denominator) const
{
    if (denominator == 0)
        throw std::domain_error("division by zero");
    const qint64 step = pow10(kMaxPlaces - places_);
    const i128 minor = divRound(i128(units_) * numerator, i128(denominator) * step);
    return Amount(checked(minor * step), places_);
}

QString Amount::toString() const
{
    // The longest text has 19 digits, a point and a sign, well within the buffer.
    char buf[48];
    const int begin = writeFixed(buf, sizeof buf, minor(), places_, units_ < 0);
    return QString::fromLatin1(buf + begin, qsizetype(sizeof buf) - begin);
}

QString Amount::formatted(bool grouped) const
{
    QString whole, frac;
    split(minor(), places_, whole, frac);
    // The sign is added apart, since split() gives digits of the magnitude only.
    QString out = units_ < 0 ? QStringLiteral("-") : QString();
    out += grouped ? group(whole) : whole;
    if (places_ > 0)
        out += u'.' + frac;
    return out;
}

// Writes the amount by a mask of 0, #, comma and point; other characters of the mask do not reach
// the text.
QString Amount::format(const QString& mask) const
{
    const int dot = mask.indexOf(u'.');
    const QString wholeMask = dot < 0 ? mask : mask.left(dot);
    const QString fracMask = dot < 0 ? QString() : mask.mid(dot + 1);
    int fracDigits = 0, fracForced = 0;
    for (const QChar c : fracMask) {
        if (c == u'0' || c == u'#') {
            ++fracDigits;
            // Zeros are kept up to the last 0 of the mask and trimmed after it: under "0.0##" 1.25
            // stays "1.25" and 1 is "1.0".
            if (c == u'0')
                fracForced = fracDigits;
        } else {
            break;
        }
    }
    const bool grouped = wholeMask.contains(u',');
    int wholeForced = 0;
    bool seenZero = false;
    for (const QChar c : wholeMask) {
        if (c == u'0')
            seenZero = true;
        // Placeholders count from the first 0 on: "#,##0" forces one whole digit, "0,000" forces
        // four.
        if (seenZero && (c == u'0' || c == u'#'))
            ++wholeForced;
    }
    // Amounts keep at most four decimals; a longer mask pads with zeros.
    const int kept = std::min(fracDigits, kMaxPlaces);
    const qint64 step = pow10(kMaxPlaces - kept);
    const qint64 minor = checked(divRound(units_, step));
    QString whole, frac;
    split(minor, kept, whole, frac);
    frac += QString(fracDigits - kept, u'0');
    while (frac.size() > fracForced && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a 0 before the point a zero whole part vanishes: 0.50 under "#.00" is ".50".
    if (whole == QLatin1String("0") && wholeForced == 0)
        whole.clear();
    if (whole.size() < wholeForced)
        whole = QString(wholeForced - whole.size(), u'0') + whole;
    // The sign comes from the rounded value, so -0.004 under "0.00" is "0.00" and not "-0.00".
    QString out = minor < 0 ? QStringLiteral("-") : QString();
    out += grouped ? group(whole) : whole;
    if (!frac.isEmpty())
        out += u'.' + frac;
    return out;
}

double Amount::toDouble() const
{
    // Reading the text back gives the double nearest the decimal; up to 15 significant digits,
    // fromDouble() at the same places returns the same amount.
    return toString().toDouble();
}

Amount& Amount::operator+=(const Amount& o)
{
    // Both sides count ten-thousandths whatever their decimals, so they add directly. On overflow
    // checked() throws before the assignment and the amount keeps its value.
    units_ = checked(i128(units_) + o.units_);
    places_ = std::max(places_, o.places_);
    return *this;
}

Amount& Amount::operator-=(const Amount& o)
{
    units_ = checked(i128(units_) - o.units_);
    // The finer count of decimals stays even when the digits cancel: 1.25 - 0.25 is 1.00.
    places_ = std::max(places_, o.places_);
    return *this;
}

Amount Amount::operator*(qint64 n) const
{
    // A whole factor brings no new decimals, so nothing is rounded here.
    return Amount(checked(i128(units_) * n), places_);
}

// ---- Rate

Rate Rate::fromMicros(qint64 micros)
{
    return Rate(micros);
}

namespace {

std::optional<qint64> microsOf(const Decimal& d, int places = kRatePlaces)
{
    // Twelve whole digits and six decimals make 18, which a qint64 holds even after a round-up.
    if (d.whole.size() > 12)
        return std::nullopt;
    qint64 kept = d.whole.isEmpty() ? 0 : d.whole.toLongLong();
    for (int k = 0; k < places; ++k)
        kept = kept * 10 + (k < d.frac.size() ? d.frac[k].unicode() - u'0' : 0);
    if (d.frac.size() > places && d.frac[places] >= u'5')
        ++kept;
    // Rounded at `places` first, then brought to millionths: "3.7505" at 3 places keeps 3750, goes
    // up to 3751 and becomes 3751000.
    const qint64 micros = kept * pow10(kRatePlaces - places);
    return d.negative ? -micros : micros;
}

} // namespace

std::optional<Rate> Rate::parse(const QString& text, ParseOptions options)
{
    if (options.emptyIsZero && text.trimmed().isEmpty())
        return Rate(0);
    const std::optional<Decimal> d = readDecimal(text, options.allowGrouping, false);
    if (!d)
        return std::nullopt;
    const std::optional<qint64> m = microsOf(*d);
    if (!m)
        return std::nullopt;
    return Rate(*m);
}

// Rounds to `places` while reading, but the Rate does not remember them: it still counts
// millionths and prints six decimals.
std::optional<Rate> Rate::parse(const QString& text, int places, ParseOptions options)
{
    if (places < 0 || places > kRatePlaces)
        throw std::invalid_argument("a rate keeps 0 to 6 decimals, not " + std::to_string(places));
    if (options.emptyIsZero && text.trimmed().isEmpty())
        return Rate(0);
    const std::optional<Decimal> d = readDecimal(text, options.allowGrouping, false);
    if (!d)
        return std::nullopt;
    const std::optional<qint64> m = microsOf(*d, places);
    if (!m)
        return std::nullopt;
    return Rate(*m);
}

Rate Rate::fromDecimalText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Rate(0);
    const std::optional<Decimal> d = readDecimal(text, false, true);
    if (!d)
        throw std::invalid_argument("not a rate: \"" + text.toStdString() + '"');
    const std::optional<qint64> m = microsOf(*d);
    if (!m)
        throw std::overflow_error("rate out of range: \"" + text.toStdString() + '"');
    return Rate(*m);
}

Rate Rate::of(const vdb::Field& field)
{
    if (field.isNull())
        return Rate(0);
    // At six decimals the minor units are the millionths themselves, so no scaling follows. The
    // limit of 12 whole digits is that of microsOf().
    if (const auto micros = plainMinor(field.asView(), kRatePlaces, 12))
        return Rate(*micros);
    return fromDecimalText(field.asString());
}

Rate Rate::of(const QVariant& value)
{
    if (value.isNull())
        return Rate(0);
    if (value.metaType() == QMetaType::fromType<Rate>())
        return value.value<Rate>();
    if (value.metaType() == QMetaType::fromType<double>() || value.metaType() == QMetaType::fromType<float>())
        return fromDouble(value.toDouble());
    return fromDecimalText(value.toString());
}

Rate Rate::fromDouble(double value)
{
    return fromDecimalText(shortest(value));
}

Rate Rate::reciprocal() const
{
    if (micros_ == 0)
        throw std::domain_error("the reciprocal of a zero rate");
    // One in millionths times a million, over the rate: 4 gives 250000, or 0.25. The rounding
    // means two reciprocals need not return the start: 3 gives 0.333333, which gives 3.000003. A
    // rate above 2000000 comes out as zero.
    return Rate(checked(divRound(i128(1000000) * 1000000, micros_)));
}

QString Rate::toString() const
{
    char buf[48];
    const int begin = writeFixed(buf, sizeof buf, micros_, kRatePlaces, micros_ < 0);
    return QString::fromLatin1(buf + begin, qsizetype(sizeof buf) - begin);
}

double Rate::toDouble() const
{
    return toString().toDouble();
}

// GoogleTest looks for a function of this name and form to print a value in a failed check, here
// as "12.50 (2 places)".
void PrintTo(const Amount& a, std::ostream* os)
{
    *os << a.toString().toStdString() << " (" << a.places() << " places)";
}

void PrintTo(const Rate& r, std::ostream* os)
{
    *os << r.toString().toStdString();
}

} // namespace money
