// The invoice view: an invoice opened by its six-digit document number, a
// line removed and the invoice modified, then voided; a missing invoice; a
// service picked into it and charges and remarks typed in its grid, as the
// modify posts them; its commission, tax and stamp, and the bank account
// its prints show.
#include "invoicing/InvoicePreview.h"
#include "invoicing/Searchcashier.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

// Opens a seeded invoice in the view, changes it through the grid, the percentage boxes and the
// service picker, and follows each change into the prints and tables. Invoice 21 is written anew
// for every test, with two lines of 300 and 200 and two movements, a debit and a credit of 500. A
// modify or a void rewrites the debit and leaves the credit alone, which the movement checks rely
// on. Yes and Ok are queued before each modify or void, for its question and its closing message.
class InvoicePreviewFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ipvf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '1201012', 0)"));
        // IGNORE keeps a service with code 1 that is already there instead of failing on a
        // duplicate key.
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv"));
        exec(QStringLiteral("DELETE FROM bankdetails"));
        exec(QStringLiteral("INSERT INTO bankdetails (Accname, companyname, Bankname, Accountno, iban, swift, "
                            "country, details1, details2) VALUES ('main', 'ACME', 'X Bank', '123', 'LY00', 'XBNK', "
                            "'Libya', '', '')"));
        db->keepRows();
    }
    void SetUp() override
    {
        // The reset comes first, as it would otherwise undo the invoice inserted below.
        db->reset();
        exec(QStringLiteral("INSERT INTO invoices (invno, subinvno, custid, custname, Docno, amount, total, XDate, "
                            "xcurr, seqsn) VALUES (21, 4, 12, 'شركة النخيل', '000021', 500, 500, '2025-03-10', 'LYD', "
                            "900)"));
        // The lines add up to the invoice's 500 and have no usn, so they are tied to no cashier
        // row; only a service picked in the view is.
        exec(QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, airlineid, "
                            "amount) VALUES (21, '2025-03-10', 1, 12, 'شركة النخيل', '1111111111', '148', 300), "
                            "(21, '2025-03-10', 1, 12, 'شركة النخيل', '2222222222', '148', 200)"));
        // optype 1 is the debit that a modify rewrites, optype 2 the credit that must survive.
        // Both share the invoice's document number and seqsn.
        exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, amount, seqsn) VALUES "
                            "('12', '000021', 500, 0, 1, 500, 900), ('12', '000021', 0, 500, 2, -500, 900)"));
        FormTest::SetUp();
    }
    template <class Print>
    static QString printed(Print print)
    {
        // Starts recording before the print and expects exactly one output; a print that gives
        // none yields an empty text, so the caller's search fails rather than the index.
        vrep::OutputRecorder out;
        print();
        EXPECT_EQ(out.outputs().size(), 1);
        if (out.outputs().isEmpty())
            return {};
        return vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    }
    // Types `text` into a cell of the view's grid, as the operator does.
    static bool type(Tinvpreview* f, int row, const char* column, const QString& text)
    {
        auto* m = f->DBGrid1->gridModel();
        return m->setData(m->index(row, m->columnIndex(QLatin1String(column))), text);
    }
    void TearDown() override
    {
        deleteForms(SearchCashier, invpreview);
        FormTest::TearDown();
    }
};

