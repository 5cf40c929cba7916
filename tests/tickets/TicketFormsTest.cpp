// The ticket windows over real databases: the TR reprint of a registered
// service (its page read back, a number not registered, leading zeros), the
// request form from its boxes to a saved, printed and cleared request, and
// the list of TR printouts with its print; each opened from its menu item,
// with the refund request windows, the ticket lookup in the invoices and the
// two carrier reports.
#include "tickets/CommDescripency.h"
#include "tickets/RFReport1.h"
#include "tickets/Refundrequest.h"
#include "tickets/Salesrep4x.h"
#include "tickets/Searchtktinv.h"
#include "tickets/TRList.h"
#include "tickets/TR_reprint.h"
#include "tickets/TicketRequest.h"

#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

// Drives the ticket windows by setting their boxes and calling their handlers, then checks four
// results: the grid, the database rows, the recorded message boxes and the text of the recorded
// PDF output. The suite seeds the customers, vendor, airline and cities once. Each test then
// starts from those rows, adds its own services or printouts, and opens the window through its
// global pointer. Message texts build up in boxes, so a test clears them before the step it wants
// to judge. An OutputRecorder has to exist before the step that prints.
class TicketFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("tkf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'ALFA', '1201012', 0), ('13', 'شركة النخيل', '1201013', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (148, 'XYZ AIR', '2101005')"));
        exec(QStringLiteral("INSERT INTO airlines (CompID, code, name) VALUES (148, 'LN', 'LIBYAN WINGS')"));
        exec(QStringLiteral("INSERT INTO cities (code, name) VALUES ('IST', 'Istanbul'), ('TIP', 'Tripoli')"));
        // Has to follow the inserts above: the tests rely on these parties after the reset() that
        // runs before each of them.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // Request lines not yet saved live in this table and outlast their window, so a leftover
        // line would show up in the next test's request form. It is dropped before any window
        // opens.
        exec(QStringLiteral("DROP TABLE IF EXISTS temptktrequest01"));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Tests end with their windows still open, so the windows are deleted here, before the
        // base fixture is torn down.
        deleteForms(TR_reprint, TicketRequest, TRList, Refundrequest, RFReport1, Searchtktinv, Salesrep4x,
                    CommDescripency);
        FormTest::TearDown();
    }

    // TR 58: a ticket of customer 12 bought from vendor 148.
    static void registerTr58()
    {
        // The two account numbers tie the service to its parties: 1201012 is ALFA's GenAccNo and
        // 2101005 is XYZ AIR's GLaccno. The reprint shows both names, though this row holds
        // neither.
        exec(QStringLiteral(
            "INSERT INTO foreigntrans (tr, carrier, docno, xdate, Paxname, clientdue, vendglaccno, clientglaccno,"
            " usersign, description, remarks, srvscode, status) VALUES (58, '148', '2400123456', '2025-03-10',"
            " 'DOE/JOHN MR', 1800.000, '2101005', '1201012', 'AH', 'TIP-IST-TIP', 'عائلة', '1', 'NW')"));
    }

    // Selects by index, so the box's change signal fires and the window can bring the row's other
    // lists along. Choosing the item already selected emits nothing.
    static void pick(QComboBox* box, const QString& text)
    {
        box->setCurrentIndex(box->findText(text));
        // findText gives -1 for an unknown text, which would merely empty the box. The assertion
        // reports that, but it returns from this helper only and the calling test carries on.
        ASSERT_GE(box->currentIndex(), 0) << text.toStdString();
    }
};

