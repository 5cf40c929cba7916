// The save of a cash sale: one chosen 300 LYD service of customer 12 sold and
// paid in cash into the main box through saveCashSale (checks, the chosen
// services read, six numbers drawn, the cashier row marked, the invoice
// line, receipt, settlement, payment's ledger row, journal lines,
// ledger-by-invoices rows, invoice header and five audit rows written, the
// chosen services emptied) against the same work sent bare by a plain client
// on an open connection: the same checks of the right on the box and of the
// accounts, the chosen rows read from its own scratch table, then one
// statement that opens and commits its transaction (as the program sends
// it), locks the service and refuses it when sold, draws its numbers by
// the company's routines the program calls (invoice, the customer's
// sub-invoice, the month's entry, the box's receipt, settlement, operation
// serial: each counter stepped, checked against the largest in use and,
// where the sequence keeps one, recorded in its number table), writes the
// rows with the save's token row, empties the chosen rows and answers the
// numbers drawn. Both sides pick their service before the clock starts (the
// program's form has done so before its save button is pressed). Rounds in
// turns, each on a service of its own; prints both times and the median and
// spread of each round's own ratio (target: at most 1.2). The program's sale
// carries its service's ledger rows as the cashier file read them with the
// choice, as the form hands them over.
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
    c.execute(QStringLiteral("CREATE TABLE `%1` LIKE temproforma").arg(bench::bareChosenTable(0)));
    bench::BareClient bare(box.db.name());

    invoicing::CashSale sale = bench::cashSaleTo(0);
    const bench::Paired p = bench::inTurnsPaired(
        rounds,
        [&](int) {
            const invoicing::CashSaleResult r = invoicing::saveCashSale(ctx, sale);
            if (!r.saved()) {
                std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
                std::exit(1);
            }
        },
        [&](int round) { bench::bareCashSale(bare, kBareServices + round); },
        [&](int round) {
            bench::choose(ctx, 0, kProgramServices + round);
            // The service's ledger rows as the cashier file hands them to
            // the sale with its choice, which the save checks unchanged.
            sale.chosenRows = ledger::chosenRows(ctx, ledger::RowLedger::Customer,
                                                 ledger::RowSelection::ofServices({kProgramServices + round}));
            bench::barePick(bare, kBareServices + round);
        });
    bench::printPaired("cash sale save", p, 1.2);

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
