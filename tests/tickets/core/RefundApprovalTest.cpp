// Refund approval without a window: the commission charged once and given
// back by a withdrawal, the exact row withdrawn when one ticket number
// begins another, a settled or paid refund kept approved, the approval and
// its notice number one transaction, the list's views and audit row, and
// the checks of the cash-sale right and of a commission that leaves nothing;
// the journal following the approval and its withdrawal, and the cashier
// file paying an approved refund at what the customer is owed.
#include "tickets/core/RefundApproval.h"

#include "invoicing/core/CashierFile.h"
#include "invoicing/core/PaidRefund.h"
#include "shell/core/FaultHook.h"
#include "shell/core/RowWriters.h"
#include "support/CoreContext.h"
#include "tests/tickets/RefundFixture.h"
#include "tickets/core/RefundMove.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tickets;
using money::Amount;

namespace {

Amount a(const char* text) { return Amount::fromDecimalText(QString::fromLatin1(text)); }

class RefundApprovalTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rfapp"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('0', 'نقدي', '113011000', 0), ('12', 'النخيل', '113011012', 0), "
                            "('15', 'الواحة', '113011015', 0)"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6)"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        ctx.rights.CanRFCash = true;
        core::setFaultHook({});
    }
    void TearDown() override { core::setFaultHook({}); }

    // A registered refund of `credit` awaiting approval, its service `usn`
    // with the company commission `comm`.
    static void refund(int usn, const char* docno, const char* credit, const char* comm = "0", int agent = 12)
    {
        vtest::RefundRows r;
        r.usn = usn;
        r.docno = docno;
        r.credit = credit;
        r.commission = comm;
        r.agent = agent;
        vtest::insertRefund(exec, r);
    }
    static QList<RefundApprovalRow> listed(ApprovalView view = ApprovalView::All)
    {
        ApprovalFilter f;
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 31);
        f.currency = QStringLiteral("LYD");
        f.view = view;
        return approvalRows(ctx, f);
    }
    static RefundApprovalRow row(const char* docno)
    {
        for (const RefundApprovalRow& r : listed())
            if (r.docno == QLatin1String(docno))
                return r;
        ADD_FAILURE() << "no row " << docno;
        return {};
    }
    // The refund's journal lines: account, debit, credit.
    static QStringList journal(int usn)
    {
        return rows(QStringLiteral("SELECT AccNo, madeen, daeen FROM details WHERE seqsn = %1 ORDER BY sn")
                        .arg(vtest::refundSerial(usn)));
    }
    // Customer 12's balance in the journal and in his ledger (the approved rows).
    static QString inJournal()
    {
        return rows(QStringLiteral("SELECT COALESCE(SUM(daeen - madeen), 0) FROM details WHERE AccNo = '113011012'"))
            .value(0);
    }
    static QString inLedger()
    {
        return rows(QStringLiteral("SELECT COALESCE(SUM(Credit - Debit), 0) FROM agentmove WHERE agentid = 12 "
                                   "AND rfstatus <> 1"))
            .value(0);
    }
    // The refund paid in cash to customer 12 from the main box.
    static invoicing::PaidRefund payment(const char* amount, const char* currency = "LYD", const char* rate = "1")
    {
        invoicing::PaidRefund pay;
        pay.road = invoicing::SettlementRoad::Cash;
        pay.proposedNo = QStringLiteral("000001");
        pay.cashAccount = QStringLiteral("110101");
        pay.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        pay.partyId = 12;
        pay.partyName = QStringLiteral("النخيل");
        pay.partyAccount = QStringLiteral("113011012");
        pay.payee = QStringLiteral("سالم علي");
        pay.amount = pay.toBePaid = a(amount);
        pay.amountText = pay.amount.format(QStringLiteral("0.000"));
        pay.paymentType = 0;
        pay.paymentName = QStringLiteral("نقدا");
        pay.statement = QStringLiteral("سداد قيمة تذكرة");
        pay.currency = QString::fromLatin1(currency);
        pay.rate = *money::Rate::parse(QString::fromLatin1(rate));
        return pay;
    }
    // credit, rfstatus, rfcomm | clientdue, fccompcamount, fccompcvalue
    static QStringList amounts(int usn)
    {
        return rows(QStringLiteral("SELECT m.Credit, m.rfstatus, m.rfcomm, f.clientdue, f.fccompcamount, "
                                   "f.fccompcvalue FROM agentmove m JOIN foreigntrans f ON f.sn = m.usn "
                                   "WHERE m.usn = %1")
                        .arg(usn));
    }
};

