// The sales summary and the parties' movement on screen, over real
// databases: the summary's refusals, its rows and pie, its print (with the
// pie) and workbook, the statement a double-click opens for the row's
// customer, period and currency (only with the statement's right); the
// movement of customers and of vendors with its totals, the typed
// currency's check, its print with zeros left blank and its export.
#include "reports/Daily_Accum_Trans.h"
#include "reports/Statistics_UnitedRep.h"

#include "ledger/Analysis_Acc_Move.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "statements/Comp_Rep.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives two report windows through their own click handlers over one seeded set of rows and
// compares what the grid, totals, print and workbook show. The suite seeds the parties, sales and
// movements once, and each test starts from a database reset, opens its window with March 2026 set
// and lists before reading any result. The summary adds up foreigntrans, while the movement reads
// agentmove for customers and vendorstatment for vendors, so the expected figures of the two
// windows are independent. Print and export follow the last listing, so the order of the clicks
// within a test matters.
const QDate kMarch1(2026, 3, 1), kMarch31(2026, 3, 31);

// Holds the seed and the helpers that both tests share. The expected figures are worked out by
// hand from the rows below, so changing a seeded amount, status or currency means recalculating
// them.
class SalesSummaryFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ssf"));
        // IGNORE skips a currency whose key is already in the table instead of failing the whole
        // suite.
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace, name, xcurrx) VALUES "
                            "('LYD', 1, 3, 'دينار', 'درهم'), ('USD', 2, 2, 'دولار', 'سنت')"));
        // GenAccNo is what ties a customer to its sales: foreigntrans names the customer by this
        // account, agentmove by the agencyid.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES "
                            "('15', 'شركة النور', '1130015'), ('16', 'شركة الأفق', '1130016')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorname, GLaccno) VALUES (5, 'الخطوط الليبية', 2101005), "
                            "(6, 'شركة الواحة', 2101006)"));
        // In LYD, customer 15 has 1250.5 + 40 as NW and customer 16 has only the refund of -20.
        // The USD sale of 300 is there to show that the currency filter leaves it out.
        exec(QStringLiteral("INSERT INTO foreigntrans (xdate, vendglaccno, clientglaccno, status, salecurr, salexrate, "
                            "clientdue, docno) VALUES "
                            "('2026-03-05', '2101005', '1130015', 'NW', 'LYD', 1, 1250.5, '1'), "
                            "('2026-03-06', '2101006', '1130015', 'NW', 'LYD', 1, 40, '2'), "
                            "('2026-03-07', '2101005', '1130016', 'RF', 'LYD', 1, -20, '3'), "
                            "('2026-03-07', '2101005', '1130016', 'NW', 'USD', 1, 300, '4')"));
        // The third row, a refund with RFstatus 1, must stay out of customer 15's movement. The
        // USD row has zero Debit and Credit and carries its value in amount alone.
        exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Debit, Credit, amount, xcurr, srvcode, RFstatus, "
                            "Status) VALUES (15, '2026-03-05', 100, 0, 100, 'LYD', 1, 0, 'NW'), "
                            "(15, '2026-03-06', 0, 40, -40, 'LYD', 4, 0, 'NW'), "
                            "(15, '2026-03-07', 0, 25, -25, 'LYD', 1, 1, 'RF'), "
                            "(16, '2026-03-08', 0, 0, -50, 'USD', 4, 0, 'NW')"));
        // Here vendorid holds the vendor's account number, not its code. Account 2101006 gets no
        // row, so only one vendor can be listed.
        exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Debit, Credit, xcurr, srvstype) VALUES "
                            "(2101005, '2026-03-05', 0, 500, 'LYD', 1), (2101005, '2026-03-20', 200, 0, 'LYD', 5)"));
        // Comes after all the inserts, because both tests count on these rows still being there
        // after the reset in SetUp.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The windows are held in program-wide pointers. One left over would carry its state into
        // the next test, and the check that Comp_Rep is still null before the double-click needs a
        // clean start.
        deleteForms(Statistics_UnitedRep, Daily_Accum_Trans, Comp_Rep);
        FormTest::TearDown();
    }
    // Returns the displayed text of one column from top to bottom, so a comparison checks
    // formatting, row order and row count together. An empty grid gives an empty list.
    static QStringList column(vui::RowGrid* g, const char* name)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->text(r, QLatin1String(name));
        return out;
    }
    // Sets the period but lists nothing; the caller still has to click. March covers every seeded
    // date, so a row missing from a result was dropped by some other filter.
    static TStatistics_UnitedRep* openSummary()
    {
        TStatistics_UnitedRep* f = open(Statistics_UnitedRep);
        f->dtp1->setDate(kMarch1);
        f->dtp2->setDate(kMarch31);
        return f;
    }
    static TDaily_Accum_Trans* openMovement()
    {
        TDaily_Accum_Trans* f = open(Daily_Accum_Trans);
        f->DTP1->setDate(kMarch1);
        f->DTP2->setDate(kMarch31);
        return f;
    }
};

