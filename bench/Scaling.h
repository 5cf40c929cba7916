// How saves on one company scale with the workstations saving at once, and
// where the ceiling lies: the program's rate at a count of workstations set
// beside the rate of plain clients sending the same statements with nothing
// between their saves, at the same count and in the same run, so that what
// the server itself cannot do at that count is not charged to the program.
// The time saves spend waiting for each other's counter rows is taken from
// the server's own row-lock figures (InnoDB counts every wait and the time
// it lasted), not from the time spent inside the drawing statement, which
// counts the machine's processors being busy too.
#pragma once

#include "BareClient.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// The server's row-lock waits since it started: how many, and how long in
// all (ms), and the deadlocks it broke.
struct LockWaits {
    qint64 waits = 0;
    qint64 ms = 0;
    qint64 deadlocks = 0;
    LockWaits operator-(const LockWaits& o) const { return {waits - o.waits, ms - o.ms, deadlocks - o.deadlocks}; }
};

inline LockWaits serverLockWaits(BareClient& b)
{
    LockWaits w;
    b.each("SHOW GLOBAL STATUS WHERE Variable_name IN ('Innodb_row_lock_waits', 'Innodb_row_lock_time', "
           "'Innodb_deadlocks')",
           [&](MYSQL_ROW row, const unsigned long*) {
               const qint64 v = row[1] ? QByteArray(row[1]).toLongLong() : 0;
               if (qstrcmp(row[0], "Innodb_row_lock_waits") == 0)
                   w.waits = v;
               else if (qstrcmp(row[0], "Innodb_deadlocks") == 0)
                   w.deadlocks = v;
               else
                   w.ms = v;
           });
    return w;
}

// The deadlocks the server broke over a whole bench: read when made, printed
// with the target (none) when `report()` is called.
class DeadlockCount {
public:
    explicit DeadlockCount(const QString& db)
    {
        BareClient b(db);
        before_ = serverLockWaits(b).deadlocks;
    }
    qint64 report(const QString& db) const
    {
        BareClient b(db);
        const qint64 n = serverLockWaits(b).deadlocks - before_;
        std::printf("deadlocks on the server over the run: %lld (target 0)\n", static_cast<long long>(n));
        std::fflush(stdout);
        return n;
    }

private:
    qint64 before_ = 0;
};

// One run of several savers at once.
struct Run {
    int savers = 0;
    qint64 saves = 0, failed = 0;
    double seconds = 0;  // the run's wall-clock time
    double saverSeconds = 0;  // the savers' own times, added up
    LockWaits waits;
    double perSecond() const { return seconds > 0 ? double(saves) / seconds : 0; }
};

// "4 plain clients: 612 saves/s; 1234 row-lock waits, 0.41 ms a save
// waiting, 25% of the save time"
inline void printRun(const char* who, const Run& r)
{
    const double waitPerSave = r.saves > 0 ? double(r.waits.ms) / double(r.saves) : 0;
    const double share = r.saverSeconds > 0 ? 100.0 * double(r.waits.ms) / (r.saverSeconds * 1e3) : 0;
    std::printf("  %d %s: %lld saved in %.2f s, %.0f/s (%lld failed); %lld row-lock waits, %.2f ms a save waiting "
                "for rows others hold, %.0f%% of the save time; %lld deadlocks\n",
                r.savers, who, static_cast<long long>(r.saves), r.seconds, r.perSecond(),
                static_cast<long long>(r.failed), static_cast<long long>(r.waits.waits), waitPerSave, share,
                static_cast<long long>(r.waits.deadlocks));
    std::fflush(stdout);
}

// Runs `count` savers at once, each in a process of its own with its own
// connection, as each workstation is a program of its own: `saver(k,
// ready, out)` connects, calls `ready()` when it can start, saves, and
// writes what this process needs of it to `out`, which `take(k, in)` then
// reads here. The clock runs from when every saver is ready to when the
// last has ended. Answers the seconds; `allWell` says whether every saver
// ended normally and wrote its part. Nothing a saver throws unwinds into
// the caller's code in the saver's process.
inline double forkedSavers(int count,
                           const std::function<void(int k, const std::function<void()>& ready, QDataStream& out)>& saver,
                           const std::function<void(int k, QDataStream& in)>& take, bool& allWell)
{
    QTemporaryDir dir;
    std::vector<int> ready(std::size_t(count) * 2), go(std::size_t(count) * 2);
    std::vector<pid_t> children;
    std::fflush(stdout);
    for (int k = 0; k < count; ++k) {
        if (pipe(&ready[std::size_t(k) * 2]) != 0 || pipe(&go[std::size_t(k) * 2]) != 0)
            std::exit(1);
        const pid_t pid = fork();
        if (pid < 0)
            std::exit(1);
        if (pid == 0) {
            QFile f(dir.filePath(QString::number(k)));
            if (!f.open(QIODevice::WriteOnly))
                _exit(1);
            QDataStream out(&f);
            try {
                saver(k,
                      [&] {
                          char c = 1;
                          if (write(ready[std::size_t(k) * 2 + 1], &c, 1) != 1 ||
                              read(go[std::size_t(k) * 2], &c, 1) != 1)
                              _exit(1);
                      },
                      out);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "saver %d: %s\n", k + 1, e.what());
                _exit(1);
            } catch (...) {
                _exit(1);
            }
            f.close();
            std::fflush(stdout);
            _exit(0);
        }
        children.push_back(pid);
        // Only the saver holds these ends: a saver that ends before it is
        // ready is then seen at once.
        ::close(ready[std::size_t(k) * 2 + 1]);
        ::close(go[std::size_t(k) * 2]);
    }
    for (int k = 0; k < count; ++k) {
        char c = 0;
        if (read(ready[std::size_t(k) * 2], &c, 1) != 1) {
            std::fprintf(stderr, "saver %d ended before it was ready\n", k + 1);
            std::exit(1);
        }
    }
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < count; ++k) {
        const char c = 1;
        if (write(go[std::size_t(k) * 2 + 1], &c, 1) != 1)
            std::exit(1);
    }
    allWell = true;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        allWell = allWell && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    for (int k = 0; k < count; ++k) {
        ::close(ready[std::size_t(k) * 2]);
        ::close(go[std::size_t(k) * 2 + 1]);
        QFile f(dir.filePath(QString::number(k)));
        if (!f.open(QIODevice::ReadOnly) || f.size() == 0) {
            allWell = false;
            continue;
        }
        QDataStream in(&f);
        take(k, in);
    }
    return seconds;
}

