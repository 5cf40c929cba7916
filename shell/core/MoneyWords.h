// Amounts in words: the Arabic text that vouchers, invoices, notes and
// settlements print under their amount, and the English text of the English
// invoices. Window-free: the prints built in a core folder spell their
// amounts here as the forms do.
//
// Amounts arrive as decimal text and are worked on as decimal digits, so a
// half of the minor unit rounds the way the printed figure shows it, never
// the way its nearest binary float happens to lie.
#pragma once

#include "shell/core/Money.h"

#include <QString>

#include <cstdint>

namespace vdb {
class Connection;
}

namespace money {

// ---- Arabic -------------------------------------------------------------

// A digit text of one or two digits in Arabic words ("21" gives the unit
// before the ten). "0" and "00" give an empty text.
QString ArabicTensWords(const QString& s);

// A digit text of one to three digits in Arabic words.
QString ArabicHundredsWords(const QString& s);

// A whole number from 1 to 9,999,999, as digit text, in Arabic words. The
// result keeps the blanks of the joining words, so it may begin or end with
// a blank. Zero, an empty text, anything that is not plain digits and more
// than seven digits give an empty text; leading zeros are ignored.
QString NumberToArabicWords(const QString& s);

// The refusal that takes the place of the words for amounts of more than
// seven whole digits.
QString moneyWordsRefusal();

// What the amount in words needs to know of a currency (a `currnsz` row).
struct CurrencyWords {
    QString name;          // major unit, `name`
    QString xcurrx;        // minor unit, `xcurrx`
    int decimalplace = 0;  // 1 to 4 spell a minor amount; any other value ignores it
};

// The `currnsz` row of a currency code; a code without a row gives empty
// names and no decimals.
CurrencyWords readCurrencyWords(vdb::Connection& company, const QString& xcurrSymbol);

// An amount in Arabic words with the currency's unit names, closed by
// " لا غير" and preceded by "ناقص " when negative.
//   X: the amount as decimal text ("1250.5", "-3", "1.5e3"; '.' is the
//      decimal point, no group separators). An empty X gives an empty text,
//      and so does an amount that is zero at the currency's decimals.
//   An amount of more than seven whole digits (after a minor amount that
//   rounds up to a whole unit has been carried into it) gives
//   moneyWordsRefusal().
// Throws std::invalid_argument when X is not a number.
QString moneyToWords(const QString& X, const CurrencyWords& currency);

// The same for an amount of the money type: its exact digits, rounded to
// the currency's decimals as above.
QString moneyToWords(const Amount& X, const CurrencyWords& currency);

// The same for a value that reaches us as a float: it is spelt as its
// shortest decimal text, read once. NaN and infinities give
// moneyWordsRefusal().
QString moneyToWords(double X, const CurrencyWords& currency);

// The invoice view's amount in words: the minor amount is always spelt as
// thousandths, whatever the currency's decimals (1250.5 gives the words of
// 1250 and of 500). A negative amount is spelt as the positive one after
// "ناقص ", with the currency's own unit names. Zero gives an empty text;
// more than seven whole digits give moneyWordsRefusal().
QString moneyToWordsInThousandths(const Amount& X, const CurrencyWords& currency);

// The main window's amount in words: reads the currency from `currnsz` of
// the company database on every call, then spells as moneyToWords().
QString Convert_Number_To_Money_Word(vdb::Connection& company, const QString& X,
                                     const QString& xcurrSymbol);
QString Convert_Number_To_Money_Word(vdb::Connection& company, const Amount& X,
                                     const QString& xcurrSymbol);

// ---- English ------------------------------------------------------------

// The word routines by magnitude; each gives an empty text for a number
// outside its own range.
QString EnglishTens(std::uint64_t n);          // 0 to 99
QString EnglishHundreds(std::uint64_t n);      // 100 to 999
QString EnglishThousands(std::uint64_t n);     // 1,000 to 999,999
QString EnglishMillions(std::uint64_t n);      // 10^6 to 10^9 - 1
QString EnglishBillions(std::uint64_t n);      // 10^9 to 10^12 - 1
QString EnglishTrillions(std::uint64_t n);     // 10^12 to 10^15 - 1
QString EnglishQuadrillions(std::uint64_t n);  // 10^15 to 10^18 - 1

// A value in English words: the whole part by its absolute value (no words
// from 10^18 on), then with `asMoney` " " + currency and " and <n> cents." for
// the hundredths (cut, not rounded); without `asMoney` " point " and the word
// of each decimal, each followed by a blank. The fraction is taken to six
// decimals; one that rounds up to a whole unit is carried into the whole
// part. The value is a float by the routine's definition: it is read once,
// as its shortest decimal text. NaN and infinities give no words.
QString NumberToEnglishWords(double value, bool asMoney, const QString& currency);

// The same for an amount of the money type, from its exact digits.
QString NumberToEnglishWords(const Amount& value, bool asMoney, const QString& currency);

// The same for a value held as decimal text (as moneyToWords() reads it).
// Throws std::invalid_argument when the text is not a number.
QString NumberToEnglishWords(const QString& value, bool asMoney, const QString& currency);

} // namespace money
