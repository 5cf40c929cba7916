// What the mixed-document benches share: workstations in processes of
// their own saving documents of several kinds in turns, each run tallied by kind
// and timed from the moment every workstation has logged in; the numbers
// checked after each run (each given once, none skipped); and the runs at
// 1, 4 and the most workstations, each paired with as many plain clients,
// round by round.
#pragma once

#include "Scaling.h"
#include "platform/db/Db.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <initializer_list>
#include <set>
#include <vector>

namespace bench {

// One workstation's saves of each of `Kinds` kinds: how many were saved,
// how many not, the time they took and why the first one failed.
template <int Kinds>
struct KindTally {
    int saved[Kinds] = {};
    int failed[Kinds] = {};
    double ns[Kinds] = {};
    QString firstFailure;

    // Times one save of `kind`: `save` answers whether it saved and says
    // why not; `thrown` puts right what a save that threw left behind.
    void time(int kind, const std::function<bool(QString& why)>& save, const std::function<void()>& thrown = {})
    {
        QElapsedTimer clock;
        clock.start();
        bool ok = false;
        QString why;
        try {
            ok = save(why);
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
            if (thrown)
                thrown();
        }
        ns[kind] += double(clock.nsecsElapsed());
        if (ok) {
            ++saved[kind];
        } else {
            ++failed[kind];
            if (firstFailure.isEmpty())
                firstFailure = why;
        }
    }

