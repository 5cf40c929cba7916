#include "platform/db/Db.h"
#include "platform/db/Retries.h"
#include "platform/db/StatementTap.h"
#include "platform/db/Tls.h"

#include <mysql.h>
#include <malloc.h>
#include <errmsg.h>
#include <mysqld_error.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <thread>
#include <random>
#include <QUuid>
#include <utility>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <charconv>
#include <cstring>
#include <mutex>

namespace vdb {

namespace {

std::once_flag libraryOnce;

std::mutex caFileMutex;
QString programCaFile;

// A save builds its statements and rows in a few hundred kilobytes and
// frees them at its end. By default the C library hands freed memory at the
// top of the heap straight back to the system, and maps blocks of more than
// 128 KB afresh each time; the next save then faults every page in again,
// which on a virtual machine costs more than the save's own work (about
// 3 ms of system time for a 50-line journal entry). The workstation keeps up
// to 64 MB of freed memory for reuse instead, grows its heap in steps of
// 4 MB, and maps separately only blocks of 32 MB and more (a long list).
void keepFreedMemory()
{
#ifdef M_TRIM_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_TOP_PAD, 4 << 20);
#endif
}

void initLibrary()
{
    // The client library must be initialised once before threads use it.
    std::call_once(libraryOnce, [] {
        mysql_library_init(0, nullptr, nullptr);
        keepFreedMemory();
    });
}

bool isRetryable(unsigned code)
{
    // 1213: deadlock (also the cluster's certification conflict); 1205: lock wait timeout.
    return code == 1213 || code == 1205;
}

thread_local QString lastConflict;

[[noreturn]] void throwFor(unsigned code, const QString& state, const QString& msg)
{
    if (isRetryable(code)) {
        lastConflict = msg;
        throw DeadlockError(code, state, msg);
    }
    throw DbError(code, state, msg);
}

[[noreturn]] void throwUnverified(const QString& server, int port, unsigned code, const QString& state,
                                  const QString& msg)
{
    throw DbError(code, state,
                  QStringLiteral("رفض الاتصال بخادم قاعدة البيانات %1 على المنفذ %2: تعذر التحقق من شهادة "
                                 "الخادم أو من الاتصال الآمن به، فقد لا يكون هو الخادم المقصود (%3)")
                      .arg(server)
                      .arg(port)
                      .arg(msg));
}

QString hexLiteral(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("''");
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

DbError::DbError(unsigned code, QString sqlState, QString message)
    : std::runtime_error(message.toStdString()), code_(code), sqlState_(std::move(sqlState)),
      message_(std::move(message))
{
}

bool isSafeName(const QString& name)
{
    // Every column of every row written asks: one look-up a character.
    static constexpr auto plain = [] {
        std::array<bool, 128> t{};
        for (int c = 0; c < 128; ++c)
            t[std::size_t(c)] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        return t;
    }();
    const qsizetype n = name.size();
    if (n == 0 || n > 64)
        return false;
    const QChar* u = name.constData();
    for (qsizetype k = 0; k < n; ++k)
        if (u[k].unicode() >= 128 || !plain[u[k].unicode()])
            return false;
    return true;
}

namespace {

// The characters the client library escapes in a text value: NUL, the two
// line ends, the backslash, both quotes and ^Z.
bool needsEscape(const QString& v)
{
    for (const QChar c : v) {
        switch (c.unicode()) {
        case 0: case '\n': case '\r': case '\\': case '\'': case '"': case 0x1a:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Two names alike but for the case of their ASCII letters: the columns of
// an insert are plain names, told apart here without a library call.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        const char16_t x = a[k].unicode(), y = b[k].unicode();
        if (x != y && !((x | 0x20) == (y | 0x20) && (x | 0x20) >= 'a' && (x | 0x20) <= 'z'))
            return false;
    }
    return true;
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

QString likeContaining(const QString& text) { return u'%' + escapeLike(text) + u'%'; }

QString likeBeginning(const QString& text) { return escapeLike(text) + u'%'; }

// ---------------------------------------------------------------- Connection

Connection::~Connection() { close(); }

void Connection::open()
{
    if (handle_)
        return;
    initLibrary();
    MYSQL* h = mysql_init(nullptr);
    if (!h)
        throw DbError(CR_OUT_OF_MEMORY, QStringLiteral("HY000"), QStringLiteral("out of memory"));
    const QByteArray cs = charset.toUtf8();
    mysql_options(h, MYSQL_SET_CHARSET_NAME, cs.constData());
    unsigned io = ioTimeout > 0 ? unsigned(ioTimeout) : unsigned(defaultIoTimeout());
    unsigned timeout = connectTimeout > 0 ? std::min(unsigned(connectTimeout), io) : io;
    mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &io);
    mysql_options(h, MYSQL_OPT_WRITE_TIMEOUT, &io);
    const QByteArray host = server.toUtf8(), user = userName.toUtf8(), pw = password.toUtf8(),
                     db = database.toUtf8();
    const bool overSocket = server.isEmpty() || server == QLatin1String("localhost");
    const QString ca = certificateAuthorityFile();
    const QByteArray caPath = QFile::encodeName(ca);
    if (!overSocket) {
        // The password and every row cross the network: never in clear, and
        // never to a server that cannot show a certificate of our authority.
        if (ca.isEmpty() || !QFile::exists(ca)) {
            mysql_close(h);
            throw DbError(CR_SSL_CONNECTION_ERROR, QStringLiteral("HY000"),
                          QStringLiteral("لا يمكن الاتصال بخادم قاعدة البيانات %1 اتصالا آمنا: ملف شهادة الجهة "
                                         "المصدقة غير موجود (%2)")
                              .arg(server, ca.isEmpty() ? QStringLiteral("VANTORO_DB_CA") : ca));
        }
        mysql_options(h, MYSQL_OPT_SSL_CA, caPath.constData());
        const my_bool yes = 1;
        mysql_options(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
        mysql_options(h, MYSQL_OPT_SSL_ENFORCE, &yes);
    }
    if (!mysql_real_connect(h, host.constData(), user.constData(), pw.constData(),
                            db.isEmpty() ? nullptr : db.constData(), unsigned(port), nullptr,
                            CLIENT_MULTI_RESULTS))
        raiseConnectFailure(h, timeout);
    handle_ = h;
    // A transaction started while the connection was closed has sent
    // nothing yet: it stays started, and goes to the server with its first
    // statement after the session's settings.
    const QString pendingStart = std::exchange(pendingStart_, QString());
    const bool starting = inTransaction_ && !pendingStart.isEmpty();
    inTransaction_ = false;
    keepsSaveTokens_ = 0;
    clusterNode_ = 0;
    savesSincePrune_ = 0;
    if (charset.startsWith(QLatin1String("utf8mb4"), Qt::CaseInsensitive))
        execute(QStringLiteral("SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci"));
    // A server told to wait less (the cluster's nodes, where a lock held by
    // a write-set being applied is better retried than waited on) keeps its
    // shorter wait.
    //
    // Every transaction of the program at READ COMMITTED. At REPEATABLE
    // READ a locking read also locks the gaps between the index entries it
    // passes and the one after the last, and the saves met there in
    // circles: a guard's read of a service's ledger rows held the top of the
    // index that every other save's new ledger row goes into, while it
    // waited for the operation serial those saves held; two saves finding
    // the number pool empty each held its top while waiting to put numbers
    // there. No save rests on a gap: a number is given once by its counter
    // row's lock (held to the commit) and the unique key of its number table
    // or document, a checked row is locked by the read that checks it, and a
    // row a save must not find (a number past its counter, a service already
    // invoiced) is refused by the key of the statement that writes it or
    // looked for again under the counter's lock (the order the saves take
    // their locks in: ledger/core/LedgerRows.cpp). A save's consistent reads see
    // what others committed before each statement, not before its first.
    // A server that logs its changes by statement refuses InnoDB writes at
    // READ COMMITTED (a statement replayed on a replica could find other
    // rows): there the saves stay at REPEATABLE READ, where a deadlock
    // between two of them is retried by the save loop. The guards gather
    // the keys of the rows they lock into one list (JSON_ARRAYAGG), which the
    // server cuts at group_concat_max_len: its default (1 MB) holds some
    // 50,000 keys, a customer's whole ledger does not always fit.
    execute(QStringLiteral("SET SESSION sql_mode = '%1', SESSION innodb_lock_wait_timeout = "
                           "LEAST(@@GLOBAL.innodb_lock_wait_timeout, %2), SESSION tx_isolation = "
                           "IF(@@GLOBAL.log_bin AND @@SESSION.binlog_format = 'STATEMENT', "
                           "'REPEATABLE-READ', 'READ-COMMITTED'), SESSION group_concat_max_len = "
                           "GREATEST(@@GLOBAL.group_concat_max_len, %3)")
                .arg(QLatin1String(kSqlMode))
                .arg(kLockWaitSeconds)
                .arg(kGroupConcatBytes));
    try {
        execute(QStringLiteral("SET SESSION idle_write_transaction_timeout = %1").arg(kIdleWriteSeconds));
    } catch (const DbError& e) {
        // A server without the setting (not MariaDB, or older than 10.3)
        // relies on its administrator's own idle limit.
        if (e.code() != ER_UNKNOWN_SYSTEM_VARIABLE)
            throw;
    }
    pendingStart_ = pendingStart;
    inTransaction_ = starting;
}

void Connection::raiseConnectFailure(MYSQL* h, unsigned timeout)
{
    const unsigned code = mysql_errno(h);
    const QString state = QString::fromLatin1(mysql_sqlstate(h));
    const QString msg = QString::fromUtf8(mysql_error(h));
    // Not read back from the handle: a failed connect has already dropped
    // its options there, and it answered 0.
    mysql_close(h);
    switch (code) {
    case CR_CONNECTION_ERROR:   // a local socket that nobody listens on
    case CR_CONN_HOST_ERROR:    // refused, unreachable, no answer to the connect
    case CR_IPSOCK_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:        // connected, but the server said nothing in time
    case CR_SERVER_HANDSHAKE_ERR:
        if (msg.contains(QLatin1String("SSL"), Qt::CaseInsensitive) ||
            msg.contains(QLatin1String("TLS"), Qt::CaseInsensitive))
            throwUnverified(server, port, code, state, msg);
        throw DbError(code, state,
                      QStringLiteral("تعذر الاتصال بخادم قاعدة البيانات %1 على المنفذ %2: الخادم متوقف أو لا "
                                     "يمكن الوصول اليه أو لم يجب خلال %3 ثانية (%4)")
                          .arg(server.isEmpty() ? QStringLiteral("localhost") : server)
                          .arg(port)
                          .arg(timeout)
                          .arg(msg));
    case CR_SSL_CONNECTION_ERROR:
        throwUnverified(server, port, code, state, msg);
    default:
        throwFor(code, state, msg);
    }
}

QString certificateAuthorityFile()
{
    const QString fromEnv = qEnvironmentVariable("VANTORO_DB_CA");
    if (!fromEnv.isEmpty())
        return fromEnv;
    std::lock_guard lock(caFileMutex);
    return programCaFile;
}

void setDefaultCertificateAuthorityFile(const QString& path)
{
    std::lock_guard lock(caFileMutex);
    programCaFile = path;
}

const char* const Connection::kSqlMode =
    "STRICT_ALL_TABLES,NO_ZERO_DATE,NO_ZERO_IN_DATE,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

int Connection::defaultIoTimeout()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("VANTORO_DB_TIMEOUT", &ok);
    return ok && fromEnv > 0 ? fromEnv : 600;
}

void Connection::close()
{
    if (Query* q = std::exchange(ahead_, nullptr))
        q->ahead_ = Query::Ahead::Lost;
    for (Query* q : std::exchange(aheadRiders_, {}))
        q->ahead_ = Query::Ahead::None;
    for (Query* q : std::exchange(riding_, {}))
        q->ahead_ = Query::Ahead::None;
    if (handle_) {
        mysql_close(handle_);
        handle_ = nullptr;
    }
    inTransaction_ = false;
    pendingStart_.clear();
    pendingToken_.clear();
}

void Connection::finishAhead()
{
    if (!riding_.isEmpty() && !ahead_) {
        // The kept reads go out ahead in one statement: the last one kept,
        // carrying the others.
        Query* last = riding_.takeLast();
        last->ahead_ = Query::Ahead::None;
        last->sendAhead();
    }
    // Kept reads that could not go (a transaction waiting to start) are
    // sent by their own open().
    for (Query* r : std::exchange(riding_, {}))
        r->ahead_ = Query::Ahead::None;
    Query* q = std::exchange(ahead_, nullptr);
    const QList<Query*> riders = std::exchange(aheadRiders_, {});
    if (!q)
        return;
    // Until the answer is in, the read is as good as lost: open() sends it
    // again and meets whatever went wrong itself; so do the reads that went
    // with it, each by its own open().
    q->ahead_ = Query::Ahead::Lost;
    for (Query* r : riders)
        r->ahead_ = Query::Ahead::None;
    if (!handle_ || mysql_read_query_result(handle_) != 0)
        return;
    try {
        // The kept reads' answers first: a refused one ended the statement
        // there, and it, those after it and the read ahead go again alone.
        for (Query* r : riders)
            if (r->takeKeptAnswer(handle_) != 0)
                return;
        q->takeResults(handle_);
        q->ahead_ = Query::Ahead::Answered;
    } catch (const DbError&) {
        q->close();
        while (mysql_next_result(handle_) == 0)
            if (MYSQL_RES* r = mysql_store_result(handle_))
                mysql_free_result(r);
    }
}

namespace {
// When this thread last sent a statement: a lost connection names the time
// it was actually waited on, not the longest it could have been. The
// failure is raised on the thread that sent the statement, right after it.
thread_local std::chrono::steady_clock::time_point sentAt{};
} // namespace

MYSQL* Connection::handle()
{
    sentAt = std::chrono::steady_clock::now();
    if (!handle_)
        open();
    return handle_;
}

void Connection::raise()
{
    if (!handle_)
        throw DbError(CR_CONNECTION_ERROR, QStringLiteral("HY000"), QStringLiteral("not connected"));
    unsigned code = mysql_errno(handle_);
    const QString state = QString::fromLatin1(mysql_sqlstate(handle_));
    const QString msg = QString::fromUtf8(mysql_error(handle_));
    // On an open connection a TLS error is a read or write that failed
    // (a timeout, a reset): the connection is lost like any other.
    if (code == CR_SSL_CONNECTION_ERROR)
        code = CR_SERVER_LOST;
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) {
        // A lost connection also loses its transaction: the server rolls back
        // whatever was not committed, and the next use reconnects.
        // The time the statement was waited on: a server that went away
        // (a restart, a reset) answers long before the read timeout.
        const auto waited = std::chrono::steady_clock::now() - sentAt;
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
        const int seconds = sentAt == std::chrono::steady_clock::time_point{}
                                ? ioTimeout
                                : int(std::min<long long>((ms + 999) / 1000, ioTimeout > 0 ? ioTimeout : ms));
        close();
        throwFor(code, state,
                 QStringLiteral("انقطع الاتصال بخادم قاعدة البيانات %1 على المنفذ %2 أو لم يجب خلال %3 ثانية، وما لم "
                                "يكتمل من العملية الجارية لم يحفظ (%4)")
                     .arg(server.isEmpty() ? QStringLiteral("localhost") : server)
                     .arg(port)
                     .arg(seconds)
                     .arg(msg));
    }
    throwFor(code, state, msg);
}

quint64 Connection::execute(const QString& sql)
{
    Query q(*this);
    q.setSql(sql);
    return q.exec();
}

quint64 Connection::lastInsertId() const { return handle_ ? mysql_insert_id(handle_) : 0; }

void Connection::startTransaction()
{
    sendPendingStart();
    pendingStart_ = QStringLiteral("START TRANSACTION");
    inTransaction_ = true;
}

namespace {

// `first` and then `statement` as one compound statement. The statement goes
// on a line of its own (after `lead`), so that a comment at its end stops
// there, and without its closing ';'s (an empty statement is refused in a
// compound). Put together in one allocation: a save's statement runs to
// many kilobytes.
QString inCompound(QStringView first, QStringView statement, QLatin1StringView lead = {})
{
    QStringView body = statement.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body = body.chopped(1).trimmed();
    const QLatin1StringView open("BEGIN NOT ATOMIC "), between(";\n"), close("\n; END");
    QString out;
    out.reserve(open.size() + first.size() + between.size() + lead.size() + body.size() + close.size());
    out.append(open).append(first).append(between).append(lead).append(body).append(close);
    return out;
}

} // namespace

void Connection::sendPendingStart()
{
    if (pendingStart_.isEmpty())
        return;
    const QString start = std::exchange(pendingStart_, QString());
    // With the token's row (writeSaveTokenFirst): a compound statement,
    // after which the transaction stays open.
    const qsizetype split = start.indexOf(QLatin1Char(';'));
    execute(split < 0 ? start : inCompound(start.left(split), start.mid(split + 1)));
}

void Connection::writeSaveTokenFirst()
{
    const QString row = takeSaveToken();
    if (row.isEmpty())
        return;
    if (!pendingStart_.isEmpty())
        pendingStart_ += QStringLiteral("; ") + row;
    else
        execute(row);
}

namespace {
CommitFaultHook& commitFaultHook()
{
    static CommitFaultHook hook;
    return hook;
}
} // namespace

void setCommitFaultHook(CommitFaultHook hook) { commitFaultHook() = std::move(hook); }

namespace {
StatementTap& statementTap()
{
    static StatementTap tap;
    return tap;
}
} // namespace

void setStatementTap(StatementTap tap) { statementTap() = std::move(tap); }

void Connection::commit()
{
    inTransaction_ = false;
    const QString token = std::exchange(pendingToken_, QString());
    if (!pendingStart_.isEmpty()) {
        // Nothing was sent: there is nothing to commit.
        pendingStart_.clear();
        return;
    }
    if (committedInStatement_) {
        committedInStatement_ = false;
        return;
    }
    if (commitFaultHook() && commitFaultHook()(*this, true)) {
        close();
        throw DbError(CR_SERVER_LOST, QStringLiteral("HY000"), QStringLiteral("Lost connection to server (test)"));
    }
    // The token's row and the commit in one statement.
    execute(token.isEmpty() ? QStringLiteral("COMMIT") : inCompound(token, QStringLiteral("COMMIT")));
    if (commitFaultHook() && commitFaultHook()(*this, false)) {
        close();
        throw DbError(CR_SERVER_LOST, QStringLiteral("HY000"), QStringLiteral("Lost connection to server (test)"));
    }
}

void Connection::rollback()
{
    inTransaction_ = false;
    pendingToken_.clear();
    if (!pendingStart_.isEmpty()) {
        pendingStart_.clear();
        return;
    }
    if (handle_)
        execute(QStringLiteral("ROLLBACK"));
}

QString Connection::takeSaveToken(const QString& note)
{
    if (!mayCommitInStatement() || pendingToken_.isEmpty())
        return QString();
    pendingToken_.clear();
    return tokenRow(note);
}

QString Connection::tokenRow(const QString& note)
{
    const QString token = quote(saveToken_);
    if (note.isEmpty() || !savesNotes())
        return QStringLiteral("insert into savetokens (token, savedat) values (") + token +
               QStringLiteral(", utc_timestamp())");
    return QStringLiteral("insert into savetokens (token, savedat, note) values (") + token +
           QStringLiteral(", utc_timestamp(), ") + note + QLatin1Char(')');
}

QString Connection::quote(const QString& value)
{
    // A text with nothing to escape, the common case, is quoted as it is.
    if (!needsEscape(value))
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    const QByteArray in = value.toUtf8();
    QByteArray out(in.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(handle(), out.data(), in.constData(), in.size());
    out.truncate(int(n));
    return QLatin1Char('\'') + QString::fromUtf8(out) + QLatin1Char('\'');
}

// ---------------------------------------------------------------- Field

const char* Field::data() const
{
    if (!q_->row_ || index_ < 0 || index_ >= q_->fieldCount_)
        return nullptr;
    return q_->row_[index_];
}

unsigned long Field::length() const
{
    if (!q_->row_ || index_ < 0 || index_ >= q_->fieldCount_)
        return 0;
    return q_->lengths_[index_];
}

bool Field::isNull() const { return data() == nullptr; }

QString Field::name() const { return q_->fieldName(index_); }

QByteArrayView Field::asView() const
{
    const char* d = data();
    return d ? QByteArrayView(d, qsizetype(length())) : QByteArrayView();
}

QString Field::asString() const
{
    const char* d = data();
    return d ? QString::fromUtf8(d, qsizetype(length())) : QString();
}

qint64 Field::asInt64() const
{
    const char* d = data();
    if (!d)
        return 0;
    char* end = nullptr;
    const long long v = std::strtoll(d, &end, 10);
    if (end && (*end == '.' || *end == 'e' || *end == 'E'))
        return qint64(std::llround(std::strtod(d, nullptr)));
    return v;
}

int Field::asInteger() const { return int(asInt64()); }

double Field::asFloat() const
{
    const char* d = data();
    return d ? std::strtod(d, nullptr) : 0.0;
}

bool Field::asBoolean() const
{
    const char* d = data();
    if (!d || length() == 0)
        return false;
    if (q_->fieldTypes_.value(index_) == MYSQL_TYPE_BIT)
        return d[0] != 0;
    return asFloat() != 0.0;
}

namespace {

// Reads "yyyy-MM-dd[ hh:mm:ss[.ffffff]]" or "hh:mm:ss" as the server writes them.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QDate parseDate(const char* d, unsigned long n)
{
    if (n < 10 || d[4] != '-' || d[7] != '-')
        return {};
    return QDate(digits(d, 4), digits(d + 5, 2), digits(d + 8, 2)); // zero dates come out invalid
}

QTime parseTime(const char* t, unsigned long n)
{
    if (n < 8 || t[2] != ':' || t[5] != ':')
        return {};
    int ms = 0;
    if (n > 9 && t[8] == '.') {
        char buf[3] = {'0', '0', '0'};
        for (unsigned long k = 0; k < 3 && 9 + k < n; ++k)
            buf[k] = t[9 + k];
        ms = digits(buf, 3);
    }
    return QTime(digits(t, 2), digits(t + 3, 2), digits(t + 6, 2), ms < 0 ? 0 : ms);
}

} // namespace

QDate Field::asDate() const
{
    const char* d = data();
    return d ? parseDate(d, length()) : QDate();
}

QDateTime Field::asDateTime() const
{
    const char* d = data();
    if (!d)
        return {};
    const unsigned long n = length();
    if (n >= 8 && d[2] == ':') // a TIME column
        return QDateTime(QDate(1899, 12, 30), parseTime(d, n));
    const QDate date = parseDate(d, n);
    if (!date.isValid())
        return {};
    if (n >= 19)
        return QDateTime(date, parseTime(d + 11, n - 11));
    return QDateTime(date, QTime(0, 0));
}

QByteArray Field::asBytes() const
{
    const char* d = data();
    return d ? QByteArray(d, qsizetype(length())) : QByteArray();
}

qint64 Field::asMinor(int places) const
{
    const char* d = data();
    if (!d)
        return 0;
    const unsigned long n = length();
    unsigned long i = 0;
    bool negative = false;
    while (i < n && d[i] == ' ')
        ++i;
    if (i < n && (d[i] == '-' || d[i] == '+')) {
        negative = d[i] == '-';
        ++i;
    }
    // Scientific notation only comes from FLOAT/DOUBLE columns; fall back to rounding.
    for (unsigned long k = i; k < n; ++k)
        if (d[k] == 'e' || d[k] == 'E')
            return qint64(std::llround(asFloat() * std::pow(10.0, places)));
    qint64 whole = 0;
    while (i < n && d[i] >= '0' && d[i] <= '9')
        whole = whole * 10 + (d[i++] - '0');
    qint64 frac = 0;
    int taken = 0;
    bool roundUp = false;
    if (i < n && d[i] == '.') {
        ++i;
        while (i < n && d[i] >= '0' && d[i] <= '9') {
            if (taken < places) {
                frac = frac * 10 + (d[i] - '0');
                ++taken;
            } else if (taken == places) {
                roundUp = d[i] >= '5';
                ++taken;
            }
            ++i;
        }
    }
    while (taken < places) {
        frac *= 10;
        ++taken;
    }
    qint64 scale = 1;
    for (int k = 0; k < places; ++k)
        scale *= 10;
    qint64 v = whole * scale + frac + (roundUp ? 1 : 0);
    return negative ? -v : v;
}

QVariant Field::asVariant() const
{
    if (isNull())
        return {};
    switch (q_->fieldTypes_.value(index_)) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return QVariant(asInt64());
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return QVariant(asFloat());
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return QVariant(asDate());
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QVariant(asDateTime());
    default:
        return QVariant(asString());
    }
}

// ---------------------------------------------------------------- Query

Query::Query(Connection& connection) : conn_(&connection) {}

Query::~Query() { close(); }

void Query::clear()
{
    close();
    expanded_ = false;
    lines_.clear();
    params_.clear();
    paramIndex_.clear();
}

// A statement changed after it was sent ahead: the answer on its way is
// another statement's, read off the connection and dropped.
void Query::dropAhead()
{
    if (ahead_ != Ahead::None)
        close();
}

Query& Query::add(const QString& line)
{
    dropAhead();
    lines_.append(line);
    return *this;
}

void Query::setSql(const QString& sql)
{
    dropAhead();
    expanded_ = false;
    lines_.clear();
    lines_.append(sql);
}

namespace {

// Up to this many parameters are found by looking through them.
constexpr qsizetype kParamsLookedThrough = 12;

bool sameParamName(QStringView a, QStringView b)
{
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}

} // namespace

qsizetype Query::paramAt(QStringView name) const
{
    if (paramIndex_.isEmpty()) {
        for (qsizetype k = 0; k < params_.size(); ++k)
            if (sameParamName(params_[k].first, name))
                return k;
        return -1;
    }
    const auto found = paramIndex_.constFind(name.toString().toCaseFolded());
    return found == paramIndex_.constEnd() ? -1 : *found;
}

QVariant& Query::param(const QString& name)
{
    dropAhead();
    const qsizetype at = paramAt(name);
    if (at >= 0)
        return params_[at].second;
    if (!paramIndex_.isEmpty()) {
        paramIndex_.insert(name.toCaseFolded(), int(params_.size()));
    } else if (params_.size() == kParamsLookedThrough) {
        for (qsizetype k = 0; k < params_.size(); ++k)
            paramIndex_.insert(params_[k].first.toCaseFolded(), int(k));
        paramIndex_.insert(name.toCaseFolded(), int(params_.size()));
    }
    params_.append({name, QVariant()});
    // A parameter that is named but never given a value stays invalid and is
    // refused at run time; callers that want NULL say so with a null QVariant
    // of a type, e.g. QVariant(QMetaType::fromType<QString>()).
    return params_.last().second;
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    param(name) = value;
    return *this;
}

void Query::clearParams()
{
    dropAhead();
    params_.clear();
    paramIndex_.clear();
}

const QVariant* Query::findParam(QStringView name) const
{
    const qsizetype at = paramAt(name);
    return at < 0 ? nullptr : &params_[at].second;
}

namespace {

// A statement's text written straight into one buffer. QString's own
// append checks for sharing and growth on every call, and a save's
// statement is built of several hundred pieces: here a piece is a copy.
class TextOut {
public:
    explicit TextOut(qsizetype reserve) { grow(std::max<qsizetype>(reserve, 64)); }

    void add(QStringView v)
    {
        const qsizetype n = v.size();
        if (size_ + n > cap_)
            grow(size_ + n);
        std::memcpy(data_ + size_, v.utf16(), std::size_t(n) * sizeof(char16_t));
        size_ += n;
    }
    void add(QLatin1StringView v)
    {
        const qsizetype n = v.size();
        if (size_ + n > cap_)
            grow(size_ + n);
        const char* from = v.data();
        for (qsizetype k = 0; k < n; ++k)
            data_[size_ + k] = char16_t(uchar(from[k]));
        size_ += n;
    }
    void add(char c)
    {
        if (size_ + 1 > cap_)
            grow(size_ + 1);
        data_[size_++] = char16_t(uchar(c));
    }
    template <class Int>
    void number(Int n)
    {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
        add(QLatin1StringView(buf, end - buf));
    }
    QString take()
    {
        text_.resize(size_);
        return std::move(text_);
    }

private:
    void grow(qsizetype need)
    {
        cap_ = std::max(need, cap_ * 2);
        text_.resize(cap_);
        data_ = reinterpret_cast<char16_t*>(text_.data());
    }
    QString text_;
    char16_t* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype cap_ = 0;
};

// A text as its quoted literal: as it stands when nothing in it needs
// escaping, through the client library otherwise.
void addText(TextOut& out, const QString& v, Connection& conn)
{
    if (needsEscape(v)) {
        out.add(conn.quote(v));
        return;
    }
    out.add('\'');
    out.add(v);
    out.add('\'');
}

// Writes one bound value as the literal the statement carries. `name()`
// names the parameter in the refusal of a value that has none.
template <class Name>
void appendLiteral(TextOut& out, const QVariant& value, Connection& conn, const Name& name)
{
    if (!value.isValid())
        throw DbError(0, QStringLiteral("HY000"), QStringLiteral("parameter :%1 has no value").arg(name()));
    if (value.isNull()) {
        out.add(QLatin1StringView("NULL"));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.add(value.toBool() ? '1' : '0');
        return;
    case QMetaType::Int:
        out.number(*static_cast<const int*>(value.constData()));
        return;
    case QMetaType::LongLong:
        out.number(*static_cast<const qlonglong*>(value.constData()));
        return;
    case QMetaType::Short:
    case QMetaType::Long:
        out.number(value.toLongLong());
        return;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        out.number(value.toULongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw DbError(0, QStringLiteral("HY000"),
                          QStringLiteral("parameter :%1 is not a finite number").arg(name()));
        out.add(QString::number(d, 'g', QLocale::FloatingPointShortest));
        return;
    }
    case QMetaType::QDate: {
        const QDate d = *static_cast<const QDate*>(value.constData());
        if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
            out.add('\'');
            out.add(d.toString(QStringLiteral("yyyy-MM-dd")));
            out.add('\'');
            return;
        }
        // Written by hand: a statement of many rows writes many dates.
        char buf[12];
        int y = 0, m = 0, dd = 0;
        d.getDate(&y, &m, &dd);
        buf[0] = '\'';
        buf[1] = char('0' + y / 1000);
        buf[2] = char('0' + y / 100 % 10);
        buf[3] = char('0' + y / 10 % 10);
        buf[4] = char('0' + y % 10);
        buf[5] = '-';
        buf[6] = char('0' + m / 10);
        buf[7] = char('0' + m % 10);
        buf[8] = '-';
        buf[9] = char('0' + dd / 10);
        buf[10] = char('0' + dd % 10);
        buf[11] = '\'';
        out.add(QLatin1StringView(buf, 12));
        return;
    }
    case QMetaType::QDateTime:
        out.add('\'');
        out.add(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        out.add('\'');
        return;
    case QMetaType::QTime: {
        const QTime t = *static_cast<const QTime*>(value.constData());
        if (!t.isValid()) {
            out.add(QLatin1StringView("''"));
            return;
        }
        // By hand, as the date: every voucher and audit row writes one.
        const int h = t.hour(), m = t.minute(), sec = t.second();
        const char buf[10] = {'\'', char('0' + h / 10), char('0' + h % 10), ':', char('0' + m / 10),
                              char('0' + m % 10), ':', char('0' + sec / 10), char('0' + sec % 10), '\''};
        out.add(QLatin1StringView(buf, 10));
        return;
    }
    case QMetaType::QByteArray:
        out.add(hexLiteral(value.toByteArray()));
        return;
    case QMetaType::QString: {
        // A text without a character that needs escaping is written as it
        // stands: the common case, and the one a statement of thousands of
        // values spends its time on.
        addText(out, *static_cast<const QString*>(value.constData()), conn);
        return;
    }
    default:
        addText(out, value.toString(), conn);
        return;
    }
}

} // namespace

QString Connection::literal(const QVariant& value)
{
    if (!value.isValid())
        throw std::invalid_argument("a literal of a value that has none");
    TextOut out(16);
    appendLiteral(out, value, *this, [] { return QString(); });
    return out.take();
}

void Query::setExpandedSql(const QString& sql)
{
    setSql(sql);
    clearParams();
    expanded_ = true;
}

QString Query::expandedSql()
{
    const QString text = sql();
    if (expanded_)
        return text;
    TextOut out(text.size() + 64 + params_.size() * 12);
    const QStringView all(text);
    const int n = text.size();
    int i = 0;
    int plain = 0;  // where the run of text copied as it stands begins
    auto flush = [&](int upTo) {
        if (upTo > plain)
            out.add(all.mid(plain, upTo - plain));
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // A quoted literal or name stands as it is.
            int j = i + 1;
            while (j < n) {
                if (text[j] == QLatin1Char('\\') && c != QLatin1Char('`')) {
                    j += 2;
                    continue;
                }
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = std::min(n, j + 1);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            const int j = text.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const int j = text.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && isIdentStart(text[i + 1]) &&
            (i == 0 || !isIdentChar(text[i - 1])) && (i == 0 || text[i - 1] != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isIdentChar(text[j]))
                ++j;
            flush(i);
            const QStringView name = all.mid(i + 1, j - i - 1);
            static const QVariant none;
            const QVariant* value = findParam(name);
            appendLiteral(out, value ? *value : none, *conn_, [&] { return name.toString(); });
            i = j;
            plain = j;
            continue;
        }
        ++i;
    }
    flush(n);
    return out.take();
}

namespace {

// The statements of kept reads, in their order, as the head of a compound
// statement: each without its closing ';'s.
QString keptReadsText(const QList<Query*>& kept)
{
    QString text;
    for (Query* q : kept) {
        const QString sql = q->expandedSql();
        QStringView one = QStringView(sql).trimmed();
        while (one.endsWith(QLatin1Char(';')))
            one = one.chopped(1).trimmed();
        if (!text.isEmpty())
            text += QLatin1String(";\n");
        text += one;
    }
    return text;
}

bool startsWithWord(QStringView text, QLatin1StringView word)
{
    if (!text.startsWith(word, Qt::CaseInsensitive))
        return false;
    if (text.size() == word.size())
        return true;
    const QChar next = text[word.size()];
    return next.isSpace() || next == QLatin1Char('(');
}

// Whether a statement run by open() can carry the transaction's waiting
// start in one compound statement: a read, or a DELETE that hands back its
// rows. Not a statement whose affected rows or insert key the caller reads
// (a compound statement does not report them), nor one the server refuses
// inside a compound.
bool carriesStart(QStringView sql)
{
    const QStringView s = sql.trimmed();
    return startsWithWord(s, QLatin1StringView("SELECT")) || startsWithWord(s, QLatin1StringView("WITH")) ||
           (startsWithWord(s, QLatin1StringView("DELETE")) && s.contains(QLatin1StringView("RETURNING"), Qt::CaseInsensitive));
}

} // namespace

void Query::run(bool read)
{
    if (ahead_ == Ahead::Sent)
        conn_->finishAhead();
    if (ahead_ == Ahead::Answered) {
        ahead_ = Ahead::None;
        return;
    }
    ahead_ = Ahead::None;
    close();
    QString sql = expandedSql();
    // A read kept for this one goes with it when both can stand in one
    // compound statement: outside a transaction, nothing else on the way.
    if (read && !conn_->riding_.isEmpty() && !conn_->ahead_ && !conn_->inTransaction_ && conn_->pendingStart_.isEmpty() &&
        conn_->handle_ && startsWithWord(QStringView(sql).trimmed(), QLatin1StringView("SELECT")) &&
        runWithRider(sql))
        return;
    conn_->finishAhead();
    // Open first: a connection opened again keeps a transaction started
    // while it was closed, which the statement below then carries.
    conn_->handle();
    if (!conn_->pendingStart_.isEmpty()) {
        const QLatin1StringView compound("BEGIN NOT ATOMIC ");
        if (read && carriesStart(sql))
            sql = inCompound(std::exchange(conn_->pendingStart_, QString()), sql);
        else if (QStringView(sql).trimmed().startsWith(compound, Qt::CaseInsensitive))
            // A compound statement of its own (a number draw) becomes a
            // block after the start: one round trip less before the save
            // holds its first counter row. It reports no affected rows
            // either way.
            sql = inCompound(std::exchange(conn_->pendingStart_, QString()),
                             QStringView(sql).trimmed().mid(compound.size()), QLatin1StringView("BEGIN "));
        else
            conn_->sendPendingStart();
    }
    const QByteArray text = sql.toUtf8();
    MYSQL* h = conn_->handle();
    if (statementTap())
        statementTap()(*conn_, text);
    if (mysql_real_query(h, text.constData(), text.size()) != 0)
        conn_->raise();
    takeResults(h);
}

void Query::sendAhead()
{
    close();
    ahead_ = Ahead::None;
    MYSQL* h = conn_->handle();
    if (!conn_->pendingStart_.isEmpty() || conn_->ahead_)
        return;
    QString sql = expandedSql();
    QList<Query*> riders;
    if (!conn_->riding_.isEmpty() && !conn_->inTransaction_ &&
        startsWithWord(QStringView(sql).trimmed(), QLatin1StringView("SELECT"))) {
        riders = std::exchange(conn_->riding_, {});
        sql = inCompound(keptReadsText(riders), sql);
    }
    const QByteArray text = sql.toUtf8();
    if (mysql_send_query(h, text.constData(), text.size()) != 0) {
        conn_->riding_ = riders + conn_->riding_;
        return;
    }
    if (statementTap())
        statementTap()(*conn_, text);
    for (Query* r : riders)
        r->ahead_ = Ahead::Sent;
    conn_->aheadRiders_ = riders;
    conn_->ahead_ = this;
    ahead_ = Ahead::Sent;
}

void Query::sendWithNextRead()
{
    close();
    ahead_ = Ahead::None;
    if (conn_->inTransaction_) {
        sendAhead();
        return;
    }
    conn_->riding_ << this;
    ahead_ = Ahead::Riding;
}

bool Query::runWithRider(const QString& sql)
{
    const QList<Query*> riders = std::exchange(conn_->riding_, {});
    for (Query* rider : riders)
        rider->ahead_ = Ahead::None;
    const QByteArray text = inCompound(keptReadsText(riders), sql).toUtf8();
    MYSQL* h = conn_->handle_;
    if (statementTap())
        statementTap()(*conn_, text);
    if (mysql_real_query(h, text.constData(), text.size()) != 0) {
        // The connection failed: this read meets it as it would alone. The
        // server refused them together (a kept read, or a statement that
        // cannot stand in a compound one): each goes again on its own.
        const unsigned code = mysql_errno(h);
        if (code >= CR_MIN_ERROR && code <= CR_MAX_ERROR)
            conn_->raise();
        return false;
    }
    // The kept reads' rows first, in their order, then this read's; the
    // compound statement's own answer after them is drained by takeResults.
    for (qsizetype i = 0; i < riders.size(); ++i) {
        const int more = riders[i]->takeKeptAnswer(h);
        if (more == -1)
            throw DbError(CR_UNKNOWN_ERROR, QStringLiteral("HY000"),
                          QStringLiteral("a read sent with another gave no answer"));
        if (more > 0) {
            // The statement after this one was refused, and the compound
            // statement ended there. A later kept read's error is its own:
            // it and this read go again on their own.
            const unsigned code = mysql_errno(h);
            if (i + 1 < riders.size() && !(code >= CR_MIN_ERROR && code <= CR_MAX_ERROR))
                return false;
            conn_->raise();
        }
    }
    takeResults(h);
    return true;
}

int Query::takeKeptAnswer(MYSQL* h)
{
    MYSQL_RES* r = mysql_store_result(h);
    if (!r && mysql_field_count(h) != 0)
        conn_->raise();
    res_ = r;
    rowsAffected_ = r ? mysql_num_rows(r) : mysql_affected_rows(h);
    knowFields();
    ahead_ = Ahead::Answered;
    return mysql_next_result(h);
}

void Query::takeResults(MYSQL* h)
{
    // Take the first result set that has columns; later ones are drained.
    for (;;) {
        MYSQL_RES* r = mysql_store_result(h);
        if (r) {
            if (!res_) {
                res_ = r;
                rowsAffected_ = mysql_num_rows(r);
            } else {
                mysql_free_result(r);
            }
        } else if (mysql_field_count(h) != 0) {
            conn_->raise();
        } else if (!res_) {
            rowsAffected_ = mysql_affected_rows(h);
            lastInsertId_ = mysql_insert_id(h);
        }
        const int more = mysql_next_result(h);
        if (more == -1)
            break;
        if (more > 0) {
            if (res_) {
                mysql_free_result(res_);
                res_ = nullptr;
            }
            conn_->raise();
        }
    }
    knowFields();
}

void Query::knowFields()
{
    fieldNames_.clear();
    fieldTypes_.clear();
    fieldCount_ = 0;
    if (res_) {
        const unsigned nf = mysql_num_fields(res_);
        MYSQL_FIELD* fs = mysql_fetch_fields(res_);
        fieldCount_ = int(nf);
        fieldTypes_.reserve(fieldCount_);
        for (unsigned k = 0; k < nf; ++k)
            fieldTypes_.append(int(fs[k].type));
        fetch();
    }
}

void Query::open() { run(true); }

void Query::openStreamed()
{
    if (ahead_ != Ahead::None) {
        run(true);
        return;
    }
    close();
    conn_->finishAhead();
    const QByteArray text = expandedSql().toUtf8();
    MYSQL* h = conn_->handle();
    if (!conn_->pendingStart_.isEmpty()) {
        // The start goes with the read in one compound statement, whose
        // results open() takes.
        run(true);
        return;
    }
    if (statementTap())
        statementTap()(*conn_, text);
    if (mysql_real_query(h, text.constData(), text.size()) != 0)
        conn_->raise();
    MYSQL_RES* r = mysql_use_result(h);
    if (!r) {
        if (mysql_field_count(h) != 0)
            conn_->raise();
        // Not a read after all: what it did, as run() keeps it.
        rowsAffected_ = mysql_affected_rows(h);
        lastInsertId_ = mysql_insert_id(h);
        while (mysql_next_result(h) == 0)
            if (MYSQL_RES* more = mysql_store_result(h))
                mysql_free_result(more);
        knowFields();
        return;
    }
    res_ = r;
    streamed_ = true;
    rowsAffected_ = 0;
    knowFields();
}

bool Query::openCommitting()
{
    Connection& c = *conn_;
    if (!c.mayCommitInStatement())
        throw std::logic_error("only the work's own transaction can be committed by its last statement");
    const QString token = c.saveToken_;
    c.lostSaveNote_.clear();
    if (!c.pendingToken_.isEmpty()) {
        // A statement that does not write the save's token itself
        // (Connection::takeSaveToken): the token's row goes in front of it,
        // in the same statement.
        // A compound statement of its own becomes a block inside that one.
        const QString text = expandedSql();
        const QStringView sql = QStringView(text).trimmed();
        const QLatin1StringView compound("BEGIN NOT ATOMIC ");
        const bool block = sql.startsWith(compound, Qt::CaseInsensitive);
        setExpandedSql(inCompound(std::exchange(c.pendingToken_, QString()), block ? sql.mid(compound.size()) : sql,
                                  block ? QLatin1StringView("BEGIN ") : QLatin1StringView()));
    }
    // What became of the transaction is asked of the server again; the
    // answer is the save's token.
    auto lost = [&](const DbError& e) {
        if (token.isEmpty())
            throw e;
        if (detail::resolveLostCommit(c, token, e, &c.lostSaveNote_) == LostCommit::NotSaved)
            detail::throwNotSaved(e, false);
        c.committedInStatement_ = true;
        return false;
    };
    try {
        if (commitFaultHook() && commitFaultHook()(c, true)) {
            c.close();
            throw DbError(CR_SERVER_LOST, QStringLiteral("HY000"), QStringLiteral("Lost connection to server (test)"));
        }
        run();
    } catch (const DbError& e) {
        if (!detail::isLostConnection(e))
            throw;
        close();
        return lost(e);
    }
    if (commitFaultHook() && commitFaultHook()(c, false)) {
        close();
        c.close();
        return lost(DbError(CR_SERVER_LOST, QStringLiteral("HY000"), QStringLiteral("Lost connection to server (test)")));
    }
    // The server ended the transaction with the statement.
    c.committedInStatement_ = true;
    return true;
}

quint64 Query::exec()
{
    run();
    const quint64 n = rowsAffected_;
    close();
    return n;
}

void Query::knowFieldNames() const
{
    if (fieldNames_.size() == fieldCount_ || !res_)
        return;
    fieldNames_.clear();
    const MYSQL_FIELD* fs = mysql_fetch_fields(res_);
    for (int k = 0; k < fieldCount_; ++k)
        fieldNames_.append(QString::fromUtf8(fs[k].name, fs[k].name_length));
}

QString Query::fieldName(int index) const
{
    knowFieldNames();
    return fieldNames_.value(index);
}

void Query::close()
{
    if (ahead_ == Ahead::Sent)
        conn_->finishAhead();
    conn_->riding_.removeOne(this);
    ahead_ = Ahead::None;
    if (res_) {
        // A streamed result not read to its end has its other rows read and
        // dropped here, so that the connection can run the next statement.
        mysql_free_result(res_);
        res_ = nullptr;
    }
    streamed_ = false;
    row_ = nullptr;
    lengths_ = nullptr;
}

void Query::next()
{
    if (!res_ || !row_)
        return;
    fetch();
}

void Query::fetch()
{
    row_ = mysql_fetch_row(res_);
    lengths_ = row_ ? mysql_fetch_lengths(res_) : nullptr;
    // A streamed read that stops short of its end met a lost connection or
    // a server error on the way.
    if (!row_ && streamed_) {
        MYSQL* h = conn_->handle_;
        if (h && mysql_errno(h) != 0) {
            mysql_free_result(res_);
            res_ = nullptr;
            streamed_ = false;
            conn_->raise();
        }
    }
}

void Query::first()
{
    if (!res_ || streamed_)
        return;
    mysql_data_seek(res_, 0);
    row_ = mysql_fetch_row(res_);
    lengths_ = row_ ? mysql_fetch_lengths(res_) : nullptr;
}

int Query::recordCount() const { return res_ ? int(mysql_num_rows(res_)) : 0; }

int Query::fieldIndex(const QString& name) const
{
    knowFieldNames();
    for (int k = 0; k < fieldNames_.size(); ++k)
        if (fieldNames_[k].compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

Field Query::field(const QString& name) const
{
    const int k = fieldIndex(name);
    if (k < 0)
        throw DbError(0, QStringLiteral("HY000"), QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, k);
}

int Query::fieldType(int index) const { return fieldTypes_.value(index); }

// ---------------------------------------------------------------- Insert

Insert::Insert(const QString& table) : table_(table)
{
    // A table may be named within its database ("company.traceop") when the
    // connection that writes it sits on another one.
    const qsizetype dot = table.indexOf(QLatin1Char('.'));
    const bool safe = dot < 0 ? isSafeName(table)
                              : isSafeName(table.left(dot)) && isSafeName(table.mid(dot + 1));
    if (!safe)
        throw std::invalid_argument("unsafe table name: \"" + table.toStdString() + '"');
}

void Insert::closeRow() const
{
    if (rows_ > 0 && column_ != columns_.size())
        throw std::logic_error("row " + std::to_string(rows_) + " of the insert into " + table_.toStdString() +
                               " sets " + std::to_string(column_) + " of its " + std::to_string(columns_.size()) +
                               " columns");
}

Insert& Insert::row()
{
    closeRow();
    if (rows_ == 1)
        values_.reserve(columns_.size() * 16);
    else if (rows_ > 1 && values_.size() == values_.capacity())
        values_.reserve(values_.size() * 2);
    ++rows_;
    column_ = 0;
    return *this;
}

Insert& Insert::set(const QString& column, QVariant value)
{
    if (rows_ == 0)
        row();
    if (rows_ == 1) {
        if (!isSafeName(column))
            throw std::invalid_argument("unsafe column name: \"" + column.toStdString() + '"');
        // A name is compared with the others only when one of its length
        // and first and last letters came before: a row of forty columns is not made
        // to compare each with all before it.
        const quint64 bit = quint64(1) << ((column.size() * 7 + (column[0].unicode() | 0x20) * 3 +
                                             (column.back().unicode() | 0x20)) % 64);
        if (namesSeen_ & bit) {
            for (const QString& c : std::as_const(columns_))
                if (sameName(c, column))
                    throw std::logic_error("column " + column.toStdString() + " set twice");
        }
        namesSeen_ |= bit;
        if (columns_.isEmpty()) {
            columns_.reserve(48);
            values_.reserve(48);
        }
        columns_.append(column);
    } else if (column_ >= columns_.size() || !sameName(columns_[column_], column)) {
        throw std::logic_error("the rows of the insert into " + table_.toStdString() +
                               " set different columns: " + column.toStdString());
    }
    if (value.metaType() == QMetaType::fromType<Variable>()) {
        if (!isSafeName(value.value<Variable>().name))
            throw std::invalid_argument("unsafe variable name in the insert into " + table_.toStdString());
        variables_ = true;
    }
    values_.append(std::move(value));
    ++column_;
    return *this;
}

Insert& Insert::replace(const QString& column, const QVariant& value)
{
    closeRow();
    qsizetype c = -1;
    for (qsizetype k = 0; k < columns_.size() && c < 0; ++k)
        if (sameName(columns_[k], column))
            c = k;
    if (c < 0)
        throw std::logic_error("the rows of the insert into " + table_.toStdString() + " set no column " +
                               column.toStdString());
    if (value.metaType() == QMetaType::fromType<Variable>()) {
        if (!isSafeName(value.value<Variable>().name))
            throw std::invalid_argument("unsafe variable name in the insert into " + table_.toStdString());
        variables_ = true;
    }
    const qsizetype width = columns_.size();
    for (qsizetype k = c; k < values_.size(); k += width)
        values_[k] = value;
    return *this;
}

Insert& Insert::append(const Insert& other)
{
    closeRow();
    other.closeRow();
    if (other.rows_ == 0)
        return *this;
    if (rows_ == 0) {
        if (other.table_.compare(table_, Qt::CaseInsensitive) != 0)
            throw std::logic_error("rows of the insert into " + other.table_.toStdString() +
                                   " added to the insert into " + table_.toStdString());
        columns_ = other.columns_;
        namesSeen_ = other.namesSeen_;
    } else if (other.table_.compare(table_, Qt::CaseInsensitive) != 0 || other.columns_ != columns_) {
        throw std::logic_error("rows added to the insert into " + table_.toStdString() +
                               " set other columns or belong to another table");
    }
    values_ += other.values_;
    rows_ += other.rows_;
    column_ = int(columns_.size());
    variables_ = variables_ || other.variables_;
    return *this;
}

QString Insert::sql() const
{
    QString s;
    s.reserve(32 + columns_.size() * 12 * (rows_ + 1));
    s += QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") + columns_.join(QStringLiteral(", ")) +
         QStringLiteral(") VALUES ");
    int k = 0;
    for (int r = 0; r < rows_; ++r) {
        s += r ? QStringLiteral(", (") : QStringLiteral("(");
        for (int c = 0; c < columns_.size(); ++c, ++k) {
            if (c)
                s += QStringLiteral(", ");
            s += QStringLiteral(":v") + QString::number(k);
        }
        s += QLatin1Char(')');
    }
    return s;
}

QString Insert::expandedSql(Connection& connection) const
{
    closeRow();
    // Written straight out, value after value: a multi-row insert of
    // thousands of values costs the same per value as a small one.
    TextOut s(32 + columns_.size() * 12 + values_.size() * 14);
    s.add(QLatin1StringView("INSERT INTO "));
    s.add(table_);
    s.add(QLatin1StringView(" ("));
    for (qsizetype c = 0; c < columns_.size(); ++c) {
        if (c)
            s.add(QLatin1StringView(", "));
        s.add(columns_[c]);
    }
    s.add(QLatin1StringView(") VALUES "));
    const int width = int(columns_.size());
    for (int k = 0, c = 0; k < values_.size(); ++k) {
        if (c == 0)
            s.add(k ? QLatin1StringView(", (") : QLatin1StringView("("));
        else
            s.add(QLatin1StringView(", "));
        if (variables_ && values_[k].metaType() == QMetaType::fromType<Variable>())
            s.add(static_cast<const Variable*>(values_[k].constData())->name);
        else
            appendLiteral(s, values_[k], connection, [&] { return QStringLiteral("v") + QString::number(k); });
        if (++c == width) {
            s.add(')');
            c = 0;
        }
    }
    return s.take();
}

QString Insert::expandedUpdate(Connection& connection, const QString& condition, const QStringList& kept) const
{
    closeRow();
    if (rows_ != 1)
        throw std::logic_error("only an insert of one row into " + table_.toStdString() + " is written over a row");
    TextOut s(32 + columns_.size() * 26 + condition.size());
    s.add(QLatin1StringView("UPDATE "));
    s.add(table_);
    s.add(QLatin1StringView(" SET "));
    bool first = true;
    for (qsizetype k = 0; k < columns_.size(); ++k) {
        if (std::any_of(kept.cbegin(), kept.cend(), [&](const QString& c) { return sameName(c, columns_[k]); }))
            continue;
        if (!first)
            s.add(QLatin1StringView(", "));
        first = false;
        s.add(columns_[k]);
        s.add(QLatin1StringView(" = "));
        if (variables_ && values_[k].metaType() == QMetaType::fromType<Variable>())
            s.add(static_cast<const Variable*>(values_[k].constData())->name);
        else
            appendLiteral(s, values_[k], connection, [&] { return QStringLiteral("v") + QString::number(k); });
    }
    s.add(QLatin1StringView(" WHERE "));
    s.add(condition);
    return s.take();
}

quint64 Insert::exec(Connection& connection)
{
    closeRow();
    if (rows_ == 0)
        return 0;
    if (variables_)
        throw std::logic_error("the insert into " + table_.toStdString() +
                               " names a variable: it is sent inside the statement that declares it");
    Query q(connection);
    q.setExpandedSql(expandedSql(connection));
    const quint64 n = q.exec();
    lastInsertId_ = q.lastInsertId();
    return n;
}

// ---------------------------------------------------------------- StoredProc

StoredProc& StoredProc::in(const QString& name, const QVariant& value)
{
    in_.append({name, value});
    return *this;
}

StoredProc& StoredProc::out(const QString& name)
{
    out_.append(name);
    return *this;
}

void StoredProc::execProc()
{
    if (!isSafeName(procName))
        throw DbError(0, QStringLiteral("HY000"), QStringLiteral("bad procedure name"));
    QStringList args;
    q_.clear();
    for (const auto& p : in_) {
        args << QLatin1Char(':') + p.first;
        q_.bind(p.first, p.second);
    }
    for (const auto& o : out_) {
        if (!isSafeName(o))
            throw DbError(0, QStringLiteral("HY000"), QStringLiteral("bad OUT parameter name"));
        args << QLatin1Char('@') + o;
    }
    q_.add(QStringLiteral("CALL %1(%2)").arg(procName, args.join(QStringLiteral(", "))));
    q_.open();
    outValues_.clear();
    if (!out_.isEmpty()) {
        QStringList sel;
        for (const auto& o : out_)
            sel << QLatin1Char('@') + o;
        Query v(q_.connection());
        v.setSql(QStringLiteral("SELECT ") + sel.join(QStringLiteral(", ")));
        v.open();
        for (int k = 0; k < out_.size(); ++k)
            outValues_.append({out_[k], v.field(k).asVariant()});
    }
}

QVariant StoredProc::outValue(const QString& name) const
{
    for (const auto& p : outValues_)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    return {};
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Connection& connection)
    : conn_(connection), joined_(connection.inTransaction())
{
    if (joined_) {
        ++conn_.joinedSaves_;
        return;
    }
    conn_.startTransaction();
    own(QString());
}

Transaction::Transaction(Connection& connection, QString& saveToken)
    : conn_(connection), joined_(connection.inTransaction())
{
    saveToken.clear();
    if (joined_) {
        ++conn_.joinedSaves_;
        return;
    }
    saveToken = detail::startWithSaveToken(conn_);
    own(saveToken);
}

void Transaction::own(const QString& token)
{
    conn_.ownedSave_ = true;
    conn_.saveToken_ = token;
    conn_.pendingToken_ = token.isEmpty() ? QString() : conn_.tokenRow(QString());
    conn_.joinedSaves_ = 0;
    conn_.committedInStatement_ = false;
}

void Transaction::release()
{
    conn_.ownedSave_ = false;
    conn_.saveToken_.clear();
}

Transaction::~Transaction()
{
    if (joined_) {
        --conn_.joinedSaves_;
        return;
    }
    if (done_)
        return;
    release();
    if (conn_.committedInStatement_) {
        // A statement committed the work, and the work failed after it: the
        // rows are saved and there is nothing to roll back (commit() sends
        // nothing then).
        conn_.commit();
        return;
    }
    try {
        conn_.rollback();
    } catch (...) {
        // The connection is gone; the server has rolled the work back itself.
        conn_.close();
    }
}

void Transaction::commit()
{
    if (joined_ || done_)
        return;
    done_ = true;
    release();
    conn_.commit();
}

// ---------------------------------------------------------------- retries and lost commits

RetryPolicy& retryPolicy()
{
    static RetryPolicy policy;
    return policy;
}

namespace {
std::atomic<long long> retries{0};
thread_local long long threadRetries = 0;
} // namespace

long long retryCount() { return retries.load(); }
long long threadRetryCount() { return threadRetries; }
QString threadLastConflict() { return lastConflict; }

namespace detail {

Backoff::Backoff(const RetryPolicy& policy) : policy_(policy), start_(std::chrono::steady_clock::now()) {}

bool Backoff::pause()
{
    using namespace std::chrono;
    ++attempts_;
    ++retries;
    ++threadRetries;
    const auto elapsed = steady_clock::now() - start_;
    if (elapsed >= policy_.budget)
        return false;
    const int shift = std::min(attempts_ - 1, 16);
    milliseconds pause = std::min<milliseconds>(policy_.longestPause, milliseconds(policy_.firstPause.count() << shift));
    // Jitter: between half and one and a half of the pause.
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<long long> spread(pause.count() / 2, pause.count() * 3 / 2 + 1);
    pause = milliseconds(spread(random));
    const auto left = duration_cast<milliseconds>(policy_.budget - elapsed);
    std::this_thread::sleep_for(std::min<milliseconds>(pause, left));
    return true;
}

bool isLostConnection(const DbError& e)
{
    return e.code() == CR_SERVER_LOST || e.code() == CR_SERVER_GONE_ERROR;
}

bool isClusterNode(Connection& connection)
{
    if (connection.clusterNode_ == 0) {
        try {
            Query q(connection);
            q.add(QStringLiteral("select coalesce(@@global.wsrep_on, 0)"));
            q.open();
            connection.clusterNode_ = q.field(0).asInteger() == 1 ? 1 : -1;
        } catch (const DbError& e) {
            // A server without the cluster's variables is a single server.
            if (isLostConnection(e))
                throw;
            connection.clusterNode_ = -1;
        }
    }
    return connection.clusterNode_ > 0;
}

void catchUp(Connection& connection)
{
    // A node that lags behind the others (its applier queue not yet empty)
    // starts every attempt from old counter values, and the writes still
    // queued for it abort the attempt again: without this a save on the
    // slowest node can lose every round until its budget is spent. A causal
    // read (wsrep_sync_wait) returns only once the node has caught up.
    // The setting for that one read only: one round trip, and nothing to
    // set back.
    try {
        if (!isClusterNode(connection))
            return;
        Query sync(connection);
        sync.add(QStringLiteral("set statement wsrep_sync_wait = 1 for select 1"));
        sync.open();
    } catch (const DbError&) {
        // A server that timed out waiting: the next attempt simply runs
        // without waiting.
    }
}

namespace {
bool keepsSaveTokens(Connection& connection)
{
    // A database made without the token table saves as before.
    if (connection.keepsSaveTokens_ == 0) {
        Query q(connection);
        q.add(QStringLiteral("select count(*), coalesce(sum(column_name = 'note'), 0) from information_schema.columns"
                             " where table_schema = database() and table_name = 'savetokens'"));
        q.open();
        connection.keepsSaveTokens_ = q.field(0).asInteger() == 0 ? -1 : q.field(1).asInteger() > 0 ? 2 : 1;
    }
    return connection.keepsSaveTokens_ > 0;
}
} // namespace

QString startWithSaveToken(Connection& connection)
{
    const bool tokens = keepsSaveTokens(connection);
    connection.startTransaction();
    return tokens ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QString();
}

void pruneSaveTokens(Connection& connection)
{
    if (connection.savesSincePrune_++ % kPruneEverySaves != 0)
        return;
    // Asked here, outside the save's transaction, rather than by the save's
    // statement while it holds counter rows.
    isClusterNode(connection);
    try {
        if (!keepsSaveTokens(connection))
            return;
        // In slices, so that a long-neglected table does not hold the
        // workstation (or the newest tokens' index gap) for long.
        Query q(connection);
        q.add(QStringLiteral("delete from savetokens where savedat < utc_timestamp() - interval 1 day"
                             " order by savedat limit 10000"));
        q.exec();
    } catch (const DbError& e) {
        // Pruning is housekeeping: a lock wait or a missing right leaves the
        // old rows for the next turn, and the save goes on.
        if (isLostConnection(e))
            throw;
    }
}

void commitResolving(Connection& connection, Transaction& trx, const QString& token)
{
    try {
        trx.commit();
    } catch (const DbError& e) {
        if (!isLostConnection(e) || token.isEmpty())
            throw;
        if (resolveLostCommit(connection, token, e) == LostCommit::NotSaved)
            throwNotSaved(e, false);
    }
}

LostCommit resolveLostCommit(Connection& connection, const QString& token, const DbError& lost, QString* note)
{
    if (note)
        note->clear();
    // The server either committed and then lost us, or rolled back when the
    // connection went: a fresh connection sees which. A plain read would not
    // wait for a commit the server is still applying and would answer "not
    // saved" too early; a locking read waits on the token's row until that
    // commit or its rollback is done. On a cluster the node first applies
    // every commit the cluster has made.
    //
    // A server that is restarting refuses connections for a while: the
    // look-up is tried again within the save's budget, and only a server
    // that stays away that long leaves the answer unknown.
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const milliseconds budget = retryPolicy().budget;
    for (int attempt = 0;; ++attempt) {
        try {
            connection.close();
            connection.open();
            const bool cluster = isClusterNode(connection);
            if (cluster)
                connection.execute(QStringLiteral("set session wsrep_sync_wait = 1"));
            const bool notes = note && keepsSaveTokens(connection) && connection.savesNotes();
            Query q(connection);
            q.add(notes ? QStringLiteral("select count(*), max(note) from savetokens where token = :t lock in share mode")
                        : QStringLiteral("select count(*) from savetokens where token = :t lock in share mode"));
            q.bind(QStringLiteral("t"), token);
            q.open();
            const bool saved = q.field(0).asInteger() > 0;
            if (notes && saved)
                *note = q.field(1).asString();
            q.close();
            if (cluster)
                connection.execute(QStringLiteral("set session wsrep_sync_wait = 0"));
            // The locking read ran in a statement of its own: nothing stays locked.
            return saved ? LostCommit::Saved : LostCommit::NotSaved;
        } catch (const DbError&) {
            const auto elapsed = steady_clock::now() - start;
            if (elapsed < budget) {
                const milliseconds pause = std::min<milliseconds>(milliseconds(100 << std::min(attempt, 3)),
                                                                  duration_cast<milliseconds>(budget - elapsed));
                std::this_thread::sleep_for(pause);
                continue;
            }
            // The server could not be asked within the budget, or the
            // token's row stayed locked beyond it: what happened is unknown.
            throw DbError(lost.code(), lost.sqlState(),
                          QStringLiteral("انقطع الاتصال بخادم قاعدة البيانات اثناء الحفظ، ولا يعرف ان كانت العملية قد "
                                         "حفظت: راجعها قبل ان تعيد حفظها (%1)")
                              .arg(lost.message()));
        }
    }
}

void throwNotSaved(const DbError& cause, bool conflict)
{
    throw NotSavedError(cause.code(), cause.sqlState(),
                        (conflict ? QStringLiteral("لم تحفظ العملية: تعارضت مع حفظ متزامن من محطة اخرى طوال "
                                                   "مهلة الحفظ. لم يكتب شيء، ويمكن اعادة الحفظ (%1)")
                                  : QStringLiteral("لم تحفظ العملية: انقطع الاتصال بخادم قاعدة البيانات قبل "
                                                   "اتمام الحفظ. لم يكتب شيء، ويمكن اعادة الحفظ (%1)"))
                            .arg(cause.message()));
}

} // namespace detail

// ---------------------------------------------------------------- scripts

QStringList splitScript(const QString& script)
{
    QStringList out;
    QString delimiter = QStringLiteral(";");
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    // State carried across lines: inside a quoted literal or a block comment.
    QChar quote;
    bool blockComment = false;
    for (const QString& rawLine : lines) {
        QString line = rawLine;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (quote.isNull() && !blockComment) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive)) {
                delimiter = t.mid(10).trimmed();
                continue;
            }
        }
        int i = 0;
        const int n = line.size();
        while (i < n) {
            const QChar c = line[i];
            if (blockComment) {
                if (c == QLatin1Char('*') && i + 1 < n && line[i + 1] == QLatin1Char('/')) {
                    blockComment = false;
                    i += 2;
                } else {
                    ++i;
                }
                continue;
            }
            if (!quote.isNull()) {
                current += c;
                if (c == QLatin1Char('\\') && quote != QLatin1Char('`') && i + 1 < n) {
                    current += line[i + 1];
                    i += 2;
                    continue;
                }
                if (c == quote)
                    quote = QChar();
                ++i;
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                quote = c;
                current += c;
                ++i;
                continue;
            }
            if ((c == QLatin1Char('-') && i + 1 < n && line[i + 1] == QLatin1Char('-') &&
                 (i + 2 >= n || line[i + 2].isSpace())) ||
                c == QLatin1Char('#'))
                break; // rest of the line is a comment
            if (c == QLatin1Char('/') && i + 1 < n && line[i + 1] == QLatin1Char('*')) {
                blockComment = true;
                i += 2;
                continue;
            }
            if (line.mid(i, delimiter.size()) == delimiter) {
                if (!current.trimmed().isEmpty())
                    out << current.trimmed();
                current.clear();
                i += delimiter.size();
                continue;
            }
            current += c;
            ++i;
        }
        current += QLatin1Char('\n');
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

void runScript(Connection& connection, const QString& script)
{
    connection.finishAhead();
    connection.sendPendingStart();
    for (const QString& statement : splitScript(script)) {
        MYSQL* h = connection.handle();
        const QByteArray text = statement.toUtf8();
        if (mysql_real_query(h, text.constData(), text.size()) != 0)
            connection.raise();
        for (;;) {
            if (MYSQL_RES* r = mysql_store_result(h))
                mysql_free_result(r);
            else if (mysql_field_count(h) != 0)
                connection.raise();
            const int more = mysql_next_result(h);
            if (more == -1)
                break;
            if (more > 0)
                connection.raise();
        }
    }
}

} // namespace vdb