TEST_F(InvoicePreviewFormTest, OpenedByItsDocumentNumberModifiedAndVoided)
{
    Tinvpreview* f = openInvoice(nullptr, QStringLiteral("000021"));
    // The document number 000021 is resolved to invoice number 21, which the box then shows; the
    // other tests open the same invoice with "21".
    EXPECT_EQ(f->Edit4->text(), QStringLiteral("21"));
    EXPECT_EQ(f->EE2->text(), QStringLiteral("شركة النخيل"));
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 2);
    EXPECT_EQ(f->Edit11->text(), QStringLiteral("500.000"));

    f->Edit6->setText(QStringLiteral("10"));
    f->recalc();
    // 10% on the 500 of the lines: 500 + 50 = 550.
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("550.000"));
    // The prints take the view's figures and change nothing.
    const QStringList saved = rows(QStringLiteral("SELECT * FROM invmovement")) + rows(QStringLiteral("SELECT * FROM invoices"));
    for (bool servicesColumns : {false, true}) {
        f->CheckBox2->setChecked(servicesColumns);
        const QString arabic = printed([f] { f->B3Click(); });
        EXPECT_TRUE(arabic.contains(QStringLiteral("550.000"))) << servicesColumns;
        // Invoice number and sub-number as seeded, invno 21 and subinvno 4.
        EXPECT_TRUE(arabic.contains(QStringLiteral("21/4"))) << servicesColumns;
    }
    // This print is checked for the 500 of the lines, as no commission has been entered.
    EXPECT_TRUE(printed([f] { f->BSP1Click(); }).contains(QStringLiteral("500.000")));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM invmovement")) + rows(QStringLiteral("SELECT * FROM invoices")), saved);
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("550.000"));
    // Rows count from 0, so this is the second line, of 200. Without it 300 remain, and with the
    // 10% still in force the total is 330.
    f->DBGrid1->setCurrentRow(1);  // 2222222222
    f->N4Click();
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("330.000"));

    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B0Click();
    // Only the last text is compared, because the question is recorded ahead of the message.
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم تعديل الفاتورة بنجاح"));
    // The existing debit row goes from 500 to 330 and no correcting row is added.
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, optype FROM invmovement ORDER BY sn")),
              (QStringList{"330.0000|0.0000|1", "0.0000|500.0000|2"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM invdetails")), QStringList{"1111111111"});

    f->Edit4->setText(QStringLiteral("21"));
    f->Edit4Exit();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    // The void sets the debit to zero and keeps the row; the credit of 500 stays on the customer's
    // account.
    f->B1Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم الغاء الفاتورة بنجاح"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, optype FROM invmovement ORDER BY sn")),
              (QStringList{"0.0000|0.0000|1", "0.0000|500.0000|2"}));

    // The full list is compared below, so the texts of the modify and the void have to go first.
    boxes->clear();
    boxes->answer(vui::mrOk);
    f->Edit4->setText(QStringLiteral("99"));
    f->Edit4Exit();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يوجد فاتورة بهذا الرقم")});
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 0);
}

// The invoice shown, then changed by another workstation (a line taken
// off): the modify from the view as it was loaded is refused with nothing
// written; shown again, it modifies.
TEST_F(InvoicePreviewFormTest, AnInvoiceChangedElsewhereSinceShownIsNotModifiedUntilShownAgain)
{
    Tinvpreview* f = openInvoice(nullptr, QStringLiteral("000021"));
    ASSERT_EQ(f->DBGrid1->gridModel()->rowCount(), 2);
    // Changed straight in the database, so the open view still holds both lines. The second
    // statement needs no WHERE because the test has a single invoice.
    exec(QStringLiteral("DELETE FROM invdetails WHERE docno = '2222222222'"));
    exec(QStringLiteral("UPDATE invoices SET total = 300, amount = 300"));
    // Taken after the outside change, so it shows whether the refused modify wrote anything. The
    // check below must read the three tables in the same order.
    const QStringList before = rows(QStringLiteral("SELECT * FROM invdetails")) +
                               rows(QStringLiteral("SELECT * FROM invoices")) +
                               rows(QStringLiteral("SELECT * FROM invmovement"));
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B0Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم تعديل هذه الفاتورة من مستخدم آخر بعد عرضها، لم يتم حفظ "
                                                    "التعديل. اعرض الفاتورة من جديد ثم أعد التعديل"));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM invdetails")) + rows(QStringLiteral("SELECT * FROM invoices")) +
                  rows(QStringLiteral("SELECT * FROM invmovement")),
              before);

    // Loads the invoice as it now stands, with the one line left; from here the view and the
    // database agree and a modify is accepted.
    f->BitBtn1Click();
    ASSERT_EQ(f->DBGrid1->gridModel()->rowCount(), 1);
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B0Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم تعديل الفاتورة بنجاح"));
    // The outside change had left the debit at 500; it is the modify that brings it to the 300 of
    // the remaining line.
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, optype FROM invmovement ORDER BY sn")),
              (QStringList{"300.0000|0.0000|1", "0.0000|500.0000|2"}));
}

