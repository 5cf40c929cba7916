// The hotel invoice form over real databases: a typed line with its
// assignment and employee columns listed, printed on both invoices and
// saved; printing before the save changes neither the boxes nor what is
// saved; the save's own print under the saved number, with a discount taken
// off the invoice in the currency; a service picked from the cashier file
// marked while another invoice's scratch row stays; and the form, opened
// from its menu item, and its refusals.
#include "invoicing/NewInvoicehotel.h"
#include "invoicing/Searchcashier.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

class HotelInvoiceFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("htf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient, LYDAgencyID) VALUES "
                            "('12', 'ACME Travel', '113011012', 0, '512'), "
                            "('14', 'Desert Tours', '113011014', 0, NULL)"));
        exec(QStringLiteral("DELETE FROM services"));
        exec(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES "
                            "(1, 'اصدار تذاكر', 1, 1), (3, 'حجز فندقي', 1, 2)"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('EUR', 'يورو', 'سنت', 2, 2)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempcurrinv01 LIKE tempcurrinv"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(SearchCashier, NewInvoicehotel);
        FormTest::TearDown();
    }

    // The form with customer 12, EUR at 4.5 and 10 % services.
    TNewInvoicehotel* openForCustomer()
    {
        TNewInvoicehotel* f = open(NewInvoicehotel);
        f->EE1->setText(QStringLiteral("12"));
        f->EE1Exit();
        EXPECT_EQ(f->EE2->text(), "ACME Travel");
        EXPECT_EQ(f->Edit12->text(), "512");
        EXPECT_EQ(f->E7->currentText(), "EUR");
        f->Edit11->setText(QStringLiteral("4.5"));
        f->Edit5->setText(QStringLiteral("10"));
        f->recalc();
        return f;
    }
    static void typeLine(TNewInvoicehotel* f, const char* amount, const QString& takleefno = {},
                         const QString& takleefdate = {}, const QString& empId = {})
    {
        if (!f->CheckBox1->isChecked()) {
            f->CheckBox1->setChecked(true);
            f->CheckBox1Click();
        }
        f->cb11->setCurrentIndex(f->cb11->findText(QStringLiteral("حجز فندقي")));
        f->SE1->setText(QStringLiteral("H-77"));
        f->SE3->setText(QStringLiteral("SALEM/A"));
        f->SE4->setText(QStringLiteral("Hotel Roma"));
        f->SE5->setText(QLatin1String(amount));
        f->edtTakleefNo->setText(takleefno);
        f->edtTakleefDate->setText(takleefdate);
        f->edtEmpID->setText(empId);
        f->B2Click();
    }
    // The PDF texts of what `print` sent to the printer, without blanks.
    template <class Print>
    static QStringList printed(Print print)
    {
        vrep::OutputRecorder out;
        print();
        QStringList texts;
        for (const vrep::Output& o : out.outputs()) {
            EXPECT_EQ(o.kind, vrep::Output::Print);
            texts << vtest::withoutSpaces(vtest::pdfText(o.pdfPath));
        }
        return texts;
    }
};