TEST_F(SalesSummaryFormsTest, SummaryListsChartsPrintsExportsAndOpensTheStatement)
{
    TStatistics_UnitedRep* f = openSummary();
    EXPECT_EQ(f->cbb7->currentText(), "LYD");
    // Exactly the two seeded vendors, with no blank entry ahead of them.
    EXPECT_EQ(f->CB22->count(), 2);

    // No status ticked: refused, nothing listed.
    f->btnB1Click();
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("يجب تحديد الحالة"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);

    // Both statuses are needed: customer 16's only LYD sale is the refund, so with NW alone the
    // grid would show customer 15 and nothing else.
    f->edt1->setChecked(0, true);  // 'NW'
    f->edt1->setChecked(3, true);  // 'RF'
    f->btnB1Click();
    EXPECT_EQ(f->GenStatusin1, QStringLiteral("'NW' , 'RF'"));
    EXPECT_EQ(column(f->DBGrid1, "agencyid"), (QStringList{"15", "16"}));
    EXPECT_EQ(column(f->DBGrid1, "counttrans"), (QStringList{"2", "1"}));
    // 1250.5 + 40 = 1,290.500 for customer 15. Customer 16 shows -20.000, without its 300 in USD.
    EXPECT_EQ(column(f->DBGrid1, "clientdue"), (QStringList{"1,290.500", "-20.000"}));
    // One slice: the customer at -20 has none.
    ASSERT_EQ(f->Series1->count(), 1);
    EXPECT_EQ(f->Series1->slices()[0]->label(), QStringLiteral("شركة النور"));
    f->resize(1150, 600);
    f->grab().save(QStringLiteral("/tmp/statistics_unitedrep.png"));

    // One vendor chosen: its services alone.
    f->CHB5->setChecked(true);
    // Choosing the name must also move CB33 to the same vendor's account. A name not found would
    // give index -1 and clear the choice, which the next check would catch.
    f->CB22->setCurrentIndex(f->CB22->findText(QStringLiteral("شركة الواحة")));
    EXPECT_EQ(f->CB33->currentText(), "2101006");
    f->btnB1Click();
    // Only sale 2 is on account 2101006, so customer 15 drops from 1,290.500 to 40.000 and
    // customer 16 disappears.
    EXPECT_EQ(column(f->DBGrid1, "clientdue"), QStringList{"40.000"});
    // The vendor filter is taken off and the report listed again because the print and the
    // workbook below expect both customers.
    f->CHB5->setChecked(false);
    f->btnB1Click();

    {
        vrep::OutputRecorder out;
        f->btn1Click();
        ASSERT_EQ(out.outputs().size(), 1);
        // Spaces are stripped from the extracted text and from each expected phrase that has them,
        // so the match does not depend on how the PDF spaces its words.
        const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("كشف تجميعي للمبيعات خلال فترة"))));
        // Dates print day first: March 1 is 01/03/2026.
        EXPECT_TRUE(text.contains(QStringLiteral("01/03/2026"))) << text.toStdString();
        // 1,290.500 - 20.000: the refund customer lowers the total even though it has no slice in
        // the pie.
        EXPECT_TRUE(text.contains(QStringLiteral("1,270.500")));  // the total
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("قيمة المبيعات"))));
        // The pie goes under the totals as a picture.
        QFile pdf(out.outputs()[0].pdfPath);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // An embedded picture is declared under this name in the PDF's raw bytes, so it can be
        // found without rendering the page.
        EXPECT_TRUE(pdf.readAll().contains("/Subtype /Image"));
    }

    f->ExporttoExcel1Click();
    ASSERT_EQ(f->lastExport.rows, 2);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    // Column titles stand in row 5 and the data starts in row 6, in the order of the grid.
    EXPECT_EQ(sheet.cell(5, 2).valueText(), QStringLiteral("رقم العميل"));
    EXPECT_EQ(sheet.cell(5, 6).valueText(), QStringLiteral("المستحق"));
    EXPECT_EQ(sheet.cell(6, 2).valueText(), "15");
    EXPECT_EQ(sheet.cell(6, 4).valueText(), "2");
    // The workbook holds the plain number, 1290.5, where the grid shows 1,290.500.
    EXPECT_EQ(sheet.cell(6, 6).valueText(), "1290.5");
    EXPECT_EQ(sheet.cell(7, 6).valueText(), "-20");

    // Without the statement's right a double-click opens nothing.
    MF->setMenuItemEnabled(QStringLiteral("AA4"), true);
    // AA4 stays enabled for both double-clicks, so R13 alone decides whether the statement opens.
    MF->setMenuItemEnabled(QStringLiteral("R13"), false);
    f->DBGrid1->setCurrentRow(0);
    f->DBGrid1DblClick();
    EXPECT_FALSE(Comp_Rep);
    MF->setMenuItemEnabled(QStringLiteral("R13"), true);
    f->DBGrid1DblClick();
    ASSERT_TRUE(Comp_Rep);
    // The statement must receive row 0's customer together with the period and currency chosen in
    // the summary, so that it opens on the same sales.
    EXPECT_EQ(Comp_Rep->CallerCode, 3);
    EXPECT_EQ(Comp_Rep->CallerAgencyID, 15);
    EXPECT_EQ(Comp_Rep->FrmCallerDate, kMarch1);
    EXPECT_EQ(Comp_Rep->ToCallerDate, kMarch31);
    EXPECT_EQ(Comp_Rep->callercurr, "LYD");
    EXPECT_EQ(vtest::child<QComboBox>(Comp_Rep.data(), "ComboBox1")->currentText(), "LYD");
}

