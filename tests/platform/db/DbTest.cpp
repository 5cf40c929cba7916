#include "platform/db/StatementTap.h"
#include "support/CommitHook.h"
#include "support/FormTesting.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

using vtest::TempDatabase;

namespace {

class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new TempDatabase(TempDatabase::Company); }
    static void TearDownTestSuite() { delete db; db = nullptr; }
    void SetUp() override
    {
        vtest::configure(conn, db->name());
        conn.execute("CREATE TABLE IF NOT EXISTS rt (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,"
                     " t VARCHAR(200) NULL, b BLOB NULL, d DATE NULL, dt DATETIME NULL,"
                     " amt DECIMAL(18,3) NULL, n INT NULL)");
        db->reset();
    }
    static TempDatabase* db;
    vdb::Connection conn;
};
TempDatabase* DbTest::db = nullptr;

// The value in column `column` of the first row `sql` reads on `c`.
qint64 firstValue(vdb::Connection& c, const QString& sql, int column = 0)
{
    vdb::Query q(c);
    q.setSql(sql);
    q.open();
    return q.field(column).asInt64();
}

TEST_F(DbTest, ValuesRoundTripExactly)
{
    const QString arabic = QString::fromUtf8("شركة الأمل للسياحة 'والسفر' \\ \"نقل\"");
    QString withNul = QStringLiteral("a");
    withNul += QChar(0);
    withNul += QStringLiteral("b");
    const QByteArray bytes("\x00\x01'\\\xff\"", 6);
    const QDate d(2025, 3, 15);
    const QDateTime dt(QDate(2024, 12, 31), QTime(23, 59, 58));

    vdb::Query q(conn);
    q.add("insert into rt (t, b, d, dt, amt, n) values (:x1, :x2, :x3, :x4, :x5, :x6)");
    q.bind("x1", arabic).bind("x2", bytes).bind("x3", d).bind("x4", dt).bind("x5", "1234567.895")
        .bind("X6", QVariant(QMetaType::fromType<int>()));
    EXPECT_EQ(q.exec(), 1u);
    const quint64 id1 = q.lastInsertId();
    q.clear();
    q.add("insert into rt (t, amt) values (:x1, :x2)").bind("x1", withNul).bind("x2", -0.125);
    q.exec();

    q.clear();
    q.add("select * from rt where id = :id").bind("id", id1);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field("t").asString(), arabic);
    EXPECT_EQ(q.field("B").asBytes(), bytes);
    EXPECT_EQ(q.field("d").asDate(), d);
    EXPECT_EQ(q.field("dt").asDateTime(), dt);
    EXPECT_EQ(q.field("amt").asString(), "1234567.895");
    EXPECT_EQ(q.field("amt").asMinor(3), 1234567895);
    EXPECT_EQ(q.field("amt").asMinor(2), 123456790); // .895 rounds half up to .90
    EXPECT_TRUE(q.field("n").isNull());
    EXPECT_EQ(q.field("n").asInteger(), 0);
    EXPECT_EQ(q.field("n").asString(), "");

    q.clear();
    q.add("select t, amt from rt where id <> :id").bind("id", id1);
    q.open();
    EXPECT_EQ(q.field("t").asString(), withNul);
    EXPECT_EQ(q.field("amt").asMinor(3), -125);
    EXPECT_EQ(q.field("amt").asMinor(2), -13);
}

TEST_F(DbTest, ParametersAreNeverPastedIntoLiteralsOrComments)
{
    vdb::Query q(conn);
    q.add("select ':x1' as a, :x1 as b -- :x2 is not a parameter here");
    q.bind("x1", "it's");
    q.open();
    EXPECT_EQ(q.field("a").asString(), ":x1");
    EXPECT_EQ(q.field("b").asString(), "it's");

    vdb::Query bad(conn);
    bad.add("select :missing");
    EXPECT_THROW(bad.open(), vdb::DbError);

    // An injection attempt stays one value.
    vdb::Query inj(conn);
    inj.add("select count(*) as c from rt where t = :x1").bind("x1", "x' or '1'='1");
    inj.open();
    EXPECT_EQ(inj.field("c").asInteger(), 0);
}

// Many parameters: each found by its name whatever its case, a second bind
// of a name replaces the value, and a multi-row insert of the builder writes
// every row with its own values.
TEST_F(DbTest, ThousandsOfParametersBindByNameAndInsertInOneStatement)
{
    vdb::Insert ins(QStringLiteral("rt"));
    for (int k = 0; k < 700; ++k) {
        ins.row();
        ins.set(QStringLiteral("t"), QStringLiteral("سطر %1 'x'").arg(k)).set(QStringLiteral("N"), k)
            .set(QStringLiteral("amt"), QStringLiteral("%1.125").arg(k));
    }
    EXPECT_EQ(ins.exec(conn), 700u);
    vdb::Query q(conn);
    q.add("select count(*), sum(n), sum(amt), min(t), max(length(t)) from rt where n <> :Skip and t like :like");
    q.bind("skip", 1).bind("SKIP", -1).bind("Like", QStringLiteral("سطر %"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 700);
    EXPECT_EQ(q.field(1).asInt64(), 699 * 700 / 2);
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("244737.500"));
    EXPECT_EQ(q.field(3).asString(), QStringLiteral("سطر 0 'x'"));
}

// Parameters past the few looked through are found by a table: any case,
// a second bind replacing the first, before and after the table is made.
TEST_F(DbTest, ManyParametersAreFoundByNameWhateverTheirCase)
{
    vdb::Query q(conn);
    QStringList sum;
    for (int k = 0; k < 20; ++k) {
        sum << QStringLiteral(":P%1").arg(k);
        q.bind(QStringLiteral("p%1").arg(k), k);
    }
    q.bind(QStringLiteral("P3"), 100).bind(QStringLiteral("p19"), 1000);
    q.setSql(QStringLiteral("select ") + sum.join(QStringLiteral(" + ")));
    q.open();
    EXPECT_EQ(q.field(0).asInt64(), 190 - 3 + 100 - 19 + 1000);
}

// A value written into a statement as its literal (quote, literal) reads
// back as it was, whatever it holds; a value that has none is refused.
TEST_F(DbTest, LiteralsReadBackAsTheValuesTheyWrite)
{
    const QString plain = QStringLiteral("الخزينة الرئيسية");
    const QString awkward = QString::fromUtf8("it's \\ \"نقل\"\n") + QChar(0) + QChar(0x1a);
    const struct {
        QVariant value;
        QString expected;
    } cases[] = {
        {plain, plain},
        {awkward, awkward},
        {QDate(2025, 3, 9), QStringLiteral("2025-03-09")},
        {QTime(7, 5, 3), QStringLiteral("07:05:03")},
        {QVariant(-42LL), QStringLiteral("-42")},
        {QVariant(QMetaType::fromType<QString>()), QString()},
    };
    for (const auto& c : cases) {
        vdb::Query q(conn);
        q.setExpandedSql(QStringLiteral("select ") + conn.literal(c.value));
        q.open();
        EXPECT_EQ(q.field(0).isNull(), c.value.isNull()) << qPrintable(c.expected);
        EXPECT_EQ(q.field(0).asString(), c.expected);
    }
    for (const QString& text : {plain, awkward, QString()}) {
        vdb::Query q(conn);
        q.setExpandedSql(QStringLiteral("select ") + conn.quote(text));
        q.open();
        EXPECT_EQ(q.field(0).asString(), text);
    }
    EXPECT_THROW(conn.literal(QVariant()), std::invalid_argument);
}

