// The account ledger over a small book written straight into the journal:
// lines of one account in two currencies and two months (and one outside the
// period), a sub-account, an account missing from the chart, receipts and a
// payment behind some lines (one receipt twice, one voided, one of another
// branch). The figures are worked out by hand below, line by line.
#include "ledger/core/AccountLedger.h"
#include "shell/core/AmountText.h"
#include "ledger/Acc_Search_Frm.h"
#include "ledger/Analysis_Acc_Move.h"
#include "ledger/Analysis_Acc_Move2.h"
#include "ledger/Analysis_Acc_Move3.h"
#include "ledger/GLEntry.h"
#include "ledger/tvAcc_Chart.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "support/CoreContext.h"
#include "support/Locks.h"
#include "support/MainWindow.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

using namespace accountledger;
using vtest::TempDatabase;

namespace {

// An amount as its decimal text, exact.
Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }

const QDate jan1(2025, 1, 1), feb28(2025, 2, 28);

class AccountLedgerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("aledger"));
        mw = new vtest::MainWindow(db->name());
    }
    static void TearDownTestSuite()
    {
        delete mw;
        delete db;
    }

    void SetUp() override
    {
        MF->PrnOfficeName = QStringLiteral("شركة السفر");
        MF->GenxCurr = QStringLiteral("LYD");
        MF->GenDecimalplaces = QStringLiteral("0.000");
        buildBook();
    }
    void TearDown() override
    {
        // One at a time: a form may take another (shown inside it) with it.
        delete Analysis_Acc_Move.data();
        delete Analysis_Acc_Move2.data();
        delete Analysis_Acc_Move3.data();
        delete GLEntry.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static vdb::Connection& conn()
    {
        static vdb::Connection c;
        if (!c.connected()) {
            vtest::configure(c, db->name());
            c.open();
        }
        return c;
    }
    // A manager's context on the test connection: no box right restricts him.
    static core::Context ctx() { return vtest::coreContext(conn()); }
    static void exec(const QString& sql) { conn().execute(sql); }
    static QVariant value(const QString& sql)
    {
        vdb::Query q(conn());
        q.add(sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).asVariant();
    }

    struct Line {
        int sn, entity;
        const char* date;
        const char* acc;
        const char* curr;
        const char *rate, *xdebit, *xcredit, *debit, *credit;
        const char* docno;
        int office, srvcode, reconcil, tag;
    };

    static void buildBook()
    {
        db->reset();
        exec("insert into currnsz (xcurr, sn, name, decimalplace, xrate) values"
             " ('LYD', 1, 'دينار', 3, 1), ('USD', 2, 'دولار', 2, 1), ('EUR', 3, 'يورو', 2, 1)");
        exec("insert into acclist (ano, aname, acclevel, xcurr) values"
             " ('1', 'الأصول', 1, 'LYD'), ('11', 'الأصول المتداولة', 2, 'LYD'),"
             " ('1101', 'المصرف التجاري', 4, 'LYD'), ('11015', 'حساب فرعي', 5, 'LYD'),"
             " ('1102', 'الخزينة', 4, 'LYD')");
        const Line lines[] = {
            {1, 1, "2025-01-05", "1101", "LYD", "1", "1000", "0", "1000", "0", "1101-000007", 1, 4, 0, 0},
            {2, 1, "2025-01-05", "1102", "LYD", "1", "0", "1000", "0", "1000", "1101-000007", 1, 4, 0, 0},
            {3, 2, "2025-01-10", "1101", "USD", "4.85", "200", "0", "970", "0", "", 1, 0, 0, 0},
            {4, 4, "2025-01-15", "11015", "LYD", "1", "300", "0", "300", "0", "", 1, 0, 0, 0},
            {5, 3, "2025-01-20", "1101", "LYD", "1", "0", "250.5", "0", "250.5", "1101-000003", 1, 5, 0, 0},
            {6, 1, "2025-02-02", "1101", "LYD", "1", "400.25", "0", "400.25", "0", "1101-000008", 1, 4, 0, 7},
            {7, 2, "2025-02-10", "1101", "LYD", "1", "0", "100", "0", "100", "", 1, 0, 1, 3},
            {8, 3, "2025-02-15", "1101", "USD", "4.9", "0", "75.5", "0", "369.95", "", 1, 0, 1, 5},
            {9, 1, "2025-03-01", "1101", "LYD", "1", "50", "0", "50", "0", "", 1, 0, 0, 0},
            {10, 5, "2025-01-25", "11019", "LYD", "1", "999", "0", "999", "0", "", 1, 0, 0, 0},
            {11, 6, "2025-01-26", "1101", "LYD", "1", "5", "0", "5", "0", "1101-000009", 2, 4, 0, 0},
        };
        for (const Line& l : lines) {
            vdb::Query q(conn());
            q.add("insert into details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description,"
                  " moredesc, docno, costcenter, srvcode, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr,"
                  " reconcil, tag1x) values (:sn, :e, :mon, :yr, :d, :acc, :m, :dd, :desc, :more, :doc, :cc,"
                  " :srv, :cur, :rate, :amount, :xm, :xd, 'LYD', :rec, :tag)");
            const QDate d = QDate::fromString(QLatin1String(l.date), Qt::ISODate);
            q.bind("sn", l.sn).bind("e", l.entity).bind("mon", d.toString("MM")).bind("yr", d.toString("yyyy"));
            q.bind("d", d).bind("acc", QLatin1String(l.acc));
            q.bind("m", M(l.debit).toString()).bind("dd", M(l.credit).toString());
            q.bind("desc", QStringLiteral("قيد رقم %1").arg(l.sn)).bind("more", QStringLiteral("بيان %1").arg(l.sn));
            q.bind("doc", QLatin1String(l.docno)).bind("cc", l.office);
            q.bind("srv", l.srvcode ? QVariant(l.srvcode) : QVariant(QMetaType::fromType<int>()));
            q.bind("cur", QLatin1String(l.curr)).bind("rate", QLatin1String(l.rate));
            q.bind("amount", (M(l.xdebit) + M(l.xcredit)).toString());
            q.bind("xm", M(l.xdebit).toString()).bind("xd", M(l.xcredit).toString()).bind("rec", l.reconcil).bind("tag", l.tag);
            q.exec();
        }
        // Receipt 7 was recorded twice (a database the update has not yet
        // given the box's key, which holds a number once); receipt 8 is
        // voided; receipt 9 is of branch 1 while its line is of branch 2;
        // receipt 3 shares the number of payment 3, whose line is a payment's.
        exec("DROP INDEX IF EXISTS ux_receipt_boxno ON receipt");
        exec("insert into receipt (sn, receiptno, officeid, xcurr, fracc, xstatus, bank, chequeno) values"
             " (1, 7, 1, 'LYD', '1101', 'NW', 'مصرف الجمهورية', 'CHQ-7'),"
             " (2, 7, 1, 'LYD', '1101', 'NW', 'مصرف مكرر', 'DUP-7'),"
             " (3, 8, 1, 'LYD', '1101', 'VO', 'مصرف ملغي', 'VO-8'),"
             " (4, 9, 1, 'LYD', '1101', 'NW', 'مصرف الفرع', 'B-9'),"
             " (5, 3, 1, 'LYD', '1101', 'NW', 'قبض خطأ', 'R-3')");
        exec("insert into paidout (sn, returnno, officeid, xcurr, fracc, xstatus, bank, chequeno) values"
             " (1, 3, 1, 'LYD', '1101', 'NW', 'مصرف الوحدة', 'P-3')");
    }

    static LedgerRequest req(const char* curr = "LYD", View view = View::All, QList<int> tags = {},
                             bool byDate = true)
    {
        LedgerRequest r;
        r.accNo = QStringLiteral("1101");
        r.currency = QLatin1String(curr);
        r.period = {byDate, jan1, feb28};
        r.view = view;
        r.useTags = !tags.isEmpty();
        r.tags = tags;
        return r;
    }
    static QList<int> sns(const Ledger& l)
    {
        QList<int> out;
        for (const LedgerLine& x : l.lines)
            out << x.sn;
        return out;
    }

    TAnalysis_Acc_Move* openForm()
    {
        auto* f = static_cast<TAnalysis_Acc_Move*>(createForm("TAnalysis_Acc_Move"));
        f->showEmbedded();
        f->DTP1->setDate(jan1);
        f->DTP2->setDate(feb28);
        f->E1->setText("1101");
        f->E1Exit();
        f->cbb2->setCurrentIndex(f->cbb2->findText("LYD"));
        return f;
    }

    static TempDatabase* db;
    static vtest::MainWindow* mw;
    vui::DialogRecorder boxes;
};
TempDatabase* AccountLedgerTest::db = nullptr;
vtest::MainWindow* AccountLedgerTest::mw = nullptr;

