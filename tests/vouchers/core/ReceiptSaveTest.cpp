// The save of a receipt voucher without a window: a vendor's receipt row by
// row, the four currency cases for each kind of party, the refusals (no
// rate to the local currency, no right on the box, the check chain, a used
// cheque), the date rule, a failure at the last row leaving nothing, and
// two workstations saving into one box at once.
#include "vouchers/core/ReceiptSave.h"
#include "platform/clock/Clock.h"
#include "shell/core/FaultHook.h"
#include "support/CommitHook.h"
#include "support/CoreContext.h"
#include "support/WorkedReceipt.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QSet>
#include <functional>
#include <mutex>
#include <QTimeZone>

#include <stdexcept>

using money::Amount;
using money::Rate;
using namespace vouchers;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }
Rate r(const char* text) { return *Rate::parse(QString::fromLatin1(text)); }

const QDate March10(2025, 3, 10);

class ReceiptSaveTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rcp"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1201012')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (5, 'الليبية', '2101005')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('110102', 'خزينة الفرع', 6), ('1201012', 'شركة النخيل', 6), ('2101005', 'الليبية', 6), "
                            "('3101001', 'ايرادات اخرى', 6)"));
        db->keepRows();
    }

    void SetUp() override
    {
        ctx.places = 3;
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
    }
    void TearDown() override
    {
        exec(QStringLiteral("DROP TRIGGER IF EXISTS fail_traceop"));
        vclock::clearOverride();
    }

    // 500 LYD into box 110101 from the vendor's account 2101005, in cash.
    static NewReceipt vendor500()
    {
        NewReceipt n = vtest::workedReceipt(March10);
        n.kind = PartyKind::Vendor;
        n.proposedNo = QStringLiteral("000001");
        n.cashAccount = QStringLiteral("110101");
        n.partyCode = QStringLiteral("5");
        n.partyName = QStringLiteral("الليبية");
        n.partyAccount = QStringLiteral("2101005");
        n.amountText = QStringLiteral("500.000");
        n.amount = n.equivalent = a("500");
        return n;
    }
    static NewReceipt customer(const char* amount)
    {
        NewReceipt n = vendor500();
        n.kind = PartyKind::Customer;
        n.partyCode = QStringLiteral("12");
        n.partyName = QStringLiteral("شركة النخيل");
        n.partyAccount = QStringLiteral("1201012");
        n.amount = n.equivalent = a(amount);
        n.amountText = QString::fromLatin1(amount);
        return n;
    }

    static int count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt();
    }
};

TEST_F(ReceiptSaveTest, AVendorReceiptInTheLocalCurrencyWritesItsRowsRowByRow)
{
    const ReceiptResult res = saveReceipt(ctx, vendor500());
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(res.numbers.receiptNo, 1);
    EXPECT_EQ(res.numbers.docno, "110101-000001");

    EXPECT_EQ(rows("SELECT vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, Credit, Description, "
                   "xcurr, xrate, amount, officeid, seqsn, compromise, xdebit, xcredit FROM vendorstatment"),
              QStringList{"2101005|2101005|4|2025-03-10|110101-000001|0|RC|0.0000|500.0000|دفعة على الحساب|LYD|"
                          "1.000000|500.0000|1|1|0|0.0000|500.0000"});
    EXPECT_EQ(rows("SELECT receiptno, xdate, docno, name, description, xmoney, PType, fracc, toacc, opid, compid, "
                   "officeid, usersign, invoce_no, xcurr, xrate, servcode, glaccno, amount, duedate, toxcurr, "
                   "clientbankaccno, chqflg, seqsn, xstatus, srvcode, CasaClosed FROM receipt"),
              QStringList{"1|2025-03-10|Vendor|سالم|دفعة على الحساب|500.0000|0|110101|5|0|35|1|AH|1|LYD|1.000000|16|"
                          "2101005|500.0000|2025-03-10|LYD|NULL|0|1|NW|0|0"});
    EXPECT_EQ(rows("SELECT EntityNo, Mon, Yr, AccNo, madeen, daeen, xmadeen, xdaeen, xcurr, xrate, amount, docno, "
                   "srvcode, costcenter, description, moredesc, glxcurr, seqsn FROM details ORDER BY madeen DESC"),
              (QStringList{"1|03|2025|110101|500.0000|0.0000|500.0000|0.0000|LYD|1.000000|500.0000|110101-000001|4|1|"
                           "دفعة على الحساب|سالم|LYD|1",
                           "1|03|2025|2101005|0.0000|500.0000|0.0000|500.0000|LYD|1.000000|500.0000|110101-000001|4|1|"
                           "دفعة على الحساب|سالم|LYD|1"}));
    EXPECT_EQ(rows("SELECT OpID, Operation, details, more1, more2, usn FROM traceop"),
              QStringList{"AH|استلام نقدية|000001 |5|500.000|1"});
    EXPECT_EQ(count("agentmove"), 0);
    EXPECT_EQ(count("invmovement"), 0);
}

