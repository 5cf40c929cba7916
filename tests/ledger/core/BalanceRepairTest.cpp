// The stored running balances of a party's ledger lines: a full repair of
// one customer in one currency (credit less debit plus the extra
// commission, in date then key order), the lines it leaves alone (another
// currency, another customer, a carried difference, a refund awaiting
// approval, settled lines in the unsettled view), the incremental repair
// going on from the last marked line, and the vendor ledger.
#include "ledger/core/BalanceRepair.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

#include <stdexcept>

using ledger::BalanceSelection;
using ledger::RepairRun;

namespace {

// Seeds ledger lines with plain SQL, runs ledger::repairStoredBalances over a BalanceSelection,
// then reads the rows back to compare the stored balances with the run's written count and closing
// sum. The customer tests build agentmove rows through line() and read them through balanceOf(),
// which joins a row's balance and its adj mark in one text. The vendor test writes and reads
// vendorstatment directly. The tests share the suite's ctx and database, so each one starts from a
// reset.
class BalanceRepairTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("balrep")); }
    // Several tests use customer 15 in LYD, so rows left by one would enter the running sum of the
    // next.
    void SetUp() override { db->reset(); }

    // One customer-ledger line; returns its key.
    static qint64 line(qint64 agent, const char* date, const char* currency, const char* debit, const char* credit,
                       const char* extra = "0", int srvcode = 1, int rfstatus = 0, int settled = 0,
                       const char* stored = "0")
    {
        // The first arg() fills %1 and the five-text call fills %2 to %6 in one pass, so the order
        // of the calls must follow the placeholders. Amounts go in unquoted and must be numeric
        // literals; date and currency are quoted here.
        exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, xcurr, Debit, Credit, extracomm, srvcode, "
                            "rfstatus, applyx, Balance) VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8, %9, %10)")
                 .arg(agent)
                 .arg(QLatin1String(date), QLatin1String(currency), QLatin1String(debit), QLatin1String(credit),
                      QLatin1String(extra))
                 .arg(srvcode)
                 .arg(rfstatus)
                 .arg(settled)
                 .arg(QLatin1String(stored)));
        // The insert leaves sn to the database, so the highest key is the new row's as long as
        // keys grow and nothing else inserts in between.
        return rows(QStringLiteral("SELECT MAX(sn) FROM agentmove")).value(0).toLongLong();
    }
    static QString balanceOf(qint64 sn, const char* table = "agentmove")
    {
        // "100.0000/0" is an unmarked line and "65.0000/1" one marked by an incremental run. A
        // missing row gives an empty text, which fails the comparison.
        return rows(QStringLiteral("SELECT CONCAT(Balance, '/', %2) FROM %1 WHERE sn = %3")
                        .arg(QLatin1String(table),
                             QLatin1String(QByteArray(table) == "agentmove" ? "adj" : "0"))
                        .arg(sn))
            .value(0);
    }
};

