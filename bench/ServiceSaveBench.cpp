// The save of a sold service. First one process: services saved through
// saveNewService (checks, duplicate and reference reads, thirteen rows, the
// four numbers drawn in the statement that writes all but the service row
// and commits) against the same rows
// sent bare by a plain client on an open connection, its numbers drawn with
// plain statements from the same counter rows; rounds in turns, the median
// and spread of each round's own ratio printed (target: at most 1.3). Then
// 1, 4 and 8 processes (workstations, a connection each) saving services at
// once into one company for a few seconds: services per second in all and
// per process, the share of the save spent drawing the numbers, and of that
// the waiting for the counter rows other saves hold until their commit (the
// drawing time beyond what one process alone needs); and 8 workstations'
// rate against 4's (target: at least 1).
//
//   build/bench/ServiceSaveBench [rounds] [seconds]
#include "BareClient.h"
#include "BenchContext.h"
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
                           "details", "traceop", "trsn", "numbercounter", "invnoseq", "genusn"});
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

// The rows the save writes, sent bare by a plain client in one transaction:
// its four numbers drawn first with plain statements from the counter rows
// the program draws from (the invoice type's year, the operation serial,
// the TR counter with its number-table row, the month's entry counter),
// then the service row, the duplicate and reference reads the save makes,
// the other rows with their numbers, the audit row and the journal lines,
// and the commit.
void bareSave(bench::BareClient& b, int i, int year)
{
    const QString doc = QStringLiteral("8%1").arg(i, 10, 10, QLatin1Char('0'));
    b.run(QStringLiteral("START TRANSACTION"));
    const QString invno = QString::number(b.step(bench::invoiceTypeStep(QStringLiteral("Inv"), year)));
    const QString seqsn = QString::number(b.step(bench::serialStep()));
    const QString tr = QString::number(b.step(bench::counterStep(QStringLiteral("TR"))));
    b.run(QStringLiteral("INSERT INTO trsn (trsn) VALUES (%1)").arg(tr));
    const QString entry = QString::number(b.step(bench::counterStep(QStringLiteral("JournalEntry"),
                                                                    QStringLiteral("2025-03"))));
    b.run(QStringLiteral(
              "INSERT INTO foreigntrans (xdate, vendglaccno, clientglaccno, srvscode, docno, status, paxage, "
              "Paxname, xfrom, xto, remarks, xcurr, xrate, fcrvendprice, fcvendctype, fcvendcvalue, fcvendcamount, "
              "fccompctype, fccompcvalue, fccompcamount, fcagentdtype, fcagentdvalue, fcagentdamount, lccompcamount, "
              "lcagentdamount, clientdue, description, usersign, refno, vendtax, vdiscount, vdiscountype, vdisvalue, "
              "carrier, salecurr, salexrate, saleaddamount, saledisamount, fcvndfix, evrate, exchangetkt, paytype, "
              "tr, isair, invno, invType, invstatus, js, opid, officeid, seqsn) VALUES ('2025-03-10', '211011001', "
              "'113011001', '1', '%1', 'NW', 'ADT', 'SALEM/ALI MR', '2025-03-10', '2025-03-10', '', 'LYD', 1, 1000, "
              "0, 0, 0, 0, 15, 15, 1, 2, 20, 0, 0, 1245, 'طرابلس - اسطنبول', 'MS', '', 250, 7, 1, 70, '148', 'LYD', 1, "
              "0, 0, 0, 1, '', 0, %2, 0, %3, 0, 1, 0, 'BN', 1, %4)")
              .arg(doc, tr, invno, seqsn));
    const QString usn = QString::number(b.insertId());
    b.run(QStringLiteral("SELECT xdate, clientglaccno, vendglaccno FROM foreigntrans WHERE docno = '%1' AND "
                         "status = 'NW' AND carrier = '148' AND srvscode = '1' AND sn <> %2 FOR UPDATE")
              .arg(doc, usn));
    b.run(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM currnsz WHERE xcurr = 'LYD'), (SELECT COUNT(*) FROM currnsz WHERE xcurr = "
        "'LYD'), (SELECT COUNT(*) FROM agencies WHERE agencyid = '12'), (SELECT COUNT(*) FROM vendors WHERE GLaccno "
        "= '211011001'), (SELECT COUNT(*) FROM acclist WHERE ano = '113011001'), (SELECT COUNT(*) FROM acclist "
        "WHERE ano = '211011001'), (SELECT COUNT(*) FROM acclist WHERE ano = '412011001')"));
    b.run(QStringLiteral(
              "INSERT INTO cashier (xdate, custid, servcode, airlineid, docno, paxname, total, grandtot, dueamount, "
              "genaccno, status, agentname, description, remarks, docstatus, xcurr, xrate, amount, vendorglaccno, "
              "xtime, officecomm, paidcomm, opid, cashierid, Gencompid, genofficeid, extstatus, invstatus, tr, usn, "
              "seqsn) VALUES ('2025-03-10', 12, 1, 148, '%2', 'SALEM/ALI MR', 1245, 1245, 1245, '113011001', 1, "
              "'شركة النخيل', 'طرابلس - اسطنبول', '', 'NW', 'LYD', 1, 1245, '211011001', '12:00:00', 0, 0, 'MS', "
              "'00', 1, 1, '0', 0, %3, %1, %4)")
              .arg(usn, doc, tr, seqsn));
    b.run(QStringLiteral("INSERT INTO foretax (airlineid, docno, Status, wv, yr, yq, xt, libya, cp, penalty, fare, usn, "
                         "seqsn) VALUES ('148', '%2', 'NW', 0, 0, 0, 250, 0, 0, 0, 1000, %1, %3)")
              .arg(usn, doc, seqsn));
    b.run(QStringLiteral("INSERT INTO foredetails (airlineid, docno, Status, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, "
                         "r11, r12, tktype, tktclass, flightno, papertkt, usn, seqsn) VALUES ('148', '%2', 'NW', "
                         "'TIP', 'IST', '', '', '', '', '', '', '', '', '', '', 0, '', '', 0, %1, %3)")
              .arg(usn, doc, seqsn));
    b.run(QStringLiteral(
              "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, Credit, "
              "Balance, Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, grandtot, paxname, "
              "routex, airlineid, exchangeamount, srvcode, tr, xcurr, amount, xrate, xdebit, xcredit, usn, seqsn, "
              "oldagentid, rfstatus) VALUES (12, '113011001', '2025-03-10', '%2', '0', 0, 0, 1245, 0, 0, '', 1, 1, 1, "
              "'NW', 'ADT', '', 0, 0, 'SALEM/ALI MR', '', '148', 0, 1, %3, 'LYD', 1245, 1, 1245, 0, %1, %4, NULL, 0)")
              .arg(usn, doc, tr, seqsn));
    b.run(QStringLiteral(
              "INSERT INTO vendorstatment (vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, Credit, "
              "Balance, Description, xcurr, xrate, amount, tr, officeid, compromise, xdebit, xcredit, usn, seqsn, "
              "airlineid) VALUES (211011001, 113011001, 1, '2025-03-10', '%2', 0, 'NW', 0, 1180, 0, 'SALEM/ALI MR', "
              "'LYD', 1, 1180, %3, 1, '0', 0, 1180, %1, %4, '148')")
              .arg(usn, doc, tr, seqsn));
    b.run(QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                         "usn) VALUES ('BN', '2025-03-10', '12:00:00', 'تسجيل خدمة تذاكر طيران', '%1', 'BENCH', "
                         "'Vnd=7', 'Cust=12', '1', %2)")
              .arg(doc, seqsn));
    QStringList lines;
    const char* accounts[][3] = {{"113011001", "1245", "0"}, {"412011001", "20", "0"}, {"211011001", "0", "1180"},
                                 {"211011001", "0", "85"}};
    for (const auto& l : accounts)
        lines << QStringLiteral("(%5, '03', '2025', '2025-03-10', '%2', %3, %4, 'اثبات مبيعات تذاكر طيران', 'MS', "
                                "'148-%1', 1, 1, 'LYD', 1, %3 + %4, %3, %4, 'LYD', 0, %6, 0, 0)")
                     .arg(doc, QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]), entry, seqsn);
    b.run(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, "
                         "docno, costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn, "
                         "reconcil, tag1x) VALUES ") +
          lines.join(QStringLiteral(", ")));
    b.run(QStringLiteral("COMMIT"));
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

