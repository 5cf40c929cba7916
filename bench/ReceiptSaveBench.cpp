// The save of a receipt voucher. First one process: customer receipts saved
// through saveReceipt (checks, right on the box, used-cheque read, three
// numbers drawn, seven rows) against a bare transaction of the same inserts
// sent by a plain client loop with numbers it makes up itself; prints both
// rates and their ratio (target: at most 2). Then 1 and 8 processes saving
// receipts into one box for a few seconds: vouchers per second in all and
// per process, and whether any receipt number was given twice.
//
//   build/bench/ReceiptSaveBench [saves] [seconds]
#include "BenchContext.h"
#include "shell/core/Context.h"
#include "support/TestDb.h"
#include "support/WorkedReceipt.h"
#include "vouchers/core/ReceiptSave.h"

#include <mysql.h>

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

using money::Amount;
using money::Rate;

using bench::contextOn;

// The tests' worked receipt, for 250 LYD, proposed as number 1.
vouchers::NewReceipt receipt()
{
    vouchers::NewReceipt n = vtest::workedReceipt(QDate(2025, 3, 10));
    n.proposedNo = QStringLiteral("000001");
    n.amountText = QStringLiteral("250.000");
    n.amount = n.equivalent = Amount::fromInt(250);
    return n;
}

void prepare(const QString& db)
{
    vdb::Connection c;
    vtest::configure(c, db);
    for (const char* t : {"receipt", "agentmove", "invmovement", "details", "traceop", "numbercounter", "genusn"})
        c.execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
}

void q(MYSQL* h, const QString& sql)
{
    if (mysql_query(h, sql.toUtf8().constData())) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        std::exit(1);
    }
}

// The seven inserts of one customer receipt in one transaction, numbers made up.
void bareSave(MYSQL* h, int i)
{
    const QString n = QString::number(i);
    const QString doc = QStringLiteral("111011001-%1").arg(i, 6, 10, QLatin1Char('0'));
    q(h, QStringLiteral("START TRANSACTION"));
    for (const char* l : {"'111011001', 250, 0, 250, 0", "'113011001', 0, 250, 0, 250"})
        q(h, QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, xmadeen, xdaeen, "
                            "description, moredesc, docno, costcenter, srvcode, xcurr, xrate, amount, glxcurr, chqflg, "
                            "seqsn, reconcil, tag1x) VALUES (%1, '03', '2025', '2025-03-10', %3, 'دفعة على الحساب', "
                            "'سالم', '%2', 1, 4, 'LYD', 1, 250, 'LYD', 0, %1, 0, 0)")
                 .arg(n, doc, QLatin1String(l)));
    q(h, QStringLiteral("INSERT INTO receipt (receiptno, xdate, xtime, docno, name, description, xmoney, PType, bank, "
                        "chequeno, fracc, toacc, opid, compid, officeid, usersign, invoce_no, xcurr, xrate, servcode, "
                        "glaccno, amount, duedate, toxcurr, clientbankaccno, chqflg, seqsn, xstatus) VALUES (%1, "
                        "'2025-03-10', '12:00:00', 'Client', 'سالم', 'دفعة على الحساب', 250, 0, '', '', '111011001', "
                        "'12', 0, 1, 1, 'BN', %1, 'LYD', 1, '4', '113011001', 250, '2025-03-10', 'LYD', '', 0, %1, "
                        "'NW')")
             .arg(n));
    q(h, QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, "
                        "Credit, Balance, Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, "
                        "grandtot, paxname, routex, airlineid, exchangeamount, srvcode, tr, xcurr, amount, xrate, "
                        "xdebit, xcredit, usn, seqsn, oldagentid, rfstatus) VALUES (12, '113011001', '2025-03-10', "
                        "'%2', '', 0, 0, 0, 250, 0, '0', 1, 1, 1, 'NW', '', '', 0, -250, 'دفعة على الحساب سالم', "
                        "'نقدا  ', '', 0, 4, 0, 'LYD', -250, 1, 0, 250, 0, %1, NULL, 0)")
             .arg(n, doc));
    for (int k = 0; k < 2; ++k)
        q(h, QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                            "usn) VALUES ('BN', '2025-03-10', '12:00:00', 'استلام نقدية', '%1 ', 'BENCH', '12', "
                            "'250.000', '1', %2)")
                 .arg(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), n));
    q(h, QStringLiteral("INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, Remarks, "
                        "paxname, description, OpID, GenCompID, Status, optype, xcurr, xrate, amount, seqsn) VALUES "
                        "('12', '113011001', '2025-03-10', '%2', 0, 250, 0, 'دفعة على الحساب', 'سالم', "
                        "' دفعة نقدية ايصال %3', '0001', 1, 1, 2, 'LYD', 1, -250, %1)")
             .arg(n, doc, doc.right(6)));
    q(h, QStringLiteral("COMMIT"));
}

void oneProcess(const QString& db, int saves)
{
    const vtest::ServerInfo s = vtest::server();
    prepare(db);
    MYSQL* h = mysql_init(nullptr);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(h, s.host.toUtf8().constData(), s.user.toUtf8().constData(),
                            s.password.toUtf8().constData(), db.toUtf8().constData(), unsigned(s.port), nullptr, 0)) {
        std::fprintf(stderr, "%s\n", mysql_error(h));
        std::exit(1);
    }
    vdb::Connection c;
    vtest::configure(c, db);
    const core::Context ctx = contextOn(c, 0);

    // The two kinds take turns, a round each; the best round of each counts.
    constexpr int kRounds = 5;
    const int perRound = std::max(1, saves / kRounds);
    double bareNs = 1e300, saveNs = 1e300;
    int bareNo = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < perRound; ++i)
            bareSave(h, 900000 + ++bareNo);
        bareNs = std::min(bareNs, double(t.nsecsElapsed()) / perRound);
        t.start();
        for (int i = 0; i < perRound; ++i) {
            const vouchers::ReceiptResult r = vouchers::saveReceipt(ctx, receipt());
            if (!r.saved()) {
                std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
                std::exit(1);
            }
        }
        saveNs = std::min(saveNs, double(t.nsecsElapsed()) / perRound);
    }
    mysql_close(h);
    std::printf("one process, %d rounds of %d receipts, best round of each: saveReceipt %.0f/s (%.2f ms each), "
                "bare transaction of the same inserts %.0f/s (%.2f ms each); ratio %.2f (target <= 2)\n",
                kRounds, perRound, 1e9 / saveNs, saveNs / 1e6, 1e9 / bareNs, bareNs / 1e6, saveNs / bareNs);
}

void worker(const QString& db, int id, double seconds, const QString& report)
{
    vdb::Connection c;
    vtest::configure(c, db);
    const core::Context ctx = contextOn(c, id);
    int saves = 0, failed = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        try {
            if (vouchers::saveReceipt(ctx, receipt()).saved())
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
    const int saves = args.value(1).toInt() > 0 ? args.value(1).toInt() : 500;
    const double seconds = args.value(2).toDouble() > 0 ? args.value(2).toDouble() : 5;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("rcpbench"));
    {
        vdb::Connection c;
        vtest::configure(c, db.name());
        c.execute(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES "
                                 "('111011001', 'الخزينة الرئيسية', 6), ('113011001', 'شركة النخيل', 6)"));
    }
    oneProcess(db.name(), saves);
    processes(db.name(), 1, seconds);
    processes(db.name(), 8, seconds);
    return 0;
}
