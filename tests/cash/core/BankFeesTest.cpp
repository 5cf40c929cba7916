// Bank fees without a window: a fee's rows one by one, its journal lines in
// each case of fee and added amount and in a foreign currency, the refusals
// before anything is written, a failure part-way leaving nothing, the list
// of a period and currency, and the delete of one fee taking only its own
// rows, with numbers past six digits.
#include "cash/core/BankFees.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "support/CommitHook.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace cash;

namespace {

// The date of every fee built by fee() unless a test changes it; the period tests measure from it.
const QDate March10(2025, 3, 10);

// The context ctx and the database are shared by the suite. A test therefore relies on SetUp for
// the rows, the operator's level, the decimals and the account of the added amounts, and some
// tests call SetUp again between rounds.
class BankFeesTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("bfee"));
        // Customer 15 owns account 1130015, which makes a fee charged to it write a customer
        // ledger row. 3101001 belongs to no customer and serves the opposite case.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة الواحة', '1130015')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('1130015', 'شركة الواحة', 6), "
                            "('112001', 'مصرف الجمهورية', 6), ('42002', 'ايراد تحصيل الصكوك', 6), "
                            "('3101001', 'مصاريف مصرفية', 6)"));
        // Only the dollar has a rate; a fee in EUR is refused for the lack of one.
        exec(QStringLiteral("INSERT INTO exchangecurr (Fcurr, TCurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
        db->keepRows();
    }

    // Level 4 may save and delete, and three decimals apply unless a test lowers them after this
    // has run.
    void SetUp() override
    {
        db->reset();
        ctx.operatorLevel = 4;
        ctx.places = 3;
        // The account credited with the added amount of a fee, as the third journal line.
        ctx.settings.GenMIChequeCollect = QStringLiteral("42002");
    }

    // A complete fee that saves as it stands, charged to customer 15 and paid from bank 112001.
    // Amounts are passed as the typed text, so that empty, malformed and negative input can be
    // tried through the same helper.
    static NewBankFee fee(const char* amount, const char* added = "0.000", const char* currency = "LYD")
    {
        NewBankFee n;
        n.chargedCode = QStringLiteral("15");
        n.chargedAccount = QStringLiteral("1130015");
        n.bankAccount = QStringLiteral("112001");
        n.date = March10;
        n.currency = QString::fromLatin1(currency);
        n.feeText = QString::fromLatin1(amount);
        n.addedText = QString::fromLatin1(added);
        n.bankName = QStringLiteral("مصرف الوحدة");
        n.chequeNo = QStringLiteral("A1");
        n.description = QStringLiteral("عمولة تحصيل صكوك");
        n.receiptNo = QStringLiteral("R-9");
        return n;
    }

    // An empty result would read as 0 here, the same as an empty table.
    static int count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt();
    }
    // For tests whose subject comes after the save: a refusal is reported with its message, but
    // the test goes on with the numbers returned.
    static SavedBankFee save(const NewBankFee& n)
    {
        const BankFeeResult r = saveBankFee(ctx, n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
    // Fees from now on numbered from `next`.
    static void numberFrom(qint64 next)
    {
        // The server does not number below the highest id already in the table, so this can move
        // the numbering forward or restart it on an empty table.
        exec(QStringLiteral("ALTER TABLE bankfees AUTO_INCREMENT = %1").arg(next));
    }
};

TEST_F(BankFeesTest, ACustomersFeeWritesItsRowLedgerRowAndBalancedEntry)
{
    // The id and document number are compared as fixed values below, so the numbering must start
    // at 1.
    numberFrom(1);
    const BankFeeResult r = saveBankFee(ctx, fee("7.500"));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.message, bankFeeSavedText());
    EXPECT_EQ(r.severity, core::Severity::Confirmation);
    const SavedBankFee s = r.numbers;
    EXPECT_EQ(s.id, 1);
    // The document number is the id filled with zeros to six digits: 1 gives BF-000001.
    EXPECT_EQ(s.docno, "BF-000001");

    EXPECT_EQ(rows("SELECT FrAcc, ToAcc, xdate, xcurr, xrate, xmoney, xadd, bankName, chequeno, description, "
                   "receiptno, usersign, BranchID FROM bankfees"),
              QStringList{"1130015|112001|2025-03-10|LYD|1.000000|7.5000|0.0000|مصرف الوحدة|A1|عمولة تحصيل صكوك|R-9|AH|1"});
    // The customer's row holds the fee as a debit, 7.5 in the local and in the currency columns
    // alike since the rate is 1. paxname joins the description and the cheque number.
    EXPECT_EQ(rows("SELECT agentid, GenAccno, XDate, Docno, Orderno, Debit, Credit, Remarks, Status, paxage, paxname, "
                   "airlineid, srvcode, tr, xcurr, xrate, amount, xdebit, xcredit FROM agentmove"),
              QStringList{"15|1130015|2025-03-10|BF-000001|0|7.5000|0.0000|عمولة تحصيل صكوك|NW|ADT|"
                          "عمولة تحصيل صكوكرقم الصك A1|0|101|0|LYD|1.000000|7.5000|7.5000|0.0000"});
    // The customer is debited and the bank credited with the same 7.5 under the fee's document
    // number, the cheque number standing in moredesc.
    EXPECT_EQ(rows("SELECT AccNo, madeen, daeen, xmadeen, xdaeen, xcurr, xrate, docno, srvcode, costcenter, "
                   "description, moredesc FROM details ORDER BY madeen DESC"),
              (QStringList{"1130015|7.5000|0.0000|7.5000|0.0000|LYD|1.000000|BF-000001|101|1|عمولة تحصيل صكوك|A1",
                           "112001|0.0000|7.5000|0.0000|7.5000|LYD|1.000000|BF-000001|101|1|عمولة تحصيل صكوك|A1"}));
    // The ledger row, the lines and the fee row are one operation.
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT d.seqsn), MIN(d.seqsn) = MIN(a.seqsn), MIN(d.seqsn) = MIN(f.seqsn), "
                   "MIN(d.EntityNo) = MIN(f.entityno) FROM details d, agentmove a, bankfees f"),
              QStringList{"1|1|1|1"});
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2 FROM traceop"),
              QStringList{"اضافة عمولة مصرفية|15|112001|7.500"});
}

