// The statement for correction's keys with its window really active: F10,
// an item kept off the pop-up menu, runs the incremental correction, and
// Ctrl+Delete in the grid deletes the current line after the grid's
// question (Cancel keeps it).
#include "platform/ui/Dates.h"
#include "settlements/Comp_Rep3.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace {

class CorrectionKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("crky"), true);
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة النور', '1130015')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // The statement's typed cells and deletes ask the right to delete records.
        MF->GenDeleteRecord = true;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Comp_Rep3);
        FormTest::TearDown();
    }
    void press(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MF->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
        box->setFocus();
        QApplication::processEvents();
        QTest::keyClick(box, key, modifiers);
        QApplication::processEvents();
    }
};

TEST_F(CorrectionKeysTest, F10CorrectsAndCtrlDeleteDeletesTheCurrentLine)
{
    exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, XDate, Docno, srvcode, Status, Debit, Credit, xcurr, Balance, "
                        "adj) VALUES (1, 15, '2026-03-01', 'T1', 1, 'NW', 0, 100, 'LYD', 100, 1), "
                        "(2, 15, '2026-03-02', 'T2', 1, 'NW', 30, 0, 'LYD', 0, 0)"));
    TComp_Rep3* f = open(Comp_Rep3);
    f->DTP1->setDate(QDate(2026, 3, 1));
    f->DTP2->setDate(QDate(2026, 3, 31));
    f->CB2->setCurrentIndex(f->CB2->findText(QStringLiteral("15")));

    press(f->DBGrid1, Qt::Key_F10);
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, Balance, adj FROM agentmove ORDER BY sn")),
              (QStringList{"1|100.0000|1", "2|70.0000|1"}));
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);

    f->DBGrid1->setCurrentRow(1);
    boxes->answer(vui::mrCancel);
    press(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes->texts(), (QStringList{"Delete record?"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM agentmove ORDER BY sn")), (QStringList{"1", "2"}));
    boxes->clear();
    press(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM agentmove ORDER BY sn")), (QStringList{"1"}));
}

} // namespace
