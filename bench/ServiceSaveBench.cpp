// The save of a sold service. First one process: services saved through
// saveNewService (checks, duplicate and reference reads, thirteen rows, the
// four numbers drawn in the statement that writes all but the service row
// and commits) against the same statements sent bare by a plain client on
// an open connection, round trip for round trip as the program sends them;
// rounds in turns, the median and spread of each round's own ratio printed
// (target: at most 1.3). Then 1, 4 and 8 processes (workstations, a
// connection each) saving services at once into one company for a few
// seconds, and 1, 2, 4 and 8 plain clients sending the same statements with
// nothing between their saves, in the same run: services per second, the
// share of the save spent in the statement that draws the numbers, the
// server's own count of row-lock waits and the time they took (the waiting
// for counter rows other saves hold until their commit), and the program's
// rate against the plain clients' at each count (target: at least 0.9 at 8);
// also 8 workstations' rate against 4's.
//
//   build/bench/ServiceSaveBench [rounds] [seconds]
#include "BareClient.h"
#include "BenchContext.h"
#include "Scaling.h"
#include "platform/clock/Clock.h"
#include "shell/core/FaultHook.h"
#include "services/core/SaveService.h"
#include "shell/core/Context.h"
#include "support/TestDb.h"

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

void connectTo(vdb::Connection& c, const QString& db) { vtest::configure(c, db); }

using bench::contextOn;

services::NewService ticket(int process, int i)
{
    services::NewService s;
    s.settings.discountAccount = QStringLiteral("412011001");
    s.vendorCode = QStringLiteral("7");
    s.vendorAccount = QStringLiteral("211011001");
    s.customerNo = QStringLiteral("12");
    s.customerName = QStringLiteral("شركة النخيل");
    s.customerAccount = QStringLiteral("113011001");
    s.debitLimit = Amount::fromInt(0);  // a customer without a limit: no balance read
    s.serviceName = QStringLiteral("تذاكر طيران");
    s.serviceCode = 1;
    s.airTicket = true;
    s.carrier = QStringLiteral("148");
    s.docno = QStringLiteral("9%1%2").arg(process, 2, 10, QLatin1Char('0')).arg(i, 8, 10, QLatin1Char('0'));
    s.paxAge = QStringLiteral("ADT");
    s.paxName = QStringLiteral("SALEM/ALI MR");
    s.date = QDate(2025, 3, 10);
    s.from = s.to = s.date;
    s.description = QStringLiteral("طرابلس - اسطنبول");
    s.staffSign = QStringLiteral("MS");
    services::PricingInput& p = s.pricing;
    p.baseFare = Amount::fromInt(1000);
    p.taxes = Amount::fromInt(250);
    p.vendorDiscount = {Amount::fromInt(7), services::Mode::Percent};
    p.customerExtra = {Amount::fromInt(15), services::Mode::Fixed};
    p.customerDiscount = {Amount::fromInt(2), services::Mode::Percent};
    p.purchaseCurrency = p.saleCurrency = QStringLiteral("LYD");
    p.saleRate = p.purchaseRate = p.saleLocalRate = Rate::one();
    s.taxes.xt = Amount::fromInt(250);
    s.route = {QStringLiteral("TIP"), QStringLiteral("IST")};
    return s;
}

void prepare(const QString& db)
{
    vdb::Connection c;
    connectTo(c, db);
    c.execute(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn) VALUES ('LYD', 1)"));
    c.execute(QStringLiteral("INSERT IGNORE INTO acclist (ano) VALUES ('113011001'), ('211011001'), ('412011001')"));
    bench::emptyTables(c, {"foreigntrans", "foretax", "foredetails", "cashier", "agentmove", "vendorstatment",
                           "details", "traceop", "trsn", "numbercounter", "numberpool", "invnoseq", "genusn", "savetokens"});
}

