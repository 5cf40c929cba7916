// The customer's account by invoices: the settlement of its lines with a
// difference carried forward as one open line (its columns, its currency,
// its undo, two workstations at once), the repair of the stored balances per
// currency in date and key order, the one-currency statement's opening and
// final balance in that order whatever order the rows came in, the side
// views, a dollar customer's account counted in like figures (his dollar
// invoices against his receipts' dollars, his local invoice apart), and the
// balances of all customers by invoices with their bound, and the delete of
// a line only as the statement or a side view showed it.
#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Settlements.h"
#include "statements/core/Balances.h"
#include "statements/core/InvoiceStatements.h"

#include "support/CoreContext.h"
#include "support/TestDb.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

using ledger::SettlementBook;
using money::Amount;
using statements::View;

namespace {

QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

class InvoiceLedgerTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("invl"));
        exec("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة النور', '1130015'), "
             "('16', 'شركة الأفق', '1130016')");
        db->keepRows();
    }
    void SetUp() override { db->reset(); }

    // A row of the ledger by invoices; `stored` is its stored balance.
    static void row(int sn, int customer, QDate date, const char* debit, const char* credit, const char* curr = "LYD",
                    const char* stored = "0", int settled = 0)
    {
        exec(QStringLiteral("INSERT INTO invmovement (sn, agencyid, GenAccno, XDate, Docno, Debit, Credit, Balance, xcurr, "
                            "optype, Status, seqsn, applyx, compromise, description) VALUES (%1, '%2', '11300%2', '%3', "
                            "'%4', %5, %6, %7, '%8', 1, 1, %1, %9, %10, 'فاتورة %1')")
                 .arg(sn)
                 .arg(customer)
                 .arg(date.toString(Qt::ISODate))
                 .arg(QStringLiteral("%1").arg(sn, 6, 10, QLatin1Char('0')))
                 .arg(QLatin1String(debit), QLatin1String(credit), QLatin1String(stored), QLatin1String(curr))
                 .arg(settled)
                 .arg(settled ? 99 : 0));
    }

    static ledger::SettleRequest request(const QList<qint64>& sns)
    {
        ledger::SettleRequest r;
        r.book = SettlementBook::Invoice;
        for (qint64 sn : sns)
            r.lines << ledger::SettlementLine{sn, QStringLiteral("%1").arg(sn, 6, 10, QLatin1Char('0'))};
        r.value = statements::invoiceSettlementValue();
        r.partyNo = QStringLiteral("15");
        r.partyName = QStringLiteral("شركة النور");
        return r;
    }
    static ledger::CarryRequest carry(const QList<qint64>& sns, QDate date = QDate(2024, 3, 15))
    {
        ledger::CarryRequest c;
        c.settlement = request(sns);
        c.date = date;
        c.account = QStringLiteral("1130015");
        return c;
    }
    static QStringList marks() { return rows("SELECT sn, applyx, compromise FROM invmovement ORDER BY sn"); }
    static QStringList balances() { return rows("SELECT sn, Balance FROM invmovement ORDER BY sn"); }
};

TEST_F(InvoiceLedgerTest, ADifferenceIsCarriedAsOneOpenLineInTheLinesCurrencyAndTheUndoTakesItBack)
{
    row(1, 15, D(1, 3), "100", "0", "USD");
    row(2, 15, D(2, 3), "0", "90", "USD");
    const auto o = ledger::carryDifference(ctx, carry({1, 2}));
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.numbers.number, "000001");
    EXPECT_EQ(rows("SELECT sn, applyx, compromise FROM invmovement WHERE sn IN (1, 2) ORDER BY sn"),
              (QStringList{"1|1|1", "2|1|1"}));
    // The open line: the lines' currency, so that the dollar statement lists it.
    EXPECT_EQ(rows(QStringLiteral("SELECT XDate, Debit, Credit, Remarks, description, paxname, optype, Status, applyx, "
                                  "compromise, Docno, agencyid, GenAccno, xcurr, OpID, Balance FROM invmovement WHERE sn = %1")
                       .arg(o.numbers.carriedLine)),
              QStringList{"2024-03-15|10.0000|0.0000|تسوية رقم# 000001|فرق مدين تسوية رقم# 000001|فرق تسوية|1|1|0|1|"
                          "000001|15|1130015|USD|0001|0.0000"});
    EXPECT_EQ(rows("SELECT sn FROM invcompromisn"), QStringList{"1"});
    // The carry leaves no audit row.
    EXPECT_EQ(rows("SELECT Operation, details, more1 FROM traceop"), QStringList());
    statements::Request r{QStringLiteral("15"), QStringLiteral("USD"), QDate(2024, 1, 1), D(31, 12), View::Unsettled, {}};
    const auto open = statements::stored(ctx, statements::invoiceLedger(), r);
    ASSERT_EQ(open.numbers.lines.size(), 1);
    EXPECT_EQ(open.numbers.lines[0].debit, Amount::fromInt(10));

    // The undo: the carried line goes with the marks, the difference does
    // not stay behind to count twice.
    const auto undo = ledger::undoSettlement(ctx, SettlementBook::Invoice, QStringLiteral("000001"), "x", 3);
    ASSERT_TRUE(undo.saved()) << undo.message.toStdString();
    EXPECT_EQ(marks(), (QStringList{"1|0|0", "2|0|0"}));
    // The invoice statements' undo writes no audit row.
    EXPECT_EQ(rows("SELECT Operation FROM traceop WHERE Operation = 'الغاء تسوية'"), QStringList());
}

