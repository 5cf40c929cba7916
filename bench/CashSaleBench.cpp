// The save of a cash sale: one chosen 300 LYD service of customer 12 sold and
// paid in cash into the main box through saveCashSale (checks, the chosen
// services read, six numbers drawn, the cashier row marked, the invoice
// line, receipt, settlement, payment's ledger row, journal lines,
// ledger-by-invoices rows, invoice header and four audit rows written, the
// chosen services emptied) against the same rows sent bare by a plain client
// on an open connection, statement by statement in one transaction, its
// numbers drawn from the same counter rows (invoice, the customer's
// sub-invoice, the month's entry, the box's receipt, settlement, operation
// serial) and checked against the largest in use, recorded in the same
// number tables, after the same checks of the right on the box and of the
// accounts, with the save's token row. The bare client is handed its
// service as the program's form is (it reads no chosen rows). Rounds in
// turns, each on a service of its own; prints both times and the median and
// spread of each round's own ratio (target: at most 1.5).
//
//   build/bench/CashSaleBench [rounds]
#include "BareClient.h"
#include "CashBoxBench.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/ChosenServices.h"
#include "support/TestDb.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kProgramServices = 1000, kBareServices = 500000;

void bareSave(bench::BareClient& b, qint64 usn)
{
    bench::bareVoucherChecks(b, "xreceipt");
    b.run(QStringLiteral("START TRANSACTION"));
    bench::writeSaveToken(b);
    const qint64 compromise = bench::drawChecked(b, bench::counterStep(QStringLiteral("Compromise")),
                                                 QStringLiteral("SELECT MAX(sn) FROM compromisn FOR UPDATE"));
    b.run(QStringLiteral("INSERT INTO compromisn (sn) VALUES (%1)").arg(compromise));
    const qint64 invno = bench::drawChecked(b, bench::counterStep(QStringLiteral("Invoice")),
                                            QStringLiteral("SELECT MAX(invno) FROM invno FOR UPDATE"));
    b.run(QStringLiteral("INSERT INTO invno (invno) VALUES (%1)").arg(invno));
    const qint64 sub =
        bench::drawChecked(b, bench::counterStep(QStringLiteral("SubInvoice"), QStringLiteral("12")),
                           QStringLiteral("SELECT MAX(subinvno) FROM invoices WHERE custid = 12 FOR UPDATE"));
    const QString seqsn = QString::number(b.step(bench::serialStep()));
    const qint64 no = bench::drawBoxNumber(b, true);
    const QString entry = QString::number(bench::drawEntry(b));
    const QString doc = QStringLiteral("111011001-") + bench::six(no), inv = bench::six(invno);
    const QString service = QString::number(usn);

    b.run(QStringLiteral("UPDATE cashier SET paid = 300, invno = %1, invstatus = 1, dueamount = 0, cashierid = 'BN', "
                         "receiptno = '%2', cashdate = '2025-03-10' WHERE usn = %3")
              .arg(QString::number(invno), doc, service));
    b.run(QStringLiteral("INSERT INTO invdetails (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                         "gencompid, description, paxname, remarks, airlineid, tr, usn, seqsn) VALUES ('2025-03-10', 1, "
                         "%1, 12, 'شركة النخيل 1', '%2', '300.000', 'BN', 1, 'طرابلس - تونس', 'سالم علي', '', '148', "
                         "'000017', %2, 7)")
              .arg(QString::number(invno), service));
    b.run(QStringLiteral("INSERT INTO receipt (receiptno, xdate, duedate, xtime, docno, name, description, xmoney, "
                         "amount, PType, bank, chequeno, fracc, toacc, glaccno, opid, compid, officeid, usersign, "
                         "invoce_no, servcode, xcurr, toxcurr, xrate, seqsn, xstatus) VALUES (%1, '2025-03-10', "
                         "'2025-03-10', '12:00:00', '%2', 'سالم علي', 'سداد قيمة تذكرة', '300.0000', '300.0000', 0, '', "
                         "'', '111011001', '12', '113011001', 1, 1, 1, 'BN', %3, '4', 'LYD', 'LYD', '1.000000', %4, "
                         "'NW')")
              .arg(QString::number(no), inv, entry, seqsn));
    b.run(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '%1' WHERE usn IN (%2) AND agentid = 12")
              .arg(bench::six(compromise), service));
    bench::bareVoucherLines(b, entry, doc, seqsn, 4, bench::kBox, QStringLiteral("113011001"),
                            QStringLiteral("300.000"), QStringLiteral("سداد قيمة تذكرة"), QStringLiteral("سالم علي"));
    b.run(bench::kCustomerRowInsert + QStringLiteral(
              "(12, '113011001', '2025-03-10', '%1', '', "
              "'0.0000', '0.0000', '0.000', '300.000', 0, '0', 1, 1, 1, '', '', '', '0.0000', '-300.0000', "
              "'سداد قيمة تذكرة', 'نقدي  ', '', '0.0000', 4, 0, 'LYD', '-300.0000', '1.000000', '0.000', '300.0000', "
              "0, %2, NULL, 0, 0, 1, '%3')")
              .arg(doc, seqsn, bench::six(compromise)));
    b.run(QStringLiteral(
              "INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, Remarks, paxname, "
              "description, OpID, GenCompID, Status, optype, xcurr, xrate, amount, seqsn) VALUES ('12', '113011001', "
              "'2025-03-10', '%1', '300.000', '0.000', 0, 'سداد قيمة تذكرة', 'سالم علي', 'فاتورة مبيعات نقدية', "
              "'0001', 1, 1, 1, 'LYD', '1.000000', '300.0000', %3), ('12', '113011001', '2025-03-10', '%1', '0.000', "
              "'300.000', 0, 'سداد قيمة تذكرة', 'سالم علي', ' دفعة نقدية ايصال %2', '0001', 1, 1, 2, 'LYD', "
              "'1.000000', '-300.0000', %3)")
              .arg(inv, bench::six(no), seqsn));
    b.run(QStringLiteral(
              "INSERT INTO invoices (invno, subinvno, XDate, custid, custname, Docno, amount, total, sprcn, DiscPrcn, "
              "company, remarks, Description, OpID, GenCompID, xcurr, xrate, Commission, TaxPrcn, TaxAmount, "
              "StampPrcn, StampAmount, GrandTotal, invsign, paid, paidamount, dueamount, receiptno, Srvcode) VALUES "
              "(%1, %2, '2025-03-10', 12, 'شركة النخيل 1', '%3', '300.000', '0.000', '0.0000', '0.0000', '', '', '', "
              "'BN', 1, 'LYD', '1.000000', '0.000', '0.0000', '0.000', '0.000', '0.000', '0.000', 'L', 1, '300.000', "
              "'0.000', '%4', NULL)")
              .arg(QString::number(invno), QString::number(sub), inv, bench::six(no)));
    QStringList traces;
    for (const auto& [op, what] : {std::pair{"Start Cash Invoice", inv}, std::pair{"Start receipt", bench::six(no)},
                                   std::pair{"Finish receipt", bench::six(no)}, std::pair{"Finish Cash Invoice", inv}})
        traces << QStringLiteral("('BN', '2025-03-10', '12:00:00', '%1', '%2', 'BENCH', 'LYD', '300.000', '1', '%3')")
                      .arg(QLatin1String(op), what, seqsn);
    b.run(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                         "usn) VALUES ") +
          traces.join(QStringLiteral(", ")));
    b.run(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::roundsFrom(argc, argv, 200);
    bench::BoxBench box(QStringLiteral("salebench"));
    vdb::Connection& c = box.c;
    const core::Context& ctx = box.ctx;
    bench::addServices(c, 0, kProgramServices, kProgramServices + rounds);
    bench::addServices(c, 0, kBareServices, kBareServices + rounds);
    invoicing::chosenTable(ctx);
    bench::BareClient bare(box.db.name());

    const invoicing::CashSale sale = bench::cashSaleTo(0);
    const bench::Paired p = bench::inTurnsPaired(
        rounds,
        [&](int) {
            const invoicing::CashSaleResult r = invoicing::saveCashSale(ctx, sale);
            if (!r.saved()) {
                std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
                std::exit(1);
            }
        },
        [&](int round) { bareSave(bare, kBareServices + round); },
        [&](int round) { bench::choose(ctx, 0, kProgramServices + round); });
    bench::printPaired("cash sale save", p);

    // Both drew from the same counters: every number once.
    vdb::Query q(c);
    q.setSql(QStringLiteral("SELECT (SELECT COUNT(*) - COUNT(DISTINCT receiptno) FROM receipt) + (SELECT COUNT(*) - "
                            "COUNT(DISTINCT invno) FROM invoices) + (SELECT COUNT(*) FROM cashier WHERE invstatus <> 1)"));
    q.open();
    if (q.field(0).asInt64() != 0) {
        std::fprintf(stderr, "numbers given twice or services left unsold\n");
        return 1;
    }
    return 0;
}
