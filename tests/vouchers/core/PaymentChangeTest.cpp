// A saved payment changed without a window. The void: every row of the
// voucher zeroed in place by its key (a receipt's lines under the same entry
// number untouched), a custody payment's movement zeroed so that the custody
// holds nothing it never received, the refusals decided on the rows as
// stored inside the transaction, and a void with no voucher loaded refused.
// The modification: under its own number with its serial and entry (only
// its own journal lines rewritten, the audit rows of the request and of each
// changed box), under a new number for a new box, a custody rewritten
// instead of handed out again, and the refusals decided inside its one
// transaction. Two changes of one custody's payments at once.
#include "vouchers/core/PaymentChange.h"

#include "platform/clock/Clock.h"
#include "shell/core/FaultHook.h"
#include "support/CoreContext.h"
#include "support/CustodyPayment.h"
#include "support/Locks.h"
#include "support/Printing.h"
#include "support/VoucherMarks.h"
#include "support/Workstations.h"

#include "platform/db/Db.h"
#include "shell/core/Numbers.h"
#include "vouchers/core/PaidoutSave.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <utility>

#include <QScopeGuard>
#include <QTimeZone>

using money::Amount;
using money::Rate;
using namespace vouchers;

namespace {

Amount a(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

const QDate March10(2025, 3, 10);

class PaymentChangeTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pch"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011012')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (5, 'الليبية', '211011005')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('110101', 'الخزينة الرئيسية', 6), "
                            "('110102', 'خزينة الفرع', 6), ('113011012', 'شركة النخيل', 6), ('115011001', 'عهدة سالم', 6), "
                            "('211011005', 'الليبية', 6)"));
        ctx.settings.GenPettyCashCode = QStringLiteral("115");
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        vclock::setOverride(QDateTime(March10, QTime(10, 0, 0), QTimeZone::utc()));
    }
    void TearDown() override { vclock::clearOverride(); }

    // A payment of `amount` LYD from box 110101, saved as voucher 9 (the box
    // has paid up to 8): to vendor 5, to customer 12, or to the custody
    // account 115011001.
    static SavedPayment saved(PartyKind kind, const char* amount)
    {
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus) VALUES "
                            "(8, 1, 'LYD', '110101', 'NW')"));
        NewPayment n;
        n.kind = kind;
        n.proposedNo = QStringLiteral("000009");
        n.date = March10;
        n.cashAccount = QStringLiteral("110101");
        n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
        const bool vendor = kind == PartyKind::Vendor;
        n.partyAccount = vendor ? QStringLiteral("211011005") : QStringLiteral("115011001");
        n.partyCode = vendor ? QStringLiteral("5") : n.partyAccount;
        n.partyName = vendor ? QStringLiteral("الليبية") : QStringLiteral("عهدة سالم");
        if (kind == PartyKind::Customer) {
            n.partyAccount = QStringLiteral("113011012");
            n.partyCode = QStringLiteral("12");
            n.partyName = QStringLiteral("شركة النخيل");
        }
        n.payee = QStringLiteral("سالم");
        n.amountText = QString::fromLatin1(amount);
        n.amount = n.equivalent = a(amount);
        n.rate = Rate::one();
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("دفعة على الحساب");
        const PaymentResult r = savePayment(ctx, n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.numbers.returnNo, 9);
        clear({"traceop"});
        return r.numbers;
    }
    // The loaded voucher as the form shows it with a new amount.
    static PaymentBoxes withAmount(const LoadedPayment& l, const char* amount)
    {
        PaymentBoxes b = l.shown;
        b.amount = b.equivalent = a(amount);
        b.amountText = b.equivalentText = b.amount.rounded(3).toString();
        return b;
    }
    // Modifies and answers every question with `yes`.
    static core::Outcome<ModifiedPayment> modify(const LoadedPayment& l, const PaymentBoxes& now, bool yes = true)
    {
        core::Outcome<ModifiedPayment> r = modifyPayment(ctx, l, now);
        while (r.asking())
            r = r.answer(yes);
        return r;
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
            exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, Docno, Debit, Credit, grandtot, srvcode, "
                                "xcurr, GenOfficeID, Status, seqsn) VALUES (12, '113011012', '110101-000009', 200, 0, "
                                "200, 5, 'LYD', 1, 'NW', 77)"));
            exec(QStringLiteral("INSERT INTO invmovement (agencyid, Docno, Debit, Credit, optype, seqsn) VALUES "
                                "('12', '110101-000009', 200, 0, 2, 77), ('12', '110101-000009', 80, 0, 1, 5)"));
        } else {
            exec(QStringLiteral("INSERT INTO pettydetails (pid, pcredit, balance, docno, Frmacc, toacc, seqsn) VALUES "
                                "('110101-000009', 200, 200, '110101-000009', '115011001', '110101', 77)"));
        }
    }
    // The custody of the payment of serial `seqsn` as an older release
    // handed it out: known by the payment's document number, no record (and
    // no custody number ever drawn).
    static void olderCustody(qint64 seqsn)
    {
        exec(QStringLiteral("DELETE FROM petty WHERE seqsn = %1").arg(seqsn));
        exec(QStringLiteral("DELETE FROM numbercounter WHERE seq = 'Petty'"));
        exec(QStringLiteral("DELETE FROM numberpool WHERE seq = 'Petty'"));
        exec(QStringLiteral("UPDATE pettydetails d JOIN paidout p ON p.seqsn = d.seqsn "
                            "SET d.pid = CONCAT(p.fracc, '-', LPAD(p.returnno, 6, '0')) WHERE d.seqsn = %1")
                 .arg(seqsn));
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
    // Every row of the voucher's tables (the audit rows aside).
    static QStringList voucherRows()
    {
        QStringList all;
        for (const char* t : {"paidout", "details", "agentmove", "invmovement", "vendorstatment", "pettydetails", "petty"})
            all << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(t)));
        return all;
    }
    static QStringList everything()
    {
        QStringList all;
        for (const char* t : {"paidout", "details", "agentmove", "invmovement", "vendorstatment", "pettydetails", "traceop"})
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
    // No grand total of the voided payment is left for a balance to count.
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, grandtot, Remarks, Status FROM agentmove")),
              QStringList{"0.0000|0.0000|VOID|VO"});
    EXPECT_EQ(rows(QStringLiteral("SELECT optype, Debit, description FROM invmovement ORDER BY sn")),
              (QStringList{"2|0.0000|VOID", "1|80.0000|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop")),
              QStringList{"حذف ايصال دفع|000009||0|77"});
}

