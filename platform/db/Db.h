// The program's road to the MariaDB server: connections, queries with
// ":name" parameters, stored-procedure calls, transactions and scripts.
//
// Values never become SQL text by hand: a parameter is bound by this layer
// (escaped by the client library, or written as a hex literal for bytes).
// Names that must be pasted into SQL (scratch-table suffixes, database
// names) pass isSafeName() first.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <utility>

struct st_mysql;
struct st_mysql_res;

namespace vdb {

// An error of the server or of the client library, with the server's own text.
class DbError : public std::runtime_error {
public:
    DbError(unsigned code, QString sqlState, QString message);
    unsigned code() const { return code_; }
    const QString& sqlState() const { return sqlState_; }
    const QString& message() const { return message_; }

private:
    unsigned code_;
    QString sqlState_;
    QString message_;
};

// The server's code for a row refused because one of its unique keys is
// already taken (ER_DUP_ENTRY): a number drawn twice, a code added twice.
inline constexpr unsigned kDuplicateKey = 1062;

inline bool isDuplicateKey(const DbError& e) { return e.code() == kDuplicateKey; }

// The server refused a statement because of a deadlock or a lock wait (or,
// on a cluster, a certification conflict): the whole unit of work may be
// run again.
class DeadlockError : public DbError {
public:
    using DbError::DbError;
};

// True for names that may be pasted into SQL text: letters, digits and '_'.
bool isSafeName(const QString& name);

// LIKE patterns in which a typed text matches only itself: its '%', '_' and
// '\' are escaped for LIKE's default escape character. Bound as parameters
// like any other value.
QString likeContaining(const QString& text);  // the text anywhere
QString likeBeginning(const QString& text);   // values that begin with the text

class Query;

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString server;
    int port = 3306;
    QString userName;
    QString password;
    QString database;
    QString charset = QStringLiteral("utf8mb4");
    // Seconds a connect may take; never more than ioTimeout, so a server
    // that accepts and then says nothing is given up as soon as a read would be.
    int connectTimeout = 10;
    // How long one read or write of a statement may wait on the server
    // before the call fails, so that a frozen server gives an error instead
    // of a frozen window. Longer than any report of the program takes;
    // $VANTORO_DB_TIMEOUT (seconds) changes the default.
    int ioTimeout = defaultIoTimeout();
    static int defaultIoTimeout();
    // The SQL mode every connection sets for itself, whatever the server's
    // default: strict, no silent truncation, no zero dates.
    static const char* const kSqlMode;
    // Seconds a statement waits on another session's row lock before it
    // fails with a lock wait (retried by runInTransaction): well inside the
    // retry budget, so a save that meets a stalled holder is retried and then
    // told, never frozen for the server's default 50 s.
    static constexpr int kLockWaitSeconds = 3;
    // Room for the key lists the guards gather (as max_allowed_packet).
    static constexpr int kGroupConcatBytes = 64 * 1024 * 1024;
    // Seconds a transaction that has written may stay idle before the server
    // ends it and rolls it back: a stalled workstation (a frozen program, a
    // suspended laptop, a lost network) holding counter rows releases them
    // within seconds, and its own save is rolled back whole.
    static constexpr int kIdleWriteSeconds = 4;

    void open();
    void close();
    bool connected() const { return handle_ != nullptr; }

    // Runs one statement and drains every result; returns the affected rows.
    quint64 execute(const QString& sql);
    quint64 lastInsertId() const;

    // Starts a transaction. The start is not sent at once: it goes in one
    // statement with the work's first read (a SELECT, WITH or
    // DELETE ... RETURNING run by Query::open), or on its own just before
    // any other statement, so a save that begins by reading pays no round
    // trip for its start. A transaction that sends nothing sends nothing.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // Whether the statement about to run may carry the running transaction's
    // commit (Query::openCommitting): only while the transaction is the one
    // runInTransaction (or a Transaction) started for the work at hand, not
    // an outer transaction the work has joined.
    bool mayCommitInStatement() const
    {
        return inTransaction_ && ownedSave_ && joinedSaves_ == 0 && !committedInStatement_;
    }

