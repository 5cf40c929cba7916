// The settlement of a petty-cash custody without a window: a custody
// funded by a payment voucher settled over two accounts, lines to a
// customer's and a vendor's account, a line in another currency, the
// refusals of a line and of a customer account without its customer, the
// custodies of an account and their balance, a failure at any step leaving
// nothing, two workstations settling at once, a custody given another
// number by its payment's modification while its lines wait, and a
// custody's payment changed or voided while a settlement spends from it.
#include "cash/core/CustodySettlement.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "support/CoreContext.h"
#include "support/CustodyPayment.h"
#include "support/TestDb.h"
#include "support/Workstations.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/PaymentChange.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

#include <chrono>
#include <thread>
#include <utility>

using money::Amount;
using money::Rate;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

const QDate March10(2025, 3, 10);
const QString kCustody = QStringLiteral("110101-000010");

class CustodySettlementTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("cst"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1130012')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (5, 'الليبية', '2110005')"));
        exec(QStringLiteral(
            "INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
            "('1150001', 'عهدة سالم', 6), ('1150002', 'عهدة علي', 6), ('5101', 'مصروفات نقل', 4), "
            "('5102', 'مصروفات ضيافة', 4), ('1130012', 'شركة النخيل', 6), ('1130099', 'حساب بلا عميل', 6), "
            "('2110005', 'الليبية', 6)"));
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
        ctx.settings.GenPettyCashCode = QStringLiteral("115");
        db->keepRows();
    }

    void SetUp() override
    {
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        custody::ensureScratch(ctx);
        custody::clearLines(ctx);
    }
    void TearDown() override { vclock::clearOverride(); }

    // Custody 1150001 funded 1000 by payment voucher 10 of box 110101, as
    // an older release handed it out: known by the voucher's document
    // number, without a record (a custody handed out now stands under its
    // record's number: TwoBranchesCustodiesOfOneNumberAreSettledApart).
    static void fund()
    {
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES "
                            "(9, 1, 'LYD', '110101', 'NW')"));
        const vouchers::NewPayment n =
            vtest::custodyPayment(QStringLiteral("000010"), QDate(2025, 2, 27), QStringLiteral("110101"),
                                  QStringLiteral("1150001"), "1000", QStringLiteral("عهدة مصروفات مارس"));
        core::Context admin = ctx;
        admin.rights.IsVantoroAdmin = true;
        const vouchers::PaymentResult r = vouchers::savePayment(admin, n);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        ASSERT_EQ(r.numbers.docno, kCustody);
        olderCustody(r.numbers.seqsn, kCustody);
    }
    // The custody of the payment of serial `seqsn` known by `docno`, its
    // record gone, as an older release handed it out.
    static void olderCustody(qint64 seqsn, const QString& docno)
    {
        exec(QStringLiteral("DELETE FROM petty WHERE seqsn = %1").arg(seqsn));
        exec(QStringLiteral("UPDATE pettydetails SET pid = '%1' WHERE seqsn = %2").arg(docno).arg(seqsn));
    }

    static custody::LineInput line(const char* account, const char* amount, const char* text = "فواتير")
    {
        custody::LineInput in;
        in.custody = kCustody;
        in.custodyAccount = QStringLiteral("1150001");
        in.custodyAccountName = QStringLiteral("عهدة سالم");
        in.date = March10;
        in.amountText = QString::fromLatin1(amount);
        in.amount = a(amount);
        in.currency = QStringLiteral("LYD");
        in.rate = Rate::one();
        in.account = QString::fromLatin1(account);
        in.accountName = QStringLiteral("حساب");
        in.description = QString::fromUtf8(text);
        in.docno = QStringLiteral("F-") + QString::fromLatin1(account);
        return in;
    }
    static void add(const custody::LineInput& in)
    {
        const core::Outcome<> r = custody::addLine(ctx, in);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
    }
    static custody::SaveResult save()
    {
        return custody::saveSettlement(ctx, {March10, custody::lines(ctx)});
    }
    static int count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt();
    }
    // Nothing of a settlement: no spending, no entry of code 20, no ledger
    // row, no audit row, and its number still free.
    static void expectNothingSettled(const std::string& why)
    {
        EXPECT_EQ(rows("SELECT COUNT(*) FROM pettydetails WHERE pdebit <> 0"), QStringList{"0"}) << why;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM details WHERE srvcode = 20"), QStringList{"0"}) << why;
        EXPECT_EQ(count("agentmove"), 0) << why;
        EXPECT_EQ(count("vendorstatment"), 0) << why;
        EXPECT_EQ(count("multipettysn"), 0) << why;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop WHERE Operation = 'تسوية عهدة'"), QStringList{"0"}) << why;
        EXPECT_EQ(core::nextNumber(ctx, core::NumberSequence::MultiPetty), 1) << why;
    }
};

