// The windows of the general ledger's reports and checks over the small
// book of support/LedgerBook, driven through their handlers: the trial
// balance (refusal, totals and their colours, the account ledger opened on a
// row, the print), the balance sheet, the unbalanced entries and the
// journal entry opened from them, the movement lists, and the consistency
// checks writing their log files.
#include "ledger/Acc_Move.h"
#include "ledger/Analysis_Acc_Move.h"
#include "ledger/Balance_Sheet.h"
#include "ledger/DoubleCheck3.h"
#include "ledger/DoubleCheck4.h"
#include "ledger/GLEntry.h"
#include "ledger/Monthly_Entity_Move.h"
#include "ledger/Search_EntryMoney.h"
#include "ledger/TrialBalance.h"
#include "ledger/UnBalanceEntity.h"
#include "ledger/Year_Entity_Move.h"
#include "platform/clock/Clock.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/LedgerBook.h"
#include "support/PdfText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>

namespace {

// Runs ledger windows against one test database and compares what their grids, boxes and PDFs show
// with figures worked out beforehand. The suite fills the book once and the tests share it, so a
// test that adds rows has to take them out again. A typical test opens a window, sets its filters,
// calls the click handler directly and reads the widgets as soon as it returns. Windows are
// reached through global pointers that read null once the window is deleted, which is how tests
// tell whether a handler opened something. Message boxes are collected in boxes and checked as
// text.
QColor base(const QLineEdit* box) { return box->palette().color(QPalette::Base); }
// Lime marks totals that agree and red marks those that differ. Both are compared with the box's
// Base colour, so the handlers must set the palette for the checks to see it.
const QColor kLime(0, 255, 0), kRed(255, 0, 0);

// Fixture for the report windows: the database and its book last for the whole suite, while the
// settings on MF and the open windows are renewed around each test.
class LedgerReportFormsTest : public vtest::FormTest {
protected:
    // startSuite comes first because the statements after it need the suite's database. INSERT
    // IGNORE leaves a currency that is already there as it is. LYD has to be listed, since
    // findText would otherwise give -1 and the tests would run with no currency chosen.
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("lrepf"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn) VALUES ('LYD', 1), ('USD', 2)"));
        vtest::buildLedgerBook(db->name());
    }
    void SetUp() override
    {
        MF->GenxCurr = QStringLiteral("LYD");
        // Three decimals here match the expected texts, such as 1,500.000; another format would
        // call for other strings in the tests.
        MF->GenDecimalplaces = QStringLiteral("0.000");
        MF->GenClientCode = QStringLiteral("113");
        MF->GenVendorCode = QStringLiteral("211");
        FormTest::SetUp();
    }
    // Windows still open are deleted before the base class tears down, so the next test starts
    // with null pointers and fresh filters.
    void TearDown() override
    {
        deleteForms(TrialBalance, Balance_Sheet, UnBalanceEntity, Acc_Move, Monthly_Entity_Move, Year_Entity_Move,
                    Search_EntryMoney, DoubleCheck3, DoubleCheck4);
        // These two are opened by a double click in another window. Left alive, the ledger window
        // would fail the isNull check with which the double-click test begins.
        deleteForms(Analysis_Acc_Move, GLEntry);
        FormTest::TearDown();
    }
};

