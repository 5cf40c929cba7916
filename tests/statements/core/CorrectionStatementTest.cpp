// The statement for correction's core: the full and the incremental
// correction of the stored balances of the shown customer and currency
// only (other currencies and customers untouched, an empty currency
// refused with nothing written), the incremental run resuming after the
// last corrected line in date and key order, and the lines handed to the
// paid refund invoice at their credits.
#include "statements/core/CorrectionStatement.h"
#include "statements/core/Ledgers.h"

#include "invoicing/core/PaidRefund.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

using ledger::RepairRun;
using statements::View;

namespace {

// The three correction tests seed agentmove with line(), run correctStoredBalances and compare the
// table through stored(), so rows that must stay as they were are checked beside those rewritten.
// The last test uses the same seeding for the hand-over to the paid refund.
class CorrectionStatementTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("crst")); }
    // The tests reuse the same sn values and read back the whole table, so each depends on
    // starting without the rows of the one before.
    void SetUp() override { db->reset(); }

    // The amounts land in Debit and Credit for LYD and in xdebit and xcredit for another currency,
    // with the unused pair at 0. The stored balance and adj are seeded directly, so a test can
    // begin with stale or already corrected lines.
    static void line(int sn, int agent, const char* date, const char* currency, const char* debit, const char* credit,
                     const char* extra = "0", const char* stored = "0", int adj = 0, int settled = 0)
    {
        const bool local = QLatin1String(currency) == QLatin1String("LYD");
        // Each arg call fills the lowest markers still open, so the calls must keep the column
        // order: sn fills both %1 places, the four amounts %4 to %7, then extra, currency and
        // stored balance %8 to %10.
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, XDate, Docno, srvcode, Status, Debit, Credit, xdebit, "
                            "xcredit, extracomm, amount, xcurr, Balance, adj, applyx) VALUES (%1, %2, '%3', 'D%1', 1, "
                            "'NW', %4, %5, %6, %7, %8, 0, '%9', %10, %11, %12)")
                 .arg(sn)
                 .arg(agent)
                 .arg(QLatin1String(date))
                 .arg(local ? debit : "0", local ? credit : "0", local ? "0" : debit, local ? "0" : credit,
                      QLatin1String(extra), QLatin1String(currency), QLatin1String(stored))
                 .arg(adj)
                 .arg(settled));
    }
    // Ordered by key, not by date, so the expected lists follow sn even where the balance runs in
    // another order.
    static QStringList stored() { return rows("SELECT sn, Balance, adj FROM agentmove ORDER BY sn"); }
};

TEST_F(CorrectionStatementTest, FullCorrectionTouchesOnlyTheShownCustomerAndCurrency)
{
    line(1, 15, "2026-03-01", "LYD", "0", "100", "0", "5", 1);
    line(2, 15, "2026-03-02", "LYD", "30", "0", "0", "0", 1);
    // A debit with extra commission: the running 70 becomes 70 - 20 + 5 = 55.
    line(3, 15, "2026-03-03", "LYD", "20", "0", "5");
    line(4, 15, "2026-03-02", "USD", "0", "10", "0", "77", 1);
    line(5, 16, "2026-03-02", "LYD", "9", "0", "0", "12", 1);

    auto o = statements::correctStoredBalances(ctx, QStringLiteral("15"), QStringLiteral("LYD"), View::All,
                                               RepairRun::Full);
    ASSERT_FALSE(o.refused());
    EXPECT_EQ(o.numbers, 3);
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|0", "2|70.0000|0", "3|55.0000|0", "4|77.0000|1", "5|12.0000|1"}));

    // With the currency emptied nothing runs: not even the customer's own lines.
    exec(QStringLiteral("UPDATE agentmove SET Balance = 1 WHERE sn = 3"));
    for (const char* empty : {"", "  "}) {
        o = statements::correctStoredBalances(ctx, QStringLiteral("15"), QLatin1String(empty), View::All,
                                              RepairRun::Full);
        ASSERT_TRUE(o.refused());
        EXPECT_EQ(o.message, QString::fromUtf8(statements::kNoCurrency));
    }
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|0", "2|70.0000|0", "3|1.0000|0", "4|77.0000|1", "5|12.0000|1"}));
    // No customer: nothing, and nothing said.
    o = statements::correctStoredBalances(ctx, QString(), QStringLiteral("LYD"), View::All, RepairRun::Full);
    ASSERT_TRUE(o.refused());
    EXPECT_TRUE(o.message.isEmpty());
}

