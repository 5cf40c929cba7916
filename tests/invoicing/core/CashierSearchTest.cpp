// The cashier-file picker without its window: the filters and the order of
// the search, the append to the workstation's invoice scratch table with
// its one-customer and one-service tests, and the hand marks of one item.
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CashierSearch.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceRecords.h"
#include "shell/core/FaultHook.h"
#include "platform/db/Db.h"
#include "platform/db/Retries.h"
#include "support/CoreContext.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace invoicing;

namespace {

const QDate March10(2025, 3, 10);

class CashierSearchTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("csh"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname, catag, sn) VALUES (3, 'حجز فندقي', 1, 2)"));
        db->keepRows();
    }

    void SetUp() override
    {
        db->reset();
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv"));
    }

    // A cashier item and its service row (remarks), all in LYD at branch 1
    // unless changed afterwards.
    static void item(int usn, const char* date, int custid, const char* agent, int airline, const char* docno,
                     const char* due, const char* remarks, int servcode = 1)
    {
        exec(QStringLiteral("INSERT INTO foreigntrans (sn, xdate, docno, remarks) VALUES (%1, '%2', '%3', '%4')")
                 .arg(usn)
                 .arg(QLatin1String(date), QLatin1String(docno), QString::fromUtf8(remarks)));
        exec(QStringLiteral("INSERT INTO cashier (usn, xdate, custid, agentname, servcode, airlineid, docno, paxname, "
                            "total, amount, dueamount, xcurr, genofficeid, status, docstatus, opid, tr) VALUES "
                            "(%1, '%2', %3, '%4', %5, %6, '%7', 'PAX %1', %8, %8 * 2, %8, 'LYD', 1, 1, 'NW', 'AH', %1)")
                 .arg(usn)
                 .arg(QLatin1String(date))
                 .arg(custid)
                 .arg(QString::fromUtf8(agent))
                 .arg(servcode)
                 .arg(airline)
                 .arg(QLatin1String(docno), QLatin1String(due)));
    }

    static CashierFilter march()
    {
        CashierFilter f;
        f.currency = QStringLiteral("LYD");
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 31);
        return f;
    }

    static QStringList docs(const QList<CashierRow>& rows)
    {
        QStringList out;
        for (const CashierRow& r : rows)
            out << r.docno;
        return out;
    }
};

TEST_F(CashierSearchTest, EachFilterNarrowsTheListWhichRunsByDateThenLargestDue)
{
    item(1, "2025-03-05", 12, "شركة النخيل", 114, "1111", "100", "VIP group");
    item(2, "2025-03-04", 12, "شركة النخيل", 114, "2222", "50", "normal");
    item(3, "2025-03-05", 13, "شركة الواحة", 60, "3333", "300", "the vip desk");
    item(4, "2025-03-05", 13, "شركة الواحة", 60, "4444", "200", "", 3);
    item(5, "2025-04-01", 12, "شركة النخيل", 114, "5555", "10", "VIP later");
    item(6, "2025-03-06", 12, "شركة النخيل", 114, "6666", "10", "VIP elsewhere");
    exec(QStringLiteral("UPDATE cashier SET genofficeid = 2 WHERE usn = 6"));
    item(7, "2025-03-06", 12, "شركة النخيل", 114, "7777", "10", "100% VIP");
    exec(QStringLiteral("UPDATE cashier SET xcurr = 'USD', opid = 'MK' WHERE usn = 7"));

    struct Case {
        const char* name;
        std::function<void(CashierFilter&)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"none", [](CashierFilter&) {}, {"2222", "3333", "4444", "1111"}},
        {"remarks", [](CashierFilter& f) { f.remarks = QStringLiteral("VIP"); }, {"3333", "1111"}},
        {"customer", [](CashierFilter& f) { f.customer = 12; }, {"2222", "1111"}},
        {"airline", [](CashierFilter& f) { f.airline = 60; }, {"3333", "4444"}},
        {"kind", [](CashierFilter& f) { f.servcode = 3; }, {"4444"}},
        {"staff", [](CashierFilter& f) { f.staff = QStringLiteral("MK"); }, {}},
        {"all branches", [](CashierFilter& f) { f.allBranches = true; }, {"2222", "3333", "4444", "1111", "6666"}},
        // A percent sign is sought as itself.
        {"percent", [](CashierFilter& f) { f.currency = QStringLiteral("USD"); f.remarks = QStringLiteral("0% V"); },
         {"7777"}},
        {"percent elsewhere", [](CashierFilter& f) { f.remarks = QStringLiteral("%"); }, {}},
    };
    for (const Case& c : cases) {
        CashierFilter f = march();
        c.change(f);
        EXPECT_EQ(docs(searchCashier(ctx, f)), c.expected) << c.name;
    }

    // Every branch only for an operator above level 2.
    core::Context clerk = ctx;
    clerk.operatorLevel = 2;
    CashierFilter f = march();
    f.allBranches = true;
    EXPECT_EQ(docs(searchCashier(clerk, f)), (QStringList{"2222", "3333", "4444", "1111"}));

    const QList<CashierRow> found = searchCashier(ctx, march());
    EXPECT_EQ(found[0].remarks, "normal");
    EXPECT_EQ(found[0].fulldoc(), "114-2222");
    EXPECT_EQ(found[0].usn, 2);
    EXPECT_EQ(found[0].servname, "تذاكر طيران");
}

