// The movement of a cash box without a window: the worked month of the
// main box (opening, period totals, closing), the closing of a month equal
// to the opening of the next for a local and a foreign-currency box, also
// when only payments are listed; lines whose pay type has no name; two
// workstations filling at once; the cheque search with every column and
// the view right; and the period lock in one transaction.
#include "cash/core/MoneyMovement.h"

#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "support/CoreContext.h"
#include "support/Printing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using money::Amount;
using namespace cash;

namespace {

QString shown(const Amount& x) { return x.rounded(3).toString(); }

const QString MainBox = QStringLiteral("110101");    // LYD
const QString BranchBox = QStringLiteral("110102");  // LYD
const QString DollarBox = QStringLiteral("110103");  // USD

class MoneyMovementTest : public vtest::CoreTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("mmv"));
        // A chart of five levels: cash boxes under 1101, banks under 1102.
        ctx.settings.setChartDefaults(5);
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('110101', 'الخزينة الرئيسية', 5, 'LYD'), ('110102', 'خزينة الفرع', 5, 'LYD'), "
                            "('110103', 'خزينة الدولار', 5, 'USD')"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        ctx.operatorLevel = 4;
        ctx.rights.IsVantoroAdmin = true;
        nextSerial = 100;
    }

    struct Voucher {
        QString box{};
        QString currency = QStringLiteral("LYD");
        QDate date{};
        const char* xmoney = "0";
        // The account side: the party or, for a transfer, the receiving box.
        QString toacc = QStringLiteral("12");
        QString glaccno = QStringLiteral("113011012");
        QString toxcurr{};  // empty: the box currency
        const char* amount = nullptr;  // null: xmoney
        int ptype = 0;
        QString cheque{};
        int officeid = 1;
    };
    static inline int nextSerial = 100;
    static void insert(const char* table, const char* numberColumn, int number, const Voucher& v)
    {
        const QString toxcurr = v.toxcurr.isEmpty() ? v.currency : v.toxcurr;
        exec(QStringLiteral("INSERT INTO %1 (%2, officeid, xcurr, fracc, xstatus, xdate, xtime, xmoney, amount, "
                            "toacc, glaccno, toxcurr, PType, chequeno, name, description, usersign, opid, xrate, "
                            "invoce_no, seqsn) VALUES (%3, %4, '%5', '%6', 'NW', '%7', '10:15:00', %8, %9, '%10', "
                            "'%11', '%12', %13, '%14', 'سالم', 'دفعة', 'AH', 1, 1, 7, %15)")
                 .arg(QLatin1String(table), QLatin1String(numberColumn))
                 .arg(number)
                 .arg(v.officeid)
                 .arg(v.currency, v.box, v.date.toString(Qt::ISODate), QLatin1String(v.xmoney),
                      QLatin1String(v.amount ? v.amount : v.xmoney), v.toacc, v.glaccno, toxcurr)
                 .arg(v.ptype)
                 .arg(v.cheque)
                 .arg(nextSerial++));
    }
    static void receipt(int no, const Voucher& v) { insert("receipt", "receiptno", no, v); }
    static void payment(int no, const Voucher& v) { insert("paidout", "returnno", no, v); }
    // A transfer from `from` into `to`: a payment of `from` whose account
    // side is the receiving box.
    static void transfer(int no, const QString& from, const QString& fromCurrency, const QString& to,
                         const QString& toCurrency, const QDate& date, const char* xmoney, const char* amount)
    {
        payment(no, {from, fromCurrency, date, xmoney, to, to, toCurrency, amount});
    }

    // The worked month of the main box.
    static void workedMonth()
    {
        receipt(1, {MainBox, "LYD", QDate(2024, 1, 10), "1000"});
        receipt(2, {MainBox, "LYD", QDate(2024, 2, 3), "200"});
        payment(1, {MainBox, "LYD", QDate(2024, 2, 14), "300"});
        transfer(1, BranchBox, "LYD", MainBox, "LYD", QDate(2024, 2, 20), "150", "150");
        receipt(3, {MainBox, "LYD", QDate(2024, 3, 5), "500"});
        payment(2, {MainBox, "LYD", QDate(2024, 3, 10), "120"});
    }

    static MovementSelection selection(const QString& box, const QString& currency, const QDate& from,
                                       const QDate& to)
    {
        MovementSelection s;
        s.from = from;
        s.to = to;
        s.box = box;
        s.boxName = QStringLiteral("الخزينة");
        s.currency = currency;
        return s;
    }
    static MovementSelection march(const QString& box = MainBox, const QString& currency = QStringLiteral("LYD"))
    {
        return selection(box, currency, QDate(2024, 3, 1), QDate(2024, 3, 31));
    }
    static Movement shownOk(const MovementSelection& s, const core::Context& c = ctx)
    {
        auto r = showMovement(c, s);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers;
    }
    static QStringList tableRows(const QString& table)
    {
        return rows(QStringLiteral("SELECT xstatus, XDATE, casaID, DocNo, RECEIPTS, RRETURNS, MType, RPStatus, "
                                   "toxcurr, seqsn, CasaClosed FROM ") + table + QStringLiteral(" ORDER BY id"));
    }
};

