/*
 * Builds the bytes of an outgoing mail and parses and checks the addresses it is made from.
 * buildMessage writes the headers, then either one text part or a multipart body of text and
 * attachments, each part carrying its own content headers. Text that enters a header is first
 * stripped of control characters, so a subject, name or file name cannot add a header line.
 * Non-ASCII text becomes encoded-words in subjects and names, percent-encoding in file names and
 * quoted-printable in the body. The routines share no changing state of their own: each returns a
 * value, and failures to read an attachment are thrown as MailError.
 */
#include "platform/mail/Mail.h"

#include "platform/clock/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimeZone>

namespace vmail {

namespace {

// A QByteArray rather than a plain literal, so that expressions such as "," + CRLF + ' ' join
// bytes; between two literals the + would not compile.
const QByteArray CRLF("\r\n");

// Encoded-words hold at most this many bytes of text: the word stays well
// under 76 characters, also after a header name on the same line.
constexpr int kWordBytes = 39;

// True for empty text as well. Callers ask it before toLatin1(), which would otherwise replace
// characters it cannot hold.
bool isPrintableAscii(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 || u > 0x7e)
            return false;
    }
    return true;
}

// A display name as a quoted-string, or encoded-words when it is not ASCII.
QByteArray encodeName(const QString& name)
{
    const QString clean = cleanHeaderText(name);
    if (isPrintableAscii(clean) && !clean.contains(QLatin1String("=?"))) {
        QByteArray quoted("\"");
        for (QChar c : clean) {
            // Inside a quoted-string these two characters need a backslash before them: A"B goes
            // out as "A\"B". Unescaped, the quote would end the name early.
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                quoted += '\\';
            quoted += char(c.unicode());
        }
        return quoted + '"';
    }
    return encodeHeaderText(clean);
}

QByteArray encodeAddress(const Address& a)
{
    const QByteArray address = cleanHeaderText(a.address).trimmed().toUtf8();
    // The rule keeps a name as typed, blanks before "<" included; the
    // header shows it without them.
    const QString name = cleanHeaderText(a.name).trimmed();
    // Without a name the address stands bare, with no angle brackets.
    if (name.isEmpty())
        return address;
    return encodeName(name) + " <" + address + '>';
}

// Each address after the first starts a folded line of its own, so a long list of recipients never
// makes one long line. An empty list would leave a header without a value, which is why
// buildMessage leaves To and Cc out when they have no addresses.
QByteArray addressHeader(const char* name, const QList<Address>& list)
{
    QByteArray line = QByteArray(name) + ": ";
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            line += "," + CRLF + ' ';
        line += encodeAddress(list[i]);
    }
    return line + CRLF;
}

// Quoted-printable of one text part (RFC 2045): lines of at most 76
// characters, soft breaks as "=", blanks at a line's end encoded. A dot at
// a line's start is left as it is; the transport stuffs it.
QByteArray quotedPrintable(const QByteArray& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // An empty text still splits into one empty line and so gives one CRLF; the size test below
    // keeps that line.
    QList<QByteArray> lines = text.split('\n');
    // A text that ends with a line end has no line after it.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (int l = 0; l < lines.size(); ++l) {
        QByteArray line = lines[l];
        if (line.endsWith('\r'))
            line.chop(1);
        int width = 0;
        for (int i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            const bool last = i == line.size() - 1;
            QByteArray piece;
            // Everything else becomes "=" and two hex digits: "=" itself is 0x3D, so 3 and 13 pick
            // "=3D". A blank or tab that ends the line becomes "=20" or "=09", since mail servers
            // on the way may strip trailing blanks.
            if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && !last) || (c == '\t' && !last))
                piece = QByteArray(1, char(c));
            else
                piece = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // The limit is 75 because the soft break adds its own "=" as the 76th character. The
            // piece is measured whole, so an escape is never cut in two: at width 73 a "=3D" would
            // reach 76, and the break goes in before it.
            if (width + piece.size() > 75) {
                out += "=" + CRLF;
                width = 0;
            }
            out += piece;
            width += piece.size();
        }
        out += CRLF;
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // 76 characters carry 57 bytes. 100 bytes make 136 characters, so one line of 76 and one of
    // 60, each ended by CRLF; empty data gives no line at all.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + CRLF;
    return out;
}

// The charset's name for a Content-Type parameter: a token only.
QByteArray charsetToken(const QString& charset)
{
    QByteArray token;
    // Other characters are dropped, quotes, semicolons and line ends included, because textPart
    // puts the result between quotes in a header.
    for (QChar c : charset.trimmed())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            token += char(c.unicode());
        else if (c == QLatin1Char('-') || c == QLatin1Char('_'))
            token += char(c.unicode());
    return token.isEmpty() ? QByteArray("utf-8") : token;
}

