// The rules of support/BookInvariants.h see what breaks them. On the demo
// company's weeks, which keep every rule, each case writes what a faulty
// save would leave behind and finds the rule it breaks naming the rows; the
// cases that leave the books sound (a difference carried forward, a number
// waiting in the pool) break none. The rules are the net under the
// ledgers' own guards: the rows are written as a writer that passes no
// guard would write them, so the company's triggers are dropped here.
#include "demo/core/DemoCompany.h"
#include "demo/core/DemoDocuments.h"
#include "demo/core/Month.h"
#include "ledger/core/LineEdits.h"
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "statements/core/InvoiceStatements.h"
#include "support/BookInvariants.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QDate madeOn(2026, 6, 1);

class BookInvariantsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("rules"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        const QString name = db->name();
        stations = new std::vector<demo::Station>(
            demo::stations(1, [name](vdb::Connection& c) { vtest::configure(c, name); }));
        const demo::SeedReport seeded = demo::seedCompany(ctx(), madeOn);
        ASSERT_EQ(seeded.refused, QStringList{});
        QStringList triggers;
        vdb::Query q(ctx().company());
        q.setSql(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"));
        q.open();
        for (; !q.eof(); q.next())
            triggers << q.field(0).asString();
        q.close();
        for (const QString& t : triggers)
            ctx().company().execute(QStringLiteral("DROP TRIGGER `%1`").arg(t));
        db->keepRows();
    }
    static void TearDownTestSuite()
    {
        delete stations;
        delete db;
        vclock::clearOverride();
    }
    void SetUp() override { db->reset(); }

    static const core::Context& ctx() { return stations->front().ctx; }
    static void exec(const QString& sql) { ctx().company().execute(sql); }
    static QString one(const QString& sql)
    {
        vdb::Query q(ctx().company());
        q.setSql(sql);
        q.open();
        return q.eof() ? QString() : q.field(0).asString();
    }
    // The rules that broke, by name.
    static QStringList broken()
    {
        QStringList out;
        for (const vtest::BrokenRule& r : vtest::checkBooks(ctx()))
            if (!r.rows.isEmpty())
                out << r.rule + QStringLiteral(": ") + r.rows.join(QStringLiteral("; "));
        return out;
    }

    static vtest::TempDatabase* db;
    static std::vector<demo::Station>* stations;
};

vtest::TempDatabase* BookInvariantsTest::db = nullptr;
std::vector<demo::Station>* BookInvariantsTest::stations = nullptr;

// Settles two open rows of the customer's ledger by invoices, a debit and a
// credit of other amounts, with their difference carried forward; the
// carried line's key.
qint64 carried(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT a.sn, b.sn FROM invmovement a JOIN invmovement b ON b.agencyid = a.agencyid AND "
                            "b.xcurr = a.xcurr AND b.Credit > 0 AND b.Credit <> a.Debit WHERE a.agencyid = '1' AND "
                            "a.Debit > 0 AND a.applyx = 0 AND b.applyx = 0 ORDER BY a.sn, b.sn LIMIT 1"));
    q.open();
    if (q.eof())
        return 0;
    ledger::CarryRequest c;
    c.settlement.book = ledger::SettlementBook::Invoice;
    c.settlement.lines = {{q.field(0).asInt64(), QString()}, {q.field(1).asInt64(), QString()}};
    c.settlement.value = statements::invoiceSettlementValue();
    c.settlement.partyNo = QStringLiteral("1");
    c.settlement.partyName = QStringLiteral("شركة النخيل للسفر");
    c.date = madeOn;
    c.account = QStringLiteral("113011001");
    q.close();
    const auto r = ledger::carryDifference(ctx, c);
    return r.saved() ? r.numbers.carriedLine : 0;
}

// An open receipt's row in the customer ledger: neither settled nor
// claimed, in the local currency.
qint64 openReceiptRow(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT a.sn FROM agentmove a JOIN receipt r ON r.seqsn = a.seqsn WHERE a.srvcode = 4 AND "
                            "a.applyx = 0 AND a.requested = 0 AND a.xcurr = 'LYD' AND r.srvcode <> 22 ORDER BY a.sn "
                            "LIMIT 1"));
    q.open();
    return q.eof() ? 0 : q.field(0).asInt64();
}

