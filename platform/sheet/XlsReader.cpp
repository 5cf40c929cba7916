// Reading the first worksheet of an .xls workbook (Excel 97-2003) through
// freexl, and the stored results of its formulas, which freexl leaves out,
// from the workbook stream itself.
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetInternal.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <freexl.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vsheet {

using detail::fail;
using Reason = SheetError::Reason;

namespace {

// Turns the first worksheet of an .xls file into a Sheet in two passes over the same path. readXls
// has freexl open the workbook and fills a rectangle of cells from it; formulaResults then opens
// the file again, has compoundStream rebuild the workbook stream from its sector chains, and walks
// the records for the values stored with formulas. Those values are laid over the rectangle, so
// its rows must be sized first. The second pass reports trouble as nullopt, which readXls turns
// into a failure; readXls relies on fail not returning.
class XlsHandle {
public:
    ~XlsHandle()
    {
        // freexl asks to be closed also after a failed open.
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

// Gives only the detail text; the caller picks the Reason. Codes that mean the same to a user
// share one text, and an unlisted code keeps its number so that it can still be looked up.
QString freexlError(int code)
{
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER: return QStringLiteral("no compound-file header");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return QStringLiteral("the file is cut short");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("the file holds no workbook stream");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return QStringLiteral("its table of texts is broken");
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY: return QStringLiteral("its compound-file structure is broken");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_ILLEGAL_RK_VALUE:
    case FREEXL_CRAFTED_FILE: return QStringLiteral("its structure is broken");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("its texts are in an unknown character set");
    default: return QStringLiteral("error %1 of the .xls reader").arg(code);
    }
}

// Cutting to ten characters lets the same function take a date and a date with a time: "2024-03-05
// 14:30:00" is read as 2024-03-05.
QDate isoDate(const char* text) { return QDate::fromString(QString::fromLatin1(text).left(10), Qt::ISODate); }

// ---------------------------------------------------------------- formulas

// freexl reads no formula cell: a tax or a commission the sheet works out
// would read as empty and be taken for nothing. A FORMULA record keeps the
// result its writer calculated; these pieces find the records of the first
// worksheet in the compound file's workbook stream.

quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
// Neither reader checks bounds: the caller must know that the two or four bytes from `at` lie
// inside the array. The offset need not be aligned.
quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }

// One stream of a compound file by name ("Workbook", or "Book" for older
// writers); nullopt when the structure cannot be followed.
std::optional<QByteArray> compoundStream(const QByteArray& file, const QList<QString>& names)
{
    // 512 bytes cover the fixed header reads below. The furthest is the last of the 109 FAT
    // entries, at 0x4C + 4 * 108 = 508, which ends exactly at 512.
    if (file.size() < 512)
        return std::nullopt;
    // Both sizes are stored as powers of two: a shift of 9 means sectors of 512 bytes. The limits
    // keep the shifts below in range and a sector at least as large as one 128-byte directory
    // entry.
    const int shift = u16(file, 0x1E);
    const int miniShift = u16(file, 0x20);
    if (shift < 7 || shift > 16 || miniShift < 2 || miniShift >= shift)
        return std::nullopt;
    const qsizetype sector = qsizetype(1) << shift;
    // Rounds up, so that a partial last sector counts. With 512-byte sectors a file of 1300 bytes
    // gives 1299 / 512 = 2: sector 0 in full and the 276 bytes of sector 1.
    const quint32 sectors = quint32((file.size() - sector + sector - 1) / sector);
    // Sector n follows the header, which takes one sector's room; the last
    // sector may be cut short by the file's end.
    auto sectorData = [&](quint32 n) -> QByteArray {
        // An empty array is the sign for a sector outside the file; the callers test for it before
        // reading any entry.
        if (n >= sectors)
            return {};
        QByteArray d = file.mid((qsizetype(n) + 1) * sector, sector);
        // Padding to a full sector lets the callers read entries up to the sector's end without a
        // check of their own.
        d.resize(sector, '\0');
        return d;
    };
    // Chains are followed while the number is below this value, so 0xFFFFFFFF, the mark of a free
    // sector, stops them too.
    constexpr quint32 endOfChain = 0xFFFFFFFE;

    // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
    QList<quint32> fatSectors;
    const quint32 fatCount = u32(file, 0x2C);
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors << u32(file, 0x4C + 4 * i);
    quint32 difat = u32(file, 0x44);
    for (quint32 hops = 0; quint32(fatSectors.size()) < fatCount && difat < endOfChain; ++hops) {
        // A sound chain cannot have more links than the file has sectors; without this limit a
        // DIFAT that points back to itself could be followed for far too long.
        if (hops > sectors)
            return std::nullopt;
        const QByteArray d = sectorData(difat);
        if (d.isEmpty())
            return std::nullopt;
        // The last four bytes of a DIFAT sector hold the number of the next one, so a 512-byte
        // sector lists 127 FAT sectors, not 128.
        const int perSector = int(sector / 4) - 1;
        for (int i = 0; i < perSector && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(d, 4 * i);
        difat = u32(d, sector - 4);
    }
    // The FAT's sectors joined in order form one table in which fat[n] is the sector that follows
    // sector n. Their order must be kept, as the position is the sector number.
    QVector<quint32> fat;
    fat.reserve(fatSectors.size() * int(sector / 4));
    for (quint32 f : fatSectors) {
        const QByteArray d = sectorData(f);
        if (d.isEmpty())
            return std::nullopt;
        for (qsizetype i = 0; i < sector; i += 4)
            fat << u32(d, i);
    }
    // A chain of sectors from `start`, cut to `size` bytes (all of it when
    // `size` is negative); nullopt for a chain that loops or runs short.
    auto chain = [&](quint32 start, const QVector<quint32>& table, auto&& piece,
                     qsizetype size) -> std::optional<QByteArray> {
        // Works for both sector sizes: `table` gives the next number and `piece` the bytes of one.
        // With a size given, the walk stops as soon as enough bytes are gathered, without needing
        // the end mark.
        QByteArray out;
        quint32 n = start;
        for (quint32 hops = 0; n < endOfChain && (size < 0 || out.size() < size); ++hops) {
            // More steps than the table has entries means a loop. The second test protects the
            // table[n] lookup below.
            if (hops > quint32(table.size()) || n >= quint32(table.size()))
                return std::nullopt;
            const QByteArray d = piece(n);
            if (d.isEmpty())
                return std::nullopt;
            out += d;
            n = table[n];
        }
        if (size < 0)
            return out;
        if (out.size() < size)
            return std::nullopt;
        // Drops the rest of the last sector: a stream of 5000 bytes in 512-byte sectors gathers 10
        // of them, 5120 bytes, and loses 120.
        out.resize(size);
        return out;
    };
    auto regular = [&](quint32 start, qsizetype size) { return chain(start, fat, sectorData, size); };

    // The directory: 128-byte entries; entry 0 is the root, whose stream is
    // the mini stream that holds the streams below the cut-off.
    const auto directory = regular(u32(file, 0x30), -1);
    // At least the root entry must be there, since the mini stream's start and size are read from
    // it below.
    if (!directory || directory->size() < 128)
        return std::nullopt;
    const quint32 cutoff = u32(file, 0x38);
    const QByteArray& dir = *directory;
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const int nameBytes = std::min<int>(u16(dir, at + 0x40), 64);
        // Type 2 is a stream; storages, the root and unused entries are passed over. The name's
        // length counts bytes and includes the closing null, so "Workbook" has 18 and gives 18 / 2
        // - 1 = 8 characters.
        if (dir[at + 0x42] != 2 || nameBytes < 2)
            continue;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at), nameBytes / 2 - 1);
        if (!names.contains(name, Qt::CaseInsensitive))
            continue;
        const quint32 start = u32(dir, at + 0x74);
        const qsizetype size = qsizetype(u32(dir, at + 0x78));
        // The size alone decides which table `start` belongs to. Looked up in the wrong one, the
        // same number would lead to unrelated bytes.
        if (size >= qsizetype(cutoff))
            return regular(start, size);
        // Below the cut-off: in the mini stream, by the mini FAT.
        const auto miniFatData = regular(u32(file, 0x3C), qsizetype(u32(file, 0x40)) * sector);
        // The mini stream is itself an ordinary stream, chained through the regular FAT.
        const auto root = regular(u32(dir, 0x74), qsizetype(u32(dir, 0x78)));
        if (!miniFatData || !root)
            return std::nullopt;
        QVector<quint32> miniFat;
        for (qsizetype i = 0; i + 4 <= miniFatData->size(); i += 4)
            miniFat << u32(*miniFatData, i);
        const qsizetype mini = qsizetype(1) << miniShift;
        // Mini sectors are counted from the start of the mini stream, with no header before them:
        // number 3 of 64 bytes begins at 192. One that runs past the end comes back empty, which
        // makes the chain fail.
        auto miniData = [&](quint32 n) -> QByteArray {
            const qsizetype from = qsizetype(n) * mini;
            return from + mini <= root->size() ? root->mid(from, mini) : QByteArray();
        };
        return chain(start, miniFat, miniData, size);
    }
    return std::nullopt;
}

