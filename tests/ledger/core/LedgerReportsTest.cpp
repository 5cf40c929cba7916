// The general ledger's reports and self-checks over the small book of
// support/LedgerBook: the trial balance (netting, levels, prefix, periods,
// two workstations at once), the balance sheet, the unbalanced-entry checks,
// the consistency checks between services, vouchers, ledgers and journal,
// and the movement lists.
#include "ledger/core/ConsistencyChecks.h"
#include "ledger/core/EntryChecks.h"
#include "ledger/core/JournalLists.h"
#include "ledger/core/TrialBalance.h"
#include "support/CoreContext.h"
#include "support/LedgerBook.h"
#include "support/Printing.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

using money::Amount;

namespace {

Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }

const QDate kFeb1(2025, 2, 1), kFeb28(2025, 2, 28);

class LedgerReportsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("lrep"));
        vtest::buildLedgerBook(db->name());
    }
};

// A figure without its trailing zeros.
QString T(const Amount& a) { return a.format(QStringLiteral("0.####")); }

// One row as text: number, then the six figures.
QString rowText(const trialbal::Row& r)
{
    return QStringList{r.accNo, T(r.prevDebit), T(r.prevCredit), T(r.debit), T(r.credit), T(r.balDebit),
                       T(r.balCredit)}
        .join(QLatin1Char('|'));
}

QStringList rowsText(const trialbal::TrialBalance& tb)
{
    QStringList out;
    for (const auto& r : tb.rows)
        out << rowText(r);
    return out;
}

TEST(TrialBalanceNet, NetsEachBalanceToOneSide)
{
    struct Case {
        const char *openD, *openC, *beforeD, *beforeC, *d, *c;
        const char* expected;  // prevD|prevC|d|c|balD|balC
    };
    const Case cases[] = {
        // Nothing before: the closing balance is the period's difference.
        {"0", "0", "0", "0", "100", "40", "0|0|100|40|60|0"},
        // Equal previous sides give nothing on either side.
        {"50", "0", "0", "50", "0", "0", "0|0|0|0|0|0"},
        // Opening and earlier lines add up before netting.
        {"1000", "0", "500", "0", "300", "400", "1500|0|300|400|1400|0"},
        {"0", "1000", "0", "0", "0", "0", "0|1000|0|0|0|1000"},
        // A credit previous balance and a period that overturns it.
        {"0", "100", "0", "0", "250", "0", "0|100|250|0|150|0"},
        // Equal closing sides give nothing on either side.
        {"0", "400", "0", "0", "400", "0", "0|400|400|0|0|0"},
        {"0.0001", "0", "0", "0", "0", "0.0002", "0.0001|0|0|0.0002|0|0.0001"},
    };
    for (const Case& c : cases) {
        const trialbal::Row r =
            trialbal::net(QStringLiteral("A"), {}, M(c.openD), M(c.openC), M(c.beforeD), M(c.beforeC), M(c.d), M(c.c));
        EXPECT_EQ(rowText(r).section(QLatin1Char('|'), 1), QLatin1String(c.expected))
            << c.openD << " " << c.openC << " " << c.beforeD << " " << c.beforeC << " " << c.d << " " << c.c;
    }
}

TEST_F(LedgerReportsTest, TrialBalanceOfPostingAccountsBalances)
{
    const auto r = trialbal::run(ctx, {4, QStringLiteral("LYD"), {}, true, kFeb1, kFeb28});
    ASSERT_EQ(r.refusal, trialbal::Refusal::None);
    // The dollar account stays out; the March-only account has nothing.
    EXPECT_EQ(rowsText(r.balance), (QStringList{
                                       "111001|1000|0|300|400|900|0",
                                       "113001|500|0|0|300|200|0",
                                       "211001|0|400|400|0|0|0",
                                       "391001|0|1000|0|0|0|1000",
                                       "411001|0|100|0|0|0|100",
                                   }));
    const trialbal::Totals& t = r.balance.totals;
    EXPECT_EQ(t.prevDebit, M("1500"));
    EXPECT_EQ(t.prevCredit, M("1500"));
    EXPECT_EQ(t.debit, M("700"));
    EXPECT_EQ(t.credit, M("700"));
    EXPECT_EQ(t.balDebit, M("1100"));
    EXPECT_EQ(t.balCredit, M("1100"));
    EXPECT_EQ(r.balance.rows[0].accName, QStringLiteral("خزينة المكتب"));
}

