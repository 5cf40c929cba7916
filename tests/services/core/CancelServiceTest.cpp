// Cancelling a registered service: its six rows deleted by its key with one
// audit row and its journal entry zeroed in place under its number; the
// operator's level, the boxes and the question; a settled or invoiced
// service refused; a failure at any delete leaving every row and no audit.
#include "services/core/CancelService.h"
#include "services/core/SaveService.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/WorkedSale.h"
#include "support/Locks.h"
#include "support/Printing.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <latch>
#include <vector>

#include <stdexcept>
#include <utility>

using namespace services;

namespace {

const char* const kTables[] = {"foreigntrans", "foretax",  "foredetails", "agentmove",
                               "cashier",      "vendorstatment", "details", "traceop"};
const QString kTicket = QStringLiteral("1234567890");

class CancelServiceTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("cancel"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الليبية', '211011001')"));
        vtest::seedWorkedSaleReferences(exec);
        db->keepRows();
    }

    void SetUp() override
    {
        ctx.operatorLevel = 4;
        vclock::setOverride(QDateTime(vtest::kWorkedSaleDate, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        core::setFaultHook({});
    }
    void TearDown() override
    {
        core::setFaultHook({});
        vclock::clearOverride();
        ctx.operatorLevel = 4;
    }

    // The worked ticket as NW ticket 1234567890 of carrier 148, paid cash,
    // registered under the key 501.
    static qint64 sell501()
    {
        exec(QStringLiteral("ALTER TABLE foreigntrans AUTO_INCREMENT = 501"));
        NewService s = vtest::workedSale();
        s.payType = 1;
        s.docno = kTicket;
        const SaveOutcome saved = saveNewService(ctx, s);
        EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
        EXPECT_EQ(saved.numbers.usn, 501);
        return saved.numbers.usn;
    }
    static CancelOutcome cancel(bool yes = true)
    {
        const CancelOutcome asked = cancelService(ctx, {QStringLiteral("148"), QStringLiteral("NW"), kTicket});
        EXPECT_TRUE(asked.asking()) << asked.message.toStdString();
        EXPECT_EQ(asked.message, QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"));
        return asked.asking() ? asked.answer(yes) : asked;
    }
    static QStringList dump()
    {
        QStringList all;
        for (const char* t : kTables)
            all << QLatin1String(t) << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(t)));
        return all;
    }
    static int rowsOf501()
    {
        return rows(QStringLiteral(
                        "SELECT sn FROM foreigntrans WHERE sn = 501 UNION ALL SELECT usn FROM foretax WHERE usn = 501 "
                        "UNION ALL SELECT usn FROM foredetails WHERE usn = 501 UNION ALL SELECT usn FROM agentmove "
                        "WHERE usn = 501 UNION ALL SELECT usn FROM cashier WHERE usn = 501 UNION ALL SELECT usn FROM "
                        "vendorstatment WHERE usn = 501"))
            .size();
    }
};

TEST_F(CancelServiceTest, TheServiceGoesWithItsRowsAndItsJournalIsZeroedInPlace)
{
    sell501();
    ASSERT_EQ(rowsOf501(), 6);
    exec(QStringLiteral("DELETE FROM traceop"));
    const QString lines = QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo FROM details ORDER BY sn");
    const QStringList linesBefore = rows(lines);
    ASSERT_FALSE(linesBefore.isEmpty());

    const CancelOutcome r = cancel();
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("تم حذف هذه المعاملة  بنجاح"));
    EXPECT_EQ(r.numbers.sn, 501);
    EXPECT_EQ(r.numbers.journalLines, linesBefore.size());
    EXPECT_EQ(rowsOf501(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop")),
              QStringList{QStringLiteral("حذف خدمة 1234567890|NW|Vnd= 148||501")});
    EXPECT_EQ(rows(lines), linesBefore);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT madeen, daeen, xmadeen, xdaeen, amount, description FROM details")),
              QStringList{QStringLiteral("0.0000|0.0000|0.0000|0.0000|0.0000|حذف خدمة 1234567890")});
}