// The columns of an insert are told apart without regard to case, and
// every row sets the first row's columns in their order.
TEST(DbInsert, ColumnsAreCheckedWhateverTheirCase)
{
    vdb::Insert twice(QStringLiteral("rt"));
    twice.set(QStringLiteral("amt"), 1).set(QStringLiteral("t"), 2);
    EXPECT_THROW(twice.set(QStringLiteral("AMT"), 3), std::logic_error);

    vdb::Insert rows(QStringLiteral("rt"));
    rows.set(QStringLiteral("amt"), 1).set(QStringLiteral("t"), QStringLiteral("a"));
    rows.row();
    rows.set(QStringLiteral("AMT"), 2);
    EXPECT_THROW(rows.set(QStringLiteral("n"), 3), std::logic_error);
    EXPECT_NO_THROW(rows.set(QStringLiteral("T"), QStringLiteral("b")));
    EXPECT_THROW(rows.replace(QStringLiteral("ant"), 5), std::logic_error);
    EXPECT_NO_THROW(rows.replace(QStringLiteral("Amt"), 5));
}

// A variable of the compound statement an insert is sent in: written by
// its name there, never sent on its own, and only a plain name.
TEST_F(DbTest, AnInsertNamingAVariableGoesInsideItsStatement)
{
    vdb::Insert ins(QStringLiteral("rt"));
    ins.set(QStringLiteral("t"), QStringLiteral("drawn")).set(QStringLiteral("n"), QVariant::fromValue(vdb::Variable{"vNo"}));
    EXPECT_THROW(ins.exec(conn), std::logic_error);
    vdb::Query q(conn);
    q.setExpandedSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE vNo INT DEFAULT 77; ") + ins.expandedSql(conn) +
                     QStringLiteral("; END"));
    q.exec();
    EXPECT_EQ(vtest::value(db->name(), "select n from rt where t = 'drawn'").toInt(), 77);
    vdb::Insert bad(QStringLiteral("rt"));
    EXPECT_THROW(bad.set(QStringLiteral("n"), QVariant::fromValue(vdb::Variable{"1); DROP TABLE rt; --"})),
                 std::invalid_argument);

    // A number drawn later, put on every row of rows built before it.
    vdb::Insert two(QStringLiteral("rt"));
    for (const char* t : {"later1", "later2"})
        two.row().set(QStringLiteral("t"), QString::fromLatin1(t)).set(QStringLiteral("n"), 0);
    two.replace(QStringLiteral("N"), QVariant::fromValue(vdb::Variable{"vNo"}));
    EXPECT_THROW(two.replace(QStringLiteral("nothere"), 1), std::logic_error);
    EXPECT_THROW(two.replace(QStringLiteral("n"), QVariant::fromValue(vdb::Variable{"v; x"})), std::invalid_argument);
    q.setExpandedSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE vNo INT DEFAULT 78; ") + two.expandedSql(conn) +
                     QStringLiteral("; END"));
    q.exec();
    EXPECT_EQ(vtest::value(db->name(), "select group_concat(n order by t) from rt where t like 'later%'").toString(),
              QStringLiteral("78,78"));

    // Rows built one by one, sent as one statement in their order; rows of
    // other columns are refused.
    vdb::Insert joined(QStringLiteral("rt"));
    for (int k = 1; k <= 3; ++k)
        joined.append(vdb::Insert(QStringLiteral("rt")).set(QStringLiteral("t"), QStringLiteral("joined")).set(QStringLiteral("n"), k));
    EXPECT_EQ(joined.rows(), 3);
    EXPECT_THROW(joined.append(vdb::Insert(QStringLiteral("rt")).set(QStringLiteral("n"), 4)), std::logic_error);
    EXPECT_THROW(joined.append(vdb::Insert(QStringLiteral("savetokens")).set(QStringLiteral("t"), QStringLiteral("x")).set(QStringLiteral("n"), 4)),
                 std::logic_error);
    EXPECT_EQ(joined.exec(conn), 3u);
    EXPECT_EQ(vtest::value(db->name(), "select group_concat(n order by id) from rt where t = 'joined'").toString(),
              QStringLiteral("1,2,3"));
}

TEST_F(DbTest, NavigationOverRows)
{
    vdb::Query ins(conn);
    for (int i = 1; i <= 3; ++i) {
        ins.clear();
        ins.add("insert into rt (n) values (:n)").bind("n", i);
        ins.exec();
    }
    vdb::Query q(conn);
    q.add("select n from rt order by n");
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    int sum = 0;
    while (!q.eof()) {
        sum += q.field("n").asInteger();
        q.next();
    }
    EXPECT_EQ(sum, 6);
    q.first();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_THROW(q.field("nosuch"), vdb::DbError);
}

// A streamed read gives its rows in order with their values, NULLs
// included; left before its end, the connection runs the next statement;
// inside a transaction waiting to start it is still one read.
TEST_F(DbTest, AStreamedReadGivesEveryRowAndLeavesTheConnectionUsable)
{
    for (int i = 1; i <= 5; ++i)
        conn.execute(QStringLiteral("insert into rt (n, t) values (%1, %2)")
                         .arg(i)
                         .arg(i == 3 ? QStringLiteral("NULL") : QStringLiteral("'r%1'").arg(i)));
    vdb::Query q(conn);
    q.add("select n, t from rt order by n");
    q.openStreamed();
    QStringList seen;
    for (; !q.eof(); q.next())
        seen << QStringLiteral("%1:%2:%3").arg(q.field(0).asInteger()).arg(q.field(1).asString()).arg(q.field(1).isNull());
    EXPECT_EQ(seen, (QStringList{"1:r1:0", "2:r2:0", "3::1", "4:r4:0", "5:r5:0"}));

    vdb::Query part(conn);
    part.add("select n from rt order by n");
    part.openStreamed();
    ASSERT_FALSE(part.eof());
    EXPECT_EQ(part.field(0).asInteger(), 1);
    part.close();
    EXPECT_EQ(firstValue(conn, QStringLiteral("select count(*) from rt")), 5);

    vdb::runInTransaction(conn, [&] {
        vdb::Query t(conn);
        t.add("select sum(n) from rt");
        t.openStreamed();
        EXPECT_EQ(t.field(0).asInteger(), 15);
        conn.execute("insert into rt (n) values (6)");
        return 0;
    });
    EXPECT_EQ(firstValue(conn, QStringLiteral("select count(*) from rt")), 6);
}

TEST_F(DbTest, FailingStatementRollsBackAndConnectionStaysUsable)
{
    EXPECT_THROW(vdb::runInTransaction(conn, [&] {
                     conn.execute("insert into rt (n) values (1)");
                     conn.execute("insert into no_such_table values (1)");
                 }),
                 vdb::DbError);
    EXPECT_FALSE(conn.inTransaction());
    vdb::Query q(conn);
    q.add("select count(*) as c from rt");
    q.open();
    EXPECT_EQ(q.field("c").asInteger(), 0);

    try {
        conn.execute("select * from no_such_table");
        FAIL();
    } catch (const vdb::DbError& e) {
        EXPECT_EQ(e.code(), 1146u);
        EXPECT_TRUE(e.message().contains("no_such_table"));
    }
}

// A connection closed since its last use (the server's idle limit, a
// lost network) opens again on the transaction's first statement: the work
// is still one transaction, and a failure takes all of it back.
TEST_F(DbTest, ATransactionStartedOnAClosedConnectionStaysOneTransaction)
{
    conn.close();
    conn.startTransaction();
    conn.execute("insert into rt (n) values (3)");
    EXPECT_TRUE(conn.inTransaction());
    conn.rollback();
    conn.close();
    EXPECT_THROW(vdb::runInTransaction(conn, [&] {
                     conn.execute("insert into rt (n) values (1)");
                     EXPECT_TRUE(conn.inTransaction());
                     // A nested unit of work joins the open transaction
                     // instead of committing the first insert.
                     vdb::runInTransaction(conn, [&] { conn.execute("insert into rt (n) values (2)"); });
                     conn.execute("insert into no_such_table values (1)");
                 }),
                 vdb::DbError);
    EXPECT_FALSE(conn.inTransaction());
    vdb::Query q(conn);
    q.add("select count(*) as c from rt");
    q.open();
    EXPECT_EQ(q.field("c").asInteger(), 0);
}

