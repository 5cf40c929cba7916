// The marks that tie documents together (a row's settlement, its claim, its
// party, amount, currency and approval) are checked in the statement that
// commits, not only when the rows were chosen. Each case chooses rows on one
// workstation, lets a second workstation settle, claim, move or change them,
// then saves on the first: the save is refused naming the other document,
// and every settlement still nets to zero in each currency of its rows.
// The ledgers' triggers refuse the same to a statement written past the
// program's own routines.
#include "demo/core/DemoCompany.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "ledger/core/JournalEntry.h"
#include "ledger/core/LineEdits.h"
#include "ledger/core/Posting.h"
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "services/core/SaveService.h"
#include "settlements/core/Notes.h"
#include "settlements/core/ServiceClaims.h"
#include "shell/core/CompanySettings.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "statements/core/InvoiceStatements.h"
#include "statements/core/Ledgers.h"
#include "tickets/core/RefundAccount.h"
#include "support/FormTesting.h"
#include "support/DemoBooks.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>
#include <tuple>
#include <utility>

using money::Amount;
using money::Rate;
using vtest::TempDatabase;
using settlements::NoteKind;
using settlements::NoteParty;

namespace {

// One fixed day keeps the dates in agreement: the sales, notes and claims are dated on it, and
// both clock overrides use it, 08:00 while the company is seeded and 15:00 while the cases run.
// Travel dates count from it, so a sale made here flies from 11 to 18 June 2026.
const QDate today(2026, 6, 1);

// The parties of the demo chart (sql/demo/company.sql).
struct Party {
    // The number is what the ledger rows hold as agentid and what the requests pass as partyNo.
    // The account goes beside it wherever a sale, a note or a journal line is posted. Both have to
    // come from the same party, or a row would be booked to one and owned by another.
    QString number, name, account;
};
const Party nakheel{QStringLiteral("1"), QStringLiteral("شركة النخيل للسفر"), QStringLiteral("113011001")};
const Party waha{QStringLiteral("2"), QStringLiteral("وكالة الواحة للسياحة"), QStringLiteral("113011002")};
// This party is the vendor of each ticket sold here, the one whose vendor rows are settled, and
// the credit side of the manual entry.
const Party libyan{QStringLiteral("148"), QStringLiteral("الخطوط الجوية الليبية"), QStringLiteral("211011001")};
const Party african{QStringLiteral("569"), QStringLiteral("الخطوط الأفريقية"), QStringLiteral("211011002")};
const QString mainBox = QStringLiteral("111011001");

using vtest::answered;

// What a case's save answered, and the document the refusal must name.
struct Answer {
    // An empty message means that the save went through. The case then fails, because an empty
    // text can't contain the expected refusal.
    QString message;
    // Empty when the refusal has no single document to name. The loop then checks the wording
    // alone.
    QString names;
};

// The books, the two connections and the two contexts are static, so they are built once and
// shared by the tests of this fixture. Rows written by one test are still there for the next. That
// is why the tests compare against a snapshot taken at their start and make their own tickets and
// notes, instead of expecting a clean ledger.
class MarksGuardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The clock is set before the books are made and seeded, so that anything read from it
        // during the seed falls on the same day as the dates the cases pass in.
        vclock::setOverride(QDateTime(today, QTime(8, 0), QTimeZone::utc()));
        db = vtest::demoBooks(QStringLiteral("marks"));
        first = new vdb::Connection;
        second = new vdb::Connection;
        vtest::configure(*first, db->name());
        vtest::configure(*second, db->name());
        // The two workstations share an operator, an office and rights, and differ in their
        // connection and scratch suffix. The separate connections let one commit between two steps
        // of the other. The suffix gives scratch names such as temproforma97 and temproforma98, so
        // neither overwrites what the other has picked. The tuple holds pointers, so the loop
        // writes into the static contexts themselves.
        for (auto [c, conn, suffix] : {std::tuple{&ctx, first, "97"}, std::tuple{&other, second, "98"}}) {
            c->connection = conn;
            c->operatorsConnection = conn;
            c->operatorId = QStringLiteral("0001");
            c->userSign = QStringLiteral("AS");
            c->operatorLevel = 4;
            c->rights.GenDeleteRecord = true;
            c->rights.IsVantoroAdmin = true;
            c->officeId = 1;
            c->pcName = QStringLiteral("DEMO");
            c->scratchSuffix = QString::fromLatin1(suffix);
            c->tempProforma = QStringLiteral("temproforma") + c->scratchSuffix;
            c->tempurProforma = QStringLiteral("tempurchproforma") + c->scratchSuffix;
            c->setSettings(*core::readCompanySettings(*conn, *conn));
        }
        const demo::SeedReport seeded = demo::seedCompany(ctx, today);
        // A refused seed leaves this function at once, before the scratch tables are made, since
        // the cases rely on the demo parties and accounts being there.
        ASSERT_EQ(seeded.refused, QStringList{});
        vclock::setOverride(QDateTime(today, QTime(15, 0), QTimeZone::utc()));
        // Each workstation gets just the scratch tables its part needs: the first picks invoices
        // and types journal entries, the second builds claims. A case that swaps these roles has
        // to create the matching table here first.
        invoicing::scratchTable(ctx);
        journal::ensureScratchTables(*first, journal::scratchNames(ctx.scratchSuffix));
        claims::ensureServiceClaimTable(other);
    }
    static void TearDownTestSuite()
    {
        // The connections are deleted before the database object they were configured from. The
        // clock override is removed last, so that later suites in the same program read the real
        // time again.
        delete first;
        delete second;
        delete db;
        vclock::clearOverride();
    }

    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }
    // Gives the first row of the answer, or an empty string when there is none. Callers that turn
    // it into a number therefore get 0 for a missing row, so an sn of 0 means that the expected
    // row was never written.
    static QString one(const QString& sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    // Every settlement whose customer or vendor rows do not net to zero in
    // one of their currencies, with the difference.
    static QStringList unbalancedSettlements()
    {
        // The sum is taken by party, number and currency. A ticket of 340 and a credit note of
        // 340, both in LYD, sum to 0 and are not listed. A debit of 485 LYD against a credit worth
        // 485 held in USD gives two groups, -485 and 485, and both are listed. Customer rows count
        // extracomm on the credit side, which vendor rows don't have here. The settled flag isn't
        // looked at, so an open row that holds a number is counted as well.
        return rows(QStringLiteral(
            "SELECT CONCAT_WS('|', 'agentmove', agentid, compromise, xcurr, SUM(Credit + extracomm - Debit)) FROM agentmove "
            "WHERE TRIM(IFNULL(compromise, '')) NOT IN ('', '0') GROUP BY agentid, compromise, xcurr "
            "HAVING SUM(Credit + extracomm - Debit) <> 0 UNION ALL "
            "SELECT CONCAT_WS('|', 'vendorstatment', vendorid, compromise, xcurr, SUM(Credit - Debit)) FROM vendorstatment "
            "WHERE TRIM(IFNULL(compromise, '')) NOT IN ('', '0') GROUP BY vendorid, compromise, xcurr "
            "HAVING SUM(Credit - Debit) <> 0"));
    }
    // Settlements that hold rows of more than one customer or vendor.
    static QStringList settlementsAcrossParties()
    {
        // The two ledgers are judged apart, so a number used once in each of them doesn't count as
        // shared. NULL, blank and '0' all mean no settlement and are left out, otherwise the open
        // rows would look like one large settlement of many customers.
        return rows(QStringLiteral(
            "SELECT CONCAT('agentmove|', compromise) FROM agentmove WHERE TRIM(IFNULL(compromise, '')) NOT IN ('', '0') "
            "GROUP BY compromise HAVING COUNT(DISTINCT agentid) > 1 UNION ALL "
            "SELECT CONCAT('vendorstatment|', compromise) FROM vendorstatment "
            "WHERE TRIM(IFNULL(compromise, '')) NOT IN ('', '0') GROUP BY compromise HAVING COUNT(DISTINCT vendorid) > 1"));
    }

    // ---- documents

    static services::NewService sale(const Party& customer, const QString& docno)
    {
        // Base fare 300 and taxes 40 make the 340 that the cases settle against notes of the same
        // amount. Currency is LYD and the rates are one on both the purchase and sale sides, so
        // the figure is the same in the row's currency and in the local one. Changing the fare or
        // the tax here means changing the "340" in the cases too.
        services::NewService n;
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
        n.carrier = QStringLiteral("148");
        n.docno = docno;
        n.paxAge = QStringLiteral("ADT");
        n.paxName = QStringLiteral("GUARD/TEST MR");
        n.date = today;
        n.from = today.addDays(10);
        n.to = today.addDays(17);
        n.refno = QStringLiteral("GRD") + docno.right(3);
        n.staffSign = ctx.userSign;
        n.payType = 1;
        // A reference into the service being built, so the lines below fill its own pricing and no
        // copy has to be put back.
        services::PricingInput& p = n.pricing;
        p.places = ctx.places;
        p.status = services::kSale;
        p.baseFare = Amount::fromInt(300);
        p.taxes = Amount::fromInt(40);
        p.purchaseCurrency = p.saleCurrency = QStringLiteral("LYD");
        p.saleRate = Rate::one();
        p.purchaseRate = p.saleLocalRate = Rate::one();
        // Copies the tax total set just above, so it has to stay after that assignment. Otherwise
        // the breakdown would hold the default amount while the pricing says 40.
        n.taxes.yq = p.taxes;
        n.route = {QStringLiteral("TIP"), QStringLiteral("IST")};
        n.bookingClass = QStringLiteral("Y");
        n.flight = QStringLiteral("LN101");
        return n;
    }
    // A ticket of 340 sold to `customer`: its customer-ledger row.
    static qint64 ticket(const Party& customer)
    {
        // The counter lives as long as the program, across all the tests, so no two tickets share
        // a document number in the books they have in common.
        static int next = 0;
        // Five fixed digits and the counter padded to eight make thirteen: the first ticket is
        // 1489100000001 and its reference, built from the last three digits, is GRD001.
        const QString docno = QStringLiteral("14891%1").arg(++next, 8, 10, QLatin1Char('0'));
        const services::SaveOutcome r = services::saveNewService(ctx, sale(customer, docno));
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        // The save answers with the service's usn, while the settling, claiming and moving
        // routines pick rows by the ledger's sn. This query leads from one to the other.
        return one(QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1").arg(r.numbers.usn)).toLongLong();
    }
    // A note of `value` to `customer` (credit or debit): its customer-ledger row.
    static qint64 note(NoteKind kind, const Party& who, const char* value, NoteParty party = NoteParty::Customer)
    {
        // The number is drawn from the real sequence of its kind, as six digits, and is also what
        // finds the row again below. The note is issued by the first workstation even when the
        // second one goes on to settle it.
        const QString number = core::sixDigits(core::nextNumber(
            ctx, kind == NoteKind::Credit ? core::NumberSequence::CreditNote : core::NumberSequence::DebitNote));
        settlements::NoteInput n;
        n.kind = kind;
        n.party = party;
        n.number = number;
        n.partyNo = who.number;
        n.partyName = who.name;
        n.partyAccount = who.account;
        n.currency = QStringLiteral("LYD");
        n.date = today;
        n.amountText = QString::fromLatin1(value);
        n.statement = QStringLiteral("اشعار للتجربة");
        EXPECT_EQ(answered(settlements::issueNote(ctx, n)), QString());
        // Credit notes are stored under code 14 and debit notes under 15. The lookup needs the
        // code beside the number because the two kinds are numbered from different sequences, so a
        // credit note and a debit note may carry the same number. MAX(sn) takes the newest row if
        // several match.
        const int code = kind == NoteKind::Credit ? 14 : 15;
        return party == NoteParty::Customer
                   ? one(QStringLiteral("SELECT MAX(sn) FROM agentmove WHERE srvcode = %1 AND Docno = '%2'")
                             .arg(code)
                             .arg(number))
                         .toLongLong()
                   : one(QStringLiteral("SELECT MAX(sn) FROM vendorstatment WHERE srvstype = %1 AND Docno = '%2'")
                             .arg(code)
                             .arg(number))
                         .toLongLong();
    }
    // The customer rows `sns` of `customer` settled by the workstation `c`;
    // what it answered.
    static QString settled(const core::Context& c, const Party& customer, const QList<qint64>& sns,
                           QList<ledger::ChosenRow> chosen = {})
    {
        // Builds the request that the settling window would send, for the customer ledger only;
        // the vendor and invoice cases fill in their own. The rows are weighed by their local
        // value, credit given first and debit second. The optional `chosen` holds a snapshot of
        // the rows as they were picked. Left empty, it gives the settle no earlier state to
        // compare with.
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Customer;
        for (qint64 sn : sns)
            r.lines << ledger::SettlementLine{sn, QString()};
        const statements::LineValue& v = statements::customerLedger().local;
        r.value = {v.credit, v.debit};
        r.partyNo = customer.number;
        r.partyName = customer.name;
        r.chosen = std::move(chosen);
        return answered(ledger::settle(c, r));
    }
    static QString settlementOf(qint64 sn)
    {
        // NULL and blanks both read as an empty text, so the result can be compared or searched
        // for in a refusal directly.
        return one(QStringLiteral("SELECT TRIM(IFNULL(compromise, '')) FROM agentmove WHERE sn = %1").arg(sn));
    }
    // A run of the posting layer inside a transaction of the workstation `c`,
    // answered as a save answers.
    static QString saved(const core::Context& c, const std::function<void()>& work)
    {
        // The work reports a refusal by leaving the lambda, either through an error thrown by the
        // ledger or through core::rollBackWith, so the line that returns done is reached only when
        // nothing objected. The answer is empty after a commit and otherwise holds the refusal.
        // The transaction has ended in both cases, so no row lock is left to block the other
        // workstation.
        return answered(core::saveInTransaction<core::Outcome<>>(c.company(), [&] {
            work();
            return core::Outcome<>::done({});
        }));
    }
    // A service claim of the customer row `sn` saved by the second workstation;
    // the claim's number.
    static QString claimed(const Party& customer, qint64 sn)
    {
        // The claim being built lives in the second workstation's scratch table, and an earlier
        // case may have left lines there. Without the clearing, this claim would take in those
        // rows too.
        claims::clearServiceClaim(other);
        for (const claims::LedgerLine& l :
             claims::customerLedgerLines(other, customer.number.toLongLong(), today.addDays(-1), today))
            if (l.sn == sn) {
                EXPECT_EQ(answered(claims::addClaimLine(other, l)), QString());
            }
        // One line proves two things: the row was found among the customer's lines from yesterday
        // to today, and nothing else is on the claim. If the row were missing, the loop would add
        // nothing and this would fail before an empty claim is taken for a real one.
        EXPECT_EQ(claims::serviceClaimLines(other).size(), 1);
        claims::ClaimHeader h;
        h.date = today;
        h.customer = customer.number.toLongLong();
        const auto r = claims::saveServiceClaim(other, h);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return QString::number(r.numbers.number);
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite. The tests
    // borrow them and must not delete them.
    static TempDatabase* db;
    static vdb::Connection* first;
    static vdb::Connection* second;
    static core::Context ctx;    // the workstation that chose the rows
    static core::Context other;  // the one that acts on them meanwhile
};

TempDatabase* MarksGuardTest::db = nullptr;
vdb::Connection* MarksGuardTest::first = nullptr;
vdb::Connection* MarksGuardTest::second = nullptr;
core::Context MarksGuardTest::ctx;
core::Context MarksGuardTest::other;

// Each case makes its own rows, changes them from the second workstation or through the layer,
// attempts the save and returns what it answered. The loop then asks three things: that the
// refusal has the expected wording, that it names the right document, and that the attempt left no
// new unbalanced or mixed settlement behind.
TEST_F(MarksGuardTest, ASaveActingOnRowsAnotherDocumentMarkedIsRefusedNamingIt)
{
    struct Case {
        const char* name;
        const char* refusal;  // what the refusal says, besides the document it names
        // Runs the whole scenario. The lambdas capture nothing, because the contexts and helpers
        // they use are static members of the fixture.
        std::function<Answer()> run;
    };
    const QList<Case> cases = {
        // Refused by the sale's own read of its rows, or by the settle's
        // guard after it: either names the settlement.
        {"cash sale of a ticket a second workstation settled after it was chosen", "بالتسوية رقم",
         [] {
             const qint64 sold = ticket(nakheel);
             invoicing::CashierFileFilter f;
             f.from = f.to = today;
             f.currency = QStringLiteral("LYD");
             f.which = invoicing::CashierWhich::Uninvoiced;
             f.custid = nakheel.number.toLongLong();
             f.statuses = {services::kSale};
             QList<invoicing::CashierFileRow> list;
             // The list covers all of the customer's uninvoiced sales of the day, including
             // tickets left by other cases. Only the one with this ticket's usn is kept, so that
             // the invoice holds a single row of 340.
             for (const invoicing::CashierFileRow& r : invoicing::cashierRows(ctx, f))
                 if (r.usn == one(QStringLiteral("SELECT usn FROM agentmove WHERE sn = %1").arg(sold)).toLongLong())
                     list << r;
             EXPECT_EQ(list.size(), 1);
             invoicing::CashierInvoiceResult picked =
                 invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::Cash, list, true);
             // Preparing the invoice may ask questions before it finishes, and each is answered
             // yes. The limit of five stops the test from looping forever if the same question
             // keeps coming back; the check after it then fails.
             for (int asked = 0; picked.asking() && asked < 5; ++asked)
                 picked = picked.answer(true);
             EXPECT_TRUE(picked.saved()) << picked.message.toStdString();
             // Meanwhile the ticket is paid by a credit and settled with it.
             EXPECT_EQ(settled(other, nakheel, {sold, note(NoteKind::Credit, nakheel, "340")}), QString());
             invoicing::CashSale s;
             s.date = today;
             s.cashAccount = mainBox;
             s.proposedReceiptNo = QStringLiteral("000001");
             s.cashAccountName = QStringLiteral("الخزينة");
             s.custid = nakheel.number.toInt();
             s.custname = nakheel.name;
             s.custAccount = nakheel.account;
             s.payer = QStringLiteral("سالم علي");
             // The sum comes from the picking, which was done before the second workstation
             // settled the ticket. The sale therefore agrees with its own rows in amount, and the
             // settlement is what is left to refuse it.
             s.amount = s.equivalent = s.toBePaid = picked.numbers.sum;
             s.amountText = picked.numbers.sum.toString();
             s.paymentType = 0;
             s.paymentName = QStringLiteral("نقدا");
             s.statement = QStringLiteral("سداد قيمة تذكرة");
             s.currency = ctx.localCurrency;
             s.rate = Rate::one();
             return Answer{answered(invoicing::saveCashSale(ctx, s)), settlementOf(sold)};
         }},
        // A claim asks its customer for what its row holds: the row's
        // amount stays until it leaves the claim, whatever document
        // rewrites it.
        {"a claimed debit note modified to another amount", "لا يمكن تغيير مبلغها او عملتها قبل رفعها من المطالبة",
         [] {
             const qint64 row = note(NoteKind::Debit, nakheel, "340");
             const QString claim = claimed(nakheel, row);
             const QString number = one(QStringLiteral("SELECT Docno FROM agentmove WHERE sn = %1").arg(row));
             // The note is loaded after it was claimed, so the modification starts from the row's
             // current state. What is refused is the change of amount on a claimed row, not an
             // out-of-date copy.
             const auto loaded = settlements::loadNote(ctx, NoteKind::Debit, number.toLongLong());
             EXPECT_TRUE(loaded.saved()) << loaded.message.toStdString();
             settlements::NoteInput n;
             n.kind = NoteKind::Debit;
             n.party = NoteParty::Customer;
             n.number = number;
             n.partyNo = nakheel.number;
             n.partyName = nakheel.name;
             n.partyAccount = nakheel.account;
             n.currency = QStringLiteral("LYD");
             n.date = today;
             // The only value that differs from the note as issued: 300 instead of 340. Party,
             // currency, date and statement stay the same, so nothing else can be the cause of the
             // refusal.
             n.amountText = QStringLiteral("300");
             n.statement = QStringLiteral("اشعار للتجربة");
             // The expected text joins the claim's number to the words before it. A short number
             // alone, such as 3, could be found inside the 340 of an amount.
             return Answer{answered(settlements::modifyNote(ctx, loaded.numbers, n)),
                           QStringLiteral("داخلة في المطالبة رقم ") + claim};
         }},
        {"settlement of a ticket moved to another customer after it was handed", "لم يعد في حساب العميل",
         [] {
             const qint64 sold = ticket(nakheel);
             const qint64 credit = note(NoteKind::Credit, nakheel, "340");
             // The ticket leaves the first customer's account while the first workstation still
             // holds its sn. The settle below asks for the old customer, and the refusal has to
             // say which customer owns the row now.
             EXPECT_EQ(saved(other, [&] {
                           ledger::moveCustomerRows(other, ledger::RowSelection::ofRows({sold}),
                                                    {waha.number.toLongLong(), waha.account, nakheel.number, {}});
                       }),
                       QString());
             return Answer{settled(ctx, nakheel, {sold, credit}), waha.number};
         }},
        {"settlement of lines that net in dinars but not in each currency", "حركات العملة",
         [] {
             const qint64 debit = note(NoteKind::Debit, nakheel, "485");
             // A dollar credit of the customer worth the same 485 dinars.
             ledger::CustomerRow r;
             // 100 dollars at 4.85 are 485 dinars, so against the debit of 485 the local values
             // net to zero. By currency they don't: 485 is open in LYD and 100 in USD. The settle
             // therefore has to look at each currency, and its refusal shows the 485 left over.
             r.agentId = nakheel.number.toLongLong();
             r.accno = nakheel.account;
             r.xdate = today;
             r.docno = QStringLiteral("USD-CREDIT");
             r.credit = Amount::fromInt(485);
             r.status = QStringLiteral("GL");
             r.srvcode = 19;
             r.xcurr = QStringLiteral("USD");
             r.amount = Amount::fromInt(100);
             r.xrate = *Rate::parse("4.85");
             EXPECT_EQ(saved(ctx, [&] { ledger::writeCustomerRow(ctx, r); }), QString());
             const qint64 dollars = one(QStringLiteral("SELECT MAX(sn) FROM agentmove WHERE Docno = 'USD-CREDIT'")).toLongLong();
             return Answer{settled(ctx, nakheel, {debit, dollars}), QStringLiteral("485")};
         }},
        {"manual entry deleted after its customer line was settled", "التسوية رقم",
         [] {
             const journal::Scratch s = journal::scratchNames(ctx.scratchSuffix);
             journal::clearLines(ctx, s.lines);
             // The two lines of 60, a debit on the customer's account and a credit on the
             // vendor's, make a balanced entry that can be posted. The debit line is the one that
             // puts a row into the customer ledger.
             for (const auto& [side, account] :
                  {std::pair{journal::Side::Debit, nakheel.account}, std::pair{journal::Side::Credit, libyan.account}}) {
                 journal::LineInput l;
                 l.side = side;
                 l.date = today;
                 l.accno = account;
                 l.xcurr = QStringLiteral("LYD");
                 l.rate = Rate::one();
                 l.amount = l.local = Amount::fromInt(60);
                 l.docno = QStringLiteral("J-GUARD");
                 l.costcenter = 1;
                 journal::addLine(ctx, s.lines, l);
             }
             journal::Posting p;
             p.date = today;
             p.explanation = QStringLiteral("قيد للتجربة");
             const journal::Outcome entry = journal::saveNewEntry(ctx, s.lines, p);
             EXPECT_TRUE(entry.saved()) << entry.message.toStdString();
             // The posted row carries the entry's own reference as its document number, not the
             // J-GUARD typed on the line, so it is searched for by the key that the save returned.
             const qint64 row = one(QStringLiteral("SELECT sn FROM agentmove WHERE Docno = '%1' AND srvcode = 19")
                                        .arg(ledger::reference(entry.numbers.key)))
                                    .toLongLong();
             EXPECT_EQ(settled(other, nakheel, {row, note(NoteKind::Credit, nakheel, "60")}), QString());
             const journal::DeleteResult d = journal::deleteEntry(ctx, entry.numbers.key);
             // A refused deletion must be complete: no line reported as deleted and the customer's
             // row still in place. The refusal comes in two parts, its wording and the document,
             // which are joined below for the common check.
             EXPECT_EQ(d.lines, 0);
             EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE sn = %1").arg(row)), QStringLiteral("1"));
             return Answer{d.refused() ? d.marked + d.document : QString(), settlementOf(row)};
         }},
        {"a row the layer settles while another settlement holds it", "مسواة بالتسوية رقم",
         [] {
             const qint64 sold = ticket(nakheel);
             EXPECT_EQ(settled(other, nakheel, {sold, note(NoteKind::Credit, nakheel, "340")}), QString());
             // Read before the second attempt, so the refusal is checked against the settlement
             // that held the row first and not against the 999999 being tried.
             const QString by = settlementOf(sold);
             return Answer{saved(ctx,
                                 [&] {
                                     ledger::settleCustomerRows(ctx, ledger::RowSelection::ofRows({sold}),
                                                                QStringLiteral("999999"));
                                 }),
                           by};
         }},
        {"the layer's settlement of two customers' rows", "اكثر من عميل",
         [] {
             // The ticket of 340 and the credit of 340 net to zero in one currency, so the only
             // thing wrong with the pair is that it belongs to two customers. No earlier
             // settlement exists, hence the empty name.
             const qint64 mine = ticket(nakheel), theirs = note(NoteKind::Credit, waha, "340");
             return Answer{saved(ctx,
                                 [&] {
                                     ledger::settleCustomerRows(ctx, ledger::RowSelection::ofRows({mine, theirs}),
                                                                QStringLiteral("999998"));
                                 }),
                           QString()};
         }},
        {"a claimed row taken away", "داخلة في المطالبة رقم",
         [] {
             const qint64 sold = ticket(waha);
             const QString claim = claimed(waha, sold);
             return Answer{saved(ctx, [&] { ledger::removeCustomerRows(ctx, ledger::RowSelection::ofRows({sold})); }),
                           claim};
         }},
        {"a settled note's rows zeroed by its key without the release", "داخلة في التسوية رقم",
         [] {
             const qint64 sold = ticket(nakheel);
             const qint64 credit = note(NoteKind::Credit, nakheel, "340");
             EXPECT_EQ(settled(other, nakheel, {sold, credit}), QString());
             // The rows are voided by the note's key, its seqsn with code 14, and not by sn. The
             // empty VoidMarks asks for no release of the settlement, which is why the ledger has
             // to refuse.
             const qint64 seqsn = one(QStringLiteral("SELECT seqsn FROM agentmove WHERE sn = %1").arg(credit)).toLongLong();
             return Answer{saved(ctx,
                                 [&] {
                                     ledger::voidDocument(ctx, ledger::DocumentKey{QString(), seqsn, 14, today}, {},
                                                          ledger::VoidMarks{});
                                 }),
                           settlementOf(credit)};
         }},
        {"a settled vendor row deleted", "داخلة في التسوية رقم",
         [] {
             // A vendor debit and credit of 40 net to zero, so the second workstation can settle
             // them. Deleting the debit alone would leave a settlement with 40 on one side.
             const qint64 debit = note(NoteKind::Debit, libyan, "40", NoteParty::Vendor);
             const qint64 credit = note(NoteKind::Credit, libyan, "40", NoteParty::Vendor);
             ledger::SettleRequest r;
             r.book = ledger::SettlementBook::Vendor;
             r.lines = {{debit, QString()}, {credit, QString()}};
             const statements::LineValue& v = statements::vendorLedger().local;
             r.value = {v.credit, v.debit};
             r.partyNo = libyan.number;
             r.partyName = libyan.name;
             EXPECT_EQ(answered(ledger::settle(other, r)), QString());
             return Answer{saved(ctx, [&] { ledger::removeVendorRows(ctx, ledger::RowSelection::ofRows({debit})); }),
                           one(QStringLiteral("SELECT compromise FROM vendorstatment WHERE sn = %1").arg(debit))};
         }},
    };
    // Taken before the first case and compared after each. Whatever the shared books hold at this
    // point is accepted, but a case that adds an unbalanced settlement, or alters a listed one,
    // shows up under its own name.
    const QStringList unbalanced = unbalancedSettlements(), across = settlementsAcrossParties();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = c.run();
        EXPECT_TRUE(a.message.contains(QString::fromUtf8(c.refusal))) << a.message.toStdString();
        EXPECT_TRUE(a.names.isEmpty() || a.message.contains(a.names))
            << a.message.toStdString() << " does not name " << a.names.toStdString();
        EXPECT_EQ(unbalancedSettlements(), unbalanced);
        EXPECT_EQ(settlementsAcrossParties(), across);
    }
}

