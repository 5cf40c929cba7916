// The cash sales and credit invoices without a window: every row a cash sale
// writes (local, cheque, foreign currency), the settlement reaching only the
// invoiced services of the customer, the refusals before anything is written,
// the credit invoice's sales and returns roads, and a failure part-way
// leaving every table and the chosen services as they were.
#include "invoicing/core/CashSale.h"
#include "ledger/core/Posting.h"
#include "invoicing/core/CreditInvoice.h"
#include "vouchers/core/ReceiptChange.h"
#include "platform/clock/Clock.h"
#include "platform/db/StatementTap.h"
#include "shell/core/FaultHook.h"
#include "shell/core/RowWriters.h"
#include "support/CommitHook.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <atomic>
#include <string>
#include <thread>

using money::Amount;
using money::Rate;
using namespace invoicing;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

const QDate March10(2025, 3, 10);

class CashCreditInvoiceTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("cash"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1201012'), "
                            "('13', 'شركة الواحة', '1201013')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('1201012', 'شركة النخيل', 6), ('1201013', 'شركة الواحة', 6)"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma01 LIKE temproforma"));
        db->keepRows();
    }

    void SetUp() override
    {
        ctx.places = 3;
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        // Two tickets of customer 12, and a ticket of customer 13 whose
        // number and carrier equal the first one's.
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(201, '1111111111', 148, 1, 12, 300, 300), (202, '2222222222', 148, 1, 12, 200, 200), "
                            "(301, '1111111111', 148, 1, 13, 300, 300)"));
        exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Debit, Status, airlineid, srvcode, usn) "
                            "VALUES (12, '1201012', '1111111111', 300, 'NW', '148', 1, 201), "
                            "(12, '1201012', '2222222222', 200, 'NW', '148', 1, 202), "
                            "(13, '1201013', '1111111111', 300, 'NW', '148', 1, 301)"));
    }
    void TearDown() override { vclock::clearOverride(); }

    static void choose(qint64 usn, const char* docno, const char* amount, qint64 line,
                       const QString& currency = QStringLiteral("LYD"))
    {
        chooseOn(ctx, usn, docno, amount, line, currency);
    }
    static void chooseOn(const core::Context& on, qint64 usn, const char* docno, const char* amount, qint64 line,
                         const QString& currency = QStringLiteral("LYD"))
    {
        core::AddTempProforma(on, QDateTime(March10, QTime(9, 0)), int(line), 1, 0, 12, QStringLiteral("شركة النخيل"),
                              QString::fromLatin1(docno), a(amount), QStringLiteral("AH"), QStringLiteral("طرابلس - تونس"),
                              QStringLiteral("سالم علي"), QString::fromLatin1(docno), QString(), QStringLiteral("148"),
                              QStringLiteral("000017"), QStringLiteral("NW"), currency, Rate::one(), a(amount), usn, 7);
    }
    static void chooseBoth()
    {
        choose(201, "1111111111", "300", 1);
        choose(202, "2222222222", "200", 2);
    }

    static CashSale sale500()
    {
        CashSale s;
        s.proposedReceiptNo = QStringLiteral("000001");
        s.date = March10;
        s.cashAccount = QStringLiteral("110101");
        s.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        s.custid = 12;
        s.custname = QStringLiteral("شركة النخيل");
        s.custAccount = QStringLiteral("1201012");
        s.payer = QStringLiteral("سالم علي");
        s.amountText = QStringLiteral("500.000");
        s.amount = s.equivalent = s.toBePaid = a("500");
        s.paymentType = 0;
        s.paymentName = QStringLiteral("نقدي");
        s.statement = QStringLiteral("سداد قيمة تذكرة");
        s.currency = QStringLiteral("LYD");
        s.rate = Rate::one();
        return s;
    }
    static CreditInvoice credit()
    {
        CreditInvoice c;
        c.custid = 12;
        c.custname = QStringLiteral("شركة النخيل");
        c.custAccount = QStringLiteral("1201012");
        c.remarks = QStringLiteral("حجز مارس");
        c.currency = QStringLiteral("LYD");
        c.rate = Rate::one();
        return c;
    }

    static int count(const char* table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).toInt();
    }
};

