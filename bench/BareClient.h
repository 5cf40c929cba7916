// What the benches compare the program with: a plain client-library
// connection, opened once and kept open as a program keeps its own, running
// the same statement and reading every column of every row, or sending a
// save's statements one by one; and the timing of two runs taken in turns (so
// that a busy machine weighs on both alike), reported as medians, and for
// the saves as the median and spread of each round's own ratio.
#pragma once

#include "platform/db/Tls.h"
#include "support/TestDb.h"

#include <mysql.h>

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

// Whole ten-thousandths of a decimal text, the four decimals amounts keep.
inline qint64 minorOf(const char* a)
{
    if (!a)
        return 0;
    const bool neg = *a == '-';
    if (neg)
        ++a;
    qint64 whole = 0, frac = 0;
    int places = 0;
    while (*a >= '0' && *a <= '9')
        whole = whole * 10 + (*a++ - '0');
    if (*a == '.')
        for (++a; *a >= '0' && *a <= '9' && places < 4; ++a, ++places)
            frac = frac * 10 + (*a - '0');
    while (places++ < 4)
        frac *= 10;
    return neg ? -(whole * 10000 + frac) : whole * 10000 + frac;
}

// A plain connection to `database` on the test server, as the program
// opens its own: over TCP encrypted and verifying the server against the
// same authority (the server refuses the account in clear, and a bare side
// in clear would not pay for the encryption the program pays for). Ends the
// process when it cannot connect.
inline MYSQL* bareConnect(const QString& database)
{
    const vtest::ServerInfo s = vtest::server();
    MYSQL* h = mysql_init(nullptr);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray ca = QFile::encodeName(vdb::certificateAuthorityFile());
    if (s.host != QLatin1String("localhost") && !ca.isEmpty()) {
        mysql_options(h, MYSQL_OPT_SSL_CA, ca.constData());
        const my_bool yes = 1;
        mysql_options(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
        mysql_options(h, MYSQL_OPT_SSL_ENFORCE, &yes);
    }
    if (!mysql_real_connect(h, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                            s.password.toUtf8().constData(), database.toUtf8().constData(), unsigned(s.port), nullptr,
                            0)) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        std::exit(1);
    }
    // The transactions at the isolation level the program's own sessions
    // set when they connect (platform/db/Db.cpp).
    if (mysql_query(h, "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED") != 0) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        std::exit(1);
    }
    return h;
}

// A statement of a plain client refused by a deadlock (1213) or a lock
// wait that lasted too long (1205): its save is not made.
struct Conflict {
    unsigned code;
};

class BareClient {
public:
    explicit BareClient(const QString& database) : h_(bareConnect(database)), owned_(true) {}
    // A plain client over the session `c` holds open (opening it if it is
    // closed), for a bench whose two sides must be served by the same server
    // thread: the server runs each connection on a thread of its own, which
    // stays on one processor for the run, and the processors of a shared
    // machine do not all run at one speed. The session is left open.
    explicit BareClient(vdb::Connection& c) : h_(c.handle()), owned_(false) {}
    ~BareClient()
    {
        if (owned_)
            mysql_close(h_);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    struct Read {
        qint64 rows = 0, chars = 0;
        qint64 sum[2] = {0, 0};  // of the two columns asked for, exactly
        qint64 last = 0;         // the third column asked for, in the last row
    };
    // Runs `sql` and reads every column of every row into a value, as a
    // program would: texts as strings, the amount columns `a`, `b` and `c`
    // (-1: none) as exact decimals.
    Read read(const QByteArray& sql, int a = -1, int b = -1, int c = -1)
    {
        Read t;
        if (mysql_real_query(h_, sql.constData(), sql.size()))
            fail();
        MYSQL_RES* r = mysql_store_result(h_);
        if (!r)
            fail();
        const unsigned n = mysql_num_fields(r);
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            unsigned long* len = mysql_fetch_lengths(r);
            for (unsigned i = 0; i < n; ++i)
                if (row[i])
                    t.chars += QString::fromUtf8(row[i], qsizetype(len[i])).size();
            if (a >= 0)
                t.sum[0] += minorOf(row[a]);
            if (b >= 0)
                t.sum[1] += minorOf(row[b]);
            if (c >= 0)
                t.last = minorOf(row[c]);
            ++t.rows;
        }
        mysql_free_result(r);
        return t;
    }

