// Manual journal entries without a window, on an operator context of a test
// database: exact money in companies of 0 to 4 decimals, the save of a new
// entry with its ledger rows and audit row, the refusals, the modification
// that keeps what the form does not show, the deletion, failures part-way
// through each of them, and entry numbers drawn by two workstations at once.
#include "ledger/core/JournalEntry.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Money.h"
#include "shell/core/Numbers.h"
#include "support/CommitHook.h"
#include "support/CoreContext.h"
#include "support/TestDb.h"

#include "support/Printing.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <latch>
#include <stdexcept>
#include <thread>

using vtest::TempDatabase;
using namespace journal;

namespace {

class JournalEntryTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("je"));
        exec(QStringLiteral(
            "INSERT INTO acclist (ano, aname, acclevel) VALUES "
            "('111011001', 'خزينة المكتب الرئيسي', 6), ('113011001', 'شركة النخيل للسفر', 6), "
            "('113011002', 'وكالة الواحة للسياحة', 6), ('211011001', 'الخطوط الجوية الليبية', 6), "
            "('411011001', 'عمولة تذاكر دولية', 6)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES "
                            "('12', 'شركة النخيل', '113011001'), ('13', 'وكالة الواحة', '113011002')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('7', 'الليبية', '211011001')"));
        scratch = scratchNames(QStringLiteral("01"));
        ensureScratchTables(*company, scratch);
        db->keepRows();
    }

    void SetUp() override
    {
        ctx.places = 3;
        // Deleting an entry is the administrators'.
        ctx.rights.IsVantoroAdmin = true;
        db->reset();
    }

    // Every table an entry touches, row by row.
    static QMap<QString, QStringList> snapshot()
    {
        QMap<QString, QStringList> s;
        for (const char* t : {"details", "agentmove", "vendorstatment", "traceop", "tempdetails01",
                              "tempmodidetails01"})
            s[QLatin1String(t)] = rows(QStringLiteral("SELECT * FROM %1 ORDER BY sn").arg(QLatin1String(t)));
        s[QStringLiteral("numbercounter")] = rows(QStringLiteral("SELECT * FROM numbercounter ORDER BY seq, scope"));
        return s;
    }

    static qint64 add(const QString& table, Side side, const QString& acc, const QString& xcurr,
                      const QString& rate, const QString& amount, const QDate& date,
                      const QString& docno = {}, const QString& moredesc = {},
                      const core::Context* on = nullptr)
    {
        const core::Context& c = on ? *on : ctx;
        LineInput l;
        l.side = side;
        l.date = date;
        l.accno = acc;
        l.xcurr = xcurr;
        l.rate = *money::Rate::parse(rate);
        l.amount = *money::Amount::parse(amount, c.places);
        l.local = l.amount.times(l.rate, c.places);
        l.docno = docno;
        l.moredesc = moredesc;
        l.costcenter = 1;
        return addLine(c, table, l, table == scratch.modify ? QStringLiteral("LYD") : QString());
    }

    static Posting posting(const QDate& date, const QString& explanation = QStringLiteral("قيد تسوية"))
    {
        Posting p;
        p.date = date;
        p.explanation = explanation;
        return p;
    }

    // A balanced two-line manual entry: customer 12 debit, vendor credit.
    static Outcome saveSimple(const QDate& date, const QString& amount = QStringLiteral("100.000"))
    {
        add(scratch.lines, Side::Debit, QStringLiteral("113011001"), QStringLiteral("LYD"), QStringLiteral("1"),
            amount, date, QStringLiteral("D1"));
        add(scratch.lines, Side::Credit, QStringLiteral("211011001"), QStringLiteral("LYD"), QStringLiteral("1"),
            amount, date, QStringLiteral("D1"));
        return saveNewEntry(ctx, scratch.lines, posting(date));
    }

    static Scratch scratch;
};

Scratch JournalEntryTest::scratch;

const QDate March = QDate(2025, 3, 15);

// The amounts, rates and local values the journal works with (money::Amount
// and money::Rate, which replaced the journal's own minor-unit routines).
TEST(JournalMoney, AmountsRatesAndLocalValuesAreExact)
{
    using money::Amount;
    using money::Rate;
    struct Case {
        const char* text;
        int places;
        std::optional<qint64> minor;
    };
    const Case amounts[] = {
        {"12.5", 3, 12500},     {"0.0005", 3, 1},      {"0.0004", 3, 0},    {".5", 2, 50},
        {"1234567", 0, 1234567}, {"-3.25", 2, -325},   {"12.", 3, 12000},   {"", 3, std::nullopt},
        {"1.2.3", 3, std::nullopt}, {"12a", 3, std::nullopt}, {"1,000", 3, std::nullopt},
        {"1234567890123456", 3, std::nullopt},
        // A company of four decimals keeps the fourth.
        {"100.0001", 4, 1000001}, {"0.00005", 4, 1},
    };
    for (const Case& c : amounts) {
        const std::optional<Amount> a = Amount::parse(QString::fromUtf8(c.text), c.places);
        EXPECT_EQ(a ? std::optional<qint64>(a->minor()) : std::nullopt, c.minor) << c.text;
    }

    EXPECT_EQ(Rate::parse(QStringLiteral("4.8525"))->micros(), 4852500);
    EXPECT_EQ(Rate::fromMicros(4852500).toString(), QStringLiteral("4.852500"));
    EXPECT_EQ(Amount::fromMinor(123456789, 3).formatted(true), QStringLiteral("123,456.789"));
    EXPECT_EQ(Amount::fromMinor(-125050, 3).formatted(true), QStringLiteral("-125.050"));
    EXPECT_EQ(Amount::fromMinor(0, 3).toString(), QStringLiteral("0.000"));
    EXPECT_EQ(Amount::fromMinor(5, 0).toString(), QStringLiteral("5"));

    // 123.450 USD at 4.8525 is 599.041125 LYD; half a minor unit rounds away from zero.
    auto local = [](qint64 minor, int places, qint64 micros) {
        return Amount::fromMinor(minor, places).times(Rate::fromMicros(micros), places).minor();
    };
    EXPECT_EQ(local(123450, 3, 4852500), 599041);
    EXPECT_EQ(local(1, 3, 500000), 1);
    EXPECT_EQ(local(-1, 3, 500000), -1);
    EXPECT_EQ(local(999999999999999, 3, 1000000), 999999999999999);
    EXPECT_EQ(local(1234567, 4, 4852500), 5990736);  // 123.4567 × 4.8525 = 599.07363...

    EXPECT_EQ(money::placesOf(QStringLiteral("0.000")), 3);
    EXPECT_EQ(money::placesOf(QStringLiteral("0.00")), 2);
    EXPECT_EQ(money::placesOf(QStringLiteral("0")), 0);
    EXPECT_EQ(money::placesOf(QStringLiteral("#,##0.000")), 3);
    EXPECT_EQ(money::placesOf(QStringLiteral("0.0000")), 4);

    EXPECT_EQ(reference(EntryKey::of(5, March)), QStringLiteral("5 / 03 / 2025"));
    EXPECT_THROW(scratchNames(QStringLiteral("01; DROP TABLE details")), std::invalid_argument);
    EXPECT_THROW(scratchNames(QStringLiteral("0-1")), std::invalid_argument);
    EXPECT_EQ(scratchNames(QStringLiteral("A7")).modify, QStringLiteral("tempmodidetailsA7"));
}

