// Nine processes saving journal entries at once, in three layouts: on the
// single server beside the cluster (scripts/db's own settings: the log
// flushed at every commit), on the cluster with every process writing to
// node 1 (the recommended layout), and spread over the three nodes (each
// process writing to its own). For each it prints saves per second (and
// their ratio to the single server's), the conflicts retried inside the
// saves, the conflicts that reached a caller (target 0), and the entries
// given one number twice, unbalanced or partial (all 0); which server each
// process wrote to; where a save's time went, stage by stage, as the
// processes saw it; and each server's own counters over the run (write-sets
// sent and received, certification failures, flow control, log flushes,
// two-phase commits, waits on the counter row), with the settings each
// server runs with. With --kill, node 3 is killed a second into the spread
// run and the errors its callers saw are printed.
//
// Then the same statements a save sends (its two lines, each a commit of its
// own, the lines read back, the chart read, the drawing statement and its
// commit) are sent bare by plain clients, nine at once, on the single server,
// on node 1 and spread over the nodes (not with --kill): their ratios are what
// the cluster itself allows, and the program's own are put beside them.
//
//   scripts/cluster start && build/bench/ClusterBench [--kill] [--budget=ms] [--longest-pause=ms]
//       [--only=single,node1,spread,bare] [seconds]
#include "ledger/core/JournalEntry.h"
#include "platform/clock/Clock.h"
#include "platform/db/StatementTap.h"
#include "shell/core/Context.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <array>
#include <csignal>
#include <cstdio>
#include <mysql.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Target {
    QString name;  // "single", "node1" ...
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString user = QStringLiteral("vantoro");
    QString password;
    QString database = QStringLiteral("qorvcluster");
};

void point(vdb::Connection& c, const Target& t)
{
    c.server = t.host;
    c.port = t.port;
    c.userName = t.user;
    c.password = t.password;
    c.database = t.database;
}

QString firstLine(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
}

// ---- where a save's time goes, as a process sees it

// The stages of a save, told apart by the statements the program sends:
// the time from one statement's going out to the next one's (or to the
// save's end) is the first one's stage.
enum Stage { Line, LinesRead, Chart, Statement, Conflict, CatchUp, Other, kStages };
const char* const kStageNames[kStages] = {
    "lines added (each a commit of its own)", "lines read back", "chart read",
    "drawing statement and commit",           "conflicts: failed attempts and pauses",
    "catching up after a conflict",           "other"};

Stage stageOf(const QByteArray& text)
{
    if (text.contains("spDrawEntry"))
        return Statement;
    if (text.contains("INSERT INTO tempdetails"))
        return Line;
    if (text.contains("RETURNING"))
        return LinesRead;
    if (text.contains("FROM acclist"))
        return Chart;
    if (text.contains("wsrep_sync_wait") || text == "select 1")
        return CatchUp;
    return Other;
}

class StageClock {
public:
    StageClock() { clock_.start(); }
    // A statement goes out: the running stage ends here.
    void sent(Stage s)
    {
        close();
        running_ = s;
    }
    // The save ends (or a line is about to be added).
    void mark()
    {
        close();
        running_ = kStages;
    }
    std::array<qint64, kStages> nanos{};

private:
    void close()
    {
        const qint64 now = clock_.nsecsElapsed();
        const long long retries = vdb::retryCount();
        if (running_ != kStages) {
            // A conflict found on the way: the failed attempt, its rollback
            // and the pause before the next one.
            const Stage s = retries != retriesAt_ && running_ == Statement ? Conflict : running_;
            nanos[s] += now - at_;
        }
        at_ = now;
        retriesAt_ = retries;
    }
    QElapsedTimer clock_;
    Stage running_ = kStages;
    qint64 at_ = 0;
    long long retriesAt_ = 0;
};

