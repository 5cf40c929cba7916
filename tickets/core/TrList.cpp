/*
 * Reads `trlist` for a span of days, folds its rows into ticket counts per printout, and records
 * the viewing once the rows are read. An empty period is recorded too.
 */
#include "tickets/core/TrList.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"

namespace tickets {

QVector<TrPrintout> trPrintouts(const core::Context& ctx, const QDate& from, const QDate& to)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT xdate, trno, COUNT(*) AS tktcount, servtype, usersign, vendor, customer"));
    q.add(QStringLiteral("FROM trlist WHERE xdate BETWEEN :x1 AND :x2"));
    // A row joins a group only when all seven columns agree: one trno with tickets from two
    // vendors gives two entries, each with its own count.
    q.add(QStringLiteral("GROUP BY trno, xdate, servtype, usersign, vendor, customer"));
    q.add(QStringLiteral("ORDER BY xdate, trno"));
    q.bind(QStringLiteral("x1"), from);
    q.bind(QStringLiteral("x2"), to);
    q.open();
    QVector<TrPrintout> rows;
    // Fields are taken by position, so the SELECT order must stay that of TrPrintout's members.
    for (; !q.eof(); q.next())
        rows.append({q.field(0).asDate(), q.field(1).asString(), q.field(2).asInteger(), q.field(3).asString(),
                     q.field(4).asString(), q.field(5).asString(), q.field(6).asString()});
    traceTrList(ctx, QStringLiteral("عرض"));
    return rows;
}

void traceTrList(const core::Context& ctx, const QString& operation)
{
    core::WriteTrace(ctx, operation, QStringLiteral("قائمة طلبات الاصدار"), QString(), QStringLiteral("0"),
                     QStringLiteral("0"));
}

} // namespace tickets
