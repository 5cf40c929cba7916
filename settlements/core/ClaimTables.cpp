#include "settlements/core/ClaimTables.h"

#include "ledger/core/LedgerRows.h"
#include "platform/db/Db.h"
#include "shell/core/SaveRun.h"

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

std::optional<qint64> firstClaimed(vdb::Connection& conn, const ClaimedMark& mark, const QList<qint64>& keys,
                                   qint64 modified, const std::function<void(vdb::Query&)>& bind)
{
    QStringList list;
    for (qint64 k : keys)
        if (k > 0)
            list << QString::number(k);
    if (list.isEmpty())
        return std::nullopt;
    const QString own = modified > 0 ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 c WHERE c.requestno = :claimno "
                                                      "AND c.%2 = a.%3)")
                                           .arg(mark.claimTable, mark.claimKey, mark.key)
                                     : QString();
    vdb::Query q(conn);
    q.setSql(QStringLiteral("SELECT a.%1, a.requested <> 0%2 FROM %3 a WHERE a.%1 IN (%4)%5 ORDER BY a.%1 FOR UPDATE")
                 .arg(mark.key, own, mark.table, list.join(QLatin1Char(',')),
                      mark.also.isEmpty() ? QString() : QStringLiteral(" AND ") + mark.also));
    if (modified > 0)
        q.bind(QStringLiteral("claimno"), modified);
    if (bind)
        bind(q);
    q.open();
    for (; !q.eof(); q.next())
        if (q.field(1).asBoolean())
            return q.field(0).asInt64();
    return std::nullopt;
}

std::optional<qint64> writeNumberedClaim(const core::Context& ctx, core::NumberSequence sequence,
                                         const QString& claimTable,
                                         const std::function<vdb::Insert(const QVariant& number)>& rows)
{
    const QString drawn = QStringLiteral("vClaim");
    ledger::DrawingStatement last;
    last.draws << ledger::DrawingStatement::Draw{drawn, QStringLiteral("BIGINT"),
                                                 core::drawStatement(ctx, sequence, {}, drawn)};
    // A number an older database used without recording it in the number
    // table.
    last.after << ledger::refusalWhenFound(claimTable, QStringLiteral("requestno = ") + drawn, "claim number used");
    last.after << rows(QVariant::fromValue(vdb::Variable{drawn})).expandedSql(ctx.company());
    try {
        return ledger::writeNumberedRows(ctx, last).value(0);
    } catch (const ledger::DrawnRowsError& e) {
        if (e.step() == ledger::DrawnStep{ledger::DrawnStep::Write::After, 0})
            return std::nullopt;
        throw;
    }
}

} // namespace claims