// Runs `count` plain clients at once, each in a process of its own with its
// own connection, each calling `save(client, i)` for i = 0, 1, … with
// nothing in between, until `saves` saves (in all, shared out) are made or,
// when `saves` is 0, for `seconds`. `save` answers whether it saved.
inline Run plainClients(const QString& db, int count, int saves, double seconds,
                        const std::function<bool(BareClient& b, int client, int i)>& save)
{
    Run r;
    r.savers = count;
    BareClient probe(db);
    const LockWaits before = serverLockWaits(probe);
    bool allWell = true;
    r.seconds = forkedSavers(
        count,
        [&](int k, const std::function<void()>& ready, QDataStream& out) {
            qint64 n = 0, failed = 0;
            QElapsedTimer clock;
            {
                BareClient b(db);
                ready();
                clock.start();
                const int mine = saves > 0 ? (saves + count - 1) / count : 0;
                for (int i = 0; saves > 0 ? i < mine : clock.elapsed() < seconds * 1000; ++i) {
                    bool saved = false;
                    try {
                        saved = save(b, k, i);
                    } catch (const Conflict&) {
                        // A deadlock or a lock wait: the save failed, the
                        // client goes on with the next as the program would.
                        b.tryRun("ROLLBACK");
                    }
                    if (saved)
                        ++n;
                    else
                        ++failed;
                }
            }
            out << n << failed << clock.nsecsElapsed();
        },
        [&](int, QDataStream& in) {
            qint64 n = 0, failed = 0, ns = 0;
            in >> n >> failed >> ns;
            r.saves += n;
            r.failed += failed;
            r.saverSeconds += double(ns) / 1e9;
        },
        allWell);
    if (!allWell)
        std::fprintf(stderr, "a plain client ended before it wrote what it saved\n");
    r.waits = serverLockWaits(probe) - before;
    return r;
}

// The program's rate against the plain clients' at each count of savers
// both ran, and the target at the largest.
inline void printCeiling(const char* what, const std::map<int, Run>& program, const std::map<int, Run>& plain,
                         double target = 0.9)
{
    std::printf("%s: the program's rate against plain clients sending the same statements\n", what);
    for (const auto& [count, p] : program) {
        const auto b = plain.find(count);
        if (b == plain.end() || b->second.perSecond() <= 0)
            continue;
        const bool last = count == program.rbegin()->first;
        std::printf("  %d at once: program %.0f/s, plain %.0f/s, ratio %.2f", count, p.perSecond(),
                    b->second.perSecond(), p.perSecond() / b->second.perSecond());
        if (last)
            std::printf(" (target >= %.1f)", target);
        std::printf("\n");
    }
    for (const auto& [count, b] : plain)
        if (count > 1 && plain.count(1) && plain.at(1).perSecond() > 0)
            std::printf("  plain clients, %d against 1: %.2f\n", count, b.perSecond() / plain.at(1).perSecond());
    std::fflush(stdout);
}

// Runs of the program and of as many plain clients, paired round by round,
// by the count of savers.
using PairedRuns = std::map<int, std::vector<std::pair<Run, Run>>>;

// The median and spread of each round's own ratio of the program's rate to
// the plain clients' at each count, and the target at every count.
inline void printPairedCeiling(const char* what, const PairedRuns& runs, double target = 0.9)
{
    std::printf("%s: the program's rate against plain clients doing the same work, paired rounds\n", what);
    for (const auto& [count, pairs] : runs) {
        std::vector<double> ratio, program, plain;
        for (const auto& [p, b] : pairs) {
            if (b.perSecond() <= 0)
                continue;
            ratio.push_back(p.perSecond() / b.perSecond());
            program.push_back(p.perSecond());
            plain.push_back(b.perSecond());
        }
        if (ratio.empty())
            continue;
        std::sort(ratio.begin(), ratio.end());
        std::printf("  %d at once: program %.0f/s, plain %.0f/s (medians); ratio median %.2f (min %.2f, max %.2f) "
                    "over %d rounds (target >= %.1f)\n",
                    count, median(program), median(plain), median(ratio), ratio.front(), ratio.back(),
                    int(ratio.size()), target);
    }
    std::fflush(stdout);
}

} // namespace bench
