// Modifying and voiding a saved invoice without a window: only the invoice's
// own posting changes, found by the invoice's operation serial (never the
// cash payment under the same number, another customer's returns invoice,
// nor a paid refund of the same customer under a purchase number equal to
// the invoice's), the cashier file is released by a void, the refusals
// write nothing, and a failure part-way leaves all as it was.
#include "invoicing/core/CreditInvoice.h"
#include "invoicing/core/InvoiceChange.h"
#include "invoicing/core/InvoiceRecords.h"
#include "invoicing/core/PaidRefund.h"
#include "ledger/core/Settlements.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "shell/core/RowWriters.h"
#include "statements/core/InvoiceStatements.h"
#include "support/CoreContext.h"
#include "support/Locks.h"

#include <gtest/gtest.h>

using namespace invoicing;

namespace {

struct FailAt : core::ScopedFaultHook {
    explicit FailAt(const char* step)
        : core::ScopedFaultHook([step](const QString& s) {
              if (s == QLatin1String(step))
                  throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
          })
    {
    }
};

class InvoiceChangeTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ichg"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011012', 0), ('13', 'شركة الواحة', '113011013', 0)"));
        exec(QStringLiteral("DELETE FROM services"));
        exec(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES (1, 'اصدار تذاكر', 1, 1)"));
        ctx.places = 3;
        scratchTable(ctx);
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma01 LIKE temproforma"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempurchproforma01 LIKE tempurchproforma"));
        db->keepRows();
    }

    // Cash sales invoice 21 of customer 12 (two lines, 300 and 200) under
    // its operation 900, its payment row under the same number and
    // operation, and a returns invoice 000021 of customer 13.
    void SetUp() override
    {
        db->reset();
        exec(QStringLiteral("INSERT INTO invoices (invno, subinvno, custid, custname, Docno, amount, total, paid, "
                            "paidamount, dueamount, Description, XDate, seqsn) VALUES "
                            "(21, 4, 12, 'شركة النخيل', '000021', 500, 500, 1, 500, 0, 'نقدية', '2025-03-10', 900)"));
        exec(QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, airlineid, "
                            "amount, usn, tr) VALUES "
                            "(21, '2025-03-10', 1, 12, 'شركة النخيل', '1111111111', '148', 300, 201, '000017'), "
                            "(21, '2025-03-10', 1, 12, 'شركة النخيل', '2222222222', '148', 200, 202, '000017')"));
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount, paid, "
                            "dueamount, receiptno, invstatus, invno) VALUES "
                            "(201, '1111111111', 148, 1, 12, 300, 300, 300, 0, '000001', 1, 21), "
                            "(202, '2222222222', 148, 1, 12, 200, 200, 200, 0, '000001', 1, 21), "
                            "(203, '3333333333', 148, 1, 12, 80, 80, 0, 80, '', 1, 22)"));
        exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, amount, seqsn, xcurr) "
                            "VALUES ('12', '000021', 500, 0, 1, 500, 900, 'LYD'), "
                            "('12', '000021', 0, 500, 2, -500, 900, 'LYD'), "
                            "('13', '000021', 0, 100, 1, -100, 950, 'LYD')"));
    }

    static QStringList otherRows()
    {
        return rows("SELECT agencyid, Debit, Credit, optype, amount, Remarks FROM invmovement "
                    "WHERE NOT (agencyid = '12' AND optype = 1) ORDER BY sn");
    }

    // A modification of invoice `invno` for customer `custNo`, dated 10 March.
    static InvoiceChange change(const char* invno, const char* custNo, const char* custname)
    {
        InvoiceChange c;
        c.invoiceNo = QString::fromLatin1(invno);
        c.xdate = QDate(2025, 3, 10);
        c.custNo = QString::fromLatin1(custNo);
        c.custname = QString::fromUtf8(custname);
        return c;
    }

    static InvoiceVoid void21()
    {
        return {QStringLiteral("000021"), QDate(2025, 3, 10), QStringLiteral("12"), QStringLiteral("شركة النخيل")};
    }
};

const QStringList kOthers{"12|0.0000|500.0000|2|-500.0000|NULL", "13|0.0000|100.0000|1|-100.0000|NULL"};

TEST_F(InvoiceChangeTest, VoidReleasesTheCashierAndZeroesOnlyTheInvoicesOwnRows)
{
    const auto r = voidInvoice(ctx, void21());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows("SELECT usn, invstatus, invno, receiptno, paid, dueamount FROM cashier ORDER BY usn"),
              (QStringList{"201|0|0||0.0000|300.0000", "202|0|0||0.0000|200.0000", "203|1|22||0.0000|80.0000"}));
    EXPECT_EQ(rows("SELECT amount, remarks, status, usn FROM invdetails ORDER BY sn"),
              (QStringList{"0.0000|VOID|0|201", "0.0000|VOID|0|202"}));
    EXPECT_EQ(rows("SELECT Description, amount, paidamount, dueamount, total FROM invoices"),
              QStringList{"VOID|0.0000|0.0000|0.0000|500.0000"});
    EXPECT_EQ(rows("SELECT Debit, Credit, amount, Remarks FROM invmovement WHERE agencyid = '12' AND optype = 1"),
              QStringList{"0.0000|0.0000|0.0000|VOID"});
    EXPECT_EQ(otherRows(), kOthers);
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2 FROM traceop"),
              QStringList{"الغاء فاتورة|000021-10/03/2025|12-شركة النخيل|12"});

    // A second void rewrites the same values and adds an audit row.
    ASSERT_TRUE(voidInvoice(ctx, void21()).saved());
    EXPECT_EQ(otherRows(), kOthers);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), QStringList{"2"});
}

// The invoice's void takes its cashier items before the sale's receipt, as
// a void of that receipt takes them: holding the receipt of its serial (one
// voided already, which a void from a form loaded before waits for) while it
// waited for items that receipt's void held, it met that void in a circle.
TEST_F(InvoiceChangeTest, AVoidTakesTheInvoicesCashierItemsBeforeItsReceipt)
{
    exec(QStringLiteral("INSERT INTO receipt (receiptno, fracc, xcurr, xstatus, seqsn) VALUES (1, '110101', 'LYD', 'VO', "
                        "900)"));
    vtest::SaveAgainstHolder w(db->name(), ctx);
    QString outcome;
    const auto run = w.run(QStringLiteral("SELECT sn FROM cashier WHERE usn IN (201, 202) ORDER BY sn FOR UPDATE"),
                           QStringLiteral("SELECT sn FROM receipt WHERE seqsn = 900 FOR UPDATE"), [&] {
                               const auto r = voidInvoice(w.context, void21());
                               outcome = r.saved() ? QStringLiteral("saved") : r.message;
                           });
    EXPECT_TRUE(vtest::wentInTurn(run));
    EXPECT_EQ(outcome, QStringLiteral("saved"));
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier WHERE usn IN (201, 202) ORDER BY usn"),
              (QStringList{"201|0|0", "202|0|0"}));
}

