// The cash-box movement's Show: one box with `month` vouchers in March
// (half receipts, half payments, and a few incoming transfers) and three
// quarters as many before it, among `total` vouchers of a hundred boxes over four months.
// The program's fill (the table emptied, the opening sums, one INSERT …
// SELECT per kind of line, the lines read back for the grid, in one
// transaction) against the same rows copied by one bare INSERT … SELECT on
// a plain connection; rounds in turns, the median and spread of each
// round's own ratio (target: at most 1.5), and the time to the filled grid.
// The bare copy with the rows read back is printed beside it.
//
//   build/bench/MoneyMovementBench [rounds] [total vouchers] [vouchers of the box in the month]
#include "BareClient.h"
#include "BenchContext.h"
#include "cash/core/MoneyMovement.h"
#include "support/TestDb.h"

#include <cstdio>
#include <cstdlib>

namespace {

// `count` vouchers of `table` from the sequence, shaped by the SQL
// expressions for the box, the date and the account side; numbered (and
// given their serials) from `offset` on, so that the vouchers of a box, made
// by several calls, keep the numbers of the box apart as its unique key asks.
void generate(bench::BareClient& b, const char* table, const char* number, qint64 count, const QString& box,
              const QString& date, const QString& toacc, const QString& glaccno, qint64 offset)
{
    b.run(QStringLiteral("INSERT INTO %1 (%2, officeid, xcurr, fracc, xstatus, xdate, xtime, xmoney, amount, toacc, "
                         "glaccno, toxcurr, PType, chequeno, name, description, usersign, opid, xrate, invoce_no, "
                         "seqsn, bank) SELECT seq + %7, 1, 'LYD', %3, 'NW', %4, '10:15:00', 10 + MOD(seq, 97), "
                         "10 + MOD(seq, 97), %5, %6, 'LYD', MOD(seq, 3), CONCAT('CH', seq), 'سالم عبد الله', "
                         "'دفعة على الحساب', 'AH', 1, 1, MOD(seq, 9000), seq + %7, 'مصرف الجمهورية' "
                         "FROM seq_1_to_%8")
              .arg(QLatin1String(table), QLatin1String(number), box, date, toacc, glaccno)
              .arg(offset)
              .arg(count));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = bench::roundsFrom(argc, argv, 15);
    const qint64 total = argc > 2 ? std::atoll(argv[2]) : 500000;
    const qint64 month = argc > 3 ? std::atoll(argv[3]) : 5000;
    vtest::TempDatabase db(vtest::TempDatabase::Company, QStringLiteral("mmbench"));
    bench::BareClient b(db.name());

    // The box 111011000 has `month` vouchers in March and three quarters as
    // many before; the other 99 boxes share the rest over January to April.
    // A tenth of the box's March payments are other boxes' transfers into it.
    const qint64 half = month / 2;
    const QString target = QStringLiteral("'111011000'");
    const QString party = QStringLiteral("'12'"), partyAccount = QStringLiteral("'113011001'");
    const QString inMarch = QStringLiteral("DATE_ADD('2024-03-01', INTERVAL seq % 31 DAY)");
    const QString before = QStringLiteral("DATE_ADD('2024-01-01', INTERVAL seq % 59 DAY)");
    const QString anyDay = QStringLiteral("DATE_ADD('2024-01-01', INTERVAL seq % 120 DAY)");
    const QString otherBox = QStringLiteral("CONCAT('111011', LPAD(1 + seq % 99, 3, '0'))");
    const qint64 rest = (total - 2 * month) / 2;
    std::printf("filling %lld vouchers...\n", static_cast<long long>(total));
    std::fflush(stdout);
    generate(b, "receipt", "receiptno", half, target, inMarch, party, partyAccount, 0);
    generate(b, "receipt", "receiptno", half, target, before, party, partyAccount, 1000000);
    generate(b, "receipt", "receiptno", rest, otherBox, anyDay, party, partyAccount, 2000000);
    generate(b, "paidout", "returnno", half - half / 10, target, inMarch, party, partyAccount, 3000000);
    generate(b, "paidout", "returnno", half / 10, otherBox, inMarch, target, target, 4000000);
    generate(b, "paidout", "returnno", half / 2, target, before, party, partyAccount, 5000000);
    generate(b, "paidout", "returnno", rest, otherBox, anyDay, party, partyAccount, 6000000);
    b.run(QStringLiteral("ANALYZE TABLE receipt, paidout"));

    vdb::Connection c;
    vtest::configure(c, db.name());
    core::Context ctx = bench::contextOn(c);
    ctx.scratchSuffix = QStringLiteral("01");
    ctx.settings.setChartDefaults(6);
    cash::MovementSelection s;
    s.from = QDate(2024, 3, 1);
    s.to = QDate(2024, 3, 31);
    s.box = QStringLiteral("111011000");
    s.boxName = QStringLiteral("الخزينة الرئيسية");
    s.currency = QStringLiteral("LYD");

    // The same rows, copied by one statement into a table of the same shape.
    b.run(QStringLiteral("CREATE TABLE bare_movement LIKE mmovement"));
    const QString columns = QStringLiteral(
        "xstatus, XDATE, XTime, DESCRIPTION1, DESCRIPTION2, SALES, RECEIPTS, RRETURNS, glaccno, DocNo, OpID, MType, "
        "AgencyID, usersign, bank, chequeno, xcurr, xrate, amount, casaID, BranchID, RPStatus, JourNO, toxcurr, "
        "seqsn, CasaClosed");
    const QByteArray bareCopy =
        (QStringLiteral("INSERT INTO bare_movement (") + columns + QStringLiteral(") ")
         + QStringLiteral(
             "SELECT xstatus, xdate, xtime, name, description, 0, xmoney, 0, glaccno, receiptno, opid, PType, toacc, "
             "usersign, bank, chequeno, xcurr, xrate, amount, fracc, officeid, 1, invoce_no, toxcurr, seqsn, "
             "CasaClosed FROM receipt WHERE fracc = '111011000' AND xcurr = 'LYD' AND xdate >= '2024-03-01' AND "
             "xdate <= '2024-03-31' UNION ALL "
             "SELECT xstatus, xdate, xtime, name, description, 0, 0, xmoney, glaccno, returnno, opid, PType, toacc, "
             "usersign, bank, chequeno, xcurr, xrate, amount, fracc, officeid, 0, invoce_no, toxcurr, seqsn, "
             "CasaClosed FROM paidout WHERE fracc = '111011000' AND xcurr = 'LYD' AND xdate >= '2024-03-01' AND "
             "xdate <= '2024-03-31' UNION ALL "
             "SELECT 'VR', xdate, xtime, name, description, 0, ABS(amount), 0, fracc, returnno, opid, 0, toacc, "
             "usersign, bank, chequeno, toxcurr, xrate, ABS(amount), toacc, officeid, 0, invoce_no, toxcurr, seqsn, "
             "CasaClosed FROM paidout WHERE toacc = '111011000' AND toxcurr = 'LYD' AND glaccno LIKE '111%' AND "
             "xdate >= '2024-03-01' AND xdate <= '2024-03-31'"))
            .toUtf8();
    const QByteArray bareRead = QByteArrayLiteral("SELECT * FROM bare_movement ORDER BY id");

    qint64 lines = 0;
    QString opening;
    auto program = [&](int) {
        const auto r = cash::showMovement(ctx, s);
        if (!r.saved()) {
            std::fprintf(stderr, "refused: %s\n", qPrintable(r.message));
            std::exit(1);
        }
        lines = r.numbers.lines.size();
        opening = r.numbers.totals.opening.toString();
    };
    auto bare = [&](int) {
        b.run(QByteArrayLiteral("DELETE FROM bare_movement"));
        b.run(bareCopy);
    };
    const bench::Paired copy = bench::inTurnsPaired(rounds, program, bare);
    std::printf("%lld lines of the box in March, opening %s\n", static_cast<long long>(lines), qPrintable(opening));
    bench::printPaired("movement fill and read against one bare INSERT ... SELECT", copy);
    const bench::Paired withRead = bench::inTurnsPaired(rounds, program, [&](int i) {
        bare(i);
        b.read(bareRead);
    });
    bench::printPaired("movement fill and read against the bare copy read back", withRead, 0);
    std::printf("time to the filled grid: %.1f ms\n", bench::percentile(copy.program, 0.5));
    return 0;
}