TEST_F(CustodySettlementTest, ASettlementOverTwoAccountsSpendsFromTheCustodyAndPostsOneBalancedEntry)
{
    fund();
    EXPECT_EQ(custody::custodiesOf(ctx, QStringLiteral("1150001")), QStringList{kCustody});
    EXPECT_EQ(custody::custodyBalance(ctx, kCustody, QStringLiteral("1150001")), a("1000"));

    add(line("5101", "200", "اجرة نقل"));
    add(line("5102", "300", "ضيافة"));
    EXPECT_EQ(custody::total(ctx, custody::lines(ctx)), a("500"));
    const custody::SaveResult r = save();
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.number, 1);
    EXPECT_EQ(r.numbers.total, a("500"));

    EXPECT_EQ(rows("SELECT pid, pdebit, balance, description, docno, Frmacc, toacc, xdate, settleno FROM pettydetails "
                   "WHERE pdebit <> 0 ORDER BY sn"),
              (QStringList{kCustody + "|200.0000|200.0000|اجرة نقل|F-5101|5101|1150001|2025-03-10|1",
                           kCustody + "|300.0000|300.0000|ضيافة|F-5102|5102|1150001|2025-03-10|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr, AccNo, madeen, daeen, xcurr, xrate, amount, srvcode, "
                                  "seqsn = %1 FROM details WHERE srvcode = 20 ORDER BY sn")
                       .arg(r.numbers.seqsn)),
              (QStringList{"1|03|2025|5101|200.0000|0.0000|LYD|1.000000|200.0000|20|1",
                           "1|03|2025|5102|300.0000|0.0000|LYD|1.000000|300.0000|20|1",
                           "1|03|2025|1150001|0.0000|500.0000|LYD|1.000000|500.0000|20|1"}));
    EXPECT_EQ(custody::custodyBalance(ctx, kCustody, QStringLiteral("1150001")), a("500"));
    EXPECT_EQ(rows("SELECT sn FROM multipettysn"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT Operation, details, more1 FROM traceop WHERE Operation = 'تسوية عهدة'"),
              QStringList{"تسوية عهدة|000001|1150001"});
    EXPECT_TRUE(custody::lines(ctx).isEmpty());
    EXPECT_EQ(count("agentmove"), 0);
    EXPECT_EQ(count("vendorstatment"), 0);

    const std::optional<custody::Voucher> v = custody::settlementVoucher(ctx, 1);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->payTo(), "الحسابات الموضحة بالقيد المرفق");
    EXPECT_EQ(v->forWhat(), "حسب المرفق");
    EXPECT_EQ(v->value(), a("500"));
    EXPECT_EQ(v->spentFrom(), "1150001");
    EXPECT_EQ(v->reference, "1 / 03 / 2025");
    EXPECT_EQ(v->journal.size(), 3);
    EXPECT_TRUE(v->words.contains(QStringLiteral("خمسمائة"))) << v->words.toStdString();
    EXPECT_FALSE(custody::settlementVoucher(ctx, 2));
}

TEST_F(CustodySettlementTest, EachCustomerAndVendorLineGetsItsOwnLedgerRowWithItsOwnAmountAndText)
{
    fund();
    add(line("1130012", "120", "دفعة عن النخيل"));
    add(line("2110005", "80", "دفعة للمزود"));
    add(line("5101", "50", "نقل"));
    add(line("1130012", "30", "رسوم"));
    const custody::SaveResult r = save();
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    const QString ref = QStringLiteral("1 / 03 / 2025");
    EXPECT_EQ(rows("SELECT agentid, GenAccno, Docno, Debit, Credit, paxname, routex, srvcode, xcurr, xrate, amount "
                   "FROM agentmove ORDER BY sn"),
              (QStringList{"12|1130012|" + ref + "|120.0000|0.0000|دفعة عن النخيل|دفعة عن النخيل|20|LYD|1.000000|120.0000",
                           "12|1130012|" + ref + "|30.0000|0.0000|رسوم|رسوم|20|LYD|1.000000|30.0000"}));
    EXPECT_EQ(rows("SELECT vendorid, srvstype, Docno, status, Debit, Credit, Description, amount FROM vendorstatment"),
              QStringList{"2110005|20|" + ref + "|PP|80.0000|0.0000|صرف من عهدة|-80.0000"});
    // The two customer lines share one debit line; the entry balances.
    EXPECT_EQ(rows("SELECT AccNo, madeen, daeen FROM details WHERE srvcode = 20 ORDER BY sn"),
              (QStringList{"1130012|150.0000|0.0000", "2110005|80.0000|0.0000", "5101|50.0000|0.0000",
                           "1150001|0.0000|280.0000"}));
}

