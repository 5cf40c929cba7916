// Claims of invoices without a window: the service charge of an invoice,
// the save that marks the claimed invoices, the refusals, a loaded claim
// modified under the number it was loaded by (never the number typed
// since), a number skipped by hand with its audit row, and the claims of a
// period for one customer or all.
#include "settlements/core/InvoiceClaims.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/TestDb.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

using namespace claims;

namespace {

const QDate March10(2025, 3, 10);

class InvoiceClaimsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("invclaim"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة الواحة', "
                            "'1130015'), ('16', 'شركة النخيل', '1130016')"));
        db->keepRows();
    }

    void SetUp() override
    {
        db->reset();
        ensureInvoiceClaimTable(ctx);
        clearInvoiceClaim(ctx);
        invoice(501, 15, "1000", "10", "1100");
        invoice(502, 15, "200", "0", "200");
        invoice(501, 16, "50", "0", "50");  // another customer's invoice of the same number
    }

    static void invoice(int invno, int cust, const char* amount, const char* percent, const char* total,
                        const char* date = "2025-03-05")
    {
        exec(QStringLiteral("INSERT INTO invoices (invno, custid, XDate, amount, sprcn, total) VALUES "
                            "(%1, %2, '%3', %4, %5, %6)")
                 .arg(invno)
                 .arg(cust)
                 .arg(QLatin1String(date), QLatin1String(amount), QLatin1String(percent), QLatin1String(total)));
    }

    static QList<InvoiceRow> invoicesOf(qint64 cust)
    {
        return customerInvoices(ctx, cust, QDate(2025, 3, 1), QDate(2025, 3, 31));
    }
    static InvoiceClaimHeader header(qint64 cust = 15) { return {March10, cust, QStringLiteral("دفعة مارس")}; }
};

TEST_F(InvoiceClaimsTest, SaveWritesServiceChargesAndMarksTheInvoices)
{
    const QList<InvoiceRow> mine = invoicesOf(15);
    ASSERT_EQ(mine.size(), 2);
    ASSERT_TRUE(addInvoiceToClaim(ctx, mine[0]).saved());
    const InvoiceClaimTotals t = invoiceClaimTotals(invoiceClaimLines(ctx), 3);
    EXPECT_EQ(t.amount.format(QStringLiteral("0.000")), QStringLiteral("1000.000"));
    EXPECT_EQ(t.services.format(QStringLiteral("0.000")), QStringLiteral("100.000"));
    EXPECT_EQ(t.total.format(QStringLiteral("0.000")), QStringLiteral("1100.000"));

    EXPECT_EQ(addInvoiceToClaim(ctx, mine[0]).message, QStringLiteral("تم اختيار هذه الفاتورة سابقاً "));
    const auto saved = saveInvoiceClaim(ctx, header());
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT requestno, requestdate, agentid, invoiceno, amount, srvsmony, total, remarks "
                                  "FROM invrequests")),
              QStringList({"1|2025-03-10|15|501|1000.0000|100.0000|1100.0000|دفعة مارس"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT custid, invno, requested FROM invoices ORDER BY sn")),
              QStringList({"15|501|1", "15|502|0", "16|501|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Invoce_No FROM invrequestsn")), QStringList({"1"}));
    EXPECT_TRUE(invoiceClaimLines(ctx).isEmpty());
    // Claimed now: refused; its mark stays while the claim holds it, or the
    // customer would be asked for it twice.
    const QList<InvoiceRow> again = invoicesOf(15);
    EXPECT_EQ(addInvoiceToClaim(ctx, again[0]).message, QStringLiteral("تم اضافة هذه الفاتورة لمطالبة سابقة"));
    EXPECT_EQ(clearInvoiceClaimedMark(ctx, again[0].sn).message,
              QStringLiteral("الفاتورة رقم 501 مضافة الى المطالبة رقم 1، لا يمكن الغاء مطالبتها قبل حذفها من المطالبة"));
    EXPECT_EQ(rows(QStringLiteral("SELECT requested FROM invoices WHERE sn = %1").arg(again[0].sn)), QStringList({"1"}));
    EXPECT_EQ(addInvoiceToClaim(ctx, invoicesOf(15)[0]).message, QStringLiteral("تم اضافة هذه الفاتورة لمطالبة سابقة"));

    const auto none = saveInvoiceClaim(ctx, header(0));
    EXPECT_EQ(none.focus, QStringLiteral("CB2"));
}

