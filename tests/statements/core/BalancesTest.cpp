// The balance lists against the statements they summarise, their combined
// conditions, the last payment, the opening balances, the debts above their
// limit, the carry-forward into a second company database (refused twice,
// replaced on request, all or nothing) and the reminder's checks and letter.
#include "statements/core/Balances.h"
#include "statements/core/Ledgers.h"
#include "statements/core/Statement.h"
#include "statements/core/StoredBalances.h"
#include "shell/core/Audit.h"

#include "support/CoreContext.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using money::Amount;
using statements::BalanceCondition;
using statements::BalanceQuery;
using statements::PartyBalance;

namespace {

// Amounts are written as decimal text so that values such as 120.5 never pass through a binary
// floating-point number.
Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }
QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

// Tests write parties, ledger rows and receipts with customer(), move() and receipt(), then ask
// for lists through the shared ctx. The main check is that a list agrees with closing(), which
// gets the same figure from the statement of a single party. Balances are credit minus debit, so a
// customer who owes has a negative one.
class BalancesTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("bal")); }
    void SetUp() override { db->reset(); }

    // The account number is "41" followed by the id, so customer 15 has 4115. move() builds it in
    // the same way, and the two must stay in step for a row to belong to its customer.
    static void customer(int id, const char* name, int notClient = 0, const char* limit = "0", int group = 0,
                         const char* email = "")
    {
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient, maxdebit, groupid, email) "
                            "VALUES ('%1', '%2', '41%1', %3, %4, %5, '%6')")
                 .arg(id)
                 .arg(QString::fromUtf8(name))
                 .arg(notClient)
                 .arg(QLatin1String(limit))
                 .arg(group)
                 .arg(QLatin1String(email)));
    }
    // A customer-ledger row: local columns in LYD, the row's own in any other.
    static void move(int id, QDate date, const char* debit, const char* credit, const char* curr = "LYD",
                     const char* extra = "0", int code = 1, int held = 0, int refund = 0)
    {
        // A foreign row has 0 in the local columns, so a sum over the wrong pair shows up as a
        // missing amount. The amount column is debit minus credit in the row's own currency: a USD
        // debit of 30 gives xdebit 30 and amount 30.
        const bool local = QLatin1String(curr) == QLatin1String("LYD");
        exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Debit, Credit, xdebit, xcredit, amount, "
                            "extracomm, xcurr, srvcode, chqflg, RFstatus, Status, Docno) VALUES (%1, '41%1', '%2', %3, "
                            "%4, %5, %6, %7, %8, '%9', %10, %11, %12, 'NW', 'D')")
                 .arg(id)
                 .arg(date.toString(Qt::ISODate))
                 .arg(local ? debit : "0", local ? credit : "0", local ? "0" : debit, local ? "0" : credit)
                 .arg((M(debit) - M(credit)).toString(), QLatin1String(extra), QLatin1String(curr))
                 .arg(code)
                 .arg(held)
                 .arg(refund));
    }
    // A receipt to `id`: a customer's (servcode 4), or a vendor's (16) or
    // another account's (0) whose code or number has the same digits.
    static void receipt(int id, QDate date, const char* curr = "LYD", const char* status = "NW",
                        const char* servcode = "4")
    {
        // The currency argument goes to toxcurr while xcurr stays LYD, so a test that passes USD
        // checks that the payment is matched by toxcurr. Likewise srvcode is fixed at 4 and only
        // servcode varies.
        exec(QStringLiteral("INSERT INTO receipt (toacc, xcurr, toxcurr, xdate, xstatus, srvcode, servcode) "
                            "VALUES ('%1', 'LYD', '%2', '%3', '%4', 4, '%5')")
                 .arg(id)
                 .arg(QLatin1String(curr), date.toString(Qt::ISODate), QLatin1String(status),
                      QLatin1String(servcode)));
    }
    static BalanceQuery upTo(QDate to, const char* curr = "LYD")
    {
        // Only the currency and the last day are set; the remaining fields keep their defaults
        // until a test changes them.
        BalanceQuery q;
        q.currency = QLatin1String(curr);
        q.to = to;
        return q;
    }
    static QVector<PartyBalance> list(const BalanceQuery& q)
    {
        auto o = statements::customerBalances(ctx, q);
        // ASSERT_ macros need a function that returns void, so a failure here is reported and the
        // numbers are returned anyway. Callers therefore check the ids or the size before they
        // index.
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        return o.numbers;
    }
    // The list's order is kept, so comparing the ids also checks the sorting.
    static QStringList ids(const QVector<PartyBalance>& rows)
    {
        QStringList out;
        for (const PartyBalance& p : rows)
            out << QString::number(p.party);
        return out;
    }
    static Amount closing(const statements::Descriptor& d, qint64 party, const QString& curr, QDate to)
    {
        statements::Request r;
        r.party = QString::number(party);
        r.currency = curr;
        // The period starts long before the earliest row that these tests insert, so the closing
        // figure covers the party's whole history up to the given day.
        r.from = D(1, 1, 2000);
        r.to = to;
        // amountsFor() picks the amounts that suit the currency; a USD closing must come from the
        // row's own columns, not from the local ones.
        r.amounts = statements::amountsFor(ctx, curr);
        auto o = statements::computed(ctx, d, r);
        EXPECT_TRUE(o.saved());
        return o.numbers.closing();
    }
};

