// The carrier settlement over a large register: `count` services (1,000,000
// by default) of the settled vendor over a year, one in nine a refund, a
// third of them of ticket type 1, commissions as percentages and as
// amounts, and a tenth as many of another vendor among them. Times
// tickets::carrierSettlement for the year against the best of the single
// statements a database engineer would send bare for the same sums (the
// program's own, and the same over a full scan of the register), read on a
// plain client connection, rounds in turns (target: at most 1.5x).
//
//   build/bench/CarrierSettlementBench [count] [rounds]
#include "BareClient.h"
#include "BenchContext.h"
#include "support/TestDb.h"
#include "tickets/core/AirlineReports.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <iterator>
#include <vector>

namespace {

void fill(vdb::Connection& c, int count)
{
    c.execute(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (148, 'XYZ AIR', '2101005'), "
                             "(149, 'OTHER AIR', '2101006')"));
    // A year of sales in date order, one service in eleven another vendor's,
    // so that the vendor has `count` of them.
    const int total = count + count / 10;
    c.execute(QStringLiteral(
                  "INSERT INTO foreigntrans (xdate, docno, status, carrier, vendglaccno, clientglaccno, vdiscountype, "
                  "vdiscount, Paxname, usersign) SELECT DATE_ADD('2025-01-01', INTERVAL FLOOR((seq - 1) * 365 / %1) "
                  "DAY), CONCAT('148', LPAD(seq, 10, '0')), IF(seq MOD 9 = 0, 'RF', IF(seq MOD 50 = 1, 'VO', 'NW')), "
                  "'148', IF(seq MOD 11 = 0, '2101006', '2101005'), '1201012', IF(seq MOD 4 = 0, 0, 1), "
                  "IF(seq MOD 4 = 0, 25, 9), CONCAT('PASSENGER/', seq), 'AH' FROM seq_1_to_%1")
                  .arg(total));
    c.execute(QStringLiteral("INSERT INTO foretax (usn, docno, Status, Fare, wv, yq, yr, cp, penalty, libya, xt) "
                             "SELECT sn, docno, status, IF(status = 'RF', -1, 1) * (400 + sn MOD 997 + 0.125), "
                             "5, 12.5, 30, IF(sn MOD 11 = 0, 20, 0), IF(sn MOD 13 = 0, 35, 0), 10, 20 "
                             "FROM foreigntrans"));
    c.execute(QStringLiteral("INSERT INTO foredetails (usn, airlineid, docno, Status, r1, r2, tktype) SELECT sn, "
                             "carrier, docno, status, 'TIP', 'IST', IF(sn MOD 3 = 0, 1, 0) FROM foreigntrans"));
    c.execute(QStringLiteral("ANALYZE TABLE foreigntrans, foretax, foredetails"));
}

// The sums of the settlement, grouped as the program groups them; `hint`
// goes after the register's name.
QByteArray bareSums(const char* hint)
{
    return QStringLiteral(
               "SELECT a.status = 'RF' AS rf, b.tktype, SUM(c.fare), "
               "SUM(CASE WHEN a.vdiscountype = 0 THEN a.vdiscount ELSE c.fare * a.vdiscount / 100 END), "
               "SUM(c.wv), SUM(c.yq), SUM(c.yr), SUM(c.cp), SUM(c.penalty), SUM(c.libya), SUM(c.xt) "
               "FROM foreigntrans a %1 LEFT JOIN foretax c ON c.usn = a.sn LEFT JOIN foredetails b ON b.usn = a.sn "
               "WHERE a.vendglaccno = '2101005' AND a.xdate BETWEEN '2025-01-01' AND '2025-12-31' "
               "AND b.tktype IN (0, 1) GROUP BY rf, b.tktype")
        .arg(QLatin1String(hint))
        .toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 1000000;
    const int rounds = app.arguments().value(2).toInt() > 0 ? app.arguments().value(2).toInt() : 5;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("settlebench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    QElapsedTimer clock;
    clock.start();
    fill(c, count);
    std::printf("%d services written in %.1f s\n", count + count / 10, double(clock.elapsed()) / 1000);
    const core::Context ctx = bench::contextOn(c);
    bench::BareClient bare(db.name());

    const struct {
        const char* name;
        QByteArray sql;
    } statements[] = {
        {"the program's statement", bareSums("")},
        {"over a full scan", bareSums("IGNORE INDEX (ix_foreigntrans_vendor, ix_foreigntrans_xdate, ix_foreigntrans_settlement)")},
    };
    constexpr int kinds = int(std::size(statements));
    tickets::CarrierSettlement s;
    qint64 bareFare[kinds] = {};
    std::vector<double> ours, theirs[kinds];
    // In turns: the settlement, then each bare statement.
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(bench::timeOf([&] {
            s = tickets::carrierSettlement(ctx, QStringLiteral("2101005"), QDate(2025, 1, 1), QDate(2025, 12, 31));
        }));
        for (int k = 0; k < kinds; ++k)
            theirs[k].push_back(bench::timeOf([&] { bareFare[k] = bare.read(statements[k].sql, 2).sum[0]; }));
    }
    const money::Amount fares = s.sales[0].fare + s.sales[1].fare - s.refunds[0].fare - s.refunds[1].fare;
    int best = 0;
    for (int k = 0; k < kinds; ++k) {
        std::printf("bare, %-24s %9.1f ms%s\n", statements[k].name, bench::median(theirs[k]) / 1e6,
                    fares.units() == bareFare[k] ? "" : "  SUMS DIFFER");
        if (bench::median(theirs[k]) < bench::median(theirs[best]))
            best = k;
    }
    const double tOurs = bench::median(ours), tBare = bench::median(theirs[best]);
    std::printf("settlement %9.1f ms, best bare (%s) %9.1f ms, ratio %.2f (target <= 1.5); payable %s\n",
                tOurs / 1e6, statements[best].name, tBare / 1e6, tOurs / tBare, qPrintable(s.payable().toString()));
    return 0;
}