TEST_F(CashierSearchTest, AnAppendWritesTheChosenAmountOnceAndRefusesAnotherCustomer)
{
    item(1, "2025-03-05", 12, "شركة النخيل", 114, "1111", "100", "");
    item(2, "2025-03-04", 12, "شركة النخيل", 114, "2222", "50", "");
    item(3, "2025-03-05", 13, "شركة النخيل", 60, "3333", "300", "");  // another customer, the same name
    const QList<CashierRow> listed = searchCashier(ctx, march());
    ASSERT_EQ(docs(listed), (QStringList{"2222", "3333", "1111"}));

    core::Outcome<Appended> r = appendToInvoice(ctx, {listed[0], listed[2]}, InvoiceAmount::Equivalent);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.rows, 2);
    EXPECT_EQ(r.numbers.custid, 12);
    EXPECT_EQ(rows("SELECT xdate, srvcode, invno, custid, custname, docno, amount, opid, gencompid, paxname, "
                    "airlineid, tr, usn, srvsmony FROM tempinv01 ORDER BY id"),
              (QStringList{"2025-03-04|1|0|12|شركة النخيل|2222|100.0000|AH|35|PAX 2|114|2|2|0.0000",
                           "2025-03-05|1|0|12|شركة النخيل|1111|200.0000|AH|35|PAX 1|114|1|1|0.0000"}));

    // The same service again, alone or with a new one: refused, nothing added.
    item(4, "2025-03-06", 12, "شركة النخيل", 114, "4444", "10", "");
    const QList<CashierRow> again = searchCashier(ctx, march());
    r = appendToInvoice(ctx, {again[0], again.last()}, InvoiceAmount::Value);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, QStringLiteral("توجد خدمة بنفس البيانات في هذه الفاتورة 114-2222"));
    // Two customers in one choice, or a customer other than the scratch table's.
    for (const QList<CashierRow>& chosen : {QList<CashierRow>{again[1], again[2]}, QList<CashierRow>{again[1]}}) {
        r = appendToInvoice(ctx, chosen, InvoiceAmount::Value);
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة"));
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"2"});

    // The new one of the same customer goes on, with its value.
    r = appendToInvoice(ctx, {again.last()}, InvoiceAmount::Value);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(rows("SELECT docno, amount FROM tempinv01 WHERE usn = 4"), QStringList{"4444|10.0000"});
}

// The picker's check of the chosen items holds every one of them, by its
// key, from its read on: one let go there (none of them taken, each failed
// the read's condition) was free for a sale's check to take while the
// picker still held the last one read, and the picker, going on to lock
// them all, waited for the sale holding that lower one, which waited for
// the last: a circle.
TEST_F(CashierSearchTest, ThePickersCheckHoldsEveryChosenItemFromItsRead)
{
    item(1, "2025-03-05", 12, "شركة النخيل", 114, "1111", "100", "");
    item(2, "2025-03-05", 12, "شركة النخيل", 114, "2222", "50", "");
    item(3, "2025-03-05", 12, "شركة النخيل", 114, "3333", "70", "");
    const QList<CashierRow> listed = searchCashier(ctx, march());
    ASSERT_EQ(listed.size(), 3);
    vdb::Connection other;
    vtest::configure(other, db->name());
    QStringList free;
    bool reached = false;
    core::Outcome<Appended> r;
    {
        core::ScopedFaultHook hook([&](const QString& step) {
            if (step != QLatin1String("pickedheld"))
                return;
            reached = true;
            other.startTransaction();
            vdb::Query q(other);
            q.setSql(QStringLiteral("SELECT sn FROM cashier ORDER BY sn FOR UPDATE SKIP LOCKED"));
            q.open();
            for (; !q.eof(); q.next())
                free << q.field(0).asString();
            q.close();
            other.rollback();
        });
        r = appendToInvoice(ctx, listed, InvoiceAmount::Value);
    }
    ASSERT_TRUE(reached);
    EXPECT_EQ(free, QStringList());
    EXPECT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"3"});
}