// ---------------------------------------------------------------- plain functions

TEST(AccountLedgerFormat, AmountsRatesLooksAndSides)
{
    struct {
        qint64 thousandths;
        const char *amount, *noZero, *plain;
    } amounts[] = {
        {0, "0.000", ".000", "0.000"},
        {500, "0.500", ".500", "0.500"},
        {-250, "-0.250", "-.250", "-0.250"},
        {1234567, "1,234.567", "1,234.567", "1234.567"},
        {-75000, "-75.000", "-75.000", "-75.000"},
        {1234567890123, "1,234,567,890.123", "1,234,567,890.123", "1234567890.123"},
        {100000, "100.000", "100.000", "100.000"},
    };
    for (const auto& a : amounts) {
        const Amount v = Amount::fromMinor(a.thousandths, 3);
        EXPECT_EQ(money::shown(v, 3), a.amount);
        EXPECT_EQ(money::shown(v, 3, money::Shown::NoLeadingZero), a.noZero);
        EXPECT_EQ(money::shown(v, 3, money::Shown::Plain), a.plain);
    }
    EXPECT_EQ(Rate::fromMicros(4850000).toString(), "4.850000");
    EXPECT_EQ(Rate::fromMicros(1).toString(), "0.000001");

    struct {
        Totals t;
        Side side;
        Look debitLook, creditLook, balanceLook;
        const char *debitSide, *creditSide;
    } sides[] = {
        {{M("200"), M("100")}, Side::Debit, Look::Lime, Look::Lime, Look::Red, "100.000", ""},
        {{M("100"), M("100")}, Side::Credit, Look::Lime, Look::Lime, Look::Lime, "", "0.000"},
        {{M("100"), M("300")}, Side::Credit, Look::Lime, Look::Lime, Look::Lime, "", "-200.000"},
        {{}, Side::Credit, Look::Lime, Look::Lime, Look::Lime, "", "0.000"},
        {{M("-5"), M("10")}, Side::Credit, Look::Red, Look::Lime, Look::Lime, "", "-15.000"},
        {{M("1"), M("-10")}, Side::Debit, Look::Lime, Look::Red, Look::Red, "11.000", ""},
    };
    for (const auto& s : sides) {
        EXPECT_EQ(balanceSide(s.t), s.side);
        EXPECT_EQ(amountLook(s.t.debit), s.debitLook);
        EXPECT_EQ(amountLook(s.t.credit), s.creditLook);
        EXPECT_EQ(balanceLook(s.t), s.balanceLook);
        EXPECT_EQ(reportBalance(s.t, 3).debitSide, s.debitSide);
        EXPECT_EQ(reportBalance(s.t, 3).creditSide, s.creditSide);
    }
    EXPECT_EQ(sideCaption(Side::Debit), QStringLiteral("مدين"));
    EXPECT_EQ(sideCaption(Side::Credit), QStringLiteral("دائن"));
}

