// The save of a new service without a window: the worked sale checked row
// by row in every table it writes (in a three- and a four-decimal company),
// the same ticket refunded and voided, the checks and their messages, the
// duplicate and debt-limit refusals, a failure at every row leaving nothing
// and no number used, sales in the local currency bought abroad, and
// several workstations saving at once.
#include "shell/core/FaultHook.h"
#include "services/core/SaveService.h"
#include "platform/clock/Clock.h"
#include "support/CommitHook.h"
#include "support/CoreContext.h"
#include "support/WorkedSale.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

using money::Amount;
using money::Rate;
using namespace services;

namespace {

// The parse result is dereferenced without a check, so pass only literals that are valid amounts
// within money::kMaxPlaces decimals. The same holds for r() and rates.
Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }
Rate r(const char* text) { return *Rate::parse(QString::fromLatin1(text)); }

// The date decides several expected values: the invoice sequence's year 2025, the journal entry's
// month 03 and year 2025, and the date inside the duplicate message.
const QDate March10(2025, 3, 10);

// The tests share one company database and one context, ctx, and run their saves through save() on
// the test's own thread. Tests with several workstations give every thread its own connection and
// context instead, and use the shared ones only to read the result afterwards.
class SaveServiceTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("svc"));
        // Customer 12 has no debt limit, 13 has one of 1000 for the limit tests, and 998899 is the
        // customer that refunds are booked to when the company has a refunds account.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0), ('13', 'وكالة الواحة', '113011002', 1000), "
                            "('998899', 'حساب الترجيع', '113019999', 0)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الليبية', '211011001')"));
        vtest::seedWorkedSaleReferences(exec);
        // The customers, the vendor and the worked sale's references are inserted before this
        // call, and the tests still rely on them after db->reset(). Add further shared reference
        // rows above it.
        db->keepRows();
    }

    void SetUp() override
    {
        // ctx outlives a test and the worked sale changes its decimals to four, so three is put
        // back here. That test also calls SetUp() itself between its cases.
        ctx.places = 3;
        // The clock stands at 10:00 UTC, while the rows are expected to say 12:00:00: what is
        // written is the company's local time, two hours ahead.
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        core::setFaultHook({});
    }
    void TearDown() override
    {
        // The hook and the clock override are set through free functions and not held by the
        // fixture, so both are undone here, even when a failed ASSERT ended the test early.
        core::setFaultHook({});
        vclock::clearOverride();
    }

    // The worked ticket (support/WorkedSale.h).
    static NewService worked(const QString& status = kSale) { return vtest::workedSale(status); }

    static SaveOutcome save(const NewService& s) { return saveNewService(ctx, s); }

    static int count(const char* table)
    {
        // The table name is placed in the SQL as text, because an identifier cannot be bound; pass
        // constants only. An empty result would read as 0.
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt();
    }

    // Debit minus credit of every journal entry that does not balance.
    static QStringList unbalanced()
    {
        // An entry is identified by its number together with month and year, hence the three
        // grouping columns. An entry of zero lines counts as balanced, and an empty table gives an
        // empty list, so tests that need lines to exist check that separately.
        return rows(QStringLiteral("SELECT EntityNo, Mon, Yr, SUM(madeen) - SUM(daeen) FROM details "
                                   "GROUP BY EntityNo, Mon, Yr HAVING SUM(madeen) <> SUM(daeen)"));
    }

    // Saves services[w] on workstation w, all at the same moment, each on a
    // connection of its own (at REPEATABLE READ when `repeatableRead`, as on
    // a server that logs by statement); a save that throws leaves its text
    // in failures[w].
    static std::vector<SaveOutcome> saveAtOnce(const std::vector<NewService>& services,
                                              std::vector<std::string>& failures, bool repeatableRead = false)
    {
        const size_t n = services.size();
        // The connections are held here, outside the threads, because each thread's context is
        // built on one of them for the whole save. Opening them before the threads start also
        // keeps connecting out of the race.
        std::vector<std::unique_ptr<vdb::Connection>> connections;
        for (size_t w = 0; w < n; ++w) {
            connections.push_back(std::make_unique<vdb::Connection>());
            vtest::configure(*connections.back(), db->name());
            // The level is set for the session, before the save opens its transaction, so it
            // applies to that transaction.
            if (repeatableRead)
                connections.back()->execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
        }
        std::latch start{std::ptrdiff_t(n)};
        // Both vectors get their full size before a thread starts. Each thread then writes only
        // its own element, so no lock is needed and no growth can move an element while another
        // thread writes.
        std::vector<SaveOutcome> results(n);
        failures.assign(n, std::string());
        std::vector<std::thread> threads;
        for (size_t w = 0; w < n; ++w) {
            threads.emplace_back([&, w] {
                core::Context c = vtest::coreContext(*connections[w]);
                // The context is built first, then the thread counts the latch down and waits. The
                // n-th arrival releases them together, so the saves overlap instead of running one
                // after another as the threads are created.
                start.arrive_and_wait();
                // An exception leaving a thread's function would end the whole test program. Its
                // text is kept for the caller instead, and results[w] stays a default outcome, so
                // callers check failures[w] as well.
                try {
                    results[w] = saveNewService(c, services[w]);
                } catch (const std::exception& e) {
                    failures[w] = e.what();
                }
            });
        }
        // Joining comes before the return because the threads refer to this function's locals. It
        // also makes their writes to results and failures visible to the caller.
        for (std::thread& t : threads)
            t.join();
        return results;
    }

    static const char* const kServiceTables[];
};

// The tables that must be empty after a refused or failed save. The sources of the numbers,
// invnoseq, genusn and numbercounter, are not in this list; the failure tests count them
// separately.
const char* const SaveServiceTest::kServiceTables[] = {"foreigntrans", "foretax", "foredetails", "cashier",
                                                       "agentmove",    "vendorstatment", "details", "traceop",
                                                       "trsn"};

// ---------------------------------------------------------------- the worked sale

