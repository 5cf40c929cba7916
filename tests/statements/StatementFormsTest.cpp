// The customer and vendor statement windows driven through their handlers:
// the worked figures of each, every view of both in a 3- and a 4-place
// company with the final balance as the last line shows it, the forms that
// open them through the caller fields (codes 1 to 3, as properties the way
// the forms below them set them), the stored-balance view's title sort, the
// status filter, the customer search's pick and the audit row of a shown
// customer statement.
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/PickList.h"
#include "statements/Comp_Rep.h"
#include "statements/VendorStatement.h"
#include "support/FormTesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Day first, then month, so D(5, 2) is 5 February. The fixed default year keeps the ledger dates
// and the periods set on the forms in step.
QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

// Fixture for both statement forms. The suite stores the two currencies, customers 15 and 16 and
// vendor account 2101001 once; each test then starts from those rows and adds its own ledger
// lines. In both ledgers a balance is credit less debit, so a customer who owes 100 stands at
// -100.
class StatementFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("stmf"));
        // IGNORE leaves a currency that is already there untouched, whatever its places, so the
        // places a test relies on come from setPlaces and not from this insert.
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3), ('USD', 2, 3)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, tel1) VALUES "
                            "('15', 'شركة النور للسياحة', '1130015', '0912345678'), ('16', 'شركة الأفق', '1130016', '')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (1, 'الخطوط الليبية', '2101001')"));
        // Called after the shared rows are in, so that the reset before each test returns to them
        // and not to a database without the customers and the vendor.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // Has to follow the reset, as it updates currnsz, a table the reset may put back.
        setPlaces(3);
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Some tests leave their form open, and a failed ASSERT returns before a test's own
        // delete. The forms are removed here, ahead of the base class's clean-up, so that the next
        // test opens new ones.
        deleteForms(Comp_Rep, VendorStatement);
        FormTest::TearDown();
    }
    // Makes the company a 3- or 4-place one in both spots that hold the places: the format kept in
    // MF and the column of the currency table. The update has no WHERE, so USD changes together
    // with LYD; a test that wants them to differ must update USD afterwards.
    static void setPlaces(int places)
    {
        MF->GenDecimalplaces = money::formatOf(places);
        exec(QStringLiteral("UPDATE currnsz SET decimalplace = %1").arg(places));
    }

    // A row of LYD of customer 15 or of vendor 2101001; `extra` sets one more
    // column ("chqflg=1").
    static void ledgerRow(bool customer, int sn, QDate date, const char* debit, const char* credit, const char* extra)
    {
        const QString more = QString::fromUtf8(extra);
        // Columns and values are built side by side and must keep the same order. The two ledgers
        // differ in table, account column and service column, while Docno takes the row's sn
        // behind a D or a V, such as D3 or V3.
        QString columns = QStringLiteral("sn, XDate, Debit, Credit, xcurr, Status, ")
                          + QLatin1String(customer ? "agentid, srvcode, Docno" : "vendorid, srvstype, Docno");
        // The first arg fills %1 with the sn; the three-string arg then fills %2 to %4 in one
        // pass. Debit and credit go in as unquoted SQL numbers, so "100.0004" reaches the database
        // with its fourth decimal and without passing through a double.
        QString values = QStringLiteral("%1, '%2', %3, %4, 'LYD', 'NW', ")
                             .arg(sn)
                             .arg(date.toString(Qt::ISODate), QLatin1String(debit), QLatin1String(credit))
                         + (customer ? QStringLiteral("15, 1, 'D%1'") : QStringLiteral("2101001, 1, 'V%1'")).arg(sn);
        if (!more.isEmpty()) {
            // Splits at the first equals sign: "chqflg=1" adds the column chqflg and the value 1.
            // The value is pasted in unquoted, so a text value would have to bring its own quotes.
            // Only one pair is possible; tests that need more set the rest with an UPDATE.
            columns += QStringLiteral(", ") + more.section(QLatin1Char('='), 0, 0);
            values += QStringLiteral(", ") + more.section(QLatin1Char('='), 1);
        }
        exec(QStringLiteral("INSERT INTO ") + QLatin1String(customer ? "agentmove" : "vendorstatment") + QStringLiteral(" (")
             + columns + QStringLiteral(") VALUES (") + values + QStringLiteral(")"));
    }
    static void customerRow(int sn, QDate date, const char* debit, const char* credit, const char* extra = "")
    {
        ledgerRow(true, sn, date, debit, credit, extra);
    }
    static void vendorRow(int sn, QDate date, const char* debit, const char* credit, const char* extra = "")
    {
        ledgerRow(false, sn, date, debit, credit, extra);
    }

    // Opens the customer statement for customer 15 over a period but shows nothing yet: the test
    // still has to press a show button. The form must be open before the pick, which finds it by
    // the name Comp_Rep. The pick is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    static TComp_Rep* customerOn(QDate from, QDate to)
    {
        TComp_Rep* f = open(Comp_Rep);
        f->DTP1->setDate(from);
        f->DTP2->setDate(to);
        // As the customer search's pick writes it.
        EXPECT_TRUE(writePick(QStringLiteral("Comp_Rep"), {{QStringLiteral("CB2"), QStringLiteral("15")},
                                                           {QStringLiteral("CB1"), QStringLiteral("شركة النور للسياحة")}}));
        return f;
    }
    // The vendor counterpart of customerOn. The vendor is chosen by typing the ledger account, the
    // same 2101001 that ledgerRow writes to vendorid, and B6Click is left to the test.
    static TVendorStatement* vendorOn(QDate from, QDate to)
    {
        TVendorStatement* f = open(VendorStatement);
        f->DTP1->setDate(from);
        f->DTP2->setDate(to);
        f->CB33->setEditText(QStringLiteral("2101001"));
        return f;
    }
    // The balance the grid shows on its last line.
    static QString lastBalance(const vui::RowGrid* grid)
    {
        // On an empty grid this would ask for row -1, so the tests check the row count before they
        // call it.
        return grid->text(grid->rowCount() - 1, QStringLiteral("balance"));
    }
};