TEST_F(InvoiceLedgerTest, TheCarriedSideFollowsTheDifferenceAndNothingIsCarriedWithoutOne)
{
    struct Case {
        const char* debit;
        const char* credit;
        const char* carried;  // Debit|Credit|description; empty: nothing written
    };
    for (const Case& c : {Case{"100", "90", "10.0000|0.0000|فرق مدين تسوية رقم# "},
                          Case{"90", "100.5", "0.0000|10.5000|فرق دائن تسوية رقم# "}, Case{"40", "40", ""}}) {
        SCOPED_TRACE(c.debit);
        clear({"invmovement", "invcompromisn", "traceop"});
        row(1, 15, D(1, 3), c.debit, "0");
        row(2, 15, D(2, 3), "0", c.credit);
        const auto o = ledger::carryDifference(ctx, carry({1, 2}));
        if (!*c.carried) {
            EXPECT_TRUE(o.refused());
            EXPECT_EQ(o.message, QString());
            EXPECT_EQ(marks(), (QStringList{"1|0|0", "2|0|0"}));
            EXPECT_EQ(rows("SELECT COUNT(*) FROM invcompromisn"), QStringList{"0"});
            continue;
        }
        ASSERT_TRUE(o.saved()) << o.message.toStdString();
        EXPECT_EQ(rows("SELECT Debit, Credit, description FROM invmovement WHERE sn > 2"),
                  QStringList{QString::fromUtf8(c.carried) + o.numbers.number});
    }
    // Lines of two currencies: no one currency for the carried line.
    clear({"invmovement"});
    row(1, 15, D(1, 3), "100", "0", "LYD");
    row(2, 15, D(2, 3), "0", "90", "USD");
    const auto mixed = ledger::carryDifference(ctx, carry({1, 2}));
    EXPECT_EQ(mixed.message, QString::fromUtf8(ledger::kCarryMixedCurrencies));
    EXPECT_EQ(marks(), (QStringList{"1|0|0", "2|0|0"}));
}

TEST_F(InvoiceLedgerTest, ABalancedGroupSettlesWithOneAuditRowAndTwoWorkstationsSettleOnce)
{
    row(1, 15, D(1, 3), "100", "0");
    row(2, 15, D(2, 3), "0", "100");
    row(3, 15, D(3, 3), "0", "100");
    EXPECT_EQ(ledger::proposedSettlementNo(ctx, SettlementBook::Invoice), "000001");
    EXPECT_EQ(ledger::settle(ctx, request({1, 3, 2})).message, QString::fromUtf8(ledger::kSettleNotZero));
    std::atomic<int> saved{0}, refused{0};
    // Both stations settle line 1, each against another credit.
    const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int station) {
        const auto o = ledger::settle(c, request(station == 0 ? QList<qint64>{1, 2} : QList<qint64>{1, 3}));
        (o.saved() ? saved : refused)++;
    });
    for (const std::string& f : failures)
        EXPECT_EQ(f, "");
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(rows("SELECT COUNT(*), COUNT(DISTINCT compromise) FROM invmovement WHERE applyx = 1"),
              QStringList{"2|1"});
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop"),
              QStringList{"تسوية|000001|15|0|0"});
}

