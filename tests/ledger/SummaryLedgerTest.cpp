// The summary account and the main-account summary over a small book
// written straight into the journal: a main account with two posting
// accounts and a sub-account, lines in two currencies and two months (and
// one in March), and a line on an account missing from the chart. The
// figures are worked out by hand below.
#include "ledger/core/AccountLedger.h"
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
#include "support/MainWindow.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>

using namespace accountledger;
using vtest::TempDatabase;

namespace {

// An amount as its decimal text, exact.
Amount M(const char* v) { return Amount::fromDecimalText(QLatin1String(v)); }

const QDate jan1(2025, 1, 1), feb28(2025, 2, 28);

// Shares one database, one main window and one hand-written book among the tests, which drive the
// forms by calling their handlers directly. Since the book is not rebuilt between tests, a test
// that adds accounts or lines has to delete them again, or the figures of the tests after it would
// shift.
class SummaryLedgerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The database comes first, because the main window is opened on its name.
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("sledger"));
        mw = new vtest::MainWindow(db->name());
        buildBook();
    }
    static void TearDownTestSuite()
    {
        // Torn down in reverse order, so the window goes while its database object still exists.
        delete mw;
        delete db;
    }
    // Set again before each test, since the decimals test changes GenDecimalplaces and the other
    // tests expect three places.
    void SetUp() override
    {
        MF->PrnOfficeName = QStringLiteral("شركة السفر");
        MF->GenxCurr = QStringLiteral("LYD");
        MF->GenDecimalplaces = QStringLiteral("0.000");
    }
    void TearDown() override
    {
        // One at a time: a form may take another (shown inside it) with it.
        delete Analysis_Acc_Move2.data();
        delete Analysis_Acc_Move3.data();
        delete GLEntry.data();
        // deleteLater() requests wait for an event loop, and none runs here between tests, so they
        // are carried out by hand before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs one statement on a connection of its own, apart from the shared one behind conn().
    static void exec(const QString& sql)
    {
        vdb::Connection c;
        vtest::configure(c, db->name());
        c.execute(sql);
    }
    // One connection kept across calls, opened on first use and again if it is found disconnected.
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

    // Neither form writes, so the book is built once.
    static void buildBook()
    {
        db->reset();
        // The rates in this table are all 1 while the dollar lines below carry 4.85 and 4.9, so a
        // local figure such as 970 can only come from the line itself. EUR has no lines and serves
        // as the empty case.
        exec("insert into currnsz (xcurr, sn, name, decimalplace, xrate) values"
             " ('LYD', 1, 'دينار', 3, 1), ('USD', 2, 'دولار', 2, 1), ('EUR', 3, 'يورو', 2, 1)");
        exec("insert into acclist (ano, aname, acclevel, xcurr) values"
             " ('1', 'الأصول', 1, 'LYD'), ('11', 'الأصول المتداولة', 2, 'LYD'),"
             " ('1101', 'المصرف التجاري', 4, 'LYD'), ('11015', 'حساب فرعي', 5, 'LYD'),"
             " ('1102', 'الخزينة', 4, 'LYD')");
        // sn, entry, date, account, currency, rate, debit and credit in the
        // currency, debit and credit in local money.
        exec("insert into details (sn, EntityNo, Mon, Yr, xdate, AccNo, xcurr, xrate, xmadeen, xdaeen, madeen, daeen,"
             " amount, description, moredesc, docno) values"
             " (1, 1, '01', '2025', '2025-01-05', '1101', 'LYD', 1, 1000, 0, 1000, 0, 1000, 'قيد 1', 'بيان 1', 'D1'),"
             " (2, 1, '01', '2025', '2025-01-05', '1102', 'LYD', 1, 0, 1000, 0, 1000, 1000, 'قيد 1', 'بيان 2', 'D1'),"
             " (3, 2, '01', '2025', '2025-01-10', '1101', 'USD', 4.85, 200, 0, 970, 0, 200, 'قيد 2', 'بيان 3', 'D2'),"
             " (4, 4, '01', '2025', '2025-01-15', '11015', 'LYD', 1, 300, 0, 300, 0, 300, 'قيد 4', 'بيان 4', 'D4'),"
             " (5, 3, '01', '2025', '2025-01-20', '1101', 'LYD', 1, 0, 250.5, 0, 250.5, 250.5, 'قيد 3', 'بيان 5', 'D3'),"
             " (6, 3, '02', '2025', '2025-02-15', '1101', 'USD', 4.9, 0, 75.5, 0, 369.95, 75.5, 'قيد 3 فبراير', 'بيان 6', 'D6'),"
             " (7, 1, '03', '2025', '2025-03-01', '1101', 'LYD', 1, 50, 0, 50, 0, 50, 'قيد مارس', 'بيان 7', 'D7'),"
             " (8, 5, '01', '2025', '2025-01-25', '11019', 'LYD', 1, 999, 0, 999, 0, 999, 'خارج الدليل', 'بيان 8', 'D8')");
    }

    // Creates a form by its class name, shows it and sets the period to January and February 2025.
    template <class F>
    F* open(const char* className)
    {
        // The cast is unchecked, so F must be the very class that className names.
        auto* f = static_cast<F*>(createForm(QLatin1String(className)));
        f->showEmbedded();
        f->DTP1->setDate(jan1);
        f->DTP2->setDate(feb28);
        return f;
    }
    // Enters an account as a user would. Setting the text does not make the field lose focus, so
    // the exit handler, after which the account's name is shown, is called by hand.
    template <class F>
    static void account(F* f, const char* number)
    {
        f->E1->setText(QLatin1String(number));
        f->E1Exit();
    }

    // The words of a page as pdftotext lays it out.
    static QStringList words(const QString& pdf)
    {
        // Splitting into whole words allows an exact match: a plain search for "0.000" would also
        // find it at the end of "1,970.000".
        return vtest::pdfText(pdf).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
    // Looks for s anywhere in the text, ignoring spaces, because a PDF's layout may split or join
    // words. The NFKC form turns Arabic presentation letters and other compatibility characters in
    // s into their base ones.
    static bool contains(const QString& text, const QString& s)
    {
        return vtest::withoutSpaces(text).contains(vtest::withoutSpaces(s.normalized(QString::NormalizationForm_KC)));
    }

    // Static because SetUpTestSuite and TearDownTestSuite, which create and delete both objects,
    // run without a test instance.
    static TempDatabase* db;
    static vtest::MainWindow* mw;
    // A member of the fixture, so each test gets a new one that lasts through SetUp, the test body
    // and TearDown.
    vui::DialogRecorder boxes;
};
TempDatabase* SummaryLedgerTest::db = nullptr;
vtest::MainWindow* SummaryLedgerTest::mw = nullptr;

// Checks the two loading functions without a form, so a failure here points at the sums and not at
// their display.
TEST_F(SummaryLedgerTest, PlainFunctionsSumEveryAccountBelowTheMainAccount)
{
    const Period period{true, jan1, feb28};
    const AccountSums sums = loadAccountSums(ctx(), "11", period);
    // Three accounts in text order of their numbers: 1101, 11015, 1102. Account 11 has no lines of
    // its own, and 11019 is not in the chart.
    ASSERT_EQ(sums.accounts.size(), 3);
    EXPECT_EQ(sums.accounts[0].accNo, "1101");
    // Debit 1000 + 970 = 1970 and credit 250.5 + 369.95 = 620.45, the dollar lines counted by
    // their local amounts.
    EXPECT_EQ(sums.accounts[0].totals, (Totals{M("1970"), M("620.45")}));  // both currencies, local money
    EXPECT_EQ(sums.accounts[1].accNo, "11015");
    EXPECT_EQ(sums.accounts[1].accName, QStringLiteral("حساب فرعي"));
    EXPECT_EQ(sums.accounts[2].totals, (Totals{{}, M("1000")}));
    EXPECT_EQ(sums.totals, (Totals{M("2270"), M("1620.45")}));
    // With the period switched off the dates are ignored, and the 50 of March joins in: 2270 + 50
    // = 2320.
    EXPECT_EQ(loadAccountSums(ctx(), "11", {false, jan1, feb28}).totals, (Totals{M("2320"), M("1620.45")}));
    EXPECT_TRUE(loadAccountSums(ctx(), "11", {true, QDate(2024, 1, 1), QDate(2024, 12, 31)}).accounts.isEmpty());

    struct {
        const char* currency;
        QList<int> lines;
        Totals totals;
    } cases[] = {
        {"LYD", {1, 3, 4, 5, 6}, {M("2270"), M("620.45")}},  // every currency, local money
        {"USD", {3, 6}, {M("200"), M("75.5")}},               // that currency, its own money
        {"EUR", {}, {{}, {}}},
        {"", {}, {{}, {}}},                                 // no currency chosen: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency);
        // The fourth argument is the company's currency. Choosing that same currency widens the
        // list to all currencies in local money; another one narrows it to its own lines and
        // amounts.
        const Summary s = loadMainAccountSummary(ctx(), "1101", QLatin1String(c.currency), "LYD", period);
        QList<int> sns;
        for (const SummaryLine& l : s.lines)
            sns << l.sn;
        // Compares the order as well as the choice of lines; the expected numbers follow the
        // dates.
        EXPECT_EQ(sns, c.lines);
        EXPECT_EQ(s.totals, c.totals);
    }
}

// Walks one form through an unknown account, a debit balance, a credit balance, the running
// balances and an empty period. The steps build on each other, since some fields keep their value
// from one step to the next.
TEST_F(SummaryLedgerTest, SummaryAccountListsTotalsColoursAndSides)
{
    auto* f = open<TAnalysis_Acc_Move2>("TAnalysis_Acc_Move2");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("حساب تجميعي"));
    account(f, "77");  // no such account: nothing happens
    f->B1Click();
    // Rep tells which view is listed: "0" for none yet, "1" for the accounts and "2" for the lines
    // with balances.
    EXPECT_EQ(f->Rep, "0");
    EXPECT_EQ(f->Edit1->text(), "0.000");

    account(f, "11");  // a main account has its name here
    EXPECT_EQ(f->Edit4->text(), QStringLiteral("الأصول المتداولة"));
    f->B1Click();
    EXPECT_EQ(f->Rep, "1");
    EXPECT_EQ(f->pages->currentWidget(), f->DBGrid2);
    ASSERT_EQ(f->DBGrid2->rowCount(), 3);
    EXPECT_EQ(f->DBGrid2->text(0, "AccNo"), "1101");
    EXPECT_EQ(f->DBGrid2->text(0, "Madeen"), "1,970.000");
    EXPECT_EQ(f->DBGrid2->text(0, "Daeen"), "620.450");
    // Row 2 is 1102, which has only a credit, so its debit shows as a zero.
    EXPECT_EQ(f->DBGrid2->text(2, "Madeen"), "0.000");
    EXPECT_EQ(f->Edit1->text(), "2,270.000");
    EXPECT_EQ(f->Edit2->text(), "1,620.450");
    // Debit less credit: 2270 − 1620.45 = 649.55. A positive result is labelled as debit and has a
    // red background.
    EXPECT_EQ(f->Edit3->text(), "649.550");
    EXPECT_EQ(f->lblSide->text(), QStringLiteral("مدين"));
    EXPECT_EQ(f->Edit3->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(f->Edit1->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(f->repDebitBalance, "649.550");
    // Only the report field of the balance's own side is filled; the other is emptied.
    EXPECT_EQ(f->repCreditBalance, "");

    account(f, "1102");
    f->B1Click();
    // 1102 has no debit and a credit of 1000, so the balance is 0 − 1000. The minus sign stays,
    // both on screen and in the report's credit field.
    EXPECT_EQ(f->Edit3->text(), "-1,000.000");
    EXPECT_EQ(f->lblSide->text(), QStringLiteral("دائن"));
    EXPECT_EQ(f->Edit3->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(f->Edit3->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(f->repDebitBalance, "");
    EXPECT_EQ(f->repCreditBalance, "-1,000.000");

    // The balances view does not touch the report's side fields.
    account(f, "11");
    f->BitBtn1Click();
    EXPECT_EQ(f->Rep, "2");
    EXPECT_EQ(f->pages->currentWidget(), f->DBGrid1);
    ASSERT_EQ(f->DBGrid1->rowCount(), 6);
    // Each balance adds the line's debit and takes off its credit: 1000, then − 1000 = 0, + 970, +
    // 300 = 1270, − 250.5 = 1019.5, − 369.95 = 649.55. This grid writes zero as ".000", without
    // the leading digit that the accounts grid shows.
    const char* running[] = {"1,000.000", ".000", "970.000", "1,270.000", "1,019.500", "649.550"};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(f->DBGrid1->text(r, "Balance"), running[r]) << r;
    EXPECT_EQ(f->DBGrid1->text(1, "Madeen"), ".000");
    EXPECT_EQ(f->GenBalance, M("649.55"));
    EXPECT_EQ(f->Edit3->text(), "649.550");
    EXPECT_EQ(f->lblSide->text(), QStringLiteral("مدين"));
    // Still the figure of 1102 from the earlier B1Click, although the screen now shows the balance
    // of 11.
    EXPECT_EQ(f->repCreditBalance, "-1,000.000");

    // A period without lines: zero, on the credit side.
    f->DTP1->setDate(QDate(2024, 1, 1));
    f->DTP2->setDate(QDate(2024, 1, 31));
    f->B1Click();
    EXPECT_EQ(f->DBGrid2->rowCount(), 0);
    EXPECT_EQ(f->Edit1->text(), "0.000");
    EXPECT_EQ(f->Edit3->text(), "0.000");
    // Only a balance above zero counts as debit, so exactly zero is labelled credit.
    EXPECT_EQ(f->lblSide->text(), QStringLiteral("دائن"));
}

// Printing and export both follow the view listed last, so each is tried after B1Click and after
// BitBtn1Click.
TEST_F(SummaryLedgerTest, SummaryAccountPrintsAndExportsTheViewShown)
{
    auto* f = open<TAnalysis_Acc_Move2>("TAnalysis_Acc_Move2");
    vrep::OutputRecorder printed;
    f->B3Click();
    f->BitBtn2Click();
    // With no view listed yet, neither button produces anything.
    EXPECT_TRUE(printed.outputs().isEmpty());
    EXPECT_TRUE(f->lastExport.path.isEmpty());

    account(f, "11");
    f->B1Click();
    f->B3Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString summary = vtest::pdfText(printed.outputs()[0].pdfPath);
    for (const QString& s : {QStringLiteral("شركة السفر"), QStringLiteral("حركة حساب تحليلي - حساب الأصول المتداولة"),
                             QStringLiteral("2025/01/01"), QStringLiteral("2025/02/28"), QStringLiteral("1,970.000"),
                             QStringLiteral("2,270.000"), QStringLiteral("1,620.450"), QStringLiteral("649.550"),
                             QStringLiteral("حساب فرعي"), QStringLiteral("مشغل الاختبار")})
        EXPECT_TRUE(contains(summary, s)) << s.toStdString();
    // Zero amounts print blank.
    EXPECT_FALSE(words(printed.outputs()[0].pdfPath).contains("0.000"));

    // Emptied so that the next printout is again the first in the list.
    printed.clear();
    f->BitBtn1Click();
    f->B3Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString balances = vtest::pdfText(printed.outputs()[0].pdfPath);
    for (const QString& s : {QStringLiteral("1,019.500"), QStringLiteral("بيان 6"), QStringLiteral("قيد 3 فبراير"),
                             QStringLiteral("D6"), QStringLiteral("2025/02/15")})
        EXPECT_TRUE(contains(balances, s)) << s.toStdString();
    EXPECT_TRUE(words(printed.outputs()[0].pdfPath).contains(".000"));  // a zero balance prints as .000

    // The export writes the view shown, from row 6 and column 4, without headings.
    QStandardPaths::setTestModeEnabled(true);
    // Qt's test mode points the standard folders at separate test locations, which keeps the
    // exported workbooks out of the user's own folders.
    f->BitBtn2Click();
    // Taken now, because the next export replaces lastExport.
    const QString balancesBook = f->lastExport.path;
    f->B1Click();
    f->BitBtn2Click();
    // The mode holds for the whole process, so it is switched off before other tests run.
    QStandardPaths::setTestModeEnabled(false);
    const vsheet::Sheet lines = vsheet::readSheet(balancesBook);
    const vsheet::Sheet accounts = vsheet::readSheet(f->lastExport.path);
    // Both sheets have been read by now, so the files can go before the checks; a failed check
    // then leaves no file behind.
    QFile::remove(balancesBook);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(accounts.name, "Sheet1");
    // Row 5, just above the data, is empty because this form writes no headings.
    EXPECT_TRUE(accounts.cell(5, 4).isEmpty());
    EXPECT_EQ(accounts.cell(6, 4).text, "1101");
    EXPECT_EQ(accounts.cell(6, 5).text, QStringLiteral("المصرف التجاري"));
    // Amounts are written as numbers, not as formatted text, so they are compared without
    // separators or padding.
    EXPECT_EQ(accounts.cell(6, 6).number, 1970);
    EXPECT_EQ(accounts.cell(6, 7).number, 620.45);
    EXPECT_EQ(accounts.cell(8, 4).text, "1102");
    // Three accounts fill rows 6 to 8, and no total row follows them.
    EXPECT_TRUE(accounts.cell(9, 4).isEmpty());
    EXPECT_EQ(lines.cell(6, 4).number, 1);
    EXPECT_EQ(lines.cell(6, 5).date, QDate(2025, 1, 5));
    // Row 11 is the sixth and last line (6 + 5), and its running balance equals the balance of the
    // whole view.
    EXPECT_EQ(lines.cell(11, 8).number, 649.55);
    EXPECT_EQ(lines.cell(11, 11).text, "D6");
}

// The per-account sums and the main-account summary of a company of 0, 2, 3
// or 4 decimals: exact sums of the stored values, shown at the company's
// places.
TEST_F(SummaryLedgerTest, EveryCompanysDecimalsShowExactSums)
{
    // With three places, ten lines of 0.007 give 0.070 and ten of 0.001 give 0.010, together
    // 0.080. Lines this small make a lost last place show up in the sum.
    struct {
        int places;
        const char *a, *b;    // one line on each posting account, ten times
        const char *sumA, *sumB, *total, *balance;
    } cases[] = {
        {0, "3", "1", "30", "10", "40", "40"},
        {2, "0.07", "0.01", "0.70", "0.10", "0.80", "0.80"},
        {3, "0.007", "0.001", "0.070", "0.010", "0.080", "0.080"},
        {4, "0.0007", "0.0001", "0.0070", "0.0010", "0.0080", "0.0080"},
    };
    // A separate branch under 2, so these lines never mix with the sums of 11.
    exec("insert into acclist (ano, aname, acclevel, xcurr) values ('2', 'الخصوم', 1, 'LYD'),"
         " ('22', 'خصوم قصيرة', 2, 'LYD'), ('2201', 'دائنون أ', 4, 'LYD'), ('2202', 'دائنون ب', 4, 'LYD')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places);
        // Clears the lines of the case before, which would otherwise be added to this one.
        exec("delete from details where AccNo like '22%'");
        for (int i = 0; i < 10; ++i) {
            // The same amount goes into the debit in the currency, the debit in local money and
            // the amount, as the rate is 1. Numbers from 200 and from 300 keep clear of each other
            // and of the book's 1 to 8.
            exec(QStringLiteral("insert into details (sn, EntityNo, Mon, Yr, xdate, AccNo, xcurr, xrate, xmadeen,"
                                " xdaeen, madeen, daeen, amount) values"
                                " (%1, 9, '01', '2025', '2025-01-09', '2201', 'LYD', 1, %2, 0, %2, 0, %2),"
                                " (%3, 9, '01', '2025', '2025-01-09', '2202', 'LYD', 1, %4, 0, %4, 0, %4)")
                     .arg(200 + i)
                     .arg(QLatin1String(c.a))
                     .arg(300 + i)
                     .arg(QLatin1String(c.b)));
        }
        // Set before the forms below are opened, so they work with this case's number of places.
        MF->GenDecimalplaces = money::formatOf(c.places);
        const Period period{true, jan1, feb28};
        const AccountSums sums = loadAccountSums(ctx(), "22", period);
        ASSERT_EQ(sums.accounts.size(), 2);
        // The exact amounts are compared here; the forms below are then checked for how they show
        // them.
        EXPECT_EQ(sums.accounts[0].totals.debit, M(c.a) * 10);
        EXPECT_EQ(sums.totals.debit, M(c.total));

        auto* f2 = open<TAnalysis_Acc_Move2>("TAnalysis_Acc_Move2");
        account(f2, "22");
        f2->B1Click();
        EXPECT_EQ(f2->DBGrid2->text(0, "Madeen"), c.sumA);
        EXPECT_EQ(f2->DBGrid2->text(1, "Madeen"), c.sumB);
        EXPECT_EQ(f2->Edit1->text(), c.total);
        EXPECT_EQ(f2->Edit3->text(), c.balance);
        EXPECT_EQ(f2->repDebitBalance, c.balance);
        delete f2;

        auto* f3 = open<TAnalysis_Acc_Move3>("TAnalysis_Acc_Move3");
        account(f3, "22");
        // The company's own currency; with none chosen the list would stay empty.
        f3->cbbCurr->setCurrentIndex(f3->cbbCurr->findText("LYD"));
        f3->B1Click();
        // This form lists single lines, ten on each of the two accounts, where the other one shows
        // a row per account.
        ASSERT_EQ(f3->DBGrid2->rowCount(), 20);
        EXPECT_EQ(f3->Edit1->text(), c.total);
        EXPECT_EQ(f3->summary().totals.debit, M(c.total));
        delete f3;
    }
    exec("delete from details where AccNo like '22%'");
    // Takes away 2, 22, 2201 and 2202. The shared book has no account starting with 2, so the
    // later tests find it as it was built.
    exec("delete from acclist where ano like '2%'");
}

// Takes the form from no currency to the company's own and then to dollars, and prints and exports
// the dollar view.
TEST_F(SummaryLedgerTest, MainAccountSummaryKeepsOneCurrency)
{
    auto* f = open<TAnalysis_Acc_Move3>("TAnalysis_Acc_Move3");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("تقرير تجميعي لحساب رئيسي"));
    EXPECT_EQ(f->cbbCurr->count(), 3);
    EXPECT_EQ(f->cbbCurr->itemText(0), "LYD");
    // Nothing is chosen at the start; the user has to pick a currency.
    EXPECT_EQ(f->cbbCurr->currentIndex(), -1);

    account(f, "1101");
    f->B1Click();  // no currency: an empty list and zero totals on the credit side
    EXPECT_EQ(f->Rep, "1");
    EXPECT_EQ(f->DBGrid2->rowCount(), 0);
    EXPECT_EQ(f->Edit3->text(), "0.000");
    EXPECT_EQ(f->lblSide->text(), QStringLiteral("دائن"));

    f->cbbCurr->setCurrentIndex(f->cbbCurr->findText("LYD"));
    f->B1Click();
    ASSERT_EQ(f->DBGrid2->rowCount(), 5);
    EXPECT_EQ(f->DBGrid2->text(1, "Madeen"), "970.000");  // the dollar line in local money
    EXPECT_EQ(f->DBGrid2->text(2, "AccNo"), "11015");
    EXPECT_EQ(f->DBGrid2->text(0, "xdate"), "05/01/2025");
    EXPECT_EQ(f->Edit1->text(), "2,270.000");
    EXPECT_EQ(f->Edit2->text(), "620.450");
    // 2270 − 620.45 = 1649.55. It differs from the 649.55 of account 11 by the 1000 credited to
    // 1102, which is not below 1101.
    EXPECT_EQ(f->Edit3->text(), "1,649.550");
    EXPECT_EQ(f->lblSide->text(), QStringLiteral("مدين"));
    EXPECT_EQ(f->repDebitBalance, "1,649.550");

    f->cbbCurr->setCurrentIndex(f->cbbCurr->findText("USD"));
    f->B1Click();
    ASSERT_EQ(f->DBGrid2->rowCount(), 2);
    // Dollar amounts in dollars, yet shown with the company's three places and not the two of USD.
    EXPECT_EQ(f->DBGrid2->text(0, "Madeen"), "200.000");
    // 200 − 75.5 = 124.5, from the dollar lines of January and February.
    EXPECT_EQ(f->Edit3->text(), "124.500");

    vrep::OutputRecorder printed;
    f->B3Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    for (const QString& s : {QStringLiteral("حركة حساب تجميعي - حساب المصرف التجاري"), QStringLiteral("200.000"),
                             QStringLiteral("75.500"), QStringLiteral("124.500"), QStringLiteral("بيان 6"),
                             QStringLiteral("قيد 3 فبراير")})
        EXPECT_TRUE(contains(text, s)) << s.toStdString();
    // The summary account's report prints this text, but this one does not.
    EXPECT_FALSE(contains(text, QStringLiteral("مشغل الاختبار")));
    EXPECT_FALSE(words(printed.outputs()[0].pdfPath).contains("0.000"));

    QStandardPaths::setTestModeEnabled(true);
    f->BitBtn2Click();
    QStandardPaths::setTestModeEnabled(false);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    const char* headings[] = {"التاريخ", "رقم الحساب", "اسم الحساب", "مدين", "دائن", "البيان", "التفاصيل"};
    // Unlike the other form's export, this one has headings, in row 5 from column 4 to column 10,
    // right above the data.
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(sheet.cell(5, 4 + c).text, QString::fromUtf8(headings[c]));
    // The date is written as text with the year first, whereas the grid shows the day first.
    EXPECT_EQ(sheet.cell(6, 4).text, "2025/01/10");
    EXPECT_EQ(sheet.cell(6, 5).text, "1101");
    EXPECT_EQ(sheet.cell(6, 7).number, 200);
    EXPECT_EQ(sheet.cell(7, 8).number, 75.5);
    EXPECT_EQ(sheet.cell(7, 9).text, QStringLiteral("قيد 3 فبراير"));
    EXPECT_EQ(sheet.cell(7, 10).text, QStringLiteral("بيان 6"));
    // The two dollar lines fill rows 6 and 7, and nothing comes after them.
    EXPECT_TRUE(sheet.cell(8, 4).isEmpty());
}

// Follows the ways out of the two forms: from a line to its journal entry, and from the account
// field to the chart of accounts.
TEST_F(SummaryLedgerTest, LinesOpenTheirEntryAndTheChartOpensWithEachFormsCode)
{
    auto* f2 = open<TAnalysis_Acc_Move2>("TAnalysis_Acc_Move2");
    account(f2, "11");
    f2->BitBtn1Click();
    f2->DBGrid1->setCurrentRow(5);  // entry 3 of February
    f2->DBGrid1DblClick();
    ASSERT_TRUE(GLEntry);
    EXPECT_TRUE(GLEntry->RB2->isChecked());
    EXPECT_EQ(GLEntry->E1->text(), "3");
    EXPECT_EQ(GLEntry->E8->date(), QDate(2025, 2, 15));
    EXPECT_EQ(GLEntry->E7->text(), QStringLiteral("قيد 3 فبراير"));

    auto* f3 = open<TAnalysis_Acc_Move3>("TAnalysis_Acc_Move3");
    QList<int> codes;
    for (vui::Form* f : {static_cast<vui::Form*>(f2), static_cast<vui::Form*>(f3)}) {
        // Queued before the click, as the codes are read right after the loop: the timer has to
        // fire while the click is still showing the chart. Capturing by reference works because
        // codes outlives the click.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(tvAcc_Chart);
            codes << tvAcc_Chart->CallerID;
            // Closing the chart lets the click return and the loop go on to the other form.
            tvAcc_Chart->Close();
        });
        if (f == f2)
            f2->F41Click();
        else
            f3->SpeedButton1Click();
    }
    // In loop order: 11 from the summary account and 14 from the main-account summary. The chart
    // can tell by this code which form opened it.
    EXPECT_EQ(codes, (QList<int>{11, 14}));
}

} // namespace