TEST_F(CashCreditInvoiceTest, ACashSaleWritesTheInvoiceItsReceiptTheSettlementAndTheEntry)
{
    exec(QStringLiteral("INSERT INTO compromisn (sn) VALUES (11)"));
    chooseBoth();
    const CashSaleResult r = saveCashSale(ctx, sale500());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.invno, 1);
    EXPECT_EQ(r.numbers.receiptNo, 1);
    EXPECT_EQ(r.numbers.compromiseNo, 12);
    EXPECT_EQ(r.numbers.docno, "110101-000001");

    EXPECT_EQ(rows("SELECT invno, subinvno, XDate, custid, custname, Docno, amount, OpID, GenCompID, paid, "
                   "paidamount, dueamount, receiptno, xcurr, xrate, invsign FROM invoices"),
              QStringList{"1|1|2025-03-10|12|شركة النخيل|000001|500.0000|AH|35|1|500.0000|0.0000|000001|LYD|"
                          "1.000000|L"});
    EXPECT_EQ(rows("SELECT invno, docno, amount, usn, seqsn, tr, airlineid FROM invdetails ORDER BY sn"),
              (QStringList{"1|1111111111|300.0000|201|7|000017|148", "1|2222222222|200.0000|202|7|000017|148"}));
    EXPECT_EQ(rows("SELECT receiptno, xdate, duedate, docno, name, description, xmoney, amount, PType, bank, "
                   "chequeno, fracc, toacc, glaccno, opid, compid, officeid, usersign, invoce_no, servcode, xcurr, "
                   "toxcurr, xrate FROM receipt"),
              QStringList{"1|2025-03-10|2025-03-10|000001|سالم علي|سداد قيمة تذكرة|500.0000|500.0000|0|||110101|12|"
                          "1201012|1|35|1|AH|1|4|LYD|LYD|1.000000"});
    // The services of customer 12 and the payment share the settlement;
    // customer 13's ticket of the same number stays open.
    EXPECT_EQ(rows("SELECT agentid, usn, Docno, Debit, Credit, grandtot, amount, srvcode, applyx, compromise, "
                   "paxname, routex FROM agentmove ORDER BY sn"),
              (QStringList{"12|201|1111111111|300.0000|0.0000|0.0000|0.0000|1|1|000012|NULL|NULL",
                           "12|202|2222222222|200.0000|0.0000|0.0000|0.0000|1|1|000012|NULL|NULL",
                           "13|301|1111111111|300.0000|0.0000|0.0000|0.0000|1|0|NULL|NULL|NULL",
                           "12|0|110101-000001|0.0000|500.0000|-500.0000|-500.0000|4|1|000012|سداد قيمة تذكرة|"
                           "نقدي  "}));
    EXPECT_EQ(rows("SELECT agencyid, GenAccno, Docno, Debit, Credit, Remarks, OpID, paxname, description, optype, "
                   "amount FROM invmovement ORDER BY sn"),
              (QStringList{"12|1201012|000001|500.0000|0.0000|سداد قيمة تذكرة|0001|سالم علي|فاتورة مبيعات نقدية|1|"
                           "500.0000",
                           "12|1201012|000001|0.0000|500.0000|سداد قيمة تذكرة|0001|سالم علي| دفعة نقدية ايصال "
                           "000001|2|-500.0000"}));
    EXPECT_EQ(rows("SELECT EntityNo, Mon, Yr, AccNo, madeen, daeen, xmadeen, xdaeen, amount, xcurr, docno, srvcode, "
                   "description, moredesc FROM details ORDER BY madeen DESC"),
              (QStringList{"1|03|2025|110101|500.0000|0.0000|500.0000|0.0000|500.0000|LYD|110101-000001|4|"
                           "سداد قيمة تذكرة|سالم علي",
                           "1|03|2025|1201012|0.0000|500.0000|0.0000|500.0000|500.0000|LYD|110101-000001|4|"
                           "سداد قيمة تذكرة|سالم علي"}));
    EXPECT_EQ(rows("SELECT usn, invstatus, invno, paid, dueamount, cashierid, receiptno, cashdate FROM cashier "
                   "ORDER BY usn"),
              (QStringList{"201|1|1|300.0000|0.0000|AH|110101-000001|2025-03-10",
                           "202|1|1|200.0000|0.0000|AH|110101-000001|2025-03-10",
                           "301|0|0|NULL|NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(rows("SELECT Operation, details FROM traceop WHERE usn = '0' ORDER BY sn"),
              (QStringList{"Start Cash Invoice|000001", "Finish Cash Invoice|000001"}));
    EXPECT_EQ(rows("SELECT Operation, details FROM traceop ORDER BY sn"),
              (QStringList{"Start Cash Invoice|000001", "Start receipt|000001", "Finish receipt|000001",
                           "Finish Cash Invoice|000001", "استلام نقدية|000001"}));
    EXPECT_EQ(count("invno"), 1);
    EXPECT_EQ(count("temproforma01"), 0);
}

// With the ledger rows the cashier file read with the choice, the sale
// settles those rows of its customer's services, by their keys: a row a
// service took after it was chosen (a refund's credit) stays open, and
// would otherwise sit in the sale's settlement unpaid; another customer's
// row of the same service is left as it is. A row already settled when it
// was chosen is refused in the guard's words, and nothing is written.
TEST_F(CashCreditInvoiceTest, TheSaleSettlesTheLedgerRowsChosenWithItsServices)
{
    chooseBoth();
    CashSale s = sale500();
    s.chosenRows = ledger::chosenRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofServices({201, 202, 301}));
    ASSERT_EQ(s.chosenRows.size(), 3);
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Credit, Status, airlineid, srvcode, usn) "
                        "VALUES (12, '1201012', '1111111111', 250, 'RF', '148', 1, 201)"));
    const CashSaleResult r = saveCashSale(ctx, s);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows("SELECT agentid, usn, Debit, Credit, applyx, IFNULL(compromise, '') FROM agentmove ORDER BY sn"),
              (QStringList{"12|201|300.0000|0.0000|1|000001", "12|202|200.0000|0.0000|1|000001",
                           "13|301|300.0000|0.0000|0|", "12|201|0.0000|250.0000|0|",
                           "12|0|0.0000|500.0000|1|000001"}));

    SetUp();
    chooseBoth();
    exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '000005' WHERE usn = 202"));
    s.chosenRows = ledger::chosenRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofServices({201, 202}));
    const QStringList before = rows("SELECT * FROM agentmove ORDER BY sn") + rows("SELECT * FROM cashier ORDER BY sn");
    const CashSaleResult refused = saveCashSale(ctx, s);
    ASSERT_TRUE(refused.refused());
    EXPECT_EQ(refused.message, "الحركة 2222222222 مسواة بالتسوية رقم 000005، لا يمكن تسويتها بتسوية اخرى قبل الغاء "
                               "تلك التسوية");
    EXPECT_EQ(rows("SELECT * FROM agentmove ORDER BY sn") + rows("SELECT * FROM cashier ORDER BY sn"), before);
    EXPECT_EQ(count("invoices") + count("receipt") + count("details"), 0);
}

