// A new company database made on the test server by the program's own
// account (which may create "qor..." databases but may not grant): the
// name checks that keep typed text out of SQL, the refusal of an existing
// database, a database made from the creation scripts that the program then
// logs into and saves a journal entry in, and creations that fail part-way
// (a refused grant, a failing script) leaving nothing behind; and a company
// database of an earlier version brought up to its scripts, once, under a lock.
#include "ledger/core/JournalEntry.h"
#include "shell/Login.h"
#include "platform/db/Db.h"
#include "shell/core/DatabaseUpdate.h"
#include "shell/core/NewDatabase.h"
#include "support/CoreContext.h"
#include "support/FormTesting.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using newdb::NameCheck;

namespace {

// A database name of this test run, dropped again when the test ends
// whatever happened to it.
struct OwnName {
    explicit OwnName(const char* stem, const char* prefix = "qorv_")
        : name(QStringLiteral("%1%2%3").arg(QLatin1String(prefix), QLatin1String(stem)).arg(::getpid()))
    {
    }
    ~OwnName()
    {
        try {
            vdb::Connection c;
            vtest::configure(c);
            c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        } catch (...) {
        }
    }
    QString name;
};

bool exists(const QString& name)
{
    vdb::Connection c;
    vtest::configure(c);
    return newdb::databaseExists(c, name);
}

QString account()
{
    vdb::Connection c;
    vtest::configure(c);
    return newdb::currentAccount(c);
}

newdb::Outcome create(const QString& name, const QString& programAccount = account(),
                      const QString& dir = vtest::sqlDir(), const QString& operators = {})
{
    vdb::Connection admin;
    vtest::configure(admin);
    return newdb::createDatabase(admin, {name, programAccount, dir, operators});
}

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

TEST(NewDatabaseName, OnlyProgramNamesOfPlainCharactersPass)
{
    struct Case {
        QString name;
        NameCheck expected;
    };
    const Case cases[] = {
        {QStringLiteral("qorv2026"), NameCheck::Ok},
        {QStringLiteral("QORV2026"), NameCheck::Ok},
        {QStringLiteral("krm_agency_25"), NameCheck::Ok},
        {QStringLiteral(""), NameCheck::Empty},
        {QStringLiteral("   "), NameCheck::Empty},
        {QStringLiteral("qor"), NameCheck::BadPrefix},
        {QStringLiteral("vtx"), NameCheck::BadPrefix},
        {QStringLiteral("vt_qorv"), NameCheck::BadPrefix},
        {QStringLiteral("mysql"), NameCheck::BadPrefix},
        {QStringLiteral("qorv'2026"), NameCheck::BadCharacters},
        {QStringLiteral("qorv2026; DROP DATABASE vtx"), NameCheck::BadCharacters},
        {QStringLiteral("qorv;x"), NameCheck::BadCharacters},
        {QStringLiteral("qorv`x"), NameCheck::BadCharacters},
        {QStringLiteral("qorv-2026"), NameCheck::BadCharacters},
        {QStringLiteral("qorv.x"), NameCheck::BadCharacters},
        {QStringLiteral("qorv 2026"), NameCheck::BadCharacters},
        {QStringLiteral("qorvسنة"), NameCheck::BadCharacters},
        {QStringLiteral("qorvé"), NameCheck::BadCharacters},
        {QStringLiteral("qorv") + QString(60, QLatin1Char('x')), NameCheck::Ok},
        {QStringLiteral("qorv") + QString(61, QLatin1Char('x')), NameCheck::TooLong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(newdb::checkName(c.name), c.expected) << c.name.toStdString();
        EXPECT_EQ(newdb::nameMessage(newdb::checkName(c.name)).isEmpty(), c.expected == NameCheck::Ok);
    }
}

// A refused name never reaches the server: no step is tried.
TEST(NewDatabase, NameWithQuoteOrSemicolonIsRefusedBeforeAnySql)
{
    for (const QString& name : {QStringLiteral("qorv_x'; DROP DATABASE vtx; --"), QStringLiteral("qorv_x;"),
                                QStringLiteral("qorv_x`"), QStringLiteral("qorv_x\"")}) {
        const newdb::Outcome out = create(name);
        EXPECT_FALSE(out.created);
        EXPECT_TRUE(out.steps.isEmpty()) << name.toStdString();
        EXPECT_EQ(out.refusal, newdb::nameMessage(NameCheck::BadCharacters));
    }
    EXPECT_FALSE(exists(QStringLiteral("qorv_x")));
}

TEST(NewDatabase, ScriptsAreTheCompanyFolderAndOwnOperatorsUnlessShared)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("company/20-b.sql")), "SELECT 2;");
    write(dir.filePath(QStringLiteral("company/10-a.sql")), "SELECT 1;");
    write(dir.filePath(QStringLiteral("company/notes.txt")), "not a script");
    write(dir.filePath(QStringLiteral("operators/10-o.sql")), "SELECT 0;");
    auto files = [](const QList<newdb::Script>& scripts) {
        QStringList f;
        for (const auto& s : scripts)
            f << s.file;
        return f;
    };
    EXPECT_EQ(files(newdb::creationScripts(dir.path(), QStringLiteral("qorv2026"))),
              (QStringList{"company/10-a.sql", "company/20-b.sql"}));
    EXPECT_EQ(files(newdb::creationScripts(dir.path(), QStringLiteral("krm2026"))),
              (QStringList{"operators/10-o.sql", "company/10-a.sql", "company/20-b.sql"}));

    QTemporaryDir empty;
    EXPECT_THROW(newdb::creationScripts(empty.path(), QStringLiteral("qorv2026")), std::runtime_error);
    OwnName db("nd_noscr");
    const newdb::Outcome out = create(db.name, account(), empty.path());
    EXPECT_FALSE(out.refusal.isEmpty());
    EXPECT_TRUE(out.steps.isEmpty());
    EXPECT_FALSE(exists(db.name));
}

