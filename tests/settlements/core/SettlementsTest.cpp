// Settling party-ledger lines: a balanced group marked under a new number
// with its audit rows, refusals that write nothing (a difference, a shown
// number in use, a scratch selection changed behind the form, a line
// settled meanwhile by another workstation), the number skip, the undo with
// its difference question, and the deletion of a settled line.
#include "ledger/core/Settlements.h"
#include "platform/db/StatementTap.h"
#include "statements/core/Ledgers.h"

#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using ledger::SettlementBook;
using ledger::SettlementLine;
using money::Amount;

namespace {

class SettlementsTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("stl")); }
    void SetUp() override { db->reset(); }

    // A customer line of customer 15: local debit and credit, extra
    // commission and the commission kept on a refund.
    static void customerLine(int sn, const char* debit, const char* credit, const char* extra = "0",
                             const char* status = "NW", const char* monyComm = "0", int code = 1,
                             const char* docno = nullptr)
    {
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, XDate, Docno, srvcode, Status, Debit, Credit, "
                            "extracomm, MonyComm, xcurr, airlineid) VALUES (%1, 15, '1201015', '2026-03-0%1', '%2', %3, "
                            "'%4', %5, %6, %7, %8, 'LYD', '')")
                 .arg(sn)
                 .arg(docno ? QLatin1String(docno) : QStringLiteral("T%1").arg(sn))
                 .arg(code)
                 .arg(QLatin1String(status), QLatin1String(debit), QLatin1String(credit), QLatin1String(extra),
                      QLatin1String(monyComm)));
    }

    static ledger::SettlementValue customerValue()
    {
        const statements::LineValue& v = statements::customerLedger().local;
        return {v.credit, v.debit};
    }

    static ledger::SettleRequest customerRequest(const QList<qint64>& sns, const QString& shown = "000001")
    {
        ledger::SettleRequest r;
        r.book = SettlementBook::Customer;
        for (qint64 sn : sns)
            r.lines << SettlementLine{sn, QStringLiteral("T%1").arg(sn)};
        r.value = customerValue();
        r.partyNo = QStringLiteral("15");
        r.partyName = QStringLiteral("وكالة");
        r.shownNumber = shown;
        return r;
    }

    static QStringList marks() { return rows("SELECT sn, applyx, IFNULL(compromise, '') FROM agentmove ORDER BY sn"); }
};

TEST_F(SettlementsTest, ThreeBalancedLinesTakeTheFirstNumberWithFourAuditRowsOfOneSerial)
{
    customerLine(1, "0", "100");
    customerLine(2, "0", "50");
    customerLine(3, "150", "0");
    customerLine(4, "70", "0");  // not chosen
    EXPECT_EQ(ledger::proposedSettlementNo(ctx, SettlementBook::Customer), "000001");

    const auto o = ledger::settle(ctx, customerRequest({1, 2, 3}));
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.numbers.number, "000001");
    EXPECT_EQ(marks(), (QStringList{"1|1|000001", "2|1|000001", "3|1|000001", "4|0|"}));
    EXPECT_EQ(rows("SELECT sn FROM compromisn"), QStringList{"1"});
    const QString serial = QString::number(o.numbers.serial);
    EXPECT_GT(o.numbers.serial, 0);
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop ORDER BY sn"),
              (QStringList{"تسوية|000001|وكالة|T1|" + serial, "تسوية|000001|وكالة|T2|" + serial,
                           "تسوية|000001|وكالة|T3|" + serial, "تسوية|000001|وكالة|15|" + serial}));
    EXPECT_EQ(ledger::proposedSettlementNo(ctx, SettlementBook::Customer), "000002");
}

