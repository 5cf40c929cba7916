// The parties' movement for a period: customers in the local currency
// (the rows the statements leave out are left out, a row without a service
// code is kept), customers in another currency (every customer with a row
// in the period, credits as negative amounts, held cheques left out),
// vendors (in another currency by their own amounts), and the agreement
// with the balance list: the balance the day before the period, plus the
// period's credit less its debit, is the balance at its end.
#include "reports/core/PartiesMovement.h"
#include "statements/core/Balances.h"

#include "support/CoreContext.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

#include <QHash>

using money::Amount;
using reports::MovementParties;
using reports::MovementRequest;

namespace {

Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }

class PartiesMovementTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pmov"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES "
                            "('15', 'شركة النور', '1130015'), ('16', 'شركة الأفق', '1130016'), "
                            "('17', 'شركة الواحة', '1130017')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (5, 'مزود', 2101005), "
                            "(6, 'مزود آخر', 2101006)"));
        db->keepRows();
    }
    void SetUp() override { db->reset(); }

    struct Row {
        int customer;
        const char* date;
        const char* debit;
        const char* credit;
        const char* curr = "LYD";
        const char* code = "1";   // srvcode; "NULL" for none
        int refund = 0;           // RFstatus 1: awaiting approval
        int held = 0;             // chqflg
        const char* extra = "0";  // extracomm
    };
    // A customer-ledger row: the local columns in LYD, the row's own and the
    // signed amount in any other currency.
    static void move(const Row& r)
    {
        const bool local = QLatin1String(r.curr) == QLatin1String("LYD");
        exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Debit, Credit, xdebit, xcredit, amount, extracomm, "
                            "xcurr, srvcode, RFstatus, chqflg, Status) VALUES (%1, '%2', %3, %4, %5, %6, %7, %8, '%9', "
                            "%10, %11, %12, 'NW')")
                 .arg(r.customer)
                 .arg(QLatin1String(r.date), QLatin1String(local ? r.debit : "0"),
                      QLatin1String(local ? r.credit : "0"), QLatin1String(local ? "0" : r.debit),
                      QLatin1String(local ? "0" : r.credit), (M(r.debit) - M(r.credit)).toString(),
                      QLatin1String(r.extra), QLatin1String(r.curr))
                 .arg(QLatin1String(r.code))
                 .arg(r.refund)
                 .arg(r.held));
    }
    static reports::Movement movement(const char* curr, MovementParties parties = MovementParties::Customers,
                                      QDate from = QDate(2026, 3, 1), QDate to = QDate(2026, 3, 31))
    {
        MovementRequest r;
        r.from = from;
        r.to = to;
        r.currency = QLatin1String(curr);
        r.parties = parties;
        auto o = reports::partiesMovement(ctx, r);
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        return o.numbers;
    }
    // "party|name|count|debit|credit" per row; "-" for no count.
    static QStringList listed(const reports::Movement& m)
    {
        QStringList out;
        for (const reports::PartyMovement& p : m.rows)
            out << QStringList{p.party, p.name, p.count ? QString::number(*p.count) : QStringLiteral("-"),
                               p.debit.toString(), p.credit.toString()}
                       .join(u'|');
        return out;
    }
};

TEST_F(PartiesMovementTest, LocalCustomersLeaveOutWhatTheStatementsLeaveOut)
{
    move({15, "2026-03-02", "100", "0"});
    move({15, "2026-03-03", "0", "40"});
    move({15, "2026-03-04", "0", "25", "LYD", "1", 1});     // a refund awaiting approval
    move({15, "2026-03-05", "0", "60", "LYD", "4", 0, 1});  // a held cheque
    move({15, "2026-03-06", "35", "0", "LYD", "9"});        // a carried settlement difference
    move({15, "2026-02-28", "500", "0"});                    // before the period
    move({15, "2026-03-10", "0", "0", "USD"});               // another currency

    reports::Movement m = movement("LYD");
    EXPECT_EQ(listed(m), QStringList{"15|شركة النور|2|100.0000|40.0000"});
    EXPECT_EQ(m.debit, M("100"));
    EXPECT_EQ(m.credit, M("40"));
    EXPECT_TRUE(m.counted);

    // A row without a service code is no settlement difference: it counts.
    move({16, "2026-03-31", "30", "0", "LYD", "NULL"});
    m = movement("LYD");
    EXPECT_EQ(listed(m), (QStringList{"15|شركة النور|2|100.0000|40.0000", "16|شركة الأفق|1|30.0000|0.0000"}));
    EXPECT_EQ(m.debit, M("130"));
}

