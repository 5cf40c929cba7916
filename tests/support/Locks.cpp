/*
 * Sets database sessions against each other and reports whether one was held up by another's row
 * locks. A wait is shown in two ways: waitUntilLockWait polls the server's process list from its
 * own connection while the blocked statement runs on another thread, and the insert probes cut the
 * lock wait to one second and read an error as a refusal. saveWaitingHoldingNone links the saving
 * thread to the watcher through two atomics, the session id and a finished flag. SaveAgainstHolder
 * adds the connections, the first lock and the retry count, and wentInTurn turns the result into
 * one assertion.
 */
#include "support/Locks.h"

#include "support/TestDb.h"

#include <thread>

namespace vtest {

quint64 sessionId(vdb::Connection& connection)
{
    vdb::Query q(connection);
    q.add(QStringLiteral("select connection_id()"));
    q.open();
    return q.field(0).asVariant().toULongLong();
}

bool waitUntilLockWait(const std::atomic<quint64>& id, const std::atomic<bool>& finished,
                       std::chrono::milliseconds limit)
{
    // The watched session is busy with its blocked statement on another thread, so the question
    // has to go over a separate connection.
    vdb::Connection monitor;
    configure(monitor);
    vdb::Query q(monitor);
    // The program's account may not read InnoDB's transaction list (that
    // needs a global right it does not hold), but it sees its own sessions:
    // a one-row statement of an idle test server that has been running for
    // a tenth of a second is waiting on a lock.
    q.add(QStringLiteral("select count(*) from information_schema.processlist"
                         " where id = :id and command = 'Query' and info is not null and time_ms >= 100"));
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Checked before the query: a session that finished never waited,
        // even when it was seen waiting an instant ago by someone else.
        const bool over = finished.load();
        // Zero means that the other thread has not published its session yet. The query is
        // skipped, but the finished flag still counts, so a thread that failed before setting the
        // id ends the loop.
        if (const quint64 session = id.load()) {
            q.bind(QStringLiteral("id"), session);
            q.open();
            const bool waiting = q.field(0).asInteger() > 0;
            q.close();
            if (waiting)
                return true;
        }
        if (over)
            return false;
        // A poll of the server's state, not a guess at how long it takes.
        std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

RowsHeldElsewhere::RowsHeldElsewhere(const QString& database, const QString& lockingRead, vdb::Connection& waiting)
    : waiting_(waiting)
{
    configure(other_, database);
    other_.startTransaction();
    // The query object ends with the constructor, but row locks belong to the transaction, so they
    // last until other_ rolls back.
    vdb::Query q(other_);
    q.setSql(lockingRead);
    q.open();
    held_ = !q.isEmpty();
    waiting_.execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
}

RowsHeldElsewhere::~RowsHeldElsewhere()
{
    // An exception leaving a destructor would end the whole test binary, so a lost connection is
    // swallowed here.
    try {
        waiting_.execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
        other_.rollback();
    } catch (...) {
    }
}

bool insertsWithoutWaiting(const QString& database, const QString& insert)
{
    vdb::Connection other;
    configure(other, database);
    other.execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    other.startTransaction();
    bool went = true;
    // Any database error gives false, so the insert must otherwise be valid, with no duplicate
    // key, for false to mean a lock.
    try {
        other.execute(insert);
    } catch (const vdb::DbError&) {
        went = false;
    }
    other.rollback();
    return went;
}

QStringList tablesWhereAnInsertWaits(const QString& database, const QStringList& tables,
                                     const QString& columnsAndValues)
{
    QStringList waited;
    // The probes run one after another, so three held tables take about three seconds.
    for (const QString& table : tables)
        if (!insertsWithoutWaiting(database, QStringLiteral("INSERT INTO ") + table + QLatin1Char(' ') + columnsAndValues))
            waited << table;
    return waited;
}

WaitHoldingNone saveWaitingHoldingNone(vdb::Connection& saving, vdb::Connection& holder, const QString& second,
                                       const std::function<void()>& save)
{
    WaitHoldingNone out;
    std::atomic<quint64> id{0};
    std::atomic<bool> done{false};
    // The thread writes only out.thrown and the caller only the other two fields; the join before
    // the return makes all of them readable.
    std::thread saver([&] {
        try {
            id = sessionId(saving);
            save();
        } catch (const std::exception& e) {
            out.thrown = e.what();
        }
        // Set after an exception too, or the watcher would poll on to its limit of twenty seconds.
        done = true;
    });
    out.waited = waitUntilLockWait(id, done);
    try {
        // Taken while the save still waits. Had the save already locked this later row, the two
        // would deadlock and the server would fail one of them.
        holder.execute(second);
        holder.commit();
    } catch (const std::exception& e) {
        out.secondTaken = e.what();
        // Lets go of the first row, without which the save could stay blocked and hold up the
        // join.
        holder.rollback();
    }
    saver.join();
    return out;
}

SaveAgainstHolder::SaveAgainstHolder(const QString& database, const core::Context& like) : context(like)
{
    configure(holder, database);
    configure(saving, database);
    // The copied context still points at the caller's connection until this line moves it to the
    // member.
    context.connection = &saving;
}

SaveAgainstHolder::Run SaveAgainstHolder::run(const QString& first, const QString& second,
                                              const std::function<void()>& save)
{
    holder.startTransaction();
    holder.execute(first);
    // The counter is not reset here, so only the difference belongs to this run.
    const long long before = vdb::retryCount();
    Run out;
    static_cast<WaitHoldingNone&>(out) = saveWaitingHoldingNone(saving, holder, second, save);
    out.retries = vdb::retryCount() - before;
    return out;
}

::testing::AssertionResult wentInTurn(const SaveAgainstHolder::Run& run)
{
    std::string faults;
    if (!run.waited)
        faults += "\n  the save was not seen waiting for the holder";
    if (!run.secondTaken.empty())
        faults += "\n  the holder taking its second row met: " + run.secondTaken;
    if (!run.thrown.empty())
        faults += "\n  the save threw: " + run.thrown;
    if (run.retries != 0)
        faults += "\n  saves run again: " + std::to_string(run.retries);
    if (faults.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the save did not go in turn:" << faults;
}

} // namespace vtest