TEST_F(ReceiptSaveTest, ACustomerReceiptPostsBothCustomerLedgersUnderItsSerial)
{
    const ReceiptResult res = saveReceipt(ctx, customer("250"));
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(rows("SELECT agentid, GenAccno, Docno, Debit, Credit, Remarks, Status, paxname, routex, srvcode, xcurr, "
                   "amount, grandtot, xdebit, xcredit, seqsn FROM agentmove"),
              QStringList{"12|1201012|110101-000001|0.0000|250.0000|0|NW|دفعة على الحساب سالم|نقدا  |4|LYD|-250.0000|"
                          "-250.0000|0.0000|250.0000|1"});
    EXPECT_EQ(rows("SELECT agencyid, GenAccno, Docno, Debit, Credit, Remarks, OpID, Status, paxname, description, "
                   "optype, xcurr, amount, seqsn FROM invmovement"),
              QStringList{"12|1201012|110101-000001|0.0000|250.0000|دفعة على الحساب|0001|1|سالم| دفعة نقدية ايصال "
                          "000001|2|LYD|-250.0000|1"});
    EXPECT_EQ(rows("SELECT docno, servcode, toacc FROM receipt"), QStringList{"Client|4|12"});
    // Its audit row with the postings and the one of the confirmation.
    EXPECT_EQ(count("traceop"), 2);
}

// ---------------------------------------------------------------- currency cases

struct CaseRow {
    const char* box;
    const char* account;
    const char* amount;      // EE4, box currency
    const char* rate;        // Edit8
    const char* equivalent;  // Edit9, account currency
    int number;
    const char* local;       // what the journal debits and credits
    const char* boxRate;     // the journal lines' rate: box currency to local
};