TEST_F(InvoicePreviewFormTest, APickedServiceAndTypedChargesReachTheModifyOnce)
{
    // An open service of customer 12 in the invoice's currency, dated 5 March so that it falls
    // within the dates searched below.
    exec(QStringLiteral("INSERT INTO cashier (usn, xdate, custid, agentname, servcode, airlineid, docno, total, "
                        "amount, dueamount, xcurr, genofficeid, status, docstatus) VALUES (203, '2025-03-05', 12, "
                        "'شركة النخيل', 1, 148, '3333333333', 80, 80, 80, 'LYD', 1, 1, 'NW')"));
    Tinvpreview* f = openInvoice(nullptr, QStringLiteral("21"));
    f->N1Click();
    TSearchcashier* picker = SearchCashier;
    // N1Click opens the picker through its global, so the pointer is checked before it is used.
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->cbbE8->currentText(), QStringLiteral("LYD"));
    picker->DTP1->setDate(QDate(2025, 3, 1));
    picker->DTP2->setDate(QDate(2025, 3, 31));
    picker->B1Click();
    ASSERT_EQ(picker->DBGrid1->rowCount(), 1);
    picker->DBGrid1->setCurrentRow(0);
    // Sets a whole-row selection besides the current row, so the line is marked in both ways
    // before it is taken.
    picker->DBGrid1->selectionModel()->select(picker->DBGrid1->model()->index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    picker->BitBtn1Click();
    ASSERT_EQ(f->DBGrid1->gridModel()->rowCount(), 3);
    EXPECT_EQ(f->DBGrid1->text(2, QStringLiteral("docno")), QStringLiteral("3333333333"));
    // 300 + 200 + 80 = 580; the picked line counts at once, before anything is saved.
    EXPECT_EQ(f->Edit11->text(), QStringLiteral("580.000"));
    EXPECT_EQ(f->EE1->text(), QStringLiteral("12"));

    // A charge and a remark typed in the grid, and nothing else; a charge
    // that is no amount is refused and the line keeps its own.
    const auto* grid = f->DBGrid1->gridModel();
    // Only the charge and the remark may be typed. The other columns listed, the line's total
    // among them, must not be editable.
    for (const char* column : {"servname", "docno", "paxname", "description", "amount", "total"})
        EXPECT_FALSE(grid->flags(grid->index(0, grid->columnIndex(QLatin1String(column)))) & Qt::ItemIsEditable)
            << column;
    EXPECT_TRUE(type(f, 0, "srvsmony", QStringLiteral("20")));
    EXPECT_TRUE(type(f, 1, "remarks", QStringLiteral("عاجل")));
    // The refusal raises a message box, which needs its answer ready before the text is typed.
    boxes->answer(vui::mrOk);
    EXPECT_FALSE(type(f, 1, "srvsmony", QStringLiteral("2x")));
    // The refused text leaves the old charge in place. The accepted 20 lifts the first line to 320
    // and the sum to 580 + 20 = 600; with 10% on top the invoice comes to 660.
    EXPECT_EQ(f->DBGrid1->text(1, QStringLiteral("srvsmony")), QStringLiteral("0.000"));
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("total")), QStringLiteral("320.000"));
    EXPECT_EQ(f->Edit11->text(), QStringLiteral("600.000"));
    f->Edit6->setText(QStringLiteral("10"));
    f->recalc();
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("660.000"));

    // Used twice, so it checks only the last text: the earlier modify's texts may still be on
    // record.
    const auto modify = [&] {
        boxes->answer(vui::mrYes);
        boxes->answer(vui::mrOk);
        f->B0Click();
        EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم تعديل الفاتورة بنجاح"));
    };
    modify();
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, optype FROM invmovement ORDER BY sn")),
              (QStringList{"660.0000|0.0000|1", "0.0000|500.0000|2"}));
    // The charge is kept in srvsmony and the line's amount stays 300. Only the picked line has a
    // usn, and that number is its link back to the cashier row; IFNULL turns missing values into a
    // blank or 0 for the comparison.
    EXPECT_EQ(rows(QStringLiteral("SELECT invno, docno, amount, srvsmony, IFNULL(remarks, ''), IFNULL(usn, 0) "
                                  "FROM invdetails ORDER BY sn")),
              (QStringList{"21|1111111111|300.0000|20.0000||0", "21|2222222222|200.0000|0.0000|عاجل|0",
                           "21|3333333333|80.0000|0.0000||203"}));
    // The picked service is on this invoice now, and on no other.
    EXPECT_EQ(rows(QStringLiteral("SELECT invstatus, invno FROM cashier WHERE usn = 203")), QStringList{"1|21"});

    // Loaded and modified again, the service stays one line; a void
    // releases it with the invoice.
    f->Edit4->setText(QStringLiteral("21"));
    f->Edit4Exit();
    // The view was filled again from the tables, so the 660 shows that both the charge and the 10%
    // were saved with the invoice.
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("660.000"));
    modify();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM invdetails WHERE usn = 203")), QStringList{"1"});
    f->Edit4->setText(QStringLiteral("21"));
    f->Edit4Exit();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B1Click();
    // Back to 0|0, the service belongs to no invoice and is open again.
    EXPECT_EQ(rows(QStringLiteral("SELECT invstatus, invno FROM cashier WHERE usn = 203")), QStringList{"0|0"});
}

