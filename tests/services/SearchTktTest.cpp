// The ticket search: opened from its menu item with its audit row, a new
// window each time; the criterion buttons; the registered services found by
// each criterion (typed text only ever a value) with the ticket document
// previewed; the archive found by each criterion with the names of the row,
// the route rule and the document previewed on request.
#include "platform/report/Output.h"
#include "services/search_tkt.h"
#include "support/PdfText.h"
#include "tests/services/ModifyUnitedformFixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives the ticket search window through its menu item and checks its two modes: RR2 looks among
// the registered services and previews the ticket as soon as it is found, RB33 looks in tkthistory
// and previews only when B3 is clicked. The form tests share one database that SetUp fills again,
// and follow one path: open the form, choose a criterion, run B1Click, then read the recorded
// message boxes, the recorded outputs and the form's own boxes. Text typed into a box must come
// after its criterion is clicked. The route rule is tested at the end without a form.
class SearchTktTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("stkt")); }

    void SetUp() override
    {
        modtest::loadCompany(*db, &FormTest::exec);
        // The sign MS is the issueopid of the first archive row; the form turns it into the
        // username MONA SALEM.
        exec("insert into operators (userid, usersign, username) values ('0005', 'MS', 'MONA SALEM'),"
             " ('0001', 'AH', 'TEST OPERATOR')");
        // The two rows differ in pnr, ticket, tr and passenger, so a criterion that finds one row
        // also shows which one. Customer 12 is a client with a name, customer 13 is the one whose
        // name depends on the operator's level. The second row has an empty tox2.
        exec(QStringLiteral(
            "insert into tkthistory (agentid, airlineid, tktno, pnr, tktype, tktstatus, paxname, paxage, frx, tox1,"
            " tox2, issuedate, issueopid, remarks, tr, flightno, tktclass, flightdate, flighttime, fare, totax,"
            " grandtot) values"
            " (12, '7', '1480000000001', 'ABC123', 0, 'NW', 'SMITHSON/J MR', 'ADT', 'TIP', 'IST', 'TIP',"
            "  '2023-05-02', 'MS', 'old ticket', 55, 'LN101', 'Y', '12MAY', '0930', 500, 50.25, 550.25),"
            " (13, '7', '1480000000002', 'XYZ789', 0, 'RF', 'OMAR/K MR', 'CHD', 'BEN', 'CAI', '',"
            "  '2023-06-01', 'KM', '', 56, 'LN202', 'C', '01JUN', '1200', 300, 20, 320)"));
        // The archive test lowers the level to 1 and then 2, so it is set again before each test.
        // The four texts after it are looked for in the previewed ticket.
        MF->OperatorLevel = 4;
        MF->GencompEName = QStringLiteral("VANTORO TRAVEL");
        MF->Geniata = QStringLiteral("87654321");
        MF->GenET1 = QStringLiteral("Tripoli Office");
        MF->PrnOfficeFooter = QStringLiteral("Thank you for flying");
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Only the window that search_tkt points to now is deleted here; a test that opens a
        // second one must delete the first itself.
        deleteForms(search_tkt);
        FormTest::TearDown();
    }

    // Each call opens another window and returns the one search_tkt then points to. The check
    // inside does not stop the test, because a fatal gtest assertion cannot be used in a function
    // that returns a value; a caller may therefore get null.
    Tsearch_tkt* openForm()
    {
        MF->setMenuItemEnabled("AA3", true);
        MF->setMenuItemEnabled("S1", true);
        MF->MenuItemClick("S1");
        EXPECT_NE(search_tkt.data(), nullptr);
        return search_tkt;
    }
    // The click comes first because it enables the criterion's box and empties the one left
    // behind; the text is set directly, without key events or focus.
    static void choose(QRadioButton* criterion, QLineEdit* box, const QString& text)
    {
        criterion->click();
        box->setText(text);
    }
};

