// The installation-172 customer statement without a window: its stored
// balances repaired in full and from the last repaired line on, one
// currency at a time from that currency's own columns, only the lines in
// scope touched; the two repairs agreeing with each other and with the
// computed statement in every view; held cheques left out alike by both;
// and the source customer narrowing the lines but not the figures.
#include "statements/core/InstallationStatement.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

namespace {

using ledger::RepairRun;
using statements::View;

class InstallationStatementTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("inst172")); }
    void SetUp() override
    {
        db->reset();
        ctx.settings.GenOnHold = false;
    }

    // One line of customer 15 (or `agent`), local columns; `more` adds
    // "column, ..." = "value, ...".
    static void line(int sn, const char* date, const char* debit, const char* credit, const char* moreCols = "",
                     const char* moreVals = "")
    {
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, XDate, xcurr, Debit, Credit, srvcode, Status%1) "
                            "VALUES (%2, 15, '%3', 'LYD', %4, %5, 1, 'NW'%6)")
                 .arg(QLatin1String(moreCols))
                 .arg(sn)
                 .arg(QLatin1String(date), QLatin1String(debit), QLatin1String(credit), QLatin1String(moreVals)));
    }
    static QStringList stored(const char* where = "xcurr = 'LYD'")
    {
        return rows(QStringLiteral("SELECT sn, Balance, adj FROM agentmove WHERE %1 ORDER BY sn").arg(QLatin1String(where)));
    }
    static int repair(const char* currency, View view, RepairRun run)
    {
        return statements::repairInstallationBalances(ctx, QStringLiteral("15"), QLatin1String(currency), view, run);
    }
    static statements::Request request(const QString& currency, View view)
    {
        statements::Request r;
        r.party = QStringLiteral("15");
        r.currency = currency;
        r.from = QDate(2026, 1, 1);
        r.to = QDate(2026, 1, 31);
        r.view = view;
        return r;
    }
};

TEST_F(InstallationStatementTest, FullThenIncrementalRepairOfOneCurrency)
{
    line(1, "2026-01-01", "0", "100");
    line(2, "2026-01-02", "30", "0");
    line(3, "2026-01-03", "20", "0", ", extracomm", ", 5");
    exec("INSERT INTO agentmove (sn, agentid, XDate, xcurr, Debit, Credit, xcredit, srvcode, Balance, adj) "
         "VALUES (4, 15, '2026-01-01', 'USD', 0, 500, 100, 1, 77, 1)");
    // A carried difference and a refund awaiting approval are never counted:
    // the full repair leaves them no balance of an earlier run.
    line(7, "2026-01-02", "0", "9", ", Balance, adj", ", 3, 1");
    exec("UPDATE agentmove SET srvcode = 9 WHERE sn = 7");
    line(8, "2026-01-02", "0", "40", ", RFstatus, Balance", ", 1, 4");

    EXPECT_EQ(repair("LYD", View::All, RepairRun::Full), 3);
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|0", "2|70.0000|0", "3|55.0000|0", "7|0.0000|0", "8|0.0000|0"}));
    EXPECT_EQ(stored("xcurr = 'USD'"), QStringList{"4|77.0000|1"});

    // A new line: the incremental repair finds nothing marked after a full
    // one and runs every line from zero, marking them.
    line(5, "2026-01-04", "0", "10");
    EXPECT_EQ(repair("LYD", View::All, RepairRun::Incremental), 4);
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|1", "2|70.0000|1", "3|55.0000|1", "5|65.0000|1", "7|0.0000|0",
                                     "8|0.0000|0"}));
    // Once more with a further line: it goes on from the last marked one;
    // again with nothing new: nothing written.
    line(6, "2026-01-05", "15", "0", ", extracomm", ", 2");
    EXPECT_EQ(repair("LYD", View::All, RepairRun::Incremental), 1);
    EXPECT_EQ(rows("SELECT Balance, adj FROM agentmove WHERE sn = 6"), QStringList{"52.0000|1"});
    EXPECT_EQ(repair("LYD", View::All, RepairRun::Incremental), 0);
    EXPECT_EQ(stored("xcurr = 'USD'"), QStringList{"4|77.0000|1"});
    // No customer number: nothing.
    EXPECT_EQ(statements::repairInstallationBalances(ctx, QString(), QStringLiteral("LYD"), View::All, RepairRun::Full),
              0);
}