TEST_F(SettlementsTest, RefusalsWriteNothing)
{
    customerLine(1, "0", "100");
    customerLine(2, "100.001", "0");
    customerLine(3, "100", "0", "0", "NW", "0", 1);
    customerLine(4, "0", "90", "10");       // extra commission counts with the credit
    customerLine(5, "0", "100", "0", "RF", "5");  // the refund's kept commission does not

    struct Case {
        QList<qint64> sns;
        const char* message;  // empty: settled
    };
    // A difference of 0.001, none chosen: refused; the statement's line value
    // balances 3 against 4, and 3 against the refund 5.
    for (const Case& c : {Case{{1, 2}, ledger::kSettleNotZero}, Case{{}, ledger::kSettleEmpty}}) {
        const auto o = ledger::settle(ctx, customerRequest(c.sns));
        EXPECT_TRUE(o.refused());
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE applyx = 1 OR compromise <> ''"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM traceop) + (SELECT COUNT(*) FROM compromisn)"), QStringList{"0"});
    const auto totals = ledger::settlementTotals(ctx, SettlementBook::Customer, {3, 4}, customerValue());
    EXPECT_EQ(totals.difference(), Amount());
    EXPECT_TRUE(ledger::settle(ctx, customerRequest({3, 4})).saved());
    customerLine(6, "100", "0");
    EXPECT_TRUE(ledger::settle(ctx, customerRequest({5, 6}, "000002")).saved());
}

// The shown number's check and the emptying of the form's selection go to
// the server with the statement that draws the number and marks the lines,
// not in round trips of their own.
TEST_F(SettlementsTest, TheShownNumberAndTheSelectionGoWithTheSavingStatement)
{
    customerLine(1, "0", "100");
    customerLine(2, "100", "0");
    ledger::SettleRequest r = customerRequest({1, 2});
    r.scratchTable = ledger::settlementScratch(ctx, SettlementBook::Customer);
    exec(QStringLiteral("INSERT INTO `%1` (sn) VALUES (1), (2)").arg(r.scratchTable));
    QStringList sent;
    vdb::setStatementTap([&](const vdb::Connection&, const QByteArray& text) { sent << QString::fromUtf8(text); });
    const auto o = ledger::settle(ctx, r);
    vdb::setStatementTap({});
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    for (const QString& part : {QStringLiteral("compromise = '000001'"), r.scratchTable}) {
        const QStringList with = sent.filter(part);
        ASSERT_EQ(with.size(), 1) << part.toStdString() << "\n" << sent.join(u'\n').toStdString();
        EXPECT_TRUE(with.first().contains(QStringLiteral("UPDATE agentmove SET applyx = 1"))) << part.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(r.scratchTable)), QStringList{"0"});
    EXPECT_EQ(marks(), (QStringList{"1|1|000001", "2|1|000001"}));
}

TEST_F(SettlementsTest, AShownNumberInTheLedgerIsRefusedUntilSkipped)
{
    customerLine(1, "0", "100");
    customerLine(2, "100", "0");
    // A number some earlier program wrote into the ledger without claiming it.
    customerLine(9, "0", "0");
    exec("UPDATE agentmove SET compromise = '000001', applyx = 1 WHERE sn = 9");
    const QString shown = ledger::proposedSettlementNo(ctx, SettlementBook::Customer);
    ASSERT_EQ(shown, "000001");
    EXPECT_TRUE(ledger::settlementNumberUsed(ctx, SettlementBook::Customer, shown));
    auto o = ledger::settle(ctx, customerRequest({1, 2}, shown));
    ASSERT_TRUE(o.refused());
    EXPECT_EQ(o.message, QString::fromUtf8(ledger::kSettleNumberUsed));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove WHERE compromise = '000001'"), QStringList{"1"});

    const auto next = ledger::skipSettlementNo(ctx, SettlementBook::Customer, shown, QStringLiteral("15"));
    EXPECT_EQ(next.numbers, "000002");
    EXPECT_EQ(rows("SELECT Operation, details, more1 FROM traceop"), QStringList{"تخطي رقم تسوية|000001|15"});
    o = ledger::settle(ctx, customerRequest({1, 2}, next.numbers));
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.numbers.number, "000002");
}

