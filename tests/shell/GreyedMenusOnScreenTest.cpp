// The main window's menus as the demo clerk 0001 meets them on a screen of
// 1366x768 under the virtual X server: every command greyed for want of one
// of his rights names the right (its caption in the rights form) in its tip
// when the mouse rests on it, in the status line when the mouse passes over
// it, and at once when it is clicked; the click opens nothing. A command
// that is granted again, or enabled for every right, says nothing of rights.
// The toolbar's buttons are greyed, and say so, as the commands they run.
#include "platform/ui/Form.h"
#include "platform/ui/Rights.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

using vtest::TempDatabase;

namespace {

const QSize agencyScreen(1366, 768);

class GreyedMenus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("greyed"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        mw = new vtest::MainWindow(db->name());
        // The demo's rights are the demo company's: here, this database's.
        vtest::exec(db->name(), QStringLiteral("UPDATE userights SET xdatabase = '%1'").arg(db->name()));
        ASSERT_TRUE(mw->showAt(QRect(QPoint(0, 0), agencyScreen)));
    }
    static void TearDownTestSuite()
    {
        delete mw;
        delete db;
    }
    void TearDown() override
    {
        QToolTip::hideText();
        MF->statusBar()->clearMessage();
    }

    // The operator signed in, as the login leaves the menus.
    static void signIn(const QString& userid, int level)
    {
        MF->RestoreDesignedMenuStates();
        MF->SB1->setPanelText(9, userid);
        MF->OperatorIDNo = userid;
        MF->OperatorLevel = level;
        MF->ResetRightsForLogin();
        MF->ApplyOperatorRights();
    }

    // A tip fades: it is gone before the next is looked for.
    static void hideTip()
    {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    }
    // The tip shown while the mouse rests on `action` of `bar` (a menu or the
    // menu bar); empty when none.
    static QString tipOn(QWidget* bar, QAction* action)
    {
        hideTip();
        const QPoint at = geometryOf(bar, action).center();
        QHelpEvent rest(QEvent::ToolTip, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // The status line once the mouse has passed over `action`.
    static QString statusOver(QWidget* bar, QAction* action)
    {
        // Through the window, as the window system delivers a move, at once:
        // first to the window's corner, off every command, so that the move
        // onto the command is one even where the pointer already stood there
        // (a command of the last menu opened at the same place).
        QWidget* window = bar->window();
        QTest::mouseMove(window->windowHandle(), QPoint(1, 1));
        QApplication::processEvents();
        MF->statusBar()->clearMessage();
        QTest::mouseMove(window->windowHandle(), bar->mapTo(window, geometryOf(bar, action).center()));
        QApplication::processEvents();
        // On a busy machine the window system's hover can come later than
        // the move: waited for, five seconds at most.
        for (int waited = 0; MF->statusBar()->currentMessage().isEmpty() && waited < 5000; waited += 10)
            QTest::qWait(10);
        return MF->statusBar()->currentMessage();
    }
    // The tip and the status line once `action` is clicked.
    static QStringList clickOn(QWidget* bar, QAction* action)
    {
        hideTip();
        MF->statusBar()->clearMessage();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, geometryOf(bar, action).center());
        QApplication::processEvents();
        return {QToolTip::isVisible() ? QToolTip::text() : QString(), MF->statusBar()->currentMessage()};
    }
    static QRect geometryOf(QWidget* bar, QAction* action)
    {
        if (auto* menu = qobject_cast<QMenu*>(bar))
            return menu->actionGeometry(action);
        return static_cast<QMenuBar*>(bar)->actionGeometry(action);
    }
    // The menu that shows `action`, opened where the menu bar opens it.
    static QMenu* openMenuOf(QAction* action)
    {
        for (QObject* o : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o)) {
                menu->popup(MF->mapToGlobal(QPoint(600, 60)));
                EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
                return menu;
            }
        return nullptr;
    }

    static TempDatabase* db;
    static vtest::MainWindow* mw;
};

TempDatabase* GreyedMenus::db = nullptr;
vtest::MainWindow* GreyedMenus::mw = nullptr;

