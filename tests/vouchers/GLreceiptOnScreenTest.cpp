// The receipt form's keyboard with its window active: Esc closes the voucher
// and is not taken for the main window's "end the program" item. Runs under
// the virtual X server.
#include "vouchers/GLreceipt.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTest>

namespace {

class GLreceiptKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("rck"), true); }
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

} // namespace