TEST_F(TicketFormsTest, TrReprintShowsTheServiceWithItsPartiesAndAccounts)
{
    registerTr58();
    TTR_reprint* f = open(TR_reprint);
    EXPECT_TRUE(f->RB2->isChecked());
    EXPECT_FALSE(f->RB1->isVisible());
    // Created before the click, because it is what collects the preview the button produces.
    vrep::OutputRecorder shown;
    // Typed with leading zeros, the number finds the same service.
    f->L1->setText(QStringLiteral("000058"));
    f->B3->click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    ASSERT_EQ(shown.outputs().size(), 1);
    EXPECT_EQ(shown.outputs()[0].kind, vrep::Output::Preview);
    EXPECT_EQ(shown.outputs()[0].pageCount, 1);
    const QString text = vtest::pdfText(shown.outputs()[0].pdfPath);
    // The reprint writes a party as code, name and account, whereas the request form's printout
    // further down writes account and name.
    EXPECT_TRUE(text.contains(QStringLiteral("12 - ALFA - 1201012"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("148 - XYZ AIR - 2101005"))) << text.toStdString();
    for (const char* value : {"DOE/JOHN MR", "2400123456", "TIP-IST-TIP", "Beneficiary", "Doc No", "000058"})
        EXPECT_TRUE(text.contains(QLatin1String(value))) << value;
}

TEST_F(TicketFormsTest, TrReprintOfANumberNotRegisteredSaysSo)
{
    registerTr58();
    // A service whose customer left the customers' list is not found.
    exec(QStringLiteral("UPDATE foreigntrans SET clientglaccno = '1209999'"));
    TTR_reprint* f = open(TR_reprint);
    vrep::OutputRecorder shown;
    // Both numbers get the same answer for different reasons: 58 is registered but its customer
    // account matches no agency any more, and 59 was never registered.
    for (const char* typed : {"58", "59"}) {
        boxes->clear();
        f->L1->setText(QLatin1String(typed));
        f->B3Click();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد طلب اصدار بهذا الرقم في تسجيل الخدمة")}) << typed;
    }
    // Nothing typed: nothing happens.
    boxes->clear();
    // The typing check below depends on this too: keys add to what the box holds, so "5a8" can
    // give exactly "58" only from an empty box.
    f->L1->clear();
    f->B3Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Letters cannot be typed into the number.
    QTest::keyClicks(f->L1, QStringLiteral("5a8"));
    EXPECT_EQ(f->L1->text(), "58");
    // The recorder has been alive since before the first attempt, so this covers the unknown
    // numbers and the empty box alike.
    EXPECT_TRUE(shown.outputs().isEmpty());
}

TEST_F(TicketFormsTest, RequestSavedFromItsBoxesIsPrintedTwiceAndTheFormCleared)
{
    // The request number follows the last one in extrsn: 11 here makes the form offer 12, shown
    // with six digits as 000012.
    exec(QStringLiteral("INSERT INTO extrsn (trsn) VALUES (11)"));
    TTicketRequest* f = open(TicketRequest);
    EXPECT_EQ(f->Edit1->text(), "000012");
    EXPECT_EQ(f->R[0]->currentText(), "TIP");
    EXPECT_EQ(f->T444->count(), 1);
    pick(f->ComboBox3, QStringLiteral("148"));
    // Only the vendor's code was picked; its account has followed in the twin list.
    EXPECT_EQ(f->ComboBox1->currentText(), "2101005");
    pick(f->T4, QStringLiteral("LIBYAN WINGS"));
    EXPECT_EQ(f->T444->currentText(), "148");
    pick(f->EE1, QStringLiteral("12"));
    EXPECT_EQ(f->EE0->currentText(), "1201012");
    f->Edit11->setText(QStringLiteral("ABC123"));
    // Typed in small letters, the second stop still gives a route in capitals: TIP and ist become
    // TIPIST in the grid.
    f->R[1]->setEditText(QStringLiteral("ist"));
    // Only the passenger is entered again for the second line. The vendor, carrier, customer and
    // Edit11 keep their values after a line is added.
    for (const char* pax : {"DOE/JOHN MR", "أحمد سالم"}) {
        f->Edit9->setText(QString::fromUtf8(pax));
        f->SpeedButton1Click();
    }
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("تمت الاضافة بنجاح"), QStringLiteral("تمت الاضافة بنجاح")}));
    EXPECT_TRUE(f->Edit9->text().isEmpty());
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(1, "paxname"), QStringLiteral("أحمد سالم"));
    EXPECT_EQ(f->DBGrid1->text(0, "vendor"), "XYZ AIR");
    EXPECT_EQ(f->DBGrid1->text(0, "route"), "TIPIST");

    boxes->clear();
    vrep::OutputRecorder printed;
    // One call saves the lines, prints the request and clears the form, so the checks below cover
    // the tables, the emptied form and the recorded output together.
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم حفظ طلب الاصدار بنجاح")});
    // rows() gives one string per record with its columns joined by '|'. The number is stored
    // without its padding, so 000012 reads back as 12.
    EXPECT_EQ(rows(QStringLiteral("SELECT tr, Service, paxname FROM tktrequest ORDER BY sn")),
              (QStringList{"12|Ticketing|DOE/JOHN MR", QStringLiteral("12|Ticketing|أحمد سالم")}));
    // Saving adds the used number 12 beside 11, which is why the form now offers 000013.
    EXPECT_EQ(rows(QStringLiteral("SELECT trsn FROM extrsn ORDER BY trsn")), (QStringList{"11", "12"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM temptktrequest01")), 0);
    EXPECT_EQ(f->Edit1->text(), "000013");
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    EXPECT_TRUE(f->GentrXX.isEmpty());
    // Two copies straight to the printer, with the request's parties.
    ASSERT_EQ(printed.outputs().size(), 2);
    for (const vrep::Output& o : printed.outputs())
        EXPECT_EQ(o.kind, vrep::Output::Print);
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    for (const char* value : {"Ticket Issue Request", "000012", "1201012 - ALFA", "2101005 - XYZ AIR",
                              "148 - LIBYAN WINGS", "DOE/JOHN MR", "ABC123", "TIPIST"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(value))) << value << "\n" << text.toStdString();

    // Saving again finds nothing to save.
    boxes->clear();
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لم يتم اضافة اي تذكرة")});
}

TEST_F(TicketFormsTest, RequestLinesLeftOnAWorkstationComeBackAndARequestReloads)
{
    // extrsn is empty in this test, so the request gets number 1. The query for tr = 1 and the
    // reload further down count on that.
    TTicketRequest* f = open(TicketRequest);
    // The rows are picked from their account and code lists here, the opposite side from the test
    // above.
    pick(f->ComboBox1, QStringLiteral("2101005"));
    pick(f->T444, QStringLiteral("148"));
    pick(f->EE0, QStringLiteral("1201012"));
    f->Edit11->setText(QStringLiteral("ABC123"));
    f->Edit9->setText(QStringLiteral("DOE/JOHN MR"));
    f->SpeedButton1Click();
    // A second customer is refused while the line is there.
    pick(f->EE0, QStringLiteral("1201013"));
    f->Edit9->setText(QStringLiteral("SMITH/ANN MRS"));
    boxes->clear();
    // The refused passenger must not be added either; the single row found after reopening shows
    // that.
    f->SpeedButton1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يمكن انشاء طلب اصدار لزبائن  مختلفين")});
    f->Close();
    // Stops the test unless the old window is really gone. Otherwise the line seen next could come
    // from the window's memory and not from the database.
    ASSERT_TRUE(vtest::freed(TicketRequest));

    f = open(TicketRequest);
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, "paxname"), "DOE/JOHN MR");
    // Saves straight after reopening, with no box filled again: the restored line is enough for a
    // complete request.
    f->B1Click();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tktrequest WHERE tr = 1")), 1);

    // Reloaded by its number: the lines and the printout's parties.
    f->Edit1->setText(QStringLiteral("1"));
    // Called directly because setText moves no focus. It pads the typed 1 to 000001.
    f->Edit1Exit();
    EXPECT_EQ(f->Edit1->text(), "000001");
    f->SpeedButton2Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->GentrXX, "000001");
    // These texts head the printout. The new window picked no party, so they are filled from the
    // saved request.
    EXPECT_EQ(f->GenClientx, "1201012 - ALFA");
    EXPECT_EQ(f->Genvendorx, "2101005 - XYZ AIR");
    EXPECT_EQ(f->Gencarrierx, "148 - LIBYAN WINGS");
    boxes->clear();
    // No request 9 was saved, so the lookup ends in a message.
    f->Edit1->setText(QStringLiteral("000009"));
    f->SpeedButton2Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد طلب اصدار بهذا الرقم")});
}

