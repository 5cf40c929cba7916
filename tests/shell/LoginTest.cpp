// The login and the profile completion over a real operators database: the
// boxes typed into key by key, the checks of the login, the operator context
// it leaves in the main window, the rights at start-up and after a logout,
// and the profile form.
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/win/Desktop.h"
#include "platform/win/Win.h"
#include "shell/Authenitication.h"
#include "shell/Login.h"
#include "shell/Reminder.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/MailSecrets.h"
#include "shell/UserInfo.h"
#include "shell/core/Passwords.h"
#include "support/FormTesting.h"
#include "support/PasswordWaits.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

using vtest::TempDatabase;

namespace {

const QString adminPassword = QStringLiteral("Adm1n");
const QString clerkPassword = QString::fromUtf8("سر1Ab");  // Arabic and Latin letters
const QString managerPassword = QStringLiteral("manager");
const QString newPassword = QStringLiteral("welcome");

class LoginTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TempDatabase(TempDatabase::Both, QStringLiteral("login")); }
    static void TearDownTestSuite() { delete db; }

    void SetUp() override
    {
        mw = std::make_unique<vtest::MainWindow>(db->name());
        MF->PrnOfficeName = QString::fromUtf8("شركة السفر");
        MF->SB1->setPanelText(9, QString());
        MF->SB1->setPanelText(6, QString());
        db->reset();
        exec(QString::fromUtf8("insert into branches (bid, bname) values (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي'),"
                               " (99, 'الادارة العامة')"));
        // number, name, password, level, sign, own branch, mobile, e-mail, workstation
        addOperator("0000", "مدير النظام", adminPassword, 4, "AD", "1", "0910000000", "admin@x.ly", "WS0");
        addOperator("0001", "أحمد علي", clerkPassword, 3, "AA", "1", "0911111111", "ahmed@x.ly", "WS1");
        addOperator("0002", "سالم محمد", managerPassword, 4, "SM", "2", "0922222222", "salem@x.ly", "WS2");
        addOperator("0003", "خالد عمر", newPassword, 2, "KO", "2", "", "khaled@x.ly", "WS3");
        addOperator("0004", "فرج سالم", newPassword, 1, "FS", "1", "0944444444", "faraj@x.ly", "WS4");
        exec(QStringLiteral("update login set emailpass = %1 where userid = '0003'")
                 .arg(quoted(ScrambleText(QStringLiteral("mailSecret"), ScrambleSeed))));
        QFile::remove(vwin::programIniPath());
        // A modal form that a test does not answer closes at once (the login
        // by Exit, the profile without saving) instead of waiting for a person.
        TAuthenitication::modalDriver = [](TAuthenitication&) {};
        TUserInfo::modalDriver = [](TUserInfo&) {};
        // The waits after failed logins are recorded and pass at once.
        waits.clear();
        vtest::recordPasswordWaits(db->name(), &waits);
    }
    void TearDown() override
    {
        TAuthenitication::modalDriver = nullptr;
        TUserInfo::modalDriver = nullptr;
        TAuthenitication::newPasswordPrompt = nullptr;
        passwords::setWait({});
        if (form)
            delete form.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mw.reset();
        vui::resetTerminated();
        QFile::remove(vwin::programIniPath());
    }

    static QString quoted(const QString& text)
    {
        vdb::Connection c;
        vtest::configure(c, db->name());
        return c.quote(text);
    }
    static void exec(const QString& sql) { vtest::exec(db->name(), sql); }
    // The first column of the first row as the server wrote it.
    static QString value(const QString& sql) { return vtest::rows(db->name(), sql).value(0); }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }
    static int count(const QString& sql) { return value(sql).toInt(); }
    // The operator's stored mail password is sealed: neither the text typed
    // nor its old scramble, and it opens to the text typed.
    static void expectMailPasswordSealed(const char* userid, const QString& typed)
    {
        const QString stored = value(QStringLiteral("select emailpass from login where userid = '%1'").arg(userid));
        EXPECT_TRUE(mailsecrets::isSealed(stored)) << userid << " " << stored.toStdString();
        EXPECT_NE(stored, typed);
        EXPECT_NE(stored, ScrambleText(typed, ScrambleSeed));
        EXPECT_EQ(mailsecrets::open(MF->MyConnection2, stored), std::optional<QString>(typed)) << userid;
        EXPECT_EQ(login::ReadProfile(MF->MyConnection2, QString::fromLatin1(userid)).emailpass, typed) << userid;
    }
    static void addOperator(const char* id, const char* name, const QString& password, int level, const char* sign,
                            const char* office, const char* tel, const char* email, const char* pc)
    {
        vdb::Connection c;
        vtest::configure(c, db->name());
        vdb::Query q(c);
        q.add("insert into login (userid, username, password50, userlevel, usersign, officeid, tel, email, pcname)"
              " values (:id, :name, :hash, :level, :sign, :office, :tel, :email, :pc)");
        q.bind("id", QString::fromUtf8(id))
            .bind("name", QString::fromUtf8(name))
            .bind("hash", login::SHA1Hex(password))
            .bind("level", level)
            .bind("sign", QString::fromUtf8(sign))
            .bind("office", QString::fromUtf8(office).toInt())
            .bind("tel", QString::fromUtf8(tel))
            .bind("email", QString::fromUtf8(email))
            .bind("pc", QString::fromUtf8(pc));
        q.exec();
    }
    // A rights row for the current database with the given columns granted.
    static void grant(const QString& user, const QList<int>& columns)
    {
        exec(QStringLiteral("insert into userights (userid, xdatabase) values ('%1', '%2')").arg(user, db->name()));
        for (int c : columns)
            exec(QStringLiteral("update userights set A%1 = 1 where userid = '%2'").arg(c).arg(user));
    }

    static void type(QWidget* box, const QString& text) { vtest::type(box, text); }
    static void activate(QWidget* w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Chooses a branch from the list by keyboard, as a person does.
    static void chooseBranch(TAuthenitication& f, const QString& bid)
    {
        f.ComboBox4->setFocus();
        QTest::keyClick(f.ComboBox4, Qt::Key_Home);
        for (int i = 0; i < f.ComboBox4->count() && f.ComboBox4->currentText() != bid; ++i)
            QTest::keyClick(f.ComboBox4, Qt::Key_Down);
        ASSERT_EQ(f.ComboBox4->currentText(), bid);
    }
    // Branch, number, Enter, password, Enter.
    static void loginAs(TAuthenitication& f, const QString& bid, const QString& number, const QString& password)
    {
        activate(&f);
        chooseBranch(f, bid);
        QTest::keyClick(f.ComboBox4, Qt::Key_Return);
        ASSERT_TRUE(f.CB3->hasFocus());
        type(f.CB3, number);
        QTest::keyClick(f.CB3, Qt::Key_Return);
        ASSERT_TRUE(f.Edit2->hasFocus());
        f.Edit2->clear();
        type(f.Edit2, password);
        QTest::keyClick(f.Edit2, Qt::Key_Return);
    }
    // The login form of this test, shown as a window of its own.
    TAuthenitication& openLogin()
    {
        form = new TAuthenitication(MF);
        activate(form);
        return *form;
    }
    // The logout of the main window with the next operator answering the login.
    void logoutAndLogin(const QString& bid, const QString& number, const QString& password)
    {
        TAuthenitication::modalDriver = [=](TAuthenitication& f) { loginAs(f, bid, number, password); };
        MF->MenuItemClick("A5");
    }
    QStringList enabledItems() const
    {
        QStringList out;
        for (const QString& n : MF->menuItemNames())
            if (MF->menuItemEnabled(n))
                out << n;
        return out;
    }

    static TempDatabase* db;
    QList<int> waits;
    std::unique_ptr<vtest::MainWindow> mw;
    vui::DialogRecorder boxes;
    QPointer<TAuthenitication> form;
};
TempDatabase* LoginTest::db = nullptr;

