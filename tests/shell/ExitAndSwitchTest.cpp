// Leaving the program (exit question, window close, closing form with the
// daily dump, idle exit), the database switch and the branch change.
#include "platform/clock/Clock.h"
#include "platform/ui/Application.h"
#include "platform/win/Win.h"
#include "shell/Backups.h"
#include "shell/CloseKRM.h"
#include "shell/Dump.h"
#include "shell/xBranchange.h"
#include "shell/core/MailSecrets.h"
#include "shell/core/Passwords.h"
#include "shell/core/Text.h"
#include "shell/xdatabase.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using vtest::TempDatabase;

namespace {

class ExitAndSwitchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("ex"));
        other = new TempDatabase(TempDatabase::Both, QStringLiteral("ex2"));
        home = new QTemporaryDir;
        // The documents and local application-data folders of this test.
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home->path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home->path() + "/data").toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete other;
        delete db;
        delete home;
    }
    void SetUp() override
    {
        mw = std::make_unique<vtest::MainWindow>(db->name());
        for (TempDatabase* d : {db, other})
            d->reset();
        vtest::exec(db->name(), "insert into geninfo (genCompID, compname, compename) values (35, 'شركة', 'Acme')");
        MF->GencompEName = "Acme";
        MF->PrnOfficeName = QString::fromUtf8("شركة");
        MF->setWindowTitle("before");
        TCloseKRM::modalDriver = [this](TCloseKRM& f) {
            ++closeForms;
            f.btn1Click();
        };
        QDir(vwin::root()).removeRecursively();
        QDir().mkpath(vwin::root());
        QDir(home->path()).removeRecursively();
        QDir().mkpath(home->path());
    }
    void TearDown() override
    {
        TCloseKRM::modalDriver = nullptr;
        for (vui::Form* f : MF->area->forms())
            f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mw.reset();
        vui::resetTerminated();
        vclock::clearOverride();
        QDir(vwin::root()).removeRecursively();
    }
    static QStringList traces(const QString& database)
    {
        return vtest::rows(database, "select Operation, details from traceop order by sn");
    }
    static QString today() { return vclock::serverNow().date().toString(Qt::ISODate); }
    static void writeConfig(const QString& windowsPath, const QStringList& lines)
    {
        const QString path = vwin::mapPath(windowsPath);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join("\r\n").toUtf8());
    }
    static QStringList dumpsIn(const QString& folder)
    {
        return QDir(folder).entryList({"*.sql"}, QDir::Files);
    }
    // The tables and views the operators' scripts make and the company's do
    // not.
    static QStringList operatorsOnlyTables()
    {
        const auto made = [](const QString& folder) {
            QStringList names;
            const QRegularExpression create(
                QStringLiteral("CREATE (?:TABLE IF NOT EXISTS|OR REPLACE (?:SQL SECURITY \\w+ )?VIEW) `?(\\w+)"),
                QRegularExpression::CaseInsensitiveOption);
            const QDir dir(vtest::sqlDir() + "/" + folder);
            for (const QString& f : dir.entryList({"*.sql"}, QDir::Files)) {
                QFile file(dir.filePath(f));
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                for (auto it = create.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
                    names << it.next().captured(1).toLower();
            }
            return names;
        };
        const QStringList company = made("company");
        QStringList out;
        for (const QString& t : made("operators"))
            if (!company.contains(t) && !out.contains(t))
                out << t;
        return out;
    }
    // An operators file of `database` as an earlier release wrote it: the
    // statements that drop, make and use the database by name, then what the
    // dump client writes; `namedColumns` as its daily dump asked the client
    // (--complete-insert), the backup form did not.
    static QByteArray earlierOperatorsFile(const QString& database, bool namedColumns)
    {
        QTemporaryDir tmp;
        const vtest::ServerInfo s = vtest::server();
        QFile cnf(tmp.filePath("client.cnf"));
        EXPECT_TRUE(cnf.open(QIODevice::WriteOnly));
        cnf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        cnf.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=\"%4\"\n")
                      .arg(s.host)
                      .arg(s.port)
                      .arg(s.user, s.password)
                      .toUtf8());
        cnf.close();
        QStringList args{"--defaults-extra-file=" + cnf.fileName(), "--default-character-set=utf8mb4",
                         "--single-transaction", "--skip-triggers", "--no-tablespaces"};
        if (namedColumns)
            args << "--complete-insert";
        args << database << "login";
        QProcess client;
        client.start("mariadb-dump", args);
        EXPECT_TRUE(client.waitForFinished(60000));
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        const QByteArray db = database.toUtf8();
        return "USE `mysql`;\nDROP DATABASE IF EXISTS `" + db + "`;\nCREATE DATABASE `" + db +
               "` DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;\nUSE `" + db + "`;\n\n" +
               client.readAllStandardOutput();
    }
    static void writeFile(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The three folders of the daily dump on this workstation (no D: or E:).
    QStringList dailyFolders() const
    {
        return {vwin::mapPath("C:\\KRMBackup"), home->path() + "/Documents/Backup", home->path() + "/data/Backup"};
    }

    static TempDatabase* db;
    static TempDatabase* other;
    static QTemporaryDir* home;
    std::unique_ptr<vtest::MainWindow> mw;
    vui::DialogRecorder boxes;
    int closeForms = 0;
};
TempDatabase* ExitAndSwitchTest::db = nullptr;
TempDatabase* ExitAndSwitchTest::other = nullptr;
QTemporaryDir* ExitAndSwitchTest::home = nullptr;

// ---------------------------------------------------------------- exit