// Time spent drawing the numbers: the statement that draws them all (and
// writes the rows that take them), from the step "numbers" before it to the
// save's return (the statement is the save's last and carries its commit).
struct DrawTimer {
    QElapsedTimer clock;
    qint64 drawing = 0;
    bool inDraw = false;
    void step(const QString& s)
    {
        if (s == QLatin1String("numbers")) {
            clock.start();
            inDraw = true;
        }
    }
    void saved()
    {
        if (inDraw)
            drawing += clock.nsecsElapsed();
        inDraw = false;
    }
};

// ---------------------------------------------------------------- one process

// The save sent bare by a plain client, round trip for round trip as the
// program sends it: the read of the references, the transaction's start,
// the ticket number's gate row, the duplicate test (a plain read under the
// gate), the service row, then one compound statement that draws the four
// numbers from the counter rows the program draws from (by the same
// procedures), writes every other row with them and commits.
void bareSave(bench::BareClient& b, qint64 i, int year)
{
    const QString doc = QStringLiteral("8%1").arg(i, 10, 10, QLatin1Char('0'));
    b.run(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM currnsz WHERE xcurr = 'LYD'), (SELECT COUNT(*) FROM currnsz WHERE xcurr = "
        "'LYD'), (SELECT COUNT(*) FROM agencies WHERE agencyid = '12'), (SELECT COUNT(*) FROM vendors WHERE GLaccno "
        "= '211011001'), (SELECT COUNT(*) FROM acclist WHERE ano = '113011001'), (SELECT COUNT(*) FROM acclist "
        "WHERE ano = '211011001'), (SELECT COUNT(*) FROM acclist WHERE ano = '412011001')"));
    b.run(QStringLiteral("START TRANSACTION"));
    b.run(QStringLiteral("UPDATE checkgate FORCE INDEX (PRIMARY) SET passes = passes + 1 WHERE gate = 'ticket' AND "
                         "share IN (CRC32(WEIGHT_STRING(RTRIM(CONVERT('%1' USING utf8mb4) COLLATE "
                         "utf8mb4_unicode_ci))) MOD 1024) ORDER BY share")
              .arg(doc));
    b.run(QStringLiteral("SELECT xdate, clientglaccno, vendglaccno FROM foreigntrans WHERE docno = '%1' AND status = "
                         "'NW' AND carrier = '148' AND srvscode = '1' LIMIT 1")
              .arg(doc));
    b.run(QStringLiteral(
              "INSERT INTO foreigntrans (xdate, vendglaccno, clientglaccno, srvscode, docno, status, paxage, "
              "Paxname, xfrom, xto, remarks, xcurr, xrate, fcrvendprice, fcvendctype, fcvendcvalue, fcvendcamount, "
              "fccompctype, fccompcvalue, fccompcamount, fcagentdtype, fcagentdvalue, fcagentdamount, lccompcamount, "
              "lcagentdamount, clientdue, description, usersign, refno, vendtax, vdiscount, vdiscountype, vdisvalue, "
              "carrier, salecurr, salexrate, saleaddamount, saledisamount, fcvndfix, evrate, exchangetkt, paytype, "
              "tr, isair, invno, invType, invstatus, js, opid, officeid, seqsn) VALUES ('2025-03-10', '211011001', "
              "'113011001', '1', '%1', 'NW', 'ADT', 'SALEM/ALI MR', '2025-03-10', '2025-03-10', '', 'LYD', "
              "'1.000000', '1000.000', 0, '0.0000', '0.0000', 0, '15.0000', '15.0000', 1, '2.0000', '20.0000', "
              "'0.000', '0.000', '1245.000', 'طرابلس - اسطنبول', 'MS', '', '250.000', '7.0000', 1, '70.0000', '148', "
              "'LYD', '1.000000', '0.000', '0.000', '0.000', '1.000000', '', 0, 0, 0, 0, 1, 1, 0, 'BN', 1, 0)")
              .arg(doc));
    const QString usn = QString::number(b.insertId());
    QString lines;
    const char* accounts[][4] = {{"113011001", "1245.000", "0.000", "طرابلس - اسطنبول"},
                                 {"412011001", "20.000", "0.000", "طرابلس - اسطنبول"},
                                 {"211011001", "0.000", "1180.000", "MS"},
                                 {"211011001", "0.000", "85.000", "MS"}};
    for (const auto& l : accounts) {
        const QString dr = QString::fromUtf8(l[1]), cr = QString::fromUtf8(l[2]);
        lines += (lines.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("(NULL, vEntry, '03', '2025', '2025-03-10', '%1', '%2', '%3', 'اثبات مبيعات تذاكر "
                                "طيران', '%4', '148-%5', 1, 1, 'LYD', '1.000000', '%6', '%2', '%3', 'LYD', 0, vSeq, 0, 0)")
                     .arg(QLatin1String(l[0]), dr, cr, QString::fromUtf8(l[3]), doc,
                          dr == QLatin1String("0.000") ? cr : dr);
    }
    b.run(QStringLiteral(
              "BEGIN NOT ATOMIC DECLARE vEntry, vFirst BIGINT DEFAULT 0; DECLARE vRef VARCHAR(40); DECLARE vInv INT; "
              "DECLARE vSeq, vTr BIGINT; SAVEPOINT vt_writes; "
              "CALL spStepInvNo('Inv', %3, vInv); CALL spStepGenUSN(vSeq); CALL spDrawTR(vTr); "
              "CALL spDrawEntry('03', '2025', vEntry); SET vRef = CONCAT(vEntry, ' / 03 / 2025'); "
              "INSERT INTO details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
              "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn, reconcil, tag1x) "
              "VALUES %4; SET vFirst = LAST_INSERT_ID(); "
              "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, Credit, "
              "Balance, Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, grandtot, paxname, "
              "routex, airlineid, exchangeamount, srvcode, tr, xcurr, amount, xrate, xdebit, xcredit, usn, seqsn, "
              "oldagentid, rfstatus, chqflg, applyx, compromise) VALUES (12, '113011001', '2025-03-10', '%1', '0', "
              "'0.0000', '0.0000', '1245.000', '0.000', 0, '', 1, 1, 1, 'NW', 'ADT', '', '0.0000', '0.0000', "
              "'SALEM/ALI MR', '', '148', '0.0000', 1, vTr, 'LYD', '1245.000', '1.000000', '1245.000', '0.000', %2, "
              "vSeq, NULL, 0, 0, 0, NULL); "
              "INSERT INTO vendorstatment (vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, "
              "Credit, Balance, Description, xcurr, xrate, amount, tr, officeid, compromise, xdebit, xcredit, usn, "
              "seqsn, airlineid, chqflg) VALUES (211011001, 113011001, 1, '2025-03-10', '%1', 0, 'NW', '0.000', "
              "'1180.000', 0, 'SALEM/ALI MR', 'LYD', '1.000000', '1180.000', vTr, 1, '0', '0.000', '1180.000', %2, "
              "vSeq, '148', 0); "
              "INSERT INTO cashier (xdate, custid, servcode, airlineid, docno, paxname, total, grandtot, dueamount, "
              "genaccno, status, agentname, description, remarks, docstatus, xcurr, xrate, amount, vendorglaccno, "
              "xtime, officecomm, paidcomm, opid, cashierid, Gencompid, genofficeid, extstatus, invstatus, tr, usn, "
              "seqsn) VALUES ('2025-03-10', 12, 1, 148, '%1', 'SALEM/ALI MR', '1245.000', '1245.000', '1245.000', "
              "'113011001', 1, 'شركة النخيل', 'طرابلس - اسطنبول', '', 'NW', 'LYD', '1.000000', '1245.000', "
              "'211011001', '12:00:00', 0, 0, 'MS', '00', 1, 1, '0', 0, vTr, %2, vSeq); "
              "INSERT INTO foretax (airlineid, docno, Status, wv, yr, yq, xt, libya, cp, penalty, fare, usn, seqsn) "
              "VALUES ('148', '%1', 'NW', '0.000', '0.000', '0.000', '250.000', '0.000', '0.000', '0.000', "
              "'1000.000', %2, vSeq); "
              "INSERT INTO foredetails (airlineid, docno, Status, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, "
              "tktype, tktclass, flightno, papertkt, usn, seqsn) VALUES ('148', '%1', 'NW', 'TIP', 'IST', '', '', '', "
              "'', '', '', '', '', '', '', 0, '', '', 0, %2, vSeq); "
              "INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, usn) VALUES "
              "('BN', '2025-03-10', '12:00:00', 'تسجيل خدمة تذاكر طيران', '%1', 'BENCH', 'Vnd=7', 'Cust=12', '1', "
              "vSeq); "
              "UPDATE foreigntrans SET tr = vTr, invno = vInv, seqsn = vSeq WHERE sn = %2; "
              "insert into savetokens (token, savedat, note) values (UUID(), utc_timestamp(), CONCAT_WS(' ', vEntry, "
              "vInv, vSeq, vTr)); SELECT vEntry, vFirst, vInv, vSeq, vTr; COMMIT; END")
              .arg(doc, usn)
              .arg(year)
              .arg(lines));
}