// Customer 12's refund of 100 ticked with his two sales of 300 and 200: a
// cash sale of 400 settles the three rows. A commission taken off the
// refund after the choice (what a move of the refund writes, its credit
// left as it was) leaves it owing 10 less than the sale took off: the sale
// is refused naming the refund, and writes nothing; as chosen, its
// settlement nets to zero.
TEST_F(CashCreditInvoiceTest, ARefundsCommissionTakenAfterTheChoiceRefusesTheSale)
{
    const struct {
        const char* name;
        const char* commission;  // extracomm written after the choice; null: none
        bool saved;
    } cases[] = {{"as chosen", nullptr, true}, {"a commission taken since", "-10", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(203, '3333333333', 148, 2, 12, -100, -100)"));
        exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Credit, Status, airlineid, srvcode, usn) "
                            "VALUES (12, '1201012', '3333333333', 100, 'RF', '148', 1, 203)"));
        chooseBoth();
        core::AddTempProforma(ctx, QDateTime(March10, QTime(9, 0)), 3, 1, 0, 12, QStringLiteral("شركة النخيل"),
                              QStringLiteral("3333333333"), a("-100"), QStringLiteral("AH"), QString(),
                              QStringLiteral("سالم علي"), QStringLiteral("3333333333"), QString(), QStringLiteral("148"),
                              QStringLiteral("000018"), QStringLiteral("RF"), QStringLiteral("LYD"), Rate::one(),
                              a("-100"), 203, 8);
        CashSale s = sale500();
        s.amountText = QStringLiteral("400.000");
        s.amount = s.equivalent = s.toBePaid = a("400");
        s.chosenRows =
            ledger::chosenRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofServices({201, 202, 203}));
        if (c.commission) {
            const qint64 row = rows("SELECT sn FROM agentmove WHERE usn = 203").value(0).toLongLong();
            vdb::runInTransaction(ctx.company(), [&] {
                ledger::changeCustomerRows(ctx, ledger::RowSelection::ofRows({row}),
                                           ledger::CustomerChange().set(ledger::CustomerColumn::ExtraCommission,
                                                                        a(c.commission)));
            });
        }
        const QStringList before = rows("SELECT * FROM agentmove ORDER BY sn") + rows("SELECT * FROM cashier ORDER BY sn");
        const CashSaleResult r = saveCashSale(ctx, s);
        if (c.saved) {
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_EQ(rows("SELECT compromise, SUM(Credit + extracomm - Debit), COUNT(*) FROM agentmove WHERE applyx = 1 "
                           "GROUP BY compromise"),
                      QStringList{"000001|0.0000|4"});
            continue;
        }
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, "تغيرت قيمة او عملة الحركة 3333333333 بعد اختيارها، لم يتم الحفظ");
        EXPECT_EQ(rows("SELECT * FROM agentmove ORDER BY sn") + rows("SELECT * FROM cashier ORDER BY sn"), before);
        EXPECT_EQ(count("invoices") + count("receipt") + count("details"), 0);
    }
}

// Customer 12's refund of 200 held by the refunds account (customer 40: its
// ledger row and its item stand on 40, the item keeps 12's name), ticked
// with his two sales of 300 and 200: a cash sale of 300 would mark the
// refund paid while its row on 40 stays owed, and settle 500 of sales
// against 300 paid; a credit invoice would bill it to 12. Both saves refuse
// it, naming the two customers, whether the refund's line names 40 or 12
// and with or without the ledger rows the file kept, and write nothing.
TEST_F(CashCreditInvoiceTest, ARefundHeldOnAnotherNumberIsRefusedBesideItsCustomersSales)
{
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('40', 'حساب المردودات', '1201099')"));
    exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                        "(401, '4444444444', 148, 2, 40, -200, -200)"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Credit, Status, airlineid, srvcode, usn) "
                        "VALUES (40, '1201099', '4444444444', 200, 'RF', '148', 1, 401)"));
    const QString refusal = QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة: الجهة رقم 12 (شركة النخيل) "
                                           "والجهة رقم 40 (حساب المردودات)");
    const QStringList before = rows("SELECT * FROM agentmove ORDER BY sn") + rows("SELECT * FROM cashier ORDER BY sn");
    const struct {
        const char* name;
        int refundLineOn;   // the customer the refund's chosen line names
        bool kept;          // with the ledger rows the cashier file kept
    } cases[] = {{"the line on the holder, rows kept", 40, true},
                 {"the line on the holder, no rows kept", 40, false},
                 {"the line on the real customer, rows kept", 12, true}};
    for (const auto& c : cases) {
        clear({"temproforma01"});
        choose(201, "1111111111", "300", 1);
        core::AddTempProforma(ctx, QDateTime(March10, QTime(9, 0)), 2, 1, 0, c.refundLineOn, QStringLiteral("شركة النخيل"),
                              QStringLiteral("4444444444"), a("-200"), QStringLiteral("AH"), QString(),
                              QStringLiteral("سالم علي"), QStringLiteral("4444444444"), QString(), QStringLiteral("148"),
                              QStringLiteral("000018"), QStringLiteral("RF"), QStringLiteral("LYD"), Rate::one(),
                              a("-200"), 401, 8);
        choose(202, "2222222222", "200", 3);
        const QList<ledger::ChosenRow> kept =
            c.kept ? ledger::chosenRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofServices({201, 401, 202}))
                   : QList<ledger::ChosenRow>{};
        CashSale s = sale500();
        s.amountText = QStringLiteral("300.000");
        s.amount = s.equivalent = s.toBePaid = a("300");
        s.chosenRows = kept;
        const CashSaleResult sale = saveCashSale(ctx, s);
        ASSERT_TRUE(sale.refused()) << c.name;
        EXPECT_EQ(sale.message, refusal) << c.name;

        CreditInvoice inv = credit();
        inv.chosenRows = kept;
        const CreditResult billed = saveCreditInvoice(ctx, inv);
        ASSERT_TRUE(billed.refused()) << c.name;
        EXPECT_EQ(billed.message, refusal) << c.name;
        EXPECT_EQ(billed.reasonAs<CreditRefusal>(), CreditRefusal::OtherParty) << c.name;

        EXPECT_EQ(rows("SELECT * FROM agentmove ORDER BY sn") + rows("SELECT * FROM cashier ORDER BY sn"), before)
            << c.name;
        for (const char* t : {"receipt", "details", "invmovement", "invoices", "invdetails", "traceop", "invno"})
            EXPECT_EQ(count(t), 0) << c.name << " " << t;
        EXPECT_EQ(count("temproforma01"), 3) << c.name;
    }
}

