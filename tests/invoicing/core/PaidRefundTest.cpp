// The paid returns invoice without a window: the cash and the on-account
// roads, each paying out of the box with a payment voucher that its void
// undoes, the rows of the lines found by their service key whichever
// opener's keys the scratch rows carry, and the refusals before anything is
// written.
#include "invoicing/core/PaidRefund.h"
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "shell/core/FaultHook.h"
#include "shell/core/RowWriters.h"
#include "support/BookInvariants.h"
#include "support/CoreContext.h"
#include "support/CounterProbe.h"
#include "support/DemoBooks.h"
#include "support/Locks.h"
#include "support/Workstations.h"
#include "vouchers/core/PaymentChange.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

using money::Amount;
using money::Rate;
using namespace invoicing;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

class PaidRefundTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("prf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1201012')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('1201012', 'شركة النخيل', 6)"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempurchproforma01 LIKE tempurchproforma"));
        db->keepRows();
    }
    void SetUp() override
    {
        ctx.places = 3;
        ctx.tempurProforma = QStringLiteral("tempurchproforma01");
        vclock::setOverride(QDateTime(QDate(2025, 3, 10), QTime(10, 0), QTimeZone::utc()));
        db->reset();
        // Two refunds of customer 12 (services 401 and 402) with their cashier
        // rows; a sale whose cashier key equals the first refund's ledger key.
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, Docno, Credit, Status, srvcode, usn) VALUES "
                            "(71, 12, '1201012', '1111111111', 90, 'RF', 1, 401), "
                            "(72, 12, '1201012', '2222222222', 50, 'RF', 1, 402)"));
        exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(5, 401, '1111111111', 148, 2, 12, -90, -90), (6, 402, '2222222222', 148, 2, 12, -50, -50), "
                            "(71, 500, '3333333333', 148, 1, 12, 300, 300)"));
    }
    void TearDown() override { vclock::clearOverride(); }

    // The lines as the refunds account chooses them: its keys are the
    // customer-ledger rows'.
    static void chooseFromLedger()
    {
        choose(71, "1111111111", "90", 401);
        choose(72, "2222222222", "50", 402);
    }
    static void choose(int sn, const char* docno, const char* amount, qint64 usn) { chooseOn(ctx, sn, docno, amount, usn); }
    static void chooseOn(const core::Context& c, int sn, const char* docno, const char* amount, qint64 usn)
    {
        core::AddTempurProforma(c, QDateTime(QDate(2025, 3, 9), QTime(9, 0)), 1, 0, 12,
                                QStringLiteral("شركة النخيل"), QString::fromLatin1(docno), a(amount),
                                QStringLiteral("AH"), QStringLiteral("ترجيع تذكرة"), QStringLiteral("سالم علي"),
                                QString::fromLatin1(docno), 0, QStringLiteral("LYD"), Rate::one(), a(amount), sn,
                                QStringLiteral("148"), QString::number(usn));
    }
    static PaidRefund refund140(SettlementRoad road = SettlementRoad::Cash)
    {
        PaidRefund r;
        r.road = road;
        r.proposedNo = QStringLiteral("000001");
        r.cashAccount = QStringLiteral("110101");
        r.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        r.partyId = 12;
        r.partyName = QStringLiteral("شركة النخيل");
        r.partyAccount = QStringLiteral("1201012");
        r.payee = QStringLiteral("سالم علي");
        r.amountText = QStringLiteral("140.000");
        r.amount = r.toBePaid = a("140");
        r.paymentType = 0;
        r.paymentName = QStringLiteral("نقدا");
        r.statement = QStringLiteral("سداد قيمة تذكرة");
        r.currency = QStringLiteral("LYD");
        r.rate = Rate::one();
        return r;
    }
    static int count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt();
    }
    // The rules of the books that break, each with its rows; empty when
    // every rule holds.
    static std::string brokenRules() { return vtest::brokenReport(vtest::checkBooks(ctx)).toStdString(); }
    // The refunds' rows in the local currency, as the rules count them.
    static void refundsInTheLocalCurrency()
    {
        exec(QStringLiteral("UPDATE agentmove SET xcredit = Credit, xcurr = 'LYD', xrate = 1 WHERE sn IN (71, 72)"));
    }
};

const char* roadName(SettlementRoad road) { return road == SettlementRoad::Cash ? "cash" : "on account"; }

// Another workstation holds a service of the same customer that this
// payment does not take (its sale, being invoiced there): the refunds' own
// cashier rows are marked and stamped, and nothing waits for that one.
TEST_F(PaidRefundTest, APaymentWaitsForNoOtherService)
{
    chooseFromLedger();
    PaidRefundResult res;
    {
        const vtest::RowsHeldElsewhere other(db->name(), QStringLiteral("SELECT sn FROM cashier WHERE usn = 500 FOR UPDATE"),
                                             ctx.company());
        ASSERT_TRUE(other.held());
        res = savePaidRefund(ctx, refund140());
    }
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(rows("SELECT sn, invstatus, receiptno FROM cashier ORDER BY sn"),
              (QStringList{"5|1|000001", "6|1|000001", "71|0|NULL"}));
}

