// Held cheques: the list of non-cash customer receipts with their ledger
// row's mark; an approval clears the mark on the receipt and every row of
// it (found by its key, whatever their currency) in one transaction, with
// its audit row, after which the customer's statement counts it; a
// withdrawal holds it again; a failure part-way leaves every row held.
#include "cash/core/HeldCheques.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/WorkedReceipt.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using money::Amount;
using money::Rate;
using namespace cash;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

const QDate March15(2024, 3, 15);
const QString Bank = QStringLiteral("112001");
const QString Docno = QStringLiteral("112001-000007");

class HeldChequesTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("hch"));
        ctx.settings.GenAccLevel = 6;
        ctx.settings.GenClientCode = QStringLiteral("113");
        ctx.settings.GenVendorCode = QStringLiteral("211");
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011012')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('112001', 'مصرف الجمهورية', 6, 'USD'), "
                            "('113011012', 'شركة النخيل', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
        db->keepRows();
    }
    void SetUp() override
    {
        ctx.officeId = 1;
        ctx.operatorLevel = 4;
        ctx.rights.IsVantoroAdmin = true;
        ctx.settings.GenOnHold = true;
        vclock::setOverride(QDateTime(March15, QTime(10, 0, 0), QTimeZone::utc()));
        db->reset();
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                            "(6, 1, 'USD', '112001', 4, 'NW')"));
        // A cheque of 250 USD into the bank, for the customer's LYD account:
        // its ledger rows carry LYD, the bank's currency is USD.
        vouchers::NewReceipt n = vtest::workedReceipt(March15);
        n.proposedNo = QStringLiteral("000007");
        n.cashAccount = Bank;
        n.boxCurrency = QStringLiteral("USD");
        n.partyAccount = QStringLiteral("113011012");
        n.amountText = QStringLiteral("250");
        n.amount = a("250");
        n.rate = *Rate::parse(QStringLiteral("4.8"));
        n.equivalent = a("1200");
        n.paymentType = 1;
        n.paymentName = QStringLiteral("صك");
        n.bank = QStringLiteral("مصرف الجمهورية");
        n.chequeNo = QStringLiteral("556677");
        const auto r = vouchers::saveReceipt(ctx, n);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        ASSERT_EQ(r.numbers.docno, Docno);
        // A vendor-ledger row under the same document, as a vendor's cheque leaves one.
        exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, srvstype, Docno, officeid, xcurr, chqflg, seqsn) "
                            "VALUES (5, 4, '%1', 1, 'LYD', 1, %2)").arg(Docno).arg(r.numbers.seqsn));
    }
    void TearDown() override { vclock::clearOverride(); }

    static HeldSelection march(HeldShown shown = HeldShown::All)
    {
        HeldSelection s;
        s.from = QDate(2024, 3, 1);
        s.to = QDate(2024, 3, 31);
        s.shown = shown;
        return s;
    }
    // The mark of the voucher's rows in the four tables, in order.
    static QStringList marks()
    {
        return rows(QStringLiteral(
            "SELECT (SELECT GROUP_CONCAT(DISTINCT chqflg) FROM agentmove WHERE Docno = '%1'), "
            "(SELECT GROUP_CONCAT(DISTINCT chqflg) FROM vendorstatment WHERE Docno = '%1'), "
            "(SELECT GROUP_CONCAT(DISTINCT chqflg) FROM details WHERE docno = '%1'), "
            "(SELECT GROUP_CONCAT(DISTINCT chqflg) FROM receipt WHERE receiptno = 7 AND fracc = '112001')").arg(Docno));
    }
    // What the customer's statement counts of the receipt (it leaves held rows out).
    static QStringList counted()
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE agentid = 12 AND Docno = '%1' AND "
                                   "RFstatus <> 1 AND chqflg = 0").arg(Docno));
    }
    static core::Outcome<> answered(core::Outcome<> r, bool yes = true)
    {
        while (r.asking())
            r = r.answer(yes);
        return r;
    }
};