TEST_F(CashCreditInvoiceTest, AChequeAndAForeignCurrencyKeepTheirOwnColumns)
{
    chooseBoth();
    CashSale s = sale500();
    s.paymentType = 1;
    s.paymentName = QStringLiteral("صك");
    s.chequeNo = QStringLiteral("C-77");
    s.bank = QStringLiteral("X Bank");
    ASSERT_TRUE(saveCashSale(ctx, s).saved());
    EXPECT_EQ(rows("SELECT PType, chequeno, bank FROM receipt"), QStringList{"1|C-77|X Bank"});
    EXPECT_EQ(rows("SELECT routex FROM agentmove WHERE srvcode = 4"), QStringList{"صك C-77 X Bank"});

    // The same sale in USD at 4.8: the journal and the customer ledger in
    // LYD, the dollars beside them.
    clear({"receipt", "details", "agentmove", "invmovement", "invoices", "invdetails", "cashier", "temproforma01"});
    exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                        "(201, '1111111111', 148, 1, 12, 300, 300), (202, '2222222222', 148, 1, 12, 200, 200)"));
    chooseBoth();
    s = sale500();
    s.currency = QStringLiteral("USD");
    s.rate = *Rate::parse(QStringLiteral("4.8"));
    const CashSaleResult r = saveCashSale(ctx, s);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows("SELECT AccNo, madeen, daeen, xmadeen, xdaeen, amount, xcurr, xrate, glxcurr FROM details "
                   "ORDER BY madeen DESC"),
              (QStringList{"110101|2400.0000|0.0000|500.0000|0.0000|500.0000|USD|4.800000|LYD",
                           "1201012|0.0000|2400.0000|0.0000|500.0000|500.0000|USD|4.800000|LYD"}));
    EXPECT_EQ(rows("SELECT SUM(madeen) - SUM(daeen) FROM details"), QStringList{"0.0000"});
    EXPECT_EQ(rows("SELECT Credit, xcredit, amount, xcurr FROM agentmove WHERE srvcode = 4"),
              QStringList{"2400.0000|500.0000|-500.0000|USD"});
    EXPECT_EQ(rows("SELECT amount, xcurr, xrate, invsign FROM invoices"), QStringList{"500.0000|USD|4.800000|F"});
    EXPECT_EQ(rows("SELECT receiptno, xcurr FROM receipt WHERE xcurr = 'USD'"), QStringList{"1|USD"});
}

// A cheque number and a bank that each fit their own columns are joined
// into the customer row's route cut to its width, and kept whole in the
// receipt.
TEST_F(CashCreditInvoiceTest, AChequeAndBankJoinedIntoTheRouteAreCutToItsWidth)
{
    chooseBoth();
    CashSale s = sale500();
    s.paymentType = 1;
    s.paymentName = QStringLiteral("صك");
    s.chequeNo = QString(50, QLatin1Char('7'));
    s.bank = QString(60, QChar(0x0645));
    const CashSaleResult r = saveCashSale(ctx, s);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows("SELECT CHAR_LENGTH(routex), LEFT(routex, 53) FROM agentmove WHERE srvcode = 4"),
              QStringList{QStringLiteral("100|صك ") + s.chequeNo});
    EXPECT_EQ(rows("SELECT CHAR_LENGTH(chequeno), CHAR_LENGTH(bank) FROM receipt"), QStringList{"50|60"});
}

TEST_F(CashCreditInvoiceTest, RefusedSalesWriteNothing)
{
    struct Case {
        const char* why;
        std::function<void(CashSale&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"no right on the box",
         [](CashSale&) {
             exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES ('0001', '110102', 1, 1, 1)"));
         },
         "انت غير مخول بالعمل على هذه الخزينة او المصرف"},
        {"no payment method", [](CashSale& s) { s.paymentName.clear(); }, "يجب تحديد طريقة الدفع"},
        {"a typed method", [](CashSale& s) { s.paymentType = -1; }, "يجب  تحديد طريقة الدفع"},
        {"cheque without number", [](CashSale& s) { s.paymentType = 1; s.bank = "B"; }, "يجب  تحديد رقم الصك"},
        {"cheque without bank", [](CashSale& s) { s.paymentType = 1; s.chequeNo = "1"; }, "يجب  تحديد اسم المصرف"},
        // The invoice is 500: a payment of another amount is no cash sale.
        {"paid more than the invoice", [](CashSale& s) { s.amount = a("600"); }, "المبلغ المدفوع يجب ان يساوي قيمة الفاتورة"},
        {"paid less than the invoice", [](CashSale& s) { s.amount = a("10"); }, "المبلغ المدفوع يجب ان يساوي قيمة الفاتورة"},
        {"a service sold already",
         [](CashSale&) { exec(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = 9 WHERE usn = 202")); },
         "تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى 148-2222222222"},
        {"a line of no service",
         [](CashSale&) { choose(0, "3333333333", "50", 3); },
         "يوجد في الفاتورة سطر لا يخص خدمة مسجلة، لا يمكن اصدار الفاتورة"},
        // Texts longer than a column they are written to (the statement is
        // also the payment's passenger text in the customer's ledger).
        {"a statement too long", [](CashSale& s) { s.statement = QString(151, QChar(0x0628)); },
         "البيان اطول من 150 حرفاً"},
        {"a payer too long", [](CashSale& s) { s.payer = QString(151, QChar(0x0633)); }, "اسم الشخص اطول من 150 حرفاً"},
        {"a bank too long",
         [](CashSale& s) {
             s.paymentType = 1;
             s.chequeNo = "1";
             s.bank = QString(151, QChar(0x0645));
         },
         "اسم المصرف اطول من 150 حرفاً"},
        {"a cheque number too long",
         [](CashSale& s) {
             s.paymentType = 1;
             s.bank = "B";
             s.chequeNo = QString(300, QLatin1Char('7'));
         },
         "رقم الصك اطول من 50 حرفاً"},
    };
    for (const Case& c : cases) {
        clear({"casarights", "receipt", "temproforma01"});
        chooseBoth();
        CashSale s = sale500();
        c.change(s);
        const CashSaleResult r = saveCashSale(ctx, s);
        ASSERT_TRUE(r.refused()) << c.why;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.why;
        for (const char* t : {"details", "agentmove", "invmovement", "invoices", "invdetails", "traceop", "invno"})
            EXPECT_EQ(count(t), t == std::string("agentmove") ? 3 : 0) << c.why << " " << t;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE paid IS NOT NULL OR invno NOT IN (0, 9)"),
                  QStringList{"0"})
            << c.why;
        EXPECT_GE(count("temproforma01"), 2) << c.why;
        exec(QStringLiteral("UPDATE cashier SET invstatus = 0, invno = 0"));
    }
    clear({"casarights", "receipt", "temproforma01"});
    const CashSaleResult r = saveCashSale(ctx, sale500());
    EXPECT_EQ(r.message, QString::fromUtf8("لم يتم اختيار أي تذكرة في هذه الفاتورة"));

    // A workstation without its scratch table: the read of its chosen rows
    // goes with the check of the right on the box and meets "no such
    // table"; the check answers all the same, and the sale then makes the
    // table and finds nothing chosen.
    exec(QStringLiteral("DROP TABLE temproforma01"));
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES ('0001', '110102', 1, 1, 1)"));
    EXPECT_EQ(saveCashSale(ctx, sale500()).message, QString::fromUtf8("انت غير مخول بالعمل على هذه الخزينة او المصرف"));
    clear({"casarights"});
    EXPECT_EQ(saveCashSale(ctx, sale500()).message, QString::fromUtf8("لم يتم اختيار أي تذكرة في هذه الفاتورة"));
    EXPECT_EQ(count("temproforma01"), 0);
}

// Another workstation saved a receipt of the box since the form proposed
// its number: the sale is saved all the same, under the number drawn at the
// save, as a receipt voucher is.
TEST_F(CashCreditInvoiceTest, AReceiptNumberTakenMeanwhileGivesTheSaleTheNextOne)
{
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (1, 1, 'LYD', '110101', 4)"));
    chooseBoth();
    const CashSaleResult r = saveCashSale(ctx, sale500());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.receiptNo, 2);
    EXPECT_EQ(r.numbers.docno, "110101-000002");
    EXPECT_EQ(rows("SELECT receiptno FROM receipt ORDER BY receiptno"), (QStringList{"1", "2"}));
    EXPECT_EQ(rows("SELECT DISTINCT receiptno FROM cashier WHERE invstatus = 1"), QStringList{"110101-000002"});
}

