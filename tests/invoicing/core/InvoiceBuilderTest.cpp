// The invoice builders without a window: totals of each builder on the
// money type, the save's rows under the drawn number, typed lines that mark
// no cashier row, picked lines of one customer only, a broken save leaving
// nothing and the scratch rows in place, rows added by another window left
// for later, the reload of a saved invoice and the bank block.
#include "invoicing/core/CashierSearch.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "platform/db/StatementTap.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

using money::Amount;
using namespace invoicing;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

class InvoiceBuilderTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ibl"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011012', 0), ('13', 'شركة الواحة', '113011013', 0)"));
        exec(QStringLiteral("DELETE FROM services"));
        exec(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES "
                            "(1, 'اصدار تذاكر', 1, 1), (8, 'خدمات اخرى', 1, 2)"));
        scratchTable(ctx);
        db->keepRows();
    }

    void SetUp() override
    {
        db->reset();
        // Two open sales of customer 12 and one of 13; an unrelated open
        // service whose document number a typed line will repeat.
        exec(QStringLiteral(
            "INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
            "(201, '1111111111', 148, 1, 12, 1000, 1000), (202, '2222222222', 148, 1, 12, 500, 500), "
            "(203, '3333333333', 57, 1, 13, 80, 80), (204, 'H-77', 0, 1, 12, 90, 90), "
            "(205, '1111111111', 148, 1, 12, 40, 40)"));
    }

    // A row as the cashier-file picker appends it.
    static void picked(qint64 usn, const char* docno, const char* amount, int custid = 12)
    {
        exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                            "gencompid, description, paxname, airlineid, tr, usn) VALUES ('2025-03-10', 1, 0, %1, "
                            "'x', '%2', %3, 'AH', 35, 'TIP-BEN', 'SALEM/A', '148', '000017', %4)")
                 .arg(custid)
                 .arg(QLatin1String(docno), QLatin1String(amount))
                 .arg(usn));
    }

    static BuilderInvoice invoice(BuilderFigures f)
    {
        BuilderInvoice inv;
        inv.xdate = QDate(2025, 3, 12);
        inv.custNo = QStringLiteral("12");
        inv.custname = QStringLiteral("شركة النخيل");
        inv.xcurr = QStringLiteral("LYD");
        inv.shownNumber = QStringLiteral("000001");
        inv.figures = f;
        return inv;
    }
    static BuilderFigures services(const char* services, const char* discount)
    {
        BuilderFigures f;
        f.services = a(services);
        f.discount = a(discount);
        return f;
    }
    static BuilderFigures commission(const char* comm, const char* tax, const char* stamp)
    {
        BuilderFigures f;
        f.kind = BuilderKind::Commission;
        f.commission = a(comm);
        f.taxPrcn = a(tax);
        f.stamp = a(stamp);
        return f;
    }
    static BuilderNumbers save(const BuilderInvoice& inv)
    {
        const auto r = saveBuilderInvoice(ctx, inv);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
};

TEST_F(InvoiceBuilderTest, TotalsOfEachBuilder)
{
    struct Case {
        QList<const char*> lines;
        BuilderFigures figures;
        QStringList expected;  // sum, services, discount, commission, tax, stamp, grand
    };
    const Case cases[] = {
        {{"1000", "500"}, services("10", "5"), {"1500", "150", "75", "0", "0", "0", "1575"}},
        {{"1000"}, services("10", "5"), {"1000", "100", "50", "0", "0", "0", "1050"}},
        {{"300", "200"}, commission("20", "5", "2"), {"500", "0", "0", "20", "1", "2", "523"}},
        {{"500"}, commission("10", "10", "1"), {"500", "0", "0", "10", "1", "1", "512"}},
        // Each figure is kept at the company's places before the next: 0.0005 rounds up.
        {{"0.01"}, services("5", "0"), {"0.01", "0.001", "0", "0", "0", "0", "0.011"}},
    };
    for (const Case& c : cases) {
        QList<ScratchLine> lines;
        for (const char* amount : c.lines) {
            ScratchLine l;
            l.amount = a(amount);
            lines << l;
        }
        const BuilderTotals t = builderTotals(lines, c.figures, 3);
        const QList<Amount> got{t.sum, t.services, t.discount, t.commission, t.tax, t.stamp, t.grand};
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], a(c.expected[i].toLatin1().constData())) << c.lines.first() << " figure " << i;
    }
}

