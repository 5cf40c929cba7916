// The statement by claims without a window: claims listed in the order of
// their first saved line (a claim of two issue dates on two rows, a claim
// dated outside the period left out), and its balance correction writing
// each currency's own running balance over the local columns, as the
// claims count their lines, never one sum over all currencies; the
// customer statement's own repair shows the computed statement.
#include "statements/core/ClaimsStatement.h"
#include "statements/core/Ledgers.h"
#include "statements/core/StoredBalances.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

namespace {

class ClaimsStatementTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("clmst")); }
    void SetUp() override { db->reset(); }

    static QStringList listed(qint64 customer)
    {
        QStringList out;
        for (const auto& r : statements::claimsOfCustomer(ctx, customer, QDate(2025, 3, 1), QDate(2025, 3, 31)))
            out << QStringLiteral("%1|%2|%3").arg(r.requestNo).arg(r.issueDate.toString(Qt::ISODate), r.total.toString());
        return out;
    }
};

TEST_F(ClaimsStatementTest, ClaimsInTheOrderOfTheirFirstLine)
{
    exec(QStringLiteral("INSERT INTO finalrequest (sn, requestno, requestdate, agentid, issuedate, grandtot) VALUES "
                        "(10, 12, '2025-03-05', 15, '2025-03-01', 100), (11, 12, '2025-03-05', 15, '2025-03-01', -40), "
                        "(20, 11, '2025-03-04', 15, '2025-03-02', 30), (21, 11, '2025-03-04', 15, '2025-03-03', 5), "
                        "(30, 13, '2025-04-01', 15, '2025-03-03', 9), (31, 14, '2025-03-05', 16, '2025-03-03', 7)"));
    EXPECT_EQ(listed(15), QStringList({"12|2025-03-01|60.0000", "11|2025-03-02|30.0000", "11|2025-03-03|5.0000"}));
    EXPECT_TRUE(listed(17).isEmpty());
}

TEST_F(ClaimsStatementTest, RepairRunsEachCurrencyOnItsOwnWithTheLocalExtraCommission)
{
    // A foreign line counts its local columns, as the claim's lines do; a
    // local line its extra commission with its credit.
    exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, xcurr, Debit, Credit, xcredit, extracomm, srvcode, applyx) "
                        "VALUES (15, '2025-03-01', 'LYD', 0, 100, 0, 0, 1, 0), (15, '2025-03-02', 'USD', 0, 240, 50, 0, 1, 0), "
                        "(15, '2025-03-03', 'LYD', 30, 0, 0, 0, 1, 1), (15, '2025-03-04', 'LYD', 20, 0, 0, 5, 1, 0), "
                        "(16, '2025-03-04', 'LYD', 20, 0, 0, 0, 1, 0)"));
    EXPECT_EQ(statements::repairCustomerBalances(ctx, 15, false), 4);
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, Balance FROM agentmove ORDER BY sn")),
              QStringList({"LYD|100.0000", "USD|240.0000", "LYD|70.0000", "LYD|55.0000", "LYD|0.0000"}));
    // The unsettled view leaves the settled line as it was.
    exec(QStringLiteral("UPDATE agentmove SET Balance = 1"));
    EXPECT_EQ(statements::repairCustomerBalances(ctx, 15, true), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance FROM agentmove ORDER BY sn")),
              QStringList({"100.0000", "240.0000", "1.0000", "85.0000", "1.0000"}));
}

