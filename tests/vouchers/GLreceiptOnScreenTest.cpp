// The receipt form's keyboard with its window active: Esc closes the voucher
// and is not taken for the main window's "end the program" item. Runs under
// the virtual X server.
#include "vouchers/GLreceipt.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

class GLreceiptKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rck"), true);
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة', 6, 'LYD'), ('111011002', 'خزينة الدولار', 6, 'USD')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
    }
    void TearDown() override
    {
        deleteForms(GLReceipt);
        FormTest::TearDown();
    }
};

TEST_F(GLreceiptKeysTest, EscClosesTheVoucherNotTheProgram)
{
    TGLreceipt* f = open(GLReceipt);
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    f->EE6->setFocus();
    QApplication::processEvents();

    QPointer<TGLreceipt> form(f);
    QTest::keyClick(f->EE6, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(vtest::freed(form));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

// What Enter brings the operator to shows selected: the amount typed over
// the "0.000" the currency step left replaces it instead of following it.
TEST_F(GLreceiptKeysTest, EnterSelectsWhatTheNextBoxShows)
{
    TGLreceipt* f = open(GLReceipt);
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    f->EE4->setText(QStringLiteral("0.000"));
    f->Edit5->setFocus();
    QApplication::processEvents();

    QTest::keyClick(f->Edit5, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(f->EE4->hasFocus());
    QTest::keyClicks(f->EE4, QStringLiteral("100"));
    EXPECT_EQ(f->EE4->text(), QStringLiteral("100"));

    // A click only places the cursor.
    f->Edit5->setText(QStringLiteral("Ahmed"));
    QTest::mouseClick(f->Edit5, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(f->Edit5->hasSelectedText());
}

// A cash box typed key by key takes its own currency and places: the
// dollar box's voucher is in dollars.
TEST_F(GLreceiptKeysTest, ATypedBoxTakesItsCurrency)
{
    TGLreceipt* f = open(GLReceipt);
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    f->RB1->click();
    f->EE6->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f->EE6, "111011002");
    QTest::keyClick(f->EE6, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->cbbxcurr->currentText(), "USD");
    EXPECT_EQ(f->XE7->currentText(), "USD");
    EXPECT_EQ(f->xe8->currentText(), "USD");
    f->EE4->setText(QStringLiteral("40.5"));
    f->EE4Exit();
    EXPECT_EQ(f->EE4->text(), "40.50");
}

} // namespace
