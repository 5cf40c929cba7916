// The claim windows over real databases: the claim of services (a
// customer's lines shown, put on the claim with their total, saved with the
// claimed marks on that customer's rows only, loaded again and printed as a
// letter with the total in words, exported), the claim of invoices (the
// three totals, a save, and a modification under the loaded number while
// the number box shows another claim's), and the list of the claims of
// invoices with its print.
#include "settlements/Comp_InvRequest.h"
#include "settlements/Comp_Request.h"
#include "settlements/InvReqList.h"

#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace {

// The suite inserts the customers and the currency once and calls keepRows(). SetUp() then resets
// the database and adds the ledger and invoice rows on top, so a test may change marks and claims
// without the next one seeing it. Rows needed by a single test are inserted in its own body.
class ClaimFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("clmf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('15', 'شركة الواحة', '1130015', 0), ('16', 'شركة النخيل', '1130016', 0)"));
        // The table is emptied first so that the dinar, with three decimals, is the one currency
        // left. Expected texts such as 60.000 and the total in words rest on this row.
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        MF->OperatorLevel = 4;
        FormTest::SetUp();
        // No test here sets a period on its form, so the rows carry the server's current day. A
        // fixed date would in time fall outside a period that ends today.
        const QString today = MF->context().serverNow().date().toString(Qt::ISODate);
        // Customer 15 gets a debit of 100 and a credit of 40, which net to 60. The row of customer
        // 16 repeats the number 1234567890 on purpose: marking claimed lines by that number alone
        // would mark this row too, and the check of the marks after the save would fail.
        exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Docno, Status, Debit, Credit, airlineid, srvcode, "
                            "paxname, routex, xcurr) VALUES "
                            "(15, '%1', '1234567890', 'NW', 100, 0, 'TK', 1, 'ALI/MR', 'TIP-IST', 'LYD'), "
                            "(15, '%1', '1234567891', 'RF', 0, 40, 'TK', 1, 'ALI/MR', 'IST-TIP', 'LYD'), "
                            "(16, '%1', '1234567890', 'NW', 70, 0, 'TK', 1, 'OMAR/MR', 'TIP-CAI', 'LYD')")
                 .arg(today));
        // The invoice is built so that its three figures differ: amount 1000, total 1100 and 100
        // between them, which is also 10 percent of the amount. A mix-up of the three total labels
        // therefore shows.
        exec(QStringLiteral("INSERT INTO invoices (invno, custid, XDate, amount, sprcn, total) VALUES "
                            "(501, 15, '%1', 1000, 10, 1100)")
                 .arg(today));
    }
    void TearDown() override
    {
        deleteForms(Comp_Request, Comp_InvRequest, InvReqList);
        FormTest::TearDown();
    }

    // Runs a print handler while a recorder catches its output, and returns the text of the PDF
    // with the spaces taken out. Expected phrases that contain spaces must go through
    // withoutSpaces() as well, or they cannot match.
    template <class Print>
    static QString printed(Print print)
    {
        vrep::OutputRecorder out;
        print();
        // An EXPECT and an early return are used because ASSERT macros do not compile in a
        // function that returns a value. With no output the caller gets an empty string, and its
        // contains() checks fail instead of indexing an empty list.
        EXPECT_EQ(out.outputs().size(), 1);
        if (out.outputs().isEmpty())
            return {};
        return vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    }

    static void pickCustomer(QComboBox* number, const char* id)
    {
        // findText() gives -1 for a number that is not in the list, which leaves the box with no
        // customer chosen. The number must therefore be in the list already when this is called.
        number->setCurrentIndex(number->findText(QLatin1String(id)));
    }
};

