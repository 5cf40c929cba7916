// The import of an airline's sales report of 20,000 coupon lines (10,000
// tickets of two lines each) the whole way from the workbook file: the
// reader, the grouping into tickets and the pipeline that registers them as
// services in batches. Timed at half the size and at the full size (the cost
// should grow linearly with the lines), with the reading of the file alone
// beside it, and compared with the same lines written bare as one batched
// insert into the work table. Target: the full run from the file under 1.3 s.
// The size is the first argument or SALESIMPORT_LINES (lines, an even number).
#include "platform/db/Db.h"
#include "platform/db/Heap.h"
#include "platform/db/StatementTap.h"
#include "platform/sheet/Sheet.h"
#include "reports/core/SalesImport.h"
#include "support/TestDb.h"

#include "BenchContext.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

vsheet::Cell text(const QString& value)
{
    vsheet::Cell c;
    c.kind = value.isEmpty() ? vsheet::Cell::Kind::Empty : vsheet::Cell::Kind::Text;
    c.text = value;
    return c;
}

vsheet::Cell number(double value, const QString& shown)
{
    vsheet::Cell c;
    c.kind = vsheet::Cell::Kind::Number;
    c.number = value;
    c.text = shown;
    return c;
}

const QStringList kHeadings = {"Vendor", "Client", "Pax", "PNR", "Class", "Ticket#", "IssueDate", "Flt#",
                               "Flight Date", "Status", "Fare", "Tax", "Comm", "Agent ID", "Route"};

// `lines` coupon lines, two per ticket, tickets numbered from `first`.
vsheet::Sheet report(int first, int lines)
{
    vsheet::Sheet s;
    s.name = QStringLiteral("Sheet1");
    s.rows.resize(2 + lines);
    for (auto& row : s.rows)
        row.resize(kHeadings.size());
    for (int c = 0; c < kHeadings.size(); ++c)
        s.rows[1][c] = text(kHeadings[c]);
    for (int i = 0; i < lines; ++i) {
        const int ticket = first + i / 2;
        auto& row = s.rows[2 + i];
        row[0] = text(QStringLiteral("75"));
        row[1] = text(QStringLiteral("501"));
        row[2] = text(QStringLiteral("PAX/%1").arg(ticket));
        row[3] = text(QStringLiteral("P%1").arg(ticket));
        row[4] = text(QStringLiteral("EY"));
        row[5] = text(QStringLiteral("075-%1-1").arg(ticket, 10, 10, QLatin1Char('0')));
        row[6] = text(QStringLiteral("10/03/2025"));
        row[7] = text(QStringLiteral("123"));
        row[8] = text(QStringLiteral("10/03/2025"));
        row[9] = text(QStringLiteral("ETKT"));
        row[10] = number(50, QStringLiteral("50"));
        row[11] = number(10, QStringLiteral("10"));
        row[12] = number(3, QStringLiteral("3"));
        row[13] = text(QStringLiteral("AB12"));
        row[14] = text(i % 2 ? QStringLiteral("IST-LHR") : QStringLiteral("TIP-IST"));
    }
    return s;
}

// The report as the airline's workbook: the headings in row 2, the lines
// from row 3, the amounts as numbers.
QString reportFile(const QTemporaryDir& dir, const vsheet::Sheet& sheet, const QString& name)
{
    QVector<QVariantList> rows;
    rows.reserve(sheet.rowCount() - 2);
    for (int r = 2; r < sheet.rowCount(); ++r) {
        QVariantList row;
        for (const vsheet::Cell& c : sheet.rows[r])
            row << (c.kind == vsheet::Cell::Kind::Number ? QVariant(c.number) : QVariant(c.text));
        rows << row;
    }
    vsheet::ExportOptions o;
    o.path = dir.filePath(name);
    o.headings = kHeadings;
    o.headingRow = 2;
    o.firstRow = 3;
    o.open = false;
    o.kinds = QVector<vsheet::ColumnKind>(kHeadings.size(), vsheet::ColumnKind::Text);
    o.kinds[10] = o.kinds[11] = o.kinds[12] = vsheet::ColumnKind::Number;
    return vsheet::exportRows(rows, o).path;
}

double readSeconds(const QString& path)
{
    QElapsedTimer t;
    t.start();
    const vsheet::Sheet s = vsheet::readSheet(path);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (s.rowCount() < 3) {
        std::fprintf(stderr, "the workbook %s read back empty\n", qPrintable(path));
        std::exit(1);
    }
    return seconds;
}

// The import from the file, its reading included.
double importSeconds(const core::Context& ctx, const QString& path, int tickets)
{
    reports::salesimport::ImportOptions o;
    o.maxTickets = tickets;
    QElapsedTimer t;
    t.start();
    const auto r = reports::salesimport::importFile(ctx, path, o);
    const double s = t.nsecsElapsed() / 1e9;
    if (!r.saved() || r.numbers.registered != tickets) {
        std::fprintf(stderr, "import failed: %s %s %s (%d registered)\n", qPrintable(r.message),
                     qPrintable(r.numbers.failure), qPrintable(r.numbers.failureDetail), r.numbers.registered);
        std::exit(1);
    }
    return s;
}

