// The owner reminder and the synchronous mailer, against a local SMTP
// server: once a day, each contact at its own addresses only, an `emails`
// row per mail sent; the mailer's HTML page and its attachments.
#include "platform/db/Db.h"
#include "platform/mail/Mail.h"
#include "platform/win/Win.h"
#include "shell/MF.h"
#include "shell/Mailer.h"
#include "shell/Reminder.h"
#include "support/FormTesting.h"
#include "support/SmtpSink.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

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

// Two workstations started on the same day, each through its own
// connection: the reminder goes once. The first to claim the day is still
// sending its first mail when the other looks; the other finds the day's
// rows and sends nothing (it is not kept waiting by the one sending: the
// first's mail waits until the other has sent or finished).
TEST_F(ReminderTest, TwoWorkstationsOnOneDaySendItOnce)
{
    contacts();
    const QDate day(2026, 12, 12);
    std::mutex m;
    std::condition_variable cv;
    int firstMails = 0, finished = 0;
    int mails[2] = {0, 0};
    reminder::Outcome outcomes[2] = {reminder::Outcome::NoContacts, reminder::Outcome::NoContacts};
    std::string failures[2];
    const auto station = [&](int w) {
        try {
            vdb::Connection c;
            vtest::configure(c, db->name());
            outcomes[w] = reminder::Run(c, day, [&](const QStringList&) {
                std::unique_lock<std::mutex> l(m);
                if (mails[w]++ > 0)
                    return;
                ++firstMails;
                cv.notify_all();
                cv.wait(l, [&] { return firstMails == 2 || finished > 0; });
            });
        } catch (const std::exception& e) {
            failures[w] = e.what();
        }
        std::lock_guard<std::mutex> l(m);
        ++finished;
        cv.notify_all();
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures[0] + failures[1], "");
    EXPECT_EQ(mails[0] + mails[1], 3);
    EXPECT_EQ(int(outcomes[0] == reminder::Outcome::Sent) + int(outcomes[1] == reminder::Outcome::Sent), 1);
    EXPECT_EQ(int(outcomes[0] == reminder::Outcome::AlreadySent) + int(outcomes[1] == reminder::Outcome::AlreadySent),
              1);
    EXPECT_EQ(count("select count(*) from emails"), 3);
}

// A mail refused after the first contact's went: the first's row stays and
// the day counts as sent; the refused contact and those after it have no
// row and get nothing.
TEST_F(ReminderTest, AFailedMailLeavesOnlyTheRowsOfTheMailsThatWent)
{
    contacts();
    vdb::Connection c;
    vtest::configure(c, db->name());
    const QDate day(2026, 12, 12);
    QList<QStringList> sent;
    const auto refuseSecond = [&](const QStringList& recipients) {
        if (sent.size() == 1)
            throw std::runtime_error("mailbox unavailable");
        sent << recipients;
    };
    EXPECT_THROW(reminder::Run(c, day, refuseSecond), std::runtime_error);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(rows("select xemail from emails"), QStringList{"owner@agency.ly,owner2@agency.ly,owner3@agency.ly"});
    EXPECT_EQ(reminder::Run(c, day, refuseSecond), reminder::Outcome::AlreadySent);
    EXPECT_EQ(sent.size(), 1);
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
