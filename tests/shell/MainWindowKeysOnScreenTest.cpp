// The main window's shortcuts against the keys of an embedded form, with the
// window really active: under the offscreen platform no window is ever
// active and window shortcuts never fire, so this binary runs under the
// virtual X server (see tests/CMakeLists.txt, "*OnScreenTest").
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A form with one box; it uses Esc itself (closes) when told to.
class KeyForm : public vui::Form {
public:
    explicit KeyForm(bool usesEsc) : usesEsc_(usesEsc)
    {
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        layout->addWidget(box);
    }
    QLineEdit* box;
    int escapes = 0;

protected:
    bool FormKeyDown(QKeyEvent* event) override
    {
        if (!usesEsc_ || event->key() != Qt::Key_Escape)
            return false;
        ++escapes;
        return true;
    }

private:
    bool usesEsc_;
};

class MainWindowKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("mwkeys"), true);
        // The menu of a signed-in operator whose rights open "جديد", under
        // which "خروج" (Esc) stands.
        MF->RestoreDesignedMenuStates();
        MF->setMenuItemEnabled(QStringLiteral("AA1"), true);
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    static int exitRows()
    {
        return count(QStringLiteral("select count(*) from traceop where Operation = 'انهاء البرنامج'"));
    }
    void pressEscIn(QWidget* box)
    {
        MF->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
        box->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
    }
};

TEST_F(MainWindowKeysTest, AFormsOwnKeyWinsOverTheMainWindowsShortcut)
{
    ASSERT_EQ(QApplication::activeWindow(), MF.data()) << "the window must be active for this test to mean anything";
    auto* form = new KeyForm(true);
    form->showEmbedded();
    boxes->answer(vui::mrNo);
    pressEscIn(form->box);
    EXPECT_EQ(form->escapes, 1);
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(" | ").toStdString();
    EXPECT_EQ(exitRows(), 0);
    delete form;
}

TEST_F(MainWindowKeysTest, AKeyTheFormLeavesUnusedRunsTheMainWindowsShortcut)
{
    auto* form = new KeyForm(false);
    form->showEmbedded();
    boxes->answer(vui::mrNo);
    pressEscIn(form->box);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هل ترغب في إنهاء عمل فانتورو")});
    EXPECT_EQ(exitRows(), 1);
    EXPECT_FALSE(vui::terminated());
    delete form;
}

// Esc in the open list of a drop-down box closes the list and nothing else:
// neither the form (whose own Esc closes it) nor the main window's "خروج".
TEST_F(MainWindowKeysTest, EscInAnOpenListOnlyClosesTheList)
{
    for (const bool formUsesEsc : {true, false}) {
        SCOPED_TRACE(formUsesEsc ? "form uses Esc" : "form leaves Esc");
        exec("delete from traceop");
        auto* form = new KeyForm(formUsesEsc);
        auto* list = new QComboBox(form);
        list->addItems({QStringLiteral("تذاكر طيران"), QStringLiteral("فنادق")});
        form->layout()->addWidget(list);
        form->showEmbedded();
        boxes->answer(vui::mrNo);
        MF->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
        list->setFocus();
        list->showPopup();
        QApplication::processEvents();
        QWidget* popup = list->view()->window();
        ASSERT_TRUE(popup->isVisible());
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(form->escapes, 0);
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(" | ").toStdString();
        EXPECT_EQ(exitRows(), 0);
        delete form;
    }
}

// Enter in the open list of a form's drop-down box takes the item under the
// cursor and closes the list.
TEST_F(MainWindowKeysTest, EnterInAnOpenListTakesTheItem)
{
    auto* form = new KeyForm(true);
    auto* list = new QComboBox(form);
    list->addItems({QStringLiteral("NW"), QStringLiteral("VO"), QStringLiteral("RF")});
    list->setCurrentIndex(-1);
    form->layout()->addWidget(list);
    form->showEmbedded();
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
    list->setFocus();
    list->showPopup();
    QApplication::processEvents();
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(popup->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(list->currentText(), QStringLiteral("VO"));
    delete form;
}

TEST_F(MainWindowKeysTest, WithoutAFormTheShortcutWorksAsAlways)
{
    ASSERT_TRUE(MF->menuItemReachable("A6"));
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
    MF->setFocus();
    QApplication::processEvents();
    boxes->answer(vui::mrNo);
    QTest::keyClick(MF.data(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هل ترغب في إنهاء عمل فانتورو")});
    EXPECT_EQ(exitRows(), 1);
}

} // namespace
