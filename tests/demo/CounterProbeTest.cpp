// Every save that draws a number draws it in the statement that writes its
// rows and commits: at no step before that statement does it hold a counter
// row (the company's series, the operation serial, the services' invoice
// numbers), so no other workstation's save waits on its checks and writes.
// Each save runs once on the demo company, under a probe that tries to lock
// every counter row from another connection at each of the save's steps.
#include "cash/core/BankFees.h"
#include "cash/core/CustodySettlement.h"
#include "demo/core/DemoCompany.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CreditInvoice.h"
#include "invoicing/core/HotelInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/PaidRefund.h"
#include "ledger/core/JournalEntry.h"
#include "ledger/core/OpeningBalances.h"
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "services/core/ModifyService.h"
#include "services/core/RegistrationLists.h"
#include "services/core/SaveService.h"
#include "settlements/core/InvoiceClaims.h"
#include "settlements/core/Notes.h"
#include "settlements/core/ServiceClaims.h"
#include "shell/core/CompanySettings.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "shell/core/RowWriters.h"
#include "statements/core/InvoiceStatements.h"
#include "statements/core/Ledgers.h"
#include "support/CounterProbe.h"
#include "support/FormTesting.h"
#include "support/DemoBooks.h"
#include "support/TestDb.h"
#include "tickets/core/RefundApproval.h"
#include "tickets/core/RefundRequests.h"
#include "tickets/core/TicketRequests.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/PaymentChange.h"
#include "vouchers/core/ReceiptChange.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using money::Amount;
using money::Rate;
using vtest::TempDatabase;

