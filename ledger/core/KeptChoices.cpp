#include "ledger/core/KeptChoices.h"

#include "platform/db/Db.h"

#include <stdexcept>

namespace ledger {

namespace {

QString keys(const QList<qint64>& usns)
{
    QStringList k;
    for (qint64 u : usns) {
        if (u <= 0)
            throw std::invalid_argument("a kept service is named by a key above zero");
        k << QString::number(u);
    }
    return k.join(QLatin1Char(','));
}

QString checkedHolder(const QString& holder)
{
    if (!vdb::isSafeName(holder))
        throw std::invalid_argument("a holder of chosen rows is a plain name");
    return holder;
}

} // namespace

namespace {

// Rows kept by their own key, not by a service.
constexpr qint64 kByRow = 0;

QString rowKeys(const QList<qint64>& sns)
{
    QStringList k;
    for (qint64 sn : sns) {
        if (sn <= 0)
            throw std::invalid_argument("a kept row is named by a key above zero");
        k << QString::number(sn);
    }
    return k.join(QLatin1Char(','));
}

// The rows as they stand now kept for `holder`: under their service, or
// under kByRow when `byRow`.
void keepRows(vdb::Connection& c, const QString& holder, const QList<ChosenRow>& rows, bool byRow)
{
    if (rows.isEmpty())
        return;
    vdb::Insert ins(QStringLiteral("chosenrows"));
    for (const ChosenRow& r : rows)
        ins.row()
            .set(QStringLiteral("holder"), holder)
            .set(QStringLiteral("usn"), byRow ? kByRow : r.usn)
            .set(QStringLiteral("book"), 0)
            .set(QStringLiteral("sn"), r.sn)
            .set(QStringLiteral("party"), r.party)
            .set(QStringLiteral("debit"), r.debit.toVariant())
            .set(QStringLiteral("credit"), r.credit.toVariant())
            .set(QStringLiteral("amount"), r.amount.toVariant())
            .set(QStringLiteral("xcurr"), r.xcurr)
            .set(QStringLiteral("approval"), r.approval)
            .set(QStringLiteral("settled"), r.settled ? 1 : 0)
            .set(QStringLiteral("settlement"), r.settlement)
            .set(QStringLiteral("claimed"), r.claimed ? 1 : 0)
            .set(QStringLiteral("docno"), r.docno);
    ins.exec(c);
}

} // namespace

void keepChosenServices(const core::Context& ctx, const QString& holder, const QList<qint64>& usns)
{
    if (usns.isEmpty())
        return;
    vdb::Connection& c = ctx.company();
    c.execute(forgetChosenServicesStatement(ctx, holder, usns));
    keepRows(c, holder, chosenRows(ctx, RowLedger::Customer, RowSelection::ofServices(usns)), false);
}

void keepChosenRows(const core::Context& ctx, const QString& holder, const QList<qint64>& sns)
{
    if (sns.isEmpty())
        return;
    vdb::Connection& c = ctx.company();
    const QString list = rowKeys(sns);
    c.execute(QStringLiteral("DELETE FROM chosenrows WHERE holder = %1 AND usn = %2 AND book = 0 AND sn IN (%3)")
                  .arg(c.quote(checkedHolder(holder)))
                  .arg(kByRow)
                  .arg(list));
    keepRows(c, holder, chosenRows(ctx, RowLedger::Customer, RowSelection::ofRows(sns)), true);
}

void forgetUnlistedRows(const core::Context& ctx, const QString& holder, const QString& table)
{
    if (!table.isEmpty() && !vdb::isSafeName(table))
        throw std::invalid_argument("a scratch table is a plain name");
    vdb::Connection& c = ctx.company();
    QString sql = QStringLiteral("DELETE FROM chosenrows WHERE holder = %1 AND usn = %2 AND book = 0")
                      .arg(c.quote(checkedHolder(holder)))
                      .arg(kByRow);
    if (!table.isEmpty())
        sql += QStringLiteral(" AND sn NOT IN (SELECT sn FROM `%1` WHERE sn IS NOT NULL)").arg(table);
    c.execute(sql);
}

// keptChosenServices and keptChosenRows live beside chosenRows (Posting.cpp):
// one reader of a chosen row for all.

QString forgetChosenServicesStatement(const core::Context& ctx, const QString& holder, const QList<qint64>& usns)
{
    QString sql = QStringLiteral("DELETE FROM chosenrows WHERE holder = %1").arg(ctx.company().quote(checkedHolder(holder)));
    if (!usns.isEmpty())
        sql += QStringLiteral(" AND usn IN (%1)").arg(keys(usns));
    return sql;
}

void forgetUnlistedServices(const core::Context& ctx, const QString& holder, const QString& table)
{
    if (!vdb::isSafeName(table))
        throw std::invalid_argument("a scratch table is a plain name");
    ctx.company().execute(QStringLiteral("DELETE FROM chosenrows WHERE holder = %1 AND usn NOT IN "
                                         "(SELECT usn FROM `%2` WHERE usn IS NOT NULL)")
                              .arg(ctx.company().quote(checkedHolder(holder)), table));
}

} // namespace ledger