TEST_F(StatementFormsTest, CustomerShowWithItsHeldReceiptInBothCompanies)
{
    struct Case {
        int places;
        const char* debit;  // the first line's
        const char* opening;
        const char* balance;
    };
    // The fourth decimal of a 4-place company stays in the balance; a
    // 3-place company shows it rounded, line and final balance alike.
    const Case cases[] = {{3, "100", "-70.000", "-120.000"},
                          {4, "100", "-70.0000", "-120.0000"},
                          {3, "100.0004", "-70.000", "-120.000"},
                          {4, "100.0004", "-70.0004", "-120.0004"}};
    for (const Case& c : cases) {
        // Each case starts from the suite's rows again, otherwise the lines of the case before
        // would be inserted twice under the same sn. The places are set after the reset for the
        // same reason as in SetUp.
        db->reset();
        setPlaces(c.places);
        customerRow(1, D(1, 1), c.debit, "0");
        customerRow(2, D(10, 1), "0", "30");
        customerRow(3, D(5, 2), "50", "0");
        // chqflg=1 marks the receipt as held: it neither gets a line nor counts in the balance
        // until the flag is cleared further down.
        customerRow(4, D(6, 2), "0", "20", "chqflg=1");
        TComp_Rep* f = customerOn(D(1, 2), D(28, 2));
        // Rows 1 and 2 lie before February and make the opening balance, 30 - 100 = -70. Row 3
        // takes it to -120 and row 4 is held, so one line is left. With a debit of 100.0004 the
        // balance is -120.0004, which reads -120.000 at 3 places.
        f->btn1Click();
        const std::string what = std::to_string(c.places) + " " + c.debit;
        EXPECT_EQ(f->lblOpenBalance->text(), QLatin1String(c.opening)) << what;
        ASSERT_EQ(f->DBGrid1->rowCount(), 1) << what;
        EXPECT_EQ(lastBalance(f->DBGrid1), QLatin1String(c.balance)) << what;
        // The format itself, "0.000" or "0.0000", is also how a zero reads. L01 is the period's
        // credit, nothing while the receipt is held; L02 is the debit of 50.
        EXPECT_EQ(f->L01->text(), money::formatOf(c.places)) << what;
        EXPECT_EQ(f->L02->text(), c.places == 3 ? QStringLiteral("50.000") : QStringLiteral("50.0000")) << what;
        EXPECT_EQ(f->L03->text(), QLatin1String(c.balance)) << what;

        // The cheque cleared: the receipt counts.
        exec(QStringLiteral("UPDATE agentmove SET chqflg = 0 WHERE sn = 4"));
        // The same open form is shown again, so the change in the ledger has to be read anew. The
        // second line brings the balance to -120 + 20 = -100, and the label must agree with the
        // grid.
        f->btn1Click();
        EXPECT_EQ(f->DBGrid1->rowCount(), 2) << what;
        EXPECT_EQ(f->L03->text(), lastBalance(f->DBGrid1)) << what;
        delete f;
    }
    // The last audit row is that of the fourth case's second show. It carries the operation, the
    // customer's name and number, the currency and a closing 0.
    EXPECT_EQ(auditRows().constLast(), QStringLiteral("كشف حساب|شركة النور للسياحة|15|LYD|0"));
}