TEST_F(InvoiceBuilderTest, ServicesAndDiscountInvoiceIsSavedUnderTheDrawnNumber)
{
    exec(QStringLiteral("INSERT INTO invno (invno) VALUES (1), (2), (3), (4), (5), (6), (7), (8)"));
    picked(201, "1111111111", "1000");
    picked(202, "2222222222", "500");
    const BuilderNumbers n = save(invoice(services("10", "5")));
    EXPECT_EQ(n.invno, 9);
    EXPECT_EQ(n.totals.sum, a("1500"));
    EXPECT_EQ(n.totals.services, a("150"));
    EXPECT_EQ(n.totals.discount, a("75"));
    EXPECT_EQ(n.totals.grand, a("1575"));
    EXPECT_EQ(rows("SELECT invno, Docno, custid, amount, total, sprcn, DiscPrcn, xcurr FROM invoices"),
              QStringList{"9|000009|12|1575.0000|1575.0000|10.0000|5.0000|LYD"});
    EXPECT_EQ(rows("SELECT agencyid, Docno, Debit, Credit, optype, xcurr FROM invmovement"),
              QStringList{"12|000009|1575.0000|0.0000|1|LYD"});
    EXPECT_EQ(rows("SELECT invno, custid, docno, amount, usn FROM invdetails ORDER BY sn"),
              (QStringList{"9|12|1111111111|1000.0000|201", "9|12|2222222222|500.0000|202"}));
    // Each picked line marks its own row; the other service of the same
    // ticket number stays open.
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"),
              (QStringList{"201|1|9", "202|1|9", "203|0|0", "204|0|0", "205|0|0"}));
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop"), QStringList{"فوترة|000009|12|0|0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"0"});
}

// What a new invoice's boxes show before the save is what the save draws,
// and the panel of typed lines offers every service or, for the
// quantity-price builder, those of the registration form in their order.
TEST_F(InvoiceBuilderTest, TheNumbersShownAndTheServicesOfferedBeforeTheSave)
{
    const NextNumbers shown = nextInvoiceNumbers(ctx, QStringLiteral(" 12 "));
    picked(201, "1111111111", "1000");
    const BuilderNumbers n = save(invoice(services("0", "0")));
    EXPECT_EQ(shown.invno, core::sixDigits(n.invno));
    EXPECT_EQ(shown.subinvno, subInvoiceText(n.subinvno));
    const NextNumbers next = nextInvoiceNumbers(ctx, QStringLiteral("12"));
    EXPECT_EQ(next.invno, core::sixDigits(n.invno + 1));
    EXPECT_EQ(next.subinvno, subInvoiceText(n.subinvno + 1));
    EXPECT_EQ(subInvoiceText(7), QStringLiteral("0007"));
    // No customer yet: no running number.
    EXPECT_EQ(nextInvoiceNumbers(ctx, QString()).subinvno, QStringLiteral("0000"));

    exec(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES (30, 'ايجار سيارات', 2, 0), "
                        "(9, 'تأشيرات', 1, 0)"));
    auto codes = [](bool registeredOnly) {
        QStringList out;
        for (const LineService& l : typedLineServices(ctx, registeredOnly))
            out << l.code + QLatin1Char('|') + l.name;
        return out;
    };
    EXPECT_EQ(codes(true), (QStringList{"9|تأشيرات", "1|اصدار تذاكر", "8|خدمات اخرى"}));
    QStringList all = codes(false);
    all.sort();
    EXPECT_EQ(all, (QStringList{"1|اصدار تذاكر", "30|ايجار سيارات", "8|خدمات اخرى", "9|تأشيرات"}));
    exec(QStringLiteral("DELETE FROM services WHERE servcode IN (9, 30)"));
}