    // A save's token is written by the statement that commits the save: the
    // COMMIT (sent as one statement with the token's row), or a statement
    // run by Query::openCommitting. Such a statement may write the row
    // itself, with `note` on it (an SQL expression, e.g. a variable of the
    // compound statement it goes in, such as the number it drew), by taking
    // the row's insert here and running it before its COMMIT; when the
    // answer is lost on the way, lostSaveNote() has the note. Empty when the
    // transaction has no token or its token is taken already; `note` is left
    // out when the database keeps no notes on its tokens (savesNotes()).
    QString takeSaveToken(const QString& note = QString());
    // Writes the running save's token now, with the transaction's start
    // when that is still to be sent: for a save that holds counter rows from
    // its first number to its commit, so that they are not held while the
    // token is written (the token then carries no note).
    void writeSaveTokenFirst();
    bool savesNotes() const { return keepsSaveTokens_ > 1; }
    // After Query::openCommitting returned false (the save made, its answer
    // lost): the note the save put on its token; empty when it put none.
    QString lostSaveNote() const { return lostSaveNote_; }

    // Quotes a text value for SQL (with the surrounding quotes).
    QString quote(const QString& value);
    // Any value as the literal a statement carries, as a bound parameter
    // would be written (std::invalid_argument for a value that has none).
    QString literal(const QVariant& value);

    st_mysql* handle();            // opens the connection when it is closed
    [[noreturn]] void raise();     // throws the connection's last error

private:
    friend class Query;
    friend class Transaction;
    // The insert of the running save's token row, with `note` when given
    // and kept.
    QString tokenRow(const QString& note);
    st_mysql* handle_ = nullptr;
    bool inTransaction_ = false;
    // The transaction's start (with its token's row after
    // writeSaveTokenFirst), not sent yet; empty once sent.
    QString pendingStart_;
    // The running save's token, not written yet: the statement that commits
    // writes it (empty: written, or no token).
    QString pendingToken_;
    // The read sent ahead (Query::sendAhead) whose answer is still on the
    // way; the connection carries nothing else until it is read.
    Query* ahead_ = nullptr;
    // The reads kept to go out with the next read (Query::sendWithNextRead),
    // in the order kept, not sent yet.
    QList<Query*> riding_;
    // The kept reads that went out with the read ahead, ahead of it in its
    // compound statement: their answers come first.
    QList<Query*> aheadRiders_;

public:
    // Sends the transaction's waiting start on its own (for what sends
    // statements without a Query).
    void sendPendingStart();
    // Reads the answer of a read sent ahead, if one is on the way, and
    // keeps it for that read's open(): called before anything else goes out
    // on the connection. A read kept for the next read goes out first, as a
    // read sent ahead, when something else comes before.
    void finishAhead();

private:

public:
    // Whether the open database keeps save tokens: 0 not asked yet (each
    // open asks again), 1 yes, 2 yes and with a note on each, -1 no. The
    // saving routine reads it.
    int keepsSaveTokens_ = 0;
    // What the last save whose answer was lost had noted on its token.
    QString lostSaveNote_;
    // Whether the server is a node of a Galera cluster: 0 not asked yet,
    // 1 yes, -1 no. Asked at the first save (isClusterNode).
    int clusterNode_ = 0;
    // Saves run on this connection since it last pruned old save tokens.
    int savesSincePrune_ = 0;
    // The transaction running is a Transaction's own (not joined), with its
    // save token (empty when the database keeps none); how many Transactions
    // have joined it; whether a statement has already committed it.
    bool ownedSave_ = false;
    QString saveToken_;
    int joinedSaves_ = 0;
    bool committedInStatement_ = false;

private:
    // Throws the error of a connect that failed: when the server could not
    // be reached, an Arabic message naming the server and its port.
    // `timeout`: the seconds the server was given to answer.
    [[noreturn]] void raiseConnectFailure(st_mysql* h, unsigned timeout);
};

