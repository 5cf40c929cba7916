// scripts/operators-db, the step of scripts/run that makes the operators
// database ready: the demo operators, whose passwords are published, come in
// only with a database it creates, so running it again (every start of
// scripts/run) keeps a changed password and a deleted operator deleted.
#include "shell/core/Passwords.h"
#include "support/FormTesting.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

QString source(const QString& path) { return QStringLiteral(VANTORO_SOURCE_DIR "/") + path; }

// Runs the script on `database` through the test server's program account;
// the password goes by the environment, never on a command line.
int runScript(const QString& database, QString* output = nullptr)
{
    const vtest::ServerInfo s = vtest::server();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTORO_SQL_CLIENT"),
               QStringLiteral("mariadb --no-defaults --protocol=tcp -h %1 -P %2 -u %3")
                   .arg(s.host)
                   .arg(s.port)
                   .arg(s.user));
    env.insert(QStringLiteral("MYSQL_PWD"), s.password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {source(QStringLiteral("scripts/operators-db")), database});
    if (!p.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitCode();
}

class OperatorsDbScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        name = QStringLiteral("vt_opsdb_%1").arg(QCoreApplication::applicationPid());
        drop();
    }
    void TearDown() override { drop(); }
    void drop()
    {
        vdb::Connection c;
        vtest::configure(c);
        c.open();
        c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    }
    QStringList rows(const QString& sql) { return vtest::rows(name, sql); }
    QString passhash(const QString& userid)
    {
        return rows(QStringLiteral("select coalesce(passhash, '') from login where userid = '%1'").arg(userid)).value(0);
    }
    QString name;
};

TEST_F(OperatorsDbScript, TheDemoOperatorsComeOnlyWithTheDatabaseItCreates)
{
    QString out;
    ASSERT_EQ(runScript(name, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("creating"))) << out.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select userid from login order by userid")), (QStringList{"0000", "0001", "0002"}));
    EXPECT_EQ(rows(QStringLiteral("select password50 = sha1('admin') from login where userid = '0000'")),
              QStringList{"1"});

    // The administrator chooses his own password, the clerk is deleted.
    {
        vdb::Connection c;
        vtest::configure(c, name);
        c.open();
        ASSERT_EQ(passwords::store(c, QStringLiteral("0000"), QStringLiteral("Own-Secret-9")), 1);
        c.execute(QStringLiteral("delete from login where userid = '0001'"));
    }
    const QString digest = passhash(QStringLiteral("0000"));
    ASSERT_FALSE(digest.isEmpty());

    // Two more starts of scripts/run.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(runScript(name, &out), 0) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("creating"))) << out.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("select userid from login order by userid")), (QStringList{"0000", "0002"}));
    // The chosen password left no unsalted digest behind.
    EXPECT_EQ(rows(QStringLiteral("select password50 is null from login where userid = '0000'")),
              QStringList{"1"});
    EXPECT_EQ(passhash(QStringLiteral("0000")), digest);
    EXPECT_TRUE(passwords::slowHashMatches(QStringLiteral("Own-Secret-9"), passhash(QStringLiteral("0000"))));
}

TEST(OperatorsDbScriptName, AHostileNameIsRefused)
{
    QString out;
    EXPECT_EQ(runScript(QStringLiteral("vt_x`; drop database vtx; --"), &out), 2) << out.toStdString();
}

} // namespace
