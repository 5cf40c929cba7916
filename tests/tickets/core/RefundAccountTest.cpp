// A customer's refunds account and the move of a refund to another
// customer, without a window: only approved, unsettled refunds sent for
// payment (the scratch rows keyed by their ledger rows), the settlement
// marks edited with an audit row of old and new values, Ctrl+Delete
// cancelling only an unsettled refund's service for a senior operator; and
// the move rewriting exactly the refund looked up, its account and its
// cashier amounts, the same after a second move.
#include "tickets/core/RefundAccount.h"
#include "tickets/core/RefundMove.h"

#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "tests/tickets/RefundFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tickets;
using money::Amount;

namespace {

Amount a(const char* text) { return Amount::fromDecimalText(QString::fromLatin1(text)); }

class RefundAccountTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rfacc"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, maxdebit) VALUES "
                            "('12', 'النخيل', '113011012', 0), ('15', 'الواحة', '113011015', 0)"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        exec(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(ctx.tempurProforma));
        ctx.operatorLevel = 4;
        // A senior operator who corrects and deletes lines.
        ctx.rights.GenDeleteRecord = true;
        core::setFaultHook({});
    }
    void TearDown() override
    {
        core::setFaultHook({});
        ctx.operatorLevel = 4;
        ctx.rights.GenDeleteRecord = false;
    }

    // A refund of customer `agent`; returns its ledger row's key.
    static qint64 refund(int usn, const char* docno, const char* credit, int rfstatus = 0, int agent = 12,
                         const char* amount = nullptr)
    {
        vtest::RefundRows r;
        r.usn = usn;
        r.docno = docno;
        r.credit = credit;
        r.rfstatus = rfstatus;
        r.agent = agent;
        r.amount = amount ? amount : credit;
        vtest::insertRefund(exec, r);
        return rows(QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1").arg(usn)).value(0).toLongLong();
    }
    static QList<RefundAccountRow> account(const char* customer = "12")
    {
        RefundAccountFilter f;
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 31);
        f.customerNo = QString::fromLatin1(customer);
        f.customerName = QStringLiteral("النخيل");
        return refundAccountRows(ctx, f);
    }
    static core::Outcome<> moveRefund(const char* ticket, const char* commission)
    {
        const std::optional<FoundRefund> found = findRefund(ctx, QStringLiteral("148"), QString::fromLatin1(ticket));
        EXPECT_TRUE(found);
        if (!found)
            return core::Outcome<>::refuse(QStringLiteral("not found"));
        RefundMoveRequest r;
        r.refund = *found;
        r.ticketBox = QString::fromLatin1(ticket);
        r.customerNo = QString::number(found->agentId);
        r.customerName = QStringLiteral("x");
        r.newCustomerNo = QStringLiteral("15");
        r.newCustomerName = QStringLiteral("الواحة");
        r.commission = a(commission);
        const core::Outcome<> asked = reassignRefund(ctx, r);
        EXPECT_TRUE(asked.asking()) << asked.message.toStdString();
        return asked.asking() ? asked.answer(true) : asked;
    }
};

