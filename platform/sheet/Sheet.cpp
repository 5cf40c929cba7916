// Workbooks: the cell type, number formats and day numbers shared by the
// readers and the writer, the choice of reader, and the hand-over of an
// export to the desktop.
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetInternal.h"

#include "platform/files/OwnerOnly.h"
#include "platform/win/Desktop.h"
#include "platform/win/Win.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vsheet {

// The base class gets a std::string copy of the message so that a plain catch of std::exception
// can report it through what(); message_ keeps the QString for forms.
SheetError::SheetError(Reason reason, const QString& message, const QString& path)
    : std::runtime_error(message.toStdString()), reason_(reason), message_(message), path_(path)
{
}

// ---------------------------------------------------------------- cells

namespace {

// In Qt's patterns capital MM is the month and small mm the minutes, so the case of these letters
// matters in both helpers.
QString dateText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }
QString timeText(const QTime& time) { return time.toString(QStringLiteral("hh:mm:ss")); }

} // namespace

// Builds the text from the typed fields, and reads the formatted `text` only for Text and Error. A
// Number 0.125 shown as "12.50%" therefore gives "0.125" here. setDateCell fills a date's `text`
// from this method, so a change to the date layout here also changes what date cells show.
QString Cell::valueText() const
{
    switch (kind) {
    case Kind::Empty: return {};
    case Kind::Text:
    case Kind::Error: return text;
    case Kind::Number: return detail::generalNumberText(number);
    case Kind::Boolean: return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Date:
        // An invalid date marks a time of day alone; testing it first keeps such a cell from being
        // taken for a plain date when its time is 00:00:00.
        if (!date.isValid())
            return timeText(time);
        if (time == QTime(0, 0))
            return dateText(date);
        return dateText(date) + QLatin1Char(' ') + timeText(time);
    }
    return {};
}

// Takes the same decisions as valueText, in the same order, so both must change together. A date
// whose time is exactly midnight comes back as a QDate, not a QDateTime.
QVariant Cell::value() const
{
    switch (kind) {
    case Kind::Empty: return {};
    case Kind::Text:
    case Kind::Error: return text;
    case Kind::Number: return number;
    case Kind::Boolean: return number != 0;
    case Kind::Date:
        if (!date.isValid())
            return time;
        if (time == QTime(0, 0))
            return date;
        return QDateTime(date, time);
    }
    return {};
}

const Cell& Sheet::cell(int row, int column) const
{
    // The result is a reference, so a miss needs an object that outlives the call; all misses
    // share this one. A reference to a real cell points into `rows` and lasts only until that
    // storage changes.
    static const Cell empty;
    if (row < 1 || row > rows.size())
        return empty;
    const auto& r = rows[row - 1];
    // The column is checked against its own row, so the lookup also holds while rows still differ
    // in length, before finishSheet has evened them out.
    if (column < 1 || column > r.size())
        return empty;
    return r[column - 1];
}

QVector<QVector<QVariant>> Sheet::values() const
{
    QVector<QVector<QVariant>> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        QVector<QVariant> vr;
        vr.reserve(r.size());
        for (const Cell& c : r)
            vr << c.value();
        out << vr;
    }
    return out;
}

// ---------------------------------------------------------------- shared pieces

