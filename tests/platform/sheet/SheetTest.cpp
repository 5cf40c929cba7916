/*
 * Checks the vsheet module by writing workbooks and reading them back, by handing an export to a
 * second reader, and by feeding the readers files built by hand. The usual path runs from
 * exportRows, exportQuery or exportGrid into a temporary folder, then through readSheet, then to
 * expectCell on single cells; the raw zip entry is searched where the stored text itself matters.
 * Files that the exports cannot produce come from makeZip, from xlsWorkbook, or from Python
 * scripts when openpyxl is installed. The environment, clock, locale and open switch belong to the
 * whole process, so tests that change them also put them back.
 */
#include "platform/db/Db.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetInternal.h"
#include "platform/ui/Grid.h"
#include "platform/win/Win.h"
#include "support/Printing.h"
#include "support/QtApp.h"
#include "support/TestDb.h"
#include "support/Xls.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <zip.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <functional>

using vsheet::Cell;
using vsheet::ColumnKind;
using vsheet::ExportOptions;
using vsheet::OpenState;
using vsheet::SheetError;
using Reason = vsheet::SheetError::Reason;
using Kind = vsheet::Cell::Kind;

// Readable failures: cell kinds as words (texts, dates: support/Printing.h).
namespace vsheet {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of the enum and not in the anonymous one below.
void PrintTo(Cell::Kind k, std::ostream* os)
{
    // Indexed by the numeric value of the kind, so the words must stay in the order of the enum,
    // and a new kind needs its word here too.
    static const char* names[] = {"Empty", "Text", "Number", "Date", "Boolean", "Error"};
    *os << names[static_cast<int>(k)];
}
} // namespace vsheet

namespace {

// No export of this binary may start a spreadsheet program on the desktop.
const bool noOpen = qputenv("VANTORO_NO_OPEN", "1");

// ---------------------------------------------------------------- helpers

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Fatal GoogleTest assertions need a function returning void. Throwing instead still fails the
    // running test, because GoogleTest reports an escaped exception as a failure.
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write test file");
    f.write(bytes);
    // The path is handed back so that a call can create the file and name it in one expression, as
    // the case table of the broken files does. The QFile closes, and so flushes, when the function
    // returns.
    return path;
}