TEST_F(PaidRefundTest, TheCashRoadPaysTheRefundsOutWithAVoucher)
{
    for (bool fromCashier : {false, true}) {
        SetUp();
        if (fromCashier) {
            // The cashier file's keys are its own rows'.
            choose(5, "1111111111", "90", 401);
            choose(6, "2222222222", "50", 402);
        } else {
            chooseFromLedger();
        }
        const PaidRefundResult res = savePaidRefund(ctx, refund140());
        ASSERT_TRUE(res.saved()) << res.message.toStdString();
        EXPECT_EQ(rows("SELECT returnno, docno, status, cvstatus, amount, xmoney, fracc, toacc, glaccno FROM paidout"),
                  QStringList{"1|000001|CLN|0|140.0000|140.0000|110101|12|1201012"});
        EXPECT_EQ(rows("SELECT srvcode, Debit, Credit, Docno, applyx, compromise FROM agentmove WHERE srvcode = 5"),
                  QStringList{"5|140.0000|0.0000|110101-000001|1|000001"});
        EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE usn IN (401, 402) AND applyx = 1 AND compromise = '000001'"),
                  QStringList{"2"});
        EXPECT_EQ(rows("SELECT Debit, Credit, description FROM invmovement ORDER BY sn"),
                  (QStringList{"0.0000|140.0000|فاتورة مرتجعات", "140.0000|0.0000|ايصال دفع 000001"}));
        EXPECT_EQ(rows("SELECT AccNo, madeen, daeen, srvcode FROM details ORDER BY madeen DESC"),
                  (QStringList{"1201012|140.0000|0.0000|5", "110101|0.0000|140.0000|5"}));
        EXPECT_EQ(rows("SELECT invno FROM purchno"), QStringList{"1"});
        EXPECT_EQ(rows("SELECT sn, invstatus, paid, receiptno FROM cashier ORDER BY sn"),
                  (QStringList{"5|1|90.0000|000001", "6|1|50.0000|000001", "71|0|NULL|NULL"}))
            << (fromCashier ? "cashier keys" : "ledger keys");
        EXPECT_EQ(count("tempurchproforma01"), 0);
    }
}

// The payment pays the refunds chosen (90 and 50), neither more nor less,
// on every road: 130 or 150 paid against them is refused in the save itself,
// whatever the form let through, with nothing written; their settlement
// would net to something else than zero and the refunds be marked paid
// whole. The rows by invoices of what is paid net to zero.
TEST_F(PaidRefundTest, APaymentOtherThanTheRefundsChosenIsRefused)
{
    for (SettlementRoad road : {SettlementRoad::Cash, SettlementRoad::OnAccount}) {
        for (const char* paid : {"130", "150", "140"}) {
            SCOPED_TRACE(std::string(paid) + (road == SettlementRoad::Cash ? " in cash" : " on account"));
            SetUp();
            chooseFromLedger();
            PaidRefund r = refund140(road);
            r.amount = a(paid);
            r.amountText = QString::fromLatin1(paid) + QStringLiteral(".000");
            const PaidRefundResult res = savePaidRefund(ctx, r);
            if (QLatin1String(paid) == QLatin1String("140")) {
                ASSERT_TRUE(res.saved()) << res.message.toStdString();
                EXPECT_EQ(rows("SELECT Debit, Credit, amount FROM invmovement ORDER BY sn"),
                          (QStringList{"0.0000|140.0000|-140.0000", "140.0000|0.0000|140.0000"}));
                continue;
            }
            ASSERT_TRUE(res.refused());
            EXPECT_EQ(res.message, QStringLiteral("المبلغ المدفوع يجب ان يساوي قيمة الفاتورة"));
            EXPECT_EQ(res.focus, QStringLiteral("EE4"));
            for (const char* t : {"paidout", "details", "invmovement", "purchno", "compromisn"})
                EXPECT_EQ(count(t), 0) << t;
            EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE applyx = 1"), QStringList{"0"});
            EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1 OR paid IS NOT NULL"), QStringList{"0"});
            EXPECT_EQ(count("tempurchproforma01"), 2);
        }
    }
}