TEST_F(InvoiceChangeTest, RefusalsAndFailuresWriteNothing)
{
    struct Case {
        const char* name;
        InvoiceVoid v;
        QString message;
    };
    const QString who = QStringLiteral("شركة النخيل");
    const Case cases[] = {
        {"no customer", {QStringLiteral("21"), {}, QStringLiteral("12"), {}}, QStringLiteral("يجب  تحديد الجهة")},
        {"number 0", {QStringLiteral("0"), {}, QStringLiteral("12"), who}, QStringLiteral("رقم الفاتورة غير صحيح")},
        {"not a number", {QStringLiteral("2x"), {}, QStringLiteral("12"), who}, QStringLiteral("رقم الفاتورة غير صحيح")},
        {"no lines", {QStringLiteral("22"), {}, QStringLiteral("12"), who}, QStringLiteral("لا يوجد فاتورة بهذا الرقم")},
    };
    const QStringList before = rows("SELECT * FROM invmovement ORDER BY sn") + rows("SELECT * FROM cashier")
                               + rows("SELECT * FROM invdetails");
    for (const Case& c : cases) {
        const auto r = voidInvoice(ctx, c.v);
        EXPECT_TRUE(r.refused()) << c.name;
        EXPECT_EQ(r.message, c.message) << c.name;
    }
    for (const char* step : {"invdetails", "invmovement", "invoices"}) {
        const FailAt hook(step);
        EXPECT_ANY_THROW(voidInvoice(ctx, void21())) << step;
    }
    EXPECT_EQ(rows("SELECT * FROM invmovement ORDER BY sn") + rows("SELECT * FROM cashier")
                  + rows("SELECT * FROM invdetails"),
              before);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), QStringList{"0"});
}

