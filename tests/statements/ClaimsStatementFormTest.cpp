// The statement by claims on screen: a customer's claims listed with the
// last row's total as the closing figure, its print, "ضبط" repairing the
// stored balances per currency, and the customer search writing into this
// statement's boxes.
#include "statements/Comp_Rep_requests.h"

#include "platform/report/Output.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

namespace {

class ClaimsStatementFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("clmsf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('15', 'شركة الواحة', '1130015', 0), ('16', 'شركة النخيل', '1130016', 0)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        MF->OperatorLevel = 4;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Comp_Rep_requests, Search_Agency);
        FormTest::TearDown();
    }
};

TEST_F(ClaimsStatementFormTest, ListsPrintsAndRepairs)
{
    // The form is left on the dates it opens with, so the claims are dated by the database
    // server's day rather than the test machine's.
    const QString today = MF->context().serverNow().date().toString(Qt::ISODate);
    // Claim 12 is stored in two rows, 1100 and -40, and shows as one line of 1060; claim 11 holds
    // 30.
    exec(QStringLiteral("INSERT INTO finalrequest (sn, requestno, requestdate, agentid, issuedate, grandtot) VALUES "
                        "(10, 12, '%1', 15, '%1', 1100), (11, 12, '%1', 15, '%1', -40), (20, 11, '%1', 15, '%1', 30)")
             .arg(today));
    TComp_Rep_requests* f = open(Comp_Rep_requests);
    f->BitBtn5Click();  // no customer: nothing
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    f->CB2->setCurrentIndex(f->CB2->findText(QStringLiteral("15")));
    EXPECT_EQ(f->CB1->currentText(), "شركة الواحة");
    f->BitBtn5Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("requestno")), "12");
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("grandtot")), "1060.000");
    EXPECT_EQ(f->DBGrid1->currentRow(), 1);
    // The closing figure is the last line's 30, not the 1090 of both lines together.
    EXPECT_EQ(f->L03->text(), "30.000");
    // One audit row after two presses: the press without a customer wrote none.
    EXPECT_EQ(auditRows(), QStringList({"كشف حساب|شركة الواحة|15|0|0"}));
    f->resize(1000, 650);
    f->grab().save(QStringLiteral("/tmp/Comp_Rep_requests.png"));

    // The recorder has to exist before the print is pressed to catch its PDF.
    vrep::OutputRecorder out;
    f->BitBtn2Click();
    ASSERT_EQ(out.outputs().size(), 1);
    // Text taken out of a PDF can have spaces in odd places, so they are removed on both sides of
    // the comparison.
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("كشف حساب شركات")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1060.000"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1,060.000")));

    // The balances run separately for each currency. Dinars: 100, then 100 - 20 + 5 = 85. The
    // dollar line between them has its own run and stands at 240, taken from Credit and not from
    // the 50 in xcredit.
    exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, xcurr, Debit, Credit, xcredit, extracomm, srvcode) VALUES "
                        "(15, '2025-03-01', 'LYD', 0, 100, 0, 0, 1), (15, '2025-03-02', 'USD', 0, 240, 50, 0, 1), "
                        "(15, '2025-03-03', 'LYD', 20, 0, 0, 5, 1)"));
    f->qf1Click();
    // The local line counts its extra commission with its credit.
    EXPECT_EQ(rows(QStringLiteral("SELECT Balance FROM agentmove ORDER BY sn")),
              QStringList({"100.0000", "240.0000", "85.0000"}));

    // A customer picked in the search lands in this statement's boxes.
    f->N6Click();
    ASSERT_TRUE(Search_Agency);
    // The pick is called directly, in place of a choice made in the search window, which N6Click
    // has to open first.
    Search_Agency->onPick(QStringLiteral("16"), QStringLiteral("شركة النخيل"), QStringLiteral("1130016"));
    EXPECT_EQ(f->CB1->currentText(), "شركة النخيل");
}

} // namespace
