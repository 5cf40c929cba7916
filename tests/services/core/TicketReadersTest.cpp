// The ticket-text readers against the golden files of tests/data/ticket-*:
// each case is a text as an operator may paste it, beside the fields it
// must give and the registration boxes those fill (amounts at 3 places), or
// the layout and the reason it is refused.
#include "services/core/TicketReaders.h"
#include "support/Golden.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

using namespace tickets;

namespace {

QJsonValue amountJson(const std::optional<money::Amount>& a)
{
    return a ? QJsonValue(a->toString()) : QJsonValue(QJsonValue::Null);
}

QJsonObject segmentJson(const Segment& s)
{
    return QJsonObject{
        {"cityFrom", s.cityFrom},
        {"airportFrom", s.airportFrom},
        {"terminalFrom", s.terminalFrom},
        {"flight", s.flight},
        {"bookingClass", s.bookingClass},
        {"departureDate", s.departureDate},
        {"departureTime", s.departureTime},
        {"fareBasis", s.fareBasis},
        {"notValidBefore", s.notValidBefore},
        {"notValidAfter", s.notValidAfter},
        {"baggage", s.baggage},
        {"status", s.status},
        {"cityTo", s.cityTo},
        {"airportTo", s.airportTo},
        {"terminalTo", s.terminalTo},
        {"arrivalTime", s.arrivalTime},
        {"arrivalDate", s.arrivalDate},
    };
}

QJsonObject fieldsJson(const TicketFields& f)
{
    QJsonArray segments;
    for (const Segment& s : f.segments)
        segments.append(segmentJson(s));
    return QJsonObject{
        {"layout", layoutName(f.layout)},
        {"xissuedatex", f.xissuedatex.toString(QStringLiteral("dd/MM/yyyy"))},
        {"xtktype", f.xtktype},
        {"xcarriercode", f.xcarriercode},
        {"xtktno", f.xtktno},
        {"xamadeuspnr", f.xamadeuspnr},
        {"xpaxname", f.xpaxname},
        {"xpaxage", f.xpaxage},
        {"xIATANo", f.xIATANo},
        {"xcurr1", f.xcurr1},
        {"xfare", amountJson(f.xfare)},
        {"xEquivcurr", f.xEquivcurr},
        {"xEquivamount", amountJson(f.xEquivamount)},
        {"xcurr2", f.xcurr2},
        {"xtotalprice", amountJson(f.xtotalprice)},
        {"xxroute", QJsonArray::fromStringList(f.xxroute)},
        {"xcarrierSymbole", f.xcarrierSymbole},
        {"xcarrierpnr", f.xcarrierpnr},
        {"xphoneno", f.xphoneno},
        {"xrate", f.xrate},
        {"xagentname", f.xagentname},
        {"segments", segments},
    };
}

QJsonObject boxesJson(const QList<BoxFill>& boxes)
{
    QJsonObject o;
    for (const BoxFill& b : boxes)
        o.insert(b.box, b.fill == Fill::ListItem ? QStringLiteral("item:") + b.text : b.text);
    return o;
}

QJsonObject readingJson(const TicketReading& r)
{
    if (!r)
        return QJsonObject{{"refused", layoutName(r.layout)}, {"problem", r.problem}};
    return QJsonObject{{"fields", fieldsJson(*r.fields)}, {"boxes", boxesJson(pasteBoxes(*r.fields, 3))}};
}

struct Reader {
    const char* folder;
    Layout layout;
    std::function<TicketReading(const QString&)> read;
};

const Reader kReaders[] = {
    {"ticket-display", Layout::TicketDisplay, ReadTWD},
    {"ticket-booking-mail", Layout::BookingMail, readBookingMail},
    {"ticket-receipt", Layout::Receipt, readReceipt},
    {"ticket-receipt-fr", Layout::FrenchReceipt, readFrenchReceipt},
};

void checkGoldenFiles(const Reader& r)
{
    for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(r.folder))) {
        SCOPED_TRACE(std::string(r.folder) + "/" + c.name.toStdString());
        const TicketReading reading = r.read(QString::fromUtf8(c.text));
        const QJsonObject actual = readingJson(reading);
        vtest::writeExpected(c, actual);
        EXPECT_EQ(vtest::jsonText(actual), vtest::jsonText(c.expected));
        // A refused case says so in its name, so a reader that starts
        // refusing a good text cannot slip in with a regenerated file.
        EXPECT_EQ(!reading, c.name.endsWith(QLatin1String("-refused")));
    }
}