TEST_F(InvoiceLedgerTest, AnUndoDoesNotPullACarriedLineOutOfALaterSettlement)
{
    row(1, 15, D(1, 3), "100", "0");
    row(2, 15, D(2, 3), "0", "90");
    const auto first = ledger::carryDifference(ctx, carry({1, 2}, D(3, 3)));
    ASSERT_TRUE(first.saved());
    row(3, 15, D(4, 3), "0", "10");
    const auto second = ledger::settle(ctx, request({first.numbers.carriedLine, 3}));
    ASSERT_TRUE(second.saved()) << second.message.toStdString();

    const auto refused = ledger::undoSettlement(ctx, SettlementBook::Invoice, first.numbers.number, "x", 3);
    ASSERT_TRUE(refused.refused());
    EXPECT_TRUE(refused.message.contains(second.numbers.number));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invmovement WHERE applyx = 1"), QStringList{"4"});

    ASSERT_TRUE(ledger::undoSettlement(ctx, SettlementBook::Invoice, second.numbers.number, "x", 3).saved());
    ASSERT_TRUE(ledger::undoSettlement(ctx, SettlementBook::Invoice, first.numbers.number, "x", 3).saved());
    EXPECT_EQ(marks(), (QStringList{"1|0|0", "2|0|0", "3|0|0"}));
    core::Context none = ctx;
    none.operatorLevel = 0;
    EXPECT_EQ(ledger::undoSettlement(none, SettlementBook::Invoice, "000001", "x", 3).message,
              QString::fromUtf8(ledger::kNoLevel));
}

TEST_F(InvoiceLedgerTest, TheRepairRunsEachCurrencyOnItsOwnInDateAndKeyOrder)
{
    // Inserted against date order; the dollar row keeps its stored 77.
    row(5, 15, D(1, 1), "100", "0");
    row(3, 15, D(2, 1), "0", "30");
    row(4, 15, D(1, 1), "5", "0", "USD", "77");
    row(6, 16, D(1, 1), "8", "0", "LYD", "12");
    EXPECT_EQ(statements::repairInvoiceBalances(ctx, 15, QStringLiteral("LYD"), false), 2);
    EXPECT_EQ(balances(), (QStringList{"3|-70.0000", "4|77.0000", "5|-100.0000", "6|12.0000"}));

    // The unsettled view runs over the open lines; a settled one keeps its own.
    exec("UPDATE invmovement SET applyx = 1, compromise = 9 WHERE sn = 5");
    statements::repairInvoiceBalances(ctx, 15, QStringLiteral("LYD"), true);
    EXPECT_EQ(balances(), (QStringList{"3|30.0000", "4|77.0000", "5|-100.0000", "6|12.0000"}));
    // No currency: every currency of the customer, each from zero.
    statements::repairInvoiceBalances(ctx, 15, QString(), false);
    EXPECT_EQ(balances(), (QStringList{"3|-70.0000", "4|-5.0000", "5|-100.0000", "6|12.0000"}));
}

TEST_F(InvoiceLedgerTest, TheOneCurrencyStatementTakesItsOpeningAndFinalBalanceInDateOrder)
{
    // The later date holds the lower key: a read in key order would end on
    // the first line instead of the last.
    row(5, 15, D(1, 1), "100", "0", "LYD", "555");
    row(3, 15, D(2, 1), "0", "30", "LYD", "555");
    row(7, 15, D(5, 1), "20", "0");
    row(2, 15, D(6, 1), "0", "5");
    statements::Request r{QStringLiteral("15"), QStringLiteral("LYD"), D(3, 1), D(31, 1), View::All, {}};
    const auto o = statements::invoiceStatementInCurrency(ctx, r);
    ASSERT_TRUE(o.saved());
    EXPECT_EQ(o.numbers.opening.format(QStringLiteral("0.000")), "-70.000");
    ASSERT_EQ(o.numbers.lines.size(), 2);
    EXPECT_EQ(o.numbers.lines[0].sn, 7);
    EXPECT_EQ(o.numbers.lastStored.format(QStringLiteral("0.000")), "-85.000");

    r.currency.clear();
    EXPECT_EQ(statements::invoiceStatementInCurrency(ctx, r).message, QString::fromUtf8(statements::kNoCurrency));
}

