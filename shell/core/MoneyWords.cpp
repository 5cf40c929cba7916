/*
 * Turns amounts into Arabic or English words by working on decimal digits. Both languages start
 * from parseDecimal, which splits a text into sign, whole digits and fraction, and from
 * roundFraction, which makes the fraction a whole count of its last place. The Arabic side then
 * picks words by the number of digits, with NumberToArabicWords cutting the text into groups of
 * three, while the English side divides by powers of a thousand and calls itself for the parts. A
 * fraction that rounds up to a full unit is carried into the whole part before any word is chosen.
 * The currency names come from a database lookup; apart from that the routines keep no state.
 */
#include "shell/core/MoneyWords.h"

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"
#include "shell/core/Text.h"

#include <QLocale>

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace money {

namespace {

// ---- Word table ---------------------------------------------------------

constexpr QStringView kOnes[10] = {u"", u"واحد", u"اثنان", u"ثلاثة", u"اربعة",
                                   u"خمسة", u"ستة", u"سبعة", u"ثمانية", u"تسعة"};
// Entry 0 is empty in the Arabic tables, so a zero digit adds no word. Callers must still test for
// it, or a joining word would be left with nothing after it.
constexpr QStringView kTens[10] = {u"", u"عشرة", u"عشرون", u"ثلاثون", u"اربعون",
                                   u"خمسون", u"ستون", u"سبعون", u"ثمانون", u"تسعون"};
constexpr QStringView kHundreds[10] = {u"", u"مائة", u"مائتان", u"ثلاثمائة", u"اربعمائة",
                                       u"خمسمائة", u"ستمائة", u"سبعمائة", u"ثمانمائة",
                                       u"تسعمائة"};
// Indexed by the unit digit, 1 for eleven up to 9 for nineteen. Ten itself is read from kTens[1],
// so entry 0 stays empty.
constexpr QStringView kTeens[10] = {u"", u"احدى عشر", u"اثنى عشر", u"ثلاثة عشر",
                                    u"اربعة عشر", u"خمسة عشر", u"ستة عشر", u"سبعة عشر",
                                    u"ثمانية عشر", u"تسعة عشر"};

constexpr QStringView kAnd = u" و ";
// Has no blanks of its own: it follows kThousand, which already ends in one, and attaches directly
// to the next word.
constexpr QStringView kAndTight = u"و";
constexpr QStringView kThousand = u" الف ";
// The forms ending in a waw already hold the joining word, so what follows them must be added
// without kAnd.
constexpr QStringView kThousandAnd = u" الف  و ";
constexpr QStringView kTwoThousand = u" الفان ";
constexpr QStringView kTwoThousandAnd = u" الفان  و ";
constexpr QStringView kThousands = u" آلاف ";
constexpr QStringView kTenThousand = u"عشرةآلاف";
constexpr QStringView kTenThousandAnd = u"عشرةآلاف و ";
constexpr QStringView kMillion = u" مليون ";
constexpr QStringView kTwoMillion = u" مليونان ";
constexpr QStringView kMillionAnd = u" مليون  و ";
constexpr QStringView kTwoMillionAnd = u" مليونان  و ";
constexpr QStringView kMillions = u" ملايين ";

constexpr QStringView kNothingElse = u" لا غير";
constexpr QStringView kMinus = u"ناقص ";
constexpr QStringView kRefusal = u"لا يمكن تفقيط اكثر من 7 ارقام صحيحة";

// Entry 0 is a real word here, unlike in the Arabic table: it spells a whole part of zero and the
// zeros among the decimals.
constexpr QStringView kEnglishOnes[20] = {
    u"Zero", u"One", u"Two", u"Three", u"Four", u"Five", u"Six", u"Seven", u"Eight", u"Nine",
    u"Ten", u"Eleven", u"Twelve", u"Thirteen", u"Fourteen", u"Fifteen", u"Sixteen",
    u"Seventeen", u"Eighteen", u"Nineteen"};
constexpr QStringView kEnglishTens[10] = {u"", u"", u"Twenty", u"Thirty", u"Forty",
                                          u"Fifty", u"Sixty", u"Seventy", u"Eighty", u"Ninety"};

// Adds no separator, so all blanks come from the pieces themselves. The text is copied out before
// the call returns, which lets a piece view a temporary QString built in the same expression.
QString join(std::initializer_list<QStringView> parts)
{
    QString out;
    for (QStringView p : parts)
        out.append(p);
    return out;
}

// Checks neither the index nor the character; the text must already be known to hold plain digits,
// since the result is used as a table index.
int digitAt(const QString& s, int i) { return s.at(i).unicode() - u'0'; }

QStringView U(const QString& s, int i) { return kOnes[digitAt(s, i)]; }

// ---- Decimal text -------------------------------------------------------

// An amount read as decimal digits. Whole digits are kept only while there
// are few enough to be spelt at all; only the first fraction digits matter,
// since nothing is rounded at more than six places.
constexpr int kKeptDigits = 40;

// When wholeDigits is above kKeptDigits, `whole` stays empty, just as it does for an amount below
// one. Test wholeDigits before reading an empty `whole` as zero.
struct Decimal {
    bool negative = false;
    qint64 wholeDigits = 0;  // digits of the whole part, without leading zeros
    QString whole;           // those digits when wholeDigits <= kKeptDigits
    QString fraction;        // up to kKeptDigits digits after the point
};

// Collects the digits without their point and remembers where the point stood, so an exponent only
// has to move that position. "1.5e3" gives digits "15" with the point after 1; the exponent moves
// it to 4, and padding makes the whole part "1500". Returns false for text that is not a number,
// and `out` may then be partly filled.
bool parseDecimal(const QString& text, Decimal& out)
{
    const QString t = text.trimmed();
    int i = 0;
    const int n = t.size();
    if (i < n && (t[i] == u'-' || t[i] == u'+'))
        out.negative = t[i++] == u'-';

    QString digits;
    int pointAt = -1;
    for (; i < n; ++i) {
        const QChar c = t[i];
        // A second point or a group comma ends the scan here, and the check for leftover
        // characters further down then rejects the text.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
        else if (c == u'.' && pointAt < 0)
            pointAt = digits.size();
        else
            break;
    }
    if (digits.isEmpty())
        return false;
    if (pointAt < 0)
        pointAt = digits.size();

    // Saturating the exponent keeps "1e999999999999" an amount too large to
    // spell instead of an overflow.
    qint64 exponent = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == u'-' || t[i] == u'+'))
            negativeExponent = t[i++] == u'-';
        const int start = i;
        for (; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i)
            exponent = std::min<qint64>(exponent * 10 + (t[i].unicode() - u'0'), 1000000000);
        // An exponent mark without digits, as in "1e" or "1e+", is not a number.
        if (i == start)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return false;

    // Leading zeros are counted because the point moves by as many places. Trailing zeros can go
    // without any correction, since the point is counted from the front, and the whole part gets
    // its own back by padding: "1250" becomes "125" with the point at 4.
    int first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    int last = digits.size();
    while (last > first && digits[last - 1] == u'0')
        --last;
    const QString significant = digits.mid(first, last - first);
    if (significant.isEmpty())
        return true;  // zero

    // Position of the decimal point counted from the first significant digit.
    const qint64 point = qint64(pointAt) - first + exponent;
    const qint64 sigLen = significant.size();

    // A point at or before the first significant digit means there is no whole part. "0.05" has
    // the significant digit "5" and its point at -1, so wholeDigits is 0 and the fraction becomes
    // "05".
    out.wholeDigits = std::max<qint64>(point, 0);
    // The limit also keeps a huge exponent from building a string of up to a billion zeros, and
    // keeps the casts to int in range.
    if (out.wholeDigits > 0 && out.wholeDigits <= kKeptDigits) {
        out.whole = significant.left(int(std::min(point, sigLen)));
        out.whole += QString(int(out.wholeDigits - out.whole.size()), u'0');
    }
    // A fraction that starts with kKeptDigits or more zeros is left empty and reads as zero,
    // because rounding never looks that far.
    if (point < sigLen && -point < kKeptDigits) {
        if (point >= 0)
            out.fraction = significant.mid(int(point));
        else
            out.fraction = QString(int(-point), u'0') + significant;
        out.fraction.truncate(kKeptDigits);
    }
    return true;
}

