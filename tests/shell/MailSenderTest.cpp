// The mail sender thread against a local SMTP server: the status texts as
// the sending form receives them on the main thread, in order; the
// `reminder` row written on the thread's own connection; an unreachable or
// silent server ending in "Fail" and its error text within a bounded time.
#include "platform/clock/Clock.h"
#include "platform/mail/Mail.h"
#include "shell/MailSender.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/SmtpSink.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using vtest::SmtpSink;

namespace {

// What a sending form sees: the texts, and on which thread they came.
class Receiver : public QObject {
public:
    QStringList texts;
    // Starts true and stays false after the first text from another thread. With no texts it is
    // still true, so it means something only beside a check of the texts themselves.
    bool onMainThread = true;
    void CallBack(TSender*, const QString& AMessage)
    {
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        texts << AMessage;
    }
};

// Content chosen to break careless encoding: every byte value from 0 to 255, NUL and bare CR
// included, then a line holding a single dot, which ends the message in SMTP if sent raw. The
// total is 9 + 256 + 9 = 274 bytes.
QByteArray pdfBytes()
{
    QByteArray pdf("%PDF-1.4\n");
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        pdf += char(b);
    return pdf + "\n.\n%%EOF\n";
}

// Each test queues mail on sender threads, calls settle() and then looks at three places: what the
// receiver was told, what the sink took in, and what the reminder table holds. The database is
// reset before each test, so row checks can name the whole table.
class MailSenderTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("mailsnd"), false); }

    void SetUp() override
    {
        // A failure here leaves SetUp at once, and the test body is then not run.
        ASSERT_TRUE(files.isValid());
        db->reset();
        // Short limits let the silent server case end within its 15000 ms bound. They are a global
        // setting, so TearDown puts the defaults back.
        vmail::setDefaultTimeouts({3000, 3000, 20000});
        FormTest::SetUp();
    }
    void TearDown() override
    {
        vmail::setDefaultTimeouts({});
        // Set by the StartTls test alone, but removed here so that it also goes when a failed
        // ASSERT leaves that test early.
        qunsetenv("VANTORO_MAIL_CA_FILE");
        FormTest::TearDown();
    }

    // Every mail in flight done and its texts delivered.
    static void settle()
    {
        // The order matters: the threads finish first, then the texts they queued for the main
        // thread are delivered. Deferred deletes are asked for by type, as no event loop is
        // running to handle them. A failed ASSERT here returns from settle() only; the calling
        // test goes on.
        ASSERT_TRUE(TSender::WaitForAll(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The file is closed, and so flushed, when f goes out of scope on return. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    QString pdfFile()
    {
        const QString path = files.filePath(QStringLiteral("statement.pdf"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdfBytes());
        return path;
    }

    // A plain mail with no login or TLS settings; tests add those they need. The two recipients
    // share one string and differ in case, so that the tests can tell the recorded text from the
    // addresses used in the envelope.
    TEmailRec mail(int port)
    {
        TEmailRec r;
        r.Server = QStringLiteral("127.0.0.1");
        r.Port = quint16(port);
        r.From = QStringLiteral("Accounts <accounts@agency.ly>");
        r.To_ = QStringLiteral("client@x.ly;Second@X.LY");
        r.Subject = QStringLiteral("تذكير بالرصيد المستحق");
        r.Body = QStringLiteral("نرجو سداد الرصيد");
        r.Agencyid = QStringLiteral("317");
        r.UserSign = QStringLiteral("AS");
        r.RType = QStringLiteral("Credit Reminder");
        return r;
    }

    static QStringList reminderRows()
    {
        // Seconds are part of the format so that a test can see them written as 00. Ordering by sn
        // keeps the result stable when there are several rows.
        return rows("select agencyid, rtype, rvia, receiverx, status, usersign,"
                    " date_format(xdate, '%Y-%m-%d %H:%i:%s') from reminder order by sn");
    }

    // Removed together with the fixture object, so a test must settle its mails before it ends or
    // an attachment could vanish under the thread.
    QTemporaryDir files;
};

TEST_F(MailSenderTest, DeliveredMailReportsEachStepAndWritesOK)
{
    SmtpSink sink(SmtpSink::Mode::StartTls, QStringLiteral("accounts@agency.ly"), QStringLiteral("pw"));
    qputenv("VANTORO_MAIL_CA_FILE", sink.certificate().toLocal8Bit());
    // The 37 seconds are deliberate: the row is expected with :00, which shows that the stored
    // time is cut to the minute.
    vclock::setOverride(QDateTime(QDate(2026, 12, 12), QTime(9, 41, 37), QTimeZone::utc()));
    TEmailRec r = mail(sink.port());
    r.UseTLS = utUseRequireTLS;
    r.AuthType = satDefault;
    r.User = QStringLiteral("accounts@agency.ly");
    r.Password = QStringLiteral("pw");
    QStringList attachments{pdfFile()};
    r.Attachments = attachments;
    Receiver receiver;
    TSender::SendEmail(r, &receiver, &Receiver::CallBack);
    attachments.clear();  // the record holds its own copy
    settle();
    // Taken while the override still holds; after clearOverride() it would give the real time and
    // not match the row.
    const QString minute = vclock::nowLocal().toString(QStringLiteral("yyyy-MM-dd HH:mm:00"));
    vclock::clearOverride();

    EXPECT_EQ(receiver.texts, (QStringList{"Start Send", "Connect OK", "Message Created OK", "Message Sent OK"}));
    EXPECT_TRUE(receiver.onMainThread);
    EXPECT_EQ(reminderRows(), QStringList{"317|Credit Reminder|Email|client@x.ly;Second@X.LY|OK|AS|" + minute});

    const QList<QByteArray> got = sink.messages(1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(sink.envelope(0), (QStringList{"from accounts@agency.ly", "to client@x.ly", "to second@x.ly"}));
    const QJsonObject parsed = vtest::parseMail(got[0]);
    EXPECT_EQ(parsed[QStringLiteral("subject")].toString(), QStringLiteral("تذكير بالرصيد المستحق"));
    const QJsonArray parts = parsed[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].toObject()[QStringLiteral("filename")].toString(), QStringLiteral("statement.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject()[QStringLiteral("data")].toString().toLatin1()), pdfBytes());
}

TEST_F(MailSenderTest, UnreachableServerGivesFailAndTheErrorText)
{
    // A port nobody listens on, and a server that takes the connection but
    // never greets: both end in "Fail" without holding anything up.
    const int silentFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind() lets the system pick a free one and getsockname() reads it
    // back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(silentFd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Nothing calls accept(): the system completes the connection from the backlog, and the client
    // then waits for a greeting that does not come.
    ASSERT_EQ(::listen(silentFd, 4), 0);
    ::getsockname(silentFd, reinterpret_cast<sockaddr*>(&a), &len);
    const int silentPort = ntohs(a.sin_port);

    for (int port : {vtest::closedPort(), silentPort}) {
        // Each pass must find just its own row.
        exec("delete from reminder");
        Receiver receiver;
        QElapsedTimer clock;
        clock.start();
        TSender::SendEmail(mail(port), &receiver, &Receiver::CallBack);
        settle();
        EXPECT_LT(clock.elapsed(), 15000);
        ASSERT_EQ(receiver.texts.size(), 2) << receiver.texts.join(" / ").toStdString();
        EXPECT_EQ(receiver.texts[0], "Start Send");
        // The wording depends on the failure, so it is only required to be there and not to be the
        // success text. "Fail" itself goes to the row, not to the receiver.
        EXPECT_FALSE(receiver.texts[1].isEmpty());
        EXPECT_NE(receiver.texts[1], "Connect OK");
        EXPECT_EQ(rows("select status, receiverx from reminder"), QStringList{"Fail|client@x.ly;Second@X.LY"});
    }
    ::close(silentFd);
}

TEST_F(MailSenderTest, RefusedLoginAndUnreadableAttachmentAreToldAndRecordedAsFail)
{
    SmtpSink sink(SmtpSink::Mode::Plain, QStringLiteral("accounts@agency.ly"), QStringLiteral("pw"));
    TEmailRec wrong = mail(sink.port());
    wrong.AuthType = satSASL;
    wrong.User = QStringLiteral("accounts@agency.ly");
    wrong.Password = QStringLiteral("not it");
    TEmailRec missing = mail(sink.port());
    // This name is never created in the temporary folder, so reading it fails.
    missing.Attachments << files.filePath(QStringLiteral("gone.pdf"));

    Receiver r1, r2;
    QList<TSendResult> ends1, ends2;
    TSender::SendEmail(wrong, &r1, [&r1](TSender* s, const QString& m) { r1.CallBack(s, m); },
                       [&ends1](const TSendResult& r) { ends1 << r; });
    TSender::SendEmail(missing, &r2, [&r2](TSender* s, const QString& m) { r2.CallBack(s, m); },
                       [&ends2](const TSendResult& r) { ends2 << r; });
    settle();
    EXPECT_EQ(r1.texts, (QStringList{"Start Send", "Authentication failed!"}));
    ASSERT_EQ(r2.texts.size(), 2);
    EXPECT_TRUE(r2.texts[1].contains(QStringLiteral("gone.pdf"))) << r2.texts[1].toStdString();
    // Neither mail went: each is told in Arabic and recorded as failed.
    ASSERT_EQ(ends1.size(), 1);
    EXPECT_FALSE(ends1[0].sent);
    EXPECT_TRUE(ends1[0].message.contains(QStringLiteral("رفض خادم البريد اسم المستخدم أو كلمة المرور")))
        << ends1[0].message.toStdString();
    ASSERT_EQ(ends2.size(), 1);
    EXPECT_FALSE(ends2[0].sent);
    EXPECT_TRUE(ends2[0].message.contains(QStringLiteral("تعذر قراءة الملف المرفق")));
    EXPECT_TRUE(ends2[0].message.contains(QStringLiteral("gone.pdf")));
    // Both mails may be in flight together, but the expected rows are equal, so it does not matter
    // which is written first.
    EXPECT_EQ(rows("select status from reminder"), (QStringList{"Fail", "Fail"}));
    EXPECT_EQ(sink.received(), 0);
}

TEST_F(MailSenderTest, TextsOfAClosedFormAreDropped)
{
    SmtpSink sink(SmtpSink::Mode::Plain);
    int reached = 0;
    auto* form = new QObject;
    TSender::SendEmail(mail(sink.port()), form, [&reached](TSender*, const QString&) { ++reached; });
    // No events have been processed since SendEmail, so no queued text can have reached the form
    // before it is deleted.
    delete form;
    settle();
    EXPECT_EQ(reached, 0);
    // The mail itself still went, and was recorded.
    EXPECT_EQ(sink.messages(1).size(), 1);
    EXPECT_EQ(rows("select status from reminder"), QStringList{"OK"});
}

TEST_F(MailSenderTest, AMailRefusedAfterItsFormClosedIsToldThroughTheMainWindow)
{
    struct Case {
        const char* step;
        SmtpSink::Refuse refuse;
        bool withDone;  // the form asked to hear the end, or only the status texts
        QString why;
    };
    const Case cases[] = {
        {"greeting", SmtpSink::Refuse::Greeting, true, QStringLiteral("رفض خادم البريد الاتصال")},
        {"recipient", SmtpSink::Refuse::Recipient, true, QStringLiteral("رفض خادم البريد عنوان المستلم client@x.ly")},
        {"message", SmtpSink::Refuse::Data, false, QStringLiteral("رفض خادم البريد الرسالة")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        exec("delete from reminder");
        SmtpSink sink(SmtpSink::Mode::Plain, {}, {}, c.refuse);
        ASSERT_TRUE(sink.running());
        // Counts status texts and the end result alike, so zero means that neither callback ran.
        int heard = 0;
        auto* form = new QObject;
        if (c.withDone)
            TSender::SendEmail(mail(sink.port()), form, [&heard](TSender*, const QString&) { ++heard; },
                               [&heard](const TSendResult&) { ++heard; });
        else
            TSender::SendEmail(mail(sink.port()), form, [&heard](TSender*, const QString&) { ++heard; });
        delete form;  // closed before the server answered
        // Emptied just before settle(), so the single box expected below belongs to this pass.
        boxes->clear();
        settle();
        EXPECT_EQ(heard, 0);
        ASSERT_EQ(boxes->boxes().size(), 1) << boxes->texts().join(" / ").toStdString();
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        EXPECT_TRUE(boxes->boxes()[0].text.contains(QStringLiteral("لم يتم ارسال البريد الى client@x.ly;Second@X.LY")))
            << boxes->boxes()[0].text.toStdString();
        EXPECT_TRUE(boxes->boxes()[0].text.contains(c.why)) << boxes->boxes()[0].text.toStdString();
        EXPECT_EQ(rows("select status from reminder"), QStringList{"Fail"});
    }
    // A mail that went after its form closed needs no word.
    SmtpSink sink(SmtpSink::Mode::Plain);
    auto* form = new QObject;
    TSender::SendEmail(mail(sink.port()), form, [](TSender*, const QString&) {}, [](const TSendResult&) {});
    delete form;
    boxes->clear();
    settle();
    EXPECT_TRUE(boxes->boxes().isEmpty()) << boxes->texts().join(" / ").toStdString();
    EXPECT_EQ(sink.messages(1).size(), 1);
}

} // namespace

namespace {

TEST_F(MailSenderTest, ClosingTheProgramDoesNotWaitForASlowServer)
{
    // Far above the 5000 ms allowed below, so a quick end can only come from the cancelling and
    // not from a timeout.
    vmail::setDefaultTimeouts({30000, 30000, 60000});
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    Receiver receiver;
    TSender::SendEmail(mail(ntohs(a.sin_port)), &receiver, &Receiver::CallBack);
    // Gives the thread time to connect and start waiting. The main thread sleeps meanwhile, so the
    // texts stay queued until settle().
    QThread::msleep(300);
    QElapsedTimer clock;
    clock.start();
    // What the application emits as its loop ends.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_EQ(TSender::InFlight(), 0);
    EXPECT_LT(clock.elapsed(), 5000);
    settle();
    ASSERT_EQ(receiver.texts.size(), 2);
    EXPECT_TRUE(receiver.texts[1].contains("cancelled")) << receiver.texts[1].toStdString();
    // A cancelled mail leaves no row, unlike a failed one, which is recorded as "Fail".
    EXPECT_TRUE(reminderRows().isEmpty());
    ::close(fd);
}

} // namespace