// An unreadable file gives an empty array, the same as an empty file, so a caller that depends on
// the content has to check its size.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the unpacked bytes of one entry, or an empty array when the archive does not open or lacks
// the entry. A search in the result then simply fails its expectation.
QByteArray zipEntry(const QString& path, const char* name)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return {};
    QByteArray out;
    zip_stat_t st;
    // The stat supplies the unpacked size, which sizes the buffer before the single read. The
    // entry is opened only after its presence is known.
    if (zip_stat(za, name, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(za, name, 0);
        out.resize(static_cast<qsizetype>(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    // Closes the archive and drops any changes, which suits a read-only look.
    zip_discard(za);
    return out;
}

// The assertions inside return from this helper alone: on a failure the test is marked failed, but
// its caller carries on.
void makeZip(const QString& path, const QVector<std::pair<const char*, QByteArray>>& entries)
{
    // Starts from no file at all, so entries of an earlier archive at the same path cannot remain.
    QFile::remove(path);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : entries) {
        // libzip releases this block with free, so it must come from malloc and cannot be the
        // array's own memory. The extra byte keeps the request above zero for an empty entry.
        void* copy = malloc(static_cast<size_t>(data.size()) + 1);
        std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
        // The last argument, 1, passes ownership of the block to libzip. The block has to live
        // until zip_close, which is when the sources are read.
        zip_source_t* src = zip_source_buffer(za, copy, static_cast<zip_uint64_t>(data.size()), 1);
        ASSERT_GE(zip_file_add(za, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    }
    // The archive is written to disk here and not by the calls that add entries, so a write error
    // shows up at this point.
    ASSERT_EQ(zip_close(za), 0);
}

// Being a QByteArray, it also turns the chains of literals joined with + into concatenations; two
// bare literals could not be added.
const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The smallest package a reader must accept: a workbook, its relationships
// and one worksheet.
void makeMinimalXlsx(const QString& path, const QByteArray& sheetXml,
                     QVector<std::pair<const char*, QByteArray>> extra = {})
{
    // The id rId1 ties the sheet element to its relationship, and the target is relative to xl/,
    // which leads to xl/worksheets/sheet1.xml. There is no content-types part and no styles part,
    // so a reader has to manage without both.
    QVector<std::pair<const char*, QByteArray>> entries = {
        {"xl/workbook.xml",
         "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheetXml},
    };
    // Extras go in last, and makeZip adds with the overwrite flag, so an extra with the name of a
    // basic part replaces that part.
    entries += extra;
    makeZip(path, entries);
}

// Debian's Python with openpyxl, when it is installed.
bool havePythonOpenpyxl()
{
    // The probe starts a Python process, so its answer is kept in a static and worked out once for
    // the whole run.
    static const bool ok = [] {
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
            return false;
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        // All three must hold: the process ended within 30 seconds, did not crash, and returned 0.
        // A failed import makes Python return a non-zero code.
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return ok;
}

// Runs the script text with its arguments, which the script sees from sys.argv[1] on, and returns
// what it printed. A non-zero exit marks the test failed with Python's own error text, yet the
// output is still returned.
QByteArray runPython(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 0) << err.constData();
    return p.readAllStandardOutput();
}

// ---- a compound file with a BIFF8 workbook, built byte by byte (support/Xls.h)

using vtest::Biff;
using vtest::compoundFile;
using vtest::put16;
using vtest::put32;
using vtest::putDouble;

// A FORMULA record of the cell (row, col from 0) with its stored result:
// `result` the eight bytes of the value, and the formula "=1" after it.
void formula(Biff& b, int r, int c, int xf, const QByteArray& result)
{
    // The row, column and format index come first, then the result, which must be exactly eight
    // bytes: the fields after it are found by position.
    QByteArray p = Biff::cellHead(r, c, xf);
    p += result;
    put16(p, 0);     // flags
    put32(p, 0);     // chn
    // The length in bytes of the expression that follows: one byte for the token and two for its
    // integer, so 3. It has to change along with the expression.
    put16(p, 3);     // cce
    p.append(char(0x1E));  // ptgInt 1
    put16(p, 1);
    b.record(0x0006, p);
}
QByteArray numberResult(double v)
{
    QByteArray r;
    putDouble(r, v);
    return r;
}
// A result that is not a number: 0 a text (in the STRING record that
// follows), 1 a Boolean, 2 an error, 3 an empty text.
QByteArray specialResult(quint8 kind, quint8 value = 0)
{
    // Lays out eight bytes: kind, zero, value, three zeros and the 0xFFFF marker. For example,
    // specialResult(2, 0x07) gives 02 00 07 00 00 00 FF FF.
    QByteArray r;
    r.append(char(kind));
    r.append(char(0));
    r.append(char(value));
    r.append(3, '\0');
    // These bytes fall where a double keeps its sign and exponent. With all bits set they would
    // make a NaN, so an ordinary number cannot be mistaken for this form.
    put16(r, 0xFFFF);
    return r;
}

// A workbook of one sheet "ورقة1" (and a second sheet that must not be
// read). XF 1: built-in date format 14; XF 2: custom "dd/mm/yyyy"; XF 3:
// built-in date-time format 22. With `formulas`, row 4 holds formula cells
// with their stored results (freexl itself reads no formula).
QByteArray xlsWorkbook(bool withPassword, bool formulas = false)
{
    // Cells refer to these texts by position, so the order matters: 0 to 3 belong to the first
    // sheet and 4 to the second. Reading "not me" would show that the wrong sheet was read.
    const QStringList sst = {QStringLiteral("رقم"), QStringLiteral("Name"), QStringLiteral("الصندوق"),
                             QStringLiteral("last"), QStringLiteral("not me")};
    Biff g;
    g.record(0x0809, Biff::bof(0x0005));
    // The record goes among the workbook's global records, before any sheet. Its 48 bytes are
    // filler and match no password; the sheets that follow are written in plain form.
    if (withPassword) {
        QByteArray filePass;
        put16(filePass, 1);  // RC4
        put16(filePass, 1);
        put16(filePass, 1);
        filePass.append(48, '\x5a');
        g.record(0x002F, filePass);
    }
    // The position in the list is the XF number that cells use: XF 1 takes format 14, XF 2 the
    // custom format 164, and XF 3 format 22.
    g.styles({0, 14, 164, 22});
    // Holds, for each sheet, where its four-byte stream offset lies within the global records. The
    // offsets are unknown until those records are complete, so they are filled in at the end.
    QVector<int> sheetOffsetAt;
    for (const QString& name : {QStringLiteral("ورقة1"), QStringLiteral("Other")})
        sheetOffsetAt << g.sheetEntry(name);  // patched below
    g.sharedStrings(sst);
    // An empty record of this type closes the global records, as it closes each sheet below.
    g.record(0x000A, {});

    // Wraps the given cells into one complete sheet: the opening record, the dimensions, the cells
    // and the closing record. The result knows nothing of its place in the stream.
    auto sheet = [](const std::function<void(Biff&)>& cells, int rows, int cols) {
        Biff s;
        s.record(0x0809, Biff::bof(0x0010));
        QByteArray dim;
        // First row, then one past the last row, first column, then one past the last column, and
        // a reserved field. For a sheet of 5 by 5 this means indexes 0 to 4 both ways.
        put32(dim, 0);
        put32(dim, quint32(rows));
        put16(dim, 0);
        put16(dim, quint16(cols));
        put16(dim, 0);
        s.record(0x0200, dim);
        cells(s);
        s.record(0x000A, {});
        return s.data;
    };
    // Writes a text cell that carries no text itself, only its index in the shared strings above.
    auto label = [](Biff& b, int r, int c, int index) {
        QByteArray p = Biff::cellHead(r, c, 0);
        put32(p, quint32(index));
        b.record(0x00FD, p);
    };
    // Writes a full double. The format index alone decides whether the reader takes it for a
    // number or a date.
    auto number = [](Biff& b, int r, int c, int xf, double v) {
        QByteArray p = Biff::cellHead(r, c, xf);
        putDouble(p, v);
        b.record(0x0203, p);
    };
    // Writes the compact integer form: the value sits in the upper 30 bits, and the low bits 0x02
    // mark it as an integer. 1101 becomes 1101 * 4 + 2 = 4406.
    auto rk = [](Biff& b, int r, int c, int v) {
        QByteArray p = Biff::cellHead(r, c, 0);
        put32(p, quint32(v) << 2 | 0x02);
        b.record(0x027E, p);
    };
    // Rows and columns count from 0 here and from 1 in the expectations, so the cell at (1, 3) is
    // checked as row 2, column 4.
    const QByteArray first = sheet(
        [&](Biff& b) {
            label(b, 0, 0, 0);
            label(b, 0, 1, 1);
            rk(b, 1, 0, 1101);
            label(b, 1, 1, 2);
            number(b, 1, 2, 0, 1234.567);
            // The same day appears plain with XF 1 and with a fraction in the next line with XF 3:
            // 0.4375 of a day is 10.5 hours, so that one reads 10:30.
            number(b, 1, 3, 1, 45731);
            number(b, 1, 4, 3, 45731.4375);
            number(b, 2, 0, 0, -0.5);
            number(b, 2, 3, 2, 45657);
            // Without formulas nothing is written at row index 3, which leaves a gap that the
            // reader has to report as an empty row.
            if (formulas) {
                formula(b, 3, 0, 0, numberResult(20.125));
                // A text result does not fit in the eight bytes, so the STRING record has to come
                // directly after this formula.
                formula(b, 3, 1, 0, specialResult(0));
                b.record(0x0207, Biff::unicodeString(QStringLiteral("ضريبة")));
                formula(b, 3, 2, 1, numberResult(45731));
                formula(b, 3, 3, 0, specialResult(1, 1));
                formula(b, 3, 4, 0, specialResult(2, 0x07));
            }
            // This cell in the far corner fixes the size of the sheet at 5 by 5.
            label(b, 4, 4, 3);
        },
        5, 5);
    const QByteArray second = sheet([&](Biff& b) { label(b, 0, 0, 4); }, 1, 1);

    QByteArray stream = g.data;
    // Sheet offsets count from the start of the whole stream, so the first sheet begins where the
    // global records end and the second where the first one ends.
    const quint32 firstAt = quint32(stream.size());
    stream += first;
    const quint32 secondAt = quint32(stream.size());
    stream += second;
    // Writes both offsets over their placeholders, lowest byte first: 0x1234 becomes 34 12 00 00.
    // The fields keep their length, so the positions just measured stay right.
    for (int i = 0; i < 2; ++i) {
        const quint32 at = i == 0 ? firstAt : secondAt;
        for (int k = 0; k < 4; ++k)
            stream[sheetOffsetAt[i] + k] = char((at >> (8 * k)) & 0xff);
    }
    // The reader finds the workbook by this stream name inside the compound file.
    return compoundFile({{QStringLiteral("Workbook"), stream}});
}

// Stands in for the desktop's program: takes the files handed to it.
class UrlReceiver : public QObject {
    Q_OBJECT
public:
    // Collects the addresses in the order received, so a test can check how many files were opened
    // as well as which.
    QList<QUrl> urls;
public slots:
    // Called by name through Qt's meta-object system, so the name must match the string given to
    // setUrlHandler. It also needs the Q_OBJECT macro and the generated moc file included further
    // down.
    void open(const QUrl& url) { urls << url; }
};

// ---------------------------------------------------------------- fixture

class SheetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtest::ensureApp(); }
    // An assertion that fails here keeps the test body from running, so no test works without a
    // usable folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs even after a fatal assertion in the test body, so neither the open switch nor the fixed
    // clock carries over into the next test.
    void TearDown() override
    {
        vsheet::setOpenAfterExport(std::nullopt);
        vwin::clearClockOverride();
    }
    // Only builds the path; nothing is created on disk.
    QString file(const QString& name) const { return dir.filePath(name); }

    // Compares the kind and the shown text of one cell, with rows and columns counted from 1, and
    // compares the typed value as well when one is given.
    static void expectCell(const vsheet::Sheet& s, int row, int col, Kind kind, const QString& text,
                           const QVariant& value = {})
    {
        const Cell& c = s.cell(row, col);
        // The expectations below are shared by many calls, so the trace adds the cell's position
        // to a failure message.
        SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(row).arg(col).toStdString());
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.text, text);
        // A default QVariant is invalid and means that the value is not compared. Callers use this
        // where the shown text is enough.
        if (value.isValid()) {
            EXPECT_EQ(c.value(), value);
        }
    }

    // GoogleTest makes a new fixture object for each test, so each gets its own folder, which is
    // removed with its files when the fixture goes away.
    QTemporaryDir dir;
};

// ---------------------------------------------------------------- formats and day numbers

TEST(SheetFormats, NumbersShowAsTheirFormatSays)
{
    struct Case {
        const char* code;
        double value;
        const char* shown;
    };
    // Sections split by semicolons serve positive, negative and zero values in turn: -5 takes the
    // second section and shows its brackets instead of a minus sign. -0.0004 rounds to zero at
    // three decimals and loses its sign. 12345 in the exponent form is 1.2345 times 10 to the 4th,
    // hence 1.23E+04.
    const Case cases[] = {
        {"", 0.1 + 0.2, "0.3"},
        {"General", 1101, "1101"},
        {"General", -0.5, "-0.5"},
        {"0", 2.5, "3"},
        {"0.00", 2.675, "2.68"},  // rounded on the decimal form, not on the binary one
        {"#,##0.00", 1234.567, "1,234.57"},
        {"#,##0.000", -1234567.5, "-1,234,567.500"},
        {"#,##0.000", -0.0004, "0.000"},
        {"0.00%", 0.1234, "12.34%"},
        {"0000", 7, "0007"},
        {".00", 0.5, ".50"},
        {"#,##0", 0, "0"},
        {"#,##0.000;(#,##0.000)", -5, "(5.000)"},
        {"#,##0;-#,##0;\"-\"", 0, "-"},
        {"\"LYD \"#,##0.000", 5, "LYD 5.000"},
        {"[Red]#,##0.00", 99.999, "100.00"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"@", 42, "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vsheet::detail::formatNumber(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.shown))
            << c.code << " " << c.value;
}

// Letters count as date parts only outside quotes, escapes and colour or locale brackets: the d in
// [Red], those in "days " and the m after a backslash leave the format a number format. [h] is the
// exception among brackets, as it stands for elapsed hours.
TEST(SheetFormats, DateFormatsAreToldFromNumberFormats)
{
    const std::pair<const char*, bool> cases[] = {
        {"dd/mm/yyyy", true},       {"yyyy-mm-dd h:mm:ss", true}, {"[h]:mm", true},
        {"[$-409]d-mmm-yy", true},  {"mm:ss.0", true},            {"#,##0.00", false},
        {"[Red]0.00", false},       {"\"days \"0", false},        {"General", false},
        {"0.00E+00", false},        {"#,##0 \\m", false},
    };
    for (const auto& [code, isDate] : cases)
        EXPECT_EQ(vsheet::detail::isDateFormatCode(QString::fromUtf8(code)), isDate) << code;
    // Built-in formats are known by number alone, with no code to look at, so they have a test of
    // their own.
    EXPECT_TRUE(vsheet::detail::isBuiltinDateFormat(14));
    EXPECT_TRUE(vsheet::detail::isBuiltinDateFormat(22));
    EXPECT_FALSE(vsheet::detail::isBuiltinDateFormat(4));
}

TEST(SheetFormats, DayNumbersBecomeDates)
{
    struct Case {
        double serial;
        bool date1904;
        QDate date;
        QTime time;
    };
    // The 1900 system counts a 29 February 1900 that did not exist as day 60, which is why 59 and
    // 61 are neighbouring dates. The 1904 system starts at 0 and lies 1462 days behind: 45731 -
    // 1462 = 44269, the same 15 March 2025.
    const Case cases[] = {
        {45731, false, QDate(2025, 3, 15), QTime(0, 0)},
        {45731.4375, false, QDate(2025, 3, 15), QTime(10, 30)},
        {1, false, QDate(1900, 1, 1), QTime(0, 0)},
        {59, false, QDate(1900, 2, 28), QTime(0, 0)},
        {61, false, QDate(1900, 3, 1), QTime(0, 0)},
        {0, true, QDate(1904, 1, 1), QTime(0, 0)},
        {44269, true, QDate(2025, 3, 15), QTime(0, 0)},
        {45731.99999999, false, QDate(2025, 3, 16), QTime(0, 0)},  // to the second, into the next day
        {45731.4375 + 1e-10, false, QDate(2025, 3, 15), QTime(10, 30)},
    };
    for (const Case& c : cases) {
        QDate d;
        QTime t;
        // Fatal on purpose: after a refusal the date and time would hold no meaningful result to
        // compare.
        ASSERT_TRUE(vsheet::detail::serialToDateTime(c.serial, c.date1904, d, t)) << c.serial;
        EXPECT_EQ(d, c.date) << c.serial;
        EXPECT_EQ(t, c.time) << c.serial;
    }
    QDate d;
    QTime t;
    // Negative day numbers are refused, and so are those past the year 9999, whose last day is
    // 2958465.
    EXPECT_FALSE(vsheet::detail::serialToDateTime(-1, false, d, t));
    EXPECT_FALSE(vsheet::detail::serialToDateTime(3e6, false, d, t));
}

// ---------------------------------------------------------------- exports

TEST_F(SheetTest, PlainRowsRoundTripWithHeadingsAtRowFiveAndRowsFromSix)
{
    ExportOptions o;
    o.path = file(QStringLiteral("plain.xlsx"));
    o.headings = {QStringLiteral("الاسم"), QStringLiteral("Amount"), QStringLiteral("Rate"), QStringLiteral("التاريخ"),
                  QStringLiteral("Posted")};
    // Source column 3 goes to E: column D stays empty between them.
    o.columns = {1, 2, 3, 5, 6};
    // Two kinds are given for five columns. The other columns follow the type of each value, so
    // the third holds numbers and the fourth and fifth hold dates.
    o.kinds = {ColumnKind::Auto, ColumnKind::Number};
    // The last row mixes the awkward inputs: a null variant, an amount too long for a number, an
    // invalid date, and a Boolean in a column that otherwise holds date-times.
    const QVector<QVariantList> rows = {
        {QStringLiteral("شركة الأمل للسياحة"), QStringLiteral("1234.567"), 0.1 + 0.2, QDate(2025, 3, 15),
         QDateTime(QDate(2025, 3, 15), QTime(10, 30, 5))},
        {QStringLiteral("=SUM(A1)"), QStringLiteral("-0.500"), -0.5, QVariant(), QVariant()},
        {QVariant(), QStringLiteral("12345678901234567890"), QVariant(), QDate(), true},
    };
    const vsheet::ExportResult r = vsheet::exportRows(rows, o);
    EXPECT_EQ(r.path, o.path);
    EXPECT_EQ(r.rows, 3);
    // The environment variable set at the top of the file switches opening off, which is reported
    // as Disabled although nothing in the options forbids it.
    EXPECT_EQ(r.open, OpenState::Disabled);

    const vsheet::Sheet s = vsheet::readSheet(r.path);
    EXPECT_EQ(s.name, "Sheet1");
    ASSERT_EQ(s.rowCount(), 8);
    ASSERT_EQ(s.columnCount(), 6);
    // The headings start at row 5 by default, so the four rows above them must come back as empty
    // cells within the sheet.
    for (int row = 1; row <= 4; ++row)
        for (int col = 1; col <= 6; ++col)
            EXPECT_TRUE(s.cell(row, col).isEmpty()) << row << "," << col;
    expectCell(s, 5, 1, Kind::Text, QStringLiteral("الاسم"));
    expectCell(s, 5, 5, Kind::Text, QStringLiteral("التاريخ"));
    expectCell(s, 5, 4, Kind::Empty, QString());

    expectCell(s, 6, 1, Kind::Text, QStringLiteral("شركة الأمل للسياحة"));
    // The Number kind turned the amount's text into a real number; the thousands separator comes
    // from the format and is not stored.
    expectCell(s, 6, 2, Kind::Number, QStringLiteral("1,234.567"), 1234.567);
    // valueText gives the number without its display format, so the separator is absent here.
    EXPECT_EQ(s.cell(6, 2).valueText(), "1234.567");
    expectCell(s, 6, 3, Kind::Number, QStringLiteral("0.3"));
    expectCell(s, 6, 4, Kind::Empty, QString());
    expectCell(s, 6, 5, Kind::Date, QStringLiteral("15/03/2025"), QDate(2025, 3, 15));
    expectCell(s, 6, 6, Kind::Date, QStringLiteral("15/03/2025 10:30:05"),
               QDateTime(QDate(2025, 3, 15), QTime(10, 30, 5)));

    // A text that looks like a formula stays text.
    expectCell(s, 7, 1, Kind::Text, QStringLiteral("=SUM(A1)"));
    // The amount shows three decimals because its column is of kind Number. The same value in the
    // next column is a plain double and shows as -0.5.
    expectCell(s, 7, 2, Kind::Number, QStringLiteral("-0.500"), -0.5);
    expectCell(s, 7, 3, Kind::Number, QStringLiteral("-0.5"), -0.5);
    expectCell(s, 7, 5, Kind::Empty, QString());

    expectCell(s, 8, 1, Kind::Empty, QString());
    // Twenty digits do not fit a number: every digit is kept as text.
    expectCell(s, 8, 2, Kind::Text, QStringLiteral("12345678901234567890"));
    // An invalid QDate leaves its cell empty, just as a null variant does.
    expectCell(s, 8, 5, Kind::Empty, QString());
    expectCell(s, 8, 6, Kind::Boolean, QStringLiteral("TRUE"), true);

    // The amounts are stored as the decimal text says, without binary noise.
    const QByteArray xml = zipEntry(r.path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<v>1234.567</v>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<v>0.3</v>")) << xml.constData();
    EXPECT_TRUE(xml.contains("rightToLeft=\"1\""));
}

// An amount's text is stored as the number nearest to it, as a conversion
// of the text gives it, whatever its digits and its decimals; one of more
// digits than a number keeps stays text.
TEST_F(SheetTest, AmountTextsAreStoredAsTheNumberNearestThem)
{
    // Covers leading zeros, a missing whole or decimal part, a plus sign, negative zero, and long
    // texts with few significant digits. The 1 followed by 23 zeros stays a number because only
    // its first digit counts.
    const QStringList texts = {QStringLiteral("0.125"), QStringLiteral("-1250.5000"), QStringLiteral("2.675"),
                               QStringLiteral("0.1"), QStringLiteral("1234567.891"), QStringLiteral("999999999999999"),
                               QStringLiteral("123456789012.345"), QStringLiteral("100000000000000000000000"),
                               QStringLiteral("0.000000000000000000000001234"), QStringLiteral("007.50"),
                               QStringLiteral(".5"), QStringLiteral("12."), QStringLiteral("+3.30"),
                               QStringLiteral("-0.000"), QStringLiteral("0"), QStringLiteral("9007199254740993")};
    ExportOptions o;
    o.path = file(QStringLiteral("amounts.xlsx"));
    // Zero means no heading row, so the data may start in row 1 and text k lands in row k + 1.
    o.headingRow = 0;
    o.firstRow = 1;
    o.kinds = {ColumnKind::Number};
    QVector<QVariantList> rows;
    for (const QString& t : texts)
        rows.append({t});
    vsheet::exportRows(rows, o);
    const vsheet::Sheet s = vsheet::readSheet(o.path);
    for (int k = 0; k < texts.size(); ++k) {
        SCOPED_TRACE(texts[k].toStdString());
        const Cell& c = s.cell(k + 1, 1);
        // This is 2 to the 53rd plus 1, the first whole number a double cannot hold. Stored as a
        // number it would come back with a different last digit.
        if (texts[k] == QLatin1String("9007199254740993")) {
            EXPECT_EQ(c.kind, Kind::Text);  // sixteen digits
            continue;
        }
        ASSERT_EQ(c.kind, Kind::Number);
        // An exact comparison with no tolerance: writing and reading together must give the very
        // double that converting the text gives.
        EXPECT_EQ(c.number, texts[k].toDouble());
    }
}

TEST_F(SheetTest, AnotherReaderSeesNumbersDatesAndTheRightToLeftSheet)
{
    if (!havePythonOpenpyxl())
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    ExportOptions o;
    o.path = file(QStringLiteral("check.xlsx"));
    o.headings = {QStringLiteral("رقم القيد"), QStringLiteral("مدين"), QStringLiteral("التاريخ")};
    // Applies to the first column; the other two get their format from the column kind and the
    // value type.
    o.numberFormats = {QStringLiteral("0000")};
    o.kinds = {ColumnKind::Auto, ColumnKind::Number};
    vsheet::exportRows({{7, QStringLiteral("1234.567"), QDate(2025, 3, 15)}}, o);
    // The script lists the cells that have a value, with their Python type, format and weight, as
    // one JSON object. Dates become ISO text because JSON has no type for them.
    const QByteArray json = runPython(QStringLiteral(R"PY(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        cells[c.coordinate] = {"type": type(v).__name__,
                               "value": v.isoformat() if hasattr(v, "isoformat") else v,
                               "format": c.number_format, "bold": bool(c.font.b)}
print(json.dumps({"sheets": wb.sheetnames, "rtl": bool(ws.sheet_view.rightToLeft), "cells": cells},
                 ensure_ascii=False))
)PY"),
                                      {o.path});
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(root["sheets"].toVariant().toStringList(), QStringList{"Sheet1"});
    EXPECT_TRUE(root["rtl"].toBool());
    const QJsonObject cells = root["cells"].toObject();
    // QJsonObject returns its keys sorted, so the list can be compared as it is. It also proves
    // that nothing was written outside rows 5 and 6.
    EXPECT_EQ(cells.keys(), (QStringList{"A5", "A6", "B5", "B6", "C5", "C6"}));
    EXPECT_EQ(cells["A5"]["value"].toString(), QStringLiteral("رقم القيد"));
    EXPECT_TRUE(cells["A5"]["bold"].toBool());
    // openpyxl gives an int only when the stored text has no decimal part, so the 7 must have been
    // written as a plain 7.
    EXPECT_EQ(cells["A6"]["type"].toString(), "int");
    EXPECT_EQ(cells["A6"]["format"].toString(), "0000");
    EXPECT_EQ(cells["B6"]["type"].toString(), "float");
    EXPECT_EQ(cells["B6"]["value"].toDouble(), 1234.567);
    EXPECT_EQ(cells["B6"]["format"].toString(), "#,##0.000");
    // openpyxl reports a day without a time as a datetime at midnight, hence the zeros in the
    // value below.
    EXPECT_EQ(cells["C6"]["type"].toString(), "datetime");
    EXPECT_EQ(cells["C6"]["value"].toString(), "2025-03-15T00:00:00");
    EXPECT_EQ(cells["C6"]["format"].toString(), "dd/mm/yyyy");
}

TEST_F(SheetTest, NumbersStayValidUnderALocaleWithADecimalComma)
{
    // A workstation set to a language that writes 1234,567 must still write
    // numbers the way the file format requires.
    QProcess localedef;
    // Compiles the German locale into the test's own folder, so the machine need not have it
    // installed and nothing outside the folder changes.
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), file(QStringLiteral("de_DE.UTF-8"))});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
        GTEST_SKIP() << "localedef cannot build a German locale here";
    const QByteArray oldLocPath = qgetenv("LOCPATH");
    // setlocale returns a pointer to storage that its next call may overwrite, so the old name is
    // copied into a string before the switch.
    const std::string oldNumeric = setlocale(LC_NUMERIC, nullptr);
    // glibc looks for compiled locales in this directory, so the variable must be set before the
    // locale is selected.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    const bool switched = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    char probe[16];
    // Records what the C library writes while the locale is active. Without this the test could
    // pass although the decimal comma never took effect.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ExportOptions o;
    o.path = file(QStringLiteral("comma.xlsx"));
    if (switched)
        vsheet::exportRows({{1234.567, QStringLiteral("-0.500")}}, o);
    // Restored before the skip and the assertions below, since those leave the function and would
    // take the German locale into later tests.
    setlocale(LC_NUMERIC, oldNumeric.c_str());
    // A null array means that the variable was not set at all, which differs from set but empty,
    // so it is removed again instead of being set to nothing.
    if (oldLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldLocPath);
    if (!switched)
        GTEST_SKIP() << "the German locale cannot be selected";
    ASSERT_STREQ(probe, "1,5");

    const QByteArray xml = zipEntry(o.path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<v>1234.567</v>")) << xml.constData();
    const vsheet::Sheet s = vsheet::readSheet(o.path);
    expectCell(s, 6, 1, Kind::Number, QStringLiteral("1234.567"), 1234.567);
    expectCell(s, 6, 2, Kind::Text, QStringLiteral("-0.500"));  // plain rows: text stays text
}

TEST_F(SheetTest, ChartOfAccountsLayoutWritesFromRowTwoIntoGivenColumns)
{
    ExportOptions o;
    o.path = file(QStringLiteral("acclist.xlsx"));
    // With no heading row the headings given below are not written, and row 1 stays empty above
    // the data.
    o.headingRow = 0;
    o.firstRow = 2;
    // The three source columns go to B, C and D, so column A stays empty while the sheet still
    // counts four columns.
    o.columns = {2, 3, 4};
    o.headings = {QStringLiteral("ignored")};
    vsheet::exportRows({{QStringLiteral("1"), QStringLiteral("الأصول"), 1},
                        {QStringLiteral("0101"), QStringLiteral("الصندوق"), 2}},
                       o);
    const vsheet::Sheet s = vsheet::readSheet(o.path);
    ASSERT_EQ(s.rowCount(), 3);
    ASSERT_EQ(s.columnCount(), 4);
    for (int col = 1; col <= 4; ++col)
        EXPECT_TRUE(s.cell(1, col).isEmpty());
    EXPECT_TRUE(s.cell(2, 1).isEmpty());
    expectCell(s, 2, 2, Kind::Text, QStringLiteral("1"));
    expectCell(s, 3, 2, Kind::Text, QStringLiteral("0101"));  // an account number keeps its zero
    expectCell(s, 3, 3, Kind::Text, QStringLiteral("الصندوق"));
    expectCell(s, 3, 4, Kind::Number, QStringLiteral("2"), 2.0);
}

// Adds a temporary database shared by the whole suite, plus a connection of its own and a freshly
// filled table for each test.
class SheetDbTest : public SheetTest {
protected:
    // Hides the base class function of the same name, so the application has to be made sure of
    // here as well.
    static void SetUpTestSuite()
    {
        vtest::ensureApp();
        db = new vtest::TempDatabase(vtest::TempDatabase::Empty);
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        // The base set-up does not run by itself once it is overridden, and the check of the
        // temporary folder would be lost without this call.
        SheetTest::SetUp();
        vtest::configure(conn, db->name());
        // The database outlives the single test, so the table of the previous one has to go before
        // it is made again.
        conn.execute("DROP TABLE IF EXISTS acc");
        conn.execute("CREATE TABLE acc (AccNo VARCHAR(10) NOT NULL PRIMARY KEY, AccName VARCHAR(40) NOT NULL,"
                     " Lvl INT NULL, Balance DECIMAL(18,3) NULL, Opened DATE NULL, Rate DOUBLE NULL) ENGINE=InnoDB");
        // One ordinary row, one with NULL in each column that allows it, and one with a negative
        // amount below one.
        conn.execute(QStringLiteral("INSERT INTO acc VALUES ('0101', 'الصندوق', 2, 1234.567, '2025-03-15', 0.25),"
                                    " ('0102', 'Bank', 2, NULL, NULL, NULL),"
                                    " ('0103', 'عملاء', 3, -0.5, '2024-12-31', 3.5)"));
    }
    static vtest::TempDatabase* db;
    // Belongs to the fixture object and so closes after each test, before the suite's tear-down
    // deletes the database.
    vdb::Connection conn;
};
vtest::TempDatabase* SheetDbTest::db = nullptr;

TEST_F(SheetDbTest, QueryExportWritesAmountsAsNumbersWithTheirDecimals)
{
    vdb::Query q(conn);
    q.add("SELECT AccNo, AccName, Lvl, Balance, Opened, Rate FROM acc ORDER BY AccNo");
    // Neither headings nor kinds are set: the column names of the query become the headings, and
    // the types of its columns decide how the values are stored.
    ExportOptions o;
    o.path = file(QStringLiteral("query.xlsx"));
    const vsheet::ExportResult r = vsheet::exportQuery(q, o);
    EXPECT_EQ(r.rows, 3);

    const vsheet::Sheet s = vsheet::readSheet(r.path);
    ASSERT_EQ(s.rowCount(), 8);
    ASSERT_EQ(s.columnCount(), 6);
    const QStringList names = {"AccNo", "AccName", "Lvl", "Balance", "Opened", "Rate"};
    for (int c = 0; c < names.size(); ++c)
        expectCell(s, 5, c + 1, Kind::Text, names[c]);
    // The account number comes from a text column, so it stays text and keeps its leading zero.
    expectCell(s, 6, 1, Kind::Text, QStringLiteral("0101"));
    expectCell(s, 6, 2, Kind::Text, QStringLiteral("الصندوق"));
    expectCell(s, 6, 3, Kind::Number, QStringLiteral("2"));
    expectCell(s, 6, 4, Kind::Number, QStringLiteral("1,234.567"), 1234.567);
    expectCell(s, 6, 5, Kind::Date, QStringLiteral("15/03/2025"), QDate(2025, 3, 15));
    expectCell(s, 6, 6, Kind::Number, QStringLiteral("0.25"));
    for (int c = 4; c <= 6; ++c)
        EXPECT_TRUE(s.cell(7, c).isEmpty()) << c;  // NULLs
    expectCell(s, 8, 4, Kind::Number, QStringLiteral("-0.500"), -0.5);
    const QByteArray xml = zipEntry(r.path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<v>1234.567</v>")) << xml.constData();
}

TEST_F(SheetDbTest, GridExportWritesTheVisibleColumnsInTheirShownOrderWithCaptions)
{
    vdb::Query q(conn);
    q.add("SELECT AccNo, AccName, Lvl, Balance FROM acc ORDER BY AccNo");
    vui::Grid grid;
    grid.queryModel()->setCaption("AccName", QStringLiteral("اسم الحساب"));
    grid.queryModel()->setCaption("Balance", QStringLiteral("الرصيد"));
    grid.reload(q);
    // Takes the column's index in the query, whereas moveSection below takes shown positions.
    // Hidden columns still hold a position, so Balance is moved from 3 to 0 and the order becomes
    // Balance, AccNo, AccName, with Lvl hidden at the end.
    grid.setColumnHidden(2, true);                   // Lvl
    grid.horizontalHeader()->moveSection(3, 0);      // Balance shown first

    ExportOptions o;
    o.path = file(QStringLiteral("grid.xlsx"));
    const vsheet::ExportResult r = vsheet::exportGrid(grid, o);
    EXPECT_EQ(r.rows, 3);
    const vsheet::Sheet s = vsheet::readSheet(r.path);
    ASSERT_EQ(s.columnCount(), 3);
    expectCell(s, 5, 1, Kind::Text, QStringLiteral("الرصيد"));
    expectCell(s, 5, 2, Kind::Text, QStringLiteral("AccNo"));
    expectCell(s, 5, 3, Kind::Text, QStringLiteral("اسم الحساب"));
    // The model keeps a DECIMAL as its text; the export still writes a number.
    expectCell(s, 6, 1, Kind::Number, QStringLiteral("1,234.567"), 1234.567);
    expectCell(s, 6, 2, Kind::Text, QStringLiteral("0101"));
    expectCell(s, 8, 1, Kind::Number, QStringLiteral("-0.500"), -0.5);
    expectCell(s, 8, 3, Kind::Text, QStringLiteral("عملاء"));
}

TEST_F(SheetTest, OpeningTheExportIsSwitchable)
{
    ExportOptions o;
    o.path = file(QStringLiteral("open.xlsx"));
    EXPECT_FALSE(vsheet::openAfterExport());  // VANTORO_NO_OPEN=1 in this binary
    EXPECT_EQ(vsheet::exportRows({{1}}, o).open, OpenState::Disabled);

    UrlReceiver receiver;
    // Qt now hands file addresses to the receiver instead of starting a program, so the test can
    // switch opening on without touching the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &receiver, "open");
    // An explicit setting outranks the environment variable; the fixture's tear-down clears it
    // again.
    vsheet::setOpenAfterExport(true);
    EXPECT_EQ(vsheet::exportRows({{1}}, o).open, OpenState::Opened);
    // The option of the single export wins over the general switch, and the result tells NotAsked
    // apart from Disabled.
    o.open = false;
    EXPECT_EQ(vsheet::exportRows({{1}}, o).open, OpenState::NotAsked);
    // Qt keeps a plain pointer to the receiver, so the handler must be gone before that object
    // leaves its scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Of the three exports only the middle one may have reached the desktop.
    ASSERT_EQ(receiver.urls.size(), 1);
    EXPECT_EQ(receiver.urls.first(), QUrl::fromLocalFile(o.path));
}

TEST_F(SheetTest, NewFilesAreNamedAfterTitleAndTimeAndNeverOverwritten)
{
    // Built as local time and then converted, so the file name shows 10:30 whatever time zone the
    // machine is set to.
    vwin::setClockOverride(QDateTime(QDate(2025, 3, 15), QTime(10, 30), Qt::LocalTime).toUTC());
    ExportOptions o;
    // The folder does not exist yet, so the first export has to create it.
    o.folder = file(QStringLiteral("exports"));
    o.title = QStringLiteral("دليل/الحسابات");
    const QString first = vsheet::exportRows({{1}}, o).path;
    const QString second = vsheet::exportRows({{2}}, o).path;
    // The slash of the title becomes an underscore; otherwise it would name a subfolder.
    EXPECT_EQ(first, QDir(o.folder).filePath(QStringLiteral("دليل_الحسابات_20250315_103000.xlsx")));
    // The clock stands still, so both exports want the same name, and the second gets a counter
    // instead of replacing the first.
    EXPECT_EQ(second, QDir(o.folder).filePath(QStringLiteral("دليل_الحسابات_20250315_103000_2.xlsx")));
    EXPECT_EQ(vsheet::readSheet(first).cell(6, 1).number, 1);
    EXPECT_EQ(vsheet::readSheet(second).cell(6, 1).number, 2);
}

TEST_F(SheetTest, BadLayoutsAndUnwritablePlacesAreRefused)
{
    ExportOptions o;
    o.path = file(QStringLiteral("bad.xlsx"));
    // The data starts at row 6 by default, so a heading in row 6 would share a row with the first
    // record.
    o.headingRow = 6;
    EXPECT_THROW(vsheet::exportRows({{1}}, o), std::invalid_argument);
    o.headingRow = 5;
    o.sheetName = QStringLiteral("a/b");
    EXPECT_THROW(vsheet::exportRows({{1}}, o), std::invalid_argument);
    o.sheetName = QStringLiteral("Sheet1");
    // A sheet has 16384 columns, the last being XFD, so this is the first number past the end.
    o.columns = {16385};
    try {
        vsheet::exportRows({{1}}, o);
        ADD_FAILURE() << "a column past XFD was accepted";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.reason(), Reason::TooLarge);
    }
    // The refusals above must come before anything is created, so no partial file may exist.
    EXPECT_FALSE(QFileInfo::exists(o.path));

    o.columns.clear();
    // The kernel lets nobody create ordinary files under /proc, so this fails even when the tests
    // run as root.
    o.path = QStringLiteral("/proc/vantoro-cannot-write-here.xlsx");
    try {
        vsheet::exportRows({{1}}, o);
        ADD_FAILURE() << "an unwritable place was accepted";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.reason(), Reason::CannotWrite);
        EXPECT_TRUE(e.message().contains(QStringLiteral("vantoro-cannot-write-here.xlsx")));
    }
}