// Printing lines not saved yet keeps them for their save; a double-click
// removes one line after asking; "Clear" empties the request.
TEST_F(TicketFormsTest, RequestPrintedBeforeItsSaveKeepsItsLines)
{
    TTicketRequest* f = open(TicketRequest);
    pick(f->ComboBox1, QStringLiteral("2101005"));
    pick(f->T444, QStringLiteral("148"));
    pick(f->EE0, QStringLiteral("1201012"));
    f->Edit11->setText(QStringLiteral("ABC123"));
    for (const char* pax : {"DOE/JOHN MR", "SMITH/ANN MRS"}) {
        f->Edit9->setText(QLatin1String(pax));
        f->SpeedButton1Click();
    }
    vrep::OutputRecorder printed;
    // Prints the same two copies as a save does, but the lines stay in the grid and in the work
    // table.
    f->BitBtn2Click();
    EXPECT_EQ(printed.outputs().size(), 2);
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM temptktrequest01")), 2);

    boxes->clear();
    // The answer is set before the double-click, since the question is asked and answered inside
    // the handler.
    boxes->answer(vui::mrNo);
    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    // The current row is still 0 after the refusal, so this second double-click removes DOE/JOHN
    // MR and leaves SMITH/ANN MRS.
    boxes->answer(vui::mrYes);
    f->DBGrid1DblClick();
    // The question appears twice because boxes is not cleared between the refused and the accepted
    // attempt.
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلا في اجراء عملية التعديل لهذا البيان"),
                                           QStringLiteral("هل ترغب فعلا في اجراء عملية التعديل لهذا البيان")}));
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, "paxname"), "SMITH/ANN MRS");

    f->BitBtn1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM temptktrequest01")), 0);
    EXPECT_TRUE(f->ComboBox1->currentText().isEmpty());
    EXPECT_TRUE(f->R[0]->currentText().isEmpty());
    // Nothing was saved, so number 1 has not been used up and is offered again.
    EXPECT_EQ(f->Edit1->text(), "000001");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tktrequest")), 0);
}

