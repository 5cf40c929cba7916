// Refunds paid on account by an earlier release, as that release wrote them
// (its road, before such payments took a voucher: the customer's payment
// row and a row on the box's number, both of kind 23, under a bare returns
// number, no voucher in the box's list), brought by the update (the company
// scripts run again) to what the road writes now: a payment voucher of the
// box that the payments' void undoes as a new one's, the books sound. A
// payment whose rows do not tell one story is named and left as it stands.
#include "invoicing/core/PaidRefund.h"
#include "platform/clock/Clock.h"
#include "shell/core/RowWriters.h"
#include "support/BookInvariants.h"
#include "support/CoreContext.h"
#include "support/DemoBooks.h"
#include "vouchers/core/PaymentChange.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <string>
#include <tuple>

using money::Amount;
using money::Rate;
using namespace invoicing;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

class OldPaidRefundsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("oprf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '1201012')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('1201012', 'شركة النخيل', 6)"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempurchproforma01 LIKE tempurchproforma"));
        db->keepRows();
    }
    // Customer 12's refunds of 90 and 50 (services 401, 402) approved in
    // his ledger, with their cashier items.
    void SetUp() override
    {
        ctx.places = 3;
        ctx.tempurProforma = QStringLiteral("tempurchproforma01");
        vclock::setOverride(QDateTime(QDate(2025, 3, 10), QTime(10, 0), QTimeZone::utc()));
        db->reset();
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, Docno, Credit, xcredit, xcurr, xrate, Status, "
                            "srvcode, usn) VALUES (71, 12, '1201012', '1111111111', 90, 90, 'LYD', 1, 'RF', 1, 401), "
                            "(72, 12, '1201012', '2222222222', 50, 50, 'LYD', 1, 'RF', 1, 402)"));
        exec(QStringLiteral("INSERT INTO cashier (sn, usn, docno, airlineid, status, custid, total, amount) VALUES "
                            "(5, 401, '1111111111', 148, 2, 12, -90, -90), (6, 402, '2222222222', 148, 2, 12, -50, -50)"));
    }
    void TearDown() override { vclock::clearOverride(); }

    static void chooseBoth()
    {
        for (const auto& [sn, docno, amount, usn] :
             {std::tuple{71, "1111111111", "90", 401}, std::tuple{72, "2222222222", "50", 402}})
            core::AddTempurProforma(ctx, QDateTime(QDate(2025, 3, 9), QTime(9, 0)), 1, 0, 12,
                                    QStringLiteral("شركة النخيل"), QString::fromLatin1(docno), a(amount),
                                    QStringLiteral("AH"), QStringLiteral("ترجيع تذكرة"), QStringLiteral("سالم علي"),
                                    QString::fromLatin1(docno), 0, QStringLiteral("LYD"), Rate::one(), a(amount), sn,
                                    QStringLiteral("148"), QString::number(usn));
    }
    static SavedPaidRefund payOnAccount(const QString& number = QStringLiteral("000001"))
    {
        PaidRefund r;
        r.road = SettlementRoad::OnAccount;
        r.proposedNo = number;
        r.cashAccount = QStringLiteral("110101");
        r.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        r.partyId = 12;
        r.partyName = QStringLiteral("شركة النخيل");
        r.partyAccount = QStringLiteral("1201012");
        r.payee = QStringLiteral("سالم علي");
        r.amountText = QStringLiteral("140.000");
        r.amount = r.toBePaid = a("140");
        r.paymentType = 0;
        r.paymentName = QStringLiteral("نقدا");
        r.statement = QStringLiteral("سداد قيمة تذكرة");
        r.currency = QStringLiteral("LYD");
        r.rate = Rate::one();
        chooseBoth();
        const PaidRefundResult res = savePaidRefund(ctx, r);
        EXPECT_TRUE(res.saved()) << res.message.toStdString();
        return res.numbers;
    }

    // The payment `p` just saved, rewritten as the earlier road wrote it
    // under its returns number 7: no voucher (and the box's numbering never
    // stepped), the customer's row of kind 23 under the bare number, the
    // box's row beside it (credit, same number, serial and settlement), the
    // journal lines and the payment's line by invoices under the bare
    // number, the items' receipt number its six digits; `serialStamped`
    // false: a release that did not stamp the items with the serial.
    static void asTheEarlierRoadWroteIt(const SavedPaidRefund& p, bool serialStamped)
    {
        const QString s = QString::number(p.seqsn);
        exec(QStringLiteral("DELETE FROM paidout"));
        exec(QStringLiteral("DELETE FROM numbercounter WHERE seq = 'Paidout'"));
        exec(QStringLiteral("UPDATE agentmove SET srvcode = 23, Docno = '7', Status = '0' WHERE seqsn = %1").arg(s));
        exec(QStringLiteral(
                 "INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Debit, Credit, xdebit, xcredit, Remarks, OpID, "
                 "GenCompID, GenOfficeID, Status, paxname, srvcode, xcurr, amount, xrate, seqsn, applyx, compromise) "
                 "SELECT 110101, '110101', XDate, Docno, 0, Debit, 0, xdebit, Remarks, OpID, GenCompID, GenOfficeID, "
                 "Status, paxname, 23, xcurr, amount, xrate, seqsn, applyx, compromise FROM agentmove WHERE seqsn = %1")
                 .arg(s));
        exec(QStringLiteral("UPDATE details SET docno = '110101-7' WHERE seqsn = %1").arg(s));
        exec(QStringLiteral("UPDATE invmovement SET description = 'ايصال دفع 7' WHERE seqsn = %1 AND Debit <> 0").arg(s));
        exec(QStringLiteral("UPDATE cashier SET receiptno = '000007', paidseqsn = %1 WHERE status = 2")
                 .arg(serialStamped ? s : QStringLiteral("0")));
    }

    // What the payment's rows hold, as the road writes them now.
    static QStringList paymentRows()
    {
        return rows("SELECT returnno, docno, name, description, xmoney, amount, PType, fracc, toacc, glaccno, officeid, "
                    "xcurr, toxcurr, xrate, xstatus, cvstatus, status, seqsn, CasaClosed FROM paidout") +
               rows("SELECT agentid, GenAccno, Docno, Debit, Credit, srvcode, applyx, compromise, seqsn, paxname "
                    "FROM agentmove WHERE usn = 0 OR usn IS NULL ORDER BY sn") +
               rows("SELECT AccNo, madeen, daeen, docno, srvcode, seqsn FROM details ORDER BY sn") +
               rows("SELECT Docno, Debit, Credit, description, seqsn FROM invmovement ORDER BY sn") +
               rows("SELECT sn, invstatus, paid, receiptno, paidseqsn FROM cashier ORDER BY sn") +
               rows("SELECT sn, applyx, compromise FROM agentmove WHERE usn > 0 ORDER BY sn");
    }
    static std::string brokenRules() { return vtest::brokenReport(vtest::checkBooks(ctx)).toStdString(); }
    static void theUpdate() { vtest::loadSchema(db->name(), QStringLiteral("company")); }
};