TEST_F(RefundAccountTest, OnlyApprovedUnsettledRefundsAreSentForPayment)
{
    const qint64 first = refund(501, "1000000001", "90", 0, 12, "91");
    const qint64 second = refund(502, "1000000002", "50", 0, 12, "52");
    refund(503, "1000000003", "40", 1);
    const QList<RefundAccountRow> list = account();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop")),
              QStringList{QStringLiteral("كشف حساب|النخيل|12|0|0")});

    const core::Outcome<RefundPayment> paid = prepareRefundPayment(ctx, {list[0], list[1]}, 12, QStringLiteral("النخيل"));
    ASSERT_TRUE(paid.saved()) << paid.message.toStdString();
    EXPECT_TRUE(paid.numbers.open);
    EXPECT_EQ(paid.numbers.creditSum, a("140"));
    EXPECT_EQ(paid.numbers.amountSum, a("143"));
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, extstatus, usn, amount FROM `%1` ORDER BY sn").arg(ctx.tempurProforma)),
              (QStringList{QStringLiteral("%1|0|501|90.0000").arg(first),
                           QStringLiteral("%1|0|502|50.0000").arg(second)}));

    // A refund awaiting approval is not owed yet, whatever else is chosen;
    // so is a row settled since it was listed, or one with nothing left.
    const struct {
        const char* change;
        int row;
        const char* message;
    } refusals[] = {
        {"", 2, "لا يمكن سداد اي تذكرة غير معتمدة في كشف حساب الزبون"},
        {"UPDATE agentmove SET applyx = 1 WHERE usn = 502", 1, "لا يمكن اختيار خدمة سبق تسويتها"},
        {"UPDATE agentmove SET applyx = 0, Debit = 5 WHERE usn = 502", 1,
         "لا يمكن اختيار خدمة قيمتها المدينة لا تساوي صفر"},
        {"UPDATE agentmove SET Debit = 0, extracomm = -50 WHERE usn = 502", 1, "لا يمكن اختيار خدمة قيمتها صفر"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.message);
        if (*c.change)
            exec(QString::fromLatin1(c.change));
        const core::Outcome<RefundPayment> r = prepareRefundPayment(ctx, {list[0], list[c.row]}, 12, {});
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(prepareRefundPayment(ctx, {}, 12, {}).message, QStringLiteral("لم يتم اخيار أي تذكرة لفوترتها"));
}

// The settled mark and the settlement number typed over: a repair that
// makes a row's two marks agree again is written with an audit row of the
// old and new values; a mark typed away from a settlement is refused naming
// it (the refund would be offered for payment again), and nothing changes.
TEST_F(RefundAccountTest, SettlementEditsLeaveAnAuditRowWithTheOldAndNewValues)
{
    // Two refunds, each settled with a sale of its value, each with one of
    // its marks lost: the first its number, the second its flag.
    const qint64 sn = refund(501, "1000000001", "90", 0, 12, "-90");
    const qint64 second = refund(502, "1000000002", "50", 0, 12, "-50");
    exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '' WHERE sn = %1").arg(sn));
    exec(QStringLiteral("UPDATE agentmove SET applyx = 0, compromise = '45' WHERE sn = %1").arg(second));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Docno, Debit, xdebit, amount, Status, srvcode, xcurr, "
                        "applyx, compromise) VALUES (12, '2025-03-09', 'S44', 90, 90, 90, 'NW', 1, 'LYD', 1, '44'), "
                        "(12, '2025-03-09', 'S45', 50, 50, 50, 'NW', 1, 'LYD', 1, '45')"));
    const auto saved = [](const core::Outcome<>& o) {
        EXPECT_TRUE(o.saved()) << o.message.toStdString();
        return o.saved();
    };
    ASSERT_TRUE(saved(editRefundAccountRow(ctx, sn, RefundAccountColumn::Remarks, QStringLiteral("صك 5521"))));
    ASSERT_TRUE(saved(editRefundAccountRow(ctx, sn, RefundAccountColumn::Settlement, QStringLiteral("44"))));
    ASSERT_TRUE(saved(editRefundAccountRow(ctx, sn, RefundAccountColumn::Settlement, QStringLiteral("44"))));
    ASSERT_TRUE(saved(editRefundAccountRow(ctx, second, RefundAccountColumn::Settled, QStringLiteral("true"))));
    EXPECT_TRUE(editRefundAccountRow(ctx, sn, RefundAccountColumn::Settled, QStringLiteral("x")).refused());
    const core::Outcome<> away = editRefundAccountRow(ctx, sn, RefundAccountColumn::Settled, QStringLiteral("false"));
    ASSERT_TRUE(away.refused());
    EXPECT_TRUE(away.message.contains(QStringLiteral("44"))) << away.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT IFNULL(Remarks, ''), applyx, compromise FROM agentmove WHERE Status = 'RF' "
                                  "ORDER BY sn")),
              (QStringList{QStringLiteral("صك 5521|1|44"), QStringLiteral("|1|45")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn")),
              (QStringList{QStringLiteral("تعديل Remarks|148-1000000001||صك 5521|%1").arg(sn),
                           QStringLiteral("تعديل compromise|148-1000000001||44|%1").arg(sn),
                           QStringLiteral("تعديل applyx|148-1000000002|0|1|%1").arg(second)}));
}