// ---------------------------------------------------------------- imports

TEST_F(SheetTest, ReadsAWorkbookOfAnotherWriter)
{
    if (!havePythonOpenpyxl())
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    // openpyxl writes inline strings and saves formulas without results; the
    // file is then given what the spreadsheet program itself writes: shared
    // strings (with rich-text runs, a phonetic guide and an escaped
    // character) and formulas with their calculated results.
    const QString path = file(QStringLiteral("foreign.xlsx"));
    // The script saves a workbook, unpacks it, replaces chosen cells and zips it again. Each
    // replacement must match exactly once, so a change in how openpyxl writes cells stops the
    // script instead of leaving the test without its special cases.
    runPython(QStringLiteral(R"PY(
import sys, re, zipfile, datetime, openpyxl
path = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "بيانات"
wb.create_sheet("Other")["A1"] = "not me"
ws["A1"] = "رقم"
ws["B1"] = "placeholder"
ws["A2"] = 1101
ws["B2"] = "الصندوق"
ws["C2"] = 1234.567
ws["D2"] = datetime.date(2025, 3, 15)
ws["E2"] = datetime.datetime(2025, 3, 15, 10, 30, 0)
ws["F2"] = "=C2*2"
ws["G2"] = "placeholder"
ws["A3"] = -0.5
ws["A3"].number_format = "#,##0.000"
ws["B3"] = True
ws["C3"] = 1234.567
ws["C3"].number_format = "#,##0.00"
ws["D3"] = datetime.date(2024, 12, 31)
ws["D3"].number_format = "mm-dd-yy"
ws["F3"] = '=A1&"x"'
ws["G3"] = "=1/0"
ws["F4"] = "=SUM(1,2)"
ws["H5"] = "last"
wb.save(path)

with zipfile.ZipFile(path) as z:
    parts = {n: z.read(n) for n in z.namelist()}
sheet = parts["xl/worksheets/sheet1.xml"].decode()
def cell(ref, body):
    global sheet
    sheet, n = re.subn(r'<c r="%s"[^>]*?(/>|>.*?</c>)' % ref, body, sheet)
    assert n == 1, ref
cell("B1", '<c r="B1" t="s"><v>1</v></c>')
cell("G2", '<c r="G2" t="s"><v>2</v></c>')
cell("F2", '<c r="F2"><f>C2*2</f><v>2469.134</v></c>')
cell("F3", '<c r="F3" t="str"><f>A1&amp;"x"</f><v>رقمx</v></c>')
cell("G3", '<c r="G3" t="e"><f>1/0</f><v>#DIV/0!</v></c>')
parts["xl/worksheets/sheet1.xml"] = sheet.encode()
parts["xl/sharedStrings.xml"] = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
    '<si><t>unused</t></si>'
    '<si><r><t>Na</t></r><r><rPr><b/></rPr><t>me</t></r><rPh sb="0" eb="1"><t>ignored</t></rPh></si>'
    '<si><t>a_x000D_b_x005F_x0041_</t></si></sst>').encode()
rels = parts["xl/_rels/workbook.xml.rels"].decode()
parts["xl/_rels/workbook.xml.rels"] = rels.replace("</Relationships>",
    '<Relationship Id="rIdSst" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"'
    ' Target="sharedStrings.xml"/></Relationships>').encode()
types = parts["[Content_Types].xml"].decode()
parts["[Content_Types].xml"] = types.replace("</Types>",
    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
    'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>').encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        z.writestr(name, data)
)PY"),
              {path});

    const vsheet::Sheet s = vsheet::readSheet(path);
    EXPECT_EQ(s.name, QStringLiteral("بيانات"));
    ASSERT_EQ(s.rowCount(), 5);
    ASSERT_EQ(s.columnCount(), 8);
    expectCell(s, 1, 1, Kind::Text, QStringLiteral("رقم"));
    // Shared string 1 consists of the runs "Na" and "me", which have to be joined, while the text
    // of its phonetic guide has to be left out.
    expectCell(s, 1, 2, Kind::Text, QStringLiteral("Name"));
    expectCell(s, 2, 1, Kind::Number, QStringLiteral("1101"), 1101.0);
    expectCell(s, 2, 2, Kind::Text, QStringLiteral("الصندوق"));
    expectCell(s, 2, 3, Kind::Number, QStringLiteral("1234.567"), 1234.567);
    expectCell(s, 2, 4, Kind::Date, QStringLiteral("15/03/2025"), QDate(2025, 3, 15));
    expectCell(s, 2, 5, Kind::Date, QStringLiteral("15/03/2025 10:30:00"),
               QDateTime(QDate(2025, 3, 15), QTime(10, 30)));
    expectCell(s, 2, 6, Kind::Number, QStringLiteral("2469.134"), 2469.134);
    // _x000D_ stands for a carriage return. _x005F_ stands for an underscore, so _x005F_x0041_
    // yields the literal text _x0041_ and must not be decoded a second time into the letter A.
    expectCell(s, 2, 7, Kind::Text, QStringLiteral("a\rb_x0041_"));
    expectCell(s, 3, 1, Kind::Number, QStringLiteral("-0.500"), -0.5);
    EXPECT_EQ(s.cell(3, 1).valueText(), "-0.5");
    expectCell(s, 3, 2, Kind::Boolean, QStringLiteral("TRUE"), true);
    expectCell(s, 3, 3, Kind::Number, QStringLiteral("1,234.57"), 1234.567);
    EXPECT_EQ(s.cell(3, 3).valueText(), "1234.567");
    // The file formats this cell as mm-dd-yy, yet the reader shows dates day first.
    expectCell(s, 3, 4, Kind::Date, QStringLiteral("31/12/2024"), QDate(2024, 12, 31));
    expectCell(s, 3, 6, Kind::Text, QStringLiteral("رقمx"));
    expectCell(s, 3, 7, Kind::Error, QStringLiteral("#DIV/0!"));
    for (int col = 1; col <= 8; ++col)
        EXPECT_TRUE(s.cell(4, col).isEmpty()) << col;  // F4's formula was never calculated
    // The cell reads as empty, so this flag and the count below are the only signs that a formula
    // stood there.
    EXPECT_TRUE(s.cell(4, 6).formulaWithoutValue);
    EXPECT_EQ(s.formulasWithoutValue, 1);
    expectCell(s, 5, 8, Kind::Text, QStringLiteral("last"));
    // Positions outside the used area may be asked for and give an empty cell.
    EXPECT_TRUE(s.cell(6, 1).isEmpty());
    EXPECT_TRUE(s.cell(1, 9).isEmpty());
    // The nested lists count from 0, unlike cell(), so [1][2] is row 2, column 3.
    EXPECT_EQ(s.values()[1][2], QVariant(1234.567));
}