// Between the choice and the save another workstation withdraws a chosen
// refund's approval, or approves it again with a commission: the save reads
// the refund's rows under its lock and refuses, naming the refund, with
// nothing written; a refund still as it was chosen is paid.
TEST_F(PaidRefundTest, ARefundWhoseApprovalMovedSinceItWasChosenIsNotPaid)
{
    struct Case {
        const char* name;
        const char* elsewhere;  // what the other workstation commits
        const char* named;      // the refund the refusal names; none: paid
    };
    const Case cases[] = {
        {"withdrawn", "UPDATE agentmove SET rfstatus = 1 WHERE sn = 72", "148-2222222222"},
        {"approved again with a commission of 5",
         "UPDATE agentmove SET Credit = Credit - 5, xcredit = xcredit - 5, rfcomm = 5 WHERE sn = 71", "148-1111111111"},
        {"a remark only", "UPDATE agentmove SET Remarks = 'x' WHERE sn = 71", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        exec(QStringLiteral("UPDATE agentmove SET xcredit = Credit, xcurr = 'LYD', xrate = 1"));
        chooseFromLedger();
        exec(QString::fromLatin1(c.elsewhere));
        const PaidRefundResult res = savePaidRefund(ctx, refund140());
        if (!c.named) {
            EXPECT_TRUE(res.saved()) << res.message.toStdString();
            continue;
        }
        ASSERT_TRUE(res.refused());
        EXPECT_EQ(res.severity, core::Severity::Error);
        EXPECT_TRUE(res.message.endsWith(QLatin1String(c.named))) << res.message.toStdString();
        for (const char* t : {"paidout", "details", "invmovement", "purchno", "compromisn"})
            EXPECT_EQ(count(t), 0) << t;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE applyx = 1"), QStringList{"0"});
        EXPECT_EQ(rows("SELECT sn, invstatus, paid FROM cashier ORDER BY sn"),
                  (QStringList{"5|0|NULL", "6|0|NULL", "71|0|NULL"}));
        EXPECT_EQ(count("tempurchproforma01"), 2);
    }
}

// On account the value moves to the chosen account, a box: the box pays it
// out with a voucher of its list, as the cash road does, and its movement is
// the journal's credit line; no customer-ledger row stands on the box's
// number, and the payment's settlement holds the customer's rows alone and
// nets to zero. The cash road's returns invoice marks the items invoiced,
// the road on account stamps them paid only.
TEST_F(PaidRefundTest, TheAccountRoadPaysOutOfTheBoxWithAVoucherOfItsList)
{
    for (SettlementRoad road : {SettlementRoad::Cash, SettlementRoad::OnAccount}) {
        SCOPED_TRACE(roadName(road));
        SetUp();
        refundsInTheLocalCurrency();
        chooseFromLedger();
        const PaidRefundResult res = savePaidRefund(ctx, refund140(road));
        ASSERT_TRUE(res.saved()) << res.message.toStdString();
        EXPECT_EQ(res.numbers.voucherNo, 1);
        EXPECT_EQ(res.numbers.docno, QStringLiteral("110101-000001"));
        EXPECT_EQ(rows("SELECT returnno, docno, officeid, xcurr, fracc, toacc, glaccno, amount, seqsn FROM paidout"),
                  QStringList{QStringLiteral("1|000001|1|LYD|110101|12|1201012|140.0000|%1").arg(res.numbers.seqsn)});
        EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE agentid = 110101 OR GenAccno = '110101' OR srvcode = 23"),
                  QStringList{"0"});
        EXPECT_EQ(rows("SELECT agentid, GenAccno, Debit, Credit, srvcode, Docno, applyx, compromise FROM agentmove "
                       "WHERE usn = 0 OR usn IS NULL"),
                  QStringList{"12|1201012|140.0000|0.0000|5|110101-000001|1|000001"});
        EXPECT_EQ(rows("SELECT AccNo, madeen, daeen, docno FROM details ORDER BY madeen DESC"),
                  (QStringList{"1201012|140.0000|0.0000|110101-000001", "110101|0.0000|140.0000|110101-000001"}));
        const QString paid = QStringLiteral("|000001|%1").arg(res.numbers.seqsn);
        const QString invoiced = road == SettlementRoad::Cash ? QStringLiteral("1") : QStringLiteral("0");
        EXPECT_EQ(rows("SELECT sn, invstatus, paid, receiptno, paidseqsn FROM cashier WHERE status = 2 ORDER BY sn"),
                  (QStringList{QStringLiteral("5|") + invoiced + QStringLiteral("|90.0000") + paid,
                               QStringLiteral("6|") + invoiced + QStringLiteral("|50.0000") + paid}));
        EXPECT_EQ(brokenRules(), "");
    }
}

