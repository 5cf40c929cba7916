// Receipts, payments and cash sales mixed on one cash box: each workstation
// a thread with its own connection and its own customer, taking turns
// through the three kinds (receipt, payment, cash sale, each workstation
// starting at another kind; a sale's service picked first, as the cashier
// file picks it) until a fixed count of saves is reached, with 1, 4 and 8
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
#include "Scaling.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/ChosenServices.h"
#include "support/TestDb.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/ReceiptSave.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace {

enum Kind { Receipt, Payment, Sale, Kinds };
const char* const kKindNames[] = {"receipt", "payment", "cash sale"};

struct Tally {
    int saved[Kinds] = {0, 0, 0};
    int failed[Kinds] = {0, 0, 0};
    double ns[Kinds] = {0, 0, 0};
    QString firstFailure;
};

// The services a workstation sells for cash are numbered from here.
qint64 firstService(int workstation) { return 1000000LL * (workstation + 1); }

// Each workstation logs in (its connection, context and cashier file)
// before `ready` lets them all start saving at once; the clock runs from
// there.
void workstation(const QString& db, int id, int saves, Tally& t, std::latch& ready)
{
    vdb::Connection c;
    vtest::configure(c, db);
    const core::Context ctx = bench::boxContext(c, id + 1);
    invoicing::chosenTable(ctx);
    const vouchers::NewReceipt receipt = bench::receiptFrom(id);
    const vouchers::NewPayment payment = bench::paymentTo(id);
    const invoicing::CashSale sale = bench::cashSaleTo(id);
    qint64 service = firstService(id);
    ready.arrive_and_wait();
    for (int i = 0; i < saves; ++i) {
        const Kind kind = Kind((i + id) % Kinds);
        QElapsedTimer clock;
        clock.start();
        if (kind == Sale)
            bench::choose(ctx, id, service++);  // in the cashier file, before the save
        bool saved = false;
        QString why;
        try {
            switch (kind) {
            case Receipt: {
                const auto r = vouchers::saveReceipt(ctx, receipt);
                saved = r.saved();
                why = r.message;
                break;
            }
            case Payment: {
                const auto r = vouchers::savePayment(ctx, payment);
                saved = r.saved();
                why = r.message;
                break;
            }
            default: {
                const auto r = invoicing::saveCashSale(ctx, sale);
                saved = r.saved();
                why = r.message;
                if (!saved)
                    invoicing::clearChosen(ctx);
                break;
            }
            }
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
            if (kind == Sale)
                c.execute(QStringLiteral("DELETE FROM `%1`").arg(ctx.tempProforma));
        }
        t.ns[kind] += double(clock.nsecsElapsed());
        if (saved) {
            ++t.saved[kind];
        } else {
            ++t.failed[kind];
            if (t.firstFailure.isEmpty())
                t.firstFailure = why;
        }
    }
}