TEST_F(LedgerReportsTest, TrialBalanceLevelsPrefixesAndPeriods)
{
    struct Case {
        const char* name;
        trialbal::Request request;
        QStringList rows;
    };
    const QDate jan1(2025, 1, 1), mar31(2025, 3, 31);
    const Case cases[] = {
        // A top account sums every account below it.
        {"level 1",
         {1, "LYD", {}, true, kFeb1, kFeb28},
         {"1|1500|0|300|700|1100|0", "2|0|400|400|0|0|0",
          "3|0|1000|0|0|0|1000", "4|0|100|0|0|0|100"}},
        {"level 3, prefix",
         {3, "LYD", "11", true, kFeb1, kFeb28},
         {"111|1000|0|300|400|900|0", "113|500|0|0|300|200|0"}},
        // The prefix is taken as typed: a leading blank matches nothing.
        {"prefix with a blank", {4, "LYD", " 113", true, kFeb1, kFeb28}, {}},
        // Without dates the opening balance alone is previous, every other line movement.
        {"no period",
         {2, "LYD", {}, false, {}, {}},
         {"11|1000|0|1070.5|700|1370.5|0", "21|0|0|400|400|0|0",
          "39|0|1000|0|0|0|1000", "41|0|0|0|350|0|350"}},
        // Opening lines dated inside the period still count as previous.
        {"opening inside the period",
         {4, "LYD", "111", true, jan1, mar31},
         {"111001|1000|0|300|400|900|0"}},
        // Every dollar line, also the one on the vendor kept in dinars.
        {"dollars", {4, "USD", {}, true, kFeb1, kFeb28}, {"111002|0|0|485|0|485|0", "211001|0|0|0|485|0|485"}},
        {"unknown currency", {4, "EUR", {}, true, kFeb1, kFeb28}, {}},
    };
    for (const Case& c : cases) {
        const auto r = trialbal::run(ctx, c.request);
        EXPECT_EQ(rowsText(r.balance), c.rows) << c.name;
    }
}

TEST_F(LedgerReportsTest, TrialBalanceShowsOnlyTheUnbalancedEntrysDifference)
{
    // January to March holds the entry left 0.5 short on the credit side;
    // the debit and credit totals differ by exactly that.
    const auto r = trialbal::run(ctx, {4, QStringLiteral("LYD"), {}, true, QDate(2025, 1, 1), QDate(2025, 3, 31)});
    const trialbal::Totals& t = r.balance.totals;
    EXPECT_EQ(t.debit - t.credit, M("0.5"));
    EXPECT_EQ(t.balDebit - t.balCredit, M("0.5"));
    EXPECT_EQ(t.prevDebit, t.prevCredit);
    EXPECT_FALSE(trialbal::agree(t.debit, t.credit));
    // Totals that print alike at three decimals agree.
    EXPECT_TRUE(trialbal::agree(M("10.0004"), M("10.0001")));
}

TEST_F(LedgerReportsTest, TrialBalanceRefusesAnEmptyCurrency)
{
    const auto r = trialbal::run(ctx, {4, {}, {}, true, kFeb1, kFeb28});
    EXPECT_EQ(r.refusal, trialbal::Refusal::NoCurrency);
    EXPECT_EQ(trialbal::message(r.refusal), QStringLiteral("يجب تحديد عملة الحساب"));
    EXPECT_TRUE(r.balance.rows.isEmpty());
}