// A void marks the voucher's ledger row alike whether the voucher was saved
// with an operation serial or before serials (its row then found by its own
// key): a customer's "VOID" with status "VO", a vendor's "VOID" with its
// own status kept.
TEST_F(PaymentChangeTest, AVoidMarksTheVouchersRowsAlikeWithOrWithoutASerial)
{
    struct Case {
        const char* name;
        PartyKind kind;
        bool serial;
        const char* ledgerRow;
    };
    const Case cases[] = {
        {"customer", PartyKind::Customer, true, "0.0000|0.0000|VOID|VO"},
        {"customer before serials", PartyKind::Customer, false, "0.0000|0.0000|VOID|VO"},
        {"vendor", PartyKind::Vendor, true, "0.0000|0.0000|VOID|PM"},
        {"vendor before serials", PartyKind::Vendor, false, "0.0000|0.0000|VOID|PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const bool customer = c.kind == PartyKind::Customer;
        if (customer)
            payment(0);
        else
            saved(PartyKind::Vendor, "300");
        if (!c.serial) {
            for (const char* t : {"paidout", "agentmove", "vendorstatment"})
                exec(QStringLiteral("UPDATE %1 SET seqsn = 0").arg(QLatin1String(t)));
            exec(QStringLiteral("UPDATE details SET seqsn = 0 WHERE srvcode = 5"));
            exec(QStringLiteral("UPDATE invmovement SET seqsn = 0 WHERE optype = 2"));
        }
        const LoadedPayment l = load();
        EXPECT_EQ(l.seqsn > 0, c.serial);
        const auto r = voidIt(l);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(rows(customer ? QStringLiteral("SELECT Debit, Credit, Remarks, Status FROM agentmove")
                                : QStringLiteral("SELECT Debit, Credit, Description, status FROM vendorstatment")),
                  QStringList{QString::fromUtf8(c.ledgerRow)});
        EXPECT_EQ(rows(QStringLiteral("SELECT SUM(madeen + daeen), GROUP_CONCAT(DISTINCT description) FROM details "
                                      "WHERE srvcode = 5")),
                  QStringList{"0.0000|قيد ايصال دفع ملغي رقم  000009"});
    }
}

// Another document's lines under the voucher's number in its entry (another
// operation serial) keep their amounts and texts, whether the voucher is
// voided or leaves its number for a new box.
TEST_F(PaymentChangeTest, AnotherDocumentsLinesUnderTheSameNumberKeepTheirTexts)
{
    for (bool newBox : {false, true}) {
        SCOPED_TRACE(newBox ? "new box" : "void");
        SetUp();
        const SavedPayment was = saved(PartyKind::Vendor, "300");
        exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, AccNo, madeen, daeen, docno, srvcode, seqsn, "
                            "costcenter, description, moredesc) VALUES "
                            "(%1, '%2', '%3', '211011005', 30, 0, '110101-000009', 5, %4, 1, 'قيد اخر', 'ملاحظة'), "
                            "(%1, '%2', '%3', '110101', 0, 30, '110101-000009', 5, %4, 1, 'قيد اخر', 'ملاحظة')")
                 .arg(was.entry.entityNo)
                 .arg(was.entry.mon, was.entry.yr)
                 .arg(was.seqsn + 100));
        const LoadedPayment l = load();
        if (newBox) {
            PaymentBoxes now = l.shown;
            now.cashAccount = QStringLiteral("110102");
            const auto r = modify(l, now);
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
        } else {
            const auto r = voidIt(l);
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT madeen, daeen, description, moredesc FROM details WHERE seqsn = %1 "
                                      "ORDER BY sn")
                           .arg(was.seqsn + 100)),
                  (QStringList{"30.0000|0.0000|قيد اخر|ملاحظة", "0.0000|30.0000|قيد اخر|ملاحظة"}));
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT madeen + daeen, description%1 FROM details WHERE seqsn = %2 "
                                      "AND docno = '110101-000009'")
                           .arg(newBox ? QStringLiteral(", moredesc") : QString())
                           .arg(was.seqsn)),
                  QStringList{newBox ? QStringLiteral("0.0000|Void receipt|Void receipt")
                                     : QStringLiteral("0.0000|قيد ايصال دفع ملغي رقم  000009")});
    }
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

// A clerk (below level 3) without the view right on the box loads none of
// its payments, one that exists or not alike, for a change or a reprint;
// from level 3 he loads it.
TEST_F(PaymentChangeTest, AClerkLoadsNoPaymentOfABoxHeMayNotView)
{
    payment(0);
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 0, 1, 1), ('0002', '110101', 1, 1, 1)"));
    ctx.operatorLevel = 2;
    const auto back = qScopeGuard([] { ctx.operatorLevel = 4; });
    for (qint64 number : {9, 99})
        for (bool reprint : {false, true}) {
            SCOPED_TRACE(testing::Message() << number << (reprint ? " reprint" : " change"));
            const auto r = loadPayment(ctx, PaymentKey{1, QStringLiteral("LYD"), QStringLiteral("110101"), number},
                                       reprint);
            ASSERT_TRUE(r.refused());
            EXPECT_EQ(r.reasonAs<PaymentRefusal>(), PaymentRefusal::NoRight);
            EXPECT_EQ(r.message, "انت غير مخول بالعمل على هذه الخزينة او المصرف");
        }
    exec(QStringLiteral("UPDATE casarights SET xview = 1 WHERE userid = '0001'"));
    EXPECT_TRUE(loadPayment(ctx, PaymentKey{1, QStringLiteral("LYD"), QStringLiteral("110101"), 9}).saved());
    exec(QStringLiteral("UPDATE casarights SET xview = 0 WHERE userid = '0001'"));
    ctx.operatorLevel = 3;
    EXPECT_TRUE(loadPayment(ctx, PaymentKey{1, QStringLiteral("LYD"), QStringLiteral("110101"), 9}).saved());
}

// A clerk who may only view the payment's box changes and voids none of
// its payments, whatever box his form shows: a box he holds the right on
// does not take a payment out of one he may only view.
TEST_F(PaymentChangeTest, APaymentIsChangedAndVoidedOnlyWithTheRightOnTheBoxItStandsIn)
{
    payment(0);
    const LoadedPayment l = load();
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 1, 1, 0), ('0001', '110102', 1, 1, 1)"));
    const QStringList before = everything();
    PaymentBoxes elsewhere = l.shown;
    elsewhere.cashAccount = QStringLiteral("110102");
    for (const PaymentBoxes& shown : {l.shown, elsewhere}) {
        SCOPED_TRACE(shown.cashAccount.toStdString());
        const auto changed = modifyPayment(ctx, l, shown);
        ASSERT_TRUE(changed.refused());
        EXPECT_EQ(changed.reasonAs<PaymentRefusal>(), PaymentRefusal::NoRight);
        const auto voided = voidPayment(ctx, l, shown);
        ASSERT_TRUE(voided.refused());
        EXPECT_EQ(voided.message, "انت غير مخول بالعمل على هذه الخزينة او المصرف");
        EXPECT_EQ(everything(), before);
    }
    clear({"casarights"});
}

