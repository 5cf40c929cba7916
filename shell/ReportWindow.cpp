/*
 * Gathers what report windows have in common: their widgets and layout, the colouring of totals,
 * the period line, printing and spreadsheet export. The work is in free functions that take the
 * form as an argument, and ReportWindow wraps many of them for its own layout and its own last
 * export result. A window stacks its top row, body and totals in one column, in the order of the
 * calls. Exports of grids and of plain rows meet in exportAndTell(), which runs the writer and
 * turns its result into messages for the operator.
 */
#include "shell/ReportWindow.h"

#include <algorithm>

#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/clock/Clock.h"
#include "platform/win/Win.h"
#include "shell/MF.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>

namespace reportui {

// The form's name does not affect the result: whatever is passed, the same company connection is
// returned.
vdb::Connection& company(const char* form)
{
    Q_UNUSED(form);
    return companyConnection();
}

const core::Context& context() { return mainContext(); }

// Three decimals are used while there is no main window to ask.
int places() { return MF ? money::placesOf(MF->GenDecimalplaces) : 3; }

QDate today()
{
    // The main window's server date comes first, so reports agree with the day the program is
    // working on; the clock is asked only when that date is missing or invalid.
    if (MF && MF->ServerDate.isValid())
        return MF->ServerDate.date();
    // The day the saves stamp their rows with: late in the evening the
    // workstation's own date may already lie a day behind it.
    return vclock::serverNow().date();
}

QPushButton* button(QWidget* form, const char* name, const QString& caption)
{
    return vui::namedButton(form, name, caption);
}

vui::RowGrid* grid(QWidget* form, const char* name)
{
    auto* g = new vui::RowGrid(form);
    g->setObjectName(QLatin1String(name));
    return g;
}

vui::DateEdit* dateBox(QWidget* form, const char* name)
{
    auto* box = new vui::DateEdit(form);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLineEdit* makeTotalBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    // AlignAbsolute pins the figures to the physical right edge; without it Qt may swap left and
    // right according to the layout direction.
    box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

// Agreeing totals show blue on green, differing ones yellow on red. The box's own palette is the
// starting point, so its other colours stay.
void paintTotal(QLineEdit* box, bool agree)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, agree ? QColor(0, 255, 0) : QColor(255, 0, 0));
    p.setColor(QPalette::Text, agree ? QColor(0, 0, 255) : QColor(255, 255, 0));
    box->setPalette(p);
}

// An empty palette drops the colours set by paintTotal, and the box inherits its look again.
void clearLook(QLineEdit* box) { box->setPalette(QPalette()); }

void showPair(QLineEdit* a, QLineEdit* b, bool agree)
{
    paintTotal(a, agree);
    paintTotal(b, agree);
}

void showPair(QLineEdit* a, QLineEdit* b, const money::Amount& x, const money::Amount& y)
{
    // Three decimals are used here whatever places() says, so totals of 5.001 and 5.002 are marked
    // as differing even in a company that works with two.
    a->setText(money::shown(x, 3));
    b->setText(money::shown(y, 3));
    // The boxes are compared as they show: totals apart by less than half
    // of the third decimal agree.
    showPair(a, b, a->text() == b->text());
}

void addTopRow(QWidget* form, QVBoxLayout* layout, const QList<std::pair<QString, QWidget*>>& fields,
               const QList<QPushButton*>& buttons)
{
    auto* top = new QHBoxLayout;
    for (const auto& [label, field] : fields) {
        top->addWidget(new QLabel(label, form));
        top->addWidget(field);
    }
    for (QPushButton* b : buttons)
        top->addWidget(b);
    // The stretch comes last, so fields and buttons stay side by side and the spare width falls
    // after them.
    top->addStretch();
    layout->addLayout(top);
}

void addTotals(QWidget* form, QVBoxLayout* layout, const QList<std::pair<QString, QLineEdit*>>& boxes, QLabel* side)
{
    auto* totals = new QGridLayout;
    for (int i = 0; i < boxes.size(); ++i)
        totals->addWidget(new QLabel(boxes[i].first, form), 0, i);
    for (int i = 0; i < boxes.size(); ++i)
        totals->addWidget(boxes[i].second, 1, i);
    // The side label goes in the box row, one column after the last box, with no caption above it.
    // With the three boxes of addBalanceTotals, in columns 0 to 2, it lands in column 3. Null
    // leaves it out.
    if (side)
        totals->addWidget(side, 1, static_cast<int>(boxes.size()));
    layout->addLayout(totals);
}