TEST(NewDatabase, ExistingDatabaseIsRefusedAndLeftAsItWas)
{
    vtest::TempDatabase existing(vtest::TempDatabase::Company, QStringLiteral("qorvnd"));
    vtest::exec(existing.name(), QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('111', 'نقدية', 3)"));
    const QStringList before = vtest::rows(existing.name(), QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1"));

    // The server folds names to lower case: the same database typed in
    // capitals is the same database.
    for (const QString& name : {existing.name(), existing.name().toUpper()}) {
        const newdb::Outcome out = create(name);
        EXPECT_FALSE(out.created);
        EXPECT_TRUE(out.steps.isEmpty());
        EXPECT_TRUE(out.refusal.contains(existing.name())) << out.refusal.toStdString();
    }
    EXPECT_EQ(vtest::rows(existing.name(), QStringLiteral(
                  "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1")),
              before);
    EXPECT_EQ(vtest::rows(existing.name(), QStringLiteral("SELECT ano, aname FROM acclist")),
              QStringList{QStringLiteral("111|نقدية")});
}

TEST(NewDatabase, CreatedDatabaseTakesAJournalEntry)
{
    OwnName db("nd");
    const newdb::Outcome out = create(db.name.toUpper());
    ASSERT_TRUE(out.created) << out.report().toStdString();
    EXPECT_EQ(out.name, db.name);
    ASSERT_EQ(out.steps.size(), 3);
    for (const newdb::Step& s : out.steps)
        EXPECT_TRUE(s.ok) << s.what.toStdString();
    // Made by the program's own account: nothing to grant.
    EXPECT_FALSE(out.steps[1].detail.isEmpty());
    EXPECT_TRUE(out.report().contains(db.name));

    vdb::Connection lister;
    vtest::configure(lister);
    EXPECT_TRUE(newdb::companyDatabases(lister).contains(db.name));
    // The procedures come with the scripts (their DELIMITER blocks ran).
    EXPECT_GT(vtest::value(db.name, QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES "
                                                   "WHERE ROUTINE_SCHEMA = DATABASE()")).toInt(),
              0);

    // The program logs into it and saves an entry there.
    vdb::Connection company;
    vtest::configure(company, db.name);
    const core::Context ctx = vtest::coreContext(company);
    vtest::exec(db.name, QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES "
                                        "('111011001', 'خزينة', 6), ('411011001', 'عمولة', 6)"));
    const journal::Scratch scratch = journal::scratchNames(ctx.scratchSuffix);
    journal::ensureScratchTables(company, scratch);
    const QDate day(2026, 1, 5);
    for (const auto& [side, acc] : {std::pair{ledger::Side::Debit, "111011001"},
                                    std::pair{ledger::Side::Credit, "411011001"}}) {
        journal::LineInput l;
        l.side = side;
        l.date = day;
        l.accno = QLatin1String(acc);
        l.xcurr = QStringLiteral("LYD");
        l.rate = *money::Rate::parse(QStringLiteral("1"));
        l.amount = *money::Amount::parse(QStringLiteral("250.5"), ctx.places);
        l.local = l.amount;
        l.costcenter = 1;
        journal::addLine(ctx, scratch.lines, l);
    }
    journal::Posting posting;
    posting.date = day;
    posting.explanation = QStringLiteral("قيد افتتاحي");
    const journal::Outcome saved = journal::saveNewEntry(ctx, scratch.lines, posting);
    ASSERT_TRUE(saved.saved());
    EXPECT_EQ(vtest::rows(db.name, QStringLiteral("SELECT AccNo, madeen, daeen FROM details ORDER BY madeen DESC")),
              (QStringList{"111011001|250.5000|0.0000", "411011001|0.0000|250.5000"}));
}