TEST_F(SaveServiceTest, TheWorkedSaleRowByRowInEveryTable)
{
    // The base is 1000.125 and the taxes 250.5. Vendor: 1000.125 + 250.5 - 70.0088 = 1180.6162.
    // Customer: 1000.125 + 250.5 + 15 - 20.0025 = 1245.6225. The margin is what is left, net due
    // plus discount less vendor due: 1245.6225 + 20.0025 - 1180.6162 = 85.0088, or with three
    // decimals 1245.623 + 20.003 - 1180.616 = 85.010.
    const struct {
        int places;
        // The vendor's discount 7 % of 1000.125 is 70.00875, kept 70.0088;
        // the customer's 2 % is 20.0025. Due to the vendor 1180.6162, from the
        // customer 1245.6225, each rounded once to the company's decimals.
        const char *vendorDue, *netDue, *discount, *margin;
    } cases[] = {
        {3, "1180.6160", "1245.6230", "20.0030", "85.0100"},
        {4, "1180.6162", "1245.6225", "20.0025", "85.0088"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places);
        // Called by hand so that the second case finds empty tables and its numbers start at 1
        // again; without it the same ticket would be refused as a duplicate. It sets three
        // decimals, so the case's own places must be assigned after it.
        SetUp();
        ctx.places = c.places;
        const SaveOutcome r = save(worked());
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.numbers.tr, 1);
        EXPECT_EQ(r.numbers.invno, 1);
        EXPECT_EQ(r.numbers.seqsn, 1);
        EXPECT_EQ(r.numbers.entry, ledger::EntryKey::of(1, March10));
        // usn is the sn of the service's foreigntrans row. The other tables carry it to point back
        // to the service, so the expected rows below are built with it.
        const QString usn = QString::number(r.numbers.usn);
        const QString V = QString::fromLatin1(c.vendorDue), N = QString::fromLatin1(c.netDue),
                      D = QString::fromLatin1(c.discount), M = QString::fromLatin1(c.margin);

        // Only clientdue changes with the company's decimals. The component amounts keep four
        // places in both cases, so 70.0088 and 20.0025 stand here even when the amounts due are
        // rounded to three.
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT tr, xdate, vendglaccno, clientglaccno, srvscode, docno, status, paxage, Paxname, xfrom, "
                      "xto, remarks, xcurr, xrate, fcrvendprice, fcvendctype, fcvendcvalue, fcvendcamount, "
                      "fccompctype, fccompcvalue, fccompcamount, fcagentdtype, fcagentdvalue, fcagentdamount, "
                      "lccompcamount, lcagentdamount, clientdue, description, usersign, refno, vendtax, vdiscount, "
                      "vdiscountype, vdisvalue, carrier, salecurr, salexrate, saleaddamount, saledisamount, "
                      "fcvndfix, isair, evrate, invno, invType, invstatus, js, opid, officeid, seqsn, exchangetkt, "
                      "paytype FROM foreigntrans")),
                  QStringList{QStringLiteral(
                                  "1|2025-03-10|211011001|113011001|1|1482345678901|NW|ADT|SALEM/ALI MR|2025-03-20|"
                                  "2025-03-27|ملاحظة|LYD|1.000000|1000.1250|0|0.0000|0.0000|0|15.0000|15.0000|1|"
                                  "2.0000|20.0025|0.0000|0.0000|%1|طرابلس - اسطنبول|MS|X7K2LM|250.5000|7.0000|1|"
                                  "70.0088|148|LYD|1.000000|0.0000|0.0000|0.0000|0|1.000000|1|1|1|0|AH|1|1||2")
                                  .arg(N)});
        // The tax columns add up to the service's vendtax: 10 + 200 + 30.5 + 10 = 250.5. The base
        // fare stands beside them in fare, unrounded.
        EXPECT_EQ(rows(QStringLiteral("SELECT usn, airlineid, docno, Status, wv, yr, yq, xt, libya, cp, penalty, "
                                      "fare, seqsn FROM foretax")),
                  QStringList{usn + QStringLiteral("|148|1482345678901|NW|10.0000|200.0000|30.5000|10.0000|0.0000|"
                                                   "0.0000|0.0000|1000.1250|1")});
        // The three filled route columns spell the journey out and back, TIP, IST, TIP; the unused
        // ones stay empty.
        EXPECT_EQ(rows(QStringLiteral("SELECT usn, airlineid, docno, Status, r1, r2, r3, r4, r12, tktype, tktclass, "
                                      "flightno, papertkt, seqsn FROM foredetails")),
                  QStringList{usn + QStringLiteral("|148|1482345678901|NW|TIP|IST|TIP|||0|Y|TK640|0|1")});
        // The cashier item is open: paid and receiptno are NULL and its own invno is 0, although
        // the service already has invoice 1. Its total, grandtot, dueamount and amount all hold
        // the rounded net due.
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT xdate, xtime, custid, servcode, airlineid, docno, paxname, total, grandtot, dueamount, "
                      "officecomm, paidcomm, opid, cashierid, Gencompid, genofficeid, genaccno, status, agentname, "
                      "extstatus, description, invstatus, tr, remarks, docstatus, xcurr, xrate, amount, usn, seqsn, "
                      "vendorglaccno, paid, receiptno, invno FROM cashier")),
                  QStringList{QStringLiteral("2025-03-10|12:00:00|12|1|148|1482345678901|SALEM/ALI MR|%1|%1|%1|"
                                             "0.0000|0.0000|MS|00|35|1|113011001|1|شركة النخيل|0|"
                                             "طرابلس - اسطنبول|0|1|ملاحظة|NW|LYD|1.000000|%1|%2|1|211011001|NULL|"
                                             "NULL|0")
                                  .arg(N, usn)});
        // The sale stands on the debit side at the net due, in local currency in Debit and in the
        // sale currency in xdebit. The two agree here because the rate is one. oldagentid is
        // filled only when a refund moves to another customer.
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, Credit, Balance, "
                      "Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, grandtot, paxname, "
                      "routex, airlineid, exchangeamount, srvcode, tr, xcurr, amount, xrate, xdebit, xcredit, usn, "
                      "seqsn, oldagentid, rfstatus, extracomm, applyx, compromise FROM agentmove")),
                  QStringList{QStringLiteral("12|113011001|2025-03-10|1482345678901|0|0.0000|0.0000|%1|0.0000|0.0000|"
                                             "ملاحظة|1|35|1|NW|ADT||0.0000|0.0000|SALEM/ALI MR||148|0.0000|1|1|LYD|"
                                             "%1|1.000000|%1|0.0000|%2|1|NULL|0|0.0000|0|NULL")
                                  .arg(N, usn)});
        // The mirror of the customer's movement: the vendor is credited with what the agency owes
        // him, 1180.616 and not the customer's 1245.623.
        EXPECT_EQ(rows(QStringLiteral(
                      "SELECT vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, Credit, Balance, "
                      "Description, xcurr, xrate, amount, tr, usn, seqsn, airlineid, officeid, compromise, xdebit, "
                      "xcredit, applied FROM vendorstatment")),
                  QStringList{QStringLiteral("211011001|113011001|1|2025-03-10|1482345678901|0|NW|0.0000|%1|0.0000|"
                                             "SALEM/ALI MR|LYD|1.000000|%1|1|%2|1|148|1|0|0.0000|%1|0")
                                  .arg(V, usn)});
        // Customer, discount, vendor and the agency's margin on the second
        // vendor line: 70.009 + 15 in the form's own lines would miss by the
        // rounding, the margin line is what balances.
        const QString head = QStringLiteral("1|03|2025|2025-03-10|");
        // The journal's document number is the carrier and the ticket joined by a hyphen, unlike
        // the other tables, which keep the two in columns of their own.
        const QString tail = QStringLiteral("|148-1482345678901|1|1|LYD|1.000000|LYD|0|1");
        // With three decimals the debits are 1245.623 + 20.003 = 1265.626 and the credits 1180.616
        // + 85.010 = 1265.626. Ordering by sn also fixes the order in which the four lines are
        // written.
        EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, "
                                      "amount, xmadeen, xdaeen, docno, costcenter, srvcode, xcurr, xrate, glxcurr, "
                                      "chqflg, seqsn FROM details ORDER BY sn")),
                  (QStringList{
                      head + QStringLiteral("113011001|%1|0.0000|اثبات مبيعات تذاكر طيران|طرابلس - اسطنبول|%1|%1|0.0000")
                                 .arg(N) + tail,
                      head + QStringLiteral("412011001|%1|0.0000|اثبات مبيعات تذاكر طيران|طرابلس - اسطنبول|%1|%1|0.0000")
                                 .arg(D) + tail,
                      head + QStringLiteral("211011001|0.0000|%1|اثبات مبيعات تذاكر طيران|MS|%1|0.0000|%1").arg(V) + tail,
                      head + QStringLiteral("211011001|0.0000|%1|اثبات مبيعات تذاكر طيران|MS|%1|0.0000|%1").arg(M) + tail,
                  }));
        EXPECT_TRUE(unbalanced().isEmpty());
        // The audit row's usn holds the service's seqsn and not the foreigntrans sn. Both are 1
        // here; the concurrency test below joins on f.seqsn for this reason.
        EXPECT_EQ(rows(QStringLiteral("SELECT OpID, XDate, XTime, Operation, details, PC, more1, more2, GenCompID, usn "
                                      "FROM traceop")),
                  QStringList{QStringLiteral("AH|2025-03-10|12:00:00|تسجيل خدمة تذاكر طيران|1482345678901|WS-TEST|"
                                             "Vnd=7|Cust=12|35|1")});
        EXPECT_EQ(rows(QStringLiteral("SELECT trsn FROM trsn")), QStringList{QStringLiteral("1")});
        // Invoice numbers run by type and year, so this row is the counter for sales invoices of
        // 2025 and holds the last number given.
        EXPECT_EQ(rows(QStringLiteral("SELECT InvType, InvYr, InvNo FROM invnoseq")),
                  QStringList{QStringLiteral("Inv|2025|1")});
        EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM genusn")), QStringList{QStringLiteral("1")});
    }
}

// ---------------------------------------------------------------- refund and void