class Query;

// One column of the current row of an open query.
class Field {
public:
    Field(const Query* q, int index) : q_(q), index_(index) {}
    bool isNull() const;
    QString name() const;
    QString asString() const;          // NULL gives ""
    int asInteger() const;             // NULL or text gives 0
    qint64 asInt64() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;              // NULL or zero date gives an invalid date
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // The value's bytes as the server sent them, without a copy: valid while
    // the query keeps its result (until it is closed, run again or freed).
    QByteArrayView asView() const;
    // The value as whole minor units at `places` decimals, rounded half away
    // from zero on the decimal text itself (no binary floating point).
    qint64 asMinor(int places) const;
    QVariant asVariant() const;

private:
    const char* data() const;
    unsigned long length() const;
    const Query* q_;
    int index_;
};

class Query {
public:
    explicit Query(Connection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection& connection() const { return *conn_; }

    // The statement, added line by line like the forms write it.
    void clear();
    Query& add(const QString& line);
    void setSql(const QString& sql);
    // One line (the common case, a whole statement) is shared, not copied.
    QString sql() const { return lines_.size() == 1 ? lines_.first() : lines_.join(QLatin1Char('\n')); }

    // Parameters by name (without the colon, case-insensitive). A parameter
    // left unset makes open()/exec() fail rather than silently write NULL.
    QVariant& param(const QString& name);
    Query& bind(const QString& name, const QVariant& value);
    void clearParams();

    // The statement with its parameters written in, as sent to the server.
    QString expandedSql();
    // A statement that already carries its values (written by Insert or
    // put together from such statements): sent as it stands, never scanned
    // for parameters.
    void setExpandedSql(const QString& sql);

    void open();                  // runs the statement and keeps its first result set
    // Sends a read without waiting for its answer, which open() then reads:
    // the caller works while the server answers. Whatever the connection
    // sends meanwhile first reads this answer and keeps it for open(). A
    // read that cannot go ahead (a transaction waiting to start, another
    // read ahead) is sent by open() as usual, and so is one whose answer was
    // lost: open() meets the error itself. The reads kept for the next read
    // (sendWithNextRead) go with it, as they would with its open().
    void sendAhead();
    // Keeps a read to go out with the connection's next read, in one
    // compound statement (one round trip for all: several reads may be kept
    // for it), and open() then finds its answer there: for a read the
    // caller needs only after a check that reads anyway. Should anything
    // else go out first (a write, a transaction's start), the first read
    // kept goes out ahead of that, as sendAhead() sends it, and the others
    // are sent by their own open(); when open() comes first, open() sends
    // it. Inside a transaction it is sent ahead at once. When the server
    // refuses them together, each is sent again on its own and meets its own
    // error.
    void sendWithNextRead();
    // Runs a read whose rows are taken one by one as the server sends them,
    // instead of the whole result copied first: a long read that its caller
    // goes through once, in order, works on its first rows while the server
    // still sends the last. Until the last row is read (or the query closed)
    // the connection runs nothing else; recordCount() counts the rows read so
    // far, first() does not apply, and a field's bytes hold only until
    // next(). A read that must carry a waiting transaction start, or whose
    // answer was sent ahead, is opened as open() does.
    void openStreamed();
    quint64 exec();               // runs the statement, drains its results, returns affected rows
    // Runs, as open() does, the last statement of the running transaction,
    // one that commits the transaction itself as its last step (a compound
    // statement or a stored routine ending in COMMIT): the rows the
    // transaction locked, counter rows above all, are freed as the statement
    // ends rather than one more round trip later, and runInTransaction sends
    // no COMMIT after the work. Only when connection().mayCommitInStatement().
    // Returns false when the connection was lost during the statement and
    // the save's token shows the transaction committed: the statement's
    // result was lost, and the caller reads what it needs from the saved
    // rows. Throws NotSavedError when it shows the transaction did not commit.
    bool openCommitting();
    void close();
    bool active() const { return res_ != nullptr; }

    bool eof() const { return row_ == nullptr; }
    bool isEmpty() const { return recordCount() == 0; }
    void next();
    void first();
    int recordCount() const;
    quint64 rowsAffected() const { return rowsAffected_; }
    quint64 lastInsertId() const { return lastInsertId_; }

    int fieldCount() const { return fieldCount_; }
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const;   // -1 when absent
    Field field(const QString& name) const;      // throws DbError when absent
    Field field(int index) const { return Field(this, index); }
    int fieldType(int index) const;              // the client library's column type

private:
    friend class Field;
    friend class Connection;
    void run(bool read = false);  // read: run by open()
    // Takes the statement's result sets from the server: the first one with
    // columns is kept, the others drained.
    void takeResults(st_mysql* h);
    enum class Ahead { None, Sent, Answered, Lost, Riding };
    Ahead ahead_ = Ahead::None;
    void dropAhead();
    // Sends `sql` (a read) with the reads kept for it (Connection::riding_)
    // in one compound statement and takes every answer; false when the
    // server refused them together, sent nothing else, and each kept read
    // will be sent again by its own open().
    bool runWithRider(const QString& sql);
    // Takes the compound statement's current result as this kept read's
    // answer and moves to the next result: mysql_next_result's code.
    int takeKeptAnswer(st_mysql* h);

    Connection* conn_;
    QStringList lines_;
    QVector<std::pair<QString, QVariant>> params_;
    // Where each parameter is in params_, by its case-folded name, once
    // there are more than a few: a statement of thousands of parameters
    // binds and expands in time proportional to them, not to their square,
    // and one of three is not made to build a table for them.
    QHash<QString, int> paramIndex_;
    bool expanded_ = false;
    qsizetype paramAt(QStringView name) const;  // -1 when not bound
    const QVariant* findParam(QStringView name) const;
    st_mysql_res* res_ = nullptr;
    bool streamed_ = false;  // res_ is read row by row from the connection
    void knowFields();  // the result's columns, and its first row
    void fetch();       // the next row
    char** row_ = nullptr;
    unsigned long* lengths_ = nullptr;
    // The result's column names, made only when one is asked for by name:
    // most reads take their columns by number.
    mutable QStringList fieldNames_;
    QVector<int> fieldTypes_;
    int fieldCount_ = 0;
    void knowFieldNames() const;
    quint64 rowsAffected_ = 0;
    quint64 lastInsertId_ = 0;
};

// A variable of the compound statement an insert is sent in (a number the
// same statement draws before the insert), written into it by its name.
struct Variable {
    QString name;
};

// An INSERT that names each column once, beside its value, for one row or
// for many rows in one statement:
//
//     vdb::Insert ins(QStringLiteral("details"));
//     for (const Line& l : lines) {
//         ins.row();                                   // starts a row
//         ins.set(QStringLiteral("AccNo"), l.accno)
//            .set(QStringLiteral("madeen"), l.debit.toVariant());
//     }
//     ins.exec(connection);                            // one statement
//
// Every row sets the same columns in the same order (std::logic_error
// otherwise). Values are bound like query parameters; table and column
// names must pass isSafeName().
class Insert {
public:
    explicit Insert(const QString& table);
    // Starts the next row; the first set() starts the first row itself.
    Insert& row();
    // A value, or a vdb::Variable (then the insert can only be sent inside
    // the compound statement that declares it: expandedSql(), not exec()).
    Insert& set(const QString& column, QVariant value);
    // Gives `column`, which the rows already set, the value `value` in every
    // row: e.g. a number the statement draws, put on rows a writer built
    // before it was known. std::logic_error for a column the rows do not set.
    Insert& replace(const QString& column, const QVariant& value);
    // Adds the rows of `other`, an insert into the same table that sets the
    // same columns in the same order (std::logic_error otherwise): rows built
    // one by one sent as one statement.
    Insert& append(const Insert& other);
    int rows() const { return rows_; }
    bool isEmpty() const { return rows_ == 0; }
    // The statement with its ":vN" parameters (for the tests and benches).
    QString sql() const;
    // The statement with its values in it, as the connection would send it:
    // for a caller that sends several statements in one round trip.
    QString expandedSql(Connection& connection) const;
    // Its one row written over the row that `condition` names instead, its
    // values in it as expandedSql() writes them: "UPDATE table SET column =
    // value, ... WHERE condition", leaving out the columns `kept` (the row
    // keeps what they hold). std::logic_error for an insert of another
    // number of rows.
    QString expandedUpdate(Connection& connection, const QString& condition, const QStringList& kept = {}) const;
    // Runs it; returns the rows written. lastInsertId() is the key given to
    // the first row (the rows of one statement take consecutive keys).
    quint64 exec(Connection& connection);
    quint64 lastInsertId() const { return lastInsertId_; }

private:
    void closeRow() const;
    QString table_;
    QStringList columns_;
    QVector<QVariant> values_;  // row after row
    int rows_ = 0;
    int column_ = 0;  // the next column of the current row
    quint64 namesSeen_ = 0;  // a bit per length and first and last letters of the columns
    quint64 lastInsertId_ = 0;
    bool variables_ = false;
};

// Calls a stored procedure: CALL name(:p1, ..., @out1, ...). IN values are
// bound like query parameters; OUT values are read back through session
// variables afterwards. The procedure's first result set stays readable
// through query(); every further result set is drained.
class StoredProc {
public:
    explicit StoredProc(Connection& connection) : q_(connection) {}
    QString procName;
    StoredProc& in(const QString& name, const QVariant& value);
    StoredProc& out(const QString& name);
    void execProc();
    QVariant outValue(const QString& name) const;
    Query& query() { return q_; }

private:
    Query q_;
    QVector<std::pair<QString, QVariant>> in_;
    QStringList out_;
    QVector<std::pair<QString, QVariant>> outValues_;
};

// One unit of work: commits when told to, rolls back otherwise. A guard made
// while the connection already has a transaction joins it; only the
// outermost guard commits or rolls back.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    // Also writes a new save token as the transaction's first row (in the
    // same round trip as its start) and puts it in `saveToken`; empty when
    // the transaction joins an outer one or the database keeps no tokens.
    Transaction(Connection& connection, QString& saveToken);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    bool joined() const { return joined_; }

private:
    void own(const QString& token);
    void release();