// The text in the part's character set; UTF-8 when the set is unknown to
// the platform (and then labelled so).
QByteArray encodeText(const QString& text, QByteArray& charset)
{
    // charset is read and may be written: on return it names the set the bytes are really in. A
    // text with a character the set cannot hold is sent whole as UTF-8 rather than with that
    // character replaced.
    QStringEncoder encoder(charset.constData());
    if (encoder.isValid()) {
        QByteArray bytes = encoder(text);
        if (!encoder.hasError())
            return bytes;
    }
    charset = "utf-8";
    return text.toUtf8();
}

QByteArray textPart(const Message& m)
{
    QByteArray charset = charsetToken(m.charset);
    QString body = m.body;
    // CRLF goes first. Were the lone CR replaced before it, each CRLF would turn into two line
    // feeds and double the line breaks of the body.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Must run before the Content-Type line is written, since it may change charset to utf-8.
    const QByteArray bytes = encodeText(body, charset);
    QByteArray part;
    part += QByteArray("Content-Type: ") + (m.html ? "text/html" : "text/plain") + "; charset=\"" + charset + '"' + CRLF;
    part += "Content-Transfer-Encoding: quoted-printable" + CRLF + CRLF;
    part += quotedPrintable(bytes);
    return part;
}

// A file name as a parameter: plain when ASCII, otherwise RFC 2231
// (filename*=UTF-8''...), which mail programs read back to the same name.
QByteArray fileNameParameter(const char* parameter, const QString& fileName)
{
    // Quotes and backslashes are removed rather than escaped, so the quoted form needs no escapes.
    // A name with nothing left becomes "attachment".
    QString clean = cleanHeaderText(fileName);
    clean.remove(QLatin1Char('"'));
    clean.remove(QLatin1Char('\\'));
    if (clean.isEmpty())
        clean = QStringLiteral("attachment");
    if (isPrintableAscii(clean))
        return QByteArray(parameter) + "=\"" + clean.toLatin1() + '"';
    return QByteArray(parameter) + "*=UTF-8''" + clean.toUtf8().toPercentEncoding();
}

QByteArray attachmentPart(const Attachment& a)
{
    QString type = cleanHeaderText(a.contentType).trimmed();
    // A type with a semicolon brings parameters of its own, and the name parameter is appended
    // below; such a type is replaced by the one for the file's extension, as are empty and
    // non-ASCII ones.
    if (type.isEmpty() || !isPrintableAscii(type) || type.contains(QLatin1Char(';')))
        type = contentTypeFor(a.fileName);
    QByteArray part;
    part += "Content-Type: " + type.toLatin1() + ";" + CRLF + " " + fileNameParameter("name", a.fileName) + CRLF;
    part += "Content-Transfer-Encoding: base64" + CRLF;
    part += "Content-Disposition: attachment;" + CRLF + " " + fileNameParameter("filename", a.fileName) + CRLF + CRLF;
    part += base64Lines(a.data);
    return part;
}

// Two hex digits per byte: 8 bytes give the 16 digits in a Message-ID, 12 the 24 in a boundary.
// The global generator may be used from several threads at once.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

QByteArray makeMessageId(const Message& m, const QDateTime& when)
{
    // Takes all that follows the first "@". The "x@" put before it lets isValidAddress judge the
    // domain alone: an empty domain or one with a further "@" fails, and the fixed domain takes
    // its place.
    QString domain = m.from.address.section(QLatin1Char('@'), 1).trimmed();
    if (!isValidAddress(QStringLiteral("x@") + domain) || !isPrintableAscii(domain))
        domain = QStringLiteral("vantoro.local");
    return '<' + when.toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1() + '.' + randomHex(8) + '@' +
           domain.toLatin1() + '>';
}

} // namespace

QString cleanHeaderText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Drops the C0 controls (tab included), DEL, the C1 controls and the Unicode line and
        // paragraph separators. Nothing is put in their place: "a", CRLF, "b" becomes "ab".
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            continue;
        out += c;
    }
    return out;
}

