// Debit and credit notes without a window: the rows each kind of note
// writes, the checks of the boxes, a failure part-way and two workstations
// at once, and a saved note modified and cancelled by its own key (an
// invoice of the same number untouched, another branch's note found, a
// settled note refused, a cancelled note kept out of the ledgers).
#include "settlements/core/NoteRegister.h"
#include "settlements/core/Notes.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "support/CoreContext.h"
#include "support/Printing.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

#include <functional>
#include <stdexcept>

using namespace settlements;

namespace {

// These tests drive the debit and credit note functions against a real test database and compare
// the stored rows as text, with columns joined by "|". A helper builds a NoteInput, issueNote
// writes it, loadNote returns a copy of the note, and that copy is handed to modifyNote or
// cancelNote. The copy stands for what a form shows, so it goes stale with the next write: tests
// that continue with the same note load it again or use the copy the modification returned. The
// context, the database and the overridden clock are shared through the fixture and set up afresh
// before each test.
const QDate March1(2025, 3, 1);

// Holds the seeded parties and the helpers the tests share. The helpers are static, so lambdas
// without captures and the worker threads of atOnce can call them without a fixture object.
class NotesTest : public vtest::CoreTest {
protected:
    // Runs once for the suite. What is inserted before keepRows is the ground every test stands
    // on: tests call reset in the middle of a loop and go straight on issuing notes to these
    // parties at this rate.
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("notes"));
        // LYD is the local currency of these tests, with three decimals, and USD the foreign one,
        // with two. A code that is not listed here, such as XXX, is refused as an unknown
        // currency.
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, sn, name, xcurrx, decimalplace) VALUES "
                            "('LYD', 1, 'دينار', 'درهم', 3), ('USD', 2, 'دولار', 'سنت', 2)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة الواحة', '1201015'), "
                            "('16', 'شركة النور', '1201016')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الافريقية', '2101007')"));
        // The accounts sit at level 6, matching the GenAccLevel that SetUp gives the context. The
        // cash-box test adds one at level 5 to show that a box above the detail level is refused.
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('1201015', 'شركة الواحة', 6), "
                            "('1201016', 'شركة النور', 6), ('2101007', 'الافريقية', 6), "
                            "('110101', 'الخزينة الرئيسية', 6)"));
        // One rate, in one direction, from dollars to the local currency. The converted figures
        // expected below come from it: 40 USD is 194.0000, 250 USD is 1212.5000 and 20 USD is
        // 97.0000.
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.85)"));
        db->keepRows();
    }

    // Puts the context, the clock and the tables back to a known state, so a test may change any
    // of them, even delete the exchange rate, without preparing the next one.
    void SetUp() override
    {
        ctx.places = 3;
        // The office shows up in the rows as GenOfficeID and branchid 1. The test of another
        // branch copies the context and changes just this.
        ctx.officeId = 1;
        // The cash boxes used here, 110101 and 110102, are numbered under this account.
        ctx.settings.GenCashAcc = QStringLiteral("1101");
        ctx.settings.GenBankAcc = QStringLiteral("1102");
        ctx.settings.GenAccLevel = 6;  // the chart's depth, as the login reads it
        // The clock stands on the same day as the notes' date, so nothing expected here depends on
        // the day the tests are run.
        vclock::setOverride(QDateTime(March1, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
    }
    // Without this the fixed time would still be in force for whatever runs next in the same
    // process.
    void TearDown() override { vclock::clearOverride(); }

    // A note that passes the checks as it stands, to customer 15; tests spoil or change single
    // fields of it. The number given here does not decide the number saved: issueNote takes the
    // next one of the series, so a note built with 000001 is saved as 5 when 1 to 4 are taken.
    static NoteInput customerNote(NoteKind kind, const char* amount, const char* currency = "LYD")
    {
        NoteInput n;
        n.kind = kind;
        n.party = NoteParty::Customer;
        n.number = QStringLiteral("000001");
        n.partyNo = QStringLiteral("15");
        n.partyName = QStringLiteral("شركة الواحة");
        n.partyAccount = QStringLiteral("1201015");
        n.currency = QString::fromLatin1(currency);
        n.date = March1;
        n.amountText = QString::fromLatin1(amount);
        n.statement = QStringLiteral("فرق سعر");
        return n;
    }
    // Starts from the customer's note and replaces the four party fields. Its default currency is
    // USD, not LYD, so an amount given without a currency is converted: 20 is stored as 97.0000 in
    // the local column.
    static NoteInput vendorNote(NoteKind kind, const char* amount, const char* currency = "USD")
    {
        NoteInput n = customerNote(kind, amount, currency);
        n.party = NoteParty::Vendor;
        n.partyNo = QStringLiteral("7");
        n.partyName = QStringLiteral("الافريقية");
        n.partyAccount = QStringLiteral("2101007");
        return n;
    }

    // Issues a note that is expected to succeed. The check has to be EXPECT because ASSERT cannot
    // be used in a function that returns a value, so after a failure the test goes on with
    // whatever numbers the outcome holds.
    static SavedNote issued(const NoteInput& n)
    {
        const auto r = issueNote(ctx, n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
    // Takes a copy of the note as it stands now. Later calls compare against this copy, which is
    // why some tests keep an old one on purpose while others load again between two writes.
    static LoadedNote loaded(NoteKind kind, qint64 number)
    {
        const auto r = loadNote(ctx, kind, number);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
    // Answers the confirmation Yes.
    static core::Outcome<> cancelled(const core::Context& c, const LoadedNote& n)
    {
        // A cancellation that is refused at once is not asking and is returned as it is. Where a
        // question comes first, the outcome of answering it is returned, including a refusal found
        // after the answer.
        auto r = cancelNote(c, n);
        if (r.asking())
            r = r.answer(true);
        return r;
    }
    // Numbers 1 .. n-1 of a series taken, so that the next note is n.
    static void takeNumbersBefore(const char* table, int n)
    {
        // For n = 5 this inserts 1, 2, 3 and 4; for n = 1 it inserts nothing. Credit and debit
        // notes have separate series, so the table must be that of the kind issued next.
        for (int i = 1; i < n; ++i)
            exec(QStringLiteral("INSERT INTO %1 (sn) VALUES (%2)").arg(QLatin1String(table)).arg(i));
    }
    // Reads the first row as a number, so the query must return a single column. No row, or text
    // that is not a number, also comes back as 0, which matters to tests that expect 0.
    static int count(const QString& sql) { return rows(sql).value(0).toInt(); }
};

// A credit note to a customer lowers what he owes: 75.5 goes into Credit, and the signed amount
// and grandtot are -75.5. The serial joins the three rows of the note, while the register row
// keeps its amount unsigned and tells the side by xtype.
TEST_F(NotesTest, ACustomerCreditNoteWritesItsLedgerRowsItsInvoiceRowAndItsRegisterRowAndNoJournalLine)
{
    const SavedNote s = issued(customerNote(NoteKind::Credit, "75.5"));
    EXPECT_EQ(s.number, 1);
    EXPECT_EQ(s.docno, QStringLiteral("000001"));
    EXPECT_GT(s.seqsn, 0);
    const QString serial = QString::number(s.seqsn);
    EXPECT_EQ(rows("SELECT agentid, GenAccno, srvcode, Docno, Debit, Credit, xdebit, xcredit, amount, grandtot, Status, "
                   "paxname, Remarks, xcurr, seqsn, GenOfficeID FROM agentmove"),
              QStringList{"15|1201015|14|000001|0.0000|75.5000|0.0000|75.5000|-75.5000|-75.5000|NW|فرق سعر|0|LYD|" +
                          serial + "|1"});
    EXPECT_EQ(rows("SELECT agencyid, Docno, optype, Debit, Credit, amount, xcurr, description, seqsn FROM invmovement"),
              QStringList{"15|000001|14|0.0000|75.5000|-75.5000|LYD|000001|" + serial});
    EXPECT_EQ(rows("SELECT crddbtno, XDate, agentid, amount, xtype, acctype, GLAccno, xcurr, usersign, seqsn, "
                   "cancelled FROM crdbtlist"),
              QStringList{"1|2025-03-01|15|75.5000|Credit|1|1201015|LYD|AH|" + serial + "|0"});
    EXPECT_EQ(rows("SELECT sn FROM creditnotesn"), QStringList{"1"});
    // The details table holds the journal lines, and a note adds none to it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM details"), 0);
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2 FROM traceop"),
              QStringList{"اشعار دائن|000001|1201015-شركة الواحة|75.5"});
}

// The vendor's signs run the other way round: a debit of 40 USD is stored as amount -40, with
// 194.0000 in the local Debit column and 40 in xdebit. The ledger row names the vendor by his
// account 2101007, while the register row keeps both his code 7 and the account.
TEST_F(NotesTest, AVendorDebitNoteInDollarsWritesTheVendorRowWithItsSignedAmount)
{
    const SavedNote s = issued(vendorNote(NoteKind::Debit, "40"));
    EXPECT_EQ(rows("SELECT vendorid, Agentid, srvstype, status, Docno, Debit, Credit, xdebit, amount, xcurr, seqsn "
                   "FROM vendorstatment"),
              QStringList{"2101007|2101007|15|DN|000001|194.0000|0.0000|40.0000|-40.0000|USD|" +
                          QString::number(s.seqsn)});
    EXPECT_EQ(rows("SELECT crddbtno, xtype, acctype, agentid, GLAccno, branchid FROM crdbtlist"),
              QStringList{"1|Debit|2|7|2101007|1"});
    EXPECT_EQ(rows("SELECT sn FROM debitnotesn"), QStringList{"1"});
    // Counts cannot be negative, so a sum of 0 means that both customer tables are empty.
    EXPECT_EQ(count("SELECT COUNT(*) FROM agentmove") + count("SELECT COUNT(*) FROM invmovement"), 0);
}

TEST_F(NotesTest, AVendorNoteKeepsItsCurrencyAmountOnlyOutsideTheLocalCurrency)
{
    // The foreign vendor statement reads `amount`: a local note leaves it at 0.
    struct Case {
        NoteKind kind;
        const char* amount;
        const char* currency;
        const char* row;
    };
    // The last case is typed in small letters and is still stored as USD and converted, 40
    // becoming 194.0000. The amount is signed by kind, 250 for a credit and -40 for a debit.
    const Case cases[] = {
        {NoteKind::Credit, "250", "LYD", "LYD|0.0000|250.0000|0.0000"},
        {NoteKind::Debit, "40", "LYD", "LYD|40.0000|0.0000|0.0000"},
        {NoteKind::Credit, "250", "USD", "USD|0.0000|1212.5000|250.0000"},
        {NoteKind::Debit, "40", "usd", "USD|194.0000|0.0000|-40.0000"},
    };
    for (const Case& c : cases) {
        // The query has no condition, so the row of the previous case has to go first.
        db->reset();
        issued(vendorNote(c.kind, c.amount, c.currency));
        EXPECT_EQ(rows("SELECT xcurr, Debit, Credit, amount FROM vendorstatment"), QStringList{c.row})
            << c.amount << ' ' << c.currency;
    }
}

// A note in dollars goes to the local columns at the dollar's rate and
// keeps the dollars in its own-currency columns, in every row it writes,
// issued or modified; a currency without a rate is refused, not taken at 1.
TEST_F(NotesTest, ADollarNoteWritesItsLocalColumnsAtTheDollarsRate)
{
    struct Case {
        const char* name;
        NoteParty party;
        const char* sql;
        const char* row;
    };
    // The same debit of 40 USD is checked in three tables. Debit is 194.0000 in each, but amount
    // is +40 in the two customer tables and -40 in the vendor's.
    const Case cases[] = {
        {"customer row", NoteParty::Customer,
         "SELECT Debit, Credit, xdebit, xcredit, amount, xrate FROM agentmove",
         "194.0000|0.0000|40.0000|0.0000|40.0000|4.850000"},
        {"row by invoices", NoteParty::Customer, "SELECT Debit, Credit, amount, xrate FROM invmovement",
         "194.0000|0.0000|40.0000|4.850000"},
        {"vendor row", NoteParty::Vendor, "SELECT Debit, Credit, xdebit, xcredit, amount, xrate FROM vendorstatment",
         "194.0000|0.0000|40.0000|0.0000|-40.0000|4.850000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second pass reaches the dollar row by another path: the note is issued as 40 LYD and
        // then modified to 40 USD. The expected row is the same, so the modification has to
        // recompute the local columns and the rate as well as the currency code.
        for (const bool modified : {false, true}) {
            db->reset();
            const NoteInput usd = c.party == NoteParty::Customer ? customerNote(NoteKind::Debit, "40", "USD")
                                                                 : vendorNote(NoteKind::Debit, "40", "USD");
            if (modified) {
                NoteInput local = usd;
                local.currency = QStringLiteral("LYD");
                issued(local);
                ASSERT_TRUE(modifyNote(ctx, loaded(NoteKind::Debit, 1), usd).saved());
            } else {
                issued(usd);
            }
            EXPECT_EQ(rows(QString::fromLatin1(c.sql)), QStringList{QString::fromLatin1(c.row)})
                << (modified ? "modified" : "issued");
        }
    }
    db->reset();
    // With the rate gone, the note is refused on the currency box, and neither a ledger row nor a
    // register row is left behind.
    exec("DELETE FROM exchangecurr");
    const auto r = issueNote(ctx, customerNote(NoteKind::Debit, "40", "USD"));
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.focus, QStringLiteral("XE7"));
    EXPECT_EQ(r.message, QStringLiteral("لا يوجد سعر صرف لهذه العملة الى العملة المحلية"));
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM agentmove) + (SELECT COUNT(*) FROM crdbtlist)"), 0);
}

// A cash-box note is kept under two numbers. It uses up number 1 of the credit series, but its
// register row carries 999999, so that number cannot tell one such note from another, and loadNote
// answers it with a refusal of its own.
TEST_F(NotesTest, ACashBoxCreditNoteIsAnOpeningReceiptUnderTheSharedNumberAndTheModifyFormsRefuseIt)
{
    NoteInput n = customerNote(NoteKind::Credit, "1000");
    n.party = NoteParty::CashBox;
    n.partyNo = n.partyAccount = QStringLiteral("110101");
    n.partyName = QStringLiteral("الخزينة الرئيسية");
    const SavedNote s = issued(n);
    EXPECT_EQ(rows("SELECT crddbtno, acctype, agentid, GLAccno, description FROM crdbtlist"),
              QStringList{"999999|2|110101|110101|فرق سعر - فرق سعر"});
    EXPECT_EQ(rows("SELECT receiptno, docno, description, xmoney, fracc, glaccno, servcode, xcurr FROM receipt"),
              QStringList{"0|Client|رصيد افتتاحي للخزينة|1000.0000|110101|110101|4|LYD"});
    // It still takes a number of the series.
    EXPECT_EQ(s.number, 1);
    // The next number is 2 although the register shows 999999, because the series is counted in
    // its own table and not from the register.
    EXPECT_EQ(core::nextNumber(ctx, core::NumberSequence::CreditNote), 2);
    const auto r = loadNote(ctx, NoteKind::Credit, kCashBoxNoteNumber);
    EXPECT_EQ(r.reasonAs<NoteRefusal>(), NoteRefusal::CashBox);
    EXPECT_FALSE(r.message.isEmpty());
}

// A cash-box credit note is a receipt into the box: the form's list offers,
// and the save takes, only the boxes of the chart's detail level the
// operator holds the receipt right on; a note into any other is refused on
// the party's box before anything is written.
TEST_F(NotesTest, ACashBoxNoteGoesOnlyIntoABoxTheOperatorMayReceiveInto)
{
    // Two accounts that must not be accepted: 110102 is a box at the detail level, held back by
    // the clerk's rights, and 11010 is at level 5, one above the boxes.
    exec("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110102', 'خزينة الفرع', 6), ('11010', 'الخزائن', 5)");
    // The clerk receives into the main box only: his row of the branch box
    // keeps the receipt off, and another operator's right on it is not his.
    exec("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
         "('0001', '110101', 1, 1, 1), ('0001', '110102', 1, 0, 1), ('0002', '110102', 1, 1, 1)");
    // The test above issues into a box with no rights rows present, using the suite's default
    // operator. Rights are tested with a copy at level 1, which leaves the shared context as it
    // was.
    core::Context clerk = ctx;
    clerk.operatorLevel = 1;
    QStringList listed;
    // The list and the save are checked against the same rights. A box hidden from the list must
    // also be refused on saving, since a number can reach the save without having been picked from
    // the list.
    for (const PartyEntry& e : cashAndBankAccounts(clerk))
        listed << e.number + QLatin1Char('|') + e.account;
    EXPECT_EQ(listed, QStringList{"110101|110101"});

    // A box has no number apart from its account, so both fields take the same value.
    const auto boxNote = [](const char* box) {
        NoteInput n = customerNote(NoteKind::Credit, "5000");
        n.party = NoteParty::CashBox;
        n.partyNo = n.partyAccount = QString::fromLatin1(box);
        n.partyName = QStringLiteral("خزينة");
        return n;
    };
    struct Case {
        const char* box;
        const char* message;
    };
    const Case refused[] = {
        {"110102", "لا توجد لديك صلاحية القبض على هذه الخزينة"},
        // The head of the boxes is no box.
        {"11010", "هذا الرقم غير موجود"},
    };
    for (const Case& c : refused) {
        const auto r = issueNote(clerk, boxNote(c.box));
        EXPECT_TRUE(r.refused()) << c.box;
        EXPECT_EQ(r.focus, QStringLiteral("EE1")) << c.box;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.box;
    }
    // The series and audit tables are counted too: a refused note must neither use up a number nor
    // leave a trace.
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM crdbtlist) + (SELECT COUNT(*) FROM receipt) + "
                    "(SELECT COUNT(*) FROM creditnotesn) + (SELECT COUNT(*) FROM traceop)"),
              0);
    // The same clerk and the same kind of note, with just the box changed, so the refusals above
    // came from the box.
    const auto own = issueNote(clerk, boxNote("110101"));
    EXPECT_TRUE(own.saved()) << own.message.toStdString();
    EXPECT_EQ(rows("SELECT fracc, xmoney FROM receipt"), QStringList{"110101|5000.0000"});
}