TEST_F(ExitAndSwitchTest, ExitQuestionWritesItsAuditRowWhateverTheAnswer)
{
    boxes.answer(vui::mrNo);
    MF->MenuItemClick("A6");
    EXPECT_EQ(traces(db->name()), QStringList{QString::fromUtf8("انهاء البرنامج|فانتورو")});
    EXPECT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Warning);
    EXPECT_EQ(boxes.boxes()[0].buttons, vui::mbYes | vui::mbNo);
    EXPECT_EQ(closeForms, 0);
    EXPECT_FALSE(vui::terminated());

    // Yes: the closing form ends the program (a dump of the day exists).
    vtest::exec(db->name(), "insert into backups (PcName, xdatabase, xdate, opid) values ('WS-TEST', '" +
                                db->name() + "', '" + today() + "', 'AH')");
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    EXPECT_EQ(closeForms, 1);
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(traces(db->name()).size(), 2);
}

TEST_F(ExitAndSwitchTest, ClosingTheWindowAsksAndWritesNoAuditRow)
{
    vtest::exec(db->name(), "insert into backups (PcName, xdatabase, xdate, opid) values ('WS-TEST', '" +
                                db->name() + "', '" + today() + "', 'AH')");
    MF->show();
    boxes.answer(vui::mrNo);
    MF->close();
    EXPECT_TRUE(MF->isVisible());
    EXPECT_EQ(closeForms, 0);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], QString::fromUtf8("هل ترغب في إنهاء عمل فانتورو "));

    boxes.answer(vui::mrYes);
    MF->close();
    EXPECT_EQ(closeForms, 1);
    EXPECT_TRUE(vui::terminated());
    EXPECT_FALSE(MF->isVisible());
    EXPECT_TRUE(traces(db->name()).isEmpty());
}

// ---------------------------------------------------------------- idle exit

TEST_F(ExitAndSwitchTest, IdleExitAfterTenMinutesWithoutMouseOrKeyboard)
{
    vclock::setOverride(QDateTime(QDate(2026, 12, 10), QTime(9, 0), Qt::UTC));
    QLineEdit box;
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);

    vclock::advance(599900);  // 09:09:59.9
    MF->Timer1Timer();
    EXPECT_FALSE(vui::terminated());

    // Typing counts as work: the ten minutes start again at each key.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&box, &key);
    vclock::advance(599900);
    MF->Timer1Timer();
    EXPECT_FALSE(vui::terminated());

    vclock::advance(100);  // ten minutes since the key
    MF->Timer1Timer();
    EXPECT_TRUE(vui::terminated());
    // Neither a question nor the closing form nor an audit row.
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(closeForms, 0);
    EXPECT_TRUE(traces(db->name()).isEmpty());
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from backups").toInt(), 0);
}

// ---------------------------------------------------------------- daily dump

TEST_F(ExitAndSwitchTest, DailyDumpOncePerWorkstationAndDayReadableByTheClient)
{
    vtest::exec(db->name(), "insert into acclist (ano, aname, acclevel) values ('1', 'الاصول', 1), "
                            "('11', 'اصول متداولة', 2)");
    MF->GencompEName = "Acme/Travel: Co";
    MF->ServerDate = vclock::serverNow();
    MF->show();
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    EXPECT_TRUE(vui::terminated());
    ASSERT_EQ(closeForms, 1);

    QString first;
    for (const QString& folder : dailyFolders()) {
        SCOPED_TRACE(folder.toStdString());
        const QStringList files = dumpsIn(folder);
        ASSERT_EQ(files.size(), 1);
        // The company name cannot put the file into another folder.
        EXPECT_TRUE(files[0].startsWith("Acme_Travel_ CoKRMdump")) << files[0].toStdString();
        EXPECT_TRUE(QFileInfo(folder + "/" + files[0]).size() > 0);
        // The whole company's data: no other local user reads the dump or
        // the folder.
        EXPECT_EQ(QFileInfo(folder + "/" + files[0]).permissions() & 0x0777, QFileDevice::Permissions(0x0600));
        EXPECT_EQ(QFileInfo(folder).permissions() & 0x0777, QFileDevice::Permissions(0x0700));
        if (first.isEmpty())
            first = folder + "/" + files[0];
    }
    EXPECT_EQ(vtest::rows(db->name(), "select PcName, xdatabase, xdate, opid from backups"),
              QStringList{"WS-TEST|" + db->name() + "|" + today() + "|AH"});
    {
        // The company keeps its operators in its own database: the daily
        // dump holds its books, not one table the operators' scripts make
        // beside them.
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains("CREATE TABLE `acclist`"));
        const QStringList operatorsTables = operatorsOnlyTables();
        ASSERT_TRUE(operatorsTables.contains("login") && operatorsTables.contains("emailsrv"));
        for (const QString& t : operatorsTables)
            EXPECT_FALSE(text.contains("CREATE TABLE `" + t.toUtf8() + '`')) << t.toStdString();
    }

    // The mariadb client loads the dump into an empty database.
    TempDatabase empty(TempDatabase::Empty, QStringLiteral("exload"));
    QTemporaryDir tmp;
    const vtest::ServerInfo s = vtest::server();
    QFile cnf(tmp.filePath("client.cnf"));
    ASSERT_TRUE(cnf.open(QIODevice::WriteOnly));
    cnf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    cnf.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=\"%4\"\n")
                  .arg(s.host)
                  .arg(s.port)
                  .arg(s.user, s.password)
                  .toUtf8());
    cnf.close();
    QProcess mariadb;
    mariadb.setStandardInputFile(first);
    mariadb.start("mariadb", {"--defaults-extra-file=" + cnf.fileName(), "--default-character-set=utf8mb4",
                              empty.name()});
    ASSERT_TRUE(mariadb.waitForFinished(120000));
    EXPECT_EQ(mariadb.exitCode(), 0) << mariadb.readAllStandardError().toStdString();
    EXPECT_EQ(vtest::rows(empty.name(), "select ano, aname from acclist order by ano"),
              (QStringList{QString::fromUtf8("1|الاصول"), QString::fromUtf8("11|اصول متداولة")}));

    // The second close of the day ends at once, for any operator: no
    // procedure, no dump, no further row.
    for (const QString& folder : dailyFolders())
        for (const QString& f : dumpsIn(folder))
            QFile::remove(folder + "/" + f);
    vui::resetTerminated();
    MF->GenUserSign = "ZZ";
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    EXPECT_TRUE(vui::terminated());
    for (const QString& folder : dailyFolders())
        EXPECT_TRUE(dumpsIn(folder).isEmpty());
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from backups").toInt(), 1);
}