TEST_F(MoneyMovementTest, TheWorkedMonthOfTheMainBox)
{
    workedMonth();
    const Movement m = shownOk(march());
    EXPECT_EQ(shown(m.totals.opening), "1050.000");
    EXPECT_EQ(shown(m.totals.receipts), "500.000");
    EXPECT_EQ(shown(m.totals.payments), "120.000");
    EXPECT_EQ(shown(m.totals.net), "380.000");
    EXPECT_EQ(shown(m.totals.balance), "1430.000");
    ASSERT_EQ(m.lines.size(), 2);
    EXPECT_TRUE(m.lines[0].receipt);
    EXPECT_EQ(m.lines[0].payTypeName, "نقدا");
    EXPECT_EQ(m.lines[0].time, QTime(10, 15));
    EXPECT_FALSE(m.lines[1].receipt);
    // What the grid reads is what the table holds.
    EXPECT_EQ(tableRows(movementTable(ctx)),
              (QStringList{"NW|2024-03-05|110101|3|500.0000|0.0000|0|1|LYD|104|0",
                           "NW|2024-03-10|110101|2|0.0000|120.0000|0|0|LYD|105|0"}));
}

TEST_F(MoneyMovementTest, AMonthClosesOnTheNextMonthsOpening)
{
    workedMonth();
    // The dollar box: a payment to a customer kept in dinars (its account
    // side 1000 LYD is 200 USD of the box), and a transfer from the branch
    // box, paid in dinars, received as 100 USD.
    receipt(10, {DollarBox, "USD", QDate(2024, 2, 1), "1000"});
    payment(10, {DollarBox, "USD", QDate(2024, 2, 2), "200", "12", "113011012", "LYD", "1000"});
    receipt(11, {DollarBox, "USD", QDate(2024, 3, 3), "300"});
    payment(11, {DollarBox, "USD", QDate(2024, 3, 4), "50", "12", "113011012", "LYD", "240"});
    transfer(12, BranchBox, "LYD", DollarBox, "USD", QDate(2024, 3, 15), "480", "100");

    struct Case {
        QString box, currency;
        const char *opening, *closing;
    };
    for (const Case& c : {Case{MainBox, "LYD", "1050.000", "1430.000"}, Case{DollarBox, "USD", "800.000", "1150.000"}}) {
        SCOPED_TRACE(c.box.toStdString());
        const Movement m = shownOk(march(c.box, c.currency));
        EXPECT_EQ(shown(m.totals.opening), c.opening);
        EXPECT_EQ(shown(m.totals.balance), c.closing);
        for (MovementLines lines : {MovementLines::All, MovementLines::Payments, MovementLines::Receipts}) {
            // Another box shown first: nothing of it stays in the opening.
            shownOk(march(BranchBox));
            MovementSelection april = selection(c.box, c.currency, QDate(2024, 4, 1), QDate(2024, 4, 30));
            april.lines = lines;
            EXPECT_EQ(shown(shownOk(april).totals.opening), c.closing) << int(lines);
        }
    }
    // The transfer is a line of the dollar box in its own currency.
    const Movement m = shownOk(march(DollarBox, "USD"));
    ASSERT_EQ(m.lines.size(), 3);
    EXPECT_TRUE(m.lines[2].incomingTransfer());
    EXPECT_EQ(shown(m.lines[2].receipts), "100.000");
    EXPECT_EQ(m.lines[2].currency, "USD");
    EXPECT_EQ(m.lines[2].casaId, DollarBox);
    // Paid from a cash box: the paying box stands as its account, cash as its pay type.
    EXPECT_EQ(m.lines[2].account, BranchBox);
    // The lock view and a re-sort keep the voucher's own.
    const auto own = showMovement(ctx, march(DollarBox, "USD"), {true, {}});
    ASSERT_EQ(own.numbers.lines.size(), 3);
    EXPECT_EQ(own.numbers.lines[2].account, DollarBox);
}

