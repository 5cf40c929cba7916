// The sales-report import without a window: the by-header reader (names,
// statuses, staff, the last used row, blank tickets, bad numbers and dates,
// a missing column), the grouping of coupon lines into one ticket with its
// commission, numbers, tax and segment rows, duplicates across runs, a
// failure in a later batch, and the import-and-post command with its
// postings by the service's own key and code.
#include "reports/core/SalesImport.h"
#include "reports/core/ServicePosting.h"
#include "reports/core/ServicesReport.h"
#include "services/core/SaveService.h"
#include "services/core/TicketGate.h"

#include "ledger/core/Posting.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/sheet/Sheet.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/FormTesting.h"
#include "support/Golden.h"
#include "support/Locks.h"
#include "support/TestDb.h"
#include "support/WorkedSale.h"
#include "support/Xls.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QtEndian>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

using namespace reports::salesimport;
namespace posting = reports::posting;

namespace {

const QStringList kHeadings = {QStringLiteral("Vendor"),   QStringLiteral("Client"),    QStringLiteral("Pax"),
                               QStringLiteral("PNR"),      QStringLiteral("Class"),     QStringLiteral("Ticket#"),
                               QStringLiteral("IssueDate"), QStringLiteral("Flt#"),     QStringLiteral("Flight Date"),
                               QStringLiteral("Status"),   QStringLiteral("Fare"),      QStringLiteral("Tax"),
                               QStringLiteral("Comm"),     QStringLiteral("Agent ID"),  QStringLiteral("Route")};

// One sheet line in the order of kHeadings.
struct Line {
    QString vendor = QStringLiteral("75");
    QString client = QStringLiteral("501");
    QString pax = QStringLiteral("ALI/MR");
    QString pnr = QStringLiteral("ABC123");
    QString cls = QStringLiteral("EY");
    QString ticket = QStringLiteral("075-1234567890-1");
    QVariant date = QDate(2025, 3, 10);
    QString status = QStringLiteral("ETKT");
    QVariant fare = QStringLiteral("100"), tax = QStringLiteral("20"), comm = QStringLiteral("7");
    QString agent = QStringLiteral("AB12");
    QString route = QStringLiteral("TIP-IST");

    QVariantList row() const
    {
        return {vendor, client.isEmpty() ? QVariant() : QVariant(client), pax, pnr, cls, ticket, date,
                QStringLiteral("123"), date, status, fare, tax, comm, agent, route};
    }
};

// One row of the consolidator's report (nineteen columns).
QVariantList fcmRow(const QString& customer, const QString& ticket, const QVariant& total, const QVariant& tax,
                    const QVariant& comm, const QString& status, const QString& carrier = QStringLiteral("75"))
{
    QVariantList r(19);
    r[0] = QStringLiteral("1");
    r[1] = customer.isEmpty() ? QVariant() : QVariant(customer);
    r[4] = carrier;
    r[5] = ticket.isEmpty() ? QVariant() : QVariant(ticket);
    r[6] = total;
    r[7] = tax;
    r[12] = QStringLiteral("ALI/MR");
    r[14] = status;
    r[15] = QStringLiteral("ABC123");
    r[16] = QStringLiteral("TIP-IST");
    r[17] = comm;
    return r;
}

// One row of the staff report (fifteen columns).
QVariantList staffRow(const QString& customer, const QString& ticket, const QString& status, const QVariant& fare,
                      const QVariant& tax, const QVariant& comm, const QString& code,
                      const QString& route = QStringLiteral("TIP-IST"))
{
    return {QStringLiteral("99"), customer.isEmpty() ? QVariant() : QVariant(customer), QStringLiteral("ALI/MR"),
            QStringLiteral("ABC123"), QStringLiteral("EY"), ticket, QDate(2025, 3, 10), QStringLiteral("123"),
            QDate(2025, 3, 11), status, fare, tax, comm, code, route};
}

// ---- workbooks changed after they are written

// The entries of a zip package, in order.
QList<std::pair<QString, QByteArray>> zipEntries(const QString& path)
{
    QList<std::pair<QString, QByteArray>> out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.append({QString::fromUtf8(st.name), data});
    }
    zip_discard(za);
    return out;
}

void addEntry(zip_t* za, const QString& name, const QByteArray& data)
{
    void* copy = malloc(size_t(data.size()) + 1);
    std::memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
    zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
}

// The .xlsx at `path` with cells of its worksheet replaced: each key a cell
// reference ("L3"), each value the cell's new XML.
void replaceCells(const QString& path, const QHash<QString, QString>& cells)
{
    auto entries = zipEntries(path);
    for (auto& [name, data] : entries) {
        if (name != QLatin1String("xl/worksheets/sheet1.xml"))
            continue;
        QString xml = QString::fromUtf8(data);
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QRegularExpression cell(QStringLiteral("<c r=\"%1\"[^>]*?(/>|>.*?</c>)").arg(it.key()));
            ASSERT_TRUE(xml.contains(cell)) << it.key().toStdString();
            xml.replace(cell, it.value());
        }
        data = xml.toUtf8();
    }
    QFile::remove(path);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : entries)
        addEntry(za, name, data);
    ASSERT_EQ(zip_close(za), 0);
}

// The .xls at `path` (written by vtest::writeXls) with the number cell at
// (row, col), counted from 0, made a formula whose stored result is `value`.
void numberToFormula(const QString& path, int row, int col, double value)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    f.close();
    // vtest::compoundFile: header, FAT and directory sectors, then the one
    // stream, whose size the directory's second entry holds.
    const quint32 size = qFromLittleEndian<quint32>(file.constData() + 1024 + 128 + 0x78);
    QByteArray stream = file.mid(1536, size);
    QByteArray number;
    vtest::put16(number, 0x0203);
    vtest::put16(number, 14);
    number += vtest::Biff::cellHead(row, col, 0);
    const qsizetype at = stream.indexOf(number);
    ASSERT_GE(at, 0);
    QByteArray payload = vtest::Biff::cellHead(row, col, 0);
    vtest::putDouble(payload, value);
    vtest::put16(payload, 0);
    vtest::put32(payload, 0);
    vtest::put16(payload, 3);
    payload.append(char(0x1E));  // =1, whatever: the stored result is read
    vtest::put16(payload, 1);
    vtest::Biff formula;
    formula.record(0x0006, payload);
    stream.replace(at, 4 + 14, formula.data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vtest::compoundFile({{QStringLiteral("Workbook"), stream}}));
}

class SalesImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("simp"));
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        other = new vdb::Connection;
        vtest::configure(*other, db->name());
        dir = new QTemporaryDir;
    }
    static void TearDownTestSuite()
    {
        delete dir;
        delete other;
        delete company;
        delete db;
    }
    void SetUp() override
    {
        db->reset();
        ctx = vtest::coreContext(*company, places());
        ctx.operatorsConnection = company;
        ctx.operatorLevel = 3;
        exec("INSERT INTO vendors (code, vendorName, GLaccno, agentcomm) VALUES (75, 'Ajniha', '2101075', 3)");
        exec("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('501', 'Customer 501', '1201501'), "
             "('998899', 'Cash customer', '1201999')");
        exec("INSERT INTO videcom (id, carrierid, operator, CarrierCode, UserSign, bid) VALUES (1, 75, 'AB12', '075', "
             "'AB', 2)");
        // The consolidator (no commission of its own) and a staff member
        // known by a reservation-system code.
        exec("INSERT INTO vendors (code, vendorName, GLaccno, agentcomm) VALUES (88, 'Consolidator', '2101088', 0)");
        exec("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'Customer 15', '1201015')");
        exec("INSERT INTO operators (userid, usersign, vrsyl) VALUES ('0031', 'XY', 'XY1')");
    }
    virtual int places() const { return 3; }

    static void exec(const char* sql) { vtest::exec(db->name(), QString::fromUtf8(sql)); }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql, QStringLiteral("NULL")); }
    static QString one(const QString& sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    static vsheet::Sheet sheet(const QList<Line>& lines, QStringList headings = kHeadings)
    {
        static int n = 0;
        const QString path = dir->filePath(QStringLiteral("sheet%1.xlsx").arg(++n));
        writeSheet(path, lines, headings);
        return vsheet::readSheet(path);
    }
    static void writeSheet(const QString& path, const QList<Line>& lines, QStringList headings = kHeadings,
                           std::function<QVariantList(const Line&)> rowOf = {})
    {
        vsheet::ExportOptions o;
        o.path = path;
        o.headings = headings;
        o.headingRow = 2;
        o.firstRow = 3;
        o.open = false;
        QVector<QVariantList> r;
        for (const Line& l : lines) {
            QVariantList row = rowOf ? rowOf(l) : l.row();
            while (row.size() > headings.size())
                row.removeLast();
            r << row;
        }
        vsheet::exportRows(r, o);
    }

    // The same sheet as an .xls workbook (row 2 the headings, lines from
    // row 3), written by the tests' BIFF8 builder.
    static void writeXlsSheet(const QString& path, const QList<Line>& lines, const QStringList& headings = kHeadings)
    {
        QVector<QVariantList> rows{{}, {}};
        for (const QString& h : headings)
            rows[1] << h;
        for (const Line& l : lines)
            rows << l.row();
        vtest::writeXls(path, rows);
    }

    // The fixed layouts' sheets: the consolidator's rows from row 6 (its
    // headings in row 5), the staff report's from row 3.
    static QString writeFixed(const QString& path, int firstRow, const QList<QVariantList>& rows)
    {
        const int columns = int(rows.isEmpty() ? 0 : rows.first().size());
        if (path.endsWith(QLatin1String(".xls"))) {
            QVector<QVariantList> all(firstRow - 1);
            for (int c = 1; c <= columns; ++c)
                all[firstRow - 2] << QStringLiteral("C%1").arg(c);
            for (const QVariantList& r : rows)
                all << r;
            vtest::writeXls(path, all);
            return path;
        }
        vsheet::ExportOptions o;
        o.path = path;
        for (int c = 1; c <= columns; ++c)
            o.headings << QStringLiteral("C%1").arg(c);
        o.headingRow = firstRow - 1;
        o.firstRow = firstRow;
        o.open = false;
        return vsheet::exportRows(QVector<QVariantList>(rows.begin(), rows.end()), o).path;
    }
    static vsheet::Sheet fixedSheet(int firstRow, const QList<QVariantList>& rows)
    {
        static int n = 0;
        return vsheet::readSheet(writeFixed(dir->filePath(QStringLiteral("fixed%1.xlsx").arg(++n)), firstRow, rows));
    }
    static ImportOptions consolidator(const QString& vendor = QStringLiteral("2101088"))
    {
        ImportOptions o = ImportOptions::of(Layout::Consolidator);
        o.vendorAccount = vendor;
        o.issueDay = QDate(2025, 3, 10);
        o.keepWorkRows = true;
        return o;
    }
    static ImportOptions staffReport(const QString& vendor = QStringLiteral("2101075"))
    {
        ImportOptions o = ImportOptions::of(Layout::Staff);
        o.vendorAccount = vendor;
        o.unknownCustomerAccount = QStringLiteral("1201999");
        o.keepWorkRows = true;
        return o;
    }

    static ImportOptions options(bool keep = false)
    {
        ImportOptions o;
        o.keepWorkRows = keep;
        o.unknownCustomerAccount = QStringLiteral("1201999");
        return o;
    }

    // The fixture's context on another workstation's connection `c` (at
    // REPEATABLE READ when `repeatableRead`, as on a server that logs by
    // statement).
    core::Context workstation(vdb::Connection& c, bool repeatableRead = false) const
    {
        vtest::configure(c, db->name());
        if (repeatableRead)
            c.execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
        core::Context own = ctx;
        own.connection = &c;
        own.operatorsConnection = &c;
        return own;
    }

    // Ticket 075-`docno` as the registration form saves it for customer
    // 501 from vendor 75 (the worked sale's amounts, whose references
    // vtest::seedWorkedSaleReferences writes): the same ticket as the
    // sheet's line of that number.
    static services::NewService formTicket(const QString& docno)
    {
        services::NewService form = vtest::workedSale();
        form.vendorCode = QStringLiteral("75");
        form.vendorAccount = QStringLiteral("2101075");
        form.customerNo = QStringLiteral("501");
        form.customerName = QStringLiteral("Customer 501");
        form.customerAccount = QStringLiteral("1201501");
        form.carrier = QStringLiteral("075");
        form.docno = docno;
        return form;
    }

    static vtest::TempDatabase* db;
    static vdb::Connection* company;
    static vdb::Connection* other;
    static QTemporaryDir* dir;
    core::Context ctx;
};
vtest::TempDatabase* SalesImportTest::db = nullptr;
vdb::Connection* SalesImportTest::company = nullptr;
vdb::Connection* SalesImportTest::other = nullptr;
QTemporaryDir* SalesImportTest::dir = nullptr;