TEST_F(StatementFormsTest, EveryViewOfBothStatementsEndsOnItsLastBalance)
{
    // A settlement of a debit against a credit and its write-off (code 8),
    // its carried difference (code 9), lines settled before the period and
    // open ones, in both ledgers.
    const struct {
        int sn;
        QDate date;
        const char* debit;
        const char* credit;
        const char* marks;
    } rows[] = {
        {1, D(1, 1), "100.0004", "0", ""},
        {2, D(12, 1), "0", "70", "settled"},
        {3, D(20, 1), "100", "0", "settled"},
        {4, D(3, 2), "0", "30", "settled"},
        {5, D(3, 2), "30", "0", ""},
        {6, D(9, 2), "42.0003", "0", ""},
        {7, D(9, 2), "0", "7.77", "settled"},
    };
    // The odd fourth decimals make rounding visible. Over the seven rows credit less debit is
    // -164.2307, or -164.231 at 3 places, while rounding each amount first would give -164.230. A
    // label and a last line that round at different points would therefore disagree.
    for (int places : {3, 4}) {
        db->reset();
        setPlaces(places);
        for (const auto& r : rows) {
            // An empty mark string means an open line. The two ledgers name the settled flag
            // differently, applyx for customers and applied for vendors.
            const bool settled = *r.marks != 0;
            customerRow(r.sn, r.date, r.debit, r.credit, settled ? "applyx=1" : "");
            vendorRow(r.sn, r.date, r.debit, r.credit, settled ? "applied=1" : "");
        }
        // Rows were inserted with service code 1. Rows 4 and 5 get their special codes in the
        // customer ledger only, since the vendor table has no srvcode among the columns used here.
        exec(QStringLiteral("UPDATE agentmove SET srvcode = 8 WHERE sn = 4"));
        exec(QStringLiteral("UPDATE agentmove SET srvcode = 9 WHERE sn = 5"));
        TComp_Rep* c = customerOn(D(1, 2), D(28, 2));
        TVendorStatement* v = vendorOn(D(1, 2), D(28, 2));
        for (int view = 0; view < 3; ++view) {
            const std::string what = "places " + std::to_string(places) + " view " + std::to_string(view);
            (view == 0 ? c->RB2 : view == 1 ? c->RB1 : c->RB3)->setChecked(true);
            (view == 0 ? v->RB2 : view == 1 ? v->RB1 : v->RB3)->setChecked(true);
            c->btn1Click();
            v->B6Click();
            // A view without lines would have no last balance to compare, so the test stops here
            // and leaves the forms to TearDown.
            ASSERT_GT(c->DBGrid1->rowCount(), 0) << what;
            ASSERT_GT(v->DBGrid1->rowCount(), 0) << what;
            EXPECT_EQ(c->L03->text(), lastBalance(c->DBGrid1)) << what;
            EXPECT_EQ(v->L03->text(), lastBalance(v->DBGrid1)) << what;
        }
        delete c;
        delete v;
    }
}