TEST_F(LedgerReportsTest, TwoWorkstationsRunTheirTrialBalancesAtOnce)
{
    // Each workstation on its own connection, asking for other figures,
    // again and again at the same time: each always gets its own.
    const trialbal::Request a{4, QStringLiteral("LYD"), {}, true, kFeb1, kFeb28};
    const trialbal::Request b{1, QStringLiteral("LYD"), {}, false, {}, {}};
    const QStringList expectA = rowsText(trialbal::run(ctx, a).balance);
    const QStringList expectB = rowsText(trialbal::run(ctx, b).balance);
    ASSERT_NE(expectA, expectB);
    std::atomic<int> wrong{0};
    auto workstation = [&](const trialbal::Request& request, const QStringList& expected) {
        vdb::Connection c;
        vtest::configure(c, db->name());
        const core::Context own = vtest::coreContext(c);
        for (int i = 0; i < 40; ++i)
            if (rowsText(trialbal::run(own, request).balance) != expected)
                ++wrong;
    };
    std::thread t1(workstation, a, expectA);
    std::thread t2(workstation, b, expectB);
    t1.join();
    t2.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(LedgerReportsTest, BalanceSheetOfThreeCharacterAccounts)
{
    const auto bs = trialbal::balanceSheet(ctx, QDate(2025, 1, 1), kFeb28);
    QStringList got;
    for (const auto& r : bs.rows)
        got << QStringList{r.accNo, T(r.debit), T(r.credit), T(r.balDebit), T(r.balCredit)}
                   .join(QLatin1Char('|'));
    // Every currency's local amounts together.
    EXPECT_EQ(got, (QStringList{"111|1785|400|1385|0", "113|500|300|200|0",
                                "211|400|885|0|485", "391|0|1000|0|1000",
                                "411|0|100|0|100"}));
    EXPECT_EQ(bs.debit, M("2685"));
    EXPECT_EQ(bs.credit, M("2685"));
    EXPECT_EQ(bs.balDebit, M("1585"));
    EXPECT_EQ(bs.balCredit, M("1585"));
    // An account with no line in the range is not listed.
    EXPECT_TRUE(trialbal::balanceSheet(ctx, QDate(2025, 6, 1), QDate(2025, 6, 30)).rows.isEmpty());
}

TEST_F(LedgerReportsTest, TheUnbalancedEntryIsTheOnlyOneFound)
{
    const auto found = entrychecks::unbalancedEntries(ctx, QStringLiteral("LYD"), std::nullopt);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].entityNo, 1);
    EXPECT_EQ(found[0].mon, QStringLiteral("03"));
    EXPECT_EQ(found[0].yr, QStringLiteral("2025"));
    EXPECT_EQ(found[0].xdate, QDate(2025, 3, 1));
    EXPECT_EQ(found[0].diff(), M("-0.5"));
    // Dollars are judged on their own amounts, which agree.
    EXPECT_TRUE(entrychecks::unbalancedEntries(ctx, QStringLiteral("USD"), std::nullopt).isEmpty());
    // The period picks entries by their date.
    EXPECT_TRUE(entrychecks::unbalancedEntries(ctx, QStringLiteral("LYD"), entrychecks::Period{kFeb1, kFeb28}).isEmpty());
    EXPECT_EQ(entrychecks::unbalancedEntries(ctx, QStringLiteral("LYD"),
                                             entrychecks::Period{QDate(2025, 3, 1), QDate(2025, 3, 1)})
                  .size(),
              1);
    // The book has no entry of a single line.
    EXPECT_TRUE(entrychecks::oneSidedEntries(ctx, QStringLiteral("LYD"), std::nullopt).isEmpty());
}

TEST_F(LedgerReportsTest, OneSidedEntriesAndEntriesOfOtherYears)
{
    // A single line in March 2024 under the number of the unbalanced March
    // 2025 entry: judged on its own, not with it.
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, xcurr) "
                        "VALUES (1, '03', '2024', '2024-03-09', '111001', 0, 75, 'LYD')"));
    const auto one = entrychecks::oneSidedEntries(ctx, QStringLiteral("LYD"), std::nullopt);
    const auto unbalanced = entrychecks::unbalancedEntries(ctx, QStringLiteral("LYD"), std::nullopt);
    exec(QStringLiteral("DELETE FROM details WHERE Yr = '2024'"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].yr, QStringLiteral("2024"));
    EXPECT_EQ(one[0].lines, 1);
    EXPECT_EQ(one[0].diff(), M("75"));
    EXPECT_EQ(unbalanced.size(), 2);
}