TEST_F(DbTest, DeadlockedWorkIsRetriedWhole)
{
    conn.execute("insert into rt (id, n) values (1, 0), (2, 0)");
    std::latch bothLocked(2);
    std::atomic<int> attempts{0};
    auto worker = [&](int first, int second) {
        vdb::Connection c;
        vtest::configure(c, db->name());
        int mine = 0;
        vdb::runInTransaction(c, [&] {
            ++attempts;
            vdb::Query q(c);
            q.add("update rt set n = n + 1 where id = :id").bind("id", first);
            q.exec();
            if (mine++ == 0)
                bothLocked.arrive_and_wait();
            q.clear();
            q.add("update rt set n = n + 1 where id = :id").bind("id", second);
            q.exec();
        });
    };
    std::thread a(worker, 1, 2), b(worker, 2, 1);
    a.join();
    b.join();
    EXPECT_GE(attempts.load(), 3); // one of the two ran again
    vdb::Query q(conn);
    q.add("select sum(n) as s from rt");
    q.open();
    EXPECT_EQ(q.field("s").asInteger(), 4); // each worker's two updates, once
}

TEST_F(DbTest, GenUsnFromTwoConnectionsNeverRepeats)
{
    std::mutex m;
    QList<qint64> all;
    auto draw = [&] {
        vdb::Connection c;
        vtest::configure(c, db->name());
        vdb::Query q(c);
        QList<qint64> mine;
        for (int i = 0; i < 200; ++i) {
            q.clear();
            q.add("CALL spGetGenUSN(:p1,@pusn)").bind("p1", 1);
            q.open();
            mine << q.field("@pusn").asInt64();
        }
        std::lock_guard<std::mutex> g(m);
        all << mine;
    };
    std::thread a(draw), b(draw), c(draw);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(all.size(), 600);
    EXPECT_EQ(QSet<qint64>(all.begin(), all.end()).size(), 600);

    vdb::StoredProc sp(conn);
    sp.procName = "spGetGenUSN";
    sp.in("p1", 4).out("pusn");
    sp.execProc();
    EXPECT_EQ(sp.outValue("pusn").toLongLong(), 601);
}

TEST_F(DbTest, InvoiceNumbersRunPerTypeAndYear)
{
    auto next = [&](const char* type, int year) {
        vdb::Query q(conn);
        q.add("CALL spInvNo(:pInvType, :pInvYear)").bind("pInvType", type).bind("pInvYear", year);
        q.open();
        return q.field("InvNo").asInteger();
    };
    EXPECT_EQ(next("Inv", 2025), 1);
    EXPECT_EQ(next("Inv", 2025), 2);
    EXPECT_EQ(next("CRN", 2025), 1);
    EXPECT_EQ(next("Inv", 2026), 1);
    // The connection is in sync after a CALL: the next statement runs.
    EXPECT_NO_THROW(conn.execute("select 1"));
    EXPECT_NO_THROW(conn.execute("CALL DoIt()"));
}

TEST(DbScript, SplitsOnDelimiterLikeTheClient)
{
    const QStringList parts = vdb::splitScript(
        "-- a comment; with a semicolon\n"
        "create table a (x varchar(5) default ';');\n"
        "DELIMITER $$\n"
        "create procedure p() begin select 1; select 2; end$$\n"
        "DELIMITER ;\n"
        "/* block; */ insert into a values ('it''s;');\n");
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[1].contains("select 1; select 2;"));
    EXPECT_EQ(parts[2], "insert into a values ('it''s;')");
}

TEST(DbNames, OnlyPlainNamesMayBePasted)
{
    EXPECT_TRUE(vdb::isSafeName("tempinv01"));
    EXPECT_TRUE(vdb::isSafeName("qorvantoro25"));
    for (const char* bad : {"", "a b", "x;drop", "a`b", "t-1", "ta'"}) {
        EXPECT_FALSE(vdb::isSafeName(bad)) << bad;
    }
}

} // namespace

// ---------------------------------------------------------------- frozen server

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace {

// A TCP relay in front of the test server that can stop passing bytes, the
// way a frozen server (or a dead network) looks to the program.
class FreezableRelay {
public:
    // `opensAfter`: the port refuses connections that long before it
    // listens, as a server that is restarting does.
    FreezableRelay(const QString& host, int port, std::chrono::milliseconds opensAfter = {})
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        if (opensAfter.count() == 0)
            ::listen(listen_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, host, port, opensAfter] {
            if (opensAfter.count() > 0) {
                std::this_thread::sleep_for(opensAfter);
                ::listen(listen_, 4);
            }
            run(host, port);
        });
    }
    ~FreezableRelay()
    {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    int port() const { return port_; }
    void freeze(bool on) { frozen_ = on; }
    // True once the relay has closed its side towards the server.
    bool serverSideClosed() const { return serverClosed_; }

private:
    void run(const QString& host, int port)
    {
        pollfd l{listen_, POLLIN, 0};
        while (!stop_ && ::poll(&l, 1, 50) == 0) {
        }
        if (stop_)
            return;
        const int client = ::accept(listen_, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        ::inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr);
        ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
        char buf[16384];
        bool open = true;
        while (!stop_ && open) {
            if (frozen_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            for (int i = 0; i < 2 && open; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n <= 0)
                    open = false;
                else if (::write(i == 0 ? server : client, buf, size_t(n)) != n)
                    open = false;
            }
        }
        ::close(server);
        serverClosed_ = true;
        ::close(client);
    }

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false}, frozen_{false}, serverClosed_{false};
};

TEST_F(DbTest, FrozenServerGivesAClearErrorAndKeepsNothingHalfWritten)
{
    const vtest::ServerInfo s = vtest::server();
    FreezableRelay relay(s.host, s.port);
    vdb::Connection c;
    vtest::configure(c, db->name());
    c.port = relay.port();
    c.ioTimeout = 1;
    c.open();

    vdb::Transaction trx(c);
    c.execute("insert into rt (t) values ('first of two')");
    relay.freeze(true);
    const auto start = std::chrono::steady_clock::now();
    try {
        c.execute("insert into rt (t) values ('second of two')");
        FAIL() << "a frozen server must not let the call succeed";
    } catch (const vdb::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("لم يجب خلال 1 ثانية"))) << e.what();
    }
    // The call gave up after its timeout, not when the server came back.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(c.inTransaction());

    relay.freeze(false);
    for (int i = 0; i < 200 && !relay.serverSideClosed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(relay.serverSideClosed());
    // The server rolls back what the lost connection had not committed; a
    // reader on its own connection waits on the row's lock until it has.
    vdb::Transaction reader(conn);
    vdb::Query q(conn);
    q.add("select count(*) from rt for update");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

TEST_F(DbTest, EveryConnectionIsStrictWhateverTheServerDefault)
{
    vdb::Query q(conn);
    q.add("select @@session.sql_mode");
    q.open();
    const QString mode = q.field(0).asString();
    for (const char* m : {"STRICT_ALL_TABLES", "NO_ZERO_DATE", "NO_ZERO_IN_DATE", "ERROR_FOR_DIVISION_BY_ZERO"}) {
        EXPECT_TRUE(mode.contains(QLatin1String(m))) << m << " in " << mode.toStdString();
    }
    conn.execute("create temporary table shortt (s varchar(3) not null, d date null)");
    EXPECT_THROW(conn.execute("insert into shortt (s) values ('abcd')"), vdb::DbError);
    EXPECT_THROW(conn.execute("insert into shortt (s, d) values ('a', '0000-00-00')"), vdb::DbError);
}

// A locking read of a save holds the rows it finds and no gap; the test
// server logs nothing, so the statement-logging exception does not apply.
TEST_F(DbTest, EveryConnectionReadsCommittedWhateverTheServerDefault)
{
    vdb::Query q(conn);
    q.add("select @@session.tx_isolation");
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("READ-COMMITTED"));
}

