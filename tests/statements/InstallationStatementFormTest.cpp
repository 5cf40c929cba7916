// The installation-172 customer statement driven through its handlers: the
// Show over the stored balances in both currencies with its figures and
// views, the source customer narrowing the lines only, a typed customer
// outside the operator's list refused, a title sort keeping the Show's
// lines and balances, the full and the incremental repair from the menu,
// the undo of a settlement with both answers to the difference question,
// the settle of foreign lines, and the documents a double click opens.
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "invoicing/NewInvoice.h"
#include "refdata/Search_Agency.h"
#include "settlements/ReprintCompromise.h"
#include "settlements/SettlementForms.h"
#include "shell/MF.h"
#include "statements/Comp_RepPelmar.h"
#include "support/FormTesting.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/Modifypaidout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The defaults give a day of January 2026, the month that statement() shows; D(20, 12, 2025) is a
// day before it.
QDate D(int d, int m = 1, int y = 2026) { return QDate(y, m, d); }

// A test writes movements with line() or plain SQL, opens the form, mostly through statement(),
// and reads the grid back through shown(). Handlers that act on lines take the current row or the
// selection, so the tests set these first.
class InstallationStatementFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("i172f"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3), ('USD', 2, 2)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, tel1, isnotclient) VALUES "
                            "('15', 'شركة النور للسياحة', '1130015', '0912345678', 0), "
                            "('22', 'شركة الأفق', '1130022', '', 0), ('40', 'جهة داخلية', '1130040', '', 1)"));
        // The accounts begin with 112 and 111, the bank and cash prefixes that SetUp puts in MF.
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('112001', 'مصرف الجمهورية', 6, 'LYD'), ('111001', 'الخزينة', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM branches"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // MF outlives a test and one of them lowers the level to 1, so the level is set again
        // here.
        MF->OperatorLevel = 4;
        MF->GenBankAcc = QStringLiteral("112");
        MF->GenCashAcc = QStringLiteral("111");
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Several of these forms are opened by the statement's handlers, not by the test itself,
        // and have to go as well.
        deleteForms(Comp_RepPelmar, tktcompromiseFr, GLModifyRecepit, Modifypaidout, Search_Agency, NewInvoice);
        FormTest::TearDown();
    }

    // A line of customer 15; `cols`/`vals` add columns.
    static void line(int sn, QDate date, const char* debit, const char* credit, const char* cols = "",
                     const char* vals = "", int code = 1)
    {
        // cols and vals each begin with a comma, as they follow the fixed columns directly; left
        // empty they add nothing. The placeholders are filled by number, not by place: %7, the
        // service code, stands before %6 and is filled last.
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, XDate, xcurr, Debit, Credit, srvcode, "
                            "Status%1) VALUES (%2, 15, '1130015', '%3', 'LYD', %4, %5, %7, 'NW'%6)")
                 .arg(QLatin1String(cols))
                 .arg(sn)
                 .arg(date.toString(Qt::ISODate), QLatin1String(debit), QLatin1String(credit), QLatin1String(vals))
                 .arg(code));
        // A line gets the document number D and its sn, such as D2, unless the caller gave one.
        exec(QStringLiteral("UPDATE agentmove SET Docno = 'D%1' WHERE sn = %1 AND Docno IS NULL").arg(sn));
    }
    // Shows January 2026. The customer is typed, not picked from the list, so a number the list
    // does not hold can be tried too. The Show comes last, after the period, customer and currency
    // are set.
    static TComp_RepPelmar* statement(const QString& customer = QStringLiteral("15"), const char* currency = "LYD")
    {
        TComp_RepPelmar* f = open(Comp_RepPelmar);
        f->DTP1->setDate(D(1));
        f->DTP2->setDate(D(31));
        f->CB2->setEditText(customer);
        f->ComboBox1->setCurrentText(QLatin1String(currency));
        f->BitBtn5Click();
        return f;
    }
    // Gives "sn|value" for each row in grid order, such as "2|70.000", so one comparison checks
    // which lines are listed, their order and the column's text.
    static QStringList shown(const TComp_RepPelmar* f, const char* column = "balance")
    {
        QStringList out;
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            out << f->DBGrid1->text(r, QStringLiteral("sn")) + QLatin1Char('|')
                       + f->DBGrid1->text(r, QLatin1String(column));
        return out;
    }
    static void current(TComp_RepPelmar* f, int row)
    {
        f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(row, 0));
    }
};