TEST_F(SalesImportTest, StatusMapsOfTheTwoLayouts)
{
    struct Case {
        const char* cell;
        const char* cut;
        const char* whole;
    };
    for (const Case& c : {Case{"REFUND", "RF", "RF"}, Case{"VOID", "VO", "VO"}, Case{"ETKT", "NW", "NW"},
                          Case{"TKTT", "EX", "NW"}, Case{"refund", "EX", "EX"}, Case{"", "EX", "EX"}}) {
        EXPECT_EQ(mapStatus(Layout::Cut, QString::fromLatin1(c.cell)), QString::fromLatin1(c.cut)) << c.cell;
        EXPECT_EQ(mapStatus(Layout::Whole, QString::fromLatin1(c.cell)), QString::fromLatin1(c.whole)) << c.cell;
    }
    EXPECT_EQ(routeCodes(QStringLiteral("AAA-BBB,BBB-CCC")),
              (QStringList{"AAA", "BBB", "BBB", "CCC", "", "", "", ""}));
}

TEST_F(SalesImportTest, HeaderRowGivesTheWorkRow)
{
    Line l;
    l.client.clear();
    l.comm = QStringLiteral("0");
    const auto r = importSheet(ctx, sheet({l}), options(true));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, carrier, tktclass, status, xcurr, opid, bid, ft, SrvCode, xdate "
                                  "FROM templw WHERE runkey = '%1'")
                       .arg(r.numbers.runKey)),
              QStringList{"1234567890|075|Y|NW|LYD|AB|2|998899|1|10/03/2025"});
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, ft, status, glaccno FROM lwtempft WHERE runkey = '%1'")
                       .arg(r.numbers.runKey)),
              QStringList{"1234567890|998899|ETKT|1201999"});
    // The placeholder customer's account reaches the service.
    EXPECT_EQ(one(QStringLiteral("SELECT CONCAT(clientglaccno, '|', vendglaccno, '|', usersign, '|', officeid) FROM "
                                 "foreigntrans")),
              "1201999|2101075|AB|2");
}

TEST_F(SalesImportTest, CouponLinesOfOneTicketAreOneService)
{
    exec("INSERT INTO spcomm (Vglaccno, Agencygl, Airlineid, AgencyComm) VALUES ('2101075', '1201501', 75, 5)");
    Line a, b;
    a.fare = QStringLiteral("60"), a.tax = QStringLiteral("10"), a.comm = QStringLiteral("4");
    b.fare = QStringLiteral("40"), b.tax = QStringLiteral("5"), b.comm = QStringLiteral("3");
    b.route = QStringLiteral("IST-LHR");
    // Lines that differ in passenger and staff are still the same ticket.
    b.pax = QStringLiteral("ALI/MR X");
    b.agent = QStringLiteral("ZZ99");
    const auto r = importSheet(ctx, sheet({a, b}), options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.tickets, 1);
    EXPECT_EQ(r.numbers.registered, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT fcrvendprice, vendtax, vdisvalue, fcagentdvalue, fcagentdamount, clientdue, "
                                  "Paxname, usersign, tr > 0, seqsn > 0, invno > 0 FROM foreigntrans")),
              QStringList{"100.0000|15.0000|7.0000|5.0000|5.0000|110.0000|ALI/MR|AB|1|1|1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT f.r1, f.r2, f.r3, f.r4, f.r5, t.xt, t.fare FROM foredetails f "
                                  "JOIN foreigntrans s ON s.sn = f.usn JOIN foretax t ON t.usn = s.sn")),
              QStringList{"TIP|IST|IST|LHR||15.0000|100.0000"});
    // The work rows of the run are gone once it has grouped them.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM templw")), "0");
}

// The segment row's route codes are cut from the ticket's joined route
// text as routeCodes() cuts them, by characters, whatever the text's length;
// the tax row carries the ticket's taxes and fare.
TEST_F(SalesImportTest, SegmentRowsCarryTheRouteCodesOfTheJoinedRoute)
{
    const QStringList routes = {QString(),
                                QStringLiteral("TI"),
                                QStringLiteral("TIP"),
                                QStringLiteral("TIP-"),
                                QStringLiteral("TIP-IST-LHR-CDG-JFK-ORD-LAX-SFO-SEA"),
                                QStringLiteral("TI-I-LHRX-CD"),
                                QStringLiteral("طرب-اسط-لند")};
    QList<Line> lines;
    for (int i = 0; i < routes.size(); ++i) {
        Line l;
        l.ticket = QStringLiteral("075-70000000%1-1").arg(i, 2, 10, QLatin1Char('0'));
        l.route = routes[i];
        lines << l;
    }
    // A ticket of two lines: its route is the lines' routes joined.
    Line second = lines.last();
    second.route = QStringLiteral("IST-LHR");
    lines << second;
    const auto r = importSheet(ctx, sheet(lines), options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    ASSERT_EQ(r.numbers.registered, int(routes.size())) << r.numbers.failureDetail.toStdString();
    QStringList expected;
    for (int i = 0; i < routes.size(); ++i) {
        const bool twoLines = i + 1 == routes.size();
        const QString joined = twoLines ? routes[i] + QStringLiteral(",IST-LHR") : routes[i];
        expected << QStringLiteral("70000000%1|").arg(i, 2, 10, QLatin1Char('0')) +
                        routeCodes(joined).join(QLatin1Char('|')) +
                        (twoLines ? QStringLiteral("|40.0000|200.0000") : QStringLiteral("|20.0000|100.0000"));
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT s.docno, d.r1, d.r2, d.r3, d.r4, d.r5, d.r6, d.r7, d.r8, t.xt, t.fare "
                                  "FROM foreigntrans s JOIN foredetails d ON d.usn = s.sn AND d.seqsn = s.seqsn "
                                  "JOIN foretax t ON t.usn = s.sn AND t.seqsn = s.seqsn ORDER BY s.docno")),
              expected);
}

// The run's numbers take the rows of the ticket gate that a registration
// of each takes by itself: the shares worked out for the whole list are each
// number's own, whatever it holds (blanks, case, quotes, escapes, Arabic,
// characters beyond the basic plane).
TEST_F(SalesImportTest, TheRunsGateSharesAreEachNumbersOwn)
{
    const QStringList numbers = {QStringLiteral("1234567890"),
                                 QStringLiteral("abc123"),
                                 QStringLiteral("ABC123"),
                                 QStringLiteral("12 34  "),
                                 QStringLiteral("it's \\ \"q\"/\t\n"),
                                 QStringLiteral("رقم ١٢٣"),
                                 QString::fromUtf8("\xF0\x9F\x98\x80x"),
                                 QString(),
                                 QStringLiteral("1234567890")};
    const QList<int> shares = services::ticketShares(*company, numbers);
    ASSERT_EQ(shares.size(), numbers.size());
    for (int i = 0; i < numbers.size(); ++i) {
        vdb::Query q(*company);
        q.setSql(QStringLiteral("SELECT ") + services::ticketShareSql(QStringLiteral(":n")));
        q.bind(QStringLiteral("n"), numbers[i]);
        q.open();
        EXPECT_EQ(shares[i], q.field(0).asInteger()) << numbers[i].toStdString();
    }
    EXPECT_EQ(shares[1], shares[2]);
    EXPECT_TRUE(services::ticketShares(*company, {}).isEmpty());
}

TEST_F(SalesImportTest, ReaderSkipsBlankTicketsAndListsWhatItCannotRegister)
{
    Line good, totals, unknownVendor, badFare, badDate, last;
    totals.ticket.clear();
    unknownVendor.vendor = QStringLiteral("76");
    unknownVendor.ticket = QStringLiteral("075-2000000001-1");
    badFare.fare = QStringLiteral("1O0");
    badFare.ticket = QStringLiteral("075-2000000002-1");
    badDate.date = QStringLiteral("31/02/2025");
    badDate.ticket = QStringLiteral("075-2000000003-1");
    last.ticket = QStringLiteral("075-2000000004-1");
    const auto r = importSheet(ctx, sheet({good, totals, unknownVendor, badFare, badDate, last}), options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.blankTickets, 1);
    EXPECT_EQ(r.numbers.registered, 2);
    // The sheet's last line is read (the reader runs to the last used row).
    EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM foreigntrans ORDER BY docno")),
              (QStringList{"1234567890", "2000000004"}));
    QStringList lines;
    for (const Unmatched& u : r.numbers.unmatched)
        lines << QString::number(u.line);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QStringList{"5", "6", "7"}));
    // The list can be handed to the operator as a workbook.
    const vsheet::Sheet listed = vsheet::readSheet(exportUnmatched(r.numbers.unmatched, dir->filePath("unmatched.xlsx")).path);
    EXPECT_EQ(listed.rowCount(), 5 + 3);
    // No service without a vendor account.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans WHERE vendglaccno = '' OR vendglaccno IS NULL")),
              "0");
}

TEST_F(SalesImportTest, MissingColumnRefusesTheCutLayoutOnly)
{
    QStringList noRoute = kHeadings;
    noRoute.removeLast();
    const vsheet::Sheet s = sheet({Line()}, noRoute);
    const auto cut = importSheet(ctx, s, options());
    ASSERT_TRUE(cut.refused());
    EXPECT_EQ(cut.message, QStringLiteral("عمود مسار الرحلة غير صحيح"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), "0");

    ImportOptions whole = options();
    whole.layout = Layout::Whole;
    const auto w = importSheet(ctx, s, whole);
    ASSERT_TRUE(w.saved()) << w.message.toStdString();
    // The whole ticket text, the Vendor cell as carrier, an unknown staff code.
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, carrier, usersign, description FROM foreigntrans")),
              QStringList{"075-1234567890-1|75|ZQ|"});
    EXPECT_FALSE(w.numbers.warnings.isEmpty());
}

