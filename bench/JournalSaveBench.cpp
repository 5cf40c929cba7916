// Saving a journal entry of 2, 10 and 50 lines through the program (the
// scratch lines of a workstation, saved by journal::saveNewEntry) against the
// same rows sent bare by a plain client on an open connection, as the
// program sends them: the accounts checked, then one statement that opens
// the transaction, draws the month's entry number (from the counter row the
// program draws from, by the same procedure), inserts the lines, the
// customer- and vendor-ledger rows and the audit row, and commits. Rounds are interleaved
// (200 by default, or the first argument); the medians and their ratio are
// printed for each size, and the median of each round's own ratio with its
// 10th and 90th percentiles (a round's two saves run back to back, so a
// machine that slows down for a while slows both) (target: at most 1.5, and
// not growing with the lines). Also prints what binding and expanding the
// parameters of a 50-line insert costs (target: at most 1 ms).
//
//   build/bench/JournalSaveBench [rounds]
#include "BareClient.h"
#include "ledger/core/JournalEntry.h"
#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "support/TestDb.h"

#include <mysql.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

const QDate kDay(2025, 3, 10);
// Debit lines on a customer and a cash account, credit lines on a vendor and
// a revenue account: a quarter of the lines write a customer-ledger row and
// a quarter a vendor-ledger row.
const char* const kDebit[] = {"113011001", "111011001"};
const char* const kCredit[] = {"211011001", "411011001"};

// The workstation's own processor time (ms): what the program spends
// itself, apart from waiting on the server.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fillScratch(const core::Context& ctx, const QString& table, int lines)
{
    journal::clearLines(ctx, table);
    for (int k = 0; k < lines; ++k) {
        journal::LineInput l;
        l.side = k % 2 == 0 ? ledger::Side::Debit : ledger::Side::Credit;
        l.date = kDay;
        l.accno = QLatin1String(k % 2 == 0 ? kDebit[(k / 2) % 2] : kCredit[(k / 2) % 2]);
        l.moredesc = QStringLiteral("سطر %1").arg(k);
        l.docno = QStringLiteral("D%1").arg(k);
        l.costcenter = 1;
        l.xcurr = QStringLiteral("LYD");
        l.rate = money::Rate::one();
        l.amount = l.local = money::Amount::fromInt(100 + k / 2, 3);
        journal::addLine(ctx, table, l);
    }
}