// A document that keeps the rows it chose and hands them to its saving
// statement finds out there what a second workstation did to them.
TEST_F(MarksGuardTest, RowsChosenEarlierAreReadAgainUnderLockWhenTheSaveCommits)
{
    struct Case {
        const char* name;
        const char* refusal;
        // Changes the chosen row `sn` on the second workstation; the document
        // the refusal names.
        std::function<QString(qint64 sn)> meanwhile;
    };
    // Each entry changes one thing about the row: its settlement, claim, customer, amount (340 to
    // 300), refund status, or its existence. Where no other document is involved the lambda
    // returns an empty text, and the case rests on the wording of the refusal.
    const QList<Case> cases = {
        {"settled", "تمت تسويتها بالتسوية رقم",
         [](qint64 sn) {
             EXPECT_EQ(settled(other, nakheel, {sn, note(NoteKind::Credit, nakheel, "340")}), QString());
             return settlementOf(sn);
         }},
        {"claimed", "وضعت في المطالبة رقم", [](qint64 sn) { return claimed(nakheel, sn); }},
        {"moved to another customer", "نقلت الى حساب العميل رقم",
         [](qint64 sn) {
             EXPECT_EQ(saved(other, [&] {
                           ledger::moveCustomerRows(other, ledger::RowSelection::ofRows({sn}),
                                                    {waha.number.toLongLong(), waha.account, nakheel.number, {}});
                       }),
                       QString());
             return waha.number;
         }},
        {"its amount changed", "تغيرت قيمة او عملة الحركة",
         [](qint64 sn) {
             EXPECT_EQ(saved(other, [&] {
                           ledger::changeCustomerRows(other, ledger::RowSelection::ofRows({sn}),
                                                      ledger::CustomerChange().set(ledger::CustomerColumn::Debit,
                                                                                   Amount::fromInt(300)));
                       }),
                       QString());
             return QString();
         }},
        {"re-approved", "تغير اعتماد الحركة",
         [](qint64 sn) {
             EXPECT_EQ(saved(other, [&] {
                           ledger::changeCustomerRows(other, ledger::RowSelection::ofRows({sn}),
                                                      ledger::CustomerChange().set(ledger::CustomerColumn::RefundStatus, 1));
                       }),
                       QString());
             return QString();
         }},
        {"deleted", "حذفت بعد اختيارها",
         [](qint64 sn) {
             EXPECT_EQ(saved(other, [&] { ledger::removeCustomerRows(other, ledger::RowSelection::ofRows({sn})); }),
                       QString());
             return QString::number(sn);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 sn = ticket(nakheel);
        const QList<ledger::ChosenRow> chosen =
            ledger::chosenRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofRows({sn}));
        // An assertion and not an expectation: with no snapshot the checks below would compare
        // nothing, and would pass for the wrong reason.
        ASSERT_EQ(chosen.size(), 1);
        // Unchanged, the check passes and holds the row to the commit.
        EXPECT_EQ(saved(ctx, [&] {
                      if (auto r = ledger::unchangedRowsRefusal(ctx, chosen))
                          core::rollBackWith(*r);
                  }),
                  QString());
        const QString names = c.meanwhile(sn);
        // The check as a save's drawing statement sends it, its refusal
        // named as the drawing statement names it, in the same transaction.
        QString refusal;
        // The check is a list of statements, wrapped in one compound block so that it reaches the
        // server as a single statement. When it fails, the inner catch looks up which row changed
        // and how, while the transaction is still open, and throws the better error if there is
        // one. That error then leaves runInTransaction, which ends the transaction, and the outer
        // catch turns it into the text.
        try {
            vdb::runInTransaction(ctx.company(), [&] {
                try {
                    ctx.company().execute(QStringLiteral("BEGIN NOT ATOMIC ") +
                                          ledger::unchangedRowsCheck(ctx, chosen).join(QStringLiteral("; ")) +
                                          QStringLiteral("; END"));
                } catch (const vdb::DbError& e) {
                    if (std::optional<vdb::DbError> named = ledger::namedChangedRow(ctx.company(), e))
                        throw *named;
                    throw;
                }
            });
        } catch (const vdb::DbError& e) {
            // An error that the guard doesn't recognise is kept with a prefix, so a mistake in the
            // SQL fails the case with the server's own message and can't pass as a refusal.
            refusal = ledger::markedRowRefusal(e).value_or(QStringLiteral("not the guard's: ") + e.message());
        }
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        // For the cases that name no document this holds trivially, since every text contains the
        // empty one.
        EXPECT_TRUE(refusal.contains(names)) << refusal.toStdString();
        EXPECT_EQ(saved(ctx, [&] {
                      if (auto r = ledger::unchangedRowsRefusal(ctx, chosen))
                          core::rollBackWith(*r);
                  }),
                  refusal);
    }
    // The settlement's own check of the rows it was handed.
    const qint64 sold = ticket(nakheel), credit = note(NoteKind::Credit, nakheel, "340");
    // The snapshot is taken while both rows are open. The credit is then marked as claimed without
    // any claim being saved, so the refusal expected below speaks of a claim but gives no number.
    const QList<ledger::ChosenRow> handed =
        ledger::chosenRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofRows({sold, credit}));
    EXPECT_EQ(saved(other, [&] {
                  ledger::changeCustomerRows(other, ledger::RowSelection::ofRows({credit}),
                                             ledger::CustomerChange().set(ledger::CustomerColumn::Claimed, 1));
              }),
              QString());
    EXPECT_TRUE(settled(ctx, nakheel, {sold, credit}, handed).contains(QStringLiteral("وضعت في المطالبة")));
}

