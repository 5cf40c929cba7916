// The void of a saved payment without a window: every row of the voucher
// zeroed in place by its key (a receipt's lines under the same entry number
// untouched), a custody payment's movement zeroed so that the custody holds
// nothing it never received, the refusals decided on the rows as stored
// inside the transaction, and a void with no voucher loaded refused.
#include "vouchers/core/PaymentChange.h"

#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

using namespace vouchers;

namespace {

class PaymentChangeTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pch"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011012')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('113011012', 'شركة النخيل', 6), ('115011001', 'عهدة سالم', 6)"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا')"));
    }
    void SetUp() override
    {
        clear({"paidout", "details", "agentmove", "invmovement", "vendorstatment", "pettydetails", "traceop",
               "casarights"});
    }

    // Payment 9 of box 110101, 200 LYD, entry 45/03/2024, serial 77: to
    // customer 12 (cvstatus 0) or to the custody account 115011001 (2).
    static void payment(int cvstatus)
    {
        const bool customer = cvstatus == 0;
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xdate, docno, name, description, "
                            "xmoney, PType, toacc, glaccno, usersign, cvstatus, xrate, amount, toxcurr, seqsn) VALUES "
                            "(9, 1, 'LYD', '110101', '2024-03-05', '0', 'علي', 'عهدة', 200, 0, '%1', '%2', 'AH', %3, 1, "
                            "200, 'LYD', 77)")
                 .arg(customer ? QStringLiteral("12") : QStringLiteral("115011001"),
                      customer ? QStringLiteral("113011012") : QStringLiteral("115011001"))
                 .arg(cvstatus));
        exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, AccNo, madeen, daeen, docno, srvcode, seqsn, "
                            "costcenter, description) VALUES "
                            "(45, '03', '2024', '%1', 200, 0, '110101-000009', 5, 77, 1, 'عهدة'), "
                            "(45, '03', '2024', '110101', 0, 200, '110101-000009', 5, 77, 1, 'عهدة'), "
                            "(45, '03', '2024', '110101', 50, 0, '110101-000003', 4, 12, 1, 'ايصال قبض')")
                 .arg(customer ? QStringLiteral("113011012") : QStringLiteral("115011001")));
        if (customer) {
            exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Debit, Credit, srvcode, xcurr, "
                                "GenOfficeID, Status, seqsn) VALUES (12, '113011012', '110101-000009', 200, 0, 5, "
                                "'LYD', 1, 'NW', 77)"));
            exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, seqsn) VALUES "
                                "('12', '110101-000009', 200, 0, 2, 77), ('12', '110101-000009', 80, 0, 1, 5)"));
        } else {
            exec(QStringLiteral("INSERT INTO pettydetails (pid, pcredit, balance, docno, Frmacc, toacc, seqsn) VALUES "
                                "('110101-000009', 200, 200, '110101-000009', '115011001', '110101', 77)"));
        }
    }
    static LoadedPayment load()
    {
        const auto r = loadPayment(ctx, PaymentKey{1, QStringLiteral("LYD"), QStringLiteral("110101"), 9});
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
    static core::Outcome<> voidIt(const LoadedPayment& l, bool yes = true)
    {
        core::Outcome<> r = voidPayment(ctx, l, l.shown);
        while (r.asking())
            r = r.answer(yes);
        return r;
    }
    static QStringList everything()
    {
        QStringList all;
        for (const char* t : {"paidout", "details", "agentmove", "invmovement", "pettydetails", "traceop"})
            all << rows(QStringLiteral("SELECT * FROM %1 ORDER BY sn").arg(QLatin1String(t)));
        return all;
    }
};

TEST_F(PaymentChangeTest, AVoidZeroesTheVouchersOwnRowsOnly)
{
    payment(0);
    const LoadedPayment l = load();
    EXPECT_EQ(l.shown.entryNo, "45");
    EXPECT_EQ(l.shown.partyCode, "12");
    const auto r = voidIt(l);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.message, paymentVoidedMessage());
    EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, amount, xstatus FROM paidout")), QStringList{"0.0000|0.0000|VO"});
    EXPECT_EQ(rows(QStringLiteral("SELECT docno, madeen, daeen, description FROM details ORDER BY sn")),
              (QStringList{"110101-000009|0.0000|0.0000|قيد ايصال دفع ملغي رقم  000009",
                           "110101-000009|0.0000|0.0000|قيد ايصال دفع ملغي رقم  000009",
                           "110101-000003|50.0000|0.0000|ايصال قبض"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Remarks, Status FROM agentmove")), QStringList{"0.0000|VOID|VO"});
    EXPECT_EQ(rows(QStringLiteral("SELECT optype, Debit, description FROM invmovement ORDER BY sn")),
              (QStringList{"2|0.0000|VOID", "1|80.0000|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop")),
              QStringList{"حذف ايصال دفع|000009||0|77"});
}

TEST_F(PaymentChangeTest, ACustodyPaymentVoidedLeavesTheCustodyHoldingNothingOfIt)
{
    payment(2);
    const LoadedPayment l = load();
    ASSERT_TRUE(voidIt(l).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT pcredit, balance FROM pettydetails")), QStringList{"0.0000|0.0000"});
}

TEST_F(PaymentChangeTest, RefusedOnTheRowsAsStoredAndWithNothingLoaded)
{
    payment(0);
    const LoadedPayment l = load();
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 1"));
    const QStringList before = everything();
    const auto r = voidIt(l);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, "هذا الايصال مقفل لايمكن الغاءه");
    EXPECT_EQ(everything(), before);
    // Locked between the question and the answer.
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 0"));
    auto asked = voidPayment(ctx, l, l.shown);
    ASSERT_TRUE(asked.asking());
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 1"));
    EXPECT_TRUE(asked.answer(true).refused());
    EXPECT_EQ(everything(), before);
    // Nothing loaded.
    EXPECT_TRUE(voidPayment(ctx, LoadedPayment{}, PaymentBoxes{}).refused());
    // A failure part-way leaves every row as it was.
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 0"));
    const QStringList open = everything();
    core::ScopedFaultHook hook([](const QString& s) {
        if (s == QLatin1String("invmovement"))
            throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected"));
    });
    EXPECT_THROW(voidIt(l), vdb::DbError);
    EXPECT_EQ(everything(), open);
}

} // namespace
