// The invoices issued in a period over a large invoice table: `rows`
// invoices (200,000 by default) spread over four years, 300 customers, a
// third of them paid. Times the list of one year through
// invoicing::issuedInvoices (the rows, their paid state and the audit row of
// the listing) against the best single statement a bare client sends for the
// same rows, read column by column: the list's own statement, and the same
// without its ordering (target: at most 1.5x of the faster). The list is
// refilled as the window refills the rows it shows; its first listing, into
// fresh memory, is printed apart.
//
//   build/bench/InvoicesListBench [rows] [rounds]
#include "BareClient.h"
#include "BenchContext.h"
#include "invoicing/core/InvoiceLists.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

void fill(vdb::Connection& c, int rows)
{
    c.execute(QStringLiteral(
                  "INSERT INTO invoices (invno, subinvno, XDate, custid, custname, Docno, amount, total, Description, "
                  "OpID, GenCompID, xcurr, xrate, paid, paidamount, dueamount) "
                  "SELECT seq, seq DIV 300 + 1, DATE_ADD('2022-01-01', INTERVAL seq MOD 1461 DAY), seq MOD 300 + 1, "
                  "CONCAT('عميل رقم ', seq MOD 300 + 1), LPAD(seq, 6, '0'), 100 + seq MOD 900 + 0.125, "
                  "100 + seq MOD 900 + 0.125, CONCAT('فاتورة خدمات سفر ', seq), 'AH', 1, 'LYD', 1, seq MOD 3 = 0, "
                  "IF(seq MOD 3 = 0, 100 + seq MOD 900 + 0.125, 0), IF(seq MOD 3 = 0, 0, 100 + seq MOD 900 + 0.125) "
                  "FROM seq_1_to_%1")
                  .arg(rows));
    c.execute(QStringLiteral("ANALYZE TABLE invoices"));
}

QByteArray bareList(bool ordered)
{
    return (QStringLiteral("SELECT a.invno, a.XDate, a.custid, a.custname, a.Docno, "
                           "CASE WHEN a.total = 0 AND a.paid <> 0 THEN a.amount ELSE a.total END, a.OpID, a.Description, "
                           "a.paxname, COALESCE(a.paid, 0) <> 0 AS paid FROM invoices a "
                           "WHERE a.XDate >= '2025-01-01' AND a.XDate <= '2025-12-31'")
            + (ordered ? QStringLiteral(" ORDER BY a.XDate, a.sn") : QString()))
        .toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 200000;
    const int rounds = app.arguments().value(2).toInt() > 0 ? app.arguments().value(2).toInt() : 7;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("invlbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    QElapsedTimer clock;
    clock.start();
    fill(c, count);
    std::printf("%d invoices written in %.1f s\n", count, double(clock.elapsed()) / 1000);
    for (bool ordered : {true, false}) {
        vdb::Query q(c);
        q.setSql(QStringLiteral("EXPLAIN ") + QString::fromUtf8(bareList(ordered)));
        q.open();
        for (; !q.eof(); q.next()) {
            QStringList cols;
            for (int i = 0; i < q.fieldCount(); ++i)
                cols << q.fieldName(i) + QLatin1Char('=') + q.field(i).asString();
            std::printf("explain (%s): %s\n", ordered ? "ordered" : "unordered", qPrintable(cols.join(u' ')));
        }
    }
    const core::Context ctx = bench::contextOn(c);
    bench::BareClient bare(db.name());

    const QDate from(2025, 1, 1), to(2025, 12, 31);
    // As the window lists: into the rows it shows, which each listing
    // empties and refills (letting the last list go is timed with it); the
    // window's first listing, into fresh memory, is printed apart.
    QList<invoicing::IssuedInvoice> shown;
    const double first = bench::timeOf([&] { invoicing::issuedInvoices(ctx, from, to, shown); });
    qsizetype ours = 0;
    qint64 ordered = 0, unordered = 0;
    std::vector<double> a, b, u;
    for (int i = 0; i < rounds; ++i) {
        a.push_back(bench::timeOf([&] {
            invoicing::issuedInvoices(ctx, from, to, shown);
            ours = shown.size();
        }));
        b.push_back(bench::timeOf([&] { ordered = bare.read(bareList(true), 5).rows; }));
        u.push_back(bench::timeOf([&] { unordered = bare.read(bareList(false), 5).rows; }));
    }
    std::printf("first listing of a window: %.1f ms\n", first / 1e6);
    // Medians, and the best round of each (the least disturbed by a busy machine).
    for (const bool best : {false, true}) {
        auto pick = [best](const std::vector<double>& v) {
            return best ? *std::min_element(v.begin(), v.end()) : bench::median(v);
        };
        const double tOurs = pick(a), tOrdered = pick(b), tUnordered = pick(u);
        std::printf("a year of invoices, %-6s %lld rows: list %7.1f ms; bare %7.1f ms ordered, %7.1f ms unordered; "
                    "ratio %.2f to the faster (target <= 1.5)%s\n",
                    best ? "best" : "median", static_cast<long long>(ours), tOurs / 1e6, tOrdered / 1e6,
                    tUnordered / 1e6, tOurs / std::min(tOrdered, tUnordered),
                    ours == ordered && ours == unordered ? "" : "  ROW COUNTS DIFFER");
    }
    return 0;
}
