/*
 * Runs a Python SMTP server as a child process and reads what it received from a temporary folder.
 * The constructor returns once the server has written its port to a file, and the destructor stops
 * the process. Messages arrive as .eml files and envelopes as .env files, so the reading methods
 * look at the folder and never talk to the server. parseMail passes one message through a second
 * script and takes JSON back, while closedPort finds a port where nothing listens.
 */
#include "SmtpSink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vtest {

namespace {

// Debian's interpreter: the one that has aiosmtpd.
const QString python = QStringLiteral("/usr/bin/python3");

QString supportFile(const char* name)
{
    return QStringLiteral(VANTORO_SOURCE_DIR "/tests/support/") + QLatin1String(name);
}

// Makes a self-signed certificate valid for two days. The address stands in subjectAltName as an
// IP entry because TLS clients check a numeric host against that, and -nodes leaves the key
// without a passphrase so that the server can load it unattended.
void makeCertificate(const QString& dir)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                   dir + QStringLiteral("/cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make a certificate: " + openssl.readAll().toStdString());
}

} // namespace

SmtpSink::SmtpSink(Mode mode, const QString& user, const QString& password, Refuse refuse)
{
    if (!dir_.isValid())
        throw std::runtime_error("no temporary folder for the SMTP sink");
    QDir().mkpath(dir_.filePath(QStringLiteral("in")));
    QStringList args{supportFile("smtp_sink.py"), QStringLiteral("--out"), dir_.filePath(QStringLiteral("in")),
                     QStringLiteral("--port-file"), dir_.filePath(QStringLiteral("port"))};
    if (mode != Mode::Plain) {
        // Must come before the arguments, which name the files it writes.
        makeCertificate(dir_.path());
        args << QStringLiteral("--tls")
             << (mode == Mode::StartTls ? QStringLiteral("starttls") : QStringLiteral("implicit"))
             << QStringLiteral("--cert") << certificate() << QStringLiteral("--key")
             << dir_.filePath(QStringLiteral("key.pem"));
    }
    // A password given without a user is ignored, and the server is started without either.
    if (!user.isEmpty())
        args << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    switch (refuse) {
    case Refuse::Nothing: break;
    case Refuse::Greeting: args << QStringLiteral("--refuse") << QStringLiteral("greeting"); break;
    case Refuse::Recipient: args << QStringLiteral("--refuse") << QStringLiteral("rcpt"); break;
    case Refuse::Data: args << QStringLiteral("--refuse") << QStringLiteral("data"); break;
    }
    process_ = std::make_unique<QProcess>();
    // The server's error output appears in the test's own output, where a Python traceback can be
    // read.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(python, args);
    if (!process_->waitForStarted(10000))
        throw std::runtime_error("the SMTP sink did not start");
    QElapsedTimer clock;
    clock.start();
    QFile portFile(dir_.filePath(QStringLiteral("port")));
    // Watching the process state as well ends the wait early when the script dies at start-up,
    // instead of after the full fifteen seconds.
    while (clock.elapsed() < 15000 && process_->state() == QProcess::Running) {
        if (portFile.open(QIODevice::ReadOnly)) {
            port_ = portFile.readAll().trimmed().toInt();
            return;
        }
        QThread::msleep(20);
    }
    // A throwing constructor does not run this class's destructor, but process_ is already a
    // complete member, and QProcess kills a child still running when it is destroyed.
    throw std::runtime_error("the SMTP sink gave no port");
}

SmtpSink::~SmtpSink()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        // The child gets five seconds to end by itself before it is killed. Waiting again
        // afterwards collects it before the members are destroyed.
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
}

int SmtpSink::received() const
{
    return QDir(dir_.filePath(QStringLiteral("in"))).entryList({QStringLiteral("*.eml")}, QDir::Files).size();
}

QList<QByteArray> SmtpSink::messages(int count, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    // Running out of time is not an error: the caller gets what has arrived, perhaps fewer than
    // count, and must check the size. More than count may come back too.
    while (received() < count && clock.elapsed() < timeoutMs)
        QThread::msleep(20);
    QList<QByteArray> out;
    const QDir in(dir_.filePath(QStringLiteral("in")));
    // Sorted by name, so that the order does not depend on the file system.
    for (const QString& name : in.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile f(in.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << f.readAll();
    }
    return out;
}

QStringList SmtpSink::envelope(int index) const
{
    // The index counts from 0 and the files from 1, padded to four digits: index 0 reads
    // in/0001.env and index 11 reads in/0012.env.
    QFile f(dir_.filePath(QStringLiteral("in/%1.env").arg(index + 1, 4, 10, QLatin1Char('0'))));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QJsonObject parseMail(const QByteArray& message)
{
    QProcess p;
    p.start(python, {supportFile("parse_mail.py")});
    p.write(message);
    // Ends the script's standard input, which is how it can tell that the message is complete.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("parse_mail.py failed: " + p.readAllStandardError().toStdString());
    // Output that is not a JSON object gives an empty object, not an exception.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

int closedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back. The socket
    // never listens and is closed before the return, so a connection to that port is refused as
    // long as no other process takes it. A result of 0 means that no port could be had.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

} // namespace vtest