// The voucher that paid the refunds, on either road, is voided as any
// payment voucher of the box: its rows stay zeroed, its settlement is
// released, the refunds' items are unpaid (found by the serial they were
// stamped with), and the refunds are owed and paid again. A refund paid on
// account before such payments took a voucher (its payment's rows and the
// box's row of kind 23, as they were written then) stands as it was.
TEST_F(PaidRefundTest, VoidingTheVoucherOwesTheRefundsAgainOnEitherRoad)
{
    for (SettlementRoad road : {SettlementRoad::Cash, SettlementRoad::OnAccount}) {
        SCOPED_TRACE(roadName(road));
        SetUp();
        refundsInTheLocalCurrency();
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, Docno, Debit, Credit, Status, srvcode, usn, "
                            "applyx, compromise, seqsn, xcurr, xrate) VALUES "
                            "(60, 12, '1201012', '3333333333', 0, 30, 'RF', 1, 403, 1, '000900', 0, 'LYD', 1), "
                            "(61, 12, '1201012', '7', 30, 0, '0', 23, 0, 1, '000900', 900, 'LYD', 1), "
                            "(62, 110101, '110101', '7', 0, 30, '0', 23, 0, 1, '000900', 900, 'LYD', 1)"));
        exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount, paid, "
                            "receiptno, paidseqsn) VALUES (7, 403, '3333333333', 148, 2, 12, -30, -30, 30, '000007', "
                            "900)"));
        const QString oldRows = QStringLiteral(
            "SELECT a.sn, a.agentid, a.Debit, a.Credit, a.applyx, a.compromise, c.paid, c.paidseqsn FROM agentmove a "
            "LEFT JOIN cashier c ON c.usn = a.usn AND a.usn > 0 WHERE a.compromise = '000900' ORDER BY a.sn");
        const QStringList oldBefore = rows(oldRows);
        const std::string booksBefore = brokenRules();

        chooseFromLedger();
        const PaidRefundResult res = savePaidRefund(ctx, refund140(road));
        ASSERT_TRUE(res.saved()) << res.message.toStdString();
        const auto loaded = vouchers::loadPayment(ctx, {ctx.officeId, QStringLiteral("LYD"), QStringLiteral("110101"),
                                                        res.numbers.voucherNo});
        ASSERT_TRUE(loaded.saved()) << loaded.message.toStdString();
        EXPECT_EQ(vtest::answered(vouchers::voidPayment(ctx, loaded.numbers, loaded.numbers.shown)), QString());

        EXPECT_EQ(rows("SELECT xstatus, xmoney, amount FROM paidout"), QStringList{"VO|0.0000|0.0000"});
        EXPECT_EQ(rows("SELECT sn, applyx, compromise FROM agentmove WHERE sn IN (71, 72) ORDER BY sn"),
                  (QStringList{"71|0|0", "72|0|0"}));
        for (const char* zeroed :
             {"SELECT SUM(ABS(Debit) + ABS(Credit)) FROM agentmove WHERE seqsn = %1",
              "SELECT SUM(ABS(Debit) + ABS(Credit) + ABS(amount)) FROM invmovement WHERE seqsn = %1",
              "SELECT SUM(ABS(madeen) + ABS(daeen)) FROM details WHERE seqsn = %1"})
            EXPECT_EQ(rows(QString::fromLatin1(zeroed).arg(res.numbers.seqsn)), QStringList{"0.0000"}) << zeroed;
        EXPECT_EQ(rows("SELECT sn, invstatus, paid, TRIM(IFNULL(receiptno, '')), paidseqsn FROM cashier "
                       "WHERE sn IN (5, 6) ORDER BY sn"),
                  (QStringList{"5|0|0.0000||0", "6|0|0.0000||0"}));
        EXPECT_EQ(rows(oldRows), oldBefore);
        EXPECT_EQ(brokenRules(), booksBefore);

        // Owed and unpaid again: chosen and paid once more.
        chooseFromLedger();
        PaidRefund again = refund140(road);
        again.proposedNo = QStringLiteral("000002");
        const PaidRefundResult repaid = savePaidRefund(ctx, again);
        ASSERT_TRUE(repaid.saved()) << repaid.message.toStdString();
        EXPECT_EQ(repaid.numbers.voucherNo, 2);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE sn IN (71, 72) AND applyx = 1 AND compromise = "
                       "LPAD(" + QString::number(repaid.numbers.compromiseNo) + ", 6, '0')"),
                  QStringList{"2"});
        EXPECT_EQ(rows(oldRows), oldBefore);
        EXPECT_EQ(brokenRules(), booksBefore);
    }
}

// The statement undoes a paid refund's settlement (the refunds and the
// payment open again, the refunds' items still paid by the voucher that
// stands) and then settles the payment with a receipt of the customer that
// cancels it out, and a refund unpaid in the cashier file with a payment
// voucher of the payments list: settlements of the statement's, whose
// lines net to zero, and the books keep every rule. Neither settlement is
// the paid refund's own, which holds its refunds with its payment.
TEST_F(PaidRefundTest, APaymentReleasedByAnUndoneSettlementIsSettledAgainOnTheStatement)
{
    refundsInTheLocalCurrency();
    // A receipt of 140 and a refund of 30 with its item (unpaid), and a
    // payment voucher of 30, as the older documents wrote their rows.
    exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, Docno, Debit, Credit, Status, srvcode, usn, "
                        "seqsn, xcurr, xrate, xdebit, xcredit) VALUES "
                        "(80, 12, '1201012', '110101-000050', 0, 140, 'NW', 4, 0, 0, 'LYD', 1, 0, 140), "
                        "(81, 12, '1201012', '3333333333', 0, 30, 'RF', 1, 403, 0, 'LYD', 1, 0, 30), "
                        "(82, 12, '1201012', '110101-000060', 30, 0, 'NW', 5, 0, 0, 'LYD', 1, 30, 0)"));
    exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount) VALUES "
                        "(7, 403, '3333333333', 148, 2, 12, -30, -30)"));
    const std::string booksBefore = brokenRules();

    chooseFromLedger();
    const PaidRefundResult res = savePaidRefund(ctx, refund140());
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    const QString own = QStringLiteral("%1").arg(res.numbers.compromiseNo, 6, 10, QLatin1Char('0'));
    ASSERT_EQ(vtest::answered(ledger::undoSettlement(ctx, ledger::SettlementBook::Customer, own,
                                                     QStringLiteral("شركة النخيل"), ctx.places)),
              QString());
    const qint64 payment =
        rows(QStringLiteral("SELECT sn FROM agentmove WHERE srvcode = 5 AND seqsn = %1").arg(res.numbers.seqsn))
            .value(0)
            .toLongLong();
    ASSERT_GT(payment, 0);
    QStringList numbers;
    for (const auto& [debit, credit] : {std::pair<qint64, qint64>{payment, 80}, {82, 81}}) {
        ledger::SettleRequest r;
        r.lines = {{debit, QString()}, {credit, QString()}};
        r.value = {QStringLiteral("a.Credit + a.extracomm"), QStringLiteral("a.Debit")};
        r.partyNo = QStringLiteral("12");
        r.partyName = QStringLiteral("شركة النخيل");
        const auto settled = ledger::settle(ctx, r);
        ASSERT_TRUE(settled.saved()) << settled.message.toStdString();
        numbers << settled.numbers.number;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, applyx, compromise FROM agentmove WHERE sn IN (71, 72, 80, 81, 82, %1) "
                                  "ORDER BY sn")
                       .arg(payment)),
              (QStringList{"71|0|", "72|0|", "80|1|" + numbers[0], "81|1|" + numbers[1], "82|1|" + numbers[1],
                           QStringLiteral("%1|1|").arg(payment) + numbers[0]}));
    EXPECT_EQ(rows("SELECT usn, paid, paidseqsn FROM cashier WHERE status = 2 ORDER BY usn"),
              (QStringList{QStringLiteral("401|90.0000|%1").arg(res.numbers.seqsn),
                           QStringLiteral("402|50.0000|%1").arg(res.numbers.seqsn), "403|NULL|0"}));
    EXPECT_EQ(brokenRules(), booksBefore);
}