TEST_F(InstallationStatementFormTest, LocalShowOverTheStoredBalancesInEachView)
{
    // This line lies before the period, so it is not listed; its stored balance of 100 is the
    // opening one.
    line(1, D(20, 12, 2025), "0", "100", ", Balance", ", 100");
    line(2, D(5), "30", "0", ", Balance", ", 70");
    line(3, D(6), "0", "10", ", applyx, compromise, Balance", ", 1, '000001', 80", 8);
    line(4, D(7), "20", "0", ", extracomm, Balance", ", 5, 65");
    line(5, D(8), "0", "40", ", chqflg, Balance", ", 1, 0");  // held: never listed
    TComp_RepPelmar* f = statement();
    EXPECT_EQ(shown(f), (QStringList{"2|70.000", "3|80.000", "4|65.000"}));
    EXPECT_EQ(f->Before, "100.000");
    // L01 is credit with extra commission, 10 + 5 = 15, and L02 is debit, 30 + 20 = 50. From the
    // opening 100 that gives 100 + 15 - 50 = 65, the stored balance of the last line. The held 40
    // is in none of them.
    EXPECT_EQ(f->L01->text(), "15.000");
    EXPECT_EQ(f->L02->text(), "50.000");
    EXPECT_EQ(f->L03->text(), "65.000");
    EXPECT_TRUE(f->BitBtn7->isEnabled());
    EXPECT_FALSE(f->BitBtn6->isEnabled());
    EXPECT_EQ(rows("SELECT Operation, details, more1, more2 FROM traceop"),
              QStringList{"كشف حساب|شركة النور للسياحة|15|LYD"});

    f->RB1->setChecked(true);
    f->BitBtn5Click();
    EXPECT_EQ(shown(f), (QStringList{"2|70.000", "4|65.000"}));
    EXPECT_EQ(f->L03->text(), "-45.000");  // credit less debit of the period
    // RB3 lists just the settled line, and the three figures are zero although it carries a credit
    // of 10.
    f->RB3->setChecked(true);
    f->BitBtn5Click();
    EXPECT_EQ(shown(f), QStringList{"3|80.000"});
    for (QLabel* l : {f->L01, f->L02, f->L03})
        EXPECT_EQ(l->text(), "0.000");

    f->resize(1200, 600);
    f->grab().save(QStringLiteral("/tmp/Comp_RepPelmar.png"));
}

TEST_F(InstallationStatementFormTest, ForeignShowKeepsTheWriteOffsAndRunsTheAmounts)
{
    exec("INSERT INTO agentmove (sn, agentid, XDate, Docno, xcurr, Debit, Credit, amount, srvcode, Status, applyx) VALUES "
         "(1, 15, '2025-12-30', 'A', 'USD', 300, 0, -60, 1, 'NW', 0), "
         "(2, 15, '2026-01-03', 'B', 'USD', 0, 100, 20, 8, 'NW', 1), "
         "(3, 15, '2026-01-04', 'C', 'USD', 0, 50, 10, 9, 'NW', 0), "
         "(4, 15, '2026-01-05', 'E', 'USD', 150, 0, -30, 1, 'NW', 0)");
    TComp_RepPelmar* f = statement(QStringLiteral("15"), "USD");
    EXPECT_EQ(shown(f, "amount"), (QStringList{"2|20.00", "4|-30.00"}));
    EXPECT_EQ(f->Label3->text(), "الرصيد السابق");
    EXPECT_EQ(f->L02->text(), "-60.00");
    EXPECT_EQ(f->L01->text(), "-10.00");
    EXPECT_EQ(f->L03->text(), "-70.00");
    EXPECT_TRUE(f->BitBtn6->isEnabled());
    EXPECT_FALSE(f->BitBtn7->isEnabled());
    // Columns are addressed by position here, so a column added to the grid before them shifts
    // these numbers.
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(11));
    EXPECT_FALSE(f->DBGrid1->isColumnHidden(8));
}

