// The custody settlement form over real databases: the custody accounts
// and their custodies with the balance, two lines added and saved with the
// voucher printed straight away (its text read back from the PDF), the
// refusals of a line shown in their boxes, a print that fails leaving the
// settlement saved and printable again, and the form on screen.
#include "cash/PostingPettyCash.h"

#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

// The custody funded in SetUpTestSuite; the two spellings must agree, or ComboBox1 finds nothing
// to choose.
const QString kCustody = QStringLiteral("110101-000010");

// The tests share one custody of 1000 dinars. Each starts from it untouched, since SetUp puts the
// database back to the kept rows, so balances and settlement numbers can be compared as fixed
// values.
class PostingPettyCashFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ppc"));
        exec(QStringLiteral(
            "INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
            "('1150001', 'عهدة سالم', 6), ('5101', 'مصروفات نقل', 4), ('5102', 'مصروفات ضيافة', 4)"));
        // The currencies are replaced as a whole: the three decimals given to LYD here are the
        // ones seen in amounts such as 1000.000.
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        // The one rate of the suite; the dollar test relies on it, 100 USD becoming 480 LYD.
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
        // Funded 1000 by payment voucher 10 of box 110101.
        exec(QStringLiteral(
            "INSERT INTO pettydetails (pid, pcredit, balance, description, xdate, docno, Frmacc, toacc, xcurr, "
            "officeid, applied, seqsn) VALUES ('110101-000010', 1000, 1000, 'عهدة مصروفات', '2025-03-01', "
            "'110101-000010', '1150001', '110101', 'LYD', 1, 0, 7)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // The custody account 1150001 begins with this code. It is set before the form is opened,
        // as the form works with the settings of MF.
        MF->GenPettyCashCode = QStringLiteral("115");
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(PostingPettyCash);
        FormTest::TearDown();
    }

    // The form on custody 1150001 / "110101-000010".
    static TPostingPettyCash* onCustody()
    {
        TPostingPettyCash* f = open(PostingPettyCash);
        // Edit22 holds the account numbers and Edit2 their names in the same order, so one index
        // serves both.
        f->Edit22->setCurrentIndex(f->Edit22->findText(QStringLiteral("1150001")));
        f->Edit2->setCurrentIndex(f->Edit22->currentIndex());
        // Setting an index from code does not leave the box, so the exit handlers are called by
        // hand. This one comes before ComboBox1 is searched, as the custodies offered depend on
        // the account; the other brings the custody's balance.
        f->custodyAccountExit();
        f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(kCustody));
        f->ComboBox1Exit();
        return f;
    }
    // Types one line in the order an operator would and presses the add button. Nothing is checked
    // here, so the same helper serves lines that are accepted and lines that are refused; the
    // caller looks at the boxes.
    static void addLine(TPostingPettyCash* f, const char* amount, const char* account, const char* text,
                        const char* currency = "LYD")
    {
        f->E3->setText(QString::fromLatin1(amount));
        f->E3Exit();
        f->XE7->setCurrentIndex(f->XE7->findText(QString::fromLatin1(currency)));
        f->XE7Exit();
        f->EE1->setText(QString::fromLatin1(account));
        f->EE1Exit();
        // The description is Arabic and so must be read as UTF-8; the other arguments are plain
        // digits and letters, for which Latin-1 is enough.
        f->e5->setText(QString::fromUtf8(text));
        f->Edit1->setText(QStringLiteral("F-") + QString::fromLatin1(account));
        f->B0Click();
    }
};

TEST_F(PostingPettyCashFormTest, TwoLinesSavedPrintTheVoucherAndTheBalanceReadsWhatIsLeft)
{
    TPostingPettyCash* f = onCustody();
    EXPECT_EQ(f->windowTitle(), "تسوية عهدة");
    EXPECT_EQ(f->Edit2->currentText(), "عهدة سالم");
    EXPECT_EQ(f->ComboBox1->count(), 1);
    EXPECT_EQ(f->Edit3->text(), "1000.000");
    EXPECT_EQ(f->L1->text(), "000001");

    addLine(f, "200", "5101", "اجرة نقل");
    // A dinar line stands at rate 1, shown with six decimals.
    EXPECT_EQ(f->Edit8->text(), "1.000000");
    addLine(f, "300", "5102", "ضيافة");
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(" / ").toStdString();
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(1, QStringLiteral("toaccno")), "5102");
    // 200 and 300 make 500, with the three decimals of the dinar.
    EXPECT_EQ(f->TOTLabel->text(), "500.000");
    // The line boxes are cleared for the next line.
    EXPECT_TRUE(f->EE1->text().isEmpty());
    EXPECT_TRUE(f->XE7->currentText().isEmpty());

    // The recorder must exist before the save, because the voucher is printed within b1Click; it
    // keeps the PDF instead of a printed page.
    vrep::OutputRecorder printed;
    f->b1Click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(" / ").toStdString();
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Print);
    // Both sides are compared without spaces, so the way the PDF breaks its text into pieces does
    // not matter.
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    // With two lines on different accounts the voucher refers to the attached entry for the
    // accounts and the description, and spells the total of 500 in words.
    for (const char* expected : {"اذن صرف مؤقت من العهدة المستديمة", "الحسابات الموضحة بالقيد المرفق", "حسب المرفق",
                                 "خمسمائة دينار", "مصروفات ضيافة", "1150001", "500.000"})
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(QString::fromUtf8(expected)))) << expected << "\n"
                                                                                      << text.toStdString();

    // The condition on pdebit leaves out the funding row. Each spent line names the expense
    // account in Frmacc and the custody account in toacc.
    EXPECT_EQ(rows(QStringLiteral("SELECT pid, pdebit, Frmacc, toacc FROM pettydetails WHERE pdebit <> 0 ORDER BY sn")),
              (QStringList{kCustody + "|200.0000|5101|1150001", kCustody + "|300.0000|5102|1150001"}));
    // Both lines belong to one settlement, so a single number is drawn.
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM multipettysn")), QStringList{"1"});
    // Ready for the next settlement of the same custody.
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    EXPECT_EQ(f->L1->text(), "000002");
    EXPECT_EQ(f->Edit2->currentText(), "عهدة سالم");
    // The balance is read when the custody box is left, so the handler runs again before Edit3 is
    // compared: 1000 less the settled 500.
    f->ComboBox1Exit();
    EXPECT_EQ(f->Edit3->text(), "500.000");
}