// A claim marks the customer's invoices: its save, its modification and a
// mark cleared each leave their audit row with what they wrote.
TEST_F(InvoiceClaimsTest, EveryClaimWriteLeavesItsAuditRow)
{
    ASSERT_TRUE(addInvoiceToClaim(ctx, invoicesOf(15)[0]).saved());
    ASSERT_TRUE(addInvoiceToClaim(ctx, invoicesOf(15)[1]).saved());
    ASSERT_EQ(saveInvoiceClaim(ctx, header()).numbers.number, 1);
    ASSERT_TRUE(loadInvoiceClaim(ctx, 1).saved());
    removeInvoiceFromClaim(ctx, 502);
    ASSERT_TRUE(modifyInvoiceClaim(ctx, 1, header()).saved());
    const InvoiceRow off = invoicesOf(15)[1];
    ASSERT_TRUE(clearInvoiceClaimedMark(ctx, off.sn).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS('|', Operation, details, more1, more2) FROM traceop ORDER BY sn")),
              (QStringList{QStringLiteral("اعداد مطالبة بالفواتير|1|15|2"),
                           QStringLiteral("تعديل مطالبة بالفواتير|1|15|1"),
                           QStringLiteral("الغاء مطالبة فاتورة|502|%1|").arg(off.sn)}));
}