TEST_F(LedgerReportsTest, VouchersWithoutAnEntry)
{
    // The receipt saved without a serial has no entry; the one with its
    // serial on the journal does.
    const auto r = entrychecks::receiptsWithoutEntry(ctx, QDate(2025, 1, 1), QDate(2025, 12, 31));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].number, 2);
    EXPECT_EQ(r[0].fracc, QStringLiteral("111001"));
    EXPECT_TRUE(entrychecks::receiptsWithoutEntry(ctx, QDate(2025, 3, 1), QDate(2025, 3, 31)).isEmpty());
    EXPECT_TRUE(entrychecks::paymentsWithoutEntry(ctx, QDate(2025, 1, 1), QDate(2025, 12, 31)).isEmpty());
}

TEST_F(LedgerReportsTest, ConsistencyChecksFindExactlyTheBrokenRecords)
{
    using dcheck::Check;
    const dcheck::Request request{QDate(2025, 1, 1), QDate(2025, 12, 31), QStringLiteral("113"),
                                  QStringLiteral("211")};
    struct Case {
        Check check;
        QStringList lines;
    };
    const Case cases[] = {
        {Check::ReceiptsToCustomerLedger, {}},
        {Check::ServicesToCustomerLedger, {}},
        // The one service that missed its vendor-ledger row; the voided one is not looked at.
        {Check::ServicesToVendorLedger, {"Date 12/01/2025 Doc No= T2 Status: NW Vendor GL is = 211001 TO Vendor 1"}},
        {Check::PaymentsToCustomerLedger, {}},
        // A seven-digit voucher number is matched in full.
        {Check::PaymentsToVendorLedger, {}},
        // Manual lines without a serial neither hide nor satisfy the receipt without one.
        {Check::ReceiptsToJournal, {"Date = 04/02/2025 Casa = 111001 receiptNo= 000002 Vendor GL is = 411001"}},
        {Check::PaymentsToJournal, {}},
        {Check::JournalToReceipts, {}},
        {Check::JournalToPayments, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dcheck::run(ctx, c.check, request).lines, c.lines) << dcheck::stem(c.check).toStdString();

    // A period before the services leaves the dated checks nothing; the
    // whole-table checks do not look at the dates.
    const dcheck::Request early{QDate(2020, 1, 1), QDate(2020, 1, 2), QStringLiteral("113"), QStringLiteral("211")};
    EXPECT_EQ(dcheck::run(ctx, Check::ServicesToVendorLedger, early).count(), 0);
    EXPECT_EQ(dcheck::run(ctx, Check::ReceiptsToJournal, early).count(), 1);
}

TEST_F(LedgerReportsTest, NullSerialsAreMismatchesNeverMatches)
{
    using dcheck::Check;
    const dcheck::Request request{QDate(2025, 1, 1), QDate(2025, 12, 31), {}, {}};
    // A receipt-kind journal line without a serial, and a payment without one:
    // each is reported, and the NULL serials already on the book hide nothing.
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, xcurr, srvcode, docno) "
                        "VALUES (9, '05', '2025', '2025-05-01', '111001', 5, 0, 'LYD', 4, 'LOST')"));
    exec(QStringLiteral("INSERT INTO paidout (returnno, fracc, xdate, glaccno, seqsn) "
                        "VALUES (3, '111001', '2025-05-02', '211001', NULL)"));
    const auto journal = dcheck::run(ctx, Check::JournalToReceipts, request);
    const auto payments = dcheck::run(ctx, Check::PaymentsToJournal, request);
    exec(QStringLiteral("DELETE FROM details WHERE docno = 'LOST'"));
    exec(QStringLiteral("DELETE FROM paidout WHERE returnno = 3"));
    EXPECT_EQ(journal.lines, QStringList{"Date = 01/05/2025 accno = 111001 docno= LOST  GL is = 111001"});
    EXPECT_EQ(payments.lines, QStringList{"Date = 02/05/2025 Casa = 111001 ReturnNo= 000003 GL is = 211001"});
}