TEST_F(AccountLedgerTest, ListsOneAccountInOneCurrencyWithVouchersAndRunningBalance)
{
    const Ledger l = loadLedger(ctx(), req()).numbers;
    // By date: 01-05, 01-20, 01-26, 02-02, 02-10. Not the other currency, the
    // sub-account, the line of March, nor the other side of the entry.
    ASSERT_EQ(sns(l), (QList<int>{1, 5, 11, 6, 7}));
    const Amount running[] = {M("1000"), M("749.5"), M("754.5"), M("1154.75"), M("1054.75")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l.lines[i].balance, running[i]) << i;

    // Two receipts answer to line 1: it is listed once, with the first.
    EXPECT_EQ(l.lines[0].bank, QStringLiteral("مصرف الجمهورية"));
    EXPECT_EQ(l.lines[0].chequeNo, "CHQ-7");
    // A payment's line takes the payment's bank, not that of a receipt of
    // the same number.
    EXPECT_EQ(l.lines[1].bank, QStringLiteral("مصرف الوحدة"));
    EXPECT_EQ(l.lines[1].chequeNo, "P-3");
    // Another branch's receipt, and a voided one, give nothing.
    EXPECT_EQ(l.lines[2].bank, "");
    EXPECT_EQ(l.lines[3].bank, "");
    EXPECT_EQ(l.lines[3].chequeNo, "");

    const LedgerLine& first = l.lines[0];
    EXPECT_EQ(first.entityNo, 1);
    EXPECT_EQ(first.mon, "01");
    EXPECT_EQ(first.yr, "2025");
    EXPECT_EQ(first.xdate, QDate(2025, 1, 5));
    EXPECT_EQ(first.accName, QStringLiteral("المصرف التجاري"));
    EXPECT_EQ(first.docno, "1101-000007");
    EXPECT_EQ(first.description, QStringLiteral("قيد رقم 1"));
    EXPECT_EQ(first.moredesc, QStringLiteral("بيان 1"));
    EXPECT_EQ(first.xrate, Rate::fromMicros(1000000));
    EXPECT_EQ(l.lines[4].tag, 3);
    EXPECT_TRUE(l.lines[4].reconciled);

    EXPECT_EQ(l.all, (Totals{M("1405.25"), M("350.5")}));
    EXPECT_EQ(l.listed, l.all);
    EXPECT_EQ(l.reconciled, (Totals{{}, M("100")}));
    EXPECT_EQ(l.unreconciled, (Totals{M("1405.25"), M("250.5")}));
    EXPECT_FALSE(l.stateTotals(View::All).has_value());

    // Without the date condition the line of March counts too.
    const Ledger undated = loadLedger(ctx(), req("LYD", View::All, {}, false)).numbers;
    EXPECT_EQ(sns(undated).last(), 9);
    EXPECT_EQ(undated.all, (Totals{M("1455.25"), M("350.5")}));

    // The foreign lines in their own amounts.
    const Ledger usd = loadLedger(ctx(), req("USD")).numbers;
    EXPECT_EQ(sns(usd), (QList<int>{3, 8}));
    EXPECT_EQ(usd.all, (Totals{M("200"), M("75.5")}));
    EXPECT_EQ(usd.lines[1].balance, M("124.5"));
    EXPECT_EQ(usd.lines[0].xrate, Rate::fromMicros(4850000));
    EXPECT_EQ(usd.lines[0].amount, M("200"));
}

// The state boxes once added up the account and every account below it, in
// the local currency, whatever the list showed; they now add up exactly the
// lines listed, while the all-lines boxes ignore the state and tags.
TEST_F(AccountLedgerTest, StateTotalsAreTheTotalsOfTheListedLines)
{
    struct {
        const char* curr;
        View view;
        QList<int> tags;
        QList<int> listed;
        Totals state;
    } cases[] = {
        {"LYD", View::Unreconciled, {}, {1, 5, 11, 6}, {M("1405.25"), M("250.5")}},
        {"LYD", View::Reconciled, {}, {7}, {{}, M("100")}},
        {"LYD", View::Reconciled, {3}, {7}, {{}, M("100")}},
        {"LYD", View::Reconciled, {5}, {}, {{}, {}}},
        {"LYD", View::Unreconciled, {7, 3}, {6}, {M("400.25"), {}}},
        {"LYD", View::All, {3}, {7}, {{}, M("100")}},
        {"USD", View::Unreconciled, {}, {3}, {M("200"), {}}},
        {"USD", View::Reconciled, {5}, {8}, {{}, M("75.5")}},
        {"EUR", View::Reconciled, {}, {}, {{}, {}}},
    };
    for (const auto& c : cases) {
        const Ledger l = loadLedger(ctx(), req(c.curr, c.view, c.tags)).numbers;
        SCOPED_TRACE(std::string(c.curr) + " view " + std::to_string(int(c.view)));
        EXPECT_EQ(sns(l), c.listed);
        EXPECT_EQ(l.listed, c.state);
        if (c.view != View::All) {
            EXPECT_EQ(l.stateTotals(c.view), c.state);
        }
        const Ledger all = loadLedger(ctx(), req(c.curr)).numbers;
        EXPECT_EQ(l.all, all.all);
    }
}

TEST_F(AccountLedgerTest, BalancesRunOverTheAccountAndItsSubAccountsInLocalAmounts)
{
    const Period period{true, jan1, feb28};
    const Balances b = loadBalances(ctx(), "1101", "LYD", period);
    QList<int> order;
    for (const BalanceLine& l : b.lines)
        order << l.sn;
    // The sub-account comes in; the account that is not in the chart does not.
    EXPECT_EQ(order, (QList<int>{1, 4, 5, 11, 6, 7}));
    const Amount running[] = {M("1000"), M("1300"), M("1049.5"), M("1054.5"), M("1454.75"), M("1354.75")};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.lines[i].balance, running[i]) << i;
    EXPECT_EQ(b.totals, (Totals{M("1705.25"), M("350.5")}));
    EXPECT_EQ(b.lines[1].accNo, "11015");
    EXPECT_EQ(b.lines[1].accName, QStringLiteral("حساب فرعي"));

    // Every currency, in local amounts.
    const Balances every = loadBalances(ctx(), "1101", QString(), period);
    EXPECT_EQ(every.lines.size(), 8);
    EXPECT_EQ(every.lines[1].debit, M("970"));
    EXPECT_EQ(every.lines.last().balance, M("1954.8"));
    EXPECT_EQ(every.totals, (Totals{M("2675.25"), M("720.45")}));

    // A typed wildcard is a character, not a pattern.
    EXPECT_TRUE(loadBalances(ctx(), "11%", QString(), period).lines.isEmpty());
    EXPECT_TRUE(loadBalances(ctx(), "1_01", QString(), period).lines.isEmpty());
}

