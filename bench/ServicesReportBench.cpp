// The services report over a large register: `services` rows (500,000 by
// default) over ten years, a tenth of them in 2025, each with its tax,
// segment, customer-ledger and vendor-ledger rows; 50 vendors, 200
// customers. Times the report of 2025 through reports::servicesReport
// against the same statement sent bare and read column by column (target:
// at most 1.5x), with and without a vendor's filter, and prints rows per
// second; then the export of the listed year's rows (38 columns) to a
// workbook (target: under 3 s).
//
//   build/bench/ServicesReportBench [services] [rounds]
#include "BareClient.h"
#include "BenchContext.h"
#include "platform/sheet/Sheet.h"
#include "reports/ServicesExport.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// All figures are computed from seq, so two runs of the same size hold the same data. A service
// and its four companion rows share seq as sn and usn, which ties them together.
void fill(vdb::Connection& c, int services)
{
    // IGNORE leaves codes 1 and 3 as they are where the database already has them; the services
    // below use just these two.
    c.execute(QStringLiteral("INSERT IGNORE INTO services (servcode, servname, catag, sn) VALUES "
                             "(1, 'تذاكر طيران', 1, 1), (3, 'حجز فندقي', 1, 2)"));
    // The account is 2110 and the number padded to five digits, so vendor 17 has 211000017, the
    // account the vendor case filters by.
    c.execute(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) "
                             "SELECT seq, CONCAT('مزود ', seq), CONCAT('2110', LPAD(seq, 5, '0')) FROM seq_1_to_50"));
    c.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) "
                             "SELECT seq, CONCAT('عميل ', seq), CONCAT('1130', LPAD(seq, 5, '0')) FROM seq_1_to_200"));
    // Service n falls on day n % 3650 from 2016-01-01: 2025 holds a tenth.
    const int batch = 50000;
    // Batches bound the size of each INSERT, and the last one is cut to the total: 120,000
    // services go in as 1 to 50,000, 50,001 to 100,000 and 100,001 to 120,000.
    for (int start = 1; start <= services; start += batch) {
        const int end = std::min(services, start + batch - 1);
        const QString seq = QStringLiteral("seq_%1_to_%2").arg(start).arg(end);
        // Day offsets run from 0 to 3649, so the last date is 2025-12-28 and 2025 starts at offset
        // 3288. Service 66 shows the other cycles: vendor 66 % 50 + 1 = 17, customer 67, carrier
        // 640, status NW, currency LYD at rate 1.
        c.execute(QStringLiteral(
                      "INSERT INTO foreigntrans (sn, tr, xdate, vendglaccno, clientglaccno, srvscode, docno, status, "
                      "paxage, Paxname, xfrom, xto, remarks, xcurr, xrate, fcrvendprice, fcvendcamount, fccompcamount, "
                      "fcagentdamount, vdisvalue, vdiscount, description, usersign, refno, carrier, salecurr, "
                      "salexrate, isair, evrate, officeid, seqsn) "
                      "SELECT seq, seq, DATE_ADD('2016-01-01', INTERVAL seq % 3650 DAY), "
                      "CONCAT('2110', LPAD(seq % 50 + 1, 5, '0')), CONCAT('1130', LPAD(seq % 200 + 1, 5, '0')), "
                      "IF(seq % 7 = 0, '3', '1'), 1480000000000 + seq, IF(seq % 20 = 0, 'RF', 'NW'), 'ADT', "
                      "CONCAT('PAX/NAME ', seq), '2025-01-01', '2025-01-09', '', IF(seq % 10 = 0, 'USD', 'LYD'), "
                      "IF(seq % 10 = 0, 4.8, 1), 100 + seq % 900, 0, 5, 2, 7, 7, CONCAT('طرابلس - تونس ', seq % 30), "
                      "'AH', 'ABC123', IF(seq % 3 = 0, '640', '148'), 'LYD', 1, seq % 2, IF(seq % 10 = 0, 4.8, 1), "
                      "1, seq FROM ") + seq);
        c.execute(QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, wv, yq, xt, fare) "
                                 "SELECT seq, '148', 1480000000000 + seq, 'NW', 10, 20, 5, 100 FROM ") + seq);
        // tktype follows seq % 2, as isair does in foreigntrans, so the two agree on each service.
        c.execute(QStringLiteral("INSERT INTO foredetails (usn, airlineid, docno, Status, tktype, flightno) "
                                 "SELECT seq, '148', 1480000000000 + seq, 'NW', seq % 2, 'LN100' FROM ") + seq);
        // A third of the customer lines are marked applied, against a fifth of the vendor lines
        // below: of 15 services in a row, 5 and 3. The two sides can thus be told apart by their
        // counts.
        c.execute(QStringLiteral("INSERT INTO agentmove (usn, Docno, applyx) "
                                 "SELECT seq, 1480000000000 + seq, seq % 3 = 0 FROM ") + seq);
        c.execute(QStringLiteral("INSERT INTO vendorstatment (usn, Docno, applied) "
                                 "SELECT seq, 1480000000000 + seq, seq % 5 = 0 FROM ") + seq);
    }
    // The bulk load changes the tables' sizes and key spread; new statistics keep the server from
    // planning the report on old ones.
    for (const char* t : {"foreigntrans", "foretax", "foredetails", "agentmove", "vendorstatment", "vendors",
                          "agencies"})
        c.execute(QStringLiteral("ANALYZE TABLE ") + QLatin1String(t));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Both arguments fall back to their defaults when missing, not a number, zero or negative.
    const int count = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 500000;
    const int rounds = app.arguments().value(2).toInt() > 0 ? app.arguments().value(2).toInt() : 5;

    // Declared before the connections, so it is destroyed after them and outlives their use of the
    // database.
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("svcrepbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    QElapsedTimer clock;
    clock.start();
    fill(c, count);
    std::printf("%d services written in %.1f s\n", count, double(clock.elapsed()) / 1000);
    const core::Context ctx = bench::contextOn(c);
    bench::BareClient bare(db.name());

    reports::ServicesFilter year;
    year.from = QDate(2025, 1, 1);
    year.to = QDate(2025, 12, 31);
    // Copied from the year, as is the settled case, so all three cover the same dates.
    reports::ServicesFilter vendor = year;
    // Vendor 17 needs seq % 50 = 16 and carrier 640 needs seq % 3 = 0; together they leave one
    // service in 150: 66, 216, 366 and so on.
    vendor.vendorAccount = QStringLiteral("211000017");
    vendor.carrier = QStringLiteral("640");
    reports::ServicesFilter settled = year;
    settled.settlement = reports::Settlement::ByCustomer;
    settled.withInvoiceNo = true;
    const QList<std::pair<const char*, reports::ServicesFilter>> cases = {
        {"a year", year}, {"a vendor and carrier", vendor}, {"settled, invoice numbers", settled}};

    // Keeps the plain year's rows beyond the loop for the export.
    QList<reports::ServiceRow> listed;
    for (const auto& [name, filter] : cases) {
        vdb::Query q(c);
        // The filter's values are bound and then written out into the text, so the bare client and
        // EXPLAIN get one complete statement without parameters.
        reports::buildServicesQuery(filter).bindTo(q);
        const QByteArray sql = q.expandedSql().toUtf8();
        vdb::Query plan(c);
        plan.setSql(QStringLiteral("EXPLAIN ") + QString::fromUtf8(sql));
        plan.open();
        // One line for each table of the join; fields 2, 3, 5 and 8 of EXPLAIN are its table,
        // type, key and rows.
        for (; !plan.eof(); plan.next())
            std::printf("  plan (%s): table=%s type=%s key=%s rows=%s\n", name, qPrintable(plan.field(2).asString()),
                        qPrintable(plan.field(3).asString()), qPrintable(plan.field(5).asString()),
                        qPrintable(plan.field(8).asString()));
        QList<reports::ServiceRow> rows;
        qint64 theirs = 0;
        reports::servicesReport(ctx, filter, rows);  // warms the caches for both
        std::vector<double> a, b;
        // The two sides alternate within each round, so a slow spell of the machine falls on both
        // instead of on one.
        for (int i = 0; i < rounds; ++i) {
            a.push_back(bench::timeOf([&] { reports::servicesReport(ctx, filter, rows); }));
            b.push_back(bench::timeOf([&] { theirs = bare.read(sql).rows; }));
        }
        // The medians are in nanoseconds, hence 1e6 for milliseconds and 1e9 for seconds: 50,000
        // rows in 200 ms print as 250,000 rows/s.
        const double tOurs = bench::median(a), tBare = bench::median(b);
        std::printf("%-26s %7lld rows: report %8.1f ms, bare %8.1f ms, ratio %.2f (target <= 1.5), %.0f rows/s%s\n",
                    name, static_cast<long long>(rows.size()), tOurs / 1e6, tBare / 1e6, tOurs / tBare,
                    double(rows.size()) / (tOurs / 1e9), rows.size() == theirs ? "" : "  ROW COUNTS DIFFER");
        // True for the plain year alone: the vendor case sets an account and the settled case asks
        // for invoice numbers.
        if (filter.orderBy.isEmpty() && !filter.withInvoiceNo && filter.vendorAccount.isEmpty())
            listed = rows;
    }

    // Removes itself and the workbook when main ends.
    QTemporaryDir dir;
    vsheet::ExportOptions options = reports::servicesExportOptions();
    options.path = dir.filePath(QStringLiteral("services.xlsx"));
    options.open = false;
    // The clock is not restarted between the two readings, so the export's total includes turning
    // the rows into values: 400 ms for the values and 1500 ms in all leave 1100 ms for the
    // workbook.
    clock.restart();
    const QVector<QVariantList> table = reports::servicesExportRows(listed);
    const double tableMs = double(clock.nsecsElapsed()) / 1e6;
    const vsheet::ExportResult r = vsheet::exportRows(table, options);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("export of %d rows x 38 columns: %.1f ms (target < 3000 ms; the rows' values %.1f ms), %.0f rows/s\n",
                r.rows, ms, tableMs, r.rows / (ms / 1000));
    // The targets are only printed; a missed one or differing row counts leave the exit status at
    // 0.
    return 0;
}