// Where an import's time goes, as the program's statements show it: the
// time from one statement's going out to the next one's is the first one's
// (its round trip and the work the program does after it), summed by the
// statement's kind (its first words and table).
class Breakdown {
public:
    Breakdown()
    {
        clock_.start();
        vdb::setStatementTap([this](const vdb::Connection&, const QByteArray& text) { sent(text); });
    }
    ~Breakdown() { vdb::setStatementTap({}); }
    void print(double whole, double reading)
    {
        sent({});  // closes the last statement's time
        vdb::setStatementTap({});
        QMap<QString, qint64> nanos, counts;
        qint64 statements = 0, inStatements = 0;
        for (auto it = nanos_.cbegin(); it != nanos_.cend(); ++it) {
            const QString kind = kindOf(it.key());
            nanos[kind] += it.value();
            counts[kind] += counts_.value(it.key());
            statements += counts_.value(it.key());
            inStatements += it.value();
        }
        QList<QPair<qint64, QString>> kinds;
        for (auto it = nanos.cbegin(); it != nanos.cend(); ++it)
            kinds << qMakePair(it.value(), it.key());
        std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::printf("  where the full run's %.2f s went: reading the file %.2f s; %lld statements %.2f s, the largest"
                    " (statement kind: count, seconds):\n",
                    whole, reading, static_cast<long long>(statements), inStatements / 1e9);
        for (int i = 0; i < std::min<int>(8, kinds.size()); ++i)
            std::printf("    %s: %lld, %.3f\n", qPrintable(kinds[i].second),
                        static_cast<long long>(counts.value(kinds[i].second)), kinds[i].first / 1e9);
    }

private:
    void sent(const QByteArray& text)
    {
        const qint64 now = clock_.nsecsElapsed();
        if (!running_.isEmpty())
            nanos_[running_] += now - at_;
        at_ = now;
        running_ = text.left(120);  // its kind is told when printed, not while timed
        if (!running_.isEmpty())
            ++counts_[running_];
    }
    static QString kindOf(const QByteArray& text)
    {
        if (text.isEmpty())
            return {};
        static const QRegularExpression words(QStringLiteral(
            "^\\s*(\\w+(?:\\s+(?:INTO|FROM|IGNORE|TABLE))?)\\s+(?:[^;]*?\\b(?:FROM|INTO|UPDATE|JOIN)\\s+)?`?(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = words.match(QString::fromUtf8(text.left(400)));
        return m.hasMatch() ? (m.captured(1).toUpper() + QLatin1Char(' ') + m.captured(2)) : QString::fromUtf8(text.left(30));
    }
    QElapsedTimer clock_;
    qint64 at_ = 0;
    QByteArray running_;
    QMap<QByteArray, qint64> nanos_;
    QMap<QByteArray, qint64> counts_;
};

// The same lines sent bare: one multi-row insert per 1,000 lines.
double bareSeconds(vdb::Connection& c, const vsheet::Sheet& sheet)
{
    QElapsedTimer t;
    t.start();
    c.execute(QStringLiteral("START TRANSACTION"));
    for (int from = 2; from < sheet.rowCount(); from += 1000) {
        vdb::Insert ins(QStringLiteral("templw"));
        for (int r = from; r < std::min(from + 1000, sheet.rowCount()); ++r) {
            const auto& row = sheet.rows[r];
            ins.row();
            ins.set(QStringLiteral("runkey"), QStringLiteral("bare"))
                .set(QStringLiteral("line"), r + 1)
                .set(QStringLiteral("paxname"), row[2].text)
                .set(QStringLiteral("docno"), row[5].text)
                .set(QStringLiteral("fare"), row[10].text)
                .set(QStringLiteral("tax"), row[11].text)
                .set(QStringLiteral("comm"), row[12].text)
                .set(QStringLiteral("routex"), row[14].text);
        }
        ins.exec(c);
    }
    c.execute(QStringLiteral("COMMIT"));
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    // The heap the program runs with (its main starts so).
    vdb::startWithHugePageHeap(argv);
    int lines = 20000;
    if (argc > 1)
        lines = std::atoi(argv[1]);
    else if (const char* env = std::getenv("SALESIMPORT_LINES"))
        lines = std::atoi(env);
    lines -= lines % 2;

    vtest::TempDatabase db(vtest::TempDatabase::Both, QStringLiteral("salesimpbench"));
    vdb::Connection conn;
    vtest::configure(conn, db.name());
    core::Context ctx = bench::contextOn(conn);
    ctx.operatorsConnection = &conn;
    conn.execute(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, agentcomm) VALUES (75, 'V', '2101075', 3)"));
    conn.execute(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('501', 'C', '1201501')"));
    conn.execute(QStringLiteral("INSERT INTO videcom (id, carrierid, operator, CarrierCode, UserSign, bid) "
                                "VALUES (1, 75, 'AB12', '075', 'AB', 2)"));

    QTemporaryDir files;
    if (!files.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // A small run first: the first import into a fresh database pays for the
    // tables' first pages, which would count against the half-size run.
    importSeconds(ctx, reportFile(files, report(9000000, 1000), QStringLiteral("warm.xlsx")), 500);
    const QString halfFile = reportFile(files, report(1, lines / 2), QStringLiteral("half.xlsx"));
    const double half = importSeconds(ctx, halfFile, lines / 4);
    const vsheet::Sheet full = report(1000000, lines);
    const QString fullFile = reportFile(files, full, QStringLiteral("full.xlsx"));
    const double reading = readSeconds(fullFile);
    double whole = 0;
    {
        Breakdown b;
        whole = importSeconds(ctx, fullFile, lines / 2);
        b.print(whole, reading);
    }
    const double bare = bareSeconds(conn, full);
    std::printf("sales import from the file: %d lines %.2f s, %d lines %.2f s (growth %.2f, linear 2.00), of which "
                "reading the file %.2f s; bare insert of %d lines %.3f s, ratio %.1f; target under 1.3 s\n",
                lines / 2, half, lines, whole, whole / half, reading, lines, bare, whole / bare);
    return whole < 1.3 ? 0 : 2;
}
