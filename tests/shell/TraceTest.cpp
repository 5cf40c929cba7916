// The audit trail and the shared row writers, checked by the rows they leave.
#include "platform/win/Win.h"
#include "shell/Trace.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

// Calls the writers of the audit trail, invoice details, proforma lines, cashier payments,
// cancelled vouchers and TR lists, and compares the rows they leave. The suite shares one database
// and one main window, whose settings the writers use, while the fixture reads back through a
// connection of its own. Each test starts with emptied tables, without scratch tables and with a
// fixed clock. Rows are compared as one line of text, and the function here lets a failed check
// print a QString readably.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using vtest::TempDatabase;

TempDatabase* db = nullptr;
vtest::MainWindow* mw = nullptr;

class TraceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("trc"));
        // The window works on the database, so it is created after it and deleted before it.
        mw = new vtest::MainWindow(db->name());
    }
    static void TearDownTestSuite()
    {
        delete mw;
        mw = nullptr;
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        vtest::configure(check, db->name());
        for (const char* t : {"traceop", "invdetails", "cashier", "Cancel_recet", "trlist"})
            check.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The scratch tables are dropped rather than emptied, so the writers have to create them
        // again in each test that uses them.
        for (const char* t : {"temproforma01", "tempurchproforma01", "temproforma02"})
            check.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
        // Set for each test, since some tests replace these names with others.
        MF->GenTempProforma = QStringLiteral("temproforma01");
        MF->GenTempurProforma = QStringLiteral("tempurchproforma01");
        // 23:59:30 UTC is 01:59:30 of the next day on the server's clock.
        vwin::setClockOverride(QDateTime(QDate(2025, 3, 14), QTime(23, 59, 30, 750), Qt::UTC));
    }
    void TearDown() override { vwin::clearClockOverride(); }

    // The columns of the only row of `sql`, each as text, joined by '|'.
    QString row(const QString& sql)
    {
        vdb::Query q(check);
        q.setSql(sql);
        q.open();
        // Anything but one row comes back as a text such as "<2 rows>", which fails the comparison
        // and shows the count.
        if (q.recordCount() != 1)
            return QStringLiteral("<%1 rows>").arg(q.recordCount());
        QStringList cols;
        // NULL is written out as a word, so it can be told from an empty text.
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

    // Separate from the connection the writers use, so it sees what was committed and not what is
    // still open in a transaction.
    vdb::Connection check;
};

TEST_F(TraceTest, WriteTraceStoresOneRowColumnByColumn)
{
    // Each of these letters takes two bytes in UTF-8, so all 45 survive only if the limit counts
    // characters and not bytes.
    const QString a45 = QString(45, QChar(0x0639));   // ع
    // One character that takes two units in a QString. 44 letters and this one are 46 units but 45
    // characters, so it must be kept whole and only "tail" is cut.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        const char* name;
        QString operation, details, more1, more2, usn;
        // The limits are 45 characters for operation and details and 25 for the two extra texts.
        // An empty serial is stored as 0.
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
        check.execute(QStringLiteral("DELETE FROM traceop"));
        WriteTrace(c.operation, c.details, c.more1, c.more2, c.usn);
        // None of these values is passed in: they come from the window's settings and the server's
        // clock. The 750 milliseconds of the fixed clock are dropped, not rounded up to :31.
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
    // The time of day is dropped even one second before midnight, and the amount gets three
    // places. The number "000123" keeps its zeros here, and the serial " 34" is accepted despite
    // its leading blank.
    AddInvDetail(QDateTime(QDate(2025, 3, 14), QTime(23, 59, 59)), 4, 1201, 10, QStringLiteral("شركة النخيل"),
                 "D-77", 1250.5, QStringLiteral("تذكرة"), "ALI/MR", "rem", "LN", "000123", "12", " 34");
    EXPECT_EQ(row(QStringLiteral("SELECT xdate, srvcode, invno, custid, custname, docno, amount, opid, gencompid,"
                                 " description, paxname, remarks, airlineid, tr, usn, seqsn FROM invdetails")),
              QStringLiteral("2025-03-14|4|1201|10|شركة النخيل|D-77|1250.500|AH|35|تذكرة|ALI/MR|rem|LN|000123|12|34"));
    // A serial that is not a number is refused, and nothing is written.
    for (const char* bad : {"", "12a"}) {
        // The last two arguments are the serials. Each is tried as empty and as "12a" while the
        // other is valid, so both are shown to be checked. The single row counted below is the one
        // from the first call.
        EXPECT_THROW(AddInvDetail(QDateTime::currentDateTime(), 4, 1, 1, "", "", 0, "", "", "", "", "", bad, "1"),
                     std::invalid_argument);
        EXPECT_THROW(AddInvDetail(QDateTime::currentDateTime(), 4, 1, 1, "", "", 0, "", "", "", "", "", "1", bad),
                     std::invalid_argument);
    }
    EXPECT_EQ(count("invdetails"), "1");
}