TEST_F(BalancesTest, BalancesEqualTheStatementsClosing)
{
    customer(15, "زهرة");
    customer(17, "داخلي", 1);
    // Up to 31 March two rows count: the debit of 300, and the credit of 100 with its extra 5
    // added to the credit side. That gives 105 - 300 = -195; the other LYD rows of this customer
    // are each left out for a different reason.
    move(15, D(10, 1), "300", "0");
    move(15, D(12, 2), "0", "100", "LYD", "5");
    move(15, D(13, 2), "50", "0", "LYD", "0", 1, 1);     // a held cheque: never counted
    move(15, D(14, 2), "70", "0", "LYD", "0", 1, 0, 1);  // a refund awaiting approval
    move(15, D(15, 2), "40", "0", "LYD", "0", 9);        // a carried settlement difference
    move(15, D(1, 4), "1000", "0");                      // after the day
    move(15, D(5, 1), "30", "0", "USD");
    // Customer 17 has a real debt of 80, so its absence from the first list is due to the
    // isnotclient mark and not to an empty ledger.
    move(17, D(10, 1), "80", "0");

    const QVector<PartyBalance> rows = list(upTo(D(31, 3)));
    // This has to stop the test on a mismatch, because rows[0] is read next.
    ASSERT_EQ(ids(rows), QStringList{"15"});
    EXPECT_EQ(rows[0].balance, M("-195"));
    EXPECT_EQ(rows[0].debit, M("300"));
    EXPECT_EQ(rows[0].credit, M("105"));
    EXPECT_EQ(rows[0].balance, closing(statements::customerLedger(), 15, QStringLiteral("LYD"), D(31, 3)));

    // The all-parties list has the party that is not a client.
    BalanceQuery all = upTo(D(31, 3));
    all.allParties = true;
    // The order follows the balance upwards: -195 for 15 comes before -80 for 17.
    EXPECT_EQ(ids(list(all)), (QStringList{"15", "17"}));
    // A foreign list counts the row's own columns.
    const QVector<PartyBalance> usd = list(upTo(D(31, 3), "USD"));
    ASSERT_EQ(usd.size(), 1);
    EXPECT_EQ(usd[0].balance, M("-30"));
    EXPECT_EQ(usd[0].balance, closing(statements::customerLedger(), 15, QStringLiteral("USD"), D(31, 3)));
    // Movement: both ends of the period count.
    BalanceQuery period = upTo(D(12, 2));
    // The two rows that count lie exactly on the first and the last day. Dropping the first day
    // would give 105, dropping the last one -300.
    period.movement = true;
    period.from = D(10, 1);
    EXPECT_EQ(list(period)[0].balance, M("-195"));

    exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (7, 'مزود', 2101007)"));
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xcurr, srvstype) VALUES "
                        "(2101007, '2026-01-05', 0, 1000, 'LYD', 1), (2101007, '2026-01-20', 400, 0, 'LYD', 5), "
                        "(2101007, '2026-02-05', 0, 200, 'LYD', 1)"));
    statements::VendorBalanceQuery vq;
    vq.currency = QStringLiteral("LYD");
    // With 31 January as the last day the balance is 1000 - 400 = 600; the credit of 200 on 5
    // February is too late.
    vq.to = D(31, 1);
    auto v = statements::vendorBalances(ctx, vq);
    ASSERT_TRUE(v.saved());
    ASSERT_EQ(v.numbers.size(), 1);
    EXPECT_EQ(v.numbers[0].balance, M("600"));
    EXPECT_EQ(v.numbers[0].code, QStringLiteral("7"));
    EXPECT_EQ(v.numbers[0].balance, closing(statements::vendorLedger(), 2101007, QStringLiteral("LYD"), D(31, 1)));
    // The account 2101007 does not begin with 2102, so the same query now finds nobody.
    vq.groupPrefix = QStringLiteral("2102");
    EXPECT_TRUE(statements::vendorBalances(ctx, vq).numbers.isEmpty());

    // Two more vendor codes keep the same account under other spellings of
    // its number: the account is listed once, by the lowest code.
    exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (9, 'تاسع', '02101007'), "
                        "(3, 'ثالث', '002101007')"));
    // The prefix set for the check above would otherwise still empty the list.
    vq.groupPrefix.clear();
    v = statements::vendorBalances(ctx, vq);
    ASSERT_EQ(v.numbers.size(), 1);
    EXPECT_EQ(v.numbers[0].code, QStringLiteral("3"));
    EXPECT_EQ(v.numbers[0].name, QStringLiteral("ثالث"));
    EXPECT_EQ(v.numbers[0].party, 2101007);
    // Three vendor rows now match the same ledger lines, and the sum must still be 600, not
    // multiplied by the number of matches.
    EXPECT_EQ(v.numbers[0].balance, M("600"));

    EXPECT_TRUE(statements::customerBalances(ctx, upTo(D(31, 3), "")).refused());
}

