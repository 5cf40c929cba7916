// The repair of a customer's receipt rows finds the customer's vouchers by
// his number and each voucher's rows by its serial: an account in the
// party's place, a vendor's voucher of the same digits, another document of
// the same bare number and another box's voucher of the same number are
// none of the repair's; a voucher saved before serials whose number finds
// two rows refuses the repair and changes nothing.
#include "ledger/core/LedgerRepair.h"

#include "support/CoreContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

class LedgerRepairTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("lrep"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('0101', 'شركة السفر', "
                            "'1201001'), ('102', 'وكالة', '1201002')"));
        // Tables of the service subsystems that the booking repairs read.
        exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS reservations (sn INT AUTO_INCREMENT PRIMARY KEY, custid BIGINT, xdate DATE, "
            "voucher VARCHAR(20), lydamount DECIMAL(18,4), hotelname VARCHAR(50), opid INT, gencompid INT, "
            "guestname VARCHAR(50), reservcoid VARCHAR(20))"));
        exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS insurance (sn INT AUTO_INCREMENT PRIMARY KEY, custid BIGINT, xdate DATE, "
            "certificateno VARCHAR(20), amount DECIMAL(18,4), region VARCHAR(50), opid INT, gencompid INT, "
            "personname VARCHAR(50), vendorid VARCHAR(20))"));
        db->keepRows();
        ctx.rights.IsVantoroAdmin = true;
    }
    void SetUp() override { db->reset(); }

    static repair::Customer customer() { return *repair::findCustomer(ctx, 101); }
    static QStringList ledger()
    {
        return rows(QStringLiteral("SELECT agentid, Docno, Credit, IFNULL(srvcode, '-'), IFNULL(seqsn, '-'), "
                                   "IFNULL(GenOfficeID, '-'), IFNULL(paxname, '') FROM agentmove "
                                   "ORDER BY agentid, Docno, sn"));
    }
};

TEST_F(LedgerRepairTest, AReceiptsRowsAreFoundByItsSerialAndTheCustomersNumber)
{
    // The customer's two vouchers numbered 5, of two boxes, each with the
    // row its save wrote under its serial.
    exec(QStringLiteral(
        "INSERT INTO receipt (receiptno, fracc, officeid, toacc, glaccno, servcode, xdate, xmoney, name, xcurr, "
        "xrate, seqsn) VALUES "
        "(5, '1101', 1, '0101', '1201001', '4', '2025-03-01', 100, 'علي', 'LYD', 1, 700), "
        "(5, '1102', 2, '101', '1201001', '4', '2025-03-02', 40, 'سالم', 'LYD', 1, 701), "
        // Not the customer's: another account's voucher on his account, a
        // vendor's of his digits, another customer's.
        "(6, '1101', 1, '1201001', '1201001', '0', '2025-03-03', 999, 'حساب', 'LYD', 1, 702), "
        "(7, '1101', 1, '101', '2101', '16', '2025-03-04', 888, 'مزود', 'LYD', 1, 703), "
        "(8, '1101', 1, '102', '1201002', '4', '2025-03-05', 777, 'وكالة', 'LYD', 1, 704)"));
    exec(QStringLiteral(
        "INSERT INTO agentmove (agentid, Docno, Credit, srvcode, seqsn, GenOfficeID, paxname) VALUES "
        "(101, '1101-000005', 100, 4, 700, 1, 'saved'), "
        // Its second row, as a crash between two writes may leave.
        "(101, '1101-000005', 100, 4, 700, 1, 'twice'), "
        // Another document of the customer under the bare number 5.
        "(101, '5', 30, 0, 650, 1, 'another document'), "
        "(102, '1101-000008', 777, 4, 704, 1, 'other customer')"));

    const QStringList want = {
        "101|1101-000005|100.0000|4|700|1|علي",
        "101|1102-000005|40.0000|4|701|2|سالم",
        "101|5|30.0000|0|650|1|another document",
        "102|1101-000008|777.0000|4|704|1|other customer",
    };
    const repair::Result r = repair::repostReceipts(ctx, customer()).numbers;
    EXPECT_EQ(r.removed, 2);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(ledger(), want);
    // Once more: one row per voucher, found again by its serial.
    const repair::Result again = repair::repostReceipts(ctx, customer()).numbers;
    EXPECT_EQ(again.removed, 2);
    EXPECT_EQ(ledger(), want);
}