TEST_F(NotesTest, BoxesThatFailTheirChecksAreRefusedOnTheirBoxAndNothingIsWritten)
{
    struct Case {
        const char* name;
        NoteKind kind;
        std::function<void(NoteInput&)> spoil;
        const char* focus;
        const char* message;
    };
    // Each case spoils one thing in a note that is otherwise valid, so the box and the message
    // expected belong to that check. A statement of two blanks counts as empty, and an account of
    // customer 16 beside the number of customer 15 is refused on the party's box.
    const Case cases[] = {
        {"no number", NoteKind::Credit, [](NoteInput& n) { n.number.clear(); }, "L1", "يجب تحديد رقم الاشعار"},
        {"no party", NoteKind::Credit, [](NoteInput& n) { n.partyName.clear(); }, "EE1", "يجب  تحديد جهة المستفيدة"},
        {"no party, debit", NoteKind::Debit, [](NoteInput& n) { n.partyName.clear(); }, "EE1", "يجب  تحديد جهة "},
        {"no amount", NoteKind::Credit, [](NoteInput& n) { n.amountText.clear(); }, "EE4", "يجب  تحديد المبلغ القيمة"},
        {"no statement", NoteKind::Debit, [](NoteInput& n) { n.statement = QStringLiteral("  "); }, "EE5",
         "يجب  تحديد البيــان"},
        {"no currency, credit", NoteKind::Credit, [](NoteInput& n) { n.currency.clear(); }, "XE7",
         "يجب تحديد عملة كشف الحساب المراد التسوية فيه"},
        {"no currency, debit", NoteKind::Debit, [](NoteInput& n) { n.currency.clear(); }, "XE7",
         "يجب تحديد عملة كشف الحساب المراد التسوية فيه"},
        {"unknown currency", NoteKind::Debit, [](NoteInput& n) { n.currency = QStringLiteral("XXX"); }, "XE7",
         "هذه العملة غير موجودة"},
        {"not an amount", NoteKind::Debit, [](NoteInput& n) { n.amountText = QStringLiteral("1.2.3"); }, "EE4",
         "يجب  تحديد المبلغ القيمة"},
        {"another customer's account", NoteKind::Credit,
         [](NoteInput& n) { n.partyAccount = QStringLiteral("1201016"); }, "EE1", "هذا الرقم غير موجود"},
        {"a debit note to a cash box", NoteKind::Debit,
         [](NoteInput& n) {
             n.party = NoteParty::CashBox;
             n.partyNo = n.partyAccount = QStringLiteral("110101");
         },
         "EE1", "لا يوجد اشعار مدين للخزينة"},
    };
    // The messages differ by kind in places, which is why a case names the kind it is issued as;
    // the note is built afresh each time so that one spoiled field does not carry over.
    for (const Case& c : cases) {
        NoteInput n = customerNote(c.kind, "60");
        c.spoil(n);
        const auto r = issueNote(ctx, n);
        EXPECT_TRUE(r.refused()) << c.name;
        EXPECT_EQ(r.focus, QString::fromLatin1(c.focus)) << c.name;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
    }
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM agentmove) + (SELECT COUNT(*) FROM crdbtlist) + "
                    "(SELECT COUNT(*) FROM creditnotesn) + (SELECT COUNT(*) FROM debitnotesn) + "
                    "(SELECT COUNT(*) FROM traceop)"),
              0);
}

