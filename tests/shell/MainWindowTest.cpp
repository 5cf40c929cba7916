// The main window's handlers: toolbar conditions, shortcuts of hidden items,
// audit rows of menu items, and forms opened embedded.
#include "platform/ui/Application.h"
#include "platform/win/Desktop.h"
#include "platform/win/Win.h"
#include "platform/clock/Clock.h"
#include "shell/About.h"
#include "shell/CloseKRM.h"
#include "shell/CompData.h"
#include "shell/FormTable.h"
#include "support/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

using vtest::TempDatabase;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TempDatabase(TempDatabase::Both); }
    static void TearDownTestSuite() { delete db; }
    void SetUp() override
    {
        mw = std::make_unique<vtest::MainWindow>(db->name());
        MF->show();
        db->reset();
        vdb::Connection c;
        vtest::configure(c, db->name());
        c.execute("insert into geninfo (genCompID, compname) values (35, 'شركة')");
        // The closing form ends the program at once: this workstation's
        // dump of the day of this company is already written.
        c.execute("insert into backups (PcName, xdatabase, xdate, opid) values ('WS-TEST', '" + db->name() +
                  "', '" + vclock::serverNow().date().toString(Qt::ISODate) + "', 'AH')");
        TCloseKRM::modalDriver = [](TCloseKRM& f) { f.btn1Click(); };
    }
    void TearDown() override
    {
        TCloseKRM::modalDriver = nullptr;
        for (vui::Form* f : MF->area->forms())
            f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mw.reset();
        vui::resetTerminated();
    }
    QStringList traceRows()
    {
        vdb::Query q(MF->MyConnection1);
        q.add("select Operation, details, more1, more2, usn from traceop order by sn");
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                               q.field(3).asString(), q.field(4).asString()}
                       .join('|');
        return out;
    }
    int openForms() { return MF->area->forms().size(); }

    static TempDatabase* db;
    std::unique_ptr<vtest::MainWindow> mw;
    vui::DialogRecorder boxes;
};
TempDatabase* MainWindowTest::db = nullptr;

TEST_F(MainWindowTest, ToolbarButtonsTestTheItemAndItsTopMenuOnly)
{
    // A stand-in for the customer statement, so that the button's effect shows.
    registerForm("TComp_Rep", [] { return new vui::Form(); });
    const struct {
        bool item, top, subMenu;
        bool opens;
    } cases[] = {
        {true, true, true, true},
        {true, false, true, false},
        {false, true, true, false},
        {true, true, false, true}, // the sub-menu between them is not tested
    };
    for (const auto& c : cases) {
        MF->setMenuItemEnabled("R13", c.item);
        MF->setMenuItemEnabled("AA4", c.top);
        MF->setMenuItemEnabled("ps1", c.subMenu);
        const int before = openForms();
        MF->ToolButtonClick("btn6");
        EXPECT_EQ(openForms() - before, c.opens ? 1 : 0) << c.item << c.top << c.subMenu;
    }
    // Installation 172 opens its own statement form instead.
    registerForm("TComp_RepPelmar", [] {
        auto* f = new vui::Form();
        f->setObjectName("pelmar");
        return f;
    });
    MF->GenCompID = 172;
    MF->ToolButtonClick("btn6");
    EXPECT_EQ(MF->area->forms().last()->objectName(), "pelmar");

    // Exit runs whatever the menus say: the audit row proves the handler ran.
    MF->Disable_All_Menus();
    boxes.answer(vui::mrNo);
    MF->ToolButtonClick("btn3");
    EXPECT_EQ(traceRows(), QStringList{"انهاء البرنامج|فانتورو|0|0|0"});
    EXPECT_FALSE(vui::terminated());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], "هل ترغب في إنهاء عمل فانتورو");

    auto* btn6 = MF->tlb1->findChild<QAction*>("btn6");
    ASSERT_NE(btn6, nullptr);
    EXPECT_EQ(btn6->toolTip(), "كشف حساب جهة");

    // Picture buttons of 105 by 79 with their captions under the pictures,
    // where the window has room for them all (the agencies' 1366 points);
    // on a narrower one they narrow together, each still in sight.
    EXPECT_EQ(MF->tlb1->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    const QSize shown = MF->size();
    for (const int width : {1366, 800}) {
        MF->resize(width, shown.height());
        QApplication::processEvents();
        for (const char* name : {"btn3", "btn4", "btn5", "btn6", "btn7", "btn8", "btn9", "btn10"}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(width));
            auto* a = MF->tlb1->findChild<QAction*>(name);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->text(), a->toolTip());
            EXPECT_FALSE(a->icon().isNull());
            QWidget* button = MF->tlb1->widgetForAction(a);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->height(), 79);
            if (width == 1366) {
                EXPECT_EQ(button->width(), 105);
            } else {
                EXPECT_LT(button->width(), 105);
            }
        }
    }
    MF->resize(shown);
    QApplication::processEvents();
}