TEST_F(GreyedMenus, EveryCommandGreyedForTheClerkNamesItsRight)
{
    ASSERT_EQ(MF->screen()->geometry().size(), agencyScreen);
    signIn(QStringLiteral("0001"), 2);
    // The commands of the review menu the clerk may not use, by the
    // captions of their rights.
    const struct {
        const char* item;
        const char* right;
    } named[] = {
        {"V2", "اعتماد ترجيعات الجهات"},
        {"V7", "تعديل خدمة"},
        {"asd1", "الارصدة الافتتاحية"},
    };
    for (const auto& c : named) {
        SCOPED_TRACE(c.item);
        QAction* action = MF->menuItem(QLatin1String(c.item));
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
        const QString says = vui::missingRightText(QString::fromUtf8(c.right));
        QMenu* menu = openMenuOf(action);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(tipOn(menu, action), says);
        EXPECT_EQ(statusOver(menu, action), says);
        EXPECT_EQ(clickOn(menu, action), (QStringList{says, says}));
        menu->hide();
    }

    // Every greyed command the clerk can see in a menu he can open says
    // which right it wants.
    const QString noRight = vui::missingRightText(QString()).section(QLatin1Char('"'), 0, 0);
    int greyed = 0;
    for (const QString& name : MF->menuItemNames()) {
        QAction* action = MF->menuItem(name);
        if (!action->isVisible() || action->isEnabled())
            continue;
        bool reachable = true;
        QMenu* menu = nullptr;
        for (QObject* o : action->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o)) {
                menu = m;
                reachable = m->menuAction()->isEnabled() && m->menuAction()->isVisible();
            }
        if (!menu || !reachable)
            continue;
        SCOPED_TRACE(name.toStdString());
        ++greyed;
        openMenuOf(action);
        const QString tip = tipOn(menu, action);
        EXPECT_TRUE(tip.startsWith(noRight) && tip.size() > noRight.size() + 2) << tip.toStdString();
        EXPECT_EQ(statusOver(menu, action), tip);
        menu->hide();
    }
    EXPECT_GE(greyed, 3);
    // Nothing opened by any click.
    EXPECT_TRUE(MF->area->forms().isEmpty());

    // Granted again (the manager), the commands are enabled and their tips
    // are their own.
    signIn(QStringLiteral("0002"), 4);
    for (const auto& c : named) {
        SCOPED_TRACE(c.item);
        QAction* action = MF->menuItem(QLatin1String(c.item));
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->toolTip().startsWith(noRight));
        EXPECT_TRUE(action->statusTip().isEmpty());
    }
}

// An operator without a rights row for the company: the menu bar's menus are
// greyed, and each names its right there too.
TEST_F(GreyedMenus, TheMenusOfAnOperatorWithoutRightsNameTheirRights)
{
    signIn(QStringLiteral("0009"), 1);
    const struct {
        const char* item;
        const char* right;
    } tops[] = {{"AA1", "جديد"}, {"AA2", "الخزينة"}, {"AA6", "مراجعة"}};
    for (const auto& c : tops) {
        SCOPED_TRACE(c.item);
        QAction* action = MF->menuItem(QLatin1String(c.item));
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
        const QString says = vui::missingRightText(QString::fromUtf8(c.right));
        EXPECT_EQ(tipOn(MF->MainMenu1, action), says);
        EXPECT_EQ(statusOver(MF->MainMenu1, action), says);
        EXPECT_EQ(clickOn(MF->MainMenu1, action), (QStringList{says, says}));
    }
    // The administrator "0000" gets every menu, with no word of a right.
    signIn(QStringLiteral("0000"), 4);
    for (const auto& c : tops) {
        QAction* action = MF->menuItem(QLatin1String(c.item));
        EXPECT_TRUE(action->isEnabled()) << c.item;
        EXPECT_TRUE(action->statusTip().isEmpty()) << c.item;
        EXPECT_EQ(tipOn(MF->MainMenu1, action), QString()) << c.item;
    }
}