// The number, the ledger rows, the register row and the audit row stand or fall together. If the
// number were taken outside that unit, the failed attempt would burn it and the next note would be
// 2.
TEST_F(NotesTest, AFailureBeforeTheRegisterRowLeavesNothingAndTheNumberFree)
{
    {
        // The hook lives as long as this block. It has to be gone before the second issue below,
        // which passes through the same step.
        core::ScopedFaultHook hook([](const QString& step) {
            if (step == QLatin1String("crdbtlist"))
                throw std::runtime_error("register row refused");
        });
        EXPECT_THROW(issueNote(ctx, customerNote(NoteKind::Debit, "60")), std::runtime_error);
    }
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM agentmove) + (SELECT COUNT(*) FROM invmovement) + "
                    "(SELECT COUNT(*) FROM crdbtlist) + (SELECT COUNT(*) FROM debitnotesn) + "
                    "(SELECT COUNT(*) FROM traceop)"),
              0);
    EXPECT_EQ(issued(customerNote(NoteKind::Debit, "60")).number, 1);
}

// The four stations hand in the same typed number 000001, yet the notes are saved as 1 to 4: the
// number is settled while saving, and the document number follows it.
TEST_F(NotesTest, FourWorkstationsIssuingAtOnceTakeFourNumbers)
{
    const auto failures = vtest::atOnce(db->name(), 4, [](const core::Context& c, int) {
        core::Context local = c;
        local.settings.GenCashAcc = QStringLiteral("1101");
        const auto r = issueNote(local, customerNote(NoteKind::Debit, "10"));
        // A refusal is thrown so that it reaches the list of failures with its text; otherwise a
        // station that saved nothing would show up just as a missing number.
        if (!r.saved())
            throw std::runtime_error(r.message.toStdString());
    });
    for (const std::string& f : failures)
        EXPECT_EQ(f, "");
    EXPECT_EQ(rows("SELECT crddbtno FROM crdbtlist ORDER BY crddbtno"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(rows("SELECT DISTINCT Docno FROM agentmove ORDER BY Docno"),
              (QStringList{"000001", "000002", "000003", "000004"}));
}

// The invoice and the note share the customer, the number 000005 and the amount 60. What tells
// them apart is the type, 1 against 2, and the serial, so a search by number and amount would
// change the invoice too.
TEST_F(NotesTest, ModifyingAndCancellingADebitNoteLeaveAnInvoiceOfTheSameNumberAndAmountAlone)
{
    // Invoice 5 of 60 to customer 15, and debit note 5 of 60.
    exec("INSERT INTO invmovement (agencyid, GenAccno, XDate, Docno, Debit, Credit, optype, xcurr, amount, seqsn, "
         "officeid) VALUES ('15', '1201015', '2025-03-01', '000005', 60, 0, 1, 'LYD', 60, 900, 1)");
    takeNumbersBefore("debitnotesn", 5);
    const SavedNote s = issued(customerNote(NoteKind::Debit, "60"));
    ASSERT_EQ(s.number, 5);

    const LoadedNote note = loaded(NoteKind::Debit, 5);
    // The note to change is named by the loaded copy. The new input still carries 000001 as its
    // number, and note 5 is the one modified.
    EXPECT_TRUE(modifyNote(ctx, note, customerNote(NoteKind::Debit, "80")).saved());
    EXPECT_EQ(rows("SELECT optype, Debit, amount FROM invmovement ORDER BY sn"),
              (QStringList{"1|60.0000|60.0000", "2|80.0000|80.0000"}));
    // Loaded again because the copy taken above still shows 60 and would be refused as changed.
    EXPECT_TRUE(cancelled(ctx, loaded(NoteKind::Debit, 5)).saved());
    EXPECT_EQ(rows("SELECT optype, Debit, amount FROM invmovement ORDER BY sn"),
              (QStringList{"1|60.0000|60.0000", "2|0.0000|0.0000"}));
}

// Cancelling does not delete: the rows stay with zero amounts, the invoice row is marked VO and
// the register row is flagged. The flag is permanent for the forms, which may load the note but
// not write it.
TEST_F(NotesTest, CancellingAnUnsettledDebitNoteZeroesItsRowsAndMarksItsRegisterRowAndItIsNotModifiedAgain)
{
    takeNumbersBefore("debitnotesn", 9);
    issued(customerNote(NoteKind::Debit, "60"));
    const LoadedNote note = loaded(NoteKind::Debit, 9);
    EXPECT_EQ(note.amount, money::Amount::fromInt(60));
    EXPECT_TRUE(cancelled(ctx, note).saved());

    EXPECT_EQ(rows("SELECT Debit, Credit, xdebit, amount, grandtot FROM agentmove"),
              QStringList{"0.0000|0.0000|0.0000|0.0000|0.0000"});
    EXPECT_EQ(rows("SELECT Debit, Credit, amount, xstatus FROM invmovement"), QStringList{"0.0000|0.0000|0.0000|VO"});
    EXPECT_EQ(rows("SELECT amount, cancelled FROM crdbtlist"), QStringList{"0.0000|1"});
    EXPECT_EQ(rows("SELECT Operation, details, more1 FROM traceop WHERE Operation LIKE 'الغاء%'"),
              QStringList{"الغاء اشعار مدين|عملاء|000009"});

    // Loaded again for its print, but neither modified nor cancelled.
    const LoadedNote again = loaded(NoteKind::Debit, 9);
    EXPECT_TRUE(again.cancelled);
    // Each refusal of a cancelled note is the same error, whether the form
    // knew it was cancelled or finds it so under the lock.
    const auto refusedAsCancelled = [](const auto& r, const char* path) {
        EXPECT_EQ(r.template reasonAs<NoteRefusal>(), NoteRefusal::Cancelled) << path;
        EXPECT_EQ(r.severity, core::Severity::Error) << path;
        EXPECT_EQ(r.message, QStringLiteral("هذا الاشعار ملغي، ويمكن عرضه وطباعته فقط")) << path;
    };
    refusedAsCancelled(modifyNote(ctx, again, customerNote(NoteKind::Debit, "60")), "modified");
    // The form that loaded it before the cancellation is refused under the lock.
    refusedAsCancelled(modifyNote(ctx, note, customerNote(NoteKind::Debit, "60")), "modified, loaded before");
    // Called directly, without the helper that answers Yes, so the refusal has to come before any
    // question is asked.
    refusedAsCancelled(cancelNote(ctx, again), "cancelled");
    refusedAsCancelled(cancelled(ctx, note), "cancelled, loaded before");
    EXPECT_EQ(rows("SELECT Debit FROM agentmove"), QStringList{"0.0000"});
}

// The office of the operator does not limit which note he finds, and cancelling leaves the row
// with the office that issued it: GenOfficeID is still 1 after an operator of office 2 has
// cancelled.
TEST_F(NotesTest, ANoteSavedInOneBranchIsCancelledByAnOperatorOfAnother)
{
    issued(customerNote(NoteKind::Credit, "30"));
    core::Context other = ctx;
    other.officeId = 2;
    EXPECT_TRUE(cancelled(other, loaded(NoteKind::Credit, 1)).saved());
    EXPECT_EQ(rows("SELECT Credit, amount, GenOfficeID FROM agentmove"), QStringList{"0.0000|0.0000|1"});
    EXPECT_EQ(rows("SELECT Credit FROM invmovement"), QStringList{"0.0000"});
}

// A vendor's row shows the cancellation by the text VOID in its description, and the audit row
// names the vendors as the kind of party.
TEST_F(NotesTest, ACancelledVendorNoteKeepsItsLineAtZeroMarkedVoid)
{
    issued(vendorNote(NoteKind::Debit, "40"));
    EXPECT_TRUE(cancelled(ctx, loaded(NoteKind::Debit, 1)).saved());
    EXPECT_EQ(rows("SELECT Debit, Credit, xdebit, amount, Description FROM vendorstatment"),
              QStringList{"0.0000|0.0000|0.0000|0.0000|VOID"});
    EXPECT_EQ(rows("SELECT amount, cancelled FROM crdbtlist"), QStringList{"0.0000|1"});
    EXPECT_EQ(rows("SELECT Operation, details FROM traceop WHERE Operation LIKE 'الغاء%'"),
              QStringList{"الغاء اشعار مدين|مزودين"});
}

// Settled means that the ledger row is marked as applied and carries the number of its settlement.
// The refusal repeats that number, 44 or 8, so the clerk knows which settlement to undo.
TEST_F(NotesTest, ASettledNoteIsNotModifiedAndTheRefusalNamesTheSettlement)
{
    issued(customerNote(NoteKind::Credit, "30"));
    exec("UPDATE agentmove SET applyx = 1, compromise = '44'");
    const auto r = modifyNote(ctx, loaded(NoteKind::Credit, 1), customerNote(NoteKind::Credit, "50"));
    EXPECT_EQ(r.reasonAs<NoteRefusal>(), NoteRefusal::Settled);
    EXPECT_TRUE(r.message.contains(QStringLiteral("44")));
    EXPECT_EQ(rows("SELECT Credit FROM agentmove"), QStringList{"30.0000"});
    EXPECT_EQ(rows("SELECT amount FROM crdbtlist"), QStringList{"30.0000"});

    // A vendor note settled is neither modified nor cancelled.
    issued(vendorNote(NoteKind::Credit, "20"));
    exec("UPDATE vendorstatment SET applied = 1, compromise = '8'");
    // Number 2, because customer and vendor credit notes are numbered in one series. Its 20 USD
    // are the 97.0000 checked below.
    const LoadedNote vendor = loaded(NoteKind::Credit, 2);
    EXPECT_EQ(modifyNote(ctx, vendor, vendorNote(NoteKind::Credit, "25")).reasonAs<NoteRefusal>(),
              NoteRefusal::Settled);
    const auto c = cancelled(ctx, vendor);
    EXPECT_EQ(c.reasonAs<NoteRefusal>(), NoteRefusal::Settled);
    EXPECT_TRUE(c.message.contains(QStringLiteral("8")));
    EXPECT_EQ(rows("SELECT Credit, compromise FROM vendorstatment"), QStringList{"97.0000|8"});
    EXPECT_EQ(rows("SELECT cancelled FROM crdbtlist ORDER BY sn"), (QStringList{"0", "0"}));
}

// Unlike a vendor's note, a settled customer note can be cancelled. The settlement is released on
// both rows, otherwise the service row would stay marked as paid by a note worth nothing; its
// debit of 30 itself is kept.
TEST_F(NotesTest, CancellingASettledCustomerNoteReleasesItsSettlementFirst)
{
    issued(customerNote(NoteKind::Credit, "30"));
    // A service row of the same customer settled with the note.
    exec("INSERT INTO agentmove (agentid, GenAccno, Docno, srvcode, Debit, GenOfficeID, applyx, compromise) "
         "VALUES (15, '1201015', 'T1', 1, 30, 1, 1, '44')");
    exec("UPDATE agentmove SET applyx = 1, compromise = '44' WHERE srvcode = 14");
    EXPECT_TRUE(cancelled(ctx, loaded(NoteKind::Credit, 1)).saved());
    EXPECT_EQ(rows("SELECT srvcode, Debit, Credit, applyx, compromise FROM agentmove ORDER BY sn"),
              (QStringList{"14|0.0000|0.0000|0|0", "1|30.0000|0.0000|0|0"}));
    EXPECT_EQ(rows("SELECT details FROM traceop WHERE Operation = 'الغاء تسوية'"),
              QStringList{"بسبب الغاء اشعار دائن"});
}

// Two notes of one customer settled together, cancelled at once on two
// workstations: each cancel releases the settlement (both rows) and zeroes
// its own row. Taking its own row along the serial's index before the
// settlement's rows by their keys, each held the row the other waited for.
TEST_F(NotesTest, TwoNotesOfOneSettlementCancelledAtOnceAreBothCancelledWithoutARetry)
{
    // Whether the two cancellations meet at the critical moment depends on timing, so the race is
    // run sixteen times, eight of them at REPEATABLE READ.
    for (int round = 0; round < 16; ++round) {
        // Every other round at REPEATABLE READ (a server that logs by statement).
        const bool repeatableRead = round % 2 == 1;
        db->reset();
        issued(customerNote(NoteKind::Credit, "30"));
        issued(customerNote(NoteKind::Debit, "30"));
        exec("UPDATE agentmove SET applyx = 1, compromise = '44'");
        const LoadedNote notes[2] = {loaded(NoteKind::Credit, 1), loaded(NoteKind::Debit, 1)};
        // A deadlock that the database layer repeats would still end in two saved notes. Comparing
        // the retry count before and after is what brings it to light, and the difference is taken
        // because earlier work may have raised the counter.
        const long long retriedBefore = vdb::retryCount();
        QString outcomes[2];
        const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int station) {
            // Set for the session of this station's own connection, before the cancellation
            // begins.
            if (repeatableRead)
                c.company().execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
            const auto r = cancelled(c, notes[station]);
            // Each station writes to its own slot, so the two threads need no lock here; the slots
            // are read after both have finished.
            outcomes[station] = r.saved() ? QStringLiteral("saved") : r.message;
        });
        for (const std::string& f : failures)
            ASSERT_EQ(f, "") << "round " << round;
        EXPECT_EQ(outcomes[0], QStringLiteral("saved")) << "round " << round;
        EXPECT_EQ(outcomes[1], QStringLiteral("saved")) << "round " << round;
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0) << "round " << round;
        EXPECT_EQ(rows("SELECT srvcode, Debit, Credit, applyx, compromise FROM agentmove ORDER BY sn"),
                  (QStringList{"14|0.0000|0.0000|0|0", "15|0.0000|0.0000|0|0"}))
            << "round " << round;
        EXPECT_EQ(rows("SELECT cancelled FROM crdbtlist ORDER BY sn"), (QStringList{"1", "1"})) << "round " << round;
        EXPECT_EQ(count("SELECT COUNT(*) FROM invmovement WHERE Debit <> 0 OR Credit <> 0"), 0) << "round " << round;
        // The first bad round is enough: the remaining ones would bury its message under repeats.
        if (HasFailure())
            break;
    }
}

