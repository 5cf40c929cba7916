// The refund windows opened from their menu items with the main window
// active: the move form walked by Enter from the carrier to the new
// customer and saved with F11; Ctrl+Delete in the refunds account ignored
// for an operator of level 0, refused at level 3 without the right to
// delete records and, for a senior one with it, cancelling the refund's
// service after the question. Runs under the virtual X server.
#include "tickets/Chngtktagent.h"
#include "tickets/OldRF.h"
#include "tickets/RFConfirm.h"

#include "platform/clock/Clock.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "tests/tickets/RefundFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimeZone>

namespace {

// Each test adds its own refund to the customers and vendor inserted once for the suite, and
// drives the windows with real key events. These follow the focus, so the main window has to be
// active before a test starts.
class RefundFormsKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rfkey"), true);
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        // 12 is the customer insertRefund uses by default, and its account is the one the fixture
        // builds, "1130110" followed by the customer's number. 15 is there to receive the moved
        // refund.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('12', 'النخيل', '113011012', 0), ('15', 'الواحة', '113011015', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (148, 'LIBYAN', '211011148')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // The fixture dates its rows 10 March 2025, so the clock is held on that day before a
        // window is opened.
        vclock::setOverride(QDateTime(QDate(2025, 3, 10), QTime(10, 0), QTimeZone::utc()));
        FormTest::SetUp();
        for (const char* item : {"AA6", "V2", "ps1", "R18", "V7", "N64"})
            MF->setMenuItemEnabled(item, true);
        MF->activateWindow();
        // Without an active window QApplication::focusWidget() gives null and the focus checks
        // would mean nothing. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    }
    void TearDown() override
    {
        // The windows go first, while the clock is still held and the base fixture is still up.
        deleteForms(RFConfirm, OldRF, Chngtktagent);
        vclock::clearOverride();
        FormTest::TearDown();
    }
    // All else keeps the defaults of RefundRows: customer 12, a credit of 100 LYD at rate 1,
    // awaiting approval, with its journal entry.
    static void refund(int usn, const char* docno)
    {
        vtest::RefundRows r;
        r.usn = usn;
        r.docno = docno;
        vtest::insertRefund([](const QString& sql) { exec(sql); }, r);
    }
    // Events still queued after the key are handled here, so that focus and text can be checked
    // straight after the call.
    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w, k, m);
        QApplication::processEvents();
    }
};

TEST_F(RefundFormsKeysTest, TheMoveFormIsWalkedByEnterAndSavedWithF11)
{
    refund(501, "1234567890");
    MF->MenuItemClick("N64");
    TChngtktagent* f = Chngtktagent;
    ASSERT_NE(f, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->T444);
    QTest::keyClicks(f->T444, "148");
    // Enter looks up the carrier by the code typed and moves on to the ticket number; Enter there
    // fetches the passenger and the present customer, which is shown but locked.
    key(f->T444, Qt::Key_Return);
    EXPECT_EQ(f->T4->text(), QStringLiteral("LIBYAN"));
    EXPECT_EQ(QApplication::focusWidget(), f->E8);
    QTest::keyClicks(f->E8, "1234567890");
    key(f->E8, Qt::Key_Return);
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("DOE/J"));
    EXPECT_EQ(f->EE1->currentText(), QStringLiteral("12"));
    EXPECT_FALSE(f->EE1->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), f->CBB1);
    // The index found in CBB1 is used for CB22 too, so both lists must hold the customers in the
    // same order.
    const int i = f->CBB1->findText(QStringLiteral("15"));
    f->CBB1->setCurrentIndex(i);
    f->CB22->setCurrentIndex(i);
    // The answers are given before the key, because the save puts up its boxes while F11 is still
    // being handled.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    key(f->CBB1, Qt::Key_F11);
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم تبديل جهة الترجيع  هذه  بنجاح"));
    // A list of exactly one "15" shows that the ledger row was changed from customer 12 in place,
    // with no second row added.
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid FROM agentmove")), QStringList{QStringLiteral("15")});
    EXPECT_EQ(QApplication::focusWidget(), f->T444);
}

TEST_F(RefundFormsKeysTest, CtrlDeleteInTheRefundsAccountCancelsTheRefundsServiceForASeniorOperator)
{
    refund(502, "1000000002");
    MF->MenuItemClick("R18");
    TOldRF* f = OldRF;
    ASSERT_NE(f, nullptr);
    f->DTP1->setDate(QDate(2025, 3, 10));
    f->DTP2->setDate(QDate(2025, 3, 10));
    // One index serves all three boxes, which therefore have to list the customers in the same
    // order.
    const int i = f->CB2->findText(QStringLiteral("12"));
    for (QComboBox* c : {f->CB1, f->CB2, f->CB3})
        c->setCurrentIndex(i);
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    f->DBGrid1->setFocus();
    QApplication::processEvents();

    // At level 0 the key does nothing at all: no message appears and the service stays.
    MF->OperatorLevel = 0;
    key(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 1);

    // Level 3 without the right to delete records: the refund's whole
    // service stays, as every other road to the same cancel keeps it.
    MF->OperatorLevel = 3;
    MF->GenDeleteRecord = false;
    // Counted just before the refused attempt, so that the equal count after it proves the refusal
    // left no row in traceop.
    const int trail = count(QStringLiteral("SELECT COUNT(*) FROM traceop"));
    key(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لاتوجد لديك صلاحية")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop")), trail);

    // Drops the refusal's text, so that first() below is the question asked by this attempt.
    boxes->clear();
    MF->GenDeleteRecord = true;
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    key(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    MF->GenDeleteRecord = false;
    EXPECT_EQ(boxes->texts().first(), QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"));
    // The cancel takes the ledger row along with the service, and the grid empties without B1Click
    // being called again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove")), 0);
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);

    MF->MenuItemClick("V2");
    EXPECT_NE(RFConfirm.data(), nullptr);
}

} // namespace