TEST_F(ExitAndSwitchTest, AFailedDumpKeepsTheProgramUnlessTheOperatorLeavesWithoutIt)
{
    // "C:\KRMBackup" cannot be made: a file of that name is in the way.
    QDir().mkpath(vwin::mapPath("C:\\"));
    QFile blocker(vwin::mapPath("C:\\KRMBackup"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    boxes.answer(vui::mrYes);  // the exit question
    boxes.answer(vui::mrOk);   // the dump's error
    boxes.answer(vui::mrNo);   // stay
    MF->MenuItemClick("A6");
    EXPECT_FALSE(vui::terminated());
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from backups").toInt(), 0);
    ASSERT_EQ(boxes.boxes().size(), 3);
    EXPECT_EQ(boxes.boxes()[1].type, vui::MsgType::Error);

    boxes.clear();
    boxes.answer(vui::mrYes);
    boxes.answer(vui::mrOk);
    boxes.answer(vui::mrYes);  // leave without the dump
    MF->MenuItemClick("A6");
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from backups").toInt(), 0);
}

TEST_F(ExitAndSwitchTest, AFailedClosingRoutineIsToldInArabicAndTheDumpIsStillTaken)
{
    const auto setDoIt = [this](const char* body) {
        vtest::exec(db->name(), "DROP PROCEDURE IF EXISTS DoIt");
        vtest::exec(db->name(), QStringLiteral("CREATE PROCEDURE DoIt() BEGIN %1; END").arg(QLatin1String(body)));
    };
    setDoIt("SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'closing routine broke'");
    MF->ServerDate = vclock::serverNow();
    boxes.answer(vui::mrYes);  // the exit question
    boxes.answer(vui::mrOk);   // the routine's error
    MF->MenuItemClick("A6");
    setDoIt("DO 0");
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(boxes.boxes()[1].type, vui::MsgType::Error);
    EXPECT_TRUE(boxes.boxes()[1].text.startsWith(QString::fromUtf8("حدث خطأ في قاعدة البيانات")))
        << boxes.boxes()[1].text.toStdString();
    EXPECT_FALSE(boxes.boxes()[1].text.contains("closing routine broke"));
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from backups").toInt(), 1);
}

// The day is the start-up day: a program left running past midnight finds
// the dump it wrote on the day it started.
TEST_F(ExitAndSwitchTest, TheDayOfTheDumpIsTheStartupDay)
{
    const QDate yesterday = vclock::serverNow().date().addDays(-1);
    MF->ServerDate = QDateTime(yesterday, QTime(23, 0), Qt::UTC);
    vtest::exec(db->name(), "insert into backups (PcName, xdatabase, xdate, opid) values ('WS-TEST', '" +
                                db->name() + "', '" + yesterday.toString(Qt::ISODate) + "', 'AH')");
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    EXPECT_TRUE(vui::terminated());
    for (const QString& folder : dailyFolders())
        EXPECT_TRUE(dumpsIn(folder).isEmpty());
    // Another workstation has no dump of that day yet.
    vui::resetTerminated();
    MF->GenPCName = "WS-OTHER";
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(vtest::rows(db->name(), "select PcName, xdate from backups order by sn"),
              (QStringList{"WS-TEST|" + yesterday.toString(Qt::ISODate),
                           "WS-OTHER|" + yesterday.toString(Qt::ISODate)}));
    EXPECT_EQ(dumpsIn(dailyFolders()[0]).size(), 1);
}

// A "qorv" company's operators, rights and settings live in the operators
// database apart: the administrator's backup writes that database whole into
// a file of its own beside the company file, owner-only as it, which says in
// its first lines what loading it replaces. Neither file holds an unsalted
// digest or a mail password as typed, nor does the database any more, and
// the operator whose digest was unsalted still logs in with his password.
// The closing form's daily dump holds the company alone, and the operators
// file an earlier release's daily dump left in its folder goes.
TEST_F(ExitAndSwitchTest, OnlyTheBackupTakesTheOperatorsDatabaseAndNoPasswordInClear)
{
    MF->MyConnection2.close();
    MF->MyConnection2.database = other->name();
    const QString digest = vtext::SHA1Hex("Old-Pass-77");
    vtest::exec(other->name(), "insert into login (userid, username, userlevel, usersign, password50) "
                               "values ('7777', 'مدير الفرع', 3, 'MB', '" + digest + "')");
    vtest::exec(other->name(), "insert into emailsrv (userid, usersign, xserver, xport, xuser, xpassword, xUseTLS) "
                               "values ('7777', 'MB', 'smtp.x', '465', 'mb@x', 'Mail-Clear-31', 1)");
    vtest::exec(other->name(), "insert into emailreadersrv (xmail, ximap, xport, xpassword) "
                               "values ('t@x', 'imap.x', '993', 'Reader-Clear-32')");
    const QByteArray secrets[] = {"Mail-Clear-31", "Reader-Clear-32", digest.toLatin1()};

    // The backup form, into the folder typed.
    auto* form = new TBackups(MF);
    const QString chosen = home->path() + "/chosen";
    form->edt2->setText(chosen);
    form->btn1->click();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
    delete form;
    const QStringList files = dumpsIn(chosen);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    const QString company = chosen + "/" + (files[0].size() < files[1].size() ? files[0] : files[1]);
    const QString operators = dump::operatorsFile(company, other->name());
    ASSERT_TRUE(QFileInfo::exists(operators)) << operators.toStdString();
    EXPECT_EQ(QFileInfo(operators).permissions() & 0x0777, QFileDevice::Permissions(0x0600));
    for (const QString& file : {company, operators}) {
        SCOPED_TRACE(file.toStdString());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        for (const QByteArray& secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
        if (file != operators)
            continue;
        // Its first lines say what loading it does, before any statement.
        const QList<QByteArray> lines = text.split('\n');
        ASSERT_GT(lines.size(), 8);
        EXPECT_TRUE(lines[0].startsWith("-- The operators database `" + other->name().toUtf8() + "`"));
        const QByteArray head = text.left(text.indexOf("USE `mysql`;"));
        EXPECT_TRUE(head.contains("do NOT load it")) << head.toStdString();
        EXPECT_TRUE(head.contains("kept its operators database")) << head.toStdString();
        for (const QByteArray& line : text.left(head.size()).split('\n'))
            EXPECT_TRUE(line.isEmpty() || line.startsWith("-- ")) << line.toStdString();
        EXPECT_TRUE(text.contains("CREATE DATABASE `" + other->name().toUtf8() + "`"));
        EXPECT_TRUE(text.contains("'7777'"));
        for (const QString& t : operatorsOnlyTables())
            EXPECT_TRUE(text.contains("CREATE TABLE `" + t.toUtf8() + "` (") ||
                        text.contains("/*!50001 VIEW `" + t.toUtf8() + "` AS"))
                << t.toStdString();
    }
    // The database holds none either, and nobody is locked out.
    EXPECT_EQ(vtest::value(other->name(), "select coalesce(password50, '') from login where userid = '7777'").toString(),
              QString());
    EXPECT_EQ(passwords::check(MF->MyConnection2, "7777", "Old-Pass-77"), passwords::Check::Right);
    EXPECT_EQ(mailsecrets::clearStored(MF->MyConnection2), 0);
    const auto opened = [](const char* sql) {
        return mailsecrets::open(MF->MyConnection2, vtest::value(other->name(), sql).toString())
            .value_or(QStringLiteral("(not opened)"))
            .toStdString();
    };
    EXPECT_EQ(opened("select xpassword from emailsrv where userid = '7777'"), "Mail-Clear-31");
    EXPECT_EQ(opened("select xpassword from emailreadersrv"), "Reader-Clear-32");

    // The closing form, into its three folders: the company alone. The
    // operators file an earlier release's daily dump left goes.
    const QString stale = dailyFolders()[1] + "/AcmeKRMdump010120261200." + other->name() + ".sql";
    writeFile(stale, earlierOperatorsFile(other->name(), true));
    MF->ServerDate = vclock::serverNow();
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    EXPECT_TRUE(vui::terminated());
    for (const QString& folder : dailyFolders()) {
        SCOPED_TRACE(folder.toStdString());
        const QStringList daily = dumpsIn(folder);
        ASSERT_EQ(daily.size(), 1) << daily.join(' ').toStdString();
        EXPECT_FALSE(daily[0].endsWith("." + other->name() + ".sql"));
    }
    EXPECT_FALSE(QFileInfo::exists(stale));
}

// The administrator keeps his backups in a folder the daily dump writes
// into as well ("C:\\KRMBackup"): the close removes from the three folders
// only the operators files an earlier release's daily dump wrote there (its
// rows name their columns). The backup form's pair, of this release or an
// earlier one (its rows do not), and a file that cannot be told apart stay
// whole: restored after the operators database is lost, the company has its
// operators, rights and settings again.
TEST_F(ExitAndSwitchTest, TheCloseKeepsTheAdministratorsBackupInItsFolders)
{
    MF->MyConnection2.close();
    MF->MyConnection2.database = other->name();
    vtest::exec(other->name(), "insert into login (userid, username, userlevel, usersign) "
                               "values ('7777', 'مدير الفرع', 3, 'MB')");

    // The backup form, into the daily dump's own first folder.
    QDir().mkpath(vwin::mapPath("C:\\"));
    auto* form = new TBackups(MF);
    form->edt2->setText("C:\\KRMBackup");
    form->btn1->click();
    delete form;
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
    const QString krm = dailyFolders()[0];
    const QStringList backup = dumpsIn(krm);
    ASSERT_EQ(backup.size(), 2) << backup.join(' ').toStdString();

    const QString ops = "." + other->name() + ".sql";
    const struct {
        const char* what;
        QString file;
        QByteArray text;  // empty: as the backup form wrote it
        bool stays;
    } cases[] = {
        {"this release's backup, its company file", krm + "/" + backup[0], {}, true},
        {"this release's backup, its operators file", krm + "/" + backup[1], {}, true},
        {"an earlier release's backup", krm + "/AcmeKRMdump020120261200" + ops, earlierOperatorsFile(other->name(), false),
         true},
        {"an earlier release's backup in the documents folder", dailyFolders()[1] + "/AcmeKRMdump030120261200" + ops,
         earlierOperatorsFile(other->name(), false), true},
        {"a file of that name without rows", dailyFolders()[2] + "/AcmeKRMdump040120261200" + ops,
         "USE `mysql`;\nDROP DATABASE IF EXISTS `" + other->name().toUtf8() + "`;\n", true},
        {"an earlier release's daily dump", krm + "/AcmeKRMdump050120261200" + ops,
         earlierOperatorsFile(other->name(), true), false},
        {"an earlier release's daily dump in the local data folder", dailyFolders()[2] + "/AcmeKRMdump060120261200-x" + ops,
         earlierOperatorsFile(other->name(), true), false},
    };
    QHash<QString, QByteArray> before;
    for (const auto& c : cases) {
        if (!c.text.isEmpty())
            writeFile(c.file, c.text);
        QFile f(c.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.what;
        before.insert(c.file, f.readAll());
    }

    MF->ServerDate = vclock::serverNow();
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    ASSERT_TRUE(vui::terminated());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QFileInfo::exists(c.file), c.stays);
        if (!c.stays || !QFileInfo::exists(c.file))
            continue;
        QFile f(c.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before.value(c.file));
    }
    // The day's own dump is there beside them: the backup's pair, the
    // earlier backup and the day's company file.
    EXPECT_EQ(dumpsIn(krm).size(), 4) << dumpsIn(krm).join(' ').toStdString();
}

// A dump that cannot be written is told in the operator's words, naming the
// file and why, whoever meets it: the administrator's backup into a folder
// that is not there (nor can be made), and the day's close whose folder is
// blocked by a file. Nothing is written.
TEST_F(ExitAndSwitchTest, ADumpThatCannotBeWrittenIsRefusedInArabic)
{
    const auto arabic = [](const QString& text) {
        for (const QChar c : text)
            if (c.isLetter())
                return c.script() == QChar::Script_Arabic;
        return false;
    };
    // The backup form.
    const struct {
        const char* what;
        QString typed;
    } folders[] = {
        {"a folder below one that is not there", home->path() + "/no/such/folder"},
        {"a file in the place of the folder", home->path() + "/blocker"},
        {"no folder at all", QString()},
    };
    writeFile(home->path() + "/blocker", "x");
    const QStringList before = dumpsIn(QDir::currentPath());
    for (const auto& c : folders) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        auto* form = new TBackups(MF);
        form->edt2->setText(c.typed);
        form->btn1->click();
        delete form;
        // Nothing written, not even where the program runs.
        QStringList written = dumpsIn(QDir::currentPath());
        for (const QString& f : before)
            written.removeAll(f);
        EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
        for (const QString& f : written)
            QFile::remove(QDir::current().filePath(f));
        if (boxes.boxes().size() != 1) {
            ADD_FAILURE() << boxes.boxes().size() << " boxes";
            continue;
        }
        EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Error);
        EXPECT_EQ(boxes.texts()[0],
                  QString::fromUtf8("المجلد \"%1\" غير موجود ولا يمكن انشاؤه، اختر مجلدا موجودا للنسخة الاحتياطية")
                      .arg(c.typed));
        EXPECT_FALSE(QFileInfo::exists(home->path() + "/no"));
    }

    // The dump itself, as both forms call it.
    const QString name = dump::fileName("Acme", vclock::nowLocal());
    writeFile(home->path() + "/taken/" + name, "kept");
    const struct {
        const char* what;
        QString file;
        QString reason;
    } files[] = {
        {"a folder that is not there", home->path() + "/missing/" + name,
         QString::fromUtf8("المجلد %1 غير موجود").arg(home->path() + "/missing")},
        {"a file in the place of the folder", home->path() + "/blocker/" + name,
         QString::fromUtf8("%1 ملف وليس مجلدا").arg(home->path() + "/blocker")},
        {"a file of that name", home->path() + "/taken/" + name, QString::fromUtf8("يوجد ملف بهذا الاسم")},
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.what);
        try {
            dump::write(MF->MyConnection1, MF->MyConnection2.database, dump::Kind::Daily, c.file);
            ADD_FAILURE() << "written";
        } catch (const dump::DumpError& e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_EQ(text, QString::fromUtf8("تعذر كتابة النسخة الاحتياطية في الملف %1: %2").arg(c.file, c.reason));
        }
    }
    QFile kept(home->path() + "/taken/" + name);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");

    // The close: "C:\\KRMBackup" is a file.
    writeFile(vwin::mapPath("C:\\KRMBackup"), "x");
    boxes.clear();
    boxes.answer(vui::mrYes);  // the exit question
    boxes.answer(vui::mrOk);   // the dump's error
    boxes.answer(vui::mrNo);   // stay
    MF->MenuItemClick("A6");
    ASSERT_EQ(boxes.boxes().size(), 3);
    const QString told = boxes.boxes()[1].text;
    EXPECT_TRUE(arabic(told)) << told.toStdString();
    EXPECT_TRUE(told.startsWith(QString::fromUtf8("تعذر كتابة النسخة الاحتياطية في الملف "))) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8("ملف وليس مجلدا"))) << told.toStdString();
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from backups").toInt(), 0);
}