TEST_F(InvoicePreviewFormTest, CommissionTaxStampAndTheBankAccountReachThePrintsAndTheModify)
{
    Tinvpreview* f = openInvoice(nullptr, QStringLiteral("21"));
    f->edtCommPercent->setText(QStringLiteral("50"));
    f->edtTaxPercent->setText(QStringLiteral("10"));
    f->edtStampPercent->setText(QStringLiteral("2"));
    f->recalc();
    // The commission is an amount: 50 stays 50.000, where 50% of the lines would be 250. The tax
    // is 10% of the commission, 5.000, and the stamp a plain 2, so the grand total is 500 + 50 + 5
    // + 2 = 557.
    EXPECT_EQ(f->edtCommAmount->text(), QStringLiteral("50.000"));
    EXPECT_EQ(f->edtTaxAmount->text(), QStringLiteral("5.000"));
    EXPECT_EQ(f->edtStampAmount->text(), QStringLiteral("2.000"));
    EXPECT_EQ(f->edtGrandTotal->text(), QStringLiteral("557.000"));
    // The services total is apart from the commission.
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("500.000"));

    f->CheckBox3->setChecked(true);
    f->CheckBox3Click();
    // One account is seeded; the check stops the test before index 0 is chosen from an empty list.
    ASSERT_EQ(f->ComboBox2->count(), 1);
    f->ComboBox2->setCurrentIndex(0);
    f->ComboBox2Exit();
    // Pairs a name for the failure text with a pointer to the handler, so both prints go through
    // the same ticked and unticked checks.
    struct Print {
        const char* name;
        void (Tinvpreview::*click)();
    };
    const Print prints[] = {{"arabic", &Tinvpreview::B3Click}, {"commission", &Tinvpreview::BSP1Click}};
    for (const Print& p : prints) {
        // Ticked again for each print, because the round before ends unticked. The account is not
        // chosen again, so unticking must hide the bank block without forgetting the account.
        f->CheckBox3->setChecked(true);
        const QString ticked = printed([&] { (f->*p.click)(); });
        EXPECT_TRUE(ticked.contains(QStringLiteral("IBAN:LY00"))) << p.name;
        f->CheckBox3->setChecked(false);
        EXPECT_FALSE(printed([&] { (f->*p.click)(); }).contains(QStringLiteral("IBAN:LY00"))) << p.name;
    }
    f->CheckBox3->setChecked(true);
    EXPECT_TRUE(printed([f] { f->BSP1Click(); }).contains(QStringLiteral("557.000")));

    // "عرض" takes the account away until one is chosen again.
    f->BitBtn1Click();
    EXPECT_FALSE(printed([f] { f->B3Click(); }).contains(QStringLiteral("IBAN:LY00")));

    // Showing the invoice again also replaced the typed figures with the saved ones, and nothing
    // has been saved so far, so they are typed once more.
    f->edtCommPercent->setText(QStringLiteral("50"));
    f->edtTaxPercent->setText(QStringLiteral("10"));
    f->edtStampPercent->setText(QStringLiteral("2"));
    f->recalc();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B0Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT Commission, TaxPrcn, TaxAmount, StampPrcn, StampAmount, GrandTotal "
                                  "FROM invoices")),
              QStringList{"50.0000|10.0000|5.0000|2.0000|2.0000|557.0000"});
    // Loaded again, the figures are the invoice's own, worked out anew.
    f->edtCommPercent->setText(QStringLiteral("7"));
    f->recalc();
    f->Edit4->setText(QStringLiteral("21"));
    f->Edit4Exit();
    EXPECT_EQ(f->edtCommAmount->text(), QStringLiteral("50.000"));
    EXPECT_EQ(f->edtGrandTotal->text(), QStringLiteral("557.000"));
    // A commission invoice: its commission is no services percentage, and a
    // modify charges the customer the lines with commission, tax and stamp.
    EXPECT_EQ(f->Edit6->text(), QStringLiteral("0.00"));
    EXPECT_EQ(f->Edit10->text(), QStringLiteral("500.000"));
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    f->B0Click();
    // The customer owes the full 557, although Edit10 shows 500 for the services alone.
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, optype FROM invmovement ORDER BY sn")),
              (QStringList{"557.0000|0.0000|1", "0.0000|500.0000|2"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT total, sprcn, GrandTotal FROM invoices")),
              QStringList{"557.0000|50.0000|557.0000"});
}