TEST_F(InvoiceChangeTest, ModifyRewritesTheDebitAndKeepsThePaymentACredit)
{
    loadInvoiceLines(ctx, 21);
    exec(QStringLiteral("UPDATE tempinv01 SET amount = 150 WHERE docno = '2222222222'"));
    InvoiceChange c;
    c.invoiceNo = QStringLiteral("21");
    c.xdate = QDate(2025, 3, 11);
    c.custNo = QStringLiteral("12");
    c.custname = QStringLiteral("شركة النخيل");
    c.remarks = QStringLiteral("معدلة");
    const auto r = modifyInvoice(ctx, c);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.total.format(QStringLiteral("0.000")), QStringLiteral("450.000"));
    EXPECT_EQ(rows("SELECT agencyid, Debit, Credit, optype, amount, XDate FROM invmovement "
                   "WHERE agencyid = '12' AND optype = 1"),
              QStringList{"12|450.0000|0.0000|1|450.0000|2025-03-11"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invmovement WHERE Debit > 0"), QStringList{"1"});
    EXPECT_EQ(otherRows(), kOthers);
    // The lines keep their service key; the header its number and payment.
    EXPECT_EQ(rows("SELECT invno, docno, amount, usn, tr FROM invdetails ORDER BY sn"),
              (QStringList{"21|1111111111|300.0000|201|000017", "21|2222222222|150.0000|202|000017"}));
    EXPECT_EQ(rows("SELECT invno, subinvno, amount, total, Description, paidamount, XDate FROM invoices"),
              QStringList{"21|4|450.0000|450.0000|معدلة|500.0000|2025-03-11"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), QStringList{"0"});

    // A move to another customer takes the header and the invoice's own row
    // only; the other customer's returns invoice stays its own.
    c.custNo = QStringLiteral("13");
    c.custname = QStringLiteral("شركة الواحة");
    ASSERT_TRUE(modifyInvoice(ctx, c).saved());
    EXPECT_EQ(rows("SELECT agencyid, Debit, Credit, optype FROM invmovement ORDER BY sn"),
              (QStringList{"13|450.0000|0.0000|1", "12|0.0000|500.0000|2", "13|0.0000|100.0000|1"}));
    // And back: the row is found under the header's customer again.
    c.custNo = QStringLiteral("12");
    c.custname = QStringLiteral("شركة النخيل");
    ASSERT_TRUE(modifyInvoice(ctx, c).saved());
    EXPECT_EQ(rows("SELECT agencyid, Debit, Credit, optype FROM invmovement ORDER BY sn"),
              (QStringList{"12|450.0000|0.0000|1", "12|0.0000|500.0000|2", "13|0.0000|100.0000|1"}));
}

TEST_F(InvoiceChangeTest, AFailedModifyLeavesTheInvoiceWithItsLines)
{
    loadInvoiceLines(ctx, 21);
    exec(QStringLiteral("DELETE FROM tempinv01 WHERE docno = '2222222222'"));
    InvoiceChange c;
    c.invoiceNo = QStringLiteral("21");
    c.xdate = QDate(2025, 3, 11);
    c.custNo = QStringLiteral("12");
    c.custname = QStringLiteral("شركة النخيل");
    const QStringList before = rows("SELECT * FROM invdetails ORDER BY sn") + rows("SELECT * FROM invmovement")
                               + rows("SELECT * FROM invoices");
    for (const char* step : {"invdetails", "cashier", "invmovement", "invoices"}) {
        const FailAt hook(step);
        EXPECT_ANY_THROW(modifyInvoice(ctx, c)) << step;
    }
    EXPECT_EQ(rows("SELECT * FROM invdetails ORDER BY sn") + rows("SELECT * FROM invmovement")
                  + rows("SELECT * FROM invoices"),
              before);
    c.custname.clear();
    EXPECT_EQ(modifyInvoice(ctx, c).message, QStringLiteral("يجب  تحديد الجهة"));
}

TEST_F(InvoiceChangeTest, ModifyChargesWhatTheInvoiceKindAdds)
{
    // The lines are 300 and 200; what the debit and the header become.
    struct Case {
        const char* name;
        BuilderFigures figures;
        const char* debit;
        const char* sprcn;
    };
    const auto a = [](qint64 v) { return money::Amount::fromInt(v); };
    BuilderFigures services;
    services.services = a(10);
    BuilderFigures discounted = services;
    discounted.discount = a(5);
    BuilderFigures commission;
    commission.kind = BuilderKind::Commission;
    commission.commission = a(50);
    commission.taxPrcn = a(10);
    commission.stamp = a(2);
    const Case cases[] = {
        {"services", services, "550.0000", "10.0000"},
        {"services less the saved discount", discounted, "525.0000", "10.0000"},
        {"commission, its tax and a stamp", commission, "557.0000", "50.0000"},
    };
    for (const Case& k : cases) {
        loadInvoiceLines(ctx, 21);
        InvoiceChange c;
        c.invoiceNo = QStringLiteral("21");
        c.xdate = QDate(2025, 3, 10);
        c.custNo = QStringLiteral("12");
        c.custname = QStringLiteral("شركة النخيل");
        c.figures = k.figures;
        ASSERT_TRUE(modifyInvoice(ctx, c).saved()) << k.name;
        EXPECT_EQ(rows("SELECT Debit FROM invmovement WHERE agencyid = '12' AND optype = 1"), QStringList{k.debit})
            << k.name;
        EXPECT_EQ(rows("SELECT total, sprcn, amount FROM invoices"),
                  QStringList{QStringLiteral("%1|%2|500.0000").arg(QLatin1String(k.debit), QLatin1String(k.sprcn))})
            << k.name;
        EXPECT_EQ(otherRows(), kOthers) << k.name;
    }
}

TEST_F(InvoiceChangeTest, AChargeTypedIntoALineIsAnAmountOrRefused)
{
    loadInvoiceLines(ctx, 21);
    const qint64 id = rows("SELECT id FROM tempinv01 ORDER BY id LIMIT 1").value(0).toLongLong();
    struct Case {
        const char* typed;
        bool taken;
        const char* kept;
    };
    const Case cases[] = {
        {"12.5", true, "12.5000"}, {"1,200", true, "1200.0000"}, {"", true, "0.0000"},
        {"2x", false, "0.0000"},   {"-3", false, "0.0000"},
    };
    for (const Case& k : cases) {
        exec(QStringLiteral("UPDATE tempinv01 SET srvsmony = 0"));
        const core::Outcome<> r = setLineServices(ctx, id, QString::fromUtf8(k.typed));
        EXPECT_EQ(r.saved(), k.taken) << k.typed;
        EXPECT_EQ(rows(QStringLiteral("SELECT srvsmony FROM tempinv01 WHERE id = %1").arg(id)), QStringList{k.kept})
            << k.typed;
    }
    setLineRemarks(ctx, id, QStringLiteral("it's \\ ok"));
    EXPECT_EQ(rows(QStringLiteral("SELECT remarks FROM tempinv01 WHERE id = %1").arg(id)),
              QStringList{QStringLiteral("it's \\ ok")});
}

TEST_F(InvoiceChangeTest, AModifiedHotelInvoiceKeepsItsLinesKeysAndColumnsAndItsSecondHeader)
{
    // The lines as a hotel invoice writes them: the assignment, its
    // currency and rate, the services charge; each with its serial.
    exec(QStringLiteral("UPDATE invdetails SET seqsn = usn + 1000, takleefno = CONCAT('T-', usn), "
                        "takleefdate = '2025-03-01', Empid = 'E7', xcurr = 'USD', xrate = 4.8, invsign = 'F', Sprcn = 10"));
    // (Its row by invoices is open: a settled one keeps its amount, and the
    // modification would be refused.)
    // Its second header: the services charge to the customer's local account.
    exec(QStringLiteral("INSERT INTO invoices (invno, subinvno, custid, custname, Docno, amount, total, invsign, XDate, "
                        "seqsn) VALUES (21, 4, 13, 'شركة الواحة', '000021', 500, 50, 'L', '2025-03-10', 900)"));
    const QString second = QStringLiteral("SELECT * FROM invoices WHERE invsign = 'L'");
    const QStringList secondBefore = rows(second);
    const QString kept = QStringLiteral("SELECT sn, seqsn, usn, takleefno, takleefdate, Empid, xcurr, xrate, invsign, "
                                        "Sprcn, status FROM invdetails ORDER BY sn");
    const QStringList before = rows(kept);
    const QString movement =
        QStringLiteral("SELECT sn, seqsn, applyx, compromise FROM invmovement WHERE optype = 1 AND agencyid = '12'");
    const QStringList movementBefore = rows(movement);

    loadInvoiceLines(ctx, 21);
    // The first line's amount changes, the second is removed, a typed line
    // is added.
    exec(QStringLiteral("UPDATE tempinv01 SET amount = 250, remarks = 'معدل' WHERE docno = '1111111111'"));
    exec(QStringLiteral("DELETE FROM tempinv01 WHERE docno = '2222222222'"));
    exec(QStringLiteral("INSERT INTO tempinv01 (invno, xdate, srvcode, custid, custname, docno, amount, tr, airlineid) "
                        "VALUES (0, '2025-03-11', 1, 12, 'شركة النخيل', 'typed', 40, '9999999', '0')"));
    InvoiceChange c;
    c.invoiceNo = QStringLiteral("21");
    c.xdate = QDate(2025, 3, 10);
    c.custNo = QStringLiteral("12");
    c.custname = QStringLiteral("شركة النخيل");
    const auto r = modifyInvoice(ctx, c);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    // The first line keeps its row, serial and hotel columns; the removed one
    // is gone; the typed one is added after it.
    const QStringList after = rows(kept);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.first(), before.first());
    EXPECT_GT(after.last().section('|', 0, 0).toLongLong(), before.last().section('|', 0, 0).toLongLong());
    EXPECT_EQ(rows(QStringLiteral("SELECT invno, docno, amount, remarks, usn, tr FROM invdetails ORDER BY sn")),
              (QStringList{"21|1111111111|250.0000|معدل|201|000017", "21|typed|40.0000|NULL|NULL|9999999"}));
    EXPECT_EQ(rows(movement), movementBefore);
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit FROM invmovement WHERE optype = 1 AND agencyid = '12'")),
              QStringList{"290.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT total FROM invoices WHERE invsign IS NULL")), QStringList{"290.0000"});
    EXPECT_EQ(rows(second), secondBefore);

    // Loaded and modified again with nothing changed: no row changes.
    const auto invoiceRows = [] {
        return rows(QStringLiteral("SELECT * FROM invdetails ORDER BY sn")) +
               rows(QStringLiteral("SELECT * FROM invmovement ORDER BY sn")) +
               rows(QStringLiteral("SELECT * FROM invoices ORDER BY sn"));
    };
    const QStringList written = invoiceRows();
    loadInvoiceLines(ctx, 21);
    ASSERT_TRUE(modifyInvoice(ctx, c).saved());
    EXPECT_EQ(invoiceRows(), written);
}

