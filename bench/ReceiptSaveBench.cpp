// The save of a receipt voucher. First one process: customer receipts saved
// through saveReceipt (checks, right on the box, three numbers drawn, seven
// rows) against the same rows sent bare by a plain client on an open
// connection, in one statement that opens and commits its transaction (as
// the program sends it), its numbers drawn by the routines the program
// calls (the operation serial, the box's receipt number, the month's entry
// number); rounds in turns, the median and
// spread of each round's own ratio printed (target: at most 1.5). Then 1
// and 8 processes saving receipts into one box for a few seconds: vouchers
// per second in all and per process, and whether any receipt number was
// given twice.
//
//   build/bench/ReceiptSaveBench [rounds] [seconds]
#include "BareClient.h"
#include "BenchContext.h"
#include "CashBoxBench.h"
#include "shell/core/Context.h"
#include "support/TestDb.h"
#include "vouchers/core/ReceiptSave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void prepare(const QString& db)
{
    vdb::Connection c;
    vtest::configure(c, db);
    bench::emptyTables(c, {"receipt", "agentmove", "invmovement", "details", "traceop", "numbercounter", "numberpool", "genusn"});
}

void failOn(const vouchers::ReceiptResult& r)
{
    if (!r.saved()) {
        std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
        std::exit(1);
    }
}

void oneProcess(const QString& db, int rounds)
{
    prepare(db);
    bench::BareClient bare(db);
    vdb::Connection c;
    vtest::configure(c, db);
    const core::Context ctx = bench::boxContext(c, 0);
    const vouchers::NewReceipt n = bench::receiptFrom(0);
    const bench::Paired p = bench::inTurnsPaired(
        rounds, [&](int) { failOn(vouchers::saveReceipt(ctx, n)); }, [&](int) { bench::bareReceipt(bare); });
    bench::printPaired("receipt save, one process", p);
}

void worker(const QString& db, int id, double seconds, const QString& report)
{
    vdb::Connection c;
    vtest::configure(c, db);
    const core::Context ctx = bench::boxContext(c, id);
    const vouchers::NewReceipt n = bench::receiptFrom(0);
    int saves = 0, failed = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        try {
            if (vouchers::saveReceipt(ctx, n).saved())
                ++saves;
            else
                ++failed;
        } catch (const std::exception&) {
            ++failed;
        }
    }
    QFile out(report);
    if (out.open(QIODevice::WriteOnly))
        out.write(QStringLiteral("%1 %2\n").arg(saves).arg(failed).toUtf8());
}

void processes(const QString& db, int count, double seconds)
{
    prepare(db);
    QTemporaryDir dir;
    QList<pid_t> children;
    for (int id = 1; id <= count; ++id) {
        const pid_t pid = fork();
        if (pid == 0) {
            worker(db, id, seconds, dir.filePath(QString::number(id)));
            _exit(0);
        }
        children << pid;
    }
    for (pid_t pid : children)
        waitpid(pid, nullptr, 0);
    int saves = 0, failed = 0;
    for (int id = 1; id <= count; ++id) {
        QFile f(dir.filePath(QString::number(id)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList n = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char(' '));
        saves += n.value(0).toInt();
        failed += n.value(1).toInt();
    }
    vdb::Connection c;
    vtest::configure(c, db);
    vdb::Query qq(c);
    qq.setSql(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT receiptno), MAX(receiptno) FROM receipt"));
    qq.open();
    std::printf("%d process%s, %.0f s into one box: %d receipts, %.0f/s in all, %.0f/s per process; %d failed, "
                "%lld receipt numbers given twice, highest number %lld\n",
                count, count == 1 ? "" : "es", seconds, saves, saves / seconds, saves / seconds / count, failed,
                static_cast<long long>(qq.field(0).asInt64()), static_cast<long long>(qq.field(1).asInt64()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = bench::roundsFrom(argc, argv, 200);
    const double seconds = args.value(2).toDouble() > 0 ? args.value(2).toDouble() : 5;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("rcpbench"));
    {
        vdb::Connection c;
        vtest::configure(c, db.name());
        bench::seedCashBox(c, 1);
    }
    oneProcess(db.name(), rounds);
    processes(db.name(), 1, seconds);
    processes(db.name(), 8, seconds);
    return 0;
}