// The backup takes every operator's digest and rights and the mail
// accounts: a clerk who holds the menu's right (the demo's 0001, level 0)
// is refused in words and writes no file; level 4 and the reserved
// administrator take it.
TEST_F(ExitAndSwitchTest, ABackupIsTakenByTheAdministratorAlone)
{
    const QString refused = QString::fromUtf8("النسخ الاحتياطي الكامل يحوي بيانات المشغلين وصلاحياتهم وحسابات البريد، "
                                              "ولا يأخذه الا مدير النظام (المستوى 4)");
    const struct {
        const char* who;
        const char* id;
        int level;
        bool taken;
    } cases[] = {
        {"the clerk who found it", "0001", 0, false},
        {"a senior clerk", "0005", 3, false},
        {"a manager", "0002", 4, true},
        {"the reserved administrator", "0000", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const QString chosen = home->path() + "/backup-" + c.id;
        MF->OperatorIDNo = c.id;
        MF->OperatorLevel = c.level;
        boxes.clear();
        auto* form = new TBackups(MF);
        form->edt2->setText(chosen);
        form->btn1->click();
        delete form;
        if (c.taken) {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
            EXPECT_EQ(dumpsIn(chosen).size(), 1);
        } else {
            EXPECT_EQ(boxes.texts(), QStringList{refused});
            EXPECT_FALSE(QFileInfo::exists(chosen));
        }
    }
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

// The workstations' account makes tables of any name: one named like an
// option of the dump client neither empties a dump nor sends it elsewhere.
// The backup and the daily dump refuse in words naming it, and no file is
// left, in their folders or where the option would have put it.
TEST_F(ExitAndSwitchTest, ATableNamedLikeAnOptionOfTheDumpClientIsRefusedNeverObeyed)
{
    TempDatabase company(TempDatabase::Both, QStringLiteral("exopt"));
    vtest::exec(company.name(), "insert into acclist (ano, aname, acclevel) values ('1', 'x', 1)");
    for (const char* name : {"--no-data", "--result-file=leak.sql", "-rleak2.sql"}) {
        SCOPED_TRACE(name);
        vtest::exec(company.name(), QStringLiteral("CREATE TABLE `%1` (i INT)").arg(QLatin1String(name)));
        for (vdb::Connection* c : {&MF->MyConnection1, &MF->MyConnection2}) {
            c->close();
            c->database = company.name();
        }
        MF->GenxDataBase = company.name();
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(home->path());

        boxes.clear();
        auto* form = new TBackups(MF);
        const QString chosen = home->path() + "/chosen";
        form->edt2->setText(chosen);
        form->btn1->click();
        delete form;
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].contains(QLatin1String(name))) << boxes.texts()[0].toStdString();
        EXPECT_TRUE(dumpsIn(chosen).isEmpty()) << dumpsIn(chosen).join(' ').toStdString();

        boxes.clear();
        MF->ServerDate = vclock::serverNow();
        boxes.answer(vui::mrYes);  // the exit question
        boxes.answer(vui::mrOk);   // the dump's error
        boxes.answer(vui::mrNo);   // stay
        MF->MenuItemClick("A6");
        EXPECT_FALSE(vui::terminated());
        ASSERT_EQ(boxes.boxes().size(), 3);
        EXPECT_TRUE(boxes.boxes()[1].text.contains(QLatin1String(name))) << boxes.boxes()[1].text.toStdString();
        for (const QString& folder : dailyFolders())
            EXPECT_TRUE(dumpsIn(folder).isEmpty()) << folder.toStdString();
        EXPECT_EQ(vtest::value(company.name(), "select count(*) from backups").toInt(), 0);

        // Nowhere else either.
        for (const QString& dir : {home->path(), chosen, cwd, QDir::tempPath()})
            for (const char* leak : {"leak.sql", "leak2.sql"})
                EXPECT_FALSE(QFileInfo::exists(dir + "/" + leak)) << dir.toStdString();
        QDir::setCurrent(cwd);
        for (vdb::Connection* c : {&MF->MyConnection1, &MF->MyConnection2}) {
            c->close();
            c->database = db->name();
        }
        MF->GenxDataBase = db->name();
        vui::resetTerminated();
        vtest::exec(company.name(), QStringLiteral("DROP TABLE `%1`").arg(QLatin1String(name)));
    }
}

