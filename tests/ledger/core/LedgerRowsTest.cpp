// The shared writers of journal lines, customer-ledger and vendor-ledger rows
// on an operator context (no window): the columns each writes, the signs,
// and what comes from the context rather than from the caller.
#include "ledger/core/LedgerRows.h"
#include "platform/db/StatementTap.h"
#include "support/CoreContext.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <ostream>

// Runs the shared ledger writers against a real database and reads the rows back as text, columns
// joined by a bar, so a wrong sign, default or NULL shows up as a different string. The suite
// seeds one customer and one vendor, and before each fixture test the tables are reset and the
// operator context is built anew. The later tests hand whole documents to the writer that draws
// the entry number, and capture the SQL sent through a statement tap. They also switch the shared
// connection's cluster flag, so each of them has to remove its tap and put the flag back before it
// ends.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using vtest::TempDatabase;
using money::Amount;
using money::Rate;

namespace {

class LedgerRowsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("lrows"));
        // The customer's number is stored with blanks around it, yet WhoseAccount expects the
        // integer 12 for this account, so the lookup has to cope with padded numbers.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES "
                            "(' 12 ', 'شركة النخيل', '113011001')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES "
                            "('7', 'الليبية', '211011001')"));
        // Comes after the inserts so that the two seeded parties outlive the reset before each
        // test; WhoseAccount relies on finding them.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        ctx = vtest::coreContext(*company);
        // Branch 7 and operator 0004 are set here and in none of the rows, so finding them in a
        // written row proves they came from the context. The operator is read back as 4, without
        // its leading zeros.
        ctx.officeId = 7;
        ctx.operatorId = QStringLiteral("0004");
    }

    // The text must be a readable number, because the parsed result is dereferenced at once. Three
    // decimals are the default; a value such as 404.9415 needs `places` given as 4.
    static Amount amount(const char* text, int places = 3) { return *Amount::parse(QLatin1String(text), places); }

    // The test server taken for a node of a Galera cluster, or for what it
    // is, by the company connection until it is opened again.
    void takeAsClusterNode(bool node)
    {
        // Asked for first so that the connection is already open when the flag is set; opening it
        // afterwards would settle the flag again.
        ctx.company().handle();
        ctx.company().clusterNode_ = node ? 1 : -1;
    }

    // Customer 12's row of 15 March 2025, `amount` in `xcurr` at `rate`.
    static ledger::CustomerRow customerRow(const QString& xcurr, const Amount& amount, const Rate& rate)
    {
        // Neither debit nor credit is filled in here: the caller sets the side, while `amount`
        // stays as passed, in the row's own currency.
        ledger::CustomerRow r;
        r.agentId = 12;
        r.accno = QStringLiteral("113011001");
        r.xdate = QDate(2025, 3, 15);
        r.xcurr = xcurr;
        r.amount = amount;
        r.xrate = rate;
        return r;
    }
};

// An entry's month and year as its rows and its counter keep them: two
// digits and four, as the date's own format writes them.
TEST(LedgerRowsMonth, MonthAndYearAreWrittenAsTheDateFormatWritesThem)
{
    // Covers the cases where hand-made padding could differ from Qt's: a one-digit month, years
    // 999 and 1 that need leading zeros, a negative year, and a null date, for which Qt gives an
    // empty string.
    for (const QDate& d : {QDate(2025, 3, 10), QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(999, 10, 5),
                           QDate(1, 1, 1), QDate(9999, 12, 31), QDate(-5, 6, 1), QDate()}) {
        SCOPED_TRACE(d.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ledger::monthOf(d), d.toString(QStringLiteral("MM")));
        EXPECT_EQ(ledger::yearOf(d), d.toString(QStringLiteral("yyyy")));
    }
    EXPECT_EQ(ledger::EntryKey::of(7, QDate(2025, 3, 10)).mon, QStringLiteral("03"));
}