TEST_F(RefundApprovalTest, ApprovalChargesTheCommissionOnceAndAWithdrawalGivesItBack)
{
    refund(501, "1234567890", "100");
    core::Outcome<RefundNotice> r = approveRefund(ctx, row("1234567890"), a("5"), QStringLiteral("12"));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("تم اعتماد هذه التذكرة بنجاح"));
    EXPECT_EQ(r.numbers.amount, a("100"));  // the notice shows the refund before the commission
    EXPECT_EQ(r.numbers.number, 1);
    EXPECT_EQ(amounts(501), QStringList{QStringLiteral("95.0000|0|5.0000|-95.0000|5.0000|5.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT rfsn FROM rfsn")), QStringList{QStringLiteral("1")});

    const core::Outcome<> w = withdrawApproval(ctx, row("1234567890"), QStringLiteral("12"));
    ASSERT_TRUE(w.saved()) << w.message.toStdString();
    EXPECT_EQ(w.message, QStringLiteral("تم الغاء اعتماد هذه التذكرة بنجاح"));
    EXPECT_EQ(amounts(501), QStringList{QStringLiteral("100.0000|1|0.0000|-100.0000|0.0000|0.0000")});

    r = approveRefund(ctx, row("1234567890"), a("5"), QStringLiteral("12"));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.number, 2);
    EXPECT_EQ(amounts(501), QStringList{QStringLiteral("95.0000|0|5.0000|-95.0000|5.0000|5.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn")),
              (QStringList{QStringLiteral("تأكيد الترجيعات||01/03/2025|31/03/2025|0"),
                           QStringLiteral("اعتماد ترجيع|1234567890|12|0|0"),
                           QStringLiteral("تأكيد الترجيعات||01/03/2025|31/03/2025|0"),
                           QStringLiteral("الغاء اعتماد ترجيع|1234567890|12|0|0"),
                           QStringLiteral("تأكيد الترجيعات||01/03/2025|31/03/2025|0"),
                           QStringLiteral("اعتماد ترجيع|1234567890|12|0|0")}));
    // The cashier item stays as the registration wrote it.
    EXPECT_EQ(rows(QStringLiteral("SELECT total FROM cashier")), QStringList{QStringLiteral("-100.0000")});
}

TEST_F(RefundApprovalTest, TheCommissionReachesTheJournalAndAWithdrawalTakesItBack)
{
    refund(501, "1234567890", "100");
    const QStringList registered{QStringLiteral("113011012|0.0000|100.0000"),
                                 QStringLiteral("221001148|100.0000|0.0000")};
    ASSERT_EQ(journal(501), registered);
    ASSERT_TRUE(approveRefund(ctx, row("1234567890"), a("5"), {}).saved());
    // The customer is owed 95 in the journal as in his ledger; the 5 is earned.
    EXPECT_EQ(journal(501), (QStringList{QStringLiteral("113011012|0.0000|95.0000"),
                                         QStringLiteral("221001148|100.0000|0.0000"),
                                         QStringLiteral("221001148|0.0000|5.0000")}));
    EXPECT_EQ(inJournal(), QStringLiteral("95.0000"));
    EXPECT_EQ(inJournal(), inLedger());

    ASSERT_TRUE(withdrawApproval(ctx, row("1234567890"), {}).saved());
    EXPECT_EQ(journal(501), (QStringList{QStringLiteral("113011012|0.0000|100.0000"),
                                         QStringLiteral("221001148|100.0000|0.0000"),
                                         QStringLiteral("221001148|0.0000|0.0000")}));
    ASSERT_TRUE(approveRefund(ctx, row("1234567890"), a("2"), {}).saved());
    EXPECT_EQ(journal(501), (QStringList{QStringLiteral("113011012|0.0000|98.0000"),
                                         QStringLiteral("221001148|100.0000|0.0000"),
                                         QStringLiteral("221001148|0.0000|2.0000")}));
    EXPECT_EQ(inJournal(), inLedger());
}

