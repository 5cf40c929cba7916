// The cashier file without a window: the list's filters and its audit row,
// the invoice buttons' refusals (nothing written) and the scratch rows they
// fill, refunds on account reaching the credit invoice as a returns invoice,
// the zero-row mark and the delete's refusals and its one transaction.
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CreditInvoice.h"
#include "platform/clock/Clock.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "tests/tickets/RefundFixture.h"
#include "tickets/core/RefundApproval.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <stdexcept>

using money::Amount;
using namespace invoicing;

namespace {

// Checks the cashier file's core functions against a real database, comparing returned values with
// the rows left in the tables. Before each test the fixture resets the database, pins the clock
// and inserts nine known cashier items. Most tests then list items through cashierRows, pass the
// chosen ones to prepareCashierInvoice, markZeroRow or deleteCashierRow, and read the scratch,
// invoice and audit tables back with SQL. The tests share one context, which SetUp puts back to
// known rights and level. Items are listed again after each change to the table, since a chosen
// row is a snapshot.
const QDate March10(2025, 3, 10);

// The helpers are static and work on the shared ctx and db, so their results depend on the
// operator level and the rows at the moment of the call.
class CashierFileTest : public vtest::CoreTest {
protected:
    // Runs once for the suite. SetUp resets the database but inserts no services again, so the
    // tests rely on keepRows being called after these inserts and table creations.
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("cashierfile"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران'), "
                            "(3, 'حجز فندقي')"));
        // LIKE copies the columns and indexes but no rows, so the workstation's two scratch tables
        // start empty. Sales lines are read back from temproforma01, paid refund lines from
        // tempurchproforma01.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma01 LIKE temproforma"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempurchproforma01 LIKE tempurchproforma"));
        db->keepRows();
    }

    void SetUp() override
    {
        // These are set before every test because a test may leave ctx changed: the filter test
        // ends with whatever operator level its last case used.
        ctx.places = 3;
        ctx.operatorLevel = 4;
        ctx.rights.GenDeleteRecord = true;
        ctx.compId = 35;
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        // The reset has to come before the insert, or it would take the nine items away again. In
        // the rows below the USD sale holds amount 100 at rate 4.8 and total 480, while items 8
        // and 9 have dueamount 0 and invstatus 1, which is what makes them count as settled.
        db->reset();
        // sn: 1, 2 sales of customer 12; 3, 4 its refunds; 5 a sale of
        // customer 13; 6 a USD sale; 7 a sale of branch 2; 8 a refund
        // already paid; 9 an invoiced sale.
        exec(QStringLiteral(
            "INSERT INTO cashier (sn, usn, xdate, xtime, custid, agentname, servcode, airlineid, docno, total, grandtot, "
            "dueamount, amount, xrate, xcurr, status, docstatus, invstatus, paid, opid, genofficeid, tr) VALUES "
            "(1, 101, '2025-03-10', '09:00:00', 12, 'النخيل', 1, 148, '1000000001', 300, 300, 300, 300, 1, 'LYD', 1, 'NW', 0, 0, 'AH', 1, 17),"
            "(2, 102, '2025-03-10', '09:30:00', 12, 'النخيل', 3, 148, '1000000002', 200, 200, 200, 200, 1, 'LYD', 1, 'NW', 0, 0, 'BK', 1, 18),"
            "(3, 103, '2025-03-10', '10:00:00', 12, 'النخيل', 1, 148, '1000000003', -90, -90, -90, -90, 1, 'LYD', 2, 'RF', 0, 0, 'AH', 1, 19),"
            "(4, 104, '2025-03-10', '10:30:00', 12, 'النخيل', 1, 148, '1000000004', -50, -50, -50, -50, 1, 'LYD', 2, 'RF', 0, 0, 'AH', 1, 20),"
            "(5, 105, '2025-03-09', '08:00:00', 13, 'الواحة', 1, 148, '1000000005', 100, 100, 100, 100, 1, 'LYD', 1, 'NW', 0, 0, 'AH', 1, 21),"
            "(6, 106, '2025-03-10', '11:00:00', 12, 'النخيل', 1, 148, '1000000006', 480, 480, 480, 100, 4.8, 'USD', 1, 'NW', 0, 0, 'AH', 1, 22),"
            "(7, 107, '2025-03-10', '11:30:00', 12, 'النخيل', 1, 148, '1000000007', 70, 70, 70, 70, 1, 'LYD', 1, 'NW', 0, 0, 'AH', 2, 23),"
            "(8, 108, '2025-03-10', '12:00:00', 12, 'النخيل', 1, 148, '1000000008', -60, -60, 0, -60, 1, 'LYD', 2, 'RF', 1, -60, 'AH', 1, 24),"
            "(9, 109, '2025-03-10', '12:30:00', 12, 'النخيل', 1, 148, '1000000009', 40, 40, 0, 40, 1, 'LYD', 1, 'NW', 1, 0, 'AH', 1, 25)"));
    }
    // The override lives outside the fixture, so it is cleared here to keep the fixed time from
    // reaching tests of other suites.
    void TearDown() override { vclock::clearOverride(); }

    // The base filter for one day in LYD, with the other conditions left at their defaults. It
    // drops item 5 by date, item 6 by currency and item 7 by branch, leaving 1, 2, 3, 4, 8 and 9.
    static CashierFileFilter march10()
    {
        CashierFileFilter f;
        f.from = f.to = March10;
        f.currency = QStringLiteral("LYD");
        return f;
    }
    // Keeps the order of the rows, so comparing two key lists checks the sorting as well as the
    // selection.
    static QList<qint64> keys(const QList<CashierFileRow>& rows)
    {
        QList<qint64> k;
        for (const CashierFileRow& r : rows)
            k << r.sn;
        return k;
    }
    // Lists the items afresh and returns them in the order the caller names them, not in list
    // order; the refusal messages and the last chosen item depend on that order. The wider period
    // and all branches bring items 5 and 7 within reach, which needs an operator level that may
    // see every branch. The currency stays LYD, so item 6 has to come from pickUsd.
    static QList<CashierFileRow> pick(std::initializer_list<qint64> sns)
    {
        CashierFileFilter f = march10();
        f.from = QDate(2025, 3, 1);
        f.allBranches = true;
        const QList<CashierFileRow> all = cashierRows(ctx, f);
        QList<CashierFileRow> out;
        for (qint64 sn : sns)
            for (const CashierFileRow& r : all)
                if (r.sn == sn)
                    out << r;
        // A key that the listing does not hold would otherwise just shorten the choice and let a
        // test pass on fewer items than it names.
        EXPECT_EQ(out.size(), qsizetype(sns.size()));
        return out;
    }
    // Returns every USD row of the day in the operator's branch: item 6 alone at first, and also
    // the approved refund in the test that adds one.
    static QList<CashierFileRow> pickUsd()
    {
        CashierFileFilter f = march10();
        f.currency = QStringLiteral("USD");
        return cashierRows(ctx, f);
    }
};

