// Refund requests without a window: the checks of a ticket handed in (in
// order, tickets received before or gathered already, a cancelled ticket
// handed in again), what the sales register and the ticket history tell of
// a ticket, the save as one transaction under a number drawn in it (a
// failure leaves nothing, two workstations at once take two numbers, a
// request whose airlines are unknown is refused aloud), the reload of a
// saved request, the statement's filters, and the cancelling of a line.
#include "tickets/core/RefundRequests.h"

#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/Printing.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace tickets;

namespace {

// The suite seeds one database for its tests, and SetUp resets it before each of them. Tests run
// against the shared ctx and change a copy of it when they need another workstation or fewer
// rights, so no change leaks into the next test.
class RefundRequestsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rfq"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'ALFA', '1201012'), "
                            "('15', 'شركة النخيل', '1201015')"));
        // Vendor codes and airline numbers overlap only at 148. Airline 57 has no vendor, so a
        // reloaded summary leaves it out. XYZ AIR can only be reached through its account 2101006,
        // because its code 5 is no airline seeded here.
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (148, 'الليبية', '2101005'), "
                            "(5, 'XYZ AIR', '2101006')"));
        // Airline 999 is deliberately in neither list. Adding a row for it here would break the
        // test of unknown airlines.
        exec(QStringLiteral("INSERT INTO airlines (CompID, code, name) VALUES (148, 'LN', 'LIBYAN'), "
                            "(57, 'AF', 'AIR FRANCE')"));
        // Gathered tickets live in a table of their own for each suffix, which must exist before a
        // ticket is added. w0 and w1 serve the tests that save from two workstations; a test that
        // needs more stations creates their tables itself.
        for (const char* suffix : {"01", "w0", "w1"}) {
            core::Context c = ctx;
            c.scratchSuffix = QLatin1String(suffix);
            ensureRefundScratch(c);
        }
        // This has to come after the last insert and the scratch tables, since the state reached
        // here is what the tests start from.
        db->keepRows();
    }

    void SetUp() override
    {
        db->reset();
        // Cancelling a line needs this right, so it is given before each test; the cancelling test
        // takes it away on a copy of the context.
        ctx.rights.CanVoidRFRequest = true;
    }

    // Gives a ticket that passes the checks as it stands, so a test changes just the field it is
    // about. The default airline 148 is known both as an airline and as a vendor.
    static RfTicketInput ticket(const char* no, const char* airline = "148")
    {
        RfTicketInput in;
        in.airlineNo = QLatin1String(airline);
        in.ticketNo = QLatin1String(no);
        in.paxName = QStringLiteral("DOE/JOHN MR");
        in.issueDate = QDate(2025, 3, 1);
        in.route = QStringLiteral("TIP-IST-TIP");
        in.remarks = QStringLiteral("ملاحظة");
        in.pnr = QStringLiteral("ABC123");
        return in;
    }

    // The ASSERT leaves only this helper, not the calling test, which goes on with the ticket
    // missing. Its message is what explains the failures that follow.
    static void add(const core::Context& c, const RfTicketInput& in)
    {
        const core::Outcome<> r = addRefundTicket(c, in);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
    }

    // A complete header. shownNumber must be filled but does not decide the number stored: with
    // "000001" shown and 7 the last number used, the request is saved as 8. deliveryDays is left
    // unset, which is stored as 0.
    static RfRequestHeader header()
    {
        RfRequestHeader h;
        h.customerNo = QStringLiteral("12");
        h.shownNumber = QStringLiteral("000001");
        h.date = QDate(2025, 3, 10);
        h.name = QStringLiteral("سالم علي");
        h.tel = QStringLiteral("0912345678");
        h.idNo = QStringLiteral("P123456");
        h.remarks = QStringLiteral("عاجل");
        h.method = 1;
        return h;
    }

    // A request of the given tickets saved by the test's own statements.
    static void savedRequest(int rfid, const char* date, const char* name, const QStringList& tickets,
                             int firstSn = 0)
    {
        // Written directly, so no row is added to rfsn and the request's number does not count as
        // drawn.
        exec(QStringLiteral("INSERT INTO rflist (rfid, agentid, xdate, name, status) VALUES (%1, 12, '%2', '%3', 0)")
                 .arg(rfid)
                 .arg(QLatin1String(date), QString::fromUtf8(name)));
        // A firstSn other than 0 gives the lines successive keys: 31 with two tickets makes sn 31
        // and 32. With 0 the key is passed as NULL and left to the database. Route and remarks are
        // not set, so they read back as NULL.
        for (const QString& t : tickets)
            exec(QStringLiteral("INSERT INTO rfrequest (sn, rfid, airlineid, tktno, paxname, xdate, agentid) VALUES "
                                "(%1, %2, 148, '%3', 'X', '%4', 12)")
                     .arg(firstSn ? QString::number(firstSn++) : QStringLiteral("NULL"))
                     .arg(rfid)
                     .arg(t, QLatin1String(date)));
    }
};

