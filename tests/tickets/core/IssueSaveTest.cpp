// The issue form's save without a window: a sale posted to every table with
// the customer number of the chosen account, the entry balanced whatever
// the fixed vendor amount (also for a purchase abroad), the TR register row
// under the posted TR number, a refund to the refunds customer, accounts
// of no party refused, a failure at any row leaving nothing, and several
// workstations saving at once.
#include "tickets/core/IssueSave.h"

#include "platform/clock/Clock.h"
#include "services/core/Pricing.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/Printing.h"
#include "support/Workstations.h"
#include "tickets/core/IssueLists.h"
#include "tickets/core/IssuePricing.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

using money::Amount;
using money::Rate;
using namespace services;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }
Rate r(const char* text) { return *Rate::parse(QString::fromLatin1(text)); }

// Both the fixed clock and the date of each service, so dates read back from the tables can be
// compared as literals.
const QDate March10(2025, 3, 10);

// Fixture for saves against a real test database. The parties, currencies and accounts are
// inserted once for the suite, and each test starts from them with no saved services; sale() and
// priced() build the requests that the tests then alter by a field or two.
class IssueSaveTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("iss"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('1', 'شركة الافق', '1201001', 0), ('998899', 'حساب الترجيع', '1209999', 0)"));
        // The first vendor's four rates are all different, so the commission test at the end can
        // tell which column was used. The second has none and serves only as another vendor.
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno, officecomm, domcomm, agentcomm, "
                            "domagentcomm) VALUES (5, 'الناقل', '2101005', 7, 5, 3, 2), (6, 'الثاني', '2101006', 0, "
                            "0, 0, 0)"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, sn, name, decimalplace) VALUES "
                            "('LYD', 1, 'دينار ليبي', 3), ('USD', 2, 'دولار امريكي', 2)"));
        // 1209001 is in the chart of accounts but belongs to no agency or vendor above. The
        // refusal test depends on that, so do not give it a party.
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('412011001', 'خصم مسموح به', 6), "
                            "('1201001', 'شركة الافق', 6), ('1209999', 'حساب الترجيع', 6), ('2101005', 'الناقل', 6), "
                            "('2101006', 'الثاني', 6), ('1209001', 'صندوق', 6)"));
        // Must follow the inserts: the tests count on these rows still being there after the reset
        // in SetUp.
        db->keepRows();
    }

    void SetUp() override
    {
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        // Cleared before and after each test, so a hook left by a failed test cannot break the
        // next one's saves.
        core::setFaultHook({});
    }
    void TearDown() override
    {
        core::setFaultHook({});
        vclock::clearOverride();
    }

    // The sale of the issue: all LYD at rate 1, CE1 100, CE14 20, customer
    // account 1201001, vendor account 2101005.
    static NewService sale(const QString& status = kSale)
    {
        // Only account numbers are given for the two parties. The save has to find the customer's
        // number from the account, which is what several tests check.
        NewService s;
        s.settings.discountAccount = QStringLiteral("412011001");
        s.vendorAccount = QStringLiteral("2101005");
        s.customerAccount = QStringLiteral("1201001");
        s.customerName = QStringLiteral("شركة الافق");
        s.serviceName = QStringLiteral("تذاكر طيران");
        s.serviceCode = 1;
        s.airTicket = true;
        s.carrier = QStringLiteral("148");
        s.docno = QStringLiteral("1482345678");
        s.paxAge = QStringLiteral("ADT");
        s.paxName = QStringLiteral("SALEM/ALI MR");
        s.date = March10;
        s.from = s.to = March10;
        s.staffSign = QStringLiteral("MS");
        // A reference into s, so the lines below fill the service itself and not a copy.
        PricingInput& p = s.pricing;
        p.places = 3;
        p.status = status;
        p.baseFare = a("100");
        p.taxes = a("20");
        p.purchaseCurrency = p.saleCurrency = QStringLiteral("LYD");
        p.saleRate = p.purchaseRate = p.saleLocalRate = Rate::one();
        return s;
    }

    // The pricing case: CE2 "=" 5, CE13 "%" 7, AMZ 3, CE4 "=" 10, CE5 "%" 2.
    static NewService priced()
    {
        NewService s = sale();
        PricingInput& p = s.pricing;
        p.vendorCommission = {a("5"), Mode::Fixed};
        p.vendorDiscount = {a("7"), Mode::Percent};
        p.vendorFixed = a("3");
        p.customerExtra = {a("10"), Mode::Fixed};
        p.customerDiscount = {a("2"), Mode::Percent};
        return s;
    }

    // The name is pasted into the SQL because a table name cannot be a bound value; pass literals
    // only.
    static int count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt();
    }
};