TEST_F(ReceiptSaveTest, TheFourCurrencyCasesBalanceInTheLocalCurrencyForEveryKindOfParty)
{
    exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8), ('EUR', 'LYD', 5.2)"));
    const CaseRow cases[] = {
        {"LYD", "LYD", "100", "1", "100", 1, "100.0000", "1.000000"},
        {"LYD", "USD", "100", "0.2", "20", 2, "100.0000", "1.000000"},
        {"USD", "LYD", "100", "4.8", "480", 3, "480.0000", "4.800000"},
        {"USD", "EUR", "100", "0.9", "90", 4, "480.0000", "4.800000"},
    };
    const PartyKind kinds[] = {PartyKind::Customer, PartyKind::Vendor, PartyKind::Other};
    for (const CaseRow& c : cases) {
        for (PartyKind kind : kinds) {
            SCOPED_TRACE(testing::Message() << "case " << c.number << " kind " << int(kind));
            NewReceipt n = customer(c.amount);
            n.kind = kind;
            if (kind == PartyKind::Vendor) {
                n.partyCode = QStringLiteral("5");
                n.partyAccount = QStringLiteral("2101005");
            } else if (kind == PartyKind::Other) {
                n.partyCode = n.partyAccount = QStringLiteral("3101001");
            }
            n.boxCurrency = QString::fromLatin1(c.box);
            n.accountCurrency = QString::fromLatin1(c.account);
            n.rate = r(c.rate);
            n.equivalent = a(c.equivalent);
            const ReceiptResult res = saveReceipt(ctx, n);
            ASSERT_TRUE(res.saved()) << res.message.toStdString();
            EXPECT_EQ(res.numbers.localValue, a(c.local));
            const QString seq = QString::number(res.numbers.seqsn);
            EXPECT_EQ(rows("SELECT SUM(madeen), SUM(daeen), COUNT(*), MIN(xcurr), MAX(xcurr) FROM details WHERE seqsn = " +
                           seq),
                      QStringList{QStringLiteral("%1|%1|2|%2|%2").arg(QLatin1String(c.local), QLatin1String(c.box))});
            // Both lines carry the box amount, whoever pays, at the rate from
            // the box currency to the local one.
            EXPECT_EQ(rows("SELECT DISTINCT amount, xrate FROM details WHERE seqsn = " + seq),
                      QStringList{QStringLiteral("%1|%2").arg(a(c.amount).rounded(4).toString(),
                                                              QLatin1String(c.boxRate))});
            if (kind == PartyKind::Customer) {
                EXPECT_EQ(rows("SELECT Credit, xcurr, amount FROM agentmove WHERE seqsn = " + seq),
                          QStringList{QStringLiteral("%1|%2|-%3").arg(QLatin1String(c.local), QLatin1String(c.account),
                                                                       a(c.equivalent).rounded(4).toString())});
                EXPECT_EQ(rows("SELECT Credit, xcurr FROM invmovement WHERE seqsn = " + seq),
                          QStringList{QStringLiteral("%1|%2").arg(QLatin1String(c.local), QLatin1String(c.account))});
            }
            if (kind == PartyKind::Vendor) {
                EXPECT_EQ(rows("SELECT Credit, xcurr, amount FROM vendorstatment WHERE seqsn = " + seq),
                          QStringList{QStringLiteral("%1|%2|%3").arg(QLatin1String(c.local), QLatin1String(c.account),
                                                                     a(c.equivalent).rounded(4).toString())});
            }
        }
    }
}

TEST_F(ReceiptSaveTest, BothCurrenciesForeignWithoutARateToTheLocalCurrencyIsRefused)
{
    NewReceipt n = customer("100");
    n.boxCurrency = QStringLiteral("USD");
    n.accountCurrency = QStringLiteral("EUR");
    n.rate = r("0.9");
    n.equivalent = a("90");
    const ReceiptResult res = saveReceipt(ctx, n);
    ASSERT_TRUE(res.refused());
    EXPECT_EQ(res.focus, box::Rate);
    for (const char* t : {"receipt", "details", "agentmove", "invmovement", "traceop"}) {
        EXPECT_EQ(count(t), 0) << t;
    }
}

// ---------------------------------------------------------------- refusals

TEST_F(ReceiptSaveTest, TheCheckChainRefusesInItsOrderWithTheBoxToFocus)
{
    struct Row {
        std::function<void(NewReceipt&)> change;
        const char* message;
        QString focus;
    };
    const Row table[] = {
        {[](NewReceipt& n) { n.proposedNo.clear(); }, "يجب تحديد رقم الايصال", box::Number},
        {[](NewReceipt& n) { n.partyName.clear(); }, "يجب  تحديد جهة الدفع", box::PartyCode},
        {[](NewReceipt& n) { n.amountText.clear(); }, "يجب  تحديد المبلغ المدفوع", box::Amount},
        {[](NewReceipt& n) { n.paymentType = -1; }, "يجب  تحديد طريقة الدفع", QString()},
        {[](NewReceipt& n) { n.statement.clear(); }, "يجب  تحديد البيــان", box::Statement},
        {[](NewReceipt& n) { n.paymentType = 1; n.bank = QStringLiteral("x"); }, "يجب  تحديد رقم الصك", box::Cheque},
        {[](NewReceipt& n) { n.paymentType = 1; n.chequeNo = QStringLiteral("7"); }, "يجب  تحديد اسم المصرف", box::Bank},
        {[](NewReceipt& n) { n.rate = Rate(); }, "سعر الصرف يجب ان لا يساوي صفر", box::Rate},
        {[](NewReceipt& n) { n.cashAccountName.clear(); }, "يجب  تحديد الحساب المستلم", box::CashAccountName},
        {[](NewReceipt& n) { n.accountCurrency.clear(); }, "يجب  تحديد نوع العملة", box::AccountCurrency},
        {[](NewReceipt& n) { n.boxCurrency.clear(); }, "يجب  تحديد نوع العملة", box::CashAccount},
        {[](NewReceipt& n) { n.dueDate = n.date.addDays(-1); },
         "تاريخ الاستحقاق يجب ان يكون اكبر من او يساوي تاريخ القبض", box::PartyCode},
        {[](NewReceipt& n) { n.paymentType = 2; }, "في حالة استلام اي مبلغ غير نقدي يجب تحديد اسم المصرف ورقم الصك او المستند",
         QString()},
    };
    for (const Row& row : table) {
        NewReceipt n = vendor500();
        row.change(n);
        const ReceiptResult res = saveReceipt(ctx, n);
        ASSERT_TRUE(res.refused()) << row.message;
        EXPECT_EQ(res.message, QString::fromUtf8(row.message));
        EXPECT_EQ(res.focus, row.focus) << row.message;
    }
    EXPECT_EQ(count("receipt"), 0);
}