TEST_F(PaidRefundTest, RefusalsWriteNothing)
{
    chooseFromLedger();
    PaidRefund unknown = refund140(SettlementRoad::Unknown);
    EXPECT_TRUE(savePaidRefund(ctx, unknown).refused());
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES ('0001', '110102', 1, 1, 1)"));
    EXPECT_EQ(savePaidRefund(ctx, refund140()).message, QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"));
    for (const char* t : {"paidout", "details", "invmovement", "purchno", "compromisn"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(count("agentmove"), 2);
    EXPECT_EQ(count("tempurchproforma01"), 2);
}

// The second refund stands on customer 14, of the same name: paid
// together to customer 12 on either road, their settlement would span two
// customers. The save refuses them first, naming both, with nothing
// written.
TEST_F(PaidRefundTest, RefundsOfAnotherCustomerThanThePartysAreRefused)
{
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('14', 'شركة النخيل', '1201014')"));
    exec(QStringLiteral("UPDATE agentmove SET agentid = 14, GenAccno = '1201014' WHERE usn = 402"));
    exec(QStringLiteral("UPDATE cashier SET custid = 14 WHERE usn = 402"));
    choose(71, "1111111111", "90", 401);
    core::AddTempurProforma(ctx, QDateTime(QDate(2025, 3, 9), QTime(9, 0)), 1, 0, 14, QStringLiteral("شركة النخيل"),
                            QStringLiteral("2222222222"), a("50"), QStringLiteral("AH"), QStringLiteral("ترجيع تذكرة"),
                            QStringLiteral("سالم علي"), QStringLiteral("2222222222"), 0, QStringLiteral("LYD"),
                            Rate::one(), a("50"), 72, QStringLiteral("148"), QStringLiteral("402"));
    for (SettlementRoad road : {SettlementRoad::Cash, SettlementRoad::OnAccount}) {
        const PaidRefundResult res = savePaidRefund(ctx, refund140(road));
        ASSERT_TRUE(res.refused()) << int(road);
        EXPECT_EQ(res.message, QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة: الجهة رقم 12 (شركة النخيل) "
                                              "والجهة رقم 14 (شركة النخيل)"))
            << int(road);
    }
    for (const char* t : {"paidout", "details", "invmovement", "purchno", "compromisn"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE applyx = 1"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1 OR paid IS NOT NULL"), QStringList{"0"});
    EXPECT_EQ(count("tempurchproforma01"), 2);
}

TEST_F(PaidRefundTest, AForeignRefundPostsLocalAmountsAndAFailureLeavesNothing)
{
    // Dollar refunds of 90 and 50 (432 and 240 dinars at 4.8), paid in their dollars.
    exec(QStringLiteral("UPDATE agentmove SET xcurr = 'USD', xrate = 4.8, xcredit = Credit, Credit = Credit * 4.8"));
    exec(QStringLiteral("UPDATE cashier SET xcurr = 'USD', xrate = 4.8 WHERE status = 2"));
    chooseFromLedger();
    PaidRefund r = refund140();
    r.currency = QStringLiteral("USD");
    r.rate = *Rate::parse(QStringLiteral("4.8"));
    {
        core::ScopedFaultHook hook([](const QString& s) {
            if (s == QLatin1String("invmovement"))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
        });
        EXPECT_THROW(savePaidRefund(ctx, r), vdb::DbError);
    }
    for (const char* t : {"paidout", "details", "invmovement", "purchno", "compromisn"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE applyx = 1"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1 OR paid IS NOT NULL"), QStringList{"0"});
    EXPECT_EQ(count("tempurchproforma01"), 2);

    ASSERT_TRUE(savePaidRefund(ctx, r).saved());
    EXPECT_EQ(rows("SELECT AccNo, madeen, daeen, xmadeen, xdaeen, xcurr, xrate FROM details ORDER BY madeen DESC"),
              (QStringList{"1201012|672.0000|0.0000|140.0000|0.0000|USD|4.800000",
                           "110101|0.0000|672.0000|0.0000|140.0000|USD|4.800000"}));
    EXPECT_EQ(rows("SELECT Debit, amount, xcurr FROM agentmove WHERE srvcode = 5"), QStringList{"672.0000|140.0000|USD"});
    EXPECT_EQ(rows("SELECT xmoney, amount, xcurr FROM paidout"), QStringList{"672.0000|140.0000|USD"});
}

// A dollar refund's voucher keeps what the paid refund wrote: its amount the
// dinars it cost, its equivalent the dollars, its rate the dollar's. Its
// payee and statement typed again are saved, each of its rows keeping its
// amounts and rate (not the rate the table holds now); its amount, its
// equivalent or its rate changed is refused with nothing written.
TEST_F(PaidRefundTest, ADollarRefundsVoucherTakesNewTextsAndKeepsItsAmountsAndRate)
{
    exec(QStringLiteral("UPDATE agentmove SET xcurr = 'USD', xrate = 4.8, xcredit = Credit, Credit = Credit * 4.8"));
    exec(QStringLiteral("UPDATE cashier SET xcurr = 'USD', xrate = 4.8 WHERE status = 2"));
    exec(QStringLiteral("DELETE FROM exchangecurr"));
    exec(QStringLiteral("INSERT INTO exchangecurr (Fcurr, TCurr, xrate) VALUES ('USD', 'LYD', 5.1)"));
    chooseFromLedger();
    PaidRefund r = refund140();
    r.currency = QStringLiteral("USD");
    r.rate = *Rate::parse(QStringLiteral("4.8"));
    const PaidRefundResult paid = savePaidRefund(ctx, r);
    ASSERT_TRUE(paid.saved()) << paid.message.toStdString();
    const auto amounts = [] {
        return rows("SELECT CONCAT_WS('|', AccNo, madeen, daeen, xmadeen, xdaeen, xcurr, xrate) FROM details "
                    "ORDER BY sn") +
               rows("SELECT CONCAT_WS('|', sn, Debit, Credit, amount, xdebit, xcurr, xrate, applyx, compromise) "
                    "FROM agentmove ORDER BY sn") +
               rows("SELECT CONCAT_WS('|', sn, optype, Debit, Credit, amount, xcurr, xrate, Status) FROM invmovement "
                    "ORDER BY sn") +
               rows("SELECT CONCAT_WS('|', xmoney, amount, xrate, xcurr, toxcurr, xstatus) FROM paidout") +
               rows("SELECT CONCAT_WS('|', sn, invstatus, paid, receiptno, paidseqsn) FROM cashier ORDER BY sn");
    };
    const QStringList before = amounts();
    ASSERT_EQ(rows("SELECT CONCAT_WS('|', xmoney, amount, xrate) FROM paidout"),
              QStringList{"672.0000|140.0000|4.800000"});
    const auto loaded = [&] {
        const auto l = vouchers::loadPayment(ctx, {ctx.officeId, QStringLiteral("USD"), QStringLiteral("110101"),
                                                   paid.numbers.voucherNo});
        EXPECT_TRUE(l.saved()) << l.message.toStdString();
        return l.numbers;
    };
    const struct {
        const char* what;
        void (*change)(vouchers::PaymentBoxes&);
    } refused[] = {
        {"its amount", [](vouchers::PaymentBoxes& b) { b.amount = b.amount + a("48"); }},
        {"its equivalent", [](vouchers::PaymentBoxes& b) { b.equivalent = b.equivalent + a("10"); }},
        {"its amount and equivalent",
         [](vouchers::PaymentBoxes& b) {
             b.amount = b.amount + a("48");
             b.equivalent = b.equivalent + a("10");
         }},
        {"its rate", [](vouchers::PaymentBoxes& b) { b.rate = *Rate::parse(QStringLiteral("5.1")); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const vouchers::LoadedPayment l = loaded();
        vouchers::PaymentBoxes now = l.shown;
        now.statement = QStringLiteral("رد قيمة تذكرة مرجعة");
        c.change(now);
        now.amountText = now.amount.toString();
        now.rateText = now.rate.toString();
        now.equivalentText = now.equivalent.toString();
        EXPECT_NE(vtest::answered(vouchers::modifyPayment(ctx, l, now)), QString());
        EXPECT_EQ(amounts(), before);
        EXPECT_EQ(rows("SELECT description FROM paidout"), QStringList{"سداد قيمة تذكرة"});
    }

    const vouchers::LoadedPayment l = loaded();
    vouchers::PaymentBoxes now = l.shown;
    now.payee = QStringLiteral("خالد سالم");
    now.statement = QStringLiteral("رد قيمة تذكرة مرجعة");
    EXPECT_EQ(vtest::answered(vouchers::modifyPayment(ctx, l, now)), QString());
    EXPECT_EQ(amounts(), before);
    EXPECT_EQ(rows("SELECT CONCAT_WS('|', name, description) FROM paidout"),
              QStringList{"خالد سالم|رد قيمة تذكرة مرجعة"});
    EXPECT_EQ(rows("SELECT DISTINCT description FROM details"), QStringList{"رد قيمة تذكرة مرجعة"});
    // Voided after it, the refunds are owed again and the rows hold nothing.
    const vouchers::LoadedPayment after = loaded();
    EXPECT_EQ(after.shown.equivalent, a("140"));
    EXPECT_EQ(vtest::answered(vouchers::voidPayment(ctx, after, after.shown)), QString());
    EXPECT_EQ(rows("SELECT SUM(ABS(madeen) + ABS(daeen)) FROM details"), QStringList{"0.0000"});
    EXPECT_EQ(rows("SELECT sn, applyx FROM agentmove WHERE sn IN (71, 72) ORDER BY sn"), (QStringList{"71|0", "72|0"}));
}

// A refund already paid (another cashier's save, or one before) is refused
// by name before anything is written, on either road.
TEST_F(PaidRefundTest, ARefundAlreadyPaidIsRefusedByNameAndNothingIsWritten)
{
    const struct {
        const char* name;
        const char* paidBy;
    } cases[] = {
        {"invoiced", "UPDATE cashier SET invstatus = 1 WHERE usn = 402"},
        {"paid", "UPDATE cashier SET paid = 50, dueamount = 0 WHERE usn = 402"},
        {"paid out", "UPDATE cashier SET paidout = 50 WHERE usn = 402"},
    };
    for (SettlementRoad road : {SettlementRoad::Cash, SettlementRoad::OnAccount})
        for (const auto& c : cases) {
            SetUp();
            chooseFromLedger();
            exec(QString::fromLatin1(c.paidBy));
            const PaidRefundResult res = savePaidRefund(ctx, refund140(road));
            ASSERT_TRUE(res.refused()) << c.name;
            EXPECT_EQ(res.message, QStringLiteral("تم سداد هذا الترجيع سابقاً، لا يمكن سداده مرة اخرى 148-2222222222"))
                << c.name;
            for (const char* t : {"paidout", "details", "invmovement", "purchno", "compromisn", "traceop"})
                EXPECT_EQ(count(t), 0) << c.name << ' ' << t;
            EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE applyx = 1 OR srvcode IN (5, 23)"), QStringList{"0"})
                << c.name;
            EXPECT_EQ(rows("SELECT receiptno FROM cashier WHERE usn = 401"), QStringList{"NULL"}) << c.name;
            EXPECT_EQ(count("tempurchproforma01"), 2) << c.name;
        }
}

// Eight cashiers choose the same two refunds in the cashier file and pay
// them at the same moment: the customer is paid once, and every other save
// is refused naming the refund, with nothing written for it.
TEST_F(PaidRefundTest, EightWorkstationsPayingOneRefundPayItOnce)
{
    constexpr int kStations = 8;
    for (int w = 0; w < kStations; ++w)
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempurchproforma_w%1 LIKE tempurchproforma").arg(w));
    std::vector<PaidRefundResult> results(kStations);
    const std::vector<std::string> failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& c, int w) {
        core::Context station = c;
        station.places = 3;
        station.tempurProforma = QStringLiteral("tempurchproforma_w%1").arg(w);
        station.company().execute(QStringLiteral("DELETE FROM `%1`").arg(station.tempurProforma));
        chooseOn(station, 5, "1111111111", "90", 401);
        chooseOn(station, 6, "2222222222", "50", 402);
        PaidRefund r = refund140();
        r.proposedNo = QString::number(100 + w);
        results[size_t(w)] = savePaidRefund(station, r);
    });
    int saved = 0;
    for (int w = 0; w < kStations; ++w) {
        EXPECT_EQ(failures[size_t(w)], "") << w;
        if (results[size_t(w)].saved()) {
            ++saved;
            continue;
        }
        EXPECT_EQ(results[size_t(w)].message,
                  QStringLiteral("تم سداد هذا الترجيع سابقاً، لا يمكن سداده مرة اخرى 148-1111111111"))
            << w;
    }
    EXPECT_EQ(saved, 1);
    for (const char* t : {"paidout", "purchno", "compromisn", "traceop"})
        EXPECT_EQ(count(t), 1) << t;
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(madeen) FROM details"), QStringList{"2|140.0000"});
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(Debit) FROM agentmove WHERE srvcode = 5"), QStringList{"1|140.0000"});
    EXPECT_EQ(count("invmovement"), 2);
    EXPECT_EQ(rows("SELECT usn, invstatus, paid FROM cashier WHERE status = 2 ORDER BY usn"),
              (QStringList{"401|1|90.0000", "402|1|50.0000"}));
}

// Two refunds whose cashier rows stand in the other order than their
// services (written at once by two stations): another save holds the first
// item by its key, as a void of the voucher that paid them takes its items,
// and the payment waits for it holding neither; that save then takes the
// second, and the payment goes on once it ends, with no conflict to run
// again. Along the service index the payment held the second item while it
// waited for the first: each waited for the other.
TEST_F(PaidRefundTest, APaymentAtOnceWithASaveTakingItsItemsByKeyWaitsHoldingNone)
{
    exec(QStringLiteral("DELETE FROM cashier WHERE sn IN (5, 6)"));
    exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount) VALUES "
                        "(5, 402, '2222222222', 148, 2, 12, -50, -50), (6, 401, '1111111111', 148, 2, 12, -90, -90)"));
    // The file of a month, where a read by service keys goes along their index.
    exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount) "
                        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                        "SELECT 1000 + i, 1000 + i, LPAD(i, 10, '9'), 148, 1, 12, 10, 10 FROM n"));
    exec(QStringLiteral("ANALYZE TABLE cashier"));
    chooseFromLedger();
    vtest::SaveAgainstHolder w(db->name(), ctx);
    PaidRefundResult res;
    const auto run = w.run(QStringLiteral("SELECT sn FROM cashier WHERE sn = 5 FOR UPDATE"),
                           QStringLiteral("SELECT sn FROM cashier WHERE sn = 6 FOR UPDATE"),
                           [&] { res = savePaidRefund(w.context, refund140()); });
    EXPECT_TRUE(vtest::wentInTurn(run));
    EXPECT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(rows("SELECT sn, usn, invstatus, paid, receiptno FROM cashier WHERE status = 2 ORDER BY sn"),
              (QStringList{"5|402|1|50.0000|000001", "6|401|1|90.0000|000001"}));
}