TEST(LoginRules, PasswordDigest)
{
    // FIPS 180 test vectors, and digests computed apart from the program (a
    // Python hashlib over the text's cp1256 bytes): an Arabic password of the
    // earlier program's workstations must keep matching its stored digest.
    EXPECT_EQ(login::SHA1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(login::SHA1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(login::SHA1Hex("admin"), "d033e22ae348aeb5660fc2140aec35850c4da997");
    EXPECT_EQ(login::SHA1Hex(QString::fromUtf8("سر")), "a175ba14b5d58ade12f6d0020d051fa52d247704");
    EXPECT_EQ(login::SHA1Hex(QString::fromUtf8("كلمة")), "c149d7d2a0567078deb268703af9d2726dc1e1a7");
    EXPECT_EQ(login::SHA1Hex(QString::fromUtf8("سر123")), "78d7244a654274cacedc17f051b489d79feb259e");
    EXPECT_EQ(login::Windows1256Bytes(QString::fromUtf8("سر")), QByteArray("\xd3\xd1"));
    // Outside the code page: the UTF-8 bytes.
    EXPECT_EQ(login::SHA1Hex(QString::fromUtf8("Ünï")), "8e099b867a5bfebc77bcccca0a620dc17820a460");
    EXPECT_TRUE(login::PasswordMatches("Secret", login::SHA1Hex("Secret")));
    EXPECT_FALSE(login::PasswordMatches("secret", login::SHA1Hex("Secret")));
    EXPECT_FALSE(login::PasswordMatches("Secret", login::SHA1Hex("Secret").toUpper()));
    EXPECT_FALSE(login::PasswordMatches("Secret", ""));
}

TEST(LoginRules, BranchRule)
{
    const struct {
        const char* userid;
        int level;
        const char* own;
        const char* chosen;
        bool allowed;
    } cases[] = {
        {"0001", 3, "1", "1", true},  {"0001", 3, "1", "2", false}, {"0001", 1, "2", "2", true},
        {"0001", 3, "", "", false},   {"0002", 4, "2", "1", true},  {"0000", 1, "1", "99", true},
    };
    for (const auto& c : cases) {
        login::OperatorRow op;
        op.userid = c.userid;
        op.userlevel = c.level;
        op.officeid = c.own;
        EXPECT_EQ(login::BranchAllowed(op, c.chosen), c.allowed) << c.userid << " " << c.level << " " << c.chosen;
    }
}

TEST_F(LoginTest, ListsFilledAtShowing)
{
    TAuthenitication& f = openLogin();
    EXPECT_EQ(f.Label5->text(), QString::fromUtf8("شركة السفر"));
    EXPECT_EQ(MF->SB1->panelText(3), TMF::GetAppVersion());
    EXPECT_EQ(f.ComboBox4->count(), 3);
    EXPECT_EQ(f.ComboBox4->currentText(), "1");
    EXPECT_EQ(f.ComboBox5->currentText(), QString::fromUtf8("الفرع الرئيسي"));
    EXPECT_EQ(f.CB3->count(), 5);
    EXPECT_EQ(f.CB3->itemText(2), "0002");
    EXPECT_EQ(f.CB1->itemText(2), QString::fromUtf8("سالم محمد"));
    // No operator's digest is loaded into the form.
    for (int i = 0; i < f.CB2->count(); ++i)
        EXPECT_TRUE(f.CB2->itemText(i).isEmpty()) << i;
    EXPECT_EQ(f.CB4->itemText(2), "4");
    EXPECT_EQ(f.ComboBox1->itemText(2), "SM");
    EXPECT_EQ(f.ComboBox6->itemText(2), "2");
    EXPECT_TRUE(f.CB3->currentText().isEmpty());
    EXPECT_TRUE(f.CB3->hasFocus());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();

    // A position chosen in one list is chosen in all, branches in pairs.
    f.CB1->setCurrentIndex(3);
    emit f.CB1->activated(3);
    EXPECT_EQ(f.CB3->currentText(), "0003");
    EXPECT_EQ(f.ComboBox1->currentText(), "KO");
    EXPECT_TRUE(f.CB2->currentText().isEmpty());
    chooseBranch(f, "99");
    EXPECT_EQ(f.ComboBox5->currentText(), QString::fromUtf8("الادارة العامة"));
}

TEST_F(LoginTest, RightAndWrongPasswords)
{
    TAuthenitication& f = openLogin();
    const struct {
        const char* number;
        QString password;
        const char* message;
    } refused[] = {
        {"0001", QString::fromUtf8("سر1ab"), "كلمة المرور غير صحيحة"},  // another letter case
        {"0001", managerPassword, "كلمة المرور غير صحيحة"},            // another operator's password
        {"0009", clerkPassword, "يجب تحديد اسم المشغل"},               // no such operator
        {"0001", QString(), "يجب تحديد كلمة المرور"},
    };
    for (const auto& r : refused) {
        boxes.clear();
        f.CB3->setEditText(QString());
        loginAs(f, "1", r.number, r.password);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(r.message)}) << r.number;
        EXPECT_EQ(boxes.boxes().value(0).type, vui::MsgType::Error);
        if (!r.password.isEmpty() && r.number != QLatin1String("0009")) {
            EXPECT_TRUE(f.Edit2->text().isEmpty());  // a wrong password is cleared
        }
        EXPECT_FALSE(f.loggedIn());
        EXPECT_TRUE(f.isVisible());
    }
    EXPECT_EQ(MF->OperatorIDNo, "0001");  // as the test fixture set it: nothing was taken over
    EXPECT_TRUE(MF->SB1->panelText(9).isEmpty());

    boxes.clear();
    f.CB3->setEditText(QString());
    loginAs(f, "1", "0001", clerkPassword);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(f.loggedIn());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(MF->OperatorIDNo, "0001");
    EXPECT_EQ(MF->OperatorLevel, 3);
    EXPECT_EQ(MF->GenUserSign, "AA");
    EXPECT_EQ(MF->GenOfficeID, 1);
    EXPECT_EQ(MF->GenBranchName, QString::fromUtf8("الفرع الرئيسي"));
    EXPECT_EQ(MF->SB1->panelText(9), "0001");
    EXPECT_EQ(MF->SB1->panelText(6), QString::fromUtf8("أحمد علي"));
    EXPECT_EQ(MF->SB2->panelText(5), QString::fromUtf8("الفرع الرئيسي"));
    EXPECT_EQ(MF->SB2->panelText(3), "35");
    EXPECT_EQ(MF->windowTitle(), "KRM0   -   " + db->name());
    EXPECT_FALSE(MF->menuItem("AA5")->isVisible());

    // The postings now run for this operator, on the company database.
    const QString places = MF->GenDecimalplaces;
    MF->GenDecimalplaces = QStringLiteral("0.0000");
    const core::Context& ctx = MF->context();
    EXPECT_EQ(ctx.connection, &MF->MyConnection1);
    EXPECT_EQ(ctx.operatorId, "0001");
    EXPECT_EQ(ctx.operatorNo(), 1);
    EXPECT_EQ(ctx.userSign, "AA");
    EXPECT_EQ(ctx.operatorLevel, 3);
    EXPECT_EQ(ctx.officeId, 1);
    EXPECT_EQ(ctx.compId, 35);
    EXPECT_EQ(ctx.localCurrency, MF->GenxCurr);
    EXPECT_EQ(ctx.places, 4);
    MF->GenDecimalplaces = places;
}