// Saving a form without edits must not turn the amounts, the rate or the status into other values,
// for a local customer note and for a vendor note in dollars alike. The audit row is still
// written, since the clerk did save.
TEST_F(NotesTest, AModificationWithNothingChangedChangesNoRowAndWritesItsAuditRow)
{
    for (const NoteInput& n : {customerNote(NoteKind::Credit, "75.5"), vendorNote(NoteKind::Credit, "12.5")}) {
        db->reset();
        issued(n);
        // Folds the four tables into one row of text, so that a single comparison covers them. A
        // table without rows gives null for its column. The audit table is left out because it is
        // expected to grow.
        const QString snapshot = QStringLiteral(
            "SELECT (SELECT GROUP_CONCAT(CONCAT_WS('|', agentid, GenAccno, XDate, Docno, Debit, Credit, xdebit, "
            "xcredit, amount, grandtot, Status, paxname, xcurr, xrate, seqsn)) FROM agentmove), "
            "(SELECT GROUP_CONCAT(CONCAT_WS('|', agencyid, Docno, Debit, Credit, amount, xcurr, description, paxname, "
            "seqsn)) FROM invmovement), "
            "(SELECT GROUP_CONCAT(CONCAT_WS('|', vendorid, Docno, Debit, Credit, xcredit, amount, xcurr, status, "
            "Description, seqsn)) FROM vendorstatment), "
            "(SELECT GROUP_CONCAT(CONCAT_WS('|', crddbtno, XDate, agentid, amount, xcurr, description, GLAccno, seqsn)) "
            "FROM crdbtlist)");
        const QStringList before = rows(snapshot);
        const auto r = modifyNote(ctx, loaded(NoteKind::Credit, 1), n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(snapshot), before);
        // The save's row is "اشعار دائن" with the bare number; the modification's names the party kind.
        EXPECT_EQ(count("SELECT COUNT(*) FROM traceop WHERE details LIKE '% - 000001'"), 1);
    }
}