TEST_F(PostingPettyCashFormTest, ARefusedLineIsShownAndASaveWithoutLinesDoesNothing)
{
    TPostingPettyCash* f = open(PostingPettyCash);
    // No custody has been chosen on this form, so the line is turned away before its account
    // matters.
    addLine(f, "10", "5101", "نقل");
    EXPECT_EQ(boxes->texts(), QStringList{"يجب ادخال رقم العهدة"});
    boxes->clear();
    f->b1Click();
    EXPECT_EQ(boxes->texts(), QStringList{"يجب ادخال رقم العهدة"});
    // The form is dropped so that onCustody() opens a new one, with nothing left from the refused
    // line.
    deleteForms(PostingPettyCash);

    f = onCustody();
    boxes->clear();
    // 9999 is not in the chart of accounts; the custody is chosen this time, so the refusal moves
    // on to the account.
    addLine(f, "10", "9999", "نقل");
    EXPECT_EQ(boxes->texts(), QStringList{"يجب ادخال رقم الحساب"});
    boxes->clear();
    vrep::OutputRecorder printed;
    // A custody without lines: the save ends silently, printing nothing and using no settlement
    // number.
    f->b1Click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_TRUE(printed.outputs().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM multipettysn")), 0);
}

TEST_F(PostingPettyCashFormTest, ALineInDollarsIsSpentAtItsRate)
{
    TPostingPettyCash* f = onCustody();
    addLine(f, "100", "5101", "تذكرة", "USD");
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("xcurr")), "USD");
    // The line waits in temppetty01 until the save, already converted: 100 at 4.8 is a debit of
    // 480.
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, xrate, debit FROM temppetty01")),
              QStringList{"100.0000|4.800000|480.0000"});
    EXPECT_EQ(f->TOTLabel->text(), "480.000");
    vrep::OutputRecorder printed;
    f->b1Click();
    // The expense line keeps the currency spent, 100 USD, while the custody line is in dinars, 480
    // on both its columns; the local amounts balance at 480.
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen, xcurr, amount FROM details ORDER BY sn")),
              (QStringList{"5101|480.0000|0.0000|USD|100.0000", "1150001|0.0000|480.0000|LYD|480.0000"}));
}

TEST_F(PostingPettyCashFormTest, APrintThatFailsLeavesTheSettlementSavedAndPrintableAgain)
{
    // The failure comes from there being no printer, so the test says nothing on a machine that
    // has one and is skipped there.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    TPostingPettyCash* f = onCustody();
    addLine(f, "75", "5101", "نقل");
    EXPECT_FALSE(f->b4->isEnabled());
    // Reset first, so that the notice appears here even if an earlier print in the same run has
    // already shown it.
    vrep::resetNoPrinterNotice();
    // No recorder is in place on purpose: the print goes the real way and fails.
    f->b1Click();
    ASSERT_EQ(boxes->texts().size(), 2);
    EXPECT_EQ(boxes->texts()[0], vrep::noPrinterText());
    EXPECT_TRUE(boxes->texts()[1].contains(QStringLiteral("000001")));
    // The row is there although the print failed, and lastSettlement() keeps its number for the
    // print button b4, which was disabled before the save.
    EXPECT_EQ(rows(QStringLiteral("SELECT pdebit FROM pettydetails WHERE settleno = 1")), QStringList{"75.0000"});
    EXPECT_EQ(f->lastSettlement(), 1);
    ASSERT_TRUE(f->b4->isEnabled());

    // From here prints are recorded, so the second attempt succeeds without a printer.
    vrep::OutputRecorder printed;
    f->b4Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    // A settlement of one line names its own account and spells 75 dinars in words, where several
    // lines would refer to the attached entry.
    for (const char* expected : {"يصرف الى", "مصروفات نقل", "خمسة وسبعون دينار", "صرف من"})
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(QString::fromUtf8(expected)))) << expected << "\n"
                                                                                      << text.toStdString();
    EXPECT_FALSE(text.contains(vtest::withoutSpaces(QStringLiteral("الحسابات الموضحة بالقيد المرفق"))));
}

TEST_F(PostingPettyCashFormTest, TheFormOnScreen)
{
    TPostingPettyCash* f = onCustody();
    addLine(f, "200", "5101", "اجرة نقل");
    addLine(f, "300", "5102", "ضيافة");
    f->resize(820, 560);
    EXPECT_TRUE(f->grab().save(QStringLiteral("/tmp/PostingPettyCash.png")));
    vrep::OutputRecorder printed;
    f->b1Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].pageCount, 1);
    // QFile::copy does not overwrite an existing file, so the copy of an earlier run has to go
    // first.
    QFile::remove(QStringLiteral("/tmp/PostingPettyCash-voucher.pdf"));
    EXPECT_TRUE(QFile::copy(printed.outputs()[0].pdfPath, QStringLiteral("/tmp/PostingPettyCash-voucher.pdf")));
}

} // namespace