TEST_F(SaveServiceTest, TheSameTicketRefundedAndVoided)
{
    ASSERT_TRUE(save(worked()).saved());

    // The refund, with and without a refunds account.
    for (const bool refundsAccount : {false, true}) {
        SCOPED_TRACE(refundsAccount);
        // Empties only the tables whose single row is compared below. details, traceop, invnoseq
        // and trsn keep their rows, which is why later checks compare a count from before, read
        // the latest row, or expect counters that have moved on.
        clear({"agentmove", "cashier", "foreigntrans", "vendorstatment"});
        NewService rf = worked(kRefund);
        // This amount is recorded in foretax but does not enter the net due, which stays at
        // 1185.619 below.
        rf.taxes.cp = a("20");
        if (refundsAccount) {
            rf.settings.refundsCustomer = QStringLiteral("998899");
            rf.settings.refundsAccount = QStringLiteral("113019999");
        }
        const int linesBefore = count("details");
        const SaveOutcome r = save(rf);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        // An invalid key is how a save reports that it made no journal entry.
        EXPECT_FALSE(r.numbers.entry.valid());
        EXPECT_EQ(count("details"), linesBefore);  // a refund writes no journal lines
        // 1180.616 due back from the vendor; the customer gets 1180.616 - 15 + 20.003.
        EXPECT_EQ(r.numbers.pricing.netDue, a("1185.619"));
        const QString usn = QString::number(r.numbers.usn);
        const QString account = refundsAccount ? QStringLiteral("113019999") : QStringLiteral("113011001");
        // Amounts going back carry a minus sign in this table, while the percentages 7 of the
        // vendor and the fixed 15 of the company stay positive. AH and MS have changed places
        // between usersign and opid compared with the sale, and officeid is NULL.
        EXPECT_EQ(rows(QStringLiteral("SELECT clientglaccno, xrate, fcrvendprice, fcvendcvalue, fcvendcamount, "
                                      "fccompcvalue, fccompcamount, fcagentdvalue, fcagentdamount, lccompcamount, "
                                      "lcagentdamount, clientdue, vendtax, vdiscount, vdisvalue, usersign, opid, "
                                      "officeid, invType, invstatus, saleaddamount, fcvndfix FROM foreigntrans")),
                  QStringList{account + QStringLiteral("|1.000000|-1000.1250|0.0000|0.0000|15.0000|15.0000|-2.0000|"
                                                       "-20.0025|0.0000|0.0000|-1185.6190|-250.5000|7.0000|-70.0088|"
                                                       "AH|MS|NULL|2|2|0.0000|0.0000")});
        // Refunds count in a sequence of their own: the first gets 1 although the sale already
        // used invoice 1, and the second gets 2.
        EXPECT_EQ(r.numbers.invno, refundsAccount ? 2 : 1);
        // With a refunds account custid becomes 998899, but genaccno still names the customer's
        // own account 113011001.
        EXPECT_EQ(rows(QStringLiteral("SELECT custid, servcode, total, grandtot, dueamount, opid, genaccno, status, "
                                      "xrate, amount, usn FROM cashier")),
                  QStringList{(refundsAccount ? QStringLiteral("998899") : QStringLiteral("12")) +
                              QStringLiteral("|1|-1185.6190|-1185.6190|-1185.6190|AH|113011001|2|1.000000|-1185.6190|") +
                              usn});
        // The refund is a positive credit with a negative amount. When it is booked to the refunds
        // customer, both agentid and GenAccno change and oldagentid remembers customer 12;
        // otherwise oldagentid is NULL.
        EXPECT_EQ(rows(QStringLiteral("SELECT agentid, GenAccno, Debit, Credit, srvcode, amount, xdebit, xcredit, "
                                      "oldagentid, rfstatus, Status FROM agentmove")),
                  QStringList{(refundsAccount ? QStringLiteral("998899|113019999") : QStringLiteral("12|113011001")) +
                              QStringLiteral("|0.0000|1185.6190|1|-1185.6190|0.0000|1185.6190|") +
                              (refundsAccount ? QStringLiteral("12") : QStringLiteral("NULL")) + QStringLiteral("|1|RF")});
        // The vendor's side turns round as well: a debit of 1180.616, against the credit that the
        // sale gave him. Agentid holds whichever account the refund was booked to.
        EXPECT_EQ(rows(QStringLiteral("SELECT Agentid, srvstype, Debit, Credit, amount, xdebit, xcredit, status "
                                      "FROM vendorstatment")),
                  QStringList{(refundsAccount ? QStringLiteral("113019999") : QStringLiteral("113011001")) +
                              QStringLiteral("|1|1180.6160|0.0000|-1180.6160|1180.6160|0.0000|RF")});
        // The audit rows are not cleared between the saves, so the newest one is picked by the
        // highest sn.
        EXPECT_EQ(rows(QStringLiteral("SELECT Operation FROM traceop ORDER BY sn DESC LIMIT 1")),
                  QStringList{QStringLiteral("ترجيع خدمة تذاكر طيران")});
        EXPECT_EQ(rows(QStringLiteral("SELECT cp FROM foretax ORDER BY sn DESC LIMIT 1")),
                  QStringList{QStringLiteral("20.0000")});
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT InvType, InvNo FROM invnoseq ORDER BY InvType")),
              (QStringList{QStringLiteral("CRN|2"), QStringLiteral("Inv|1")}));

    // A void with the sold amounts still typed is refused...
    clear({"agentmove", "cashier", "foreigntrans", "vendorstatment", "details"});
    // The worked amounts give a net due of 1245.623, which a void may not have. The refusal points
    // at the net due box and uses up no number.
    NewService vo = worked(kVoid);
    SaveOutcome r = save(vo);
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.severity, core::Severity::Warning);
    EXPECT_EQ(r.message, QStringLiteral("في حالة الالغاء يجب ان يكون اجمالي المعاملة يساوي صفر"));
    EXPECT_EQ(r.focus, boxName(Box::NetDue));
    // ...and one with the amounts cleared charges the customer nothing again.
    vo.pricing.baseFare = vo.pricing.taxes = Amount();
    // Clearing the base and the taxes is not enough: the fixed extra of 15 would still leave a net
    // due of 15, so the three values are cleared too.
    vo.pricing.vendorDiscount.value = vo.pricing.customerExtra.value = vo.pricing.customerDiscount.value = Amount();
    r = save(vo);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    // invType is 1, so a void counts with the sales invoices and not with the credit notes.
    EXPECT_EQ(rows(QStringLiteral("SELECT fcrvendprice, clientdue, lccompcamount, lcagentdamount, vdisvalue, "
                                  "fccompcamount, invType FROM foreigntrans")),
              QStringList{QStringLiteral("0.0000|0.0000|0.0000|0.0000|0.0000|0.0000|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT total, amount, docstatus FROM cashier")),
              QStringList{QStringLiteral("0.0000|0.0000|VO")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount, xdebit FROM agentmove")),
              QStringList{QStringLiteral("0.0000|0.0000|0.0000|0.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount FROM vendorstatment")),
              QStringList{QStringLiteral("0.0000|0.0000|0.0000")});
    // The void's entry: the customer's and the vendor's line, both zero.
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen FROM details ORDER BY sn")),
              (QStringList{QStringLiteral("113011001|0.0000|0.0000"), QStringLiteral("211011001|0.0000|0.0000")}));
    // The sale is still registered once, the refunds and the void beside it.
    EXPECT_EQ(count("trsn"), 4);
}

// ---------------------------------------------------------------- checks

// A refund typed with a negative base, or a negative base and negative
// taxes, as the money going back, is saved as the same refund typed
// positive: its rows carry the refund's sign once, the cashier's total
// negative. (A sale's negative base is refused below.)
TEST_F(SaveServiceTest, ARefundTypedWithANegativeBaseSavesAsTheSameRefund)
{
    QStringList saved[3];
    for (const int negative : {0, 1, 2}) {
        SCOPED_TRACE(negative == 0 ? "positive" : negative == 1 ? "negative base" : "negative base and taxes");
        // The ticket, carrier and status are the same in the three rounds, so the earlier
        // foreigntrans row has to go or the next save would be refused as a duplicate.
        clear({"foreigntrans", "foretax", "foredetails", "cashier", "agentmove", "vendorstatment"});
        NewService rf = worked(kRefund);
        if (negative > 0)
            rf.pricing.baseFare = -rf.pricing.baseFare;
        if (negative > 1)
            rf.pricing.taxes = -rf.pricing.taxes;
        const SaveOutcome r = save(rf);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        // Only amounts are selected. Columns such as tr, usn and seqsn move on with every save and
        // would make equal refunds look different.
        for (const char* sql : {"SELECT fcrvendprice, fcagentdamount, clientdue, vendtax, vdisvalue FROM foreigntrans",
                                "SELECT total, amount FROM cashier", "SELECT Debit, Credit, amount FROM agentmove",
                                "SELECT Debit, Credit, amount FROM vendorstatment", "SELECT fare FROM foretax"})
            saved[negative] << rows(QLatin1String(sql));
    }
    EXPECT_EQ(saved[1], saved[0]);
    EXPECT_EQ(saved[2], saved[0]);
    // The comparisons above would also pass if the three rounds shared a wrong sign, so the first
    // round's values are pinned: money going back is negative.
    EXPECT_EQ(saved[0].value(0), QStringLiteral("-1000.1250|-20.0025|-1185.6190|-250.5000|-70.0088"));
    EXPECT_EQ(saved[0].value(1), QStringLiteral("-1185.6190|-1185.6190"));
}

