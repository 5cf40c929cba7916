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
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/HotelInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceChange.h"
#include "ledger/core/LineEdits.h"
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "services/core/CancelService.h"
#include "statements/core/InvoiceStatements.h"
#include "support/BookInvariants.h"
#include "support/TestDb.h"
#include "tickets/core/RefundApproval.h"
#include "tickets/core/RefundMove.h"
#include "vouchers/core/ReceiptChange.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The day the whole suite runs on. The seeding, the request dates, the cashier filter and the
// hotel invoice all take it, and the ticket request case writes the same day as the literal
// '2026-06-01', so a change here has to be made there too.
const QDate madeOn(2026, 6, 1);

// One seeded company serves the whole suite through two static pointers. SetUpTestSuite() fills
// it, drops its triggers and keeps the rows. From then on a case changes the rows by raw SQL or by
// the program's own saves, and broken() reads the verdict. The members are static so that the
// captureless lambdas of the case table can call ctx(), exec() and one() without an object.
class BookInvariantsTest : public ::testing::Test {
protected:
    // The order matters: the scripts are loaded before a station is opened on the database, the
    // weeks are seeded while the triggers still stand, and the rows are kept last. Dropping the
    // triggers before seeding would let the starting books be written without the guards they are
    // meant to have passed.
    static void SetUpTestSuite()
    {
        // Owned by the suite through a raw pointer and deleted in TearDownTestSuite(). The
        // stations connect to this database, so it has to outlive them.
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("rules"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        const QString name = db->name();
        // A single station is asked for, which is why the seeders below call on(0) and why ctx()
        // takes the front of the vector. The name is captured by value, so the lambda does not
        // hang on a local of this function.
        stations = new std::vector<demo::Station>(
            demo::stations(1, [name](vdb::Connection& c) { vtest::configure(c, name); }));
        const demo::SeedReport seeded = demo::seedCompany(ctx(), madeOn);
        // ASSERT_EQ returns from this function on a mismatch, so after a refused document neither
        // the dropping of the triggers nor keepRows() is reached. The failure prints the refused
        // documents.
        ASSERT_EQ(seeded.refused, QStringList{});
        QStringList triggers;
        vdb::Query q(ctx().company());
        // DATABASE() limits the list to the schema this connection is on; information_schema shows
        // the triggers of other schemas on the server as well.
        q.setSql(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"));
        q.open();
        for (; !q.eof(); q.next())
            triggers << q.field(0).asString();
        q.close();
        // The names were collected first and the query closed, so no result is being read while
        // the triggers are dropped on the same connection. The backticks let a name through that
        // is not a plain identifier.
        for (const QString& t : triggers)
            ctx().company().execute(QStringLiteral("DROP TRIGGER `%1`").arg(t));
        // What stands now, the seeded weeks, is the state the cases start from. Anything added to
        // the common books has to be written before this call.
        db->keepRows();
    }
    static void TearDownTestSuite()
    {
        // The stations go before the database they are connected to. The clock override is cleared
        // last, so that a day set during this suite is not carried into other suites of the same
        // test program.
        delete stations;
        delete db;
        vclock::clearOverride();
    }
    // Runs once per TEST_F, not once per row of the case table; the loop over the cases therefore
    // calls reset() itself.
    void SetUp() override { db->reset(); }

    // The reference points into the vector, so it holds only between SetUpTestSuite() and
    // TearDownTestSuite().
    static const core::Context& ctx() { return stations->front().ctx; }
    static void exec(const QString& sql) { ctx().company().execute(sql); }
    // The first field of the first row as text, or an empty string when there is no row. MIN, MAX
    // and COUNT give a row even over nothing, so with those the field's own value decides, not the
    // eof() branch.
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
        // Each entry reads "rule: row; row", and a rule with no rows is left out, so an empty list
        // means sound books. The case loop searches these texts for the rule's name and then for a
        // document's, so the name has to stay in the same string as its rows.
        QStringList out;
        for (const vtest::BrokenRule& r : vtest::checkBooks(ctx()))
            if (!r.rows.isEmpty())
                out << r.rule + QStringLiteral(": ") + r.rows.join(QStringLiteral("; "));
        return out;
    }

    static vtest::TempDatabase* db;
    static std::vector<demo::Station>* stations;
};

// Static data members need a definition outside the class. They stay null until SetUpTestSuite()
// has run, so ctx() must not be called before it, for instance from a global's initialiser.
vtest::TempDatabase* BookInvariantsTest::db = nullptr;
std::vector<demo::Station>* BookInvariantsTest::stations = nullptr;

// Settles two open rows of the customer's ledger by invoices, a debit and a
// credit of other amounts, with their difference carried forward; the
// carried line's key.
qint64 carried(const core::Context& ctx)
{
    // The join pairs an open debit with an open credit of the same customer and the same currency.
    // The amounts must differ or there would be nothing to carry: a debit of 300 against a credit
    // of 200 leaves 100 to carry forward. Ordering by both keys makes the choice the same on each
    // run.
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT a.sn, b.sn FROM invmovement a JOIN invmovement b ON b.agencyid = a.agencyid AND "
                            "b.xcurr = a.xcurr AND b.Credit > 0 AND b.Credit <> a.Debit WHERE a.agencyid = '1' AND "
                            "a.Debit > 0 AND a.applyx = 0 AND b.applyx = 0 ORDER BY a.sn, b.sn LIMIT 1"));
    q.open();
    if (q.eof())
        return 0;
    // Both rows' keys are taken from the open query, so they are copied before q.close(). The
    // party number has to be the agencyid the query asked for, since the two rows are that
    // customer's.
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
    // Zero stands both for no pair found and for a refused save. The callers assert a key above
    // zero before they go on, as a carry that was not written would leave sound books and prove
    // nothing.
    return r.saved() ? r.numbers.carriedLine : 0;
}

// An open receipt's row in the customer ledger: neither settled nor
// claimed, in the local currency.
qint64 openReceiptRow(const core::Context& ctx)
{
    // The ledger row and its receipt are tied by seqsn. Receipts with srvcode 22, the opening
    // vouchers, are left out, and so are receipts whose srvcode is NULL, because <> on a NULL is
    // not true. The lowest sn is taken, so two calls on the same rows give the same one.
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT a.sn FROM agentmove a JOIN receipt r ON r.seqsn = a.seqsn WHERE a.srvcode = 4 AND "
                            "a.applyx = 0 AND a.requested = 0 AND a.xcurr = 'LYD' AND r.srvcode <> 22 ORDER BY a.sn "
                            "LIMIT 1"));
    q.open();
    // With no such row the key is 0, and an UPDATE on sn = 0 changes nothing; a case that expects
    // a broken rule then fails because the rule is not named.
    return q.eof() ? 0 : q.field(0).asInt64();
}

// The customer's items of today in the cashier file whose tickets are
// `docnos`, sales and refunds.
QList<invoicing::CashierFileRow> itemsOf(const core::Context& ctx, const demo::Party& customer,
                                         const QStringList& docnos)
{
    // The day, currency, customer and state narrow the list in the query; the ticket numbers are
    // compared afterwards in code. Both NW and RF are asked for, because the cases need sales and
    // refunds in one invoice.
    invoicing::CashierFileFilter f;
    f.from = f.to = madeOn;
    f.currency = QString::fromLatin1(customer.currency);
    f.which = invoicing::CashierWhich::Uninvoiced;
    f.custid = QString::fromLatin1(customer.number).toLongLong();
    f.statuses = {QStringLiteral("NW"), QStringLiteral("RF")};
    // The refund first: the cash button opens the document its last item
    // asks for, a sale's.
    QList<invoicing::CashierFileRow> out;
    // A refund goes to the front wherever the list has it and sales keep their order behind it.
    // For the two tickets of saleAndOwnRefund() this gives three rows: the refund, then the two
    // sales. The stored number is trimmed first, since a padded one would not equal the ticket
    // number.
    for (const invoicing::CashierFileRow& r : invoicing::cashierRows(ctx, f))
        if (docnos.contains(r.docno.trimmed()))
            r.refund() ? out.prepend(r) : out.append(r);
    return out;
}