TEST_F(SalesSummaryFormsTest, MovementOfCustomersAndVendors)
{
    TDaily_Accum_Trans* f = openMovement();
    EXPECT_EQ(f->ComboBox1->currentText(), "LYD");
    EXPECT_TRUE(f->rbClients->isChecked());
    f->btnViewClick();
    EXPECT_EQ(column(f->DBGrid1, "agentid"), QStringList{"15"});
    // Two of customer 15's three movements count. Including the refund would give 3 here and a
    // credit of 65.000 instead of 40.000.
    EXPECT_EQ(column(f->DBGrid1, "CountOfTrans"), QStringList{"2"});
    EXPECT_EQ(column(f->DBGrid1, "Debit"), QStringList{"100.000"});
    EXPECT_EQ(column(f->DBGrid1, "credit"), QStringList{"40.000"});
    EXPECT_EQ(f->edtDebit->text(), "100.000");
    EXPECT_EQ(f->edtCredit->text(), "40.000");
    EXPECT_TRUE(f->btnView->isEnabled());

    // A currency typed in lower case is taken in capitals; one not listed is refused.
    f->ComboBox1->setEditText(QStringLiteral("usd"));
    // The check runs when the box is left, and setting the text from code does not leave it, so
    // the handler is called directly.
    f->ComboBox1Exit();
    EXPECT_EQ(f->ComboBox1->currentText(), "USD");
    f->btnViewClick();
    // This row's Credit is 0, so the figure comes from amount and keeps its sign. In LYD the
    // amount of -40 showed as 40.000, taken from Credit.
    EXPECT_EQ(column(f->DBGrid1, "credit"), QStringList{"-50.000"});
    EXPECT_EQ(f->edtCredit->text(), "-50.000");
    f->ComboBox1->setEditText(QStringLiteral("XXX"));
    f->ComboBox1Exit();
    EXPECT_EQ(boxes->texts().value(0), QStringLiteral("هذه العملة غير موجودة"));
    // Refusing the currency also empties the box, which is why the next listing is refused for
    // having no currency.
    EXPECT_EQ(f->ComboBox1->currentText(), "");
    f->btnViewClick();
    EXPECT_EQ(boxes->texts().value(1), QStringLiteral("يجب تحديد نوع العملة"));
    EXPECT_EQ(f->edtCredit->text(), "-50.000");  // the last result stays

    // The refusal left the box empty, so a currency has to be chosen again before listing. The
    // first entry is LYD, the currency of both vendor movements.
    f->ComboBox1->setCurrentIndex(0);
    f->rbVendors->setChecked(true);
    f->btnViewClick();
    EXPECT_EQ(column(f->DBGrid1, "agentid"), QStringList{"2101005"});
    // Vendors are listed without a count: the single row is there, but its cell is blank although
    // two movements make up its totals.
    EXPECT_EQ(column(f->DBGrid1, "CountOfTrans"), QStringList{""});
    EXPECT_EQ(f->edtDebit->text(), "200.000");
    EXPECT_EQ(f->edtCredit->text(), "500.000");
    f->resize(1000, 500);
    f->grab().save(QStringLiteral("/tmp/daily_accum_trans.png"));

    {
        vrep::OutputRecorder out;
        f->BtnPrintClick();
        ASSERT_EQ(out.outputs().size(), 1);
        const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("حركة الجهات")))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("2101005")));
        EXPECT_TRUE(text.contains(QStringLiteral("500.000")));
    }

    f->ExportToExcel1Click();
    ASSERT_EQ(f->lastExport.rows, 1);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.cell(5, 1).valueText(), QStringLiteral("رقم الحهة"));
    EXPECT_EQ(sheet.cell(6, 1).valueText(), "2101005");
    // Credit is written as the bare number 500, not as the 500.000 seen on screen and in print.
    EXPECT_EQ(sheet.cell(6, 5).valueText(), "500");
}

} // namespace
