#include "shell/core/CheckGate.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <stdexcept>

namespace core {

namespace {

// Written, not only locked, in ascending order, along the key whatever the
// server's estimate: for a list of more than a couple of hundred shares it
// read the whole table instead, locking every row on its way (every gate's,
// at REPEATABLE READ until the transaction ended).
QString gateRowsSql(const QString& gate, const QString& list)
{
    if (!vdb::isSafeName(gate))
        throw std::invalid_argument("a gate is named by a plain name");
    return QStringLiteral("UPDATE checkgate FORCE INDEX (PRIMARY) SET passes = passes + 1 WHERE gate = '%1' "
                          "AND share IN (%2) ORDER BY share")
        .arg(gate, list);
}

} // namespace

QString checkGateShareSql(const QString& operand)
{
    // The value's weights under the columns' collation, trailing blanks
    // left out as a comparison leaves them: values the look takes for one
    // share one row.
    return QStringLiteral("CRC32(WEIGHT_STRING(RTRIM(CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_unicode_ci))) MOD 1024")
        .arg(operand);
}

QString checkGateStatement(vdb::Query& q, const QString& gate, const QStringList& values)
{
    QStringList shares;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString name = QStringLiteral("cg%1").arg(i);
        q.bind(name, values[i]);
        shares << checkGateShareSql(QLatin1Char(':') + name);
    }
    return gateRowsSql(gate, shares.join(QStringLiteral(", ")));
}

QString checkGateSharesStatement(const QString& gate, QList<int> shares)
{
    std::sort(shares.begin(), shares.end());
    shares.erase(std::unique(shares.begin(), shares.end()), shares.end());
    if (shares.isEmpty())
        return {};
    if (shares.first() < 0 || shares.last() > 1023)
        throw std::invalid_argument("a share of a gate is from 0 to 1023");
    QStringList list;
    list.reserve(shares.size());
    for (int share : shares)
        list << QString::number(share);
    return gateRowsSql(gate, list.join(QLatin1Char(',')));
}

QList<int> checkGateShares(vdb::Connection& connection, const QStringList& values)
{
    QList<int> shares;
    if (values.isEmpty())
        return shares;
    QJsonArray list;
    for (const QString& v : values)
        list.append(v);
    vdb::Query q(connection);
    q.setSql(QStringLiteral("SELECT %1 FROM JSON_TABLE(:values, '$[*]' COLUMNS (n FOR ORDINALITY, "
                            "v TEXT CHARACTER SET utf8mb4 PATH '$' ERROR ON ERROR)) AS t ORDER BY n")
                 .arg(checkGateShareSql(QStringLiteral("t.v"))));
    q.bind(QStringLiteral("values"), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    q.open();
    shares.reserve(values.size());
    for (; !q.eof(); q.next())
        shares << q.field(0).asInteger();
    if (shares.size() != values.size())
        throw std::runtime_error("the server gave the shares of " + std::to_string(shares.size()) + " of " +
                                 std::to_string(values.size()) + " values");
    return shares;
}

} // namespace core