TEST_F(LedgerReportsTest, ConsistencyChecksListAClerkOnlyTheVouchersOfBoxesHeMaySee)
{
    using dcheck::Check;
    const dcheck::Request request{QDate(2025, 1, 1), QDate(2025, 12, 31), QStringLiteral("113"),
                                  QStringLiteral("211")};
    // In each box a receipt and a payment of a customer and a payment of a
    // vendor without their ledger rows or journal lines.
    for (const char* box : {"111001", "111002"}) {
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus, xdate, glaccno, "
                            "seqsn) VALUES (81, 1, 'LYD', '%1', 4, 'NW', '2025-06-01', '113001', NULL)")
                 .arg(QLatin1String(box)));
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode, xstatus, xdate, glaccno, "
                            "seqsn) VALUES (82, 1, 'LYD', '%1', 5, 'NW', '2025-06-01', '113001', NULL), "
                            "(83, 1, 'LYD', '%1', 5, 'NW', '2025-06-01', '211001', NULL)")
                 .arg(QLatin1String(box)));
    }
    // The clerk views the office box only; another operator's view of the
    // dollar box is not his.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111001', 1, 1, 1), ('0001', '111002', 0, 1, 1), ('0002', '111002', 1, 1, 1)"));
    const auto boxesListed = [&](Check check, int level) {
        ctx.operatorLevel = level;
        QStringList boxes;
        for (const QString& line : dcheck::run(ctx, check, request).lines)
            boxes << line.section(QStringLiteral(" Casa = "), 1).section(QLatin1Char(' '), 0, 0);
        ctx.operatorLevel = 4;
        boxes.removeDuplicates();
        return boxes;
    };
    for (Check check : {Check::ReceiptsToCustomerLedger, Check::PaymentsToCustomerLedger,
                        Check::PaymentsToVendorLedger, Check::ReceiptsToJournal, Check::PaymentsToJournal}) {
        const std::string name = dcheck::stem(check).toStdString();
        EXPECT_EQ(boxesListed(check, 2), QStringList{"111001"}) << name;
        // From level 3 every box.
        EXPECT_EQ(boxesListed(check, 3), (QStringList{"111001", "111002"})) << name;
    }
    exec(QStringLiteral("DELETE FROM casarights"));
    exec(QStringLiteral("DELETE FROM receipt WHERE receiptno = 81"));
    exec(QStringLiteral("DELETE FROM paidout WHERE returnno IN (82, 83)"));
}