TEST_F(CashierSearchTest, AFailedAppendLeavesTheScratchTableAsItWas)
{
    item(1, "2025-03-05", 12, "شركة النخيل", 114, "1111", "100", "");
    item(2, "2025-03-04", 12, "شركة النخيل", 114, "2222", "50", "");
    const QList<CashierRow> listed = searchCashier(ctx, march());
    core::ScopedFaultHook hook([](const QString& s) {
        if (s == QLatin1String("tempinv"))
            throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected"));
    });
    EXPECT_THROW(appendToInvoice(ctx, listed, InvoiceAmount::Value), vdb::DbError);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"0"});
}

TEST_F(CashierSearchTest, AHandMarkChangesOnlyTheChosenItemAndLeavesAnAuditRow)
{
    // Two items with one document and carrier (a sale on two dates).
    item(1, "2025-03-05", 12, "شركة النخيل", 114, "1111", "100", "");
    item(2, "2025-03-07", 12, "شركة النخيل", 114, "1111", "100", "");
    const QList<CashierRow> listed = searchCashier(ctx, march());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(markInvoiced(ctx, listed[0].sn, true));
    EXPECT_EQ(rows("SELECT usn, invstatus FROM cashier ORDER BY usn"), (QStringList{"1|1", "2|0"}));
    EXPECT_TRUE(markInvoiced(ctx, listed[0].sn, false));
    EXPECT_EQ(rows("SELECT usn, invstatus FROM cashier ORDER BY usn"), (QStringList{"1|0", "2|0"}));
    EXPECT_EQ(rows("SELECT OpID, Operation, details, more1, more2, usn FROM traceop ORDER BY sn"),
              (QStringList{"AH|الغاء لون الفوترة|114|1111|0|0", "AH|الغاء فوترة|114|1111|0|0"}));
    EXPECT_FALSE(markInvoiced(ctx, 999999, true));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), QStringList{"2"});
}

// A service goes on one invoice: once invoiced, the picker will not take it
// again, and a save that still holds it (picked before the other invoice
// was saved) is refused, naming it, with nothing written.
TEST_F(CashierSearchTest, AServiceInvoicedOnceIsNeitherPickedNorSavedAgain)
{
    exec(QStringLiteral("INSERT IGNORE INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1201012')"));
    item(1, "2025-03-05", 12, "شركة النخيل", 114, "1111", "100", "");
    item(2, "2025-03-06", 12, "شركة النخيل", 114, "2222", "50", "");
    // The invoice built on a workstation: its scratch table's suffix.
    const auto save = [](const QString& suffix) {
        core::Context on = ctx;
        on.scratchSuffix = suffix;
        BuilderInvoice inv;
        inv.xdate = March10;
        inv.custNo = QStringLiteral("12");
        inv.custname = QStringLiteral("شركة النخيل");
        inv.xcurr = QStringLiteral("LYD");
        inv.shownNumber = QStringLiteral("000001");
        return saveBuilderInvoice(on, inv);
    };
    QList<CashierRow> listed = searchCashier(ctx, march());
    ASSERT_TRUE(appendToInvoice(ctx, {listed[0]}, InvoiceAmount::Value).saved());
    // The same service held by a second workstation's invoice being built.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv02 LIKE tempinv"));
    exec(QStringLiteral("INSERT INTO tempinv02 SELECT * FROM tempinv01"));
    const auto first = save(QStringLiteral("01"));
    ASSERT_TRUE(first.saved()) << first.message.toStdString();

    listed = searchCashier(ctx, march());
    ASSERT_TRUE(listed[0].invoiced);
    // Alone, or with a service still open: nothing is added.
    for (const QList<CashierRow>& chosen : {QList<CashierRow>{listed[0]}, QList<CashierRow>{listed[1], listed[0]}}) {
        const core::Outcome<Appended> r = appendToInvoice(ctx, chosen, InvoiceAmount::Value);
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, alreadyInvoicedText(QStringLiteral("114-1111")));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"0"});
    }
    // The list that showed it open is stale by now: the append reads the
    // cashier file itself.
    CashierRow stale = listed[0];
    stale.invoiced = false;
    EXPECT_TRUE(appendToInvoice(ctx, {stale}, InvoiceAmount::Value).refused());

    const auto again = save(QStringLiteral("02"));
    ASSERT_TRUE(again.refused());
    EXPECT_EQ(again.message, alreadyInvoicedText(QStringLiteral("114-1111")));
    EXPECT_EQ(rows("SELECT invno, usn FROM invdetails"), QStringList{"1|1"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invoices"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invmovement"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"), (QStringList{"1|1|1", "2|0|0"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv02"), QStringList{"1"});
}