void addBalanceTotals(QWidget* form, QVBoxLayout* layout, QLineEdit* debit, QLineEdit* credit, QLineEdit* balance,
                      QLabel* side)
{
    addTotals(form, layout,
              {{QStringLiteral("مجموع المدين"), debit},
               {QStringLiteral("مجموع الدائن"), credit},
               {QStringLiteral("الرصيد"), balance}},
              side);
}

void showRows(vui::RowGrid* grid, qsizetype count)
{
    // The model gets its new row count before a row is chosen, since row 0 exists only after the
    // reset. With no rows, -1 leaves nothing current.
    grid->gridModel()->reset(static_cast<int>(count));
    grid->setCurrentRow(count == 0 ? -1 : 0);
}

// The dates go through vrep::ltr so that their parts keep their order inside the Arabic sentence.
// Qt formats an invalid date as empty text, which leaves a gap in the line.
QString periodLine(const QDate& from, const QDate& to, const QString& f)
{
    return QStringLiteral("عن  الفترة من ") + vrep::ltr(from.toString(f)) + QStringLiteral(" الى ") + QStringLiteral(" ")
           + vrep::ltr(to.toString(f));
}

QString zeroText() { return money::shown(money::Amount(), places()); }

// The comparison is by text, so it works only for amounts formatted with places() decimals. With
// places() at 2, a zero written with three decimals does not match and stays visible.
QString blankIfZero(const QString& text) { return text == zeroText() ? QString() : text; }

void exportRows(const QVector<QVariantList>& rows, const vsheet::ExportOptions& options, vsheet::ExportResult& result)
{
    // The lambda holds `rows` and `options` by reference, which is sound because exportAndTell
    // calls it before returning.
    exportAndTell([&] { return vsheet::exportRows(rows, options); }, result);
}

void exportAndTell(const std::function<vsheet::ExportResult()>& write, vsheet::ExportResult& result)
{
    // Cleared first, so that an error other than SheetError, which passes on to the caller, does
    // not leave the result of an earlier export behind.
    result = {};
    try {
        result = write();
    } catch (const vsheet::SheetError& e) {
        // Nothing was written, so no spreadsheet program was ever asked:
        // the clerk is told the file could not be saved, and where.
        result = {};
        vui::messageDlg(exportNotWrittenText(e.path()), vui::MsgType::Error, vui::mbOK);
        // Going on from here would tell the operator about a saved file that does not exist.
        return;
    }
    // The operator is told where the workbook went: the desktop may have
    // no program to open it, or open nothing at all, and a workbook that
    // could not go where it belongs is still written elsewhere; either way
    // the file would otherwise be lost to him.
    const bool moved = !result.unwritableFolder.isEmpty();
    // A moved workbook gets this warning in place of the plain saved message. If opening it failed
    // as well, the error below follows, so the operator sees two messages.
    if (moved)
        vui::messageDlg(exportMovedText(result.unwritableFolder, result.path), vui::MsgType::Warning, vui::mbOK);
    // A failed opening still names the saved path, because the workbook itself was written.
    if (result.open == vsheet::OpenState::Failed)
        vui::messageDlg(exportFailedText() + QLatin1Char('\n') + exportSavedText(result.path), vui::MsgType::Error,
                        vui::mbOK);
    else if (!moved)
        vui::messageDlg(exportSavedText(result.path), vui::MsgType::Information, vui::mbOK);
}

QString exportMovedText(const QString& unwritableFolder, const QString& path)
{
    return QStringLiteral("تعذر الحفظ في المجلد ") + unwritableFolder + QLatin1Char('\n')
           + QStringLiteral("تم حفظ الملف في ") + QDir::toNativeSeparators(path);
}

void exportGrid(const vui::RowGrid* grid, const QString& title, vsheet::ExportResult& result)
{
    const vui::RowGridModel* m = grid->gridModel();
    vsheet::ExportOptions options;
    options.title = title;
    options.headings = m->headings();
    // One kind is appended per column, in column order, so that kinds and headings line up by
    // position.
    for (const auto& c : m->columns())
        options.kinds.append(c.amount ? vsheet::ColumnKind::Number : vsheet::ColumnKind::Text);
    exportRows(m->table(), options, result);
}