TEST_F(MoneyMovementTest, AFillLocksNoVoucherAgainstACashiersSave)
{
    workedMonth();
    vdb::Connection cashier;
    vtest::configure(cashier, db->name());
    cashier.execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    bool savedDuringFill = false;
    {
        // While the fill holds its transaction open, a cashier saves into
        // the same box and days.
        core::ScopedFaultHook hook([&](const QString& step) {
            if (step != QLatin1String("mmovement"))
                return;
            for (const char* table : {"receipt", "paidout"})
                cashier.execute(QStringLiteral("INSERT INTO %1 (officeid, xcurr, fracc, xdate, xmoney) VALUES "
                                               "(1, 'LYD', '110101', '2024-03-07', 5)")
                                    .arg(QLatin1String(table)));
            savedDuringFill = true;
        });
        EXPECT_TRUE(showMovement(ctx, march()).saved());
    }
    EXPECT_TRUE(savedDuringFill);
    EXPECT_EQ(shown(shownOk(march()).totals.balance), "1430.000");
}

TEST_F(MoneyMovementTest, ALineWithoutAPayMethodNameIsListedAndCounted)
{
    receipt(1, {MainBox, "LYD", QDate(2024, 3, 5), "500"});
    Voucher odd{MainBox, "LYD", QDate(2024, 3, 6), "70"};
    odd.ptype = 7;
    receipt(2, odd);
    const Movement m = shownOk(march());
    ASSERT_EQ(m.lines.size(), 2);
    EXPECT_EQ(m.lines[1].payTypeName, "7");
    Amount listed;
    for (const MovementLine& l : m.lines)
        listed += l.receipts;
    EXPECT_EQ(listed, m.totals.receipts);
    EXPECT_EQ(shown(m.totals.receipts), "570.000");
}

TEST_F(MoneyMovementTest, FiltersAndOrder)
{
    workedMonth();
    Voucher cheque{MainBox, "LYD", QDate(2024, 3, 7), "90"};
    cheque.ptype = 1;
    cheque.officeid = 2;
    receipt(4, cheque);
    MovementSelection s = march();
    s.payType = 1;
    EXPECT_EQ(shownOk(s).lines.size(), 1);
    s = march();
    s.branch = 2;
    EXPECT_EQ(shownOk(s).lines.size(), 1);
    s = march();
    s.lines = MovementLines::Receipts;
    EXPECT_EQ(shownOk(s).lines.size(), 2);
    // A re-sort by a title; an unknown column is refused before anything is written.
    const auto sorted = showMovement(ctx, march(), {false, QStringLiteral("RECEIPTS")});
    ASSERT_TRUE(sorted.saved());
    EXPECT_EQ(sorted.numbers.lines.first().docNo, 2);  // the payment: no receipt
    EXPECT_THROW(showMovement(ctx, march(), {false, QStringLiteral("id; DROP TABLE receipt")}), std::invalid_argument);
}

TEST_F(MoneyMovementTest, TwoWorkstationsFillAtOnce)
{
    workedMonth();
    receipt(10, {BranchBox, "LYD", QDate(2024, 3, 8), "75"});
    vdb::Connection second;
    vtest::configure(second, db->name());
    core::Context other = ctx;
    other.connection = &second;
    other.scratchSuffix = QStringLiteral("02");
    std::atomic<int> wrong{0};
    auto fill = [&](const core::Context& c, const QString& box) {
        for (int i = 0; i < 15; ++i) {
            const auto r = showMovement(c, march(box));
            if (!r.saved() || r.numbers.lines.isEmpty())
                ++wrong;
            for (const MovementLine& l : r.numbers.lines)
                if (l.casaId != box)
                    ++wrong;
        }
    };
    std::thread one([&] { fill(ctx, MainBox); });
    std::thread two([&] { fill(other, BranchBox); });
    one.join();
    two.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT casaID FROM mmovement01")), QStringList{MainBox});
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT casaID FROM mmovement02")), QStringList{BranchBox});
}

