// The ticket-issue form over a small company: opening from its key with the
// chart's accounts in the vendor and customer lists, the parallel lists and
// their refusals, the TR counter, the route panel with a new city, the
// pricing shown, and a ticket saved through the form with its TR register
// row and its printed TR.
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/WorkedSale.h"
#include "tickets/Unitedform2.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Keeps the box's row order, so comparing two results checks the order as well as the contents. An
// empty box gives an empty list.
QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Runs the form against a small fixed company: two services, two payment types, two currencies,
// one vendor, one customer and three accounts. Tests open the form through the main menu, set
// boxes in code and call the exit and click handlers themselves, with the answers to message boxes
// queued beforehand. The form is deleted after each test, so the next one reads its lists from the
// database again.
class Unitedform2Test : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("iss2")); }

    void SetUp() override
    {
        db->reset();
        // Both tables are emptied after the reset so that the lists hold exactly the rows inserted
        // here, which the opening test compares in full.
        exec(QStringLiteral("DELETE FROM paytypes"));
        exec(QStringLiteral("DELETE FROM services"));
        // Inserted as 2 then 1, while the opening test expects 1 then 2, so the form's list does
        // not simply follow the order of insertion.
        exec(QStringLiteral("insert into paytypes (payid, payname, status) values (2, 'آجل', 1), (1, 'نقدا', 1)"));
        exec("insert into currnsz (xcurr, sn, name) values ('LYD', 1, 'dinar'), ('USD', 2, 'dollar')");
        exec("insert into exchangecurr (fcurr, tcurr, xrate) values ('USD', 'LYD', 4.800000), ('LYD', 'LYD', 1)");
        exec(QStringLiteral("insert into services (servcode, servname, catag, sn) values"
                            " (1, 'تذاكر طيران', 1, 1), (13, 'تأشيرات', 1, 2)"));
        exec(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo, maxdebit) values"
                            " ('1', 'شركة الافق', '1201001', 0)"));
        exec(QStringLiteral("insert into vendors (code, vendorName, GLaccno) values (5, 'الناقل', '2101005')"));
        // The first two numbers repeat the vendor's GLaccno and the agency's GenAccNo, which ties
        // each party to its account. The rows are not in account order, though the lists are
        // expected to be.
        exec(QStringLiteral("insert into acclist (ano, aname, acclevel) values ('2101005', 'الناقل', 6),"
                            " ('1201001', 'شركة الافق', 6), ('412011001', 'خصم مسموح به', 6)"));
        exec("insert into cities (code, name) values ('IST', 'Istanbul'), ('TIP', 'Tripoli')");
        exec("insert into operators (userid, usersign, username) values ('0002', 'MS', 'staff one')");
        // These flags live in MF and would carry over from one test to the next. The opening test
        // relies on the first one being false when it expects Edit4 to be read-only.
        MF->CanModifyxRate = false;
        MF->TRPrint = 0;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Unitedform2);
        FormTest::TearDown();
    }

    // Goes through the menu as an operator would, so both items are enabled before the click. If
    // no form appears, the failure is recorded and null is returned.
    TUnitedform2* openForm()
    {
        MF->setMenuItemEnabled("AA1", true);
        MF->setMenuItemEnabled("F2", true);
        MF->MenuItemClick("F2");
        EXPECT_NE(Unitedform2.data(), nullptr);
        return Unitedform2;
    }

    // The sale of CE1 100 and taxes 20 in LYD, customer 1201001, vendor
    // 2101005, as the operator fills it.
    static void fillSale(TUnitedform2* f)
    {
        f->CB3->setCurrentIndex(f->CB3->findText("2101005"));
        f->EE3->setCurrentIndex(f->EE3->findText("1201001"));
        f->E2->setCurrentIndex(0);
        // Setting the index in code does not leave the box, so the exit handler is run by hand
        // before the remaining boxes are filled.
        f->E2Exit();
        f->Edit3->setText("148");
        f->E3->setText("1482345678");
        f->E4->setCurrentText("NW");
        f->E5->setCurrentText("ADT");
        f->E6->setText("SALEM/ALI MR");
        f->E10->setText("X7K2LM");
        f->E9->setText("TIP-IST-TIP");
        f->Edit5->setCurrentText("MS");
        f->CE1->setText("100");
        f->CE14->setText("20");
        f->XE8->setCurrentText("LYD");
        // The LYD to LYD rate, so the amounts stay as typed. Edit4 may be read-only, but that
        // stops only typing, not setText.
        f->Edit4->setText("1.000000");
        // Must come last, since it prices what the boxes hold: 100 and 20 at rate 1 give the
        // 120.000 checked in the saving test.
        f->calOp();
    }
};

