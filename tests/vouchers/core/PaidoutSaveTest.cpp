// The save of a payment voucher without a window: a customer's payment row
// by row, a vendor's and a custody's, the four currency cases for each kind
// of payee, the refusals (a missing rate, no payment right on the box, the
// check chain), the date rule, a failure at any row leaving nothing, and two
// workstations paying from one box at once.
#include "vouchers/core/PaidoutSave.h"
#include "ledger/core/OpeningBalances.h"
#include "platform/db/ToldError.h"
#include "platform/clock/Clock.h"
#include "shell/core/FaultHook.h"
#include "support/CommitHook.h"
#include "support/CoreContext.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

#include <functional>
#include <mutex>

using money::Amount;
using money::Rate;
using namespace vouchers;

namespace {

// Parses at the largest number of places the money code allows and dereferences the result without
// testing it, so the text must be a valid number. It is meant for the literals of these tests, not
// for input that may fail to parse.
Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }
Rate r(const char* text) { return *Rate::parse(QString::fromLatin1(text)); }

// The one day the tests live on. SetUp puts the clock on it and customer250 is dated with it, so a
// payment left unchanged gives the same date whether the save takes the voucher's own or the
// server's.
const QDate March10(2025, 3, 10);

// The tests share one database and one context, filled once in SetUpTestSuite; SetUp goes back to
// the kept rows before each test. Most tests take a payment that would be saved as it stands,
// change what they are about, save it, and read the tables back as text with the columns joined by
// a bar.
class PaidoutSaveTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pay"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1201012')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (5, 'الليبية', '2101005')"));
        // 1140001 is the custody of the tests and 3101001 an ordinary account. The customer's and
        // the vendor's ledgers are the accounts named in their own rows above, and helpers below
        // repeat those numbers, so a change here has to be made there too.
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('1201012', 'شركة النخيل', 6), ('2101005', 'الليبية', 6), ('3101001', 'مصروفات', 6), "
                            "('1140001', 'عهدة سالم', 6)"));
        // 1140001 begins with this code and 3101001 does not. The custody test pays both and
        // expects a petty cash record for the first alone.
        ctx.settings.GenPettyCashCode = QStringLiteral("114");
        // The rows above have to be in before this call, because the reset in SetUp returns to
        // what is kept here. A row added after it would not be there for the later tests.
        db->keepRows();
    }

    // Some tests also call this themselves inside a loop, to start each case from empty voucher
    // tables and numbering that begins at one.
    void SetUp() override
    {
        // Ten in the morning UTC is March 10 in any zone from ten hours behind to thirteen ahead,
        // so the expected dates do not depend on the machine's zone.
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
    }
    // The override belongs to the process and not to the fixture, so it would go on into whatever
    // test runs next if it were left.
    void TearDown() override { vclock::clearOverride(); }

    // 250 LYD from box 110101 to customer 12, in cash.
    static NewPayment customer250()
    {
        // A payment that passes the whole check chain as it stands. The refusal tests rely on
        // this: with one thing changed, the refusal can come from that change alone. A new check
        // in the save may need a new field filled here.
        NewPayment n;
        n.kind = PartyKind::Customer;
        // Must not be blank, though it does not decide the number saved: with voucher 8 already in
        // the box this same payment becomes 9.
        n.proposedNo = QStringLiteral("000001");
        n.date = March10;
        n.cashAccount = QStringLiteral("110101");
        // With both currencies the same, the save accepts no rate but one and no equivalent that
        // differs from the amount. A test that changes one of these fields has to keep the others
        // in step or it meets that refusal first.
        n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
        n.partyCode = QStringLiteral("12");
        n.partyName = QStringLiteral("شركة النخيل");
        n.partyAccount = QStringLiteral("1201012");
        n.payee = QStringLiteral("سالم");
        // Checked on its own: clearing this text is refused even while the amount below still
        // holds 250. Tests that mean a bad amount therefore change both.
        n.amountText = QStringLiteral("250.000");
        n.amount = n.equivalent = a("250");
        n.rate = Rate::one();
        // Type 0 asks for neither bank nor cheque number, which is why both are left empty here;
        // type 1 asks for both.
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("دفعة على الحساب");
        return n;
    }
    // The same payment turned to a vendor or another account. It is not for customers: it would
    // give the ledger account as the party code, and the save refuses a customer code it cannot
    // find.
    static NewPayment to(PartyKind kind, const char* account, const char* amount)
    {
        NewPayment n = customer250();
        n.kind = kind;
        n.partyAccount = QString::fromLatin1(account);
        // A vendor is known by the code 5 and its ledger 2101005 is kept apart, while another
        // account has no code but its own number. The tests see the difference in the toacc and
        // glaccno columns of the payment row.
        n.partyCode = kind == PartyKind::Vendor ? QStringLiteral("5") : n.partyAccount;
        n.partyName = QStringLiteral("جهة");
        n.amount = n.equivalent = a(amount);
        n.amountText = QString::fromLatin1(amount);
        return n;
    }

    // The table name goes into the statement as it is, so it must be a literal of these tests.
    // COUNT gives one row even for an empty table, so a zero here means no rows.
    static int count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt();
    }
    // Looks at the tables of all three kinds of payee, so a row written for the wrong kind is
    // found as well. It holds only where the test put no rows of its own into these tables. The
    // checks do not stop at the first failure, so each table left with rows is named.
    static void expectNothingWritten(const char* why)
    {
        for (const char* t : {"paidout", "details", "agentmove", "vendorstatment", "invmovement", "pettydetails",
                              "petty", "traceop"})
            EXPECT_EQ(count(t), 0) << why << " " << t;
    }
};

