// The audit trail and the shared row writers on an operator context of a
// test database (no window), checked by the rows they leave.
#include "platform/clock/Clock.h"
#include "shell/core/Audit.h"
#include "shell/core/RowWriters.h"
#include "support/CoreContext.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in QString's own global
// namespace; inside the unnamed namespace below it would not be picked up for failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using vtest::TempDatabase;

// Shared by the whole suite: SetUpTestSuite makes the database and the connection once, and each
// test starts from reset data instead of a new database.
TempDatabase* db = nullptr;
vdb::Connection* company = nullptr;
// Works through `company`. It outlives the single test, so a change one test makes to it stays
// until SetUp overwrites that field.
core::Context ctx;

using money::Amount;
using money::Rate;

// The parse result is dereferenced unchecked, so pass only literals that parse.
Amount amount(const char* text) { return *Amount::parse(QLatin1String(text), 3); }
Rate rate(const char* text) { return *Rate::parse(QLatin1String(text)); }

class TraceTest : public ::testing::Test {
protected:
    // The order matters: the connection is configured with the name of the database just made, and
    // the context is built on that connection.
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Company, QStringLiteral("trc"));
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        ctx = vtest::coreContext(*company);
    }
    // Reverse order of the setup, so the connection is gone before the database it was configured
    // for.
    static void TearDownTestSuite()
    {
        delete company;
        company = nullptr;
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        vtest::configure(check, db->name());
        db->reset();
        // With the scratch tables gone, the writers have to make them again in each test, and the
        // counts cover only that test's lines.
        for (const char* t : {"temproforma01", "tempurchproforma01", "temproforma02"})
            check.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
        // Tests below put other table names into the shared context, so both are set back here.
        ctx.tempProforma = QStringLiteral("temproforma01");
        ctx.tempurProforma = QStringLiteral("tempurchproforma01");
        // 23:59:30 UTC is 01:59:30 of the next day on the server's clock.
        vclock::setOverride(QDateTime(QDate(2025, 3, 14), QTime(23, 59, 30, 750), Qt::UTC));
    }
    // Without this the fixed time would leak into whatever test runs next in the same process.
    void TearDown() override { vclock::clearOverride(); }

    // The columns of the only row of `sql`, each as text, joined by '|'.
    QString row(const QString& sql)
    {
        vdb::Query q(check);
        q.setSql(sql);
        q.open();
        // Any other number of rows gives a text such as "<2 rows>", which fails the caller's
        // comparison and shows the count.
        if (q.recordCount() != 1)
            return QStringLiteral("<%1 rows>").arg(q.recordCount());
        QStringList cols;
        // NULL is spelled out so that it differs from an empty text, which leaves nothing between
        // the bars.
        for (int k = 0; k < q.fieldCount(); ++k)
            cols << (q.field(k).isNull() ? QStringLiteral("NULL") : q.field(k).asString());
        return cols.join(QLatin1Char('|'));
    }
    QString count(const QString& table)
    {
        vdb::Query q(check);
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        q.open();
        return q.field(0).asString();
    }

    // A second connection to the same database, for preparing and reading back; the writers use
    // `company` through the context. Each test gets a new one, as GoogleTest builds a fixture
    // object per test.
    vdb::Connection check;
};