TEST_F(StatementFormsTest, TheSettledViewReadsZeroAndALocalTitleClickWritesTwoAuditRows)
{
    // Both lines are settled and cancel out, but the credit and debit totals would each be 100.000
    // if they were added up. Expecting 0.000 in L01 and L02 as well as in L03 is what shows that
    // the settled view does not total its lines.
    customerRow(1, D(2, 2), "100", "0", "applyx=1");
    customerRow(2, D(3, 2), "0", "100", "applyx=1");
    TComp_Rep* f = customerOn(D(1, 2), D(28, 2));
    f->RB3->setChecked(true);
    // The computed and the stored show alike: the figures read as the
    // format's zero, whatever the settled lines add up to.
    for (const char* show : {"computed", "stored"}) {
        // btn1Click computes the running balances from the ledger; BitBtn5Click shows the stored
        // ones. Both must give the same labels.
        if (QLatin1String(show) == QLatin1String("computed"))
            f->btn1Click();
        else
            f->BitBtn5Click();
        ASSERT_EQ(f->DBGrid1->rowCount(), 2) << show;
        for (QLabel* l : {f->L01, f->L02, f->L03})
            EXPECT_EQ(l->text(), QStringLiteral("0.000")) << show << " " << l->objectName().toStdString();
    }

    // A title click in the local currency is a show and a sort: two audit
    // rows; in another currency one.
    exec(QStringLiteral("DELETE FROM traceop"));
    // Leaves the settled view before the title clicks. The audit table was emptied just above, so
    // the rows read next come from the click alone.
    f->RB2->setChecked(true);
    f->DBGrid1TitleClick(0);
    // Ordered by sn, the rows come in the order they were written: first the show, with the
    // currency in more2, then the sort, with 0 there. The foreign currency below leaves only the
    // second.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, more1, more2 FROM traceop ORDER BY sn")),
              (QStringList{"كشف حساب|15|LYD", "كشف حساب|15|0"}));
    exec(QStringLiteral("DELETE FROM traceop"));
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("USD")));
    f->DBGrid1TitleClick(0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, more1, more2 FROM traceop ORDER BY sn")),
              QStringList{"كشف حساب|15|0"});
}

TEST_F(StatementFormsTest, VendorFebruary)
{
    vendorRow(1, D(1, 1), "0", "500");
    vendorRow(2, D(5, 1), "200", "0");
    vendorRow(3, D(10, 2), "0", "300");
    TVendorStatement* f = vendorOn(D(1, 2), D(28, 2));
    // January gives 500 - 200 = 300 as the balance before the period, and the February credit of
    // 300 takes it to 600. L01 is the credit total and L02 the debit total, as on the customer
    // form.
    f->B6Click();
    EXPECT_EQ(f->Before, QStringLiteral("300.000"));
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(lastBalance(f->DBGrid1), QStringLiteral("600.000"));
    EXPECT_EQ(f->L01->text(), QStringLiteral("300.000"));
    EXPECT_EQ(f->L02->text(), QStringLiteral("0.000"));
    EXPECT_EQ(f->L03->text(), QStringLiteral("600.000"));

    // Without a currency the operator is told to choose one.
    f->XE7->setCurrentIndex(-1);
    f->XE7->setEditText(QString());
    f->B6Click();
    EXPECT_EQ(boxes->texts().constLast(), QStringLiteral("يجب تحديد نوع العملة"));
}

