// The three invoice builders over real databases: the totals they show, each
// print read back from its PDF with the figures the builder shows and then
// saves, the bank block and the English heading, a typed quantity-price
// line, and a reload that asks before it drops unsaved rows.
#include "invoicing/BSPNewInvoice.h"
#include "invoicing/NewInvoice.h"
#include "invoicing/NewInvoiceEnjaz.h"
#include "invoicing/newproforma.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Drives the builder forms through their own handlers and compares what the boxes show, what the
// printed PDF reads and what the tables hold after a save. The suite seeds a customer, services, a
// currency and a bank account once; picked() then gives a test its open services before a builder
// is opened on them. Prints come before the save, because saving empties the form for the next
// invoice. Message boxes are answered from a queue, so an answer is given before the call that
// raises its box.
class InvoiceBuildersFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ibf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'ACME Travel', '113011012', 0)"));
        exec(QStringLiteral("DELETE FROM services"));
        exec(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES "
                            "(1, 'اصدار تذاكر', 1, 1), (8, 'خدمات اخرى', 1, 2)"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1)"));
        exec(QStringLiteral("DELETE FROM bankdetails"));
        exec(QStringLiteral("INSERT INTO bankdetails (Accname, companyname, Bankname, Accountno, iban, swift, "
                            "country, details1, details2) VALUES ('main', 'ACME', 'X Bank', '123', 'LY00', 'XBNK', "
                            "'Libya', 'd1', '')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv"));
        MF->GenET3 = QStringLiteral("Tripoli Libya");
        MF->GenET4 = QStringLiteral("Tel 218");
        MF->PrnOfficeFooter = QStringLiteral("OFFICE FOOTER");
        // The seeds must be in by this call. The tests still count on them after the reset() in
        // SetUp, while invoices saved by an earlier test must be gone, or the numbering would not
        // start at 000001 each time.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The builders are held in globals shared by the tests, so a form left alive could carry
        // its typed figures into the next one.
        deleteForms(NewInvoice, BSPNewInvoice, NewInvoiceEnjaz, newproforma);
        FormTest::TearDown();
    }

    // Puts one service in two places under the same usn: the cashier table and the scratch table
    // tempinv01 that a builder opens on. The first arg() fills every %1, so picked(201, "1000")
    // gives document D201 and usn 201 in both, and the second puts 1000 in for %2. Customer 12 is
    // the seeded agency.
    static void picked(qint64 usn, const char* amount)
    {
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(%1, 'D%1', 148, 1, 12, %2, %2)")
                 .arg(usn)
                 .arg(QLatin1String(amount)));
        // The line waits with invno 0; a line reloaded from a saved invoice carries that invoice's
        // number instead, as the reload test checks.
        exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                            "gencompid, description, paxname, airlineid, tr, usn) VALUES ('2025-03-10', 1, 0, 12, "
                            "'ACME Travel', 'D%1', %2, 'AH', 35, 'TIP-BEN', 'SALEM', '148', '000017', %1)")
                 .arg(usn)
                 .arg(QLatin1String(amount)));
    }
    // setText() does not emit the signals of a user's edit, such as editingFinished, so the
    // recalculation is called by hand.
    static void typeFigure(QLineEdit* box, const char* text, InvoiceBuilderForm* f)
    {
        box->setText(QLatin1String(text));
        f->recalc();
    }
    // Each print of `print`, as its PDF reads without blanks.
    template <class Print>
    static QString printed(Print print)
    {
        // The recorder must exist before the print runs, and the PDF is read while it is still in
        // scope.
        vrep::OutputRecorder out;
        print();
        EXPECT_EQ(out.outputs().size(), 1);
        // EXPECT_EQ does not stop the function, so without this return a print that produced
        // nothing would index an empty list. The empty text then fails the caller's contains()
        // checks.
        if (out.outputs().isEmpty())
            return {};
        // Blanks are taken out, so expected texts must be written without them: "Mr X" is looked
        // for as "MrX".
        return vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    }
    // Saves, answering No to the print question.
    void save(InvoiceBuilderForm* f)
    {
        boxes->answer(vui::mrNo);
        f->sBitBtn1Click();
        // The whole list is compared, not its last entry, so a test that raised other boxes
        // earlier must clear them before it calls this.
        EXPECT_EQ(boxes->texts(), QStringList{"هل ترغب في طباعة الفاتورة"});
    }
};