TEST_F(LoginTest, PasswordsAreCheckedAgainstTheSlowDigestFirstAndAnOldRowGetsOneAtItsLogin)
{
    const auto passhash = [](const char* userid) {
        return value(QStringLiteral("select coalesce(passhash, '') from login where userid = '%1'").arg(userid));
    };
    // Salted: two operators with one password keep two digests.
    EXPECT_NE(passwords::slowHash(newPassword), passwords::slowHash(newPassword));
    EXPECT_TRUE(passwords::slowHashMatches(newPassword, passwords::slowHash(newPassword)));
    EXPECT_FALSE(passwords::slowHashMatches(QStringLiteral("welcomE"), passwords::slowHash(newPassword)));
    EXPECT_TRUE(passwords::slowHash(newPassword).startsWith(QLatin1String("$argon2id$")));

    // 0001 has the SHA-1 digest alone, as older workstations wrote it: a
    // wrong password gives it nothing, the right one its slow digest.
    ASSERT_TRUE(passhash("0001").isEmpty());
    TAuthenitication& f = openLogin();
    loginAs(f, "1", "0001", QStringLiteral("wrong"));
    EXPECT_FALSE(f.loggedIn());
    EXPECT_TRUE(passhash("0001").isEmpty());
    f.CB3->setEditText(QString());
    loginAs(f, "1", "0001", clerkPassword);
    ASSERT_TRUE(f.loggedIn());
    EXPECT_TRUE(passwords::slowHashMatches(clerkPassword, passhash("0001")));
    // ... and loses the unsalted digest, which nothing reads any more.
    EXPECT_EQ(value("select coalesce(password50, '-') from login where userid = '0001'"), "-");

    // A row with the slow digest alone (no SHA-1 digest): checked by it.
    exec(QStringLiteral("update login set password50 = NULL, passhash = %1 where userid = '0002'")
             .arg(quoted(passwords::slowHash(QStringLiteral("manager-2026")))));
    const struct {
        QString password;
        passwords::Check result;
    } cases[] = {
        {QStringLiteral("manager-2026"), passwords::Check::Right},
        {managerPassword, passwords::Check::Wrong},
        {QString(), passwords::Check::Wrong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passwords::check(MF->MyConnection2, "0002", c.password), c.result) << c.password.toStdString();
    EXPECT_EQ(passwords::check(MF->MyConnection2, "0009", newPassword), passwords::Check::NoSuchOperator);

    // An unsalted digest written into a row that has the slow one lets
    // nothing in and changes nothing.
    const QString digest = passhash("0001");
    exec(QStringLiteral("update login set password50 = '%1' where userid = '0001'").arg(login::SHA1Hex("planted-1")));
    EXPECT_EQ(passwords::check(MF->MyConnection2, "0001", "planted-1"), passwords::Check::Wrong);
    EXPECT_EQ(passwords::check(MF->MyConnection2, "0001", clerkPassword), passwords::Check::Right);
    EXPECT_EQ(passhash("0001"), digest);

    // A changed password leaves no unsalted digest either.
    ASSERT_EQ(passwords::store(MF->MyConnection2, "0001", "changed-22"), 1);
    EXPECT_EQ(value("select coalesce(password50, '-') from login where userid = '0001'"), "-");
    EXPECT_TRUE(passwords::slowHashMatches("changed-22", passhash("0001")));
}

TEST_F(LoginTest, AFailedLoginLeavesAnAuditRowAndTheNextAttemptWaitsLonger)
{
    exec("delete from traceop");
    TAuthenitication& f = openLogin();
    for (int attempt = 0; attempt < 4; ++attempt) {
        f.CB3->setEditText(QString());
        loginAs(f, "1", "0002", QStringLiteral("guess%1").arg(attempt));
        EXPECT_FALSE(f.loggedIn());
    }
    // The first attempt waits for nothing, then 1, 2, 4 seconds.
    EXPECT_EQ(waits, (QList<int>{1, 2, 4}));
    EXPECT_EQ(rows("select concat_ws('|', OpID, Operation, details, more1) from traceop"),
              QStringList(4, QString::fromUtf8("SM|محاولة دخول فاشلة|0002|1")));
    // The right password, after its wait, starts the count again.
    f.CB3->setEditText(QString());
    loginAs(f, "1", "0002", managerPassword);
    EXPECT_TRUE(f.loggedIn());
    EXPECT_EQ(waits, (QList<int>{1, 2, 4, 8}));
    EXPECT_EQ(passwords::pendingWait(MF->MyConnection2, "0002"), 0);
    EXPECT_EQ(count("select count(*) from traceop where Operation like 'محاولة%'"), 4);
}

// Guesses started together on several workstations each wait their turn:
// every attempt is counted before its password is checked, so the right
// password that comes while they are under way is taken only once the
// waits of all of them have passed.
TEST_F(LoginTest, GuessesStartedTogetherEachWaitTheirTurn)
{
    passwords::setWait({});  // the waits are slept
    exec("update login set failedlogins = 1, lastfailure = now(3) where userid = '0002'");
    struct Attempt {
        QString password;
        passwords::Check result = passwords::Check::NoSuchOperator;
        qint64 doneMs = -1;
        std::string error;
    };
    Attempt attempts[3];
    attempts[0].password = QStringLiteral("guess-a");
    attempts[1].password = QStringLiteral("guess-b");
    attempts[2].password = managerPassword;
    QElapsedTimer clock;
    clock.start();
    const auto run = [&clock](Attempt* a) {
        try {
            vdb::Connection c;
            vtest::configure(c, db->name());
            c.open();
            a->result = passwords::checkCounted(c, QStringLiteral("0002"), a->password);
            a->doneMs = clock.elapsed();
        } catch (const std::exception& e) {
            a->error = e.what();
        }
    };
    std::thread first(run, &attempts[0]);
    std::thread second(run, &attempts[1]);
    // The right password once both guesses are under way.
    while (count("select failedlogins from login where userid = '0002'") < 3 && clock.elapsed() < 5000)
        QThread::msleep(20);
    std::thread right(run, &attempts[2]);
    first.join();
    second.join();
    right.join();
    for (const Attempt& a : attempts)
        ASSERT_TRUE(a.error.empty()) << a.error;
    EXPECT_EQ(attempts[0].result, passwords::Check::Wrong);
    EXPECT_EQ(attempts[1].result, passwords::Check::Wrong);
    EXPECT_EQ(attempts[2].result, passwords::Check::Right);
    // After one failure the first guess waits a second, the second two
    // more after it, and the right password four after that.
    const qint64 earlier = std::min(attempts[0].doneMs, attempts[1].doneMs);
    const qint64 later = std::max(attempts[0].doneMs, attempts[1].doneMs);
    EXPECT_GE(earlier, 1000 - 100);
    EXPECT_GE(later, 3000 - 100);
    EXPECT_GE(attempts[2].doneMs, 7000 - 100);
    EXPECT_EQ(count("select failedlogins from login where userid = '0002'"), 0);
}

// A locked-out operator's login counts down on the form, which keeps
// answering: the password is checked when the wait is over, not while the
// window stands still.
TEST_F(LoginTest, TheWaitAfterFailuresIsACountdownOnAWindowThatKeepsAnswering)
{
    passwords::setWait({});  // the waits are waited
    exec("update login set failedlogins = 2, lastfailure = now(3) where userid = '0002'");
    TAuthenitication& f = openLogin();
    f.setFreeOnClose(false);  // looked at after the login closed it
    QElapsedTimer clock;
    clock.start();
    loginAs(f, "1", "0002", managerPassword);
    const qint64 answeredMs = clock.elapsed();
    auto* countdown = f.findChild<QLabel*>(QStringLiteral("lblWait"));
    ASSERT_NE(countdown, nullptr);
    // Enter came back before the wait was over: nothing checked yet, the
    // seconds left shown, the login closed to a second try, Exit open.
    EXPECT_LT(answeredMs, 1500);
    EXPECT_FALSE(f.loggedIn());
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(countdown->text(), QStringLiteral("محاولات دخول خاطئة: يتم التحقق من كلمة المرور بعد 2 ثانية"));
    EXPECT_FALSE(f.SpeedButton1->isEnabled());
    EXPECT_FALSE(f.Edit2->isEnabled());
    EXPECT_TRUE(f.SpeedButton2->isEnabled());
    // Enter again starts nothing more.
    QTest::keyClick(&f, Qt::Key_Return);
    QStringList shown{countdown->text()};
    while (!f.loggedIn() && clock.elapsed() < 6000) {
        QTest::qWait(20);
        if (countdown->isVisible() && countdown->text() != shown.last())
            shown << countdown->text();
    }
    EXPECT_TRUE(f.loggedIn());
    EXPECT_GE(clock.elapsed(), 2000 - 100);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("محاولات دخول خاطئة: يتم التحقق من كلمة المرور بعد 2 ثانية"),
                                  QStringLiteral("محاولات دخول خاطئة: يتم التحقق من كلمة المرور بعد 1 ثانية")}));
    EXPECT_EQ(MF->OperatorIDNo, "0002");
    EXPECT_EQ(count("select failedlogins from login where userid = '0002'"), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(LoginTest, APublishedPasswordIsToldAtEveryLoginAndANewOneAsked)
{
    exec(QStringLiteral("update login set password50 = '%1' where userid = '0000'").arg(login::SHA1Hex("admin")));
    const QString notice = QStringLiteral("كلمة المرور الحالية كلمة مرور افتراضية منشورة يعرفها الجميع، "
                                          "يجب تغييرها بكلمة مرور جديدة");
    // Cancelled: the login ends there, the published password stays what
    // it was, and the next login says it again.
    for (int login = 0; login < 2; ++login) {
        TAuthenitication::newPasswordPrompt = [] { return QString(); };
        boxes.clear();
        TAuthenitication& f = openLogin();
        loginAs(f, "1", "0000", QStringLiteral("admin"));
        EXPECT_FALSE(f.loggedIn());
        EXPECT_TRUE(vui::terminated());
        EXPECT_EQ(boxes.texts(), QStringList{notice});
        EXPECT_EQ(passwords::check(MF->MyConnection2, "0000", "admin"), passwords::Check::Right);
        delete form.data();
        vui::resetTerminated();
    }
    // Answered: a short one is refused, the next one stored.
    QStringList answers{QStringLiteral("short"), QStringLiteral("Own-Admin-77")};
    TAuthenitication::newPasswordPrompt = [&answers] { return answers.isEmpty() ? QString() : answers.takeFirst(); };
    boxes.clear();
    exec("delete from traceop");
    TAuthenitication& f = openLogin();
    loginAs(f, "1", "0000", QStringLiteral("admin"));
    EXPECT_TRUE(f.loggedIn());
    EXPECT_EQ(boxes.texts(), (QStringList{notice, passwords::tooShortText(), QStringLiteral("تم تغيير كلمة المرور بنجاح")}));
    EXPECT_EQ(passwords::check(MF->MyConnection2, "0000", "Own-Admin-77"), passwords::Check::Right);
    EXPECT_EQ(passwords::check(MF->MyConnection2, "0000", "admin"), passwords::Check::Wrong);
    EXPECT_EQ(count("select count(*) from traceop where more1 = '0000'"), 1);
    delete form.data();

    // With his own password nothing is said.
    TAuthenitication::newPasswordPrompt = [] { return QStringLiteral("never-asked"); };
    boxes.clear();
    TAuthenitication& again = openLogin();
    loginAs(again, "1", "0000", QStringLiteral("Own-Admin-77"));
    EXPECT_TRUE(again.loggedIn());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(LoginTest, OperatorIsNamedByNumberOrName)
{
    TAuthenitication& f = openLogin();
    // Digits only in the number box; a short number finds the stored one.
    f.CB3->setFocus();
    type(f.CB3, "x2-");
    EXPECT_EQ(f.CB3->currentText(), "2");
    QTest::keyClick(f.CB3, Qt::Key_Return);
    EXPECT_EQ(f.CB1->currentText(), QString::fromUtf8("سالم محمد"));
    EXPECT_EQ(f.CB4->currentText(), "4");
    EXPECT_EQ(f.ComboBox6->currentText(), "2");
    EXPECT_EQ(f.CB3->currentText(), "0002");
    type(f.Edit2, managerPassword);
    QTest::keyClick(f.Edit2, Qt::Key_F5);
    EXPECT_TRUE(f.Edit2->text().isEmpty());

    // An empty number clears the name; Enter then leads to the name box.
    f.CB3->setFocus();
    f.CB3->setEditText(QString());
    QTest::keyClick(f.CB3, Qt::Key_Return);
    EXPECT_TRUE(f.CB1->hasFocus());
    EXPECT_TRUE(f.CB1->currentText().isEmpty());

    // A name not in the list is refused and the number cleared.
    type(f.CB1, QString::fromUtf8("مجهول"));
    f.Edit2->setFocus();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("لا يوجد مشغل بهذا الاسم")});
    EXPECT_TRUE(f.CB3->currentText().isEmpty());

    // A name typed in full names its operator.
    f.CB1->setFocus();
    f.CB1->lineEdit()->selectAll();
    type(f.CB1, QString::fromUtf8("أحمد علي"));
    QTest::keyClick(f.CB1, Qt::Key_Return);
    EXPECT_TRUE(f.Edit2->hasFocus());
    EXPECT_EQ(f.CB3->currentText(), "0001");
    type(f.Edit2, clerkPassword);
    f.SpeedButton1Click();
    EXPECT_TRUE(f.loggedIn());
    EXPECT_EQ(MF->OperatorIDNo, "0001");
}