TEST_F(TraceTest, WriteTraceStoresOneRowColumnByColumn)
{
    // 45 letters take 90 bytes in UTF-8, so the expected uncut 45 show that the limit counts
    // characters, not bytes.
    const QString a45 = QString(45, QChar(0x0639));   // ع
    // One character, but two UTF-16 units in a QString. 44 letters plus this are 45 characters in
    // 46 units, so a cut after 45 units would leave half of it; the expected text keeps it whole
    // and drops only "tail".
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        const char* name;
        QString operation, details, more1, more2, usn;
        QString wantOperation, wantDetails, wantMore1, wantMore2, wantUsn;
    } cases[] = {
        {"short texts, no serial", "Insert MJ", "12 / 03 / 2025", QStringLiteral("شرح القيد"), "", "",
         "Insert MJ", "12 / 03 / 2025", QStringLiteral("شرح القيد"), "", "0"},
        {"long texts are cut", a45 + "123456789012345", QString(50, 'd'), QString(30, 'm'), QString(30, 'n'), "57",
         a45, QString(45, 'd'), QString(25, 'm'), QString(25, 'n'), "57"},
        {"a cut never splits a character", QString(44, 'x') + smile + "tail", QString(44, 'y') + smile, "", "", "9",
         QString(44, 'x') + smile, QString(44, 'y') + smile, "", "", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the table empty for each case, because row() accepts exactly one row.
        check.execute(QStringLiteral("DELETE FROM traceop"));
        core::WriteTrace(ctx, c.operation, c.details, c.more1, c.more2, c.usn);
        // The overridden clock carries 750 ms, and the stored time is 01:59:30: the fraction is
        // dropped, not rounded up to 31.
        EXPECT_EQ(row(QStringLiteral("SELECT OpID, XDate, XTime, PC, GenCompID FROM traceop")),
                  "AH|2025-03-15|01:59:30|WS-TEST|35");
        EXPECT_EQ(row(QStringLiteral("SELECT Operation FROM traceop")), c.wantOperation);
        EXPECT_EQ(row(QStringLiteral("SELECT details FROM traceop")), c.wantDetails);
        EXPECT_EQ(row(QStringLiteral("SELECT more1 FROM traceop")), c.wantMore1);
        EXPECT_EQ(row(QStringLiteral("SELECT more2 FROM traceop")), c.wantMore2);
        EXPECT_EQ(row(QStringLiteral("SELECT usn FROM traceop")), c.wantUsn);
    }
}

TEST_F(TraceTest, InvoiceDetailKeepsOnlyTheDayAndTheOperator)
{
    // The day passed in is the 14th while the server's clock already shows the 15th, so the
    // expected date proves that the argument is used. The serial " 34" has a leading space and is
    // still stored as 34.
    core::AddInvDetail(ctx, QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59)), 4, 1201, 10,
                 QStringLiteral("شركة النخيل"), "D-77", amount("1250.5"), QStringLiteral("تذكرة"), "ALI/MR", "rem", "LN", "000123", "12", " 34");
    EXPECT_EQ(row(QStringLiteral("SELECT xdate, srvcode, invno, custid, custname, docno, amount, opid, gencompid,"
                                 " description, paxname, remarks, airlineid, tr, usn, seqsn FROM invdetails")),
              QStringLiteral("2025-03-14|4|1201|10|شركة النخيل|D-77|1250.5000|AH|35|تذكرة|ALI/MR|rem|LN|000123|12|34"));
    // A serial that is not a number is refused, and nothing is written.
    for (const char* bad : {"", "12a"}) {
        // The bad text is tried in each of the two serial positions in turn, with "1" in the
        // other. An empty serial is refused here, whereas WriteTrace stores it as 0.
        EXPECT_THROW(core::AddInvDetail(ctx, QDateTime::currentDateTime(), 4, 1, 1, "", "", Amount(), "", "", "",
                                        "", "", bad, "1"),
                     std::invalid_argument);
        EXPECT_THROW(core::AddInvDetail(ctx, QDateTime::currentDateTime(), 4, 1, 1, "", "", Amount(), "", "", "",
                                        "", "", "1", bad),
                     std::invalid_argument);
    }
    EXPECT_EQ(count("invdetails"), "1");
}