struct Throughput {
    double drawNs = 0;  // per save
    double perSecond = 0;
};

// Returns the time one save spends drawing its numbers (ns), and the saves
// per second: with one process the drawing time is the drawing itself,
// without waiting, which the run with several processes takes off its own
// to tell the waiting apart.
Throughput processes(const QString& db, int count, double seconds, double uncontendedDrawNs = 0)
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
    const double waiting = uncontendedDrawNs > 0 ? std::max(0.0, drawing - saves * uncontendedDrawNs) : 0.0;
    std::printf("%d process%s, %.0f s: %d services, %.0f/s in all, %.0f/s per process; %.0f%% of the save time "
                "drawing numbers, %.0f%% waiting for counter rows; %d conflicts retried, %d failed, "
                "%lld unbalanced entries, %lld TR and %lld invoice numbers given twice\n",
                count, count == 1 ? "" : "es", seconds, saves, saves / seconds, saves / seconds / count,
                total > 0 ? 100.0 * drawing / total : 0.0, total > 0 ? 100.0 * waiting / total : 0.0, retries,
                failed, static_cast<long long>(unbalanced), static_cast<long long>(trTwice),
                static_cast<long long>(invTwice));
    return {saves > 0 ? drawing / saves : 0.0, saves / seconds};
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
    oneProcess(db.name(), rounds);
    const double drawNs = processes(db.name(), 1, seconds).drawNs;
    const double four = processes(db.name(), 4, seconds, drawNs).perSecond;
    const double eight = processes(db.name(), 8, seconds, drawNs).perSecond;
    std::printf("8 workstations against 4: %.0f/s against %.0f/s, %.2f (target >= 1)\n", eight, four,
                four > 0 ? eight / four : 0.0);
    return 0;
}