TEST_F(SheetTest, ReadsThe1904DateSystemAndIsoDateCells)
{
    if (!havePythonOpenpyxl())
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    const QString mac = file(QStringLiteral("mac.xlsx"));
    const QString iso = file(QStringLiteral("iso.xlsx"));
    // The first workbook stores its date as a day number counted from 1904; the second stores ISO
    // date texts in its cells. Both have to give ordinary dates.
    runPython(QStringLiteral(R"PY(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
wb.active["A1"] = datetime.date(2025, 3, 15)
wb.save(sys.argv[1])
wb = openpyxl.Workbook(iso_dates=True)
wb.active["A1"] = datetime.datetime(2025, 3, 15, 10, 30)
wb.active["B1"] = datetime.date(2024, 12, 31)
wb.save(sys.argv[2])
)PY"),
              {mac, iso});
    expectCell(vsheet::readSheet(mac), 1, 1, Kind::Date, QStringLiteral("15/03/2025"), QDate(2025, 3, 15));
    const vsheet::Sheet s = vsheet::readSheet(iso);
    expectCell(s, 1, 1, Kind::Date, QStringLiteral("15/03/2025 10:30:00"));
    expectCell(s, 1, 2, Kind::Date, QStringLiteral("31/12/2024"), QDate(2024, 12, 31));
}

