// The settlements report and the statement for correction driven through
// their handlers: the report's balances, its unbalanced filter, export and
// print; the correction statement's views, its full correction of the shown
// currency only and the refusal with the currency emptied, the grid edits
// saved to the ledger row (and the computed credit not editable), the paid
// refund invoice opened at the credits' sum in one sign, the undo of a
// settlement with its carried difference, and the Arabic print after the
// incremental correction.
#include "invoicing/GLpurchasecash.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "settlements/Comp_Rep3.h"
#include "settlements/ReprintCompromise.h"
#include "settlements/SettlementForms.h"
#include "settlements/compromiseRep.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <QApplication>
#include <tuple>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Takes the day first, then the month, the reverse of QDate's own order, and falls in 2026 unless
// a year is given.
QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

// Customers, currencies and the vendor are inserted once and kept, and each test writes its own
// ledger lines with line() after the reset. The statement tests then open the form with
// statementOn() and call the handlers directly. Results are read both from the grid and from
// agentmove, since a figure can be right on the screen and wrong in the table.
class CorrectionFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("crfm"));
        // IGNORE leaves currency rows that are already there as they are, so the insert does not
        // fail on a currency with the same key.
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace, name, xcurrx) VALUES "
                            "('LYD', 1, 3, 'دينار', 'درهم'), ('USD', 2, 2, 'دولار', 'سنت')"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة النور', '1130015'), "
                            "('16', 'شركة الأفق', '1130016')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (17, 'المزود', '2101005')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        // The statement's typed cells and deletes ask the right to delete records.
        MF->GenDeleteRecord = true;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(compromiseRep, Comp_Rep3, ReprintCompromise, GLpurchasecash, tktcompromiseFr);
        FormTest::TearDown();
    }

    // A line of customer 15 in LYD; `more` ("column=value;...") sets or
    // replaces columns.
    static void line(int sn, const QDate& date, const char* debit, const char* credit, const char* more = "")
    {
        QList<std::pair<QString, QString>> columns{
            {"sn", QString::number(sn)}, {"agentid", "15"}, {"GenAccno", "'1130015'"},
            {"XDate", "'" + date.toString(Qt::ISODate) + "'"}, {"Docno", QStringLiteral("'T%1'").arg(sn)},
            {"srvcode", "1"}, {"Status", "'NW'"}, {"Debit", QLatin1String(debit)}, {"Credit", QLatin1String(credit)},
            {"xcurr", "'LYD'"}, {"airlineid", "''"}, {"usn", QString::number(sn)}};
        // Pairs are split at semicolons, so a value may not contain one. An equals sign is
        // allowed, because the value is everything after the first one.
        for (const QString& pair : QString::fromUtf8(more).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            const QString v = pair.section(QLatin1Char('='), 1);
            bool replaced = false;
            // Column names are compared without regard to case, as SQL does. Were "srvcode=9"
            // appended beside the default srvcode instead of replacing it, the INSERT would name
            // the column twice and be refused.
            for (auto& c : columns)
                if (c.first.compare(name, Qt::CaseInsensitive) == 0) {
                    c.second = v;
                    replaced = true;
                }
            if (!replaced)
                columns.append({name, v});
        }
        QStringList names, values;
        for (const auto& c : columns) {
            names << c.first;
            values << c.second;
        }
        exec(QStringLiteral("INSERT INTO agentmove (%1) VALUES (%2)")
                 .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    }

    // Opens the statement for customer 15 over a period but reads no lines. The tests call
    // BitBtn5Click() for that, or a handler such as N13Click() that does its own work first.
    static TComp_Rep3* statementOn(const QDate& from, const QDate& to)
    {
        TComp_Rep3* f = open(Comp_Rep3);
        f->DTP1->setDate(from);
        f->DTP2->setDate(to);
        f->CB2->setCurrentIndex(f->CB2->findText(QStringLiteral("15")));
        return f;
    }
    // Reads the balances and the adj marks from the table and not from the form, so a correction
    // counts only once it is written.
    static QStringList stored() { return rows(QStringLiteral("SELECT sn, Balance, adj FROM agentmove ORDER BY sn")); }
    static QStringList gridColumn(const vui::RowGrid* g, const char* column)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->text(r, QLatin1String(column));
        return out;
    }
    // Selects whole rows and makes the last one listed the current row. The list must not be
    // empty, because its last element is read.
    static void select(vui::RowGrid* g, std::initializer_list<int> rows)
    {
        g->clearSelection();
        for (int r : rows)
            g->selectionModel()->select(g->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current row without touching the selection. A plain setCurrentIndex()
        // on the view could replace the rows just selected with this one.
        g->selectionModel()->setCurrentIndex(g->model()->index(*(rows.end() - 1), 0), QItemSelectionModel::NoUpdate);
    }
};

