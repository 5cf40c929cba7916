// The program's two dumps loaded back as the README tells the administrator:
// the file through the mariadb client, then the update the database's stamp
// asks for. A small company whose every table holds rows (the demo's lists,
// one row more in each table, a settled customer-ledger row) is dumped by
// the program; the backup is loaded after its database was dropped, the
// daily dump into a company made afresh from the scripts. Each table the
// dump holds comes back with its rows (count and checksum), every table of
// the company is there, and the triggers, stored routines and views are
// those of the company before: the ledgers' guard refuses again to delete
// the settled row.
#include "shell/Dump.h"
#include "shell/core/DatabaseUpdate.h"
#include "support/TestDb.h"

#include "platform/db/Tls.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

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

// Loads `file` through the mariadb client as the server's administrator,
// into `database` when one is named (a daily dump names none).
QString load(const vtest::ServerInfo& admin, const QString& file, const QString& database, QTemporaryDir& dir)
{
    const QString options = dir.filePath(QStringLiteral("admin.cnf"));
    QFile f(options);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("no options file");
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write("[client]\nhost=" + admin.host.toUtf8() + "\nport=" + QByteArray::number(admin.port) +
            "\nuser=" + admin.user.toUtf8() + "\npassword=\"" + admin.password.toUtf8() + "\"\nssl-ca=" +
            QFileInfo(vdb::certificateAuthorityFile()).absoluteFilePath().toUtf8() + "\nssl-verify-server-cert\n");
    f.close();
    QProcess p;
    p.setStandardInputFile(file);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("--defaults-extra-file=") + options};
    if (!database.isEmpty())
        args << database;
    p.start(QStringLiteral("mariadb"), args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("the client did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAll());
    return {};
}

void expectSame(const QMap<QString, QString>& before, const QMap<QString, QString>& after, const QStringList& names,
                const char* what)
{
    for (const QString& n : names) {
        ASSERT_TRUE(before.contains(n)) << what << " " << n.toStdString() << " was not there before";
        EXPECT_TRUE(after.contains(n)) << what << " " << n.toStdString() << " is missing after the restore";
        if (after.contains(n)) {
            EXPECT_EQ(after.value(n).toStdString(), before.value(n).toStdString()) << what << " " << n.toStdString();
        }
    }
}

TEST(BackupRestore, EachKindOfDumpLoadedBackAndUpdatedGivesTheCompanyBack)
{
    const std::optional<vtest::ServerInfo> admin = vtest::adminServer();
    if (!admin)
        GTEST_SKIP() << "the server's administrator account is not known";
    vdb::Connection adminConnection;
    adminConnection.server = admin->host;
    adminConnection.port = admin->port;
    adminConnection.userName = admin->user;
    adminConnection.password = admin->password;

    // The company: its own operators (a "krm…" name keeps them, with
    // their view), the demo's lists, a row more in every table, and a
    // settled customer-ledger row.
    vtest::TempDatabase company(vtest::TempDatabase::Both, QStringLiteral("krmrestore"));
    vtest::loadScript(company.name(), QStringLiteral("demo/company.sql"));
    {
        vdb::Connection c;
        vtest::configure(c, company.name());
        c.execute(QStringLiteral("SET SESSION sql_mode = ''"));
        c.execute(QStringLiteral("FOR r IN (SELECT TABLE_NAME AS t FROM information_schema.TABLES WHERE TABLE_SCHEMA "
                                 "= DATABASE() AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME <> 'schemaversion') DO "
                                 "EXECUTE IMMEDIATE CONCAT('INSERT IGNORE INTO `', r.t, '` () VALUES ()'); END FOR"));
        c.execute(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '7', Docno = 'R-1'"));
    }
    const Snapshot before = snapshot(adminConnection, company.name());
    for (const char* t : {"bankfees", "casarights", "groups", "vendorspcomm", "agentmove", "details", "numberpool"})
        ASSERT_TRUE(before.tables.contains(QLatin1String(t))) << t;
    for (auto it = before.tables.begin(); it != before.tables.end(); ++it)
        EXPECT_FALSE(it.value().startsWith(QLatin1String("0/")))
            << it.key().toStdString() << " holds no row: the test would not see it lost";
    ASSERT_FALSE(before.triggers.isEmpty());
    ASSERT_FALSE(before.routines.isEmpty());
    ASSERT_FALSE(before.views.isEmpty());

    vdb::Connection workstation;
    vtest::configure(workstation, company.name());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    struct Case {
        const char* name;
        dump::Kind kind;
    };
    for (const Case& k : {Case{"daily dump", dump::Kind::Daily}, Case{"backup", dump::Kind::Full}}) {
        SCOPED_TRACE(k.name);
        const QString file = dir.filePath(QLatin1String(k.name) + QStringLiteral(".sql"));
        const QStringList asked = k.kind == dump::Kind::Full ? dump::companyTables(workstation) : dump::dailyTables();
        dump::write(workstation, asked, k.kind, file);

        // The backup recreates its database, lost here; the daily dump goes
        // into a company the administrator made again from the scripts.
        std::optional<vtest::TempDatabase> fresh;
        QString target = company.name();
        if (k.kind == dump::Kind::Full) {
            adminConnection.execute(QStringLiteral("DROP DATABASE `%1`").arg(target));
            const QString loaded = load(*admin, file, {}, dir);
            ASSERT_TRUE(loaded.isEmpty()) << loaded.toStdString();
        } else {
            fresh.emplace(vtest::TempDatabase::Both, QStringLiteral("krmrestored"));
            target = fresh->name();
            const QString loaded = load(*admin, file, target, dir);
            ASSERT_TRUE(loaded.isEmpty()) << loaded.toStdString();
        }

        // Loaded, the database asks for the update; the update brings it up.
        vdb::Connection c;
        vtest::configure(c, target);
        const newdb::VersionCheck check = newdb::checkVersion(c, vtest::sqlDir());
        EXPECT_TRUE(check.older()) << "the stamp says " << check.database << " after the load";
        if (check.older()) {
            const newdb::UpdateOutcome updated = newdb::updateDatabase(adminConnection, target, vtest::sqlDir());
            ASSERT_TRUE(updated.updated) << updated.report().toStdString();
        }

        const Snapshot after = snapshot(adminConnection, target);
        QStringList held;
        if (k.kind == dump::Kind::Full) {
            held = before.tables.keys();
        } else {
            // Those of its tables the company has (an older list names one
            // this release no longer makes).
            for (const QString& t : dump::dailyTables())
                if (before.tables.contains(t.toLower()))
                    held << t.toLower();
            ASSERT_GE(held.size(), 25);
            for (const QString& t : before.tables.keys())
                EXPECT_TRUE(after.tables.contains(t)) << "table " << t.toStdString() << " is missing";
        }
        expectSame(before.tables, after.tables, held, "table");
        expectSame(before.triggers, after.triggers, before.triggers.keys(), "trigger");
        expectSame(before.routines, after.routines, before.routines.keys(), "routine");
        EXPECT_EQ(after.views, before.views);

        // The guard is back: the settled row stays.
        try {
            adminConnection.execute(QStringLiteral("DELETE FROM `%1`.agentmove WHERE compromise = '7'").arg(target));
            ADD_FAILURE() << "the settled row was deleted";
        } catch (const vdb::DbError& e) {
            EXPECT_EQ(e.sqlState().toStdString(), "45M01") << e.message().toStdString();
        }
    }
}

} // namespace
