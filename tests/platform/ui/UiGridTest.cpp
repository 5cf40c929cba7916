/*
 * Checks a query-backed table model and the grid widget that shows it against a real MySQL-style
 * table. Rows travel from a query through reload() into the model, are read back as display text
 * or raw values, and in live-edit mode travel the other way, from an edited cell into the table
 * and back into the cell. The fixture shares one temporary database across the suite but rebuilds
 * the acc table before each test, so a test may change rows freely. Live editing has to be
 * switched on after a reload, as a freshly loaded model is read-only.
 */
#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "support/QtApp.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace vui;
using vtest::TempDatabase;

namespace {

class GridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vtest::ensureApp();
        // One database serves the whole suite; what keeps the tests apart is the table that
        // SetUp() rebuilds.
        db = new TempDatabase(TempDatabase::Empty);
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        vtest::configure(conn, db->name());
        // Dropping first matters because the table outlives the test that made it: without this
        // the CREATE would fail from the second test on.
        conn.execute("DROP TABLE IF EXISTS acc");
        conn.execute("CREATE TABLE acc (AccNo INT NOT NULL PRIMARY KEY, AccName VARCHAR(20) NOT NULL,"
                     " Balance DECIMAL(18,3) NULL, Opened DATE NULL, Rate DOUBLE NULL) ENGINE=InnoDB");
        // Row 102 has NULL in its three nullable columns, and row 103 has a negative amount, so
        // empty cells and signs are covered by the same three rows.
        conn.execute(QString::fromUtf8("INSERT INTO acc VALUES (101, 'الصندوق', 1250.5, '2025-03-15', 0.25),"
                                       " (102, 'Bank', NULL, NULL, NULL), (103, 'عملاء', -7.125, '2024-12-31', 3.5)"));
    }
    QString cellText(const QueryModel& m, int row, const QString& column)
    {
        // Goes through data() with the default display role, so this is the text an operator sees,
        // unlike value(), which gives the stored value.
        return m.data(m.index(row, m.columnIndex(column))).toString();
    }
    QVariant stored(int accNo, const QString& column)
    {
        vdb::Query q(conn);
        // A column name cannot be a bound parameter, so it is pasted in; the key is bound. Reading
        // the table again, not the model, proves that a write reached the database.
        q.add(QStringLiteral("SELECT %1 FROM acc WHERE AccNo = :n").arg(column));
        q.bind("n", accNo);
        q.open();
        return q.field(0).asVariant();
    }

    static TempDatabase* db;
    vdb::Connection conn;
};
TempDatabase* GridTest::db = nullptr;

TEST_F(GridTest, ModelCopiesTheRowsOfAQuery)
{
    vdb::Query q(conn);
    q.add("SELECT AccNo, AccName, Balance, Opened, Rate FROM acc ORDER BY AccNo");
    QueryModel m;
    // The caption is given as "accname" while the query returns AccName: names are matched without
    // regard to case.
    m.setCaption("accname", QString::fromUtf8("اسم الحساب"));
    m.reload(q);  // opens the query itself

    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "AccNo");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("اسم الحساب"));

    EXPECT_EQ(cellText(m, 0, "AccName"), QString::fromUtf8("الصندوق"));
    EXPECT_EQ(cellText(m, 0, "Balance"), "1250.500");  // the amount's own text, no float on the way
    EXPECT_EQ(cellText(m, 2, "Balance"), "-7.125");
    EXPECT_EQ(cellText(m, 0, "Opened"), "15/03/2025");
    EXPECT_EQ(cellText(m, 0, "Rate"), "0.25");
    EXPECT_EQ(cellText(m, 1, "Balance"), "");
    EXPECT_EQ(cellText(m, 1, "Opened"), "");
    // A NULL field is a known column with a null value; an unknown column or a row past the end
    // gives an invalid variant instead. Row 3 is past the end, as the three rows are 0 to 2.
    EXPECT_TRUE(m.value(1, "balance").isNull());
    EXPECT_EQ(m.value(2, "ACCNO").toInt(), 103);
    EXPECT_FALSE(m.value(0, "NoSuchColumn").isValid());
    EXPECT_FALSE(m.value(3, "AccNo").isValid());

    const auto align = [&](const QString& column) {
        return m.data(m.index(0, m.columnIndex(column)), Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_TRUE(align("Balance") & Qt::AlignTrailing);
    EXPECT_TRUE(align("AccNo") & Qt::AlignTrailing);
    EXPECT_TRUE(align("AccName") & Qt::AlignLeading);
    // No live edit has been set, so a loaded cell cannot be edited.
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);

    // Positional captions win; named ones survive a reload with other columns.
    m.setCaptions({QString::fromUtf8("الرقم")});
    vdb::Query q2(conn);
    q2.add("SELECT AccName, AccNo FROM acc WHERE AccNo > :n");
    q2.bind("n", 101);
    m.reload(q2);
    EXPECT_EQ(m.rowCount(), 2);
    // Column 0 is now AccName, which still has its named caption, yet the one at position 0 wins.
    // Column 1 has neither kind and falls back to the field name.
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("الرقم"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "AccNo");
    EXPECT_EQ(m.columnIndex("AccName"), 0);
}