TEST_F(TraceTest, ProformaLinesGoToTheWorkstationsOwnTable)
{
    const QDateTime when(QDate(2025, 3, 14), QTime(23, 59));
    // The first pass meets tables that SetUp dropped, the second meets tables already made; a
    // count of 2 shows that the second call adds to them instead of starting over.
    for (int line = 1; line <= 2; ++line) {
        core::AddTempProforma(ctx, when, line, 4, 0, 10, "NAKHIL", "D-1", amount("100.25"), "AH", "desc", "PAX",
                              "1234567890", "rem", "LN", "17", "NW", "USD", rate("4.85"), amount("20.5"), 900, 901);
        core::AddTempurProforma(ctx, when, 5, 0, 11, "WAHA", "D-2", amount("80"), "OP", "desc2", "PAX2", "999", 3,
                                "EUR", rate("5.2"), amount("15.4"), line, "TU", "902");
    }
    EXPECT_EQ(count("temproforma01"), "2");
    EXPECT_EQ(count("tempurchproforma01"), "2");
    // The office id 1 in the expected row is not among the arguments of the call.
    EXPECT_EQ(row(QStringLiteral("SELECT xdate, sn, srvcode, invno, custid, custname, docno, amount, opid, gencompid,"
                                 " description, paxname, tktno, remarks, airlineid, tr, status, xcurr, xrate, xmoney,"
                                 " officeid, usn, seqsn FROM temproforma01 WHERE sn = 2")),
              "2025-03-14|2|4|0|10|NAKHIL|D-1|100.2500|AH|35|desc|PAX|1234567890|rem|LN|17|NW|USD|4.850000|20.5000|1|900|901");
    // OP differs from the context's operator AH, so this row shows that the operator is taken from
    // the argument.
    EXPECT_EQ(row(QStringLiteral("SELECT xdate, srvcode, invno, custid, custname, docno, amount, opid, gencompid,"
                                 " description, paxname, tktno, extstatus, xcurr, xrate, xmoney, sn, airlineid, usn"
                                 " FROM tempurchproforma01 WHERE sn = 2")),
              "2025-03-14|5|0|11|WAHA|D-2|80.0000|OP|35|desc2|PAX2|999|3|EUR|5.200000|15.4000|2|TU|902");
    // The templates stay empty.
    EXPECT_EQ(count("temproforma"), "0");
    EXPECT_EQ(count("tempurchproforma"), "0");
}

TEST_F(TraceTest, MakingAScratchTableDoesNotCommitTheOpenSave)
{
    // No other test here uses this name and SetUp drops it, so the table has to be made while the
    // transaction below is open.
    ctx.tempProforma = QStringLiteral("temproforma02");
    {
        vdb::Transaction t(*company);
        // Written before the scratch table is made: if making it ended the transaction, as a plain
        // CREATE TABLE does on some servers, this row would survive the rollback and the count
        // would be 1.
        core::WriteTrace(ctx, "Save", "inside", "", "", "");
        core::AddTempProforma(ctx, QDateTime(QDate(2025, 3, 14), QTime(10, 0)), 1, 4, 0, 10, "", "", amount("1"),
                              "AH", "", "", "", "", "", "", "", "LYD", Rate::one(), amount("1"), 0, 0);
        // The transaction is rolled back here.
    }
    EXPECT_EQ(count("traceop"), "0");
    // A count of 0, rather than a failed query, needs the table to exist: it outlives the rollback
    // while its line does not.
    EXPECT_EQ(count("temproforma02"), "0");
}

TEST_F(TraceTest, UnsafeScratchNamesNeverReachTheServer)
{
    // The first name carries whole statements, the second only a hyphen; both have to be refused
    // with an exception.
    ctx.tempProforma = QStringLiteral("temproforma01 (x) select 1; drop table traceop; --");
    ctx.tempurProforma = QStringLiteral("tmp-01");
    const QDateTime when(QDate(2025, 3, 14), QTime(10, 0));
    EXPECT_THROW(core::AddTempProforma(ctx, when, 1, 4, 0, 10, "", "", amount("1"), "AH", "", "", "", "", "", "", "",
                                       "LYD", Rate::one(), amount("1"), 0, 0),
                 std::invalid_argument);
    EXPECT_THROW(core::AddTempurProforma(ctx, when, 4, 0, 10, "", "", amount("1"), "AH", "", "", "", 0, "LYD",
                                         Rate::one(), amount("1"), 1, "", "0"),
                 std::invalid_argument);
    // This also needs traceop to be still there, so it would fail if the DROP in the name had run.
    EXPECT_EQ(count("traceop"), "0");
}

