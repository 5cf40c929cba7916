// Document numbers on an operator context of a test database (no window):
// the readers a form shows, the number-table writers, the branch document
// number, and the save-time draw with several workstations saving at once.
#include "shell/core/Numbers.h"
#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/KeptChoices.h"
#include "ledger/core/LineEdits.h"
#include "ledger/core/Posting.h"
#include "services/core/ServiceJournal.h"
#include "tickets/core/RefundAccount.h"
#include "platform/db/Retries.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using vtest::TempDatabase;

using core::drawNumber;
using core::NumberScope;
using core::NumberSequence;
using core::sixDigits;

TempDatabase* db = nullptr;
vdb::Connection* company = nullptr;
core::Context ctx;

// The readers and claimers under the names the forms call (shell/Numbers.h),
// here on this test's context.
int next(NumberSequence seq, const NumberScope& scope = {}) { return int(core::nextNumber(ctx, seq, scope)); }
QString nextSix(NumberSequence seq, const NumberScope& scope = {}) { return sixDigits(next(seq, scope)); }
QString NextEntryNo(const QString& mon, const QString& yr)
{
    return QString::number(next(NumberSequence::JournalEntry, NumberScope::month(mon, yr)));
}
int NextInvCompromiseNo() { return next(NumberSequence::InvCompromise); }
int NextCompromiseNo() { return next(NumberSequence::Compromise); }
int NextVendorCompromiseNo() { return next(NumberSequence::VendorCompromise); }
int NextMultiPettyNo() { return next(NumberSequence::MultiPetty); }
int NextCreditNoteNo() { return next(NumberSequence::CreditNote); }
int NextDebitNoteNo() { return next(NumberSequence::DebitNote); }
int NextPurchaseNo() { return next(NumberSequence::Purchase); }
QString NextReceiptNo(int office, const QString& xcurr, const QString& fracc)
{
    return nextSix(NumberSequence::Receipt, NumberScope::cashAccount(office, xcurr, fracc));
}
QString NextPaidoutNo(int office, const QString& xcurr, const QString& fracc)
{
    return nextSix(NumberSequence::Paidout, NumberScope::cashAccount(office, xcurr, fracc));
}
int NextSubInvoiceNo(int customer) { return next(NumberSequence::SubInvoice, NumberScope::customer(customer)); }
int NextInvoiceNo() { return next(NumberSequence::Invoice); }
int NextProformaNo() { return next(NumberSequence::Proforma); }
int NextRefundSn() { return next(NumberSequence::Refund); }
QString NextTRNo() { return nextSix(NumberSequence::TR); }
QString NextExtTRNo() { return nextSix(NumberSequence::ExtTR); }
QString NextRefundNo() { return nextSix(NumberSequence::Refund); }
std::function<void(int)> claimer(NumberSequence seq)
{
    return [seq](int number) { core::claimNumber(ctx, seq, number); };
}
const auto ClaimProformaNo = claimer(NumberSequence::Proforma);
const auto ClaimInvCompromiseNo = claimer(NumberSequence::InvCompromise);
const auto ClaimVendorCompromiseNo = claimer(NumberSequence::VendorCompromise);
const auto ClaimCompromiseNo = claimer(NumberSequence::Compromise);
const auto ClaimMultiPettyNo = claimer(NumberSequence::MultiPetty);
const auto ClaimCreditNoteNo = claimer(NumberSequence::CreditNote);
const auto ClaimDebitNoteNo = claimer(NumberSequence::DebitNote);
const auto ClaimInvoiceNo = claimer(NumberSequence::Invoice);
const auto ClaimPurchaseNo = claimer(NumberSequence::Purchase);
const auto ClaimTRNo = claimer(NumberSequence::TR);
const auto ClaimExtTRNo = claimer(NumberSequence::ExtTR);
const auto ClaimRefundNo = claimer(NumberSequence::Refund);

class NumbersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Company, QStringLiteral("num"));
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        ctx = vtest::coreContext(*company);
    }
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
    }

    void exec(const QString& sql) { check.execute(sql); }
    QString scalar(const QString& sql)
    {
        vdb::Query q(check);
        q.setSql(sql);
        q.open();
        return q.eof() ? QStringLiteral("<none>") : q.field(0).asString();
    }
    std::unique_ptr<vdb::Connection> connect()
    {
        auto c = std::make_unique<vdb::Connection>();
        vtest::configure(*c, db->name());
        c->open();
        return c;
    }

    vdb::Connection check;
};

// Runs `body(index)` on `n` threads at once and rethrows the first failure.
void onThreads(int n, const std::function<void(int)>& body)
{
    std::vector<std::thread> threads;
    std::vector<std::exception_ptr> errors(n);
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            try {
                body(i);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        });
    for (auto& t : threads)
        t.join();
    for (auto& e : errors)
        if (e)
            std::rethrow_exception(e);
}

QString text(int n) { return QString::number(n); }

// ---------------------------------------------------------------- readers and claimers

struct NumberTable {
    const char* name;
    const char* table;
    const char* column;
    std::function<QString()> next;       // the reader, as its result reads
    std::function<void(int)> claim;      // nullptr: the sequence has no claimer of its own
    bool sixDigits;
};

const std::vector<NumberTable>& numberTables()
{
    static const std::vector<NumberTable> t = {
        {"TR", "trsn", "trsn", [] { return NextTRNo(); }, ClaimTRNo, true},
        {"ExtTR", "extrsn", "trsn", [] { return NextExtTRNo(); }, ClaimExtTRNo, true},
        {"Refund", "rfsn", "rfsn", [] { return NextRefundNo(); }, ClaimRefundNo, true},
        {"RefundSn", "rfsn", "rfsn", [] { return text(NextRefundSn()); }, nullptr, false},
        {"Invoice", "invno", "invno", [] { return text(NextInvoiceNo()); }, ClaimInvoiceNo, false},
        {"Proforma", "proformainvno", "invno", [] { return text(NextProformaNo()); }, ClaimProformaNo, false},
        {"Purchase", "purchno", "invno", [] { return text(NextPurchaseNo()); }, ClaimPurchaseNo, false},
        {"Compromise", "compromisn", "sn", [] { return text(NextCompromiseNo()); }, ClaimCompromiseNo, false},
        {"InvCompromise", "invcompromisn", "sn", [] { return text(NextInvCompromiseNo()); },
         ClaimInvCompromiseNo, false},
        {"VendorCompromise", "vendorcompromsn", "sn", [] { return text(NextVendorCompromiseNo()); },
         ClaimVendorCompromiseNo, false},
        {"MultiPetty", "multipettysn", "sn", [] { return text(NextMultiPettyNo()); }, ClaimMultiPettyNo, false},
        {"CreditNote", "creditnotesn", "sn", [] { return text(NextCreditNoteNo()); }, ClaimCreditNoteNo, false},
        {"DebitNote", "debitnotesn", "sn", [] { return text(NextDebitNoteNo()); }, ClaimDebitNoteNo, false},
    };
    return t;
}

TEST_F(NumbersTest, EveryNumberTableReadsLargestPlusOneAndOneWhenEmpty)
{
    for (const NumberTable& n : numberTables()) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(n.next(), n.sixDigits ? QStringLiteral("000001") : QStringLiteral("1"));
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (41), (7)").arg(QLatin1String(n.table), QLatin1String(n.column)));
        EXPECT_EQ(n.next(), n.sixDigits ? QStringLiteral("000042") : QStringLiteral("42"));
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(n.table)));
    }
}

TEST_F(NumbersTest, ClaimRecordsTheNumberAndRefusesOneAlreadyGiven)
{
    for (const NumberTable& n : numberTables()) {
        if (!n.claim)
            continue;
        SCOPED_TRACE(n.name);
        n.claim(1);
        EXPECT_EQ(n.next(), n.sixDigits ? QStringLiteral("000002") : QStringLiteral("2"));
        // Two workstations that read the same number: the second claim fails
        // loudly instead of giving the number to a second document.
        try {
            n.claim(1);
            ADD_FAILURE() << "a number was claimed twice";
        } catch (const vdb::DbError& e) {
            EXPECT_TRUE(vdb::isDuplicateKey(e));
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(n.table))), "1");
    }
}