TEST_F(BalanceRepairTest, FullRunWritesOneCurrencyOfOneCustomerAndNothingElse)
{
    // Entered out of date order: the balance runs by date, then by key.
    const qint64 third = line(15, "2025-03-12", "LYD", "20", "0", "5");
    // By date the balances are 100, then 100 - 30 = 70, then 70 - 20 + 5 = 55. By key alone they
    // would be -15, 85 and 55: the closing sum is the same, so the balances of the single rows are
    // what prove the order.
    const qint64 first = line(15, "2025-03-10", "LYD", "0", "100");
    const qint64 second = line(15, "2025-03-11", "LYD", "30", "0");
    // The four lines to be left alone each store a different non-zero balance, so a row wrongly
    // rewritten or cleared shows up. They are dated before the last counted line, so counting one
    // by mistake would also disturb its 55.
    const qint64 usd = line(15, "2025-03-11", "USD", "50", "0", "0", 1, 0, 0, "77");
    const qint64 other = line(16, "2025-03-11", "LYD", "40", "0", "0", 1, 0, 0, "12");
    const qint64 carried = line(15, "2025-03-11", "LYD", "0", "500", "0", 9, 0, 0, "3");
    const qint64 awaiting = line(15, "2025-03-11", "LYD", "0", "600", "0", 1, 1, 0, "4");

    const auto r = ledger::repairStoredBalances(ctx, BalanceSelection::customer(15, QStringLiteral("LYD"), 3));
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(r.closing.toString(), QStringLiteral("55.0000"));
    EXPECT_EQ(balanceOf(first), QStringLiteral("100.0000/0"));
    EXPECT_EQ(balanceOf(second), QStringLiteral("70.0000/0"));
    EXPECT_EQ(balanceOf(third), QStringLiteral("55.0000/0"));
    // Another currency, another customer, a carried difference and a
    // refund awaiting approval keep what they stored.
    EXPECT_EQ(balanceOf(usd), QStringLiteral("77.0000/0"));
    EXPECT_EQ(balanceOf(other), QStringLiteral("12.0000/0"));
    EXPECT_EQ(balanceOf(carried), QStringLiteral("3.0000/0"));
    EXPECT_EQ(balanceOf(awaiting), QStringLiteral("4.0000/0"));
}

TEST_F(BalanceRepairTest, StoredBalanceKeepsTheCompanysPlacesWhileTheSumRunsExact)
{
    // Each credit is below half a thousandth and rounds to zero alone at three places; together
    // they make 0.0008, which rounds to 0.001. Carrying the rounded balance forward would store
    // zero twice.
    const qint64 a = line(15, "2025-03-10", "LYD", "0", "0.0004");
    const qint64 b = line(15, "2025-03-11", "LYD", "0", "0.0004");
    ledger::repairStoredBalances(ctx, BalanceSelection::customer(15, QStringLiteral("LYD"), 3));
    EXPECT_EQ(balanceOf(a), QStringLiteral("0.0000/0"));
    EXPECT_EQ(balanceOf(b), QStringLiteral("0.0010/0"));  // 0.0008, not 0 + 0
}

TEST_F(BalanceRepairTest, IncrementalRunGoesOnFromTheLastMarkedLine)
{
    line(15, "2025-03-10", "LYD", "0", "100");
    line(15, "2025-03-11", "LYD", "30", "0");
    line(15, "2025-03-12", "LYD", "20", "0", "5");
    const auto sel = BalanceSelection::customer(15, QStringLiteral("LYD"), 3);
    ledger::repairStoredBalances(ctx, sel);

    // After a full run nothing is marked: the first incremental run writes
    // and marks every line.
    auto r = ledger::repairStoredBalances(ctx, sel, RepairRun::Incremental);
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE adj = 1")).value(0), QStringLiteral("3"));

    // A new credit of 10: only it is written, on top of 55.
    const qint64 fresh = line(15, "2025-03-13", "LYD", "0", "10");
    // The altered line is the earliest marked one, not the last, which still holds 55. The next
    // run therefore closes at 55 + 10 = 65, while a run that rewrote marked lines would replace
    // the 999.
    exec(QStringLiteral("UPDATE agentmove SET Balance = 999 WHERE sn < %1 AND adj = 1 AND XDate = '2025-03-10'")
             .arg(fresh));  // a marked line is not rewritten
    r = ledger::repairStoredBalances(ctx, sel, RepairRun::Incremental);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.closing.toString(), QStringLiteral("65.0000"));
    EXPECT_EQ(balanceOf(fresh), QStringLiteral("65.0000/1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance FROM agentmove WHERE XDate = '2025-03-10'")).value(0),
              QStringLiteral("999.0000"));

    // Nothing new: nothing written.
    r = ledger::repairStoredBalances(ctx, sel, RepairRun::Incremental);
    // The closing sum is reported even when no line is written, so it can't be taken from the
    // written lines alone.
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.closing.toString(), QStringLiteral("65.0000"));
}