// A picked service sold for cash since does not come back on the next
// invoice: the builder opens empty, or with the still open lines alone.
TEST_F(InvoiceBuildersFormTest, ALineInvoicedSinceItWasPickedDoesNotOpenTheNextInvoice)
{
    struct Case {
        const char* name;
        QList<qint64> open;  // picked and still open
    };
    const Case cases[] = {{"the sold line alone", {}}, {"beside an open line", {302}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run inside one test, and SetUp resets only once, so the tables are emptied by
        // hand for each.
        exec(QStringLiteral("DELETE FROM tempinv01"));
        exec(QStringLiteral("DELETE FROM cashier"));
        picked(301, "180");
        // Only the cashier row learns of the sale; the scratch row still looks open, which is the
        // state the builder has to notice when it opens.
        exec(QStringLiteral("UPDATE cashier SET invno = 7, invstatus = 1 WHERE usn = 301"));  // sold for cash
        for (qint64 usn : c.open)
            picked(usn, "40");
        TNewInvoice* f = open(NewInvoice);
        EXPECT_EQ(f->DBGrid1->rowCount(), c.open.size());
        EXPECT_EQ(f->EE1->text(), c.open.isEmpty() ? QString() : QStringLiteral("12"));
        // The sold line must leave the scratch table itself, not just the grid.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tempinv01 WHERE usn = 301")), 0);
        // The next case needs a builder opened afresh, as the check for sold lines is made on
        // opening.
        deleteForms(NewInvoice);
    }
}

TEST_F(InvoiceBuildersFormTest, ServicesAndDiscountAreShownPrintedAndSavedAlike)
{
    picked(201, "1000");
    picked(202, "500");
    TNewInvoice* f = open(NewInvoice);
    EXPECT_EQ(f->EE1->text(), "12");  // the customer of the rows left in the scratch table
    EXPECT_EQ(f->EE2->text(), "ACME Travel");
    typeFigure(f->Edit5, "10", f);
    typeFigure(f->Edit9, "5", f);
    // Both percentages are taken from the services total: 1000 + 500 = 1500, 10% of it is 150 and
    // 5% of it is 75, so the invoice comes to 1500 + 150 - 75 = 1575. A discount worked on 1650
    // would be 82.5 instead.
    EXPECT_EQ(f->Edit2->text(), "1500.000");
    EXPECT_EQ(f->Edit7->text(), "150.000");
    EXPECT_EQ(f->Edit8->text(), "75.000");
    EXPECT_EQ(f->Edit6->text(), "1575.000");

    // CheckBox2 switches the layout of the Arabic print; the total has to be the same in both.
    for (bool servicesColumn : {false, true}) {
        f->CheckBox2->setChecked(servicesColumn);
        const QString arabic = printed([f] { f->B3Click(); });
        EXPECT_TRUE(arabic.contains("1575.000")) << servicesColumn;
        EXPECT_TRUE(arabic.contains("75.000")) << servicesColumn;
    }
    f->Edit3->setText(QStringLiteral("Mr X"));
    const QString english = printed([f] { f->EnglishInvoice1Click(); });
    EXPECT_TRUE(english.contains("Name:MrX"));
    // GenET3 and GenET4 from the suite setup, which follow each other in the heading and so run
    // together once the blanks are gone.
    EXPECT_TRUE(english.contains("TripoliLibyaTel218"));
    EXPECT_TRUE(english.contains("1575.000"));
    EXPECT_TRUE(printed([f] { f->S1Click(); }).contains("1575.000"));
    // The prints changed nothing in the builder.
    EXPECT_EQ(f->Edit6->text(), "1575.000");
    EXPECT_EQ(f->Edit7->text(), "150.000");

    save(f);
    // Both amount and total hold the charged 1575, not the 1500 of the lines. The database gives
    // four decimals where the boxes show three.
    EXPECT_EQ(rows("SELECT amount, total, sprcn FROM invoices"), QStringList{"1575.0000|1575.0000|10.0000"});
    EXPECT_EQ(rows("SELECT Debit, Docno FROM invmovement"), QStringList{"1575.0000|000001"});
    // Both services now point at invoice 1, which is what keeps them from being invoiced a second
    // time.
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"), (QStringList{"201|1|1", "202|1|1"}));
    // After the save the form stands ready for the next invoice, with the number moved on and the
    // customer emptied.
    EXPECT_EQ(f->Edit4->text(), "000002");
    EXPECT_EQ(f->Edit10->text(), "0000");
    EXPECT_TRUE(f->EE2->text().isEmpty());
}

TEST_F(InvoiceBuildersFormTest, CommissionTaxAndStampPrintsAndSaves)
{
    picked(201, "300");
    picked(202, "200");
    TBSPNewInvoice* f = open(BSPNewInvoice);
    typeFigure(f->edtCommPercent, "20", f);
    typeFigure(f->edtTaxPercent, "5", f);
    typeFigure(f->edtStampPercent, "2", f);
    // The commission box takes an amount, not a percentage: 20 stays 20.000. The tax is 5% of that
    // commission, 1.000, not of the 500 of the lines, and the stamp is a plain 2. The total is 500
    // + 20 + 1 + 2 = 523.
    EXPECT_EQ(f->edtTaxAmount->text(), "1.000");
    EXPECT_EQ(f->edtGrandTotal->text(), "523.000");

    f->CheckBox3->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called by hand, and likewise the
    // exit handler once an account is chosen.
    f->CheckBox3Click();
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("main")));
    f->ComboBox1Exit();
    f->chk1->setChecked(true);  // the tax invoice keeps its heading all the same
    const QString tax = printed([f] { f->B3Click(); });
    // Label, percentage and amount run together without blanks, so "TVA5%1.000" ties the 5% to its
    // 1.000. The bank texts come from the seeded account "main".
    for (const char* text : {"Commission20.000", "TVA5%1.000", "Stamp2.000", "TotalTTC523.000", "OFFICEFOOTER",
                             "ACME", "Bankname:XBank", "Acc.No#:123", "IBAN:LY00", "SWIFT:XBNK", "Coutry:Libya",
                             "details:d1"})
        EXPECT_TRUE(tax.contains(QLatin1String(text))) << text;
    EXPECT_TRUE(printed([f] { f->EnglishInvoice1Click(); }).contains("523.000"));
    EXPECT_TRUE(printed([f] { f->S1Click(); }).contains("523.000"));
    EXPECT_EQ(f->edtCommAmount->text(), "20.000");
    EXPECT_EQ(f->edtGrandTotal->text(), "523.000");

    save(f);
    // The amount column takes the grand total, the same figure that is posted as the customer's
    // debit.
    EXPECT_EQ(rows("SELECT Commission, TaxPrcn, TaxAmount, StampAmount, GrandTotal, amount FROM invoices"),
              QStringList{"20.0000|5.0000|1.0000|2.0000|523.0000|523.0000"});
    EXPECT_EQ(rows("SELECT Debit FROM invmovement"), QStringList{"523.0000"});
    // The stamp stays for the next invoice; the grand total is emptied.
    EXPECT_EQ(f->edtStampPercent->text(), "2");
    EXPECT_EQ(f->edtGrandTotal->text(), "0.000");
}