// Two companies that share the operators database share its English name:
// backed up in the same minute into one folder, each keeps its file and its
// operators file, neither put in the place of the other's. A workstation
// that closed one of them today still writes the other's daily dump at its
// close.
TEST_F(ExitAndSwitchTest, TwoCompaniesOfOneNameKeepTheirBackupsAndEachGetsItsDailyDump)
{
    TempDatabase second(TempDatabase::Company, QStringLiteral("exsecond"));
    MF->MyConnection2.close();
    MF->MyConnection2.database = other->name();
    const auto workIn = [](const QString& database) {
        MF->MyConnection1.close();
        MF->MyConnection1.database = database;
        MF->GenxDataBase = database;
    };
    vclock::setOverride(QDateTime(QDate(2026, 12, 16), QTime(15, 45, 10), Qt::UTC));

    const QString chosen = home->path() + "/shared";
    for (const QString& company : {db->name(), second.name()}) {
        workIn(company);
        auto* form = new TBackups(MF);
        form->edt2->setText(chosen);
        form->btn1->click();
        delete form;
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
    const QStringList files = dumpsIn(chosen);
    ASSERT_EQ(files.size(), 4) << files.join(' ').toStdString();
    QStringList companies;
    for (const QString& f : files) {
        QFile file(chosen + "/" + f);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const qsizetype at = text.indexOf("DROP DATABASE IF EXISTS `");
        ASSERT_GE(at, 0) << f.toStdString();
        companies << QString::fromUtf8(text.mid(at + 25, text.indexOf('`', at + 25) - at - 25));
    }
    companies.sort();
    QStringList expected{db->name(), second.name(), other->name(), other->name()};
    expected.sort();
    EXPECT_EQ(companies, expected);

    // The daily dumps: the first company's close, then the second's on the
    // same workstation and day.
    MF->ServerDate = vclock::serverNow();
    for (const QString& company : {db->name(), second.name()}) {
        SCOPED_TRACE(company.toStdString());
        workIn(company);
        vui::resetTerminated();
        boxes.answer(vui::mrYes);
        MF->MenuItemClick("A6");
        EXPECT_TRUE(vui::terminated());
    }
    for (const QString& folder : dailyFolders())
        EXPECT_EQ(dumpsIn(folder).size(), 2) << folder.toStdString() << ": " << dumpsIn(folder).join(' ').toStdString();
    EXPECT_EQ(vtest::rows(other->name(), "select xdatabase from backups order by sn"),
              (QStringList{db->name(), second.name()}));
    workIn(db->name());
}

TEST_F(ExitAndSwitchTest, TheFirstDumpGoesToTheFirstWritableDrive)
{
    const QString root = vwin::root();
    // No D: and no E: on this workstation.
    EXPECT_EQ(TCloseKRM::driveTarget("f.sql"), vwin::mapPath("C:\\KRMBackup\\f.sql"));
    // D: cannot be written (here: it is not a folder at all); E: can.
    QFile d(root + "/d");
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.close();
    QDir().mkpath(root + "/e");
    EXPECT_EQ(TCloseKRM::driveTarget("f.sql"), vwin::mapPath("E:\\KRMBackup\\f.sql"));
    QFile::remove(root + "/d");
    QDir().mkpath(root + "/d");
    EXPECT_EQ(TCloseKRM::driveTarget("f.sql"), vwin::mapPath("D:\\KRMBackup\\f.sql"));
    // The probe file is left on neither drive.
    EXPECT_FALSE(QFile::exists(root + "/d/file.txt"));
    EXPECT_FALSE(QFile::exists(root + "/e/file.txt"));
    EXPECT_TRUE(QFileInfo(root + "/d/KRMBackup").isDir());
}

TEST_F(ExitAndSwitchTest, TheClosingFormHasNoOtherWayOut)
{
    auto* f = new TCloseKRM;
    CloseKRM = f;
    f->show();
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("اغلاق برنامج فانتورو"));
    EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    f->close();
    EXPECT_TRUE(f->isVisible());
    QTest::keyClick(f->btn1, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(f->isVisible());
    delete f;
}

TEST(DumpNames, UnsafeCharactersAndTheStamp)
{
    const QDateTime at(QDate(2026, 12, 10), QTime(17, 45));
    EXPECT_EQ(dump::fileName("Acme", at), "AcmeKRMdump101220261745.sql");
    EXPECT_EQ(dump::fileName("", at), "KRMdump101220261745.sql");
    EXPECT_EQ(dump::fileName("a/b\\c:d*e?", at), "a_b_c_d_e_KRMdump101220261745.sql");
    EXPECT_EQ(dump::fileName("..", at), "__KRMdump101220261745.sql");
}

TEST_F(ExitAndSwitchTest, BackupFormWritesAFullDumpIntoTheChosenFolder)
{
    vtest::exec(db->name(), "insert into acclist (ano, aname, acclevel) values ('1', 'x', 1)");
    QDir().mkpath(vwin::mapPath("C:\\"));
    auto* f = new TBackups;
    Backups = f;
    EXPECT_EQ(f->edt2->text(), "C:\\");
    f->edt2->setText("C:\\mybackup");
    f->btn1Click();
    const QStringList files = dumpsIn(vwin::mapPath("C:\\mybackup"));
    ASSERT_EQ(files.size(), 1);
    QFile dumpFile(vwin::mapPath("C:\\mybackup") + "/" + files[0]);
    EXPECT_EQ(dumpFile.permissions() & 0x0777, QFileDevice::Permissions(0x0600));
    EXPECT_EQ(QFileInfo(vwin::mapPath("C:\\mybackup")).permissions() & 0x0777, QFileDevice::Permissions(0x0700));
    ASSERT_TRUE(dumpFile.open(QIODevice::ReadOnly));
    const QByteArray text = dumpFile.readAll();
    EXPECT_TRUE(text.startsWith("USE `mysql`;\nDROP DATABASE IF EXISTS `" + db->name().toUtf8() + "`;"));
    EXPECT_TRUE(text.contains("INSERT INTO `acclist` VALUES"));
    EXPECT_TRUE(text.contains("CREATE TABLE `geninfo`"));
    EXPECT_TRUE(f->btn1->isEnabled());

    // Restore: nothing for others; an administrator of level 4 is told it
    // is not offered.
    MF->IsVantoroAdmin = false;
    f->R1Click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    MF->IsVantoroAdmin = true;
    MF->OperatorLevel = 4;
    f->R1Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Information);
    delete f;
}