namespace {

// The date is the first of a month, so the moves used below cross a month boundary: addMonths(-1)
// gives 1 May and addMonths(-2) gives 1 April, while addDays(1) and addDays(2) stay in June. A
// date late in the month would break the journal cases, which need both days in one month.
const QDate today(2026, 6, 1);

// The parse result is dereferenced unchecked, so the text has to be a well-formed number with no
// more than money::kMaxPlaces decimals. It suits literals in this file, not input that may fail.
Amount amount(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

// The parties and accounts of the demo chart (sql/demo/company.sql).
struct Party {
    // The number is kept as text because it goes both into voucher fields and into SQL conditions;
    // the saves that want an integer convert it with toInt or toLongLong, so it must stay purely
    // numeric for the parties used there.
    QString number, name, account;
};
// nakheel, waha and madar act as customers below, libyan and qatar as vendors. The numbers and
// accounts must match rows of the demo chart, since the saves post to them.
const Party nakheel{QStringLiteral("1"), QStringLiteral("شركة النخيل للسفر"), QStringLiteral("113011001")};
const Party waha{QStringLiteral("2"), QStringLiteral("وكالة الواحة للسياحة"), QStringLiteral("113011002")};
const Party madar{QStringLiteral("3"), QStringLiteral("شركة المدار للخدمات النفطية"), QStringLiteral("113011003")};
const Party libyan{QStringLiteral("148"), QStringLiteral("الخطوط الجوية الليبية"), QStringLiteral("211011001")};
const Party qatar{QStringLiteral("157"), QStringLiteral("الخطوط الجوية القطرية"), QStringLiteral("211011003")};
// The three vouchers moved or paid below start in mainBox; the bank account is the box they are
// moved to. dollarBox also stands in as a party of its own, with the account as its number.
const QString mainBox = QStringLiteral("111011001");
const QString dollarBox = QStringLiteral("111011002");
const QString bank = QStringLiteral("112011001");
const QString custodyAccount = QStringLiteral("115011001");
const QString expenses = QStringLiteral("511011002");

using vtest::answered;

// The fixture keeps one database, one connection and one context for the whole suite, because
// seeding the company is done once. The documents of one case therefore stay in the books for the
// cases after it, and a new case must allow for what earlier ones left behind.
class CounterProbeTest : public ::testing::Test {
protected:
    // The order matters: the clock is fixed before the books are made, the connection is
    // configured before the settings are read through it, and the context is complete before
    // seedCompany saves documents with it.
    static void SetUpTestSuite()
    {
        vclock::setOverride(QDateTime(today, QTime(8, 0), QTimeZone::utc()));
        db = vtest::demoBooks(QStringLiteral("probe"));
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        ctx.connection = company;
        // Both roles share one connection object, so whatever a save does through either of them
        // runs in the same database session and sees the same open transaction.
        ctx.operatorsConnection = company;
        ctx.operatorId = QStringLiteral("0001");
        ctx.userSign = QStringLiteral("AS");
        ctx.operatorLevel = 2;
        ctx.officeId = 1;
        ctx.pcName = QStringLiteral("DEMO");
        // The suffix and the two scratch table names below agree on 99. journal::scratchNames is
        // given this suffix in the cases as well, so set-up and cases must keep using the same one
        // to reach the same tables.
        ctx.scratchSuffix = QStringLiteral("99");
        ctx.tempProforma = QStringLiteral("temproforma99");
        ctx.tempurProforma = QStringLiteral("tempurchproforma99");
        ctx.setSettings(*core::readCompanySettings(*company, *company));
        // The company's weeks of documents: the parties, services, invoices
        // and vouchers the saves below build on.
        const demo::SeedReport seeded = demo::seedCompany(ctx, today);
        // ASSERT leaves this function at once, so when the seeding refuses a document the
        // remaining steps are skipped and the message lists what was refused.
        ASSERT_EQ(seeded.refused, QStringList{});
        // Seeding runs at 08:00 and the cases at 15:00 of the same day, so their documents are
        // later in time than the seeding's clock but still count as today's in the date filters.
        vclock::setOverride(QDateTime(today, QTime(15, 0), QTimeZone::utc()));
        // INSERT IGNORE leaves a service row that already has this key as it is, so the line works
        // whether or not the demo data brings one.
        exec("INSERT IGNORE INTO services (servcode, servname, catag, sn) VALUES (3, 'حجز فندقي', 1, 3)");
        // Agency 3 is madar, the customer of the hotel invoice in dollars further down; the column
        // is set to 1, which is nakheel's number.
        exec("UPDATE agencies SET LYDAgencyID = '1' WHERE agencyid = '3'");
        // The scratch tables are prepared here once, outside the probe. The cases that use them
        // then just empty and fill them; the claim and ticket cases make their own tables in their
        // prepare step.
        invoicing::scratchTable(ctx);
        invoicing::hotelLineTable(ctx);
        custody::ensureScratch(ctx);
        journal::ensureScratchTables(*company, journal::scratchNames(ctx.scratchSuffix));
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the database it was opened on. The clock override is
        // process-wide state, so it is cleared here to keep the fixed date from reaching other
        // test suites.
        delete company;
        delete db;
        vclock::clearOverride();
    }

    // Works by database name and not through ctx.connection. The text is read as UTF-8, which the
    // Arabic service name in the set-up needs.
    static void exec(const char* sql) { vtest::exec(db->name(), QString::fromUtf8(sql)); }
    // A row comes back as one string with its columns joined by a vertical bar, which is why the
    // paid refund case splits on that character.
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }
    // Every counter row as it stands, and the numbers each keeps ready.
    static QStringList counters()
    {
        // The four sources are flattened into tagged strings so that two snapshots can be compared
        // as plain lists. If a counter moves from 41 to 42, its string changes and the lists
        // differ; a number taken from the pool shows as a lower COUNT even when lastno stays.
        // UNION ALL promises no order, so ORDER BY 1 is what keeps two snapshots of unchanged
        // counters equal.
        return rows(QStringLiteral("SELECT CONCAT_WS('/', seq, scope, lastno) FROM numbercounter UNION ALL "
                                   "SELECT CONCAT_WS('/', 'pool', seq, scope, COUNT(*)) FROM numberpool "
                                   "GROUP BY seq, scope UNION ALL "
                                   "SELECT CONCAT('usn/', usn) FROM genusn UNION ALL "
                                   "SELECT CONCAT_WS('/', InvType, InvYr, InvNo) FROM invnoseq ORDER BY 1"));
    }

    // ---- documents the saves below need first

    static services::NewService sale(const Party& customer, const char* docno, const char* currency = "LYD")
    {
        // Builds a complete ticket sale without saving it. The customer and the document number
        // are what the cases vary; the rest is fixed, with a fare of 300 and taxes of 40.
        services::NewService n;
        // The accounts come from the company settings read in the set-up, so a sale built before
        // that would carry empty ones.
        n.settings.discountAccount = ctx.settings.allowediscountAccNo;
        n.settings.refundsCustomer = ctx.settings.GenRFAccNo;
        n.settings.refundsAccount = ctx.settings.GenRFAccNoGL;
        n.vendorCode = libyan.number;
        n.vendorAccount = libyan.account;
        n.customerNo = customer.number;
        n.customerName = customer.name;
        n.customerAccount = customer.account;
        n.serviceCode = 1;
        n.serviceName = QStringLiteral("تذاكر طيران");
        n.airTicket = true;
        // The carrier is the same 148 as the vendor number above and as the first three digits of
        // the document numbers the cases pass in, so the ticket, its carrier and its vendor agree.
        n.carrier = QStringLiteral("148");
        n.docno = QString::fromLatin1(docno);
        n.paxAge = QStringLiteral("ADT");
        n.paxName = QStringLiteral("PROBE/TEST MR");
        n.date = today;
        n.from = today.addDays(10);
        n.to = today.addDays(17);
        // The last three digits keep the references apart: 1489000000002 gives PRB002. Two sales
        // whose numbers end alike would share a reference.
        n.refno = QStringLiteral("PRB") + n.docno.right(3);
        n.staffSign = ctx.userSign;
        n.payType = 1;
        services::PricingInput& p = n.pricing;
        p.places = ctx.places;
        p.status = services::kSale;
        p.baseFare = amount("300");
        p.taxes = amount("40");
        // Purchase and sale use one currency, so the sale rate between them is one whatever the
        // currency is.
        p.purchaseCurrency = p.saleCurrency = QString::fromLatin1(currency);
        p.saleRate = Rate::one();
        // One chained assignment sets both rates to the local currency: 1 for LYD and 4.85 for
        // another currency. The calls below leave the currency at its default, LYD.
        p.purchaseRate = p.saleLocalRate = p.purchaseCurrency == QLatin1String("LYD") ? Rate::one() : *Rate::parse("4.85");
        // The whole tax of 40 is put in this one part, so the breakdown adds up to the total in
        // the pricing.
        n.taxes.yq = p.taxes;
        n.route = {QStringLiteral("TIP"), QStringLiteral("IST")};
        n.bookingClass = QStringLiteral("Y");
        n.flight = QStringLiteral("LN101");
        return n;
    }
    static qint64 sold(const Party& customer, const char* docno)
    {
        // EXPECT does not stop the case: after a refusal the message is recorded and the returned
        // usn is whatever the outcome holds, so the steps that follow may fail as well.
        const services::SaveOutcome r = services::saveNewService(ctx, sale(customer, docno));
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers.usn;
    }
    // The customer's services of today not yet on an invoice, chosen in the
    // cashier file for the invoice of `button`.
    static std::optional<invoicing::CashierInvoice> chosen(const Party& customer, invoicing::CashierButton button)
    {
        // The filter takes LYD sales of today that have no invoice yet, so the caller has to save
        // one with sold() first. Other such services of the customer are chosen along with it.
        invoicing::CashierFileFilter f;
        f.from = f.to = today;
        f.currency = QStringLiteral("LYD");
        f.which = invoicing::CashierWhich::Uninvoiced;
        f.custid = customer.number.toLongLong();
        f.statuses = {services::kSale};
        const QList<invoicing::CashierFileRow> list = invoicing::cashierRows(ctx, f);
        EXPECT_FALSE(list.isEmpty());
        invoicing::CashierInvoiceResult r = invoicing::prepareCashierInvoice(ctx, button, list, true);
        // Questions are answered with yes, and r is replaced by the outcome of the answer. The
        // limit of five keeps a question that comes back again and again from hanging the test; it
        // then ends as a failed expectation below.
        for (int asked = 0; r.asking() && asked < 5; ++asked)
            r = r.answer(true);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        // A refusal gives an empty optional rather than stopping the test, so a caller that wants
        // the sum has to check it first.
        return r.saved() ? std::optional(r.numbers) : std::nullopt;
    }
    static settlements::NoteInput note(settlements::NoteKind kind, settlements::NoteParty party, const Party& who,
                                       const char* value)
    {
        settlements::NoteInput n;
        n.kind = kind;
        n.party = party;
        // The number is a fixed text for the shown field and is not used to find the note again:
        // the settlement cases search by the number from nextNote, and the modification case by
        // the number the save returned.
        n.number = QStringLiteral("000001");
        n.partyNo = who.number;
        n.partyName = who.name;
        n.partyAccount = who.account;
        n.currency = QStringLiteral("LYD");
        n.date = today;
        n.amountText = QString::fromLatin1(value);
        n.statement = QStringLiteral("اشعار للتجربة");
        return n;
    }
    static void issued(const settlements::NoteInput& n)
    {
        // Success is an empty answer, as in the cases' own checks; otherwise the text of the
        // answer appears in the failure. Qt compares a null and an empty QString as equal, so
        // either counts as success.
        EXPECT_EQ(answered(settlements::issueNote(ctx, n)), QString());
    }
    // The keys of the rows of `table` with the document `docno` of kind
    // `code` (`codeColumn`).
    // `party`, when given, keeps the rows of that party alone ("agencyid =
    // 2"): a document number may stand on another party's rows too, and a
    // settlement takes one party's.
    static QList<ledger::SettlementLine> lines(const char* table, const char* codeColumn, int code,
                                               const QStringList& docnos, const QString& party = {})
    {
        // A number with no matching row adds nothing, and a number standing on several rows adds a
        // line for each of them. The result can therefore be shorter or longer than the list of
        // numbers passed in.
        QList<ledger::SettlementLine> out;
        // Table and column names cannot be bound as values, so they are put into the text; they
        // come from literals in the cases. The number and the party condition are filled in by one
        // arg call, so a percent sign in the first is not taken for a place marker of the second.
        for (const QString& d : docnos)
            for (const QString& sn : rows(QStringLiteral("SELECT sn FROM %1 WHERE %2 = %3 AND Docno = '%4'%5")
                                              .arg(QLatin1String(table), QLatin1String(codeColumn))
                                              .arg(code)
                                              .arg(d, party.isEmpty() ? QString() : QStringLiteral(" AND ") + party)))
                out << ledger::SettlementLine{sn.toLongLong(), d};
        return out;
    }
    static QString nextNote(settlements::NoteKind kind)
    {
        // Call this before the note is issued: it gives the number the next note of that kind will
        // take, and does not reserve it. Debit and credit notes have separate sequences, so a case
        // can read both numbers first and then issue both notes.
        return core::sixDigits(core::nextNumber(ctx, kind == settlements::NoteKind::Credit
                                                         ? core::NumberSequence::CreditNote
                                                         : core::NumberSequence::DebitNote));
    }

    // A template because receipts and payments are separate types that share these field names;
    // receipt() and payment() call it and then set what is particular to their type.
    template <class Voucher>
    static void fill(Voucher& n, vouchers::PartyKind kind, const Party& party, const QString& box)
    {
        n.kind = kind;
        n.date = today;
        n.cashAccount = box;
        n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
        n.partyCode = party.number;
        n.partyName = party.name;
        n.partyAccount = party.account;
        // Box and account are both in LYD at a rate of 1, so 25 is both the amount and its
        // equivalent. The text field must say the same, since the forms' inputs carry the amount
        // as text and as a value.
        n.amount = n.equivalent = Amount::fromInt(25);
        n.amountText = QStringLiteral("25");
        n.rate = Rate::one();
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("دفعة للتجربة");
    }

    // The builder's scratch holding one typed line.
    static void manualLine(const char* docno, int value)
    {
        // Emptying first makes the invoice consist of this one line. Without it, a line left in
        // the scratch by an earlier case would be added to the next document.
        invoicing::emptyScratch(ctx);
        invoicing::ManualLine l;
        l.xdate = today;
        l.srvcode = 1;
        l.docno = QString::fromLatin1(docno);
        l.paxname = QStringLiteral("PROBE/TEST");
        l.amount = Amount::fromInt(value);
        EXPECT_EQ(answered(invoicing::addManualLine(ctx, l)), QString());
    }
    static invoicing::BuilderInvoice builder(const QString& currency)
    {
        // Carries the header alone. The lines are not passed in; they are the ones manualLine put
        // in the scratch, so that has to run before the save.
        invoicing::BuilderInvoice inv;
        inv.xdate = today;
        inv.custNo = waha.number;
        inv.custname = waha.name;
        inv.xcurr = currency;
        inv.shownNumber = QStringLiteral("000001");
        return inv;
    }
    static vouchers::NewReceipt receipt()
    {
        // A receipt of 25 LYD from nakheel into mainBox. The proposed number is the same text on
        // each call, so a case finds the saved receipt by the number in the outcome.
        vouchers::NewReceipt n;
        fill(n, vouchers::PartyKind::Customer, nakheel, mainBox);
        n.dueDate = today;
        n.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        n.proposedNo = QStringLiteral("000001");
        n.payer = QStringLiteral("سالم علي");
        return n;
    }
    static vouchers::NewPayment payment(vouchers::PartyKind kind, const Party& party)
    {
        // The party decides which ledger the payment touches, so kind and party must fit together:
        // libyan as a vendor, or an account of the chart with PartyKind::Other.
        vouchers::NewPayment n;
        fill(n, kind, party, mainBox);
        n.proposedNo = QStringLiteral("000001");
        n.payee = QStringLiteral("محمد خليفة");
        return n;
    }
    // The rows of the document of serial `seqsn` in `tables` made as a
    // document saved before serials existed keeps them.
    static void withoutSerial(qint64 seqsn, std::initializer_list<const char*> tables)
    {
        // The caller names the tables in which the document has rows. A listed table without rows
        // of this serial is left as it is, but a forgotten one would keep the serial and leave the
        // document half old and half new.
        for (const char* t : tables)
            vtest::exec(db->name(), QStringLiteral("UPDATE %1 SET seqsn = 0 WHERE seqsn = %2").arg(QLatin1String(t)).arg(seqsn));
    }
    // A receipt saved now and loaded for modification.
    static vouchers::LoadedReceipt savedReceipt(bool olderThanSerials = false)
    {
        // Runs in the prepare step: save, take the serial away if asked, then load, so the probe
        // later sees nothing but the modification.
        const vouchers::ReceiptResult r = vouchers::saveReceipt(ctx, receipt());
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        // This comes between the save and the load on purpose. Loaded first, the copy handed to
        // modifyReceipt would still carry the serial that the rows no longer have.
        if (olderThanSerials)
            withoutSerial(r.numbers.seqsn, {"receipt", "details", "agentmove", "invmovement"});
        // A receipt is looked up by office, currency, box and number together, so the key must
        // repeat the box that receipt() used.
        const auto l = vouchers::loadReceipt(ctx, vouchers::ReceiptKey{ctx.officeId, QStringLiteral("LYD"), mainBox,
                                                                       r.numbers.receiptNo});
        EXPECT_TRUE(l.saved()) << l.message.toStdString();
        return l.numbers;
    }
    static vouchers::LoadedPayment savedPayment(vouchers::PartyKind kind, const Party& party,
                                                bool olderThanSerials = false)
    {
        // The counterpart of savedReceipt for payments, with the same order of steps. The
        // payment's number comes back as returnNo, and vendorstatment takes the place of
        // invmovement among the tables that lose the serial.
        const vouchers::PaymentResult r = vouchers::savePayment(ctx, payment(kind, party));
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        if (olderThanSerials)
            withoutSerial(r.numbers.seqsn, {"paidout", "details", "vendorstatment", "agentmove"});
        const auto l = vouchers::loadPayment(ctx, vouchers::PaymentKey{ctx.officeId, QStringLiteral("LYD"), mainBox,
                                                                       r.numbers.returnNo});
        EXPECT_TRUE(l.saved()) << l.message.toStdString();
        return l.numbers;
    }

    static journal::LineInput journalLine(journal::Side side, const QString& account, const char* value,
                                          const QDate& date)
    {
        // A line in LYD at a rate of 1, so its amount and its local value are the same. The value
        // must parse with the company's number of decimals, because the result is dereferenced
        // unchecked.
        journal::LineInput l;
        l.side = side;
        l.date = date;
        l.accno = account;
        l.xcurr = QStringLiteral("LYD");
        l.rate = Rate::one();
        l.amount = l.local = *Amount::parse(QString::fromLatin1(value), ctx.places);
        l.docno = QStringLiteral("J1");
        l.costcenter = 1;
        return l;
    }
    static journal::Posting entryOn(const QDate& date)
    {
        journal::Posting p;
        p.date = date;
        p.explanation = QStringLiteral("قيد للتجربة");
        return p;
    }
    // A manual entry on `date` of `value`, saved; its key.
    static ledger::EntryKey entry(const QDate& date, const char* value)
    {
        // One debit and one credit of the same value keep the entry balanced. The scratch is not
        // cleared here, so it has to be empty when this is called; lines left in it would become
        // part of the entry.
        const journal::Scratch s = journal::scratchNames(ctx.scratchSuffix);
        journal::addLine(ctx, s.lines, journalLine(journal::Side::Debit, waha.account, value, date));
        journal::addLine(ctx, s.lines, journalLine(journal::Side::Credit, libyan.account, value, date));
        const journal::Outcome r = journal::saveNewEntry(ctx, s.lines, entryOn(date));
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers.key;
    }
    // The entry `key` loaded for modification with a new amount, saved.
    static QString modifiedEntry(const ledger::EntryKey& key, const QDate& date)
    {
        // The modify scratch is separate from the one for new entries. The loaded lines are
        // cleared and replaced by a balanced pair of 77, so the entry changes its amount but keeps
        // its key and its date.
        const journal::Scratch s = journal::scratchNames(ctx.scratchSuffix);
        journal::loadEntry(ctx, s.modify, key);
        journal::clearLines(ctx, s.modify);
        journal::addLine(ctx, s.modify, journalLine(journal::Side::Debit, waha.account, "77", date),
                         QStringLiteral("LYD"));
        journal::addLine(ctx, s.modify, journalLine(journal::Side::Credit, libyan.account, "77", date),
                         QStringLiteral("LYD"));
        // This helper is called from the save itself, so the loading and the line changes above
        // run while the probe is active, not just the final save.
        return answered(journal::saveModifiedEntry(ctx, s.modify, key, entryOn(date)));
    }

    static openbal::Input opening(openbal::Party party, const QString& number, const char* currency)
    {
        openbal::Input in;
        in.party = party;
        in.partyNo = number;
        in.date = today;
        in.xcurr = QString::fromLatin1(currency);
        // The rate must follow the currency: 100 in USD at 4.85 is worth 485 in LYD, while 100 in
        // LYD stays 100.
        in.rate = in.xcurr == QLatin1String("LYD") ? Rate::one() : *Rate::parse("4.85");
        in.amountText = QStringLiteral("100");
        in.side = ledger::Side::Debit;
        in.description = QStringLiteral("رصيد افتتاحي");
        // The other side of the opening goes to the offset account, which is asked of the
        // company's books at the time of the call, so the set-up must have run.
        in.offsetAccno = openbal::offsetAccount(ctx);
        return in;
    }

    // Static members, because SetUpTestSuite is static and because the cases' lambdas capture
    // nothing of the fixture: they reach the context and the helpers without a this pointer.
    static TempDatabase* db;
    static vdb::Connection* company;
    static core::Context ctx;
};

TempDatabase* CounterProbeTest::db = nullptr;
vdb::Connection* CounterProbeTest::company = nullptr;
core::Context CounterProbeTest::ctx;

// Works through a table of cases in two stages: prepare writes the documents a save builds on and
// returns the save as a closure, and the loop at the end runs that closure under the probe. Adding
// a save means adding a row, with its preparation kept out of the returned closure.
TEST_F(CounterProbeTest, NoSaveHoldsACounterRowBeforeItsLastStatement)
{
    using settlements::NoteKind;
    using settlements::NoteParty;
    using Save = std::function<QString()>;
    // The closure outlives the prepare call that made it, so it captures the keys and loaded
    // documents by value; a reference to a local of prepare would dangle by the time the loop
    // calls it.
    struct Case {
        const char* name;
        // Writes what the save needs (outside the probe) and gives the save.
        std::function<Save()> prepare;
        // It takes a new number (a modified entry that keeps its own takes
        // none, but still asks its month's counter in its last statement).
        bool draws = true;
    };
    // The rows run from top to bottom on the same books, and some build on earlier ones: the moved
    // customer opening needs the first one, and the claim of invoices avoids the ticket claimed
    // just before. Reordering or removing a row can change what a later one finds.
    const Case cases[] = {
        {"receipt", [] { return [] { return answered(vouchers::saveReceipt(ctx, receipt())); }; }},
        {"payment",
         [] { return [] { return answered(vouchers::savePayment(ctx, payment(vouchers::PartyKind::Vendor, libyan))); }; }},
        {"service", [] { return [] { return answered(services::saveNewService(ctx, sale(waha, "1489000000001"))); }; }},
        {"service moved to another month",
         [] {
             // Sold today, in June, and moved to 1 April inside the save. The loading is part of
             // the closure, so it is probed too.
             const qint64 usn = sold(waha, "1489000000002");
             return [usn] {
                 // A service that cannot be loaded makes the closure return a text, and since
                 // success is an empty answer the case fails with that text.
                 std::optional<services::LoadedService> loaded = services::loadService(ctx, usn);
                 if (!loaded)
                     return QStringLiteral("not loaded");
                 // The sale is built here merely for its settings, which hold the company's
                 // accounts; the empty document number plays no part. They are set before the
                 // fields are copied, so the loaded service and the changed fields carry the same
                 // ones.
                 loaded->fields.settings = sale(waha, "").settings;
                 services::ServiceFields f = loaded->fields;
                 f.date = today.addMonths(-2);
                 return answered(services::saveModification(ctx, *loaded, f));
             };
         }},
        {"credit invoice",
         [] {
             // A fresh sale makes sure there is a service without an invoice. Choosing it leaves
             // it ready for the save, which is why the invoice below has a header but no lines.
             sold(waha, "1489000000003");
             chosen(waha, invoicing::CashierButton::Credit);
             return [] {
                 invoicing::CreditInvoice inv;
                 inv.custid = waha.number.toInt();
                 inv.custname = waha.name;
                 inv.custAccount = waha.account;
                 inv.addressee = QStringLiteral("السيد المدير المالي");
                 inv.remarks = QStringLiteral("فاتورة للتجربة");
                 inv.currency = ctx.localCurrency;
                 inv.rate = Rate::one();
                 // With both percentages at zero, neither a service charge nor a discount changes
                 // the sum of the chosen services.
                 inv.servicesPercent = inv.discountPercent = Amount::fromInt(0);
                 return answered(invoicing::saveCreditInvoice(ctx, inv));
             };
         }},
        {"cash sale",
         [] {
             sold(nakheel, "1489000000004");
             const std::optional<invoicing::CashierInvoice> picked = chosen(nakheel, invoicing::CashierButton::Cash);
             // The sum is taken from the chosen services and not written as the ticket's 340,
             // because other uninvoiced sales of the customer today would be included. If the
             // choice failed, a default amount is used and the failure is already recorded.
             const Amount sum = picked ? picked->sum : Amount();
             return [sum] {
                 invoicing::CashSale s;
                 s.date = today;
                 s.cashAccount = mainBox;
                 s.proposedReceiptNo = QStringLiteral("000001");
                 s.cashAccountName = QStringLiteral("الخزينة");
                 s.custid = nakheel.number.toInt();
                 s.custname = nakheel.name;
                 s.custAccount = nakheel.account;
                 s.payer = QStringLiteral("سالم علي");
                 // Amount, equivalent and amount to be paid are the same, so the receipt covers
                 // the invoice in full with no remainder.
                 s.amount = s.equivalent = s.toBePaid = sum;
                 s.amountText = sum.toString();
                 s.paymentType = 0;
                 s.paymentName = QStringLiteral("نقدا");
                 s.statement = QStringLiteral("سداد قيمة تذكرة");
                 s.currency = ctx.localCurrency;
                 s.rate = Rate::one();
                 return answered(invoicing::saveCashSale(ctx, s));
             };
         }},
        {"invoice builder",
         [] {
             manualLine("B-1", 90);
             return [] { return answered(invoicing::saveBuilderInvoice(ctx, builder(QStringLiteral("LYD")))); };
         }},
        {"proforma",
         [] {
             // A line with its own document number and value, put in after the scratch has been
             // emptied, so nothing of the invoice in the row above gets into the proforma. No
             // currency is given here, unlike for the invoice.
             manualLine("P-1", 60);
             return [] { return answered(invoicing::saveProforma(ctx, builder(QString()))); };
         }},
        {"hotel invoice",
         [] {
             // Hotel lines have a scratch of their own, apart from the builder's, so they are
             // emptied and filled through their own functions.
             invoicing::emptyHotelLines(ctx);
             invoicing::HotelTypedLine l;
             l.srvcode = invoicing::kHotelService;
             l.docno = QStringLiteral("H-1");
             l.paxname = QStringLiteral("PROBE/TEST");
             l.description = QStringLiteral("Hotel Roma");
             l.amount = Amount::fromInt(200);
             EXPECT_EQ(answered(invoicing::addHotelLine(ctx, l)), QString());
             return [] {
                 invoicing::HotelInvoice inv;
                 inv.xdate = today;
                 inv.custNo = madar.number;
                 inv.custname = madar.name;
                 inv.company = QStringLiteral("Mr X");
                 inv.xcurr = QStringLiteral("USD");
                 inv.rate = QStringLiteral("4.85");
                 inv.servicesPercent = QStringLiteral("10");
                 inv.discountPercent = QStringLiteral("0");
                 inv.shownNumber = QStringLiteral("000001");
                 // The ids are read back from the scratch because the line's id is not known when
                 // it is typed. The invoice takes the lines named here, so without this loop it
                 // would name none.
                 for (const invoicing::HotelLine& h : invoicing::readHotelLines(ctx))
                     inv.lineIds << h.id;
                 return answered(invoicing::saveHotelInvoice(ctx, inv));
             };
         }},
        {"customer debit note",
         [] {
             // The closure builds the note and issues it under the probe; in the settlement cases
             // the same kind of note is merely preparation.
             return [] { return answered(settlements::issueNote(ctx, note(NoteKind::Debit, NoteParty::Customer, waha, "15"))); };
         }},
        {"vendor credit note",
         [] {
             return [] { return answered(settlements::issueNote(ctx, note(NoteKind::Credit, NoteParty::Vendor, qatar, "15"))); };
         }},
        {"cash-box credit note",
         [] {
             // A cash box is not a customer or vendor with a number, so a Party is made up on the
             // spot with the box's account as both its number and its account.
             return [] {
                 return answered(settlements::issueNote(
                     ctx, note(NoteKind::Credit, NoteParty::CashBox, Party{dollarBox, QStringLiteral("خزينة"), dollarBox},
                               "15")));
             };
         }},
        {"customer settlement",
         [] {
             // The two numbers are read before the notes exist and handed to the closure, which
             // uses them to find the rows to settle. Read after the notes were issued, they would
             // point at the next, unused numbers.
             const QString debit = nextNote(NoteKind::Debit), credit = nextNote(NoteKind::Credit);
             // Equal values of 33 on both sides leave nothing over: 33 - 33 = 0, so this
             // settlement has no difference to carry.
             issued(note(NoteKind::Debit, NoteParty::Customer, nakheel, "33"));
             issued(note(NoteKind::Credit, NoteParty::Customer, nakheel, "33"));
             return [debit, credit] {
                 ledger::SettleRequest r;
                 r.book = ledger::SettlementBook::Customer;
                 // The condition limits the rows to nakheel's, because the same document number
                 // can stand on another party's rows in agentmove.
                 const QString own = QStringLiteral("agentid = ") + nakheel.number;
                 r.lines = lines("agentmove", "srvcode", 15, {debit}, own) +
                           lines("agentmove", "srvcode", 14, {credit}, own);
                 // The value columns come from the same ledger definition the statements use,
                 // given as credit first and debit second. The order matters, as a swap would turn
                 // the sign of the settled sum.
                 const statements::LineValue& v = statements::customerLedger().local;
                 r.value = {v.credit, v.debit};
                 r.partyNo = nakheel.number;
                 r.partyName = nakheel.name;
                 return answered(ledger::settle(ctx, r));
             };
         }},
        {"invoice-ledger settlement carrying its difference",
         [] {
             const QString debit = nextNote(NoteKind::Debit), credit = nextNote(NoteKind::Credit);
             // 50 against 20 leaves a difference of 30, which is what this case needs: with equal
             // notes there would be nothing to carry forward.
             issued(note(NoteKind::Debit, NoteParty::Customer, waha, "50"));
             issued(note(NoteKind::Credit, NoteParty::Customer, waha, "20"));
             return [debit, credit] {
                 ledger::CarryRequest c;
                 c.settlement.book = ledger::SettlementBook::Invoice;
                 const QString own = QStringLiteral("agencyid = ") + waha.number;
                 // In invmovement the debit note is found under optype 2, while agentmove has it
                 // under srvcode 15 in the case above; the credit note is 14 in both. The codes
                 // belong to the table and cannot be copied from one book to another.
                 c.settlement.lines = lines("invmovement", "optype", 2, {debit}, own) +
                                      lines("invmovement", "optype", 14, {credit}, own);
                 c.settlement.value = statements::invoiceSettlementValue();
                 c.settlement.partyNo = waha.number;
                 c.settlement.partyName = waha.name;
                 // Carrying a difference needs more than a plain settlement: the date and the
                 // account for the amount left over, next to the settlement request itself.
                 c.date = today;
                 c.account = waha.account;
                 return answered(ledger::carryDifference(ctx, c));
             };
         }},
        {"vendor settlement",
         [] {
             const QString debit = nextNote(NoteKind::Debit), credit = nextNote(NoteKind::Credit);
             issued(note(NoteKind::Debit, NoteParty::Vendor, libyan, "40"));
             issued(note(NoteKind::Credit, NoteParty::Vendor, libyan, "40"));
             return [debit, credit] {
                 ledger::SettleRequest r;
                 r.book = ledger::SettlementBook::Vendor;
                 // In vendorstatment the kind of document is in srvstype. The notes are matched by
                 // kind and number with no condition on the party, unlike in the two settlements
                 // above.
                 r.lines = lines("vendorstatment", "srvstype", 15, {debit}) +
                           lines("vendorstatment", "srvstype", 14, {credit});
                 const statements::LineValue& v = statements::vendorLedger().local;
                 r.value = {v.credit, v.debit};
                 r.partyNo = libyan.number;
                 r.partyName = libyan.name;
                 return answered(ledger::settle(ctx, r));
             };
         }},
        {"bank fee",
         [] {
             return [] {
                 cash::NewBankFee f;
                 // The fee of 5 is charged to waha and taken through the bank account; the amount
                 // to add is zero. Both are passed as text, as a form would give them.
                 f.chargedCode = waha.number;
                 f.chargedAccount = waha.account;
                 f.bankAccount = bank;
                 f.date = today;
                 f.currency = ctx.localCurrency;
                 f.feeText = QStringLiteral("5");
                 f.addedText = QStringLiteral("0");
                 f.bankName = QStringLiteral("مصرف الجمهورية");
                 f.chequeNo = QStringLiteral("C-9");
                 f.description = QStringLiteral("عمولة للتجربة");
                 return answered(cash::saveBankFee(ctx, f));
             };
         }},
        {"custody settlement",
         [] {
             // The scratch is emptied first so that the settlement holds this one line of 12,
             // whose text and value must agree.
             custody::clearLines(ctx);
             custody::LineInput in;
             in.custodyAccount = custodyAccount;
             in.custodyAccountName = QStringLiteral("عهدة المكتب الرئيسي");
             in.date = today;
             in.amountText = QStringLiteral("12");
             in.amount = Amount::fromInt(12);
             in.currency = ctx.localCurrency;
             in.rate = Rate::one();
             in.account = expenses;
             in.accountName = QStringLiteral("مصروفات المكتب");
             in.description = QStringLiteral("قرطاسية");
             in.docno = QStringLiteral("F-9");
             EXPECT_EQ(answered(custody::addLine(ctx, in)), QString());
             // The lines are read from the scratch when the save runs, so the closure needs no
             // captured copy, and the reading happens under the probe.
             return [] { return answered(custody::saveSettlement(ctx, {today, custody::lines(ctx)})); };
         }},
        {"customer's first opening", [] { return [] { return answered(openbal::save(ctx, opening(openbal::Party::Customer, waha.number, "USD"))); }; }},
        {"vendor's first opening", [] { return [] { return answered(openbal::save(ctx, opening(openbal::Party::Vendor, qatar.number, "LYD"))); }; }},
        {"account's first opening", [] { return [] { return answered(openbal::save(ctx, opening(openbal::Party::Other, dollarBox, "USD"))); }; }},
        {"customer's opening moved to another month",
         [] {
             // Same customer and same currency as the first opening of waha above, dated 1 May
             // instead of 1 June. It has to run after that row, otherwise it would be another
             // first opening and not a move.
             return [] {
                 openbal::Input in = opening(openbal::Party::Customer, waha.number, "USD");
                 in.date = today.addMonths(-1);
                 return answered(openbal::save(ctx, in));
             };
         }},
        {"customer's opening saved before serials, saved again",
         [] {
             // madar has no LYD opening from the rows above, so the first save here creates it and
             // the closure saves it again.
             const openbal::Input in = opening(openbal::Party::Customer, madar.number, "LYD");
             EXPECT_EQ(answered(openbal::save(ctx, in)), QString());
             // The serial is looked up in the books because only the answer of the save was kept.
             // If no row were found, the text would convert to 0 and withoutSerial would change
             // nothing.
             const QString seqsn = rows(QStringLiteral("SELECT seqsn FROM agentmove WHERE agentid = %1 AND srvcode = %2 "
                                                       "AND xcurr = 'LYD'")
                                            .arg(madar.number)
                                            .arg(openbal::kOpeningCode))
                                       .value(0);
             withoutSerial(seqsn.toLongLong(), {"agentmove", "details"});
             // The date stays the same and the amount goes from 100 to 120, so the new number
             // asked for here comes from the missing serial and not from a change of month.
             return [in] {
                 openbal::Input again = in;
                 again.amountText = QStringLiteral("120");
                 return answered(openbal::save(ctx, again));
             };
         }},
        {"account's opening saved before serials, moved to another month",
         [] {
             const openbal::Input in = opening(openbal::Party::Other, bank, "LYD");
             EXPECT_EQ(answered(openbal::save(ctx, in)), QString());
             // The opening of an account that is neither customer nor vendor is looked up in
             // receipt, by its account in fracc, where the customer's was in agentmove. The tables
             // that lose the serial differ accordingly.
             const QString seqsn =
                 rows(QStringLiteral("SELECT seqsn FROM receipt WHERE fracc = '%1' AND srvcode = %2 AND xcurr = 'LYD'")
                          .arg(bank)
                          .arg(openbal::kOpeningCode))
                     .value(0);
             withoutSerial(seqsn.toLongLong(), {"receipt", "details"});
             // Two reasons for a new number meet here: the rows have no serial, and the date moves
             // from June to May.
             return [in] {
                 openbal::Input again = in;
                 again.date = today.addMonths(-1);
                 return answered(openbal::save(ctx, again));
             };
         }},
        {"journal entry",
         [] {
             // The scratch is cleared before the two lines go in, so the entry is a balanced 10
             // against 10 even if something was left there. Only the save itself is probed.
             const journal::Scratch s = journal::scratchNames(ctx.scratchSuffix);
             journal::clearLines(ctx, s.lines);
             journal::addLine(ctx, s.lines, journalLine(journal::Side::Debit, waha.account, "10", today));
             journal::addLine(ctx, s.lines, journalLine(journal::Side::Credit, libyan.account, "10", today));
             return [s] { return answered(journal::saveNewEntry(ctx, s.lines, entryOn(today))); };
         }},
        {"journal entry modified, the last of its month",
         [] {
             // The entry is the latest saved in June when it is modified, so it can keep its
             // number. That is why this row is marked as drawing none; another June entry saved in
             // between would change that.
             const ledger::EntryKey key = entry(today.addDays(1), "20");
             return [key] { return modifiedEntry(key, today.addDays(1)); };
         },
         false},
        {"journal entry modified, not the last of its month",
         [] {
             // The second entry of the same day is there to follow the first, so the modified one
             // is no longer the last of June and takes a new number. Its key is not needed.
             const ledger::EntryKey key = entry(today.addDays(2), "30");
             entry(today.addDays(2), "40");
             return [key] { return modifiedEntry(key, today.addDays(2)); };
         }},
        {"receipt moved to another box",
         [] {
             const vouchers::LoadedReceipt l = savedReceipt();
             return [l] {
                 // The changes start from a copy of what was loaded, so the box is the one
                 // difference the modification finds. Starting from a new receipt could bring in
                 // other changes and hide which of them drew the number.
                 vouchers::ReceiptBoxes now = l.shown;
                 now.voucher.cashAccount = bank;
                 now.voucher.cashAccountName = QStringLiteral("مصرف الجمهورية");
                 return answered(vouchers::modifyReceipt(ctx, l, now));
             };
         }},
        {"receipt moved to another month",
         [] {
             const vouchers::LoadedReceipt l = savedReceipt();
             return [l] {
                 vouchers::ReceiptBoxes now = l.shown;
                 // The due date moves together with the date, so both stand on 1 May and the
                 // receipt is not dated apart from its due date.
                 now.voucher.date = now.voucher.dueDate = today.addMonths(-1);
                 return answered(vouchers::modifyReceipt(ctx, l, now));
             };
         }},
        {"receipt saved before serials",
         [] {
             const vouchers::LoadedReceipt l = savedReceipt(true);
             return [l] {
                 vouchers::ReceiptBoxes now = l.shown;
                 // Box and month stay as they were and the amount goes from 25 to 30, so the
                 // number drawn here is due to the missing serial. Both values and both texts are
                 // set, to keep the boxes consistent.
                 now.voucher.amount = now.voucher.equivalent = Amount::fromInt(30);
                 now.voucher.amountText = now.equivalentText = QStringLiteral("30");
                 return answered(vouchers::modifyReceipt(ctx, l, now));
             };
         }},
        {"custody payment moved to another box",
         [] {
             // The custody account is paid as PartyKind::Other, with the account number serving as
             // the party's code as well. The payment starts in mainBox and the closure moves it to
             // the bank.
             const vouchers::LoadedPayment l = savedPayment(
                 vouchers::PartyKind::Other, Party{custodyAccount, QStringLiteral("عهدة المكتب الرئيسي"), custodyAccount});
             return [l] {
                 vouchers::PaymentBoxes now = l.shown;
                 now.cashAccount = bank;
                 now.cashAccountName = QStringLiteral("مصرف الجمهورية");
                 return answered(vouchers::modifyPayment(ctx, l, now));
             };
         }},
        {"payment saved before serials",
         [] {
             // Saved for a vendor, stripped of its serial and then loaded, so the change from 25
             // to 30 below is applied to a payment that has none.
             const vouchers::LoadedPayment l = savedPayment(vouchers::PartyKind::Vendor, libyan, true);
             return [l] {
                 vouchers::PaymentBoxes now = l.shown;
                 now.amount = now.equivalent = Amount::fromInt(30);
                 now.amountText = now.equivalentText = QStringLiteral("30");
                 return answered(vouchers::modifyPayment(ctx, l, now));
             };
         }},
        {"claim of services",
         [] {
             claims::ensureServiceClaimTable(ctx);
             claims::clearServiceClaim(ctx);
             // Takes the first line of waha's ledger between 1 April and today that has a row
             // number and is not yet claimed. After that the claim is no longer empty, so the
             // condition lets no further line in.
             for (const claims::LedgerLine& l :
                  claims::customerLedgerLines(ctx, waha.number.toLongLong(), today.addMonths(-2), today))
                 if (!l.requested && l.sn > 0 && claims::serviceClaimLines(ctx).isEmpty()) {
                     EXPECT_EQ(answered(claims::addClaimLine(ctx, l)), QString());
                 }
             // If the ledger offered no suitable line, this reports it here, which is clearer than
             // a refused empty claim later on.
             EXPECT_FALSE(claims::serviceClaimLines(ctx).isEmpty());
             return [] {
                 claims::ClaimHeader h;
                 h.date = today;
                 h.customer = waha.number.toLongLong();
                 h.remarks = QStringLiteral("مطالبة للتجربة");
                 return answered(claims::saveServiceClaim(ctx, h));
             };
         }},
        {"claim of invoices",
         [] {
             claims::ensureInvoiceClaimTable(ctx);
             claims::clearInvoiceClaim(ctx);
             // Zero means that no invoice has been picked yet. The same variable stops the search:
             // once it holds a customer, the remaining invoices of the loop are passed over.
             qint64 customer = 0;
             // Three customers are tried in turn because the claim of services has already taken a
             // ticket of waha's, and an invoice containing it will not do. One invoice is enough,
             // and the claim is made out to its customer.
             for (const Party& p : {waha, madar, nakheel})
                 for (const claims::InvoiceRow& i :
                      claims::customerInvoices(ctx, p.number.toLongLong(), today.addMonths(-2), today))
                     // An invoice none of whose tickets a claim of services
                     // holds (the row above claims one): a ticket is claimed once.
                     if (!i.requested && customer == 0 &&
                         rows(QStringLiteral("SELECT 1 FROM invdetails d JOIN agentmove a ON a.usn = d.usn "
                                             "WHERE d.invno = %1 AND d.status <> 0 AND a.requested <> 0")
                                  .arg(i.invno))
                             .isEmpty()) {
                         EXPECT_EQ(answered(claims::addInvoiceToClaim(ctx, i)), QString());
                         customer = i.customer;
                     }
             EXPECT_NE(customer, 0);
             // The customer is captured by value, as it is known just at the end of the search;
             // the claim's header must name the same customer as the invoice added to it.
             return [customer] {
                 claims::InvoiceClaimHeader h;
                 h.date = today;
                 h.customer = customer;
                 h.remarks = QStringLiteral("مطالبة للتجربة");
                 return answered(claims::saveInvoiceClaim(ctx, h));
             };
         }},
        {"ticket request",
         [] {
             // The table is made sure of first and then emptied, so the request consists of the
             // one line added below. Emptying a table that does not exist yet would fail.
             tickets::ensureRequestScratch(ctx);
             tickets::clearRequestLines(ctx);
             tickets::RequestLineInput in;
             in.date = today;
             in.vendorAccount = libyan.account;
             in.carrierNo = QStringLiteral("148");
             in.pnr = QStringLiteral("PRB001");
             in.customerNo = nakheel.number;
             in.customerAccount = nakheel.account;
             in.paxName = QStringLiteral("PROBE/TEST MR");
             // Three stops describe two flights, out from TIP to IST and back again.
             in.route = {QStringLiteral("TIP"), QStringLiteral("IST"), QStringLiteral("TIP")};
             EXPECT_EQ(answered(tickets::addRequestLine(ctx, in)), QString());
             // The save takes nothing but the context, so what it writes is the line left in the
             // scratch by the steps above.
             return [] { return answered(tickets::saveRequest(ctx)); };
         }},
        {"refund request",
         [] {
             // The same preparation as for a ticket request, with the refunds' own scratch: the
             // ticket is typed there, and the header follows in the closure.
             tickets::ensureRefundScratch(ctx);
             tickets::clearRefundTickets(ctx);
             tickets::RfTicketInput in;
             in.airlineNo = QStringLiteral("148");
             in.ticketNo = QStringLiteral("2100000199");
             in.paxName = QStringLiteral("PROBE/TEST MR");
             in.issueDate = today.addDays(-5);
             in.route = QStringLiteral("TIP-IST-TIP");
             in.pnr = QStringLiteral("PRB199");
             EXPECT_EQ(answered(tickets::addRefundTicket(ctx, in)), QString());
             return [] {
                 tickets::RfRequestHeader h;
                 h.customerNo = nakheel.number;
                 h.shownNumber = QStringLiteral("000001");
                 h.date = today;
                 h.name = QStringLiteral("سالم علي");
                 h.method = 1;
                 return answered(tickets::saveRefundRequest(ctx, h));
             };
         }},
        {"refund approval",
         [] {
             // No request is made here: the case relies on the seeding having left a refund
             // pending between 1 April and today.
             tickets::ApprovalFilter f;
             f.from = today.addMonths(-2);
             f.to = today;
             f.currency = QStringLiteral("LYD");
             f.view = tickets::ApprovalView::Pending;
             const QList<tickets::RefundApprovalRow> pending = tickets::approvalRows(ctx, f);
             EXPECT_FALSE(pending.isEmpty());
             // value(0) gives a default row when the list is empty instead of reading past its
             // end; the expectation above has then already recorded the failure.
             const tickets::RefundApprovalRow row = pending.value(0);
             return [row] { return answered(tickets::approveRefund(ctx, row, Amount::fromInt(2), {})); };
         }},
        {"paid refund",
         [] {
             // Takes the first approved refund of the last two months. The row before approves
             // one, so the two belong in this order.
             tickets::ApprovalFilter f;
             f.from = today.addMonths(-2);
             f.to = today;
             f.currency = QStringLiteral("LYD");
             f.view = tickets::ApprovalView::Approved;
             const tickets::RefundApprovalRow row = tickets::approvalRows(ctx, f).value(0);
             // The absolute value makes the sum to pay positive whichever sign the ledger row
             // carries.
             const Amount owed = row.credit.abs();
             // The scratch table is made and emptied so that the payment covers this one refund.
             // The PaidRefund built in the closure names no ticket, so the link to the refund has
             // to come from the scratch row added below.
             invoicing::refundTable(ctx);
             vtest::exec(db->name(), QStringLiteral("DELETE FROM `%1`").arg(ctx.tempurProforma));
             core::AddTempurProforma(ctx, QDateTime(today, QTime(9, 0)), 1, 0, int(row.agentId), row.agency, row.docno,
                                     owed, ctx.userSign, QStringLiteral("ترجيع تذكرة"), row.paxname, row.docno, 0,
                                     QStringLiteral("LYD"), Rate::one(), owed, int(row.sn), row.airlineId,
                                     QString::number(row.usn));
             // The query returns one string such as number|name|account, which is split into three
             // parts. No row, or a bar inside the name, would give another count and fail the
             // check that follows.
             const QStringList agency =
                 rows(QStringLiteral("SELECT AgencyID, Agency, GenAccNo FROM agencies WHERE AgencyID = '%1'")
                          .arg(row.agentId))
                     .value(0)
                     .split(QLatin1Char('|'));
             EXPECT_EQ(agency.size(), 3) << row.agentId;
             const Party party{agency.value(0), agency.value(1), agency.value(2)};
             // The proposed number is read from the counter of this box, which is scoped by
             // office, currency and cash account, so the scope must match the currency and the box
             // set in the closure. Reading it here keeps it outside the probe.
             const QString proposed = core::sixDigits(core::nextNumber(
                 ctx, core::NumberSequence::Paidout, core::NumberScope::cashAccount(ctx.officeId, QStringLiteral("LYD"), mainBox)));
             return [owed, party, proposed] {
                 invoicing::PaidRefund r;
                 r.road = invoicing::SettlementRoad::Cash;
                 r.proposedNo = proposed;
                 r.cashAccount = mainBox;
                 r.cashAccountName = QStringLiteral("الخزينة الرئيسية");
                 r.partyId = party.number.toInt();
                 r.partyName = party.name;
                 r.partyAccount = party.account;
                 r.payee = QStringLiteral("سالم علي");
                 r.amountText = owed.toString();
                 r.amount = r.toBePaid = owed;
                 r.paymentType = 0;
                 r.paymentName = QStringLiteral("نقدا");
                 r.statement = QStringLiteral("سداد قيمة تذكرة");
                 r.currency = QStringLiteral("LYD");
                 r.rate = Rate::one();
                 return answered(invoicing::savePaidRefund(ctx, r));
             };
         }},
        {"customer note saved before serials, modified",
         [] {
             const settlements::NoteInput in = note(NoteKind::Debit, NoteParty::Customer, waha, "18");
             // The whole outcome is kept here instead of using the helper of the same name,
             // because the serial and the number of the note are both needed afterwards.
             const auto issued = settlements::issueNote(ctx, in);
             EXPECT_TRUE(issued.saved()) << issued.message.toStdString();
             // A customer's note has rows in four tables, and the serial is removed from them
             // together, before the note is loaded.
             withoutSerial(issued.numbers.seqsn, {"crdbtlist", "agentmove", "invmovement", "details"});
             const auto loaded = settlements::loadNote(ctx, NoteKind::Debit, issued.numbers.number);
             EXPECT_TRUE(loaded.saved()) << loaded.message.toStdString();
             return [l = loaded.numbers, in] {
                 settlements::NoteInput now = in;
                 // The fixed number from note() is replaced by the loaded one, and the amount goes
                 // from 18 to 19, so the modification changes the amount of this very note.
                 now.number = l.docno();
                 now.amountText = QStringLiteral("19");
                 return answered(settlements::modifyNote(ctx, l, now));
             };
         }},
        {"TR number typed on the form",
         [] {
             // Five above the next number gives a value the counter has not reached: if the next
             // is 12, the form's number is 17. The row is marked as drawing none, so no change of
             // the counters is demanded.
             const qint64 typed = core::nextNumber(ctx, core::NumberSequence::TR) + 5;
             return [typed] { return answered(registration::claimTrNumber(ctx, QString::number(typed), 0)); };
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preparation is finished before the counters are read, so numbers drawn by the documents
        // it saves are not mistaken for the number of the save under test.
        const Save save = c.prepare();
        const QStringList before = counters();
        QString answer;
        QStringList held, steps;
        {
            // The probe lives in this block alone. Its findings are copied out before it ends, and
            // the second reading of the counters happens when it is gone, so the test's own
            // queries are not among the probed steps.
            vtest::CounterProbe probe(db->name());
            answer = save();
            held = probe.held();
            steps = probe.steps();
        }
        // The answer is checked first because a refused save may stop before its last statement
        // and leave no counter held, which would look like a pass.
        EXPECT_EQ(answer, QString());
        EXPECT_TRUE(held.isEmpty()) << held.join(QStringLiteral(", ")).toStdString();
        // The save was probed, and it drew its numbers.
        EXPECT_FALSE(steps.isEmpty());
        // A row marked as not drawing is left unchecked here; it is not required to leave the
        // counters unchanged.
        if (c.draws) {
            EXPECT_NE(counters(), before);
        }
    }
}

// The probe itself: a save that draws a number in a round trip of its own
// and goes on writing is caught at its next step, and one that draws it in
// its last statement is not.
TEST_F(CounterProbeTest, TheProbeFindsACounterDrawnBeforeTheLastStatement)
{
    // The same transaction runs twice, with the draw before the step and then after it, so the
    // probe is shown both to report a held counter and to stay silent when there is none.
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "drawn early" : "drawn last");
        vtest::CounterProbe probe(db->name());
        // A row lock taken inside a transaction lasts until its end, so in the early round the
        // genusn row drawn first is still locked when the step is reached, and the probe's other
        // connection cannot get it.
        vdb::runInTransaction(*company, [&] {
            if (early)
                core::drawSerial(ctx);
            // This is the one step of the transaction. In the second round the draw comes after
            // it, and nothing follows but the commit, so the probe has no later step at which to
            // try the locks.
            core::faultPoint("traceop");
            if (!early)
                core::drawSerial(ctx);
        });
        // A finding is written as the step followed by the counter's table. The list of steps is
        // compared as well, so an empty result in the second round means that the step was probed
        // and nothing was held.
        EXPECT_EQ(probe.held(), early ? QStringList{QStringLiteral("traceop: genusn")} : QStringList{});
        EXPECT_EQ(probe.steps(), QStringList{QStringLiteral("traceop")});
    }
}

} // namespace