TEST_F(CorrectionFormsTest, SettlementsReportShowsEachSettlementsBalanceFilteredExportedAndPrinted)
{
    // The balance is the credit and extracomm less the debit. Settlement 000012 gives 90 + 10 -
    // 100 = 0, 000013 gives 40 - 50 = -10, and 000014 of customer 16 gives 0 - 7 = -7. One is
    // balanced and two are not, which the filter below needs.
    line(1, D(1, 3), "100", "0", "applyx=1;compromise='000012'");
    line(2, D(2, 3), "0", "90", "applyx=1;compromise='000012';extracomm=10");
    line(3, D(3, 3), "50", "0", "applyx=1;compromise='000013'");
    line(4, D(4, 3), "0", "40", "applyx=1;compromise='000013'");
    line(5, D(5, 3), "7", "0", "agentid=16;applyx=1;compromise='000014'");

    TcompromiseRep* f = open(compromiseRep);
    EXPECT_EQ(f->ComboBox1->currentText(), "LYD");
    f->B1Click();
    EXPECT_EQ(gridColumn(f->DB2, "compromise"), (QStringList{"000012", "000013", "000014"}));
    EXPECT_EQ(gridColumn(f->DB2, "Balance"), (QStringList{"0.000", "-10.000", "-7.000"}));
    // The credit shown for 000012 is 100 and not the stored 90, because extracomm is added to it.
    EXPECT_EQ(gridColumn(f->DB2, "Credit"), (QStringList{"100.000", "40.000", "0.000"}));
    // Column 5 holds the balance. The value is also read through the display role, which is what
    // the view paints, and not just through the grid's own text().
    EXPECT_TRUE(f->DB2->gridModel()->columns()[5].amount);
    EXPECT_EQ(f->DB2->model()->data(f->DB2->model()->index(1, 5), Qt::DisplayRole).toString(), "-10.000");

    // Three rows go to rows 6 to 8, columns 2 to 7, with no heading row.
    f->B4Click();
    ASSERT_EQ(f->lastExport.rows, 3);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.name, "Sheet1");
    EXPECT_EQ(sheet.rowCount(), 8);
    EXPECT_TRUE(sheet.cell(5, 2).isEmpty());
    // The settlement number stays text in the workbook, so its leading zeros survive.
    EXPECT_EQ(sheet.cell(6, 2).valueText(), "000012");
    EXPECT_EQ(sheet.cell(7, 3).valueText(), "15");
    EXPECT_EQ(sheet.cell(8, 4).valueText(), "شركة الأفق");
    // The sums are numbers the clerk can add up.
    for (const auto& [row, column, shown] : {std::tuple{6, 5, "100"}, {6, 6, "100"}, {7, 7, "-10"}, {8, 7, "-7"}}) {
        EXPECT_EQ(sheet.cell(row, column).kind, vsheet::Cell::Kind::Number) << row << "," << column;
        EXPECT_EQ(sheet.cell(row, column).valueText(), shown) << row << "," << column;
    }
    EXPECT_TRUE(sheet.cell(6, 1).isEmpty());
    EXPECT_EQ(sheet.columnCount(), 7);

    // One customer, the unbalanced only.
    f->CheckBox1->setChecked(true);
    f->E1->setText(QStringLiteral("15"));
    f->E1Exit();
    EXPECT_EQ(f->E2->text(), "شركة النور");
    f->B1Click();
    // 000012 drops out because its balance is zero, and 000014 because it belongs to customer 16.
    EXPECT_EQ(gridColumn(f->DB2, "compromise"), (QStringList{"000013"}));
    vrep::OutputRecorder out;
    f->B2Click();
    ASSERT_EQ(out.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("كشف بالتسويات الغير متطابقة"))));
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("للعميل شركة النور"))));
    EXPECT_TRUE(text.contains(QStringLiteral("-10.000")));

    // The row opens its settlement in the reprint, in the report's currency.
    f->DB2->setCurrentRow(0);
    f->DB2DblClick();
    ASSERT_TRUE(ReprintCompromise);
    EXPECT_EQ(ReprintCompromise->Edit4->text(), "000013");
    EXPECT_EQ(ReprintCompromise->DBGrid1->rowCount(), 2);
    f->resize(900, 500);
    f->DB2->clearSelection();
    f->grab().save(QStringLiteral("/tmp/settlements-report.png"));

    // A vendor row opens the reprint of the vendor ledger in the report's currency.
    exec(QStringLiteral("INSERT INTO vendorstatment (vendorid, XDate, Docno, srvstype, xcurr, Debit, Credit, amount, "
                        "applied, compromise) VALUES (2101005, '2026-03-04', 'V1', 1, 'USD', 0, 0, 80, 1, '000004'), "
                        "(2101005, '2026-03-05', 'V2', 5, 'USD', 0, 0, -80, 1, '000004')"));
    // click() is used because setChecked() does not emit clicked(). Going over to the vendors
    // empties the number left from the customer.
    f->RB3->click();
    EXPECT_TRUE(f->E1->text().isEmpty());
    // The vendor's settlement is 80 - 80 = 0, so it would not be listed with the unbalanced filter
    // still on.
    f->CheckBox1->setChecked(false);
    f->ComboBox1->setCurrentText(QStringLiteral("USD"));
    f->B1Click();
    ASSERT_EQ(f->DB2->rowCount(), 1);
    // The vendor's name is found through GLaccno 2101005, the value the ledger keeps in vendorid,
    // and not through the vendor's code 17.
    EXPECT_EQ(f->DB2->text(0, QStringLiteral("Agency")), "المزود");
    EXPECT_EQ(f->DB2->text(0, QStringLiteral("Balance")), "0.000");
    f->DB2->setCurrentRow(0);
    f->DB2DblClick();
    ASSERT_TRUE(ReprintCompromise);
    EXPECT_EQ(ReprintCompromise->XTableName, "vendorstatment");
    EXPECT_EQ(ReprintCompromise->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(ReprintCompromise->ComboBox2->currentText(), "USD");
    EXPECT_EQ(ReprintCompromise->DBGrid1->rowCount(), 2);

    // No currency: said, nothing listed.
    f->ComboBox1->setCurrentIndex(-1);
    f->ComboBox1->setEditText(QString());
    boxes->clear();
    f->B1Click();
    EXPECT_EQ(boxes->texts(), (QStringList{"يجب تحديد العملة"}));
    // The vendor row listed before is gone too, so a refused run does not leave old figures under
    // an empty currency.
    EXPECT_EQ(f->DB2->rowCount(), 0);
}