// The net under the program's routines: a statement written past them, on
// the workstations' own account, can neither write a second settlement over
// a row's nor delete a settled or claimed row, nor change what a row settled
// by invoices is settled on, nor give another customer's row a settlement
// by invoices' number; a row released first goes.
TEST_F(MarksGuardTest, TheLedgersRefuseAStatementThatOverwritesOrDeletesAMarkedRow)
{
    // The rows are prepared first: a settled pair, a claimed row and an unclaimed one of another
    // customer, a settled vendor pair, a pair settled by invoices, and open rows of other parties
    // to be pushed into those settlements. Assertions guard the settlements because the statements
    // below are built from their numbers.
    const qint64 sold = ticket(nakheel);
    const qint64 credit = note(NoteKind::Credit, nakheel, "340");
    ASSERT_EQ(settled(ctx, nakheel, {sold, credit}), QString());
    const QString settlement = settlementOf(sold);
    const qint64 claimedRow = ticket(waha);
    const QString claim = claimed(waha, claimedRow);
    // The number is closed by the comma that follows it in the message, so a claim numbered 4 is
    // not mistaken for 41.
    const QString onClaim = QStringLiteral("داخلة في المطالبة رقم ") + claim + QStringLiteral("، ");
    // Open and on no claim. One case sets its claimed mark by hand, to show that the mark alone is
    // enough to stop a deletion.
    const qint64 markedRow = ticket(waha);
    const qint64 vendorRow = note(NoteKind::Debit, libyan, "25", NoteParty::Vendor);
    {
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Vendor;
        r.lines = {{vendorRow, QString()}, {note(NoteKind::Credit, libyan, "25", NoteParty::Vendor), QString()}};
        const statements::LineValue& v = statements::vendorLedger().local;
        r.value = {v.credit, v.debit};
        r.partyNo = libyan.number;
        r.partyName = libyan.name;
        ASSERT_EQ(answered(ledger::settle(ctx, r)), QString());
    }
    const QString vendorSettlement =
        one(QStringLiteral("SELECT compromise FROM vendorstatment WHERE sn = %1").arg(vendorRow));
    const qint64 theirs = ticket(waha);
    const qint64 theirsVendor = note(NoteKind::Debit, african, "25", NoteParty::Vendor);
    // A debit and a credit note's rows of the ledger by invoices settled there.
    const auto byInvoices = [](qint64 customerRow) {
        // A note writes a row into the customer ledger and another into the ledger by invoices,
        // tied by seqsn. The join leads from the first to the second, and the result is 0 when no
        // such row exists.
        return one(QStringLiteral("SELECT m.sn FROM invmovement m JOIN agentmove a ON a.seqsn = m.seqsn WHERE a.sn = %1")
                       .arg(customerRow))
            .toLongLong();
    };
    // The debit and credit of 70 net to zero and are settled together. The third row, also 70,
    // belongs to the other customer and stays open.
    const qint64 invoiceDebit = byInvoices(note(NoteKind::Debit, nakheel, "70"));
    const qint64 invoiceCredit = byInvoices(note(NoteKind::Credit, nakheel, "70"));
    const qint64 theirsByInvoices = byInvoices(note(NoteKind::Debit, waha, "70"));
    QString invoiceSettlement;
    {
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Invoice;
        r.lines = {{invoiceDebit, QString()}, {invoiceCredit, QString()}};
        r.value = statements::invoiceSettlementValue();
        r.partyNo = nakheel.number;
        r.partyName = nakheel.name;
        const auto done = ledger::settle(ctx, r);
        ASSERT_TRUE(done.saved()) << done.message.toStdString();
        invoiceSettlement = done.numbers.number;
    }

    struct Case {
        const char* name;
        // One statement, or several separated by a semicolon and a space. The loop splits on
        // exactly that, so no value inside a statement may contain the pair.
        QString sql;
        QString names;  // empty: the statement passes
    };
    // The cases run in order on the same rows, so the order matters. The ones that release a
    // settlement come after those that need it whole: once its flag is 0 and its number '0', the
    // rows are open and can be deleted. Rows are changed both with and without the settled flag,
    // because a number written alone would already tie another customer's row to the settlement.
    // The entries with an empty name show what must still pass: settling a row again under its own
    // number, a new remark, and a deletion after a release.
    const QList<Case> cases = {
        {"another settlement over a settled row",
         QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '777777' WHERE sn = %1").arg(sold), settlement},
        {"a settled row deleted", QStringLiteral("DELETE FROM agentmove WHERE sn = %1").arg(credit), settlement},
        {"a claimed row deleted", QStringLiteral("DELETE FROM agentmove WHERE sn = %1").arg(claimedRow), claim},
        {"another settlement over a settled vendor row",
         QStringLiteral("UPDATE vendorstatment SET compromise = '999556' WHERE sn = %1").arg(vendorRow),
         vendorSettlement},
        {"a settled vendor row deleted", QStringLiteral("DELETE FROM vendorstatment WHERE sn = %1").arg(vendorRow),
         vendorSettlement},
        {"a settled row moved to another customer",
         QStringLiteral("UPDATE agentmove SET agentid = %1 WHERE sn = %2").arg(waha.number).arg(sold), settlement},
        {"a claimed row moved to another customer",
         QStringLiteral("UPDATE agentmove SET agentid = %1 WHERE sn = %2").arg(nakheel.number).arg(claimedRow), claim},
        {"a settled vendor row moved to another vendor",
         QStringLiteral("UPDATE vendorstatment SET vendorid = %1 WHERE sn = %2").arg(african.account).arg(vendorRow),
         vendorSettlement},
        {"an open row of another customer given a settlement's number",
         QStringLiteral("UPDATE agentmove SET compromise = '%1' WHERE sn = %2").arg(settlement).arg(theirs), settlement},
        {"an open row of another customer settled under a settlement's number",
         QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '%1' WHERE sn = %2").arg(settlement).arg(theirs),
         settlement},
        {"an open row of another vendor given a vendor settlement's number",
         QStringLiteral("UPDATE vendorstatment SET applied = 1, compromise = '%1' WHERE sn = %2")
             .arg(vendorSettlement)
             .arg(theirsVendor),
         vendorSettlement},
        {"a claimed row's key changed",
         QStringLiteral("UPDATE agentmove SET sn = sn + 1000000 WHERE sn = %1").arg(claimedRow), claim},
        {"a row settled again under its own number",
         QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '%1' WHERE sn = %2").arg(settlement).arg(sold),
         QString()},
        {"a settlement released, then one of its rows deleted",
         QStringLiteral("UPDATE agentmove SET applyx = 0, compromise = '0' WHERE compromise = '%1'; "
                        "DELETE FROM agentmove WHERE sn = %2")
             .arg(settlement)
             .arg(credit),
         QString()},
        // What a claim asks stays what its row holds, and the claim's line
        // holds the row when its mark is cleared alone.
        {"a claimed row's debit changed", QStringLiteral("UPDATE agentmove SET Debit = Debit + 60 WHERE sn = %1").arg(claimedRow),
         onClaim},
        {"a claimed row's currency changed", QStringLiteral("UPDATE agentmove SET xcurr = 'USD' WHERE sn = %1").arg(claimedRow),
         onClaim},
        {"a claimed row moved to another customer with its mark cleared",
         QStringLiteral("UPDATE agentmove SET agentid = %1, requested = 0 WHERE sn = %2").arg(nakheel.number).arg(claimedRow),
         onClaim},
        {"a claimed row's mark cleared alone, then the row deleted",
         QStringLiteral("UPDATE agentmove SET requested = 0 WHERE sn = %1; DELETE FROM agentmove WHERE sn = %1").arg(claimedRow),
         onClaim},
        {"a row marked claimed on no claim deleted",
         QStringLiteral("UPDATE agentmove SET requested = 1 WHERE sn = %1; DELETE FROM agentmove WHERE sn = %1").arg(markedRow),
         QStringLiteral("معلمة كمطالب بها")},
        {"a row settled by invoices deleted", QStringLiteral("DELETE FROM invmovement WHERE sn = %1").arg(invoiceDebit),
         invoiceSettlement},
        {"a row settled by invoices given another amount",
         QStringLiteral("UPDATE invmovement SET Debit = 60, amount = 60 WHERE sn = %1").arg(invoiceDebit),
         invoiceSettlement},
        {"a row settled by invoices zeroed as a void zeroes it",
         QStringLiteral("UPDATE invmovement SET Debit = 0, Credit = 0, amount = 0, xstatus = 'VO' WHERE sn = %1")
             .arg(invoiceCredit),
         invoiceSettlement},
        {"a row settled by invoices moved to another customer",
         QStringLiteral("UPDATE invmovement SET agencyid = '%1' WHERE sn = %2").arg(waha.number).arg(invoiceDebit),
         invoiceSettlement},
        {"another settlement by invoices over a settled row",
         QStringLiteral("UPDATE invmovement SET compromise = 999999 WHERE sn = %1").arg(invoiceDebit),
         invoiceSettlement},
        {"an open row of another customer settled under a settlement by invoices' number",
         QStringLiteral("UPDATE invmovement SET applyx = 1, compromise = %1 WHERE sn = %2")
             .arg(invoiceSettlement.toLongLong())
             .arg(theirsByInvoices),
         invoiceSettlement},
        {"an open row of another customer given a settlement by invoices' number",
         QStringLiteral("UPDATE invmovement SET compromise = %1 WHERE sn = %2")
             .arg(invoiceSettlement.toLongLong())
             .arg(theirsByInvoices),
         invoiceSettlement},
        {"a row settled by invoices given another remark",
         QStringLiteral("UPDATE invmovement SET Remarks = 'ملاحظة' WHERE sn = %1").arg(invoiceDebit), QString()},
        {"a settlement by invoices released, then one of its rows deleted",
         QStringLiteral("UPDATE invmovement SET applyx = 0, compromise = 0 WHERE compromise = %1; "
                        "DELETE FROM invmovement WHERE sn = %2")
             .arg(invoiceSettlement.toLongLong())
             .arg(invoiceCredit),
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for each case, configured like a workstation's, so that no session
        // state is carried over from a statement that failed. The statements go to the server
        // directly, which leaves the ledgers' triggers as the only thing that can refuse them.
        vdb::Connection workstation;
        vtest::configure(workstation, db->name());
        QString refusal;
        try {
            // The first refusal throws and skips the remaining statements. In a case of two
            // statements the refusal may come from either, and the text is checked the same way.
            for (const QString& statement : c.sql.split(QStringLiteral("; ")))
                workstation.execute(statement);
        } catch (const vdb::DbError& e) {
            refusal = ledger::markedRowRefusal(e).value_or(QStringLiteral("not the guard's: ") + e.message());
        }
        if (c.names.isEmpty()) {
            EXPECT_EQ(refusal, QString());
        } else {
            EXPECT_TRUE(refusal.contains(c.names)) << refusal.toStdString();
        }
    }
    // The settled ticket and the claimed row must both have survived the attempts. The credit note
    // is left out because the case that releases its settlement goes on to delete it.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE sn IN (%1, %2)").arg(sold).arg(claimedRow)),
              QStringLiteral("2"));
}

// The cells an operator types over in the statement for correction and in
// the refunds account go through the ledger's guard: a typed value that
// would leave a settlement not netting to zero, its flag and number saying
// two things, a settlement holding two customers' rows, or a claim asking
// another figure than its row holds, is refused naming the settlement or
// the claim, and nothing is written. A repair that breaks no document is
// written as typed.
TEST_F(MarksGuardTest, TypedCellsAreRefusedWhereTheyWouldBreakASettlementOrAClaim)
{
    using ledger::LineField;
    using tickets::RefundAccountColumn;
    // The row a case types into, and the document a refusal must name.
    struct Cell {
        qint64 sn = 0;
        QString names;
    };
    struct Case {
        const char* name;
        const char* refusal;  // "" : written as typed
        std::function<Cell()> row;
        // Types the value into the row prepared by `row` and returns the answer, empty when it was
        // written. It receives the cell because some cases type the settlement's number, which is
        // known only once the row exists.
        std::function<QString(const Cell&)> type;  // what the edit answered
    };
    // A ticket of 340 settled against a credit note of 340: the row `which` (0 the ticket, 1 the note).
    const auto settledPair = [](int which) {
        // Both rows of the pair carry the same settlement number, so the name is right whichever
        // is chosen. The statement cases type into the ticket, the refunds account cases into the
        // credit note.
        const qint64 sold = ticket(nakheel);
        const qint64 credit = note(NoteKind::Credit, nakheel, "340");
        EXPECT_EQ(settled(ctx, nakheel, {sold, credit}), QString());
        const qint64 sn = which == 0 ? sold : credit;
        return Cell{sn, settlementOf(sn)};
    };
    const auto settledTicket = [&] { return settledPair(0); };
    const auto settledCredit = [&] { return settledPair(1); };
    // The returned lambda keeps the pointer and not a copy of the text. That works because string
    // literals are passed in, which last as long as the program.
    const auto typed = [](LineField field, const char* text) {
        return [field, text](const Cell& c) {
            return answered(ledger::editCustomerLine(ctx, c.sn, field, QString::fromUtf8(text), 3));
        };
    };
    const auto typedInRefunds = [](RefundAccountColumn column, const char* text) {
        return [column, text](const Cell& c) {
            return answered(tickets::editRefundAccountRow(ctx, c.sn, column, QString::fromUtf8(text)));
        };
    };
    // The party is held by reference until the case runs, so only objects that live that long may
    // be passed, such as the parties at the top.
    const auto openTicket = [](const Party& who) { return [&who] { return Cell{ticket(who), QString()}; }; };
    // Another customer's open row, named by a settlement's number.
    const auto theirsBeside = [&] { return Cell{ticket(waha), settledTicket().names}; };
    // Typing 340 over a debit of 340 is accepted because the settlement still nets to zero, while
    // 300 over the amount is refused. An open line may go from 340 to 350, since no document
    // depends on it. The flag and the number are also tried apart: clearing either one, or setting
    // the flag to 1 with no number, would leave them contradicting each other. The layer's case
    // sets both together, so only the foreign customer is left to object to.
    const QList<Case> cases = {
        {"a settled line's debit typed to zero", "التسوية رقم", settledTicket, typed(LineField::Debit, "0")},
        {"a settled line's amount typed over", "التسوية رقم", settledTicket, typed(LineField::Amount, "300")},
        {"a settled line's currency typed over", "التسوية رقم", settledTicket, typed(LineField::Currency, "USD")},
        {"a settled line's mark typed to 0", "التسوية رقم", settledTicket, typed(LineField::Settled, "0")},
        {"a settled line's settlement number typed away", "التسوية رقم", settledTicket,
         typed(LineField::Settlement, "")},
        {"another customer's open line typed into a settlement", "التسوية رقم", theirsBeside,
         [](const Cell& c) { return answered(ledger::editCustomerLine(ctx, c.sn, LineField::Settlement, c.names, 3)); }},
        {"another customer's line settled and numbered by the layer", "اكثر من عميل", theirsBeside,
         [](const Cell& c) {
             return saved(ctx, [&] {
                 ledger::changeCustomerRows(ctx, ledger::RowSelection::ofRows({c.sn}),
                                            ledger::CustomerChange()
                                                .set(ledger::CustomerColumn::Settled, 1)
                                                .set(ledger::CustomerColumn::Settlement, c.names));
             });
         }},
        {"an open line's mark typed to 1 without a settlement", "علامة التسوية", openTicket(nakheel),
         typed(LineField::Settled, "1")},
        {"a claimed line's debit typed over", "داخلة في المطالبة رقم",
         [] {
             const qint64 sn = ticket(waha);
             return Cell{sn, claimed(waha, sn)};
         },
         typed(LineField::Debit, "400")},
        {"a settled refund's mark typed to 0 in the refunds account", "التسوية رقم", settledCredit,
         typedInRefunds(RefundAccountColumn::Settled, "0")},
        {"a settled refund's number typed over in the refunds account", "التسوية رقم", settledCredit,
         typedInRefunds(RefundAccountColumn::Settlement, "123456")},
        {"an open refund marked settled in the refunds account", "علامة التسوية",
         [] { return Cell{note(NoteKind::Credit, nakheel, "25"), QString()}; },
         typedInRefunds(RefundAccountColumn::Settled, "1")},
        // Repairs that leave every document as it was.
        {"a settled line's remarks", "", settledTicket, typed(LineField::Remarks, "مراجعة")},
        {"a settled line's debit typed to what it holds", "", settledTicket, typed(LineField::Debit, "340")},
        {"an open line's debit", "", openTicket(nakheel), typed(LineField::Debit, "350")},
        {"an open refund's remarks in the refunds account", "",
         [] { return Cell{note(NoteKind::Credit, nakheel, "25"), QString()}; },
         typedInRefunds(RefundAccountColumn::Remarks, "ok")},
    };
    // Holds the columns that a settlement or a claim depends on, for every row. CONCAT_WS skips
    // NULL values, so the number is wrapped to keep its place in the text when a row has none.
    const QString ledgerRows = QStringLiteral(
        "SELECT CONCAT_WS('|', sn, agentid, Debit, Credit, amount, xcurr, applyx, IFNULL(compromise, ''), requested) "
        "FROM agentmove ORDER BY sn");
    const QStringList unbalanced = unbalancedSettlements(), across = settlementsAcrossParties();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Cell cell = c.row();
        // Taken after the case has made its rows and before it types, so the comparison covers the
        // edit alone.
        const QStringList before = rows(ledgerRows);
        const QString answer = c.type(cell);
        // An accepted edit is meant to change the ledger, so the comparisons with the earlier
        // state are skipped.
        if (!*c.refusal) {
            EXPECT_EQ(answer, QString());
            continue;
        }
        EXPECT_TRUE(answer.contains(QString::fromUtf8(c.refusal))) << answer.toStdString();
        EXPECT_TRUE(cell.names.isEmpty() || answer.contains(cell.names))
            << answer.toStdString() << " does not name " << cell.names.toStdString();
        EXPECT_EQ(rows(ledgerRows), before);
        EXPECT_EQ(unbalancedSettlements(), unbalanced);
        EXPECT_EQ(settlementsAcrossParties(), across);
    }
}

