// The demo company's chart as its own chart form and its settings read it:
// every account numbered as the chart numbers its levels, so that its own
// export imports back, every account unchanged (the dollar box stays a
// dollar box); and every account its settings name for postings is in it.
#include "ledger/Chart.h"
#include "ledger/core/Chart.h"
#include "platform/db/Db.h"
#include "platform/sheet/Sheet.h"
#include "shell/core/CompanySettings.h"
#include "support/DemoBooks.h"
#include "support/FormTesting.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>


namespace {

// Round-trips a company's chart of accounts through an export and an import, and looks up in that
// chart the accounts its settings name. The database, connection and context are built once for
// the suite and shared by the tests. SetUp resets the database before each test, but the context
// keeps the settings as they were first read. The tests compare the stored rows by querying the
// database by name, not through the objects under test.
class DemoChartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = vtest::demoBooks(QStringLiteral("demochart"));
        db->keepRows();
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        ctx.connection = company;
        ctx.operatorsConnection = company;
        ctx.operatorId = QStringLiteral("0001");
        ctx.userSign = QStringLiteral("AS");
        ctx.operatorLevel = 4;
        ctx.rights.IsVantoroAdmin = true;
        ctx.officeId = 1;
        ctx.setSettings(*core::readCompanySettings(*company, *company));
    }
    static void TearDownTestSuite()
    {
        // The connection is configured on this database, so it goes before the database does.
        delete company;
        company = nullptr;
        delete db;
        db = nullptr;
    }
    void SetUp() override { db->reset(); }

    // Gives one string per account, so the list's size is also the number of accounts. The fixed
    // order lets two snapshots be compared directly, and ifnull keeps a null distinct from an
    // empty string. A change in a column not selected here goes unnoticed.
    static QStringList everything()
    {
        return vtest::rows(db->name(),
                           "select ano, aname, acclevel, ifnull(acctype, '-'), ifnull(xcurr, '-'), ifnull(accgroup, '-'),"
                           " ifnull(accName_En, '-'), ifnull(accShortn, '-'), ifnull(GenCompID, '-')"
                           " from acclist order by ano");
    }

    static vtest::TempDatabase* db;
    static vdb::Connection* company;
    static core::Context ctx;
};

vtest::TempDatabase* DemoChartTest::db = nullptr;
vdb::Connection* DemoChartTest::company = nullptr;
core::Context DemoChartTest::ctx;

TEST_F(DemoChartTest, TheDemoChartImportsBackAsItIs)
{
    const QStringList before = everything();
    ASSERT_EQ(ctx.settings.GenAccLevel, 6);
    QTemporaryDir files;
    vsheet::ExportOptions o;
    o.path = files.filePath(QStringLiteral("demo-chart.xlsx"));
    ASSERT_EQ(chart::exportChart(*company, o, ctx.settings.GenAccLevel).rows, before.size());

    const chart::ImportCheck check = chart::readChartFile(o.path, ctx.settings.GenAccLevel);
    ASSERT_TRUE(check.ok()) << check.error.toStdString();
    chart::ChartStamp stamp;
    stamp.newNeedsCurrency = true;  // as the chart form imports
    const core::Outcome<> replaced = chart::replaceChart(ctx, check.rows, stamp);
    ASSERT_TRUE(replaced.saved()) << replaced.message.toStdString();
    EXPECT_EQ(everything(), before);
    // The comparison above would also hold if the box had no currency before and after, so the
    // dollar is checked by itself.
    EXPECT_EQ(vtest::rows(db->name(), "select xcurr from acclist where ano = '111011002'"), QStringList{"USD"});
}

TEST_F(DemoChartTest, EveryAccountTheSettingsPostToIsInTheDemoChart)
{
    const core::CompanySettings& s = ctx.settings;
    for (const QString& ano : {s.GenClientCode, s.GenVendorCode, s.GenCashAcc, s.GenBankAcc, s.GenPettyCashCode,
                               s.GenMIChequeCollect, s.allowediscountAccNo}) {
        SCOPED_TRACE(ano.toStdString());
        ASSERT_FALSE(ano.isEmpty());
        const QStringList level = vtest::rows(db->name(), QStringLiteral("select acclevel from acclist where ano = '%1'").arg(ano));
        // Exactly one row must come back before first() is read; a failure here ends the whole
        // test, leaving the remaining accounts unchecked.
        ASSERT_EQ(level.size(), 1);
        EXPECT_EQ(ano.size(), chart::numberLength(s.GenAccLevel, level.first().toInt()));
    }
}

} // namespace