TEST_F(LedgerReportsTest, ConsistencyCheckLogFiles)
{
    using dcheck::Check;
    QTemporaryDir desk;
    const QString folder = desk.filePath(QStringLiteral("VantoroDC"));
    const QDateTime when(QDate(2025, 3, 7), QTime(9, 5));
    dcheck::Found found;
    found.lines = QStringList{QStringLiteral("a"), QStringLiteral("ب")};
    const QString path = dcheck::writeLog(folder, Check::ReceiptsToJournal, found, when);
    EXPECT_EQ(path, QDir(folder).absoluteFilePath(QStringLiteral("receipt_details0703250905.txt")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\n") + QStringLiteral("ب").toUtf8() + "\r\n");
    // The log and its folder are the operator's alone.
    EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::Permissions(0x0777), QFileDevice::Permissions(0x0600));
    EXPECT_EQ(QFileInfo(folder).permissions() & QFileDevice::Permissions(0x0777), QFileDevice::Permissions(0x0700));
    EXPECT_EQ(dcheck::finishMessage(Check::ReceiptsToJournal, found, path),
              QStringLiteral("Finish!!! \n\rFound 2 Missing receipt_details check log file\n\r") + path);
    // Nothing found still writes its empty file.
    const QString empty = dcheck::writeLog(folder, Check::JournalToPayments, {}, when);
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    // Every check keeps a file of its own.
    QSet<QString> stems;
    for (Check c : {Check::ReceiptsToCustomerLedger, Check::ServicesToCustomerLedger, Check::ServicesToVendorLedger,
                    Check::PaymentsToCustomerLedger, Check::PaymentsToVendorLedger, Check::ReceiptsToJournal,
                    Check::PaymentsToJournal, Check::JournalToReceipts, Check::JournalToPayments})
        stems.insert(dcheck::stem(c));
    EXPECT_EQ(stems.size(), 9);
}

// A clerk below level 3 sees a cash box's journal lines only with its view
// right, in the general accounts' lists as in the account ledger: the
// movement list, the day book, the year's entries and the search by amount
// leave out the lines of a box he may not see, and their totals with them;
// the trial balance and the balance sheet sum them nowhere, neither on the
// box's row nor on the accounts above it; the vouchers without an entry
// leave out that box's. From level 3 he sees what the manager sees.
TEST_F(LedgerReportsTest, AClerkFindsNoJournalLineOfABoxHeMayNotView)
{
    using namespace journallists;
    // He views the dollar box only: his row of the office box keeps the
    // view off, and another operator's view of it is not his.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111001', 0, 1, 1), ('0001', '111002', 1, 1, 1), ('0002', '111001', 1, 1, 1)"));
    const auto asLevel = [](int level) {
        core::Context c = ctx;
        c.operatorLevel = level;
        c.settings.GenCashAcc = QStringLiteral("111");
        c.settings.GenBankAcc = QStringLiteral("112");
        return c;
    };
    // A list as its line count, totals and the accounts of its lines.
    const auto listed = [](const List& l) {
        QStringList accounts;
        for (const Line& line : l.lines)
            accounts << line.accNo;
        accounts.removeDuplicates();
        accounts.sort();
        return QStringList{QString::number(l.lines.size()), T(l.totals.debit), T(l.totals.credit),
                           accounts.join(QLatin1Char(','))};
    };
    const auto sheet = [](const trialbal::BalanceSheet& bs) {
        QStringList out;
        for (const auto& r : bs.rows)
            out << QStringList{r.accNo, T(r.debit), T(r.credit), T(r.balDebit), T(r.balCredit)}.join(QLatin1Char('|'));
        out << T(bs.debit) + QLatin1Char('/') + T(bs.credit);
        return out;
    };
    struct Case {
        const char* name;
        std::function<QStringList(const core::Context&)> report;
        QStringList clerkSees;
        bool boxLeftOut = true;  // the manager sees more
    };
    const Case cases[] = {
        {"movement of February", [&](const core::Context& c) { return listed(linesBetween(c, kFeb1, kFeb28)); },
         {"4", "885", "785", "111002,113001,211001"}},
        // The day book's total still takes the line the chart lacks.
        {"April day book", [&](const core::Context& c) { return listed(monthLines(c, 4, 2025)); },
         {"0", "0", "20", ""}},
        {"year book", [&](const core::Context& c) { return listed(yearLines(c, 2025)); },
         {"10", "1635.5", "2555", "111002,113001,113002,211001,391001,411001"}},
        {"amounts above 480",
         [&](const core::Context& c) { return listed(linesByAmount(c, Compare::Greater, M("480"))); },
         {"4", "985", "1485", "111002,113001,211001,391001"}},
        {"trial balance of the posting accounts",
         [](const core::Context& c) {
             return rowsText(trialbal::run(c, {4, QStringLiteral("LYD"), {}, true, kFeb1, kFeb28}).balance);
         },
         {"113001|500|0|0|300|200|0", "211001|0|400|400|0|0|0", "391001|0|1000|0|0|0|1000",
          "411001|0|100|0|0|0|100"}},
        {"trial balance of the top accounts",
         [](const core::Context& c) {
             return rowsText(trialbal::run(c, {1, QStringLiteral("LYD"), {}, true, kFeb1, kFeb28}).balance);
         },
         {"1|500|0|0|300|200|0", "2|0|400|400|0|0|0", "3|0|1000|0|0|0|1000", "4|0|100|0|0|0|100"}},
        // The box he views stays whole.
        {"trial balance in dollars",
         [](const core::Context& c) {
             return rowsText(trialbal::run(c, {4, QStringLiteral("USD"), {}, true, kFeb1, kFeb28}).balance);
         },
         {"111002|0|0|485|0|485|0", "211001|0|0|0|485|0|485"},
         false},
        {"balance sheet",
         [&](const core::Context& c) { return sheet(trialbal::balanceSheet(c, QDate(2025, 1, 1), kFeb28)); },
         {"111|485|0|485|0", "113|500|300|200|0", "211|400|885|0|485", "391|0|1000|0|1000", "411|0|100|0|100",
          "1385/2285"}},
        {"receipts without an entry",
         [](const core::Context& c) {
             QStringList out;
             for (const auto& v : entrychecks::receiptsWithoutEntry(c, QDate(2025, 1, 1), QDate(2025, 12, 31)))
                 out << v.fracc + QLatin1Char('-') + QString::number(v.number);
             return out;
         },
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.report(asLevel(2)), c.clerkSees) << c.name;
        EXPECT_EQ(c.report(asLevel(3)), c.report(asLevel(4))) << c.name;
        EXPECT_EQ(c.report(asLevel(4)) != c.clerkSees, c.boxLeftOut) << c.name;
    }
    exec(QStringLiteral("DELETE FROM casarights"));
}

TEST_F(LedgerReportsTest, MovementLists)
{
    using namespace journallists;
    struct Case {
        const char* name;
        List list;
        int lines;
        const char *debit, *credit;
        QStringList firstKeys;  // mon/entity/account of the first lines
    };
    auto keys = [](const List& l, int n) {
        QStringList out;
        for (int i = 0; i < n && i < l.lines.size(); ++i)
            out << l.lines[i].mon + QLatin1Char('/') + QString::number(l.lines[i].entityNo) + QLatin1Char('/')
                       + l.lines[i].accNo;
        return out;
    };
    const Case cases[] = {
        {"February", linesBetween(ctx, kFeb1, kFeb28), 6, "1185", "1185",
         {"02/1/111001", "02/1/113001", "02/2/211001"}},
        {"empty range", linesBetween(ctx, QDate(2025, 5, 1), QDate(2025, 5, 31)), 0, "0", "0", {}},
        // The day book's totals take the line of the account the chart lacks.
        {"April day book", monthLines(ctx, 4, 2025), 1, "20", "20", {"04/1/111001"}},
        {"January day book", monthLines(ctx, 1, 2025), 5, "1500", "1500",
         {"01/1/111001", "01/1/391001", "01/2/113001"}},
        // Entry 1 of every month comes before entry 2 of any.
        {"year book", yearLines(ctx, 2025), 14, "2955.5", "2955",
         {"01/1/111001", "01/1/391001", "02/1/111001", "02/1/113001", "03/1/113002", "03/1/411001",
          "04/1/111001", "01/2/113001"}},
        {"other year", yearLines(ctx, 2024), 0, "0", "0", {}},
        {"amount above 480", linesByAmount(ctx, Compare::Greater, M("480")), 5, "1985", "1485",
         {"01/1/111001", "01/1/391001", "01/2/113001"}},
        {"amount equal 250.5", linesByAmount(ctx, Compare::Equal, M("250.5")), 1, "250.5", "0", {"03/1/113002"}},
        {"amount below 100", linesByAmount(ctx, Compare::Less, M("100")), 1, "20", "0", {"04/1/111001"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.list.lines.size(), c.lines) << c.name;
        EXPECT_EQ(c.list.totals.debit, M(c.debit)) << c.name;
        EXPECT_EQ(c.list.totals.credit, M(c.credit)) << c.name;
        EXPECT_EQ(keys(c.list, static_cast<int>(c.firstKeys.size())), c.firstKeys) << c.name;
    }
    const List feb = linesBetween(ctx, kFeb1, kFeb28);
    EXPECT_EQ(feb.lines[4].accName, QStringLiteral("خزينة الدولار"));
    EXPECT_EQ(feb.lines[4].xrate, money::Rate::fromMicros(4850000));
    EXPECT_EQ(feb.lines[4].amount, M("100"));
}

} // namespace