// The picker and the cashier file choose the same items at the same moment,
// two workstations each, round after round: the rows of the items are
// taken by an exclusive lock at the first read of each, in the order of
// their keys, so no two of them wait for each other in a circle (a shared
// lock taken first and raised to an exclusive one later met the other's
// exclusive lock, or another picker's shared one). No save is run again
// and no clerk is told of a lock; every choice is written.
TEST_F(CashierSearchTest, ThePickerAndTheCashierFileChoosingOneItemAtOnceNeverWaitInACircle)
{
    item(1, "2025-03-05", 12, "شركة النخيل", 114, "1111", "100", "");
    item(2, "2025-03-06", 12, "شركة النخيل", 114, "2222", "50", "");
    constexpr int kStations = 4, kRounds = 30;  // even: a picker; odd: the cashier file
    for (int w = 0; w < kStations; ++w) {
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv2%1 LIKE tempinv").arg(w));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma2%1 LIKE temproforma").arg(w));
    }
    const QList<CashierRow> listed = searchCashier(ctx, march());
    ASSERT_EQ(listed.size(), 2);
    CashierFileFilter f;
    f.from = QDate(2025, 3, 1);
    f.to = QDate(2025, 3, 31);
    f.currency = QStringLiteral("LYD");
    const QList<CashierFileRow> filed = cashierRows(ctx, f);
    ASSERT_EQ(filed.size(), 2);

    const long long retriedBefore = vdb::retryCount();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int w = 0; w < kStations; ++w) {
            exec(QStringLiteral("DELETE FROM tempinv2%1").arg(w));
            exec(QStringLiteral("DELETE FROM temproforma2%1").arg(w));
        }
        std::mutex m;
        QStringList refused, conflicts;
        const auto failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& base, int w) {
            const long long retried = vdb::threadRetryCount();
            core::Context on = base;
            on.scratchSuffix = QStringLiteral("2%1").arg(w);
            on.tempProforma = QStringLiteral("temproforma2%1").arg(w);
            // Every other round the items come in the other order.
            const bool reversed = (round + w / 2) % 2 != 0;
            QString message;
            if (w % 2 == 0) {
                const auto r = appendToInvoice(on, reversed ? QList<CashierRow>{listed[1], listed[0]} : listed,
                                               InvoiceAmount::Value);
                if (!r.saved())
                    message = r.message;
            } else {
                const auto r = prepareCashierInvoice(
                    on, CashierButton::Credit, reversed ? QList<CashierFileRow>{filed[1], filed[0]} : filed, true);
                if (!r.saved())
                    message = r.message;
            }
            const std::lock_guard<std::mutex> hold(m);
            if (!message.isEmpty())
                refused << message;
            if (vdb::threadRetryCount() != retried)
                conflicts << vdb::threadLastConflict();
        });
        for (const std::string& failure : failures)
            EXPECT_EQ(failure, "");
        EXPECT_EQ(refused, QStringList());
        EXPECT_EQ(conflicts, QStringList());
        for (int w = 0; w < kStations; ++w)
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(w % 2 ? "temproforma2" : "tempinv2").arg(w)),
                      QStringList{"2"})
                << "station " << w;
    }
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
}

} // namespace