// One worker: saves two-line entries for `seconds`; writes "saves refused
// retries", the nanoseconds of each stage, and its distinct errors to
// `report`.
void work(const Target& t, int id, double seconds, const QString& report)
{
    vdb::Connection c;
    point(c, t);
    core::Context ctx;
    ctx.connection = &c;
    ctx.operatorId = QStringLiteral("0001");
    ctx.userSign = QStringLiteral("BN");
    ctx.officeId = 1;
    ctx.pcName = QStringLiteral("BENCH%1").arg(id);
    ctx.scratchSuffix = QStringLiteral("b%1").arg(id);
    ctx.compId = 1;
    ctx.localCurrency = QStringLiteral("LYD");
    ctx.places = 3;
    int saves = 0, refused = 0;
    QSet<QString> errors;
    StageClock stages;
    try {
        const journal::Scratch scratch = journal::scratchNames(ctx.scratchSuffix);
        journal::ensureScratchTables(c, scratch);
        journal::clearLines(ctx, scratch.lines);
        const QDate day(2025, 3, 15);
        // Each process is one thread: the tap sees this process's statements only.
        vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { stages.sent(stageOf(text)); });
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
            stages.mark();
            try {
                for (auto side : {journal::Side::Debit, journal::Side::Credit}) {
                    journal::LineInput l;
                    l.side = side;
                    l.date = day;
                    l.accno = side == journal::Side::Debit ? QStringLiteral("111011001") : QStringLiteral("411011001");
                    l.xcurr = QStringLiteral("LYD");
                    l.rate = money::Rate::one();
                    l.amount = l.local = money::Amount::fromInt(10 + i % 7, 3);
                    journal::addLine(ctx, scratch.lines, l);
                }
                const auto r = journal::saveNewEntry(ctx, scratch.lines, {day, QStringLiteral("p%1-%2").arg(id).arg(i)});
                if (r.saved())
                    ++saves;
            } catch (const std::exception& e) {
                ++refused;
                errors.insert(QString::fromUtf8(e.what()).left(160));
                try {
                    journal::clearLines(ctx, scratch.lines);
                } catch (...) {
                    break;  // the node is gone
                }
            }
        }
        stages.mark();
        vdb::setStatementTap({});
    } catch (const std::exception& e) {
        errors.insert(QString::fromUtf8(e.what()).left(160));
    }
    QFile out(report);
    if (out.open(QIODevice::WriteOnly)) {
        QStringList nanos;
        for (qint64 n : stages.nanos)
            nanos << QString::number(n);
        out.write(QStringLiteral("%1 %2 %3 %4\n")
                      .arg(saves)
                      .arg(refused)
                      .arg(vdb::retryCount())
                      .arg(nanos.join(QLatin1Char(' ')))
                      .toUtf8());
        for (const QString& e : errors)
            out.write(e.toUtf8() + '\n');
    }
}

