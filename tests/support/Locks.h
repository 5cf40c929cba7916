// Proving that one session waited on another's lock, without guessing how
// long the other needs: the server is asked whether the session's statement
// is still running while the lock is held. A fixed sleep would pass just as well when the second session ran
// after the first had already finished, and prove nothing.
//
//     std::atomic<quint64> id{0};
//     std::atomic<bool> done{false};
//     std::thread other([&] { ... id = vtest::sessionId(c); write(c); done = true; });
//     ASSERT_TRUE(vtest::waitUntilLockWait(id, done));   // blocked on our lock
//     first.commit();
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace vtest {

// The server's id of the connection's session (CONNECTION_ID()).
quint64 sessionId(vdb::Connection& connection);

// True once the session `id` is seen waiting: its statement still runs on
// the server a tenth of a second after it began (a one-row statement of the
// tests ends in far less unless a lock holds it). Waits for `id` to be set (non-zero) first. False when
// `finished` turns true before that (the session never waited) or after
// `limit`. Polls the server through a connection of its own.
bool waitUntilLockWait(const std::atomic<quint64>& id, const std::atomic<bool>& finished,
                       std::chrono::milliseconds limit = std::chrono::seconds(20));

// Another workstation's transaction holding the rows its locking read
// (`lockingRead`, a SELECT ... FOR UPDATE) takes in `database`, for the
// life of the object; meanwhile a lock wait of `waiting` ends after a
// second, so that a statement that would wait for those rows fails at once
// rather than pass once the other workstation lets go.
class RowsHeldElsewhere {
public:
    RowsHeldElsewhere(const QString& database, const QString& lockingRead, vdb::Connection& waiting);
    ~RowsHeldElsewhere();
    RowsHeldElsewhere(const RowsHeldElsewhere&) = delete;
    RowsHeldElsewhere& operator=(const RowsHeldElsewhere&) = delete;
    // Whether the read found rows to hold.
    bool held() const { return held_; }

private:
    vdb::Connection other_;
    vdb::Connection& waiting_;
    bool held_ = false;
};

// Whether `insert` (another workstation's new row) goes in at once beside
// whatever the caller's transaction holds in `database`: run on a
// connection of its own, in a transaction rolled back at once, with a lock
// wait that ends after a second (false then). For a save paused in the
// middle (core::ScopedFaultHook) to show the gaps it holds.
bool insertsWithoutWaiting(const QString& database, const QString& insert);
// The tables of `tables` where "INSERT INTO table " + `columnsAndValues`
// does not go in at once (insertsWithoutWaiting), in their order.
QStringList tablesWhereAnInsertWaits(const QString& database, const QStringList& tables,
                                     const QString& columnsAndValues);

// A save that must wait at the first row another transaction holds without
// having taken any row after it: `holder` (a connection in a transaction
// holding that first row) takes `second` (a locking read of a later row)
// and commits while `save` runs on a thread of its own on `saving`.
struct WaitHoldingNone {
    bool waited = false;       // the save was seen waiting for `holder`
    std::string secondTaken;   // what the holder met taking `second` ("" when it took it)
    std::string thrown;        // what the save threw ("" when nothing)
};
WaitHoldingNone saveWaitingHoldingNone(vdb::Connection& saving, vdb::Connection& holder, const QString& second,
                                       const std::function<void()>& save);

// The two workstations of such a save on `database`, fresh connections
// each: `holder`, and `saving` with `context`, the caller's context moved
// onto it. run() starts the holder's transaction, takes `first` (a locking
// read) on it and runs saveWaitingHoldingNone with `second` and `save`;
// it answers that run and the saves run again (vdb::retryCount) meanwhile.
struct SaveAgainstHolder {
    struct Run : WaitHoldingNone {
        long long retries = 0;
    };
    SaveAgainstHolder(const QString& database, const core::Context& like);
    SaveAgainstHolder(const SaveAgainstHolder&) = delete;
    SaveAgainstHolder& operator=(const SaveAgainstHolder&) = delete;
    Run run(const QString& first, const QString& second, const std::function<void()>& save);

    vdb::Connection holder;
    vdb::Connection saving;
    core::Context context;
};

// Whether `run` went in turn: the save waited for the holder, the holder
// then took its second row, the save threw nothing and no save ran again;
// else each of those that failed, with what was met.
::testing::AssertionResult wentInTurn(const SaveAgainstHolder::Run& run);

} // namespace vtest
