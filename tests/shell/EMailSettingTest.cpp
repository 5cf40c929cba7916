// The operators' mail accounts form: the operator lists, loading and saving
// one account by the operator's number and sign together, the port rule,
// and the test mail sent to a local SMTP server with a file that exists.
#include "platform/mail/Mail.h"
#include "platform/win/Win.h"
#include "shell/EMailSetting.h"
#include "shell/Login.h"
#include "shell/MailSender.h"
#include "shell/MF.h"
#include "shell/core/MailSecrets.h"
#include "support/FormTesting.h"
#include "support/SmtpSink.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace {

const QString kRequired = QStringLiteral("يجب تحديد البيان بصورة صحيحة");
const QString kBadPort = QStringLiteral("رقم المنفذ يجب ان يكون بين 1 و 65535");
const QString kModify = QStringLiteral("هذا المستخدم موجود سابقاً، هل ترغب في تعديل بياناته");
const QString kExists = QStringLiteral("هذا المستخدم موجود سابقاً");
const QString kAdded = QStringLiteral("تمت الاضافة بنجاح");
const QString kNotInList = QStringLiteral("هذا الاختيار غير موجود");
const QString kPasswordAgain = QStringLiteral("تغيّر الخادم أو المنفذ أو TLS: يجب كتابة كلمة مرور البريد من جديد");
const QString kClearPassword =
    QStringLiteral("بدون TLS تُرسل كلمة المرور إلى خادم البريد غير مشفرة، يُفضّل اختيار utUseRequireTLS");

class EMailSettingTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("mailset")); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("VANTORO_ROOT", root.path().toLocal8Bit());
        db->reset();
        exec(QString::fromUtf8("insert into login (userid, username, userlevel, usersign) values"
                               " ('0000', 'مدير النظام', 4, 'AD'), ('0003', 'خالد عمر', 2, 'KO'),"
                               " ('0007', 'سالم علي', 1, 'SA')"));
        // Two rows of operator 0007: his own sign's, and one left under a
        // sign he no longer has.
        exec("insert into emailsrv (userid, usersign, jobtitle, Name, xserver, xport, xuser, xpassword,"
             " xUseTLS, xSSLVersion, xAuthType) values"
             " ('0007', 'ZZ', 'Old', 'Old Name', 'old.host', '25', 'old@x.ly', 'o', 0, 0, 0),"
             " ('0007', 'SA', 'Accountant', 'Salem Ali', 'smtp.agency.ly', '587', 'salem@agency.ly', 'pw', 2, 3, 1)");
        FormTest::SetUp();
        f = open(EMailSetting);
    }
    void TearDown() override
    {
        deleteForms(EMailSetting);
        ASSERT_TRUE(TSender::WaitForAll(30000));
        QCoreApplication::sendPostedEvents();
        QFile::remove(vwin::programIniPath());
        qunsetenv("VANTORO_ROOT");
        FormTest::TearDown();
    }

    // Opens the form anew for that operator at that level; the numbers it
    // lists.
    QStringList openAs(const char* operatorId, int level)
    {
        deleteForms(EMailSetting);
        MF->OperatorIDNo = QString::fromLatin1(operatorId);
        MF->OperatorLevel = level;
        f = open(EMailSetting);
        QStringList listed;
        for (int i = 0; i < f->CB1->count(); ++i)
            listed << f->CB1->itemText(i);
        return listed;
    }
    void chooseOperator(const QString& number)
    {
        f->CB1->setEditText(number);
        f->CB1Exit();
    }
    void fill(const QStringList& values)
    {
        QLineEdit* edits[] = {f->E1, f->E2, f->E3, f->E4, f->E5, f->E6};
        for (int i = 0; i < 6; ++i)
            edits[i]->setText(values.value(i));
        f->E7->setCurrentIndex(1);
        f->E8->setCurrentIndex(3);
        f->E9->setCurrentIndex(3);
    }
    // The rows, each password as it opens (stored sealed, or as typed by an
    // earlier release).
    static QStringList accounts()
    {
        QStringList out;
        for (const QString& row : rows("select userid, usersign, jobtitle, Name, xserver, xport, xuser, xpassword,"
                                       " xUseTLS, xSSLVersion, xAuthType from emailsrv order by userid, usersign")) {
            QStringList f = row.split(u'|');
            f[7] = mailsecrets::open(MF->MyConnection2, f[7]).value_or(QStringLiteral("(not opened)"));
            out << f.join(u'|');
        }
        return out;
    }
    static void settle()
    {
        ASSERT_TRUE(TSender::WaitForAll(30000));
        QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir root;
    TEMailSetting* f = nullptr;
};