// Changing the customer, the amount and the currency together shows whether a row was left behind:
// 75.5 LYD of customer 15 becomes 20 USD of customer 16, which is 97.0000 locally and -20 in the
// signed amounts, in both ledgers and in the register.
TEST_F(NotesTest, EveryRowOfAModifiedNoteTakesTheNewPartyAmountAndCurrency)
{
    issued(customerNote(NoteKind::Credit, "75.5"));
    NoteInput now = customerNote(NoteKind::Credit, "20", "USD");
    now.partyNo = QStringLiteral("16");
    now.partyName = QStringLiteral("شركة النور");
    now.partyAccount = QStringLiteral("1201016");
    ASSERT_TRUE(modifyNote(ctx, loaded(NoteKind::Credit, 1), now).saved());
    EXPECT_EQ(rows("SELECT agentid, GenAccno, Credit, xcredit, amount, grandtot, xcurr, xrate FROM agentmove"),
              QStringList{"16|1201016|97.0000|20.0000|-20.0000|-20.0000|USD|4.850000"});
    EXPECT_EQ(rows("SELECT agencyid, GenAccno, Credit, amount, xcurr, xrate FROM invmovement"),
              QStringList{"16|1201016|97.0000|-20.0000|USD|4.850000"});
    EXPECT_EQ(rows("SELECT agentid, GLAccno, amount, xcurr FROM crdbtlist"), QStringList{"16|1201016|20.0000|USD"});

    issued(vendorNote(NoteKind::Debit, "40", "USD"));
    // The debit series starts at 1 although a credit note 1 already exists, so the kind is part of
    // what finds a note.
    ASSERT_TRUE(modifyNote(ctx, loaded(NoteKind::Debit, 1), vendorNote(NoteKind::Debit, "30", "LYD")).saved());
    EXPECT_EQ(rows("SELECT Debit, xdebit, amount, xcurr FROM vendorstatment"),
              QStringList{"30.0000|30.0000|-30.0000|LYD"});
    EXPECT_EQ(rows("SELECT amount, xcurr FROM crdbtlist WHERE xtype = 'Debit'"), QStringList{"30.0000|LYD"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM traceop WHERE Operation = 'تعديل اشعار مدين ' AND details LIKE 'مزودين%'"), 1);
}

// Two clerks opened credit note 3 of customer 15; one gave it to customer
// 16. What the other then saves or cancels from his form, which still
// shows customer 15, is refused saying so, and nothing is written: a
// modification from that form put the note back on 15 over the other's
// change, or (a note from before serials, found by its party) found no
// rows and said they were gone; a cancel cancelled a note its clerk had
// not seen.
TEST_F(NotesTest, AFormLoadedBeforeAnotherClerkGaveTheNoteAnotherCustomerIsNotSavedOver)
{
    struct Case {
        const char* name;
        std::function<void()> issue;
    };
    // Both cases leave credit note 3 of customer 15 for 25. The first goes through issueNote and
    // gets a serial; the second is written straight into the tables without one, so its rows can
    // be found just by number, party and side.
    const Case cases[] = {
        {"a note with its serial",
         [] {
             NoteInput n = customerNote(NoteKind::Credit, "25");
             n.number = QStringLiteral("000003");
             takeNumbersBefore("creditnotesn", 3);
             issued(n);
         }},
        {"a note from before serials",
         [] {
             exec("INSERT INTO crdbtlist (crddbtno, XDate, agentid, amount, xtype, description, acctype, GLAccno, "
                  "xcurr) VALUES (3, '2025-03-01', 15, 25, 'Credit', 'قديم', 1, '1201015', 'LYD')");
             exec("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, srvcode, Debit, Credit, amount, GenOfficeID) "
                  "VALUES (15, '1201015', '2025-03-01', '000003', 14, 0, 25, -25, 1)");
             exec("INSERT INTO invmovement (agencyid, XDate, Docno, optype, Debit, Credit, amount, officeid) "
                  "VALUES ('15', '2025-03-01', '000003', 14, 0, 25, -25, 1)");
         }},
    };
    NoteInput toNour = customerNote(NoteKind::Credit, "25");
    toNour.number = QStringLiteral("000003");
    toNour.partyNo = QStringLiteral("16");
    toNour.partyName = QStringLiteral("شركة النور");
    toNour.partyAccount = QStringLiteral("1201016");
    NoteInput more = customerNote(NoteKind::Credit, "50");
    more.number = QStringLiteral("000003");
    // Each line begins with the name of its table, so rows of different tables with the same
    // figures cannot be mistaken for each other in the comparison.
    const QString books = QStringLiteral(
        "SELECT CONCAT_WS('|', 'agentmove', agentid, Credit, seqsn) FROM agentmove UNION ALL "
        "SELECT CONCAT_WS('|', 'invmovement', agencyid, Credit, seqsn) FROM invmovement UNION ALL "
        "SELECT CONCAT_WS('|', 'crdbtlist', agentid, amount, cancelled, seqsn) FROM crdbtlist");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->reset();
        c.issue();
        // Loaded before the move and kept; the next line loads its own copy, as the other clerk's
        // form would have.
        const LoadedNote stale = loaded(NoteKind::Credit, 3);
        const auto moved = modifyNote(ctx, loaded(NoteKind::Credit, 3), toNour);
        ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
        const QStringList before = rows(books);
        // The answer must be Changed also for the note without a serial, so the party in the
        // register has to be compared before the ledger rows are searched for under customer 15.
        const auto m = modifyNote(ctx, stale, more);
        EXPECT_EQ(m.reasonAs<NoteRefusal>(), NoteRefusal::Changed) << m.message.toStdString();
        EXPECT_TRUE(m.message.contains(QStringLiteral("لم يتم حفظ التعديل"))) << m.message.toStdString();
        const auto x = cancelled(ctx, stale);
        EXPECT_EQ(x.reasonAs<NoteRefusal>(), NoteRefusal::Changed) << x.message.toStdString();
        EXPECT_TRUE(x.message.contains(QStringLiteral("لم يتم الغاء الاشعار"))) << x.message.toStdString();
        EXPECT_EQ(rows(books), before);
        // Loaded again, the note is changed from customer 16's.
        ASSERT_TRUE(modifyNote(ctx, loaded(NoteKind::Credit, 3), toNour).saved());
    }
}

// Two clerks opened credit note 1 of customer 15 (and debit note 1 of
// vendor 7); one changed its amount, its date, its statement or its
// currency. The other's modification from his form, which still shows
// the note as it was, wrote his form's values back over that change; now
// it is refused saying the note was changed since it was shown, and so is
// his cancel, with nothing written.
TEST_F(NotesTest, AFormLoadedBeforeAnotherClerkChangedTheNoteIsNotSavedOverTheChange)
{
    struct Case {
        const char* name;
        std::function<void(NoteInput&)> change;
    };
    // The currency case switches to the other one, because the customer's note starts in LYD and
    // the vendor's in USD.
    const Case cases[] = {
        {"its amount", [](NoteInput& n) { n.amountText = QStringLiteral("30"); }},
        {"its date", [](NoteInput& n) { n.date = March1.addDays(-1); }},
        {"its statement", [](NoteInput& n) { n.statement = QStringLiteral("خصم متفق عليه"); }},
        {"its currency", [](NoteInput& n) { n.currency = n.currency == "LYD" ? QStringLiteral("USD") : QStringLiteral("LYD"); }},
    };
    const QString books = QStringLiteral(
        "SELECT CONCAT_WS('|', 'agentmove', agentid, XDate, Credit, xcurr, seqsn) FROM agentmove UNION ALL "
        "SELECT CONCAT_WS('|', 'vendorstatment', vendorid, XDate, Debit, xcurr, Description, seqsn) FROM vendorstatment "
        "UNION ALL SELECT CONCAT_WS('|', 'crdbtlist', agentid, XDate, amount, xcurr, description, cancelled, seqsn) "
        "FROM crdbtlist");
    for (const NoteKind kind : {NoteKind::Credit, NoteKind::Debit}) {
        const NoteInput note = kind == NoteKind::Credit ? customerNote(kind, "25") : vendorNote(kind, "25");
        db->reset();
        issued(note);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == NoteKind::Credit ? " of a customer's" : " of a vendor's"));
            // The note is not reset between the cases: the old copy shows what the previous case
            // left, while the new input is built from the original note. The date case, for
            // instance, starts from an amount of 30 and saves 25 with the date of the day before.
            const LoadedNote stale = loaded(kind, 1);
            NoteInput changed = note;
            c.change(changed);
            const auto done = modifyNote(ctx, loaded(kind, 1), changed);
            ASSERT_TRUE(done.saved()) << done.message.toStdString();
            const QStringList before = rows(books);
            NoteInput late = note;
            // The late amount, 26, is found in no other save here, so if the refused modification
            // wrote anything the comparison of the books would show it.
            late.amountText = QStringLiteral("26");
            const auto m = modifyNote(ctx, stale, late);
            EXPECT_EQ(m.reasonAs<NoteRefusal>(), NoteRefusal::Changed) << m.message.toStdString();
            EXPECT_TRUE(m.message.startsWith(QStringLiteral("تم تعديل هذا الاشعار من مستخدم آخر بعد عرضه")))
                << m.message.toStdString();
            const auto x = cancelled(ctx, stale);
            EXPECT_EQ(x.reasonAs<NoteRefusal>(), NoteRefusal::Changed) << x.message.toStdString();
            EXPECT_EQ(rows(books), before);
            // What the form that saved holds back is the note as it stands:
            // a second change from it is saved.
            NoteInput second = changed;
            second.statement = QStringLiteral("تسوية نهاية الشهر");
            // Uses the copy returned by the modification instead of loading again. It must match
            // the stored note in amount, date, statement and currency, or the clerk would be
            // refused over his own change.
            const auto again = modifyNote(ctx, done.numbers, second);
            ASSERT_TRUE(again.saved()) << again.message.toStdString();
        }
    }
}