// What would post another voucher than the one meant is refused before
// anything is written: a rate left from another account currency when both
// currencies are the same, an amount that is not positive or does not fit
// its column, a due date before the date the voucher keeps, boxes of blanks.
TEST_F(ReceiptSaveTest, AmountsRatesDatesAndBlankBoxesThatWouldPostAnotherVoucherAreRefused)
{
    // A cash receipt already saved: its cheque number is empty.
    ASSERT_TRUE(saveReceipt(ctx, customer("10")).saved());
    const QStringList before = rows(QStringLiteral("SELECT COUNT(*) FROM receipt UNION ALL SELECT COUNT(*) FROM details "
                                                   "UNION ALL SELECT COUNT(*) FROM agentmove UNION ALL SELECT COUNT(*) "
                                                   "FROM traceop"));
    struct Row {
        const char* name;
        std::function<void(NewReceipt&)> change;
        const char* message;
        QString focus;
    };
    const char* const sameCurrencies =
        "عملة الخزينة وعملة الحساب واحدة: سعر الصرف يجب ان يساوي 1 والمبلغ المعادل يساوي المبلغ";
    const Row table[] = {
        {"stale rate", [](NewReceipt& n) { n.rate = r("0.206186"); n.equivalent = a("20.62"); }, sameCurrencies,
         box::Rate},
        {"stale equivalent", [](NewReceipt& n) { n.equivalent = a("20.62"); }, sameCurrencies, box::Rate},
        {"negative", [](NewReceipt& n) { n.amount = n.equivalent = a("-50"); n.amountText = QStringLiteral("-50"); },
         "يجب  تحديد المبلغ المدفوع", box::Amount},
        {"zero", [](NewReceipt& n) { n.amount = n.equivalent = a("0"); n.amountText = QStringLiteral("0"); },
         "يجب  تحديد المبلغ المدفوع", box::Amount},
        {"amount too large",
         [](NewReceipt& n) { n.amount = n.equivalent = Amount::fromInt(100000000000000LL); },
         "المبلغ في خانة المبلغ أكبر مما يمكن حفظه", box::Amount},
        {"equivalent too large",
         [](NewReceipt& n) {
             n.boxCurrency = QStringLiteral("USD");
             n.amount = a("99999999999999");
             n.rate = r("4.8");
             n.equivalent = n.amount.times(n.rate);
         },
         "المبلغ في خانة مايعادل أكبر مما يمكن حفظه", QStringLiteral("Edit9")},
        {"due date before the server's date",
         [](NewReceipt& n) { n.date = QDate(2025, 2, 27); n.dueDate = QDate(2025, 3, 1); },
         "تاريخ الاستحقاق يجب ان يكون اكبر من او يساوي تاريخ القبض", box::PartyCode},
        {"blank statement", [](NewReceipt& n) { n.statement = QStringLiteral("   "); }, "يجب  تحديد البيــان",
         box::Statement},
        {"blank party", [](NewReceipt& n) { n.partyName = QStringLiteral("  "); }, "يجب  تحديد جهة الدفع",
         box::PartyCode},
        {"blank cheque",
         [](NewReceipt& n) { n.paymentType = 1; n.bank = QStringLiteral("مصرف الوحدة"); n.chequeNo = QStringLiteral("  "); },
         "يجب  تحديد رقم الصك", box::Cheque},
        // Not "a cheque with that number exists": the cash receipt's empty
        // number is no cheque.
        {"blank document of a transfer",
         [](NewReceipt& n) { n.paymentType = 2; n.bank = QStringLiteral("مصرف الوحدة"); n.chequeNo = QStringLiteral("  "); },
         "في حالة استلام اي مبلغ غير نقدي يجب تحديد اسم المصرف ورقم الصك او المستند", QString()},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        NewReceipt n = customer("100");
        row.change(n);
        const ReceiptResult res = saveReceipt(ctx, n);
        ASSERT_TRUE(res.refused());
        EXPECT_EQ(res.message, QString::fromUtf8(row.message));
        EXPECT_EQ(res.focus, row.focus);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM receipt UNION ALL SELECT COUNT(*) FROM details UNION ALL "
                                  "SELECT COUNT(*) FROM agentmove UNION ALL SELECT COUNT(*) FROM traceop")),
              before);
}