// The issue form's own booking mail; the issue form reads the other
// folders' layouts, bar the registration form's mail, as they do.
const Reader kIssueMail{"ticket-issue-booking-mail", Layout::IssueBookingMail, readIssueBookingMail};

TEST(TicketReaders, TicketDisplayGoldenFiles) { checkGoldenFiles(kReaders[0]); }
TEST(TicketReaders, BookingMailGoldenFiles) { checkGoldenFiles(kReaders[1]); }
TEST(TicketReaders, ReceiptGoldenFiles) { checkGoldenFiles(kReaders[2]); }
TEST(TicketReaders, FrenchReceiptGoldenFiles) { checkGoldenFiles(kReaders[3]); }
TEST(TicketReaders, IssueBookingMailGoldenFiles) { checkGoldenFiles(kIssueMail); }

// The paste recognises each case by itself and reads it as its folder's
// reader does; the clipboard's bytes read as its text.
TEST(TicketReaders, PasteChoosesTheReaderOfEachGoldenCase)
{
    for (const Reader& r : kReaders) {
        for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(r.folder))) {
            SCOPED_TRACE(std::string(r.folder) + "/" + c.name.toStdString());
            const TicketReading own = r.read(QString::fromUtf8(c.text));
            const TicketReading pasted = readTicketText(c.text);
            if (!own) {
                EXPECT_FALSE(pasted);
                continue;
            }
            EXPECT_EQ(recognize(QString::fromUtf8(c.text)), r.layout);
            ASSERT_TRUE(pasted) << pasted.problem.toStdString();
            EXPECT_EQ(vtest::jsonText(readingJson(pasted)), vtest::jsonText(readingJson(own)));
        }
    }
}

TEST(TicketReaders, PasteRefusesTextsOfNoKnownLayout)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"", "the clipboard holds no text"},
        {"  \r\n\r\n", "the clipboard holds no text"},
        {"Dear customer, your invoice is attached.", "not a ticket display, an e-ticket receipt or a booking mail"},
        // The e-ticket title alone is no layout: the text is refused, not
        // read as a ticket display nor left to keep earlier fields.
        {"                 ELECTRONIC TICKET\r\n  NAME: DOE/JOHN MR\r\n",
         "not a ticket display, an e-ticket receipt or a booking mail"},
        // Markers are case-sensitive, as the systems print them (the
        // receipt's title under its two spellings only).
        {"passenger itinerary receipt\nTICKET NUMBER", "not a ticket display, an e-ticket receipt or a booking mail"},
        {"Passenger Itinerary Receipt\nTICKET NUMBER", "not a ticket display, an e-ticket receipt or a booking mail"},
    };
    for (const auto& c : cases) {
        for (const TicketReading& r : {readTicketText(QString::fromUtf8(c.text)),
                                       readIssueTicketText(QString::fromUtf8(c.text))}) {
            EXPECT_FALSE(r) << c.text;
            EXPECT_EQ(r.layout, Layout::Unknown) << c.text;
            EXPECT_EQ(r.problem, QString::fromUtf8(c.problem)) << c.text;
        }
    }
}

// The e-mail reader takes the three e-mail layouts, each as its own reader
// reads it, and nothing else.
TEST(TicketReaders, EmailReaderReadsTheThreeEmailLayoutsOnly)
{
    for (const Reader& r : kReaders) {
        for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(r.folder))) {
            SCOPED_TRACE(std::string(r.folder) + "/" + c.name.toStdString());
            const QString text = QString::fromUtf8(c.text);
            const TicketReading mail = ReadEmailTicket3(text);
            if (r.layout == Layout::TicketDisplay) {
                EXPECT_FALSE(mail);
                EXPECT_EQ(mail.problem, QStringLiteral("not an e-ticket receipt or a booking mail"));
                continue;
            }
            EXPECT_EQ(vtest::jsonText(readingJson(mail)), vtest::jsonText(readingJson(r.read(text))));
        }
    }
}