TEST_F(SheetTest, ReadsPrefixedElementsAndCellsWithoutReferences)
{
    // Some writers name every element with a prefix and leave out the
    // references of cells that follow each other.
    const QString path = file(QStringLiteral("prefixed.xlsx"));
    // A cell without a reference takes the column after the previous one: A2 is followed by B2,
    // and the cell after E2 is F2. The second row has no number and becomes row 3. B3 names style
    // 7 although the package has no styles part.
    makeMinimalXlsx(path,
                    "<x:worksheet xmlns:x=\"" + mainNs + "\"><x:sheetData>"
                    "<x:row r=\"2\"><x:c t=\"inlineStr\"><x:is><x:t>a</x:t></x:is></x:c><x:c><x:v>2</x:v></x:c>"
                    "<x:c r=\"E2\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\"> </x:t></x:is></x:c>"
                    "<x:c><x:v> 4.5 </x:v></x:c></x:row>"
                    "<x:row><x:c r=\"B3\" s=\"7\"/><x:c r=\"C3\"><x:v>1e3</x:v></x:c></x:row>"
                    "</x:sheetData></x:worksheet>");
    const vsheet::Sheet s = vsheet::readSheet(path);
    EXPECT_EQ(s.name, "S");
    ASSERT_EQ(s.rowCount(), 3);
    ASSERT_EQ(s.columnCount(), 6);
    expectCell(s, 2, 1, Kind::Text, QStringLiteral("a"));
    expectCell(s, 2, 2, Kind::Number, QStringLiteral("2"));
    // The single space is content and must survive, whereas the spaces around the number 4.5 are
    // ignored.
    expectCell(s, 2, 5, Kind::Text, QStringLiteral(" "));
    expectCell(s, 2, 6, Kind::Number, QStringLiteral("4.5"));
    expectCell(s, 3, 2, Kind::Empty, QString());
    expectCell(s, 3, 3, Kind::Number, QStringLiteral("1000"));
}