TEST_F(CorrectionFormsTest, ViewsAndTheFullCorrectionOfTheShownCurrencyOnly)
{
    // Two open dinar lines, one settled dinar line and one dollar line. The dollar line starts
    // with a balance of 77 and adj 1, values that no dinar run would produce, so any write to it
    // shows.
    line(1, D(1, 3), "0", "100");
    line(2, D(2, 3), "30", "0");
    line(3, D(3, 3), "50", "0", "applyx=1;compromise='000003'");
    line(4, D(4, 3), "0", "10", "xcurr='USD';xcredit=10;amount=-10;Balance=77;adj=1");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));

    f->RB1->setChecked(true);
    f->BitBtn5Click();
    EXPECT_EQ(f->L01->text(), "100.000");
    EXPECT_EQ(f->L02->text(), "30.000");
    EXPECT_EQ(f->L03->text(), "70.000");
    EXPECT_EQ(f->DBGrid1->rowCount(), 2);

    // F12 in the view of all lines: the LYD balances run, the dollar line keeps its own.
    f->RB2->setChecked(true);
    f->N3Click();
    // The balance runs in date order: 100, then 100 - 30 = 70, then 70 - 50 = 20. Here the settled
    // line counts. The full correction leaves adj at 0, whereas the incremental one before the
    // Arabic print sets it to 1.
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|0", "2|70.0000|0", "3|20.0000|0", "4|77.0000|1"}));
    EXPECT_EQ(gridColumn(f->DBGrid1, "balance"), (QStringList{"100.000", "70.000", "20.000"}));
    EXPECT_EQ(f->L03->text(), "20.000");
    f->resize(1150, 600);
    f->grab().save(QStringLiteral("/tmp/correction-statement.png"));

    // The currency ticked and unticked: empty, so the correction is refused.
    f->CheckBox3->setChecked(true);
    // Ticking the box opens the currency list, and unticking it leaves the currency empty instead
    // of going back to LYD.
    f->CheckBox3->setChecked(false);
    EXPECT_TRUE(f->ComboBox1->currentText().isEmpty());
    exec(QStringLiteral("UPDATE agentmove SET Balance = 1 WHERE sn = 2"));
    boxes->clear();
    // Qt reports a focus widget only while a window of the application is active, so the main
    // window is activated before the focus is checked.
    activateMain();
    f->N3Click();
    EXPECT_EQ(boxes->texts(), (QStringList{"يجب تحديد نوع العملة"}));
    // An error, the cursor on the switch that opens the currency list.
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_EQ(QApplication::focusWidget(), f->CheckBox3);
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|0", "2|1.0000|0", "3|20.0000|0", "4|77.0000|1"}));
}