TEST_F(JournalEntryTest, ThreeLinesInTwoCurrenciesWriteTheirLinesLedgerRowsAndAuditRow)
{
    // Customer 12 owes 123.450 USD; customer 13 pays 40 USD; the rest goes
    // to the vendor in dinars: 599.041 = 194.100 + 404.941.
    add(scratch.lines, Side::Debit, QStringLiteral("113011001"), QStringLiteral("USD"), QStringLiteral("4.8525"),
        QStringLiteral("123.45"), March, QStringLiteral("INV-1"), QStringLiteral("تذاكر"));
    add(scratch.lines, Side::Credit, QStringLiteral("113011002"), QStringLiteral("USD"), QStringLiteral("4.8525"),
        QStringLiteral("40"), March, QStringLiteral("RC-9"), QStringLiteral("سداد"));
    add(scratch.lines, Side::Credit, QStringLiteral("211011001"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("404.941"), March, QStringLiteral("V-3"), QStringLiteral("مستحق المزود"));
    const Totals t = totals(ctx, scratch.lines);
    EXPECT_EQ(t.debit, money::Amount::fromMinor(599041, 3));
    EXPECT_EQ(t.credit, money::Amount::fromMinor(599041, 3));

    // The save writes its own audit row in its transaction.
    const Outcome r = saveNewEntry(ctx, scratch.lines, posting(March, QStringLiteral("تسوية حسابات مارس")));
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.key, (EntryKey{1, QStringLiteral("03"), QStringLiteral("2025")}));
    EXPECT_EQ(r.numbers.lines, 3);

    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, costcenter, "
                  "srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn, reconcil, tag1x "
                  "FROM details ORDER BY sn")),
              (QStringList{
                  QStringLiteral("1|03|2025|2025-03-15|113011001|599.0410|0.0000|تسوية حسابات مارس|تذاكر|INV-1|1|NULL|"
                                 "USD|4.852500|123.4500|123.4500|0.0000|LYD|0|NULL|0|0"),
                  QStringLiteral("1|03|2025|2025-03-15|113011002|0.0000|194.1000|تسوية حسابات مارس|سداد|RC-9|1|NULL|"
                                 "USD|4.852500|40.0000|0.0000|40.0000|LYD|0|NULL|0|0"),
                  QStringLiteral("1|03|2025|2025-03-15|211011001|0.0000|404.9410|تسوية حسابات مارس|مستحق المزود|V-3|1|"
                                 "NULL|LYD|1.000000|404.9410|0.0000|404.9410|LYD|0|NULL|0|0"),
              }));
    // A customer's credit in a foreign currency is negative in his ledger.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT agentid, GenAccno, XDate, Docno, Orderno, PrcComm, MonyComm, Debit, Credit, Balance, "
                  "Remarks, OpID, GenCompID, GenOfficeID, Status, paxage, exchangetkt, fare, grandtot, paxname, "
                  "routex, airlineid, exchangeamount, srvcode, tr, xcurr, amount, xrate FROM agentmove ORDER BY sn")),
              (QStringList{
                  QStringLiteral("12|113011001|2025-03-15|1 / 03 / 2025|INV-1|0.0000|0.0000|599.0410|0.0000|0.0000|"
                                 "تسوية حسابات مارس|1|35|1|GL|||0.0000|0.0000|تذاكر||0|0.0000|19|0|USD|123.4500|"
                                 "4.852500"),
                  QStringLiteral("13|113011002|2025-03-15|1 / 03 / 2025|RC-9|0.0000|0.0000|0.0000|194.1000|0.0000|"
                                 "تسوية حسابات مارس|1|35|1|GL|||0.0000|0.0000|سداد||0|0.0000|19|0|USD|-40.0000|"
                                 "4.852500"),
              }));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, Credit, Balance, "
                  "Description, xcurr, xrate, amount, tr, officeid, compromise FROM vendorstatment ORDER BY sn")),
              QStringList{QStringLiteral("211011001|0|19|2025-03-15|1 / 03 / 2025|0|GL|0.0000|404.9410|0.0000|"
                                         "تسوية حسابات مارس|LYD|1.000000|404.9410|0|1|0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT OpID, Operation, details, PC, more1, more2, GenCompID, usn FROM traceop")),
              QStringList{QStringLiteral("AH|Insert MJ|1 / 03 / 2025|WS-TEST|تسوية حسابات مارس||35|0")});
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM tempdetails01")).isEmpty());

    // The next entry of the month takes the next number.
    EXPECT_EQ(saveSimple(March).numbers.key.entityNo, 2);
    EXPECT_EQ(saveSimple(QDate(2025, 4, 1)).numbers.key.entityNo, 1);

    // Entries written around the counter (an import) are stepped over: one
    // among the numbers the month keeps ready, and one past all of them,
    // after which the month goes on from it; the number drawn with the rows
    // is the one on all of them.
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen) "
                        "VALUES (3, '03', '2025', '2025-03-01', '111011001', 0, 0)"));
    EXPECT_EQ(saveSimple(March).numbers.key.entityNo, 4);
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen) "
                        "VALUES (400, '03', '2025', '2025-03-01', '111011001', 0, 0)"));
    const Outcome next = saveSimple(March);
    ASSERT_TRUE(next.saved());
    EXPECT_EQ(next.numbers.key.entityNo, 401);
    EXPECT_EQ(saveSimple(March).numbers.key.entityNo, 402);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE EntityNo = 401 AND Mon = '03' AND Yr = '2025'")),
              QStringList{QStringLiteral("2")});
    for (const char* t : {"SELECT Docno FROM agentmove", "SELECT Docno FROM vendorstatment", "SELECT details FROM traceop"})
        EXPECT_TRUE(rows(QLatin1String(t)).contains(QStringLiteral("401 / 03 / 2025"))) << t;
}

