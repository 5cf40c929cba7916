// The save of a cash sale: one chosen 300 LYD service of customer 12 sold and
// paid in cash into the main box through saveCashSale (checks, the chosen
// services read, six numbers drawn, the cashier row marked, the invoice
// line, receipt, settlement, payment's ledger row, journal lines,
// ledger-by-invoices rows, invoice header and five audit rows written, the
// chosen services emptied) against the same rows sent bare by a plain client
// on an open connection, in one statement that opens and commits its
// transaction (as the program sends it), its numbers drawn from the same counter rows (invoice, the customer's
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
    bench::BareBlock s;
    s.add(QStringLiteral("START TRANSACTION"));
    s.add(QStringLiteral("INSERT INTO savetokens (token, savedat) VALUES (UUID(), UTC_TIMESTAMP())"));
    s.draw(QStringLiteral("@vtComp"), bench::counterStep(QStringLiteral("Compromise")),
           QStringLiteral("SELECT MAX(sn) INTO @vtUsed FROM compromisn FOR UPDATE"));
    s.add(QStringLiteral("INSERT INTO compromisn (sn) VALUES (@vtComp)"));
    s.draw(QStringLiteral("@vtInv"), bench::counterStep(QStringLiteral("Invoice")),
           QStringLiteral("SELECT MAX(invno) INTO @vtUsed FROM invno FOR UPDATE"));
    s.add(QStringLiteral("INSERT INTO invno (invno) VALUES (@vtInv)"));
    s.draw(QStringLiteral("@vtSub"), bench::counterStep(QStringLiteral("SubInvoice"), QStringLiteral("12")),
           QStringLiteral("SELECT MAX(subinvno) INTO @vtUsed FROM invoices WHERE custid = 12 FOR UPDATE"));
    s.draw(QStringLiteral("@vtSeq"), bench::serialStep());
    bench::drawBoxNumber(s, QStringLiteral("@vtNo"), true);
    s.drawEntry(QStringLiteral("@vtEntry"));
    const QString no = bench::sixOf(QStringLiteral("@vtNo")), inv = bench::sixOf(QStringLiteral("@vtInv"));
    s.add(QStringLiteral("SET @vtDoc = CONCAT('111011001-', %1), @vtInv6 = %2, @vtNo6 = %1").arg(no, inv));
    const QString service = QString::number(usn);

    s.add(QStringLiteral("UPDATE cashier SET paid = 300, invno = @vtInv, invstatus = 1, dueamount = 0, cashierid = 'BN', "
                         "receiptno = @vtDoc, cashdate = '2025-03-10' WHERE usn = %1")
              .arg(service));
    s.add(QStringLiteral("INSERT INTO invdetails (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                         "gencompid, description, paxname, remarks, airlineid, tr, usn, seqsn) VALUES ('2025-03-10', 1, "
                         "@vtInv, 12, 'شركة النخيل 1', '%1', '300.000', 'BN', 1, 'طرابلس - تونس', 'سالم علي', '', '148', "
                         "'000017', %1, 7)")
              .arg(service));
    s.add(QStringLiteral("INSERT INTO receipt (receiptno, xdate, duedate, xtime, docno, name, description, xmoney, "
                         "amount, PType, bank, chequeno, fracc, toacc, glaccno, opid, compid, officeid, usersign, "
                         "invoce_no, servcode, xcurr, toxcurr, xrate, seqsn, xstatus) VALUES (@vtNo, '2025-03-10', "
                         "'2025-03-10', '12:00:00', @vtInv6, 'سالم علي', 'سداد قيمة تذكرة', '300.0000', '300.0000', 0, '', "
                         "'', '111011001', '12', '113011001', 1, 1, 1, 'BN', @vtEntry, '4', 'LYD', 'LYD', '1.000000', "
                         "@vtSeq, 'NW')"));
    s.add(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = %1 WHERE usn IN (%2) AND agentid = 12")
              .arg(bench::sixOf(QStringLiteral("@vtComp")), service));
    s.add(bench::voucherLines(QStringLiteral("@vtEntry"), QStringLiteral("@vtDoc"), QStringLiteral("@vtSeq"), 4,
                              bench::kBox, QStringLiteral("113011001"), QStringLiteral("300.000"),
                              QStringLiteral("سداد قيمة تذكرة"), QStringLiteral("سالم علي")));
    s.add(bench::kCustomerRowInsert + QStringLiteral(
              "(12, '113011001', '2025-03-10', @vtDoc, '', "
              "'0.0000', '0.0000', '0.000', '300.000', 0, '0', 1, 1, 1, '', '', '', '0.0000', '-300.0000', "
              "'سداد قيمة تذكرة', 'نقدي  ', '', '0.0000', 4, 0, 'LYD', '-300.0000', '1.000000', '0.000', '300.0000', "
              "0, @vtSeq, NULL, 0, 0, 1, %1)")
              .arg(bench::sixOf(QStringLiteral("@vtComp"))));
    s.add(QStringLiteral(
        "INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, Remarks, paxname, "
        "description, OpID, GenCompID, Status, optype, xcurr, xrate, amount, seqsn) VALUES ('12', '113011001', "
        "'2025-03-10', @vtInv6, '300.000', '0.000', 0, 'سداد قيمة تذكرة', 'سالم علي', 'فاتورة مبيعات نقدية', "
        "'0001', 1, 1, 1, 'LYD', '1.000000', '300.0000', @vtSeq), ('12', '113011001', '2025-03-10', @vtInv6, '0.000', "
        "'300.000', 0, 'سداد قيمة تذكرة', 'سالم علي', CONCAT(' دفعة نقدية ايصال ', @vtNo6), '0001', 1, 1, 2, 'LYD', "
        "'1.000000', '-300.0000', @vtSeq)"));
    s.add(QStringLiteral(
        "INSERT INTO invoices (invno, subinvno, XDate, custid, custname, Docno, amount, total, sprcn, DiscPrcn, "
        "company, remarks, Description, OpID, GenCompID, xcurr, xrate, Commission, TaxPrcn, TaxAmount, "
        "StampPrcn, StampAmount, GrandTotal, invsign, paid, paidamount, dueamount, receiptno, Srvcode) VALUES "
        "(@vtInv, @vtSub, '2025-03-10', 12, 'شركة النخيل 1', @vtInv6, '300.000', '0.000', '0.0000', '0.0000', '', '', '', "
        "'BN', 1, 'LYD', '1.000000', '0.000', '0.0000', '0.000', '0.000', '0.000', '0.000', 'L', 1, '300.000', "
        "'0.000', @vtNo6, NULL)"));
    QStringList traces;
    for (const auto& [op, what] : {std::pair{"Start Cash Invoice", "@vtInv6"}, std::pair{"Start receipt", "@vtNo6"},
                                   std::pair{"Finish receipt", "@vtNo6"}, std::pair{"Finish Cash Invoice", "@vtInv6"}})
        traces << QStringLiteral("('BN', '2025-03-10', '12:00:00', '%1', %2, 'BENCH', 'LYD', '300.000', '1', @vtSeq)")
                      .arg(QLatin1String(op), QLatin1String(what));
    traces << QStringLiteral("('BN', '2025-03-10', '12:00:00', 'استلام نقدية', @vtNo6, 'BENCH', '300.000', '12', '1', "
                             "@vtSeq)");
    s.add(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                         "usn) VALUES ") +
          traces.join(QStringLiteral(", ")));
    s.add(QStringLiteral("COMMIT"));
    s.send(b);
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
