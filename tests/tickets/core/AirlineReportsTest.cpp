// The carrier reports without a window: the settlement of a vendor's
// type-0 ticket with its commission as a percentage and as an amount, a
// refund counted positive, a vendor with nothing in the period, the cheque
// charge of the company; and the commission correction listing only
// services whose recorded commission is there, differs, and is not void.
#include "tickets/core/AirlineReports.h"

#include "shell/core/AmountText.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

using namespace tickets;
using money::Amount;

namespace {

Amount a(const char* text) { return Amount::fromDecimalText(QString::fromLatin1(text)); }

class AirlineReportsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("air")); }
    void SetUp() override { db->reset(); }

    // One service with its taxes and its segment row; returns its sn.
    static int service(const char* vendor, const char* date, const char* status, const char* fare,
                       const char* vdiscount, int vdiscountype, int tktype, const char* fmcomm = "NULL",
                       const char* docno = "1234567890", const char* airline = "148")
    {
        exec(QStringLiteral("INSERT INTO foreigntrans (xdate, vendglaccno, docno, status, Paxname, usersign, "
                            "vdiscount, vdiscountype, carrier, fmcomm) VALUES ('%1', '%2', '%3', '%4', 'DOE/J', "
                            "'ali', %5, %6, '%7', %8)")
                 .arg(QLatin1String(date), QLatin1String(vendor), QLatin1String(docno), QLatin1String(status),
                      QLatin1String(vdiscount))
                 .arg(vdiscountype)
                 .arg(QLatin1String(airline), QLatin1String(fmcomm)));
        vdb::Query q(ctx.company());
        q.add(QStringLiteral("SELECT MAX(sn) FROM foreigntrans"));
        q.open();
        const int sn = q.field(0).asInteger();
        exec(QStringLiteral("INSERT INTO foretax (usn, fare, libya, wv, xt, yr) VALUES (%1, %2, 10, 5, 20, 30)")
                 .arg(sn)
                 .arg(QLatin1String(fare)));
        exec(QStringLiteral("INSERT INTO foredetails (usn, airlineid, r1, r2, tktype) VALUES (%1, '%2', 'TIP', "
                            "'IST', %3)")
                 .arg(sn)
                 .arg(QLatin1String(airline))
                 .arg(tktype));
        return sn;
    }

    static CarrierSettlement march(const char* vendor)
    {
        return carrierSettlement(ctx, QString::fromLatin1(vendor), QDate(2025, 3, 1), QDate(2025, 3, 31));
    }
};

TEST_F(AirlineReportsTest, ASettlementTakesACommissionAsAPercentageOrAsTheAmountEntered)
{
    const struct {
        int vdiscountype;
        const char *commission, *due, *payable;
    } cases[] = {
        {1, "90", "910", "990"},   // 9 % of 1,000
        {0, "9", "991", "1071"},   // 9 itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vdiscountype);
        clear({"foreigntrans", "foretax", "foredetails"});
        service("2101005", "2025-03-10", "NW", "1000", "9", c.vdiscountype, 0);
        const CarrierSettlement s = march("2101005");
        EXPECT_EQ(s.sales[0].fare, a("1000"));
        EXPECT_EQ(s.refunds[0].fare, a("0"));
        EXPECT_EQ(s.commission(0), a(c.commission));
        EXPECT_EQ(s.due(), a(c.due));
        EXPECT_EQ(s.payable(), a(c.payable));
        EXPECT_EQ(s.sales[1].fare, a("0"));
        EXPECT_EQ(money::shown(s.sales[0].fare, 3), QStringLiteral("1,000.000"));
    }
}

TEST_F(AirlineReportsTest, RefundsCountPositiveAndOtherVendorsAndDaysStayOut)
{
    service("2101005", "2025-03-10", "NW", "1000", "9", 1, 0);
    service("2101005", "2025-03-11", "RF", "-400", "9", 1, 0);
    service("2101005", "2025-03-12", "VO", "200", "0", 1, 1);   // a void counts among the sales
    service("2101006", "2025-03-10", "NW", "5000", "9", 1, 0);  // another vendor
    service("2101005", "2025-04-01", "NW", "5000", "9", 1, 0);  // after the period
    const CarrierSettlement s = march("2101005");
    EXPECT_EQ(s.refunds[0].fare, a("400"));
    EXPECT_EQ(s.refunds[0].commission, a("36"));
    EXPECT_EQ(s.netOfRefunds(0), a("600"));
    EXPECT_EQ(s.commission(0), a("54"));
    EXPECT_EQ(s.sales[1].fare, a("200"));
    EXPECT_EQ(s.due(), a("746"));
    // taxes: sales libya 20, wv 10, xt 40, yr 60 over the two sales; the
    // refund's 10, 5, 20, 30 (its libya goes with its xt); the cheque 15.
    EXPECT_EQ(s.payable(), a("746") + a("20") + a("10") - a("5") + a("40") - (a("20") + a("10")) + a("60") - a("30") + a("15"));
}

TEST_F(AirlineReportsTest, AVendorWithNoTicketsOwesOnlyTheChequeCharge)
{
    CarrierSettlement s = march("2101099");
    EXPECT_EQ(s.due(), a("0"));
    EXPECT_EQ(s.salesTotal().libya, a("0"));
    EXPECT_EQ(s.chequeCharge, a("15"));
    EXPECT_EQ(s.payable(), a("15"));

    // A company that set its own charge.
    const Amount before = ctx.settings.GenChequeCharge;
    ctx.settings.GenChequeCharge = a("7.5");
    EXPECT_EQ(march("2101099").payable(), a("7.5"));
    ctx.settings.GenChequeCharge = before;
}

TEST_F(AirlineReportsTest, TheCorrectionListsOnlyRecordedCommissionsThatDifferAndAreNotVoid)
{
    service("2101005", "2025-03-10", "NW", "1000", "90", 0, 0, "NULL", "1111111111");   // nothing recorded
    service("2101005", "2025-03-10", "NW", "1000", "90", 0, 0, "90", "2222222222");     // agrees
    service("2101005", "2025-03-10", "VO", "1000", "90", 0, 0, "80", "3333333333");     // void
    service("2101005", "2025-03-11", "NW", "1000", "90", 0, 0, "70", "4444444444");     // differs
    service("2101005", "2025-03-12", "EX", "1000", "50", 0, 0, "0", "5555555555", "057"); // differs, other airline
    service("2101005", "2025-04-02", "NW", "1000", "90", 0, 0, "70", "6666666666");     // after the period

    const QVector<CommissionFault> all = commissionFaults(ctx, QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].ticket, QStringLiteral("4444444444"));
    EXPECT_EQ(all[0].route, QStringLiteral("TIPIST"));
    EXPECT_EQ(all[0].correct, a("90"));
    EXPECT_EQ(all[0].recorded, a("70"));
    EXPECT_EQ(all[0].difference(), a("20"));
    EXPECT_EQ(all[1].ticket, QStringLiteral("5555555555"));
    EXPECT_EQ(all[1].difference(), a("50"));

    const QVector<CommissionFault> one =
        commissionFaults(ctx, QDate(2025, 3, 1), QDate(2025, 3, 31), QStringLiteral("057"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].ticket, QStringLiteral("5555555555"));
}

} // namespace
