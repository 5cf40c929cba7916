// The services report's batch posting: `services` registered services
// (5,000 by default) with their tax rows and no ledger rows are posted to
// the customer's and the vendor's ledger through
// reports::actions::postReport, one transaction per service, against a bare
// client sending per service the same statements (the service read with its
// taxes and locked, the two existence tests of each ledger, the two
// inserts and the audit row of each side posted) in a transaction of its
// own (target: at most 2x). Prints
// services per second; the ledgers are emptied between rounds.
//
//   build/bench/ServiceBatchPostBench [services] [rounds]
#include "BareClient.h"
#include "BenchContext.h"
#include "reports/core/ServiceActions.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Loads 50 vendors, 200 customers and the services, each table in one statement that selects from
// MariaDB's seq_1_to_N sequence tables, so no row crosses the connection. Account numbers are
// built alike in every table, because postBare() joins customers to services by account text:
// customer 7 is '113000007'.
void fill(vdb::Connection& c, int services)
{
    c.execute(QStringLiteral("INSERT IGNORE INTO services (servcode, servname, catag, sn) VALUES "
                             "(1, 'تذاكر طيران', 1, 1)"));
    c.execute(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) "
                             "SELECT seq, CONCAT('مزود ', seq), CONCAT('2110', LPAD(seq, 5, '0')) FROM seq_1_to_50"));
    c.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) "
                             "SELECT seq, CONCAT('عميل ', seq), CONCAT('1130', LPAD(seq, 5, '0')) FROM seq_1_to_200"));
    const QString seq = QStringLiteral("seq_1_to_%1").arg(services);
    // The service's sn is set to seq rather than left to the server, since main() posts sn 1 to
    // the count and foretax refers to it. Every twentieth service is a refund. Service 20, for
    // example, is 'RF' with vendor 21, customer 21, document 1480000000020, price 120 and
    // clientdue 150.
    c.execute(QStringLiteral(
                  "INSERT INTO foreigntrans (sn, tr, xdate, vendglaccno, clientglaccno, srvscode, docno, status, "
                  "paxage, Paxname, remarks, xcurr, xrate, fcrvendprice, fcvendcamount, fccompcamount, "
                  "fcagentdamount, vdisvalue, description, usersign, carrier, salecurr, salexrate, isair, evrate, "
                  "officeid, seqsn, clientdue) "
                  "SELECT seq, seq, '2025-03-10', CONCAT('2110', LPAD(seq % 50 + 1, 5, '0')), "
                  "CONCAT('1130', LPAD(seq % 200 + 1, 5, '0')), '1', 1480000000000 + seq, "
                  "IF(seq % 20 = 0, 'RF', 'NW'), 'ADT', CONCAT('PAX/NAME ', seq), '', 'LYD', 1, 100 + seq % 900, 0, "
                  "5, 2, 7, 'طرابلس - تونس', 'AH', '148', 'LYD', 1, 2, 1, 1, seq, 130 + seq % 900 FROM ")
              + seq);
    c.execute(QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, wv, yq, xt, fare) "
                             "SELECT seq, '148', 1480000000000 + seq, 'NW', 10, 20, 5, 100 FROM ")
              + seq);
    // The tables have just been filled in bulk; fresh statistics let the optimizer plan both
    // sides' joins on the real row counts.
    for (const char* t : {"foreigntrans", "foretax", "vendors", "agencies"})
        c.execute(QStringLiteral("ANALYZE TABLE ") + QLatin1String(t));
}