TEST_F(SalesImportTest, WholeLayoutStaffAndCustomersWithoutAnAccount)
{
    exec("INSERT INTO operators (userid, usersign, officeID) VALUES ('0001', 'AH', 4)");
    Line known, stranger;
    known.ticket = QStringLiteral("9000000001");
    known.agent = QStringLiteral("0001AH");
    stranger.ticket = QStringLiteral("9000000002");
    stranger.client = QStringLiteral("777");
    stranger.agent = known.agent;
    ImportOptions o = options();
    o.layout = Layout::Whole;
    // No placeholder customer account: a customer number no customer has
    // leaves its ticket unregistered and listed, never a service without one.
    o.unknownCustomerAccount.clear();
    const auto r = importSheet(ctx, sheet({known, stranger}), o);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, usersign, officeid, clientglaccno FROM foreigntrans")),
              QStringList{"9000000001|AH|4|1201501"});
    ASSERT_EQ(r.numbers.unmatched.size(), 1);
    EXPECT_EQ(r.numbers.unmatched.first().line, 4);
    EXPECT_TRUE(r.numbers.warnings.isEmpty());
}

TEST_F(SalesImportTest, VoidAndRefundAmounts)
{
    Line sale, voided, refund;
    voided.ticket = QStringLiteral("075-3000000001-1");
    voided.status = QStringLiteral("VOID");
    refund.ticket = QStringLiteral("075-3000000002-1");
    refund.status = QStringLiteral("REFUND");
    refund.fare = QStringLiteral("100");
    refund.tax = QStringLiteral("20");
    const auto r = importSheet(ctx, sheet({sale, voided, refund}), options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT s.docno, s.status, s.fcrvendprice, s.clientdue, s.fcagentdtype, t.xt "
                                  "FROM foreigntrans s JOIN foretax t ON t.usn = s.sn WHERE s.status <> 'NW' "
                                  "ORDER BY s.docno")),
              (QStringList{"3000000001|VO|0.0000|0.0000|1|0.0000", "3000000002|RF|100.0000|115.0000|0|20.0000"}));
}

TEST_F(SalesImportTest, SecondRunOfTheSameFileRegistersNothing)
{
    QStringList logged;
    ImportOptions o = options();
    o.log = [&](const QString& line) { logged << line; };
    Line a, b;
    b.ticket = QStringLiteral("075-4000000001-1");
    const vsheet::Sheet s = sheet({a, b});
    const QString trBefore = one(QStringLiteral("SELECT COUNT(*) FROM trsn"));
    ASSERT_TRUE(importSheet(ctx, s, o).saved());
    const auto again = importSheet(ctx, s, o);
    ASSERT_TRUE(again.saved());
    EXPECT_EQ(again.numbers.registered, 0);
    EXPECT_EQ(logged, (QStringList{duplicateLine("NW", "075", "1234567890"),
                                   duplicateLine("NW", "075", "4000000001")}));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), "2");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM trsn")).toInt(), trBefore.toInt() + 2);
}

// The import takes its serials and invoice numbers from the company's own
// routines, a block of each for its services, as every other save takes
// one: a routine changed in the database is followed (here counters that
// start at 7001 and 501 and keep the next free number rather than the last
// one given), and the import steps no counter of its own.
TEST_F(SalesImportTest, SerialsAndInvoiceNumbersComeFromTheCompanysRoutines)
{
    struct Routines {
        vdb::Connection& c;
        ~Routines()
        {
            QFile f(QStringLiteral(VANTORO_SOURCE_DIR "/sql/company/90-procedures.sql"));
            if (f.open(QIODevice::ReadOnly))
                vdb::runScript(c, QString::fromUtf8(f.readAll()));
        }
    } restored{*company};
    exec("CREATE OR REPLACE PROCEDURE spStepGenUSNBlock(IN pCount INT, OUT pFirst BIGINT) BEGIN "
         "INSERT INTO genusn (id, usn) VALUES (1, 7001 + pCount) "
         "ON DUPLICATE KEY UPDATE usn = LAST_INSERT_ID(usn + pCount); "
         "SET pFirst = IF(ROW_COUNT() = 1, 7001, LAST_INSERT_ID() - pCount); END");
    exec("CREATE OR REPLACE PROCEDURE spStepInvNoBlock(IN pInvType VARCHAR(10), IN pInvYear INT, IN pCount INT, "
         "OUT pFirst INT) BEGIN "
         "INSERT INTO invnoseq (InvType, InvYr, InvNo) VALUES (pInvType, pInvYear, 501 + pCount) "
         "ON DUPLICATE KEY UPDATE InvNo = LAST_INSERT_ID(InvNo + pCount); "
         "SET pFirst = IF(ROW_COUNT() = 1, 501, LAST_INSERT_ID() - pCount); END");
    Line a, b, c;
    b.ticket = QStringLiteral("075-4000000001-1");
    c.ticket = QStringLiteral("075-4000000002-1");
    auto r = importSheet(ctx, sheet({a, b}), options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    r = importSheet(ctx, sheet({c}), options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT seqsn, invno FROM foreigntrans ORDER BY seqsn")),
              (QStringList{"7001|501", "7002|502", "7003|503"}));
    EXPECT_EQ(one(QStringLiteral("SELECT usn FROM genusn")), "7004");
    EXPECT_EQ(one(QStringLiteral("SELECT InvNo FROM invnoseq WHERE InvType = 'Inv'")), "504");
}

TEST_F(SalesImportTest, TwoWorkstationsImportAtOnce)
{
    // Two files of many tickets each, imported on two connections at the same
    // time: each run keeps its own work rows and registers its own tickets.
    QList<Line> first, second;
    for (int i = 0; i < 60; ++i) {
        Line a, b;
        a.ticket = QStringLiteral("075-81000000%1-1").arg(i, 2, 10, QLatin1Char('0'));
        b.ticket = QStringLiteral("075-82000000%1-1").arg(i, 2, 10, QLatin1Char('0'));
        b.client = QStringLiteral("998899");
        first << a;
        second << b;
    }
    const vsheet::Sheet s1 = sheet(first), s2 = sheet(second);
    core::Outcome<ImportSummary> r1, r2;
    auto run = [&](const vsheet::Sheet& s, core::Outcome<ImportSummary>& out) {
        vdb::Connection c;
        vtest::configure(c, db->name());
        core::Context own = ctx;
        own.connection = &c;
        own.operatorsConnection = &c;
        ImportOptions o = options(true);
        o.batchSize = 10;
        out = importSheet(own, s, o);
    };
    std::thread t1(run, std::cref(s1), std::ref(r1)), t2(run, std::cref(s2), std::ref(r2));
    t1.join();
    t2.join();
    ASSERT_TRUE(r1.saved()) << r1.message.toStdString();
    ASSERT_TRUE(r2.saved()) << r2.message.toStdString();
    EXPECT_EQ(r1.numbers.registered, 60);
    EXPECT_EQ(r2.numbers.registered, 60);
    EXPECT_NE(r1.numbers.tr, r2.numbers.tr);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM templw WHERE runkey = '%1' AND docno LIKE '81%'")
                      .arg(r1.numbers.runKey)),
              "60");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM templw WHERE runkey = '%1' AND docno NOT LIKE '81%'")
                      .arg(r1.numbers.runKey)),
              "0");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans WHERE tr = %1 AND docno LIKE '82%' "
                                 "AND clientglaccno = '1201999'")
                      .arg(r2.numbers.tr)),
              "60");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(DISTINCT seqsn), COUNT(DISTINCT invno) FROM foreigntrans")), "120|120");
}

// One report of 90 tickets imported and posted on two, then six
// workstations at the same moment, a few rounds each: every ticket is
// registered once, posted once to each ledger and the cashier file and
// given one invoice number; the importers that came second log each ticket
// as a duplicate and register nothing of it.
TEST_F(SalesImportTest, OneReportImportedOnSeveralWorkstationsAtOnceRegistersEachTicketOnce)
{
    constexpr int kTickets = 90;
    QList<Line> lines;
    for (int i = 0; i < kTickets; ++i) {
        Line l;
        l.ticket = QStringLiteral("075-83000000%1-1").arg(i, 2, 10, QLatin1Char('0'));
        lines << l;
    }
    const vsheet::Sheet s = sheet(lines);
    const QDate day(2025, 3, 10);
    const struct {
        int stations, rounds;
    } cases[] = {{2, 5}, {6, 2}};
    for (const auto& k : cases)
        for (int round = 0; round < k.rounds; ++round) {
            SCOPED_TRACE(QStringLiteral("%1 workstations, round %2").arg(k.stations).arg(round).toStdString());
            SetUp();
            // A company that has given TR numbers before: its pool holds
            // the next ones, which the importers take without waiting.
            exec("CALL spDrawTR(@tr)");
            std::vector<core::Outcome<ImportedAndPosted>> out(size_t(k.stations));
            std::vector<QStringList> logged(size_t(k.stations));
            std::latch start(k.stations);
            // The importers read their sheets at their own pace; they meet
            // as each batch begins (a run again after a conflict does not
            // wait), so that they look for their tickets at once.
            std::latch batch(k.stations);
            std::atomic<int> batches{0};
            core::ScopedFaultHook meet([&](const QString& step) {
                if (step == QLatin1String("salesbatch") && batches.fetch_add(1) < k.stations)
                    batch.arrive_and_wait();
            });
            std::vector<std::thread> threads;
            for (int w = 0; w < k.stations; ++w)
                threads.emplace_back([&, w] {
                    vdb::Connection c;
                    vtest::configure(c, db->name());
                    core::Context own = ctx;
                    own.connection = &c;
                    own.operatorsConnection = &c;
                    ImportOptions o = options();
                    o.log = [&logged, w](const QString& line) { logged[size_t(w)] << line; };
                    start.arrive_and_wait();
                    out[size_t(w)] = importAndPost(own, s, QStringLiteral("2101075"), day, day, o);
                });
            for (std::thread& t : threads)
                t.join();
            int registered = 0, duplicates = 0;
            qsizetype loggedLines = 0;
            for (int w = 0; w < k.stations; ++w) {
                const core::Outcome<ImportedAndPosted>& r = out[size_t(w)];
                ASSERT_TRUE(r.saved()) << r.message.toStdString();
                EXPECT_TRUE(r.numbers.import.failure.isEmpty()) << r.numbers.import.failureDetail.toStdString();
                registered += r.numbers.import.registered;
                duplicates += r.numbers.import.duplicates;
                loggedLines += logged[size_t(w)].size();
                for (const QString& line : logged[size_t(w)])
                    EXPECT_TRUE(line.startsWith(QStringLiteral("Import From Excel Error, Duplicate Ticket ==> NW 075-"
                                                               "83000000")))
                        << line.toStdString();
            }
            EXPECT_EQ(registered, kTickets);
            EXPECT_EQ(duplicates, kTickets * (k.stations - 1));
            EXPECT_EQ(loggedLines, kTickets * (k.stations - 1));
            EXPECT_EQ(one(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT docno, status, carrier), '|', "
                                         "COUNT(DISTINCT invno), '|', COUNT(DISTINCT seqsn)) FROM foreigntrans")),
                      "90|90|90|90");
            for (const char* table : {"agentmove", "vendorstatment", "cashier"})
                EXPECT_EQ(one(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT usn)) FROM %1")
                                  .arg(QLatin1String(table))),
                          "90|90")
                    << table;
        }
}