TEST_F(ClaimFormsTest, AClaimOfServicesIsPreparedSavedLoadedPrintedAndExported)
{
    TComp_Request* f = open(Comp_Request);
    // No claim is stored yet, so the first free number is 1.
    EXPECT_EQ(f->E1->text(), "1");
    pickCustomer(f->CB2, "15");
    EXPECT_EQ(f->CB1->currentText(), "شركة الواحة");
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        f->DBGrid1->setCurrentRow(r);
        f->DBGrid1DblClick();
    }
    EXPECT_EQ(f->DBGrid2->rowCount(), 2);
    // The total is signed: debit 100 less credit 40 gives 60, shown with three decimals.
    EXPECT_EQ(f->Label4->text(), "60.000");
    f->Edit2->setText(QStringLiteral("السيد المدير"));
    f->resize(1100, 700);
    f->grab().save(QStringLiteral("/tmp/Comp_Request.png"));

    f->E1->setText(QStringLiteral("44"));  // replaced by the next free number
    f->B4Click();
    EXPECT_EQ(boxes->texts(), QStringList{"تم اعداد المطالبة بنجاح"});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
    EXPECT_EQ(rows(QStringLiteral("SELECT requestno, agentid, tktno FROM finalrequest ORDER BY sn")),
              (QStringList{"1|15|1234567890", "1|15|1234567891"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, requested FROM agentmove ORDER BY sn")),
              (QStringList{"15|1", "15|1", "16|0"}));
    // After the save the window is ready for a new claim, with the next number and no customer.
    // The reload below has to type 1 again for this reason.
    EXPECT_EQ(f->E1->text(), "2");
    EXPECT_EQ(f->CB1->currentText(), "");

    // Loaded again: the customer, the lines and their total; printed.
    f->E1->setText(QStringLiteral("1"));
    // Loading goes by the number in E1 and leaves it in GenOldRequestNo as well, which is what a
    // later modification goes by.
    f->B5Click();
    EXPECT_EQ(f->GenOldRequestNo, 1);
    EXPECT_EQ(f->CB2->currentText(), "15");
    EXPECT_EQ(f->Edit2->text(), "السيد المدير");
    EXPECT_EQ(f->Label4->text(), "60.000");
    const QString letter = printed([f] { f->BitBtn1Click(); });
    EXPECT_TRUE(letter.contains(vtest::withoutSpaces(QStringLiteral("مطالبة رقم")))) << letter.toStdString();
    // The letter pads the claim number to six digits, so 1 prints as 000001.
    EXPECT_TRUE(letter.contains(QStringLiteral("000001")));
    EXPECT_TRUE(letter.contains(vtest::withoutSpaces(QStringLiteral("السيد المدير / شركة الواحة"))));
    EXPECT_TRUE(letter.contains(QStringLiteral("60.000")));
    EXPECT_TRUE(letter.contains(vtest::withoutSpaces(QStringLiteral("ستون دينار")))) << letter.toStdString();

    f->ExporttoExcel1Click();
    ASSERT_EQ(f->lastExport.rows, 2);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    // The sheet is already in memory, so the file can go at once and a failed check further down
    // leaves nothing on the disk.
    QFile::remove(f->lastExport.path);
    // Lines start at sheet row 6, so the first ledger line is in row 6 and the refund in row 7.
    // The refund's credit of 40 appears there as -40.
    EXPECT_EQ(sheet.cell(6, 2).valueText(), "1234567890");
    // The day a date, the total a number.
    EXPECT_EQ(sheet.cell(7, 4).kind, vsheet::Cell::Kind::Date);
    EXPECT_EQ(sheet.cell(7, 6).kind, vsheet::Cell::Kind::Number);
    EXPECT_EQ(sheet.cell(7, 6).valueText(), "-40");

    // F8 on the ledger list leaves the mark of a line still on the claim,
    // naming the claim...
    boxes->clear();
    f->B1Click();
    f->DBGrid1->setCurrentRow(1);
    f->N2Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("الحركة 1234567891 داخلة في المطالبة رقم 1، لا يمكن الغاء "
                                                         "مطالبتها قبل رفعها من المطالبة")});
    ASSERT_FALSE(boxes->boxes().isEmpty());
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM agentmove ORDER BY sn")), (QStringList{"1", "1", "0"}));
    // ... and clears, by its key, the mark of a line the claim's
    // modification took off.
    f->E1->setText(QStringLiteral("1"));
    f->B5Click();
    ASSERT_EQ(f->DBGrid2->rowCount(), 2);
    f->DBGrid2->setCurrentRow(1);
    f->DBGrid2DblClick();
    ASSERT_EQ(f->DBGrid2->rowCount(), 1);
    // Saving the modification deletes the line from finalrequest but leaves its mark in agentmove,
    // as the next two checks show. Freeing a line thus takes two steps: off the claim first, then
    // the mark cleared with N2Click().
    f->BitBtn2Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT tktno FROM finalrequest")), QStringList{"1234567890"});
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM agentmove ORDER BY sn")), (QStringList{"1", "1", "0"}));
    boxes->clear();
    f->B1Click();
    f->DBGrid1->setCurrentRow(1);
    // The same call on the same row was refused above. It succeeds now because finalrequest no
    // longer holds 1234567891, and the mark of the line still claimed stays at 1.
    f->N2Click();
    EXPECT_EQ(boxes->texts(), QStringList{"ok"});
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM agentmove ORDER BY sn")), (QStringList{"1", "0", "0"}));
}

