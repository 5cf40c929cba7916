/*
 * Sends one mail over SMTP through libcurl and reports a failure by the stage it reached. send()
 * gathers the recipients and builds the message, then sendRaw() checks its input, sets up a curl
 * handle and blocks in curl_easy_perform. During that call libcurl calls back into readData for
 * the body, watchCommands for the dialogue and checkCancel for the stop flag. The first two share
 * one Transfer, and sendRaw reads it afterwards to choose the MailError stage. The default
 * timeouts are separate state, guarded by a mutex.
 */
#include "platform/mail/Mail.h"

#include <curl/curl.h>

#include <QtGlobal>

#include <exception>
#include <memory>
#include <mutex>

namespace vmail {

namespace {

std::mutex timeoutsCs;
Timeouts currentTimeouts;

void globalInit()
{
    // Runs before the first curl handle exists; threads that send for the first time together wait
    // here until the one initialisation is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one transfer knows while libcurl runs it.
struct Transfer {
    QByteArray data;
    qsizetype sent = 0;
    bool authStarted = false;  // an AUTH command went out
    bool connected = false;    // MAIL FROM went out: the session is open and logged in
    QByteArray lastCommand;    // the last command sent (AUTH without its credentials)
    QByteArray lastReply;      // the server's last reply line
    bool quitting = false;     // QUIT went out: what follows is the goodbye
    std::function<void()> onConnected;
    std::exception_ptr callbackError;
};

// Hands libcurl the next piece of the message. With 20 bytes of data and room for 16, it returns
// 16, then 4, then 0, and the 0 tells libcurl that the upload is complete.
size_t readData(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype n = qMin(room, t->data.size() - t->sent);
    if (n > 0) {
        memcpy(buffer, t->data.constData() + t->sent, size_t(n));
        t->sent += n;
    }
    return size_t(n);
}

// libcurl reports each command it sends as "header out": the commands mark
// how far the session got, so that a failure can be told apart (not
// reached, login refused, refused after the login).
int watchCommands(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (type == CURLINFO_HEADER_IN) {
        // A reply of several lines ends with its last: that one is kept. The
        // goodbye after a failure is not what was refused.
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        if (!line.isEmpty() && !t->quitting)
            t->lastReply = line;
        return 0;
    }
    if (type != CURLINFO_HEADER_OUT)
        return 0;
    // A view on libcurl's buffer without a copy. The buffer is not zero-terminated and is only
    // valid during this call, so nothing kept in the Transfer may point into it.
    const QByteArray command = QByteArray::fromRawData(data, qsizetype(size));
    if (command.startsWith("QUIT")) {
        t->quitting = true;
        return 0;
    }
    // The command the next reply answers; a login keeps only its first word,
    // so that no credential reaches an error or the log.
    t->lastCommand = command.startsWith("AUTH ") ? QByteArray("AUTH") : command.trimmed();
    // Without this, a command that gets no answer, as on a timeout, would be reported with the
    // reply to the command before it.
    t->lastReply.clear();
    if (command.startsWith("AUTH ")) {
        t->authStarted = true;
    } else if (command.startsWith("MAIL FROM:") && !t->connected) {
        t->connected = true;
        if (t->onConnected) {
            try {
                t->onConnected();
            } catch (...) {
                // An exception must not unwind through libcurl's C frames. It is parked here, and
                // sendRaw rethrows it once curl_easy_perform has returned.
                t->callbackError = std::current_exception();
            }
        }
    }
    return 0;
}

// A non-zero result makes libcurl stop the transfer with CURLE_ABORTED_BY_CALLBACK. The user
// pointer must be the atomic flag itself, since the cast cannot check it.
int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0;
}

// The name is pasted into a URL, so characters that would change how the URL is read, such as '/',
// '@' or a space, are refused. The colon is allowed for IPv6 addresses, and 253 is the longest DNS
// name.
bool validHost(const QString& host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    for (QChar c : host) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                        u == '-' || u == ':' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Rounds up, so that a short timeout does not become 0: 200 ms gives 1199 / 1000 = 1 second, 1500
// ms gives 2. Zero and negative values give 0.
long seconds(int ms) { return ms <= 0 ? 0L : long((ms + 999) / 1000); }

} // namespace

// Returns a copy made under the lock. sendRaw does not look here, it uses server.timeouts, so a
// changed default reaches only a Server filled from it afterwards.
Timeouts defaultTimeouts()
{
    std::lock_guard<std::mutex> lock(timeoutsCs);
    return currentTimeouts;
}

void setDefaultTimeouts(const Timeouts& timeouts)
{
    std::lock_guard<std::mutex> lock(timeoutsCs);
    currentTimeouts = timeouts;
}

void sendRaw(const Server& server, const QString& envelopeFrom, const QStringList& recipients,
             const QByteArray& data, const std::function<void()>& connected)
{
    // All checks come before any network work, so bad input throws without contacting the server.
    // Bad addresses count as Build errors, a bad host or port as Connect errors.
    if (!isValidAddress(envelopeFrom))
        throw MailError(Stage::Build, QStringLiteral("Invalid sender address \"%1\"").arg(cleanHeaderText(envelopeFrom)));
    if (recipients.isEmpty())
        throw MailError(Stage::Build, QStringLiteral("No recipient address"));
    for (const QString& r : recipients)
        if (!isValidAddress(r))
            throw MailError(Stage::Build, QStringLiteral("Invalid recipient address \"%1\"").arg(cleanHeaderText(r)));
    const QString host = server.host.trimmed();
    if (!validHost(host))
        throw MailError(Stage::Connect, QStringLiteral("Invalid mail server name \"%1\"").arg(cleanHeaderText(host)));
    if (server.port < 1 || server.port > 65535)
        throw MailError(Stage::Connect, QStringLiteral("Invalid mail server port %1").arg(server.port));

    globalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw MailError(Stage::Connect, QStringLiteral("Cannot start the mail client"));
    CURL* c = curl.get();

    Transfer t;
    t.data = data;
    t.onConnected = connected;

    const QString hostPart = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(server.tls == Tls::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                    hostPart)
                               .arg(server.port)
                               .toLatin1();
    // libcurl keeps a pointer to this buffer and does not copy it, so it must outlive the
    // transfer. It starts zeroed so that an empty message can be recognised later.
    char errors[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(server.timeouts.connectMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds(server.timeouts.responseMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(server.timeouts.totalMs));

    switch (server.tls) {
    case Tls::None:
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
        break;
    case Tls::Implicit:
    case Tls::Required:
    case Tls::Explicit:
        // With CURLUSESSL_ALL the transfer fails if the connection cannot be encrypted, instead of
        // going on in plain text. For Implicit the smtps scheme already starts TLS before the
        // first command.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    }
    long version = CURL_SSLVERSION_DEFAULT;
    switch (server.tlsVersion) {
    case TlsVersion::Any: break;
    case TlsVersion::TLSv1: version = CURL_SSLVERSION_TLSv1; break;
    case TlsVersion::TLSv1_1: version = CURL_SSLVERSION_TLSv1_1; break;
    case TlsVersion::TLSv1_2: version = CURL_SSLVERSION_TLSv1_2; break;
    }
    // libcurl takes these values as the lowest version to accept, not as the exact one to use.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, version);
    QByteArray caFile = server.caFile.toLocal8Bit();
    // The server's own CA file comes first, then the environment variable; if both are empty,
    // libcurl keeps its default certificates.
    if (caFile.isEmpty())
        caFile = qgetenv("VANTORO_MAIL_CA_FILE");
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());

    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    // Without a user name no credentials are set, so libcurl goes on to MAIL FROM without logging
    // in.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = '<' + envelopeFrom.toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, ListDeleter> rcpt;
    for (const QString& r : recipients) {
        const QByteArray to = '<' + r.toUtf8() + '>';
        curl_slist* grown = curl_slist_append(rcpt.get(), to.constData());
        if (!grown)
            throw MailError(Stage::Build, QStringLiteral("Out of memory"));
        // Append returns the head of the list, usually the same pointer as before. Calling reset()
        // without release() would free the list just extended. If append fails, rcpt still owns
        // the old list and frees it on the throw.
        rcpt.release();
        rcpt.reset(grown);
    }
    // Unlike the string options, the list is not copied by libcurl, so rcpt has to stay alive
    // until the transfer is over.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readData);
    curl_easy_setopt(c, CURLOPT_READDATA, &t);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.data.size()));
    // libcurl calls the debug function only in verbose mode. Without this line watchCommands would
    // never run, and failures after the login would be reported as Connect.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, watchCommands);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &t);
    if (server.cancel) {
        // The progress callback is off by default; without this the cancel flag would never be
        // looked at.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkCancel);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, server.cancel);
    }

    // Blocks until the transfer ends. The callbacks, `connected` among them, run on this thread
    // inside the call.
    const CURLcode code = curl_easy_perform(c);
    // Comes before the result code, so an exception from `connected` reaches the caller whether
    // the transfer succeeded or failed.
    if (t.callbackError)
        std::rethrow_exception(t.callbackError);
    if (code == CURLE_OK)
        return;
    const QString text = errors[0] ? QString::fromUtf8(errors).trimmed() : QString::fromUtf8(curl_easy_strerror(code));
    const QString command = QString::fromUtf8(t.lastCommand);
    const QString reply = QString::fromUtf8(t.lastReply);
    if (code == CURLE_ABORTED_BY_CALLBACK && server.cancel && server.cancel->load())
        throw MailError(Stage::Cancelled, QStringLiteral("Sending cancelled: the program is closing"))
            .withSession(command, reply);
    if (code == CURLE_LOGIN_DENIED)
        throw MailError(Stage::Authenticate, text, true).withSession(command, reply);
    // MAIL FROM was never sent, so the failure came earlier: a failed TLS handshake gives Connect,
    // a connection lost after AUTH gives Authenticate. Past MAIL FROM, a refused recipient for
    // example gives Send.
    if (!t.connected)
        throw MailError(t.authStarted ? Stage::Authenticate : Stage::Connect, text).withSession(command, reply);
    throw MailError(Stage::Send, text).withSession(command, reply);
}

void send(const Server& server, const Message& message, const std::function<void()>& connected)
{
    QStringList recipients;
    for (const QList<Address>* list : {&message.to, &message.cc, &message.bcc})
        for (const Address& a : *list)
            if (!recipients.contains(a.address.trimmed(), Qt::CaseInsensitive))
                recipients << a.address.trimmed();
    const QByteArray data = buildMessage(message);
    sendRaw(server, message.from.address.trimmed(), recipients, data, connected);
}

} // namespace vmail