    void add(const KindTally& o)
    {
        for (int k = 0; k < Kinds; ++k) {
            saved[k] += o.saved[k];
            failed[k] += o.failed[k];
            ns[k] += o.ns[k];
        }
        if (firstFailure.isEmpty())
            firstFailure = o.firstFailure;
    }
};

// One run of `stations` workstations on the company `db`, each in a
// process of its own with its own connection, as each is a program on a
// machine of its own (and as each plain client runs): `station(k, tally,
// ready)` logs workstation k in, calls `ready()` and saves; the clock runs
// from when all have called it to when the last is done. `keep(k, out)`,
// when given, is called in workstation k's process after its saves to
// write what the run needs of it, which `take(k, in)` then reads in this
// process. Prints the run, the conflicts the saves retried and each kind's
// mean call time (`names`), and answers the run and, in `all`, the tallies
// summed.
template <int Kinds>
Run stationsRun(const QString& db, int stations, const char* const (&names)[Kinds],
                const std::function<void(int k, KindTally<Kinds>& tally, const std::function<void()>& ready)>& station,
                KindTally<Kinds>& all, const std::function<void(int k, QDataStream& out)>& keep = {},
                const std::function<void(int k, QDataStream& in)>& take = {})
{
    BareClient probe(db);
    const LockWaits before = serverLockWaits(probe);
    long long retries = 0;
    all = {};
    bool allWell = true;
    Run r;
    r.savers = stations;
    r.seconds = forkedSavers(
        stations,
        [&](int k, const std::function<void()>& ready, QDataStream& out) {
            KindTally<Kinds> tally;
            const long long retriesBefore = vdb::retryCount();
            station(k, tally, ready);
            for (int i = 0; i < Kinds; ++i)
                out << qint32(tally.saved[i]) << qint32(tally.failed[i]) << tally.ns[i];
            out << tally.firstFailure << qint64(vdb::retryCount() - retriesBefore);
            if (keep)
                keep(k, out);
        },
        [&](int k, QDataStream& in) {
            KindTally<Kinds> t;
            for (int i = 0; i < Kinds; ++i) {
                qint32 saved = 0, failed = 0;
                in >> saved >> failed >> t.ns[i];
                t.saved[i] = saved;
                t.failed[i] = failed;
            }
            qint64 retried = 0;
            in >> t.firstFailure >> retried;
            retries += retried;
            all.add(t);
            if (take)
                take(k, in);
        },
        allWell);
    r.waits = serverLockWaits(probe) - before;
    if (!allWell && all.firstFailure.isEmpty())
        all.firstFailure = QStringLiteral("a workstation's process ended before its tally was written");
    for (int k = 0; k < Kinds; ++k) {
        r.saves += all.saved[k];
        r.failed += all.failed[k];
        r.saverSeconds += all.ns[k] / 1e9;
    }
    printRun(stations == 1 ? "workstation" : "workstations", r);
    std::printf("    %lld conflicts retried%s%s\n", retries, all.firstFailure.isEmpty() ? "" : ", first failure: ",
                qPrintable(all.firstFailure));
    for (int k = 0; k < Kinds; ++k) {
        const int calls = all.saved[k] + all.failed[k];
        std::printf("    %-11s %5d saved, mean call %.1f ms\n", names[k], all.saved[k],
                    calls ? all.ns[k] / calls / 1e6 : 0.0);
    }
    std::fflush(stdout);
    return r;
}

// The one value `sql` answers.
inline qint64 scalar(vdb::Connection& c, const QString& sql)
{
    vdb::Query q(c);
    q.setSql(sql);
    q.open();
    return q.field(0).asInt64();
}

// A run of numbers the saves drew: `source` gives one row per document,
// its number in `n`; `documents` of them were saved (with `atLeast`, at
// least that many rows).
struct NumberCheck {
    const char* what;
    const char* source;
    qint64 documents;
    bool atLeast = false;
};

// Each number once and none skipped, and as many as the documents saved:
// prints each check (PASS or FAIL) and answers whether all passed.
inline bool numbersHold(vdb::Connection& c, std::initializer_list<NumberCheck> checks)
{
    bool pass = true;
    for (const NumberCheck& k : checks) {
        const QString from = QStringLiteral(" FROM (%1) d").arg(QLatin1String(k.source));
        const qint64 rows = scalar(c, QStringLiteral("SELECT COUNT(*)") + from);
        const qint64 distinct = scalar(c, QStringLiteral("SELECT COUNT(DISTINCT n)") + from);
        const qint64 skipped = scalar(c, QStringLiteral("SELECT COALESCE(MAX(n), 0)") + from) - distinct;
        const bool ok = rows == distinct && skipped == 0 && (k.atLeast ? rows >= k.documents : rows == k.documents);
        pass = pass && ok;
        std::printf("    %s: %lld for %lld documents, %lld given twice, %lld skipped: %s\n", k.what,
                    static_cast<long long>(rows), static_cast<long long>(k.documents),
                    static_cast<long long>(rows - distinct), static_cast<long long>(skipped), ok ? "PASS" : "FAIL");
    }
    return pass;
}

// The `i`th argument as a positive count, or `fallback`.
inline int countArgument(int argc, char** argv, int i, int fallback)
{
    return argc > i && std::atoi(argv[i]) > 0 ? std::atoi(argv[i]) : fallback;
}

// `rounds` rounds, each running the program (`program(n)`) and as many
// plain clients (`plain(n)`) at 1, 4 and `stations` at once (those not
// above `stations`), the program first in the first round and in every
// other one after it; prints the most workstations' rate and the median and
// spread of each round's own ratio at each count; `rateTarget` follows the
// rate.
inline void pairedRounds(const char* what, int rounds, int stations, const std::function<Run(int n)>& program,
                         const std::function<Run(int n)>& plain, const char* rateTarget = "")
{
    std::set<int> counts;
    for (int n : {1, 4, stations})
        if (n <= stations)
            counts.insert(n);
    PairedRuns paired;
    // The side that runs first in a round runs second in the next, so that
    // whatever the first run leaves the second (a warmer cache, purge still
    // going) falls on each side alike.
    for (int round = 0; round < rounds; ++round)
        for (int n : counts) {
            if (round % 2 == 0) {
                const Run p = program(n);
                paired[n].emplace_back(p, plain(n));
            } else {
                const Run b = plain(n);
                paired[n].emplace_back(program(n), b);
            }
        }
    const Run& most = paired.rbegin()->second.back().first;
    std::printf("%d workstations: %.0f documents per second%s\n", most.savers, most.perSecond(), rateTarget);
    printPairedCeiling(what, paired);
}

} // namespace bench