TEST_F(RefundRequestsTest, ATicketIsCheckedInOrderAndAgainstTicketsReceivedOrGathered)
{
    // The date, number and name given here come back in the refusal below, with the date turned
    // round to 20/02/2025.
    savedRequest(4, "2025-02-20", "أحمد", {QStringLiteral("1234567890")});
    add(ctx, ticket("5550001"));
    const QString received = QStringLiteral("هذه التذكرة تم استلامها سابقاً لغرض الترجيع بتاريخ 20/02/2025 رقم الطلب 4"
                                            " من السيد \n\rأحمد");
    const QString gathered = QStringLiteral("هذه التذكرة تم ادخالها  سابقاً لغرض الترجيع");
    // The first two cases break two fields at once, which is what proves the order: with both
    // airline and ticket empty the airline is reported, and with both ticket and passenger empty
    // the ticket is. The ticket of one space shows that blanks count as empty. An empty field is a
    // Warning, while a value that is wrong or already used is an Error.
    const struct {
        const char* what;
        std::function<void(RfTicketInput&)> change;
        QString message;
        const char* focus;
        core::Severity severity;
    } cases[] = {
        {"no airline", [](RfTicketInput& t) { t.airlineNo.clear(); t.ticketNo.clear(); },
         QStringLiteral("يجب تحديد شركة الخطوط"), "T444", core::Severity::Warning},
        {"no ticket", [](RfTicketInput& t) { t.ticketNo = QStringLiteral(" "); t.paxName.clear(); },
         QStringLiteral("يجب تحديد رقم التذكرة"), "E8", core::Severity::Warning},
        {"no passenger", [](RfTicketInput& t) { t.paxName.clear(); },
         QStringLiteral("يجب تحديد اسم المسافر"), "E10", core::Severity::Warning},
        {"received before", [](RfTicketInput& t) { t.ticketNo = QStringLiteral("1234567890"); }, received, "E8",
         core::Severity::Error},
        // The beginning of a ticket number received counts as that ticket.
        {"received, typed short", [](RfTicketInput& t) { t.ticketNo = QStringLiteral("123456"); }, received, "E8",
         core::Severity::Error},
        {"gathered already", [](RfTicketInput& t) { t.ticketNo = QStringLiteral("555000"); }, gathered, "E8",
         core::Severity::Error},
        {"airline not a number", [](RfTicketInput& t) { t.airlineNo = QStringLiteral("LN"); },
         QStringLiteral("هذا الرقم غير موجود"), "T444", core::Severity::Error},
        {"gathered, typed whole", [](RfTicketInput& t) { t.ticketNo = QStringLiteral("5550001"); }, gathered, "E8",
         core::Severity::Error},
    };
    // 9990001 matches neither the received nor the gathered ticket, so a refusal can only come
    // from the case's own change.
    for (const auto& c : cases) {
        RfTicketInput in = ticket("9990001");
        c.change(in);
        const core::Outcome<> r = addRefundTicket(ctx, in);
        EXPECT_TRUE(r.refused()) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.focus, QLatin1String(c.focus)) << c.what;
        EXPECT_EQ(r.severity, c.severity) << c.what;
    }
    // A wildcard typed is a character like any other.
    EXPECT_TRUE(addRefundTicket(ctx, ticket("1234%")).saved());
    // The same number of another airline is another ticket.
    EXPECT_TRUE(addRefundTicket(ctx, ticket("1234567890", "57")).saved());
    const QList<RfTicketLine> lines = refundTickets(ctx);
    // The three are 5550001 from the start of the test and the two accepted just above. A refused
    // ticket that had been stored all the same would show up in this count.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].ticketNo, "5550001");
    EXPECT_EQ(lines[0].airlineId, 148);
    EXPECT_EQ(lines[0].issueDate, QDate(2025, 3, 1));
    EXPECT_EQ(lines[0].remarks, QStringLiteral("ملاحظة"));
    EXPECT_EQ(lines[2].airlineId, 57);

    // The workstation's suffix goes into the table's name: nothing else may.
    core::Context odd = ctx;
    // A bad suffix is a programming error and not something the clerk typed, so it throws instead
    // of coming back as a refusal. Both the function that creates the table and the one that fills
    // it must check it.
    odd.scratchSuffix = QStringLiteral("01`; DROP TABLE rflist; --");
    EXPECT_THROW(addRefundTicket(odd, ticket("9990001")), std::invalid_argument);
    EXPECT_THROW(ensureRefundScratch(odd), std::invalid_argument);
}