// The first invoices of a new year: an import has made the year's invoice
// counter row and fails after it (its batch is undone) while three other
// workstations' imports wait for that row. None of them deadlocks (a
// deadlock is a conflict the save loop runs again: none is wanted), and the
// year's invoice numbers run from 1 without a gap or a number given twice.
TEST_F(SalesImportTest, TheFirstInvoicesOfAYearAfterAnImportUndoneDrawWithoutADeadlock)
{
    constexpr int kWaiting = 3, kTickets = 4;
    struct Clock {
        ~Clock() { vclock::clearOverride(); }
    } restored;
    const long long retriedBefore = vdb::retryCount();
    for (const int year : {2031, 2032, 2033}) {
        SCOPED_TRACE(year);
        SetUp();
        vclock::setOverride(QDateTime(QDate(year, 1, 2), QTime(9, 0), QTimeZone::utc()));
        QList<vsheet::Sheet> sheets;
        for (int w = 0; w <= kWaiting; ++w) {
            QList<Line> lines;
            for (int i = 0; i < kTickets; ++i) {
                Line l;
                l.ticket = QStringLiteral("075-84%1%2000000%3-1").arg(year % 10).arg(w).arg(i);
                lines << l;
            }
            sheets << sheet(lines);
        }
        const auto runOn = [&](int w, std::atomic<quint64>& session) {
            vdb::Connection c;
            vtest::configure(c, db->name());
            session = vtest::sessionId(c);
            core::Context own = ctx;
            own.connection = &c;
            own.operatorsConnection = &c;
            return importSheet(own, sheets[w], options());
        };
        // The first import breaks once its batch has drawn its numbers, and
        // goes on only when the others wait.
        std::latch drew(1), letGo(1);
        std::atomic<std::thread::id> failing;
        core::ScopedFaultHook hook([&](const QString& step) {
            if (std::this_thread::get_id() != failing.load() || step != QLatin1String("foreigntrans"))
                return;
            drew.count_down();
            letGo.wait();
            throw std::runtime_error("the batch broken after its numbers");
        });
        core::Outcome<ImportSummary> first;
        std::atomic<quint64> firstSession{0};
        std::thread breaking([&] {
            failing = std::this_thread::get_id();
            first = runOn(0, firstSession);
        });
        drew.wait();
        std::vector<core::Outcome<ImportSummary>> out(kWaiting);
        std::vector<std::atomic<quint64>> sessions(kWaiting);
        std::vector<std::atomic<bool>> done(kWaiting);
        std::vector<std::thread> waiting;
        for (int w = 0; w < kWaiting; ++w)
            waiting.emplace_back([&, w] {
                out[size_t(w)] = runOn(w + 1, sessions[size_t(w)]);
                done[size_t(w)] = true;
            });
        for (int w = 0; w < kWaiting; ++w)
            EXPECT_TRUE(vtest::waitUntilLockWait(sessions[size_t(w)], done[size_t(w)])) << w;
        letGo.count_down();
        breaking.join();
        for (std::thread& t : waiting)
            t.join();

        ASSERT_TRUE(first.saved());
        EXPECT_EQ(first.numbers.registered, 0);
        EXPECT_EQ(first.numbers.failure, batchFailedMessage());
        for (int w = 0; w < kWaiting; ++w) {
            ASSERT_TRUE(out[size_t(w)].saved()) << out[size_t(w)].message.toStdString();
            EXPECT_EQ(out[size_t(w)].numbers.registered, kTickets) << out[size_t(w)].numbers.failureDetail.toStdString();
        }
        QStringList numbers;
        for (int n = 1; n <= kWaiting * kTickets; ++n)
            numbers << QString::number(n);
        EXPECT_EQ(rows(QStringLiteral("SELECT invno FROM foreigntrans ORDER BY invno")), numbers);
        EXPECT_EQ(rows(QStringLiteral("SELECT InvYr, InvNo FROM invnoseq WHERE InvType = 'Inv'")),
                  QStringList{QStringLiteral("%1|%2").arg(year).arg(kWaiting * kTickets)});
    }
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
}

// One ticket registered at once by a sales-report import and by the
// registration form, each road held in turn after its look for the ticket
// and before its write while the other starts. The other waits on the
// ticket's gate row (the import takes it by the share the server gave the
// number as it read the sheet's lines, the form by the number it is given)
// and then finds the ticket: one service is written, the form second is
// refused as a duplicate, the import second logs it as one.
TEST_F(SalesImportTest, ATicketImportedAndRegisteredAtOnceIsRegisteredOnce)
{
    for (const bool importFirst : {true, false}) {
        SCOPED_TRACE(importFirst ? "the import first" : "the form first");
        SetUp();
        vtest::seedWorkedSaleReferences([](const QString& sql) { vtest::exec(db->name(), sql); });
        Line line;
        line.ticket = QStringLiteral("075-5300000001-1");
        const vsheet::Sheet s = sheet({line});
        const services::NewService form = formTicket(QStringLiteral("5300000001"));

        core::Outcome<ImportSummary> imported;
        services::SaveOutcome registered;
        QStringList logged;
        auto road = [&](bool import) {
            vdb::Connection c;
            const core::Context own = workstation(c);
            if (import) {
                ImportOptions o = options();
                o.log = [&logged](const QString& l) { logged << l; };
                imported = importSheet(own, s, o);
            } else {
                registered = services::saveNewService(own, form);
            }
        };
        // The first road, once it has looked for the ticket and holds its
        // gate row, lets the second start and gives it time to reach the
        // gate before it writes the ticket.
        std::latch holds(1), secondStarted(1);
        std::atomic<bool> paused{false};
        static thread_local bool firstRoad = false;
        core::ScopedFaultHook hold([&](const QString& step) {
            if (step == QLatin1String("foreigntrans") && firstRoad && !paused.exchange(true)) {
                holds.count_down();
                secondStarted.wait();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
        std::thread first([&] {
            firstRoad = true;
            road(importFirst);
        });
        holds.wait();
        std::thread second([&] {
            secondStarted.count_down();
            road(!importFirst);
        });
        first.join();
        second.join();

        ASSERT_TRUE(imported.saved()) << imported.message.toStdString();
        EXPECT_TRUE(imported.numbers.failure.isEmpty()) << imported.numbers.failureDetail.toStdString();
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans WHERE docno = '5300000001'")), "1");
        if (importFirst) {
            EXPECT_EQ(imported.numbers.registered, 1);
            EXPECT_TRUE(registered.refused());
            EXPECT_TRUE(registered.message.startsWith(QStringLiteral("توجد خدمة  سابقة بنفس الرقم")))
                << registered.message.toStdString();
        } else {
            EXPECT_TRUE(registered.saved()) << registered.message.toStdString();
            EXPECT_EQ(imported.numbers.registered, 0);
            EXPECT_EQ(logged, QStringList{duplicateLine("NW", "075", "5300000001")});
        }
    }
}

// A registration's statement draws the invoice number, the serial and then
// the TR number (services/core/SaveService), and a batch of an import takes
// the same counters in the same order. Another workstation holds the
// invoice counter, as a registration's statement does halfway, while a
// batch waits for it; then it draws a serial and a TR number. The batch
// holds none of them yet, so neither waits for the other in a circle (a
// deadlock, which the save loop runs again: none is wanted), and once the
// other commits the batch registers its ticket under a TR number of its own.
TEST_F(SalesImportTest, ABatchWaitingForTheInvoiceCounterHoldsNoTrNumber)
{
    Line line;
    line.ticket = QStringLiteral("075-6300000001-1");
    const vsheet::Sheet s = sheet({line});
    const long long retriedBefore = vdb::retryCount();
    vdb::Connection other;
    vtest::configure(other, db->name());
    other.execute(QStringLiteral("START TRANSACTION"));
    other.execute(QStringLiteral("CALL spStepInvNo('Inv', %1, @vtInv)").arg(ctx.workstationNow().date().year()));

    std::atomic<quint64> session{0};
    std::atomic<bool> done{false};
    core::Outcome<ImportSummary> imported;
    std::thread importer([&] {
        vdb::Connection c;
        const core::Context own = workstation(c);
        session = vtest::sessionId(c);
        imported = importSheet(own, s, options());
        done = true;
    });
    const bool waited = vtest::waitUntilLockWait(session, done);
    std::string drawn;
    try {
        other.execute(QStringLiteral("CALL spStepGenUSN(@vtSeq)"));
        other.execute(QStringLiteral("CALL spDrawTR(@vtTr)"));
        other.execute(QStringLiteral("COMMIT"));
    } catch (const std::exception& e) {
        drawn = e.what();
        other.execute(QStringLiteral("ROLLBACK"));
    }
    importer.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(drawn, "");
    ASSERT_TRUE(imported.saved()) << imported.message.toStdString();
    EXPECT_EQ(imported.numbers.registered, 1) << imported.numbers.failureDetail.toStdString();
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    vdb::Query q(other);
    q.setSql(QStringLiteral("SELECT @vtTr"));
    q.open();
    EXPECT_NE(QString::number(imported.numbers.tr), q.field(0).asString());
}

// A batch of a few hundred tickets takes the gate rows of its own numbers
// only: at REPEATABLE READ, while the batch is held after its look for its
// tickets and before it draws its numbers, another workstation registers a
// ticket of another share without waiting for it. The batch's gate
// statement read the whole gate table for a list that long, and held every
// row it passed until the batch ended.
TEST_F(SalesImportTest, ABatchHoldsOnlyItsOwnTicketsGateRows)
{
    constexpr int kTickets = 500;  // a whole batch
    vtest::seedWorkedSaleReferences([](const QString& sql) { vtest::exec(db->name(), sql); });
    QList<Line> lines;
    QStringList numbers;
    for (int i = 0; i < kTickets; ++i) {
        Line l;
        l.ticket = QStringLiteral("075-6100000%1-1").arg(i, 3, 10, QLatin1Char('0'));
        numbers << QStringLiteral("'6100000%1'").arg(i, 3, 10, QLatin1Char('0'));
        lines << l;
    }
    const vsheet::Sheet s = sheet(lines);
    const services::NewService form = formTicket(QStringLiteral("6200000000"));
    const QString share = services::ticketShareSql(QStringLiteral("d"));
    ASSERT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 AS s FROM (SELECT %2 AS d) f) f "
                                 "WHERE s IN (SELECT %1 FROM (SELECT %3 AS d) b)")
                      .arg(share, QStringLiteral("'6200000000'"), numbers.join(QStringLiteral(" AS d UNION SELECT ")))),
              "0");

    std::promise<void> formDone;
    std::future<void> formSaved = formDone.get_future();
    std::atomic<bool> savedWhileHeld{false};
    std::latch batchHeld(1);
    static thread_local bool importing = false;
    core::ScopedFaultHook hold([&](const QString& step) {
        if (step == QLatin1String("numbers") && importing) {
            batchHeld.count_down();
            // Less than the server gives a write transaction left idle.
            savedWhileHeld = formSaved.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
        }
    });
    core::Outcome<ImportSummary> imported;
    services::SaveOutcome registered;
    std::thread importer([&] {
        importing = true;
        vdb::Connection c;
        ImportOptions o = options();
        o.maxTickets = kTickets;
        imported = importSheet(workstation(c, true), s, o);
    });
    batchHeld.wait();
    std::thread clerk([&] {
        vdb::Connection c;
        registered = services::saveNewService(workstation(c, true), form);
        formDone.set_value();
    });
    clerk.join();
    importer.join();
    ASSERT_TRUE(imported.saved()) << imported.message.toStdString();
    EXPECT_EQ(imported.numbers.registered, kTickets) << imported.numbers.failureDetail.toStdString();
    EXPECT_TRUE(registered.saved()) << registered.message.toStdString();
    EXPECT_TRUE(savedWhileHeld);
}

