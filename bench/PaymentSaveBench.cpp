// The save of a payment voucher: 250 LYD paid in cash out of the main box
// to customer 12 through savePayment (checks, right on the box, three
// numbers drawn, seven rows) against the same rows sent bare by a plain
// client on an open connection, in one statement that opens and commits its
// transaction (as the program sends it), its numbers drawn from the same counter rows (the month's entry counter,
// the operation serial, the box's payment counter). Rounds in turns; prints
// both times and the median and spread of each round's own ratio (target:
// at most 1.5).
//
//   build/bench/PaymentSaveBench [rounds]
#include "BareClient.h"
#include "CashBoxBench.h"
#include "support/TestDb.h"
#include "vouchers/core/PaidoutSave.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The rows of one payment as the program writes them, after the same
// checks (the customer's among them), in one statement that opens and
// commits the transaction: the save's token, the serial, the box's number
// and the entry drawn, then the two journal lines, the customer's ledger
// row, the voucher, its ledger-by-invoices row and its two audit rows.
void bareSave(bench::BareClient& b)
{
    bench::bareVoucherChecks(b, "xpaidout");
    b.run(QStringLiteral("SELECT 1 FROM agencies WHERE AgencyID = '12' LIMIT 1"));
    bench::BareBlock s = bench::voucherStart(false);
    s.add(bench::voucherLines(QStringLiteral("@vtEntry"), QStringLiteral("@vtDoc"), QStringLiteral("@vtSeq"), 5,
                              QStringLiteral("113011001"), bench::kBox, QStringLiteral("250.000"),
                              QStringLiteral("دفعة على الحساب"), QStringLiteral("سالم")));
    s.add(bench::kCustomerRowInsert + QStringLiteral(
              "(12, '113011001', '2025-03-10', @vtDoc, '', "
              "'0.0000', '0.0000', '250.000', '0.000', 0, '0', 1, 1, 1, 'NW', '', '', '0.0000', '-250.000', "
              "'دفعة على الحساب سالم', 'نقدا  ', '', '0.0000', 5, 0, 'LYD', '250.000', '1.000000', '250.000', "
              "'0.000', 0, @vtSeq, NULL, 0, 0, 0, NULL)"));
    s.add(QStringLiteral(
        "INSERT INTO paidout (returnno, xdate, xtime, docno, name, description, xmoney, PType, bank, chequeno, "
        "fracc, toacc, opid, compid, officeid, usersign, cvstatus, invoce_no, status, glaccno, xcurr, xrate, "
        "amount, toxcurr, seqsn, xstatus) VALUES (@vtNo, '2025-03-10', '12:00:00', '0', 'سالم', "
        "'دفعة على الحساب', '250.000', 0, '', '', '111011001', '12', 0, 1, 1, 'BN', 0, @vtEntry, 'CLN', "
        "'113011001', 'LYD', '1.000000', '250.000', 'LYD', @vtSeq, 'NW')"));
    const QString six = bench::sixOf(QStringLiteral("@vtNo"));
    s.add(QStringLiteral(
              "INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, Remarks, paxname, "
              "description, OpID, GenCompID, Status, optype, xcurr, xrate, amount, seqsn) VALUES ('12', '113011001', "
              "'2025-03-10', @vtDoc, '250.000', '0.000', 0, 'دفعة على الحساب', 'سالم', CONCAT(' صرف نقدية ايصال ', %1), "
              "'0001', 1, 1, 2, 'LYD', '1.000000', '250.0000', @vtSeq)")
              .arg(six));
    s.add(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                         "usn) VALUES ('BN', '2025-03-10', '12:00:00', 'ايصال دفع', %1, 'BENCH', 'لعميل 12', "
                         "'111011001', '1', @vtSeq), ('BN', '2025-03-10', '12:00:00', 'ايصال دفع', %1, 'BENCH', "
                         "'شركة النخيل 1', '111011001', '1', @vtSeq)")
              .arg(six));
    s.add(QStringLiteral("COMMIT"));
    s.send(b);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::roundsFrom(argc, argv, 200);
    bench::BoxBench box(QStringLiteral("paybench"));
    vdb::Connection& c = box.c;
    const core::Context& ctx = box.ctx;
    bench::BareClient bare(box.db.name());

    const vouchers::NewPayment n = bench::paymentTo(0);
    const bench::Paired p = bench::inTurnsPaired(
        rounds,
        [&](int) {
            const vouchers::PaymentResult r = vouchers::savePayment(ctx, n);
            if (!r.saved()) {
                std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
                std::exit(1);
            }
        },
        [&](int) { bareSave(bare); });
    bench::printPaired("payment save", p);

    // Both drew from the same counters: every number once.
    vdb::Query q(c);
    q.setSql(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT returnno), COUNT(*) - MAX(returnno) FROM paidout"));
    q.open();
    if (q.field(0).asInt64() != 0 || q.field(1).asInt64() != 0) {
        std::fprintf(stderr, "payment numbers given twice or skipped\n");
        return 1;
    }
    return 0;
}