TEST_F(RefundRequestsTest, TwoTicketsAreSavedUnderTheNextNumberWithTheirReceiptSummary)
{
    // With 3 and 7 used, the next number is the highest plus one, 8; the gap from 4 to 6 is not
    // filled.
    exec(QStringLiteral("INSERT INTO rfsn (rfsn) VALUES (3), (7)"));
    add(ctx, ticket("1234567890"));
    RfTicketInput second = ticket("1234567891");
    second.paxName = QStringLiteral("أحمد سالم");
    second.pnr.clear();
    add(ctx, second);
    // Asking for the next number only previews it and draws nothing: the save below still gets 8.
    EXPECT_EQ(nextRefundRequestNumber(ctx), 8);

    const auto r = saveRefundRequest(ctx, header());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.rfid, 8);
    // The summary gives the airline's name from the airlines table and the number of its tickets,
    // here two for 148. The leading separator is part of the expected text.
    EXPECT_EQ(r.numbers.summary, " / LIBYAN-2");
    EXPECT_EQ(r.numbers.deliveryDays, "0");
    ASSERT_EQ(r.numbers.lines.size(), 2);
    EXPECT_EQ(r.numbers.lines[1].paxName, QStringLiteral("أحمد سالم"));
    EXPECT_EQ(rows(QStringLiteral("SELECT rfid, agentid, xdate, name, tel, idno, deliverydays, opsign, status, rftype,"
                                  " remarks FROM rflist")),
              QStringList{QStringLiteral("8|12|2025-03-10|سالم علي|0912345678|P123456|0|AH|0|1|عاجل")});
    // Each line repeats the request's date and customer from the header beside the ticket's own
    // fields. The second row ends in an empty field because its pnr was cleared.
    EXPECT_EQ(rows(QStringLiteral("SELECT rfid, airlineid, tktno, paxname, issuedate, routex, opsign, remarks, status,"
                                  " xdate, agentid, pnr FROM rfrequest ORDER BY sn")),
              (QStringList{QStringLiteral("8|148|1234567890|DOE/JOHN MR|2025-03-01|TIP-IST-TIP|AH|ملاحظة|0|2025-03-10|12|ABC123"),
                           QStringLiteral("8|148|1234567891|أحمد سالم|2025-03-01|TIP-IST-TIP|AH|ملاحظة|0|2025-03-10|12|")}));
    // The drawn number is added as a row of its own and the earlier ones stay.
    EXPECT_EQ(rows(QStringLiteral("SELECT rfsn FROM rfsn ORDER BY rfsn")), (QStringList{"3", "7", "8"}));
    // A successful save empties the workstation's gathered tickets. That is why the second save
    // below is refused although its header is complete.
    EXPECT_TRUE(refundTickets(ctx).isEmpty());
    EXPECT_EQ(nextRefundRequestNumber(ctx), 9);

    // Nothing gathered: nothing saved, nothing said.
    const auto again = saveRefundRequest(ctx, header());
    EXPECT_TRUE(again.refused());
    EXPECT_TRUE(again.message.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM rflist")), QStringList{"1"});
}

