// Receipts, payments and cash sales mixed on one cash box: each workstation
// a process with its own connection and its own customer, taking turns
// through the three kinds (receipt, payment, cash sale, each workstation
// starting at another kind; a sale's service picked first and its ledger
// rows read with it, as the cashier file hands them to the sale) until a fixed count of saves is reached, with 1, 4 and 8
// workstations; each run paired with the same work sent bare by as many
// plain clients (a process and a connection each, the statements the
// program needs, the pick of the service among them, nothing between their
// saves), in turns, several rounds. Prints documents per second (target: at
// least 800 with 8 workstations), the mean call time of each kind, the
// conflicts the saves retried, the server's row-lock waits, the median and
// spread of each round's own ratio of the program's rate to the plain
// clients' at each count (target: at least 0.9 at 1, 4 and 8), and checks
// the box's receipt and payment numbers and the month's entry numbers after
// each of the program's runs: each given once and none skipped (PASS or
// FAIL).
//
//   build/bench/MixedCashBoxBench [saves] [workstations] [rounds]
#include "CashBoxBench.h"
#include "MixedBench.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/ChosenServices.h"
#include "support/TestDb.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/ReceiptSave.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

enum Kind { Receipt, Payment, Sale, Kinds };
const char* const kKindNames[] = {"receipt", "payment", "cash sale"};
using Tally = bench::KindTally<Kinds>;

// The services a workstation sells for cash are numbered from here.
qint64 firstService(int workstation) { return 1000000LL * (workstation + 1); }

// Each workstation logs in (its connection, context and cashier file)
// before `ready` lets them all start saving at once; the clock runs from
// there.
void workstation(const QString& db, int id, int saves, Tally& t, const std::function<void()>& ready)
{
    vdb::Connection c;
    vtest::configure(c, db);
    const core::Context ctx = bench::boxContext(c, id + 1);
    invoicing::chosenTable(ctx);
    const vouchers::NewReceipt receipt = bench::receiptFrom(id);
    const vouchers::NewPayment payment = bench::paymentTo(id);
    invoicing::CashSale sale = bench::cashSaleTo(id);
    qint64 service = firstService(id);
    ready();
    for (int i = 0; i < saves; ++i) {
        const Kind kind = Kind((i + id) % Kinds);
        t.time(
            kind,
            [&](QString& why) {
                switch (kind) {
                case Receipt: {
                    const auto r = vouchers::saveReceipt(ctx, receipt);
                    why = r.message;
                    return r.saved();
                }
                case Payment: {
                    const auto r = vouchers::savePayment(ctx, payment);
                    why = r.message;
                    return r.saved();
                }
                default: {
                    // In the cashier file, before the save: the service
                    // chosen, and its ledger rows as the file hands them to
                    // the sale with its choice.
                    bench::choose(ctx, id, service);
                    sale.chosenRows = ledger::chosenRows(ctx, ledger::RowLedger::Customer,
                                                         ledger::RowSelection::ofServices({service++}));
                    const auto r = invoicing::saveCashSale(ctx, sale);
                    why = r.message;
                    if (!r.saved())
                        invoicing::clearChosen(ctx);
                    return r.saved();
                }
                }
            },
            [&] {
                if (kind == Sale)
                    c.execute(QStringLiteral("DELETE FROM `%1`").arg(ctx.tempProforma));
            });
    }
}

// The tables the three saves write, emptied before each run, and the
// services each workstation sells for cash put back.
void freshBox(vdb::Connection& c, int stations, int each)
{
    bench::emptyTables(c, {"receipt", "paidout", "agentmove", "invmovement", "details", "traceop", "numbercounter", "numberpool",
                           "genusn", "invoices", "invdetails", "invno", "compromisn", "cashier", "savetokens"});
    for (int k = 0; k < stations; ++k) {
        bench::addServices(c, k, firstService(k), firstService(k) + each / Kinds + 1);
        c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE temproforma").arg(bench::bareChosenTable(k)));
        c.execute(QStringLiteral("DELETE FROM `%1`").arg(bench::bareChosenTable(k)));
    }
}

