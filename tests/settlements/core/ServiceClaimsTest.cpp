// Claims of services without a window: the customer's lines gathered into
// a claim, the save that marks only the claimed ledger rows (by their own
// key: another customer's line with the same document number stays
// unclaimed), the refusals, a claim loaded and modified keeping its date and
// its lines' airlines, the mark cleared by key, and two workstations saving
// at once.
#include "platform/clock/DocumentDates.h"
#include "platform/db/Db.h"
#include "platform/db/StatementTap.h"
#include "settlements/core/ServiceClaims.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/TestDb.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace claims;

namespace {

const QDate March10(2025, 3, 10), March20(2025, 3, 20);

class ServiceClaimsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("svclaim"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة الواحة', "
                            "'1130015'), ('16', 'شركة النخيل', '1130016')"));
        db->keepRows();
    }

    void SetUp() override
    {
        db->reset();
        ensureServiceClaimTable(ctx);
        clearServiceClaim(ctx);
        // Customer 15: a sale and a refund; customer 16: a line with the
        // sale's document number.
        sale = line(15, "1234567890", "NW", "100", "0", "TK");
        refund = line(15, "1234567891", "RF", "0", "40", "LH");
        stranger = line(16, "1234567890", "NW", "70", "0", "TK");
    }

    static qint64 line(qint64 agent, const char* docno, const char* status, const char* debit, const char* credit,
                       const char* airline, const char* date = "2025-03-05", int srvcode = 1)
    {
        exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Docno, Status, Debit, Credit, airlineid, srvcode, "
                            "paxname, routex, xcurr) VALUES (%1, '%2', '%3', '%4', %5, %6, '%7', %8, 'ALI/MR', "
                            "'TIP-IST', 'LYD')")
                 .arg(agent)
                 .arg(QLatin1String(date), QLatin1String(docno), QLatin1String(status), QLatin1String(debit),
                      QLatin1String(credit), QLatin1String(airline))
                 .arg(srvcode));
        return rows(QStringLiteral("SELECT MAX(sn) FROM agentmove")).value(0).toLongLong();
    }

    static QList<LedgerLine> linesOf(qint64 agent)
    {
        return customerLedgerLines(ctx, agent, QDate(2025, 3, 1), QDate(2025, 3, 31));
    }
    static QStringList requested() { return rows(QStringLiteral("SELECT sn, requested FROM agentmove ORDER BY sn")); }

    // Puts every listed line of customer 15 on the claim.
    static void addAll()
    {
        for (const LedgerLine& l : linesOf(15))
            ASSERT_TRUE(addClaimLine(ctx, l).saved());
    }

    static ClaimHeader header(const QDate& date = March10)
    {
        return {date, 15, QStringLiteral("السيد المدير"), QStringLiteral("يرجى السداد")};
    }

    qint64 sale = 0, refund = 0, stranger = 0;
};