TEST_F(InvoiceBuildersFormTest, AQuantityPriceLineTypedIntoThePanel)
{
    TNewInvoiceEnjaz* f = open(NewInvoiceEnjaz);
    f->CheckBox1->setChecked(true);
    f->CheckBox1Click();
    // isVisibleTo() asks whether the panel would show if the form did, so the check holds even
    // with the form itself not on screen.
    EXPECT_TRUE(f->Panel1->isVisibleTo(f));
    f->cb11->setCurrentIndex(f->cb11->findText(QStringLiteral("خدمات اخرى")));
    f->SE1->setText(QStringLiteral("V-1"));
    f->edt2->setText(QStringLiteral("3"));
    f->edt1->setText(QStringLiteral("12.5"));
    // The argument matters only for an empty quantity box: here 3 stays and 3 x 12.5 = 37.5, while
    // the call below with "0" fills the emptied box with 0.
    f->qtyPriceExit(QStringLiteral("1"));
    EXPECT_EQ(f->SE5->text(), "37.500");
    // A price left with no quantity is worth nothing yet.
    f->edt2->clear();
    f->qtyPriceExit(QStringLiteral("0"));
    EXPECT_EQ(f->edt2->text(), "0");
    EXPECT_EQ(f->SE5->text(), "0.000");
    f->edt2->setText(QStringLiteral("3"));
    f->qtyPriceExit(QStringLiteral("1"));
    // Adds the line and puts the panel back to quantity 1 and price 0.000, ready for another.
    f->B2Click();
    EXPECT_EQ(f->edt2->text(), "1");
    EXPECT_EQ(f->edt1->text(), "0.000");
    EXPECT_EQ(f->Edit2->text(), "37.500");  // counted at once, though listed only once it has a customer
    f->EE1->setText(QStringLiteral("12"));
    f->EE1Exit();
    for (bool large : {false, true}) {
        f->CheckBox2->setChecked(large);
        const QString text = printed([f] { f->B3Click(); });
        EXPECT_TRUE(text.contains("37.500")) << large;
        EXPECT_TRUE(text.contains("12.500")) << large;
    }
    save(f);
    // The line was typed before any customer was given, yet it is saved under customer 12, so the
    // number entered later must reach lines already added.
    EXPECT_EQ(rows("SELECT qty, price, amount, tr, custid FROM invdetails"),
              QStringList{"3|12.5000|37.5000|9999999|12"});
}