namespace detail {

// Leaves only by throwing, which is why readSheet can end with a call to it and no return.
// `detail` is optional and follows the standard sentence after a colon.
void fail(SheetError::Reason reason, const QString& path, const QString& detail)
{
    // A path ending in a slash has no file name; the whole path then stands in the message instead
    // of empty quotes.
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    QString text;
    using R = SheetError::Reason;
    // There is no default branch: a Reason added to the enum needs its sentence here, or the
    // message starts out empty.
    switch (reason) {
    case R::CannotOpen: text = QStringLiteral("Cannot open the workbook \"%1\"").arg(name); break;
    case R::Empty: text = QStringLiteral("The workbook file \"%1\" is empty").arg(name); break;
    case R::NotWorkbook:
        text = QStringLiteral("The file \"%1\" is not an Excel workbook (.xlsx or .xls)").arg(name);
        break;
    case R::Encrypted:
        text = QStringLiteral("The workbook \"%1\" is protected by a password; save it without a password and try again")
                   .arg(name);
        break;
    case R::Damaged: text = QStringLiteral("The workbook \"%1\" is damaged or incomplete").arg(name); break;
    case R::NoWorksheet: text = QStringLiteral("The workbook \"%1\" has no worksheet").arg(name); break;
    case R::TooLarge: text = QStringLiteral("The worksheet of \"%1\" is too large").arg(name); break;
    case R::CannotWrite: text = QStringLiteral("Cannot write the workbook \"%1\"").arg(name); break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    throw SheetError(reason, text, path);
}

QByteArray fileHead(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        fail(SheetError::Reason::CannotOpen, path, QStringLiteral("the file does not exist"));
    if (!file.open(QIODevice::ReadOnly))
        fail(SheetError::Reason::CannotOpen, path, file.errorString());
    // Eight bytes are the full length of the compound file signature that isCompoundFile compares.
    // A shorter file gives a shorter head, which fails that comparison but may still start like a
    // zip.
    const QByteArray head = file.read(8);
    if (head.isEmpty())
        fail(SheetError::Reason::Empty, path);
    return head;
}

// Two letters are enough to choose the reader, but any zip archive has them, so a match does not
// yet prove that the file is a workbook.
bool isZip(const QByteArray& head) { return head.startsWith("PK"); }

bool isCompoundFile(const QByteArray& head) { return head == QByteArray::fromHex("d0cf11e0a1b11ae1"); }

// A password-protected .xlsx is not a zip but a compound file around the encrypted data, so by its
// first bytes it looks like an .xls. The stream name inside tells the two apart. The whole file is
// read into memory for the search, and a file that cannot be opened gives false.
bool holdsEncryptedPackage(const QString& path)
{
    // Compound files store stream names as UTF-16 little endian, hence a zero after each of the 16
    // letters. The length of 32 must be given, because without it the array would end at the first
    // zero.
    static const QByteArray name("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(name);
}

// Turns a day number into a date and a time of day. The negated comparison also turns away NaN,
// for which every comparison is false. On that early return `date` and `time` are left untouched,
// so callers must look at the result first.
bool serialToDateTime(double serial, bool date1904, QDate& date, QTime& time)
{
    // 2958466 is 01/01/10000, the first day a spreadsheet cannot show.
    if (!(serial >= 0) || serial >= 2958466)
        return false;
    // To the second, as the sheet shows it: a time computed by a formula
    // carries binary noise below that.
    const qint64 secondsPerDay = 86400;
    // Rounding comes before the split into days, so a time a fraction of a second before midnight
    // moves on to the next day instead of becoming 24:00:00. For example 45000.5 gives 3888043200
    // seconds: day 45000 and 43200 seconds over, or 15/03/2023 12:00:00. The count does not fit 32
    // bits.
    const qint64 seconds = std::llround(serial * static_cast<double>(secondsPerDay));
    const qint64 days = seconds / secondsPerDay;
    const int msOfDay = static_cast<int>(seconds % secondsPerDay) * 1000;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days >= 61) {
        // From day 61 the base lies one day earlier, to make up for the day that never was:
        // 30/12/1899 plus 61 is 01/03/1900.
        date = QDate(1899, 12, 30).addDays(days);
    } else if (days == 60) {
        // The 1900 system counts a 29/02/1900 that never was.
        date = QDate(1900, 2, 28);
    } else {
        // Days 1 to 59 run from 01/01/1900 to 28/02/1900, so day 59 and day 60 share a date. Day 0
        // gives 31/12/1899, which setNumberCell replaces with an invalid date.
        date = QDate(1899, 12, 31).addDays(days);
    }
    time = QTime::fromMSecsSinceStartOfDay(msOfDay);
    return date.isValid();
}

// These ids have to be recognised by number: builtinFormatCode returns an empty code for them, and
// isDateFormatCode finds no date in an empty code.
bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Ids that share a line differ in the spreadsheet by things not applied here, such as colour. An
// id without a case gives an empty code, which formatNumber shows in the general form.
QString builtinFormatCode(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: case 6: return QStringLiteral("#,##0;-#,##0");
    case 7: case 8: return QStringLiteral("#,##0.00;-#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 37: case 38: return QStringLiteral("#,##0 ;(#,##0)");
    case 39: case 40: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 48: return QStringLiteral("##0.0E+0");
    default: return {};
    }
}

namespace {

// Splits a format code into its sections at ';' outside quotes, brackets
// and escapes.
QStringList formatSections(const QString& code)
{
    // Quotes, brackets and backslashes are copied along with their contents, because parseSection
    // and isDateFormatCode need them again. `0" a;b";-0` gives two sections, the first still
    // holding its quoted semicolon.
    QStringList out;
    QString cur;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is never closed runs to the end of the code, so any semicolon after it
            // is part of the text; an open bracket is treated the same way.
            const int stop = end < 0 ? static_cast<int>(code.size()) - 1 : end;
            cur += code.mid(i, stop - i + 1);
            i = stop;
        } else if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            cur += code.mid(i, 2);
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            const int stop = end < 0 ? static_cast<int>(code.size()) - 1 : end;
            cur += code.mid(i, stop - i + 1);
            i = stop;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last section is added even when empty. The list therefore has at least one entry, which
    // lets callers use first() unchecked, and "0;-0;" counts as three sections with an empty one
    // for zero.
    out << cur;
    return out;
}

// What parseSection finds in one section: the literal text around the number and how to write its
// digits. It holds no value, and formatNumber puts the two together.
struct NumberSection {
    QString prefix;
    QString suffix;
    int decimals = 0;
    int integerZeros = 0;  // '0' placeholders before the point: the least digits shown there
    bool grouping = false;
    bool percent = false;
    bool scientific = false;
    bool hasDigits = false;
    bool general = false;
    bool textPlaceholder = false;
};

// Reads the section once from left to right. `#,##0.00 "kg"` gives grouping, one integer zero, two
// decimals and the suffix " kg".
NumberSection parseSection(const QString& s)
{
    NumberSection n;
    bool afterPoint = false;
    bool numberDone = false;
    // Literal text goes before the number until the first placeholder is met and after it from
    // then on. The first suffix text also closes the number, so later points and commas count as
    // text.
    auto literal = [&](const QString& text) {
        if (n.hasDigits) {
            numberDone = true;
            n.suffix += text;
        } else {
            n.prefix += text;
        }
    };
    auto isPlaceholder = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?'); };
    if (s.contains(QLatin1String("general"), Qt::CaseInsensitive))
        n.general = true;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // At the end of the section `next` is a null character, which matches no placeholder and
        // no sign, so the tests below need no bounds check of their own.
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        if (c == QLatin1Char('"')) {
            int end = s.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                end = static_cast<int>(s.size());
            literal(s.mid(i + 1, end - i - 1));
            i = end;
        } else if (c == QLatin1Char('\\')) {
            if (!next.isNull())
                literal(QString(next));
            ++i;
        } else if (c == QLatin1Char('_')) {
            // An underscore asks for a gap as wide as the character after it; one space stands in
            // for it and that character is skipped, so "0_)" ends in a space and not in a bracket.
            literal(QStringLiteral(" "));
            ++i;
        } else if (c == QLatin1Char('*')) {
            // An asterisk fills the cell's width with the character after it. Text has no width to
            // fill, so both are dropped.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = s.indexOf(QLatin1Char(']'), i + 1);
            // Colours, conditions and currency marks in brackets leave nothing in the text. The
            // loop's own step then moves past the closing bracket.
            i = end < 0 ? static_cast<int>(s.size()) : end;
        } else if (isPlaceholder(c) && !numberDone) {
            n.hasDigits = true;
            if (afterPoint)
                ++n.decimals;
            else if (c == QLatin1Char('0'))
                ++n.integerZeros;
        } else if (c == QLatin1Char('.') && !numberDone && (n.hasDigits || isPlaceholder(next))) {
            // A point may open the number, as in ".00". No integer zero is counted then, and
            // formatNumber takes the leading zero away.
            n.hasDigits = true;
            afterPoint = true;
        } else if (c == QLatin1Char(',') && n.hasDigits && !numberDone) {
            if (!afterPoint && isPlaceholder(next))
                n.grouping = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && n.hasDigits && !numberDone
                   && (next == QLatin1Char('+') || next == QLatin1Char('-'))) {
            // Only the decimals matter here, because QString::number writes the exponent itself.
            // The sign and the exponent's placeholders are skipped so that they are not counted as
            // digits: "0.00E+00" keeps two decimals, and 12345 shows as 1.23E+04.
            n.scientific = true;
            i += 1;
            while (i + 1 < s.size() && isPlaceholder(s[i + 1]))
                ++i;
        } else if (c == QLatin1Char('%')) {
            // The sign is kept as literal text, so it stays where the format has it; formatNumber
            // does the multiplication by 100.
            n.percent = true;
            literal(QStringLiteral("%"));
        } else if (c == QLatin1Char('@')) {
            n.textPlaceholder = true;
        } else if (n.general && c.isLetter()) {
            // the letters of "General" itself
        } else {
            literal(QString(c));
        }
    }
    return n;
}

// `value` (not negative) with `decimals` places, rounded half up on its
// 15-digit decimal form as a spreadsheet does, so 2.675 shows as 2.68.
QString fixedText(double value, int decimals)
{
    QString digits;
    int intLen = 1;
    if (value == 0) {
        digits = QStringLiteral("0");
    } else {
        // 2.675 is held in binary as slightly less, and rounding that directly would give 2.67.
        // Fifteen digits restore 2.67500000000000; `digits` becomes "267500000000000" and intLen
        // 1, the number of digits before the point.
        const QString e = QString::number(value, 'e', 14);  // d.dddddddddddddde±XX
        const int ePos = static_cast<int>(e.indexOf(QLatin1Char('e')));
        digits = e.left(1) + e.mid(2, ePos - 2);
        intLen = e.mid(ePos + 1).toInt() + 1;
    }
    QString intPart;
    QString frac;
    // Below 1 the exponent turns into zeros after the point: 0.05 has intLen -1, so one zero goes
    // before its digits and the fraction starts "05".
    if (intLen <= 0) {
        intPart = QStringLiteral("0");
        frac = QString(-intLen, QLatin1Char('0')) + digits;
    } else if (intLen >= digits.size()) {
        // The number is larger than its fifteen digits reach, so zeros fill the places up to the
        // point.
        intPart = digits + QString(intLen - digits.size(), QLatin1Char('0'));
    } else {
        intPart = digits.left(intLen);
        frac = digits.mid(intLen);
    }
    // The first dropped digit alone decides, which is all that rounding half up needs.
    bool roundUp = false;
    if (frac.size() > decimals) {
        roundUp = frac[decimals] >= QLatin1Char('5');
        frac.truncate(decimals);
    }
    frac += QString(decimals - frac.size(), QLatin1Char('0'));
    QString all = intPart + frac;
    if (roundUp) {
        // Adds one to the last kept digit and carries through nines. 9.99 with one decimal has
        // "99" left, which turns into "00" and then "100"; cutting from the right gives "10.0".
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[i] == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend(QLatin1Char('1'));
    }
    intPart = all.left(all.size() - decimals);
    frac = all.right(decimals);
    while (intPart.size() > 1 && intPart[0] == QLatin1Char('0'))
        intPart.remove(0, 1);
    return decimals > 0 ? intPart + QLatin1Char('.') + frac : intPart;
}

QString grouped(const QString& number)
{
    // Expects digits without a sign, since a minus would be counted as a digit; formatNumber adds
    // the sign afterwards.
    const int point = static_cast<int>(number.indexOf(QLatin1Char('.')));
    QString intPart = point < 0 ? number : number.left(point);
    const QString rest = point < 0 ? QString() : number.mid(point);
    // Working from right to left keeps the positions still to come valid after each insertion:
    // 1234567 becomes 1234,567 and then 1,234,567.
    for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return intPart + rest;
}

} // namespace

