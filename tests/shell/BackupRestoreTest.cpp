// The program's two dumps restored as the docs tell the administrator,
// on a server that has lost both the company and its operators database:
// the docs' own commands (docs/dumps.md, "Dumps and backups", the client's
// account alone put in for "-u root -p"), then the update the company's
// stamp asks for. A small company whose every table holds rows (the demo's
// lists, one row more in each table, a settled customer-ledger row, one
// cash box given to one operator) and its operators database (the demo's
// operators and settings, one operator with a password of his own, a row
// more in each table, mail passwords an earlier release stored as typed)
// are dumped by the program: the administrator's backup, and for the daily
// dump (the company alone) that backup first, then a row more, then the
// daily dump, restored over the backup. Every table of both comes back with
// its rows (count and checksum), the company's triggers, stored routines
// and views are those before, the operator logs in with his own password
// and the one whose unsalted digest the dump wrapped with the demo's, the
// mail passwords open to those typed, the ledgers' guard refuses again to
// delete the settled row and the box stays closed to those it was closed
// to. A company that keeps its operators in its own database is restored
// so too.
#include "shell/Dump.h"
#include "shell/core/DatabaseUpdate.h"
#include "shell/core/Lookups.h"
#include "shell/core/MailAccounts.h"
#include "shell/core/MailSecrets.h"
#include "shell/core/Passwords.h"
#include "shell/core/Text.h"
#include "support/CoreContext.h"
#include "support/TestDb.h"

#include "platform/db/Tls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <optional>

namespace {

struct Snapshot {
    // Base table -> "rows/checksum".
    QMap<QString, QString> tables;
    QStringList views;
    // Trigger -> its table, timing, event and body.
    QMap<QString, QString> triggers;
    // Routine -> its kind and body.
    QMap<QString, QString> routines;
};

Snapshot snapshot(vdb::Connection& c, const QString& database)
{
    Snapshot s;
    const QString db = c.quote(database);
    QStringList base;
    {
        vdb::Query q(c);
        q.setSql(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                "%1 ORDER BY 1")
                     .arg(db));
        q.open();
        for (; !q.eof(); q.next())
            (q.field(1).asString() == QLatin1String("VIEW") ? s.views : base) << q.field(0).asString().toLower();
    }
    for (const QString& t : base) {
        vdb::Query count(c);
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM `%1`.`%2`").arg(database, t));
        count.open();
        vdb::Query sum(c);
        sum.setSql(QStringLiteral("CHECKSUM TABLE `%1`.`%2`").arg(database, t));
        sum.open();
        s.tables.insert(t, count.field(0).asString() + QLatin1Char('/') + sum.field(1).asString());
    }
    vdb::Query tr(c);
    tr.setSql(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, "
                             "ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1")
                  .arg(db));
    tr.open();
    for (; !tr.eof(); tr.next())
        s.triggers.insert(tr.field(0).asString(), QStringList{tr.field(1).asString().toLower(), tr.field(2).asString(),
                                                              tr.field(3).asString(), tr.field(4).asString()}
                                                      .join(QLatin1Char(' ')));
    vdb::Query r(c);
    r.setSql(QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                            "WHERE ROUTINE_SCHEMA = %1")
                 .arg(db));
    r.open();
    for (; !r.eof(); r.next())
        s.routines.insert(r.field(0).asString(), r.field(1).asString() + QLatin1Char(' ') + r.field(2).asString());
    return s;
}

void expectSame(const QMap<QString, QString>& before, const QMap<QString, QString>& after, const char* what)
{
    for (auto it = before.begin(); it != before.end(); ++it) {
        const std::string n = it.key().toStdString();
        EXPECT_TRUE(after.contains(it.key())) << what << " " << n << " is missing after the restore";
        if (after.contains(it.key())) {
            EXPECT_EQ(after.value(it.key()).toStdString(), it.value().toStdString()) << what << " " << n;
        }
    }
}

void expectSame(const Snapshot& before, const Snapshot& after)
{
    expectSame(before.tables, after.tables, "table");
    expectSame(before.triggers, after.triggers, "trigger");
    expectSame(before.routines, after.routines, "routine");
    EXPECT_EQ(after.views, before.views);
}

