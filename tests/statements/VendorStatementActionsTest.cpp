// The vendor statement's actions on its lines: the chosen lines handed to
// the vendor settlement form (in the statement's currency, a settled line
// refusing the lot), the undo of a settlement over every line of its
// number, the reprint of a line's settlement, and a settled line that
// cannot be deleted on its own.
#include "ledger/core/Settlements.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "settlements/ReprintCompromise.h"
#include "settlements/SettlementForms.h"
#include "shell/MF.h"
#include "statements/VendorStatement.h"
#include "support/FormTesting.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

// Day comes before month here, the reverse of QDate's own order: D(1, 2) is 1 February 2026.
QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

// A test writes ledger rows with line(), opens them through statement(), picks rows by their Docno
// with select() or current(), and calls the form's click handler directly. It then reads the
// database back through scratch() or marks(). Docno is the handle that ties an inserted row to its
// grid row, so it must be unique within a test.
class VendorStatementActionsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("vsta"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3), ('USD', 2, 3)"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (1, 'الخطوط الليبية', '2101001'), "
                            "(2, 'الافريقية', '2101002')"));
        // The currencies and vendors are inserted before this call because no test inserts them
        // again, although SetUp() resets the database each time.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // MF is a global that tests write to (the undo test drops OperatorLevel to 2), so both
        // rights are set again before a test starts.
        MF->OperatorLevel = 4;
        MF->GenDeleteRecord = true;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Tests check vendorcompromiseFr and ReprintCompromise for null to prove that nothing was
        // opened, which means something only if no form survives from the test before.
        deleteForms(VendorStatement, vendorcompromiseFr, ReprintCompromise);
        FormTest::TearDown();
    }

    // A line of vendor 2101001 (or `vendor`) in LYD, or in another currency
    // with its currency columns.
    static void line(int sn, const char* day, const char* docno, const char* debit, const char* credit,
                     const char* settlement = "", const char* currency = "LYD", const char* vendor = "2101001")
    {
        // The amounts go to one pair of columns and the other pair gets 0. "0", "80" in USD gives
        // Debit 0, Credit 0, xdebit 0, xcredit 80. The amount column is local credit minus local
        // debit, so it is 0 for that row and 100 for a LYD credit of 100.
        const bool local = QLatin1String(currency) == QLatin1String("LYD");
        exec(QStringLiteral("INSERT INTO vendorstatment (sn, vendorid, XDate, Docno, Description, srvstype, Status, xcurr, "
                            "Debit, Credit, xdebit, xcredit, amount, applied, compromise) VALUES (%1, %2, '%3', '%4', "
                            "'بيان %1', 1, 'NW', '%5', %6, %7, %8, %9, %7 - %6, %10, '%11')")
                 .arg(sn)
                 .arg(QLatin1String(vendor), QLatin1String(day), QLatin1String(docno), QLatin1String(currency))
                 .arg(local ? debit : "0", local ? credit : "0", local ? "0" : debit, local ? "0" : credit)
                 .arg(QLatin1String(*settlement ? "1" : "0"), QLatin1String(settlement)));
    }

    static TVendorStatement* statement(const QString& currency = QStringLiteral("LYD"))
    {
        TVendorStatement* f = open(VendorStatement);
        f->DTP1->setDate(D(1, 2));
        f->DTP2->setDate(D(28, 2));
        // Qt sends activated() only for a user's choice, not for setCurrentIndex(), so the signals
        // are emitted by hand to run the handlers behind them. The period, the first entry of CB11
        // and the currency are set before B6Click(), since callers count the grid's rows as soon
        // as this returns.
        emit f->CB11->activated(0);
        const int c = f->XE7->findText(currency);
        f->XE7->setCurrentIndex(c);
        emit f->XE7->activated(c);
        f->B6Click();
        return f;
    }
    static void select(TVendorStatement* f, const QStringList& docnos)
    {
        // Clearing first makes a second call replace the choice instead of adding to it. In the
        // loop Select comes without Clear, so matched rows accumulate. A docno that is not in the
        // grid is skipped silently, which is why the tests assert the row count beforehand.
        f->DBGrid1->clearSelection();
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            if (docnos.contains(f->DBGrid1->text(r, QStringLiteral("docno"))))
                f->DBGrid1->selectionModel()->setCurrentIndex(
                    f->DBGrid1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static void current(TVendorStatement* f, const QString& docno)
    {
        // Without a match the current row stays where it was, and with duplicates the last one
        // wins.
        for (int r = 0; r < f->DBGrid1->rowCount(); ++r)
            if (f->DBGrid1->text(r, QStringLiteral("docno")) == docno)
                f->DBGrid1->setCurrentRow(r);
    }
    static QStringList scratch()
    {
        return rows(QStringLiteral("SELECT sn, docno, description, debit, credit, xdate, status, vendorid "
                                   "FROM tempvendcompromise01 ORDER BY sn"));
    }
    static QStringList marks()
    {
        return rows(QStringLiteral("SELECT sn, applied, IFNULL(compromise, '') FROM vendorstatment ORDER BY sn"));
    }
};

TEST_F(VendorStatementActionsTest, ChosenLinesGoToTheSettlementFormAndASettledOneRefusesThemAll)
{
    // T1's credit of 100 is matched by the debits 60 + 40 of T2 and T3, so those three settle to
    // zero. T4 already carries a number and serves as the line that spoils the choice.
    line(1, "2026-02-02", "T1", "0", "100");
    line(2, "2026-02-03", "T2", "60", "0");
    line(3, "2026-02-04", "T3", "40", "0");
    line(4, "2026-02-05", "T4", "25", "0", "000002");
    // What an earlier settle action of this workstation left.
    ledger::HandedLine old;
    // This leftover row proves two things: it is still the single row after the refused attempt,
    // and it is gone once an accepted choice fills the table.
    old.sn = 99;
    old.docno = QStringLiteral("OLD");
    ledger::handLines(MF->context(), ledger::SettlementBook::Vendor, {old});

    TVendorStatement* s = statement();
    ASSERT_EQ(s->DBGrid1->rowCount(), 4);
    s->resize(1150, 650);
    s->grab().save(QStringLiteral("/tmp/vendor-statement.png"));
    // T1 and T3 could be settled by themselves; T4 alone causes the refusal.
    select(s, {"T1", "T3", "T4"});
    s->B3Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يمكن اختيار معاملة سبق فوترتها")});
    EXPECT_EQ(scratch().size(), 1) << "the scratch table is not touched";
    EXPECT_EQ(vendorcompromiseFr.data(), nullptr);

    select(s, {"T1", "T2", "T3"});
    s->B3Click();
    EXPECT_EQ(scratch(), (QStringList{"1|T1|بيان 1|0.0000|100.0000|2026-02-02|NW|2101001",
                                      "2|T2|بيان 2|60.0000|0.0000|2026-02-03|NW|2101001",
                                      "3|T3|بيان 3|40.0000|0.0000|2026-02-04|NW|2101001"}));
    TvendorcompromiseFr* f = vendorcompromiseFr;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->callerId(), 1);
    // The account number, the code and the name all come from the first vendor row of
    // SetUpTestSuite(); the ledger lines hold only the account number.
    EXPECT_EQ(f->EE0->text(), "2101001");
    EXPECT_EQ(f->EE1->text(), "1");
    EXPECT_EQ(f->EE2->text(), "الخطوط الليبية");
    EXPECT_EQ(f->Edit5->text(), "LYD");
    // Debits 60 + 40, credits 100, difference 0. The form shows three decimals where the table
    // columns read back with four.
    EXPECT_EQ(f->Edit1->text(), "100.000");
    EXPECT_EQ(f->Edit2->text(), "100.000");
    EXPECT_EQ(f->Edit3->text(), "0.000");
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);
    f->grab().save(QStringLiteral("/tmp/vendor-settlement.png"));

    // Saved there, the lines are marked with the new number.
    boxes->clear();
    // The answers are queued before the click because the handler asks while it runs: Yes is taken
    // first, then No.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrNo);
    f->B1Click();
    EXPECT_EQ(marks(), (QStringList{"1|1|000001", "2|1|000001", "3|1|000001", "4|1|000002"}));
}