    Connection& conn_;
    bool joined_;
    bool done_ = false;
};

// How long a save may go on meeting conflicts with saves of other
// workstations (a deadlock, a lock wait, on a cluster a certification
// conflict) before the operator is told: each conflict rolls the work back,
// and it runs again after a pause that doubles each time, with jitter so
// that the rivals do not meet again. Tests may shorten it. The longest pause
// is short on purpose: a save that has lost several rounds must not sit out
// while fresh saves take the counter row (on a cluster that starved the
// saves of the slower nodes until their budget ran out).
struct RetryPolicy {
    std::chrono::milliseconds budget{5000};
    std::chrono::milliseconds firstPause{5};
    std::chrono::milliseconds longestPause{40};
};
RetryPolicy& retryPolicy();
// How many conflicts this process has retried so far (for benchmarks).
long long retryCount();

// The outcome of a commit whose answer was lost with the connection: the
// layer reconnects and looks for the save's token, which the save wrote in
// its own transaction.
enum class LostCommit { Saved, NotSaved };

// A conflict that outlasted the retry budget, or a lost connection after
// which the save is known not to have been made: nothing was saved, and the
// message says so.
class NotSavedError : public DbError {
public:
    using DbError::DbError;
};

namespace detail {
// Sleeps before the next attempt; false once the budget is spent.
class Backoff {
public:
    explicit Backoff(const RetryPolicy& policy);
    bool pause();
    int attempts() const { return attempts_; }

private:
    RetryPolicy policy_;
    std::chrono::steady_clock::time_point start_;
    int attempts_ = 0;
};
// Starts a transaction with a new save token, written by the statement that
// commits (a plain start when the database keeps no tokens); returns the
// token.
QString startWithSaveToken(Connection& connection);
// Tokens are only needed until a lost commit is resolved: rows older than a
// day are deleted on the first save of a connection and every
// kPruneEverySaves saves after that, outside any transaction.
inline constexpr int kPruneEverySaves = 1000;
void pruneSaveTokens(Connection& connection);
// True when the server is a node of a Galera cluster (asked once per
// connection, at its first save): a save's statement is written for the
// server it goes to (ledger/core/LedgerRows.cpp).
bool isClusterNode(Connection& connection);
// After the answer to COMMIT was lost: reconnects and tells whether the
// token is there. Without a token: NotSaved is not known, so the lost
// connection's own error is raised again.
// `note`, when given, receives the note the token carries (empty: none).
LostCommit resolveLostCommit(Connection& connection, const QString& token, const DbError& lost,
                             QString* note = nullptr);
bool isLostConnection(const DbError& e);
// After a conflict on a cluster node: waits until the node has applied every
// save the cluster committed so far, so that the next attempt reads the
// newest counter rows instead of losing to them again. Nothing on a single
// server.
void catchUp(Connection& connection);
[[noreturn]] void throwNotSaved(const DbError& cause, bool conflict);
// Commits `trx`. When the answer to COMMIT is lost, the save's token tells
// whether it was made: made, this returns as if nothing had happened; not
// made, NotSavedError. Any other error of the commit is raised as it is.
void commitResolving(Connection& connection, Transaction& trx, const QString& token);
} // namespace detail

