// Moving services to another customer: picking (twice refused, removed by
// document), the question's No writing nothing, a sale moved by its key with
// its customer-ledger row, service row, cashier item and journal customer
// line while the refund of the same ticket stays, one audit row per
// service; an invoiced or settled service refusing the whole move; a
// failure part-way leaving nothing moved.
#include "services/core/MoveServices.h"
#include "ledger/core/Posting.h"
#include "services/core/SaveService.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/WorkedSale.h"
#include "support/Printing.h"
#include "support/Locks.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

using namespace services;

namespace {

const char* const kTables[] = {"foreigntrans", "cashier", "agentmove", "vendorstatment", "details", "traceop"};

class MoveServicesTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("move"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('12', 'شركة النخيل', '1201012', 0), ('15', 'وكالة الواحة', '1201015', 0), "
                            "('16', 'بلا حساب في الدليل', '1201016', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الليبية', '211011001')"));
        vtest::seedWorkedSaleReferences(exec);
        exec(QStringLiteral("DELETE FROM acclist WHERE ano = '1201016'"));
        table = pickedTableName(ctx.scratchSuffix);
        ensurePickedTable(*company, table);
        db->keepRows();
    }

    void SetUp() override
    {
        vclock::setOverride(QDateTime(vtest::kWorkedSaleDate, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        exec(QStringLiteral("DELETE FROM ") + table);
        core::setFaultHook({});
    }
    void TearDown() override
    {
        core::setFaultHook({});
        vclock::clearOverride();
    }

    // The worked ticket sold to customer 12, paid cash (it has a journal entry).
    static qint64 sell(const QString& status = kSale, const QString& docno = {})
    {
        NewService s = vtest::workedSale(status);
        s.payType = 1;
        s.customerAccount = QStringLiteral("1201012");
        if (!docno.isEmpty())
            s.docno = docno;
        const SaveOutcome saved = saveNewService(ctx, s);
        EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
        return saved.numbers.usn;
    }
    static ListedService listed(qint64 sn)
    {
        MoveFilter f;
        f.from = f.to = vtest::kWorkedSaleDate;
        for (const ListedService& s : listServices(ctx, f))
            if (s.sn == sn)
                return s;
        ADD_FAILURE() << "not listed: " << sn;
        return {};
    }
    static void pick(qint64 sn) { ASSERT_TRUE(pickService(ctx, table, listed(sn)).saved()); }
    static MoveOutcome moveTo15(bool yes)
    {
        const MoveOutcome asked = moveServices(ctx, table, {QStringLiteral("15"), QStringLiteral("شركة النخيل"), {}});
        EXPECT_TRUE(asked.asking()) << asked.message.toStdString();
        return asked.asking() ? asked.answer(yes) : asked;
    }
    static QStringList dump()
    {
        QStringList all;
        for (const char* t : kTables)
            all << QLatin1String(t) << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(t)));
        return all;
    }
    static QStringList unbalanced()
    {
        return rows(QStringLiteral("SELECT EntityNo, Mon, Yr FROM details GROUP BY EntityNo, Mon, Yr "
                                   "HAVING SUM(madeen) <> SUM(daeen)"));
    }

    static QString table;
};

QString MoveServicesTest::table;

TEST_F(MoveServicesTest, PickingTwiceIsRefusedAndADocumentIsRemovedWhole)
{
    const qint64 sale = sell(), refund = sell(kRefund);
    pick(sale);
    const core::Outcome<> again = pickService(ctx, table, listed(sale));
    EXPECT_TRUE(again.refused());
    EXPECT_EQ(again.message, alreadyPickedMessage());
    pick(refund);
    EXPECT_EQ(pickedServices(ctx, table).size(), 2);
    unpickDocument(ctx, table, listed(sale));
    EXPECT_TRUE(pickedServices(ctx, table).isEmpty());

    // Another carrier's ticket of the same number is another service:
    // picked beside it, and left when it is taken out.
    ListedService other = listed(sale);
    other.sn = 0;
    other.carrier = 77;
    pick(sale);
    EXPECT_TRUE(pickService(ctx, table, other).saved());
    unpickDocument(ctx, table, listed(sale));
    const QList<ListedService> left = pickedServices(ctx, table);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].carrier, 77);
    clearPicked(ctx, table);

    // The listing by customer, status and carrier.
    MoveFilter f;
    f.from = f.to = vtest::kWorkedSaleDate;
    f.customerNo = QStringLiteral("12");
    f.status = QStringLiteral("RF");
    f.carrier = 148;
    const QList<ListedService> found = listServices(ctx, f);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].sn, refund);
    EXPECT_EQ(found[0].agentId, 12);
    EXPECT_EQ(found[0].carrier, 148);
    f.customerNo = QStringLiteral("15");
    EXPECT_TRUE(listServices(ctx, f).isEmpty());
}