TEST_F(InstallationStatementTest, RepairTouchesOnlyTheLinesInItsScope)
{
    // A settled line keeps what it had when the unsettled view is repaired;
    // another customer's line and the other currency are never touched.
    line(1, "2026-01-01", "0", "100");
    line(2, "2026-01-02", "30", "0", ", applyx, compromise, Balance, adj", ", 1, '000001', 5, 1");
    line(3, "2026-01-03", "20", "0");
    exec("INSERT INTO agentmove (sn, agentid, XDate, xcurr, Debit, Credit, srvcode, Balance, adj) VALUES "
         "(4, 16, '2026-01-01', 'LYD', 0, 7, 1, 8, 1), (5, 15, '2026-01-01', 'EUR', 0, 0, 1, 6, 1)");
    EXPECT_EQ(repair("LYD", View::Unsettled, RepairRun::Full), 2);
    EXPECT_EQ(rows("SELECT sn, Balance, adj FROM agentmove ORDER BY sn"),
              (QStringList{"1|100.0000|0", "2|5.0000|1", "3|80.0000|0", "4|8.0000|1", "5|6.0000|1"}));
    // The settled view repairs as the view of all lines does.
    EXPECT_EQ(statements::repairView(View::Settled), View::All);
}

TEST_F(InstallationStatementTest, EachCurrencyFromItsOwnColumnsWhenNoneIsChosen)
{
    // USD lines: their local columns hold other figures than their own.
    exec("INSERT INTO agentmove (sn, agentid, XDate, xcurr, Debit, Credit, xdebit, xcredit, srvcode) VALUES "
         "(1, 15, '2026-01-01', 'USD', 0, 480, 0, 100.125, 1), (2, 15, '2026-01-02', 'USD', 120, 0, 25, 0, 1), "
         "(3, 15, '2026-01-02', 'LYD', 0, 50, 0, 0, 1)");
    EXPECT_EQ(repair("", View::All, RepairRun::Full), 3);
    EXPECT_EQ(rows("SELECT sn, Balance FROM agentmove ORDER BY sn"),
              (QStringList{"1|100.1250", "2|75.1250", "3|50.0000"}));
}

TEST_F(InstallationStatementTest, BothRepairsLeaveHeldChequesOutAlike)
{
    ctx.settings.GenOnHold = true;
    line(1, "2026-01-01", "0", "100");
    line(2, "2026-01-02", "0", "40", ", chqflg", ", 1");
    line(3, "2026-01-03", "30", "0");
    repair("LYD", View::All, RepairRun::Full);
    const QStringList full = rows("SELECT sn, Balance FROM agentmove ORDER BY sn");
    EXPECT_EQ(full, (QStringList{"1|100.0000", "2|0.0000", "3|70.0000"}));
    exec("UPDATE agentmove SET Balance = 0, adj = 0");
    repair("LYD", View::All, RepairRun::Incremental);
    EXPECT_EQ(rows("SELECT sn, Balance FROM agentmove ORDER BY sn"), full);
    EXPECT_EQ(rows("SELECT adj FROM agentmove WHERE sn = 2"), QStringList{"0"});
}

TEST_F(InstallationStatementTest, AfterEitherRepairTheLastStoredBalanceIsTheComputedClosing)
{
    // Write-offs (8), carried differences (9), a refund with its kept
    // commission, a held cheque, settled and open lines, in two currencies.
    exec("INSERT INTO agentmove (sn, agentid, XDate, xcurr, Debit, Credit, xdebit, xcredit, extracomm, MonyComm, "
         "srvcode, Status, applyx, chqflg) VALUES "
         "(1, 15, '2025-12-20', 'LYD', 0, 60, 0, 0, 0, 0, 1, 'NW', 0, 0), "
         "(2, 15, '2026-01-02', 'LYD', 80, 0, 0, 0, 0, 0, 1, 'NW', 1, 0), "
         "(3, 15, '2026-01-03', 'LYD', 0, 70, 0, 0, 0, 0, 4, 'NW', 1, 0), "
         "(4, 15, '2026-01-03', 'LYD', 0, 10, 0, 0, 0, 0, 8, 'NW', 1, 0), "
         "(5, 15, '2026-01-04', 'LYD', 0, 9, 0, 0, 0, 0, 9, 'NW', 0, 0), "
         "(6, 15, '2026-01-05', 'LYD', 0, 30, 0, 0, 2, 6, 1, 'RF', 0, 0), "
         "(7, 15, '2026-01-06', 'LYD', 0, 25, 0, 0, 0, 0, 4, 'NW', 0, 1), "
         "(8, 15, '2026-01-07', 'LYD', 45, 0, 0, 0, 0, 0, 1, 'NW', 0, 0), "
         "(9, 15, '2026-01-02', 'USD', 300, 0, 60, 0, 0, 0, 1, 'NW', 0, 0), "
         "(10, 15, '2026-01-03', 'USD', 0, 100, 0, 20, 0, 0, 9, 'NW', 0, 0), "
         "(11, 15, '2026-01-04', 'USD', 0, 200, 0, 40.5, 0, 0, 8, 'NW', 1, 0)");
    for (RepairRun run : {RepairRun::Full, RepairRun::Incremental})
        for (View view : {View::All, View::Unsettled})
            for (const char* currency : {"LYD", "USD"}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(int(run)).arg(int(view)).arg(QLatin1String(currency)).toStdString());
                exec("UPDATE agentmove SET Balance = 0, adj = 0");
                repair(currency, view, run);
                statements::Request r = request(QLatin1String(currency), view);
                r.amounts = statements::amountsFor(ctx, r.currency);
                const auto computed = statements::computed(ctx, statements::installationLedger(), r);
                const auto stored = statements::stored(ctx, statements::installationLedger(), r);
                ASSERT_TRUE(computed.saved() && stored.saved());
                ASSERT_FALSE(stored.numbers.lines.isEmpty());
                EXPECT_EQ(stored.numbers.lastStored.toString(), computed.numbers.closing().toString());
            }
}

