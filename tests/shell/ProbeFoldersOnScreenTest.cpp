// Ctrl+Delete in the probe-folder grid removes the current folder after the
// question, with the window really active (the grid needs the focus).
#include "platform/ui/Grid.h"
#include "shell/MF.h"
#include "shell/OrganizerForm.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

// Seeds two folders, opens the organizer form through MF, puts the grid on one row and sends it
// key presses, then compares the question shown and the rows left in the table. The answer must be
// set before the press, because the question comes up while the key is being handled.
class ProbeFoldersKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("prbkeys"), true); }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(OrganizerForm);
        FormTest::TearDown();
    }
};

TEST_F(ProbeFoldersKeysTest, CtrlDeleteInTheGridRemovesTheCurrentFolder)
{
    exec("INSERT INTO organizeroute (xfilepath, remarks) VALUES ('/a', ''), ('/b', '')");
    auto* f = static_cast<TOrganizerForm*>(MF->OpenForm(QStringLiteral("TOrganizerForm")));
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
    // The second row is picked so that a delete acting on the first row would be caught: /a must
    // remain.
    vtest::pickRow(f->DBGrid1, "xfilepath", "/b");
    f->DBGrid1->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f->DBGrid1);

    boxes->answer(vui::mrOk);
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes->texts(), QStringList{"Delete record?"});
    EXPECT_EQ(rows("select xfilepath from organizeroute"), QStringList{"/a"});

    // A plain Delete removes nothing.
    QTest::keyClick(f->DBGrid1, Qt::Key_Delete);
    // The count stays at 1, the /a row.
    EXPECT_EQ(count("select count(*) from organizeroute"), 1);
}

} // namespace