TEST_F(MoveServicesTest, TheInputIsCheckedAndNoWritesNothing)
{
    EXPECT_EQ(moveServices(ctx, table, {QString(), QString(), {}}).message,
              QStringLiteral("يجب تحديد اسم الجهة الجديدة"));
    EXPECT_EQ(moveServices(ctx, table, {QStringLiteral("15"), QString(), {}}).message,
              QStringLiteral("لم يتم تحديد اي تذكرة للتغيير"));
    const qint64 sale = sell();
    pick(sale);
    EXPECT_EQ(moveServices(ctx, table, {QStringLiteral("99"), QString(), {}}).message,
              QStringLiteral("هذا الرقم غير موجود"));

    const QStringList before = dump();
    const MoveOutcome asked = moveServices(ctx, table, {QStringLiteral("15"), QStringLiteral("شركة النخيل"), {}});
    ASSERT_TRUE(asked.asking());
    EXPECT_EQ(asked.message, QStringLiteral("هل ترغب فعلاً في تغيير الجهة من \nشركة النخيل\n الى \nوكالة الواحة"));
    const MoveOutcome no = asked.answer(false);
    EXPECT_TRUE(no.refused());
    EXPECT_TRUE(no.message.isEmpty());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(pickedServices(ctx, table).size(), 1);
}

TEST_F(MoveServicesTest, ASaleMovesByItsKeyAndItsRefundStays)
{
    const qint64 sale = sell(), refund = sell(kRefund);
    exec(QStringLiteral("UPDATE details SET reconcil = 1, tag1x = 4"));
    const QString refundRows = QStringLiteral(
        "SELECT 'a', agentid, GenAccno, oldagentid FROM agentmove WHERE usn = %1 UNION ALL "
        "SELECT 'f', clientglaccno, xdate, '' FROM foreigntrans WHERE sn = %1 UNION ALL "
        "SELECT 'c', custid, genaccno, agentname FROM cashier WHERE usn = %1 UNION ALL "
        "SELECT 'd', sn, AccNo, CONCAT(madeen, '/', daeen) FROM details WHERE seqsn = "
        "(SELECT seqsn FROM foreigntrans WHERE sn = %1)")
                                    .arg(refund);
    const QStringList refundBefore = rows(refundRows);
    const QString saleLines = QStringLiteral("SELECT sn, EntityNo, Mon, Yr, madeen, daeen FROM details WHERE seqsn = "
                                             "(SELECT seqsn FROM foreigntrans WHERE sn = %1) ORDER BY sn")
                                  .arg(sale);
    const QStringList linesBefore = rows(saleLines);
    const QStringList vendorBefore = rows(QStringLiteral("SELECT * FROM vendorstatment ORDER BY sn"));
    pick(sale);

    const MoveOutcome moved = moveTo15(true);
    ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
    EXPECT_EQ(moved.message, QStringLiteral("تم تبديل الجهة  هذه  بنجاح"));
    EXPECT_EQ(moved.numbers.services, 1);

    const QString k = QString::number(sale);
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, GenAccno, oldagentid, XDate FROM agentmove WHERE usn = ") + k),
              QStringList{QStringLiteral("15|1201015|12|2025-03-10")});
    EXPECT_EQ(rows(QStringLiteral("SELECT clientglaccno FROM foreigntrans WHERE sn = ") + k),
              QStringList{QStringLiteral("1201015")});
    EXPECT_EQ(rows(QStringLiteral("SELECT custid, genaccno, agentname FROM cashier WHERE usn = ") + k),
              QStringList{QStringLiteral("15|1201015|وكالة الواحة")});
    // The customer line is on the new account, the entry's lines keep their
    // keys, number and amounts; the old account's marks left with it.
    EXPECT_EQ(rows(saleLines), linesBefore);
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, reconcil, tag1x FROM details WHERE seqsn = (SELECT seqsn FROM "
                                  "foreigntrans WHERE sn = %1) AND AccNo IN ('1201012', '1201015')")
                       .arg(sale)),
              QStringList{QStringLiteral("1201015|0|0")});
    EXPECT_TRUE(unbalanced().isEmpty());
    EXPECT_EQ(rows(refundRows), refundBefore);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM vendorstatment ORDER BY sn")), vendorBefore);
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop WHERE Operation LIKE "
                                  "'تعديل جهة%'")),
              QStringList{QStringLiteral("تعديل جهة خدمة %1|NW|Old= 12|New= 15|%2")
                              .arg(vtest::workedSale().docno, k)});
    EXPECT_TRUE(pickedServices(ctx, table).isEmpty());
}