TEST_F(InvoiceClaimsTest, ModificationStaysUnderTheNumberLoaded)
{
    exec(QStringLiteral("INSERT INTO invrequestsn (Invoce_No) VALUES (1), (2), (3), (4), (5), (6)"));
    ASSERT_TRUE(addInvoiceToClaim(ctx, invoicesOf(15)[0]).saved());
    ASSERT_EQ(saveInvoiceClaim(ctx, header()).numbers.number, 7);
    exec(QStringLiteral("INSERT INTO invrequests (requestno, requestdate, agentid, invoiceno, amount, total) VALUES "
                        "(9, '2025-02-01', 16, 501, 50, 50)"));

    const auto loaded = loadInvoiceClaim(ctx, 7);
    ASSERT_TRUE(loaded.saved());
    EXPECT_EQ(loaded.numbers.date, March10);
    EXPECT_EQ(loaded.numbers.remarks, QStringLiteral("دفعة مارس"));
    ASSERT_TRUE(addInvoiceToClaim(ctx, invoicesOf(15)[1]).saved());
    // The form hands over the number it loaded, whatever its number box
    // shows since (9).
    const auto modified = modifyInvoiceClaim(ctx, loaded.numbers.number, header());
    ASSERT_TRUE(modified.saved()) << modified.message.toStdString();
    EXPECT_EQ(modified.numbers.number, 7);
    EXPECT_EQ(rows(QStringLiteral("SELECT requestno, invoiceno FROM invrequests ORDER BY requestno, invoiceno")),
              QStringList({"7|501", "7|502", "9|501"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT requestdate, agentid FROM invrequests WHERE requestno = 9")),
              QStringList({"2025-02-01|16"}));
    EXPECT_EQ(modifyInvoiceClaim(ctx, 0, header()).focus, QStringLiteral("E1"));

    // An invoice the modification takes off keeps its mark until it is
    // cleared, then goes on another claim.
    ASSERT_TRUE(loadInvoiceClaim(ctx, 7).saved());
    removeInvoiceFromClaim(ctx, 502);
    ASSERT_TRUE(modifyInvoiceClaim(ctx, 7, header()).saved());
    const InvoiceRow off = invoicesOf(15)[1];
    ASSERT_EQ(off.invno, 502);
    EXPECT_TRUE(off.requested);
    EXPECT_TRUE(clearInvoiceClaimedMark(ctx, off.sn).saved());
    ASSERT_TRUE(addInvoiceToClaim(ctx, invoicesOf(15)[1]).saved());
    EXPECT_TRUE(saveInvoiceClaim(ctx, header()).saved());
}

// As a claim of services' (ServiceClaimsTest): an invoice the modification
// takes off is locked before its line, as clearing its mark locks it.
TEST_F(InvoiceClaimsTest, AModificationTakingAnInvoiceOffLocksItBeforeItsLine)
{
    for (const InvoiceRow& r : invoicesOf(15))
        ASSERT_TRUE(addInvoiceToClaim(ctx, r).saved());
    const qint64 no = saveInvoiceClaim(ctx, header()).numbers.number;
    ASSERT_TRUE(loadInvoiceClaim(ctx, no).saved());
    removeInvoiceFromClaim(ctx, 502);
    const qint64 off = invoicesOf(15)[1].sn;
    // The holder clears the invoice's mark.
    vtest::SaveAgainstHolder w(db->name(), ctx);
    core::Outcome<SavedInvoiceClaim> modified;
    const auto run = w.run(
        QStringLiteral("SELECT sn FROM invoices WHERE sn = %1 FOR UPDATE").arg(off),
        QStringLiteral("SELECT MAX(requestno) FROM invrequests WHERE invoiceno = 502 AND agentid = 15 LOCK IN SHARE MODE"),
        [&] { modified = modifyInvoiceClaim(w.context, no, header()); });
    EXPECT_TRUE(run.waited);
    EXPECT_EQ(run.secondTaken, "");
    EXPECT_EQ(run.thrown, "");
    EXPECT_TRUE(modified.saved()) << modified.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT invoiceno FROM invrequests WHERE requestno = %1").arg(no)),
              QStringList({"501"}));
    EXPECT_TRUE(clearInvoiceClaimedMark(ctx, off).saved());
}

// Two customers' claims of invoices that share their numbers: another
// workstation's claim holds customer 16's invoice 501 and every header of
// that number (as its read along the numbers' index holds them), then goes
// on to invoice 502. Customer 15's claim of 502 marks its invoice without
// waiting at his own 501, which the other claim holds: it never holds 502
// while waiting there.
TEST_F(InvoiceClaimsTest, AClaimMarksItsInvoicesWaitingAtNoOtherInvoiceOfItsCustomer)
{
    // Number 502 is customer 16's too, under several headers: his 502s make
    // the numbers' index the longer way to customer 15's invoices.
    for (int i = 0; i < 6; ++i)
        invoice(502, 16, "10", "0", "10");
    ASSERT_TRUE(addInvoiceToClaim(ctx, invoicesOf(15)[1]).saved());
    vtest::SaveAgainstHolder w(db->name(), ctx);
    core::Outcome<SavedInvoiceClaim> saved;
    const auto run = w.run(
        QStringLiteral("SELECT sn FROM invoices FORCE INDEX (ix_invoices_invno) WHERE invno = 501 FOR UPDATE"),
        QStringLiteral("SELECT sn FROM invoices FORCE INDEX (ix_invoices_invno) WHERE invno = 502 FOR UPDATE"),
        [&] { saved = saveInvoiceClaim(w.context, header()); });
    EXPECT_EQ(run.secondTaken, "");
    EXPECT_EQ(run.thrown, "");
    EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT custid, invno, requested FROM invoices ORDER BY sn")),
              QStringList({"15|501|0", "15|502|1", "16|501|0", "16|502|0", "16|502|0", "16|502|0", "16|502|0",
                           "16|502|0", "16|502|0"}));
}