TEST_F(TraceTest, CashierPaymentWritesSixDigitReceiptAndTheDay)
{
    // Row 2 is the control: the updates name sn 1 as their last argument, and row 2 must keep its
    // values and NULLs.
    check.execute(QStringLiteral("INSERT INTO cashier (sn, paid, dueamount) VALUES (1, 0, 500), (2, 0, 70)"));
    const struct {
        int receipt;
        // Six digits is the least width, not a limit: 57 is padded to 000057, while 1234567 keeps
        // all seven.
        const char* stored;
    } cases[] = {{57, "000057"}, {1234567, "1234567"}};
    for (const auto& c : cases) {
        core::UpdateCashierPayment(ctx, amount("450.5"), amount("49.5"), "AH", c.receipt, QDateTime(QDate(2025, 3, 14), QTime(23, 59)), 1);
        EXPECT_EQ(row(QStringLiteral("SELECT paid, dueamount, cashierid, receiptno, cashdate FROM cashier WHERE sn = 1")),
                  QStringLiteral("450.5000|49.5000|AH|%1|2025-03-14").arg(QLatin1String(c.stored)));
    }
    EXPECT_EQ(row(QStringLiteral("SELECT paid, dueamount, cashierid, receiptno, cashdate FROM cashier WHERE sn = 2")),
              "0.0000|70.0000|NULL|NULL|NULL");
}

TEST_F(TraceTest, CancelledVoucherTakesTheWorkstationsDateAndTime)
{
    core::AddCancelledVoucher(ctx, 57, QStringLiteral("ايصال دفع"));
    // Read from the overridden clock instead of written as a literal, so the expectation follows
    // the local time of the machine running the test.
    const QDateTime local = vclock::nowLocal();
    EXPECT_EQ(row(QStringLiteral("SELECT DOCNO, RecType, Xdate, XTime FROM Cancel_recet")),
              QStringLiteral("57|ايصال دفع|%1|%2")
                  .arg(local.date().toString(Qt::ISODate), local.time().toString(QStringLiteral("HH:mm:ss"))));
}

TEST_F(TraceTest, TRListRowHoldsTheNumberAsAnInteger)
{
    // The number loses its leading zeros, 000123 becoming 123, unlike the tr column of invdetails,
    // which keeps them.
    core::AddTRList(ctx, QDateTime(QDate(2025, 3, 14), QTime(23, 59)), "000123", "TKT", "AH", "211011001", "113011001", "1");
    EXPECT_EQ(row(QStringLiteral("SELECT xdate, trno, servtype, usersign, vendor, customer, servcode FROM trlist")),
              "2025-03-14|123|TKT|AH|211011001|113011001|1");
    EXPECT_THROW(core::AddTRList(ctx, QDateTime::currentDateTime(), "12a", "", "", "", "", ""), std::invalid_argument);
    EXPECT_EQ(count("trlist"), "1");
}

} // namespace

// The operators' forms write their audit rows through the operators
// connection into the company's trail, which lives in another database
// when the operators are kept in "vtx".
TEST_F(TraceTest, AnAuditRowWrittenThroughTheOperatorsConnectionReachesTheCompanysTrail)
{
    // Declared before the connection, so it is destroyed after it.
    TempDatabase operators(TempDatabase::Operators, QStringLiteral("trco"));
    vdb::Connection writer;
    vtest::configure(writer, operators.name());
    check.execute(QStringLiteral("DELETE FROM traceop"));
    // The writer is connected to the operators' database, so the row reaches the company's trail
    // only through the database name passed here.
    core::WriteTraceVia(writer, db->name(), ctx, QStringLiteral("تغيير كلمة المرور"), QStringLiteral("0001"));
    EXPECT_EQ(row(QStringLiteral("SELECT Operation, details FROM traceop")), QStringLiteral("تغيير كلمة المرور|0001"));
    // A backtick closes a quoted identifier in SQL dialects that quote with it, so a name holding
    // one is refused with an exception.
    EXPECT_THROW(core::WriteTraceVia(writer, QStringLiteral("x`; DROP"), ctx, QStringLiteral("op"), QStringLiteral("d")),
                 std::invalid_argument);
}
