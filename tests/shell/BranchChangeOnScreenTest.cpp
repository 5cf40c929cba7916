// The branch change's keys with its window really active: Enter in the
// number box goes to the button, and leaving a box with a text that is not
// in its list empties it. Runs under the virtual X server.
#include "platform/ui/Application.h"
#include "shell/xBranchange.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class BranchChangeKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("brkeys"), true);
        exec("delete from branches");
        exec("insert into branches (bid, bname) values (1, 'الرئيسي'), (2, 'فرع طرابلس')");
    }
};

TEST_F(BranchChangeKeysTest, EnterAndLeavingTheBoxes)
{
    auto* f = new TxBranchange;
    xBranchange = f;
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));

    f->cbb1->setFocus();
    QApplication::processEvents();
    vtest::type(f->cbb1->lineEdit(), "2");
    QTest::keyClick(f->cbb1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(f->B1->hasFocus());
    EXPECT_EQ(f->cbb4->currentText(), QString::fromUtf8("فرع طرابلس"));
    EXPECT_TRUE(boxes->texts().isEmpty());

    f->cbb1->setFocus();
    QApplication::processEvents();
    f->cbb1->setEditText(QString());
    vtest::type(f->cbb1->lineEdit(), "7");
    QTest::keyClick(f->cbb1, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8("هذا الاختيار غير موجود")});
    EXPECT_TRUE(f->cbb1->currentText().isEmpty());
    delete f;
}

} // namespace