// A returns invoice's own row is a credit: the void zeroes it and a
// modification rewrites it as a credit, never as a negative debit; another
// customer's row under the number stays.
TEST_F(InvoiceChangeTest, AReturnsInvoiceIsFoundOnItsCreditSide)
{
    exec(QStringLiteral("INSERT INTO invoices (invno, subinvno, custid, custname, Docno, amount, total, XDate, seqsn) "
                        "VALUES (31, 2, 13, 'شركة الواحة', '000031', -80, -80, '2025-03-10', 960)"));
    exec(QStringLiteral("INSERT INTO invdetails (invno, xdate, srvcode, custid, custname, docno, airlineid, amount, "
                        "usn, tr) VALUES (31, '2025-03-10', 1, 13, 'شركة الواحة', '4444444444', '148', -80, 204, '17')"));
    exec(QStringLiteral("INSERT INTO invmovement (agencyid, GenAccno, Docno, Debit, Credit, optype, amount, seqsn, "
                        "description, Remarks) VALUES ('13', '113011013', '000031', 0, 80, 1, -80, 960, "
                        "'فاتورة مرتجعات آجلة', 'حجز')"));
    const QString own = QStringLiteral("SELECT agencyid, GenAccno, Debit, Credit, amount, description, Remarks "
                                       "FROM invmovement WHERE Docno = '000031'");

    loadInvoiceLines(ctx, 31);
    exec(QStringLiteral("UPDATE tempinv01 SET amount = -60"));
    ASSERT_TRUE(modifyInvoice(ctx, change("31", "13", "شركة الواحة")).saved());
    EXPECT_EQ(rows(own), QStringList{"13|113011013|0.0000|60.0000|-60.0000|فاتورة مرتجعات آجلة|حجز"});

    const auto r = voidInvoice(ctx, {QStringLiteral("31"), QDate(2025, 3, 10), QStringLiteral("13"),
                                     QStringLiteral("شركة الواحة")});
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(own), QStringList{"13|113011013|0.0000|0.0000|0.0000|فاتورة مرتجعات آجلة|VOID"});
    EXPECT_EQ(otherRows().mid(0, 2), kOthers);
}

// A settlement by invoices whose difference was carried forward writes its
// carried line under the settlement's number, an invoice posting in the
// invoice's form: the settlement numbered 21 before invoice 21 was saved.
// The invoice's void zeroes the invoice's own row and leaves the carried
// 45 owed.
TEST_F(InvoiceChangeTest, TheCarriedDifferenceOfASettlementUnderTheInvoicesNumberIsNotTheInvoicesRow)
{
    exec(QStringLiteral("DELETE FROM invmovement WHERE agencyid = '12' AND optype = 1"));
    exec(QStringLiteral("INSERT INTO invcompromisn (sn) SELECT seq FROM seq_1_to_20"));
    exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, amount, seqsn, xcurr) VALUES "
                        "('12', '000005', 100, 0, 2, 100, 800, 'LYD'), ('12', '000006', 0, 55, 14, -55, 810, 'LYD')"));
    ledger::CarryRequest c;
    c.settlement.book = ledger::SettlementBook::Invoice;
    for (const QString& sn : rows("SELECT sn FROM invmovement WHERE seqsn IN (800, 810) ORDER BY sn"))
        c.settlement.lines << ledger::SettlementLine{sn.toLongLong(), QString()};
    c.settlement.value = statements::invoiceSettlementValue();
    c.settlement.partyNo = QStringLiteral("12");
    c.settlement.partyName = QStringLiteral("شركة النخيل");
    c.date = QDate(2025, 3, 9);
    c.account = QStringLiteral("113011012");
    const auto carried = ledger::carryDifference(ctx, c);
    ASSERT_TRUE(carried.saved()) << carried.message.toStdString();
    ASSERT_EQ(carried.numbers.number, QStringLiteral("000021"));
    exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, amount, seqsn, xcurr) VALUES "
                        "('12', '000021', 500, 0, 1, 500, 900, 'LYD')"));

    const auto r = voidInvoice(ctx, void21());
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, Remarks FROM invmovement WHERE Docno = '000021' AND "
                                  "optype = 1 AND agencyid = '12' ORDER BY sn")),
              (QStringList{QStringLiteral("45.0000|0.0000|تسوية رقم# 000021"), QStringLiteral("0.0000|0.0000|VOID")}));
}

// A line taken off the invoice frees its service for another invoice; the
// invoice's other lines and the services of other invoices stay marked. An
// ordinary invoice has no grand total of its own: a modification keeps 0.
TEST_F(InvoiceChangeTest, ALineTakenOffReleasesItsServiceAndAnOrdinaryInvoiceKeepsNoGrandTotal)
{
    loadInvoiceLines(ctx, 21);
    exec(QStringLiteral("DELETE FROM tempinv01 WHERE docno = '2222222222'"));
    InvoiceChange c = change("21", "12", "شركة النخيل");
    c.figures.services = money::Amount::fromInt(10);
    ASSERT_TRUE(modifyInvoice(ctx, c).saved());
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"),
              (QStringList{"201|1|21", "202|0|0", "203|1|22"}));
    EXPECT_EQ(rows("SELECT total, GrandTotal FROM invoices"), QStringList{"330.0000|0.0000"});

    // A service picked into the invoice since, but meanwhile invoiced
    // elsewhere, is refused, naming it, with nothing written.
    exec(QStringLiteral("INSERT INTO tempinv01 (invno, xdate, srvcode, custid, custname, docno, amount, tr, "
                        "airlineid, usn) VALUES (0, '2025-03-10', 1, 12, 'شركة النخيل', '3333333333', 80, '17', "
                        "'148', 203)"));
    const QStringList before = rows("SELECT * FROM invdetails ORDER BY sn") + rows("SELECT * FROM invoices");
    const auto r = modifyInvoice(ctx, c);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, alreadyInvoicedText(QStringLiteral("148-3333333333")));
    EXPECT_EQ(rows("SELECT * FROM invdetails ORDER BY sn") + rows("SELECT * FROM invoices"), before);
}

// Two workstations load invoice 21 (customer 12, lines 201 and 202); the
// second changes it and saves; the first then saves the invoice as it
// loaded it. Its form no longer shows the stored invoice: refused with
// nothing written, and once loaded again it saves. The first workstation
// has a connection of its own, as another machine would.
class StaleInvoiceChangeTest : public InvoiceChangeTest {
protected:
    void SetUp() override
    {
        InvoiceChangeTest::SetUp();
        vtest::configure(connection, db->name());
        first = ctx;
        first.connection = &connection;
        first.scratchSuffix = QStringLiteral("02");
        scratchTable(first);
    }

    static QStringList stored()
    {
        return rows("SELECT * FROM invdetails ORDER BY sn") + rows("SELECT * FROM invoices ORDER BY sn") +
               rows("SELECT * FROM invmovement ORDER BY sn") + rows("SELECT * FROM cashier ORDER BY sn");
    }

    vdb::Connection connection;
    core::Context first;
};

