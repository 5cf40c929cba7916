// The invoices issued in a period without a window: the period's invoices
// with their paid state (an unset flag is unpaid, on a database brought up
// to date too), an invoice of every writer listed with the state it was
// saved with, one audit row per listing, one export row per listed invoice;
// and which scratch rows a reload may not drop without asking.
#include "invoicing/core/CashSale.h"
#include "invoicing/core/CreditInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceLists.h"
#include "invoicing/core/InvoiceRecords.h"
#include "platform/clock/Clock.h"
#include "shell/core/RowWriters.h"
#include "support/CoreContext.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using money::Amount;
using money::Rate;
using namespace invoicing;

namespace {

// Dereferences the parse result unchecked, so the text must be a valid decimal with no more than
// money::kMaxPlaces places.
Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

// The day the clock is pinned to and the scratch lines are dated. The tests that save through the
// writers list March10 to March10, so a saved invoice dated otherwise would drop out of the
// result.
const QDate March10(2025, 3, 10);

// Seeds the database once per suite and resets it before each test. The helpers are static and
// work on the shared ctx and db; they put a service in the cashier file and ledger, move it to a
// scratch table, and then a writer saves it.
class InvoiceListsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ilst"));
        // Customer 12 and account 1201012 belong together: openService, cashSale and the credit
        // invoice case repeat both values, so a change here must be made there too.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '1201012', 0)"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('1201012', 'شركة النخيل', 6)"));
        // Clears the table first, so service code 1, used by each scratch line below, is the only
        // service and cannot collide with an existing row.
        exec(QStringLiteral("DELETE FROM services"));
        exec(QStringLiteral("INSERT INTO services (servcode, servname, catag, sn) VALUES (1, 'تذاكر طيران', 1, 1)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS temproforma01 LIKE temproforma"));
        ctx.places = 3;
        scratchTable(ctx);
        // Comes after the seed rows, since the tests still need the agency, the accounts and the
        // service after the reset in SetUp.
        db->keepRows();
    }
    void SetUp() override
    {
        // The credit invoice case sets no date on its CreditInvoice, yet expects the invoice in
        // the listing of March10, so it depends on this pinned time.
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
        // The tests insert fixed invoice numbers and compare absolute audit counts, so rows left
        // by an earlier test would break both.
        db->reset();
    }
    // Without this the pinned time would outlive the fixture and reach other tests run in the same
    // process.
    void TearDown() override { vclock::clearOverride(); }

    // Flattens each listed invoice to one line, number|date|customer|total|description|state, so a
    // whole listing compares as a list of strings. Each call runs a real listing and therefore
    // adds to audits().
    static QStringList listed(const QDate& from, const QDate& to)
    {
        QStringList out;
        // The number fills %1 first; the five texts then go in through a single arg call, so a
        // percent sign inside a name or description is not taken for a placeholder.
        for (const IssuedInvoice& i : issuedInvoices(ctx, from, to))
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(i.invno)
                       .arg(i.xdate.toString(Qt::ISODate), i.custname, i.total.toString(), i.description,
                            paidStateText(i.paid));
        return out;
    }
    // Counts only the listing's own operation, so audit rows written under another operation name
    // do not disturb the figure.
    static int audits()
    {
        return rows("SELECT COUNT(*) FROM traceop WHERE Operation = 'كشف بالفواتير'").value(0).toInt();
    }

    // A service of customer 12 open in the cashier file and its ledger row.
    static void openService(qint64 usn, const char* docno, const char* amount)
    {
        // The amount fills %3 twice, making total and amount equal. The usn ties this row to the
        // ledger row below.
        exec(QStringLiteral("INSERT INTO cashier (usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(%1, '%2', 148, 1, 12, %3, %3)")
                 .arg(usn)
                 .arg(QLatin1String(docno), QLatin1String(amount)));
        // Here the document number and amount are %1 and %2 and the usn is %3, so the arg calls
        // run in the opposite order to the insert above.
        exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Debit, Status, airlineid, srvcode, usn) "
                            "VALUES (12, '1201012', '%1', %2, 'NW', '148', 1, %3)")
                 .arg(QLatin1String(docno), QLatin1String(amount))
                 .arg(usn));
    }
    // The service chosen for a cash or credit invoice.
    static void choose(qint64 usn, const char* docno, const char* amount)
    {
        // The cashier and ledger rows go in before the scratch line that refers to them by the
        // same usn, document number and amount.
        openService(usn, docno, amount);
        core::AddTempProforma(ctx, QDateTime(March10, QTime(9, 0)), int(usn), 1, 0, 12, QStringLiteral("شركة النخيل"),
                              QString::fromLatin1(docno), a(amount), QStringLiteral("AH"), QStringLiteral("طرابلس"),
                              QStringLiteral("سالم علي"), QString::fromLatin1(docno), QString(), QStringLiteral("148"),
                              QStringLiteral("000017"), QStringLiteral("NW"), QStringLiteral("LYD"), Rate::one(),
                              a(amount), usn, 7);
    }
    // The service picked into the invoice builder's scratch table.
    static void pick(qint64 usn, const char* docno, const char* amount)
    {
        // Same start as choose, but the scratch line goes straight into tempinv01. Its invno is 0,
        // the value that marks a line as belonging to no saved invoice, as the last test shows.
        openService(usn, docno, amount);
        exec(QStringLiteral("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount, opid, "
                            "gencompid, airlineid, tr, usn) VALUES ('2025-03-10', 1, 0, 12, 'شركة النخيل', '%1', %2, "
                            "'AH', 35, '148', '000017', %3)")
                 .arg(QLatin1String(docno), QLatin1String(amount))
                 .arg(usn));
    }
    // A service of customer 12 sold for cash, its receipt in the main box.
    static qint64 cashSale(qint64 usn, const char* docno, const char* amount)
    {
        // Nothing set on the CashSale below names the service, so it has to be chosen into the
        // scratch table before the save.
        choose(usn, docno, amount);
        CashSale s;
        s.proposedReceiptNo = QStringLiteral("000001");
        s.date = March10;
        s.cashAccount = QStringLiteral("110101");
        s.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        s.custid = 12;
        s.custname = QStringLiteral("شركة النخيل");
        s.custAccount = QStringLiteral("1201012");
        s.payer = QStringLiteral("سالم علي");
        s.amountText = QString::fromLatin1(amount);
        // With a rate of one the three figures coincide: a sale of 300 LYD has an equivalent of
        // 300 and 300 to be paid.
        s.amount = s.equivalent = s.toBePaid = a(amount);
        s.paymentType = 0;
        s.paymentName = QStringLiteral("نقدي");
        s.statement = QStringLiteral("سداد");
        s.currency = QStringLiteral("LYD");
        s.rate = Rate::one();
        const CashSaleResult r = saveCashSale(ctx, s);
        // An ASSERT cannot be used in a function that returns a value, so a failed save is
        // reported here and the function still returns; the caller must check the number where it
        // matters.
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers.invno;
    }
};