TEST_F(NumbersTest, SixDigitTextsAreNeverCut)
{
    const struct {
        qint64 number;
        const char* text;
    } cases[] = {{1, "000001"}, {57, "000057"}, {999999, "999999"}, {1000000, "1000000"}, {1234567, "1234567"}};
    for (const auto& c : cases)
        EXPECT_EQ(sixDigits(c.number), QLatin1String(c.text)) << c.number;

    exec(QStringLiteral("INSERT INTO trsn (trsn) VALUES (999999)"));
    EXPECT_EQ(NextTRNo(), "1000000");
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (999999, 1, 'LYD', '111011001', 4)"));
    EXPECT_EQ(NextReceiptNo(1, QStringLiteral("LYD"), QStringLiteral("111011001")), "1000000");
}

TEST_F(NumbersTest, EntryNumbersRestartEveryMonthAndYear)
{
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr) VALUES"
                        " (1,'03','2025'), (2,'03','2025'), (7,'03','2025'), (7,'03','2025'),"
                        " (3,'04','2025'), (9,'03','2024')"));
    const struct {
        const char* mon;
        const char* yr;
        const char* next;
    } cases[] = {{"03", "2025", "8"}, {"04", "2025", "4"}, {"05", "2025", "1"}, {"03", "2024", "10"}, {"03", "2026", "1"}};
    for (const auto& c : cases)
        EXPECT_EQ(NextEntryNo(QLatin1String(c.mon), QLatin1String(c.yr)), QLatin1String(c.next)) << c.mon << '/' << c.yr;
}

TEST_F(NumbersTest, VoucherNumbersCountPerBranchCurrencyAndCashAccount)
{
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES"
                        " (5, 1, 'LYD', '111011001', 4),"
                        " (90, 1, 'LYD', '111011001', 22),"   // opening balance
                        " (50, 2, 'LYD', '111011001', 4),"    // other branch
                        " (60, 1, 'USD', '111011001', 4),"    // other currency
                        " (70, 1, 'LYD', '111011002', 4)"));  // other cash account
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc) VALUES"
                        " (3, 1, 'LYD', '111011001'), (80, 2, 'LYD', '111011001'),"
                        " (81, 1, 'EUR', '111011001'), (82, 1, 'LYD', '112011001')"));
    EXPECT_EQ(NextReceiptNo(1, QStringLiteral("LYD"), QStringLiteral("111011001")), "000006");
    EXPECT_EQ(NextReceiptNo(1, QStringLiteral("EUR"), QStringLiteral("111011001")), "000001");
    EXPECT_EQ(NextReceiptNo(3, QStringLiteral("LYD"), QStringLiteral("111011001")), "000001");
    EXPECT_EQ(NextPaidoutNo(1, QStringLiteral("LYD"), QStringLiteral("111011001")), "000004");
    EXPECT_EQ(NextPaidoutNo(1, QStringLiteral("USD"), QStringLiteral("111011001")), "000001");
}

TEST_F(NumbersTest, InvoiceSubNumbersCountPerCustomer)
{
    exec(QStringLiteral("INSERT INTO invoices (invno, custid, subinvno) VALUES (1, 10, 1), (2, 10, 2), (3, 11, 30)"));
    EXPECT_EQ(NextSubInvoiceNo(10), 3);
    EXPECT_EQ(NextSubInvoiceNo(11), 31);
    EXPECT_EQ(NextSubInvoiceNo(12), 1);
}

// ---------------------------------------------------------------- save-time draw

TEST_F(NumbersTest, DrawRefusesToRunOutsideATransactionOrWithAWrongScope)
{
    auto c = connect();
    EXPECT_THROW(drawNumber(*c, NumberSequence::TR), std::logic_error);
    vdb::Transaction t(*c);
    EXPECT_THROW(drawNumber(*c, NumberSequence::JournalEntry), std::invalid_argument);
    EXPECT_THROW(drawNumber(*c, NumberSequence::TR, NumberScope::customer(3)), std::invalid_argument);
    // A month is "01".."12" and a year four digits: "3" and "03" would be
    // two months handing out the same numbers.
    for (const char* mon : {"3", "13", "00", "1a", "٠٣", " 3", "20", "100"})
        EXPECT_THROW(NumberScope::month(QString::fromUtf8(mon), QStringLiteral("2025")), std::invalid_argument) << mon;
    for (const char* yr : {"25", "20a5", "٢٠٢٥", "20255", ""})
        EXPECT_THROW(NumberScope::month(QStringLiteral("03"), QString::fromUtf8(yr)), std::invalid_argument) << yr;
    for (const char* mon : {"01", "09", "10", "12"})
        EXPECT_NO_THROW(NumberScope::month(QLatin1String(mon), QStringLiteral("2025"))) << mon;
    EXPECT_THROW(NumberScope::cashAccount(1, QStringLiteral("LYD"), QString()), std::invalid_argument);
}

TEST_F(NumbersTest, DrawContinuesFromTheNumbersAlreadyInUse)
{
    exec(QStringLiteral("INSERT INTO trsn (trsn) VALUES (1), (2), (10)"));
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr) VALUES (7,'03','2025'), (4,'04','2025')"));
    exec(QStringLiteral("INSERT INTO invoices (invno, custid, subinvno) VALUES (1, 10, 4)"));
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES"
                        " (5, 1, 'LYD', '111011001', 4), (90, 1, 'LYD', '111011001', 22)"));
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc) VALUES (8, 1, 'LYD', '111011001')"));
    exec(QStringLiteral("INSERT INTO purchno (invno) VALUES (3)"));
    exec(QStringLiteral("INSERT INTO petty (pettyid) VALUES (5)"));
    const NumberScope box = NumberScope::cashAccount(1, QStringLiteral("LYD"), QStringLiteral("111011001"));
    const struct {
        const char* name;
        NumberSequence seq;
        NumberScope scope;
        qint64 first;
    } cases[] = {
        {"TR", NumberSequence::TR, {}, 11},
        {"empty number table", NumberSequence::CreditNote, {}, 1},
        {"journal 03/2025", NumberSequence::JournalEntry, NumberScope::month("03", "2025"), 8},
        {"journal 05/2025", NumberSequence::JournalEntry, NumberScope::month("05", "2025"), 1},
        {"sub-invoice", NumberSequence::SubInvoice, NumberScope::customer(10), 5},
        {"receipt", NumberSequence::Receipt, box, 6},
        {"paidout", NumberSequence::Paidout, box, 9},
        {"purchase", NumberSequence::Purchase, {}, 4},
        {"custody", NumberSequence::Petty, {}, 6},
    };
    auto c = connect();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        vdb::runInTransaction(*c, [&] {
            EXPECT_EQ(drawNumber(*c, k.seq, k.scope), k.first);
            EXPECT_EQ(drawNumber(*c, k.seq, k.scope), k.first + 1);
        });
    }
    // A number table holds every drawn number once the save commits.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(trsn ORDER BY trsn) FROM trsn"), "1,2,10,11,12");
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(invno ORDER BY invno) FROM purchno"), "3,4,5");
    // A number claimed the old way after the counter moved is stepped over.
    ClaimTRNo(13);
    EXPECT_EQ(vdb::runInTransaction(*c, [&] { return drawNumber(*c, NumberSequence::TR); }), 14);
}

// A box's largest voucher number is read from the top of its index: the
// look-up reads (and locks) a row or two, not every voucher of the box, so a
// save costs the same in a box of thousands.
TEST_F(NumbersTest, ABoxsLargestNumberIsReadWithoutReadingTheWholeBox)
{
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) "
                        "SELECT seq, 1, 'LYD', '111011001', IF(seq = 3000, 22, 4) FROM seq_1_to_3000"));
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode) "
                        "SELECT seq, 1, 'LYD', '111011001', 0 FROM seq_1_to_3000"));
    const NumberScope box = NumberScope::cashAccount(1, QStringLiteral("LYD"), QStringLiteral("111011001"));
    auto c = connect();
    // Rows the session has stepped through, by index or by scan (reading the
    // count steps through rows of its own, the same each time).
    auto rowsStepped = [&] {
        vdb::Query q(*c);
        q.setSql(QStringLiteral("SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME "
                                "IN ('HANDLER_READ_NEXT', 'HANDLER_READ_PREV', 'HANDLER_READ_RND_NEXT')"));
        q.open();
        return q.field(0).asInt64();
    };
    // The receipts' opening balance (22) on top does not count as the box's
    // largest, but its number is not given again.
    for (const auto& [seq, next] : {std::pair{NumberSequence::Receipt, 3001}, std::pair{NumberSequence::Paidout, 3001}}) {
        vdb::runInTransaction(*c, [&] {
            const qint64 start = rowsStepped();
            const qint64 reading = rowsStepped() - start;
            const qint64 before = rowsStepped();
            EXPECT_EQ(drawNumber(*c, seq, box), next);
            EXPECT_LT(rowsStepped() - before - reading, 50);
        });
    }
}