// Each number once and none skipped: the box's receipts (vouchers and cash
// sales), its payments, the month's entries (one per document).
bool numbersHold(vdb::Connection& c, const Tally& all)
{
    const int saved = all.saved[Receipt] + all.saved[Payment] + all.saved[Sale];
    const bool pass = bench::numbersHold(
        c, {{"receipt numbers of the box",
             "SELECT receiptno AS n FROM receipt WHERE officeid = 1 AND xcurr = 'LYD' AND fracc = '111011001'",
             all.saved[Receipt] + all.saved[Sale]},
            {"payment numbers of the box",
             "SELECT returnno AS n FROM paidout WHERE officeid = 1 AND xcurr = 'LYD' AND fracc = '111011001'",
             all.saved[Payment]},
            {"entry numbers of March 2025",
             "SELECT EntityNo AS n FROM details WHERE Mon = '03' AND Yr = '2025' GROUP BY EntityNo", saved}});
    // An entry whose number two documents took shows as one entry of two
    // operation serials.
    const qint64 shared =
        bench::scalar(c, QStringLiteral("SELECT COUNT(*) FROM (SELECT EntityNo FROM details WHERE Mon = '03' AND "
                                        "Yr = '2025' GROUP BY EntityNo HAVING COUNT(DISTINCT seqsn) > 1) x"));
    std::printf("    entries shared by two documents: %lld: %s\n", static_cast<long long>(shared),
                shared == 0 ? "PASS" : "FAIL");
    return pass && shared == 0;
}

// The program's workstations, `total` saves shared out among them.
bench::Run programRun(bench::BoxBench& box, int stations, int total, bool& numbersPass)
{
    const int each = (total + stations - 1) / stations;
    freshBox(box.c, stations, each);
    const QString db = box.db.name();
    Tally all;
    const bench::Run r = bench::stationsRun<Kinds>(
        db, stations, kKindNames,
        [&](int k, Tally& t, const std::function<void()>& ready) { workstation(db, k, each, t, ready); }, all);
    numbersPass = numbersHold(box.c, all) && numbersPass;
    return r;
}

// The same saves sent bare by `clients` plain clients, each as a customer
// of its own, taking turns through the kinds as the workstations do.
bench::Run plainRun(bench::BoxBench& box, int clients, int total)
{
    const int each = (total + clients - 1) / clients;
    freshBox(box.c, clients, each);
    const bench::Run r = bench::plainClients(box.db.name(), clients, total, 0,
                                             [](bench::BareClient& b, int k, int i) {
                                                 switch (Kind((i + k) % Kinds)) {
                                                 case Receipt: bench::bareReceipt(b, k); break;
                                                 case Payment: bench::barePayment(b, k); break;
                                                 default:
                                                     bench::barePick(b, firstService(k) + i / Kinds, k);
                                                     bench::bareCashSale(b, firstService(k) + i / Kinds, k);
                                                 }
                                                 return true;
                                             });
    bench::printRun(clients == 1 ? "plain client" : "plain clients", r);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const int total = bench::countArgument(argc, argv, 1, 1200);
    const int stations = bench::countArgument(argc, argv, 2, 8);
    const int rounds = bench::countArgument(argc, argv, 3, 5);

    bench::BoxBench box(QStringLiteral("mixbench"), stations);
    std::printf("mixed vouchers on one cash box, %d saves a run, %d rounds in turns\n", total, rounds);
    const bench::DeadlockCount deadlocks(box.db.name());
    bool numbersPass = true;
    bench::pairedRounds(
        "mixed cash box", rounds, stations, [&](int n) { return programRun(box, n, total, numbersPass); },
        [&](int n) { return plainRun(box, n, total); }, " (target >= 800)");
    deadlocks.report(box.db.name());
    std::printf("numbers: %s\n", numbersPass ? "PASS" : "FAIL");
    return numbersPass ? 0 : 1;
}
