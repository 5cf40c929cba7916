// For tests and benchmarks: a hook that runs before a document's core
// writes each of its tables, named by the step ("details", "agentmove",
// "vendorstatment", "foreigntrans", "traceop", "numbers", ...). An exception
// thrown there ends the operation like a database error would, so a test
// can break a save at any step and check that nothing of it stays. No hook
// is set in the program.
//
//     core::ScopedFaultHook hook([](const QString& step) {
//         if (step == QLatin1String("agentmove")) throw vdb::DbError(...);
//     });
//
// A document's core calls core::faultPoint("agentmove") before it writes
// that table (the posting layer does it for the journal and ledger rows).
#pragma once

#include <QString>

#include <functional>

namespace core {

using FaultHook = std::function<void(const QString& step)>;

// Sets the hook (an empty one removes it); returns the one it replaces.
FaultHook setFaultHook(FaultHook hook);

// Runs the hook, when one is set, with the step's name.
void faultPoint(const char* step);
void faultPoint(const QString& step);

// Sets a hook for a scope and puts the earlier one back at its end.
class ScopedFaultHook {
public:
    explicit ScopedFaultHook(FaultHook hook) : previous_(setFaultHook(std::move(hook))) {}
    ~ScopedFaultHook() { setFaultHook(std::move(previous_)); }
    ScopedFaultHook(const ScopedFaultHook&) = delete;
    ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;

private:
    FaultHook previous_;
};

} // namespace core