// Runs `work` inside one transaction and commits it. A conflict with
// another workstation's save runs the whole work again after a pause
// (RetryPolicy); one that outlasts the budget raises NotSavedError. When
// the connection is lost while the commit is under way, the save's token
// tells whether it was made: then its result is returned as if nothing had
// happened, otherwise NotSavedError says that nothing was saved. Inside an
// outer transaction the work joins it and none of this happens here.
template <class Work>
auto runInTransaction(Connection& connection, Work&& work) -> decltype(work())
{
    detail::Backoff backoff(retryPolicy());
    if (!connection.inTransaction())
        detail::pruneSaveTokens(connection);
    for (;;) {
        // The token goes first, with the transaction's start: it needs
        // nothing of the work, and rows written after the work's number
        // draws keep counter rows locked longer.
        QString token;
        Transaction trx(connection, token);
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                if (!trx.joined())
                    detail::commitResolving(connection, trx, token);
                return;
            } else {
                auto result = work();
                if (!trx.joined())
                    detail::commitResolving(connection, trx, token);
                return result;
            }
        } catch (const DeadlockError& e) {
            if (trx.joined())
                throw;
            if (!backoff.pause())
                detail::throwNotSaved(e, true);
            detail::catchUp(connection);
        }
    }
}

// For tests of a lost commit: runs right after COMMIT was sent and answered.
// Returning true drops the connection there, as if the answer had been lost
// on the way. `beforeCommit` true drops it before COMMIT is sent instead.
using CommitFaultHook = std::function<bool(Connection&, bool beforeCommit)>;
void setCommitFaultHook(CommitFaultHook hook);

// Runs a script of statements separated by ';' (or by the delimiter that a
// "DELIMITER x" line sets, as the mariadb client reads them).
void runScript(Connection& connection, const QString& script);
QStringList splitScript(const QString& script);

} // namespace vdb