// A customer note needs its row in both ledgers. With the invoice row gone the other ledger is
// still complete, but changing it alone would set the two apart, so both calls are refused and the
// 30 stays.
TEST_F(NotesTest, ANoteWhoseRowsAreGoneIsRefusedWithNothingWritten)
{
    issued(customerNote(NoteKind::Credit, "30"));
    const LoadedNote note = loaded(NoteKind::Credit, 1);
    exec("DELETE FROM invmovement");
    const auto m = modifyNote(ctx, note, customerNote(NoteKind::Credit, "50"));
    EXPECT_EQ(m.reasonAs<NoteRefusal>(), NoteRefusal::RowsMissing);
    EXPECT_EQ(cancelled(ctx, note).reasonAs<NoteRefusal>(), NoteRefusal::RowsMissing);
    EXPECT_EQ(rows("SELECT Credit FROM agentmove"), QStringList{"30.0000"});
    EXPECT_EQ(rows("SELECT amount, cancelled FROM crdbtlist"), QStringList{"30.0000|0"});
}

// The two notes share number, customer, date and amount. The side decides: 14 against 15 in the
// customer's ledger, 14 against 2 in the table by invoices. The rows belong to office 3 and the
// operator to office 1, so the office plays no part in the search.
TEST_F(NotesTest, ANoteWrittenBeforeSerialsIsFoundByItsNumberPartyAndSide)
{
    // Credit note 3 of 25 as the rows were written before notes carried a
    // serial; beside it, debit note 3 of the same customer.
    exec("INSERT INTO crdbtlist (crddbtno, XDate, agentid, amount, xtype, description, acctype, GLAccno, xcurr) "
         "VALUES (3, '2025-02-01', 15, 25, 'Credit', 'قديم', 1, '1201015', 'LYD')");
    exec("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, srvcode, Debit, Credit, amount, GenOfficeID) "
         "VALUES (15, '1201015', '2025-02-01', '000003', 14, 0, 25, -25, 3), "
         "(15, '1201015', '2025-02-01', '000003', 15, 25, 0, 25, 3)");
    exec("INSERT INTO invmovement (agencyid, XDate, Docno, optype, Debit, Credit, amount, officeid) "
         "VALUES ('15', '2025-02-01', '000003', 14, 0, 25, -25, 3), ('15', '2025-02-01', '000003', 2, 25, 0, 25, 3)");
    NoteInput now = customerNote(NoteKind::Credit, "35");
    now.number = QStringLiteral("000003");
    ASSERT_TRUE(modifyNote(ctx, loaded(NoteKind::Credit, 3), now).saved());
    EXPECT_EQ(rows("SELECT srvcode, Debit, Credit FROM agentmove ORDER BY sn"),
              (QStringList{"14|0.0000|35.0000", "15|25.0000|0.0000"}));
    EXPECT_EQ(rows("SELECT optype, Debit, Credit FROM invmovement ORDER BY sn"),
              (QStringList{"14|0.0000|35.0000", "2|25.0000|0.0000"}));
    // The modification moved the note to another date and amount, and it must still be found
    // afterwards.
    EXPECT_TRUE(cancelled(ctx, loaded(NoteKind::Credit, 3)).saved());
    EXPECT_EQ(rows("SELECT srvcode, Debit, Credit FROM agentmove ORDER BY sn"),
              (QStringList{"14|0.0000|0.0000", "15|25.0000|0.0000"}));
    EXPECT_EQ(rows("SELECT optype, Debit, Credit FROM invmovement ORDER BY sn"),
              (QStringList{"14|0.0000|0.0000", "2|25.0000|0.0000"}));
}