// One fee with the rows it must produce. The lists are compared whole, so a missing or an extra
// journal line fails as well as a wrong amount.
struct LinesCase {
    const char* name;
    const char* fee;
    const char* added;
    const char* currency;
    QStringList lines;     // AccNo|madeen|daeen|xmadeen|xdaeen|xrate, debit first
    QStringList customer;  // Debit|xrate|amount|xdebit
};

// The customer is debited with fee and added amount together, the bank credited with the fee and
// 42002 with the added amount; that third line appears only when there is something added.
TEST_F(BankFeesTest, TheEntryFollowsTheFeeTheAddedAmountAndTheCurrency)
{
    // First case: 12.5 and 2.5 make a debit of 15. Last case, at 4.8: the currency columns hold
    // 12.5 against 10 and 2.5, the local ones 60 against 48 and 12.
    const LinesCase cases[] = {
        {"fee and added",
         "12.500",
         "2.500",
         "LYD",
         {"1130015|15.0000|0.0000|15.0000|0.0000|1.000000", "112001|0.0000|12.5000|0.0000|12.5000|1.000000",
          "42002|0.0000|2.5000|0.0000|2.5000|1.000000"},
         {"15.0000|1.000000|15.0000|15.0000"}},
        {"added only: the bank line stays, at zero",
         "0",
         "5",
         "LYD",
         {"1130015|5.0000|0.0000|5.0000|0.0000|1.000000", "112001|0.0000|0.0000|0.0000|0.0000|1.000000",
          "42002|0.0000|5.0000|0.0000|5.0000|1.000000"},
         {"5.0000|1.000000|5.0000|5.0000"}},
        // At the currency's rate: the local columns hold the fee times the
        // rate, the currency's columns the fee as typed.
        {"foreign currency",
         "7.500",
         "",
         "USD",
         {"1130015|36.0000|0.0000|7.5000|0.0000|4.800000", "112001|0.0000|36.0000|0.0000|7.5000|4.800000"},
         {"36.0000|4.800000|7.5000|7.5000"}},
        {"foreign currency with an added amount",
         "10",
         "2.5",
         "USD",
         {"1130015|60.0000|0.0000|12.5000|0.0000|4.800000", "112001|0.0000|48.0000|0.0000|10.0000|4.800000",
          "42002|0.0000|12.0000|0.0000|2.5000|4.800000"},
         {"60.0000|4.800000|12.5000|12.5000"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the queries below need no condition to find the rows of this
        // fee.
        db->reset();
        save(fee(c.fee, c.added, c.currency));
        // The debit line comes first by its amount; the credit lines all have a debit of zero, so
        // AccNo settles their order, 112001 before 42002.
        EXPECT_EQ(rows("SELECT AccNo, madeen, daeen, xmadeen, xdaeen, xrate FROM details ORDER BY madeen DESC, AccNo"),
                  c.lines);
        // The comparison is done by the server on its decimals and reads 1 when the entry
        // balances.
        EXPECT_EQ(rows("SELECT SUM(madeen) = SUM(daeen) FROM details"), QStringList{"1"});
        EXPECT_EQ(rows("SELECT Debit, xrate, amount, xdebit FROM agentmove"), c.customer);
        EXPECT_EQ(rows("SELECT xcurr FROM agentmove"), QStringList{QString::fromLatin1(c.currency)});
    }
}

// In a company of two decimals every amount the fee writes is rounded as
// its journal lines are: the fee row, the customer's ledger row in both its
// currencies and the lines, which balance in both columns.
TEST_F(BankFeesTest, ACompanyOfTwoDecimalsKeepsEveryAmountOfTheFeeAtTwo)
{
    // The expected texts show four decimals because the columns keep four; a company of two
    // decimals leaves the last two at zero.
    struct Case {
        const char* name;
        const char* fee;
        const char* added;
        const char* currency;
        QString feeRow;        // xmoney|xadd
        QString customer;      // Debit|amount|xdebit
        QStringList lines;     // AccNo|madeen|daeen|xmadeen|xdaeen, debit first
    };
    // Each part is rounded first and the total is built from the rounded parts. 1.005 twice gives
    // 1.01 and 1.01, so 2.02 and not 2.01. In dollars 13.46 at 4.8 is 64.608, kept as 64.61, and
    // 1.01 is 4.848, kept as 4.85; the customer owes their sum, 69.46. In the currency he owes
    // 14.47, where adding before rounding would give 14.46.
    const Case cases[] = {
        {"fee alone", "13.456", "", "LYD", "13.4600|0.0000", "13.4600|13.4600|13.4600",
         {"1130015|13.4600|0.0000|13.4600|0.0000", "112001|0.0000|13.4600|0.0000|13.4600"}},
        {"fee and added, a half each", "1.005", "1.005", "LYD", "1.0100|1.0100", "2.0200|2.0200|2.0200",
         {"1130015|2.0200|0.0000|2.0200|0.0000", "112001|0.0000|1.0100|0.0000|1.0100",
          "42002|0.0000|1.0100|0.0000|1.0100"}},
        {"foreign currency", "13.456", "1.005", "USD", "13.4600|1.0100", "69.4600|14.4700|14.4700",
         {"1130015|69.4600|0.0000|14.4700|0.0000", "112001|0.0000|64.6100|0.0000|13.4600",
          "42002|0.0000|4.8500|0.0000|1.0100"}},
    };
    // Set once for all cases: db->reset() touches the rows and not the context.
    ctx.places = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->reset();
        save(fee(c.fee, c.added, c.currency));
        EXPECT_EQ(rows("SELECT xmoney, xadd FROM bankfees"), QStringList{c.feeRow});
        EXPECT_EQ(rows("SELECT Debit, amount, xdebit FROM agentmove"), QStringList{c.customer});
        EXPECT_EQ(rows("SELECT AccNo, madeen, daeen, xmadeen, xdaeen FROM details ORDER BY madeen DESC, AccNo"),
                  c.lines);
        // Both pairs of columns must balance separately; rounding a total apart from its parts
        // could leave a difference of 0.01 in either.
        EXPECT_EQ(rows("SELECT SUM(madeen) = SUM(daeen), SUM(xmadeen) = SUM(xdaeen) FROM details"),
                  QStringList{"1|1"});
    }
    // What two decimals make nothing of is no fee.
    db->reset();
    // 0.004 becomes 0.00 at two decimals, so it meets the same refusal as a fee typed as zero,
    // with the focus on the total.
    const BankFeeResult nothing = saveBankFee(ctx, fee("0.004"));
    ASSERT_TRUE(nothing.refused());
    EXPECT_EQ(nothing.focus, feebox::Total);
    EXPECT_EQ(count("bankfees") + count("details") + count("agentmove"), 0);
}

TEST_F(BankFeesTest, AWrongInputIsRefusedBeforeAnythingIsWritten)
{
    // focus is the box the operator is sent back to, and it tells one refusal from another without
    // comparing messages.
    struct Refused {
        const char* name;
        NewBankFee n;
        QString focus;
    };
    // Each variant starts from a valid fee and spoils one field, so the refusal can come from that
    // field alone.
    NewBankFee noCheque = fee("5");
    // Blanks alone count as no cheque number.
    noCheque.chequeNo = QStringLiteral("  ");
    NewBankFee noBankName = fee("5");
    noBankName.bankName.clear();
    NewBankFee noCustomer = fee("5");
    noCustomer.chargedCode.clear();
    // Amounts that are missing or zero together point at the total, while an amount that cannot be
    // read or is negative points at its own box.
    const Refused cases[] = {
        {"both amounts empty", fee("", ""), feebox::Total},
        {"both zero", fee("0.000", "0"), feebox::Total},
        {"fee not a number", fee("abc"), feebox::Fee},
        {"fee with two points", fee("1.2.3"), feebox::Fee},
        {"negative fee", fee("-5"), feebox::Fee},
        {"added not a number", fee("5", "x1"), feebox::Added},
        {"no cheque number", noCheque, feebox::Cheque},
        {"no bank name", noBankName, feebox::BankName},
        {"no charged party", noCustomer, feebox::Customer},
        {"a currency without a rate", fee("5", "0", "EUR"), feebox::Currency},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const BankFeeResult r = saveBankFee(ctx, c.n);
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.focus, c.focus);
    }
    // The helper hands the typed text on unparsed, so the refusals above come from saveBankFee()
    // and not from the helper.
    EXPECT_EQ(fee("abc").feeText, "abc");
    EXPECT_EQ(saveBankFee(ctx, fee("", "")).message, "هذا الادخال غير صحيح");
    // Counts cannot be negative, so a sum of zero proves all four tables empty. The trace is among
    // them: a refused fee leaves no trace row either.
    EXPECT_EQ(count("bankfees") + count("details") + count("agentmove") + count("traceop"), 0);
}

