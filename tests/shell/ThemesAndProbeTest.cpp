// The style form (a style saved in the ini file is the one the next start
// applies; a click alone is not kept; a save without a choice writes
// nothing), the about box and the probe-folder form.
#include "platform/ui/Grid.h"
#include "platform/win/Win.h"
#include "shell/About.h"
#include "shell/MF.h"
#include "shell/OrganizerForm.h"
#include "shell/ThemesForm.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

namespace {

// Operates the style form, the about box and the probe-folder form through their own controls and
// checks what they leave outside: the ini file, the application's style and the rows of
// organizeroute. Both fixtures extend the set-up and tear-down of vtest::FormTest and open the
// forms by class name through MF->OpenForm. The style belongs to the whole process and the ini
// file outlives a form, so ThemesTest resets both before each test.
class ThemesTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("thm")); }

    void SetUp() override
    {
        FormTest::SetUp();
        QFile::remove(vwin::programIniPath());
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        // The name has to agree with the style just applied, because the form picks its selected
        // row from it.
        MF->xxStyleName = QStringLiteral("Windows");
        MF->xxApplyMenus = MF->xxApplyDialogs = true;
    }

    void TearDown() override
    {
        // Closing the style form only hides it, so without this the next test would get the same
        // form back with its old selection.
        deleteForms(ThemesForm, OrganizerForm);
        QFile::remove(vwin::programIniPath());
        FormTest::TearDown();
    }

    static TThemesForm* openThemes() { return static_cast<TThemesForm*>(MF->OpenForm(QStringLiteral("TThemesForm"))); }

    // Selecting an item from code is not a click, so the click handler is called by hand; it is
    // what applies the style. A failed ASSERT leaves only this helper, not the calling test.
    static void pick(TThemesForm* f, const QString& style)
    {
        const auto found = f->lst1->findItems(style, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << style.toStdString();
        f->lst1->setCurrentItem(found.first());
        f->lst1Click();
    }

    // In lower case, so the comparisons do not depend on how a style spells its name.
    static QString styleInUse() { return QApplication::style()->name().toLower(); }
};

TEST_F(ThemesTest, TheSavedStyleIsTheOneTheNextStartApplies)
{
    TThemesForm* f = openThemes();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lst1->currentItem()->text(), "Windows");
    EXPECT_TRUE(f->chkMenu->isChecked());
    pick(f, QStringLiteral("Fusion"));
    EXPECT_EQ(styleInUse(), "fusion");
    // One box is set and the other cleared, so two flags saved under each other's key would be
    // noticed.
    f->chkMenu->setChecked(true);
    f->chkDialogs->setChecked(false);
    f->SaveSettings1->trigger();

    {
        QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
        EXPECT_EQ(ini.value("AppStyle/StyleName").toString(), "Fusion");
        EXPECT_TRUE(ini.value("AppStyle/ApplyMenus").toBool());
        EXPECT_FALSE(ini.value("AppStyle/ApplyDialogs").toBool());
    }

    // The next start.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // Everything the form left in memory is wiped, so the values checked below can only come from
    // the ini file.
    MF->xxStyleName.clear();
    MF->xxApplyMenus = MF->xxApplyDialogs = false;
    MF->SetStyleFromINIFile();
    EXPECT_EQ(MF->xxStyleName, "Fusion");
    EXPECT_TRUE(MF->xxApplyMenus);
    EXPECT_FALSE(MF->xxApplyDialogs);
    EXPECT_EQ(styleInUse(), "fusion");
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(ThemesTest, AClickedStyleIsNotKeptWithoutSaving)
{
    TThemesForm* f = openThemes();
    pick(f, QStringLiteral("Fusion"));
    EXPECT_EQ(styleInUse(), "fusion");
    f->Close1->trigger();
    // SetUp removed the file, so its existence would prove that something was written. The click
    // did change the running style, but only for this session.
    EXPECT_FALSE(QFile::exists(vwin::programIniPath()));
}

