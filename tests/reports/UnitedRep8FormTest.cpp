// The staff sales report: each operator lists, prints and exports only the
// services recorded under the operator's own sign, whatever the filters;
// the print carries no sums; the export has 35 columns; the currency lists
// are fixed; the grid shows 30 columns, one row chosen at a time; the
// customer search hands its pick to this window; the delete needs the
// delete right; the batch posting below level 3 shows nothing; the import
// button runs the hook it is given.
#include "reports/UnitedRep8.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "tests/reports/ServicesFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {

class UnitedRep8FormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("unitedrep8"));
        for (const QString& sql : vtest::reportReferenceRows())
            exec(sql);
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
        MF->OperatorLevel = 3;
        MF->GenDeleteRecord = false;
        MF->GenUserSign = QStringLiteral("AB");
        // Two services of "AB", one of "XY" on the same day and ticket kind.
        for (int sn : {1, 2, 3}) {
            vtest::ReportService s = vtest::workedReportService(sn);
            s.sign = sn == 3 ? QStringLiteral("XY") : QStringLiteral("AB");
            for (const QString& sql : vtest::reportServiceRows(s))
                exec(sql);
        }
    }
    void TearDown() override
    {
        deleteForms(UnitedRep8, Search_Agency);
        MF->GenUserSign = QStringLiteral("AH");
        FormTest::TearDown();
    }
    static TUnitedRep8* listed()
    {
        for (const char* item : {"AA4", "N66"})
            MF->setMenuItemEnabled(QLatin1String(item), true);
        MF->MenuItemClick(QStringLiteral("N66"));
        TUnitedRep8* f = UnitedRep8;
        EXPECT_NE(f, nullptr);
        f->DTP1->setDate(QDate(2025, 3, 1));
        f->DTP2->setDate(QDate(2025, 3, 31));
        f->B1Click();
        return f;
    }
    static QList<qint64> sns(const TUnitedRep8* f)
    {
        QList<qint64> out;
        for (const reports::ServiceRow& r : f->rows())
            out << r.sn;
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(UnitedRep8FormTest, EachOperatorListsPrintsAndExportsOnlyTheOwnServices)
{
    const struct {
        const char* sign;
        QList<qint64> own;
    } operators[] = {{"AB", {1, 2}}, {"XY", {3}}};
    for (const auto& op : operators) {
        MF->GenUserSign = QLatin1String(op.sign);
        TUnitedRep8* f = listed();
        EXPECT_EQ(sns(f), op.own) << op.sign;
        // The sign is not a filter the operator can widen: every sign ticked
        // in no list, the other filters ticked, still only the own services.
        f->CheckBox3->setChecked(true);
        f->Edit1->setText(QStringLiteral("148"));
        f->B1Click();
        EXPECT_EQ(sns(f), op.own) << op.sign;
        f->DBGrid1TitleClick(7);
        EXPECT_EQ(sns(f), op.own) << op.sign;

        const QString printed = vtest::previewedText([f] { f->BitBtn2Click(); });
        EXPECT_EQ(printed.count(QStringLiteral("1480000000003")), op.own.contains(3) ? 1 : 0) << op.sign;
        EXPECT_EQ(printed.count(QStringLiteral("1480000000001")), op.own.contains(1) ? 1 : 0) << op.sign;
        EXPECT_TRUE(printed.contains(QStringLiteral("Date")));
        // No sums.
        EXPECT_FALSE(printed.contains(vtest::withoutSpaces(QStringLiteral("صافي الايراد")))) << printed.toStdString();

        f->ExporttoExcel1Click();
        ASSERT_EQ(f->lastExport.rows, op.own.size());
        const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
        QFile::remove(f->lastExport.path);
        EXPECT_EQ(sheet.columnCount(), 35);
        for (int row = 6; row < 6 + op.own.size(); ++row)
            EXPECT_EQ(sheet.cell(row, 27).valueText(), QLatin1String(op.sign)) << row;
        deleteForms(UnitedRep8);
    }
}

// An operator with no sales of his own (the administrator) is told why the
// report stays empty; one with sales is told nothing.
TEST_F(UnitedRep8FormTest, AnEmptyReportSaysWhoseSalesItReads)
{
    const struct {
        const char* sign;
        QStringList told;
    } operators[] = {
        {"AD", {QStringLiteral("لا توجد خدمات مسجلة برمز الموظف \"AD\" خلال هذه الفترة، فهذا التقرير يعرض مبيعات "
                               "المستخدم الحالي وحده")}},
        {"AB", {}},
    };
    for (const auto& op : operators) {
        SCOPED_TRACE(op.sign);
        MF->GenUserSign = QLatin1String(op.sign);
        boxes->clear();
        TUnitedRep8* f = listed();
        EXPECT_EQ(f->rows().isEmpty(), !op.told.isEmpty());
        EXPECT_EQ(boxes->texts(), op.told);
        deleteForms(UnitedRep8);
    }
}

TEST_F(UnitedRep8FormTest, ItsOwnListsGridAndMenu)
{
    TUnitedRep8* f = listed();
    const QStringList currencies = {"LYD", "USD", "EUR", "GBP", "TND"};
    for (QComboBox* box : {f->E7, f->ComboBox1}) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, currencies);
        EXPECT_EQ(box->currentIndex(), -1);
    }
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("edt1")), f->Edit1);
    int shown = 0;
    for (int c = 0; c < f->DBGrid1->gridModel()->columns().size(); ++c)
        shown += f->DBGrid1->isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(shown, 30);
    EXPECT_EQ(f->DBGrid1->selectionMode(), QAbstractItemView::SingleSelection);
    for (QAction* gone : {f->N14, f->N18, f->CashReport1, f->q1})
        EXPECT_FALSE(f->PopupMenu1->actions().contains(gone)) << gone->objectName().toStdString();
    for (QWidget* gone : std::initializer_list<QWidget*>{f->chk1, f->chk2, f->CheckBox2, f->btn1})
        EXPECT_TRUE(gone->isHidden());
    EXPECT_EQ(f->SpeedButton1->text(), QStringLiteral("استيراد تذاكر الاجنحة"));

    // The import button runs the hook the program gives the window.
    TUnitedRep8* ran = nullptr;
    f->onStaffImport = [&ran](TUnitedRep8* w) { ran = w; };
    f->SpeedButton1->click();
    EXPECT_EQ(ran, f);

    // The customer search's pick comes to this window's customer boxes.
    f->N10Click();
    ASSERT_FALSE(Search_Agency.isNull());
    ASSERT_TRUE(Search_Agency->onPick);
    Search_Agency->onPick(QStringLiteral("12"), QStringLiteral("شركة النخيل"), QStringLiteral("113011001"));
    EXPECT_EQ(f->CB1->text(), QStringLiteral("12"));
    EXPECT_EQ(f->CB3->text(), QStringLiteral("113011001"));
}

TEST_F(UnitedRep8FormTest, DeleteNeedsTheRightAndBatchBelowLevelThreeSaysNothing)
{
    TUnitedRep8* f = listed();
    ASSERT_EQ(f->rows().size(), 2);
    f->DBGrid1->setCurrentRow(0);
    const qint64 sn = f->rows()[0].sn;

    // Level 3 without the delete right: no question, nothing deleted.
    f->Delete1->trigger();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), 3);

    MF->GenDeleteRecord = true;
    boxes->answer(vui::mrYes);
    f->Delete1->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foreigntrans WHERE sn = %1").arg(sn)), 0);
    EXPECT_EQ(f->rows().size(), 1);

    boxes->clear();
    MF->OperatorLevel = 2;
    f->VndorClient1->trigger();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM agentmove")), 0);
    MF->OperatorLevel = 3;
    boxes->answer(vui::mrYes);
    f->VndorClient1->trigger();
    // Only the own service left is posted.
    EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM agentmove")), QStringList{QString::number(f->rows()[0].sn)});
    f->grab().save(QStringLiteral("/tmp/unitedrep8.png"));
}

} // namespace