TEST_F(MoveServicesTest, ANewDateMovesWithTheServices)
{
    const qint64 sale = sell();
    pick(sale);
    const MoveOutcome asked =
        moveServices(ctx, table, {QStringLiteral("15"), QString(), QDate(2025, 3, 12)});
    ASSERT_TRUE(asked.answer(true).saved());
    const QString k = QString::number(sale);
    EXPECT_EQ(rows(QStringLiteral("SELECT XDate FROM agentmove WHERE usn = %1 UNION ALL SELECT xdate FROM "
                                  "foreigntrans WHERE sn = %1 UNION ALL SELECT xdate FROM cashier WHERE usn = %1")
                       .arg(k)),
              (QStringList{QStringLiteral("2025-03-12"), QStringLiteral("2025-03-12"), QStringLiteral("2025-03-12")}));
}

// One service that may not move keeps every picked service where it was.
TEST_F(MoveServicesTest, AnInvoicedSettledOrUnpostableServiceRefusesTheWholeMove)
{
    const struct {
        const char* name;
        const char* mark;  // what makes the second service refuse
        const char* target;
    } cases[] = {
        {"invoiced", "UPDATE cashier SET invstatus = 1 WHERE usn = %1", "15"},
        {"settled", "UPDATE agentmove SET compromise = '7' WHERE usn = %1", "15"},
        {"settled by its mark", "UPDATE agentmove SET applyx = 1 WHERE usn = %1", "15"},
        {"a new account missing from the chart", "SELECT %1", "16"},
        {"journal lines that cannot be found",
         "UPDATE details SET seqsn = NULL, docno = 'elsewhere' WHERE seqsn = (SELECT seqsn FROM foreigntrans "
         "WHERE sn = %1)",
         "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const qint64 first = sell(kSale, QStringLiteral("1480000000001"));
        const qint64 second = sell(kSale, QStringLiteral("1480000000002"));
        exec(QString::fromUtf8(c.mark).arg(second));
        pick(first);
        pick(second);
        const QStringList before = dump();
        const MoveOutcome asked = moveServices(ctx, table, {QLatin1String(c.target), QString(), {}});
        ASSERT_TRUE(asked.asking());
        const MoveOutcome r = asked.answer(true);
        EXPECT_TRUE(r.refused());
        EXPECT_FALSE(r.message.isEmpty());
        if (QByteArray(c.name).startsWith("journal")) {
            EXPECT_TRUE(r.message.contains(QStringLiteral("1480000000002"))) << r.message.toStdString();
        }
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(pickedServices(ctx, table).size(), 2);
    }
}

// Lines written before operation serials are found by the service's code
// and ticket: those of a service without a serial in place, those of a
// service with one taking its serial.
TEST_F(MoveServicesTest, OlderJournalLinesMoveWithTheService)
{
    const struct {
        const char* name;
        const char* older;
    } cases[] = {
        {"a service without a serial", "UPDATE details SET seqsn = NULL; UPDATE foreigntrans SET seqsn = 0"},
        {"lines without the service's serial", "UPDATE details SET seqsn = 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const qint64 sale = sell();
        for (const QString& sql : QString::fromUtf8(c.older).split(QStringLiteral("; ")))
            exec(sql);
        const QString seqsn = rows(QStringLiteral("SELECT seqsn FROM foreigntrans WHERE sn = %1").arg(sale)).value(0);
        const QString lines = QStringLiteral("SELECT sn, EntityNo, madeen, daeen FROM details ORDER BY sn");
        const QStringList before = rows(lines);
        pick(sale);
        const MoveOutcome moved = moveTo15(true);
        ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
        EXPECT_EQ(rows(lines), before);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE AccNo = '1201015'")),
                  QStringList{QStringLiteral("1")});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE AccNo = '1201012'")),
                  QStringList{QStringLiteral("0")});
        EXPECT_TRUE(unbalanced().isEmpty());
        // A service with a serial finds its lines by it from now on.
        if (seqsn != QLatin1String("0")) {
            EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT seqsn FROM details")), QStringList{seqsn});
        }
    }
}