TEST_F(MainWindowTest, ExitWritesItsAuditRowAndEndsOnYes)
{
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    EXPECT_EQ(traceRows(), QStringList{"انهاء البرنامج|فانتورو|0|0|0"});
    EXPECT_TRUE(vui::terminated());
}

// With the server gone the audit row cannot be written; leaving the program
// still works.
TEST_F(MainWindowTest, ExitWorksWithTheServerGone)
{
    const int port = MF->MyConnection1.port;
    MF->MyConnection1.close();
    MF->MyConnection1.port = 1;  // nothing listens there
    boxes.answer(vui::mrYes);
    MF->MenuItemClick("A6");
    EXPECT_TRUE(vui::terminated());
    EXPECT_EQ(boxes.texts(), QStringList{"هل ترغب في إنهاء عمل فانتورو"});
    MF->MyConnection1.port = port;
    EXPECT_TRUE(traceRows().isEmpty());
}

TEST_F(MainWindowTest, ShortcutOfAHiddenItemOpensItsForm)
{
    QApplication::setActiveWindow(MF);
    // "بيانات الجهة" lies in the hidden menu "ksa"; its key still works.
    QTest::keyClick(MF, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(openForms(), 1);
    EXPECT_FALSE(CompData.isNull());

    // A disabled item, or a disabled menu above it, stops the key.
    CompData->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CompData.isNull());
    MF->setMenuItemEnabled("LL", false);
    QTest::keyClick(MF, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(openForms(), 0);
}

TEST_F(MainWindowTest, HiddenShortcutsObeyTheRightsAndLevelOfWhatTheyOpen)
{
    // A stand-in for the statement for correction, so that its opening shows.
    registerForm("TComp_Rep3", [] { return new vui::Form(); });
    QApplication::setActiveWindow(MF);
    const auto grant = [](const QList<int>& columns) {
        MF->MyConnection2.execute("delete from userights where userid = '0007'");
        vdb::Query q(MF->MyConnection2);
        q.add("insert into userights (userid, xdatabase) values ('0007', :d)").bind("d", MF->GenxDataBase);
        q.exec();
        for (int c : columns)
            MF->MyConnection2.execute(QString("update userights set A%1 = 1 where userid = '0007'").arg(c));
    };
    const struct {
        const char* what;
        int level;
        QList<int> rights;
        bool settings, statement;
        bool pilgrimage = false;  // Ctrl+Alt+U shows the pilgrimage menu
    } cases[] = {
        {"a clerk with no rights", 0, {}, false, false},
        {"a level-3 operator with every statement right", 3, {4, 45}, false, true},
        {"the statements menu without the statement", 0, {4}, false, false},
        {"the statement without its menu", 0, {45}, false, false},
        {"the administrator's right", 0, {99}, true, false},
        {"level 4", 4, {}, true, false},
        // The pilgrimage menu edits reference lists: the settings' right.
        {"the settings under the services menu", 0, {7, 74}, false, false, true},
        {"the services menu without its settings", 0, {7}, false, false},
        {"the settings without their menu", 0, {74}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grant(c.rights);
        MF->RestoreDesignedMenuStates();
        MF->OperatorIDNo = QStringLiteral("0007");
        MF->OperatorLevel = c.level;
        MF->ResetRightsForLogin();
        MF->Load_Rights("0007", MF->GenxDataBase);
        // Every login starts with the pilgrimage menu hidden, whoever
        // showed it before.
        EXPECT_FALSE(MF->menuItem("N87")->isVisible());
        QTest::keyClick(MF, Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(MF->menuItem("N87")->isVisible(), c.pilgrimage);
        MF->MenuItemClick("N108");
        EXPECT_FALSE(MF->menuItem("N87")->isVisible());
        MF->MenuItemClick("N108");
        EXPECT_EQ(MF->menuItem("N87")->isVisible(), c.pilgrimage);

        ASSERT_EQ(openForms(), 0);
        QTest::keyClick(MF, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(!CompData.isNull(), c.settings);
        EXPECT_EQ(openForms(), int(c.settings));
        QTest::keyClick(MF, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(openForms(), int(c.settings) + int(c.statement));
        // Nor do the items' handlers, called directly.
        MF->MenuItemClick("N97");
        MF->MenuItemClick("N6");
        EXPECT_EQ(openForms(), 2 * (int(c.settings) + int(c.statement)));
        for (vui::Form* f : MF->area->forms())
            f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->OperatorLevel = 4;
}

TEST_F(MainWindowTest, SecondClickOpensASecondInstance)
{
    MF->MenuItemClick("N97");
    vui::Form* first = CompData;
    MF->MenuItemClick("N97");
    EXPECT_EQ(openForms(), 2);
    EXPECT_NE(CompData.data(), first);
    CompData->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CompData.isNull());
    EXPECT_EQ(openForms(), 1);
}

TEST_F(MainWindowTest, MenuHandlersWithConditions)
{
    // N108 shows and hides the pilgrimage menu (for an operator with the
    // settings' right).
    MF->setMenuItemEnabled("AA7", true);
    MF->setMenuItemEnabled("W1", true);
    EXPECT_FALSE(MF->menuItem("N87")->isVisible());
    MF->MenuItemClick("N108");
    EXPECT_TRUE(MF->menuItem("N87")->isVisible());
    MF->MenuItemClick("N108");
    EXPECT_FALSE(MF->menuItem("N87")->isVisible());

    // Audit rows of items whose forms are not built yet are still written.
    MF->MenuItemClick("C9");
    MF->MenuItemClick("C3");
    EXPECT_EQ(traceRows(), (QStringList{"فتح قائمة|فاتورة نهائية|0|0|0",
                                        "ايصال استلام|حسابات جارية|0|0|0"}));
}

TEST_F(MainWindowTest, TheMakersSiteOpensThroughTheDesktopLayer)
{
    const QString iniPath = vwin::programIniPath();
    const bool hadIni = QFile::exists(iniPath);
    ASSERT_FALSE(hadIni) << "a test must not overwrite " << iniPath.toStdString();
    {
        QSettings ini(iniPath, QSettings::IniFormat);
        ini.setValue("Maker/WebSite", "https://vantoro.example/");
    }
    vwin::OpenRecorder opened;
    // The about box is modal: it is closed with its button once it shows.
    auto closeAbout = [] {
        QTimer::singleShot(0, [] {
            if (About)
                About->btnOK->click();
        });
    };
    closeAbout();
    MF->MenuItemClick("K16");
    QFile::remove(iniPath);
    ASSERT_EQ(opened.opened().size(), 1);
    EXPECT_EQ(opened.opened()[0], QUrl("https://vantoro.example/"));

    // No site in the ini file: nothing opens.
    closeAbout();
    MF->MenuItemClick("K16");
    EXPECT_EQ(opened.opened().size(), 1);
}

} // namespace