TEST_F(PaymentChangeTest, AModifiedVendorPaymentKeepsItsNumberSerialAndEntryAndTouchesNoOtherLine)
{
    const SavedPayment was = saved(PartyKind::Vendor, "300");
    // Lines of other documents under the same entry number: a receipt's, and
    // the USD voucher 9 of the same box (the same document number, its own
    // serial).
    exec(QStringLiteral("INSERT INTO details (EntityNo, Mon, Yr, AccNo, madeen, daeen, docno, srvcode, seqsn, "
                        "costcenter, description) VALUES (%1, '03', '2025', '110101', 50, 0, '110101-000003', 4, 12, 1, "
                        "'ايصال قبض'), (%1, '03', '2025', '110101', 0, 40, '110101-000009', 5, 99, 1, 'دولار')")
             .arg(was.entry.entityNo));
    const QString others = QStringLiteral("SELECT * FROM details WHERE seqsn IN (12, 99) ORDER BY sn");
    const QStringList otherLines = rows(others);
    const QStringList lineKeys = rows(QStringLiteral("SELECT sn FROM details WHERE seqsn = %1 ORDER BY sn").arg(was.seqsn));

    const LoadedPayment l = load();
    const auto r = modify(l, withAmount(l, "350"));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_FALSE(r.numbers.renumbered);
    EXPECT_EQ(r.numbers.returnNo, 9);
    EXPECT_EQ(r.numbers.entry.entityNo, was.entry.entityNo);

    EXPECT_EQ(rows(QStringLiteral("SELECT returnno, xmoney, amount, seqsn, cvstatus, status, usersign, xstatus FROM "
                                  "paidout WHERE returnno = 9")),
              QStringList{QStringLiteral("9|350.0000|350.0000|%1|1|VND|AH|NW").arg(was.seqsn)});
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, Debit, Credit, amount, status, Docno, seqsn FROM vendorstatment")),
              QStringList{QStringLiteral("211011005|350.0000|0.0000|-350.0000|PM|110101-000009|%1").arg(was.seqsn)});
    // The voucher's own lines keep their rows and entry, balanced at the new
    // amount; no other line changed.
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM details WHERE seqsn = %1 ORDER BY sn").arg(was.seqsn)), lineKeys);
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr, AccNo, madeen, daeen, docno FROM details WHERE seqsn = %1 "
                                  "ORDER BY sn")
                       .arg(was.seqsn)),
              (QStringList{QStringLiteral("%1|03|2025|211011005|350.0000|0.0000|110101-000009").arg(was.entry.entityNo),
                           QStringLiteral("%1|03|2025|110101|0.0000|350.0000|110101-000009").arg(was.entry.entityNo)}));
    EXPECT_EQ(rows(others), otherLines);

    const QString usn = QString::number(was.seqsn);
    // The request's details are cut to the width of the audit column.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn")),
              (QStringList{"طلب تعديل ايصال صرف|Branch:1 CasaNo:110101Curr: LYDPaidoutNo:0000|350.000|AH|" + usn,
                           "Modify|Modify Paidout Form|000009 Office =>1|AH|" + usn,
                           "تعديل ايصال صرف|110101-000009||0|" + usn,
                           "تعديل المبلغ المستلم |110101-000009|300.000|350.000|0",
                           "تعديل المبلغ مايعادل|110101-000009|300.000|350.000|0"}));
}

// A vendor's voucher whose ledger row is missing loads, and asks whether to
// write the row again: No leaves the books as they are, Yes writes the row
// the save wrote, in the voucher's branch, with its audit row; a reprint
// asks nothing and says the row is missing.
TEST_F(PaymentChangeTest, AMissingVendorRowIsAskedAboutAtTheLoadAndWrittenAgainOnYes)
{
    const SavedPayment was = saved(PartyKind::Vendor, "300");
    const QString cols = QStringLiteral("SELECT vendorid, Agentid, srvstype, XDate, Docno, invoiceno, status, Debit, "
                                        "Credit, Description, xcurr, xrate, amount, officeid, seqsn, compromise, "
                                        "xdebit, xcredit FROM vendorstatment");
    const QStringList written = rows(cols);
    exec(QStringLiteral("DELETE FROM vendorstatment"));
    const QStringList before = everything();
    const PaymentKey key{1, QStringLiteral("LYD"), QStringLiteral("110101"), 9};

    const auto reprint = loadPayment(ctx, key, true);
    ASSERT_TRUE(reprint.saved());
    EXPECT_TRUE(reprint.numbers.ledgerMissing.contains(QStringLiteral("#16079")));

    auto r = loadPayment(ctx, key);
    ASSERT_TRUE(r.asking());
    EXPECT_TRUE(r.message.contains(QStringLiteral("#16079")));
    EXPECT_TRUE(r.message.endsWith(QStringLiteral("هل تريد اعادة كتابة هذا الايصال في كشف الحساب")));
    const auto no = r.answer(false);
    ASSERT_TRUE(no.saved());
    EXPECT_EQ(no.numbers.shown.amountText, "300.000");
    EXPECT_FALSE(no.numbers.ledgerMissing.isEmpty());
    EXPECT_EQ(everything(), before);

    const auto yes = loadPayment(ctx, key).answer(true);
    ASSERT_TRUE(yes.saved()) << yes.message.toStdString();
    EXPECT_TRUE(yes.numbers.ledgerMissing.isEmpty());
    EXPECT_EQ(rows(cols), written);
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop")),
              QStringList{QStringLiteral("اعادة كتابة ايصال صرف في كشف الحساب|110101-000009|5|300.000|%1").arg(was.seqsn)});
    // The voucher is whole again: its load asks nothing.
    EXPECT_TRUE(loadPayment(ctx, key).saved());
}

