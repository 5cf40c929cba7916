// The ledger of one busy account out of a journal of 500,000 lines over
// 2,000 accounts: its 20,000 lines of the period with the voucher behind
// each, running balance and totals through the ledger functions, against
// the same rows (running balance included) fetched by one SQL statement with
// the bare client library. Prints both times and their ratio (target: at
// most 2), and the same for the balances listing.
#include "ledger/AccountLedger.h"
#include "support/TestDb.h"

#include <mysql.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const char* kBusy = "100000";

// The ledger as one statement: the same lines, vouchers and order, and the
// running balance by a window function.
const char* kLedgerSql =
    "select x.*, sum(x.xmadeen - x.xdaeen) over (order by x.xdate, x.EntityNo, x.sn) as balance,"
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
    " d.xcurr, d.xrate, d.amount, d.tag1x,"
    " sum(d.madeen - d.daeen) over (order by d.xdate, d.EntityNo, d.sn) as balance"
    " from details d join acclist a on a.ano = d.AccNo"
    " where d.AccNo like '100000%' and d.xcurr = 'LYD' and d.xdate between '2025-01-01' and '2025-12-31'"
    " order by d.xdate, d.EntityNo, d.sn";

// Whole ten-thousandths, the four decimals the amount columns keep.
qint64 minorOf(const char* a)
{
    if (!a)
        return 0;
    const bool neg = *a == '-';
    if (neg)
        ++a;
    qint64 whole = 0, frac = 0;
    int places = 0;
    while (*a >= '0' && *a <= '9')
        whole = whole * 10 + (*a++ - '0');
    if (*a == '.')
        for (++a; *a >= '0' && *a <= '9' && places < 4; ++a, ++places)
            frac = frac * 10 + (*a - '0');
    while (places++ < 4)
        frac *= 10;
    return neg ? -(whole * 10000 + frac) : whole * 10000 + frac;
}

struct Sums {
    qint64 rows = 0, debit = 0, credit = 0, last = 0, chars = 0;
};

// Every column read into a value, as a program would; the amounts exactly.
Sums bare(const vtest::ServerInfo& s, const QString& db, const char* sql, int debitCol, int creditCol, int balanceCol)
{
    Sums t;
    MYSQL* h = mysql_init(nullptr);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(h, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                            s.password.toUtf8().constData(), db.toUtf8().constData(), unsigned(s.port), nullptr, 0)) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        std::exit(1);
    }
    if (mysql_query(h, sql)) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        std::exit(1);
    }
    MYSQL_RES* r = mysql_store_result(h);
    const unsigned n = mysql_num_fields(r);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* len = mysql_fetch_lengths(r);
        for (unsigned c = 0; c < n; ++c)
            if (row[c])
                t.chars += QString::fromUtf8(row[c], qsizetype(len[c])).size();
        t.debit += minorOf(row[debitCol]);
        t.credit += minorOf(row[creditCol]);
        if (balanceCol >= 0)
            t.last = minorOf(row[balanceCol]);
        ++t.rows;
    }
    mysql_free_result(r);
    mysql_close(h);
    return t;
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

} // namespace