// Texts that each fit their box are joined into one ledger column where the
// column takes them, cut to its width; each keeps its whole text in its own
// column.
TEST_F(ReceiptSaveTest, TextsJoinedIntoOneLedgerColumnAreCutToItAndKeptWholeInTheirOwn)
{
    NewReceipt n = customer("100");
    n.statement = QString(100, QChar(0x0628));
    n.payer = QString(60, QChar(0x0633));
    n.paymentType = 1;
    n.paymentName = QStringLiteral("صك");
    n.chequeNo = QString(40, QLatin1Char('7'));
    n.bank = QString(60, QChar(0x0645));
    const ReceiptResult res = saveReceipt(ctx, n);
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT CHAR_LENGTH(paxname), CHAR_LENGTH(routex), paxname = LEFT(CONCAT(:s, ' ', :p), "
                                  "150) FROM agentmove")
                       .replace(QStringLiteral(":s"), QStringLiteral("'") + n.statement + QStringLiteral("'"))
                       .replace(QStringLiteral(":p"), QStringLiteral("'") + n.payer + QStringLiteral("'"))),
              QStringList{"150|100|1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT CHAR_LENGTH(description), CHAR_LENGTH(name), CHAR_LENGTH(bank), "
                                  "CHAR_LENGTH(chequeno) FROM receipt")),
              QStringList{"100|60|60|40"});
}