TEST_F(BankFeesTest, AnAccountThatIsNoCustomersGetsOnlyItsEntry)
{
    NewBankFee n = fee("3");
    // An account outside the customers is charged with its own number as the code.
    n.chargedCode = n.chargedAccount = QStringLiteral("3101001");
    const SavedBankFee s = save(n);
    // customerRow tells the caller that no ledger row was written; the journal entry still has
    // both its lines, so the books balance without it.
    EXPECT_FALSE(s.customerRow);
    EXPECT_EQ(count("agentmove"), 0);
    EXPECT_EQ(count("details"), 2);
    EXPECT_EQ(rows("SELECT details FROM traceop"), QStringList{"3101001"});
}

TEST_F(BankFeesTest, AFailurePartWayLeavesNoRowOfTheFee)
{
    // The two steps interrupt the save at different depths, the second when the trace is to be
    // written. Whatever was written by then must be gone again.
    for (const char* step : {"agentmove", "traceop"}) {
        SCOPED_TRACE(step);
        // The hook is called with the name of each step and throws at the chosen one. It lives for
        // one round of the loop, so the two steps do not mix.
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw std::runtime_error("injected");
        });
        // The error reaches the caller instead of being turned into a refusal, which is reserved
        // for wrong input.
        EXPECT_THROW(saveBankFee(ctx, fee("7.5")), std::runtime_error);
        EXPECT_EQ(count("bankfees"), 0);
        EXPECT_EQ(count("agentmove"), 0);
        EXPECT_EQ(count("details"), 0);
        EXPECT_EQ(count("traceop"), 0);
    }
}