// Two rows from before serials that could each be credit note 3 of 15:
// the one of the note's date is the note's; where both are of its date, the
// note's row is not certain and nothing is touched.
TEST_F(NotesTest, OfTwoRowsFromBeforeSerialsANoteTakesTheOneOfItsDateOrNone)
{
    // The register row is of 1 February, and that date is what chooses between the ledger rows
    // below.
    exec("INSERT INTO crdbtlist (crddbtno, XDate, agentid, amount, xtype, description, acctype, GLAccno, xcurr) "
         "VALUES (3, '2025-02-01', 15, 25, 'Credit', 'قديم', 1, '1201015', 'LYD')");
    // Written first: a row of the same number, party and side of an
    // earlier day.
    exec("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, srvcode, Debit, Credit, amount, GenOfficeID) "
         "VALUES (15, '1201015', '2025-01-05', '000003', 14, 0, 40, -40, 3), "
         "(15, '1201015', '2025-02-01', '000003', 14, 0, 25, -25, 3)");
    exec("INSERT INTO invmovement (agencyid, XDate, Docno, optype, Debit, Credit, amount, officeid) "
         "VALUES ('15', '2025-01-05', '000003', 14, 0, 40, -40, 3), ('15', '2025-02-01', '000003', 14, 0, 25, -25, 3)");
    NoteInput now = customerNote(NoteKind::Credit, "35");
    now.number = QStringLiteral("000003");
    // Keeps the register on 1 February instead of the helper's 1 March, so that after the updates
    // below both ledger rows match the note's date.
    now.date = QDate(2025, 2, 1);
    const auto modified = modifyNote(ctx, loaded(NoteKind::Credit, 3), now);
    ASSERT_TRUE(modified.saved()) << modified.message.toStdString();
    EXPECT_EQ(rows("SELECT XDate, Credit FROM agentmove ORDER BY sn"),
              (QStringList{"2025-01-05|40.0000", "2025-02-01|35.0000"}));
    EXPECT_EQ(rows("SELECT XDate, Credit FROM invmovement ORDER BY sn"),
              (QStringList{"2025-01-05|40.0000", "2025-02-01|35.0000"}));

    // Both of the note's date: refused, the modification and the
    // cancellation alike, with nothing written.
    exec("UPDATE agentmove SET XDate = '2025-02-01'");
    exec("UPDATE invmovement SET XDate = '2025-02-01'");
    // The row keys are part of the text, so an amount that moved from one of the two rows to the
    // other would be noticed.
    const QStringList before = rows("SELECT CONCAT_WS('|', sn, Debit, Credit, amount) FROM agentmove ORDER BY sn") +
                               rows("SELECT CONCAT_WS('|', sn, Debit, Credit, amount) FROM invmovement ORDER BY sn") +
                               rows("SELECT CONCAT_WS('|', amount, cancelled) FROM crdbtlist");
    const QString refusal =
        QStringLiteral("يوجد في كشوف الحسابات اكثر من قيد قديم يطابق الاشعار رقم 000003 ولا يمكن تحديد قيده، ولم يتم اي تغيير");
    now.amountText = QStringLiteral("50");
    const auto twice = modifyNote(ctx, loaded(NoteKind::Credit, 3), now);
    EXPECT_EQ(twice.reasonAs<NoteRefusal>(), NoteRefusal::RowsAmbiguous);
    EXPECT_EQ(twice.message, refusal);
    const auto cancel = cancelled(ctx, loaded(NoteKind::Credit, 3));
    EXPECT_EQ(cancel.reasonAs<NoteRefusal>(), NoteRefusal::RowsAmbiguous);
    EXPECT_EQ(rows("SELECT CONCAT_WS('|', sn, Debit, Credit, amount) FROM agentmove ORDER BY sn") +
                  rows("SELECT CONCAT_WS('|', sn, Debit, Credit, amount) FROM invmovement ORDER BY sn") +
                  rows("SELECT CONCAT_WS('|', amount, cancelled) FROM crdbtlist"),
              before);
}

