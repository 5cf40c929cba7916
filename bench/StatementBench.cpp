// A customer's and a vendor's statement in a big ledger: one party with
// 50,000 lines of a currency (10,000 of them in the period) among
// 2,000,000 lines of 2,000 parties, spread over five years as postings are.
// The statement's show (statements::computed: the opening, the period's
// lines with their texts, each line's running balance and the totals) is
// timed against the fastest bare way to the same rows on a plain client
// kept open (over the program's own session, so that one server thread
// serves both): the opening as one sum over the party's index of the rows
// before the period, the period's rows (with the statement's own columns
// and joins) as one range read down the same index, read as they come, each
// line's balance run on the client. Rounds taken in turns (20 by default,
// or the first argument), each round's two back to back; medians, the
// median of the rounds' own ratios (target: at most 1.2) and the
// statement's lines per second (target: the show under 0.3 s).
//
// The size is the second argument in thousands of ledger lines (2000 by
// default) or VANTORO_BENCH_LINES; a quick run: `StatementBench 5 200`.
//
// Run it on a private server of its own (VANTORO_DB_PORT): it builds some
// hundreds of megabytes and drops them when done.
#include "BareClient.h"
#include "BenchContext.h"
#include "statements/core/Ledgers.h"
#include "statements/core/Statement.h"
#include "support/TestDb.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kParties = 2000;
constexpr int kDays = 1825;  // 2021-01-01 to 2025-12-30
const QDate kFrom(2025, 1, 1), kTo(2025, 12, 31);

// Ledger lines `from` to `to` (sequence numbers) of `table`: one in 40 the
// busy party's, the rest over the 1,999 others; dates over five years, a
// third of the lines debits, an eighth in dollars for the other parties.
void addRows(vdb::Connection& c, bool customers, qint64 from, qint64 to)
{
    const QString select = QStringLiteral(
        " from (select seq, date_add('2021-01-01', interval (seq div 40) mod %1 day) as d,"
        "  if(seq mod 40 = 0, %2, %2 + 1 + seq mod %3) as party,"
        "  if(seq mod 40 <> 0 and seq mod 8 = 0, 'USD', 'LYD') as cur,"
        "  (seq mod 1000) + 0.125 as amt, seq mod 3 = 0 as debit from seq_%4_to_%5) s")
                               .arg(kDays)
                               .arg(customers ? 15 : 2101001)
                               .arg(kParties - 1)
                               .arg(from)
                               .arg(to);
    if (customers)
        c.execute(QStringLiteral(
                      "insert into agentmove (agentid, XDate, Docno, Debit, Credit, xdebit, xcredit, amount, xcurr,"
                      " xrate, srvcode, Status, paxname, routex, airlineid, tr, Remarks, GenOfficeID, usn, seqsn,"
                      " applyx, extracomm)"
                      " select s.party, s.d, concat('T', s.seq), if(s.debit, s.amt, 0), if(s.debit, 0, s.amt),"
                      "  if(s.debit, s.amt, 0), if(s.debit, 0, s.amt), if(s.debit, -s.amt, s.amt), s.cur, 1,"
                      "  if(s.seq mod 5 = 0, 4, 1), 'NW', concat('المسافر رقم ', s.seq), 'TIP-IST-TIP', '148',"
                      "  s.seq mod 100000, 'ملاحظة', 1, s.seq, s.seq, s.seq mod 7 = 0, 0")
                  + select);
    else
        c.execute(QStringLiteral(
                      "insert into vendorstatment (vendorid, Agentid, XDate, Docno, Debit, Credit, xdebit, xcredit,"
                      " amount, xcurr, xrate, srvstype, status, Description, airlineid, officeid, usn, seqsn, applied)"
                      " select s.party, 15, s.d, concat('T', s.seq), if(s.debit, s.amt, 0), if(s.debit, 0, s.amt),"
                      "  if(s.debit, s.amt, 0), if(s.debit, 0, s.amt), if(s.debit, -s.amt, s.amt), s.cur, 1,"
                      "  if(s.seq mod 5 = 0, 5, 1), 'NW', concat('تذكرة المسافر رقم ', s.seq), '148', 1, s.seq,"
                      "  s.seq, s.seq mod 7 = 0")
                  + select);
}

