// The program's start-up through real configuration files under a temporary
// drive root and real databases on the test server.
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Win.h"
#include "shell/Authenitication.h"
#include "shell/LogThread.h"
#include "shell/Login.h"
#include "shell/MF.h"
#include "support/QtApp.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeZone>

#include <memory>

using vtest::TempDatabase;

namespace {

// Runs the main window TMF through its start-up with configuration files on disk and databases on
// the test server, then checks where it stopped, what it showed and logged, and what its fields
// hold. The suite creates two databases once, one seeded with company data and one to which
// nothing is added; each test has its own drive root, handed over in VANTORO_ROOT. A test writes
// its configuration file and replaces the login driver before it calls start(), because
// constructing TMF performs the whole start-up. The StartupRules tests at the end work without the
// fixture and prepare their own surroundings.
class StartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vtest::ensureApp();
        // The log file stays open between messages, so the whole binary logs
        // into one folder; each test reads the lines it added.
        logDir = new QTemporaryDir;
        previousDir = QDir::currentPath();
        // allLogLines() reads VantoroLog.txt from this folder, so the current directory must point
        // here before the first message opens the log. A later change would not move a file that
        // stays open.
        QDir::setCurrent(logDir->path());
        // The configuration files have no line for a password, so it travels in the environment.
        // It is set once for the suite: a test that removes it has to put it back for the tests
        // that follow.
        qputenv("VANTORO_DB_PASSWORD", vtest::server().password.toUtf8());
        both = new TempDatabase(TempDatabase::Both, QStringLiteral("krm"));
        vdb::Connection c;
        vtest::configure(c, both->name());
        // The currency columns are deliberately uneven, one empty, one NULL, one a single blank
        // and one zero, so that a single start-up shows how each kind of value is read. The KRM
        // test checks the results.
        c.execute(QStringLiteral(
            "insert into geninfo (genCompID, compname, compename, footer, at1, iataid, airfilepath,"
            " trprint, onhold, currsymbole, CurrName, currMinor, currdecimal, url, RFAccFT)"
            " values (172, 'شركة الاختبار', 'Test Co', 'تذييل', 'السطر الاول', '1234',"
            " 'C:_Air_Files', 2, 1, '', NULL, ' ', 0, 'www.x.ly', '113011099')"));
        // One account for each level from 1 to 6. The KRM test expects 6 as the account level,
        // which in turn selects the default account codes.
        c.execute(QStringLiteral("insert into acclist (ano, aname, acclevel) values"
                                 " ('1','a',1),('11','b',2),('111','c',3),('11101','d',4),"
                                 " ('111011','e',5),('111011001','f',6)"));
        c.execute(QStringLiteral("insert into branches (bid, bname) values (1, 'الفرع الرئيسي')"));
        // He is the only operator in the table, which is why the login list is compared with
        // "0000" alone. His userlevel of 2 differs on purpose from the level 4 he is expected to
        // get at start-up. The password is stored as a hash of the text that the login driver
        // later types in clear.
        c.execute(QStringLiteral("insert into login (userid, username, password50, userlevel, usersign, officeid,"
                                 " tel, email, pcname) values ('0000', 'مدير النظام', '%1', 2, 'AD', 1,"
                                 " '0910000000', 'admin@x.ly', 'WS0')")
                      .arg(login::SHA1Hex(adminPassword)));
        empty = new TempDatabase(TempDatabase::Both, QStringLiteral("krm"));
    }
    static void TearDownTestSuite()
    {
        delete both;
        delete empty;
        // Pending messages have to be written before the folder that holds the log is left and
        // deleted.
        MsgBuffer().WaitDrained(std::chrono::seconds(5));
        QDir::setCurrent(previousDir);
        delete logDir;
    }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The program finds its drives below this folder, so C:\Vantoro is the directory c/Vantoro
        // here. It has to be set before start().
        qputenv("VANTORO_ROOT", root.path().toUtf8());
        QDir().mkpath(root.path() + "/c/Vantoro");
        // allLogLines() waits for the queue first, so messages still pending from an earlier test
        // count as old and do not turn up in this test's lines.
        logStart = allLogLines().size();
        // The flag belongs to the process, not to the window. Without the reset, a test that ended
        // the program would make the next one look ended too.
        vui::resetTerminated();
        vwin::setInternetOverride(std::nullopt);
        // Nobody answers a login that a test reaches without meaning to: Exit.
        loginShown = 0;
        TAuthenitication::modalDriver = [this](TAuthenitication&) { ++loginShown; };
    }
    void TearDown() override
    {
        // The driver is static and its lambda holds this fixture's address, so it must go before
        // the fixture is destroyed.
        TAuthenitication::modalDriver = nullptr;
        // The window goes before the wait, so that whatever it logs while closing is in the file
        // before the next test notes its starting position.
        mf.reset();
        MsgBuffer().WaitDrained(std::chrono::seconds(5));
        vwin::clearClockOverride();
        vwin::setInternetOverride(std::nullopt);
        vui::resetTerminated();
    }

    // The lines are joined by CR LF with none after the last, and an empty list gives an empty
    // file. The file is closed when f goes out of scope, so the content is on disk before start()
    // reads it. A failed ASSERT here leaves only this helper; the test itself goes on.
    void writeFile(const QString& name, const QStringList& lines)
    {
        QFile f(root.path() + "/c/Vantoro/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join("\r\n").toUtf8());
    }
    QString host() const { return vtest::server().host; }
    QString port() const { return QString::number(vtest::server().port); }
    // Entry 0 is the "Application Start" line, so value(1) in the tests is the first message that
    // says how the start-up went.
    QStringList logLines() { return allLogLines().mid(logStart); }
    // Returns the whole log of the suite so far. A log that cannot be opened gives an empty list,
    // and a starting position taken from it is 0.
    static QStringList allLogLines()
    {
        MsgBuffer().WaitDrained(std::chrono::seconds(5));
        QFile f(logDir->path() + "/VantoroLog.txt");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        // Only the text after the first " ===> " is kept, so the expectations need not know what
        // stands before it. A line without that mark becomes an empty string but still counts as a
        // line, which keeps the positions right.
        for (const QString& l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            out << l.section(" ===> ", 1);
        return out;
    }
    void start()
    {
        // The new window is built before the old one is released, so a test that starts twice must
        // call mf.reset() in between or two windows exist for a moment.
        mf = std::make_unique<TMF>();
    }

    // The login answered by the reserved administrator.
    void answerLoginAsAdministrator()
    {
        // Setting a text from code moves no focus, so the exit handler is called by hand, and
        // before the password is entered, as it would run for a user. The counter lets the test
        // see that the login came exactly once.
        TAuthenitication::modalDriver = [this](TAuthenitication& f) {
            ++loginShown;
            f.CB3->setEditText(QStringLiteral("0000"));
            f.CB3Exit();
            f.Edit2->setText(adminPassword);
            f.SpeedButton1Click();
        };
    }

    // Kept in clear because it is needed twice: hashed for the operator's row and typed into the
    // login.
    static inline const QString adminPassword = QStringLiteral("s3cret");
    static TempDatabase* both;
    static TempDatabase* empty;
    int loginShown = 0;
    static QTemporaryDir* logDir;
    static QString previousDir;
    QTemporaryDir root;
    int logStart = 0;
    // Boxes add up for the length of a test. A test that starts a second window clears them first
    // if it wants to count only the new ones.
    vui::DialogRecorder boxes;
    // Declared after root and boxes, so it is destroyed before them.
    std::unique_ptr<TMF> mf;
};
TempDatabase* StartupTest::both = nullptr;
TempDatabase* StartupTest::empty = nullptr;
QTemporaryDir* StartupTest::logDir = nullptr;
QString StartupTest::previousDir;

// A missing file is reported both in a box and in the log, with different texts, while an
// incomplete file is only logged. The two blanks before "is not exist" belong to the compared
// text.
TEST_F(StartupTest, NoConfigurationFileEndsTheProgram)
{
    start();
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(boxes.texts(), QStringList{"VantoroIP File does not exist"});
    EXPECT_EQ(logLines(), (QStringList{"Vantoro Application Start",
                                       "configuration file C:\\Vantoro\\Vantoro.txt  is not exist"}));
    EXPECT_FALSE(mf->MyConnection1.connected());
}

TEST_F(StartupTest, KrmFileConnectsBothConnectionsToItsDatabase)
{
    // With both files present only KRM.txt counts.
    writeFile("Vantoro.txt", {"41.1.1.1", "nobody", "99", "", "1", "nothing"});
    // The lines are client name, workstation number, server, database, user and port. The number
    // stays text, so "07" keeps its zero when it is appended to table names, as in tempinv07, and
    // the blanks around the client name are dropped.
    writeFile("KRM.txt", {"  عميل  ", "07", host(), both->name(), vtest::server().user, port()});
    answerLoginAsAdministrator();
    start();
    EXPECT_FALSE(vui::terminated());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(loginShown, 1);
    EXPECT_EQ(mf->startupStage(), TMF::StartupStage::Done);
    EXPECT_EQ(mf->ClientName, QString::fromUtf8("عميل"));
    EXPECT_TRUE(mf->MyConnection1.connected());
    EXPECT_TRUE(mf->MyConnection2.connected());
    EXPECT_EQ(mf->MyConnection2.database, both->name());
    EXPECT_EQ(mf->GenxDataBase, both->name());
    EXPECT_EQ(mf->GenVTXDataBase, both->name());
    EXPECT_FALSE(mf->IsVudServer);
    EXPECT_EQ(mf->GenTempInvFileName, "tempinv07");
    EXPECT_EQ(mf->GentempTR, "temptktrequest07");
    EXPECT_EQ(mf->GenMmovement, "mmovement07");
    EXPECT_EQ(mf->GenPasswordField, "password50");

    // Company settings and their rules.
    EXPECT_EQ(mf->GenCompID, 172);
    EXPECT_EQ(mf->PrnOfficeName, QString::fromUtf8("شركة الاختبار"));
    // Underscores in the stored path stand for backslashes: 'C:_Air_Files' is read as
    // C:\Air\Files.
    EXPECT_EQ(mf->GenAirFilePath, "C:\\Air\\Files");
    EXPECT_EQ(mf->TRPrint, 2);
    EXPECT_TRUE(mf->GenOnHold);
    EXPECT_EQ(mf->GenxCurr, "LYD");                           // empty
    EXPECT_EQ(mf->Genxcurrname, QString::fromUtf8("دينار")); // NULL
    EXPECT_EQ(mf->GenxCurrMinor, " ");                       // a blank stays a blank
    EXPECT_EQ(mf->GenDecimalplaces, "0.000");                // 0 reads as three places
    EXPECT_EQ(mf->xplaces2, "0.00");
    EXPECT_EQ(mf->GenRFAccNo, "113011099");
    EXPECT_EQ(mf->SB1->panelText(0), QString::fromUtf8("شركة الاختبار"));
    EXPECT_EQ(mf->SB1->panelText(3), TMF::GetAppVersion());
    // The timer shows that the settings were accepted; when the company has none, it must stay
    // off.
    EXPECT_TRUE(mf->Timer1->isActive());

    // After the login: the operator, the chart defaults and the rights.
    EXPECT_EQ(mf->SB1->panelText(9), "0000");
    EXPECT_EQ(mf->windowTitle(), "KRM0   -   " + both->name());
    EXPECT_EQ(mf->GenAccLevel, 6);
    EXPECT_EQ(mf->GenClientCode, "113");
    EXPECT_EQ(mf->OperatorLevel, 4);  // "0000" at start-up, whatever his row says
    for (const QString& name : mf->menuItemNames())
        EXPECT_TRUE(mf->menuItemEnabled(name)) << name.toStdString();
    EXPECT_TRUE(mf->IsVantoroAdmin);
    EXPECT_FALSE(mf->CanRFCash);
    EXPECT_TRUE(mf->menuItem("N70")->isVisible());
    // Only the dates are compared, because the second reading is taken later than the first.
    EXPECT_EQ(mf->ServerDate.date(), mf->GetServerDateTime().date());
}

// A set-up that cannot start the program ends it with a log line that says
// what is wrong and a non-zero exit code, before anything is connected.
TEST_F(StartupTest, BrokenConfigurationEndsTheProgramWithAReason)
{
    const struct {
        const char* file;
        QStringList lines;
        QString log;
    } cases[] = {
        {"KRM.txt", {"c", "01", "   ", "db", "user", "3306"},
         "configuration file C:\\Vantoro\\KRM.txt is incomplete: no server (line 3)"},
        {"KRM.txt", {"c", "01", "host", "", "user"},
         "configuration file C:\\Vantoro\\KRM.txt is incomplete: no database (line 4)"},
        {"KRM.txt", {"c", "01", "host", "db"}, "configuration file C:\\Vantoro\\KRM.txt is incomplete: no user (line 5)"},
        {"Vantoro.txt", {}, "configuration file C:\\Vantoro\\Vantoro.txt is incomplete: no server (line 1), no user (line 2)"},
        {"Vantoro.txt", {" ", "", "01"},
         "configuration file C:\\Vantoro\\Vantoro.txt is incomplete: no server (line 1), no user (line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log.toStdString());
        // KRM.txt wins when both files exist, so one left from an earlier pass would hide the
        // Vantoro.txt cases.
        QFile::remove(root.path() + "/c/Vantoro/KRM.txt");
        writeFile(QString::fromLatin1(c.file), c.lines);
        // The position is taken anew for each case; otherwise value(1) would keep returning the
        // message of the first one.
        logStart = allLogLines().size();
        vui::resetTerminated();
        start();
        EXPECT_TRUE(vui::terminated());
        EXPECT_EQ(mf->startupExitCode(), 1);
        // The reason goes to the log alone; no box may wait for an answer.
        EXPECT_TRUE(boxes.texts().isEmpty());
        EXPECT_FALSE(mf->MyConnection1.connected());
        EXPECT_EQ(mf->startupStage(), TMF::StartupStage::Ended);
        // value(1) gives an empty string when there is no such line, so a missing message fails
        // the comparison instead of reading past the list.
        EXPECT_EQ(logLines().value(1), c.log);
        mf.reset();
    }
    QFile::remove(root.path() + "/c/Vantoro/KRM.txt");

    // A file that cannot be read (here a folder by that name).
    QFile::remove(root.path() + "/c/Vantoro/Vantoro.txt");
    // A folder exists under the expected name but cannot be opened as a file, which separates
    // "cannot be read" from "is not exist" without relying on file permissions.
    ASSERT_TRUE(QDir().mkpath(root.path() + "/c/Vantoro/Vantoro.txt"));
    logStart = allLogLines().size();
    vui::resetTerminated();
    start();
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(mf->startupExitCode(), 1);
    // Only the beginning is compared; the reason after the colon is left open and printed if the
    // check fails.
    EXPECT_TRUE(logLines().value(1).startsWith("configuration file C:\\Vantoro\\Vantoro.txt cannot be read: "))
        << logLines().value(1).toStdString();
    mf.reset();
    QDir(root.path() + "/c/Vantoro/Vantoro.txt").removeRecursively();
}

// Blanks around the values, as an editor may leave them, are no part of them.
TEST_F(StartupTest, BlanksAroundConfigurationValuesAreTrimmed)
{
    // Vantoro.txt has another order than KRM.txt: server, user, workstation number, a line these
    // tests leave empty or fill with "ignored", port and database. Here the server, user, port and
    // database carry extra blanks.
    writeFile("Vantoro.txt", {host() + "  ", vtest::server().user + " ", "01", "", " " + port(), both->name() + " "});
    start();
    EXPECT_EQ(mf->MainServer, host());
    EXPECT_EQ(mf->MyConnection1.database, both->name());
    EXPECT_TRUE(mf->MyConnection1.connected());
    // The default driver signs nobody in, yet the code stays 0: a login that is not completed is
    // no failed set-up.
    EXPECT_EQ(mf->startupExitCode(), 0);
}

TEST_F(StartupTest, BadPortsAndUnreachableServersShowTheErrorAndKeepTheWindow)
{
    // The port is the last line of KRM.txt. Text that is not a number is reported in a box and
    // stops the start-up, but the window stays, unlike the incomplete files that end the program.
    writeFile("KRM.txt", {"c", "01", "127.0.0.1", both->name(), "vantoro", "abc"});
    start();
    EXPECT_EQ(boxes.texts(), QStringList{"'abc' is not a valid integer value"});
    EXPECT_FALSE(vui::terminated());
    EXPECT_EQ(mf->startupStage(), TMF::StartupStage::Ended);
    // Both the window and the recorded boxes have to go before the second start, or the count of
    // one box below would include the first error.
    mf.reset();
    boxes.clear();

    // An empty port means 3306, where the test server does not listen.
    writeFile("KRM.txt", {"c", "01", "127.0.0.1", both->name(), "vantoro", "  "});
    start();
    EXPECT_EQ(mf->MainPort, "3306");
    EXPECT_EQ(mf->MyConnection1.port, 3306);
    EXPECT_EQ(mf->MyConnection2.port, 3306);
    // Only the number and the type of the boxes are checked, since the text of a connection error
    // is not fixed here.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Error);
    EXPECT_FALSE(vui::terminated());
    EXPECT_FALSE(mf->MyConnection1.connected());
}

TEST_F(StartupTest, VantoroFileWithOwnCompanyDatabase)
{
    writeFile("Vantoro.txt", {host(), vtest::server().user, "05", "ignored", port(), both->name()});
    QStringList operators;
    // The lambda refers to the local list, which is valid because the login runs inside start(),
    // before this test returns. It reads the offered operators first and then presses Exit.
    TAuthenitication::modalDriver = [&](TAuthenitication& f) {
        for (int i = 0; i < f.CB3->count(); ++i)
            operators << f.CB3->itemText(i);
        f.SpeedButton2Click();
    };
    start();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    // The login showed the operators of the operators database; its Exit
    // ended the program before the rest of the start-up.
    EXPECT_EQ(operators, QStringList{"0000"});
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(mf->startupStage(), TMF::StartupStage::Ended);
    // Still 0, although the accounts are in the database: the chart level is read only after a
    // completed login. The company number checked below is already set, so the settings are read
    // before it.
    EXPECT_EQ(mf->GenAccLevel, 0);
    EXPECT_EQ(mf->MyConnection1.database, both->name());
    // A name that does not begin with "qorv" holds the operators' tables too.
    EXPECT_EQ(mf->MyConnection2.database, both->name());
    // This name stays "vtx" although the operators connection uses the company database; with
    // KRM.txt both hold the company's name.
    EXPECT_EQ(mf->GenVTXDataBase, "vtx");
    EXPECT_EQ(mf->GenTempCompromise, "tempcompromise05");
    EXPECT_EQ(mf->GenCompID, 172);
}

TEST_F(StartupTest, VantoroFileWithoutCompanyNameUsesTheYearAndEndsWhenItCannotConnect)
{
    // The database name takes the last two digits of the year, so the clock is fixed: 2025 gives
    // qorvantoro25 in whatever year the test runs.
    vwin::setClockOverride(QDateTime(QDate(2025, 6, 1), QTime(10, 0), Qt::UTC));
    // The blank on the last line is trimmed to nothing, which counts as no company name.
    writeFile("Vantoro.txt", {host(), vtest::server().user, "01", "", port(), " "});
    start();
    EXPECT_EQ(mf->GenxDataBase, "qorvantoro25");
    // The derived name begins with "qorv", so the operators connection is pointed at "vtx".
    EXPECT_EQ(mf->MyConnection2.database, "vtx");
    // qorvantoro25 does not exist on the test server: the program ends
    // without a box, but with a log line and a non-zero exit code.
    EXPECT_TRUE(vui::terminated());
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(mf->startupExitCode(), 1);
    const QString log = logLines().value(1);
    // The line must name database, server, port and user. What follows the last colon is left
    // open, and the password must not appear anywhere in it.
    EXPECT_TRUE(log.startsWith(QStringLiteral("cannot connect to the company database qorvantoro25 on %1:%2 as %3: ")
                                   .arg(host(), port(), vtest::server().user)))
        << log.toStdString();
    EXPECT_FALSE(log.contains(vtest::server().password));
}

// A password file that others may read is not used, and the log says why.
TEST_F(StartupTest, PasswordFileReadableByOthersIsRefusedWithALogLine)
{
    // The environment takes precedence over the password file, so the variable has to be gone for
    // the file to be looked at.
    const QByteArray saved = qgetenv("VANTORO_DB_PASSWORD");
    qunsetenv("VANTORO_DB_PASSWORD");
    QFile pwd(root.path() + "/c/Vantoro/Vantoro.pwd");
    ASSERT_TRUE(pwd.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pwd.write(vtest::server().password.toUtf8() + "\n");
    pwd.close();
    // Read permission for others is the only right beyond the owner's, so this single bit is what
    // causes the refusal.
    pwd.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    writeFile("Vantoro.txt", {host(), vtest::server().user, "01", "", port(), both->name()});
    start();
    // Restored right after the start and before the checks, because the later tests of the suite
    // connect with it.
    qputenv("VANTORO_DB_PASSWORD", saved);
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(mf->startupExitCode(), 1);
    const QStringList log = logLines();
    EXPECT_TRUE(log.contains("password file C:\\Vantoro\\Vantoro.pwd is not used: others than its owner may read "
                             "or change it (chmod 600)"))
        << log.join(" | ").toStdString();
    // The refusal must not give away the password it declined to use, on whichever line.
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(vtest::server().password));
    pwd.remove();
}

TEST_F(StartupTest, HostedServerWithoutInternetEndsBeforeConnecting)
{
    // Simulates a workstation without internet, so the result does not depend on the network of
    // the machine running the test.
    vwin::setInternetOverride(false);
    writeFile("Vantoro.txt", {"41.208.1.1", "u", "01", "", "3306", "qorvx"});
    start();
    // This server address is recognised as the hosted one, unlike the server in the KRM test. The
    // internet check applies to it and comes before the connection, so nothing is contacted.
    EXPECT_TRUE(mf->IsVudServer);
    EXPECT_TRUE(vui::terminated());
    ASSERT_EQ(boxes.texts().size(), 1);
    // The order "\n\r" and the 17 blanks before the address are part of the text.
    EXPECT_EQ(boxes.texts()[0], QString::fromUtf8("لا يمكن الوصول الى الخادم الرئيسي") + "\n\r" +
                                    QString(17, ' ') + "41.208.1.1");
    EXPECT_EQ(logLines().value(1), "Vantoro can not access Server or internet disconnected !");
    EXPECT_FALSE(mf->MyConnection1.connected());
}

TEST_F(StartupTest, EmptyCompanySettingsStopTheStartup)
{
    // The database exists and can be connected to, but its geninfo table has no row, so the
    // start-up gets as far as the settings and stops there.
    writeFile("Vantoro.txt", {host(), vtest::server().user, "01", "", port(), empty->name()});
    start();
    // The program is not ended in this case: the window stays open behind the error box with its
    // start-up stopped.
    EXPECT_FALSE(vui::terminated());
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("لا يوجد بيانات للشركة")});
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Error);
    EXPECT_EQ(logLines().value(1), "geninfo Have No Data.");
    EXPECT_EQ(mf->startupStage(), TMF::StartupStage::Ended);
    EXPECT_FALSE(mf->Timer1->isActive());
}