// The second workstation takes line 202 off (its service released). The
// first saves its form still holding it: whether it carries what it loaded
// or not, the line would come back under 21 while the service is now
// invoice 22's (billed twice), or is free and the invoice no longer the one
// it loaded.
TEST_F(StaleInvoiceChangeTest, ALineTakenOffElsewhereDoesNotComeBackWithAStaleForm)
{
    struct Case {
        const char* name;
        bool invoicedAgain;  // the service released then invoiced on 22
        bool carriesLoad;    // the save carries what its load answered
        QString message;
    };
    const QString twice = alreadyInvoicedText(QStringLiteral("148-2222222222"));
    const QString changed =
        QStringLiteral("تم تعديل هذه الفاتورة من مستخدم آخر بعد عرضها، لم يتم حفظ التعديل. اعرض الفاتورة من جديد ثم أعد التعديل");
    const Case cases[] = {
        {"invoiced again, loaded", true, true, twice},
        {"invoiced again, no load", true, false, twice},
        {"released, loaded", false, true, changed},
    };
    for (const Case& k : cases) {
        InvoiceChangeTest::SetUp();
        const QString loadedFirst = loadInvoiceLines(first, 21);
        const QString loadedHere = loadInvoiceLines(ctx, 21);
        exec(QStringLiteral("DELETE FROM tempinv01 WHERE usn = 202"));
        InvoiceChange here = change("21", "12", "شركة النخيل");
        here.loaded = loadedHere;
        const auto taken = modifyInvoice(ctx, here);
        ASSERT_TRUE(taken.saved()) << k.name << taken.message.toStdString();
        ASSERT_EQ(rows("SELECT invstatus, invno FROM cashier WHERE usn = 202"), QStringList{"0|0"}) << k.name;
        if (k.invoicedAgain)
            exec(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = 22 WHERE usn = 202"));
        const QStringList before = stored();

        InvoiceChange stale = change("21", "12", "شركة النخيل");
        if (k.carriesLoad)
            stale.loaded = loadedFirst;
        const auto r = modifyInvoice(first, stale);
        EXPECT_TRUE(r.refused()) << k.name;
        EXPECT_EQ(r.message, k.message) << k.name;
        EXPECT_EQ(stored(), before) << k.name;

        // Loaded again, its form shows the invoice as it stands: it saves.
        InvoiceChange fresh = change("21", "12", "شركة النخيل");
        fresh.remarks = QStringLiteral("حجز فردي");
        fresh.loaded = loadInvoiceLines(first, 21);
        const auto saved = modifyInvoice(first, fresh);
        ASSERT_TRUE(saved.saved()) << k.name << saved.message.toStdString();
        EXPECT_EQ(rows("SELECT usn FROM invdetails ORDER BY sn"), QStringList{"201"}) << k.name;
        EXPECT_EQ(rows("SELECT remarks, total FROM invoices"), QStringList{"حجز فردي|300.0000"}) << k.name;
        EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier WHERE usn IN (201, 202) ORDER BY usn"),
                  (QStringList{"201|1|21", k.invoicedAgain ? "202|1|22" : "202|0|0"}))
            << k.name;
    }
}

// The second workstation gives the invoice to customer 13; the first saves
// its form still naming customer 12: the header and the invoice's row by
// invoices stay customer 13's. Loaded again, its form saves.
TEST_F(StaleInvoiceChangeTest, ACustomerChangedElsewhereIsNotTakenBackByAStaleForm)
{
    const QString loadedFirst = loadInvoiceLines(first, 21);
    InvoiceChange moved = change("21", "13", "شركة الواحة");
    moved.loaded = loadInvoiceLines(ctx, 21);
    const auto r0 = modifyInvoice(ctx, moved);
    ASSERT_TRUE(r0.saved()) << r0.message.toStdString();
    const QStringList before = stored();
    ASSERT_EQ(rows("SELECT custid FROM invoices"), QStringList{"13"});

    InvoiceChange stale = change("21", "12", "شركة النخيل");
    stale.remarks = QStringLiteral("حجز فردي");
    stale.loaded = loadedFirst;
    const auto r = modifyInvoice(first, stale);
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.message, QStringLiteral("تم تعديل هذه الفاتورة من مستخدم آخر بعد عرضها، لم يتم حفظ التعديل. "
                                        "اعرض الفاتورة من جديد ثم أعد التعديل"));
    EXPECT_EQ(stored(), before);

    InvoiceChange fresh = change("21", "13", "شركة الواحة");
    fresh.remarks = QStringLiteral("حجز فردي");
    fresh.loaded = loadInvoiceLines(first, 21);
    const auto saved = modifyInvoice(first, fresh);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    EXPECT_EQ(rows("SELECT custid, remarks FROM invoices"), QStringList{"13|حجز فردي"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invmovement WHERE agencyid = '13' AND optype = 1 AND seqsn = 900"),
              QStringList{"1"});
}

// Loaded and modified with nothing changed: its lines, its posting and its
// header stay as they were, key, texts, amounts and the operator who wrote
// them (here another operator, a description of its own and an amount that
// is not the sum of the lines). A change then writes the header as before.
TEST_F(InvoiceChangeTest, AModificationWithNothingChangedLeavesLinesPostingAndHeaderAsTheyWere)
{
    exec(QStringLiteral("UPDATE invmovement SET GenAccno = '113011012', Remarks = 'حجز', description = 'فاتورة مبيعات آجلة', "
                        "paxname = 'سالم', XDate = '2025-03-10', OpID = 'SL', GenCompID = 7, Balance = 3, Status = 4 "
                        "WHERE optype = 1 AND agencyid = '12'"));
    exec(QStringLiteral("UPDATE invoices SET OpID = 'SL', GenCompID = 7, amount = 480, company = 'النخيل', "
                        "remarks = 'حجز مجموعة'"));
    const auto invoiceRows = [] {
        return rows(QStringLiteral("SELECT * FROM invdetails ORDER BY sn")) +
               rows(QStringLiteral("SELECT * FROM invmovement ORDER BY sn")) +
               rows(QStringLiteral("SELECT * FROM invoices ORDER BY sn"));
    };
    const QStringList before = invoiceRows();
    InvoiceChange c = change("21", "12", "شركة النخيل");
    c.company = QStringLiteral("النخيل");
    c.remarks = QStringLiteral("حجز مجموعة");
    loadInvoiceLines(ctx, 21);
    ASSERT_TRUE(modifyInvoice(ctx, c).saved());
    EXPECT_EQ(invoiceRows(), before);

    // The remarks changed: the header is written as the modification has
    // always written it, and the posting with it.
    c.remarks = QStringLiteral("حجز فردي");
    loadInvoiceLines(ctx, 21);
    ASSERT_TRUE(modifyInvoice(ctx, c).saved());
    EXPECT_EQ(rows("SELECT OpID, amount, Description, remarks, company, total FROM invoices"),
              QStringList{ctx.userSign + "|500.0000|حجز فردي|حجز فردي|النخيل|500.0000"});
    EXPECT_EQ(rows("SELECT OpID, Debit, Balance, Status FROM invmovement WHERE optype = 1 AND agencyid = '12'"),
              QStringList{ctx.userSign + "|500.0000|0.0000|1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM invdetails ORDER BY sn")), before.mid(0, 2));
}