TEST_F(InvoiceLedgerTest, TheSideViewsListTheStatementsCurrencyWithoutABalance)
{
    row(1, 15, D(1, 1), "100", "0", "LYD", "-100");
    row(2, 15, D(2, 1), "0", "30", "LYD", "-70");
    row(3, 15, D(3, 1), "40", "0", "USD", "-40");
    row(4, 15, D(4, 1), "7", "0", "USD", "0", 1);
    const auto side = [&](const char* currency, bool debitSide, bool unsettled) {
        const auto o = statements::sideView(ctx, 15, QString::fromLatin1(currency), D(1, 1), D(31, 1), debitSide,
                                            unsettled);
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        return o.numbers;
    };
    const statements::Statement dollars = side("USD", true, true);
    ASSERT_EQ(dollars.lines.size(), 1);
    EXPECT_EQ(dollars.lines[0].sn, 3);
    EXPECT_EQ(dollars.lines[0].balance, Amount());
    // Dinars and dollars are never one total.
    EXPECT_EQ(dollars.debit, Amount::fromInt(40));
    EXPECT_EQ(side("LYD", true, true).debit, Amount::fromInt(100));
    EXPECT_EQ(side("USD", true, false).lines.size(), 2);
    EXPECT_EQ(side("LYD", false, false).credit, Amount::fromInt(30));
    EXPECT_EQ(statements::sideView(ctx, 15, QString(), D(1, 1), D(31, 1), true, false).message,
              QString::fromUtf8(statements::kNoCurrency));
}

TEST_F(InvoiceLedgerTest, ADollarCustomersAccountIsCountedInLikeFigures)
{
    // A dollar customer: a dollar invoice and a local one; a receipt of 100
    // dollars and a debit note of 10, whose rows keep their local values
    // (at 4.85) beside their dollars.
    exec("INSERT INTO agencies (agencyid, agency, GenAccNo, xcurr) VALUES ('17', 'شركة الدولار', '1130017', 'USD')");
    exec("INSERT INTO invmovement (sn, agencyid, XDate, Docno, Debit, Credit, xcurr, xrate, amount, optype, seqsn) "
         "VALUES (1, '17', '2026-01-01', '000001', 100, 0, 'USD', 4.85, 100, 1, 501), "
         "(2, '17', '2026-01-02', '000002', 300, 0, 'LYD', 1, 300, 1, 502), "
         "(3, '17', '2026-01-03', '1101-000005', 0, 485, 'USD', 4.85, -100, 2, 503), "
         "(4, '17', '2026-01-04', 'DN-1', 48.5, 0, 'USD', 4.85, 10, 2, 504)");
    statements::Request r{QStringLiteral("17"), QStringLiteral("USD"), D(1, 1), D(31, 1), View::All, {}};
    const auto usd = statements::invoiceStatementInCurrency(ctx, r);
    ASSERT_TRUE(usd.saved()) << usd.message.toStdString();
    ASSERT_EQ(usd.numbers.lines.size(), 3);
    EXPECT_EQ(usd.numbers.debit, Amount::fromInt(110));
    EXPECT_EQ(usd.numbers.credit, Amount::fromInt(100));
    EXPECT_EQ(usd.numbers.lines[1].balance, Amount());  // the receipt pays the dollar invoice
    EXPECT_EQ(usd.numbers.closing(), Amount::fromInt(-10));
    EXPECT_EQ(usd.numbers.lastStored, Amount::fromInt(-10));
    r.currency = QStringLiteral("LYD");
    const auto lyd = statements::invoiceStatementInCurrency(ctx, r);
    ASSERT_EQ(lyd.numbers.lines.size(), 1);
    EXPECT_EQ(lyd.numbers.closing(), Amount::fromInt(-300));

    // The side views, the stored balances and a settlement count alike.
    EXPECT_EQ(statements::sideView(ctx, 17, QStringLiteral("USD"), D(1, 1), D(31, 1), false, false).numbers.credit,
              Amount::fromInt(100));
    statements::repairInvoiceBalances(ctx, 17, QString(), false);
    EXPECT_EQ(balances(), (QStringList{"1|-100.0000", "2|-300.0000", "3|0.0000", "4|-10.0000"}));
    const ledger::SettlementTotals paid = ledger::settlementTotals(
        ctx, SettlementBook::Invoice, {1, 3},
        statements::invoiceSettlementValue(statements::amountsFor(ctx, QStringLiteral("USD"))));
    EXPECT_EQ(paid.debit, Amount::fromInt(100));
    EXPECT_EQ(paid.credit, Amount::fromInt(100));

    // The detailed account lists every invoice line; its total is his
    // account in dollars, the local invoice's line no part of it.
    exec("INSERT INTO invoices (invno, custid, xcurr, seqsn) VALUES (1, 17, 'USD', 501), (2, 17, 'LYD', 502)");
    exec("INSERT INTO invdetails (invno, custid, xdate, docno, amount) VALUES (1, 17, '2026-01-01', 'A', 60), "
         "(1, 17, '2026-01-01', 'B', 40), (2, 17, '2026-01-02', 'C', 300)");
    const statements::InvoiceDetails details = statements::invoiceDetails(ctx, 17, D(1, 1), D(31, 1));
    ASSERT_EQ(details.lines.size(), 3);
    EXPECT_EQ(details.lines[2].currency, "LYD");
    EXPECT_EQ(details.currency, "USD");
    EXPECT_EQ(details.total, Amount::fromInt(100));

    // The balances by invoices: his dollars and his dinars each on a line
    // of their own, each counted in its own figures (a local receipt value
    // is never set against a dollar invoice), as his statements close.
    statements::InvoiceBalanceQuery all;
    all.to = D(31, 1);
    all.unsettledOnly = false;
    const auto listed = statements::invoiceBalances(ctx, all);
    ASSERT_TRUE(listed.saved()) << listed.message.toStdString();
    QStringList balances;
    for (const statements::PartyBalance& p : listed.numbers)
        balances << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(p.party)
                        .arg(p.currency, p.debit.format(QStringLiteral("0.000")), p.credit.format(QStringLiteral("0.000")),
                             p.balance.format(QStringLiteral("0.000")));
    EXPECT_EQ(balances, (QStringList{"17|LYD|300.000|0.000|-300.000", "17|USD|110.000|100.000|-10.000"}));
}

