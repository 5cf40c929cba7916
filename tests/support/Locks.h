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

#include <atomic>
#include <chrono>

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

} // namespace vtest