TEST_F(LoginTest, NumberTypedOverAChosenOperatorIsTheOneChecked)
{
    // The manager is chosen from the list, then another number is typed and
    // Login clicked without leaving the box: the manager's password must not
    // sign in operator "0000".
    TAuthenitication& f = openLogin();
    f.CB1->setCurrentIndex(2);
    emit f.CB1->activated(2);
    f.CB3->setFocus();
    f.CB3->lineEdit()->selectAll();
    type(f.CB3, "0");
    f.Edit2->setText(managerPassword);
    f.SpeedButton1Click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("كلمة المرور غير صحيحة")});
    EXPECT_FALSE(f.loggedIn());

    f.Edit2->setText(adminPassword);
    f.SpeedButton1Click();
    EXPECT_TRUE(f.loggedIn());
    EXPECT_EQ(MF->OperatorIDNo, "0000");
    EXPECT_EQ(MF->SB1->panelText(6), QString::fromUtf8("مدير النظام"));
}

TEST_F(LoginTest, BranchRuleForLevelsBelowFour)
{
    // Level 3 into another branch: the error, and the program ends.
    TAuthenitication& f = openLogin();
    loginAs(f, "2", "0001", clerkPassword);
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("مستوى المشغل لديك لايمكنه تغيير الفرع المخصص له")});
    EXPECT_TRUE(vui::terminated());
    EXPECT_FALSE(f.loggedIn());
    delete form.data();
    vui::resetTerminated();
    boxes.clear();

    // Into his own branch.
    TAuthenitication& g = openLogin();
    loginAs(g, "1", "0001", clerkPassword);
    EXPECT_TRUE(g.loggedIn());
    EXPECT_FALSE(vui::terminated());
    EXPECT_EQ(MF->GenOfficeID, 1);
}