TEST_F(MoveServicesTest, AFailurePartWayMovesNothing)
{
    const qint64 first = sell(kSale, QStringLiteral("1480000000001"));
    const qint64 second = sell(kSale, QStringLiteral("1480000000002"));
    pick(first);
    pick(second);
    const QStringList before = dump();
    for (const char* step : {"agentmove", "foreigntrans", "cashier", "details", "traceop"}) {
        SCOPED_TRACE(step);
        int seen = 0;
        core::ScopedFaultHook hook([&](const QString& s) {
            // The second service's step, after the first service moved.
            if (s == QLatin1String(step) && ++seen == 2)
                throw std::runtime_error("injected");
        });
        const MoveOutcome asked = moveServices(ctx, table, {QStringLiteral("15"), QString(), {}});
        ASSERT_TRUE(asked.asking());
        EXPECT_THROW(asked.answer(true), std::runtime_error);
        EXPECT_EQ(dump(), before);
    }
}

// A move holds no gap where a newer service's cashier item goes: paused
// before its audit row (the service's rows looked at, locked and moved),
// another workstation's item of a newer service goes in at once, at READ
// COMMITTED and at REPEATABLE READ (where the saves stay on a server that
// logs by statement). At REPEATABLE READ a locking look for the cashier
// items along the service's index, and the write along it, held the gap
// past the newest service's items until the move ended, and a new
// service's save, holding its numbers, waited there.
TEST_F(MoveServicesTest, AMoveHoldsNoGapWhereANewServicesCashierItemGoes)
{
    for (const bool repeatableRead : {false, true}) {
        SCOPED_TRACE(repeatableRead ? "REPEATABLE READ" : "READ COMMITTED");
        SetUp();
        const qint64 sn = sell();
        pick(sn);
        vdb::Connection station;
        vtest::configure(station, db->name());
        if (repeatableRead)
            station.execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
        const core::Context c = vtest::coreContext(station);
        QStringList waited;
        bool paused = false;
        {
            core::ScopedFaultHook hook([&](const QString& step) {
                if (step == QLatin1String("traceop") && !std::exchange(paused, true))
                    waited = vtest::tablesWhereAnInsertWaits(db->name(), {QStringLiteral("cashier")},
                                                             QStringLiteral("(usn, seqsn) VALUES (%1, 0)").arg(sn + 1));
            });
            const MoveOutcome asked =
                moveServices(c, table, {QStringLiteral("15"), QStringLiteral("شركة النخيل"), {}});
            ASSERT_TRUE(asked.asking()) << asked.message.toStdString();
            EXPECT_TRUE(asked.answer(true).saved());
        }
        EXPECT_TRUE(paused);
        EXPECT_EQ(waited, QStringList{});
        EXPECT_EQ(rows(QStringLiteral("SELECT genaccno FROM cashier WHERE usn = %1").arg(sn)),
                  QStringList{QStringLiteral("1201015")});
    }
}