// The page on dumps (docs/dumps.md, linked from the README), and in it the
// raw lines of the shell block that begins with the comment line `title`,
// comments included.
QStringList readmeRawBlock(const QString& title)
{
    QFile f(QStringLiteral(VANTORO_SOURCE_DIR "/docs/dumps.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const qsizetype section = lines.indexOf(QStringLiteral("# Dumps and backups"));
    if (section < 0)
        return {};
    for (qsizetype i = section + 1; i + 1 < lines.size(); ++i) {
        if (lines[i].trimmed() != QLatin1String("```sh") || lines[i + 1].trimmed() != QLatin1String("# ") + title)
            continue;
        QStringList block;
        for (qsizetype j = i + 2; j < lines.size() && !lines[j].trimmed().startsWith(QLatin1String("```")); ++j)
            block << lines[j].trimmed();
        return block;
    }
    return {};
}

// The same block's commands.
QStringList readmeBlock(const QString& title)
{
    QStringList block;
    for (const QString& line : readmeRawBlock(title))
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            block << line;
    return block;
}

// The names the README's commands use for the example dump: the company
// "Acme" of the database qorvdemo, dumped on 16 December 2026 at 17:45,
// whose operators are in vtx.
const QString kExampleFile = QStringLiteral("AcmeKRMdump161220261745.sql");
const QString kExampleOperatorsFile = QStringLiteral("AcmeKRMdump161220261745.vtx.sql");
const QString kExampleCompany = QStringLiteral("qorvdemo");
const QString kAdminClient = QStringLiteral("mariadb -u root -p ");

// Runs the commands of docs/dumps.md in the folder of the dump, as the server's
// administrator, the test's databases for the example's names. Without an
// operators database of its own the company has no operators file, and
// its line is left out, as the page says.
QString runReadme(const vtest::ServerInfo& admin, const QStringList& commands, const QString& folder,
                  const QString& company, const QString& operators)
{
    QStringList script{QStringLiteral("set -euo pipefail")};
    // The server's administrator: "-u root -p" asks for the password, which
    // the test's option file gives.
    script << QStringLiteral("mariadb() { if [ \"${1:-} ${2:-} ${3:-}\" = '-u root -p' ]; then shift 3; fi; "
                             "command mariadb --defaults-extra-file=\"$VT_ADMIN_CNF\" \"$@\"; }");
    for (QString line : commands) {
        if (!line.startsWith(kAdminClient))
            return QStringLiteral("a command not run by the server's administrator: ") + line;
        if (line.contains(kExampleOperatorsFile)) {
            if (operators.isEmpty())
                continue;
            line.replace(kExampleOperatorsFile, dump::operatorsFile(kExampleFile, operators));
        }
        line.replace(kExampleCompany, company);
        script << line;
    }
    const QString options = QDir(folder).filePath(QStringLiteral("admin.cnf"));
    QFile f(options);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("no options file");
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write("[client]\nhost=" + admin.host.toUtf8() + "\nport=" + QByteArray::number(admin.port) +
            "\nuser=" + admin.user.toUtf8() + "\npassword=\"" + admin.password.toUtf8() + "\"\nssl-ca=" +
            QFileInfo(vdb::certificateAuthorityFile()).absoluteFilePath().toUtf8() + "\nssl-verify-server-cert\n");
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VT_ADMIN_CNF"), options);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), script.join(QLatin1Char('\n'))});
    if (!p.waitForFinished(300000))
        return QStringLiteral("the commands did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("the commands failed: ") + QString::fromUtf8(p.readAll());
    return {};
}

// Every base table but the version stamp gets one row more (the defaults
// of its columns): a table that comes back empty is seen.
void rowInEveryTable(const QString& database)
{
    vdb::Connection c;
    vtest::configure(c, database);
    c.execute(QStringLiteral("SET SESSION sql_mode = ''"));
    c.execute(QStringLiteral("FOR r IN (SELECT TABLE_NAME AS t FROM information_schema.TABLES WHERE TABLE_SCHEMA "
                             "= DATABASE() AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME <> 'schemaversion') DO "
                             "EXECUTE IMMEDIATE CONCAT('INSERT IGNORE INTO `', r.t, '` () VALUES ()'); END FOR"));
}

TEST(BackupRestore, EachKindOfDumpRestoredAsTheReadmeSaysOnANewServerGivesTheCompanyAndItsOperatorsBack)
{
    const std::optional<vtest::ServerInfo> admin = vtest::adminServer();
    if (!admin)
        GTEST_SKIP() << "the server's administrator account is not known";
    vdb::Connection adminConnection;
    adminConnection.server = admin->host;
    adminConnection.port = admin->port;
    adminConnection.userName = admin->user;
    adminConnection.password = admin->password;

    const QStringList backupSteps = readmeBlock(QStringLiteral("a backup"));
    const QStringList dailySteps = readmeBlock(QStringLiteral("a daily dump"));
    ASSERT_FALSE(backupSteps.isEmpty()) << "docs/dumps.md gives no commands to restore a backup";
    ASSERT_FALSE(dailySteps.isEmpty()) << "docs/dumps.md gives no commands to restore a daily dump";
    EXPECT_TRUE(backupSteps.join(QLatin1Char('\n')).contains(kExampleOperatorsFile))
        << "the restore of a backup in docs/dumps.md does not bring the operators database back";
    EXPECT_FALSE(dailySteps.join(QLatin1Char('\n')).contains(kExampleOperatorsFile))
        << "a daily dump holds no operators file";
    {
        // Whoever runs the block as printed is told before the operators
        // file's line, not after it, that a server that kept its operators
        // database leaves it out.
        const QStringList raw = readmeRawBlock(QStringLiteral("a backup"));
        const qsizetype at = raw.indexOf(kAdminClient + QStringLiteral("< ") + kExampleOperatorsFile);
        ASSERT_GT(at, 0) << raw.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(raw[at - 1].startsWith(QLatin1Char('#')) &&
                    raw[at - 1].contains(QLatin1String("kept its operators database")))
            << raw[at - 1].toStdString();
    }

    struct Arrangement {
        const char* name;
        bool ownOperatorsDatabase;  // the shared "vtx" of the "qorv" companies
    };
    for (const Arrangement& a : {Arrangement{"operators in a database of their own", true},
                                 Arrangement{"operators in the company's database", false}}) {
        SCOPED_TRACE(a.name);
        // The company and its operators: the demo's lists, operators and
        // settings, a row more in every table, a settled customer-ledger row
        // and one box given to the clerk alone; the manager logs in with a
        // password of his own.
        // A "qorv" company keeps its operators apart (in "vtx"), any other
        // in its own database: the update runs the operators' scripts into
        // the latter only.
        vtest::TempDatabase company(a.ownOperatorsDatabase ? vtest::TempDatabase::Company
                                                           : vtest::TempDatabase::Both,
                                    a.ownOperatorsDatabase ? QStringLiteral("qorvrestore")
                                                           : QStringLiteral("krmrestore"));
        std::optional<vtest::TempDatabase> ownOperators;
        if (a.ownOperatorsDatabase)
            ownOperators.emplace(vtest::TempDatabase::Operators, QStringLiteral("krmrestops"));
        const QString operators = ownOperators ? ownOperators->name() : company.name();
        vtest::loadScript(company.name(), QStringLiteral("demo/company.sql"));
        vtest::loadScript(operators, QStringLiteral("demo/operators.sql"));
        rowInEveryTable(company.name());
        if (ownOperators)
            rowInEveryTable(operators);
        vdb::Connection ops;
        vtest::configure(ops, operators);
        ASSERT_EQ(passwords::store(ops, QStringLiteral("0002"), QStringLiteral("Own-Secret-9")), 1);
        // Mail passwords as an earlier release stored them, as typed.
        ops.execute(QStringLiteral("DELETE FROM emailsrv"));
        ops.execute(QStringLiteral("DELETE FROM emailreadersrv"));
        ops.execute(QStringLiteral("INSERT INTO emailsrv (userid, usersign, xserver, xport, xuser, xpassword, xUseTLS) "
                                   "VALUES ('0002', 'SB', 'smtp.acme', '465', 'salem@acme', 'Mail-Secret-1', 1)"));
        ops.execute(QStringLiteral("INSERT INTO emailreadersrv (xmail, ximap, xport, xpassword) "
                                   "VALUES ('tickets@acme', 'imap.acme', '993', 'Reader-Secret-2')"));
        // The manager's own mail password, as an earlier release scrambled it.
        {
            vdb::Query own(ops);
            own.add(QStringLiteral("UPDATE login SET emailpass = :p WHERE userid = '0002'"));
            own.bind(QStringLiteral("p"), vtext::ScrambleText(QStringLiteral("Own-Mail-3"), vtext::ScrambleSeed));
            own.exec();
            ASSERT_EQ(own.rowsAffected(), 1);
        }
        {
            vdb::Connection c;
            vtest::configure(c, company.name());
            c.execute(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '7', Docno = 'R-1'"));
            c.execute(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) "
                                     "VALUES ('0001', '1211', 1, 1, 1)"));
        }
        const Snapshot seeded = snapshot(adminConnection, company.name());
        const Snapshot operatorsSeeded = snapshot(adminConnection, operators);
        for (const char* t : {"bankfees", "casarights", "cashier", "traceop", "currnsz", "exchangecurr", "groups",
                              "vendorspcomm", "agentmove", "details", "numberpool"})
            ASSERT_TRUE(seeded.tables.contains(QLatin1String(t))) << t;
        for (const char* t : {"login", "userights", "geninfo", "branches", "emailsrv"})
            ASSERT_TRUE(operatorsSeeded.tables.contains(QLatin1String(t))) << t;
        for (const Snapshot* s : {&seeded, &operatorsSeeded})
            for (auto it = s->tables.begin(); it != s->tables.end(); ++it)
                EXPECT_FALSE(it.value().startsWith(QLatin1String("0/")))
                    << it.key().toStdString() << " holds no row: the test would not see it lost";
        ASSERT_FALSE(seeded.triggers.isEmpty());
        ASSERT_FALSE(seeded.routines.isEmpty());
        // The operators' view (the issuing signs) is in whichever holds them.
        ASSERT_FALSE((ownOperators ? operatorsSeeded : seeded).views.isEmpty());

        vdb::Connection workstation;
        vtest::configure(workstation, company.name());

        struct Case {
            const char* name;
            dump::Kind kind;
            const QStringList& steps;
        };
        for (const Case& k : {Case{"backup", dump::Kind::Full, backupSteps},
                              Case{"daily dump", dump::Kind::Daily, dailySteps}}) {
            SCOPED_TRACE(k.name);
            // The administrator's backup; for the daily dump the books go on
            // after it (one row more), and the daily dump takes them.
            QTemporaryDir backupDir;
            QTemporaryDir dailyDir;
            ASSERT_TRUE(backupDir.isValid() && dailyDir.isValid());
            const QString backup = backupDir.filePath(kExampleFile);
            dump::write(workstation, operators, dump::Kind::Full, backup);
            ASSERT_TRUE(QFileInfo::exists(backup));
            EXPECT_EQ(QFileInfo::exists(dump::operatorsFile(backup, operators)), a.ownOperatorsDatabase);
            if (k.kind == dump::Kind::Daily) {
                vdb::Connection c;
                vtest::configure(c, company.name());
                c.execute(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('9', 'after', 1)"));
                const QString daily = dailyDir.filePath(kExampleFile);
                dump::write(workstation, operators, dump::Kind::Daily, daily);
                ASSERT_TRUE(QFileInfo::exists(daily));
                EXPECT_EQ(QDir(dailyDir.path()).entryList(QDir::Files), QStringList{kExampleFile})
                    << "the daily dump holds the company alone";
            }
            // The files hold no mail password as typed nor merely scrambled.
            for (const QString& file : {backup, dump::operatorsFile(backup, operators)}) {
                QFile f(file);
                if (!f.exists())
                    continue;
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(f.readAll());
                for (const QString& typed : {QStringLiteral("Mail-Secret-1"), QStringLiteral("Reader-Secret-2"),
                                             QStringLiteral("Own-Mail-3")}) {
                    EXPECT_FALSE(text.contains(typed)) << file.toStdString() << " holds " << typed.toStdString();
                    EXPECT_FALSE(text.contains(vtext::ScrambleText(typed, vtext::ScrambleSeed)))
                        << file.toStdString() << " holds " << typed.toStdString() << " scrambled";
                }
            }
            // What the dumps hold: their rows as the dumps left them (mail
            // passwords sealed and unsalted digests wrapped in place).
            const Snapshot before = snapshot(adminConnection, company.name());
            const Snapshot operatorsBefore = snapshot(adminConnection, operators);

            // A new server: neither database is there any more.
            adminConnection.execute(QStringLiteral("DROP DATABASE `%1`").arg(company.name()));
            if (ownOperators)
                adminConnection.execute(QStringLiteral("DROP DATABASE `%1`").arg(operators));

            QString ran = runReadme(*admin, backupSteps, backupDir.path(), company.name(),
                                    ownOperators ? operators : QString());
            ASSERT_TRUE(ran.isEmpty()) << ran.toStdString();
            if (k.kind == dump::Kind::Daily) {
                ran = runReadme(*admin, k.steps, dailyDir.path(), company.name(), QString());
                ASSERT_TRUE(ran.isEmpty()) << ran.toStdString();
            }

            // Loaded, the company asks for the update; the update brings it up.
            vdb::Connection c;
            vtest::configure(c, company.name());
            const newdb::VersionCheck check = newdb::checkVersion(c, vtest::sqlDir());
            EXPECT_TRUE(check.older()) << "the stamp says " << check.database << " after the load";
            if (check.older()) {
                const newdb::UpdateOutcome updated =
                    newdb::updateDatabase(adminConnection, company.name(), vtest::sqlDir());
                ASSERT_TRUE(updated.updated) << updated.report().toStdString();
            }

            {
                SCOPED_TRACE("the company");
                expectSame(before, snapshot(adminConnection, company.name()));
            }
            if (ownOperators) {
                SCOPED_TRACE("the operators");
                expectSame(operatorsBefore, snapshot(adminConnection, operators));
            }

            // The manager logs in with his own password, not the demo's.
            vdb::Connection restoredOps;
            vtest::configure(restoredOps, operators);
            EXPECT_EQ(passwords::check(restoredOps, QStringLiteral("0002"), QStringLiteral("Own-Secret-9")),
                      passwords::Check::Right);
            // The administrator, whose unsalted digest the dump wrapped, logs
            // in with his password as before.
            EXPECT_EQ(passwords::check(restoredOps, QStringLiteral("0000"), QStringLiteral("admin")),
                      passwords::Check::Right);
            EXPECT_EQ(passwords::check(restoredOps, QStringLiteral("0001"), QStringLiteral("wrong")),
                      passwords::Check::Wrong);
            // The mail passwords, sealed, open to those typed.
            const std::optional<mailaccounts::Account> account =
                mailaccounts::read(restoredOps, QStringLiteral("0002"), QStringLiteral("SB"));
            ASSERT_TRUE(account.has_value());
            EXPECT_EQ(account->xpassword.toStdString(), "Mail-Secret-1");
            // The reader's mailbox and the manager's own mail password too.
            const struct {
                const char* sql;
                const char* typed;
            } sealedRows[] = {{"SELECT xpassword FROM emailreadersrv WHERE xmail = 'tickets@acme'", "Reader-Secret-2"},
                              {"SELECT emailpass FROM login WHERE userid = '0002'", "Own-Mail-3"}};
            for (const auto& r : sealedRows) {
                vdb::Query stored(restoredOps);
                stored.add(QString::fromLatin1(r.sql));
                stored.open();
                ASSERT_FALSE(stored.eof()) << r.sql;
                EXPECT_TRUE(mailsecrets::isSealed(stored.field(0).asString())) << r.sql;
                EXPECT_EQ(mailsecrets::open(restoredOps, stored.field(0).asString()).value_or(QString()).toStdString(),
                          r.typed);
            }
            // The box given to the clerk alone stays closed to the manager.
            const core::Context ctx = vtest::coreContext(c);
            EXPECT_TRUE(core::HasCasaRight(ctx, QStringLiteral("0001"), QStringLiteral("1211"), QStringLiteral("P")));
            EXPECT_FALSE(core::HasCasaRight(ctx, QStringLiteral("0002"), QStringLiteral("1211"), QStringLiteral("P")));
            // The guard is back: the settled row stays.
            try {
                adminConnection.execute(
                    QStringLiteral("DELETE FROM `%1`.agentmove WHERE compromise = '7'").arg(company.name()));
                ADD_FAILURE() << "the settled row was deleted";
            } catch (const vdb::DbError& e) {
                EXPECT_EQ(e.sqlState().toStdString(), "45M01") << e.message().toStdString();
            }
        }
    }
}

} // namespace