TEST_F(HotelInvoiceFormTest, PrintingBeforeTheSaveChangesNothingThatIsSaved)
{
    TNewInvoicehotel* f = openForCustomer();
    typeLine(f, "200", QStringLiteral("T-45"), QStringLiteral("01/03/2025"), QStringLiteral("E-7"));
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);  // a typed line is listed though it has no customer yet
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("takleefno")), "T-45");
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("EmpID")), "E-7");
    EXPECT_EQ(f->Edit2->text(), "200.000");
    EXPECT_EQ(f->Edit7->text(), "20.000");
    EXPECT_EQ(f->Edit6->text(), "200.000");

    const QStringList pdfs = printed([f] { f->B3Click(); });
    EXPECT_EQ(boxes->texts(), (QStringList{"سيتم طباعة الفاتورة الاولى", "سيتم طباعة الفاتورة الثانية"}));
    ASSERT_EQ(pdfs.size(), 2);
    for (const QString& pdf : pdfs) {
        EXPECT_TRUE(pdf.contains("T-45"));
        EXPECT_TRUE(pdf.contains("E-7"));
        EXPECT_TRUE(pdf.contains("01/03/2025"));
        EXPECT_TRUE(pdf.contains("000001/0001"));
    }
    EXPECT_TRUE(pdfs[0].contains("200.000"));
    EXPECT_TRUE(pdfs[0].contains("EUR"));
    // The service-charge invoice: 20 at 4.5 in the local currency.
    EXPECT_TRUE(pdfs[1].contains("90.000"));
    EXPECT_TRUE(pdfs[1].contains("900.000"));  // the line's 200 at 4.5
    EXPECT_TRUE(pdfs[1].contains("LYD"));
    // The prints changed no box.
    EXPECT_EQ(f->Edit6->text(), "200.000");
    EXPECT_EQ(f->Edit7->text(), "20.000");

    boxes->clear();
    boxes->answer(vui::mrNo);
    f->sBitBtn1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{"هل ترغب في طباعة الفاتورة", "تم حفظ الفاتورة بنجاح"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, xcurr, xrate FROM invmovement")),
              QStringList{"200.0000|EUR|4.500000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT invsign, custid, total FROM invoices ORDER BY sn")),
              (QStringList{"F|12|200.0000", "L|512|20.0000"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT takleefno, takleefdate, Empid FROM invdetails")),
              QStringList{"T-45|2025-03-01|E-7"});
    // Ready for the next invoice.
    EXPECT_TRUE(f->EE2->text().isEmpty());
    EXPECT_EQ(f->Edit4->text(), "000002");
    EXPECT_EQ(f->Edit10->text(), "0000");
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    EXPECT_EQ(f->Edit5->text(), "0.00");
}

TEST_F(HotelInvoiceFormTest, TheSavesPrintCarriesTheSavedNumberAndTheDiscount)
{
    exec(QStringLiteral("INSERT INTO invno (invno) VALUES (1), (2), (3)"));
    TNewInvoicehotel* f = openForCustomer();
    EXPECT_EQ(f->Edit4->text(), "000004");
    // Another workstation takes number 4 meanwhile.
    exec(QStringLiteral("INSERT INTO invno (invno) VALUES (4)"));
    typeLine(f, "100");
    // A discount of 5 % comes off the invoice in the currency.
    f->Edit9->setText(QStringLiteral("5"));
    f->recalc();
    EXPECT_EQ(f->Edit6->text(), "95.000");
    boxes->answer(vui::mrYes);
    const QStringList pdfs = printed([f] { f->sBitBtn1Click(); });
    ASSERT_EQ(pdfs.size(), 2);
    for (const QString& pdf : pdfs) {
        EXPECT_TRUE(pdf.contains("000005")) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains("100.000"));
    }
    EXPECT_TRUE(pdfs[0].contains("95.000"));
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT invno FROM invoices")), QStringList{"5"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit FROM invmovement")), QStringList{"95.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT invsign, amount, total, DiscPrcn FROM invoices ORDER BY sn")),
              (QStringList{"F|95.0000|95.0000|5.0000", "L|95.0000|10.0000|5.0000"}));
}

TEST_F(HotelInvoiceFormTest, APickedServiceIsMarkedAndAnotherInvoicesScratchRowStays)
{
    exec(QStringLiteral("INSERT INTO foreigntrans (sn, xdate, docno, remarks) VALUES (41, '2025-03-05', 'HB-41', ''), "
                        "(42, '2025-03-05', 'HB-42', '')"));
    exec(QStringLiteral("INSERT INTO cashier (usn, xdate, custid, agentname, servcode, airlineid, docno, total, "
                        "amount, dueamount, xcurr, genofficeid, status, docstatus) VALUES "
                        "(41, '2025-03-05', 12, 'ACME Travel', 3, 0, 'HB-41', 300, 300, 300, 'EUR', 1, 1, 'NW'), "
                        "(42, '2025-03-05', 12, 'ACME Travel', 1, 114, 'HB-42', 90, 90, 90, 'LYD', 1, 1, 'NW')"));
    // A row another invoice builder of this workstation left.
    exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, airlineid, "
                        "tr, usn) VALUES ('2025-03-05', 1, 0, 12, 'ACME Travel', 'HB-42', 90, '114', '1', 42)"));
    TNewInvoicehotel* f = openForCustomer();
    f->BitBtn1Click();
    ASSERT_FALSE(SearchCashier.isNull());
    TSearchcashier* p = SearchCashier;
    p->cbbE8->setEditText(QStringLiteral("EUR"));
    p->DTP1->setDate(QDate(2025, 3, 1));
    p->DTP2->setDate(QDate(2025, 3, 31));
    p->B1Click();
    ASSERT_EQ(p->DBGrid1->rowCount(), 1);
    p->DBGrid1->setCurrentRow(0);
    p->DBGrid1->selectionModel()->select(p->DBGrid1->model()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    p->BitBtn1Click();
    EXPECT_EQ(f->pickedRows().size(), 1);
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);  // picked services are no lines of the hotel invoice

    typeLine(f, "300");
    boxes->answer(vui::mrNo);
    f->sBitBtn1Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT usn, invstatus, invno FROM cashier ORDER BY usn")),
              (QStringList{"41|1|1", "42|0|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM tempinv01")), QStringList{"42"});
    EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM invdetails")), QStringList{"H-77"});
}

