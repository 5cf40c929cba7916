// The save of a payment voucher: 250 LYD paid in cash out of the main box
// to customer 12 through savePayment (checks, right on the box, three
// numbers drawn, seven rows) against the same rows sent bare by a plain
// client on an open connection, in one statement that opens and commits its
// transaction (as the program sends it), its numbers drawn by the routines
// the program calls (the operation serial, the box's payment number, the
// month's entry number). Rounds in turns; prints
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
        [&](int) { bench::barePayment(bare); });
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
