/*
 * Builds the custody lists and sums from the movement rows, one query per function, with no state
 * kept between calls. The list of custodies and the summary group the movements by `pid` and share
 * the two join texts below, which need the grouped set to be named `t`. The other two functions
 * take the rows of one custody and name the debited account through the chart. Amounts are rounded
 * to the company's decimals as they are read.
 */
#include "cash/core/CustodyReports.h"

#include "platform/db/Db.h"

namespace custody {

using money::Amount;

namespace {

// The custody record of a custody, matched as text: the records' numbers
// are whole numbers, the movements' `pid` a text that may hold a hyphen.
const QString kRecordOf = QStringLiteral(
    "LEFT JOIN petty p ON CAST(p.pettyid AS CHAR CHARACTER SET utf8mb4) COLLATE utf8mb4_unicode_ci = t.pid");
// The movement that tells what a custody is: its first funding movement,
// else its first movement.
const QString kFundingOf = QStringLiteral(
    "LEFT JOIN pettydetails f ON f.sn = (SELECT g.sn FROM pettydetails g WHERE g.pid = t.pid "
    "ORDER BY g.pcredit = 0, g.sn LIMIT 1)");

} // namespace

QList<Custody> custodies(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT t.pid, COALESCE(NULLIF(p.description, ''), f.description, '')"));
    // The lowest `sn` of each `pid` gives the order of the list. Movements with an empty `pid`
    // belong to no custody.
    q.add(QStringLiteral("FROM (SELECT pid, MIN(sn) AS first FROM pettydetails WHERE pid <> '' GROUP BY pid) t"));
    q.add(kRecordOf);
    // `pcredit = 0` sorts as 0 for a funding row and 1 for the others: funding row 9 is taken
    // before spending row 4.
    q.add(kFundingOf);
    q.add(QStringLiteral("ORDER BY t.first"));
    q.open();
    QList<Custody> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), q.field(1).asString()});
    return out;
}

QList<Movement> custodyMovements(const core::Context& ctx, const QString& pid)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT a.sn, a.xdate, a.docno, a.description, b.aname, a.Frmacc, a.toacc, a.pdebit, "
                         "a.pcredit"));
    // The inner join drops movements whose account is not in the chart, so these rows can add up
    // to less than custodySummary, which does not join it.
    q.add(QStringLiteral("FROM pettydetails a INNER JOIN acclist b ON a.Frmacc = b.ano"));
    q.add(QStringLiteral("WHERE a.pid = :p ORDER BY a.xdate, a.sn"));
    q.bind(QStringLiteral("p"), pid.trimmed());
    q.open();
    QList<Movement> out;
    for (; !q.eof(); q.next()) {
        Movement m;
        m.sn = q.field(0).asInt64();
        m.date = q.field(1).asDate();
        m.docno = q.field(2).asString();
        m.description = q.field(3).asString();
        m.accountName = q.field(4).asString();
        m.account = q.field(5).asString();
        m.toacc = q.field(6).asString();
        m.debit = Amount::of(q.field(7)).rounded(ctx.places);
        m.credit = Amount::of(q.field(8)).rounded(ctx.places);
        out.append(m);
    }
    return out;
}

QList<Spending> custodySpending(const core::Context& ctx, const QString& pid)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT a.sn, a.Frmacc, b.aname, a.pdebit"));
    q.add(QStringLiteral("FROM pettydetails a INNER JOIN acclist b ON a.Frmacc = b.ano"));
    // No condition on the amount: a funding movement is listed too when its account is in the
    // chart.
    q.add(QStringLiteral("WHERE a.pid = :p ORDER BY a.sn"));
    q.bind(QStringLiteral("p"), pid.trimmed());
    q.open();
    QList<Spending> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asInt64(), q.field(1).asString(), q.field(2).asString(),
                    Amount::of(q.field(3)).rounded(ctx.places)});
    return out;
}

QList<CustodySummary> custodySummary(const core::Context& ctx, const QDate& from, const QDate& to)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT t.pid, t.spent, t.funded, COALESCE(p.xdate, f.xdate), "
                         "COALESCE(p.Frmacc, f.Frmacc, ''), COALESCE(p.description, f.description, '')"));
    q.add(QStringLiteral("FROM (SELECT pid, SUM(pdebit) AS spent, SUM(pcredit) AS funded, MIN(sn) AS first"));
    // Filtered before grouping: the sums and the order count the period's movements only, and a
    // custody not moved in it is left out.
    q.add(QStringLiteral("      FROM pettydetails WHERE xdate >= :d1 AND xdate <= :d2 AND pid <> ''"));
    q.add(QStringLiteral("      GROUP BY pid) t"));
    q.add(kRecordOf);
    // This join has no date limit, so a custody funded in March still finds its funding movement
    // in a report for April.
    q.add(kFundingOf);
    q.add(QStringLiteral("ORDER BY t.first"));
    q.bind(QStringLiteral("d1"), from).bind(QStringLiteral("d2"), to);
    q.open();
    QList<CustodySummary> out;
    for (; !q.eof(); q.next()) {
        CustodySummary c;
        c.pid = q.field(0).asString();
        c.spent = Amount::of(q.field(1)).rounded(ctx.places);
        c.funded = Amount::of(q.field(2)).rounded(ctx.places);
        // The period's difference, not what is left in the custody: with 500 paid in before `from`
        // and 120 spent since, it is 0 - 120 = -120. Taken from the rounded sums, it agrees with
        // the two figures beside it.
        c.balance = c.funded - c.spent;
        c.date = q.field(3).asDate();
        c.account = q.field(4).asString();
        c.description = q.field(5).asString();
        out.append(c);
    }
    return out;
}

} // namespace custody