TEST_F(LoginTest, AdministratorAndLevelFourChooseAnyBranch)
{
    // Level 4 with own branch 2 into branch 99: the general accounts appear.
    TAuthenitication& f = openLogin();
    loginAs(f, "99", "0002", managerPassword);
    EXPECT_TRUE(f.loggedIn());
    EXPECT_EQ(MF->GenOfficeID, 99);
    EXPECT_EQ(MF->GenBranchName, QString::fromUtf8("الادارة العامة"));
    EXPECT_TRUE(MF->menuItem("AA5")->isVisible());

    // "0000" into branch 2 at a logout: every menu, level 1, and branch 2
    // does not show the general accounts of the previous session.
    logoutAndLogin("2", "0000", adminPassword);
    EXPECT_FALSE(vui::terminated());
    EXPECT_EQ(MF->GenOfficeID, 2);
    EXPECT_EQ(MF->OperatorLevel, 1);
    EXPECT_EQ(enabledItems().size(), MF->menuItemNames().size());
    EXPECT_TRUE(MF->IsVantoroAdmin);
    EXPECT_TRUE(MF->menuItem("N70")->isVisible());
    EXPECT_FALSE(MF->menuItem("AA5")->isVisible());
}

TEST_F(LoginTest, OperatorWithoutRightsRowGetsNoMenu)
{
    logoutAndLogin("1", "0004", newPassword);
    EXPECT_FALSE(vui::terminated());
    EXPECT_EQ(MF->OperatorIDNo, "0004");
    EXPECT_EQ(MF->OperatorLevel, 1);
    EXPECT_TRUE(enabledItems().isEmpty()) << enabledItems().join(',').toStdString();
}