TEST_F(EMailSettingTest, OperatorListsArePairedAndLoadTheOperatorsOwnRow)
{
    // The reserved administrator is never listed.
    ASSERT_EQ(f->CB1->count(), 2);
    EXPECT_EQ(f->CB1->findText("0000"), -1);
    f->CB3->setCurrentIndex(1);
    EXPECT_EQ(f->CB1->currentText(), "0007");
    EXPECT_EQ(f->CB2->currentText(), "SA");

    // "7" is operator 0007; his row under his own sign comes back, each
    // position into its own list.
    f->CB1->setCurrentIndex(-1);
    chooseOperator("7");
    EXPECT_EQ(f->CB1->currentText(), "0007");
    EXPECT_EQ(f->CB2->currentText(), "SA");
    // The stored password is never shown: the box stays empty.
    EXPECT_EQ((QStringList{f->E1->text(), f->E2->text(), f->E3->text(), f->E4->text(), f->E5->text(), f->E6->text()}),
              (QStringList{"Accountant", "Salem Ali", "smtp.agency.ly", "587", "salem@agency.ly", ""}));
    EXPECT_EQ(f->E8->currentText(), "utUseRequireTLS");
    EXPECT_EQ(f->E9->currentText(), "sslvTLSv1");
    EXPECT_EQ(f->E7->currentText(), "atDefault");

    chooseOperator("0099");
    EXPECT_EQ(boxes->texts(), QStringList{kNotInList});
    EXPECT_TRUE(f->CB1->currentText().isEmpty());
    EXPECT_TRUE(f->CB2->currentText().isEmpty());
    EXPECT_TRUE(f->CB3->currentText().isEmpty());
}

