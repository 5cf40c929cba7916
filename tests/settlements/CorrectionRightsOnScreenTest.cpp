// Who may type over the lines of the statement for correction and delete
// them. The form opens by its key (Ctrl+Shift+F6) on the customer
// statement's view right, but a typed cell and Ctrl+Delete ask what the
// statement's own delete asks, level 3 and the right to delete records
// (A83): a clerk who may only view statements rewrites and deletes nothing.
// A correction that is written leaves one audit row naming the line, the
// column and the value it had and has.
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "settlements/Comp_Rep3.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

class CorrectionRightsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("crrt"), true);
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة النور', '1130015')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, XDate, Docno, srvcode, Status, Debit, Credit, xcurr, "
                            "amount) VALUES (1, 15, '2026-03-02', 'T1', 1, 'NW', 500, 0, 'LYD', 500), "
                            "(2, 15, '2026-03-03', 'T2', 1, 'NW', 0, 200, 'LYD', -200)"));
    }
    void TearDown() override
    {
        deleteForms(Comp_Rep3);
        MF->OperatorIDNo = QStringLiteral("0001");
        MF->OperatorLevel = 4;
        MF->EnableAllMenus();
        FormTest::TearDown();
    }

    // Logs operator 0007 in at `level` with the rights `columns` (A4 the
    // reports menu, A45 the customer statement, A83 the delete right), opens
    // the statement for correction by its key and lists customer 15's March.
    TComp_Rep3* openAs(int level, const QList<int>& columns)
    {
        MF->MyConnection2.execute(QStringLiteral("DELETE FROM userights WHERE userid = '0007'"));
        vdb::Query q(MF->MyConnection2);
        q.add(QStringLiteral("INSERT INTO userights (userid, xdatabase) VALUES ('0007', :d)"))
            .bind(QStringLiteral("d"), MF->GenxDataBase);
        q.exec();
        for (int c : columns)
            MF->MyConnection2.execute(QStringLiteral("UPDATE userights SET A%1 = 1 WHERE userid = '0007'").arg(c));
        MF->RestoreDesignedMenuStates();
        MF->OperatorIDNo = QStringLiteral("0007");
        MF->OperatorLevel = level;
        MF->ResetRightsForLogin();
        MF->Load_Rights(QStringLiteral("0007"), MF->GenxDataBase);

        MF->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MF));
        QTest::keyClick(MF, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::processEvents();
        TComp_Rep3* f = Comp_Rep3;
        if (!f)
            return nullptr;
        f->DTP1->setDate(QDate(2026, 3, 1));
        f->DTP2->setDate(QDate(2026, 3, 31));
        f->CB2->setCurrentIndex(f->CB2->findText(QStringLiteral("15")));
        QTest::mouseClick(f->BitBtn5, Qt::LeftButton);
        QApplication::processEvents();
        return f;
    }

    // Types `text` over the debit of the grid's row `row` as an operator
    // does: the cell current, F2, the old text selected and typed over, Enter.
    static void typeOverDebit(TComp_Rep3* f, int row, const QString& text)
    {
        vui::RowGrid* g = f->DBGrid1;
        g->setFocus();
        g->setCurrentIndex(g->model()->index(row, g->gridModel()->columnIndex(QStringLiteral("debit"))));
        QApplication::processEvents();
        QTest::keyClick(g, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, g) << "F2 opened no editor";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits the editor's text on its next turn, and the
        // listing is read again on the one after.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void ctrlDelete(TComp_Rep3* f, int row)
    {
        f->DBGrid1->setCurrentRow(row);
        f->DBGrid1->setFocus();
        QApplication::processEvents();
        QTest::keyClick(f->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::processEvents();
    }

    static QStringList lines() { return rows(QStringLiteral("SELECT sn, Debit FROM agentmove ORDER BY sn")); }
    static QStringList edits()
    {
        return rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop "
                                   "WHERE Operation LIKE 'تعديل%' OR Operation LIKE 'حذف%' ORDER BY sn"));
    }
};

TEST_F(CorrectionRightsTest, ACellIsTypedOverAndALineDeletedOnlyWithTheLevelAndRightOfTheStatementsDelete)
{
    const QStringList untouched{"1|500.0000", "2|0.0000"};
    {
        SCOPED_TRACE("a level-2 clerk who may view the customer statement");
        TComp_Rep3* f = openAs(2, {4, 45});
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->DBGrid1->rowCount(), 2);
        boxes->clear();
        typeOverDebit(f, 0, QStringLiteral("0"));
        EXPECT_EQ(boxes->texts(), QStringList{"لا يوجد لديك مستوى صلاحية لإجراء هذه العملية"});
        EXPECT_EQ(lines(), untouched);
        boxes->clear();
        ctrlDelete(f, 1);
        EXPECT_EQ(boxes->texts(), QStringList{"لا يوجد لديك مستوى صلاحية لإجراء هذه العملية"});
        EXPECT_EQ(lines(), untouched);
        EXPECT_EQ(edits(), QStringList{});
        deleteForms(Comp_Rep3);
    }
    {
        SCOPED_TRACE("a level-3 operator without the delete right");
        TComp_Rep3* f = openAs(3, {4, 45});
        ASSERT_NE(f, nullptr);
        boxes->clear();
        typeOverDebit(f, 0, QStringLiteral("0"));
        EXPECT_EQ(boxes->texts(), QStringList{"لاتوجد لديك صلاحية"});
        boxes->clear();
        ctrlDelete(f, 1);
        // Refused before the grid's question is asked.
        EXPECT_EQ(boxes->texts(), QStringList{"لاتوجد لديك صلاحية"});
        EXPECT_EQ(lines(), untouched);
        EXPECT_EQ(edits(), QStringList{});
        deleteForms(Comp_Rep3);
    }
    {
        SCOPED_TRACE("a level-3 operator with the delete right");
        TComp_Rep3* f = openAs(3, {4, 45, 83});
        ASSERT_NE(f, nullptr);
        boxes->clear();
        typeOverDebit(f, 0, QStringLiteral("450"));
        EXPECT_EQ(boxes->texts(), QStringList{});
        EXPECT_EQ(lines(), (QStringList{"1|450.0000", "2|0.0000"}));
        EXPECT_EQ(edits(), QStringList{"تعديل في كشف حساب Debit|T1|500.0000|450.0000|1"});
        ASSERT_EQ(f->DBGrid1->rowCount(), 2);
        ctrlDelete(f, 1);
        EXPECT_EQ(boxes->texts(), QStringList{"Delete record?"});
        EXPECT_EQ(lines(), QStringList{"1|450.0000"});
        EXPECT_EQ(edits(), (QStringList{"تعديل في كشف حساب Debit|T1|500.0000|450.0000|1",
                                        "حذف من كشف حساب|شركة النور|T2|0|2"}));
    }
}

} // namespace
