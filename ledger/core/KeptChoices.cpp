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

// The DELETE of rows `holder` keeps (`more`: further terms, each from
// " AND "), along the table's key, which begins with the holder: each
// workstation deletes its own rows only. Left to the optimizer, a long list
// of keys in a small table made it a scan of the whole table, which locked
// every row on its way, other workstations' rows among them, and met
// another workstation's delete scanning the other way round in a circle.
QString deleteKept(vdb::Connection& c, const QString& holder, const QString& more)
{
    return QStringLiteral("DELETE k FROM chosenrows k FORCE INDEX (PRIMARY) WHERE k.holder = ") +
           c.quote(checkedHolder(holder)) + more;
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
            .set(QStringLiteral("docno"), r.docno)
            .set(QStringLiteral("extracomm"), r.extra ? r.extra->toVariant() : QVariant(QMetaType::fromType<QString>()));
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
    c.execute(deleteKept(c, holder, QStringLiteral(" AND k.usn = %1 AND k.book = 0 AND k.sn IN (%2)").arg(kByRow).arg(list)));
    keepRows(c, holder, chosenRows(ctx, RowLedger::Customer, RowSelection::ofRows(sns)), true);
}

void forgetUnlistedRows(const core::Context& ctx, const QString& holder, const QString& table)
{
    if (!table.isEmpty() && !vdb::isSafeName(table))
        throw std::invalid_argument("a scratch table is a plain name");
    vdb::Connection& c = ctx.company();
    QString more = QStringLiteral(" AND k.usn = %1 AND k.book = 0").arg(kByRow);
    if (!table.isEmpty())
        more += QStringLiteral(" AND k.sn NOT IN (SELECT t.sn FROM `%1` t WHERE t.sn IS NOT NULL)").arg(table);
    c.execute(deleteKept(c, holder, more));
}

// keptChosenServices and keptChosenRows live beside chosenRows (Posting.cpp):
// one reader of a chosen row for all.

QString forgetChosenServicesStatement(const core::Context& ctx, const QString& holder, const QList<qint64>& usns)
{
    return deleteKept(ctx.company(), holder,
                      usns.isEmpty() ? QString() : QStringLiteral(" AND k.usn IN (%1)").arg(keys(usns)));
}

void forgetUnlistedServices(const core::Context& ctx, const QString& holder, const QString& table)
{
    if (!vdb::isSafeName(table))
        throw std::invalid_argument("a scratch table is a plain name");
    ctx.company().execute(deleteKept(
        ctx.company(), holder,
        QStringLiteral(" AND k.usn NOT IN (SELECT t.usn FROM `%1` t WHERE t.usn IS NOT NULL)").arg(table)));
}

} // namespace ledger