TEST_F(SaveServiceTest, EachCheckWithItsMessageAndNothingWritten)
{
    const struct {
        const char* name;
        // Each case starts from the complete worked sale and spoils what its check looks at, so a
        // refusal can be traced to that change. Where a change trips two checks, the expected
        // message tells which one comes first.
        std::function<void(NewService&)> change;
        const char* message;
        Box focus;
    } cases[] = {
        {"vendor", [](NewService& s) { s.vendorAccount = QStringLiteral(" "); }, "يجب تحديد المزود", Box::Vendor},
        {"customer", [](NewService& s) { s.customerAccount.clear(); }, "يجب تحديد العميل", Box::Customer},
        {"service", [](NewService& s) { s.serviceName.clear(); }, "يجب تحديد نوع الخدمة", Box::Service},
        {"carrier", [](NewService& s) { s.carrier.clear(); }, "يجب تحديد رقم شركة الخطوط النافلة", Box::Carrier},
        {"docno", [](NewService& s) { s.docno.clear(); }, "يجب تحديد رقم المستند", Box::DocNo},
        {"status", [](NewService& s) { s.pricing.status.clear(); }, "يجب تحديد حالة الخدمة", Box::Status},
        {"status text", [](NewService& s) { s.pricing.status = QStringLiteral("XX"); }, "يجب تحديد حالة الخدمة",
         Box::Status},
        {"age", [](NewService& s) { s.paxAge.clear(); }, "يجب تحديد الفئة العمرية", Box::PaxAge},
        {"pax", [](NewService& s) { s.paxName.clear(); }, "يجب تحديد اسم الشخص", Box::PaxName},
        {"currency", [](NewService& s) { s.pricing.purchaseCurrency.clear(); }, "يجب تحديد نوع العملة",
         Box::Currency},
        // The price is the base fare (remarks say nothing about it).
        {"price", [](NewService& s) { s.pricing.baseFare = Amount(); }, "يجب تحديد السعر", Box::BaseFare},
        {"refund of taxes only",
         [](NewService& s) {
             // Setting the base to zero leaves the taxes in place, so this refund still has money
             // to give back and is refused all the same: the price check looks at the base fare
             // only.
             s.pricing.status = kRefund;
             s.pricing.baseFare = Amount();
         },
         "يجب تحديد السعر", Box::BaseFare},
        // A net due of 0 (a total typed "0" included) is no net due.
        {"net due",
         [](NewService& s) {
             s.pricing.taxes = Amount();
             s.pricing.vendorDiscount.value = s.pricing.customerExtra.value = Amount();
             // With taxes, vendor discount and extra at zero the sum is 1000.125 less a fixed
             // discount of 1000.125, which is 0. The amount is read from text with a thousands
             // separator, as a user may type it.
             s.pricing.customerDiscount = {*readAmount(QStringLiteral("1,000.125")), Mode::Fixed};
         },
         "يجب تحديد صافي المستحق", Box::NetDue},
        {"staff", [](NewService& s) { s.staffSign.clear(); }, "يجب ادخال رمز الموظف", Box::StaffSign},
        // A sale rate of 0 makes the net due 0 too, which is asked first; an
        // exchange needs no net due.
        {"sale rate", [](NewService& s) { s.pricing.saleRate = Rate(); }, "يجب تحديد صافي المستحق", Box::NetDue},
        {"exchange rate",
         [](NewService& s) {
             // Under the sale status the net due check would answer first and this message could
             // not be reached.
             s.pricing.status = kExchange;
             s.pricing.saleRate = Rate();
         },
         "يجب تحديد سعر الصرف", Box::SaleRate},
        {"purchase rate", [](NewService& s) { s.pricing.purchaseRate = Rate(); },
         "يجب تحديد سعر صرف عملة الشراء للعملة المحلية", Box::None},
        {"sale local rate", [](NewService& s) { s.pricing.saleLocalRate = Rate(); },
         "يجب تحديد سعر صرف عملة البيع  للعملة المحلية", Box::None},
        {"one currency",
         [](NewService& s) {
             // Both sides are in USD, so a rate between them other than 1 contradicts itself. The
             // local rates are left alone and are not what is refused.
             s.pricing.purchaseCurrency = s.pricing.saleCurrency = QStringLiteral("USD");
             s.pricing.saleRate = r("4.85");
         },
         "يجب ان يكون سعر الصرف يساوي 1 في حال تشابه عملة الشراء والبيع", Box::SaleRate},
        // What the core is handed is checked whoever hands it, not only by the form.
        {"blank sale currency", [](NewService& s) { s.pricing.saleCurrency = QStringLiteral(" "); },
         "يجب تحديد عملة البيع", Box::Currency},
        {"unknown sale currency", [](NewService& s) { s.pricing.saleCurrency = QStringLiteral("XYZ"); },
         "عملة البيع غير موجودة في قائمة العملات", Box::Currency},
        {"customer not a number", [](NewService& s) { s.customerNo = QStringLiteral("12a"); },
         "رقم العميل غير صحيح", Box::Customer},
        {"customer not in its table", [](NewService& s) { s.customerNo = QStringLiteral("4711"); },
         "العميل غير موجود في قائمة العملاء", Box::Customer},
        {"vendor not a number", [](NewService& s) { s.vendorAccount = QStringLiteral("2110-11001"); },
         "رقم حساب المزود غير صحيح", Box::Vendor},
        {"vendor not in its table", [](NewService& s) { s.vendorAccount = QStringLiteral("211019999"); },
         "المزود غير موجود في قائمة المزودين", Box::Vendor},
        {"account not in the chart", [](NewService& s) { s.customerAccount = QStringLiteral("113099999"); },
         "الحساب 113099999 غير موجود في دليل الحسابات", Box::Customer},
        {"discount account not in the chart", [](NewService& s) { s.settings.discountAccount = QStringLiteral("4120"); },
         "الحساب 4120 غير موجود في دليل الحسابات", Box::None},
        {"negative base fare", [](NewService& s) { s.pricing.baseFare = a("-1000"); },
         "لا يمكن ان يكون السعر سالبا", Box::BaseFare},
        {"14-digit base fare at a rate", [](NewService& s) {
             // The fare has 14 digits and passes by itself, but times 4.85 the net due grows to 15
             // digits. The check therefore has to look at computed amounts too, and the message
             // names the net due box, not the fare.
             s.pricing.baseFare = a("99999999999999");
             s.pricing.purchaseCurrency = QStringLiteral("USD");
             s.pricing.saleRate = s.pricing.purchaseRate = r("4.85");
         },
         "المبلغ في خانة صافي المستحق أكبر مما يمكن حفظه", Box::NetDue},
        {"15-digit taxes", [](NewService& s) { s.pricing.taxes = Amount::fromInt(100000000000000LL); },
         "المبلغ في خانة الضرائب أكبر مما يمكن حفظه", Box::None},
        {"booking reference over 20", [](NewService& s) {
             s.airTicket = false;
             // One character over the limit, like the passenger's 76 and the description's 201, so
             // a limit that is off by one shows up.
             s.refno = QString(21, QLatin1Char('R'));
         },
         "النص في خانة رقم الحجز أطول من 20 حرفا", Box::None},
        {"passenger over 75", [](NewService& s) { s.paxName = QString(76, QLatin1Char('P')); },
         "النص في خانة اسم الشخص أطول من 75 حرفا", Box::PaxName},
        {"description over 200", [](NewService& s) { s.description = QString(201, QChar(0x0628)); },
         "النص في خانة البيان أطول من 200 حرفا", Box::None},
        // Texts the server would turn down in English ("Data too long").
        {"carrier over 3", [](NewService& s) { s.carrier = QStringLiteral("1234"); },
         "النص في خانة الناقل أطول من 3 حرفا", Box::Carrier},
        {"passenger's age over 3", [](NewService& s) { s.paxAge = QStringLiteral("ADULT"); },
         "النص في خانة الفئة العمرية أطول من 3 حرفا", Box::PaxAge},
        {"service name over the journal's description", [](NewService& s) { s.serviceName = QString(243, QChar(0x0641)); },
         "النص في خانة نوع الخدمة أطول من 242 حرفا", Box::Service},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for every case; changes carried over from the case before would let an
        // earlier check answer first.
        NewService s = worked();
        c.change(s);
        const SaveOutcome r = save(s);
        EXPECT_TRUE(r.refused());
        EXPECT_EQ(r.severity, core::Severity::Warning);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        // The box's name is compared even for Box::None, which stands for refusals about something
        // with no box to return to.
        EXPECT_EQ(r.focus, boxName(c.focus));
    }
    // Counted once after the whole run of refusals, since nothing has been saved in this test up
    // to here. The saves further down do write rows, so this check has to stay above them.
    for (const char* t : kServiceTables)
        EXPECT_EQ(count(t), 0) << t;

    // An exchange and a void need no price; a service other than the ticket
    // no carrier, and its carrier is "0".
    NewService other = worked();
    other.airTicket = false;
    other.serviceCode = 3;
    other.serviceName = QStringLiteral("حجز فندق");
    other.carrier.clear();
    const SaveOutcome r = save(other);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT carrier FROM foreigntrans")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT airlineid FROM foretax")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT airlineid FROM cashier")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT airlineid FROM agentmove")), QStringList{QStringLiteral("0")});
    // The vendor's statement differs from the other tables here: its airlineid is left empty where
    // they hold "0".
    EXPECT_EQ(rows(QStringLiteral("SELECT airlineid FROM vendorstatment")), QStringList{QString()});
    // Without an airline the journal's document number has no carrier in front: the plain number,
    // not 148-1482345678901.
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT docno FROM details")), QStringList{QStringLiteral("1482345678901")});
    // The document number was used just above, but with another status and carrier, so it is not
    // taken for a duplicate.
    NewService exchange = worked(kExchange);
    exchange.pricing.baseFare = Amount();
    exchange.exchangedTicket = QStringLiteral("1482345678900");
    EXPECT_TRUE(save(exchange).saved());
}

