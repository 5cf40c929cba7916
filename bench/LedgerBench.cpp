// The ledger of one busy account as the journal grows past the server's
// buffer pool: 40,000 lines of a journal of 1,000,000, then 80,000 lines of
// one of 2,000,000 (one line in 25 is the busy account's, spread over the
// whole table as postings are), through the ledger functions, against the
// same statement sent by a bare client on a connection kept open, rounds
// taken in turns (200 by default, or the first argument), medians and the
// spread of each round's own ratio. The bare statement computes no more than
// the program's: the running balance is the client's to add up, as the
// program adds it up. The same with the narrower index of
// earlier versions (account, currency, date, entry), which leaves every
// other column to be read from the table row by row. Prints the times, the
// growth from 40k to 80k lines (target: at most 2.2, the lines doubling)
// and the balances listing's time against its bare statement.
//
// Run it on a private server of its own (VANTORO_DB_PORT): it builds about
// a gigabyte of data and drops it when done.
//
//   build/bench/LedgerBench [rounds]
#include "BareClient.h"
#include "ledger/core/AccountLedger.h"
#include "support/TestDb.h"

#include <cstdio>

namespace {

const char* kBusy = "100000";

// The ledger as one statement: the same lines, vouchers and order.
const char* kLedgerSql =
    "select x.*,"
    " case when x.rsn is not null then r.bank else p.bank end as bank,"
    " case when x.rsn is not null then r.chequeno else p.chequeno end as chequeno"
    " from (select d.sn, d.Mon, d.Yr, d.EntityNo, d.xdate, d.AccNo, a.aname, d.xmadeen, d.xdaeen, d.moredesc,"
    "  d.description, d.docno, d.xcurr, d.xrate, d.amount, d.reconcil, d.tag1x,"
    "  case when d.srvcode = 4 then (select min(v.sn) from receipt v where v.officeid = d.costcenter"
    "   and v.xcurr = d.xcurr and v.fracc = left(rtrim(d.docno), char_length(rtrim(d.docno)) - 7)"
    "   and v.receiptno = cast(right(rtrim(d.docno), 6) as unsigned)"
    "   and concat(v.fracc, '-', lpad(v.receiptno, 6, '0')) = d.docno and v.xstatus = 'NW') end as rsn,"
    "  case when d.srvcode = 5 then (select min(v.sn) from paidout v where v.officeid = d.costcenter"
    "   and v.xcurr = d.xcurr and v.fracc = left(rtrim(d.docno), char_length(rtrim(d.docno)) - 7)"
    "   and v.returnno = cast(right(rtrim(d.docno), 6) as unsigned)"
    "   and concat(v.fracc, '-', lpad(v.returnno, 6, '0')) = d.docno and v.xstatus = 'NW') end as psn"
    "  from details d join acclist a on a.ano = d.AccNo"
    "  where d.AccNo = '100000' and d.xcurr = 'LYD' and d.xdate between '2025-01-01' and '2025-12-31') x"
    " left join receipt r on r.sn = x.rsn left join paidout p on p.sn = x.psn"
    " order by x.xdate, x.EntityNo, x.sn";

const char* kBalancesSql =
    "select d.sn, d.EntityNo, d.xdate, d.AccNo, a.aname, d.madeen, d.daeen, d.description, d.moredesc, d.docno,"
    " d.xcurr, d.xrate, d.amount, d.tag1x"
    " from details d join acclist a on a.ano = d.AccNo"
    " where d.AccNo like '100000%' and a.ano like '100000%' and d.xcurr = 'LYD'"
    " and d.xdate between '2025-01-01' and '2025-12-31' order by d.xdate, d.EntityNo, d.sn";

const char* kNarrow = "ix_details_ledger (AccNo, xcurr, xdate, EntityNo)";
const char* kCovering =
    "ix_details_ledger_all (AccNo, xcurr, xdate, EntityNo, sn, Mon, Yr, srvcode, costcenter, madeen, daeen, xmadeen,"
    " xdaeen, xrate, amount, reconcil, tag1x, docno, moredesc, description)";

// Journal lines `from` to `to` (sequence numbers): one in 25 the busy
// account's, one in ten of those from a receipt voucher; the rest over the
// other 1,999 accounts, a seventh of them in dollars. Dates run over the year.
void addLines(vdb::Connection& c, int from, int to)
{
    c.execute(QStringLiteral(
                  "insert into details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno,"
                  " costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, reconcil, tag1x)"
                  " select s.seq div 50 + 1, lpad(month(s.d), 2, '0'), year(s.d), s.d, s.acc,"
                  "  if(s.seq mod 2 = 0, s.amt, 0), if(s.seq mod 2 = 1, s.amt, 0),"
                  "  concat('قيد اليومية رقم ', s.seq div 50 + 1), concat('بيان السطر ', s.seq),"
                  "  if(s.voucher, concat('100000-', lpad(s.seq div 250 mod 2000 + 1, 6, '0')), concat('DOC', s.seq)),"
                  "  1, if(s.voucher, 4, 19), s.cur, 1, s.amt,"
                  "  if(s.seq mod 2 = 0, s.amt, 0), if(s.seq mod 2 = 1, s.amt, 0), 'LYD', s.seq mod 3 = 0, s.seq mod 13"
                  " from (select seq, date_add('2025-01-01', interval seq mod 365 day) as d,"
                  "  if(seq mod 25 = 0, '100000', cast(100001 + seq mod 1999 as char)) as acc,"
                  "  if(seq mod 25 <> 0 and seq mod 7 = 0, 'USD', 'LYD') as cur,"
                  "  (seq mod 1000) + 0.125 as amt, seq mod 250 = 0 as voucher from seq_%1_to_%2) s")
                  .arg(from)
                  .arg(to));
}

void useIndex(vdb::Connection& c, const char* drop, const char* add)
{
    c.execute(QStringLiteral("alter table details drop index if exists %1, add index %2")
                  .arg(QLatin1String(drop), QLatin1String(add)));
    c.execute("analyze table details");
}

struct Figures {
    qsizetype lines = 0;
    double ledger = 0, ledgerBare = 0, balances = 0, balancesBare = 0;
    bench::Paired ledgerRounds, balancesRounds;
};

int rounds = 200;

Figures measure(vdb::Connection& c, bench::BareClient& bare)
{
    accountledger::LedgerRequest req;
    req.accNo = QString::fromLatin1(kBusy);
    req.currency = QStringLiteral("LYD");
    req.period = {true, QDate(2025, 1, 1), QDate(2025, 12, 31)};
    // The reading of a manager, whom no box right restricts.
    core::Context ctx;
    ctx.connection = &c;
    ctx.operatorLevel = 4;
    accountledger::Ledger ledger = accountledger::loadLedger(ctx, req).numbers;  // one run first, as a busy day has
    bench::BareClient::Read ledgerRead, balancesRead;
    Figures f;
    // The bare client's running balance, as the program keeps it: each
    // line's debit less credit added to the one before (the journal holds
    // nothing before the period, so it starts from nothing).
    f.ledgerRounds = bench::inTurnsPaired(
        rounds, [&](int) { ledger = accountledger::loadLedger(ctx, req).numbers; },
        [&](int) { ledgerRead = bare.read(kLedgerSql, 7, 8); });
    accountledger::Balances balances;
    f.balancesRounds = bench::inTurnsPaired(
        rounds, [&](int) { balances = accountledger::loadBalances(ctx, QString::fromLatin1(kBusy), "LYD", req.period); },
        [&](int) { balancesRead = bare.read(kBalancesSql, 5, 6); });
    f.ledger = bench::percentile(f.ledgerRounds.program, 0.5) * 1e6;
    f.ledgerBare = bench::percentile(f.ledgerRounds.bare, 0.5) * 1e6;
    f.balances = bench::percentile(f.balancesRounds.program, 0.5) * 1e6;
    f.balancesBare = bench::percentile(f.balancesRounds.bare, 0.5) * 1e6;
    const bool same = ledger.lines.size() == ledgerRead.rows && ledger.all.debit.units() == ledgerRead.sum[0]
                      && ledger.all.credit.units() == ledgerRead.sum[1]
                      && ledger.lines.last().balance.units() == ledgerRead.sum[0] - ledgerRead.sum[1]
                      && balances.lines.size() == balancesRead.rows
                      && balances.totals.debit.units() == balancesRead.sum[0]
                      && balances.lines.last().balance.units() == balancesRead.sum[0] - balancesRead.sum[1];
    if (!same) {
        std::fprintf(stderr, "the ledger functions and the single statement read different figures\n");
        std::exit(1);
    }
    f.lines = ledger.lines.size();
    return f;
}

void print(const char* what, const Figures& f)
{
    std::printf("%s: ledger of %lld lines %.1f ms (bare client %.1f ms, ratio %.2f);"
                " balances %.1f ms (bare client %.1f ms, ratio %.2f)\n",
                what, static_cast<long long>(f.lines), f.ledger / 1e6, f.ledgerBare / 1e6, f.ledger / f.ledgerBare,
                f.balances / 1e6, f.balancesBare / 1e6, f.balances / f.balancesBare);
    bench::printPaired("  ledger", f.ledgerRounds, 0);
    bench::printPaired("  balances", f.balancesRounds, 0);
}

} // namespace

