// Workbooks: list exports written as .xlsx and handed to the desktop's
// spreadsheet program, and imports of the first worksheet of an .xlsx or
// .xls file that the operator picked.
//
// Rows and columns are counted from 1, as the spreadsheet shows them.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>

#include <optional>
#include <stdexcept>

class QAbstractItemModel;

namespace vdb {
class Query;
}
namespace vui {
class Grid;
}

namespace vsheet {

// A workbook that cannot be read or written. The reason lets a form choose
// its own words; message() names the file and says what is wrong.
class SheetError : public std::runtime_error {
public:
    enum class Reason {
        CannotOpen,   // missing or unreadable file
        Empty,        // a file of zero bytes
        NotWorkbook,  // neither an .xlsx nor an .xls workbook
        Encrypted,    // protected by a password
        Damaged,      // truncated or corrupt
        NoWorksheet,  // a workbook without any worksheet
        TooLarge,     // more cells than can be held or written, or more data
                      // than a workbook may unpack to
        CannotWrite,  // the export could not be written
    };
    SheetError(Reason reason, const QString& message, const QString& path = {});
    Reason reason() const { return reason_; }
    const QString& message() const { return message_; }
    // The file or folder it concerns (empty when not known).
    const QString& path() const { return path_; }

private:
    Reason reason_;
    QString message_;
    QString path_;
};

// ---------------------------------------------------------------- reading

// One cell of a worksheet as the spreadsheet holds it.
struct Cell {
    enum class Kind { Empty, Text, Number, Date, Boolean, Error };
    Kind kind = Kind::Empty;
    // The cell as the spreadsheet shows it: numbers with their format's
    // decimals, thousands separators and percent sign; dates as dd/mm/yyyy
    // (with hh:mm:ss when they carry a time); "TRUE"/"FALSE"; an error as
    // "#DIV/0!". Colours, currency symbols and date patterns of the
    // workbook's own formats are not applied.
    QString text;
    double number = 0;  // Number; Boolean as 1/0
    QDate date;         // Date: invalid for a time of day alone
    QTime time;         // Date: the time of day (00:00:00 for a plain date)
    // A formula whose result the file does not keep (the writing program
    // never calculated it): the cell reads empty, though its value is not
    // known to be nothing. An importer that needs the value stops there.
    bool formulaWithoutValue = false;

    bool isEmpty() const { return kind == Kind::Empty; }
    // The value for a program that stores it: text as is, a number in its
    // shortest exact form without separators ("1101", "1234.567"), a date as
    // dd/mm/yyyy [hh:mm:ss], a time as hh:mm:ss, "TRUE"/"FALSE".
    QString valueText() const;
    // QString, double, QDate (no time), QDateTime, QTime, bool, or an
    // invalid QVariant for an empty cell. An error cell gives its text.
    QVariant value() const;
};

// The first worksheet of a workbook, from A1 to its last used cell: every
// row has columnCount() cells, missing cells are empty.
struct Sheet {
    QString name;
    QVector<QVector<Cell>> rows;  // rows[0] is row 1
    // Formulas that the writing program saved without their result (it never
    // calculated them): their cells read as empty and say so
    // (Cell::formulaWithoutValue). A form may warn that the file should be
    // opened and saved in a spreadsheet program first.
    int formulasWithoutValue = 0;

    int rowCount() const { return static_cast<int>(rows.size()); }
    int columnCount() const { return rows.isEmpty() ? 0 : static_cast<int>(rows.first().size()); }
    // 1-based; a cell outside the used range is an empty cell.
    const Cell& cell(int row, int column) const;
    QVector<QVector<QVariant>> values() const;
    // Every cell as the spreadsheet shows it (Cell::valueText), rows[0] being
    // row 1: what the window-free importers read.
    QVector<QStringList> texts() const;
};

// Reads the first worksheet (in the workbook's order) of an .xlsx or .xls
// file; the kind is told by the file's content, not by its name. Throws
// SheetError for a file that is missing, empty, not a workbook, protected
// by a password or damaged.
Sheet readSheet(const QString& path);
Sheet readXlsx(const QString& path);
Sheet readXls(const QString& path);

// ---------------------------------------------------------------- writing

// How the values of one source column are written. Auto: by the value's
// type; text in a number column of a grid or query (an amount's DECIMAL
// text) becomes a number with as many decimals as the text has.
enum class ColumnKind { Auto, Text, Number, Date };

struct ExportOptions {
    // The file to write. Empty: a new file in `folder` (or exportFolder())
    // named after `title` and the time, e.g. "Accounts_20250315_103000.xlsx".
    QString path;
    QString folder;
    QString title;

    QString sheetName = QStringLiteral("Sheet1");
    // Headings: these texts, or (when empty) the grid's captions or the
    // query's field names; plain rows have none unless given here.
    QStringList headings;
    int headingRow = 5;   // 0: no heading row
    int firstRow = 6;     // row of the first list row
    int firstColumn = 1;  // column of the first source column (1 = A)
    // Target column of each source column (1 = A; 0 leaves the source column
    // out, and so does the end of the list); when empty, the source columns
    // follow each other from firstColumn.
    QVector<int> columns;
    QVector<ColumnKind> kinds;  // by source column; missing ones are Auto
    // Number formats by source column ("0000", "#,##0.000"); an empty entry
    // keeps the automatic one.
    QStringList numberFormats;
    bool rightToLeft = true;
    // Hand the finished file to the desktop's spreadsheet program (see
    // setOpenAfterExport()).
    bool open = true;
};

enum class OpenState {
    NotAsked,  // ExportOptions::open was false
    Disabled,  // opening is switched off for this run (tests, headless runs)
    Opened,    // the desktop accepted the file
    Failed,    // the desktop has no program for it or refused it
};

struct ExportResult {
    QString path;  // the file written
    int rows = 0;  // list rows written (headings not counted)
    OpenState open = OpenState::NotAsked;
    // The folder an export without a path belongs in when it could not be
    // written there (the file then went to the temporary folder); empty
    // when it went where it belongs.
    QString unwritableFolder;
};

// Plain rows: each QVariantList is one list row, its values in source
// column order.
ExportResult exportRows(const QVector<QVariantList>& rows, const ExportOptions& options = {});
// Every row of the query, from its first; the query is opened when it is not.
// DECIMAL columns become numbers with the column's decimals.
ExportResult exportQuery(vdb::Query& query, const ExportOptions& options = {});
// Every row and column of a model; headings from its header captions.
ExportResult exportModel(const QAbstractItemModel& model, const ExportOptions& options = {});
// The grid as the operator sees it: its visible columns in their shown
// order, with their captions.
ExportResult exportGrid(const vui::Grid& grid, const ExportOptions& options = {});

// Where exports without a path go: the program's folder "C:\Vantoro\Exports"
// (vwin::mapPath: "<root>/c/Vantoro/Exports"), or the temporary folder when
// that folder cannot be made; `unwritable` (when given) then names the folder
// that could not be written, and is emptied otherwise.
QString exportFolder(QString* unwritable = nullptr);

// Whether finished exports are handed to the desktop. Unless set here, it is
// off when VANTORO_NO_OPEN is set (to anything but "0") and on the offscreen
// and minimal platforms, where no one could see the program; std::nullopt
// returns to that rule.
void setOpenAfterExport(std::optional<bool> enabled);
bool openAfterExport();
// Hands a file to the desktop's default program; false when it is refused.
bool openWorkbook(const QString& path);

} // namespace vsheet