TEST_F(VendorStatementActionsTest, ADollarStatementHandsItsDollarAmounts)
{
    // The local columns of these rows are 0, so amounts of 80 and 50 can reach the scratch table
    // only from xcredit and xdebit. The difference shown below is 80 - 50 = 30, without a sign.
    line(1, "2026-02-02", "U1", "0", "80", "", "USD");
    line(2, "2026-02-03", "U2", "50", "0", "", "USD");
    TVendorStatement* s = statement(QStringLiteral("USD"));
    ASSERT_EQ(s->DBGrid1->rowCount(), 2);
    select(s, {"U1", "U2"});
    s->B3Click();
    EXPECT_EQ(rows("SELECT docno, debit, credit FROM tempvendcompromise01 ORDER BY sn"),
              (QStringList{"U1|0.0000|80.0000", "U2|50.0000|0.0000"}));
    TvendorcompromiseFr* f = vendorcompromiseFr;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Edit5->text(), "USD");
    EXPECT_EQ(f->Edit1->text(), "50.000");
    EXPECT_EQ(f->Edit2->text(), "80.000");
    EXPECT_EQ(f->Edit3->text(), "30.000");
}

TEST_F(VendorStatementActionsTest, AnUndoReleasesEveryLineOfTheNumberAndTheTotalsWaitForTheNextShow)
{
    line(1, "2026-02-02", "T1", "0", "100", "000005");
    line(2, "2026-02-03", "T2", "100", "0", "000005");
    line(3, "2026-01-10", "T3", "0", "10", "000005");                          // before the period
    line(4, "2026-02-04", "T4", "0", "10", "000005", "LYD", "2101002");        // another vendor
    line(5, "2026-02-05", "T5", "30", "0");
    line(6, "2026-02-06", "T6", "0", "7", "000006");
    TVendorStatement* s = statement();
    // T3 and T4 are outside this period or vendor, which leaves T1, T2, T5 and T6 in the grid.
    ASSERT_EQ(s->DBGrid1->rowCount(), 4);
    const QString closing = s->L03->text();

    // Not settled; without the level; answered No.
    current(s, "T5");
    // Three clicks must give exactly three messages: T5 has no number, level 2 is too low, and
    // only the third click gets as far as the question. None of them may change a mark.
    s->N8Click();
    current(s, "T1");
    MF->OperatorLevel = 2;
    s->N8Click();
    MF->OperatorLevel = 4;
    boxes->answer(vui::mrNo);
    s->N8Click();
    EXPECT_EQ(boxes->texts(), (QStringList{QString::fromUtf8(ledger::kNotSettled), QString::fromUtf8(ledger::kNoLevel),
                                           QStringLiteral("هل انت متأكد من الغاء عملية التسوية")}));
    EXPECT_EQ(marks().join(' '), "1|1|000005 2|1|000005 3|1|000005 4|1|000005 5|0| 6|1|000006");

    boxes->answer(vui::mrYes);
    s->N8Click();
    EXPECT_EQ(marks().join(' '), "1|0| 2|0| 3|0| 4|0| 5|0| 6|1|000006");
    EXPECT_EQ(s->DBGrid1->text(0, QStringLiteral("compromise")), QString()) << "the lines are read again";
    EXPECT_EQ(s->L03->text(), closing);
}