// The statement that writes the fee draws its numbers and commits it: an
// answer lost with the connection after the commit still reports the fee
// saved once, with the serial and entry its row keeps; lost before, nothing
// is saved and no number is used.
TEST_F(BankFeesTest, AFeeWhoseAnswerWasLostIsReportedWithItsNumbers)
{
    // A failed ASSERT leaves the body below before the hook is cleared by hand, so this object
    // stands outside it.
    vtest::CommitHookReset reset;
    // The body runs under both settings of the token notes. It is handed SetUp() because the
    // counts at its end are only right when each run starts without fees.
    vtest::withAndWithoutTokenNotes(*company, [&] { SetUp(); }, [&] {
        const SavedBankFee first = save(fee("5"));
        // The hook is asked before and after the commit and answers true where the connection is
        // to be lost. Here that is after it: the fee is stored, but the caller hears nothing.
        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
        const BankFeeResult lost = saveBankFee(ctx, fee("7.5"));
        // Cleared at once, so the statements that check the result run undisturbed.
        vdb::setCommitFaultHook({});
        ASSERT_TRUE(lost.saved()) << lost.message.toStdString();
        // Exactly one id further than the first fee: the lost answer did not lead to a second
        // save.
        EXPECT_EQ(lost.numbers.id, first.id + 1);
        EXPECT_EQ(lost.numbers.docno, bankFeeDocno(first.id + 1));
        EXPECT_EQ(lost.numbers.entry.entityNo, first.entry.entityNo + 1);
        EXPECT_GT(lost.numbers.seqsn, first.seqsn);
        // The reported numbers are compared with the stored row, since after a lost answer they
        // have to be recovered and not merely guessed by counting on.
        EXPECT_EQ(rows(QStringLiteral("SELECT seqsn, entityno FROM bankfees WHERE id = %1").arg(lost.numbers.id)),
                  QStringList{QStringLiteral("%1|%2").arg(lost.numbers.seqsn).arg(lost.numbers.entry.entityNo)});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE seqsn = %1 AND EntityNo = %2 AND docno = '%3'")
                           .arg(lost.numbers.seqsn)
                           .arg(lost.numbers.entry.entityNo)
                           .arg(lost.numbers.docno)),
                  QStringList{"2"});

        // Now the connection is lost before the commit. Nothing was stored, and the caller is told
        // so by NotSavedError.
        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return before; });
        EXPECT_THROW(saveBankFee(ctx, fee("9")), vdb::NotSavedError);
        vdb::setCommitFaultHook({});
        // The two fees are the first one and the one whose answer was lost, with two lines each;
        // the fee of 9 left none.
        EXPECT_EQ(count("bankfees"), 2);
        EXPECT_EQ(count("details"), 4);
        // The next entry follows directly on the second fee's: the attempt that was not saved left
        // no gap in the entry numbers.
        EXPECT_EQ(save(fee("1")).entry.entityNo, first.entry.entityNo + 2);
    });
}

