// The migration import form on workbooks written here with the sheet layer:
// the chart with its levels, the customers, the work table; and broken files
// that must leave the tables exactly as they were and name the bad row.
#include "ledger/Chart.h"
#include "platform/sheet/Sheet.h"
#include "platform/win/Win.h"
#include "ledger/ImportFromExcel.h"
#include "shell/MF.h"
#include "ledger/core/Chart.h"
#include "ledger/core/MigrationImport.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Drives the import form by its buttons and checks what each click leaves behind. A test seeds
// tables with SQL, writes a workbook to the path the form class gives for that kind of file,
// clicks, and then compares the message boxes, the table rows and the audit rows. Each test gets
// its own temporary root, a reset database and a newly opened form, so order between tests should
// not matter. Some tests also call the core functions directly with cells in memory, and the two
// at the end check only the level arithmetic, without the form.
class MigrationImportTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("mig"), false); }

    void SetUp() override
    {
        FormTest::SetUp();
        root = std::make_unique<QTemporaryDir>();
        // Set before the form opens and before a test asks for a workbook path.
        qputenv("VANTORO_ROOT", root->path().toUtf8());
        db->reset();
        // Without this right every import is refused, as OnlyAnAdministratorImports shows.
        MF->IsVantoroAdmin = true;
        // An import can change this value (the older workbook test leaves it at 3), so each test
        // starts again from 6.
        MF->GenAccLevel = 6;
        form = open(ImportFromExcel);
    }

    void TearDown() override
    {
        // The form goes first and the directory last, so the files outlive whatever may still use
        // them.
        deleteForms(ImportFromExcel);
        FormTest::TearDown();
        root.reset();
    }

    // Writes `rows` from row `firstRow` of the first sheet, with two heading
    // rows above them as the agency's files have.
    static void writeBook(const QString& path, const QVector<QVariantList>& rows, int firstRow)
    {
        // Creates the workbook's folder with its parents; an existing folder is no error.
        QDir().mkpath(QFileInfo(path).path());
        vsheet::ExportOptions o;
        o.path = path;
        o.open = false;
        o.headingRow = firstRow - 1;
        // Item i of `rows` lands in sheet row firstRow + i. With firstRow 3 the second item is row
        // 4, which is how the row numbers in the expected messages are found.
        o.firstRow = firstRow;
        // Five headings, as the widest rows written here have five columns.
        o.headings = {QStringLiteral("رقم"), QStringLiteral("اسم"), QStringLiteral("3"), QStringLiteral("4"),
                      QStringLiteral("5")};
        vsheet::exportRows(rows, o);
    }

    // One text per account, fields joined by "|", a NULL shown as empty. The numbers sort as text,
    // so 111011001 comes before 2.
    QStringList chart() { return rows("select ano, aname, acclevel, GenCompID from acclist order by ano"); }

    std::unique_ptr<QTemporaryDir> root;
    // Set by open() in SetUp and destroyed through deleteForms, so it must not be deleted here.
    TImportFromExcel* form = nullptr;
};

// Lengths 1, 2, 3, 5, 6 and 9 are levels 1 to 6. Each account's parent is in the list too:
// 111011001 stands under 111011, that under 11101, and so on up to 1.
const QVector<QVariantList> sixLevelChart = {
    {1, "الاصول"},        {11, "الاصول المتداولة"}, {111, "النقدية"},
    {11101, "الخزائن"},   {111011, "خزينة 1"},     {111011001, "خزينة الفرع"},
    {2, "الخصوم"},
};

TEST_F(MigrationImportTest, ChartReplacesTheOldOneAndEveryAccountGetsItsLevel)
{
    // An account missing from the file: it would show up below if the import merged instead of
    // replacing.
    exec("INSERT INTO acclist (ano, aname, acclevel) VALUES ('9', 'قديم', 1)");
    writeBook(TImportFromExcel::chartFile2010(), sixLevelChart, 3);
    form->Button1->click();

    EXPECT_EQ(boxes->texts(), QStringList{"Table has been exported!"});
    // The level comes from the length of the number alone; the workbook has no column for it.
    EXPECT_EQ(chart(), (QStringList{"1|الاصول|1|35", "11|الاصول المتداولة|2|35", "111|النقدية|3|35",
                                    "11101|الخزائن|4|35", "111011|خزينة 1|5|35", "111011001|خزينة الفرع|6|35",
                                    "2|الخصوم|1|35"}));
    EXPECT_EQ(MF->GenAccLevel, 6);
    // The 7 matches the number of accounts in the file.
    EXPECT_EQ(auditRows(), QStringList{"Import From Excel|acclist|7||0"});
}

