// The three custody report windows over a custody funded by a new payment
// voucher (no custody record) and settled twice: the summary of all
// custodies lists it with its sums, the detailed movement lists its three
// movements and the summary movement its spending, each printed in
// preview; the check of the custody lists.
#include "cash/Petty_Rep2.h"
#include "cash/Petty_conclusion.h"
#include "cash/Petty_conclusion2.h"

#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

namespace {

// The number carried by all the seeded movements, and so the one custody each window can offer.
const QString kCustody = QStringLiteral("110101-000010");

class CustodyReportsFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("crf"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('1150001', 'عهدة سالم', 6), "
                            "('5101', 'مصروفات نقل', 4), ('5102', 'مصروفات ضيافة', 4)"));
        // The figures checked in the windows follow from these rows: 1000 received, 200 + 300 =
        // 500 spent, 500 left. Account 1150001 is in Frmacc on the funding row and in toacc on the
        // two spending rows. The funding row's docno equals its pid.
        exec(QStringLiteral(
            "INSERT INTO pettydetails (pid, pcredit, pdebit, description, xdate, docno, Frmacc, toacc, xcurr) VALUES "
            "('110101-000010', 1000, 0, 'عهدة مصروفات', '2025-03-01', '110101-000010', '1150001', '110101', 'LYD'), "
            "('110101-000010', 0, 200, 'اجرة نقل', '2025-03-10', 'F-1', '5101', '1150001', 'LYD'), "
            "('110101-000010', 0, 300, 'ضيافة', '2025-03-12', 'F-2', '5102', '1150001', 'LYD')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The windows are globals, so they are removed here and the next test opens fresh ones
        // with no custody chosen.
        deleteForms(Petty_Rep2, Petty_conclusion, Petty_conclusion2);
        FormTest::TearDown();
    }
    // Expects exactly one output, shown as a preview, and returns its text without blanks. When
    // nothing was printed it returns an empty text, which fails the caller's checks instead of
    // reading past the list.
    static QString printedText(const vrep::OutputRecorder& printed)
    {
        EXPECT_EQ(printed.outputs().size(), 1);
        if (printed.outputs().isEmpty())
            return {};
        EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Preview);
        return vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    }
};

TEST_F(CustodyReportsFormTest, TheSummaryOfAllCustodiesListsACustodyWithoutItsRecord)
{
    TPetty_conclusion2* f = open(Petty_conclusion2);
    // The funding movement is dated on this very day, so the sums are right only if the first day
    // of the period counts.
    f->DTP1->setDate(QDate(2025, 3, 1));
    f->DTP2->setDate(QDate(2025, 3, 31));
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("pid")), kCustody);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("Frmacc")), "1150001");
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("Credit")), "1,000.000");  // "مدين"
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("Debit")), "500.000");     // "دائن"
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("Balance")), "500.000");
    // Created before the click, so that it catches the print the click makes.
    vrep::OutputRecorder printed;
    f->B2Click();
    const QString text = printedText(printed);
    // The expected texts lose their blanks like the printed text. The first day of the period must
    // be printed too, as day/month/year.
    for (const char* expected : {"ملخص جميع العهد", "01/03/2025", "110101-000010", "1,000.000", "500.000"})
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(QString::fromUtf8(expected)))) << expected << "\n"
                                                                                      << text.toStdString();

    // A period after the movements lists nothing.
    f->DTP1->setDate(QDate(2025, 4, 1));
    // Although 500 is still unspent at this time, a custody with no movement inside the period
    // gets no line.
    f->DTP2->setDate(QDate(2025, 4, 30));
    f->B1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
}

TEST_F(CustodyReportsFormTest, TheDetailedAndSummaryMovementsOfTheChosenCustody)
{
    TPetty_Rep2* f = open(Petty_Rep2);
    ASSERT_EQ(f->CB2->count(), 1);
    // Pressed before a custody is chosen: the list offers one but does not preselect it, so the
    // window must ask and leave the grid empty.
    f->BitBtn5Click();
    EXPECT_EQ(boxes->texts(), QStringList{"يجب تحديد رقم العهدة"});
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    f->CB2->setCurrentIndex(0);
    // The description comes from the funding movement, as there is no custody record to take it
    // from.
    EXPECT_EQ(f->CB1->currentText(), "عهدة مصروفات");
    f->BitBtn5Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("credit")), "1,000.000");
    // This grid writes a zero without its leading digit.
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("Debit")), ".000");
    EXPECT_EQ(f->DBGrid1->text(2, QStringLiteral("AName")), "مصروفات ضيافة");
    vrep::OutputRecorder printed;
    f->BitBtn2Click();
    const QString text = printedText(printed);
    for (const char* expected : {"تفاصيل حركة عهدة", "110101-000010", "مصروفات نقل", "500.000", "1,000.000", "الرصيد"})
        EXPECT_TRUE(text.contains(vtest::withoutSpaces(QString::fromUtf8(expected)))) << expected << "\n"
                                                                                      << text.toStdString();

    // Here the roles of the two lists are swapped: the choice is made in CB1 and the number
    // appears in CB2, whereas in the detailed window CB2 holds the number.
    TPetty_conclusion* s = open(Petty_conclusion);
    s->CB1->setCurrentIndex(0);
    EXPECT_EQ(s->CB2->currentText(), kCustody);
    s->BitBtn5Click();
    ASSERT_EQ(s->DBGrid1->rowCount(), 3);
    EXPECT_EQ(s->DBGrid1->text(1, QStringLiteral("Debit")), "200.000");
    // A second recorder, because printedText accepts exactly one output and the first one already
    // holds the detailed print.
    vrep::OutputRecorder printedSummary;
    s->BitBtn2Click();
    const QString summary = printedText(printedSummary);
    EXPECT_TRUE(summary.contains(vtest::withoutSpaces(QStringLiteral("ملخص تجميعي لحركة عهدة")))) << summary.toStdString();
}

TEST_F(CustodyReportsFormTest, TheSummaryOnScreen)
{
    TPetty_conclusion2* f = open(Petty_conclusion2);
    f->DTP1->setDate(QDate(2025, 3, 1));
    f->DTP2->setDate(QDate(2025, 3, 31));
    f->B1Click();
    // Only the writing of the picture is checked; its content is left for a person to look at.
    EXPECT_TRUE(f->grab().save(QStringLiteral("/tmp/Petty_conclusion2.png")));
}

} // namespace
