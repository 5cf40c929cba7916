// Fetching 100,000 rows through the database layer against a bare client
// library loop on the same query, both on connections opened once, rounds
// taken in turns. Prints both medians and their ratio (target: at most 1.15).
#include "BareClient.h"
#include "support/TestDb.h"

#include <mysql.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const char* kQuery = "select id, name, amount, xdate from benchrows order by id";

struct Totals {
    qint64 ids = 0;
    qint64 minor = 0;
    qint64 chars = 0;
    qint64 days = 0;
};

Totals viaLayer(vdb::Connection& c)
{
    Totals t;
    vdb::Query q(c);
    q.add(QString::fromLatin1(kQuery));
    q.open();
    const int id = q.fieldIndex("id"), name = q.fieldIndex("name"), amount = q.fieldIndex("amount"),
              xdate = q.fieldIndex("xdate");
    while (!q.eof()) {
        t.ids += q.field(id).asInt64();
        t.chars += q.field(name).asString().size();
        t.minor += q.field(amount).asMinor(3);
        t.days += q.field(xdate).asDate().day();
        q.next();
    }
    return t;
}

// The same loop on a bare client connection that stays open, as the
// layer's own does.
Totals bare(MYSQL* h)
{
    Totals t;
    mysql_query(h, kQuery);
    MYSQL_RES* r = mysql_store_result(h);
    while (MYSQL_ROW row = mysql_fetch_row(r)) {
        unsigned long* len = mysql_fetch_lengths(r);
        t.ids += std::strtoll(row[0], nullptr, 10);
        t.chars += QString::fromUtf8(row[1], qsizetype(len[1])).size();
        // The same exact decimal reading as the layer's, done by hand.
        const char* a = row[2];
        bool neg = *a == '-';
        if (neg)
            ++a;
        qint64 whole = 0, frac = 0;
        while (*a >= '0' && *a <= '9')
            whole = whole * 10 + (*a++ - '0');
        if (*a == '.')
            for (++a; *a >= '0' && *a <= '9'; ++a)
                frac = frac * 10 + (*a - '0');
        t.minor += neg ? -(whole * 1000 + frac) : whole * 1000 + frac;
        const char* d = row[3];
        t.days += QDate((d[0] - '0') * 1000 + (d[1] - '0') * 100 + (d[2] - '0') * 10 + (d[3] - '0'),
                        (d[5] - '0') * 10 + (d[6] - '0'), (d[8] - '0') * 10 + (d[9] - '0'))
                      .day();
    }
    mysql_free_result(r);
    return t;
}

} // namespace

int main()
{
    vtest::TempDatabase db(vtest::TempDatabase::Empty, QStringLiteral("bench"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    c.execute("create table benchrows (id int not null primary key, name varchar(60),"
              " amount decimal(18,3), xdate date)");
    c.execute("insert into benchrows select seq, concat('عميل رقم ', seq), seq * 1.125,"
              " date_add('2025-01-01', interval seq mod 365 day) from seq_1_to_100000");

    MYSQL* h = bench::bareConnect(db.name());
    Totals a, b;
    // Rounds in turns on two open connections; medians of seven.
    const auto [layer, bareTime] = bench::inTurns(7, [&] { a = viaLayer(c); }, [&] { b = bare(h); });
    mysql_close(h);
    if (a.ids != b.ids || a.minor != b.minor || a.chars != b.chars || a.days != b.days) {
        std::fprintf(stderr, "the two loops read different values\n");
        return 1;
    }
    std::printf("100000 rows: bare client %.1f ms, layer %.1f ms, ratio %.3f (target <= 1.15)\n", bareTime / 1e6,
                layer / 1e6, layer / bareTime);
    return 0;
}
