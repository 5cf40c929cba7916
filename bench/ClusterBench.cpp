// Nine processes saving journal entries at once: across the three nodes of
// scripts/cluster (each process writing to its own node), and the same on
// the single private server, and with every process writing to the first
// node (the recommended set-up). Prints saves per second, the conflicts retried
// inside the saves, the conflicts that reached a caller (target 0), and the
// entries given one number twice, unbalanced or partial (all 0). With
// --kill, node 3 is killed a second into the cluster run and the errors its
// callers saw are printed.
//
//   scripts/cluster start && build/bench/ClusterBench [--kill] [--budget=ms] [--longest-pause=ms] [seconds]
#include "ledger/core/JournalEntry.h"
#include "shell/core/Context.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Target {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString user = QStringLiteral("vantoro");
    QString password;
    QString database;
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

// One worker: saves two-line entries for `seconds`; writes "saves refused
// retries" and its distinct errors to `report`.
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
    try {
        const journal::Scratch scratch = journal::scratchNames(ctx.scratchSuffix);
        journal::ensureScratchTables(c, scratch);
        journal::clearLines(ctx, scratch.lines);
        const QDate day(2025, 3, 15);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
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
    } catch (const std::exception& e) {
        errors.insert(QString::fromUtf8(e.what()).left(160));
    }
    QFile out(report);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QStringLiteral("%1 %2 %3\n").arg(saves).arg(refused).arg(vdb::retryCount()).toUtf8());
        for (const QString& e : errors)
            out.write(e.toUtf8() + '\n');
    }
}

struct Totals {
    int saves = 0, refused = 0, retries = 0;
    QStringList errors;
    QStringList perProcess;  // "saves/retries" of each process, in order
};

Totals run(const QList<Target>& targets, double seconds, const QString& killPidFile)
{
    QTemporaryDir dir;
    QList<pid_t> children;
    for (int id = 1; id <= 9; ++id) {
        const pid_t pid = fork();
        if (pid == 0) {
            work(targets[(id - 1) % targets.size()], id, seconds, dir.filePath(QString::number(id)));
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
        t.perProcess << QStringLiteral("%1/%2").arg(n.value(0), n.value(2));
        for (const QString& e : lines.mid(1))
            t.errors << QStringLiteral("process %1: %2").arg(id).arg(e);
    }
    return t;
}

void check(const Target& t, const char* what, const Totals& totals, double seconds)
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
    std::printf("%s: %d saves in %.0f s (%.0f/s), %d conflicts retried, %d reached a caller, "
                "%lld numbers given twice, %lld unbalanced, %lld partial\n",
                what, totals.saves, seconds, totals.saves / seconds, totals.retries, totals.refused,
                static_cast<long long>(twice), static_cast<long long>(unbalanced), static_cast<long long>(partial));
    std::printf("  saves/retries by process: %s\n", qPrintable(totals.perProcess.join(QLatin1Char(' '))));
    for (const QString& e : totals.errors)
        std::printf("  %s\n", qPrintable(e));
}

void prepare(const Target& t)
{
    vdb::Connection c;
    point(c, t);
    c.execute(QStringLiteral("delete from details where Mon = '03' and Yr = '2025'"));
    c.execute(QStringLiteral("delete from numbercounter"));
    c.execute(QStringLiteral("insert ignore into acclist (ano, aname, acclevel) values"
                             " ('111011001', 'cash', 6), ('411011001', 'income', 6)"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool killNode = args.contains(QStringLiteral("--kill"));
    double seconds = 5;
    for (const QString& a : args.mid(1)) {
        if (a.startsWith(QLatin1String("--longest-pause=")))
            vdb::retryPolicy().longestPause = std::chrono::milliseconds(a.mid(16).toInt());
        else if (a.startsWith(QLatin1String("--budget=")))
            vdb::retryPolicy().budget = std::chrono::milliseconds(a.mid(9).toInt());
        else if (a.toDouble() > 0)
            seconds = a.toDouble();
    }

    const QString root = QStringLiteral(VANTORO_SOURCE_DIR);
    const QString base = qEnvironmentVariable("VANTORO_CLUSTER_DIR", root + QStringLiteral("/var/cluster"));
    const int port0 = qEnvironmentVariableIntValue("VANTORO_CLUSTER_PORT") > 0
                          ? qEnvironmentVariableIntValue("VANTORO_CLUSTER_PORT")
                          : 23406;
    QList<Target> nodes;
    for (int n = 0; n < 3; ++n) {
        Target t;
        t.port = port0 + n;
        t.password = firstLine(base + QStringLiteral("/node1/vantoro-db.password"));
        t.database = QStringLiteral("qorvcluster");
        nodes << t;
    }
    if (nodes[0].password.isEmpty()) {
        std::fprintf(stderr, "no cluster: run scripts/cluster start first\n");
        return 1;
    }

    // One server: the private server of the tests, on a database of its own.
    vtest::TempDatabase single(vtest::TempDatabase::Company, QStringLiteral("clbench"));
    Target one;
    const vtest::ServerInfo s = vtest::server();
    one.host = s.host;
    one.port = s.port;
    one.user = s.user;
    one.password = s.password;
    one.database = single.name();
    prepare(one);
    check(one, "one server, 9 processes", run({one}, seconds, {}), seconds);

    // The recommended set-up: every workstation writes to one node.
    prepare(nodes[0]);
    check(nodes[0], "three nodes, 9 processes all writing to node 1", run({nodes[0]}, seconds, {}), seconds);

    prepare(nodes[0]);
    const QString pidFile = base + QStringLiteral("/node3/mariadb.run/mysqld.pid");
    const Totals cluster = run(nodes, seconds, killNode ? pidFile : QString());
    check(nodes[0], killNode ? "three nodes, 9 processes, node 3 killed after 1 s" : "three nodes, 9 processes",
          cluster, seconds);
    return 0;
}