TEST_F(PartiesMovementTest, ForeignCustomersByTheirSignedAmounts)
{
    move({15, "2026-03-02", "200", "0", "USD"});
    move({15, "2026-03-03", "0", "50", "USD"});
    move({15, "2026-03-04", "0", "30", "USD"});
    move({15, "2026-03-05", "0", "70", "USD", "4", 0, 1});  // a held USD receipt
    move({16, "2026-03-06", "0", "50", "USD"});              // credits only: still listed
    move({17, "2026-03-07", "0", "90", "USD", "1", 1});      // a refund awaiting approval only

    const reports::Movement m = movement("usd");
    EXPECT_EQ(listed(m), (QStringList{"15|شركة النور|3|200.0000|-80.0000", "16|شركة الأفق|1|0.0000|-50.0000"}));
    EXPECT_EQ(m.debit, M("200"));
    EXPECT_EQ(m.credit, M("-130"));
}

TEST_F(PartiesMovementTest, VendorsHaveNoCount)
{
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xcurr, srvstype) VALUES "
                        "(2101005, '2026-03-05', 0, 500, 'LYD', 1), (2101005, '2026-03-20', 200, 0, 'LYD', 5), "
                        "(2101005, '2026-04-01', 0, 900, 'LYD', 1)"));
    // A USD posting keeps its local equivalent beside its own amount.
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xdebit, xcredit, xcurr, srvstype) "
                        "VALUES (2101006, '2026-03-05', 0, 350, 0, 70, 'USD', 1)"));
    const reports::Movement m = movement("LYD", MovementParties::Vendors);
    EXPECT_EQ(listed(m), QStringList{"2101005|مزود|-|200.0000|500.0000"});
    EXPECT_EQ(m.credit, M("500"));
    EXPECT_EQ(m.debit, M("200"));
    EXPECT_FALSE(m.counted);
    // In another currency a vendor's own amounts count, as its statement counts them.
    EXPECT_EQ(listed(movement("USD", MovementParties::Vendors)), QStringList{"2101006|مزود آخر|-|0.0000|70.0000"});

    MovementRequest none;
    none.from = none.to = QDate(2026, 3, 1);
    auto refused = reports::partiesMovement(ctx, none);
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.message, QStringLiteral("يجب تحديد نوع العملة"));
}

TEST_F(PartiesMovementTest, AgreesWithTheBalanceList)
{
    const QList<Row> rows = {
        {15, "2026-01-10", "300", "0"},
        {15, "2026-02-28", "0", "100"},
        {15, "2026-03-01", "80", "0"},
        {15, "2026-03-15", "0", "50"},
        {15, "2026-03-16", "0", "25", "LYD", "1", 1},
        {15, "2026-03-17", "40", "0", "LYD", "9"},
        {15, "2026-03-20", "0", "20", "LYD", "4", 0, 0, "5"},  // with extra commission
        {15, "2026-03-31", "0", "10"},
        {15, "2026-04-01", "999", "0"},
        {16, "2026-02-01", "0", "70"},   // no movement in the period
        {16, "2026-03-10", "0", "0", "LYD", "4", 0, 1},
        {17, "2026-03-20", "60", "0", "LYD", "NULL"},  // a customer new in the period
        {17, "2026-03-21", "0", "15", "LYD", "4", 0, 1},
    };
    for (const Row& r : rows)
        move(r);

    auto balances = [](QDate day) {
        statements::BalanceQuery q;
        q.currency = QStringLiteral("LYD");
        q.to = day;
        q.condition = statements::BalanceCondition::Any;
        q.allParties = true;
        auto o = statements::customerBalances(ctx, q);
        EXPECT_TRUE(o.saved());
        QHash<QString, Amount> out;
        for (const statements::PartyBalance& p : o.numbers)
            out.insert(QString::number(p.party), p.balance);
        return out;
    };
    const QDate from(2026, 3, 1), to(2026, 3, 31);
    const QHash<QString, Amount> before = balances(from.addDays(-1));
    const QHash<QString, Amount> after = balances(to);
    const reports::Movement m = movement("LYD", MovementParties::Customers, from, to);
    ASSERT_EQ(m.rows.size(), 2);
    for (const reports::PartyMovement& p : m.rows)
        EXPECT_EQ(before.value(p.party) + p.credit - p.debit, after.value(p.party)) << p.party.toStdString();
    // A customer without movement keeps its balance.
    EXPECT_EQ(before.value(QStringLiteral("16")), after.value(QStringLiteral("16")));
    EXPECT_EQ(m.rows[0].count, 4);
    EXPECT_EQ(after.value(QStringLiteral("15")), M("-195"));
}

} // namespace