// Follows one customer payment through each table it reaches. The seqsn of 1 in the ledger,
// movement, payment and journal rows is what ties them together; the later tests use it to pick
// out one voucher among several.
TEST_F(PaidoutSaveTest, ACustomerPaymentWritesItsRowsUnderTheNextNumberOfTheBox)
{
    // The branch's box has paid up to voucher 8.
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES (8, 1, 'LYD', '110101', 'NW')"));
    // The payment proposes 000001, but the box stands at 8, so the save draws 9 and builds the
    // document number from the box account, a dash and the number filled to six digits:
    // 110101-000009.
    const PaymentResult res = savePayment(ctx, customer250());
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(res.numbers.returnNo, 9);
    EXPECT_EQ(res.numbers.docno, "110101-000009");
    EXPECT_FALSE(res.numbers.custody);

    // The amount stays positive while grandtot carries the sign, -250 for money paid out. The
    // statement and the payee's name are joined in paxname, and srvcode 5 marks the row as a
    // payment.
    EXPECT_EQ(rows("SELECT agentid, GenAccno, Docno, Orderno, Debit, Credit, Remarks, Status, paxname, routex, "
                   "airlineid, srvcode, xcurr, xrate, amount, grandtot, xdebit, xcredit, seqsn FROM agentmove"),
              QStringList{"12|1201012|110101-000009||250.0000|0.0000|0|NW|دفعة على الحساب سالم|نقدا  ||5|LYD|"
                          "1.000000|250.0000|-250.0000|250.0000|0.0000|1"});
    EXPECT_EQ(rows("SELECT agencyid, GenAccno, Docno, Debit, Credit, Remarks, OpID, Status, paxname, description, "
                   "optype, xcurr, xrate, amount, seqsn FROM invmovement"),
              QStringList{"12|1201012|110101-000009|250.0000|0.0000|دفعة على الحساب|0001|1|سالم| صرف نقدية ايصال "
                          "000009|2|LYD|1.000000|250.0000|1"});
    // Asked for by number because the row of voucher 8 is in the table too. The number is kept in
    // returnno while docno stays 0; toacc has the customer's code and glaccno his ledger. The 1 in
    // invoce_no is the journal entry's number within the month.
    EXPECT_EQ(rows("SELECT returnno, xdate, docno, name, description, xmoney, PType, bank, chequeno, fracc, toacc, "
                   "opid, compid, officeid, usersign, cvstatus, invoce_no, status, glaccno, xcurr, xrate, amount, "
                   "toxcurr, seqsn, xstatus, CasaClosed FROM paidout WHERE returnno = 9"),
              QStringList{"9|2025-03-10|0|سالم|دفعة على الحساب|250.0000|0|||110101|12|0|35|1|AH|0|1|CLN|1201012|LYD|"
                          "1.000000|250.0000|LYD|1|NW|0"});
    // The larger debit comes first, so the customer's ledger, debited 250, stands before the box,
    // credited 250. Both lines share the entry number and the document number, and each repeats
    // the amount in its own currency columns.
    EXPECT_EQ(rows("SELECT EntityNo, Mon, Yr, AccNo, madeen, daeen, xmadeen, xdaeen, xcurr, xrate, amount, docno, "
                   "srvcode, costcenter, description, moredesc, glxcurr, seqsn FROM details ORDER BY madeen DESC"),
              (QStringList{"1|03|2025|1201012|250.0000|0.0000|250.0000|0.0000|LYD|1.000000|250.0000|110101-000009|5|1|"
                           "دفعة على الحساب|سالم|LYD|1",
                           "1|03|2025|110101|0.0000|250.0000|0.0000|250.0000|LYD|1.000000|250.0000|110101-000009|5|1|"
                           "دفعة على الحساب|سالم|LYD|1"}));
    // One payment leaves two audit rows that differ in a single column: the first names the kind
    // of payee with its code, the second the payee by name. The order of sn is the order they were
    // written in.
    EXPECT_EQ(rows("SELECT OpID, Operation, details, more1, more2, usn FROM traceop ORDER BY sn"),
              (QStringList{"AH|ايصال دفع|000009|لعميل 12|110101|1", "AH|ايصال دفع|000009|شركة النخيل|110101|1"}));
    EXPECT_EQ(count("vendorstatment"), 0);
    EXPECT_EQ(count("pettydetails"), 0);
}

// A vendor's payment goes to the vendor statement in place of the customer's ledger and movement
// tables, which must stay empty.
TEST_F(PaidoutSaveTest, AVendorPaymentDebitsTheVendorsLedger)
{
    const PaymentResult res = savePayment(ctx, to(PartyKind::Vendor, "2101005", "400"));
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    // Both vendorid and Agentid hold the ledger account 2101005 and not the code 5. The debit is
    // positive but the amount is signed, so 400 paid appears as -400.
    EXPECT_EQ(rows("SELECT vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, Credit, Description, "
                   "xcurr, xrate, amount, officeid, seqsn, compromise, xdebit, xcredit FROM vendorstatment"),
              QStringList{"2101005|2101005|5|2025-03-10|110101-000001|0|PM|400.0000|0.0000|دفعة على الحساب|LYD|"
                          "1.000000|-400.0000|1|1|0|400.0000|0.0000"});
    EXPECT_EQ(rows("SELECT status, cvstatus, toacc, glaccno FROM paidout"), QStringList{"VND|1|5|2101005"});
    EXPECT_EQ(rows("SELECT more1 FROM traceop ORDER BY sn"), (QStringList{"لمزود 5", "جهة"}));
    EXPECT_EQ(count("agentmove"), 0);
    EXPECT_EQ(count("invmovement"), 0);
}

