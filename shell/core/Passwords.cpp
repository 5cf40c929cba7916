#include "shell/core/Passwords.h"

#include "shell/core/Text.h"

#include <sodium.h>

#include <QByteArray>
#include <QThread>

#include <algorithm>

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

int store(vdb::Connection& ops, const QString& userid, const QString& password)
{
    vdb::Query q(ops);
    q.add(QStringLiteral("update login set password50 = NULL, passhash = :h where userid = :u"));
    q.bind(QStringLiteral("h"), slowHash(password));
    q.bind(QStringLiteral("u"), userid);
    q.exec();
    return int(q.rowsAffected());
}

Check check(vdb::Connection& ops, const QString& userid, const QString& password)
{
    vdb::Query q(ops);
    q.add(QStringLiteral("select password50, passhash from login where userid = :u"));
    q.bind(QStringLiteral("u"), userid);
    q.open();
    if (q.eof())
        return Check::NoSuchOperator;
    const QString sha1 = q.field(QStringLiteral("password50")).asString();
    const QString stored = q.field(QStringLiteral("passhash")).asString();
    if (!stored.isEmpty())
        return slowHashMatches(password, stored) ? Check::Right : Check::Wrong;
    if (sha1.isEmpty() || !vtext::PasswordMatches(password, sha1))
        return Check::Wrong;
    store(ops, userid, password);
    return Check::Right;
}

int waitAfter(int failures)
{
    if (failures <= 0)
        return 0;
    return failures > 7 ? MaxWait : std::min(MaxWait, 1 << (failures - 1));
}

int pendingWait(vdb::Connection& ops, const QString& userid)
{
    vdb::Query q(ops);
    q.add(QStringLiteral("select failedlogins, timestampdiff(microsecond, lastfailure, now(3)) from login"));
    q.add(QStringLiteral("where userid = :u"));
    q.bind(QStringLiteral("u"), userid);
    q.open();
    if (q.eof() || q.field(1).isNull())
        return 0;
    const qint64 dueMs = qint64(waitAfter(q.field(0).asInteger())) * 1000 - q.field(1).asInt64() / 1000;
    // A clock set back on the server waits no longer than the whole wait.
    return dueMs <= 0 ? 0 : int(std::min<qint64>((dueMs + 999) / 1000, waitAfter(q.field(0).asInteger())));
}

namespace {

Wait& waiter()
{
    static Wait wait;
    return wait;
}

} // namespace

void setWait(Wait wait) { waiter() = std::move(wait); }

Check checkCounted(vdb::Connection& ops, const QString& userid, const QString& password)
{
    if (const int seconds = pendingWait(ops, userid); seconds > 0) {
        if (waiter())
            waiter()(seconds);
        else
            QThread::sleep(static_cast<unsigned long>(seconds));
    }
    const Check result = check(ops, userid, password);
    if (result == Check::NoSuchOperator)
        return result;
    vdb::Query q(ops);
    if (result == Check::Wrong)
        q.add(QStringLiteral("update login set failedlogins = failedlogins + 1, lastfailure = now(3) where userid = :u"));
    else
        q.add(QStringLiteral("update login set failedlogins = 0, lastfailure = NULL where userid = :u"));
    q.bind(QStringLiteral("u"), userid);
    q.exec();
    return result;
}

} // namespace passwords