// A paid refund writes its two rows by invoices (the returns invoice and
// its payment) for its customer under its purchase number, another
// sequence than the invoices' that starts at 1 too: customer 12's refund of
// 140 paid, then his credit invoice of 500, both numbered 000001. The
// invoice's modification and its void change the invoice's own row; the
// paid refund's stay as it wrote them.
TEST_F(InvoiceChangeTest, APaidRefundUnderTheInvoicesNumberKeepsItsRowsThroughTheInvoicesChangeAndVoid)
{
    const QDate day = ctx.serverNow().date();
    const QString nakheel = QStringLiteral("شركة النخيل");
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                        "('113011012', 'شركة النخيل', 6)"));
    exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount) VALUES "
                        "(41, 401, '4444444444', 148, 2, 12, -140, -140), (61, 601, '6666666666', 148, 1, 12, 500, 500)"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Debit, Credit, Status, airlineid, srvcode, usn) "
                        "VALUES (12, '113011012', '4444444444', 0, 140, 'RF', '148', 1, 401), "
                        "(12, '113011012', '6666666666', 500, 0, 'NW', '148', 1, 601)"));

    const money::Amount refundAmount = money::Amount::fromInt(140);
    core::AddTempurProforma(ctx, QDateTime(day, QTime(9, 0)), 1, 0, 12, nakheel, QStringLiteral("4444444444"),
                            refundAmount, QStringLiteral("AH"), QStringLiteral("ترجيع تذكرة"), QStringLiteral("سالم علي"),
                            QStringLiteral("4444444444"), 0, QStringLiteral("LYD"), money::Rate::one(), refundAmount, 41,
                            QStringLiteral("148"), QStringLiteral("401"));
    PaidRefund refund;
    refund.road = SettlementRoad::Cash;
    refund.proposedNo = QStringLiteral("000001");
    refund.cashAccount = QStringLiteral("110101");
    refund.cashAccountName = QStringLiteral("الخزينة الرئيسية");
    refund.partyId = 12;
    refund.partyName = nakheel;
    refund.partyAccount = QStringLiteral("113011012");
    refund.payee = QStringLiteral("سالم علي");
    refund.amountText = QStringLiteral("140.000");
    refund.amount = refund.toBePaid = refundAmount;
    refund.paymentType = 0;
    refund.paymentName = QStringLiteral("نقدا");
    refund.statement = QStringLiteral("سداد قيمة تذكرة");
    refund.currency = QStringLiteral("LYD");
    refund.rate = money::Rate::one();
    const PaidRefundResult paid = savePaidRefund(ctx, refund);
    ASSERT_TRUE(paid.saved()) << paid.message.toStdString();
    ASSERT_EQ(paid.numbers.invno, 1);

    const money::Amount saleAmount = money::Amount::fromInt(500);
    core::AddTempProforma(ctx, QDateTime(day, QTime(9, 0)), 1, 1, 0, 12, nakheel, QStringLiteral("6666666666"),
                          saleAmount, QStringLiteral("AH"), QStringLiteral("طرابلس - تونس"), QStringLiteral("سالم علي"),
                          QStringLiteral("6666666666"), QString(), QStringLiteral("148"), QStringLiteral("000017"),
                          QStringLiteral("NW"), QStringLiteral("LYD"), money::Rate::one(), saleAmount, 601, 7);
    CreditInvoice credit;
    credit.custid = 12;
    credit.custname = nakheel;
    credit.custAccount = QStringLiteral("113011012");
    credit.currency = QStringLiteral("LYD");
    credit.rate = money::Rate::one();
    const CreditResult invoiced = saveCreditInvoice(ctx, credit);
    ASSERT_TRUE(invoiced.saved()) << invoiced.message.toStdString();
    ASSERT_EQ(invoiced.numbers.invno, 1);
    // The header keeps the serial its row by invoices carries.
    EXPECT_EQ(rows("SELECT seqsn FROM invoices WHERE invno = 1"), QStringList{QString::number(invoiced.numbers.seqsn)});

    const QString refundRows = QStringLiteral("SELECT * FROM invmovement WHERE seqsn = %1 ORDER BY sn").arg(paid.numbers.seqsn);
    const QStringList refundBefore = rows(refundRows);
    ASSERT_EQ(rows(QStringLiteral("SELECT Docno, agencyid, optype, Debit, Credit FROM invmovement WHERE seqsn = %1 "
                                  "ORDER BY sn")
                       .arg(paid.numbers.seqsn)),
              (QStringList{"000001|12|1|0.0000|140.0000", "000001|12|1|140.0000|0.0000"}));
    const QString invoiceRow = QStringLiteral("SELECT Docno, agencyid, optype, Debit, Credit, Remarks FROM invmovement "
                                              "WHERE seqsn = %1 ORDER BY sn")
                                   .arg(invoiced.numbers.seqsn);
    ASSERT_EQ(rows(invoiceRow), QStringList{"000001|12|1|500.0000|0.0000|"});
    // A line of the statement by invoices opens the invoice of the
    // invoice's own row only.
    const auto invoiceOf = [](const QString& where) {
        QStringList out;
        for (const QString& sn : rows(QStringLiteral("SELECT sn FROM invmovement WHERE %1 ORDER BY sn").arg(where)))
            out << QString::number(invoiceOfMovement(ctx, sn.toLongLong()));
        return out;
    };
    EXPECT_EQ(invoiceOf(QStringLiteral("seqsn = %1").arg(paid.numbers.seqsn)), (QStringList{"0", "0"}));
    EXPECT_EQ(invoiceOf(QStringLiteral("seqsn = %1").arg(invoiced.numbers.seqsn)), QStringList{"1"});

    loadInvoiceLines(ctx, 1);
    exec(QStringLiteral("UPDATE tempinv01 SET amount = 450"));
    const auto modified = modifyInvoice(ctx, change("1", "12", "شركة النخيل"));
    ASSERT_TRUE(modified.saved()) << modified.message.toStdString();
    EXPECT_EQ(rows(invoiceRow), QStringList{"000001|12|1|450.0000|0.0000|"});
    EXPECT_EQ(rows(refundRows), refundBefore);

    const auto voided = voidInvoice(ctx, {QStringLiteral("000001"), day, QStringLiteral("12"), nakheel});
    ASSERT_TRUE(voided.saved()) << voided.message.toStdString();
    EXPECT_EQ(rows(invoiceRow), QStringList{"000001|12|1|0.0000|0.0000|VOID"});
    EXPECT_EQ(rows(refundRows), refundBefore);
    // The refund stays paid; the invoice's service is open again.
    EXPECT_EQ(rows("SELECT usn, invstatus, invno, receiptno FROM cashier WHERE usn IN (401, 601) ORDER BY usn"),
              (QStringList{"401|1|0|000001", "601|0|0|"}));
}