// The issue form reads the displays and receipts as the registration form
// does, and every booking mail, of either form's layout, as its own.
TEST(TicketReaders, IssuePasteReadsItsOwnBookingMail)
{
    const Reader* readers[] = {&kReaders[0], &kReaders[1], &kReaders[2], &kReaders[3], &kIssueMail};
    for (const Reader* r : readers) {
        for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(r->folder))) {
            SCOPED_TRACE(std::string(r->folder) + "/" + c.name.toStdString());
            const QString text = QString::fromUtf8(c.text);
            const bool mail = r->layout == Layout::BookingMail || r->layout == Layout::IssueBookingMail;
            const TicketReading own = mail ? readIssueBookingMail(text) : r->read(text);
            const TicketReading pasted = readIssueTicketText(text);
            EXPECT_EQ(vtest::jsonText(readingJson(pasted)), vtest::jsonText(readingJson(own)));
            if (r->layout != Layout::TicketDisplay) {
                EXPECT_EQ(vtest::jsonText(readingJson(ReadEmailTicket(text))), vtest::jsonText(readingJson(own)));
            }
        }
    }
}

// A reading the forms cannot paste whole: the mails leave an issue date
// that is no date, a fare or a total they do not print empty.
TEST(TicketReaders, MissingForPaste)
{
    const struct {
        const char* folder;
        const char* name;
        const char* missing;
    } cases[] = {
        {"ticket-booking-mail", "crlf-booking", ""},
        {"ticket-booking-mail", "no-total-label-leaves-the-total-empty", "the total is missing"},
        {"ticket-booking-mail", "no-fare-label-leaves-the-fare-empty", "the fare is missing"},
        {"ticket-booking-mail", "month-not-an-abbreviation-leaves-the-date-empty",
         "the issue date is missing or not a date"},
        {"ticket-booking-mail", "no-ticket-number-leaves-it-empty", ""},
        {"ticket-issue-booking-mail", "crlf-issue-mail", ""},
        {"ticket-issue-booking-mail", "no-total-label-leaves-the-total-empty", "the total is missing"},
        {"ticket-issue-booking-mail", "thirty-first-of-february-leaves-the-date-empty",
         "the issue date is missing or not a date"},
        {"ticket-receipt", "lf-receipt-fare-in-euro", ""},
        {"ticket-display", "inclusive-tour-fare-paid-in-equivalent", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
        QString text;
        for (const vtest::GoldenCase& g : vtest::goldenCases(QString::fromLatin1(c.folder)))
            if (g.name == QLatin1String(c.name))
                text = QString::fromUtf8(g.text);
        ASSERT_FALSE(text.isEmpty());
        const bool issue = QLatin1String(c.folder) == QLatin1String("ticket-issue-booking-mail");
        const TicketReading r = issue ? readIssueTicketText(text) : readTicketText(text);
        ASSERT_TRUE(r) << r.problem.toStdString();
        EXPECT_EQ(missingForPaste(*r.fields), QString::fromUtf8(c.missing));
    }
}

TEST(TicketReaders, RecognisesTheMostSpecificMarker)
{
    EXPECT_EQ(recognize(QStringLiteral("x ITINERAIRE DU PASSAGER x PASSENGER ITINERARY RECEIPT")), Layout::FrenchReceipt);
    EXPECT_EQ(recognize(QStringLiteral("PASSENGER ITINERARY RECEIPT\nWe have made the following booking for you")),
              Layout::Receipt);
    EXPECT_EQ(recognize(QStringLiteral("We have made the following booking for you\nLOC-ABCDEF")), Layout::BookingMail);
    EXPECT_EQ(recognize(QStringLiteral("TKT-1482400123456 LOC-7XK2PQ")), Layout::TicketDisplay);
    EXPECT_EQ(recognize(QStringLiteral("ELECTRONIC TICKET")), Layout::Unknown);
    EXPECT_EQ(recognize(QStringLiteral("PASSENGER ITINERARY receipt")), Layout::Receipt);
    // The issue form: its booking mail, then the French receipt, then the
    // English one under either title.
    EXPECT_EQ(recognizeIssue(QStringLiteral("PASSENGER ITINERARY RECEIPT\nWe have made the following booking for you")),
              Layout::IssueBookingMail);
    EXPECT_EQ(recognizeIssue(QStringLiteral("x PASSENGER ITINERARY receipt x ITINERAIRE DU PASSAGER")),
              Layout::FrenchReceipt);
    EXPECT_EQ(recognizeIssue(QStringLiteral("PASSENGER ITINERARY receipt")), Layout::Receipt);
    EXPECT_EQ(recognizeIssue(QStringLiteral("PASSENGER ITINERARY RECEIPT")), Layout::Receipt);
    EXPECT_EQ(recognizeIssue(QStringLiteral("TKT-1482400123456 LOC-7XK2PQ")), Layout::TicketDisplay);
    EXPECT_EQ(recognizeIssue(QStringLiteral("ELECTRONIC TICKET")), Layout::Unknown);
}

// Every paste starts from empty fields: a booking mail after a receipt
// paid in euro keeps nothing of the receipt (its equivalent fare, currency,
// segments), and a refused paste after a good one gives no fields at all.
TEST(TicketReaders, NothingOfAnEarlierPasteLeaksIntoTheNext)
{
    auto text = [](const char* folder, const char* name) {
        for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(folder)))
            if (c.name == QLatin1String(name))
                return QString::fromUtf8(c.text);
        ADD_FAILURE() << "no case " << folder << "/" << name;
        return QString();
    };
    const QString receipt = text("ticket-receipt", "lf-receipt-fare-in-euro");
    const QString mail = text("ticket-booking-mail", "crlf-booking");
    const QString display = text("ticket-display", "crlf-new-ticket");

    const TicketReading first = readTicketText(receipt);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first.fields->xEquivamount);
    ASSERT_FALSE(first.fields->segments.isEmpty());

    const TicketReading alone = readTicketText(mail);
    const TicketReading afterReceipt = readTicketText(mail);
    ASSERT_TRUE(afterReceipt);
    EXPECT_EQ(vtest::jsonText(readingJson(afterReceipt)), vtest::jsonText(readingJson(alone)));
    EXPECT_FALSE(afterReceipt.fields->xEquivamount);
    EXPECT_TRUE(afterReceipt.fields->xEquivcurr.isEmpty());
    EXPECT_TRUE(afterReceipt.fields->segments.isEmpty());
    EXPECT_EQ(afterReceipt.fields->purchaseCurrency(), QStringLiteral("LYD"));
    EXPECT_EQ(afterReceipt.fields->purchaseFare(), money::Amount::fromInt(1500));

    // A ticket display carries its own currencies and no issuing staff.
    const TicketReading third = readTicketText(display);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third.fields->xagentname.isEmpty());
    EXPECT_EQ(third.fields->purchaseCurrency(), QStringLiteral("LYD"));

    const TicketReading refused = readTicketText(QStringLiteral("TKT-1482400123456 LOC-7XK2PQ\r\n"));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.fields);
}