// Runs the same window three ways: without a currency, over February where the sides agree, and up
// to the end of March where they don't. The March result is the one printed.
TEST_F(LedgerReportFormsTest, TrialBalanceAsksForACurrencyThenShowsItsTotals)
{
    TTrialBalance* f = open(TrialBalance);
    f->B1Click();
    // The whole list is compared, so a second message would fail as well; the empty grid then
    // shows that the refusal stopped the run.
    EXPECT_EQ(boxes->texts(), QStringList{"يجب تحديد عملة الحساب"});
    EXPECT_EQ(f->DBGrid2->rowCount(), 0);

    f->cbbCurr->setCurrentIndex(f->cbbCurr->findText(QStringLiteral("LYD")));
    f->se1->setValue(4);
    f->dtp1->setDate(QDate(2025, 2, 1));
    f->dtp2->setDate(QDate(2025, 2, 28));
    f->B1Click();
    EXPECT_EQ(f->DBGrid2->rowCount(), 5);
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_EQ(f->DBGrid2->text(0, QStringLiteral("Accno")), QStringLiteral("111001"));
    EXPECT_EQ(f->DBGrid2->text(0, QStringLiteral("PrevMadeen")), QStringLiteral("1,000.000"));
    EXPECT_EQ(f->DBGrid2->text(0, QStringLiteral("BalMa")), QStringLiteral("900.000"));
    EXPECT_EQ(f->edt1->text(), QStringLiteral("1,500.000"));
    EXPECT_EQ(f->edt2->text(), QStringLiteral("1,500.000"));
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("700.000"));
    EXPECT_EQ(f->Edit5->text(), QStringLiteral("1,100.000"));
    for (const QLineEdit* box : {f->Edit1, f->Edit2, f->Edit3, f->Edit5, f->edt1, f->edt2})
        EXPECT_EQ(base(box), kLime) << box->objectName().toStdString();

    // With March the unbalanced entry shows: debit and credit disagree.
    f->dtp2->setDate(QDate(2025, 3, 31));
    // Only the end date moved. Debit grows from 700.000 by 250.500 to 950.500 while credit reaches
    // 950.000, so Edit1 and Edit2 turn red; edt1 stays lime.
    f->B1Click();
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("950.500"));
    EXPECT_EQ(f->Edit2->text(), QStringLiteral("950.000"));
    EXPECT_EQ(base(f->Edit1), kRed);
    EXPECT_EQ(base(f->Edit2), kRed);
    EXPECT_EQ(base(f->edt1), kLime);

    // Printed late in the evening, when the server's clock (two hours on)
    // has passed midnight: the date and the time printed are one reading of
    // the workstation's clock.
    vclock::setOverride(QDateTime(QDate(2026, 12, 13), QTime(22, 0), Qt::UTC));
    // Read while the override is still in force, so that it can be compared with the print after
    // the clock is released.
    const QDateTime now = vclock::nowLocal();
    vrep::OutputRecorder printed;
    f->B3Click();
    // Released before the ASSERT below: a failed ASSERT leaves the test at once and would keep the
    // clock pinned for the tests that follow.
    vclock::clearOverride();
    ASSERT_EQ(printed.outputs().size(), 1);
    // Spaces are taken out of the PDF's text, so an expected phrase that contains spaces must lose
    // them too before it is looked for.
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(now.toString(QStringLiteral("dd/MM/yyyy")))) << text.toStdString();
    EXPECT_TRUE(text.contains(now.toString(QStringLiteral("hh:mm:ss")))) << text.toStdString();
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("ميزان المراجعة بالمجاميع والارصدة"))));
    EXPECT_TRUE(text.contains(QStringLiteral("950.500")));
    EXPECT_TRUE(text.contains(QStringLiteral("2025/03/31")));
}

TEST_F(LedgerReportFormsTest, TheLevelBoxGoesAsDeepAsTheChart)
{
    // The book's chart has four levels: the box offers five as it always did.
    TTrialBalance* f = open(TrialBalance);
    EXPECT_EQ(f->se1->maximum(), 5);
    // The window is deleted so that the next open builds it anew and sets the box's maximum from
    // the changed chart.
    deleteForms(TrialBalance);
    // A chart of six levels: its posting accounts can be listed.
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                        "('11300101', 'فرع', 5, 'LYD'), ('1130010101', 'فرع الفرع', 6, 'LYD')"));
    f = open(TrialBalance);
    EXPECT_EQ(f->se1->maximum(), 6);
    // Puts the shared chart back to four levels for the tests that follow. The check above is an
    // EXPECT, so this still runs when it fails.
    exec(QStringLiteral("DELETE FROM acclist WHERE ano IN ('11300101', '1130010101')"));
}

