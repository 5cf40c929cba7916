// The statements' core over both party ledgers: the worked figures of a
// customer, a vendor and a customer's foreign-currency caller view, and a
// ledger with settlements (write-off and carried difference), held
// receipts, unapproved refunds, an unknown posting code and amounts in the
// fourth decimal, over which every view of both ledgers must keep its
// figures together: each line's balance is the sum of the view's rows up to
// it, the closing is the last line's balance, and the opening is the
// closing of a statement that ends the day before.
#include "statements/core/Ledgers.h"
#include "statements/core/Statement.h"
#include "statements/core/StatementLists.h"

#include "support/CoreContext.h"

#include <gtest/gtest.h>

#include <iterator>

using money::Amount;
using statements::Amounts;
using statements::View;

namespace {

Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }
QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

class StatementTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("stm")); }
    void SetUp() override { db->reset(); }

    struct Row {
        int sn;
        QDate date;
        const char* debit;
        const char* credit;
        const char* currency = "LYD";
        int code = 1;
        bool settled = false;
        bool held = false;
        int refund = 0;          // RFstatus
        const char* extra = "0"; // extracomm (customer ledger)
        const char* stored = "0";
    };

    // A ledger row: in LYD its local columns, in another currency its own
    // columns and the signed amount (credit less debit). The refund state and
    // the extra commission are the customer ledger's alone.
    static void ledgerRow(bool customer, qint64 party, const Row& r)
    {
        const bool local = QLatin1String(r.currency) == QLatin1String("LYD");
        exec(QStringLiteral("INSERT INTO %1 (sn, %2, XDate, Debit, Credit, xdebit, xcredit, amount, xcurr, %3, %4, chqflg, "
                            "Balance, Status, Docno%5) VALUES (%6, %7, '%8', %9, %10, %11, %12, %13, '%14', %15, %16, %17, "
                            "%18, 'NW', 'D%6'%19)")
                 .arg(customer ? "agentmove" : "vendorstatment", customer ? "agentid" : "vendorid",
                      customer ? "srvcode" : "srvstype", customer ? "applyx" : "applied",
                      customer ? ", RFstatus, extracomm" : "")
                 .arg(r.sn)
                 .arg(party)
                 .arg(r.date.toString(Qt::ISODate))
                 .arg(local ? r.debit : "0", local ? r.credit : "0", local ? "0" : r.debit, local ? "0" : r.credit)
                 .arg((M(r.credit) - M(r.debit)).toString(), QLatin1String(r.currency))
                 .arg(r.code)
                 .arg(r.settled ? 1 : 0)
                 .arg(r.held ? 1 : 0)
                 .arg(QLatin1String(r.stored))
                 .arg(customer ? QStringLiteral(", %1, %2").arg(r.refund).arg(QLatin1String(r.extra)) : QString()));
    }
    static void customerRow(qint64 party, const Row& r) { ledgerRow(true, party, r); }
    static void vendorRow(qint64 party, const Row& r) { ledgerRow(false, party, r); }

    static statements::Request request(qint64 party, const QString& currency, QDate from, QDate to,
                                       View view = View::All)
    {
        statements::Request r;
        r.party = QString::number(party);
        r.currency = currency;
        r.from = from;
        r.to = to;
        r.view = view;
        r.amounts = statements::amountsFor(ctx, currency);
        return r;
    }
    static statements::Statement show(const statements::Descriptor& d, const statements::Request& r)
    {
        auto o = statements::computed(ctx, d, r);
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        return o.numbers;
    }
};

TEST_F(StatementTest, CustomerAllLinesWithAHeldReceiptCountedOnceApproved)
{
    customerRow(15, {1, D(1, 1), "100", "0"});
    customerRow(15, {2, D(10, 1), "0", "30", "LYD", 4});
    customerRow(15, {3, D(5, 2), "50", "0"});
    customerRow(15, {4, D(6, 2), "0", "20", "LYD", 4, false, true});
    const auto r = request(15, QStringLiteral("LYD"), D(1, 2), D(28, 2));

    statements::Statement s = show(statements::customerLedger(), r);
    EXPECT_EQ(s.opening, M("-70"));
    ASSERT_EQ(s.lines.size(), 1);
    EXPECT_EQ(s.lines[0].balance, M("-120"));
    EXPECT_EQ(s.credit, M("0"));
    EXPECT_EQ(s.debit, M("50"));
    EXPECT_EQ(s.closing(), M("-120"));

    // The cheque cleared: the receipt counts from then on.
    exec(QStringLiteral("UPDATE agentmove SET chqflg = 0 WHERE sn = 4"));
    s = show(statements::customerLedger(), r);
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines[1].balance, M("-100"));
    EXPECT_EQ(s.credit, M("20"));
    EXPECT_EQ(s.closing(), M("-100"));
}