// A text longer than a column it is written to is refused in the clerk's
// words, naming its box, before anything is written; at the column's width
// it is taken (a letter outside the basic plane counts as one).
TEST_F(ReceiptSaveTest, ATextLongerThanItsColumnIsRefusedNamingItsBox)
{
    struct Case {
        const char* what;
        PartyKind kind;
        std::function<void(NewReceipt&)> lengthen;
        const char* message;
        QString focus;
    };
    const Case cases[] = {
        {"statement of a vendor", PartyKind::Vendor, [](NewReceipt& n) { n.statement = QString(256, QChar(0x0628)); },
         "البيان اطول من 255 حرفاً", box::Statement},
        {"payer of a customer", PartyKind::Customer, [](NewReceipt& n) { n.payer = QString(151, QChar(0x0633)); },
         "اسم الشخص اطول من 150 حرفاً", QStringLiteral("Edit5")},
        {"payer of another account (its journal note)", PartyKind::Other,
         [](NewReceipt& n) { n.payer = QString(151, QChar(0x0633)); }, "اسم الشخص اطول من 150 حرفاً",
         QStringLiteral("Edit5")},
        {"bank", PartyKind::Vendor,
         [](NewReceipt& n) {
             n.paymentType = 1;
             n.chequeNo = QStringLiteral("777");
             n.bank = QString(151, QChar(0x0645));
         },
         "اسم المصرف اطول من 150 حرفاً", box::Bank},
        {"cheque number", PartyKind::Vendor,
         [](NewReceipt& n) {
             n.paymentType = 1;
             n.bank = QStringLiteral("مصرف الجمهورية");
             n.chequeNo = QString(300, QLatin1Char('7'));
         },
         "رقم الصك اطول من 50 حرفاً", box::Cheque},
        {"customer's bank account", PartyKind::Customer,
         [](NewReceipt& n) { n.clientBankAccount = QString(51, QLatin1Char('4')); }, "رقم حساب العميل اطول من 50 حرفاً",
         QStringLiteral("Edit3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewReceipt n = c.kind == PartyKind::Customer ? customer("100") : vendor500();
        if (c.kind == PartyKind::Other) {
            n.kind = PartyKind::Other;
            n.partyCode = n.partyAccount = QStringLiteral("3101001");
        }
        c.lengthen(n);
        const ReceiptResult res = saveReceipt(ctx, n);
        ASSERT_TRUE(res.refused());
        EXPECT_EQ(res.message, QString::fromUtf8(c.message));
        EXPECT_EQ(res.focus, c.focus);
        EXPECT_EQ(res.severity, core::Severity::Error);
        for (const char* t : {"receipt", "details", "agentmove", "vendorstatment", "invmovement", "traceop"}) {
            EXPECT_EQ(count(t), 0) << t;
        }
    }
    // At the widths: saved whole.
    NewReceipt n = customer("100");
    n.statement = QString(254, QChar(0x0628)) + QString::fromUcs4(U"\U0001F600");
    n.payer = QString(150, QChar(0x0633));
    n.paymentType = 1;
    n.bank = QStringLiteral("مصرف الجمهورية");
    n.chequeNo = QString(50, QLatin1Char('7'));
    n.clientBankAccount = QString(50, QLatin1Char('4'));
    const ReceiptResult res = saveReceipt(ctx, n);
    ASSERT_TRUE(res.saved()) << res.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT CHAR_LENGTH(description), CHAR_LENGTH(name), CHAR_LENGTH(chequeno), "
                                  "CHAR_LENGTH(clientbankaccno) FROM receipt")),
              QStringList{"255|150|50|50"});
}

TEST_F(ReceiptSaveTest, AChequeNumberOfAnotherLiveReceiptIsRefusedAndAVoidedOneIsFree)
{
    NewReceipt n = vendor500();
    n.paymentType = 1;
    n.bank = QStringLiteral("مصرف الجمهورية");
    n.chequeNo = QStringLiteral("CH-77");
    ASSERT_TRUE(saveReceipt(ctx, n).saved());
    n.bank = QStringLiteral("مصرف الوحدة");
    const ReceiptResult again = saveReceipt(ctx, n);
    ASSERT_TRUE(again.refused());
    EXPECT_EQ(again.message, QStringLiteral("يوجد صك بنفس الرقم على مصرف - مصرف الجمهورية"));
    exec(QStringLiteral("UPDATE receipt SET xstatus = 'VO'"));
    EXPECT_TRUE(saveReceipt(ctx, n).saved());
}

// One cheque received at the same moment on eight workstations, each
// naming its own bank and some typing the number in other letters (one
// cheque to the look, which takes no account of case): one receipt is
// saved, every other is refused naming the saved one's bank, and nothing
// else of theirs is written. Then again over a cheque of another number,
// with the first still live, at REPEATABLE READ (where the program keeps
// its saves on a server that logs by statement).
TEST_F(ReceiptSaveTest, OneChequeReceivedAtOnceOnEightWorkstationsIsSavedOnce)
{
    constexpr int kStations = 8;
    const char* const tables[] = {"receipt", "details", "agentmove", "invmovement", "traceop"};
    const auto counts = [&] {
        QStringList c;
        for (const char* t : tables)
            c << QString::number(count(t));
        return c;
    };
    // What one receipt of the cheque writes, table by table.
    ASSERT_TRUE(saveReceipt(ctx, customer("250")).saved());
    const QStringList one = counts();
    db->reset();

    const struct {
        const char* cheque;
        bool repeatableRead;
    } rounds[] = {{"CH-250", false}, {"ch-4711", true}};
    for (const auto& [cheque, repeatableRead] : rounds) {
        SCOPED_TRACE(cheque);
        const QStringList before = counts();
        const long long retriedBefore = vdb::retryCount();
        std::mutex m;
        QStringList saved, refused;
        const auto failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& c, int w) {
            if (repeatableRead)
                c.company().execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
            NewReceipt n = customer("250");
            n.paymentType = 1;
            n.paymentName = QStringLiteral("صك");
            n.bank = QStringLiteral("مصرف %1").arg(w);
            n.chequeNo = w % 2 ? QString::fromLatin1(cheque).toUpper() : QString::fromLatin1(cheque).toLower();
            const ReceiptResult res = saveReceipt(c, n);
            const std::lock_guard<std::mutex> hold(m);
            (res.saved() ? saved : refused) << (res.saved() ? n.bank : res.message);
        });
        for (const std::string& f : failures)
            EXPECT_EQ(f, "");
        // They waited on the cheque's gate, none in a circle.
        EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
        ASSERT_EQ(saved.size(), 1) << saved.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(refused, QStringList(kStations - 1, QStringLiteral("يوجد صك بنفس الرقم على مصرف - ") + saved.first()));
        QStringList after = counts();
        for (int k = 0; k < after.size(); ++k)
            EXPECT_EQ(after[k].toInt() - before[k].toInt(), one[k].toInt()) << tables[k];
        EXPECT_EQ(rows(QStringLiteral("SELECT bank FROM receipt WHERE chequeno = '%1'").arg(QLatin1String(cheque))),
                  saved);
    }
}