// A "krm..." database keeps its own operators: it starts with the reserved
// administrator, the company row and the branches of the operators database
// the program works with, so the administrator can log into it; without an
// administrator to copy the creation fails and leaves nothing.
TEST(NewDatabase, OwnOperatorsDatabaseGetsTheAdministratorAndTheCompany)
{
    vtest::TempDatabase operators(vtest::TempDatabase::Operators, QStringLiteral("ndops"));
    vtest::exec(operators.name(), QStringLiteral(
        "INSERT INTO login (userid, username, password50, userlevel, usersign, officeid) VALUES "
        "('0000', 'مدير النظام', '%1', 4, 'AD', 1), ('0001', 'موظف', '%2', 2, 'AS', 1)")
        .arg(login::SHA1Hex(QStringLiteral("s3cret")), login::SHA1Hex(QStringLiteral("1234"))));
    vtest::exec(operators.name(), QStringLiteral(
        "INSERT INTO geninfo (genCompID, compname, currsymbole, currdecimal) VALUES (7, 'شركة الاختبار', 'LYD', 3)"));
    vtest::exec(operators.name(), QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الرئيسي'), (2, 'فرع')"));

    OwnName db("nd", "krm_");
    const newdb::Outcome out = create(db.name, account(), vtest::sqlDir(), operators.name());
    ASSERT_TRUE(out.created) << out.report().toStdString();
    ASSERT_EQ(out.steps.size(), 4);
    EXPECT_TRUE(out.steps[3].ok);

    // The login routine finds the administrator with his password.
    vdb::Connection c;
    vtest::configure(c, db.name);
    ASSERT_TRUE(login::PasswordColumnExists(c, db.name, QStringLiteral("password50")));
    const std::optional<login::OperatorRow> admin = login::ReadOperator(c, QStringLiteral("password50"), 0);
    ASSERT_TRUE(admin.has_value());
    EXPECT_EQ(admin->userid, "0000");
    EXPECT_EQ(admin->userlevel, 4);
    EXPECT_TRUE(login::PasswordMatches(QStringLiteral("s3cret"), admin->hash));
    EXPECT_TRUE(login::BranchAllowed(*admin, QStringLiteral("2")));
    EXPECT_FALSE(login::ReadOperator(c, QStringLiteral("password50"), 1).has_value());
    EXPECT_EQ(login::ReadBranches(c).size(), 2);
    EXPECT_EQ(vtest::rows(db.name, QStringLiteral("SELECT genCompID, compname, currsymbole FROM geninfo")),
              QStringList{QStringLiteral("7|شركة الاختبار|LYD")});

    // A "qorv..." database shares the operators: nothing is copied.
    OwnName shared("nd_sh");
    const newdb::Outcome sharedOut = create(shared.name, account(), vtest::sqlDir(), operators.name());
    ASSERT_TRUE(sharedOut.created);
    EXPECT_EQ(sharedOut.steps.size(), 3);

    // No administrator to copy: reported, and the database removed.
    vtest::exec(operators.name(), QStringLiteral("DELETE FROM login WHERE userid = '0000'"));
    OwnName bare("nd_bare", "krm_");
    const newdb::Outcome failed = create(bare.name, account(), vtest::sqlDir(), operators.name());
    EXPECT_FALSE(failed.created);
    EXPECT_TRUE(failed.removed) << failed.report().toStdString();
    EXPECT_TRUE(failed.report().contains(QStringLiteral("0000"))) << failed.report().toStdString();
    EXPECT_FALSE(exists(bare.name));
}

// The program's account is another one than the creating account, and
// the creating account may not grant: the creation stops at the grant,
// says so, and removes the database it made.
TEST(NewDatabase, RefusedGrantIsReportedAndTheDatabaseRemoved)
{
    OwnName db("nd_gr");
    const newdb::Outcome out = create(db.name, QStringLiteral("vantoro_other@localhost"));
    EXPECT_FALSE(out.created);
    EXPECT_TRUE(out.refusal.isEmpty());
    ASSERT_EQ(out.steps.size(), 3);
    EXPECT_TRUE(out.steps[0].ok);
    EXPECT_FALSE(out.steps[1].ok);
    EXPECT_TRUE(out.steps[1].what.contains(QStringLiteral("vantoro_other@localhost")));
    EXPECT_FALSE(out.steps[1].detail.isEmpty());  // the server's error
    EXPECT_TRUE(out.steps[2].ok);                  // the removal
    EXPECT_TRUE(out.removed);
    EXPECT_FALSE(exists(db.name));
    const QString report = out.report();
    EXPECT_TRUE(report.contains(out.steps[1].detail)) << report.toStdString();
    EXPECT_EQ(report.split(QLatin1Char('\n')).size(), 4);
}

TEST(NewDatabase, FailingScriptNamesItsFileAndLeavesNothing)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("company/10-a.sql")),
          "CREATE TABLE t1 (id INT);\n"
          "DELIMITER //\n"
          "CREATE PROCEDURE p1() BEGIN SELECT 1; SELECT 2; END//\n"
          "DELIMITER ;\n");
    write(dir.filePath(QStringLiteral("company/20-b.sql")), "CREATE TABLE t2 (id INT);\nINSERT INTO nowhere VALUES (1);\n");
    OwnName db("nd_sc");
    const newdb::Outcome out = create(db.name, account(), dir.path());
    EXPECT_FALSE(out.created);
    ASSERT_EQ(out.steps.size(), 4);
    EXPECT_FALSE(out.steps[2].ok);
    EXPECT_TRUE(out.steps[2].what.contains(QStringLiteral("company/20-b.sql"))) << out.steps[2].what.toStdString();
    EXPECT_TRUE(out.steps[2].detail.contains(QStringLiteral("nowhere"))) << out.steps[2].detail.toStdString();
    EXPECT_TRUE(out.removed);
    EXPECT_FALSE(exists(db.name));
}