TEST_F(LedgerRowsTest, JournalLineWritesItsSideAndKeepsAGivenKeyAndItsNulls)
{
    // The first amount is the local value and the second the value in the line's currency: 40 USD
    // at 4.8525 is 194.1. For a credit they land in daeen and xdaeen, with zeros in madeen and
    // xmadeen, and `amount` holds the 40 without a sign.
    ledger::JournalLine l = ledger::JournalLine::posted(ledger::Side::Credit, amount("194.1"), amount("40"));
    l.key = ledger::EntryKey::of(5, QDate(2025, 3, 15));
    l.xdate = QDate(2025, 3, 15);
    l.accno = QStringLiteral("113011001");
    l.description = QStringLiteral("قبض");
    l.moredesc = QStringLiteral("نقدا");
    l.docno = QStringLiteral("RC-9");
    l.srvcode = 4;
    l.xcurr = QStringLiteral("USD");
    l.xrate = Rate::fromMicros(4852500);
    l.glxcurr = QStringLiteral("LYD");
    l.seqsn = qint64(777);
    // A serial given by the caller is used as the row's key and returned, here 900.
    l.sn = 900;
    EXPECT_EQ(ledger::writeJournalLine(ctx, l), 900);

    // A line without a key gets a new one; without a branch, service or
    // serial those stay NULL.
    ledger::JournalLine debit = ledger::JournalLine::posted(ledger::Side::Debit, amount("194.1"), amount("194.1"));
    // Sharing the key puts both lines in entry 5 of 03/2025.
    debit.key = l.key;
    debit.xdate = l.xdate;
    debit.accno = QStringLiteral("111011001");
    debit.xcurr = QStringLiteral("LYD");
    debit.xrate = Rate::one();
    // No serial is set, so the server assigns one. It must be above 900, which also makes the
    // order by sn in the query below put the credit line first.
    const qint64 sn = ledger::writeJournalLine(ctx, debit);
    EXPECT_GT(sn, 900);

    // Unset texts (description, moredesc, docno, glxcurr) come back as empty strings, while the
    // unset branch, service and seqsn come back as NULL. The branch is NULL on both lines because
    // neither sets it.
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, EntityNo, Mon, Yr, AccNo, madeen, daeen, description, moredesc, docno, "
                                  "costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr, seqsn "
                                  "FROM details ORDER BY sn")),
              (QStringList{QStringLiteral("900|5|03|2025|113011001|0.0000|194.1000|قبض|نقدا|RC-9|NULL|4|USD|4.852500|"
                                          "40.0000|0.0000|40.0000|LYD|777"),
                           QStringLiteral("%1|5|03|2025|111011001|194.1000|0.0000||||NULL|NULL|LYD|1.000000|"
                                          "194.1000|194.1000|0.0000||NULL")
                               .arg(sn)}));
}

TEST_F(LedgerRowsTest, CustomerRowSignsAForeignCreditAndTakesOperatorAndBranchFromTheContext)
{
    struct Case {
        const char* name;
        const char* xcurr;
        bool credit;
        const char* storedAmount;
    };
    // Only a credit in a foreign currency is stored negative. The codes "usd " and "lyd" check
    // that blanks and letter case do not change which currency counts as local.
    const Case cases[] = {
        {"foreign credit lowers what is owed in that currency", "USD", true, "-40.0000"},
        {"foreign debit", "usd ", false, "40.0000"},
        {"local credit", "LYD", true, "40.0000"},
        {"local currency written otherwise", "lyd", true, "40.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The query below expects exactly one row, so the previous case's row has to go first.
        exec(QStringLiteral("DELETE FROM agentmove"));
        // The rate is 4.8525 even for the local cases, so a writer that told local from foreign by
        // a rate of one would fail here.
        ledger::CustomerRow r = customerRow(QLatin1String(c.xcurr), amount("40"), Rate::fromMicros(4852500));
        r.docno = QStringLiteral("5 / 03 / 2025");
        r.orderno = QStringLiteral("RC-9");
        (c.credit ? r.credit : r.debit) = amount("194.1");
        r.remarks = QStringLiteral("قبض");
        r.status = QStringLiteral("GL");
        r.paxname = QStringLiteral("نقدا");
        r.srvcode = 19;
        ledger::writeCustomerRow(ctx, r);
        // Adding Debit and Credit lets one expected string serve both sides, since the unused side
        // is zero; which side was filled is therefore not checked here. The company number 35 also
        // comes from the context, and airlineid is 0 because the row does not set it.
        EXPECT_EQ(rows(QStringLiteral("SELECT agentid, GenAccno, Docno, Orderno, Debit + Credit, OpID, GenCompID, "
                                      "GenOfficeID, Status, paxname, airlineid, srvcode, amount, xrate FROM agentmove")),
                  QStringList{QStringLiteral("12|113011001|5 / 03 / 2025|RC-9|194.1000|4|35|7|GL|نقدا|0|19|%1|4.852500")
                                  .arg(QLatin1String(c.storedAmount))});
    }
}

TEST_F(LedgerRowsTest, VendorRowTakesTheBranchFromTheContext)
{
    ledger::VendorRow v;
    // This is the vendor's ledger account, not the code 7 under which the vendor was seeded.
    v.vendorId = 211011001;
    v.srvstype = 19;
    v.xdate = QDate(2025, 3, 15);
    v.docno = QStringLiteral("5 / 03 / 2025");
    v.status = QStringLiteral("GL");
    v.credit = amount("404.9415", 4);
    v.description = QStringLiteral("مستحق");
    v.xcurr = QStringLiteral("LYD");
    v.xrate = Rate::one();
    v.amount = amount("404.9415", 4);
    ledger::writeVendorRow(ctx, v);
    // Agentid, invoiceno, tr and compromise are not set above and must be stored as 0, not NULL.
    // The credit's `amount` stays positive.
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, Agentid, srvstype, Docno, invoiceno, status, Debit, Credit, "
                                  "Description, xcurr, xrate, amount, tr, officeid, compromise FROM vendorstatment")),
              QStringList{QStringLiteral("211011001|0|19|5 / 03 / 2025|0|GL|0.0000|404.9415|مستحق|LYD|1.000000|"
                                         "404.9415|0|7|0")});
}