QString text(const QString& s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

// The same rows as the program writes, sent by a plain client as the
// program sends them: the check of the lines' accounts, then one compound
// statement that opens the transaction, draws the month's entry number from
// the counter row the program draws from (by the same procedure, which
// checks it against the largest in use), writes the lines, the customer-
// and vendor-ledger rows, the audit row and the save's token, and commits.
// The lines are the client's own (a plain client has no scratch table to
// read them back from).
void bareSave(MYSQL* h, int lines, int round)
{
    auto run = [&](const QString& sql) {
        const QByteArray b = sql.toUtf8();
        if (mysql_real_query(h, b.constData(), b.size()) != 0) {
            std::fprintf(stderr, "%s\n", mysql_error(h));
            std::exit(1);
        }
        do {
            if (MYSQL_RES* r = mysql_store_result(h))
                mysql_free_result(r);
        } while (mysql_next_result(h) == 0);
    };
    // The program's checks of the lines' accounts: in the chart, and whose
    // they are among the customers and the vendors.
    run(QStringLiteral("SELECT a.ano, 1, a.aname, CAST(g.agencyid AS SIGNED), v.GLaccno IS NOT NULL FROM acclist a "
                       "LEFT JOIN agencies g ON g.GenAccNo = a.ano LEFT JOIN vendors v ON v.GLaccno = a.ano "
                       "WHERE a.ano IN ('113011001', '211011001', '111011001', '411011001')"));
    QString details = QStringLiteral(
        "INSERT INTO details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
        "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn, reconcil, tag1x) VALUES ");
    // The ledger rows with every column the program writes.
    QString customers = QStringLiteral(
        "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, Credit, Balance, "
        "Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, grandtot, paxname, routex, "
        "airlineid, exchangeamount, srvcode, tr, xcurr, amount, xrate, xdebit, xcredit, usn, seqsn, oldagentid, "
        "rfstatus, chqflg, applyx, compromise) VALUES ");
    QString vendors = QStringLiteral(
        "INSERT INTO vendorstatment (vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, Credit, "
        "Balance, Description, xcurr, xrate, amount, tr, officeid, compromise, xdebit, xcredit, usn, seqsn, "
        "airlineid, chqflg) VALUES ");
    bool firstC = true, firstV = true;
    for (int k = 0; k < lines; ++k) {
        const bool debit = k % 2 == 0;
        const QString acc = QLatin1String(debit ? kDebit[(k / 2) % 2] : kCredit[(k / 2) % 2]);
        const QString amount = QString::number(100 + k / 2) + QStringLiteral(".000");
        const QString dr = debit ? amount : QStringLiteral("0.000"), cr = debit ? QStringLiteral("0.000") : amount;
        const QString moredesc = text(QStringLiteral("سطر %1").arg(k)), docno = text(QStringLiteral("D%1").arg(k));
        details += (k ? QStringLiteral(", (") : QStringLiteral("(")) +
                   QStringLiteral("NULL, vEntry, '03', '2025', '2025-03-10', ") + text(acc) + QStringLiteral(", '") +
                   dr + QStringLiteral("', '") + cr + QStringLiteral("', 'bare', ") + moredesc + QStringLiteral(", ") +
                   docno + QStringLiteral(", 1, NULL, 'LYD', '1.000000', '") + amount + QStringLiteral("', '") + dr +
                   QStringLiteral("', '") + cr + QStringLiteral("', 'LYD', 0, NULL, 0, 0)");
        if (acc == QLatin1String("113011001")) {
            customers += (firstC ? QStringLiteral("(") : QStringLiteral(", (")) +
                         QStringLiteral("12, '113011001', '2025-03-10', vRef, ") + docno +
                         QStringLiteral(", '0.0000', '0.0000', '") + dr + QStringLiteral("', '") + cr +
                         QStringLiteral("', 0, 'bare', 1, 35, 1, 'GL', '', '', '0.0000', '0.0000', ") + moredesc +
                         QStringLiteral(", '', '0', '0.0000', 19, 0, 'LYD', '") + amount +
                         QStringLiteral("', '1.000000', '0.0000', '0.0000', 0, 0, NULL, 0, 0, 0, NULL)");
            firstC = false;
        }
        if (acc == QLatin1String("211011001")) {
            vendors += (firstV ? QStringLiteral("(") : QStringLiteral(", (")) +
                       QStringLiteral("211011001, 0, 19, '2025-03-10', vRef, 0, 'GL', '") + dr + QStringLiteral("', '") +
                       cr + QStringLiteral("', 0, 'bare', 'LYD', '1.000000', '") + amount +
                       QStringLiteral("', 0, 1, '0', '0.0000', '0.0000', 0, 0, NULL, 0)");
            firstV = false;
        }
    }
    QString block = QStringLiteral("BEGIN NOT ATOMIC DECLARE vEntry, vFirst BIGINT DEFAULT 0; DECLARE vRef VARCHAR(40); "
                                   "START TRANSACTION; "
                                   "CALL spDrawEntry('03', '2025', vEntry); SET vRef = CONCAT(vEntry, ' / 03 / 2025'); ") +
                    details + QStringLiteral("; SET vFirst = LAST_INSERT_ID(); ");
    if (!firstC)
        block += customers + QStringLiteral("; ");
    if (!firstV)
        block += vendors + QStringLiteral("; ");
    block += QStringLiteral("INSERT INTO traceop (OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, "
                            "usn) VALUES ('AH', '2025-03-10', '10:00:00', 'Insert MJ', vRef, 'WS', 'b%1', '', '35', '0'); "
                            "insert into savetokens (token, savedat, note) values (UUID(), utc_timestamp(), vEntry); "
                            "SELECT vEntry, vFirst; COMMIT; END")
                 .arg(round);
    run(block);
}

// Binding and expanding the parameters of a 50-line insert of `details`.
double bindMicros(vdb::Connection& c)
{
    std::vector<double> times;
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer t;
        t.start();
        vdb::Insert ins(QStringLiteral("details"));
        for (int k = 0; k < 50; ++k) {
            ins.row();
            ins.set(QStringLiteral("sn"), QVariant(QMetaType::fromType<qint64>()));
            const char* cols[] = {"EntityNo", "Mon", "Yr", "xdate", "AccNo", "madeen", "daeen", "description",
                                  "moredesc", "docno", "costcenter", "srvcode", "xcurr", "xrate", "amount",
                                  "xmadeen", "xdaeen", "glxcurr", "chqflg", "seqsn", "reconcil", "tag1x"};
            for (const char* col : cols)
                ins.set(QLatin1String(col), QStringLiteral("%1").arg(k));
        }
        vdb::Query q(c);
        q.setSql(ins.sql());
        for (int k = 0; k < 50 * 23; ++k)
            q.bind(QStringLiteral("v%1").arg(k), QStringLiteral("12.500"));
        const QString sql = q.expandedSql();
        times.push_back(t.nsecsElapsed() / 1000.0);
        if (sql.isEmpty())
            std::exit(1);
    }
    return median(times);
}

