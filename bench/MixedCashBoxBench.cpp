// Receipts, payments and cash sales mixed on one cash box from 8
// workstations: 8 threads, each with its own connection and its own
// customer, take turns through the three kinds (receipt, payment, cash sale,
// each workstation starting at another kind) until a fixed count of saves is
// reached (target: at least 800 documents per second). Prints documents per
// second, the mean call time of each kind, the conflicts the saves retried,
// and checks the box's receipt and payment numbers and the month's entry
// numbers: each given once and none skipped (PASS or FAIL).
//
//   build/bench/MixedCashBoxBench [saves] [workstations]
#include "CashBoxBench.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/ChosenServices.h"
#include "support/TestDb.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/ReceiptSave.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <latch>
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
        if (kind == Sale)
            bench::choose(ctx, id, service++);  // in the cashier file, before the save
        QElapsedTimer clock;
        clock.start();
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

} // namespace

int main(int argc, char** argv)
{
    const int total = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 1200;
    const int stations = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 8;
    const int each = (total + stations - 1) / stations;

    bench::BoxBench box(QStringLiteral("mixbench"), stations);
    vdb::Connection& c = box.c;
    for (int k = 0; k < stations; ++k)
        bench::addServices(c, k, firstService(k), firstService(k) + each / Kinds + 1);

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
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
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
    const int saved = all.saved[Receipt] + all.saved[Payment] + all.saved[Sale];
    const int failed = all.failed[Receipt] + all.failed[Payment] + all.failed[Sale];
    std::printf("mixed vouchers on one cash box, %d workstations (threads, a connection each): %d documents saved "
                "in %.2f s, %.0f per second (target >= 800); %lld conflicts retried, %d failed%s%s\n",
                stations, saved, seconds, saved / seconds, retries, failed,
                all.firstFailure.isEmpty() ? "" : ", first: ", qPrintable(all.firstFailure));
    for (int k = 0; k < Kinds; ++k) {
        const int calls = all.saved[k] + all.failed[k];
        std::printf("  %-9s %5d saved, mean call %.1f ms\n", kKindNames[k], all.saved[k],
                    calls ? all.ns[k] / calls / 1e6 : 0.0);
    }

    // Each number once and none skipped: the box's receipts (vouchers and
    // cash sales), its payments, the month's entries (one per document).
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
        std::printf("  %s: %lld for %lld documents, %lld given twice, %lld skipped: %s\n", k.what,
                    static_cast<long long>(rows), static_cast<long long>(k.documents),
                    static_cast<long long>(rows - distinct), static_cast<long long>(skipped), ok ? "PASS" : "FAIL");
    }
    // An entry whose number two documents took shows as one entry of two
    // operation serials.
    const qint64 shared = one(QStringLiteral("SELECT COUNT(*) FROM (SELECT EntityNo FROM details WHERE Mon = '03' AND "
                                             "Yr = '2025' GROUP BY EntityNo HAVING COUNT(DISTINCT seqsn) > 1) x"));
    std::printf("  entries shared by two documents: %lld: %s\n", static_cast<long long>(shared),
                shared == 0 ? "PASS" : "FAIL");
    pass = pass && shared == 0;
    std::printf("numbers: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
