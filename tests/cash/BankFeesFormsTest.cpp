// The bank fee form, the fees report and the receipts and payments list over
// real databases: a fee typed in and saved (and a wrong one refused with
// its box), the report's list, print, export and delete, and the list's
// Show with its totals, its summary that waits for the next Show, its print,
// its export and the voucher of a row opened on the row's own key.
#include "cash/BankFeesFr.h"
#include "cash/BankFees_Rep.h"
#include "cash/vouchersRep.h"

#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/RowGrid.h"
#include "shell/FormTable.h"
#include "shell/ReportWindow.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/WorkedReceipt.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/Modifypaidout.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The tests share one database and the global MF. SetUpTestSuite seeds the rows once and marks
// them with keepRows, SetUp calls reset before each test so that fees and receipts saved by one
// test do not reach the counts of the next, and TearDown deletes the global forms. A test may
// therefore change rows and settings freely as long as SetUp writes the setting again.
class BankFeesFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("bff"));
        // Party 998899 is seeded as an ordinary agency, with an account like the others, so that
        // its absence from the form's list comes from the form and not from missing data.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0), ('15', 'شركة الواحة', '113011015', 0), "
                            "('998899', 'محجوز', '113019999', 0)"));
        // The numbers must fit the settings made in SetUp: 111 and 112 are the prefixes for cash
        // and banks, and 42002 is the collection account. The 113 accounts are the GenAccNo of the
        // agencies above.
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('112011001', 'مصرف الجمهورية', 6, 'LYD'), "
                            "('113011001', 'شركة النخيل', 6, 'LYD'), ('113011015', 'شركة الواحة', 6, 'LYD'), "
                            "('113019999', 'محجوز', 6, 'LYD'), ('42002', 'ايراد تحصيل الصكوك', 5, 'LYD')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        // LYD keeps three places, which is why a typed 12.5 is expected back as 12.500 throughout
        // these tests.
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("DELETE FROM branches"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي')"));
        // Comes after the last insert, since the rows present now are what each test starts from.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        MF->GenBankAcc = QStringLiteral("112");
        MF->GenCashAcc = QStringLiteral("111");
        MF->GenMIChequeCollect = QStringLiteral("42002");
        MF->OperatorLevel = 4;
        // The refusal test leaves this flag on, while the saving test expects the bank names
        // button hidden, so it has to be cleared before each test.
        MF->IsVantoroAdmin = false;
        MF->GenOfficeID = 1;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The voucher forms are listed too, because a double-click in the list opens one. Left
        // alive, it would break the later check that a refused double-click opened nothing.
        deleteForms(BankFeesFr, BankFees_Rep, vouchersRep, GLModifyRecepit, Modifypaidout);
        FormTest::TearDown();
    }

    // Runs `print` under a recorder of its own and returns the text of the single document it
    // produced. Blanks are taken out of the text, so an expected phrase containing blanks must go
    // through withoutSpaces as well. With no output the result is empty and the caller's contains
    // checks fail.
    template <class Print>
    static QString printed(Print print)
    {
        vrep::OutputRecorder out;
        print();
        EXPECT_EQ(out.outputs().size(), 1);
        // EXPECT_EQ does not leave the function, so this keeps the index below off an empty list.
        if (out.outputs().isEmpty())
            return {};
        return vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    }

    // A fee of 12.500 plus 2.500 on customer 15, typed into the form.
    static TBankFeesFr* typedFee()
    {
        TBankFeesFr* f = open(BankFeesFr);
        // Choosing the number also fills the party's name and account, which the saving test reads
        // from cbb2 and cbb5.
        f->cbb1->setCurrentIndex(f->cbb1->findText(QStringLiteral("15")));
        f->cbb3->setCurrentIndex(0);
        f->cbb7->setCurrentIndex(f->cbb7->findText(QStringLiteral("LYD")));
        f->edt4->setText(QStringLiteral("12.5"));
        // Setting text from code does not move the focus, so the exit handlers are called by hand.
        // They format the amount and refresh the total: 12.500 and 2.500 make 15.000 in edt2.
        f->edt4Exit();
        f->edt1->setText(QStringLiteral("2.5"));
        f->edt1Exit();
        f->cbb8->setCurrentIndex(1);
        f->edt9->setText(QStringLiteral("A1"));
        return f;
    }

    // Customer 12 pays `amount` LYD into the main box, in the branch `branch`.
    static vouchers::SavedReceipt receipt(const char* amount, int branch = 1)
    {
        // The branch is switched only for the save and put back before the result is checked, so
        // the rest of the test works as branch 1 even when the save fails.
        MF->GenOfficeID = branch;
        // Dated by the server's current day, because the list test presses Show without setting a
        // period.
        vouchers::NewReceipt n = vtest::workedReceipt(MF->context().serverNow().date());
        n.amountText = QString::fromLatin1(amount);
        // `amount` must be a valid number of at most three places, as the parsed value is
        // dereferenced unchecked. The text and both values are set together so that they agree:
        // "50.5" becomes 50.500 in each.
        n.amount = n.equivalent = *money::Amount::parse(n.amountText, 3);
        const vouchers::ReceiptResult r = vouchers::saveReceipt(MF->context(), n);
        MF->GenOfficeID = 1;
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
};