TEST_F(LedgerRepairTest, AVoucherBeforeSerialsTakesItsOwnRowOrRefusesWhenItsNumberIsShared)
{
    // Saved before serials: its row is looked for among the customer's rows
    // without one, by its document number; a row with a serial is another
    // document's whatever its number.
    exec(QStringLiteral(
        "INSERT INTO receipt (receiptno, fracc, officeid, toacc, servcode, xdate, xmoney, name) VALUES "
        "(9, '1101', 1, '101', '4', '2025-03-01', 60, 'قديم')"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Credit, srvcode, paxname) VALUES "
                        "(101, '1101-000009', 60, 4, 'old row')"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Credit, srvcode, seqsn, paxname) VALUES "
                        "(101, '9', 25, 4, 800, 'serial document')"));
    repair::repostReceipts(ctx, customer());
    EXPECT_EQ(ledger(), (QStringList{"101|1101-000009|60.0000|4|0|1|قديم", "101|9|25.0000|4|800|-|serial document"}));

    // A second box's voucher numbered 9, also before serials, and a row
    // under the bare number 9 without a serial: whose it is cannot be told.
    exec(QStringLiteral(
        "INSERT INTO receipt (receiptno, fracc, officeid, toacc, servcode, xdate, xmoney, name) VALUES "
        "(9, '1102', 1, '101', '4', '2025-03-02', 15, 'قديم 2')"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Credit, srvcode, paxname) VALUES "
                        "(101, '9', 15, 0, 'bare')"));
    clear({"traceop"});
    const QStringList before = ledger();
    try {
        repair::repostReceipts(ctx, customer());
        ADD_FAILURE() << "a shared number was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("ايصال القبض رقم 9"))) << e.what();
    }
    EXPECT_EQ(ledger(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{"0"});
}

TEST_F(LedgerRepairTest, OnlyTheAdministratorRepairsWhateverCallsTheRepair)
{
    clear({"traceop"});
    // A receipt voucher, a hotel booking and an insurance certificate, none
    // of them in the customer's ledger yet.
    exec(QStringLiteral(
        "INSERT INTO receipt (receiptno, fracc, officeid, toacc, glaccno, servcode, xdate, xmoney, name, xcurr, "
        "xrate, seqsn) VALUES (5, '1101', 1, '101', '1201001', '4', '2025-03-01', 100, 'علي', 'LYD', 1, 700)"));
    exec(QStringLiteral("INSERT INTO reservations (custid, xdate, voucher, lydamount, hotelname, opid, gencompid, "
                        "guestname, reservcoid) VALUES (101, '2013-02-05', 'H1', 300, 'فندق', 3, 35, 'ضيف', 'R1')"));
    exec(QStringLiteral("INSERT INTO insurance (custid, xdate, certificateno, amount, region, opid, gencompid, "
                        "personname, vendorid) VALUES (102, '2013-01-10', 'C1', 45, 'اوروبا', 3, 35, 'مؤمن', 'V1')"));
    const struct {
        const char* name;
        std::function<core::Outcome<repair::Result>(const core::Context&)> run;
        QString docno;
    } repairs[] = {
        {"receipts", [](const core::Context& c) { return repair::repostReceipts(c, customer()); },
         QStringLiteral("1101-000005")},
        {"hotel", [](const core::Context& c) { return repair::postHotelBookings(c); }, QStringLiteral("H1")},
        {"insurance", [](const core::Context& c) { return repair::postInsurance(c); }, QStringLiteral("C1")},
    };
    const auto written = [](const QString& docno) {
        return rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE Docno = '%1'").arg(docno)).value(0);
    };

    core::Context clerk = ctx;
    clerk.rights.IsVantoroAdmin = false;
    for (const auto& c : repairs) {
        SCOPED_TRACE(c.name);
        const auto r = c.run(clerk);
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, QStringLiteral("هذا العمل لمدير النظام فقط"));
        EXPECT_EQ(written(c.docno), QStringLiteral("0"));
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{"0"});

    // The administrator's repair writes its row and its audit row.
    for (const auto& c : repairs) {
        SCOPED_TRACE(c.name);
        const auto r = c.run(ctx);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.numbers.written, 1);
        EXPECT_EQ(written(c.docno), QStringLiteral("1"));
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{"3"});
}

} // namespace