TEST_F(PaymentChangeTest, ANewBoxRenumbersTheVoucherAndLeavesItsOldRowsVoided)
{
    const SavedPayment was = saved(PartyKind::Vendor, "300");
    const LoadedPayment l = load();
    PaymentBoxes now = l.shown;
    now.cashAccount = QStringLiteral("110102");
    // The change of box is asked; No writes nothing.
    const QStringList before = everything();
    auto asked = modifyPayment(ctx, l, now);
    ASSERT_TRUE(asked.asking());
    EXPECT_EQ(asked.message, "هل ترغب فعلاً في تغيير خزينة هذا الايصال");
    EXPECT_TRUE(asked.answer(false).refused());
    EXPECT_EQ(everything(), before);

    const auto r = modify(l, now);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_TRUE(r.numbers.renumbered);
    EXPECT_EQ(r.numbers.docno, "110102-000001");
    EXPECT_EQ(rows(QStringLiteral("SELECT fracc, returnno, xmoney, xstatus, seqsn FROM paidout WHERE returnno <> 8 "
                                  "ORDER BY sn")),
              (QStringList{QStringLiteral("110101|9|0.0000|VO|%1").arg(was.seqsn),
                           QStringLiteral("110102|1|300.0000|NW|%1").arg(was.seqsn)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, AccNo, madeen, daeen, docno, description FROM details ORDER BY sn")),
              (QStringList{QStringLiteral("%1|211011005|0.0000|0.0000|110101-000009|Void receipt").arg(was.entry.entityNo),
                           QStringLiteral("%1|110101|0.0000|0.0000|110101-000009|Void receipt").arg(was.entry.entityNo),
                           QStringLiteral("%1|211011005|300.0000|0.0000|110102-000001|دفعة على الحساب").arg(was.entry.entityNo),
                           QStringLiteral("%1|110102|0.0000|300.0000|110102-000001|دفعة على الحساب").arg(was.entry.entityNo)}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Debit, amount, Description FROM vendorstatment ORDER BY sn")),
              (QStringList{"110101-000009|0.0000|0.0000|Void receipt", "110102-000001|300.0000|-300.0000|دفعة على الحساب"}));
    // The audit rows carry the old document number; the number box did not change.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2 FROM traceop WHERE usn = '0' ORDER BY sn")),
              QStringList{"تعديل الخزينة|110101-000009|110101|110102"});
}

// A payment moved to another box, then voided or changed there, while
// another writer holds the row its move left behind in the old box and then
// takes every ledger row of its serial. The payment takes its rows as every
// writer of a voucher does (its journal lines, then its party's rows with
// every ledger row of its serial, by their keys): it waits at the row held
// holding no ledger row, and ends saved, neither run again nor met in a
// circle.
TEST_F(PaymentChangeTest, AMovedPaymentsVoidOrChangeTakesEveryLedgerRowOfItsSerialAtOnce)
{
    for (const PartyKind kind : {PartyKind::Vendor, PartyKind::Customer})
        for (const bool voiding : {true, false}) {
            const bool ofVendor = kind == PartyKind::Vendor;
            const std::string at =
                std::string(ofVendor ? "vendor, " : "customer, ") + (voiding ? "void" : "change");
            SetUp();
            saved(kind, "300");
            const LoadedPayment first = load();
            PaymentBoxes there = first.shown;
            there.cashAccount = QStringLiteral("110102");
            const auto moved = modify(first, there);
            ASSERT_TRUE(moved.saved()) << moved.message.toStdString();
            const auto after =
                loadPayment(ctx, PaymentKey{1, QStringLiteral("LYD"), QStringLiteral("110102"), moved.numbers.returnNo});
            ASSERT_TRUE(after.saved()) << after.message.toStdString();
            const LoadedPayment& l = after.numbers;
            const QString table = ofVendor ? QStringLiteral("vendorstatment") : QStringLiteral("agentmove");

            // The row left behind, held by its key alone.
            const QStringList behind = rows(QStringLiteral("SELECT sn FROM %1 WHERE seqsn = %2 AND Docno = '%3'")
                                                .arg(table)
                                                .arg(l.seqsn)
                                                .arg(first.key.docno()));
            ASSERT_EQ(behind.size(), 1) << at;
            vtest::SaveAgainstHolder w(db->name(), ctx);
            const core::Context& on = w.context;
            QString outcome;
            const auto run = w.run(
                QStringLiteral("SELECT sn FROM %1 WHERE sn = %2 FOR UPDATE").arg(table, behind.first()),
                QStringLiteral("SELECT sn FROM %1 WHERE seqsn = %2 ORDER BY sn FOR UPDATE").arg(table).arg(l.seqsn),
                [&] {
                    core::Outcome<> r;
                    if (voiding) {
                        r = voidPayment(on, l, l.shown);
                        while (r.asking())
                            r = r.answer(true);
                    } else {
                        auto m = modifyPayment(on, l, withAmount(l, "310"));
                        while (m.asking())
                            m = m.answer(true);
                        r = m.saved() ? core::Outcome<>::done({}) : core::Outcome<>::refusedAs(m);
                    }
                    outcome = r.saved() ? QStringLiteral("saved") : r.message;
                });
            EXPECT_TRUE(vtest::wentInTurn(run)) << at;
            EXPECT_EQ(outcome, QStringLiteral("saved")) << at;
            if (HasFailure())
                return;
        }
}

// A custody payment moved to another box takes that box's next number and
// a custody number, and keeps its entry (that neither counter row is held
// before the statement that writes the voucher's rows and commits:
// tests/demo/CounterProbeTest).
TEST_F(PaymentChangeTest, AVoucherMovedToAnotherBoxTakesTheBoxNumberAndKeepsItsEntry)
{
    const SavedPayment was = saved(PartyKind::Other, "200");
    const LoadedPayment l = load();
    exec(QStringLiteral("INSERT INTO numbercounter (seq, scope, lastno) VALUES ('Paidout', '1/LYD/110102', 0), "
                        "('Petty', '', 0) ON DUPLICATE KEY UPDATE lastno = lastno"));
    PaymentBoxes now = l.shown;
    now.cashAccount = QStringLiteral("110102");
    const auto r = modify(l, now);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.docno, "110102-000001");
    EXPECT_EQ(r.numbers.pettyId, 1);
    EXPECT_EQ(r.numbers.entry, was.entry);
    EXPECT_EQ(rows(QStringLiteral("SELECT fracc, returnno, invoce_no, seqsn FROM paidout WHERE xstatus = 'NW' AND "
                                  "returnno <> 8")),
              QStringList{QStringLiteral("110102|1|%1|%2").arg(was.entry.entityNo).arg(was.seqsn)});
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr, AccNo, daeen, docno, seqsn FROM details WHERE daeen > 0")),
              QStringList{QStringLiteral("%1|03|2025|110102|200.0000|110102-000001|%2")
                              .arg(was.entry.entityNo)
                              .arg(was.seqsn)});
    EXPECT_EQ(rows(QStringLiteral("SELECT pettyid, amount, docno, toacc, seqsn FROM petty")),
              QStringList{QStringLiteral("1|200.0000|000001|110102|%1").arg(was.seqsn)});
    EXPECT_EQ(rows(QStringLiteral("SELECT pid, pcredit, docno, toacc FROM pettydetails WHERE pcredit > 0")),
              QStringList{"1|200.0000|000001|110102"});
    // Each counter's last number given: the counter less the numbers it keeps ready.
    EXPECT_EQ(rows(QStringLiteral("SELECT lastno - (SELECT COUNT(*) FROM numberpool p WHERE p.seq = c.seq AND "
                                  "p.scope = c.scope AND p.no < 9223372036854775807) FROM numbercounter c "
                                  "WHERE c.seq IN ('Paidout', 'Petty') AND c.scope IN ('1/LYD/110102', '') "
                                  "ORDER BY c.seq")),
              (QStringList{"1", "1"}));
}

// Under its own number a payment may still need a number: a serial when it
// was saved before serials existed, a custody's number when it pays a
// custody it does not hold yet (one an older release handed out without a
// record). The statement that ends the save draws it, and the rows carry it.
TEST_F(PaymentChangeTest, UnderItsOwnNumberAPaymentTakesTheNumbersItLacks)
{
    struct Case {
        const char* name;
        PartyKind kind;
        bool olderThanSerials;
    };
    for (const Case& c : {Case{"older than serials", PartyKind::Vendor, true},
                          Case{"a custody drawn", PartyKind::Other, false}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        const SavedPayment was = saved(c.kind, "200");
        if (c.olderThanSerials)
            for (const char* t : {"paidout", "details", "vendorstatment"})
                exec(QStringLiteral("UPDATE %1 SET seqsn = 0").arg(QLatin1String(t)));
        // A custody an older release handed out, without its record.
        if (c.kind == PartyKind::Other)
            olderCustody(was.seqsn);
        exec(QStringLiteral("INSERT INTO numbercounter (seq, scope, lastno) VALUES ('Petty', '', 0) "
                            "ON DUPLICATE KEY UPDATE lastno = lastno"));
        const QString serialBefore = rows(QStringLiteral("SELECT usn FROM genusn")).value(0);
        const LoadedPayment l = load();
        const auto r = modify(l, withAmount(l, "250"));
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.numbers.entry, was.entry);
        EXPECT_EQ(r.numbers.pettyId, c.kind == PartyKind::Other ? 1 : 0);
        const QString serial = rows(QStringLiteral("SELECT seqsn FROM paidout WHERE returnno = 9")).value(0);
        EXPECT_EQ(serial == QString::number(was.seqsn), !c.olderThanSerials);
        EXPECT_EQ(rows(QStringLiteral("SELECT usn FROM genusn")).value(0) == serialBefore, !c.olderThanSerials);
        EXPECT_EQ(rows(QStringLiteral("SELECT invoce_no FROM paidout WHERE returnno = 9")),
                  QStringList{QString::number(was.entry.entityNo)});
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo, seqsn FROM details WHERE madeen <> 0 OR daeen <> 0")),
                  QStringList{QStringLiteral("%1|%2").arg(was.entry.entityNo).arg(serial)});
        if (c.kind == PartyKind::Other) {
            EXPECT_EQ(rows(QStringLiteral("SELECT pettyid, amount, docno, seqsn FROM petty")),
                      QStringList{QStringLiteral("1|250.0000|000009|%1").arg(serial)});
        }
    }
}