// Checks what the double click hands over: the account of the current row, its name, the currency
// and the end date.
TEST_F(LedgerReportFormsTest, DoubleClickOpensTheAccountLedgerOnTheRow)
{
    TTrialBalance* f = open(TrialBalance);
    f->DBGrid2DblClick();  // an empty grid opens nothing
    EXPECT_TRUE(Analysis_Acc_Move.isNull());

    f->cbbCurr->setEditText(QStringLiteral("LYD"));
    f->se1->setValue(4);
    f->dtp1->setDate(QDate(2025, 2, 1));
    f->dtp2->setDate(QDate(2025, 2, 28));
    f->B1Click();
    // Rows count from 0, so this is the second account, 113001; row 0 holds 111001.
    f->DBGrid2->setCurrentRow(1);
    f->DBGrid2DblClick();
    ASSERT_FALSE(Analysis_Acc_Move.isNull());
    EXPECT_EQ(Analysis_Acc_Move->E1->text(), QStringLiteral("113001"));
    EXPECT_EQ(Analysis_Acc_Move->Edit4->text(), QStringLiteral("شركة النخيل"));
    // The ledger starts on 1 January although the trial balance started on 1 February; the end
    // date is carried over unchanged.
    EXPECT_EQ(Analysis_Acc_Move->DTP1->date(), QDate(2025, 1, 1));
    EXPECT_EQ(Analysis_Acc_Move->DTP2->date(), QDate(2025, 2, 28));
    EXPECT_EQ(Analysis_Acc_Move->cbb2->currentText(), QStringLiteral("LYD"));
    // Shown, not run.
    EXPECT_TRUE(Analysis_Acc_Move->ledger().lines.isEmpty());
}

// The figures tie in with the February trial balance: 1,500 + 700 + 485 = 2,685 and 1,100 + 485 =
// 1,585, where 485 is the balance shown for account 211.
TEST_F(LedgerReportFormsTest, BalanceSheetTotals)
{
    TBalance_Sheet* f = open(Balance_Sheet);
    f->DTP1->setDate(QDate(2025, 1, 1));
    f->DTP2->setDate(QDate(2025, 2, 28));
    f->B1Click();
    EXPECT_EQ(f->DBGrid2->rowCount(), 5);
    EXPECT_EQ(f->DBGrid2->text(2, QStringLiteral("ano")), QStringLiteral("211"));
    EXPECT_EQ(f->DBGrid2->text(2, QStringLiteral("BalanceDa")), QStringLiteral("485.000"));
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("2,685.000"));
    EXPECT_EQ(f->Edit3->text(), QStringLiteral("1,585.000"));
    EXPECT_EQ(base(f->Edit1), kLime);
    EXPECT_EQ(base(f->Edit5), kLime);
    vrep::OutputRecorder printed;
    f->B3Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_TRUE(vtest::pdfText(printed.outputs()[0].pdfPath).contains(QStringLiteral("2,685.000")));
}

// Goes through two modes of the window: an entry whose sides differ, which a double click opens,
// and a receipt that has no entry to open.
TEST_F(LedgerReportFormsTest, UnbalancedEntriesAndTheEntryOpenedFromThem)
{
    TUnBalanceEntity* f = open(UnBalanceEntity);
    EXPECT_TRUE(f->cbb2->currentText().isEmpty());
    f->B1Click();  // no mode: nothing
    EXPECT_EQ(f->DBGrid2->rowCount(), 0);

    f->rb1->setChecked(true);
    f->cbb2->setCurrentIndex(f->cbb2->findText(QStringLiteral("LYD")));
    f->CheckBox1->setChecked(false);
    f->B1Click();
    ASSERT_EQ(f->DBGrid2->rowCount(), 1);
    // The sign is credit less debit, so an entry with 0.500 too much debit shows as negative.
    EXPECT_EQ(f->DBGrid2->text(0, QStringLiteral("diff")), QStringLiteral("-0.500"));
    EXPECT_EQ(f->DBGrid2->gridModel()->columnIndex(QStringLiteral("Daeen")), 4);

    f->DBGrid2DblClick();
    ASSERT_FALSE(GLEntry.isNull());
    EXPECT_EQ(GLEntry->E1->text(), QStringLiteral("1"));
    EXPECT_EQ(GLEntry->E8->date(), QDate(2025, 3, 1));

    // Receipts without an entry: the one saved without a serial; no entry to open.
    delete GLEntry.data();
    f->rb3->setChecked(true);
    f->DTP1->setDate(QDate(2025, 1, 1));
    f->DTP2->setDate(QDate(2025, 12, 31));
    f->B1Click();
    ASSERT_EQ(f->DBGrid2->rowCount(), 1);
    EXPECT_EQ(f->DBGrid2->text(0, QStringLiteral("receiptNo")), QStringLiteral("2"));
    f->DBGrid2DblClick();
    EXPECT_TRUE(GLEntry.isNull());
}

