// A saved receipt opened again without a window: the load by its key (the
// vendor's ledger row in the voucher's own branch), the modification under
// the same number (rows found by the voucher's serial, the entry number the
// voucher keeps, the audit rows of the changed boxes) or under a new one,
// the settlement kept or released, the void of every row of the voucher in
// any currency, and the refusals decided on the rows as stored inside the
// transaction: a voucher locked, settled or tagged after it was loaded.
#include "vouchers/core/ReceiptChange.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/Printing.h"
#include "support/VoucherMarks.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QTimeZone>

using money::Amount;
using money::Rate;
using namespace vouchers;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

const QDate March10(2025, 3, 10);
const QString Box = QStringLiteral("110101");

class ReceiptChangeTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rch"));
        ctx.settings.GenAccLevel = 6;
        ctx.settings.GenClientCode = QStringLiteral("113");
        ctx.settings.GenVendorCode = QStringLiteral("211");
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011012')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (5, 'الليبية', '211011005')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('110102', 'خزينة الفرع', 6), ('113011012', 'شركة النخيل', 6), ('211011005', 'الليبية', 6), "
                            "('311011001', 'ايرادات اخرى', 6)"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
        db->keepRows();
    }

    void SetUp() override
    {
        ctx.officeId = 1;
        ctx.userSign = QStringLiteral("AH");
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        // Receipts 1 to 15 of the box were given before: the next is 16.
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                            "(15, 1, 'LYD', '110101', 4, 'NW'), (15, 2, 'LYD', '110101', 4, 'NW')"));
    }
    void TearDown() override { vclock::clearOverride(); }

    static NewReceipt customer(const char* amount)
    {
        NewReceipt n;
        n.kind = PartyKind::Customer;
        n.proposedNo = QStringLiteral("000016");
        n.date = n.dueDate = March10;
        n.cashAccount = Box;
        n.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
        n.partyCode = QStringLiteral("12");
        n.partyName = QStringLiteral("شركة النخيل");
        n.partyAccount = QStringLiteral("113011012");
        n.payer = QStringLiteral("سالم");
        n.amountText = QString::fromLatin1(amount);
        n.amount = n.equivalent = a(amount);
        n.rate = Rate::one();
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("دفعة على الحساب");
        return n;
    }
    static NewReceipt vendor(const char* amount)
    {
        NewReceipt n = customer(amount);
        n.kind = PartyKind::Vendor;
        n.partyCode = QStringLiteral("5");
        n.partyName = QStringLiteral("الليبية");
        n.partyAccount = QStringLiteral("211011005");
        return n;
    }
    static NewReceipt usdCustomer(const char* amount)
    {
        NewReceipt n = customer(amount);
        n.boxCurrency = n.accountCurrency = QStringLiteral("USD");
        return n;
    }

    static SavedReceipt save(const NewReceipt& n)
    {
        const ReceiptResult r = saveReceipt(ctx, n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
    // Receipt `l` voided on one workstation while another save, in a
    // transaction of its own on a second one, holds what `holds` locks and,
    // once the void has had time to reach its locks, goes on to `then`;
    // both commit. What each threw or refused (empty when it was done).
    static std::pair<QString, QString> voidWhileAnotherSaveHolds(const LoadedReceipt& l, const QString& holds,
                                                                 const QString& then)
    {
        const auto connect = [] {
            auto c = std::make_unique<vdb::Connection>();
            vtest::configure(*c, db->name());
            c->open();
            return c;
        };
        auto a = connect();
        auto b = connect();
        core::Context onA = ctx;
        onA.connection = a.get();
        vdb::Transaction ta(*a);
        vdb::Transaction tb(*b);
        b->execute(holds);
        QString voidFailed;
        std::thread thread([&] {
            try {
                core::Outcome<> r = voidReceipt(onA, l, l.shown);
                while (r.asking())
                    r = r.answer(true);
                if (!r.saved())
                    voidFailed = r.message;
                ta.commit();
            } catch (const std::exception& e) {
                voidFailed = QString::fromUtf8(e.what());
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QString failed;
        try {
            b->execute(then);
            tb.commit();
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what());
        }
        thread.join();
        return {failed, voidFailed};
    }

    static LoadedReceipt load(const NewReceipt& n, int branch = 1)
    {
        const auto r = loadReceipt(ctx, ReceiptKey{branch, n.boxCurrency, n.cashAccount, 16});
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
    // Modifies and answers every question with `yes`.
    static core::Outcome<ModifiedReceipt> modify(const LoadedReceipt& l, const ReceiptBoxes& now, bool yes = true)
    {
        core::Outcome<ModifiedReceipt> r = modifyReceipt(ctx, l, now);
        while (r.asking())
            r = r.answer(yes);
        return r;
    }
    enum class Act { Void, Change, Move };
    // The receipt's boxes with its cash account `box`.
    static ReceiptBoxes movedTo(const LoadedReceipt& l, const QString& box)
    {
        ReceiptBoxes now = l.shown;
        now.voucher.cashAccount = box;
        now.voucher.cashAccountName = box == Box ? QStringLiteral("الخزينة الرئيسية") : QStringLiteral("خزينة الفرع");
        return now;
    }
    // A clerk's void, change to 245 or move to `box` of the receipt loaded
    // as `l`, on `on`, every question answered yes: "saved", or what
    // refused it.
    static QString act(const core::Context& on, const LoadedReceipt& l, Act what, const QString& box = {})
    {
        core::Outcome<> r;
        if (what == Act::Void) {
            r = voidReceipt(on, l, l.shown);
        } else {
            ReceiptBoxes now = what == Act::Move ? movedTo(l, box) : l.shown;
            if (what == Act::Change) {
                now.voucher.amount = now.voucher.equivalent = a("245");
                now.voucher.amountText = now.equivalentText = QStringLiteral("245.000");
            }
            auto m = modifyReceipt(on, l, now);
            while (m.asking())
                m = m.answer(true);
            r = m.saved() ? core::Outcome<>::done({}) : core::Outcome<>::refusedAs(m);
        }
        while (r.asking())
            r = r.answer(true);
        return r.saved() ? QStringLiteral("saved") : r.message;
    }
    static core::Outcome<> voidIt(const LoadedReceipt& l, bool yes = true)
    {
        core::Outcome<> r = voidReceipt(ctx, l, l.shown);
        EXPECT_TRUE(r.asking()) << r.message.toStdString();
        while (r.asking())
            r = r.answer(yes);
        return r;
    }

    // Every row of the voucher's tables, for "nothing changed".
    static QStringList everything()
    {
        QStringList all;
        for (const char* t : {"receipt", "details", "agentmove", "vendorstatment", "invmovement", "cashier"})
            all << QString::fromLatin1(t) << rows(QStringLiteral("SELECT * FROM %1 ORDER BY sn").arg(QLatin1String(t)));
        all << rows(QStringLiteral("SELECT COUNT(*) FROM traceop"));
        return all;
    }
    // The voucher's rows without the audit rows.
    static QStringList voucherRows()
    {
        QStringList all = everything();
        all.removeLast();
        return all;
    }
    static QStringList keysAndMarks()
    {
        return vtest::voucherKeysAndMarks(rows, QStringLiteral("SELECT sn, seqsn, xtime FROM receipt WHERE receiptno = 16"));
    }
    static NewReceipt other(const char* amount)
    {
        NewReceipt n = customer(amount);
        n.kind = PartyKind::Other;
        n.partyCode = n.partyAccount = QStringLiteral("311011001");
        n.partyName = QStringLiteral("ايرادات اخرى");
        return n;
    }
    // Receipts 16 (100) and 17 (50) of customer 12, settled under 7 with
    // his invoice INV-1 of 150.
    static void settleTwoReceipts()
    {
        save(customer("100"));
        NewReceipt second = customer("50");
        second.proposedNo = QStringLiteral("000017");
        save(second);
        exec(QStringLiteral("UPDATE agentmove SET compromise = '7', applyx = 1"));
        exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Debit, compromise, applyx, srvcode) VALUES "
                            "(12, 'INV-1', 150, '7', 1, 1)"));
    }
    static QStringList audit()
    {
        return rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop WHERE Operation NOT IN "
                                   "('استلام نقدية') ORDER BY sn"));
    }
};

TEST_F(ReceiptChangeTest, LoadingShowsTheStoredVoucherAndFindsAVendorReceiptInItsOwnBranch)
{
    const SavedReceipt s = save(customer("100"));
    ASSERT_EQ(s.receiptNo, 16);
    exec(QStringLiteral("UPDATE agentmove SET compromise = '7', applyx = 1"));
    const LoadedReceipt l = load(customer("100"));
    EXPECT_EQ(l.shown.voucher.proposedNo, "000016");
    EXPECT_EQ(l.shown.entryNo, QString::number(s.entry.entityNo));
    EXPECT_EQ(l.shown.compromise, "7");
    EXPECT_EQ(l.shown.voucher.kind, PartyKind::Customer);
    EXPECT_EQ(l.shown.voucher.partyCode, "12");
    EXPECT_EQ(l.shown.voucher.partyName, "شركة النخيل");
    EXPECT_EQ(l.shown.voucher.paymentName, "نقدا");
    EXPECT_EQ(l.shown.voucher.amountText, "100.000");
    EXPECT_EQ(l.shown.rateText, "1.000000");
    EXPECT_EQ(l.shown.userSign, "AH");
    EXPECT_EQ(l.seqsn, s.seqsn);

    // A vendor's receipt saved in branch 2 loads for an operator of branch 1.
    clear({"receipt", "details", "vendorstatment"});
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (15, 2, 'LYD', '110101', 4)"));
    ctx.officeId = 2;
    save(vendor("300"));
    ctx.officeId = 1;
    const LoadedReceipt v = load(vendor("300"), 2);
    EXPECT_EQ(v.shown.voucher.kind, PartyKind::Vendor);
    EXPECT_EQ(v.shown.voucher.partyCode, "5");
    EXPECT_EQ(v.shown.branch, 2);

    // No voucher under the key: the message names the branch.
    const auto none = loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), Box, 99}, QStringLiteral("الفرع الرئيسي"));
    ASSERT_TRUE(none.refused());
    EXPECT_EQ(none.message, QStringLiteral("لا يوجد ايصال قبض بهذا الرقم للفرع ونفس خزينة العملة المحددة\n\r"
                                           "الفرع الرئيسي\n\rيرجى التأكد واعادة المحاولة"));
}