TEST_F(InvoiceLedgerTest, BalancesByInvoicesCountTheChosenLinesAndRefuseABoundThatIsNoNumber)
{
    row(1, 15, D(1, 1), "100", "0", "LYD", "-100");
    row(2, 15, D(2, 1), "0", "40", "USD", "600", 1);
    row(3, 16, D(3, 1), "0", "25", "LYD", "500");
    row(4, 16, D(9, 1), "0", "1000");  // after the day
    auto list = [&](bool unsettled, statements::StoredBound bound = statements::StoredBound::None,
                    const QString& text = QString()) {
        statements::InvoiceBalanceQuery q;
        q.to = D(5, 1);
        q.unsettledOnly = unsettled;
        q.bound = bound;
        q.boundText = text;
        const auto o = statements::invoiceBalances(ctx, q);
        QStringList out;
        for (const statements::PartyBalance& p : o.numbers)
            out << QStringLiteral("%1|%2|%3").arg(p.party).arg(p.currency, p.balance.format(QStringLiteral("0.000")));
        return o.refused() ? QStringList{o.message} : out;
    };
    EXPECT_EQ(list(true), (QStringList{"15|LYD|-100.000", "16|LYD|25.000"}));
    // Each currency of a customer on a line of its own.
    EXPECT_EQ(list(false), (QStringList{"15|LYD|-100.000", "15|USD|40.000", "16|LYD|25.000"}));
    // The bound on each line's stored balance, the amount itself included.
    EXPECT_EQ(list(false, statements::StoredBound::AtLeast, "500"), (QStringList{"15|USD|40.000", "16|LYD|25.000"}));
    EXPECT_EQ(list(false, statements::StoredBound::AtMost, "-100"), QStringList{"15|LYD|-100.000"});
    EXPECT_EQ(list(false, statements::StoredBound::AtMost, ""), QStringList{"15|LYD|-100.000"});
    for (const char* typed : {"abc", "0' or '1'='1"})
        EXPECT_EQ(list(false, statements::StoredBound::AtLeast, QString::fromUtf8(typed)),
                  QStringList{QStringLiteral("قيمة الرصيد غير صحيحة")});
}