// The windows' totals build on each other: 1,500 before February, 1,185 in February, 250.500 in
// March and 20 in April make the year's 2,955.500.
TEST_F(LedgerReportFormsTest, MovementWindows)
{
    TAcc_Move* m = open(Acc_Move);
    m->DTP1->setDate(QDate(2025, 2, 1));
    m->DTP2->setDate(QDate(2025, 2, 28));
    m->B1Click();
    EXPECT_EQ(m->DBGrid2->rowCount(), 6);
    EXPECT_EQ(m->Edit1->text(), QStringLiteral("1,185.000"));
    // A zero difference is written without a leading zero, and the side label then reads credit.
    // In the year window below, a difference of -0.500 gives debit.
    EXPECT_EQ(m->Edit3->text(), QStringLiteral(".000"));
    EXPECT_EQ(m->lblSide->text(), QStringLiteral("دائن"));
    EXPECT_EQ(base(m->Edit3), kLime);
    EXPECT_TRUE(m->DBGrid2->isColumnHidden(m->DBGrid2->gridModel()->columnIndex(QStringLiteral("xrate"))));

    TMonthly_Entity_Move* d = open(Monthly_Entity_Move);
    d->B1Click();
    EXPECT_EQ(boxes->texts(), QStringList{"يجب تحديد الشهر"});
    // The list counts from 0, so index 3 is the fourth month.
    d->CB1->setCurrentIndex(3);  // April
    d->SE2->setValue(2025);
    d->B1Click();
    EXPECT_EQ(d->DBGrid2->rowCount(), 1);
    EXPECT_EQ(d->Edit1->text(), QStringLiteral("20.000"));
    EXPECT_EQ(d->Edit2->text(), QStringLiteral("20.000"));
    vrep::OutputRecorder printed;
    d->B3Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_TRUE(vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath))
                    .contains(vtest::withoutSpaces(QStringLiteral("دفتر اليومية عن شهر ابريل"))));

    TYear_Entity_Move* y = open(Year_Entity_Move);
    y->SE2->setValue(2025);
    y->B1Click();
    EXPECT_EQ(y->DBGrid2->rowCount(), 14);
    EXPECT_EQ(y->Edit3->text(), QStringLiteral("-0.500"));
    // The totals take the grid's format: grouped by thousands.
    EXPECT_EQ(y->DBGrid2->text(0, QStringLiteral("Madeen")), QStringLiteral("1,000.000"));
    EXPECT_EQ(y->Edit1->text(), QStringLiteral("2,955.500"));
    EXPECT_EQ(y->lblSide->text(), QStringLiteral("مدين"));

    TSearch_EntryMoney* s = open(Search_EntryMoney);
    vtest::type(s->E1, QStringLiteral("250.5"));
    s->BitBtn3Click();  // no comparison chosen
    EXPECT_EQ(s->DBGrid1->rowCount(), 0);
    // The amount alone finds nothing; a comparison must be chosen first. With this one, 250.5
    // matches a single line, the debit side of the March entry.
    s->rb3->setChecked(true);
    s->BitBtn3Click();
    ASSERT_EQ(s->DBGrid1->rowCount(), 1);
    EXPECT_EQ(s->DBGrid1->text(0, QStringLiteral("AccNo")), QStringLiteral("113002"));
}

