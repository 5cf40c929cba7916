// What the services report does to the services it lists: the single
// postings (amounts and signs of a refund, each row in the currency it
// names, the duplicate found by the service's key, the audit row under the
// key), the batch posting (two services of one ticket each posted once,
// the level and the import's own call, a failure part-way), the deletion
// (only the service's own rows and the strays no live service holds, its
// journal lines voided, an invoiced service refused, the delete right), the
// invoice of selected rows, the cash report, the rebuilds of tax and
// segment rows and the refund-sign correction.
#include "reports/core/ServiceActions.h"

#include "invoicing/core/InvoiceBuilder.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "tests/reports/ServicesFixture.h"

#include <gtest/gtest.h>

using money::Amount;
using reports::ServiceRow;
using reports::ServicesFilter;
namespace actions = reports::actions;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

class ServiceActionsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("svcact"));
        for (const QString& sql : vtest::reportReferenceRows())
            exec(sql);
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة الفرات', '113011015')"));
        exec(QStringLiteral("UPDATE vendors SET casaNo = 'C7' WHERE code = 7"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        saved = ctx;
        ctx.operatorLevel = 3;
    }
    void TearDown() override { ctx = saved; }

    static void add(const vtest::ReportService& s)
    {
        for (const QString& sql : vtest::reportServiceRows(s))
            exec(sql);
    }
    static QString one(const QString& sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }
    static ServicesFilter march()
    {
        ServicesFilter f;
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 31);
        return f;
    }
    static ServiceRow rowOf(qint64 sn, ServicesFilter f = march())
    {
        for (const ServiceRow& r : reports::servicesReport(ctx, f))
            if (r.sn == sn)
                return r;
        ADD_FAILURE() << "service " << sn << " not listed";
        return {};
    }
    // The outcome after the operator's answer to its question.
    template <class O>
    static O answered(O o, bool yes = true)
    {
        EXPECT_TRUE(o.asking());
        return o.asking() ? o.answer(yes) : o;
    }
    static int postedRows()
    {
        return one(QStringLiteral("SELECT (SELECT COUNT(*) FROM agentmove) + (SELECT COUNT(*) FROM vendorstatment) + "
                                  "(SELECT COUNT(*) FROM cashier)"))
            .toInt();
    }

    core::Context saved;
};

TEST_F(ServiceActionsTest, RefundPostsEachSideOnceUnderItsKey)
{
    vtest::ReportService s = vtest::workedReportService(5);
    s.status = QStringLiteral("RF");
    add(s);
    exec(QStringLiteral("UPDATE foreigntrans SET clientdue = -115, description = 'رحلة' WHERE sn = 5"));

    auto cashier = actions::postToCashier(ctx, 5);
    ASSERT_TRUE(cashier.asking());
    EXPECT_EQ(cashier.message, actions::postQuestion());
    cashier = cashier.answer(true);
    ASSERT_TRUE(cashier.saved()) << cashier.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT status, total, grandtot, dueamount, amount, docstatus, invstatus, usn, xcurr, "
                                  "custid, description FROM cashier")),
              QStringList{"2|-115.0000|-115.0000|-115.0000|-115.0000|RF|0|5|LYD|12|رحلة"});

    ASSERT_TRUE(answered(actions::postToCustomer(ctx, 5)).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount, xcurr, usn FROM agentmove")),
              QStringList{"0.0000|115.0000|-115.0000|LYD|5"});
    // given back by the vendor: fare 100 and taxes 35, less its commission 7
    // (the refund's fare registered positive counts as the sign correction
    // would leave it)
    const auto vendor = answered(actions::postToVendor(ctx, 5));
    ASSERT_TRUE(vendor.saved());
    EXPECT_EQ(vendor.message, QStringLiteral("Ok"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount, xcurr, usn FROM vendorstatment")),
              QStringList{"128.0000|0.0000|-128.0000|LYD|5"});

    // Each audit row names the service by its key; no posting writes a journal line.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn")),
              (QStringList{"ترحيل لملف الحركة|1480000000005|RF|148|5", "ترحيل لحساب عميل|1480000000005|RF|148|5",
                           "ترحيل لحساب مزود|1480000000005|RF|148|5"}));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM details")), "0");

    // A second posting of each side is refused, naming the row found.
    const QString earlier = QStringLiteral("توجد خدمة  سابقة بنفس الرقم بتاريخ 10/03/2025");
    const struct {
        core::Outcome<> (*post)(const core::Context&, qint64);
        QString message;
    } again[] = {
        {actions::postToCashier, earlier + QStringLiteral(" علي حساب الجهة رقم 12")},
        {actions::postToCustomer, earlier + QStringLiteral(" علي حساب الجهة رقم 113011001")},
        {actions::postToVendor, earlier + QStringLiteral(" علي حساب المزود رقم 211011001")},
    };
    for (const auto& side : again) {
        const auto r = answered(side.post(ctx, 5));
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, side.message);
    }
    EXPECT_EQ(postedRows(), 3);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM traceop")), "3");
}