// Two services moved together whose cashier items stand in the other order
// than the services (written at once on two stations), while another save
// holds the smaller item and goes on, in key order, to the greater: the
// move locks both services' items at once, ascending, and waits for the
// smaller holding neither. Locked a service after another, it held the
// greater while it waited for the smaller: a circle, run again.
TEST_F(MoveServicesTest, SeveralServicesItemsAreLockedTogetherInTheirKeysOrder)
{
    const qint64 first = sell(kSale, QStringLiteral("1480000000001"));
    const qint64 second = sell(kSale, QStringLiteral("1480000000002"));
    exec(QStringLiteral("UPDATE cashier SET sn = sn + 1000 WHERE usn = %1").arg(first));
    const QString smaller = rows(QStringLiteral("SELECT sn FROM cashier WHERE usn = %1").arg(second)).value(0);
    const QString greater = rows(QStringLiteral("SELECT sn FROM cashier WHERE usn = %1").arg(first)).value(0);
    pick(first);
    pick(second);
    const long long retriedBefore = vdb::retryCount();
    vdb::Connection other;
    vtest::configure(other, db->name());
    other.startTransaction();
    other.execute(QStringLiteral("SELECT sn FROM cashier WHERE sn = %1 FOR UPDATE").arg(smaller));

    std::atomic<quint64> id{0};
    std::atomic<bool> done{false};
    std::optional<MoveOutcome> moved;
    QString moveError;
    std::thread station([&] {
        try {
            vdb::Connection c;
            vtest::configure(c, db->name());
            id = vtest::sessionId(c);
            core::Context on = ctx;
            on.connection = &c;
            const MoveOutcome asked = moveServices(on, table, {QStringLiteral("15"), QStringLiteral("شركة النخيل"), {}});
            moved = asked.asking() ? asked.answer(true) : asked;
        } catch (const std::exception& e) {
            moveError = QString::fromUtf8(e.what());
        }
        done = true;
    });
    const bool waited = vtest::waitUntilLockWait(id, done);
    QString otherError;
    try {
        other.execute(QStringLiteral("SELECT sn FROM cashier WHERE sn = %1 FOR UPDATE").arg(greater));
        other.commit();
    } catch (const vdb::DbError& e) {
        otherError = e.message();
        other.rollback();
    }
    station.join();
    EXPECT_TRUE(waited) << "the move did not wait for the item held";
    EXPECT_EQ(otherError, QString());
    EXPECT_EQ(moveError, QString());
    ASSERT_TRUE(moved && moved->saved()) << (moved ? moved->message.toStdString() : std::string());
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT genaccno FROM cashier")), QStringList{QStringLiteral("1201015")});
}

} // namespace

// A workstation lists customer 12's services and picks the sale; before it
// moves them another workstation moves the sale to customer 15, or moves
// only its ledger row there. The first workstation's move, from the list
// it showed, is refused in words and writes nothing: the sale does not
// leave customer 15 unseen with customer 12 written as its former one.
TEST_F(MoveServicesTest, AServiceMovedAfterTheListShowedItIsNotMovedAgain)
{
    vdb::Connection other;
    vtest::configure(other, db->name());
    core::Context there = vtest::coreContext(other);
    there.operatorLevel = ctx.operatorLevel;
    there.rights = ctx.rights;
    there.scratchSuffix = ctx.scratchSuffix + QStringLiteral("b");
    const QString otherTable = pickedTableName(there.scratchSuffix);
    ensurePickedTable(other, otherTable);

    struct Case {
        const char* what;
        std::function<void(qint64)> move;
    };
    const Case cases[] = {
        {"the whole sale moved by the other workstation",
         [&](qint64 sale) {
             MoveFilter f;
             f.from = f.to = vtest::kWorkedSaleDate;
             other.execute(QStringLiteral("DELETE FROM ") + otherTable);
             for (const ListedService& s : listServices(there, f))
                 if (s.sn == sale) {
                     ASSERT_TRUE(pickService(there, otherTable, s).saved());
                 }
             const MoveOutcome asked =
                 moveServices(there, otherTable, {QStringLiteral("15"), QStringLiteral("شركة النخيل"), {}});
             ASSERT_TRUE(asked.asking()) << asked.message.toStdString();
             ASSERT_TRUE(asked.answer(true).saved());
         }},
        {"its ledger row moved to customer 15",
         [&](qint64 sale) {
             other.startTransaction();
             ledger::moveCustomerRows(there, ledger::RowSelection::ofService(sale), {15, QStringLiteral("1201015"), "12"});
             other.commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->reset();
        exec(QStringLiteral("DELETE FROM ") + table);
        const qint64 sale = sell();
        pick(sale);
        c.move(sale);
        const QStringList before = dump();
        const MoveOutcome moved = moveTo15(true);
        ASSERT_TRUE(moved.refused());
        EXPECT_TRUE(moved.message.startsWith(QStringLiteral("تم تغيير جهة الخدمة ") + vtest::workedSale().docno +
                                             QStringLiteral(" من مستخدم آخر بعد عرض القائمة")))
            << moved.message.toStdString();
        EXPECT_EQ(dump(), before);
    }
}