// The earlier road's payment breaks four rules of the books; the update
// makes it the voucher the road writes now, row for row but the box's row
// (zeroed, released, marked "VOID" and kept), names it with what it became,
// and a second run changes nothing. Its void then owes the refunds again,
// and they are paid once more, as for a payment saved today.
TEST_F(OldPaidRefundsTest, TheUpdateMakesAnEarlierPaymentOnAccountAVoucherItsVoidUndoes)
{
    for (bool serialStamped : {true, false}) {
        SCOPED_TRACE(serialStamped ? "items stamped with the serial" : "items stamped before serials");
        SetUp();
        const SavedPaidRefund p = payOnAccount();
        const QStringList now = paymentRows();
        ASSERT_EQ(brokenRules(), "");
        asTheEarlierRoadWroteIt(p, serialStamped);
        const QString broken = QString::fromStdString(brokenRules());
        for (const char* rule : {"journal and customer ledger agree per document",
                                 "every customer settlement nets to zero in each currency",
                                 "every customer settlement stays within one customer",
                                 "each customer's statement by invoices equals his customer ledger"})
            EXPECT_TRUE(broken.contains(QLatin1String(rule))) << rule << '\n' << broken.toStdString();

        theUpdate();
        EXPECT_EQ(brokenRules(), "");
        QStringList expected = now;
        // The box's row stays, zeroed and out of the settlement.
        qsizetype party = 0;
        while (party < expected.size() && !expected[party].startsWith(QLatin1String("12|1201012|110101-000001|")))
            ++party;
        ASSERT_LT(party, expected.size());
        expected.insert(party + 1,
                        QStringLiteral("110101|110101|7|0.0000|0.0000|23|0||%1|ترجيع تذاكر الفاتورة 000001")
                            .arg(p.seqsn));
        EXPECT_EQ(paymentRows(), expected);
        EXPECT_EQ(rows("SELECT seqsn, agentid, olddocno, localvalue, fracc, returnno, boxcredit, boxcompromise, reason "
                       "FROM oldpaidrefunds"),
                  QStringList{QStringLiteral("%1|12|110101-7|140.0000|110101|1|140.0000|000001|NULL").arg(p.seqsn)});
        theUpdate();
        EXPECT_EQ(paymentRows(), expected);

        const auto loaded = vouchers::loadPayment(ctx, {ctx.officeId, QStringLiteral("LYD"), QStringLiteral("110101"), 1});
        ASSERT_TRUE(loaded.saved()) << loaded.message.toStdString();
        EXPECT_EQ(vtest::answered(vouchers::voidPayment(ctx, loaded.numbers, loaded.numbers.shown)), QString());
        EXPECT_EQ(rows("SELECT sn, applyx, compromise FROM agentmove WHERE usn > 0 ORDER BY sn"),
                  (QStringList{"71|0|0", "72|0|0"}));
        EXPECT_EQ(rows("SELECT sn, invstatus, paid, TRIM(IFNULL(receiptno, '')), paidseqsn FROM cashier ORDER BY sn"),
                  (QStringList{"5|0|0.0000||0", "6|0|0.0000||0"}));
        EXPECT_EQ(brokenRules(), "");
        const SavedPaidRefund again = payOnAccount(QStringLiteral("000002"));
        EXPECT_EQ(again.voucherNo, 2);
        EXPECT_EQ(brokenRules(), "");
    }
}