// The number drawn, when lines an older database settled carry it without
// its counter having recorded it (the number shown was another, or none):
// refused with the same message, nothing marked and no number taken.
TEST_F(SettlementsTest, ADrawnNumberTheLedgerCarriesIsRefused)
{
    customerLine(1, "0", "100");
    customerLine(2, "100", "0");
    customerLine(9, "0", "0");
    exec("UPDATE agentmove SET compromise = '000001', applyx = 1 WHERE sn = 9");
    const auto o = ledger::settle(ctx, customerRequest({1, 2}, QString()));
    ASSERT_TRUE(o.refused());
    EXPECT_EQ(o.message, QString::fromUtf8(ledger::kSettleNumberUsed));
    EXPECT_EQ(marks(), (QStringList{"1|0|", "2|0|", "9|1|000001"}));
    EXPECT_TRUE(rows("SELECT sn FROM compromisn").isEmpty());
    EXPECT_TRUE(rows("SELECT * FROM traceop").isEmpty());
}

TEST_F(SettlementsTest, TwoWorkstationsSettlingOverlappingLinesSaveOnce)
{
    customerLine(1, "0", "100");
    customerLine(2, "100", "0");
    customerLine(3, "0", "100");
    for (int round = 0; round < 3; ++round) {
        exec("UPDATE agentmove SET applyx = 0, compromise = ''");
        std::atomic<int> saved{0}, refused{0};
        // Station 0 settles 1 and 2, station 1 settles 2 and 3.
        const auto failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int station) {
            const auto o = ledger::settle(c, customerRequest(station == 0 ? QList<qint64>{1, 2} : QList<qint64>{2, 3},
                                                             QString()));
            (o.saved() ? saved : refused)++;
            if (o.refused() && !o.message.contains(QStringLiteral("تمت تسويته")))
                throw std::runtime_error(o.message.toStdString());
        });
        for (const std::string& f : failures)
            EXPECT_EQ(f, "");
        EXPECT_EQ(saved.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        EXPECT_EQ(rows("SELECT COUNT(*), COUNT(DISTINCT compromise) FROM agentmove WHERE applyx = 1"),
                  QStringList{"2|1"});
    }
    // Three saves over three rounds: three numbers, none given twice.
    EXPECT_EQ(rows("SELECT sn FROM compromisn ORDER BY sn"), (QStringList{"1", "2", "3"}));
}