// A write the server refuses is told in the program's own words with the
// row it stopped at, and changes nothing; the server's own text is kept
// apart, for the log, and never shown.
TEST_F(MigrationImportTest, AWriteTheServerRefusesIsToldInTheProgramsWordsAndChangesNothing)
{
    exec("INSERT INTO acclist (ano, aname, acclevel) VALUES ('9', 'قديم', 1)");
    // Only 111 is refused. It stands after 1 and 11 in the file, so the failure comes part way
    // through and the old chart has to be restored.
    exec("CREATE TRIGGER acclist_refuse BEFORE INSERT ON acclist FOR EACH ROW "
         "IF NEW.ano = '111' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the server'; END IF");
    writeBook(TImportFromExcel::chartFile2010(), sixLevelChart, 3);
    form->Button1->click();
    // The same import without the form, to reach the fields the message box does not show. Index 0
    // is sheet row 1 and the empty list is row 2, so 111 at index 4 is row 5, as in the workbook.
    const migration::Outcome core = migration::importChart(
        MF->context(), {{"رقم", "اسم"}, {}, {"1", "الاصول"}, {"11", "الاصول المتداولة"}, {"111", "النقدية"}}, 6);
    // Dropped before the checks, so that the trigger is gone however they end.
    exec("DROP TRIGGER acclist_refuse");

    const QString words = QStringLiteral("الصف 5: لم تقبل قاعدة البيانات حفظ البيانات، لم يستورد الملف ولم يتغير شيء");
    EXPECT_EQ(boxes->texts(), QStringList{words});
    EXPECT_EQ(core.row, 5);
    EXPECT_FALSE(core.message().contains(QStringLiteral("refused by the server")));
    EXPECT_TRUE(core.serverText.contains(QStringLiteral("refused by the server"))) << core.serverText.toStdString();
    EXPECT_EQ(chart(), QStringList{"9|قديم|1|"});
    EXPECT_TRUE(auditRows().isEmpty());
}

TEST_F(MigrationImportTest, TheOlderWorkbookButtonReadsItsOwnFile)
{
    // The reader tells the kind of workbook by its content.
    writeBook(TImportFromExcel::chartFile2007(), {{1, "الاصول"}, {11, "متداولة"}, {1101, "نقدية"}}, 3);
    // Only the 2007 file exists in this test, so reading the other path would end in the
    // file-not-found message.
    form->Button2->click();
    EXPECT_EQ(boxes->texts(), QStringList{"Table has been exported!"});
    // Four digits exist only on a chart of five levels.
    EXPECT_EQ(chart(), (QStringList{"1|الاصول|1|35", "11|متداولة|2|35", "1101|نقدية|3|35"}));
    // The deepest level among the imported accounts, not the five levels of the numbering they
    // follow.
    EXPECT_EQ(MF->GenAccLevel, 3);
}

