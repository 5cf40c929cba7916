// The mail layer: the address rule, the message as a mail program reads it
// back (Python's email package), and delivery to a local SMTP server that
// the test starts, plain, with STARTTLS and with TLS from the start.
#include "platform/mail/Mail.h"
#include "support/SmtpSink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using vtest::SmtpSink;

namespace {

QString arabicSubject() { return QStringLiteral("كشف حساب العميل لشهر ديسمبر ٢٠٢٦ - شركة الفجر للسياحة والسفر"); }

// A small PDF with every byte value after it, so that no byte is changed
// on the way (a text conversion or line-end rewrite would show).
QByteArray pdfBytes()
{
    QByteArray pdf("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj << /Type /Catalog >> endobj\n");
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            pdf += char(b);
    pdf += "\r\n.\r\n..\n.\r\n%%EOF\n";
    return pdf;
}

vmail::Message arabicMail()
{
    vmail::Message m;
    m.from = {QStringLiteral("قسم الحسابات"), QStringLiteral("accounts@agency.ly")};
    m.to = vmail::parseAddressList(QStringLiteral("محمد علي <m.ali@client.ly>; OTHER@Client.LY"));
    m.cc = vmail::parseAddressList(QStringLiteral("copy@client.ly"));
    m.bcc = vmail::parseAddressList(QStringLiteral("hidden@agency.ly"));
    m.subject = arabicSubject();
    // Lines that begin with a dot: the server must get them back as written,
    // neither lost (not stuffed) nor doubled (stuffed twice).
    m.body = QStringLiteral("السلام عليكم\n.\n..two dots\n.hidden\nend.\n");
    m.attachments << vmail::Attachment{QStringLiteral("كشف حساب.pdf"), pdfBytes(), {}};
    return m;
}

vmail::Server serverFor(const SmtpSink& sink, vmail::Tls tls)
{
    vmail::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = sink.port();
    s.tls = tls;
    if (tls != vmail::Tls::None)
        s.caFile = sink.certificate();
    s.timeouts = {5000, 5000, 20000};
    return s;
}

// The message arrived whole: subject, names, body and the attachment's
// bytes as Python's email package reads them.
void expectArabicMail(const QByteArray& raw)
{
    const QJsonObject mail = vtest::parseMail(raw);
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), arabicSubject());
    EXPECT_EQ(mail[QStringLiteral("defects")].toInt(), 0);
    EXPECT_TRUE(mail[QStringLiteral("date_valid")].toBool());
    EXPECT_TRUE(mail[QStringLiteral("message_id")].toString().endsWith(QStringLiteral("@agency.ly>")));
    EXPECT_FALSE(mail[QStringLiteral("bcc_header")].toBool());
    EXPECT_EQ(mail[QStringLiteral("from")].toArray()[0].toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("قسم الحسابات"));
    const QJsonArray to = mail[QStringLiteral("to")].toArray();
    ASSERT_EQ(to.size(), 2);
    EXPECT_EQ(to[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("محمد علي"));
    EXPECT_EQ(to[0].toObject()[QStringLiteral("address")].toString(), QStringLiteral("m.ali@client.ly"));
    EXPECT_EQ(to[1].toObject()[QStringLiteral("address")].toString(), QStringLiteral("other@client.ly"));
    EXPECT_EQ(mail[QStringLiteral("preamble")].toString(), QStringLiteral("This is a multipart message in MIME format."));
    const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
    // The text comes back with the wire's CRLF line ends.
    EXPECT_EQ(parts[0].toObject()[QStringLiteral("text")].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QStringLiteral("السلام عليكم\n.\n..two dots\n.hidden\nend.\n"));
    const QJsonObject pdf = parts[1].toObject();
    EXPECT_EQ(pdf[QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(pdf[QStringLiteral("filename")].toString(), QStringLiteral("كشف حساب.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(pdf[QStringLiteral("data")].toString().toLatin1()), pdfBytes());
}

// A server that takes connections and never says a word.
class SilentServer {
public:
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 8) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

TEST(MailAddressTest, TheAddressRule)
{
    struct Case {
        const char* text;
        QList<vmail::Address> expected;
    };
    const Case cases[] = {
        // ";" separates like ","; a plain address is taken in lower case
        {"a@x.ly;B@X.LY", {{"", "a@x.ly"}, {"", "b@x.ly"}}},
        // the same address again, first with its name: the first stays,
        // the name as written with its trailing blank
        {"Ali <ali@x.ly>, ali@x.ly", {{"Ali ", "ali@x.ly"}}},
        {"ali@x.ly, ALI@x.ly", {{"", "ali@x.ly"}}},
        // pieces without "@" are not addresses
        {"Ali Omar; ; ali@x.ly", {{"", "ali@x.ly"}}},
        {"", {}},
        {" a@x.ly ,b@x.ly ", {{"", "a@x.ly"}, {"", "b@x.ly"}}},
        {"محمد <m@x.ly>", {{"محمد ", "m@x.ly"}}},
    };
    for (const Case& c : cases) {
        const QList<vmail::Address> got = vmail::parseAddressList(QString::fromUtf8(c.text));
        ASSERT_EQ(got.size(), c.expected.size()) << c.text;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.expected[i].name) << c.text;
            EXPECT_EQ(got[i].address, c.expected[i].address) << c.text;
        }
    }
    for (const char* bad : {"", "a", "@x.ly", "a@", "a@b@c", "a b@x.ly", "a@x.ly\r\nRCPT TO:<z@z>", "<a@x.ly>"})
        EXPECT_FALSE(vmail::isValidAddress(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(vmail::isValidAddress(QStringLiteral("first.last+tag@mail.agency.ly")));
}

TEST(MailMessageTest, HeadersCannotBeInjectedAndCarryArabic)
{
    vmail::Message m;
    m.from = {QStringLiteral("Sales\r\nBcc: spy@evil.ly"), QStringLiteral("sales@agency.ly")};
    m.to = {{QString(), QStringLiteral("c@client.ly")}};
    m.subject = QStringLiteral("Statement\r\nBcc: spy@evil.ly\x01");
    m.body = QStringLiteral("body");
    const QByteArray raw = vmail::buildMessage(m);
    EXPECT_FALSE(raw.contains("\r\nBcc:"));
    const QJsonObject mail = vtest::parseMail(raw);
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("StatementBcc: spy@evil.ly"));
    EXPECT_FALSE(mail[QStringLiteral("bcc_header")].toBool());
    EXPECT_EQ(mail[QStringLiteral("from")].toArray()[0].toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("SalesBcc: spy@evil.ly"));
    // Without attachments: one text part of the given type and character set.
    EXPECT_FALSE(mail[QStringLiteral("multipart")].toBool());
    EXPECT_EQ(mail[QStringLiteral("content_type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(mail[QStringLiteral("parts")].toArray()[0].toObject()[QStringLiteral("charset")].toString(),
              QStringLiteral("utf-8"));

    // A long Arabic subject: encoded-words on folded lines, none too long,
    // and read back as one text.
    m.subject = arabicSubject() + QStringLiteral(" ") + arabicSubject() + QStringLiteral(" 😀");
    m.html = true;
    const QByteArray folded = vmail::buildMessage(m);
    for (const QByteArray& line : folded.split('\n'))
        EXPECT_LE(line.size(), 78) << line.constData();
    EXPECT_TRUE(folded.contains("=?UTF-8?B?"));
    const QJsonObject back = vtest::parseMail(folded);
    EXPECT_EQ(back[QStringLiteral("subject")].toString(), m.subject);
    EXPECT_EQ(back[QStringLiteral("content_type")].toString(), QStringLiteral("text/html"));
    // Every line ends with CRLF: libcurl's dot-stuffing looks only after CRLF.
    EXPECT_EQ(folded.count("\r\n"), folded.count('\n'));
}

TEST(MailMessageTest, UnreadableAttachmentIsABuildError)
{
    try {
        vmail::attachmentFromFile(QStringLiteral("/nonexistent/statement.pdf"));
        FAIL() << "no error";
    } catch (const vmail::MailError& e) {
        EXPECT_EQ(e.stage(), vmail::Stage::Build);
        EXPECT_TRUE(e.text().contains(QStringLiteral("statement.pdf")));
    }
}

TEST(MailSendTest, ArabicMailWithPdfArrivesWholeOverEachTransport)
{
    const struct {
        SmtpSink::Mode mode;
        vmail::Tls tls;
    } transports[] = {
        {SmtpSink::Mode::Plain, vmail::Tls::None},
        {SmtpSink::Mode::StartTls, vmail::Tls::Required},
        {SmtpSink::Mode::StartTls, vmail::Tls::Explicit},
        {SmtpSink::Mode::Implicit, vmail::Tls::Implicit},
    };
    for (const auto& t : transports) {
        SCOPED_TRACE(int(t.tls));
        SmtpSink sink(t.mode);
        int connected = 0;
        vmail::send(serverFor(sink, t.tls), arabicMail(), [&] { ++connected; });
        EXPECT_EQ(connected, 1);
        const QList<QByteArray> got = sink.messages(1);
        ASSERT_EQ(got.size(), 1);
        expectArabicMail(got[0]);
        // Bcc is in the envelope only; every address once.
        EXPECT_EQ(sink.envelope(0), (QStringList{"from accounts@agency.ly", "to m.ali@client.ly", "to other@client.ly",
                                                 "to copy@client.ly", "to hidden@agency.ly"}));
    }
}

TEST(MailSendTest, FailuresTellWhereTheSendStopped)
{
    // TLS demanded from a server that offers none: never sent in the clear.
    {
        SmtpSink sink(SmtpSink::Mode::Plain);
        vmail::Server s = serverFor(sink, vmail::Tls::Required);
        s.caFile.clear();
        try {
            vmail::send(s, arabicMail());
            FAIL() << "sent without TLS";
        } catch (const vmail::MailError& e) {
            EXPECT_EQ(e.stage(), vmail::Stage::Connect) << e.what();
        }
        EXPECT_EQ(sink.received(), 0);
    }
    // A certificate nobody vouches for is refused.
    {
        SmtpSink sink(SmtpSink::Mode::Implicit);
        vmail::Server s = serverFor(sink, vmail::Tls::Implicit);
        s.caFile = QStringLiteral(VANTORO_SOURCE_DIR "/tests/support/parse_mail.py");  // no certificate in it
        EXPECT_THROW(vmail::send(s, arabicMail()), vmail::MailError);
        EXPECT_EQ(sink.received(), 0);
    }
    // The login: the right one sends, a wrong password is refused as such.
    {
        SmtpSink sink(SmtpSink::Mode::StartTls, QStringLiteral("acc@agency.ly"), QStringLiteral("s3cret"));
        vmail::Server s = serverFor(sink, vmail::Tls::Required);
        s.user = QStringLiteral("acc@agency.ly");
        s.password = QStringLiteral("wrong");
        int connected = 0;
        try {
            vmail::send(s, arabicMail(), [&] { ++connected; });
            FAIL() << "a wrong password was taken";
        } catch (const vmail::MailError& e) {
            EXPECT_EQ(e.stage(), vmail::Stage::Authenticate) << e.what();
            EXPECT_TRUE(e.loginRefused());
        }
        EXPECT_EQ(connected, 0);
        s.password = QStringLiteral("s3cret");
        vmail::send(s, arabicMail(), [&] { ++connected; });
        EXPECT_EQ(connected, 1);
        EXPECT_EQ(sink.messages(1).size(), 1);
    }
    // A port nobody listens on, and one outside 1-65535.
    for (int port : {vtest::closedPort(), 0, 65536}) {
        vmail::Server s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        try {
            vmail::send(s, arabicMail());
            FAIL() << port;
        } catch (const vmail::MailError& e) {
            EXPECT_EQ(e.stage(), vmail::Stage::Connect) << e.what();
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
}

TEST(MailSendTest, OnlyARefusingAnswerCountsAsARefusal)
{
    using vmail::Refused;
    struct Case {
        const char* command;
        const char* reply;
        Refused refused;
    };
    const Case cases[] = {
        {"", "554 5.3.2 no service for you", Refused::Greeting},
        {"MAIL FROM:<a@b.ly>", "550 sender unknown", Refused::Sender},
        {"RCPT TO:<c@d.ly>", "550 5.1.1 no such user", Refused::Recipient},
        {"DATA", "554 5.6.0 message refused", Refused::Message},
        {"DATA", "452 4.3.1 insufficient storage", Refused::Message},
        // The line dropped while the message was on its way, or before the
        // server answered its end: nothing was refused.
        {"DATA", "354 End data with <CR><LF>.<CR><LF>", Refused::Unknown},
        {"DATA", "", Refused::Unknown},
        {"RCPT TO:<c@d.ly>", "250 OK", Refused::Unknown},
    };
    for (const Case& c : cases) {
        const vmail::MailError e = vmail::MailError(vmail::Stage::Send, QStringLiteral("Connection lost"))
                                       .withSession(QString::fromUtf8(c.command), QString::fromUtf8(c.reply));
        EXPECT_EQ(e.refused(), c.refused) << c.command << " / " << c.reply;
    }
}

TEST(MailSendTest, ServerThatNeverAnswersEndsWithinTheTimeout)
{
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    vmail::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = silent.port();
    s.timeouts = {1000, 1000, 2000};
    QElapsedTimer clock;
    clock.start();
    try {
        vmail::send(s, arabicMail());
        FAIL() << "sent to a silent server";
    } catch (const vmail::MailError& e) {
        EXPECT_EQ(e.stage(), vmail::Stage::Connect) << e.what();
    }
    EXPECT_LT(clock.elapsed(), 8000);
}

TEST(MailSendTest, CancelGivesUpAtOnce)
{
    SilentServer silent;
    std::atomic<bool> cancel{false};
    vmail::Server s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = silent.port();
    s.timeouts = {30000, 30000, 60000};
    s.cancel = &cancel;
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    QElapsedTimer clock;
    clock.start();
    try {
        vmail::send(s, arabicMail());
        FAIL() << "sent to a silent server";
    } catch (const vmail::MailError& e) {
        EXPECT_EQ(e.stage(), vmail::Stage::Cancelled) << e.what();
    }
    closer.join();
    EXPECT_LT(clock.elapsed(), 5000);
}