TEST_F(NumbersTest, DrawStepsOverANumberClaimedWhileTheSaveWasOpen)
{
    auto a = connect();
    vdb::Transaction t(*a);
    // The save has read before another workstation claimed 1 the old way:
    // its view of trsn is older than the table.
    vdb::Query read(*a);
    read.setSql(QStringLiteral("SELECT COUNT(*) FROM trsn"));
    read.open();
    read.close();
    ClaimTRNo(1);
    EXPECT_EQ(drawNumber(*a, NumberSequence::TR), 2);
    t.commit();
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(trsn ORDER BY trsn) FROM trsn"), "1,2");
}

TEST_F(NumbersTest, AFailedSaveGivesItsNumberBackAndLeavesNoLock)
{
    const struct {
        const char* name;
        std::function<void(vdb::Connection&)> fail;
    } failures[] = {
        {"the save throws", [](vdb::Connection&) { throw std::runtime_error("operator cancelled"); }},
        {"a statement of the save fails",
         [](vdb::Connection& c) { c.execute(QStringLiteral("INSERT INTO no_such_table VALUES (1)")); }},
        {"the number's insert fails",
         [](vdb::Connection& c) { c.execute(QStringLiteral("INSERT INTO trsn (trsn) VALUES (1)")); }},
    };
    exec(QStringLiteral("INSERT INTO trsn (trsn) VALUES (1)"));
    auto a = connect();
    auto b = connect();
    // Any lock left behind shows as an error within a second instead of a wait.
    b->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        qint64 drawn = 0;
        EXPECT_ANY_THROW(vdb::runInTransaction(*a, [&] {
            drawn = drawNumber(*a, NumberSequence::TR);
            f.fail(*a);
        }));
        EXPECT_EQ(drawn, 2);
        QElapsedTimer clock;
        clock.start();
        vdb::Transaction t(*b);
        EXPECT_EQ(drawNumber(*b, NumberSequence::TR), 2);
        EXPECT_EQ(drawNumber(*b, NumberSequence::JournalEntry, NumberScope::month("03", "2025")), 1);
        EXPECT_LT(clock.elapsed(), 900);
        // b does not commit: the next case starts from the same table.
    }
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(trsn) FROM trsn"), "1");
}

// Every document's save draws its month's journal entry number, and most
// draw a TR, a custody or a numbered document's number, so saves of one sequence must
// not wait for one another's commits: the numbers past the one drawn are
// kept ready, each save takes the smallest no other save holds, and a save
// that fails gives its number back to the next one.
TEST_F(NumbersTest, SavesDrawNumbersWithoutWaitingForEachOther)
{
    const struct {
        const char* name;
        NumberSequence seq;
        NumberScope scope;
        const char* counter;  // the counter row's condition
        const char* writeRows;  // the document's rows under number %1, if any
        const char* numbersInUse;
    } cases[] = {
        {"journal entries of one month", NumberSequence::JournalEntry, NumberScope::month("03", "2025"),
         "seq = 'JournalEntry' AND scope = '2025-03'",
         "INSERT INTO details (EntityNo, Mon, Yr, madeen, daeen) VALUES (%1,'03','2025',5,0), (%1,'03','2025',0,5)",
         "SELECT GROUP_CONCAT(DISTINCT EntityNo ORDER BY EntityNo) FROM details"},
        {"TR numbers", NumberSequence::TR, {}, "seq = 'TR'", nullptr,
         "SELECT GROUP_CONCAT(trsn ORDER BY trsn) FROM trsn"},
        {"invoice numbers", NumberSequence::Invoice, {}, "seq = 'Invoice'", nullptr,
         "SELECT GROUP_CONCAT(invno ORDER BY invno) FROM invno"},
        {"custody numbers", NumberSequence::Petty, {}, "seq = 'Petty'", "INSERT INTO petty (pettyid) VALUES (%1)",
         "SELECT GROUP_CONCAT(pettyid ORDER BY pettyid) FROM petty"},
    };
    auto a = connect();
    auto b = connect();
    auto c = connect();
    for (auto* k : {a.get(), b.get(), c.get()})
        k->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto draw = [&](vdb::Connection& on) {
            const qint64 n = drawNumber(on, k.seq, k.scope);
            if (k.writeRows)
                on.execute(QString::fromLatin1(k.writeRows).arg(n));
            return n;
        };
        {
            vdb::Transaction t(*a);
            EXPECT_EQ(draw(*a), 1);
            t.commit();
        }
        QElapsedTimer clock;
        clock.start();
        std::optional<vdb::Transaction> ta;
        ta.emplace(*a);
        const qint64 na = draw(*a);
        vdb::Transaction tb(*b);
        const qint64 nb = draw(*b);
        EXPECT_EQ(na, 2);
        EXPECT_EQ(nb, 3);
        // Neither holds the counter row while it goes on to its commit.
        EXPECT_NO_THROW(c->execute(QStringLiteral("SELECT lastno FROM numbercounter WHERE %1 FOR UPDATE NOWAIT")
                                       .arg(QLatin1String(k.counter))));
        tb.commit();
        ta.reset();  // a's save fails
        {
            // a's number is given again, and the sequence goes on after b's.
            vdb::Transaction t(*c);
            EXPECT_EQ(draw(*c), 2);
            EXPECT_EQ(draw(*c), 4);
            t.commit();
        }
        EXPECT_LT(clock.elapsed(), 900);
        EXPECT_EQ(scalar(QLatin1String(k.numbersInUse)), "1,2,3,4");
    }
}

// Several workstations save documents of one sequence at the same moment.
TEST_F(NumbersTest, ConcurrentSavesNeverShareANumber)
{
    constexpr int threads = 4, saves = 15;
    const NumberScope march = NumberScope::month("03", "2025");
    const NumberScope box = NumberScope::cashAccount(1, QStringLiteral("LYD"), QStringLiteral("111011001"));
    exec(QStringLiteral("INSERT INTO trsn (trsn) VALUES (100)"));
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr) VALUES (20,'03','2025')"));
    const struct {
        const char* name;
        NumberSequence seq;
        NumberScope scope;
        qint64 first;
        const char* writeRows;  // the document's rows, with :n the drawn number
        const char* numbersInUse;
    } cases[] = {
        {"TR numbers", NumberSequence::TR, {}, 101,
         "INSERT INTO trlist (trno, servtype) VALUES (:n, 'T')",
         "SELECT trno FROM trlist WHERE servtype = 'T'"},
        {"journal entries of one month", NumberSequence::JournalEntry, march, 21,
         "INSERT INTO details (EntityNo, Mon, Yr, madeen, daeen) VALUES (:n,'03','2025',10,0), (:n,'03','2025',0,10)",
         "SELECT DISTINCT EntityNo FROM details WHERE Mon='03' AND Yr='2025' AND EntityNo > 20"},
        {"receipts of one cash account", NumberSequence::Receipt, box, 1,
         "INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (:n, 1, 'LYD', '111011001', 4)",
         "SELECT receiptno FROM receipt"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::mutex m;
        std::vector<qint64> drawn;
        const long long retriedBefore = vdb::retryCount();
        onThreads(threads, [&](int) {
            vdb::Connection c;
            vtest::configure(c, db->name());
            for (int i = 0; i < saves; ++i) {
                const qint64 n = vdb::runInTransaction(c, [&] {
                    // A save reads its data before it draws; its view of the
                    // tables may then be older than the counter.
                    c.execute(QStringLiteral("SELECT COUNT(*) FROM numbercounter"));
                    std::this_thread::yield();
                    const qint64 no = drawNumber(c, k.seq, k.scope);
                    vdb::Query w(c);
                    w.setSql(QLatin1String(k.writeRows));
                    w.bind(QStringLiteral("n"), no);
                    w.exec();
                    return no;
                });
                std::lock_guard<std::mutex> g(m);
                drawn.push_back(n);
            }
        });
        // Savers queue on the counter row; none of them may deadlock with
        // another over the number rows (each conflict would cost a retry).
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
        std::sort(drawn.begin(), drawn.end());
        std::vector<qint64> expected(threads * saves);
        for (int i = 0; i < threads * saves; ++i)
            expected[i] = k.first + i;
        EXPECT_EQ(drawn, expected);

        vdb::Query q(check);
        q.setSql(QLatin1String(k.numbersInUse));
        q.open();
        std::multiset<qint64> saved;
        for (; !q.eof(); q.next())
            saved.insert(q.field(0).asInt64());
        EXPECT_EQ(saved.size(), expected.size());
        EXPECT_EQ(std::set<qint64>(saved.begin(), saved.end()).size(), saved.size());
    }
    // Each journal entry kept both of its lines under its own number.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT EntityNo FROM details WHERE Mon='03' AND Yr='2025'"
                     " AND EntityNo > 20 GROUP BY EntityNo HAVING COUNT(*) <> 2) x"),
              "0");
}