// Both notes are number 5 on the same day, so the number alone would not separate them; the filter
// by type must.
TEST_F(NotesTest, TheRegisterListsTheNotesOfItsFiltersAndCountsThem)
{
    takeNumbersBefore("debitnotesn", 5);
    takeNumbersBefore("creditnotesn", 5);
    issued(customerNote(NoteKind::Credit, "10"));
    issued(customerNote(NoteKind::Debit, "20"));

    // Credit note 5 and debit note 5 of 01/03: the debit notes are one.
    RegisterFilter f;
    // Both ends of the period count, so one day given twice covers that day.
    f.from = f.to = March1;
    f.types = NoteTypes::Debit;
    QList<RegisterLine> lines = registerLines(ctx, f);
    // Has to stop the test on failure, because the lines after it read the first element.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].number, 5);
    EXPECT_EQ(lines[0].type, QStringLiteral("Debit"));
    EXPECT_EQ(lines[0].accountName, QStringLiteral("شركة الواحة"));
    EXPECT_EQ(foundMessage(lines.size()), QStringLiteral("تم العثور على عدد 1 عملية "));
    f.types = NoteTypes::All;
    EXPECT_EQ(registerLines(ctx, f).size(), 2);

    // Becomes debit note 6. With no party in the filter the customer's and the vendor's notes are
    // listed together, hence 2.
    issued(vendorNote(NoteKind::Debit, "30"));
    f.types = NoteTypes::Debit;
    EXPECT_EQ(registerLines(ctx, f).size(), 2);
    // The customer's debit notes only.
    f.party = RegisterParty{NoteParty::Customer, QStringLiteral("15")};
    lines = registerLines(ctx, f);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].party, 15);
    // The vendor's, by its code (7 is no customer's number).
    f.party = RegisterParty{NoteParty::Vendor, QStringLiteral("7")};
    lines = registerLines(ctx, f);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].accountName, QStringLiteral("الافريقية"));
    // The same 7 is looked up in the table of the party's kind: it names a vendor, and as a
    // customer it gives an empty name instead of an error.
    EXPECT_EQ(partyName(ctx, NoteParty::Vendor, QStringLiteral("7")), QStringLiteral("الافريقية"));
    EXPECT_EQ(partyName(ctx, NoteParty::Customer, QStringLiteral("7")), QString());

    // The party and the type are opened up again, so the empty list that follows is due to the
    // date alone.
    f.party.reset();
    f.types = NoteTypes::All;
    f.from = f.to = March1.addDays(1);
    EXPECT_TRUE(registerLines(ctx, f).isEmpty());
}

// An amount of 0 is accepted when modifying and is not a cancellation: the row shows VO, but the
// note can still be changed, and 45 brings it back to NW. A cancelled note would refuse the second
// step.
TEST_F(NotesTest, ACustomerDebitNoteBroughtToNothingIsShownVoidAndLiveAgainWithAnAmount)
{
    issued(customerNote(NoteKind::Debit, "60"));
    const char* const steps[][2] = {{"0", "VO|0.0000"}, {"45", "NW|45.0000"}};
    for (const auto& step : steps) {
        ASSERT_TRUE(modifyNote(ctx, loaded(NoteKind::Debit, 1), customerNote(NoteKind::Debit, step[0])).saved());
        EXPECT_EQ(rows("SELECT Status, Debit FROM agentmove"), QStringList{QString::fromUtf8(step[1])}) << step[0];
    }
}

} // namespace