// A ledger whose parties lie far apart is read in slices of party numbers,
// each on its own connection: the list is the one a single read gives, in
// its order (balance, then party), each party's figures whole.
TEST_F(BalancesTest, ALineWithoutARefundMarkCountsInTheStatementAndTheBalances)
{
    // A database of an earlier version keeps the refund mark nullable and
    // lines without one: such a line is no refund awaiting approval.
    struct NullableMark {
        // The change is made to the table itself, in a database that the other tests of this suite
        // share, so it is tied to an object whose destructor undoes it. That also covers an early
        // return from a failed ASSERT_.
        NullableMark() { exec(QStringLiteral("ALTER TABLE agentmove MODIFY COLUMN RFstatus INT NULL")); }
        ~NullableMark()
        {
            // The nulls must be replaced first, since a column that still holds them cannot be
            // turned into NOT NULL cleanly.
            exec(QStringLiteral("UPDATE agentmove SET RFstatus = 0 WHERE RFstatus IS NULL"));
            exec(QStringLiteral("ALTER TABLE agentmove MODIFY COLUMN RFstatus INT NOT NULL DEFAULT 0"));
        }
    } nullable;
    customer(15, "زهرة");
    move(15, D(10, 1), "300", "0");
    move(15, D(12, 2), "0", "100");
    move(15, D(14, 2), "70", "0", "LYD", "0", 1, 0, 1);  // a refund awaiting approval
    // Only the second row has a credit of 100, so exactly one line loses its mark; the assertion
    // below makes sure that this really happened.
    exec(QStringLiteral("UPDATE agentmove SET RFstatus = NULL WHERE Credit = 100"));
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE RFstatus IS NULL")), QStringList{"1"});

    const QVector<PartyBalance> listed = list(upTo(D(31, 3)));
    ASSERT_EQ(ids(listed), QStringList{"15"});
    // The result is 100 - 300 = -200. In SQL a comparison with NULL is not true, so a plain test
    // for RFstatus = 0 would drop the credit and give -300. The refund of 70 still stays out.
    EXPECT_EQ(listed[0].balance, M("-200"));
    EXPECT_EQ(listed[0].credit, M("100"));
    EXPECT_EQ(closing(statements::customerLedger(), 15, QStringLiteral("LYD"), D(31, 3)), M("-200"));
    // The stored balances the repair writes count it too.
    statements::repairStoredBalances(ctx, statements::customerLedger(), 15, statements::View::All);
    // The stored balance runs row by row: -300 after the debit of January, then -200 on the line
    // without a mark.
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance FROM agentmove WHERE RFstatus IS NULL")), QStringList{"-200.0000"});
}