TEST_F(LoginTest, LogoutThenAnotherOperatorKeepsNothingOfTheFirst)
{
    // The first operator holds every flag and the administrator menu.
    grant("0002", {1, 8, 80, 81, 82, 83, 86, 87, 88, 99});
    grant("0001", {1, 8});
    // The clerk's menu as a login gives it from the designed menu: logging
    // out and in again keeps "تسجيل خروج" and "خروج" and every item the
    // design leaves on, with his rights on top.
    logoutAndLogin("1", "0001", clerkPassword);
    const QStringList clerksMenu = enabledItems();
    for (const char* item : {"A5", "A6", "AA1", "F1"})
        EXPECT_TRUE(clerksMenu.contains(QLatin1String(item))) << item;
    EXPECT_FALSE(clerksMenu.contains("AC1"));  // off in the design, and no right opens it
    logoutAndLogin("2", "0002", managerPassword);
    EXPECT_TRUE(MF->IsVantoroAdmin && MF->CashInv && MF->CreditInv && MF->CanModifyxRate && MF->GenDeleteRecord &&
                MF->CanRFCash && MF->CanVoidRFRequest && MF->CanReconciliation);
    EXPECT_TRUE(MF->menuItem("N70")->isVisible());

    // While the next one logs in no menu works.
    QStringList enabledDuringLogin = {"not asked"};
    TAuthenitication::modalDriver = [&](TAuthenitication& f) {
        enabledDuringLogin = enabledItems();
        loginAs(f, "1", "0001", clerkPassword);
    };
    MF->MenuItemClick("A5");
    EXPECT_TRUE(enabledDuringLogin.isEmpty());
    EXPECT_EQ(MF->OperatorIDNo, "0001");
    EXPECT_FALSE(MF->IsVantoroAdmin || MF->CashInv || MF->CreditInv || MF->CanModifyxRate || MF->GenDeleteRecord ||
                 MF->CanRFCash || MF->CanVoidRFRequest || MF->CanReconciliation);
    EXPECT_FALSE(MF->menuItem("N70")->isVisible());
    EXPECT_EQ(enabledItems(), clerksMenu);
}

// A logout closes the forms of the operator who leaves; a form that keeps
// unsaved work when asked keeps the session too.
TEST_F(LoginTest, LogoutClosesTheOpenFormsFirst)
{
    struct Keeper : vui::Form {
        bool keep = true;
        void FormCloseQuery(bool& canClose) override { canClose = !keep; }
    };
    MF->show();
    QPointer<vui::Form> plain = new vui::Form;
    plain->showEmbedded();
    QPointer<Keeper> keeper = new Keeper;
    keeper->showEmbedded();
    int logins = 0;
    TAuthenitication::modalDriver = [&](TAuthenitication& f) {
        ++logins;
        loginAs(f, "1", "0001", clerkPassword);
    };
    MF->MenuItemClick("A5");
    EXPECT_EQ(logins, 0);  // the keeper stayed: no logout
    EXPECT_TRUE(keeper && keeper->isVisible());

    keeper->keep = false;
    MF->MenuItemClick("A5");
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(vtest::freed(plain));
    EXPECT_TRUE(vtest::freed(keeper));
    EXPECT_TRUE(MF->area->forms().isEmpty());
}

TEST_F(LoginTest, ExitEndsTheProgram)
{
    TAuthenitication& f = openLogin();
    f.SpeedButton2Click();
    EXPECT_TRUE(vui::terminated());
    vui::resetTerminated();

    // Alt+F4 does not close the login.
    QTest::keyClick(f.Edit2, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(f.isVisible());
    f.close();
    EXPECT_TRUE(f.isVisible());

    // Exit at a logout: the login closes and the program ends.
    delete form.data();
    TAuthenitication::modalDriver = [](TAuthenitication& g) { g.SpeedButton2Click(); };
    MF->MenuItemClick("A5");
    EXPECT_TRUE(vui::terminated());
    EXPECT_TRUE(Authenitication.isNull());
}

TEST_F(LoginTest, IncompleteProfileAnsweredNoEndsTheProgram)
{
    TAuthenitication& f = openLogin();
    boxes.answer(vui::mrNo);
    loginAs(f, "2", "0003", newPassword);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text,
              QString::fromUtf8("توجد بعض النواقص في ملف البيانات الخاص بك، هل ترغب في  استيفاء جميع البيانات"));
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Error);
    EXPECT_EQ(boxes.boxes()[0].buttons, vui::mbYes | vui::mbNo);
    EXPECT_TRUE(vui::terminated());
    EXPECT_FALSE(f.loggedIn());
}

