#include "services/core/TicketGate.h"

namespace services {

void lockTicketNumbers(vdb::Connection& company, const QStringList& docnos)
{
    if (docnos.isEmpty())
        return;
    vdb::Query q(company);
    QStringList shares;
    for (qsizetype i = 0; i < docnos.size(); ++i) {
        const QString name = QStringLiteral("d%1").arg(i);
        q.bind(name, docnos[i]);
        // The number's weights under the column's collation, trailing blanks
        // left out as a comparison leaves them: numbers the duplicate look
        // takes for one share one row.
        shares << QStringLiteral("CRC32(WEIGHT_STRING(RTRIM(CONVERT(:%1 USING utf8mb4) COLLATE utf8mb4_unicode_ci))) "
                                 "MOD 1024")
                      .arg(name);
    }
    // Written, not only locked: a cluster certifies the rows a save writes.
    q.setSql(QStringLiteral("UPDATE checkgate SET passes = passes + 1 WHERE gate = 'ticket' AND share IN (%1) "
                            "ORDER BY share")
                 .arg(shares.join(QStringLiteral(", "))));
    q.exec();
}

} // namespace services
