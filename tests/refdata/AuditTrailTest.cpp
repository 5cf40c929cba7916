// The audit viewers over a real company database: the search of a period
// with each filter, typed texts that never change the statement, the copy of
// a row into the filters, the print and the export; the view of one
// operation by its serial.
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Grid.h"
#include "refdata/TraceOp.h"
#include "refdata/TraceSEQ.h"
#include "refdata/core/AuditTrail.h"
#include "shell/ReportWindow.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>

#include <memory>

namespace {

// Exercises two viewers of the traceop table against the same five seeded rows, so expected
// results are written as literal rows. A test opens a form, sets its inputs, calls its click
// handlers directly and compares the grid through listed(). The forms are reached through the
// pointers TraceOp and TraceSEQ, which TearDown clears before the base fixture ends. Messages
// shown to the clerk collect in boxes, and several tests check that it stayed empty. A new seeded
// row or a changed date alters the expected lists in most of the tests.
class AuditTrailTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("atr")); }

    // The table is reset and filled before the base SetUp runs. Rows 2 and 3 lie two seconds apart
    // across midnight, so a period ending on 2 March must take the first and leave the second. Row
    // 1 has its workstation in mixed case to show the lower-casing.
    void SetUp() override
    {
        db->reset();
        // The usersign values AH and SA are what traceop keeps in OpID; the user names appear only
        // in the form's operator list.
        exec(QString::fromUtf8("insert into login (userid, username, usersign, userlevel) values"
                               " ('0001', 'أحمد', 'AH', 4), ('0002', 'سالم', 'SA', 1)"));
        // Rows 1, 2 and 4 are of one operation (serial 7); row 2 is written at
        // the last second of its day.
        exec(QString::fromUtf8(
            "insert into traceop (sn, OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, usn) values"
            " (1, 'AH', '2026-03-01', '09:00:00', 'تعديل العميل', 'فاتورة 5', 'PC-One', 'm1', 'a', '1', 7),"
            " (2, 'SA', '2026-03-02', '23:59:59', 'حذف', 'خصم 100%', 'pc-two', 'm2', 'b', '1', 7),"
            " (3, 'AH', '2026-03-03', '00:00:01', 'اضافة', 'x', 'pc-one', '', '', '1', 0),"
            " (4, 'AH', '2026-03-02', '10:00:00', 'تعديل المزود', 'abc', 'pc-two', 'm4', 'd', '1', 7),"
            " (5, 'SA', '2026-03-02', '11:00:00', 'تعديل', 'other', 'pc-three', '', '', '1', 9)"));
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(TraceOp, TraceSEQ);
        FormTest::TearDown();
    }

    // The operators and serials of the listed rows, in grid order.
    static QStringList listed(const vui::Grid* grid)
    {
        // Taking the grid as a parameter lets both viewers share this check, as each has opid and
        // details columns.
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->value(r, "opid").toString() + "/" + grid->value(r, "details").toString();
        return out;
    }

    // The dates are set after opening because showing the form puts today in both. The search
    // itself is left to the caller, so the grid can still be checked before it.
    TTraceOp* openSearch(const QDate& from, const QDate& to)
    {
        TTraceOp* f = open(TraceOp);
        f->DT1->setDate(from);
        f->DT2->setDate(to);
        return f;
    }
};

// Row 1 falls on the first day, rows 2, 4 and 5 on the second, and row 3 on the third.
const QDate kDay1(2026, 3, 1), kDay2(2026, 3, 2), kDay3(2026, 3, 3);