TEST_F(CustodySettlementTest, ALineInAnotherCurrencyIsPostedAtItsRateInItsOwnCurrency)
{
    fund();
    custody::LineInput usd = line("5101", "100", "تذكرة قطار");
    usd.currency = QStringLiteral("USD");
    usd.rate = *Rate::parse(QStringLiteral("4.8"));
    add(usd);
    add(line("5102", "20"));
    const custody::SaveResult r = save();
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.total, a("500"));
    EXPECT_EQ(rows("SELECT AccNo, madeen, daeen, xcurr, xrate, amount, xmadeen, xdaeen FROM details "
                   "WHERE srvcode = 20 ORDER BY sn"),
              (QStringList{"5101|480.0000|0.0000|USD|4.800000|100.0000|100.0000|0.0000",
                           "5102|20.0000|0.0000|LYD|1.000000|20.0000|20.0000|0.0000",
                           "1150001|0.0000|500.0000|LYD|1.000000|500.0000|0.0000|500.0000"}));
    // The custody, handed out in dinars, lost what the line is worth in them.
    EXPECT_EQ(rows("SELECT pdebit, xamount, linecurr, xrate FROM pettydetails WHERE pdebit <> 0 ORDER BY sn"),
              (QStringList{"480.0000|100.0000|USD|4.800000", "20.0000|20.0000|LYD|1.000000"}));
    EXPECT_EQ(custody::custodyBalance(ctx, kCustody, QStringLiteral("1150001")), a("500"));
}

TEST_F(CustodySettlementTest, ACustomerAccountWithoutItsCustomerIsRefusedNamingItBeforeAnythingIsWritten)
{
    fund();
    add(line("5101", "10"));
    add(line("1130099", "20"));
    const custody::SaveResult r = save();
    ASSERT_TRUE(r.refused());
    EXPECT_TRUE(r.message.contains(QStringLiteral("1130099"))) << r.message.toStdString();
    expectNothingSettled("refused");
    EXPECT_EQ(custody::lines(ctx).size(), 2);

    // A customer kept from operators below level 2 is no customer for them.
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES ('77', 'داخلي', '1130099', 1)"));
    core::Context clerk = ctx;
    clerk.operatorLevel = 1;
    EXPECT_TRUE(custody::saveSettlement(clerk, {March10, custody::lines(ctx)}).refused());
    EXPECT_TRUE(save().saved());
    EXPECT_EQ(rows("SELECT agentid FROM agentmove"), QStringList{"77"});
}

// Money of a custody spent into a cash box comes into the box: the
// settlement asks the receipt right on it, as a receipt voucher of the box
// does, and without it is refused on the spent-to account before anything
// is written.
TEST_F(CustodySettlementTest, MoneySpentIntoABoxAsksTheReceiptRightOnTheBox)
{
    fund();
    core::Context clerk = ctx;
    clerk.operatorLevel = 1;
    clerk.settings.GenCashAcc = QStringLiteral("1101");
    clerk.settings.GenBankAcc = QStringLiteral("1102");
    // He may pay out of the main box but not receive into it; another
    // operator's receipt right is not his.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 1, 0, 1), ('0002', '110101', 1, 1, 1)"));
    add(line("5101", "40"));
    add(line("110101", "60", "المتبقي من العهدة"));
    const custody::SaveResult r = custody::saveSettlement(clerk, {March10, custody::lines(ctx)});
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"));
    EXPECT_EQ(r.focus, custody::box::Account);
    expectNothingSettled("refused");
    EXPECT_EQ(custody::lines(ctx).size(), 2);

    exec(QStringLiteral("UPDATE casarights SET xreceipt = 1 WHERE userid = '0001'"));
    const custody::SaveResult saved = custody::saveSettlement(clerk, {March10, custody::lines(ctx)});
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    EXPECT_EQ(rows("SELECT madeen FROM details WHERE srvcode = 20 AND AccNo = '110101'"), QStringList{"60.0000"});
}

