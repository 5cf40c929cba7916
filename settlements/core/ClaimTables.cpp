#include "settlements/core/ClaimTables.h"

#include "platform/db/Db.h"

#include <QStringList>

namespace claims {

QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }

void deleteScratchRows(vdb::Connection& conn, const QString& table, const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return;
    QStringList keys;
    for (qint64 id : ids)
        keys << QString::number(id);
    conn.execute(QStringLiteral("DELETE FROM `%1` WHERE id IN (%2)").arg(table, keys.join(QLatin1Char(','))));
}

} // namespace claims