TEST_F(RefundRequestsTest, ASaveIsRefusedWholeWhenItsHeaderIsIncompleteOrItsAirlinesUnknown)
{
    // The ticket is accepted here because gathering only asks that the airline be a number;
    // whether it is in the airlines list is checked by the save.
    add(ctx, ticket("1234567890", "999"));
    // As with the tickets, the first two cases also clear the name, so they show that customer and
    // number are checked before the person. The last case leaves the header whole, so only the
    // airline can be the cause.
    const struct {
        const char* what;
        std::function<void(RfRequestHeader&)> change;
        const char* message;
    } cases[] = {
        {"no customer", [](RfRequestHeader& h) { h.customerNo.clear(); h.name.clear(); }, "يجب تحديد الجهة المرجع لها"},
        {"no number", [](RfRequestHeader& h) { h.shownNumber = QStringLiteral(" "); h.name.clear(); },
         "يجب تحديد رقم طلب الترجيع"},
        {"no person", [](RfRequestHeader& h) { h.name.clear(); }, "يجب تحديد اسم الشخص "},
        // Every ticket's airline is missing from the list: said, not silent.
        {"unknown airlines", [](RfRequestHeader&) {},
         "لم يتم حفظ طلب الترجيع: شركات الخطوط في التذاكر غير موجودة في قائمة شركات الخطوط"},
    };
    for (const auto& c : cases) {
        RfRequestHeader h = header();
        c.change(h);
        const auto r = saveRefundRequest(ctx, h);
        EXPECT_TRUE(r.refused()) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.severity, core::Severity::Error) << c.what;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM rflist), (SELECT COUNT(*) FROM rfrequest),"
                                  " (SELECT COUNT(*) FROM rfsn)")),
              QStringList{"0|0|0"});
    // A refused save keeps the gathered ticket, so the clerk can correct the header and save again
    // without typing it anew.
    EXPECT_EQ(refundTickets(ctx).size(), 1);

    // One known airline is enough: the unknown one is saved, not counted.
    add(ctx, ticket("1234567890"));
    // The two gathered tickets share a number but not an airline, so the second was not refused as
    // a duplicate. The request is number 1: rfsn started empty and the four refusals used up
    // nothing.
    const auto r = saveRefundRequest(ctx, header());
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.summary, " / LIBYAN-1");
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM rfrequest WHERE rfid = 1")), QStringList{"2"});
}

TEST_F(RefundRequestsTest, AFailureInTheSaveLeavesNoHeaderNoLineAndNoNumber)
{
    exec(QStringLiteral("INSERT INTO rfsn (rfsn) VALUES (7)"));
    add(ctx, ticket("1234567890"));
    add(ctx, ticket("1234567891"));
    // The save is broken once at each of the two tables it writes. Whichever is written first, a
    // failure at the other would leave a row behind if the writes and the drawn number were not
    // undone together.
    for (const char* step : {"rflist", "rfrequest"}) {
        // The hook lives for one pass of the loop, so the save after the loop runs without it.
        core::ScopedFaultHook hook([step](const QString& at) {
            if (at == QLatin1String(step))
                throw vdb::DbError(1205, QStringLiteral("HY000"), QStringLiteral("broken at ") + at);
        });
        EXPECT_THROW(saveRefundRequest(ctx, header()), vdb::DbError) << step;
        EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM rflist), (SELECT COUNT(*) FROM rfrequest),"
                                      " (SELECT MAX(rfsn) FROM rfsn)")),
                  QStringList{"0|0|7"})
            << step;
        EXPECT_EQ(refundTickets(ctx).size(), 2) << step;
    }
    const auto r = saveRefundRequest(ctx, header());
    ASSERT_TRUE(r.saved());
    // Still 8 after two failed saves: the number each of them drew was given back with the rest.
    EXPECT_EQ(r.numbers.rfid, 8);
}

TEST_F(RefundRequestsTest, TwoWorkstationsSavingAtOnceStoreTwoNumbers)
{
    exec(QStringLiteral("INSERT INTO rfsn (rfsn) VALUES (7)"));
    // Each station gathers its own ticket in its own table. The numbers differ, so neither save
    // can refuse the other's ticket as received, and the passenger's name records which station
    // wrote the line.
    for (const char* suffix : {"w0", "w1"}) {
        core::Context c = ctx;
        c.scratchSuffix = QLatin1String(suffix);
        clearRefundTickets(c);
        RfTicketInput in = ticket(suffix[1] == '0' ? "1000000000" : "2000000000");
        in.paxName = QLatin1String(suffix);
        add(c, in);
    }
    // Sized beforehand so that each station writes only its own element; growing the vector inside
    // the callback would have the stations change it at the same time.
    std::vector<qint64> numbers(2);
    const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& station, int w) {
        core::Context c = station;
        c.scratchSuffix = QStringLiteral("w%1").arg(w);
        const auto r = saveRefundRequest(c, header());
        // A refusal is a normal return value, so it is thrown here to make it appear in the
        // failures that atOnce hands back, where an empty string means the station succeeded.
        if (!r.saved())
            throw std::runtime_error(r.message.toStdString());
        numbers[size_t(w)] = r.numbers.rfid;
    });
    EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
    // This check must come before the sort: numbers[0] is still w0's number, so the rows show that
    // each line was stored under the number its own station was told.
    EXPECT_EQ(rows(QStringLiteral("SELECT r.rfid, r.paxname FROM rfrequest r JOIN rflist l ON l.rfid = r.rfid"
                                  " ORDER BY r.paxname")),
              (QStringList{QStringLiteral("%1|w0").arg(numbers[0]), QStringLiteral("%1|w1").arg(numbers[1])}));
    // Either station may be first to draw, so only the pair is fixed: 8 and 9 in sorted order.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<qint64>{8, 9}));
}