// Two tickets sold to customer 1, the second refunded (on the refunds
// account, as the company keeps refunds) and its refund moved onto him:
// his sale and his own refund stand open in the cashier file, which a
// cash sale or a credit invoice may count together. The tickets' numbers
// (`first`: a number of eight digits of their own).
QStringList saleAndOwnRefund(const core::Context& ctx, const char* first)
{
    // Five steps that build on each other: the two sales, the refund of the second, its approval,
    // finding it again, and moving it to the customer. A step that is refused is noted in the
    // seeder's report, which is looked at once at the end.
    demo::Seeder s(ctx, madeOn);
    s.on(0);
    const QStringList route{QStringLiteral("TIP"), QStringLiteral("IST")};
    // With "0000001" for `first` the tickets are 235800000011 and 235800000012. They are kept in
    // named byte arrays because saveService() is handed pointers into them, which must stay valid
    // through the calls below.
    const QByteArray sold = QByteArray("2358") + first + "1", refunded = QByteArray("2358") + first + "2";
    demo::saveService(s, {demo::turkish, demo::nakheel, "235", sold.constData(), "SALEM/ALI MR", route, "LYD", "2000",
                          "200"});
    demo::saveService(s, {demo::turkish, demo::nakheel, "235", refunded.constData(), "SALEM/ALI MR", route, "LYD",
                          "500", "100"});
    // The same ticket as the sale above, now with "RF": number, passenger, route and figures are
    // repeated, so the refund answers that sale. It has to come after the sale it gives back.
    demo::saveService(s, {demo::turkish, demo::nakheel, "235", refunded.constData(), "SALEM/ALI MR", route, "LYD",
                          "500", "100", "RF"});
    // Only the day's pending refunds in dinars are listed. The loop compares by the end of the
    // number, so a row is matched whether it holds the full number or the part without its prefix.
    tickets::ApprovalFilter a;
    a.from = a.to = madeOn;
    a.currency = QStringLiteral("LYD");
    a.view = tickets::ApprovalView::Pending;
    for (const tickets::RefundApprovalRow& row : tickets::approvalRows(ctx, a))
        if (QString::fromLatin1(refunded).endsWith(row.docno.trimmed()))
            s.step(QStringLiteral("اعتماد ترجيع"), tickets::approveRefund(ctx, row, money::Amount::fromInt(0), QString()));
    const std::optional<tickets::FoundRefund> found =
        tickets::findRefund(ctx, QStringLiteral("235"), QString::fromLatin1(refunded));
    // One text is returned where two ticket numbers are expected, so the size check in the callers
    // stops the case and prints this text.
    if (!found)
        return {QStringLiteral("no refund found")};
    vdb::Query q(ctx.company());
    // The refund stands on another account until it is moved. That account's number and name are
    // read here as the old customer of the request, and the customer named by demo::nakheel
    // becomes the new one.
    q.setSql(QStringLiteral("SELECT AgencyID, Agency FROM agencies WHERE AgencyID = %1").arg(found->agentId));
    q.open();
    tickets::RefundMoveRequest r;
    r.refund = *found;
    r.ticketBox = found->docno;
    r.customerNo = q.field(0).asString();
    r.customerName = q.field(1).asString();
    r.newCustomerNo = QString::fromLatin1(demo::nakheel.number);
    r.newCustomerName = QString::fromUtf8(demo::nakheel.name);
    r.commission = money::Amount::fromInt(0);
    q.close();
    s.step(QStringLiteral("نقل ترجيع"), tickets::reassignRefund(ctx, r));
    if (!s.report.refused.isEmpty())
        return s.report.refused;
    // The sold ticket is first and the refunded one second. The cases rely on these places:
    // docnos[0] is looked up as the sale, docnos[1] as the refund.
    return {QString::fromLatin1(sold), QString::fromLatin1(refunded)};
}

// The last receipt saved (a cash sale's), opened and voided as the
// receipt form voids it.
void voidLastReceipt(const core::Context& ctx, demo::Seeder& s)
{
    // The highest sn is the receipt written last, so this must be called before another receipt is
    // saved. The four columns together make the key, since a receipt number is counted within its
    // branch, currency and box.
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT officeid, xcurr, fracc, receiptno FROM receipt ORDER BY sn DESC LIMIT 1"));
    q.open();
    const vouchers::ReceiptKey key{q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(),
                                   q.field(3).asInt64()};
    q.close();
    // The receipt is opened first because the void takes both what was loaded and what the form
    // shows; passing loaded->shown untouched stands for a clerk who typed nothing. If the opening
    // is refused no void is tried, and the callers learn of it from s.report.
    if (const auto loaded = s.step(QStringLiteral("فتح ايصال قبض"), vouchers::loadReceipt(ctx, key)))
        s.done(QStringLiteral("الغاء ايصال قبض"), vouchers::voidReceipt(ctx, *loaded, loaded->shown));
}

// A hotel invoice of the dollar customer (its service charge on the first
// customer, his number in dinars): one hotel of 200 dollars, a 10% charge
// and a 5% discount; its number, 0 when it was refused.
qint64 hotelInvoice(const core::Context& ctx)
{
    // Links the dollar customer 3 to customer 1, on whom the service charge is billed in dinars.
    // It has to stand before the save. The working lines are emptied next, so that the invoice
    // bills only the line added here.
    ctx.company().execute(QStringLiteral("UPDATE agencies SET LYDAgencyID = '1' WHERE AgencyID = 3"));
    invoicing::emptyHotelLines(ctx);
    invoicing::HotelTypedLine l;
    l.srvcode = 2;
    l.docno = QStringLiteral("H-1");
    l.paxname = QStringLiteral("MONTH/PAX MR");
    l.description = QStringLiteral("فندق المهاري");
    l.amount = money::Amount::fromInt(200);
    // Zero is returned for a refused line as for a refused invoice, and the callers assert a
    // number other than 0.
    if (!invoicing::addHotelLine(ctx, l).saved())
        return 0;
    invoicing::HotelInvoice inv;
    // On 200 dollars the 5% discount is 10, so the hotels' own invoice comes to 190; the 10%
    // service charge is 20 and stands on the other header. The case that charges it twice adds
    // this same 20.
    inv.xdate = madeOn;
    inv.custNo = QStringLiteral("3");
    inv.custname = inv.company = QStringLiteral("شركة المدار للخدمات النفطية");
    inv.xcurr = QStringLiteral("USD");
    inv.rate = QStringLiteral("4.8");
    inv.servicesPercent = QStringLiteral("10");
    inv.discountPercent = QStringLiteral("5");
    inv.shownNumber = QStringLiteral("000001");
    // The invoice names its lines by id, and the ids are known only after the line was added, so
    // they are read back. A line left from an earlier call would be billed too, which is why the
    // working lines were emptied at the start.
    for (const invoicing::HotelLine& h : invoicing::readHotelLines(ctx))
        inv.lineIds << h.id;
    const auto r = invoicing::saveHotelInvoice(ctx, inv);
    // The number given by the save, not the shownNumber typed above, is what later finds the two
    // headers.
    return r.saved() ? r.numbers.invno : 0;
}

