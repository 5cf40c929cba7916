// What every list, report and statement window builds alike, whatever its
// subsystem: the company connection and the operator context, buttons and
// date boxes, the grid over the window's loaded rows (platform/ui/RowGrid),
// the row of fields and buttons at the top and the total boxes at the
// bottom, the colours of a pair of totals that must agree, the period line
// of a print, the company's places and zero, and the export of a grid or of
// rows through the sheet layer. Amounts are shown by money::shown.
//
// A new window derives from reportui::ReportWindow (below), which holds
// these parts for it; the free functions stay for windows built on another
// base.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"
#include "platform/ui/RowGrid.h"
#include "shell/core/AmountText.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;
namespace vdb {
class Connection;
}
namespace vui {
class DateEdit;
}
namespace vrep {
struct Report;
}

namespace reportui {

// The company database of a report window; `form` names it in the error
// when there is no main window.
vdb::Connection& company(const char* form);
// The operator context of the main window.
const core::Context& context();
// The company's decimal places (its number format; 3 when there is none).
int places();
// The day the date boxes start on: the main window's server date.
QDate today();

QPushButton* button(QWidget* form, const char* name, const QString& caption);
vui::RowGrid* grid(QWidget* form, const char* name);
vui::DateEdit* dateBox(QWidget* form, const char* name);
// A read-only total box; amounts read left to right whatever the form's direction.
QLineEdit* makeTotalBox(QWidget* parent, const char* name);

// The looks of a total box: lime with blue text (`agree`), or red with
// yellow text; clearLook gives the box its own colours again.
void paintTotal(QLineEdit* box, bool agree);
void clearLook(QLineEdit* box);
// A pair of totals that must agree: both lime, or both red.
void showPair(QLineEdit* a, QLineEdit* b, bool agree);
// The two totals shown at three places and coloured by whether they show alike.
void showPair(QLineEdit* a, QLineEdit* b, const money::Amount& x, const money::Amount& y);

// A grid column of `member` of each of `rows` (which the form keeps),
// shown at three places.
template <class Row>
vui::RowGridModel::Column amountColumn(const QString& name, const QString& caption, const QVector<Row>& rows,
                                       money::Amount Row::*member)
{
    return {name, caption, [&rows, member](int r) { return money::shown(rows[r].*member, 3); }, true};
}

// The row at the top of a report window, added to `layout`: each field
// after its label, then the buttons, the rest of the row empty.
void addTopRow(QWidget* form, QVBoxLayout* layout, const QList<std::pair<QString, QWidget*>>& fields,
               const QList<QPushButton*>& buttons);
// Total boxes side by side, each under its heading, and `side` (when given)
// after the last box; added to `layout`.
void addTotals(QWidget* form, QVBoxLayout* layout, const QList<std::pair<QString, QLineEdit*>>& boxes,
               QLabel* side = nullptr);
// The debit, credit and balance boxes under "مجموع المدين", "مجموع الدائن"
// and "الرصيد", with the balance's side after them.
void addBalanceTotals(QWidget* form, QVBoxLayout* layout, QLineEdit* debit, QLineEdit* credit, QLineEdit* balance,
                      QLabel* side);
// The grid with `count` rows, standing on the first when there is one.
void showRows(vui::RowGrid* grid, qsizetype count);

// The period line of the prints: "عن  الفترة من 2025/01/01 الى  2025/01/31",
// the dates in `dateFormat`.
QString periodLine(const QDate& from, const QDate& to, const QString& dateFormat = QStringLiteral("yyyy/MM/dd"));
// The company's zero as the amounts show it; a print leaves a value that
// shows exactly as it blank.
QString zeroText();
QString blankIfZero(const QString& text);

// Writes `rows` to a workbook and opens it, then tells the operator where
// the file went (exportSavedText), with the failure to open it when the
// desktop refused it; a workbook that cannot be written is told as a
// failure. `result` keeps where it went (empty after a failure).
void exportRows(const QVector<QVariantList>& rows, const vsheet::ExportOptions& options, vsheet::ExportResult& result);
// The same for a workbook that `write` makes (a chart, a staff list).
void exportAndTell(const std::function<vsheet::ExportResult()>& write, vsheet::ExportResult& result);
// The grid as it stands (headings, rows, the totals row), amounts as numbers.
void exportGrid(const vui::RowGrid* grid, const QString& title, vsheet::ExportResult& result);
// A list's workbook: `headings` in row 5 from column `firstColumn` (no
// heading row without them), the rows from row 6; the source columns `dates`
// written as days and `numbers` as numbers (from plain texts such as
// "-1250.500"), so that the clerk can sort and sum them; the other columns
// of the headings as text.
vsheet::ExportOptions listSheet(const QString& title, const QStringList& headings, int firstColumn,
                                std::initializer_list<int> dates = {}, std::initializer_list<int> numbers = {});
// The failure of the desktop to open a workbook, in the operator's words.
QString exportFailedText();
// A workbook that could not be written: where it should have gone.
QString exportNotWrittenText(const QString& where);
// The warning of a workbook written to another folder than its own.
QString exportMovedText(const QString& unwritableFolder, const QString& path);
// "تم حفظ الملف في" and the file's path on the next line.
QString exportSavedText(const QString& path);

// ---------------------------------------------------------------- the window

// The base of a list, report or statement window: one column from top to
// bottom (the row of fields and buttons, the grid or pages, the totals),
// the operator's context and company, the print preview and the export of
// what the window shows. A window makes its boxes in its constructor (in
// their tab order), then lays them out with addTopRow / addBody / addTotals
// in the order they stand:
//
//     B1 = makeButton("B1", "عرض");
//     DBGrid2 = makeGrid("DBGrid2");
//     Edit1 = makeTotalBox("Edit1");
//     addTopRow({{"من", DTP1}}, {B1, B3, B4});
//     addBody(DBGrid2);
//     addTotals({{"مجموع المدين", Edit1}});
//
// and prints with print(report), exports with exportGrid(grid, title) or
// exportRows(rows, options): lastExport says where the workbook went.
class ReportWindow : public vui::Form {
    Q_OBJECT
public:
    explicit ReportWindow(QWidget* parent = nullptr);
    ~ReportWindow() override;