TEST_F(HotelInvoiceFormTest, TheMenuOpensTheFormAndItsRefusals)
{
    for (const char* item : {"AA2", "C8", "C11"})
        MF->setMenuItemEnabled(item, true);
    MF->MenuItemClick("C11");
    ASSERT_FALSE(NewInvoicehotel.isNull());
    TNewInvoicehotel* f = NewInvoicehotel;
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation FROM traceop")), QStringList{"فتح قائمة"});
    f->E7->setEditText(QStringLiteral("XYZ"));
    f->E7Exit();
    EXPECT_TRUE(f->E7->currentText().isEmpty());
    // Services are added only once the rate and the percentage are known.
    f->BitBtn1Click();
    f->Edit11->setText(QStringLiteral("4.5"));
    f->BitBtn1Click();
    EXPECT_TRUE(SearchCashier.isNull());
    // A typed assignment date must be a date.
    f->CheckBox1->setChecked(true);
    f->CheckBox1Click();
    f->cb11->setCurrentIndex(f->cb11->findText(QStringLiteral("حجز فندقي")));
    f->SE5->setText(QStringLiteral("100"));
    f->edtTakleefDate->setText(QStringLiteral("31/02/2025"));
    f->B2Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    // A customer without a local-currency number cannot be invoiced.
    f->edtTakleefDate->clear();
    f->B2Click();
    f->EE1->setText(QStringLiteral("14"));
    f->EE1Exit();
    f->E7->setCurrentIndex(f->E7->findText(QStringLiteral("EUR")));
    f->Edit5->setText(QStringLiteral("10"));
    f->sBitBtn1Click();
    EXPECT_EQ(boxes->texts(),
              (QStringList{"هذا الرمز غير موجود", "يجب  تحديد سعر الصرف", "يجب  تحديد نسبة الخدمات",
                           "تاريخ التكليف غير صحيح", "يجب  تحديد رقم حساب الجهة بالدينار الليبي"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM invoices")), 0);
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
}

} // namespace

// The grid's eleven columns fit its width: the amounts at its end are on
// screen without scrolling.
TEST_F(HotelInvoiceFormTest, TheTotalColumnsAreOnScreen)
{
    TNewInvoicehotel* f = openForCustomer();
    typeLine(f, "200", QStringLiteral("T-45"), QStringLiteral("01/03/2025"), QStringLiteral("E-7"));
    // At the size the main window gives it on a 1600 × 900 screen.
    MF->resize(1600, 900);
    QWidget* frame = f->parentWidget() ? f->parentWidget() : f;
    frame->resize(980, 660);
    QApplication::processEvents();
    const int width = f->DBGrid1->viewport()->width();
    ASSERT_GT(width, 0);
    for (const char* column : {"amount", "srvsmony", "total"}) {
        const int c = f->DBGrid1->gridModel()->columnIndex(QLatin1String(column));
        ASSERT_GE(c, 0) << column;
        const int at = f->DBGrid1->columnViewportPosition(c);
        EXPECT_GE(at, 0) << column;
        EXPECT_LE(at + f->DBGrid1->columnWidth(c), width) << column;
    }
}