// The boxes of every good reading: each of them, every time, so that a
// paste overwrites all it owns and clears the route boxes it does not use.
TEST(TicketReaders, PasteBoxesAreTheSameSetForEveryLayout)
{
    QStringList expected;
    for (int k = 1; k <= 12; ++k)
        expected << QStringLiteral("xR%1").arg(k);
    expected << "dtp1" << "cbbstatus" << "edtcarrier" << "edtdocno" << "edtrefno" << "cbbpaxgae" << "edtPaxname"
             << "edtdescription" << "cbbusersign" << "CE1" << "cbbxcurr" << "EE8" << "AdvEdit1" << "CE14" << "xe4"
             << "xe6";
    for (const Reader& r : kReaders) {
        for (const vtest::GoldenCase& c : vtest::goldenCases(QString::fromLatin1(r.folder))) {
            const TicketReading reading = r.read(QString::fromUtf8(c.text));
            if (!reading)
                continue;
            QStringList names;
            for (const BoxFill& b : pasteBoxes(*reading.fields, 2, QStringLiteral("AH")))
                names << b.box;
            EXPECT_EQ(names, expected) << r.folder << "/" << c.name.toStdString();
        }
    }
}

TEST(TicketReaders, PasteBoxesWriteAmountsAtTheCompanyPlaces)
{
    TicketFields f;
    f.xcurr1 = QStringLiteral("EUR");
    f.xfare = money::Amount::parse(QStringLiteral("300.00"), 2);
    f.xEquivcurr = QStringLiteral("lyd");
    f.xEquivamount = money::Amount::parse(QStringLiteral("2500.125"), 3);
    f.xtotalprice = *money::Amount::parse(QStringLiteral("12800.5"), 1);
    f.xxroute = QStringList{QStringLiteral("tip"), QStringLiteral("IST"), QStringLiteral("tip")};
    f.xissuedatex = QDate(2024, 1, 15);
    auto box = [](const QList<BoxFill>& boxes, const QString& name) {
        for (const BoxFill& b : boxes)
            if (b.box == name)
                return b;
        return BoxFill{};
    };
    const QList<BoxFill> at2 = pasteBoxes(f, 2, QStringLiteral("AH"));
    EXPECT_EQ(box(at2, "CE1").text, "2500.13");
    EXPECT_EQ(box(at2, "AdvEdit1").text, "12,800.50");
    EXPECT_EQ(box(at2, "CE14").text, "10300.38");  // 12800.5 - 2500.125, rounded once
    EXPECT_EQ(box(at2, "cbbxcurr").text, "lyd");
    EXPECT_EQ(box(at2, "cbbxcurr").fill, Fill::ListItem);
    EXPECT_EQ(box(at2, "cbbusersign").text, "AH");
    EXPECT_EQ(box(at2, "dtp1").text, "15/01/2024");
    // Route boxes upper-case the points; the description joins them.
    EXPECT_EQ(box(at2, "xR1").text, "TIP");
    EXPECT_EQ(box(at2, "xR3").text, "TIP");
    EXPECT_EQ(box(at2, "xR4").text, "");
    EXPECT_EQ(box(at2, "edtdescription").text, "TIP-IST-TIP");
    const QList<BoxFill> at4 = pasteBoxes(f, 4);
    EXPECT_EQ(box(at4, "CE1").text, "2500.1250");
    EXPECT_EQ(box(at4, "xe6").text, "10300.3750");
    EXPECT_EQ(box(at4, "cbbusersign").text, "");
}