QByteArray encodeHeaderText(const QString& text)
{
    const QString clean = cleanHeaderText(text);
    // Plain text is written without folding, so its length is capped to keep the header line below
    // 998 bytes; a longer one goes out as encoded-words, which fold.
    if (isPrintableAscii(clean) && !clean.contains(QLatin1String("=?")) && clean.size() <= 900)
        return clean.toLatin1();
    // Whole characters per word: a word never ends inside a character's
    // UTF-8 bytes, so each decodes on its own.
    QList<QByteArray> words;
    QByteArray current;
    for (qsizetype i = 0; i < clean.size();) {
        // A surrogate pair is converted as one unit, giving its four UTF-8 bytes; converted
        // singly, neither half is a character.
        const qsizetype len = (clean[i].isHighSurrogate() && i + 1 < clean.size()) ? 2 : 1;
        const QByteArray ch = clean.mid(i, len).toUtf8();
        i += len;
        // 39 bytes make 52 base64 characters, 64 with the 12 of the wrapping. Arabic letters take
        // two bytes each, so 19 of them fill 38 and the twentieth starts a new word.
        if (current.size() + ch.size() > kWordBytes) {
            words << current;
            current.clear();
        }
        current += ch;
    }
    if (!current.isEmpty() || words.isEmpty())
        words << current;
    QByteArray out;
    for (int i = 0; i < words.size(); ++i) {
        // Readers drop the blank between two adjacent encoded-words, so the fold adds nothing to
        // the text.
        if (i > 0)
            out += CRLF + ' ';
        out += "=?UTF-8?B?" + words[i].toBase64() + "?=";
    }
    return out;
}

QByteArray formatDate(const QDateTime& when)
{
    // Fixed English names, as the mail format demands, whatever the locale. The date must be
    // valid, because day and month index these tables; buildMessage sees to that.
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = when.date();
    const QTime t = when.time();
    const int offset = when.offsetFromUtc() / 60;
    // The sign is written apart from the digits: an offset of -12600 seconds is -210 minutes,
    // printed as "-", 210 / 60 = 03 and 210 % 60 = 30, so "-0330".
    const int abs = offset < 0 ? -offset : offset;
    return QString::asprintf("%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", days[d.dayOfWeek() - 1], d.day(),
                             months[d.month() - 1], d.year(), t.hour(), t.minute(), t.second(),
                             offset < 0 ? '-' : '+', abs / 60, abs % 60)
        .toLatin1();
}

bool isValidAddress(const QString& address)
{
    const int at = address.indexOf(QLatin1Char('@'));
    // indexOf gives -1 when there is no "@" and 0 when nothing precedes it; both are refused here.
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    for (QChar c : address) {
        const ushort u = c.unicode();
        // Quotes and backslashes are refused too, so a quoted local part does not pass. Letters
        // beyond ASCII do.
        if (u <= 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

QList<Address> parseAddressList(const QString& text)
{
    QString all = text;
    all.replace(QLatin1Char(';'), QLatin1Char(','));
    QList<Address> out;
    QStringList seen;
    for (const QString& piece : all.split(QLatin1Char(','))) {
        if (!piece.contains(QLatin1Char('@')))
            continue;
        Address a;
        const int lt = piece.indexOf(QLatin1Char('<'));
        if (lt >= 0) {
            a.name = piece.left(lt);
            // Without a closing bracket the rest of the piece is the address. The address keeps
            // its letter case here, unlike a bare one, and is not tested with isValidAddress.
            const int gt = piece.indexOf(QLatin1Char('>'), lt + 1);
            a.address = (gt < 0 ? piece.mid(lt + 1) : piece.mid(lt + 1, gt - lt - 1)).trimmed();
        } else {
            a.address = piece.trimmed().toLower();
        }
        // Compared in lower case only to find repeats; the first occurrence stays, with its name
        // and spelling.
        const QString key = a.address.toLower();
        if (seen.contains(key))
            continue;
        seen << key;
        out << a;
    }
    return out;
}

Address parseSender(const QString& text)
{
    Address a;
    const int lt = text.indexOf(QLatin1Char('<'));
    if (lt >= 0) {
        a.name = text.left(lt).trimmed();
        const int gt = text.indexOf(QLatin1Char('>'), lt + 1);
        a.address = (gt < 0 ? text.mid(lt + 1) : text.mid(lt + 1, gt - lt - 1)).trimmed();
    } else {
        a.address = text.trimmed();
    }
    return a;
}

QString contentTypeFor(const QString& fileName)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("htm"), QStringLiteral("text/html")},
        {QStringLiteral("html"), QStringLiteral("text/html")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("xls"), QStringLiteral("application/vnd.ms-excel")},
        {QStringLiteral("xlsx"), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
    };
    // Only what follows the last dot counts, in lower case: "REPORT.PDF" looks up "pdf". A name
    // without an extension finds nothing and gets the default.
    return types.value(QFileInfo(fileName).suffix().toLower(), QStringLiteral("application/octet-stream"));
}

Attachment attachmentFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MailError(Stage::Build, QStringLiteral("Cannot open attachment \"%1\": %2").arg(path, file.errorString()));
    Attachment a;
    a.fileName = QFileInfo(path).fileName();
    a.data = file.readAll();
    // readAll reports no failure itself and returns what it got so far; without this test a file
    // cut short would be mailed as if complete.
    if (file.error() != QFileDevice::NoError)
        throw MailError(Stage::Build, QStringLiteral("Cannot read attachment \"%1\": %2").arg(path, file.errorString()));
    a.contentType = contentTypeFor(a.fileName);
    return a;
}