TEST_F(CustodySettlementTest, ALineIsRefusedInTheFormsOrderAndASixthLineIsNotAdded)
{
    struct Case {
        const char* why;
        std::function<void(custody::LineInput&)> change;
        const char* message;
        QString focus;
    };
    const Case cases[] = {
        {"no custody account", [](custody::LineInput& l) { l.custodyAccountName.clear(); l.amountText.clear(); },
         "يجب ادخال رقم العهدة", custody::box::CustodyName},
        {"no amount", [](custody::LineInput& l) { l.amountText.clear(); l.accountName.clear(); },
         "يجب ادخال القيمة المطلوبة", custody::box::Amount},
        {"zero amount", [](custody::LineInput& l) { l.amount = a("0"); l.amountText = "0"; },
         "يجب ادخال القيمة المطلوبة", custody::box::Amount},
        {"an amount beyond the columns", [](custody::LineInput& l) { l.amount = Amount::fromInt(100000000000000LL); },
         "يجب ادخال القيمة المطلوبة", custody::box::Amount},
        {"no spent-to account", [](custody::LineInput& l) { l.accountName.clear(); },
         "يجب ادخال رقم الحساب", custody::box::Account},
        {"a foreign currency without a rate", [](custody::LineInput& l) { l.currency = "EUR"; l.rate = Rate(); },
         nullptr, custody::box::Currency},
    };
    for (const Case& c : cases) {
        custody::LineInput in = line("5101", "10");
        c.change(in);
        const core::Outcome<> r = custody::addLine(ctx, in);
        ASSERT_TRUE(r.refused()) << c.why;
        if (c.message) {
            EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.why;
        }
        EXPECT_EQ(r.focus, c.focus) << c.why;
    }
    EXPECT_TRUE(custody::lines(ctx).isEmpty());

    // No custody number is needed, and the amount may pass the balance.
    custody::LineInput noCustody = line("5101", "5000");
    noCustody.custody.clear();
    add(noCustody);
    for (int i = 0; i < 4; ++i)
        add(line("5102", "1"));
    const core::Outcome<> sixth = custody::addLine(ctx, line("5102", "1"));
    ASSERT_TRUE(sixth.refused());
    EXPECT_EQ(sixth.message, "لا يمكن تسجيل اكثر من 5 عمليات صرف في المرة الواحدة");
    EXPECT_EQ(sixth.severity, core::Severity::Warning);
    EXPECT_EQ(custody::lines(ctx).size(), 5);
    // No currency chosen: the local one at rate 1.
    custody::clearLines(ctx);
    custody::LineInput none = line("5101", "7");
    none.currency.clear();
    none.rate = Rate();
    add(none);
    EXPECT_EQ(rows("SELECT xcurr, xrate, debit FROM temppetty01"), QStringList{"LYD|1.000000|7.0000"});
}

TEST_F(CustodySettlementTest, CustodiesOfAnAccountAreItsMovementsPidsComparedAsText)
{
    exec(QStringLiteral(
        "INSERT INTO pettydetails (pid, pcredit, pdebit, Frmacc, toacc, xdate) VALUES "
        "('110101-000010', 1000, 0, '1150001', '110101', '2025-03-01'), "
        "('4', 200, 0, '1150001', '110101', '2025-03-02'), "
        "('110101-000011', 50, 0, '1150002', '110101', '2025-03-02'), "
        "('110101-000010', 0, 100, '5101', '1150001', '2025-03-03'), "
        "('110101-000010', 0, 25, '5102', '1150001', '2025-03-04')"));
    EXPECT_EQ(custody::custodiesOf(ctx, QStringLiteral("1150001")), (QStringList{kCustody, "4"}));
    EXPECT_EQ(custody::custodiesOf(ctx, QStringLiteral("1150002")), QStringList{"110101-000011"});
    EXPECT_EQ(custody::custodyBalance(ctx, kCustody, QStringLiteral("1150001")), a("875"));
    EXPECT_EQ(custody::custodyBalance(ctx, QStringLiteral("4"), QStringLiteral("1150001")), a("200"));
    EXPECT_FALSE(custody::custodyBalance(ctx, QStringLiteral("110101"), QStringLiteral("1150001")));
    EXPECT_EQ(custody::custodyAccounts(ctx).size(), 2);
}

