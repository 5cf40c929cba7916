// The files and folders that carry the books are the operator's alone
// under the usual umask: a file made new, a file already there readable by
// all (its contents kept), a folder made with those above it, and a new
// file never taken over from one already there.
#include "platform/files/OwnerOnly.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QFileDevice::Permissions mode(const QString& path)
{
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x0777);
}

TEST(OwnerOnly, FilesAndFoldersAreTheOwnersAloneWhateverTheUmask)
{
    const mode_t was = ::umask(022);
    const auto restore = qScopeGuard([was] { ::umask(was); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString made = dir.filePath(QStringLiteral("made.pdf"));
    ASSERT_TRUE(vfiles::ownerOnlyFile(made));
    EXPECT_EQ(QFileInfo(made).size(), 0);
    EXPECT_EQ(mode(made), QFileDevice::Permissions(0x0600));

    const QString there = dir.filePath(QStringLiteral("there.txt"));
    {
        QFile f(there);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    ASSERT_EQ(mode(there), QFileDevice::Permissions(0x0644));
    ASSERT_TRUE(vfiles::ownerOnlyFile(there));
    EXPECT_EQ(mode(there), QFileDevice::Permissions(0x0600));
    QFile kept(there);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));

    QString error;
    EXPECT_FALSE(vfiles::ownerOnlyFile(dir.filePath(QStringLiteral("no/such/folder/x.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());

    const QString folder = dir.filePath(QStringLiteral("a/b/exports"));
    EXPECT_EQ(vfiles::ownerOnlyFolder(folder), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(mode(folder), QFileDevice::Permissions(0x0700));

    QFile fresh(QDir(folder).filePath(QStringLiteral("sheet.xlsx")));
    ASSERT_TRUE(vfiles::createOwnerOnly(fresh));
    fresh.close();
    EXPECT_EQ(mode(fresh.fileName()), QFileDevice::Permissions(0x0600));
    QFile again(fresh.fileName());
    EXPECT_FALSE(vfiles::createOwnerOnly(again));
}

} // namespace