TEST_F(InvoiceListsTest, ThePeriodsInvoicesWithTheirPaidStateAndOneAuditRowPerListing)
{
    // 20 unpaid, 21 paid, 22 saved without a flag (the column's default),
    // 23 voided with its total kept, 24 the day after the period.
    exec(QStringLiteral(
        "INSERT INTO invoices (invno, XDate, custid, custname, Docno, total, paid, Description, OpID) VALUES "
        "(20, '2025-03-01', 12, 'شركة النخيل', '000020', 300, 0, 'تذاكر', 'AH'), "
        "(21, '2025-03-05', 12, 'شركة النخيل', '000021', 500, 1, 'نقدية', 'AH'), "
        "(23, '2025-03-31', 12, 'شركة النخيل', '000023', 75, 0, 'VOID', 'AH'), "
        "(24, '2025-04-01', 12, 'شركة النخيل', '000024', 10, 1, '', 'AH')"));
    // A separate insert, because one statement shares one column list and this row must leave paid
    // out for the default to apply. Description is left out as well, hence the empty field in its
    // expected line.
    exec(QStringLiteral("INSERT INTO invoices (invno, XDate, custid, custname, Docno, total) VALUES "
                        "(22, '2025-03-05', 12, 'شركة النخيل', '000022', 40)"));

    // Both ends are inclusive: invoice 20 on the first day and 23 on the last are listed, while
    // 24, one day later, is not.
    const QDate from(2025, 3, 1), to(2025, 3, 31);
    // Invoice 22 was inserted last but is expected before 23, so the order is not that of
    // insertion.
    EXPECT_EQ(listed(from, to), (QStringList{"20|2025-03-01|شركة النخيل|300.0000|تذاكر|غير مدفوعة",
                                             "21|2025-03-05|شركة النخيل|500.0000|نقدية|مدفوعة",
                                             "22|2025-03-05|شركة النخيل|40.0000||غير مدفوعة",
                                             "23|2025-03-31|شركة النخيل|75.0000|VOID|غير مدفوعة"}));
    EXPECT_EQ(audits(), 1);

    // A period that ends before it starts lists nothing, and is audited too.
    EXPECT_TRUE(listed(to, from).isEmpty());
    EXPECT_EQ(audits(), 2);
    // The five columns are joined by bars: the operation, empty details and more1, then 0 for
    // more2 and for usn. Sorting by sn makes value(0) the first listing's row.
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn").value(0),
              QStringLiteral("كشف بالفواتير|||0|0"));

    // The window's rows, refilled by each listing, hold its rows alone; a
    // listing that cannot read leaves them and audits nothing.
    QList<IssuedInvoice> shown;
    // This overload fills the caller's list instead of returning one, which lets the test see what
    // a later call does to rows already there.
    issuedInvoices(ctx, from, to, shown);
    EXPECT_EQ(shown.size(), 4);
    issuedInvoices(ctx, QDate(2025, 4, 1), QDate(2025, 4, 30), shown);
    // Must stop the test on a wrong size, since the next line indexes the first element.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].invno, 24);
    // Taking the table away makes the read fail. The check after it is an EXPECT, so the table
    // gets its name back even if nothing was thrown.
    exec(QStringLiteral("RENAME TABLE invoices TO invoices_away"));
    EXPECT_ANY_THROW(issuedInvoices(ctx, from, to, shown));
    exec(QStringLiteral("RENAME TABLE invoices_away TO invoices"));
    // Still the single April row from the listing before the failed one.
    EXPECT_EQ(shown.size(), 1);
    // Two listings through listed() and two into shown make four; the failed one adds none.
    EXPECT_EQ(audits(), 4);

    // The export: one row per listed invoice, in the list's order.
    const QVector<QVariantList> exported = issuedInvoicesExportRows(issuedInvoices(ctx, from, to));
    ASSERT_EQ(exported.size(), 4);
    // Index 1 is invoice 21. Unlike the lines of listed(), the export writes the date as
    // day/month/year, the total as text with four decimals and the customer number as text in the
    // last cell.
    EXPECT_EQ(exported[1], (QVariantList{21LL, QStringLiteral("شركة النخيل"), QStringLiteral("05/03/2025"),
                                         QStringLiteral("000021"), QStringLiteral("500.0000"),
                                         QStringLiteral("مدفوعة"), QStringLiteral("12")}));
}

