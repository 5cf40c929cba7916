// The invoice records without a window: one invoice's number on every row
// that carries it, the cashier marks by service key or by document, carrier
// and status, the ledger-by-invoices rows each under its own operation,
// a failure leaving nothing, concurrent invoices, and an old database
// brought up to date.
#include "invoicing/core/InvoiceRecords.h"
#include "platform/clock/Clock.h"
#include "support/CoreContext.h"
#include "support/FormTesting.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QSet>


using money::Amount;
using namespace invoicing;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

const QDate March10(2025, 3, 10);

class InvoiceRecordsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("inv")); }

    void SetUp() override
    {
        db->reset();
        // A sale and its refund of one ticket, the same ticket number of
        // another carrier, and a hotel booking.
        exec(QStringLiteral(
            "INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
            "(101, '1234567890', 148, 1, 12, 300, 300), (102, '1234567890', 148, 2, 12, -300, -300), "
            "(103, '1234567890', 57, 1, 12, 200, 200), (104, 'H-55', 0, 1, 12, 90, 90)"));
    }

    static InvoiceLine ticket(qint64 usn, const char* amount)
    {
        InvoiceLine l;
        l.xdate = March10;
        l.srvcode = 1;
        l.docno = QStringLiteral("1234567890");
        l.airlineid = QStringLiteral("148");
        l.amount = a(amount);
        l.tr = QStringLiteral("000017");
        l.usn = usn;
        l.cashier = CashierKey{usn, l.docno, l.airlineid, 1};
        return l;
    }
    static NewInvoice invoice(int custid = 12)
    {
        NewInvoice inv;
        inv.xdate = March10;
        inv.custid = custid;
        inv.custname = QStringLiteral("شركة النخيل");
        inv.xcurr = QStringLiteral("LYD");
        inv.lines << ticket(101, "300");
        InvoiceLine typed;
        typed.xdate = March10;
        typed.srvcode = 8;
        typed.docno = QStringLiteral("M-1");
        typed.amount = a("40");
        typed.srvsmony = a("5");
        typed.tr = QStringLiteral("9999999");
        inv.lines << typed;
        inv.sprcn = a("10");
        inv.discount = a("15");
        return inv;
    }
};

TEST_F(InvoiceRecordsTest, AnInvoiceShowsItsNumberOnEveryRowThatCarriesIt)
{
    const SavedInvoice s = saveInvoice(ctx, invoice());
    EXPECT_EQ(s.invno, 1);
    EXPECT_EQ(s.subinvno, 1);
    EXPECT_EQ(s.total, a("340"));
    EXPECT_EQ(rows("SELECT invno, subinvno, Docno, custid, amount, total, paid, OpID, GenCompID FROM invoices"),
              QStringList{"1|1|000001|12|340.0000|340.0000|0|AH|35"});
    EXPECT_EQ(rows("SELECT invno, docno, amount, srvsmony, tr, usn, status FROM invdetails ORDER BY sn"),
              (QStringList{"1|1234567890|300.0000|0.0000|000017|101|1", "1|M-1|40.0000|5.0000|9999999|0|1"}));
    EXPECT_EQ(rows("SELECT agencyid, Docno, Debit, Credit, optype, Status, seqsn FROM invmovement"),
              QStringList{"12|000001|340.0000|0.0000|1|1|" + QString::number(s.seqsn)});
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"),
              (QStringList{"101|1|1", "102|0|0", "103|0|0", "104|0|0"}));
    EXPECT_EQ(rows("SELECT invno FROM invno"), QStringList{"1"});
    // The customer's next invoice takes the next running number.
    EXPECT_EQ(saveInvoice(ctx, invoice()).subinvno, 2);
}

TEST_F(InvoiceRecordsTest, WithoutTheServiceKeyTheMarkTakesDocumentCarrierAndStatus)
{
    struct Row {
        CashierKey key;
        QStringList marked;  // usn of the rows marked
    };
    const Row table[] = {
        {{0, "1234567890", "148", 1}, {"101"}},
        {{0, "1234567890", "148", 2}, {"102"}},
        {{0, "1234567890", "57", 1}, {"103"}},
        {{104, "", "", 1}, {"104"}},
    };
    for (const Row& row : table) {
        exec(QStringLiteral("UPDATE cashier SET invstatus = 0, invno = 0"));
        EXPECT_EQ(markCashierInvoiced(ctx, row.key, 9), 1u);
        EXPECT_EQ(rows("SELECT usn FROM cashier WHERE invstatus = 1 AND invno = 9"), row.marked);
    }
    EXPECT_THROW(markCashierInvoiced(ctx, CashierKey{}, 9), std::invalid_argument);
}