TEST_F(PaidoutSaveTest, APaymentToACustodyOpensItsCustodyAndAnotherAccountDoesNot)
{
    // The same result variable is used for both payments of this test, so what concerns the
    // custody has to be read before the second save replaces it.
    PaymentResult res = savePayment(ctx, to(PartyKind::Other, "1140001", "300"));
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_TRUE(res.numbers.custody);
    // The custody's record, under a number of its own; its movement under
    // that number.
    EXPECT_EQ(res.numbers.pettyId, 1);
    // This record keeps the bare six-digit number, while the movement checked below keeps the
    // number with the box account before it. In both, Frmacc is the custody and toacc the box the
    // money came from.
    EXPECT_EQ(rows("SELECT pettyid, amount, description, xdate, docno, Frmacc, toacc, seqsn FROM petty"),
              QStringList{QStringLiteral("1|300.0000|دفعة على الحساب|2025-03-10|000001|1140001|110101|%1")
                              .arg(res.numbers.seqsn)});
    EXPECT_EQ(rows("SELECT pid, pcredit, balance, description, xdate, docno, Frmacc, toacc, xcurr, officeid, applied, "
                   "seqsn FROM pettydetails"),
              QStringList{QStringLiteral("1|300.0000|300.0000|دفعة على الحساب|2025-03-10|110101-000001|"
                                         "1140001|110101|LYD|1|0|%1")
                              .arg(res.numbers.seqsn)});
    // The custody's records come on top of the journal and do not replace it: there are still two
    // lines, 300 on each side.
    EXPECT_EQ(rows("SELECT SUM(madeen), SUM(daeen), COUNT(*) FROM details"), QStringList{"300.0000|300.0000|2"});
    EXPECT_EQ(rows("SELECT status, cvstatus FROM paidout"), QStringList{"GLP|2"});
    EXPECT_EQ(rows("SELECT more1 FROM traceop ORDER BY sn LIMIT 1"), QStringList{"حسابات اخرى 1140001"});

    res = savePayment(ctx, to(PartyKind::Other, "3101001", "50"));
    ASSERT_TRUE(res.saved());
    EXPECT_FALSE(res.numbers.custody);
    // The one row is the first payment's; the payment to the ordinary account added none.
    EXPECT_EQ(count("pettydetails"), 1);
}

// ---------------------------------------------------------------- currency cases

struct CaseRow {
    // The fields are text so that one literal can be parsed as input and compared with what the
    // database returns. The expected values are therefore written with the column's digits, four
    // for an amount and six for a rate.
    const char* box;
    const char* account;
    const char* amount;      // EE4, box currency
    const char* rate;        // Edit8
    const char* equivalent;  // Edit9, account currency
    const char* local;       // what the journal debits and credits
    // The customer's lines: in the account currency, its amount at its rate
    // to the local one.
    const char* customerRate;
    const char* customerAmount;
    // The vendor's and other account's lines: in the journal currency.
    const char* xcurr;
    // The journal takes the box's currency when that is foreign and the account's otherwise: a USD
    // box gives USD at 4.8 whatever the account, and an LYD box paying a USD account gives USD at
    // 5.
    const char* journalRate;
    const char* journalAmount;
};

// Twelve payments, four currency pairs for three kinds of payee, are saved one after another
// without a reset, so each check below asks for the rows of its own seqsn.
TEST_F(PaidoutSaveTest, TheFourCurrencyCasesBalanceInTheLocalCurrencyForEveryKindOfPayee)
{
    // No LYD->LYD rate is stored: both local, the journal's rate is one.
    // Each line carries the amount of its own currency at the rate from that
    // currency to the local one (the form's LYD->USD 0.2 inverted; USD->EUR
    // 0.9 with USD->LYD 4.8 gives EUR->LYD 5.333333).
    exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
    // In the last case 100 USD are worth 480 LYD by the stored rate and 90 EUR by the form's. The
    // customer's line shows 90 at 5.333333, which multiplied back gives 479.99997, yet the journal
    // must hold 480.0000: the local value comes from the box amount and not from the rounded rate.
    const CaseRow cases[] = {
        {"LYD", "LYD", "100", "1", "100", "100.0000", "1.000000", "100.0000", "LYD", "1.000000", "100.0000"},
        {"LYD", "USD", "100", "0.2", "20", "100.0000", "5.000000", "20.0000", "USD", "5.000000", "20.0000"},
        {"USD", "LYD", "100", "4.8", "480", "480.0000", "1.000000", "480.0000", "USD", "4.800000", "100.0000"},
        {"USD", "EUR", "100", "0.9", "90", "480.0000", "5.333333", "90.0000", "USD", "4.800000", "100.0000"},
    };
    for (const CaseRow& c : cases) {
        for (PartyKind kind : {PartyKind::Customer, PartyKind::Vendor, PartyKind::Other}) {
            SCOPED_TRACE(testing::Message() << c.box << "->" << c.account << " kind " << int(kind));
            NewPayment n = kind == PartyKind::Customer ? customer250()
                           : kind == PartyKind::Vendor ? to(kind, "2101005", c.amount)
                                                       : to(kind, "3101001", c.amount);
            // Set again for all three kinds because customer250 brings 250. Its text is left at
            // 250.000 for the customer, and the expected postings follow this amount, not the
            // text.
            n.amount = a(c.amount);
            n.boxCurrency = QString::fromLatin1(c.box);
            n.accountCurrency = QString::fromLatin1(c.account);
            n.rate = r(c.rate);
            n.equivalent = a(c.equivalent);
            const PaymentResult res = savePayment(ctx, n);
            ASSERT_TRUE(res.saved()) << res.message.toStdString();
            EXPECT_EQ(res.numbers.localValue, a(c.local));
            const QString seq = QString::number(res.numbers.seqsn);
            const bool customer = kind == PartyKind::Customer;
            // For USD to LYD the customer's lines read LYD, 1.000000 and 480.0000, where the
            // vendor's read USD, 4.800000 and 100.0000. Both are worth the same 480 in the local
            // currency.
            const QString xcurr = customer ? QString::fromLatin1(c.account) : QString::fromLatin1(c.xcurr);
            const QString rate = QString::fromLatin1(customer ? c.customerRate : c.journalRate);
            const QString amount = QString::fromLatin1(customer ? c.customerAmount : c.journalAmount);
            // Equal sums show that the entry balances, and an equal smallest and largest value
            // that its two lines agree on currency, rate and amount. The pattern uses each
            // argument twice for that reason.
            EXPECT_EQ(rows("SELECT SUM(madeen), SUM(daeen), COUNT(*), MIN(xcurr), MAX(xcurr), MIN(xrate), MAX(xrate), "
                           "MIN(amount), MAX(amount) FROM details WHERE seqsn = " + seq),
                      QStringList{QStringLiteral("%1|%1|2|%2|%2|%3|%3|%4|%4")
                                      .arg(QLatin1String(c.local), xcurr, rate, amount)});
            // The payment row keeps what the clerk saw, not what the journal used: the box's
            // currency, the form's rate and the equivalent. For USD to EUR that is USD, 0.900000
            // and 90.0000.
            EXPECT_EQ(rows("SELECT xcurr, xrate, amount FROM paidout WHERE seqsn = " + seq),
                      QStringList{QStringLiteral("%1|%2|%3")
                                      .arg(QLatin1String(c.box), r(c.rate).toString(), a(c.equivalent).rounded(4).toString())});
            if (kind == PartyKind::Customer) {
                // The debit is in the local currency but the amount in the customer's own:
                // 480.0000 beside 90.0000 EUR in the last case.
                EXPECT_EQ(rows("SELECT Debit, xcurr, amount FROM agentmove WHERE seqsn = " + seq),
                          QStringList{QStringLiteral("%1|%2|%3").arg(QLatin1String(c.local), QLatin1String(c.account),
                                                                      a(c.equivalent).rounded(4).toString())});
            }
            if (kind == PartyKind::Vendor) {
                EXPECT_EQ(rows("SELECT Debit, xcurr, amount FROM vendorstatment WHERE seqsn = " + seq),
                          QStringList{QStringLiteral("%1|%2|-%3").arg(QLatin1String(c.local), QLatin1String(c.account),
                                                                       a(c.equivalent).rounded(4).toString())});
            }
        }
    }
}