TEST_F(InstallationStatementFormTest, SourceCustomerNarrowsTheLinesButNotTheTotals)
{
    line(1, D(5), "100", "0", ", oldagentid", ", 22");
    line(2, D(6), "0", "40", ", oldagentid", ", 0");
    TComp_RepPelmar* f = open(Comp_RepPelmar);
    f->DTP1->setDate(D(1));
    f->DTP2->setDate(D(31));
    f->CB2->setEditText(QStringLiteral("15"));
    f->CheckBox4->setChecked(true);
    EXPECT_TRUE(f->Edit3->isEnabled());
    f->Edit3->setEditText(QStringLiteral("22"));
    f->Edit2->setCurrentIndex(f->Edit2->findText(QStringLiteral("شركة الأفق")));
    f->BitBtn5Click();
    EXPECT_EQ(shown(f, "oldagentid"), QStringList{"1|22"});
    EXPECT_EQ(f->L02->text(), "100.000");
    EXPECT_EQ(f->L01->text(), "40.000");
    f->CheckBox4->setChecked(false);
    EXPECT_TRUE(f->Edit2->currentText().isEmpty());
    f->BitBtn5Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
}

TEST_F(InstallationStatementFormTest, ACustomerOutsideTheOperatorsListIsRefused)
{
    // Customer 40 is marked isnotclient, and at level 1 its typed number is refused. It has a
    // movement in the period, so the empty grid comes from the refusal and not from a lack of
    // lines.
    MF->OperatorLevel = 1;
    exec("INSERT INTO agentmove (sn, agentid, XDate, Docno, xcurr, Debit, Credit, srvcode, Status) VALUES "
         "(1, 40, '2026-01-05', 'X', 'LYD', 10, 0, 1, 'NW')");
    TComp_RepPelmar* f = statement(QStringLiteral("40"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    EXPECT_EQ(boxes->texts(), QStringList{"لا توجد جهة بهذا الرقم"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM traceop"), 0);
    // The repairs do not touch such a customer either.
    exec("UPDATE agentmove SET Balance = 3");
    // A repair would turn the 3 into -10, the balance after a single debit of 10.
    f->N3Click();
    EXPECT_EQ(rows("SELECT Balance FROM agentmove"), QStringList{"3.0000"});
}

TEST_F(InstallationStatementFormTest, TitleSortShowsTheSameLinesAndBalances)
{
    line(1, D(5), "0", "100", ", Balance", ", 100");
    line(2, D(6), "0", "10", ", applyx, compromise, Balance", ", 1, '000001', 110", 8);
    line(3, D(7), "30", "0", ", Balance", ", 80");
    line(4, D(8), "0", "40", ", chqflg", ", 1");
    TComp_RepPelmar* f = statement();
    const QStringList before = shown(f);
    const QString closing = f->L03->text();
    const int amount = 10;  // the credit column
    f->DBGrid1TitleClick(amount);
    EXPECT_EQ(shown(f), (QStringList{"3|80.000", "2|110.000", "1|100.000"}));
    QStringList sorted = shown(f);
    // Sorting the strings goes by the sn in front, which brings the lines back to the order of the
    // Show. Equal lists then mean that the balances were not run anew in the sorted order.
    sorted.sort();
    EXPECT_EQ(sorted, before);
    EXPECT_EQ(f->L03->text(), closing);
    EXPECT_EQ(f->PrevCoIndex, amount);
    // A title sort writes its own audit row, with 0 where the Show has the currency.
    EXPECT_EQ(rows("SELECT more2 FROM traceop ORDER BY sn"), (QStringList{"LYD", "0"}));
}

TEST_F(InstallationStatementFormTest, FullAndIncrementalRepairFromTheMenu)
{
    line(1, D(1), "0", "100");
    line(2, D(2), "30", "0");
    line(3, D(3), "20", "0", ", extracomm", ", 5");
    // The dollar balance of 77 does not fit its credit of 500, so a dinar repair that touched
    // dollar lines would change it.
    exec("INSERT INTO agentmove (sn, agentid, XDate, xcurr, Debit, Credit, srvcode, Balance) "
         "VALUES (4, 15, '2026-01-01', 'USD', 0, 500, 1, 77)");
    TComp_RepPelmar* f = statement();
    // trigger() goes through the menu action and so checks its connection to the handler too. The
    // repair stores 100, then 100 - 30 = 70, then 70 - 20 + 5 = 55, and the grid shows them
    // without another Show.
    f->N3->trigger();
    EXPECT_EQ(shown(f), (QStringList{"1|100.000", "2|70.000", "3|55.000"}));
    EXPECT_EQ(f->L03->text(), "55.000");
    line(5, D(4), "0", "10");
    f->qf1->trigger();
    EXPECT_EQ(shown(f, "adj"), (QStringList{"1|1", "2|1", "3|1", "5|1"}));
    EXPECT_EQ(f->L03->text(), "65.000");
    EXPECT_EQ(rows("SELECT Balance FROM agentmove WHERE sn = 4"), QStringList{"77.0000"});
}

TEST_F(InstallationStatementFormTest, UndoWithNoChangesNothingAndWithYesTakesTheDifferenceLine)
{
    line(1, D(5), "100", "0", ", applyx, compromise", ", 1, '000007'");
    line(2, D(6), "0", "90", ", applyx, compromise", ", 1, '000007'");
    line(3, D(6), "0", "10", ", Docno", ", '000007'", 9);
    TComp_RepPelmar* f = statement();
    current(f, 0);
    const QStringList before = rows("SELECT sn, applyx, compromise FROM agentmove ORDER BY sn");
    // The answers are used in the order given: first the undo itself, then the difference of 10.
    // No to the second must leave the lines as they were, even after a Yes to the first.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrNo);
    f->N8Click();
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("يوجد فرق تسوية بقيمة 10.000")));
    EXPECT_EQ(rows("SELECT sn, applyx, compromise FROM agentmove ORDER BY sn"), before);
    current(f, 0);
    boxes->clear();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrYes);
    f->N8Click();
    EXPECT_EQ(rows("SELECT sn, applyx, compromise FROM agentmove ORDER BY sn"), (QStringList{"1|0|", "2|0|"}));
    // The undo is asked as a confirmation; afterwards the lines are read
    // again (the difference line gone) without a Show's audit row.
    ASSERT_FALSE(boxes->boxes().isEmpty());
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM traceop WHERE Operation = 'كشف حساب'"), 1);
}

TEST_F(InstallationStatementFormTest, ForeignLinesGoToTheSettlementOnTheirSignedAmounts)
{
    // amount differs from Debit and Credit, 20 against 100, so a mix-up of the two would show in
    // tempcompromise01.
    exec("INSERT INTO agentmove (sn, agentid, XDate, Docno, xcurr, Debit, Credit, amount, srvcode, Status) VALUES "
         "(1, 15, '2026-01-03', 'B', 'USD', 0, 100, 20, 4, 'NW'), (2, 15, '2026-01-05', 'E', 'USD', 100, 0, -20, 1, 'NW')");
    TComp_RepPelmar* f = statement(QStringLiteral("15"), "USD");
    current(f, 0);
    f->DBGrid1->selectAll();
    f->BB1Click();
    ASSERT_NE(tktcompromiseFr.data(), nullptr);
    EXPECT_EQ(tktcompromiseFr->WhoCallme, 2);
    EXPECT_EQ(tktcompromiseFr->Edit5->text(), "USD");
    // Each line's amount on both sides, as the one-amount layout reads it.
    EXPECT_EQ(rows("SELECT sn, debit, credit FROM tempcompromise01 ORDER BY sn"),
              (QStringList{"1|20.0000|20.0000", "2|-20.0000|-20.0000"}));
}

TEST_F(InstallationStatementFormTest, AForeignListHandsOnItsRegistrationNumbersAndItsSignedTotals)
{
    // Two dollar services registered as 7001 and 7002, and a receipt.
    exec("INSERT INTO foreigntrans (sn, refno) VALUES (51, 7001), (52, 7002)");
    // usn leads to the foreigntrans row whose refno is the registration number: 51 gives 7001, 52
    // gives 7002. tr holds 11, 12 and 13, so handing on the line's own tr would be noticed; usn 0
    // on the receipt leaves its number empty.
    exec("INSERT INTO agentmove (sn, agentid, XDate, Docno, xcurr, Debit, Credit, amount, srvcode, Status, usn, tr) "
         "VALUES (1, 15, '2026-01-03', 'B', 'USD', 120, 0, 25, 1, 'NW', 51, 11), "
         "(2, 15, '2026-01-05', 'E', 'USD', 0, 193.2, -40, 1, 'NW', 52, 12), "
         "(3, 15, '2026-01-06', 'F', 'USD', 0, 48, 0, 4, 'NW', 0, 13)");
    TComp_RepPelmar* f = statement(QStringLiteral("15"), "USD");
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);
    current(f, 0);
    f->DBGrid1->selectAll();

    // The invoice's lines carry the registration numbers the list shows.
    f->N13Click();
    EXPECT_EQ(rows("SELECT docno, tr, amount FROM tempinv01 ORDER BY docno"),
              (QStringList{"B|7001|25.0000", "E|7002|-40.0000", "F||0.0000"}));

    // The settlement form: the positive amounts, the negative ones without
    // their sign and their sum, at the currency's places.
    current(f, 0);
    f->DBGrid1->selectAll();
    f->BB1Click();
    ASSERT_NE(tktcompromiseFr.data(), nullptr);
    EXPECT_EQ(tktcompromiseFr->Edit1->text(), "25.00");
    EXPECT_EQ(tktcompromiseFr->Edit2->text(), "40.00");
    EXPECT_EQ(tktcompromiseFr->Edit3->text(), "-15.00");
}

