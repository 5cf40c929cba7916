// The invoice records without a window: the cashier marks by service key or
// by document, carrier and status, the ledger-by-invoices rows each under
// its own operation, and an old database brought up to date.
#include "invoicing/core/InvoiceRecords.h"
#include "platform/clock/Clock.h"
#include "support/CoreContext.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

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
        // A sale and its refund of one ticket, another customer's ticket of
        // the same carrier and number, the same ticket number of
        // another carrier, and a hotel booking.
        exec(QStringLiteral(
            "INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
            "(101, '1234567890', 148, 1, 12, 300, 300), (102, '1234567890', 148, 2, 12, -300, -300), "
            "(103, '1234567890', 57, 1, 12, 200, 200), (104, 'H-55', 0, 1, 12, 90, 90), "
            "(105, '1234567890', 148, 1, 13, 300, 300)"));
    }
};

TEST_F(InvoiceRecordsTest, WithoutTheServiceKeyTheMarkTakesDocumentCarrierStatusAndCustomer)
{
    struct Row {
        CashierKey key;
        QStringList marked;  // usn of the rows marked
    };
    const Row table[] = {
        {{0, "1234567890", "148", 1, 12}, {"101"}},
        {{0, "1234567890", "148", 2, 12}, {"102"}},
        {{0, "1234567890", "57", 1, 12}, {"103"}},
        // Customer 13's ticket of the same carrier, number and status.
        {{0, "1234567890", "148", 1, 13}, {"105"}},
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

// An invoice's header keeps the serial of its row by invoices, given or the
// one the statement that writes them draws: its modification and void find
// that row by it.
TEST_F(InvoiceRecordsTest, AnInvoicesHeaderKeepsTheSerialOfItsRowByInvoices)
{
    InvoicePosting p;
    p.header.invno = 12;
    p.header.xdate = March10;
    p.header.custid = 12;
    p.header.amount = p.header.total = a("100");
    p.debit = a("100");
    p.credit = ctx.zero();
    p.seqsn = 601;
    writeInvoicePosting(ctx, p);
    EXPECT_EQ(rows("SELECT i.seqsn, m.seqsn, m.optype FROM invoices i JOIN invmovement m ON m.Docno = i.Docno"),
              QStringList{"601|601|1"});
    p.seqsn = 0;
    p.serialDrawn = true;
    const QList<vdb::Insert> drawn = invoicePostingInserts(ctx, p);
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_TRUE(drawn[1].expandedSql(ctx.company()).contains(ledger::kDrawnSerial));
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
