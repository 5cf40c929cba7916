// The program's folders stand on one another in one order (docs/layout.md):
// a source or header includes only from its own folder and the folders
// below it. This walks every source and header of the program's folders and
// names each include that reaches into a folder above its own; the table of
// forms, which opens every form, is the one file allowed to.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const QStringList floors = {QStringLiteral("platform"),   QStringLiteral("shell"),       QStringLiteral("refdata"),
                            QStringLiteral("ledger"),     QStringLiteral("services"),    QStringLiteral("vouchers"),
                            QStringLiteral("invoicing"),  QStringLiteral("tickets"),     QStringLiteral("cash"),
                            QStringLiteral("statements"), QStringLiteral("settlements"), QStringLiteral("reports"),
                            QStringLiteral("demo")};

const QString formTable = QStringLiteral("shell/app/Forms.cpp");

// Every include of a file under `root` into a folder above the file's own,
// as "file:line: included/path".
QStringList upwardIncludes(const QString& root)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^/"]+)/([^"]*)")re"));
    QStringList found;
    const QDir top(root);
    for (int own = 0; own < floors.size(); ++own) {
        QDirIterator it(top.filePath(floors[own]), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = top.relativeFilePath(path);
            if (rel == formTable)
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                found << rel + QStringLiteral(": cannot be read");
                continue;
            }
            QTextStream in(&f);
            for (int line = 1; !in.atEnd(); ++line) {
                const QRegularExpressionMatch m = include.match(in.readLine());
                if (m.hasMatch() && floors.indexOf(m.captured(1)) > own)
                    found << QStringLiteral("%1:%2: %3/%4").arg(rel).arg(line).arg(m.captured(1), m.captured(2));
            }
        }
    }
    found.sort();
    return found;
}

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

TEST(IncludeFloors, NoFolderIncludesFromAFolderAboveIt)
{
    const QStringList found = upwardIncludes(QStringLiteral(VANTORO_SOURCE_DIR));
    EXPECT_TRUE(found.isEmpty()) << "includes into a folder above their own:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

// The walk itself: a small tree with one include of each kind, so that a
// walk that found nothing at all could not pass the check above.
TEST(IncludeFloors, TheWalkNamesEveryUpwardIncludeAndOnlyThose)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    write(dir.filePath(QStringLiteral("vouchers/core/Save.cpp")),
          "#include \"vouchers/core/Save.h\"\n"
          "#include \"ledger/core/Posting.h\"\n"
          "  #  include \"invoicing/core/Records.h\"\n"
          "#include <QString>\n");
    write(dir.filePath(QStringLiteral("shell/Login.h")), "#include \"refdata/core/Lookups.h\"\n");
    write(dir.filePath(QStringLiteral("invoicing/Form.cpp")),
          "#include \"vouchers/VoucherBoxes.h\"\n#include \"tickets/Issue.h\"\n");
    write(dir.filePath(QStringLiteral("shell/app/Forms.cpp")), "#include \"reports/Report.h\"\n");
    write(dir.filePath(QStringLiteral("tickets/Notes.txt")), "#include \"reports/Report.h\"\n");

    EXPECT_EQ(upwardIncludes(dir.path()), (QStringList{QStringLiteral("invoicing/Form.cpp:2: tickets/Issue.h"),
                                                       QStringLiteral("shell/Login.h:1: refdata/core/Lookups.h"),
                                                       QStringLiteral("vouchers/core/Save.cpp:3: invoicing/core/Records.h")}));
}

} // namespace