// An opening balance's receipt (code 22, numbered 99999) does not raise the
// box's numbering, but its number is never given again: the box's own
// receipts that reach it go past it.
TEST_F(CashCreditInvoiceTest, AnOpeningBalancesReceiptNumberIsNeverGivenAgain)
{
    const struct {
        const char* before;
        qint64 drawn;
    } cases[] = {
        {"(5, 1, 'LYD', '110101', 4), (99999, 1, 'LYD', '110101', 22)", 6},
        {"(99998, 1, 'LYD', '110101', 4), (99999, 1, 'LYD', '110101', 22)", 100000},
        {"(99998, 1, 'LYD', '110101', 4), (99999, 1, 'LYD', '110101', 22), (100000, 1, 'LYD', '110101', 22)", 100001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        SetUp();
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES ") +
             QString::fromLatin1(c.before));
        chooseBoth();
        const CashSaleResult r = saveCashSale(ctx, sale500());
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.numbers.receiptNo, c.drawn);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM receipt GROUP BY receiptno HAVING COUNT(*) > 1")),
                  QStringList{});
    }
}

// Eight workstations choose the same two services and save their cash sales
// at the same moment: the services are sold and paid for once.
TEST_F(CashCreditInvoiceTest, EightWorkstationsSellingOneServiceSellItOnce)
{
    constexpr int kStations = 8;
    for (int w = 0; w < kStations; ++w)
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma_w%1 LIKE temproforma").arg(w));
    std::vector<CashSaleResult> results(kStations);
    const std::vector<std::string> failures = vtest::atOnce(db->name(), kStations, [&](const core::Context& c, int w) {
        core::Context station = c;
        station.tempProforma = QStringLiteral("temproforma_w%1").arg(w);
        station.company().execute(QStringLiteral("DELETE FROM `%1`").arg(station.tempProforma));
        chooseOn(station, 201, "1111111111", "300", 1);
        chooseOn(station, 202, "2222222222", "200", 2);
        results[size_t(w)] = saveCashSale(station, sale500());
    });
    int saved = 0;
    for (int w = 0; w < kStations; ++w) {
        EXPECT_EQ(failures[size_t(w)], "") << w;
        if (results[size_t(w)].saved()) {
            ++saved;
            continue;
        }
        EXPECT_EQ(results[size_t(w)].message,
                  QStringLiteral("تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى 148-1111111111"))
            << w;
    }
    EXPECT_EQ(saved, 1);
    for (const char* t : {"invoices", "receipt"})
        EXPECT_EQ(count(t), 1) << t;
    EXPECT_EQ(count("details"), 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE srvcode = 4"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT usn, invno, paid FROM cashier WHERE custid = 12 ORDER BY usn"),
              (QStringList{"201|1|300.0000", "202|1|200.0000"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invdetails"), QStringList{"2"});
}

// Another workstation holds its own chosen service (customer 13's ticket)
// in a sale not yet committed: this sale marks and settles only its own
// services and does not wait for that one.
TEST_F(CashCreditInvoiceTest, ASaleWaitsForNoOtherWorkstationsService)
{
    choose(201, "1111111111", "300", 1);
    CashSale s = sale500();
    s.amountText = QStringLiteral("300.000");
    s.amount = s.equivalent = s.toBePaid = a("300");
    CashSaleResult r;
    {
        const vtest::RowsHeldElsewhere other(db->name(), QStringLiteral("SELECT sn FROM cashier WHERE usn = 301 FOR UPDATE"),
                                             ctx.company());
        ASSERT_TRUE(other.held());
        r = saveCashSale(ctx, s);
    }
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"),
              (QStringList{"201|1|1", "202|0|0", "301|0|0"}));
    EXPECT_EQ(rows("SELECT usn, applyx FROM agentmove WHERE usn > 0 ORDER BY usn"),
              (QStringList{"201|1", "202|0", "301|0"}));
}

// Two services whose cashier rows stand in the other order than the
// services (written at once by two stations): another save holds the first
// item by its key, and the sale waits for it holding neither; that save then
// takes the second, and the sale goes on once it ends, with no conflict to
// run again. Along the service index the sale's check held the second item
// while it waited for the first: each waited for the other.
TEST_F(CashCreditInvoiceTest, ASaleAtOnceWithASaveTakingItsItemsByKeyWaitsHoldingNone)
{
    exec(QStringLiteral("DELETE FROM cashier WHERE usn IN (201, 202)"));
    exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount) VALUES "
                        "(1001, 202, '2222222222', 148, 1, 12, 200, 200), (1002, 201, '1111111111', 148, 1, 12, 300, 300)"));
    // The file of a month, where a read by service keys goes along their index.
    exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount) "
                        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                        "SELECT 2000 + i, 2000 + i, LPAD(i, 10, '9'), 148, 1, 14, 10, 10 FROM n"));
    exec(QStringLiteral("ANALYZE TABLE cashier"));
    vtest::SaveAgainstHolder w(db->name(), ctx);
    chooseOn(w.context, 201, "1111111111", "300", 1);
    chooseOn(w.context, 202, "2222222222", "200", 2);
    CashSaleResult r;
    const auto run = w.run(QStringLiteral("SELECT sn FROM cashier WHERE sn = 1001 FOR UPDATE"),
                           QStringLiteral("SELECT sn FROM cashier WHERE sn = 1002 FOR UPDATE"),
                           [&] { r = saveCashSale(w.context, sale500()); });
    EXPECT_TRUE(vtest::wentInTurn(run));
    EXPECT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows("SELECT sn, usn, invstatus FROM cashier WHERE custid = 12 ORDER BY sn"),
              (QStringList{"1001|202|1", "1002|201|1"}));
}

