// The sales summary per customer: the vendor filter and the pie's slices
// (none for a total at zero or below), which services count (period,
// status, currency, a known customer), largest first, refunds in a foreign
// sale currency counted in that currency, the refusals and the export rows.
#include "reports/core/SalesSummary.h"

#include "support/CoreContext.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

using money::Amount;
using reports::CustomerSales;
using reports::SalesSummaryRequest;

namespace {

Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }

class SalesSummaryTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ssum"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace, name, xcurrx) VALUES "
                            "('LYD', 1, 3, 'دينار', 'درهم'), ('USD', 2, 2, 'دولار', 'سنت')"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES "
                            "('15', 'شركة النور', '1130015'), ('16', 'شركة الأفق', '1130016'), "
                            "('17', 'شركة الواحة', '1130017')"));
        db->keepRows();
    }
    void SetUp() override { db->reset(); }

    // A registered service: what its customer owes and in which currency.
    static void service(const char* customer, const char* due, const char* vendor = "2101001",
                        const char* date = "2026-03-10", const char* status = "NW", const char* curr = "LYD",
                        const char* rate = "1")
    {
        exec(QStringLiteral("INSERT INTO foreigntrans (xdate, vendglaccno, clientglaccno, status, salecurr, salexrate, "
                            "clientdue, docno) VALUES ('%1', '%2', '%3', '%4', '%5', %6, %7, '123')")
                 .arg(QLatin1String(date), QLatin1String(vendor), QLatin1String(customer), QLatin1String(status),
                      QLatin1String(curr), QLatin1String(rate), QLatin1String(due)));
    }
    static SalesSummaryRequest request(const char* curr = "LYD", QStringList statuses = {"NW", "EX", "VO", "RF", "MD"})
    {
        SalesSummaryRequest r;
        r.from = QDate(2026, 3, 1);
        r.to = QDate(2026, 3, 31);
        r.currency = QLatin1String(curr);
        r.statuses = statuses;
        return r;
    }
    static reports::SalesSummary summary(const SalesSummaryRequest& r)
    {
        auto o = reports::salesSummary(ctx, r);
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        return o.numbers;
    }
    // "agencyid|count|total" per row.
    static QStringList listed(const reports::SalesSummary& s)
    {
        QStringList out;
        for (const CustomerSales& c : s.rows)
            out << c.agencyid + u'|' + QString::number(c.count) + u'|' + c.total.toString();
        return out;
    }
};

TEST_F(SalesSummaryTest, VendorFilterAndTheSlicesOfThePie)
{
    service("1130015", "100", "2101001");
    service("1130015", "40", "2101002");
    service("1130016", "-20", "2101001", "2026-03-12", "RF");

    SalesSummaryRequest r = request();
    r.vendorAccount = QStringLiteral("2101001");
    const reports::SalesSummary one = summary(r);
    EXPECT_EQ(listed(one), (QStringList{"15|1|100.0000", "16|1|-20.0000"}));
    EXPECT_EQ(one.rows[0].agency, QStringLiteral("شركة النور"));
    EXPECT_EQ(one.rows[0].account, QStringLiteral("1130015"));
    EXPECT_EQ(one.count, 2);
    EXPECT_EQ(one.total, M("80"));
    // The customer at -20 is listed without a slice.
    const QVector<reports::PieSlice> slices = reports::pieSlices(one.rows);
    ASSERT_EQ(slices.size(), 1);
    EXPECT_EQ(slices[0].row, 0);
    EXPECT_EQ(slices[0].label, QStringLiteral("شركة النور"));
    EXPECT_EQ(slices[0].value, M("100"));

    // Every vendor: both services of 15.
    EXPECT_EQ(listed(summary(request())), (QStringList{"15|2|140.0000", "16|1|-20.0000"}));
}

TEST_F(SalesSummaryTest, CountsTheServicesOfThePeriodStatusAndCurrencyLargestFirst)
{
    service("1130016", "100");
    service("1130016", "50.5", "2101001", "2026-03-31");            // the last day counts
    service("1130016", "70", "2101001", "2026-03-01", "EX");         // so does the first
    service("1130016", "999", "2101001", "2026-03-10", "NW", "USD"); // another sale currency
    service("1130016", "999", "2101001", "2026-04-01");              // after the period
    service("1130016", "999", "2101001", "2026-02-28");              // before it
    service("1130017", "300");
    service("1130017", "999", "2101001", "2026-03-10", "VO");        // a status not ticked
    service("1139999", "999");                                       // no such customer
    service("1130015", "0");                                         // at zero: listed, no slice

    const reports::SalesSummary s = summary(request("LYD", {"NW", "EX"}));
    EXPECT_EQ(listed(s), (QStringList{"17|1|300.0000", "16|3|220.5000", "15|1|0.0000"}));
    EXPECT_EQ(reports::pieSlices(s.rows).size(), 2);
    EXPECT_EQ(s.total, M("520.5"));

    // The export: the numbers and the name as text, the count and total as values.
    const QVector<QVariantList> rows = reports::salesSummaryExportRows(s.rows);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], (QVariantList{QStringLiteral("16"), QStringLiteral("شركة الأفق"), 3, QStringLiteral("LYD"),
                                     QStringLiteral("220.5000")}));
    EXPECT_EQ(reports::salesSummaryHeadings().value(4), QStringLiteral("المستحق"));
}

TEST_F(SalesSummaryTest, ARefundCountsInTheSaleCurrency)
{
    // Sold for 200 USD; refunded for 100 USD, stored as 500 LYD at 5.
    service("1130015", "200", "2101001", "2026-03-05", "NW", "USD", "5");
    service("1130015", "-500", "2101001", "2026-03-06", "RF", "USD", "5");
    // A refund of a third: 33.33 USD at 4.85 is 161.65 LYD.
    service("1130016", "-161.650", "2101001", "2026-03-06", "RF", "USD", "4.85");
    // In the local currency a refund counts as stored.
    service("1130017", "300", "2101001", "2026-03-05", "NW", "LYD", "1");
    service("1130017", "-120", "2101001", "2026-03-06", "RF", "LYD", "1");

    EXPECT_EQ(listed(summary(request("USD"))), (QStringList{"15|2|100.0000", "16|1|-33.3300"}));
    EXPECT_EQ(listed(summary(request("LYD"))), (QStringList{"17|2|180.0000"}));
}

TEST_F(SalesSummaryTest, RefusesWithoutCurrencyOrStatus)
{
    auto noCurrency = reports::salesSummary(ctx, request(""));
    EXPECT_TRUE(noCurrency.refused());
    EXPECT_EQ(noCurrency.message, QStringLiteral("يجب تحديد نوع العملة"));
    auto noStatus = reports::salesSummary(ctx, request("LYD", {}));
    EXPECT_TRUE(noStatus.refused());
    EXPECT_EQ(noStatus.message, QStringLiteral("يجب تحديد الحالة"));
}

} // namespace
