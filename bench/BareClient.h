// What the benches compare the program with: a plain client-library
// connection, opened once and kept open as a program keeps its own, running
// the same statement and reading every column of every row; and the
// timing of two runs taken in turns (so that a busy machine weighs on both
// alike), reported as medians.
#pragma once

#include "support/TestDb.h"

#include <mysql.h>

#include <QElapsedTimer>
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

class BareClient {
public:
    explicit BareClient(const QString& database)
    {
        const vtest::ServerInfo s = vtest::server();
        h_ = mysql_init(nullptr);
        mysql_options(h_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        if (!mysql_real_connect(h_, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                                s.password.toUtf8().constData(), database.toUtf8().constData(), unsigned(s.port),
                                nullptr, 0))
            fail();
    }
    ~BareClient() { mysql_close(h_); }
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

private:
    [[noreturn]] void fail()
    {
        std::fprintf(stderr, "%s\n", mysql_error(h_));
        std::exit(1);
    }
    MYSQL* h_;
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

} // namespace bench
