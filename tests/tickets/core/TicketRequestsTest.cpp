// Ticket issue requests without a window: the checks of a line in their
// order, one vendor and one customer per request, the save under a number
// drawn in its own transaction (two workstations at once included), lines
// whose vendor, customer or carrier left their lists, and a request
// reloaded and saved again as a new one.
#include "tickets/core/TicketRequests.h"

#include "support/CoreContext.h"
#include "support/Printing.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tickets;

namespace {

// Checks ticket issue requests from their first line to their reload, straight against a database.
// The suite seeds customers, vendors, one airline and the scratch tables once, and each test then
// starts from those rows. Lines go into the scratch table that the context's suffix selects; a
// save moves them to tktrequest under one number and records that number in extrsn. A reload
// brings a stored request back into the scratch table, where it can be saved again.
class TicketRequestsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("tkr"));
        // Two customers and two vendors are needed: the first of each is what line() uses, the
        // second gives the mixed-request cases a different account that is also listed.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'ALFA', '1201012'), "
                            "('13', 'شركة النخيل', '1201013')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (148, 'XYZ AIR', '2101005'), "
                            "(5, 'الليبية', '2101006')"));
        exec(QStringLiteral("INSERT INTO airlines (CompID, code, name) VALUES (148, 'LN', 'LIBYAN WINGS')"));
        // w0 and w1 are the suffixes of the two-workstation test. Their tables are made here, once
        // for the suite, so its stations find them ready.
        for (const char* suffix : {"01", "w0", "w1"}) {
            // The suffix is set on a copy, so the shared ctx keeps its own for the other tests.
            core::Context c = ctx;
            c.scratchSuffix = QLatin1String(suffix);
            ensureRequestScratch(c);
        }
        // Comes after the last seed row: what is inserted before this call outlives the reset in
        // SetUp, and what a test adds does not. The reload test relies on it, expecting number 1
        // although other tests put 11 into extrsn.
        db->keepRows();
    }

    void SetUp() override { db->reset(); }

    // A line that passes the checks, so a test changes only the fields it is about. The accounts
    // are those seeded for ALFA and XYZ AIR, and the carrier is given by its CompID 148, not by
    // its code LN.
    static RequestLineInput line(const char* pax)
    {
        RequestLineInput in;
        in.date = QDate(2025, 3, 10);
        in.vendorAccount = QStringLiteral("2101005");
        in.carrierNo = QStringLiteral("148");
        in.pnr = QStringLiteral("ABC123");
        in.customerNo = QStringLiteral("12");
        in.customerAccount = QStringLiteral("1201012");
        in.paxName = QString::fromUtf8(pax);
        in.route = QStringList{QStringLiteral("TIP"), QStringLiteral("IST"), QStringLiteral("TIP")};
        return in;
    }

    // An ASSERT that fails here returns from this helper only; the calling test goes on, so its
    // later expectations may fail as a consequence.
    static void add(const core::Context& c, const RequestLineInput& in)
    {
        const core::Outcome<> r = addRequestLine(c, in);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.message, QStringLiteral("تمت الاضافة بنجاح"));
    }
};