// Two branches pay custodies out of one box and give their payments one
// number (the box's numbers are each branch's own), both to Salem's custody
// account: each payment hands out a custody of its own, under its record's
// number; the settlement lists both and spends from the one it names, and
// what it spends is never the other's.
TEST_F(CustodySettlementTest, TwoBranchesCustodiesOfOneNumberAreSettledApart)
{
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES "
                        "(9, 1, 'LYD', '110101', 'NW'), (9, 2, 'LYD', '110101', 'NW')"));
    QStringList custodies;
    for (const auto& [branch, amount] : {std::pair{1, "1000"}, std::pair{2, "600"}}) {
        core::Context clerk = ctx;
        clerk.officeId = branch;
        clerk.rights.IsVantoroAdmin = true;
        const vouchers::PaymentResult r = vouchers::savePayment(
            clerk, vtest::custodyPayment(QStringLiteral("000010"), QDate(2025, 2, 27), QStringLiteral("110101"),
                                         QStringLiteral("1150001"), amount, QStringLiteral("عهدة")));
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        ASSERT_EQ(r.numbers.docno, kCustody);
        custodies << rows(QStringLiteral("SELECT pid FROM pettydetails WHERE seqsn = %1").arg(r.numbers.seqsn)).value(0);
    }
    ASSERT_NE(custodies[0], custodies[1]);
    EXPECT_EQ(custody::custodiesOf(ctx, QStringLiteral("1150001")), custodies);
    EXPECT_EQ(custody::custodyBalance(ctx, custodies[0], QStringLiteral("1150001")), a("1000"));
    EXPECT_EQ(custody::custodyBalance(ctx, custodies[1], QStringLiteral("1150001")), a("600"));

    custody::LineInput spent = line("5101", "100");
    spent.custody = custodies[1];
    add(spent);
    const custody::SaveResult r = save();
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(custody::custodyBalance(ctx, custodies[0], QStringLiteral("1150001")), a("1000"));
    EXPECT_EQ(custody::custodyBalance(ctx, custodies[1], QStringLiteral("1150001")), a("500"));
    EXPECT_EQ(rows(QStringLiteral("SELECT pid FROM pettydetails WHERE seqsn = %1").arg(r.numbers.seqsn)),
              QStringList{custodies[1]});
}

