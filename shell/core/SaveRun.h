// Runs a document's save (or modification, or void) in one transaction and
// turns a refusal found part-way into a rollback with its answer:
//
//     return core::saveInTransaction<ReceiptResult>(ctx.company(), [&] {
//         ...
//         const auto written = posting.write(key);
//         if (written.refused())
//             core::rollBackWith(ReceiptResult::refusedAs(written));
//         ...
//         return ReceiptResult::done(numbers);
//     });
//
// rollBackWith leaves the work by an exception, so the transaction is
// rolled back whole (its rows, its numbers and its audit rows), and the
// save answers the refusal instead of the exception. Inside an outer
// transaction the work has joined, the refusal is answered the same way and
// the outer work decides what to do with it.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Outcome.h"

#include <utility>

namespace core {

// The answer of a save left by rollBackWith.
template <class Result>
struct Rollback {
    Result result;
};

// Leaves the running save, rolling its transaction back, with `result` as
// its answer (a refused core::Outcome).
template <class Result>
[[noreturn]] void rollBackWith(Result result)
{
    throw Rollback<Result>{std::move(result)};
}

// The SQLSTATE of the server's refusal of a row another document has marked
// (settled, claimed, moved or changed since it was chosen): the posting
// layer's checks in a save's statement and the ledgers' triggers raise it
// with an Arabic text that names the other document (ledger/core/Posting.h).
inline constexpr const char* kMarkedRowState = "45M01";

inline bool isMarkedRowRefusal(const vdb::DbError& e) { return e.sqlState() == QLatin1String(kMarkedRowState); }

template <class Result, class Work>
Result saveInTransaction(vdb::Connection& connection, Work&& work)
{
    try {
        return vdb::runInTransaction(connection, std::forward<Work>(work));
    } catch (const Rollback<Result>& rollback) {
        return rollback.result;
    } catch (const vdb::DbError& e) {
        // The transaction is rolled back whole by now: the refusal of a
        // marked row is the save's answer, its text the server's.
        if constexpr (requires { Result::refuse(QString(), QString(), Severity::Error); }) {
            if (isMarkedRowRefusal(e))
                return Result::refuse(e.message(), QString(), Severity::Error);
        }
        throw;
    }
}

} // namespace core
