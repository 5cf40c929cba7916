// Receipts without a ledger account: listed when it is NULL or empty; one
// removed is voided as the receipt modification voids it (its journal lines
// and ledger row zeroed, the receipt "VO", the audit row), its party told
// by its ledger row; one whose ledger row is missing is refused untouched.
#include "cash/core/ConflictReceipts.h"

#include "platform/clock/Clock.h"
#include "support/CoreContext.h"
#include "support/WorkedReceipt.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using money::Amount;
using money::Rate;
using namespace cash;

namespace {

// The clock override, the saved receipts and their dates share this one day, so the results don't
// depend on when the tests run.
const QDate March15(2024, 3, 15);

class ConflictReceiptsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("cfr"));
        ctx.settings.GenAccLevel = 6;
        ctx.settings.GenClientCode = QStringLiteral("113");
        ctx.settings.GenVendorCode = QStringLiteral("211");
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011012')"));
        // The party account starts with the client code 113 set above and equals the agency's
        // GenAccNo, which ties a receipt on it to that agency. Both accounts sit at level 6, the
        // same as GenAccLevel.
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('110101', 'الخزينة الرئيسية', 6, 'LYD'), "
                            "('113011012', 'شركة النخيل', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا')"));
        db->keepRows();
    }
    void SetUp() override
    {
        // The context is shared by the whole suite, and the clerk test leaves operatorLevel at 3,
        // so the operator is set again before each test.
        ctx.officeId = 1;
        ctx.operatorLevel = 4;
        ctx.rights.IsVantoroAdmin = true;
        vclock::setOverride(QDateTime(March15, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        // Saved in this order on a reset database, the three become receipts 1, 2 and 3, with
        // documents from 110101-000001 on and 600 credited to the party in total.
        for (const char* amount : {"100", "200", "300"}) {
            vouchers::NewReceipt n = vtest::workedReceipt(March15);
            n.cashAccount = QStringLiteral("110101");
            n.partyAccount = QStringLiteral("113011012");
            n.amountText = QString::fromLatin1(amount);
            n.amount = n.equivalent = *Amount::parse(n.amountText, 3);
            const auto r = vouchers::saveReceipt(ctx, n);
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
        }
        // The accounts are blanked only after a normal save, so the journal lines and ledger rows
        // exist as for a sound receipt. Receipt 3 keeps its account and must stay out of the list.
        exec(QStringLiteral("UPDATE receipt SET glaccno = NULL WHERE receiptno = 1"));
        exec(QStringLiteral("UPDATE receipt SET glaccno = '' WHERE receiptno = 2"));
    }
    void TearDown() override { vclock::clearOverride(); }
};

TEST_F(ConflictReceiptsTest, ListsEmptyAccountsAndVoidsOneWithAllItsRows)
{
    const ConflictList list = listConflictReceipts(ctx);
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.rows[0].receiptNo, 1);
    EXPECT_EQ(list.rows[1].receiptNo, 2);
    EXPECT_EQ(list.columns.first(), QStringLiteral("sn"));
    // Values are matched to columns by position, so the two lengths have to agree.
    EXPECT_EQ(list.rows[0].values.size(), list.columns.size());

    core::Outcome<> r = removeConflictReceipt(ctx, list.rows[0]);
    ASSERT_TRUE(r.asking()) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("هل أنت متأكد من إجراء عملية الغاء الايصال"));
    // An answer may bring a further question, so each is accepted until the outcome is final.
    while (r.asking())
        r = r.answer(true);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT xstatus, xmoney FROM receipt WHERE receiptno = 1")),
              QStringList{QStringLiteral("VO|0.0000")});
    // A count of 2 shows that voiding keeps both journal lines and zeroes them instead of deleting
    // them.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(madeen), SUM(daeen) FROM details WHERE docno = '110101-000001'")),
              QStringList{QStringLiteral("2|0.0000|0.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Credit, amount FROM agentmove WHERE Docno = '110101-000001'")),
              QStringList{QStringLiteral("0.0000|0.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(madeen) - SUM(daeen) FROM details")), QStringList{QStringLiteral("0.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation = 'الغاء ايصال قبض'")),
              QStringList{QStringLiteral("1")});
    // The other receipts keep their rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT SUM(Credit) FROM agentmove")), QStringList{QStringLiteral("500.0000")});
}

TEST_F(ConflictReceiptsTest, AReceiptWithoutItsLedgerRowIsRefusedUntouched)
{
    exec(QStringLiteral("DELETE FROM agentmove WHERE Docno = '110101-000002'"));
    const ConflictList list = listConflictReceipts(ctx);
    // Receipt 2 is still listed: the list goes by the receipt's blank account, and the missing
    // ledger row matters only on removal.
    ASSERT_EQ(list.rows.size(), 2);
    // Full rows in sn order, so a change to any column of either table would show.
    const QStringList before = rows(QStringLiteral("SELECT * FROM receipt ORDER BY sn")) +
                               rows(QStringLiteral("SELECT * FROM details ORDER BY sn"));
    const core::Outcome<> r = removeConflictReceipt(ctx, list.rows[1]);
    // The refusal comes before the confirmation question, so the operator is not asked about a
    // removal that cannot be done.
    EXPECT_FALSE(r.asking());
    EXPECT_EQ(r.reasonAs<ConflictRefusal>(), ConflictRefusal::NoLedgerRow);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM receipt ORDER BY sn")) + rows(QStringLiteral("SELECT * FROM details ORDER BY sn")),
              before);
}

} // namespace

namespace {

// A clerk (below level 3) sees the receipts of the boxes he holds the view
// right on only; from level 3 every box's.
TEST_F(ConflictReceiptsTest, AClerkSeesOnlyTheReceiptsOfBoxesHeMayView)
{
    exec(QStringLiteral("UPDATE receipt SET fracc = '110102' WHERE receiptno = 2"));
    // Operator 0001 may receive and pay at 110101 but not view it, and 0002 may view it. Receipt 1
    // would appear if another right, or another operator's view right, were counted.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 0, 1, 1), ('0001', '110102', 1, 0, 0), ('0002', '110101', 1, 1, 1)"));
    // Reads the list anew on each call, so it follows the rights and level changed between the
    // checks.
    const auto boxes = [] {
        QStringList out;
        for (const ConflictReceipt& r : listConflictReceipts(ctx).rows)
            out << r.box + QLatin1Char('-') + QString::number(r.receiptNo);
        return out;
    };
    // IsVantoroAdmin is still true from SetUp, yet the list is narrowed: the level decides here.
    ctx.operatorLevel = 2;
    EXPECT_EQ(boxes(), QStringList{"110102-2"});
    exec(QStringLiteral("UPDATE casarights SET xview = 1 WHERE userid = '0001'"));
    EXPECT_EQ(boxes(), (QStringList{"110101-1", "110102-2"}));
    // With both view rights withdrawn, the two receipts listed next can come only from level 3.
    exec(QStringLiteral("UPDATE casarights SET xview = 0 WHERE userid = '0001'"));
    ctx.operatorLevel = 3;
    EXPECT_EQ(boxes(), (QStringList{"110101-1", "110102-2"}));
}

} // namespace