// The party's rows of the statement, without the date (a condition on the
// date follows).
const char* partyRows(bool customers)
{
    return customers ? " from agentmove a where a.agentid = 15 and a.xcurr = 'LYD' and not (a.RFstatus <=> 1) and a.chqflg = 0"
                       " and not (a.srvcode <=> 9)"
                     : " from vendorstatment a where a.vendorid = 2101001 and a.xcurr = 'LYD'";
}

// The opening: the credits and the debits before the period, one sum.
QByteArray openingSql(bool customers)
{
    return QByteArray(customers ? "select coalesce(sum(a.Credit + a.extracomm), 0), coalesce(sum(a.Debit), 0)"
                                : "select coalesce(sum(a.Credit), 0), coalesce(sum(a.Debit), 0)") +
           partyRows(customers) + " and a.xdate < '2025-01-01'";
}

// The period's lines with the figures and texts the statement reads (its
// descriptor's columns and joins, so that both read the same rows), in
// date and key order.
QByteArray periodSql(bool customers)
{
    const statements::Descriptor& d = customers ? statements::customerLedger() : statements::vendorLedger();
    const statements::LineValue& v = d.local;
    QString sql = QStringLiteral("select a.sn, a.xdate, a.%1, s.servname, a.status, a.%2, a.amount, a.xrate, a.%3, ")
                      .arg(d.service, d.settled, d.stored) +
                  v.credit + QStringLiteral(", ") + v.debit + QStringLiteral(", ") +
                  (v.shownCredit.isEmpty() ? v.credit : v.shownCredit);
    for (const statements::TextColumn& t : d.texts)
        sql += QStringLiteral(", ") + t.sql;
    sql += QStringLiteral(" from %1 a left join services s on s.servcode = a.%2").arg(d.table, d.service);
    for (const QString& j : d.joins)
        sql += QLatin1Char(' ') + j;
    sql += QLatin1String(partyRows(customers)).mid(QStringLiteral(" from %1 a").arg(d.table).size()) +
           QStringLiteral(" and a.xdate between '2025-01-01' and '2025-12-31' order by a.xdate, a.sn");
    return sql.toUtf8();
}

// The columns periodSql reads.
int periodColumns(bool customers)
{
    return 12 + int((customers ? statements::customerLedger() : statements::vendorLedger()).texts.size());
}

struct BareStatement {
    qint64 rows = 0, credit = 0, debit = 0, last = 0, chars = 0;
};

// The statement as a plain client reads it at its fastest: the opening sum,
// then the period's rows as they arrive (about a tenth faster than after the
// whole result has come), every column read into a value, each line's
// balance run from the opening (amounts in ten-thousandths).
BareStatement bareStatement(bench::BareClient& b, bool customers)
{
    BareStatement s;
    qint64 balance = 0;
    b.each(openingSql(customers), [&](MYSQL_ROW row, const unsigned long*) {
        balance = bench::minorOf(row[0]) - bench::minorOf(row[1]);
    });
    const int columns = periodColumns(customers);
    b.each(
        periodSql(customers),
        [&](MYSQL_ROW row, const unsigned long* len) {
            for (int i = 0; i < columns; ++i)
                if (row[i])
                    s.chars += QString::fromUtf8(row[i], qsizetype(len[i])).size();
            const qint64 credit = bench::minorOf(row[9]), debit = bench::minorOf(row[10]);
            s.credit += credit;
            s.debit += debit;
            balance += credit - debit;
            ++s.rows;
        },
        true);
    s.last = balance;
    return s;
}

