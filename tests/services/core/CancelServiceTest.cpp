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

#include <gtest/gtest.h>

#include <QTimeZone>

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
    ctx.operatorLevel = 2;
    const CancelOutcome low = cancelService(ctx, {QStringLiteral("148"), QStringLiteral("NW"), kTicket});
    EXPECT_TRUE(low.refused());
    EXPECT_TRUE(low.message.isEmpty());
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

} // namespace