TEST_F(MoneyMovementTest, TheChequeSearchCarriesEveryColumnAndTheBoxCurrency)
{
    Voucher r1{DollarBox, "USD", QDate(2024, 3, 3), "300"};
    r1.cheque = QStringLiteral("CH100");
    r1.ptype = 1;
    receipt(1, r1);
    Voucher r2 = r1;
    r2.cheque = QStringLiteral("X900");
    receipt(2, r2);
    Voucher p1{DollarBox, "USD", QDate(2024, 3, 4), "50", "12", "113011012", "LYD", "240"};
    p1.cheque = QStringLiteral("CH105");
    p1.ptype = 1;
    payment(1, p1);
    exec(QStringLiteral("UPDATE paidout SET CasaClosed = 1"));
    const auto found = searchCheques(ctx, march(DollarBox, "USD"), QStringLiteral("CH1"));
    ASSERT_TRUE(found.saved()) << found.message.toStdString();
    ASSERT_EQ(found.numbers.size(), 2);
    EXPECT_EQ(found.numbers[0].chequeNo, "CH100");
    EXPECT_EQ(found.numbers[0].seqsn, 100);
    EXPECT_EQ(found.numbers[0].payTypeName, "صك");
    const MovementLine& p = found.numbers[1];
    // The payment in the box's dollars, not its account side's dinars.
    EXPECT_EQ(shown(p.payments), "50.000");
    EXPECT_EQ(p.accountCurrency, "LYD");
    EXPECT_EQ(p.seqsn, 102);
    EXPECT_TRUE(p.closed);
    // A cheque number is a prefix, not a pattern.
    EXPECT_TRUE(searchCheques(ctx, march(DollarBox, "USD"), QStringLiteral("%")).numbers.isEmpty());
}

TEST_F(MoneyMovementTest, TheViewRightOfTheBox)
{
    workedMonth();
    // Operator 0001 may view the branch box only.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 0, 1, 1), ('0001', '110102', 1, 1, 1)"));
    ctx.operatorLevel = 2;
    const QString refused = QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف");
    shownOk(march(BranchBox));
    const auto show = showMovement(ctx, march());
    EXPECT_TRUE(show.refused());
    EXPECT_EQ(show.message, refused);
    // Nothing of another box stays on the workstation.
    EXPECT_TRUE(rows(QStringLiteral("SELECT id FROM mmovement01")).isEmpty());
    const auto search = searchCheques(ctx, march(), QString());
    EXPECT_EQ(search.message, refused);
    EXPECT_EQ(lockPeriod(ctx, march(), true).message, refused);
    // The other checks come first.
    MovementSelection s = march();
    s.boxName.clear();
    EXPECT_EQ(showMovement(ctx, s).message, "يجب تحديد الخزينة المطلوبة");
    s.currency.clear();
    const auto noCurrency = searchCheques(ctx, s, QString());
    EXPECT_EQ(noCurrency.message, "يجب تحديد العملة المطلوبة");
    EXPECT_EQ(noCurrency.focus, "XE7");
    ctx.operatorLevel = 3;
    EXPECT_TRUE(showMovement(ctx, march()).saved());
}

// Without the box filter the vouchers of every box of the currency are
// read: refused to a clerk below level 3 who may not see every box, even
// with the chosen box his; shown from level 3, or while no right is given.
TEST_F(MoneyMovementTest, EveryBoxIsShownOnlyToWhoMaySeeEveryBox)
{
    workedMonth();
    const QString refused = QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف");
    struct {
        const char* name;
        int level;
        bool rights;   // the clerk views the branch box only
        bool boxOnly;
        int lines;     // -1: refused
    } cases[] = {
        {"clerk, every box", 2, true, false, -1},
        {"clerk, his box", 2, true, true, 0},
        {"level 3, every box", 3, true, false, 2},
        {"clerk, no right given", 2, false, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM casarights"));
        if (c.rights)
            exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                                "('0001', '110101', 0, 1, 1), ('0001', '110102', 1, 1, 1)"));
        ctx.operatorLevel = c.level;
        MovementSelection s = march(BranchBox);
        s.boxOnly = c.boxOnly;
        const auto show = showMovement(ctx, s);
        if (c.lines < 0) {
            EXPECT_EQ(show.reasonAs<MovementRefusal>(), MovementRefusal::NoRight);
            EXPECT_EQ(show.message, refused);
            EXPECT_TRUE(rows(QStringLiteral("SELECT id FROM mmovement01")).isEmpty());
            EXPECT_EQ(searchCheques(ctx, s, QString()).message, refused);
            EXPECT_EQ(lockPeriod(ctx, s, true).message, refused);
            EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM receipt WHERE CasaClosed <> 0")).isEmpty());
        } else {
            ASSERT_TRUE(show.saved()) << show.message.toStdString();
            EXPECT_EQ(show.numbers.lines.size(), c.lines);
        }
    }
}