// The same statements a save sends, sent bare on the program's own session
// by a plain client: the two lines into the process's scratch table (each a
// commit of its own), the lines taken back out of it, the chart read, and
// one compound statement drawing the entry's number, writing its lines,
// audit row and save token, and committing. A statement the server refuses
// (a conflict) rolls the save back and counts it as refused.
void workBare(const Target& t, int id, double seconds, const QString& report)
{
    int saves = 0, refused = 0;
    QSet<QString> errors;
    try {
        vdb::Connection c;
        point(c, t);
        const journal::Scratch scratch = journal::scratchNames(QStringLiteral("b%1").arg(id));
        journal::ensureScratchTables(c, scratch);
        MYSQL* h = c.handle();
        auto send = [&](const QString& sql) {
            const QByteArray b = sql.toUtf8();
            if (mysql_real_query(h, b.constData(), b.size()) != 0)
                return false;
            do {
                if (MYSQL_RES* r = mysql_store_result(h)) {
                    while (mysql_fetch_row(r)) {
                    }
                    mysql_free_result(r);
                }
            } while (mysql_next_result(h) == 0);
            return mysql_errno(h) == 0;
        };
        const QString lines = scratch.lines;
        send(QStringLiteral("DELETE FROM ") + lines);
        // The saving statement as the program words it for this server: on a
        // cluster node without a savepoint (a savepoint there makes the
        // commit a two-phase one), the write it stopped at kept in a
        // variable instead.
        bool cluster = false;
        {
            vdb::Query q(c);
            q.add(QStringLiteral("select coalesce(@@global.wsrep_on, 0)"));
            q.open();
            cluster = q.field(0).asInteger() == 1;
        }
        const QString guard = cluster ? QStringLiteral("DECLARE vStep INT DEFAULT 0; DECLARE EXIT HANDLER FOR SQLEXCEPTION "
                                                       "BEGIN SET @vStep = vStep; RESIGNAL; END; SET @vStep = 0; ")
                                      : QStringLiteral("SAVEPOINT vt_writes; ");
        const auto step = [cluster](int k) {
            return cluster ? QStringLiteral("SET vStep = %1; ").arg(k) : QString();
        };
        const QString block =
            QStringLiteral("BEGIN NOT ATOMIC DECLARE vEntry, vFirst BIGINT DEFAULT 0; DECLARE vRef VARCHAR(40); ") +
            guard +
            QStringLiteral("CALL spDrawEntry('03', '2025', vEntry); SET vRef = CONCAT(vEntry, ' / 03 / 2025'); ") +
            step(1) +
            QStringLiteral("INSERT INTO details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, "
                           "moredesc, docno, costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, "
                           "chqflg, seqsn, reconcil, tag1x) VALUES (NULL, vEntry, '03', '2025', '2025-03-15', "
                           "'111011001', '%1', '0.000', '%2', '', '', 0, NULL, 'LYD', '1.000000', '%1', '%1', '0.000', "
                           "'LYD', 0, NULL, 0, 0), (NULL, vEntry, '03', '2025', '2025-03-15', '411011001', '0.000', "
                           "'%1', '%2', '', '', 0, NULL, 'LYD', '1.000000', '%1', '0.000', '%1', 'LYD', 0, NULL, 0, 0); "
                           "SET vFirst = LAST_INSERT_ID(); ") +
            step(2) +
            QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                           "usn) VALUES ('BN', '%5', '%6', 'Insert MJ', vRef, 'BENCH%3', '%2', '', '1', '0'); ") +
            step(3) +
            QStringLiteral("insert into savetokens (token, savedat, note) values ('%4', utc_timestamp(), vEntry); "
                           "SELECT vEntry, vFirst; COMMIT; END");
        const QString insert =
            QStringLiteral("INSERT INTO %1 (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, "
                           "docno, costcenter, xcurr, xrate, amount, xmadeen, xdaeen) VALUES ")
                .arg(lines);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
            const QString amount = QString::number(10 + i % 7) + QStringLiteral(".000");
            const QString label = QStringLiteral("x%1-%2").arg(id).arg(i);
            const QDateTime now = vclock::nowLocal();
            const bool ok =
                send(insert + QStringLiteral("(0, '03', '2025', '2025-03-15', '111011001', '%1', '0.000', '', '', '', 0, "
                                             "'LYD', '1.000000', '%1', '%1', '0.000')")
                                  .arg(amount)) &&
                send(insert + QStringLiteral("(0, '03', '2025', '2025-03-15', '411011001', '0.000', '%1', '', '', '', 0, "
                                             "'LYD', '1.000000', '%1', '0.000', '%1')")
                                  .arg(amount)) &&
                send(QStringLiteral("BEGIN NOT ATOMIC START TRANSACTION; DELETE FROM %1 ORDER BY sn RETURNING AccNo, "
                                    "madeen, daeen, moredesc, docno, costcenter, xcurr, xrate, amount, xmadeen, xdaeen; "
                                    "END")
                         .arg(lines)) &&
                send(QStringLiteral("SELECT a.ano, 1, a.aname, CAST(g.agencyid AS SIGNED), v.GLaccno IS NOT NULL FROM "
                                    "acclist a LEFT JOIN agencies g ON g.GenAccNo = a.ano LEFT JOIN vendors v ON "
                                    "v.GLaccno = a.ano WHERE a.ano IN ('111011001', '411011001')")) &&
                send(block.arg(amount, label)
                         .arg(id)
                         .arg(QUuid::createUuid().toString(QUuid::WithoutBraces),
                              now.date().toString(Qt::ISODate),
                              now.time().toString(QStringLiteral("HH:mm:ss"))));
            if (ok) {
                ++saves;
                continue;
            }
            ++refused;
            errors.insert(QString::fromUtf8(mysql_error(h)).left(160));
            if (!send(QStringLiteral("ROLLBACK")) || !send(QStringLiteral("DELETE FROM ") + lines))
                break;  // the server is gone
        }
    } catch (const std::exception& e) {
        errors.insert(QString::fromUtf8(e.what()).left(160));
    }
    QFile out(report);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QStringLiteral("%1 %2 0\n").arg(saves).arg(refused).toUtf8());
        for (const QString& e : errors)
            out.write(e.toUtf8() + '\n');
    }
}

