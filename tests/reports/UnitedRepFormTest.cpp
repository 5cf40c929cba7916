// The services report window: opened from its menu item, its lists filled,
// the boxes gathered into the filter (a code box without a number refuses
// the run), the grid, the title sort, the modify-service form opened on a
// row, the trace of a row's operation, the customer search's pick brought
// back to the window, the print (sums per currency, the page count after
// "/" on every page) and the export read back.
#include "reports/ServicesReportPrint.h"
#include "reports/UnitedRep.h"

#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "refdata/TraceSEQ.h"
#include "services/ModifyUnitedform.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "tests/reports/ServicesFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>

using money::Amount;

namespace {

class UnitedRepFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("unitedrep"));
        for (const QString& sql : vtest::reportReferenceRows())
            exec(sql);
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, decimalplace, sn) VALUES ('LYD', 'دينار', 3, 1), "
                            "('EUR', 'يورو', 2, 2)"));
        exec(QStringLiteral("DELETE FROM branches"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الرئيسي'), (2, 'فرع بنغازي')"));
        exec(QStringLiteral("INSERT IGNORE INTO operators (userid, usersign, username) VALUES ('0007', 'ms', 'منى')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(UnitedRep, ModifyUnitedform, TraceSEQ, Search_Agency);
        FormTest::TearDown();
    }

    static void add(const vtest::ReportService& s)
    {
        for (const QString& sql : vtest::reportServiceRows(s))
            exec(sql);
    }
    // The window opened from the main window's menu, on March 2025.
    static TUnitedRep* openReport()
    {
        for (const char* item : {"AA4", "R2"})
            MF->setMenuItemEnabled(QLatin1String(item), true);
        MF->MenuItemClick(QStringLiteral("R2"));
        EXPECT_FALSE(UnitedRep.isNull());
        TUnitedRep* f = UnitedRep;
        f->DTP1->setDate(QDate(2025, 3, 1));
        f->DTP2->setDate(QDate(2025, 3, 31));
        return f;
    }
};

TEST_F(UnitedRepFormTest, ListsFillAndTheBoxesMakeTheFilter)
{
    add(vtest::workedReportService(1));
    vtest::ReportService other = vtest::workedReportService(2);
    other.customer = QStringLiteral("113011002");
    other.office = 2;
    add(other);
    TUnitedRep* f = openReport();
    EXPECT_EQ(f->MSWhoCallMe, 1);
    EXPECT_EQ(f->CB22->count(), 2);
    EXPECT_EQ(f->EE2->count(), 2);
    EXPECT_EQ(f->E22->itemText(1), QStringLiteral("3"));
    EXPECT_EQ(f->CB66->itemText(1), QStringLiteral("فرع بنغازي"));
    EXPECT_EQ(f->E7->currentText(), QStringLiteral("LYD"));
    bool quotedSign = false;
    for (int i = 0; i < f->edt1->count(); ++i)
        quotedSign |= f->edt1->item(i)->text() == QStringLiteral("'MS'");
    EXPECT_TRUE(quotedSign);

    f->B1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);

    // The customer by its number: the name and account come from the number.
    f->CHB3->setChecked(true);
    f->CB1->setText(QStringLiteral("13"));
    f->CB1Exit();
    EXPECT_EQ(f->CB2->text(), QStringLiteral("شركة الريم"));
    EXPECT_EQ(f->CB3->text(), QStringLiteral("113011002"));
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("sn")), QStringLiteral("2"));

    // A number that is no customer's refuses the run and empties the grid.
    f->CB1->setText(QStringLiteral("99"));
    f->CB1Exit();
    EXPECT_TRUE(f->CB3->text().isEmpty());
    f->B1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("رقم العميل غير صحيح")});
    f->CHB3->setChecked(false);

    // A branch typed, not chosen, refuses too; chosen, it filters.
    f->CheckBox6->setChecked(true);
    f->CB66->setEditText(QStringLiteral("فرع"));
    f->B1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    EXPECT_EQ(boxes->texts().size(), 2);
    f->CB66->setCurrentIndex(1);
    EXPECT_EQ(f->CB77->currentText(), QStringLiteral("2"));
    f->B1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("sn")), QStringLiteral("2"));
    f->CheckBox6->setChecked(false);

    // The status list: its items carry their quotes, the run keeps them.
    f->CheckBox1->setChecked(true);
    f->CheckListEdit1->item(3)->setCheckState(Qt::Checked);  // 'RF'
    f->CheckListEdit1->item(0)->setCheckState(Qt::Checked);  // 'NW'
    f->B1Click();
    EXPECT_EQ(f->GenStatusin1, QStringLiteral("'NW' , 'RF'"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    // Nothing was written by any of it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop")), 0);
}

TEST_F(UnitedRepFormTest, GridSortsByTitlesAndShowsInvoicedServices)
{
    for (auto [sn, fare] : {std::pair{1, "300"}, {2, "100"}, {3, "200"}}) {
        vtest::ReportService s = vtest::workedReportService(sn);
        s.fare = QString::fromLatin1(fare);
        add(s);
    }
    exec(QStringLiteral("INSERT INTO invdetails (invno, usn, status) VALUES (77, 3, 1)"));
    exec(QStringLiteral("INSERT INTO agentmove (usn, applyx) VALUES (2, 1)"));
    TUnitedRep* f = openReport();
    vui::RowGrid* g = f->DBGrid1;
    const int basic = g->gridModel()->columnIndex(QStringLiteral("basic"));
    const int invno = g->gridModel()->columnIndex(QStringLiteral("invno"));
    const int applyx = g->gridModel()->columnIndex(QStringLiteral("applyx"));

    f->DBGrid1TitleClick(basic);  // before a run: nothing
    EXPECT_EQ(g->rowCount(), 0);
    f->B1Click();
    EXPECT_EQ(g->text(0, QStringLiteral("basic")), QStringLiteral("335.000"));
    f->DBGrid1TitleClick(invno);  // not shown: nothing
    f->DBGrid1TitleClick(applyx); // not read before a sort: nothing
    EXPECT_EQ(g->text(0, QStringLiteral("sn")), QStringLiteral("1"));
    EXPECT_EQ(f->PrevCoIndex, 0);

    g->horizontalHeader()->sectionClicked(basic);
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->text(0, QStringLiteral("sn")) + g->text(1, QStringLiteral("sn")) + g->text(2, QStringLiteral("sn")),
              QStringLiteral("231"));
    EXPECT_EQ(f->PrevCoIndex, basic);
    EXPECT_EQ(g->gridModel()->highlightedColumn(), basic);
    EXPECT_EQ(g->text(0, QStringLiteral("applyx")), QStringLiteral("1"));
    EXPECT_EQ(g->text(1, QStringLiteral("applyx")), QString());

    // The next run takes the marks away again; the invoice numbers shown
    // colour their rows.
    f->chk2->setChecked(true);
    f->B1Click();
    EXPECT_EQ(g->text(0, QStringLiteral("applyx")), QString());
    EXPECT_EQ(g->text(2, QStringLiteral("invno")), QStringLiteral("77"));
    EXPECT_EQ(g->gridModel()->rowKind(2), vui::RowGridModel::RowKind::Invoiced);
    EXPECT_EQ(g->gridModel()->rowKind(0), vui::RowGridModel::RowKind::Plain);
    f->DBGrid1TitleClick(invno);
    EXPECT_EQ(g->text(0, QStringLiteral("invno")), QString());
    EXPECT_EQ(g->text(2, QStringLiteral("invno")), QStringLiteral("77"));

    f->resize(1250, 700);
    f->grab().save(QStringLiteral("/tmp/unitedrep.png"));
}

