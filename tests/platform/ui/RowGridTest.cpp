#include "platform/ui/RowGrid.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>

using vui::RowGrid;
using vui::RowGridModel;

namespace {

// The number of dark pixels in the rightmost column of a cell's picture
// that has any: a "1" there is a tall stroke, a minus a line one or two
// pixels high.
int darkInRightmostInkColumn(const QImage& cell)
{
    for (int x = cell.width() - 1; x >= 0; --x) {
        int dark = 0;
        for (int y = 0; y < cell.height(); ++y)
            if (qGray(cell.pixel(x, y)) < 128)
                ++dark;
        if (dark > 0)
            return dark;
    }
    return 0;
}

// In an Arabic window a negative amount keeps its minus in front of the
// digits: the cell's right end shows the last digit, not the sign.
TEST(RowGridTest, NegativeAmountInARightToLeftGridKeepsItsMinusInFront)
{
    vtest::ensureApp();
    RowGrid grid;
    grid.setLayoutDirection(Qt::RightToLeft);
    grid.setStyleSheet(QStringLiteral("QTableView { background: white; color: black; gridline-color: white; }"));
    grid.gridModel()->setColumns({
        RowGridModel::Column(QStringLiteral("amount"), QStringLiteral("المبلغ"),
                             [](int) { return QStringLiteral("-111"); }, true),
        RowGridModel::Column(QStringLiteral("text"), QStringLiteral("البيان"),
                             [](int) { return QStringLiteral("-111"); }),
    });
    grid.gridModel()->reset(1);
    grid.verticalHeader()->hide();
    grid.setColumnWidth(0, 120);
    grid.setColumnWidth(1, 120);
    grid.resize(300, 120);
    grid.show();

    const QImage shot = grid.viewport()->grab().toImage();
    const QRect amountCell = grid.visualRect(grid.gridModel()->index(0, 0)).adjusted(1, 1, -3, -1);
    ASSERT_TRUE(amountCell.isValid());
    EXPECT_GE(darkInRightmostInkColumn(shot.copy(amountCell)), 5)
        << "the rightmost ink of the amount cell is the sign, not the digit";
}

} // namespace
