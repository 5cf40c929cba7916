// The receipts and payments list without a window: the filters of a Show,
// the per-currency totals (each adding only amounts of its own currency),
// what the inner joins leave out, and the summary by day, pay type and
// currency that never adds two currencies together.
#include "cash/core/VouchersList.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cash;
using money::Amount;

namespace {

const QDate March10(2025, 3, 10);

class VouchersListTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("vlist"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('110201', 'خزينة الدولار', 6), ('1130015', 'شركة الواحة', 6), "
                            "('2101005', 'الليبية', 6)"));
        db->keepRows();
    }
    void SetUp() override { db->reset(); }

    // A receipt: number, branch, box, box currency, day, amount in the box
    // currency, account currency and amount in it, pay type, counter
    // account, operator sign.
    static void receipt(int no, int branch, const char* box, const char* curr, const QDate& day, const char* xmoney,
                        const char* toxcurr, const char* amount, int ptype = 0, const char* glacc = "1130015",
                        const char* sign = "AH")
    {
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, fracc, xcurr, xdate, xtime, xmoney, toxcurr, "
                            "amount, xrate, ptype, glaccno, toacc, usersign, description, docno, opid) VALUES "
                            "(%1, %2, '%3', '%4', '%5', '10:15:00', %6, '%7', %8, 1, %9, '%10', '15', '%11', 'دفعة', "
                            "'Client', 1)")
                 .arg(no)
                 .arg(branch)
                 .arg(QLatin1String(box), QLatin1String(curr), day.toString(Qt::ISODate), QLatin1String(xmoney),
                      QLatin1String(toxcurr), QLatin1String(amount))
                 .arg(ptype)
                 .arg(QLatin1String(glacc), QLatin1String(sign)));
    }
    static void payment(int no, int branch, const char* box, const char* curr, const QDate& day, const char* xmoney,
                        int ptype = 0)
    {
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, fracc, xcurr, xdate, xmoney, toxcurr, amount, "
                            "xrate, ptype, glaccno, toacc, usersign, description, docno, cvstatus, status) VALUES "
                            "(%1, %2, '%3', '%4', '%5', %6, '%4', %6, 1, %7, '2101005', '5', 'AH', 'سداد', 'Vendor', "
                            "1, 'VND')")
                 .arg(no)
                 .arg(branch)
                 .arg(QLatin1String(box), QLatin1String(curr), day.toString(Qt::ISODate), QLatin1String(xmoney))
                 .arg(ptype));
    }
    static VoucherFilter lyd(bool payments = false)
    {
        VoucherFilter f;
        f.from = f.to = March10;
        f.payments = payments;
        f.currency = QStringLiteral("LYD");
        f.cashAccount = QStringLiteral("110101");
        return f;
    }
    static QStringList numbers(const VoucherList& l)
    {
        QStringList out;
        for (const VoucherRow& r : l.rows)
            out << QString::number(r.receiptno);
        return out;
    }
};

TEST_F(VouchersListTest, EachSubtotalAddsOnlyAmountsOfTheCurrencyItNames)
{
    receipt(1, 1, "110101", "LYD", March10, "100", "LYD", "100");
    receipt(2, 1, "110101", "LYD", March10, "50.5", "LYD", "50.5");
    receipt(3, 1, "110201", "USD", March10, "20", "USD", "20");
    const VoucherList l = listVouchers(ctx, lyd());
    EXPECT_EQ(numbers(l), (QStringList{"1", "2"}));
    EXPECT_EQ(subtotalsText(l.totals), "LYD ==> 150.500\n\r");

    // A receipt into the LYD box from an account kept in USD: its USD
    // amount is no part of the LYD total.
    receipt(4, 1, "110101", "LYD", March10, "240", "USD", "50");
    EXPECT_EQ(subtotalsText(listVouchers(ctx, lyd()).totals), "LYD ==> 390.500\n\r");

    // Without the box filter every box of the currency is listed.
    VoucherFilter all = lyd();
    all.cashAccount.reset();
    all.currency = QStringLiteral("USD");
    const VoucherList usd = listVouchers(ctx, all);
    EXPECT_EQ(numbers(usd), QStringList{"3"});
    EXPECT_EQ(subtotalsText(usd.totals), "USD ==> 20.000\n\r");
}