TEST_F(InvoiceBuilderTest, CommissionTaxAndStampInvoice)
{
    picked(201, "1111111111", "300");
    picked(202, "2222222222", "200");
    const BuilderNumbers n = save(invoice(commission("20", "5", "2")));
    EXPECT_EQ(n.totals.tax, a("1"));
    EXPECT_EQ(n.totals.grand, a("523"));
    EXPECT_EQ(rows("SELECT Commission, TaxPrcn, TaxAmount, StampAmount, GrandTotal, amount, total, sprcn FROM invoices"),
              QStringList{"20.0000|5.0000|1.0000|2.0000|523.0000|523.0000|523.0000|20.0000"});
    EXPECT_EQ(rows("SELECT Debit FROM invmovement"), QStringList{"523.0000"});
}

TEST_F(InvoiceBuilderTest, TypedLinesGetTheInvoicesCustomerAndMarkNoService)
{
    ManualLine q;
    q.xdate = QDate(2025, 3, 11);
    q.srvcode = 8;
    q.docno = QStringLiteral("H-77");  // an open service's document number
    q.qty = 3;
    q.price = a("12.5");
    ASSERT_TRUE(addManualLine(ctx, q).saved());
    ManualLine missing;
    EXPECT_TRUE(addManualLine(ctx, missing).refused());  // no service chosen
    const QList<ScratchLine> lines = readScratch(ctx);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].listed);  // customer 0 until the save
    EXPECT_EQ(lines[0].amount, a("37.5"));
    save(invoice(services("0", "0")));
    EXPECT_EQ(rows("SELECT custid, qty, price, amount, tr, airlineid FROM invdetails"),
              QStringList{"12|3|12.5000|37.5000|9999999|0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1"), QStringList{"0"});
}

// A quantity-price line is kept at the company's places, as the invoice's
// total and the customer's ledger carry it: the product at four places first.
TEST_F(InvoiceBuilderTest, AQuantityPriceLineIsKeptAtTheCompanysPlaces)
{
    const struct {
        int places;
        int qty;
        const char *price, *stored;
    } cases[] = {
        {2, 3, "12.345", "37.0400"},
        {3, 3, "12.345", "37.0350"},
        {3, 3, "12.5", "37.5000"},
        {0, 3, "12.5", "38.0000"},
        {2, 7, "0.0007", "0.0000"},
        {2, 1, "0.0050", "0.0100"},
    };
    const int places = ctx.places;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.qty) + " x " + c.price + " at " + std::to_string(c.places));
        clear({"tempinv01"});
        ctx.places = c.places;
        EXPECT_EQ(lineAmount(c.qty, a(c.price), c.places), a(c.stored));
        ManualLine q;
        q.xdate = QDate(2025, 3, 11);
        q.srvcode = 8;
        q.qty = c.qty;
        q.price = a(c.price);
        EXPECT_TRUE(addManualLine(ctx, q).saved());
        EXPECT_EQ(rows("SELECT amount FROM tempinv01"), QStringList{QString::fromLatin1(c.stored)});
    }
    ctx.places = places;
}