TEST_F(UnitedRepFormTest, RowsOpenTheModifyFormAndTheirOperationsTrace)
{
    vtest::ReportService s = vtest::workedReportService(1);
    s.docno = QStringLiteral("1482345678901");
    add(s);
    vtest::ReportService untraced = vtest::workedReportService(2);
    untraced.seqsn = 0;
    add(untraced);
    exec(QStringLiteral("INSERT INTO traceop (OpID, Operation, details, usn) VALUES ('AH', 'تسجيل خدمة', 'x', 501)"));
    TUnitedRep* f = openReport();

    // With nothing listed, nothing opens.
    f->DBGrid1DblClick();
    f->N14Click();
    f->ExporttoExcel1Click();
    EXPECT_TRUE(ModifyUnitedform.isNull());
    EXPECT_TRUE(TraceSEQ.isNull());
    EXPECT_TRUE(f->lastExport.path.isEmpty());

    f->B1Click();
    f->DBGrid1->setCurrentRow(1);
    f->N14Click();
    EXPECT_TRUE(TraceSEQ.isNull()) << "an operation serial of 0 traces nothing";
    f->DBGrid1->setCurrentRow(0);
    f->N14Click();
    ASSERT_FALSE(TraceSEQ.isNull());

    // Without the right to modify services a double-click opens nothing.
    MF->setMenuItemEnabled(QStringLiteral("N29"), false);
    f->DBGrid1DblClick();
    EXPECT_TRUE(ModifyUnitedform.isNull());
    for (const char* item : {"AA6", "V7", "N29"})
        MF->setMenuItemEnabled(QLatin1String(item), true);
    f->DBGrid1DblClick();
    ASSERT_FALSE(ModifyUnitedform.isNull());
    EXPECT_EQ(ModifyUnitedform->Edit8->text(), QStringLiteral("1482345678901"));
    EXPECT_EQ(ModifyUnitedform->Edit10->text(), QStringLiteral("148"));
    EXPECT_EQ(ModifyUnitedform->GenStatusin1, QStringLiteral("NW"));
    EXPECT_EQ(ModifyUnitedform->GenFlag, 1);
    EXPECT_EQ(ModifyUnitedform->GenUSN, 1);
}

