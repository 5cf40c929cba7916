// The report windows' grid over loaded rows: money columns on the right,
// rows drawn by their kind, the totals row after the rows (not a row of the
// list), and the grid exported through the sheet layer as it shows, amounts
// as numbers. The window base: the top row, the grid and the totals stand
// in that order in one column, and its export lands where lastExport says.
// Every export goes under the program's own folder and tells the operator
// where the file went, whatever became of its opening.
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "platform/win/Desktop.h"
#include "platform/win/Win.h"
#include "shell/ReportWindow.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include <optional>

namespace {

// The program's folders under a temporary root for the life of the object,
// and the boxes shown meanwhile recorded.
struct ExportRoot {
    ExportRoot()
    {
        was = qgetenv("VANTORO_ROOT");
        qputenv("VANTORO_ROOT", root.path().toUtf8());
    }
    ~ExportRoot()
    {
        if (was.isEmpty())
            qunsetenv("VANTORO_ROOT");
        else
            qputenv("VANTORO_ROOT", was);
    }
    QString exports() const { return vwin::mapPath(QStringLiteral("C:\\Vantoro\\Exports")); }
    QTemporaryDir root;
    QByteArray was;
    vui::DialogRecorder boxes;
};

TEST(ReportWindowGrid, MoneyColumnsRowKindsTotalsAndExport)
{
    vtest::ensureApp();
    struct Line {
        QString acc;
        money::Amount debit;
    };
    const QVector<Line> lines{{"111001", money::Amount::fromDecimalText("1250.5")},
                              {"113001", money::Amount::fromDecimalText("-75")},
                              {"211001", money::Amount::fromDecimalText("0.25")}};
    vui::RowGrid grid;
    vui::RowGridModel* m = grid.gridModel();
    using Col = vui::RowGridModel::Column;
    m->setColumns({Col{"AccNo", "رقم الحساب", [&](int r) { return lines[r].acc; }},
                   Col{"Madeen", "مدين", [&](int r) { return money::shown(lines[r].debit, 3); }, true}});
    m->rowKind = [](int r) {
        return r == 1 ? vui::RowGridModel::RowKind::Warning : r == 2 ? vui::RowGridModel::RowKind::Marked
                                                                     : vui::RowGridModel::RowKind::Plain;
    };
    reportui::showRows(&grid, lines.size());
    m->setTotals({{"AccNo", "المجموع"}, {"madeen", "1,175.750"}});

    // The list has three rows; the totals row is shown after them but is
    // never the current row.
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(grid.currentRow(), 0);
    grid.setCurrentRow(3);
    EXPECT_EQ(grid.currentRow(), -1);
    EXPECT_EQ(grid.text(0, "madeen"), "1,250.500");
    EXPECT_EQ(grid.text(3, "Madeen"), "1,175.750");

    auto role = [m](int row, int column, int r) { return m->data(m->index(row, column), r); };
    const auto align = role(0, 1, Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_TRUE((align & Qt::AlignRight) && (align & Qt::AlignAbsolute));
    EXPECT_FALSE(role(0, 1, Qt::ForegroundRole).isValid());
    EXPECT_EQ(role(1, 0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(role(2, 0, Qt::BackgroundRole).value<QColor>(), QColor(204, 255, 204));
    EXPECT_TRUE(role(3, 0, Qt::FontRole).value<QFont>().bold());

    ExportRoot root;
    vsheet::ExportResult result;
    reportui::exportGrid(&grid, QStringLiteral("Accounts"), result);
    ASSERT_FALSE(result.path.isEmpty());
    EXPECT_TRUE(result.path.startsWith(root.exports() + QLatin1Char('/'))) << result.path.toStdString();
    EXPECT_EQ(root.boxes.texts(), QStringList{reportui::exportSavedText(result.path)});
    const vsheet::Sheet sheet = vsheet::readSheet(result.path);
    QFile::remove(result.path);
    EXPECT_EQ(sheet.cell(5, 1).text, QStringLiteral("رقم الحساب"));
    EXPECT_EQ(sheet.cell(5, 2).text, QStringLiteral("مدين"));
    EXPECT_EQ(sheet.cell(6, 1).text, "111001");
    EXPECT_EQ(sheet.cell(6, 2).kind, vsheet::Cell::Kind::Number);
    EXPECT_EQ(sheet.cell(6, 2).valueText(), "1250.5");
    EXPECT_EQ(sheet.cell(7, 2).valueText(), "-75");
    EXPECT_EQ(sheet.cell(9, 1).text, QStringLiteral("المجموع"));
    EXPECT_EQ(sheet.cell(9, 2).valueText(), "1175.75");
}

// A window of two rows built on the base, as a list window builds itself.
class TwoRows : public reportui::ReportWindow {
public:
    TwoRows()
    {
        B1 = makeButton("B1", QStringLiteral("عرض"));
        DBGrid1 = makeGrid("DBGrid1");
        Edit1 = makeTotalBox("Edit1");
        DBGrid1->gridModel()->setColumns(
            {{"AccNo", QStringLiteral("رقم الحساب"), [](int r) { return QString::number(111001 + r); }},
             {"Madeen", QStringLiteral("مدين"), [](int r) { return money::shown(money::Amount::fromInt(r + 1), 3); },
              true}});
        addTopRow({{QStringLiteral("السنة"), new QLineEdit(this)}}, {B1});
        addBody(DBGrid1);
        addTotals({{QStringLiteral("المجموع"), Edit1}});
        reportui::showRows(DBGrid1, 2);
    }
    void exportIt() { exportGrid(DBGrid1, QStringLiteral("Two")); }
    QVBoxLayout* columnOf() { return column(); }

    QPushButton* B1;
    vui::RowGrid* DBGrid1;
    QLineEdit* Edit1;
};

TEST(ReportWindowBase, TopRowGridAndTotalsInOneColumnAndTheExport)
{
    vtest::ensureApp();
    auto* w = new TwoRows;
    QVBoxLayout* column = w->columnOf();
    ASSERT_EQ(w->layout(), column);
    ASSERT_EQ(column->count(), 3);
    auto* top = qobject_cast<QHBoxLayout*>(column->itemAt(0)->layout());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(top->itemAt(0)->widget())->text(), QStringLiteral("السنة"));
    EXPECT_EQ(top->itemAt(2)->widget(), w->B1);
    EXPECT_EQ(column->itemAt(1)->widget(), w->DBGrid1);
    EXPECT_EQ(column->stretch(1), 1);
    ASSERT_NE(column->itemAt(2)->layout(), nullptr);
    EXPECT_TRUE(w->Edit1->isReadOnly());

    EXPECT_TRUE(w->lastExport.path.isEmpty());
    ExportRoot root;
    w->exportIt();
    ASSERT_FALSE(w->lastExport.path.isEmpty());
    EXPECT_TRUE(w->lastExport.path.startsWith(root.exports() + QLatin1Char('/')));
    const vsheet::Sheet sheet = vsheet::readSheet(w->lastExport.path);
    QFile::remove(w->lastExport.path);
    EXPECT_EQ(sheet.cell(6, 1).text, "111001");
    EXPECT_EQ(sheet.cell(7, 2).valueText(), "2");
    delete w;
}

// What the operator is told after an export: where the file went, whether
// the desktop opened it, could not, or was not asked; a file that could not
// be written is a failure and leaves no path behind.
TEST(ReportWindowExport, TheOperatorIsToldWhereTheWorkbookWent)
{
    vtest::ensureApp();
    struct Case {
        const char* name;
        std::optional<bool> opens;  // none: opening switched off
        bool writable;
        vui::MsgType kind;
        bool failed;                // the failure text comes first
    };
    const Case cases[] = {
        {"nothing to open it", std::nullopt, true, vui::MsgType::Information, false},
        {"opened", true, true, vui::MsgType::Information, false},
        {"the desktop refuses it", false, true, vui::MsgType::Error, true},
        {"cannot be written", true, false, vui::MsgType::Error, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRoot root;
        vwin::OpenRecorder opened;
        opened.setSucceeds(c.opens.value_or(true));
        vsheet::setOpenAfterExport(c.opens.has_value());
        vsheet::ExportOptions options;
        options.title = QStringLiteral("Rows");
        if (!c.writable)
            options.folder = root.root.filePath(QStringLiteral("afile"));
        if (!c.writable)
            QFile(options.folder).open(QIODevice::WriteOnly);
        vsheet::ExportResult result;
        result.path = QStringLiteral("an earlier export");
        reportui::exportRows({{QStringLiteral("a"), 1}}, options, result);
        vsheet::setOpenAfterExport(std::nullopt);

        ASSERT_EQ(root.boxes.boxes().size(), 1);
        const vui::ShownBox& box = root.boxes.boxes().first();
        EXPECT_EQ(box.type, c.kind);
        if (!c.writable) {
            // Not written: the clerk hears that and where, not that the
            // spreadsheet program could not be opened.
            EXPECT_TRUE(result.path.isEmpty());
            EXPECT_EQ(box.text, reportui::exportNotWrittenText(options.folder));
            EXPECT_TRUE(box.text.startsWith(QStringLiteral("تعذر حفظ الملف في\n"))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QStringLiteral("afile"))) << box.text.toStdString();
            continue;
        }
        ASSERT_TRUE(result.path.startsWith(root.exports() + QLatin1Char('/'))) << result.path.toStdString();
        EXPECT_TRUE(QFile::exists(result.path));
        const QString saved = reportui::exportSavedText(result.path);
        EXPECT_EQ(box.text, c.failed ? reportui::exportFailedText() + QLatin1Char('\n') + saved : saved);
        EXPECT_EQ(saved, QStringLiteral("تم حفظ الملف في\n") + result.path);
    }
}

} // namespace