TEST_F(MigrationImportTest, ABrokenChartChangesNothingAndNamesItsRow)
{
    exec("INSERT INTO acclist (ano, aname, acclevel) VALUES ('9', 'قديم', 1)");
    struct Case {
        const char* what;
        QVector<QVariantList> rows;
        // Only the beginning of the message; the check below uses startsWith.
        const char* message;
    };
    // The first item is row 3, so a fault in the second is named as row 4. In the last case 111
    // fits only six levels and 1101 only five, so the clash shows at row 6.
    const Case cases[] = {
        {"letters in a number", {{1, "الاصول"}, {"11A", "x"}}, "الصف 4: رقم الحساب \"11A\""},
        {"an empty name", {{1, "الاصول"}, {11, ""}}, "الصف 4: اسم الحساب 11 فارغ"},
        {"a number twice", {{1, "الاصول"}, {11, "a"}, {11, "b"}}, "الصف 5: رقم الحساب 11 مكرر، فقد ورد في الصف 4"},
        {"a parent missing", {{1, "الاصول"}, {111, "النقدية"}}, "الصف 4: الحساب الرئيسي 11 للحساب 111"},
        {"two numberings", {{1, "a"}, {11, "b"}, {111, "c"}, {1101, "d"}}, "الصف 6: اطوال ارقام الحسابات"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        // Each case overwrites the same workbook, while form and database carry on from the case
        // before.
        writeBook(TImportFromExcel::chartFile2010(), c.rows, 3);
        form->Button1->click();
        // Fatal, because first() below needs a text to be there.
        ASSERT_EQ(boxes->texts().size(), 1);
        EXPECT_TRUE(boxes->texts().first().startsWith(QString::fromUtf8(c.message))) << boxes->texts().first().toStdString();
        EXPECT_EQ(chart(), QStringList{"9|قديم|1|"});
    }
    EXPECT_TRUE(auditRows().isEmpty());
}

TEST_F(MigrationImportTest, AChartWithoutAnAccountInUseIsRefusedNamingItsUsers)
{
    exec("INSERT INTO acclist (ano, aname, acclevel) VALUES ('111011001', 'خزينة الفرع', 6),"
         " ('121011005', 'وكالة النور', 6), ('211011010', 'الافريقية', 6), ('411011001', 'عمولة', 6)");
    // The count of 2 expected below holds only if no other posting uses 411011001.
    exec("DELETE FROM details");
    exec("DELETE FROM vendors");
    // 411011001 is posted in entries 1 and 2, which makes its two lines; 111011001 is posted as
    // well but is in the file.
    exec("INSERT INTO details (EntityNo, Mon, Yr, AccNo, madeen, daeen) VALUES (1, '01', '2026', '111011001', 10, 0),"
         " (1, '01', '2026', '411011001', 0, 10), (2, '01', '2026', '411011001', 0, 5)");
    exec(QString::fromUtf8("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('5', 'وكالة النور', '121011005')"));
    exec(QString::fromUtf8("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (10, 'الافريقية', '211011010')"));
    const QStringList before = chart();

    // The file keeps the cash account only: the commission account of the
    // postings, the customer's and the vendor's accounts are missing.
    writeBook(TImportFromExcel::chartFile2010(), sixLevelChart, 3);
    form->Button1->click();
    ASSERT_EQ(boxes->texts().size(), 1);
    const QString message = boxes->texts().first();
    // All three users must be in the one message: a check that stopped at the first missing
    // account would fail here.
    for (const QString& part : {QStringLiteral("411011001 (2 سطر في القيود)"),
                                QStringLiteral("121011005 (العميل 5 وكالة النور)"),
                                QStringLiteral("211011010 (المزود 10 الافريقية)")})
        EXPECT_TRUE(message.contains(part)) << message.toStdString();
    // In use, but kept by the file, so it must not be listed.
    EXPECT_FALSE(message.contains(QStringLiteral("111011001"))) << message.toStdString();
    EXPECT_EQ(chart(), before);
    EXPECT_TRUE(auditRows().isEmpty());

    // With every account in use in the file the chart is replaced.
    boxes->clear();
    // Each missing account needs its whole line of parents, or the file would be refused for those
    // instead: 121011005 brings 12, 121, 12101 and 121011. That makes 7 + 16 = 23 accounts.
    QVector<QVariantList> full = sixLevelChart;
    full << QVariantList{12, "مدينون"} << QVariantList{121, "العملاء"} << QVariantList{12101, "عملاء"}
         << QVariantList{121011, "عملاء محليون"} << QVariantList{121011005, "وكالة النور"}
         << QVariantList{21, "دائنون"} << QVariantList{211, "المزودون"} << QVariantList{21101, "مزودون"}
         << QVariantList{211011, "مزودون محليون"} << QVariantList{211011010, "الافريقية"} << QVariantList{4, "الايرادات"}
         << QVariantList{41, "ايرادات"} << QVariantList{411, "العمولات"} << QVariantList{41101, "عمولات"}
         << QVariantList{411011, "عمولات البيع"} << QVariantList{411011001, "عمولة"};
    writeBook(TImportFromExcel::chartFile2010(), full, 3);
    form->Button1->click();
    EXPECT_EQ(boxes->texts(), QStringList{"Table has been exported!"});
    EXPECT_EQ(chart().size(), full.size());
    exec("DELETE FROM details");
    exec("DELETE FROM vendors");
}

TEST_F(MigrationImportTest, AMissingFileSaysWhichAndKeepsTheChart)
{
    exec("INSERT INTO acclist (ano, aname, acclevel) VALUES ('9', 'قديم', 1)");
    form->Button1->click();
    EXPECT_EQ(boxes->texts(), QStringList{"File not found in C:\\warehouse\\acclist.xlsx"});
    form->Button2->click();
    // The boxes were not cleared, so the second message is the last one.
    EXPECT_EQ(boxes->texts().last(), "File not found in C:\\warehouse\\acclist.xls");
    EXPECT_EQ(chart(), QStringList{"9|قديم|1|"});
}

TEST_F(MigrationImportTest, CustomersAreAddedFromRowFiveWithoutAccountOrCommission)
{
    // Must survive: customers are added to the table, not put in place of it.
    exec("INSERT INTO agencies (agencyid, agency) VALUES ('7', 'قائم')");
    writeBook(TImportFromExcel::customersFile(),
              {{101, "شركة السفر", "علي", "a@x.ly", 912345678}, {}, {102, "وكالة النجم", "", "", ""}}, 5);
    form->Button4->click();
    EXPECT_EQ(boxes->texts(), QStringList{"Table has been Imported!"});
    // The blank row 6 is skipped without ending the import. ifnull tells a NULL account from an
    // empty one, and the cast puts 7 before 101, which text order would not.
    EXPECT_EQ(rows("select agencyid, agency, name, email, tel1, ifnull(GenAccNo, 'none'), custype, nocomm, comp_status "
                   "from agencies order by cast(agencyid as signed)"),
              (QStringList{"7|قائم||||none||0|0", "101|شركة السفر|علي|a@x.ly|912345678|none|1132|1|0",
                           "102|وكالة النجم||||none|1132|1|0"}));
}

TEST_F(MigrationImportTest, BothCustomerButtonsRunTheSameImport)
{
    writeBook(TImportFromExcel::customersFile(), {{101, "شركة السفر"}}, 5);
    form->Button3->click();
    EXPECT_EQ(boxes->texts(), QStringList{"Table has been Imported!"});
    EXPECT_EQ(count("select count(*) from agencies"), 1);
}

TEST_F(MigrationImportTest, ACustomerNumberInUseUndoesTheWholeFile)
{
    // Stored with a leading zero, yet it must clash with 102 from the file: the numbers are
    // compared by value, not as text.
    exec("INSERT INTO agencies (agencyid, agency) VALUES ('0102', 'قائم')");
    writeBook(TImportFromExcel::customersFile(), {{101, "a"}, {102, "b"}, {103, "c"}}, 5);
    form->Button4->click();
    EXPECT_EQ(boxes->texts(), QStringList{"الصف 6: رقم العميل 102 مستخدم لعميل اخر"});
    // Customer 101 in row 5 had no fault of its own, but it is not kept either.
    EXPECT_EQ(rows("select agencyid from agencies"), QStringList{"0102"});
    EXPECT_TRUE(auditRows().isEmpty());
}

TEST_F(MigrationImportTest, ABrokenCustomerFileNamesItsRow)
{
    writeBook(TImportFromExcel::customersFile(), {{101, "a"}, {"x9", "b"}}, 5);
    form->Button4->click();
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts().first().startsWith("الصف 6: رقم العميل \"x9\""));
    EXPECT_EQ(count("select count(*) from agencies"), 0);
}

