// The reprint of a saved invoice and the list of the invoices of a period:
// the reprint's two layouts, its lines changed only in the scratch table,
// the operator's unsaved lines kept unless let go, the amount in words in the
// currency's own minor unit, the bank block only when asked; the list's paid
// states, its export (one row per invoice, read back), its print and the
// invoice view opened from a row.
#include "invoicing/InvoicePreview.h"
#include "invoicing/InvoicesList.h"
#include "invoicing/invreprint.h"

#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>

namespace {

// Drives the two forms by calling their event handlers and checks what reaches the grids, message
// boxes, PDFs, exported sheet and database. The suite setup writes the agency, currency and bank
// rows once; each test then starts from a reset database holding the same two saved invoices.
// Loading an invoice into the reprint copies its lines to tempinv01, and the tests compare that
// table and the saved tables separately to show which of them an action touched.
const QString kLetterhead = QStringLiteral("شركة الاختبار للسياحة");

class InvoiceReprintListFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("irlf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '1201012', 0)"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        // Emptied first so that the two rows below are the only currencies: the amount in words is
        // checked against the dollar's two places and its minor unit name.
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        // One bank row only, because a later test expects the bank list to hold exactly one entry.
        exec(QStringLiteral("DELETE FROM bankdetails"));
        exec(QStringLiteral("INSERT INTO bankdetails (Accname, companyname, Bankname, Accountno, iban, swift, "
                            "country, details1, details2) VALUES ('main', 'ACME', 'X Bank', '123', 'LY00', 'XBNK', "
                            "'Libya', '', '')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv"));
        MF->GenAT1 = kLetterhead;
        MF->PrnOfficeFooter = QStringLiteral("OFFICE FOOTER");
        // Has to come after the inserts above: the tests rely on these rows still being there
        // after the reset in SetUp.
        db->keepRows();
    }
    // Invoice 20 (unpaid, in dollars, one line of 1250.50) and 21 (paid,
    // in dinars, two lines of 300 and 200).
    void SetUp() override
    {
        // Resetting before the inserts drops what an earlier test added, such as the extra invoice
        // 19 of the list test.
        db->reset();
        // The header totals equal the sums of the lines below, 500 being 300 + 200, and number 21
        // with subinvno 4 is what the print shows as 21/4.
        exec(QStringLiteral(
            "INSERT INTO invoices (invno, subinvno, custid, custname, Docno, amount, total, XDate, xcurr, paid, "
            "Description, OpID) VALUES "
            "(20, 3, 12, 'شركة النخيل', '000020', 1250.5, 1250.5, '2025-03-08', 'USD', 0, 'فندق', 'AH'), "
            "(21, 4, 12, 'شركة النخيل', '000021', 500, 500, '2025-03-10', 'LYD', 1, 'تذاكر', 'AH')"));
        exec(QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, airlineid, "
                            "amount) VALUES (20, '2025-03-08', 1, 12, 'شركة النخيل', '5555555555', '148', 1250.5), "
                            "(21, '2025-03-10', 1, 12, 'شركة النخيل', '1111111111', '148', 300), "
                            "(21, '2025-03-10', 1, 12, 'شركة النخيل', '2222222222', '148', 200)"));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The invoice view is included because a double click in the list opens it, so a test can
        // leave it behind without having opened it itself.
        deleteForms(invreprint, InvoicesList, invpreview);
        FormTest::TearDown();
    }

    // The one document `print` previews, as its PDF reads without blanks.
    template <class Print>
    static QString printed(Print print)
    {
        // The recorder has to exist before the print runs, since it collects the documents
        // produced during its lifetime.
        vrep::OutputRecorder out;
        print();
        EXPECT_EQ(out.outputs().size(), 1);
        // An ASSERT cannot be used in a function that returns a value, so this guard keeps the
        // index below from reading an empty list.
        if (out.outputs().isEmpty())
            return {};
        // Expected texts must be stripped in the same way before they are searched for: OFFICE
        // FOOTER is found as OFFICEFOOTER.
        return vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    }
    // Each row comes back as one string with its columns joined by a bar, in insertion order, for
    // example 21|1111111111|300.0000.
    static QStringList scratch()
    {
        return rows(QStringLiteral("SELECT invno, docno, amount FROM tempinv01 ORDER BY id"));
    }
    // A snapshot of every column of the saved headers and lines plus the number of audit rows, so
    // two equal snapshots show that an action changed none of them.
    static QStringList books()
    {
        return rows(QStringLiteral("SELECT * FROM invoices ORDER BY sn")) + rows(QStringLiteral("SELECT * FROM "
                                                                                               "invdetails ORDER BY sn"))
               + rows(QStringLiteral("SELECT COUNT(*) FROM traceop"));
    }
    // Setting the text does not load anything by itself here; the exit handler is called directly
    // in place of the operator leaving the number box.
    static Tinvreprint* reprintOf(const char* number)
    {
        Tinvreprint* f = open(invreprint);
        f->Edit4->setText(QLatin1String(number));
        f->Edit4Exit();
        return f;
    }
};