// What an update may change, read from the server: every column with its
// type, nullability and default, every routine's body, and the rows of
// every table.
QStringList schemaAndRows(const QString& name)
{
    QStringList out = vtest::rows(name, QStringLiteral(
        "SELECT CONCAT_WS('|', TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COALESCE(COLUMN_DEFAULT, '-')) "
        "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION"));
    out += vtest::rows(name, QStringLiteral("SELECT CONCAT(ROUTINE_NAME, '|', MD5(ROUTINE_DEFINITION)) FROM "
                                            "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1"));
    const QStringList tables = vtest::rows(name, QStringLiteral(
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY 1"));
    for (const QString& t : tables)
        out << t + QLatin1Char('|') + vtest::value(name, QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(t)).toString();
    return out;
}

TEST(DatabaseUpdate, AnOlderCompanyIsBroughtUpToItsScriptsOnce)
{
    OwnName db("nd_up");
    ASSERT_TRUE(create(db.name).created);
    vdb::Connection company;
    vtest::configure(company, db.name);
    const newdb::VersionCheck fresh = newdb::checkVersion(company, vtest::sqlDir());
    EXPECT_GT(fresh.scripts, 0);
    EXPECT_EQ(fresh.database, fresh.scripts);
    EXPECT_FALSE(fresh.older());

    // As a database of an earlier version: a procedure missing, the audit
    // trail without its guard, the refund mark nullable with a line that
    // has none, and its stamp set back.
    const QString trailGuards = QStringLiteral(
        "SELECT CONCAT(TRIGGER_NAME, '|', ACTION_TIMING, ' ', EVENT_MANIPULATION) FROM information_schema.TRIGGERS "
        "WHERE TRIGGER_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = 'traceop' ORDER BY 1");
    const QStringList guarded{"traceop_kept_on_delete|BEFORE DELETE", "traceop_kept_on_update|BEFORE UPDATE"};
    EXPECT_EQ(vtest::rows(db.name, trailGuards), guarded);
    vtest::exec(db.name, QStringLiteral("DROP PROCEDURE spDrawTR"));
    vtest::exec(db.name, QStringLiteral("DROP TRIGGER traceop_kept_on_delete"));
    vtest::exec(db.name, QStringLiteral("DROP TRIGGER traceop_kept_on_update"));
    vtest::exec(db.name, QStringLiteral("ALTER TABLE agentmove MODIFY COLUMN rfstatus INT NULL DEFAULT NULL"));
    vtest::exec(db.name, QStringLiteral("INSERT INTO agentmove (agentid, XDate, Debit, Credit, xcurr, srvcode, rfstatus) "
                                        "VALUES (15, '2026-01-05', 0, 100, 'LYD', 4, NULL)"));
    vtest::exec(db.name, QStringLiteral("UPDATE schemaversion SET version = 1"));
    const newdb::VersionCheck old = newdb::checkVersion(company, vtest::sqlDir());
    EXPECT_EQ(old.database, 1);
    EXPECT_TRUE(old.older());
    EXPECT_TRUE(newdb::olderMessage(db.name, old).contains(db.name));

    vdb::Connection admin;
    vtest::configure(admin);
    const newdb::UpdateOutcome first = newdb::updateDatabase(admin, db.name.toUpper(), vtest::sqlDir());
    ASSERT_TRUE(first.updated) << first.report().toStdString();
    EXPECT_FALSE(first.current);
    EXPECT_EQ(first.before.database, 1);
    EXPECT_EQ(first.after, fresh.scripts);
    EXPECT_TRUE(first.report().contains(db.name)) << first.report().toStdString();
    EXPECT_EQ(vtest::value(db.name, QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE "
                                                   "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = 'spDrawTR'")).toInt(),
              1);
    EXPECT_EQ(vtest::rows(db.name, QStringLiteral("SELECT CONCAT(IS_NULLABLE, '|', COLUMN_DEFAULT) FROM "
                                                  "information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                                                  "TABLE_NAME = 'agentmove' AND COLUMN_NAME = 'rfstatus'")),
              QStringList{"NO|0"});
    EXPECT_EQ(vtest::rows(db.name, QStringLiteral("SELECT rfstatus FROM agentmove")), QStringList{"0"});
    EXPECT_EQ(vtest::rows(db.name, trailGuards), guarded);
    // The account that set the guard (here the one the tests use for
    // everything) may still clear the trail; any other is refused.
    vtest::exec(db.name, QStringLiteral("INSERT INTO traceop (Operation) VALUES ('x')"));
    vtest::exec(db.name, QStringLiteral("DELETE FROM traceop"));
    EXPECT_EQ(vtest::value(db.name, QStringLiteral("SELECT COUNT(*) FROM traceop")).toInt(), 0);
    EXPECT_FALSE(newdb::checkVersion(company, vtest::sqlDir()).older());

    // A second run finds it up to date and changes nothing; nor do the
    // scripts when they run into it once more.
    const QStringList after = schemaAndRows(db.name);
    const newdb::UpdateOutcome second = newdb::updateDatabase(admin, db.name, vtest::sqlDir());
    EXPECT_TRUE(second.current) << second.report().toStdString();
    EXPECT_FALSE(second.updated);
    EXPECT_TRUE(second.steps.isEmpty());
    EXPECT_EQ(schemaAndRows(db.name), after);
    vtest::exec(db.name, QStringLiteral("UPDATE schemaversion SET version = 1"));
    const newdb::UpdateOutcome third = newdb::updateDatabase(admin, db.name, vtest::sqlDir());
    ASSERT_TRUE(third.updated) << third.report().toStdString();
    EXPECT_EQ(schemaAndRows(db.name), after);
}

TEST(DatabaseUpdate, AnUpdateUnderWayElsewhereIsWaitedForThenRefused)
{
    OwnName db("nd_lk");
    ASSERT_TRUE(create(db.name).created);
    vtest::exec(db.name, QStringLiteral("UPDATE schemaversion SET version = 1"));
    // Another workstation's update holds the database's lock.
    vdb::Connection other;
    vtest::configure(other);
    vdb::Query hold(other);
    hold.setSql(QStringLiteral("SELECT GET_LOCK(:n, 0)"));
    hold.bind(QStringLiteral("n"), QStringLiteral("vantoro-update-") + db.name);
    hold.open();
    ASSERT_EQ(hold.field(0).asInteger(), 1);
    hold.close();

    vdb::Connection admin;
    vtest::configure(admin);
    const newdb::UpdateOutcome refused = newdb::updateDatabase(admin, db.name, vtest::sqlDir(), 1);
    EXPECT_FALSE(refused.updated);
    EXPECT_FALSE(refused.refusal.isEmpty());
    EXPECT_EQ(vtest::value(db.name, QStringLiteral("SELECT version FROM schemaversion")).toInt(), 1);

    // Once it is released the update runs. Released by name: a lock let go
    // by closing the session is freed only when the server has ended it.
    vdb::Query release(other);
    release.setSql(QStringLiteral("SELECT RELEASE_LOCK(:n)"));
    release.bind(QStringLiteral("n"), QStringLiteral("vantoro-update-") + db.name);
    release.open();
    release.close();
    other.close();
    const newdb::UpdateOutcome released = newdb::updateDatabase(admin, db.name, vtest::sqlDir(), 1);
    EXPECT_TRUE(released.updated) << released.report().toStdString();
}

// An account without the rights a script needs (here the program's own,
// which may not alter the server's own tables): the update says in Arabic
// that an administrator's account is needed, not the server's English.
TEST(DatabaseUpdate, ARightTheAccountLacksIsToldAsNeedingAnAdministrator)
{
    OwnName db("nd_rt");
    ASSERT_TRUE(create(db.name).created);
    vtest::exec(db.name, QStringLiteral("UPDATE schemaversion SET version = 1"));
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("company/10-a.sql")), "ALTER TABLE mysql.db COMMENT = 'x';\n");
    write(dir.filePath(QStringLiteral("company/99-version.sql")),
          "INSERT INTO schemaversion (id, version) VALUES (1, 2027010101)\n"
          "  ON DUPLICATE KEY UPDATE version = GREATEST(version, VALUES(version));\n");
    vdb::Connection admin;
    vtest::configure(admin);
    const newdb::UpdateOutcome out = newdb::updateDatabase(admin, db.name, dir.path());
    EXPECT_FALSE(out.updated);
    const QString report = out.report();
    EXPECT_TRUE(report.contains(QStringLiteral("يجب الدخول بحساب مدير قاعدة البيانات"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("1142"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("denied"), Qt::CaseInsensitive)) << report.toStdString();
    EXPECT_EQ(vtest::value(db.name, QStringLiteral("SELECT version FROM schemaversion")).toInt(), 1);

    // Any other error of the server is told as the server gave it.
    const vdb::DbError other(1064, QStringLiteral("42000"), QStringLiteral("You have an error in your SQL syntax"));
    EXPECT_EQ(newdb::serverErrorText(other), QStringLiteral("You have an error in your SQL syntax (1064)"));
}

TEST(DatabaseUpdate, TheScriptsVersionIsTheHighestStampTheyWrite)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("company/10-a.sql")), "SELECT 1;");
    EXPECT_EQ(newdb::scriptsVersion(dir.path()), 0);
    write(dir.filePath(QStringLiteral("company/99-version.sql")),
          "CREATE TABLE IF NOT EXISTS schemaversion (id TINYINT, version INT);\n"
          "insert into schemaversion (id, version) values (1, 2027010101)\n"
          "  ON DUPLICATE KEY UPDATE version = GREATEST(version, VALUES(version));\n");
    EXPECT_EQ(newdb::scriptsVersion(dir.path()), 2027010101);
}

TEST(NewDatabase, ScriptsFolderFollowsTheEnvironment)
{
    qputenv("VANTORO_SQL_DIR", "/opt/vantoro/sql/");
    EXPECT_EQ(newdb::scriptsDir(), QStringLiteral("/opt/vantoro/sql"));
    qunsetenv("VANTORO_SQL_DIR");
    int argc = 1;
    char name[] = "NewDatabaseTest";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(newdb::scriptsDir(), QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../sql")));
}

} // namespace