TEST_F(HeldChequesTest, ApprovingClearsEveryRowAndWithdrawingHoldsThemAgain)
{
    const QVector<HeldCheque> held = listHeldCheques(ctx, march(HeldShown::Held));
    ASSERT_EQ(held.size(), 1);
    EXPECT_TRUE(held.first().held);
    EXPECT_EQ(held.first().docno(), Docno);
    EXPECT_EQ(marks(), QStringList{QStringLiteral("1|1|1|1")});
    EXPECT_EQ(counted(), QStringList{QStringLiteral("0")});

    // No: nothing changes.
    EXPECT_EQ(answered(approveCheque(ctx, held.first()), false).reasonAs<HeldRefusal>(), HeldRefusal::Declined);
    EXPECT_EQ(marks(), QStringList{QStringLiteral("1|1|1|1")});

    const auto r = answered(approveCheque(ctx, held.first()));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("تم اعتماد هذه المعاملة بنجاح"));
    EXPECT_EQ(marks(), QStringList{QStringLiteral("0|0|0|0")});
    EXPECT_EQ(counted(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Details, More1, More2 FROM traceop WHERE Operation = 'اعتماد صكوك'")),
              QStringList{Docno + QStringLiteral("|USD|1")});
    EXPECT_TRUE(listHeldCheques(ctx, march(HeldShown::Held)).isEmpty());
    const QVector<HeldCheque> approved = listHeldCheques(ctx, march(HeldShown::Approved));
    ASSERT_EQ(approved.size(), 1);
    EXPECT_EQ(approveCheque(ctx, approved.first()).message, QStringLiteral("هذه المعاملة معتمدة سابقاً"));

    const auto w = answered(withdrawApproval(ctx, approved.first()));
    ASSERT_TRUE(w.saved()) << w.message.toStdString();
    EXPECT_EQ(marks(), QStringList{QStringLiteral("1|1|1|1")});
    EXPECT_EQ(counted(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Details, More1, More2 FROM traceop WHERE Operation = 'الغاء اعتماد'")),
              QStringList{QStringLiteral("المعاملات المصرفية|") + Docno + QStringLiteral("|USD")});
    EXPECT_EQ(withdrawApproval(ctx, held.first()).message, QStringLiteral("هذه المعاملة غير معتمدة اصلاً"));
}

TEST_F(HeldChequesTest, AFailureBeforeTheLastUpdateLeavesEveryRowHeld)
{
    const QVector<HeldCheque> held = listHeldCheques(ctx, march());
    ASSERT_EQ(held.size(), 1);
    {
        core::ScopedFaultHook hook([](const QString& step) {
            if (step == QLatin1String("receipt"))
                throw vdb::DbError(2013, QStringLiteral("HY000"), QStringLiteral("broken"));
        });
        EXPECT_THROW(answered(approveCheque(ctx, held.first())), vdb::DbError);
    }
    EXPECT_EQ(marks(), QStringList{QStringLiteral("1|1|1|1")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation = 'اعتماد صكوك'")),
              QStringList{QStringLiteral("0")});
}

TEST_F(HeldChequesTest, CashReceiptsAndReceiptsWithoutTheirLedgerRowAreNotListed)
{
    exec(QStringLiteral("UPDATE receipt SET PType = 0 WHERE receiptno = 7"));
    EXPECT_TRUE(listHeldCheques(ctx, march()).isEmpty());
    exec(QStringLiteral("UPDATE receipt SET PType = 1 WHERE receiptno = 7"));
    exec(QStringLiteral("DELETE FROM agentmove WHERE Docno = '%1'").arg(Docno));
    EXPECT_TRUE(listHeldCheques(ctx, march()).isEmpty());
}

// A clerk (below level 3) finds no cheque of a bank he may not view, with
// every bank asked for or with that bank typed; from level 3 he finds it.
TEST_F(HeldChequesTest, AClerkFindsNoChequeOfABankHeMayNotView)
{
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '112001', 0, 1, 1), ('0002', '112001', 1, 1, 1)"));
    HeldSelection typed = march();
    typed.box = Bank;
    const QVector<HeldCheque> shown = listHeldCheques(ctx, march());
    ASSERT_EQ(shown.size(), 1);
    ctx.operatorLevel = 2;
    EXPECT_TRUE(listHeldCheques(ctx, march()).isEmpty());
    EXPECT_TRUE(listHeldCheques(ctx, typed).isEmpty());
    // Nor does he approve it, or withdraw its approval, from a list shown
    // before.
    const QStringList before = marks();
    for (const core::Outcome<>& r : {approveCheque(ctx, shown.first()), withdrawApproval(ctx, shown.first())}) {
        EXPECT_EQ(r.reasonAs<HeldRefusal>(), HeldRefusal::NoRight);
        EXPECT_EQ(r.message, QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"));
    }
    EXPECT_EQ(marks(), before);
    exec(QStringLiteral("UPDATE casarights SET xview = 1 WHERE userid = '0001'"));
    EXPECT_EQ(listHeldCheques(ctx, march()).size(), 1);
    exec(QStringLiteral("UPDATE casarights SET xview = 0 WHERE userid = '0001'"));
    ctx.operatorLevel = 3;
    EXPECT_EQ(listHeldCheques(ctx, typed).size(), 1);
}

} // namespace