QByteArray buildMessage(const Message& m)
{
    // One moment serves both the Date header and a generated Message-ID, so the two agree.
    const QDateTime when = m.date.isValid() ? m.date : vclock::nowLocal();
    QByteArray out;
    out += "Date: " + formatDate(when) + CRLF;
    out += addressHeader("From", {m.from});
    if (!m.to.isEmpty())
        out += addressHeader("To", m.to);
    if (!m.cc.isEmpty())
        out += addressHeader("Cc", m.cc);
    out += "Subject: " + encodeHeaderText(m.subject) + CRLF;
    QByteArray id = cleanHeaderText(m.messageId).trimmed().toLatin1();
    // The test reads the original text, since toLatin1 has already replaced what it cannot hold.
    // An id that is empty, not printable ASCII or has a blank inside gives way to a new one; "a.b"
    // is only wrapped to "<a.b>".
    if (id.isEmpty() || !isPrintableAscii(m.messageId) || id.contains(' '))
        id = makeMessageId(m, when);
    else if (!id.startsWith('<'))
        id = '<' + id + '>';
    out += "Message-ID: " + id + CRLF;
    out += "MIME-Version: 1.0" + CRLF;
    if (m.priority != Priority::Normal)
        out += "X-Priority: " + QByteArray::number(int(m.priority)) + CRLF;

    if (m.attachments.isEmpty()) {
        // textPart begins with its own content headers and the blank line after them, so it can
        // end the message's headers here and equally follow a boundary below.
        out += textPart(m);
        return out;
    }
    // "=_" never occurs in quoted-printable or base64 text, so the boundary
    // cannot turn up inside a part.
    const QByteArray boundary = "=_vantoro_" + randomHex(12);
    out += "Content-Type: multipart/mixed;" + CRLF + " boundary=\"" + boundary + '"' + CRLF + CRLF;
    out += cleanHeaderText(m.preamble).toUtf8() + CRLF + CRLF;
    out += "--" + boundary + CRLF + textPart(m);
    // The CRLF before "--" belongs to the boundary, not to the part it closes. The closing
    // boundary differs by its trailing "--", which tells the reader that no part follows.
    for (const Attachment& a : m.attachments)
        out += CRLF + "--" + boundary + CRLF + attachmentPart(a);
    out += CRLF + "--" + boundary + "--" + CRLF;
    return out;
}

// The text is held as UTF-8, which text() decodes again. Command and reply stay empty until
// withSession sets them.
MailError::MailError(Stage stage, const QString& text, bool loginRefused)
    : std::runtime_error(text.toStdString()), stage_(stage), loginRefused_(loginRefused)
{
}

Refused MailError::refused() const
{
    // This flag outweighs the reply, so a refused login is reported even when no session was
    // recorded.
    if (loginRefused_)
        return Refused::Login;
    // Only an answer of 4xx or 5xx refuses. Without one nothing was refused:
    // the connection failed or was lost, perhaps after an answer that let the
    // client go on (the 354 to DATA while the message was on its way).
    bool coded = false;
    // "550 no such user" gives 550; an empty reply does not convert and counts as no answer.
    const int code = reply_.left(3).toInt(&coded);
    if (!coded || code < 400)
        return Refused::Unknown;
    const QString c = command_.trimmed().toUpper();
    if (c.isEmpty())
        return Refused::Greeting;
    if (c.startsWith(QLatin1String("AUTH")))
        return Refused::Login;
    if (c.startsWith(QLatin1String("MAIL FROM")))
        return Refused::Sender;
    if (c.startsWith(QLatin1String("RCPT TO")))
        return Refused::Recipient;
    // The lone "." ends the message's data, so a refusal after it concerns the message. Refused
    // commands not named here, such as EHLO or STARTTLS, stay Unknown.
    if (c.startsWith(QLatin1String("DATA")) || c == QLatin1String("."))
        return Refused::Message;
    return Refused::Unknown;
}

} // namespace vmail