// A description as long as the service keeps (200) reaches the journal's
// customer lines whole.
TEST_F(SaveServiceTest, ALongDescriptionReachesTheJournalWhole)
{
    NewService s = worked();
    // The letter takes two bytes in UTF-8, so the text is 400 bytes long. The limit and the query
    // below count characters; LENGTH() would give 400.
    s.description = QString(200, QChar(0x0628));
    const SaveOutcome r = save(s);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT CHAR_LENGTH(moredesc) FROM details ORDER BY sn LIMIT 1")),
              QStringList{QStringLiteral("200")});
}

TEST_F(SaveServiceTest, ADuplicateIsRefusedWithTheEarlierService)
{
    ASSERT_TRUE(save(worked()).saved());
    // Taken after the first save, so the later comparison shows that the refused one left no audit
    // row.
    const int trace = count("traceop");
    NewService again = worked();
    again.customerAccount = QStringLiteral("113011002");  // whoever the customer and the vendor
    const SaveOutcome r = save(again);
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.severity, core::Severity::Error);
    // The message names the earlier service's customer, 113011001, and not the 113011002 typed
    // this time, so the user can find the service that already holds the number.
    EXPECT_EQ(r.message, QStringLiteral("توجد خدمة  سابقة بنفس الرقم بتاريخ 10/03/2025 علي حساب الجهة رقم 113011001"
                                        "\r\n من المزود رقم 211011001"));
    EXPECT_EQ(count("foreigntrans"), 1);
    EXPECT_EQ(count("traceop"), trace);

    // Another status, carrier or document number is another service.
    NewService ex = worked(kExchange);
    EXPECT_TRUE(save(ex).saved());
    // The next service takes the document number plus one, 1482345678902, and comes without a
    // passenger name. A name has to be given before it can pass the checks.
    NewService next = nextWithSameData(worked()).numbers;
    next.paxName = QStringLiteral("SALEM/HUDA MRS");
    const SaveOutcome n = save(next);
    ASSERT_TRUE(n.saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT docno FROM foreigntrans WHERE sn = %1").arg(n.numbers.usn)),
              QStringList{QStringLiteral("1482345678902")});
    // The sale took 1 and the exchange 2. The refused duplicate in between used no number, so this
    // one is 3.
    EXPECT_EQ(n.numbers.tr, 3);
}

TEST_F(SaveServiceTest, TheDebtLimitIsAQuestionForSalesOnly)
{
    NewService s = worked();
    // The limit is carried by the service itself in debitLimit, next to the customer's number,
    // name and account; the name also appears in the question.
    s.customerNo = QStringLiteral("13");
    s.customerName = QStringLiteral("وكالة الواحة");
    s.customerAccount = QStringLiteral("113011002");
    s.debitLimit = a("1000");
    // No debt yet: the amount being saved is not part of it.
    ASSERT_TRUE(save(s).saved());

    // A new document number, because the duplicate check would otherwise refuse the save and the
    // debt question would not come up.
    s.docno = QStringLiteral("1482345678902");
    // The debt is now the first sale's 1245.623, over the limit of 1000. An outcome that asks has
    // written nothing yet.
    SaveOutcome r = save(s);
    EXPECT_TRUE(r.asking());
    EXPECT_EQ(r.message, QStringLiteral("مديونية وكالة الواحة بلغت 1245.623 والحد الاقصى لمديونية هذا العميل هو 1000 ، "
                                        "هل ترغب في الاستمرار"));
    EXPECT_EQ(count("foreigntrans"), 1);
    // No: nothing is saved.
    EXPECT_TRUE(r.answer(false).refused());
    EXPECT_EQ(count("foreigntrans"), 1);
    // This flag records that the user has already agreed, so the same save goes through without
    // the question.
    s.debtConfirmed = true;
    EXPECT_TRUE(save(s).saved());

    // A refund is never asked; nor is a customer without a limit.
    NewService rf = s;
    // Cleared again because rf is copied from a confirmed service; otherwise the flag would
    // explain the missing question. The document number may repeat, since the status differs.
    rf.debtConfirmed = false;
    rf.pricing.status = kRefund;
    EXPECT_TRUE(save(rf).saved());
    NewService unlimited = s;
    unlimited.debtConfirmed = false;
    // A limit of zero means no limit, not that no debt is allowed.
    unlimited.debitLimit = Amount();
    unlimited.docno = QStringLiteral("1482345678903");
    EXPECT_TRUE(save(unlimited).saved());

    // Yes to the question saves the service past its limit.
    NewService past = s;
    past.debtConfirmed = false;
    past.docno = QStringLiteral("1482345678904");
    const SaveOutcome asked = save(past);
    ASSERT_TRUE(asked.asking());
    const int before = count("foreigntrans");
    // answer(true) carries out the save and returns its outcome, with the numbers that the asking
    // outcome could not have yet.
    const SaveOutcome yes = asked.answer(true);
    EXPECT_TRUE(yes.saved()) << yes.message.toStdString();
    EXPECT_GT(yes.numbers.usn, 0);
    // Exactly one more row: asking and answering together save the service once.
    EXPECT_EQ(count("foreigntrans"), before + 1);
}