TEST_F(ReceiptSaveTest, AnOperatorWithoutTheReceiptRightOnTheBoxIsRefused)
{
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 1, 0, 1), ('0001', '110102', 1, 1, 0)"));
    const ReceiptResult res = saveReceipt(ctx, vendor500());
    ASSERT_TRUE(res.refused());
    EXPECT_EQ(res.focus, box::CashAccount);
    EXPECT_EQ(count("receipt"), 0);
    NewReceipt other = vendor500();
    other.cashAccount = QStringLiteral("110102");
    EXPECT_TRUE(saveReceipt(ctx, other).saved());
}

TEST_F(ReceiptSaveTest, TheEntryTakesTheMonthOfTheDateTheVoucherKeeps)
{
    // A non-administrator's voucher dated in February is saved with the
    // server's date (10 March): its entry is of March as well.
    NewReceipt n = vendor500();
    n.date = QDate(2025, 2, 27);
    n.dueDate = March10;
    ReceiptResult res = saveReceipt(ctx, n);
    ASSERT_TRUE(res.saved());
    EXPECT_EQ(rows("SELECT DISTINCT xdate, Mon, Yr FROM details"), QStringList{"2025-03-10|03|2025"});
    EXPECT_EQ(rows("SELECT xdate FROM receipt"), QStringList{"2025-03-10"});
    core::Context admin = ctx;
    admin.rights.IsVantoroAdmin = true;
    res = saveReceipt(admin, n);
    ASSERT_TRUE(res.saved());
    EXPECT_EQ(rows("SELECT DISTINCT xdate, Mon, Yr, EntityNo FROM details WHERE seqsn = " +
                   QString::number(res.numbers.seqsn)),
              QStringList{"2025-02-27|02|2025|1"});
}

TEST_F(ReceiptSaveTest, AHeldChequeMarksEveryRowOfTheVoucher)
{
    NewReceipt n = customer("75");
    n.paymentType = 1;
    n.bank = QStringLiteral("مصرف التجارة");
    n.chequeNo = QStringLiteral("991");
    core::Context c = ctx;
    c.settings.GenOnHold = true;
    ASSERT_TRUE(saveReceipt(c, n).saved());
    EXPECT_EQ(rows("SELECT chqflg FROM receipt"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT DISTINCT chqflg FROM details"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT chqflg FROM agentmove"), QStringList{"1"});
}

// ---------------------------------------------------------------- one transaction