TEST_F(ServiceActionsTest, EachPostedRowHoldsItsAmountInTheCurrencyItNames)
{
    vtest::ReportService s = vtest::workedReportService(6);
    s.xcurr = QStringLiteral("USD");
    s.salecurr = QStringLiteral("LYD");
    s.xrate = QStringLiteral("5");
    s.evrate = QStringLiteral("4.8");
    add(s);
    exec(QStringLiteral("UPDATE foreigntrans SET clientdue = 600 WHERE sn = 6"));

    const auto batch = actions::postReport(ctx, {6}, actions::BatchCaller::Import);
    ASSERT_TRUE(batch.saved()) << batch.message.toStdString();
    // The customer owes 600 in the sale currency; the vendor is due 128 USD (640 local).
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount, xcurr, xrate FROM agentmove")),
              QStringList{"600.0000|0.0000|600.0000|LYD|4.800000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit, amount, xcurr, xrate FROM vendorstatment")),
              QStringList{"0.0000|640.0000|128.0000|USD|5.000000"});
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM cashier")), "0");
    ASSERT_TRUE(answered(actions::postToCashier(ctx, 6)).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT total, amount, xcurr, xrate FROM cashier")),
              QStringList{"600.0000|600.0000|LYD|4.800000"});
}

TEST_F(ServiceActionsTest, PostingsNeedLevelThreeWhoeverCalls)
{
    add(vtest::workedReportService(7));
    ctx.operatorLevel = 2;
    for (auto post : {actions::postToCashier, actions::postToCustomer, actions::postToVendor}) {
        const auto r = post(ctx, 7);
        ASSERT_TRUE(r.refused());
        EXPECT_TRUE(r.message.isEmpty());
    }
    // The key asks, then a level-2 operator writes nothing; an import's own
    // call is refused with the reason.
    const auto key = answered(actions::postReport(ctx, {7}, actions::BatchCaller::Interactive));
    ASSERT_TRUE(key.refused());
    EXPECT_TRUE(key.message.isEmpty());
    const auto import = actions::postReport(ctx, {7}, actions::BatchCaller::Import);
    ASSERT_TRUE(import.refused());
    EXPECT_EQ(import.message, reports::posting::levelMessage());
    EXPECT_EQ(postedRows(), 0);

    ctx.operatorLevel = 3;
    EXPECT_TRUE(answered(actions::postReport(ctx, {7}, actions::BatchCaller::Interactive), false).refused());
    EXPECT_EQ(postedRows(), 0);
    const auto yes = answered(actions::postReport(ctx, {7}, actions::BatchCaller::Interactive));
    ASSERT_TRUE(yes.saved());
    EXPECT_EQ(yes.message, QStringLiteral("Ok"));
    EXPECT_EQ(yes.numbers.customerRows + yes.numbers.vendorRows, 2);
    // Each side posted leaves its audit row, as a single posting's does;
    // the refusals above left none.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, usn FROM traceop ORDER BY sn")),
              (QStringList{QStringLiteral("ترحيل لحساب عميل|7"), QStringLiteral("ترحيل لحساب مزود|7")}));

    EXPECT_FALSE(actions::mayShowGeneralAccounts(ctx));
    ctx.rights.IsVantoroAdmin = true;
    EXPECT_TRUE(actions::mayShowGeneralAccounts(ctx));
}

