// The customer import of 20,000 rows, into an empty customer table and into
// one that already holds 20,000 customers. Each row is checked against the
// customers already there (its number in any of its zero-padded forms, its
// account) before anything is written, so the second import must not grow
// with the size of the table: target within 1.5 times the first. Prints both
// times and their ratio.
#include "platform/sheet/Sheet.h"
#include "refdata/PartyImport.h"
#include "support/TestDb.h"

#include <QElapsedTimer>

#include <cstdio>

namespace {

vsheet::Cell text(const QString& value)
{
    vsheet::Cell c;
    c.kind = vsheet::Cell::Kind::Text;
    c.text = value;
    return c;
}

// Rows 3.. of the customers' sheet: B number, C name, D account, E telephone, F type.
vsheet::Sheet customers(int first, int count)
{
    vsheet::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    sheet.rows.resize(2 + count);
    for (auto& row : sheet.rows)
        row.resize(6);
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        auto& row = sheet.rows[2 + i];
        row[1] = text(QString::number(n));
        row[2] = text(QStringLiteral("شركة رقم %1").arg(n));
        row[3] = text(QString::number(1130000000LL + n));
        row[4] = text(QStringLiteral("09%1").arg(n, 8, 10, QLatin1Char('0')));
        row[5] = text(QStringLiteral("113"));
    }
    return sheet;
}

double importSeconds(vdb::Connection& conn, const vsheet::Sheet& sheet)
{
    // An operator of installation 1 on a chart of six levels: the customers'
    // accounts lie under 113.
    core::Context ctx;
    ctx.connection = &conn;
    ctx.userSign = QStringLiteral("AH");
    core::CompanySettings settings;
    settings.GenCompID = 1;
    settings.setChartDefaults(6);
    ctx.setSettings(settings);
    QElapsedTimer t;
    t.start();
    const parties::ImportOutcome outcome = parties::importCustomers(ctx, sheet);
    if (!outcome.ok()) {
        std::fprintf(stderr, "import refused row %d: %s\n", outcome.failedRow, qPrintable(outcome.reason));
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main()
{
    constexpr int kRows = 20000;
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("importbench"));
    vdb::Connection conn;
    vtest::configure(conn, db.name());

    const double empty = importSeconds(conn, customers(1, kRows));
    const double full = importSeconds(conn, customers(kRows + 1, kRows));
    const double ratio = full / empty;
    std::printf("customer import of %d rows: into an empty table %.2f s, into %d customers %.2f s, ratio %.2f "
                "(target <= 1.5)\n",
                kRows, empty, kRows, full, ratio);
    return ratio <= 1.5 ? 0 : 2;
}