TEST_F(ReceiptChangeTest, ChangingThePayerKeepsNumberSerialAndSignAndAuditsTheOneField)
{
    const SavedReceipt s = save(customer("100"));
    const QString receiptCols = QStringLiteral(
        "SELECT receiptno, xdate, docno, description, xmoney, PType, fracc, toacc, officeid, usersign, invoce_no, "
        "xcurr, xrate, servcode, glaccno, amount, duedate, toxcurr, chqflg, seqsn, xstatus FROM receipt WHERE "
        "receiptno = 16");
    const QString journalCols = QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo, madeen, daeen, xmadeen, xdaeen, "
                                               "xcurr, xrate, amount, docno, description, seqsn FROM details ORDER BY sn");
    const QStringList receiptBefore = rows(receiptCols), journalBefore = rows(journalCols);
    const LoadedReceipt l = load(customer("100"));
    ReceiptBoxes now = l.shown;
    now.voucher.payer = QStringLiteral("خالد");
    ctx.userSign = QStringLiteral("XY");  // another operator modifies it
    const auto r = modify(l, now);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_FALSE(r.numbers.renumbered);
    EXPECT_EQ(r.numbers.receiptNo, 16);
    EXPECT_EQ(rows(receiptCols), receiptBefore);
    EXPECT_EQ(rows(QStringLiteral("SELECT name FROM receipt WHERE receiptno = 16")), QStringList{"خالد"});
    EXPECT_EQ(rows(journalCols), journalBefore);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT moredesc FROM details")), QStringList{"خالد"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(Credit), MAX(seqsn) FROM agentmove")),
              QStringList{QStringLiteral("1|100.0000|%1").arg(s.seqsn)});
    EXPECT_EQ(audit(), (QStringList{"قبض تعديل|110101-000016|12|100.000|0",
                                    "تعديل اسم الشخص |110101-000016|سالم|خالد|0"}));
}

TEST_F(ReceiptChangeTest, ANewAmountLeavesOneMovementOfItAndTheVoucherKeepsItsLinesEntry)
{
    save(customer("100"));
    // An invoice of the same document number in the ledger by invoices.
    exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, seqsn) VALUES "
                        "('12', '110101-000016', 55, 0, 1, 999)"));
    const LoadedReceipt l = load(customer("100"));
    ReceiptBoxes now = l.shown;
    now.voucher.amount = now.voucher.equivalent = a("120");
    now.voucher.amountText = now.equivalentText = QStringLiteral("120.000");
    const auto r = modify(l, now);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    const QString seq = QString::number(l.seqsn);
    EXPECT_EQ(rows("SELECT Credit, amount, xstatus FROM invmovement WHERE seqsn = " + seq),
              QStringList{"120.0000|-120.0000|NULL"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, optype FROM invmovement WHERE seqsn = 999")), QStringList{"55.0000|1"});
    EXPECT_EQ(rows("SELECT SUM(madeen), SUM(daeen), COUNT(*), COUNT(DISTINCT EntityNo) FROM details WHERE seqsn = " + seq),
              QStringList{"120.0000|120.0000|2|1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT r.invoce_no = d.EntityNo FROM receipt r JOIN details d ON d.seqsn = r.seqsn "
                                  "WHERE r.receiptno = 16 LIMIT 1")),
              QStringList{"1"});
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(Credit) FROM agentmove WHERE seqsn = " + seq), QStringList{"1|120.0000"});
    EXPECT_EQ(audit().mid(1), (QStringList{"تعديل المبلغ المستلم |110101-000016|100.000|120.000|0",
                                           "تعديل المبلغ مايعادل|110101-000016|100.000|120.000|0"}));

    // A date in another month: the lines and the voucher take a number of that month.
    const LoadedReceipt again = load(customer("120"));
    now = again.shown;
    now.voucher.date = now.voucher.dueDate = QDate(2025, 4, 2);
    ASSERT_TRUE(modify(again, now).saved());
    EXPECT_EQ(rows("SELECT DISTINCT Mon, EntityNo FROM details WHERE seqsn = " + seq), QStringList{"04|1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT invoce_no FROM receipt WHERE receiptno = 16")), QStringList{"1"});
}

TEST_F(ReceiptChangeTest, AnotherBoxVoidsTheOldRowsAndWritesTheVoucherUnderTheNewBoxsNumber)
{
    save(customer("100"));
    const LoadedReceipt l = load(customer("100"));
    ReceiptBoxes now = l.shown;
    now.voucher.cashAccount = QStringLiteral("110102");
    now.voucher.cashAccountName = QStringLiteral("خزينة الفرع");
    const auto r = modify(l, now);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_TRUE(r.numbers.renumbered);
    EXPECT_EQ(r.numbers.receiptNo, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT fracc, receiptno, xmoney, xstatus, seqsn = %1 FROM receipt WHERE seqsn IS NOT "
                                  "NULL ORDER BY sn")
                       .arg(l.seqsn)),
              (QStringList{"110101|16|0.0000|VO|1", "110102|1|100.0000|NW|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, AccNo, madeen, daeen, description FROM details ORDER BY sn")),
              (QStringList{"110101-000016|110101|0.0000|0.0000|Void Receipt",
                           "110101-000016|113011012|0.0000|0.0000|Void Receipt",
                           "110102-000001|110102|100.0000|0.0000|دفعة على الحساب",
                           "110102-000001|113011012|0.0000|100.0000|دفعة على الحساب"}));
    // The row left behind keeps no grand total: a balance would count it twice.
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, grandtot, Status FROM agentmove ORDER BY sn")),
              (QStringList{"110101-000016|0.0000|0.0000|VO", "110102-000001|100.0000|-100.0000|NW"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, xstatus FROM invmovement ORDER BY sn")),
              (QStringList{"110101-000016|0.0000|VO", "110102-000001|100.0000|NULL"}));
    // The number the form showed did not change: no audit row of it.
    EXPECT_EQ(audit(), (QStringList{"قبض تعديل|110102-000001|12|100.000|0", "تعديل الخزينة|110102-000001|110101|110102|0"}));
}

// A voucher moved to another box takes the box's number and the month's
// entry number, which its rows carry (that no counter row is held before
// the statement that draws them: tests/demo/CounterProbeTest).
TEST_F(ReceiptChangeTest, AVoucherMovedToAnotherBoxTakesTheBoxNumberAndANewEntry)
{
    save(customer("100"));
    const LoadedReceipt l = load(customer("100"));
    exec(QStringLiteral("INSERT INTO numbercounter (seq, scope, lastno) VALUES ('Receipt', '1/LYD/110102', 0), "
                        "('JournalEntry', '2025-03', 0) ON DUPLICATE KEY UPDATE lastno = lastno"));
    ReceiptBoxes now = l.shown;
    now.voucher.cashAccount = QStringLiteral("110102");
    now.voucher.cashAccountName = QStringLiteral("خزينة الفرع");
    const auto r = modify(l, now);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.receiptNo, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT fracc, receiptno, invoce_no = %1 FROM receipt WHERE xstatus = 'NW' AND seqsn = %2")
                       .arg(rows(QStringLiteral("SELECT MAX(EntityNo) FROM details")).value(0))
                       .arg(l.seqsn)),
              QStringList{"110102|1|1"});
}

TEST_F(ReceiptChangeTest, TheSettlementStaysWithAnUnchangedAmountAndIsReleasedWhenTheRateMovesIt)
{
    save(customer("100"));
    exec(QStringLiteral("UPDATE agentmove SET compromise = '7', applyx = 1"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Debit, compromise, applyx, srvcode) VALUES "
                        "(12, 'INV-1', 100, '7', 1, 1)"));
    LoadedReceipt l = load(customer("100"));
    ReceiptBoxes now = l.shown;
    now.voucher.statement = QStringLiteral("سداد قيمة تذكرة");
    ASSERT_TRUE(modify(l, now).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, compromise, applyx FROM agentmove ORDER BY Docno")),
              (QStringList{"110101-000016|7|1", "INV-1|7|1"}));

    // A changed amount of a settled voucher is refused.
    l = load(customer("100"));
    now = l.shown;
    now.voucher.amount = now.voucher.equivalent = a("90");
    now.voucher.amountText = QStringLiteral("90");
    const QStringList before = everything();
    const auto refused = modify(l, now);
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.message, "لا يمكن تعديل ايصال سبق تسويته");
    EXPECT_EQ(everything(), before);

    // A USD receipt into a LYD account: its equivalent moved by a new rate
    // releases the settlement once, on every row of it.
    clear({"receipt", "details", "agentmove", "invmovement", "traceop"});
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (15, 1, 'USD', '110101', 4)"));
    NewReceipt usd = customer("100");
    usd.boxCurrency = QStringLiteral("USD");
    usd.rate = *Rate::parse(QStringLiteral("4.8"));
    usd.equivalent = a("480");
    save(usd);
    exec(QStringLiteral("UPDATE agentmove SET compromise = '8', applyx = 1"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Debit, compromise, applyx, srvcode) VALUES "
                        "(12, 'INV-2', 480, '8', 1, 1)"));
    l = load(usd);
    now = l.shown;
    now.voucher.rate = *Rate::parse(QStringLiteral("5"));
    now.voucher.equivalent = a("500");
    now.rateText = QStringLiteral("5.000000");
    now.equivalentText = QStringLiteral("500.000");
    const auto moved = modify(l, now);
    ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
    EXPECT_TRUE(moved.numbers.released);
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, compromise, applyx FROM agentmove ORDER BY Docno")),
              (QStringList{"110101-000016|500.0000|0|0", "INV-2|0.0000|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2 FROM traceop WHERE Operation = 'الغاء تسوية'")),
              QStringList{"الغاء تسوية|8|بسبب الغاء ايصال قبض|110101-000016"});
}

// Two receipts settled together and voided on two workstations at once.
// The second void holds its first receipt's row while it goes on to the
// rest of the settlement, in key order; the void of the other receipt locks
// its own row and its settlement's rows at once, in the same order, instead
// of its own row first: it waits without holding any, and the two are done
// one after the other, never each waiting for the other's row.
TEST_F(ReceiptChangeTest, TwoVoidsOfOneSettlementsReceiptsWaitInTurn)
{
    settleTwoReceipts();
    ASSERT_EQ(rows(QStringLiteral("SELECT Docno FROM agentmove ORDER BY sn")),
              (QStringList{"110101-000016", "110101-000017", "INV-1"}));
    const QString first = rows(QStringLiteral("SELECT MIN(sn) FROM agentmove")).value(0);
    const QString all = rows(QStringLiteral("SELECT GROUP_CONCAT(sn ORDER BY sn) FROM agentmove")).value(0);
    const auto r17 = loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), Box, 17});
    ASSERT_TRUE(r17.saved()) << r17.message.toStdString();

    // The other void has locked its receipt's row, the settlement's first,
    // and goes on to the settlement's other rows.
    const auto [failed, voidFailed] = voidWhileAnotherSaveHolds(
        r17.numbers, QStringLiteral("SELECT sn FROM agentmove WHERE sn = %1 FOR UPDATE").arg(first),
        QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (%1) ORDER BY sn FOR UPDATE").arg(all));
    EXPECT_EQ(failed, QString());
    EXPECT_EQ(voidFailed, QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, compromise, applyx FROM agentmove ORDER BY sn")),
              (QStringList{"110101-000016|100.0000|0|0", "110101-000017|0.0000|0|0", "INV-1|0.0000|0|0"}));
}