TEST_F(BankFeesFormsTest, AFeeTypedIntoTheFormIsSavedAndTheFormStartsAgain)
{
    TBankFeesFr* f = typedFee();
    // The reserved party is not offered; the linked lists follow each other.
    EXPECT_EQ(f->cbb1->findText(QStringLiteral("998899")), -1);
    EXPECT_EQ(f->cbb2->currentText(), "شركة الواحة");
    EXPECT_EQ(f->cbb5->currentText(), "113011015");
    EXPECT_EQ(f->cbb4->currentText(), "مصرف الجمهورية");
    EXPECT_EQ(f->edt4->text(), "12.500");
    EXPECT_EQ(f->edt2->text(), "15.000");
    EXPECT_EQ(f->cbb8->count(), 21);
    // isVisibleTo asks whether the button would show along with its form, so the answer does not
    // depend on the form being on screen.
    EXPECT_FALSE(f->btnBanks->isVisibleTo(f));

    f->resize(864, 288);
    f->grab().save(QStringLiteral("/tmp/BankFeesFr.png"));
    f->sbtbtn1->click();
    EXPECT_EQ(boxes->texts(), QStringList{"تم تسجيل هذه المعاملة بنجاح"});
    // Stops the test here on a failed save, since the document number is read from this value
    // below.
    ASSERT_TRUE(f->saved().has_value());
    EXPECT_EQ(rows(QStringLiteral("SELECT FrAcc, ToAcc, xmoney, xadd, bankName, chequeno FROM bankfees")),
              QStringList{"113011015|112011001|12.5000|2.5000|مصرف الوحدة|A1"});
    // The entry balances: the customer is debited the total of 15, the bank is credited 12.5 and
    // the collection account 2.5. Sorting by debit puts the customer first, and the two zero
    // debits then follow by account number.
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen FROM details ORDER BY madeen DESC, AccNo")),
              (QStringList{"113011015|15.0000|0.0000", "112011001|0.0000|12.5000", "42002|0.0000|2.5000"}));
    // The customer's own ledger carries the total in one line, tied to the fee by its document
    // number.
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, Debit, Docno FROM agentmove")),
              QStringList{QStringLiteral("15|15.0000|") + f->saved()->docno});
    // A successful save clears the party, the amount and the cheque number, while the description
    // returns to its standard text.
    EXPECT_EQ(f->cbb1->currentText(), "");
    EXPECT_EQ(f->edt4->text(), "0.000");
    EXPECT_EQ(f->edt9->text(), "");
    EXPECT_EQ(f->edt5->text(), "عمولة تحصيل صكوك");
}

TEST_F(BankFeesFormsTest, AWrongFeeIsRefusedWithItsBoxAndAnUnknownCurrencyIsEmptied)
{
    TBankFeesFr* f = typedFee();
    f->edt4->setText(QStringLiteral("1.2.3"));
    f->edt4Exit();
    // The total is blanked instead of keeping the 15.000 of the last valid amount.
    EXPECT_EQ(f->edt2->text(), "");
    f->sbtbtn1Click();
    EXPECT_EQ(boxes->texts(), QStringList{"هذا الادخال غير صحيح"});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bankfees")), 0);

    // The recorder gathers boxes until it is cleared, and the next check compares the whole list.
    boxes->clear();
    // EUR is not among the seeded currencies, and setEditText can place a text that the list does
    // not hold.
    f->cbb7->setEditText(QStringLiteral("EUR"));
    f->cbb7Exit();
    EXPECT_EQ(boxes->texts(), QStringList{"هذا الاختيار غير موجود"});
    EXPECT_EQ(f->cbb7->currentText(), "");

    // The administrator keeps the bank names.
    MF->IsVantoroAdmin = true;
    TBankFeesFr* admin = open(BankFeesFr);
    EXPECT_TRUE(admin->btnBanks->isVisibleTo(admin));
}