// Every number the payment takes (the purchase number, the settlement's,
// the serial, the box's voucher number, the month's entry number) is drawn
// by the statement that writes its rows and commits:
// no counter row is held at any step before it, so no other save waits on
// this one's checks and writes. The rows carry the numbers drawn.
TEST_F(PaidRefundTest, NoCounterRowIsHeldBeforeTheLastStatement)
{
    const char* const counters[] = {
        "numbercounter WHERE seq = 'Purchase'", "numbercounter WHERE seq = 'Compromise'",
        "numbercounter WHERE seq = 'Paidout'", "numbercounter WHERE seq = 'JournalEntry'", "genusn",
        "invnoseq WHERE InvType = 'RFCN'"};
    for (SettlementRoad road : {SettlementRoad::Cash, SettlementRoad::OnAccount}) {
        SetUp();
        SCOPED_TRACE(roadName(road));
        chooseFromLedger();
        exec(QStringLiteral("INSERT INTO numbercounter (seq, scope, lastno) VALUES ('Purchase', '', 0), "
                            "('Compromise', '', 0), ('Paidout', '1/LYD/110101', 0), ('JournalEntry', '2025-03', 0)"));
        exec(QStringLiteral("INSERT INTO genusn (id, usn) VALUES (1, 40) ON DUPLICATE KEY UPDATE usn = 40"));
        exec(QStringLiteral("INSERT INTO invnoseq (InvType, InvYr, InvNo) VALUES ('RFCN', 2025, 6)"));
        QStringList held;
        PaidRefundResult res;
        {
            QStringList named;
            for (const char* counter : counters)
                named << QLatin1String(counter);
            vtest::CounterProbe probe(db->name(), named);
            res = savePaidRefund(ctx, refund140(road));
            held = probe.held();
        }
        ASSERT_TRUE(res.saved()) << res.message.toStdString();
        EXPECT_TRUE(held.isEmpty()) << held.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(res.numbers.invno, 1);
        EXPECT_EQ(res.numbers.compromiseNo, 1);
        EXPECT_EQ(res.numbers.seqsn, 41);
        EXPECT_EQ(res.numbers.voucherNo, 1);
        EXPECT_EQ(res.numbers.docno, "110101-000001");
        EXPECT_EQ(res.numbers.entry.entityNo, 1);
        EXPECT_EQ(rows("SELECT returnno, seqsn FROM paidout"), QStringList{"1|41"});
        EXPECT_EQ(rows("SELECT DISTINCT EntityNo, docno, seqsn FROM details"), QStringList{"1|110101-000001|41"});
        EXPECT_EQ(rows("SELECT DISTINCT Docno, seqsn, compromise, paxname FROM agentmove WHERE srvcode IN (5, 23)"),
                  QStringList{"110101-000001|41|000001|ترجيع تذاكر الفاتورة 000001"});
        EXPECT_EQ(rows("SELECT Docno, seqsn, description FROM invmovement ORDER BY sn"),
                  (QStringList{"000001|41|فاتورة مرتجعات", "000001|41|ايصال دفع 000001"}));
        EXPECT_EQ(rows("SELECT DISTINCT receiptno FROM cashier WHERE usn IN (401, 402)"), QStringList{"000001"});
    }
}