// The guards gather the keys of the rows they lock into one list: a list of
// 300,000 keys (past the server's default length) comes back whole.
TEST_F(DbTest, AKeyListOfALargeSelectionComesBackWhole)
{
    vdb::Query q(conn);
    q.add("select json_valid(k), json_length(k) from (select json_arrayagg(seq order by seq) as k from seq_1_to_300000) l");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_EQ(q.field(1).asInteger(), 300000);
}

} // namespace

// ---------------------------------------------------------------- conflicts and lost commits

namespace {

// A connection lost while COMMIT was under way: the save's token tells
// whether the save was made, and the caller is told exactly that.
TEST_F(DbTest, ALostCommitIsReportedAsWhatReallyHappened)
{
    vdb::Connection c;
    vtest::configure(c, db->name());
    vtest::CommitHookReset reset;

    // The answer to COMMIT lost after the server committed: the save is
    // made, and its result comes back as if nothing had happened.
    vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
    const int result = vdb::runInTransaction(c, [&] {
        c.execute("insert into rt (t) values ('committed')");
        return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from rt where t = 'committed'").toInt(), 1);

    // Lost before COMMIT reached the server: nothing was saved, and the
    // error says so.
    vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return before; });
    try {
        vdb::runInTransaction(c, [&] { c.execute("insert into rt (t) values ('lost')"); });
        FAIL() << "a save that was not made must not look saved";
    } catch (const vdb::NotSavedError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("لم تحفظ العملية"))) << e.what();
    }
    vdb::setCommitFaultHook({});
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from rt where t = 'lost'").toInt(), 0);
    // Each committed save left its token.
    EXPECT_GE(vtest::value(db->name(), "select count(*) from savetokens").toInt(), 1);
}

// A work's last statement that commits the transaction itself: the rows are
// committed as it ends (another connection sees them before the work
// returns), no COMMIT follows, and a lost answer is resolved by the token as
// a lost COMMIT is. A work that has joined an outer transaction may not.
TEST_F(DbTest, ALastStatementThatCommitsEndsTheSave)
{
    vdb::Connection c;
    vtest::configure(c, db->name());
    vtest::CommitHookReset reset;
    auto committing = [&](const char* t) {
        vdb::Query q(c);
        q.setSql(QStringLiteral("BEGIN NOT ATOMIC INSERT INTO rt (t) VALUES ('%1'); SELECT LAST_INSERT_ID() AS id; "
                                "COMMIT; END")
                     .arg(QLatin1String(t)));
        const bool answered = q.openCommitting();
        return std::pair{answered, answered ? q.field(0).asInt64() : 0};
    };
    auto saved = [&](const char* t) {
        return vtest::value(db->name(), QStringLiteral("select count(*) from rt where t = '%1'").arg(QLatin1String(t)))
            .toInt();
    };

    const auto [answered, id] = vdb::runInTransaction(c, [&] {
        const auto r = committing("in one");
        EXPECT_EQ(saved("in one"), 1);  // committed before the work returns
        EXPECT_FALSE(c.mayCommitInStatement());
        return r;
    });
    EXPECT_TRUE(answered);
    EXPECT_GT(id, 0);
    EXPECT_FALSE(c.inTransaction());

    // Joined to an outer transaction, or with no transaction: refused, and
    // the outer transaction goes on to its own commit or rollback.
    EXPECT_THROW(committing("no transaction"), std::logic_error);
    vdb::runInTransaction(c, [&] {
        c.execute("insert into rt (t) values ('outer')");
        vdb::runInTransaction(c, [&] {
            EXPECT_FALSE(c.mayCommitInStatement());
            EXPECT_THROW(committing("joined"), std::logic_error);
        });
        EXPECT_TRUE(c.mayCommitInStatement());
    });
    EXPECT_EQ(saved("outer"), 1);
    EXPECT_EQ(saved("joined"), 0);

    // The answer lost after the server committed: saved, the caller is told
    // the answer was lost (and reads what it needs from the rows).
    vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
    const auto lostAfter = vdb::runInTransaction(c, [&] { return committing("answer lost"); });
    EXPECT_FALSE(lostAfter.first);
    EXPECT_EQ(saved("answer lost"), 1);

    // Lost before the statement reached the server: not saved, and said so.
    vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return before; });
    EXPECT_THROW(vdb::runInTransaction(c, [&] { committing("never sent"); }), vdb::NotSavedError);
    vdb::setCommitFaultHook({});
    EXPECT_EQ(saved("never sent"), 0);

    // A statement that fails before its COMMIT leaves nothing.
    EXPECT_THROW(vdb::runInTransaction(c,
                                       [&] {
                                           c.execute("insert into rt (t) values ('before failure')");
                                           vdb::Query q(c);
                                           q.setSql(QStringLiteral("BEGIN NOT ATOMIC SIGNAL SQLSTATE '45000' SET "
                                                                   "MESSAGE_TEXT = 'refused'; COMMIT; END"));
                                           q.openCommitting();
                                       }),
                 vdb::DbError);
    EXPECT_EQ(saved("before failure"), 0);
    // And the connection saves normally afterwards.
    vdb::runInTransaction(c, [&] { c.execute("insert into rt (t) values ('after')"); });
    EXPECT_EQ(saved("after"), 1);
}

// What a committing statement notes on the save's token (e.g. the number it
// drew) is handed back when its answer is lost; a database whose tokens keep
// no notes gets no statement for it, and its save commits apart.
TEST_F(DbTest, ACommittingStatementsNoteOutlivesALostAnswer)
{
    vdb::Connection c;
    vtest::configure(c, db->name());
    vtest::CommitHookReset reset;
    auto noting = [&](const char* t) {
        const QString note = c.takeSaveToken(QStringLiteral("vId"));
        EXPECT_TRUE(note.contains(QStringLiteral("vId")));
        EXPECT_TRUE(c.takeSaveToken().isEmpty());  // once
        vdb::Query q(c);
        q.setSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE vId BIGINT; INSERT INTO rt (t) VALUES ('%1'); "
                                "SET vId = LAST_INSERT_ID(); %2; SELECT vId; COMMIT; END")
                     .arg(QLatin1String(t), note));
        return q.openCommitting() ? q.field(0).asInt64() : -c.lostSaveNote().toLongLong();
    };
    auto idOf = [&](const char* t) {
        return vtest::value(db->name(), QStringLiteral("select id from rt where t = '%1'").arg(QLatin1String(t)))
            .toLongLong();
    };

    const qint64 answered = vdb::runInTransaction(c, [&] { return noting("answered"); });
    EXPECT_EQ(answered, idOf("answered"));
    EXPECT_TRUE(c.lostSaveNote().isEmpty());
    vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
    // Negative: read from the token after the answer was lost.
    const qint64 lost = vdb::runInTransaction(c, [&] { return noting("lost"); });
    vdb::setCommitFaultHook({});
    EXPECT_EQ(lost, -idOf("lost"));

    // A token written first, with the start, carries no note; a lost answer
    // still finds the save.
    vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
    const bool answeredFirst = vdb::runInTransaction(c, [&] {
        c.writeSaveTokenFirst();
        EXPECT_TRUE(c.takeSaveToken().isEmpty());
        vdb::Query q(c);
        q.setSql(QStringLiteral("BEGIN NOT ATOMIC INSERT INTO rt (t) VALUES ('token first'); COMMIT; END"));
        return q.openCommitting();
    });
    vdb::setCommitFaultHook({});
    EXPECT_FALSE(answeredFirst);
    EXPECT_TRUE(c.lostSaveNote().isEmpty());
    EXPECT_GT(idOf("token first"), 0);
    EXPECT_GT(idOf("lost"), idOf("answered"));

    // Only the work's own transaction has a token to take.
    EXPECT_TRUE(c.takeSaveToken().isEmpty());
    vdb::runInTransaction(c, [&] {
        vdb::runInTransaction(c, [&] { EXPECT_TRUE(c.takeSaveToken().isEmpty()); });
    });

    // A database made before tokens kept notes: the token goes without one.
    vtest::TokensWithoutNotes without(c);
    vdb::Connection old;
    vtest::configure(old, db->name());
    vdb::runInTransaction(old, [&] {
        EXPECT_FALSE(old.savesNotes());
        const QString token = old.takeSaveToken(QStringLiteral("1"));
        EXPECT_FALSE(token.isEmpty());
        EXPECT_FALSE(token.contains(QStringLiteral("note")));
        old.execute(token);
    });
}