TEST_F(Unitedform2Test, OpensFromItsKeyWithTheChartInThePartyLists)
{
    TUnitedform2* f = openForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("تسجيل خدمة 2 "));
    EXPECT_EQ(items(f->CB3), (QStringList{"1201001", "2101005", "412011001"}));
    EXPECT_EQ(items(f->CB2), (QStringList{QStringLiteral("شركة الافق"), QStringLiteral("الناقل"),
                                          QStringLiteral("خصم مسموح به")}));
    EXPECT_EQ(items(f->EE3), items(f->CB3));
    EXPECT_EQ(items(f->E22), (QStringList{"1", "13"}));
    EXPECT_EQ(items(f->cbb2), (QStringList{"1", "2"}));
    // No TR number has been stored by the fixture, so the proposal starts at 1, padded to six
    // digits.
    EXPECT_EQ(f->E1->text(), "000001");
    EXPECT_EQ(f->Edit4->text(), "0.000");
    EXPECT_TRUE(f->Edit4->isReadOnly());
    EXPECT_EQ(items(f->xR[0]), (QStringList{"IST", "TIP"}));
    EXPECT_FALSE(f->PC->isVisible());
    EXPECT_FALSE(f->E3->isEnabled());

    // One index in every list of a party.
    f->EE2->setCurrentIndex(2);
    EXPECT_EQ(f->EE1->currentIndex(), 2);
    EXPECT_EQ(f->EE3->currentIndex(), 2);
    EXPECT_EQ(f->EE4->currentIndex(), 2);
    // A number that is not in the list empties the vendor's boxes.
    f->CB3->setCurrentIndex(1);
    f->CB1->setEditText("999");
    // The edited box is passed in, so the handler knows which of the vendor's lists to look the
    // text up in. Index 1 was chosen beforehand, so the -1 below comes from the refusal.
    f->vendorExit(f->CB1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا الرقم غير موجود")});
    EXPECT_EQ(f->CB3->currentIndex(), -1);
    EXPECT_TRUE(f->CB2->currentText().isEmpty());
}

TEST_F(Unitedform2Test, TheTrCounterAdvancesOnYesOnly)
{
    // Stored before the form opens, because the proposal is already there on opening: 57 gives
    // 000058.
    exec("insert into trsn (trsn) values (57)");
    TUnitedform2* f = openForm();
    ASSERT_EQ(f->E1->text(), "000058");
    boxes->answer(vui::mrNo);
    f->SpeedButton1Click();
    // After No, the proposal stands and nothing is written to the audit table.
    EXPECT_EQ(f->E1->text(), "000058");
    EXPECT_EQ(count("select count(*) from traceop"), 0);

    boxes->answer(vui::mrYes);
    f->SpeedButton1Click();
    // Yes stores the shown number 58 as used, logs it under that number and moves the proposal on
    // to 59.
    EXPECT_EQ(count("select count(*) from trsn where trsn = 58"), 1);
    EXPECT_EQ(auditRows(), QStringList{"TR|Increase TR|000058|0|0"});
    EXPECT_EQ(f->E1->text(), "000059");
}