TEST_F(StatementFormsTest, VendorFiltersNarrowTheLinesAndTheirBalancesAlike)
{
    vendorRow(1, D(1, 1), "0", "500", "officeid=1");
    vendorRow(2, D(5, 1), "200", "0", "officeid=2");
    vendorRow(3, D(3, 2), "0", "300", "officeid=1");
    vendorRow(4, D(4, 2), "120", "0", "officeid=2");
    // Rows 2 and 4 now differ from 1 and 3 in service type as well as in branch, so each filter
    // picks one January and one February line.
    exec(QStringLiteral("UPDATE vendorstatment SET srvstype = 5 WHERE sn IN (2, 4)"));
    exec(QStringLiteral("INSERT IGNORE INTO branches (bid, bname) VALUES (1, 'الرئيسي'), (2, 'بنغازي')"));
    TVendorStatement* f = vendorOn(D(1, 2), D(28, 2));
    f->CheckBox1->setChecked(true);
    f->tickServices({5});
    f->B6Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    // Service 5 leaves the debits 200 and 120: -200 before the period and -320 at its end. Had the
    // filter touched only the lines and not the opening balance, the end would be 300 - 120 = 180.
    EXPECT_EQ(f->Before, QStringLiteral("-200.000"));
    EXPECT_EQ(lastBalance(f->DBGrid1), QStringLiteral("-320.000"));
    EXPECT_EQ(f->L03->text(), QStringLiteral("-320.000"));

    // The service is unticked while the test leaves CheckBox1 alone; the lines of service type 1
    // are expected back. The branch filter then keeps the credits of branch 1, 500 before the
    // period and 300 in it, which makes 800.
    f->tickServices({5}, false);
    f->CheckBox2->setChecked(true);
    f->CB66->setCurrentIndex(f->CB66->findText(QStringLiteral("الرئيسي")));
    f->B6Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->Before, QStringLiteral("500.000"));
    EXPECT_EQ(f->L03->text(), QStringLiteral("800.000"));
    EXPECT_EQ(f->L03->text(), lastBalance(f->DBGrid1));
}