// The statements of one service's posting, as a bare client sends them.
void postBare(bench::BareClient& bare, qint64 sn)
{
    // The FOR UPDATE locks below have to last until the inserts are in; under autocommit each
    // would end with its own statement.
    bare.run(QByteArrayLiteral("START TRANSACTION"));
    QByteArray row[24];
    // The tax subquery filters on usn itself, so it sums one service's rows and not the whole
    // table. Column 23 is the vendor's amount: for service 1, price 101 plus taxes 35 less
    // discount 7 gives 129, with the columns fill() leaves out at 0.
    bare.each(QStringLiteral(
                  "SELECT a.sn, a.seqsn, a.tr, a.xdate, g.agencyid, g.agency, a.clientglaccno, a.vendglaccno, "
                  "a.srvscode, a.carrier, a.docno, a.status, a.Paxname, a.paxage, a.usersign, a.officeid, a.remarks, "
                  "a.xcurr, a.xrate, a.salecurr, a.evrate, a.clientdue, t.usn IS NOT NULL, "
                  "IF(a.status = 'RF', -ABS(a.fcrvendprice) + a.fcvendcamount - ABS(COALESCE(t.taxes, 0)) + "
                  "a.fcvndfix + ABS(a.vdisvalue), a.fcrvendprice + a.fcvendcamount + COALESCE(t.taxes, 0) + "
                  "a.fcvndfix - a.vdisvalue) FROM foreigntrans a LEFT JOIN agencies g ON g.GenAccNo = a.clientglaccno "
                  "LEFT JOIN (SELECT usn, SUM(wv + yr + yq + libya + xt - cp + penalty) AS taxes FROM foretax "
                  "WHERE usn = %1 GROUP BY usn) t ON t.usn = a.sn WHERE a.sn = %1 FOR UPDATE")
                  .arg(sn)
                  .toUtf8(),
              [&](char** r, const unsigned long* len) {
                  // The client library's row buffer doesn't outlast the fetch, so each field is
                  // copied by its length, and NULL becomes an empty array. The 24 and the indexes
                  // used below follow the order of the select list and must change with it.
                  for (int i = 0; i < 24; ++i)
                      row[i] = r[i] ? QByteArray(r[i], qsizetype(len[i])) : QByteArray();
              });
    const QByteArray docno = row[10], status = row[11];
    for (const QString& t : {QStringLiteral("agentmove"), QStringLiteral("vendorstatment")}) {
        const QString code = t == QLatin1String("agentmove") ? QStringLiteral("srvcode") : QStringLiteral("srvstype");
        // Looks for a posting by the service's own number. COUNT(*) answers one row even when
        // nothing matches, so 0 means not yet posted.
        const qint64 byKey = bare.value(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1 AND usn = %3 LIMIT 1 FOR UPDATE").arg(t, code).arg(sn));
        // Sent only when the first test finds nothing: it looks for a row of the same document
        // that carries no service number. With the ledgers emptied, every service sends both tests
        // for both ledgers. The answer is dropped, as only the round trip matters here.
        if (byKey == 0)
            bare.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 1 AND docno = '%3' AND status = '%4' AND "
                                      "airlineid = '148' AND COALESCE(usn, 0) = 0 LIMIT 1 FOR UPDATE")
                           .arg(t, code, QString::fromUtf8(docno), QString::fromUtf8(status)));
    }
    // A refund swaps the sides: the customer is credited instead of debited, and the vendor
    // debited instead of credited. Service 1 debits its customer 131; service 20 credits its
    // customer 150.
    const bool refund = status == "RF";
    const QString due = QString::fromUtf8(row[21]), vendue = QString::fromUtf8(row[23]);
    // The first arg() fills %1 to %9 in one pass; each later call takes the lowest marker left, so
    // sn, seqsn and the refund flag must stay in that order for %10, %11 and %12.
    bare.run(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, "
                            "Debit, Credit, Balance, Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, "
                            "exchangetkt, fare, grandtot, paxname, routex, airlineid, exchangeamount, srvcode, tr, "
                            "xcurr, xrate, amount, usn, seqsn, rfstatus, xdebit, xcredit) VALUES (%1, '%2', "
                            "'2025-03-10', '%3', '0', 0, 0, %4, %5, 0, '', 1, 35, 1, '%6', 'ADT', '', 0, 0, '%7', '', "
                            "'148', 0, 1, %8, 'LYD', 1, %9, %10, %11, %12, %4, %5)")
                 .arg(QString::fromUtf8(row[4]), QString::fromUtf8(row[6]), QString::fromUtf8(docno),
                      refund ? QStringLiteral("0") : due, refund ? due : QStringLiteral("0"),
                      QString::fromUtf8(status), QString::fromUtf8(row[12]), QString::fromUtf8(row[2]), due)
                 .arg(sn)
                 .arg(QString::fromUtf8(row[1]))
                 .arg(refund ? 1 : 0));
    // Here vendorid and Agentid take the two account numbers, not the vendor's code or the
    // customer's agencyid.
    bare.run(QStringLiteral("INSERT INTO vendorstatment (vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, "
                            "Debit, Credit, Balance, Description, xcurr, xrate, amount, tr, usn, seqsn, airlineid, "
                            "officeid, Compromise, xdebit, xcredit) VALUES (%1, %2, 1, '2025-03-10', '%3', 0, '%4', "
                            "%5, %6, 0, '%7', 'LYD', 1, %8, %9, %10, %11, '148', 1, '0', %5, %6)")
                 .arg(QString::fromUtf8(row[7]), QString::fromUtf8(row[6]), QString::fromUtf8(docno),
                      QString::fromUtf8(status), refund ? vendue : QStringLiteral("0"),
                      refund ? QStringLiteral("0") : vendue, QString::fromUtf8(row[12]), vendue,
                      QString::fromUtf8(row[2]))
                 .arg(sn)
                 .arg(QString::fromUtf8(row[1])));
    for (const char* side : {"ترحيل لحساب عميل", "ترحيل لحساب مزود"})
        bare.run(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, "
                                "GenCompID, usn) VALUES ('AH', CURDATE(), CURTIME(), '%1', '%2', 'BENCH', '%3', "
                                "'148', '35', '%4')")
                     .arg(QString::fromUtf8(side), QString::fromUtf8(docno), QString::fromUtf8(status))
                     .arg(sn));
    // One commit per service, as on the program's side; a shared one would spare the bare client
    // work the program has to do.
    bare.run(QByteArrayLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A missing, non-numeric, zero or negative argument converts to 0 or less and falls back to
    // the default.
    const int count = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 5000;
    const int rounds = app.arguments().value(2).toInt() > 0 ? app.arguments().value(2).toInt() : 3;

    // Declared before both connections, so it is destroyed after them.
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("batchpostbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    fill(c, count);
    core::Context ctx = bench::contextOn(c);
    ctx.operatorLevel = 3;
    bench::BareClient bare(db.name());
    QList<qint64> usns;
    for (int i = 1; i <= count; ++i)
        usns << i;
    // Runs outside the timed parts. Rows left from the pass before would answer the existence
    // tests and change the work measured.
    auto empty = [&] {
        c.execute(QStringLiteral("DELETE FROM agentmove"));
        c.execute(QStringLiteral("DELETE FROM vendorstatment"));
        c.execute(QStringLiteral("DELETE FROM traceop"));
    };

    std::vector<double> ours, theirs;
    int posted = 0;
    for (int round = 0; round < rounds; ++round) {
        empty();
        ours.push_back(bench::timeOf([&] {
            const auto r = reports::actions::postReport(ctx, usns, reports::actions::BatchCaller::Import);
            posted = r.numbers.customerRows;
        }));
        // Without this the bare client would meet the program's postings, and its first test would
        // spare it the second.
        empty();
        theirs.push_back(bench::timeOf([&] {
            for (qint64 sn : usns)
                postBare(bare, sn);
        }));
    }
    // Each side's median is taken on its own and the ratio is between the two medians. Times are
    // in nanoseconds: 5,000 services in 2.5e9 print as 2500.0 ms and 2000 services/s. The posted
    // figure is the last round's customer rows, to be held against the count.
    const double tOurs = bench::median(ours), tBare = bench::median(theirs);
    std::printf("batch posting of %d services (%d posted): %.1f ms, bare %.1f ms, ratio %.2f (target <= 2), "
                "%.0f services/s\n",
                count, posted, tOurs / 1e6, tBare / 1e6, tOurs / tBare, double(count) / (tOurs / 1e9));
    // The target is only printed; a ratio above it still exits with 0.
    return 0;
}