TEST_F(CashCreditInvoiceTest, ACreditInvoiceTakesTheSalesOrTheReturnsRoad)
{
    chooseBoth();
    const CreditResult r = saveCreditInvoice(ctx, credit());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.invno, 1);
    EXPECT_EQ(r.numbers.lines.size(), 2);
    EXPECT_EQ(rows("SELECT Debit, Credit, description, optype, Remarks, OpID, amount FROM invmovement"),
              QStringList{"500.0000|0.0000|فاتورة مبيعات آجلة|1|حجز مارس|0001|500.0000"});
    EXPECT_EQ(rows("SELECT invno, subinvno, amount, total, paid, sprcn, remarks, invsign, xcurr FROM invoices"),
              QStringList{"1|1|500.0000|500.0000|0|0.0000|حجز مارس|L|LYD"});
    EXPECT_EQ(rows("SELECT Operation, details, usn FROM traceop ORDER BY sn"),
              (QStringList{"Start Credit Invoice|000001|0", "Finish Credit Invoice|000001|0"}));
    EXPECT_EQ(rows("SELECT usn, invstatus, invno, paid FROM cashier ORDER BY usn"),
              (QStringList{"201|1|1|NULL", "202|1|1|NULL", "301|0|0|NULL"}));
    EXPECT_EQ(rows("SELECT invno FROM invno"), QStringList{"1"});
    EXPECT_EQ(count("temproforma01"), 0);
    EXPECT_EQ(count("details"), 0);
    EXPECT_EQ(count("agentmove"), 3);

    // Refunds of −80 (services of their own): a returns invoice crediting
    // the customer.
    clear({"invmovement", "invoices", "temproforma01"});
    choose(211, "1111111111", "-50", 1);
    choose(212, "2222222222", "-30", 2);
    const CreditResult back = saveCreditInvoice(ctx, credit());
    ASSERT_TRUE(back.saved());
    EXPECT_TRUE(back.numbers.returns);
    EXPECT_EQ(rows("SELECT Debit, Credit, description, amount FROM invmovement"),
              QStringList{"0.0000|80.0000|فاتورة مرتجعات آجلة|-80.0000"});
    EXPECT_EQ(rows("SELECT invno, amount, total FROM invoices"), QStringList{"2|-80.0000|-80.0000"});
}

// A credit invoice of services another invoice holds already is refused,
// naming the first of them, and writes nothing. The services are locked and
// checked by the statement that draws the invoice's numbers and writes its
// rows, not in a round trip of their own.
TEST_F(CashCreditInvoiceTest, ACreditInvoiceOfInvoicedServicesIsRefusedByItsSavingStatement)
{
    chooseBoth();
    ASSERT_TRUE(saveCreditInvoice(ctx, credit()).saved());
    chooseBoth();
    QStringList sent;
    vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << QString::fromUtf8(text); });
    const CreditResult again = saveCreditInvoice(ctx, credit());
    vdb::setStatementTap({});
    EXPECT_FALSE(again.saved());
    EXPECT_EQ(again.reasonAs<CreditRefusal>(), CreditRefusal::Invoiced);
    EXPECT_EQ(again.message, QStringLiteral("تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى 148-1111111111"));
    // The refused statement is sent once more, from its savepoint, only to
    // tell which write was refused: each time the lock goes with the writes.
    const QStringList locks = sent.filter(QStringLiteral("FROM cashier WHERE usn IN"));
    ASSERT_FALSE(locks.isEmpty()) << sent.join(u'\n').toStdString();
    for (const QString& l : locks)
        EXPECT_TRUE(l.contains(QStringLiteral("INSERT INTO invdetails"))) << l.toStdString();
    for (const char* t : {"invoices", "invmovement"})
        EXPECT_EQ(count(t), 1) << t;
    EXPECT_EQ(count("invdetails"), 2);
    EXPECT_EQ(count("temproforma01"), 2);
    EXPECT_EQ(rows("SELECT invno FROM invno"), QStringList{"1"});
}