TEST_F(IssueSaveTest, ASaleInTheLocalCurrencyPostsEveryRowUnderTheCustomerNumber)
{
    // With no commission, extra or discount, both sides are 100 + 20 = 120 and the entry has just
    // two lines. A row is read back as its columns joined by a bar, with amounts at four places.
    const SaveOutcome o = tickets::saveIssue(ctx, sale());
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT accno, madeen, daeen, entityno FROM details ORDER BY sn")),
              (QStringList{"1201001|120.0000|0.0000|1", "2101005|0.0000|120.0000|1"}));
    // Customer 1 is the agencyid found from account 1201001; the request never names it.
    EXPECT_EQ(rows(QStringLiteral("SELECT total, status, custid, genaccno FROM cashier")),
              QStringList{"120.0000|1|1|1201001"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, agentid, GenAccno FROM agentmove")),
              QStringList{"120.0000|1|1201001"});
    // The vendor's statement is keyed by the ledger account, not by the vendor's code 5, unlike
    // the customer's ledger, which holds the agency number.
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, vendorid FROM vendorstatment")), QStringList{"120.0000|2101005"});
    // The register row carries the TR number drawn by the save.
    const QString tr = QString::number(o.numbers.tr);
    EXPECT_EQ(rows(QStringLiteral("SELECT tr FROM foreigntrans")), QStringList{tr});
    EXPECT_EQ(rows(QStringLiteral("SELECT trno, servtype, usersign, vendor, customer, servcode, xdate FROM trlist")),
              QStringList{tr + QStringLiteral("|تذاكر طيران|MS|2101005|1201001|1|2025-03-10")});
}

TEST_F(IssueSaveTest, TheEntryBalancesWithAFixedVendorAmount)
{
    // Debits 133 + 2, credits 121 + (7 + 10 - 3); then the same bought in
    // USD at 4.8 and sold in the local currency.
    const SaveOutcome o = tickets::saveIssue(ctx, priced());
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    // The customer's discount of 2 is debited to the discount account from the settings. The 14 is
    // a second credit on the vendor's account, separate from the 121 owed, and the fixed amount of
    // 3 has been taken out of it; otherwise the credits would exceed the debits of 135 by 3.
    EXPECT_EQ(rows(QStringLiteral("SELECT accno, madeen, daeen FROM details ORDER BY sn")),
              (QStringList{"1201001|133.0000|0.0000", "412011001|2.0000|0.0000", "2101005|0.0000|121.0000",
                           "2101005|0.0000|14.0000"}));

    NewService usd = priced();
    // A new number is needed because the same document for the same vendor would be refused.
    usd.docno = QStringLiteral("1482345679");
    usd.pricing.purchaseCurrency = QStringLiteral("USD");
    usd.pricing.saleRate = usd.pricing.purchaseRate = r("4.8");
    const SaveOutcome o2 = tickets::saveIssue(ctx, usd);
    ASSERT_TRUE(o2.saved()) << o2.message.toStdString();
    // Limited to the second save's entry, since the first one's lines are still in the table. Each
    // line is 4.8 times its local counterpart, and 638.4 + 9.6 = 580.8 + 67.2 = 648.
    EXPECT_EQ(rows(QStringLiteral("SELECT accno, madeen, daeen FROM details WHERE entityno = %1 ORDER BY sn")
                       .arg(o2.numbers.entry.entityNo)),
              (QStringList{"1201001|638.4000|0.0000", "412011001|9.6000|0.0000", "2101005|0.0000|580.8000",
                           "2101005|0.0000|67.2000"}));
    // Counts entries whose sides differ, over both saves, so it also holds if the number of lines
    // per entry changes.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM (SELECT entityno FROM details GROUP BY entityno "
                                  "HAVING SUM(madeen) <> SUM(daeen)) u")),
              QStringList{"0"});
}

TEST_F(IssueSaveTest, ARefundGoesToTheRefundsCustomerAwaitingApproval)
{
    // The request still names customer 1201001. The refunds customer comes from the settings, and
    // both its number and its account have to be set.
    NewService s = sale(kRefund);
    s.settings.refundsCustomer = QStringLiteral("998899");
    s.settings.refundsAccount = QStringLiteral("1209999");
    const SaveOutcome o = tickets::saveIssue(ctx, s);
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    // The ledger row stands under the refunds customer, with the original customer kept in
    // oldagentid. The amount is a credit, where a sale's is a debit.
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, GenAccno, oldagentid, rfstatus, Credit FROM agentmove")),
              QStringList{"998899|1209999|1|1|120.0000"});
    // Awaiting approval, a refund has its register row but no journal lines yet.
    EXPECT_EQ(count("details"), 0);
    EXPECT_EQ(count("trlist"), 1);
}