// A carried difference is an open line (kind 9, flag clear) that keeps the
// number of the settlement whose difference it carries forward. It is an
// open item: the program's settlement and the layer's settle it later under
// a number of its own, and that settlement then holds it against the first
// one's undo; while it is open a line delete or the first settlement's undo
// takes it away.
TEST_F(MarksGuardTest, ACarriedDifferenceIsAnOpenItemUntilSettledUnderANumberOfItsOwn)
{
    // 340 sold and 300 credited, settled with the 40 still owed carried forward.
    const QString first = QStringLiteral("880001");
    const qint64 sold = ticket(nakheel);
    const qint64 credited = note(NoteKind::Credit, nakheel, "300");
    // The layer's routine accepts the pair although it leaves 340 - 300 = 40 owing. The carried
    // line is written separately below.
    ASSERT_EQ(saved(ctx, [&] { ledger::settleCustomerRows(ctx, ledger::RowSelection::ofRows({sold, credited}), first); }),
              QString());
    // Writes the line straight into the table and returns its sn, which is the highest among the
    // rows of code 9 because it was just added. The flag is 0 while the number is already the
    // first settlement's, the combination that makes it an open item with a link back. Each call
    // adds another line of 40.
    const auto carried = [&] {
        vtest::exec(db->name(),
                    QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, srvcode, Status, Debit, "
                                   "Credit, xcurr, xrate, amount, applyx, compromise, Remarks, paxname, routex) VALUES "
                                   "(%1, '%2', '%3', '%4', 9, '1', 40, 0, 'LYD', 1, 40, 0, '%4', 'تسوية رقم# %4', "
                                   "'فرق مدين تسوية رقم# %4', 'فرق مدين تسوية رقم# %4')")
                        .arg(nakheel.number, nakheel.account, today.toString(Qt::ISODate), first));
        return one(QStringLiteral("SELECT MAX(sn) FROM agentmove WHERE srvcode = 9")).toLongLong();
    };
    // Shows flag and number as one text, so 1|880002 is a settled row and 0| an open one without a
    // number. Both are compared at once, because one changed without the other would be wrong.
    const QString marks = QStringLiteral("SELECT CONCAT(applyx, '|', TRIM(IFNULL(compromise, ''))) FROM agentmove "
                                         "WHERE sn = %1");

    // The program's settlement of the carried 40 against a credit of 40.
    const qint64 owed = carried();
    ASSERT_EQ(settled(ctx, nakheel, {owed, note(NoteKind::Credit, nakheel, "40")}), QString());
    const QString second = settlementOf(owed);
    // The line arrived holding the first settlement's number. It must have been replaced by a new
    // one, or the two settlements couldn't be told apart or undone on their own.
    EXPECT_NE(second, first);
    EXPECT_EQ(one(marks.arg(owed)), QStringLiteral("1|") + second);

    // The layer's settle of another carried line.
    const qint64 again = carried();
    const qint64 paid = note(NoteKind::Credit, nakheel, "40");
    EXPECT_EQ(saved(ctx,
                    [&] {
                        ledger::settleCustomerRows(ctx, ledger::RowSelection::ofRows({again, paid}),
                                                   QStringLiteral("880002"));
                    }),
              QString());
    EXPECT_EQ(one(marks.arg(again)), QStringLiteral("1|880002"));

    // An open one is an open item: a line delete takes it.
    const qint64 openLine = carried();
    // The line is passed with the first settlement's number because that is what it holds. The
    // number alone doesn't protect it: with the flag at 0 it is deleted like any open row.
    EXPECT_EQ(answered(ledger::deleteCustomerLines(ctx, {{openLine, first}}, nakheel.name)), QString());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE sn = %1").arg(openLine)), QStringLiteral("0"));

    // The first settlement's undo leaves the carried lines another
    // settlement holds: refused naming it, nothing released.
    const QString undone = answered(
        ledger::undoSettlement(ctx, ledger::SettlementBook::Customer, first, nakheel.name, ctx.places));
    // Two later settlements stand in the way, and naming either one is enough. Their lines no
    // longer hold the first number, yet the undo has to find them and stop.
    EXPECT_TRUE(undone.contains(second) || undone.contains(QStringLiteral("880002"))) << undone.toStdString();
    // A refused undo must release nothing, so both the carried line under its new settlement and
    // the ticket under the first keep flag and number.
    EXPECT_EQ(one(marks.arg(owed)), QStringLiteral("1|") + second);
    EXPECT_EQ(one(marks.arg(sold)), QStringLiteral("1|") + first);
    // Each later settlement has the carried debit of 40 and a credit of 40. The sum is compared as
    // text, with the four decimals the column returns.
    for (const QString& n : {second, QStringLiteral("880002")})
        EXPECT_EQ(one(QStringLiteral("SELECT SUM(Credit - Debit) FROM agentmove WHERE compromise = '%1'").arg(n)),
                  QStringLiteral("0.0000"));

    // Once those are undone, the first undo takes its open carried lines
    // with it and frees its own.
    for (const QString& n : {second, QStringLiteral("880002")})
        EXPECT_EQ(answered(ledger::undoSettlement(ctx, ledger::SettlementBook::Customer, n, nakheel.name, ctx.places)),
                  QString());
    EXPECT_EQ(answered(ledger::undoSettlement(ctx, ledger::SettlementBook::Customer, first, nakheel.name, ctx.places)),
              QString());
    // The carried lines existed only to bring the first settlement's difference forward, so they
    // disappear with it. The ticket is a document of its own and stays, open and without a number.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE sn IN (%1, %2)").arg(owed).arg(again)),
              QStringLiteral("0"));
    EXPECT_EQ(one(marks.arg(sold)), QStringLiteral("0|"));
}

} // namespace