TEST_F(ServiceActionsTest, TwoServicesOfOneTicketArePostedAndDeletedApart)
{
    for (int sn : {77, 78}) {
        vtest::ReportService s = vtest::workedReportService(sn);
        s.docno = QStringLiteral("1480000077777");
        add(s);
    }
    // Service 77's journal lines.
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, docno, srvcode, seqsn) "
                        "VALUES (4, '03', '2025', '2025-03-10', '113011001', 134, 0, '148-1480000077777', 1, 577), "
                        "(4, '03', '2025', '2025-03-10', '211011001', 0, 134, '148-1480000077777', 1, 577)"));
    // Rows of the ticket that no live service holds: an old tax row and cashier item.
    exec(QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, xt) VALUES (999, '148', '1480000077777', "
                        "'NW', 1)"));
    exec(QStringLiteral("INSERT INTO cashier (servcode, airlineid, docno, docstatus, usn, total) VALUES "
                        "(1, 148, '1480000077777', 'NW', 0, 50)"));

    const auto first = actions::postReport(ctx, {77, 78}, actions::BatchCaller::Import);
    ASSERT_TRUE(first.saved()) << first.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM agentmove ORDER BY usn")), (QStringList{"77", "78"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM vendorstatment ORDER BY usn")), (QStringList{"77", "78"}));
    const auto again = actions::postReport(ctx, {77, 78}, actions::BatchCaller::Import);
    ASSERT_TRUE(again.saved());
    EXPECT_EQ(again.numbers.customerRows + again.numbers.vendorRows, 0);

    // Without the right to delete, nothing is asked or deleted.
    const ServiceRow row = rowOf(77);
    const auto noRight = actions::deleteService(ctx, row);
    ASSERT_TRUE(noRight.refused());
    EXPECT_TRUE(noRight.message.isEmpty());
    ctx.rights.GenDeleteRecord = true;
    ctx.operatorLevel = 2;
    EXPECT_TRUE(actions::deleteService(ctx, row).refused());
    ctx.operatorLevel = 3;

    const auto deleted = actions::deleteService(ctx, row);
    ASSERT_TRUE(deleted.asking());
    EXPECT_EQ(deleted.message, QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"));
    const auto done = deleted.answer(true);
    ASSERT_TRUE(done.saved()) << done.message.toStdString();
    EXPECT_EQ(done.message, QStringLiteral("تم حذف هذه المعاملة  بنجاح"));
    EXPECT_EQ(done.numbers.journalLines, 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM foreigntrans")), QStringList{"78"});
    for (const char* table : {"foretax", "foredetails", "agentmove", "vendorstatment"})
        EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM %1").arg(QLatin1String(table))), QStringList{"78"}) << table;
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM cashier")), "0");
    EXPECT_EQ(rows(QStringLiteral("SELECT madeen, daeen FROM details ORDER BY sn")),
              (QStringList{"0.0000|0.0000", "0.0000|0.0000"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop "
                                  "WHERE Operation NOT LIKE 'ترحيل%'")),
              QStringList{"حذف خدمة تذاكر طيران|1480000077777|Vnd= 7|Cust= 12|77"});

    // An invoiced service stays, with its rows.
    exec(QStringLiteral("INSERT INTO invdetails (invno, usn, seqsn, status) VALUES (9, 78, 578, 1)"));
    const auto invoiced = answered(actions::deleteService(ctx, rowOf(78)));
    ASSERT_TRUE(invoiced.refused());
    EXPECT_EQ(invoiced.message, QStringLiteral("هذه الخدمة مفوترة للعميل لا يمكن حذفها"));
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM foreigntrans")), QStringList{"78"});
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM agentmove")), "1");

    ServiceRow keyless = rowOf(78);
    keyless.sn = 0;
    EXPECT_EQ(answered(actions::deleteService(ctx, keyless)).message, QStringLiteral("الرفم الموحد لهذه المعاملة =0 "));
}

// The delete takes the service's row and items first, as the service's own
// delete does, and its ticket's strays by their keys: another workstation
// holding the rows of a live service of the same ticket is no reason to
// wait. The ticket whose strays go is the one stored under the lock, not
// the one the report listed.
TEST_F(ServiceActionsTest, ADeleteWaitsForNoOtherServiceOfItsTicketAndTakesTheStoredTicket)
{
    for (int sn : {77, 78}) {
        vtest::ReportService s = vtest::workedReportService(sn);
        s.docno = QStringLiteral("1480000077777");
        add(s);
    }
    const auto posted = actions::postReport(ctx, {77, 78}, actions::BatchCaller::Import);
    ASSERT_TRUE(posted.saved()) << posted.message.toStdString();
    exec(QStringLiteral("INSERT INTO cashier (servcode, airlineid, docno, docstatus, usn, total) VALUES "
                        "(1, 148, '1480000077777', 'NW', 78, 60), (1, 148, '1480000077777', 'NW', 0, 50)"));
    // Strays of the ticket, and one of another ticket that the report's
    // stale row names.
    exec(QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, xt) VALUES "
                        "(999, '148', '1480000077777', 'NW', 1), (998, '148', '1480000099999', 'NW', 2)"));
    ctx.rights.GenDeleteRecord = true;
    ServiceRow row = rowOf(77);
    row.docno = QStringLiteral("1480000099999");

    core::Outcome<services::Cancelled> done;
    {
        // A save of service 78 under way on another workstation.
        const vtest::RowsHeldElsewhere other(
            db->name(),
            QStringLiteral("SELECT t.sn FROM foreigntrans f JOIN foretax t ON t.usn = f.sn JOIN foredetails d ON "
                           "d.usn = f.sn JOIN cashier c ON c.usn = f.sn JOIN agentmove a ON a.usn = f.sn JOIN "
                           "vendorstatment v ON v.usn = f.sn WHERE f.sn = 78 FOR UPDATE"),
            ctx.company());
        ASSERT_TRUE(other.held());
        done = answered(actions::deleteService(ctx, row));
    }
    ASSERT_TRUE(done.saved()) << done.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM foreigntrans")), QStringList{"78"});
    EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM foretax ORDER BY usn")), (QStringList{"78", "998"}));
    for (const char* table : {"foredetails", "cashier", "agentmove", "vendorstatment"})
        EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM %1").arg(QLatin1String(table))), QStringList{"78"}) << table;
}