TEST_F(BankFeesTest, TheListTakesThePeriodAndTheCurrencyWithBothAccountsKnown)
{
    // The fees are numbered from 40 because one of them is later picked out by its id.
    numberFrom(40);
    save(fee("1"));
    NewBankFee later = fee("2");
    // The last day of the period asked for below, to show that the end date is included.
    later.date = QDate(2025, 3, 31);
    save(later);
    // Same day as the first fee but in dollars, so only the currency can keep it out of the dinar
    // list.
    save(fee("3", "0", "USD"));
    NewBankFee unknownBank = fee("4");
    unknownBank.bankAccount = QStringLiteral("112999");  // the chart refuses it: never saved
    EXPECT_TRUE(saveBankFee(ctx, unknownBank).refused());

    const QList<BankFeeRow> march = listBankFees(ctx, March10, QDate(2025, 3, 31), QStringLiteral("LYD"));
    ASSERT_EQ(march.size(), 2);
    EXPECT_EQ(march[0].docno, "BF-000040");
    // The list carries the names of both accounts from the chart, which is why both must be found
    // there.
    EXPECT_EQ(march[0].madeenName, "شركة الواحة");
    EXPECT_EQ(march[0].daeenName, "مصرف الجمهورية");
    EXPECT_EQ(march[1].xdate, QDate(2025, 3, 31));
    // A period of a single day: the fee of the 31st drops out and the one of the 10th remains.
    EXPECT_EQ(listBankFees(ctx, March10, March10, QStringLiteral("LYD")).size(), 1);
    EXPECT_EQ(listBankFees(ctx, March10, March10, QStringLiteral("USD")).size(), 1);

    // A fee whose bank account left the chart is no longer listed.
    exec(QStringLiteral("UPDATE bankfees SET ToAcc = '112777' WHERE id = 40"));
    // 112777 is not in the chart, so the fee has no bank name to be joined with and falls out of
    // the list, though its row is still there.
    EXPECT_EQ(listBankFees(ctx, March10, March10, QStringLiteral("LYD")).size(), 0);

    // The sheet is made from the rows read earlier and not read anew, so it still holds both fees
    // after the change above.
    const QVector<QVariantList> sheet = bankFeeExportRows(march);
    ASSERT_EQ(sheet.size(), 2);
    // Values and headings are matched by position, so a column added to one needs adding to the
    // other.
    EXPECT_EQ(sheet[0].size(), bankFeeExportHeadings().size());
    EXPECT_EQ(sheet[1].value(0).toString(), "41");
    // The amount is exported as text with the company's decimals, three here.
    EXPECT_EQ(sheet[1].value(7).toString(), "2.000");
}

// The report shows a clerk (below level 3) no fee of a bank he may not
// view; from level 3 every bank's.
TEST_F(BankFeesTest, TheReportShowsAClerkNoFeeOfABankHeMayNotView)
{
    // Saved while the level is still 4 and no rights are given; the rights come afterwards, so
    // they bear on the listing alone.
    save(fee("1"));
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '112001', 0, 1, 1), ('0002', '112001', 1, 1, 1)"));
    // The operator here is 0001. The right of 0002 to view the same bank does not help him.
    ctx.operatorLevel = 2;
    EXPECT_TRUE(listBankFees(ctx, March10, March10, QStringLiteral("LYD")).isEmpty());
    exec(QStringLiteral("UPDATE casarights SET xview = 1 WHERE userid = '0001'"));
    EXPECT_EQ(listBankFees(ctx, March10, March10, QStringLiteral("LYD")).size(), 1);
    // The right is taken away again before the level is raised, so the fee can appear only because
    // of level 3.
    exec(QStringLiteral("UPDATE casarights SET xview = 0 WHERE userid = '0001'"));
    ctx.operatorLevel = 3;
    EXPECT_EQ(listBankFees(ctx, March10, March10, QStringLiteral("LYD")).size(), 1);
}