TEST_F(StatementFormsTest, CallersOpenTheCustomerStatementOnTheirRow)
{
    // The foreign stored-balance view: the previous balance, the period's
    // movement and the final balance, from the signed amounts; code 3 shows
    // them in the local format, whatever the dollar's places.
    exec(QStringLiteral("UPDATE currnsz SET decimalplace = 2 WHERE xcurr = 'USD'"));
    // Foreign lines carry one signed amount. Before February there is 100; in it -40 + 25 = -15,
    // so the balance ends at 85. The 60 is held by chqflg=1 and stays out of both the figures and
    // the two lines.
    exec(QStringLiteral("INSERT INTO agentmove (agentid, XDate, xcurr, amount, xcredit, srvcode, chqflg) VALUES "
                        "(15, '2026-01-10', 'USD', 100, 100, 1, 0), (15, '2026-02-03', 'USD', -40, 0, 1, 0), "
                        "(15, '2026-02-09', 'USD', 25, 25, 1, 0), (15, '2026-02-10', 'USD', 60, 60, 4, 1)"));
    vui::Form* form = createForm(QStringLiteral("TComp_Rep"));
    ASSERT_NE(form, nullptr);
    // The caller fields are set between creating the form and showing it, because the form reads
    // them when it opens and shows the statement without a button being pressed.
    form->setProperty("CallerCode", 3);
    form->setProperty("CallerAgencyID", 15);
    form->setProperty("FrmCallerDate", D(1, 2));
    form->setProperty("ToCallerDate", D(28, 2));
    form->setProperty("callercurr", QStringLiteral("USD"));
    form->showEmbedded();
    TComp_Rep* f = Comp_Rep;
    // The global pointer must be the form created by name, since the checks below go through it.
    ASSERT_EQ(f, form);
    EXPECT_EQ(f->CB1->currentText(), QStringLiteral("شركة النور للسياحة"));
    EXPECT_EQ(f->Label3->text(), QStringLiteral("الرصيد السابق"));
    EXPECT_EQ(f->L02->text(), QStringLiteral("100.000"));
    EXPECT_EQ(f->Label2->text(), QStringLiteral("حركة الفترة"));
    EXPECT_EQ(f->L01->text(), QStringLiteral("-15.000"));
    EXPECT_EQ(f->L03->text(), QStringLiteral("85.000"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_FALSE(f->DBGrid1->isColumnHidden(8));  // the amount
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(11));  // the balance
    delete f;

    // Code 2, as the service modification opens it: one day.
    form = createForm(QStringLiteral("TComp_Rep"));
    // No currency is given here, and the form is expected to open in LYD.
    form->setProperty("CallerCode", 2);
    form->setProperty("CallerAgencyID", 15);
    form->setProperty("CallerDate", D(3, 2));
    form->showEmbedded();
    EXPECT_EQ(Comp_Rep->DTP1->date(), D(3, 2));
    EXPECT_EQ(Comp_Rep->DTP2->date(), D(3, 2));
    EXPECT_EQ(Comp_Rep->ComboBox1->currentText(), QStringLiteral("LYD"));
    delete Comp_Rep.data();

    // Code 1, through the statements' own entry: the last 30 days.
    statements::CustomerCall call;
    call.customer = 15;
    call.currency = QStringLiteral("USD");
    TComp_Rep* g = statements::openCustomerStatement(call);
    // Compared with the form's own end date and not with a fixed one, so the check holds on
    // whatever day the test runs.
    EXPECT_EQ(g->DTP1->date(), g->DTP2->date().addDays(-30));
    EXPECT_EQ(g->ComboBox1->currentText(), QStringLiteral("USD"));
}

TEST_F(StatementFormsTest, ReadAgainAfterAnUndoOrADeleteTheStatementWritesNoShowRow)
{
    // The operator's level and the right to delete are set first, as both actions below change
    // ledger rows.
    MF->OperatorLevel = 4;
    MF->GenDeleteRecord = true;
    struct Case {
        const char* name;
        bool stored;      // the last show: over the stored balances, or computed
        bool undo;        // the action: the undo of a settlement, or a delete
    };
    for (const Case& c : {Case{"stored, undo", true, true}, Case{"stored, delete", true, false},
                          Case{"computed, undo", false, true}, Case{"computed, delete", false, false}}) {
        SCOPED_TRACE(c.name);
        db->reset();
        customerRow(1, D(3, 2), "100", "0", "applyx=1");
        customerRow(2, D(4, 2), "0", "100", "applyx=1");
        customerRow(3, D(5, 2), "30", "0");
        // The two settled lines share one settlement number, which ties them together: an undo
        // started on one of them has to release both.
        exec(QStringLiteral("UPDATE agentmove SET compromise = '000007' WHERE applyx = 1"));
        TComp_Rep* f = customerOn(D(1, 2), D(28, 2));
        if (c.stored)
            f->BitBtn5Click();
        else
            f->btn1Click();
        ASSERT_EQ(f->DBGrid1->rowCount(), 3);
        // Drops the audit row of the first show, so that a show row found later can only come from
        // reading the statement again after the action.
        exec(QStringLiteral("DELETE FROM traceop"));
        f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(c.undo ? 0 : 2, 0));
        boxes->clear();
        // Two Yes answers are queued ahead of the click, since the confirmations are answered from
        // this queue while the handler runs.
        boxes->answer(vui::mrYes);
        boxes->answer(vui::mrYes);
        if (c.undo)
            f->N8Click();
        else
            f->N18Click();
        // The undo clears the flag on both lines and deletes none, leaving three lines. The delete
        // removes the open line and leaves the settled pair, so two remain. The grid must show
        // this without another show button being pressed.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE applyx = 1")),
                  QStringList{c.undo ? "0" : "2"});
        EXPECT_EQ(f->DBGrid1->rowCount(), c.undo ? 3 : 2);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM traceop WHERE Operation = 'كشف حساب'")),
                  QStringList{"0"});
        delete f;
    }
}