// ---------------------------------------------------------------- database switch

TEST_F(ExitAndSwitchTest, ASwitchThatCannotOpenTheNewDatabaseChangesNothing)
{
    writeConfig("C:\\Vantoro\\KRM.txt", {"x"});
    MF->SetChartDefaults(6);
    auto* f = new Txdatabase;
    xdatabase = f;
    EXPECT_EQ(f->E1->text(), db->name());
    // The test server holds no "qor"/"krm" database the account may make.
    for (int i = 0; i < f->CB1->count(); ++i)
        EXPECT_TRUE(f->CB1->itemText(i).startsWith("qor") || f->CB1->itemText(i).startsWith("krm"));

    // The same database again.
    f->CB1->addItem(db->name());
    f->CB1->setCurrentText(db->name());
    f->B1Click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("قمت باختيار نفس قاعدة البيانات")});

    boxes.clear();
    f->CB1->addItem("vt_no_such_database");
    f->CB1->setCurrentText("vt_no_such_database");
    f->B1Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Error);
    // The program's own message names the database; the server's English
    // text is for the log.
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(
        QString::fromUtf8("لا يمكن الانتقال الى قاعدة البيانات vt_no_such_database\n")))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_FALSE(boxes.boxes()[0].text.contains("Unknown database", Qt::CaseInsensitive))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_FALSE(boxes.boxes()[0].text.contains("denied", Qt::CaseInsensitive))
        << boxes.boxes()[0].text.toStdString();
    EXPECT_EQ(MF->GenxDataBase, db->name());
    EXPECT_EQ(MF->MyConnection1.database, db->name());
    EXPECT_EQ(MF->MyConnection2.database, db->name());
    EXPECT_EQ(MF->windowTitle(), "before");
    EXPECT_EQ(MF->GencompEName, "Acme");
    EXPECT_EQ(MF->GenClientCode, "113");
    EXPECT_EQ(f->E1->text(), db->name());
    // Both connections still work on the old database.
    MF->MyQuery1.clear();
    MF->MyQuery1.add("select count(*) from traceop");
    EXPECT_NO_THROW(MF->MyQuery1.open());
    MF->MyQuery1.close();

    // A database that opens but holds no company data: the program stays.
    boxes.clear();
    f->CB1->addItem(other->name());
    f->CB1->setCurrentText(other->name());
    f->B1Click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Error);
    EXPECT_EQ(MF->MyConnection1.database, db->name());
    EXPECT_EQ(MF->MyConnection2.database, db->name());
    EXPECT_EQ(MF->GenxDataBase, db->name());
    EXPECT_EQ(MF->GencompEName, "Acme");
    delete f;
}

