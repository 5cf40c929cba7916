/*
 * Builds the journal listings by running one shared SELECT with a different condition and order
 * for each. Each public function has selectLines assemble the text, binds its own parameters, then
 * lets readLines run the query and fill the List. Totals come either from the rows as they are
 * read or, for a month or a year, from a second query over the details table alone.
 */
#include "ledger/core/JournalLists.h"

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"

namespace journallists {

namespace {

// The column order is a contract with readLines, which reads fields 0 to 14 by position, so a
// column added or moved here must change there too. The inner join drops lines whose account has
// no row in acclist.
const QString kColumns = QStringLiteral(
    "SELECT a.sn, a.Mon, a.Yr, a.EntityNo, a.xdate, a.AccNo, b.aname, a.madeen, a.daeen, a.moredesc, "
    "a.description, a.docno, a.xcurr, a.xrate, a.amount FROM details a JOIN acclist b ON a.AccNo = b.ano ");

// Reads the lines and, unless the totals come from elsewhere, adds them up.
void readLines(vdb::Query& q, List& list, bool addTotals)
{
    q.open();
    for (; !q.eof(); q.next()) {
        Line l;
        l.sn = q.field(0).asInteger();
        l.mon = q.field(1).asString();
        l.yr = q.field(2).asString();
        l.entityNo = q.field(3).asInteger();
        l.xdate = q.field(4).asDate();
        l.accNo = q.field(5).asString();
        l.accName = q.field(6).asString();
        l.debit = Amount::of(q.field(7));
        l.credit = Amount::of(q.field(8));
        l.moredesc = q.field(9).asString();
        l.description = q.field(10).asString();
        l.docno = q.field(11).asString();
        l.xcurr = q.field(12).asString();
        l.xrate = Rate::of(q.field(13));
        l.amount = Amount::of(q.field(14));
        if (addTotals) {
            list.totals.debit += l.debit;
            list.totals.credit += l.credit;
        }
        // Moved last because the totals above still read the line's debit and credit.
        list.lines.append(std::move(l));
    }
}

// The sums of every line the condition picks, in the chart or not, but
// for the lines of a box the operator may not see.
Totals totalsOf(const core::Context& ctx, const QString& where, const QList<QPair<QString, QVariant>>& params)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT SUM(madeen), SUM(daeen) FROM details WHERE ") + where);
    core::SeenCasaAccountsOnly(ctx, q, QStringLiteral("AccNo"));
    for (const auto& p : params)
        q.bind(p.first, p.second);
    // A SUM without GROUP BY gives one row even when no line matches, so the fields are read
    // without an eof check.
    q.open();
    return {Amount::of(q.field(0)), Amount::of(q.field(1))};
}

// The lines of the condition, in the chart, those of a box the operator
// may not see left out, in the order given.
void selectLines(const core::Context& ctx, vdb::Query& q, const QString& where, const QString& order)
{
    q.add(kColumns + QStringLiteral("WHERE ") + where);
    // Stands between the condition and ORDER BY because the restriction belongs to the WHERE part;
    // the column is qualified with the alias that kColumns gives details.
    core::SeenCasaAccountsOnly(ctx, q, QStringLiteral("a.AccNo"));
    q.add(QStringLiteral(" ORDER BY ") + order);
}

// Pads the month to the two-digit text that Mon is compared with: 3 becomes "03", 12 stays "12".
QString twoDigits(int month) { return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')); }

} // namespace

List linesBetween(const core::Context& ctx, const QDate& from, const QDate& to)
{
    List list;
    vdb::Query q(ctx.company());
    selectLines(ctx, q, QStringLiteral("a.xdate >= :d1 AND a.xdate <= :d2"), QStringLiteral("a.xdate, a.EntityNo, a.sn"));
    q.bind(QStringLiteral("d1"), from);
    q.bind(QStringLiteral("d2"), to);
    readLines(q, list, true);
    return list;
}

List monthLines(const core::Context& ctx, int month, int year)
{
    List list;
    vdb::Query q(ctx.company());
    selectLines(ctx, q, QStringLiteral("a.Mon = :m AND a.Yr = :y"), QStringLiteral("a.EntityNo, a.sn"));
    q.bind(QStringLiteral("m"), twoDigits(month));
    q.bind(QStringLiteral("y"), QString::number(year));
    readLines(q, list, false);
    // Summed apart from the listed rows, since the join hides some: a debit of 50 on an account
    // not in acclist is missing from list.lines but counted in totals.debit.
    list.totals = totalsOf(ctx, QStringLiteral("Mon = :m AND Yr = :y"),
                           {{QStringLiteral("m"), twoDigits(month)}, {QStringLiteral("y"), QString::number(year)}});
    return list;
}

List yearLines(const core::Context& ctx, int year)
{
    List list;
    vdb::Query q(ctx.company());
    selectLines(ctx, q, QStringLiteral("a.Yr = :y"), QStringLiteral("a.EntityNo, a.sn"));
    q.bind(QStringLiteral("y"), QString::number(year));
    readLines(q, list, false);
    list.totals = totalsOf(ctx, QStringLiteral("Yr = :y"), {{QStringLiteral("y"), QString::number(year)}});
    return list;
}

List linesByAmount(const core::Context& ctx, Compare compare, const Amount& amount)
{
    const QString op = compare == Compare::Greater ? QStringLiteral(">")
                       : compare == Compare::Less  ? QStringLiteral("<")
                                                   : QStringLiteral("=");
    List list;
    vdb::Query q(ctx.company());
    // The operator can't be a bound parameter, so it is put into the text, and only from the three
    // literals above. A NULL in either column makes the sum NULL, and the line then matches no
    // comparison.
    selectLines(ctx, q, QStringLiteral("(a.madeen + a.daeen) %1 CAST(:x1 AS DECIMAL(18,4))").arg(op),
                QStringLiteral("a.EntityNo, a.sn"));
    // The figure goes as its exact decimal text, compared as a decimal.
    q.bind(QStringLiteral("x1"), amount.toString());
    readLines(q, list, true);
    return list;
}

} // namespace journallists
