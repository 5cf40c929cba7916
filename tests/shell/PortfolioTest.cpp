// The new company database form on the main window of the test databases:
// a database made from the form by the server's administrator account, the
// list of company databases and a picked name, the refusals (the program's
// own account among them), and the password forgotten after each creation.
#include "platform/ui/Dialogs.h"
#include "shell/MF.h"
#include "shell/Portfolio.h"
#include "shell/core/NewDatabase.h"
#include "support/FormTesting.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <unistd.h>

#include <utility>

namespace {

class PortfolioTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pf"));
        qputenv("VANTORO_SQL_DIR", vtest::sqlDir().toUtf8());
    }

    static void TearDownTestSuite()
    {
        qunsetenv("VANTORO_SQL_DIR");
        FormTest::TearDownTestSuite();
    }

    void TearDown() override
    {
        deleteForms(Portfolio);
        // A database the administrator made is the administrator's to drop:
        // the program's account holds no right on it beyond the saves'.
        vdb::Connection c;
        vtest::configure(c);
        if (const std::optional<vtest::ServerInfo> admin = vtest::adminServer()) {
            c.userName = admin->user;
            c.password = admin->password;
        }
        c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(newName));
        FormTest::TearDown();
    }

    static bool exists(const QString& name)
    {
        vdb::Connection c;
        vtest::configure(c);
        return newdb::databaseExists(c, name);
    }

    TPortfolio* openAsProgramAccount()
    {
        TPortfolio* f = open(Portfolio);
        f->edtUser->setText(vtest::server().user);
        f->edt1->setText(vtest::server().password);
        return f;
    }
    // The form with the server's administrator account typed in; nullptr
    // when the test server has none (one started by an older scripts/db).
    TPortfolio* openAsAdministrator()
    {
        const std::optional<vtest::ServerInfo> admin = vtest::adminServer();
        if (!admin)
            return nullptr;
        TPortfolio* f = open(Portfolio);
        f->edtUser->setText(admin->user);
        f->edt1->setText(admin->password);
        return f;
    }

    const QString newName = QStringLiteral("qorv_pf%1").arg(::getpid());
};

TEST_F(PortfolioTest, MenuItemOpensTheForm)
{
    auto* item = MF->findChild<QAction*>(QStringLiteral("N73"));
    ASSERT_NE(item, nullptr);
    item->setEnabled(true);
    item->trigger();
    ASSERT_FALSE(Portfolio.isNull());
    EXPECT_EQ(Portfolio->windowTitle(), QStringLiteral("انشاء جهة او سنة مالية جديدة"));
}

TEST_F(PortfolioTest, TheProgramsOwnAccountIsRefusedAndNothingIsMade)
{
    const QString kRefused = TPortfolio::ProgramAccountRefusal();
    EXPECT_TRUE(kRefused.contains(QStringLiteral("حساب مدير قاعدة البيانات")));
    TPortfolio* f = openAsProgramAccount();
    // The databases this test could have made, in either case: the other
    // tests running beside it make and drop databases of their own.
    const QString made = QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE LOWER(SCHEMA_NAME) = '%1'")
                             .arg(newName.toLower());
    const int databases = vtest::value(QString(), made).toInt();
    for (const QString& name : {newName, newName.toUpper()}) {
        boxes->clear();
        f->edtUser->setText(vtest::server().user);
        f->edt1->setText(vtest::server().password);
        f->EE2->setText(name);
        f->SB2->click();
        ASSERT_EQ(boxes->boxes().size(), 1);
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        EXPECT_EQ(boxes->texts()[0], kRefused);
        EXPECT_FALSE(exists(newName));
        // The password is forgotten as after any attempt.
        EXPECT_TRUE(f->edt1->text().isEmpty());
        EXPECT_FALSE(f->MyConnection2.connected());
    }
    EXPECT_EQ(vtest::value(QString(), made).toInt(), databases);
}

TEST_F(PortfolioTest, CreatesTheDatabaseAndForgetsThePassword)
{
    TPortfolio* f = openAsAdministrator();
    if (!f)
        GTEST_SKIP() << "the test server has no administrator account (scripts/db start makes vantoro_admin)";
    EXPECT_EQ(f->edt1->echoMode(), QLineEdit::Password);
    f->EE2->setText(newName);
    f->SB2->click();

    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Information) << boxes->texts()[0].toStdString();
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("تم انشاء قاعدة البيانات %1 بنجاح").arg(newName)));
    EXPECT_TRUE(exists(newName));
    EXPECT_GT(vtest::value(newName, QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                                   "WHERE TABLE_SCHEMA = DATABASE()")).toInt(),
              0);
    EXPECT_NE(f->CCB1->findText(newName), -1);

    // The password is kept nowhere: not in the box, not in the connection.
    EXPECT_TRUE(f->edt1->text().isEmpty());
    EXPECT_TRUE(f->MyConnection2.password.isEmpty());
    EXPECT_FALSE(f->MyConnection2.connected());

    // A second try with the same name is refused as an existing database.
    boxes->clear();
    f->edt1->setText(vtest::adminServer()->password);
    f->SB2->click();
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_TRUE(boxes->texts()[0].contains(newName));
}