TEST_F(SearchTktTest, OpensANewWindowEachTimeAfterItsAuditRow)
{
    Tsearch_tkt* first = openForm();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("بحث عن تذكرة"));
    // A new window starts among the registered services with no criterion chosen, which the "none"
    // case of a later test relies on.
    EXPECT_TRUE(first->RR2->isChecked());
    for (QRadioButton* r : {first->CB1, first->CB2, first->CB3, first->CB4})
        EXPECT_FALSE(r->isChecked());
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("فتح قائمة|بحث عن تذكرة|0|0|0")});
    Tsearch_tkt* second = openForm();
    EXPECT_NE(first, second);
    EXPECT_EQ(auditRows().size(), 2);
    // search_tkt has moved on to the second window, so TearDown would not reach this one.
    delete first;
}

TEST_F(SearchTktTest, CriterionButtonsOpenOneBox)
{
    Tsearch_tkt* f = openForm();
    f->CB1->click();
    f->Edit1->setText("ABC");
    f->CB4->click();
    f->Edit4->setText("SMITH");
    EXPECT_TRUE(f->Edit4->isEnabled());
    EXPECT_FALSE(f->Edit1->isEnabled());
    EXPECT_TRUE(f->Edit1->text().isEmpty());
    // A mode button moves the input to the ticket number, the criterion stays.
    f->RB33->click();
    EXPECT_TRUE(f->Edit2->isEnabled());
    EXPECT_FALSE(f->Edit4->isEnabled());
    EXPECT_TRUE(f->Edit4->text().isEmpty());
    EXPECT_TRUE(f->CB4->isChecked());

    // A ticket number shorter than ten characters is refused when left.
    const struct {
        const char* text;
        // An empty box may be left, nine characters are refused and exactly ten are accepted.
        bool refused;
    } cases[] = {{"", false}, {"148123456", true}, {"1481234567", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        boxes->clear();
        f->Edit2->setText(c.text);
        // The exit handler is called directly, so the check needs no active window.
        f->Edit2Exit();
        EXPECT_EQ(boxes->texts().size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(boxes->texts().first(), QStringLiteral("يجب ادخال رقم التذكرة بصورة صحيحة"));
        }
    }
}

TEST_F(SearchTktTest, RegisteredServicesByEachCriterionPreviewTheTicket)
{
    modtest::sell(modtest::worked());
    // The tr is read back from the saved row, so the case does not depend on which number the sale
    // was given.
    const QString tr = value("select tr from foreigntrans").toString();
    Tsearch_tkt* f = openForm();
    const struct {
        const char* name;
        QRadioButton* criterion;
        QLineEdit* box;
        QString text;
        // The passenger must match in full here: "SALEM" does not find "SALEM/ALI MR", while the
        // archive matches a name from its start.
        bool found;
    } cases[] = {
        {"none", nullptr, nullptr, {}, true},
        {"pnr", f->CB1, f->Edit1, "X7K2LM", true},
        {"ticket", f->CB2, f->Edit2, "1482345678901", true},
        {"tr", f->CB3, f->Edit3, tr, true},
        {"passenger", f->CB4, f->Edit4, "SALEM/ALI MR", true},
        {"passenger prefix", f->CB4, f->Edit4, "SALEM", false},
        {"quote", f->CB1, f->Edit1, "X7K2LM' or '1'='1", false},
    };
    // The cases share one form, so "none" must stay first: any later case leaves a criterion
    // checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.criterion)
            choose(c.criterion, c.box, c.text);
        // A new recorder and cleared boxes for each case keep an earlier search's preview or
        // message from counting for this one.
        vrep::OutputRecorder printed;
        boxes->clear();
        f->B1Click();
        if (!c.found) {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لم يتم  العثور علي اي نتيجة ")});
            EXPECT_TRUE(printed.outputs().isEmpty());
            continue;
        }
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور علي عدد 1 تذاكر")});
        // Fatal, because the lines below index the first output.
        ASSERT_EQ(printed.outputs().size(), 1);
        EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Preview);
        EXPECT_EQ(printed.outputs()[0].pageCount, 1);
        const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
        // The amounts are printed with three decimals and add up: 1000.125 + 245.498 = 1245.623.
        for (const char* expected : {"VANTORO TRAVEL", "IATA 87654321", "Tripoli Office", "Ticket No #",
                                     "1482345678901", "148-LIBYAN AIRLINES", "X7K2LM", "SALEM/ALI MR", "ADT", "MS",
                                     "20/03/2025", "TIP-IST-TIP", "1000.125", "245.498", "1245.623",
                                     "Thank you for flying", "WARSAW"})
            EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
    }
    // The last two cases found nothing, yet the document still gives the issue type of the sold
    // ticket.
    EXPECT_EQ(f->document().issueType, "NW");

    // The operator who registered it is not known: no count, the preview still opens.
    exec("delete from operators");
    f->CB2->click();
    f->Edit2->setText("1482345678901");
    vrep::OutputRecorder printed;
    boxes->clear();
    f->B1Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(printed.outputs().size(), 1);
}