// ---------------------------------------------------------------- refusals

TEST_F(PaidoutSaveTest, AMissingRateRefusesThePaymentAndWritesNothing)
{
    // A USD payment from an LYD box for which no rate is known: the form's
    // rate is zero.
    NewPayment n = customer250();
    n.accountCurrency = QStringLiteral("USD");
    // A rate made without a value is zero, and so is the equivalent that goes with it. The
    // currencies differ here, so the rule for equal currencies does not come into it.
    n.rate = Rate();
    n.equivalent = Amount();
    PaymentResult res = savePayment(ctx, n);
    ASSERT_TRUE(res.refused());
    EXPECT_EQ(res.focus, paymentBox::Rate);
    expectNothingWritten("no box rate");

    // Both foreign, no rate from the box currency to the local one.
    n.boxCurrency = QStringLiteral("EUR");
    // The form's figures agree with each other, 250 at 1.1 being 275, so what is left to refuse is
    // the rate from EUR to LYD, which this test does not store.
    n.rate = r("1.1");
    n.equivalent = a("275");
    res = savePayment(ctx, n);
    ASSERT_TRUE(res.refused());
    EXPECT_EQ(res.focus, paymentBox::Rate);
    expectNothingWritten("no local rate");
}

TEST_F(PaidoutSaveTest, AnOperatorWithoutThePaymentRightOnTheBoxIsRefusedFirst)
{
    // The row lets the operator see the box and take receipts into it, so the refusal can come
    // from the payment right alone.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 1, 1, 0)"));
    NewPayment n = customer250();
    n.statement.clear();  // the right is tested before the checks
    const PaymentResult res = savePayment(ctx, n);
    ASSERT_TRUE(res.refused());
    EXPECT_EQ(res.message, QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"));
    EXPECT_EQ(res.focus, paymentBox::CashAccount);
    expectNothingWritten("no right");
    // Nothing but this column changes, and a full payment then goes through, which shows that the
    // refusal hung on it.
    exec(QStringLiteral("UPDATE casarights SET xpaidout = 1"));
    EXPECT_TRUE(savePayment(ctx, customer250()).saved());
}

TEST_F(PaidoutSaveTest, TheCheckChainRefusesInItsOrderWithTheBoxToFocus)
{
    // One fault put into a good payment, the message the clerk reads, and the name of the box that
    // gets the focus. An empty focus means the refusal points to no box.
    struct Row {
        std::function<void(NewPayment&)> change;
        const char* message;
        QString focus;
    };
    // The two cheque rows fill one of the pair and leave the other blank, so that each message is
    // reached by itself. A payment type of -1 stands for none chosen, and its refusal names no
    // box.
    const Row table[] = {
        {[](NewPayment& n) { n.proposedNo.clear(); }, "يجب تحديد رقم الايصال", paymentBox::Number},
        {[](NewPayment& n) { n.partyName.clear(); }, "يجب  تحديد جهة الدفع", paymentBox::PartyCode},
        {[](NewPayment& n) { n.amountText.clear(); }, "يجب  تحديد المبلغ المصروف", paymentBox::Amount},
        {[](NewPayment& n) { n.paymentType = -1; }, "يجب  تحديد نوع الصرف", QString()},
        {[](NewPayment& n) { n.statement.clear(); }, "يجب  تحديد البيــان", paymentBox::Statement},
        {[](NewPayment& n) { n.paymentType = 1; n.bank = QStringLiteral("x"); }, "يجب  تحديد رقم الصك", paymentBox::Cheque},
        {[](NewPayment& n) { n.paymentType = 1; n.chequeNo = QStringLiteral("7"); }, "يجب  تحديد اسم المصرف",
         paymentBox::Bank},
        {[](NewPayment& n) { n.rate = Rate(); }, "سعر الصرف يجب ان لا يساوي صفر", paymentBox::Rate},
    };
    for (const Row& row : table) {
        NewPayment n = customer250();
        row.change(n);
        const PaymentResult res = savePayment(ctx, n);
        ASSERT_TRUE(res.refused()) << row.message;
        EXPECT_EQ(res.message, QString::fromUtf8(row.message));
        EXPECT_EQ(res.focus, row.focus) << row.message;
    }
    // One look after the loop is enough for all the refusals, since nothing clears the tables
    // between them.
    expectNothingWritten("checks");
    // Any method other than a cheque needs neither cheque nor bank.
    NewPayment transfer = customer250();
    // Bank and cheque number are still empty from customer250, so this would be refused if the
    // save asked for them on every type but cash.
    transfer.paymentType = 2;
    EXPECT_TRUE(savePayment(ctx, transfer).saved());
}

// What would post another payment than the one meant is refused before
// anything is written. A negative payment once left the books apart: the
// journal took its absolute value, the ledgers the signed one.
TEST_F(PaidoutSaveTest, AmountsRatesBlankBoxesAndUnknownCustomersAreRefusedBeforeAnythingIsWritten)
{
    struct Row {
        const char* name;
        std::function<void(NewPayment&)> change;
        const char* message;
        QString focus;
    };
    // The stale rate row agrees with itself, 250 at 0.206186 being 51.55 when rounded, and is
    // refused all the same: between equal currencies the rule looks at the rate and the
    // equivalent, not at whether they match each other.
    const char* const sameCurrencies =
        "عملة الخزينة وعملة الحساب واحدة: سعر الصرف يجب ان يساوي 1 والمبلغ المعادل يساوي المبلغ";
    const Row table[] = {
        {"stale rate", [](NewPayment& n) { n.rate = r("0.206186"); n.equivalent = a("51.55"); }, sameCurrencies,
         paymentBox::Rate},
        {"negative", [](NewPayment& n) { n.amount = n.equivalent = a("-50"); n.amountText = QStringLiteral("-50"); },
         "يجب  تحديد المبلغ المصروف", paymentBox::Amount},
        {"zero", [](NewPayment& n) { n.amount = n.equivalent = a("0"); n.amountText = QStringLiteral("0"); },
         "يجب  تحديد المبلغ المصروف", paymentBox::Amount},
        {"equivalent too large",
         [](NewPayment& n) {
             // The box is made USD so that a rate of 4.8 is allowed towards the LYD account. The
             // amount has 14 digits and its equivalent, 479999999999995.2, has 15 before the
             // point, and the refusal names the equivalent's box, not the amount's.
             n.boxCurrency = QStringLiteral("USD");
             n.amount = a("99999999999999");
             n.rate = r("4.8");
             n.equivalent = n.amount.times(n.rate);
         },
         "المبلغ في خانة مايعادل أكبر مما يمكن حفظه", QStringLiteral("Edit9")},
        {"blank statement", [](NewPayment& n) { n.statement = QStringLiteral("   "); }, "يجب  تحديد البيــان",
         paymentBox::Statement},
        {"blank payee", [](NewPayment& n) { n.partyName = QStringLiteral(" "); }, "يجب  تحديد جهة الدفع",
         paymentBox::PartyCode},
        {"blank cheque",
         [](NewPayment& n) { n.paymentType = 1; n.bank = QStringLiteral("مصرف الوحدة"); n.chequeNo = QStringLiteral("   "); },
         "يجب  تحديد رقم الصك", paymentBox::Cheque},
        {"no such customer", [](NewPayment& n) { n.partyCode = QStringLiteral("404"); }, "هذا الرقم غير موجود",
         paymentBox::PartyCode},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        NewPayment n = customer250();
        row.change(n);
        const PaymentResult res = savePayment(ctx, n);
        ASSERT_TRUE(res.refused());
        EXPECT_EQ(res.message, QString::fromUtf8(row.message));
        EXPECT_EQ(res.focus, row.focus);
        // Run inside the loop, so a row that got written is reported under the case that wrote it.
        expectNothingWritten(row.name);
    }
}

// A text longer than a column it is written to is refused in the clerk's
// words, naming its box, before anything is written.
TEST_F(PaidoutSaveTest, ATextLongerThanItsColumnIsRefusedNamingItsBox)
{
    struct Case {
        const char* what;
        NewPayment n;
        const char* message;
        QString focus;
    };
    NewPayment statement = customer250(), payee = to(PartyKind::Vendor, "2101005", "100"),
               bank = customer250(), cheque = customer250();
    // One character over the limit of 255. The letter takes two bytes in UTF-8, so the text is 512
    // bytes long, while the limit told to the clerk counts characters.
    statement.statement = QString(256, QChar(0x0628));
    payee.payee = QString(151, QChar(0x0633));
    // A cheque payment needs both its number and its bank, so the one not being tested is filled
    // with a short value; otherwise the missing field would be refused instead of the long one.
    bank.paymentType = 1;
    bank.chequeNo = QStringLiteral("777");
    bank.bank = QString(151, QChar(0x0645));
    cheque.paymentType = 1;
    cheque.bank = QStringLiteral("مصرف الجمهورية");
    cheque.chequeNo = QString(300, QLatin1Char('7'));
    const Case cases[] = {
        {"statement", statement, "البيان اطول من 255 حرفاً", paymentBox::Statement},
        {"payee", payee, "اسم الشخص اطول من 150 حرفاً", QStringLiteral("Edit5")},
        {"bank", bank, "اسم المصرف اطول من 150 حرفاً", paymentBox::Bank},
        {"cheque number", cheque, "رقم الصك اطول من 50 حرفاً", QStringLiteral("EE9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PaymentResult res = savePayment(ctx, c.n);
        ASSERT_TRUE(res.refused());
        EXPECT_EQ(res.message, QString::fromUtf8(c.message));
        EXPECT_EQ(res.focus, c.focus);
        expectNothingWritten(c.what);
    }
}

TEST_F(PaidoutSaveTest, ANonAdministratorsPaymentTakesTheServersDateAndItsMonth)
{
    NewPayment n = customer250();
    // A date in the month before the server's, so that the day and the month number both show
    // which of the two dates was used.
    n.date = QDate(2025, 2, 27);
    PaymentResult res = savePayment(ctx, n);
    ASSERT_TRUE(res.saved());
    // DISTINCT brings the two journal lines down to one row, which holds only if both carry the
    // same date and month.
    EXPECT_EQ(rows("SELECT DISTINCT xdate, Mon, Yr FROM details"), QStringList{"2025-03-10|03|2025"});
    // The right is given to a copy, because the context is shared by the whole suite and the other
    // tests count on an operator without it.
    core::Context admin = ctx;
    admin.rights.IsVantoroAdmin = true;
    res = savePayment(admin, n);
    ASSERT_TRUE(res.saved());
    // The entry number is 1 again although the first payment already took 1 in March: entries are
    // numbered within their month, and this one is February's first.
    EXPECT_EQ(rows("SELECT DISTINCT xdate, Mon, Yr, EntityNo FROM details WHERE seqsn = " +
                   QString::number(res.numbers.seqsn)),
              QStringList{"2025-02-27|02|2025|1"});
    EXPECT_EQ(rows("SELECT xdate FROM paidout WHERE seqsn = " + QString::number(res.numbers.seqsn)),
              QStringList{"2025-02-27"});
}

// ---------------------------------------------------------------- one transaction

TEST_F(PaidoutSaveTest, AFailureAtAnyRowLeavesNothingAndNoNumberUsed)
{
    // Each step is paired with a payment that reaches it: the vendor statement needs a vendor and
    // the two petty cash steps a custody. All but the first, the drawing of the numbers, are named
    // after tables.
    const std::pair<const char*, NewPayment> steps[] = {
        {"numbers", customer250()},        {"details", customer250()},
        {"agentmove", customer250()},      {"paidout", customer250()},
        {"invmovement", customer250()},    {"traceop", customer250()},
        {"vendorstatment", to(PartyKind::Vendor, "2101005", "10")},
        {"pettydetails", to(PartyKind::Other, "1140001", "10")},
        {"petty", to(PartyKind::Other, "1140001", "10")},
    };
    for (const auto& [step, payment] : steps) {
        // The hook lasts for one turn of the loop, so the payment after the loop runs without it.
        // It throws at the named step alone; if the save stopped reporting that step, nothing
        // would be thrown and the check below would fail.
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
        });
        EXPECT_THROW(savePayment(ctx, payment), vdb::DbError) << step;
        expectNothingWritten(step);
    }
    // Nine saves have failed by now, some of them after the numbers were drawn. That this one
    // still gets voucher 1 and entry 1 shows that the drawing is undone with the rest.
    const PaymentResult res = savePayment(ctx, customer250());
    ASSERT_TRUE(res.saved());
    EXPECT_EQ(res.numbers.returnNo, 1);
    EXPECT_EQ(res.numbers.entry.entityNo, 1);
}

// The server refusing one of the voucher's writes (a trigger of the
// database stands in for a full column, a broken row, a missing grant): the
// operator is told the code of that write, in Arabic, with the server's text
// kept for the log; nothing of the voucher is written. The audit rows have
// no code of their own: the server's refusal goes on as any database error.
TEST_F(PaidoutSaveTest, AWriteTheServerRefusesIsToldByItsCodeAndLeavesNothing)
{
    struct Case {
        const char* table;
        NewPayment payment;
        const char* told;  // empty: no code
    };
    // The code tells the place of the write within the voucher of that kind, not the table: the
    // journal is #04 for a customer, #03 for a vendor and #02 for another account, where the petty
    // cash writes share #02.
    const Case cases[] = {
        {"paidout", customer250(), "#01"},
        {"agentmove", customer250(), "#02"},
        {"invmovement", customer250(), "#03"},
        {"details", customer250(), "#04"},
        {"paidout", to(PartyKind::Vendor, "2101005", "10"), "#01"},
        {"vendorstatment", to(PartyKind::Vendor, "2101005", "10"), "#02"},
        {"details", to(PartyKind::Vendor, "2101005", "10"), "#03"},
        {"details", to(PartyKind::Other, "3101001", "10"), "#02"},
        {"pettydetails", to(PartyKind::Other, "1140001", "10"), "#02"},
        {"petty", to(PartyKind::Other, "1140001", "10"), "#02"},
        {"traceop", customer250(), ""},
    };
    for (const Case& c : cases) {
        // The table alone would not tell the cases apart, since details comes three times; the
        // payee's account beside it does.
        const QString where = QStringLiteral("%1 %2").arg(QLatin1String(c.table), c.payment.partyAccount);
        // The signal stops the insert with the server's error 1644 and the text given here, and
        // both are looked for below.
        exec(QStringLiteral("CREATE TRIGGER refuse_write BEFORE INSERT ON %1 FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'")
                 .arg(QLatin1String(c.table)));
        // The told error is caught first, so the second handler sees only a refusal that was given
        // no code. There the expected code must be empty, and the server's own text is the
        // message.
        try {
            savePayment(ctx, c.payment);
            ADD_FAILURE() << "saved despite the refusal: " << where.toStdString();
        } catch (const vdb::ToldError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("حدث خطأ ") + QLatin1String(c.told)) << where.toStdString();
            // The message for the operator holds the code alone, while what() ends with the
            // server's text, so the cause can still be read from the log.
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QLatin1String("refused by the test")))
                << e.what();
            EXPECT_EQ(e.code(), 1644u);
        } catch (const vdb::DbError& e) {
            EXPECT_STREQ(c.told, "") << where.toStdString() << ": " << e.what();
            EXPECT_EQ(e.message(), QStringLiteral("refused by the test"));
        }
        // Each turn creates its trigger under this same name, so it has to go before the next one,
        // and the payment after the loop could not be saved with the last one in place.
        exec(QStringLiteral("DROP TRIGGER refuse_write"));
        expectNothingWritten(qPrintable(where));
    }

    const PaymentResult res = savePayment(ctx, customer250());
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(res.numbers.returnNo, 1);
    EXPECT_EQ(res.numbers.entry.entityNo, 1);
}