// An older database's custodies that two branches' payments of one number
// handed out under that number: the update gives each but the last its own
// record, with its funding and the spending from its account, and runs
// again without a change. Spending it cannot place with one of them (both
// paid one account) stops the update, naming the number, with nothing
// changed.
TEST_F(CustodySettlementTest, AnOlderDatabasesCustodiesOfOneNumberAreBroughtApartByTheUpdate)
{
    const auto older = [](const char* secondAccount) {
        exec(QStringLiteral("DELETE FROM pettydetails"));
        exec(QStringLiteral("DELETE FROM petty"));
        exec(QStringLiteral(
            "INSERT INTO petty (pettyid, amount, docno, Frmacc, toacc, seqsn) VALUES (4, 200, '000004', '1150001', "
            "'110101', 60)"));
        exec(QStringLiteral(
                 "INSERT INTO pettydetails (pid, pcredit, pdebit, balance, description, xdate, docno, Frmacc, toacc, "
                 "xcurr, officeid, seqsn, settleno) VALUES "
                 // Branch 1's and branch 2's payment 10 of box 110101.
                 "('110101-000010', 1000, 0, 1000, 'عهدة الفرع 1', '2025-02-27', '110101-000010', '1150001', "
                 "'110101', 'LYD', 1, 71, NULL), "
                 "('110101-000010', 50, 0, 50, 'عهدة الفرع 2', '2025-02-28', '110101-000010', '%1', '110101', "
                 "'LYD', 2, 72, NULL), "
                 // What was spent from each.
                 "('110101-000010', 0, 100, 100, 'نقل', '2025-03-01', 'F-1', '5101', '1150001', 'LYD', 1, 81, 1), "
                 "('110101-000010', 0, 30, 30, 'ضيافة', '2025-03-02', 'F-2', '5102', '%1', 'LYD', 2, 82, 2), "
                 // A custody its number names alone, and one under its record.
                 "('110101-000011', 70, 0, 70, 'عهدة', '2025-02-27', '110101-000011', '1150001', '110101', 'LYD', 1, "
                 "73, NULL), "
                 "('110101-000011', 0, 20, 20, 'نقل', '2025-03-01', 'F-3', '5101', '1150001', 'LYD', 1, 83, 3), "
                 "('4', 200, 0, 200, 'عهدة', '2025-02-20', '000004', '1150001', '110101', 'LYD', 1, 60, NULL)")
                 .arg(QLatin1String(secondAccount)));
    };
    const QString custodyRows =
        QStringLiteral("SELECT pid, SUM(pcredit) - SUM(pdebit), GROUP_CONCAT(seqsn ORDER BY sn) FROM pettydetails "
                       "GROUP BY pid ORDER BY pid");
    const QString records = QStringLiteral("SELECT pettyid, amount, description, xdate, docno, Frmacc, toacc, "
                                           "IFNULL(seqsn, '-') FROM petty ORDER BY pettyid");

    older("1150002");
    vtest::loadSchema(db->name(), QStringLiteral("company"));
    const QStringList apart{QStringLiteral("110101-000010|20.0000|72,82"), QStringLiteral("110101-000011|50.0000|73,83"),
                            QStringLiteral("4|200.0000|60"), QStringLiteral("5|900.0000|71,81")};
    EXPECT_EQ(rows(custodyRows), apart);
    EXPECT_EQ(rows(records), (QStringList{QStringLiteral("4|200.0000|NULL|NULL|000004|1150001|110101|60"),
                                          QStringLiteral("5|1000.0000|عهدة الفرع 1|2025-02-27|000010|1150001|110101|71")}));
    EXPECT_EQ(custody::custodiesOf(ctx, QStringLiteral("1150002")), QStringList{QStringLiteral("110101-000010")});
    EXPECT_EQ(custody::custodyBalance(ctx, QStringLiteral("5"), QStringLiteral("1150001")), a("900"));
    vtest::loadSchema(db->name(), QStringLiteral("company"));
    EXPECT_EQ(rows(custodyRows), apart);

    older("1150001");
    const QStringList before = rows(QStringLiteral("SELECT * FROM pettydetails ORDER BY sn")) + rows(records);
    try {
        vtest::loadSchema(db->name(), QStringLiteral("company"));
        ADD_FAILURE() << "the update went on with spending it cannot place";
    } catch (const vdb::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("رقم العهدة 110101-000010"))) << e.message().toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM pettydetails ORDER BY sn")) + rows(records), before);
}

TEST_F(CustodySettlementTest, AFailureAtAnyStepLeavesNothingAndTheNumberFree)
{
    fund();
    for (const char* step : {"numbers", "details", "agentmove", "vendorstatment", "pettydetails", "traceop",
                             "temppetty"}) {
        custody::clearLines(ctx);
        add(line("1130012", "10"));
        add(line("2110005", "20"));
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
        });
        EXPECT_THROW(save(), vdb::DbError) << step;
        expectNothingSettled(step);
        EXPECT_EQ(custody::lines(ctx).size(), 2) << step;
    }
    const custody::SaveResult r = save();
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.number, 1);
}

TEST_F(CustodySettlementTest, TwoWorkstationsSettlingAtOnceTakeTwoNumbers)
{
    fund();
    exec(QStringLiteral("INSERT INTO multipettysn (sn) VALUES (4)"));
    qint64 numbers[2] = {0, 0};
    const std::vector<std::string> failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int w) {
        custody::Line l;
        l.custody = kCustody;
        l.custodyAccount = QStringLiteral("1150001");
        l.date = March10;
        l.amount = l.local = a(w == 0 ? "10" : "20");
        l.currency = QStringLiteral("LYD");
        l.rate = Rate::one();
        l.account = QStringLiteral("5101");
        const custody::SaveResult r = custody::saveSettlement(c, {March10, {l}});
        if (!r.saved())
            throw std::runtime_error(r.message.toStdString());
        numbers[w] = r.numbers.number;
    });
    EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
    EXPECT_EQ((QSet<qint64>{numbers[0], numbers[1]}), (QSet<qint64>{5, 6}));
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT EntityNo), COUNT(*) FROM details WHERE srvcode = 20"), QStringList{"2|4"});
    EXPECT_EQ(custody::custodyBalance(ctx, kCustody, QStringLiteral("1150001")), a("970"));
}