// Several workstations take invoice numbers from spInvNo at once; each call
// gets its own number.
void expectDistinctInvoiceNumbers(const QString& database, bool inTransaction)
{
    constexpr int threads = 4, calls = 15;
    std::mutex m;
    std::vector<qint64> drawn;
    onThreads(threads, [&](int) {
        vdb::Connection c;
        vtest::configure(c, database);
        const auto call = [&] {
            vdb::Query q(c);
            q.setSql(QStringLiteral("CALL spInvNo(:t, :y)"));
            q.bind(QStringLiteral("t"), QStringLiteral("INV"));
            q.bind(QStringLiteral("y"), 2025);
            q.open();
            return q.field(QStringLiteral("InvNo")).asInt64();
        };
        for (int i = 0; i < calls; ++i) {
            const qint64 n = inTransaction ? vdb::runInTransaction(c, call) : call();
            std::lock_guard<std::mutex> g(m);
            drawn.push_back(n);
        }
    });
    std::sort(drawn.begin(), drawn.end());
    std::vector<qint64> expected(threads * calls);
    for (int i = 0; i < threads * calls; ++i)
        expected[i] = i + 1;
    EXPECT_EQ(drawn, expected);
}

// A save that steps the counter (here: one whose view is older than the
// pool, so it finds no pool) meets a save writing the rows of a number it
// drew a moment before, whose next row lands above every number in use.
// The stepping save must not wait on those rows while the other save's next
// row waits on it: each would be refused as a deadlock.
TEST_F(NumbersTest, ASaveSteppingTheCounterDoesNotDeadlockWithANumberBeingWritten)
{
    const struct {
        const char* name;
        NumberSequence seq;
        NumberScope scope;
        std::function<void(vdb::Connection&, qint64)> writeFirst, writeNext;
    } cases[] = {
        {"an entry's lines one after another", NumberSequence::JournalEntry, NumberScope::month("03", "2025"),
         [](vdb::Connection& c, qint64 n) {
             c.execute(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, madeen, daeen) VALUES (%1,'03','2025',5,0)")
                           .arg(n));
         },
         [](vdb::Connection& c, qint64 n) {
             c.execute(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, madeen, daeen) VALUES (%1,'03','2025',0,5)")
                           .arg(n));
         }},
        {"two TR numbers drawn by one save", NumberSequence::TR, {}, [](vdb::Connection&, qint64) {},
         [](vdb::Connection& c, qint64) { drawNumber(c, NumberSequence::TR); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        db->reset();
        auto a = connect();
        auto b = connect();
        vdb::Transaction ta(*a);
        a->execute(QStringLiteral("SELECT COUNT(*) FROM numberpool"));
        {
            vdb::Transaction t(*b);
            EXPECT_EQ(drawNumber(*b, k.seq, k.scope), 1);
            t.commit();
        }
        vdb::Transaction tb(*b);
        const qint64 nb = drawNumber(*b, k.seq, k.scope);
        EXPECT_EQ(nb, 2);
        k.writeFirst(*b, nb);

        qint64 na = 0;
        std::exception_ptr aFailed;
        std::thread stepping([&] {
            try {
                na = drawNumber(*a, k.seq, k.scope);
                ta.commit();
            } catch (...) {
                aFailed = std::current_exception();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_NO_THROW({
            k.writeNext(*b, nb);
            tb.commit();
        });
        stepping.join();
        EXPECT_FALSE(aFailed);
        EXPECT_EQ(na, 3);
    }
}

// Two saves, each holding what the other is about to wait for, must not
// meet in a circle: save A takes a first step, save B one; then one of them
// takes its next step on a thread of its own, where it may wait, and the
// other its next step here. Neither may be refused as a deadlock, and both
// commit. Where locking reads held the gaps between rows (not only the rows
// they read), each case was a deadlock:
//  - two customers' first invoices: each save finds no pool of sub-numbers
//    for its customer and puts one where the other's goes, and writes its
//    invoice where the other's look for numbers past its counter reached;
//  - a guard's locked look at a service's customer-ledger rows (the cash
//    sale's, before it draws its numbers), then the operation serial, while
//    another save holding the serial writes the customer-ledger row of a
//    newer service.
// And where a locked read passed rows it did not want:
//  - an opening balance's look at its customer's opening row, while a
//    settlement holding another row of the customer takes the opening row;
//  - a service's look for its journal lines written before serials, which
//    locked its way through the index of serials, while the delete of
//    those lines, holding them, removes them from that index.
// And where a save locked one row of a settlement alone before the rest:
//  - a change of a settled row's figure, whose look for a claim asking it
//    locked the row before the guard locked its settlement;
//  - a typed correction of a settled line, which read the line's value
//    under lock first, or of a line's settlement number (in a customer's
//    statement or the refunds' account), whose guard then locked the rows
//    of the settlement it names;
// and where a look at a service's ledger rows locked them along the
// services' index:
//  - a paid refund's, holding the index entry of a row whose settled mark
//    the save holding the row then wrote;
// and where a delete passed rows of other workstations:
//  - two claims forgetting the rows they kept, each deleting a long list
//    of its own rows by a scan of the whole table.
// And where a draw's locking read went up past its own scope's rows, to
// the first row of the next (another month's entry, another customer's
// invoice, another sequence's pool), held by a save waiting for the serial:
//  - a month's or a customer's first number, the look for numbers written
//    past the counter;
//  - a month's numbers going on after an entry written without them, the
//    pool emptied below it.
// And where a box's number was drawn past the box's top voucher read with
// its lock:
//  - two receipts moved at once each into the other's box, each holding
//    the top voucher of the box it leaves, which the other's draw read.
TEST_F(NumbersTest, TwoSavesHoldingWhatTheOtherWaitsForDoNotDeadlock)
{
    // Customer 12's settlement 000050: an invoice of 150 (row 1) and two
    // receipts of 100 and 50 (rows 2 and 3), in dinars.
    const QString settlement50 = QStringLiteral(
        "INSERT INTO agentmove (sn, agentid, srvcode, xcurr, Docno, Debit, Credit, xdebit, xcredit, amount, applyx, "
        "compromise) VALUES (1, 12, 1, 'LYD', 'I1', 150, 0, 150, 0, 150, 1, '000050'), "
        "(2, 12, 4, 'LYD', 'R2', 0, 100, 0, 100, -100, 1, '000050'), "
        "(3, 12, 4, 'LYD', 'R3', 0, 50, 0, 50, -50, 1, '000050')");
    using Step = std::function<void(vdb::Connection&)>;
    const auto invoice = [](int customer) {
        return [customer](vdb::Connection& c) {
            c.execute(QStringLiteral("INSERT INTO invoices (invno, subinvno, custid) VALUES (%1, 1, %1)").arg(customer));
        };
    };
    const auto subNumber = [](int customer) {
        return [customer](vdb::Connection& c) {
            EXPECT_EQ(drawNumber(c, NumberSequence::SubInvoice, NumberScope::customer(customer)), 1);
        };
    };
    const Step serial = [](vdb::Connection& c) { core::drawSerial(vtest::coreContext(c)); };
    const auto entryLine = [](const char* mon, const char* yr) {
        return [mon, yr](vdb::Connection& c) {
            c.execute(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, madeen, daeen) VALUES (1, '%1', '%2', 5, 0)")
                          .arg(QLatin1String(mon), QLatin1String(yr)));
        };
    };
    const auto entryNumber = [](const char* mon, const char* yr, qint64 expected) {
        return [mon, yr, expected](vdb::Connection& c) {
            EXPECT_EQ(drawNumber(c, NumberSequence::JournalEntry,
                                 NumberScope::month(QLatin1String(mon), QLatin1String(yr))),
                      expected);
        };
    };
    const struct {
        const char* name;
        QStringList before;
        Step aFirst, bFirst;
        bool aWaits;     // which save's next step runs on the thread
        Step waiting;    // that step
        Step meanwhile;  // the other save's next step
    } cases[] = {
        {"two customers' first invoices", {}, subNumber(101), {}, false,
         [&](vdb::Connection& c) {
             subNumber(102)(c);
             invoice(102)(c);
         },
         invoice(101)},
        // A save holding the serial draws a number whose scope has no pool
        // yet, while the save writing the neighbouring scope's rows (or
        // holding its pool) waits for the serial: the draw's locking reads
        // stay within their own scope.
        {"a month's first entry number, and an entry of the next month being written", {}, entryLine("04", "2025"),
         serial, true, serial, entryNumber("03", "2025", 1)},
        {"a month's first entry number, and an entry of the month before it being written", {},
         entryLine("03", "2024"), serial, true, serial, entryNumber("03", "2025", 1)},
        {"a customer's first sub-number, and the next customer's invoice being written", {}, invoice(102), serial,
         true, serial,
         [&](vdb::Connection& c) {
             subNumber(101)(c);
             invoice(101)(c);
         }},
        {"a month's numbers going on after an entry written without them, and a customer's new pool of sub-numbers",
         {QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, madeen, daeen) VALUES (5, '03', '2025', 5, 0)")},
         subNumber(101), serial, true, serial, entryNumber("03", "2025", 6)},
        {"an opening's look at its customer's opening row, and a settlement of the customer's rows",
         // Customer 12's opening (1) and lines (2 to 60), and other
         // customers' openings and lines.
         {QStringLiteral("INSERT INTO agentmove (sn, agentid, srvcode, xcurr, XDate, Docno) SELECT seq, IF(seq <= 60, 12, "
                         "100 + seq % 50), IF(seq = 1 OR seq > 60 AND seq % 2 = 1, 22, 1), 'LYD', IF(seq = 1, "
                         "'2025-01-01', '2025-02-01'), CONCAT('T', seq) FROM seq_1_to_300")},
         [](vdb::Connection& c) { c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (2) FOR UPDATE")); },
         {}, false,
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("SELECT sn, Debit, Credit FROM agentmove WHERE agentid = 12 AND srvcode = 22 "
                                      "AND xcurr = 'LYD' ORDER BY sn FOR UPDATE"));
         },
         [](vdb::Connection& c) { c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (1) FOR UPDATE")); }},
        {"a service's look for its lines from before serials, and those lines deleted",
         // The lines of service 7 written before serials (entry 2), and
         // three hundred lines of other documents, each with its serial.
         {QStringLiteral("INSERT INTO foreigntrans (sn, seqsn, srvscode, docno, carrier, status, clientdue, salecurr, "
                         "isair, xdate) VALUES (7, 0, '1', 'D7', '', 'NW', 100, 'LYD', 1, '2025-03-01')"),
          QStringLiteral("INSERT INTO details (sn, EntityNo, Mon, Yr, srvcode, docno, seqsn, madeen, daeen, xdate) "
                         "VALUES (3, 2, '03', '2025', 1, 'D7', NULL, 100, 0, '2025-03-01'), "
                         "(4, 2, '03', '2025', 1, 'D7', NULL, 0, 100, '2025-03-01')"),
          QStringLiteral("INSERT INTO details (sn, EntityNo, Mon, Yr, srvcode, docno, seqsn, madeen, daeen, xdate) "
                         "SELECT 10 + seq, 10 + seq, '03', '2025', 4, CONCAT('R', seq), seq, 1, 0, '2025-03-01' "
                         "FROM seq_1_to_300")},
         // The delete of entry 2 has read its lines with their locks.
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("SELECT sn FROM details WHERE Mon = '03' AND Yr = '2025' AND EntityNo = 2 "
                                      "ORDER BY sn FOR UPDATE"));
         },
         {}, false,
         [](vdb::Connection& c) {
             // The lines are gone by the time it may read them.
             EXPECT_TRUE(services::findServiceJournal(vtest::coreContext(c), 7).lost());
         },
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("DELETE FROM details WHERE Mon = '03' AND Yr = '2025' AND EntityNo = 2"));
         }},
        {"a rewrite's look at its former lines in an entry of many lines, and another document's lines deleted",
         // Two documents of one number in entries 2 and 3, entry 2 with many
         // other lines: the rewrite of entry 3's lines goes by its entry's
         // key, never through the number past entry 2's lines, which a delete
         // holds.
         {QStringLiteral("INSERT INTO details (sn, EntityNo, Mon, Yr, srvcode, docno, seqsn, madeen, daeen, xdate) "
                         "VALUES (3, 2, '03', '2025', 1, 'D7', 77, 100, 0, '2025-03-01'), "
                         "(4, 3, '03', '2025', 1, 'D7', 77, 0, 100, '2025-03-01')"),
          QStringLiteral("INSERT INTO details (sn, EntityNo, Mon, Yr, srvcode, docno, seqsn, madeen, daeen, xdate) "
                         "SELECT 10 + seq, IF(seq % 2, 2, 3), '03', '2025', 4, CONCAT('R', seq), seq, 1, 0, "
                         "'2025-03-01' FROM seq_1_to_300"),
          QStringLiteral("ANALYZE TABLE details")},
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("SELECT sn FROM details WHERE Mon = '03' AND Yr = '2025' AND EntityNo = 2 "
                                      "ORDER BY sn FOR UPDATE"));
         },
         {}, false,
         [](vdb::Connection& c) {
             const ledger::DocumentKey key{QStringLiteral("D7"), QVariant(qint64(77)), QVariant(1), QDate(2025, 3, 1)};
             EXPECT_EQ(ledger::documentLines(vtest::coreContext(c), key, {3, QStringLiteral("03"),
                                                                            QStringLiteral("2025")}).size(), 1);
         },
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("DELETE FROM details WHERE Mon = '03' AND Yr = '2025' AND EntityNo = 2"));
         }},
        {"a change of a settled row under the guard, and the release of its settlement",
         // Customer 12's settlement 000050: an invoice (1) and two receipts
         // (2, 3). The release has locked the settlement's first row and
         // goes on to the others in key order; the change of row 3 locks it
         // with the rest of its settlement at once, not first on its own.
         {settlement50},
         [](vdb::Connection&) {},
         [](vdb::Connection& c) { c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 1 FOR UPDATE")); },
         true,
         [](vdb::Connection& c) {
             ledger::changeCustomerRows(vtest::coreContext(c), ledger::RowSelection::ofRows({3}),
                                        ledger::CustomerChange().set(ledger::CustomerColumn::Settled, 1));
         },
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (1, 2, 3) ORDER BY sn FOR UPDATE"));
         }},
        {"a change of a settled row's figure under the guard, and the release of its settlement",
         // As above; the change's look for a claim that asks the row's
         // figure no longer locks row 3 on its own before the rest.
         {settlement50},
         [](vdb::Connection&) {},
         [](vdb::Connection& c) { c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 1 FOR UPDATE")); },
         true,
         [](vdb::Connection& c) {
             ledger::changeCustomerRows(vtest::coreContext(c), ledger::RowSelection::ofRows({3}),
                                        ledger::CustomerChange().set(ledger::CustomerColumn::Credit,
                                                                     money::Amount::fromInt(50)));
         },
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (1, 2, 3) ORDER BY sn FOR UPDATE"));
         }},
        {"a typed correction of a settled line, and the release of its settlement",
         // As above; the correction reads the line's value under lock only
         // once the line is locked with the rest of its settlement.
         {settlement50},
         [](vdb::Connection&) {},
         [](vdb::Connection& c) { c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 1 FOR UPDATE")); },
         true,
         [](vdb::Connection& c) {
             core::Context corrector = vtest::coreContext(c);
             corrector.rights.GenDeleteRecord = true;
             const core::Outcome<> r = ledger::editCustomerLine(corrector, 3, ledger::LineField::Debit,
                                                                QStringLiteral("0"), 3);
             EXPECT_TRUE(r.saved()) << r.message.toStdString();
         },
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (1, 2, 3) ORDER BY sn FOR UPDATE"));
         }},
        {"a settlement's number typed on a line, and a save holding that settlement's rows",
         // As above, and customer 12's line 4, marked settled without a
         // number: the correction locks it with the rows of the settlement
         // it names, not first on its own.
         {settlement50 + QStringLiteral(", (4, 12, 4, 'LYD', 'R4', 0, 0, 0, 0, 0, 1, '0')")},
         [](vdb::Connection&) {},
         [](vdb::Connection& c) { c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 1 FOR UPDATE")); },
         true,
         [](vdb::Connection& c) {
             core::Context corrector = vtest::coreContext(c);
             corrector.rights.GenDeleteRecord = true;
             const core::Outcome<> r = ledger::editCustomerLine(corrector, 4, ledger::LineField::Settlement,
                                                                QStringLiteral("000050"), 3);
             EXPECT_TRUE(r.saved()) << r.message.toStdString();
         },
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (1, 2, 3, 4) ORDER BY sn FOR UPDATE"));
         }},
        {"a settlement's number typed in the refunds' account, and a save holding that settlement's rows",
         // As above, the cell typed in the refunds' account.
         {settlement50 + QStringLiteral(", (4, 12, 4, 'LYD', 'R4', 0, 0, 0, 0, 0, 1, '0')")},
         [](vdb::Connection&) {},
         [](vdb::Connection& c) { c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 1 FOR UPDATE")); },
         true,
         [](vdb::Connection& c) {
             const core::Outcome<> r = tickets::editRefundAccountRow(
                 vtest::coreContext(c), 4, tickets::RefundAccountColumn::Settlement, QStringLiteral("000050"));
             EXPECT_TRUE(r.saved()) << r.message.toStdString();
         },
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (1, 2, 3, 4) ORDER BY sn FOR UPDATE"));
         }},
        {"a paid refund's look at its service's ledger rows, and a settled mark typed on one of them",
         // Service 500's two ledger rows, open.
         {QStringLiteral("INSERT INTO agentmove (sn, usn, agentid, srvcode, xcurr, Docno, applyx, compromise) VALUES "
                         "(1, 500, 12, 1, 'LYD', 'T500', 0, '0'), (2, 500, 12, 1, 'LYD', 'T500', 0, '0')")},
         [](vdb::Connection&) {},
         // The typed mark holds row 2...
         [](vdb::Connection& c) { c.execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 2 FOR UPDATE")); },
         true,
         [](vdb::Connection& c) {
             EXPECT_EQ(invoicing::firstHeldService(vtest::coreContext(c), {500}, 12),
                       std::optional<QString>(QStringLiteral("الحركة T500 تمت تسويتها بالتسوية رقم 0 بعد اختيارها، "
                                                             "لم يتم الحفظ")));
         },
         // ... and writes it, which changes the row's entry in the index of
         // services' rows by their mark.
         [](vdb::Connection& c) { c.execute(QStringLiteral("UPDATE agentmove SET applyx = 1 WHERE sn = 2")); }},
        {"two workstations' claims forgetting the rows each kept",
         // Sixty rows kept by each of two claims' workstations.
         {QStringLiteral("INSERT INTO chosenrows (holder, usn, book, sn) SELECT CONCAT('temprequest', 70 + seq % 2), "
                         "0, 0, seq FROM seq_1_to_120"),
          QStringLiteral("ANALYZE TABLE chosenrows")},
         // Each has forgotten a few of its rows...
         [](vdb::Connection& c) { ledger::keepChosenRows(vtest::coreContext(c), QStringLiteral("temprequest70"), {2, 4}); },
         [](vdb::Connection& c) { ledger::keepChosenRows(vtest::coreContext(c), QStringLiteral("temprequest71"), {1, 3}); },
         // ... and forgets many more: each delete goes along its own rows,
         // never through the other's.
         true,
         [](vdb::Connection& c) {
             QList<qint64> sns;
             for (qint64 k = 6; k <= 120; k += 2)
                 sns << k;
             ledger::keepChosenRows(vtest::coreContext(c), QStringLiteral("temprequest70"), sns);
         },
         [](vdb::Connection& c) {
             QList<qint64> sns;
             for (qint64 k = 5; k <= 120; k += 2)
                 sns << k;
             ledger::keepChosenRows(vtest::coreContext(c), QStringLiteral("temprequest71"), sns);
         }},
        {"two receipts moved at once each into the other's box, each the top voucher of the box it leaves",
         // Box 111 ends at receipt 5 (row 1), box 112 at receipt 7 (row 2),
         // branch 1 in dinars.
         {QStringLiteral("INSERT INTO receipt (sn, receiptno, officeid, xcurr, fracc, srvcode) VALUES "
                         "(1, 5, 1, 'LYD', '111', 4), (2, 7, 1, 'LYD', '112', 4)")},
         // Each move has voided its receipt's row in the box it leaves...
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("UPDATE receipt SET xmoney = 0, amount = 0, xstatus = 'VO' WHERE sn = 1"));
         },
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("UPDATE receipt SET xmoney = 0, amount = 0, xstatus = 'VO' WHERE sn = 2"));
         },
         // ... and draws the receipt's number in the other box, past the
         // number the voided row keeps there.
         true,
         [](vdb::Connection& c) {
             EXPECT_EQ(drawNumber(c, NumberSequence::Receipt,
                                  NumberScope::cashAccount(1, QStringLiteral("LYD"), QStringLiteral("112"))),
                       8);
         },
         [](vdb::Connection& c) {
             EXPECT_EQ(drawNumber(c, NumberSequence::Receipt,
                                  NumberScope::cashAccount(1, QStringLiteral("LYD"), QStringLiteral("111"))),
                       6);
         }},
        {"a guard's look at a service's ledger rows, and a newer service's row",
         {QStringLiteral("INSERT INTO agentmove (usn, agentid, Docno) VALUES (500, 12, 'T500')")},
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("BEGIN NOT ATOMIC ") +
                       invoicing::chosenServicesCheck({500}, 12, true).join(QStringLiteral("; ")) +
                       QStringLiteral("; END"));
         },
         serial, true, serial,
         [](vdb::Connection& c) {
             c.execute(QStringLiteral("INSERT INTO agentmove (usn, agentid, Docno) VALUES (501, 13, 'T501')"));
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        db->reset();
        for (const QString& statement : k.before)
            exec(statement);
        auto a = connect();
        auto b = connect();
        vdb::Transaction ta(*a);
        vdb::Transaction tb(*b);
        k.aFirst(*a);
        if (k.bFirst)
            k.bFirst(*b);
        vdb::Connection& waiter = k.aWaits ? *a : *b;
        vdb::Connection& other = k.aWaits ? *b : *a;
        vdb::Transaction& waiterTx = k.aWaits ? ta : tb;
        vdb::Transaction& otherTx = k.aWaits ? tb : ta;
        QString threadFailed;
        std::thread thread([&] {
            try {
                k.waiting(waiter);
                waiterTx.commit();
            } catch (const std::exception& e) {
                threadFailed = QString::fromUtf8(e.what());
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QString failed;
        try {
            k.meanwhile(other);
            otherTx.commit();
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what());
        }
        thread.join();
        EXPECT_EQ(failed, QString());
        EXPECT_EQ(threadFailed, QString());
    }
}

// A save that locks the rows a read that locks nothing found (a guard's,
// a release's: its rows and every row of their settlements) finds them
// again once they are locked. A row that another save put into the same
// settlement in between, with a key below one it holds already, can no
// longer be locked in ascending order: a third save holding that row and
// going on, in key order, to the greater one would wait on it while it
// waited on that save. It is taken only when no save holds it; otherwise
// the save is refused at once as a lock conflict, which runs it again from
// its start holding nothing, never as a deadlock, and the third save goes
// through.
TEST_F(NumbersTest, ARowJoiningTheLockedRowsBelowOneOfThemIsNotWaitedFor)
{
    // Customer 12's invoice (row 1) in settlement 000050, and a receipt
    // (row 2) in none yet.
    exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, srvcode, xcurr, Docno, Debit, Credit, applyx, compromise) "
                        "VALUES (1, 12, 1, 'LYD', 'I1', 100, 0, 1, '000050'), (2, 12, 4, 'LYD', 'R2', 0, 100, 0, '0')"));
    // The receipt's row and every row of its settlement.
    const QString find = QStringLiteral("SELECT sn FROM agentmove WHERE sn = 2 OR compromise <> '0' AND compromise = "
                                        "(SELECT compromise FROM agentmove WHERE sn = 2)");
    auto a = connect();
    auto b = connect();
    auto c = connect();
    // A save settles the receipt with the invoice, not committed yet.
    vdb::Transaction tb(*b);
    b->execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 2 FOR UPDATE"));
    b->execute(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '000050' WHERE sn = 2"));
    // The save that locks the receipt's rows finds it alone, and waits for it.
    QList<qint64> locked;
    int refusal = 0;
    QString aFailed;
    std::thread lockingA([&] {
        try {
            vdb::Transaction ta(*a);
            locked = ledger::lockFoundKeys(*a, QStringLiteral("agentmove"), find);
            ta.commit();
        } catch (const vdb::DeadlockError& e) {
            refusal = int(e.code());
        } catch (const std::exception& e) {
            aFailed = QString::fromUtf8(e.what());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A third save takes the invoice's row, then goes on to the receipt's.
    QString cFailed;
    std::thread lockingC([&] {
        try {
            vdb::Transaction tc(*c);
            c->execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 1 FOR UPDATE"));
            c->execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn IN (1, 2) ORDER BY sn FOR UPDATE"));
            tc.commit();
        } catch (const std::exception& e) {
            cFailed = QString::fromUtf8(e.what());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The settlement commits: the first save takes the receipt's row and
    // finds the invoice's with it, the third the invoice's row.
    tb.commit();
    lockingA.join();
    lockingC.join();
    EXPECT_EQ(cFailed, QString());
    EXPECT_EQ(aFailed, QString());
    constexpr int kLockWait = 1205;  // refused at once, not a deadlock (1213)
    EXPECT_EQ(refusal, kLockWait);
    EXPECT_TRUE(locked.isEmpty());
    // Run again, it takes both rows.
    EXPECT_EQ(vdb::runInTransaction(*a, [&] { return ledger::lockFoundKeys(*a, QStringLiteral("agentmove"), find); }),
              (QList<qint64>{1, 2}));
}

// The same row joining the locked rows below one of them, held by a third
// save that then ends without wanting any row the first holds (as a note's
// cancel or a receipt's change takes its settlement's rows and commits):
// the first save asks for it again while that save ends, takes it and goes
// on with both rows, never refused as a lock conflict and run again.
TEST_F(NumbersTest, ARowJoiningTheLockedRowsBelowOneOfThemIsTakenOnceItsHolderEnds)
{
    exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, srvcode, xcurr, Docno, Debit, Credit, applyx, compromise) "
                        "VALUES (1, 12, 1, 'LYD', 'I1', 100, 0, 1, '000050'), (2, 12, 4, 'LYD', 'R2', 0, 100, 0, '0')"));
    const QString find = QStringLiteral("SELECT sn FROM agentmove WHERE sn = 2 OR compromise <> '0' AND compromise = "
                                        "(SELECT compromise FROM agentmove WHERE sn = 2)");
    auto a = connect();
    auto b = connect();
    auto c = connect();
    // A save settles the receipt with the invoice, not committed yet.
    vdb::Transaction tb(*b);
    b->execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 2 FOR UPDATE"));
    b->execute(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '000050' WHERE sn = 2"));
    // The save that locks the receipt's rows finds it alone, and waits for it.
    QList<qint64> locked;
    long long retried = -1;
    QString aFailed;
    std::thread lockingA([&] {
        try {
            const long long before = vdb::threadRetryCount();
            locked = vdb::runInTransaction(*a, [&] { return ledger::lockFoundKeys(*a, QStringLiteral("agentmove"), find); });
            retried = vdb::threadRetryCount() - before;
        } catch (const std::exception& e) {
            aFailed = QString::fromUtf8(e.what());
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A third save holds the invoice's row, and needs no other.
    vdb::Transaction tc(*c);
    c->execute(QStringLiteral("SELECT sn FROM agentmove WHERE sn = 1 FOR UPDATE"));
    // The settlement commits: the first save takes the receipt's row and
    // finds the invoice's with it, which the third save lets go soon after.
    tb.commit();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tc.commit();
    lockingA.join();
    EXPECT_EQ(aFailed, QString());
    EXPECT_EQ(locked, (QList<qint64>{1, 2}));
    EXPECT_EQ(retried, 0);
}

// A counter row that does not exist yet (a new month's entries, a new cash
// box, a customer's first sub-invoice, the first TR, an invoice type's new
// year) made by a save that is then undone while three other saves wait for
// that row: none of them deadlocks (a deadlock is a conflict the save loop
// runs again: none is wanted), and they take the scope's first numbers.
TEST_F(NumbersTest, ACounterRowMadeByAnUndoneSaveIsMadeAgainWithoutADeadlock)
{
    constexpr int kWaiting = 3;
    const auto invoiceYear = [](vdb::Connection& c) {
        vdb::Query q(c);
        q.setSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE v INT; CALL spStepInvNo('Inv', 2031, v); SELECT v; END"));
        q.open();
        return q.field(0).asInt64();
    };
    const struct {
        const char* name;
        std::function<qint64(vdb::Connection&)> draw;
    } cases[] = {
        {"a new month's entries",
         [](vdb::Connection& c) { return drawNumber(c, NumberSequence::JournalEntry, NumberScope::month("04", "2031")); }},
        {"a new cash box", [](vdb::Connection& c) {
             return drawNumber(c, NumberSequence::Receipt, NumberScope::cashAccount(1, "LYD", "110101"));
         }},
        {"a customer's first sub-invoice",
         [](vdb::Connection& c) { return drawNumber(c, NumberSequence::SubInvoice, NumberScope::customer(77)); }},
        {"the first TR", [](vdb::Connection& c) { return drawNumber(c, NumberSequence::TR); }},
        {"an invoice type's new year", invoiceYear},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        db->reset();
        const long long retriedBefore = vdb::retryCount();
        auto maker = connect();
        maker->startTransaction();
        EXPECT_EQ(k.draw(*maker), 1);
        std::vector<qint64> drawn(kWaiting, 0);
        std::vector<std::atomic<quint64>> sessions(kWaiting);
        std::vector<std::atomic<bool>> done(kWaiting);
        std::vector<std::string> failures(kWaiting);
        std::vector<std::thread> waiting;
        for (int w = 0; w < kWaiting; ++w)
            waiting.emplace_back([&, w] {
                try {
                    auto c = connect();
                    sessions[size_t(w)] = vtest::sessionId(*c);
                    drawn[size_t(w)] = vdb::runInTransaction(*c, [&] { return k.draw(*c); });
                } catch (const std::exception& e) {
                    failures[size_t(w)] = e.what();
                }
                done[size_t(w)] = true;
            });
        for (int w = 0; w < kWaiting; ++w)
            EXPECT_TRUE(vtest::waitUntilLockWait(sessions[size_t(w)], done[size_t(w)])) << w;
        maker->rollback();
        for (std::thread& t : waiting)
            t.join();
        for (int w = 0; w < kWaiting; ++w)
            EXPECT_EQ(failures[size_t(w)], "");
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, (std::vector<qint64>{1, 2, 3}));
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    }
}
// On a server that logs by statement a save runs at REPEATABLE READ, where
// a plain read shows the rows as the transaction's first plain read saw
// them. A row another save committed since (the opening voucher that
// replaced the one this save waited for) is still found once the found rows
// are locked: the rows are found again by a locking read, each SELECT of a
// UNION with it.
TEST_F(NumbersTest, RowsFoundAgainAfterTheLockAreTheCommittedOnesAtRepeatableRead)
{
    const struct {
        const char* name;
        const char* find;
    } cases[] = {
        {"one SELECT", "SELECT sn FROM agentmove WHERE agentid = 12 AND srvcode = 22"},
        {"a UNION", "SELECT sn FROM agentmove WHERE agentid = 12 AND srvcode = 22 UNION "
                    "SELECT sn FROM agentmove WHERE compromise = 'x'' UNION y'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM agentmove"));
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, srvcode, xcurr, Docno, Debit, Credit) "
                            "VALUES (1, 12, 22, 'LYD', 'O1', 100, 0)"));
        auto a = connect();
        auto b = connect();
        a->execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
        vdb::Transaction ta(*a);
        // The save's first plain read fixes its view: row 1 alone.
        {
            vdb::Query q(*a);
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM agentmove"));
            q.open();
            EXPECT_EQ(q.field(0).asInteger(), 1);
        }
        // Another save replaces the row with another and commits.
        {
            vdb::Transaction tb(*b);
            b->execute(QStringLiteral("DELETE FROM agentmove WHERE sn = 1"));
            b->execute(QStringLiteral("INSERT INTO agentmove (sn, agentid, srvcode, xcurr, Docno, Debit, Credit) "
                                      "VALUES (2, 12, 22, 'LYD', 'O2', 70, 0)"));
            tb.commit();
        }
        EXPECT_EQ(ledger::lockFoundKeys(*a, QStringLiteral("agentmove"), QLatin1String(c.find)), QList<qint64>{2});
        ta.commit();
    }
    exec(QStringLiteral("DELETE FROM agentmove"));
}


// A box's draw at REPEATABLE READ, whose transaction read before an
// opening of the box took its number (99999, which does not raise the
// box's counter) and was committed, steps over the opening's number: the
// transaction's view does not show the opening, and the draw gave its
// number again (the voucher then refused by the box's unique key).
TEST_F(NumbersTest, ABoxsDrawAtRepeatableReadStepsOverAnOpeningCommittedSinceItsView)
{
    const struct {
        NumberSequence seq;
        const char *name, *table, *number;
    } boxes[] = {{NumberSequence::Receipt, "Receipt", "receipt", "receiptno"},
                 {NumberSequence::Paidout, "Paidout", "paidout", "returnno"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        db->reset();
        // The box's own vouchers reach 99998.
        exec(QStringLiteral("INSERT INTO %1 (sn, %2, officeid, xcurr, fracc, srvcode) VALUES "
                            "(1, 99998, 1, 'LYD', '111', 4)")
                 .arg(QLatin1String(b.table), QLatin1String(b.number)));
        auto voucher = connect();
        auto opening = connect();
        voucher->execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
        vdb::Transaction tv(*voucher);
        {
            vdb::Query q(*voucher);
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(b.table)));
            q.open();
            EXPECT_EQ(q.field(0).asInteger(), 1);
        }
        {
            vdb::Transaction to(*opening);
            vdb::Query q(*opening);
            q.setSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE v BIGINT; CALL spDrawOpeningNo('%1', 1, 'LYD', '111', v); "
                                    "INSERT INTO %2 (sn, %3, officeid, xcurr, fracc, srvcode) VALUES "
                                    "(2, v, 1, 'LYD', '111', 22); SELECT v; END")
                         .arg(QLatin1String(b.name), QLatin1String(b.table), QLatin1String(b.number)));
            q.open();
            EXPECT_EQ(q.field(0).asInt64(), 99999);
            q.close();
            to.commit();
        }
        EXPECT_EQ(drawNumber(*voucher, b.seq, NumberScope::cashAccount(1, QStringLiteral("LYD"), QStringLiteral("111"))),
                  100000);
        tv.commit();
        EXPECT_EQ(scalar(QStringLiteral("SELECT lastno FROM numbercounter WHERE seq = '%1'").arg(QLatin1String(b.name))),
                  QStringLiteral("100000"));
    }
}