qint64 questions(vdb::Connection& c)
{
    vdb::Query q(c);
    q.setSql(QStringLiteral("SHOW SESSION STATUS LIKE 'Questions'"));
    q.open();
    return q.field(1).asInt64();
}

} // namespace

int main(int argc, char** argv)
{
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("bjs"));
    vdb::Connection c;
    vtest::configure(c, db.name());
    c.open();
    c.execute(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011001', 'عميل', 6), "
                             "('211011001', 'مزود', 6), ('111011001', 'الخزينة', 6), ('411011001', 'ايراد', 6)"));
    c.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'عميل', '113011001')"));
    c.execute(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('7', 'مزود', '211011001')"));

    core::Context ctx;
    ctx.connection = &c;
    ctx.operatorId = QStringLiteral("0001");
    ctx.userSign = QStringLiteral("AH");
    ctx.officeId = 1;
    ctx.compId = 35;
    ctx.localCurrency = QStringLiteral("LYD");
    ctx.places = 3;
    ctx.pcName = QStringLiteral("WS-BENCH");
    ctx.scratchSuffix = QStringLiteral("b1");
    const journal::Scratch scratch = journal::scratchNames(ctx.scratchSuffix);
    journal::ensureScratchTables(c, scratch);

    MYSQL* h = bench::bareConnect(db.name());

    const int rounds = bench::roundsFrom(argc, argv, 200);
    std::printf("journal save: program against the same rows sent bare (medians of %d rounds, ms)\n", rounds);
    std::printf("%6s %10s %10s %7s %7s %11s %11s %12s %12s %9s\n", "lines", "program", "bare", "ratio", "paired",
                "paired p10", "paired p90", "statements", "program cpu", "bare cpu");
    for (int lines : {2, 10, 50}) {
        std::vector<double> program, bare, programCpu, bareCpu, paired;
        for (int round = 0; round < rounds + 1; ++round) {
            fillScratch(ctx, scratch.lines, lines);
            QElapsedTimer t;
            double cpu = cpuMs();
            t.start();
            const auto r = journal::saveNewEntry(ctx, scratch.lines, {kDay, QStringLiteral("قيد القياس")});
            const double p = t.nsecsElapsed() / 1e6;
            const double pc = cpuMs() - cpu;
            if (!r.saved()) {
                std::fprintf(stderr, "the entry was refused\n");
                return 1;
            }
            cpu = cpuMs();
            t.restart();
            bareSave(h, lines, round);
            const double b = t.nsecsElapsed() / 1e6;
            const double bc = cpuMs() - cpu;
            if (round > 0) {  // the first round warms both up
                program.push_back(p);
                paired.push_back(p / b);
                bare.push_back(b);
                programCpu.push_back(pc);
                bareCpu.push_back(bc);
            }
        }
        const double mp = median(program), mb = median(bare);
        // The statements of one more save, counted by the server.
        fillScratch(ctx, scratch.lines, lines);
        const qint64 before = questions(c);
        journal::saveNewEntry(ctx, scratch.lines, {kDay, QStringLiteral("قيد القياس")});
        const qint64 statements = questions(c) - before - 1;
        std::printf("%6d %10.2f %10.2f %7.2f %7.2f %11.2f %11.2f %12lld %12.2f %9.2f\n", lines, mp, mb, mp / mb,
                    median(paired), bench::percentile(paired, 0.1), bench::percentile(paired, 0.9), statements,
                    median(programCpu), median(bareCpu));
    }
    std::printf("binding and expanding a 50-line insert (1,150 parameters): %.0f us\n", bindMicros(c));
    mysql_close(h);
    return 0;
}