TEST_F(CashierFileTest, FiltersPickTheirRowsInDateAndTimeOrder)
{
    // Each case changes a fresh base filter through set, lists at the given operator level and
    // expects these keys in this order.
    struct Case {
        const char* name;
        std::function<void(CashierFileFilter&)> set;
        int level;
        QList<qint64> expected;
    };
    // The customer case moves the start to 9 March because item 5, the one item of customer 13,
    // lies on that day. The operator case gives "bk" in small letters and must still find the item
    // stored under BK.
    const QList<Case> cases = {
        {"period and currency, own branch", [](CashierFileFilter&) {}, 4, {1, 2, 3, 4, 8, 9}},
        {"all branches", [](CashierFileFilter& f) { f.allBranches = true; }, 4, {1, 2, 3, 4, 7, 8, 9}},
        {"all branches needs level 3", [](CashierFileFilter& f) { f.allBranches = true; }, 2, {1, 2, 3, 4, 8, 9}},
        {"uninvoiced", [](CashierFileFilter& f) { f.which = CashierWhich::Uninvoiced; }, 4, {1, 2, 3, 4}},
        {"invoiced: nothing due", [](CashierFileFilter& f) { f.which = CashierWhich::Invoiced; }, 4, {8, 9}},
        {"customer and period", [](CashierFileFilter& f) { f.custid = 13; f.from = QDate(2025, 3, 9); }, 4, {5}},
        {"issuing operator", [](CashierFileFilter& f) { f.opid = QStringLiteral("bk"); }, 4, {2}},
        {"service type", [](CashierFileFilter& f) { f.servcode = 3; }, 4, {2}},
        {"TR", [](CashierFileFilter& f) { f.tr = 19; }, 4, {3}},
        {"ticket number", [](CashierFileFilter& f) { f.fulldoc = QStringLiteral("148-1000000004"); }, 4, {4}},
        // The carrier as the ticket prints it, with its zeros, is the same
        // carrier.
        {"ticket number, carrier with zeros", [](CashierFileFilter& f) { f.fulldoc = QStringLiteral("0148-1000000004"); },
         4, {4}},
        {"ticket number, spaces about the dash", [](CashierFileFilter& f) { f.fulldoc = QStringLiteral("148 - 1000000004"); },
         4, {4}},
        {"ticket number of another carrier", [](CashierFileFilter& f) { f.fulldoc = QStringLiteral("65-1000000004"); }, 4, {}},
        {"statuses", [](CashierFileFilter& f) { f.statuses = {QStringLiteral("RF")}; }, 4, {3, 4, 8}},
        {"a quote in a filter is a value", [](CashierFileFilter& f) { f.fulldoc = QStringLiteral("x' OR '1'='1"); }, 4, {}},
        {"another currency", [](CashierFileFilter& f) { f.currency = QStringLiteral("USD"); }, 4, {6}},
    };
    // The window's rows, refilled by each listing, hold its rows alone.
    QList<CashierFileRow> shown;
    for (const Case& c : cases) {
        // Written into the shared ctx and not put back here; the next case sets its own level and
        // the next test's SetUp restores 4.
        ctx.operatorLevel = c.level;
        CashierFileFilter f = march10();
        c.set(f);
        EXPECT_EQ(keys(cashierRows(ctx, f)), c.expected) << c.name;
        // shown is declared outside the loop, so each refill starts with the previous case's rows
        // still in it. After the first case leaves six rows, the second must give seven, not
        // thirteen.
        cashierRows(ctx, f, shown);
        EXPECT_EQ(keys(shown), c.expected) << c.name << ", refilled";
    }
    // The sixteen cases list twice each, and none of those listings may leave an audit row; that
    // row is written by traceDisplay alone.
    EXPECT_TRUE(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")) == QStringList{QStringLiteral("0")});
}

TEST_F(CashierFileTest, AListingThatFailsLeavesTheShownRowsAsTheyWere)
{
    QList<CashierFileRow> shown;
    cashierRows(ctx, march10(), shown);
    const QList<qint64> before = keys(shown);
    // With an empty list the last check would prove nothing, because a list wrongly cleared by the
    // failure would equal it.
    ASSERT_FALSE(before.isEmpty());
    // The listing reads services, so renaming the table away makes its query fail inside the
    // database.
    exec(QStringLiteral("RENAME TABLE services TO services_away"));
    EXPECT_ANY_THROW(cashierRows(ctx, march10(), shown));
    // The table must be back for the tests that follow. The check before this line is an EXPECT,
    // which carries on after a failure, so the rename is reached either way; an ASSERT there could
    // return and leave services missing.
    exec(QStringLiteral("RENAME TABLE services_away TO services"));
    EXPECT_EQ(keys(shown), before);
}

TEST_F(CashierFileTest, DisplayWritesOneAuditRow)
{
    traceDisplay(ctx, QDate(2025, 3, 1), March10);
    // rows joins the columns of a record with a bar: the start of the period stands in Details,
    // its end in More1, both as day/month/year, then an empty More2 and usn 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, Details, More1, More2, usn FROM traceop")),
              QStringList{QStringLiteral("ملف الحركة|01/03/2025|10/03/2025||0")});
}