TEST_F(InstallationStatementFormTest, DoubleClickOpensTheReceiptWithItsRightsAndThePaymentWithout)
{
    // Service code 4 makes the double click open a receipt, code 5 a payment. The Docno set below
    // joins account and number, 112001-000009; with office 2 these match the fracc, receiptno and
    // officeid of the receipt row.
    line(1, D(5), "0", "50", ", GenOfficeID", ", 2", 4);
    exec("UPDATE agentmove SET Docno = '112001-000009' WHERE sn = 1");
    exec("INSERT INTO receipt (receiptno, xdate, officeid, xcurr, fracc, toacc, xmoney, amount, servcode) "
         "VALUES (9, '2026-01-05', 2, 'LYD', '112001', '15', 50, 50, '4')");
    line(2, D(6), "40", "0", ", GenOfficeID", ", 1", 5);
    exec("UPDATE agentmove SET Docno = '111001-000004' WHERE sn = 2");
    TComp_RepPelmar* f = statement();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    // With V3 off the receipt stays closed although AA6 is on. The second double click is on the
    // same row, so the menu right alone makes the difference.
    MF->setMenuItemEnabled(QStringLiteral("V3"), false);
    MF->setMenuItemEnabled(QStringLiteral("AA6"), true);
    current(f, 0);
    f->DBGrid1DblClick();
    EXPECT_TRUE(GLModifyRecepit.isNull());
    MF->setMenuItemEnabled(QStringLiteral("V3"), true);
    f->DBGrid1DblClick();
    ASSERT_FALSE(GLModifyRecepit.isNull());
    EXPECT_EQ(GLModifyRecepit->L1->text(), "000009");
    EXPECT_EQ(GLModifyRecepit->EE6->currentText(), "112001");
    EXPECT_EQ(GLModifyRecepit->ComboBox4->currentText(), "2");
    EXPECT_EQ(GLModifyRecepit->XE7->currentText(), "LYD");
    // The boxes above could be filled from the statement's line; loaded() tells that the receipt
    // itself was read.
    EXPECT_TRUE(GLModifyRecepit->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();

    // A payment opens without the voucher right.
    MF->setMenuItemEnabled(QStringLiteral("V3"), false);
    current(f, 1);
    f->DBGrid1DblClick();
    EXPECT_FALSE(Modifypaidout.isNull());
}

TEST_F(InstallationStatementFormTest, DeleteSearchStatusAndInvoiceWorkOnTheShownLines)
{
    line(1, D(5), "100", "0");
    line(2, D(6), "50", "0");
    line(3, D(7), "0", "30", ", applyx, compromise", ", 1, '000004'");
    exec("UPDATE agentmove SET Status = 'EX' WHERE sn = 1");
    exec("UPDATE agentmove SET routex = CONCAT('TIP-IST ', sn)");
    TComp_RepPelmar* f = open(Comp_RepPelmar);
    f->DTP1->setDate(D(1));
    f->DTP2->setDate(D(31));

    // The customer search writes its pick into this statement.
    f->N6Click();
    ASSERT_NE(Search_Agency.data(), nullptr);
    Search_Agency->onPick(QStringLiteral("15"), QStringLiteral("شركة النور للسياحة"), QStringLiteral("1130015"));
    EXPECT_EQ(f->CB1->currentText(), "شركة النور للسياحة");
    f->BitBtn5Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);

    // The status filter keeps the figures; it stays through a later Show.
    f->EX1->trigger();
    EXPECT_EQ(shown(f, "status"), QStringList{"1|EX"});
    f->BitBtn5Click();
    EXPECT_EQ(f->DBGrid1->rowCount(), 1);
    EXPECT_EQ(f->L02->text(), "150.000");
    f->All1->trigger();
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);

    // The show of the settlement of a line that has none opens nothing.
    current(f, 1);
    f->N14Click();
    EXPECT_TRUE(ReprintCompromise.isNull());

    // Deleting the second line, with its audit row; the service behind it stays.
    MF->GenDeleteRecord = true;
    // The earlier Shows wrote audit rows; they are cleared so that the deletion's row stands
    // alone.
    exec("DELETE FROM traceop");
    boxes->answer(vui::mrYes);
    f->N18Click();
    EXPECT_EQ(rows("SELECT sn FROM agentmove ORDER BY sn"), (QStringList{"1", "3"}));
    EXPECT_EQ(rows("SELECT Operation, details, more1 FROM traceop"),
              QStringList{"حذف من كشف حساب|شركة النور للسياحة|D2"});
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);

    // The selected lines onto a new invoice: each line's debit in the local
    // currency (a credit line adds nothing) and its route as the description.
    current(f, 0);
    // Select without Clear adds to the selection, so the two calls together mark both rows;
    // ClearAndSelect would keep just the second.
    f->DBGrid1->selectionModel()->select(f->DBGrid1->model()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->DBGrid1->selectionModel()->select(f->DBGrid1->model()->index(1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->N13Click();
    EXPECT_EQ(rows("SELECT docno, amount, custid, description FROM tempinv01 ORDER BY docno"),
              (QStringList{"D1|100.0000|15|TIP-IST 1", "D3|0.0000|15|TIP-IST 3"}));
}

TEST_F(InstallationStatementFormTest, TheLocalViewOfAllLinesListsTheCarriedDifferences)
{
    // Unlike the dollar view, this one lists the line with service code 9. Its credit of 10 is
    // left out of L01, which stays at 90; counted in, it would be 100.
    line(1, D(5), "100", "0", ", applyx, compromise, Balance", ", 1, '000007', -100");
    line(2, D(6), "0", "90", ", applyx, compromise, Balance", ", 1, '000007', -10");
    line(3, D(6), "0", "10", ", Docno, Balance", ", '000007', 0", 9);
    TComp_RepPelmar* f = statement();
    EXPECT_EQ(shown(f), (QStringList{"1|-100.000", "2|-10.000", "3|0.000"}));
    EXPECT_EQ(f->L01->text(), "90.000");  // the totals leave the carried difference out
    EXPECT_EQ(f->L02->text(), "100.000");
}

} // namespace