TEST_F(TraceTest, ProformaLinesGoToTheWorkstationsOwnTable)
{
    const QDateTime when(QDate(2025, 3, 14), QTime(23, 59));
    // The first pass has to create both scratch tables, and the second has to find them and add to
    // them.
    for (int line = 1; line <= 2; ++line) {
        AddTempProforma(when, line, 4, 0, 10, "NAKHIL", "D-1", 100.25, "AH", "desc", "PAX", "1234567890",
                        "rem", "LN", "17", "NW", "USD", 4.85, 20.5, 900, 901);
        AddTempurProforma(when, 5, 0, 11, "WAHA", "D-2", 80, "OP", "desc2", "PAX2", "999", 3, "EUR", 5.2,
                          15.4, line, "TU", "902");
    }
    EXPECT_EQ(count("temproforma01"), "2");
    EXPECT_EQ(count("tempurchproforma01"), "2");
    // The company number and officeid 1 are filled in by the writer. Amounts are stored with three
    // places and rates with six, so 4.85 reads as 4.850000.
    EXPECT_EQ(row(QStringLiteral("SELECT xdate, sn, srvcode, invno, custid, custname, docno, amount, opid, gencompid,"
                                 " description, paxname, tktno, remarks, airlineid, tr, status, xcurr, xrate, xmoney,"
                                 " officeid, usn, seqsn FROM temproforma01 WHERE sn = 2")),
              "2025-03-14|2|4|0|10|NAKHIL|D-1|100.250|AH|35|desc|PAX|1234567890|rem|LN|17|NW|USD|4.850000|20.500|1|900|901");
    EXPECT_EQ(row(QStringLiteral("SELECT xdate, srvcode, invno, custid, custname, docno, amount, opid, gencompid,"
                                 " description, paxname, tktno, extstatus, xcurr, xrate, xmoney, sn, airlineid, usn"
                                 " FROM tempurchproforma01 WHERE sn = 2")),
              "2025-03-14|5|0|11|WAHA|D-2|80.000|OP|35|desc2|PAX2|999|3|EUR|5.200000|15.400|2|TU|902");
    // The templates stay empty.
    EXPECT_EQ(count("temproforma"), "0");
    EXPECT_EQ(count("tempurchproforma"), "0");
}

TEST_F(TraceTest, MakingAScratchTableDoesNotCommitTheOpenSave)
{
    // SetUp dropped this table, so it has to be created while the transaction is open. Creating a
    // table commits the open work of the same connection in MySQL; done that way, the trace row
    // would survive the rollback.
    MF->GenTempProforma = QStringLiteral("temproforma02");
    {
        vdb::Transaction t(MF->MyConnection1);
        WriteTrace("Save", "inside", "", "", "");
        AddTempProforma(QDateTime(QDate(2025, 3, 14), QTime(10, 0)), 1, 4, 0, 10, "", "", 1, "AH", "", "", "",
                        "", "", "", "", "LYD", 1, 1, 0, 0);
        // The transaction is rolled back here.
    }
    EXPECT_EQ(count("traceop"), "0");
    // The table itself stays after the rollback, or this query would fail; only the row is gone.
    EXPECT_EQ(count("temproforma02"), "0");
}