TEST_F(CashierFileTest, ButtonsRefuseAndWriteOnlyTheirAuditRow)
{
    // Item 4 is a refund awaiting approval in the customer's ledger.
    exec(QStringLiteral("INSERT INTO agentmove (agentid, usn, rfstatus, Docno) VALUES (12, 104, 1, '1000000004')"));
    // One marker row in each scratch table shows that a refusal neither adds lines nor clears
    // those already there.
    exec(QStringLiteral("INSERT INTO temproforma01 (sn, docno) VALUES (77, 'kept')"));
    exec(QStringLiteral("INSERT INTO tempurchproforma01 (sn, docno) VALUES (77, 'kept')"));
    struct Case {
        const char* name;
        CashierButton button;
        QList<qint64> chosen;
        const char* message;
    };
    // One unfit item refuses the whole choice: item 3 is a plain open refund, yet {3, 8} fails
    // because of 8 and {3, 4} because of 4. Item 4 is matched to its agentmove row, which carries
    // the same usn 104.
    const QList<Case> cases = {
        {"two customers", CashierButton::Cash, {1, 5},
         "لا يمكن اختيار اكثر من جهة في نفس الفاتورة: الجهة رقم 12 (النخيل) والجهة رقم 13 (الواحة)"},
        {"two customers on account", CashierButton::Credit, {1, 5},
         "لا يمكن اختيار اكثر من جهة في نفس الفاتورة: الجهة رقم 12 (النخيل) والجهة رقم 13 (الواحة)"},
        {"foreign item for cash", CashierButton::Cash, {6}, "يجب ان تكون المعاملة بالعملة المحلية"},
        {"local item for foreign cash", CashierButton::CashForeign, {1}, "يجب ان تكون المعاملة بعملة اجنبية"},
        {"two currencies", CashierButton::CreditForeign, {6, 1}, "لا يمكن اختيار اكثر من عملة في نفس الفاتورة"},
        {"invoiced sale for cash", CashierButton::Cash, {9}, "لا يمكن اختيار فاتورة سبق فوترتها"},
        {"paid refund for cash", CashierButton::Cash, {3, 8}, "لا يمكن اختيار فاتورة سبق فوترتها"},
        {"paid refund on account", CashierButton::Credit, {8}, "لا يمكن اختيار فاتورة سبق فوترتها"},
        {"refund awaiting approval for cash", CashierButton::Cash, {4},
         "لا يمكن سداد اي تذكرة غير معتمدة في كشف حساب الزبون"},
        {"refund awaiting approval on account", CashierButton::Credit, {3, 4},
         "لا يمكن فوترة اي تذكرة غير معتمدة في كشف حساب الزبون"},
    };
    for (const Case& c : cases) {
        QList<CashierFileRow> chosen;
        // Item 6 is in USD and pick lists LYD only, so it needs the other helper. Adding items one
        // by one keeps the order of the case.
        for (qint64 sn : c.chosen)
            chosen += sn == 6 ? pickUsd() : pick({sn});
        // The last argument is the right to pay out. It is granted here so that each refusal comes
        // from the items and not from the missing right.
        const CashierInvoiceResult r = prepareCashierInvoice(ctx, c.button, chosen, true);
        ASSERT_TRUE(r.refused()) << c.name;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM temproforma01")), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM tempurchproforma01")), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT Operation FROM traceop")), QStringList{QStringLiteral("نموذج اصدار")});
    // A press of a button is traced even when it is refused, one row each. The listings made by
    // pick add none, so the count equals the number of cases.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{QString::number(cases.size())});
}