TEST_F(Unitedform2Test, TheRoutePanelAddsACityAndGivesTheRoute)
{
    TUnitedform2* f = openForm();
    f->E2->setCurrentIndex(0);
    f->E2Exit();
    f->ShowPC();
    EXPECT_TRUE(f->PC->isVisible());
    f->xR[0]->setEditText("tip");
    // The lower-case code matches the stored TIP: the only question recorded below is the one for
    // the unknown code.
    f->cityExit(0);
    f->xR[1]->setEditText("xyz");
    boxes->answer(vui::mrYes);
    f->cityExit(1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا الرمز غير موجود، هل ترغب في اضافته")});
    // The new city is stored as typed, in lower case and with an empty name, whereas the route
    // text shows it in capitals.
    EXPECT_EQ(rows("select code, name from cities where code = 'xyz'"), QStringList{"xyz|"});
    f->xR[2]->setEditText("TIP");
    f->cityExit(2);
    EXPECT_EQ(f->routeText(), "TIP-XYZ-TIP");
    f->xe1->setText("10");
    f->xe4->setText("5");
    f->xe7->setText("2");
    // Confirming the panel adds its amounts, 10 + 5 + 2 = 17, carries the sum to CE14 and the
    // route to E9, and hides the panel.
    f->SpeedButton2Click();
    EXPECT_FALSE(f->PC->isVisible());
    EXPECT_EQ(f->xe6->text(), "17.000");
    EXPECT_EQ(f->CE14->text(), "17.000");
    EXPECT_EQ(f->E9->text(), "TIP-XYZ-TIP");
}

TEST_F(Unitedform2Test, ThePricingShown)
{
    TUnitedform2* f = openForm();
    f->E4->setCurrentText("RF");
    f->CE1->setText("100");
    f->CE14->setText("20");
    f->CE2->setText("5");
    f->CE13->setText("7");
    f->CE13Btn->click();
    f->AMZ->setText("3");
    f->CE4->setText("10");
    f->CE5->setText("2");
    f->CE5Btn->click();
    f->Edit4->setText("1.000000");
    f->calOp();
    // With a fare of 100, a percentage and an amount give the same figure: 7 % of 100 and a plain
    // 7 both make 7.000.
    EXPECT_EQ(f->CE33->text(), "7.000");
    EXPECT_EQ(f->CE3->text(), "121.000");
    EXPECT_EQ(f->CE6->text(), "116.000");
    // The fare and taxes typed negative, as the money going back: the same refund.
    f->CE1->setText("-100");
    f->CE14->setText("-20");
    f->calOp();
    EXPECT_EQ(f->CE3->text(), "121.000");
    EXPECT_EQ(f->CE6->text(), "116.000");
    // A box that is no number is refused before anything is computed.
    f->CE1->setText("1.2.3");
    // A marker that any computed figure would overwrite. Finding it afterwards shows that the
    // refusal came before the first result was written.
    f->CE3->setText("x");
    f->calOp();
    EXPECT_EQ(f->CE3->text(), "x");
    // The count covers the whole test, so the two earlier pricings must have passed without a
    // message.
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains("1.2.3"));
}

TEST_F(Unitedform2Test, ATicketSavedThroughTheFormWithItsTr)
{
    // Turns on the question about printing the TR, which the save asks before it offers the next
    // ticket.
    MF->TRPrint = 1;
    TUnitedform2* f = openForm();
    fillSale(f);
    EXPECT_EQ(f->CE17->text(), "120.000");
    // Another workstation takes the shown number meanwhile: the save draws
    // its own, and the register and the printout carry it.
    exec("insert into trsn (trsn) values (1)");
    // The form still shows 000001, but 1 is now taken, so the save must use 2 and the cleared form
    // must then propose 3.
    vrep::OutputRecorder printed;
    boxes->answer(vui::mrYes);  // print the TR
    boxes->answer(vui::mrNo);   // no next service: the form is cleared
    f->B1Click();
    // Comparing the whole list also fixes the order of the questions, on which the queued answers
    // depend: Yes belongs to the printing and No to the next ticket.
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب في طباعة طلب الاصدار"),
                                           QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات")}));
    EXPECT_EQ(rows("select tr, clientglaccno, vendglaccno from foreigntrans"), QStringList{"2|1201001|2101005"});
    // The customer was chosen by account 1201001, and both rows carry 1, the agencyid of the
    // agency with that account.
    EXPECT_EQ(rows("select custid, total from cashier"), QStringList{"1|120.0000"});
    EXPECT_EQ(rows("select agentid, Debit from agentmove"), QStringList{"1|120.0000"});
    EXPECT_EQ(rows("select trno, usersign, vendor, customer, servcode from trlist"),
              QStringList{"2|MS|2101005|1201001|1"});
    ASSERT_EQ(printed.outputs().size(), 1);
    // Text taken from a PDF can have spaces inside a number, so they are removed before searching.
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains("000002")) << text.toStdString();
    EXPECT_TRUE(text.contains("148-1482345678")) << text.toStdString();
    // Cleared for the next ticket, with a new proposal.
    EXPECT_TRUE(f->E3->text().isEmpty());
    EXPECT_EQ(f->E1->text(), "000003");
    EXPECT_TRUE(f->B1->isEnabled());
}

TEST_F(Unitedform2Test, TheNextTicketOfTheSameCustomer)
{
    TUnitedform2* f = openForm();
    fillSale(f);
    // TRPrint is 0 here, so nothing is asked about printing and this one Yes accepts the offer of
    // a next ticket with the same data.
    boxes->answer(vui::mrYes);
    f->B1Click();
    // The document number moves on by one, from 1482345678 to 1482345679. E6 is emptied, while the
    // customer's account stays selected.
    EXPECT_EQ(f->E3->text(), "1482345679");
    EXPECT_TRUE(f->E6->text().isEmpty());
    EXPECT_EQ(f->EE3->currentText(), "1201001");
    // The register row is written even though no TR was printed, and preparing the next ticket
    // adds no second one.
    EXPECT_EQ(count("select count(*) from trlist"), 1);
}

} // namespace