TEST_F(TicketRequestsTest, ALineIsCheckedInOrderAndNamesTheBoxToFocus)
{
    // This stored line is what the "another vendor" and "another customer" cases are compared
    // with; with an empty scratch table both would be accepted, as the end of the test shows.
    add(ctx, line("DOE/JOHN MR"));
    // Several cases break two things at once to pin the order. "no carrier" also clears the
    // booking yet expects the carrier's message, and "another vendor" also changes the customer
    // yet expects the vendor's. A booking of two spaces counts as empty, and so does a route of
    // ten empty stops.
    const struct {
        const char* what;
        std::function<void(RequestLineInput&)> change;
        const char* message;
        const char* focus;
    } cases[] = {
        {"no carrier", [](RequestLineInput& l) { l.carrierNo.clear(); l.pnr.clear(); }, "يجب تحديد الشركة الناقلة", "T444"},
        {"no booking", [](RequestLineInput& l) { l.pnr = QStringLiteral("  "); l.paxName.clear(); }, "يجب تحديد رقم الحجز", "Edit11"},
        {"no customer", [](RequestLineInput& l) { l.customerNo.clear(); l.paxName.clear(); }, "يجب تحديدرقم الجهة", "EE1"},
        {"no passenger", [](RequestLineInput& l) { l.paxName.clear(); l.route.clear(); }, "يجب تحديد الاسم", "Edit9"},
        {"no route", [](RequestLineInput& l) { l.route = QStringList(10); }, "يجب تحديد المسار", ""},
        {"another vendor", [](RequestLineInput& l) { l.vendorAccount = QStringLiteral("2101006"); l.customerAccount = QStringLiteral("1201013"); },
         "لا يمكن انشاء طلب اصدار من مزودين مختلفين", ""},
        {"another customer", [](RequestLineInput& l) { l.customerAccount = QStringLiteral("1201013"); },
         "لا يمكن انشاء طلب اصدار لزبائن  مختلفين", ""},
        // Codes are stored as numbers: text in their boxes is refused, not
        // a conversion error.
        {"vendor not chosen", [](RequestLineInput& l) { l.vendorAccount.clear(); }, "يجب تحديد المزود", "ComboBox3"},
        {"carrier not a number", [](RequestLineInput& l) { l.carrierNo = QStringLiteral("LN"); }, "هذا الرمز غير موجود", "T444"},
    };
    for (const auto& c : cases) {
        RequestLineInput in = line("SMITH/ANN MRS");
        c.change(in);
        const core::Outcome<> r = addRequestLine(ctx, in);
        EXPECT_TRUE(r.refused()) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.focus, QString::fromLatin1(c.focus)) << c.what;
    }
    // Still the one line from the start: none of the refused lines reached the scratch table.
    EXPECT_EQ(requestLines(ctx).size(), 1);
    // Once cleared, another vendor and customer are accepted.
    clearRequestLines(ctx);
    RequestLineInput other = line("SMITH/ANN MRS");
    other.vendorAccount = QStringLiteral("2101006");
    other.customerAccount = QStringLiteral("1201013");
    add(ctx, other);
}

