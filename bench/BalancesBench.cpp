// The balances of every customer and every vendor of a big ledger, and the
// carry-forward of every customer's balance into a second company database.
// Each ledger holds 2,000,000 lines of 10,000 parties by default (the
// second argument in thousands of lines, or VANTORO_BENCH_LINES; the first
// the rounds, 10 by default), and a receipt for every tenth customer line
// (the customers' last payments). The list (statements::customerBalances,
// vendorBalances) is timed against the fastest bare way to the same figures
// (party, name, debit and credit, and a customer's last payment): the
// ledger summed by party over its covering balance index, the names joined
// to the sums, split as the
// program splits it (the currency's first and last party read, then four
// slices of party numbers summed at the same time, each on a connection of
// its own, kept open as a plain client keeps them). Rounds run in turns;
// medians and the ratio are printed, with the bare query's plan (targets:
// each list under 1 s, ratio at most 1.2). The carry-forward
// of the customers is timed over the same rounds, the target emptied before
// each (target: under 2 s for 10,000 parties).
//
// A quick run: `BalancesBench 3 200`.
#include "BareClient.h"
#include "BenchContext.h"
#include "statements/core/Balances.h"
#include "support/TestDb.h"

#include <QElapsedTimer>

#include <array>
#include <memory>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kParties = 10000;

void addRows(vdb::Connection& c, qint64 from, qint64 to)
{
    const QString select = QStringLiteral(
        " from (select seq, date_add('2021-01-01', interval seq mod 1825 day) as d, 1 + seq mod %1 as party,"
        "  (seq mod 1000) + 0.125 as amt, seq mod 3 = 0 as debit from seq_%2_to_%3) s")
                               .arg(kParties)
                               .arg(from)
                               .arg(to);
    c.execute(QStringLiteral("insert into agentmove (agentid, XDate, Docno, Debit, Credit, amount, xcurr, xrate, srvcode,"
                             " Status, extracomm) select s.party, s.d, 'T', if(s.debit, s.amt, 0), if(s.debit, 0, s.amt),"
                             " 0, 'LYD', 1, 1, 'NW', 0")
              + select);
    c.execute(QStringLiteral("insert into vendorstatment (vendorid, XDate, Docno, Debit, Credit, amount, xcurr, xrate,"
                             " srvstype, status) select 2100000 + s.party, s.d, 'T', if(s.debit, s.amt, 0),"
                             " if(s.debit, 0, s.amt), 0, 'LYD', 1, 1, 'NW'")
              + select);
    // A receipt for every tenth line, every seventeenth of them void: the
    // customers' last payments.
    c.execute(QStringLiteral("insert into receipt (toacc, xcurr, toxcurr, xdate, xstatus, srvcode) select s.party, 'LYD',"
                             " 'LYD', s.d, if(s.seq mod 17 = 0, 'VO', 'NW'), 4")
              + select + QStringLiteral(" where s.seq mod 10 = 0"));
}

// The index and the plan of the ledger's row (alias `a`) of `sql`.
void printPlan(bench::BareClient& bare, const char* what, const QByteArray& sql)
{
    bare.each("explain " + sql, [&](MYSQL_ROW row, const unsigned long*) {
        if (row[2] && QByteArray(row[2]) == "a")
            std::printf("%s bare plan: %s over %s, %s\n", what, row[3] ? row[3] : "-", row[5] ? row[5] : "-",
                        row[9] ? row[9] : "-");
    });
}

void report(const char* what, qint64 listed, const bench::Paired& p)
{
    const double program = bench::percentile(p.program, 0.5), plain = bench::percentile(p.bare, 0.5);
    std::printf("%s: %lld listed, list %.1f ms, bare grouped query in slices %.1f ms, ratio %.2f (target: list < "
                "1000 ms, ratio <= 1.2)\n",
                what, static_cast<long long>(listed), program, plain, program / plain);
    bench::printPaired("  ", p, 1.2);
}

