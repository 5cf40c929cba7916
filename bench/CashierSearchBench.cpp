// The cashier-file picker's search over a large cashier file: 300,000 items
// with their services (a year of dates, 500 customers, a tenth in dollars,
// a fifth at a second branch, one in twenty with "VIP" in its remarks),
// searched through searchCashier (rows read into the picker's rows) against
// the same rows read by a bare client with the one statement a database
// engineer would write, on a connection kept open, rounds in turns, medians
// of seven. Three searches: the whole year of every branch, one customer,
// and "VIP" in the remarks. Prints both times and their ratio (target: at
// most 1.5) and whether both read the same rows.
//
//   build/bench/CashierSearchBench [items]
#include "BareClient.h"
#include "BenchContext.h"
#include "invoicing/core/CashierSearch.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

void fill(vdb::Connection& c, int items)
{
    QElapsedTimer t;
    t.start();
    c.execute(QStringLiteral("INSERT IGNORE INTO services (servcode, servname, catag, sn) VALUES "
                             "(3, 'حجز فندقي', 1, 2), (13, 'تأشيرات', 1, 3)"));
    c.execute(QStringLiteral(
        "INSERT INTO foreigntrans (sn, xdate, docno, status, Paxname, remarks, xcurr) "
        "SELECT seq, '2025-01-01' + INTERVAL (seq % 365) DAY, LPAD(seq, 10, '0'), 'NW', CONCAT('PAX/', seq), "
        "IF(seq % 20 = 3, CONCAT('VIP group ', seq), CONCAT('booked by phone ', seq)), "
        "IF(seq % 10 = 0, 'USD', 'LYD') FROM seq_1_to_%1")
                  .arg(items));
    c.execute(QStringLiteral(
        "INSERT INTO cashier (usn, xdate, xtime, custid, agentname, servcode, airlineid, docno, paxname, description, "
        "total, grandtot, amount, officecomm, paidcomm, dueamount, paid, opid, genofficeid, genaccno, status, "
        "docstatus, xcurr, xrate, tr, extstatus) "
        "SELECT seq, '2025-01-01' + INTERVAL (seq % 365) DAY, '10:15:00', 1000 + seq % 500, "
        "CONCAT('وكالة رقم ', 1000 + seq % 500), ELT(1 + seq % 3, 1, 3, 13), 100 + seq % 40, LPAD(seq, 10, '0'), "
        "CONCAT('PAX/', seq), 'طرابلس - اسطنبول', 100 + seq % 997, 100 + seq % 997, (100 + seq % 997) * 1.25, 5, 0, "
        "100 + seq % 997, 0, 'AH', IF(seq % 5 = 0, 2, 1), CONCAT('11301', 1000 + seq % 500), IF(seq % 17 = 0, 2, 1), "
        "'NW', IF(seq % 10 = 0, 'USD', 'LYD'), 1, seq, '0' FROM seq_1_to_%1")
                  .arg(items));
    c.execute(QStringLiteral("ANALYZE TABLE cashier, foreigntrans, services"));
    std::printf("%d cashier items with their services written in %.1f s\n", items, t.elapsed() / 1000.0);
}

// The bare statement: the same columns and rows, in the same order.
QByteArray bareSql(const QString& where)
{
    return QStringLiteral(
               "SELECT a.sn, a.usn, dd.remarks, a.DocStatus, a.invstatus, a.xdate, a.custid, a.agentname, a.servcode, "
               "c.servname, a.description, a.airlineid, a.docno, a.paxname, a.total, a.amount, a.dueamount, a.status, "
               "a.tr FROM cashier a JOIN services c ON c.servcode = a.servcode "
               "LEFT JOIN foreigntrans dd ON dd.sn = a.usn WHERE a.xcurr = 'LYD' AND a.xdate BETWEEN '2025-01-01' "
               "AND '2025-12-31' %1 ORDER BY a.xdate, a.dueamount DESC, a.sn")
        .arg(where)
        .toUtf8();
}

void compare(const char* name, const core::Context& ctx, bench::BareClient& bare, const invoicing::CashierFilter& f,
             const QString& where)
{
    const QByteArray sql = bareSql(where);
    qint64 found = 0, bareRows = 0;
    money::Amount due;
    qint64 bareDue = 0;
    // The picker keeps the rows it found until its next search: the rows of
    // a round are freed between rounds, outside both times.
    QList<invoicing::CashierRow> kept;
    std::vector<double> oursNs, theirsNs;
    for (int round = 0; round < 7; ++round) {
        kept.clear();
        oursNs.push_back(bench::timeOf([&] {
            kept = invoicing::searchCashier(ctx, f);
            found = kept.size();
            due = money::Amount();
            for (const invoicing::CashierRow& r : kept)
                due += r.dueamount;
        }));
        theirsNs.push_back(bench::timeOf([&] {
            const bench::BareClient::Read r = bare.read(sql, 16);
            bareRows = r.rows;
            bareDue = r.sum[0];
        }));
    }
    const double ours = bench::median(oursNs), theirs = bench::median(theirsNs);
    std::printf("%-22s %7lld rows: searchCashier %8.1f ms, bare statement %8.1f ms; ratio %.2f (target <= 1.5)%s\n",
                name, static_cast<long long>(found), ours / 1e6, theirs / 1e6, ours / theirs,
                found == bareRows && due.units() == bareDue ? "" : "  ROWS DIFFER");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int items = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 300000;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("cshbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    fill(c, items);
    core::Context ctx = bench::contextOn(c);

    bench::BareClient bare(db.name());
    invoicing::CashierFilter f;
    f.currency = QStringLiteral("LYD");
    f.from = QDate(2025, 1, 1);
    f.to = QDate(2025, 12, 31);
    f.allBranches = true;
    compare("the year, every branch", ctx, bare, f, QString());

    invoicing::CashierFilter one = f;
    one.allBranches = false;
    one.customer = 1123;
    compare("one customer", ctx, bare, one, QStringLiteral("AND a.genofficeid = 1 AND a.custid = 1123"));

    invoicing::CashierFilter vip = f;
    vip.allBranches = false;
    vip.remarks = QStringLiteral("VIP");
    compare("remarks with VIP", ctx, bare, vip, QStringLiteral("AND a.genofficeid = 1 AND dd.remarks LIKE '%VIP%'"));
    return 0;
}