TEST_F(InvoiceReprintListFormTest, ReprintWithOrWithoutLetterheadWritesNothing)
{
    // Taken before the form opens, so the final comparison covers the load as well as both prints.
    const QStringList before = books();
    Tinvreprint* f = reprintOf("21");
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 2);
    EXPECT_EQ(f->Edit2->text(), QStringLiteral("LYD"));
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("500.000"));

    // Ticked means paper that already carries a heading: the letterhead is left out, while the
    // office footer is still printed.
    f->CheckBox3->setChecked(true);
    const QString bare = printed([f] { f->B3Click(); });
    EXPECT_TRUE(bare.contains(QStringLiteral("21/4"))) << bare.toStdString();
    EXPECT_TRUE(bare.contains(QStringLiteral("2222222222")));
    EXPECT_TRUE(bare.contains(QStringLiteral("OFFICEFOOTER")));
    EXPECT_TRUE(bare.contains(vtest::withoutSpaces(QStringLiteral("عملة الفاتورة"))));
    EXPECT_FALSE(bare.contains(vtest::withoutSpaces(kLetterhead))) << bare.toStdString();

    f->CheckBox3->setChecked(false);
    const QString headed = printed([f] { f->B3Click(); });
    EXPECT_TRUE(headed.contains(vtest::withoutSpaces(kLetterhead))) << headed.toStdString();
    EXPECT_TRUE(headed.contains(QStringLiteral("21/4")));

    EXPECT_EQ(books(), before);
    EXPECT_EQ(boxes->texts(), QStringList());
}

TEST_F(InvoiceReprintListFormTest, UnsavedScratchLinesAreKeptUnlessTheOperatorLetsThemGo)
{
    // A service picked by a builder on this workstation and not saved yet.
    exec(QStringLiteral("INSERT INTO tempinv01 (invno, xdate, srvcode, custid, custname, docno, airlineid, amount) "
                        "VALUES (0, '2025-03-11', 1, 12, 'شركة النخيل', '9999999999', '148', 80)"));
    const QStringList picked = scratch();
    // Queued before the load, because the question is asked inside Edit4Exit and needs its answer
    // by then.
    boxes->answer(vui::mrNo);
    Tinvreprint* f = reprintOf("21");
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("توجد خدمات لم يتم حفظها في هذه الفاتورة، هل ترغب في استبعادها؟")});
    EXPECT_EQ(scratch(), picked);
    // Kept for their own form: this one shows no invoice, so it cannot
    // print those lines as invoice 21.
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 0);
    EXPECT_EQ(f->EE2->text(), QString());
    {
        // The shared print helper expects exactly one document, so this check uses a recorder of
        // its own to show that none is produced.
        vrep::OutputRecorder out;
        f->B3Click();
        EXPECT_TRUE(out.outputs().isEmpty());
    }

    boxes->answer(vui::mrYes);
    // Number 21 is still in the box, so leaving it again repeats the load; this time the unsaved
    // 9999999999 line gives way to the invoice's two lines.
    f->Edit4Exit();
    EXPECT_EQ(scratch(), (QStringList{"21|1111111111|300.0000", "21|2222222222|200.0000"}));

    // Lines of a saved invoice are still in the books: the next load asks nothing.
    boxes->clear();
    f->Edit4->setText(QStringLiteral("20"));
    f->Edit4Exit();
    EXPECT_EQ(boxes->texts(), QStringList());
    EXPECT_EQ(scratch(), QStringList{"20|5555555555|1250.5000"});
}

TEST_F(InvoiceReprintListFormTest, ARemovedLineLeavesOnlyTheScratchTableAndComesBackOnReload)
{
    const QStringList before = books();
    Tinvreprint* f = reprintOf("21");
    // Rows count from zero, so this is the 200 line; removing it takes the total from 500 to 300.
    f->DBGrid1->setCurrentRow(1);  // 2222222222
    f->DBGrid1DblClick();
    EXPECT_EQ(boxes->texts(), QStringList());
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 1);
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("300.000"));
    const QString text = printed([f] { f->B3Click(); });
    EXPECT_FALSE(text.contains(QStringLiteral("2222222222")));
    EXPECT_TRUE(text.contains(QStringLiteral("1111111111")));
    EXPECT_EQ(books(), before);

    // Leaving the currency box loads the invoice again.
    f->Edit2->setText(QStringLiteral("LYD"));
    // Both focus moves are needed: the first enters the currency box and the second leaves it,
    // which triggers the reload without the test calling a handler.
    f->Edit2->setFocus();
    f->Edit4->setFocus();
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 2);
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("500.000"));
}

