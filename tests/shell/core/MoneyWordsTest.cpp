/*
 * Checks how amounts are spelt in Arabic and English by comparing the spelling calls with tables
 * of expected texts. The Arabic expectations are put together from the word constants and joining
 * texts below, so blanks count as much as words. Bare numbers come first, then amounts with a
 * currency given in code, then currencies read from rows of a temporary company database. The
 * helpers major, both and minorOnly give the three shapes an Arabic amount can take, and the tests
 * share them. The constants are initialised in the order they stand, so one built from others has
 * to follow them.
 */
#include "shell/core/MoneyWords.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

// GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
// namespace, where QString lives. Moved into the unnamed namespace below it would not be found,
// and a failed comparison would no longer show the text between quotes, where stray blanks can be
// seen.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace money;

// The word table and the joining texts, written out once so that every
// expected text below reads as the rule that builds it.
const QString U1 = QStringLiteral("واحد"), U2 = QStringLiteral("اثنان"),
              U3 = QStringLiteral("ثلاثة"), U4 = QStringLiteral("اربعة"),
              U5 = QStringLiteral("خمسة"), U6 = QStringLiteral("ستة"),
              U7 = QStringLiteral("سبعة"), U8 = QStringLiteral("ثمانية"),
              U9 = QStringLiteral("تسعة");
const QString T1 = QStringLiteral("عشرة"), T2 = QStringLiteral("عشرون"),
              T3 = QStringLiteral("ثلاثون"), T4 = QStringLiteral("اربعون"),
              T5 = QStringLiteral("خمسون"), T6 = QStringLiteral("ستون"),
              T9 = QStringLiteral("تسعون");
const QString H1 = QStringLiteral("مائة"), H2 = QStringLiteral("مائتان"),
              H3 = QStringLiteral("ثلاثمائة"), H5 = QStringLiteral("خمسمائة"),
              H9 = QStringLiteral("تسعمائة");
// Teens are fixed phrases with no waw inside, so they are not built as unit, And and T1 the way 21
// is built from U1, And and T2.
const QString E11 = QStringLiteral("احدى عشر"), E12 = QStringLiteral("اثنى عشر"),
              E13 = QStringLiteral("ثلاثة عشر"), E15 = QStringLiteral("خمسة عشر"),
              E17 = QStringLiteral("سبعة عشر"), E19 = QStringLiteral("تسعة عشر");

const QString And = QStringLiteral(" و ");            // blank, waw, blank
const QString AndTight = QStringLiteral("و");          // waw alone
const QString Alf = QStringLiteral(" الف ");
// Two blanks stand before the waw because this is Alf followed by And, each bringing its own
// blank. AlfanAnd, MillionAnd and TwoMillionAnd follow the same pattern, and the comparison fails
// if one blank is lost.
const QString AlfAnd = QStringLiteral(" الف  و ");
const QString Alfan = QStringLiteral(" الفان ");
const QString AlfanAnd = QStringLiteral(" الفان  و ");
const QString Alaf = QStringLiteral(" آلاف ");
// Both words are written together with no blank, and none follows, so TenThousandAnd has a single
// blank before its waw.
const QString TenThousand = QStringLiteral("عشرةآلاف");
const QString TenThousandAnd = QStringLiteral("عشرةآلاف و ");
const QString Million = QStringLiteral(" مليون ");
const QString TwoMillion = QStringLiteral(" مليونان ");
const QString MillionAnd = QStringLiteral(" مليون  و ");
const QString TwoMillionAnd = QStringLiteral(" مليونان  و ");
const QString Millions = QStringLiteral(" ملايين ");

// The leading blank belongs to the closing words, so both and minorOnly add none of their own
// before it.
const QString Close = QStringLiteral(" لا غير");
const QString Minus = QStringLiteral("ناقص ");
const QString Refusal = QStringLiteral("لا يمكن تفقيط اكثر من 7 ارقام صحيحة");

// The spoken order is hundreds, units, tens: nine hundred and nine and ninety. The same text
// serves as a three-digit number, as a group of thousands and as a minor amount of 999.
const QString NineNinetyNine = H9 + And + U9 + And + T9;  // 999