// The lines wait on the workstation while the custody's payment is
// modified elsewhere, which gives the custody its record's number: the
// save finds nothing under the number the lines name and is refused naming
// it, nothing written (spending saved there would stand on a number
// nothing was handed out under, beside the custody that holds the money).
TEST_F(CustodySettlementTest, ACustodyRenumberedByItsPaymentsModificationIsRefusedNamingIt)
{
    fund();
    add(line("5101", "100"));
    core::Context admin = ctx;
    admin.rights.IsVantoroAdmin = true;
    const auto loaded = vouchers::loadPayment(admin, {1, QStringLiteral("LYD"), QStringLiteral("110101"), 10});
    ASSERT_TRUE(loaded.saved()) << loaded.message.toStdString();
    vouchers::PaymentBoxes now = loaded.numbers.shown;
    now.statement = QStringLiteral("عهدة مصروفات مارس وابريل");
    auto modified = vouchers::modifyPayment(admin, loaded.numbers, now);
    for (int asked = 0; modified.asking() && asked < 3; ++asked)
        modified = modified.answer(true);
    ASSERT_TRUE(modified.saved()) << modified.message.toStdString();
    ASSERT_FALSE(custody::custodiesOf(ctx, QStringLiteral("1150001")).contains(kCustody));

    const custody::SaveResult r = save();
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.message, QStringLiteral("لا توجد عهدة بالرقم 110101-000010، يرجى اختيار العهدة من جديد"));
    expectNothingSettled("renumbered");
    EXPECT_EQ(custody::lines(ctx).size(), 1);
}

// Nothing is spent from a custody whose payment was voided: it holds
// nothing handed out.
TEST_F(CustodySettlementTest, ACustodyWhosePaymentWasVoidedIsRefusedNamingIt)
{
    fund();
    add(line("5101", "100"));
    const auto loaded = vouchers::loadPayment(ctx, {1, QStringLiteral("LYD"), QStringLiteral("110101"), 10});
    ASSERT_TRUE(loaded.saved()) << loaded.message.toStdString();
    auto voided = vouchers::voidPayment(ctx, loaded.numbers, loaded.numbers.shown);
    for (int asked = 0; voided.asking() && asked < 3; ++asked)
        voided = voided.answer(true);
    ASSERT_TRUE(voided.saved()) << voided.message.toStdString();

    const custody::SaveResult r = save();
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.message, QStringLiteral("لا توجد عهدة بالرقم 110101-000010، يرجى اختيار العهدة من جديد"));
    expectNothingSettled("voided");
}

TEST_F(CustodySettlementTest, NoLinesSavesNothing)
{
    const custody::SaveResult r = custody::saveSettlement(ctx, {March10, {}});
    EXPECT_TRUE(r.refused());
    EXPECT_TRUE(r.message.isEmpty());
    expectNothingSettled("no lines");
}


