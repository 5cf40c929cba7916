// The owner reminder and the synchronous mailer, against a local SMTP
// server: once a day, each contact at its own addresses only, an `emails`
// row per mail sent; the mailer's HTML page and its attachments.
#include "platform/mail/Mail.h"
#include "platform/win/Win.h"
#include "shell/MF.h"
#include "shell/Mailer.h"
#include "shell/Reminder.h"
#include "support/FormTesting.h"
#include "support/SmtpSink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class ReminderTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("remind"), false); }

    void SetUp() override
    {
        db->reset();
        MF->ServerDate = QDateTime(QDate(2026, 12, 12), QTime(8, 0));
        vmail::setDefaultTimeouts({3000, 3000, 20000});
        FormTest::SetUp();
    }
    void TearDown() override
    {
        QFile::remove(vwin::programIniPath());
        vmail::setDefaultTimeouts({});
        FormTest::TearDown();
    }

    static void account(int port)
    {
        QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
        ini.setValue("Reminder/Server", "127.0.0.1");
        ini.setValue("Reminder/Port", port);
        ini.setValue("Reminder/Sender", "reminders@vantoro.test");
        // The local stand-in speaks no TLS: the settings say so.
        ini.setValue("Reminder/UseTLS", 0);
    }
    static void contacts()
    {
        exec(QString::fromUtf8(
            "insert into ownerinfo (id, name, email1, email2, email3) values"
            " (1, 'المالك', 'owner@agency.ly', 'owner2@agency.ly', 'owner3@agency.ly'),"
            // the first address missing: the contact still gets its own two
            " (2, 'المدير', '', 'manager@agency.ly', 'boss@agency.ly'),"
            // no address at all: no mail, and nobody else's
            " (3, 'المحاسب', '', NULL, ''),"
            " (4, 'الشريك', 'partner@agency.ly', '', '')"));
    }
};

TEST_F(ReminderTest, SettingsSilentOnTlsRequireIt)
{
    const struct {
        QVariant useTLS;  // invalid: the settings do not say
        vmail::Tls tls;
    } cases[] = {
        {QVariant(), vmail::Tls::Required},
        {0, vmail::Tls::None},
        {1, vmail::Tls::Implicit},
        {2, vmail::Tls::Required},
    };
    for (const auto& c : cases) {
        QFile::remove(vwin::programIniPath());
        {
            QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
            ini.setValue("Reminder/Server", "smtp.agency.example");
            if (c.useTLS.isValid())
                ini.setValue("Reminder/UseTLS", c.useTLS);
        }
        EXPECT_EQ(reminder::ReminderAccount().tls, c.tls) << c.useTLS.toString().toStdString();
    }
}

TEST_F(ReminderTest, OnceADayEachContactAtItsOwnAddresses)
{
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain);
    account(sink.port());
    contacts();
    SendReminder("ignored@x.ly", "تذكير", "الرصيد المستحق\nيرجى السداد");
    const QList<QByteArray> got = sink.messages(3);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(sink.envelope(0), (QStringList{"from reminders@vantoro.test", "to owner@agency.ly",
                                             "to owner2@agency.ly", "to owner3@agency.ly"}));
    EXPECT_EQ(sink.envelope(1), (QStringList{"from reminders@vantoro.test", "to manager@agency.ly", "to boss@agency.ly"}));
    EXPECT_EQ(sink.envelope(2), (QStringList{"from reminders@vantoro.test", "to partner@agency.ly"}));
    EXPECT_EQ(rows("select date_format(xdate, '%Y-%m-%d'), xemail from emails order by sn"),
              (QStringList{"2026-12-12|owner@agency.ly,owner2@agency.ly,owner3@agency.ly",
                           "2026-12-12|manager@agency.ly,boss@agency.ly", "2026-12-12|partner@agency.ly"}));
    EXPECT_EQ(count("select count(*) from emails where xtime regexp '^[0-9]{2}:[0-9]{2}:[0-9]{2}$'"), 3);

    // The same start-up day again: nothing.
    SendReminder("ignored@x.ly", "تذكير", "again");
    EXPECT_EQ(sink.messages(4, 500).size(), 3);
    EXPECT_EQ(count("select count(*) from emails"), 3);
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(ReminderTest, NoContactsNoAccountAndAnUnreachableServer)
{
    account(vtest::closedPort());
    SendReminder({}, "t", "b");
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد جهات اتصال")});

    // The server cannot be reached: the error reaches the caller, and no
    // row says the mail went.
    contacts();
    EXPECT_THROW(SendReminder({}, "t", "b"), vmail::MailError);
    EXPECT_EQ(count("select count(*) from emails"), 0);

    // No account in the settings: an error, never a mailbox of the source.
    QFile::remove(vwin::programIniPath());
    EXPECT_THROW(SendReminder({}, "t", "b"), std::runtime_error);
    EXPECT_EQ(count("select count(*) from emails"), 0);
}

TEST_F(ReminderTest, MailerSendsAnArabicPageWithTheFilesThatExist)
{
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("due.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n\x01\x02\xff\n%%EOF\n");
    }
    const int sent = TMailer::SendMail("127.0.0.1", sink.port(), {"  " + pdf + "  ", dir.filePath("missing.pdf")},
                                       "السطر الاول\n<b>two</b>", "إشعار رصيد", "Vantoro <owner@vantoro.test>",
                                       {"a@x.ly", "b@x.ly"}, {}, {});
    EXPECT_EQ(sent, 1);
    const QList<QByteArray> got = sink.messages(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(sink.envelope(0), (QStringList{"from owner@vantoro.test", "to a@x.ly", "to b@x.ly"}));
    const QJsonObject mail = vtest::parseMail(got[0]);
    EXPECT_EQ(mail["subject"].toString(), QStringLiteral("إشعار رصيد"));
    const QJsonArray parts = mail["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    const QString html = parts[0].toObject()["text"].toString();
    EXPECT_EQ(parts[0].toObject()["type"].toString(), "text/html");
    EXPECT_TRUE(html.contains("dir=\"rtl\""));
    EXPECT_TRUE(html.contains(QStringLiteral("السطر الاول<br>&lt;b&gt;two&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Sent By: Vantoro Back Office - فانتورو")));
    EXPECT_EQ(parts[1].toObject()["filename"].toString(), "due.pdf");
    EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject()["data"].toString().toLatin1()),
              QByteArray("%PDF-1.4\n\x01\x02\xff\n%%EOF\n"));
    // Nobody to send to: nothing sent.
    EXPECT_EQ(TMailer::SendMail("127.0.0.1", sink.port(), {}, "x", "x", "o@vantoro.test", {" "}, {}, {}), 0);
}

} // namespace