// A header written before invoices kept their serial: its row by invoices
// is one written before serials, found under its number and customer; any
// other row there (another document's, or one the scripts could not tell
// from another's) is not taken, and the void and the modification are
// refused with nothing written.
TEST_F(InvoiceChangeTest, AnInvoiceWithoutASerialTakesOnlyARowWithoutOneOrIsRefused)
{
    const QString refused = QStringLiteral("لا يمكن تمييز حركة الفاتورة رقم 000021 في كشف الحساب بالفواتير عن حركة "
                                           "مستند آخر بنفس الرقم، لا يمكن تعديل الفاتورة او الغاؤها");
    struct Case {
        const char* name;
        const char* rows;      // customer 12's rows of kind 1 under 000021 (Debit, Credit, seqsn)
        const char* voided;    // what they hold after the void (Debit, Credit, Remarks), or empty when refused
        const char* opened;    // the invoice each row's statement line opens
    };
    const Case cases[] = {
        {"its own row only, without a serial", "(500, 0, 0)", "0.0000|0.0000|VOID", "21"},
        {"its own row without a serial beside a paid refund's two", "(0, 140, 930), (140, 0, 930), (500, 0, 0)",
         "0.0000|140.0000|NULL,140.0000|0.0000|NULL,0.0000|0.0000|VOID", "0,0,21"},
        {"rows with serials only", "(0, 140, 930), (140, 0, 930), (500, 0, 900)", "", "0,0,0"},
        {"two rows without a serial", "(0, 140, 0), (500, 0, 0)", "", "0,0"},
    };
    for (const Case& k : cases) {
        SetUp();
        // A credit invoice: a sale saved before serials would be known as
        // paid by its services' receipt.
        exec(QStringLiteral("UPDATE invoices SET seqsn = 0"));
        exec(QStringLiteral("UPDATE cashier SET receiptno = '' WHERE invno = 21"));
        exec(QStringLiteral("DELETE FROM invmovement WHERE agencyid = '12' AND optype = 1"));
        exec(QStringLiteral("INSERT INTO invmovement (Debit, Credit, seqsn) VALUES %1").arg(QLatin1String(k.rows)));
        exec(QStringLiteral("UPDATE invmovement SET agencyid = '12', Docno = '000021', optype = 1, xcurr = 'LYD' "
                            "WHERE agencyid IS NULL"));
        const QString own = QStringLiteral("SELECT Debit, Credit, Remarks FROM invmovement WHERE agencyid = '12' "
                                           "AND optype = 1 ORDER BY sn");
        const QStringList before = rows(QStringLiteral("SELECT * FROM invmovement ORDER BY sn")) +
                                   rows(QStringLiteral("SELECT * FROM invoices")) +
                                   rows(QStringLiteral("SELECT * FROM invdetails ORDER BY sn"));
        // The statement's line of its own row opens it; no other line does.
        QStringList opened;
        for (const QString& sn : rows(QStringLiteral("SELECT sn FROM invmovement WHERE agencyid = '12' AND optype = 1 "
                                                     "ORDER BY sn")))
            opened << QString::number(invoiceOfMovement(ctx, sn.toLongLong()));
        EXPECT_EQ(opened.join(QLatin1Char(',')), QString::fromUtf8(k.opened)) << k.name;
        loadInvoiceLines(ctx, 21);
        const auto modified = modifyInvoice(ctx, change("21", "12", "شركة النخيل"));
        const auto r = voidInvoice(ctx, void21());
        if (QByteArray(k.voided).isEmpty()) {
            EXPECT_EQ(modified.message, refused) << k.name;
            EXPECT_EQ(r.message, refused) << k.name;
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM invmovement ORDER BY sn")) +
                          rows(QStringLiteral("SELECT * FROM invoices")) +
                          rows(QStringLiteral("SELECT * FROM invdetails ORDER BY sn")),
                      before)
                << k.name;
            continue;
        }
        EXPECT_TRUE(modified.saved()) << k.name << ' ' << modified.message.toStdString();
        ASSERT_TRUE(r.saved()) << k.name << ' ' << r.message.toStdString();
        EXPECT_EQ(rows(own).join(QLatin1Char(',')), QString::fromUtf8(k.voided)) << k.name;
        EXPECT_EQ(otherRows(), kOthers) << k.name;
    }
}

// An invoice saved before headers kept their serial whose number a paid
// refund's purchase number shares: the refund's returns invoice and its
// payment by invoices are told apart by their serial where a voucher or a
// payment row carries it, by their texts where they have none, and the
// invoice takes its own row (its serial given by the scripts where the row
// has one) and is voided alone; the refund's rows stand.
TEST_F(InvoiceChangeTest, AnOlderInvoiceBesideAPaidRefundsRowsTellsItsOwnRow)
{
    struct Case {
        const char* name;
        const char* rows;     // customer 12's rows of kind 1 under 000021 (Debit, Credit, seqsn, description)
        const char* serial;   // the header's serial once the scripts ran
        const char* voided;   // what they hold after the void (Debit, Credit, Remarks)
    };
    const Case cases[] = {
        {"all written before serials",
         "(0, 140, 0, 'فاتورة مرتجعات'), (140, 0, 0, 'ايصال دفع 7'), (500, 0, 0, NULL)", "0",
         "0.0000|140.0000|NULL,140.0000|0.0000|NULL,0.0000|0.0000|VOID"},
        {"the refund's serial on no voucher", "(0, 140, 930, 'فاتورة مرتجعات'), (140, 0, 930, 'ايصال دفع 000007'), "
         "(500, 0, 900, 'فاتورة مبيعات آجلة')", "900",
         "0.0000|140.0000|NULL,140.0000|0.0000|NULL,0.0000|0.0000|VOID"},
    };
    for (const Case& k : cases) {
        SetUp();
        exec(QStringLiteral("UPDATE invoices SET seqsn = 0"));
        exec(QStringLiteral("UPDATE cashier SET receiptno = '' WHERE invno = 21"));
        exec(QStringLiteral("DELETE FROM invmovement WHERE agencyid = '12' AND optype = 1"));
        exec(QStringLiteral("INSERT INTO invmovement (Debit, Credit, seqsn, description) VALUES %1")
                 .arg(QString::fromUtf8(k.rows)));
        exec(QStringLiteral("UPDATE invmovement SET agencyid = '12', Docno = '000021', optype = 1, xcurr = 'LYD' "
                            "WHERE agencyid IS NULL"));
        vtest::loadScript(db->name(), QStringLiteral("company/97-invoice-ledger.sql"));
        EXPECT_EQ(rows("SELECT seqsn FROM invoices WHERE invno = 21"), QStringList{QString::fromLatin1(k.serial)})
            << k.name;
        QStringList opened;
        for (const QString& sn : rows(QStringLiteral("SELECT sn FROM invmovement WHERE agencyid = '12' AND optype = 1 "
                                                     "ORDER BY sn")))
            opened << QString::number(invoiceOfMovement(ctx, sn.toLongLong()));
        EXPECT_EQ(opened.join(QLatin1Char(',')), QStringLiteral("0,0,21")) << k.name;
        const auto r = voidInvoice(ctx, void21());
        ASSERT_TRUE(r.saved()) << k.name << ' ' << r.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, Remarks FROM invmovement WHERE agencyid = '12' "
                                      "AND optype = 1 ORDER BY sn"))
                      .join(QLatin1Char(',')),
                  QString::fromUtf8(k.voided))
            << k.name;
    }
}

