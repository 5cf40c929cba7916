// The per-airline sales reports over a register of 300,000 services by
// default (or the first argument): 20 vendors, three currencies, a year of
// dates, sales, exchanges, refunds and voids, electronic and paper
// documents, ten staff signs, each with its tax and segment rows. Each
// report through its own function (the statement, the rows read onto the
// money type, the audit row) against the same statement and the same audit
// row sent bare by a plain client, in turns (rounds: the second argument,
// 40 by default); the medians and their ratio printed.
//
//   build/bench/AirlineSalesBench [services] [rounds]
#include "BareClient.h"
#include "BenchContext.h"
#include "platform/db/Db.h"
#include "reports/core/AirlineSales.h"
#include "support/TestDb.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// The audit row as the reports write it, sent bare.
QByteArray auditRow(const QString& operation, const QString& details)
{
    // The two-argument arg() fills both places in one pass, so a percent sign inside the first
    // text is not taken for a place. The texts land between the quotes as they are and must hold
    // no quote of their own.
    return QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, "
                          "GenCompID, usn) VALUES ('AH', CURDATE(), CURTIME(), '%1', '%2', 'WS-BENCH', "
                          "'01/03/2025', '31/03/2025', '35', '0')")
        .arg(operation, details)
        .toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    const int services = argc > 1 ? std::atoi(argv[1]) : 300000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("asbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    core::Context ctx = bench::contextOn(c);
    // contextOn signs as BN; AH is the sign auditRow writes and one of the ten in the generated
    // services.
    ctx.userSign = QStringLiteral("AH");

    QElapsedTimer built;
    built.start();
    // Each column steps by its own divisor so that the values mix: seq DIV 20 stays the same
    // across one pass of the 20 vendors, which gives every vendor every status. Service 105 gets
    // vendor 2101005, carrier 105, 16 April, document 4000000105, status NW, sign FP and EUR.
    c.execute(QStringLiteral(
                  "INSERT INTO foreigntrans (sn, xdate, vendglaccno, docno, status, Paxname, paxage, usersign, "
                  "vdiscount, vdiscountype, carrier, xcurr)"
                  " SELECT seq, DATE_ADD('2025-01-01', INTERVAL seq MOD 365 DAY), 2101000 + seq MOD 20,"
                  "  CONCAT(IF((seq DIV 11) MOD 10 < 7, '2', '4'), LPAD(seq, 9, '0')),"
                  "  ELT(1 + (seq DIV 20) MOD 20, 'NW','NW','NW','NW','NW','NW','NW','NW','NW','NW','NW','NW','NW','NW',"
                  "   'NW','NW','RF','RF','EX','VO'),"
                  "  CONCAT('PAX/', seq), 'ADT', ELT(1 + (seq DIV 3) MOD 10, 'AH','BK','CM','DN','EO','FP','GQ','HR','IS','JT'),"
                  "  5 + seq MOD 3, 1, LPAD(100 + seq MOD 20, 3, '0'),"
                  "  ELT(1 + (seq DIV 7) MOD 8, 'LYD','LYD','LYD','LYD','LYD','USD','USD','EUR')"
                  " FROM seq_1_to_%1")
                  .arg(services));
    // Reads the services just inserted, so it must run after them. Service 105 gets a fare of 100
    // + 105 + 0.125 = 205.125; only refunds carry a penalty.
    c.execute(QStringLiteral(
                  "INSERT INTO foretax (usn, airlineid, docno, fare, wv, yr, yq, libya, xt, cp, penalty)"
                  " SELECT sn, carrier, docno, 100 + sn MOD 900 + 0.125, 10, 20 + sn MOD 5, 30, 5, 15 + sn MOD 7,"
                  "  IF(status = 'RF', 10, IF(sn MOD 13 = 0, 3, 0)), IF(status = 'RF', 15, 0) FROM foreigntrans"));
    c.execute(QStringLiteral(
        "INSERT INTO foredetails (usn, airlineid, docno, r1, r2, tktype) SELECT sn, carrier, docno, 'TIP', 'IST',"
        " (sn DIV 40) MOD 2 FROM foreigntrans"));
    // Refreshes the optimizer's statistics after the bulk inserts, so that plans rest on the real
    // row counts.
    c.execute(QStringLiteral("ANALYZE TABLE foreigntrans, foretax, foredetails"));
    std::printf("built %d services with their tax and segment rows in %.1f s\n", services,
                built.nsecsElapsed() / 1e9);

    bench::BareClient bare(db.name());
    // Vendor and carrier both come from seq MOD 20, so 2101005 goes only with airline 105; another
    // pairing would match no service. As 20 and 365 share the factor 5, this vendor's services
    // fall on every fifth day: six dates in March, the 2nd to the 27th.
    const QString vendor = QStringLiteral("2101005");
    const QDate from(2025, 3, 1), to(2025, 3, 31);

    reports::DetailsRequest details;
    details.from = from;
    details.to = to;
    details.currency = QStringLiteral("LYD");
    details.vendorAccount = vendor;
    details.airlineText = QStringLiteral("105");

    reports::SummaryRequest summary;
    summary.from = QDate(2025, 1, 1);
    summary.to = QDate(2025, 6, 30);
    summary.currency = QStringLiteral("LYD");
    summary.vendorName = QStringLiteral("AIR");
    summary.vendorAccount = vendor;
    summary.kind = reports::TicketKind::Electronic;
    summary.staff = {reports::StaffChoice::AllButTicked, {QStringLiteral("AH"), QStringLiteral("BK")}};

    // The braces fill the members by position, so the values must keep the order AnalysisRequest
    // declares.
    reports::AnalysisRequest analysis{from, to, QStringLiteral("105"), QStringLiteral("AIR"), vendor, {}};

    // Takes the statement's text with the request's values filled in, once and before any timing,
    // so the bare side sends what the report's own builder makes without paying for the building.
    auto expanded = [&c](auto build, const auto& request) {
        vdb::Query q(c);
        build(q, request);
        return q.expandedSql().toUtf8();
    };
    const QByteArray detailsSql = expanded(reports::detailsQuery, details);
    const QByteArray summarySql = expanded(reports::summaryQuery, summary);
    const QByteArray analysisSql = expanded(reports::analysisQuery, analysis);
    const QByteArray detailsAudit = auditRow(QStringLiteral("تقرير مبيعات"), QStringLiteral("105"));
    const QByteArray summaryAudit = auditRow(QStringLiteral("ملخص مبيعات"), QStringLiteral("خلال فترة"));

    if (qEnvironmentVariableIsSet("VANTORO_BENCH_PLANS"))
        for (const QByteArray* sql : {&detailsSql, &summarySql, &analysisSql})
            bare.each("EXPLAIN " + *sql, [](MYSQL_ROW row, const unsigned long*) {
                // EXPLAIN's columns by position: 1 select_type, 2 table, 5 key, 8 rows, 9 Extra.
                // The key is NULL when no index is used, hence the dash.
                std::printf("  %s %s key=%s rows=%s %s\n", row[1], row[2], row[5] ? row[5] : "-",
                            row[8] ? row[8] : "-", row[9] ? row[9] : "");
            });

    int failures = 0;
    // The pair holds nanoseconds, program first: 3,000,000 against 2,400,000 prints 3.000 ms,
    // 2.400 ms and ratio 1.25.
    auto report = [&](const char* name, qsizetype rows, const std::pair<double, double>& t) {
        const double ratio = t.first / t.second;
        std::printf("%-24s %6lld rows  program %8.3f ms  bare %8.3f ms  ratio %.2f\n", name, (long long)rows,
                    t.first / 1e6, t.second / 1e6, ratio);
        // A ratio of exactly 1.5 still passes.
        if (ratio > 1.5)
            ++failures;
    };

    // This untimed run gives the row count and takes the first-run costs out of the measured
    // rounds.
    const auto d = reports::salesDetails(ctx, details);
    report("sales details (month)", d.numbers.size(),
           bench::inTurns(
               rounds, [&] { reports::salesDetails(ctx, details); },
               [&] {
                   // 7 and 11 are zero-based columns summed as exact decimals; they depend on the
                   // order in which detailsQuery selects.
                   bare.read(detailsSql, 7, 11);
                   bare.run(detailsAudit);
               }));
    const auto s = reports::salesSummary(ctx, summary);
    // The figure printed as rows is the issued count from the summary, and the timed program side
    // also lays out the sheet.
    report("sales summary (half year)", s.numbers.issued.count,
           bench::inTurns(
               rounds, [&] { reports::summarySheet(reports::salesSummary(ctx, summary).numbers); },
               [&] {
                   bare.read(summarySql, 2, 10);
                   bare.run(summaryAudit);
               }));
    const auto a = reports::taxAnalysis(ctx, analysis);
    report("tax analysis (month)", a.numbers.size(),
           bench::inTurns(
               rounds, [&] { reports::taxAnalysis(ctx, analysis); },
               [&] {
                   bare.read(analysisSql, 8, 18);
                   // The details audit row serves here too: an insert of the same shape into the
                   // same table.
                   bare.run(detailsAudit);
               }));
    // The statements alone, without the audit rows' writes.
    std::vector<double> alone;
    // The order fixes the indexes printed below: 0 details, 1 summary, 2 analysis. No amount
    // columns are named, so read() only turns the cells into strings.
    for (const QByteArray* sql : {&detailsSql, &summarySql, &analysisSql})
        alone.push_back(bench::median([&] {
            std::vector<double> t;
            for (int i = 0; i < rounds; ++i)
                t.push_back(bench::timeOf([&] { bare.read(*sql); }));
            return t;
        }()));
    std::printf("statements alone, bare: details %.3f ms, summary %.3f ms, analysis %.3f ms\n", alone[0] / 1e6,
                alone[1] / 1e6, alone[2] / 1e6);
    std::printf("%s\n", failures ? "SLOWER THAN 1.5 x BARE" : "all within 1.5 x bare");
    // Only the three paired reports can fail the run; the times of the statements alone are just
    // printed.
    return failures ? 1 : 0;
}