TEST_F(LoginTest, IncompleteProfileAnsweredYesShowsTheProfileForm)
{
    // A blank workstation name counts as missing as well.
    exec("update login set pcname = '  ' where userid = '0001'");
    QStringList shown;
    TUserInfo::modalDriver = [&](TUserInfo& u) {
        shown = {u.E1->text(), u.E2->text(), u.E3->text(), u.E4->text(), u.E5->text()};
        EXPECT_TRUE(u.E1->isReadOnly());
        u.SB2Click();  // closed without saving: the login goes on
    };
    TAuthenitication& f = openLogin();
    boxes.answer(vui::mrYes);
    loginAs(f, "1", "0001", clerkPassword);
    EXPECT_EQ(shown, (QStringList{"0001", QString::fromUtf8("أحمد علي"), "0911111111", "ahmed@x.ly", ""}));
    EXPECT_TRUE(f.loggedIn());
    EXPECT_TRUE(UserInfo.isNull());
    EXPECT_EQ(value("select pcname from login where userid = '0001'"), "  ");

    // Operator 0003 fills his mobile number and saves; the mail password an
    // earlier release stored scrambled comes back readable and is stored
    // sealed.
    TUserInfo::modalDriver = [&](TUserInfo& u) {
        shown = {u.E1->text(), u.E2->text(), u.E3->text(), u.E4->text(), u.E5->text()};
        u.E3->setFocus();
        type(u.E3, "0933333333");
        QTest::keyClick(u.E3, Qt::Key_Return);
        QTest::keyClick(u.E4, Qt::Key_Return);
        QTest::keyClick(u.E5, Qt::Key_Return);
    };
    boxes.clear();
    boxes.answer(vui::mrYes);
    logoutAndLogin("2", "0003", newPassword);
    EXPECT_EQ(shown, (QStringList{"0003", QString::fromUtf8("خالد عمر"), "", "khaled@x.ly", "mailSecret"}));
    EXPECT_EQ(boxes.texts().value(1), QString::fromUtf8("تم تحديث بيانات  هذا المشغل بنجاح"));
    EXPECT_FALSE(vui::terminated());
    EXPECT_EQ(MF->OperatorIDNo, "0003");
    EXPECT_EQ(value("select tel from login where userid = '0003'"), "0933333333");
    EXPECT_EQ(value("select pcname from login where userid = '0003'"), GetPCName());
    expectMailPasswordSealed("0003", "mailSecret");
}

TEST_F(LoginTest, ProfileSave)
{
    auto* u = new TUserInfo(MF);
    QPointer<TUserInfo> guard(u);
    u->setFreeOnClose(false);
    activate(u);
    const QString stored = value("select emailpass from login where userid = '0003'");

    // Enter in the number: the administrator and unknown numbers are refused.
    for (const char* number : {"0000", "0077"}) {
        boxes.clear();
        u->E1->setText(number);
        u->E1->setFocus();
        QTest::keyClick(u->E1, Qt::Key_Return);
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("لا يوجد مشغل بهذا الرقم")}) << number;
        EXPECT_TRUE(u->E1->text().isEmpty());
        EXPECT_TRUE(u->E2->text().isEmpty());
    }
    boxes.clear();
    u->E1->setText("0003");
    QTest::keyClick(u->E1, Qt::Key_Return);
    EXPECT_EQ(u->E2->text(), QString::fromUtf8("خالد عمر"));
    EXPECT_TRUE(u->E2->hasFocus());

    // Nothing happens while a box is empty; a short mobile number is refused.
    // The mail password an earlier release stored scrambled still reads.
    EXPECT_EQ(stored, ScrambleText("mailSecret", ScrambleSeed));
    const login::Profile profile = login::ReadProfile(MF->MyConnection2, "0003");
    EXPECT_EQ(profile.emailpass, "mailSecret");
    EXPECT_EQ(u->E5->maxLength(), mailsecrets::kTypedPasswordMax);
    u->E4->setText("khaled@x.ly");
    u->E5->setText(profile.emailpass);
    u->SB1Click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    u->E3->setFocus();
    type(u->E3, "09a1234567");  // digits only
    EXPECT_EQ(u->E3->text(), "091234567");
    u->SB1Click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("رقم الهاتف النقال غير صحيح")});
    EXPECT_TRUE(u->E3->hasFocus());
    EXPECT_EQ(value("select tel from login where userid = '0003'"), "");

    // Saved without touching the mail password: the same password, now sealed.
    boxes.clear();
    type(u->E3, "8");
    u->SB1Click();
    EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("تم تحديث بيانات  هذا المشغل بنجاح")});
    EXPECT_EQ(value("select tel from login where userid = '0003'"), "0912345678");
    expectMailPasswordSealed("0003", "mailSecret");
    EXPECT_EQ(value("select pcname from login where userid = '0003'"), GetPCName());
    EXPECT_TRUE(u->E1->text().isEmpty());
    EXPECT_FALSE(u->isVisible());
    delete guard.data();
}

TEST_F(LoginTest, ProfileMailPasswordIsHeldToWhatAClerkMayType)
{
    const QString before = value("select emailpass from login where userid = '0003'");
    // The longest a clerk may type, of characters of three bytes: sealed, it fits.
    const QString widest(mailsecrets::kTypedPasswordMax, QChar(0x20AC));
    core::Outcome<> r = login::SaveProfile(MF->MyConnection2, "0003", "0933333333", "khaled@x.ly", "WS3", widest);
    EXPECT_TRUE(r.saved()) << r.message.toStdString();
    expectMailPasswordSealed("0003", widest);

    // One character more is refused in words naming the box, writing nothing.
    exec(QStringLiteral("update login set tel = '', emailpass = %1 where userid = '0003'").arg(quoted(before)));
    r = login::SaveProfile(MF->MyConnection2, "0003", "0933333333", "khaled@x.ly", "WS3", widest + "x");
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, QString::fromUtf8("كلمة المرور البريد اطول من 50 حرفاً"));
    EXPECT_EQ(r.focus, "E5");
    EXPECT_EQ(r.severity, core::Severity::Error);
    EXPECT_EQ(rows("select concat(tel, '|', emailpass) from login where userid = '0003'"),
              QStringList{"|" + before});
}