TEST_F(NumbersTest, ConcurrentInvoiceNumbersFromTheStoredProcedureAreDistinct)
{
    expectDistinctInvoiceNumbers(db->name(), false);
}

// Inside a saving transaction the procedure's INSERT IGNORE keeps a shared
// lock on the sequence row until the commit, and its UPDATE then needs an
// exclusive one: two saves holding the shared lock deadlock, often enough
// under load to exhaust the retries. Enable once the procedure takes the
// exclusive lock at once (INSERT ... ON DUPLICATE KEY UPDATE).
TEST_F(NumbersTest, ConcurrentInvoiceNumbersInsideSavingTransactions)
{
    expectDistinctInvoiceNumbers(db->name(), true);
}

// Blocks of serials and of invoice numbers (an import's) drawn on several
// workstations at once among single draws (every other save's), some saves
// rolled back: every number committed is given once, and together they run
// from 1 without a gap; a block is the caller's own run of numbers.
TEST_F(NumbersTest, BlocksOfNumbersAmongSingleDrawsAreGivenOnceWithoutGaps)
{
    constexpr int threads = 4, saves = 12;
    struct Counter {
        const char* name;
        std::function<QString(vdb::Connection&, int count)> block;  // the statement drawing into vFirst
        const char* single;                                          // the same for one number
        const char* declared;
    };
    const Counter counters[] = {
        {"operation serial",
         [](vdb::Connection&, int n) { return core::serialBlockStatement(QStringLiteral("vFirst"), n); },
         "CALL spStepGenUSN(vFirst)", "BIGINT"},
        {"invoice numbers",
         [](vdb::Connection& c, int n) {
             return core::invoiceBlockStatement(c, QStringLiteral("Inv"), 2025, n, QStringLiteral("vFirst"));
         },
         "CALL spStepInvNo('Inv', 2025, vFirst)", "INT"},
    };
    for (const Counter& k : counters) {
        SCOPED_TRACE(k.name);
        db->reset();
        std::mutex m;
        std::vector<qint64> kept;
        onThreads(threads, [&](int t) {
            vdb::Connection c;
            vtest::configure(c, db->name());
            for (int i = 0; i < saves; ++i) {
                // Blocks of 1 to 5 and single draws, every third save rolled back.
                const int count = (t + i) % 6;
                const QString draw = count == 0 ? QString::fromLatin1(k.single) : k.block(c, count);
                const bool rollBack = i % 3 == 2;
                std::vector<qint64> mine;
                try {
                    vdb::runInTransaction(c, [&] {
                        mine.clear();
                        vdb::Query q(c);
                        q.setExpandedSql(QStringLiteral("BEGIN NOT ATOMIC DECLARE vFirst %1; %2; SELECT vFirst; END")
                                             .arg(QLatin1String(k.declared), draw));
                        q.open();
                        const qint64 first = q.field(0).asInt64();
                        for (int n = 0; n < std::max(count, 1); ++n)
                            mine.push_back(first + n);
                        if (rollBack)
                            throw std::runtime_error("rolled back");
                    });
                } catch (const std::runtime_error&) {
                    continue;
                }
                std::lock_guard<std::mutex> g(m);
                kept.insert(kept.end(), mine.begin(), mine.end());
            }
        });
        std::sort(kept.begin(), kept.end());
        ASSERT_FALSE(kept.empty());
        std::vector<qint64> expected(kept.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = qint64(i) + 1;
        EXPECT_EQ(kept, expected);
    }
    // A block of no number is refused before anything is sent.
    EXPECT_THROW(core::serialBlockStatement(QStringLiteral("vFirst"), 0), std::invalid_argument);
    EXPECT_THROW(core::invoiceBlockStatement(check, QStringLiteral("Inv"), 2025, 1, QStringLiteral("v; DROP")),
                 std::invalid_argument);
}

} // namespace
