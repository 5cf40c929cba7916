// The spreadsheet imports of the chart and of the customers and vendors take
// a cell's text whole or refuse it in words: a name holding a NUL is
// refused, naming its row, with nothing written, never stored cut short at
// the NUL; the same file without it is imported whole.
#include "ledger/core/Chart.h"
#include "ledger/core/MigrationImport.h"
#include "refdata/core/Parties.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ImportedTextsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("imptxt"));
        // The customers' and vendors' headings of a chart of six levels.
        ctx.settings.setChartDefaults(6);
        ctx.rights.IsVantoroAdmin = true;
    }
    void SetUp() override { db->reset(); }

    static QString count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0);
    }
};

// What an import answered: the row it refused (0: none) and its words.
struct Answer {
    int row = 0;
    QString words;
};

TEST_F(ImportedTextsTest, ANameHoldingANulIsRefusedInWordsAndNothingIsWritten)
{
    struct Case {
        const char* name;
        const char* table;  // where the import writes
        const char* column; // the name's column there
        int row;            // the row of the name
        // Imports a file whose name cell holds `name`.
        std::function<Answer(const QString& name)> import;
    };
    const Case cases[] = {
        {"the migration's chart", "acclist", "aname", 4,
         [](const QString& name) {
             const migration::Cells cells{{}, {}, {QStringLiteral("1"), QStringLiteral("الاصول")},
                                          {QStringLiteral("11"), name}};
             const migration::Outcome o = migration::importChart(ctx, cells, 6);
             return Answer{o.row, o.error};
         }},
        {"the migration's customers", "agencies", "agency", 5,
         [](const QString& name) {
             const migration::Cells cells{{}, {}, {}, {}, {QStringLiteral("101"), name}};
             const migration::Outcome o = migration::importCustomers(ctx, cells);
             return Answer{o.row, o.error};
         }},
        {"the customers' import", "agencies", "agency", 3,
         [](const QString& name) {
             const parties::Cells cells{{}, {}, {QString(), QStringLiteral("101"), name, QStringLiteral("1130101")}};
             const parties::ImportOutcome o = parties::importCustomers(ctx, cells);
             return Answer{o.failedRow, o.reason};
         }},
        {"the vendors' import", "vendors", "vendorName", 3,
         [](const QString& name) {
             const parties::Cells cells{{}, {}, {QString(), QStringLiteral("101"), name, QStringLiteral("2110101")}};
             const parties::ImportOutcome o = parties::importVendors(ctx, cells);
             return Answer{o.failedRow, o.reason};
         }},
        {"the chart's own import", "acclist", "aname", 3,
         [](const QString& name) {
             const chart::Cells cells{{},
                                      {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("الاصول")},
                                      {QStringLiteral("2"), QStringLiteral("11"), name}};
             const chart::ImportCheck check = chart::checkSheet(cells, 6);
             if (check.ok())
                 chart::replaceChart(ctx, check.rows, {});
             return Answer{check.ok() ? 0 : 3, check.error};
         }},
    };
    const QString whole = QStringLiteral("النقدية") + QChar(u'\0') + QStringLiteral("والبنوك");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QString before = count(c.table);
        const Answer refused = c.import(whole);
        EXPECT_EQ(refused.row, c.row);
        EXPECT_TRUE(refused.words.contains(QStringLiteral("الحرف الصفري"))) << refused.words.toStdString();
        EXPECT_EQ(count(c.table), before);

        // The same file with a name the program can keep is imported whole.
        const Answer taken = c.import(QStringLiteral("النقدية والبنوك"));
        EXPECT_EQ(taken.row, 0) << taken.words.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'النقدية والبنوك'")
                           .arg(QLatin1String(c.table), QLatin1String(c.column)))
                      .value(0),
                  QStringLiteral("1"));
    }
}

} // namespace