TEST_F(TicketRequestsTest, SavingTwoLinesTakesTheNextNumberAndEmptiesTheScratchTable)
{
    exec(QStringLiteral("INSERT INTO extrsn (trsn) VALUES (11)"));
    add(ctx, line("DOE/JOHN MR"));
    add(ctx, line("أحمد سالم"));
    // Asking for the next number does not use it up: with 11 in extrsn this gives 12, and the save
    // below still gets 12.
    EXPECT_EQ(nextRequestNumber(ctx), 12);
    const auto r = saveRequest(ctx);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("تم حفظ طلب الاصدار بنجاح"));
    EXPECT_EQ(r.numbers.tr, 12);
    ASSERT_EQ(r.numbers.lines.size(), 2);
    EXPECT_EQ(customerLine(r.numbers.lines[0]), "1201012 - ALFA");
    EXPECT_EQ(vendorLine(r.numbers.lines[0]), "2101005 - XYZ AIR");
    EXPECT_EQ(carrierLine(r.numbers.lines[0]), "148 - LIBYAN WINGS");
    // The route has three stops, so R4 is empty and each expected row ends in a bare separator.
    // Ordering by sn shows the lines stored in the order they were added.
    EXPECT_EQ(rows(QStringLiteral("SELECT tr, Service, xdate, vendorid, carrierid, pnr, agencyid, paxname, usersign,"
                                  " R1, R2, R3, R4 FROM tktrequest ORDER BY sn")),
              (QStringList{"12|Ticketing|2025-03-10|2101005|148|ABC123|1201012|DOE/JOHN MR|AH|TIP|IST|TIP|",
                           "12|Ticketing|2025-03-10|2101005|148|ABC123|1201012|أحمد سالم|AH|TIP|IST|TIP|"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT trsn FROM extrsn ORDER BY trsn")), (QStringList{"11", "12"}));
    EXPECT_TRUE(requestLines(ctx).isEmpty());
    EXPECT_EQ(nextRequestNumber(ctx), 13);

    // Nothing left to save.
    const auto again = saveRequest(ctx);
    EXPECT_TRUE(again.refused());
    EXPECT_EQ(again.message, QStringLiteral("لم يتم اضافة اي تذكرة"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM tktrequest")), QStringList{"2"});
}

TEST_F(TicketRequestsTest, TwoWorkstationsSavingAtOnceStoreTwoNumbers)
{
    exec(QStringLiteral("INSERT INTO extrsn (trsn) VALUES (11)"));
    // Each station gets its own scratch table holding one line, with the suffix as passenger name,
    // so a stored row can be traced back to the station that saved it.
    for (const char* suffix : {"w0", "w1"}) {
        core::Context c = ctx;
        c.scratchSuffix = QLatin1String(suffix);
        clearRequestLines(c);
        add(c, line(suffix));
    }
    // Sized before the stations start; each writes only its own element, so the vector needs no
    // lock.
    std::vector<qint64> numbers(2);
    const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& station, int w) {
        core::Context c = station;
        c.scratchSuffix = QStringLiteral("w%1").arg(w);
        const auto r = saveRequest(c);
        // A refused save is thrown so that it shows up among the failures, which must be two empty
        // strings.
        if (!r.saved())
            throw std::runtime_error(r.message.toStdString());
        numbers[size_t(w)] = r.numbers.tr;
    });
    EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
    // Each station's line under the number that station was given.
    EXPECT_EQ(rows(QStringLiteral("SELECT tr, paxname FROM tktrequest ORDER BY paxname")),
              (QStringList{QStringLiteral("%1|w0").arg(numbers[0]), QStringLiteral("%1|w1").arg(numbers[1])}));
    // Sorted only after the rows were compared, because sorting loses which station had which
    // number. Either station may come first, so only the pair 12 and 13 is fixed.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<qint64>{12, 13}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(DISTINCT tr), COUNT(*) FROM tktrequest")), QStringList{"2|2"});
    EXPECT_EQ(rows(QStringLiteral("SELECT trsn FROM extrsn ORDER BY trsn")), (QStringList{"11", "12", "13"}));
}

// A vendor, customer or carrier that left its list does not hide the line:
// it shows without the name, and it is saved and printed with the others.
TEST_F(TicketRequestsTest, ALineWhosePartiesLeftTheirListsStillShows)
{
    // None of these three values is among the seeded rows, while the line itself is otherwise
    // valid.
    RequestLineInput in = line("DOE/JOHN MR");
    in.vendorAccount = QStringLiteral("2109999");
    in.customerAccount = QStringLiteral("1209999");
    in.carrierNo = QStringLiteral("999");
    add(ctx, in);
    const QList<RequestLine> lines = requestLines(ctx);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].paxName, "DOE/JOHN MR");
    EXPECT_EQ(vendorLine(lines[0]), "2109999 - ");
    EXPECT_EQ(customerLine(lines[0]), "1209999 - ");
    EXPECT_EQ(carrierLine(lines[0]), "999 - ");
    // The stops are joined without a separator: TIP, IST and TIP give TIPISTTIP.
    EXPECT_EQ(lines[0].routeText(), "TIPISTTIP");
    const auto r = saveRequest(ctx);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.lines.size(), 1);
}

TEST_F(TicketRequestsTest, ARequestReloadedAndSavedAgainIsANewRequest)
{
    add(ctx, line("DOE/JOHN MR"));
    add(ctx, line("SMITH/ANN MRS"));
    const auto first = saveRequest(ctx);
    ASSERT_TRUE(first.saved());
    // An unsaved line left in the scratch table. The refused reload must keep it and the
    // successful one must replace it: two lines come back, not three.
    add(ctx, line("LEFT/OVER MR"));

    const auto missing = reloadRequest(ctx, 77);
    EXPECT_TRUE(missing.refused());
    EXPECT_EQ(missing.message, QStringLiteral("لا يوجد طلب اصدار بهذا الرقم"));
    EXPECT_EQ(requestLines(ctx).size(), 1);  // a refused reload keeps the lines

    const auto reloaded = reloadRequest(ctx, first.numbers.tr);
    ASSERT_TRUE(reloaded.saved());
    ASSERT_EQ(reloaded.numbers.size(), 2);
    EXPECT_EQ(reloaded.numbers[1].paxName, "SMITH/ANN MRS");
    EXPECT_EQ(reloaded.numbers[1].routeText(), "TIPISTTIP");
    // Saves the reloaded lines under a fresh number. Request 1 keeps its two rows and request 2
    // gets copies of them, so tktrequest ends with four.
    const auto second = saveRequest(ctx);
    ASSERT_TRUE(second.saved());
    EXPECT_EQ(second.numbers.tr, first.numbers.tr + 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT tr, paxname FROM tktrequest ORDER BY sn")),
              (QStringList{"1|DOE/JOHN MR", "1|SMITH/ANN MRS", "2|DOE/JOHN MR", "2|SMITH/ANN MRS"}));
}

} // namespace