TEST_F(BankFeesFormsTest, TheReportListsPrintsExportsAndDeletesAFee)
{
    typedFee()->sbtbtn1Click();
    // Read before the deletion, whose two boxes must both name this number.
    const QString docno = BankFeesFr->saved()->docno;
    TBankFees_Rep* r = open(BankFees_Rep);
    EXPECT_EQ(r->XE7->currentText(), "LYD");
    r->B1Click();
    ASSERT_EQ(r->DB2->rowCount(), 1);
    EXPECT_EQ(r->DB2->text(0, QStringLiteral("MadeenName")), "شركة الواحة");
    EXPECT_EQ(r->DB2->text(0, QStringLiteral("xadd")), "2.500");
    r->resize(1022, 648);
    r->grab().save(QStringLiteral("/tmp/BankFees_Rep.png"));

    const QString list = printed([r] { r->B2Click(); });
    EXPECT_TRUE(list.contains(vtest::withoutSpaces(QStringLiteral("قائمة بالعمولات المصرفية")))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("12.500")));
    EXPECT_TRUE(list.contains(QStringLiteral("2.500")));

    r->btn3Click();
    ASSERT_EQ(r->lastExport.rows, 1);
    const vsheet::Sheet sheet = vsheet::readSheet(r->lastExport.path);
    // The workbook has been read into `sheet`, so the file can go before the checks and is not
    // left behind when one of them fails.
    QFile::remove(r->lastExport.path);
    // Titles stand in row 5 from column 2 on, and the first fee is in row 6.
    EXPECT_EQ(sheet.cell(5, 2).valueText(), "ر.م");
    EXPECT_EQ(sheet.cell(5, 16).valueText(), "الوقت");
    EXPECT_EQ(sheet.cell(6, 3).valueText(), "113011015");
    // The amount is a number the clerk can sum, the day a date.
    EXPECT_EQ(sheet.cell(6, 9).kind, vsheet::Cell::Kind::Number);
    EXPECT_EQ(sheet.cell(6, 9).text, "12.500");
    EXPECT_EQ(sheet.cell(6, 7).kind, vsheet::Cell::Kind::Date);

    boxes->clear();
    // The answer has to be waiting before the menu action runs, because the deletion asks first
    // and goes on only with a yes.
    boxes->answer(vui::mrYes);
    r->DB2->setCurrentRow(0);
    r->copytoExtmovement1->trigger();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلاً في حذف المعاملة رقم \n\r") + docno,
                                           QStringLiteral("تم حذف المعاملة رقم\n\r") + docno}));
    EXPECT_EQ(r->DB2->rowCount(), 0);
    // Counts cannot be negative, so a zero sum proves that the fee, its entries and the customer's
    // line have all gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM bankfees")) + count(QStringLiteral("SELECT COUNT(*) FROM details"))
                  + count(QStringLiteral("SELECT COUNT(*) FROM agentmove")),
              0);
}