// A document's statement whose write the server refuses: the refusal names
// that write, and the saving transaction holds what the statement wrote
// before it, no more and no less, whichever write it is. On a single server
// the statement carries a savepoint and is sent again, numbered, only when
// refused; on a cluster node (where a savepoint makes every commit a
// two-phase one) it goes out numbered, without a savepoint, once.
TEST_F(LedgerRowsTest, AWriteTheServerRefusesIsNamedAndWhatCameBeforeItIsKept)
{
    for (const bool clusterNode : {false, true}) {
        SCOPED_TRACE(clusterNode ? "cluster node" : "single server");
        using W = ledger::DrawnStep::Write;
        struct Case {
            const char* table;  // refused by a trigger
            // The kind of write and, for the lists of extra statements, its position counted from
            // 0: {More, 1} is the second insert of `more`.
            ledger::DrawnStep step;
            // Rows the transaction then holds in invno, details, agentmove,
            // invmovement, traceop and compromisn.
            const char* kept;
        };
        // The cases follow the order of writing: first, journal, customers, more, after. When
        // traceop is refused, for instance, one invno row, two journal lines, one customer row and
        // one invmovement row already stand, giving 1|2|1|1|0|0.
        const Case cases[] = {
            {"invno", {W::First, 0}, "0|0|0|0|0|0"},
            {"details", {W::Journal}, "1|0|0|0|0|0"},
            {"agentmove", {W::Customers}, "1|2|0|0|0|0"},
            {"traceop", {W::More, 1}, "1|2|1|1|0|0"},
            {"compromisn", {W::After, 0}, "1|2|1|1|1|0"},
        };
        // Must stay in the same order as the counts in `kept`.
        const char* const counted[] = {"invno", "details", "agentmove", "invmovement", "traceop", "compromisn"};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.table);
            // Created before the transaction opens and dropped after it closes, because creating
            // or dropping a trigger commits implicitly and needs the table free of other
            // transactions.
            exec(QStringLiteral("CREATE TRIGGER refuse_write BEFORE INSERT ON %1 FOR EACH ROW "
                                "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'")
                     .arg(QLatin1String(c.table)));
            QList<ledger::JournalLine> lines;
            for (const ledger::Side side : {ledger::Side::Debit, ledger::Side::Credit}) {
                // A debit and a credit of 50 make a balanced entry. No key is set, since the entry
                // number is drawn by the statement itself.
                ledger::JournalLine l = ledger::JournalLine::posted(side, amount("50"), amount("50"));
                l.xdate = QDate(2025, 3, 15);
                l.accno = QLatin1String(side == ledger::Side::Debit ? "111011001" : "113011001");
                l.xcurr = QStringLiteral("LYD");
                l.xrate = Rate::one();
                lines << l;
            }
            ledger::CustomerRow r = customerRow(QStringLiteral("LYD"), amount("50"), Rate::one());
            r.credit = amount("50");
            ledger::DrawingStatement s;
            s.first << QStringLiteral("INSERT INTO invno (invno) VALUES (9)");
            vdb::Insert movement(QStringLiteral("invmovement"));
            movement.set(QStringLiteral("Remarks"), QStringLiteral("one"));
            vdb::Insert trace(QStringLiteral("traceop"));
            trace.set(QStringLiteral("Operation"), QStringLiteral("two"));
            s.more << movement << trace;
            s.after << QStringLiteral("INSERT INTO compromisn (sn) VALUES (3)");
            QStringList kept;
            QStringList sent;
            {
                // Never committed, so leaving this block rolls everything back and the next case
                // starts from empty tables.
                vdb::Transaction t(ctx.company());
                takeAsClusterNode(clusterNode);
                // Set only now, so that `sent` holds what the write sends and not the opening of
                // the transaction. The tap refers to a local list and must be removed before that
                // list goes out of scope.
                vdb::setStatementTap(
                    [&](const vdb::Connection&, const QByteArray& text) { sent << QString::fromUtf8(text); });
                try {
                    // The closing false keeps the statement from committing by itself, so the rows
                    // it wrote can still be counted and rolled back.
                    ledger::writeDocumentRowsDrawing(ctx, QStringLiteral("03"), QStringLiteral("2025"), lines, {r}, {},
                                                     s, false);
                    ADD_FAILURE() << "the write was not refused";
                } catch (const ledger::DrawnRowsError& e) {
                    EXPECT_EQ(e.step(), c.step);
                    EXPECT_EQ(e.message(), QStringLiteral("refused by the test"));
                }
                vdb::setStatementTap({});
                EXPECT_EQ(sent.filter(QStringLiteral("spDrawEntry")).size(), clusterNode ? 1 : 2)
                    << sent.join(u'\n').toStdString();
                EXPECT_EQ(sent.filter(QStringLiteral("SAVEPOINT")).isEmpty(), clusterNode)
                    << sent.join(u'\n').toStdString();
                // Read inside the transaction, before it rolls back.
                for (const char* table : counted) {
                    // Uses the connection that holds the transaction, as another one would not see
                    // its uncommitted rows.
                    vdb::Query q(ctx.company());
                    q.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
                    q.open();
                    kept << QString::number(q.field(0).asInt64());
                }
            }
            EXPECT_EQ(kept.join(u'|'), QLatin1String(c.kept));
            exec(QStringLiteral("DROP TRIGGER refuse_write"));
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM details) + (SELECT COUNT(*) FROM invno)")),
                  QStringList{QStringLiteral("0")});
    }
    // The connection is shared with the tests that follow, which must find it as a single server
    // again.
    takeAsClusterNode(false);
}