// A refund of 100 approved with a fee of 5 in its own currency, then paid
// out: the approval lowers the row's local credit, its own-currency credit
// and its amount together, what is paid is what the approval left, and the
// refund's row and the payment's, settled together, net to zero in the
// local currency and in the refund's own. A local refund is paid through
// the cashier file's button; a dollar one is chosen at its dollar amount,
// as the cashier file chooses a refund.
TEST_F(RefundApprovalTest, AnApprovedRefundIsPaidAtItsApprovedAmountAndItsSettledPairNetsToZero)
{
    struct Case {
        const char* currency;
        const char* rate;
        QString approved;  // Credit|xcredit|amount|rfcomm after the approval
        const char* local; // what the payment is in the local currency
    };
    const Case cases[] = {{"LYD", "1", QStringLiteral("95.0000|95.0000|-95.0000|5.0000"), "95"},
                          {"USD", "4.83", QStringLiteral("458.8500|95.0000|-95.0000|5.0000"), "458.85"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        SetUp();
        const bool local = QLatin1String(c.currency) == QLatin1String("LYD");
        vtest::RefundRows r;
        r.usn = 501;
        r.currency = c.currency;
        r.rate = c.rate;
        vtest::insertRefund(exec, r);
        exec(QStringLiteral("UPDATE cashier SET servcode = 1, genofficeid = %1").arg(ctx.officeId));
        ApprovalFilter f;
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 31);
        f.currency = QString::fromLatin1(c.currency);
        const QList<RefundApprovalRow> pending = approvalRows(ctx, f);
        ASSERT_EQ(pending.size(), 1);
        const core::Outcome<RefundNotice> approved = approveRefund(ctx, pending[0], a("5"), QStringLiteral("12"));
        ASSERT_TRUE(approved.saved()) << approved.message.toStdString();
        EXPECT_EQ(approved.numbers.amount, a("100"));  // the notice shows the refund in its own currency
        EXPECT_EQ(rows(QStringLiteral("SELECT Credit, xcredit, amount, rfcomm FROM agentmove WHERE usn = 501")),
                  QStringList{c.approved});

        invoicing::CashierFileFilter cf;
        cf.from = QDate(2025, 3, 1);
        cf.to = QDate(2025, 3, 31);
        cf.currency = QString::fromLatin1(c.currency);
        const QList<invoicing::CashierFileRow> listed = invoicing::cashierRows(ctx, cf);
        ASSERT_EQ(listed.size(), 1);
        if (local) {
            const invoicing::CashierInvoiceResult plan =
                invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::Cash, listed, true);
            ASSERT_TRUE(plan.saved()) << plan.message.toStdString();
            EXPECT_EQ(plan.numbers.target, invoicing::CashierTarget::PaidRefund);
            EXPECT_EQ(plan.numbers.sum, a("-95"));
        } else {
            // The foreign buttons take it at its approved dollars.
            const invoicing::CashierInvoiceResult plan =
                invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::CreditForeign, listed, true);
            ASSERT_TRUE(plan.saved()) << plan.message.toStdString();
            EXPECT_EQ(plan.numbers.sum, a("-95"));
            core::AddTempurProforma(ctx, listed[0].xdate.startOfDay(), 1, 0, 12, QStringLiteral("النخيل"),
                                    listed[0].docno, a("-95"), ctx.userSign, QString(), QStringLiteral("DOE/J"),
                                    listed[0].docno, 0, QStringLiteral("USD"), *money::Rate::parse("4.83"),
                                    a("-95"), int(listed[0].sn), QStringLiteral("148"), QStringLiteral("501"));
        }
        const QList<invoicing::RefundLine> lines = invoicing::refundLines(ctx);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].amount.abs(), a("95"));

        const invoicing::PaidRefundResult paid = invoicing::savePaidRefund(ctx, payment("95", c.currency, c.rate));
        ASSERT_TRUE(paid.saved()) << paid.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT amount, xmoney FROM paidout")),
                  QStringList{QStringLiteral("95.0000|%1").arg(a(c.local).rounded(4).toString())});
        // The settled pair nets to zero in both currencies.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(Credit - Debit), SUM(xcredit - xdebit) FROM agentmove "
                                      "WHERE agentid = 12 AND applyx = 1")),
                  QStringList{QStringLiteral("2|0.0000|0.0000")});
        if (local) {
            // Paid in full: nothing owed in the journal nor in the ledger.
            EXPECT_EQ(inJournal(), QStringLiteral("0.0000"));
            EXPECT_EQ(inJournal(), inLedger());
        }
        // The cashier item keeps the registration's amounts.
        EXPECT_EQ(rows(QStringLiteral("SELECT total, grandtot FROM cashier")),
                  QStringList{QStringLiteral("-100.0000|-100.0000")});
    }
}

