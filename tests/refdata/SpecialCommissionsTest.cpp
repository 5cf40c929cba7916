// The special commissions of customers and vendors over a real company
// database: the checks of each save in order, the refusal of a second rate
// for the same key, the audit rows, deletes and the customers an operator
// below level 2 may pick.
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "refdata/SpecialCommission.h"
#include "refdata/core/SpecialCommissions.h"
#include "refdata/vendorsSpecialCommission.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace {

// Drives the two commission forms against a database that is reset and seeded before each test,
// and judges them by the message boxes they raise, the rows left in spcomm and vendorspcomm, and
// the audit rows. The form tests fill the boxes, call the click handlers directly and then read
// the tables back as joined text. Within a test the steps build on one another, since a refused
// save keeps the fields and the next step adds to them. The last test opens no form and checks the
// percent parser together with the text made from its result.
const QString kBadCarrier = QStringLiteral("ادخال غير صحيح للشركة الناقلة");
const QString kNoParty = QStringLiteral("يجب ادخال اسم الجهة");
const QString kBadCommission = QStringLiteral("يجب تحديد قيمة العمولةالخاصة بصورة صحيحة");
const QString kNoStatus = QStringLiteral("يجب تحديد حالة التذاكر");
const QString kNoType = QStringLiteral("يجب تحديد نوع التذكرة بصورة صحيحة");
const QString kDuplicate = QStringLiteral("تم تحديد عمولة خاصة لنفس الجهة على نفس الخطوط");
const QString kSaved = QStringLiteral("تم تحديد عمولة خاصة لهذه الجهة بنجاح");

// Each seeded table holds two ordinary rows and one that a list may have to leave out: vendor 30
// is inactive, agency 40 is not a customer and airline 999 has status 0. A list count of 2 or 3
// therefore tells whether the form filtered that row.
class SpecialCommissionsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("spc")); }

    void SetUp() override
    {
        // The reset comes before the seeds because their codes are fixed and the tests compare
        // whole tables, so rows of an earlier test would spoil both.
        db->reset();
        exec(QString::fromUtf8(
            "insert into vendors (code, vendorName, GLaccno, officecomm, agentcomm, inactive) values"
            " (10, 'الافريقية', '2110010', 7, 3.5, 0), (20, 'البراق', '2110020', 5, 2, 0),"
            " (30, 'متوقف', '2110030', 1, 1, 1)"));
        // `agency` holds the customer's name, `name` its representative: the
        // form must list and store the former.
        exec(QString::fromUtf8("insert into agencies (agencyid, agency, name, GenAccNo, isnotclient) values"
                               " ('5', 'وكالة النور', 'سالم', '1210005', 0), ('12', 'وكالة الأمل', 'علي', '1210012', 0),"
                               " ('40', 'جهة داخلية', 'خالد', '1210040', 1)"));
        exec(QString::fromUtf8("insert into airlines (CompID, code, name, status) values"
                               " (148, 'LN', 'الليبية', 1), (831, 'YL', 'ليبيا للطيران', 1),"
                               " (999, 'XX', 'متوقفة', 0)"));
        // Level 4 is the default here. A test of a lower level has to set it again before it opens
        // the form, as the party list is checked straight after opening.
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The forms go before the base fixture is torn down, so that none still holds this test's
        // lists when the next test opens its own.
        deleteForms(SpecialCommission, vendorsSpecialCommission);
        FormTest::TearDown();
    }

    // ASSERT_GE leaves this helper and not the calling test, so after a missing entry the test
    // goes on with the box unchanged and may report further failures.
    static void pick(QComboBox* box, const QString& text)
    {
        // findText compares the whole text by default, so "5" cannot settle on a longer entry that
        // merely contains it.
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    static QStringList customerRows()
    {
        return rows("select Vglaccno, Agencygl, Airlineid, AgencyID, AgencyName, AgencyComm from spcomm"
                    " order by Vglaccno, Agencygl");
    }
    // vendorid holds the vendor's ledger account, not the code: picking vendor 20 stores 2110020.
    // The order uses the four columns that make up the key of a vendor rate, so no two rows tie.
    static QStringList vendorRows()
    {
        return rows("select Airlineid, vendorid, VendorComm, tktype, tktStatus from vendorspcomm"
                    " order by Airlineid, vendorid, tktype, tktStatus");
    }
};