Decimal readDecimal(const QString& text)
{
    Decimal d;
    if (!parseDecimal(text, d))
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return d;
}

QString shortestText(double v)
{
    // The text may come in exponent form, such as "1e+18", which is why parseDecimal has to accept
    // exponents.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The fraction at `places` decimals as whole units of the last place, halves
// rounded up (the amount is already without its sign). A result of
// 10^places means the fraction rounded up to one whole unit.
qint64 roundFraction(const QString& fraction, int places)
{
    qint64 units = 0;
    // Places the text does not reach count as zero, so the fraction "5" at three places is 500.
    for (int i = 0; i < places; ++i)
        units = units * 10 + (i < fraction.size() ? digitAt(fraction, i) : 0);
    // The first digit left out decides alone: 5 or more is at least a half, whatever follows.
    // "9996" at three places gives 999, then 1000, which the caller has to carry.
    if (places < fraction.size() && digitAt(fraction, places) >= 5)
        ++units;
    return units;
}

qint64 powerOfTen(int places)
{
    qint64 p = 1;
    while (places-- > 0)
        p *= 10;
    return p;
}

// ---- English ------------------------------------------------------------

QString englishWords(std::uint64_t n)
{
    // Picks the routine by size. Those routines call back here with smaller numbers, so the
    // recursion ends in EnglishTens. From 10^18 on the result is empty.
    if (n < 100)
        return EnglishTens(n);
    if (n < 1000)
        return EnglishHundreds(n);
    if (n < 1000000)
        return EnglishThousands(n);
    if (n < 1000000000)
        return EnglishMillions(n);
    if (n < 1000000000000)
        return EnglishBillions(n);
    if (n < 1000000000000000)
        return EnglishTrillions(n);
    if (n < 1000000000000000000)
        return EnglishQuadrillions(n);
    return {};
}

QString englishGroup(std::uint64_t n, std::uint64_t scale, QStringView word)
{
    // A zero remainder has to stop here, since englishWords(0) is "Zero" and would be added after
    // the comma. 1,250,000 with a scale of a million gives "One Million, Two Hundred and Fifty
    // Thousand".
    if (n % scale == 0)
        return join({englishWords(n / scale), u" ", word});
    return join({englishWords(n / scale), u" ", word, u", ", englishWords(n % scale)});
}

} // namespace