TEST_F(InvoiceBuilderTest, RefusalsWriteNothing)
{
    picked(201, "1111111111", "1000");
    picked(203, "3333333333", "80", 13);
    struct Case {
        BuilderInvoice inv;
        QString message;
        QString focus;
    };
    BuilderInvoice twoCustomers = invoice(services("0", "0"));
    BuilderInvoice noName = twoCustomers;
    noName.custname.clear();
    BuilderInvoice noCurrency = twoCustomers;
    noCurrency.xcurr.clear();
    BuilderInvoice unknown = twoCustomers;
    unknown.custNo = QStringLiteral("99");
    BuilderInvoice noNumber = twoCustomers;
    noNumber.shownNumber.clear();
    const Case cases[] = {
        {twoCustomers, QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة"), QStringLiteral("EE1")},
        {noName, QStringLiteral("يجب  تحديد الجهة "), QStringLiteral("EE1")},
        {noCurrency, QStringLiteral("يجب  تحديد العملة "), QStringLiteral("E8")},
        {unknown, QStringLiteral("لا يمكن الاستمرار في حفظ الفاتورة"), QStringLiteral("EE1")},
        {noNumber, QString(), QString()},
    };
    for (const Case& c : cases) {
        const auto r = saveBuilderInvoice(ctx, c.inv);
        EXPECT_TRUE(r.refused()) << c.message.toStdString();
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focus, c.focus);
    }
    // The line of the other customer alone is refused too: the invoice bills
    // the customer of its lines.
    exec(QStringLiteral("DELETE FROM tempinv01 WHERE custid = 12"));
    EXPECT_EQ(saveBuilderInvoice(ctx, twoCustomers).message, QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة"));
    exec(QStringLiteral("DELETE FROM tempinv01"));
    EXPECT_EQ(saveBuilderInvoice(ctx, twoCustomers).message, QStringLiteral("لم يتم اختيار أي خدمة في هذه الفاتورة"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invoices"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invno"), QStringList{"0"});
}

// A picked service another invoice took meanwhile refuses the invoice,
// naming it, and nothing is written; the services are locked and checked by
// the statement that draws the number and writes the rows, not in a round
// trip of their own.
TEST_F(InvoiceBuilderTest, AServiceInvoicedMeanwhileIsRefusedByTheSavingStatement)
{
    picked(201, "1111111111", "1000");
    picked(202, "2222222222", "500");
    exec(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = 7 WHERE usn = 202"));
    QStringList sent;
    vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << QString::fromUtf8(text); });
    const auto r = saveBuilderInvoice(ctx, invoice(services("0", "0")));
    vdb::setStatementTap({});
    EXPECT_TRUE(r.refused());
    EXPECT_EQ(r.message, QStringLiteral("تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى 148-2222222222"));
    // The refused statement is sent once more, from its savepoint, only to
    // tell which write was refused: each time the lock goes with the writes.
    const QStringList locks = sent.filter(QStringLiteral("FROM cashier WHERE usn IN"));
    ASSERT_FALSE(locks.isEmpty()) << sent.join(u'\n').toStdString();
    for (const QString& l : locks)
        EXPECT_TRUE(l.contains(QStringLiteral("INSERT INTO invoices"))) << l.toStdString();
    for (const char* t : {"invoices", "invdetails", "invno", "traceop"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), QStringList{"0"}) << t;
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier WHERE usn IN (201, 202) ORDER BY usn"),
              (QStringList{"201|0|0", "202|1|7"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"2"});
}