TEST_F(RefundAccountTest, CtrlDeleteCancelsOnlyAnUnsettledRefundsServiceForASeniorOperator)
{
    const qint64 open = refund(501, "1000000001", "90");
    const qint64 settled = refund(502, "1000000002", "50");
    exec(QStringLiteral("UPDATE agentmove SET applyx = 1 WHERE usn = 502"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, Docno, Debit, Status, srvcode, usn) VALUES "
                         "(12, '2025-03-10', '1000000009', 30, 'NW', 1, 509)"));
    const qint64 sale = rows(QStringLiteral("SELECT sn FROM agentmove WHERE usn = 509")).value(0).toLongLong();

    ctx.operatorLevel = 0;
    core::Outcome<> r = cancelRefundRow(ctx, open);
    EXPECT_TRUE(r.refused());
    EXPECT_TRUE(r.message.isEmpty());
    ctx.operatorLevel = 2;
    EXPECT_EQ(cancelRefundRow(ctx, open).message, QStringLiteral("لاتوجد لديك صلاحية"));
    ctx.operatorLevel = 3;
    for (qint64 sn : {settled, sale})
        EXPECT_EQ(cancelRefundRow(ctx, sn).message, QStringLiteral("لا يمكن حذف الا ترجيع غير مسوى"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove")), QStringList{QStringLiteral("3")});

    r = cancelRefundRow(ctx, open);
    ASSERT_TRUE(r.asking());
    EXPECT_TRUE(r.answer(false).refused());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM foreigntrans WHERE sn = 501")), QStringList{QStringLiteral("1")});
    r = r.answer(true);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM foreigntrans WHERE sn = 501")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE usn = 501")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM agentmove ORDER BY usn")),
              (QStringList{QStringLiteral("502"), QStringLiteral("509")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, usn FROM traceop")),
              QStringList{QStringLiteral("حذف خدمة 1000000001|501")});
}

TEST_F(RefundAccountTest, AMovedRefundTakesTheNewAccountAndKeepsItsAmountsWhenMovedAgain)
{
    refund(501, "1234567890", "100");
    refund(502, "12345678901", "60");
    const std::optional<FoundRefund> found = findRefund(ctx, QStringLiteral("148"), QStringLiteral("1234567890"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->usn, 501);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const core::Outcome<> r = moveRefund("1234567890", "10");
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.message, QStringLiteral("تم تبديل جهة الترجيع  هذه  بنجاح"));
        EXPECT_EQ(rows(QStringLiteral("SELECT agentid, oldagentid, extracomm, GenAccno, Credit + extracomm, XDate "
                                      "FROM agentmove WHERE usn = 501")),
                  QStringList{QStringLiteral("15|12|-10.0000|113011015|90.0000|2025-03-10")});
        EXPECT_EQ(rows(QStringLiteral("SELECT custid, genaccno, agentname, total, grandtot, dueamount FROM cashier "
                                      "WHERE usn = 501")),
                  QStringList{QStringLiteral("15|113011015|الواحة|-90.0000|-90.0000|-90.0000")});
        // The service row and its journal's customer line go with it; the
        // commission is booked as earned.
        EXPECT_EQ(rows(QStringLiteral("SELECT clientglaccno FROM foreigntrans WHERE sn = 501")),
                  QStringList{QStringLiteral("113011015")});
        EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, madeen, daeen FROM details WHERE seqsn = %1 ORDER BY sn")
                           .arg(vtest::refundSerial(501))),
                  (QStringList{QStringLiteral("113011015|0.0000|90.0000"), QStringLiteral("221001148|100.0000|0.0000"),
                               QStringLiteral("221001148|0.0000|10.0000")}));
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE AccNo = '113011012' AND seqsn = %1")
                           .arg(vtest::refundSerial(501))),
                  QStringList{QStringLiteral("0")});
    }
    // The ticket whose number begins with the one typed stays where it was.
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, extracomm FROM agentmove WHERE usn = 502")),
              QStringList{QStringLiteral("12|0.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT custid, total FROM cashier WHERE usn = 502")),
              QStringList{QStringLiteral("12|-60.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop")),
              (QStringList{QStringLiteral("تبديل جهة ترجيع |1234567890|12|15|0"),
                           QStringLiteral("تبديل جهة ترجيع |1234567890|15|15|0")}));
}