// Two settlements meeting at the number: one waits for the counter row
// while the other, which holds it, marks its lines. The first has looked for
// its shown number in the ledger by then, and that look must not keep the
// other out of the ledger's index: the other marks its lines and commits,
// and the first then saves under the next number, with no deadlock between
// them and no retry.
TEST_F(SettlementsTest, ASettlementWaitingForTheNumberLetsTheOneHoldingItMarkItsLines)
{
    customerLine(1, "0", "100");
    customerLine(2, "100", "0");
    customerLine(3, "0", "100");
    customerLine(4, "100", "0");
    const long long retriedBefore = vdb::retryCount();
    vdb::Connection other;
    vtest::configure(other, db->name());
    other.startTransaction();
    other.execute(QStringLiteral("CALL spDrawListed('Compromise', @n)"));

    std::atomic<quint64> id{0};
    std::atomic<bool> done{false};
    std::optional<core::Outcome<ledger::Settled>> o;
    QString firstError;
    std::thread first([&] {
        try {
            vdb::Connection c;
            vtest::configure(c, db->name());
            id = vtest::sessionId(c);
            o = ledger::settle(vtest::coreContext(c), customerRequest({1, 2}));
        } catch (const std::exception& e) {
            firstError = QString::fromUtf8(e.what());
        }
        done = true;
    });
    const bool waited = vtest::waitUntilLockWait(id, done);
    QString otherError;
    try {
        other.execute(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '000001' WHERE sn IN (3, 4)"));
        other.commit();
    } catch (const vdb::DbError& e) {
        otherError = e.message();
        other.rollback();
    }
    first.join();
    EXPECT_TRUE(waited) << "the settlement did not wait for the counter row";
    EXPECT_EQ(otherError, QString());
    EXPECT_EQ(firstError, QString());
    ASSERT_TRUE(o && o->saved()) << (o ? o->message.toStdString() : std::string());
    EXPECT_EQ(o->numbers.number, "000002");
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    EXPECT_EQ(marks(), (QStringList{"1|1|000002", "2|1|000002", "3|1|000001", "4|1|000001"}));
}

TEST_F(SettlementsTest, UndoAnsweredNoChangesNothingAndYesDropsTheDifferenceAndReleasesEveryLine)
{
    exec("INSERT INTO services (servcode, servname, catag) VALUES (1, 'تذاكر', 1), (9, 'فرق تسوية', 2) "
         "ON DUPLICATE KEY UPDATE servname = VALUES(servname)");
    customerLine(1, "0", "100");
    customerLine(2, "100", "0");
    customerLine(4, "0", "0", "0", "NW", "0", 31);  // a code of no service list
    ASSERT_TRUE(ledger::settle(ctx, customerRequest({1, 2, 4})).saved());
    customerLine(3, "0", "5", "0", "NW", "0", 9, "000001");  // the carried difference
    exec("UPDATE agentmove SET compromise = '000001' WHERE sn = 3");
    exec("DELETE FROM traceop");
    const QStringList before = marks();

    auto o = ledger::undoSettlement(ctx, SettlementBook::Customer, QStringLiteral("000001"), QStringLiteral("وكالة"), 3);
    ASSERT_TRUE(o.asking());
    EXPECT_EQ(o.message, QString::fromUtf8(ledger::kDifferenceQuestion) + "5.000");
    EXPECT_FALSE(o.answer(false).saved());
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM traceop"), QStringList{"0"});

    const auto yes = o.answer(true);
    ASSERT_TRUE(yes.saved()) << yes.message.toStdString();
    EXPECT_EQ(yes.numbers, 3);
    EXPECT_EQ(marks(), (QStringList{"1|0|", "2|0|", "4|0|"}));
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2 FROM traceop ORDER BY sn"),
              (QStringList{"الغاء تسوية|وكالة|000001|0", "فك تسوية|000001|تذاكر|15", "فك تسوية|000001|تذاكر|15"}));

    core::Context low = ctx;
    low.operatorLevel = 2;
    EXPECT_EQ(ledger::undoSettlement(low, SettlementBook::Customer, "000001", "x", 3).message,
              QString::fromUtf8(ledger::kNoLevel));
    EXPECT_EQ(ledger::undoSettlement(ctx, SettlementBook::Customer, "000001", "x", 3).message,
              QString::fromUtf8(ledger::kNotSettled));
}