TEST_F(VendorStatementActionsTest, ALinesSettlementIsShownAndASettledLineIsNotDeletedAlone)
{
    line(1, "2026-02-02", "T1", "0", "100", "000003");
    line(2, "2026-02-03", "T2", "100", "0", "000003");
    // line() sets applied to 1 for a non-empty settlement text, so this row is marked as applied
    // while its number is "0".
    line(3, "2026-02-04", "T3", "5", "0", "0");
    TVendorStatement* s = statement();
    ASSERT_EQ(s->DBGrid1->rowCount(), 3);

    // A settlement number "0" opens nothing.
    current(s, "T3");
    s->N14Click();
    EXPECT_EQ(ReprintCompromise.data(), nullptr);

    current(s, "T2");
    s->N14Click();
    TReprintCompromise* r = ReprintCompromise;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->XTableName, "vendorstatment");
    EXPECT_EQ(r->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(r->ComboBox2->currentText(), "LYD");
    EXPECT_EQ(r->Edit4->text(), "000003");
    EXPECT_EQ(r->EE0->text(), "2101001");
    // Both T1 and T2 are loaded, though only T2 was the current row.
    EXPECT_EQ(r->loaded().lines.size(), 2);

    // Deleting one line of the settlement would leave the other marked
    // without its counterpart.
    boxes->answer(vui::mrYes);
    s->N13Click();
    // The boxes were not cleared earlier in this test, so a count of two also shows that neither
    // N14Click() raised a message. It is an assertion because the next line reads the second text.
    ASSERT_EQ(boxes->texts().size(), 2);
    EXPECT_TRUE(boxes->texts()[1].contains(QStringLiteral("000003"))) << boxes->texts()[1].toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM vendorstatment")), 3);
    // A refused deletion leaves no audit row either.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM traceop")), 0);
}

} // namespace