TEST_F(InvoiceRecordsTest, EveryLedgerRowCarriesTheSerialOfItsOwnOperation)
{
    // An invoice, its cash payment and a returns invoice may share the
    // document number "000012"; each row is found by its operation.
    for (qint64 seq : {501, 502, 503}) {
        MovementRow m;
        m.agencyId = QStringLiteral("12");
        m.xdate = March10;
        m.docno = QStringLiteral("000012");
        m.debit = seq == 501 ? a("100") : ctx.zero();
        m.credit = seq == 501 ? ctx.zero() : a("100");
        m.kind = seq == 502 ? MovementKind::Voucher : MovementKind::Invoice;
        m.seqsn = seq;
        writeMovement(ctx, m);
    }
    EXPECT_EQ(rows("SELECT seqsn, optype, Debit, Credit FROM invmovement WHERE Docno = '000012' ORDER BY seqsn"),
              (QStringList{"501|1|100.0000|0.0000", "502|2|0.0000|100.0000", "503|1|0.0000|100.0000"}));
    MovementRow without;
    without.docno = QStringLiteral("000012");
    EXPECT_THROW(writeMovement(ctx, without), std::invalid_argument);
}

TEST_F(InvoiceRecordsTest, AFailingLineLeavesNoRowAndNoNumber)
{
    NewInvoice inv = invoice();
    inv.lines[1].docno = QString(60, QLatin1Char('9'));  // longer than the column takes
    EXPECT_THROW(saveInvoice(ctx, inv), vdb::DbError);
    for (const char* t : {"invoices", "invdetails", "invmovement", "invno"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), QStringList{"0"}) << t;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1"), QStringList{"0"});
    EXPECT_EQ(saveInvoice(ctx, invoice()).invno, 1);
}

TEST_F(InvoiceRecordsTest, TwoWorkstationsSavingInvoicesGetDistinctNumbersAllRecorded)
{
    constexpr int kStations = 2, kEach = 10;
    QList<SavedInvoice> saved[kStations];
    const std::vector<std::string> failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& c, int w) {
        for (int i = 0; i < kEach; ++i) {
            NewInvoice inv = invoice(20 + (i % 2));
            inv.lines.removeFirst();
            saved[w] << saveInvoice(c, inv);
        }
    });
    QSet<qint64> invnos;
    for (int w = 0; w < kStations; ++w) {
        EXPECT_EQ(failures[w], "");
        for (const SavedInvoice& s : saved[w])
            invnos << s.invno;
    }
    EXPECT_EQ(invnos.size(), kStations * kEach);
    EXPECT_EQ(rows("SELECT COUNT(*), COUNT(DISTINCT invno) FROM invno"), QStringList{"20|20"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invoices i JOIN invno n ON n.invno = i.invno"), QStringList{"20"});
    // Each customer's running numbers are 1..10 without a gap or a repeat.
    EXPECT_EQ(rows("SELECT custid, COUNT(DISTINCT subinvno), MIN(subinvno), MAX(subinvno) FROM invoices "
                   "GROUP BY custid ORDER BY custid"),
              (QStringList{"20|10|1|10", "21|10|1|10"}));
}

TEST(InvoiceSchemaTest, AnOldDatabaseGetsTheInvoiceColumnsAndAnUnpaidDefault)
{
    vtest::TempDatabase db(vtest::TempDatabase::Empty, QStringLiteral("invold"));
    vtest::loadScript(db.name(), QStringLiteral("company/40-services.sql"));
    vtest::exec(db.name(), QStringLiteral("CREATE TABLE invoices (sn INT NOT NULL AUTO_INCREMENT PRIMARY KEY, invno INT, "
                                          "custid INT, subinvno INT, paid TINYINT(1) NULL)"));
    vtest::exec(db.name(), QStringLiteral("INSERT INTO invoices (invno, custid, subinvno, paid) VALUES (7, 12, 1, NULL)"));
    vtest::loadScript(db.name(), QStringLiteral("company/60-invoicing.sql"));
    vtest::loadScript(db.name(), QStringLiteral("company/60-invoicing.sql"));  // again: nothing changes
    EXPECT_EQ(vtest::rows(db.name(), QStringLiteral("SELECT sn, invno, paid, amount FROM invoices"), QStringLiteral("NULL")),
              QStringList{"1|7|0|0.0000"});
    vtest::exec(db.name(), QStringLiteral("INSERT INTO invoices (invno) VALUES (8)"));
    EXPECT_EQ(vtest::rows(db.name(), QStringLiteral("SELECT paid FROM invoices WHERE invno = 8"), QStringLiteral("NULL")),
              QStringList{"0"});
    EXPECT_EQ(vtest::rows(db.name(),
                          QStringLiteral("SELECT COLUMN_DEFAULT, IS_NULLABLE FROM information_schema.COLUMNS WHERE "
                                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'tempinv' AND COLUMN_NAME = 'srvsmony'"),
                          QStringLiteral("NULL")),
              QStringList{"0.0000|NO"});
}

} // namespace