// Saves after each single change, so that every attempt stops at the first check still unmet. That
// proves the order of the checks as well as their messages.
TEST_F(SpecialCommissionsTest, CustomerSaveChecksInOrderAndRefusesASecondRate)
{
    TSpecialCommission* f = open(SpecialCommission);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("عمولات خاصة للعملاء"));
    EXPECT_EQ(f->T444->count(), 2);  // active vendors only
    EXPECT_EQ(f->EE1->count(), 3);   // level 4 sees every party

    // One attempt to save: what `fill` adds to the state left by the steps before, the single
    // message expected, and the widget that must hold the focus afterwards.
    struct Step {
        const char* what;
        std::function<void()> fill;
        QString message;
        QWidget* focus;
    };
    // The order of the steps matters. "no customer" already has vendor 10, and "no commission" has
    // the vendor and customer 12, so in each step just the field under test is wrong.
    const std::vector<Step> steps{
        {"no vendor", [] {}, kBadCarrier, f->T444},
        {"no customer", [&] { pick(f->T444, "10"); }, kNoParty, f->EE1},
        {"no commission", [&] { pick(f->EE2, QStringLiteral("وكالة الأمل")); }, kBadCommission, f->Edit1},
        // Text that does not read as a number is refused, not raised.
        {"not a number", [&] { f->Edit1->setText("1.2.3"); }, kBadCommission, f->Edit1},
        {"only a point", [&] { f->Edit1->setText("."); }, kBadCommission, f->Edit1},
    };
    for (const Step& s : steps) {
        boxes->clear();
        s.fill();
        // The focus is moved away first. Three steps in a row expect Edit1, and without this the
        // later ones would pass on the focus left by the one before.
        f->B2->setFocus();
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{s.message}) << s.what;
        EXPECT_TRUE(s.focus->hasFocus()) << s.what;
        EXPECT_TRUE(customerRows().isEmpty()) << s.what;
    }
    // The picked vendor's own rates show beside it.
    EXPECT_EQ(f->E1->text(), "7.000");
    EXPECT_EQ(f->E2->text(), "3.500");
    // The customer was picked by name in EE2, and EE1 has followed with the number.
    EXPECT_EQ(f->EE1->currentText(), "12");

    boxes->clear();
    f->Edit1->setText("2.5");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    // The row carries the account and the code of both sides: 2110010 and 10 for the vendor,
    // 1210012 and 12 for the customer. The rate reads back with three decimals, while the audit
    // row below gives it as 2.5%.
    EXPECT_EQ(customerRows(), QStringList{QStringLiteral("2110010|1210012|10|12|وكالة الأمل|2.500")});
    EXPECT_EQ(auditRows(),
              QStringList{QStringLiteral("عمولة خاصة|12 وكالة الأمل|10 الافريقية|2.5%|0")});
    EXPECT_EQ(f->T444->currentIndex(), -1);
    EXPECT_TRUE(f->Edit1->text().isEmpty());
    EXPECT_TRUE(f->T444->hasFocus());
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);

    // The same customer on the same vendor again, at another rate: refused.
    boxes->clear();
    pick(f->T444, "10");
    pick(f->EE1, "12");
    f->Edit1->setText("4");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kDuplicate});
    EXPECT_EQ(customerRows().size(), 1);
    // A refused save must leave no audit row either, so the one row is still that of the first
    // save.
    EXPECT_EQ(auditRows().size(), 1);

    // Another vendor for the same customer is a rate of its own.
    boxes->clear();
    // Only the vendor is picked anew. Customer 12 and the rate 4 are still in the form from the
    // refused save, which therefore must not clear them.
    pick(f->T444, "20");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(customerRows().size(), 2);

    // The rows of one customer, then all again.
    pick(f->EE1, "5");
    // Customer 5 has no rate, so the grid is empty. With no customer picked, both rates of
    // customer 12 come back.
    f->SpeedButton1Click();
    EXPECT_TRUE(f->DBGrid1->isEmpty());
    f->EE1->setCurrentIndex(-1);
    f->SpeedButton1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);

    {
        // The recorder has to exist before the click, because the list's output is taken from it
        // right after.
        vrep::OutputRecorder printed;
        f->BitBtn2Click();
        ASSERT_EQ(printed.outputs().size(), 1);
        EXPECT_EQ(printed.outputs()[0].title, QStringLiteral("قائمة باسماء الجهات التي تتمتع بعمولة خاصة"));
    }
}

