// The report windows' grid over loaded rows: money columns on the right,
// rows drawn by their kind, the totals row after the rows (not a row of the
// list), and the grid exported through the sheet layer as it shows, amounts
// as numbers.
#include "platform/sheet/Sheet.h"
#include "platform/ui/RowGrid.h"
#include "shell/ReportWindow.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QFont>
#include <QStandardPaths>

namespace {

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

    QStandardPaths::setTestModeEnabled(true);
    vsheet::ExportResult result;
    reportui::exportGrid(&grid, QStringLiteral("Accounts"), result);
    QStandardPaths::setTestModeEnabled(false);
    ASSERT_FALSE(result.path.isEmpty());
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

} // namespace