TEST_F(ServiceClaimsTest, SaveWritesTheClaimAndMarksOnlyItsOwnLedgerRows)
{
    addAll();
    const QList<ClaimLine> lines = serviceClaimLines(ctx);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(claimTotal(lines, 3).format(QStringLiteral("0.000")), QStringLiteral("60.000"));
    EXPECT_EQ(lines[0].sn, sale);

    const auto saved = saveServiceClaim(ctx, header());
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    EXPECT_EQ(saved.numbers.number, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT requestno, requestdate, agentid, airlineid, tktno, grandtot, status, xname, "
                                  "remarks, movesn FROM finalrequest ORDER BY sn")),
              QStringList({QStringLiteral("1|2025-03-10|15|TK|1234567890|100.0000|NW|السيد المدير|يرجى السداد|%1")
                               .arg(sale),
                           QStringLiteral("1|2025-03-10|15|LH|1234567891|-40.0000|RF|السيد المدير|يرجى السداد|%1")
                               .arg(refund)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Invoce_No FROM requestsn")), QStringList({"1"}));
    // Customer 16's line with the same document number is not claimed.
    EXPECT_EQ(requested(), QStringList({QStringLiteral("%1|1").arg(sale), QStringLiteral("%1|1").arg(refund),
                                        QStringLiteral("%1|0").arg(stranger)}));
    EXPECT_TRUE(serviceClaimLines(ctx).isEmpty());
    EXPECT_EQ(nextServiceClaimNumber(ctx), 2);
    // ... so it can still be put on a claim of its own customer.
    EXPECT_TRUE(addClaimLine(ctx, linesOf(16).value(0)).saved());

    // F8 leaves the mark of a line still on the claim, naming the claim.
    EXPECT_EQ(clearClaimedMark(ctx, refund).message,
              QStringLiteral("الحركة 1234567891 داخلة في المطالبة رقم 1، لا يمكن الغاء مطالبتها قبل رفعها من المطالبة"));
    EXPECT_EQ(requested(), QStringList({QStringLiteral("%1|1").arg(sale), QStringLiteral("%1|1").arg(refund),
                                        QStringLiteral("%1|0").arg(stranger)}));
}

// A claim marks the customer's ledger rows: its save, its modification and
// a mark cleared each leave their audit row with what they wrote.
TEST_F(ServiceClaimsTest, EveryClaimWriteLeavesItsAuditRow)
{
    addAll();
    const qint64 no = saveServiceClaim(ctx, header()).numbers.number;
    ASSERT_TRUE(loadServiceClaim(ctx, no).saved());
    removeClaimDocument(ctx, serviceClaimLines(ctx).last());
    ASSERT_TRUE(modifyServiceClaim(ctx, no, header()).saved());
    ASSERT_TRUE(clearClaimedMark(ctx, refund).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS('|', Operation, details, more1, more2) FROM traceop ORDER BY sn")),
              (QStringList{QStringLiteral("اعداد مطالبة بالخدمات|1|15|2"), QStringLiteral("تعديل مطالبة بالخدمات|1|15|1"),
                           QStringLiteral("الغاء مطالبة|1234567891|%1|").arg(refund)}));
}

TEST_F(ServiceClaimsTest, RefusalsWriteNothing)
{
    const QList<LedgerLine> mine = linesOf(15);
    // Nothing chosen.
    auto empty = saveServiceClaim(ctx, header());
    ASSERT_TRUE(empty.refused());
    EXPECT_EQ(empty.message, QStringLiteral("لم يتم  اختيار التذاكر المراد ادرجها في المطالبة بصورة صحيحة"));
    // Twice the same document and status; the same document in another
    // status is another line.
    ASSERT_TRUE(addClaimLine(ctx, mine[0]).saved());
    EXPECT_EQ(addClaimLine(ctx, mine[0]).message, QStringLiteral("تم اختيار هذه التذكرة سابقاً "));
    LedgerLine voidOfSale = mine[0];
    voidOfSale.status = QStringLiteral("RF");
    EXPECT_TRUE(addClaimLine(ctx, voidOfSale).saved());
    // A line claimed meanwhile, though the list still shows it unclaimed.
    exec(QStringLiteral("UPDATE agentmove SET requested = 1 WHERE sn = %1").arg(refund));
    EXPECT_EQ(addClaimLine(ctx, mine[1]).message, QStringLiteral("تم اضافة هذه التذكرة لمطالبة سابقة"));
    // Removing a document takes all its statuses.
    removeClaimDocument(ctx, serviceClaimLines(ctx).value(0));
    EXPECT_TRUE(serviceClaimLines(ctx).isEmpty());
    // No customer; a modification with no claim loaded.
    ASSERT_TRUE(addClaimLine(ctx, mine[0]).saved());
    ClaimHeader none = header();
    none.customer = 0;
    EXPECT_EQ(saveServiceClaim(ctx, none).focus, QStringLiteral("CB2"));
    const auto unloaded = modifyServiceClaim(ctx, 0, header());
    ASSERT_TRUE(unloaded.refused());
    EXPECT_EQ(unloaded.focus, QStringLiteral("E1"));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM finalrequest")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM requestsn")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE requested = 1")), QStringList({"1"}));
}