TEST_F(ServiceActionsTest, FailureInTheSecondServiceKeepsTheFirstWhole)
{
    for (int sn : {1, 2, 3})
        add(vtest::workedReportService(sn));
    int vendorWrites = 0;
    core::ScopedFaultHook hook([&](const QString& step) {
        if (step == QLatin1String("vendorstatment") && ++vendorWrites == 2)
            throw vdb::DbError(1213, QStringLiteral("40001"), QStringLiteral("broken on purpose"));
    });
    EXPECT_ANY_THROW(actions::postReport(ctx, {1, 2, 3}, actions::BatchCaller::Import));
    EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM agentmove")), QStringList{"1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM vendorstatment")), QStringList{"1"});
}

TEST_F(ServiceActionsTest, InvoiceOfSelectedRowsOfOneCustomer)
{
    vtest::ReportService worked = vtest::workedReportService(10);
    worked.customer = QStringLiteral("113011015");
    vtest::ReportService plain;
    plain.sn = 11;
    plain.customer = QStringLiteral("113011015");
    plain.fare = QStringLiteral("66");
    add(worked);
    add(plain);
    const QString table = invoicing::scratchTable(ctx);
    // A line another customer's run left on the workstation's invoice.
    exec(QStringLiteral("INSERT INTO %1 (custid, custname, amount, usn) VALUES (13, 'شركة الريم', 5, 99)").arg(table));

    ServicesFilter f = march();
    f.withInvoiceNo = true;
    const QList<ServiceRow> listed = reports::servicesReport(ctx, f);
    ASSERT_EQ(listed.size(), 2);
    const auto r = actions::invoiceServices(ctx, listed, true);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.customer, 15);
    EXPECT_EQ(r.numbers.customerName, QStringLiteral("شركة الفرات"));
    EXPECT_EQ(rows(QStringLiteral("SELECT custid, amount, usn, invno, opid, gencompid FROM %1 ORDER BY usn").arg(table)),
              (QStringList{QStringLiteral("15|134.0000|10|0|AH|%1").arg(ctx.compId),
                           QStringLiteral("15|66.0000|11|0|AH|%1").arg(ctx.compId)}));

    // The refusals write nothing.
    exec(QStringLiteral("DELETE FROM %1").arg(table));
    const auto hidden = actions::invoiceServices(ctx, listed, false);
    ASSERT_TRUE(hidden.refused());
    EXPECT_EQ(hidden.message, actions::invoiceNumbersMessage());
    EXPECT_EQ(hidden.focus, QStringLiteral("chk2"));
    QList<ServiceRow> otherCurrency = listed;
    otherCurrency[1].salecurr = QStringLiteral("EUR");
    EXPECT_EQ(actions::invoiceServices(ctx, otherCurrency, true).message,
              QStringLiteral("لا يمكن اختيار اكثر من عملة بيع  في نفس الفاتورة"));
    QList<ServiceRow> otherCustomer = listed;
    otherCustomer[1].agencyid = QStringLiteral("13");
    EXPECT_EQ(actions::invoiceServices(ctx, otherCustomer, true).message,
              QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة"));
    exec(QStringLiteral("INSERT INTO invdetails (invno, usn, status) VALUES (8, 11, 1)"));
    EXPECT_EQ(actions::invoiceServices(ctx, reports::servicesReport(ctx, f), true).message,
              QStringLiteral("لا يمكن فوترة خدمة سبق فوترتها"));
    EXPECT_TRUE(actions::invoiceServices(ctx, {}, true).refused());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), "0");
}