TEST_F(EMailSettingTest, BelowLevelThreeTheFormOffersTheOperatorsOwnAccountOnly)
{
    const struct {
        const char* operatorId;
        int level;
        QStringList listed;
    } cases[] = {
        {"0007", 1, {"0007"}},
        {"0003", 2, {"0003"}},
        {"0007", 0, {"0007"}},
        {"0003", 3, {"0003", "0007"}},
        {"0001", 4, {"0003", "0007"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operatorId << " level " << c.level);
        EXPECT_EQ(openAs(c.operatorId, c.level), c.listed);
        if (c.listed.size() == 1) {
            // Another operator's number is not in the list: nothing of his
            // row is shown, and a save under it is refused.
            boxes->clear();
            chooseOperator(c.operatorId == QLatin1String("0007") ? "0003" : "0007");
            EXPECT_EQ(boxes->texts(), QStringList{kNotInList});
            EXPECT_TRUE(f->E6->text().isEmpty());
        }
    }
    // Operator 0007 at level 1 changes his own account.
    const QStringList before = accounts();
    deleteForms(EMailSetting);
    MF->OperatorIDNo = QStringLiteral("0007");
    MF->OperatorLevel = 1;
    f = open(EMailSetting);
    chooseOperator("7");
    EXPECT_TRUE(f->E6->text().isEmpty());
    boxes->answer(vui::mrYes);
    f->E1->setText("Cashier");
    f->B1Click();
    EXPECT_EQ(value("select jobtitle from emailsrv where userid='0007' and usersign='SA'").toString(), "Cashier");
    // The empty box kept the stored password.
    EXPECT_EQ(value("select xpassword from emailsrv where userid='0007' and usersign='SA'").toString(), "pw");
    EXPECT_EQ(accounts().size(), before.size());
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

// From level 3 an operator keeps the accounts of the operators up to his
// own level (and his own): a manager's account is neither listed nor
// saved, also when the level changed after the form was opened. Every
// saved account leaves an audit row that says a password changed, never
// what it is.
TEST_F(EMailSettingTest, NoAccountAboveOnesOwnLevelAndEverySaveAudited)
{
    exec(QString::fromUtf8("insert into login (userid, username, userlevel, usersign) values"
                           " ('0009', 'المدير', 4, 'MG'), ('0005', 'طارق', 3, 'TH')"));
    exec("insert into emailsrv (userid, usersign, jobtitle, Name, xserver, xport, xuser, xpassword,"
         " xUseTLS, xSSLVersion, xAuthType) values"
         " ('0009', 'MG', 'Manager', 'Boss', 'smtp.agency.ly', '587', 'boss@agency.ly', 'boss-secret', 2, 3, 1)");
    exec("delete from traceop");
    const QString above = QStringLiteral("لا يمكن تعديل بريد مشغل مستواه أعلى من مستواك");
    const struct {
        const char* operatorId;
        int level;
        QStringList listed;
    } lists[] = {
        {"0005", 3, {"0003", "0005", "0007"}},
        {"0003", 3, {"0003", "0005", "0007"}},
        {"0009", 4, {"0003", "0005", "0007", "0009"}},
        {"0000", 1, {"0003", "0005", "0007", "0009"}},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(testing::Message() << c.operatorId << " level " << c.level);
        EXPECT_EQ(openAs(c.operatorId, c.level), c.listed);
    }

    // A level-3 operator: the manager's number is not in his list.
    openAs("0005", 3);
    boxes->clear();
    chooseOperator("0009");
    EXPECT_EQ(boxes->texts(), QStringList{kNotInList});
    EXPECT_TRUE(f->E3->text().isEmpty());

    // He changes a clerk's server and password: saved and audited, the
    // password only as changed.
    boxes->clear();
    chooseOperator("0007");
    f->E3->setText("smtp2.agency.ly");
    vtest::type(f->E6, "new-mail-pw");
    boxes->answer(vui::mrYes);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{kModify});
    // Stored sealed, never as typed.
    const QString sealed = value("select xpassword from emailsrv where userid='0007' and usersign='SA'").toString();
    EXPECT_TRUE(mailsecrets::isSealed(sealed)) << sealed.toStdString();
    EXPECT_EQ(mailsecrets::open(MF->MyConnection2, sealed).value_or(QString()), "new-mail-pw");
    // Then only the job title, the password kept.
    f->CB1->setCurrentIndex(-1);
    chooseOperator("0007");
    f->E1->setText("Cashier");
    f->E6->clear();
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{kModify});
    // A first account for an operator below him.
    boxes->clear();
    chooseOperator("0003");
    fill({"Clerk", "Khaled Omar", "mail.agency.ly", "465", "khaled@agency.ly", "khaled-pw"});
    f->B1->click();
    EXPECT_EQ(boxes->texts(), QStringList{kAdded});
    const QString changedPw = QStringLiteral("تغيرت كلمة المرور");
    EXPECT_EQ(rows("select concat_ws('|', OpID, Operation, details, coalesce(more1, ''), coalesce(more2, ''))"
                   " from traceop order by sn"),
              (QStringList{QStringLiteral("AH|تعديل حساب بريد مشغل|0007 SA|smtp2.agency.ly:587|") + changedPw,
                           QStringLiteral("AH|تعديل حساب بريد مشغل|0007 SA|smtp2.agency.ly:587|"),
                           QStringLiteral("AH|اضافة حساب بريد مشغل|0003 KO|mail.agency.ly:465|") + changedPw}));
    EXPECT_EQ(count("select count(*) from traceop where concat_ws('|', Operation, details, more1, more2)"
                    " like '%pw%'"),
              0);

    // The clerk he chose is made a manager meanwhile: the save is refused
    // and writes nothing.
    exec("delete from traceop");
    f->CB1->setCurrentIndex(-1);
    chooseOperator("0007");
    exec("update login set userlevel = 4 where userid = '0007'");
    const QStringList stored = accounts();
    f->E1->setText("Taken over");
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B1->click();
    ASSERT_FALSE(boxes->texts().isEmpty());
    EXPECT_EQ(boxes->texts().last(), above);
    EXPECT_EQ(accounts(), stored);
    EXPECT_EQ(count("select count(*) from traceop"), 0);
    EXPECT_EQ(rows("select xserver, xpassword from emailsrv where userid = '0009'"),
              QStringList{"smtp.agency.ly|boss-secret"});
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

TEST_F(EMailSettingTest, AStoredPasswordGoesOnlyToTheStoredServerPortAndTls)
{
    const struct {
        const char* what;
        std::function<void(TEMailSetting*)> change;
        bool kept;
    } cases[] = {
        {"nothing", [](TEMailSetting*) {}, true},
        {"job title", [](TEMailSetting* f) { f->E1->setText("Other"); }, true},
        {"server", [](TEMailSetting* f) { f->E3->setText("127.0.0.1"); }, false},
        {"port", [](TEMailSetting* f) { f->E4->setText("25"); }, false},
        {"tls", [](TEMailSetting* f) { f->E8->setCurrentIndex(0); }, false},
        {"server and back", [](TEMailSetting* f) { f->E3->setText("x"); f->E3->setText("smtp.agency.ly"); }, true},
        {"port written otherwise", [](TEMailSetting* f) { f->E4->setText("0587"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f->CB1->setCurrentIndex(-1);
        chooseOperator("0007");
        ASSERT_TRUE(f->E6->text().isEmpty());
        c.change(f);
        EXPECT_EQ(f->Password(), c.kept ? std::optional<QString>(QStringLiteral("pw")) : std::nullopt);
        EXPECT_EQ(f->TestMail().Password, c.kept ? QStringLiteral("pw") : QString());
    }

    // A test mail to a server typed over the stored one asks for the
    // password again and sends nothing; one typed again is the operator's
    // to send.
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain);
    f->CB1->setCurrentIndex(-1);
    chooseOperator("0007");
    f->E3->setFocus();  // leaving the operator's number, as a person does
    f->E3->setText("127.0.0.1");
    f->E4->setText(QString::number(sink.port()));
    f->E8->setCurrentIndex(0);
    f->E7->setCurrentIndex(0);
    boxes->clear();
    f->BitBtn1Click();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList{kPasswordAgain});
    EXPECT_EQ(sink.received(), 0);
    vtest::type(f->E6, "typed");
    EXPECT_EQ(f->TestMail().Password, "typed");
    // ... and it is told when that password would go in clear.
    boxes->clear();
    f->BitBtn1Click();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList{kClearPassword});
    EXPECT_EQ(sink.messages(1).size(), 1);
}

TEST_F(EMailSettingTest, AnEditTakenBackInThePasswordBoxSendsNoStoredPasswordElsewhere)
{
    // The manager's account, which the stand-in server alone accepts;
    // another manager loads it.
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain, "boss@agency.ly", "boss-secret");
    exec("insert into login (userid, username, userlevel, usersign) values ('0009', 'Manager', 4, 'MG')");
    exec("insert into emailsrv (userid, usersign, jobtitle, Name, xserver, xport, xuser, xpassword,"
         " xUseTLS, xSSLVersion, xAuthType) values"
         " ('0009', 'MG', 'Manager', 'Boss', 'smtp.agency.ly', '587', 'boss@agency.ly', 'boss-secret', 2, 3, 1)");
    MF->OperatorIDNo = QStringLiteral("0003");
    MF->OperatorLevel = 4;
    deleteForms(EMailSetting);
    f = open(EMailSetting);
    const QStringList before = accounts();
    chooseOperator("0009");
    EXPECT_TRUE(f->E6->text().isEmpty());

    // A letter typed and taken back, then the stand-in's server, port and
    // no TLS: neither the test mail nor the save takes the stored password.
    f->E6->setFocus();
    QTest::keyClick(f->E6, Qt::Key_X);
    QTest::keyClick(f->E6, Qt::Key_Backspace);
    f->E3->setText("127.0.0.1");
    f->E4->setText(QString::number(sink.port()));
    f->E8->setCurrentIndex(0);
    boxes->clear();
    f->BitBtn1Click();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList{kPasswordAgain});
    EXPECT_EQ(sink.received(), 0);
    boxes->clear();
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kPasswordAgain});
    EXPECT_EQ(accounts(), before);

    // At the stored server the stored password goes out, still unseen, and
    // a save with the box empty keeps it.
    exec(QStringLiteral("update emailsrv set xserver = '127.0.0.1', xport = '%1', xUseTLS = 0 where userid = '0009'")
             .arg(sink.port()));
    f->CB1->setCurrentIndex(-1);
    chooseOperator("0009");
    EXPECT_TRUE(f->E6->text().isEmpty());
    boxes->clear();
    f->BitBtn1Click();
    settle();
    EXPECT_EQ(sink.messages(1).size(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{kClearPassword});
    f->E1->setText("General Manager");
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B1Click();
    EXPECT_EQ(rows("select jobtitle, xserver, xpassword from emailsrv where userid = '0009'"),
              QStringList{QStringLiteral("General Manager|127.0.0.1|boss-secret")});
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

TEST_F(EMailSettingTest, SaveRefusesEmptyBoxesAndPortsOutsideTheRange)
{
    const QStringList before = accounts();
    chooseOperator("0003");
    fill({"Clerk", "Khaled Omar", "mail.agency.ly", "587", "khaled@agency.ly", "secret"});
    const struct {
        QLineEdit* box;
        QString text;
        QString message;
    } cases[] = {
        {f->E1, "", kRequired}, {f->E5, "", kRequired}, {f->E4, "", kRequired},
        {f->E4, "0", kBadPort}, {f->E4, "65536", kBadPort}, {f->E4, "999999", kBadPort},
    };
    for (const auto& c : cases) {
        const QString kept = c.box->text();
        c.box->setText(c.text);
        boxes->clear();
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message}) << c.text.toStdString();
        EXPECT_EQ(accounts(), before) << c.text.toStdString();
        c.box->setText(kept);
    }
    // The lowest and highest ports are ports.
    for (const char* port : {"1", "65535"}) {
        exec("delete from emailsrv where userid='0003'");
        chooseOperator("0003");
        fill({"Clerk", "Khaled Omar", "mail.agency.ly", port, "khaled@agency.ly", "secret"});
        boxes->clear();
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{kAdded});
        EXPECT_EQ(value("select xport from emailsrv where userid='0003' and usersign='KO'").toString(), port);
    }
}