// Two parties are two numbers, whatever the names their items show: a
// refund the refunds account (customer 40) holds keeps its real customer's
// name on its item, and two customers may share a name. Ticked beside the
// real customer's sales, or a refund beside another number's of the same
// name, every button refuses them, naming both customers by their numbers
// and names, and fills no scratch row.
TEST_F(CashierFileTest, ItemsOfTwoCustomerNumbersAreRefusedWhateverTheirNames)
{
    // The names in the expected messages come from these rows: customer 40 is shown by the name
    // held here, although item 10 carries customer 12's name.
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'النخيل', '1201012'), "
                        "('14', 'النخيل', '1201014'), ('40', 'حساب المردودات', '1201099')"));
    // 10: customer 12's refund of 200 held by the refunds account (its
    // number 40, his name); 11: a refund of customer 14, of the same name.
    exec(QStringLiteral(
        "INSERT INTO cashier (sn, usn, xdate, xtime, custid, agentname, servcode, airlineid, docno, total, grandtot, "
        "dueamount, amount, xrate, xcurr, status, docstatus, invstatus, paid, opid, genofficeid, tr, genaccno) VALUES "
        "(10, 110, '2025-03-10', '13:00:00', 40, 'النخيل', 1, 148, '1000000010', -200, -200, -200, -200, 1, 'LYD', 2, 'RF', 0, 0, 'AH', 1, 26, '1201012'),"
        "(11, 111, '2025-03-10', '13:30:00', 14, 'النخيل', 1, 148, '1000000011', -50, -50, -50, -50, 1, 'LYD', 2, 'RF', 0, 0, 'AH', 1, 27, '1201014')"));
    // The message names the first chosen item's customer and then the first one that differs. So
    // {1, 10, 2} gives 12 then 40, while {10, 1, 2} gives 40 then 12.
    const QString one = QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة: ");
    const QString salesFirst = one + QStringLiteral("الجهة رقم 12 (النخيل) والجهة رقم 40 (حساب المردودات)");
    const QString oneName = one + QStringLiteral("الجهة رقم 12 (النخيل) والجهة رقم 14 (النخيل)");
    struct Case {
        const char* name;
        CashierButton button;
        QList<qint64> chosen;
        QString message;
    };
    const QList<Case> cases = {
        {"held refund between two sales, cash", CashierButton::Cash, {1, 10, 2}, salesFirst},
        {"held refund first, cash", CashierButton::Cash, {10, 1, 2},
         one + QStringLiteral("الجهة رقم 40 (حساب المردودات) والجهة رقم 12 (النخيل)")},
        {"held refund last, cash", CashierButton::Cash, {1, 2, 10}, salesFirst},
        {"held refund with two sales, on account", CashierButton::Credit, {1, 10, 2}, salesFirst},
        {"two refunds of one name, cash", CashierButton::Cash, {3, 11}, oneName},
        {"two refunds of one name, on account", CashierButton::Credit, {3, 11}, oneName},
    };
    for (const Case& c : cases) {
        QList<CashierFileRow> chosen;
        // Picked singly so that the held refund stands first, between or last exactly as the case
        // says, whatever the listing's own order by time.
        for (qint64 sn : c.chosen)
            chosen += pick({sn});
        const CashierInvoiceResult r = prepareCashierInvoice(ctx, c.button, chosen, true);
        ASSERT_TRUE(r.refused()) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
        EXPECT_EQ(r.severity, core::Severity::Error) << c.name;
    }
    // Neither table has had a row in this test, so zero in both after all the cases shows that no
    // button wrote before refusing.
    EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM temproforma01), (SELECT COUNT(*) FROM tempurchproforma01)")),
              QStringList{QStringLiteral("0|0")});
}

