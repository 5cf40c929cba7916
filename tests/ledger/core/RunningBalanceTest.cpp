// The running balance: opening balances in two currencies, then lines given
// out of order (dates, entries and keys shuffled, two currencies mixed),
// each line's balance in its own currency after it, and the closing
// balances the ledger and the balance lists take.
#include "ledger/core/RunningBalance.h"

#include <gtest/gtest.h>

using money::Amount;

namespace {

Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }

TEST(RunningBalance, EachLineInDateEntryAndKeyOrderPerCurrency)
{
    struct Case {
        int day, entry, key;
        const char* currency;
        const char* debit;
        const char* credit;
        const char* balance;  // expected: its currency's balance after it
    };
    // In the order expected after sorting; given to the routine reversed.
    const Case cases[] = {
        {3, 1, 10, "LYD", "50", "0", "150"},        // 100 opening + 50
        {3, 1, 11, "USD", "0", "20.5", "29.5"},     // 50 opening - 20.5
        {3, 2, 4, "LYD", "0", "200", "-50"},        // a later entry of the same day, lower key
        {5, 1, 2, "USD", "0.0001", "0", "29.5001"}, // the fourth decimal kept
        {5, 1, 3, "LYD", "75.25", "0", "25.25"},
        {9, 7, 1, "EUR", "0", "10", "-10"},         // a currency without an opening balance
        {9, 7, 2, "LYD", "0", "25.25", "0"},
    };
    QVector<ledger::RunningLine> lines;
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
        lines.append({QDate(2025, 3, it->day), it->entry, it->key, QString::fromLatin1(it->currency), M(it->debit),
                      M(it->credit), {}});
    const QMap<QString, Amount> opening{{QStringLiteral("LYD"), M("100")}, {QStringLiteral("USD"), M("50")}};

    const QMap<QString, Amount> closing = ledger::runBalances(lines, opening);

    ASSERT_EQ(lines.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].key, cases[i].key) << i;
        EXPECT_EQ(lines[i].balance, M(cases[i].balance)) << i;
    }
    EXPECT_EQ(closing, (QMap<QString, Amount>{
                           {QStringLiteral("EUR"), M("-10")},
                           {QStringLiteral("LYD"), M("0")},
                           {QStringLiteral("USD"), M("29.5001")},
                       }));

    // Posted one by one, in that order, the same balances.
    ledger::RunningBalance run(opening);
    for (const Case& c : cases)
        EXPECT_EQ(run.post(QString::fromLatin1(c.currency), M(c.debit), M(c.credit)), M(c.balance));
    EXPECT_EQ(run.balances(), closing);
    EXPECT_EQ(run.balance(QStringLiteral("GBP")), Amount());
}

TEST(RunningBalance, NoLinesLeavesTheOpeningBalances)
{
    QVector<ledger::RunningLine> none;
    const QMap<QString, Amount> opening{{QStringLiteral("USD"), M("-12.5")}};
    EXPECT_EQ(ledger::runBalances(none, opening), opening);
}

} // namespace