TEST_F(EMailSettingTest, SaveFindsAndChangesTheRowItLoaded)
{
    chooseOperator("0007");
    f->E3->setText("smtp2.agency.ly");
    f->E8->setCurrentIndex(1);
    // Another server: the stored password is typed again.
    vtest::type(f->E6, "pw");

    // No: nothing written.
    boxes->answer(vui::mrNo);
    f->B1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{kModify, kExists}));
    EXPECT_EQ(value("select xserver from emailsrv where userid='0007' and usersign='SA'").toString(), "smtp.agency.ly");

    // Yes: the operator's own row changes, the one under the old sign not.
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kModify});
    EXPECT_EQ(accounts(),
              (QStringList{"0007|SA|Accountant|Salem Ali|smtp2.agency.ly|587|salem@agency.ly|pw|1|3|1",
                           "0007|ZZ|Old|Old Name|old.host|25|old@x.ly|o|0|0|0"}));
    // The login reads the same row.
    const login::MailSettings read = login::ReadMailSettings(MF->MyConnection2, "0007", "SA");
    EXPECT_EQ(read.server, "smtp2.agency.ly");
    EXPECT_EQ(read.useTLS, 1);

    // An operator without a row gets one, and the form is emptied.
    boxes->clear();
    chooseOperator("0003");
    fill({"Clerk", "Khaled Omar", "mail.agency.ly", "465", "khaled@agency.ly", "secret"});
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kAdded});
    EXPECT_EQ(rows("select userid, usersign, xserver, xport, xUseTLS, xSSLVersion, xAuthType from emailsrv"
                   " where userid='0003'"),
              QStringList{"0003|KO|mail.agency.ly|465|3|3|1"});
    EXPECT_TRUE(f->CB1->currentText().isEmpty());
    EXPECT_TRUE(f->E3->text().isEmpty());
    EXPECT_EQ(f->E8->currentIndex(), -1);
}

