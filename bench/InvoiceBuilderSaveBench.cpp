// The save of an invoice builder's invoice of 300 picked services: through
// saveBuilderInvoice (checks, the rows read and locked, two numbers and the
// operation serial drawn, lines, posting, header, cashier marks, audit row,
// the scratch rows removed) against a bare transaction of the same
// statements sent by a plain client loop with numbers it makes up itself.
// The scratch table is filled again and the services opened again before
// each save, outside the timing.
// Prints both times (medians of rounds taken in turns) and their ratio
// (target: at most 2).
//
//   build/bench/InvoiceBuilderSaveBench [rounds]
#include "BareClient.h"
#include "BenchContext.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "shell/core/Context.h"
#include "support/TestDb.h"

#include <mysql.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// Shared by the scratch rows, the cashier rows, the usn list of the bare update and the line count
// checked after each save. The bare statements carry the total as a literal, 300 * 100.5 = 30150,
// so a change here needs those amounts changed too.
constexpr int kLines = 300;

// Runs one statement and ends the whole program on an error, so no round is timed over a failed
// statement.
void q(MYSQL* h, const QString& sql)
{
    if (mysql_query(h, sql.toUtf8().constData())) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        std::exit(1);
    }
    // A statement that returns no rows gives a null result here. For a SELECT, the rows are walked
    // and freed, so the bare side pays for fetching them and the connection is ready for the next
    // statement.
    if (MYSQL_RES* r = mysql_store_result(h)) {
        while (mysql_fetch_row(r)) {
        }
        mysql_free_result(r);
    }
}

// 300 picked services of customer 12, as the picker appends them.
void fillScratch(MYSQL* h, const QString& table)
{
    // One multi-row INSERT. Row i carries usn i and docno 1000000000 + i, the same pair that
    // prepare() gives cashier row i: i = 7 gives usn 7 and docno 1000000007. The table isn't
    // emptied first, so each save must have removed its own rows.
    QStringList values;
    for (int i = 1; i <= kLines; ++i)
        values << QStringLiteral("('2025-03-10', 1, 0, 12, 'شركة النخيل', '%1', 100.5, 'BN', 1, 'TIP-BEN', "
                                 "'SALEM/ALI MR', '148', '000017', %2)")
                      .arg(1000000000 + i)
                      .arg(i);
    q(h, QStringLiteral("INSERT INTO %1 (xdate, srvcode, invno, custid, custname, docno, amount, opid, gencompid, "
                        "description, paxname, airlineid, tr, usn) VALUES ")
             .arg(table) +
             values.join(QLatin1Char(',')));
}

// Runs once, before the rounds. It lays down what both saves share: customer 12, service 1 and the
// 300 cashier rows that the scratch rows point to by usn.
void prepare(MYSQL* h)
{
    q(h, QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                        "('12', 'شركة النخيل', '113011001', 0)"));
    // Emptied first so that service code 1 can't meet a row already there.
    q(h, QStringLiteral("DELETE FROM services"));
    q(h, QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES (1, 'اصدار تذاكر', 1, 1)"));
    QStringList values;
    for (int i = 1; i <= kLines; ++i)
        values << QStringLiteral("(%1, '%2', 148, 1, 12, 100.5, 100.5)").arg(i).arg(1000000000 + i);
    q(h, QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES ") +
             values.join(QLatin1Char(',')));
    // LIKE copies the columns and indexes but no rows. Each side has its own table, so neither
    // save reads or deletes the other's lines. They are ordinary tables, not temporary ones,
    // because the layer reads its own over a second connection.
    q(h, QStringLiteral("CREATE TABLE IF NOT EXISTS tempinvb1 LIKE tempinv"));
    q(h, QStringLiteral("CREATE TABLE IF NOT EXISTS tempinvb2 LIKE tempinv"));
}