TEST_F(ClaimsStatementTest, TheCorrectionOfADollarClaimStoresTheBalanceItsClaimLinesGive)
{
    // A dollar sale of 20 at 4.83 and a refund of 10 with its extra
    // commission, both on claim 3 (each line's amount: debit less credit);
    // a held cheque counts too; a carried settlement difference keeps its
    // stored balance (8) and a refund awaiting approval does not count.
    exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, XDate, Docno, xcurr, Debit, Credit, xdebit, xcredit, "
                        "extracomm, srvcode, chqflg, RFstatus, applyx, Balance) VALUES "
                        "(1, 15, '2025-03-01', 'T1', 'USD', 96.6, 0, 20, 0, 0, 1, 0, 0, 0, 0), "
                        "(2, 15, '2025-03-02', 'T2', 'USD', 0, 48.3, 0, 10, 1.5, 1, 0, 0, 0, 0), "
                        "(3, 15, '2025-03-03', 'T3', 'USD', 0, 4.83, 0, 1, 0, 9, 0, 0, 0, 8), "
                        "(4, 15, '2025-03-04', 'T4', 'USD', 0, 9.66, 0, 2, 0, 4, 1, 0, 0, 0), "
                        "(5, 15, '2025-03-05', 'T5', 'USD', 0, 99, 0, 20, 0, 1, 0, 1, 0, 0)"));
    exec(QStringLiteral("INSERT INTO finalrequest (requestno, requestdate, agentid, tktno, issuedate, grandtot) "
                        "SELECT 3, '2025-03-06', agentid, Docno, XDate, Debit - Credit FROM agentmove WHERE sn <= 2"));
    EXPECT_EQ(listed(15), QStringList({"3|2025-03-01|96.6000", "3|2025-03-02|-48.3000"}));
    EXPECT_EQ(statements::repairCustomerBalances(ctx, 15, false), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, Balance FROM agentmove ORDER BY sn")),
              QStringList({"1|-96.6000", "2|-48.3000", "3|8.0000", "4|-38.6400", "5|0.0000"}));
}

TEST_F(ClaimsStatementTest, AfterTheRepairTheStoredStatementShowsTheComputedOne)
{
    // A held cheque, a refund awaiting approval and a carried difference
    // count in no balance; a refund's kept commission is shown, not counted.
    exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, xcurr, Debit, Credit, extracomm, srvcode, chqflg, "
                        "RFstatus, Status, MonyComm, xdebit, xcredit) VALUES "
                        "(15, '2025-03-01', 'LYD', 0, 100, 0, 1, 0, 0, 'NW', 0, 0, 0), "
                        "(15, '2025-03-02', 'LYD', 0, 40, 0, 4, 1, 0, 'NW', 0, 0, 0), "
                        "(15, '2025-03-03', 'LYD', 0, 70, 0, 1, 0, 1, 'RF', 0, 0, 0), "
                        "(15, '2025-03-04', 'LYD', 0, 9, 0, 9, 0, 0, 'NW', 0, 0, 0), "
                        "(15, '2025-03-05', 'LYD', 0, 30, 2, 1, 0, 0, 'RF', 6, 0, 0), "
                        "(15, '2025-03-06', 'LYD', 45, 0, 0, 1, 0, 0, 'NW', 0, 0, 0), "
                        "(15, '2025-03-06', 'EUR', 0, 0, 0, 1, 0, 0, 'NW', 0, 10, 25)"));
    statements::repairStoredBalances(ctx, statements::customerLedger(), 15, statements::View::All);
    for (const char* currency : {"LYD", "EUR"}) {
        SCOPED_TRACE(currency);
        statements::Request r;
        r.party = QStringLiteral("15");
        r.currency = QString::fromLatin1(currency);
        r.from = QDate(2025, 3, 1);
        r.to = QDate(2025, 3, 31);
        r.amounts = statements::amountsFor(ctx, r.currency);
        const auto computed = statements::computed(ctx, statements::customerLedger(), r);
        const auto stored = statements::stored(ctx, statements::customerLedger(), r);
        ASSERT_TRUE(computed.saved() && stored.saved());
        ASSERT_EQ(computed.numbers.lines.size(), stored.numbers.lines.size());
        for (int i = 0; i < computed.numbers.lines.size(); ++i)
            EXPECT_EQ(stored.numbers.lines[i].balance.toString(), computed.numbers.lines[i].balance.toString()) << i;
        EXPECT_EQ(stored.numbers.lastStored.toString(), computed.numbers.closing().toString());
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance FROM agentmove WHERE xcurr = 'EUR'")), QStringList({"15.0000"}));
}

} // namespace