TEST_F(EMailSettingTest, TestMailGoesOutWithItsFileAndReportsInTheMemo)
{
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain);
    {
        QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
        ini.setValue("Mail/TestRecipient", "support@vantoro.test");
    }
    chooseOperator("0003");
    fill({"Clerk", "Khaled Omar", "127.0.0.1", QString::number(sink.port()), "khaled@agency.ly", ""});
    f->E7->setCurrentIndex(0);
    f->E8->setCurrentIndex(0);
    f->BitBtn1Click();
    settle();
    EXPECT_EQ(f->Memo1->toPlainText().split('\n'),
              (QStringList{"Start Send", "Connect OK", "Message Created OK", "Message Sent OK"}));
    EXPECT_TRUE(accounts().size() == 2);  // nothing saved by the test
    EXPECT_EQ(rows("select rtype, receiverx, status, usersign from reminder"),
              QStringList{"Credit Reminder|support@vantoro.test|OK|KO"});
    const QList<QByteArray> got = sink.messages(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(sink.envelope(0), (QStringList{"from khaled@agency.ly", "to support@vantoro.test"}));
    const QJsonObject mail = vtest::parseMail(got[0]);
    EXPECT_EQ(mail["subject"].toString(), "Email Setting TEST");
    const QJsonArray parts = mail["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject()["text"].toString().trimmed(), "Just For Test");
    EXPECT_EQ(parts[1].toObject()["filename"].toString(), "Vantoro.txt");
    QFile file(TEMailSetting::TestAttachment());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject()["data"].toString().toLatin1()), file.readAll());
}

