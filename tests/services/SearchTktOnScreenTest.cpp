// The ticket search's keyboard with its window active: a criterion puts the
// focus into its box, Enter there goes to the search button, and Esc closes
// the window. Runs under the virtual X server.
#include "services/search_tkt.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class SearchTktKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("stkk"), true); }
    void TearDown() override
    {
        deleteForms(search_tkt);
        FormTest::TearDown();
    }
};

TEST_F(SearchTktKeysTest, EnterGoesToTheSearchAndEscCloses)
{
    MF->setMenuItemEnabled("AA3", true);
    MF->MenuItemClick("S1");
    Tsearch_tkt* f = search_tkt;
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    for (auto [criterion, box] : {std::pair{f->CB1, f->Edit1}, {f->CB2, f->Edit2}, {f->CB3, f->Edit3},
                                  {f->CB4, f->Edit4}}) {
        SCOPED_TRACE(box->objectName().toStdString());
        criterion->click();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(box, "1234567890");
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), f->B1);
    }
    // A short ticket number is refused on leaving and the focus comes back.
    f->CB2->click();
    f->Edit2->setText("123");
    QTest::keyClick(f->Edit2, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب ادخال رقم التذكرة بصورة صحيحة")});
    EXPECT_EQ(QApplication::focusWidget(), f->Edit2);

    QPointer<Tsearch_tkt> form(f);
    QTest::keyClick(f->Edit2, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(vtest::freed(form));
}

} // namespace