// Chosen in the cashier file at 100, then withdrawn and approved again
// with a fee of 5 on another workstation before the payment is saved: the
// payment is refused, naming the refund, and nothing is paid.
TEST_F(RefundApprovalTest, ARefundApprovedAgainAfterItWasChosenIsNotPaidAtTheOldAmount)
{
    refund(501, "1234567890", "100");
    exec(QStringLiteral("UPDATE cashier SET servcode = 1, genofficeid = %1").arg(ctx.officeId));
    ASSERT_TRUE(approveRefund(ctx, row("1234567890"), a("0"), QStringLiteral("12")).saved());
    invoicing::CashierFileFilter f;
    f.from = QDate(2025, 3, 1);
    f.to = QDate(2025, 3, 31);
    f.currency = QStringLiteral("LYD");
    ASSERT_TRUE(invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::Cash, invoicing::cashierRows(ctx, f),
                                                 true)
                    .saved());
    ASSERT_EQ(invoicing::refundLines(ctx).value(0).amount.abs(), a("100"));

    ASSERT_TRUE(withdrawApproval(ctx, row("1234567890"), {}).saved());
    ASSERT_TRUE(approveRefund(ctx, row("1234567890"), a("5"), {}).saved());

    const invoicing::PaidRefundResult paid = invoicing::savePaidRefund(ctx, payment("100"));
    ASSERT_TRUE(paid.refused());
    EXPECT_TRUE(paid.message.endsWith(QStringLiteral("148-1234567890"))) << paid.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM paidout")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(amounts(501), QStringList{QStringLiteral("95.0000|0|5.0000|-95.0000|5.0000|5.0000")});
}

TEST_F(RefundApprovalTest, WithdrawingOneTicketLeavesTheTicketWhoseNumberItBeginsApproved)
{
    refund(501, "1234567890", "100");
    refund(502, "12345678901", "60");
    ASSERT_TRUE(approveRefund(ctx, row("1234567890"), a("5"), {}).saved());
    ASSERT_TRUE(approveRefund(ctx, row("12345678901"), a("2"), {}).saved());
    ASSERT_TRUE(withdrawApproval(ctx, row("1234567890"), {}).saved());
    EXPECT_EQ(amounts(501), QStringList{QStringLiteral("100.0000|1|0.0000|-100.0000|0.0000|0.0000")});
    EXPECT_EQ(amounts(502), QStringList{QStringLiteral("58.0000|0|2.0000|-58.0000|2.0000|2.0000")});
}