TEST_F(BalanceRepairTest, SelectionsOfTheStatements)
{
    const qint64 settled = line(15, "2025-03-10", "LYD", "0", "100", "0", 1, 0, 1, "8");
    // With everything counted the balances are 100, 100 - 30 + 7 = 77 and 77 - 25 = 52. Without
    // the extra commission the last two are 70 and 45.
    const qint64 open = line(15, "2025-03-11", "LYD", "30", "0", "7");
    const qint64 visa = line(15, "2025-03-12", "LYD", "25", "0", "0", 13);
    exec(QStringLiteral("UPDATE agentmove SET chqflg = 1 WHERE sn = %1").arg(visa));

    struct Case {
        const char* name;
        BalanceSelection sel;
        QStringList expected;  // settled, open, visa
    };
    // Returns a fresh selection each time, so every variant differs from the base in one field.
    auto base = [] { return BalanceSelection::customer(15, QStringLiteral("LYD"), 3); };
    BalanceSelection unsettled = base();
    unsettled.unsettledOnly = true;
    BalanceSelection noExtra = base();
    noExtra.countExtraCommission = false;
    BalanceSelection tickets = base();
    tickets.codes = {1};
    BalanceSelection noCheques = base();
    noCheques.leaveOutHeldCheques = true;
    const Case cases[] = {
        {"all", base(), {"100.0000/0", "77.0000/0", "52.0000/0"}},
        {"unsettled", unsettled, {"8.0000/0", "-23.0000/0", "-48.0000/0"}},
        {"without extra commission", noExtra, {"100.0000/0", "70.0000/0", "45.0000/0"}},
        {"tickets only", tickets, {"100.0000/0", "77.0000/0", "0.0000/0"}},
        {"without held cheques", noCheques, {"100.0000/0", "77.0000/0", "0.0000/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run leaves unselected rows as they are, so values from the previous case must be
        // cleared. Otherwise "tickets only" would find the 45 that the case before it wrote on the
        // visa line.
        exec(QStringLiteral("UPDATE agentmove SET Balance = 0 WHERE sn <> %1").arg(settled));
        exec(QStringLiteral("UPDATE agentmove SET Balance = 8 WHERE sn = %1").arg(settled));
        ledger::repairStoredBalances(ctx, c.sel);
        EXPECT_EQ(QStringList({balanceOf(settled), balanceOf(open), balanceOf(visa)}), c.expected);
    }
}

TEST_F(BalanceRepairTest, VendorLedgerInFullOnly)
{
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, xcurr, Debit, Credit, srvstype) VALUES "
                        "(2200101, '2025-03-10', 'LYD', 0, 300, 1), (2200101, '2025-03-11', 'LYD', 120, 0, 5), "
                        "(2200101, '2025-03-11', 'USD', 0, 9, 1), (2200102, '2025-03-11', 'LYD', 0, 5, 1)"));
    const auto r = ledger::repairStoredBalances(ctx, BalanceSelection::vendor(2200101, QStringLiteral("LYD"), 3));
    EXPECT_EQ(r.written, 2);
    // Keys follow the order of the insert: 300, then 300 - 120 = 180. The USD line and the other
    // vendor's line stay at zero.
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance FROM vendorstatment ORDER BY sn")),
              QStringList({"300.0000", "180.0000", "0.0000", "0.0000"}));
    // The same vendor selection that just ran in full throws when asked for an incremental run.
    EXPECT_THROW(ledger::repairStoredBalances(ctx, BalanceSelection::vendor(2200101, QStringLiteral("LYD"), 3),
                                              RepairRun::Incremental),
                 std::invalid_argument);
    // A customer selection without a currency is refused even for a full run, so balances of
    // different currencies are not summed together.
    EXPECT_THROW(ledger::repairStoredBalances(ctx, BalanceSelection::customer(15, QString(), 3)),
                 std::invalid_argument);
}

} // namespace