// A ticket is received on one request. Gathered on two workstations, it is
// taken by the save that comes first; the other save looks again and is
// refused, naming the ticket and the request, with nothing written and its
// tickets kept. Saved on several workstations at once, it is saved once.
TEST_F(RefundRequestsTest, ATicketGatheredOnSeveralWorkstationsIsReceivedOnce)
{
    const int stations = 4;
    const auto station = [](const core::Context& on, int w) {
        core::Context c = on;
        c.scratchSuffix = QStringLiteral("w%1").arg(w);
        return c;
    };
    // The suite created tables for w0 and w1 only; w2 and w3 get theirs here.
    for (int w = 0; w < stations; ++w)
        ensureRefundScratch(station(ctx, w));

    add(station(ctx, 0), ticket("1234567890"));
    add(station(ctx, 1), ticket("7777777777"));
    // The beginning of the number, typed alone, is that ticket.
    add(station(ctx, 1), ticket("123456"));
    ASSERT_TRUE(saveRefundRequest(station(ctx, 0), header()).saved());
    // The second station gathered its tickets while neither had been received, so the check made
    // when adding could not catch this; the save has to repeat it. Its other ticket, 7777777777,
    // is not saved either. The message names the number as received, 1234567890, and not the
    // 123456 typed.
    const auto second = saveRefundRequest(station(ctx, 1), header());
    ASSERT_TRUE(second.refused());
    EXPECT_EQ(second.message, QStringLiteral("التذكرة 148-1234567890 تم استلامها سابقاً لغرض الترجيع بتاريخ 10/03/2025"
                                             " رقم الطلب 1 من السيد \n\rسالم علي"));
    EXPECT_EQ(second.severity, core::Severity::Error);
    EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM rflist), (SELECT COUNT(*) FROM rfrequest),"
                                  " (SELECT MAX(rfsn) FROM rfsn)")),
              QStringList{"1|1|1"});
    EXPECT_EQ(refundTickets(station(ctx, 1)).size(), 2);
    // Naming another request as the one reprinted changes nothing.
    RfRequestHeader otherReprinted = header();
    // The exemption covers only the lines of the request named. The ticket was received on request
    // 1, so naming 7 does not help.
    otherReprinted.reprinted = 7;
    EXPECT_EQ(saveRefundRequest(station(ctx, 1), otherReprinted).message, second.message);

    for (int round = 0; round < 3; ++round) {
        // Each round takes a fresh number, 5000000000 to 5000000002, and none is the beginning of
        // another, so one round's ticket never counts as received in the next. The LL keeps the
        // sum in 64 bits.
        const QByteArray number = QByteArray::number(5000000000LL + round);
        for (int w = 0; w < stations; ++w) {
            // A station that lost still holds its ticket. Without clearing it, its next save would
            // be refused over the previous round's number.
            clearRefundTickets(station(ctx, w));
            add(station(ctx, w), ticket(number.constData()));
        }
        // Elements of int and not bool, because a vector of bool packs its elements into shared
        // words and stations writing neighbouring ones at once would collide.
        std::vector<int> saved(stations, 0);
        const auto failures = vtest::atOnce(db->name(), stations, [&](const core::Context& on, int w) {
            const auto r = saveRefundRequest(station(on, w), header());
            if (r.saved())
                saved[size_t(w)] = 1;
            else if (!r.message.startsWith(QStringLiteral("التذكرة 148-") + QString::fromLatin1(number)))
                throw std::runtime_error(r.message.toStdString());
        });
        EXPECT_EQ(failures, std::vector<std::string>(stations)) << round;
        EXPECT_EQ(std::count(saved.begin(), saved.end(), 1), 1) << round;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM rfrequest WHERE tktno = '%1'").arg(QLatin1String(number))),
                  QStringList{"1"})
            << round;
    }
}