TEST_F(CashCreditInvoiceTest, CreditTotalsAndAZeroTotal)
{
    const BuilderTotals t = creditTotals(a("1000"), a("12.5"), a("0"), 3);
    EXPECT_EQ(t.services, a("125"));
    EXPECT_EQ(t.grand, a("1125"));
    EXPECT_EQ(creditTotals(a("1000"), a("10"), a("0"), 3).grand, a("1100"));

    chooseBoth();
    CreditInvoice c = credit();
    c.servicesPercent = a("10");
    ASSERT_TRUE(saveCreditInvoice(ctx, c).saved());
    EXPECT_EQ(rows("SELECT amount, total, sprcn FROM invoices"), QStringList{"550.0000|550.0000|10.0000"});
    EXPECT_EQ(rows("SELECT SUM(amount) FROM invdetails"), QStringList{"500.0000"});

    // −100 % leaves nothing to invoice: refused quietly, nothing written.
    clear({"invoices", "invdetails", "invmovement", "traceop", "temproforma01"});
    chooseBoth();
    c.servicesPercent = a("-100");
    const CreditResult zero = saveCreditInvoice(ctx, c);
    ASSERT_TRUE(zero.refused());
    EXPECT_TRUE(zero.message.isEmpty());
    EXPECT_EQ(zero.reasonAs<CreditRefusal>(), CreditRefusal::ZeroTotal);
    // The attempt leaves its audit row, under the number the form shows; the
    // number stays free.
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop"),
              QStringList{"Start Credit Invoice|000002|LYD|0.000|0"});
    EXPECT_EQ(count("invoices"), 0);
    EXPECT_EQ(count("temproforma01"), 2);
}