TEST_F(SpecialCommissionsTest, CustomerRateDeletedAfterItsAuditRowThenSavedAgain)
{
    TSpecialCommission* f = open(SpecialCommission);
    pick(f->T444, "10");
    pick(f->EE1, "5");
    f->Edit1->setText("3");
    f->B1Click();
    // The save wrote an audit row of its own. Clearing it leaves the row of the delete as the only
    // one to compare below.
    exec("delete from traceop");
    boxes->clear();

    f->DBGrid1->setCurrentRow(0);
    // The answer is set before the double click because the question is asked and answered within
    // that call.
    boxes->answer(vui::mrNo);
    f->DBGrid1DblClick();
    EXPECT_EQ(customerRows().size(), 1);
    boxes->answer(vui::mrYes);
    // After a No the row is still the current one, so the second double click asks about the same
    // rate.
    f->DBGrid1DblClick();
    EXPECT_TRUE(customerRows().isEmpty());
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("حذف عمولة خاصة |5-وكالة النور|10|3%|0")});
    EXPECT_TRUE(f->DBGrid1->isEmpty());

    // Once deleted, the pair can have a new rate.
    boxes->clear();
    pick(f->T444, "10");
    pick(f->EE1, "5");
    f->Edit1->setText("4.25");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(customerRows(), QStringList{QStringLiteral("2110010|1210005|10|5|وكالة النور|4.250")});
}

TEST_F(SpecialCommissionsTest, OperatorsBelowLevelTwoCannotPickPartiesThatAreNotCustomers)
{
    // Agency 40 is marked as not a customer, so two of the three seeded parties remain at this
    // level.
    MF->OperatorLevel = 1;
    TSpecialCommission* f = open(SpecialCommission);
    EXPECT_EQ(f->EE1->count(), 2);
    EXPECT_EQ(f->EE1->findText("40"), -1);
}