TEST_F(RefundApprovalTest, ASettledOrPaidRefundCannotBeWithdrawn)
{
    const char* marks[] = {
        "UPDATE agentmove SET applyx = 1",
        "UPDATE agentmove SET compromise = '17'",
        "UPDATE cashier SET paidout = 95",
        "UPDATE cashier SET invstatus = 1",
    };
    for (const char* mark : marks) {
        SCOPED_TRACE(mark);
        SetUp();
        refund(501, "1234567890", "100");
        ASSERT_TRUE(approveRefund(ctx, row("1234567890"), a("5"), {}).saved());
        exec(QString::fromLatin1(mark));
        const core::Outcome<> w = withdrawApproval(ctx, row("1234567890"), {});
        ASSERT_TRUE(w.refused());
        EXPECT_EQ(w.reasonAs<ApprovalRefusal>(), ApprovalRefusal::Settled);
        EXPECT_EQ(amounts(501), QStringList{QStringLiteral("95.0000|0|5.0000|-95.0000|5.0000|5.0000")});
    }
}

// A list shows the refund under customer 12; another workstation then
// moves it to customer 15 with a commission. Neither the approval with the
// fee decided for 12 nor the withdrawal from that list goes on: both are
// refused in words and write nothing. A list shown again approves it for
// the customer it stands on, and the notice names him.
TEST_F(RefundApprovalTest, AnApprovalOrWithdrawalFromAListShowingTheFormerCustomerIsRefused)
{
    const auto moveTo15 = [] {
        const std::optional<FoundRefund> found = findRefund(ctx, QStringLiteral("148"), QStringLiteral("1234567890"));
        EXPECT_TRUE(found);
        if (!found)
            return;
        RefundMoveRequest r;
        r.refund = *found;
        r.ticketBox = QStringLiteral("1234567890");
        r.customerNo = QString::number(found->agentId);
        r.customerName = QStringLiteral("x");
        r.newCustomerNo = QStringLiteral("15");
        r.newCustomerName = QStringLiteral("الواحة");
        r.commission = a("10");
        const core::Outcome<> asked = reassignRefund(ctx, r);
        ASSERT_TRUE(asked.asking()) << asked.message.toStdString();
        const core::Outcome<> done = asked.answer(true);
        ASSERT_TRUE(done.saved()) << done.message.toStdString();
    };
    const auto state = [] {
        return rows(QStringLiteral("SELECT agentid, Credit, rfstatus, rfcomm, extracomm FROM agentmove WHERE usn = 501")) +
               rows(QStringLiteral("SELECT clientdue, fccompcamount FROM foreigntrans WHERE sn = 501")) + journal(501) +
               rows(QStringLiteral("SELECT COUNT(*) FROM rfsn")) +
               rows(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation LIKE '%اعتماد ترجيع'"));
    };
    const QString refused = QStringLiteral("تم تغيير جهة هذا الترجيع من مستخدم آخر بعد عرضه، وهي الآن الجهة رقم 15، "
                                           "لم يتم الحفظ. اعرض قائمة الاعتماد من جديد");

    for (const bool approved : {false, true}) {
        SCOPED_TRACE(approved ? "withdrawal" : "approval");
        SetUp();
        refund(501, "1234567890", "100");
        if (approved) {
            ASSERT_TRUE(approveRefund(ctx, row("1234567890"), a("5"), {}).saved());
        }
        const RefundApprovalRow stale = row("1234567890");
        ASSERT_EQ(stale.agentId, 12);
        moveTo15();
        const QStringList moved = state();
        ASSERT_EQ(moved.value(0).section(QLatin1Char('|'), 0, 0), QStringLiteral("15"));

        const auto refusal = [](const auto& r) { return r.refused() ? r.message : QStringLiteral("not refused"); };
        EXPECT_EQ(approved ? refusal(withdrawApproval(ctx, stale, {})) : refusal(approveRefund(ctx, stale, a("5"), {})),
                  refused);
        EXPECT_EQ(state(), moved);
    }

    SetUp();
    refund(501, "1234567890", "100");
    moveTo15();
    const core::Outcome<RefundNotice> n = approveRefund(ctx, row("1234567890"), a("5"), {});
    ASSERT_TRUE(n.saved()) << n.message.toStdString();
    EXPECT_EQ(n.numbers.agentId, 15);
    EXPECT_EQ(n.numbers.agency, QStringLiteral("الواحة"));
}

TEST_F(RefundApprovalTest, AFailureAnywhereInTheApprovalLeavesTheRefundAndTheSequenceAsTheyWere)
{
    refund(501, "1234567890", "100");
    const QStringList lines = journal(501);
    for (const char* step : {"agentmove", "foreigntrans", "details", "traceop", "rfsn"}) {
        SCOPED_TRACE(step);
        const RefundApprovalRow r = row("1234567890");
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw std::runtime_error("broken");
        });
        EXPECT_THROW(approveRefund(ctx, r, a("5"), {}), std::runtime_error);
        EXPECT_EQ(amounts(501), QStringList{QStringLiteral("100.0000|1|0.0000|-100.0000|0.0000|0.0000")});
        EXPECT_EQ(journal(501), lines);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM rfsn")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation = 'اعتماد ترجيع'")),
                  QStringList{QStringLiteral("0")});
    }
}