// The tables the three saves write, emptied before each run, and the
// services each workstation sells for cash put back.
void freshBox(vdb::Connection& c, int stations, int each)
{
    bench::emptyTables(c, {"receipt", "paidout", "agentmove", "invmovement", "details", "traceop", "numbercounter",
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
    auto one = [&](const QString& sql) {
        vdb::Query q(c);
        q.setSql(sql);
        q.open();
        return q.field(0).asInt64();
    };
    struct Check {
        const char* what;
        const char* source;  // one row per document, its number in `n`
        qint64 documents;
    };
    const int saved = all.saved[Receipt] + all.saved[Payment] + all.saved[Sale];
    const Check checks[] = {
        {"receipt numbers of the box",
         "SELECT receiptno AS n FROM receipt WHERE officeid = 1 AND xcurr = 'LYD' AND fracc = '111011001'",
         all.saved[Receipt] + all.saved[Sale]},
        {"payment numbers of the box",
         "SELECT returnno AS n FROM paidout WHERE officeid = 1 AND xcurr = 'LYD' AND fracc = '111011001'",
         all.saved[Payment]},
        {"entry numbers of March 2025",
         "SELECT EntityNo AS n FROM details WHERE Mon = '03' AND Yr = '2025' GROUP BY EntityNo", saved},
    };
    bool pass = true;
    for (const Check& k : checks) {
        const QString from = QStringLiteral(" FROM (%1) d").arg(QLatin1String(k.source));
        const qint64 rows = one(QStringLiteral("SELECT COUNT(*)") + from);
        const qint64 distinct = one(QStringLiteral("SELECT COUNT(DISTINCT n)") + from);
        const qint64 skipped = one(QStringLiteral("SELECT COALESCE(MAX(n), 0)") + from) - distinct;
        const bool ok = rows == distinct && skipped == 0 && rows == k.documents;
        pass = pass && ok;
        std::printf("    %s: %lld for %lld documents, %lld given twice, %lld skipped: %s\n", k.what,
                    static_cast<long long>(rows), static_cast<long long>(k.documents),
                    static_cast<long long>(rows - distinct), static_cast<long long>(skipped), ok ? "PASS" : "FAIL");
    }
    // An entry whose number two documents took shows as one entry of two
    // operation serials.
    const qint64 shared = one(QStringLiteral("SELECT COUNT(*) FROM (SELECT EntityNo FROM details WHERE Mon = '03' AND "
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
    bench::BareClient probe(box.db.name());
    const bench::LockWaits before = bench::serverLockWaits(probe);
    std::vector<Tally> tallies(static_cast<std::size_t>(stations));
    const long long retriesBefore = vdb::retryCount();
    QElapsedTimer clock;
    {
        std::latch ready(stations + 1);
        std::vector<std::thread> threads;
        for (int k = 0; k < stations; ++k)
            threads.emplace_back(workstation, box.db.name(), k, each, std::ref(tallies[std::size_t(k)]),
                                 std::ref(ready));
        ready.arrive_and_wait();
        clock.start();
        for (std::thread& t : threads)
            t.join();
    }
    bench::Run r;
    r.savers = stations;
    r.seconds = double(clock.nsecsElapsed()) / 1e9;
    r.waits = bench::serverLockWaits(probe) - before;
    const long long retries = vdb::retryCount() - retriesBefore;

    Tally all;
    for (const Tally& t : tallies)
        for (int k = 0; k < Kinds; ++k) {
            all.saved[k] += t.saved[k];
            all.failed[k] += t.failed[k];
            all.ns[k] += t.ns[k];
            if (all.firstFailure.isEmpty())
                all.firstFailure = t.firstFailure;
        }
    r.saves = all.saved[Receipt] + all.saved[Payment] + all.saved[Sale];
    r.failed = all.failed[Receipt] + all.failed[Payment] + all.failed[Sale];
    r.saverSeconds = (all.ns[Receipt] + all.ns[Payment] + all.ns[Sale]) / 1e9;
    bench::printRun(stations == 1 ? "workstation" : "workstations", r);
    std::printf("    %lld conflicts retried%s%s\n", retries, all.firstFailure.isEmpty() ? "" : ", first failure: ",
                qPrintable(all.firstFailure));
    for (int k = 0; k < Kinds; ++k) {
        const int calls = all.saved[k] + all.failed[k];
        std::printf("    %-9s %5d saved, mean call %.1f ms\n", kKindNames[k], all.saved[k],
                    calls ? all.ns[k] / calls / 1e6 : 0.0);
    }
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
    const int total = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 1200;
    const int stations = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 8;
    const int rounds = argc > 3 && std::atoi(argv[3]) > 0 ? std::atoi(argv[3]) : 3;

    bench::BoxBench box(QStringLiteral("mixbench"), stations);
    std::printf("mixed vouchers on one cash box, %d saves a run, %d rounds in turns\n", total, rounds);
    bool numbersPass = true;
    std::set<int> counts;
    for (int n : {1, 4, stations})
        if (n <= stations)
            counts.insert(n);
    bench::PairedRuns paired;
    for (int round = 0; round < rounds; ++round)
        for (int n : counts) {
            const bench::Run p = programRun(box, n, total, numbersPass);
            paired[n].emplace_back(p, plainRun(box, n, total));
        }
    const bench::Run& most = paired.rbegin()->second.back().first;
    std::printf("%d workstations: %.0f documents per second (target >= 800)\n", most.savers, most.perSecond());
    bench::printPairedCeiling("mixed cash box", paired);
    std::printf("numbers: %s\n", numbersPass ? "PASS" : "FAIL");
    return numbersPass ? 0 : 1;
}