// The toolbar's buttons are greyed as the menu greys the commands they run:
// the clerk 0001 without the payment voucher's right finds "ايصال دفع"
// greyed, naming the right in its tip, in the status line as the mouse
// passes over it and at once on a click, which opens nothing; an operator
// without a rights row finds every button but the exit greyed with the
// words of its top menu. Granted again, the button is enabled with its own
// tip.
TEST_F(GreyedMenus, AToolbarButtonWhoseCommandIsGreyedIsGreyedAndNamesTheRight)
{
    ASSERT_EQ(MF->screen()->geometry().size(), agencyScreen);
    auto button = [](const char* name) {
        QAction* a = MF->tlb1->findChild<QAction*>(QLatin1String(name));
        return a ? MF->tlb1->widgetForAction(a) : nullptr;
    };
    auto tipOnButton = [](QWidget* b) {
        hideTip();
        const QPoint at = b->rect().center();
        QHelpEvent rest(QEvent::ToolTip, at, b->mapToGlobal(at));
        QApplication::sendEvent(b, &rest);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    auto statusOverButton = [](QWidget* b) {
        MF->statusBar()->clearMessage();
        QTest::mouseMove(MF->windowHandle(), MF->area->mapTo(MF.data(), MF->area->rect().center()));
        QApplication::processEvents();
        MF->statusBar()->clearMessage();
        QTest::mouseMove(MF->windowHandle(), b->mapTo(MF.data(), b->rect().center()));
        QApplication::processEvents();
        return MF->statusBar()->currentMessage();
    };
    auto clickOnButton = [](QWidget* b) {
        hideTip();
        MF->statusBar()->clearMessage();
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        return QStringList{QToolTip::isVisible() ? QToolTip::text() : QString(), MF->statusBar()->currentMessage()};
    };

    vtest::exec(db->name(), QStringLiteral("UPDATE userights SET A17 = 0 WHERE userid = '0001'"));
    signIn(QStringLiteral("0001"), 2);
    QWidget* payment = button("btn8");
    ASSERT_NE(payment, nullptr);
    EXPECT_FALSE(payment->isEnabled());
    const QString says = MF->menuItem(QStringLiteral("C4"))->statusTip();
    const QString noRight = vui::missingRightText(QString()).section(QLatin1Char('"'), 0, 0);
    EXPECT_TRUE(says.startsWith(noRight) && says.size() > noRight.size() + 2) << says.toStdString();
    EXPECT_EQ(tipOnButton(payment), says);
    EXPECT_EQ(statusOverButton(payment), says);
    EXPECT_EQ(clickOnButton(payment), (QStringList{says, says}));
    // The receipt's button, granted, is enabled and says no right.
    QWidget* receipt = button("btn9");
    ASSERT_NE(receipt, nullptr);
    EXPECT_TRUE(receipt->isEnabled());
    EXPECT_EQ(tipOnButton(receipt), QStringLiteral("ايصال قبض"));
    EXPECT_TRUE(MF->area->forms().isEmpty());

    // Without a rights row every button but the exit is greyed by its top menu.
    signIn(QStringLiteral("0009"), 1);
    const struct {
        const char* button;
        const char* right;
    } tops[] = {{"btn10", "جديد"}, {"btn9", "الخزينة"}, {"btn8", "الخزينة"}, {"btn4", "الخزينة"}};
    for (const auto& c : tops) {
        SCOPED_TRACE(c.button);
        QWidget* b = button(c.button);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->isEnabled());
        const QString top = vui::missingRightText(QString::fromUtf8(c.right));
        EXPECT_EQ(tipOnButton(b), top);
        EXPECT_EQ(clickOnButton(b), (QStringList{top, top}));
    }
    EXPECT_TRUE(button("btn3")->isEnabled());
    EXPECT_TRUE(MF->area->forms().isEmpty());

    // Granted again, the button is the clerk's with its own tip.
    vtest::exec(db->name(), QStringLiteral("UPDATE userights SET A17 = 1 WHERE userid = '0001'"));
    signIn(QStringLiteral("0001"), 2);
    EXPECT_TRUE(payment->isEnabled());
    EXPECT_EQ(tipOnButton(payment), QStringLiteral("ايصال دفع"));
    EXPECT_TRUE(payment->statusTip().isEmpty());
}

} // namespace