// A receipt that paid a ticket's cashier item, settled with the ticket's
// ledger row, voided while the ticket moves to another customer on another
// workstation. The move has locked the ticket's cashier row and goes on to
// its ledger row; the void locks the items it paid before its rows and its
// settlement's, as every save takes a service's rows, instead of unpaying
// them last: it waits holding nothing the move needs, and the two are done
// one after the other, never each waiting for the other's row.
TEST_F(ReceiptChangeTest, AVoidAndAMoveOfTheServiceItPaidWaitInTurn)
{
    save(customer("100"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, usn, Docno, Debit, srvcode) VALUES (12, 500, 'T500', 100, 1)"));
    exec(QStringLiteral("UPDATE agentmove SET compromise = '7', applyx = 1"));
    exec(QStringLiteral("INSERT INTO cashier (usn, receiptno, genofficeid, xcurr, paid, invstatus) VALUES "
                        "(500, '110101-000016', 1, 'LYD', 100, 1)"));
    const QString item = rows(QStringLiteral("SELECT sn FROM cashier")).value(0);
    const QString ticket = rows(QStringLiteral("SELECT sn FROM agentmove WHERE usn = 500")).value(0);
    const LoadedReceipt l = load(customer("100"));

    // The move has locked the ticket's cashier row, and goes on to its
    // ledger row.
    const auto [failed, voidFailed] =
        voidWhileAnotherSaveHolds(l, QStringLiteral("SELECT sn FROM cashier WHERE sn = %1 FOR UPDATE").arg(item),
                                  QStringLiteral("SELECT sn FROM agentmove WHERE sn = %1 FOR UPDATE").arg(ticket));
    EXPECT_EQ(failed, QString());
    EXPECT_EQ(voidFailed, QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, compromise, applyx FROM agentmove ORDER BY sn")),
              (QStringList{"110101-000016|0.0000|0|0", "T500|0.0000|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT paid, receiptno, invstatus FROM cashier")), QStringList{"0.0000||0"});
}

// A settled receipt moved to another box on one workstation while, on
// another, the same receipt or the other receipt of its settlement is
// voided, settled in the customer ledger alone or also by invoices. Each
// save ends saved or refused in words, never run again after a deadlock or
// a lock wait given up, and every settlement still nets to zero.
TEST_F(ReceiptChangeTest, ASettledReceiptsMoveAndAVoidOfItsSettlementAtOnceWaitInTurn)
{
    const struct {
        const char* what;
        int voided;         // the receipt voided: 16 (the one moved) or 17
        bool byInvoices;    // settled by invoices too
    } cases[] = {{"the same receipt", 16, false},
                 {"the same receipt, settled by invoices too", 16, true},
                 {"the other receipt of the settlement", 17, false},
                 {"the other receipt, settled by invoices too", 17, true}};
    for (const auto& c : cases) {
        for (int round = 0; round < 6; ++round) {
            SetUp();
            settleTwoReceipts();
            if (c.byInvoices) {
                exec(QStringLiteral("UPDATE invmovement SET compromise = 9, applyx = 1"));
                exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, optype, seqsn, compromise, applyx) "
                                    "VALUES ('12', 'INV-1', 150, 1, 999, 9, 1)"));
            }
            const auto moved = loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), Box, 16});
            const auto voided = loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), Box, c.voided});
            ASSERT_TRUE(moved.saved() && voided.saved()) << c.what;
            ReceiptBoxes now = moved.numbers.shown;
            now.voucher.cashAccount = QStringLiteral("110102");
            now.voucher.cashAccountName = QStringLiteral("خزينة الفرع");
            const long long retriedBefore = vdb::retryCount();
            QString outcomes[2];
            const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& on, int station) {
                core::Context local = ctx;
                local.connection = on.connection;
                if (station == 0) {
                    auto r = modifyReceipt(local, moved.numbers, now);
                    while (r.asking())
                        r = r.answer(true);
                    outcomes[0] = r.saved() ? QStringLiteral("saved") : r.message;
                } else {
                    auto r = voidReceipt(local, voided.numbers, voided.numbers.shown);
                    while (r.asking())
                        r = r.answer(true);
                    outcomes[1] = r.saved() ? QStringLiteral("saved") : r.message;
                }
            });
            for (const std::string& f : failures)
                EXPECT_EQ(f, "") << c.what << ", round " << round;
            for (const QString& o : outcomes)
                EXPECT_FALSE(o.isEmpty()) << c.what << ", round " << round;
            EXPECT_EQ(vdb::retryCount() - retriedBefore, 0) << c.what << ", round " << round;
            EXPECT_EQ(rows(QStringLiteral("SELECT compromise FROM agentmove WHERE applyx = 1 GROUP BY agentid, "
                                          "compromise HAVING SUM(Debit - Credit) <> 0")),
                      QStringList{})
                << c.what << ", round " << round;
            EXPECT_EQ(rows(QStringLiteral("SELECT compromise FROM invmovement WHERE applyx = 1 GROUP BY agencyid, "
                                          "compromise HAVING SUM(Debit - Credit) <> 0")),
                      QStringList{})
                << c.what << ", round " << round;
            // Each live receipt keeps its one live row in the customer ledger.
            EXPECT_EQ(rows(QStringLiteral(
                          "SELECT r.receiptno FROM receipt r WHERE r.seqsn > 0 AND r.xstatus <> 'VO' AND (SELECT "
                          "COUNT(*) FROM agentmove a WHERE a.seqsn = r.seqsn AND a.srvcode = 4 AND a.Credit = "
                          "r.xmoney AND a.Docno = CONCAT(r.fracc, '-', LPAD(r.receiptno, 6, '0'))) <> 1")),
                      QStringList{})
                << c.what << ", round " << round;
            if (HasFailure())
                return;
        }
    }
}

// A receipt moved to another box, then voided at once from the form loaded
// before the move (its voucher in the first box) and from one loaded after
// it (its voucher in the second), round after round, for a customer's
// receipt and a vendor's: both voids take the voucher's rows in one order,
// its own row, its journal lines and then its ledger rows, so
// neither waits for the other in a circle or is run again. The void of the
// voucher as it stands is saved; the one of the voucher moved away is
// refused in words; the receipt stands voided in both boxes.
TEST_F(ReceiptChangeTest, VoidsOfAReceiptFromFormsLoadedBeforeAndAfterItsMoveWaitInTurn)
{
    constexpr int kRounds = 12;
    for (const bool ofVendor : {false, true}) {
        SCOPED_TRACE(ofVendor ? "vendor" : "customer");
        const long long retriedBefore = vdb::retryCount();
        for (int round = 0; round < kRounds; ++round) {
            const std::string at = "round " + std::to_string(round);
            SetUp();
            const NewReceipt n = ofVendor ? vendor("240") : customer("240");
            save(n);
            const LoadedReceipt before = load(n);
            ReceiptBoxes now = before.shown;
            now.voucher.cashAccount = QStringLiteral("110102");
            now.voucher.cashAccountName = QStringLiteral("خزينة الفرع");
            const auto moved = modify(before, now);
            ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
            const auto after = loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), QStringLiteral("110102"),
                                                           moved.numbers.receiptNo});
            ASSERT_TRUE(after.saved()) << after.message.toStdString();
            QString outcomes[2];
            const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& on, int clerk) {
                core::Context there = ctx;
                there.connection = on.connection;
                const LoadedReceipt& l = clerk == 0 ? before : after.numbers;
                core::Outcome<> r = voidReceipt(there, l, l.shown);
                while (r.asking())
                    r = r.answer(true);
                outcomes[clerk] = r.saved() ? QStringLiteral("saved") : r.message;
            });
            ASSERT_EQ(failures, (std::vector<std::string>{"", ""})) << at;
            EXPECT_NE(outcomes[0], QStringLiteral("saved")) << at;
            EXPECT_FALSE(outcomes[0].isEmpty()) << at;
            EXPECT_EQ(outcomes[1], QStringLiteral("saved")) << at;
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE seqsn IS NOT NULL AND "
                                          "NOT (xstatus <=> 'VO')")),
                      QStringList{"0"})
                << at;
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE madeen <> 0 OR daeen <> 0")),
                      QStringList{"0"})
                << at;
            if (HasFailure())
                return;
        }
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    }
}

