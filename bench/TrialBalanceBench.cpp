// The trial balance and the balance sheet over a journal of 2,000,000 lines
// on 2,000 posting accounts (a chart of four levels, a seventh of the lines
// in dollars, one in a hundred an opening balance), through the ledger's
// own functions. The trial balance is set against the fastest a plain client
// has for the same figures: one pass over the journal, a single GROUP BY of
// `details` by account number summing the previous balance and the whole up
// to the period's end, rolled up to the level's accounts on the client
// (rounds in turns, 200 by default or the first argument; the times and the
// median and spread of each round's own ratio). For comparison, medians of
// a few runs of the best single statement that also joins the chart (the
// program's own method sent bare) and of the earlier version's statement.
// The balance sheet against its own statement sent bare.
//
//   build/bench/TrialBalanceBench [rounds]
#include "BareClient.h"
#include "ledger/core/TrialBalance.h"
#include "support/TestDb.h"

#include <mysql.h>

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

// A statement with its values written in, as the program's layer sends it.
QByteArray expanded(vdb::Connection& c, const QString& sql, const QList<std::pair<QString, QVariant>>& params)
{
    vdb::Query q(c);
    q.setSql(sql);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    return q.expandedSql().toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::roundsFrom(argc, argv, 200);
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("tbbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    core::Context ctx;
    ctx.connection = &c;
    ctx.localCurrency = QStringLiteral("LYD");

    QElapsedTimer built;
    built.start();
    // Posting accounts of six characters: the first three name the level-3
    // account, the first two the level-2 one, the first the level-1 one.
    c.execute("insert into acclist (ano, aname, acclevel, xcurr)"
              " select concat(1 + seq mod 4, (seq div 4) mod 10, (seq div 40) mod 10, lpad(seq div 400, 3, '0')),"
              "  concat('حساب رقم ', seq), 4, 'LYD' from seq_0_to_1999");
    c.execute("insert into acclist (ano, aname, acclevel, xcurr)"
              " select distinct left(ano, 3), concat('حساب رئيسي ', left(ano, 3)), 3, 'LYD' from acclist"
              " where acclevel = 4");
    c.execute("insert into acclist (ano, aname, acclevel, xcurr)"
              " select distinct left(ano, 2), concat('حساب عام ', left(ano, 2)), 2, 'LYD' from acclist"
              " where acclevel = 3");
    c.execute("insert into acclist (ano, aname, acclevel, xcurr)"
              " select distinct left(ano, 1), concat('باب ', left(ano, 1)), 1, 'LYD' from acclist"
              " where acclevel = 2");
    // The journal is loaded without its secondary indexes, which are then
    // built in one sorted pass each.
    for (const char* ix : {"ix_details_entry", "ix_details_accno", "ix_details_ledger_all", "ix_details_tb",
                           "ix_details_seqsn"})
        c.execute(QStringLiteral("alter table details drop index if exists %1").arg(QLatin1String(ix)));
    c.execute("insert into details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, xmadeen, xdaeen, xcurr, xrate,"
              " amount, srvcode, seqsn, description, moredesc, docno)"
              " select s.seq div 4 mod 5000 + 1, lpad(month(s.d), 2, '0'), year(s.d), s.d, a.ano,"
              "  if(s.seq mod 2 = 0, s.amt, 0), if(s.seq mod 2 = 1, s.amt, 0),"
              "  if(s.seq mod 2 = 0, s.amt, 0), if(s.seq mod 2 = 1, s.amt, 0),"
              "  if(s.seq mod 7 = 3, 'USD', 'LYD'), 1, s.amt, if(s.seq mod 100 = 0, 22, 1 + s.seq mod 19), s.seq,"
              "  'قيد', 'سطر', concat('D', s.seq)"
              " from (select seq, date_add('2025-01-01', interval seq mod 365 day) as d,"
              "  (seq mod 1000) + 0.125 as amt, crc32(seq) mod 2000 as acc from seq_1_to_2000000) s"
              " join (select ano, row_number() over (order by ano) - 1 as n from acclist where acclevel = 4) a"
              "  on a.n = s.acc");
    c.execute("alter table details add index ix_details_entry (Mon, Yr, EntityNo), add index ix_details_accno (AccNo),"
              " add index ix_details_ledger_all (AccNo, xcurr, xdate, EntityNo, sn, Mon, Yr, srvcode, costcenter, madeen,"
              "  daeen, xmadeen, xdaeen, xrate, amount, reconcil, tag1x, docno, moredesc, description),"
              " add index ix_details_tb (xcurr, AccNo, srvcode, xdate, madeen, daeen),"
              " add index ix_details_seqsn (seqsn)");
    c.execute("analyze table details, acclist");
    std::printf("built 2000000 journal lines over 2000 posting accounts in %.1f s\n", built.nsecsElapsed() / 1e9);

    bench::BareClient bare(db.name());

    const QDate from(2025, 4, 1), to(2025, 9, 30);
    int failures = 0;
    for (int level : {4, 1}) {
        const trialbal::Request request{level, QStringLiteral("LYD"), {}, true, from, to};
        trialbal::Result result = trialbal::run(ctx, request);  // warms the buffer pool
        // What a database engineer who knows this chart (its levels cut the
        // number at 1, 2, 3 and 6 characters) would write for the same rows:
        // one pass of the covering index summing the whole up to the end of
        // the period and the previous part, the period being the difference,
        // rolled up by the known cut.
        const int cut = level == 4 ? 6 : level;
        const QByteArray best =
            QStringLiteral(
                "select a.ano, a.aname, sum(s.pm), sum(s.pd), sum(s.m) - sum(s.pm), sum(s.d) - sum(s.pd)"
                " from (select AccNo, sum(madeen) m, sum(daeen) d,"
                "  sum(case when srvcode = 22 or xdate < '2025-04-01' then madeen else 0 end) pm,"
                "  sum(case when srvcode = 22 or xdate < '2025-04-01' then daeen else 0 end) pd"
                "  from details where xcurr = 'LYD' and (srvcode = 22 or xdate <= '2025-09-30') group by AccNo) s"
                " join acclist a on a.ano = left(s.AccNo, %1) where a.acclevel = %2"
                " group by a.ano, a.aname order by a.ano")
                .arg(cut)
                .arg(level)
                .toUtf8();
        // The statement of the earlier version: four conditional sums over
        // every line of the currency, the period told apart from the rest.
        const QByteArray earlier = QStringLiteral(
            "SELECT a.ano, a.aname, SUM(s.pm), SUM(s.pd), SUM(s.tm), SUM(s.td) "
            "FROM (SELECT AccNo, SUM(IF(srvcode <=> 22 OR xdate < '2025-04-01', madeen, 0)) pm, "
            "SUM(IF(srvcode <=> 22 OR xdate < '2025-04-01', daeen, 0)) pd, "
            "SUM(IF(NOT (srvcode <=> 22 OR xdate < '2025-04-01') AND xdate <= '2025-09-30', madeen, 0)) tm, "
            "SUM(IF(NOT (srvcode <=> 22 OR xdate < '2025-04-01') AND xdate <= '2025-09-30', daeen, 0)) td "
            "FROM details WHERE xcurr = 'LYD' GROUP BY AccNo) s "
            "JOIN (SELECT DISTINCT CHAR_LENGTH(ano) k FROM acclist WHERE acclevel = %1) l "
            "JOIN acclist a ON a.ano = LEFT(s.AccNo, l.k) WHERE a.acclevel = %1 "
            "GROUP BY a.ano, a.aname ORDER BY a.ano").arg(level).toUtf8();
        // The one pass: per account number of the currency, the previous
        // part (openings and lines before the period) and the whole up to
        // the period's end, the lines after it left out; the client adds
        // each number's sums to the level's account it begins with.
        const QByteArray pass =
            "select AccNo, sum(if(srvcode <=> 22 or xdate < '2025-04-01', madeen, 0)),"
            " sum(if(srvcode <=> 22 or xdate < '2025-04-01', daeen, 0)), sum(madeen), sum(daeen)"
            " from details where xcurr = 'LYD' and (srvcode <=> 22 or xdate <= '2025-09-30') group by AccNo";
        struct Sums {
            qint64 pm = 0, pd = 0, m = 0, d = 0;
        };
        QHash<QByteArray, Sums> rolled;
        const auto onePass = [&] {
            rolled.clear();
            bare.each(pass, [&](MYSQL_ROW row, const unsigned long* len) {
                Sums& x = rolled[QByteArray(row[0], qsizetype(std::min<unsigned long>(len[0], unsigned(cut))))];
                x.pm += bench::minorOf(row[1]);
                x.pd += bench::minorOf(row[2]);
                x.m += bench::minorOf(row[3]);
                x.d += bench::minorOf(row[4]);
            });
        };
        const bench::Paired paired =
            bench::inTurnsPaired(rounds, [&](int) { result = trialbal::run(ctx, request); }, [&](int) { onePass(); });
        qint64 passDebit = 0, passCredit = 0;
        for (const Sums& x : std::as_const(rolled)) {
            passDebit += x.m - x.pm;
            passCredit += x.d - x.pd;
        }
        bench::BareClient::Read b, e;
        const auto [ours, one] =
            bench::inTurns(5, [&] { result = trialbal::run(ctx, request); }, [&] { b = bare.read(best, 4, 5); });
        const double before = bench::median({bench::timeOf([&] { e = bare.read(earlier, 4, 5); }),
                                             bench::timeOf([&] { e = bare.read(earlier, 4, 5); }),
                                             bench::timeOf([&] { e = bare.read(earlier, 4, 5); })});
        const trialbal::Totals& t = result.balance.totals;
        std::printf("trial balance, level %d: %lld accounts, totals %s / %s, balances %s / %s\n", level,
                    static_cast<long long>(result.balance.rows.size()), qPrintable(t.debit.format("#,##0.000")),
                    qPrintable(t.credit.format("#,##0.000")), qPrintable(t.balDebit.format("#,##0.000")),
                    qPrintable(t.balCredit.format("#,##0.000")));
        bench::printPaired("  ledger functions against one pass over the journal (bare client)", paired, 0);
        std::printf("  ledger functions %.1f ms, the best single statement with the chart (bare client) %.1f ms, "
                    "ratio %.2f; the earlier version's statement (bare client) %.1f ms\n",
                    ours / 1e6, one / 1e6, ours / one, before / 1e6);
        if (b.rows != result.balance.rows.size() || e.rows != b.rows || b.sum[0] != t.debit.units()
            || b.sum[1] != t.credit.units() || e.sum[0] != b.sum[0] || passDebit != t.debit.units()
            || passCredit != t.credit.units() || rolled.size() < result.balance.rows.size()) {
            std::fprintf(stderr, "the functions and the statements gave different figures\n");
            ++failures;
        }
    }

    trialbal::BalanceSheet sheet = trialbal::balanceSheet(ctx, from, to);
    const QByteArray sql = expanded(c, trialbal::balanceSheetSql(), {{"d1", from}, {"d2", to}});
    bench::BareClient::Read b;
    const auto [ours, one] = bench::inTurns(
        7, [&] { sheet = trialbal::balanceSheet(ctx, from, to); }, [&] { b = bare.read(sql); });
    std::printf("balance sheet: %lld accounts, totals %s / %s\n", static_cast<long long>(sheet.rows.size()),
                qPrintable(sheet.debit.format("#,##0.000")), qPrintable(sheet.credit.format("#,##0.000")));
    std::printf("  ledger functions %.1f ms, the same statement (bare client) %.1f ms, ratio %.2f\n", ours / 1e6,
                one / 1e6, ours / one);
    if (b.rows != sheet.rows.size()) {
        std::fprintf(stderr, "the functions and the statement gave different rows\n");
        ++failures;
    }
    return failures ? 1 : 0;
}
