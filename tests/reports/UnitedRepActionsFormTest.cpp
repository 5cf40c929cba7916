// The services report window's actions: the batch posting key after an
// import (it asks, and a level-2 operator writes nothing), the import's own
// call (no question), the invoice of the selected rows opening the invoice
// builder on their customer, the delete with the right and the report run
// again, and the menu items in their place.
#include "reports/UnitedRep.h"

#include "invoicing/NewInvoice.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "tests/reports/ServicesFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace actions = reports::actions;

namespace {

// Every test follows one path: `SetUp` returns the database to the rows the suite kept and gives
// the operator level 3 without the delete right, the test adds its services, and `listed` opens
// the window from the menu and runs the report. Actions are then triggered on the window and
// judged by the boxes shown and the rows left in the tables. The main window `MF` is shared by the
// tests, so whatever a test changes there and `SetUp` does not set has to be put back by the test
// itself.
class UnitedRepActionsFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("unitedact"));
        for (const QString& sql : vtest::reportReferenceRows())
            exec(sql);
        // The invoice tests give their services the account 113011015, and the builder has to show
        // the number 15, so this row is the link between the two.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة الفرات', '113011015')"));
        // Comes after the inserts: the reset before each test returns to the rows kept here, and
        // services added by a test are gone for the next one.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
        // Set before each test because tests change both: the posting test lowers the level and
        // the delete test grants the right.
        MF->OperatorLevel = 3;
        MF->GenDeleteRecord = false;
    }
    void TearDown() override
    {
        // A builder left open would let the next test's check that `NewInvoice` is not null pass
        // without the button having opened anything.
        deleteForms(UnitedRep, NewInvoice);
        FormTest::TearDown();
    }
    static void add(const vtest::ReportService& s)
    {
        for (const QString& sql : vtest::reportServiceRows(s))
            exec(sql);
    }
    // Opens the window through the menu, as a user would, and lists March 2025. Services must be
    // added before this call or the report must be run again. The box `chk2` is left alone, so
    // this first listing lacks the invoice numbers.
    static TUnitedRep* listed()
    {
        for (const char* item : {"AA4", "R2"})
            MF->setMenuItemEnabled(QLatin1String(item), true);
        MF->MenuItemClick(QStringLiteral("R2"));
        TUnitedRep* f = UnitedRep;
        EXPECT_NE(f, nullptr);
        f->DTP1->setDate(QDate(2025, 3, 1));
        f->DTP2->setDate(QDate(2025, 3, 31));
        f->B1Click();
        return f;
    }
    // Adds up both ledgers, since posting a service writes one row in each: two services posted
    // give 4, a third brings it to 6.
    static int ledgerRows() { return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM agentmove) + (SELECT COUNT(*) FROM vendorstatment)")); }
};

TEST_F(UnitedRepActionsFormTest, TheKeyAsksAndNeedsLevelThreeAfterAnImport)
{
    add(vtest::workedReportService(1));
    add(vtest::workedReportService(2));
    TUnitedRep* f = listed();
    ASSERT_EQ(f->rows().size(), 2);
    EXPECT_EQ(f->VndorClient1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Backspace));
    // The key's action is kept out of the popup menu, so the shortcut checked above is what
    // reaches it here.
    EXPECT_FALSE(f->PopupMenu1->actions().contains(f->VndorClient1));
    EXPECT_TRUE(f->PopupMenu1->actions().contains(f->N18));

    // An import has run on the window.
    f->MSWhoCallMe = 2;
    // With Yes queued, an empty ledger can only come from the level. The question is still asked
    // first, and no second box explains the refusal.
    MF->OperatorLevel = 2;
    boxes->answer(vui::mrYes);
    f->VndorClient1->trigger();
    EXPECT_EQ(boxes->texts(), QStringList{actions::postQuestion()});
    EXPECT_EQ(ledgerRows(), 0);

    MF->OperatorLevel = 3;
    boxes->clear();
    // At level 3 the answer alone now decides, so No must leave the ledgers as they were.
    boxes->answer(vui::mrNo);
    f->VndorClient1->trigger();
    EXPECT_EQ(boxes->texts(), QStringList{actions::postQuestion()});
    EXPECT_EQ(ledgerRows(), 0);
    boxes->clear();
    boxes->answer(vui::mrYes);
    f->VndorClient1->trigger();
    EXPECT_EQ(boxes->texts(), (QStringList{actions::postQuestion(), QStringLiteral("Ok")}));
    EXPECT_EQ(ledgerRows(), 4);

    // The import's own last step posts what is left without a word.
    add(vtest::workedReportService(3));
    // The third service was added after the last listing, so the report runs again to bring it
    // into the rows that are posted.
    f->B1Click();
    boxes->clear();
    // Called directly because triggering the action cannot say who the caller is. No answer is
    // queued, and a question would show up among the texts.
    f->VndorClient1Click(actions::BatchCaller::Import);
    EXPECT_TRUE(boxes->texts().isEmpty());
    // Only service 3 is new: 4 + 2 = 6. Posting the first two again would give 10.
    EXPECT_EQ(ledgerRows(), 6);
}