TEST_F(DbTest, AReadSentAheadIsAnsweredWhateverTheConnectionSendsMeanwhile)
{
    vdb::Connection c;
    vtest::configure(c, db->name());
    c.execute("insert into rt (id, t) values (1, 'one'), (2, 'two')");
    auto count = [&] { return firstValue(c, QStringLiteral("SELECT COUNT(*) FROM rt")); };
    struct Case {
        const char* name;
        const char* read;
        std::function<void()> meanwhile;
        qint64 answer;       // the read's first value; -1: its error
        qint64 rowsAfter;    // in rt once the read is answered
    };
    const Case cases[] = {
        {"nothing", "SELECT COUNT(*) FROM rt", [] {}, 2, 2},
        // The server answers in the order the statements came: the read
        // counts the rows as they were before the write sent after it.
        {"a write", "SELECT COUNT(*) FROM rt", [&] { c.execute("insert into rt (id, t) values (3, 'three')"); }, 2, 3},
        {"another read", "SELECT COUNT(*) FROM rt", [&] { EXPECT_EQ(count(), 2); }, 2, 2},
        {"a save", "SELECT COUNT(*) FROM rt",
         [&] { vdb::runInTransaction(c, [&] { c.execute("insert into rt (id, t) values (3, 'three')"); }); }, 2, 3},
        {"a script", "SELECT COUNT(*) FROM rt",
         [&] { vdb::runScript(c, QStringLiteral("insert into rt (id) values (3);\ninsert into rt (id) values (4);")); },
         2, 4},
        {"the connection closed", "SELECT COUNT(*) FROM rt", [&] { c.close(); }, 2, 2},
        {"a read the server refuses", "SELECT COUNT(*) FROM no_such_table", [] {}, -1, 2},
        {"a refused read and a write", "SELECT COUNT(*) FROM no_such_table",
         [&] { c.execute("insert into rt (id, t) values (3, 'three')"); }, -1, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.execute("delete from rt where id > 2");
        QList<QByteArray> sent;
        vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << text; });
        {
            vdb::Query q(c);
            q.setSql(QString::fromUtf8(k.read));
            q.sendAhead();
            if (k.answer >= 0) {
                EXPECT_EQ(sent.value(0), QByteArray(k.read)) << "sent before its answer is asked for";
            }
            k.meanwhile();
            if (k.answer < 0) {
                EXPECT_THROW(q.open(), vdb::DbError);
            } else {
                q.open();
                EXPECT_EQ(q.field(0).asInt64(), k.answer);
            }
        }
        vdb::setStatementTap({});
        EXPECT_EQ(count(), k.rowsAfter);
    }

    // A read sent ahead and never opened is read off the connection with
    // the query; one sent while a transaction waits to start goes with the
    // transaction's first statement instead.
    c.execute("delete from rt where id > 2");
    {
        vdb::Query dropped(c);
        dropped.setSql(QStringLiteral("SELECT t FROM rt ORDER BY id"));
        dropped.sendAhead();
    }
    EXPECT_EQ(count(), 2);
    vdb::runInTransaction(c, [&] {
        vdb::Query q(c);
        q.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 2"));
        q.sendAhead();
        q.open();
        EXPECT_EQ(q.field(0).asString(), QStringLiteral("two"));
        c.execute("insert into rt (id, t) values (3, 'three')");
    });
    EXPECT_EQ(count(), 3);
    // A read changed after it went ahead answers as it now stands.
    {
        vdb::Query q(c);
        q.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 1"));
        q.sendAhead();
        q.setSql(QStringLiteral("SELECT t FROM rt WHERE id = :id"));
        q.bind(QStringLiteral("id"), 2);
        q.open();
        EXPECT_EQ(q.field(0).asString(), QStringLiteral("two"));
        q.sendAhead();
        q.bind(QStringLiteral("id"), 3);
        q.open();
        EXPECT_EQ(q.field(0).asString(), QStringLiteral("three"));
    }
    // Two reads ahead at once: the second waits for its open().
    vdb::Query first(c), second(c);
    first.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 1"));
    second.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 2"));
    first.sendAhead();
    second.sendAhead();
    second.open();
    first.open();
    EXPECT_EQ(first.field(0).asString(), QStringLiteral("one"));
    EXPECT_EQ(second.field(0).asString(), QStringLiteral("two"));
}

// A read kept for the next read goes to the server with it in one
// statement and is answered there; whatever else comes first takes it
// along ahead of itself, and a pair the server refuses is sent again read
// by read, each meeting its own error.
TEST_F(DbTest, AReadKeptForTheNextReadGoesWithIt)
{
    vdb::Connection c;
    vtest::configure(c, db->name());
    c.execute("insert into rt (id, t) values (1, 'one'), (2, 'two')");
    struct Case {
        const char* name;
        const char* kept;
        std::function<void(vdb::Query& kept)> next;  // what the connection does before the kept read's open()
        int sentBefore;                              // statements sent by `next`; -1: not counted
        bool keptBefore;                             // whether the kept read went out with them
        const char* answer;                          // the kept read's; nullptr: its error
        int sentAfter;                               // by the kept read's open()
    };
    auto countIs = [&](qint64 n) {
        vdb::Query q(c);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM rt"));
        q.open();
        EXPECT_EQ(q.field(0).asInt64(), n);
    };
    const Case cases[] = {
        {"a read", "SELECT t FROM rt WHERE id = 1", [&](vdb::Query&) { countIs(2); }, 1, true, "one", 0},
        {"a write first", "SELECT t FROM rt WHERE id = 1",
         [&](vdb::Query&) { c.execute("insert into rt (id, t) values (3, 'three')"); }, 2, true, "one", 0},
        {"a save first", "SELECT COUNT(*) FROM rt",
         [&](vdb::Query&) { vdb::runInTransaction(c, [&] { countIs(2); c.execute("delete from rt where id = 2"); }); }, -1,
         true, "2", 0},
        {"its own open first", "SELECT t FROM rt WHERE id = 2", [](vdb::Query&) {}, 0, false, "two", 1},
        {"a read the server refuses", "SELECT t FROM rt WHERE id = 1",
         [&](vdb::Query&) {
             vdb::Query q(c);
             q.setSql(QStringLiteral("SELECT COUNT(*) FROM no_such_table"));
             EXPECT_THROW(q.open(), vdb::DbError);
         },
         1, true, "one", 0},
        {"a kept read the server refuses", "SELECT COUNT(*) FROM no_such_table", [&](vdb::Query&) { countIs(2); }, 2,
         true, nullptr, 1},
        {"changed after it was kept", "SELECT t FROM rt WHERE id = 1",
         [&](vdb::Query& kept) {
             kept.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 2"));
             countIs(2);
         },
         1, false, "two", 1},
        {"the connection closed", "SELECT t FROM rt WHERE id = 1",
         [&](vdb::Query&) {
             c.close();
             countIs(2);
         },
         -1, false, "one", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.execute("delete from rt where id > 1");
        c.execute("insert into rt (id, t) values (2, 'two')");
        QList<QByteArray> sent;
        vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << text; });
        {
            vdb::Query kept(c);
            kept.setSql(QString::fromUtf8(k.kept));
            kept.sendWithNextRead();
            EXPECT_TRUE(sent.isEmpty()) << "kept, not sent";
            k.next(kept);
            if (k.sentBefore >= 0) {
                EXPECT_EQ(sent.size(), k.sentBefore) << sent.join("\n|").toStdString();
            }
            EXPECT_EQ(std::any_of(sent.begin(), sent.end(), [&](const QByteArray& t) { return t.contains(k.kept); }),
                      k.keptBefore);
            const qsizetype before = sent.size();
            if (k.answer) {
                kept.open();
                EXPECT_EQ(kept.field(0).asString(), QString::fromUtf8(k.answer));
            } else {
                EXPECT_THROW(kept.open(), vdb::DbError);
            }
            EXPECT_EQ(sent.size() - before, k.sentAfter) << sent.join("\n|").toStdString();
        }
        vdb::setStatementTap({});
    }

    // A kept read never opened is dropped with its query: the next read
    // goes alone, and so does a second one kept while the first waits.
    QList<QByteArray> sent;
    vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << text; });
    {
        vdb::Query dropped(c);
        dropped.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 2"));
        dropped.sendWithNextRead();
    }
    countIs(2);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent.value(0).contains("id = 2"));
    vdb::Query first(c), second(c);
    first.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 1"));
    second.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 2"));
    first.sendWithNextRead();
    second.sendWithNextRead();
    second.open();
    first.open();
    vdb::setStatementTap({});
    EXPECT_EQ(first.field(0).asString(), QStringLiteral("one"));
    EXPECT_EQ(second.field(0).asString(), QStringLiteral("two"));
    EXPECT_EQ(sent.size(), 2) << "the second's own open carried the first";
}