struct Spelt {
    const char* number;
    QString words;
};

TEST(ArabicWords, NumbersFollowEachRowOfTheRules)
{
    // The joint after the thousands depends on the length of the number. 21005 takes a bare waw
    // after its thousands, while 1234567 takes the waw with blanks: million and, 234 thousand,
    // and, 567. The special words also hold only without millions in front: 1000 is Alf alone, but
    // the thousand in 2001000 is U1 and Alf, and the ten thousand in 2010020 is T1 and Alf instead
    // of TenThousand.
    const std::vector<Spelt> table = {
        // units, ten, teens, tens; the unit comes before the ten
        {"7", U7},
        {"10", T1},
        {"11", E11},
        {"15", E15},
        {"19", E19},
        {"20", T2},
        {"21", U1 + And + T2},
        {"99", U9 + And + T9},
        // hundreds
        {"100", H1},
        {"105", H1 + And + U5},
        {"110", H1 + And + T1},
        {"112", H1 + And + E12},
        {"250", H2 + And + T5},
        {"999", NineNinetyNine},
        // four digits: one and two thousand have their own words
        {"1000", Alf},
        {"1001", AlfAnd + U1},
        {"1100", AlfAnd + H1},
        {"1250", AlfAnd + H2 + And + T5},
        {"2000", Alfan},
        {"2030", AlfanAnd + T3},
        {"3000", U3 + Alaf},
        {"3005", U3 + Alaf + And + U5},
        {"9999", U9 + Alaf + And + NineNinetyNine},
        // five digits: ten thousand is one word, the others join with a bare waw
        {"10000", TenThousand},
        {"10010", TenThousandAnd + T1},
        {"10500", TenThousandAnd + H5},
        {"11000", E11 + Alf},
        {"21000", U1 + And + T2 + Alf},
        {"21005", U1 + And + T2 + Alf + AndTight + U5},
        {"40017", T4 + Alf + AndTight + E17},
        // six digits
        {"100000", H1 + Alf},
        {"100001", H1 + Alf + AndTight + U1},
        {"250300", H2 + And + T5 + Alf + AndTight + H3},
        // seven digits: one and two million, then the plural
        {"1000000", Million},
        {"2000000", TwoMillion},
        {"1000015", MillionAnd + E15},
        {"2000100", TwoMillionAnd + H1},
        {"1500000", MillionAnd + H5 + Alf},
        {"2001000", TwoMillionAnd + U1 + Alf},
        {"1234567", MillionAnd + H2 + And + U4 + And + T3 + Alf + And + H5 + And + U7 + And + T6},
        {"2010020", TwoMillionAnd + T1 + Alf + And + T2},
        {"3000000", U3 + Millions},
        {"5020000", U5 + Millions + And + T2 + Alf},
        {"7000300", U7 + Millions + And + H3},
        {"9999999", U9 + Millions + And + NineNinetyNine + Alf + And + NineNinetyNine},
        // nothing to spell: zero and more than seven digits
        {"0", QString()},
        {"12345678", QString()},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong row, named by
    // its number.
    for (const Spelt& c : table)
        EXPECT_EQ(NumberToArabicWords(QString::fromLatin1(c.number)), c.words) << c.number;
}

// A part that is zero leaves neither a word nor a waw behind. 045 has no hundreds, so its text
// starts at the five: five and forty. 010 gives just the ten.
TEST(ArabicWords, GroupsWithLeadingZerosSpellWhatIsLeft)
{
    EXPECT_EQ(ArabicTensWords("05"), U5);
    EXPECT_EQ(ArabicHundredsWords("007"), U7);
    EXPECT_EQ(ArabicHundredsWords("010"), T1);
    EXPECT_EQ(ArabicHundredsWords("045"), U5 + And + T4);
}

// The last value is the number of decimals, which sets what a fraction is counted in: with 3, the
// .5 of 1250.5 is 500 minor units; with 2 it would be 50.
const CurrencyWords Dinar{QStringLiteral("دينار"), QStringLiteral("درهم"), 3};
const CurrencyWords Dollar{QStringLiteral("دولار"), QStringLiteral("سنت"), 2};
const CurrencyWords Pound{QStringLiteral("جنيه"), QStringLiteral("قرش"), 1};
// With four decimals the minor amount can itself reach the thousands: 0.12345 is 1234.5 parts,
// rounded to 1235 and spelt with the thousand words.
const CurrencyWords Fine{QStringLiteral("وحدة"), QStringLiteral("جزء"), 4};
const CurrencyWords Whole{QStringLiteral("ين"), QStringLiteral("سن"), 0};

QString major(const QString& words, const CurrencyWords& c)
{
    return words + " " + c.name + " " + Close;  // two blanks before the closing words
}
// Unlike major, this puts one blank before the closing words, the one Close begins with. The
// difference is part of the expected text.
QString both(const QString& whole, const QString& minor, const CurrencyWords& c)
{
    return whole + " " + c.name + And + minor + " " + c.xcurrx + Close;
}
// With a whole part of zero, neither a word for zero nor the currency's main name is written, and
// no waw leads the text.
QString minorOnly(const QString& minor, const CurrencyWords& c)
{
    return minor + " " + c.xcurrx + Close;
}

// This name hides money::Amount inside the unnamed namespace, despite the using directive above,
// so the money type has to be written with its namespace in the tests below. The amount is kept as
// text because several rows turn on digits that a double cannot hold.
struct Amount {
    const char* x;
    const CurrencyWords* currency;
    QString words;
};

TEST(MoneyWords, AmountsInTheirCurrency)
{
    const QString W1250 = AlfAnd + H2 + And + T5;
    const QString W9999999 = U9 + Millions + And + NineNinetyNine + Alf + And + NineNinetyNine;
    // Rounding comes first, and sign, carry and size are judged on its result. 9999999.9994 keeps
    // 999 thousandths and is spelt, but 9999999.9995 carries to 10000000, which has eight digits
    // and is refused. -0.0001 rounds to nothing, so not even the minus word is left. A currency
    // without decimals is the exception: 12.7 is cut to 12, not rounded to 13. 1e400 and 1e-400
    // lie outside the range of a double and still get the right answer.
    const std::vector<Amount> table = {
        {"1250.500", &Dinar, both(W1250, H5, Dinar)},
        {"1250.5", &Dinar, both(W1250, H5, Dinar)},
        {"7", &Dinar, major(U7, Dinar)},
        {"-5", &Dinar, Minus + major(U5, Dinar)},
        {"-5.250", &Dinar, Minus + both(U5, H2 + And + T5, Dinar)},
        {"0.001", &Dinar, minorOnly(U1, Dinar)},
        {"-0.5", &Dollar, Minus + minorOnly(T5, Dollar)},
        {"0.25", &Dollar, minorOnly(U5 + And + T2, Dollar)},
        {"3.10", &Dollar, both(U3, T1, Dollar)},
        {"3.45", &Pound, both(U3, U5, Pound)},          // one decimal: 4.5 rounds up
        {"0.12345", &Fine, minorOnly(AlfAnd + H2 + And + U5 + And + T3, Fine)},
        {"12.7", &Whole, major(E12, Whole)},            // no decimals: the fraction is dropped
        {"0.7", &Whole, QString()},
        {"1.5e3", &Dinar, major(AlfAnd + H5, Dinar)},
        {"25e-3", &Dinar, minorOnly(U5 + And + T2, Dinar)},
        // nothing to say
        {"", &Dinar, QString()},
        {"0", &Dinar, QString()},
        {"-0.0001", &Dinar, QString()},
        {"1e-400", &Dinar, QString()},
        // halves of the minor unit round up on the decimal text, also where
        // the nearest double lies below the half
        {"0.0004", &Dinar, QString()},
        {"0.0005", &Dinar, minorOnly(U1, Dinar)},
        {"0.125", &Dollar, minorOnly(E13, Dollar)},
        {"1.005", &Dollar, both(U1, U1, Dollar)},
        {"2.675", &Dollar, both(U2, U8 + And + T6, Dollar)},
        // a minor amount that rounds to a whole unit is carried
        {"1.9996", &Dinar, major(U2, Dinar)},
        {"0.9995", &Dinar, major(U1, Dinar)},
        {"-2.9999", &Dinar, Minus + major(U3, Dinar)},
        {"99.995", &Dollar, major(H1, Dollar)},
        {"0.95", &Pound, major(U1, Pound)},
        // seven whole digits at most, counted after the carry
        {"9999999", &Dinar, major(W9999999, Dinar)},
        {"9999999.9994", &Dinar, both(W9999999, NineNinetyNine, Dinar)},
        {"9999999.9995", &Dinar, Refusal},
        {"10000000", &Dinar, Refusal},
        {"12345678.000", &Dinar, Refusal},
        {"-12345678", &Dinar, Refusal},
        {"99999999999999999999999999", &Dollar, Refusal},
        {"1e400", &Dinar, Refusal},
    };
    for (const Amount& c : table)
        EXPECT_EQ(moneyToWords(QString::fromLatin1(c.x), *c.currency), c.words) << c.x;
}

// The currency gives its names here but not its decimals. -0.5 in Dollar is 500 minor units, where
// moneyToWords gives 50, and 3.45 in Pound is 450, where moneyToWords rounds to 5.
TEST(MoneyWords, TheInvoiceViewSpellsThousandthsInEveryCurrency)
{
    const QString W1250 = AlfAnd + H2 + And + T5;
    const std::vector<Amount> table = {
        {"1250.5", &Dinar, both(W1250, H5, Dinar)},
        {"1250.5", &Dollar, both(W1250, H5, Dollar)},   // thousandths, not cents
        {"3.45", &Pound, both(U3, QStringLiteral("اربعمائة") + And + T5, Pound)},
        {"7", &Whole, major(U7, Whole)},
        {"0.001", &Dollar, minorOnly(U1, Dollar)},
        {"0.0004", &Dinar, QString()},
        {"0", &Dinar, QString()},
        // a negative amount keeps its own currency's names
        {"-5.25", &Dollar, Minus + both(U5, H2 + And + T5, Dollar)},
        {"-5", &Dollar, Minus + major(U5, Dollar)},
        {"-0.5", &Dollar, Minus + minorOnly(H5, Dollar)},
        {"9999999.999", &Dinar, both(U9 + Millions + And + NineNinetyNine + Alf + And + NineNinetyNine,
                                     NineNinetyNine, Dinar)},
        {"12345678", &Dinar, Refusal},
        {"-12345678", &Dinar, Refusal},
    };
    // The parsed value is dereferenced without a check, so a row added to this table must hold
    // text that parse accepts at kMaxPlaces.
    for (const Amount& c : table)
        EXPECT_EQ(moneyToWordsInThousandths(*money::Amount::parse(QString::fromLatin1(c.x), money::kMaxPlaces),
                                            *c.currency),
                  c.words)
            << c.x << " " << c.currency->name.toStdString();
}

TEST(MoneyWords, DoublesAreSpeltAsTheirShortestDecimalText)
{
    // The double nearest to 1.005 lies slightly below it, so rounding its binary value to
    // hundredths would give 1.00. Read through the shortest text, 1.005, it rounds up to 1.01.
    EXPECT_EQ(moneyToWords(1.005, Dollar), both(U1, U1, Dollar));
    // The sum is 0.30000000000000004 as a double, and the tail disappears when the text is rounded
    // to hundredths.
    EXPECT_EQ(moneyToWords(0.1 + 0.2, Dollar), minorOnly(T3, Dollar));
    EXPECT_EQ(moneyToWords(-5.0, Dinar), Minus + major(U5, Dinar));
    EXPECT_EQ(moneyToWords(1e-7, Dinar), QString());
    EXPECT_EQ(moneyToWords(1e300, Dinar), Refusal);
    // Infinities and NaN passed as doubles give the refusal text, whereas the words "inf" and
    // "nan" passed as text throw, as the next test shows.
    EXPECT_EQ(moneyToWords(std::numeric_limits<double>::infinity(), Dinar), Refusal);
    EXPECT_EQ(moneyToWords(-std::numeric_limits<double>::infinity(), Dinar), Refusal);
    EXPECT_EQ(moneyToWords(std::nan(""), Dinar), Refusal);
}

// Empty text is not among these: it gives empty words in the table above, while a single blank
// throws. Grouping commas are not accepted either, so callers have to pass plain digits.
TEST(MoneyWords, TextThatIsNotANumberIsAConversionError)
{
    for (const char* x : {"abc", "1,250.500", "12.5.1", "--5", "1e", ".", "-", " ", "nan", "inf"})
        EXPECT_THROW(moneyToWords(QString::fromLatin1(x), Dinar), std::invalid_argument) << x;
}

struct English {
    double value;
    bool money;
    QString words;
};

TEST(EnglishWords, ValuesFollowEachMagnitude)
{
    // The last three digits are joined by "and" when they are a round hundred, as in 1200, and by
    // a comma otherwise, as in 1250 and 1005. The sign is dropped, so -12 reads as 12. Rounding to
    // six decimals comes before the cents are cut: 12.9999996 becomes 13, while 12.999 stays 12
    // with 99 cents. Without money the decimals end at the last digit that is not zero, and a
    // blank follows each, the last one included.
    const std::vector<English> table = {
        {0, false, "Zero"},
        {5, false, "Five"},
        {13, false, "Thirteen"},
        {21, false, "Twenty One"},
        {30, false, "Thirty"},
        {99, false, "Ninety Nine"},
        {105, false, "One Hundred and Five"},
        {300, false, "Three Hundred"},
        {999, false, "Nine Hundred and Ninety Nine"},
        {1005, false, "One Thousand, Five"},
        {1200, false, "One Thousand and Two Hundred"},
        {1250, false, "One Thousand, Two Hundred and Fifty"},
        {21000, false, "Twenty One Thousand"},
        {100100, false, "One Hundred Thousand and One Hundred"},
        {999999, false, "Nine Hundred and Ninety Nine Thousand, Nine Hundred and Ninety Nine"},
        {1000001, false, "One Million, One"},
        {2500000, false, "Two Million, Five Hundred Thousand"},
        {25000000, false, "Twenty Five Million"},
        {3000000000, false, "Three Billion"},
        {4000000000017, false, "Four Trillion, Seventeen"},
        {7000000000000000, false, "Seven Quadrillion"},
        {1e18, false, ""},
        {-12, false, "Twelve"},
        // money: the currency, then the hundredths cut, not rounded
        {12, true, "Twelve USD"},
        {12.5, true, "Twelve USD and Fifty cents."},
        {12.05, true, "Twelve USD and Five cents."},
        {12.29, true, "Twelve USD and Twenty Nine cents."},
        {12.999, true, "Twelve USD and Ninety Nine cents."},
        {12.001, true, "Twelve USD"},
        {0.75, true, "Zero USD and Seventy Five cents."},
        {-12.5, true, "Twelve USD and Fifty cents."},
        {1e20, true, " USD"},
        // without money: each decimal, each followed by a blank
        {12.25, false, "Twelve point Two Five "},
        {12.05, false, "Twelve point Zero Five "},
        {0.1 + 0.2, false, "Zero point Three "},
        {3.000001, false, "Three point Zero Zero Zero Zero Zero One "},
        {3.0000001, false, "Three"},
        // a fraction that rounds to a whole unit at six decimals is carried
        {12.9999996, false, "Thirteen"},
        {12.9999996, true, "Thirteen USD"},
    };
    // The currency code is passed in both modes but appears in the words only with money. Past the
    // limit the number's words are empty, which leaves a blank and the code.
    for (const English& c : table)
        EXPECT_EQ(NumberToEnglishWords(c.value, c.money, "USD"), c.words)
            << c.value << (c.money ? " money" : "");
}

TEST(EnglishWords, LargestValueAndValuesPastIt)
{
    const QString n = "Nine Hundred and Ninety Nine";
    // Eighteen nines fill six groups of three, up to quadrillions, and form the largest number
    // that is spelt. One more needs a seventh group and gives empty text.
    EXPECT_EQ(NumberToEnglishWords(QStringLiteral("999999999999999999"), false, "USD"),
              n + " Quadrillion, " + n + " Trillion, " + n + " Billion, " + n + " Million, " + n
                  + " Thousand, " + n);
    EXPECT_EQ(NumberToEnglishWords(QStringLiteral("1000000000000000000"), false, "USD"), "");
    // A large double is read as the whole number it is, not as its rounded
    // shortest text ("1e+18", past the limit).
    EXPECT_EQ(NumberToEnglishWords(999999999999999872.0, false, "USD"),
              n + " Quadrillion, " + n + " Trillion, " + n + " Billion, " + n + " Million, " + n
                  + " Thousand, Eight Hundred and Seventy Two");
    // This literal is 2^53 + 1, which a double cannot hold; it becomes 9007199254740992, hence the
    // Ninety Two at the end of the expected words.
    EXPECT_EQ(NumberToEnglishWords(9007199254740993.0, true, "USD"),
              "Nine Quadrillion, Seven Trillion, One Hundred and Ninety Nine Billion, Two Hundred and Fifty Four"
              " Million, Seven Hundred and Forty Thousand, Nine Hundred and Ninety Two USD");
    // Infinity and NaN give the same result as a number past the limit, unlike the Arabic side,
    // which answers with a refusal text.
    EXPECT_EQ(NumberToEnglishWords(std::numeric_limits<double>::infinity(), true, "USD"), " USD");
    EXPECT_EQ(NumberToEnglishWords(std::nan(""), false, "USD"), "");
    EXPECT_THROW(NumberToEnglishWords(QStringLiteral("12,5"), true, "USD"), std::invalid_argument);
}

TEST(CurrencyTable, NamesAndDecimalsComeFromTheCurrencyRow)
{
    vtest::TempDatabase db(vtest::TempDatabase::Company);
    vdb::Connection conn;
    vtest::configure(conn, db.name());
    vdb::Query q(conn);
    // The statement is set once and executed again with new values for each currency. The names
    // come from Dinar and Dollar, so the helpers can build the expected texts from the same
    // constants.
    q.add("insert into currnsz (sn, xcurr, name, xcurrx, decimalplace, xrate)"
          " values (:sn, :xcurr, :name, :xcurrx, :dp, 1)");
    q.bind("sn", 1).bind("xcurr", "LYD").bind("name", Dinar.name).bind("xcurrx", Dinar.xcurrx)
        .bind("dp", 3);
    q.exec();
    q.bind("sn", 2).bind("xcurr", "USD").bind("name", Dollar.name).bind("xcurrx", Dollar.xcurrx)
        .bind("dp", 2);
    q.exec();

    EXPECT_EQ(Convert_Number_To_Money_Word(conn, "1250.5", "LYD"),
              both(AlfAnd + H2 + And + T5, H5, Dinar));
    EXPECT_EQ(Convert_Number_To_Money_Word(conn, "0.25", "USD"), minorOnly(U5 + And + T2, Dollar));
    // A code without a row: no unit names and no decimals, so the fraction goes.
    EXPECT_EQ(Convert_Number_To_Money_Word(conn, "5.75", "EUR"), U5 + "  " + Close);
    // Without a row the decimals count as zero, so the fraction is dropped, and with a whole part
    // of zero nothing remains to spell. In 5.75 above the five remains, followed by the blanks
    // that surround an empty name.
    EXPECT_EQ(Convert_Number_To_Money_Word(conn, "0.5", "EUR"), QString());

    // Codes and list positions stay unique, and the script may run again
    // over a database that already holds currencies.
    q.bind("sn", 3).bind("xcurr", "LYD");
    // Position 3 is free, so the repeated code is what clashes here. The next insert turns it
    // round: an unused code at position 1, which is taken.
    EXPECT_THROW(q.exec(), vdb::DbError);
    q.bind("sn", 1).bind("xcurr", "EUR");
    EXPECT_THROW(q.exec(), vdb::DbError);
    vtest::loadScript(db.name(), "company/20-currencies.sql");
    // The row inserted before the script ran again still supplies its names.
    EXPECT_EQ(Convert_Number_To_Money_Word(conn, "2", "LYD"), major(U2, Dinar));
}

// Amounts of the money type in currencies of 0, 2, 3 and 4 decimals, the
// decimals read from the currency's row: the exact digits are rounded to
// the currency's decimals, half away from zero, never through a float.
TEST(CurrencyTable, AmountsOfEveryCompanysDecimalsInEveryCurrency)
{
    vtest::TempDatabase db(vtest::TempDatabase::Company);
    vdb::Connection conn;
    vtest::configure(conn, db.name());
    // Names and decimals repeat those of Whole, Dollar, Dinar and Fine, because the expected texts
    // below are built from these constants. A change on one side has to be made on the other.
    conn.execute("insert into currnsz (sn, xcurr, name, xcurrx, decimalplace, xrate) values"
                 " (1, 'YEN', 'ين', 'سن', 0, 1), (2, 'USD', 'دولار', 'سنت', 2, 1),"
                 " (3, 'LYD', 'دينار', 'درهم', 3, 1), (4, 'FIN', 'وحدة', 'جزء', 4, 1)");
    const QString W1250 = AlfAnd + H2 + And + T5;
    // One amount shows the effect of the currency's decimals: 1250.1235 has its fraction dropped
    // at 0, gives 12 at 2 (12.35 rounds down), 124 at 3 (123.5 rounds up) and 1235 at 4. Fewer
    // kept places are filled with zeros: 1250.12 in a currency of four decimals has 1200 minor
    // units.
    const struct {
        const char* amount;
        int places;  // the company's decimals the amount is kept at
        const char* currency;
        QString words;
    } cases[] = {
        {"1250.1235", 4, "YEN", major(W1250, Whole)},  // no decimals: the fraction is dropped
        {"1250.1235", 4, "USD", both(W1250, E12, Dollar)},
        {"1250.1235", 4, "LYD", both(W1250, H1 + And + U4 + And + T2, Dinar)},  // .1235 rounds up
        {"1250.1235", 4, "FIN", both(W1250, AlfAnd + H2 + And + U5 + And + T3, Fine)},
        {"0.0005", 4, "LYD", minorOnly(U1, Dinar)},
        {"0.0004", 4, "LYD", QString()},
        {"0.005", 3, "USD", minorOnly(U1, Dollar)},
        {"2.675", 3, "USD", both(U2, U8 + And + T6, Dollar)},
        {"99.995", 3, "USD", major(H1, Dollar)},
        {"1250.12", 2, "LYD", both(W1250, H1 + And + T2, Dinar)},
        {"1250.12", 2, "FIN", both(W1250, AlfAnd + H2, Fine)},
        {"-7.5", 2, "USD", Minus + both(U7, T5, Dollar)},
        {"1250", 0, "LYD", major(W1250, Dinar)},
        {"9999999", 0, "FIN", major(U9 + Millions + And + NineNinetyNine + Alf + And + NineNinetyNine, Fine)},
        {"10000000", 0, "USD", Refusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.currency);
        const std::optional<money::Amount> a = money::Amount::parse(QLatin1String(c.amount), c.places);
        // A fatal check, because the next line dereferences the optional. It ends the whole test,
        // so the cases after a failing one are not run.
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(Convert_Number_To_Money_Word(conn, *a, QLatin1String(c.currency)), c.words);
        // The same words as the amount typed as text.
        EXPECT_EQ(Convert_Number_To_Money_Word(conn, QLatin1String(c.amount), QLatin1String(c.currency)), c.words);
    }
    // English words of the money type read its exact digits too.
    const money::Amount a = *money::Amount::parse("1250.1235", 4);
    // These compare two ways into the same spelling, so they prove that the money type and the
    // text agree, not which words come out. The words themselves are checked in the English tests
    // above.
    EXPECT_EQ(NumberToEnglishWords(a, true, "USD"), NumberToEnglishWords(QStringLiteral("1250.1235"), true, "USD"));
    EXPECT_EQ(NumberToEnglishWords(a, false, "USD"), NumberToEnglishWords(QStringLiteral("1250.1235"), false, "USD"));
    // In binary floating point 0.29 times 100 comes out just below 29, so cutting it would give 28
    // cents. Equal words here show that the money type and the text agree on such an amount.
    EXPECT_EQ(NumberToEnglishWords(*money::Amount::parse("0.29", 2), true, "USD"),
              NumberToEnglishWords(QStringLiteral("0.29"), true, "USD"));
}

} // namespace