// ---- Arabic -------------------------------------------------------------

QString ArabicTensWords(const QString& s)
{
    if (s.isEmpty() || s.size() > 2 || !vtext::isDigits(s))
        return {};
    if (s.size() == 1)
        return U(s, 0).toString();
    const int tens = digitAt(s, 0);
    const int unit = digitAt(s, 1);
    // A leading zero occurs when a larger group is cut up: "05" is just five, with no joining
    // word.
    if (tens == 0)
        return kOnes[unit].toString();
    if (tens == 1)
        return unit == 0 ? kTens[1].toString() : kTeens[unit].toString();
    if (unit == 0)
        return kTens[tens].toString();
    // Arabic says the unit before the ten: twenty-one is "one and twenty".
    return join({kOnes[unit], kAnd, kTens[tens]});
}

QString ArabicHundredsWords(const QString& s)
{
    // Shorter texts are passed on, so NumberToArabicWords can give its leading group here whatever
    // its length from one to three digits.
    if (s.size() < 3)
        return ArabicTensWords(s);
    if (s.size() > 3 || !vtext::isDigits(s))
        return {};
    const QString xy = s.mid(1);
    // Full hundreds take no joining word. "000" also ends here and gives an empty text through
    // entry 0.
    if (xy == u"00")
        return kHundreds[digitAt(s, 0)].toString();
    if (s.startsWith(u"00"))
        return U(s, 2).toString();
    if (s[0] == u'0')
        return ArabicTensWords(xy);
    // Both parts are known to be non-zero by now, so the joining word has words on each side.
    // "345" gives three hundred, then five, then forty, each joined by a waw.
    return join({kHundreds[digitAt(s, 0)], kAnd, ArabicTensWords(xy)});
}