// Several reads kept for the next read all go with it, in one statement,
// each answered with its own rows, whether that read is opened or sent
// ahead; a write that comes first finds them sent ahead together, the last
// carrying the others. One the server refuses meets its own error, alone,
// and neither the read it rode with nor the others do.
TEST_F(DbTest, SeveralReadsKeptGoWithTheNextRead)
{
    vdb::Connection c;
    vtest::configure(c, db->name());
    c.execute("insert into rt (id, t) values (1, 'one'), (2, 'two'), (3, 'three')");
    enum class Next { Opened, SentAhead, AWriteFirst };
    struct Case {
        const char* name;
        QStringList kept;
        QStringList answers;  // each kept read's; empty: its error
        int sent;             // statements in all, the next read's with its own
    };
    const Case cases[] = {
        {"two kept", {"SELECT t FROM rt WHERE id = 1", "SELECT t FROM rt WHERE id = 2"}, {"one", "two"}, 1},
        {"three kept",
         {"SELECT t FROM rt WHERE id = 3", "SELECT COUNT(*) FROM rt", "SELECT t FROM rt WHERE id = 1"},
         {"three", "3", "one"},
         1},
        // The compound stops at the refused read: the reads after it and
        // the next read go again alone, the one before keeps its answer.
        {"the second refused",
         {"SELECT t FROM rt WHERE id = 1", "SELECT t FROM no_such_table", "SELECT t FROM rt WHERE id = 2"},
         {"one", "", "two"},
         4},
        {"the first refused", {"SELECT t FROM no_such_table", "SELECT t FROM rt WHERE id = 2"}, {"", "two"}, 4},
    };
    for (const Next how : {Next::Opened, Next::SentAhead, Next::AWriteFirst})
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (how == Next::Opened      ? ", opened"
                                                : how == Next::SentAhead ? ", sent ahead"
                                                                         : ", a write first"));
            QList<QByteArray> sent;
            vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << text; });
            std::vector<std::unique_ptr<vdb::Query>> kept;
            for (const QString& sql : k.kept) {
                kept.push_back(std::make_unique<vdb::Query>(c));
                kept.back()->setSql(sql);
                kept.back()->sendWithNextRead();
            }
            EXPECT_TRUE(sent.isEmpty()) << "kept, not sent";
            vdb::Query next(c);
            next.setSql(QStringLiteral("SELECT MAX(id) FROM rt"));
            if (how == Next::AWriteFirst) {
                c.execute("update rt set t = t where id = 0");
                // The kept reads went ahead of the write, in one statement.
                ASSERT_GE(sent.size(), 2);
                for (const QString& sql : k.kept)
                    EXPECT_TRUE(sent[0].contains(sql.toUtf8())) << sent[0].toStdString();
            } else {
                if (how == Next::SentAhead) {
                    next.sendAhead();
                    EXPECT_EQ(sent.size(), 1) << "sent at once, with the kept reads";
                }
                next.open();
                EXPECT_EQ(next.field(0).asInt64(), 3);
                EXPECT_TRUE(sent.value(0).contains(k.kept.front().toUtf8()) && sent.value(0).contains("MAX(id)"));
            }
            for (qsizetype i = 0; i < k.kept.size(); ++i) {
                SCOPED_TRACE(k.kept[i].toStdString());
                if (k.answers[i].isEmpty()) {
                    EXPECT_THROW(kept[i]->open(), vdb::DbError);
                } else {
                    kept[i]->open();
                    EXPECT_EQ(kept[i]->field(0).asString(), k.answers[i]);
                }
            }
            vdb::setStatementTap({});
            if (how != Next::AWriteFirst) {
                EXPECT_EQ(sent.size(), k.sent) << sent.join("\n|").toStdString();
            }
        }

    // The connection closed while a kept read went ahead with another: each
    // is sent again by its own open() and answers.
    vdb::Query kept(c), ahead(c);
    kept.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 1"));
    kept.sendWithNextRead();
    ahead.setSql(QStringLiteral("SELECT t FROM rt WHERE id = 2"));
    ahead.sendAhead();
    c.close();
    kept.open();
    ahead.open();
    EXPECT_EQ(kept.field(0).asString(), QStringLiteral("one"));
    EXPECT_EQ(ahead.field(0).asString(), QStringLiteral("two"));
}