TEST_F(CorrectionStatementTest, IncrementalCorrectionResumesAfterTheLastCorrectedLineByDateAndKey)
{
    // The later date holds the smaller key: the resume point is the line
    // last in date order (sn 1, balance 50), not the last key written.
    line(1, 15, "2026-03-10", "LYD", "0", "50", "0", "50", 1);
    line(2, 15, "2026-03-01", "LYD", "0", "999", "0", "999", 1);
    // Arrived since, dated before the resume point: it goes after it.
    line(3, 15, "2026-03-05", "LYD", "20", "0");
    line(4, 15, "2026-03-12", "LYD", "0", "5", "1");

    // The currency is passed in lower case and must still find the LYD lines.
    auto o = statements::correctStoredBalances(ctx, QStringLiteral("15"), QStringLiteral("lyd"), View::All,
                                               RepairRun::Incremental);
    ASSERT_FALSE(o.refused());
    EXPECT_EQ(o.numbers, 2);
    EXPECT_EQ(stored(), (QStringList{"1|50.0000|1", "2|999.0000|1", "3|30.0000|1", "4|36.0000|1"}));
    // Everything corrected: the next run writes nothing.
    o = statements::correctStoredBalances(ctx, QStringLiteral("15"), QStringLiteral("LYD"), View::All,
                                          RepairRun::Incremental);
    EXPECT_EQ(o.numbers, 0);
}

TEST_F(CorrectionStatementTest, TheUnsettledViewCorrectsItsOwnLinesAndTheSettledViewEveryLine)
{
    line(1, 15, "2026-03-01", "LYD", "0", "100");
    line(2, 15, "2026-03-02", "LYD", "50", "0", "0", "7", 0, 1);
    line(3, 15, "2026-03-03", "LYD", "30", "0");

    statements::correctStoredBalances(ctx, QStringLiteral("15"), QStringLiteral("LYD"), View::Unsettled,
                                      RepairRun::Full);
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|0", "2|7.0000|0", "3|70.0000|0"}));
    statements::correctStoredBalances(ctx, QStringLiteral("15"), QStringLiteral("LYD"), View::Settled,
                                      RepairRun::Full);
    // Now the settled debit counts as well: 100 - 50 = 50, then 50 - 30 = 20.
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|0", "2|50.0000|0", "3|20.0000|0"}));
}

TEST_F(CorrectionStatementTest, PaidRefundTakesCreditLinesAtTheirCredits)
{
    line(1, 15, "2026-03-01", "LYD", "0", "40");
    line(2, 15, "2026-03-02", "LYD", "0", "60");
    statements::Request r;
    r.party = QStringLiteral("15");
    r.currency = QStringLiteral("LYD");
    r.from = QDate(2026, 3, 1);
    r.to = QDate(2026, 3, 31);
    auto s = statements::stored(ctx, statements::customerLedger(), r);
    ASSERT_FALSE(s.refused());
    // The hand-over below picks lines by their index in this list, so both must be there first.
    ASSERT_EQ(s.numbers.lines.size(), 2);

    // No correction has run, so the stored balances are still 0; the sum of 100 can come only from
    // the credits, 40 + 60.
    const money::Amount sum = statements::handToPaidRefund(ctx, s.numbers, {0, 1}, 15, QStringLiteral("وكالة"));
    EXPECT_EQ(sum.format(QStringLiteral("0.000")), QStringLiteral("100.000"));
    const QList<invoicing::RefundLine> handed = invoicing::refundLines(ctx);
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[0].sn, 1);
    EXPECT_EQ(handed[0].amount.format(QStringLiteral("0.000")), QStringLiteral("40.000"));
    EXPECT_EQ(handed[1].amount.format(QStringLiteral("0.000")), QStringLiteral("60.000"));
    // Handing again starts from an empty table.
    statements::handToPaidRefund(ctx, s.numbers, {1}, 15, QStringLiteral("وكالة"));
    // One line, not three: the second hand-over replaces the first instead of adding to it.
    EXPECT_EQ(invoicing::refundLines(ctx).size(), 1);

    struct Case {
        const char* debit;
        const char* credit;
        bool settled;
        const char* why;
    };
    // An empty reason means the line may be taken. Each refused case breaks one condition only, so
    // the order of the checks is not fixed here. The third has a credit above its debit and is
    // still refused, since any debit rules a line out.
    const Case cases[] = {{"0", "40", false, ""},
                          {"0", "40", true, "لا يمكن اختيار خدمة سبق تسويتها"},
                          {"10", "40", false, "لا يمكن اختيار خدمة قيمتها المدينة لا تساوي صفر"},
                          {"0", "0", false, "لا يمكن اختيار خدمة قيمتها صفر"}};
    for (const Case& c : cases) {
        statements::Line l;
        l.debit = money::Amount::fromDecimalText(QLatin1String(c.debit));
        l.credit = money::Amount::fromDecimalText(QLatin1String(c.credit));
        l.settled = c.settled;
        EXPECT_EQ(statements::paidRefundRefusal(l), QString::fromUtf8(c.why)) << c.debit << " " << c.credit;
    }
}

} // namespace
