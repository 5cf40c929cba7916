#include "services/core/TicketGate.h"

#include <algorithm>
#include <stdexcept>

namespace services {

namespace {

// The statement that writes the 'ticket' gate rows of the shares that
// `list` (an SQL list) names, in ascending order. Written, not only locked:
// a cluster certifies the rows a save writes. Along the key, whatever the
// server's estimate: for a list of more than a couple of hundred shares (a
// sales-report batch) it read the whole table instead, locking every row
// on its way (every gate's, at REPEATABLE READ until the batch ended).
QString gateRowsSql(const QString& list)
{
    return QStringLiteral("UPDATE checkgate FORCE INDEX (PRIMARY) SET passes = passes + 1 WHERE gate = 'ticket' "
                          "AND share IN (%1) ORDER BY share")
        .arg(list);
}

} // namespace

QString ticketShareSql(const QString& operand)
{
    return QStringLiteral("CRC32(WEIGHT_STRING(RTRIM(CONVERT(%1 USING utf8mb4) COLLATE utf8mb4_unicode_ci))) MOD 1024")
        .arg(operand);
}

void lockTicketNumbers(vdb::Connection& company, const QStringList& docnos)
{
    if (docnos.isEmpty())
        return;
    vdb::Query q(company);
    QStringList shares;
    for (qsizetype i = 0; i < docnos.size(); ++i) {
        const QString name = QStringLiteral("d%1").arg(i);
        q.bind(name, docnos[i]);
        shares << ticketShareSql(QLatin1Char(':') + name);
    }
    q.setSql(gateRowsSql(shares.join(QStringLiteral(", "))));
    q.exec();
}

QString lockTicketSharesSql(QList<int> shares)
{
    std::sort(shares.begin(), shares.end());
    shares.erase(std::unique(shares.begin(), shares.end()), shares.end());
    if (shares.isEmpty())
        return {};
    if (shares.first() < 0 || shares.last() > 1023)
        throw std::invalid_argument("lockTicketSharesSql: a share of the ticket gate is from 0 to 1023");
    QStringList list;
    list.reserve(shares.size());
    for (int share : shares)
        list << QString::number(share);
    return gateRowsSql(list.join(QLatin1Char(',')));
}

} // namespace services