// One receipt changed, voided and moved to the other box at once by several
// clerks, round after round: from forms loaded before its move to the bank
// (the move among them) and, once it moved, from forms loaded before and
// after it (a move back among them). Every writer of the receipt takes its
// rows in one order, so none waits for another in a circle, is run again
// or gives up a lock wait: each ends saved or refused in words, one clerk
// of those holding the voucher as it stands is saved, and the receipt's
// rows stay whole.
TEST_F(ReceiptChangeTest, ChangesVoidsAndMovesOfOneReceiptAtOnceWaitInTurn)
{
    struct Clerk {
        bool stale;  // on the form loaded before the move (else the one as the receipt stands)
        Act act;
    };
    const struct {
        const char* what;
        bool movedFirst;  // the receipt already moved to the bank before the clerks start
        std::vector<Clerk> clerks;
    } cases[] = {
        {"before its move", false, {{false, Act::Move}, {false, Act::Void}, {false, Act::Change}, {false, Act::Void}}},
        {"after its move",
         true,
         {{true, Act::Void}, {true, Act::Change}, {false, Act::Void}, {false, Act::Change}, {false, Act::Move}}},
    };
    constexpr int kRounds = 8;
    const QString bank = QStringLiteral("110102");
    for (const bool ofVendor : {false, true})
        for (const auto& c : cases) {
            const long long retriedBefore = vdb::retryCount();
            for (int round = 0; round < kRounds; ++round) {
                const std::string at = std::string(ofVendor ? "vendor, " : "customer, ") + c.what + ", round " +
                                       std::to_string(round);
                SetUp();
                const NewReceipt n = ofVendor ? vendor("240") : customer("240");
                save(n);
                const LoadedReceipt first = load(n);
                LoadedReceipt current = first;
                if (c.movedFirst) {
                    const auto moved = modify(first, movedTo(first, bank));
                    ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
                    const auto after =
                        loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), bank, moved.numbers.receiptNo});
                    ASSERT_TRUE(after.saved()) << after.message.toStdString();
                    current = after.numbers;
                }
                std::vector<QString> outcomes(c.clerks.size());
                const auto failures =
                    vtest::atOnce(db->name(), int(c.clerks.size()), [&](const core::Context& on, int clerk) {
                        core::Context there = ctx;
                        there.connection = on.connection;
                        const Clerk& k = c.clerks[size_t(clerk)];
                        const LoadedReceipt& l = k.stale ? first : current;
                        outcomes[size_t(clerk)] =
                            act(there, l, k.act, l.key.cashAccount.trimmed() == Box ? bank : Box);
                    });
                ASSERT_EQ(failures, std::vector<std::string>(c.clerks.size())) << at;
                int saved = 0;
                for (size_t k = 0; k < c.clerks.size(); ++k) {
                    EXPECT_FALSE(outcomes[k].isEmpty()) << at << ", clerk " << k;
                    if (outcomes[k] == QStringLiteral("saved"))
                        saved += c.clerks[k].stale ? 100 : 1;
                }
                EXPECT_EQ(saved, 1) << at;
                // One live receipt at most, its journal balanced, and its one
                // live row in its party's ledger.
                EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) <= 1 FROM receipt WHERE seqsn > 0 AND "
                                              "NOT (xstatus <=> 'VO')")),
                          QStringList{"1"})
                    << at;
                EXPECT_EQ(rows(QStringLiteral("SELECT SUM(madeen) = SUM(daeen) FROM details")), QStringList{"1"}) << at;
                const QString ledger = ofVendor ? QStringLiteral("vendorstatment a WHERE a.srvstype = 4")
                                                : QStringLiteral("agentmove a WHERE a.srvcode = 4");
                EXPECT_EQ(rows(QStringLiteral("SELECT r.receiptno FROM receipt r WHERE r.seqsn > 0 AND NOT (r.xstatus "
                                              "<=> 'VO') AND (SELECT COUNT(*) FROM %1 AND a.seqsn = r.seqsn AND "
                                              "a.Credit = r.xmoney AND a.Docno = CONCAT(r.fracc, '-', "
                                              "LPAD(r.receiptno, 6, '0'))) <> 1")
                                   .arg(ledger)),
                          QStringList{})
                    << at;
                EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1 AND (a.Credit <> 0 OR a.Debit <> 0)").arg(ledger)),
                          rows(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE seqsn > 0 AND NOT (xstatus <=> 'VO')")))
                    << at;
                if (HasFailure())
                    return;
            }
            EXPECT_EQ(vdb::retryCount() - retriedBefore, 0) << (ofVendor ? "vendor, " : "customer, ") << c.what;
        }
}

// A receipt that moved to the bank, its journal lines held by another
// writer that goes on to its ledger rows (as a posting's void takes a
// document's lines, then its ledger rows, the ones a move left behind in
// the first box among them): the receipt's void, change or move back waits
// for the lines holding none of those ledger rows, so the other writer
// takes them and ends, and the clerk's save goes through once it has,
// never run again after a deadlock.
TEST_F(ReceiptChangeTest, AReceiptsWritersTakeItsJournalLinesBeforeItsLedgerRows)
{
    const struct {
        const char* what;
        Act act;
    } acts[] = {{"void", Act::Void}, {"change", Act::Change}, {"move back", Act::Move}};
    const QString bank = QStringLiteral("110102");
    for (const bool ofVendor : {false, true})
        for (const auto& c : acts) {
            const std::string at = std::string(ofVendor ? "vendor, " : "customer, ") + c.what;
            SetUp();
            const NewReceipt n = ofVendor ? vendor("240") : customer("240");
            save(n);
            const LoadedReceipt first = load(n);
            ReceiptBoxes there = first.shown;
            there.voucher.cashAccount = bank;
            there.voucher.cashAccountName = QStringLiteral("خزينة الفرع");
            const auto moved = modify(first, there);
            ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
            const auto after = loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), bank, moved.numbers.receiptNo});
            ASSERT_TRUE(after.saved()) << after.message.toStdString();
            const LoadedReceipt& l = after.numbers;

            vtest::SaveAgainstHolder w(db->name(), ctx);
                QString outcome;
            const auto run = w.run(
                QStringLiteral("SELECT sn FROM details WHERE srvcode = 4 AND seqsn = %1 AND docno = '%2' FOR UPDATE")
                    .arg(l.seqsn)
                    .arg(l.key.docno()),
                QStringLiteral("SELECT sn FROM %1 WHERE seqsn = %2 ORDER BY sn FOR UPDATE")
                    .arg(ofVendor ? QStringLiteral("vendorstatment") : QStringLiteral("agentmove"))
                    .arg(l.seqsn),
                [&] { outcome = act(w.context, l, c.act, Box); });
            EXPECT_TRUE(vtest::wentInTurn(run)) << at;
            EXPECT_EQ(outcome, QStringLiteral("saved")) << at;
            if (HasFailure())
                return;
        }
}

// A vendor's receipt saved before serials, a customers' row of its
// document held by another writer (here moving it off the document) that
// goes on to the vendors' rows, as every writer takes the ledgers: the
// receipt's void or change waits for the customers' row holding none of
// its vendor's rows, then finds no customers' row left and goes through,
// never run again after a deadlock.
TEST_F(ReceiptChangeTest, AVendorsReceiptBeforeSerialsTakesTheCustomersLedgerFirst)
{
    for (const bool voiding : {false, true}) {
        const std::string at = voiding ? "void" : "change";
        SetUp();
        const NewReceipt n = vendor("240");
        save(n);
        for (const char* t : {"receipt", "details", "agentmove", "vendorstatment", "invmovement"})
            exec(QStringLiteral("UPDATE %1 SET seqsn = 0").arg(QLatin1String(t)));
        const LoadedReceipt l = load(n);
        ASSERT_EQ(l.seqsn, 0) << at;
        ASSERT_EQ(l.shown.voucher.kind, PartyKind::Vendor) << at;
        exec(QStringLiteral("INSERT INTO agentmove (agentid, GenOfficeID, srvcode, Docno, Debit, Credit, xcurr) "
                            "VALUES (12, %1, 4, '%2', 0, 0, '%3')")
                 .arg(l.key.officeId)
                 .arg(l.key.docno(), l.accountCurrency));

        vtest::SaveAgainstHolder w(db->name(), ctx);
        QString outcome;
        const auto run = w.run(
            QStringLiteral("UPDATE agentmove SET Docno = 'MOVED' WHERE srvcode = 4 AND Docno = '%1'").arg(l.key.docno()),
            QStringLiteral("SELECT sn FROM vendorstatment WHERE srvstype = 4 AND Docno = '%1' ORDER BY sn FOR UPDATE")
                .arg(l.key.docno()),
            [&] { outcome = act(w.context, l, voiding ? Act::Void : Act::Change); });
        EXPECT_TRUE(vtest::wentInTurn(run)) << at;
        EXPECT_EQ(outcome, QStringLiteral("saved")) << at;
        if (HasFailure())
            return;
    }
}

TEST_F(ReceiptChangeTest, AVendorsSettlementStaysOnItsRewrittenRowOrIsReleasedWhole)
{
    save(vendor("300"));
    exec(QStringLiteral("UPDATE vendorstatment SET compromise = '5', applied = 1"));
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, Docno, Debit, compromise, applied, srvstype) VALUES "
                        "(211011005, 'BILL-1', 300, '5', 1, 1)"));
    LoadedReceipt l = load(vendor("300"));
    EXPECT_EQ(l.shown.compromise, "5");
    ReceiptBoxes now = l.shown;
    now.voucher.payer = QStringLiteral("خالد");
    ASSERT_TRUE(modify(l, now).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, compromise, applied FROM vendorstatment ORDER BY Docno")),
              (QStringList{"110101-000016|300.0000|5|1", "BILL-1|0.0000|5|1"}));

    // Voided: the settlement is released on every row that carried it.
    l = load(vendor("300"));
    ASSERT_TRUE(voidIt(l).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, compromise, applied FROM vendorstatment ORDER BY Docno")),
              (QStringList{"110101-000016|0.0000|0|0", "BILL-1|0.0000|0|0"}));
}

// A vendor's settled receipt (a refund the airline paid back, settled with
// the refund) moved to another box: its row under the new number carries
// the settlement, which still nets to zero.
TEST_F(ReceiptChangeTest, AVendorsSettledReceiptMovedToAnotherBoxTakesItsSettlementAlong)
{
    save(vendor("300"));
    exec(QStringLiteral("UPDATE vendorstatment SET compromise = '5', applied = 1"));
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, Docno, Debit, compromise, applied, srvstype) VALUES "
                        "(211011005, 'RF-1', 300, '5', 1, 1)"));
    const LoadedReceipt l = load(vendor("300"));
    ReceiptBoxes now = l.shown;
    now.voucher.cashAccount = QStringLiteral("110102");
    now.voucher.cashAccountName = QStringLiteral("خزينة الفرع");
    const auto r = modify(l, now);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_TRUE(r.numbers.renumbered);
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit, compromise, applied FROM vendorstatment WHERE Credit <> 0 OR "
                                  "Debit <> 0 ORDER BY Docno")),
              (QStringList{"110102-000001|300.0000|5|1", "RF-1|0.0000|5|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(Credit - Debit) FROM vendorstatment WHERE compromise = '5' AND "
                                  "applied = 1")),
              QStringList{"0.0000"});
}

TEST_F(ReceiptChangeTest, VoidingZeroesEveryRowOfTheVoucherInItsOwnCurrency)
{
    save(vendor("250"));
    LoadedReceipt l = load(vendor("250"));
    auto r = voidIt(l);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.message, voidedMessage());
    EXPECT_EQ(rows(QStringLiteral("SELECT madeen, daeen, xmadeen, xdaeen, amount, description FROM details")),
              (QStringList{"0.0000|0.0000|0.0000|0.0000|0.0000|قيد ايصال قبض ملغي رقم  000016",
                           "0.0000|0.0000|0.0000|0.0000|0.0000|قيد ايصال قبض ملغي رقم  000016"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, amount, xstatus FROM receipt WHERE receiptno = 16")),
              QStringList{"0.0000|0.0000|VO"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, xdebit, xcredit, amount, Description FROM vendorstatment")),
              QStringList{"0.0000|0.0000|0.0000|0.0000|0.0000|VOID"});
    EXPECT_EQ(audit(), QStringList{"الغاء ايصال قبض|000016||0|0"});

    // A USD customer receipt: its ledger rows are found by its key, not by
    // an amount in another currency.
    clear({"receipt", "details", "agentmove", "invmovement", "traceop"});
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (15, 1, 'USD', '110101', 4)"));
    exec(QStringLiteral("INSERT INTO cashier (receiptno, genofficeid, xcurr, paid) VALUES ('110101-000016', 1, 'USD', 40)"));
    // A refund paid out by the box's payment voucher of the same number.
    exec(QStringLiteral("INSERT INTO cashier (receiptno, genofficeid, xcurr, paid, status) VALUES "
                        "('110101-000016', 1, 'USD', 25, 2)"));
    save(usdCustomer("40"));
    l = load(usdCustomer("40"));
    r = voidIt(l);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, amount, xcredit, paxname, Status FROM agentmove")),
              QStringList{"0.0000|0.0000|0.0000|VOID RECEIPT|VO"});
    // A voided receipt pays no invoice: its row by invoices is gone.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM invmovement")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(madeen) + SUM(daeen) FROM details")), QStringList{"0.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT paid, receiptno FROM cashier ORDER BY sn")),
              (QStringList{"0.0000|", "25.0000|110101-000016"}));
}

