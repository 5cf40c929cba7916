// The trial balance of one currency over lines in two currencies on
// accounts kept in either currency (a dollar balance of a customer kept in
// dinars, dinar and dollar offsets on one offset account): each currency's
// trial balance holds every line in its currency and balances, and the two
// together make the whole journal. The figures are worked out by hand
// beside the rows.
#include "ledger/core/TrialBalance.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

using money::Amount;

namespace {

Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }

const QDate kFeb1(2025, 2, 1), kFeb28(2025, 2, 28);

class TrialBalanceByCurrencyTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("tbcur"));
        exec(QStringLiteral(
            "INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
            "('1', 'الاصول', 1, 'LYD'), ('11', 'المتداولة', 2, 'LYD'), ('111', 'النقدية', 3, 'LYD'), "
            "('111001', 'خزينة', 4, 'LYD'), ('111002', 'خزينة الدولار', 4, 'USD'), "
            "('113', 'العملاء', 3, 'LYD'), ('113001', 'شركة النخيل', 4, 'LYD'), "
            "('11300101', 'النخيل فرع', 5, 'LYD'), ('1130010101', 'النخيل دولار', 6, 'USD'), "
            "('2', 'الخصوم', 1, 'LYD'), ('21', 'المتداولة', 2, 'LYD'), ('211', 'المزودون', 3, 'LYD'), "
            "('211001', 'الخطوط', 4, 'LYD'), "
            "('3', 'حقوق الملكية', 1, 'LYD'), ('31', 'ارصدة', 2, 'LYD'), ('311', 'مرحلة', 3, 'LYD'), "
            "('311001', 'مقابل دينار', 4, 'LYD'), ('311002', 'مقابل دولار', 4, 'USD')"));
        // Local amounts in madeen/daeen, the currency's own in xmadeen/xdaeen.
        exec(QStringLiteral(
            "INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, xmadeen, xdaeen, xcurr, xrate, "
            "srvcode) VALUES "
            // Opening balances: 1,000 LYD in the cash box; 200 USD (970) in the
            // dollar box against the dinar offset account; 100 USD (485) owed by
            // a customer kept in dinars against the dollar offset account.
            "(1, '01', '2025', '2025-01-01', '111001', 1000, 0, 1000, 0, 'LYD', 1, 22), "
            "(1, '01', '2025', '2025-01-01', '311001', 0, 1000, 0, 1000, 'LYD', 1, 22), "
            "(2, '01', '2025', '2025-01-01', '111002', 970, 0, 200, 0, 'USD', 4.85, 22), "
            "(2, '01', '2025', '2025-01-01', '311001', 0, 970, 0, 200, 'USD', 4.85, 22), "
            "(3, '01', '2025', '2025-01-01', '113001', 485, 0, 100, 0, 'USD', 4.85, 22), "
            "(3, '01', '2025', '2025-01-01', '311002', 0, 485, 0, 100, 'USD', 4.85, 22), "
            // Before the period: 50 LYD sold to the customer, owed to the vendor.
            "(4, '01', '2025', '2025-01-20', '113001', 50, 0, 50, 0, 'LYD', 1, 1), "
            "(4, '01', '2025', '2025-01-20', '211001', 0, 50, 0, 50, 'LYD', 1, 1), "
            // In the period: 20 USD (97) on the customer's dollar sub-account
            // owed to the vendor kept in dinars; 300 LYD received from the customer.
            "(1, '02', '2025', '2025-02-10', '1130010101', 97, 0, 20, 0, 'USD', 4.85, 1), "
            "(1, '02', '2025', '2025-02-10', '211001', 0, 97, 0, 20, 'USD', 4.85, 1), "
            "(2, '02', '2025', '2025-02-12', '111001', 300, 0, 300, 0, 'LYD', 1, 4), "
            "(2, '02', '2025', '2025-02-12', '113001', 0, 300, 0, 300, 'LYD', 1, 4)"));
    }
};

QString T(const Amount& a) { return a.format(QStringLiteral("0.####")); }

QStringList rowsText(const trialbal::TrialBalance& tb)
{
    QStringList out;
    for (const auto& r : tb.rows)
        out << QStringList{r.accNo, T(r.prevDebit), T(r.prevCredit), T(r.debit), T(r.credit), T(r.balDebit),
                           T(r.balCredit)}
                   .join(QLatin1Char('|'));
    return out;
}

QString totalsText(const trialbal::Totals& t)
{
    return QStringList{T(t.prevDebit), T(t.prevCredit), T(t.debit), T(t.credit), T(t.balDebit), T(t.balCredit)}
        .join(QLatin1Char('|'));
}

TEST_F(TrialBalanceByCurrencyTest, EachCurrencyHoldsEveryLineInItAndBalances)
{
    const auto lyd = trialbal::run(ctx, {4, QStringLiteral("LYD"), {}, true, kFeb1, kFeb28}).balance;
    const auto usd = trialbal::run(ctx, {4, QStringLiteral("USD"), {}, true, kFeb1, kFeb28}).balance;

    EXPECT_EQ(rowsText(lyd), (QStringList{
                                 "111001|1000|0|300|0|1300|0",
                                 "113001|50|0|0|300|0|250",
                                 "211001|0|50|0|0|0|50",
                                 "311001|0|1000|0|0|0|1000",
                             }));
    EXPECT_EQ(totalsText(lyd.totals), "1050|1050|300|300|1300|1300");

    // The dollar lines on accounts kept in dinars are dollar lines too; the
    // customer's account sums its dollar sub-account below it.
    EXPECT_EQ(rowsText(usd), (QStringList{
                                 "111002|970|0|0|0|970|0",
                                 "113001|485|0|97|0|582|0",
                                 "211001|0|0|0|97|0|97",
                                 "311001|0|970|0|0|0|970",
                                 "311002|0|485|0|0|0|485",
                             }));
    EXPECT_EQ(totalsText(usd.totals), "1455|1455|97|97|1552|1552");

    // Together they are the whole journal: every line of either currency.
    const trialbal::Totals sum{lyd.totals.prevDebit + usd.totals.prevDebit, lyd.totals.prevCredit + usd.totals.prevCredit,
                               lyd.totals.debit + usd.totals.debit,         lyd.totals.credit + usd.totals.credit,
                               lyd.totals.balDebit + usd.totals.balDebit,   lyd.totals.balCredit + usd.totals.balCredit};
    EXPECT_EQ(totalsText(sum), "2505|2505|397|397|2852|2852");

    // The same at the top level: the currency of the level's accounts does not matter.
    const auto usdTop = trialbal::run(ctx, {1, QStringLiteral("USD"), {}, true, kFeb1, kFeb28}).balance;
    EXPECT_EQ(rowsText(usdTop), (QStringList{"1|1455|0|97|0|1552|0", "2|0|0|0|97|0|97", "3|0|1455|0|0|0|1455"}));
    EXPECT_EQ(M("1552"), usdTop.totals.balDebit);
}

TEST_F(TrialBalanceByCurrencyTest, TheLevelsGoAsDeepAsTheChart)
{
    EXPECT_EQ(trialbal::chartDepth(ctx), 6);
    const auto deepest = trialbal::run(ctx, {6, QStringLiteral("USD"), {}, true, kFeb1, kFeb28}).balance;
    EXPECT_EQ(rowsText(deepest), QStringList{"1130010101|0|0|97|0|97|0"});
}

} // namespace