struct Totals {
    int saves = 0, refused = 0, retries = 0;
    std::array<qint64, kStages> nanos{};
    QStringList errors;
    QStringList perProcess;  // "p1 node1 saves/retries" of each process, in order
};

Totals run(const QList<Target>& targets, double seconds, const QString& killPidFile, bool bare)
{
    QTemporaryDir dir;
    QList<pid_t> children;
    for (int id = 1; id <= 9; ++id) {
        const pid_t pid = fork();
        if (pid == 0) {
            (bare ? workBare : work)(targets[(id - 1) % targets.size()], id, seconds,
                                     dir.filePath(QString::number(id)));
            _exit(0);
        }
        children << pid;
    }
    if (!killPidFile.isEmpty()) {
        sleep(1);
        const pid_t node = firstLine(killPidFile).toInt();
        if (node > 0)
            kill(node, SIGKILL);
    }
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    Totals t;
    for (int id = 1; id <= 9; ++id) {
        QFile f(dir.filePath(QString::number(id)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        const QStringList n = lines.value(0).split(' ');
        t.saves += n.value(0).toInt();
        t.refused += n.value(1).toInt();
        t.retries += n.value(2).toInt();
        for (int s = 0; s < kStages; ++s)
            t.nanos[s] += n.value(3 + s).toLongLong();
        t.perProcess << QStringLiteral("p%1 %2 %3/%4")
                            .arg(id)
                            .arg(targets[(id - 1) % targets.size()].name, n.value(0), n.value(2));
        for (const QString& e : lines.mid(1))
            t.errors << QStringLiteral("process %1: %2").arg(id).arg(e);
    }
    return t;
}

// ---- the servers' own counters

const char* const kCounters[] = {
    "wsrep_replicated",          "wsrep_replicated_bytes",       "wsrep_received",
    "wsrep_local_cert_failures", "wsrep_local_bf_aborts",        "wsrep_flow_control_paused_ns",
    "wsrep_flow_control_sent",   "Innodb_data_fsyncs",           "Innodb_os_log_fsyncs",
    "Innodb_log_writes",         "Handler_prepare",              "Innodb_row_lock_waits",
    "Innodb_row_lock_time"};

using Counters = QMap<QString, qint64>;

Counters counters(const Target& t)
{
    Counters out;
    try {
        vdb::Connection c;
        point(c, t);
        QStringList names;
        for (const char* n : kCounters)
            names << c.quote(QLatin1String(n));
        vdb::Query q(c);
        q.add(QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN (") + names.join(QLatin1Char(',')) +
              QLatin1Char(')'));
        q.open();
        for (; !q.eof(); q.next())
            out.insert(q.field(0).asString(), q.field(1).asInt64());
    } catch (const std::exception&) {
        // A node that is gone has no counters.
    }
    return out;
}

// How a server flushes its log and applies write-sets, as it reports it.
QString settings(const Target& t)
{
    try {
        vdb::Connection c;
        point(c, t);
        vdb::Query q(c);
        q.add(QStringLiteral("SELECT @@innodb_flush_log_at_trx_commit, @@wsrep_on, @@wsrep_slave_threads, "
                             "@@wsrep_provider_options"));
        q.open();
        const int flush = q.field(0).asInteger();
        QString s = flush == 1 ? QStringLiteral("log flushed at every commit")
                               : QStringLiteral("log written at commit, flushed about once a second (%1)").arg(flush);
        if (q.field(1).asInteger() == 1) {
            const auto gcache = QRegularExpression(QStringLiteral("gcache\\.size = ([^;]*)"))
                                    .match(q.field(3).asString())
                                    .captured(1);
            s += QStringLiteral(", %1 applier thread(s), write-set cache %2").arg(q.field(2).asString(), gcache);
        }
        return s;
    } catch (const std::exception& e) {
        return QStringLiteral("not reached (%1)").arg(QString::fromUtf8(e.what()).left(80));
    }
}

void printCounters(const QList<Target>& servers, const QList<Counters>& before, const QList<Counters>& after,
                   int saves)
{
    const double per = saves > 0 ? saves : 1;
    for (int i = 0; i < servers.size(); ++i) {
        const Counters& b = before[i];
        const Counters& a = after[i];
        if (a.isEmpty()) {
            std::printf("  %s: no counters (not reached)\n", qPrintable(servers[i].name));
            continue;
        }
        const auto d = [&](const char* n) { return a.value(QLatin1String(n)) - b.value(QLatin1String(n)); };
        const qint64 lockWaits = d("Innodb_row_lock_waits");
        std::printf("  %s: %.2f log flushes a save (Innodb_data_fsyncs %lld", qPrintable(servers[i].name),
                    d("Innodb_data_fsyncs") / per, static_cast<long long>(d("Innodb_data_fsyncs")));
        if (a.contains(QStringLiteral("Innodb_os_log_fsyncs")))
            std::printf(", Innodb_os_log_fsyncs %lld", static_cast<long long>(d("Innodb_os_log_fsyncs")));
        std::printf(", log writes %lld), %.2f two-phase commits a save (Handler_prepare %lld), "
                    "%lld lock waits (%.1f ms each)",
                    static_cast<long long>(d("Innodb_log_writes")), d("Handler_prepare") / per,
                    static_cast<long long>(d("Handler_prepare")), static_cast<long long>(lockWaits),
                    lockWaits > 0 ? double(d("Innodb_row_lock_time")) / lockWaits : 0.0);
        if (a.contains(QStringLiteral("wsrep_replicated")))
            std::printf("; write-sets sent %lld (%.2f a save, %.1f KB each), received %lld, certification failures "
                        "%lld, aborted by a write-set %lld, flow control: paused %.0f ms, asked %lld times",
                        static_cast<long long>(d("wsrep_replicated")), d("wsrep_replicated") / per,
                        d("wsrep_replicated") > 0 ? d("wsrep_replicated_bytes") / 1024.0 / d("wsrep_replicated") : 0.0,
                        static_cast<long long>(d("wsrep_received")), static_cast<long long>(d("wsrep_local_cert_failures")),
                        static_cast<long long>(d("wsrep_local_bf_aborts")), d("wsrep_flow_control_paused_ns") / 1e6,
                        static_cast<long long>(d("wsrep_flow_control_sent")));
        std::printf("\n");
    }
}

// ---- one layout

double check(const Target& t, const QString& what, const Totals& totals, double seconds, double singleRate)
{
    vdb::Connection c;
    point(c, t);
    auto count = [&](const char* sql) {
        vdb::Query q(c);
        q.add(QLatin1String(sql));
        q.open();
        return q.field(0).asInt64();
    };
    const qint64 twice = count("select count(*) from (select EntityNo from details where Mon = '03' and Yr = '2025'"
                               " group by EntityNo having count(distinct description) > 1) x");
    const qint64 unbalanced = count("select count(*) from (select EntityNo from details where Mon = '03' and Yr = "
                                    "'2025' group by EntityNo having sum(madeen) <> sum(daeen)) x");
    const qint64 partial = count("select count(*) from (select EntityNo from details where Mon = '03' and Yr = '2025'"
                                 " group by EntityNo having count(*) <> 2) x");
    const double rate = totals.saves / seconds;
    QString ratio;
    if (singleRate > 0)
        ratio = QStringLiteral(", %1 of the single server's").arg(rate / singleRate, 0, 'f', 2);
    std::printf("%s: %d saves in %.0f s (%.0f/s%s), %d conflicts retried, %d reached a caller, "
                "%lld numbers given twice, %lld unbalanced, %lld partial\n",
                qPrintable(what), totals.saves, seconds, rate, qPrintable(ratio), totals.retries, totals.refused,
                static_cast<long long>(twice), static_cast<long long>(unbalanced), static_cast<long long>(partial));
    std::printf("  process, server written to, saves/conflicts retried: %s\n",
                qPrintable(totals.perProcess.join(QStringLiteral(", "))));
    qint64 all = 0;
    for (qint64 n : totals.nanos)
        all += n;
    const double per = totals.saves > 0 ? totals.saves : 1;
    if (all > 0) {
        std::printf("  a save's time, ms (summed over the processes, per save made): %.2f in all;", all / 1e6 / per);
        for (int s = 0; s < kStages; ++s)
            if (totals.nanos[s] > 0)
                std::printf(" %s %.2f;", kStageNames[s], totals.nanos[s] / 1e6 / per);
        std::printf("\n");
    }
    for (const QString& e : totals.errors)
        std::printf("  %s\n", qPrintable(e));
    return rate;
}

void prepare(const Target& t)
{
    vdb::Connection c;
    point(c, t);
    c.execute(QStringLiteral("delete from details where Mon = '03' and Yr = '2025'"));
    c.execute(QStringLiteral("delete from numbercounter"));
    c.execute(QStringLiteral("delete from numberpool"));
    c.execute(QStringLiteral("insert ignore into acclist (ano, aname, acclevel) values"
                             " ('111011001', 'cash', 6), ('411011001', 'income', 6)"));
}

double layout(const QString& what, const Target& checked, const QList<Target>& writers,
              const QList<Target>& watched, double seconds, const QString& killPidFile, double singleRate,
              bool bare = false)
{
    prepare(checked);
    QList<Counters> before;
    for (const Target& t : watched)
        before << counters(t);
    const Totals totals = run(writers, seconds, killPidFile, bare);
    QList<Counters> after;
    for (const Target& t : watched)
        after << counters(t);
    const double rate = check(checked, what, totals, seconds, singleRate);
    printCounters(watched, before, after, totals.saves);
    return rate;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool killNode = args.contains(QStringLiteral("--kill"));
    double seconds = 5;
    QStringList only{QStringLiteral("single"), QStringLiteral("node1"), QStringLiteral("spread"),
                     QStringLiteral("bare")};
    for (const QString& a : args.mid(1)) {
        if (a.startsWith(QLatin1String("--longest-pause=")))
            vdb::retryPolicy().longestPause = std::chrono::milliseconds(a.mid(16).toInt());
        else if (a.startsWith(QLatin1String("--budget=")))
            vdb::retryPolicy().budget = std::chrono::milliseconds(a.mid(9).toInt());
        else if (a.startsWith(QLatin1String("--only=")))
            only = a.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a.toDouble() > 0)
            seconds = a.toDouble();
    }

    const QString root = QStringLiteral(VANTORO_SOURCE_DIR);
    const QString base = qEnvironmentVariable("VANTORO_CLUSTER_DIR", root + QStringLiteral("/var/cluster"));
    const int port0 = qEnvironmentVariableIntValue("VANTORO_CLUSTER_PORT") > 0
                          ? qEnvironmentVariableIntValue("VANTORO_CLUSTER_PORT")
                          : 23406;
    // Every server of scripts/cluster shows a certificate of the cluster's
    // one authority.
    qputenv("VANTORO_DB_CA", QFile::encodeName(base + QStringLiteral("/node1/vantoro-db-ca.pem")));
    QList<Target> nodes;
    for (int n = 0; n < 3; ++n) {
        Target t;
        t.name = QStringLiteral("node%1").arg(n + 1);
        t.port = port0 + n;
        t.password = firstLine(base + QStringLiteral("/node1/vantoro-db.password"));
        nodes << t;
    }
    Target single;
    single.name = QStringLiteral("single");
    single.port = port0 + 3;
    single.password = firstLine(base + QStringLiteral("/single/vantoro-db.password"));
    if (nodes[0].password.isEmpty() || single.password.isEmpty()) {
        std::fprintf(stderr, "no cluster: run scripts/cluster start first\n");
        return 1;
    }
    for (const Target& t : QList<Target>{single} + nodes)
        std::printf("%s (127.0.0.1:%d): %s\n", qPrintable(t.name), t.port, qPrintable(settings(t)));

    double singleRate = 0;
    if (only.contains(QStringLiteral("single")))
        singleRate = layout(QStringLiteral("one server, 9 processes"), single, {single}, {single}, seconds, {}, 0);

    // The recommended layout: every workstation writes to one node.
    double node1Rate = 0;
    if (only.contains(QStringLiteral("node1")))
        node1Rate = layout(QStringLiteral("three nodes, 9 processes all writing to node 1"), nodes[0], {nodes[0]}, nodes, seconds,
               {}, singleRate);

    double spreadRate = 0;
    if (only.contains(QStringLiteral("spread"))) {
        const QString pidFile = base + QStringLiteral("/node3/mariadb.run/mysqld.pid");
        spreadRate = layout(killNode ? QStringLiteral("three nodes, 9 processes, node 3 killed after 1 s")
                        : QStringLiteral("three nodes, 9 processes, each writing to its own node"),
               nodes[0], nodes, nodes, seconds, killNode ? pidFile : QString(), singleRate);
    }

    // What the cluster allows: the same statements sent bare, on one server
    // and on node 1 (not after a node was killed: two nodes are not the
    // cluster the program was measured on).
    if (only.contains(QStringLiteral("bare")) && !killNode) {
        const double bareSingle = layout(QStringLiteral("the same statements sent bare, one server, 9 plain clients"),
                                         single, {single}, {single}, seconds, {}, 0, true);
        const double bareNode1 =
            layout(QStringLiteral("the same statements sent bare, three nodes, 9 plain clients all writing to node 1"),
                   nodes[0], {nodes[0]}, nodes, seconds, {}, bareSingle, true);
        // A conflict refuses a bare save (a plain client does not try again):
        // the saves counted are those that went through.
        const double bareSpread =
            layout(QStringLiteral("the same statements sent bare, three nodes, 9 plain clients each writing to its own "
                                  "node"),
                   nodes[0], nodes, nodes, seconds, {}, bareSingle, true);
        if (singleRate > 0 && node1Rate > 0 && bareSingle > 0 && bareNode1 > 0)
            std::printf("node 1 against the single server: the program %.2f, the same statements sent bare %.2f "
                        "(the program keeps %.2f of what the cluster allows)\n",
                        node1Rate / singleRate, bareNode1 / bareSingle,
                        (node1Rate / singleRate) / (bareNode1 / bareSingle));
        if (node1Rate > 0 && spreadRate > 0 && bareNode1 > 0 && bareSpread > 0)
            std::printf("spread against node 1: the program %.2f, the same statements sent bare %.2f\n",
                        spreadRate / node1Rate, bareSpread / bareNode1);
    }
    return 0;
}