TEST_F(MoneyMovementTest, TheBoxListAndTheViewCheckKnowTheOperatorAlike)
{
    workedMonth();
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '110101', 0, 1, 1), ('0001', '110102', 1, 1, 1), ('0002', '110101', 1, 1, 1)"));
    // However the signed-in operator's number is written, the boxes the
    // form lists are the boxes the movement shows, and no other.
    for (const char* id : {"0001", "1", " 0001", "01"}) {
        SCOPED_TRACE(id);
        core::Context c = ctx;
        c.operatorId = QString::fromLatin1(id);
        c.operatorLevel = 2;
        c.settings.GenAccLevel = 5;
        QStringList listed;
        for (const core::CasaBox& box : core::CasaBoxes(c, core::casaRightsUser(c), QStringLiteral("V")))
            listed << box.account;
        EXPECT_EQ(listed, QStringList{BranchBox});
        for (const QString& box : {MainBox, BranchBox, DollarBox})
            EXPECT_EQ(showMovement(c, march(box)).saved(), listed.contains(box)) << box.toStdString();
    }
}

// The lock of a period marks the period's vouchers only: it does not read,
// nor wait for, the box's first voucher after the period, which a cashier
// modifying it holds meanwhile.
TEST_F(MoneyMovementTest, TheLockOfAPeriodWaitsOnNoVoucherAfterIt)
{
    workedMonth();
    receipt(4, {MainBox, "LYD", QDate(2024, 4, 2), "60"});
    payment(3, {MainBox, "LYD", QDate(2024, 4, 3), "40"});
    vdb::Connection cashier;
    vtest::configure(cashier, db->name());
    cashier.open();
    vdb::Transaction modifying(cashier);
    cashier.execute(QStringLiteral("SELECT sn FROM receipt WHERE xdate = '2024-04-02' FOR UPDATE"));
    cashier.execute(QStringLiteral("SELECT sn FROM paidout WHERE xdate = '2024-04-03' FOR UPDATE"));
    company->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    const long long retriedBefore = vdb::retryCount();
    auto r = lockPeriod(ctx, march(), true).answer(true);
    company->execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    EXPECT_TRUE(r.saved()) << r.message.toStdString();
    EXPECT_EQ(vdb::retryCount() - retriedBefore, 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(xdate, ':', CasaClosed) FROM (SELECT xdate, CasaClosed, fracc "
                                  "FROM receipt UNION ALL SELECT xdate, CasaClosed, fracc FROM paidout) v "
                                  "WHERE fracc = '110101' AND xdate >= '2024-03-01' ORDER BY xdate")),
              (QStringList{"2024-03-05:1", "2024-03-10:1", "2024-04-02:0", "2024-04-03:0"}));
}