// Rounds in turns, a save of each; the median and spread of each round's
// own ratio.
void oneProcess(const QString& db, int rounds)
{
    prepare(db);
    bench::BareClient bare(db);
    vdb::Connection c;
    connectTo(c, db);
    const core::Context ctx = contextOn(c, 0);
    const int year = ctx.workstationNow().date().year();
    DrawTimer draws;
    core::setFaultHook([&](const QString& step) { draws.step(step); });
    double saving = 0;
    const bench::Paired p = bench::inTurnsPaired(
        rounds,
        [&](int round) {
            QElapsedTimer t;
            t.start();
            const services::SaveOutcome r = services::saveNewService(ctx, ticket(0, round));
            draws.saved();
            saving += double(t.nsecsElapsed());
            if (!r.saved()) {
                std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
                std::exit(1);
            }
        },
        [&](int round) { bareSave(bare, round, year); });
    core::setFaultHook({});
    bench::printPaired("service save, one process", p, 1.3);
    std::printf("  %.0f%% of the program's save drawing numbers\n", saving > 0 ? 100.0 * double(draws.drawing) / saving : 0.0);
}

// ---------------------------------------------------------------- many processes

void worker(const QString& db, int id, double seconds, const QString& report)
{
    vdb::Connection c;
    connectTo(c, db);
    const core::Context ctx = contextOn(c, id);
    DrawTimer draws;
    core::setFaultHook([&](const QString& step) { draws.step(step); });
    int saves = 0, failed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < seconds * 1000; ++i) {
        try {
            const bool saved = services::saveNewService(ctx, ticket(id, i)).saved();
            draws.saved();
            if (saved)
                ++saves;
            else
                ++failed;
        } catch (const std::exception&) {
            draws.saved();
            ++failed;
        }
    }
    const qint64 total = clock.nsecsElapsed();
    QFile out(report);
    if (out.open(QIODevice::WriteOnly))
        out.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                      .arg(saves)
                      .arg(failed)
                      .arg(draws.drawing)
                      .arg(total)
                      .arg(vdb::retryCount())
                      .toUtf8());
}