// A database made before a customer's account was unique may give two
// customers one account: the other customer's debt is not this one's.
TEST_F(SaveServiceTest, TheDebtIsTheCustomersOwnWhereAnotherSharesHisAccount)
{
    const vtest::SharedCustomerAccount shared(*company, QStringLiteral("14"), QStringLiteral("113011002"));
    // If the debt were summed by account alone, these 5000 of customer 14 would put customer 13
    // over his limit of 1000 and the save would ask instead of saving.
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Debit, xcurr) VALUES (14, '113011002', 5000, 'LYD')"));
    NewService s = worked();
    s.customerNo = QStringLiteral("13");
    s.customerName = QStringLiteral("وكالة الواحة");
    s.customerAccount = QStringLiteral("113011002");
    s.debitLimit = a("1000");
    const SaveOutcome r = save(s);
    EXPECT_TRUE(r.saved()) << r.message.toStdString();
}

TEST_F(SaveServiceTest, NoConnectionToAHostedServer)
{
    NewService s = worked();
    // The test database can still be reached; the setting alone decides, and the save is refused
    // before a row is written.
    s.settings.noConnection = true;
    const SaveOutcome r = save(s);
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.severity, core::Severity::Error);
    EXPECT_EQ(r.message, QStringLiteral("لا بوجد اتصال بالانترنت !!!"));
    EXPECT_EQ(count("foreigntrans"), 0);
}

// A company whose chart gives no discount-allowed account cannot post a
// customer discount: refused, and no line goes to an empty account.
TEST_F(SaveServiceTest, ACustomerDiscountNeedsTheDiscountAccount)
{
    NewService s = worked();
    // The worked sale gives the customer 2 %, so the entry needs a discount line. An account that
    // is set but missing from the chart is another case: it is refused above as a warning, with
    // its own message.
    s.settings.discountAccount.clear();
    const SaveOutcome r = save(s);
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.severity, core::Severity::Error);
    EXPECT_EQ(r.message, QStringLiteral("لا يوجد حساب للخصم المسموح به في بيانات الشركة، ولا يمكن تسجيل خصم للعميل"));
    EXPECT_EQ(count("foreigntrans"), 0);
    EXPECT_EQ(count("details"), 0);
}

// Eight workstations save for one customer with a debt limit of 3,000 at
// once: each is tested against the debt the ones before it left, so only as
// many saves as fit under the limit go through (here three of 1,245.623);
// also at REPEATABLE READ, where the debt is read in the view the
// transaction took after the customer's row was locked.
TEST_F(SaveServiceTest, TheDebtLimitHoldsUnderEightConcurrentSaves)
{
    constexpr int kStations = 8;
    for (const bool repeatableRead : {false, true}) {
        SCOPED_TRACE(repeatableRead);
        db->reset();
        // Repeated in each round, after the reset. The customer's row and the service's debitLimit
        // below are both set to 3000 so that they agree.
        exec(QStringLiteral("UPDATE agencies SET maxdebit = 3000 WHERE agencyid = '13'"));
        std::vector<NewService> services;
        for (int w = 0; w < kStations; ++w) {
            NewService s = worked();
            s.customerNo = QStringLiteral("13");
            s.customerName = QStringLiteral("وكالة الواحة");
            s.customerAccount = QStringLiteral("113011002");
            s.debitLimit = a("3000");
            // Different document numbers, so that a station turned away here is turned away by the
            // limit and not as a duplicate.
            s.docno = QStringLiteral("55500%1").arg(w);
            services.push_back(s);
        }
        std::vector<std::string> failures;
        const std::vector<SaveOutcome> results = saveAtOnce(services, failures, repeatableRead);
        int saved = 0, asked = 0;
        for (int w = 0; w < kStations; ++w) {
            EXPECT_EQ(failures[w], "");
            saved += results[w].saved() ? 1 : 0;
            asked += results[w].asking() ? 1 : 0;
        }
        // The debt before each save decides: 0, 1245.623 and 2491.246 are under 3000, so three go
        // through. After the third it is 3736.869, and the remaining five are asked.
        EXPECT_EQ(saved, 3);
        EXPECT_EQ(asked, kStations - 3);
        // The outcomes alone could hide an extra row, so the table is read as well: 3 x 1245.623 =
        // 3736.869.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(Debit) FROM agentmove WHERE GenAccno = '113011002'")),
                  QStringList{QStringLiteral("3|3736.8690")});
    }
}

// ---------------------------------------------------------------- currencies

TEST_F(SaveServiceTest, ALocalSaleBoughtAbroadBalancesAtThePurchaseRate)
{
    NewService s = worked();
    s.pricing.purchaseCurrency = QStringLiteral("USD");
    // 4.85 is the rate from the purchase currency to both the sale and the local currency, because
    // the sale is in the local currency, whose own local rate is one.
    s.pricing.saleRate = r("4.85");
    s.pricing.purchaseRate = r("4.85");
    s.pricing.saleLocalRate = Rate::one();
    const SaveOutcome sr = save(s);
    ASSERT_TRUE(sr.saved()) << sr.message.toStdString();
    // The margin line takes up the rounding: 6041.269 + 97.015 - 5725.988 = 412.296. Converting
    // the margin directly, 85.010 x 4.85 = 412.2985, would leave the entry unbalanced.
    EXPECT_TRUE(unbalanced().isEmpty());
    // Customer 1245.6225 x 4.85, discount 20.003 x 4.85, vendor 1180.616 x 4.85:
    // every line in the local currency at its rate of one, whatever the sale
    // rate between the purchase and the sale currencies.
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen, xcurr, xrate, amount FROM details ORDER BY sn")),
              (QStringList{QStringLiteral("113011001|6041.2690|0.0000|LYD|1.000000|6041.2690"),
                           QStringLiteral("412011001|97.0150|0.0000|LYD|1.000000|97.0150"),
                           QStringLiteral("211011001|0.0000|5725.9880|LYD|1.000000|5725.9880"),
                           QStringLiteral("211011001|0.0000|412.2960|LYD|1.000000|412.2960")}));
    // The vendor's row keeps the debt in his currency, 1180.616 USD, with its rate, and the local
    // value beside it: 1180.616 x 4.85 = 5725.9876, kept as 5725.988.
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, xrate, amount, Credit FROM vendorstatment")),
              QStringList{QStringLiteral("USD|4.850000|1180.6160|5725.9880")});
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, amount, Debit, xdebit FROM agentmove")),
              QStringList{QStringLiteral("LYD|6041.2690|6041.2690|6041.2690")});
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, amount, total FROM cashier")),
              QStringList{QStringLiteral("LYD|6041.2690|6041.2690")});

    // Sold in a foreign currency: no journal lines.
    NewService f = worked();
    f.docno = QStringLiteral("1482345678999");
    // With one currency on both sides the rate between them has to be 1, which the worked sale
    // already has; only the two local rates change to 4.85.
    f.pricing.purchaseCurrency = f.pricing.saleCurrency = QStringLiteral("USD");
    f.pricing.purchaseRate = f.pricing.saleLocalRate = r("4.85");
    const SaveOutcome fr = save(f);
    ASSERT_TRUE(fr.saved()) << fr.message.toStdString();
    EXPECT_FALSE(fr.numbers.entry.valid());
    // These are the four lines of the first sale; the foreign sale added none.
    EXPECT_EQ(count("details"), 4);
    // Here the amount due is rounded in USD first and then converted: 1245.623 x 4.85 =
    // 6041.27155, kept as 6041.272. The local sale above converts the unrounded 1245.6225 and gets
    // 6041.269.
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, xrate, amount, Debit, xdebit FROM agentmove WHERE usn = %1")
                       .arg(fr.numbers.usn)),
              QStringList{QStringLiteral("USD|4.850000|1245.6230|6041.2720|1245.6230")});

    // Its refund keeps its own sign in a foreign currency too: negative once.
    NewService fr2 = f;
    fr2.pricing.status = kRefund;
    const SaveOutcome rr = save(fr2);
    ASSERT_TRUE(rr.saved()) << rr.message.toStdString();
    // 1185.619 x 4.85 = 5750.25215, kept as 5750.252. The minus sign stands in amount only; both
    // credit columns are positive.
    EXPECT_EQ(rows(QStringLiteral("SELECT xcurr, amount, Credit, xcredit, rfstatus FROM agentmove WHERE usn = %1")
                       .arg(rr.numbers.usn)),
              QStringList{QStringLiteral("USD|-1185.6190|5750.2520|1185.6190|1")});
}

// ---------------------------------------------------------------- failures