TEST_F(InvoiceBuildersFormTest, AReloadAsksBeforeItDropsUnsavedRows)
{
    picked(201, "100");
    TNewInvoice* f = open(NewInvoice);
    save(f);
    picked(202, "70");
    // Service 202 was put in behind the open form's back; this brings it into the builder as an
    // unsaved row.
    f->refreshLines();
    f->Edit4->setText(QStringLiteral("000001"));
    // Drops the print question of the save above from the record before the reload raises its own.
    boxes->clear();
    boxes->answer(vui::mrNo);
    f->Edit4Exit();
    EXPECT_EQ(rows("SELECT usn FROM tempinv01"), QStringList{"202"});
    boxes->answer(vui::mrYes);
    f->Edit4Exit();
    // After Yes the scratch table holds the saved invoice's line alone: 201 under invoice 1, with
    // 202 gone.
    EXPECT_EQ(rows("SELECT usn, invno FROM tempinv01"), QStringList{"201|1"});
    EXPECT_EQ(f->EE1->text(), "12");
    EXPECT_EQ(f->Edit6->text(), "100.000");
}

TEST_F(InvoiceBuildersFormTest, AProformaAsksBeforeItEmptiesTheScratchTablePrintsAndSaves)
{
    picked(201, "100");
    picked(202, "50");
    // Queued before open(), because the question comes up while the form is opening.
    boxes->answer(vui::mrNo);
    Tnewproforma* f = open(newproforma);
    EXPECT_EQ(boxes->texts().size(), 1);  // asked, and "No" keeps the rows
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"2"});
    EXPECT_EQ(f->EE2->text(), "ACME Travel");
    EXPECT_EQ(f->Edit4->text(), "000001");
    typeFigure(f->Edit5, "10", f);
    typeFigure(f->Edit9, "5", f);
    // 150 + 10% (15) - 5% (7.5) = 157.5, worked as in the invoice builder.
    EXPECT_EQ(f->Edit6->text(), "157.500");

    vrep::OutputRecorder out;
    f->B3Click();
    // ASSERT ends the test here if nothing was printed, before the first output is read. The
    // recorder is used directly because the kind of output is checked too.
    ASSERT_EQ(out.outputs().size(), 1);
    EXPECT_EQ(out.outputs()[0].kind, vrep::Output::Print);
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    // The line mixes right-to-left and left-to-right text, so the PDF may give its two parts in
    // either order; both are accepted.
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("الســادة ACME Travel"))) ||
                text.contains(vtest::withoutSpaces(QStringLiteral("ACME Travel الســادة"))));
    EXPECT_TRUE(text.contains("157.500"));
    // The grand total in words, in the local currency.
    const QString words = money::Convert_Number_To_Money_Word(MF->MyConnection1, *money::Amount::parse("157.5", 3), "LYD");
    // An empty string is contained in every text, so without this check the next one could pass
    // with no words at all.
    EXPECT_FALSE(words.isEmpty());
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(words))) << text.toStdString();

    boxes->clear();
    boxes->answer(vui::mrNo);
    f->sBitBtn1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{"هل ترغب في طباعة الفاتورة", "تم حفظ الفاتورة بنجاح"}));
    EXPECT_EQ(rows("SELECT invno, amount, sprcn FROM profinvoices"), QStringList{"1|157.5000|10.0000"});
    // A proforma goes to its own table with its own numbers and must leave no real invoice behind.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invoices"), QStringList{"0"});
    EXPECT_EQ(f->Edit4->text(), "000002");
}

} // namespace
