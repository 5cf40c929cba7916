// Pieces shared by the workbook readers and writer; not for business code.
#pragma once

#include "platform/sheet/Sheet.h"

#include <QByteArray>
#include <QString>

namespace vsheet::detail {

// A worksheet holds at most this many rows and columns.
inline constexpr int maxRows = 1048576;
inline constexpr int maxColumns = 16384;
// A reader refuses a used range of more cells than this rather than
// exhausting memory on a stray cell far down and to the left. A sales report
// of twenty thousand lines fills under a million cells (35 columns at most
// are read); twice that is still refused before it costs much.
inline constexpr qint64 maxCells = 2'000'000;

[[noreturn]] void fail(SheetError::Reason reason, const QString& path, const QString& detail = {});

// The first bytes of a workbook file; throws for a missing, unreadable or
// empty file.
QByteArray fileHead(const QString& path);
bool isZip(const QByteArray& head);
bool isCompoundFile(const QByteArray& head);
// A password-protected .xlsx is not a zip but a compound file whose package
// sits encrypted in a stream of its own.
bool holdsEncryptedPackage(const QString& path);

// Spreadsheet day numbers: days since 30/12/1899 (1900 system, with its
// fictitious 29/02/1900) or since 01/01/1904. False for values outside the
// years 1900..9999.
bool serialToDateTime(double serial, bool date1904, QDate& date, QTime& time);

// Number format codes.
bool isBuiltinDateFormat(int id);
QString builtinFormatCode(int id);  // "" for General and for ids without a fixed code
bool isDateFormatCode(const QString& code);
QString formatNumber(double value, const QString& code);  // code "" is General
QString generalNumberText(double value);

// Fills a cell from a number and its format (date or plain number).
void setNumberCell(Cell& cell, double value, const QString& formatCode, bool isDate, bool date1904);
void setDateCell(Cell& cell, const QDate& date, const QTime& time);

// The used range: pads every row to the widest, drops empty rows at the end.
void finishSheet(Sheet& sheet, const QString& path);

} // namespace vsheet::detail