// A fee is paid out of its bank: once box rights are given, the form offers
// only the banks the operator may pay out of, and the save refuses any
// other one, whatever his level, before anything is written.
TEST_F(BankFeesTest, AFeeIsTakenOnlyFromABankTheOperatorMayPayOutOf)
{
    // A second bank for this test alone; the next reset removes it.
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('112002', 'مصرف الوحدة', 6)"));
    // Both bank accounts begin with 112 and stand at level 6, which is how the offered list finds
    // them.
    ctx.settings.GenBankAcc = QStringLiteral("112");
    ctx.settings.GenAccLevel = 6;  // the chart's depth, as the login reads it
    // Reads the list anew at each call, so the same lambda shows it before and after the rights
    // are given.
    const auto banks = [] {
        QStringList out;
        for (const FeeParty& p : feeBankAccounts(ctx))
            out << p.code;
        return out;
    };
    // No right given to anyone: every bank.
    EXPECT_EQ(banks(), (QStringList{"112001", "112002"}));
    // The rights are crossed on purpose: 0001 may view 112001 but not pay out of it, and may pay
    // out of 112002 without viewing it. Only xpaidout decides here, and level 4 does not lift it.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '112001', 1, 1, 0), ('0001', '112002', 0, 0, 1), ('0002', '112001', 1, 1, 1)"));
    EXPECT_EQ(banks(), QStringList{"112002"});
    // fee() pays from 112001, the bank he may not pay out of.
    const BankFeeResult r = saveBankFee(ctx, fee("5"));
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, "انت غير مخول بالعمل على هذه الخزينة او المصرف");
    EXPECT_EQ(r.focus, feebox::Bank);
    EXPECT_EQ(count("bankfees") + count("details") + count("agentmove") + count("traceop"), 0);
    NewBankFee other = fee("5");
    other.bankAccount = QStringLiteral("112002");
    save(other);
    EXPECT_EQ(rows(QStringLiteral("SELECT ToAcc FROM bankfees")), QStringList{"112002"});
    // Its delete asks the same right on the bank it stands in.
    exec(QStringLiteral("UPDATE casarights SET xpaidout = 0 WHERE userid = '0001' AND casaid = '112002'"));
    const qint64 id = rows(QStringLiteral("SELECT id FROM bankfees")).first().toLongLong();
    // Number of lines and sum of debits together tell whether the refused delete touched the
    // journal. IFNULL covers the sum over no rows, which is NULL.
    const QStringList before = rows(QStringLiteral("SELECT CONCAT(COUNT(*), '|', IFNULL(SUM(madeen), 0)) FROM details"));
    // Even with the question answered yes the delete is refused, and the fee, its lines and their
    // amounts are as before.
    const BankFeeDelete refused = deleteBankFee(ctx, id).answer(true);
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.message, "انت غير مخول بالعمل على هذه الخزينة او المصرف");
    EXPECT_EQ(count("bankfees"), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(COUNT(*), '|', IFNULL(SUM(madeen), 0)) FROM details")), before);
    // With the right given back the same delete goes through, so it was the right alone that held
    // it.
    exec(QStringLiteral("UPDATE casarights SET xpaidout = 1 WHERE userid = '0001' AND casaid = '112002'"));
    EXPECT_TRUE(deleteBankFee(ctx, id).answer(true).saved());
    EXPECT_EQ(count("bankfees"), 0);
}

// The second number, 1234567, cut to six digits is 123456, the first fee's. A delete that worked
// with the cut number would take the wrong fee's rows.
TEST_F(BankFeesTest, DeletingAFeePastSixDigitsLeavesTheFeeItsCutNumberNamed)
{
    numberFrom(123456);
    const SavedBankFee first = save(fee("7.5"));
    numberFrom(1234567);
    const SavedBankFee second = save(fee("12.5", "2.5"));
    ASSERT_EQ(first.id, 123456);
    ASSERT_EQ(second.id, 1234567);
    // Six digits are a least width and not a limit: longer ids are written in full.
    EXPECT_EQ(second.docno, "BF-1234567");
    EXPECT_EQ(rows("SELECT DISTINCT docno FROM details ORDER BY docno"), (QStringList{"BF-123456", "BF-1234567"}));

    // The first call only asks and deletes nothing; the work is done by answer(true) on the object
    // it returns.
    const BankFeeDelete asked = deleteBankFee(ctx, second.id);
    ASSERT_TRUE(asked.asking());
    EXPECT_EQ(asked.message, "هل ترغب فعلاً في حذف المعاملة رقم \n\rBF-1234567");
    // A no counts as refused and leaves everything in place; the same question can still be
    // answered yes afterwards.
    const BankFeeDelete no = asked.answer(false);
    EXPECT_TRUE(no.refused());
    EXPECT_EQ(count("bankfees"), 2);
    const BankFeeDelete d = asked.answer(true);
    ASSERT_TRUE(d.saved()) << d.message.toStdString();
    // Three lines for customer, bank and added amount, as this fee was saved with 2.5 added.
    EXPECT_EQ(d.numbers.journalLines, 3);
    EXPECT_EQ(d.numbers.customerRows, 1);
    EXPECT_EQ(rows("SELECT id FROM bankfees"), QStringList{"123456"});
    EXPECT_EQ(rows("SELECT docno, madeen, daeen FROM details ORDER BY madeen DESC"),
              (QStringList{"BF-123456|7.5000|0.0000", "BF-123456|0.0000|7.5000"}));
    EXPECT_EQ(rows("SELECT Docno, Debit FROM agentmove"), QStringList{"BF-123456|7.5000"});
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2 FROM traceop WHERE Operation = 'حذف معاملة مصرفية'"),
              QStringList{"حذف معاملة مصرفية|BF-1234567|1130015|112001"});
    EXPECT_EQ(d.message, "تم حذف المعاملة رقم\n\rBF-1234567");
    EXPECT_EQ(d.severity, core::Severity::Confirmation);

    // Deleted meanwhile elsewhere: nothing more goes.
    EXPECT_TRUE(deleteBankFee(ctx, second.id).answer(true).saved());
    // Deleting a fee that is already gone ends as done and not as an error; the two lines left
    // belong to the first fee.
    EXPECT_EQ(count("details"), 2);
}