TEST_F(ReceiptSaveTest, AFailureAtTheLastRowLeavesNothingAndNoNumberUsed)
{
    for (PartyKind kind : {PartyKind::Customer, PartyKind::Vendor, PartyKind::Other}) {
        exec(QStringLiteral("CREATE TRIGGER fail_traceop BEFORE INSERT ON traceop FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected'"));
        NewReceipt n = customer("40");
        n.kind = kind;
        if (kind == PartyKind::Vendor)
            n = vendor500();
        EXPECT_THROW(saveReceipt(ctx, n), vdb::DbError);
        for (const char* t : {"receipt", "details", "agentmove", "vendorstatment", "invmovement", "traceop"}) {
            EXPECT_EQ(count(t), 0) << t;
        }
        exec(QStringLiteral("DROP TRIGGER fail_traceop"));
    }
    // A failure before each of the customer receipt's tables, the last included.
    for (const char* step : {"numbers", "details", "agentmove", "receipt", "invmovement", "traceop"}) {
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
        });
        EXPECT_THROW(saveReceipt(ctx, customer("40")), vdb::DbError) << step;
        for (const char* t : {"receipt", "details", "agentmove", "invmovement", "traceop"}) {
            EXPECT_EQ(count(t), 0) << step << " " << t;
        }
    }
    const ReceiptResult res = saveReceipt(ctx, vendor500());
    ASSERT_TRUE(res.saved());
    EXPECT_EQ(res.numbers.receiptNo, 1);
    EXPECT_EQ(res.numbers.entry.entityNo, 1);
}

// The statement that writes the voucher commits it: an answer lost with the
// connection after the commit still reports the voucher saved once, with the
// entry number its row keeps; lost before, nothing is saved.
TEST_F(ReceiptSaveTest, AVoucherWhoseAnswerWasLostIsReportedWithItsNumbers)
{
    vtest::CommitHookReset reset;
    // The entry number is noted on the save's token; where the tokens keep
    // no notes it is read from the voucher's row.
    vtest::withAndWithoutTokenNotes(*company, [&] { SetUp(); }, [&] {
        ASSERT_TRUE(saveReceipt(ctx, vendor500()).saved());
        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
        const ReceiptResult res = saveReceipt(ctx, customer("40"));
        vdb::setCommitFaultHook({});
        ASSERT_TRUE(res.saved()) << res.message.toStdString();
        EXPECT_EQ(res.numbers.receiptNo, 2);
        EXPECT_EQ(res.numbers.entry.entityNo, 2);
        EXPECT_EQ(count("receipt"), 2);
        EXPECT_EQ(rows("SELECT COUNT(DISTINCT EntityNo) FROM details"), QStringList{"2"});

        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return before; });
        EXPECT_THROW(saveReceipt(ctx, customer("41")), vdb::NotSavedError);
        vdb::setCommitFaultHook({});
        EXPECT_EQ(count("receipt"), 2);
        EXPECT_EQ(saveReceipt(ctx, vendor500()).numbers.receiptNo, 3);
    });
}

TEST_F(ReceiptSaveTest, AnAccountTheChartDoesNotKnowIsRefusedByThePosting)
{
    NewReceipt n = vendor500();
    n.cashAccount = QStringLiteral("119999");
    const ReceiptResult res = saveReceipt(ctx, n);
    ASSERT_TRUE(res.refused());
    for (const char* t : {"receipt", "details", "vendorstatment", "traceop"}) {
        EXPECT_EQ(count(t), 0) << t;
    }
    EXPECT_EQ(saveReceipt(ctx, vendor500()).numbers.receiptNo, 1);
}

TEST_F(ReceiptSaveTest, TwoWorkstationsSavingIntoOneBoxGetDistinctConsecutiveNumbers)
{
    constexpr int kStations = 2, kEach = 10;
    QList<qint64> numbers[kStations];
    const std::vector<std::string> failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& c, int w) {
        for (int i = 0; i < kEach; ++i) {
            // Both show the same proposal: it is only a proposal.
            const ReceiptResult res = saveReceipt(c, customer("10"));
            if (!res.saved())
                throw std::runtime_error(res.message.toStdString());
            numbers[w] << res.numbers.receiptNo;
        }
    });
    QSet<qint64> all;
    for (int w = 0; w < kStations; ++w) {
        EXPECT_EQ(failures[w], "");
        for (qint64 n : numbers[w])
            all << n;
    }
    EXPECT_EQ(all.size(), kStations * kEach);
    for (qint64 n = 1; n <= kStations * kEach; ++n) {
        EXPECT_TRUE(all.contains(n)) << n;
    }
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT EntityNo), COUNT(*) FROM details"), QStringList{"20|40"});
}

} // namespace
