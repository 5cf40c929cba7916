// Held cheques: the list of non-cash customer receipts with their ledger
// row's mark; an approval clears the mark on the receipt and every row of
// it (found by its key, whatever their currency) in one transaction, with
// its audit row, after which the customer's statement counts it; a
// withdrawal holds it again; a failure part-way leaves every row held.
#include "cash/core/HeldCheques.h"

#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/db/Retries.h"
#include "shell/core/FaultHook.h"
#include "support/BookInvariants.h"
#include "support/CoreContext.h"
#include "support/WorkedReceipt.h"
#include "support/Workstations.h"
#include "vouchers/core/ReceiptChange.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTimeZone>

#include <functional>
#include <mutex>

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

// A cheque acted on from a list shown before another workstation changed
// its receipt is decided on the receipt as it stands: voided, moved to
// another bank, given another customer, or approved already, it is refused
// in words and no row of it changes (nor the rows the receipt left behind).
// The list shown again leaves a voided receipt out, and shows a moved one in
// its new bank only.
TEST_F(HeldChequesTest, AChequeChangedSinceTheListWasShownIsRefusedAndNothingChanges)
{
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        HeldRefusal reason;
        QStringList listedAfter;  // the documents the list shows again
    } cases[] = {
        {"voided",
         [] {
             const auto l = vouchers::loadReceipt(ctx, {1, QStringLiteral("USD"), Bank, 7});
             ASSERT_TRUE(l.saved()) << l.message.toStdString();
             ASSERT_TRUE(answered(vouchers::voidReceipt(ctx, l.numbers, l.numbers.shown)).saved());
         },
         HeldRefusal::Changed, {}},
        {"moved to another bank",
         [] {
             const auto l = vouchers::loadReceipt(ctx, {1, QStringLiteral("USD"), Bank, 7});
             ASSERT_TRUE(l.saved()) << l.message.toStdString();
             vouchers::ReceiptBoxes now = l.numbers.shown;
             now.voucher.cashAccount = QStringLiteral("112002");
             now.voucher.cashAccountName = QStringLiteral("مصرف الوحدة");
             auto r = vouchers::modifyReceipt(ctx, l.numbers, now);
             while (r.asking())
                 r = r.answer(true);
             ASSERT_TRUE(r.saved()) << r.message.toStdString();
         },
         HeldRefusal::Changed, {QStringLiteral("112002-000001")}},
        {"given another customer",
         [] {
             const auto l = vouchers::loadReceipt(ctx, {1, QStringLiteral("USD"), Bank, 7});
             ASSERT_TRUE(l.saved()) << l.message.toStdString();
             vouchers::ReceiptBoxes now = l.numbers.shown;
             now.voucher.partyCode = QStringLiteral("14");
             now.voucher.partyName = QStringLiteral("شركة المدار");
             now.voucher.partyAccount = QStringLiteral("113011014");
             auto r = vouchers::modifyReceipt(ctx, l.numbers, now);
             while (r.asking())
                 r = r.answer(true);
             ASSERT_TRUE(r.saved()) << r.message.toStdString();
         },
         HeldRefusal::Changed, {Docno}},
        {"approved already", [] { ASSERT_TRUE(answered(approveCheque(ctx, listHeldCheques(ctx, march()).first())).saved()); },
         HeldRefusal::Already, {Docno}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('112002', 'مصرف الوحدة', 6, 'USD')"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('14', 'شركة المدار', '113011014')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('113011014', 'شركة المدار', 6, 'LYD')"));
        const QVector<HeldCheque> shown = listHeldCheques(ctx, march());
        ASSERT_EQ(shown.size(), 1);
        ASSERT_TRUE(shown.first().held);
        c.meanwhile();
        const QString before = rows(QStringLiteral("SELECT GROUP_CONCAT(chqflg ORDER BY sn) FROM agentmove")).join(QString()) +
                               rows(QStringLiteral("SELECT GROUP_CONCAT(chqflg ORDER BY sn) FROM details")).join(QString()) +
                               rows(QStringLiteral("SELECT GROUP_CONCAT(chqflg ORDER BY sn) FROM receipt")).join(QString());
        const auto r = answered(approveCheque(ctx, shown.first()));
        EXPECT_FALSE(r.saved());
        EXPECT_EQ(r.reasonAs<HeldRefusal>(), c.reason) << r.message.toStdString();
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_EQ(rows(QStringLiteral("SELECT GROUP_CONCAT(chqflg ORDER BY sn) FROM agentmove")).join(QString()) +
                      rows(QStringLiteral("SELECT GROUP_CONCAT(chqflg ORDER BY sn) FROM details")).join(QString()) +
                      rows(QStringLiteral("SELECT GROUP_CONCAT(chqflg ORDER BY sn) FROM receipt")).join(QString()),
                  before);
        QStringList listed;
        for (const HeldCheque& h : listHeldCheques(ctx, march()))
            listed << h.docno();
        EXPECT_EQ(listed, c.listedAfter);
    }
}