// The report knows a service's invoice, not its cashier item as it is now:
// a refund paid on account (stamped paid, on no invoice) or paid out of
// the box, or an item another clerk invoiced after the report was listed,
// was handed to a new invoice and billed again. The item is read under its
// lock before the invoice starts, and the start refused naming it, with
// nothing handed.
TEST_F(ServiceActionsTest, AnItemTakenSinceTheReportWasListedStartsNoInvoice)
{
    vtest::ReportService plain;
    plain.sn = 11;
    plain.customer = QStringLiteral("113011015");
    plain.docno = QStringLiteral("2222222222");
    plain.fare = QStringLiteral("66");
    add(plain);
    ServicesFilter f = march();
    f.withInvoiceNo = true;
    const QList<ServiceRow> listed = reports::servicesReport(ctx, f);
    ASSERT_EQ(listed.size(), 1);
    const QString table = invoicing::scratchTable(ctx);
    struct Case {
        const char* item;
        const char* says;
    };
    const Case cases[] = {
        {"status, paid) VALUES (11, 148, '2222222222', 2, -66)", "تم سداد هذا الترجيع سابقاً، لا يمكن فوترته مرة اخرى 148-2222222222"},
        {"status, paidout) VALUES (11, 148, '2222222222', 2, 66)", "تم سداد هذا الترجيع سابقاً، لا يمكن فوترته مرة اخرى 148-2222222222"},
        {"status, invno) VALUES (11, 148, '2222222222', 1, 40)", "تمت فوترة هذه الخدمة سابقاً، لا يمكن فوترتها مرة اخرى 148-2222222222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        exec(QStringLiteral("DELETE FROM cashier"));
        exec(QStringLiteral("INSERT INTO cashier (usn, airlineid, docno, ") + QString::fromLatin1(c.item));
        const auto r = actions::invoiceServices(ctx, listed, true);
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, QString::fromUtf8(c.says));
        EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), "0");
    }
    // An item neither invoiced nor paid is handed.
    exec(QStringLiteral("UPDATE cashier SET invno = 0"));
    EXPECT_TRUE(actions::invoiceServices(ctx, listed, true).saved());
}