// A void marks the voucher's ledger row alike whether the voucher was saved
// with an operation serial or before serials (its row then found by its own
// key): a customer's "VOID RECEIPT" with status "VO", its remark kept; a
// vendor's "VOID" with its own status kept.
TEST_F(ReceiptChangeTest, AVoidMarksTheVouchersRowsAlikeWithOrWithoutASerial)
{
    struct Case {
        const char* name;
        bool customer;
        bool serial;
        const char* ledgerRow;
    };
    const Case cases[] = {
        {"customer", true, true, "0.0000|0.0000|المتحصل|VOID RECEIPT|VO"},
        {"customer before serials", true, false, "0.0000|0.0000|المتحصل|VOID RECEIPT|VO"},
        {"vendor", false, true, "0.0000|0.0000|VOID|RC"},
        {"vendor before serials", false, false, "0.0000|0.0000|VOID|RC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const NewReceipt n = c.customer ? customer("100") : vendor("100");
        save(n);
        exec(QStringLiteral("UPDATE agentmove SET Remarks = 'المتحصل'"));
        if (!c.serial) {
            for (const char* t : {"receipt", "details", "agentmove", "vendorstatment", "invmovement"})
                exec(QStringLiteral("UPDATE %1 SET seqsn = 0").arg(QLatin1String(t)));
        }
        const LoadedReceipt l = load(n);
        EXPECT_EQ(l.seqsn > 0, c.serial);
        const auto r = voidIt(l);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(c.customer ? QStringLiteral("SELECT Debit, Credit, Remarks, paxname, Status FROM agentmove")
                                  : QStringLiteral("SELECT Debit, Credit, Description, status FROM vendorstatment")),
                  QStringList{QString::fromUtf8(c.ledgerRow)});
        EXPECT_EQ(rows(QStringLiteral("SELECT SUM(madeen + daeen), GROUP_CONCAT(DISTINCT description) FROM details")),
                  QStringList{"0.0000|قيد ايصال قبض ملغي رقم  000016"});
    }
}

TEST_F(ReceiptChangeTest, AVoidThatMissesARowOfTheVoucherChangesNothingAndNamesIt)
{
    struct Case {
        const char* damage;
        const char* message;
    };
    const Case cases[] = {
        {"DELETE FROM agentmove", "#16077"},
        {"INSERT INTO agentmove (agentid, GenOfficeID, srvcode, Docno, Debit, xcurr, seqsn) SELECT agentid, "
         "GenOfficeID, srvcode, Docno, Debit, xcurr, seqsn FROM agentmove",
         "#16078"},
        // A second row of the document under another serial, or none, would
        // keep its credit beside the zeroed voucher.
        {"INSERT INTO agentmove (agentid, GenOfficeID, srvcode, Docno, Debit, Credit, amount, xcurr, seqsn) SELECT "
         "agentid, GenOfficeID, srvcode, Docno, Debit, Credit, amount, xcurr, seqsn + 1 FROM agentmove",
         "#16078"},
        {"INSERT INTO agentmove (agentid, GenOfficeID, srvcode, Docno, Debit, Credit, amount, xcurr, seqsn) SELECT "
         "agentid, GenOfficeID, srvcode, Docno, Debit, Credit, amount, xcurr, 0 FROM agentmove",
         "#16078"},
        {"DELETE FROM details", "Not Exist In details"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        clear({"receipt", "details", "agentmove", "invmovement", "traceop", "numbercounter"});
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (15, 1, 'LYD', '110101', 4)"));
        save(customer("100"));
        const LoadedReceipt l = load(customer("100"));
        exec(QString::fromLatin1(c.damage));
        const QStringList before = everything();
        const auto r = voidIt(l);
        ASSERT_TRUE(r.refused());
        EXPECT_TRUE(r.message.contains(QString::fromLatin1(c.message))) << r.message.toStdString();
        EXPECT_EQ(everything(), before);
    }
}

// A customer's receipt that lost its row by invoices (as the receipts
// without a ledger account often have) is voided all the same; another
// receipt's row by invoices stays.
TEST_F(ReceiptChangeTest, AReceiptWithoutItsRowByInvoicesIsVoidedAndTheRowOfAnotherStays)
{
    save(customer("100"));
    exec(QStringLiteral("DELETE FROM invmovement"));
    exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, seqsn) VALUES "
                        "('12', '110101-000015', 0, 40, 2, 999)"));
    const auto r = voidIt(load(customer("100")));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, xstatus FROM receipt WHERE receiptno = 16")), QStringList{"0.0000|VO"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, Status FROM agentmove")), QStringList{"0.0000|VO"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit FROM invmovement")), QStringList{"110101-000015|40.0000"});
}

TEST_F(ReceiptChangeTest, WhatAnotherWorkstationDidAfterTheLoadIsRefusedOnTheStoredRows)
{
    save(customer("100"));
    struct Case {
        const char* change;
        const char* modifyMessage;
        const char* voidMessage;
    };
    const Case cases[] = {
        {"UPDATE receipt SET CasaClosed = 1", "هذا الايصال مقفل لايمكن تعديله", "هذا الايصال مقفل لايمكن حذفه"},
        {"UPDATE agentmove SET compromise = '9', applyx = 1", "لا يمكن تعديل ايصال سبق تسويته",
         "لا يمكن الغاء ايصال سبق تسويته"},
        {"UPDATE details SET tag1x = 4 WHERE madeen > 0", "لا يمكن تعديل ايصال سبق وسمه ", "لا يمكن الغاء ايصال سبق وسمه"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const LoadedReceipt l = load(customer("100"));
        exec(QString::fromLatin1(c.change));
        const QStringList before = everything();
        ReceiptBoxes now = l.shown;
        // A change that a settled or tagged voucher may not take.
        now.voucher.amount = now.voucher.equivalent = a("90");
        now.voucher.date = now.voucher.dueDate = now.voucher.date.addDays(1);
        const auto m = modify(l, now);
        ASSERT_TRUE(m.refused());
        EXPECT_EQ(m.message, QString::fromUtf8(c.modifyMessage));
        const auto v = voidReceipt(ctx, l, now);
        ASSERT_TRUE(v.refused());
        EXPECT_EQ(v.message, QString::fromUtf8(c.voidMessage));
        EXPECT_EQ(everything(), before);
        exec(QStringLiteral("UPDATE receipt SET CasaClosed = 0"));
        exec(QStringLiteral("UPDATE agentmove SET compromise = NULL, applyx = 0"));
        exec(QStringLiteral("UPDATE details SET tag1x = 0"));
    }
    // Locked between the question and the answer: the void still refuses.
    const LoadedReceipt l = load(customer("100"));
    auto v = voidReceipt(ctx, l, l.shown);
    ASSERT_TRUE(v.asking());
    exec(QStringLiteral("UPDATE receipt SET CasaClosed = 1"));
    const QStringList before = everything();
    v = v.answer(true);
    ASSERT_TRUE(v.refused());
    EXPECT_EQ(everything(), before);
}

TEST_F(ReceiptChangeTest, AFailureInsideTheModificationOrTheVoidLeavesTheVoucherAsLoaded)
{
    save(customer("100"));
    const LoadedReceipt l = load(customer("100"));
    const QStringList before = everything();
    ReceiptBoxes now = l.shown;
    now.voucher.amount = now.voucher.equivalent = a("120");
    now.voucher.amountText = QStringLiteral("120");
    for (const char* step : {"receipt", "details", "agentmove", "invmovement", "traceop", "cashier"}) {
        SCOPED_TRACE(step);
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
        });
        if (QLatin1String(step) != QLatin1String("cashier")) {
            EXPECT_THROW(modify(l, now), vdb::DbError);
        }
        EXPECT_THROW(voidIt(l), vdb::DbError);
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(ReceiptChangeTest, RefusalsBeforeAnythingIsWritten)
{
    save(customer("100"));
    const LoadedReceipt l = load(customer("100"));
    const QStringList before = everything();
    struct Case {
        std::function<void(ReceiptBoxes&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](ReceiptBoxes& b) { b.branch = 2; }, "لا يمكن تعديل ايصال في فرع غير الذي تم تسجيل الدخول به"},
        {[](ReceiptBoxes& b) { b.voucher.partyName.clear(); }, "يجب  تحديد جهة الدفع"},
        {[](ReceiptBoxes& b) { b.voucher.paymentType = -1; }, "يجب  تحديد طريقة الدفع"},
        {[](ReceiptBoxes& b) { b.voucher.paymentType = 1; }, "يجب  تحديد رقم الصك"},
    };
    for (const Case& c : cases) {
        ReceiptBoxes now = l.shown;
        c.change(now);
        const auto r = modify(l, now);
        ASSERT_TRUE(r.refused()) << c.message;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
    // No right on the box.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES ('0001', '110101', 1, 0, 0)"));
    EXPECT_EQ(modify(l, l.shown).message, "انت غير مخول بالعمل على هذه الخزينة او المصرف");
    EXPECT_EQ(voidReceipt(ctx, l, l.shown).message, "انت غير مخول بالعمل على هذه الخزينة او المصرف");
    // Nor when the form shows another box he holds the right on: the
    // receipt stands in the one he may only view, and is neither moved out
    // of it nor voided.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES ('0001', '110102', 1, 1, 1)"));
    ReceiptBoxes elsewhere = l.shown;
    elsewhere.voucher.cashAccount = QStringLiteral("110102");
    EXPECT_EQ(modify(l, elsewhere).message, "انت غير مخول بالعمل على هذه الخزينة او المصرف");
    EXPECT_EQ(voidReceipt(ctx, l, elsewhere).message, "انت غير مخول بالعمل على هذه الخزينة او المصرف");
    EXPECT_EQ(everything(), before);
    clear({"casarights"});
    // The customer's ledger row is gone: the question, answered No.
    exec(QStringLiteral("UPDATE agentmove SET Docno = 'elsewhere'"));
    const QStringList moved = everything();
    const auto asked = modifyReceipt(ctx, l, l.shown);
    ASSERT_TRUE(asked.asking());
    EXPECT_TRUE(asked.message.contains(QStringLiteral("#16077")));
    EXPECT_TRUE(asked.answer(false).refused());
    EXPECT_EQ(everything(), moved);
    exec(QStringLiteral("UPDATE agentmove SET Docno = '110101-000016'"));
    EXPECT_EQ(everything(), before);
}

TEST_F(ReceiptChangeTest, UnderItsNumberEveryRowKeepsItsKeySerialAndMarks)
{
    struct Case {
        const char* name;
        NewReceipt (*voucher)(const char*);
        bool settled;  // the party's row settled (then only the texts may change)
        void (*change)(ReceiptBoxes&);
        const char* changed;  // a statement that reads what the change wrote
        QStringList expected;
    };
    const auto statement = [](ReceiptBoxes& b) { b.voucher.statement = QStringLiteral("سداد قيمة تذكرة"); };
    const auto amount = [](ReceiptBoxes& b) {
        b.voucher.amount = b.voucher.equivalent = a("120");
        b.voucher.amountText = b.equivalentText = QStringLiteral("120.000");
    };
    const Case cases[] = {
        {"settled customer, new statement", customer, true, statement,
         "SELECT paxname, Credit FROM agentmove", {"سداد قيمة تذكرة سالم|100.0000"}},
        {"customer, new amount", customer, false, amount,
         "SELECT a.Credit, m.Credit, r.xmoney FROM agentmove a, invmovement m, receipt r WHERE r.receiptno = 16",
         {"120.0000|120.0000|120.0000"}},
        {"settled dollar customer, new statement", usdCustomer, true, statement,
         "SELECT paxname, amount FROM agentmove", {"سداد قيمة تذكرة سالم|-100.0000"}},
        {"settled vendor, new statement", vendor, true, statement,
         "SELECT Description, Credit FROM vendorstatment", {"سداد قيمة تذكرة|100.0000"}},
        {"vendor, new amount", vendor, false, amount, "SELECT Credit, amount FROM vendorstatment",
         {"120.0000|120.0000"}},
        {"another account, new amount", other, false, amount,
         "SELECT SUM(madeen), SUM(daeen) FROM details", {"120.0000|120.0000"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"receipt", "details", "agentmove", "vendorstatment", "invmovement", "traceop", "numbercounter", "genusn"});
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                            "(15, 1, 'USD', '110101', 4, 'NW'), (15, 1, 'LYD', '110101', 4, 'NW')"));
        save(k.voucher("100"));
        vtest::markVoucherRows(exec, Box, k.settled);
        const QStringList before = keysAndMarks();
        const LoadedReceipt l = load(k.voucher("100"));
        ReceiptBoxes now = l.shown;
        k.change(now);
        const auto r = modify(l, now);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_FALSE(r.numbers.released);
        EXPECT_EQ(keysAndMarks(), before);
        EXPECT_EQ(rows(QString::fromUtf8(k.changed)), k.expected);

        // Loaded and modified again with nothing changed: nothing changes.
        const QStringList written = voucherRows();
        const LoadedReceipt again = load(k.voucher("100"));
        ASSERT_TRUE(modify(again, again.shown).saved());
        EXPECT_EQ(voucherRows(), written);
    }
}