TEST_F(SaveServiceTest, AFailureAtAnyRowLeavesNothingAndUsesNoNumber)
{
    // The names are those of the steps the save reports to the hook. "numbers" is the drawing of
    // the numbers and not a table. A name that is no longer reported would let the save succeed,
    // and the EXPECT_THROW below would then fail.
    for (const char* failAt : {"foreigntrans", "cashier", "foretax", "foredetails", "numbers", "details",
                               "agentmove", "vendorstatment", "traceop"}) {
        SCOPED_TRACE(failAt);
        core::setFaultHook([failAt](const QString& step) {
            if (step == QLatin1String(failAt))
                throw std::runtime_error("injected");
        });
        EXPECT_THROW(save(worked()), std::runtime_error);
        for (const char* t : kServiceTables)
            EXPECT_EQ(count(t), 0) << t;
        // The counters must be empty too. If a number survived the rollback, the next service
        // would leave a gap in the sequence.
        EXPECT_EQ(count("invnoseq"), 0);
        EXPECT_EQ(count("genusn"), 0);
        EXPECT_EQ(count("numbercounter"), 0);
    }
    // The database is not reset after the nine failures, so numbers of 1 below show that none of
    // them consumed one.
    core::setFaultHook({});
    const SaveOutcome r = save(worked());
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.tr, 1);
    EXPECT_EQ(r.numbers.invno, 1);
    EXPECT_EQ(r.numbers.seqsn, 1);
    EXPECT_EQ(r.numbers.entry.entityNo, 1);
}

// The server refusing a row of the statement that draws the numbers (here
// the cashier item, then the audit row): nothing stays and no number is
// used, the next save takes the first ones.
TEST_F(SaveServiceTest, ARowTheServerRefusesBesideTheNumbersLeavesNothingAndUsesNoNumber)
{
    for (const char* table : {"cashier", "traceop"}) {
        SCOPED_TRACE(table);
        // The trigger makes the server itself reject the insert, which reaches the caller as
        // vdb::DbError. The fault hook throws on the client side and does not cover this path.
        exec(QStringLiteral("CREATE TRIGGER refuse_write BEFORE INSERT ON %1 FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'")
                 .arg(QLatin1String(table)));
        EXPECT_THROW(save(worked()), vdb::DbError);
        // Dropped inside the loop because the next round creates a trigger of the same name and
        // the final save must pass. EXPECT_THROW does not end the test on failure, so this line is
        // still reached then.
        exec(QStringLiteral("DROP TRIGGER refuse_write"));
        for (const char* t : kServiceTables)
            EXPECT_EQ(count(t), 0) << t;
        for (const char* t : {"invnoseq", "genusn", "numbercounter", "trsn"})
            EXPECT_EQ(count(t), 0) << t;
    }
    const SaveOutcome r = save(worked());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.tr, 1);
    EXPECT_EQ(r.numbers.invno, 1);
    EXPECT_EQ(r.numbers.seqsn, 1);
    EXPECT_EQ(r.numbers.entry.entityNo, 1);
}

// The numbering call commits the save: when its answer is lost with the
// connection after the server committed, the save is reported saved once,
// with the numbers its rows carry; lost before the call reached the server,
// nothing is saved and no number is used.
TEST_F(SaveServiceTest, TheNumbersOfASaveWhoseAnswerWasLostAreReadFromItsRows)
{
    vtest::CommitHookReset reset;
    // Takes the first numbers, so the second save below has to report 2. Numbers read back from
    // the wrong service would show up as 1.
    ASSERT_TRUE(save(worked()).saved());
    NewService second = worked();
    second.docno = QStringLiteral("1482345679");

    // The hook is asked both before and after the commit, and true makes the connection fail
    // there. This one lets the commit through and loses the answer.
    vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
    const SaveOutcome r = save(second);
    vdb::setCommitFaultHook({});
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.tr, 2);
    EXPECT_EQ(r.numbers.invno, 2);
    EXPECT_EQ(r.numbers.seqsn, 2);
    EXPECT_EQ(r.numbers.entry.entityNo, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT tr, invno, seqsn FROM foreigntrans WHERE sn = %1").arg(r.numbers.usn)),
              QStringList{QStringLiteral("2|2|2")});
    // Two rows and not three: the save with the lost answer was recognised as done and not run a
    // second time.
    EXPECT_EQ(count("foreigntrans"), 2);

    NewService third = worked();
    third.docno = QStringLiteral("1482345680");
    // Now the fault comes before the commit, so nothing reached the server. NotSavedError tells
    // the caller that the save did not happen and may be repeated.
    vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return before; });
    EXPECT_THROW(save(third), vdb::NotSavedError);
    vdb::setCommitFaultHook({});
    EXPECT_EQ(count("foreigntrans"), 2);
    const SaveOutcome again = save(third);
    ASSERT_TRUE(again.saved());
    // The repeated save gets 3, so the failed attempt left no gap.
    EXPECT_EQ(again.numbers.tr, 3);
    EXPECT_TRUE(unbalanced().isEmpty());
}

// ---------------------------------------------------------------- concurrency