QString NumberToArabicWords(const QString& s)
{
    if (!vtext::isDigits(s))
        return {};
    int first = 0;
    // The case below is chosen by the number of digits, so "0012" must count as two. A text of
    // zeros only leaves nothing and falls to the default.
    while (first < s.size() && s[first] == u'0')
        ++first;
    const QString n = s.mid(first);
    const auto AH = [](const QString& group) { return ArabicHundredsWords(group); };

    switch (n.size()) {
    case 1:
    case 2:
    case 3:
        return AH(n);
    case 4: {
        // One and two thousand have their own words; three to nine take the plural.
        const QString xyz = n.mid(1);
        const int d = digitAt(n, 0);
        if (xyz == u"000") {
            if (d == 1)
                return kThousand.toString();
            if (d == 2)
                return kTwoThousand.toString();
            return join({kOnes[d], kThousands});
        }
        // The remainder is not zero from here on, so the forms that end in a waw can be used.
        if (d == 1)
            return join({kThousandAnd, AH(xyz)});
        if (d == 2)
            return join({kTwoThousandAnd, AH(xyz)});
        return join({kOnes[d], kThousands, kAnd, AH(xyz)});
    }
    case 5: {
        const QString ab = n.left(2);
        const QString xyz = n.mid(2);
        if (n == u"10000")
            return kTenThousand.toString();
        // Exactly 10000 has been handled above, so the remainder after ten thousand is not zero
        // here.
        if (ab == u"10")
            return join({kTenThousandAnd, AH(xyz)});
        if (xyz == u"000")
            return join({ArabicTensWords(ab), kThousand});
        return join({ArabicTensWords(ab), kThousand, kAndTight, AH(xyz)});
    }
    case 6: {
        const QString abc = n.left(3);
        const QString xyz = n.mid(3);
        if (xyz == u"000")
            return join({AH(abc), kThousand});
        return join({AH(abc), kThousand, kAndTight, AH(xyz)});
    }
    case 7: {
        const int d = digitAt(n, 0);
        // Unlike the leading digit, the two inner groups may be zero or start with zeros.
        // 1,005,000 has the groups "005" and "000", so each is tested before its word and its waw
        // are added.
        const QString abc = n.mid(1, 3);
        const QString xyz = n.mid(4);
        const bool noThousands = abc == u"000";
        const bool noUnits = xyz == u"000";
        if (d == 1 || d == 2) {
            // One and two million have their own words and join the rest with
            // a waw of their own.
            if (noThousands && noUnits)
                return (d == 1 ? kMillion : kTwoMillion).toString();
            const QStringView head = d == 1 ? kMillionAnd : kTwoMillionAnd;
            if (noThousands)
                return join({head, AH(xyz)});
            if (noUnits)
                return join({head, AH(abc), kThousand});
            return join({head, AH(abc), kThousand, kAnd, AH(xyz)});
        }
        QString out = join({kOnes[d], kMillions});
        // The thousands and the units each bring their own waw and are skipped when zero:
        // 3,000,250 reads as three million and two hundred and fifty.
        if (!noThousands)
            out += join({kAnd, AH(abc), kThousand});
        if (!noUnits)
            out += join({kAnd, AH(xyz)});
        return out;
    }
    // Reached with no digits left, which is zero, and with eight digits or more.
    default:
        return {};
    }
}

QString moneyWordsRefusal()
{
    return kRefusal.toString();
}

CurrencyWords readCurrencyWords(vdb::Connection& company, const QString& xcurrSymbol)
{
    CurrencyWords c;
    // Without a match the defaults stay: empty names and a decimalplace of 0, with which
    // moneyToWords spells no minor amount.
    if (const std::optional<lookups::Currency> known = lookups::currency(company, xcurrSymbol)) {
        c.decimalplace = known->decimals;
        c.name = known->name;
        c.xcurrx = known->minor;
    }
    return c;
}

QString moneyToWords(const QString& X, const CurrencyWords& currency)
{
    if (X.isEmpty())
        return {};
    const Decimal a = readDecimal(X);
    // Must come before `whole` is read, because a number with more than kKeptDigits whole digits
    // has an empty `whole` and would pass for zero.
    if (a.wholeDigits > 7)
        return moneyWordsRefusal();

    qint64 whole = a.whole.isEmpty() ? 0 : a.whole.toLongLong();
    qint64 minor = 0;
    const int places = currency.decimalplace;
    // With any other number of places the fraction is dropped without rounding: 12.9 is spelt as
    // twelve.
    if (places >= 1 && places <= 4) {
        minor = roundFraction(a.fraction, places);
        // A minor amount that rounds up to a whole unit is one more major
        // unit, not "a thousand dirhams"; the carried unit may push the
        // amount past seven digits.
        if (minor == powerOfTen(places)) {
            // At three places 12.9996 gives a minor amount of 1000 and becomes 13 with no minor
            // part.
            ++whole;
            minor = 0;
        }
    }
    // The digit count was checked before the carry. 9999999.9996 at three places has seven whole
    // digits but is now 10000000.
    if (whole > 9999999)
        return moneyWordsRefusal();

    const QStringView P = a.negative ? kMinus : QStringView();
    // With four places the minor amount can reach 9999, so it goes through the full number routine
    // and not just the one for hundreds.
    const QString minorWords = NumberToArabicWords(QString::number(minor));
    if (whole == 0) {
        // Tested after rounding, so -0.0004 at three places gives an empty text and not a lone
        // minus word.
        if (minor == 0)
            return {};
        return join({P, minorWords, u" ", currency.xcurrx, kNothingElse});
    }
    const QString wholeWords = NumberToArabicWords(QString::number(whole));
    if (minor == 0)
        return join({P, wholeWords, u" ", currency.name, u" ", kNothingElse});
    return join({P, wholeWords, u" ", currency.name, kAnd, minorWords, u" ", currency.xcurrx,
                 kNothingElse});
}