TEST_F(MigrationImportTest, WorkTableIsReplacedWithTheFileRows)
{
    exec("INSERT INTO a0 (status) VALUES ('old')");
    writeBook(TImportFromExcel::workTableFile(),
              {{"NW", "C", 15, 101, QDate(2025, 3, 15)}, {"RF", "V", 16, 102, ""}}, 3);
    form->Button5->click();
    EXPECT_EQ(boxes->texts(), QStringList{"Table has been exported!"});
    // An empty date cell is stored as NULL, shown here as "-"; sn keeps the order of the file.
    EXPECT_EQ(rows("select status, CVStatus, receiptno, Agencyid, ifnull(xdate, '-') from a0 order by sn"),
              (QStringList{"NW|C|15|101|2025-03-15", "RF|V|16|102|-"}));

    boxes->clear();
    // Written as text, since a QDate cannot hold 31 February.
    writeBook(TImportFromExcel::workTableFile(), {{"NW", "C", 17, 101, "31/02/2025"}}, 3);
    form->Button5->click();
    EXPECT_EQ(boxes->texts(), QStringList{"الصف 3: التاريخ \"31/02/2025\" غير صحيح"});
    // Still the two rows of the first import; a table emptied before the date was checked would
    // give 0.
    EXPECT_EQ(count("select count(*) from a0"), 2);
}