// A claim number an older database wrote into the claims without recording
// it in the number table: the save that draws it is refused and writes
// nothing, the lines stay on the claim and unclaimed in the ledger.
TEST_F(ServiceClaimsTest, ANumberTheClaimsHoldWithoutItsCounterIsRefused)
{
    exec(QStringLiteral("INSERT INTO finalrequest (requestno, agentid, tktno) VALUES (1, 16, 'OLD')"));
    addAll();
    const auto taken = saveServiceClaim(ctx, header());
    ASSERT_TRUE(taken.refused());
    EXPECT_EQ(taken.message, QStringLiteral("توجد مطالبة سابقة بنفس الرقم في ملف الحركة"));
    EXPECT_EQ(rows(QStringLiteral("SELECT requestno, tktno FROM finalrequest")), QStringList({"1|OLD"}));
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM requestsn")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE requested = 1")), QStringList({"0"}));
    EXPECT_EQ(serviceClaimLines(ctx).size(), 2);
}

TEST_F(ServiceClaimsTest, ModificationKeepsTheClaimsNumberDateAndLineColumns)
{
    addAll();
    const qint64 no = saveServiceClaim(ctx, header(March10)).numbers.number;
    // Another claim that must stay untouched.
    const qint64 later = line(15, "555", "NW", "9", "0", "SV");
    ASSERT_TRUE(addClaimLine(ctx, linesOf(15).last()).saved());
    const qint64 other = saveServiceClaim(ctx, header(March10)).numbers.number;
    ASSERT_EQ(other, no + 1);

    const auto loaded = loadServiceClaim(ctx, no);
    ASSERT_TRUE(loaded.saved());
    EXPECT_EQ(loaded.numbers.date, March10);
    EXPECT_EQ(loaded.numbers.customer, 15);
    EXPECT_EQ(loaded.numbers.customerName, QStringLiteral("شركة الواحة"));
    EXPECT_EQ(loaded.numbers.printedName, QStringLiteral("السيد المدير"));
    ASSERT_EQ(loaded.numbers.lines.size(), 2);
    EXPECT_EQ(loaded.numbers.lines[1].airlineId, QStringLiteral("LH"));

    // One line off, a new one on, modified days later.
    removeClaimDocument(ctx, loaded.numbers.lines[1]);
    const qint64 added = line(15, "777", "NW", "5", "0", "QR");
    ASSERT_TRUE(addClaimLine(ctx, linesOf(15).last()).saved());
    const auto modified = modifyServiceClaim(ctx, no, header(March20));
    ASSERT_TRUE(modified.saved()) << modified.message.toStdString();
    EXPECT_EQ(modified.numbers.number, no);
    EXPECT_EQ(rows(QStringLiteral("SELECT requestdate, tktno, airlineid, movesn FROM finalrequest WHERE requestno = %1 "
                                  "ORDER BY sn")
                       .arg(no)),
              QStringList({QStringLiteral("2025-03-10|1234567890|TK|%1").arg(sale),
                           QStringLiteral("2025-03-10|777|QR|%1").arg(added)}));
    // The loaded line keeps its remarks; the line added since has none of
    // its own and takes no other line's (nor the remarks box's).
    EXPECT_EQ(rows(QStringLiteral("SELECT tktno, remarks FROM finalrequest WHERE requestno = %1 ORDER BY sn").arg(no)),
              QStringList({"1234567890|يرجى السداد", "777|"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT tktno, movesn FROM finalrequest WHERE requestno = %1").arg(other)),
              QStringList({QStringLiteral("555|%1").arg(later)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM agentmove WHERE sn = %1").arg(added)), QStringList({"1"}));
    // The line taken off keeps its mark until F8 clears it, by its key.
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM agentmove WHERE sn = %1").arg(refund)), QStringList({"1"}));
    EXPECT_TRUE(clearClaimedMark(ctx, refund).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM agentmove WHERE sn = %1").arg(refund)), QStringList({"0"}));

    const auto missing = loadServiceClaim(ctx, 99);
    ASSERT_TRUE(missing.refused());
    EXPECT_EQ(missing.message, QStringLiteral("لا توجد مطالية بهذا الرقم"));
}

// A claim whose lines are all gone is written again with the date shown:
// held to every document's reach, refused in words with nothing written
// ("85" kept as 2085 stood on the claim); a claim with lines keeps its own
// date whatever the box shows.
TEST_F(ServiceClaimsTest, AClaimWithoutLinesTakesTheDateShownOnlyWithinTheReach)
{
    ASSERT_TRUE(addClaimLine(ctx, linesOf(15).value(0)).saved());
    const qint64 no = saveServiceClaim(ctx, header()).numbers.number;
    ASSERT_GT(no, 0);
    exec(QStringLiteral("DELETE FROM finalrequest WHERE requestno = %1").arg(no));
    LedgerLine l;
    l.sn = line(15, "8000", "NW", "10", "0", "TK");
    l.docno = QStringLiteral("8000");
    l.status = QStringLiteral("NW");
    l.grandtot = Amount::fromInt(10);
    l.srvcode = 1;
    ASSERT_TRUE(addClaimLine(ctx, l).saved());
    const QDate far(2085, 3, 15);
    const QStringList marks = requested();
    const auto refused = modifyServiceClaim(ctx, no, header(far));
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.message, vclock::farDateRefusal(far, ctx.serverNow().date()));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM finalrequest")), QStringList{"0"});
    EXPECT_EQ(requested(), marks);

    const auto modified = modifyServiceClaim(ctx, no, header(March20));
    ASSERT_TRUE(modified.saved()) << modified.message.toStdString();
    // Its lines stand now: the claim keeps March 20 whatever is shown.
    ASSERT_TRUE(loadServiceClaim(ctx, no).saved());
    ASSERT_TRUE(modifyServiceClaim(ctx, no, header(far)).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT requestdate FROM finalrequest WHERE requestno = %1").arg(no)),
              QStringList{"2025-03-20"});
}

// A claim's modification takes its own lines by their keys: another
// workstation holding the lines of another claim (its own modification
// under way) keeps it from nothing. Deleted by the claim's number alone,
// the lines were looked for through the whole table where the server chose
// a scan, and the delete waited on the other claim's lines: two
// modifications of two claims each waited for the other's.
TEST_F(ServiceClaimsTest, AModificationWaitsOnNoLineOfAnotherClaim)
{
    // Two claims of many lines each, so that the server may read the whole
    // table for either claim's number.
    const auto claimOf = [](int first) {
        for (int i = 0; i < 20; ++i)
            line(15, QByteArray::number(first + i).constData(), "NW", "9", "0", "SV");
        const QList<LedgerLine> listed = linesOf(15);
        for (const LedgerLine& l : listed) {
            if (l.docno.toInt() >= first && l.docno.toInt() < first + 20) {
                EXPECT_TRUE(addClaimLine(ctx, l).saved());
            }
        }
        return saveServiceClaim(ctx, header(March10)).numbers.number;
    };
    const qint64 no = claimOf(5000);
    const qint64 other = claimOf(6000);
    exec(QStringLiteral("ANALYZE TABLE finalrequest"));
    ASSERT_TRUE(loadServiceClaim(ctx, no).saved());
    const vtest::RowsHeldElsewhere held(
        db->name(), QStringLiteral("SELECT sn FROM finalrequest WHERE requestno = %1 FOR UPDATE").arg(other),
        ctx.company());
    ASSERT_TRUE(held.held());
    const auto modified = modifyServiceClaim(ctx, no, header(March20));
    EXPECT_TRUE(modified.saved()) << modified.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM finalrequest WHERE requestno = %1").arg(no)),
              QStringList({"20"}));
}

// Clearing a row's mark locks the row and then reads the claim lines that
// name it. A modification taking that row's line off locks the row before
// it touches the line: it waits for the clearing without holding any line,
// and the clearing reads its lines unhindered (the two met in a circle).
TEST_F(ServiceClaimsTest, AModificationTakingALineOffLocksItsRowBeforeTheLine)
{
    addAll();
    const qint64 no = saveServiceClaim(ctx, header()).numbers.number;
    ASSERT_TRUE(loadServiceClaim(ctx, no).saved());
    for (const ClaimLine& l : serviceClaimLines(ctx))
        if (l.sn == refund)
            removeClaimDocument(ctx, l);
    // The holder clears the row's mark.
    vtest::SaveAgainstHolder w(db->name(), ctx);
    core::Outcome<SavedClaim> modified;
    const auto run = w.run(
        QStringLiteral("SELECT sn FROM agentmove WHERE sn = %1 FOR UPDATE").arg(refund),
        QStringLiteral("SELECT MAX(requestno) FROM finalrequest WHERE movesn = %1 LOCK IN SHARE MODE").arg(refund),
        [&] { modified = modifyServiceClaim(w.context, no, header()); });
    EXPECT_TRUE(run.waited);
    EXPECT_EQ(run.secondTaken, "");
    EXPECT_EQ(run.thrown, "");
    EXPECT_TRUE(modified.saved()) << modified.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT movesn FROM finalrequest WHERE requestno = %1").arg(no)),
              QStringList({QString::number(sale)}));
    EXPECT_TRUE(clearClaimedMark(ctx, refund).saved());
}

// Two carriers issue the same ticket number: each ticket is its carrier's,
// chosen, taken off and claimed on its own; and a service's document under
// a ticket's number is another document again.
TEST_F(ServiceClaimsTest, ATicketIsItsCarriersNumberNotTheNumberAlone)
{
    const qint64 lh = line(15, "1234567890", "NW", "80", "0", "LH");
    const qint64 visa = line(15, "1234567890", "NW", "30", "0", "", "2025-03-05", 13);
    QList<LedgerLine> mine = linesOf(15);
    const auto ofRow = [&](qint64 sn) {
        for (const LedgerLine& l : mine)
            if (l.sn == sn)
                return l;
        ADD_FAILURE() << "no listed line " << sn;
        return LedgerLine();
    };
    for (qint64 sn : {sale, lh, visa})
        EXPECT_EQ(addClaimLine(ctx, ofRow(sn)).message, QString()) << sn;
    EXPECT_EQ(addClaimLine(ctx, ofRow(lh)).message, QStringLiteral("تم اختيار هذه التذكرة سابقاً "));
    auto chosen = [&] {
        QStringList out;
        for (const ClaimLine& l : serviceClaimLines(ctx))
            out << QString::number(l.sn);
        return out;
    };
    EXPECT_EQ(chosen(), (QStringList{QString::number(sale), QString::number(lh), QString::number(visa)}));

    // Taking the TK ticket off leaves the LH one and the visa.
    removeClaimDocument(ctx, serviceClaimLines(ctx).value(0));
    EXPECT_EQ(chosen(), (QStringList{QString::number(lh), QString::number(visa)}));
    const auto saved = saveServiceClaim(ctx, header());
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT airlineid, tktno, srvcode, movesn FROM finalrequest ORDER BY sn")),
              (QStringList{QStringLiteral("LH|1234567890|1|%1").arg(lh),
                           QStringLiteral("|1234567890|13|%1").arg(visa)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM agentmove WHERE sn = %1").arg(sale)), QStringList({"0"}));
}

TEST_F(ServiceClaimsTest, TwoWorkstationsSavingAtOnceTakeTheirOwnNumbersAndLines)
{
    constexpr int kStations = 4;
    for (int w = 0; w < kStations; ++w) {
        core::Context c = ctx;
        c.scratchSuffix = QStringLiteral("W%1").arg(w);
        ensureServiceClaimTable(c);
        clearServiceClaim(c);
        const qint64 sn = line(15, QByteArray::number(9000 + w).constData(), "NW", "10", "0", "TK");
        LedgerLine l;
        l.sn = sn;
        l.docno = QString::number(9000 + w);
        l.status = QStringLiteral("NW");
        l.grandtot = Amount::fromInt(10);
        l.srvcode = 1;
        ASSERT_TRUE(addClaimLine(c, l).saved());
    }
    const auto failures = vtest::atOnce(db->name(), kStations, [](const core::Context& base, int w) {
        core::Context c = base;
        c.scratchSuffix = QStringLiteral("W%1").arg(w);
        const auto r = saveServiceClaim(c, header());
        if (!r.saved())
            throw std::runtime_error(r.message.toStdString());
    });
    for (const std::string& f : failures)
        EXPECT_TRUE(f.empty()) << f;
    // One number per station, each with its own line only.
    const QStringList claims = rows(QStringLiteral("SELECT requestno, GROUP_CONCAT(tktno) FROM finalrequest "
                                                   "GROUP BY requestno ORDER BY requestno"));
    ASSERT_EQ(claims.size(), kStations);
    std::set<QString> docs;
    for (const QString& c : claims) {
        const QStringList parts = c.split(QLatin1Char('|'));
        EXPECT_FALSE(parts[1].contains(QLatin1Char(','))) << c.toStdString();
        docs.insert(parts[1]);
    }
    EXPECT_EQ(docs.size(), size_t(kStations));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM requestsn")), QStringList({"4"}));
}

// Two workstations list the same ticket, each before the other saved, and
// save at once: one claim holds it, the other is refused naming it, and
// the customer is asked for it once. A modification keeps its own lines.
TEST_F(ServiceClaimsTest, TwoWorkstationsListingOneTicketMakeOneClaim)
{
    const LedgerLine ticket = linesOf(15).value(0);
    ASSERT_EQ(ticket.sn, sale);
    for (int w = 0; w < 2; ++w) {
        core::Context c = ctx;
        c.scratchSuffix = QStringLiteral("W%1").arg(w);
        ensureServiceClaimTable(c);
        clearServiceClaim(c);
        ASSERT_TRUE(addClaimLine(c, ticket).saved());
    }
    std::vector<QString> refusals(2);
    const auto failures = vtest::atOnce(db->name(), 2, [&refusals](const core::Context& base, int w) {
        core::Context c = base;
        c.scratchSuffix = QStringLiteral("W%1").arg(w);
        const auto r = saveServiceClaim(c, header());
        if (r.refused())
            refusals[size_t(w)] = r.message;
    });
    for (const std::string& f : failures)
        EXPECT_TRUE(f.empty()) << f;
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM finalrequest WHERE movesn = %1").arg(sale)),
              QStringList({"1"}));
    EXPECT_EQ(int(refusals[0].isEmpty()) + int(refusals[1].isEmpty()), 1);
    EXPECT_EQ(refusals[0] + refusals[1], QStringLiteral("تم اضافة هذه التذكرة لمطالبة سابقة TK-1234567890"));

    // The claim that holds it is modified with the ticket still on it.
    const qint64 no = rows(QStringLiteral("SELECT requestno FROM finalrequest")).value(0).toLongLong();
    ASSERT_TRUE(loadServiceClaim(ctx, no).saved());
    const auto modified = modifyServiceClaim(ctx, no, header(March20));
    EXPECT_TRUE(modified.saved()) << modified.message.toStdString();
}

// A line another workstation's claim took after this one chose it is
// refused by what it is: a ticket by its carrier and number, a note (or any
// line without a carrier) by its document alone and never as a ticket.
TEST_F(ServiceClaimsTest, ALineClaimedSinceItWasChosenIsNamedAsWhatItIs)
{
    const qint64 note = line(15, "000003", "NW", "25", "0", "", "2025-03-05", 15);
    struct Case {
        const char* name;
        qint64 sn;
        const char* refusal;
    };
    const Case cases[] = {
        {"a ticket", sale, "تم اضافة هذه التذكرة لمطالبة سابقة TK-1234567890"},
        {"a debit note", note, "تم اضافة هذه الحركة لمطالبة سابقة 000003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerLine chosen;
        for (const LedgerLine& l : linesOf(15))
            if (l.sn == c.sn)
                chosen = l;
        ASSERT_EQ(chosen.sn, c.sn);
        core::Context here = ctx, there = ctx;
        here.scratchSuffix = QStringLiteral("W0");
        there.scratchSuffix = QStringLiteral("W1");
        for (const core::Context* w : {&here, &there}) {
            ensureServiceClaimTable(*w);
            clearServiceClaim(*w);
            ASSERT_TRUE(addClaimLine(*w, chosen).saved());
        }
        ASSERT_TRUE(saveServiceClaim(there, header()).saved());
        const auto refused = saveServiceClaim(here, header());
        ASSERT_TRUE(refused.refused());
        EXPECT_EQ(refused.message, QString::fromUtf8(c.refusal));
    }
}

// Two workstations modify one claim whose lines are gone, each with a
// ledger line of its own, so that no ledger row is common to both: the
// second, started while the first is about to commit, waits for it and then
// writes the claim over the first's lines, so the claim holds one
// workstation's lines and never both. Also for a claim whose number an
// older database used without recording it.
TEST_F(ServiceClaimsTest, TwoModificationsOfAClaimWithoutLinesWriteItOnce)
{
    for (const bool recorded : {true, false}) {
        SCOPED_TRACE(recorded ? "its number recorded" : "its number never recorded");
        db->reset();
        ensureServiceClaimTable(ctx);
        clearServiceClaim(ctx);
        ASSERT_TRUE(addClaimLine(ctx, linesOf(15).value(0)).saved());
        const qint64 no = saveServiceClaim(ctx, header()).numbers.number;
        ASSERT_GT(no, 0);
        exec(QStringLiteral("DELETE FROM finalrequest WHERE requestno = %1").arg(no));
        if (!recorded)
            exec(QStringLiteral("DELETE FROM requestsn WHERE Invoce_No = %1").arg(no));
        qint64 own[2] = {0, 0};
        for (int w = 0; w < 2; ++w) {
            core::Context c = ctx;
            c.scratchSuffix = QStringLiteral("W%1").arg(w);
            ensureServiceClaimTable(c);
            clearServiceClaim(c);
            own[w] = line(15, QByteArray::number(8000 + w).constData(), "NW", "10", "0", "TK");
            LedgerLine l;
            l.sn = own[w];
            l.docno = QString::number(8000 + w);
            l.status = QStringLiteral("NW");
            l.grandtot = Amount::fromInt(10);
            l.srvcode = 1;
            ASSERT_TRUE(addClaimLine(c, l).saved());
        }

        // The first is held just before it writes the claim's lines, its
        // look at the claim made; the second then runs, and the first goes
        // on once the second has finished or is seen waiting for it.
        vdb::Connection first, second;
        vtest::configure(first, db->name());
        vtest::configure(second, db->name());
        std::atomic<quint64> secondId{0};
        std::atomic<bool> firstHeld{false}, secondDone{false};
        std::atomic<int> secondWaited{-1};
        vdb::setStatementTap([&](const vdb::Connection& c, const QByteArray& text) {
            if (&c == &first && text.startsWith("INSERT INTO finalrequest") && !firstHeld.exchange(true))
                secondWaited = vtest::waitUntilLockWait(secondId, secondDone) ? 1 : 0;
        });
        const auto modify = [&](vdb::Connection& conn, int w, std::string& failure) {
            try {
                core::Context c = vtest::coreContext(conn);
                c.scratchSuffix = QStringLiteral("W%1").arg(w);
                const auto r = modifyServiceClaim(c, no, header(March20));
                if (!r.saved())
                    failure = r.message.toStdString();
            } catch (const std::exception& e) {
                failure = e.what();
            }
        };
        std::string failures[2];
        std::thread one([&] {
            modify(first, 0, failures[0]);
            firstHeld = true;
        });
        while (!firstHeld)
            std::this_thread::yield();
        std::thread two([&] {
            secondId = vtest::sessionId(second);
            modify(second, 1, failures[1]);
            secondDone = true;
        });
        one.join();
        two.join();
        vdb::setStatementTap({});
        EXPECT_EQ(failures[0] + failures[1], "");
        EXPECT_EQ(secondWaited, 1);
        EXPECT_EQ(rows(QStringLiteral("SELECT movesn FROM finalrequest WHERE requestno = %1").arg(no)),
                  QStringList({QString::number(own[1])}));
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM requestsn WHERE Invoce_No = %1").arg(no)),
                  QStringList({"1"}));
    }
}

} // namespace