int main()
{
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("ledgerbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());

    QElapsedTimer built;
    built.start();
    c.execute("insert into acclist (ano, aname, acclevel, xcurr)"
              " select cast(100000 + seq as char), concat('حساب رقم ', seq), 6, 'LYD' from seq_0_to_1999");
    // One line in 25 is the busy account's (20,000 over the year); one in
    // ten of those came from a receipt voucher. The rest spread over the
    // other 1,999 accounts, a seventh of them in dollars.
    c.execute("insert into details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno,"
              " costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, reconcil, tag1x)"
              " select s.seq div 50 + 1, lpad(month(s.d), 2, '0'), year(s.d), s.d, s.acc,"
              "  if(s.seq mod 2 = 0, s.amt, 0), if(s.seq mod 2 = 1, s.amt, 0),"
              "  concat('قيد اليومية رقم ', s.seq div 50 + 1), concat('بيان السطر ', s.seq),"
              "  if(s.voucher, concat('100000-', lpad(s.seq div 250, 6, '0')), concat('DOC', s.seq)),"
              "  1, if(s.voucher, 4, 19), s.cur, 1, s.amt,"
              "  if(s.seq mod 2 = 0, s.amt, 0), if(s.seq mod 2 = 1, s.amt, 0), 'LYD', s.seq mod 3 = 0, s.seq mod 13"
              " from (select seq, date_add('2025-01-01', interval seq mod 365 day) as d,"
              "  if(seq mod 25 = 0, '100000', cast(100001 + seq mod 1999 as char)) as acc,"
              "  if(seq mod 25 <> 0 and seq mod 7 = 0, 'USD', 'LYD') as cur,"
              "  (seq mod 1000) + 0.125 as amt, seq mod 250 = 0 as voucher from seq_1_to_500000) s");
    c.execute("insert into receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus, bank, chequeno)"
              " select seq, 1, 'LYD', '100000', 4, 'NW', concat('مصرف رقم ', seq mod 17), concat('CHQ', seq)"
              " from seq_1_to_2000");
    c.execute("analyze table details, acclist, receipt, paidout");
    std::printf("built 500000 journal lines over 2000 accounts in %.1f s\n", built.nsecsElapsed() / 1e9);

    accountledger::LedgerRequest req;
    req.accNo = QString::fromLatin1(kBusy);
    req.currency = QStringLiteral("LYD");
    req.period = {true, QDate(2025, 1, 1), QDate(2025, 12, 31)};
    const accountledger::Period period = req.period;

    const vtest::ServerInfo server = vtest::server();
    accountledger::Ledger ledger;
    accountledger::Balances balances;
    Sums ledgerBare, balancesBare;
    const int rounds = 5;
    // Warm the server's buffer pool once before timing anything.
    ledger = accountledger::loadLedger(c, req);

    const double ledgerOurs = best(rounds, [&] { ledger = accountledger::loadLedger(c, req); });
    const double ledgerSql = best(rounds, [&] { ledgerBare = bare(server, db.name(), kLedgerSql, 7, 8, 19); });
    // The same statement without the running balance: the rows alone.
    const QByteArray plainSql =
        QByteArray(kLedgerSql).replace("sum(x.xmadeen - x.xdaeen) over (order by x.xdate, x.EntityNo, x.sn) as balance,", "");
    Sums plainBare;
    const double ledgerRows = best(rounds, [&] { plainBare = bare(server, db.name(), plainSql.constData(), 7, 8, -1); });
    const double balancesOurs =
        best(rounds, [&] { balances = accountledger::loadBalances(c, QString::fromLatin1(kBusy), "LYD", period); });
    const double balancesSql =
        best(rounds, [&] { balancesBare = bare(server, db.name(), kBalancesSql, 5, 6, 14); });

    const bool same = ledger.lines.size() == ledgerBare.rows && ledger.all.debit.units() == ledgerBare.debit
                      && ledger.all.credit.units() == ledgerBare.credit
                      && ledger.lines.last().balance.units() == ledgerBare.last && plainBare.rows == ledgerBare.rows
                      && balances.lines.size() == balancesBare.rows
                      && balances.totals.debit.units() == balancesBare.debit
                      && balances.lines.last().balance.units() == balancesBare.last;
    if (!same) {
        std::fprintf(stderr, "the ledger functions and the single statement read different figures\n");
        return 1;
    }
    int withBank = 0;
    for (const auto& l : ledger.lines)
        withBank += l.bank.isEmpty() ? 0 : 1;

    std::printf("ledger of %s: %lld lines (%d with a voucher's bank), balance %s\n", kBusy,
                static_cast<long long>(ledger.lines.size()), withBank,
                qPrintable(accountledger::formatAmount(ledger.lines.last().balance, 3)));
    std::printf("  ledger functions %.1f ms, one statement (bare client) %.1f ms, ratio %.2f (target <= 2)\n",
                ledgerOurs / 1e6, ledgerSql / 1e6, ledgerOurs / ledgerSql);
    std::printf("  the same rows without the running balance (bare client) %.1f ms, ratio %.2f\n", ledgerRows / 1e6,
                ledgerOurs / ledgerRows);
    std::printf("balances of %s: %lld lines\n", kBusy, static_cast<long long>(balances.lines.size()));
    std::printf("  ledger functions %.1f ms, one statement (bare client) %.1f ms, ratio %.2f (target <= 2)\n",
                balancesOurs / 1e6, balancesSql / 1e6, balancesOurs / balancesSql);
    return 0;
}