QString generalNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    // Whole numbers below 1e15 fit a qint64 exactly and print without point or exponent. From
    // there on the fifteen-digit form takes over, so 1e15 shows as "1E+15".
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    // Fifteen significant digits, as a spreadsheet keeps them: no binary
    // noise such as 0.30000000000000004.
    return QString::number(value, 'g', 15).toUpper();
}

// Picks the section that fits the value's sign, reads it with parseSection, then builds the digits
// and puts the literal text around them. An empty code means the general form.
QString formatNumber(double value, const QString& code)
{
    if (code.isEmpty() || !std::isfinite(value))
        return generalNumberText(value);
    const QStringList sections = formatSections(code);
    QString section = sections.first();
    double x = value;
    bool sign = false;
    // A section for negative numbers brings its own mark, so the value goes in without its sign:
    // -1234 with "#,##0 ;(#,##0)" gives "(1,234)". If that section is empty, the first one is used
    // with a minus in front.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        x = -value;
    } else if (value == 0 && sections.size() >= 3) {
        section = sections[2];
    } else if (value < 0) {
        x = -value;
        sign = true;
    }
    const NumberSection n = parseSection(section);
    if (n.general)
        return n.prefix + (sign ? QStringLiteral("-") : QString()) + generalNumberText(x) + n.suffix;
    // A section without digits shows just its literal text, so an empty third section makes zeros
    // disappear. "@" shows the original value, sign included.
    if (!n.hasDigits)
        return n.textPlaceholder ? generalNumberText(value) : n.prefix + n.suffix;
    if (n.percent)
        x *= 100;
    QString number;
    if (n.scientific) {
        number = QString::number(x, 'E', n.decimals);
    } else {
        number = fixedText(x, n.decimals);
        const int point = static_cast<int>(number.indexOf(QLatin1Char('.')));
        const int intDigits = point < 0 ? static_cast<int>(number.size()) : point;
        // "0000" turns 12 into "0012". This has to come before the grouping, so that added zeros
        // get separators too: 5 with "0,000" becomes "0005" and then "0,005".
        if (intDigits < n.integerZeros)
            number.prepend(QString(n.integerZeros - intDigits, QLatin1Char('0')));
        else if (n.integerZeros == 0 && number.startsWith(QLatin1String("0.")))
            number.remove(0, 1);  // ".50" for a format without a leading zero
        if (n.grouping)
            number = grouped(number);
        // A negative amount that rounds to nothing shows without its sign.
        if (sign && std::none_of(number.cbegin(), number.cend(),
                                 [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); }))
            sign = false;
    }
    return (sign ? QStringLiteral("-") : QString()) + n.prefix + number + n.suffix;
}