// `count` workstations saving at once for `seconds`; the run's figures, the
// row-lock waits the server counted meanwhile among them.
bench::Run processes(const QString& db, int count, double seconds)
{
    prepare(db);
    bench::BareClient probe(db);
    const bench::LockWaits before = bench::serverLockWaits(probe);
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
    const bench::LockWaits waits = bench::serverLockWaits(probe) - before;
    int saves = 0, failed = 0, retries = 0;
    double drawing = 0, total = 0;
    for (int id = 1; id <= count; ++id) {
        QFile f(dir.filePath(QString::number(id)));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList n = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char(' '));
        saves += n.value(0).toInt();
        failed += n.value(1).toInt();
        drawing += n.value(2).toDouble();
        total += n.value(3).toDouble();
        retries += n.value(4).toInt();
    }
    vdb::Connection c;
    connectTo(c, db);
    auto one = [&](const char* sql) {
        vdb::Query qq(c);
        qq.setSql(QLatin1String(sql));
        qq.open();
        return qq.field(0).asInt64();
    };
    const qint64 unbalanced = one("SELECT COUNT(*) FROM (SELECT EntityNo FROM details GROUP BY EntityNo, Mon, Yr "
                                  "HAVING SUM(madeen) <> SUM(daeen)) x");
    const qint64 trTwice = one("SELECT COUNT(*) - COUNT(DISTINCT tr) FROM foreigntrans");
    const qint64 invTwice = one("SELECT COUNT(*) - COUNT(DISTINCT invno) FROM foreigntrans");
    std::printf("%d process%s, %.0f s: %d services, %.0f/s in all, %.0f/s per process; %.0f%% of the save time "
                "in the statement that draws the numbers; %lld row-lock waits, %.2f ms a save waiting for rows "
                "others hold (%.0f%% of the save time); %d conflicts retried, %d failed, %lld unbalanced entries, "
                "%lld TR and %lld invoice numbers given twice\n",
                count, count == 1 ? "" : "es", seconds, saves, saves / seconds, saves / seconds / count,
                total > 0 ? 100.0 * drawing / total : 0.0, static_cast<long long>(waits.waits),
                saves > 0 ? double(waits.ms) / saves : 0.0, total > 0 ? 100.0 * double(waits.ms) * 1e6 / total : 0.0,
                retries, failed, static_cast<long long>(unbalanced), static_cast<long long>(trTwice),
                static_cast<long long>(invTwice));
    std::fflush(stdout);
    bench::Run t;
    t.savers = count;
    t.saves = saves;
    t.failed = failed;
    // The rate over the time given: the workers count their saves in it.
    t.seconds = seconds;
    t.saverSeconds = total / 1e9;
    t.waits = waits;
    return t;
}

