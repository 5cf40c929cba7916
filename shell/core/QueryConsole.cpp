#include "shell/core/QueryConsole.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace console {

bool mayUse(bool isVantoroAdmin, int operatorLevel) { return isVantoroAdmin && operatorLevel > 2; }

QString drawChallenge(const QString& previous)
{
    QString challenge;
    do {
        challenge.clear();
        for (int i = 0; i < 5; ++i)
            challenge += QChar(QLatin1Char('0' + QRandomGenerator::global()->bounded(10)));
    } while (challenge == previous);
    return challenge;
}

QString expectedResponse(const QString& challenge, const QDate& day, const QByteArray& key)
{
    if (key.isEmpty() || challenge.isEmpty() || !day.isValid())
        return QString();
    const QByteArray message = challenge.toLatin1() + '|' + day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const QByteArray mac = QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
    const quint32 head = (quint32(quint8(mac[0])) << 24) | (quint32(quint8(mac[1])) << 16) |
                         (quint32(quint8(mac[2])) << 8) | quint32(quint8(mac[3]));
    return QString::number(head % 1000000u);
}

bool responseMatches(const QString& challenge, const QString& typed, const QDate& day, const QByteArray& key)
{
    const QString expected = expectedResponse(challenge, day, key);
    return !expected.isEmpty() && typed == expected;
}

RunResult runStatement(const core::Context& ctx, vdb::Query& query, const QString& statement)
{
    core::WriteTrace(ctx, QStringLiteral("QueryForm"), statement.simplified(), QString::number(ctx.operatorLevel));
    query.close();
    query.clearParams();
    query.setSql(statement);
    query.open();
    RunResult r;
    r.hasRows = query.active();
    r.rows = query.rowsAffected();
    return r;
}

const QStringList& viewerItems()
{
    static const QStringList items = {QStringLiteral("قبض"),   QStringLiteral("صرف"),
                                      QStringLiteral("قيود"),  QStringLiteral("تذاكر"),
                                      QStringLiteral("ضرائب التذاكر"), QStringLiteral("مسار التذاكر")};
    return items;
}

QString viewerTable(int item)
{
    static const char* const tables[] = {"receipt", "paidout", "details", "foreigntrans", "foretax", "foredetails"};
    return item >= 0 && item < 6 ? QString::fromLatin1(tables[item]) : QString();
}

void prepareViewer(vdb::Query& query, int item, const QString& number, const QDate& from, const QDate& to)
{
    const QString table = viewerTable(item);
    const QString no = number.trimmed();
    static const char* const numberFilters[] = {" and receiptNo= :x2", " and returnNo= :x2", " and entityno= :x2",
                                                " and docno= :x2", "", ""};
    const bool detailTable = item == 4 || item == 5;
    query.close();
    query.clearParams();
    query.clear();
    query.add(QStringLiteral("Select * from ") + table + QLatin1Char(' '));
    const bool byDate = !(detailTable && !no.isEmpty());
    if (!byDate) {
        query.add(QStringLiteral("Where docno= :x2"));
    } else {
        query.add(QStringLiteral("Where xdate>= :d1 and xdate<= :d2 ") +
                  (no.isEmpty() ? QString() : QString::fromLatin1(numberFilters[item])));
        query.bind(QStringLiteral("d1"), from);
        query.bind(QStringLiteral("d2"), to);
    }
    if (!no.isEmpty())
        query.bind(QStringLiteral("x2"), no);
}

} // namespace console
