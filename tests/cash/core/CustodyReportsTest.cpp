// The custody reports' reads: custodies are the distinct numbers of the
// movements whether or not a custody record exists, compared as text (a
// record numbered 110101 is not custody "110101-000010"), the detailed and
// summary movements of one custody, and every custody's sums in a period.
#include "cash/core/CustodyReports.h"

#include "support/CoreContext.h"

#include <gtest/gtest.h>

using money::Amount;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

const QString kCustody = QStringLiteral("110101-000010");

class CustodyReportsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("crp"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('1150001', 'عهدة سالم', 6), "
                            "('1150002', 'عهدة علي', 6), ('5101', 'مصروفات نقل', 4), ('5102', 'مصروفات ضيافة', 4)"));
        // Custody "110101-000010", funded by a new payment voucher (no
        // record): 1000 in, 200 and 300 out in March, 50 out in April.
        // Custody 110101, funded through a modified voucher, with its record.
        exec(QStringLiteral(
            "INSERT INTO pettydetails (pid, pcredit, pdebit, description, xdate, docno, Frmacc, toacc, xcurr) VALUES "
            "('110101-000010', 1000, 0, 'عهدة مصروفات مارس', '2025-03-01', '110101-000010', '1150001', '110101', 'LYD'), "
            "('110101-000010', 0, 200, 'اجرة نقل', '2025-03-10', 'F-1', '5101', '1150001', 'LYD'), "
            "('110101-000010', 0, 300, 'ضيافة', '2025-03-12', 'F-2', '5102', '1150001', 'LYD'), "
            "('110101-000010', 0, 50, 'نقل', '2025-04-02', 'F-3', '5101', '1150001', 'LYD'), "
            "('110101', 400, 0, 'عهدة قديمة', '2025-03-05', '000007', '1150002', '110101', NULL), "
            "('110101', 0, 100, 'صيانة', '2025-03-06', 'F-9', '5101', '1150002', NULL)"));
        exec(QStringLiteral("INSERT INTO petty (pettyid, amount, description, xdate, docno, Frmacc, toacc) VALUES "
                            "(110101, 400, 'عهدة الصيانة', '2025-03-05', '000007', '1150002', '110101')"));
        db->keepRows();
    }
    void SetUp() override { db->reset(); }
};

TEST_F(CustodyReportsTest, CustodiesAreTheMovementsNumbersWithTheRecordsDescriptionWhenThereIsOne)
{
    const QList<custody::Custody> all = custody::custodies(ctx);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].pid, kCustody);
    EXPECT_EQ(all[0].description, "عهدة مصروفات مارس");
    EXPECT_EQ(all[1].pid, "110101");
    EXPECT_EQ(all[1].description, "عهدة الصيانة");
}

TEST_F(CustodyReportsTest, TheDetailedAndSummaryMovementsHoldOnlyThatCustodysMovements)
{
    const QList<custody::Movement> moves = custody::custodyMovements(ctx, kCustody);
    ASSERT_EQ(moves.size(), 4);
    QStringList seen;
    Amount in = a("0"), out = a("0");
    for (const custody::Movement& m : moves) {
        seen << m.docno + QLatin1Char('|') + m.account + QLatin1Char('|') + m.accountName;
        in += m.credit;
        out += m.debit;
    }
    EXPECT_EQ(seen, (QStringList{"110101-000010|1150001|عهدة سالم", "F-1|5101|مصروفات نقل", "F-2|5102|مصروفات ضيافة",
                                 "F-3|5101|مصروفات نقل"}));
    EXPECT_EQ(in - out, a("450"));

    // The custody numbered 110101 is not the one numbered "110101-000010".
    EXPECT_EQ(custody::custodyMovements(ctx, QStringLiteral("110101")).size(), 2);
    const QList<custody::Spending> spent = custody::custodySpending(ctx, QStringLiteral("110101"));
    ASSERT_EQ(spent.size(), 2);
    EXPECT_EQ(spent[1].account, "5101");
    EXPECT_EQ(spent[1].spent, a("100"));
}

TEST_F(CustodyReportsTest, TheSummaryOfAllCustodiesSumsTheMovementsOfThePeriod)
{
    const QList<custody::CustodySummary> march =
        custody::custodySummary(ctx, QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_EQ(march.size(), 2);
    // No custody record: the funding movement tells its date, account and text.
    EXPECT_EQ(march[0].pid, kCustody);
    EXPECT_EQ(march[0].funded, a("1000"));
    EXPECT_EQ(march[0].spent, a("500"));
    EXPECT_EQ(march[0].balance, a("500"));
    EXPECT_EQ(march[0].account, "1150001");
    EXPECT_EQ(march[0].date, QDate(2025, 3, 1));
    EXPECT_EQ(march[0].description, "عهدة مصروفات مارس");
    EXPECT_EQ(march[1].pid, "110101");
    EXPECT_EQ(march[1].balance, a("300"));
    EXPECT_EQ(march[1].description, "عهدة الصيانة");

    const QList<custody::CustodySummary> april =
        custody::custodySummary(ctx, QDate(2025, 4, 1), QDate(2025, 4, 30));
    ASSERT_EQ(april.size(), 1);
    EXPECT_EQ(april[0].funded, a("0"));
    EXPECT_EQ(april[0].balance, a("-50"));
    EXPECT_TRUE(custody::custodySummary(ctx, QDate(2025, 4, 30), QDate(2025, 4, 1)).isEmpty());
}

} // namespace