TEST_F(UnitedRepFormTest, CustomerSearchHandsItsPickToTheReport)
{
    TUnitedRep* f = openReport();
    f->N10Click();
    ASSERT_FALSE(Search_Agency.isNull());
    ASSERT_TRUE(Search_Agency->onPick);
    Search_Agency->onPick(QStringLiteral("12"), QStringLiteral("شركة النخيل"), QStringLiteral("113011001"));
    EXPECT_EQ(f->CB1->text() + f->CB2->text() + f->CB3->text(), QStringLiteral("12شركة النخيل113011001"));
    EXPECT_FALSE(f->CHB3->isChecked());
}

TEST_F(UnitedRepFormTest, PrintSumsPerCurrencyAndExportReadsBack)
{
    add(vtest::workedReportService(1));
    TUnitedRep* f = openReport();
    f->B1Click();
    const QString one = vtest::previewedText([f] { f->BitBtn2Click(); });
    EXPECT_TRUE(one.contains(vtest::withoutSpaces(QStringLiteral("تقرير حركة الخدمات")))) << one.toStdString();
    EXPECT_TRUE(one.contains(vtest::withoutSpaces(QStringLiteral("صافي الايراد حسب العملة "))));
    EXPECT_TRUE(one.contains(QStringLiteral("Page1/1"))) << one.toStdString();
    EXPECT_TRUE(one.contains(QStringLiteral("01/03/2025")));
    EXPECT_TRUE(one.contains(QStringLiteral("134.000")));
    EXPECT_EQ(one.count(QStringLiteral("6.000")), 2) << one.toStdString();

    // LYD and EUR: a line of sums each, never one sum of both.
    add(vtest::workedReportService(2, QStringLiteral("EUR")));
    f->B1Click();
    const QString two = vtest::previewedText([f] { f->BitBtn2Click(); });
    EXPECT_FALSE(two.contains(QStringLiteral("268.000"))) << two.toStdString();
    // Each line shows 134 twice; so does each currency's line of sums.
    EXPECT_EQ(two.count(QStringLiteral("134.000")), 8) << two.toStdString();
    EXPECT_TRUE(two.contains(QStringLiteral("EUR")));

    f->ExporttoExcel1Click();
    ASSERT_EQ(f->lastExport.rows, 2);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.name, QStringLiteral("Sheet1"));
    EXPECT_EQ(sheet.rowCount(), 7);
    EXPECT_EQ(sheet.columnCount(), 38);
    EXPECT_TRUE(sheet.cell(4, 1).isEmpty());
    EXPECT_EQ(sheet.cell(5, 1).valueText(), QStringLiteral("طلب الاصدار"));
    EXPECT_EQ(sheet.cell(5, 38).valueText(), QStringLiteral("الى تاريخ"));
    Amount clientdue, vendue;
    for (int row = 6; row <= 7; ++row) {
        for (int column : {10, 11, 12, 16, 17, 21, 26})
            EXPECT_EQ(sheet.cell(row, column).kind, vsheet::Cell::Kind::Number) << row << ":" << column;
        clientdue += Amount::fromDecimalText(sheet.cell(row, 26).valueText());
        vendue += Amount::fromDecimalText(sheet.cell(row, 16).valueText());
    }
    EXPECT_EQ(sheet.cell(6, 12).valueText(), QStringLiteral("135"));
    EXPECT_EQ(sheet.cell(6, 33).valueText(), QStringLiteral("الخطوط الليبية"));
    Amount printedClientdue, printedVendue;
    for (const reports::ServicesTotals& t : reports::servicesTotals(f->rows())) {
        printedClientdue += t.clientdue;
        printedVendue += t.vendue;
    }
    EXPECT_EQ(clientdue, printedClientdue);
    EXPECT_EQ(vendue, printedVendue);
    EXPECT_EQ(f->DBGrid1->currentRow(), 1);
}