TEST_F(CashierFileTest, CashSaleFillsTheChosenServices)
{
    // Two open LYD sales of one customer, 300 and 200, so the sum is 500. The result's last item
    // is the last one chosen, here item 2.
    const CashierInvoiceResult r = prepareCashierInvoice(ctx, CashierButton::Cash, pick({1, 2}), true);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.target, CashierTarget::CashSale);
    EXPECT_EQ(r.numbers.sum.format(QStringLiteral("0.000")), QStringLiteral("500.000"));
    EXPECT_EQ(r.numbers.last.sn, 2);
    // Ordered by id, so the lines must also have been written in the order chosen. invno is still
    // 0 because filling the scratch table gives no invoice number, and the document number is
    // repeated in tktno.
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, srvcode, invno, custid, custname, docno, amount, opid, tktno, status, "
                                  "xcurr, xmoney, usn, tr, officeid FROM temproforma01 ORDER BY id")),
              (QStringList{QStringLiteral("1|1|0|12|النخيل|1000000001|300.0000|AH|1000000001|NW|LYD|300.0000|101|17|1"),
                           QStringLiteral("2|3|0|12|النخيل|1000000002|200.0000|AH|1000000002|NW|LYD|200.0000|102|18|1")}));
}

TEST_F(CashierFileTest, CashOnRefundsFillsTheRefundLines)
{
    // The refunds stand on customer 12, the refunds account's holder; the
    // payment is his, on his own account.
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'حساب المردودات', '113011099')"));
    // A refund last opens the paid refund invoice whatever the sum.
    const CashierInvoiceResult r = prepareCashierInvoice(ctx, CashierButton::Cash, pick({3, 4}), true);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.target, CashierTarget::PaidRefund);
    EXPECT_EQ(r.numbers.partyName, QStringLiteral("حساب المردودات"));
    EXPECT_EQ(r.numbers.partyAccount, QStringLiteral("113011099"));
    // The sum is compared without its sign, 90 + 50 = 140; the lines themselves keep their
    // negative amounts, as the next check shows.
    EXPECT_EQ(r.numbers.sum.abs().format(QStringLiteral("0.000")), QStringLiteral("140.000"));
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, usn, custid, docno, tktno, amount, xmoney, extstatus, invno "
                                  "FROM tempurchproforma01 ORDER BY id")),
              (QStringList{QStringLiteral("3|103|12|1000000003|1000000003|-90.0000|-90.0000|0|0"),
                           QStringLiteral("4|104|12|1000000004|1000000004|-50.0000|-50.0000|0|0")}));
    // Paid refunds go to the purchase-side scratch table only, so the sales one has to stay empty.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM temproforma01")), QStringList{QStringLiteral("0")});

    // Without the right to pay out nothing is written.
    clear({"tempurchproforma01"});
    // The same two refunds can be picked again because filling the scratch table did not settle
    // them. The table was cleared just before, so the zero count below speaks for this call alone.
    const CashierInvoiceResult no = prepareCashierInvoice(ctx, CashierButton::Cash, pick({3, 4}), false);
    ASSERT_TRUE(no.refused());
    EXPECT_EQ(no.message, QStringLiteral("لاتوجد لديك صلاحية"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM tempurchproforma01")), QStringList{QStringLiteral("0")});
}

TEST_F(CashierFileTest, NothingToInvoiceOpensNothing)
{
    // Only total is set to zero; grandtot and dueamount keep 300 and 200. A zero total is
    // therefore enough for an item to bring nothing to invoice.
    exec(QStringLiteral("UPDATE cashier SET total = 0 WHERE sn IN (1, 2)"));
    for (CashierButton b : {CashierButton::Cash, CashierButton::Credit}) {
        const CashierInvoiceResult r = prepareCashierInvoice(ctx, b, pick({1, 2}), true);
        // Nothing to invoice is not a refusal: the result counts as saved and carries no message
        // to show, so a caller has to look at the target before opening a window.
        ASSERT_TRUE(r.saved());
        EXPECT_EQ(r.numbers.target, CashierTarget::None);
    }
    // An empty choice must end the same way, although there is no first customer or last item to
    // take from it.
    EXPECT_EQ(prepareCashierInvoice(ctx, CashierButton::Cash, {}, true).numbers.target, CashierTarget::None);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM temproforma01")), QStringList{QStringLiteral("0")});
}

TEST_F(CashierFileTest, ForeignButtonsChooseTheForeignAmounts)
{
    // The foreign sum is 100 USD and the local one 100 x 4.8 = 480 LYD. The scratch line keeps
    // both, the foreign figure in amount and the local one in xmoney.
    const CashierInvoiceResult r = prepareCashierInvoice(ctx, CashierButton::CreditForeign, pickUsd(), true);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.target, CashierTarget::Credit);
    EXPECT_EQ(r.numbers.sum.format(QStringLiteral("0.000")), QStringLiteral("100.000"));
    EXPECT_EQ(r.numbers.localSum.format(QStringLiteral("0.000")), QStringLiteral("480.000"));
    EXPECT_EQ(rows(QStringLiteral("SELECT amount, xmoney, xcurr FROM temproforma01")),
              QStringList{QStringLiteral("100.0000|480.0000|USD")});
}