TEST_F(StatementTest, VendorFebruaryAndItsUnsettledView)
{
    const qint64 vendor = 2101001;
    vendorRow(vendor, {1, D(1, 1), "0", "500"});
    vendorRow(vendor, {2, D(5, 1), "200", "0"});
    vendorRow(vendor, {3, D(10, 2), "0", "300"});
    statements::Statement s = show(statements::vendorLedger(), request(vendor, QStringLiteral("LYD"), D(1, 2), D(28, 2)));
    EXPECT_EQ(s.opening, M("300"));
    ASSERT_EQ(s.lines.size(), 1);
    EXPECT_EQ(s.lines[0].balance, M("600"));
    EXPECT_EQ(s.closing(), M("600"));

    // A pair settled on 02/01, and the January credit settled against a
    // debit whose write-off comes in February: the settled lines before the
    // period do not cancel out, and the unsettled view must not take them
    // into its opening while its lines leave them out.
    vendorRow(vendor, {4, D(2, 1), "200", "0", "LYD", 1, true});
    vendorRow(vendor, {5, D(2, 1), "0", "200", "LYD", 1, true});
    vendorRow(vendor, {6, D(3, 1), "0", "120", "LYD", 1, true});
    vendorRow(vendor, {7, D(20, 2), "120", "0", "LYD", 8, true});
    for (View view : {View::Unsettled, View::All, View::Settled}) {
        s = show(statements::vendorLedger(), request(vendor, QStringLiteral("LYD"), D(1, 2), D(28, 2), view));
        ASSERT_FALSE(s.lines.isEmpty()) << int(view);
        EXPECT_EQ(s.closing(), s.lines.constLast().balance) << int(view);
    }
    s = show(statements::vendorLedger(), request(vendor, QStringLiteral("LYD"), D(1, 2), D(28, 2), View::Unsettled));
    EXPECT_EQ(s.opening, M("300"));
    EXPECT_EQ(s.lines.constLast().balance, M("600"));
}

TEST_F(StatementTest, CallerViewInUsdRunsOnTheSignedAmountsWithoutHeldReceipts)
{
    customerRow(15, {1, D(10, 1), "0", "100", "USD"});
    customerRow(15, {2, D(3, 2), "40", "0", "USD"});
    customerRow(15, {3, D(9, 2), "0", "25", "USD"});
    customerRow(15, {4, D(10, 2), "0", "60", "USD", 4, false, true});
    statements::Request r = request(15, QStringLiteral("USD"), D(1, 2), D(28, 2));
    r.amounts = Amounts::Signed;
    const auto o = statements::stored(ctx, statements::customerLedger(), r);
    ASSERT_TRUE(o.saved());
    const statements::Statement& s = o.numbers;
    EXPECT_EQ(s.opening, M("100"));
    EXPECT_EQ(s.movement(), M("-15"));
    EXPECT_EQ(s.closing(), M("85"));
    ASSERT_EQ(s.lines.size(), 2);
    EXPECT_EQ(s.lines.constLast().balance, M("85"));

    // A settlement's write-off counts in the view of all lines, as in the
    // computed statement and the balance lists; its carried difference does not.
    customerRow(15, {5, D(20, 2), "0", "5", "USD", 8, true});
    customerRow(15, {6, D(20, 2), "7", "0", "USD", 9});
    const auto again = statements::stored(ctx, statements::customerLedger(), r);
    EXPECT_EQ(again.numbers.movement(), M("-10"));
    EXPECT_EQ(again.numbers.closing(), M("90"));
    EXPECT_EQ(statements::computed(ctx, statements::customerLedger(), request(15, QStringLiteral("USD"), D(1, 2), D(28, 2)))
                  .numbers.closing(),
              M("90"));
}