// A fee written before the serials (its row and its rows without one) is
// deleted with its journal lines and its customer's ledger row, found by its
// document number; another fee's rows, and rows of the same number that
// carry a serial, stay.
TEST_F(BankFeesTest, AFeeSavedWithoutASerialIsDeletedWithAllItsRows)
{
    // The kept fee takes id 1, clear of the 7 given by hand below.
    numberFrom(1);
    const SavedBankFee kept = save(fee("4"));
    // Neither seqsn nor entityno is given, which is what marks the fee as one without a serial.
    exec(QStringLiteral(
        "INSERT INTO bankfees (id, FrAcc, ToAcc, xdate, xcurr, xmoney, xadd, bankName, chequeno, description) "
        "VALUES (7, '1130015', '112001', '2025-03-10', 'LYD', 12.5, 2.5, 'مصرف الوحدة', 'C7', 'عمولة')"));
    // The three lines balance, 15 against 12.5 and 2.5, and are tied to the fee only by BF-000007,
    // the number its id 7 yields.
    exec(QStringLiteral(
        "INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, docno, "
        "costcenter, xcurr, xrate, amount, xmadeen, xdaeen) VALUES "
        "(90, '03', '2025', '2025-03-10', '1130015', 15, 0, 'عمولة', 'C7', 'BF-000007', 1, 'LYD', 1, 0, 0, 0), "
        "(90, '03', '2025', '2025-03-10', '112001', 0, 12.5, 'عمولة', 'C7', 'BF-000007', 1, 'LYD', 1, 0, 0, 0), "
        "(90, '03', '2025', '2025-03-10', '42002', 0, 2.5, 'عمولة', 'C7', 'BF-000007', 1, 'LYD', 1, 0, 0, 0)"));
    // A serial of 0 stands for none, so this ledger row belongs to the fee.
    exec(QStringLiteral(
        "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, Debit, Credit, Remarks, Status, srvcode, "
        "xcurr, xrate, amount, seqsn) VALUES (15, '1130015', '2025-03-10', 'BF-000007', '0', 15, 0, 'عمولة', 'NW', "
        "101, 'LYD', 1, 0, 0)"));
    // Under the same number, a row that belongs to an operation with a serial.
    exec(QStringLiteral(
        "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Orderno, Debit, Credit, Remarks, Status, srvcode, "
        "xcurr, xrate, amount, seqsn) VALUES (15, '1130015', '2025-03-11', 'BF-000007', '0', 1, 0, 'اخرى', 'NW', "
        "101, 'LYD', 1, 0, 999)"));

    const BankFeeDelete d = deleteBankFee(ctx, 7).answer(true);
    ASSERT_TRUE(d.saved()) << d.message.toStdString();
    // All three lines and one ledger row are found by the document number. The row with serial 999
    // is not counted, though it has the same number and account.
    EXPECT_EQ(d.numbers.journalLines, 3);
    EXPECT_EQ(d.numbers.customerRows, 1);
    EXPECT_EQ(rows("SELECT id FROM bankfees"), QStringList{QString::number(kept.id)});
    EXPECT_EQ(rows("SELECT DISTINCT docno FROM details"), QStringList{kept.docno});
    EXPECT_EQ(count("details"), 2);
    // What remains is the kept fee's row, with its serial, and the row of the other operation.
    EXPECT_EQ(rows("SELECT Docno, seqsn FROM agentmove ORDER BY sn"),
              (QStringList{kept.docno + QStringLiteral("|%1").arg(kept.seqsn), "BF-000007|999"}));
    EXPECT_EQ(rows("SELECT details FROM traceop WHERE Operation = 'حذف معاملة مصرفية'"), QStringList{"BF-000007"});
}

