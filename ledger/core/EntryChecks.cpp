#include "ledger/core/EntryChecks.h"

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"

namespace entrychecks {

namespace {

bool isLocal(const core::Context& ctx, const QString& currency)
{
    return currency.trimmed().compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
}

// The entries of one currency grouped, with `having` deciding which are kept.
QVector<Entry> entries(const core::Context& ctx, const QString& currency, const std::optional<Period>& period,
                       const QString& debit, const QString& credit, const QString& having)
{
    vdb::Query q(ctx.company());
    // The period condition stands beside the group condition: the sums
    // always take every line of the entry, the dates only pick entries.
    q.add(QStringLiteral("SELECT EntityNo, Mon, Yr, MIN(xdate), MIN(docno), COUNT(*), SUM(%1), SUM(%2) "
                         "FROM details WHERE xcurr = :cur GROUP BY EntityNo, Mon, Yr")
              .arg(debit, credit));
    QString cond = having;
    if (period) {
        cond += QStringLiteral(" AND MIN(xdate) >= :d1 AND MIN(xdate) <= :d2");
        q.bind(QStringLiteral("d1"), period->from);
        q.bind(QStringLiteral("d2"), period->to);
    }
    q.add(QStringLiteral("HAVING ") + cond);
    q.add(QStringLiteral("ORDER BY Mon, EntityNo, Yr"));
    q.bind(QStringLiteral("cur"), currency);
    q.open();
    QVector<Entry> out;
    for (; !q.eof(); q.next()) {
        Entry e;
        e.entityNo = q.field(0).asInteger();
        e.mon = q.field(1).asString();
        e.yr = q.field(2).asString();
        e.xdate = q.field(3).asDate();
        e.docno = q.field(4).asString();
        e.lines = q.field(5).asInteger();
        e.debit = Amount::of(q.field(6));
        e.credit = Amount::of(q.field(7));
        out.append(e);
    }
    return out;
}

QVector<Voucher> withoutEntry(const core::Context& ctx, const QString& table, const QString& number,
                              const QDate& from, const QDate& to)
{
    // NOT EXISTS on the serial: a voucher whose serial is empty matches no
    // line and is listed, where a join on NULL would hide nothing and a
    // NOT IN over a NULL would hide everything.
    // Only the vouchers of the boxes the operator may see.
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT a.fracc, a.%1, MIN(a.xdate) FROM %2 a "
                         "WHERE a.xdate >= :d1 AND a.xdate <= :d2 "
                         "AND NOT EXISTS (SELECT 1 FROM details b WHERE b.seqsn = a.seqsn)")
              .arg(number, table));
    core::SeenCasasOnly(ctx, q, QStringLiteral("a.fracc"));
    q.add(QStringLiteral("GROUP BY a.fracc, a.%1 ORDER BY a.fracc, a.%1").arg(number));
    q.bind(QStringLiteral("d1"), from);
    q.bind(QStringLiteral("d2"), to);
    q.open();
    QVector<Voucher> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), q.field(1).asInteger(), q.field(2).asDate()});
    return out;
}

} // namespace

QVector<Entry> unbalancedEntries(const core::Context& ctx, const QString& currency,
                                 const std::optional<Period>& period)
{
    // NULL currency amounts count as nothing, as a missing amount does.
    const bool local = isLocal(ctx, currency);
    const QString debit = local ? QStringLiteral("madeen") : QStringLiteral("COALESCE(xmadeen, 0)");
    const QString credit = local ? QStringLiteral("daeen") : QStringLiteral("COALESCE(xdaeen, 0)");
    return entries(ctx, currency, period, debit, credit,
                   QStringLiteral("SUM(%1) <> SUM(%2)").arg(debit, credit));
}

QVector<Entry> oneSidedEntries(const core::Context& ctx, const QString& currency,
                               const std::optional<Period>& period)
{
    return entries(ctx, currency, period, QStringLiteral("madeen"), QStringLiteral("daeen"),
                   QStringLiteral("COUNT(*) < 2"));
}

QVector<Voucher> receiptsWithoutEntry(const core::Context& ctx, const QDate& from, const QDate& to)
{
    return withoutEntry(ctx, QStringLiteral("receipt"), QStringLiteral("receiptno"), from, to);
}

QVector<Voucher> paymentsWithoutEntry(const core::Context& ctx, const QDate& from, const QDate& to)
{
    return withoutEntry(ctx, QStringLiteral("paidout"), QStringLiteral("returnno"), from, to);
}

} // namespace entrychecks
