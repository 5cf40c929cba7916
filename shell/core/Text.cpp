#include "shell/core/Text.h"

#include <QCryptographicHash>

#include <iconv.h>

namespace vtext {

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString partyNumber(const QString& typed)
{
    const QString t = typed.trimmed();
    if (!isDigits(t))
        return t;
    qsizetype zeros = 0;
    while (zeros + 1 < t.size() && t.at(zeros) == u'0')
        ++zeros;
    return t.mid(zeros);
}

QString partyNumberSql(const QString& column)
{
    return QStringLiteral("IF(TRIM(%1) REGEXP '^[0-9]{1,18}$', "
                          "CAST(CAST(TRIM(%1) AS UNSIGNED) AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_unicode_ci, "
                          "TRIM(%1))")
        .arg(column);
}

bool holdsNul(QStringView text) { return text.contains(QChar(u'\0')); }

QString nulRefusal(const QString& what)
{
    return QStringLiteral("%1 يحتوي على حرف غير مقبول (الحرف الصفري NUL)، يرجى تصحيحه في الملف").arg(what);
}

QByteArray Windows1256Bytes(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP1256", "UTF-8");
    if (cd == iconv_t(-1))
        return utf8;
    QByteArray out(utf8.size() * 2 + 1, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* dst = out.data();
    size_t outLeft = size_t(out.size());
    const size_t done = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    // A character the code page does not have: the password could never have
    // been typed on the original workstations, so its UTF-8 bytes serve.
    if (done == size_t(-1) || inLeft != 0)
        return utf8;
    out.truncate(out.size() - int(outLeft));
    return out;
}

QString SHA1Hex(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(Windows1256Bytes(text), QCryptographicHash::Sha1).toHex());
}

bool PasswordMatches(const QString& password, const QString& storedHash)
{
    return SHA1Hex(password) == storedHash;
}

QString ScrambleText(const QString& text, qint32 seed)
{
    // A 32-bit linear congruential generator; each draw's top eight bits are
    // the value in 0..255.
    quint32 state = quint32(seed);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        state = state * 0x08088405u + 1u;
        const char16_t r = char16_t(state >> 24);
        // Only the low byte is scrambled. The high byte is kept as it is, so
        // a password with characters beyond Latin-1 (Arabic letters) comes
        // back whole; a surrogate stays a surrogate of the same kind.
        out.append(QChar(char16_t((c.unicode() & 0xFF00u) | ((c.unicode() ^ r) & 0x00FFu))));
    }
    return out;
}

} // namespace vtext