TEST_F(InvoiceListsTest, AnInvoiceOfEveryWriterListsWithTheStateItWasSavedWith)
{
    exec(QStringLiteral("INSERT INTO compromisn (sn) VALUES (11)"));
    // The save is held as a function so that it runs inside the loop below, where a failure can be
    // reported with the writer's name, and not while the array is being built.
    struct Case {
        const char* writer;
        std::function<qint64()> save;
        QString state;
    };
    // Returns the save for one builder kind. The inner lambda must capture by value, because it
    // runs after this call has ended; docno stays valid because string literals are passed.
    auto builder = [](BuilderKind kind, qint64 usn, const char* docno) {
        return [=]() -> qint64 {
            pick(usn, docno, "100");
            BuilderInvoice inv;
            inv.xdate = March10;
            inv.custNo = QStringLiteral("12");
            inv.custname = QStringLiteral("شركة النخيل");
            inv.xcurr = QStringLiteral("LYD");
            inv.shownNumber = QStringLiteral("000001");
            inv.figures.kind = kind;
            const auto r = saveBuilderInvoice(ctx, inv);
            EXPECT_TRUE(r.saved()) << r.message.toStdString();
            return r.numbers.invno;
        };
    };
    // Each case has its own usn and document number, 102 to 105, so no two writers work on the
    // same service. Only the cash sale is expected as paid.
    const Case cases[] = {
        {"services builder", builder(BuilderKind::Services, 102, "1000000102"), QStringLiteral("غير مدفوعة")},
        {"commission builder", builder(BuilderKind::Commission, 103, "1000000103"), QStringLiteral("غير مدفوعة")},
        {"credit invoice",
         [] {
             choose(104, "1000000104", "100");
             CreditInvoice c;
             c.custid = 12;
             c.custname = QStringLiteral("شركة النخيل");
             c.custAccount = QStringLiteral("1201012");
             c.currency = QStringLiteral("LYD");
             c.rate = Rate::one();
             const CreditResult r = saveCreditInvoice(ctx, c);
             EXPECT_TRUE(r.saved()) << r.message.toStdString();
             return r.numbers.invno;
         },
         QStringLiteral("غير مدفوعة")},
        {"cash sale", [] { return cashSale(105, "1000000105", "100"); }, QStringLiteral("مدفوعة")},
    };
    // Keyed by invoice number, so the comparison does not depend on the order of the listing.
    QHash<qint64, QString> expected;
    for (const Case& c : cases) {
        const qint64 invno = c.save();
        ASSERT_GT(invno, 0) << c.writer;
        expected.insert(invno, c.state);
    }
    // Every writer set the flag itself: none is left unset.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM invoices WHERE paid IS NULL"), QStringList{"0"});
    const QList<IssuedInvoice> list = issuedInvoices(ctx, March10, March10);
    // Needed beside the loop, which would pass on an empty list. An invoice no case saved fails in
    // the loop too, since its number looks up an empty text.
    ASSERT_EQ(list.size(), qsizetype(std::size(cases)));
    for (const IssuedInvoice& i : list)
        EXPECT_EQ(paidStateText(i.paid), expected.value(i.invno)) << i.invno;
}