// A refund typed with fare -500 and taxes -100, as the money going back, is
// a refund of 600: its register row carries the fare and taxes negative
// once, the cashier item minus the net, the ledgers 600.
TEST_F(IssueSaveTest, ARefundTypedNegativeIsTheRefundOfItsSize)
{
    for (const bool negative : {false, true}) {
        SCOPED_TRACE(negative ? "typed negative" : "typed positive");
        // Each query below expects exactly one row, so the previous round's rows must go first.
        clear({"foreigntrans", "foretax", "foredetails", "cashier", "agentmove", "vendorstatment", "trlist"});
        NewService s = sale(kRefund);
        s.docno = negative ? QStringLiteral("1482345680") : QStringLiteral("1482345681");
        s.pricing.baseFare = a(negative ? "-500" : "500");
        s.pricing.taxes = a(negative ? "-100" : "100");
        const SaveOutcome o = tickets::saveIssue(ctx, s);
        ASSERT_TRUE(o.saved()) << o.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT fcrvendprice, vendtax, clientdue FROM foreigntrans")),
                  QStringList{"-500.0000|-100.0000|-600.0000"});
        EXPECT_EQ(rows(QStringLiteral("SELECT total, grandtot, dueamount, amount FROM cashier")),
                  QStringList{"-600.0000|-600.0000|-600.0000|-600.0000"});
        // The ledgers hold the size of the refund in a one-sided column and the signed value in
        // amount: a credit for the customer, a debit for the vendor. A sign applied twice would
        // show up in one of the two.
        EXPECT_EQ(rows(QStringLiteral("SELECT Credit, amount FROM agentmove")), QStringList{"600.0000|-600.0000"});
        EXPECT_EQ(rows(QStringLiteral("SELECT Debit, amount FROM vendorstatment")), QStringList{"600.0000|-600.0000"});
    }
}

TEST_F(IssueSaveTest, AnAccountOfNoPartyOrAZeroRateIsRefusedAndNothingWritten)
{
    // Each service is valid except for one field, so the message can only come from that field.
    NewService noCustomer = sale();
    noCustomer.customerAccount = QStringLiteral("1209001");
    NewService noVendor = sale();
    noVendor.vendorAccount = QStringLiteral("1209001");
    // An exchange: its net due may be zero, its rate may not.
    NewService noRate = sale(kExchange);
    noRate.pricing.saleRate = Rate();
    // A hosted server out of the workstation's reach.
    NewService offline = sale();
    offline.settings.noConnection = true;
    // The services are held by reference and must outlive the table. focus names the box the form
    // should go to, and is empty when no box is to blame.
    const struct {
        const char* name;
        const NewService& service;
        const char* message;
        const char* focus;
    } cases[] = {
        {"no internet", offline, "لا بوجد اتصال بالانترنت !!!", ""},
        {"customer", noCustomer, "الحساب 1209001 لا يخص أي عميل", "EE1"},
        {"vendor", noVendor, "الحساب 1209001 لا يخص أي مزود", "CB1"},
        {"rate", noRate, "يجب تحديد سعر الصرف", "Edit4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SaveOutcome o = tickets::saveIssue(ctx, c.service);
        ASSERT_TRUE(o.refused());
        // The messages are Arabic and must be read as UTF-8; the box names are plain ASCII, so
        // Latin-1 is enough for them.
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        EXPECT_EQ(o.focus, QLatin1String(c.focus));
    }
    // Checked once after all the cases: no refusal may leave a row in any of these tables.
    for (const char* table : {"foreigntrans", "cashier", "agentmove", "details", "trsn", "trlist"})
        EXPECT_EQ(count(table), 0) << table;
}

TEST_F(IssueSaveTest, AVoidMustOweNothingAndIsPostedAsZeros)
{
    // The plain sale still owes 100 + 20 = 120, so voiding it is refused before anything is
    // written.
    const SaveOutcome charged = tickets::saveIssue(ctx, sale(kVoid));
    ASSERT_TRUE(charged.refused());
    EXPECT_EQ(charged.message, QStringLiteral("في حالة الالغاء يجب ان يكون اجمالي المعاملة يساوي صفر"));
    EXPECT_EQ(count("foreigntrans"), 0);

    // The customer's discount takes the whole price off: nothing is owed.
    NewService s = sale(kVoid);
    // A fixed discount of 120 equals fare plus taxes and brings the net due to exactly zero, the
    // one state in which a void is accepted.
    s.pricing.customerDiscount = {a("120"), Mode::Fixed};
    const SaveOutcome o = tickets::saveIssue(ctx, s);
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    // The fare box still holds 100 and the taxes 20, yet the posted row has zeros: a void does not
    // carry its typed amounts into the tables.
    EXPECT_EQ(rows(QStringLiteral("SELECT fcrvendprice, vendtax, clientdue FROM foreigntrans")),
              QStringList{"0.0000|0.0000|0.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit FROM agentmove")), QStringList{"0.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit FROM vendorstatment")), QStringList{"0.0000"});
    // Asks for no line with an amount, so it holds whether the entry has zero lines or no lines at
    // all.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE madeen <> 0 OR daeen <> 0")), QStringList{"0"});
    EXPECT_EQ(count("trlist"), 1);
}