TEST_F(UnitedRepFormTest, GridPrintAndWorkbookShowTheCompanysFormats)
{
    // Fare 2500.575 and taxes 35: a total of 2535.575 in the company's
    // three decimals, without thousands separators ("0.000").
    vtest::ReportService s = vtest::workedReportService(1);
    s.fare = QStringLiteral("2500.575");
    add(s);
    TUnitedRep* f = openReport();
    f->B1Click();
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("basic")), QStringLiteral("2535.575"));
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("fcrvendprice")), QStringLiteral("2500.575"));
    // The report's short day on its lines.
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("xdate")), QStringLiteral("10/03/25"));

    // The print's lines: the amount ungrouped as in the grid, the day as
    // dd/mm/yy (the period keeps its four-digit years).
    const QString printed = vtest::previewedText([f] { f->BitBtn2Click(); });
    EXPECT_TRUE(printed.contains(QStringLiteral("2535.575"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("10/03/25"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("10/03/2025")));
    EXPECT_TRUE(printed.contains(QStringLiteral("01/03/2025")));

    // The workbook's amounts with the grid's three decimals (in the
    // spreadsheet's own amount format).
    f->ExporttoExcel1Click();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.cell(6, 12).text, QStringLiteral("2,535.575"));
    EXPECT_EQ(sheet.cell(6, 10).text, QStringLiteral("2,500.575"));
}

TEST_F(UnitedRepFormTest, EveryPageCarriesThePageCount)
{
    // Rows enough for three pages, found by laying the report out.
    QList<reports::ServiceRow> rows;
    reports::ServicesPrintHead head;
    head.office = QStringLiteral("مكتب الاختبار");
    head.from = head.to = QDate(2025, 3, 10);
    head.printedAt = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
    reports::ServiceRow r;
    r.xcurr = r.salecurr = QStringLiteral("LYD");
    r.docno = QStringLiteral("1480000000001");
    r.xdate = QDate(2025, 3, 10);
    r.agencyid = QStringLiteral("12");
    r.code = QStringLiteral("7");
    r.servname = QStringLiteral("تذاكر طيران");
    r.carrier = QStringLiteral("148");
    r.status = QStringLiteral("NW");
    r.usersign = QStringLiteral("AH");
    r.evrate = money::Rate::one();
    r.fcrvendprice = Amount::fromInt(100);
    r.vendortax = Amount::fromInt(35);
    r.basic = Amount::fromInt(135);
    r.vdisvalue = Amount::fromInt(7);
    r.vendue = r.localvendue = Amount::fromInt(128);
    r.fccompcamount = Amount::fromInt(3);
    r.fcagentdamount = Amount::fromInt(4);
    r.fcagentdue = r.clientdue = Amount::fromInt(134);
    while (vrep::render(reports::servicesReportPrint(rows, head)).pageCount() < 3)
        for (int i = 0; i < 5; ++i) {
            r.sn = rows.size() + 1;
            rows << r;
        }
    const vrep::Document doc = vrep::render(reports::servicesReportPrint(rows, head));
    ASSERT_EQ(doc.pageCount(), 3);
    const QString pdf = QDir::temp().filePath(QStringLiteral("unitedrep-pages.pdf"));
    ASSERT_TRUE(doc.writePdf(pdf));
    const QStringList pages = vtest::pdfPages(pdf);
    QFile::remove(pdf);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(vtest::withoutSpaces(pages[i]).contains(QStringLiteral("Page%1/3").arg(i + 1))) << i;

    // An empty result still prints its head and a line of zeros.
    const vrep::Document empty = vrep::render(reports::servicesReportPrint({}, head));
    EXPECT_EQ(empty.pageCount(), 1);

    // The column titles break between words, never inside one: every word
    // of the narrow columns' titles reads whole.
    const QString titles = QDir::temp().filePath(QStringLiteral("unitedrep-titles.pdf"));
    ASSERT_TRUE(empty.writePdf(titles));
    const QString text = vtest::pdfText(titles);
    QFile::remove(titles);
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const char* word : {"العملة", "المستحق", "المعاملة", "للعميل"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
    // The pieces a break inside "العملة" or "المستحق" would leave.
    for (const char* piece : {"العمل", "المستح", "ة", "ق"})
        EXPECT_FALSE(words.contains(QString::fromUtf8(piece))) << piece << "\n" << text.toStdString();
}

} // namespace