TEST_F(SearchTktTest, TheArchiveByEachCriterionWithItsNamesAndRoute)
{
    Tsearch_tkt* f = openForm();
    // The mode is set once and holds through all the cases; choosing a criterion does not change
    // it.
    f->RB33->click();
    const struct {
        const char* name;
        QRadioButton* criterion;
        QLineEdit* box;
        const char* text;
        // Also the number put into the expected message; 0 expects the message for no result and
        // skips the ticket check.
        int found;
        const char* ticket;  // of the first row
    } cases[] = {
        {"pnr", f->CB1, f->Edit1, "ABC123", 1, "1480000000001"},
        {"ticket", f->CB2, f->Edit2, "1480000000002", 1, "1480000000002"},
        {"tr", f->CB3, f->Edit3, "55", 1, "1480000000001"},
        {"name from its start", f->CB4, f->Edit4, "SMITH", 1, "1480000000001"},
        {"name in the middle", f->CB4, f->Edit4, "SON", 0, ""},
        {"a percent is a letter", f->CB4, f->Edit4, "%", 0, ""},
        {"quote", f->CB1, f->Edit1, "ABC123' or '1'='1", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.criterion, c.box, QString::fromLatin1(c.text));
        vrep::OutputRecorder printed;
        boxes->clear();
        f->B1Click();
        EXPECT_TRUE(printed.outputs().isEmpty());  // the archive previews on request only
        if (c.found == 0) {
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لم يتم  العثور علي اي نتيجة ")});
            continue;
        }
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور علي عدد %1 تذاكر").arg(c.found)});
        EXPECT_EQ(f->archiveBoxes.value("tktno")->text(), QLatin1String(c.ticket));
    }

    // The passenger criterion with its box emptied by the mode button: every name.
    f->CB4->click();
    // Going to the other mode and back leaves CB4 checked with Edit4 empty, and the search then
    // returns both seeded rows.
    f->RR2->click();
    f->RB33->click();
    boxes->clear();
    f->B1Click();
    EXPECT_EQ(f->archiveRowCount(), 2);

    // The first row's names and its document.
    EXPECT_EQ(f->archiveBoxes.value("paxname")->text(), "SMITHSON/J MR");
    // The row holds only codes: airlineid 7, agentid 12 and issueopid MS are shown as names.
    EXPECT_EQ(f->DBEdit5->text(), "LIBYAN AIRLINES");
    EXPECT_EQ(f->DBEdit2->text(), QStringLiteral("شركة النخيل"));
    EXPECT_EQ(f->DBEdit48->text(), "MONA SALEM");
    // Built from frx TIP, tox1 IST and tox2 TIP; the points that were not filled add nothing.
    EXPECT_EQ(f->document().route, "TIP-IST-TIP");
    vrep::OutputRecorder printed;
    f->B3->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    // The airline is printed with the row's own airlineid, 7, where the registered ticket shows
    // 148. The amounts gain a third decimal: 500 + 50.25 becomes 550.250.
    for (const char* expected : {"1480000000001", "7-LIBYAN AIRLINES", "ABC123", "SMITHSON/J MR", "LN101", "12MAY",
                                 "0930", "TIP-IST-TIP", "500.000", "50.250", "550.250"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;

    // The next row: a customer that is not a client is hidden from level 1.
    MF->OperatorLevel = 1;
    // The level is changed before the move, since the customer's name is worked out when a row is
    // shown.
    f->nbNext->click();
    EXPECT_EQ(f->archiveBoxes.value("tktno")->text(), "1480000000002");
    EXPECT_TRUE(f->DBEdit2->text().isEmpty());
    MF->OperatorLevel = 2;
    // Leaving the second row and coming back shows it afresh under level 2, where customer 13 gets
    // its general name.
    f->nbFirst->click();
    f->nbLast->click();
    EXPECT_EQ(f->DBEdit2->text(), QStringLiteral("جهة خاصة"));
}

TEST_F(SearchTktTest, AServiceWhosePartiesLeftTheListsIsStillFound)
{
    modtest::sell(modtest::worked());
    // The sale is the only row of foreigntrans, so each subquery gives a single account. A search
    // that demanded a match in agencies or vendors would lose this service.
    exec("delete from agencies where genaccno = (select clientglaccno from foreigntrans)");
    exec("delete from vendors where glaccno = (select vendglaccno from foreigntrans)");
    Tsearch_tkt* f = openForm();
    choose(f->CB2, f->Edit2, "1482345678901");
    vrep::OutputRecorder printed;
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم العثور علي عدد 1 تذاكر")});
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_TRUE(vtest::pdfText(printed.outputs()[0].pdfPath).contains(QLatin1String("1482345678901")));
}

TEST_F(SearchTktTest, ArchiveBoxesCarryCaptionsNotColumnNames)
{
    Tsearch_tkt* f = openForm();
    QStringList captions;
    for (QLabel* label : f->findChildren<QLabel*>())
        captions << label->text();
    // The list compares whole texts with their case, so the caption that begins with "TR" does not
    // count as the column name "tr".
    for (const char* column : {"agentid", "airlineid", "tktstatus", "tktno", "pnr", "tktype", "paxname", "frx", "tox1",
                               "tox10", "remarks", "opid", "tr"})
        EXPECT_FALSE(captions.contains(QLatin1String(column))) << column;
    // Each archive box has its caption beside it.
    for (QLineEdit* box : f->archiveBoxes) {
        // A label counts only when the box is its buddy and it has text; a label merely placed
        // nearby does not.
        bool captioned = false;
        for (QLabel* label : f->findChildren<QLabel*>())
            captioned = captioned || (label->buddy() == box && !label->text().isEmpty());
        EXPECT_TRUE(captioned) << box->objectName().toStdString();
    }
    EXPECT_TRUE(captions.contains(QStringLiteral("رقم التذكرة")));
    EXPECT_TRUE(captions.contains(QStringLiteral("TR طلب الاصدار")));
}

TEST(ArchiveRoute, JoinsThePointsAsTheArchiveDoes)
{
    auto points = [](std::initializer_list<const char*> given) {
        QStringList p;
        for (const char* g : given)
            p << QLatin1String(g);
        // Fills the list up to twelve points with null strings, so unused points reach the rule as
        // empty entries and not as a shorter list.
        while (p.size() < 12)
            p << QString();
        return p;
    };
    EXPECT_EQ(services::archiveRoute(points({"TIP", "IST", "TIP"})), "TIP-IST-TIP");
    // Ten empty points follow IST, and none of them may leave a trailing dash.
    EXPECT_EQ(services::archiveRoute(points({"TIP", "IST"})), "TIP-IST");
    EXPECT_EQ(services::archiveRoute(points({"BEN", "CAI"})), "BEN-CAI");
}

} // namespace