TEST_F(SalesImportTest, StrayCompanionRowsDoNotStopTheNewServiceOwn)
{
    // A tax and a segment row of another service under the same carrier,
    // number and status, in each layout: the new service still gets its own.
    struct Case {
        const char* name;
        const char* carrier;
        const char* docno;
        std::function<core::Outcome<ImportSummary>()> run;
        const char* xt;
    };
    const QList<Case> cases = {
        {"by header", "075", "1234567890", [&] { return importSheet(ctx, sheet({Line()}), options()); }, "20.0000"},
        {"consolidator", "75", "7000000001",
         [&] { return importSheet(ctx, fixedSheet(6, {fcmRow("501", "7000000001", "300", "20", "0", "TKTT")}),
                                  consolidator()); },
         "25.0000"},
        {"staff", "075", "7000000002",
         [&] { return importSheet(ctx, fixedSheet(3, {staffRow("501", "075-7000000002-1", "ETKT", "100", "20", "0",
                                                                "XY1")}),
                                  staffReport()); },
         "20.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, xt) VALUES (999, '%1', '%2', 'NW', 1)")
                 .arg(QLatin1String(c.carrier), QLatin1String(c.docno))
                 .toUtf8()
                 .constData());
        exec(QStringLiteral("INSERT INTO foredetails (usn, airlineid, docno, Status, r1) VALUES (999, '%1', '%2', "
                            "'NW', 'XXX')")
                 .arg(QLatin1String(c.carrier), QLatin1String(c.docno))
                 .toUtf8()
                 .constData());
        const auto r = c.run();
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        ASSERT_EQ(r.numbers.usns.size(), 1);
        const qint64 usn = r.numbers.usns.first();
        EXPECT_EQ(one(QStringLiteral("SELECT xt FROM foretax WHERE usn = %1").arg(usn)), QLatin1String(c.xt));
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foredetails WHERE usn = %1").arg(usn)), "1");
    }
}

TEST_F(SalesImportTest, ConsolidatorRowsBecomeEuroServices)
{
    exec("INSERT INTO spcomm (Vglaccno, Agencygl, Airlineid, AgencyComm) VALUES ('2101088', '1201015', 75, 10)");
    const auto r = importSheet(ctx,
                               fixedSheet(6, {fcmRow("", "7100000001", "300", "20", "0", "TKTT"),
                                              fcmRow("501", "7100000002", "500", "40", "10", "RFND"),
                                              fcmRow("501", "7100000003", "500", "40", "10", "TKTT"),
                                              fcmRow("15", "7100000004", "500", "40", "10", "TKTT"),
                                              fcmRow("501", "7100000005", "500", "40", "10", "CANX"),
                                              fcmRow("777", "7100000006", "100", "10", "0", "EXCH"),
                                              fcmRow("", "", "2400", "170", "30", "")}),
                               consolidator());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.registered, 6);
    EXPECT_EQ(r.numbers.blankTickets, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, ft, status, fare, tax, comm, xcurr, opid, tktclass, flightno, xdate "
                                  "FROM templw WHERE runkey = '%1' AND line = 6")
                       .arg(r.numbers.runKey)),
              QStringList{"7100000001|998899|NW|280.00|25.00|0.000|EUR|ZQ|Y|000|10/03/2025"});
    // No ticket-to-customer map for this layout.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM lwtempft")), "0");
    EXPECT_EQ(rows(QStringLiteral("SELECT s.docno, s.status, s.clientglaccno, s.vendglaccno, s.srvscode, s.xcurr, "
                                  "s.salecurr, s.isair, s.usersign, s.officeid, s.fcrvendprice, s.vendtax, "
                                  "s.fccompcamount, s.vdisvalue, s.fcagentdvalue, s.fcagentdamount, s.clientdue, "
                                  "s.description, t.xt, t.fare, d.r1 "
                                  "FROM foreigntrans s JOIN foretax t ON t.usn = s.sn JOIN foredetails d ON d.usn = s.sn "
                                  "ORDER BY s.docno")),
              (QStringList{
                  "7100000001|NW|1201999|2101088|1|EUR|EUR|2|ZQ|0|280.0000|25.0000|0.0000|0.0000|0.0000|0.0000|305.0000|"
                  "TIP-IST|25.0000|0.0000|NULL",
                  "7100000002|RF|1201501|2101088|1|EUR|EUR|2|ZQ|0|460.0000|45.0000|10.0000|0.0000|0.0000|0.0000|472.0000|"
                  "TIP-IST|45.0000|0.0000|NULL",
                  "7100000003|NW|1201501|2101088|1|EUR|EUR|2|ZQ|0|460.0000|45.0000|10.0000|0.0000|0.0000|0.0000|515.0000|"
                  "TIP-IST|45.0000|0.0000|NULL",
                  "7100000004|NW|1201015|2101088|1|EUR|EUR|2|ZQ|0|460.0000|45.0000|10.0000|0.0000|10.0000|46.0000|469.0000|"
                  "TIP-IST|45.0000|0.0000|NULL",
                  "7100000005|VO|1201501|2101088|1|EUR|EUR|2|ZQ|0|460.0000|45.0000|10.0000|0.0000|0.0000|0.0000|515.0000|"
                  "TIP-IST|-45.0000|0.0000|NULL",
                  "7100000006|EX|1201999|2101088|1|EUR|EUR|2|ZQ|0|90.0000|15.0000|0.0000|0.0000|0.0000|0.0000|105.0000|"
                  "TIP-IST|15.0000|0.0000|NULL"}));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(DISTINCT tr) FROM foreigntrans")), "1");
}

TEST_F(SalesImportTest, ConsolidatorWithoutRowsOrVendorWritesNothing)
{
    const QString before = one(QStringLiteral("SELECT COUNT(*) FROM trsn"));
    // Only the report's heading rows.
    const auto empty = importSheet(ctx, fixedSheet(6, {}), consolidator());
    ASSERT_TRUE(empty.refused());
    EXPECT_EQ(empty.message, noTicketMessage());
    // No vendor chosen and no placeholder vendor: every row is listed.
    const auto noVendor =
        importSheet(ctx, fixedSheet(6, {fcmRow("501", "7200000001", "300", "20", "0", "TKTT"),
                                        fcmRow("501", "7200000002", "300", "20", "0", "TKTT")}),
                    consolidator(QString()));
    ASSERT_TRUE(noVendor.saved()) << noVendor.message.toStdString();
    ASSERT_EQ(noVendor.numbers.unmatched.size(), 2);
    EXPECT_EQ(noVendor.numbers.unmatched.first().reason, noVendorDeterminedMessage());
    EXPECT_EQ(noVendor.numbers.registered, 0);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), "0");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM trsn")), before);
    // With the placeholder vendor the rows go to it.
    exec("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (998899, 'Placeholder', '2101999')");
    const auto placeholder = importSheet(ctx, fixedSheet(6, {fcmRow("501", "7200000001", "300", "20", "0", "TKTT")}),
                                         consolidator(QString()));
    ASSERT_TRUE(placeholder.saved());
    EXPECT_EQ(one(QStringLiteral("SELECT vendglaccno FROM foreigntrans")), "2101999");
}

TEST_F(SalesImportTest, StaffReportTicketsInTheLocalCurrency)
{
    QList<QVariantList> lines = {
        staffRow("15", "075-1234567890-1", "ETKT", "100", "20", "0", "XY1"),
        // One ticket in two coupons of different routes: one service.
        staffRow("501", "075-7300000001-1", "ETKT", "60", "10", "4", "XY1"),
        staffRow("501", "075-7300000001-1", "ETKT", "40", "5", "3", "XY1", QStringLiteral("IST-LHR")),
        staffRow("", "075-7300000002-1", "TKTT", "100", "20", "0", "NOPE"),
    };
    const vsheet::Sheet s = fixedSheet(3, lines);
    QStringList logged;
    ImportOptions o = staffReport();
    o.log = [&](const QString& line) { logged << line; };
    const auto r = importSheet(ctx, s, o);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.tickets, 3);
    EXPECT_EQ(r.numbers.warnings, QStringList{unknownStaffMessage()});
    EXPECT_EQ(rows(QStringLiteral("SELECT s.docno, s.carrier, s.status, s.srvscode, s.xcurr, s.salecurr, s.usersign, "
                                  "s.vendglaccno, s.clientglaccno, s.isair, s.officeid, s.fcrvendprice, s.vendtax, "
                                  "s.vdisvalue, s.clientdue, s.description, t.fare, d.r1 "
                                  "FROM foreigntrans s JOIN foretax t ON t.usn = s.sn JOIN foredetails d ON d.usn = s.sn "
                                  "ORDER BY s.docno")),
              (QStringList{"1234567890|075|NW|1|LYD|LYD|XY|2101075|1201015|2|NULL|100.0000|20.0000|0.0000|120.0000|"
                           "TIP-IST|0.0000|NULL",
                           "7300000001|075|NW|1|LYD|LYD|XY|2101075|1201501|2|NULL|100.0000|15.0000|7.0000|112.0000|"
                           "TIP-IST,IST-LHR|0.0000|NULL",
                           "7300000002|075|EX|1|LYD|LYD|ZQ|2101075|1201999|2|NULL|100.0000|20.0000|0.0000|120.0000|"
                           "TIP-IST|0.0000|NULL"}));
    // Again: nothing new, and no log line for the tickets already there.
    const auto again = importSheet(ctx, s, o);
    ASSERT_TRUE(again.saved());
    EXPECT_EQ(again.numbers.registered, 0);
    EXPECT_EQ(again.numbers.duplicates, 3);
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_TRUE(again.numbers.logLines.isEmpty());
}

TEST_F(SalesImportTest, FailureInTheSecondBatchKeepsTheFirstWhole)
{
    QList<Line> lines;
    for (int i = 0; i < 7; ++i) {
        Line l;
        l.ticket = QStringLiteral("075-50000000%1-1").arg(i, 2, 10, QLatin1Char('0'));
        lines << l;
    }
    ImportOptions o = options();
    o.batchSize = 4;
    int batches = 0;
    core::ScopedFaultHook hook([&](const QString& step) {
        if (step == QLatin1String("foredetails") && ++batches == 2)
            throw vdb::DbError(1213, QStringLiteral("40001"), QStringLiteral("broken on purpose"));
    });
    const auto r = importSheet(ctx, sheet(lines), o);
    ASSERT_TRUE(r.saved());
    // The program's own words for the operator; the server's for the log.
    EXPECT_EQ(r.numbers.failure, batchFailedMessage());
    EXPECT_TRUE(r.numbers.failureDetail.contains(QStringLiteral("broken on purpose")))
        << r.numbers.failureDetail.toStdString();
    EXPECT_EQ(r.numbers.registered, 4);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), "4");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foretax")), "4");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foredetails")), "4");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM trsn WHERE trsn = %1").arg(r.numbers.tr)), "1");
}