// The payment's audit row is the save's own, written in its transaction:
// when it cannot be written, nothing of the refund stays; written, it names
// the voucher.
TEST_F(PaidRefundTest, AFailedAuditRowLeavesNothingOfTheRefund)
{
    for (SettlementRoad road : {SettlementRoad::Cash, SettlementRoad::OnAccount}) {
        SetUp();
        chooseFromLedger();
        {
            core::ScopedFaultHook hook([](const QString& s) {
                if (s == QLatin1String("traceop"))
                    throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
            });
            EXPECT_THROW(savePaidRefund(ctx, refund140(road)), vdb::DbError);
        }
        for (const char* t : {"paidout", "details", "invmovement", "purchno", "compromisn", "traceop"})
            EXPECT_EQ(count(t), 0) << t;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE applyx = 1 OR srvcode IN (5, 23)"), QStringList{"0"});
        EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1 OR paid IS NOT NULL"), QStringList{"0"});
        EXPECT_EQ(count("tempurchproforma01"), 2);

        const PaidRefundResult res = savePaidRefund(ctx, refund140(road));
        ASSERT_TRUE(res.saved()) << res.message.toStdString();
        EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop"),
                  QStringList{QStringLiteral("صرف نقدية|000001||0|") +
                              QString::number(res.numbers.seqsn)});
    }
}

} // namespace