TEST_F(BankFeesFormsTest, TheListShowsTotalsSummarisesAndOpensTheVoucherOfARow)
{
    // One receipt in each branch: the list has to show both and total them as 100.000 + 50.500 =
    // 150.500.
    receipt("100");
    receipt("50.5", 2);
    TvouchersRep* f = open(vouchersRep);
    f->EE6->setCurrentIndex(f->EE6->findText(QStringLiteral("111011001")));
    EXPECT_EQ(f->EE7->currentText(), "الخزينة الرئيسية");
    f->B1Click();
    ASSERT_EQ(f->DB2->rowCount(), 2);
    EXPECT_EQ(f->subtotals, "LYD ==> 150.500\n\r");
    EXPECT_EQ(f->DB2->text(1, QStringLiteral("montype")), "نقداً");
    f->resize(1024, 648);
    f->grab().save(QStringLiteral("/tmp/vouchersRep.png"));

    const QString list = printed([f] { f->B2Click(); });
    EXPECT_TRUE(list.contains(vtest::withoutSpaces(QStringLiteral("قائمة المقبوضات")))) << list.toStdString();
    // The subtotal is "LYD ==> 150.500" on screen; the printed text is compared without its
    // blanks.
    EXPECT_TRUE(list.contains(QStringLiteral("LYD==>150.500"))) << list.toStdString();

    f->ExporttoExcel1Click();
    ASSERT_EQ(f->lastExport.rows, 2);
    EXPECT_EQ(boxes->texts(), QStringList{reportui::exportSavedText(f->lastExport.path)});
    boxes->clear();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.cell(5, 2).valueText(), "usersign");
    EXPECT_EQ(sheet.cell(5, 14).valueText(), "docno");
    // The amounts are numbers the clerk can sum, the day a date.
    EXPECT_EQ(sheet.cell(7, 4).kind, vsheet::Cell::Kind::Number);
    // The two amounts are added, so the check holds whichever receipt comes first.
    EXPECT_DOUBLE_EQ(sheet.cell(6, 4).number + sheet.cell(7, 4).number, 150.5);
    EXPECT_EQ(sheet.cell(7, 9).kind, vsheet::Cell::Kind::Date);

    // Without the right to modify vouchers the row opens nothing.
    MF->setMenuItemEnabled(QStringLiteral("V3"), false);
    // The row stays current for both double-clicks, so the refusal and the opening concern the
    // same receipt.
    f->DB2->setCurrentRow(1);
    f->DB2DblClick();
    EXPECT_EQ(boxes->texts(), QStringList{"لاتوجد لديك صلاحية"});
    EXPECT_TRUE(GLModifyRecepit.isNull());

    // The second receipt is branch 2's: the modify form looks it up there.
    MF->setMenuItemEnabled(QStringLiteral("V3"), true);
    MF->setMenuItemEnabled(QStringLiteral("AA6"), true);
    boxes->clear();
    f->DB2DblClick();
    ASSERT_FALSE(GLModifyRecepit.isNull());
    // An opened form may still have failed to load its voucher; the boxes shown are added to the
    // message to tell why.
    ASSERT_TRUE(GLModifyRecepit->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(GLModifyRecepit->EE4->text(), "50.500");
    EXPECT_EQ(GLModifyRecepit->ComboBox4->currentText(), "2");

    // The summary: the grid holds its rows; print, export and a double-click
    // wait for the next Show.
    vrep::OutputRecorder out;
    // One click both prints the summary and puts it in the grid, where the two LYD receipts become
    // a single row of 150.500.
    f->BitBtn2Click();
    ASSERT_EQ(out.outputs().size(), 1);
    EXPECT_TRUE(f->showingSummary());
    ASSERT_EQ(f->DB2->rowCount(), 1);
    EXPECT_EQ(f->DB2->text(0, QStringLiteral("xmoney")), "150.500");
    EXPECT_EQ(f->DB2->text(0, QStringLiteral("xcurr")), "LYD");
    f->B2Click();
    // The same recorder is still active, so a count that stays at one shows that the print button
    // did nothing.
    EXPECT_EQ(out.outputs().size(), 1);
    // The earlier export left its path here; without clearing it, an export that is held back
    // could not be told from one that ran.
    f->lastExport = {};
    f->ExporttoExcel1Click();
    EXPECT_TRUE(f->lastExport.path.isEmpty());
    f->B1Click();
    EXPECT_FALSE(f->showingSummary());
    EXPECT_EQ(f->DB2->rowCount(), 2);
}

TEST_F(BankFeesFormsTest, ShowNeedsTheCurrencyAndTheBox)
{
    TvouchersRep* f = open(vouchersRep);
    // Pressed with no box chosen, so the list must ask for one.
    f->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{"يجب تحديدالخزينة المطلوبة"});
    // These are the class names under which the form table finds the windows.
    EXPECT_TRUE(formAvailable(QStringLiteral("TvouchersRep")));
    EXPECT_TRUE(formAvailable(QStringLiteral("TBankFeesFr")));
    EXPECT_TRUE(formAvailable(QStringLiteral("TBankFees_Rep")));
}

} // namespace