TEST_F(InvoiceReprintListFormTest, WordsInTheCurrencysMinorUnitAndTheBankOnlyWhenAsked)
{
    Tinvreprint* f = reprintOf("20");
    EXPECT_EQ(f->Edit2->text(), QStringLiteral("USD"));
    // 1250.50 dollars: fifty cents, not five hundred thousandths.
    const QString words = printed([f] { f->B3Click(); });
    // The expected words come from the same conversion function, so this checks which number and
    // unit are chosen, not the Arabic wording itself.
    EXPECT_TRUE(words.contains(vtest::withoutSpaces(money::NumberToArabicWords(QStringLiteral("50")) + QStringLiteral("سنت"))))
        << words.toStdString();
    EXPECT_FALSE(words.contains(vtest::withoutSpaces(money::NumberToArabicWords(QStringLiteral("500")))));
    EXPECT_FALSE(words.contains(QStringLiteral("XBNK")));

    f->chk1->setChecked(true);
    // In Qt, setChecked does not emit clicked, so the click handler is called by hand before the
    // bank list is examined.
    f->chk1Click();
    ASSERT_EQ(f->cbb1->count(), 1);
    f->cbb1->setCurrentIndex(0);
    f->cbb1Exit();
    EXPECT_TRUE(printed([f] { f->B3Click(); }).contains(QStringLiteral("SWIFT:XBNK")));
    // Unticked, the bank is left off the invoice again.
    f->chk1->setChecked(false);
    // No handler is called after unticking, so the print has to follow the state of the box even
    // though a bank was picked earlier.
    EXPECT_FALSE(printed([f] { f->B3Click(); }).contains(QStringLiteral("XBNK")));
}

TEST_F(InvoiceReprintListFormTest, TheListShowsPaidStatesExportsPrintsAndOpensAnInvoice)
{
    // Dated one day before the range used below, so it must stay out of both the grid and the
    // print.
    exec(QStringLiteral("INSERT INTO invoices (invno, custid, custname, Docno, total, XDate, paid) VALUES "
                        "(19, 12, 'شركة النخيل', '000019', 70, '2025-02-28', 1)"));
    TInvoicesList* f = open(InvoicesList);
    f->DTP1->setDate(QDate(2025, 3, 1));
    f->DTP2->setDate(QDate(2025, 3, 31));
    f->B1Click();
    vui::RowGrid* g = f->DBGrid1;
    ASSERT_EQ(g->rowCount(), 2);
    // Number and state are joined so that one comparison ties the state to its invoice: paid 0
    // reads as unpaid, paid 1 as paid.
    EXPECT_EQ(g->text(0, QStringLiteral("invno")) + g->text(0, QStringLiteral("paid")),
              QStringLiteral("20غير مدفوعة"));
    EXPECT_EQ(g->text(1, QStringLiteral("invno")) + g->text(1, QStringLiteral("paid")), QStringLiteral("21مدفوعة"));
    // The list shows three decimals even for this dollar invoice, unlike the two places its
    // currency row gives.
    EXPECT_EQ(g->text(0, QStringLiteral("total")), QStringLiteral("1250.500"));
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("كشف بالفواتير|||0|0")});

    f->BitBtn4Click();
    ASSERT_EQ(f->lastExport.rows, 2);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    // Removed as soon as it has been read, so a failing check below does not leave the file
    // behind.
    QFile::remove(f->lastExport.path);
    // Cells are counted from one and the invoices stand in rows 6 and 7, so a count of 7 also
    // shows that no total row follows them.
    EXPECT_EQ(sheet.rowCount(), 7);
    EXPECT_EQ(sheet.cell(6, 2).valueText() + sheet.cell(6, 7).valueText(), QStringLiteral("20غير مدفوعة"));
    EXPECT_EQ(sheet.cell(7, 2).valueText() + sheet.cell(7, 7).valueText(), QStringLiteral("21مدفوعة"));
    // The sheet carries the plain value 500, without the padded decimals of the grid.
    EXPECT_EQ(sheet.cell(7, 6).valueText(), QStringLiteral("500"));
    EXPECT_TRUE(sheet.cell(7, 8).isEmpty());

    const QString list = printed([f] { f->B2Click(); });
    EXPECT_TRUE(list.contains(vtest::withoutSpaces(QStringLiteral("كشف بالفواتير الصادرة")))) << list.toStdString();
    // The printed total adds both invoices whatever their currency: 1250.5 + 500 = 1750.5. Invoice
    // 19 would have raised it by 70.
    EXPECT_TRUE(list.contains(QStringLiteral("1,750.500"))) << list.toStdString();
    EXPECT_TRUE(list.contains(vtest::withoutSpaces(QStringLiteral("غير مدفوعة"))));
    EXPECT_FALSE(list.contains(QStringLiteral("000019")));

    g->setCurrentRow(1);
    f->DBGrid1DblClick();
    // Asserted, not merely expected, because the next lines dereference the view.
    ASSERT_FALSE(invpreview.isNull());
    EXPECT_EQ(invpreview->Edit4->text(), QStringLiteral("21"));
    EXPECT_EQ(invpreview->DBGrid1->gridModel()->rowCount(), 2);
    // Listing and printing wrote only the one audit row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop")), 1);
}

} // namespace
