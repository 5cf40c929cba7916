// The reset every fixture starts its tests with: every table of the test
// database emptied, whichever test or routine wrote it, and the rows the
// schema's scripts insert (or those a suite kept) put back as they were.
#include "platform/db/Db.h"
#include "support/FormTesting.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <iostream>
#include <QStringList>

namespace {

using vtest::TempDatabase;

class ResetTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TempDatabase(TempDatabase::Both, QStringLiteral("reset")); }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }

    static void exec(const QString& sql) { vtest::exec(db->name(), sql); }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }

    static QStringList tables()
    {
        return rows(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = '%1' "
                                   "AND table_type = 'BASE TABLE' ORDER BY table_name")
                        .arg(db->name()));
    }
    // Each table that holds rows, with the checksum of its rows.
    static QStringList contents()
    {
        QStringList out;
        const QStringList names = tables();
        for (const QString& t : names) {
            const QStringList sum = rows(QStringLiteral("CHECKSUM TABLE `%1` EXTENDED").arg(t));
            if (vtest::value(db->name(), QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(t)).toInt() > 0)
                out << sum;
        }
        return out;
    }

    static TempDatabase* db;
};
TempDatabase* ResetTablesTest::db = nullptr;

// One row in every table of the schema and in a table the test made itself,
// the seeded lists changed: the reset leaves every table as the scripts
// made it, not only the tables somebody thought to list.
TEST_F(ResetTablesTest, EveryTableWrittenIsEmptyAgainAndTheSchemasListsAreBack)
{
    const QStringList fresh = contents();
    ASSERT_FALSE(fresh.isEmpty()) << "the schema's scripts seed the lists of a new company";
    EXPECT_TRUE(fresh.filter(QStringLiteral(".services|")).size() == 1);

    exec(QStringLiteral("CREATE TABLE tempinv07 LIKE tempinv"));
    const QStringList names = tables();
    for (const QString& t : names)
        exec(QStringLiteral("INSERT IGNORE INTO `%1` () VALUES ()").arg(t));
    exec(QStringLiteral("DELETE FROM services WHERE servcode = 1"));
    exec(QStringLiteral("UPDATE paytypes SET payname = 'changed'"));
    QStringList written;
    for (const QString& t : names)
        if (vtest::value(db->name(), QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(t)).toInt() > 0)
            written << t;
    ASSERT_GT(written.size(), names.size() * 9 / 10) << "most tables take a row of their defaults";

    QElapsedTimer took;
    took.start();
    db->reset();
    std::cout << "reset of " << names.size() << " tables, each written: " << took.elapsed() << " ms\n";

    EXPECT_EQ(contents(), fresh);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM tempinv07")), QStringList{QStringLiteral("0")});
    exec(QStringLiteral("DROP TABLE tempinv07"));
}

// A suite's own rows, kept once: the reset puts them back, changed or
// deleted, and empties what the tests added beside them.
TEST_F(ResetTablesTest, TheRowsASuiteKeptAreWhatTheResetPutsBack)
{
    db->reset();
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1201012')"));
    exec(QStringLiteral("DELETE FROM paytypes WHERE payid = 1"));
    db->keepRows();
    const QStringList kept = contents();

    exec(QStringLiteral("UPDATE agencies SET agency = 'x'"));
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('13', 'الواحة', '1201013')"));
    exec(QStringLiteral("INSERT INTO paytypes (payid, payname, status) VALUES (1, 'آجل', 1)"));
    exec(QStringLiteral("INSERT INTO traceop (Operation) VALUES ('x')"));
    db->reset();

    EXPECT_EQ(contents(), kept);
    EXPECT_EQ(rows(QStringLiteral("SELECT agencyid, agency FROM agencies")), QStringList{QStringLiteral("12|شركة النخيل")});
    EXPECT_EQ(rows(QStringLiteral("SELECT payid FROM paytypes")), QStringList{QStringLiteral("0")});
}

} // namespace