TEST_F(BalancesTest, ASlicedListIsTheWholeList)
{
    // The numbers range from 3 to 9999 with wide gaps, and 2501 and 2502 are neighbours with equal
    // debits, which makes them the tie that the order by party has to settle.
    const int parties[] = {3, 2501, 2502, 5000, 7777, 9999};
    const char* debits[] = {"100", "40", "40", "10", "300", "0"};
    for (int k = 0; k < 6; ++k) {
        customer(parties[k], "جهة");
        move(parties[k], D(10, 1), debits[k], "0");
        // The credit side of each party is 25 + 5 = 30, so the balances are -70, -10, -10, 20,
        // -270 and 30 in the order of the array. Sorted upwards that is 7777, 3, 2501, 2502, 5000,
        // 9999.
        move(parties[k], D(11, 1), "0", "25", "LYD", "5");
        move(parties[k], D(12, 1), "7", "0", "LYD", "0", 1, 1);  // held: never counted
    }
    const QVector<PartyBalance> rows = list(upTo(D(31, 3)));
    EXPECT_EQ(ids(rows), (QStringList{"7777", "3", "2501", "2502", "5000", "9999"}));
    for (const PartyBalance& p : rows)
        EXPECT_EQ(p.balance, closing(statements::customerLedger(), p.party, QStringLiteral("LYD"), D(31, 3))) << p.party;
    BalanceQuery above = upTo(D(31, 3));
    // Debts of 270 and 70 pass the limit of 20. The two debts of 10 are too small, and 5000 has a
    // balance of 20 in its favour, which is no debt.
    above.condition = BalanceCondition::DebitAbove;
    above.amount = M("20");
    EXPECT_EQ(ids(list(above)), (QStringList{"7777", "3"}));

    // Accounts run from 2100003 to 2109999 with codes 1 to 6, and the credit inserted below is 100
    // + code. Balances of 101 to 106 thus rise together with the account numbers, so one index can
    // follow both.
    for (int k = 0; k < 6; ++k)
        exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (%1, 'مزود', %2)")
                 .arg(k + 1)
                 .arg(2100000 + parties[k]));
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xcurr, srvstype) "
                        "SELECT GLaccno, '2026-01-05', 0, 100 + code, 'LYD', 1 FROM vendors"));
    statements::VendorBalanceQuery vq;
    vq.currency = QStringLiteral("LYD");
    auto v = statements::vendorBalances(ctx, vq);
    ASSERT_TRUE(v.saved());
    ASSERT_EQ(v.numbers.size(), 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v.numbers[k].party, 2100000 + parties[k]);
        EXPECT_EQ(v.numbers[k].balance, Amount::fromInt(101 + k));
    }
}

// The balance sums read a whole ledger; they stay a read of one index only
// while that index holds every column they name: the party, currency and
// date, both sides of the local and the foreign line value and every
// condition of the view of all lines. A column added to the sums or the
// exclusions must go into the index too. Loading the script again changes
// nothing, and the narrower currency indexes it replaces are gone.
TEST_F(BalancesTest, TheBalanceIndexHoldsEveryColumnTheSumsRead)
{
    vtest::loadScript(db->name(), QStringLiteral("company/98-balance-index.sql"));
    const struct {
        const statements::Descriptor& ledger;
        const char* index;
    } ledgers[] = {{statements::customerLedger(), "ix_agentmove_balances"},
                   {statements::vendorLedger(), "ix_vendorstatment_balances"}};
    // This takes the column name after the alias a, for example Credit from a.Credit. A column
    // written without that alias is not found, so the ones that the fragments may not name are put
    // into the list by hand below.
    const QRegularExpression column(QStringLiteral("\\ba\\.(\\w+)"));
    for (const auto& l : ledgers) {
        const statements::Descriptor& d = l.ledger;
        QStringList read{d.party, QStringLiteral("xcurr"), QStringLiteral("xdate")};
        // The fragments are joined with spaces so that the end of one and the start of the next
        // cannot run together into a single word.
        const QString sql = QStringList{d.local.credit, d.local.debit, d.foreign.credit, d.foreign.debit,
                                        d.conditions(statements::View::All).join(QLatin1Char(' '))}
                                .join(QLatin1Char(' '));
        for (const QRegularExpressionMatch& m : column.globalMatch(sql))
            read << m.captured(1);
        // Names are lowered here and again when compared, because the descriptors and the schema
        // may differ in case.
        const QStringList indexed = rows(QStringLiteral("SELECT lower(column_name) FROM information_schema.statistics "
                                                        "WHERE table_schema = database() AND table_name = '%1' AND "
                                                        "index_name = '%2' ORDER BY seq_in_index")
                                             .arg(d.table, QLatin1String(l.index)));
        // A missing index gives an empty list; stopping here names the index instead of reporting
        // every column as lacking.
        ASSERT_FALSE(indexed.isEmpty()) << l.index;
        for (const QString& c : read)
            EXPECT_TRUE(indexed.contains(c.toLower())) << l.index << " lacks " << c.toStdString();
        // The order matters as well as the content: an index is searched from its leftmost
        // columns, so the currency comes first and the party second, which allows a read of one
        // currency over a range of parties.
        EXPECT_EQ(indexed.mid(0, 2), (QStringList{QStringLiteral("xcurr"), d.party.toLower()})) << l.index;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM information_schema.statistics WHERE table_schema = database() "
                                  "AND index_name IN ('ix_agentmove_currency', 'ix_vendorstatment_currency')")),
              QStringList{QStringLiteral("0")});
}