// A dollar refund of 100 approved with a commission of 5: the customer is
// owed 95 dollars, and the foreign buttons take it at that, beside the
// dollar sale of 100, whichever road it goes.
TEST_F(CashierFileTest, AnApprovedForeignRefundIsTakenAtItsApprovedAmountInItsCurrency)
{
    vtest::RefundRows refund;
    refund.usn = 110;
    refund.docno = "1000000010";
    refund.currency = "USD";
    refund.rate = "4.8";
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'النخيل', '113011012')"));
    vtest::insertRefund([](const QString& sql) { exec(sql); }, refund);
    // Puts the refund in the operator's own branch, since pickUsd does not ask for all branches,
    // and at 13:00, after the sale of 11:00, which fixes the order of the two lines expected
    // below.
    exec(QStringLiteral("UPDATE cashier SET servcode = 1, genofficeid = %1, xtime = '13:00:00', tr = 26, opid = 'AH' "
                        "WHERE usn = 110")
             .arg(ctx.officeId));
    // Approved as the approval list does it: the commission in dollars.
    tickets::ApprovalFilter f;
    f.from = f.to = March10;
    f.currency = QStringLiteral("USD");
    const QList<tickets::RefundApprovalRow> pending = tickets::approvalRows(ctx, f);
    // An ASSERT, because the next step reads pending[0] and must not run on an empty list.
    ASSERT_EQ(pending.size(), 1);
    const auto approved = tickets::approveRefund(ctx, pending[0], Amount::fromInt(5), QStringLiteral("12"));
    ASSERT_TRUE(approved.saved()) << approved.message.toStdString();
    for (CashierButton b : {CashierButton::CashForeign, CashierButton::CreditForeign}) {
        // Emptied before each button so that the two lines checked afterwards are that button's
        // own.
        clear({"temproforma01"});
        const CashierInvoiceResult r = prepareCashierInvoice(ctx, b, pickUsd(), true);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        // The refund is the last item chosen here, yet CashForeign still opens the cash sale and
        // puts the refund's line beside the sale's, unlike Cash on refunds 3 and 4, which opens
        // the paid refund.
        EXPECT_EQ(r.numbers.target, b == CashierButton::CashForeign ? CashierTarget::CashSale : CashierTarget::Credit);
        // The sale of 100 less the approved 95 leaves 5. Taking the refund at its full 100 would
        // give 0.
        EXPECT_EQ(r.numbers.sum, Amount::fromInt(5)) << int(b);
        EXPECT_EQ(rows(QStringLiteral("SELECT docno, amount, xcurr FROM temproforma01 ORDER BY id")),
                  (QStringList{QStringLiteral("1000000006|100.0000|USD"), QStringLiteral("1000000010|-95.0000|USD")}))
            << int(b);
    }
}