TEST_F(AuditTrailTest, ShowingOffersOperatorsAndTheServiceOperationsAndSetsToday)
{
    TTraceOp* f = open(TraceOp);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("متابعة حركة المشغلين"));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join("|").toStdString();
    EXPECT_EQ(f->CB1->count(), 2);
    EXPECT_EQ(f->CB11->count(), 2);
    // Picking a name in CB1 must move CB11 to the same operator's sign, the value the rows are
    // stored under.
    f->CB1->setCurrentIndex(f->CB1->findText(QStringLiteral("سالم")));
    EXPECT_EQ(f->CB11->currentText(), "SA");
    // The count and both end entries are pinned, so an operation added to or dropped from the list
    // fails here.
    EXPECT_EQ(f->Edit1->count(), 32);
    EXPECT_EQ(f->Edit1->itemText(0), QStringLiteral("تعديل العميل"));
    EXPECT_EQ(f->Edit1->itemText(31), QStringLiteral("تعديل تخفيض عملة بيع"));
    // Today comes from the server's clock, not from the machine running the form.
    EXPECT_EQ(f->DT1->date(), MF->GetServerDateTime().date());
    EXPECT_EQ(f->DT2->date(), MF->GetServerDateTime().date());
}

TEST_F(AuditTrailTest, SearchByPeriodOperatorTextAndWorkstation)
{
    TTraceOp* f = openSearch(kDay1, kDay2);

    // Whole days at both ends, in the order of writing.
    f->btnShowClick();
    // Order follows sn, not the time: row 2 at 23:59:59 comes before row 4 at 10:00:00 of the same
    // day. Row 3, one second into 3 March, is left out.
    const QStringList all{QString::fromUtf8("AH/فاتورة 5"), QString::fromUtf8("SA/خصم 100%"), "AH/abc", "SA/other"};
    EXPECT_EQ(listed(f->DBGrid1), all);
    // The workstation shows in lower case.
    EXPECT_EQ(f->DBGrid1->value(0, "pc").toString(), "pc-one");

    // A period that ends before it begins lists nothing.
    f->DT1->setDate(kDay3);
    f->btnShowClick();
    EXPECT_TRUE(f->DBGrid1->isEmpty());
    f->DT1->setDate(kDay1);

    // Each case fills one input, ticks one box and names the rows that must remain; what labels a
    // failure.
    struct Case {
        const char* what;
        QCheckBox* check;
        std::function<void()> fill;
        QStringList expected;
    };
    // Text filters match part of a value: the operation text finds rows 1, 4 and 5, and "%" finds
    // the row whose details end in it. The workstation is compared whole, which is why its empty
    // case differs from that of the details.
    const std::vector<Case> cases{
        {"operator", f->chkOperator, [f] { f->CB1->setCurrentIndex(f->CB1->findText(QStringLiteral("سالم"))); },
         {QString::fromUtf8("SA/خصم 100%"), "SA/other"}},
        {"operation", f->chkOperation, [f] { f->Edit1->setCurrentText(QStringLiteral("تعديل")); },
         {QString::fromUtf8("AH/فاتورة 5"), "AH/abc", "SA/other"}},
        {"details", f->chkDetails, [f] { f->Edit2->setText(QStringLiteral("فاتورة")); },
         {QString::fromUtf8("AH/فاتورة 5")}},
        {"more1", f->chkMore1, [f] { f->Edit3->setText("m4"); }, {"AH/abc"}},
        {"more2", f->chkMore2, [f] { f->Edit4->setText("b"); }, {QString::fromUtf8("SA/خصم 100%")}},
        {"workstation", f->chkPC, [f] { f->cbb1->setCurrentText("pc-two"); },
         {QString::fromUtf8("SA/خصم 100%"), "AH/abc"}},
        // A typed '%' is a character to find, not a wildcard.
        {"percent sign", f->chkDetails, [f] { f->Edit2->setText("%"); }, {QString::fromUtf8("SA/خصم 100%")}},
        // An empty text filter matches every row; an empty workstation only empty ones.
        {"empty details", f->chkDetails, [f] { f->Edit2->clear(); }, all},
        {"empty workstation", f->chkPC, [f] { f->cbb1->setCurrentText(QString()); }, {}},
    };
    f->btnShowClick();
    for (const Case& c : cases) {
        // Inputs keep their text from earlier cases, so clearing the boxes is what isolates each
        // case.
        for (QCheckBox* box : {f->chkOperator, f->chkOperation, f->chkDetails, f->chkMore1, f->chkMore2, f->chkPC})
            box->setChecked(false);
        c.fill();
        c.check->setChecked(true);
        f->btnShowClick();
        EXPECT_EQ(listed(f->DBGrid1), c.expected) << c.what;
    }

    // A filter applies only while its box is ticked.
    for (QCheckBox* box : {f->chkOperator, f->chkOperation, f->chkDetails, f->chkMore1, f->chkMore2, f->chkPC})
        box->setChecked(false);
    f->Edit2->setText(QStringLiteral("no such text"));
    f->btnShowClick();
    // Edit2 holds a text found in no row, yet the four rows of the period stay because its box is
    // clear.
    EXPECT_EQ(f->DBGrid1->rowCount(), 4);

    // Filters combine.
    f->chkOperator->setChecked(true);
    f->CB1->setCurrentIndex(f->CB1->findText(QStringLiteral("أحمد")));
    f->chkPC->setChecked(true);
    f->cbb1->setCurrentText("pc-two");
    f->btnShowClick();
    // AH wrote rows 1 and 4 of this period and pc-two holds rows 2 and 4, so only row 4 meets both
    // conditions.
    EXPECT_EQ(listed(f->DBGrid1), QStringList{"AH/abc"});
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(AuditTrailTest, TypedSqlIsLookedForAsTextAndFindsNothing)
{
    TTraceOp* f = openSearch(kDay1, kDay3);
    // Each text would close a quoted literal, or escape its closing quote, if it were pasted into
    // the statement.
    const QStringList attacks{"' or '1'='1", "x' or 1=1 -- ", "'); delete from traceop; --", "\\' or 1=1 #"};
    for (const QString& attack : attacks) {
        for (QCheckBox* box : {f->chkOperator, f->chkDetails, f->chkPC}) {
            // Exactly one box is ticked per search; otherwise an empty result from one filter
            // could hide a match let through by another.
            for (QCheckBox* other : {f->chkOperator, f->chkDetails, f->chkPC})
                other->setChecked(other == box);
            f->CB11->setCurrentText(attack);
            f->Edit2->setText(attack);
            f->cbb1->setCurrentText(attack);
            f->btnShowClick();
            EXPECT_TRUE(f->DBGrid1->isEmpty()) << attack.toStdString() << " in " << box->text().toStdString();
        }
    }
    EXPECT_TRUE(boxes->texts().isEmpty());
    // The count covers the whole table, so it shows that the typed delete did not run.
    EXPECT_EQ(count("select count(*) from traceop"), 5);

    // The routine under the form binds every value too.
    vdb::Query q(MF->MyConnection1);
    audittrail::Filter filter;
    filter.from = kDay1;
    filter.to = kDay3;
    // Between single quotes this text would read '' or ''='', a condition true for any row.
    filter.operation = QStringLiteral("' or ''='");
    audittrail::openSearch(q, filter);
    EXPECT_TRUE(q.isEmpty());
}

TEST_F(AuditTrailTest, DoubleClickCopiesTheRowIntoTheFilters)
{
    TTraceOp* f = openSearch(kDay1, kDay2);
    f->btnShowClick();
    // Row 4 has a different value in each copied column, so a value landing in the wrong input is
    // noticed.
    vtest::pickRow(f->DBGrid1, "details", "abc");
    f->DBGrid1DblClick();
    EXPECT_EQ(f->Edit1->currentText(), QStringLiteral("تعديل المزود"));
    EXPECT_EQ(f->Edit2->text(), "abc");
    EXPECT_EQ(f->Edit3->text(), "m4");
    EXPECT_EQ(f->Edit4->text(), "d");
    EXPECT_EQ(f->cbb1->currentText(), "pc-two");
    // Copying fills the inputs but ticks nothing, so the next search stays unfiltered until the
    // clerk chooses a box.
    EXPECT_FALSE(f->chkDetails->isChecked());
    // Ready as filters: ticking one finds the row again.
    f->chkMore1->setChecked(true);
    f->btnShowClick();
    EXPECT_EQ(listed(f->DBGrid1), QStringList{"AH/abc"});
}

TEST_F(AuditTrailTest, PrintAndExportTheListedRows)
{
    MF->PrnOfficeName = QStringLiteral("شركة السفر");
    // A one-day period lists row 1 alone, which gives the workbook a single data row.
    TTraceOp* f = openSearch(kDay1, kDay1);
    // Nothing to export before anything is listed.
    f->Export1Click();
    EXPECT_TRUE(f->lastExport.path.isEmpty());
    f->btnShowClick();
    {
        // The recorder lives only for this block and takes the printed output, whose PDF is then
        // read back.
        vrep::OutputRecorder printed;
        f->Print1Click();
        ASSERT_EQ(printed.outputs().size(), 1);
        EXPECT_EQ(printed.outputs()[0].title, QStringLiteral("متابعة حركة المشغلين"));
        // Spaces are removed on both sides and the expected text is brought to compatibility form,
        // so neither spacing nor Arabic presentation forms decide the match.
        const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
        for (const QString& expected : {QStringLiteral("شركة السفر"), QStringLiteral("فاتورة5"),
                                        QStringLiteral("01/03/2026"), QStringLiteral("صفحة1")})
            EXPECT_TRUE(text.contains(vtest::withoutSpaces(expected.normalized(QString::NormalizationForm_KC))))
                << expected.toStdString();
    }
    // The test mode of QStandardPaths is process-wide, so it is switched off as soon as the export
    // returns.
    QStandardPaths::setTestModeEnabled(true);
    f->Export1Click();
    QStandardPaths::setTestModeEnabled(false);
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    // The clerk is told where the workbook went.
    EXPECT_TRUE(boxes->texts().contains(reportui::exportSavedText(f->lastExport.path))) << boxes->texts().join(" / ").toStdString();
    // The sheet is read into memory first, so the file can be removed before the checks and is not
    // left behind when one fails.
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.name, "Sheet1");
    // Cells count from 1: headings sit in row 5, so "Opid" is cell (5, 1), and data starts in row
    // 6.
    const QStringList headings{"Opid", "xdate", "xtime", "PC", "details", "operation", "more1", "more2"};
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(sheet.cell(5, c + 1).text, headings[c]);
    EXPECT_EQ(sheet.cell(6, 1).text, "AH");
    EXPECT_EQ(sheet.cell(6, 2).text, "01/03/2026");
    EXPECT_EQ(sheet.cell(6, 4).text, "pc-one");
    EXPECT_EQ(sheet.cell(6, 5).text, QStringLiteral("فاتورة 5"));
    EXPECT_EQ(sheet.cell(6, 6).text, QStringLiteral("تعديل العميل"));
    EXPECT_TRUE(sheet.cell(7, 1).isEmpty());
}