// Where the rows under an older invoice's number do not tell which is its
// own, a clerk is refused as before; a manager is asked of each row in turn
// whether it is the invoice's, and the one he takes is named its own (with
// its audit row): the void then takes that row alone, and the statement
// opens the invoice from it. Taking none names nothing.
TEST_F(InvoiceChangeTest, AManagerNamesTheOwnRowOfAnOlderInvoiceThatTheRowsDoNotTell)
{
    exec(QStringLiteral("UPDATE invoices SET seqsn = 0"));
    exec(QStringLiteral("UPDATE cashier SET receiptno = '' WHERE invno = 21"));
    exec(QStringLiteral("DELETE FROM invmovement WHERE agencyid = '12' AND optype = 1"));
    exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, optype, xcurr, Debit, Credit, seqsn, XDate) VALUES "
                        "('12', '000021', 1, 'LYD', 0, 140, 0, '2025-03-09'), "
                        "('12', '000021', 1, 'LYD', 500, 0, 0, '2025-03-10')"));
    const QStringList sns = rows("SELECT sn FROM invmovement WHERE agencyid = '12' AND optype = 1 ORDER BY sn");
    ASSERT_EQ(sns.size(), 2);
    const QString refused = QStringLiteral("لا يمكن تمييز حركة الفاتورة رقم 000021 في كشف الحساب بالفواتير عن حركة "
                                           "مستند آخر بنفس الرقم، لا يمكن تعديل الفاتورة او الغاؤها");
    const QString all = QStringLiteral("SELECT * FROM invmovement ORDER BY sn");
    const QStringList before = rows(all) + rows("SELECT * FROM invoices");

    ctx.operatorLevel = 2;
    const auto clerk = voidInvoice(ctx, void21());
    EXPECT_EQ(clerk.message, refused);
    EXPECT_EQ(clerk.reasonAs<InvoiceChangeRefusal>(), InvoiceChangeRefusal::UntoldRow);
    EXPECT_FALSE(mayNameInvoiceRow(ctx));
    EXPECT_EQ(askInvoiceRow(ctx, 21).message, refused);
    EXPECT_TRUE(nameInvoiceRow(ctx, 21, sns[1].toLongLong()).refused());

    ctx.operatorLevel = 4;
    core::Outcome<> asked = askInvoiceRow(ctx, 21);
    ASSERT_TRUE(asked.asking());
    EXPECT_TRUE(asked.message.startsWith(refused)) << asked.message.toStdString();
    EXPECT_TRUE(asked.message.contains(QStringLiteral("بتاريخ 09/03/2025 مدين 0.000 دائن 140.000")))
        << asked.message.toStdString();
    asked = asked.answer(false);
    ASSERT_TRUE(asked.asking());
    EXPECT_TRUE(asked.message.contains(QStringLiteral("بتاريخ 10/03/2025 مدين 500.000 دائن 0.000")))
        << asked.message.toStdString();
    // Taking none names nothing.
    EXPECT_EQ(asked.answer(false).message, refused);
    EXPECT_EQ(rows(all) + rows("SELECT * FROM invoices"), before);

    const auto taken = askInvoiceRow(ctx, 21).answer(false).answer(true);
    ASSERT_TRUE(taken.saved()) << taken.message.toStdString();
    EXPECT_EQ(rows("SELECT seqsn, ownmovesn FROM invoices"), QStringList{"0|" + sns[1]});
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2 FROM traceop"),
              QStringList{"تحديد حركة الفاتورة|000021|" + sns[1] + "|12"});
    EXPECT_EQ(invoiceOfMovement(ctx, sns[0].toLongLong()), 0);
    EXPECT_EQ(invoiceOfMovement(ctx, sns[1].toLongLong()), 21);
    EXPECT_TRUE(askInvoiceRow(ctx, 21).saved());
    const auto voided = voidInvoice(ctx, void21());
    ASSERT_TRUE(voided.saved()) << voided.message.toStdString();
    EXPECT_EQ(rows("SELECT Debit, Credit, Remarks FROM invmovement WHERE agencyid = '12' AND optype = 1 ORDER BY sn"),
              (QStringList{"0.0000|140.0000|NULL", "0.0000|0.0000|VOID"}));
}

// The scripts give a header written before invoices kept their serial the
// serial of its own row by invoices where one alone stands under its number
// and customer once another document's are set aside: a paid refund's (its
// serial on a payment voucher, or on its customer's payment on account), a
// settlement's carried difference. Two serials, or a row without one, leave
// it at 0; a header with a serial keeps it.
TEST_F(InvoiceChangeTest, TheScriptsGiveAnOlderHeaderTheSerialOfItsOwnRowWhereItIsCertain)
{
    exec(QStringLiteral("DELETE FROM invoices"));
    exec(QStringLiteral("DELETE FROM invmovement"));
    exec(QStringLiteral("INSERT INTO invoices (invno, custid, Docno, seqsn) VALUES (41, 12, '000041', 0), "
                        "(42, 12, '000042', 0), (43, 12, '000043', 0), (44, 12, '000044', 0), (45, 12, '000045', 0), "
                        "(46, 12, '000046', 0), (47, 12, '000047', 990), (48, 13, '000048', 0)"));
    exec(QStringLiteral(
        "INSERT INTO invmovement (agencyid, Docno, optype, seqsn, Debit, Credit, paxname, Remarks) VALUES "
        "('12', '000041', 1, 910, 100, 0, NULL, NULL), ('12', '000041', 2, 910, 0, 100, NULL, NULL), "
        "('12', '000042', 1, 930, 0, 40, NULL, NULL), ('12', '000042', 1, 930, 40, 0, NULL, NULL), "
        "('12', '000042', 1, 920, 200, 0, NULL, NULL), "
        "('12', '000043', 1, 950, 0, 30, NULL, NULL), ('12', '000043', 1, 950, 30, 0, NULL, NULL), "
        "('12', '000043', 1, 940, 300, 0, NULL, NULL), "
        "('12', '000044', 1, 960, 400, 0, NULL, NULL), ('12', '000044', 1, 970, 0, 10, NULL, NULL), "
        "('12', '000045', 1, 980, 5, 0, 'فرق تسوية', 'تسوية رقم# 000045'), ('12', '000045', 1, 985, 500, 0, NULL, NULL), "
        "('12', '000046', 1, 0, 600, 0, NULL, NULL), ('12', '000047', 1, 995, 700, 0, NULL, NULL), "
        "('12', '000048', 1, 1000, 800, 0, NULL, NULL)"));
    exec(QStringLiteral("INSERT INTO paidout (returnno, docno, seqsn) VALUES (1, '000042', 930)"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, srvcode, seqsn, Debit) VALUES (12, '000043', 23, 950, 30)"));
    vtest::loadScript(db->name(), QStringLiteral("company/97-invoice-ledger.sql"));
    EXPECT_EQ(rows("SELECT invno, seqsn FROM invoices ORDER BY invno"),
              (QStringList{"41|910", "42|920", "43|940", "44|0", "45|985", "46|0", "47|990", "48|0"}));
}

} // namespace