TEST_F(LoginTest, MailSettingsFromTheOperatorsRowOrTheDefaults)
{
    {
        QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
        ini.setValue("Mail/Server", "smtp.maker.example");
        ini.setValue("Mail/User", "office@maker.example");
        ini.setValue("Mail/Password", "p4ss");
    }
    // A file that holds a password is read by its owner alone.
    QFile::setPermissions(vwin::programIniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    exec("insert into emailsrv (userid, usersign, jobtitle, Name, xserver, xport, xuser, xpassword, xUseTLS,"
         " xSSLVersion, xAuthType) values ('0001', 'AA', 'Cashier', 'Ahmed Ali', 'mail.x.ly', '587',"
         " 'ahmed@x.ly', 'pw', 3, 2, 2), ('0002', 'XX', 'Other', 'Other', 'o', '1', 'o', 'o', 0, 0, 0)");

    // A row under the operator's number and sign.
    login::MailSettings m = login::ReadMailSettings(MF->MyConnection2, "0001", "AA");
    EXPECT_EQ((QStringList{m.jobtitle, m.Name, m.server, m.port, m.user, m.password}),
              (QStringList{"Cashier", "Ahmed Ali", "mail.x.ly", "587", "ahmed@x.ly", "pw"}));
    EXPECT_EQ(m.useTLS, 3);
    EXPECT_EQ(m.sslVersion, 2);
    EXPECT_EQ(m.authType, 2);

    // A row under another sign is not the operator's: the defaults.
    logoutAndLogin("2", "0002", managerPassword);
    EXPECT_EQ((QStringList{MF->wjobtitle, MF->wName, MF->wserver, MF->wport, MF->wuser, MF->wpassword}),
              (QStringList{"Financial Manager", "Vantoro Back Office", "smtp.maker.example", "465",
                           "office@maker.example", "p4ss"}));
    EXPECT_TRUE(MF->WUseTLS);
    EXPECT_EQ(MF->wSSLVersion, 3);
    EXPECT_EQ(MF->wAuthType, 1);

    // The logins sealed the passwords stored as typed, every row's, and the
    // operator's still reaches his mail settings as typed.
    EXPECT_EQ(mailsecrets::clearStored(MF->MyConnection2), 0);
    for (const char* id : {"0001", "0002"}) {
        const QString stored = value(QStringLiteral("select xpassword from emailsrv where userid = '%1'").arg(id));
        EXPECT_TRUE(mailsecrets::isSealed(stored)) << id << " " << stored.toStdString();
    }
    logoutAndLogin("1", "0001", clerkPassword);
    EXPECT_EQ((QStringList{MF->wjobtitle, MF->wName, MF->wserver, MF->wport, MF->wuser, MF->wpassword}),
              (QStringList{"Cashier", "Ahmed Ali", "mail.x.ly", "587", "ahmed@x.ly", "pw"}));
    EXPECT_EQ(MF->wSSLVersion, 2);
    EXPECT_EQ(MF->wAuthType, 2);

    // An ini file that others may read keeps its mail password to itself:
    // [Mail] and [Reminder] alike.
    {
        QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
        ini.setValue("Reminder/Server", "smtp.maker.example");
        ini.setValue("Reminder/Sender", "office@maker.example");
        ini.setValue("Reminder/Password", "r3m");
    }
    EXPECT_EQ(reminder::ReminderAccount().password, "r3m");
    QFile::setPermissions(vwin::programIniPath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    m = login::DefaultMailSettings();
    EXPECT_EQ(m.server, "smtp.maker.example");
    EXPECT_TRUE(m.password.isEmpty());
    EXPECT_TRUE(reminder::ReminderAccount().password.isEmpty());

    // Without the ini file the maker's account stays empty.
    QFile::remove(vwin::programIniPath());
    m = login::DefaultMailSettings();
    EXPECT_TRUE(m.server.isEmpty() && m.user.isEmpty() && m.password.isEmpty());
    EXPECT_EQ(m.port, "465");
}

TEST_F(LoginTest, MissingPasswordColumnOffersTheDownloadAndNobodyLogsIn)
{
    EXPECT_TRUE(login::PasswordColumnExists(MF->MyConnection2, db->name(), "password50"));
    EXPECT_TRUE(login::PasswordColumnExists(MF->MyConnection2, db->name().toUpper(), "PASSWORD50"));
    EXPECT_FALSE(login::PasswordColumnExists(MF->MyConnection2, db->name(), "password60"));
    EXPECT_FALSE(login::PasswordColumnExists(MF->MyConnection2, "nosuchdb", "password50"));

    MF->GenPasswordField = "password60";
    boxes.answer(vui::mrNo);
    vwin::OpenRecorder opened;
    TAuthenitication& f = openLogin();
    EXPECT_TRUE(opened.opened().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text,
              QString::fromUtf8("يوجد اصدار جديد لبرنامج فانتورو ، هل ترغب في الانتقال لموقع النورديل لتحميل البرنامج") +
                  "\n\r" + "password60");
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Warning);
    EXPECT_EQ(boxes.boxes()[0].buttons, vui::mbYes | vui::mbNo);
    EXPECT_EQ(f.CB3->count(), 0);
    EXPECT_EQ(f.ComboBox4->count(), 3);

    boxes.clear();
    f.CB3->setFocus();
    type(f.CB3, "0000");
    f.Edit2->setText(adminPassword);
    f.SpeedButton1Click();
    EXPECT_FALSE(f.loggedIn());
    EXPECT_EQ(boxes.texts().size(), 1);
}

TEST_F(LoginTest, TheDownloadPageOpensThroughTheDesktopLayer)
{
    {
        QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
        ini.setValue("Update/DownloadPage", "https://maker.example/download");
    }
    MF->GenPasswordField = "password60";
    boxes.answer(vui::mrYes);
    vwin::OpenRecorder opened;
    openLogin();
    ASSERT_EQ(opened.opened().size(), 1);
    EXPECT_EQ(opened.opened()[0], QUrl("https://maker.example/download"));
}

} // namespace