TEST_F(BalancesTest, ConditionsCombine)
{
    // 1: owes 300, paid in January; 2: owes 300, paid in March; 3: owes 50,
    // paid in January; 4: in credit; 5 owes 500, its only receipts voided or
    // in another currency or after the day (or a vendor's and another
    // account's receipt under its digits).
    for (int id = 1; id <= 5; ++id)
        customer(id, "c");
    // The balances are -300, -300, -50, 300 and -500 for customers 1 to 5.
    move(1, D(1, 1), "300", "0");
    move(2, D(1, 1), "300", "0");
    move(3, D(1, 1), "50", "0");
    move(4, D(1, 1), "0", "300");
    move(5, D(1, 1), "500", "0");
    receipt(1, D(15, 1));
    receipt(2, D(15, 1));
    // The later receipt decides: with a payment on 5 March, customer 2 is not among those last
    // paid before 1 March, in spite of the one in January.
    receipt(2, D(5, 3));
    receipt(3, D(20, 1));
    receipt(4, D(20, 1));
    receipt(5, D(10, 1));
    receipt(5, D(10, 3), "LYD", "VO");
    receipt(5, D(11, 3), "USD");
    receipt(5, D(1, 5));
    receipt(5, D(20, 2), "LYD", "NW", "16");
    receipt(5, D(21, 2), "LYD", "NW", "0");

    BalanceQuery q = upTo(D(31, 3));
    q.lastPaymentBefore = D(1, 3);
    q.condition = BalanceCondition::DebitAbove;
    q.amount = M("100");
    const QVector<PartyBalance> rows = list(q);
    // Customer 3 owes too little, customer 4 owes nothing and customer 2 paid too recently. The
    // larger debt comes first.
    EXPECT_EQ(ids(rows), (QStringList{"5", "1"}));
    // This date shows which receipts were ignored. Counting the voided, USD or May receipt would
    // have removed customer 5 from the list, while counting one of the two February receipts would
    // have kept it but with a later date.
    EXPECT_EQ(rows[0].lastPayment, D(10, 1));

    struct Case {
        BalanceCondition condition;
        const char* amount;
        QStringList expected;
    };
    // The cases start from q and so keep its payment condition, which is why customer 2 appears in
    // none of them. The limit itself is excluded: customer 1 owes exactly 300 and is not above
    // 300.
    const QList<Case> cases{
        {BalanceCondition::CreditAbove, "100", {"4"}},
        {BalanceCondition::DebitAbove, "300", {"5"}},
        {BalanceCondition::Zero, "0", {}},
        {BalanceCondition::NonZero, "0", {"5", "1", "3", "4"}},
    };
    for (const Case& c : cases) {
        BalanceQuery x = q;
        x.condition = c.condition;
        x.amount = M(c.amount);
        EXPECT_EQ(ids(list(x)), c.expected) << int(c.condition);
    }
    // Groups: none ticked lists nobody.
    BalanceQuery g = upTo(D(31, 3));
    // An empty list differs from a field left alone: the other queries never set groups and are
    // not restricted by it.
    g.groups = QList<int>{};
    EXPECT_TRUE(list(g).isEmpty());

    // Text that is not a number is refused rather than read as zero, which would quietly change
    // what the condition selects.
    EXPECT_TRUE(statements::balanceAmount(QStringLiteral("abc")).refused());
    EXPECT_EQ(statements::balanceAmount(QStringLiteral("100.5")).numbers, M("100.5"));
}

TEST_F(BalancesTest, OpeningBalancesAreSummed)
{
    customer(15, "c");
    // Code 22 marks the opening lines. The 999 below has the default code 1 and must not be
    // counted, and the two sides stay apart as 100 and 30 instead of being netted to 70.
    move(15, D(1, 1), "100", "0", "LYD", "0", 22);
    move(15, D(1, 1), "0", "30", "LYD", "0", 22);
    move(15, D(2, 1), "999", "0");
    auto o = statements::openingBalances(ctx, QStringLiteral("LYD"), QString());
    ASSERT_TRUE(o.saved());
    ASSERT_EQ(o.numbers.size(), 1);
    EXPECT_EQ(o.numbers[0].debit, M("100"));
    EXPECT_EQ(o.numbers[0].credit, M("30"));
}