// The grouped query of a list split as the program splits it: the
// currency's first and last party, then four slices read at once, one on
// each of four connections kept open. `sums` holds "%1" for the slice's
// condition on the party; `party` names the ledger's party column.
class SlicedBare {
public:
    explicit SlicedBare(const QString& db)
    {
        for (auto& c : clients_)
            c = std::make_unique<bench::BareClient>(db);
    }
    qint64 read(const QByteArray& range, const QString& sums, const char* party)
    {
        qint64 first = 0, last = 0;
        clients_[0]->each(range, [&](MYSQL_ROW row, const unsigned long*) {
            first = row[0] ? QByteArray(row[0]).toLongLong() : 0;
            last = row[1] ? QByteArray(row[1]).toLongLong() : 0;
        });
        const qint64 width = (last - first) / kSlices + 1;
        std::array<qint64, kSlices> rows{};
        std::vector<std::thread> workers;
        for (int k = 0; k < kSlices; ++k)
            workers.emplace_back([&, k] {
                const qint64 from = first + k * width, to = k + 1 == kSlices ? last : first + (k + 1) * width - 1;
                const QByteArray sql =
                    sums.arg(QStringLiteral(" and a.%1 between %2 and %3").arg(QLatin1String(party)).arg(from).arg(to))
                        .toUtf8();
                rows[std::size_t(k)] = clients_[std::size_t(k)]->read(sql, 2, 3).rows;
            });
        for (std::thread& w : workers)
            w.join();
        qint64 all = 0;
        for (qint64 r : rows)
            all += r;
        return all;
    }

private:
    static constexpr int kSlices = 4;
    std::array<std::unique_ptr<bench::BareClient>, kSlices> clients_;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::roundsFrom(argc, argv, 10);
    qint64 thousands = 2000;
    if (argc > 2 && std::atoi(argv[2]) > 0)
        thousands = std::atoi(argv[2]);
    else if (const char* e = std::getenv("VANTORO_BENCH_LINES"); e && std::atoi(e) > 0)
        thousands = std::atoi(e);
    const qint64 lines = thousands * 1000;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("balbench"));
    vtest::TempDatabase target(vtest::TempDatabase::Company, QStringLiteral("balbencht"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    const core::Context ctx = bench::contextOn(c);
    c.execute(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo) select seq, concat('جهة ', seq), "
                             "410000 + seq from seq_1_to_%1")
                  .arg(kParties));
    c.execute(QStringLiteral("insert into vendors (code, vendorname, GLaccno) select seq, concat('مزود ', seq), "
                             "2100000 + seq from seq_1_to_%1")
                  .arg(kParties));
    for (qint64 from = 1; from <= lines; from += 250000)
        addRows(c, from, std::min(lines, from + 249999));
    c.execute("analyze table agentmove, vendorstatment, receipt");
    std::printf("built %lld lines in each ledger over %d parties\n", static_cast<long long>(lines), kParties);

    bench::BareClient bare(db.name());
    const QDate day(2025, 12, 31);
    statements::BalanceQuery q;
    q.currency = QStringLiteral("LYD");
    q.to = day;
    qint64 listed = 0;
    // The figures of each list, the sums first, the names joined to them
    // (grouping the joined rows by name sorts two million rows).
    const QByteArray customerSums =
        "select g.agencyid, g.agency, b.c, b.d from (select a.agentid, sum(a.Credit + a.extracomm) c, sum(a.Debit) d"
        " from agentmove a where a.xcurr = 'LYD' and a.xdate <= '2025-12-31' and not (a.RFstatus <=> 1) and a.chqflg = 0"
        " and not (a.srvcode <=> 9) group by a.agentid) b join agencies g on g.agencyid = b.agentid";
    const QByteArray vendorSums =
        "select v.code, v.vendorname, b.c, b.d from (select a.vendorid, sum(a.Credit) c, sum(a.Debit) d"
        " from vendorstatment a where a.xcurr = 'LYD' and a.xdate <= '2025-12-31' group by a.vendorid) b"
        " join vendors v on v.GLaccno = b.vendorid";
    printPlan(bare, "customers", customerSums);
    printPlan(bare, "vendors", vendorSums);
    // The same sums, a slice of parties each.
    // The customers' list also gives each customer's last payment: the
    // latest live receipt in the currency up to the list's day.
    const QString customerSlice = QStringLiteral(
        "select g.agencyid, g.agency, b.c, b.d, (select max(r.xdate) from receipt r where r.toacc = g.agencyid"
        " and r.toxcurr = 'LYD' and r.xdate <= '2025-12-31' and r.xstatus <> 'VO') as lastpay"
        " from (select a.agentid, sum(a.Credit + a.extracomm) c, sum(a.Debit) d"
        " from agentmove a where a.xcurr = 'LYD' and a.xdate <= '2025-12-31' and not (a.RFstatus <=> 1) and a.chqflg = 0"
        " and not (a.srvcode <=> 9)%1 group by a.agentid) b join agencies g on g.agencyid = b.agentid");
    const QString vendorSlice = QStringLiteral(
        "select v.code, v.vendorname, b.c, b.d from (select a.vendorid, sum(a.Credit) c, sum(a.Debit) d"
        " from vendorstatment a where a.xcurr = 'LYD' and a.xdate <= '2025-12-31'%1 group by a.vendorid) b"
        " join vendors v on v.GLaccno = b.vendorid");
    SlicedBare sliced(db.name());
    const bench::Paired customers = bench::inTurnsPaired(
        rounds, [&](int) { listed = statements::customerBalances(ctx, q).numbers.size(); },
        [&](int) {
            sliced.read("select min(agentid), max(agentid) from agentmove where xcurr = 'LYD'", customerSlice,
                        "agentid");
        });
    report("customers", listed, customers);
    statements::VendorBalanceQuery vq;
    vq.currency = QStringLiteral("LYD");
    vq.to = day;
    const bench::Paired vendors = bench::inTurnsPaired(
        rounds, [&](int) { listed = statements::vendorBalances(ctx, vq).numbers.size(); },
        [&](int) {
            sliced.read("select min(vendorid), max(vendorid) from vendorstatment where xcurr = 'LYD'", vendorSlice,
                        "vendorid");
        });
    report("vendors", listed, vendors);

    // The carry-forward into an emptied target each round: the first
    // carry into a database that holds opening rows asks first.
    vdb::Connection t;
    vtest::configure(t, target.name());
    std::vector<double> carries;
    int carriedRows = 0;
    for (int r = 0; r < rounds; ++r) {
        t.execute("delete from agentmove");
        QElapsedTimer clock;
        clock.start();
        auto carried = statements::carryCustomers(ctx, target.name(), q);
        carries.push_back(clock.nsecsElapsed() / 1e6);
        if (!carried.saved()) {
            std::fprintf(stderr, "carry-forward refused: %s\n", qPrintable(carried.message));
            return 1;
        }
        carriedRows = carried.numbers.rows;
    }
    std::printf("carry-forward: %d parties in %.1f ms, median of %d (fastest %.1f ms, slowest %.1f ms; target < 2000 ms)\n",
                carriedRows, bench::percentile(carries, 0.5), rounds, bench::percentile(carries, 0),
                bench::percentile(carries, 1));
    return 0;
}