// The opening sentence of each layout, as the view has always printed it.
TEST_F(InvoicePreviewFormTest, EachLayoutPrintsItsOwnOpeningSentence)
{
    Tinvpreview* f = openInvoice(nullptr, QStringLiteral("21"));
    // The two sentences differ in a single word and neither contains the other, so a layout that
    // prints the wrong one fails.
    const QString remarksLayouts = vtest::withoutSpaces(QStringLiteral("نأمل منكم التكرم بسداد قيمة الخدمات المبية ادناه"));
    const QString servicesLayout = vtest::withoutSpaces(QStringLiteral("نأمل منكم التكرم بسداد قيمة الخدمات المبينة ادناه"));
    struct Case {
        bool withoutHeading, servicesColumns;
        QString sentence;
    };
    // CheckBox2 decides the sentence; CheckBox1 does not, as its two states expect the same one
    // while CheckBox2 is off.
    for (const Case& c : {Case{false, false, remarksLayouts}, Case{true, false, remarksLayouts},
                          Case{false, true, servicesLayout}}) {
        f->CheckBox1->setChecked(c.withoutHeading);
        f->CheckBox2->setChecked(c.servicesColumns);
        EXPECT_TRUE(printed([f] { f->B3Click(); }).contains(c.sentence)) << c.withoutHeading << c.servicesColumns;
    }
}

// An invoice whose customer no longer exists lists none of its lines and
// shows no customer: its void asks for one and writes nothing.
TEST_F(InvoicePreviewFormTest, AnInvoiceWithoutItsCustomerIsNotVoidedForWantOfOne)
{
    // No agency has the number 77. The invoice and its lines are both moved to it, so they still
    // agree with each other and only the customer is missing.
    exec(QStringLiteral("UPDATE invoices SET custid = 77"));
    exec(QStringLiteral("UPDATE invdetails SET custid = 77"));
    Tinvpreview* f = openInvoice(nullptr, QStringLiteral("21"));
    EXPECT_EQ(f->DBGrid1->gridModel()->rowCount(), 0);
    EXPECT_EQ(f->EE2->text(), QString());
    const QStringList before = rows(QStringLiteral("SELECT * FROM invoices")) + rows(QStringLiteral("SELECT * FROM invdetails"));
    boxes->clear();
    // A single answer is enough: the void stops at this message, and the exact list below shows
    // that no question came before it.
    boxes->answer(vui::mrOk);
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب  تحديد الجهة")});
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM invoices")) + rows(QStringLiteral("SELECT * FROM invdetails")), before);
    // A void that is turned away must not leave an entry in traceop either.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList{"0"});
}

} // namespace