vsheet::ExportOptions listSheet(const QString& title, const QStringList& headings, int firstColumn,
                                std::initializer_list<int> dates, std::initializer_list<int> numbers)
{
    vsheet::ExportOptions o;
    o.title = title;
    o.headings = headings;
    // Headings go in row 5 and data starts in row 6; 0 stands for no heading row, and the data
    // still starts in row 6.
    o.headingRow = headings.isEmpty() ? 0 : 5;
    o.firstRow = 6;
    o.firstColumn = firstColumn;
    // The list of kinds must reach the highest column named, even beyond the headings. With 4
    // headings and a number column 5, count becomes 6: columns 0 to 4 are text and column 5 is a
    // number. Indexes count from 0 and must not be negative.
    qsizetype count = headings.size();
    for (int c : dates)
        count = std::max<qsizetype>(count, c + 1);
    for (int c : numbers)
        count = std::max<qsizetype>(count, c + 1);
    o.kinds = QVector<vsheet::ColumnKind>(count, vsheet::ColumnKind::Text);
    for (int c : dates)
        o.kinds[c] = vsheet::ColumnKind::Date;
    // Numbers are set after dates, so a column named in both lists ends up as a number.
    for (int c : numbers)
        o.kinds[c] = vsheet::ColumnKind::Number;
    return o;
}

QString exportFailedText() { return QStringLiteral("حدث خطأ أثناء فتح برنامج الجداول الالكترونية الاكسل"); }

QString exportNotWrittenText(const QString& where)
{
    // When the folder is unknown, the message leaves out the line that would name it.
    return where.isEmpty() ? QStringLiteral("تعذر حفظ الملف")
                           : QStringLiteral("تعذر حفظ الملف في") + QLatin1Char('\n') + QDir::toNativeSeparators(where);
}

QString exportSavedText(const QString& path)
{
    return QStringLiteral("تم حفظ الملف في") + QLatin1Char('\n') + QDir::toNativeSeparators(path);
}

// ---------------------------------------------------------------- the window

ReportWindow::ReportWindow(QWidget* parent) : vui::Form(parent) {}

ReportWindow::~ReportWindow() = default;

// The reportui:: prefix matters in these wrappers: inside the class the plain name finds the
// member, so context() or places() would call itself without end.
const core::Context& ReportWindow::context() const { return reportui::context(); }

vdb::Connection& ReportWindow::company() const { return reportui::company(metaObject()->className()); }

int ReportWindow::places() const { return reportui::places(); }

// The column is found or made on first use and then remembered. A derived window may set its own
// layout beforehand, but it must be a QVBoxLayout: a widget holds only one layout, so a new column
// could not be installed beside another kind.
QVBoxLayout* ReportWindow::column()
{
    if (!column_)
        column_ = qobject_cast<QVBoxLayout*>(layout());
    if (!column_)
        column_ = new QVBoxLayout(this);
    return column_;
}

QPushButton* ReportWindow::makeButton(const char* name, const QString& caption)
{
    return reportui::button(this, name, caption);
}

vui::RowGrid* ReportWindow::makeGrid(const char* name) { return reportui::grid(this, name); }

vui::DateEdit* ReportWindow::makeDateBox(const char* name) { return reportui::dateBox(this, name); }

QLineEdit* ReportWindow::makeTotalBox(const char* name) { return reportui::makeTotalBox(this, name); }

void ReportWindow::addTopRow(const QList<std::pair<QString, QWidget*>>& fields, const QList<QPushButton*>& buttons)
{
    reportui::addTopRow(this, column(), fields, buttons);
}

// The stretch factor of 1 gives the body the height that the top row and totals leave. It appears
// where it is called, so call it between addTopRow and addTotals to have it in the middle.
void ReportWindow::addBody(QWidget* body) { column()->addWidget(body, 1); }

void ReportWindow::addTotals(const QList<std::pair<QString, QLineEdit*>>& boxes, QLabel* side)
{
    reportui::addTotals(this, column(), boxes, side);
}

void ReportWindow::addBalanceTotals(QLineEdit* debit, QLineEdit* credit, QLineEdit* balance, QLabel* side)
{
    reportui::addBalanceTotals(this, column(), debit, credit, balance, side);
}

void ReportWindow::print(const vrep::Report& report) { vrep::preview(vrep::render(report), this); }

// Both export members write to lastExport, so it describes the latest export only; after a failed
// write it is empty.
void ReportWindow::exportGrid(const vui::RowGrid* grid, const QString& title)
{
    reportui::exportGrid(grid, title, lastExport);
}

void ReportWindow::exportRows(const QVector<QVariantList>& rows, const vsheet::ExportOptions& options)
{
    reportui::exportRows(rows, options, lastExport);
}

} // namespace reportui