QString moneyToWords(double X, const CurrencyWords& currency)
{
    // The text of a NaN or an infinity is not a number to readDecimal, which would throw; this
    // overload answers with the refusal instead.
    if (!std::isfinite(X))
        return moneyWordsRefusal();
    return moneyToWords(shortestText(X), currency);
}

QString moneyToWords(const Amount& X, const CurrencyWords& currency)
{
    return moneyToWords(X.toString(), currency);
}

QString moneyToWordsInThousandths(const Amount& X, const CurrencyWords& currency)
{
    // The mask always shows one whole digit and three decimals, so there is a point to split at
    // and the digits after it are thousandths: 1250.5 becomes "1250.500", giving 1250 and 500. The
    // sign is removed first so that it does not count as a digit below.
    const QString text = X.abs().rounded(3).format(QStringLiteral("0.000"));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = text.left(point);
    // The length is taken after rounding, so an amount that rounds up to 10000000 is refused too.
    if (whole.size() > 7)
        return moneyWordsRefusal();
    const int minor = text.mid(point + 1).toInt();
    // The mask writes the whole part of an amount below one as a single "0", which makes this
    // comparison enough.
    const bool hasWhole = whole != QLatin1String("0");
    if (!hasWhole && minor == 0)
        return {};
    // The sign is taken from X, as the text was made from the absolute value. Amounts that round
    // to zero have already returned.
    QString out = X.isNegative() ? QStringLiteral("ناقص ") : QString();
    if (hasWhole && minor != 0)
        out += NumberToArabicWords(whole) + QLatin1Char(' ') + currency.name + QStringLiteral(" و ")
               + NumberToArabicWords(QString::number(minor)) + QLatin1Char(' ') + currency.xcurrx
               + QStringLiteral(" لا غير");
    else if (hasWhole)
        out += NumberToArabicWords(whole) + QLatin1Char(' ') + currency.name + QStringLiteral("  لا غير");
    else
        out += NumberToArabicWords(QString::number(minor)) + QLatin1Char(' ') + currency.xcurrx
               + QStringLiteral(" لا غير");
    return out;
}

QString Convert_Number_To_Money_Word(vdb::Connection& company, const QString& X,
                                     const QString& xcurrSymbol)
{
    return moneyToWords(X, readCurrencyWords(company, xcurrSymbol));
}

QString Convert_Number_To_Money_Word(vdb::Connection& company, const Amount& X,
                                     const QString& xcurrSymbol)
{
    return moneyToWords(X, readCurrencyWords(company, xcurrSymbol));
}

// ---- English ------------------------------------------------------------

QString EnglishTens(std::uint64_t n)
{
    if (n > 99)
        return {};
    // Zero gives "Zero" and not an empty text, so callers that add a remainder must leave out a
    // zero one themselves.
    if (n < 20)
        return kEnglishOnes[n].toString();
    QString out = kEnglishTens[n / 10].toString();
    // Keeps 20 from becoming "Twenty Zero".
    if (n % 10 != 0)
        out += join({u" ", kEnglishOnes[n % 10]});
    return out;
}

QString EnglishHundreds(std::uint64_t n)
{
    if (n < 100 || n > 999)
        return {};
    if (n % 100 == 0)
        return join({kEnglishOnes[n / 100], u" Hundred"});
    return join({kEnglishOnes[n / 100], u" Hundred and ", englishWords(n % 100)});
}

