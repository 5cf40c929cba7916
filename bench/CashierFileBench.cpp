// The cashier file's list over a large file: `rows` items (500,000 by
// default) over a year, 200 customers, two currencies. Times the list
// through invoicing::cashierRows with no filter (the whole year in LYD) and
// with a customer and a month, each against the same statement sent bare
// and read column by column (target: at most 1.5x). The list is refilled as
// the window refills the rows it shows; its first listing, into fresh
// memory, is printed apart. Then the export of the first 50,000 listed
// items to a workbook.
//
//   build/bench/CashierFileBench [rows] [rounds]
#include "BareClient.h"
#include "BenchContext.h"
#include "invoicing/core/CashierFile.h"
#include "platform/sheet/Sheet.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void fill(vdb::Connection& c, int rows)
{
    c.execute(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران'), "
                             "(3, 'حجز فندقي')"));
    const int batch = 5000;
    for (int start = 0; start < rows; start += batch) {
        QStringList values;
        for (int i = start; i < std::min(rows, start + batch); ++i) {
            const int day = i % 365;
            const bool usd = i % 10 == 0;
            values << QStringLiteral("(DATE_ADD('2025-01-01', INTERVAL %1 DAY), SEC_TO_TIME(%2), %3, 'عميل %3', %4, "
                                     "148, '%5', 'مسافر %6', 'طرابلس - تونس', %7, %7, %7, %8, %9, '%10', 1, "
                                     "'NW', 'AH', 1, %6, %6, '%11', '1201%3')")
                          .arg(day)
                          .arg((i * 37) % 86400)
                          .arg(i % 200)
                          .arg(i % 7 == 0 ? 3 : 1)
                          .arg(1000000000LL + i)
                          .arg(i)
                          .arg(usd ? 480 : 100 + i % 900)
                          .arg(usd ? 100 : 100 + i % 900)
                          .arg(usd ? QStringLiteral("4.8") : QStringLiteral("1"))
                          .arg(usd ? QStringLiteral("USD") : QStringLiteral("LYD"))
                          .arg(i % 300 == 0 ? QStringLiteral("000012") : QString());
        }
        c.execute(QStringLiteral("INSERT INTO cashier (xdate, xtime, custid, agentname, servcode, airlineid, docno, "
                                 "paxname, description, total, grandtot, dueamount, amount, xrate, xcurr, status, "
                                 "docstatus, opid, genofficeid, usn, tr, receiptno, genaccno) VALUES ") +
                  values.join(QLatin1Char(',')));
    }
    c.execute(QStringLiteral("ANALYZE TABLE cashier"));
}

// The list's statement with the values in its text, as a bare client sends it.
QByteArray bareList(const QString& where)
{
    return (QStringLiteral(
                "SELECT a.sn, a.usn, a.seqsn, a.vendorglaccno, a.invstatus, a.xdate, a.xtime, a.custid, a.tr, "
                "a.agentname, a.servcode, c.servname, a.description, a.airlineid, a.docno, a.paxname, a.total, "
                "a.grandtot, a.dueamount, a.paid, a.paidout, a.amount, a.xrate, a.remarks, a.opid, a.cashierid, "
                "a.receiptno, a.status, a.genaccno, a.extstatus, a.invno, a.docstatus, a.xcurr "
                "FROM cashier a JOIN services c ON c.servcode = a.servcode WHERE ")
            + where + QStringLiteral(" AND a.genofficeid = 1 ORDER BY a.xdate, a.xtime"))
        .toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = app.arguments().value(1).toInt() > 0 ? app.arguments().value(1).toInt() : 500000;
    const int rounds = app.arguments().value(2).toInt() > 0 ? app.arguments().value(2).toInt() : 5;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("cashbench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    QElapsedTimer clock;
    clock.start();
    fill(c, count);
    std::printf("%d cashier rows written in %.1f s\n", count, double(clock.elapsed()) / 1000);
    const core::Context ctx = bench::contextOn(c);
    bench::BareClient bare(db.name());

    struct Case {
        const char* name;
        invoicing::CashierFileFilter filter;
        QString where;
    };
    invoicing::CashierFileFilter year;
    year.from = QDate(2025, 1, 1);
    year.to = QDate(2025, 12, 31);
    year.currency = QStringLiteral("LYD");
    invoicing::CashierFileFilter customer = year;
    customer.custid = 17;
    customer.from = QDate(2025, 3, 1);
    customer.to = QDate(2025, 3, 31);
    const QList<Case> cases = {
        {"no filter (a year in LYD)", year,
         QStringLiteral("a.xdate BETWEEN '2025-01-01' AND '2025-12-31' AND a.xcurr = 'LYD'")},
        {"customer and month", customer,
         QStringLiteral("a.xdate BETWEEN '2025-03-01' AND '2025-03-31' AND a.xcurr = 'LYD' AND a.custid = 17")},
    };
    QList<invoicing::CashierFileRow> listed;
    for (const Case& k : cases) {
        vdb::Query plan(c);
        plan.setSql(QStringLiteral("EXPLAIN ") + QString::fromUtf8(bareList(k.where)));
        plan.open();
        for (; !plan.eof(); plan.next()) {
            QStringList cols;
            for (int i = 0; i < plan.fieldCount(); ++i)
                cols << plan.fieldName(i) + QLatin1Char('=') + plan.field(i).asString();
            std::printf("plan of the bare statement (%s): %s\n", k.name, qPrintable(cols.join(u' ')));
        }
        qsizetype ours = 0;
        qint64 theirs = 0;
        const QByteArray sql = bareList(k.where);
        // As the window lists: into the rows it shows, which the listing
        // empties and refills (letting the last list go is timed with it).
        // The window's first listing writes into fresh memory and is shown
        // apart; the ratio is taken over the listings after it.
        QList<invoicing::CashierFileRow> shown;
        const double first = bench::timeOf([&] { invoicing::cashierRows(ctx, k.filter, shown); });
        std::vector<double> a, b;
        for (int i = 0; i < rounds; ++i) {
            a.push_back(bench::timeOf([&] {
                invoicing::cashierRows(ctx, k.filter, shown);
                ours = shown.size();
            }));
            b.push_back(bench::timeOf([&] { theirs = bare.read(sql, 16, 21).rows; }));
        }
        const double tOurs = bench::median(a), tBare = bench::median(b);
        std::printf("%-28s %8lld rows: list %8.1f ms (first listing %8.1f ms), bare %8.1f ms, ratio %.2f "
                    "(first %.2f; target <= 1.5)%s\n",
                    k.name, static_cast<long long>(ours), tOurs / 1e6, first / 1e6, tBare / 1e6, tOurs / tBare,
                    first / tBare, ours == theirs ? "" : "  ROW COUNTS DIFFER");
    }

    listed = invoicing::cashierRows(ctx, year);
    listed = listed.mid(0, 50000);
    QTemporaryDir dir;
    vsheet::ExportOptions options;
    options.path = dir.filePath(QStringLiteral("cashier.xlsx"));
    options.headingRow = 0;
    options.firstRow = 6;
    options.firstColumn = 2;
    options.open = false;
    options.kinds = QVector<vsheet::ColumnKind>(16, vsheet::ColumnKind::Text);
    options.kinds[6] = options.kinds[15] = vsheet::ColumnKind::Number;
    clock.restart();
    const vsheet::ExportResult r = vsheet::exportRows(invoicing::cashierExportRows(listed), options);
    std::printf("export of %d rows: %.1f ms\n", r.rows, double(clock.nsecsElapsed()) / 1e6);
    return 0;
}