// The statement that writes the voucher draws the month's entry number and
// commits: an answer lost with the connection after the commit still
// reports the voucher saved once, with the entry number its row keeps; lost
// before, nothing is saved and the next payment takes the number.
TEST_F(PaidoutSaveTest, AVoucherWhoseAnswerWasLostIsReportedWithItsNumbers)
{
    // A failed ASSERT leaves the body at once and would skip the calls that clear the hook, so
    // this object is there to keep the hook from reaching later tests.
    vtest::CommitHookReset reset;
    // The numbers 2 and 3 expected in the body hold only from empty tables, so SetUp is handed
    // over with it to start each run afresh.
    vtest::withAndWithoutTokenNotes(*company, [&] { SetUp(); }, [&] {
        ASSERT_TRUE(savePayment(ctx, customer250()).saved());
        // The hook is asked before and after the commit and answers true where the connection is
        // to fail. Here that is after it, so the voucher is already stored when the answer is
        // lost.
        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
        const PaymentResult res = savePayment(ctx, to(PartyKind::Vendor, "2101005", "10"));
        vdb::setCommitFaultHook({});
        ASSERT_TRUE(res.saved()) << res.message.toStdString();
        EXPECT_EQ(res.numbers.returnNo, 2);
        EXPECT_EQ(res.numbers.entry.entityNo, 2);
        EXPECT_EQ(count("paidout"), 2);
        EXPECT_EQ(rows("SELECT COUNT(DISTINCT EntityNo) FROM details"), QStringList{"2"});
        // The payment rows keep the entry numbers 1 and 2, the ones the journal has, so the number
        // reported for the second voucher can be checked against what is stored.
        EXPECT_EQ(rows("SELECT invoce_no FROM paidout ORDER BY returnno"), (QStringList{"1", "2"}));

        // Now the failure comes before the commit. The save must throw instead of reporting a
        // voucher, the count stays at 2, and the payment after it takes 3 without a gap.
        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return before; });
        EXPECT_THROW(savePayment(ctx, customer250()), vdb::NotSavedError);
        vdb::setCommitFaultHook({});
        EXPECT_EQ(count("paidout"), 2);
        const PaymentResult next = savePayment(ctx, customer250());
        EXPECT_EQ(next.numbers.returnNo, 3);
        EXPECT_EQ(next.numbers.entry.entityNo, 3);
    });
}