// Customer 12's sale of 1000 and his refund of 100 picked from the cashier
// file into the builder. A commission taken off the refund after the pick
// (what a move of the refund writes, its credit left as it was) leaves it
// owing less than the line copied: the save is refused naming the refund
// and writes nothing. As picked, it saves.
TEST_F(InvoiceBuilderTest, ARefundsCommissionTakenAfterThePickRefusesTheSave)
{
    const struct {
        const char* name;
        const char* commission;  // extracomm written after the pick; null: none
    } cases[] = {{"as picked", nullptr}, {"a commission taken since", "-10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        exec(QStringLiteral("DELETE FROM tempinv01"));
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(206, '6666666666', 148, 2, 12, -100, -100)"));
        exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Credit, Status, airlineid, srvcode, usn) "
                            "VALUES (12, '113011012', '1111111111', 0, 'NW', '148', 1, 201), "
                            "(12, '113011012', '6666666666', 100, 'RF', '148', 1, 206)"));
        QList<CashierRow> chosen;
        for (const auto& [usn, total] : {std::pair<qint64, const char*>{201, "1000"}, {206, "-100"}}) {
            CashierRow r;
            r.sn = rows(QStringLiteral("SELECT sn FROM cashier WHERE usn = %1").arg(usn)).value(0).toLongLong();
            r.usn = usn;
            r.xdate = QDate(2025, 3, 10);
            r.custid = 12;
            r.agentname = QStringLiteral("شركة النخيل");
            r.servcode = 1;
            r.airlineid = QStringLiteral("148");
            r.docno = rows(QStringLiteral("SELECT docno FROM cashier WHERE usn = %1").arg(usn)).value(0);
            r.total = r.amount = a(total);
            r.status = usn == 206 ? 2 : 1;
            chosen << r;
        }
        const core::Outcome<Appended> picked = appendToInvoice(ctx, chosen, InvoiceAmount::Value);
        ASSERT_TRUE(picked.saved()) << picked.message.toStdString();
        if (c.commission) {
            const qint64 row = rows("SELECT sn FROM agentmove WHERE usn = 206").value(0).toLongLong();
            vdb::runInTransaction(ctx.company(), [&] {
                ledger::changeCustomerRows(ctx, ledger::RowSelection::ofRows({row}),
                                           ledger::CustomerChange().set(ledger::CustomerColumn::ExtraCommission,
                                                                        a(c.commission)));
            });
        }
        const QStringList before = rows("SELECT * FROM cashier ORDER BY sn") + rows("SELECT * FROM agentmove ORDER BY sn");
        const auto r = saveBuilderInvoice(ctx, invoice(services("0", "0")));
        if (!c.commission) {
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_EQ(rows("SELECT usn, invstatus FROM cashier WHERE usn IN (201, 206) ORDER BY usn"),
                      (QStringList{"201|1", "206|1"}));
            continue;
        }
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, "تغيرت قيمة او عملة الحركة 6666666666 بعد اختيارها، لم يتم الحفظ");
        EXPECT_EQ(rows("SELECT * FROM cashier ORDER BY sn") + rows("SELECT * FROM agentmove ORDER BY sn"), before);
        for (const char* t : {"invoices", "invdetails", "invno"})
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), QStringList{"0"}) << t;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"2"});
    }
}

// Reopened, the builder drops the lines a sale has taken since, without
// waiting for items another workstation's sale holds: that sale locks its
// items by their keys, ascending, holding 201's (the first key) and taking
// 199's (a later key, invoiced meanwhile) next, while the drop met 199's
// item first (by its line and its service key alike), held it, and waited
// for 201's: a circle.
TEST_F(InvoiceBuilderTest, DroppingTakenLinesWaitsForNoItemASaleHolds)
{
    exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount, invstatus, invno) "
                        "VALUES (199, '9999999999', 148, 1, 12, 70, 70, 1, 7)"));
    // A file of many items, as a workstation's: the drop then read the lines
    // first and each line's items by its service key.
    exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) SELECT seq, "
                        "CONCAT('7', seq), 148, 1, 13, 10, 10 FROM seq_1000_to_2999"));
    exec(QStringLiteral("ANALYZE TABLE cashier"));
    picked(199, "9999999999", "70");
    picked(201, "1111111111", "1000");
    vtest::SaveAgainstHolder w(db->name(), ctx);
    int dropped = -1;
    const auto run = w.run(QStringLiteral("SELECT sn FROM cashier WHERE usn = 201 FOR UPDATE"),
                           QStringLiteral("SELECT sn FROM cashier WHERE usn = 199 FOR UPDATE"),
                           [&] { dropped = dropInvoicedLines(w.context); });
    EXPECT_FALSE(run.waited);
    EXPECT_EQ(run.secondTaken, "");
    EXPECT_EQ(run.thrown, "");
    EXPECT_EQ(run.retries, 0);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(rows("SELECT usn FROM tempinv01"), QStringList{"201"});
    EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier WHERE usn IN (199, 201) ORDER BY usn"),
              (QStringList{"199|1|7", "201|0|0"}));
}