TEST_F(SalesImportTest, ImportAndPostPostsOnceByTheServiceKey)
{
    // A hand-registered hotel service with the same number, already in the
    // cashier file under its own code, keeps its single item.
    exec("INSERT INTO cashier (servcode, airlineid, docno, docstatus, usn, total) VALUES (3, 75, '1234567890', 'NW', "
         "777, 50)");
    Line a, b;
    b.ticket = QStringLiteral("075-6000000001-1");
    const vsheet::Sheet s = sheet({a, b});
    const QDate day(2025, 3, 10);
    const auto r = importAndPost(ctx, s, QStringLiteral("2101075"), day, day, options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.posted.customerRows, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT a.rfstatus, a.seqsn = s.seqsn, a.srvcode, v.Credit = s.vendtax + "
                                  "s.fcrvendprice - s.vdisvalue, c.status, c.servcode, c.total = s.clientdue "
                                  "FROM foreigntrans s JOIN agentmove a ON a.usn = s.sn "
                                  "JOIN vendorstatment v ON v.usn = s.sn JOIN cashier c ON c.usn = s.sn "
                                  "ORDER BY s.docno")),
              (QStringList{"0|1|1|1|1|1|1", "0|1|1|1|1|1|1"}));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE docno = '1234567890'")), "2");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM details")), "0");
    // Each side posted leaves the audit row a single posting leaves, naming
    // the service by its key.
    const QString audit = QStringLiteral("SELECT s.docno, t.Operation FROM traceop t JOIN foreigntrans s ON s.sn = t.usn "
                                         "AND s.docno = t.details ORDER BY t.sn");
    const QStringList audited{"1234567890|ترحيل لحساب عميل", "1234567890|ترحيل لحساب مزود",
                              "1234567890|ترحيل لملف الحركة", "6000000001|ترحيل لحساب عميل",
                              "6000000001|ترحيل لحساب مزود", "6000000001|ترحيل لملف الحركة"};
    EXPECT_EQ(rows(audit), audited);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM traceop")), "6");

    const auto again = importAndPost(ctx, s, QStringLiteral("2101075"), day, day, options());
    ASSERT_TRUE(again.saved());
    EXPECT_EQ(again.numbers.posted.customerRows + again.numbers.posted.vendorRows + again.numbers.posted.cashierRows,
              0);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM agentmove")), "2");
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM cashier")), "3");
    EXPECT_EQ(rows(audit), audited);  // nothing posted, nothing audited
}

TEST_F(SalesImportTest, RefundPostsWhatTheImportStored)
{
    Line refund;
    refund.status = QStringLiteral("REFUND");
    const QDate day(2025, 3, 10);
    const auto r = importAndPost(ctx, sheet({refund}), QStringLiteral("2101075"), day, day, options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT a.Debit, a.Credit, a.rfstatus, c.status, c.total FROM agentmove a "
                                  "JOIN cashier c ON c.usn = a.usn")),
              QStringList{"0.0000|115.0000|1|2|-115.0000"});
}

TEST_F(SalesImportTest, PostingNeedsLevelThreeAndAVendor)
{
    const QDate day(2025, 3, 10);
    const vsheet::Sheet s = sheet({Line()});
    ctx.operatorLevel = 2;
    const auto low = importAndPost(ctx, s, QStringLiteral("2101075"), day, day, options());
    ASSERT_TRUE(low.refused());
    EXPECT_EQ(low.message, posting::levelMessage());
    EXPECT_TRUE(posting::postService(ctx, 1).refused());
    ctx.operatorLevel = 3;
    const auto noVendor = importAndPost(ctx, s, QString(), day, day, options());
    ASSERT_TRUE(noVendor.refused());
    EXPECT_EQ(noVendor.message, noVendorMessage());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), "0");
}

TEST_F(SalesImportTest, TooManyTicketsAndNoTicket)
{
    QList<Line> lines;
    for (int i = 0; i < 3; ++i) {
        Line l;
        l.ticket = QStringLiteral("075-700000000%1-1").arg(i);
        lines << l;
    }
    ImportOptions o = options();
    o.maxTickets = 2;
    const auto many = importSheet(ctx, sheet(lines), o);
    ASSERT_TRUE(many.refused());
    EXPECT_EQ(many.message, tooManyMessage());
    Line blank;
    blank.ticket.clear();
    const auto none = importSheet(ctx, sheet({blank}), options());
    ASSERT_TRUE(none.refused());
    EXPECT_EQ(none.message, noTicketMessage());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), "0");
}

TEST_F(SalesImportTest, FormulaCellsGiveTheirStoredResultOrStopTheirLine)
{
    // The first line's tax is a formula whose result (20) the file keeps
    // (its cell is written as 999 first, then made the formula); the second
    // line's commission a formula saved without its result.
    Line taxed, uncalculated;
    taxed.tax = 999;
    uncalculated.ticket = QStringLiteral("075-8100000002-1");
    struct Case {
        const char* kind;
        bool withoutResult;  // the .xls format always keeps a result
    };
    for (const Case& c : {Case{"xlsx", true}, Case{"xls", false}}) {
        SCOPED_TRACE(c.kind);
        db->reset();
        SetUp();
        const QString path = dir->filePath(QStringLiteral("formulas.%1").arg(QLatin1String(c.kind)));
        if (c.withoutResult) {
            writeSheet(path, {taxed, uncalculated});
            replaceCells(path, {{QStringLiteral("L3"), QStringLiteral("<c r=\"L3\"><f>K3/5</f><v>20</v></c>")},
                                {QStringLiteral("M4"), QStringLiteral("<c r=\"M4\"><f>K4*0.07</f></c>")}});
        } else {
            writeXlsSheet(path, {taxed});
            numberToFormula(path, 2, 11, 20);
        }
        const auto r = importFile(ctx, path, options());
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT docno, vendtax FROM foreigntrans")),
                  QStringList{"1234567890|20.0000"});
        if (c.withoutResult) {
            ASSERT_EQ(r.numbers.unmatched.size(), 1);
            EXPECT_EQ(r.numbers.unmatched[0].line, 4);
            EXPECT_TRUE(r.numbers.unmatched[0].reason.contains(QStringLiteral("معادلة")))
                << r.numbers.unmatched[0].reason.toStdString();
        }
    }
}

TEST_F(SalesImportTest, AnUnreadLineStopsItsWholeTicket)
{
    // Ticket 2401234501 in two coupons (rows 3 and 4) beside a whole ticket
    // (row 5): whatever stops the second coupon, nothing is registered for
    // 2401234501, both its lines are listed, and the sheet mended imports it
    // whole.
    Line first, second, other;
    first.ticket = QStringLiteral("075-2401234501-1");
    second.ticket = QStringLiteral("075-2401234501-2");
    first.fare = QStringLiteral("350");
    first.tax = QStringLiteral("85.5");
    second.fare = QStringLiteral("150");
    second.tax = QStringLiteral("30");
    other.ticket = QStringLiteral("075-2401234599-1");
    struct Case {
        const char* name;
        QString cell;         // the cell of row 4 replaced ("" for none)
        QString xml;          // its new XML
        QVariant fare, date;  // row 4's fare and date written as they are
    };
    const Case cases[] = {
        {"formula without its value", QStringLiteral("L4"), QStringLiteral("<c r=\"L4\"><f>K4/5</f></c>"), {}, {}},
        {"unreadable fare", {}, {}, QStringLiteral("15O"), {}},
        {"unreadable date", {}, {}, {}, QStringLiteral("31/2/25")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->reset();
        SetUp();
        Line broken = second;
        if (c.fare.isValid())
            broken.fare = c.fare;
        if (c.date.isValid())
            broken.date = c.date;
        const QString path = dir->filePath(QStringLiteral("partial%1.xlsx").arg(++n));
        writeSheet(path, {first, broken, other});
        if (!c.cell.isEmpty())
            replaceCells(path, {{c.cell, c.xml}});
        const auto r = importFile(ctx, path, options());
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM foreigntrans ORDER BY docno")), QStringList{"2401234599"});
        QList<int> listed;
        for (const Unmatched& u : r.numbers.unmatched)
            listed << u.line;
        EXPECT_EQ(listed, (QList<int>{3, 4}));

        // Mended, the same sheet brings the ticket in with every coupon.
        const QString mended = dir->filePath(QStringLiteral("mended%1.xlsx").arg(n));
        writeSheet(mended, {first, second});
        const auto again = importFile(ctx, mended, options());
        ASSERT_TRUE(again.saved()) << again.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(fcrvendprice, '|', vendtax) FROM foreigntrans "
                                      "WHERE docno = '2401234501'")),
                  QStringList{"500.0000|115.5000"});
    }
}

TEST_F(SalesImportTest, StatusVoidIsReadTrimmedAndInCapitals)
{
    QList<Line> lines;
    int n = 0;
    for (const char* status : {"VOID", "void", "VOID ", " Void"}) {
        Line l;
        l.ticket = QStringLiteral("075-820000000%1-1").arg(++n);
        l.status = QString::fromLatin1(status);
        lines << l;
    }
    const auto r = importSheet(ctx, sheet(lines), options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(status, '|', fcrvendprice, '|', vendtax, '|', clientdue) "
                                  "FROM foreigntrans ORDER BY docno")),
              QStringList(4, QStringLiteral("VO|0.0000|0.0000|0.0000")));
}

TEST_F(SalesImportTest, IssueDateInTheWorkstationsShortDate)
{
    // The workstation's clock stands in 2026: a two-digit year lies within
    // fifty years of it either side.
    vclock::setOverride(QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC));
    struct Case {
        const char* cell;
        QDate date;
    };
    const Case cases[] = {{"15/3/24", QDate(2024, 3, 15)},
                          {"01/12/80", QDate(1980, 12, 1)},
                          {"5-6-75", QDate(2075, 6, 5)},
                          {"15/03/2024", QDate(2024, 3, 15)}};
    QList<Line> lines;
    int n = 0;
    for (const Case& c : cases) {
        Line l;
        l.ticket = QStringLiteral("075-830000000%1-1").arg(++n);
        l.date = QString::fromLatin1(c.cell);
        lines << l;
    }
    Line bad;
    bad.ticket = QStringLiteral("075-8300000009-1");
    bad.date = QStringLiteral("31/2/24");
    lines << bad;
    const auto r = importSheet(ctx, sheet(lines), options());
    vclock::clearOverride();
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    QStringList expected;
    for (const Case& c : cases)
        expected << c.date.toString(Qt::ISODate);
    EXPECT_EQ(rows(QStringLiteral("SELECT xdate FROM foreigntrans ORDER BY docno")), expected);
    ASSERT_EQ(r.numbers.unmatched.size(), 1);
    EXPECT_EQ(r.numbers.unmatched[0].reason, QStringLiteral("تاريخ الاصدار غير صحيح"));
}

