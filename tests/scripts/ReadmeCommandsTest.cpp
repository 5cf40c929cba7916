// What a newcomer reads on the README's first screen is what the checkout
// does: its two commands are the scripts that exist, `scripts/test` is the
// one CI runs through .ci/run, `scripts/run` builds and starts the program,
// and the demo logins it names are the operators the demo rows create with
// those passwords, as scripts/run prints them.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

QString source(const QString& path) { return QStringLiteral(VANTORO_SOURCE_DIR "/") + path; }

QString read(const QString& path)
{
    QFile f(source(path));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// The lines of a script that run something: no comment, no blank, no
// shell option.
QStringList commandsOf(const QString& script)
{
    QStringList found;
    for (QString line : script.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("set ")))
            continue;
        found << line;
    }
    return found;
}

// The README's first shell block, and the line it starts on.
struct Block {
    int line = -1;
    QStringList commands;  // the first word of each line
};

Block firstShellBlock(const QString& readme)
{
    const QStringList lines = readme.split(QLatin1Char('\n'));
    Block b;
    for (int i = 0; i < lines.size(); ++i) {
        if (b.line < 0) {
            if (lines[i].trimmed() == QLatin1String("```sh"))
                b.line = i + 1;
            continue;
        }
        if (lines[i].trimmed().startsWith(QLatin1String("```")))
            break;
        const QString word = lines[i].trimmed().section(QLatin1Char(' '), 0, 0);
        if (!word.isEmpty())
            b.commands << word;
    }
    return b;
}

const QString kRun = QStringLiteral("scripts/run");
const QString kTest = QStringLiteral("scripts/test");

TEST(ReadmeCommands, TheFirstScreenGivesTheTwoScriptsThatExist)
{
    const Block b = firstShellBlock(read(QStringLiteral("README.md")));
    ASSERT_GE(b.line, 0) << "no shell block";
    EXPECT_LT(b.line, 30) << "the commands are not on the first screen";
    EXPECT_EQ(b.commands.join(QLatin1Char(' ')).toStdString(), (kRun + QLatin1Char(' ') + kTest).toStdString());
    for (const QString& c : b.commands) {
        const QFileInfo script(source(c));
        EXPECT_TRUE(script.isFile() && script.isExecutable()) << c.toStdString();
    }
}

TEST(ReadmeCommands, CiRunsTheTestCommandAndTheRunCommandStartsTheProgram)
{
    // .ci/run goes to the checkout's top and hands over to scripts/test.
    const QStringList ci = commandsOf(read(QStringLiteral(".ci/run")));
    ASSERT_FALSE(ci.isEmpty());
    EXPECT_EQ(ci.last().toStdString(), ("exec " + kTest).toStdString());
    for (const QString& c : ci.mid(0, ci.size() - 1))
        EXPECT_TRUE(c.startsWith(QLatin1String("cd "))) << "CI does more than the test command: " << c.toStdString();

    const QStringList run = commandsOf(read(kRun));
    ASSERT_FALSE(run.isEmpty());
    EXPECT_TRUE(run.contains(QStringLiteral("scripts/setup")));
    EXPECT_EQ(run.last().toStdString(), "exec \"$BUILD_DIR/AccKRM\" \"$@\"");
}

TEST(ReadmeCommands, TheLoginsTheReadmeNamesAreTheDemoOperatorsWithThosePasswords)
{
    const QString readme = read(QStringLiteral("README.md"));
    const QString firstScreen = readme.section(QLatin1Char('\n'), 0, 40);
    const QString operators = read(QStringLiteral("sql/demo/operators.sql"));
    const QString run = read(kRun);
    static const QRegularExpression login(QStringLiteral("`(\\d{4})`, password `([^`]+)`"));
    int named = 0;
    for (auto it = login.globalMatch(firstScreen); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString id = m.captured(1), password = m.captured(2);
        SCOPED_TRACE(id.toStdString());
        ++named;
        const QRegularExpression row(QStringLiteral("\\('%1', '[^']*', SHA1\\('%2'\\)")
                                         .arg(QRegularExpression::escape(id), QRegularExpression::escape(password)));
        EXPECT_TRUE(row.match(operators).hasMatch()) << "no demo operator with that password";
        const QRegularExpression printed(
            QStringLiteral("%1 \\([^)]*password %2\\)")
                .arg(QRegularExpression::escape(id), QRegularExpression::escape(password)));
        EXPECT_TRUE(printed.match(run).hasMatch()) << "scripts/run prints another login";
    }
    EXPECT_EQ(named, 3);  // the clerk, the head office's manager, the administrator
}

} // namespace