// A transaction's start goes to the server with its first read, in one
// statement; the read is inside the transaction (its locks are held to the
// end), a write that comes first is sent after the start on its own and
// keeps its insert key, and a transaction that sends nothing costs nothing.
TEST_F(DbTest, ATransactionsStartGoesWithItsFirstRead)
{
    vdb::Connection c;
    vtest::configure(c, db->name());
    c.execute("insert into rt (id, t) values (1, 'held')");
    auto questions = [&] { return firstValue(c, QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"), 1); };
    vdb::runInTransaction(c, [] {});  // the connection's first save asks about its tokens once

    struct Case {
        const char* read;
        qint64 statements;  // sent by the save, with its COMMIT
    };
    const Case reads[] = {
        {"SELECT t FROM rt WHERE id = 1 FOR UPDATE", 2},
        {"  select t from rt where id = 1 for update;  ", 2},
        {"WITH x (i) AS (VALUES (1)) SELECT t FROM rt JOIN x ON rt.id = x.i FOR UPDATE -- the line's end", 2},
        {"SELECT t FROM rt WHERE id = 1 FOR UPDATE; SELECT 2", 2},
    };
    for (const Case& k : reads) {
        SCOPED_TRACE(k.read);
        const qint64 before = questions();
        vdb::runInTransaction(c, [&] {
            vdb::Query q(c);
            q.setSql(QString::fromUtf8(k.read));
            q.open();
            EXPECT_EQ(q.field(0).asString(), QStringLiteral("held"));
            // The row stays locked: another connection may not change it.
            vdb::Connection other;
            vtest::configure(other, db->name());
            EXPECT_THROW(other.execute("update rt set t = 'taken' where id = 1 nowait"), vdb::DbError);
        });
        EXPECT_EQ(questions() - before - 1, k.statements);
    }

    // A write first: its insert key is the row's.
    qint64 key = 0;
    vdb::runInTransaction(c, [&] {
        c.execute("insert into rt (t) values ('first write')");
        key = qint64(c.lastInsertId());
    });
    EXPECT_EQ(vtest::value(db->name(), "select id from rt where t = 'first write'").toLongLong(), key);

    // Nothing sent: neither a start nor a commit nor a rollback.
    qint64 before = questions();
    vdb::runInTransaction(c, [] {});
    EXPECT_THROW(vdb::runInTransaction(c, [] { throw std::runtime_error("refused before any statement"); }),
                 std::runtime_error);
    EXPECT_EQ(questions() - before - 1, 0);
    EXPECT_FALSE(c.inTransaction());

    // A first read that fails: the save fails whole and the connection goes on.
    EXPECT_THROW(vdb::runInTransaction(c,
                                       [&] {
                                           vdb::Query q(c);
                                           q.setSql(QStringLiteral("SELECT no_such_column FROM rt"));
                                           q.open();
                                       }),
                 vdb::DbError);
    EXPECT_FALSE(c.inTransaction());
    vdb::runInTransaction(c, [&] {
        vdb::Query q(c);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM rt WHERE t = 'held'"));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1);
        c.execute("insert into rt (t) values ('after the failed read')");
    });
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from rt where t = 'after the failed read'").toInt(), 1);
}

// Conflicts are retried after growing pauses; one that outlasts the budget
// tells the operator that nothing was saved.
TEST_F(DbTest, AConflictOutlastingTheBudgetSaysTheSaveWasNotMade)
{
    const vdb::RetryPolicy saved = vdb::retryPolicy();
    vdb::retryPolicy().budget = std::chrono::milliseconds(200);
    int attempts = 0;
    try {
        vdb::runInTransaction(conn, [&] {
            ++attempts;
            conn.execute("insert into rt (t) values ('conflict')");
            throw vdb::DeadlockError(1213, "40001", "Deadlock found when trying to get lock");
        });
        FAIL() << "the conflict must reach the caller";
    } catch (const vdb::NotSavedError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("تعارضت مع حفظ متزامن"))) << e.what();
        EXPECT_EQ(e.code(), 1213u);
    }
    vdb::retryPolicy() = saved;
    EXPECT_GE(attempts, 3);
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from rt where t = 'conflict'").toInt(), 0);
}

} // namespace

// ---------------------------------------------------------------- stalled holders and unreachable servers

#include "support/Locks.h"

namespace {

// The number every save of the company draws from, drawn on `c`.
qint64 drawUsn(vdb::Connection& c)
{
    vdb::Query q(c);
    q.add("CALL spGetGenUSN(:p1,@pusn)").bind("p1", 1);
    q.open();
    return q.field("@pusn").asInt64();
}

// A workstation that drew its number and then stopped (a frozen program, a
// suspended laptop) holds the counter row. The server ends its transaction
// once it has been idle a few seconds, so the other save goes through within
// its retry budget and the stalled save leaves nothing.
TEST_F(DbTest, AStalledWorkstationReleasesTheCountersWithinTheBudget)
{
    vdb::Connection stalled;
    vtest::configure(stalled, db->name());
    stalled.startTransaction();
    stalled.execute("insert into rt (t) values ('stalled save')");
    const qint64 stalledNumber = drawUsn(stalled);

    vdb::Connection other;
    vtest::configure(other, db->name());
    const auto start = std::chrono::steady_clock::now();
    qint64 number = 0;
    vdb::runInTransaction(other, [&] {
        number = drawUsn(other);
        other.execute("insert into rt (t) values ('other save')");
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, vdb::retryPolicy().budget + std::chrono::seconds(1));
    // The stalled save was rolled back whole: its number is drawn again and
    // its row is gone; its workstation is told when it wakes up.
    EXPECT_EQ(number, stalledNumber);
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from rt where t = 'stalled save'").toInt(), 0);
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from rt where t = 'other save'").toInt(), 1);
    EXPECT_THROW(stalled.commit(), vdb::DbError);
}

// A holder that is not ended (its server keeps idle transactions): the save
// waits a few seconds per attempt, is retried, and is then told that
// nothing was saved, instead of waiting the server's default 50 s.
TEST_F(DbTest, ASaveMeetingAHeldCounterIsToldWithinSeconds)
{
    vdb::Connection holder;
    vtest::configure(holder, db->name());
    holder.execute("SET SESSION idle_write_transaction_timeout = 0");
    holder.startTransaction();
    drawUsn(holder);

    vdb::Connection c;
    vtest::configure(c, db->name());
    const auto start = std::chrono::steady_clock::now();
    try {
        vdb::runInTransaction(c, [&] { drawUsn(c); });
        FAIL() << "a save behind a held counter must not go through";
    } catch (const vdb::NotSavedError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("تعارضت مع حفظ متزامن"))) << e.what();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, vdb::retryPolicy().budget + std::chrono::seconds(vdb::Connection::kLockWaitSeconds + 2));
    holder.rollback();
}

// A save that meets a lock held elsewhere (on a cluster: a write-set being
// applied) and whose session waits one second is retried, several times if
// need be, and goes through once the holder is done, within its budget.
TEST_F(DbTest, ALockWaitTimeoutIsRetriedWithinTheBudget)
{
    vdb::Connection holder;
    vtest::configure(holder, db->name());
    holder.startTransaction();
    drawUsn(holder);

    vdb::Connection c;
    vtest::configure(c, db->name());
    c.open();
    c.execute("SET SESSION innodb_lock_wait_timeout = 1");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2300));
        holder.rollback();
    });
    int attempts = 0;
    const long long retriesBefore = vdb::retryCount();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(vdb::runInTransaction(c, [&] {
        ++attempts;
        drawUsn(c);
        c.execute("insert into rt (t) values ('behind a lock')");
    }));
    const auto waited = std::chrono::steady_clock::now() - start;
    release.join();
    EXPECT_GE(attempts, 3);
    EXPECT_GE(vdb::retryCount() - retriesBefore, 2);
    EXPECT_LT(waited, vdb::retryPolicy().budget);
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from rt where t = 'behind a lock'").toInt(), 1);
}