TEST_F(SalesImportTest, LinesTheOperatorIsToldOfAsTheSheetIsRead)
{
    Line good, totals, stranger;
    totals.ticket.clear();
    stranger.ticket = QStringLiteral("075-8400000002-1");
    stranger.agent = QStringLiteral("9999QQ");
    Line known = good;
    known.agent = QStringLiteral("0031XY");
    ImportOptions whole = options();
    whole.layout = Layout::Whole;
    const QVariantList fcm = fcmRow("501", "7100000001", "300", "20", "0", "TKTT");
    struct Case {
        const char* name;
        vsheet::Sheet sheet;
        ImportOptions options;
        QList<std::pair<QString, core::Severity>> told;
    };
    const auto error = core::Severity::Error, warning = core::Severity::Warning;
    const QList<Case> cases = {
        // A totals line below the table: told once for each such line.
        {"cut", sheet({good, totals, totals}), options(),
         {{extraRowsMessage(), error}, {extraRowsMessage(), error}}},
        // Every line of an unknown staff code is warned of; it goes on.
        {"whole", sheet({known, stranger, stranger}), whole,
         {{unknownStaffMessage(), warning}, {unknownStaffMessage(), warning}}},
        // No vendor chosen and no placeholder vendor: every line is told.
        {"consolidator", fixedSheet(6, {fcm, fcm}), consolidator(QString()),
         {{noVendorDeterminedMessage(), error}, {noVendorDeterminedMessage(), error}}},
        {"staff",
         fixedSheet(3, {staffRow("501", "075-8400000003-1", "ETKT", "100", "20", "0", "NOPE"),
                        staffRow("", "", "", "", "", "", "")}),
         staffReport(),
         {{unknownStaffMessage(), warning}, {extraRowsMessage(), error}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportOptions o = c.options;
        QList<std::pair<QString, core::Severity>> told;
        o.notice = [&](const QString& text, core::Severity severity) { told.append({text, severity}); };
        importSheet(ctx, c.sheet, o);
        EXPECT_EQ(told, c.told);
    }
}

TEST_F(SalesImportTest, StaffReportMapKeepsTheCustomerCellAsRead)
{
    const vsheet::Sheet s = fixedSheet(3, {staffRow(" 501 ", "075-8500000001-1", "ETKT", "100", "20", "0", "XY1"),
                                           staffRow("", "075-8500000002-1", "ETKT", "100", "20", "0", "XY1")});
    const auto r = importSheet(ctx, s, staffReport());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT('[', l.ft, ']|', w.ft) FROM lwtempft l JOIN templw w "
                                  "ON w.runkey = l.runkey AND w.line = l.line WHERE l.runkey = '%1' ORDER BY l.line")
                       .arg(r.numbers.runKey)),
              (QStringList{"[ 501 ]|501", "[]|998899"}));
}

TEST_F(SalesImportTest, RefundOwesTheVendorItsFareAndTaxesWhateverTheirSign)
{
    // Posted to the vendor a refund is given back fare and taxes (less the
    // commission), whether the sheet gave its fare positive or negative.
    const QDate day(2025, 3, 10);
    struct Case {
        const char* fare;
        const char* comm;
        const char* debit;
    };
    for (const Case& c : {Case{"100", "0", "120.0000"}, Case{"-100", "0", "120.0000"}, Case{"100", "7", "113.0000"}}) {
        SCOPED_TRACE(c.fare);
        db->reset();
        SetUp();
        Line refund;
        refund.status = QStringLiteral("REFUND");
        refund.fare = QString::fromLatin1(c.fare);
        refund.comm = QString::fromLatin1(c.comm);
        const auto r = importAndPost(ctx, sheet({refund}), QStringLiteral("2101075"), day, day, options());
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit FROM vendorstatment")),
                  QStringList{QStringLiteral("%1|0.0000").arg(QLatin1String(c.debit))});
    }
}

TEST_F(SalesImportTest, ImportAndPostCashierItemNamesTheOperatorsOfficeAndTheRemarks)
{
    ctx.officeId = 7;
    const auto imported = importSheet(ctx, sheet({Line()}), options());
    ASSERT_TRUE(imported.saved());
    exec("UPDATE foreigntrans SET remarks = 'paid at the airport'");
    // The service's own office (the staff's, 2) and route stay on the
    // service; the command's cashier item takes the operator's.
    const auto posted = posting::postServices(ctx, imported.numbers.usns);
    ASSERT_TRUE(posted.saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(c.genofficeid, '|', c.description, '|', c.remarks, '|', s.officeid, "
                                  "'|', s.description) FROM cashier c JOIN foreigntrans s ON s.sn = c.usn")),
              QStringList{"7|paid at the airport|paid at the airport|2|TIP-IST"});
}

TEST_F(SalesImportTest, ServiceWithoutATaxRowIsPostedWithItsTaxesAsZero)
{
    const auto imported = importSheet(ctx, sheet({Line()}), options());
    ASSERT_TRUE(imported.saved());
    exec("DELETE FROM foretax");
    const auto posted = posting::postServices(ctx, imported.numbers.usns);
    ASSERT_TRUE(posted.saved());
    EXPECT_EQ(posted.numbers.customerRows, 1);
    EXPECT_EQ(posted.numbers.vendorRows, 1);
    EXPECT_EQ(posted.numbers.cashierRows, 1);
    // The vendor is owed the fare less its commission: 100 - 7; the customer
    // and the cashier item the fare less the customer's commission, 100 - 3,
    // never the stored due that still holds the taxes of 20.
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit FROM vendorstatment")), QStringList{"93.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(Debit, '|', Credit, '|', amount) FROM agentmove")),
              QStringList{"97.0000|0.0000|97.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(total, '|', dueamount, '|', amount) FROM cashier")),
              QStringList{"97.0000|97.0000|97.0000"});
    // The report shows the service with the same figures.
    reports::ServicesFilter f;
    f.from = QDate(2025, 3, 1);
    f.to = QDate(2025, 3, 31);
    const QList<reports::ServiceRow> shown = reports::servicesReport(ctx, f);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].clientdue.toString(), QStringLiteral("97.0000"));
    EXPECT_EQ(shown[0].vendue.toString(), QStringLiteral("93.0000"));
}

TEST_F(SalesImportTest, ImportAndPostThatRegistersNothingSaysSoAndWhy)
{
    QList<Line> lines;
    for (int i = 0; i < 8; ++i) {
        Line l;
        l.vendor = QStringLiteral("76");
        l.ticket = QStringLiteral("075-860000000%1-1").arg(i);
        lines << l;
    }
    const QDate day(2025, 3, 10);
    const auto r = importAndPost(ctx, sheet(lines), QStringLiteral("2101075"), day, day, options());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.import.registered, 0);
    EXPECT_TRUE(r.message.startsWith(nothingRegisteredMessage())) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("لا يوجد مزود بهذا الرقم")));
    EXPECT_FALSE(r.message.contains(QStringLiteral("بنجاح")));
    EXPECT_EQ(r.severity, core::Severity::Error);
}

TEST_F(SalesImportTest, WorkbookUnpackingPastItsBoundIsRefusedAtOnce)
{
    // A small file whose shared strings unpack to 480 MiB.
    const QString path = dir->filePath(QStringLiteral("bomb.xlsx"));
    writeSheet(path, {Line()});
    auto entries = zipEntries(path);
    QFile::remove(path);
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : entries)
        if (name != QLatin1String("xl/sharedStrings.xml"))
            addEntry(za, name, data);
    struct Strings {
        qint64 size = qint64(480) << 20, done = 0;
        QByteArray block;
    } strings;
    strings.block = QByteArray("<si><t>") + QByteArray(4081, 'A') + QByteArray("</t></si>");
    auto feed = [](void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) -> zip_int64_t {
        auto* s = static_cast<Strings*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN: s->done = 0; return 0;
        case ZIP_SOURCE_READ: {
            const qint64 n = std::min<qint64>(qint64(length), s->size - s->done);
            auto* out = static_cast<char*>(data);
            for (qint64 i = 0; i < n; ++i)
                out[i] = s->block[(s->done + i) % s->block.size()];
            s->done += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(s->size);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: return -1;
        }
    };
    zip_source_t* src = zip_source_function(za, feed, &strings);
    const zip_int64_t index = zip_file_add(za, "xl/sharedStrings.xml", src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    ASSERT_EQ(zip_close(za), 0);
    ASSERT_LT(QFileInfo(path).size(), qint64(8) << 20);

    QElapsedTimer timer;
    timer.start();
    const auto r = importFile(ctx, path, options());
    const qint64 ms = timer.elapsed();
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, QStringLiteral("حجم بيانات ملف الاكسل اكبر مما يمكن ان يحويه تقرير مبيعات، لا يمكن استيراده"));
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foreigntrans")), "0");
}

// ---------------------------------------------------------------- golden workbooks
//
// tests/data/sales-import/<case>.xlsx or <case>.xls beside
// <case>.expected.json: what the import leaves in the work tables and the
// register, in a company of three and one of four decimals. A case named
// "whole-..." is read in the Whole layout (with one operator the staff
// codes may name), "consolidator-..." as the consolidator's report of
// 10/03/2025 bought from vendor 2101088, "staff-..." as the staff report
// bought from vendor 2101075, every other in the Cut layout. The workbooks are written by
// DISABLED_WriteGoldenWorkbooks below (run it with
// --gtest_also_run_disabled_tests after changing a case).

class SalesImportGolden : public SalesImportTest, public ::testing::WithParamInterface<int> {
protected:
    int places() const override { return GetParam(); }
};

QJsonArray column(const QStringList& rows)
{
    QJsonArray a;
    for (const QString& r : rows)
        a.append(r);
    return a;
}