TEST_F(CorrectionFormsTest, GridEditsAreSavedToTheirRowAndTheComputedCreditIsNotEditable)
{
    // The credit shown is the stored 100 plus extracomm 5, which gives 105. It matches no single
    // column, so there is nowhere to write a typed value.
    line(1, D(1, 3), "0", "100", "extracomm=5");
    line(2, D(2, 3), "30", "0");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));
    f->BitBtn5Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    vui::RowGridModel* m = f->DBGrid1->gridModel();
    const int remarks = m->columnIndex(QStringLiteral("remarks"));
    const int credit = m->columnIndex(QStringLiteral("credit"));
    EXPECT_EQ(f->DBGrid1->text(0, QStringLiteral("credit")), "105.000");
    // The flag keeps the view from opening an editor, and setData() must refuse by itself as well,
    // since code can call it without asking for the flags.
    EXPECT_FALSE(m->flags(m->index(0, credit)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, credit), QStringLiteral("1"), Qt::EditRole));
    EXPECT_FALSE(m->flags(m->index(0, m->columnIndex(QStringLiteral("sn")))) & Qt::ItemIsEditable);
    ASSERT_TRUE(m->flags(m->index(1, remarks)) & Qt::ItemIsEditable);

    // setData() with the edit role is the way a value typed in the grid reaches the model, so the
    // save is tested without opening an editor.
    EXPECT_TRUE(m->setData(m->index(1, remarks), QStringLiteral("تم التصحيح"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(1, m->columnIndex(QStringLiteral("debit"))), QStringLiteral("35"), Qt::EditRole));
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, IFNULL(Remarks, ''), Debit, Credit FROM agentmove ORDER BY sn")),
              (QStringList{"1||0.0000|100.0000", "2|تم التصحيح|35.0000|0.0000"}));
    // A value that is not a number is refused and nothing is written.
    boxes->clear();
    EXPECT_FALSE(m->setData(m->index(1, m->columnIndex(QStringLiteral("debit"))), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(boxes->texts(), (QStringList{"القيمة المدخلة غير صحيحة"}));
    // The debit keeps the 35 saved before. The refused text neither cleared it nor turned it into
    // zero.
    EXPECT_EQ(value(QStringLiteral("SELECT Debit FROM agentmove WHERE sn = 2")).toString(), "35.0000");
    // The listing is read again after the edit.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->DBGrid1->text(1, QStringLiteral("remarks")), "تم التصحيح");
}

TEST_F(CorrectionFormsTest, PaidRefundInvoiceOpensAtTheCreditsInOneSign)
{
    // Credits are stored with a negative amount. The invoice must turn both into positive ones, or
    // its total would come out as -100. The third line is a debit, there to be refused.
    line(1, D(1, 3), "0", "40", "amount=-40");
    line(2, D(2, 3), "0", "60", "amount=-60;oldagentid=16");
    line(3, D(3, 3), "25", "0");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));
    f->BitBtn5Click();
    // Without the right to pay out, nothing.
    MF->setMenuItemEnabled(QStringLiteral("C4"), false);
    // These are the two lines accepted further down, so the missing right is the one reason for
    // this refusal.
    select(f->DBGrid1, {0, 1});
    boxes->clear();
    f->N19Click();
    EXPECT_EQ(boxes->texts(), (QStringList{"لاتوجد لديك صلاحية"}));
    // The right is given back at once, because the steps that follow would otherwise stop at the
    // same message.
    MF->setMenuItemEnabled(QStringLiteral("C4"), true);

    // A debit line among them: refused, nothing handed.
    select(f->DBGrid1, {1, 2});
    boxes->clear();
    f->N19Click();
    EXPECT_EQ(boxes->texts(), (QStringList{"لا يمكن اختيار خدمة قيمتها المدينة لا تساوي صفر"}));
    EXPECT_FALSE(GLpurchasecash);

    select(f->DBGrid1, {0, 1});
    f->N19Click();
    ASSERT_TRUE(GLpurchasecash);
    // The chosen lines are handed over in a table whose name is left in MF->GenTempurProforma. The
    // name is known only at run time, so it is read from there and quoted with backticks.
    const QString table = MF->GenTempurProforma;
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, amount FROM `%1` ORDER BY sn").arg(table)),
              (QStringList{"1|40.0000", "2|60.0000"}));
    TGLpurchasecash* p = GLpurchasecash;
    // 40 + 60 = 100. The same sum must stand in both boxes and in Moneytobepaid, which holds it as
    // an amount and not as text.
    EXPECT_EQ(p->EE4->text(), "100.000");
    EXPECT_EQ(p->Edit9->text(), "100.000");
    EXPECT_EQ(p->Moneytobepaid.format(QStringLiteral("0.000")), "100.000");
    EXPECT_EQ(p->GenOldFT, "16");
    EXPECT_EQ(p->Edit1->text(), MF->Convert_Number_To_Money_Word(QStringLiteral("100.000"), QStringLiteral("LYD")));
    // The comparison above would also hold if both conversions came out empty, so the word for a
    // hundred is looked for as well.
    EXPECT_TRUE(p->Edit1->text().contains(QStringLiteral("مائة")));
    EXPECT_EQ(p->lines().size(), 2);
}