TEST_F(ReceiptChangeTest, AnotherPartyTakesTheRowsInPlaceAndReleasesTheFormerPartysSettlement)
{
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('13', 'شركة الواحة', '113011013')"));
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011013', 'شركة الواحة', 6)"));
    save(customer("100"));
    exec(QStringLiteral("UPDATE agentmove SET compromise = '7', applyx = 1"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Debit, compromise, applyx, srvcode) VALUES "
                        "(12, 'INV-1', 100, '7', 1, 1), (13, 'INV-9', 60, '7', 1, 1)"));
    const QString keys = QStringLiteral("SELECT (SELECT sn FROM receipt WHERE receiptno = 16), "
                                        "(SELECT sn FROM agentmove WHERE Docno = '110101-000016'), "
                                        "(SELECT sn FROM invmovement)");
    const QStringList before = rows(keys);
    const LoadedReceipt l = load(customer("100"));
    ReceiptBoxes now = l.shown;
    now.voucher.partyCode = QStringLiteral("13");
    now.voucher.partyName = QStringLiteral("شركة الواحة");
    now.voucher.partyAccount = QStringLiteral("113011013");
    const auto r = modify(l, now);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_TRUE(r.numbers.released);
    EXPECT_EQ(rows(keys), before);
    // The voucher's row is the new customer's, and no settlement of its: the
    // former customer's settlement is released whole, the new customer's
    // own settlement of the same number stays.
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, agentid, GenAccno, compromise, applyx FROM agentmove ORDER BY sn")),
              (QStringList{"110101-000016|13|113011013|0|0", "INV-1|12|NULL|0|0", "INV-9|13|NULL|7|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT agencyid, GenAccno, Credit FROM invmovement")),
              QStringList{"13|113011013|100.0000"});

    // Now a vendor's receipt under the same number: the customer's rows go,
    // the vendor's row is written; the voucher row keeps its key.
    const LoadedReceipt moved = load(now.voucher);
    now = moved.shown;
    const NewReceipt v = vendor("100");
    now.voucher.kind = v.kind;
    now.voucher.partyCode = v.partyCode;
    now.voucher.partyName = v.partyName;
    now.voucher.partyAccount = v.partyAccount;
    ASSERT_TRUE(modify(moved, now).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM receipt WHERE receiptno = 16")), QStringList{before.value(0).section('|', 0, 0)});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE Docno = '110101-000016'")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM invmovement")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, Credit FROM vendorstatment")), QStringList{"211011005|100.0000"});
}

// Customer 13 beside the suite's customer 12.
void addWaha(const std::function<void(const QString&)>& exec)
{
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('13', 'شركة الواحة', '113011013')"));
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011013', 'شركة الواحة', 6)"));
}

// Two clerks opened customer 12's receipt of 555; one gave it to customer
// 13. What the other then saves or voids from his form, which still shows
// customer 12, is refused saying so, and nothing is written: the receipt's
// rows stand on customer 13, and a change from that form found none under
// 12, offered to write them again there and left 13's row standing beside
// them (a credit of 555 in two ledgers for one receipt).
TEST_F(ReceiptChangeTest, AFormLoadedBeforeAnotherClerkGaveTheReceiptAnotherCustomerIsNotSavedOver)
{
    addWaha([](const QString& sql) { exec(sql); });
    save(customer("555"));
    const LoadedReceipt stale = load(customer("555"));
    const LoadedReceipt mover = load(customer("555"));
    ReceiptBoxes moved = mover.shown;
    moved.voucher.partyCode = QStringLiteral("13");
    moved.voucher.partyName = QStringLiteral("شركة الواحة");
    moved.voucher.partyAccount = QStringLiteral("113011013");
    const auto m = modify(mover, moved);
    ASSERT_TRUE(m.saved()) << m.message.toStdString();
    const QStringList before = everything();

    ReceiptBoxes texts = stale.shown;
    texts.voucher.statement = QStringLiteral("سداد فاتورة");
    ReceiptBoxes amount = stale.shown;
    amount.voucher.amount = amount.voucher.equivalent = a("600");
    amount.voucher.amountText = amount.equivalentText = QStringLiteral("600");
    struct Case {
        const char* name;
        std::function<core::Outcome<>()> change;
        const char* says;
    };
    const auto modified = [&](const ReceiptBoxes& now) {
        return [&stale, now] {
            const auto r = modify(stale, now);
            return r.refused() ? core::Outcome<>::refusedAs(r) : core::Outcome<>::done({});
        };
    };
    const Case cases[] = {
        {"its statement changed", modified(texts), "لم يتم حفظ التعديل"},
        {"its amount changed", modified(amount), "لم يتم حفظ التعديل"},
        {"voided",
         [&] {
             core::Outcome<> r = voidReceipt(ctx, stale, stale.shown);
             while (r.asking())
                 r = r.answer(true);
             return r;
         },
         "لم يتم الغاء الايصال"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Outcome<> r = c.change();
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.reason, int(ReceiptRefusal::Changed)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("الجهة رقم 13"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.says))) << r.message.toStdString();
        EXPECT_EQ(everything(), before);
    }
    // Loaded again, the form shows customer 13 and changes the receipt there.
    const LoadedReceipt again = load(customer("555"));
    EXPECT_EQ(again.shown.voucher.partyCode, "13");
    ReceiptBoxes changed = again.shown;
    changed.voucher.statement = QStringLiteral("سداد فاتورة");
    const auto r = modify(again, changed);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, Credit FROM agentmove WHERE Credit <> 0")), QStringList{"13|555.0000"});
}

// Two clerks opened customer 12's receipt; one changed its amount, its
// date, its statement or its payer. The other's change from his form,
// which still shows the receipt as it was, wrote every box of that form
// back over the first clerk's change (lost without a word); now it is
// refused saying the receipt was changed since it was shown, and so is his
// void, with nothing written. Loaded again, his form shows the change and
// his own change is saved beside it.
TEST_F(ReceiptChangeTest, AFormLoadedBeforeAnotherClerkChangedTheReceiptIsNotSavedOverTheChange)
{
    save(customer("100"));
    struct Case {
        const char* name;
        std::function<void(ReceiptBoxes&)> change;
        const char* stored;  // the value the first clerk's change left, read back
        const char* column;
    };
    const Case cases[] = {
        {"its amount",
         [](ReceiptBoxes& b) {
             b.voucher.amount = b.voucher.equivalent = a("120");
             b.voucher.amountText = b.equivalentText = QStringLiteral("120");
         },
         "120.0000", "xmoney"},
        {"its date", [](ReceiptBoxes& b) { b.voucher.date = b.voucher.dueDate = March10.addDays(-1); }, "2025-03-09",
         "xdate"},
        {"its statement", [](ReceiptBoxes& b) { b.voucher.statement = QStringLiteral("سداد فاتورة"); }, "سداد فاتورة",
         "description"},
        {"its payer", [](ReceiptBoxes& b) { b.voucher.payer = QStringLiteral("خالد"); }, "خالد", "name"},
    };
    const QString refused = QStringLiteral("تم تعديل هذا الايصال من مستخدم آخر بعد عرضه، ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedReceipt stale = load(customer("100"));
        const LoadedReceipt first = load(customer("100"));
        ReceiptBoxes changed = first.shown;
        c.change(changed);
        const auto done = modify(first, changed);
        ASSERT_TRUE(done.saved()) << done.message.toStdString();
        const QStringList before = everything();

        ReceiptBoxes late = stale.shown;
        late.voucher.bank = QStringLiteral("مصرف الجمهورية");
        const auto m = modify(stale, late);
        ASSERT_TRUE(m.refused());
        EXPECT_EQ(m.reason, int(ReceiptRefusal::Changed));
        EXPECT_EQ(m.message, refused + QStringLiteral("لم يتم حفظ التعديل. اعرض الايصال من جديد ثم أعد التعديل"));
        core::Outcome<> v = voidReceipt(ctx, stale, stale.shown);
        while (v.asking())
            v = v.answer(true);
        ASSERT_TRUE(v.refused());
        EXPECT_EQ(v.reason, int(ReceiptRefusal::Changed));
        EXPECT_EQ(v.message, refused + QStringLiteral("لم يتم الغاء الايصال. اعرض الايصال من جديد ثم أعد الالغاء"));
        EXPECT_EQ(everything(), before);

        // Loaded again: the first clerk's change stays under the second's.
        const LoadedReceipt again = load(customer("100"));
        ReceiptBoxes bank = again.shown;
        bank.voucher.bank = QStringLiteral("مصرف الجمهورية");
        const auto r = modify(again, bank);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT %1, bank FROM receipt WHERE receiptno = 16").arg(QLatin1String(c.column))),
                  QStringList{QString::fromUtf8(c.stored) + QStringLiteral("|مصرف الجمهورية")});
    }
}