TEST_F(SheetTest, ReadsAnXlsWorkbook)
{
    // No program on this machine writes .xls: the file is built here record by
    // record (a compound file holding a BIFF8 workbook stream).
    const QString path = writeFile(file(QStringLiteral("book.xls")), xlsWorkbook(false));
    const vsheet::Sheet s = vsheet::readSheet(path);
    EXPECT_EQ(s.name, QStringLiteral("ورقة1"));
    ASSERT_EQ(s.rowCount(), 5);
    ASSERT_EQ(s.columnCount(), 5);
    expectCell(s, 1, 1, Kind::Text, QStringLiteral("رقم"));
    expectCell(s, 1, 2, Kind::Text, QStringLiteral("Name"));
    expectCell(s, 2, 1, Kind::Number, QStringLiteral("1101"), 1101.0);
    expectCell(s, 2, 2, Kind::Text, QStringLiteral("الصندوق"));
    expectCell(s, 2, 3, Kind::Number, QStringLiteral("1234.567"), 1234.567);
    expectCell(s, 2, 4, Kind::Date, QStringLiteral("15/03/2025"), QDate(2025, 3, 15));
    expectCell(s, 2, 5, Kind::Date, QStringLiteral("15/03/2025 10:30:00"));
    expectCell(s, 3, 1, Kind::Number, QStringLiteral("-0.5"), -0.5);
    expectCell(s, 3, 4, Kind::Date, QStringLiteral("31/12/2024"), QDate(2024, 12, 31));
    // No record exists for this row, yet it counts among the five because the row after it is
    // filled.
    for (int col = 1; col <= 5; ++col)
        EXPECT_TRUE(s.cell(4, col).isEmpty());
    expectCell(s, 5, 5, Kind::Text, QStringLiteral("last"));
}