TEST_F(StartupTest, SharedOperatorsDatabaseIsReachedAtTheSettingsQuery)
{
    // "qorv..." puts the operators connection on "vtx". When the test server
    // has no such database, start-up stops with the database error told in
    // Arabic; the log keeps the server's own text, which names "vtx".
    TempDatabase company(TempDatabase::Company, QStringLiteral("qorv"));
    // The result depends on the test server, so a connection of its own first asks the server's
    // catalogue whether "vtx" exists.
    vdb::Connection probe;
    vtest::configure(probe);
    vdb::Query q(probe);
    q.add("select count(*) as c from information_schema.SCHEMATA where SCHEMA_NAME = 'vtx'");
    q.open();
    const bool vtxExists = q.field("c").asInteger() > 0;

    writeFile("Vantoro.txt", {host(), vtest::server().user, "01", "", port(), company.name()});
    start();
    // The company connection is already open at this point, so the failure can only come from the
    // operators' side.
    EXPECT_TRUE(mf->MyConnection1.connected());
    EXPECT_EQ(mf->MyConnection2.database, "vtx");
    // With a "vtx" of its own the test server's settings may reach the
    // login, which nobody answers here: either way no operator is signed in.
    EXPECT_EQ(mf->startupStage(), TMF::StartupStage::Ended);
    if (!vtxExists) {
        EXPECT_FALSE(vui::terminated());
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("حدث خطأ في قاعدة البيانات ولم تكتمل العملية (رمز الخطأ 1049)")});
        // The box shows just the error number, 1049 for an unknown database; the name has to be
        // found in the log.
        EXPECT_TRUE(logLines().join(QLatin1Char('\n')).contains(QLatin1String("vtx")))
            << logLines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(StartupRules, OperatorsDatabaseFollowsTheCompanyName)
{
    // The rule looks for "qorv" at the start, after leading blanks and with exact case. So "
    // qorvx" leads to "vtx", while "qor" is too short and "qorV1" and "Qorvantoro25" differ in
    // case; these keep their own name.
    const struct {
        const char* company;
        const char* operators;
    } cases[] = {
        {"qorvantoro25", "vtx"}, {"  qorvx", "vtx"}, {"krm2024", "krm2024"},
        {"Qorvantoro25", "Qorvantoro25"}, {"qor", "qor"}, {"qorV1", "qorV1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OperatorsDatabaseFor(c.company), c.operators) << c.company;
}

// The caller asks for a number of lines and gets a list of exactly that size, so it can index it
// without checking. Two lines read and six wanted gives four empty strings at the end; a file that
// does not exist gives only empty ones. CR LF and a bare LF both end a line.
TEST(StartupRules, ConfigurationLinesMissingAtTheEndReadAsEmpty)
{
    QTemporaryDir d;
    QFile f(d.path() + "/x.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\r\nb\n");
    f.close();
    EXPECT_EQ(ReadConfigLines(f.fileName(), 6), (QStringList{"a", "b", "", "", "", ""}));
    EXPECT_EQ(ReadConfigLines(d.path() + "/none.txt", 2), (QStringList{"", ""}));
}

TEST(StartupRules, ChartDefaultsByDepth)
{
    vtest::ensureApp();
    QTemporaryDir root;
    qputenv("VANTORO_ROOT", root.path().toUtf8());
    vui::DialogRecorder boxes;
    TMF mf; // no configuration: ends at once, the fields stay usable
    // The constructor found no file and ended the program; the flag is cleared so that later tests
    // do not inherit it.
    vui::resetTerminated();
    // Level 6 matches a chart whose deepest account has nine digits, such as 111011001.
    mf.SetChartDefaults(6);
    EXPECT_EQ((QStringList{mf.GenClientCode, mf.GenVendorCode, mf.GenCashAcc, mf.GenBankAcc,
                           mf.GenPettyCashCode, mf.GenMIChequeCollect, mf.allowediscountAccNo}),
              (QStringList{"113", "211", "111", "112", "115", "42002", "51001"}));
    EXPECT_EQ(mf.MaxAccNoLength, 9);
    mf.SetChartDefaults(5);
    EXPECT_EQ((QStringList{mf.GenClientCode, mf.GenVendorCode, mf.GenCashAcc, mf.GenBankAcc,
                           mf.GenPettyCashCode, mf.GenMIChequeCollect, mf.allowediscountAccNo}),
              (QStringList{"1103", "2101", "1101", "1102", "110403", "4205", "5101"}));
    // There are no defaults for level 4. The values of level 5 set just before must be cleared,
    // not kept.
    mf.SetChartDefaults(4);
    EXPECT_TRUE(mf.GenClientCode.isEmpty());
    EXPECT_TRUE(mf.GenCashAcc.isEmpty());
    EXPECT_EQ(mf.MaxAccNoLength, 0);

    // The server's date is the workstation's UTC clock plus two hours.
    vwin::setClockOverride(QDateTime(QDate(2025, 3, 15), QTime(23, 30), Qt::UTC));
    // 23:30 on the 15th plus two hours passes midnight, so both the day and the time change. The
    // window has no connection here, so the time does not come from the database server.
    EXPECT_EQ(mf.GetServerDateTime().toString("yyyy-MM-dd hh:mm:ss"), "2025-03-16 01:30:00");
    vwin::clearClockOverride();
    EXPECT_EQ(TMF::GetAppVersion(), "1.00");
}

TEST(StartupRules, VisualStyleFromTheIniFile)
{
    vtest::ensureApp();
    QTemporaryDir root;
    qputenv("VANTORO_ROOT", root.path().toUtf8());
    vui::DialogRecorder boxes;
    TMF mf;
    vui::resetTerminated();
    QFile::remove(vwin::programIniPath());
    // Both start as false, so the true values checked below can only come from the defaults used
    // without an ini file.
    mf.xxApplyMenus = mf.xxApplyDialogs = false;
    mf.SetStyleFromINIFile();
    EXPECT_EQ(mf.xxStyleName, "Windows");
    EXPECT_TRUE(mf.xxApplyMenus);
    EXPECT_TRUE(mf.xxApplyDialogs);
    {
        // The block matters: QSettings writes its values out at the latest when it is destroyed,
        // and that must happen before the file is read below.
        QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
        ini.setValue("AppStyle/StyleName", "Fusion");
        ini.setValue("AppStyle/ApplyMenus", true);
    }
    mf.xxApplyMenus = mf.xxApplyDialogs = false;
    mf.SetStyleFromINIFile();
    EXPECT_EQ(mf.xxStyleName, "Fusion");
    EXPECT_TRUE(mf.xxApplyMenus);
    // ApplyDialogs was not written. Once the file exists, a missing key reads as false, whereas
    // with no file at all both flags are true.
    EXPECT_FALSE(mf.xxApplyDialogs);
    QFile::remove(vwin::programIniPath());
    QListWidget list;
    mf.GetStylesName(&list);
    // Windows and Fusion are built into Qt, so at least two names are expected on each platform.
    EXPECT_GE(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), "Windows");
}

TEST(StartupRules, PasswordFileMustBePrivate)
{
    QTemporaryDir root;
    qputenv("VANTORO_ROOT", root.path().toUtf8());
    const QByteArray saved = qgetenv("VANTORO_DB_PASSWORD");
    qunsetenv("VANTORO_DB_PASSWORD");
    QDir().mkpath(root.path() + "/c/Vantoro");
    QFile f(root.path() + "/c/Vantoro/Vantoro.pwd");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("s3cret\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(TMF::InstallationPassword(), "s3cret");
    // The content is unchanged, so the empty result comes from the added permission alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_EQ(TMF::InstallationPassword(), "");
    // The file is still refused at this point, so the value can only come from the environment,
    // which takes precedence.
    qputenv("VANTORO_DB_PASSWORD", "fromenv");
    EXPECT_EQ(TMF::InstallationPassword(), "fromenv");
    // A null array means the variable was not set at all, which is different from set but empty.
    // Each case is put back as it was.
    if (saved.isNull())
        qunsetenv("VANTORO_DB_PASSWORD");
    else
        qputenv("VANTORO_DB_PASSWORD", saved);
}

} // namespace