TEST_F(BankFeesTest, TheDeleteNeedsLevelThreeAndFailsWhole)
{
    const SavedBankFee s = save(fee("7.5"));
    // Below level 3 the refusal comes in place of the question, so there is nothing to answer.
    ctx.operatorLevel = 2;
    const BankFeeDelete refused = deleteBankFee(ctx, s.id);
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.message, "لا يوجد لديك مستوى صلاحية لإجراء هذه العملية");
    ctx.operatorLevel = 3;
    {
        // The failure is raised at the trace step of the delete, and the counts after the block
        // show that the fee, its lines and its ledger row are all still there. The block ends the
        // hook, so the delete further down can succeed.
        core::ScopedFaultHook hook([](const QString& step) {
            if (step == QLatin1String("traceop"))
                throw std::runtime_error("injected");
        });
        EXPECT_THROW(deleteBankFee(ctx, s.id).answer(true), std::runtime_error);
    }
    EXPECT_EQ(count("bankfees"), 1);
    EXPECT_EQ(count("details"), 2);
    EXPECT_EQ(count("agentmove"), 1);
    EXPECT_TRUE(deleteBankFee(ctx, s.id).answer(true).saved());
    EXPECT_EQ(count("bankfees") + count("details") + count("agentmove"), 0);
}

// A fee whose customer row a settlement holds is kept whole, the refusal
// naming the settlement: deleted, it would leave the settlement no longer
// netting to zero. Either mark holds it.
TEST_F(BankFeesTest, AFeeWhoseCustomerRowIsSettledIsNotDeleted)
{
    // The second mark sets the settlement number without applyx, to show that the number alone is
    // enough to hold the fee.
    for (const char* mark : {"applyx = 1, compromise = '000009'", "compromise = '000009'"}) {
        SCOPED_TRACE(mark);
        // Called by hand so that the second mark starts without the fee the first round left,
        // since that one cannot be deleted.
        SetUp();
        const SavedBankFee s = save(fee("7.5"));
        // No condition is needed: the fee just saved has the only row in agentmove.
        exec(QStringLiteral("UPDATE agentmove SET %1").arg(QLatin1String(mark)));
        // Whole rows of the three tables are kept as text and compared after the refusal, so a
        // change in any column would show and not only a missing row.
        const QStringList before = rows("SELECT * FROM agentmove") + rows("SELECT * FROM details ORDER BY sn") +
                                   rows("SELECT * FROM bankfees");
        const BankFeeDelete d = deleteBankFee(ctx, s.id).answer(true);
        ASSERT_TRUE(d.refused());
        EXPECT_TRUE(d.message.contains(QStringLiteral("000009"))) << d.message.toStdString();
        EXPECT_EQ(d.severity, core::Severity::Error);
        EXPECT_EQ(rows("SELECT * FROM agentmove") + rows("SELECT * FROM details ORDER BY sn") +
                      rows("SELECT * FROM bankfees"),
                  before);
        // The trace is checked apart, as a refused delete must not be recorded as one that took
        // place.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop WHERE Operation = 'حذف معاملة مصرفية'"), QStringList{"0"});
    }
}

TEST_F(BankFeesTest, TheBankNamesAreAListTheAdministratorKeeps)
{
    QStringList names = bankNames(ctx);
    ASSERT_EQ(names.size(), 21);
    EXPECT_EQ(names.last(), "مصرف ليبيا المركزي");
    // The name is trimmed before it is stored. That is why the same name without blanks is a
    // duplicate on the next line, and blanks alone are no name.
    EXPECT_TRUE(addBankName(ctx, QStringLiteral(" مصرف جديد ")));
    EXPECT_FALSE(addBankName(ctx, QStringLiteral("مصرف جديد")));
    EXPECT_FALSE(addBankName(ctx, QStringLiteral("  ")));
    EXPECT_EQ(bankNames(ctx).last(), "مصرف جديد");
    EXPECT_TRUE(removeBankName(ctx, QStringLiteral("مصرف الوحدة")));
    // 21 names, one added and one removed make 21 again.
    EXPECT_EQ(bankNames(ctx).size(), 21);
    ctx.rights.IsVantoroAdmin = false;
    EXPECT_FALSE(mayEditBankNames(ctx));
    ctx.rights.IsVantoroAdmin = true;
    EXPECT_TRUE(mayEditBankNames(ctx));
    // The context is shared with the other tests, so the right is not left raised.
    ctx.rights.IsVantoroAdmin = false;
}

} // namespace