QString EnglishThousands(std::uint64_t n)
{
    if (n < 1000 || n > 999999)
        return {};
    QString out = englishWords(n / 1000) + QStringLiteral(" Thousand");
    const std::uint64_t r = n % 1000;
    if (r == 0)
        return out;
    // A remainder of full hundreds is joined by "and", any other by a comma: 1,200 is "One
    // Thousand and Two Hundred", 1,250 is "One Thousand, Two Hundred and Fifty".
    if (r % 100 == 0)
        return join({out, u" and ", kEnglishOnes[r / 100], u" Hundred"});
    return join({out, u", ", englishWords(r)});
}

QString EnglishMillions(std::uint64_t n)
{
    if (n < 1000000 || n > 999999999)
        return {};
    // The range check above keeps the number of millions between 1 and 999. The larger scales
    // below rely on their own checks in the same way.
    return englishGroup(n, 1000000, u"Million");
}

QString EnglishBillions(std::uint64_t n)
{
    if (n < 1000000000 || n > 999999999999)
        return {};
    return englishGroup(n, 1000000000, u"Billion");
}

QString EnglishTrillions(std::uint64_t n)
{
    if (n < 1000000000000 || n > 999999999999999)
        return {};
    return englishGroup(n, 1000000000000, u"Trillion");
}

QString EnglishQuadrillions(std::uint64_t n)
{
    if (n < 1000000000000000 || n > 999999999999999999)
        return {};
    return englishGroup(n, 1000000000000000, u"Quadrillion");
}

QString NumberToEnglishWords(const QString& value, bool asMoney, const QString& currency)
{
    const Decimal v = readDecimal(value);

    // The fraction is read at six decimals; one that rounds up to a whole
    // unit belongs to the whole part rather than printing as no fraction.
    qint64 micro = roundFraction(v.fraction, 6);
    bool carry = false;
    // 1.9999996 rounds to 1000000 millionths, so the whole part becomes two and no fraction is
    // left.
    if (micro == 1000000) {
        carry = true;
        micro = 0;
    }
    QString out;
    // Eighteen digits fit an unsigned 64-bit integer even with the carry. Longer numbers get no
    // words, and testing the count keeps an empty `whole` of a huge number from being spelt as
    // "Zero". The sign in `v` is not used.
    if (v.wholeDigits <= 18) {
        const std::uint64_t n = (v.whole.isEmpty() ? 0 : v.whole.toULongLong()) + (carry ? 1 : 0);
        out = englishWords(n);
    }
    if (asMoney)
        out += join({u" ", currency});
    if (micro == 0)
        return out;
    if (asMoney) {
        // Cents are cut at the hundredths, not rounded.
        const qint64 cents = micro / 10000;
        // Less than one cent adds nothing, so 5.009 ends after the currency. The cut follows the
        // rounding to six decimals: 0.0099999 has become 10000 millionths and gives one cent.
        if (cents > 0)
            out += join({u" and ", englishWords(std::uint64_t(cents)), u" cents."});
        return out;
    }
    // Padding restores the zeros after the point that the number lost: 5.05 has 50000 millionths,
    // which becomes "050000", then "05", and reads "Five point Zero Five ". `micro` is not zero
    // here, so the trimming stops at a digit.
    QString digits = QString::number(micro).rightJustified(6, u'0');
    while (digits.endsWith(u'0'))
        digits.chop(1);
    out += QStringLiteral(" point ");
    for (int i = 0; i < digits.size(); ++i)
        out += join({kEnglishOnes[digitAt(digits, i)], u" "});
    return out;
}

QString NumberToEnglishWords(double value, bool asMoney, const QString& currency)
{
    // There are no number words here, but with `asMoney` the blank and the currency are still
    // returned.
    if (!std::isfinite(value))
        return asMoney ? join({u" ", currency}) : QString();
    // From 2^53 on every double is a whole number, and its shortest text
    // rounds it (999999999999999872 prints as 1e+18): the whole part is then
    // taken from the value itself. Below that the shortest text keeps every
    // digit the value has.
    const double magnitude = std::fabs(value);
    // The upper bound is 2^64, beyond which the cast to quint64 is undefined. Larger values go by
    // their shortest text and have too many whole digits to get words.
    if (magnitude >= 9007199254740992.0 && magnitude < 18446744073709551616.0)
        return NumberToEnglishWords(QString::number(quint64(magnitude)), asMoney, currency);
    return NumberToEnglishWords(shortestText(value), asMoney, currency);
}

QString NumberToEnglishWords(const Amount& value, bool asMoney, const QString& currency)
{
    return NumberToEnglishWords(value.toString(), asMoney, currency);
}

} // namespace money
