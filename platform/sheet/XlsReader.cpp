// Reading the first worksheet of an .xls workbook (Excel 97-2003) through
// freexl.
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetInternal.h"

#include <QFile>

#include <freexl.h>

#include <algorithm>
#include <cstring>

namespace vsheet {

using detail::fail;
using Reason = SheetError::Reason;

namespace {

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

QDate isoDate(const char* text) { return QDate::fromString(QString::fromLatin1(text).left(10), Qt::ISODate); }

QTime isoTime(const char* text) { return QTime::fromString(QString::fromLatin1(text), QStringLiteral("HH:mm:ss")); }

} // namespace

Sheet readXls(const QString& path)
{
    if (!detail::isCompoundFile(detail::fileHead(path)))
        fail(Reason::NotWorkbook, path);

    XlsHandle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.handle);
    if (opened != FREEXL_OK) {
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
    int rc = freexl_select_active_worksheet(xls.handle, 0);
    if (rc != FREEXL_OK)
        fail(Reason::Damaged, path, freexlError(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns);
    if (rc != FREEXL_OK)
        fail(Reason::Damaged, path, freexlError(rc));
    if (static_cast<qint64>(rows) * columns > detail::maxCells)
        fail(Reason::TooLarge, path, QStringLiteral("%1 rows of %2 columns").arg(rows).arg(columns));

    sheet.rows.resize(static_cast<int>(rows));
    for (unsigned int r = 0; r < rows; ++r) {
        auto& row = sheet.rows[static_cast<int>(r)];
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
    detail::finishSheet(sheet, path);
    return sheet;
}

} // namespace vsheet