TEST_F(RefundApprovalTest, TheChecksOfARow)
{
    refund(501, "1234567890", "100", "3");
    refund(502, "2222222222", "50", "0", 0);
    const RefundApprovalRow ticket = row("1234567890");
    const RefundApprovalRow cash = row("2222222222");

    // The commission with the service's own must leave something.
    core::Outcome<> c = approvalCheck(ctx, ticket, a("97"));
    EXPECT_EQ(c.message, QStringLiteral("عمولة الترجيع اكبر من او تساوي اكبر من قيمة الترجيع"));
    EXPECT_TRUE(approvalCheck(ctx, ticket, a("96.999")).saved());
    EXPECT_TRUE(approveRefund(ctx, ticket, a("97"), {}).refused());
    EXPECT_EQ(amounts(501), QStringList{QStringLiteral("100.0000|1|0.0000|-100.0000|3.0000|3.0000")});

    // A refund of a cash sale needs its right.
    ctx.rights.CanRFCash = false;
    c = approvalCheck(ctx, cash, a("0"));
    EXPECT_EQ(c.message, QStringLiteral("لا يوجد لديك صلاحية لاعتماد ترجيعات المبيعات النقدية"));
    EXPECT_TRUE(approveRefund(ctx, cash, a("0"), {}).refused());
    ctx.rights.CanRFCash = true;

    // An approved row, also one approved since it was listed.
    ASSERT_TRUE(approveRefund(ctx, ticket, a("2"), {}).saved());
    EXPECT_EQ(amounts(501), QStringList{QStringLiteral("98.0000|0|2.0000|-98.0000|5.0000|5.0000")});
    const core::Outcome<RefundNotice> again = approveRefund(ctx, ticket, a("2"), {});
    ASSERT_TRUE(again.refused());
    EXPECT_EQ(again.reasonAs<ApprovalRefusal>(), ApprovalRefusal::Approved);
    EXPECT_EQ(again.message, QStringLiteral("هذا الترجيع معتمد "));
    EXPECT_EQ(amounts(501), QStringList{QStringLiteral("98.0000|0|2.0000|-98.0000|5.0000|5.0000")});
}

TEST_F(RefundApprovalTest, TheViewsOfTheList)
{
    refund(501, "1234567890", "100");
    refund(502, "2222222222", "50");
    ASSERT_TRUE(approveRefund(ctx, row("1234567890"), a("0"), {}).saved());
    clear({"traceop"});
    auto docs = [](const QList<RefundApprovalRow>& list) {
        QStringList out;
        for (const RefundApprovalRow& r : list)
            out << r.docno;
        return out;
    };
    EXPECT_EQ(docs(listed(ApprovalView::Approved)), QStringList{QStringLiteral("1234567890")});
    EXPECT_EQ(docs(listed(ApprovalView::Pending)), QStringList{QStringLiteral("2222222222")});
    EXPECT_EQ(docs(listed(ApprovalView::All)),
              (QStringList{QStringLiteral("1234567890"), QStringLiteral("2222222222")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation = 'تأكيد الترجيعات'")),
              QStringList{QStringLiteral("3")});
}

} // namespace