TEST_F(ServiceActionsTest, CashReportListsEachServiceOnceWithItsCashShare)
{
    add(vtest::workedReportService(40));
    // A former invoice's dead line and the live one.
    exec(QStringLiteral("INSERT INTO invdetails (invno, usn, seqsn, status) VALUES (5, 40, 540, 0), (6, 40, 540, 1)"));
    exec(QStringLiteral("INSERT INTO receipt (xmoney, toacc, servcode, fracc, xdate) VALUES "
                        "(50, '12', '4', 'C7', '2025-03-12'), (5, '012', '4', 'C7', '2025-03-13'), "
                        "(20, '12', '4', 'C7', '2025-04-01'), (30, '12', '4', 'C8', '2025-03-12'), "
                        // A vendor's and another account's vouchers whose party number has the customer's digits.
                        "(700, '12', '16', 'C7', '2025-03-12'), (800, '12', '0', 'C7', '2025-03-12')"));
    ServicesFilter f = march();
    f.customerAccount = QStringLiteral("113011001");
    f.vendorAccount = QStringLiteral("211011001");
    f.withInvoiceNo = true;

    const auto elsewhere = actions::cashReport(ctx, f, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("C7"));
    ASSERT_TRUE(elsewhere.refused());
    EXPECT_TRUE(elsewhere.message.isEmpty());

    ctx.compId = actions::kCashReportInstallation;
    EXPECT_EQ(actions::cashReport(ctx, f, QString(), QStringLiteral("7"), QStringLiteral("C7")).message,
              QStringLiteral("يجب تحديد المزود والعميل في حالة تقرير النقدي"));
    const auto r = actions::cashReport(ctx, f, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("C7"));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    const actions::CashReport& c = r.numbers;
    ASSERT_EQ(c.rows.size(), 1);
    EXPECT_EQ(c.rows[0].invno, 6);
    // Due 134, the vendor's cash percentage 2.
    EXPECT_EQ(c.cash[0], a("2.68"));
    EXPECT_EQ(c.remit[0], a("131.32"));
    EXPECT_EQ(c.clientdue, a("134"));
    EXPECT_EQ(c.cashTotal, a("2.68"));
    EXPECT_EQ(c.remitTotal, a("131.32"));
    // His own vouchers in the box and the period only.
    EXPECT_EQ(c.paid, a("55"));
}