TEST_F(BookInvariantsTest, EachRuleNamesTheRowsThatBreakIt)
{
    ASSERT_EQ(broken(), QStringList{}) << broken().join(u'\n').toStdString();
    struct Case {
        const char* name;
        const char* rule;  // "" : the books stay sound
        std::function<void()> write;
    };
    const QList<Case> cases = {
        {"a vendor settlement over two vendors' rows", "every vendor settlement stays within one vendor",
         [] {
             exec(QStringLiteral("UPDATE vendorstatment SET applied = 1, compromise = '990001' WHERE sn IN (SELECT sn "
                                 "FROM (SELECT MIN(sn) sn FROM vendorstatment GROUP BY vendorid ORDER BY 1 LIMIT 2) k)"));
         }},
        {"a row by invoices settled alone", "every settlement by invoices nets to zero in each currency",
         [] {
             exec(QStringLiteral("UPDATE invmovement SET applyx = 1, compromise = 990 WHERE sn = (SELECT sn FROM (SELECT "
                                 "MIN(sn) sn FROM invmovement WHERE Debit > 0) k)"));
         }},
        {"a settlement by invoices over two customers' rows", "every settlement by invoices stays within one customer",
         [] {
             exec(QStringLiteral("UPDATE invmovement SET applyx = 1, compromise = 991 WHERE sn IN (SELECT sn FROM "
                                 "(SELECT MIN(sn) sn FROM invmovement GROUP BY agencyid ORDER BY 1 LIMIT 2) k)"));
         }},
        {"a difference carried forward", "", [] { ASSERT_GT(carried(ctx()), 0); }},
        {"a difference carried forward whose carried line is gone",
         "every settlement by invoices nets to zero in each currency",
         [] {
             const qint64 line = carried(ctx());
             ASSERT_GT(line, 0);
             exec(QStringLiteral("DELETE FROM invmovement WHERE sn = %1").arg(line));
         }},
        {"a row on a second claim of services", "no row stands on two claims",
         [] {
             exec(QStringLiteral("INSERT INTO finalrequest (requestno, agentid, tktno, grandtot, movesn) SELECT 990, "
                                 "agentid, tktno, grandtot, movesn FROM finalrequest WHERE movesn <> 0 ORDER BY sn "
                                 "LIMIT 1"));
         }},
        {"an invoice on a second claim of invoices", "no row stands on two claims",
         [] {
             exec(QStringLiteral("INSERT INTO invrequests (requestno, agentid, invoiceno) SELECT 990, agentid, "
                                 "invoiceno FROM invrequests ORDER BY sn LIMIT 1"));
         }},
        {"a claimed row's debit changed", "every claim line asks what its row holds",
         [] {
             exec(QStringLiteral("UPDATE agentmove SET Debit = Debit + 10 WHERE sn = (SELECT MIN(movesn) FROM "
                                 "finalrequest WHERE movesn <> 0)"));
         }},
        {"a claimed row's mark cleared", "every claim line asks what its row holds",
         [] {
             exec(QStringLiteral("UPDATE agentmove SET requested = 0 WHERE sn = (SELECT MIN(movesn) FROM finalrequest "
                                 "WHERE movesn <> 0)"));
         }},
        {"a claimed invoice's mark cleared", "every claimed invoice carries its claimed mark",
         [] {
             exec(QStringLiteral("UPDATE invoices SET requested = 0 WHERE invno = (SELECT MIN(invoiceno) FROM "
                                 "invrequests)"));
         }},
        {"a receipt's ledger debit changed behind the program", "journal and customer ledger agree per document",
         [] { exec(QStringLiteral("UPDATE agentmove SET Debit = Debit + 10 WHERE sn = %1").arg(openReceiptRow(ctx()))); }},
        // The statement for correction types over the ledger alone, by a
        // clerk's hand and with its audit row: the document's entry and
        // rows by invoices are not held to the line any more.
        {"a receipt's ledger debit typed over at the statement for correction", "",
         [] {
             const qint64 sn = openReceiptRow(ctx());
             const auto typed = ledger::editCustomerLine(ctx(), sn, ledger::LineField::Debit,
                                                         QStringLiteral("10"), ctx().places);
             ASSERT_FALSE(typed.refused()) << typed.message.toStdString();
             ASSERT_EQ(one(QStringLiteral("SELECT Debit FROM agentmove WHERE sn = %1").arg(sn)),
                       QStringLiteral("10.0000"));
         }},
        {"a TR number lost", "numbers are given without gaps",
         [] { exec(QStringLiteral("DELETE FROM trsn WHERE trsn = 2")); }},
        {"a TR number waiting in the pool", "",
         [] {
             exec(QStringLiteral("DELETE FROM trsn WHERE trsn = 2"));
             exec(QStringLiteral("INSERT INTO numberpool (seq, scope, no) VALUES ('TR', '', 2)"));
         }},
        {"a box's receipt number skipped", "numbers are given without gaps",
         [] {
             exec(QStringLiteral("UPDATE receipt SET receiptno = receiptno + 5 WHERE sn = (SELECT sn FROM (SELECT "
                                 "MAX(sn) sn FROM receipt WHERE fracc = '111011001' AND srvcode <> 22) k)"));
         }},
        {"a box's payment number skipped", "numbers are given without gaps",
         [] {
             exec(QStringLiteral("UPDATE paidout SET returnno = returnno + 5 WHERE sn = (SELECT sn FROM (SELECT "
                                 "MAX(sn) sn FROM paidout WHERE fracc = '111011001') k)"));
         }},
        {"a customer's opening written twice", "one opening per party, account and currency",
         [] {
             exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Debit, Credit, srvcode, xcurr, seqsn, "
                                 "Status) SELECT agentid, GenAccno, XDate, Debit, Credit, srvcode, xcurr, seqsn, Status "
                                 "FROM agentmove WHERE srvcode = 22 ORDER BY sn LIMIT 1"));
         }},
        {"a vendor's opening row gone, its entry left", "one opening per party, account and currency",
         [] { exec(QStringLiteral("DELETE FROM vendorstatment WHERE srvstype = 22 ORDER BY sn LIMIT 1")); }},
        {"a box's opening voucher written twice", "one opening per party, account and currency",
         [] {
             exec(QStringLiteral("INSERT INTO receipt (officeid, xcurr, fracc, receiptno, srvcode, seqsn) SELECT "
                                 "officeid, xcurr, fracc, receiptno + 1, srvcode, seqsn FROM receipt WHERE srvcode = 22 "
                                 "ORDER BY sn LIMIT 1"));
         }},
        // Entered again, one after the other: the first is rewritten.
        {"a vendor's and a box's openings entered again", "",
         [] {
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             for (const char* value : {"500", "700"}) {
                 demo::opening(s, openbal::Party::Vendor, demo::libyan.number, "LYD", value, ledger::Side::Credit);
                 demo::opening(s, openbal::Party::Other, demo::bank, "LYD", value, ledger::Side::Debit);
             }
             ASSERT_EQ(s.report.refused, QStringList{});
         }},
        {"a ticket registered twice", "every ticket is registered and posted once",
         [] {
             exec(QStringLiteral("INSERT INTO foreigntrans (tr, xdate, vendglaccno, clientglaccno, srvscode, docno, "
                                 "status, carrier) SELECT tr, xdate, vendglaccno, clientglaccno, srvscode, docno, status, "
                                 "carrier FROM foreigntrans WHERE srvscode = '1' ORDER BY sn LIMIT 1"));
         }},
        {"a service posted twice to the cashier file", "every ticket is registered and posted once",
         [] {
             exec(QStringLiteral("INSERT INTO cashier (usn, servcode, status, docno, total) SELECT usn, servcode, "
                                 "status, docno, total FROM cashier WHERE usn > 0 ORDER BY sn LIMIT 1"));
         }},
        // A paid refund's payment: its voucher, its customer-ledger row and
        // its payment line by invoices; then a voucher's line by invoices
        // written beside it, as a modification that misses the line would.
        {"a paid refund's payment written again by invoices as a voucher's",
         "each payment stands alike in the customer ledger and the ledger by invoices",
         [] {
             exec(QStringLiteral("INSERT INTO paidout (officeid, xcurr, fracc, returnno, seqsn) VALUES (1, 'LYD', "
                                 "'111011001', 9001, 99001)"));
             exec(QStringLiteral("INSERT INTO agentmove (agentid, Debit, srvcode, xcurr, seqsn) VALUES (1, 100, 5, "
                                 "'LYD', 99001)"));
             exec(QStringLiteral("INSERT INTO invmovement (agencyid, Debit, Credit, amount, optype, seqsn, xcurr, "
                                 "description) VALUES ('1', 0, 100, -100, 1, 99001, 'LYD', 'فاتورة مرتجعات'), ('1', "
                                 "100, 0, 100, 1, 99001, 'LYD', 'ايصال دفع 009001'), ('1', 100, 0, 100, 2, 99001, "
                                 "'LYD', 'صرف نقدية')"));
         }},
        {"a customer's receipt gone from the ledger by invoices",
         "each customer's statement by invoices equals his customer ledger for every document in both",
         [] {
             exec(QStringLiteral("DELETE FROM invmovement WHERE optype = 2 AND seqsn = (SELECT seqsn FROM agentmove "
                                 "WHERE sn = %1)")
                      .arg(openReceiptRow(ctx())));
         }},
        // A dollar paid refund: its customer-ledger row keeps 456 in the
        // local columns and 95 in its own, its lines by invoices 95 in
        // dollars; like is compared with like, and nothing breaks.
        {"a dollar paid refund's payment, its lines in their own currency", "",
         [] {
             exec(QStringLiteral("INSERT INTO paidout (officeid, xcurr, fracc, returnno, seqsn, srvcode) SELECT 1, "
                                 "'USD', '111011002', COALESCE(MAX(returnno), 0) + 1, 99002, 5 FROM paidout WHERE "
                                 "officeid = 1 AND xcurr = 'USD' AND fracc = '111011002' AND NOT (srvcode <=> 22)"));
             exec(QStringLiteral("INSERT INTO agentmove (agentid, Debit, xdebit, srvcode, xcurr, seqsn) VALUES (1, 456, "
                                 "95, 5, 'USD', 99002)"));
             exec(QStringLiteral("INSERT INTO invmovement (agencyid, Debit, Credit, amount, optype, seqsn, xcurr, "
                                 "description) VALUES ('1', 0, 95, -95, 1, 99002, 'USD', 'فاتورة مرتجعات'), ('1', 95, "
                                 "0, 95, 1, 99002, 'USD', 'ايصال دفع 000001')"));
         }},
        // A document other than a voucher with rows of a customer in both
        // books (a note, an opening...): its line by invoices changed.
        {"a document's line by invoices changed behind the program",
         "each customer's statement by invoices equals his customer ledger for every document in both",
         [] {
             const QString sn = one(QStringLiteral(
                 "SELECT MIN(i.sn) FROM invmovement i JOIN agentmove a ON a.seqsn = i.seqsn AND a.agentid = "
                 "CAST(i.agencyid AS SIGNED) WHERE i.seqsn <> 0 AND i.seqsn NOT IN (SELECT seqsn FROM receipt) AND "
                 "i.seqsn NOT IN (SELECT seqsn FROM paidout)"));
             ASSERT_FALSE(sn.isEmpty());
             exec(QStringLiteral("UPDATE invmovement SET Debit = Debit + 10, amount = amount + 10 WHERE sn = %1").arg(sn));
         }},
        {"a refund paid in the cashier file under a payment that is not there",
         "the cashier file's paid marks stand as the ledger's",
         [] {
             exec(QStringLiteral("UPDATE cashier SET paid = 100, receiptno = '009001' WHERE status = 2 ORDER BY sn "
                                 "LIMIT 1"));
         }},
        {"a refund paid in the cashier file by a serial no payment carries",
         "the cashier file's paid marks stand as the ledger's",
         [] {
             exec(QStringLiteral("UPDATE cashier SET paid = 100, receiptno = '000001', paidseqsn = 999999 WHERE "
                                 "status = 2 ORDER BY sn LIMIT 1"));
         }},
        // A paid refund's payment (its returns invoice beside it by
        // invoices) settled with the refund's row, of its customer and at
        // its figure.
        {"a refund settled by a paid refund's payment, unpaid in the cashier file",
         "the cashier file's paid marks stand as the ledger's",
         [] {
             exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '990077' WHERE Status = 'RF' AND usn IN "
                                 "(SELECT usn FROM cashier WHERE status = 2 AND COALESCE(paid, 0) = 0) ORDER BY sn "
                                 "LIMIT 1"));
             exec(QStringLiteral("INSERT INTO agentmove (agentid, Debit, srvcode, xcurr, applyx, compromise, seqsn) "
                                 "SELECT agentid, Credit + extracomm, 5, xcurr, 1, '990077', 99003 FROM agentmove "
                                 "WHERE compromise = '990077'"));
             exec(QStringLiteral("INSERT INTO invmovement (agencyid, Debit, Credit, amount, optype, seqsn, xcurr, "
                                 "description) SELECT agentid, 0, Debit, -Debit, 1, 99003, xcurr, 'فاتورة مرتجعات' "
                                 "FROM agentmove WHERE seqsn = 99003"));
         }},
        {"a paid refund's payment settled without its refund", "no refund is paid twice or above what it owes",
         [] {
             exec(QStringLiteral("INSERT INTO agentmove (agentid, Debit, srvcode, xcurr, applyx, compromise, seqsn) "
                                 "VALUES (1, 100, 5, 'LYD', 1, '990078', 99004)"));
             exec(QStringLiteral("INSERT INTO invmovement (agencyid, Debit, Credit, amount, optype, seqsn, xcurr, "
                                 "description) VALUES ('1', 0, 100, -100, 1, 99004, 'LYD', 'فاتورة مرتجعات')"));
         }},
        // The demo's cheques, each received once; then one of them on a
        // second receipt, as two workstations saving it at once without
        // its gate would leave it.
        {"a cheque received on two receipts", "each cheque is received once",
         [] {
             exec(QStringLiteral("INSERT INTO receipt (officeid, xcurr, fracc, receiptno, chequeno, bank, srvcode, "
                                 "xstatus) SELECT officeid, xcurr, fracc, receiptno + 1000, chequeno, bank, srvcode, "
                                 "xstatus FROM receipt WHERE TRIM(IFNULL(chequeno, '')) <> '' ORDER BY sn LIMIT 1"));
         }},
        {"a cheque's receipt voided and the cheque received on another", "",
         [] {
             exec(QStringLiteral("UPDATE receipt SET chequeno = (SELECT c FROM (SELECT MIN(chequeno) c FROM receipt "
                                 "WHERE TRIM(IFNULL(chequeno, '')) <> '') k), xstatus = 'VO' WHERE sn = (SELECT sn "
                                 "FROM (SELECT MAX(sn) sn FROM receipt WHERE TRIM(IFNULL(chequeno, '')) <> '') k)"));
         }},
        {"a custody's funding changed behind the program",
         "each custody movement stands in the custody account's journal",
         [] {
             exec(QStringLiteral("UPDATE pettydetails SET pcredit = pcredit + 10 WHERE pcredit <> 0 ORDER BY sn "
                                 "LIMIT 1"));
         }},
        {"a custody's spending changed behind the program",
         "each custody movement stands in the custody account's journal",
         [] {
             exec(QStringLiteral("UPDATE pettydetails SET pdebit = pdebit - 5 WHERE pdebit <> 0 ORDER BY sn LIMIT 1"));
         }},
        {"a custody's spending left under a number nothing was handed out under",
         "every custody spent from was handed out",
         [] {
             exec(QStringLiteral("UPDATE pettydetails SET pid = 'X-000001' WHERE pdebit <> 0 ORDER BY sn LIMIT 1"));
         }},
        {"an entry filed under the year before its date", "each journal line stands in its date's year and month",
         [] {
             exec(QStringLiteral("UPDATE details SET Yr = CAST(CAST(Yr AS UNSIGNED) - 1 AS CHAR) WHERE seqsn = (SELECT "
                                 "MAX(seqsn) FROM (SELECT seqsn FROM details) k)"));
         }},
        {"a customer's invoice sub-number skipped", "numbers are given without gaps",
         [] {
             exec(QStringLiteral("UPDATE invoices SET subinvno = subinvno + 5 WHERE sn = (SELECT sn FROM (SELECT "
                                 "MAX(sn) sn FROM invoices WHERE custid = 1) k)"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->reset();
        c.write();
        const QStringList now = broken();
        if (!*c.rule) {
            EXPECT_EQ(now, QStringList{});
            continue;
        }
        EXPECT_FALSE(now.filter(QString::fromUtf8(c.rule)).isEmpty()) << now.join(u'\n').toStdString();
    }
}

} // namespace
