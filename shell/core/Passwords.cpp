/*
 * Verifies and stores the password digests of the `login` table and spaces out attempts after
 * failures. An attempt runs in three steps, takeTurn, the wait, then checkTurn, and checkCounted
 * does them in that order. The check ends in store when the password matched by a SHA-1 digest, so
 * such a row moves to the slow digest at that moment. The failure count and the time of the last
 * turn are in the operator's row, shared by all connections; the process itself holds only the
 * replaceable wait function.
 */
#include "shell/core/Passwords.h"

#include "shell/core/Text.h"

#include <sodium.h>

#include <QByteArray>
#include <QList>
#include <QThread>

#include <algorithm>

#include <stdexcept>

namespace passwords {

namespace {

void initialise()
{
    // sodium_init answers 1 when the library was already started, hence >= 0. The static keeps the
    // first result, so after a failure every later call throws as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("the password library could not start");
}

// The slow digest of an operator's former SHA-1 digest.
const QLatin1String kWrappedSha1("sha1:");

} // namespace

bool longEnough(const QString& password) { return password.size() >= MinLength; }

QString tooShortText()
{
    // The number comes from MinLength, so the text follows the rule longEnough applies.
    return QStringLiteral("كلمة المرور يجب أن تتكون من %1 أحرف على الأقل").arg(MinLength);
}

bool isPublishedDefault(const QString& password)
{
    // Compared exactly, with case. Each of these is shorter than MinLength, so longEnough already
    // answers false for them.
    return password == QLatin1String("admin") || password == QLatin1String("1234")
           || password == QLatin1String("5678");
}

QString slowHash(const QString& password)
{
    initialise();
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Writes a zero-terminated text of at most crypto_pwhash_STRBYTES bytes, with its salt and
    // cost inside. The same password therefore gives a different text each time, and digests can't
    // be compared as strings.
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
    // The salt and the cost are read from the stored text, so digests made with other limits still
    // verify.
    return crypto_pwhash_str_verify(digest.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

int store(vdb::Connection& ops, const QString& userid, const QString& password)
{
    vdb::Query q(ops);
    // Both columns change in one statement, so the row is never left without a digest. If slowHash
    // throws, nothing has been sent yet.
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
    // Tested before the plain slow digest, because the prefixed text is not one that
    // crypto_pwhash_str_verify can read. The digest behind the prefix was made over the SHA-1
    // text, so the typed password goes through SHA1Hex first.
    if (stored.startsWith(kWrappedSha1)) {
        if (!slowHashMatches(vtext::SHA1Hex(password), stored.mid(kWrappedSha1.size())))
            return Check::Wrong;
    } else if (!stored.isEmpty()) {
        return slowHashMatches(password, stored) ? Check::Right : Check::Wrong;
    } else if (sha1.isEmpty() || !vtext::PasswordMatches(password, sha1)) {
        return Check::Wrong;
    }
    // Reached only after a match by a SHA-1 digest; a plain slow digest has returned above. The
    // typed password is at hand here, which wrapUnsalted never has.
    store(ops, userid, password);
    return Check::Right;
}

int wrapUnsalted(vdb::Connection& ops)
{
    struct Row {
        QString userid, sha1;
        bool slow = false;
    };
    // The rows are copied out first, so the reading query is gone before the updates begin on the
    // same connection.
    QList<Row> rows;
    {
        vdb::Query q(ops);
        q.add(QStringLiteral("select userid, password50, passhash from login where password50 <> ''"));
        q.open();
        for (; !q.eof(); q.next())
            rows.append({q.field(0).asString(), q.field(1).asString(), !q.field(2).asString().isEmpty()});
    }
    int changed = 0;
    for (const Row& r : rows) {
        vdb::Query q(ops);
        if (r.slow) {
            q.add(QStringLiteral("update login set password50 = NULL"));
        } else {
            q.add(QStringLiteral("update login set password50 = NULL, passhash = :h"));
            q.bind(QStringLiteral("h"), kWrappedSha1 + slowHash(r.sha1));
        }
        // Compares byte for byte with the digest read. If a login cleared or replaced it
        // meanwhile, no row matches and the row is not counted as changed.
        q.add(QStringLiteral("where userid = :u and binary password50 = binary :d"));
        q.add(r.slow ? QStringLiteral("and passhash <> ''") : QStringLiteral("and coalesce(passhash, '') = ''"));
        q.bind(QStringLiteral("u"), r.userid);
        q.bind(QStringLiteral("d"), r.sha1);
        q.exec();
        changed += int(q.rowsAffected());
    }
    return changed;
}

int unsaltedLeft(vdb::Connection& ops)
{
    vdb::Query q(ops);
    // The same condition wrapUnsalted selects by; NULL does not satisfy it, so cleared rows are
    // left out.
    q.add(QStringLiteral("select count(*) from login where password50 <> ''"));
    q.open();
    return q.field(0).asInteger();
}

int waitAfter(int failures)
{
    if (failures <= 0)
        return 0;
    // 1 failure gives 1 second, 4 give 8, and 7 give 64, which is MaxWait. Above 7 the shift is
    // skipped, so a large count cannot overflow it.
    return failures > 7 ? MaxWait : std::min(MaxWait, 1 << (failures - 1));
}

namespace {

// The longest wait an attempt can be given after n failures: its own and
// those of every earlier one, had they all been started at once. A server
// clock set back never makes an attempt wait longer.
qint64 longestWaitMs(int failures)
{
    qint64 sum = 0;
    for (int i = 0; i <= failures; ++i) {
        // From the ninth failure on every wait is MaxWait, so the rest is added in one product.
        // For 10 failures: 191 for the first eight, plus 64 * 2, makes 319 seconds.
        if (i > 8) {
            sum += qint64(MaxWait) * (failures - i + 1);
            break;
        }
        sum += waitAfter(i);
    }
    return sum * 1000;
}

struct Turn {
    int failures = 0;
    qint64 dueMs = 0;  // from now until the turn
};

// The operator's next turn as his row stands; `lock` reads it for update.
std::optional<Turn> nextTurn(vdb::Connection& ops, const QString& userid, bool lock)
{
    vdb::Query q(ops);
    q.add(QStringLiteral("select failedlogins, timestampdiff(microsecond, now(3), lastfailure) from login"));
    q.add(QStringLiteral("where userid = :u"));
    if (lock)
        q.add(QStringLiteral("for update"));
    q.bind(QStringLiteral("u"), userid);
    q.open();
    if (q.eof())
        return std::nullopt;
    Turn t;
    t.failures = std::max(0, q.field(0).asInteger());
    if (!q.field(1).isNull()) {
        // The last counted attempt's check, ahead of now or behind it.
        const qint64 lastMs = q.field(1).asInt64() / 1000;
        // With 3 failures and a last check 2 seconds ahead, the turn is due in 2 + 4 = 6 seconds,
        // within the cap of 1 + 2 + 4 = 7. A last check 10 seconds ago gives a negative sum,
        // raised to 0.
        t.dueMs = std::clamp<qint64>(lastMs + qint64(waitAfter(t.failures)) * 1000, 0, longestWaitMs(t.failures));
    }
    return t;
}

// Rounds up, so a wait in whole seconds never ends before the turn: 1001 ms gives 2.
int seconds(qint64 ms) { return int((ms + 999) / 1000); }

Wait& waiter()
{
    static Wait wait;
    return wait;
}

} // namespace

int pendingWait(vdb::Connection& ops, const QString& userid)
{
    const std::optional<Turn> t = nextTurn(ops, userid, false);
    // An unknown operator gives 0 here, the same as no wait; takeTurn tells the two apart.
    return t ? seconds(t->dueMs) : 0;
}

std::optional<int> takeTurn(vdb::Connection& ops, const QString& userid)
{
    return vdb::runInTransaction(ops, [&]() -> std::optional<int> {
        // The row stays locked until the new count is written, so a second attempt reckons from
        // this one's turn and not from the same old values.
        const std::optional<Turn> t = nextTurn(ops, userid, true);
        if (!t)
            return std::nullopt;
        vdb::Query q(ops);
        q.add(QStringLiteral("update login set failedlogins = failedlogins + 1,"));
        // Stores the time of the turn, not of the call. Two attempts right after a third failure
        // get 4 seconds, then 4 + 8 = 12.
        q.add(QStringLiteral("lastfailure = timestampadd(microsecond, :d, now(3)) where userid = :u"));
        q.bind(QStringLiteral("d"), t->dueMs * 1000);
        q.bind(QStringLiteral("u"), userid);
        q.exec();
        return seconds(t->dueMs);
    });
}

Check checkTurn(vdb::Connection& ops, const QString& userid, const QString& password)
{
    // Does not test whether the turn has come: the caller must first have waited the seconds
    // takeTurn gave.
    const Check result = check(ops, userid, password);
    if (result == Check::Right) {
        vdb::Query q(ops);
        q.add(QStringLiteral("update login set failedlogins = 0, lastfailure = NULL where userid = :u"));
        q.bind(QStringLiteral("u"), userid);
        q.exec();
    }
    return result;
}

// An empty function brings the plain sleep of checkCounted back.
void setWait(Wait wait) { waiter() = std::move(wait); }

const Wait& waitOverride() { return waiter(); }

Check checkCounted(vdb::Connection& ops, const QString& userid, const QString& password)
{
    const std::optional<int> wait = takeTurn(ops, userid);
    if (!wait)
        return Check::NoSuchOperator;
    if (*wait > 0) {
        // The wait comes after takeTurn has returned, outside the transaction it ran, and blocks
        // the calling thread.
        if (waiter())
            waiter()(*wait);
        else
            QThread::sleep(static_cast<unsigned long>(*wait));
    }
    return checkTurn(ops, userid, password);
}

} // namespace passwords