// A payment whose rows no longer tell one story (its box's row typed over
// to another amount, its journal line moved to another account, one row on
// a claim, another voucher under its serial) is not guessed at: the update
// leaves every row of it as it stands and names it, with why, in the
// record of the earlier payments. Mended by hand, the next update brings it
// over.
TEST_F(OldPaidRefundsTest, APaymentWhoseRowsDoNotAgreeIsNamedAndLeftAsItStands)
{
    struct Case {
        const char* name;
        const char* change;  // `%1`: the payment's serial
        const char* reason;
        const char* mend;
    };
    const Case cases[] = {
        {"the box's row typed over", "UPDATE agentmove SET Credit = 100 WHERE agentid = 110101",
         "حركة الخزينة لا تطابق حركة العميل في الرقم او المبلغ او العملة",
         "UPDATE agentmove SET Credit = 140 WHERE agentid = 110101"},
        {"a journal line moved", "UPDATE details SET AccNo = '110102' WHERE AccNo = '110101'",
         "قيد اليومية لا يطابق حركة العميل وحركة الخزينة",
         "UPDATE details SET AccNo = '110101' WHERE AccNo = '110102'"},
        {"on a claim", "UPDATE agentmove SET requested = 1 WHERE srvcode = 23 AND agentid = 12",
         "الحركة داخلة في مطالبة", "UPDATE agentmove SET requested = 0 WHERE srvcode = 23 AND agentid = 12"},
        {"a voucher under its serial", "INSERT INTO paidout (returnno, officeid, xcurr, fracc, seqsn) VALUES (5, 9, 'LYD', '110199', %1)",
         "يوجد ايصال دفع بنفس رقم العملية", "DELETE FROM paidout WHERE seqsn = %1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const SavedPaidRefund p = payOnAccount();
        asTheEarlierRoadWroteIt(p, true);
        const auto withSerial = [&p](const char* sql) {
            const QString text = QString::fromUtf8(sql);
            return text.contains(QLatin1String("%1")) ? text.arg(p.seqsn) : text;
        };
        exec(withSerial(c.change));
        const QStringList before = paymentRows();
        theUpdate();
        EXPECT_EQ(paymentRows(), before);
        EXPECT_EQ(rows("SELECT seqsn, olddocno, returnno, reason FROM oldpaidrefunds"),
                  QStringList{QStringLiteral("%1|110101-7|NULL|%2").arg(p.seqsn).arg(QString::fromUtf8(c.reason))});

        exec(withSerial(c.mend));
        theUpdate();
        EXPECT_EQ(rows("SELECT returnno, reason FROM oldpaidrefunds"), QStringList{"1|NULL"});
        EXPECT_EQ(brokenRules(), "");
    }
}

} // namespace