TEST_F(CorrectionFormsTest, UndoTakesTheCarriedDifferenceWithItOrNothing)
{
    line(1, D(1, 3), "100", "0", "applyx=1;compromise='000005'");
    line(2, D(2, 3), "0", "90", "applyx=1;compromise='000005'");
    // The difference of 10 between 100 and 90 is a ledger line of its own, with service code 9 and
    // the settlement's number as its document number. An undo that missed it would leave 10 on the
    // account with no settlement behind it.
    line(3, D(2, 3), "0", "10", "srvcode=9;Docno='000005';applyx=1;compromise='000005'");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));
    f->BitBtn5Click();
    // The ledger holds three lines, but this view leaves the difference out, so the user learns of
    // it from the question asked during the undo.
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    f->DBGrid1->setCurrentRow(0);

    // No to the difference: nothing changes.
    boxes->clear();
    // The answers are queued before the call and used in order: yes to the undo, then no to the
    // difference.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrNo);
    f->N8Click();
    ASSERT_EQ(boxes->texts().size(), 2);
    EXPECT_EQ(boxes->texts()[1], "يوجد فرق تسوية بقيمة 10.000");
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, applyx, compromise FROM agentmove ORDER BY sn")),
              (QStringList{"1|1|000005", "2|1|000005", "3|1|000005"}));

    // Yes: the difference line goes with the release, in one transaction.
    boxes->clear();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrYes);
    f->DBGrid1->setCurrentRow(0);
    f->N8Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, applyx, compromise FROM agentmove ORDER BY sn")),
              (QStringList{"1|0|", "2|0|"}));

    // A settled line cannot be deleted alone; an open one can, with its audit row.
    exec(QStringLiteral("UPDATE agentmove SET applyx = 1, compromise = '000006' WHERE sn = 1"));
    // The update went past the form, so the lines are read again before one is chosen.
    f->BitBtn5Click();
    f->DBGrid1->setCurrentRow(0);
    boxes->clear();
    f->N18Click();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM agentmove")).toInt(), 2);
    EXPECT_TRUE(boxes->texts().last().contains(QStringLiteral("000006")));
    f->DBGrid1->setCurrentRow(1);
    boxes->clear();
    f->N18Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT sn FROM agentmove")), (QStringList{"1"}));
    // contains() on a list compares whole entries, so the complete audit row has to match, with
    // the customer's name and the document T2.
    EXPECT_TRUE(auditRows().contains(QStringLiteral("حذف من كشف حساب|شركة النور|T2|0|2")))
        << auditRows().join('\n').toStdString();
}