TEST_F(TraceTest, UnsafeScratchNamesNeverReachTheServer)
{
    // A table name cannot be bound as a parameter and has to go into the SQL text, so it is
    // checked first. The second name is refused although its hyphen is the only unusual character.
    MF->GenTempProforma = QStringLiteral("temproforma01 (x) select 1; drop table traceop; --");
    MF->GenTempurProforma = QStringLiteral("tmp-01");
    const QDateTime when(QDate(2025, 3, 14), QTime(10, 0));
    EXPECT_THROW(AddTempProforma(when, 1, 4, 0, 10, "", "", 1, "AH", "", "", "", "", "", "", "", "LYD", 1, 1, 0, 0),
                 std::invalid_argument);
    EXPECT_THROW(AddTempurProforma(when, 4, 0, 10, "", "", 1, "AH", "", "", "", 0, "LYD", 1, 1, 1, "", "0"),
                 std::invalid_argument);
    // The count also shows that traceop still exists.
    EXPECT_EQ(count("traceop"), "0");
}

TEST_F(TraceTest, CashierPaymentWritesSixDigitReceiptAndTheDay)
{
    // The second row is there to show that the update touches only the sn it is given.
    check.execute(QStringLiteral("INSERT INTO cashier (sn, paid, dueamount) VALUES (1, 0, 500), (2, 0, 70)"));
    const struct {
        // Receipt numbers are filled with zeros to six digits, so 57 becomes 000057; a longer
        // number is stored whole and not cut.
        int receipt;
        const char* stored;
    } cases[] = {{57, "000057"}, {1234567, "1234567"}};
    for (const auto& c : cases) {
        UpdateCashierPayment(450.5, 49.5, "AH", c.receipt, QDateTime(QDate(2025, 3, 14), QTime(23, 59)), 1);
        EXPECT_EQ(row(QStringLiteral("SELECT paid, dueamount, cashierid, receiptno, cashdate FROM cashier WHERE sn = 1")),
                  QStringLiteral("450.500|49.500|AH|%1|2025-03-14").arg(QLatin1String(c.stored)));
    }
    EXPECT_EQ(row(QStringLiteral("SELECT paid, dueamount, cashierid, receiptno, cashdate FROM cashier WHERE sn = 2")),
              "0.000|70.000|NULL|NULL|NULL");
}

TEST_F(TraceTest, CancelledVoucherTakesTheWorkstationsDateAndTime)
{
    AddCancelledVoucher(57, QStringLiteral("ايصال دفع"));
    // The clock is fixed, so a reading taken after the call still matches to the second. The
    // expected text is built from local time, so the test holds in whatever time zone it runs.
    const QDateTime local = vwin::nowLocal();
    EXPECT_EQ(row(QStringLiteral("SELECT DOCNO, RecType, Xdate, XTime FROM Cancel_recet")),
              QStringLiteral("57|ايصال دفع|%1|%2")
                  .arg(local.date().toString(Qt::ISODate), local.time().toString(QStringLiteral("HH:mm:ss"))));
}

TEST_F(TraceTest, TRListRowHoldsTheNumberAsAnInteger)
{
    // The column is a number, so "000123" is stored as 123, unlike in the invoice details, where
    // the zeros stay.
    AddTRList(QDateTime(QDate(2025, 3, 14), QTime(23, 59)), "000123", "TKT", "AH", "211011001", "113011001", "1");
    EXPECT_EQ(row(QStringLiteral("SELECT xdate, trno, servtype, usersign, vendor, customer, servcode FROM trlist")),
              "2025-03-14|123|TKT|AH|211011001|113011001|1");
    // A number that does not parse is refused before anything is written, so the count stays at
    // the one row above.
    EXPECT_THROW(AddTRList(QDateTime::currentDateTime(), "12a", "", "", "", "", ""), std::invalid_argument);
    EXPECT_EQ(count("trlist"), "1");
}

} // namespace
