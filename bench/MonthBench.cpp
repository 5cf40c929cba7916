// A long month of the demo company (demo/core/Month.h): several
// workstations, each on a connection and a thread of its own, doing
// documents of every kind at random through the program's own saves, day
// after day; then every rule the books must keep across documents
// (tests/support/BookInvariants.h), each with the rows that break it.
// Prints the documents per kind (saved, refused, and refused the counter
// clerk for his level, with the first refusals' texts), what threw, what was saved that the program must
// refuse, the refusals that name no document or give no reason, the time,
// and each rule PASS or FAIL; answers 1 when any of those is not empty or
// a rule broke.
//
//   build/bench/MonthBench [seed] [workstations] [days] [documents a day each] [first day]
//
// The month starts on 2 June 2026 unless its first day is given
// (yyyy-mm-dd; e.g. 2026-12-28 runs it across a year end, the old year
// closed on the new one's first day); the demo's weeks end the day before.
//
// VANTORO_MONTH_KEEP=1 leaves the company database behind (its name is
// printed) to look at the rows that broke a rule; drop it afterwards.
#include "MixedBench.h"
#include "demo/core/DemoCompany.h"
#include "demo/core/Month.h"
#include "platform/clock/Clock.h"
#include "support/BookInvariants.h"
#include "support/TestDb.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    demo::MonthPlan plan;
    plan.seed = quint32(bench::countArgument(argc, argv, 1, 1));
    plan.stations = bench::countArgument(argc, argv, 2, 8);
    plan.days = bench::countArgument(argc, argv, 3, 30);
    plan.documentsPerDay = bench::countArgument(argc, argv, 4, 25);
    const QDate given = argc > 5 ? QDate::fromString(QString::fromLatin1(argv[5]), Qt::ISODate) : QDate();
    plan.first = given.isValid() ? given : QDate(2026, 6, 2);
    const QDate madeOn = plan.first.addDays(-1);

    vtest::TempDatabase db(vtest::TempDatabase::Both, QStringLiteral("monthb"));
    vtest::loadScript(db.name(), QStringLiteral("demo/operators.sql"));
    vtest::loadScript(db.name(), QStringLiteral("demo/company.sql"));
    const QString name = db.name();
    std::vector<demo::Station> stations =
        demo::stations(plan.stations, [name](vdb::Connection& c) { vtest::configure(c, name); });
    const demo::SeedReport seeded = demo::seedCompany(stations.front().ctx, madeOn);
    std::printf("demo weeks: %d documents, %lld refused\n", seeded.saved, static_cast<long long>(seeded.refused.size()));

    const bench::DeadlockCount deadlocks(name);
    QElapsedTimer clock;
    clock.start();
    const demo::MonthTally t = demo::runMonth(stations, plan);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("seed %u, %d workstations, %d days, %d documents a day each: %d documents in %.1f s (%.0f a second)\n",
                plan.seed, plan.stations, plan.days, plan.documentsPerDay, t.documents(), seconds,
                t.documents() / seconds);
    for (int a = 0; a < demo::kActs; ++a) {
        std::printf("  %-15s %5d saved %5d refused %5d forbidden\n", demo::actName(demo::Act(a)),
                    t.saved[size_t(a)], t.refused[size_t(a)], t.forbidden[size_t(a)]);
        for (const QString& why : t.refusals[size_t(a)])
            std::printf("      %s\n", qPrintable(why));
    }
    const qint64 deadlockCount = deadlocks.report(name);
    std::printf("conflicts the saves ran again: %lld (target 0)\n", t.conflicts);
    for (int a = 0; a < demo::kActs; ++a)
        if (t.conflicted[size_t(a)] > 0)
            std::printf("  during %d %s\n", t.conflicted[size_t(a)], demo::actName(demo::Act(a)));
    for (const QString& met : t.conflictsMet)
        std::printf("    %s\n", qPrintable(met));
    const struct {
        const char* what;
        const QStringList& which;
    } faults[] = {{"thrown", t.thrown},
                  {"saved where the program must refuse", t.letThrough},
                  {"refusals naming no document", t.unnamed},
                  {"refusals without a reason", t.silent}};
    // A deadlock is a fault too, whether a save ran it again or not.
    bool pass = deadlockCount == 0 && t.conflicts == 0;
    for (const auto& f : faults) {
        std::printf("%s: %lld\n", f.what, static_cast<long long>(f.which.size()));
        for (const QString& what : f.which)
            std::printf("    %s\n", qPrintable(what));
        pass = pass && f.which.isEmpty();
    }

    for (const vtest::BrokenRule& r : vtest::checkBooks(stations.front().ctx)) {
        std::printf("%s: %s", qPrintable(r.rule), r.rows.isEmpty() ? "PASS\n" : "FAIL, ");
        if (r.rows.isEmpty())
            continue;
        pass = false;
        std::printf("%lld rows\n", static_cast<long long>(r.rows.size()));
        for (int i = 0; i < r.rows.size() && i < 8; ++i)
            std::printf("    %s\n", qPrintable(r.rows[i]));
    }
    std::printf("month: %s\n", pass ? "PASS" : "FAIL");
    std::fflush(stdout);
    // VANTORO_MONTH_KEEP leaves the company for a look at the rows (drop it
    // by hand afterwards).
    if (qEnvironmentVariableIsSet("VANTORO_MONTH_KEEP")) {
        std::printf("kept: %s\n", qPrintable(name));
        std::fflush(stdout);
        std::quick_exit(pass ? 0 : 1);
    }
    return pass ? 0 : 1;
}