TEST_P(SalesImportGolden, Workbooks)
{
    const QDir folder(vtest::goldenDir(QStringLiteral("sales-import")));
    const QStringList files =
        folder.entryList({QStringLiteral("*.xlsx"), QStringLiteral("*.xls")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << folder.path().toStdString();
    for (const QString& file : files) {
        db->reset();
        SetUp();
        const QString name = file.section(QLatin1Char('.'), 0, 0);
        SCOPED_TRACE(name.toStdString());
        vtest::GoldenCase c;
        c.name = name;
        c.expectedPath = folder.filePath(name + QStringLiteral(".expected.json"));
        QFile f(c.expectedPath);
        QJsonObject expected;
        if (f.open(QIODevice::ReadOnly))
            expected = QJsonDocument::fromJson(f.readAll()).object();

        ImportOptions o = options(true);
        if (name.startsWith(QLatin1String("whole-"))) {
            o.layout = Layout::Whole;
            exec("INSERT INTO operators (userid, usersign, officeID) VALUES ('0001', 'AH', 4)");
        } else if (name.startsWith(QLatin1String("consolidator-"))) {
            o = consolidator();
        } else if (name.startsWith(QLatin1String("staff-"))) {
            o = staffReport();
        }
        const auto r = importFile(ctx, folder.filePath(file), o);
        QJsonObject actual;
        if (r.refused()) {
            actual[QStringLiteral("refusal")] = r.message;
        } else {
            const QString run = r.numbers.runKey;
            actual[QStringLiteral("work")] = column(rows(
                QStringLiteral("SELECT CONCAT_WS('|', line, docno, carrier, status, paxname, pnr, tktclass, xdate, "
                               "xcurr, fare, tax, comm, opid, bid, vendorid, ft, clientid, SrvCode, routex) "
                               "FROM templw WHERE runkey = '%1' ORDER BY line")
                    .arg(run)));
            actual[QStringLiteral("map")] = column(rows(
                QStringLiteral("SELECT CONCAT_WS('|', line, docno, ft, status, glaccno) FROM lwtempft "
                               "WHERE runkey = '%1' ORDER BY line")
                    .arg(run)));
            actual[QStringLiteral("services")] = column(rows(QStringLiteral(
                "SELECT CONCAT_WS('|', s.carrier, s.docno, s.status, s.Paxname, s.clientglaccno, s.vendglaccno, "
                "s.srvscode, s.xcurr, s.fcrvendprice, s.vendtax, s.vdisvalue, s.fcagentdtype, s.fcagentdvalue, "
                "s.fcagentdamount, s.clientdue, s.usersign, s.officeid, s.description, t.xt, t.fare, "
                "CONCAT_WS(',', d.r1, d.r2, d.r3, d.r4, d.r5, d.r6, d.r7, d.r8)) "
                "FROM foreigntrans s JOIN foretax t ON t.usn = s.sn JOIN foredetails d ON d.usn = s.sn "
                "ORDER BY s.carrier, s.docno, s.status")));
            QStringList unmatched;
            for (const Unmatched& u : r.numbers.unmatched)
                unmatched << QStringLiteral("%1|%2|%3").arg(u.line).arg(u.ticket, u.reason);
            unmatched.sort();
            actual[QStringLiteral("unmatched")] = column(unmatched);
            actual[QStringLiteral("blankTickets")] = r.numbers.blankTickets;
            actual[QStringLiteral("duplicates")] = r.numbers.duplicates;
        }
        const QString key = QString::number(places());
        QJsonObject all = expected;
        all[key] = actual;
        vtest::writeExpected(c, all);
        EXPECT_EQ(vtest::jsonText(actual), vtest::jsonText(expected.value(key))) << c.expectedPath.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SalesImportGolden, ::testing::Values(3, 4));

TEST_F(SalesImportTest, DISABLED_WriteGoldenWorkbooks)
{
    const QDir folder(vtest::goldenDir(QStringLiteral("sales-import")));
    QDir().mkpath(folder.path());
    auto path = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)); };

    // Coupon lines of one ticket (names and staff differ), a refund, a void
    // in two lines, an exchange, an unknown customer and staff, an amount of
    // four decimals.
    Line a1, a2, refund, void1, void2, exchange, stranger;
    a2.pax = QStringLiteral("ALI/MR SECOND");
    a2.agent = QStringLiteral("XX99");
    a2.route = QStringLiteral("IST-LHR");
    a1.fare = QStringLiteral("60.1235");
    a2.fare = QStringLiteral("40");
    refund.ticket = QStringLiteral("075-2000000001-1");
    refund.status = QStringLiteral("REFUND");
    void1.ticket = void2.ticket = QStringLiteral("075-2000000002-1");
    void1.status = void2.status = QStringLiteral("VOID");
    void2.route = QStringLiteral("IST-TIP");
    exchange.ticket = QStringLiteral("075-2000000003-1");
    exchange.status = QStringLiteral("TKTT");
    stranger.ticket = QStringLiteral("075-2000000004-1");
    stranger.client = QStringLiteral("777");
    stranger.agent = QStringLiteral("QQ11");
    writeSheet(path("cut-lines.xlsx"), {a1, a2, refund, void1, void2, exchange, stranger});

    // A sheet without its commission column.
    QStringList noComm = kHeadings;
    noComm.removeAt(12);
    writeSheet(path("cut-missing-column.xlsx"), {Line()}, noComm, [](const Line& l) {
        QVariantList r = l.row();
        r.removeAt(12);
        return r;
    });

    // A totals row without a ticket, bad numbers and dates, an unknown vendor.
    Line good, totals, badFare, badDate, unknownVendor;
    totals.ticket.clear();
    totals.fare = QStringLiteral("999");
    badFare.ticket = QStringLiteral("075-3000000001-1");
    badFare.tax = QStringLiteral("12,5x");
    badDate.ticket = QStringLiteral("075-3000000002-1");
    badDate.date = QStringLiteral("45/13/2025");
    unknownVendor.ticket = QStringLiteral("075-3000000003-1");
    unknownVendor.vendor = QStringLiteral("76");
    writeSheet(path("cut-bad-values.xlsx"), {good, badFare, totals, badDate, unknownVendor});

    // The Whole layout: the whole ticket text, the Vendor cell as carrier,
    // currency and service code columns, a blank service code.
    QStringList wholeHeads = kHeadings;
    wholeHeads << QStringLiteral("Curr") << QStringLiteral("SrvCode");
    Line w1, w2, w3;
    w1.vendor = w2.vendor = w3.vendor = QStringLiteral("75");
    w1.ticket = QStringLiteral("1234567890");
    w2.ticket = QStringLiteral("1234567891");
    w2.status = QStringLiteral("TKTT");
    w3.ticket = QStringLiteral("1234567892");
    QHash<QString, QString> code = {{w1.ticket, "1"}, {w2.ticket, "1"}, {w3.ticket, ""}};
    writeSheet(path("whole-layout.xlsx"), {w1, w2, w3}, wholeHeads, [&](const Line& l) {
        QVariantList r = l.row();
        r << QStringLiteral("USD") << (code.value(l.ticket).isEmpty() ? QVariant() : QVariant(code.value(l.ticket)));
        return r;
    });

    // The same kinds of line in .xls workbooks, whose dates are day numbers
    // and whose amounts are numbers. The Cut layout: coupon lines of one
    // ticket, a refund, a void, an exchange, an unknown customer and staff.
    Line x1, x2, xRefund, xVoid, xExchange, xStranger;
    x1.fare = 60.125;
    x2.fare = 40;
    x2.tax = 5;
    x2.route = QStringLiteral("IST-LHR");
    x2.agent = QStringLiteral("XX99");
    xRefund.ticket = QStringLiteral("075-4000000001-1");
    xRefund.status = QStringLiteral("REFUND");
    xRefund.fare = 100;
    xRefund.tax = 20;
    xVoid.ticket = QStringLiteral("075-4000000002-1");
    xVoid.status = QStringLiteral("VOID");
    xExchange.ticket = QStringLiteral("075-4000000003-1");
    xExchange.status = QStringLiteral("EXCH");
    xStranger.ticket = QStringLiteral("075-4000000004-1");
    xStranger.client = QStringLiteral("888");
    xStranger.agent = QStringLiteral("QQ11");
    writeXlsSheet(path("cut-numbers.xls"), {x1, x2, xRefund, xVoid, xExchange, xStranger});

    // The Whole layout: a known operator's code and an unknown one, coupon
    // lines of one ticket, a refund, a void, an exchange, a blank customer.
    Line y1, y2, yRefund, yVoid, yExchange, yBlank;
    for (Line* l : {&y1, &y2, &yRefund, &yVoid, &yExchange, &yBlank})
        l->agent = QStringLiteral("0001AH");
    y1.ticket = y2.ticket = QStringLiteral("0751234567890");
    y2.route = QStringLiteral("IST-LHR");
    y2.agent = QStringLiteral("0009QQ");
    yRefund.ticket = QStringLiteral("0752000000001");
    yRefund.status = QStringLiteral("REFUND");
    yVoid.ticket = QStringLiteral("0752000000002");
    yVoid.status = QStringLiteral("VOID");
    yExchange.ticket = QStringLiteral("0752000000003");
    yExchange.status = QStringLiteral("EXCH");
    yBlank.ticket = QStringLiteral("0752000000004");
    yBlank.client.clear();
    yBlank.agent = QStringLiteral("0009QQ");
    writeXlsSheet(path("whole-tickets.xls"), {y1, y2, yRefund, yVoid, yExchange, yBlank});

    // The consolidator's report: a sale, a refund, a cancellation, an
    // exchange, a blank and an unknown customer, a bad number, a totals row.
    writeFixed(path("consolidator-report.xlsx"), 6,
               {fcmRow("", "7100000001", "300", "20", "0", "TKTT"), fcmRow("501", "7100000002", "500", "40", "10", "RFND"),
                fcmRow("501", "7100000003", "500.5", "40", "10", "CANX"),
                fcmRow("777", "7100000004", "100", "10", "2.5", "EXCH"),
                fcmRow("15", "7100000005", "1O0", "10", "0", "TKTT"), fcmRow("", "", "1400", "120", "22.5", "")});

    // The staff report as an .xls workbook: coupons of one ticket on two
    // routes, a refund, a void in two coupons, an exchange, an unknown staff
    // code and a blank customer, a totals row.
    writeFixed(path("staff-lines.xls"), 3,
               {staffRow("15", "075-1234567890-1", "ETKT", 60.5, 10, 4, "XY1"),
                staffRow("15", "075-1234567890-1", "ETKT", 40, 5, 3, "XY1", QStringLiteral("IST-LHR")),
                staffRow("501", "075-2000000001-1", "REFUND", 100, 20, 7, "XY1"),
                staffRow("501", "075-2000000002-1", "VOID", 100, 20, 7, "XY1"),
                staffRow("501", "075-2000000002-1", "VOID", 50, 10, 3, "XY1", QStringLiteral("IST-TIP")),
                staffRow("501", "075-2000000003-1", "TKTT", 100, 20, 7, "XY1"),
                staffRow("", "075-2000000004-1", "ETKT", 100, 20, 0, "QQ9"),
                staffRow("", "", "", 450, 95, 24, "")});
}

// Services posted again from the report on one workstation while another
// settles and releases their customer-ledger rows: the posting holds the
// service's own row and looks for its posted rows without locking them, so
// the two never wait on each other in a circle (a locking look along the
// ledger's service index held the index entry a settlement of the row
// must change, while it waited for the row the settlement held).
TEST_F(SalesImportTest, PostingAgainWhileTheRowsAreSettledMeetsNoDeadlock)
{
    QList<Line> lines;
    for (int i = 0; i < 6; ++i) {
        Line l;
        l.ticket = QStringLiteral("075-84000000%1-1").arg(i, 2, 10, QLatin1Char('0'));
        lines << l;
    }
    const auto imported = importSheet(ctx, sheet(lines), options());
    ASSERT_TRUE(imported.saved()) << imported.message.toStdString();
    const QList<qint64> usns = imported.numbers.usns;
    ASSERT_TRUE(posting::postServices(ctx, usns).saved());
    const QList<qint64> sns = [] {
        QList<qint64> out;
        for (const QString& sn : rows(QStringLiteral("SELECT sn FROM agentmove ORDER BY sn")))
            out << sn.toLongLong();
        return out;
    }();
    ASSERT_EQ(sns.size(), 6);
    constexpr int kRounds = 40;
    const long long retriedBefore = vdb::retryCount();
    std::vector<std::string> failures(2);
    std::latch start(2);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            try {
                vdb::Connection c;
                vtest::configure(c, db->name());
                core::Context own = ctx;
                own.connection = &c;
                own.operatorsConnection = &c;
                start.arrive_and_wait();
                for (int round = 0; round < kRounds; ++round) {
                    if (w == 0) {
                        const auto posted = posting::postServices(own, usns);
                        if (!posted.saved() || posted.numbers.customerRows != 0)
                            throw std::runtime_error("posted again: " + posted.message.toStdString());
                    } else {
                        vdb::runInTransaction(c, [&] {
                            ledger::settleCustomerRows(own, ledger::RowSelection::ofRows(sns),
                                                       QStringLiteral("9%1").arg(round, 5, 10, QLatin1Char('0')));
                        });
                        vdb::runInTransaction(
                            c, [&] { ledger::releaseCustomerRows(own, ledger::RowSelection::ofRows(sns)); });
                    }
                }
            } catch (const std::exception& e) {
                failures[size_t(w)] = e.what();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove")), QStringList{"6"});
}

} // namespace