TEST_F(CashierFileTest, RefundsOnAccountMakeAReturnsInvoice)
{
    const CashierInvoiceResult r = prepareCashierInvoice(ctx, CashierButton::Credit, pick({3, 4}), true);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.target, CashierTarget::Credit);
    EXPECT_EQ(r.numbers.sum.format(QStringLiteral("0.000")), QStringLiteral("-140.000"));

    // No lines or total are set on the invoice. The -140 saved below can only come from the rows
    // prepareCashierInvoice has just put in the scratch table, so that call must come first.
    CreditInvoice inv;
    inv.custid = 12;
    inv.custname = QStringLiteral("النخيل");
    inv.custAccount = QStringLiteral("1201012");
    inv.currency = QStringLiteral("LYD");
    inv.rate = money::Rate::one();
    const CreditResult saved = saveCreditInvoice(ctx, inv);
    ASSERT_TRUE(saved.saved());
    // The negative total makes it a returns invoice. invoices keeps the sign, while the movement
    // shows the same sum as a positive credit of 140 with no debit.
    EXPECT_TRUE(saved.numbers.returns);
    EXPECT_EQ(rows(QStringLiteral("SELECT total FROM invoices")), QStringList{QStringLiteral("-140.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit FROM invmovement")),
              QStringList{QStringLiteral("0.0000|140.0000")});
}