// Looks for date and time letters outside quotes, escapes and brackets, so `0" days"` stays a
// number format. Only the first section is examined. The letter m needs no decision between month
// and minute, as either one makes it a date.
bool isDateFormatCode(const QString& code)
{
    const QString first = formatSections(code).first();
    for (int i = 0; i < first.size(); ++i) {
        const QChar c = first[i].toLower();
        if (c == QLatin1Char('"')) {
            const int end = first.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? static_cast<int>(first.size()) : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = first.indexOf(QLatin1Char(']'), i + 1);
            // A bracket counts only if it holds nothing but one repeated letter. [hh] passes,
            // while [Red] is skipped whole, so its d is not taken for a day.
            const QString inner = first.mid(i + 1, (end < 0 ? first.size() : end) - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time
            if (!inner.isEmpty() && (inner.count(QLatin1Char('h')) == inner.size()
                                     || inner.count(QLatin1Char('m')) == inner.size()
                                     || inner.count(QLatin1Char('s')) == inner.size()))
                return true;
            i = end < 0 ? static_cast<int>(first.size()) : end;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') || c == QLatin1Char('h')
                   || c == QLatin1Char('s')) {
            return true;
        } else if (c == QLatin1Char('g') && first.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0) {
            i += 6;
        }
    }
    return false;
}

void setDateCell(Cell& cell, const QDate& date, const QTime& time)
{
    // Kind, date and time must be set before the text, because valueText reads all three. An
    // invalid time becomes midnight, which shows as a plain date.
    cell.kind = Cell::Kind::Date;
    cell.date = date;
    cell.time = time.isValid() ? time : QTime(0, 0);
    cell.text = cell.valueText();
}

void setNumberCell(Cell& cell, double value, const QString& formatCode, bool isDate, bool date1904)
{
    // The raw serial stays in `number` for date cells too. A serial that serialToDateTime refuses
    // leaves the cell a Number. In the 1900 system 0.75 is kept without a date and shows as
    // 18:00:00, whereas day 0 of the 1904 system is a real date and stays.
    cell.number = value;
    if (isDate) {
        QDate d;
        QTime t;
        if (serialToDateTime(value, date1904, d, t)) {
            // Day 0 of the 1900 system is how a time of day alone is kept.
            setDateCell(cell, (!date1904 && value < 1) ? QDate() : d, t);
            cell.number = value;
            return;
        }
    }
    cell.kind = Cell::Kind::Number;
    cell.text = formatNumber(value, formatCode);
}

// Cuts the sheet to its last used row and column and makes all rows equally long.
// Sheet::columnCount relies on this, as it measures the first row alone. A sheet with no used cell
// ends up with no rows.
void finishSheet(Sheet& sheet, const QString& path)
{
    int lastRow = 0;
    int lastColumn = 0;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const auto& row = sheet.rows[r];
        for (int c = static_cast<int>(row.size()) - 1; c >= 0; --c) {
            // A formula without a stored value counts as used although it reads as empty;
            // otherwise one at the edge would be cut off together with its mark.
            if (!row[c].isEmpty() || row[c].formulaWithoutValue) {
                lastRow = r + 1;
                lastColumn = std::max(lastColumn, c + 1);
                break;
            }
        }
    }
    // Checked before the resize, because a single cell far down and far right would make every row
    // grow to that width. The product is taken in 64 bits so that it cannot overflow.
    if (static_cast<qint64>(lastRow) * lastColumn > maxCells)
        fail(SheetError::Reason::TooLarge, path,
             QStringLiteral("the used range runs to row %1 and column %2").arg(lastRow).arg(lastColumn));
    sheet.rows.resize(lastRow);
    for (auto& row : sheet.rows)
        row.resize(lastColumn);
}

} // namespace detail