TEST_F(JournalEntryTest, RefusedSavesLeaveEveryTableAsItWas)
{
    saveSimple(March);  // an entry already there, with its rows
    struct Case {
        const char* name;
        QStringList debits, credits;
        Refusal expected;
    };
    const Case cases[] = {
        {"one thousandth short", {QStringLiteral("100.000")}, {QStringLiteral("99.999")}, Refusal::Unbalanced},
        {"credit only", {}, {QStringLiteral("5")}, Refusal::Unbalanced},
        {"no line", {}, {}, Refusal::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM tempdetails01"));
        for (const QString& a : c.debits)
            add(scratch.lines, Side::Debit, QStringLiteral("113011001"), QStringLiteral("LYD"), QStringLiteral("1"),
                a, March);
        for (const QString& a : c.credits)
            add(scratch.lines, Side::Credit, QStringLiteral("211011001"), QStringLiteral("LYD"), QStringLiteral("1"),
                a, March);
        const auto before = snapshot();
        EXPECT_EQ(saveNewEntry(ctx, scratch.lines, posting(March)).reasonAs<Refusal>(), c.expected);
        // No audit row either.
        EXPECT_EQ(snapshot()[QStringLiteral("traceop")], before[QStringLiteral("traceop")]);
        EXPECT_EQ(snapshot(), before);
    }

    // A line on an account the chart does not know: refused, the lines
    // left in the scratch for correction.
    exec(QStringLiteral("DELETE FROM tempdetails01"));
    add(scratch.lines, Side::Debit, QStringLiteral("119999999"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("10"), March);
    add(scratch.lines, Side::Credit, QStringLiteral("211011001"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("10"), March);
    {
        const auto before = snapshot();
        const Outcome r = saveNewEntry(ctx, scratch.lines, posting(March));
        EXPECT_EQ(r.reasonAs<Refusal>(), Refusal::UnknownAccount);
        EXPECT_TRUE(r.message.contains(QStringLiteral("119999999")));
        EXPECT_EQ(snapshot(), before);
    }

    // A modification is refused the same way, and also without a debit.
    loadEntry(ctx, scratch.modify, EntryKey::of(1, March));
    add(scratch.modify, Side::Debit, QStringLiteral("111011001"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("0.001"), March);
    auto before = snapshot();
    EXPECT_EQ(saveModifiedEntry(ctx, scratch.modify, EntryKey::of(1, March), posting(March)).reasonAs<Refusal>(),
              Refusal::Unbalanced);
    EXPECT_EQ(snapshot(), before);
    exec(QStringLiteral("DELETE FROM tempmodidetails01"));
    exec(QStringLiteral("INSERT INTO tempmodidetails01 (AccNo, madeen, daeen) VALUES ('111011001', 0, 0)"));
    before = snapshot();
    EXPECT_EQ(saveModifiedEntry(ctx, scratch.modify, EntryKey::of(1, March), posting(March)).reasonAs<Refusal>(),
              Refusal::NoDebit);
    EXPECT_EQ(snapshot(), before);
}

// A modification writes its lines through the posting's check: a line
// whose amount times its rate is not its local value refuses it with the
// entry, its ledger rows and the scratch as they were; a line kept as its
// row holds it (an entry migrated with a local rate of 0) does not stop a
// change of the entry's explanation, and is written again at the local
// currency's rate of one.
TEST_F(JournalEntryTest, AModificationIsRefusedForALineOutOfItsCurrencyAndKeepsTheEntryWhole)
{
    ASSERT_TRUE(saveSimple(March).saved());
    exec(QStringLiteral("UPDATE details SET xrate = 0"));
    loadEntry(ctx, scratch.modify, EntryKey::of(1, March));
    const Outcome explained =
        saveModifiedEntry(ctx, scratch.modify, EntryKey::of(1, March), posting(March, QStringLiteral("قيد مصحح")));
    ASSERT_TRUE(explained.saved()) << explained.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT description, xrate FROM details")),
              QStringList{QStringLiteral("قيد مصحح|1.000000")});

    loadEntry(ctx, scratch.modify, EntryKey::of(1, March));
    // 10 dollars at 4.8 said to be 50 dinars, against 50 dinars of revenue.
    exec(QStringLiteral("INSERT INTO tempmodidetails01 (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, xcurr, xrate, "
                        "amount, xmadeen, xdaeen, costcenter) VALUES "
                        "(1, '03', '2025', '2025-03-15', '111011001', 50, 0, 'USD', 4.8, 10, 10, 0, 1), "
                        "(1, '03', '2025', '2025-03-15', '411011001', 0, 50, 'LYD', 1, 50, 0, 50, 1)"));
    const auto before = snapshot();
    const Outcome refused = saveModifiedEntry(ctx, scratch.modify, EntryKey::of(1, March), posting(March));
    EXPECT_EQ(refused.reasonAs<Refusal>(), Refusal::CurrencyMismatch);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("111011001")));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove")), QStringList{"1"});
}

TEST_F(JournalEntryTest, BalanceIsDecidedOnWholeMinorUnits)
{
    // 0.1 + 0.2 is not 0.3 in binary floating point; in thousandths it is.
    add(scratch.lines, Side::Debit, QStringLiteral("111011001"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("0.3"), March);
    add(scratch.lines, Side::Credit, QStringLiteral("411011001"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("0.1"), March);
    add(scratch.lines, Side::Credit, QStringLiteral("411011001"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("0.2"), March);
    const Outcome r = saveNewEntry(ctx, scratch.lines, posting(March));
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(madeen) - SUM(daeen) FROM details")), QStringList{"0.0000"});
    // No customer or vendor account: no ledger rows.
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM agentmove UNION ALL SELECT sn FROM vendorstatment")).isEmpty());
}

// The balance is decided at the company's own decimals, up to four: what an
// operator types is kept at the company's places, and the sums are exact.
TEST_F(JournalEntryTest, CompaniesOfZeroToFourDecimalsKeepAndBalanceTheirOwnDecimals)
{
    struct Case {
        const char* name;
        int places;
        QStringList debits, credits;
        Refusal expected;
        QStringList details;  // AccNo|madeen|daeen|amount of the saved lines
    };
    const Case cases[] = {
        {"four decimals: a ten-thousandth apart is refused", 4, {"100.0001"}, {"60.0002", "40.0002"},
         Refusal::Unbalanced, {}},
        {"four decimals: the fourth is kept", 4, {"100.0001"}, {"60.0001", "40.0000"}, Refusal::None,
         {"111011001|100.0001|0.0000|100.0001", "411011001|0.0000|60.0001|60.0001",
          "411011001|0.0000|40.0000|40.0000"}},
        {"three decimals: a fourth typed is rounded at entry", 3, {"100.0001"}, {"60.0002", "40.0002"},
         Refusal::None,
         {"111011001|100.0000|0.0000|100.0000", "411011001|0.0000|60.0000|60.0000",
          "411011001|0.0000|40.0000|40.0000"}},
        {"three decimals: a thousandth apart is refused", 3, {"100.001"}, {"100"}, Refusal::Unbalanced, {}},
        {"two decimals", 2, {"10.005"}, {"10.01"}, Refusal::None,
         {"111011001|10.0100|0.0000|10.0100", "411011001|0.0000|10.0100|10.0100"}},
        {"two decimals: a hundredth apart is refused", 2, {"0.3"}, {"0.1", "0.21"}, Refusal::Unbalanced, {}},
        {"no decimals", 0, {"1.5"}, {"1", "1"}, Refusal::None,
         {"111011001|2.0000|0.0000|2.0000", "411011001|0.0000|1.0000|1.0000", "411011001|0.0000|1.0000|1.0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ctx.places = c.places;
        for (const QString& a : c.debits)
            add(scratch.lines, Side::Debit, QStringLiteral("111011001"), QStringLiteral("LYD"), QStringLiteral("1"),
                a, March);
        for (const QString& a : c.credits)
            add(scratch.lines, Side::Credit, QStringLiteral("411011001"), QStringLiteral("LYD"),
                QStringLiteral("1"), a, March);
        const auto before = snapshot();
        const Outcome r = saveNewEntry(ctx, scratch.lines, posting(March));
        EXPECT_EQ(r.reasonAs<Refusal>(), c.expected);
        if (c.expected != Refusal::None) {
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen, amount FROM details ORDER BY sn")), c.details);
    }
}

// A failure after some rows are written (here: a ledger table that cannot
// be written) leaves every table as it was before the operation, the
// scratch lines and the number counter included.
TEST_F(JournalEntryTest, FailurePartWayLeavesTheOldStateWhole)
{
    struct Case {
        const char* name;
        const char* brokenTable;
        std::function<void()> prepare;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"deletion", "agentmove", [] {}, [] { deleteEntry(ctx, EntryKey::of(1, March)); }},
        {"modification moving the entry", "vendorstatment",
         [] {
             loadEntry(ctx, scratch.modify, EntryKey::of(1, March));
             add(scratch.modify, Side::Debit, QStringLiteral("111011001"), QStringLiteral("LYD"),
                 QStringLiteral("1"), QStringLiteral("5"), March);
             add(scratch.modify, Side::Credit, QStringLiteral("411011001"), QStringLiteral("LYD"),
                 QStringLiteral("1"), QStringLiteral("5"), March);
         },
         [] { saveModifiedEntry(ctx, scratch.modify, EntryKey::of(1, March), posting(QDate(2025, 5, 2))); }},
        {"new entry", "agentmove",
         [] {
             add(scratch.lines, Side::Debit, QStringLiteral("113011001"), QStringLiteral("LYD"), QStringLiteral("1"),
                 QStringLiteral("70"), March);
             add(scratch.lines, Side::Credit, QStringLiteral("411011001"), QStringLiteral("LYD"),
                 QStringLiteral("1"), QStringLiteral("70"), March);
         },
         [] { saveNewEntry(ctx, scratch.lines, posting(March)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(saveSimple(March).saved());
        c.prepare();
        const auto before = snapshot();
        const QString table = QLatin1String(c.brokenTable);
        exec(QStringLiteral("RENAME TABLE %1 TO %1_off").arg(table));
        bool threw = false;
        try {
            c.write();
        } catch (const vdb::DbError& e) {
            threw = true;
            EXPECT_EQ(e.code(), 1146u) << e.message().toStdString();
        }
        exec(QStringLiteral("RENAME TABLE %1_off TO %1").arg(table));
        EXPECT_TRUE(threw);
        EXPECT_EQ(snapshot(), before);
    }
    // The lines of the failed new save (the last case) are saved once the
    // table is back.
    const Outcome again = saveNewEntry(ctx, scratch.lines, posting(March));
    ASSERT_TRUE(again.saved());
    EXPECT_EQ(again.numbers.key.entityNo, 2);
}

// The statement that writes the entry also commits it. An answer lost after
// that commit still tells the entry's number (noted on the save's token);
// one lost before leaves nothing written and the lines in the scratch. A
// database whose tokens keep no notes commits apart, with the same result.
TEST_F(JournalEntryTest, AnEntryWhoseAnswerWasLostIsReportedWithItsNumber)
{
    vtest::CommitHookReset reset;
    auto count = [](const QString& sql) { return rows(sql).value(0).toInt(); };
    vtest::withAndWithoutTokenNotes(*company, [&] { SetUp(); }, [&] {
        ASSERT_TRUE(saveSimple(March).saved());
        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
        const Outcome lostAnswer = saveSimple(March, QStringLiteral("7"));
        vdb::setCommitFaultHook({});
        ASSERT_TRUE(lostAnswer.saved()) << lostAnswer.message.toStdString();
        EXPECT_EQ(lostAnswer.numbers.key.entityNo, 2);
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT madeen + daeen FROM details WHERE EntityNo = 2")),
                  QStringList{QStringLiteral("7.0000")});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tempdetails01")), 0);

        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return before; });
        EXPECT_THROW(saveSimple(March, QStringLiteral("9")), vdb::NotSavedError);
        vdb::setCommitFaultHook({});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT EntityNo) FROM details")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tempdetails01")), 2);
        const Outcome again = saveNewEntry(ctx, scratch.lines, posting(March));
        ASSERT_TRUE(again.saved());
        EXPECT_EQ(again.numbers.key.entityNo, 3);
    });
}

// A database made before a customer's account was unique may give two
// customers one account: the entry is saved, its ledger row on the first.
TEST_F(JournalEntryTest, AnAccountTwoCustomersShareIsBookedOnTheFirst)
{
    const vtest::SharedCustomerAccount shared(*company, QStringLiteral("14"), QStringLiteral("113011001"));
    const Outcome r = saveSimple(March);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, Debit FROM agentmove")), QStringList{QStringLiteral("12|100.0000")});
}

TEST_F(JournalEntryTest, AnotherDocumentsEntryIsRefusedAndKeepsEverything)
{
    // A receipt's entry: cash debit, customer credit, with the columns only
    // the receipt and the reconciliation write, and the receipt's own row
    // in the customer ledger.
    exec(QStringLiteral(
        "INSERT INTO details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
        "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, chqflg, seqsn, reconcil, tag1x) VALUES "
        "(501, 7, '03', '2025', '2025-03-10', '111011001', 250, 0, 'قبض', 'نقدا', '111011001-000015', 2, 4, 'LYD', "
        "1, 250, 250, 0, 'LYD', 1, 777, 1, 5), "
        "(502, 7, '03', '2025', '2025-03-10', '113011001', 0, 250, 'قبض', 'نقدا', '111011001-000015', 2, 4, 'LYD', "
        "1, 250, 0, 250, 'LYD', 0, 777, 0, 0)"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Credit, Status, srvcode, xcurr, "
                        "amount, xrate) VALUES (12, '113011001', '2025-03-10', '000015', 250, 'NW', 4, 'LYD', 250, 1)"));
    const EntryKey key = EntryKey::of(7, March);
    EXPECT_FALSE(isManualEntry(ctx, key));

    const LoadedEntry e = loadEntry(ctx, scratch.modify, key);
    EXPECT_EQ(e.lines, 2);
    EXPECT_EQ(e.explanation, QStringLiteral("قبض"));
    EXPECT_EQ(e.date, QDate(2025, 3, 10));
    const auto ledgerBefore = rows(QStringLiteral("SELECT * FROM agentmove"));

    const auto detailsBefore = rows(QStringLiteral("SELECT * FROM details ORDER BY sn"));
    exec(QStringLiteral("DELETE FROM traceop"));

    // Such an entry and its ledger rows change only through the receipt's
    // own form: the journal form is refused before anything is written.
    const Outcome r =
        saveModifiedEntry(ctx, scratch.modify, key, posting(QDate(2025, 3, 11), QStringLiteral("قبض مصحح")));
    EXPECT_EQ(r.reasonAs<Refusal>(), Refusal::OtherDocument);
    EXPECT_EQ(r.numbers.document, QStringLiteral("سند قبض رقم 111011001-000015"));
    EXPECT_EQ(otherDocumentMessage(r.numbers.document),
              QStringLiteral("هذا القيد من سند قبض رقم 111011001-000015، ولا يعدل ولا يحذف الا من شاشة ذلك المستند"));
    const DeleteResult d = deleteEntry(ctx, key);
    EXPECT_TRUE(d.refused());
    EXPECT_EQ(d.document, r.numbers.document);
    EXPECT_EQ(d.lines, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM details ORDER BY sn")), detailsBefore);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM agentmove")), ledgerBefore);
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM traceop")).isEmpty());

    // A sold service's entry is named by the service.
    exec(QStringLiteral("INSERT INTO services (servcode, servname) VALUES (3, 'حجز فندق')"));
    exec(QStringLiteral("UPDATE details SET srvcode = 3, docno = '' WHERE EntityNo = 7"));
    EXPECT_EQ(writingDocument(ctx, key), QStringLiteral("حجز فندق"));
    exec(QStringLiteral("DELETE FROM services"));
}

