// Opening addresses and files with the desktop's programs.
#include "platform/sheet/Sheet.h"
#include "platform/win/Desktop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

TEST(Desktop, OpeningIsRecordedAndNothingOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    vwin::OpenRecorder opened;
    EXPECT_TRUE(vwin::openUrl(QUrl(QStringLiteral("https://example.com/download"))));
    EXPECT_TRUE(vwin::openFile(dir.filePath(QStringLiteral("book.xlsx"))));
    // Nothing to open: refused, and not recorded.
    EXPECT_FALSE(vwin::openUrl(QUrl()));
    EXPECT_FALSE(vwin::openFile(QString()));
    ASSERT_EQ(opened.opened().size(), 2);
    EXPECT_EQ(opened.opened()[0], QUrl(QStringLiteral("https://example.com/download")));
    EXPECT_EQ(opened.opened()[1], QUrl::fromLocalFile(dir.filePath(QStringLiteral("book.xlsx"))));

    // A desktop with no program for it.
    opened.setSucceeds(false);
    EXPECT_FALSE(vwin::openUrl(QUrl(QStringLiteral("https://example.com"))));
}

TEST(Desktop, AFileNamedRelativelyOpensByItsFullPath)
{
    vwin::OpenRecorder opened;
    EXPECT_TRUE(vwin::openFile(QStringLiteral("exports/list.xlsx")));
    ASSERT_EQ(opened.opened().size(), 1);
    EXPECT_EQ(opened.opened()[0], QUrl::fromLocalFile(QDir::current().absoluteFilePath("exports/list.xlsx")));
}

TEST(Desktop, AnExportedWorkbookOpensThroughTheDesktopLayer)
{
    vwin::OpenRecorder opened;
    EXPECT_TRUE(vsheet::openWorkbook(QStringLiteral("/tmp/sheet.xlsx")));
    ASSERT_EQ(opened.opened().size(), 1);
    EXPECT_EQ(opened.opened()[0], QUrl::fromLocalFile(QStringLiteral("/tmp/sheet.xlsx")));
}