TEST_F(ClaimFormsTest, AClaimOfInvoicesIsModifiedUnderTheNumberLoaded)
{
    // The next number comes from invrequestsn, since invrequests itself is empty here. Six used
    // numbers make it 7.
    exec(QStringLiteral("INSERT INTO invrequestsn (Invoce_No) VALUES (1), (2), (3), (4), (5), (6)"));
    TComp_InvRequest* f = open(Comp_InvRequest);
    EXPECT_EQ(f->E1->text(), "7");
    pickCustomer(f->CB2, "15");
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    EXPECT_EQ(f->Label4->text(), "1000.000");
    EXPECT_EQ(f->Label6->text(), "100.000");
    EXPECT_EQ(f->Label7->text(), "1100.000");
    // The claim's lines at the company's places, without grouping; the
    // invoice list groups its totals.
    EXPECT_EQ(f->DBGrid2->text(0, QStringLiteral("amount")), "1000.000");
    EXPECT_EQ(f->DBGrid2->text(0, QStringLiteral("total")), "1100.000");
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("total")), "1,100.000");
    f->resize(1100, 700);
    f->grab().save(QStringLiteral("/tmp/Comp_InvRequest.png"));
    // Its workbook: the day a date, the amounts numbers.
    f->ExporttoExcel1Click();
    ASSERT_EQ(f->lastExport.rows, 1);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.cell(6, 2).kind, vsheet::Cell::Kind::Date);
    EXPECT_EQ(sheet.cell(6, 3).valueText(), "501");
    // The grid shows 1000.000, while the cell holds the bare number 1000. Only the first element
    // spells out std::pair, and the others take their type from it.
    for (const auto& [column, shown] : {std::pair{4, "1000"}, {5, "100"}, {6, "1100"}}) {
        EXPECT_EQ(sheet.cell(6, column).kind, vsheet::Cell::Kind::Number) << column;
        EXPECT_EQ(sheet.cell(6, column).valueText(), shown) << column;
    }
    f->B4Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT requestno, invoiceno, srvsmony FROM invrequests")),
              QStringList{"7|501|100.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM invoices")), QStringList{"1"});
    // Claim 9 belongs to customer 16 and is written straight to the table. It gives the
    // modification below an existing claim that it would damage if it went by the number box.
    exec(QStringLiteral("INSERT INTO invrequests (requestno, requestdate, agentid, invoiceno, amount, total) VALUES "
                        "(9, '2025-02-01', 16, 777, 5, 5)"));

    const QString letter = printed([f] { f->BitBtn4Click(); });
    EXPECT_TRUE(letter.contains(vtest::withoutSpaces(QStringLiteral("كشف بقيمة الخدمات المستحقة")))) << letter.toStdString();

    f->E1->setText(QStringLiteral("7"));
    f->B5Click();
    // The modification is about this number, so the test stops here if the load did not set it.
    ASSERT_EQ(f->GenOldRequestNo, 7);
    // The loaded claim's letter: its amounts at the company's places, not grouped.
    const QString invoicesLetter = printed([f] { f->BitBtn1Click(); });
    EXPECT_TRUE(invoicesLetter.contains(QStringLiteral("1100.000"))) << invoicesLetter.toStdString();
    EXPECT_FALSE(invoicesLetter.contains(QStringLiteral("1,100.000"))) << invoicesLetter.toStdString();
    // From here the box says 9 while GenOldRequestNo is still 7. The final check expects invoice
    // 501 under 7 and invoice 777 untouched under 9.
    f->E1->setText(QStringLiteral("9"));
    boxes->clear();
    f->BitBtn2Click();
    EXPECT_EQ(boxes->texts(), QStringList{"تم تعديل المطالبة بنجاح"});
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Warning);
    EXPECT_EQ(rows(QStringLiteral("SELECT requestno, invoiceno FROM invrequests ORDER BY requestno")),
              (QStringList{"7|501", "9|777"}));
}

TEST_F(ClaimFormsTest, TheListOfClaimsShowsAndPrintsAPeriod)
{
    const QString today = MF->context().serverNow().date().toString(Qt::ISODate);
    // Claim 3 has two invoices, 1100 and 200. Claim 4 is another customer's, and claim 5 lies in
    // 2020, outside the listed period.
    exec(QStringLiteral("INSERT INTO invrequests (requestno, requestdate, agentid, invoiceno, amount, total) VALUES "
                        "(3, '%1', 15, 501, 1000, 1100), (3, '%1', 15, 502, 200, 200), (4, '%1', 16, 9, 5, 5), "
                        "(5, '2020-01-01', 15, 1, 1, 1)")
             .arg(today));
    TInvReqList* f = open(InvReqList);
    f->b1Click();
    // Three of the four rows are in the period, and the list has one row per claim, so claims 3
    // and 4 give two.
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    f->E1->setText(QStringLiteral("15"));
    // Setting the text from code does not leave the field, so the exit handler that looks up the
    // customer's name is called by hand.
    f->E1Exit();
    EXPECT_EQ(f->E2->text(), "شركة الواحة");
    f->b1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("invcount")), "2");
    // 1100 and 200 add up to 1300 for the two invoices of claim 3.
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("total")), "1300.000");
    const QString list = printed([f] { f->BitBtn3Click(); });
    EXPECT_TRUE(list.contains(vtest::withoutSpaces(QStringLiteral("قائمة بارقام المطالبات")))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("1300.000")));
    EXPECT_FALSE(list.contains(QStringLiteral("1,300.000"))) << list.toStdString();
}

} // namespace