TEST_F(ExitAndSwitchTest, ASwitchReadsTheNewCompanysSettingsAndChart)
{
    writeConfig("C:\\Vantoro\\KRM.txt", {"x"});
    vtest::exec(other->name(), "insert into geninfo (genCompID, compname, compename) values (77, 'اخرى', 'Other')");
    vtest::exec(other->name(), "delete from acclist");
    vtest::exec(other->name(), "insert into acclist (ano, aname, acclevel) values ('11031', 'x', 5)");
    // The reserved administrator keeps every menu across the switch.
    MF->SB1->setPanelText(9, "0000");
    MF->SetChartDefaults(6);
    auto* f = new Txdatabase;
    xdatabase = f;
    f->CB1->addItem(other->name());
    f->CB1->setCurrentText(other->name());
    f->B1Click();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("is multiDB without VTX\n"));
    EXPECT_TRUE(boxes.texts()[0].endsWith("     " + other->name()));
    EXPECT_EQ(MF->GenxDataBase, other->name());
    EXPECT_EQ(MF->MyConnection1.database, other->name());
    EXPECT_EQ(MF->MyConnection2.database, other->name());
    EXPECT_EQ(MF->windowTitle(), other->name());
    EXPECT_EQ(MF->GenCompID, 77);
    EXPECT_EQ(MF->GencompEName, "Other");
    EXPECT_EQ(MF->GenAccLevel, 5);
    EXPECT_EQ(MF->GenClientCode, "1103");
    EXPECT_EQ(MF->context().compId, 77);
    EXPECT_TRUE(MF->menuItemEnabled("AC1"));
    EXPECT_EQ(f->E1->text(), other->name());
    EXPECT_EQ(f->CB1->currentIndex(), -1);
    EXPECT_GT(f->CB1->count(), 0);  // the list stays for another switch
    // Audit rows now go to the new database.
    MF->MenuItemClick("C9");
    EXPECT_EQ(traces(other->name()).size(), 1);
    EXPECT_TRUE(traces(db->name()).isEmpty());
    delete f;
}