// An opening balance on the credit side of a box writes a payment numbered
// 99999 (code 22): it does not raise the box's numbering, but its number is
// never given to a payment of the box again.
TEST_F(PaidoutSaveTest, AnOpeningBalancesPaymentNumberIsNeverGivenAgain)
{
    // With 5 as the box's own largest the next is 6. With 99998 it would be 99999, but the opening
    // holds that, so 100000. With 100000 held as well it is 100001; the row without a code counts
    // as the box's own. With openings alone the box starts at 1.
    const struct {
        const char* before;
        qint64 drawn;
    } cases[] = {
        {"(5, 1, 'LYD', '110101', 5), (99999, 1, 'LYD', '110101', 22)", 6},
        {"(99998, 1, 'LYD', '110101', 5), (99999, 1, 'LYD', '110101', 22)", 100000},
        {"(99998, 1, 'LYD', '110101', NULL), (99999, 1, 'LYD', '110101', 22), (100000, 1, 'LYD', '110101', 22)",
         100001},
        {"(99999, 1, 'LYD', '110101', 22), (100001, 1, 'LYD', '110101', 22)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        SetUp();
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode) VALUES ") +
             QString::fromLatin1(c.before));
        const PaymentResult res = savePayment(ctx, customer250());
        ASSERT_TRUE(res.saved()) << res.message.toStdString();
        EXPECT_EQ(res.numbers.returnNo, c.drawn);
        // Lists any number held by two rows, so the empty list shows that the drawn number met
        // neither an opening's nor a payment's.
        EXPECT_EQ(rows(QStringLiteral("SELECT returnno FROM paidout GROUP BY returnno HAVING COUNT(*) > 1")),
                  QStringList{});
    }
    // The counter went past the opening's number with the box's own: the
    // next payment follows the last one drawn.
    const PaymentResult next = savePayment(ctx, customer250());
    ASSERT_TRUE(next.saved()) << next.message.toStdString();
    // This goes on from the last case, where the openings stood alone and the payment drew 1.
    EXPECT_EQ(next.numbers.returnNo, 2);
}