// On a cluster node the numbered statement that commits the save saves
// it whole, the audit row and the save's token with it, and sets no
// savepoint.
TEST_F(LedgerRowsTest, OnAClusterNodeTheNumberedStatementCommitsTheSave)
{
    QStringList sent;
    vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << QString::fromUtf8(text); });
    const ledger::DrawnRows drawn = vdb::runInTransaction(ctx.company(), [&] {
        takeAsClusterNode(true);
        QList<ledger::JournalLine> lines;
        for (const ledger::Side side : {ledger::Side::Debit, ledger::Side::Credit}) {
            ledger::JournalLine l = ledger::JournalLine::posted(side, amount("50"), amount("50"));
            l.xdate = QDate(2025, 3, 15);
            l.accno = QLatin1String(side == ledger::Side::Debit ? "111011001" : "113011001");
            l.xcurr = QStringLiteral("LYD");
            l.xrate = Rate::one();
            lines << l;
        }
        vdb::Insert trace(QStringLiteral("traceop"));
        trace.set(QStringLiteral("Operation"), QStringLiteral("two"));
        // Whether the statement may commit is asked inside the transaction, after the flag is set.
        return ledger::writeDocumentRowsDrawing(ctx, QStringLiteral("03"), QStringLiteral("2025"), lines, {}, {},
                                                QList<vdb::Insert>{trace}, ctx.company().mayCommitInStatement());
    });
    vdb::setStatementTap({});
    takeAsClusterNode(false);
    EXPECT_TRUE(drawn.answered);
    const QStringList statement = sent.filter(QStringLiteral("spDrawEntry"));
    ASSERT_EQ(statement.size(), 1) << sent.join(u'\n').toStdString();
    // These two texts mark the form sent: the step counter shows that it is numbered, and the
    // commit before the closing END that it ends the transaction itself.
    EXPECT_TRUE(statement.first().contains(QStringLiteral("SET vStep = "))) << statement.first().toStdString();
    EXPECT_TRUE(statement.first().contains(QStringLiteral("COMMIT; END"))) << statement.first().toStdString();
    EXPECT_TRUE(sent.filter(QStringLiteral("SAVEPOINT")).isEmpty()) << sent.join(u'\n').toStdString();
    // Two lines under the drawn number, the one audit row, and one token row that the test never
    // writes itself, so it has to come from the save.
    EXPECT_EQ(rows(QStringLiteral("SELECT (SELECT COUNT(*) FROM details WHERE EntityNo = %1), "
                                  "(SELECT COUNT(*) FROM traceop), (SELECT COUNT(*) FROM savetokens)")
                       .arg(drawn.entityNo)),
              QStringList{QStringLiteral("2|1|1")});
}

// Each seeded account is put to both lookups, so an account of the other kind must yield no
// customer, or false, rather than a wrong match.
TEST_F(LedgerRowsTest, WhoseAccount)
{
    EXPECT_EQ(ledger::customerOfAccount(ctx, QStringLiteral("113011001")), 12);
    EXPECT_EQ(ledger::customerOfAccount(ctx, QStringLiteral("211011001")), std::nullopt);
    EXPECT_TRUE(ledger::isVendorAccount(ctx, QStringLiteral("211011001")));
    EXPECT_FALSE(ledger::isVendorAccount(ctx, QStringLiteral("113011001")));
    // An account number is a value, not SQL.
    EXPECT_FALSE(ledger::isVendorAccount(ctx, QStringLiteral("' OR '1'='1")));
}

} // namespace