void measure(const char* what, const core::Context& ctx, bench::BareClient& bare, bool customers, int rounds)
{
    statements::Request r;
    r.party = customers ? QStringLiteral("15") : QStringLiteral("2101001");
    r.currency = QStringLiteral("LYD");
    r.from = kFrom;
    r.to = kTo;
    const statements::Descriptor& d = customers ? statements::customerLedger() : statements::vendorLedger();
    statements::Statement s;
    BareStatement read;
    const bench::Paired p = bench::inTurnsPaired(
        rounds, [&](int) { s = statements::computed(ctx, d, r).numbers; },
        [&](int) { read = bareStatement(bare, customers); });
    // Both must read the same statement: its lines, credits, debits and the
    // last balance.
    if (s.lines.size() != read.rows || s.credit.units() != read.credit || s.debit.units() != read.debit
        || s.lines.constLast().balance.units() != read.last) {
        std::fprintf(stderr, "%s: the statement and the bare statement read different figures\n", what);
        std::exit(1);
    }
    // The ratio is the median of each round's own: a round's two reads run
    // back to back on the same server thread, so they meet the same
    // processor, while a slow processor's rounds (a tenth to a half slower
    // for both sides alike) land wherever they fall in each side's list, and
    // the two medians then came from different processors (1.11 against 1.04
    // for the rounds' own in one run).
    const double program = bench::percentile(p.program, 0.5), plain = bench::percentile(p.bare, 0.5);
    std::printf("%s: %lld lines of %s in the period, show %.1f ms, bare opening sum and range read %.1f ms, ratio %.2f"
                " (the rounds' own, median; target <= 1.2, show < 300 ms); %.0f lines/s\n",
                what, static_cast<long long>(s.lines.size()), customers ? "agentmove" : "vendorstatment", program,
                plain, bench::percentile(p.ratio, 0.5), double(s.lines.size()) / (program / 1000));
    bench::printPaired("  ", p, 1.2);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::roundsFrom(argc, argv, 20);
    qint64 thousands = 2000;
    if (argc > 2 && std::atoi(argv[2]) > 0)
        thousands = std::atoi(argv[2]);
    else if (const char* e = std::getenv("VANTORO_BENCH_LINES"); e && std::atoi(e) > 0)
        thousands = std::atoi(e);
    const qint64 lines = thousands * 1000;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("stmbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    const core::Context ctx = bench::contextOn(c);

    QElapsedTimer built;
    built.start();
    for (qint64 from = 1; from <= lines; from += 250000) {
        const qint64 to = std::min(lines, from + 249999);
        addRows(c, true, from, to);
        addRows(c, false, from, to);
    }
    c.execute("analyze table agentmove, vendorstatment");
    std::printf("built %lld lines in each ledger in %.1f s (the busy party: one in 40)\n",
                static_cast<long long>(lines), built.nsecsElapsed() / 1e9);

    // The plans the server chose for this run's data: both sides send these
    // reads, so a slow run shows here whether the server read differently.
    for (const bool customers : {true, false})
        for (const QByteArray& sql : {openingSql(customers), periodSql(customers)}) {
            vdb::Query x(c);
            x.setSql(QStringLiteral("explain ") + QString::fromUtf8(sql));
            x.open();
            QStringList plan;
            for (; !x.eof(); x.next())
                plan << QStringLiteral("%1 %2 key %3 (%4) rows %5 %6")
                            .arg(x.field(QStringLiteral("table")).asString(),
                                 x.field(QStringLiteral("type")).asString(),
                                 x.field(QStringLiteral("key")).asString(),
                                 x.field(QStringLiteral("key_len")).asString(),
                                 x.field(QStringLiteral("rows")).asString(),
                                 x.field(QStringLiteral("Extra")).asString());
            std::printf("plan %s %s: %s\n", customers ? "customer" : "vendor",
                        sql.startsWith("select coalesce") ? "opening" : "period", plan.join(QStringLiteral("; ")).toUtf8().constData());
        }

    // The bare side reads over the program's own session. The server serves
    // each connection on a thread of its own, which stays on one processor
    // for the run, and on a shared machine the processors do not run at one
    // speed (the same loop took 29 ms of processor time on some and 50-59 ms
    // on others, which ones changing from minute to minute): with a
    // connection each, the ratio was that of the processors the two threads
    // landed on (0.60 in one run with the same statements that gave 1.3 in
    // others), whichever side was the slower. One session puts both sides'
    // server work on the same thread, round after round back to back.
    bench::BareClient bare(c);
    measure("customer", ctx, bare, true, rounds);
    measure("vendor  ", ctx, bare, false, rounds);
    return 0;
}