// A receipt whose customer-ledger row stands under another customer than
// the one the receipt names (moved apart from it) is never offered to be
// written again for its own customer beside that row: its load says where
// the row stands and asks nothing, its modification is refused saying the
// same, and nothing is written.
TEST_F(ReceiptChangeTest, ALedgerRowUnderAnotherCustomerIsNeverWrittenAgainForTheReceiptsOwn)
{
    addWaha([](const QString& sql) { exec(sql); });
    save(customer("100"));
    exec(QStringLiteral("UPDATE agentmove SET agentid = 13, GenAccno = '113011013'"));
    const QStringList before = everything();
    const auto loaded = loadReceipt(ctx, ReceiptKey{1, QStringLiteral("LYD"), Box, 16});
    ASSERT_TRUE(loaded.saved()) << loaded.message.toStdString();
    const QString where = QStringLiteral("في كشف حساب الجهة رقم 13 وليس في كشف حساب الجهة رقم 12");
    EXPECT_TRUE(loaded.numbers.ledgerMissing.contains(where)) << loaded.numbers.ledgerMissing.toStdString();
    ReceiptBoxes now = loaded.numbers.shown;
    now.voucher.statement = QStringLiteral("سداد فاتورة");
    const auto r = modify(loaded.numbers, now);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.reason, int(ReceiptRefusal::NoLedgerRow));
    EXPECT_TRUE(r.message.contains(where)) << r.message.toStdString();
    EXPECT_EQ(everything(), before);
}

// Two clerks change one receipt at once from forms loaded together, one
// giving it to customer 13, the other changing its statement: whichever
// commits first, the receipt's rows stand on one customer, the one it
// names, the other clerk is told the receipt changed under him, and what
// the first saved stays (the second's form no longer writes the party or
// the statement it was loaded with back over it).
TEST_F(ReceiptChangeTest, TwoClerksChangingOneReceiptAtOnceOneGivingItAnotherCustomerLeaveItOnOne)
{
    constexpr int kRounds = 16;
    const long long retriedBefore = vdb::retryCount();
    for (int round = 1; round <= kRounds; ++round) {
        const std::string at = "round " + std::to_string(round);
        db->reset();
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                            "(15, 1, 'LYD', '110101', 4, 'NW')"));
        addWaha([](const QString& sql) { exec(sql); });
        save(customer("555"));
        const LoadedReceipt l = load(customer("555"));
        std::mutex m;
        QList<std::pair<int, core::Outcome<ModifiedReceipt>>> answers;
        const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int clerk) {
            core::Context there = ctx;
            there.connection = c.connection;
            ReceiptBoxes now = l.shown;
            if (clerk == 0) {
                now.voucher.partyCode = QStringLiteral("13");
                now.voucher.partyName = QStringLiteral("شركة الواحة");
                now.voucher.partyAccount = QStringLiteral("113011013");
            } else {
                now.voucher.statement = QStringLiteral("سداد فاتورة");
            }
            core::Outcome<ModifiedReceipt> r = modifyReceipt(there, l, now);
            while (r.asking())
                r = r.answer(true);
            const std::lock_guard<std::mutex> hold(m);
            answers.append({clerk, r});
        });
        ASSERT_EQ(failures, (std::vector<std::string>{"", ""})) << at;
        int saved = 0;
        bool moverSaved = false;
        for (const auto& [clerk, r] : answers) {
            if (r.saved()) {
                ++saved;
                moverSaved = clerk == 0;
                continue;
            }
            EXPECT_EQ(r.reason, int(ReceiptRefusal::Changed)) << at << ": " << r.message.toStdString();
        }
        // One of the two changes, whole: the party the mover gave with the
        // statement he was shown, or the new statement on customer 12.
        EXPECT_EQ(saved, 1) << at;
        EXPECT_EQ(rows(QStringLiteral("SELECT TRIM(toacc), description FROM receipt WHERE receiptno = 16")),
                  QStringList{moverSaved ? QStringLiteral("13|دفعة على الحساب") : QStringLiteral("12|سداد فاتورة")})
            << at;
        // One live row in each of the customer's ledgers, on the customer
        // the receipt names.
        const QString named = QStringLiteral("(SELECT toacc FROM receipt WHERE receiptno = 16)");
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(agentid = %1) FROM agentmove WHERE Credit <> 0").arg(named)),
                  QStringList{"1|1"})
            << at;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(agencyid = %1) FROM invmovement WHERE Credit <> 0").arg(named)),
                  QStringList{"1|1"})
            << at;
    }
    // Both take the receipt's own row first: neither waited for the other
    // in a circle.
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
}

// A voucher saved before serials, modified under its number: its rows take
// a serial, and its `receipt` row and row by invoices keep their keys; its
// ledger row, which the serial finds only from now on, is written anew. A
// second modification finds every row again.
// Under its own number a voucher may still need a number: a new entry
// number when its date moves to another month, a serial and an entry number
// when it was saved before serials existed. The rows carry what the
// statement that ends the save drew.
TEST_F(ReceiptChangeTest, UnderItsOwnNumberAVoucherTakesTheNumbersItLacks)
{
    struct Case {
        const char* name;
        bool olderThanSerials;
        QDate date;
    };
    for (const Case& c : {Case{"date moved to February", false, QDate(2025, 2, 20)},
                          Case{"older than serials", true, March10}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        save(customer("100"));
        if (c.olderThanSerials)
            for (const char* t : {"receipt", "details", "agentmove", "invmovement"})
                exec(QStringLiteral("UPDATE %1 SET seqsn = 0").arg(QLatin1String(t)));
        exec(QStringLiteral("INSERT INTO numbercounter (seq, scope, lastno) VALUES ('JournalEntry', '2025-02', 0) "
                            "ON DUPLICATE KEY UPDATE lastno = lastno"));
        const QString serialBefore = rows(QStringLiteral("SELECT usn FROM genusn")).value(0);
        const LoadedReceipt l = load(customer("100"));
        ReceiptBoxes now = l.shown;
        now.voucher.date = now.voucher.dueDate = c.date;
        now.voucher.amount = now.voucher.equivalent = a("120");
        now.voucher.amountText = now.equivalentText = QStringLiteral("120");
        const auto r = modify(l, now);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.numbers.entry.mon, c.date.toString(QStringLiteral("MM")));
        const QString entry = rows(QStringLiteral("SELECT invoce_no FROM receipt WHERE receiptno = 16")).value(0);
        const QString serial = rows(QStringLiteral("SELECT seqsn FROM receipt WHERE receiptno = 16")).value(0);
        EXPECT_NE(serial, "0");
        EXPECT_EQ(serial == serialBefore, !c.olderThanSerials);
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo, Mon, seqsn FROM details WHERE madeen <> 0 OR daeen <> 0")),
                  QStringList{QStringLiteral("%1|%2|%3").arg(entry, c.date.toString(QStringLiteral("MM")), serial)});
        EXPECT_EQ(rows(QStringLiteral("SELECT seqsn FROM invmovement")), QStringList{serial});
    }
}

TEST_F(ReceiptChangeTest, AVoucherOlderThanSerialsTakesOneAndKeepsItsRowsKeys)
{
    save(customer("100"));
    for (const char* t : {"receipt", "details", "agentmove", "invmovement"})
        exec(QStringLiteral("UPDATE %1 SET seqsn = 0").arg(QLatin1String(t)));
    const QString keys = QStringLiteral("SELECT (SELECT sn FROM receipt WHERE receiptno = 16), (SELECT sn FROM invmovement)");
    const QStringList before = rows(keys);
    for (const char* amount : {"120", "130"}) {
        SCOPED_TRACE(amount);
        const LoadedReceipt l = load(customer("100"));
        ReceiptBoxes now = l.shown;
        now.voucher.amount = now.voucher.equivalent = a(amount);
        now.voucher.amountText = now.equivalentText = QString::fromLatin1(amount);
        const auto r = modify(l, now);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(keys), before);
        const QString serial = rows(QStringLiteral("SELECT seqsn FROM receipt WHERE receiptno = 16")).value(0);
        EXPECT_NE(serial, "0");
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MAX(Credit), MAX(seqsn) FROM agentmove WHERE Credit <> 0")),
                  QStringList{QStringLiteral("1|%1.0000|%2").arg(QLatin1String(amount), serial)});
        EXPECT_EQ(rows(QStringLiteral("SELECT Credit, seqsn FROM invmovement")),
                  QStringList{QStringLiteral("%1.0000|%2").arg(QLatin1String(amount), serial)});
    }
}

} // namespace

// A voided receipt stays as its void left it: voided once (a second void
// says so and writes nothing, not even an audit row), never modified back
// to life, and loaded with its void mark.
TEST_F(ReceiptChangeTest, AVoidedReceiptIsVoidedOnceAndNeverModified)
{
    save(customer("100"));
    const LoadedReceipt live = load(customer("100"));
    EXPECT_FALSE(live.voided);
    ASSERT_TRUE(voidIt(live).saved());
    const LoadedReceipt l = load(customer("100"));
    EXPECT_TRUE(l.voided);
    const QStringList before = everything();

    const auto again = voidReceipt(ctx, l, l.shown);
    ASSERT_TRUE(again.refused());
    EXPECT_EQ(again.message, QStringLiteral("تم الغاء هذا الايصال سابقاً"));
    EXPECT_EQ(again.reasonAs<ReceiptRefusal>(), ReceiptRefusal::Voided);

    ReceiptBoxes now = l.shown;
    now.voucher.amount = now.voucher.equivalent = a("100");
    now.voucher.amountText = now.equivalentText = QStringLiteral("100.000");
    // Loaded before or after its void, the voucher is not brought back.
    for (const LoadedReceipt* loaded : {&l, &live}) {
        const auto r = modify(*loaded, loaded == &l ? now : live.shown);
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, QStringLiteral("لا يمكن تعديل ايصال ملغي"));
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT xstatus FROM receipt WHERE receiptno = 16")), QStringList{"VO"});
}