// One workstation approves and withdraws the held cheques of the list over
// and over while, on three others, the same receipts are changed, voided,
// moved to the other bank and back, and settled with the customer's
// invoices and released again. Every approval and withdrawal takes the
// receipt's rows in the order the receipt's other writers take them, so no
// save waits for another in a circle (none is run again after a deadlock or
// a lock wait given up, none fails, none shows a clerk a lock error), and
// each one decides on the receipt as it stands under its lock: the mark of
// every live receipt is the same on it and on each of its rows in the
// customer ledger and the journal, and the books hold.
TEST_F(HeldChequesTest, ApprovalsWhileOthersChangeSettleAndMoveTheSameReceiptsNeverDeadlock)
{
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES ('112002', 'مصرف الوحدة', 6, 'USD')"));
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode, xstatus) VALUES "
                        "(20, 1, 'USD', '112002', 4, 'NW')"));
    // Three more cheques of 250 USD (1200 LYD on the customer's account), and
    // as many invoices of his of 1200 LYD to settle them with.
    for (int k = 0; k < 3; ++k) {
        vouchers::NewReceipt n = vtest::workedReceipt(March15);
        n.proposedNo = QStringLiteral("%1").arg(8 + k, 6, 10, QLatin1Char('0'));
        n.cashAccount = Bank;
        n.cashAccountName = QStringLiteral("مصرف الجمهورية");
        n.boxCurrency = QStringLiteral("USD");
        n.partyAccount = QStringLiteral("113011012");
        n.amountText = QStringLiteral("250");
        n.amount = a("250");
        n.rate = *Rate::parse(QStringLiteral("4.8"));
        n.equivalent = a("1200");
        n.paymentType = 1;
        n.paymentName = QStringLiteral("صك");
        n.bank = QStringLiteral("مصرف الجمهورية");
        n.chequeNo = QString::number(556680 + k);
        const auto r = vouchers::saveReceipt(ctx, n);
        ASSERT_TRUE(r.saved()) << r.message.toStdString();
    }
    exec(QStringLiteral("INSERT INTO agentmove (agentid, Docno, Debit, Credit, xcurr, srvcode, xdate, GenOfficeID) VALUES "
                        "(12, 'INV-1', 1200, 0, 'LYD', 1, '2024-03-15', 1), (12, 'INV-2', 1200, 0, 'LYD', 1, '2024-03-15', 1), "
                        "(12, 'INV-3', 1200, 0, 'LYD', 1, '2024-03-15', 1)"));
    ASSERT_EQ(listHeldCheques(ctx, march()).size(), 4);

    constexpr int kRounds = 10;
    const long long retriedBefore = vdb::retryCount();
    std::mutex seen;
    QStringList lockErrors, conflicts;
    QMap<QString, int> saved;  // by kind of save
    const auto note = [&](bool done, const QString& message, const char* what) {
        const std::lock_guard<std::mutex> hold(seen);
        if (done)
            ++saved[QLatin1String(what)];
        static thread_local long long met = 0;
        if (vdb::threadRetryCount() != met) {
            met = vdb::threadRetryCount();
            conflicts << QLatin1String(what) + QStringLiteral(": ") + vdb::threadLastConflict();
        }
        if (message.contains(QLatin1String("Deadlock"), Qt::CaseInsensitive) ||
            message.contains(QLatin1String("Lock wait"), Qt::CaseInsensitive))
            lockErrors << message;
    };
    const auto failures = vtest::atOnce(db->name(), 4, [&](const core::Context& on, int station) {
        core::Context here = ctx;
        here.connection = on.connection;
        // The receipts of both banks as they stand, live ones only.
        const auto live = [&] {
            QList<vouchers::ReceiptKey> keys;
            vdb::Query q(here.company());
            q.setSql(QStringLiteral("SELECT fracc, receiptno FROM receipt WHERE seqsn > 0 AND NOT (xstatus <=> 'VO') "
                                    "ORDER BY sn"));
            q.open();
            for (; !q.eof(); q.next())
                keys << vouchers::ReceiptKey{1, QStringLiteral("USD"), q.field(0).asString().trimmed(),
                                             q.field(1).asInt64()};
            return keys;
        };
        for (int round = 0; round < kRounds; ++round) {
            switch (station) {
            case 0:
                // The clerk of the held cheques: each cheque of the list
                // approved when held, its approval withdrawn when not.
                for (const HeldCheque& row : listHeldCheques(here, march())) {
                    const core::Outcome<> r = answered(row.held ? approveCheque(here, row) : withdrawApproval(here, row));
                    note(r.saved(), r.message, row.held ? "approval" : "withdrawal");
                }
                break;
            case 1:
            case 2:
                // A change of each receipt's amount, its move to the other
                // bank (and back, the next round), and in the last round
                // the void of each (the live ones looked for again, a few
                // times, while each is refused as settled or moved since).
                if (station == 1 && round == kRounds - 1) {
                    for (int pass = 0; pass < 5; ++pass) {
                        bool voided = false;
                        for (const vouchers::ReceiptKey& key : live()) {
                            const auto loaded = vouchers::loadReceipt(here, key);
                            if (!loaded.saved())
                                continue;
                            const core::Outcome<> r =
                                answered(vouchers::voidReceipt(here, loaded.numbers, loaded.numbers.shown));
                            note(r.saved(), r.message, "void");
                            voided = voided || r.saved();
                        }
                        if (voided)
                            break;
                    }
                    break;
                }
                for (const vouchers::ReceiptKey& key : live()) {
                    const auto loaded = vouchers::loadReceipt(here, key);
                    if (!loaded.saved())
                        continue;
                    vouchers::ReceiptBoxes now = loaded.numbers.shown;
                    if (station == 1) {
                        now.voucher.amount = now.voucher.amount == a("250") ? a("251") : a("250");
                        now.voucher.amountText = now.voucher.amount.toString();
                        now.voucher.equivalent = now.voucher.amount.times(*Rate::parse(QStringLiteral("4.8")));
                        now.equivalentText = now.voucher.equivalent.toString();
                    } else {
                        now.voucher.cashAccount = key.cashAccount == Bank ? QStringLiteral("112002") : Bank;
                        now.voucher.cashAccountName = QStringLiteral("مصرف");
                    }
                    auto r = vouchers::modifyReceipt(here, loaded.numbers, now);
                    while (r.asking())
                        r = r.answer(true);
                    note(r.saved(), r.message, station == 1 ? "change" : "move");
                }
                break;
            default: {
                // Each open receipt row of the customer settled with an open
                // invoice of the same value, then the settlements released.
                vdb::Query q(here.company());
                q.setSql(QStringLiteral("SELECT r.sn, r.Docno, i.sn, i.Docno FROM agentmove r JOIN agentmove i ON "
                                        "i.agentid = r.agentid AND i.Debit = r.Credit AND i.applyx = 0 AND i.srvcode = 1 "
                                        "WHERE r.agentid = 12 AND r.srvcode = 4 AND r.applyx = 0 AND r.Credit > 0 "
                                        "ORDER BY r.sn, i.sn"));
                q.open();
                QList<std::pair<ledger::SettlementLine, ledger::SettlementLine>> pairs;
                QSet<qint64> taken;
                for (; !q.eof(); q.next())
                    if (!taken.contains(q.field(0).asInt64()) && !taken.contains(q.field(2).asInt64())) {
                        taken << q.field(0).asInt64() << q.field(2).asInt64();
                        pairs.append({{q.field(0).asInt64(), q.field(1).asString()},
                                      {q.field(2).asInt64(), q.field(3).asString()}});
                    }
                q.close();
                for (const auto& [receipt, invoice] : pairs) {
                    ledger::SettleRequest s;
                    s.book = ledger::SettlementBook::Customer;
                    s.lines = {receipt, invoice};
                    s.value = {QStringLiteral("a.Credit + a.extracomm"), QStringLiteral("a.Debit")};
                    s.partyNo = QStringLiteral("12");
                    s.partyName = QStringLiteral("شركة النخيل");
                    const auto settled = ledger::settle(here, s);
                    note(settled.saved(), settled.message, "settlement");
                }
                vdb::Query settled(here.company());
                settled.setSql(QStringLiteral("SELECT DISTINCT compromise FROM agentmove WHERE applyx = 1 ORDER BY 1"));
                settled.open();
                QStringList numbers;
                for (; !settled.eof(); settled.next())
                    numbers << settled.field(0).asString();
                settled.close();
                if (round % 2 == 1)
                    for (const QString& n : numbers) {
                        auto u = ledger::undoSettlement(here, ledger::SettlementBook::Customer, n,
                                                        QStringLiteral("شركة النخيل"), 3);
                        while (u.asking())
                            u = u.answer(true);
                        note(u.saved(), u.message, "release");
                    }
            }
            }
        }
    });
    ASSERT_EQ(failures, (std::vector<std::string>(4, std::string())));
    EXPECT_EQ(lockErrors, QStringList{});
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0) << conflicts.join(QLatin1Char('\n')).toStdString();
    // Each kind of save met the others: every one was saved at least once.
    for (const char* kind : {"approval", "withdrawal", "change", "move", "void", "settlement", "release"})
        EXPECT_GT(saved.value(QLatin1String(kind)), 0) << kind;
    // The mark of each live cheque: one on its receipt and on every live
    // row of it in the customer ledger and the journal.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT r.fracc, r.receiptno, r.chqflg, a.sn, a.chqflg FROM receipt r JOIN agentmove a ON a.seqsn = "
                  "r.seqsn AND a.srvcode = 4 AND a.Docno = CONCAT(r.fracc, '-', LPAD(r.receiptno, 6, '0')) WHERE "
                  "r.seqsn > 0 AND NOT (r.xstatus <=> 'VO') AND NOT (a.chqflg <=> r.chqflg) UNION ALL "
                  "SELECT r.fracc, r.receiptno, r.chqflg, d.sn, d.chqflg FROM receipt r JOIN details d ON d.seqsn = "
                  "r.seqsn AND d.srvcode = 4 AND d.docno = CONCAT(r.fracc, '-', LPAD(r.receiptno, 6, '0')) WHERE "
                  "r.seqsn > 0 AND NOT (r.xstatus <=> 'VO') AND NOT (d.chqflg <=> r.chqflg)")),
              QStringList{});
    // Every rule of the books holds, but the numbers' (the suite's receipt
    // numbers start at 7).
    QList<vtest::BrokenRule> rules = vtest::checkBooks(ctx);
    rules.removeIf([](const vtest::BrokenRule& r) { return r.rule.startsWith(QLatin1String("numbers are given")); });
    const QString broken = vtest::brokenReport(rules);
    EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
}

} // namespace