// ---------------------------------------------------------------- choosing the reader

QVector<QStringList> Sheet::texts() const
{
    // Uses valueText and not the formatted `text`, so importers get 1234.5 without separators or
    // percent signs. Empty cells give empty strings and keep the columns in place.
    QVector<QStringList> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        QStringList line;
        line.reserve(row.size());
        for (const Cell& c : row)
            line << c.valueText();
        out << line;
    }
    return out;
}

// fileHead has already thrown for a missing, unreadable or empty file, so what remains is to match
// the signature. A renamed file still reaches the right reader.
Sheet readSheet(const QString& path)
{
    const QByteArray head = detail::fileHead(path);
    if (detail::isZip(head))
        return readXlsx(path);
    if (detail::isCompoundFile(head))
        return readXls(path);
    detail::fail(SheetError::Reason::NotWorkbook, path);
}

// ---------------------------------------------------------------- exports: folder and opening

QString exportFolder(QString* unwritable)
{
    // Cleared first, so that a string reused from an earlier call does not still name a folder
    // when this one succeeds.
    if (unwritable)
        unwritable->clear();
    // Under the program's own folder, where its configuration lives, so
    // that the exports of every workstation's operator are found in one
    // known place (not under whichever home folder runs the program).
    const QString folder = vwin::mapPath(QStringLiteral("C:\\Vantoro\\Exports"));
    // The exports hold the agency's books: the operator's own account
    // alone reads them, as the dumps.
    if (QFileInfo(vfiles::ownerOnlyFolder(folder)).isDir() && QFileInfo(folder).isWritable())
        return folder;
    // The caller learns of the fallback only here, since the returned temporary folder looks like
    // any other result.
    if (unwritable)
        *unwritable = QDir::toNativeSeparators(folder);
    return QDir::tempPath();
}

namespace {

// Holds three states for the whole process: on, off, or empty for the automatic rule in
// openAfterExport.
std::optional<bool> openOverride;

} // namespace

void setOpenAfterExport(std::optional<bool> enabled) { openOverride = enabled; }

// The first rule that applies decides: the override, then the environment variable, then the kind
// of application and its platform. An override of true therefore wins even on the offscreen
// platform.
bool openAfterExport()
{
    if (openOverride)
        return *openOverride;
    // An unset variable and one set to nothing both read as empty here, and like "0" they leave
    // opening on.
    const QByteArray noOpen = qgetenv("VANTORO_NO_OPEN");
    if (!noOpen.isEmpty() && noOpen != "0")
        return false;
    // The cast gives null for a console application and also when no application object exists.
    // Testing it first means that the platform name is asked for only when there is a GUI
    // application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool openWorkbook(const QString& path) { return vwin::openFile(path); }

} // namespace vsheet