TEST_F(BalancesTest, DebtsOverTheirLimit)
{
    customer(1, "over", 0, "1000");
    customer(2, "under", 0, "1000");
    customer(3, "credit", 0, "1000");
    customer(4, "no limit", 0, "0");
    customer(5, "foreign", 0, "100");
    // Only customer 1 qualifies: 1200 - 1000 = 200 over the limit. Customer 2 is below it, 3 is in
    // credit, 4 has limit 0, which means none, and 5 owes in USD, which is not held against the
    // limit.
    move(1, D(1, 1), "1200", "0");
    move(2, D(1, 1), "800", "0");
    move(3, D(1, 1), "0", "5000");
    move(4, D(1, 1), "9000", "0");
    move(5, D(1, 1), "900", "0", "USD");
    move(1, D(2, 2), "5000", "0");  // after the day
    const auto rows = statements::debtsOverLimit(ctx, D(31, 1));
    // The later debit of 5000 would raise the debt to 6200 if the day were ignored.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].party, 1);
    EXPECT_EQ(rows[0].debt, M("1200"));
    EXPECT_EQ(rows[0].limit, M("1000"));
    EXPECT_EQ(rows[0].excess, M("200"));
}

// The suite adds a second company database, target, that lives as long as the suite and is emptied
// before each test. ctx stays on the source database; target is read through targetRows() or a
// connection of its own.
class CarryTest : public BalancesTest {
protected:
    static void SetUpTestSuite()
    {
        // A static function of this name hides the base one, so the base setup has to be called
        // explicitly. Teardown runs in the reverse order.
        BalancesTest::SetUpTestSuite();
        target = new vtest::TempDatabase(vtest::TempDatabase::Company, QStringLiteral("balto"));
    }
    static void TearDownTestSuite()
    {
        delete target;
        target = nullptr;
        BalancesTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        BalancesTest::SetUp();
        target->reset();
        // The carry refuses anyone without this right. TearDown() takes it away again because ctx
        // is shared with tests that do not expect it.
        ctx.rights.IsVantoroAdmin = true;
    }
    void TearDown() override { ctx.rights.IsVantoroAdmin = false; }
    static QStringList targetRows(const QString& sql) { return vtest::rows(target->name(), sql, QStringLiteral("NULL")); }
    static core::Outcome<statements::Carried> carry(const BalanceQuery& q, bool replace = true)
    {
        // The outcome asks only when the target already holds lines to replace. A first carry is
        // returned as it is, and a repeated one is answered with `replace`, which is yes by
        // default.
        auto o = statements::carryCustomers(ctx, target->name(), q);
        if (o.asking())
            o = o.answer(replace);
        return o;
    }
    static inline vtest::TempDatabase* target = nullptr;
};