TEST_F(IssueSaveTest, TheSameDocumentIsRefusedForTheSameVendorOnly)
{
    ASSERT_TRUE(tickets::saveIssue(ctx, sale()).saved());
    NewService again = sale();
    // A different carrier does not make it another document: the number and the vendor decide. The
    // last save below proves the other half, as the same number passes for vendor 2101006.
    again.carrier = QStringLiteral("546");
    const SaveOutcome o = tickets::saveIssue(ctx, again);
    ASSERT_TRUE(o.refused());
    // Only the opening words are compared; the rest of the message is left open.
    EXPECT_TRUE(o.message.startsWith(QStringLiteral("توجد خدمة  سابقة بنفس الرقم"))) << o.message.toStdString();
    NewService other = sale();
    other.vendorAccount = QStringLiteral("2101006");
    EXPECT_TRUE(tickets::saveIssue(ctx, other).saved());
}

TEST_F(IssueSaveTest, AFailureAtAnyRowLeavesNothing)
{
    // The steps at which the hook breaks the save, ending with the commit itself, when every row
    // has already been written. A new table written by the save needs its step here and its name
    // in the list below.
    for (const char* failAt : {"foreigntrans", "cashier", "agentmove", "vendorstatment", "details", "numbers",
                               "trlist", "commit"}) {
        SCOPED_TRACE(failAt);
        // Scoped to one round, so the hook is gone before the next step's hook is set.
        core::ScopedFaultHook hook([failAt](const QString& step) {
            if (step == QLatin1String(failAt))
                throw std::runtime_error("broken");
        });
        // A broken step comes out as the exception itself, not as a refused outcome.
        EXPECT_THROW(tickets::saveIssue(ctx, sale()), std::runtime_error);
        for (const char* table : {"foreigntrans", "cashier", "agentmove", "vendorstatment", "details", "trsn",
                                  "trlist", "traceop"})
            EXPECT_EQ(count(table), 0) << table;
    }
}

TEST_F(IssueSaveTest, WorkstationsSavingAtOnceGetDistinctNumbers)
{
    // Each simulated workstation has its own connection, because one connection cannot hold
    // several transactions at once. They are all set up before the threads start, so that
    // connecting does not spread out the saves.
    constexpr int n = 4;
    std::vector<std::unique_ptr<vdb::Connection>> connections;
    for (int w = 0; w < n; ++w) {
        connections.push_back(std::make_unique<vdb::Connection>());
        vtest::configure(*connections.back(), db->name());
    }
    // Lets no thread save until all have arrived, which makes the saves overlap as far as
    // possible.
    std::latch start{n};
    // Sized in advance: each thread writes only its own element, so no lock is needed, and the
    // vector must not grow while they run.
    std::vector<SaveOutcome> results(n);
    std::vector<std::thread> threads;
    for (int w = 0; w < n; ++w)
        threads.emplace_back([&, w] {
            core::Context c = vtest::coreContext(*connections[w]);
            NewService s = sale();
            // Pads the index to two digits, giving 1482345600 to 1482345603. The numbers must
            // differ, or the duplicate check for the same vendor would refuse all but one.
            s.docno = QStringLiteral("14823456%1").arg(w, 2, 10, QLatin1Char('0'));
            start.arrive_and_wait();
            results[w] = tickets::saveIssue(c, s);
        });
    // The results may be read only after every thread has ended.
    for (std::thread& t : threads)
        t.join();
    // A set drops duplicates, so a size of n means that no number was handed out twice.
    QSet<qint64> trs, entries;
    for (const SaveOutcome& o : results) {
        ASSERT_TRUE(o.saved()) << o.message.toStdString();
        trs.insert(o.numbers.tr);
        entries.insert(o.numbers.entry.entityNo);
    }
    EXPECT_EQ(trs.size(), n);
    EXPECT_EQ(entries.size(), n);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(DISTINCT trno) FROM trlist")), QStringList{QString::number(n)});
}