TEST_F(CorrectionFormsTest, ForeignListingSettlementAndWorkbook)
{
    line(1, D(1, 2), "0", "0", "xcurr='USD';xdebit=20;amount=20");
    line(2, D(1, 3), "0", "0", "xcurr='USD';xdebit=100;amount=100");
    line(3, D(2, 3), "0", "0", "xcurr='USD';xcredit=100;amount=-100");
    line(4, D(3, 3), "30", "0");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));
    f->CheckBox3->setChecked(true);
    f->ComboBox1->setCurrentText(QStringLiteral("USD"));
    f->BitBtn5Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    // With a foreign currency shown, the English print is open and BitBtn2 is not.
    EXPECT_TRUE(f->BitBtn6->isEnabled());
    EXPECT_FALSE(f->BitBtn2->isEnabled());
    EXPECT_EQ(f->Label3->text(), "الرصيد السابق");
    // The company's places, whatever the currency's.
    EXPECT_EQ(f->L02->text(), "20.000");
    // The period nets to 100 - 100 = 0, so the closing balance is the opening 20.
    EXPECT_EQ(f->L01->text(), "0.000");
    EXPECT_EQ(f->L03->text(), "20.000");
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(f->DBGrid1->gridModel()->columnIndex(QStringLiteral("balance"))));
    EXPECT_FALSE(f->DBGrid1->isColumnHidden(f->DBGrid1->gridModel()->columnIndex(QStringLiteral("amount"))));

    // The two dollar lines go to the settlement form in their signed amounts.
    select(f->DBGrid1, {0, 1});
    f->BB1Click();
    ASSERT_TRUE(tktcompromiseFr);
    EXPECT_EQ(tktcompromiseFr->WhoCallme, 2);
    EXPECT_EQ(tktcompromiseFr->Edit5->text(), "USD");
    // The selected lines travel in the table named by the form's SVS, one row for each line.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(f->SVS)).toInt(), 2);

    // Thirteen columns from column 1, headings in row 5, one row per line from row 6.
    f->BitBtn4Click();
    ASSERT_EQ(f->lastExport.rows, 2);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.cell(5, 1).valueText(), "Sn");
    EXPECT_EQ(sheet.cell(5, 13).valueText(), "amount");
    // The first exported line is sn 2, because sn 1 went into the opening balance and is not a row
    // of the listing.
    EXPECT_EQ(sheet.cell(6, 1).valueText(), "2");
    // The day a date, the figures numbers.
    EXPECT_EQ(sheet.cell(6, 2).kind, vsheet::Cell::Kind::Date);
    EXPECT_EQ(sheet.cell(6, 2).date, D(1, 3));
    // Each figure the number the grid shows.
    for (int r = 0; r < 2; ++r)
        for (const auto& [column, name] : {std::pair{6, "debit"}, {7, "credit"}, {13, "amount"}}) {
            const vsheet::Cell& cell = sheet.cell(6 + r, column);
            EXPECT_EQ(cell.kind, vsheet::Cell::Kind::Number) << r << "," << name;
            // The cell holds 100 where the grid shows 100.000. Both are read as amounts with four
            // decimals, so the way they are written does not matter.
            EXPECT_EQ(money::Amount::parse(cell.valueText(), 4),
                      money::Amount::parse(f->DBGrid1->text(r, QLatin1String(name)), 4))
                << r << "," << name << ": " << cell.valueText().toStdString();
        }
    EXPECT_EQ(sheet.cell(7, 13).valueText(), "-100");
    // Two lines from row 6 end at row 7, so no total row follows them.
    EXPECT_EQ(sheet.rowCount(), 7);
}