TEST_F(StatementTest, ReceiptsByPaymentMethodOfTheCustomersAccount)
{
    exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, glaccno, xdate, xmoney, amount, PType) "
                        "VALUES (1, 1, 'LYD', '1110001', '1130015', '2026-02-03', 100, 100, 0), "
                        "(2, 1, 'LYD', '1110001', '1130015', '2026-02-04', 50.5, 50.5, 1), "
                        "(3, 1, 'LYD', '1110001', '1130015', '2026-02-05', 20, 20, 0), "
                        "(4, 1, 'LYD', '1110001', '1130015', '2026-03-01', 999, 999, 0), "
                        "(5, 1, 'LYD', '1110001', '1130016', '2026-02-05', 999, 999, 0)"));
    const auto sums = statements::receiptsByMethod(ctx, QStringLiteral("1130015"), QStringLiteral("LYD"), D(1, 2),
                                                   D(28, 2), false);
    ASSERT_EQ(sums.size(), 2);
    EXPECT_EQ(sums[0].method, QStringLiteral("نقدا"));
    EXPECT_EQ(sums[0].amount, M("120"));
    EXPECT_EQ(sums[1].amount, M("50.5"));
}

// A ledger with every kind of line the views treat apart, in both ledgers,
// in LYD and in USD, with figures in the fourth decimal.
class StatementViews : public StatementTest {
protected:
    static constexpr qint64 kCustomer = 15, kVendor = 2101001;

    static QList<Row> ledgerRows()
    {
        return {
            {1, D(1, 1), "100.0005", "0"},
            {2, D(10, 1), "0", "30.1234", "LYD", 4},
            {3, D(12, 1), "0", "70", "LYD", 1, true},       // settled with 5 and 6
            {4, D(12, 1), "0", "5", "LYD", 4, false, true}, // held receipt
            {5, D(20, 1), "100", "0", "LYD", 1, true},
            {6, D(3, 2), "0", "30", "LYD", 8, true},        // the settlement's write-off
            {7, D(3, 2), "30", "0", "LYD", 9},              // its carried difference
            {8, D(3, 2), "0", "12.5", "LYD", 1, false, false, 1},  // refund not approved
            {9, D(5, 2), "0.0004", "0", "LYD", 77},         // a code no service has
            {10, D(9, 2), "42", "0"},
            {11, D(9, 2), "0", "7.77", "LYD", 1, true},     // same day, after 10
            {12, D(11, 1), "0", "40", "USD", 1, false, false, 0, "2.5"},
            {13, D(15, 2), "15.25", "0", "USD", 1, false, false, 0, "0.75"},
            {14, D(16, 2), "0", "3", "USD", 9},
            {15, D(17, 2), "1", "0", "USD", 4, false, true},
        };
    }
    void SetUp() override
    {
        StatementTest::SetUp();
        for (const Row& r : ledgerRows()) {
            customerRow(kCustomer, r);
            vendorRow(kVendor, r);
        }
        // Another party's lines on the same days never count.
        customerRow(16, {100, D(5, 2), "999", "0"});
        vendorRow(2101002, {100, D(5, 2), "999", "0"});
    }
};

