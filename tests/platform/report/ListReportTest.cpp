// The frame of the list reports: what every page carries.
#include "platform/report/ListReport.h"
#include "support/PdfText.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

TEST(ListReport, EveryPageCarriesTheHeadingsTheColumnsAndItsNumber)
{
    vtest::ensureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fixed time, so the printed date and time can be compared as 15/03/2025 and 10:30:05.
    const QDateTime when(QDate(2025, 3, 15), QTime(10, 30, 5));
    // The frame, the row count and the row function go in separately. The function gets a row
    // number from zero and returns its cells in column order, so row 0 gives "1" and "Row1".
    const vrep::Report report = vrep::listReport(
        {.office = QStringLiteral("شركة السفر"),
         .title = QStringLiteral("قائمة الزبائن"),
         .lines = {{vrep::printedAt(when, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                    QStringLiteral("الوقت"))},
                   {QStringLiteral("Period line"), true}},
         .columns = {{15, Qt::AlignCenter}, {60}},
         .headings = {QStringLiteral("ر.م"), QStringLiteral("Name")}},
        120, [](int row) -> QList<vrep::Cell> { return {QString::number(row + 1), QStringLiteral("Row%1").arg(row + 1)}; });
    EXPECT_EQ(report.title, QStringLiteral("قائمة الزبائن"));
    EXPECT_EQ(report.rowCount, 120);

    const vrep::Document doc = vrep::render(report);
    // The checks on each page prove repetition only if the rows spill onto a second one.
    ASSERT_GE(doc.pageCount(), 2);
    const QString path = dir.filePath("list.pdf");
    ASSERT_TRUE(doc.writePdf(path));
    const QStringList pages = vtest::pdfPages(path);
    ASSERT_EQ(pages.size(), doc.pageCount());
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        // Blanks are removed from the page, so the expected texts below are written without them,
        // as in "Periodline".
        const QString page = vtest::withoutSpaces(pages[i]);
        EXPECT_TRUE(page.contains(QStringLiteral("شركةالسفر")));
        EXPECT_TRUE(page.contains(QStringLiteral("قائمةالزبائن")));
        EXPECT_TRUE(page.contains("15/03/2025"));
        EXPECT_TRUE(page.contains("10:30:05"));
        EXPECT_TRUE(page.contains("Periodline"));
        EXPECT_TRUE(page.contains("Name"));
        // Text taken from a right-to-left line may put the number on either side of the word, so
        // both orders pass. Page index 0 must carry number 1.
        EXPECT_TRUE(page.contains(QStringLiteral("صفحة%1").arg(i + 1)) || page.contains(QStringLiteral("%1صفحة").arg(i + 1)))
            << pages[i].toStdString();
    }
    // Every row is printed once.
    const QString all = pages.join(QString());
    // The word boundaries keep Row1 from matching Row10 or Row120. The first, a middle and the
    // last row stand for the rest.
    EXPECT_EQ(all.count(QRegularExpression("\\bRow1\\b")), 1);
    EXPECT_EQ(all.count(QRegularExpression("\\bRow77\\b")), 1);
    EXPECT_EQ(all.count(QRegularExpression("\\bRow120\\b")), 1);
}

TEST(ListReport, WithoutHeadingsOrRowsTheReportDrawsItsOwn)
{
    // Only the office and title are given: the page header and footer are still set, while the
    // column header and detail stay empty for the caller to fill.
    const vrep::Report report = vrep::listReport({.office = "O", .title = "T"});
    EXPECT_TRUE(report.pageHeader);
    EXPECT_TRUE(report.pageFooter);
    EXPECT_FALSE(report.columnHeader);
    EXPECT_FALSE(report.detail);
}