// A box's opening balance entered again and again on one workstation while
// two others pay from the box, past 99999, which the box's own payments
// hold: the opening's payment goes past the box's largest and keeps its
// number when written over, and none takes a number a payment took
// meanwhile, also at REPEATABLE READ
// (where the program keeps its saves on a server that logs by statement),
// whose plain reads show the opening's save what stood when it first read;
// and none waits for another in a circle.
TEST_F(PaidoutSaveTest, ABoxsOpeningEnteredAgainWhilePaymentsAreSavedTakesANumberOfItsOwn)
{
    // One worker enters the opening 40 times while the two others save 40 payments each, so 80
    // payments are expected at the end.
    constexpr int kEach = 40;
    for (const bool repeatableRead : {false, true}) {
        SCOPED_TRACE(repeatableRead ? "REPEATABLE READ" : "READ COMMITTED");
        SetUp();
        // The box already holds 99999, so the opening cannot take it, and its own largest is
        // 100005, so the payments saved below must all come out above that.
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                            "(99999, 1, 'LYD', '110101', 5, 'NW'), (100005, 1, 'LYD', '110101', 5, 'NW')"));
        openbal::Input opening;
        opening.party = openbal::Party::Other;
        opening.partyNo = QStringLiteral("110101");
        opening.date = QDate(2025, 1, 1);
        opening.xcurr = QStringLiteral("LYD");
        opening.rate = Rate::one();
        opening.side = ledger::Side::Credit;
        opening.description = QStringLiteral("رصيد اول المدة");
        opening.offsetAccno = QStringLiteral("3101001");
        opening.amountText = QStringLiteral("300");
        // Saved once before the workers start, so their entries write over an opening that exists.
        ASSERT_TRUE(openbal::save(ctx, opening).saved());

        // The counter runs for the whole process and may not be at zero here, so the difference is
        // what is checked.
        const long long retriedBefore = vdb::retryCount();
        // Guards the two lists below, which the three workers fill from their own threads.
        std::mutex m;
        QStringList refused;
        QList<qint64> paid;
        const auto failures = vtest::atOnce(db->name(), 3, [&](const core::Context& c, int w) {
            // The setting holds for one session, so every worker makes it on its own connection
            // before its first save.
            if (repeatableRead)
                c.company().execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
            for (int i = 0; i < kEach; ++i) {
                if (w == 0) {
                    openbal::Input again = opening;
                    // A different amount on each turn tells which entry was the last to stand: 300
                    // + 39, read back as 339.0000.
                    again.amountText = QString::number(300 + i);
                    const auto r = openbal::save(c, again);
                    if (!r.saved()) {
                        const std::lock_guard<std::mutex> hold(m);
                        refused << r.message;
                    }
                } else {
                    const PaymentResult r = savePayment(c, to(PartyKind::Other, "3101001", "10"));
                    const std::lock_guard<std::mutex> hold(m);
                    if (r.saved())
                        paid << r.numbers.returnNo;
                    else
                        refused << r.message;
                }
            }
        });
        for (const std::string& f : failures)
            EXPECT_EQ(f, "");
        // None waited for another in a circle.
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
        EXPECT_EQ(refused, QStringList());
        EXPECT_EQ(paid.size(), 2 * kEach);
        // One opening stands, under a number no payment holds, past them
        // all but the ones paid after it was last entered.
        const QStringList openingRow =
            rows(QStringLiteral("SELECT returnno, xmoney FROM paidout WHERE srvcode = 22 AND fracc = '110101'"));
        // An ASSERT, because the lines below take the first row and there must be one.
        ASSERT_EQ(openingRow.size(), 1);
        EXPECT_FALSE(paid.contains(openingRow.first().section(u'|', 0, 0).toLongLong()));
        EXPECT_EQ(openingRow.first().section(u'|', 1), QString::number(300 + kEach - 1) + QStringLiteral(".0000"));
        // A set drops repeated numbers, so it has 80 members only if no two payments were given
        // the same one.
        EXPECT_EQ(QSet<qint64>(paid.cbegin(), paid.cend()).size(), 2 * kEach);
        // The null-safe comparison also counts a row whose code is NULL, which a plain "not equal
        // to 22" would leave out.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM paidout WHERE NOT (srvcode <=> 22) AND returnno > 100005")),
                  QStringList{QString::number(2 * kEach)});
        // After 41 saves of the opening the journal holds the two lines of one entry; those
        // written before it have been replaced and not added to.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT EntityNo) FROM details WHERE srvcode = 22")),
                  QStringList{QStringLiteral("2|1")});
    }
}

TEST_F(PaidoutSaveTest, TwoWorkstationsPayingFromOneBoxTakeTheNextTwoNumbers)
{
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES (8, 1, 'LYD', '110101', 'NW')"));
    // Each worker writes its own element, and they are read after both have finished, so no lock
    // is needed.
    qint64 numbers[2] = {0, 0};
    const std::vector<std::string> failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int w) {
        // Both were shown 000009: it is only a proposal.
        const PaymentResult res = savePayment(c, customer250());
        // A refusal is thrown so that its text comes back as that worker's entry in the list of
        // failures, where an empty text means the worker ended well.
        if (!res.saved())
            throw std::runtime_error(res.message.toStdString());
        numbers[w] = res.numbers.returnNo;
    });
    EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
    // Which worker gets 9 depends on timing, so the two are compared as a set. Had both taken the
    // same number, the set would have one member and the check would fail.
    EXPECT_EQ((QSet<qint64>{numbers[0], numbers[1]}), (QSet<qint64>{9, 10}));
    // Two entries of two lines each: the entry numbers, like the voucher numbers, were not shared.
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT EntityNo), COUNT(*) FROM details"), QStringList{"2|4"});
}

} // namespace
