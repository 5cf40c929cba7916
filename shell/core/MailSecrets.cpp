/*
 * Seals mail passwords with libsodium, opens them again, and converts those still unsealed in the
 * database. seal() and open() each derive the key anew from the password of the connection they
 * are given, so a value opens only over a connection with the same password. The prefix alone
 * decides how a stored value is read: with it as a sealed box, without it in its older form.
 * sealStored() and clearStored() share the table list and the row scan, so one counts what the
 * other would try to seal.
 */
#include "shell/core/MailSecrets.h"

#include "platform/db/Db.h"
#include "shell/core/Text.h"

#include <sodium.h>

#include <QByteArray>
#include <QList>

#include <stdexcept>

namespace mailsecrets {

namespace {

const QLatin1String kPrefix("vtxseal1:");

void initialise()
{
    // The static runs sodium_init() once, on the first call. It returns 1 when the library is
    // already started, hence the test for >= 0; a failure is remembered and later calls throw
    // again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("the sealing library could not start");
}

QByteArray keyOf(const vdb::Connection& connection)
{
    // Both seal() and open() start the library through here; seal() draws its nonce only after
    // this call.
    initialise();
    const QByteArray material = QByteArrayLiteral("vantoro mail password key 1\n") + connection.password.toUtf8();
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()),
                       reinterpret_cast<const unsigned char*>(material.constData()), size_t(material.size()), nullptr,
                       0);
    return key;
}

// A table holding mail passwords: the column that names its row, the
// password's column, and whether a value not sealed was stored scrambled
// rather than as typed.
struct MailTable {
    QLatin1String table;
    QLatin1String key;
    QLatin1String column;
    bool scrambled;
};
const MailTable kTables[] = {
    {QLatin1String("emailsrv"), QLatin1String("id"), QLatin1String("xpassword"), false},
    {QLatin1String("emailreadersrv"), QLatin1String("xmail"), QLatin1String("xpassword"), false},
    {QLatin1String("login"), QLatin1String("userid"), QLatin1String("emailpass"), true}};

bool holds(vdb::Connection& c, const QLatin1String& table)
{
    vdb::Query q(c);
    q.add(QStringLiteral("select 1 from information_schema.TABLES"));
    q.add(QStringLiteral("where TABLE_SCHEMA = database() and TABLE_NAME = :t"));
    q.bind(QStringLiteral("t"), QString(table));
    q.open();
    return !q.eof();
}

struct ClearRow {
    QString key;
    QString stored;
};

QList<ClearRow> clearRows(vdb::Connection& c, const MailTable& t)
{
    QList<ClearRow> out;
    // A table the database lacks counts as having no rows, instead of failing the select below.
    if (!holds(c, t.table))
        return out;
    vdb::Query q(c);
    // A NULL password fails this comparison too, so such rows are left out like the empty ones.
    q.add(QStringLiteral("select %1, %2 from %3 where %2 <> ''").arg(t.key, t.column, t.table));
    q.open();
    for (; !q.eof(); q.next()) {
        const QString stored = q.field(1).asString();
        if (!isSealed(stored))
            out.append({q.field(0).asString(), stored});
    }
    return out;
}

} // namespace

QString seal(const vdb::Connection& connection, const QString& password)
{
    if (password.isEmpty())
        return QString();
    const QByteArray key = keyOf(connection);
    const QByteArray clear = password.toUtf8();
    // Nonce, tag and ciphertext share one buffer: an 8-byte password takes 24 + 16 + 8 = 48 bytes,
    // 64 characters in base64 and 73 with the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not repeat under one key. The random one also makes two seals of the same
    // password differ, so stored values cannot be compared to compare passwords.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(clear.constData()),
                          static_cast<unsigned long long>(clear.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

bool isSealed(const QString& stored) { return stored.startsWith(kPrefix); }

std::optional<QString> openScrambled(const vdb::Connection& connection, const QString& stored)
{
    if (!isSealed(stored))
        return vtext::ScrambleText(stored, vtext::ScrambleSeed);
    return open(connection, stored);
}

std::optional<core::Outcome<>> typedTooLong(const QString& password, const QString& caption, const QString& focus)
{
    // size() counts UTF-16 units: 50 pass, 51 are refused.
    if (password.size() <= kTypedPasswordMax)
        return std::nullopt;
    return core::Outcome<>::refuse(QStringLiteral("%1 اطول من %2 حرفاً").arg(caption).arg(kTypedPasswordMax), focus,
                                   core::Severity::Error);
}

std::optional<QString> open(const vdb::Connection& connection, const QString& stored)
{
    if (!isSealed(stored))
        return stored;
    const QByteArray box = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // A shorter box has no room for nonce and tag, and the size of `clear` below would go
    // negative.
    if (box.size() < overhead)
        return std::nullopt;
    const QByteArray key = keyOf(connection);
    QByteArray clear(box.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // Opening fails when the tag does not match, through another key or altered bytes. Callers
    // must tell that nothing from an empty password.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(clear);
}

int sealStored(vdb::Connection& operators)
{
    int sealed = 0;
    for (const MailTable& t : kTables) {
        for (const ClearRow& row : clearRows(operators, t)) {
            vdb::Query q(operators);
            // `binary` compares the exact bytes, so a password changed only in letter case still
            // counts as changed.
            q.add(QStringLiteral("update %1 set %3 = :sealed where %2 = :k and binary %3 = binary :old")
                      .arg(t.table, t.key, t.column));
            const QString typed = t.scrambled ? vtext::ScrambleText(row.stored, vtext::ScrambleSeed) : row.stored;
            q.bind(QStringLiteral("sealed"), seal(operators, typed));
            q.bind(QStringLiteral("k"), row.key);
            q.bind(QStringLiteral("old"), row.stored);
            q.exec();
            // A row changed since the scan matches nothing and adds 0.
            sealed += int(q.rowsAffected());
        }
    }
    return sealed;
}

int clearStored(vdb::Connection& operators)
{
    int clear = 0;
    for (const MailTable& t : kTables)
        clear += int(clearRows(operators, t).size());
    return clear;
}

} // namespace mailsecrets
