// The trial balance and the balance sheet over a journal of 2,000,000 lines
// on 2,000 posting accounts (a chart of four levels, a seventh of the lines
// in dollars, one in a hundred an opening balance), through the ledger's
// own functions, against the same statement sent with the bare client
// library and read as text. Prints the times and their ratios (target: the
// trial balance under 1 s), and, as the floor no statement can beat, one
// pass of the journal grouped by account number alone.
#include "ledger/core/TrialBalance.h"
#include "support/TestDb.h"

#include <mysql.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

struct Bare {
    qint64 rows = 0;
    qint64 chars = 0;
};

// Every column of every row read as text, as a program would at the least.
Bare bare(MYSQL* h, const QByteArray& sql)
{
    Bare b;
    if (mysql_real_query(h, sql.constData(), sql.size())) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        std::exit(1);
    }
    MYSQL_RES* r = mysql_store_result(h);
    const unsigned n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* len = mysql_fetch_lengths(r);
        for (unsigned c = 0; c < n; ++c)
            if (row[c])
                b.chars += QString::fromUtf8(row[c], qsizetype(len[c])).size();
        ++b.rows;
    }
    mysql_free_result(r);
    return b;
}

double best(int rounds, const std::function<void()>& run)
{
    double ns = 1e18;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ns = std::min(ns, double(t.nsecsElapsed()));
    }
    return ns;
}

// Best times of two runs taken in turns, so that a busy machine weighs on
// both alike.
std::pair<double, double> bestOfEach(int rounds, const std::function<void()>& a, const std::function<void()>& b)
{
    double na = 1e18, nb = 1e18;
    for (int i = 0; i < rounds; ++i) {
        na = std::min(na, best(1, a));
        nb = std::min(nb, best(1, b));
    }
    return {na, nb};
}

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

int main()
{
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
    for (const char* ix : {"ix_details_entry", "ix_details_accno", "ix_details_ledger", "ix_details_tb",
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
              " add index ix_details_ledger (AccNo, xcurr, xdate, EntityNo),"
              " add index ix_details_tb (xcurr, AccNo, srvcode, xdate, madeen, daeen),"
              " add index ix_details_seqsn (seqsn)");
    c.execute("analyze table details, acclist");
    std::printf("built 2000000 journal lines over 2000 posting accounts in %.1f s\n", built.nsecsElapsed() / 1e9);

    const vtest::ServerInfo s = vtest::server();
    MYSQL* h = mysql_init(nullptr);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(h, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                            s.password.toUtf8().constData(), db.name().toUtf8().constData(), unsigned(s.port), nullptr,
                            0)) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        return 1;
    }

    const QDate from(2025, 4, 1), to(2025, 9, 30);
    const int rounds = 7;
    int failures = 0;
    for (int level : {4, 1}) {
        const trialbal::Request request{level, QStringLiteral("LYD"), {}, true, from, to};
        trialbal::Result result = trialbal::run(ctx, request);  // warms the buffer pool
        const QByteArray sql =
            expanded(c, trialbal::trialBalanceSql(true, false),
                     {{"cur", "LYD"}, {"lvl", level}, {"d1", from}, {"d2", to}});
        Bare b;
        const auto [ours, one] = bestOfEach(
            rounds, [&] { result = trialbal::run(ctx, request); }, [&] { b = bare(h, sql); });
        const trialbal::Totals& t = result.balance.totals;
        std::printf("trial balance, level %d: %lld accounts, totals %s / %s, balances %s / %s\n", level,
                    static_cast<long long>(result.balance.rows.size()), qPrintable(t.debit.format("#,##0.000")),
                    qPrintable(t.credit.format("#,##0.000")), qPrintable(t.balDebit.format("#,##0.000")),
                    qPrintable(t.balCredit.format("#,##0.000")));
        std::printf("  ledger functions %.1f ms (target < 1000), the same statement (bare client) %.1f ms, ratio %.2f\n",
                    ours / 1e6, one / 1e6, ours / one);
        if (b.rows != result.balance.rows.size()) {
            std::fprintf(stderr, "the functions and the statement gave different rows\n");
            ++failures;
        }
        if (ours >= 1e9)
            ++failures;
    }
    // The floor: each posting account's debit and credit in one pass of the
    // covering index, without telling the previous balance from the period,
    // and with no chart, names, roll-up or netting. No statement giving the
    // trial balance's rows can read less.
    {
        const QByteArray floor =
            "select AccNo, sum(madeen), sum(daeen) from details where xcurr = 'LYD' group by AccNo";
        Bare b;
        const double one = best(rounds, [&] { b = bare(h, floor); });
        std::printf("  floor: debit and credit per account number alone (bare client) %.1f ms, %lld rows\n",
                    one / 1e6, static_cast<long long>(b.rows));
    }

    trialbal::BalanceSheet sheet = trialbal::balanceSheet(ctx, from, to);
    const QByteArray sql = expanded(c, trialbal::balanceSheetSql(), {{"d1", from}, {"d2", to}});
    Bare b;
    const auto [ours, one] = bestOfEach(
        rounds, [&] { sheet = trialbal::balanceSheet(ctx, from, to); }, [&] { b = bare(h, sql); });
    std::printf("balance sheet: %lld accounts, totals %s / %s\n", static_cast<long long>(sheet.rows.size()),
                qPrintable(sheet.debit.format("#,##0.000")), qPrintable(sheet.credit.format("#,##0.000")));
    std::printf("  ledger functions %.1f ms, the same statement (bare client) %.1f ms, ratio %.2f\n", ours / 1e6,
                one / 1e6, ours / one);
    if (b.rows != sheet.rows.size()) {
        std::fprintf(stderr, "the functions and the statement gave different rows\n");
        ++failures;
    }
    mysql_close(h);
    return failures ? 1 : 0;
}