TEST_F(CarryTest, CarriesEachBalanceOnceInOneTransaction)
{
    customer(15, "c");
    customer(16, "d");
    customer(17, "e", 1);
    // The LYD carry has three rows: a credit of 120.5 and debits of 250 + 10 = 260. Customer 17 is
    // among them although it is not a client. The USD row belongs to a separate carry.
    move(15, D(1, 12, 2023), "0", "120.5");
    move(16, D(1, 12, 2023), "250", "0");
    move(17, D(1, 12, 2023), "10", "0");
    move(16, D(1, 12, 2023), "0", "40", "USD");

    auto o = carry(upTo(D(31, 12, 2023)));
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.numbers.rows, 3);
    EXPECT_EQ(o.numbers.credit, M("120.5"));
    EXPECT_EQ(o.numbers.debit, M("260"));
    // The opening line is dated the day after the last day of the query, so 31 December 2023
    // becomes 1 January 2024.
    EXPECT_EQ(targetRows(QStringLiteral("SELECT agentid, XDate, Docno, Credit, Debit, grandtot, srvcode, Remarks FROM "
                                        "agentmove WHERE agentid = 15")),
              QStringList{QStringLiteral("15|2024-01-01|22|120.5000|0.0000|120.5000|22|رصيد افتتاحي")});
    // This is saved without a question although LYD lines are already there, so the check for
    // existing lines goes by currency.
    ASSERT_TRUE(statements::carryCustomers(ctx, target->name(), upTo(D(31, 12, 2023), "USD")).saved());

    // Each party's balance in the target is what it was here.
    vtest::exec(target->name(), QStringLiteral("INSERT INTO agencies SELECT * FROM %1.agencies").arg(db->name()));
    {
        // The block closes this second connection before the target is written to again below.
        vdb::Connection c;
        vtest::configure(c, target->name());
        core::Context t = vtest::coreContext(c);
        for (const char* curr : {"LYD", "USD"}) {
            auto before = statements::customerBalances(ctx, [&] { auto q = upTo(D(31, 12, 2023), curr); q.allParties = true; return q; }());
            // The day is one later than in the source query, because the opening lines are dated 1
            // January 2024 and a list up to 31 December would miss them.
            auto after = statements::customerBalances(t, [&] { auto q = upTo(D(1, 1, 2024), curr); q.allParties = true; return q; }());
            ASSERT_EQ(before.numbers.size(), after.numbers.size()) << curr;
            for (int i = 0; i < before.numbers.size(); ++i) {
                EXPECT_EQ(before.numbers[i].party, after.numbers[i].party);
                EXPECT_EQ(before.numbers[i].balance, after.numbers[i].balance) << curr;
            }
        }
    }

    // Again: asked, and refused when the answer is no; replaced on yes.
    auto again = statements::carryCustomers(ctx, target->name(), upTo(D(31, 12, 2023)));
    ASSERT_TRUE(again.asking());
    EXPECT_TRUE(again.answer(false).refused());
    // The refused answer leaves the three LYD lines in place, neither removed nor doubled.
    EXPECT_EQ(targetRows(QStringLiteral("SELECT count(*) FROM agentmove WHERE xcurr = 'LYD'")), QStringList{"3"});
    auto replaced = again.answer(true);
    ASSERT_TRUE(replaced.saved());
    // Only the lines of the same currency are replaced: three in LYD, while the USD line below is
    // still there.
    EXPECT_EQ(replaced.numbers.replaced, 3);
    EXPECT_EQ(targetRows(QStringLiteral("SELECT count(*) FROM agentmove WHERE agentid = 15")), QStringList{"1"});
    EXPECT_EQ(targetRows(QStringLiteral("SELECT count(*) FROM agentmove WHERE xcurr = 'USD'")), QStringList{"1"});

    // A failure midway leaves the target as it was.
    const QStringList kept = targetRows(QStringLiteral("SELECT sn, agentid, Credit, Debit FROM agentmove ORDER BY sn"));
    // The signal makes the insert for customer 16 fail with a database error. The saved list
    // includes sn, so it also tells the old rows from new ones with equal amounts.
    vtest::exec(target->name(), QStringLiteral("CREATE TRIGGER fail_carry BEFORE INSERT ON agentmove FOR EACH ROW "
                                               "BEGIN IF NEW.agentid = 16 THEN SIGNAL SQLSTATE '45000' SET "
                                               "MESSAGE_TEXT = 'refused'; END IF; END"));
    // The helper answers yes, so the failure strikes during a replacement, and it comes out as an
    // exception, not as a refusal.
    EXPECT_ANY_THROW(carry(upTo(D(31, 12, 2023))));
    // The trigger is dropped before the last check, since the database goes on being used by the
    // rest of the suite.
    vtest::exec(target->name(), QStringLiteral("DROP TRIGGER fail_carry"));
    EXPECT_EQ(targetRows(QStringLiteral("SELECT sn, agentid, Credit, Debit FROM agentmove ORDER BY sn")), kept);
}

TEST_F(CarryTest, RefusesAnythingButAnotherCompanyDatabase)
{
    customer(15, "c");
    move(15, D(1, 12, 2023), "0", "10");
    // The three names fail for different reasons: the source database itself, a schema that exists
    // but is no company database, and a text that is not a plain database name.
    EXPECT_TRUE(statements::carryCustomers(ctx, db->name(), upTo(D(31, 12, 2023))).refused());
    EXPECT_TRUE(statements::carryCustomers(ctx, QStringLiteral("information_schema"), upTo(D(31, 12, 2023))).refused());
    EXPECT_TRUE(statements::carryCustomers(ctx, QStringLiteral("x; drop"), upTo(D(31, 12, 2023))).refused());
    EXPECT_TRUE(statements::carryCustomers(ctx, target->name(), upTo(D(31, 12, 2023), "")).refused());
}