TEST_F(AuditTrailTest, DisplaySEQListsOneOperationInWritingOrder)
{
    // A plain widget stands as owner so that the test can destroy it and watch the form go too.
    auto owner = std::make_unique<QWidget>();
    // A serial of 0 opens nothing.
    EXPECT_EQ(TTraceSEQ::openFor(owner.get(), 0), nullptr);
    EXPECT_FALSE(TraceSEQ);

    TTraceSEQ* f = TTraceSEQ::openFor(owner.get(), 7);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(TraceSEQ.data(), f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("تتبع حركة عملية..."));
    // No period applies here: serial 7 gathers rows 1, 2 and 4 over two days, again by sn.
    EXPECT_EQ(listed(f->DBGrid1), (QStringList{QString::fromUtf8("AH/فاتورة 5"), QString::fromUtf8("SA/خصم 100%"),
                                               "AH/abc"}));
    // 0 leaves the rows of the last operation.
    f->DisplaySEQ(0);
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);
    f->DisplaySEQ(9);
    EXPECT_EQ(listed(f->DBGrid1), QStringList{"SA/other"});
    // An unknown serial empties the grid, unlike 0, which returns without touching it.
    f->DisplaySEQ(12345);
    EXPECT_TRUE(f->DBGrid1->isEmpty());

    // Closing hides it; it goes with its owner.
    f->Close();
    // The pointer must still be set after closing; only destroying the owner may clear it.
    EXPECT_FALSE(vtest::freed(TraceSEQ));
    owner.reset();
    EXPECT_TRUE(vtest::freed(TraceSEQ));
}

} // namespace