// The look-up after a lost commit must not answer "not saved" while the
// save's commit is still being applied: it waits on the token's row and
// answers what that commit (or its rollback) did.
TEST_F(DbTest, TheLostCommitLookUpWaitsForACommitStillUnderWay)
{
    const vdb::DbError lost(2013, "HY000", "Lost connection to server during query");
    for (const bool commits : {true, false}) {
        SCOPED_TRACE(commits ? "the holder commits" : "the holder rolls back");
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        vdb::Connection holder;
        vtest::configure(holder, db->name());
        holder.startTransaction();
        vdb::Query ins(holder);
        ins.add("insert into savetokens (token, savedat) values (:t, utc_timestamp())").bind("t", token);
        ins.exec();

        std::atomic<quint64> id{0};
        std::atomic<bool> done{false};
        vdb::LostCommit answer = vdb::LostCommit::NotSaved;
        std::thread lookUp([&] {
            vdb::Connection c;
            vtest::configure(c, db->name());
            c.open();
            // The look-up reconnects: the new session's id is read by the
            // test's probe below through the processlist.
            answer = vdb::detail::resolveLostCommit(c, token, lost);
            done = true;
        });
        // Find the look-up's session: the one waiting on the token's row.
        for (int i = 0; i < 200 && id == 0 && !done; ++i) {
            const QVariant v = vtest::value(db->name(),
                                            "select id from information_schema.processlist where info like "
                                            "'select count(*) from savetokens%' and db = database() limit 1");
            if (v.isValid() && !v.isNull())
                id = v.toULongLong();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(vtest::waitUntilLockWait(id, done)) << "the look-up did not wait for the commit";
        if (commits)
            holder.commit();
        else
            holder.rollback();
        lookUp.join();
        EXPECT_EQ(answer, commits ? vdb::LostCommit::Saved : vdb::LostCommit::NotSaved);
    }
}

// A server that restarts refuses connections for a moment: the look-up
// after a lost commit waits for it within the save's budget and then says
// saved or not saved, instead of giving up at the first refusal.
TEST_F(DbTest, TheLostCommitLookUpWaitsForARestartingServer)
{
    const vtest::ServerInfo s = vtest::server();
    const vdb::DbError lost(2013, "HY000", "Lost connection to server during query");
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "the save was made" : "the save was not made");
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (saved)
            conn.execute(QStringLiteral("insert into savetokens (token, savedat) values ('%1', utc_timestamp())")
                             .arg(token));
        FreezableRelay restarting(s.host, s.port, std::chrono::milliseconds(1200));
        vdb::Connection c;
        vtest::configure(c, db->name());
        c.port = restarting.port();
        const auto start = std::chrono::steady_clock::now();
        vdb::LostCommit answer = vdb::LostCommit::NotSaved;
        EXPECT_NO_THROW(answer = vdb::detail::resolveLostCommit(c, token, lost));
        EXPECT_EQ(answer, saved ? vdb::LostCommit::Saved : vdb::LostCommit::NotSaved);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    }
    // A server that stays away past the budget: the answer is unknown, and
    // the message says so.
    const auto before = vdb::retryPolicy();
    vdb::retryPolicy().budget = std::chrono::milliseconds(600);
    FreezableRelay away(s.host, s.port, std::chrono::milliseconds(3000));
    vdb::Connection c;
    vtest::configure(c, db->name());
    c.port = away.port();
    try {
        vdb::detail::resolveLostCommit(c, QStringLiteral("no-such-token"), lost);
        ADD_FAILURE() << "a server that stays away cannot answer";
    } catch (const vdb::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ولا يعرف ان كانت العملية قد حفظت"))) << e.message().toStdString();
    }
    vdb::retryPolicy() = before;
}

// A connection the server drops at once says how long it was waited on,
// not the read timeout it was never near.
TEST_F(DbTest, ALostConnectionNamesTheTimeActuallyWaited)
{
    vdb::Connection c;
    vtest::configure(c, db->name());
    c.ioTimeout = 600;
    c.open();
    vdb::Query who(c);
    who.add("select connection_id()");
    who.open();
    const QString id = who.field(0).asString();
    who.close();
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        vdb::Connection k;
        vtest::configure(k, db->name());
        k.execute(QStringLiteral("kill connection ") + id);
    });
    try {
        c.execute("select sleep(20)");
        ADD_FAILURE() << "the killed connection must fail";
    } catch (const vdb::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral(" 1 ثانية"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("600"))) << e.message().toStdString();
    }
    killer.join();
}

// Tokens older than a day are pruned by the first save of a connection.
TEST_F(DbTest, OldSaveTokensArePruned)
{
    conn.execute("delete from savetokens");
    conn.execute("insert into savetokens (token, savedat) values"
                 " ('old-1', utc_timestamp() - interval 3 day), ('old-2', utc_timestamp() - interval 25 hour),"
                 " ('fresh', utc_timestamp() - interval 23 hour)");
    vdb::Connection c;
    vtest::configure(c, db->name());
    vdb::runInTransaction(c, [&] { c.execute("insert into rt (t) values ('pruning save')"); });
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from savetokens where token like 'old-%'").toInt(), 0);
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from savetokens where token = 'fresh'").toInt(), 1);
    EXPECT_EQ(vtest::value(db->name(), "select count(*) from savetokens").toInt(), 2); // and the new save's
}

// Every failure to reach the server is told in Arabic with the server and
// the port and the time it was given to answer, within the connection's
// timeout: a server that accepts and then says nothing (frozen) and a port
// nobody listens on (server down).
TEST_F(DbTest, AnUnreachableServerIsToldInArabicWithItsAddress)
{
    const vtest::ServerInfo s = vtest::server();
    FreezableRelay relay(s.host, s.port);
    relay.freeze(true);
    // A port that was free a moment ago: nothing listens there.
    int closedPort = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        closedPort = ntohs(a.sin_port);
        ::close(fd);
    }
    for (const int port : {relay.port(), closedPort}) {
        SCOPED_TRACE(port == closedPort ? "down" : "frozen");
        vdb::Connection c;
        vtest::configure(c, db->name());
        c.port = port;
        c.connectTimeout = 25;
        c.ioTimeout = 1;
        const auto start = std::chrono::steady_clock::now();
        try {
            c.open();
            FAIL() << "an unreachable server must not open";
        } catch (const vdb::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("تعذر الاتصال بخادم قاعدة البيانات"))) << e.what();
            EXPECT_TRUE(e.message().contains(s.host)) << e.what();
            EXPECT_TRUE(e.message().contains(QString::number(port))) << e.what();
            // The shorter of the connect and the read timeouts.
            EXPECT_TRUE(e.message().contains(QStringLiteral("لم يجب خلال 1 ثانية"))) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

// Over TCP every connection is encrypted and verifies the server against the
// authority it is given; a server whose certificate another authority signed
// (or no authority file at all) is refused in Arabic before the password is sent.
TEST_F(DbTest, AServerThatDoesNotVerifyIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString otherCa = dir.filePath(QStringLiteral("other-ca.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"),
                   dir.filePath(QStringLiteral("other-ca.key")), QStringLiteral("-out"), otherCa});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    const struct {
        const char* name;
        QString ca;
        QString message;
    } refused[] = {
        {"another authority", otherCa, QStringLiteral("رفض الاتصال بخادم قاعدة البيانات")},
        {"no authority file", dir.filePath(QStringLiteral("missing.pem")),
         QStringLiteral("لا يمكن الاتصال بخادم قاعدة البيانات")},
    };
    const QByteArray ownCa = qgetenv("VANTORO_DB_CA");
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        vdb::Connection other;
        vtest::configure(other, db->name());
        qputenv("VANTORO_DB_CA", c.ca.toUtf8());
        try {
            other.open();
            ADD_FAILURE() << "a server that does not verify must not open";
        } catch (const vdb::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.what();
            EXPECT_TRUE(e.message().contains(vtest::server().host)) << e.what();
        }
        EXPECT_FALSE(other.connected());
    }
    qputenv("VANTORO_DB_CA", ownCa);

    // The server's own authority: the session is encrypted.
    vdb::Connection ok;
    vtest::configure(ok, db->name());
    ok.open();
    vdb::Query q(ok);
    q.add(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_FALSE(q.field("Value").asString().isEmpty());
}

// Every connection waits on others' locks only a few seconds.
TEST_F(DbTest, EveryConnectionHasAShortLockWait)
{
    EXPECT_EQ(vtest::value(db->name(), "select @@session.innodb_lock_wait_timeout").toInt(),
              vdb::Connection::kLockWaitSeconds);
    EXPECT_EQ(vtest::value(db->name(), "select @@session.idle_write_transaction_timeout").toInt(),
              vdb::Connection::kIdleWriteSeconds);
}

} // namespace