TEST_F(CorrectionFormsTest, AForeignLineSettledPrintsItsLetterAndTheSettledViewCarriesTheOpenDifference)
{
    const QString office = MF->PrnOfficeName;
    // MF is shared with the other tests, so the office name is kept above and put back on the last
    // line.
    MF->PrnOfficeName = QStringLiteral("مكتب الاختبار");
    line(1, D(1, 3), "0", "0", "xcurr='USD';xdebit=1250;amount=1250;xrate=4.83");
    line(2, D(2, 3), "0", "0", "xcurr='USD';xcredit=1250;amount=-1250;xrate=4.83");
    // The open difference of an earlier settlement.
    line(3, D(3, 3), "0", "0", "xcurr='USD';srvcode=9;Docno='000009';xcredit=7;amount=-7");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));
    f->CheckBox3->setChecked(true);
    f->ComboBox1->setCurrentText(QStringLiteral("USD"));
    f->BitBtn5Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 2);
    // Amounts and rates at the company's places, as plain numbers.
    EXPECT_EQ(gridColumn(f->DBGrid1, "amount"), (QStringList{"1250.000", "-1250.000"}));
    EXPECT_EQ(gridColumn(f->DBGrid1, "xrate"), (QStringList{"4.830", "4.830"}));

    select(f->DBGrid1, {0, 1});
    f->BB1Click();
    ASSERT_TRUE(tktcompromiseFr);
    boxes->clear();
    // Both answers are queued before B1Click(), which asks its questions while it runs.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrYes);
    {
        // The block ends this recorder before the one for the statement is made, so each count of
        // outputs covers a single print.
        vrep::OutputRecorder out;
        tktcompromiseFr->B1Click();
        // The box texts are added to the failure message, because a refused settlement prints
        // nothing and its reason is found there.
        ASSERT_EQ(out.outputs().size(), 1) << boxes->texts().join('\n').toStdString();
        const QString letter = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
        EXPECT_TRUE(letter.contains(vtest::withoutSpaces(QStringLiteral("مكتب الاختبار")))) << letter.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, applyx FROM agentmove ORDER BY sn")),
              (QStringList{"1|1", "2|1", "3|0"}));

    // The settled view lists the settled lines with the open difference and
    // counts it in the period's movement; its print carries the company line.
    f->RB3->setChecked(true);
    f->BitBtn5Click();
    EXPECT_EQ(gridColumn(f->DBGrid1, "sn"), (QStringList{"1", "2", "3"}));
    // 1250 - 1250 - 7 = -7: the settled pair cancels out and the open difference remains.
    EXPECT_EQ(f->L01->text(), "-7.000");
    vrep::OutputRecorder out;
    f->N13Click();
    ASSERT_EQ(out.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("مكتب الاختبار")))) << text.toStdString();
    // The number 000009 belongs to the difference line alone, so finding it shows that the line
    // was printed too.
    EXPECT_TRUE(text.contains(QStringLiteral("000009"))) << text.toStdString();
    MF->PrnOfficeName = office;
}