TEST_F(VouchersListTest, TheFiltersNarrowReceiptsAndPaymentsAlike)
{
    const QDate march9 = March10.addDays(-1), march11 = March10.addDays(1);
    receipt(1, 1, "110101", "LYD", march9, "10", "LYD", "10", 0);
    receipt(2, 1, "110101", "LYD", March10, "20", "LYD", "20", 1, "1130015", "MS");
    receipt(3, 2, "110101", "LYD", march11, "30", "LYD", "30", 0, "2101005");
    receipt(0, 1, "110101", "LYD", March10, "40", "LYD", "40");           // numbered 0
    receipt(5, 1, "110101", "LYD", March10, "50", "LYD", "50", 0, "999"); // account not in the chart
    receipt(6, 1, "110101", "LYD", March10, "60", "LYD", "60", 9);        // pay type not in montype
    payment(1, 1, "110101", "LYD", March10, "70");
    payment(2, 2, "110101", "LYD", March10, "80", 3);

    VoucherFilter f = lyd();
    f.from = march9;
    f.to = march11;
    EXPECT_EQ(numbers(listVouchers(ctx, f)), (QStringList{"1", "2", "3"}));  // both ends of the period

    struct Case {
        const char* name;
        std::function<void(VoucherFilter&)> set;
        QStringList receipts, payments;
    };
    const Case cases[] = {
        {"operator", [](VoucherFilter& v) { v.userSign = QStringLiteral("MS"); }, {"2"}, {}},
        {"counter account", [](VoucherFilter& v) { v.counterAccount = QStringLiteral("2101005"); }, {"3"}, {"1", "2"}},
        {"pay type", [](VoucherFilter& v) { v.payType = 1; }, {"2"}, {}},
        {"branch narrows payments too", [](VoucherFilter& v) { v.branch = 2; }, {"3"}, {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoucherFilter r = f;
        c.set(r);
        EXPECT_EQ(numbers(listVouchers(ctx, r)), c.receipts);
        r.payments = true;
        EXPECT_EQ(numbers(listVouchers(ctx, r)), c.payments);
    }

    // A payments Show has totals of its own.
    VoucherFilter p = f;
    p.payments = true;
    const VoucherList paid = listVouchers(ctx, p);
    EXPECT_EQ(subtotalsText(paid.totals), "LYD ==> 150.000\n\r");
    ASSERT_EQ(paid.rows.size(), 2);
    EXPECT_EQ(paid.rows[1].officeid, 2);
    EXPECT_EQ(paid.rows[1].montype, "حوالة مصرفية");
    EXPECT_EQ(paid.rows[0].agency, "الليبية");
}

TEST_F(VouchersListTest, TheSummaryKeepsEachCurrencyOnItsOwnRow)
{
    receipt(1, 1, "110101", "LYD", March10, "100", "LYD", "100");
    receipt(2, 1, "110101", "LYD", March10, "50.5", "LYD", "50.5");
    receipt(3, 1, "110201", "USD", March10, "20", "USD", "20");
    receipt(4, 1, "110101", "LYD", March10, "5", "LYD", "5", 1);
    receipt(0, 2, "110101", "LYD", March10.addDays(1), "7", "LYD", "7", 0, "999");  // kept: no join on the chart
    receipt(6, 1, "110101", "LYD", March10, "60", "LYD", "60", 9);                  // pay type unknown: left out

    const QList<SummaryRow> s = receiptsSummary(ctx, March10, March10.addDays(1));
    QStringList got;
    for (const SummaryRow& r : s)
        got << QStringLiteral("%1|%2|%3|%4").arg(r.xdate.toString(Qt::ISODate), r.montype, r.xcurr,
                                                 r.xmoney.format(QStringLiteral("0.000")));
    EXPECT_EQ(got, (QStringList{"2025-03-10|نقداً|LYD|150.500", "2025-03-10|نقداً|USD|20.000",
                                "2025-03-10|صك|LYD|5.000", "2025-03-11|نقداً|LYD|7.000"}));
    EXPECT_EQ(subtotalsText(summaryTotals(s)), "LYD ==> 162.500\n\rUSD ==> 20.000\n\r");
}

// A clerk (below level 3) finds in the list, its box list and its summary,
// and so in their print and export, only the boxes he holds the view right
// on, whatever box he types; from level 3, and while no right is kept at
// all, every box.
TEST_F(VouchersListTest, AClerkSeesOnlyTheBoxesHeMayView)
{
    receipt(1, 1, "110101", "LYD", March10, "100", "LYD", "100");
    receipt(2, 1, "110201", "LYD", March10, "30", "LYD", "30");
    payment(1, 1, "110201", "LYD", March10, "70");
    core::Context clerk = ctx;
    clerk.operatorLevel = 2;
    clerk.settings.GenCashAcc = QStringLiteral("1101");
    clerk.settings.GenBankAcc = QStringLiteral("1102");
    clerk.settings.GenAccLevel = 6;  // the chart's depth, as the login reads it
    const auto boxes = [](const core::Context& c) {
        QStringList out;
        for (const BoxAccount& b : cashBoxes(c))
            out << b.number;
        return out;
    };
    const auto summed = [](const core::Context& c) {
        return subtotalsText(summaryTotals(receiptsSummary(c, March10, March10)));
    };
    VoucherFilter anyBox = lyd();  // a box typed that is not in the list
    anyBox.cashAccount.reset();
    VoucherFilter bank = lyd();
    bank.cashAccount = QStringLiteral("110201");
    VoucherFilter bankPayments = bank;
    bankPayments.payments = true;
    const QStringList everyBox{"110101", "110201"};

    EXPECT_EQ(boxes(clerk), everyBox);
    EXPECT_EQ(numbers(listVouchers(clerk, anyBox)), (QStringList{"1", "2"}));

    // The clerk views the main box only: his row of the bank keeps the
    // view off, and another operator's view of it is not his.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 1, 1, 1), ('0001', '110201', 0, 1, 1), ('0002', '110201', 1, 1, 1)"));
    EXPECT_EQ(boxes(clerk), QStringList{"110101"});
    EXPECT_EQ(numbers(listVouchers(clerk, anyBox)), QStringList{"1"});
    EXPECT_TRUE(listVouchers(clerk, bank).rows.isEmpty());
    EXPECT_TRUE(listVouchers(clerk, bankPayments).rows.isEmpty());
    EXPECT_EQ(summed(clerk), "LYD ==> 100.000\n\r");

    clerk.operatorLevel = 3;
    EXPECT_EQ(boxes(clerk), everyBox);
    EXPECT_EQ(numbers(listVouchers(clerk, anyBox)), (QStringList{"1", "2"}));
    EXPECT_EQ(numbers(listVouchers(clerk, bankPayments)), QStringList{"1"});
    EXPECT_EQ(summed(clerk), "LYD ==> 130.000\n\r");
}

TEST_F(VouchersListTest, TheExportHasThirteenColumnsInItsOrder)
{
    receipt(7, 1, "110101", "LYD", March10, "1250.5", "LYD", "1250.5", 3);
    const QVector<QVariantList> rows = voucherExportRows(listVouchers(ctx, lyd()).rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(voucherExportHeadings().size(), 13);
    EXPECT_EQ(rows[0], (QVariantList{"AH", "7", "1250.500", "LYD", "1.000000", "1250.500", "حوالة مصرفية",
                                     "10/03/2025", "15", "شركة الواحة", "دفعة", "1", "Client"}));
}

} // namespace