TEST(TicketReaders, RouteText)
{
    const struct {
        QStringList points;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"TIP"}, "TIP"},
        {{"TIP", "IST"}, "TIP-IST"},
        {{"TIP", "IST", "CAI"}, "TIP-IST-CAI"},
        {{"TIP", "IST", "TIP", "", "", "", "", "", "", "", "", ""}, "TIP-IST-TIP"},
        {{"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH", "III", "JJJ", "KKK", "LLL"},
         "AAA-BBB-CCC-DDD-EEE-FFF-GGG-HHH-III-JJJ-KKK-LLL"},
        // More than twelve points: the form has twelve boxes.
        {{"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH", "III", "JJJ", "KKK", "LLL", "MMM"},
         "AAA-BBB-CCC-DDD-EEE-FFF-GGG-HHH-III-JJJ-KKK-LLL"},
        // An empty box between two points drops the dash between them.
        {{"TIP", "", "IST"}, "TIPIST-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routeText(c.points), QString::fromLatin1(c.text)) << c.points.join(',').toStdString();
    }
    EXPECT_EQ(routeText(QStringList{"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH", "III", "JJJ", "KKK",
                                    "LLL"})
                  .size(),
              47);
}

TEST(TicketReaders, CapitalLetters)
{
    const struct {
        const char* text;
        bool capitals;
    } cases[] = {
        {"TIP", true}, {"T", true}, {"TiP", false}, {" TIP", false}, {"TIP ", false},
        {"0", false},  {"", false}, {"   ", false}, {"0AB", false}, {"T1P", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLetterCode(QString::fromLatin1(c.text)), c.capitals) << '"' << c.text << '"';
    }
}

TEST(TicketReaders, BreaksAreCountedAsCrLf)
{
    EXPECT_EQ(normalizeBreaks(QStringLiteral("a\nb\r\nc\rd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
    EXPECT_EQ(normalizeBreaks(QStringLiteral("\uFEFFa\n\n")), QStringLiteral("a\r\n\r\n"));
    EXPECT_EQ(normalizeBreaks(QStringLiteral("\r\r\n")), QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(splitLines(QStringLiteral("a\nb\r\n\r\nc")), (QStringList{"a", "b", "", "c"}));
    EXPECT_EQ(splitLines(QStringLiteral("a\r\n")), QStringList{"a"});
    EXPECT_EQ(splitLines(QString()), QStringList());
}

} // namespace