int main(int argc, char** argv)
{
    rounds = bench::roundsFrom(argc, argv, rounds);
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("ledgerbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());

    QElapsedTimer built;
    built.start();
    c.execute("insert into acclist (ano, aname, acclevel, xcurr)"
              " select cast(100000 + seq as char), concat('حساب رقم ', seq), 6, 'LYD' from seq_0_to_1999");
    c.execute("insert into receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus, bank, chequeno)"
              " select seq, 1, 'LYD', '100000', 4, 'NW', concat('مصرف رقم ', seq mod 17), concat('CHQ', seq)"
              " from seq_1_to_2000");
    addLines(c, 1, 500000);
    addLines(c, 500001, 1000000);
    c.execute("analyze table details, acclist, receipt, paidout");
    std::printf("built 1,000,000 journal lines in %.1f s\n", built.nsecsElapsed() / 1e9);

    bench::BareClient bare(db.name());
    const Figures cover1 = measure(c, bare);
    print("1M lines, covering index", cover1);
    useIndex(c, "ix_details_ledger_all", kNarrow);
    const Figures narrow1 = measure(c, bare);
    print("1M lines, narrow index  ", narrow1);

    built.restart();
    addLines(c, 1000001, 1500000);
    addLines(c, 1500001, 2000000);
    c.execute("analyze table details");
    std::printf("added 1,000,000 journal lines in %.1f s\n", built.nsecsElapsed() / 1e9);
    const Figures narrow2 = measure(c, bare);
    print("2M lines, narrow index  ", narrow2);
    useIndex(c, "ix_details_ledger", kCovering);
    const Figures cover2 = measure(c, bare);
    print("2M lines, covering index", cover2);

    std::printf("growth from 40k lines of 1M to 80k lines of 2M: covering index %.2f (target <= 2.2),"
                " narrow index %.2f\n",
                cover2.ledger / cover1.ledger, narrow2.ledger / narrow1.ledger);
    return 0;
}
