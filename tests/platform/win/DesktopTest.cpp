// Opening addresses and files with the desktop's programs.
#include "platform/sheet/Sheet.h"
#include "platform/win/Desktop.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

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

namespace {

// What the program writes to its output and its terminal while `run` runs,
// and a little after (a started opener writes on its own time).
template <class Run>
QByteArray saidWhile(const QString& folder, Run run, const QString& awaited = QString())
{
    const QByteArray caught = QFile::encodeName(QDir(folder).filePath(QStringLiteral("caught.txt")));
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = ::dup(1), err = ::dup(2);
    const int file = ::open(caught.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 1);
    ::dup2(file, 2);
    run();
    QElapsedTimer waited;
    waited.start();
    while (!awaited.isEmpty() && !QFile::exists(awaited) && waited.elapsed() < 10000)
        QThread::msleep(20);
    QThread::msleep(200);
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::close(out);
    ::close(err);
    ::close(file);
    QFile c(QString::fromLocal8Bit(caught));
    return c.open(QIODevice::ReadOnly) ? c.readAll() : QByteArray("(nothing caught)");
}

// PATH holds only `bin` while alive.
class OnlyPath {
public:
    explicit OnlyPath(const QString& bin) : path_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(bin)); }
    ~OnlyPath() { qputenv("PATH", path_); }

private:
    QByteArray path_;
};

} // namespace

// The desktop's opener gets the file; whatever it writes on its way (as one
// that finds no program for a workbook writes line after line) reaches
// neither the program's output nor its terminal; without an opener the
// opening fails, quietly as well.
TEST(Desktop, TheOpenerGetsTheFileAndWhatItSaysGoesNowhere)
{
    vtest::ensureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("empty")));
    const QString given = dir.filePath(QStringLiteral("given.txt"));
    {
        QFile opener(dir.filePath(QStringLiteral("bin/xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\n"
                                    "echo 'xdg-open: no method available for opening' \"$1\"\n"
                                    "echo '/usr/bin/xdg-open: 882: www-browser: not found' >&2\n"
                                    "printf '%s' \"$1\" > '%1.part' && /bin/mv '%1.part' '%1'\n")
                         .arg(given)
                         .toUtf8());
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    const QString book = dir.filePath(QStringLiteral("book 1.xlsx"));
    bool opened = false;
    QByteArray said;
    {
        OnlyPath only(dir.filePath(QStringLiteral("bin")));
        said = saidWhile(dir.path(), [&] { opened = vwin::openFile(book); }, given);
    }
    EXPECT_TRUE(opened);
    QFile g(given);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << "the opener never ran";
    EXPECT_EQ(QString::fromUtf8(g.readAll()), book);
    EXPECT_FALSE(said.contains("no method available")) << said.toStdString();
    EXPECT_FALSE(said.contains("www-browser")) << said.toStdString();

    {
        OnlyPath only(dir.filePath(QStringLiteral("empty")));
        said = saidWhile(dir.path(), [&] { opened = vwin::openFile(book); });
    }
    EXPECT_FALSE(opened);
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
}