TEST_F(EMailSettingTest, TestMailToAnUnreachableServerReportsTheFailure)
{
    chooseOperator("0003");
    fill({"Clerk", "Khaled Omar", "127.0.0.1", QString::number(vtest::closedPort()), "khaled@agency.ly", ""});
    f->E8->setCurrentIndex(0);
    f->BitBtn1Click();
    settle();
    const QStringList memo = f->Memo1->toPlainText().split('\n');
    ASSERT_EQ(memo.size(), 2);
    EXPECT_EQ(memo[0], "Start Send");
    EXPECT_FALSE(memo[1].isEmpty());
    EXPECT_EQ(f->E3->text(), "127.0.0.1");
    EXPECT_EQ(rows("select status from reminder"), QStringList{"Fail"});

    // A port outside the range is refused before anything is sent.
    boxes->clear();
    f->Memo1->clear();
    f->E4->setText("70000");
    f->BitBtn1Click();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList{kBadPort});
    EXPECT_TRUE(f->Memo1->toPlainText().isEmpty());
}

} // namespace

namespace {

TEST_F(EMailSettingTest, TheMenuItemOpensTheForm)
{
    deleteForms(EMailSetting);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(EMailSetting.isNull());
    MF->MenuItemClick("N148");
    ASSERT_FALSE(EMailSetting.isNull());
    EXPECT_EQ(EMailSetting->windowTitle(), "Email Setting");
    EXPECT_EQ(EMailSetting->CB1->count(), 2);
}

} // namespace