// The same statements in one transaction, numbers made up.
void bareSave(MYSQL* h, int n)
{
    // The document number is padded to six digits: 12 would give 000012, while 900001 already
    // fills them.
    const QString no = QString::number(n), doc = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    QStringList usns;
    for (int i = 1; i <= kLines; ++i)
        usns << QString::number(i);
    q(h, QStringLiteral("START TRANSACTION"));
    // The row locks taken here last until the COMMIT.
    q(h, QStringLiteral("SELECT id FROM tempinvb2 FOR UPDATE"));
    q(h, QStringLiteral("SELECT a.id, a.invno, a.xdate, a.srvcode, a.custid, a.custname, a.docno, a.amount, a.srvsmony, "
                        "a.opid, a.paxname, a.description, a.airlineid, a.remarks, a.tr, a.usn, a.qty, a.price, "
                        "b.servname, (b.servcode IS NOT NULL AND c.agencyid IS NOT NULL) FROM tempinvb2 a "
                        "LEFT JOIN services b ON b.servcode = a.srvcode LEFT JOIN agencies c ON c.agencyid = a.custid "
                        "ORDER BY a.id"));
    // The lines are copied inside the server by a single statement, in id order, so they don't
    // travel back from the client.
    q(h, QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, amount, srvsmony, opid, "
                        "paxname, description, airlineid, remarks, gencompid, tr, usn, qty, price, status) "
                        "SELECT %1, xdate, srvcode, 12, 'شركة النخيل', docno, amount, srvsmony, opid, paxname, "
                        "description, airlineid, remarks, gencompid, tr, usn, qty, price, 1 FROM tempinvb2 ORDER BY id")
             .arg(no));
    // The two-argument arg() fills by number, not by position: %1 is the invoice number, placed
    // last as seqsn, and %2 the padded document number.
    q(h, QStringLiteral("INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, Remarks, "
                        "paxname, description, OpID, GenCompID, Status, optype, xcurr, xrate, amount, seqsn) VALUES "
                        "('12', '', '2025-03-12', '%2', 30150, 0, 0, '', '', '', 'BN', 1, 1, 1, 'LYD', 0, 30150, %1)")
             .arg(no, doc));
    q(h, QStringLiteral("INSERT INTO invoices (invno, subinvno, XDate, custid, custname, Docno, amount, total, sprcn, "
                        "DiscPrcn, company, remarks, Description, OpID, GenCompID, xcurr, xrate, Commission, TaxPrcn, "
                        "TaxAmount, StampPrcn, StampAmount, GrandTotal) VALUES (%1, %1, '2025-03-12', 12, "
                        "'شركة النخيل', '%2', 30150, 30150, 0, 0, '', '', '', 'BN', 1, 'LYD', 0, 0, 0, 0, 0, 0, 0)")
             .arg(no, doc));
    q(h, QStringLiteral("UPDATE cashier SET invstatus = 1, invno = %1 WHERE usn IN (%2)").arg(no, usns.join(',')));
    q(h, QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, usn) "
                        "VALUES ('BN', '2025-03-12', '12:00:00', 'فوترة', '%1', 'BENCH', '12', '0', '1', %2)")
             .arg(doc, no));
    // Leaves the table empty for the next round's fill; otherwise the next invoice would take 600
    // lines.
    q(h, QStringLiteral("DELETE FROM tempinvb2"));
    q(h, QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("bib"));
    MYSQL* h = bench::bareConnect(db.name());
    prepare(h);
    vdb::Connection c;
    vtest::configure(c, db.name());
    core::Context ctx = bench::contextOn(c);
    // Points the save at tempinvb1, the table filled before each timed call.
    ctx.scratchSuffix = QStringLiteral("b1");

    invoicing::BuilderInvoice inv;
    inv.xdate = QDate(2025, 3, 12);
    inv.custNo = QStringLiteral("12");
    inv.custname = QStringLiteral("شركة النخيل");
    inv.xcurr = QStringLiteral("LYD");
    inv.shownNumber = QStringLiteral("000001");

    // Raised before each use, so the first bare invoice is 900001 and no two bare rounds share a
    // number.
    int bareNo = 900000;
    std::vector<double> saveNs, bareNs;
    for (int round = 0; round < rounds; ++round) {
        // The picked services open again, outside the timing: each save
        // finds them not yet invoiced, as the first did.
        q(h, QStringLiteral("UPDATE cashier SET invstatus = 0, invno = 0"));
        fillScratch(h, QStringLiteral("tempinvb1"));
        saveNs.push_back(bench::timeOf([&] {
            const auto r = invoicing::saveBuilderInvoice(ctx, inv);
            // A refused save, or one that wrote other than 300 lines, stops the run, so its time
            // never enters the median.
            if (!r.saved() || r.numbers.lines != kLines) {
                std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
                std::exit(1);
            }
        }));
        // Reset a second time because the save just timed has marked these rows; the bare update
        // then starts from the same state.
        q(h, QStringLiteral("UPDATE cashier SET invstatus = 0, invno = 0"));
        fillScratch(h, QStringLiteral("tempinvb2"));
        bareNs.push_back(bench::timeOf([&] { bareSave(h, ++bareNo); }));
    }
    mysql_close(h);
    // Times are in nanoseconds: medians of 12,000,000 and 8,000,000 print as 12.00 ms, 8.00 ms and
    // ratio 1.50. The target is only printed; a ratio above 2 still exits with 0.
    const double s = bench::median(saveNs), b = bench::median(bareNs);
    std::printf("invoice of %d picked lines, medians of %d rounds in turns: saveBuilderInvoice %.2f ms, "
                "bare transaction of the same statements %.2f ms; ratio %.2f (target <= 2)\n",
                kLines, rounds, s / 1e6, b / 1e6, s / b);
    return 0;
}