// Customer 15's statement by invoices, or its debit side, shows his invoice
// 1; before its operator deletes it, another workstation rewrites the row
// (as an invoice's modification does): gives it to customer 16, another
// document or another amount. The delete of the line as shown is then
// refused in words and deletes nothing, no audit row written: the row is not
// taken out of customer 16's book on the word of customer 15's screen. The
// line as it still stands goes, with its audit row.
TEST_F(InvoiceLedgerTest, ALineRewrittenAfterTheStatementShowedItIsNotDeleted)
{
    vdb::Connection other;
    vtest::configure(other, db->name());
    const core::Context there = vtest::coreContext(other);
    ctx.operatorLevel = 4;
    ctx.rights.GenDeleteRecord = true;

    const auto fill = [] {
        db->reset();
        row(1, 15, D(1, 1), "100", "0");
        row(2, 15, D(2, 1), "0", "30");
        exec("UPDATE invmovement SET amount = Debit - Credit, xrate = 1");
    };
    const auto rewrite = [&](const char* customer, const char* docno, int amount) {
        ledger::MovementRow r;
        r.agencyId = QString::fromLatin1(customer);
        r.accno = QStringLiteral("11300") + r.agencyId;
        r.xdate = D(1, 1);
        r.docno = QString::fromLatin1(docno);
        r.debit = r.amount = Amount::fromInt(amount);
        r.xcurr = QStringLiteral("LYD");
        r.xrate = money::Rate::of(QVariant(1));
        r.seqsn = 1;
        other.startTransaction();
        ledger::rewriteMovement(there, 1, r);
        other.commit();
    };
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* refusal;  // the start of the refusal
    };
    const Change changes[] = {
        {"given to customer 16", [&] { rewrite("16", "000001", 100); },
         "تم نقل هذا السجل الى الجهة رقم 16 من مستخدم آخر بعد عرضه"},
        {"given another document", [&] { rewrite("15", "000009", 100); },
         "تم تعديل هذا السجل من مستخدم آخر بعد عرضه"},
        {"given another amount", [&] { rewrite("15", "000001", 70); }, "تم تعديل هذا السجل من مستخدم آخر بعد عرضه"},
    };
    struct Screen {
        const char* name;
        std::function<statements::Statement()> read;
    };
    const Screen screens[] = {
        {"the statement",
         [&] {
             const statements::Request r{QStringLiteral("15"), QStringLiteral("LYD"), D(1, 1), D(31, 1), View::All, {}};
             return statements::invoiceStatementInCurrency(ctx, r).numbers;
         }},
        {"the debit side", [&] { return statements::sideView(ctx, 15, QStringLiteral("LYD"), D(1, 1), D(31, 1), true, false).numbers; }},
    };
    // The delete as the statement's window makes it, from what it read.
    const auto deleteShown = [&](const statements::Statement& s) {
        int i = 0;
        while (i < s.lines.size() && s.lines[i].sn != 1)
            ++i;
        if (i == s.lines.size())
            return core::Outcome<>::refuse(QStringLiteral("not listed"));
        const ledger::ShownLine shown{s.party, s.text(i, QStringLiteral("docno")), s.lines[i].amount};
        return ledger::deleteLedgerLine(ctx, SettlementBook::Invoice, 1, shown,
                                        QStringLiteral("حذف من كشف حساب بالفواتير"), QStringLiteral("شركة النور"),
                                        s.text(i, QStringLiteral("docno")));
    };
    const char* ledgerRows = "SELECT sn, agencyid, Docno, Debit, Credit, amount FROM invmovement ORDER BY sn";
    for (const Screen& screen : screens)
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(screen.name) + ", line " + c.what);
            fill();
            const statements::Statement s = screen.read();
            c.make();
            const QStringList before = rows(ledgerRows);
            const auto o = deleteShown(s);
            ASSERT_TRUE(o.refused());
            EXPECT_TRUE(o.message.startsWith(QString::fromUtf8(c.refusal))) << o.message.toStdString();
            EXPECT_EQ(rows(ledgerRows), before);
            EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), QStringList{"0"});
        }
    // Unchanged, the line as shown goes, with its audit row.
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        fill();
        const auto o = deleteShown(screen.read());
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        EXPECT_EQ(rows("SELECT sn FROM invmovement ORDER BY sn"), QStringList{"2"});
        EXPECT_EQ(rows("SELECT Operation, details, more1 FROM traceop"),
                  QStringList{"حذف من كشف حساب بالفواتير|شركة النور|000001"});
    }
}

} // namespace