// A custody's payment changed (a custody an older release handed out given
// its record's number with what was spent, or one rewritten under its
// record's number) or voided while
// a settlement spends from the custody at the same moment. Every save locks
// the custody's rows in the one order before it draws a number: a
// settlement that locked them along the custody's index, holding the index
// entry while the change held the row, met the change in a circle. Round
// after round, none runs again; the change is saved (the void refused, the
// custody being spent from already), and the
// settlement is saved or, when the custody took its record's number first,
// refused naming the number it no longer has; the custody stays whole, its
// spending under the number its money stands under.
TEST_F(CustodySettlementTest, APaymentsChangeAndASettlementOfItsCustodyAtOnceWaitInTurnAndKeepItWhole)
{
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES "
                        "(9, 1, 'LYD', '110101', 'NW')"));
    core::Context admin = ctx;
    admin.rights.IsVantoroAdmin = true;
    const auto load = [&](qint64 number) {
        const auto l = vouchers::loadPayment(admin, {1, QStringLiteral("LYD"), QStringLiteral("110101"), number});
        EXPECT_TRUE(l.saved()) << l.message.toStdString();
        return l.numbers;
    };
    // Whether it was saved, and what the operator was told.
    using Told = std::pair<bool, QString>;
    const auto modify = [](const core::Context& c, const vouchers::LoadedPayment& l, const char* amount) {
        vouchers::PaymentBoxes now = l.shown;
        now.amount = now.equivalent = a(amount);
        now.amountText = now.equivalentText = QString::fromLatin1(amount);
        auto r = vouchers::modifyPayment(c, l, now);
        while (r.asking())
            r = r.answer(true);
        return Told{r.saved(), r.message};
    };
    struct Case {
        const char* name;
        bool recorded;  // the custody has its record's number already
        bool voiding;
    };
    const long long retriedBefore = vdb::retryCount();
    qint64 number = 10;
    for (const Case& c : {Case{"given its record's number", false, false}, Case{"under its record's number", true, false},
                          Case{"its payment voided", false, true}}) {
        for (int round = 0; round < 8; ++round, ++number) {
            const std::string at = std::string(c.name) + ", round " + std::to_string(round);
            const vouchers::NewPayment n =
                vtest::custodyPayment(core::sixDigits(number), March10, QStringLiteral("110101"),
                                      QStringLiteral("1150001"), "1000", QStringLiteral("عهدة"));
            const vouchers::PaymentResult paid = vouchers::savePayment(admin, n);
            ASSERT_TRUE(paid.saved()) << at << ": " << paid.message.toStdString();
            ASSERT_EQ(paid.numbers.returnNo, number) << at;
            const QString serial = QString::number(paid.numbers.seqsn);
            const QString custodyOf = QStringLiteral("SELECT pid FROM pettydetails WHERE seqsn = ") + serial;
            if (c.recorded) {
                ASSERT_TRUE(modify(admin, load(number), "900").first) << at;
            } else {
                olderCustody(paid.numbers.seqsn, QStringLiteral("110101-") + core::sixDigits(number));
            }
            const QString pid = rows(custodyOf).value(0);
            // Spent from once already.
            custody::Line spent;
            spent.custody = pid;
            spent.custodyAccount = QStringLiteral("1150001");
            spent.date = March10;
            spent.amount = spent.local = a("50");
            spent.currency = QStringLiteral("LYD");
            spent.rate = Rate::one();
            spent.account = QStringLiteral("5102");
            ASSERT_TRUE(custody::saveSettlement(ctx, {March10, {spent}}).saved()) << at;
            const vouchers::LoadedPayment loaded = load(number);

            custody::Line l = spent;
            l.amount = l.local = a("100");
            l.account = QStringLiteral("5101");
            Told changed;
            custody::SaveResult settled;
            const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& w, int station) {
                if (station == 1) {
                    // Later and later in the change, round by round.
                    std::this_thread::sleep_for(std::chrono::milliseconds(6 * round));
                    settled = custody::saveSettlement(w, {March10, {l}});
                    return;
                }
                core::Context clerk = w;
                clerk.rights.IsVantoroAdmin = true;
                clerk.settings.GenPettyCashCode = ctx.settings.GenPettyCashCode;
                if (!c.voiding) {
                    changed = modify(clerk, loaded, "1200");
                    return;
                }
                auto r = vouchers::voidPayment(clerk, loaded, loaded.shown);
                while (r.asking())
                    r = r.answer(true);
                changed = Told{r.saved(), r.message};
            });
            EXPECT_EQ(failures, (std::vector<std::string>{"", ""})) << at;
            if (c.voiding) {
                // Spent from already: the void is refused for it, whether the
                // settlement came first or not.
                EXPECT_FALSE(changed.first) << at;
                EXPECT_EQ(changed.second, QStringLiteral("تم الصرف من العهدة التي سلمها هذا الايصال، لا يمكن الغاؤه"))
                    << at;
            } else {
                EXPECT_TRUE(changed.first) << at << ": " << changed.second.toStdString();
            }
            const bool renumbered = !c.recorded && !c.voiding;
            if (settled.refused()) {
                EXPECT_TRUE(renumbered) << at;
                EXPECT_EQ(settled.message,
                          QStringLiteral("لا توجد عهدة بالرقم %1، يرجى اختيار العهدة من جديد").arg(pid))
                    << at;
            } else {
                EXPECT_TRUE(settled.saved()) << at << ": " << settled.message.toStdString();
            }
            // The money handed out less what was spent, under one number.
            const QString now = rows(custodyOf).value(0);
            EXPECT_EQ(renumbered, now != pid) << at;
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM pettydetails WHERE pid = '%1'").arg(pid)),
                      QStringList{renumbered ? "0" : "3"})
                << at;
            const int left = (c.voiding ? 1000 : 1200) - 50 - (settled.saved() ? 100 : 0);
            EXPECT_EQ(custody::custodyBalance(ctx, now, QStringLiteral("1150001")), a(QByteArray::number(left).constData())) << at;
            if (settled.saved()) {
                EXPECT_EQ(rows(QStringLiteral("SELECT pid FROM pettydetails WHERE seqsn = %1").arg(settled.numbers.seqsn)),
                          QStringList{now})
                    << at;
            }
        }
    }
    // None waited for another in a circle.
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
}

} // namespace