// A city code the route boxes do not know, added on eight workstations at
// once (each added as it was typed, in its own case): it is there once, and
// no workstation fails. A test trigger holds each insert until all eight
// are under way, so that each has looked for the code before any writes it.
TEST_F(IssueSaveTest, ACityCodeAddedOnSeveralWorkstationsAtOnceIsAddedOnce)
{
    constexpr int kStations = 8;
    // InnoDB is required here: the test relies on a lock on this single row.
    exec(QStringLiteral("CREATE TABLE testhold (id INT PRIMARY KEY) ENGINE=InnoDB"));
    exec(QStringLiteral("INSERT INTO testhold VALUES (1)"));
    // The trigger reads the held row with a shared lock, so each insert stops there for as long as
    // the holder keeps its exclusive lock.
    exec(QStringLiteral("CREATE TRIGGER testhold_city BEFORE INSERT ON cities FOR EACH ROW BEGIN "
                        "DECLARE v INT; SELECT id INTO v FROM testhold WHERE id = 1 LOCK IN SHARE MODE; END"));
    // Removes the trigger and table however the test ends; left behind, they would hold up or
    // break later inserts into cities. It is declared before the holder, so it runs after the
    // holder has been destroyed.
    struct Dropped {
        ~Dropped()
        {
            exec(QStringLiteral("DROP TRIGGER IF EXISTS testhold_city"));
            exec(QStringLiteral("DROP TABLE IF EXISTS testhold"));
        }
    } dropped;
    vdb::Connection holder;
    vtest::configure(holder, db->name());
    holder.startTransaction();
    // Takes the exclusive lock before any station starts, and keeps it until the rollback below.
    holder.execute(QStringLiteral("SELECT id FROM testhold WHERE id = 1 FOR UPDATE"));
    // Written by the station threads while the main thread polls them, hence atomic.
    std::vector<std::atomic<quint64>> sessions(kStations);
    std::vector<std::atomic<bool>> done(kStations);
    std::vector<std::string> failures;
    // Runs in a thread of its own because the stations cannot finish until the lock is released,
    // and the main thread has to stay free to release it.
    std::thread stations([&] {
        failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& c, int w) {
            sessions[size_t(w)] = vtest::sessionId(c.company());
            try {
                // Odd stations type the code in lower case and even ones in upper case, so the two
                // spellings compete for one row.
                tickets::addCityCode(c, w % 2 ? QStringLiteral("qzx") : QStringLiteral("QZX"));
            } catch (...) {
                // Set on failure too, so the wait below can give up on a station that ended
                // without reaching the lock. The exception is passed on so that it is reported as
                // that station's failure.
                done[size_t(w)] = true;
                throw;
            }
            done[size_t(w)] = true;
        });
    });
    // EXPECT and not ASSERT: returning from here would destroy a thread that was never joined,
    // which ends the whole program.
    for (int w = 0; w < kStations; ++w)
        EXPECT_TRUE(vtest::waitUntilLockWait(sessions[size_t(w)], done[size_t(w)])) << w;
    // Frees all the waiting inserts together; this is the moment at which they collide on the same
    // code.
    holder.rollback();
    stations.join();
    // Filled by the stations thread, so it is read only after the join. An empty text means that
    // the station did not fail.
    for (int w = 0; w < kStations; ++w)
        EXPECT_EQ(failures[size_t(w)], "") << w;
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM cities WHERE code = 'QZX'")), QStringList{"1"});
}

TEST_F(IssueSaveTest, TheCommissionsShownForADomesticTicket)
{
    // The rates come from the first vendor's row: 5 is its domcomm and 2 its domagentcomm. The
    // closing true marks the ticket as domestic; otherwise 7 and 3 would be shown.
    const tickets::ShownCommissions s =
        tickets::displayComm(commissionRates(ctx, QStringLiteral("2101005"), QStringLiteral("1201001")), true);
    EXPECT_EQ(s.vendor, a("5"));
    EXPECT_EQ(s.vendorMode, Mode::Percent);
    EXPECT_EQ(s.customer, a("2"));
    EXPECT_EQ(s.customerMode, Mode::Percent);
}

} // namespace