TEST_F(PaymentChangeTest, ACustodyPaymentModifiedTwiceHoldsOneCustodyAndItsVoidGivesTheBalanceBack)
{
    // The custody holds 100 from an earlier payment.
    exec(QStringLiteral("INSERT INTO pettydetails (pid, pcredit, balance, Frmacc, seqsn) VALUES ('7', 100, 100, "
                        "'115011001', 3)"));
    const QString balance = QStringLiteral("SELECT SUM(balance) FROM pettydetails WHERE Frmacc = '115011001'");
    const SavedPayment was = saved(PartyKind::Other, "200");
    EXPECT_EQ(rows(balance), QStringList{"300.0000"});
    for (const char* amount : {"250", "300"}) {
        const LoadedPayment l = load();
        const auto r = modify(l, withAmount(l, amount));
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(r.numbers.pettyId, 1);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT pettyid, amount, docno, Frmacc, toacc, seqsn FROM petty")),
              QStringList{QStringLiteral("1|300.0000|000009|115011001|110101|%1").arg(was.seqsn)});
    EXPECT_EQ(rows(QStringLiteral("SELECT pid, pcredit, balance, docno, Frmacc, toacc FROM pettydetails WHERE seqsn = %1")
                       .arg(was.seqsn)),
              QStringList{"1|300.0000|300.0000|000009|115011001|110101"});
    EXPECT_EQ(rows(balance), QStringList{"400.0000"});

    ASSERT_TRUE(voidIt(load()).saved());
    EXPECT_EQ(rows(QStringLiteral("SELECT pcredit, balance FROM pettydetails WHERE seqsn = %1").arg(was.seqsn)),
              QStringList{"0.0000|0.0000"});
    EXPECT_EQ(rows(QStringLiteral("SELECT amount FROM petty")), QStringList{"0.0000"});
    EXPECT_EQ(rows(balance), QStringList{"100.0000"});
}

// A custody an older release handed out, known by its payment's number,
// spent from and then its payment modified for the first time: the custody
// takes its record's number with
// what was spent of it, so that its balance stays what was handed out less
// what was spent (another custody's spending stays where it is).
TEST_F(PaymentChangeTest, ACustodySpentBeforeItsPaymentIsModifiedTakesItsRecordsNumberWithItsSpending)
{
    const SavedPayment was = saved(PartyKind::Other, "200");
    olderCustody(was.seqsn);
    const QString pid =
        rows(QStringLiteral("SELECT pid FROM pettydetails WHERE seqsn = %1").arg(was.seqsn)).value(0);
    ASSERT_EQ(pid, QStringLiteral("110101-000009"));
    exec(QStringLiteral("INSERT INTO pettydetails (pid, pdebit, balance, Frmacc, toacc, settleno, seqsn) VALUES "
                        "('%1', 80, 80, '511', '115011001', 1, 77), ('110101-000001', 5, 5, '511', '115011001', 2, 78)")
             .arg(pid));
    const LoadedPayment l = load();
    const auto r = modify(l, withAmount(l, "250"));
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.pettyId, 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT pid, SUM(pcredit) - SUM(pdebit) FROM pettydetails GROUP BY pid ORDER BY pid")),
              (QStringList{"1|170.0000", "110101-000001|-5.0000"}));
}

// A custody spent from keeps the voucher that handed it out: its void is
// refused, at once and when the spending came between the question and
// its answer, and so is a modification that would leave the spending
// without the money (another account, another kind of payee, less than
// was spent); a modification that keeps the custody whole goes through, and
// another custody's spending stops nothing.
TEST_F(PaymentChangeTest, ACustodySpentFromKeepsThePaymentThatHandedItOut)
{
    const SavedPayment was = saved(PartyKind::Other, "200");
    exec(QStringLiteral("INSERT INTO pettydetails (pid, pdebit, balance, Frmacc, toacc, settleno, seqsn) VALUES "
                        "('110101-000001', 5, 5, '511', '115011001', 2, 78)"));
    const QString pid = rows(QStringLiteral("SELECT pid FROM pettydetails WHERE seqsn = %1").arg(was.seqsn)).value(0);
    const QString spend = QStringLiteral(
        "INSERT INTO pettydetails (pid, pdebit, balance, Frmacc, toacc, settleno, seqsn) VALUES "
        "('%1', 80, 80, '511', '115011001', 1, 79)").arg(pid);
    const QString spent = QStringLiteral("تم الصرف من العهدة التي سلمها هذا الايصال، لا يمكن الغاؤه");
    {
        // Spent after the question was asked.
        const LoadedPayment l = load();
        auto asked = voidPayment(ctx, l, l.shown);
        ASSERT_TRUE(asked.asking());
        exec(spend);
        const QStringList before = everything();
        while (asked.asking())
            asked = asked.answer(true);
        ASSERT_TRUE(asked.refused());
        EXPECT_EQ(asked.message, spent);
        EXPECT_EQ(everything(), before);
    }
    const LoadedPayment l = load();
    const QStringList before = everything();
    auto r = voidIt(l);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, spent);
    EXPECT_EQ(r.reasonAs<PaymentRefusal>(), PaymentRefusal::CustodySpent);

    const QString unchangeable = QStringLiteral(
        "تم الصرف من العهدة التي سلمها هذا الايصال، لا يمكن تغيير حسابها او عملتها او جعل مبلغها اقل مما صرف منها");
    PaymentBoxes vendor = l.shown;
    vendor.kind = PartyKind::Vendor;
    vendor.partyAccount = QStringLiteral("211011005");
    vendor.partyCode = QStringLiteral("5");
    vendor.partyName = QStringLiteral("الليبية");
    PaymentBoxes otherAccount = l.shown;
    otherAccount.partyAccount = otherAccount.partyCode = QStringLiteral("113011012");
    for (const PaymentBoxes& now : {withAmount(l, "79.999"), vendor, otherAccount}) {
        const auto m = modify(l, now);
        ASSERT_TRUE(m.refused());
        EXPECT_EQ(m.message, unchangeable);
        EXPECT_EQ(m.reasonAs<PaymentRefusal>(), PaymentRefusal::CustodySpent);
    }
    EXPECT_EQ(everything(), before);

    const auto kept = modify(l, withAmount(l, "80"));
    ASSERT_TRUE(kept.saved()) << kept.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT pid, SUM(pcredit) - SUM(pdebit) FROM pettydetails WHERE pid NOT LIKE '110101-%' "
                                  "GROUP BY pid")),
              QStringList{"1|0.0000"});
    EXPECT_FALSE(rows(QStringLiteral("SELECT 1 FROM pettydetails WHERE seqsn = %1").arg(was.seqsn)).isEmpty());

    // Once its spending is gone (another custody's stays), the void goes
    // through.
    exec(QStringLiteral("DELETE FROM pettydetails WHERE seqsn = 79"));
    ASSERT_TRUE(voidIt(load()).saved());
}