    // Runs `sql` and hands each row with its lengths to `f`; `streamed`
    // hands over each row as it arrives, while the server still sends the
    // rest, instead of after the whole result has come (the faster way to a
    // long result that is read once, front to back).
    template <class F>
    void each(const QByteArray& sql, F f, bool streamed = false)
    {
        if (mysql_real_query(h_, sql.constData(), sql.size()))
            fail();
        MYSQL_RES* r = streamed ? mysql_use_result(h_) : mysql_store_result(h_);
        if (!r)
            fail();
        while (MYSQL_ROW row = mysql_fetch_row(r))
            f(row, static_cast<const unsigned long*>(mysql_fetch_lengths(r)));
        if (streamed && mysql_errno(h_))
            fail();
        mysql_free_result(r);
    }
    // Runs `sql` and lets go of whatever it answers.
    void run(const QByteArray& sql)
    {
        if (mysql_real_query(h_, sql.constData(), sql.size()))
            fail();
        do {
            if (MYSQL_RES* r = mysql_store_result(h_))
                mysql_free_result(r);
        } while (mysql_next_result(h_) == 0);
    }
    void run(const QString& sql) { run(sql.toUtf8()); }
    // Runs `sql` and lets go of whatever it answers; the server's error code
    // when it fails (0: none), for a caller that retries a conflict.
    // The server's text of the last error.
    const char* lastError() const { return mysql_error(h_); }
    unsigned tryRun(const QByteArray& sql)
    {
        if (mysql_real_query(h_, sql.constData(), sql.size()))
            return mysql_errno(h_);
        do {
            if (MYSQL_RES* r = mysql_store_result(h_))
                mysql_free_result(r);
            else if (mysql_field_count(h_) != 0)
                return mysql_errno(h_);
        } while (mysql_next_result(h_) == 0);
        return mysql_errno(h_);
    }
    // The key the last insert gave, or the value of LAST_INSERT_ID(expr).
    qint64 insertId() const { return qint64(mysql_insert_id(h_)); }
    // The first column of the first row of `sql`, as a number.
    qint64 value(const QString& sql)
    {
        const QByteArray b = sql.toUtf8();
        if (mysql_real_query(h_, b.constData(), b.size()))
            fail();
        MYSQL_RES* r = mysql_store_result(h_);
        if (!r)
            fail();
        MYSQL_ROW row = mysql_fetch_row(r);
        const qint64 v = row && row[0] ? QByteArray(row[0]).toLongLong() : 0;
        mysql_free_result(r);
        return v;
    }

private:
    [[noreturn]] void fail()
    {
        const unsigned code = mysql_errno(h_);
        // A save that met another in a deadlock, or waited too long for its
        // rows, is one that failed: its caller rolls it back and goes on.
        if (code == 1213 || code == 1205)
            throw Conflict{code};
        std::fprintf(stderr, "%s\n", mysql_error(h_));
        std::exit(1);
    }
    MYSQL* h_;
    bool owned_;
};

inline double timeOf(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed());
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The medians of `rounds` runs of each, taken in turns.
inline std::pair<double, double> inTurns(int rounds, const std::function<void()>& a, const std::function<void()>& b)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < rounds; ++i) {
        ta.push_back(timeOf(a));
        tb.push_back(timeOf(b));
    }
    return {median(ta), median(tb)};
}

// ---------------------------------------------------------------- counter rows

inline QString six(qint64 n) { return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }

// A save sent as a plain client sends it at its fastest: one compound
// statement, one round trip, its numbers drawn into session variables that
// its later statements name, by the company's routines the program calls
// (each counter row stepped and held to the commit, then the largest number
// the table already keeps read with a lock and stepped over).
class BareBlock {
public:
    BareBlock& add(const QString& statement)
    {
        sql_ += statement + QStringLiteral(";\n");
        return *this;
    }
    QString text() const { return QStringLiteral("BEGIN NOT ATOMIC ") + sql_ + QStringLiteral("END"); }
    void send(BareClient& b) const { b.run(text()); }

private:
    QString sql_;
};
// The six digits of a number in a session variable, as the program prints it.
inline QString sixOf(const QString& var) { return QStringLiteral("LPAD(%1, GREATEST(6, CHAR_LENGTH(%1)), '0')").arg(var); }

// ---------------------------------------------------------------- paired rounds

// The rounds of a save bench: the first argument when it is a number, else
// VANTORO_BENCH_ROUNDS, else `fallback` (a quick run: `Bench 5`).
inline int roundsFrom(int argc, char** argv, int fallback)
{
    if (argc > 1 && std::atoi(argv[1]) > 0)
        return std::atoi(argv[1]);
    if (const char* e = std::getenv("VANTORO_BENCH_ROUNDS"); e && std::atoi(e) > 0)
        return std::atoi(e);
    return fallback;
}

// The value below which a share `p` (0..1) of `v` lies.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::size_t(p * double(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// The times of rounds run in turns (ms) and each round's own ratio.
struct Paired {
    std::vector<double> program, bare, ratio;
};

// One warming round, then `rounds` rounds each running the program's save
// and then the bare client's, timed apart; `round` counts from 0 (the warming
// round) up.
// `before`, untimed, readies each round's program save (what a form has
// done before its save button is pressed).
inline Paired inTurnsPaired(int rounds, const std::function<void(int round)>& program,
                            const std::function<void(int round)>& bare,
                            const std::function<void(int round)>& before = {})
{
    Paired p;
    for (int i = 0; i <= rounds; ++i) {
        if (before)
            before(i);
        const double a = timeOf([&] { program(i); }) / 1e6;
        const double b = timeOf([&] { bare(i); }) / 1e6;
        if (i == 0)
            continue;
        p.program.push_back(a);
        p.bare.push_back(b);
        p.ratio.push_back(a / b);
    }
    return p;
}

// "payment save: program 0.79 ms (p10 …, p90 …), bare 0.49 ms (…); paired
// ratio 1.60 (p10 1.41, p90 1.90; min 1.20, max 2.90) over 200 rounds
// (target <= 1.5)"; no target when `target` is 0.
inline void printPaired(const char* what, const Paired& p, double target = 1.5)
{
    std::printf("%s: program %.3f ms (p10 %.3f, p90 %.3f), bare %.3f ms (p10 %.3f, p90 %.3f); paired ratio %.2f "
                "(p10 %.2f, p90 %.2f; min %.2f, max %.2f) over %d rounds",
                what, percentile(p.program, 0.5), percentile(p.program, 0.1), percentile(p.program, 0.9),
                percentile(p.bare, 0.5), percentile(p.bare, 0.1), percentile(p.bare, 0.9), percentile(p.ratio, 0.5),
                percentile(p.ratio, 0.1), percentile(p.ratio, 0.9), percentile(p.ratio, 0.0),
                percentile(p.ratio, 1.0), int(p.ratio.size()));
    if (target > 0)
        std::printf(" (target <= %.1f)", target);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace bench