TEST_F(RefundRequestsTest, ASavedRequestReloadsIntoTheScratchTableWithItsHeader)
{
    add(ctx, ticket("1234567890"));
    add(ctx, ticket("7777777777", "57"));
    RfRequestHeader h = header();
    h.deliveryDays = QStringLiteral("5");
    ASSERT_TRUE(saveRefundRequest(ctx, h).saved());
    // This ticket shows what a reload does to the ones already gathered: a refused reload keeps
    // it, while a successful one replaces it with the request's own two lines.
    add(ctx, ticket("5550001"));

    const auto missing = reloadRefundRequest(ctx, 44);
    EXPECT_TRUE(missing.refused());
    EXPECT_EQ(missing.message, QStringLiteral("لا يوجد طلب ترجيع تذاكر بهذا الرقم"));
    EXPECT_EQ(refundTickets(ctx).size(), 1);   // a refused reload keeps the tickets

    const auto r = reloadRefundRequest(ctx, 1);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.header.customerNo, "12");
    EXPECT_EQ(r.numbers.header.date, QDate(2025, 3, 10));
    EXPECT_EQ(r.numbers.header.name, QStringLiteral("سالم علي"));
    EXPECT_EQ(r.numbers.header.deliveryDays, "5");
    EXPECT_EQ(r.numbers.header.method, 1);
    EXPECT_EQ(r.numbers.header.remarks, QStringLiteral("عاجل"));
    // The reprint names the airlines by the vendors of their codes: 57 is none.
    EXPECT_EQ(r.numbers.summary, QStringLiteral(" / الليبية-1"));
    const QList<RfTicketLine> lines = refundTickets(ctx);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].ticketNo, "1234567890");
    EXPECT_EQ(lines[1].airlineId, 57);
    EXPECT_EQ(lines[1].pnr, "ABC123");
    // Saved again, the loaded tickets are a new request: the reprinted
    // request's own lines are not tickets received before.
    EXPECT_EQ(r.numbers.header.reprinted, 1);
    // Without the reprinted number, the save would find both tickets on request 1 and refuse them.
    RfRequestHeader reprinted = header();
    reprinted.reprinted = r.numbers.header.reprinted;
    const auto again = saveRefundRequest(ctx, reprinted);
    ASSERT_TRUE(again.saved()) << again.message.toStdString();
    EXPECT_EQ(again.numbers.rfid, 2);
    // Saving a reprint adds lines under the new number 2; request 1 keeps its own two.
    EXPECT_EQ(rows(QStringLiteral("SELECT rfid, COUNT(*) FROM rfrequest GROUP BY rfid")), (QStringList{"1|2", "2|2"}));
}