TEST_F(InvoiceClaimsTest, SkippedNumberIsNeverOfferedAgain)
{
    EXPECT_EQ(nextInvoiceClaimNumber(ctx), 1);
    ASSERT_TRUE(skipInvoiceClaimNumber(ctx, 1).saved());
    EXPECT_EQ(nextInvoiceClaimNumber(ctx), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, usn FROM traceop")),
              QStringList({"تخطي |عداد المطالبات|1|1"}));
    const auto twice = skipInvoiceClaimNumber(ctx, 1);
    ASSERT_TRUE(twice.refused());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop")), QStringList({"1"}));
    ASSERT_TRUE(addInvoiceToClaim(ctx, invoicesOf(15)[0]).saved());
    EXPECT_EQ(saveInvoiceClaim(ctx, header()).numbers.number, 2);
}

TEST_F(InvoiceClaimsTest, ClaimsOfAPeriod)
{
    exec(QStringLiteral("INSERT INTO invrequests (requestno, requestdate, agentid, invoiceno, amount, total) VALUES "
                        "(1, '2025-03-02', 15, 501, 1000, 1100), (1, '2025-03-02', 15, 502, 200, 200), "
                        "(2, '2025-03-03', 16, 501, 50, 50), (3, '2025-04-01', 15, 503, 10, 10)"));
    struct Case {
        std::optional<qint64> customer;
        QStringList expected;
    };
    const Case cases[] = {
        {std::nullopt, {"15|1|2025-03-02|2|1300.0000", "16|2|2025-03-03|1|50.0000"}},
        {15, {"15|1|2025-03-02|2|1300.0000"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const InvoiceClaimSummary& s : invoiceClaimsOfPeriod(ctx, QDate(2025, 3, 1), QDate(2025, 3, 31), c.customer))
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(s.customer)
                       .arg(s.number)
                       .arg(s.date.toString(Qt::ISODate))
                       .arg(s.invoices)
                       .arg(s.total.toString());
        EXPECT_EQ(got, c.expected);
    }
}

// Two workstations list the same invoice and save at once: one claim holds
// it, the other is refused naming it. A modification keeps its own invoices.
TEST_F(InvoiceClaimsTest, TwoWorkstationsListingOneInvoiceMakeOneClaim)
{
    const InvoiceRow first = invoicesOf(15).value(0);
    for (int w = 0; w < 2; ++w) {
        core::Context c = ctx;
        c.scratchSuffix = QStringLiteral("W%1").arg(w);
        ensureInvoiceClaimTable(c);
        clearInvoiceClaim(c);
        ASSERT_TRUE(addInvoiceToClaim(c, first).saved());
    }
    std::vector<QString> refusals(2);
    const auto failures = vtest::atOnce(db->name(), 2, [&refusals](const core::Context& base, int w) {
        core::Context c = base;
        c.scratchSuffix = QStringLiteral("W%1").arg(w);
        const auto r = saveInvoiceClaim(c, header());
        if (r.refused())
            refusals[size_t(w)] = r.message;
    });
    for (const std::string& f : failures)
        EXPECT_TRUE(f.empty()) << f;
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM invrequests WHERE invoiceno = 501")), QStringList({"1"}));
    EXPECT_EQ(int(refusals[0].isEmpty()) + int(refusals[1].isEmpty()), 1);
    EXPECT_EQ(refusals[0] + refusals[1], QStringLiteral("تم اضافة هذه الفاتورة لمطالبة سابقة 501"));

    const qint64 no = rows(QStringLiteral("SELECT requestno FROM invrequests")).value(0).toLongLong();
    ASSERT_TRUE(loadInvoiceClaim(ctx, no).saved());
    const auto modified = modifyInvoiceClaim(ctx, no, header());
    EXPECT_TRUE(modified.saved()) << modified.message.toStdString();
}

} // namespace