TEST_F(SettlementsTest, VendorLinesInADollarSettleOnTheSignedAmountWithOneAuditRow)
{
    exec("INSERT INTO vendorstatment (sn, vendorid, XDate, Docno, srvstype, xcurr, xdebit, xcredit, amount) VALUES "
         "(1, 2101005, '2026-03-01', 'V1', 1, 'USD', 0, 80, 80), (2, 2101005, '2026-03-02', 'V2', 5, 'USD', 80, 0, -80)");
    ledger::SettleRequest r;
    r.book = SettlementBook::Vendor;
    r.lines = {{1, "V1"}, {2, "V2"}};
    const statements::LineValue& v = statements::vendorLedger().signedAmount;
    r.value = {v.credit, v.debit};
    r.partyNo = "17";
    r.partyName = "X";
    const auto o = ledger::settle(ctx, r);
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(o.numbers.number, "000001");
    EXPECT_EQ(rows("SELECT sn, applied, compromise FROM vendorstatment ORDER BY sn"),
              (QStringList{"1|1|000001", "2|1|000001"}));
    EXPECT_EQ(rows("SELECT sn FROM vendorcompromsn"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2, usn FROM traceop"),
              QStringList{"تسوية خطوط|000001|17|0|0"});
}

// Vendor 17's statement handed two of his dollar lines to the settlement
// form; before it was saved another clerk gave both documents to vendor
// 18. The save checked only that the rows agreed with one another, and
// settled vendor 18's rows as vendor 17's settlement. Each row's vendor is
// now read as stored under the lock against the form's (by his code, or
// the account his statement was shown for when no vendor has the code),
// and the save is refused naming the line and where it stands now.
TEST_F(SettlementsTest, VendorLinesMovedToAnotherVendorSinceTheyWereHandedAreNotSettled)
{
    exec("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (17, 'X', '2101005'), (18, 'Y', '2101006')");
    exec("INSERT INTO vendorstatment (sn, vendorid, XDate, Docno, srvstype, xcurr, xdebit, xcredit, amount) VALUES "
         "(1, 2101006, '2026-03-01', 'V1', 1, 'USD', 0, 80, 80), (2, 2101006, '2026-03-02', 'V2', 5, 'USD', 80, 0, -80)");
    const auto request = [](const char* code, const char* account) {
        ledger::SettleRequest r;
        r.book = SettlementBook::Vendor;
        r.lines = {{1, "V1"}, {2, "V2"}};
        const statements::LineValue& v = statements::vendorLedger().signedAmount;
        r.value = {v.credit, v.debit};
        r.partyNo = QString::fromLatin1(code);
        r.partyName = "X";
        r.partyAccount = QString::fromLatin1(account);
        return r;
    };
    struct Case {
        const char* code;
        const char* account;
    };
    for (const Case& c : {Case{"17", ""}, Case{"17", "2101006"}, Case{"99", "2101005"}}) {
        SCOPED_TRACE(std::string(c.code) + "/" + c.account);
        const auto o = ledger::settle(ctx, request(c.code, c.account));
        ASSERT_TRUE(o.refused());
        EXPECT_EQ(o.message, QStringLiteral("السطر 1 (المستند V1) لم يعد في حساب المزود 2101005، هو الآن في الحساب 2101006، "
                                            "لم يتم حفظ التسوية"));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM vendorstatment WHERE applied = 1 OR compromise <> ''"), QStringList{"0"});
        EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM traceop) + (SELECT COUNT(*) FROM vendorcompromsn)"),
                  QStringList{"0"});
    }
    // From vendor 18's own statement they are settled.
    const auto o = ledger::settle(ctx, request("18", "2101006"));
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(rows("SELECT sn, applied FROM vendorstatment ORDER BY sn"), (QStringList{"1|1", "2|1"}));
}

TEST_F(SettlementsTest, ASettledLineIsNotDeletedAloneAnOpenOneIs)
{
    const QString kDelete = QStringLiteral("حذف من كشف حساب");
    customerLine(1, "0", "100");
    customerLine(2, "100", "0");
    customerLine(3, "40", "0");
    ASSERT_TRUE(ledger::settle(ctx, customerRequest({1, 2})).saved());
    exec("DELETE FROM traceop");
    core::Context admin = ctx;
    admin.rights.GenDeleteRecord = true;
    const auto refused = ledger::deleteLedgerLine(admin, SettlementBook::Customer, 1, kDelete, "وكالة", "-T1");
    ASSERT_TRUE(refused.refused());
    EXPECT_TRUE(refused.message.contains("000001"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM agentmove"), QStringList{"3"});
    EXPECT_EQ(ledger::deleteLedgerLine(ctx, SettlementBook::Customer, 3, kDelete, "وكالة", "-T3").message, QString::fromUtf8(ledger::kNoLevel));

    ASSERT_TRUE(ledger::deleteLedgerLine(admin, SettlementBook::Customer, 3, kDelete, "وكالة", "-T3").saved());
    EXPECT_EQ(rows("SELECT sn FROM agentmove ORDER BY sn"), (QStringList{"1", "2"}));
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2 FROM traceop"), QStringList{"حذف من كشف حساب|وكالة|-T3|0"});
}

} // namespace