TEST_F(SheetTest, FormulasReadTheirStoredResults)
{
    // .xls: every FORMULA record keeps its result (a number, a date by its
    // cell's format, a text, a Boolean, an error); none reads as empty.
    const vsheet::Sheet xls = vsheet::readSheet(writeFile(file(QStringLiteral("formulas.xls")), xlsWorkbook(false, true)));
    ASSERT_EQ(xls.rowCount(), 5);
    expectCell(xls, 4, 1, Kind::Number, QStringLiteral("20.125"), 20.125);
    expectCell(xls, 4, 2, Kind::Text, QStringLiteral("ضريبة"));
    expectCell(xls, 4, 3, Kind::Date, QStringLiteral("15/03/2025"), QDate(2025, 3, 15));
    expectCell(xls, 4, 4, Kind::Boolean, QStringLiteral("TRUE"), true);
    expectCell(xls, 4, 5, Kind::Error, QStringLiteral("#DIV/0!"));
    expectCell(xls, 2, 3, Kind::Number, QStringLiteral("1234.567"), 1234.567);
    // Each formula in this file carries a result, so none may be counted as unknown.
    EXPECT_EQ(xls.formulasWithoutValue, 0);

    // .xlsx: a formula saved with its result reads it; one saved without,
    // even in the last column, reads empty and says its value is unknown.
    const QString path = file(QStringLiteral("formulas.xlsx"));
    // A1 is a plain value, B1 a formula with its result and C1 a formula without one, so the three
    // states can be told apart in one row.
    makeMinimalXlsx(path, "<worksheet xmlns=\"" + mainNs + "\"><sheetData><row r=\"1\">"
                          "<c r=\"A1\"><v>100</v></c><c r=\"B1\"><f>A1/5</f><v>20</v></c>"
                          "<c r=\"C1\"><f>A1*0.07</f></c></row></sheetData></worksheet>");
    const vsheet::Sheet xlsx = vsheet::readSheet(path);
    // C1 has no value to show but still widens the sheet; otherwise its missing result would go
    // unnoticed.
    ASSERT_EQ(xlsx.columnCount(), 3);
    expectCell(xlsx, 1, 2, Kind::Number, QStringLiteral("20"), 20.0);
    EXPECT_FALSE(xlsx.cell(1, 2).formulaWithoutValue);
    EXPECT_TRUE(xlsx.cell(1, 3).isEmpty());
    EXPECT_TRUE(xlsx.cell(1, 3).formulaWithoutValue);
    EXPECT_FALSE(xlsx.cell(1, 1).formulaWithoutValue);
    EXPECT_EQ(xlsx.formulasWithoutValue, 1);
}

