#include "shell/core/Passwords.h"

#include "shell/core/Text.h"

#include <sodium.h>

#include <QByteArray>

#include <stdexcept>

namespace passwords {

namespace {

void initialise()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("the password library could not start");
}

} // namespace

bool longEnough(const QString& password) { return password.size() >= MinLength; }

QString tooShortText()
{
    return QStringLiteral("كلمة المرور يجب أن تتكون من %1 أحرف على الأقل").arg(MinLength);
}

bool isPublishedDefault(const QString& password)
{
    return password == QLatin1String("admin") || password == QLatin1String("1234")
           || password == QLatin1String("5678");
}

QString slowHash(const QString& password)
{
    initialise();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory for the password digest");
    return QString::fromLatin1(out);
}

bool slowHashMatches(const QString& password, const QString& stored)
{
    if (stored.isEmpty())
        return false;
    initialise();
    const QByteArray bytes = password.toUtf8();
    const QByteArray digest = stored.toLatin1();
    return crypto_pwhash_str_verify(digest.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

bool slowColumnExists(vdb::Connection& ops)
{
    vdb::Query q(ops);
    q.add(QStringLiteral("select column_name from information_schema.columns"));
    q.add(QStringLiteral("where table_schema = database() and table_name = 'login' and column_name = :c"));
    q.bind(QStringLiteral("c"), SlowColumn);
    q.open();
    return !q.eof();
}

int store(vdb::Connection& ops, const QString& userid, const QString& password)
{
    vdb::Query q(ops);
    if (slowColumnExists(ops)) {
        q.add(QStringLiteral("update login set password50 = :p, passhash = :h where userid = :u"));
        q.bind(QStringLiteral("h"), slowHash(password));
    } else {
        q.add(QStringLiteral("update login set password50 = :p where userid = :u"));
    }
    q.bind(QStringLiteral("p"), vtext::SHA1Hex(password));
    q.bind(QStringLiteral("u"), userid);
    q.exec();
    return int(q.rowsAffected());
}

Check check(vdb::Connection& ops, const QString& userid, const QString& password)
{
    const bool slow = slowColumnExists(ops);
    vdb::Query q(ops);
    q.add(QStringLiteral("select password50%1 from login where userid = :u")
              .arg(slow ? QStringLiteral(", passhash") : QString()));
    q.bind(QStringLiteral("u"), userid);
    q.open();
    if (q.eof())
        return Check::NoSuchOperator;
    const QString sha1 = q.field(QStringLiteral("password50")).asString();
    const QString stored = slow ? q.field(QStringLiteral("passhash")).asString() : QString();
    const bool sha1Matches = !sha1.isEmpty() && vtext::PasswordMatches(password, sha1);
    if (slowHashMatches(password, stored)) {
        // An older workstation that changed the password wrote only the
        // SHA-1 digest: the slow one is then out of date and no longer
        // lets the old password in.
        if (sha1.isEmpty() || sha1Matches)
            return Check::Right;
    }
    if (!sha1Matches)
        return Check::Wrong;
    if (slow)
        store(ops, userid, password);
    return Check::Right;
}

} // namespace passwords