TEST_F(MigrationImportTest, OnlyAnAdministratorImports)
{
    // Taken away after SetUp opened the form, so the refusal has to come at the click.
    MF->IsVantoroAdmin = false;
    writeBook(TImportFromExcel::customersFile(), {{101, "a"}}, 5);
    form->Button4->click();
    EXPECT_EQ(boxes->texts(), QStringList{"هذا العمل لمدير النظام فقط"});
    EXPECT_EQ(count("select count(*) from agencies"), 0);
    // The core refuses as the form does, whatever road calls it, and writes
    // nothing.
    const core::Context& clerk = MF->context();
    // Makes sure the context follows the flag on MF; otherwise the refusals below would prove
    // nothing.
    ASSERT_FALSE(clerk.rights.IsVantoroAdmin);
    const int chartRows = count("select count(*) from acclist");
    // Well-formed cells, with the account in row 3, so only the missing right can cause the
    // refusal. The customer below stands in row 5 for the same reason.
    const migration::Cells chart{{}, {}, {QStringLiteral("1"), QStringLiteral("الاصول")}};
    EXPECT_EQ(migration::importChart(clerk, chart, 6).error, "هذا العمل لمدير النظام فقط");
    const migration::Cells customers{{}, {}, {}, {}, {QStringLiteral("101"), QStringLiteral("a")}};
    EXPECT_EQ(migration::importCustomers(clerk, customers).error, "هذا العمل لمدير النظام فقط");
    // The chart's own replace call, below the import, must check the right for itself.
    const core::Outcome<> replaced = chart::replaceChart(clerk, {{1, "1", "الاصول"}}, {});
    ASSERT_TRUE(replaced.refused());
    EXPECT_EQ(replaced.message, "هذا العمل لمدير النظام فقط");
    EXPECT_EQ(count("select count(*) from acclist"), chartRows);
    EXPECT_EQ(count("select count(*) from agencies"), 0);
}

TEST(MigrationLevels, TheImportNumbersLevelsAsTheChartDoes)
{
    // Levels 0 and 7 lie outside both charts on purpose: the two functions must agree there as
    // well.
    for (int depth : {5, 6})
        for (int level = 0; level <= 7; ++level)
            EXPECT_EQ(migration::chartNumberLength(depth, level), chart::numberLength(depth, level))
                << depth << "/" << level;
}

TEST(MigrationLevels, AFileWithoutTellingLengthsTakesTheCurrentDepth)
{
    // One and two digits occur in both numberings, so the lengths cannot settle the depth. This
    // file fails for its repeated 11.
    const migration::Cells cells = {{}, {}, {"1", "a"}, {"11", "b"}, {"11", "c"}};
    EXPECT_FALSE(migration::checkChart(cells, 5).outcome.ok());
    const migration::Cells ok = {{}, {}, {"1", "a"}, {"11", "b"}};
    EXPECT_EQ(migration::checkChart(ok, 5).depth, 5);
    // With no current depth to take, 0 falls back to six levels.
    EXPECT_EQ(migration::checkChart(ok, 0).depth, 6);
}

} // namespace