TEST_F(MoneyMovementTest, TheLockMarksTheRangeInOneTransaction)
{
    workedMonth();
    receipt(4, {MainBox, "LYD", QDate(2024, 4, 2), "60"});
    payment(3, {MainBox, "LYD", QDate(2024, 4, 3), "40"});
    const QString closed = QStringLiteral(
        "SELECT CONCAT(xdate, ':', CasaClosed) FROM (SELECT xdate, CasaClosed, fracc FROM receipt UNION ALL "
        "SELECT xdate, CasaClosed, fracc FROM paidout) v WHERE fracc = '110101' ORDER BY xdate");
    auto lockedCount = [&] {
        int n = 0;
        for (const QString& r : rows(closed))
            n += r.endsWith(QLatin1String(":1"));
        return n;
    };
    auto lock = [](bool on, bool yes) {
        auto r = lockPeriod(ctx, march(), on);
        EXPECT_TRUE(r.asking());
        EXPECT_EQ(r.message, lockWarning());
        return r.answer(yes);
    };
    // No: nothing written.
    EXPECT_TRUE(lock(true, false).refused());
    EXPECT_EQ(lockedCount(), 0);
    // The payments' update fails: no receipt stays locked either.
    {
        core::ScopedFaultHook hook([](const QString& step) {
            if (step == QLatin1String("paidout"))
                throw vdb::DbError(1205, QStringLiteral("HY000"), QStringLiteral("Lock wait timeout exceeded"));
        });
        EXPECT_THROW(lock(true, true), vdb::DbError);
    }
    EXPECT_EQ(lockedCount(), 0);

    const auto done = lock(true, true);
    ASSERT_TRUE(done.saved());
    EXPECT_EQ(done.message, "تم اقفال هذه الفترة");
    EXPECT_EQ(rows(closed), (QStringList{"2024-01-10:0", "2024-02-03:0", "2024-02-14:0", "2024-03-05:1",
                                         "2024-03-10:1", "2024-04-02:0", "2024-04-03:0"}));
    // The branch box's transfer into the main box is the branch box's payment.
    EXPECT_EQ(rows(QStringLiteral("SELECT CasaClosed FROM paidout WHERE fracc = '110102'")), QStringList{"0"});
    // The view shows the flags.
    const Movement m = shownOk(march());
    ASSERT_EQ(m.lines.size(), 2);
    EXPECT_TRUE(m.lines[0].closed && m.lines[1].closed);

    const auto undone = lock(false, true);
    EXPECT_EQ(undone.message, "تم الغاء اقفال هذه الفترة");
    EXPECT_EQ(lockedCount(), 0);
}

// Each lock and unlock leaves its audit row in its own transaction: who
// closed which box's period, for what currency, and how many vouchers; a
// lock declined or undone leaves none.
TEST_F(MoneyMovementTest, TheLockAndTheUnlockOfAPeriodAreAudited)
{
    workedMonth();
    const QString trail = QStringLiteral("SELECT Operation, details, more1, more2, OpID FROM traceop ORDER BY sn");
    EXPECT_TRUE(lockPeriod(ctx, march(), true).answer(false).refused());
    {
        core::ScopedFaultHook hook([](const QString& step) {
            if (step == QLatin1String("paidout"))
                throw vdb::DbError(1205, QStringLiteral("HY000"), QStringLiteral("Lock wait timeout exceeded"));
        });
        EXPECT_THROW(lockPeriod(ctx, march(), true).answer(true), vdb::DbError);
    }
    EXPECT_TRUE(rows(trail).isEmpty());
    // Anyone but the administrator is refused, at level 4 too, and nothing
    // is marked.
    {
        core::Context manager = ctx;
        manager.rights.IsVantoroAdmin = false;
        for (bool lock : {true, false}) {
            const auto r = lockPeriod(manager, march(), lock);
            ASSERT_TRUE(r.refused());
            EXPECT_EQ(r.message, QStringLiteral("هذا العمل لمدير النظام فقط"));
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE CasaClosed <> 0")), QStringList{"0"});
        EXPECT_TRUE(rows(trail).isEmpty());
    }

    ASSERT_TRUE(lockPeriod(ctx, march(), true).answer(true).saved());
    ASSERT_TRUE(lockPeriod(ctx, march(), false).answer(true).saved());
    // An administrator's lock of every box of the currency names no box.
    MovementSelection all = march();
    all.boxName.clear();
    ASSERT_TRUE(lockPeriod(ctx, all, true).answer(true).saved());
    EXPECT_EQ(rows(trail), (QStringList{QStringLiteral("اقفال فترة خزينة|110101|01/03/2024-31/03/2024|LYD 2|AH"),
                                        QStringLiteral("الغاء اقفال فترة خزينة|110101|01/03/2024-31/03/2024|LYD 2|AH"),
                                        QStringLiteral("اقفال فترة خزينة|كل الخزائن|01/03/2024-31/03/2024|LYD 2|AH")}));
}

} // namespace