// A cash sale is listed at what it charged, one saved now as one an earlier
// release saved with its total left 0; an unpaid invoice of total 0 stays 0.
TEST_F(InvoiceListsTest, ACashSaleIsListedAtItsAmount)
{
    const qint64 sold = cashSale(106, "1000000106", "300");
    // Checks the stored column itself; the totals gathered below are what the listing reports,
    // which may differ from it.
    EXPECT_EQ(rows(QStringLiteral("SELECT total FROM invoices WHERE invno = %1").arg(sold)), QStringList{"300.0000"});
    // Both rows store a total of 0 and differ in the flag: 40 is paid and lists at its amount of
    // 180, while 41 is unpaid and lists at 0 despite its amount of 50.
    exec(QStringLiteral("INSERT INTO invoices (invno, XDate, custid, custname, Docno, amount, total, paid, Description) "
                        "VALUES (40, '2025-03-10', 12, 'شركة النخيل', '000040', 180, 0, 1, 'قديمة'), "
                        "(41, '2025-03-10', 12, 'شركة النخيل', '000041', 50, 0, 0, 'ملغاة')"));
    QHash<qint64, QString> totals;
    for (const IssuedInvoice& i : issuedInvoices(ctx, March10, March10))
        totals.insert(i.invno, i.total.toString());
    // A missing invoice fails these checks as well, because value() then gives an empty text, not
    // 0.0000.
    EXPECT_EQ(totals.value(sold), QStringLiteral("300.0000"));
    EXPECT_EQ(totals.value(40), QStringLiteral("180.0000"));
    EXPECT_EQ(totals.value(41), QStringLiteral("0.0000"));
}

TEST_F(InvoiceListsTest, AnOlderDatabasesUnsetFlagsBecomeUnpaidAndStaySet)
{
    // The column as an older script left it, with an invoice whose flag
    // was never set; then the present scripts.
    exec(QStringLiteral("ALTER TABLE invoices MODIFY COLUMN paid TINYINT(1) NULL DEFAULT NULL"));
    exec(QStringLiteral("INSERT INTO invoices (invno, XDate, custid, custname, Docno, total, paid) VALUES "
                        "(30, '2025-03-10', 12, 'شركة النخيل', '000030', 90, NULL)"));
    // Confirms that the row really starts unset; otherwise the checks after the scripts would
    // prove nothing about converting it.
    ASSERT_EQ(rows("SELECT COUNT(*) FROM invoices WHERE paid IS NULL"), QStringList{"1"});
    vtest::loadScript(db->name(), QStringLiteral("company/60-invoicing.sql"));
    vtest::loadScript(db->name(), QStringLiteral("company/66-invoice-lists.sql"));

    EXPECT_EQ(listed(March10, March10), QStringList{"30|2025-03-10|شركة النخيل|90.0000||غير مدفوعة"});
    // Reads the column's definition from the catalogue: NO means it refuses NULL, and 0 is the
    // default for an insert that omits it.
    EXPECT_EQ(rows("SELECT is_nullable, column_default FROM information_schema.columns WHERE "
                   "table_schema = database() AND table_name = 'invoices' AND column_name = 'paid'"),
              QStringList{"NO|0"});
    // The refusal relies on strict SQL mode; without it MySQL would store 0 with a warning instead
    // of raising an error.
    EXPECT_ANY_THROW(exec(QStringLiteral("UPDATE invoices SET paid = NULL WHERE invno = 30")));
}

TEST_F(InvoiceListsTest, OnlyLinesOfNoSavedInvoiceAreUnsaved)
{
    struct Case {
        const char* name;
        QList<int> invnos;  // one scratch row per number
        bool unsaved;
    };
    // One line numbered 0 is enough: {21, 0} is unsaved although its other line has a number. This
    // test inserts no invoice 21, so the number on the line decides, not a row in invoices.
    const Case cases[] = {
        {"empty", {}, false},
        {"lines of a saved invoice", {21, 21}, false},
        {"a picked line beside them", {21, 0}, true},
        {"picked lines only", {0}, true},
    };
    for (const Case& c : cases) {
        // The reset runs once per test, not per case, so lines of the previous case must be
        // cleared here.
        exec(QStringLiteral("DELETE FROM tempinv01"));
        for (int n : c.invnos)
            exec(QStringLiteral("INSERT INTO tempinv01 (invno, xdate, srvcode, custid, docno, amount) VALUES "
                                "(%1, '2025-03-10', 1, 12, 'D', 10)")
                     .arg(n));
        EXPECT_EQ(scratchHoldsUnsavedRows(ctx), c.unsaved) << c.name;
    }
}

} // namespace