TEST_F(InstallationStatementTest, LocalAllLinesListTheCarriedDifferencesForeignLinesGoByRegistration)
{
    // Local: a carried difference (code 9) among the lines of all lines,
    // left out of the totals and the closing; the unsettled view as before.
    line(1, "2026-01-02", "50", "0", ", Balance", ", -50");
    line(2, "2026-01-03", "0", "9", ", Balance", ", 0");
    exec("UPDATE agentmove SET srvcode = 9 WHERE sn = 2");
    line(3, "2026-01-04", "0", "20", ", Balance", ", -30");
    const auto all = statements::installationStatement(ctx, request(QStringLiteral("LYD"), View::All));
    ASSERT_TRUE(all.saved());
    QList<qint64> keys;
    for (const auto& l : all.numbers.lines)
        keys << l.sn;
    EXPECT_EQ(keys, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(all.numbers.credit.toString(), QStringLiteral("20.0000"));
    EXPECT_EQ(all.numbers.debit.toString(), QStringLiteral("50.0000"));
    EXPECT_EQ(all.numbers.lastStored.toString(), QStringLiteral("-30.0000"));

    // Foreign: by the registration number of the line's service, then by date.
    exec("INSERT INTO foreigntrans (sn, refno) VALUES (501, '7002'), (502, '7001')");
    exec("INSERT INTO agentmove (sn, agentid, XDate, xcurr, amount, xcredit, srvcode, Status, usn) VALUES "
         "(11, 15, '2026-01-02', 'USD', 10, 10, 1, 'NW', 501), (12, 15, '2026-01-03', 'USD', 20, 20, 1, 'NW', 502), "
         "(13, 15, '2026-01-04', 'USD', 30, 30, 1, 'NW', 501), (14, 15, '2026-01-01', 'USD', 40, 40, 1, 'NW', 502)");
    const auto usd = statements::installationStatement(ctx, request(QStringLiteral("USD"), View::All));
    ASSERT_TRUE(usd.saved());
    keys.clear();
    for (const auto& l : usd.numbers.lines)
        keys << l.sn;
    EXPECT_EQ(keys, (QList<qint64>{14, 12, 11, 13}));
    EXPECT_EQ(usd.numbers.closing().toString(), QStringLiteral("100.0000"));
}

TEST_F(InstallationStatementTest, SourceCustomerNarrowsTheLinesOnly)
{
    line(1, "2026-01-05", "100", "0", ", oldagentid", ", 22");
    line(2, "2026-01-06", "0", "40", ", oldagentid", ", 0");
    const auto all = statements::installationStatement(ctx, request(QStringLiteral("LYD"), View::All));
    const auto moved = statements::installationStatement(ctx, request(QStringLiteral("LYD"), View::All),
                                                         QStringLiteral("22"));
    ASSERT_TRUE(all.saved() && moved.saved());
    EXPECT_EQ(all.numbers.lines.size(), 2);
    ASSERT_EQ(moved.numbers.lines.size(), 1);
    EXPECT_EQ(moved.numbers.lines[0].sn, 1);
    EXPECT_EQ(moved.numbers.debit.toString(), QStringLiteral("100.0000"));
    EXPECT_EQ(moved.numbers.credit.toString(), QStringLiteral("40.0000"));
}

} // namespace
