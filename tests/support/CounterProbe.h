// Whether a save holds a counter row before the statement that commits it.
// At every step the save names (core::faultPoint), a connection of its own
// tries to lock the counter rows without waiting (FOR UPDATE NOWAIT): a row
// the save holds makes the attempt fail at once, and the step is kept with
// the counter. A save that draws its numbers in the statement that writes
// its rows and commits holds none at any step; one that draws a number in a
// round trip of its own holds that counter from then on, and every step
// after it names it.
//
//     vtest::CounterProbe probe(db->name());
//     const auto r = saveSomething(ctx, ...);
//     EXPECT_TRUE(probe.held().isEmpty()) << probe.held().join(", ").toStdString();
#pragma once

#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace vtest {

// The counter rows of every number a save draws: the company's series (by
// sequence and scope), the operation serial, the services' invoice numbers,
// and the TR numbers' table, which every save drawing a TR number reads
// past (a number typed on the form is recorded there).
const QStringList& everyCounter();

class CounterProbe {
public:
    // `counters`: what to lock, each a table with an optional condition
    // ("numbercounter WHERE seq = 'Purchase'").
    explicit CounterProbe(const QString& database, const QStringList& counters = everyCounter());
    ~CounterProbe();
    CounterProbe(const CounterProbe&) = delete;
    CounterProbe& operator=(const CounterProbe&) = delete;

    // "step: counter" for every counter found held at a step, in order.
    const QStringList& held() const { return held_; }
    // The steps the save named, in order (to tell that it was probed at all).
    const QStringList& steps() const { return steps_; }

private:
    std::unique_ptr<vdb::Connection> other_;
    QStringList counters_, held_, steps_;
    std::unique_ptr<core::ScopedFaultHook> hook_;
};

} // namespace vtest