// Lines an older database keeps under a number its counter never recorded:
// the number is not given again, and the new lines never join the old ones.
TEST_F(CashCreditInvoiceTest, ACreditInvoiceRefusesANumberTheInvoiceLinesHold)
{
    exec(QStringLiteral("INSERT INTO invdetails (invno, docno, amount) VALUES (1, 'OLD', 70)"));
    chooseBoth();
    const CreditResult taken = saveCreditInvoice(ctx, credit());
    ASSERT_TRUE(taken.refused());
    EXPECT_EQ(taken.message, QStringLiteral("توجد فاتورة سابقة بنفس الرقم في ملف حركة الفواتير"));
    EXPECT_EQ(rows("SELECT invno, docno FROM invdetails"), QStringList{"1|OLD"});
    EXPECT_EQ(count("invoices"), 0);
    EXPECT_EQ(rows("SELECT Operation, details FROM traceop"), QStringList{"Start Credit Invoice|000001"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1"), QStringList{"0"});
    EXPECT_EQ(count("temproforma01"), 2);

    // The next save takes the next number.
    const CreditResult next = saveCreditInvoice(ctx, credit());
    ASSERT_TRUE(next.saved()) << next.message.toStdString();
    EXPECT_EQ(next.numbers.invno, 2);
    EXPECT_EQ(rows("SELECT invno, COUNT(*) FROM invdetails GROUP BY invno ORDER BY invno"),
              (QStringList{"1|1", "2|2"}));

    // Chosen again once they are invoiced: refused, nothing written.
    exec(QStringLiteral("DELETE FROM traceop"));
    chooseBoth();
    const CreditResult twice = saveCreditInvoice(ctx, credit());
    ASSERT_TRUE(twice.refused());
    EXPECT_EQ(twice.message, QStringLiteral("تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى 148-1111111111"));
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_EQ(count("traceop"), 0);
}

// The receipt's audit row is the sale's own, written in its transaction:
// when it cannot be written, nothing of the sale stays.
TEST_F(CashCreditInvoiceTest, AFailedReceiptAuditRowLeavesNothingOfTheSale)
{
    chooseBoth();
    {
        int audits = 0;
        core::ScopedFaultHook hook([&audits](const QString& s) {
            // The fifth audit row is the receipt's, after the invoice's four.
            if (s == QLatin1String("traceop") && ++audits == 5)
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at the receipt's audit row"));
        });
        EXPECT_THROW(saveCashSale(ctx, sale500()), vdb::DbError);
        EXPECT_EQ(audits, 5);
    }
    for (const char* t : {"receipt", "details", "invmovement", "invoices", "invdetails", "invno", "compromisn",
                          "traceop"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus <> 0 OR paid IS NOT NULL"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE applyx = 1"), QStringList{"0"});
    EXPECT_EQ(count("temproforma01"), 2);

    const CashSaleResult r = saveCashSale(ctx, sale500());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows("SELECT details, more1, more2, usn FROM traceop WHERE Operation = 'استلام نقدية'"),
              QStringList{QStringLiteral("000001|500.000|12|") + QString::number(r.numbers.seqsn)});
}

// The sale's entry number is drawn by the statement that writes its journal
// lines, receipt, invoice and audit rows and commits them: the server
// refusing one of them leaves nothing and uses no number; an answer lost
// after the commit still reports the sale with the entry its receipt keeps;
// lost before, nothing is saved and the next sale takes the numbers.
TEST_F(CashCreditInvoiceTest, TheEntryIsDrawnWithTheLastWritesAndReportedRightWhenTheAnswerIsLost)
{
    vtest::CommitHookReset reset;
    vtest::withAndWithoutTokenNotes(*company, [&] { SetUp(); }, [&] {
        const auto tables = [] {
            QStringList all;
            for (const char* t : {"receipt", "details", "invmovement", "invoices", "invdetails", "traceop"})
                all << QString::number(count(t));
            return all + rows("SELECT usn, invstatus, invno, applyx FROM cashier JOIN agentmove USING (usn) ORDER BY usn");
        };
        choose(201, "1111111111", "300", 1);
        const QStringList start = tables();
        exec(QStringLiteral("CREATE TRIGGER refuse_write BEFORE INSERT ON invoices FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'"));
        CashSale s = sale500();
        s.amount = s.equivalent = s.toBePaid = a("300");
        s.amountText = QStringLiteral("300.000");
        EXPECT_THROW(saveCashSale(ctx, s), vdb::DbError);
        exec(QStringLiteral("DROP TRIGGER refuse_write"));
        EXPECT_EQ(tables(), start);
        EXPECT_EQ(count("temproforma01"), 1);

        const CashSaleResult first = saveCashSale(ctx, s);
        ASSERT_TRUE(first.saved()) << first.message.toStdString();
        EXPECT_EQ(first.numbers.entry, (ledger::EntryKey{1, QStringLiteral("03"), QStringLiteral("2025")}));
        EXPECT_EQ(rows("SELECT DISTINCT EntityNo FROM details"), QStringList{"1"});
        EXPECT_EQ(rows("SELECT invoce_no FROM receipt"), QStringList{"1"});

        choose(202, "2222222222", "200", 2);
        s.amount = s.equivalent = s.toBePaid = a("200");
        s.amountText = QStringLiteral("200.000");
        vdb::setCommitFaultHook([](vdb::Connection&, bool before) { return !before; });
        const CashSaleResult lost = saveCashSale(ctx, s);
        vdb::setCommitFaultHook({});
        ASSERT_TRUE(lost.saved()) << lost.message.toStdString();
        EXPECT_EQ(lost.numbers.entry.entityNo, 2);
        EXPECT_EQ(lost.numbers.receiptNo, 2);
        EXPECT_EQ(rows("SELECT invoce_no FROM receipt ORDER BY receiptno"), (QStringList{"1", "2"}));
        EXPECT_EQ(rows("SELECT COUNT(*), COUNT(DISTINCT EntityNo) FROM details"), QStringList{"4|2"});
    });
}

TEST_F(CashCreditInvoiceTest, AFailureAtTheHeaderLeavesEverythingAndTheRetrySaves)
{
    const auto before = [] {
        return rows("SELECT usn, invstatus, invno, IFNULL(paid, 'x'), applyx FROM cashier c JOIN agentmove a "
                    "USING (usn) ORDER BY usn");
    };
    chooseBoth();
    const QStringList start = before();
    {
        core::ScopedFaultHook hook([](const QString& s) {
            if (s == QLatin1String("invoices"))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
        });
        EXPECT_THROW(saveCashSale(ctx, sale500()), vdb::DbError);
        EXPECT_THROW(saveCreditInvoice(ctx, credit()), vdb::DbError);
    }
    EXPECT_EQ(before(), start);
    EXPECT_EQ(count("temproforma01"), 2);
    for (const char* t : {"receipt", "details", "invmovement", "invoices", "invdetails", "invno", "compromisn",
                          "traceop"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_EQ(count("agentmove"), 3);

    const CashSaleResult r = saveCashSale(ctx, sale500());
    ASSERT_TRUE(r.saved());
    EXPECT_EQ(r.numbers.invno, 1);
    EXPECT_EQ(r.numbers.receiptNo, 1);
}

} // namespace

namespace {

// A dollar cash sale's receipt opened again in the receipt form: its box
// and its customer's account are of one currency, whatever rate to the
// local currency the sale kept on it, and a change that leaves the payment
// as it was (its statement) is saved; the sale stays settled and its rows
// by invoices still pay the invoice in dollars.
TEST_F(CashCreditInvoiceTest, ADollarCashSalesReceiptIsModifiedInItsOwnCurrency)
{
    exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
    chooseBoth();
    CashSale s = sale500();
    s.currency = QStringLiteral("USD");
    s.rate = *Rate::parse(QStringLiteral("4.8"));
    const CashSaleResult sale = saveCashSale(ctx, s);
    ASSERT_TRUE(sale.saved()) << sale.message.toStdString();
    const auto byInvoices = [&] {
        return rows(QStringLiteral("SELECT optype, Debit, Credit, amount, xcurr FROM invmovement WHERE seqsn IN "
                                   "(SELECT seqsn FROM invoices) OR seqsn = %1 ORDER BY sn")
                        .arg(sale.numbers.seqsn));
    };
    // What a dollar statement by invoices counts of the customer's rows.
    const auto owedInDollars = [&] {
        return rows(QStringLiteral("SELECT SUM(IF(amount <> 0, GREATEST(amount, 0), Debit)) - "
                                   "SUM(IF(amount <> 0, GREATEST(-amount, 0), Credit)) FROM invmovement "
                                   "WHERE agencyid = '12' AND xcurr = 'USD'"))
            .value(0);
    };
    ASSERT_EQ(owedInDollars(), QStringLiteral("0.0000"));

    const auto load = [&] {
        const auto l = vouchers::loadReceipt(
            ctx, vouchers::ReceiptKey{ctx.officeId, QStringLiteral("USD"), QStringLiteral("110101"), sale.numbers.receiptNo});
        EXPECT_TRUE(l.saved()) << l.message.toStdString();
        return l.numbers;
    };
    const auto modify = [&](const vouchers::LoadedReceipt& l, const vouchers::ReceiptBoxes& now) {
        auto r = vouchers::modifyReceipt(ctx, l, now);
        while (r.asking())
            r = r.answer(true);
        return r;
    };
    const vouchers::LoadedReceipt loaded = load();
    EXPECT_EQ(loaded.shown.voucher.amount, a("500"));
    vouchers::ReceiptBoxes now = loaded.shown;
    now.voucher.statement = QStringLiteral("سداد قيمة تذكرتين");
    const auto kept = modify(loaded, now);
    ASSERT_TRUE(kept.saved()) << kept.message.toStdString();
    EXPECT_EQ(owedInDollars(), QStringLiteral("0.0000"));
    EXPECT_EQ(rows("SELECT Credit, xcredit, amount, xcurr FROM agentmove WHERE srvcode = 4"),
              QStringList{"2400.0000|500.0000|-500.0000|USD"});
    EXPECT_EQ(rows("SELECT applyx FROM agentmove WHERE srvcode = 4"), QStringList{"1"});
    EXPECT_EQ(byInvoices(), (QStringList{"1|500.0000|0.0000|500.0000|USD", "2|0.0000|2400.0000|-500.0000|USD"}));
    // Opened again, it shows its box's rate to its account's: one currency.
    const vouchers::LoadedReceipt again = load();
    EXPECT_EQ(again.shown.voucher.rate, Rate::one());
    EXPECT_EQ(again.shown.voucher.statement, QStringLiteral("سداد قيمة تذكرتين"));
}

} // namespace