TEST_F(StatementFormsTest, Installation172ListsAForeignStatementByRegistrationNumber)
{
    // MF is shared by the whole program, so the company number is kept and put back below; no
    // ASSERT stands in between that could skip this.
    const int company = MF->GenCompID;
    MF->GenCompID = 172;
    // The ledger's usn points to these rows, and the registration numbers run against the serials:
    // 51 has the higher one. Sorting by refno therefore gives another order than sorting by date.
    exec(QStringLiteral("INSERT INTO foreigntrans (sn, refno) VALUES (51, 9002), (52, 9001)"));
    exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, XDate, xcurr, amount, srvcode, usn, tr) VALUES "
                        "(1, 15, '2026-02-03', 'USD', 100, 1, 51, 11), (2, 15, '2026-02-04', 'USD', -40, 1, 52, 12), "
                        "(3, 15, '2026-02-05', 'USD', 25, 1, 51, 13)"));
    TComp_Rep* f = customerOn(D(1, 2), D(28, 2));
    f->CheckBox3->setChecked(true);
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("USD")));
    f->BitBtn5Click();
    QStringList shown;
    for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
        shown << f->DBGrid1->text(r, QStringLiteral("sn")) + QLatin1Char('|') + f->DBGrid1->text(r, QStringLiteral("refno"));
    EXPECT_EQ(shown, (QStringList{"2|9001", "1|9002", "3|9002"}));
    EXPECT_EQ(f->L03->text(), QStringLiteral("85.000"));
    // Elsewhere the same list keeps date order and shows the TR.
    MF->GenCompID = company;
    f->BitBtn5Click();
    QStringList elsewhere;
    for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
        elsewhere << f->DBGrid1->text(r, QStringLiteral("sn")) + QLatin1Char('|') + f->DBGrid1->text(r, QStringLiteral("tr"));
    EXPECT_EQ(elsewhere, (QStringList{"1|11", "2|12", "3|13"}));
}

TEST_F(StatementFormsTest, CallersOpenTheVendorStatementOnTheirRow)
{
    vendorRow(1, D(1, 1), "0", "500");
    vendorRow(2, D(3, 2), "200", "0");
    vui::Form* form = createForm(QStringLiteral("TVendorStatement"));
    // The vendor form takes its caller fields under other names than the customer form,
    // GenVendorGL for the account and GenXcurr for the currency. Code 2 again means the single day
    // in CallerDate.
    form->setProperty("CallerCode", 2);
    form->setProperty("CallerDate", D(3, 2));
    form->setProperty("GenVendorGL", 2101001);
    form->setProperty("GenXcurr", QStringLiteral("LYD"));
    form->showEmbedded();
    TVendorStatement* f = VendorStatement;
    EXPECT_EQ(f->CB22->currentText(), QStringLiteral("الخطوط الليبية"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    // The credit of 500 from January is the opening balance and the day's debit of 200 leaves 300.
    EXPECT_EQ(f->L03->text(), QStringLiteral("300.000"));
    delete f;

    // An account no active vendor has still shows its lines.
    exec(QStringLiteral("UPDATE vendors SET inactive = 1"));
    statements::VendorCall call;
    call.code = 3;
    call.account = 2101001;
    call.currency = QStringLiteral("LYD");
    call.from = D(1, 1);
    call.to = D(28, 2);
    f = statements::openVendorStatement(call);
    // The name box stays empty, as the account no longer leads to an active vendor, but the lines
    // are found by the account itself. The period now starts on 1 January, so both rows are lines
    // and the balance is 300 again.
    EXPECT_EQ(f->CB22->currentText(), QString());
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(f->L03->text(), QStringLiteral("300.000"));
}

TEST_F(StatementFormsTest, TitleSortKeepsTheFinalBalanceOfTheDateOrder)
{
    // This view shows the Balance column as stored, so the rows must bring their running balances
    // with them.
    customerRow(1, D(2, 2), "10", "0", "Balance=-10");
    customerRow(2, D(3, 2), "90", "0", "Balance=-100");
    customerRow(3, D(4, 2), "5", "0", "Balance=-105");
    TComp_Rep* f = customerOn(D(1, 2), D(28, 2));
    f->BitBtn5Click();
    EXPECT_EQ(f->L03->text(), QStringLiteral("-105.000"));
    const int debit = f->DBGrid1->gridModel()->columnIndex(QStringLiteral("debit"));
    f->DBGrid1TitleClick(debit);
    // Sorted by debit the lines run 5, 10, 90, so the last one carries a stored balance of -100.
    // The final balance must still be that of the latest date, -105, and not be read from the last
    // line on screen.
    EXPECT_EQ(f->DBGrid1->text(2, QStringLiteral("debit")), QStringLiteral("90.000"));
    EXPECT_EQ(f->L03->text(), QStringLiteral("-105.000"));
    EXPECT_EQ(f->DBGrid1->gridModel()->highlightedColumn(), debit);

    // The vendor's sort, too.
    vendorRow(1, D(2, 2), "10", "0", "Balance=-10");
    vendorRow(2, D(3, 2), "90", "0", "Balance=-100");
    TVendorStatement* v = vendorOn(D(1, 2), D(28, 2));
    // No B6Click comes first: the title click fetches the lines itself. Here the debit order is
    // also the date order, so the last line and the final balance both read -100.
    v->DBGrid1TitleClick(v->DBGrid1->gridModel()->columnIndex(QStringLiteral("debit")));
    EXPECT_EQ(v->DBGrid1->text(1, QStringLiteral("balance")), QStringLiteral("-100.000"));
    EXPECT_EQ(v->L03->text(), QStringLiteral("-100.000"));
}

TEST_F(StatementFormsTest, StatusFilterKeepsTheTotals)
{
    customerRow(1, D(2, 2), "10", "0");
    customerRow(2, D(3, 2), "0", "4");
    exec(QStringLiteral("UPDATE agentmove SET Status = 'RF' WHERE sn = 2"));
    TComp_Rep* f = customerOn(D(1, 2), D(28, 2));
    f->btn1Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    // Only the credit of 4 has status RF; ledgerRow gave the other line NW. The final balance
    // stays at 4 - 10 = -6, that of both lines, and does not become that of the one line still
    // visible.
    f->RF1->trigger();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("status")), QStringLiteral("RF"));
    EXPECT_EQ(f->L03->text(), QStringLiteral("-6.000"));
    f->All1->trigger();
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
}