// Two workstations look the same refund up; the first moves it to another
// customer with a commission. The second's form still shows the customer
// it stood on: its move is refused in words, and neither the commission
// the first one charged nor the cashier item that owes the rest is typed
// over (a sale counting the refund at that figure would settle another).
// A form looked up again after the move moves it as it stands.
TEST_F(RefundAccountTest, AMoveFromAFormShowingTheFormerCustomerIsRefused)
{
    refund(501, "1234567890", "100");
    const std::optional<FoundRefund> stale = findRefund(ctx, QStringLiteral("148"), QStringLiteral("1234567890"));
    ASSERT_TRUE(stale);
    ASSERT_EQ(stale->agentId, 12);
    const core::Outcome<> first = moveRefund("1234567890", "10");
    ASSERT_TRUE(first.saved()) << first.message.toStdString();
    const auto state = [] {
        return rows(QStringLiteral("SELECT agentid, extracomm FROM agentmove WHERE usn = 501")) +
               rows(QStringLiteral("SELECT custid, total, dueamount FROM cashier WHERE usn = 501"));
    };
    const QStringList moved = state();
    ASSERT_EQ(moved, (QStringList{QStringLiteral("15|-10.0000"), QStringLiteral("15|-90.0000|-90.0000")}));

    const struct {
        const char* to;
        const char* commission;
    } cases[] = {{"15", "0"}, {"15", "20"}, {"12", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        RefundMoveRequest r;
        r.refund = *stale;
        r.ticketBox = QStringLiteral("1234567890");
        r.customerNo = QStringLiteral("12");
        r.customerName = QStringLiteral("النخيل");
        r.newCustomerNo = QString::fromLatin1(c.to);
        r.newCustomerName = QStringLiteral("x");
        r.commission = a(c.commission);
        const core::Outcome<> asked = reassignRefund(ctx, r);
        ASSERT_TRUE(asked.asking()) << asked.message.toStdString();
        const core::Outcome<> done = asked.answer(true);
        ASSERT_TRUE(done.refused());
        EXPECT_EQ(done.message, QStringLiteral("تم تغيير جهة هذا الترجيع من مستخدم آخر بعد عرضه، وهي الآن الجهة رقم "
                                               "15، لم يتم الحفظ. اعرض التذكرة من جديد ثم أعد التبديل"));
        EXPECT_EQ(state(), moved);
    }

    const core::Outcome<> again = moveRefund("1234567890", "20");
    ASSERT_TRUE(again.saved()) << again.message.toStdString();
    EXPECT_EQ(state(), (QStringList{QStringLiteral("15|-20.0000"), QStringLiteral("15|-80.0000|-80.0000")}));
}

TEST_F(RefundAccountTest, AMoveRefusesASettledRefundAndAFailureMovesNothing)
{
    refund(501, "1234567890", "100");
    auto all = [] {
        return rows(QStringLiteral("SELECT * FROM agentmove")) + rows(QStringLiteral("SELECT * FROM cashier")) +
               rows(QStringLiteral("SELECT * FROM foreigntrans")) + rows(QStringLiteral("SELECT * FROM details"));
    };
    const QStringList before = all();
    for (const char* step : {"cashier", "foreigntrans", "details", "traceop"}) {
        SCOPED_TRACE(step);
        core::ScopedFaultHook hook([step](const QString& s) {
            if (s == QLatin1String(step))
                throw std::runtime_error("broken");
        });
        EXPECT_THROW(moveRefund("1234567890", "10"), std::runtime_error);
        EXPECT_EQ(all(), before);
    }
    exec(QStringLiteral("UPDATE cashier SET invstatus = 1"));
    const core::Outcome<> r = moveRefund("1234567890", "10");
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, QStringLiteral("لا يمكن تبديل جهة ترجيع سبقت تسويته او سداده"));
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid FROM agentmove")), QStringList{QStringLiteral("12")});
}

} // namespace