TEST_F(AccountLedgerTest, MarkingTurnsTheMarkOverInOneStatement)
{
    auto state = [](int sn) {
        return std::make_pair(value(QStringLiteral("select reconcil from details where sn = %1").arg(sn)).toInt(),
                              value(QStringLiteral("select tag1x from details where sn = %1").arg(sn)).toInt());
    };
    using P = std::pair<int, int>;
    struct {
        int sn;
        bool useTags;
        QList<int> tags;
        MarkResult result;
        P after;
    } steps[] = {
        {6, false, {4}, MarkResult::Marked, {1, 7}},    // without tags the tag stays
        {6, false, {}, MarkResult::Unmarked, {0, 7}},
        {6, true, {4}, MarkResult::Marked, {1, 4}},     // marked with the ticked tag
        {6, true, {4}, MarkResult::Unmarked, {{}, {}}},   // unmarked with tags: back to 0
        {1, true, {}, MarkResult::NoTag, {{}, {}}},       // no tag to give: nothing written
        {7, true, {}, MarkResult::Unmarked, {{}, {}}},    // an unmark needs no tag
        {7, true, {2, 9}, MarkResult::TooManyTags, {{}, {}}},
        {7, true, {0}, MarkResult::Marked, {1, 0}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.sn);
        EXPECT_EQ(toggleMark(conn(), s.sn, s.useTags, s.tags), s.result);
        EXPECT_EQ(state(s.sn), s.after);
    }
    EXPECT_EQ(toggleMark(conn(), 4242, false, {}), MarkResult::NoSuchLine);
    EXPECT_THROW(toggleMark(conn(), 6, true, {13}), std::invalid_argument);
    EXPECT_EQ(state(6), (P{0, 0}));
}

// Two workstations marking the same line at once: the second waits for the
// first and turns the mark back, instead of writing the same "marked" it read
// before the first one's write. The first commits only once the server shows
// the second waiting on its lock, so the second really ran meanwhile.
TEST_F(AccountLedgerTest, ConcurrentMarksEachTurnTheMark)
{
    vdb::Connection first;
    vtest::configure(first, db->name());
    first.startTransaction();
    EXPECT_EQ(toggleMark(first, 6, false, {}), MarkResult::Marked);

    MarkResult second = MarkResult::NoSuchLine;
    std::atomic<quint64> secondId{0};
    std::atomic<bool> secondDone{false};
    QString secondError;
    std::thread other([&] {
        try {
            vdb::Connection c;
            vtest::configure(c, db->name());
            secondId = vtest::sessionId(c);
            second = toggleMark(c, 6, false, {});
        } catch (const std::exception& e) {
            secondError = QString::fromUtf8(e.what());
        }
        secondDone = true;
    });
    const bool waited = vtest::waitUntilLockWait(secondId, secondDone);
    first.commit();
    other.join();
    EXPECT_TRUE(waited) << "the second mark did not wait for the first one's lock";
    EXPECT_EQ(secondError, QString());
    EXPECT_EQ(second, MarkResult::Unmarked);
    EXPECT_EQ(value("select reconcil from details where sn = 6").toInt(), 0);
}

// A company keeps 0 to 4 decimals: the ledger adds the stored values
// exactly and shows them at the company's places, so a 4-decimal company's
// lines of 0.0001 add up to what they are, not to a float's nearest.
TEST_F(AccountLedgerTest, EveryCompanysDecimalsShowExactSums)
{
    struct {
        int places;
        const char* unit;     // each of ten debit lines
        const char* credit;   // one credit line
        const char *unitText, *debitText, *creditText, *balanceText;
    } cases[] = {
        {0, "7", "2", "7", "1,234,637", "2", "1,234,635"},
        {2, "0.01", "0.03", "0.01", "1,234,567.10", "0.03", "1,234,567.07"},
        {3, "0.001", "0.003", "0.001", "1,234,567.010", "0.003", "1,234,567.007"},
        {4, "0.0001", "0.0003", "0.0001", "1,234,567.0010", "0.0003", "1,234,567.0007"},
    };
    exec("insert into acclist (ano, aname, acclevel, xcurr) values ('1103', 'صندوق الفكة', 4, 'LYD')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places);
        exec("delete from details where AccNo = '1103'");
        const auto line = [](int sn, const char* debit, const char* credit) {
            vdb::Query q(conn());
            q.add("insert into details (sn, EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, xmadeen, xdaeen, amount,"
                  " xcurr, xrate, glxcurr) values (:sn, :sn, '01', '2025', '2025-01-07', '1103', :m, :d, :m, :d,"
                  " :a, 'LYD', 1, 'LYD')");
            q.bind("sn", sn).bind("m", QLatin1String(debit)).bind("d", QLatin1String(credit));
            q.bind("a", (M(debit) + M(credit)).toString());
            q.exec();
        };
        Amount debit = M("1234567");
        line(100, "1234567", "0");
        for (int i = 1; i <= 10; ++i) {
            line(100 + i, c.unit, "0");
            debit += M(c.unit);
        }
        line(111, "0", c.credit);

        MF->GenDecimalplaces = money::formatOf(c.places);
        LedgerRequest r = req();
        r.accNo = QStringLiteral("1103");
        const Ledger l = loadLedger(ctx(), r).numbers;
        ASSERT_EQ(l.lines.size(), 12);
        EXPECT_EQ(l.all, (Totals{debit, M(c.credit)}));
        EXPECT_EQ(l.lines.last().balance, debit - M(c.credit));
        const Balances b = loadBalances(ctx(), "1103", "LYD", r.period);
        EXPECT_EQ(b.totals, l.all);

        TAnalysis_Acc_Move* f = openForm();
        f->E1->setText("1103");
        f->E1Exit();
        f->B1Click();
        ASSERT_EQ(f->DBGrid2->rowCount(), 12);
        EXPECT_EQ(f->DBGrid2->text(1, "Madeen"), c.unitText);
        EXPECT_EQ(f->Edit1->text(), c.debitText);
        EXPECT_EQ(f->Edit2->text(), c.creditText);
        EXPECT_EQ(f->Edit3->text(), c.balanceText);
        // The zero of the state boxes is the company's zero.
        EXPECT_EQ(f->edt1->text(), money::formatOf(c.places));
        f->BitBtn1Click();
        EXPECT_EQ(f->DBGrid1->text(11, "Balance"), c.balanceText);
        EXPECT_EQ(f->Edit1->text(), c.debitText);
        delete f;
    }
}