// Runs three checks in two windows and reads the closing message of each; for the check that finds
// something, the log's exact bytes are compared too.
TEST_F(LedgerReportFormsTest, ConsistencyChecksWriteTheirLogFiles)
{
    QTemporaryDir desk;
    TDoubleCheck4* f = open(DoubleCheck4);
    // Set before the handlers run, so that the logs land in the temporary folder, which is removed
    // when the test ends.
    f->folderOverride = desk.path();
    f->DTP1->setDate(QDate(2025, 1, 1));
    f->DTP2->setDate(QDate(2025, 12, 31));
    f->BitBtn5Click();
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].startsWith(QStringLiteral("Finish!!! \n\rFound 1 Missing Service check log file")));
    EXPECT_TRUE(f->lastLog.startsWith(desk.path() + QStringLiteral("/VantoroDC/ServiceVendorDC")));
    QFile log(f->lastLog);
    // Opened without the Text flag, so line ends are not translated and the \r\n expected below is
    // compared as written.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("Date 12/01/2025 Doc No= T2 Status: NW Vendor GL is = 211001 TO Vendor 1\r\n"));

    // Emptied so that value(0) is the next check's message. On an empty list value(0) gives an
    // empty string, so a missing message fails the check instead of reading out of range.
    boxes->clear();
    f->B1Click();
    EXPECT_TRUE(boxes->texts().value(0).contains(QStringLiteral("Found 0 Missing receipt check log file")));

    TDoubleCheck3* g = open(DoubleCheck3);
    g->folderOverride = desk.path();
    g->DTP1->setDate(QDate(2025, 1, 1));
    g->DTP2->setDate(QDate(2025, 12, 31));
    boxes->clear();
    g->BitBtn1Click();
    EXPECT_TRUE(boxes->texts().value(0).contains(QStringLiteral("Found 0 Missing Service check log file")));
    EXPECT_TRUE(g->lastLog.contains(QStringLiteral("/VantoroDC/ServiceDC")));
}

TEST_F(LedgerReportFormsTest, MenuItemsOpenTheirWindows)
{
    const struct {
        const char* item;
        // A function rather than a pointer: the window doesn't exist yet when the table is built,
        // so its pointer must be read after the trigger.
        std::function<QWidget*()> form;
        const char* caption;
    } cases[] = {
        {"l1", [] { return TrialBalance.data(); }, "التقارير/ميزان المراجعة بالمجاميع والارصدة"},
        {"AC8", [] { return Balance_Sheet.data(); }, "ميزان المراجعة"},
        {"r5", [] { return UnBalanceEntity.data(); }, "قيود غير متوازنة"},
        {"N19", [] { return Acc_Move.data(); }, "حركة القيود"},
        {"N53", [] { return Monthly_Entity_Move.data(); }, "دفتر اليومية"},
        {"N46", [] { return Year_Entity_Move.data(); }, "كل القيود خلال السنة"},
        {"N57", [] { return Search_EntryMoney.data(); }, "بحث عن قيد حسب القيمة المالية"},
        {"V9", [] { return DoubleCheck3.data(); }, "Double Check"},
        {"DoubleCheck21", [] { return DoubleCheck4.data(); }, "DoubleCheck4"},
    };
    for (const auto& c : cases) {
        auto* item = MF->findChild<QAction*>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        // A disabled action ignores trigger(), so the item is enabled first, whatever state the
        // menu left it in.
        item->setEnabled(true);
        item->trigger();
        ASSERT_NE(c.form(), nullptr) << c.item;
        EXPECT_EQ(c.form()->windowTitle(), QString::fromUtf8(c.caption)) << c.item;
    }
}

} // namespace