TEST_F(GridTest, GridFollowsTheCurrentRowAndDeletesNothing)
{
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* grid = new Grid(&parent);
    layout->addWidget(grid);
    parent.show();

    // The spy is in place before the reload, so it may also hold signals from loading; that is why
    // the last entry is checked and not the count.
    QSignalSpy rows(grid, &Grid::currentRowChanged);
    vdb::Query q(conn);
    q.add("SELECT AccNo, AccName FROM acc ORDER BY AccNo");
    grid->reload(q);
    EXPECT_EQ(grid->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentValue("AccNo").toInt(), 101);
    grid->setCurrentRow(2);
    EXPECT_EQ(grid->currentValue("accname").toString(), QString::fromUtf8("عملاء"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().at(0).toInt(), 2);
    // Up moves from row 2 to row 1, which holds account 102.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->currentValue("AccNo").toInt(), 102);

    // Ctrl+Delete stops at the grid; other keys the grid does not use go on
    // to the form as usual.
    struct KeyCounter : QObject {
        // Watches the parent, where Qt passes a key press that the grid leaves unaccepted.
        // Returning false lets the event continue, so counting does not change what happens.
        int ctrlDelete = 0, f9 = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(e)->key();
                ctrlDelete += key == Qt::Key_Delete;
                f9 += key == Qt::Key_F9;
            }
            return false;
        }
    } counter;
    parent.installEventFilter(&counter);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_F9);
    EXPECT_EQ(counter.ctrlDelete, 0);
    EXPECT_EQ(counter.f9, 1);
    EXPECT_EQ(grid->rowCount(), 3);

    vdb::Query none(conn);
    // No account number is below zero, so the grid must drop its old rows and its current row: -1,
    // with no valid value to read.
    none.add("SELECT AccNo FROM acc WHERE AccNo < 0");
    grid->reload(none);
    EXPECT_TRUE(grid->isEmpty());
    EXPECT_EQ(grid->currentRow(), -1);
    EXPECT_FALSE(grid->currentValue("AccNo").isValid());
}