TEST_F(CorrectionFormsTest, TheSettledViewNegatesACode7DebitOnScreenAndInPrint)
{
    // With the code 7 debit taken as negative, the debits are 100 - 12 = 88 and match the credit
    // of 88. Added as stored they would be 112.
    line(1, D(1, 3), "100", "0", "applyx=1;compromise='000003'");
    line(2, D(2, 3), "12", "0", "applyx=1;compromise='000003';srvcode=7");
    line(3, D(3, 3), "0", "88", "applyx=1;compromise='000003'");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));
    f->RB3->setChecked(true);
    f->BitBtn5Click();
    EXPECT_EQ(gridColumn(f->DBGrid1, "debit"), (QStringList{"100.000", "-12.000", "0.000"}));
    vrep::OutputRecorder out;
    f->N13Click();
    ASSERT_EQ(out.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(QStringLiteral("88.000"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("112.000"))) << text.toStdString();
    // The other views show the debit as stored.
    f->RB2->setChecked(true);
    f->BitBtn5Click();
    EXPECT_EQ(gridColumn(f->DBGrid1, "debit"), (QStringList{"100.000", "12.000", "0.000"}));
}

TEST_F(CorrectionFormsTest, TheEnglishPrintTotalsThePeriodAtThreePlaces)
{
    // A third decimal that two places would round away.
    line(1, D(1, 3), "0", "0", "xcurr='USD';xdebit=1250.125;amount=1250.125");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));
    f->CheckBox3->setChecked(true);
    f->ComboBox1->setCurrentText(QStringLiteral("USD"));
    f->BitBtn5Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 1);
    vrep::OutputRecorder out;
    // Unlike the grid, this print groups the thousands. The expected text is therefore 1,250.125,
    // where the listing would show 1250.125.
    f->BitBtn6Click();
    ASSERT_EQ(out.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(QStringLiteral("1,250.125"))) << text.toStdString();
    // Rounded to two places the total would read 1,250.13. That text is not part of 1,250.125, so
    // the two checks cannot be confused.
    EXPECT_FALSE(text.contains(QStringLiteral("1,250.13"))) << text.toStdString();
}

TEST_F(CorrectionFormsTest, ArabicPrintRunsTheIncrementalCorrectionFirst)
{
    line(1, D(1, 3), "0", "100", "Balance=100;adj=1");
    line(2, D(2, 3), "30", "0");
    TComp_Rep3* f = statementOn(D(1, 3), D(31, 3));
    vrep::OutputRecorder out;
    f->N13Click();
    EXPECT_EQ(stored(), (QStringList{"1|100.0000|1", "2|70.0000|1"}));
    ASSERT_EQ(out.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(out.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(QStringLiteral("70.000"))) << text.toStdString();
    // The window shows the corrected balance too, so the screen and the paper agree after the
    // print.
    EXPECT_EQ(f->L03->text(), "70.000");
}

} // namespace