TEST_F(InvoiceBuilderTest, ABrokenSaveLeavesNothingAndTheScratchRowsInPlace)
{
    picked(201, "1111111111", "1000");
    picked(202, "2222222222", "500");
    for (const char* step : {"invdetails", "invmovement", "invoices", "cashier", "scratch"}) {
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected at ") + s);
        });
        EXPECT_THROW(saveBuilderInvoice(ctx, invoice(services("10", "0"))), vdb::DbError) << step;
        for (const char* t : {"invoices", "invdetails", "invmovement", "invno", "traceop"})
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), QStringList{"0"})
                << step << " " << t;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1"), QStringList{"0"}) << step;
        EXPECT_EQ(rows("SELECT usn, invno FROM tempinv01 ORDER BY id"), (QStringList{"201|0", "202|0"})) << step;
    }
    // The number that the broken saves gave back is the next save's.
    EXPECT_EQ(save(invoice(services("10", "0"))).invno, 1);
}

TEST_F(InvoiceBuilderTest, RowsAddedByAnotherWindowStayForTheNextInvoice)
{
    picked(201, "1111111111", "1000");
    const QList<ScratchLine> seen = readScratch(ctx);
    picked(202, "2222222222", "500");  // appended after the operator saw the grid
    BuilderInvoice inv = invoice(services("0", "0"));
    inv.lineIds << seen[0].id;
    EXPECT_EQ(save(inv).totals.grand, a("1000"));
    EXPECT_EQ(rows("SELECT usn FROM tempinv01"), QStringList{"202"});
    EXPECT_EQ(rows("SELECT usn, invstatus FROM cashier WHERE usn IN (201, 202) ORDER BY usn"),
              (QStringList{"201|1", "202|0"}));
}

TEST_F(InvoiceBuilderTest, AReloadedInvoiceShowsTheTotalItWasSavedWith)
{
    picked(201, "1111111111", "1000");
    picked(202, "2222222222", "500");
    const BuilderNumbers n = save(invoice(services("10", "5")));
    ASSERT_FALSE(findInvoice(ctx, 77).has_value());
    const std::optional<LoadedInvoice> l = findInvoice(ctx, n.invno);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->custid, 12);
    EXPECT_EQ(l->accno, "113011012");
    loadInvoiceLines(ctx, n.invno);
    const QList<ScratchLine> lines = readScratch(ctx);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].listed);
    EXPECT_EQ(builderTotals(lines, l->figures, 3).grand, l->total);
}

TEST_F(InvoiceBuilderTest, AProformaIsNumberedOfItsOwnAndPostsNothing)
{
    clear({"profinvoices", "profinvdetails", "proformainvno"});
    picked(201, "1111111111", "100");
    picked(202, "2222222222", "50");
    BuilderInvoice inv = invoice(services("10", "5"));
    inv.xcurr.clear();  // a proforma is in the local currency
    inv.company = QStringLiteral("Mr X");
    const auto r = saveProforma(ctx, inv);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.invno, 1);
    EXPECT_EQ(r.numbers.totals.grand, a("157.5"));
    EXPECT_EQ(rows("SELECT invno, Docno, custid, amount, total, sprcn, subinvno, company FROM profinvoices"),
              QStringList{"1|000001|12|157.5000|157.5000|10.0000|0|Mr X"});
    EXPECT_EQ(rows("SELECT invno, custid, docno, amount FROM profinvdetails ORDER BY sn"),
              (QStringList{"1|12|1111111111|100.0000", "1|12|2222222222|50.0000"}));
    for (const char* t : {"invoices", "invdetails", "invmovement", "invno"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(t)), QStringList{"0"}) << t;
    EXPECT_EQ(rows("SELECT COUNT(*) FROM cashier WHERE invstatus = 1"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT Operation, details, more1 FROM traceop"), QStringList{"فاتورة مبدئية|000001|12"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM tempinv01"), QStringList{"0"});

    // Loaded again by its number, its lines and total are the saved ones.
    ASSERT_FALSE(findProforma(ctx, 2).has_value());
    const std::optional<LoadedInvoice> l = findProforma(ctx, 1);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->company, "Mr X");
    loadProformaLines(ctx, 1);
    const QList<ScratchLine> lines = readScratch(ctx);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].docno, "1111111111");
    EXPECT_EQ(lines[1].amount, a("50"));
    EXPECT_EQ(builderTotals(lines, l->figures, 3).grand, l->total);
    // A second proforma takes the next number.
    EXPECT_EQ(saveProforma(ctx, inv).numbers.invno, 2);
}