TEST_F(GridTest, LiveGridWritesAChangedCellBack)
{
    vdb::Query q(conn);
    q.add("SELECT AccNo, AccName, Balance, Opened FROM acc ORDER BY AccNo");
    QueryModel m;
    m.reload(q);
    // The list names the columns open to editing; AccNo is the key that finds the row and stays
    // closed.
    m.setLiveEdit(conn, "acc", "AccNo", {"AccName", "Balance", "Opened"});
    QSignalSpy written(&m, &QueryModel::cellWritten);
    DialogRecorder rec;

    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);  // the key
    ASSERT_TRUE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);

    // Text that would break pasted SQL goes in as a value.
    const QString name = QString::fromUtf8("صندوق 'ب'; --");
    ASSERT_TRUE(m.setData(m.index(1, 1), name));
    EXPECT_EQ(stored(102, "AccName").toString(), name);
    // The neighbouring row is unchanged, so the update was limited to the key of the edited row.
    EXPECT_EQ(stored(101, "AccName").toString(), QString::fromUtf8("الصندوق"));
    EXPECT_EQ(m.value(1, "AccName").toString(), name);

    // The cell shows what the table holds after the write.
    ASSERT_TRUE(m.setData(m.index(0, 2), "12.5"));
    EXPECT_EQ(stored(101, "Balance").toString(), "12.500");
    EXPECT_EQ(cellText(m, 0, "Balance"), "12.500");
    // Emptying the cell stores NULL, not zero or an empty text.
    ASSERT_TRUE(m.setData(m.index(0, 2), ""));
    EXPECT_TRUE(stored(101, "Balance").isNull());
    ASSERT_TRUE(m.setData(m.index(2, 3), "01/02/2025"));
    EXPECT_EQ(stored(103, "Opened").toDate(), QDate(2025, 2, 1));
    EXPECT_EQ(cellText(m, 2, "Opened"), "01/02/2025");
    // One signal for each successful write so far: the name, 12.5, the emptied amount and the
    // date.
    EXPECT_EQ(written.size(), 4);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();

    // Refused by the server or by the date reader: the operator is told, the cell stays.
    QStringList logged;
    // The logger holds a reference to the local list, so it is removed again before the list goes
    // out of scope.
    setErrorLogger([&logged](const QString& line) { logged << line; });
    EXPECT_FALSE(m.setData(m.index(2, 2), "abc"));
    setErrorLogger({});
    // This one fails on the year-first order. The logger is already off, so the single logged line
    // checked below belongs to "abc" alone.
    EXPECT_FALSE(m.setData(m.index(2, 3), "2025-02-01"));
    ASSERT_EQ(rec.boxes().size(), 2);
    EXPECT_EQ(rec.boxes()[0].type, MsgType::Error);
    // The server's English text goes to the log, the operator reads Arabic.
    EXPECT_TRUE(rec.boxes()[0].text.startsWith(QString::fromUtf8("حدث خطأ في قاعدة البيانات")))
        << rec.boxes()[0].text.toStdString();
    EXPECT_FALSE(rec.boxes()[0].text.contains("abc"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("abc")) << logged[0].toStdString();
    EXPECT_EQ(cellText(m, 2, "Balance"), "-7.125");
    EXPECT_EQ(stored(103, "Balance").toString(), "-7.125");
    EXPECT_EQ(stored(103, "Opened").toDate(), QDate(2025, 2, 1));
    // Still four: a refused edit sends no cellWritten.
    EXPECT_EQ(written.size(), 4);

    m.setReadOnly();
    EXPECT_FALSE(m.setData(m.index(0, 1), "x"));
    EXPECT_EQ(stored(101, "AccName").toString(), QString::fromUtf8("الصندوق"));

    // Table and column names become part of the SQL text and cannot be bound, so a name with other
    // characters is refused when live edit is set up, before any write.
    EXPECT_THROW(m.setLiveEdit(conn, "acc; DROP TABLE acc", "AccNo"), std::invalid_argument);
    EXPECT_THROW(m.setLiveEdit(conn, "acc", "AccNo", {"AccName`"}), std::invalid_argument);
}

TEST_F(GridTest, TypingIntoALiveGridCellWritesIt)
{
    Grid grid;
    vdb::Query q(conn);
    q.add("SELECT AccNo, AccName FROM acc ORDER BY AccNo");
    grid.reload(q);
    // No column list is given here, and AccName is still editable.
    grid.setLiveEdit(conn, "acc", "AccNo");
    DialogRecorder rec;
    grid.show();
    grid.activateWindow();
    // The editor is found through the focus widget below, which needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));

    grid.setCurrentIndex(grid.queryModel()->index(2, 1));
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    // If F2 had opened no editor, the focus would still be on the grid and the typing would test
    // nothing.
    ASSERT_NE(editor, &grid);
    ASSERT_NE(editor, nullptr);
    // Selects the old text so that the typed name replaces it and is not added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QString::fromUtf8("مدينون")) {
        // Key code 0 with the character as its text: a line editor inserts the text, so Arabic
        // letters need no key of their own.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits an editor's text on its next turn
    EXPECT_EQ(stored(103, "AccName").toString(), QString::fromUtf8("مدينون"));
    EXPECT_EQ(grid.currentValue("AccName").toString(), QString::fromUtf8("مدينون"));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
}

} // namespace