TEST_F(UnitedRepActionsFormTest, InvoiceOfTheSelectedRowsOpensTheBuilderOnTheirCustomer)
{
    for (int sn : {10, 11}) {
        vtest::ReportService s = vtest::workedReportService(sn);
        // Both services must belong to one customer with a row in `agencies`, as the builder opens
        // on that customer's number.
        s.customer = QStringLiteral("113011015");
        add(s);
    }
    TUnitedRep* f = listed();
    // Without the invoice numbers the rows must be listed again.
    f->btn1Click();
    EXPECT_EQ(boxes->texts(), QStringList{actions::invoiceNumbersMessage()});
    EXPECT_TRUE(f->rows().isEmpty());

    f->chk2->setChecked(true);
    f->B1Click();
    ASSERT_EQ(f->rows().size(), 2);
    // The invoice takes the selected rows, not the current one, so the rows are selected
    // explicitly.
    f->DBGrid1->selectAll();
    boxes->clear();
    f->btn1Click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'\n').toStdString();
    ASSERT_FALSE(NewInvoice.isNull());
    EXPECT_EQ(NewInvoice->EE1->text(), QStringLiteral("15"));
    // One line for each selected row, filed under the number 15 and not under the account the
    // services carry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tempinv01 WHERE custid = 15")), 2);
    f->grab().save(QStringLiteral("/tmp/unitedrep-actions.png"));
}

TEST_F(UnitedRepActionsFormTest, InvoiceWithNothingSelectedAddsNoLine)
{
    vtest::ReportService s = vtest::workedReportService(12);
    s.customer = QStringLiteral("113011015");
    add(s);
    TUnitedRep* f = listed();
    f->chk2->setChecked(true);
    f->B1Click();
    ASSERT_EQ(f->rows().size(), 1);
    // The current row is not a choice: no line is added, and the invoice
    // opens on its customer with what the workstation's invoice holds.
    f->DBGrid1->setCurrentRow(0);
    // Clearing the selection leaves the current index in place, which gives the case wanted here:
    // a current row with nothing selected.
    f->DBGrid1->selectionModel()->clearSelection();
    ASSERT_TRUE(f->selectedRows().isEmpty());
    boxes->clear();
    f->btn1Click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'\n').toStdString();
    // Counts the whole table, so a line filed under another customer would be noticed too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tempinv01")), 0);
    ASSERT_FALSE(NewInvoice.isNull());
    EXPECT_EQ(NewInvoice->EE1->text(), QStringLiteral("15"));
}

TEST_F(UnitedRepActionsFormTest, DeleteNeedsTheRightThenListsAgain)
{
    add(vtest::workedReportService(21));
    add(vtest::workedReportService(22));
    TUnitedRep* f = listed();
    f->DBGrid1->setCurrentRow(0);
    // Read before the delete, because the rows are listed again afterwards and index 0 then holds
    // the other service.
    const qint64 sn = f->rows()[0].sn;
    f->Delete1->trigger();
    // Without the right the command ends silently: no question and no refusal, and both services
    // stay.
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 2);

    MF->GenDeleteRecord = true;
    boxes->answer(vui::mrYes);
    f->Delete1->trigger();
    EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"),
                                           QStringLiteral("تم حذف هذه المعاملة  بنجاح")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans WHERE sn = %1").arg(sn)), 0);
    // The test does not run the report again itself, so the single row shows that the delete did.
    ASSERT_EQ(f->rows().size(), 1);
    EXPECT_NE(f->rows()[0].sn, sn);
}

} // namespace

namespace {

TEST_F(UnitedRepActionsFormTest, CashReportPrintsOnItsInstallationOnly)
{
    add(vtest::workedReportService(40));
    // The receipt below names the same C7 as its source, which ties its 50 to vendor 7. It also
    // names customer 12 and a day in March, matching the boxes filled further down.
    exec(QStringLiteral("UPDATE vendors SET casaNo = 'C7' WHERE code = 7"));
    exec(QStringLiteral("INSERT INTO receipt (xmoney, toacc, servcode, fracc, xdate) VALUES (50, '12', '4', 'C7', '2025-03-12')"));
    // `SetUp` does not set the installation, so the value found here is put back after the print.
    const int installation = MF->GenCompID;
    TUnitedRep* f = listed();
    f->CB1->setText(QStringLiteral("12"));
    // Setting the text from code does not leave the box, so the exit handler is called by hand.
    f->CB1Exit();
    f->CB11->setCurrentIndex(f->CB11->findText(QStringLiteral("7")));

    // Elsewhere the item does nothing.
    {
        // Lives only in this block, so it is gone before the preview below captures the report.
        vrep::OutputRecorder out;
        f->CashReport1->trigger();
        EXPECT_TRUE(out.outputs().isEmpty());
        EXPECT_TRUE(boxes->texts().isEmpty());
    }

    MF->GenCompID = actions::kCashReportInstallation;
    const QString printed = vtest::previewedText([f] { f->CashReport1->trigger(); });
    MF->GenCompID = installation;
    EXPECT_TRUE(printed.contains(QStringLiteral("2.680"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("131.32"))) << printed.toStdString();
    // The receipt's 50, printed with three decimals.
    EXPECT_TRUE(printed.contains(QStringLiteral("50.000"))) << printed.toStdString();
    // The phrase loses its spaces before the search, to match how the previewed text is compared.
    EXPECT_TRUE(printed.contains(vtest::withoutSpaces(QStringLiteral("المدفوع نقداً"))));

    // The administrator's key shows the general-accounts menu.
    MF->IsVantoroAdmin = false;
    // The key must have no effect for an ordinary operator, so the same trigger is tried before
    // and after the flag is set.
    f->N7->trigger();
    EXPECT_FALSE(MF->menuItem(QStringLiteral("AA5"))->isVisible());
    MF->IsVantoroAdmin = true;
    f->N7->trigger();
    EXPECT_TRUE(MF->menuItem(QStringLiteral("AA5"))->isVisible());
    MF->IsVantoroAdmin = false;
    // The menu belongs to the main window, which outlives this form, so it is hidden again for
    // later tests.
    MF->menuItem(QStringLiteral("AA5"))->setVisible(false);
}

} // namespace