// An XLUnicodeString's characters from `at` (after its length): a flags
// byte, then one byte a character or two.
QString biffChars(const QByteArray& b, qsizetype at, int count)
{
    if (at >= b.size())
        return {};
    // Bit 0 of the flags tells two-byte characters from one-byte ones. In both cases the count is
    // cut to what the record still holds, so a length that is too large gives a shorter text and
    // no read past the end.
    const bool wide = b[at] & 1;
    at += 1;
    if (wide) {
        count = int(std::min<qsizetype>(count, (b.size() - at) / 2));
        QString out(count, Qt::Uninitialized);
        for (int i = 0; i < count; ++i)
            out[i] = QChar(u16(b, at + 2 * i));
        return out;
    }
    count = int(std::min<qsizetype>(count, b.size() - at));
    return QString::fromLatin1(b.constData() + at, count);
}

// The place and value of one formula. The cell stays as constructed when the stored result is an
// empty text, and readXls then skips it.
struct FormulaResult {
    int row = 0, column = 0;  // from 0
    Cell cell;
};

// An unlisted code still gets a text, so that an Error cell is not left without one.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR");
    }
}

// The stored results of the first worksheet's formulas; nullopt when the
// workbook stream cannot be followed.
std::optional<QList<FormulaResult>> formulaResults(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto stream = compoundStream(f.readAll(), {QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (!stream)
        return std::nullopt;
    const QByteArray& b = *stream;
    // Walks the records, each a two-byte id, a two-byte length and that many bytes, so a length of
    // 8 moves on by 12. Returns true when the visitor stopped it, and false when the stream ran
    // out or a record was cut short; both callers take false for a broken stream.
    auto records = [&](qsizetype from, auto&& visit) {
        for (qsizetype at = from; at + 4 <= b.size();) {
            const quint16 id = u16(b, at), length = u16(b, at + 2);
            if (at + 4 + length > b.size())
                return false;
            if (!visit(id, b.mid(at + 4, length)))
                return true;
            at += 4 + length;
        }
        return false;
    };

    // The globals: the first sheet's place, the number formats, the cell
    // styles and the date system.
    std::optional<quint32> firstSheet;
    // `formats` maps a format number to its code. `xfFormats` is found by position, since a cell
    // names its style by the XF record's place in the stream.
    QHash<int, QString> formats;
    QList<int> xfFormats;
    bool date1904 = false;
    const bool globalsEnded = records(0, [&](quint16 id, const QByteArray& d) {
        switch (id) {
        case 0x0085:  // BOUNDSHEET
            // Only the first BOUNDSHEET counts; its first four bytes are the offset of the sheet's
            // own records in this stream.
            if (!firstSheet && d.size() >= 4)
                firstSheet = u32(d, 0);
            break;
        case 0x041E:  // FORMAT
            // The format's number, then the character count, then the flags byte at 4, where
            // biffChars begins.
            if (d.size() >= 5)
                formats.insert(u16(d, 0), biffChars(d, 4, u16(d, 2)));
            break;
        case 0x00E0:  // XF
            if (d.size() >= 4)
                xfFormats << u16(d, 2);
            break;
        case 0x0022:  // DATEMODE
            date1904 = d.size() >= 2 && u16(d, 0) == 1;
            break;
        case 0x000A:  // EOF of the globals
            return false;
        }
        return true;
    });
    // The offset comes from the file, so it is checked before the second walk starts from it.
    if (!globalsEnded || !firstSheet || *firstSheet >= quint32(b.size()))
        return std::nullopt;

    QList<FormulaResult> out;
    // Set by a formula with a text result until its STRING record arrives. Other records may stand
    // between the two and leave it set; the next formula clears it, so a text cannot land on the
    // wrong cell.
    bool awaitingString = false;
    bool bofSeen = false;
    const bool sheetEnded = records(qsizetype(*firstSheet), [&](quint16 id, const QByteArray& d) {
        // The sheet's offset must lead to a BOF record; anything else ends the walk with no
        // results.
        if (!bofSeen) {
            bofSeen = id == 0x0809;
            return bofSeen;
        }
        if (id == 0x000A)  // EOF
            return false;
        if (awaitingString && id == 0x0207) {  // STRING: a formula's text result
            awaitingString = false;
            if (d.size() >= 3) {
                const QString text = biffChars(d, 2, u16(d, 0));
                if (!text.isEmpty()) {
                    // The waiting formula is the last in the list, because it was added before its
                    // STRING record came up.
                    out.last().cell.kind = Cell::Kind::Text;
                    out.last().cell.text = text;
                }
            }
            return true;
        }
        // The size test covers the fixed part of the record: row, column, style and the eight-byte
        // result at 6 to 13.
        if (id != 0x0006 || d.size() < 20)  // FORMULA
            return true;
        awaitingString = false;
        FormulaResult r;
        r.row = u16(d, 0);
        r.column = u16(d, 2);
        const int xf = u16(d, 4);
        // The result is normally a double. 0xFFFF in its top two bytes would make it a NaN, so
        // that pattern marks another kind: byte 6 then names the kind and byte 8 holds the boolean
        // or error code.
        if (u16(d, 12) == 0xFFFF) {
            switch (quint8(d[6])) {
            case 0:  // a text, in the STRING record that follows
                awaitingString = true;
                break;
            case 1:
                r.cell.kind = Cell::Kind::Boolean;
                r.cell.number = d[8] ? 1 : 0;
                r.cell.text = r.cell.valueText();
                break;
            case 2:
                r.cell.kind = Cell::Kind::Error;
                r.cell.text = errorText(quint8(d[8]));
                break;
            default:  // an empty text
                break;
            }
        } else {
            double value = 0;
            // Copied out because the double starts at offset 6, which need not suit its alignment.
            std::memcpy(&value, d.constData() + 6, sizeof value);
            value = qFromLittleEndian(value);
            // A style number beyond the list falls back to format 0. The workbook's own code goes
            // before the built-in one, and the date test follows the same choice: by the code's
            // text for a custom format, by number for a built-in one.
            const int format = xfFormats.value(xf);
            const auto custom = formats.constFind(format);
            const QString code = custom != formats.constEnd() ? *custom : detail::builtinFormatCode(format);
            const bool isDate = custom != formats.constEnd() ? detail::isDateFormatCode(code)
                                                             : detail::isBuiltinDateFormat(format);
            detail::setNumberCell(r.cell, value, code, isDate, date1904);
        }
        out << r;
        return true;
    });
    if (!sheetEnded)
        return std::nullopt;
    return out;
}

QTime isoTime(const char* text) { return QTime::fromString(QString::fromLatin1(text), QStringLiteral("HH:mm:ss")); }

} // namespace

Sheet readXls(const QString& path)
{
    // Checked before freexl sees the file, so that a file of another type is reported as no
    // workbook rather than as a damaged one.
    if (!detail::isCompoundFile(detail::fileHead(path)))
        fail(Reason::NotWorkbook, path);

    XlsHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK) {
        // A newer workbook with a password is also a compound file, but without the stream freexl
        // looks for. It is tested first, as the freexl code alone would have it reported as
        // damaged.
        if (detail::holdsEncryptedPackage(path))
            fail(Reason::Encrypted, path);
        if (opened == FREEXL_FILE_NOT_FOUND)
            fail(Reason::CannotOpen, path);
        if (opened == FREEXL_INSUFFICIENT_MEMORY)
            fail(Reason::TooLarge, path, freexlError(opened));
        fail(Reason::Damaged, path, freexlError(opened));
    }

    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info != FREEXL_BIFF_PLAIN)
        fail(Reason::Encrypted, path);
    unsigned int sheets = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        fail(Reason::NoWorksheet, path);

    Sheet sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(xls.handle, 0, &name) == FREEXL_OK && name)
        sheet.name = QString::fromUtf8(name);
    // The dimensions and cell values below are those of the active worksheet, so it must be
    // selected first.
    int rc = freexl_select_active_worksheet(xls.handle, 0);
    if (rc != FREEXL_OK)
        fail(Reason::Damaged, path, freexlError(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns);
    if (rc != FREEXL_OK)
        fail(Reason::Damaged, path, freexlError(rc));
    // Refused before the rows are allocated. The product is taken in 64 bits so that it cannot
    // wrap and slip under the limit.
    if (static_cast<qint64>(rows) * columns > detail::maxCells)
        fail(Reason::TooLarge, path, QStringLiteral("%1 rows of %2 columns").arg(rows).arg(columns));

    sheet.rows.resize(static_cast<int>(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        auto& row = sheet.rows[static_cast<int>(r)];
        // Every row gets the full width, blank cells included; the overlay of formula results
        // depends on this when it checks a column against `columns` alone.
        row.resize(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            rc = freexl_get_cell_value(xls.handle, r, c, &value);
            if (rc != FREEXL_OK)
                fail(Reason::Damaged, path,
                     QStringLiteral("cell in row %1, column %2: %3").arg(r + 1).arg(c + 1).arg(freexlError(rc)));
            Cell& cell = row[c];
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = Cell::Kind::Number;
                cell.number = value.value.int_value;
                cell.text = detail::generalNumberText(cell.number);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = Cell::Kind::Number;
                cell.number = value.value.double_value;
                cell.text = detail::generalNumberText(cell.number);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                // A null or empty text leaves the cell as constructed, not a Text cell with
                // nothing in it.
                if (value.value.text_value && *value.value.text_value) {
                    cell.kind = Cell::Kind::Text;
                    cell.text = QString::fromUtf8(value.value.text_value);
                }
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (!value.value.text_value)
                    break;
                // The time of a date with time starts after ten characters and a space, at 11. The
                // smaller of 11 and the length keeps the pointer inside a shorter text, whose time
                // then does not parse.
                if (value.type == FREEXL_CELL_TIME)
                    detail::setDateCell(cell, QDate(), isoTime(value.value.text_value));
                else if (value.type == FREEXL_CELL_DATETIME)
                    detail::setDateCell(cell, isoDate(value.value.text_value),
                                        isoTime(value.value.text_value + std::min<size_t>(11, std::strlen(value.value.text_value))));
                else
                    detail::setDateCell(cell, isoDate(value.value.text_value), QTime(0, 0));
                break;
            default:
                break;
            }
        }
    }
    // The formulas' results over freexl's empty cells.
    const auto formulas = formulaResults(path);
    // A sheet without formulas gives an empty list, not nullopt, and passes here.
    if (!formulas)
        fail(Reason::Damaged, path, QStringLiteral("the results of its formulas cannot be read"));
    for (const FormulaResult& f : *formulas) {
        // An empty result must not wipe out a value that freexl did deliver.
        if (f.cell.isEmpty())
            continue;
        if (f.row >= sheet.rows.size() || f.column >= columns)
            continue;  // outside the sheet's own dimensions: no cell of it
        sheet.rows[f.row][f.column] = f.cell;
    }
    // Runs last, when the formula results are in their cells.
    detail::finishSheet(sheet, path);
    return sheet;
}

} // namespace vsheet