TEST_F(ServiceActionsTest, CashReportIsRefusedForABoxTheClerkMayNotSee)
{
    add(vtest::workedReportService(40));
    exec(QStringLiteral("INSERT INTO receipt (xmoney, toacc, servcode, fracc, xdate) VALUES "
                        "(50, '12', '4', 'C7', '2025-03-12'), (30, '12', '4', 'C8', '2025-03-12')"));
    // The clerk views C8 only; another operator's view of C7 is not his.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', 'C7', 0, 1, 1), ('0001', 'C8', 1, 1, 1), ('0002', 'C7', 1, 1, 1)"));
    ServicesFilter f = march();
    f.customerAccount = QStringLiteral("113011001");
    f.vendorAccount = QStringLiteral("211011001");
    ctx.compId = actions::kCashReportInstallation;
    const auto report = [&](const char* box) {
        return actions::cashReport(ctx, f, QStringLiteral("12"), QStringLiteral("7"), QString::fromLatin1(box));
    };

    ctx.operatorLevel = 2;
    const auto hidden = report("C7");
    ASSERT_TRUE(hidden.refused());
    EXPECT_EQ(hidden.message, QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"));
    EXPECT_TRUE(hidden.numbers.rows.isEmpty());
    const auto seen = report("C8");
    ASSERT_TRUE(seen.saved()) << seen.message.toStdString();
    EXPECT_EQ(seen.numbers.paid, a("30"));
    // From level 3 every box.
    ctx.operatorLevel = 3;
    const auto every = report("C7");
    ASSERT_TRUE(every.saved()) << every.message.toStdString();
    EXPECT_EQ(every.numbers.paid, a("50"));
}

TEST_F(ServiceActionsTest, RebuildsGiveMissingTaxAndSegmentRows)
{
    vtest::ReportService refund;
    refund.sn = 30;
    refund.status = QStringLiteral("RF");
    refund.fare = QStringLiteral("-100");
    refund.taxes.reset();
    add(refund);
    exec(QStringLiteral("UPDATE foreigntrans SET vendtax = -12 WHERE sn = 30"));
    // A stray tax row of the same ticket that no live service holds.
    exec(QStringLiteral("INSERT INTO foretax (usn, airlineid, docno, Status, xt) VALUES (999, '148', '1480000000030', "
                        "'RF', 1)"));

    ctx.operatorLevel = 2;
    EXPECT_TRUE(actions::rebuildTaxRows(ctx, 30).refused());
    ctx.operatorLevel = 3;
    const auto single = actions::rebuildTaxRows(ctx, 30);
    ASSERT_TRUE(single.saved());
    EXPECT_EQ(single.message, QStringLiteral("Ok"));
    EXPECT_EQ(single.numbers.taxRows, 1);
    EXPECT_EQ(single.numbers.segmentRows, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT usn, xt, fare FROM foretax")), QStringList{"30|12.0000|100.0000"});
    // Nothing missing: nothing written, "Ok" all the same.
    const auto again = actions::rebuildTaxRows(ctx, 30);
    EXPECT_EQ(again.numbers.taxRows + again.numbers.segmentRows, 0);
    EXPECT_EQ(again.message, QStringLiteral("Ok"));

    // The group rebuild repairs exactly the services it is given (the report's rows).
    for (int sn : {31, 32}) {
        vtest::ReportService s;
        s.sn = sn;
        s.taxes.reset();
        add(s);
        exec(QStringLiteral("DELETE FROM foredetails WHERE usn = %1").arg(sn));
    }
    const auto group = actions::rebuildReportTaxRows(ctx, {31});
    ASSERT_TRUE(group.asking());
    EXPECT_EQ(group.message, QStringLiteral("Are you sure! Transaction to Foretax"));
    EXPECT_TRUE(group.answer(false).refused());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foretax WHERE usn = 31")), "0");
    const auto yes = group.answer(true);
    EXPECT_EQ(yes.numbers.taxRows, 1);
    EXPECT_EQ(yes.numbers.segmentRows, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT usn, tktype, papertkt FROM foredetails WHERE usn IN (31, 32)")),
              QStringList{"31|0|0"});
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM foretax WHERE usn = 32")), "0");
}

TEST_F(ServiceActionsTest, RefundSignsReachEveryRowOfTheRefundOnce)
{
    vtest::ReportService refund = vtest::workedReportService(20);
    refund.status = QStringLiteral("RF");
    add(refund);
    add(vtest::workedReportService(21));
    exec(QStringLiteral("UPDATE foreigntrans SET clientdue = 115 WHERE sn IN (20, 21)"));
    // Rows posted while the refund's amounts were positive.
    exec(QStringLiteral("INSERT INTO cashier (usn, docstatus, total, grandtot, dueamount, amount) VALUES "
                        "(20, 'RF', 115, 115, 115, 115), (21, 'NW', 115, 115, 115, 115)"));
    exec(QStringLiteral("INSERT INTO agentmove (usn, Status, Credit, amount) VALUES (20, 'RF', 115, 115), "
                        "(21, 'NW', 0, 115)"));
    exec(QStringLiteral("INSERT INTO vendorstatment (usn, status, Debit, amount) VALUES (20, 'RF', 58, 58)"));

    ctx.operatorLevel = 2;
    EXPECT_TRUE(actions::correctRefundSigns(ctx, QDate(2025, 3, 1), QDate(2025, 3, 31)).refused());
    ctx.operatorLevel = 3;
    const QStringList expected = {"20|-100.0000|-115.0000|-7.0000|-4.0000", "21|100.0000|115.0000|7.0000|4.0000"};
    for (int run = 0; run < 2; ++run) {
        const auto r = answered(actions::correctRefundSigns(ctx, QDate(2025, 3, 1), QDate(2025, 3, 31)));
        ASSERT_TRUE(r.saved());
        EXPECT_EQ(r.message, QStringLiteral("تمت العملية بنجاح"));
        EXPECT_EQ(r.numbers.services, 1);
        EXPECT_EQ(rows(QStringLiteral("SELECT sn, fcrvendprice, clientdue, vdisvalue, fcagentdamount FROM "
                                      "foreigntrans ORDER BY sn")),
                  expected);
        EXPECT_EQ(rows(QStringLiteral("SELECT usn, total, grandtot, dueamount, amount FROM cashier ORDER BY usn")),
                  (QStringList{"20|-115.0000|-115.0000|-115.0000|-115.0000", "21|115.0000|115.0000|115.0000|115.0000"}));
        EXPECT_EQ(rows(QStringLiteral("SELECT usn, Credit, amount FROM agentmove ORDER BY usn")),
                  (QStringList{"20|115.0000|-115.0000", "21|0.0000|115.0000"}));
        EXPECT_EQ(rows(QStringLiteral("SELECT Debit, amount FROM vendorstatment")), QStringList{"58.0000|-58.0000"});
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop")),
              (QStringList{"ضبط الترجيعات|الاشارة السالبة|01/03/2025|31/03/2025|0",
                           "ضبط الترجيعات|الاشارة السالبة|01/03/2025|31/03/2025|0"}));
}

// The correction reads the period's refunds only: not the first refund
// after it, which another workstation holds meanwhile.
TEST_F(ServiceActionsTest, RefundSignsWaitOnNoRefundAfterThePeriod)
{
    for (int sn : {20, 22}) {
        vtest::ReportService refund = vtest::workedReportService(sn);
        refund.status = QStringLiteral("RF");
        add(refund);
    }
    exec(QStringLiteral("UPDATE foreigntrans SET clientdue = 115"));
    exec(QStringLiteral("UPDATE foreigntrans SET xdate = '2025-04-02' WHERE sn = 22"));
    vdb::Connection other;
    vtest::configure(other, db->name());
    other.open();
    vdb::Transaction holding(other);
    other.execute(QStringLiteral("SELECT sn FROM foreigntrans WHERE sn = 22 FOR UPDATE"));
    ctx.operatorLevel = 3;
    company->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const long long retriedBefore = vdb::retryCount();
    const auto r = answered(actions::correctRefundSigns(ctx, QDate(2025, 3, 1), QDate(2025, 3, 31)));
    company->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.services, 1);
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, clientdue < 0 FROM foreigntrans ORDER BY sn")),
              (QStringList{"20|1", "22|0"}));
}

} // namespace