TEST_F(PaymentChangeTest, AModificationIsRefusedOnTheRowsAsStoredAndFailsWhole)
{
    saved(PartyKind::Vendor, "300");
    const LoadedPayment l = load();
    const QStringList before = everything();
    // Nothing loaded.
    EXPECT_TRUE(modifyPayment(ctx, LoadedPayment{}, l.shown).refused());
    // Locked after the load.
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 1 WHERE returnno = 9"));
    auto r = modify(l, withAmount(l, "350"));
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, "هذا الايصال مقفل لايمكن تعديله");
    // Locked between the question of a changed box and its answer.
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 0 WHERE returnno = 9"));
    PaymentBoxes otherBox = withAmount(l, "350");
    otherBox.cashAccount = QStringLiteral("110102");
    auto asked = modifyPayment(ctx, l, otherBox);
    ASSERT_TRUE(asked.asking());
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 1 WHERE returnno = 9"));
    EXPECT_TRUE(asked.answer(true).refused());
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 0 WHERE returnno = 9"));
    EXPECT_EQ(everything(), before);
    // Settled after the load: the amount may not change, the statement may,
    // and the new row keeps the settlement.
    // Tagged after the load: the date may not move, and the rewrite keeps
    // the box line's mark.
    exec(QStringLiteral("UPDATE vendorstatment SET compromise = '41', applied = 1"));
    exec(QStringLiteral("UPDATE details SET tag1x = 3 WHERE daeen <> 0"));
    const QStringList settled = everything();
    r = modify(l, withAmount(l, "350"));
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, "لا يمكن تعديل ايصال سبق تسويته");
    PaymentBoxes described = l.shown;
    described.statement = QStringLiteral("سداد قيمة تذكرة");
    PaymentBoxes moved = described;
    moved.date = March10.addDays(1);
    r = modify(l, moved);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.message, "لا يمكن تعديل تاريخ ايصال سبق وسمه ");
    EXPECT_EQ(everything(), settled);
    // A failure part-way leaves every row as it was.
    {
        core::ScopedFaultHook hook([](const QString& s) {
            if (s == QLatin1String("vendorstatment"))
                throw vdb::DbError(1644, QStringLiteral("45000"), QStringLiteral("injected"));
        });
        EXPECT_THROW(modify(l, described), vdb::DbError);
    }
    EXPECT_EQ(everything(), settled);
    r = modify(l, described);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Description, compromise, applied FROM vendorstatment")),
              QStringList{"300.0000|سداد قيمة تذكرة|41|1"});
    EXPECT_EQ(rows(QStringLiteral("SELECT AccNo, tag1x, description FROM details ORDER BY sn")),
              (QStringList{"211011005|0|سداد قيمة تذكرة", "110101|3|سداد قيمة تذكرة"}));
}

// Two clerks opened the payment of 444 to customer 12; one gave it to
// customer 13. What the other then saves or voids from his form, which
// still shows customer 12, is refused saying so, and nothing is written: a
// change from that form found no row under 12, wrote one there again and
// left 13's debit of 444 standing beside it, paid to no one. A payment
// whose ledger row stands under another customer than the one it names is
// never written again for its own beside that row either.
TEST_F(PaymentChangeTest, AFormLoadedBeforeAnotherClerkGaveThePaymentAnotherCustomerIsNotSavedOver)
{
    exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('13', 'شركة الواحة', '113011013')"));
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('113011013', 'شركة الواحة', 6)"));
    saved(PartyKind::Customer, "444");
    const LoadedPayment stale = load();
    const LoadedPayment mover = load();
    PaymentBoxes moved = mover.shown;
    moved.partyCode = QStringLiteral("13");
    moved.partyName = QStringLiteral("شركة الواحة");
    moved.partyAccount = QStringLiteral("113011013");
    const auto m = modify(mover, moved);
    ASSERT_TRUE(m.saved()) << m.message.toStdString();
    const QStringList before = everything();

    PaymentBoxes texts = stale.shown;
    texts.statement = QStringLiteral("رد مبلغ");
    struct Case {
        const char* name;
        std::function<core::Outcome<>()> change;
        const char* says;
    };
    const auto modified = [&](const PaymentBoxes& now) {
        return [&stale, now] {
            const auto r = modify(stale, now);
            return r.refused() ? core::Outcome<>::refusedAs(r) : core::Outcome<>::done({});
        };
    };
    const Case cases[] = {
        {"its statement changed", modified(texts), "لم يتم حفظ التعديل"},
        {"its amount changed", modified(withAmount(stale, "500")), "لم يتم حفظ التعديل"},
        {"voided", [&] { return voidIt(stale); }, "لم يتم الغاء الايصال"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Outcome<> r = c.change();
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.reason, int(PaymentRefusal::Changed)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("الجهة رقم 13"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.says))) << r.message.toStdString();
        EXPECT_EQ(everything(), before);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, Debit FROM agentmove WHERE Debit <> 0")), QStringList{"13|444.0000"});

    // The payment's row moved apart from it, back under customer 12's
    // number while the payment names 13.
    exec(QStringLiteral("UPDATE agentmove SET agentid = 12, GenAccno = '113011012'"));
    const QStringList apart = everything();
    const LoadedPayment l = load();
    PaymentBoxes now = l.shown;
    now.statement = QStringLiteral("رد مبلغ");
    const auto r = modify(l, now);
    ASSERT_TRUE(r.refused());
    EXPECT_EQ(r.reason, int(PaymentRefusal::NoLedgerRow));
    EXPECT_TRUE(r.message.contains(QStringLiteral("في كشف حساب الجهة رقم 12 وليس في كشف حساب الجهة رقم 13")))
        << r.message.toStdString();
    EXPECT_EQ(everything(), apart);
}

// Two clerks opened a payment (to customer 12, to vendor 5); one changed
// its amount, its date, its statement or its payee. The other's change
// from his form, which still shows the payment as it was, wrote every box
// of that form back over the first clerk's change; now it is refused
// saying the payment was changed since it was shown, and so is his void,
// with nothing written. Loaded again, his own change is saved beside it.
TEST_F(PaymentChangeTest, AFormLoadedBeforeAnotherClerkChangedThePaymentIsNotSavedOverTheChange)
{
    struct Case {
        const char* name;
        std::function<PaymentBoxes(const LoadedPayment&)> change;
        const char* stored;  // the value the first clerk's change left, read back
        const char* column;
    };
    const Case cases[] = {
        {"its amount", [](const LoadedPayment& l) { return withAmount(l, "120"); }, "120.0000", "xmoney"},
        {"its date",
         [](const LoadedPayment& l) {
             PaymentBoxes b = l.shown;
             b.date = March10.addDays(-1);
             return b;
         },
         "2025-03-09", "xdate"},
        {"its statement",
         [](const LoadedPayment& l) {
             PaymentBoxes b = l.shown;
             b.statement = QStringLiteral("رد مبلغ");
             return b;
         },
         "رد مبلغ", "description"},
        {"its payee",
         [](const LoadedPayment& l) {
             PaymentBoxes b = l.shown;
             b.payee = QStringLiteral("خالد");
             return b;
         },
         "خالد", "name"},
    };
    const QString refused = QStringLiteral("تم تعديل هذا الايصال من مستخدم آخر بعد عرضه، ");
    for (const PartyKind kind : {PartyKind::Customer, PartyKind::Vendor}) {
        db->reset();
        saved(kind, "100");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == PartyKind::Vendor ? " of a vendor" : " of a customer"));
            const LoadedPayment stale = load();
            const auto done = modify(load(), c.change(load()));
            ASSERT_TRUE(done.saved()) << done.message.toStdString();
            const QStringList before = everything();

            PaymentBoxes late = stale.shown;
            late.bank = QStringLiteral("مصرف الجمهورية");
            const auto m = modify(stale, late);
            ASSERT_TRUE(m.refused());
            EXPECT_EQ(m.reason, int(PaymentRefusal::Changed));
            EXPECT_EQ(m.message, refused + QStringLiteral("لم يتم حفظ التعديل. اعرض الايصال من جديد ثم أعد التعديل"));
            const auto v = voidIt(stale);
            ASSERT_TRUE(v.refused());
            EXPECT_EQ(v.reason, int(PaymentRefusal::Changed));
            EXPECT_EQ(v.message, refused + QStringLiteral("لم يتم الغاء الايصال. اعرض الايصال من جديد ثم أعد الالغاء"));
            EXPECT_EQ(everything(), before);

            const LoadedPayment again = load();
            PaymentBoxes bank = again.shown;
            bank.bank = QStringLiteral("مصرف الجمهورية");
            const auto r = modify(again, bank);
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
            EXPECT_EQ(rows(QStringLiteral("SELECT %1, bank FROM paidout WHERE returnno = 9").arg(QLatin1String(c.column))),
                      QStringList{QString::fromUtf8(c.stored) + QStringLiteral("|مصرف الجمهورية")});
        }
    }
}