TEST_F(ExitAndSwitchTest, TheConfigurationDecidesWhereTheOperatorsConnectionGoes)
{
    using Mode = Txdatabase::Mode;
    EXPECT_EQ(Txdatabase::ConfiguredMode(), Mode::Unknown);
    const struct {
        const char* sixth;
        Mode mode;
    } cases[] = {
        {"qorvtravel", Mode::SharedOperators}, {"", Mode::SharedOperators}, {"  qorv", Mode::SharedOperators},
        {"krmtravel", Mode::MultiDatabase},    {"Qorv1", Mode::MultiDatabase}, {"qor", Mode::MultiDatabase},
    };
    for (const auto& c : cases) {
        writeConfig("C:\\Vantoro\\Vantoro.txt", {"1", "2", "3", "4", "5", c.sixth});
        EXPECT_EQ(Txdatabase::ConfiguredMode(), c.mode) << c.sixth;
    }
    writeConfig("C:\\Vantoro\\KRM.txt", {"x"});
    EXPECT_EQ(Txdatabase::ConfiguredMode(), Mode::MultiDatabase);
}

// ---------------------------------------------------------------- branch change

TEST_F(ExitAndSwitchTest, BranchChange)
{
    vtest::exec(db->name(), "delete from branches");
    vtest::exec(db->name(), "insert into branches (bid, bname) values (1, 'الرئيسي'), (2, 'فرع طرابلس')");
    auto* f = new TxBranchange;
    xBranchange = f;
    EXPECT_EQ(f->edt1->text(), "1");
    EXPECT_EQ(f->edt3->text(), MF->GenBranchName);
    ASSERT_EQ(f->cbb1->count(), 2);

    // Choosing a number chooses its name.
    f->cbb1->setCurrentIndex(1);
    EXPECT_EQ(f->cbb4->currentText(), QString::fromUtf8("فرع طرابلس"));

    // Level 2 without the reserved sign: nothing happens.
    MF->OperatorLevel = 2;
    MF->GenUserSign = "AH";
    f->B1Click();
    EXPECT_EQ(MF->GenOfficeID, 1);
    EXPECT_TRUE(boxes.texts().isEmpty());

    MF->OperatorLevel = 3;
    f->B1Click();
    EXPECT_EQ(MF->GenOfficeID, 2);
    EXPECT_EQ(MF->GenBranchName, QString::fromUtf8("فرع طرابلس"));
    EXPECT_EQ(MF->SB2->panelText(5), QString::fromUtf8("فرع طرابلس"));
    EXPECT_EQ(f->edt1->text(), "2");
    EXPECT_EQ(f->edt3->text(), QString::fromUtf8("فرع طرابلس"));
    EXPECT_EQ(MF->context().officeId, 2);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QString::fromUtf8("تم تغيير الفرع بنجاح")));
    EXPECT_TRUE(f->cbb1->currentText().isEmpty());

    // The same branch again; a number that is not in the list.
    boxes.clear();
    f->cbb1->setCurrentIndex(1);
    f->B1Click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("قمت باختيار نفس الفرع")});
    boxes.clear();
    f->cbb1->setEditText("7");
    f->BoxExit(f->cbb1);
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("هذا الاختيار غير موجود")});
    EXPECT_TRUE(f->cbb1->currentText().isEmpty());
    // The one change made is audited, with the branch left and the branch
    // taken; the refused attempts wrote nothing.
    EXPECT_EQ(vtest::rows(db->name(), "select Operation, details, more1, more2, OpID from traceop order by sn"),
              QStringList{QString::fromUtf8("تغيير الفرع|فرع طرابلس|1|2|AH")});
    delete f;
}

// The general accounts follow the branch the operator moves to: shown in
// branch 99, hidden again on leaving it.
TEST_F(ExitAndSwitchTest, TheGeneralAccountsFollowTheBranch)
{
    vtest::exec(db->name(), "delete from branches");
    vtest::exec(db->name(), "insert into branches (bid, bname) values (1, 'الرئيسي'), (99, 'الإدارة العامة')");
    MF->OperatorLevel = 4;
    MF->GenOfficeID = 1;
    MF->ShowBranchMenus();
    auto* f = new TxBranchange;
    xBranchange = f;
    for (const int branch : {99, 1}) {
        SCOPED_TRACE(branch);
        f->cbb1->setCurrentIndex(f->cbb1->findText(QString::number(branch)));
        f->B1Click();
        EXPECT_EQ(MF->GenOfficeID, branch);
        EXPECT_EQ(MF->menuItem("AA5")->isVisible(), branch == 99);
    }
    delete f;
}

} // namespace