TEST_F(StatementViews, EveryViewKeepsOpeningLinesAndClosingTogether)
{
    struct Ledger {
        const char* name;
        const statements::Descriptor& d;
        qint64 party;
        bool customer;
    };
    const Ledger ledgers[] = {{"customer", statements::customerLedger(), kCustomer, true},
                              {"vendor", statements::vendorLedger(), kVendor, false}};
    for (const Ledger& l : ledgers)
        for (const QString& currency : {QStringLiteral("LYD"), QStringLiteral("USD")}) {
            for (View view : {View::All, View::Unsettled, View::Settled}) {
                const std::string what = std::string(l.name) + " " + currency.toStdString() + " view "
                                         + std::to_string(int(view));
                // What each line should count, worked out from the rows.
                auto counts = [&](const Row& r) {
                    if (QLatin1String(r.currency) != currency)
                        return false;
                    if (l.customer && (r.held || r.refund == 1))
                        return false;
                    switch (view) {
                    case View::All: return !(l.customer && r.code == 9);
                    case View::Unsettled: return !r.settled;
                    case View::Settled: return r.settled;
                    }
                    return false;
                };
                auto value = [&](const Row& r) {
                    return M(r.credit) - M(r.debit) + (l.customer ? M(r.extra) : Amount());
                };

                const statements::Statement s = show(l.d, request(l.party, currency, D(1, 2), D(28, 2), view));
                Amount running;
                QList<qint64> expected;
                for (const Row& r : ledgerRows())
                    if (counts(r) && r.date < D(1, 2))
                        running += value(r);
                EXPECT_EQ(s.opening, running) << what;
                int i = 0;
                for (const Row& r : ledgerRows()) {
                    if (!counts(r) || r.date < D(1, 2))
                        continue;
                    running += value(r);
                    ASSERT_LT(i, s.lines.size()) << what;
                    EXPECT_EQ(s.lines[i].sn, r.sn) << what;
                    EXPECT_EQ(s.lines[i].balance, running) << what << " sn " << r.sn;
                    ++i;
                }
                EXPECT_EQ(i, s.lines.size()) << what;
                if (!s.lines.isEmpty()) {
                    EXPECT_EQ(s.closing(), s.lines.constLast().balance) << what;
                }

                // The opening is the closing of a statement that ends the day before.
                const statements::Statement before =
                    show(l.d, request(l.party, currency, D(1, 1, 2000), D(31, 1), view));
                EXPECT_EQ(before.opening, Amount()) << what;
                EXPECT_EQ(before.closing(), s.opening) << what;
            }
        }
}

TEST_F(StatementViews, ALineWithAnUnknownCodeIsShownWithoutAServiceName)
{
    const statements::Statement s =
        show(statements::customerLedger(), request(kCustomer, QStringLiteral("LYD"), D(5, 2), D(5, 2)));
    ASSERT_EQ(s.lines.size(), 1);
    EXPECT_EQ(s.lines[0].service, 77);
    EXPECT_EQ(s.lines[0].serviceName, QString());
    EXPECT_EQ(s.text(0, QStringLiteral("docno")), QStringLiteral("D9"));
}

TEST_F(StatementViews, FiltersNarrowTheOpeningTheLinesAndTheTotalsAlike)
{
    statements::Request r = request(kCustomer, QStringLiteral("LYD"), D(1, 2), D(28, 2));
    r.filters.services = {4};
    const statements::Statement s = show(statements::customerLedger(), r);
    EXPECT_EQ(s.opening, M("30.1234"));  // the receipt of 10/01 alone, the held one left out
    EXPECT_TRUE(s.lines.isEmpty());
    EXPECT_EQ(s.closing(), s.opening);
}

TEST_F(StatementViews, TheStoredViewKeepsItsFiguresInDateOrderWhateverTheSort)
{
    exec(QStringLiteral("UPDATE agentmove SET Balance = sn * 10"));
    statements::Request r = request(kCustomer, QStringLiteral("LYD"), D(1, 2), D(28, 2));
    auto o = statements::stored(ctx, statements::customerLedger(), r);
    ASSERT_TRUE(o.saved());
    statements::Statement s = o.numbers;
    EXPECT_EQ(s.opening, M("50"));      // the last earlier row of the view: sn 5 (code 9 never in this view)
    EXPECT_EQ(s.lastStored, M("110"));  // sn 11, the last in date order
    const Amount credit = s.credit, debit = s.debit;
    statements::sortLines(s, QStringLiteral("debit"));
    EXPECT_EQ(s.lines.constLast().debit, M("42"));
    EXPECT_EQ(s.lastStored, M("110"));
    EXPECT_EQ(s.credit, credit);
    EXPECT_EQ(s.debit, debit);
}