TEST_F(ThemesTest, SavingWithNoStyleChosenWritesNothing)
{
    // A name that is not in the list leaves the form without a selection. Saving then does
    // nothing, and does so silently.
    MF->xxStyleName = QStringLiteral("NoSuchStyle");
    TThemesForm* f = openThemes();
    EXPECT_TRUE(f->lst1->selectedItems().isEmpty());
    f->SaveSettings1->trigger();
    EXPECT_FALSE(QFile::exists(vwin::programIniPath()));
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(ThemesTest, ClosingOnlyHidesTheStyleFormAndOpeningShowsItAgain)
{
    TThemesForm* f = openThemes();
    // The guarded pointer turns null if the form is deleted, so it shows that the form survives
    // Close() and that OpenForm returns the same object.
    QPointer<TThemesForm> first(f);
    f->Close();
    EXPECT_FALSE(vtest::freed(first));
    EXPECT_EQ(openThemes(), first.data());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(ThemesTest, TheAboutBoxShowsTheVersionAndCloses)
{
    TAbout about;
    EXPECT_TRUE(about.Label1->text().contains(TMF::GetAppVersion()));
    // The box lives on the stack and must not free itself when it closes.
    about.setFreeOnClose(false);
    // ShowModal() does not return until the box is closed, so the click is queued beforehand and
    // runs once its event loop is going.
    QTimer::singleShot(0, &about, [&] { about.btnOK->click(); });
    EXPECT_EQ(about.ShowModal(), vui::mrOk);
}

// ---------------------------------------------------------------- probe folders

class ProbeFoldersTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("prb")); }
    void SetUp() override
    {
        FormTest::SetUp();
        // The tests compare the complete list of folders, so rows left by an earlier test would
        // break them.
        db->reset();
    }
    void TearDown() override
    {
        deleteForms(OrganizerForm);
        FormTest::TearDown();
    }
    // Gives each row as "path|remarks" in the order of sn.
    QStringList folders() { return rows("select xfilepath, remarks from organizeroute order by sn"); }
};

TEST_F(ProbeFoldersTest, AFolderIsAddedOnceAndAnEmptyPathIsRefused)
{
    TOrganizerForm* f = static_cast<TOrganizerForm*>(MF->OpenForm(QStringLiteral("TOrganizerForm")));
    ASSERT_NE(f, nullptr);
    f->SpeedButton1->click();
    EXPECT_EQ(boxes->texts(), QStringList{"يجب تحديد المسار بصورة صحيحة"});

    // The apostrophe shows that the path reaches the database as a value and does not end the SQL
    // text early.
    f->adir->setText("/srv/air'files");
    f->Edit1->setText("أماديوس");
    f->SpeedButton1->click();
    EXPECT_EQ(boxes->texts().last(), "تم اضافة هذا المسار بنجاح");
    EXPECT_TRUE(f->adir->text().isEmpty());
    EXPECT_TRUE(f->Edit1->text().isEmpty());
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);

    // The form emptied its fields after the first success, so the path is entered again, this time
    // without a remark. The row checked below still has the first remark, so the refused attempt
    // changed nothing.
    f->adir->setText("/srv/air'files");
    f->SpeedButton1->click();
    EXPECT_EQ(boxes->texts().last(), "هذا المسار تم اضافته سابقاً");
    EXPECT_EQ(folders(), QStringList{"/srv/air'files|أماديوس"});
}

TEST_F(ProbeFoldersTest, DeletingRemovesTheCurrentRowOnly)
{
    // The remarks are all the same and the middle row is chosen, so deleting by remark, or the
    // first or last row, would show.
    exec("INSERT INTO organizeroute (xfilepath, remarks) VALUES ('/a', 'x'), ('/b', 'x'), ('/c', 'x')");
    TOrganizerForm* f = static_cast<TOrganizerForm*>(MF->OpenForm(QStringLiteral("TOrganizerForm")));
    vtest::pickRow(f->DBGrid1, "xfilepath", "/b");
    // The answer is set up before the call, because the deletion asks for confirmation while it
    // runs.
    boxes->answer(vui::mrCancel);
    f->DeleteCurrentFolder();
    EXPECT_EQ(folders().size(), 3);
    // The row is picked again, so the second attempt does not depend on where the cursor stood
    // after the first.
    vtest::pickRow(f->DBGrid1, "xfilepath", "/b");
    boxes->answer(vui::mrOk);
    f->DeleteCurrentFolder();
    EXPECT_EQ(folders(), (QStringList{"/a|x", "/c|x"}));
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
}

TEST_F(ProbeFoldersTest, APathEditedInTheGridCannotDuplicateAnother)
{
    exec("INSERT INTO organizeroute (xfilepath, remarks) VALUES ('/a', 'x'), ('/b', 'y')");
    TOrganizerForm* f = static_cast<TOrganizerForm*>(MF->OpenForm(QStringLiteral("TOrganizerForm")));
    auto* model = f->DBGrid1->queryModel();
    const int row = vtest::rowOf(f->DBGrid1, "xfilepath", "/b");
    // The model refuses the value by returning false, and the row keeps its path. Another column
    // of the same row can still be changed, and that edit is in the table at once, without a
    // separate save.
    EXPECT_FALSE(model->setData(model->index(row, model->columnIndex("xfilepath")), "/a"));
    EXPECT_TRUE(model->setData(model->index(row, model->columnIndex("remarks")), "z"));
    EXPECT_EQ(folders(), (QStringList{"/a|x", "/b|z"}));
}

} // namespace