TEST_F(RefundRequestsTest, ATicketIsKnownFromItsSaleOrElseFromTheTicketHistory)
{
    // Rows 1 and 2 are the same ticket, first its refund and then its sale. The refund row differs
    // in name, accounts, route and reference, so picking it by mistake would show in the checks
    // below. Row 3 gives airline 57 a ticket to be looked for under the wrong airline.
    exec(QStringLiteral(
        "INSERT INTO foreigntrans (tr, carrier, docno, xdate, Paxname, vendglaccno, clientglaccno, description, refno,"
        " status) VALUES (1, '148', '1234567890', '2025-03-01', 'REFUNDED/ROW', '2101006', '1201015', 'X-Y', 'R1', 'RF'),"
        " (2, '148', '1234567890', '2025-03-01', 'DOE/JOHN MR', '2101005', '1201012', 'TIP-IST-TIP', 'PNR1', 'NW'),"
        " (3, '57', '5555555555', '2025-03-01', 'OTHER', '2101005', '1201012', 'CDG', 'P', 'NW')"));
    // The voided row comes first and carries other values, so the result has to come from the
    // second. Its three points TIP, MJI and BEN become the route TIP-MJI-BEN.
    exec(QStringLiteral(
        "INSERT INTO tkthistory (airlineid, tktno, tktstatus, paxname, pnr, remarks, clientglaccno, vendorgl, frx, tox1,"
        " tox2) VALUES ('148', '8888888888', 'VO', 'VOIDED', 'V', '', '1201012', '2101005', 'AAA', 'BBB', ''),"
        " ('148', '8888888888', 'EX', 'SMITH/ANN MRS', 'HPNR', 'قديمة', '1201015', '2101006', 'TIP', 'MJI', 'BEN')"));

    const auto sale = findRefundTicket(ctx, QStringLiteral("148"), QStringLiteral("1234567890"));
    ASSERT_TRUE(sale.has_value());
    EXPECT_EQ(sale->from, RfKnownTicket::From::Sales);
    EXPECT_EQ(sale->paxName, "DOE/JOHN MR");
    EXPECT_EQ(sale->route, "TIP-IST-TIP");
    EXPECT_EQ(sale->pnr, "PNR1");
    EXPECT_EQ(sale->customerAccount, "1201012");
    EXPECT_EQ(sale->vendorAccount, "2101005");
    EXPECT_EQ(sale->vendorCode, "148");
    EXPECT_EQ(sale->vendorName, QStringLiteral("الليبية"));

    const auto history = findRefundTicket(ctx, QStringLiteral("148"), QStringLiteral("8888888888"));
    ASSERT_TRUE(history.has_value());
    EXPECT_EQ(history->from, RfKnownTicket::From::History);
    EXPECT_EQ(history->paxName, "SMITH/ANN MRS");
    EXPECT_EQ(history->route, "TIP-MJI-BEN");
    EXPECT_EQ(history->pnr, "HPNR");
    EXPECT_EQ(history->remarks, QStringLiteral("قديمة"));
    EXPECT_EQ(history->customerAccount, "1201015");
    // The vendor follows from the account on the row, 2101006, and not from the ticket's airline:
    // 148 would have given the other vendor.
    EXPECT_EQ(history->vendorName, "XYZ AIR");

    // The first two pairs join an airline to a number that exists only under the other airline.
    // The last two leave one half empty, which finds nothing instead of matching on the remaining
    // half.
    for (const auto& [airline, no] : {std::pair{"57", "1234567890"}, std::pair{"148", "5555555555"},
                                      std::pair{"", "1234567890"}, std::pair{"148", ""}})
        EXPECT_FALSE(findRefundTicket(ctx, QLatin1String(airline), QLatin1String(no)).has_value()) << airline << no;
}

TEST_F(RefundRequestsTest, HistoryRoutesJoinTheirPointsWithSingleDashes)
{
    // The edge cases are a single point, which gets no dash, and an empty list, which gives an
    // empty route.
    const struct {
        QStringList points;
        const char* route;
    } cases[] = {
        {{"TIP", "IST", "TIP"}, "TIP-IST-TIP"},
        {{"TIP", "IST"}, "TIP-IST"},
        {{"TIP"}, "TIP"},
        {{}, ""},
        {{"TIP", "IST", "CDG", "LHR", "JFK", "ORD", "LAX", "SFO", "SEA", "YVR", "NRT", "HND"},
         "TIP-IST-CDG-LHR-JFK-ORD-LAX-SFO-SEA-YVR-NRT-HND"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(historyRoute(c.points), QLatin1String(c.route)) << c.points.join(',').toStdString();
}

TEST_F(RefundRequestsTest, TheStatementFiltersByPeriodCustomerAndAirline)
{
    // Only lines are inserted, with no header in rflist, so the statement must take date and
    // customer from the line itself. Request 9 is written first and dated earliest but expected
    // last, which shows that the order is by request number.
    exec(QStringLiteral("INSERT INTO rfrequest (rfid, airlineid, tktno, paxname, xdate, agentid, issuedate, status,"
                        " remarks, pnr, routex) VALUES"
                        " (9, 148, '111', 'A', '2025-03-10', 12, '2025-03-01', 0, 'r', 'P1', 'TIP-IST'),"
                        " (3, 57, '222', 'B', '2025-03-11', 15, NULL, 0, '', '', ''),"
                        " (3, 148, '333', 'C', '2025-03-11', 15, NULL, 0, '', '', ''),"
                        " (4, 148, '444', 'D', '2025-03-12', 12, NULL, 0, '', '', '')"));
    auto tickets = [](const RfStatementFilter& f) {
        QStringList out;
        for (const RfStatementRow& r : refundStatement(ctx, f))
            out.append(QString::number(r.rfid) + QLatin1Char(':') + r.ticketNo);
        return out;
    };
    const QDate from(2025, 3, 10), to(2025, 3, 11);
    // Both ends of the period are included: the 10th brings in 111 and the 11th brings in 222 and
    // 333.
    EXPECT_EQ(tickets({from, to}), (QStringList{"3:222", "3:333", "9:111"}));
    EXPECT_EQ(tickets({from, to, 15}), (QStringList{"3:222", "3:333"}));
    EXPECT_EQ(tickets({from, to, 15, 148}), QStringList{"3:333"});
    // An empty customer does not filter, so the airline alone narrows the list, here across
    // customers 15 and 12.
    EXPECT_EQ(tickets({from, to, std::nullopt, 148}), (QStringList{"3:333", "9:111"}));
    EXPECT_EQ(tickets({QDate(2025, 3, 12), QDate(2025, 3, 12)}), QStringList{"4:444"});
    EXPECT_TRUE(tickets({to, from}).isEmpty());   // a period that ends before it starts

    const QVector<RfStatementRow> one = refundStatement(ctx, {from, from});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].customer, 12);
    EXPECT_EQ(one[0].airline, 148);
    EXPECT_EQ(one[0].pnr, "P1");
    EXPECT_EQ(one[0].route, "TIP-IST");
    EXPECT_EQ(one[0].issueDate, QDate(2025, 3, 1));
    EXPECT_EQ(one[0].remarks, "r");
}