TEST_F(JournalEntryTest, AModifiedEntryKeepsItsNumberOnlyAsTheLastOfItsMonth)
{
    ASSERT_EQ(saveSimple(March).numbers.key.entityNo, 1);
    ASSERT_EQ(saveSimple(March, QStringLiteral("30")).numbers.key.entityNo, 2);
    const EntryKey first = EntryKey::of(1, March);
    EXPECT_TRUE(isManualEntry(ctx, first));

    // Change the amount: take both lines back and add new ones.
    loadEntry(ctx, scratch.modify, first);
    exec(QStringLiteral("DELETE FROM tempmodidetails01"));
    add(scratch.modify, Side::Debit, QStringLiteral("113011002"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("120"), March, QStringLiteral("D2"));
    add(scratch.modify, Side::Credit, QStringLiteral("211011001"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("120"), March, QStringLiteral("D2"));
    exec(QStringLiteral("DELETE FROM traceop"));
    const Outcome r = saveModifiedEntry(ctx, scratch.modify, first, posting(March, QStringLiteral("معدل")));
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.previous, first);
    // The audit row names the entry as it was loaded.
    EXPECT_EQ(rows(QStringLiteral("SELECT OpID, Operation, details, PC, GenCompID FROM traceop")),
              QStringList{QStringLiteral("AH|Modify MJ|1 / 03 / 2025|WS-TEST|35")});
    // Entry 1 was not the last of its month: it moves to the month's next
    // number and leaves a gap at 1.
    const EntryKey third = EntryKey::of(3, March);
    EXPECT_EQ(r.numbers.key, third);
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, AccNo, madeen, daeen FROM details ORDER BY EntityNo, sn")),
              (QStringList{"2|113011001|30.0000|0.0000", "2|211011001|0.0000|30.0000", "3|113011002|120.0000|0.0000",
                           "3|211011001|0.0000|120.0000"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, agentid, Debit, Remarks FROM agentmove ORDER BY Docno")),
              (QStringList{"2 / 03 / 2025|12|30.0000|قيد تسوية", "3 / 03 / 2025|13|120.0000|معدل"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Credit FROM vendorstatment ORDER BY Docno")),
              (QStringList{"2 / 03 / 2025|30.0000", "3 / 03 / 2025|120.0000"}));

    // Now the last of March, it keeps its number when modified again.
    loadEntry(ctx, scratch.modify, third);
    const Outcome again = saveModifiedEntry(ctx, scratch.modify, third, posting(QDate(2025, 3, 20)));
    ASSERT_TRUE(again.saved());
    EXPECT_EQ(again.numbers.key, third);

    // Moved to April it takes April's next number; March keeps a gap at 3.
    loadEntry(ctx, scratch.modify, third);
    const Outcome moved = saveModifiedEntry(ctx, scratch.modify, third, posting(QDate(2025, 4, 3)));
    ASSERT_TRUE(moved.saved());
    EXPECT_EQ(moved.numbers.key, (EntryKey{1, QStringLiteral("04"), QStringLiteral("2025")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo, Mon FROM details ORDER BY Mon")),
              (QStringList{"2|03", "1|04"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno FROM agentmove ORDER BY Docno")),
              (QStringList{"1 / 04 / 2025", "2 / 03 / 2025"}));
    // March's next entry does not reuse the gaps.
    EXPECT_EQ(saveSimple(March).numbers.key.entityNo, 4);
}

// A modified entry's look at the numbers waiting in its month (to learn
// whether it is the month's last) reads the month's own rows only, not the
// next scope's: here a customer's sub-numbers, which another workstation's
// open save holds. The month has no number waiting and its counter is past
// the entry (number 2 was given and its entry deleted), so the entry moves
// to the month's next number.
TEST_F(JournalEntryTest, AModifiedEntrysLookAtItsMonthsNumbersWaitsOnNoOtherSequence)
{
    ASSERT_EQ(saveSimple(March).numbers.key.entityNo, 1);
    exec(QStringLiteral("DELETE FROM numberpool"));
    exec(QStringLiteral("UPDATE numbercounter SET lastno = 2 WHERE seq = 'JournalEntry'"));
    vdb::Connection other;
    vtest::configure(other, db->name());
    other.open();
    vdb::Transaction open(other);
    EXPECT_EQ(core::drawNumber(other, core::NumberSequence::SubInvoice, core::NumberScope::customer(101)), 1);
    company->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    loadEntry(ctx, scratch.modify, EntryKey::of(1, March));
    const long long retriedBefore = vdb::retryCount();
    const Outcome moved = saveModifiedEntry(ctx, scratch.modify, EntryKey::of(1, March), posting(March));
    company->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
    EXPECT_EQ(moved.numbers.key, EntryKey::of(3, March));
    // Not one wait that ran out, and so no second try.
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
}

// A modification rewrites the entry's ledger rows in place: a change of the
// explanation alone keeps each row's key and its settlement marks, also when
// the entry moves to its month's next number, so the settlements they are in
// still net to zero. A changed amount on a settled row is refused naming
// the settlement, and changes nothing.
TEST_F(JournalEntryTest, AModificationKeepsTheLedgerRowsKeysAndSettlements)
{
    ASSERT_EQ(saveSimple(March).numbers.key.entityNo, 1);
    exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '000007'"));
    exec(QStringLiteral("UPDATE vendorstatment SET applied = 1, compromise = '000008'"));
    const QString customerSn = rows(QStringLiteral("SELECT sn FROM agentmove")).value(0);
    const QString vendorSn = rows(QStringLiteral("SELECT sn FROM vendorstatment")).value(0);
    auto ledgerRows = [] {
        return rows(QStringLiteral("SELECT 'c', sn, applyx, compromise, Docno, Remarks, Debit FROM agentmove "
                                   "UNION ALL SELECT 'v', sn, applied, compromise, Docno, Description, Credit "
                                   "FROM vendorstatment"));
    };
    auto modify = [](const EntryKey& key, const QString& explanation) {
        loadEntry(ctx, scratch.modify, key);
        return saveModifiedEntry(ctx, scratch.modify, key, posting(March, explanation));
    };

    // The last of its month keeps its number.
    const Outcome kept = modify(EntryKey::of(1, March), QStringLiteral("قيد تسوية معدل"));
    ASSERT_TRUE(kept.saved()) << kept.message.toStdString();
    EXPECT_EQ(kept.numbers.key, EntryKey::of(1, March));
    EXPECT_EQ(ledgerRows(),
              (QStringList{"c|" + customerSn + "|1|000007|1 / 03 / 2025|قيد تسوية معدل|100.0000",
                           "v|" + vendorSn + "|1|000008|1 / 03 / 2025|قيد تسوية معدل|100.0000"}));

    // Not the last: it moves to the month's next number, its rows with it.
    ASSERT_EQ(saveSimple(March, QStringLiteral("30")).numbers.key.entityNo, 2);
    exec(QStringLiteral("DELETE FROM agentmove WHERE Docno = '2 / 03 / 2025'"));
    exec(QStringLiteral("DELETE FROM vendorstatment WHERE Docno = '2 / 03 / 2025'"));
    const Outcome moved = modify(EntryKey::of(1, March), QStringLiteral("قيد منقول"));
    ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
    EXPECT_EQ(moved.numbers.key, EntryKey::of(3, March));
    EXPECT_EQ(ledgerRows(), (QStringList{"c|" + customerSn + "|1|000007|3 / 03 / 2025|قيد منقول|100.0000",
                                         "v|" + vendorSn + "|1|000008|3 / 03 / 2025|قيد منقول|100.0000"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo, description FROM details WHERE madeen = 100 OR daeen = 100")),
              QStringList{"3|قيد منقول"});

    // A new amount on the settled rows is refused, naming the settlement.
    const EntryKey third = EntryKey::of(3, March);
    loadEntry(ctx, scratch.modify, third);
    exec(QStringLiteral("UPDATE tempmodidetails01 SET madeen = IF(madeen <> 0, 120, 0), daeen = IF(daeen <> 0, 120, 0), "
                        "xmadeen = IF(xmadeen <> 0, 120, 0), xdaeen = IF(xdaeen <> 0, 120, 0), amount = 120"));
    const auto before = snapshot();
    const Outcome refused = saveModifiedEntry(ctx, scratch.modify, third, posting(March));
    EXPECT_EQ(refused.reasonAs<Refusal>(), Refusal::Settled);
    EXPECT_EQ(refused.message, QStringLiteral("حركة الحساب 113011001 داخلة في التسوية رقم 000007، لا يمكن تغيير مبلغها "
                                              "او حذفها قبل الغاء التسوية"));
    EXPECT_EQ(snapshot(), before);
}

// A number typed on the form that has no lines is no entry: lines saved as
// its "modification" take the month's next number, never the typed one that
// a new entry saved at the same time could draw too.
TEST_F(JournalEntryTest, AModificationOfANumberWithoutLinesTakesTheNextNumber)
{
    ASSERT_EQ(saveSimple(March).numbers.key.entityNo, 1);
    const EntryKey typed = EntryKey::of(2, March);
    EXPECT_EQ(loadEntry(ctx, scratch.modify, typed).lines, 0);
    add(scratch.modify, Side::Debit, QStringLiteral("113011002"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("40"), March);
    add(scratch.modify, Side::Credit, QStringLiteral("211011001"), QStringLiteral("LYD"), QStringLiteral("1"),
        QStringLiteral("40"), March);
    // Another workstation saves a new entry first: it draws 2.
    ASSERT_EQ(saveSimple(March, QStringLiteral("30")).numbers.key.entityNo, 2);
    const Outcome r = saveModifiedEntry(ctx, scratch.modify, typed, posting(March), false);
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.key, EntryKey::of(3, March));
    // The other workstation's entry 2 is whole.
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, AccNo, madeen, daeen FROM details ORDER BY EntityNo, sn")),
              (QStringList{"1|113011001|100.0000|0.0000", "1|211011001|0.0000|100.0000",
                           "2|113011001|30.0000|0.0000", "2|211011001|0.0000|30.0000",
                           "3|113011002|40.0000|0.0000", "3|211011001|0.0000|40.0000"}));
}

// A manual entry moves a cash box's ledger as a voucher of the box does: a
// line that debits the box asks the receipt right on it, one that credits
// it the payment right. A save, a modification and a deletion without the
// right are refused, whatever the level, and leave every table as it was.
TEST_F(JournalEntryTest, AnEntryOnABoxAsksTheOperatorsRightOnTheBox)
{
    const core::CompanySettings kept = ctx.settings;
    core::CompanySettings settings = ctx.settings;
    settings.GenCashAcc = QStringLiteral("111");
    settings.GenBankAcc = QStringLiteral("112");
    ctx.setSettings(settings);
    // The operator may receive into the office box, pay out of it once
    // granted; another operator's payment right is not his.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111011001', 1, 1, 0), ('0002', '111011001', 1, 1, 1)"));
    const QString box = QStringLiteral("111011001"), revenue = QStringLiteral("411011001");
    const auto boxEntry = [&](const QString& table, Side boxSide) {
        add(table, boxSide, box, QStringLiteral("LYD"), QStringLiteral("1"), QStringLiteral("25"), March);
        add(table, boxSide == Side::Debit ? Side::Credit : Side::Debit, revenue, QStringLiteral("LYD"),
            QStringLiteral("1"), QStringLiteral("25"), March);
    };
    const QString refusal = QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف");
    const auto refused = [&](const Outcome& r, const char* name) {
        EXPECT_TRUE(r.refused()) << name;
        EXPECT_EQ(r.message, refusal) << name;
    };

    struct Case {
        const char* name;
        Side boxSide;
        bool saved;
    };
    for (const Case& c : {Case{"into the box", Side::Debit, true}, Case{"out of the box", Side::Credit, false}}) {
        exec(QStringLiteral("DELETE FROM tempdetails01"));
        boxEntry(scratch.lines, c.boxSide);
        const auto before = snapshot();
        const Outcome r = saveNewEntry(ctx, scratch.lines, posting(March));
        if (c.saved) {
            EXPECT_TRUE(r.saved()) << c.name << ": " << r.message.toStdString();
            continue;
        }
        refused(r, c.name);
        EXPECT_EQ(snapshot(), before) << c.name;
    }
    ASSERT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo FROM details")), QStringList{"1"});

    // Entry 1 turned into a payment out of the box: refused.
    loadEntry(ctx, scratch.modify, EntryKey::of(1, March));
    exec(QStringLiteral("DELETE FROM tempmodidetails01"));
    boxEntry(scratch.modify, Side::Credit);
    auto before = snapshot();
    refused(saveModifiedEntry(ctx, scratch.modify, EntryKey::of(1, March), posting(March)), "paid out instead");
    EXPECT_EQ(snapshot(), before);

    // Entry 2, a payment out of the box while the right was given: once
    // it is taken back, the entry is neither changed nor deleted.
    exec(QStringLiteral("UPDATE casarights SET xpaidout = 1 WHERE userid = '0001'"));
    exec(QStringLiteral("DELETE FROM tempdetails01"));
    boxEntry(scratch.lines, Side::Credit);
    ASSERT_TRUE(saveNewEntry(ctx, scratch.lines, posting(March)).saved());
    exec(QStringLiteral("UPDATE casarights SET xpaidout = 0 WHERE userid = '0001'"));
    loadEntry(ctx, scratch.modify, EntryKey::of(2, March));
    before = snapshot();
    refused(saveModifiedEntry(ctx, scratch.modify, EntryKey::of(2, March), posting(March, QStringLiteral("مصحح"))),
            "explanation of a payment");
    EXPECT_EQ(snapshot(), before);
    const DeleteResult deleted = deleteEntry(ctx, EntryKey::of(2, March));
    EXPECT_TRUE(deleted.refused());
    EXPECT_EQ(deleted.refusal(), refusal);
    EXPECT_EQ(snapshot(), before);
    ctx.setSettings(kept);
}

// An entry loaded for modification shows a clerk below level 3 no line of a
// box he may not see: it is refused whole (a hidden line would go with the
// next save), the scratch left empty, while the entries he may see, and
// every entry from level 3, load with all their lines.
TEST_F(JournalEntryTest, ALoadedEntryOnABoxTheClerkMayNotSeeIsRefusedWhole)
{
    const core::CompanySettings kept = ctx.settings;
    const int keptLevel = ctx.operatorLevel;
    core::CompanySettings settings = ctx.settings;
    settings.GenCashAcc = QStringLiteral("111");
    settings.GenBankAcc = QStringLiteral("112");
    ctx.setSettings(settings);
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('111011002', 'خزينة الفرع', 6)"));
    // Entry 1 receives into the office box, 2 into the branch box, 3 moves
    // no box; saved before any box right was given.
    for (const char* box : {"111011001", "111011002", "113011001"}) {
        add(scratch.lines, Side::Debit, QLatin1String(box), QStringLiteral("LYD"), QStringLiteral("1"),
            QStringLiteral("25"), March);
        add(scratch.lines, Side::Credit, QStringLiteral("411011001"), QStringLiteral("LYD"), QStringLiteral("1"),
            QStringLiteral("25"), March);
        ASSERT_TRUE(saveNewEntry(ctx, scratch.lines, posting(March)).saved());
    }
    // The clerk sees the office box; the branch box is another's.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111011001', 1, 1, 1), ('0001', '111011002', 0, 1, 1), "
                        "('0002', '111011002', 1, 1, 1)"));
    const struct {
        const char* name;
        qint64 entry;
        int level;
        bool shown;
    } cases[] = {
        {"his box", 1, 2, true},
        {"another's box", 2, 2, false},
        {"no box", 3, 2, true},
        {"another's box, level 3", 2, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.operatorLevel = c.level;
        // A line left from an earlier load goes whatever the answer.
        add(scratch.modify, Side::Debit, QStringLiteral("113011001"), QStringLiteral("LYD"), QStringLiteral("1"),
            QStringLiteral("5"), March);
        const LoadedEntry e = loadEntry(ctx, scratch.modify, EntryKey::of(c.entry, March));
        EXPECT_EQ(e.unseenBox, !c.shown);
        EXPECT_EQ(e.lines, c.shown ? 2 : 0);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM tempmodidetails01")),
                  QStringList{c.shown ? QStringLiteral("2") : QStringLiteral("0")});
    }
    EXPECT_FALSE(unseenBoxMessage().isEmpty());
    // Nor is it taken away by number: his rights to receive into the branch
    // box and pay out of it do not let him remove lines he may not see.
    ctx.operatorLevel = 2;
    const DeleteResult d = deleteEntry(ctx, EntryKey::of(2, March));
    EXPECT_TRUE(d.noCasaRight);
    EXPECT_EQ(d.lines, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE EntityNo = 2")), QStringList{"2"});
    ctx.operatorLevel = keptLevel;
    ctx.setSettings(kept);
}

TEST_F(JournalEntryTest, DeletingAnEntryRemovesItsLinesAndItsManualLedgerRowsOnly)
{
    saveSimple(March);
    saveSimple(March);
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Status, srvcode) VALUES (12, '1 / 03 / 2025', 'NW', 4)"));
    exec(QStringLiteral("DELETE FROM traceop"));
    EXPECT_EQ(deleteEntry(ctx, EntryKey::of(1, March)).lines, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT OpID, Operation, details FROM traceop")),
              QStringList{QStringLiteral("AH|Delete MJ|1 / 03 / 2025")});
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo FROM details")), QStringList{"2"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Status FROM agentmove ORDER BY sn")),
              (QStringList{"2 / 03 / 2025|GL", "1 / 03 / 2025|NW"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno FROM vendorstatment")), QStringList{"2 / 03 / 2025"});
    EXPECT_EQ(deleteEntry(ctx, EntryKey::of(1, March)).lines, 0);
}

// Only an administrator deletes an entry, as the entry form's delete: anyone
// else, whatever his level, is refused in words and nothing changes.
TEST_F(JournalEntryTest, AnEntryIsDeletedByAnAdministratorOnly)
{
    saveSimple(March);
    const QMap<QString, QStringList> before = snapshot();
    ctx.rights.IsVantoroAdmin = false;
    const DeleteResult d = deleteEntry(ctx, EntryKey::of(1, March));
    ctx.rights.IsVantoroAdmin = true;
    EXPECT_TRUE(d.refused());
    EXPECT_EQ(d.lines, 0);
    EXPECT_EQ(d.refusal(), QStringLiteral("لاتوجد لديك صلاحية لحذف القيد"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(deleteEntry(ctx, EntryKey::of(1, March)).lines, 2);
}

// Two workstations, each on its own connection and scratch tables, save
// entries of the same month at the same moment.
TEST_F(JournalEntryTest, ConcurrentSavesOfOneMonthGetDistinctNumbers)
{
    constexpr int perStation = 12;
    const QStringList suffixes{QStringLiteral("WA"), QStringLiteral("WB")};
    std::vector<std::unique_ptr<vdb::Connection>> connections;
    for (const QString& s : suffixes) {
        connections.push_back(std::make_unique<vdb::Connection>());
        vtest::configure(*connections.back(), db->name());
        connections.back()->open();
        ensureScratchTables(*connections.back(), scratchNames(s));
        connections.back()->execute(QStringLiteral("DELETE FROM tempdetails") + s);
    }
    std::latch start(2);
    QList<qint64> numbers[2];
    std::string failures[2];
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            core::Context c = vtest::coreContext(*connections[size_t(w)]);
            const QString table = scratchNames(suffixes[w]).lines;
            start.arrive_and_wait();
            try {
                for (int i = 0; i < perStation; ++i) {
                    const QString tag = QStringLiteral("%1-%2").arg(suffixes[w]).arg(i);
                    add(table, Side::Debit, QStringLiteral("111011001"), QStringLiteral("LYD"), QStringLiteral("1"),
                        QStringLiteral("10"), March, tag, QString(), &c);
                    add(table, Side::Credit, QStringLiteral("411011001"), QStringLiteral("LYD"),
                        QStringLiteral("1"), QStringLiteral("10"), March, tag, QString(), &c);
                    const Outcome r = saveNewEntry(c, table, posting(March));
                    if (!r.saved())
                        throw std::runtime_error("refused");
                    numbers[w] << r.numbers.key.entityNo;
                }
            } catch (const std::exception& e) {
                failures[w] = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    QSet<qint64> all;
    for (const auto& list : numbers)
        for (qint64 n : list)
            all.insert(n);
    EXPECT_EQ(all.size(), 2 * perStation);
    // Every number holds exactly the two lines of one save.
    EXPECT_TRUE(rows(QStringLiteral("SELECT EntityNo FROM details GROUP BY EntityNo "
                                    "HAVING COUNT(*) <> 2 OR COUNT(DISTINCT docno) <> 1"))
                    .isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT MIN(EntityNo), MAX(EntityNo) FROM details")),
              QStringList{QStringLiteral("1|%1").arg(2 * perStation)});
}

} // namespace