// A clerk below level 3 sees a cash box or bank account only with its view
// right: the ledger of a box he may not see is refused, on the form too, and
// the balances, sums and summary over a prefix leave its lines out while
// every other account stays; from level 3 every box is shown.
TEST_F(AccountLedgerTest, AClerkSeesOnlyTheBoxesHeHoldsTheViewRightOn)
{
    // The treasury 1102 is a cash box, the sub-account 11015 a bank account,
    // 1101 neither. The clerk views the bank, not the box; another
    // operator's view of the box is not his.
    exec("insert into casarights (userid, casaid, xview, xreceipt, xpaidout) values"
         " ('0001', '1102', 0, 1, 1), ('0001', '11015', 1, 0, 0), ('0002', '1102', 1, 1, 1)");
    const QString refusal = QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف");
    const Period period{true, jan1, feb28};
    const auto withLevel = [](int level) {
        core::Context c = ctx();
        c.operatorLevel = level;
        core::CompanySettings settings = c.settings;
        settings.GenCashAcc = QStringLiteral("1102");
        settings.GenBankAcc = QStringLiteral("11015");
        c.setSettings(settings);
        return c;
    };
    const auto request = [](const char* acc) {
        LedgerRequest r = req();
        r.accNo = QLatin1String(acc);
        return r;
    };
    // The box's one line in the period: entry 1's credit of 1000.
    const Totals boxLine{{}, M("1000")};
    const AccountSums everySum = loadAccountSums(withLevel(4), "11", period);
    const Summary everyLine = loadMainAccountSummary(withLevel(4), "11", "LYD", "LYD", period);
    const auto summarySns = [](const Summary& s) {
        QList<int> out;
        for (const SummaryLine& l : s.lines)
            out << l.sn;
        return out;
    };
    QList<int> withoutBox = summarySns(everyLine);
    ASSERT_TRUE(withoutBox.removeOne(2));

    const int savedLevel = MF->OperatorLevel;
    const QString savedId = MF->OperatorIDNo, savedCash = MF->GenCashAcc, savedBank = MF->GenBankAcc;
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->GenCashAcc = QStringLiteral("1102");
    MF->GenBankAcc = QStringLiteral("11015");
    struct {
        const char* name;
        int level;
        bool seesBox;
    } cases[] = {{"clerk", 2, false}, {"level 3", 3, true}, {"manager", 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const core::Context x = withLevel(c.level);

        const auto box = loadLedger(x, request("1102"));
        EXPECT_EQ(box.refused(), !c.seesBox);
        EXPECT_EQ(box.message, c.seesBox ? QString() : refusal);
        EXPECT_EQ(sns(box.numbers), c.seesBox ? QList<int>{2} : QList<int>{});
        // The bank he views and the account that is no box.
        EXPECT_EQ(sns(loadLedger(x, request("11015")).numbers), QList<int>{4});
        EXPECT_EQ(sns(loadLedger(x, req()).numbers), (QList<int>{1, 5, 11, 6, 7}));

        const Balances b = loadBalances(x, "11", "LYD", period);
        QList<int> order;
        for (const BalanceLine& l : b.lines)
            order << l.sn;
        EXPECT_EQ(order, c.seesBox ? (QList<int>{1, 2, 4, 5, 11, 6, 7}) : (QList<int>{1, 4, 5, 11, 6, 7}));
        EXPECT_EQ(b.totals, c.seesBox ? (Totals{M("1705.25"), M("1350.5")}) : (Totals{M("1705.25"), M("350.5")}));

        const AccountSums sums = loadAccountSums(x, "11", period);
        QStringList accounts;
        for (const AccountSum& a : sums.accounts)
            accounts << a.accNo;
        EXPECT_EQ(accounts, c.seesBox ? (QStringList{"1101", "11015", "1102"}) : (QStringList{"1101", "11015"}));
        EXPECT_EQ(sums.totals, c.seesBox ? everySum.totals
                                         : (Totals{everySum.totals.debit, everySum.totals.credit - boxLine.credit}));

        const Summary summary = loadMainAccountSummary(x, "11", "LYD", "LYD", period);
        EXPECT_EQ(summarySns(summary), c.seesBox ? summarySns(everyLine) : withoutBox);
        EXPECT_EQ(summary.totals, c.seesBox ? everyLine.totals
                                            : (Totals{everyLine.totals.debit, everyLine.totals.credit - boxLine.credit}));

        // The form shows the refusal and lists nothing.
        MF->OperatorLevel = c.level;
        boxes.clear();
        TAnalysis_Acc_Move* f = openForm();
        f->E1->setText("1102");
        f->E1Exit();
        f->B1Click();
        EXPECT_EQ(boxes.texts(), c.seesBox ? QStringList{} : QStringList{refusal});
        EXPECT_EQ(f->DBGrid2->rowCount(), c.seesBox ? 1 : 0);
        EXPECT_EQ(f->Edit2->text(), c.seesBox ? "1,000.000" : "0.000");
        EXPECT_EQ(f->shownRequest().has_value(), c.seesBox);
        delete f;
    }
    MF->OperatorLevel = savedLevel;
    MF->OperatorIDNo = savedId;
    MF->GenCashAcc = savedCash;
    MF->GenBankAcc = savedBank;
}

// ---------------------------------------------------------------- the form

TEST_F(AccountLedgerTest, ShowListsTotalsAndColoursTheReconciledLines)
{
    TAnalysis_Acc_Move* f = openForm();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("عرض حساب تحليلي"));
    EXPECT_EQ(f->Edit4->text(), QStringLiteral("المصرف التجاري"));
    EXPECT_EQ(f->XE7->currentText(), "LYD");
    EXPECT_EQ(f->Rep, "0");

    // No currency: an error, nothing shown.
    f->cbb2->setCurrentIndex(-1);
    f->B1Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("يجب تحديد نوع العملة")});
    EXPECT_EQ(f->Rep, "0");
    // A main account has no name here: nothing happens, no box.
    boxes.clear();
    f->E1->setText("11");
    f->E1Exit();
    EXPECT_EQ(f->Edit4->text(), "");
    f->B1Click();
    EXPECT_TRUE(boxes.texts().isEmpty());

    f->E1->setText("1101");
    f->E1Exit();
    f->cbb2->setCurrentIndex(f->cbb2->findText("LYD"));
    const QString caption = f->lbl4->text();
    f->B1Click();
    EXPECT_EQ(f->Rep, "1");
    EXPECT_EQ(f->pages->currentWidget(), f->DBGrid2);
    ASSERT_EQ(f->DBGrid2->rowCount(), 5);
    EXPECT_EQ(f->Edit1->text(), "1,405.250");
    EXPECT_EQ(f->Edit2->text(), "350.500");
    EXPECT_EQ(f->Edit3->text(), "1,054.750");
    // "All": the state boxes stay at zero and keep their caption.
    EXPECT_EQ(f->edt1->text(), "0.000");
    EXPECT_EQ(f->edt3->text(), "0.000");
    EXPECT_EQ(f->lbl4->text(), caption);

    vui::RowGrid* g = f->DBGrid2;
    EXPECT_EQ(g->text(0, "bank"), QStringLiteral("مصرف الجمهورية"));
    EXPECT_EQ(g->text(0, "chequeno"), "CHQ-7");
    EXPECT_EQ(g->text(0, "Madeen"), "1,000.000");
    EXPECT_EQ(g->text(1, "Daeen"), "250.500");
    EXPECT_EQ(g->text(0, "XDate"), "05/01/2025");
    EXPECT_EQ(g->text(0, "xrate"), "1.000000");
    EXPECT_EQ(g->text(4, "tag1x"), "3");
    const QModelIndex reconciled = g->model()->index(4, 0), open = g->model()->index(0, 0);
    EXPECT_EQ(g->model()->data(reconciled, Qt::BackgroundRole).value<QColor>(), QColor(204, 255, 204));
    EXPECT_EQ(g->model()->data(reconciled, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    EXPECT_FALSE(g->model()->data(open, Qt::BackgroundRole).isValid());
    const int tick = g->gridModel()->columnIndex("reconcil");
    EXPECT_EQ(g->model()->data(g->model()->index(4, tick), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ر. القيد"));
    EXPECT_EQ(g->horizontalHeader()->cursor().shape(), Qt::PointingHandCursor);

    f->rb1->setChecked(true);
    f->B1Click();
    EXPECT_EQ(f->lbl4->text(), QStringLiteral("الغير مسواة"));
    EXPECT_EQ(f->DBGrid2->rowCount(), 4);
    EXPECT_EQ(f->edt1->text(), "1,405.250");
    EXPECT_EQ(f->edt2->text(), "250.500");
    EXPECT_EQ(f->edt3->text(), "1,154.750");
    EXPECT_EQ(f->Edit1->text(), "1,405.250");  // all lines, whatever the state

    // A foreign currency: the state boxes are of the listed foreign lines.
    f->rb3->setChecked(true);
    f->cbb2->setCurrentIndex(f->cbb2->findText("USD"));
    f->B1Click();
    EXPECT_EQ(f->lbl4->text(), QStringLiteral("القيود المسواة"));
    EXPECT_EQ(f->DBGrid2->rowCount(), 1);
    EXPECT_EQ(f->edt2->text(), "75.500");
    EXPECT_EQ(f->edt3->text(), "-75.500");
    EXPECT_EQ(f->Edit1->text(), "200.000");
}

TEST_F(AccountLedgerTest, MarkFromTheListRereadsItAndKeepsTheLine)
{
    TAnalysis_Acc_Move* f = openForm();
    f->rb1->setChecked(true);
    f->B1Click();
    ASSERT_EQ(f->DBGrid2->rowCount(), 4);

    // Tags ticked after the show do not filter the list read again, they
    // only give the mark its tag. Two tags: refused, nothing written.
    f->chk1->setChecked(true);
    f->edt4->setChecked(4, true);
    f->edt4->setChecked(6, true);
    EXPECT_EQ(f->edt4->text(), "4 , 6");
    f->DBGrid2->setCurrentRow(3);
    f->N1Click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("يجب تحديد وسم واحد فقط")});
    EXPECT_EQ(value("select reconcil from details where sn = 6").toInt(), 0);
    boxes.clear();

    // Under "unreconciled" a line marked leaves the list; the boxes follow.
    f->edt4->setChecked(6, false);
    f->edt4Exit();
    EXPECT_EQ(f->NumberOfCheckedItems, 1);
    f->DBGrid2->setCurrentRow(1);  // line 5, credit 250.500
    f->N1Click();
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(value("select reconcil from details where sn = 5").toInt(), 1);
    EXPECT_EQ(value("select tag1x from details where sn = 5").toInt(), 4);
    EXPECT_EQ(f->SavePlace, 5);
    EXPECT_EQ(f->DBGrid2->rowCount(), 3);
    EXPECT_EQ(f->edt2->text(), "0.000");
    EXPECT_EQ(f->edt1->text(), "1,405.250");

    // Under "all" the marked line stays current and the state boxes show the
    // reconciled lines of the same rows (tag 4 ticked: line 5 only).
    f->rb2->setChecked(true);
    f->chk1->setChecked(false);
    f->B1Click();
    ASSERT_EQ(f->DBGrid2->rowCount(), 5);
    EXPECT_EQ(f->DBGrid2->currentRow(), 1);
    f->DBGrid2->setCurrentRow(0);
    f->N1Click();  // without tags the tag stays 0
    EXPECT_EQ(value("select reconcil from details where sn = 1").toInt(), 1);
    EXPECT_EQ(value("select tag1x from details where sn = 1").toInt(), 0);
    EXPECT_EQ(f->DBGrid2->currentRow(), 0);
    EXPECT_EQ(f->lbl4->text(), QStringLiteral("القيود المسواة"));
    EXPECT_EQ(f->edt1->text(), "1,000.000");
    EXPECT_EQ(f->edt2->text(), "350.500");  // lines 1, 5 and 7

    // Unmark with tags ticked resets the tag.
    f->chk1->setChecked(true);
    f->DBGrid2->setCurrentRow(1);
    f->N1Click();
    EXPECT_EQ(value("select reconcil from details where sn = 5").toInt(), 0);
    EXPECT_EQ(value("select tag1x from details where sn = 5").toInt(), 0);
}

TEST_F(AccountLedgerTest, BalancesViewRunsAndColoursItsTotals)
{
    TAnalysis_Acc_Move* f = openForm();
    f->BitBtn1Click();
    EXPECT_EQ(f->Rep, "2");
    EXPECT_EQ(f->pages->currentWidget(), f->DBGrid1);
    ASSERT_EQ(f->DBGrid1->rowCount(), 6);
    EXPECT_EQ(f->DBGrid1->text(1, "Balance"), "1,300.000");
    EXPECT_EQ(f->DBGrid1->text(5, "Balance"), "1,354.750");
    EXPECT_EQ(f->GenBalance, M("1354.75"));
    EXPECT_EQ(f->Edit1->text(), "1,705.250");
    EXPECT_EQ(f->Edit2->text(), "350.500");
    EXPECT_EQ(f->Edit3->text(), "1,354.750");
    EXPECT_EQ(f->lblSide->text(), QStringLiteral("مدين"));
    EXPECT_EQ(f->Edit3->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(f->Edit3->palette().color(QPalette::Text), QColor(255, 255, 0));
    EXPECT_EQ(f->Edit1->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(f->Edit1->palette().color(QPalette::Text), QColor(0, 0, 255));

    // A period with nothing in it: zero on the credit side, lime.
    f->DTP1->setDate(QDate(2024, 1, 1));
    f->DTP2->setDate(QDate(2024, 1, 31));
    f->BitBtn1Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    EXPECT_EQ(f->Edit3->text(), "0.000");
    EXPECT_EQ(f->lblSide->text(), QStringLiteral("دائن"));
    EXPECT_EQ(f->Edit3->palette().color(QPalette::Base), QColor(0, 255, 0));
}

TEST_F(AccountLedgerTest, ReportsPrintTheListAsShownAndTheBalances)
{
    TAnalysis_Acc_Move* f = openForm();
    vrep::OutputRecorder printed;
    f->B3Click();  // nothing shown yet
    EXPECT_TRUE(printed.outputs().isEmpty());

    f->rb1->setChecked(true);
    f->B1Click();
    f->DTP1->setDate(QDate(2030, 1, 1));  // changed after the show: the print keeps the shown period
    f->B3Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString ledgerText = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    for (const QString& s :
         {QStringLiteral("شركة السفر"), QStringLiteral("حركة حساب تحليلي - حساب المصرف التجاري"),
          QStringLiteral("1101"), QStringLiteral("2025/01/01"), QStringLiteral("2025/02/28"),
          QStringLiteral("مصرف الجمهورية"), QStringLiteral("CHQ-7"), QStringLiteral("مصرف الوحدة"),
          QStringLiteral("1405.250"), QStringLiteral("250.500"), QStringLiteral("1154.750"),
          QStringLiteral("مشغل الاختبار"), QStringLiteral("رقم الصك")})
        EXPECT_TRUE(ledgerText.contains(vtest::withoutSpaces(s.normalized(QString::NormalizationForm_KC))))
            << s.toStdString();
    EXPECT_FALSE(ledgerText.contains("100.000"));  // the reconciled line is not listed

    printed.clear();
    f->DTP1->setDate(jan1);
    f->BitBtn1Click();
    f->B3Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString balancesText = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    for (const QString& s : {QStringLiteral("1,300.000"), QStringLiteral("1,354.750"), QStringLiteral("1,705.250"),
                             QStringLiteral("الرصيد"), QStringLiteral("بيان 4")})
        EXPECT_TRUE(balancesText.contains(vtest::withoutSpaces(s.normalized(QString::NormalizationForm_KC))))
            << s.toStdString();
}

TEST_F(AccountLedgerTest, ExportWritesTheListAsFiltered)
{
    TAnalysis_Acc_Move* f = openForm();
    f->BitBtn2Click();  // before the list was shown: nothing
    EXPECT_TRUE(f->lastExport.path.isEmpty());

    f->rb1->setChecked(true);
    f->B1Click();
    QStandardPaths::setTestModeEnabled(true);
    f->BitBtn2Click();
    QStandardPaths::setTestModeEnabled(false);
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.name, "Sheet1");
    const char* headings[] = {"رقم القيد", "التاريخ", "مدين", "دائن", "البيان", "شرح القيد",
                              "رقم المستند", "المصرف", "رقم الصك", "الوسم", "العملة", "القيمة"};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(sheet.cell(5, 4 + c).text, QString::fromUtf8(headings[c]));
    EXPECT_TRUE(sheet.cell(5, 3).isEmpty());
    EXPECT_EQ(sheet.cell(6, 4).number, 1);
    EXPECT_EQ(sheet.cell(6, 5).date, QDate(2025, 1, 5));
    EXPECT_EQ(sheet.cell(6, 6).number, 1000);
    EXPECT_EQ(sheet.cell(6, 11).text, QStringLiteral("مصرف الجمهورية"));
    EXPECT_EQ(sheet.cell(6, 12).text, "CHQ-7");
    EXPECT_EQ(sheet.cell(7, 7).number, 250.5);
    EXPECT_EQ(sheet.cell(7, 10).text, "1101-000003");
    EXPECT_EQ(sheet.cell(9, 13).number, 7);       // line 6 carries tag 7
    EXPECT_EQ(sheet.cell(9, 14).text, "LYD");
    EXPECT_TRUE(sheet.cell(10, 4).isEmpty());      // 4 unreconciled lines only
}

TEST_F(AccountLedgerTest, DoubleClickOpensTheEntryAndTheLabelTheSummaryAccount)
{
    TAnalysis_Acc_Move* f = openForm();
    f->B1Click();
    f->DBGrid2->setCurrentRow(3);  // line 6: entry 1 of February
    f->DBGrid2DblClick();
    ASSERT_TRUE(GLEntry);
    EXPECT_TRUE(GLEntry->RB2->isChecked());
    EXPECT_EQ(GLEntry->E1->text(), "1");
    EXPECT_EQ(GLEntry->E8->date(), QDate(2025, 2, 2));
    EXPECT_EQ(GLEntry->MohSaj1, "02");
    EXPECT_EQ(GLEntry->E7->text(), QStringLiteral("قيد رقم 6"));

    f->lblAccNoClick();
    ASSERT_TRUE(Analysis_Acc_Move2);
    EXPECT_EQ(Analysis_Acc_Move2->parentWidget(), f);
    EXPECT_FALSE(Analysis_Acc_Move2->isHidden());
}

TEST_F(AccountLedgerTest, PickListsOpenModallyWithTheLedgersCode)
{
    TAnalysis_Acc_Move* f = openForm();
    int place = -1, caller = -1;
    bool searchModal = false, chartModal = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(Acc_Search_Frm);
        place = Acc_Search_Frm->PLACE;
        searchModal = Acc_Search_Frm->inModalLoop();
        Acc_Search_Frm->Close();
    });
    f->F41Click();
    EXPECT_EQ(place, 9);
    EXPECT_TRUE(searchModal);
    EXPECT_FALSE(Acc_Search_Frm);  // freed by the opener

    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(tvAcc_Chart);
        caller = tvAcc_Chart->CallerID;
        chartModal = tvAcc_Chart->inModalLoop();
        tvAcc_Chart->Close();
    });
    f->SpeedButton1Click();
    EXPECT_EQ(caller, 9);
    EXPECT_TRUE(chartModal);
    EXPECT_FALSE(tvAcc_Chart);
}