// A sold service's line that came without its key, from a proforma opened
// again or as a line of its document and carrier alone, is billed by the
// builder as a picked line is: by its key, marking its own item, and only
// while no other invoice bills it.
TEST_F(InvoiceBuilderTest, AServiceLineWithoutItsKeyIsBilledOnce)
{
    enum class Second { None, VoidsItem, AnotherSale };
    const struct {
        const char* what;
        bool viaProforma;        // else a line of the document alone
        bool invoicedMeanwhile;  // on invoice 7 before the save
        Second second;           // another cashier item of the same document
    } cases[] = {
        {"a proforma's line, still open", true, false, Second::None},
        {"a proforma's line, invoiced meanwhile", true, true, Second::None},
        {"a line of the document alone, still open", false, false, Second::None},
        {"a line of the document alone, invoiced meanwhile", false, true, Second::None},
        // A ticket voided since: its void's own item is no sale to bill.
        {"a proforma's line of a ticket voided since", true, false, Second::VoidsItem},
        {"a line of the document alone of a ticket voided since", false, false, Second::VoidsItem},
        // Two sale items of one document cannot be told apart: marked by
        // the document, both would be taken.
        {"a proforma's line of a document sold twice", true, false, Second::AnotherSale},
        {"a line of the document alone of a document sold twice", false, false, Second::AnotherSale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        clear({"profinvoices", "profinvdetails", "proformainvno"});
        qint64 proforma = 0;
        if (c.viaProforma) {
            picked(202, "2222222222", "500");
            BuilderInvoice inv = invoice(services("0", "0"));
            inv.xcurr.clear();
            const auto p = saveProforma(ctx, inv);
            ASSERT_TRUE(p.saved()) << p.message.toStdString();
            proforma = p.numbers.invno;
        }
        if (c.second != Second::None)
            exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount, docstatus) "
                                "VALUES (206, '2222222222', 148, 1, 12, %1)")
                     .arg(c.second == Second::VoidsItem ? QStringLiteral("0, 0, 'VO'") : QStringLiteral("500, 500, 'NW'")));
        if (c.viaProforma) {
            exec(QStringLiteral("DELETE FROM tempinv01"));
            loadProformaLines(ctx, proforma);
        } else {
            exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                                "gencompid, airlineid) VALUES ('2025-03-10', 1, 0, 12, 'x', '2222222222', 500, 'AH', "
                                "35, '148')"));
        }
        if (c.invoicedMeanwhile)
            exec(QStringLiteral("UPDATE cashier SET invstatus = 1, invno = 7 WHERE usn = 202"));
        const auto r = saveBuilderInvoice(ctx, invoice(services("0", "0")));
        if (c.invoicedMeanwhile) {
            EXPECT_TRUE(r.refused());
            EXPECT_EQ(r.message, QStringLiteral("تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى 148-2222222222"));
            EXPECT_EQ(rows("SELECT COUNT(*) FROM invdetails"), QStringList{"0"});
            EXPECT_EQ(rows("SELECT invstatus, invno FROM cashier WHERE usn = 202"), QStringList{"1|7"});
        } else if (c.second == Second::AnotherSale) {
            EXPECT_TRUE(r.refused());
            EXPECT_EQ(r.message, QStringLiteral("للمستند 2222222222 اكثر من خدمة في ملف الحركة لهذه الجهة، لا يمكن "
                                                "تمييز الخدمة المفوترة. احذف السطر واختر الخدمة من القائمة"));
            EXPECT_EQ(rows("SELECT COUNT(*) FROM invdetails"), QStringList{"0"});
            EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier WHERE usn IN (202, 206) ORDER BY usn"),
                      (QStringList{"202|0|0", "206|0|0"}));
        } else {
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_EQ(rows("SELECT invno, usn, docno FROM invdetails"),
                      QStringList{QStringLiteral("%1|202|2222222222").arg(r.numbers.invno)});
            EXPECT_EQ(rows("SELECT invstatus, invno FROM cashier WHERE usn = 202"),
                      QStringList{QStringLiteral("1|%1").arg(r.numbers.invno)});
            if (c.second == Second::VoidsItem) {
                EXPECT_EQ(rows("SELECT invstatus, invno FROM cashier WHERE usn = 206"), QStringList{"0|0"});
            }
        }
    }
}