TEST_F(ReceiptChangeTest, TheVoidZeroesTheGrandTotalAndFreesTheCashierItemsItPaid)
{
    exec(QStringLiteral("INSERT INTO cashier (receiptno, genofficeid, xcurr, paid, invstatus) VALUES "
                        "('110101-000016', 1, 'LYD', 100, 1)"));
    save(customer("100"));
    ASSERT_TRUE(voidIt(load(customer("100"))).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, amount, grandtot FROM agentmove")),
              QStringList{"0.0000|0.0000|0.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT paid, receiptno, invstatus FROM cashier")), QStringList{"0.0000||0"});
}

TEST_F(ReceiptChangeTest, AModificationThatWouldPostAnotherVoucherIsRefusedBeforeAnythingIsWritten)
{
    save(customer("100"));
    const LoadedReceipt l = load(customer("100"));
    const QStringList before = everything();
    struct Case {
        const char* name;
        std::function<void(ReceiptBoxes&)> change;
        const char* message;
        QString focus;
    };
    const Case cases[] = {
        {"zero rate", [](ReceiptBoxes& b) { b.voucher.rate = Rate(); }, "سعر الصرف يجب ان لا يساوي صفر", box::Rate},
        {"stale rate", [](ReceiptBoxes& b) { b.voucher.rate = *Rate::parse(QStringLiteral("0.206186")); },
         "عملة الخزينة وعملة الحساب واحدة: سعر الصرف يجب ان يساوي 1 والمبلغ المعادل يساوي المبلغ", box::Rate},
        {"negative",
         [](ReceiptBoxes& b) { b.voucher.amount = b.voucher.equivalent = a("-50"); b.voucher.amountText = QStringLiteral("-50"); },
         "يجب  تحديد المبلغ المدفوع", box::Amount},
        {"zero", [](ReceiptBoxes& b) { b.voucher.amount = b.voucher.equivalent = a("0"); b.voucher.amountText = QStringLiteral("0"); },
         "يجب  تحديد المبلغ المدفوع", box::Amount},
        {"due date before the date", [](ReceiptBoxes& b) { b.voucher.dueDate = b.voucher.date.addDays(-1); },
         "تاريخ الاستحقاق يجب ان يكون اكبر من او يساوي تاريخ القبض", box::PartyCode},
        {"blank statement", [](ReceiptBoxes& b) { b.voucher.statement = QStringLiteral("  "); }, "يجب  تحديد البيــان",
         box::Statement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptBoxes now = l.shown;
        c.change(now);
        const auto r = modify(l, now);
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focus, c.focus);
    }
    EXPECT_EQ(everything(), before);
}

// A voucher whose ledger row is missing loads, and asks whether to write
// the row again: No leaves the books as they are, Yes writes the row the
// save wrote.
TEST_F(ReceiptChangeTest, AMissingLedgerRowIsAskedAboutAtTheLoadAndWrittenAgainOnYes)
{
    save(customer("100"));
    const QString cols = QStringLiteral("SELECT agentid, GenAccno, XDate, Docno, Debit, Credit, Status, paxname, routex, "
                                        "srvcode, xcurr, xrate, amount, grandtot, xdebit, xcredit, seqsn, GenOfficeID "
                                        "FROM agentmove");
    const QStringList written = rows(cols);
    exec(QStringLiteral("DELETE FROM agentmove"));
    const QStringList before = everything();
    const auto key = ReceiptKey{1, QStringLiteral("LYD"), Box, 16};

    auto r = loadReceipt(ctx, key);
    ASSERT_TRUE(r.asking());
    EXPECT_TRUE(r.message.contains(QStringLiteral("#16077")));
    const auto no = r.answer(false);
    ASSERT_TRUE(no.saved());
    EXPECT_EQ(no.numbers.shown.voucher.amountText, "100.000");
    EXPECT_FALSE(no.numbers.ledgerMissing.isEmpty());
    EXPECT_EQ(everything(), before);

    const auto yes = loadReceipt(ctx, key).answer(true);
    ASSERT_TRUE(yes.saved()) << yes.message.toStdString();
    EXPECT_TRUE(yes.numbers.ledgerMissing.isEmpty());
    EXPECT_EQ(rows(cols), written);
    // The voucher is whole again: its load asks nothing.
    EXPECT_TRUE(loadReceipt(ctx, key).saved());

    // Asked, and before the answer another clerk changes its amount: the
    // row the question would write is of 100, the receipt's 120. Yes
    // writes nothing, and the receipt loads as it stands, still without
    // its row; loaded again it asks about a row of 120.
    exec(QStringLiteral("DELETE FROM agentmove"));
    auto asked = loadReceipt(ctx, key);
    ASSERT_TRUE(asked.asking());
    exec(QStringLiteral("UPDATE receipt SET xmoney = 120, amount = 120 WHERE receiptno = 16"));
    const QStringList changed = everything();
    const auto late = asked.answer(true);
    ASSERT_TRUE(late.saved()) << late.message.toStdString();
    EXPECT_EQ(late.numbers.shown.voucher.amountText, "120.000");
    EXPECT_FALSE(late.numbers.ledgerMissing.isEmpty());
    EXPECT_EQ(everything(), changed);
    ASSERT_TRUE(loadReceipt(ctx, key).answer(true).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit FROM agentmove")), QStringList{"120.0000"});
}

// An amount keeps the places of its own currency: a receipt of 10.125 TND
// in a company of two places is shown and written again as 10.125.
TEST_F(ReceiptChangeTest, AmountsKeepThePlacesOfTheirOwnCurrency)
{
    exec(QStringLiteral("INSERT INTO currnsz (xcurr, decimalplace, sn) VALUES ('LYD', 2, 1), ('TND', 3, 2)"));
    exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('TND', 'LYD', 1.5)"));
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (15, 1, 'TND', '110101', 4)"));
    const int places = ctx.places;
    ctx.places = 2;
    NewReceipt n = customer("10.125");
    n.boxCurrency = n.accountCurrency = QStringLiteral("TND");
    save(n);
    const QString amounts = QStringLiteral("SELECT madeen, daeen, xmadeen, xdaeen, amount FROM details ORDER BY sn");
    const QStringList journal = rows(amounts);
    const LoadedReceipt l = load(n);
    EXPECT_EQ(l.shown.voucher.amountText, "10.125");
    ReceiptBoxes now = l.shown;
    now.voucher.statement = QStringLiteral("سداد قيمة تذكرة");
    const auto r = modify(l, now);
    ctx.places = places;
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, amount FROM receipt WHERE receiptno = 16 AND xcurr = 'TND'")),
              QStringList{"10.1250|10.1250"});
    EXPECT_EQ(rows(amounts), journal);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT madeen + daeen FROM details")), QStringList{"15.1900"});
}

// The modification writes the receipt row as modifications always have:
// the receipts' code "4" whatever the party.
TEST_F(ReceiptChangeTest, AModifiedReceiptCarriesTheReceiptsCodeWhateverItsParty)
{
    save(vendor("300"));
    EXPECT_EQ(rows(QStringLiteral("SELECT servcode FROM receipt WHERE receiptno = 16")), QStringList{"16"});
    const LoadedReceipt l = load(vendor("300"));
    ReceiptBoxes now = l.shown;
    now.voucher.payer = QStringLiteral("خالد");
    ASSERT_TRUE(modify(l, now).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT servcode, xstatus FROM receipt WHERE receiptno = 16")), QStringList{"4|NW"});
}

// The party kind is what the voucher posted, not the head its account
// begins with: in a company whose customers' head does not cover the
// customer's account (or names none) a customer's receipt modified from
// 1000 to 2000 moves its journal lines, its customer-ledger row and its row
// by invoices alike. A kind its rows no longer show is refused.
TEST_F(ReceiptChangeTest, TheKindComesFromTheVouchersLedgerRowsWhateverTheCustomersHead)
{
    const QString saved = ctx.settings.GenClientCode;
    struct Restore {
        QString value;
        ~Restore() { ctx.settings.GenClientCode = value; }
    } restore{saved};
    for (const char* head : {"999", ""}) {
        SCOPED_TRACE(head);
        db->reset();
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                            "(15, 1, 'LYD', '110101', 4, 'NW')"));
        ctx.settings.GenClientCode = QString::fromLatin1(head);
        save(customer("1000"));
        const LoadedReceipt l = load(customer("1000"));
        EXPECT_EQ(l.shown.voucher.kind, PartyKind::Customer);
        EXPECT_EQ(l.shown.voucher.partyName, "شركة النخيل");
        ReceiptBoxes now = l.shown;
        now.voucher.amount = now.voucher.equivalent = a("2000");
        now.voucher.amountText = now.equivalentText = QStringLiteral("2000.000");
        const auto r = modify(l, now);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        const QString seq = QString::number(l.seqsn);
        EXPECT_EQ(rows("SELECT SUM(madeen), SUM(daeen) FROM details WHERE seqsn = " + seq),
                  QStringList{"2000.0000|2000.0000"});
        EXPECT_EQ(rows("SELECT agentid, Credit FROM agentmove WHERE seqsn = " + seq), QStringList{"12|2000.0000"});
        EXPECT_EQ(rows("SELECT Credit FROM invmovement WHERE seqsn = " + seq), QStringList{"2000.0000"});
    }

    // Loaded as another account's voucher while its rows are a customer's:
    // refused, nothing written.
    db->reset();
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                        "(15, 1, 'LYD', '110101', 4, 'NW')"));
    ctx.settings.GenClientCode = saved;
    save(customer("1000"));
    LoadedReceipt l = load(customer("1000"));
    l.shown.voucher.kind = PartyKind::Other;
    ReceiptBoxes now = l.shown;
    now.voucher.amount = now.voucher.equivalent = a("2000");
    now.voucher.amountText = now.equivalentText = QStringLiteral("2000.000");
    const QStringList before = everything();
    const auto r = modify(l, now);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.reason, int(ReceiptRefusal::Check)) << r.message.toStdString();
    EXPECT_EQ(everything(), before);
}