// A zero item shares its document number with another customer's item:
// only the item itself is marked, with its audit row.
TEST_F(CashierFileTest, ZeroRowMarksThatItemAloneWithItsAuditRow)
{
    // Item 2 now has the carrier and document number of item 1 but another customer, so a mark
    // made by document instead of by item would change both.
    exec(QStringLiteral("UPDATE cashier SET total = 0, grandtot = 0, dueamount = 0, docno = '1000000001', "
                        "custid = 13 WHERE sn = 2"));
    const QStringList before = rows(QStringLiteral("SELECT sn, invstatus FROM cashier WHERE sn <> 2 ORDER BY sn"));
    // Item 1 still has a total of 300, so it is left alone and the returned number of marked rows
    // is 0. The single audit row checked at the end shows that this call traced nothing either.
    EXPECT_EQ(markZeroRow(ctx, pick({1}).first()), 0u);
    EXPECT_EQ(markZeroRow(ctx, pick({2}).first()), 1u);
    EXPECT_EQ(rows(QStringLiteral("SELECT invstatus FROM cashier WHERE sn = 2")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, invstatus FROM cashier WHERE sn <> 2 ORDER BY sn")), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1 FROM traceop")),
              QStringList{QStringLiteral("الغاء لون الفوترة|148|1000000001")});
}

TEST_F(CashierFileTest, DeleteRefusesSettledItemsAndTracesInItsTransaction)
{
    // A receipt number alone makes item 2 paid: its paid amount and invstatus are both still 0.
    exec(QStringLiteral("UPDATE cashier SET receiptno = '000012' WHERE sn = 2"));
    struct Case {
        qint64 sn;
        CashierDeleteRefusal why;
    };
    // Item 8 is both invoiced and paid, and the invoice is the reason given. Number 99 belongs to
    // no item, which must come back as a refusal, not an exception.
    for (const Case& c : {Case{9, CashierDeleteRefusal::Invoiced}, Case{8, CashierDeleteRefusal::Invoiced},
                          Case{2, CashierDeleteRefusal::Paid}, Case{99, CashierDeleteRefusal::Gone}}) {
        const CashierDeleteResult r = deleteCashierRow(ctx, c.sn);
        ASSERT_TRUE(r.refused()) << c.sn;
        EXPECT_EQ(r.reasonAs<CashierDeleteRefusal>(), c.why) << c.sn;
    }
    // With the invoice mark removed, the payment decides. It is -60, so any amount other than zero
    // has to count, not just a positive one.
    exec(QStringLiteral("UPDATE cashier SET invstatus = 0, paid = -60 WHERE sn = 8"));
    EXPECT_EQ(deleteCashierRow(ctx, 8).reasonAs<CashierDeleteRefusal>(), CashierDeleteRefusal::Paid);
    // Below level 3, or without the right to delete records, nothing goes.
    for (const auto& [level, right] : {std::pair{2, true}, std::pair{4, false}}) {
        // A copy, so that the lowered level and the withdrawn right do not reach the later calls
        // on ctx. Each pair lacks just one of the two conditions, which shows that both are
        // required.
        core::Context clerk = ctx;
        clerk.operatorLevel = level;
        clerk.rights.GenDeleteRecord = right;
        const CashierDeleteResult r = deleteCashierRow(clerk, 1);
        ASSERT_TRUE(r.refused()) << level;
        EXPECT_EQ(r.reasonAs<CashierDeleteRefusal>(), CashierDeleteRefusal::NoRight);
        EXPECT_EQ(r.message, QStringLiteral("لا يوجد لديك مستوى صلاحية لإجراء هذه العملية"));
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE sn = 1")), QStringList{QStringLiteral("1")});
    }

    {
        // Makes the step that writes the audit row throw. The braces end the hook's life before
        // the delete that is meant to succeed.
        core::ScopedFaultHook fail([](const QString& step) {
            if (step == QLatin1String("traceop"))
                throw std::runtime_error("traceop");
        });
        EXPECT_ANY_THROW(deleteCashierRow(ctx, 1));
    }
    // The item is still there after the audit row failed, so the delete was rolled back with it.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE sn = 1")), QStringList{QStringLiteral("1")});
    // Covers the refusals above as well: none of them may have left an audit row.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{QStringLiteral("0")});

    const CashierDeleteResult r = deleteCashierRow(ctx, 1);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.message, QStringLiteral("تم حذف هذه المعاملة بنجاح"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE sn = 1")), QStringList{QStringLiteral("0")});
    // The one audit row keeps what is needed to know the deleted item: carrier and document
    // number, the table's name and the total of 300.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, Details, More1, More2 FROM traceop")),
              QStringList{QStringLiteral("حذف معاملة|148-1000000001|cashier|300.000")});
}

} // namespace