TEST_F(TicketFormsTest, TrListCountsTheTicketsOfEachPrintout)
{
    // The day the window opens on: the server's day once logged in, else the
    // workstation's (the two differ late in the evening, UTC+2 against UTC).
    const QDate today = reportui::today();
    const QString d = today.toString(Qt::ISODate);
    // Three tickets with the same printout number 7 have to come out as one row with a count of 3.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO trlist (xdate, trno, servtype, usersign, vendor, customer) VALUES "
                            "('%1', 7, 'TKT', 'AH', 'XYZ AIR', 'ALFA')").arg(d));
    // Number 8 is dated the day before, so the dates the window opens with must leave it out.
    exec(QStringLiteral("INSERT INTO trlist (xdate, trno, servtype, usersign, vendor, customer) VALUES "
                        "('%1', 8, 'TKT', 'AH', 'XYZ AIR', 'ALFA')").arg(today.addDays(-1).toString(Qt::ISODate)));
    TTRList* f = open(TRList);
    EXPECT_EQ(f->DTP1->date(), today);
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, "trno"), "7");
    EXPECT_EQ(f->DBGrid1->text(0, "tktcount"), "3");
    vrep::OutputRecorder shown;
    f->B2Click();
    ASSERT_EQ(shown.outputs().size(), 1);
    const QString text = vtest::pdfText(shown.outputs()[0].pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("قائمة بارقام طلبات الاصدار"))) << text.toStdString();
    EXPECT_TRUE(text.contains(today.toString(QStringLiteral("dd/MM/yyyy")))) << text.toStdString();
    // Showing the list and printing it each leave one audit record, in that order. This is checked
    // before B1Click runs again.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation FROM traceop ORDER BY sn")),
              (QStringList{QStringLiteral("عرض"), QStringLiteral("طباعة")}));
    // A day without printouts lists nothing.
    f->DTP1->setDate(today.addDays(-5));
    // Both ends of the range move to the same day, five days back, where neither 7 nor 8 has a
    // record.
    f->DTP2->setDate(today.addDays(-5));
    f->B1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
}

TEST_F(TicketFormsTest, MenuItemsOpenTheirWindows)
{
    const struct {
        const char* item;
        // A function and not a pointer, because the window does not exist when the table is built;
        // it is read after the menu item has run.
        std::function<QWidget*()> form;
        const char* caption;
    } cases[] = {
        {"F3", [] { return TicketRequest.data(); }, "طلب اصدار تذاكر"},
        {"R22", [] { return TRList.data(); }, "كشف طلبات الاصدار"},
        {"S4", [] { return TR_reprint.data(); }, "اعادة طباعة TR"},
        {"F4", [] { return Refundrequest.data(); }, "طلب ترجيع تذاكر"},
        {"R11", [] { return RFReport1.data(); }, "كشف بطلبات الترجيع "},
        {"S3", [] { return Searchtktinv.data(); }, "بحث عن تذكرة في الفواتير"},
        {"R7", [] { return Salesrep4x.data(); }, "تقرير الافريقية والبراق"},
        {"R8", [] { return CommDescripency.data(); }, "تقرير تصحيح العمولة"},
    };
    for (const auto& c : cases) {
        auto* item = MF->findChild<QAction*>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        // A disabled QAction ignores trigger(), so the item is enabled first, whatever the
        // operator's rights made of it.
        item->setEnabled(true);
        item->trigger();
        ASSERT_NE(c.form(), nullptr) << c.item;
        // The captions are compared exactly, including the trailing space in the one for R11.
        EXPECT_EQ(c.form()->windowTitle(), QString::fromUtf8(c.caption)) << c.item;
    }
    // The refund request's item is audited as it opens.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation = 'فتح قائمة'"
                                   " AND details = 'متابعة حركة المشغلين'")),
              1);
}

} // namespace