// Lines written before operation serials are found by the service's code
// and ticket and zeroed; a service whose lines cannot be found is refused,
// named, and keeps every row.
TEST_F(CancelServiceTest, OlderJournalLinesAreZeroedAndLostOnesRefuse)
{
    const struct {
        const char* name;
        const char* older;
        bool cancelled;
    } cases[] = {
        {"a service without a serial", "UPDATE details SET seqsn = NULL; UPDATE foreigntrans SET seqsn = 0", true},
        {"lines without the service's serial", "UPDATE details SET seqsn = 0", true},
        {"lines under another document", "UPDATE details SET seqsn = NULL, docno = 'elsewhere'", false},
        {"older lines in two entries", "UPDATE details SET seqsn = NULL; UPDATE details SET EntityNo = EntityNo + 1 "
                                       "WHERE sn = (SELECT MAX(sn) FROM (SELECT sn FROM details) d)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        sell501();
        for (const QString& sql : QString::fromUtf8(c.older).split(QStringLiteral("; ")))
            exec(sql);
        const int lines = rows(QStringLiteral("SELECT COUNT(*) FROM details")).value(0).toInt();
        const QStringList before = dump();
        const CancelOutcome r = cancel();
        if (c.cancelled) {
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_EQ(r.numbers.journalLines, lines);
            EXPECT_EQ(rows(QStringLiteral("SELECT SUM(madeen) + SUM(daeen) FROM details")),
                      QStringList{QStringLiteral("0.0000")});
        } else {
            ASSERT_TRUE(r.refused());
            EXPECT_TRUE(r.message.contains(kTicket)) << r.message.toStdString();
            EXPECT_EQ(dump(), before);
        }
    }
}

TEST_F(CancelServiceTest, TheLevelTheBoxesAndTheQuestion)
{
    sell501();
    const QStringList before = dump();
    // Below level 3 nothing is deleted: the form's road says nothing, the
    // key's says why.
    ctx.operatorLevel = 2;
    const CancelOutcome low = cancelService(ctx, {QStringLiteral("148"), QStringLiteral("NW"), kTicket});
    EXPECT_TRUE(low.refused());
    EXPECT_TRUE(low.message.isEmpty());
    const CancelOutcome byKey = cancelServiceByKey(ctx, 501);
    EXPECT_TRUE(byKey.refused());
    EXPECT_EQ(byKey.message, QStringLiteral("لا يوجد لديك مستوى صلاحية لإجراء هذه العملية"));
    EXPECT_EQ(dump(), before);
    ctx.operatorLevel = 3;
    const struct {
        CancelRequest request;
        const char* focus;
    } missing[] = {{{QString(), QStringLiteral("NW"), kTicket}, "edtcarrier"},
                   {{QStringLiteral("148"), QStringLiteral(" "), kTicket}, "edtstatus"},
                   {{QStringLiteral("148"), QStringLiteral("NW"), QString()}, "edtdocno"}};
    for (const auto& m : missing) {
        const CancelOutcome r = cancelService(ctx, m.request);
        EXPECT_TRUE(r.refused());
        EXPECT_EQ(r.message, QStringLiteral("يجب تحديد الشركة الناقلة"));
        EXPECT_EQ(r.focus, QLatin1String(m.focus));
    }
    const CancelOutcome no = cancel(false);
    EXPECT_TRUE(no.refused());
    EXPECT_TRUE(no.message.isEmpty());
    const CancelOutcome other = cancelService(ctx, {QStringLiteral("148"), QStringLiteral("RF"), kTicket}).answer(true);
    EXPECT_EQ(other.message, QStringLiteral("لا توجد خدمة بهذا الرقم لنفس الخطوط بهذه الحالة"));
    EXPECT_EQ(dump(), before);
}

TEST_F(CancelServiceTest, ASettledOrInvoicedServiceIsRefused)
{
    const struct {
        const char* mark;
        bool refused;
        const char* settlement = nullptr;  // named by the refusal
    } cases[] = {
        {"UPDATE agentmove SET compromise = '12' WHERE usn = 501", true},
        {"UPDATE cashier SET invstatus = 1 WHERE usn = 501", true},
        {"UPDATE agentmove SET compromise = '0' WHERE usn = 501", false},
        {"DELETE FROM agentmove WHERE usn = 501", false},
        // The vendor's row settled, by either mark.
        {"UPDATE vendorstatment SET applied = 1, compromise = '000007' WHERE usn = 501", true, "000007"},
        {"UPDATE vendorstatment SET compromise = '000008' WHERE usn = 501", true, "000008"},
        {"UPDATE agentmove SET applyx = 1, compromise = '000009' WHERE usn = 501", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mark);
        SetUp();
        sell501();
        exec(QLatin1String(c.mark));
        const QStringList before = dump();
        const CancelOutcome r = cancel();
        EXPECT_EQ(r.refused(), c.refused) << r.message.toStdString();
        if (c.refused) {
            EXPECT_EQ(r.severity, core::Severity::Error);
            if (c.settlement) {
                EXPECT_TRUE(r.message.contains(QLatin1String(c.settlement))) << r.message.toStdString();
            }
            EXPECT_EQ(dump(), before);
        } else {
            EXPECT_EQ(rowsOf501(), 0);
        }
    }
}

TEST_F(CancelServiceTest, AFailureAtAnyDeleteLeavesEveryRowAndNoAudit)
{
    sell501();
    exec(QStringLiteral("DELETE FROM traceop"));
    const QStringList before = dump();
    for (const char* step :
         {"traceop", "foreigntrans", "foretax", "foredetails", "agentmove", "cashier", "vendorstatment", "details"}) {
        SCOPED_TRACE(step);
        core::ScopedFaultHook hook([&](const QString& s) {
            if (s == QLatin1String(step))
                throw std::runtime_error("injected");
        });
        EXPECT_THROW(cancel(), std::runtime_error);
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(rowsOf501(), 6);
    }
}

TEST_F(CancelServiceTest, TheRefundsAccountCancelsByTheKey)
{
    const qint64 sn = sell501();
    EXPECT_TRUE(cancelServiceByKey(ctx, sn).saved());
    EXPECT_EQ(rowsOf501(), 0);
    EXPECT_EQ(cancelServiceByKey(ctx, sn).message, QStringLiteral("لا توجد خدمة بهذا الرقم لنفس الخطوط بهذه الحالة"));
}

// A cancel holds no gap where a newer service's cashier item, taxes and
// route go: paused before it zeroes its journal lines (its rows looked at,
// locked and deleted), another workstation's rows of a newer service go in
// at once, at READ COMMITTED and at REPEATABLE READ (where the saves stay on
// a server that logs by statement). At REPEATABLE READ a locking look for
// the cashier items along the service's index, and deletes along it, held
// the gap past the newest service's rows until the cancel ended, and a new
// service's save, holding its numbers, waited there.
TEST_F(CancelServiceTest, ACancelHoldsNoGapWhereANewServicesRowsGo)
{
    for (const bool repeatableRead : {false, true}) {
        SCOPED_TRACE(repeatableRead ? "REPEATABLE READ" : "READ COMMITTED");
        SetUp();
        const qint64 sn = sell501();
        vdb::Connection station;
        vtest::configure(station, db->name());
        if (repeatableRead)
            station.execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
        core::Context c = vtest::coreContext(station);
        c.operatorLevel = 4;
        QStringList waited;
        bool paused = false;
        {
            core::ScopedFaultHook hook([&](const QString& step) {
                if (step == QLatin1String("details") && !std::exchange(paused, true))
                    waited = vtest::tablesWhereAnInsertWaits(
                        db->name(), {QStringLiteral("cashier"), QStringLiteral("foretax"), QStringLiteral("foredetails")},
                        QStringLiteral("(usn, seqsn) VALUES (%1, 0)").arg(sn + 1));
            });
            EXPECT_TRUE(cancelServiceByKey(c, sn).saved());
        }
        EXPECT_TRUE(paused);
        EXPECT_EQ(waited, QStringList{});
        EXPECT_EQ(rowsOf501(), 0);
    }
}

// A cancel at REPEATABLE READ paused at each of its steps holds no gap
// where the next document's rows go: its ledger rows, journal lines and
// journal entry are found by plain reads under the service's row and
// locked, zeroed and deleted by their keys. A void along the serial's
// index (agentmove, vendorstatment, details by seqsn), a delete along the
// service's, or a locking look for the journal by its serial held there
// the gap past the service's rows, where a new service's save inserts.
TEST_F(CancelServiceTest, ACancelAtEachStepHoldsNoGapWhereTheNextDocumentsLedgerRowsGo)
{
    const qint64 sn = sell501();
    const QStringList line = rows(QStringLiteral(
        "SELECT d.EntityNo, d.Mon, d.Yr, d.seqsn FROM details d JOIN foreigntrans f ON f.seqsn = d.seqsn "
        "WHERE f.sn = 501 ORDER BY d.sn LIMIT 1"));
    ASSERT_EQ(line.size(), 1);
    const QStringList entry = line.first().split(QLatin1Char('|'));
    const qint64 next = entry[3].toLongLong() + 1000;
    vdb::Connection station;
    vtest::configure(station, db->name());
    station.execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
    core::Context c = vtest::coreContext(station);
    c.operatorLevel = 4;
    QStringList steps, waited;
    {
        core::ScopedFaultHook hook([&](const QString& step) {
            steps << step;
            for (const QString& t :
                 vtest::tablesWhereAnInsertWaits(db->name(), {QStringLiteral("agentmove"), QStringLiteral("vendorstatment")},
                                                 QStringLiteral("(usn, seqsn) VALUES (%1, %2)").arg(sn + 1).arg(next)) +
                     vtest::tablesWhereAnInsertWaits(
                         db->name(), {QStringLiteral("details")},
                         QStringLiteral("(EntityNo, Mon, Yr, seqsn) VALUES (%1, '%2', '%3', %4)")
                             .arg(entry[0].toLongLong() + 1000)
                             .arg(entry[1], entry[2])
                             .arg(next)))
                if (!waited.contains(step + QLatin1Char(':') + t))
                    waited << step + QLatin1Char(':') + t;
        });
        const CancelOutcome r = cancelServiceByKey(c, sn);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
    }
    // The void's last step, after the journal lines and the customer's rows are zeroed.
    EXPECT_EQ(steps.count(QStringLiteral("vendorstatment")), 2) << steps.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(waited, QStringList{}) << steps.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rowsOf501(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE madeen <> 0 OR daeen <> 0 OR amount <> 0")),
              QStringList{QStringLiteral("0")});
}

// Cancels of three services of one customer beside three new services of
// the same customer, every workstation at REPEATABLE READ, meet no conflict
// (a deadlock, run again by the save loop, counts as one) and each ends
// whole: the cancelled services gone with their journals zeroed, the new
// ones registered. Each cancel held, along the serial's and the service's
// indexes, the gap where the others' and the new services' rows went.
TEST_F(CancelServiceTest, CancelsBesideNewServicesOfOneCustomerMeetNoConflictAtRepeatableRead)
{
    constexpr int kServices = 3;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SetUp();
        QList<qint64> cancelled;
        for (int k = 0; k < kServices; ++k) {
            NewService s = vtest::workedSale();
            s.payType = 1;
            s.docno = QString::number(2000000000LL + k);
            const SaveOutcome saved = saveNewService(ctx, s);
            ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
            cancelled << saved.numbers.usn;
        }
        exec(QStringLiteral("DELETE FROM traceop"));
        std::latch start(2 * kServices);
        std::vector<int> outcomes(2 * kServices, -1);
        const long long retriesBefore = vdb::retryCount();
        const std::vector<std::string> failures = vtest::atOnce(db->name(), 2 * kServices, [&](const core::Context& given, int w) {
            core::Context c = given;
            c.operatorLevel = 4;
            c.company().execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
            NewService s = vtest::workedSale();
            s.payType = 1;
            s.docno = QString::number(3000000000LL + w);
            start.arrive_and_wait();
            outcomes[size_t(w)] = w < kServices ? int(cancelServiceByKey(c, cancelled[w]).saved())
                                                : int(saveNewService(c, s).saved());
        });
        const long long retries = vdb::retryCount() - retriesBefore;
        for (int w = 0; w < 2 * kServices; ++w) {
            EXPECT_EQ(failures[size_t(w)], "") << w;
            EXPECT_EQ(outcomes[size_t(w)], 1) << w;
        }
        EXPECT_EQ(retries, 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), QStringList{QString::number(kServices)});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{QString::number(2 * kServices)});
        for (const char* t : {"foreigntrans", "foretax", "foredetails", "agentmove", "cashier", "vendorstatment"})
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IN (%3)")
                               .arg(QLatin1String(t), QLatin1String(qstrcmp(t, "foreigntrans") == 0 ? "sn" : "usn"),
                                    QStringLiteral("%1, %2, %3").arg(cancelled[0]).arg(cancelled[1]).arg(cancelled[2]))),
                      QStringList{QStringLiteral("0")})
                << t;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details d WHERE (madeen <> 0 OR daeen <> 0) AND NOT EXISTS "
                                      "(SELECT 1 FROM foreigntrans f WHERE f.seqsn = d.seqsn)")),
                  QStringList{QStringLiteral("0")});
    }
}

} // namespace
