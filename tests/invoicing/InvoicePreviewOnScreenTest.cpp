// The invoice view's keys with its window active and the focus in its boxes:
// F3 opens the service picker, Esc closes the view and leaves the program
// running without asking to end it. Runs under the virtual X server.
#include "invoicing/InvoicePreview.h"
#include "invoicing/Searchcashier.h"

#include "platform/ui/Dialogs.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// Sends real key presses to the view instead of calling its handlers, so it also covers the way a
// key travels from a focused box to the form. shownOn() must come first, since it makes the window
// active and loads the invoice, and focus depends on both the active window and processed events.
// The invoice is seeded once for the suite.
class InvoicePreviewKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ipvk"), true);
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '1201012', 0)"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv"));
        exec(QStringLiteral("INSERT INTO invoices (invno, subinvno, custid, custname, Docno, amount, total, XDate, "
                            "xcurr) VALUES (21, 4, 12, 'شركة النخيل', '000021', 300, 300, '2025-03-10', 'LYD')"));
        exec(QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, airlineid, "
                            "amount) VALUES (21, '2025-03-10', 1, 12, 'شركة النخيل', '1111111111', '148', 300)"));
    }
    void TearDown() override
    {
        deleteForms(SearchCashier, invpreview);
        FormTest::TearDown();
    }
    static Tinvpreview* shownOn(const char* invoice)
    {
        Tinvpreview* f = open(invpreview);
        MF->activateWindow();
        // Focus and key handling need an active window. It is the main window that is activated
        // and waited for, not the view.
        EXPECT_TRUE(QTest::qWaitForWindowActive(MF.data()));
        f->Edit4->setFocus();
        QTest::keyClicks(f->Edit4, QLatin1String(invoice));
        // Return after the typed number is what loads the invoice; the events are then processed
        // before the caller looks at the boxes.
        QTest::keyClick(f->Edit4, Qt::Key_Return);
        QApplication::processEvents();
        return f;
    }
};

TEST_F(InvoicePreviewKeysTest, F3AndEscWorkFromTheBoxesOfTheView)
{
    Tinvpreview* f = shownOn("21");
    ASSERT_EQ(f->EE2->text(), QStringLiteral("شركة النخيل"));
    for (QWidget* box : {static_cast<QWidget*>(f->EE1), static_cast<QWidget*>(f->Edit3)}) {
        box->setFocus();
        QApplication::processEvents();
        // The key goes to whichever widget really has the focus, not to the box by name, so a box
        // that passes its focus on is covered too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QApplication::processEvents();
        EXPECT_NE(SearchCashier.data(), nullptr) << box->objectName().toStdString();
        deleteForms(SearchCashier);
        // Emptied so that the second box cannot pass on the picker that the first one opened.
        SearchCashier = nullptr;
    }

    // Becomes null if closing deletes the view, so the check below accepts a deleted view as well
    // as a hidden one and never reads through a dangling pointer.
    QPointer<Tinvpreview> alive(f);
    f->Edit3->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(MF->isVisible());
}

} // namespace