// A creation that fails after the program's account was given its rights
// on the new name takes them back with the database: the account keeps no
// right to make a database of that name itself.
TEST_F(PortfolioTest, AFailedCreationLeavesTheProgramsAccountNoRightOnItsName)
{
    TPortfolio* f = openAsAdministrator();
    if (!f)
        GTEST_SKIP() << "the test server has no administrator account (scripts/db start makes vantoro_admin)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath(QStringLiteral("company")));
    for (const auto& [file, text] : {std::pair{"company/10-a.sql", "CREATE TABLE t1 (id INT);\n"},
                                     std::pair{"company/20-b.sql", "INSERT INTO nowhere VALUES (1);\n"}}) {
        QFile script(dir.filePath(QLatin1String(file)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(text);
    }
    qputenv("VANTORO_SQL_DIR", dir.path().toUtf8());
    f->EE2->setText(newName);
    f->SB2->click();
    qputenv("VANTORO_SQL_DIR", vtest::sqlDir().toUtf8());

    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("nowhere"))) << boxes->texts()[0].toStdString();
    EXPECT_TRUE(boxes->texts()[0].endsWith(QStringLiteral("حذفت بعد الخطأ ولم يتغير شيء على الخادم")))
        << boxes->texts()[0].toStdString();
    EXPECT_FALSE(exists(newName));
    // The rights the program's account sees of its own on that name (the
    // grant names it with "_" escaped).
    QString pattern = newName;
    pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    vdb::Connection program;
    vtest::configure(program);
    vdb::Query q(program);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMA_PRIVILEGES WHERE TABLE_SCHEMA IN (:a, :b)"));
    q.bind(QStringLiteral("a"), newName);
    q.bind(QStringLiteral("b"), pattern);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

TEST_F(PortfolioTest, ListsCompanyDatabasesAndPickedNameIsRefusedAsExisting)
{
    vtest::TempDatabase existing(vtest::TempDatabase::Company, QStringLiteral("qorvpf"));
    const int tables = vtest::value(existing.name(), QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                                                   "WHERE TABLE_SCHEMA = DATABASE()")).toInt();
    // The list is open to any account that may read the server's schemas.
    TPortfolio* f = openAsProgramAccount();
    f->SB1->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تأسيس الاتصال بنجاح")});
    const int at = f->CCB1->findText(existing.name());
    ASSERT_NE(at, -1);
    // Only company databases are offered, not the test's own "vt_..." ones.
    EXPECT_EQ(f->CCB1->findText(vtest::FormTest::db->name()), -1);

    f->CCB1->setCurrentIndex(at);
    f->CCB1Exit();
    EXPECT_EQ(f->EE2->text(), existing.name());

    // The creation itself: by the administrator, refused as existing; by
    // the program's account, refused before the server is asked anything.
    boxes->clear();
    const std::optional<vtest::ServerInfo> admin = vtest::adminServer();
    f->edtUser->setText(admin ? admin->user : vtest::server().user);
    f->edt1->setText(admin ? admin->password : vtest::server().password);
    f->SB2->click();
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    if (admin)
        EXPECT_TRUE(boxes->texts()[0].contains(existing.name())) << boxes->texts()[0].toStdString();
    else
        EXPECT_EQ(boxes->texts()[0], TPortfolio::ProgramAccountRefusal());
    EXPECT_EQ(vtest::value(existing.name(), QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES "
                                                          "WHERE TABLE_SCHEMA = DATABASE()")).toInt(),
              tables);
}

TEST_F(PortfolioTest, RefusalsBeforeTheServer)
{
    struct Case {
        QString user, password, name;
        QString message;
    };
    const QString pw = vtest::server().password;
    const QString user = vtest::server().user;
    const Case cases[] = {
        {user, pw, newName + QStringLiteral("'; DROP DATABASE vtx; --"), newdb::nameMessage(newdb::NameCheck::BadCharacters)},
        {user, pw, newName + QStringLiteral(";"), newdb::nameMessage(newdb::NameCheck::BadCharacters)},
        {user, pw, QString(), newdb::nameMessage(newdb::NameCheck::Empty)},
        {user, pw, QStringLiteral("vt_pf"), newdb::nameMessage(newdb::NameCheck::BadPrefix)},
        {QString(), pw, newName, QStringLiteral("يجب تحديد حساب مدير قاعدة البيانات")},
        {user, QString(), newName, QStringLiteral("يجب تحديد كلمة مرور مدير قاعدة البيانات")},
    };
    TPortfolio* f = open(Portfolio);
    for (const Case& c : cases) {
        boxes->clear();
        f->edtUser->setText(c.user);
        f->edt1->setText(c.password);
        f->EE2->setText(c.name);
        f->SB2->click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message}) << c.name.toStdString();
        EXPECT_FALSE(f->MyConnection2.connected());
    }
    EXPECT_FALSE(exists(newName));

    // A wrong password: the server's refusal, nothing made.
    boxes->clear();
    f->edtUser->setText(user);
    f->edt1->setText(pw + QStringLiteral("x"));
    f->EE2->setText(newName);
    f->SB2->click();
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].startsWith(QStringLiteral("فشل في الاتصال"))) << boxes->texts()[0].toStdString();
    EXPECT_TRUE(f->edt1->text().isEmpty());
    EXPECT_FALSE(exists(newName));
}

} // namespace