TEST_F(SaveServiceTest, WorkstationsSavingAtOnceGetTheirOwnNumbers)
{
    // Unlike saveAtOnce(), where a station saves once, each station here saves eight times in a
    // row, so the number sequences are contested over 32 saves.
    constexpr int kStations = 4, kEach = 8;
    std::vector<std::unique_ptr<vdb::Connection>> connections;
    for (int w = 0; w < kStations; ++w) {
        connections.push_back(std::make_unique<vdb::Connection>());
        vtest::configure(*connections.back(), db->name());
    }
    std::latch start(kStations);
    std::string failures[kStations];
    QList<SaveOutcome> results[kStations];
    std::vector<std::thread> threads;
    for (int w = 0; w < kStations; ++w) {
        threads.emplace_back([&, w] {
            core::Context c = vtest::coreContext(*connections[size_t(w)]);
            start.arrive_and_wait();
            try {
                for (int i = 0; i < kEach; ++i) {
                    NewService s = worked();
                    // Station and counter make the number unique: station 2, save 5 gives
                    // 148002005. Two stations therefore cannot meet as duplicates.
                    s.docno = QStringLiteral("14800%1%2").arg(w).arg(i, 3, 10, QLatin1Char('0'));
                    const SaveOutcome r = saveNewService(c, s);
                    // A refusal is turned into an exception so that it ends up in failures[w] with
                    // its message, and the station stops at its first problem.
                    if (!r.saved())
                        throw std::runtime_error(r.message.toStdString());
                    results[w] << r;
                }
            } catch (const std::exception& e) {
                failures[w] = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Sets drop repeated values, so a size of 32 below means that no two services share that
    // number.
    QSet<qint64> trs, invs, seqs, entries;
    for (int w = 0; w < kStations; ++w) {
        EXPECT_EQ(failures[w], "");
        for (const SaveOutcome& r : results[w]) {
            trs << r.numbers.tr;
            invs << r.numbers.invno;
            seqs << r.numbers.seqsn;
            entries << r.numbers.entry.entityNo;
        }
    }
    constexpr int total = kStations * kEach;
    EXPECT_EQ(trs.size(), total);
    EXPECT_EQ(invs.size(), total);
    EXPECT_EQ(seqs.size(), total);
    EXPECT_EQ(entries.size(), total);
    EXPECT_EQ(count("foreigntrans"), total);
    // Lowest 1, highest 32 and 32 rows: together with the distinct values above, the sequence has
    // no gap.
    EXPECT_EQ(rows(QStringLiteral("SELECT MIN(trsn), MAX(trsn), COUNT(*) FROM trsn")),
              QStringList{QStringLiteral("1|%1|%1").arg(total)});
    EXPECT_TRUE(unbalanced().isEmpty());
    // Every entry has the four lines of one service, and each row its service's numbers.
    EXPECT_TRUE(rows(QStringLiteral("SELECT EntityNo FROM details GROUP BY EntityNo "
                                    "HAVING COUNT(*) <> 4 OR COUNT(DISTINCT seqsn) <> 1")).isEmpty());
    // Looks for services whose rows in the other tables carry another tr or seqsn, so an empty
    // result is the good one. These are inner joins: a service lacking a row in one of the tables
    // would drop out unseen.
    EXPECT_TRUE(rows(QStringLiteral("SELECT f.sn FROM foreigntrans f JOIN cashier c ON c.usn = f.sn "
                                    "JOIN agentmove a ON a.usn = f.sn JOIN vendorstatment v ON v.usn = f.sn "
                                    "JOIN foretax t ON t.usn = f.sn JOIN foredetails d ON d.usn = f.sn "
                                    "JOIN traceop o ON o.usn = f.seqsn "
                                    "WHERE NOT (c.tr = f.tr AND a.tr = f.tr AND v.tr = f.tr AND c.seqsn = f.seqsn "
                                    "AND a.seqsn = f.seqsn AND v.seqsn = f.seqsn AND t.seqsn = f.seqsn "
                                    "AND d.seqsn = f.seqsn)")).isEmpty());
    // Counts the services that have an audit row with their seqsn, which the query above would
    // pass over in silence if one were missing.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM foreigntrans f JOIN traceop o ON o.usn = f.seqsn")),
              QStringList{QString::number(total)});
}

// One ticket number registered on eight workstations at the same moment,
// round after round, at READ COMMITTED and at REPEATABLE READ: one saves it,
// the others are refused as a duplicate, and no two of them wait on each
// other in a circle (a deadlock is a conflict the save loop runs again: none
// is wanted).
TEST_F(SaveServiceTest, TheSameTicketSavedOnSeveralWorkstationsAtOnceIsSavedOnce)
{
    constexpr int kStations = 8, kRounds = 10;
    // The counter runs on over the whole test program, so only the difference from here on belongs
    // to this test.
    const long long retriedBefore = vdb::retryCount();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        NewService s = worked();
        // A new ticket number for every round, because the rows of earlier rounds stay in the
        // tables.
        s.docno = QStringLiteral("77700%1").arg(round);
        std::vector<std::string> failures;
        // The later rounds at REPEATABLE READ, where the look for the ticket
        // sees what its view holds.
        const std::vector<SaveOutcome> results =
            saveAtOnce(std::vector<NewService>(kStations, s), failures, round >= kRounds / 2);
        int saved = 0;
        for (int w = 0; w < kStations; ++w) {
            EXPECT_EQ(failures[w], "");
            // Only the start of the message is compared; the rest names the earlier service's
            // date, customer and vendor.
            if (results[w].saved())
                ++saved;
            else
                EXPECT_TRUE(results[w].message.startsWith(QStringLiteral("توجد خدمة  سابقة بنفس الرقم")))
                    << results[w].message.toStdString();
        }
        EXPECT_EQ(saved, 1);
    }
    // Correct results are not enough here: a deadlock that was retried would also end with one
    // saved ticket, and shows only in this count.
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    // One row for each of the ten rounds, in every table counted here, so the seven refused
    // stations of a round left none behind.
    EXPECT_EQ(count("foreigntrans"), kRounds);
    EXPECT_EQ(count("agentmove"), kRounds);
    EXPECT_EQ(count("cashier"), kRounds);
    EXPECT_EQ(count("trsn"), kRounds);
    EXPECT_TRUE(unbalanced().isEmpty());
}

// Eight workstations save different tickets of one carrier for one customer
// at once, round after round, with and without the customer's debt limit
// (whose save locks the customer's row), at READ COMMITTED and at
// REPEATABLE READ: every ticket is saved and no save meets a conflict it
// must run again. A locking look for a duplicate held the index's gap past
// the ticket, where the others' new tickets of the carrier go, and each
// save's insert waited there for the others' looks.
TEST_F(SaveServiceTest, DifferentTicketsOfOneCarrierSavedAtOnceMeetNoConflict)
{
    constexpr int kStations = 8, kRounds = 6;
    const struct {
        const char* name;
        bool limited, repeatableRead;
    } cases[] = {
        {"no debt limit", false, false},
        {"debt limit", true, false},
        {"no debt limit, REPEATABLE READ", false, true},
        {"debt limit, REPEATABLE READ", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool limited = c.limited;
        // The cases use the same ticket numbers, so without a reset the second case would meet the
        // first one's tickets as duplicates.
        db->reset();
        const long long retriedBefore = vdb::retryCount();
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            std::vector<NewService> services;
            for (int w = 0; w < kStations; ++w) {
                NewService s = worked();
                // Round 3, station 5 gives 1486035. Tickets of one round are neighbours in the
                // index, which is where inserts and locking reads would get in each other's way.
                s.docno = QStringLiteral("14860%1%2").arg(round).arg(w);
                // The limit is there to make the save take its locking path, not to stop it: 48
                // saves of 1245.623 come to 59789.904, far below a million.
                if (limited)
                    s.debitLimit = a("1000000");
                services.push_back(s);
            }
            std::vector<std::string> failures;
            const std::vector<SaveOutcome> results = saveAtOnce(services, failures, c.repeatableRead);
            for (int w = 0; w < kStations; ++w) {
                EXPECT_EQ(failures[w], "");
                EXPECT_TRUE(results[w].saved()) << results[w].message.toStdString();
            }
        }
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
        // 48 services with 48 different tickets, one carrier and one customer account, which
        // confirms that the stations really met on the same carrier and customer.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT docno), MIN(carrier), MAX(carrier), "
                                      "COUNT(DISTINCT clientglaccno) FROM foreigntrans")),
                  QStringList{QStringLiteral("%1|%1|148|148|1").arg(kStations * kRounds)});
        EXPECT_EQ(count("agentmove"), kStations * kRounds);
        EXPECT_TRUE(unbalanced().isEmpty());
    }
}

// ---------------------------------------------------------------- after the save

TEST(AfterSave, TheNextServiceAndTheClear)
{
    // Needs no database: nextWithSameData() and cleared() work on the service alone, so this is a
    // plain TEST without the fixture.
    NewService s;
    s.docno = QStringLiteral("1482345678901");
    s.paxName = QStringLiteral("SALEM/ALI MR");
    s.customerAccount = QStringLiteral("113011001");
    s.date = March10;
    s.pricing.vendorFixed = a("3");
    s.pricing.baseFare = a("100");
    s.debtConfirmed = true;
    auto next = nextWithSameData(s);
    ASSERT_TRUE(next.saved());
    EXPECT_EQ(next.numbers.docno, QStringLiteral("1482345678902"));
    EXPECT_TRUE(next.numbers.paxName.isEmpty());
    EXPECT_EQ(next.numbers.customerAccount, s.customerAccount);
    EXPECT_EQ(next.numbers.pricing.baseFare, a("100"));
    // Consent to exceed the debt limit belongs to one service. Carried over, it would let the next
    // one pass its limit without the question.
    EXPECT_FALSE(next.numbers.debtConfirmed);
    EXPECT_TRUE(next.message.isEmpty());

    // Not a whole number: a warning, and the next service numbered 0.
    s.docno = QStringLiteral("AB12");
    next = nextWithSameData(s);
    // Refused, yet numbers still holds a usable next service with document number 0, so a caller
    // can show the warning and go on with the form.
    EXPECT_TRUE(next.refused());
    EXPECT_EQ(next.severity, core::Severity::Warning);
    EXPECT_EQ(next.numbers.docno, QStringLiteral("0"));
    EXPECT_TRUE(next.message.startsWith(QStringLiteral("رقم المستند غير صحيح ")));

    // Clearing is not the same as a new service: the vendor's fixed amount and the date are kept,
    // while document, customer and price go.
    const NewService c = cleared(s);
    EXPECT_TRUE(c.docno.isEmpty());
    EXPECT_TRUE(c.customerAccount.isEmpty());
    EXPECT_TRUE(c.pricing.baseFare.isZero());
    EXPECT_EQ(c.pricing.vendorFixed, a("3"));
    EXPECT_EQ(c.date, March10);
    EXPECT_EQ(c.pricing.purchaseRate, Rate::one());
    EXPECT_EQ(c.pricing.saleLocalRate, Rate::one());
    // The sale rate starts at zero while the two local rates start at one. A service saved in that
    // state is refused, so a sale rate has to be entered first.
    EXPECT_TRUE(c.pricing.saleRate.isZero());
    EXPECT_EQ(savedQuestion(), QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات"));
}

} // namespace