TEST_F(RefundRequestsTest, CancellingALineBlanksItKeepsTheOthersAndIsAudited)
{
    savedRequest(8, "2025-03-10", "سالم", {QStringLiteral("1234567890"), QStringLiteral("1234567891")}, 31);

    core::Context without = ctx;
    without.rights.CanVoidRFRequest = false;
    const auto refused = cancelRefundRequestLine(without, 31);
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.message, QStringLiteral("لا يوجد لديك صلاحية لإلغاء طلب الترجيع"));
    EXPECT_EQ(refused.severity, core::Severity::Error);
    EXPECT_EQ(rows(QStringLiteral("SELECT tktno FROM rfrequest WHERE sn = 31")), QStringList{"1234567890"});

    // Cancelling takes two steps. The call itself only returns the question, and the line is
    // changed when that outcome is answered with true. The rows read after answer(false) show that
    // nothing has been written by then.
    const auto asked = cancelRefundRequestLine(ctx, 31);
    ASSERT_TRUE(asked.asking());
    EXPECT_EQ(asked.message, QStringLiteral("هل ترغب فعلاً في الغاء  طلب ترجيع تذكرة رقم 1234567890"));
    EXPECT_TRUE(asked.answer(false).refused());
    EXPECT_EQ(rows(QStringLiteral("SELECT tktno FROM rfrequest WHERE sn = 31")), QStringList{"1234567890"});
    ASSERT_TRUE(asked.answer(true).saved());
    // The row stays under its key 31, with airline 0, an empty ticket number and VOID as name and
    // route. The number survives only in the remarks, which is why a second cancelling must not
    // write over them.
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, airlineid, tktno, paxname, routex, remarks FROM rfrequest ORDER BY sn")),
              (QStringList{"31|0||VOID|VOID|Void RF Request tkt# 1234567890", "32|148|1234567891|X|NULL|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MAX(status) FROM rflist")), QStringList{"1|0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT OpID, Operation, details, more1, more2, usn FROM traceop")),
              QStringList{"AH|VOID|RF Request tktno# |1234567890||0"});

    // Cancelled again, the line keeps the ticket it was; nothing is audited.
    EXPECT_TRUE(cancelRefundRequestLine(ctx, 31).refused());
    EXPECT_TRUE(cancelRefundRequestLine(ctx, 99).refused());
    EXPECT_EQ(rows(QStringLiteral("SELECT remarks FROM rfrequest WHERE sn = 31")),
              QStringList{"Void RF Request tkt# 1234567890"});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{"1"});

    // The cancelled ticket can be handed in again.
    EXPECT_TRUE(addRefundTicket(ctx, ticket("1234567890")).saved());
    EXPECT_TRUE(addRefundTicket(ctx, ticket("1234567891", "148")).refused());
}

} // namespace