// Two clerks change one vendor payment at once from forms loaded together,
// one its amount, the other its statement: one change is saved whole and
// the other clerk is told the payment changed under him, whichever commits
// first; neither writes his form's other boxes back over the other's.
TEST_F(PaymentChangeTest, TwoClerksChangingOnePaymentAtOnceKeepOneChangeWhole)
{
    constexpr int kRounds = 8;
    const long long retriedBefore = vdb::retryCount();
    for (int round = 1; round <= kRounds; ++round) {
        const std::string at = "round " + std::to_string(round);
        db->reset();
        saved(PartyKind::Vendor, "100");
        const LoadedPayment l = load();
        std::mutex m;
        QList<std::pair<int, core::Outcome<ModifiedPayment>>> answers;
        const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int clerk) {
            core::Context there = ctx;
            there.connection = c.connection;
            PaymentBoxes now = clerk == 0 ? withAmount(l, "120") : l.shown;
            if (clerk == 1)
                now.statement = QStringLiteral("رد مبلغ");
            core::Outcome<ModifiedPayment> r = modifyPayment(there, l, now);
            while (r.asking())
                r = r.answer(true);
            const std::lock_guard<std::mutex> hold(m);
            answers.append({clerk, r});
        });
        ASSERT_EQ(failures, (std::vector<std::string>{"", ""})) << at;
        int done = 0;
        int winner = -1;
        for (const auto& [clerk, r] : answers) {
            if (r.saved()) {
                ++done;
                winner = clerk;
                continue;
            }
            EXPECT_EQ(r.reason, int(PaymentRefusal::Changed)) << at << ": " << r.message.toStdString();
        }
        EXPECT_EQ(done, 1) << at;
        EXPECT_EQ(rows(QStringLiteral("SELECT xmoney, description FROM paidout WHERE returnno = 9")),
                  QStringList{winner == 0 ? QStringLiteral("120.0000|دفعة على الحساب")
                                          : QStringLiteral("100.0000|رد مبلغ")})
            << at;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM vendorstatment WHERE Debit <> 0")), QStringList{"1"}) << at;
    }
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
}

// A custody payment's change, also at REPEATABLE READ (where the program
// keeps its saves on a server that logs by statement), paused once it holds
// its rows: the record of a custody another payment hands out under the
// next serial (a payment saved, or changed to pay a custody, meanwhile)
// goes in at once. The change holds its custody's record by its key; a
// locking read along the serials held the gap past it until the change
// ended, and the other payment's save waited there.
TEST_F(PaymentChangeTest, ACustodyPaymentsChangeHoldsNoGapWhereTheNextCustodysRecordGoes)
{
    for (const bool repeatableRead : {false, true}) {
        SCOPED_TRACE(repeatableRead ? "REPEATABLE READ" : "READ COMMITTED");
        SetUp();
        const SavedPayment custody = saved(PartyKind::Other, "200");
        ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM petty WHERE seqsn = %1").arg(custody.seqsn)),
                  QStringList{"1"});
        const LoadedPayment l = load();
        vdb::Connection station;
        vtest::configure(station, db->name());
        if (repeatableRead)
            station.execute(QStringLiteral("SET SESSION tx_isolation = 'REPEATABLE-READ'"));
        core::Context c = ctx;
        c.connection = &station;
        bool paused = false, recordWent = false;
        {
            core::ScopedFaultHook hook([&](const QString& step) {
                if (step == QLatin1String("traceop") && !std::exchange(paused, true))
                    recordWent = vtest::insertsWithoutWaiting(
                        db->name(), QStringLiteral("INSERT INTO petty (pettyid, amount, docno, seqsn) VALUES "
                                                   "(900, 100, '000010', %1)")
                                        .arg(custody.seqsn + 1));
            });
            core::Outcome<ModifiedPayment> r = modifyPayment(c, l, withAmount(l, "250"));
            while (r.asking())
                r = r.answer(true);
            ASSERT_TRUE(r.saved()) << r.message.toStdString();
        }
        EXPECT_TRUE(paused);
        EXPECT_TRUE(recordWent);
        EXPECT_EQ(rows(QStringLiteral("SELECT amount, seqsn FROM petty")),
                  QStringList{QStringLiteral("250.0000|%1").arg(custody.seqsn)});
        if (HasFailure())
            return;
    }
}