TEST_F(AccountLedgerTest, MenuItemsOpenTheLedgersEmbedded)
{
    MF->EnableAllMenus();
    const auto opened = [] {
        return QList<vui::Form*>{Analysis_Acc_Move.data(), Analysis_Acc_Move2.data(), Analysis_Acc_Move3.data()};
    };
    struct {
        const char* item;
        int form;
    } items[] = {{"C15", 0}, {"AC6", 0}, {"AC7", 1}, {"C16", 2}};
    for (const auto& i : items) {
        SCOPED_TRACE(i.item);
        MF->MenuItemClick(QLatin1String(i.item));
        vui::Form* f = opened()[i.form];
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->subWindow());
        delete f;
    }
}

TEST_F(AccountLedgerTest, AccountBoxTakesDigitsAndOneDecimalPoint)
{
    TAnalysis_Acc_Move* f = openForm();
    f->E1->clear();
    QTest::keyClicks(f->E1, "11a.0-.1");
    EXPECT_EQ(f->E1->text(), "11.01");
    QTest::keyClick(f->E1, Qt::Key_Backspace);
    EXPECT_EQ(f->E1->text(), "11.0");
}

TEST_F(AccountLedgerTest, TagListTicksOnePerClickAndJoinsTheTicked)
{
    TAnalysis_Acc_Move* f = openForm();
    EXPECT_EQ(f->edt4->count(), 13);
    f->edt4->showList();
    auto* list = f->edt4->popup()->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    const auto click = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    click(12);
    click(2);
    EXPECT_EQ(f->edt4->text(), "2 , 12");
    click(12);
    EXPECT_EQ(f->edt4->text(), "2");
    EXPECT_EQ(f->edt4->checkedIndexes(), QList<int>{2});
}