TEST_F(SheetTest, BrokenFilesRaiseClearErrors)
{
    ExportOptions o;
    o.path = file(QStringLiteral("good.xlsx"));
    vsheet::exportRows({{QStringLiteral("text"), 1.5}}, o);
    const QByteArray good = readFile(o.path);
    // Guards the byte work below: readFile returns nothing for an unreadable file, and the cases
    // would then test the wrong thing.
    ASSERT_GT(good.size(), 1000);

    // A flipped byte inside the compressed worksheet.
    QByteArray flipped = good;
    // The first match is the name in the entry's local header, because the zip directory that
    // repeats it stands at the end of the file.
    const qsizetype name = flipped.indexOf("xl/worksheets/sheet1.xml");
    ASSERT_GT(name, 30);
    // In a local header the name is preceded by two lengths of two bytes, low byte first: that of
    // the name, then that of the extra field. The name here has 24 characters, so the bytes are 24
    // and 0.
    const int nameLen = quint8(flipped[name - 4]) | quint8(flipped[name - 3]) << 8;
    const int extraLen = quint8(flipped[name - 2]) | quint8(flipped[name - 1]) << 8;
    const qsizetype dataAt = name + nameLen + extraLen;
    // Changes 30 bytes of the packed data and leaves the zip structure readable, so the damage can
    // only show while the entry is unpacked. XOR with a non-zero value guarantees that each byte
    // really differs.
    for (int k = 10; k < 40; ++k)
        flipped[dataAt + k] = char(flipped[dataAt + k] ^ 0x55);

    const QString tooLarge = file(QStringLiteral("large.xlsx"));
    // Just two cells, but the area they span has 1048576 * 16384 cells, over 17 billion, so the
    // reader must refuse it before reserving room.
    makeMinimalXlsx(tooLarge, "<worksheet xmlns=\"" + mainNs + "\"><sheetData>"
                              "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                              "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row></sheetData></worksheet>");
    const QString badXml = file(QStringLiteral("badxml.xlsx"));
    makeMinimalXlsx(badXml, "<worksheet xmlns=\"" + mainNs + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>");
    const QString badRef = file(QStringLiteral("badref.xlsx"));
    makeMinimalXlsx(badRef, "<worksheet xmlns=\"" + mainNs + "\"><sheetData>"
                            "<row r=\"1\"><c r=\"A0\"><v>1</v></c></row></sheetData></worksheet>");
    const QString badString = file(QStringLiteral("badstring.xlsx"));
    // Asks for shared string 5 in a package that has no shared strings at all.
    makeMinimalXlsx(badString, "<worksheet xmlns=\"" + mainNs + "\"><sheetData>"
                               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row></sheetData></worksheet>");
    const QString noWorkbook = file(QStringLiteral("noworkbook.xlsx"));
    makeZip(noWorkbook, {{"hello.txt", "hello"}});
    const QString chartOnly = file(QStringLiteral("chartonly.xlsx"));
    // The workbook is well formed and its sheet resolves, but the relationship type says
    // chartsheet, so there are no cells to read.
    makeZip(chartOnly,
            {{"xl/workbook.xml", "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"r\"><sheets>"
                                 "<sheet name=\"Chart1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
              "officeDocument/2006/relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/></Relationships>"}});

    struct Case {
        const char* name;
        QString path;
        Reason reason;
    };
    // Content decides the outcome, not the file name: a compound file named .xlsx counts as a
    // locked workbook, and HTML named .xls as no workbook. The truncated file still begins like a
    // zip but has lost the directory at its end, hence Damaged.
    const Case cases[] = {
        {"missing", file(QStringLiteral("missing.xlsx")), Reason::CannotOpen},
        {"empty", writeFile(file(QStringLiteral("empty.xlsx")), {}), Reason::Empty},
        {"text", writeFile(file(QStringLiteral("text.xlsx")), "OperatorNo,OperatorName\n1,a\n"), Reason::NotWorkbook},
        {"html saved as xls", writeFile(file(QStringLiteral("page.xls")), "<html><table></table></html>"),
         Reason::NotWorkbook},
        {"truncated", writeFile(file(QStringLiteral("truncated.xlsx")), good.left(good.size() / 2)), Reason::Damaged},
        {"flipped bytes", writeFile(file(QStringLiteral("flipped.xlsx")), flipped), Reason::Damaged},
        {"zip without workbook", noWorkbook, Reason::NotWorkbook},
        {"chart sheet only", chartOnly, Reason::NoWorksheet},
        {"broken xml", badXml, Reason::Damaged},
        {"bad cell reference", badRef, Reason::Damaged},
        {"missing shared string", badString, Reason::Damaged},
        {"cell far away", tooLarge, Reason::TooLarge},
        {"compound file of garbage",
         writeFile(file(QStringLiteral("garbage.xls")), QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, 'x')),
         Reason::Damaged},
        {"password xlsx",
         writeFile(file(QStringLiteral("locked.xlsx")),
                   compoundFile({{QStringLiteral("EncryptionInfo"), QByteArray(200, '\x04')},
                                 {QStringLiteral("EncryptedPackage"), QByteArray(300, '\x7f')}})),
         Reason::Encrypted},
        {"password xls", writeFile(file(QStringLiteral("locked.xls")), xlsWorkbook(true)), Reason::Encrypted},
    };
    for (const Case& c : cases) {
        // Written out instead of EXPECT_THROW because the reason and the message of the error are
        // checked too.
        try {
            vsheet::readSheet(c.path);
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.reason(), c.reason) << c.name << ": " << e.what();
            // The message must name the file, so that a user who picked several can tell which one
            // failed.
            EXPECT_TRUE(e.message().contains(QFileInfo(c.path).fileName())) << c.name << ": " << e.what();
        }
    }

    // The readers of one kind refuse the other kind clearly too.
    EXPECT_THROW(vsheet::readXls(o.path), SheetError);
    try {
        // A valid workbook of the older kind, so the refusal is about the format and not about
        // damage.
        vsheet::readXlsx(writeFile(file(QStringLiteral("book.xls")), xlsWorkbook(false)));
        ADD_FAILURE() << "an .xls file was read as .xlsx";
    } catch (const SheetError& e) {
        EXPECT_EQ(e.reason(), Reason::NotWorkbook);
    }
}

TEST_F(SheetTest, SmallHostileWorkbooksAreRefusedBeforeTheyGrow)
{
    // A few hundred kilobytes that unpack to millions of one-letter shared
    // strings, under the bound on unpacked bytes.
    QByteArray strings = "<sst xmlns=\"" + mainNs + "\">";
    // Each entry is 17 bytes long, so the text comes to about 51 MB; reserving it at once avoids
    // repeated copying while it grows.
    strings.reserve(3'000'000 * 17 + 100);
    for (int i = 0; i < 3'000'000; ++i)
        strings += "<si><t>a</t></si>";
    strings += "</sst>";
    const QString manyStrings = file(QStringLiteral("strings.xlsx"));
    makeMinimalXlsx(manyStrings,
                    "<worksheet xmlns=\"" + mainNs + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                    "</row></sheetData></worksheet>",
                    {{"xl/sharedStrings.xml", strings}});
    strings.clear();
    // Clearing alone may keep the memory; this gives the 51 MB back before the second workbook is
    // made and the readers run.
    strings.squeeze();
    // A few kilobytes that put one cell in the last column of 1,200 rows.
    QByteArray wide = "<worksheet xmlns=\"" + mainNs + "\"><sheetData>";
    // The area spans 1200 * 16384 cells, close to 20 million, although only 1200 of them hold a
    // value.
    for (int r = 1; r <= 1200; ++r)
        wide += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c></row>").arg(r).toLatin1();
    wide += "</sheetData></worksheet>";
    const QString farColumn = file(QStringLiteral("wide.xlsx"));
    makeMinimalXlsx(farColumn, wide);

    for (const QString& path : {manyStrings, farColumn}) {
        // Shows that the files really are small on disk, so a limit on file size could not be what
        // stops them.
        EXPECT_LT(QFileInfo(path).size(), 400 * 1024) << path.toStdString();
        try {
            vsheet::readSheet(path);
            ADD_FAILURE() << path.toStdString() << ": read without an error";
        } catch (const SheetError& e) {
            EXPECT_EQ(e.reason(), Reason::TooLarge) << e.what();
        }
    }
}

} // namespace

#include "SheetTest.moc"

// The exports hold the agency's books: their folder is its owner's alone,
// also one an earlier version made readable to every local user.
TEST(SheetExportFolder, IsReadableByItsOwnerAlone)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray savedRoot = qgetenv("VANTORO_ROOT");
    qputenv("VANTORO_ROOT", root.path().toUtf8());
    // The first pass checks a folder just created. It then opens the folder to group and others,
    // so the second pass checks that an existing folder is tightened again.
    for (int run = 0; run < 2; ++run) {
        const QString folder = vsheet::exportFolder();
        ASSERT_TRUE(folder.startsWith(root.path())) << folder.toStdString();
        const QFile::Permissions p = QFile::permissions(folder);
        EXPECT_TRUE(p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner) && p.testFlag(QFile::ExeOwner));
        EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                          QFile::WriteOther | QFile::ExeOther))
            << run;
        QFile::setPermissions(folder, p | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    // Nothing saved means that the variable is removed, so the code under test falls back to its
    // default root afterwards.
    if (savedRoot.isEmpty())
        qunsetenv("VANTORO_ROOT");
    else
        qputenv("VANTORO_ROOT", savedRoot);
}

// When the exports folder cannot be made the export lands in the system's
// temporary folder, which every local account lists: the file itself is
// then its owner's alone, whatever the umask.
TEST(SheetExportFolder, AnExportFallingBackToTheTemporaryFolderIsItsOwnersAlone)
{
    QTemporaryDir root;
    QTemporaryDir temp;
    ASSERT_TRUE(root.isValid() && temp.isValid());
    const QByteArray savedRoot = qgetenv("VANTORO_ROOT");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("VANTORO_ROOT", root.path().toUtf8());
    // Qt takes its temporary folder from this variable, so the fallback lands in a place the test
    // can inspect and that is removed afterwards.
    qputenv("TMPDIR", temp.path().toUtf8());
    // A file where the program's folder belongs: no exports folder can be made.
    QFile blocker(vwin::mapPath(QStringLiteral("C:\\Vantoro")));
    // Only the parent is made; the last part of the path has to stay free for the plain file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocker.fileName()).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Under this mask a new file would normally be readable by everyone, so owner-only rights can
    // come only from the export itself. The old mask is kept to be put back.
    const mode_t savedMask = ::umask(022);
    // There is no fixture here to reset the switch, so the test turns opening off and clears the
    // setting itself at the end.
    vsheet::setOpenAfterExport(false);

    vsheet::ExportOptions o;
    o.title = QStringLiteral("كشف حساب");
    const auto result = vsheet::exportRows({{1, QStringLiteral("سطر")}}, o);
    // Compares folders, not names, since the export chooses its own file name from the title.
    EXPECT_TRUE(QFileInfo(result.path).absolutePath() == QFileInfo(temp.path()).absoluteFilePath())
        << result.path.toStdString();
    EXPECT_GT(QFileInfo(result.path).size(), 0);
    // The export succeeds in the fallback folder, and this field tells the caller which folder
    // could not be used.
    EXPECT_FALSE(result.unwritableFolder.isEmpty());
    const QFile::Permissions p = QFile::permissions(result.path);
    EXPECT_TRUE(p.testFlag(QFile::ReadOwner) && p.testFlag(QFile::WriteOwner));
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    ::umask(savedMask);
    vsheet::setOpenAfterExport(std::nullopt);
    // Both variables go back to their earlier state: removed when nothing had been saved,
    // otherwise set to the old value.
    for (const auto& [name, saved] : {std::pair{"VANTORO_ROOT", savedRoot}, std::pair{"TMPDIR", savedTemp}}) {
        if (saved.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
}
