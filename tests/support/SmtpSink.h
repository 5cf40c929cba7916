// A local SMTP server for the mail tests (tests/support/smtp_sink.py under
// Debian's Python, which has aiosmtpd): started on 127.0.0.1 at a port the
// system picks, plain, with STARTTLS or with TLS from the first byte, using
// a self-signed certificate made for it. It stores what it receives; the
// test reads the messages back and parses them with Python's email package.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace vtest {

class SmtpSink {
public:
    enum class Mode { Plain, StartTls, Implicit };
    // Where the server says no: nowhere, at its greeting (554, then it
    // hangs up), to every recipient (550), to every message after its DATA (554).
    enum class Refuse { Nothing, Greeting, Recipient, Data };
    // `user`: the one login the server accepts (any login when empty).
    explicit SmtpSink(Mode mode, const QString& user = {}, const QString& password = {},
                      Refuse refuse = Refuse::Nothing);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    // The server's self-signed certificate: the client trusts it as its CA file.
    QString certificate() const { return dir_.filePath(QStringLiteral("cert.pem")); }

    // Waits (at most `timeoutMs`) until `count` messages have arrived;
    // returns those that have, in order of arrival.
    QList<QByteArray> messages(int count = 1, int timeoutMs = 10000) const;
    // The envelope of message `index` (0-based): "from <a>", "to <b>", ...
    QStringList envelope(int index) const;
    int received() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// The message as Python's email package reads it (tests/support/parse_mail.py).
QJsonObject parseMail(const QByteArray& message);

// A port on 127.0.0.1 that was free a moment ago and that nobody listens on.
int closedPort();

} // namespace vtest
