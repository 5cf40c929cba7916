// Outgoing mail: the message as bytes (MIME with attachments, headers that
// carry any text safely) and its delivery over SMTP with libcurl (plain,
// STARTTLS or TLS from the start, with or without a login).
//
// The message is built here rather than with curl_mime: libcurl writes no
// Date or Message-ID, does not encode an Arabic subject or name (RFC 2047)
// and gives no say over the headers of a part. The dot-stuffing of the
// DATA phase is libcurl's: it doubles every dot that starts a line of the
// upload, so buildMessage never stuffs (it would be done twice) and always
// ends its lines with CRLF (libcurl only recognises a line start after CRLF).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace vmail {

// ---- addresses

struct Address {
    QString name;     // display name, may be empty
    QString address;  // local@domain
};

// A recipients text as the sending forms give it: pieces separated by ";"
// or ","; a piece without "@" is skipped; "Name <addr>" keeps the name as
// written (blanks included) and the address between the angle brackets;
// any other piece is the address in lower case, without a name. An address
// that came before (in any letter case) is not added again.
QList<Address> parseAddressList(const QString& text);
// The sender: "Name <addr>" or a bare address (kept as written, trimmed).
Address parseSender(const QString& text);

// An address usable in the SMTP envelope: one "@" with text on both sides,
// no blank, control character, angle bracket, comma or semicolon.
bool isValidAddress(const QString& address);

// ---- message

struct Attachment {
    QString fileName;     // the name the receiver sees
    QByteArray data;
    QString contentType;  // empty: chosen from the file name's extension
};

// The file's bytes under its own file name; MailError (Build) when it
// cannot be read.
Attachment attachmentFromFile(const QString& path);
// "application/pdf" for "x.pdf" and so on; "application/octet-stream" when unknown.
QString contentTypeFor(const QString& fileName);

enum class Priority { Highest = 1, High = 2, Normal = 3, Low = 4, Lowest = 5 };

struct Message {
    Address from;
    QList<Address> to, cc, bcc;   // bcc goes into the envelope only
    QString subject;
    QString body;
    bool html = false;
    QString charset = QStringLiteral("utf-8");
    Priority priority = Priority::Normal;
    QList<Attachment> attachments;
    // The preamble of a message with attachments, seen only by programs
    // that do not read MIME.
    QString preamble = QStringLiteral("This is a multipart message in MIME format.");
    QDateTime date;      // invalid: the workstation's clock at building
    QString messageId;   // empty: a new unique one ("<...@domain of the sender>")
};

// The complete message: headers and body, CRLF line ends, no line longer
// than 998 bytes, 7-bit clean (text as quoted-printable, files as base64).
// Not dot-stuffed: the SMTP transport does that.
QByteArray buildMessage(const Message& message);

// ---- header pieces (public for the tests)

// The text with every control character (CR and LF included) removed: a
// header value can then never start another header.
QString cleanHeaderText(const QString& text);
// The text as one or more RFC 2047 encoded-words ("=?UTF-8?B?...?=")
// separated by folding (CRLF and a blank); plain text when it is printable
// ASCII that cannot be mistaken for an encoded-word.
QByteArray encodeHeaderText(const QString& text);
// "Sat, 12 Dec 2026 13:05:09 +0200".
QByteArray formatDate(const QDateTime& when);

// ---- delivery

enum class Tls {
    None,      // plain SMTP
    Implicit,  // TLS from the first byte (SMTPS, usually port 465)
    Required,  // STARTTLS, refused when the server does not offer it
    Explicit,  // STARTTLS as well: a password is never sent in the clear
               // because a server (or someone between) did not offer it
};
enum class TlsVersion { Any, TLSv1, TLSv1_1, TLSv1_2 };

// How long a send may wait. A server that does not answer fails the send
// after these times instead of holding the caller.
struct Timeouts {
    int connectMs = 15000;   // TCP and TLS handshake
    int responseMs = 30000;  // each answer of the server
    int totalMs = 300000;    // the whole send, attachments included
};
// What Server takes unless told otherwise; tests shorten them.
Timeouts defaultTimeouts();
void setDefaultTimeouts(const Timeouts& timeouts);

struct Server {
    QString host;
    int port = 25;
    QString user;       // empty: no login
    QString password;
    Tls tls = Tls::None;
    TlsVersion tlsVersion = TlsVersion::Any;
    Timeouts timeouts = defaultTimeouts();
    // A file of certificates trusted in place of the system's (an
    // installation's own mail server with a certificate of its own); empty:
    // $VANTORO_MAIL_CA_FILE when set, else the system's.
    QString caFile;
    // Set (from any thread) to give up a send in progress at once, as when
    // the program closes; may be null.
    const std::atomic<bool>* cancel = nullptr;
};

enum class Stage {
    Build,         // the message could not be made (an attachment unreadable, no recipient)
    Connect,       // the server was not reached, or TLS with it failed
    Authenticate,  // the login was refused or failed
    Send,          // after the login: sender, recipients or data refused, connection lost
    Cancelled,     // given up on request (Server::cancel)
};

// What the server was answering when the send failed, so that the sender
// can tell the clerk what was refused.
enum class Refused {
    Unknown,    // no answer to tell by (lost connection, time-out, not reached)
    Greeting,   // the server turned the connection away before any command
    Login,      // AUTH
    Sender,     // MAIL FROM
    Recipient,  // RCPT TO
    Message,    // DATA, or the message after it
};

class MailError : public std::runtime_error {
public:
    MailError(Stage stage, const QString& text, bool loginRefused = false);
    Stage stage() const { return stage_; }
    // The server refused the user name or password (not a lost connection).
    bool loginRefused() const { return loginRefused_; }
    QString text() const { return QString::fromUtf8(what()); }

    // The last command sent and the server's last reply, as they went over
    // the wire (the password never: AUTH is kept as its first word); empty
    // when the session never got that far.
    QString command() const { return command_; }
    QString reply() const { return reply_; }
    Refused refused() const;
    MailError& withSession(const QString& command, const QString& reply)
    {
        command_ = command;
        reply_ = reply;
        return *this;
    }

private:
    Stage stage_;
    bool loginRefused_;
    QString command_, reply_;
};

// Sends the message: the envelope is its sender and every To, Cc and Bcc
// address. `connected` runs once the session is open and logged in, just
// before the envelope goes out. Throws MailError.
void send(const Server& server, const Message& message, const std::function<void()>& connected = {});

// Sends bytes made elsewhere with the given envelope. Throws MailError.
void sendRaw(const Server& server, const QString& envelopeFrom, const QStringList& recipients,
             const QByteArray& data, const std::function<void()>& connected = {});

} // namespace vmail