// The carry-forward opens another company's books: the program's
// administrator's alone, whichever ledger, refused to anyone else before
// anything reaches the target; his carry leaves its audit row in the
// target's trail, with the rows it wrote.
TEST_F(CarryTest, OnlyTheAdministratorCarriesAndTheTargetsTrailSaysSo)
{
    customer(15, "c");
    move(15, D(1, 12, 2023), "0", "10");
    exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (7, 'v', 2101007)"));
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xcurr, srvstype) VALUES "
                        "(2101007, '2023-05-05', 250, 0, 'LYD', 5)"));
    statements::VendorBalanceQuery vq;
    vq.currency = QStringLiteral("LYD");
    // One row with three counts shows at a glance whether a ledger line or an audit row was
    // written.
    const auto targetBooks = [] {
        return targetRows(QStringLiteral("SELECT (SELECT COUNT(*) FROM agentmove), (SELECT COUNT(*) FROM "
                                         "vendorstatment), (SELECT COUNT(*) FROM traceop)"));
    };
    const struct {
        const char* name;
        std::function<core::Outcome<statements::Carried>()> carry;
        const char* trail;
    } cases[] = {
        {"customers", [] { return carry(upTo(D(31, 12, 2023))); }, "عملاء من "},
        {"vendors", [&] { return statements::carryVendors(ctx, target->name(), vq, D(31, 12, 2023)); },
         "مزودين من "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same target, so without this the second would find the lines and the
        // audit row of the first.
        target->reset();
        // SetUp() grants the right, so it is withdrawn here for the refusal and granted again
        // below for the same call.
        ctx.rights.IsVantoroAdmin = false;
        const auto refused = c.carry();
        EXPECT_TRUE(refused.refused());
        EXPECT_EQ(refused.message, QStringLiteral("Should be Vantoro admin"));
        EXPECT_EQ(targetBooks(), QStringList{"0|0|0"});

        ctx.rights.IsVantoroAdmin = true;
        ASSERT_TRUE(c.carry().saved());
        // The details are the prefix and the source database's name, cut to 45 characters, so the
        // expected text is cut in the same way. The last field is 1 because each ledger has one
        // balance to carry.
        EXPECT_EQ(targetRows(QStringLiteral("SELECT Operation, details, more1, more2 FROM traceop")),
                  QStringList{QStringLiteral("ترحيل الارصدة الافتتاحية|") +
                              core::leftChars(QString::fromUtf8(c.trail) + db->name(), 45) + QStringLiteral("|LYD|1")});
    }
}

TEST_F(CarryTest, VendorsCarrySignedBalances)
{
    exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (7, 'v', 2101007), (8, 'w', 2101008)"));
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xcurr, srvstype) VALUES "
                        "(2101007, '2023-05-05', 250, 0, 'LYD', 5), (2101008, '2023-05-05', 0, 90, 'LYD', 1)"));
    statements::VendorBalanceQuery vq;
    vq.currency = QStringLiteral("LYD");
    // Vendors take the closing day as a separate argument. A balance of -250 becomes a debit of
    // 250 and one of 90 a credit of 90, while amount keeps the sign.
    auto o = statements::carryVendors(ctx, target->name(), vq, D(31, 12, 2023));
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(targetRows(QStringLiteral("SELECT vendorid, XDate, Debit, Credit, amount, srvstype FROM vendorstatment "
                                        "ORDER BY vendorid")),
              (QStringList{QStringLiteral("2101007|2024-01-01|250.0000|0.0000|-250.0000|22"),
                           QStringLiteral("2101008|2024-01-01|0.0000|90.0000|90.0000|22")}));
}

TEST_F(BalancesTest, RemindersGoOnlyToDebtorsWithAnAddressInTheLocalCurrency)
{
    PartyBalance p;
    p.name = QStringLiteral("زهرة");
    p.email = QStringLiteral("a@b.ly");
    p.currency = QStringLiteral("LYD");
    // The negative balance makes this a debtor. Each variation below copies p and changes a single
    // field, so its refusal can have only that cause.
    p.balance = M("-1500.5");
    EXPECT_TRUE(statements::reminderAllowed(ctx, p).saved());
    PartyBalance none = p;
    none.email.clear();
    EXPECT_EQ(statements::reminderAllowed(ctx, none).message, QStringLiteral("لايوجد بريد الكتروني صحيح للعميل زهرة"));
    PartyBalance credit = p;
    credit.balance = M("10");
    EXPECT_TRUE(statements::reminderAllowed(ctx, credit).refused());
    PartyBalance usd = p;
    usd.currency = QStringLiteral("USD");
    EXPECT_TRUE(statements::reminderAllowed(ctx, usd).refused());

    const QString letter = statements::reminderLetter(p.name, QStringLiteral("مكتب"), p.balance, QStringLiteral("كلمات"));
    // The expected breaks are \n followed by \r, in that order; the letter's text must match them
    // exactly, as it must the double spaces around the amount, which is printed with its minus
    // sign.
    EXPECT_TRUE(letter.startsWith(QStringLiteral("السادة: زهرة\n\r\n\r")));
    EXPECT_TRUE(letter.contains(QStringLiteral("قد بلغت  -1500.5  كلمات\n\r\n\r")));
}

} // namespace