// The same statements sent by `count` plain clients with nothing between
// their saves, each its own documents.
bench::Run plainClients(const QString& db, int count, double seconds)
{
    prepare(db);
    const int year = vclock::nowLocal().date().year();
    const bench::Run r = bench::plainClients(db, count, 0, seconds, [year](bench::BareClient& b, int k, int i) {
        bareSave(b, (k + 1) * 10000000 + i, year);
        return true;
    });
    bench::printRun(count == 1 ? "plain client" : "plain clients", r);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = bench::roundsFrom(argc, argv, 200);
    const double seconds = args.value(2).toDouble() > 0 ? args.value(2).toDouble() : 5;

    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("svcbench"));
    {
        vdb::Connection c;
        connectTo(c, db.name());
        c.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                                 "('12', 'شركة النخيل', '113011001', 100000000)"));
        c.execute(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الليبية', '211011001')"));
    }
    const bench::DeadlockCount deadlocks(db.name());
    oneProcess(db.name(), rounds);
    std::map<int, bench::Run> program, plain;
    for (int n : {1, 4, 8})
        program[n] = processes(db.name(), n, seconds);
    for (int n : {1, 2, 4, 8})
        plain[n] = plainClients(db.name(), n, seconds);
    const double four = program[4].perSecond(), eight = program[8].perSecond();
    std::printf("8 workstations against 4: %.0f/s against %.0f/s, %.2f (target >= 1)\n", eight, four,
                four > 0 ? eight / four : 0.0);
    bench::printCeiling("services", program, plain);
    deadlocks.report(db.name());
    return 0;
}