TEST_F(StatementFormsTest, TheConnectionsCharacterSetIsNotTheStatementsToChange)
{
    TComp_Rep* f = open(Comp_Rep);
    // findChild searches the whole form and gives null when no control has this name. The
    // connection is looked at after the form has opened, so opening it must not have changed the
    // character set either.
    EXPECT_EQ(f->findChild<QWidget*>(QStringLiteral("cbb2")), nullptr);
    EXPECT_EQ(companyConnection().charset, QStringLiteral("utf8mb4"));
}

// A column that has a title of its own in the program's other statements
// carries it here too, not its field's name; the two serials keep the
// English titles they have always had.
TEST_F(StatementFormsTest, TheCustomerStatementsColumnsAreTitledInArabic)
{
    TComp_Rep* f = open(Comp_Rep);
    const vui::RowGridModel* m = f->DBGrid1->gridModel();
    const struct {
        const char* column;
        const char* title;
    } cases[] = {{"triproute", "المسار"}, {"sn", "ر.م"}, {"Genusn", "Sn"}, {"seqsn", "SeqSn"}};
    for (const auto& c : cases) {
        const int at = m->columnIndex(QLatin1String(c.column));
        // Stops at a column the grid does not have, before its header is asked for, and names the
        // column in the message.
        ASSERT_GE(at, 0) << c.column;
        // Column names are plain ASCII, but the titles are UTF-8; read as Latin-1 the Arabic ones
        // would not match.
        EXPECT_EQ(m->headerData(at, Qt::Horizontal).toString(), QString::fromUtf8(c.title)) << c.column;
    }
}

TEST_F(StatementFormsTest, OnScreen)
{
    customerRow(1, D(1, 1), "100", "0");
    customerRow(2, D(3, 2), "0", "30");
    exec(QStringLiteral("UPDATE agentmove SET applyx = 1 WHERE sn = 2"));
    TComp_Rep* f = customerOn(D(1, 2), D(28, 2));
    f->btn1Click();
    f->resize(1200, 600);
    // Draws the form into a picture at a fixed size, for a look at the layout by eye. Nothing is
    // compared with the picture.
    f->grab().save(QStringLiteral("/tmp/comp_rep.png"));
    vendorRow(1, D(1, 1), "0", "500");
    vendorRow(2, D(3, 2), "200", "0");
    TVendorStatement* v = vendorOn(D(1, 1), D(28, 2));
    v->B6Click();
    v->resize(1200, 500);
    v->grab().save(QStringLiteral("/tmp/vendor_statement.png"));
    // The vendor's period starts on 1 January, so both rows are lines and none goes into an
    // opening balance.
    EXPECT_EQ(v->DBGrid1->rowCount(), 2);
}

} // namespace