// A line without its key whose document has no open sale item of the
// customer is billed as it stands, marking no item: not another customer's
// sale of the document, not a void's own item, not one another invoice holds.
TEST_F(InvoiceBuilderTest, AServiceLineWithoutItsKeyNorItemOfItsCustomerMarksNone)
{
    const struct {
        const char* what;
        int lineCustomer;  // the customer the scratch line carries (0: none)
        const char* item;  // the document's one cashier item, usn 206
    } cases[] = {
        {"another customer's sale, a line without customer", 0, "13, 500, 500, 'NW', 0, 0"},
        {"another customer's sale, a line of the customer", 12, "13, 500, 500, 'NW', 0, 0"},
        {"a void's own item, a line without customer", 0, "12, 0, 0, 'VO', 0, 0"},
        {"a void's own item, a line of the customer", 12, "12, 0, 0, 'VO', 0, 0"},
        {"a void's own item of another invoice, a line without customer", 0, "12, 0, 0, 'VO', 1, 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount, docstatus, "
                            "invstatus, invno) VALUES (206, '6666666666', 148, 1, %1)")
                 .arg(QLatin1String(c.item)));
        const QStringList before = rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn");
        exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                            "gencompid, airlineid) VALUES ('2025-03-10', 1, 0, %1, 'x', '6666666666', 500, 'AH', "
                            "35, '148')")
                 .arg(c.lineCustomer));
        const auto r = saveBuilderInvoice(ctx, invoice(services("0", "0")));
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows("SELECT custid, docno FROM invdetails"), QStringList{"12|6666666666"});
        EXPECT_EQ(rows("SELECT usn, invstatus, invno FROM cashier ORDER BY usn"), before);
    }
}

TEST_F(InvoiceBuilderTest, TheBankBlockLineByLine)
{
    exec(QStringLiteral("DELETE FROM bankdetails"));
    exec(QStringLiteral("INSERT INTO bankdetails (Accname, companyname, Bankname, Accountno, iban, swift, country, "
                        "details1, details2) VALUES ('main', 'ACME', 'X Bank', '123', 'LY00', 'XBNK', 'Libya', 'd1', ''), "
                        "('bare', 'ACME', 'Y Bank', '9', 'LY9', 'YBNK', 'Libya', '  ', NULL)"));
    EXPECT_EQ(bankBlock(ctx, QStringLiteral("main")),
              (QStringList{"ACME", "Bankname: X Bank", "Acc. No# : 123", "IBAN: LY00", "SWIFT: XBNK", "Coutry: Libya",
                           "details: d1", ""}));
    const QStringList bare = bankBlock(ctx, QStringLiteral("bare"));
    ASSERT_EQ(bare.size(), 8);
    EXPECT_EQ(bare.mid(6), (QStringList{"", ""}));
    EXPECT_TRUE(bankBlock(ctx, QStringLiteral("none")).isEmpty());
}

} // namespace