// Esc in an account ledger closes that ledger, as it closes the other
// forms, and never reaches the main window's question whether to end the
// program.
TEST_F(AccountLedgerTest, EscClosesTheLedgerItIsPressedIn)
{
    // Every menu on, "خروج" (Esc) among them, as the operator who opened
    // the ledger has it.
    MF->EnableAllMenus();
    MF->show();
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
    const struct {
        const char* item;
        std::function<vui::Form*()> form;
        std::function<QLineEdit*()> box;
    } ledgers[] = {
        {"C15", [] { return Analysis_Acc_Move.data(); }, [] { return Analysis_Acc_Move->E1; }},
        {"AC7", [] { return Analysis_Acc_Move2.data(); }, [] { return Analysis_Acc_Move2->E1; }},
        {"C16", [] { return Analysis_Acc_Move3.data(); }, [] { return Analysis_Acc_Move3->E1; }},
    };
    for (const auto& l : ledgers) {
        SCOPED_TRACE(l.item);
        vui::DialogRecorder boxes;
        boxes.answer(vui::mrNo);
        MF->MenuItemClick(QString::fromLatin1(l.item));
        QPointer<vui::Form> form = l.form();
        ASSERT_TRUE(form);
        QLineEdit* box = l.box();
        box->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_TRUE(!form || !form->isVisible());
    }
    MF->RestoreDesignedMenuStates();
}

} // namespace