    // Where the window's last export went (empty path: none, or it failed).
    vsheet::ExportResult lastExport;

protected:
    // The operator context and the company database of the main window.
    const core::Context& context() const;
    vdb::Connection& company() const;
    // The company's decimal places.
    int places() const;

    // The window's column, made on first use.
    QVBoxLayout* column();

    QPushButton* makeButton(const char* name, const QString& caption);
    vui::RowGrid* makeGrid(const char* name);
    vui::DateEdit* makeDateBox(const char* name);
    QLineEdit* makeTotalBox(const char* name);

    // The row of fields (each after its label) and buttons.
    void addTopRow(const QList<std::pair<QString, QWidget*>>& fields, const QList<QPushButton*>& buttons);
    // What fills the window between its top and its totals: a grid, pages.
    void addBody(QWidget* body);
    // Total boxes side by side under their headings, `side` after them.
    void addTotals(const QList<std::pair<QString, QLineEdit*>>& boxes, QLabel* side = nullptr);
    // "مجموع المدين", "مجموع الدائن", "الرصيد" and the balance's side.
    void addBalanceTotals(QLineEdit* debit, QLineEdit* credit, QLineEdit* balance, QLabel* side);

    // The report in the print preview, over this window.
    void print(const vrep::Report& report);
    // The grid as it stands, or rows, to a workbook (lastExport).
    void exportGrid(const vui::RowGrid* grid, const QString& title);
    void exportRows(const QVector<QVariantList>& rows, const vsheet::ExportOptions& options);

private:
    QVBoxLayout* column_ = nullptr;
};

} // namespace reportui
