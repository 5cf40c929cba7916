// The main menu as built from its table, and the operator's rights on it.
#include "shell/MenuTree.h"
#include "support/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSet>

using vtest::TempDatabase;

namespace {

// One database serves the whole suite, while each test gets a new main window and a reset of that
// database. A test writes rights rows with grant, has MF read them through Load_Rights or
// ApplyOperatorRights, and then checks the menu items and the flags. A row written after a load
// needs another load before it is checked.
class RightsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TempDatabase(TempDatabase::Both); }
    // TearDown has destroyed the last test's window by now, so no window outlives the database it
    // was opened on.
    static void TearDownTestSuite() { delete db; }
    void SetUp() override
    {
        mw = std::make_unique<vtest::MainWindow>(db->name());
        db->reset();
    }
    void TearDown() override { mw.reset(); }

    // A rights row with the given columns set to 1 (or to the given value).
    void grant(const QString& user, const QList<int>& columns, int value = 1)
    {
        // The row starts with its user and database alone, and an update then sets each listed
        // column: 16 gives "set A16 = :v". The number goes into the SQL text because a bound
        // parameter can stand for a value but not for a column name. The updates match on userid
        // alone, so they touch that user's rows in other databases too.
        vdb::Query q(MF->MyConnection2);
        q.add("insert into userights (userid, xdatabase) values (:u, :d)")
            .bind("u", user)
            .bind("d", MF->GenxDataBase);
        q.exec();
        for (int c : columns) {
            q.clear();
            q.add(QString("update userights set A%1 = :v where userid = :u").arg(c)).bind("v", value).bind("u", user);
            q.exec();
        }
    }
    bool enabled(const char* name) { return MF->menuItemEnabled(name); }

    static TempDatabase* db;
    std::unique_ptr<vtest::MainWindow> mw;
};
TempDatabase* RightsTest::db = nullptr;

TEST(MenuTree, EveryItemHasAUniqueNameAndAKnownParent)
{
    QSet<QString> seen;
    for (const MenuItemDef& d : menuItems()) {
        EXPECT_FALSE(seen.contains(d.name)) << d.name;
        // An empty parent name marks a top-level item. The names are gathered in table order, so
        // finding the parent among them proves that it stands earlier in the table.
        if (*d.parent) {
            const MenuItemDef* p = findMenuItem(d.parent);
            ASSERT_NE(p, nullptr) << d.name;
            EXPECT_TRUE(p->flags & MenuSubmenu) << d.parent;
            EXPECT_TRUE(seen.contains(d.parent)) << d.name << " comes before its parent";
        }
        seen.insert(d.name);
    }
    // Names are unique, so the size of the set is the number of items; adding or removing a menu
    // item means changing this number.
    EXPECT_EQ(seen.size(), 212);
}