TEST_F(PaymentChangeTest, UnderItsNumberEveryRowKeepsItsKeySerialAndMarks)
{
    // The custody movement keeps its key too.
    const auto keysAndMarks = [] {
        return vtest::voucherKeysAndMarks(rows, QStringLiteral("SELECT sn, seqsn, xtime FROM paidout WHERE returnno = 9")) +
               rows(QStringLiteral("SELECT sn, seqsn FROM pettydetails ORDER BY sn"));
    };
    struct Case {
        const char* name;
        PartyKind kind;
        bool settled;          // the party's row settled (then only the texts may change)
        const char* amount;    // the new amount; null: the statement changes
        const char* changed;   // a statement that reads what the change wrote
        QStringList expected;
    };
    const Case cases[] = {
        {"settled customer, new statement", PartyKind::Customer, true, nullptr,
         "SELECT paxname, Debit FROM agentmove", {"سداد قيمة تذكرة سالم|300.0000"}},
        {"customer, new amount", PartyKind::Customer, false, "350",
         "SELECT a.Debit, m.Debit, p.xmoney FROM agentmove a, invmovement m, paidout p WHERE p.returnno = 9",
         {"350.0000|350.0000|350.0000"}},
        {"settled vendor, new statement", PartyKind::Vendor, true, nullptr,
         "SELECT Description, Debit FROM vendorstatment", {"سداد قيمة تذكرة|300.0000"}},
        {"vendor, new amount", PartyKind::Vendor, false, "350", "SELECT Debit, amount FROM vendorstatment",
         {"350.0000|-350.0000"}},
        {"custody, new amount", PartyKind::Other, false, "350", "SELECT pcredit FROM pettydetails", {"350.0000"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clear({"paidout", "details", "agentmove", "invmovement", "vendorstatment", "pettydetails", "petty", "traceop",
               "numbercounter", "genusn"});
        saved(k.kind, "300");
        vtest::markVoucherRows(exec, QStringLiteral("110101"), k.settled);
        const QStringList before = keysAndMarks();
        const LoadedPayment l = load();
        PaymentBoxes now = k.amount ? withAmount(l, k.amount) : l.shown;
        if (!k.amount)
            now.statement = QStringLiteral("سداد قيمة تذكرة");
        const auto r = modify(l, now);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
        EXPECT_EQ(keysAndMarks(), before);
        EXPECT_EQ(rows(QString::fromUtf8(k.changed)), k.expected);

        // Loaded and modified again with nothing changed: no row changes.
        const QStringList written = voucherRows();
        const LoadedPayment again = load();
        ASSERT_TRUE(modify(again, again.shown).saved());
        EXPECT_EQ(voucherRows(), written);
    }
}

} // namespace

// A voided payment stays as its void left it: a second void says so and
// writes nothing, a modification does not bring it back, and the load says
// it is void.
TEST_F(PaymentChangeTest, AVoidedPaymentIsVoidedOnceAndNeverModified)
{
    saved(PartyKind::Vendor, "200");
    const LoadedPayment live = load();
    EXPECT_FALSE(live.voided);
    ASSERT_TRUE(voidIt(live).saved());
    const LoadedPayment l = load();
    EXPECT_TRUE(l.voided);
    const QStringList before = everything();
    const auto again = voidPayment(ctx, l, l.shown);
    ASSERT_TRUE(again.refused());
    EXPECT_EQ(again.message, QStringLiteral("تم الغاء هذا الايصال سابقاً"));
    for (const LoadedPayment* loaded : {&l, &live}) {
        const auto r = modify(*loaded, withAmount(*loaded, "200"));
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, QStringLiteral("لا يمكن تعديل ايصال ملغي"));
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(rows(QStringLiteral("SELECT xstatus FROM paidout WHERE returnno = 9")), QStringList{"VO"});
}

TEST_F(PaymentChangeTest, AModificationThatWouldPostAnotherPaymentIsRefusedBeforeAnythingIsWritten)
{
    saved(PartyKind::Customer, "200");
    const LoadedPayment l = load();
    const QStringList before = everything();
    struct Case {
        const char* name;
        std::function<void(PaymentBoxes&)> change;
        const char* message;
        QString focus;
    };
    const Case cases[] = {
        {"zero rate", [](PaymentBoxes& b) { b.rate = Rate(); }, "سعر الصرف يجب ان لا يساوي صفر", paymentBox::Rate},
        {"stale rate", [](PaymentBoxes& b) { b.rate = *Rate::parse(QStringLiteral("0.206186")); },
         "عملة الخزينة وعملة الحساب واحدة: سعر الصرف يجب ان يساوي 1 والمبلغ المعادل يساوي المبلغ", paymentBox::Rate},
        {"negative", [](PaymentBoxes& b) { b.amount = b.equivalent = a("-50"); b.amountText = QStringLiteral("-50"); },
         "يجب  تحديد المبلغ المصروف", paymentBox::Amount},
        {"blank statement", [](PaymentBoxes& b) { b.statement = QStringLiteral("  "); }, "يجب  تحديد البيــان",
         QStringLiteral("EE5")},
        {"no such customer", [](PaymentBoxes& b) { b.partyCode = QStringLiteral("404"); }, "هذا الرقم غير موجود",
         paymentBox::PartyCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentBoxes now = l.shown;
        c.change(now);
        const auto r = modify(l, now);
        ASSERT_TRUE(r.refused());
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focus, c.focus);
    }
    EXPECT_EQ(everything(), before);
}

// The loaded amounts keep the places of their own currencies: a USD
// payment of a company of three places shows "100.00".
TEST_F(PaymentChangeTest, LoadedAmountsKeepThePlacesOfTheirCurrency)
{
    exec(QStringLiteral("INSERT INTO currnsz (xcurr, decimalplace, sn) VALUES ('LYD', 3, 1), ('USD', 2, 2)"));
    exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8)"));
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xdate, docno, name, description, "
                        "xmoney, PType, toacc, glaccno, usersign, cvstatus, xrate, amount, toxcurr, seqsn) VALUES "
                        "(9, 1, 'USD', '110101', '2025-03-10', '0', 'علي', 'دفعة', 100, 0, '12', '113011012', 'AH', 0, "
                        "1, 100, 'USD', 77)"));
    const auto r = loadPayment(ctx, PaymentKey{1, QStringLiteral("USD"), QStringLiteral("110101"), 9}, true);
    ASSERT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(r.numbers.shown.amountText, "100.00");
    EXPECT_EQ(r.numbers.shown.equivalentText, "100.00");
}

// Two branches paying custodies out of one box give their payments one
// number: each payment hands out a custody of its own, under its record's
// number, and what is spent from one is never the other's. Both changed at
// once, round after round: both are saved, none ran again, and each custody
// keeps what its payment handed out less what was spent from it.
TEST_F(PaymentChangeTest, TwoBranchesPaymentsNumberedAlikeHandOutTwoCustodiesChangedAtOnce)
{
    constexpr int kRounds = 6;
    // A workstation of the branch, with the company's petty-cash heading.
    const auto inBranch = [](const core::Context& c, int branch) {
        core::Context b = c;
        b.officeId = branch;
        b.settings.GenPettyCashCode = ctx.settings.GenPettyCashCode;
        return b;
    };
    const long long retriedBefore = vdb::retryCount();
    for (int round = 1; round <= kRounds; ++round) {
        const std::string at = "round " + std::to_string(round);
        QList<LoadedPayment> loaded;
        QStringList custodies;
        for (int branch : {1, 2}) {
            NewPayment n = vtest::custodyPayment(core::sixDigits(round), March10, QStringLiteral("110101"),
                                                 QStringLiteral("115011001"), "200", QStringLiteral("عهدة"));
            n.paymentName = QStringLiteral("نقدا");
            const PaymentResult r = savePayment(inBranch(ctx, branch), n);
            ASSERT_TRUE(r.saved()) << at << ": " << r.message.toStdString();
            ASSERT_EQ(r.numbers.returnNo, round) << at;
            ASSERT_EQ(r.numbers.docno, QStringLiteral("110101-") + core::sixDigits(round)) << at;
            custodies << rows(QStringLiteral("SELECT pid FROM pettydetails WHERE seqsn = %1").arg(r.numbers.seqsn))
                             .value(0);
            const auto l = loadPayment(inBranch(ctx, branch),
                                       PaymentKey{branch, QStringLiteral("LYD"), QStringLiteral("110101"), round});
            ASSERT_TRUE(l.saved()) << at << ": " << l.message.toStdString();
            loaded << l.numbers;
        }
        // Two custodies, each under its own record's number.
        ASSERT_NE(custodies[0], custodies[1]) << at;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM petty WHERE pettyid IN (%1)").arg(custodies.join(','))),
                  QStringList{"2"})
            << at;
        // What was spent of the first branch's meanwhile.
        exec(QStringLiteral("INSERT INTO pettydetails (pid, pdebit, balance, Frmacc, toacc, settleno, seqsn) VALUES "
                            "('%1', 30, 30, '511', '115011001', %2, %3)")
                 .arg(custodies[0])
                 .arg(round)
                 .arg(9000 + round));

        std::mutex m;
        QStringList refused;
        const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int w) {
            core::Outcome<ModifiedPayment> r =
                modifyPayment(inBranch(c, w + 1), loaded[w], withAmount(loaded[w], "250"));
            while (r.asking())
                r = r.answer(true);
            if (!r.saved()) {
                const std::lock_guard<std::mutex> hold(m);
                refused << r.message;
            }
        });
        EXPECT_EQ(failures, (std::vector<std::string>{"", ""})) << at;
        EXPECT_EQ(refused, QStringList()) << at;
        // Each custody what its payment now hands out less what was spent
        // of it, nothing under the payments' number.
        EXPECT_EQ(rows(QStringLiteral("SELECT pid, SUM(pcredit) - SUM(pdebit) FROM pettydetails WHERE pid IN (%1) "
                                      "GROUP BY pid ORDER BY pid = '%2' DESC")
                           .arg(custodies.join(','), custodies[0])),
                  (QStringList{custodies[0] + "|220.0000", custodies[1] + "|250.0000"}))
            << at;
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM pettydetails WHERE pid = '110101-%1'")
                           .arg(core::sixDigits(round))),
                  QStringList{"0"})
            << at;
    }
    // None waited for another in a circle.
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
}