TEST_F(StatementTest, TheDocumentShowsItsAirlineAndHyphenUnlessTheAirlineIsMissing)
{
    const struct {
        int sn;
        const char* airline;  // SQL
        const char* shown;
    } cases[] = {
        {1, "'LY'", "LY-D1"},
        {2, "''", "-D2"},  // an empty airline keeps its hyphen, as the other lists show it
        {3, "NULL", "D3"}, // no airline at all: the number is not lost
    };
    for (const auto& c : cases) {
        customerRow(15, {c.sn, D(c.sn, 2), "10", "0"});
        exec(QStringLiteral("UPDATE agentmove SET airlineid = %1 WHERE sn = %2").arg(QLatin1String(c.airline)).arg(c.sn));
    }
    const statements::Statement s =
        show(statements::customerLedger(), request(15, QStringLiteral("LYD"), D(1, 2), D(28, 2)));
    ASSERT_EQ(s.lines.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.text(i, QStringLiteral("docno")), QLatin1String(cases[i].shown)) << cases[i].airline;
}

// Texts are read line after line with a value equal to the line before's
// shared: each line still shows its own, whether it repeats, changes to a
// longer or shorter text, or goes empty or missing and back.
TEST_F(StatementTest, EachLineShowsItsOwnTextsWhetherTheyRepeatOrChange)
{
    const char* remarks[] = {"'A'", "'A'", "NULL", "''", "'AB'", "'A'", "NULL", "'A'"};
    const char* shown[] = {"A", "A", "", "", "AB", "A", "", "A"};
    const int n = int(std::size(remarks));
    for (int i = 0; i < n; ++i) {
        customerRow(15, {i + 1, D(i + 1, 2), "10", "0"});
        exec(QStringLiteral("UPDATE agentmove SET Remarks = %1, paxname = %2 WHERE sn = %3")
                 .arg(QLatin1String(remarks[i]), QLatin1String(remarks[n - 1 - i]))
                 .arg(i + 1));
    }
    const statements::Statement s =
        show(statements::customerLedger(), request(15, QStringLiteral("LYD"), D(1, 2), D(28, 2)));
    ASSERT_EQ(s.lines.size(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(s.text(i, QStringLiteral("remarks")), QLatin1String(shown[i])) << i;
        EXPECT_EQ(s.text(i, QStringLiteral("paxname")), QLatin1String(shown[n - 1 - i])) << i;
        EXPECT_EQ(s.text(i, QStringLiteral("docnox")), QStringLiteral("D%1").arg(i + 1)) << i;
    }
}

TEST_F(StatementTest, NoCurrencyIsRefusedAndNoPartyShowsNothing)
{
    statements::Request r = request(15, QString(), D(1, 2), D(28, 2));
    auto o = statements::computed(ctx, statements::vendorLedger(), r);
    ASSERT_TRUE(o.refused());
    EXPECT_EQ(o.message, QStringLiteral("يجب تحديد نوع العملة"));
    r = request(15, QStringLiteral("LYD"), D(1, 2), D(28, 2));
    r.party.clear();
    o = statements::computed(ctx, statements::customerLedger(), r);
    ASSERT_TRUE(o.refused());
    EXPECT_TRUE(o.message.isEmpty());
}

TEST_F(StatementTest, SalesByPayTypeComeFromTheStatementsOwnLines)
{
    exec(QStringLiteral("INSERT INTO foreigntrans (sn, paytype) VALUES (501, 0), (502, 1)"));
    customerRow(15, {1, D(2, 2), "100", "0"});
    customerRow(15, {2, D(3, 2), "40", "0"});
    customerRow(15, {3, D(4, 2), "0", "10", "LYD", 1, false, false, 0, "1.5"});
    customerRow(15, {4, D(5, 2), "0", "25", "LYD", 4});
    exec(QStringLiteral("UPDATE agentmove SET usn = 501 WHERE sn IN (1, 3)"));
    exec(QStringLiteral("UPDATE agentmove SET usn = 502 WHERE sn = 2"));
    const auto sums = statements::salesByPayType(
        show(statements::customerLedger(), request(15, QStringLiteral("LYD"), D(1, 2), D(28, 2))));
    ASSERT_EQ(sums.size(), 2);
    EXPECT_EQ(sums[0].payType, QStringLiteral("آجل"));
    EXPECT_EQ(sums[0].debit, M("40"));
    EXPECT_EQ(sums[1].payType, QStringLiteral("نقدا"));
    EXPECT_EQ(sums[1].debit, M("100"));
    EXPECT_EQ(sums[1].credit, M("11.5"));
}

} // namespace