TEST_F(RightsTest, DesignStatesOfTheMenu)
{
    // No rights are loaded in this test, so these are the states the window is built with: the top
    // menus show but are disabled.
    for (const char* top : {"AA1", "AA2", "AA3", "AA4", "AA6", "AA7"}) {
        EXPECT_FALSE(enabled(top)) << top;
        EXPECT_TRUE(MF->menuItem(top)->isVisible()) << top;
    }
    for (const char* hidden : {"N87", "AA5", "N70", "LL", "F2"})
        EXPECT_FALSE(MF->menuItem(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(enabled("A6"));
    EXPECT_EQ(MF->menuItem("A6")->text(), QString::fromUtf8("خروج"));
    EXPECT_EQ(MF->menuItem("A6")->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(MF->menuItem("N97")->shortcut(), QKeySequence("Ctrl+Alt+M"));
    EXPECT_EQ(MF->menuItem("W3")->shortcut(), QKeySequence("Alt+Backspace"));
    // Sub-menus sit under their parents.
    auto* ps1 = MF->findChild<QMenu*>("ps1");
    ASSERT_NE(ps1, nullptr);
    EXPECT_TRUE(ps1->actions().contains(MF->menuItem("R13")));
}

TEST_F(RightsTest, RightsRowSwitchesItsItemsAndFlags)
{
    grant("0007", {1, 2, 16, 45, 80, 83, 85, 88, 99});
    MF->Load_Rights("0007", MF->GenxDataBase);
    for (const char* on : {"AA1", "AA2", "C3", "N170", "R13", "N65", "C15", "C16"})
        EXPECT_TRUE(enabled(on)) << on;
    for (const char* off : {"AA3", "AA4", "C4", "N171", "F1", "R19", "C14", "asd1"})
        EXPECT_FALSE(enabled(off)) << off;
    EXPECT_TRUE(MF->CashInv);
    EXPECT_FALSE(MF->CreditInv);
    EXPECT_TRUE(MF->GenDeleteRecord);
    EXPECT_TRUE(MF->CanReconciliation);
    EXPECT_FALSE(MF->CanRFCash);
    EXPECT_TRUE(MF->IsVantoroAdmin);
    EXPECT_TRUE(MF->menuItem("N70")->isVisible());
    // Items that no column switches keep their state.
    EXPECT_TRUE(enabled("A6"));
    EXPECT_TRUE(enabled("ps1"));
    // Any value but 0 grants.
    MF->MyConnection2.execute("update userights set A4 = -1, A34 = 2");
    MF->Load_Rights("0007", MF->GenxDataBase);
    EXPECT_TRUE(enabled("AA4"));
    EXPECT_TRUE(enabled("R2"));
}

TEST_F(RightsTest, BareRowGrantsNothingAndNoRowDisablesEverything)
{
    // With no columns listed the update loop does not run, yet the row exists, which is a
    // different case from 0009 below.
    grant("0008", {});
    MF->Load_Rights("0008", MF->GenxDataBase);
    for (const char* off : {"AA1", "AA2", "F1", "C3", "W3"})
        EXPECT_FALSE(enabled(off)) << off;
    EXPECT_FALSE(MF->IsVantoroAdmin);

    MF->Load_Rights("0009", MF->GenxDataBase); // no row at all
    // Without a row even items that no column switches go off, such as A6, which a found row
    // leaves enabled.
    for (const QString& name : MF->menuItemNames())
        EXPECT_FALSE(MF->menuItemEnabled(name)) << name.toStdString();
    // A row of another database does not count.
    grant("0010", {1});
    MF->Load_Rights("0010", "otherdb");
    EXPECT_FALSE(enabled("AA1"));
}

TEST_F(RightsTest, ReservedAdministratorAndANewLoginStartFromNothing)
{
    // ApplyOperatorRights takes no argument, so the operator's number is put in panel 9 first. No
    // row is granted to 0000, yet every item comes on.
    MF->SB1->setPanelText(9, "0000");
    MF->ApplyOperatorRights();
    for (const QString& name : MF->menuItemNames())
        EXPECT_TRUE(MF->menuItemEnabled(name)) << name.toStdString();
    EXPECT_EQ(MF->OperatorLevel, 4);
    EXPECT_TRUE(MF->IsVantoroAdmin);
    EXPECT_TRUE(MF->GenDeleteRecord);
    EXPECT_FALSE(MF->CanRFCash);
    EXPECT_TRUE(MF->menuItem("N70")->isVisible());

    // The next operator has no administrator flag: nothing of "0000" stays.
    grant("0011", {1, 8});
    MF->ResetRightsForLogin();
    MF->SB1->setPanelText(9, "0011");
    MF->ApplyOperatorRights();
    EXPECT_FALSE(MF->IsVantoroAdmin);
    EXPECT_FALSE(MF->GenDeleteRecord);
    EXPECT_FALSE(MF->CanReconciliation);
    EXPECT_FALSE(MF->menuItem("N70")->isVisible());
    // Column 8 is what switches F1: it stayed off for 0007, who had column 1 but not 8.
    EXPECT_TRUE(enabled("F1"));
    EXPECT_FALSE(enabled("C1"));
}

TEST_F(RightsTest, ReachabilityFollowsEveryMenuAbove)
{
    grant("0012", {4, 45});
    MF->Load_Rights("0012", MF->GenxDataBase);
    EXPECT_TRUE(MF->menuItemReachable("R13"));
    MF->setMenuItemEnabled("ps1", false);
    EXPECT_FALSE(MF->menuItemReachable("R13"));
    // ps1 is enabled again first, so that the next refusal can come only from AA4.
    MF->setMenuItemEnabled("ps1", true);
    MF->setMenuItemEnabled("AA4", false);
    EXPECT_FALSE(MF->menuItemReachable("R13"));
    EXPECT_FALSE(MF->menuItemReachable("nosuch"));
}

} // namespace