// Runs a table of cases in one test. Each writes its rows on fresh books, then broken() is
// compared with what the case expects: no broken rule at all, or a named rule and, where given, a
// text its rows must hold. To add a rule's case, add a row to the table; the loop at the end needs
// no change.
TEST_F(BookInvariantsTest, EachRuleNamesTheRowsThatBreakIt)
{
    // The starting books must break nothing. A rule already broken by the seed would show up after
    // each case and would make a case look proven that had written nothing.
    ASSERT_EQ(broken(), QStringList{}) << broken().join(u'\n').toStdString();
    // One row of the table. `rule` is searched as part of the text from broken(), so it must
    // repeat the rule's wording in BookInvariants exactly. `names` may be left out of a row; its
    // default "" then accepts whatever rows the rule reports.
    struct Case {
        const char* name;
        const char* rule;  // "" : the books stay sound
        std::function<void()> write;
        // What the rule's rows name: a document the case wrote ("" : any).
        const char* names = "";
    };
    // The cases do not build on one another, since the rows are reset before each. The made-up
    // numbers (990, 99001, '990077') must not be in use in the seeded books, or the rows written
    // would join a real claim, document or settlement.
    const QList<Case> cases = {
        // A hotel invoice is two headers under one number, the second on
        // another customer (the first's number in dinars).
        {"a hotel invoice saved", "", [] { ASSERT_NE(hotelInvoice(ctx()), 0); }},
        // Its service charge charged again on the hotels' own invoice, its
        // row by invoices with it.
        {"a hotel invoice charging its service charge twice",
         "each hotel invoice charges its lines less their discount, its service charge apart",
         [] {
             const qint64 invno = hotelInvoice(ctx());
             // An ASSERT inside a lambda leaves only the lambda. The loop still runs the checks
             // afterwards, so a failed step may be reported twice, first here and then by the
             // rule.
             ASSERT_NE(invno, 0);
             // Header 'F' is the hotels' own invoice and 'L' the service charge's. The 20 is 10%
             // of the 200 dollars. The header and its row by invoices are raised together, so the
             // two still agree and the fault lies in the hotel invoice's figure itself.
             exec(QStringLiteral("UPDATE invoices SET total = total + 20, amount = amount + 20 WHERE invno = %1 AND "
                                 "invsign = 'F'")
                      .arg(invno));
             exec(QStringLiteral("UPDATE invmovement SET Debit = Debit + 20, amount = amount + 20 WHERE seqsn = "
                                 "(SELECT seqsn FROM invoices WHERE invno = %1 AND invsign = 'F')")
                      .arg(invno));
         },
         "hotel invoice"},
        {"a hotel invoice without its service charge's header",
         "each hotel invoice charges its lines less their discount, its service charge apart",
         [] {
             const qint64 invno = hotelInvoice(ctx());
             ASSERT_NE(invno, 0);
             // Only the header is deleted; the hotels' invoice stays, so the rule has an invoice
             // to name and reports the charge as missing.
             exec(QStringLiteral("DELETE FROM invoices WHERE invno = %1 AND invsign = 'L'").arg(invno));
         },
         "no charge header"},
        {"an invoice's header changed, its row by invoices left",
         "each invoice's own row by invoices charges its header's value",
         [] {
             // The inner SELECT wrapped as k is there because MySQL refuses an UPDATE whose
             // subquery reads the updated table directly; the derived table is worked out first.
             // NOT (Description <=> 'VOID') also keeps invoices whose description is NULL, which a
             // plain <> would drop.
             exec(QStringLiteral("UPDATE invoices SET total = total + 10, amount = amount + 10 WHERE sn = (SELECT "
                                 "MAX(sn) FROM (SELECT sn FROM invoices WHERE seqsn <> 0 AND NOT (Description <=> "
                                 "'VOID')) k)"));
         },
         "invoice "},
        {"an invoice's row by invoices gone", "each invoice's own row by invoices charges its header's value",
         [] {
             // The latest invoice that is not void loses its line of optype 1 while its header
             // stays. The rule must report an absent row, not merely a different figure, hence the
             // text "no row".
             exec(QStringLiteral("DELETE FROM invmovement WHERE optype = 1 AND seqsn = (SELECT MAX(seqsn) FROM "
                                 "invoices WHERE NOT (Description <=> 'VOID'))"));
         },
         "no row"},
        {"a refund request's line moved to another customer",
         "each refund request's lines stand under its header, of its customer and day",
         [] {
             // The UPDATE would pass over an empty table without an error, so the case first makes
             // sure the demo has a refund request to spoil.
             ASSERT_NE(one(QStringLiteral("SELECT COUNT(*) FROM rfrequest")), QStringLiteral("0"));
             exec(QStringLiteral("UPDATE rfrequest SET agentid = agentid + 1 ORDER BY sn LIMIT 1"));
         },
         "refund request"},
        {"a ticket request asking two airlines", "each ticket request asks one vendor for one customer",
         [] {
             // Both lines carry request 900 and the same customer and differ in vendor, 211011001
             // and 211011002, so it is the vendor half of the rule that breaks.
             exec(QStringLiteral("INSERT INTO tktrequest (Service, xdate, vendorid, carrierid, pnr, agencyid, paxname, "
                                 "tr) VALUES ('Ticketing', '2026-06-01', 211011001, 148, 'AB12', 113011001, 'A/B MR', "
                                 "900), ('Ticketing', '2026-06-01', 211011002, 569, 'AB13', 113011001, 'C/D MR', "
                                 "900)"));
         },
         "ticket request 900"},
        {"a vendor settlement over two vendors' rows", "every vendor settlement stays within one vendor",
         [] {
             // MIN(sn) per vendor with LIMIT 2 gives one row from each of two vendors, and both
             // get the one settlement number. The rule is about whose rows they are, so the
             // amounts are not looked at.
             exec(QStringLiteral("UPDATE vendorstatment SET applied = 1, compromise = '990001' WHERE sn IN (SELECT sn "
                                 "FROM (SELECT MIN(sn) sn FROM vendorstatment GROUP BY vendorid ORDER BY 1 LIMIT 2) k)"));
         }},
        {"a row by invoices settled alone", "every settlement by invoices nets to zero in each currency",
         [] {
             // A debit alone under settlement 990 has no credit against it, so the settlement
             // comes to the whole debit instead of zero.
             exec(QStringLiteral("UPDATE invmovement SET applyx = 1, compromise = 990 WHERE sn = (SELECT sn FROM (SELECT "
                                 "MIN(sn) sn FROM invmovement WHERE Debit > 0) k)"));
         }},
        {"a settlement by invoices over two customers' rows", "every settlement by invoices stays within one customer",
         [] {
             // One row from each of two customers under settlement 991. Whether it also nets to
             // zero depends on the two rows, which is why the loop does not ask that the named
             // rule be the only one broken.
             exec(QStringLiteral("UPDATE invmovement SET applyx = 1, compromise = 991 WHERE sn IN (SELECT sn FROM "
                                 "(SELECT MIN(sn) sn FROM invmovement GROUP BY agencyid ORDER BY 1 LIMIT 2) k)"));
         }},
        {"a difference carried forward", "", [] { ASSERT_GT(carried(ctx()), 0); }},
        {"a difference carried forward whose carried line is gone",
         "every settlement by invoices nets to zero in each currency",
         [] {
             // The sound case before this one, with its last line taken away. With a debit of 300
             // and a credit of 200 the carried line balances the remaining 100; once it is deleted
             // the settlement is 100 apart.
             const qint64 line = carried(ctx());
             ASSERT_GT(line, 0);
             exec(QStringLiteral("DELETE FROM invmovement WHERE sn = %1").arg(line));
         }},
        {"a row on a second claim of services", "no row stands on two claims",
         [] {
             // The copy keeps movesn, the key of the ledger row, and changes only the claim number
             // to 990, so one ledger row stands on two claims. Lines with movesn 0 point at no row
             // and are passed over.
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
             // The claim line keeps the amount it asked while the ledger row behind it grows by
             // 10. The next case breaks the same rule from its other side, by clearing the row's
             // claimed mark and leaving the figure.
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
             // The invoice stays on its claim in invrequests and loses only its mark, the reverse
             // of a claim line that names an invoice without one.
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
             // The key is read once and used again for the check below, so the edit and the check
             // speak of the same row.
             const qint64 sn = openReceiptRow(ctx());
             const auto typed = ledger::editCustomerLine(ctx(), sn, ledger::LineField::Debit,
                                                         QStringLiteral("10"), ctx().places);
             ASSERT_FALSE(typed.refused()) << typed.message.toStdString();
             // A case that expects sound books would also pass if nothing had been written, so it
             // proves its own write: the 10 typed is read back from the table with its four
             // decimals.
             ASSERT_EQ(one(QStringLiteral("SELECT Debit FROM agentmove WHERE sn = %1").arg(sn)),
                       QStringLiteral("10.0000"));
         }},
        {"a TR number lost", "numbers are given without gaps",
         [] { exec(QStringLiteral("DELETE FROM trsn WHERE trsn = 2")); }},
        {"a TR number waiting in the pool", "",
         [] {
             // Deleting number 2 alone breaks the rule, as the case before shows. With 2 entered
             // in the pool the number is accounted for and the sequence counts as whole.
             exec(QStringLiteral("DELETE FROM trsn WHERE trsn = 2"));
             exec(QStringLiteral("INSERT INTO numberpool (seq, scope, no) VALUES ('TR', '', 2)"));
         }},
        {"a box's receipt number skipped", "numbers are given without gaps",
         [] {
             // The last receipt of the box is pushed on by 5: a last number 12 would become 17 and
             // leave 12 to 16 missing. The opening voucher (srvcode 22) is left out when looking
             // for it.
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
             // The copy repeats the party, account, currency and serial of the customer's opening
             // and lets the table give it a new sn, so the two rows cannot be told apart by what
             // the rule groups on.
             exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Debit, Credit, srvcode, xcurr, seqsn, "
                                 "Status) SELECT agentid, GenAccno, XDate, Debit, Credit, srvcode, xcurr, seqsn, Status "
                                 "FROM agentmove WHERE srvcode = 22 ORDER BY sn LIMIT 1"));
         }},
        {"a vendor's opening row gone, its entry left", "one opening per party, account and currency",
         [] { exec(QStringLiteral("DELETE FROM vendorstatment WHERE srvstype = 22 ORDER BY sn LIMIT 1")); }},
        {"a box's opening voucher written twice", "one opening per party, account and currency",
         [] {
             // The number is raised by 1 so that the copy does not repeat its box's receipt
             // number, which the key on box numbers would refuse. What is doubled is the opening,
             // not the number.
             exec(QStringLiteral("INSERT INTO receipt (officeid, xcurr, fracc, receiptno, srvcode, seqsn) SELECT "
                                 "officeid, xcurr, fracc, receiptno + 1, srvcode, seqsn FROM receipt WHERE srvcode = 22 "
                                 "ORDER BY sn LIMIT 1"));
         }},
        // Entered again, one after the other: the first is rewritten.
        {"a vendor's and a box's openings entered again", "",
         [] {
             // These go through the program's own opening save, not through SQL. The second round,
             // 700 after 500, must replace the first; if it were added instead, the party would
             // hold two openings and the rule would name it.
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
             // The copy repeats tr, document number, service and status, so the same operation is
             // on the register twice. A later refund of the ticket would differ in its status.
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
             // Serial 99001 ties together the voucher, the customer-ledger row and the three lines
             // by invoices written next; without it the rule could not see them as one document.
             exec(QStringLiteral("INSERT INTO paidout (officeid, xcurr, fracc, returnno, seqsn) VALUES (1, 'LYD', "
                                 "'111011001', 9001, 99001)"));
             exec(QStringLiteral("INSERT INTO agentmove (agentid, Debit, srvcode, xcurr, seqsn) VALUES (1, 100, 5, "
                                 "'LYD', 99001)"));
             // Three lines under one serial: the returns invoice (credit 100), the payment's own
             // line of optype 1 (debit 100) and the extra voucher's line of optype 2 (debit 100).
             // The payment so stands at 200 by invoices against a single debit of 100 in the
             // customer ledger.
             exec(QStringLiteral("INSERT INTO invmovement (agencyid, Debit, Credit, amount, optype, seqsn, xcurr, "
                                 "description) VALUES ('1', 0, 100, -100, 1, 99001, 'LYD', 'فاتورة مرتجعات'), ('1', "
                                 "100, 0, 100, 1, 99001, 'LYD', 'ايصال دفع 009001'), ('1', 100, 0, 100, 2, 99001, "
                                 "'LYD', 'صرف نقدية')"));
         }},
        {"a customer's receipt gone from the ledger by invoices",
         "each customer's statement by invoices equals his customer ledger for every document in both",
         [] {
             // The receipt's line by invoices is found through the serial of its customer-ledger
             // row, which stays. The document is then in one book with its amount and in the other
             // without it.
             exec(QStringLiteral("DELETE FROM invmovement WHERE optype = 2 AND seqsn = (SELECT seqsn FROM agentmove "
                                 "WHERE sn = %1)")
                      .arg(openReceiptRow(ctx())));
         }},
        // A dollar paid refund: its customer-ledger row keeps 456 in the
        // local columns and 95 in its own, its lines by invoices 95 in
        // dollars; like is compared with like, and nothing breaks.
        {"a dollar paid refund's payment, its lines in their own currency", "",
         [] {
             // MAX(returnno) + 1 within the same branch, currency and box takes the next free
             // number, and COALESCE makes it 1 in an empty box. A fixed number such as 9001 would
             // leave a gap and break the numbering rule in a case that must stay sound.
             exec(QStringLiteral("INSERT INTO paidout (officeid, xcurr, fracc, returnno, seqsn, srvcode) SELECT 1, "
                                 "'USD', '111011002', COALESCE(MAX(returnno), 0) + 1, 99002, 5 FROM paidout WHERE "
                                 "officeid = 1 AND xcurr = 'USD' AND fracc = '111011002' AND NOT (srvcode <=> 22)"));
             // Debit is in the local currency and xdebit in the row's own: 95 dollars at 4.8 make
             // 456. The lines by invoices hold 95, so comparing them with Debit would report a
             // difference of 361 that is not there.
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
             // agencyid is text in one ledger and agentid a number in the other, hence the CAST.
             // Receipts and payments are kept out by their serials, because they have rules of
             // their own and this case is about the remaining documents.
             const QString sn = one(QStringLiteral(
                 "SELECT MIN(i.sn) FROM invmovement i JOIN agentmove a ON a.seqsn = i.seqsn AND a.agentid = "
                 "CAST(i.agencyid AS SIGNED) WHERE i.seqsn <> 0 AND i.seqsn NOT IN (SELECT seqsn FROM receipt) AND "
                 "i.seqsn NOT IN (SELECT seqsn FROM paidout)"));
             // MIN over no match gives a NULL, and the UPDATE would then have no key to work on,
             // so the case stops here if the demo has no such document.
             ASSERT_FALSE(sn.isEmpty());
             exec(QStringLiteral("UPDATE invmovement SET Debit = Debit + 10, amount = amount + 10 WHERE sn = %1").arg(sn));
         }},
        {"a refund paid in the cashier file under a payment that is not there",
         "the cashier file's paid marks stand as the ledger's",
         [] {
             // Status 2 marks a refund's item. It is given a paid amount and the payment number
             // 009001, while no payment is written for it.
             exec(QStringLiteral("UPDATE cashier SET paid = 100, receiptno = '009001' WHERE status = 2 ORDER BY sn "
                                 "LIMIT 1"));
         }},
        {"a refund paid in the cashier file by a serial no payment carries",
         "the cashier file's paid marks stand as the ledger's",
         [] {
             // Here the payment number 000001 looks like an ordinary one; it is the serial 999999
             // that belongs to no payment. The rule has to go by the serial when the item holds
             // one.
             exec(QStringLiteral("UPDATE cashier SET paid = 100, receiptno = '000001', paidseqsn = 999999 WHERE "
                                 "status = 2 ORDER BY sn LIMIT 1"));
         }},
        // A paid refund's payment (its returns invoice beside it by
        // invoices) settled with the refund's row, of its customer and at
        // its figure.
        {"a refund settled by a paid refund's payment, unpaid in the cashier file",
         "the cashier file's paid marks stand as the ledger's",
         [] {
             // The order matters: the refund's row gets settlement 990077 first, the payment is
             // then built from the row found by that number, and the returns invoice from the
             // payment's serial 99003. With a credit of 400 and an extracomm of 50 the payment is
             // a debit of 450, so the settlement holds the refund at its full figure while the
             // cashier item stays unpaid.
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
             // The settlement 990078 holds the payment alone, with no refund row in it. The
             // returns invoice line added next under the same serial is what shows the payment to
             // be a paid refund's and not an ordinary one.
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
             // Cheque number and bank are copied, and the receipt number is moved on by 1000 to
             // stay clear of the box's numbers in use. TRIM and IFNULL together treat a NULL and a
             // blank cheque number alike, as no cheque.
             exec(QStringLiteral("INSERT INTO receipt (officeid, xcurr, fracc, receiptno, chequeno, bank, srvcode, "
                                 "xstatus) SELECT officeid, xcurr, fracc, receiptno + 1000, chequeno, bank, srvcode, "
                                 "xstatus FROM receipt WHERE TRIM(IFNULL(chequeno, '')) <> '' ORDER BY sn LIMIT 1"));
         }},
        {"a cheque's receipt voided and the cheque received on another", "",
         [] {
             // The last cheque receipt takes over the lowest cheque number in use and is voided in
             // the same statement. Two receipts then carry one cheque, but only one of them is
             // live, which the rule must accept.
             exec(QStringLiteral("UPDATE receipt SET chequeno = (SELECT c FROM (SELECT MIN(chequeno) c FROM receipt "
                                 "WHERE TRIM(IFNULL(chequeno, '')) <> '') k), xstatus = 'VO' WHERE sn = (SELECT sn "
                                 "FROM (SELECT MAX(sn) sn FROM receipt WHERE TRIM(IFNULL(chequeno, '')) <> '') k)"));
         }},
        {"a custody's funding changed behind the program",
         "each custody movement stands in the custody account's journal",
         [] {
             // pcredit is the money handed out and pdebit, in the next case, the money spent. Each
             // case moves one of them and leaves the journal as it was, so both sides of the
             // comparison are covered.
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
             // The spending keeps its amount and moves to a custody number that has no funding
             // row.
             exec(QStringLiteral("UPDATE pettydetails SET pid = 'X-000001' WHERE pdebit <> 0 ORDER BY sn LIMIT 1"));
         }},
        {"an entry filed under the year before its date", "each journal line stands in its date's year and month",
         [] {
             // The year is kept as text, so it is cast to a number, lowered and cast back: '2026'
             // becomes '2025'. The whole entry is moved by its serial, so it still balances and
             // only its year is out of step with its date.
             exec(QStringLiteral("UPDATE details SET Yr = CAST(CAST(Yr AS UNSIGNED) - 1 AS CHAR) WHERE seqsn = (SELECT "
                                 "MAX(seqsn) FROM (SELECT seqsn FROM details) k)"));
         }},
        {"a customer's invoice sub-number skipped", "numbers are given without gaps",
         [] {
             // Sub-numbers are counted per customer, so the last invoice of customer 1 is moved on
             // by 5 and leaves a gap in his own sequence; invno, the general number, is not
             // touched.
             exec(QStringLiteral("UPDATE invoices SET subinvno = subinvno + 5 WHERE sn = (SELECT sn FROM (SELECT "
                                 "MAX(sn) sn FROM invoices WHERE custid = 1) k)"));
         }},
        // A cash sale that counts the customer's own refund beside his
        // sale marks the refund's item paid with the sale's receipt: a
        // sound sale, whose receipt is no paid refund's voucher.
        {"a cash sale counting the customer's own refund", "",
         [] {
             const QStringList docnos = saleAndOwnRefund(ctx(), "0000001");
             ASSERT_EQ(docnos.size(), 2) << docnos.join(u'\n').toStdString();
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             const QList<invoicing::CashierFileRow> items = itemsOf(ctx(), demo::nakheel, docnos);
             // Three items from two tickets: the sale of the first, and both the sale and the
             // refund of the second.
             ASSERT_EQ(items.size(), 3);
             demo::cashSale(s, demo::nakheel, items);
             ASSERT_EQ(s.report.refused, QStringList{});
             ASSERT_EQ(s.report.saved, 1);
             // Sound books alone would not show that the refund was counted. This proves that its
             // item was both paid and put on an invoice by the sale.
             ASSERT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE status = 2 AND paid <> 0 AND invno <> 0 "
                                          "AND docno = '%1'")
                               .arg(docnos[1])),
                       QStringLiteral("1"));
         }},
        // The same sale voided, its receipt first: the refund's item is
        // released with the sale's, and may be paid again.
        {"a cash sale counting the customer's own refund, voided", "",
         [] {
             const QStringList docnos = saleAndOwnRefund(ctx(), "0000002");
             ASSERT_EQ(docnos.size(), 2) << docnos.join(u'\n').toStdString();
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             demo::cashSale(s, demo::nakheel, itemsOf(ctx(), demo::nakheel, docnos));
             ASSERT_EQ(s.report.saved, 1) << s.report.refused.join(u'\n').toStdString();
             // Read straight after the sale, while the highest invoice number is still the sale's.
             // The receipt is voided before the invoice, the order this case is about.
             const QString invno = one(QStringLiteral("SELECT MAX(invno) FROM invoices"));
             voidLastReceipt(ctx(), s);
             s.done(QStringLiteral("الغاء فاتورة"),
                    invoicing::voidInvoice(ctx(), {invno, madeOn, QStringLiteral("1"),
                                                   QString::fromUtf8(demo::nakheel.name)}));
             ASSERT_EQ(s.report.refused, QStringList{}) << s.report.refused.join(u'\n').toStdString();
         }},
        // The sale's receipt voided: the sale's items are unpaid, and the
        // refund's with them (it stayed paid, a payment of a voided
        // receipt, and could never be paid again).
        {"a cash sale counting the customer's own refund, its receipt voided", "",
         [] {
             const QStringList docnos = saleAndOwnRefund(ctx(), "0000004");
             ASSERT_EQ(docnos.size(), 2) << docnos.join(u'\n').toStdString();
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             demo::cashSale(s, demo::nakheel, itemsOf(ctx(), demo::nakheel, docnos));
             ASSERT_EQ(s.report.saved, 1) << s.report.refused.join(u'\n').toStdString();
             voidLastReceipt(ctx(), s);
             ASSERT_EQ(s.report.refused, QStringList{}) << s.report.refused.join(u'\n').toStdString();
             // One save for the cash sale and one for the void; opening the receipt in between is
             // not counted as a save.
             ASSERT_EQ(s.report.saved, 2);
             // Counts both tickets, so the refund's item is checked together with the sale's. The
             // rules alone are satisfied by other states too; this states the one wanted here,
             // that nothing of the sale is left paid.
             EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE paid <> 0 AND docno IN ('%1', '%2')")
                               .arg(docnos[0], docnos[1])),
                       QStringLiteral("0"));
         }},
        // The sale's receipt voided, its invoice still standing: a service
        // it bills is not deleted from under it (the delete read only the
        // invoiced colour, which the void clears, and left the invoice
        // billing a service that was gone).
        {"a service of a cash sale whose receipt is voided, deleted", "",
         [] {
             const QStringList docnos = saleAndOwnRefund(ctx(), "0000005");
             ASSERT_EQ(docnos.size(), 2) << docnos.join(u'\n').toStdString();
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             demo::cashSale(s, demo::nakheel, itemsOf(ctx(), demo::nakheel, docnos));
             voidLastReceipt(ctx(), s);
             ASSERT_EQ(s.report.saved, 2) << s.report.refused.join(u'\n').toStdString();
             // The first ticket is used because it has a single row in the cashier file; the
             // second has a sale and a refund, and its number would not point to one service.
             const qint64 usn = one(QStringLiteral("SELECT usn FROM cashier WHERE docno = '%1'").arg(docnos[0])).toLongLong();
             const auto deleted = services::cancelServiceByKey(ctx(), usn);
             // The receipt is void but the invoice still bills the service, so the delete must be
             // refused, and for the reason that it is invoiced. Checking the message keeps a
             // refusal on other grounds from passing for this one.
             EXPECT_TRUE(deleted.refused());
             EXPECT_TRUE(deleted.message.contains(QStringLiteral("مفوترة"))) << deleted.message.toStdString();
         }},
        // The sale's receipt moved to the bank, then voided there: the
        // refund's item, stamped with the receipt's first number, is
        // unpaid all the same.
        {"a cash sale counting the customer's own refund, its receipt moved to the bank and voided", "",
         [] {
             const QStringList docnos = saleAndOwnRefund(ctx(), "0000006");
             ASSERT_EQ(docnos.size(), 2) << docnos.join(u'\n').toStdString();
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             demo::cashSale(s, demo::nakheel, itemsOf(ctx(), demo::nakheel, docnos));
             ASSERT_EQ(s.report.saved, 1) << s.report.refused.join(u'\n').toStdString();
             vdb::Query q(ctx().company());
             q.setSql(QStringLiteral("SELECT officeid, xcurr, fracc, receiptno FROM receipt ORDER BY sn DESC LIMIT 1"));
             q.open();
             const vouchers::ReceiptKey key{q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(),
                                            q.field(3).asInt64()};
             q.close();
             const auto loaded = s.step(QStringLiteral("فتح ايصال قبض"), vouchers::loadReceipt(ctx(), key));
             ASSERT_TRUE(loaded);
             // A copy of what the form shows, with only the box changed. `loaded` itself stays as
             // it was read, since modifyReceipt() takes both the receipt as opened and the new
             // contents.
             vouchers::ReceiptBoxes moved = loaded->shown;
             moved.voucher.cashAccount = QString::fromLatin1(demo::bank);
             moved.voucher.cashAccountName = s.accountName(moved.voucher.cashAccount);
             s.done(QStringLiteral("نقل ايصال قبض"), vouchers::modifyReceipt(ctx(), *loaded, moved));
             // The key read above no longer fits once the box has changed, so voidLastReceipt()
             // looks the receipt up afresh by its sn.
             voidLastReceipt(ctx(), s);
             ASSERT_EQ(s.report.refused, QStringList{}) << s.report.refused.join(u'\n').toStdString();
             EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE paid <> 0 AND docno IN ('%1', '%2')")
                               .arg(docnos[0], docnos[1])),
                       QStringLiteral("0"));
         }},
        // A credit invoice opened in the view form, voided on another
        // workstation, then changed from the form: refused (the change gave
        // the voided invoice its lines back while the void had released its
        // services, which another invoice could then bill again).
        {"an invoice changed from a form loaded before another clerk voided it", "",
         [] {
             const QStringList docnos = saleAndOwnRefund(ctx(), "0000007");
             ASSERT_EQ(docnos.size(), 2) << docnos.join(u'\n').toStdString();
             // The billing has a seeder of its own, apart from the one that voids below, so that
             // `saved` and `refused` of each speak only of its own steps.
             demo::Seeder billed(ctx(), madeOn);
             billed.on(0);
             demo::creditInvoice(billed, demo::nakheel, itemsOf(ctx(), demo::nakheel, docnos));
             ASSERT_EQ(billed.report.saved, 1) << billed.report.refused.join(u'\n').toStdString();
             const qint64 invno = one(QStringLiteral("SELECT MAX(invno) FROM invoices")).toLongLong();
             // The invoice is read and the change is filled before the void, as a form left open
             // would hold it. Loading it after the void would test a different thing, since the
             // void would already be visible.
             const std::optional<invoicing::LoadedInvoice> found = invoicing::findInvoice(ctx(), invno);
             ASSERT_TRUE(found);
             invoicing::loadInvoiceLines(ctx(), invno);
             invoicing::InvoiceChange c;
             c.invoiceNo = QString::number(invno);
             c.xdate = found->xdate;
             c.custNo = QString::number(found->custid);
             c.custname = found->custname;
             c.company = found->company;
             c.remarks = QStringLiteral("فاتورة معدلة");
             c.figures = found->figures;
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             s.done(QStringLiteral("الغاء فاتورة"),
                    invoicing::voidInvoice(ctx(), {c.invoiceNo, madeOn, c.custNo, c.custname}));
             ASSERT_EQ(s.report.refused, QStringList{}) << s.report.refused.join(u'\n').toStdString();
             // The change goes in with what was loaded earlier, so the refusal can only come from
             // reading the invoice's present state during the save. The message must say that it
             // is void, and the rules then show that nothing was written halfway.
             const auto changed = invoicing::modifyInvoice(ctx(), c);
             EXPECT_TRUE(changed.refused());
             EXPECT_TRUE(changed.message.contains(QStringLiteral("ملغاة"))) << changed.message.toStdString();
         }},
        {"a refund's item left paid by a cash sale whose receipt is voided behind the program",
         "the cashier file's paid marks stand as the ledger's",
         [] {
             const QStringList docnos = saleAndOwnRefund(ctx(), "0000003");
             ASSERT_EQ(docnos.size(), 2) << docnos.join(u'\n').toStdString();
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             demo::cashSale(s, demo::nakheel, itemsOf(ctx(), demo::nakheel, docnos));
             ASSERT_EQ(s.report.saved, 1) << s.report.refused.join(u'\n').toStdString();
             // Marks the sale's receipt void by its status alone. Unlike voidReceipt() this leaves
             // the paid marks on the cashier items, so the refund's item is paid by a receipt that
             // no longer counts.
             exec(QStringLiteral("UPDATE receipt SET xstatus = 'VO' WHERE sn = (SELECT MAX(sn) FROM (SELECT sn FROM "
                                 "receipt) k)"));
         }},
        {"a journal line changed behind the program", "each journal entry balances",
         [] {
             // Only the debit side (madeen) of one line is raised, so its entry is 10 apart. A
             // line with a debit on the main box is chosen, and the credit lines of the entry are
             // left alone.
             exec(QStringLiteral("UPDATE details SET madeen = madeen + 10 WHERE sn = (SELECT MIN(sn) FROM (SELECT sn "
                                 "FROM details WHERE madeen > 0 AND AccNo = '111011001') k)"));
         }},
        // A vendor's voucher whose own figure moved apart from his ledger:
        // a payment on his account, and a refund he paid back on a receipt
        // (the ledger and the journal still agree with each other).
        {"a vendor payment's figure changed behind its ledger", "each vendor's voucher stands in his ledger at its figure",
         [] {
             // The join on the vendor's ledger account picks payments made to vendors, since a
             // payment may also go to another kind of account. xmoney and amount move together, so
             // the voucher agrees with itself and differs only from the ledger.
             exec(QStringLiteral("UPDATE paidout SET xmoney = xmoney + 10, amount = amount + 10 WHERE sn = (SELECT sn "
                                 "FROM (SELECT MIN(p.sn) sn FROM paidout p JOIN vendors v ON v.GLaccno = p.glaccno "
                                 "WHERE p.xcurr = 'LYD' AND NOT (p.srvcode <=> 22)) k)"));
         },
         "payment "},
        {"a vendor's refund received, its receipt's figure changed behind its ledger",
         "each vendor's voucher stands in his ledger at its figure",
         [] {
             demo::Seeder s(ctx(), madeOn);
             s.on(0);
             const auto received = demo::receive(s, vouchers::PartyKind::Vendor, demo::libyan, demo::mainBox, "LYD",
                                                 demo::amount("240"), false, "استرداد قيمة تذكرة مرتجعة");
             ASSERT_TRUE(received) << s.report.refused.join(u'\n').toStdString();
             // The receipt just saved must be sound before its figure is changed from 240 to 250.
             // Otherwise a fault of the save itself could be taken for the one this case writes.
             ASSERT_EQ(broken(), QStringList{}) << broken().join(u'\n').toStdString();
             exec(QStringLiteral("UPDATE receipt SET xmoney = 250, amount = 250 WHERE seqsn = %1")
                      .arg(received->seqsn));
         },
         "receipt "},
        {"a vendor payment's ledger row changed behind the program", "journal and vendor ledger agree per document",
         [] {
             // A payment's row is found by the serial it shares with paidout; usn = 0 leaves out
             // rows that belong to a service.
             exec(QStringLiteral("UPDATE vendorstatment SET Debit = Debit + 10 WHERE sn = (SELECT MIN(sn) FROM (SELECT "
                                 "v.sn FROM vendorstatment v JOIN paidout p ON p.seqsn = v.seqsn WHERE v.usn = 0 AND "
                                 "v.xcurr = 'LYD' AND v.Debit > 0) k)"));
         }},
        {"a receipt's line by invoices changed behind the program",
         "each receipt stands alike in the customer ledger and the ledger by invoices",
         [] {
             // amount is the debit less the credit, as in the rows written above (0 and 100 give
             // -100). A credit raised by 10 therefore lowers amount by 10, and the line stays
             // consistent in itself.
             exec(QStringLiteral("UPDATE invmovement SET Credit = Credit + 10, amount = amount - 10 WHERE optype = 2 "
                                 "AND seqsn = (SELECT seqsn FROM agentmove WHERE sn = %1)")
                      .arg(openReceiptRow(ctx())));
         }},
        {"a customer's row settled alone", "every customer settlement nets to zero in each currency",
         [] {
             exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '990101' WHERE sn = %1")
                      .arg(openReceiptRow(ctx())));
         },
         "settlement 990101"},
        {"a customer settlement over two customers' rows", "every customer settlement stays within one customer",
         [] {
             // Only open rows are taken, one from each of two customers, so no existing settlement
             // is pulled apart. The number 990102 is looked for in the rule's rows, to be sure it
             // names this settlement.
             exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '990102' WHERE sn IN (SELECT sn FROM "
                                 "(SELECT MIN(sn) sn FROM agentmove WHERE applyx = 0 GROUP BY agentid ORDER BY 1 "
                                 "LIMIT 2) k)"));
         },
         "settlement 990102"},
        {"a vendor's row settled alone", "every vendor settlement nets to zero in each currency",
         [] {
             exec(QStringLiteral("UPDATE vendorstatment SET applied = 1, compromise = '990103' WHERE sn = (SELECT sn "
                                 "FROM (SELECT MIN(sn) sn FROM vendorstatment WHERE applied = 0 AND Credit > 0) k)"));
         },
         "settlement 990103"},
        // An older company's, before its boxes' numbers had their key.
        {"a box's receipt number given twice", "each receipt number is given once per box",
         [] {
             // With the key in place the second receipt would be refused at the INSERT and the
             // rule would never see it. IF EXISTS lets the case run on a table without the key as
             // well.
             exec(QStringLiteral("ALTER TABLE receipt DROP INDEX IF EXISTS ux_receipt_boxno"));
             // Unlike the opening's copy above, the number is repeated as it is. The serial is set
             // to 0, so the copy is tied to no entry and no ledger row.
             exec(QStringLiteral("INSERT INTO receipt (officeid, xcurr, fracc, receiptno, srvcode, seqsn) SELECT "
                                 "officeid, xcurr, fracc, receiptno, srvcode, 0 FROM receipt WHERE srvcode <> 22 AND "
                                 "TRIM(IFNULL(chequeno, '')) = '' ORDER BY sn LIMIT 1"));
         }},
        {"a box's payment number given twice", "each payment number is given once per box",
         [] {
             exec(QStringLiteral("ALTER TABLE paidout DROP INDEX IF EXISTS ux_paidout_boxno"));
             exec(QStringLiteral("INSERT INTO paidout (officeid, xcurr, fracc, returnno, srvcode, seqsn) SELECT "
                                 "officeid, xcurr, fracc, returnno, srvcode, 0 FROM paidout WHERE NOT (srvcode <=> 22) "
                                 "ORDER BY sn LIMIT 1"));
         }},
        {"an invoice number given to a second customer", "each invoice number is given to one customer",
         [] {
             // IF() picks customer 2 when the invoice is customer 1's and customer 1 otherwise, so
             // the second header is on another customer whichever invoice comes first. Two headers
             // of one customer would not break this rule.
             exec(QStringLiteral("INSERT INTO invoices (invno, custid) SELECT invno, IF(custid = 1, 2, 1) FROM invoices "
                                 "ORDER BY sn LIMIT 1"));
         }},
        {"a note number given twice", "each note number is given once",
         [] {
             exec(QStringLiteral("INSERT INTO crdbtlist (xtype, crddbtno) SELECT xtype, crddbtno FROM crdbtlist ORDER BY "
                                 "sn LIMIT 1"));
         }},
        // Balanced lines of another operation filed under an entry's number.
        {"an entry's number given to a second operation", "each journal entry number is given to one operation",
         [] {
             // The two INSERTs add a debit and a credit of 10 under serial 99005, so the entry
             // still balances and only its number is shared by two operations. Both select the
             // lowest sn and so copy year, month and number from the same line, as the rows added
             // here come after it.
             exec(QStringLiteral("INSERT INTO details (Yr, Mon, EntityNo, seqsn, AccNo, madeen, daeen, docno, xdate) "
                                 "SELECT Yr, Mon, EntityNo, 99005, '511011002', 10, 0, 'X-1', xdate FROM details WHERE "
                                 "seqsn <> 0 ORDER BY sn LIMIT 1"));
             exec(QStringLiteral("INSERT INTO details (Yr, Mon, EntityNo, seqsn, AccNo, madeen, daeen, docno, xdate) "
                                 "SELECT Yr, Mon, EntityNo, 99005, '111011001', 0, 10, 'X-1', xdate FROM details WHERE "
                                 "seqsn <> 0 ORDER BY sn LIMIT 1"));
         }},
        {"a claim line whose ledger row is gone", "every claim line's ledger row exists",
         [] {
             // The claim line stays and points at a key that no ledger row has. The key is also
             // the text looked for, so the rule must name this line.
             exec(QStringLiteral("UPDATE finalrequest SET movesn = 99999999 WHERE sn = (SELECT sn FROM (SELECT MIN(sn) "
                                 "sn FROM finalrequest WHERE movesn <> 0) k)"));
         },
         "99999999"},
        {"a claim of an invoice that is not there", "every claimed invoice stands",
         [] {
             exec(QStringLiteral("UPDATE invrequests SET invoiceno = 999999 WHERE sn = (SELECT sn FROM (SELECT MIN(sn) "
                                 "sn FROM invrequests) k)"));
         },
         "999999"},
        // A ledger row whose currency was written with a space before it
        // (as an import that does not trim leaves it): the statement of
        // that currency and the balance list, which trims it, read
        // different rows.
        {"a customer's ledger row whose currency carries a space",
         "each customer's statement closes at its balance-list row",
         [] { exec(QStringLiteral("UPDATE agentmove SET xcurr = ' LYD' WHERE sn = %1").arg(openReceiptRow(ctx()))); }},
        // A customer's ledger row moved to another customer behind the
        // program, its rows by invoices with it: over all customers the
        // document's journal lines still equal its rows, but its line on
        // the first customer's account stands for a row of the second.
        {"a receipt's rows moved to another customer, its journal line left",
         "each document's journal lines on a party's account equal its rows in that party's ledger",
         [] {
             // The lines by invoices are moved first, because that statement reads the ledger
             // row's present customer. For customer 1 they go to '2' and the row follows to 2. In
             // the other order the row would already say 2 and the lines would be sent to '1',
             // where they were.
             const qint64 sn = openReceiptRow(ctx());
             exec(QStringLiteral("UPDATE invmovement i JOIN agentmove a ON a.seqsn = i.seqsn AND a.sn = %1 SET "
                                 "i.agencyid = IF(a.agentid = 1, '2', '1') WHERE i.optype = 2")
                      .arg(sn));
             exec(QStringLiteral("UPDATE agentmove SET agentid = IF(agentid = 1, 2, 1) WHERE sn = %1").arg(sn));
         },
         "account 11301100"},
        {"a vendor payment's row moved to another vendor, its journal line left",
         "each document's journal lines on a party's account equal its rows in that party's ledger",
         [] {
             // The payment's row changes places between the two vendors 211011001 and 211011002,
             // whichever it had. The sum over all vendors stays equal to the journal, so only a
             // comparison account by account can find it.
             exec(QStringLiteral("UPDATE vendorstatment SET vendorid = IF(vendorid = '211011001', '211011002', "
                                 "'211011001') WHERE sn = (SELECT MIN(sn) FROM (SELECT v.sn FROM vendorstatment v JOIN "
                                 "paidout p ON p.seqsn = v.seqsn WHERE v.usn = 0 AND v.xcurr = 'LYD') k)"));
         },
         "account 21101100"},
        {"an invoiced service's item released behind the program",
         "each invoice marks the cashier items it bills and bills no refund paid out",
         [] {
             // The invoice line stays live (status other than 0) while its cashier item loses both
             // marks, the number and the state. Taking the lowest usn among the live lines makes
             // sure that the released item is one an invoice bills.
             exec(QStringLiteral("UPDATE cashier SET invno = 0, invstatus = 0 WHERE usn = (SELECT MIN(usn) FROM "
                                 "invdetails WHERE usn > 0 AND status <> 0)"));
         },
         "its service has no item marked with it"},
        {"a service's item marked with an invoice that does not bill it",
         "each invoice marks the cashier items it bills and bills no refund paid out",
         [] {
             // The reverse of the case before: an item that was not invoiced is marked with the
             // latest invoice, which has no line for it.
             exec(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = (SELECT MAX(invno) FROM invoices) WHERE "
                                 "invno = 0 AND status = 1 AND usn > 0 ORDER BY sn LIMIT 1"));
         },
         "marked with an invoice whose live lines do not bill it"},
        // A refund paid out then billed on a credit invoice's line, its
        // item marked with the invoice.
        {"a refund paid out billed again on a credit invoice",
         "each invoice marks the cashier items it bills and bills no refund paid out",
         [] {
             // The key is taken once and used in the three statements that follow: the item is
             // marked paid out, billed on a live line, and marked with that invoice.
             const QString usn = one(QStringLiteral("SELECT MIN(usn) FROM cashier WHERE status = 2 AND usn > 0"));
             exec(QStringLiteral("UPDATE cashier SET paidout = ABS(total) WHERE usn = %1 AND status = 2").arg(usn));
             ASSERT_FALSE(usn.isEmpty());
             const QString invno = one(QStringLiteral("SELECT MAX(invno) FROM invoices WHERE NOT (Description <=> "
                                                      "'VOID')"));
             // A refund lowers the invoice, so its line is written as -ABS(total): a total of 400
             // or of -400 gives -400 alike. The item is then marked with the same invoice, so that
             // marks and lines agree and what is left is the refund both paid out and billed.
             exec(QStringLiteral("INSERT INTO invdetails (invno, usn, status, amount, custid) SELECT %1, usn, 1, "
                                 "-ABS(total), custid FROM cashier WHERE usn = %2 AND status = 2")
                      .arg(invno, usn));
             exec(QStringLiteral("UPDATE cashier SET invno = %1, invstatus = 1 WHERE usn = %2 AND status = 2")
                      .arg(invno, usn));
         },
         "paid out and billed again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the kept rows back before each case, the first included. Without it the faults
        // would pile up, and a case that expects sound books would see those of the cases before
        // it.
        db->reset();
        c.write();
        const QStringList now = broken();
        // An empty rule name asks for books with nothing broken. This branch has to come first,
        // because filter() with an empty text matches whatever is in the list.
        if (!*c.rule) {
            EXPECT_EQ(now, QStringList{});
            continue;
        }
        // Only the named rule must be among the broken ones. One faulty row may rightly break
        // others too, so further rules are allowed and are printed only when the named one is
        // missing.
        const QStringList named = now.filter(QString::fromUtf8(c.rule));
        EXPECT_FALSE(named.isEmpty()) << now.join(u'\n').toStdString();
        if (*c.names) {
            // Searches within the entries of the named rule only, so a document named by another
            // rule does not count. This is what shows that the rule found the row the case wrote.
            EXPECT_FALSE(named.filter(QString::fromUtf8(c.names)).isEmpty()) << now.join(u'\n').toStdString();
        }
    }
}

} // namespace