TEST_F(SpecialCommissionsTest, VendorSaveChecksInOrderAndKeepsOneRatePerStatus)
{
    TvendorsSpecialCommission* f = open(vendorsSpecialCommission);
    EXPECT_EQ(f->windowTitle(), QStringLiteral(" عمولات خاصة من المزودين"));
    EXPECT_EQ(f->T1->count(), 2);  // active airlines only
    // The issue type starts preset and the status empty, so the steps below can reach the status
    // check but not the type check. The latter is tried after the first save has emptied the type.
    EXPECT_EQ(f->cbbtktype->currentText(), QStringLiteral("دولية"));
    EXPECT_EQ(f->cbbstatus->currentIndex(), -1);

    struct Step {
        const char* what;
        std::function<void()> fill;
        QString message;
        QWidget* focus;
    };
    const std::vector<Step> steps{
        {"no airline", [] {}, kBadCarrier, f->T1},
        {"no vendor", [&] { pick(f->T2, QStringLiteral("الليبية")); }, kNoParty, f->EE1},
        {"no commission", [&] { pick(f->EE1, "20"); }, kBadCommission, f->Edit1},
        {"not a number", [&] { f->Edit1->setText("5.."); }, kBadCommission, f->Edit1},
        {"no status", [&] { f->Edit1->setText("6"); }, kNoStatus, f->cbbstatus},
    };
    for (const Step& s : steps) {
        boxes->clear();
        s.fill();
        f->B2->setFocus();
        f->B1Click();
        EXPECT_EQ(boxes->texts(), QStringList{s.message}) << s.what;
        EXPECT_TRUE(s.focus->hasFocus()) << s.what;
        EXPECT_TRUE(vendorRows().isEmpty()) << s.what;
    }
    // The airline was picked by name in T2, and T1 has followed with its number.
    EXPECT_EQ(f->T1->currentText(), "148");

    boxes->clear();
    pick(f->cbbstatus, "NW");
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{kSaved});
    EXPECT_EQ(vendorRows(), QStringList{"148|2110020|6.000|0|NW"});
    // Saving a vendor rate writes no audit row, unlike a customer rate; the delete at the end
    // does.
    EXPECT_TRUE(auditRows().isEmpty());
    // Status and issue type are empty after a save: the next needs both.
    EXPECT_EQ(f->cbbstatus->currentIndex(), -1);
    EXPECT_EQ(f->cbbtktype->currentIndex(), -1);
    EXPECT_TRUE(f->T1->hasFocus());

    // Fills the form again from the start and returns the messages of that save. `tktype` is an
    // index in cbbtktype and also the value stored, so index 1 is read back as tktype 1, and -1
    // means no type is picked.
    auto save = [&](const char* status, int tktype, const char* commission) {
        boxes->clear();
        pick(f->T1, "148");
        pick(f->EE1, "20");
        f->Edit1->setText(QString::fromLatin1(commission));
        if (status)
            pick(f->cbbstatus, QString::fromLatin1(status));
        f->cbbtktype->setCurrentIndex(tktype);
        f->B1Click();
        return boxes->texts();
    };
    EXPECT_EQ(save("VO", -1, "1"), QStringList{kNoType});
    // The same airline, vendor, type and status again: refused at any rate.
    EXPECT_EQ(save("NW", 0, "9"), QStringList{kDuplicate});
    // One rate per status and issue type.
    for (const char* status : {"VO", "EX", "RF"})
        EXPECT_EQ(save(status, 0, "2"), QStringList{kSaved}) << status;
    // Differs from the first rate in the issue type alone. The five rows are then NW, VO, EX and
    // RF of type 0, and NW of type 1.
    EXPECT_EQ(save("NW", 1, "3"), QStringList{kSaved});
    EXPECT_EQ(vendorRows().size(), 5);

    // The grid names the vendor and the issue type.
    const int row = vtest::rowOf(f->DBGrid1, "tktype", "1");
    ASSERT_GE(row, 0);
    EXPECT_EQ(f->DBGrid1->value(row, "vendorName").toString(), QStringLiteral("البراق"));
    EXPECT_EQ(f->DBGrid1->value(row, "issue").toString(), "Domestic");

    // Deleting writes its audit row and removes that rate only.
    f->DBGrid1->setCurrentRow(row);
    boxes->answer(vui::mrYes);
    f->DBGrid1DblClick();
    // All five rates share airline and vendor, and two share the status NW, so a delete that left
    // the type out of its condition would take more than one row.
    EXPECT_EQ(vendorRows().size(), 4);
    EXPECT_EQ(count("select count(*) from vendorspcomm where tktype = 1"), 0);
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("حذف عمولة خاصة من مزود|2110020|148|3%|0")});

    // The routine refuses what the form would not send.
    EXPECT_THROW(spcomm::addVendor(MF->context(), {148, 2110020, money::Amount::fromInt(1), 0, "XX"}),
                 std::invalid_argument);
}

TEST_F(SpecialCommissionsTest, PercentagesAreReadExactly)
{
    struct Case {
        const char* text;
        const char* stored;  // empty: refused
    };
    for (const Case& c : {Case{"2.5", "2.5"}, Case{"10", "10"}, Case{".75", "0.75"}, Case{"3.", "3"},
                          Case{"0.1235", "0.124"}, Case{"", ""}, Case{".", ""}, Case{"1.2.3", ""},
                          Case{"-1", ""}, Case{"1e3", ""}, Case{"abc", ""}, Case{"999999.5", "999999.5"},
                          Case{"1234567", ""}}) {
        const auto parsed = spcomm::parsePercent(QString::fromLatin1(c.text));
        // A terminator as the first character means the text in `stored` is empty, which marks a
        // refused input.
        if (*c.stored == 0) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        // The value is dereferenced in the next line, so a failed parse has to end the test here.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(spcomm::percentText(*parsed), QString::fromLatin1(c.stored) + "%") << c.text;
    }
}

} // namespace
