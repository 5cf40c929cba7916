// The settlement forms driven from the customer statement: the chosen lines
// handed over and totalled by the form itself, a selection refilled behind
// the form refused, a balanced one settled; the undo from the statement;
// the reprint of a vendor settlement from the menu and of a dollar customer
// settlement from the statement, which keeps its currency and its sum; and
// a debit-note line opening the note.
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/RowGrid.h"
#include "invoicing/GLproforma.h"
#include "invoicing/NewInvoice.h"
#include "settlements/ModifyDebitNote.h"
#include "settlements/ReprintCompromise.h"
#include "settlements/SettlementForms.h"
#include "settlements/SettlementLetter.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/PickList.h"
#include "shell/StatusBar.h"
#include "statements/Comp_Rep.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <QFile>
#include <QTimeZone>

#include <functional>

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

// Day comes first and the year may be left out: D(28, 2) is 28 February 2026. QDate itself takes
// year, month, day, so the arguments are turned round here.
QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

class SettlementFormsTest : public vtest::FormTest {
protected:
    // The customer and the vendor inserted before keepRows are there in every test, while rows a
    // test adds are gone at the reset before the next one. That is why the tests can start their
    // sn at 1 again and expect 000001 as the number of a first settlement.
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("stlf"));
        // IGNORE leaves a currency row that is already in the table as it stands instead of
        // failing on its key.
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3), ('USD', 2, 2)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة النور', '1130015')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (17, 'X', '2101005')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The tests reach the forms through these global pointers, so a form left open would be
        // found by the next test; the debit-note test, for one, expects ModifyDebitNote to be null
        // before it opens the note. Some are already gone here, since a settlement form frees
        // itself after its save.
        deleteForms(Comp_Rep, tktcompromiseFr, vendorcompromiseFr, ReprintCompromise, ModifyDebitNote, NewInvoice,
                    GLproforma);
        FormTest::TearDown();
    }

    // Adds one statement line for customer 15. The sn is also the day in February and the tail of
    // the document number, so it must stay between 1 and 9 for the date to hold. The amount is
    // credit less debit, and the extra commission goes to its own column: (2, "0", "40", "LYD", 1,
    // "10") gives Credit 40, amount 40 and extracomm 10.
    static void customerRow(int sn, const char* debit, const char* credit, const char* currency = "LYD",
                            int code = 1, const char* extra = "0")
    {
        // A dinar line fills Debit and Credit and leaves xdebit and xcredit at 0; another currency
        // does the reverse. A dollar credit of 80 therefore has Credit 0 and xcredit 80, with
        // amount 80 in both cases.
        const bool local = QLatin1String(currency) == QLatin1String("LYD");
        exec(QStringLiteral("INSERT INTO agentmove (sn, agentid, GenAccno, XDate, Docno, srvcode, Status, Debit, Credit, "
                            "xdebit, xcredit, amount, extracomm, xcurr, paxname) VALUES (%1, 15, '1130015', '2026-02-0%1', "
                            "'D%1', %2, 'NW', %3, %4, %5, %6, %7 - %8, %9, '%10', 'راكب %1')")
                 .arg(sn)
                 .arg(code)
                 .arg(local ? debit : "0", local ? credit : "0", local ? "0" : debit, local ? "0" : credit)
                 .arg(QLatin1String(credit), QLatin1String(debit), QLatin1String(extra), QLatin1String(currency)));
    }

    // Brings up the statement of customer 15 for January and February 2026, which covers every
    // date customerRow can give. The pick is written straight to the store, number under CB2 and
    // name under CB1, before the button is clicked. Lines in another currency need that currency
    // passed in.
    static TComp_Rep* statement(const QString& currency = QStringLiteral("LYD"))
    {
        TComp_Rep* f = open(Comp_Rep);
        f->DTP1->setDate(D(1, 1));
        f->DTP2->setDate(D(28, 2));
        EXPECT_TRUE(writePick(QStringLiteral("Comp_Rep"), {{QStringLiteral("CB2"), QStringLiteral("15")},
                                                           {QStringLiteral("CB1"), QStringLiteral("شركة النور")}}));
        f->ComboBox1->setCurrentText(currency);
        f->btn1Click();
        return f;
    }
    static void selectAll(TComp_Rep* f)
    {
        // The current cell is set first because setting it can replace the selection with that one
        // cell; done after selectAll it could undo it.
        f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(0, 0));
        f->DBGrid1->selectAll();
    }
    // Gives a line's state as "sn|applyx|number". IFNULL turns a missing number into empty text,
    // so an unsettled line reads "1|0|" and a settled one "1|1|000001".
    static QStringList marks() { return rows("SELECT sn, applyx, IFNULL(compromise, '') FROM agentmove ORDER BY sn"); }
};

// Follows three lines through the whole round: handed over, refused once their scratch rows are
// changed, settled, refused a second hand-over, and undone. The steps build on one another, so
// their order matters.
TEST_F(SettlementFormsTest, TheStatementsLinesAreSettledOnlyAsTheScratchTableHoldsThemAtTheSave)
{
    // The credits come to 100 + 40 + 10 of commission = 150 against a debit of 150, so the form
    // opens with a difference of 0.000. Without the commission it would be 10 short and could not
    // be settled.
    customerRow(1, "0", "100");
    customerRow(2, "0", "40", "LYD", 1, "10");  // its extra commission counts with the credit
    customerRow(3, "150", "0");
    TComp_Rep* s = statement();
    selectAll(s);
    s->BB1Click();
    TtktcompromiseFr* f = tktcompromiseFr;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Edit4->text(), "000001");
    EXPECT_EQ(f->EE1->text(), "15");
    EXPECT_EQ(f->EE0->text(), "1130015");
    EXPECT_EQ(f->Edit5->text(), "LYD");
    EXPECT_EQ(f->Edit1->text(), "150.000");
    EXPECT_EQ(f->Edit2->text(), "150.000");
    EXPECT_EQ(f->Edit3->text(), "0.000");
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);
    f->grab().save(QStringLiteral("/tmp/settlement-form.png"));

    // Another statement of this workstation hands an unbalanced selection.
    ledger::HandedLine one;
    one.sn = 1;
    one.docno = QStringLiteral("-D1");
    // This replaces the three scratch rows while the form still shows them. The line carries no
    // amount, yet the difference becomes 100.000, so the form works the sum out again from the
    // agentmove row at the save instead of trusting the 0.000 it displayed.
    ledger::handLines(MF->context(), ledger::SettlementBook::Customer, {one});
    f->B1Click();
    EXPECT_TRUE(boxes->texts().contains(QString::fromUtf8(ledger::kSettleNotZero)));
    EXPECT_EQ(f->Edit3->text(), "100.000");
    // A refused save must leave the ledger lines as they were, without a mark or a number.
    EXPECT_EQ(marks(), (QStringList{"1|0|", "2|0|", "3|0|"}));

    // The statement hands the three again; the save, no print.
    selectAll(s);
    s->BB1Click();
    // The pointer is read again after the second hand-over, so that f is the form now open,
    // whichever one that is.
    f = tktcompromiseFr;
    boxes->clear();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrNo);
    f->B1Click();
    EXPECT_EQ(marks(), (QStringList{"1|1|000001", "2|1|000001", "3|1|000001"}));
    // The save empties the workstation's scratch table, so the lines just settled are not waiting
    // there for the next settlement.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempcompromise01"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM traceop WHERE Operation = 'تسوية'"), 4);
    EXPECT_TRUE(vtest::freed(tktcompromiseFr));

    // Settled lines cannot be handed again.
    s->btn1Click();
    selectAll(s);
    boxes->clear();
    s->BB1Click();
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("لا يمكن اختيار فاتورة سبق فوترتها")));

    // The undo from the statement: No to the difference leaves it all.
    s->DBGrid1->setCurrentIndex(s->DBGrid1->model()->index(0, 0));
    boxes->clear();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrNo);
    s->N8Click();
    EXPECT_EQ(marks(), (QStringList{"1|1|000001", "2|1|000001", "3|1|000001"}));
    boxes->clear();
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrYes);
    s->N8Click();
    EXPECT_EQ(marks(), (QStringList{"1|0|", "2|0|", "3|0|"}));
}

// Reaches the reprint form by two roads: filled in by hand for a vendor, then opened from a
// statement line for a dollar customer, where currency, number and name must arrive with it.
TEST_F(SettlementFormsTest, AVendorSettlementIsReprintedWithItsVendorAndADollarOneFromTheStatementKeepsItsSum)
{
    // The vendorid column holds the ledger account 2101005, not the vendor's code 17, so the form
    // has to find the code and the name from the account. The amounts of 80 and -80 cancel out, as
    // a settlement's lines must.
    exec("INSERT INTO vendorstatment (sn, vendorid, XDate, Docno, srvstype, xcurr, Debit, Credit, amount, applied, "
         "compromise, Description) VALUES (1, 2101005, '2026-03-04', 'V1', 1, 'LYD', 0, 80, 80, 1, '000003', 'خدمة'), "
         "(2, 2101005, '2026-03-05', 'V2', 5, 'LYD', 80, 0, -80, 1, '000003', 'دفعة')");
    TReprintCompromise* r = open(ReprintCompromise);
    EXPECT_EQ(r->ComboBox2->currentText(), "LYD");
    r->ComboBox1->setCurrentIndex(1);
    // Setting a value from code does not move the focus, so the exit handlers are called by hand.
    // The one for the number pads it, "3" becoming "000003", and the settlement is then shown.
    r->ComboBox1Exit();
    r->Edit4->setText(QStringLiteral("3"));
    r->Edit4Exit();
    EXPECT_EQ(r->Edit4->text(), "000003");
    EXPECT_EQ(r->EE0->text(), "2101005");
    EXPECT_EQ(r->EE1->text(), "17");
    EXPECT_EQ(r->EE2->text(), "X");
    // The date shown is that of the earlier line, 4 March, not of the one dated 5 March.
    EXPECT_EQ(r->Edit2->text(), "04/03/2026");
    EXPECT_EQ(r->DBGrid1->rowCount(), 2);
    r->grab().save(QStringLiteral("/tmp/reprint-settlement.png"));
    // The first form is deleted so that the pointer read after N14Click can only be the one opened
    // from the statement.
    delete r;

    // A dollar settlement of customer 15, shown from its statement line.
    customerRow(1, "0", "80", "USD");
    customerRow(2, "80", "0", "USD");
    // Both lines are marked directly, as a saved settlement would leave them, because the reprint
    // needs the marks and not the form that made them.
    exec("UPDATE agentmove SET applyx = 1, compromise = '000007'");
    TComp_Rep* s = statement(QStringLiteral("USD"));
    ASSERT_GT(s->DBGrid1->rowCount(), 0);
    s->DBGrid1->setCurrentIndex(s->DBGrid1->model()->index(0, 0));
    s->N14Click();
    r = ReprintCompromise;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ComboBox2->currentText(), "USD");
    EXPECT_EQ(r->Edit4->text(), "000007");
    EXPECT_EQ(r->EE2->text(), "شركة النور");
    ASSERT_EQ(r->loaded().lines.size(), 2);
    EXPECT_TRUE(r->loaded().foreign);
    const settlements::SettlementLetterData l = r->letter();
    EXPECT_EQ(l.firstHeading, "القيمة");
    // The copy is signed with the operator's user name, not his sign.
    EXPECT_EQ(l.operatorName, MF->SB1->panelText(6));
    EXPECT_EQ(l.operatorName, "مشغل الاختبار");
    // The foreign letter puts signed values in its first amount: the credit of 80 stands as 80 and
    // the debit as -80, so the column adds up to zero.
    money::Amount sum;
    for (const settlements::LetterLine& x : l.lines)
        sum += x.first;
    EXPECT_EQ(l.lines[0].first, money::Amount::fromInt(80));
    EXPECT_EQ(sum, money::Amount());
    // The recorder has to exist before the print button is clicked, since it is what catches the
    // output.
    vrep::OutputRecorder printed;
    r->B3Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("000007"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("80.000"))) << text.toStdString();
    // QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
    QFile::remove(QStringLiteral("/tmp/settlement-copy.pdf"));
    QFile::copy(printed.outputs()[0].pdfPath, QStringLiteral("/tmp/settlement-copy.pdf"));
}

// Renders a letter from plain data, with no form or ledger rows, to pin the two number styles:
// 1250.000 in the lines and 1,250.000 in the sums. The comma keeps the counts apart, as
// "1,250.000" does not contain "1250.000". Two of each are expected, one for each amount column.
TEST_F(SettlementFormsTest, TheLetterShowsItsLinesAsTheGridDoesAndGroupsItsSums)
{
    settlements::SettlementLetterData l;
    l.number = QStringLiteral("000004");
    l.date = D(1, 3);
    l.addressee = QStringLiteral("شركة النور");
    l.account = QStringLiteral("15");
    l.lines = {{QStringLiteral("T1"), D(1, 3), QStringLiteral("راكب"), money::Amount::fromInt(1250), {}},
               {QStringLiteral("T2"), D(2, 3), QStringLiteral("دفعة"), {}, money::Amount::fromInt(1250)}};
    vrep::OutputRecorder printed;
    vrep::preview(vrep::render(settlements::settlementLetter(l)), nullptr);
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    EXPECT_EQ(text.count(QStringLiteral("1250.000")), 2) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("1,250.000")), 2) << text.toStdString();
}

// A dollar settlement of a vendor carries one signed amount per line instead of a debit and a
// credit. The test follows that from the hand-over through the grid to the printed letter.
TEST_F(SettlementFormsTest, AVendorDollarSettlementOnTheSignedAmountPrintsOneAmountColumn)
{
    exec("INSERT INTO vendorstatment (sn, vendorid, XDate, Docno, srvstype, xcurr, xdebit, xcredit, amount) VALUES "
         "(1, 2101005, '2026-03-01', 'V1', 1, 'USD', 0, 80, 80), (2, 2101005, '2026-03-02', 'V2', 5, 'USD', 80, 0, -80)");
    QList<ledger::HandedLine> lines;
    for (int sn : {1, 2}) {
        ledger::HandedLine l;
        l.sn = sn;
        l.docno = QStringLiteral("V%1").arg(sn);
        // The signed amount travels in the debit field alone, 80 for the first line and -80 for
        // the second, which gives the difference of 0.000 checked below.
        l.debit = money::Amount::fromInt(sn == 1 ? 80 : -80);
        l.vendorId = 2101005;
        lines << l;
    }
    ledger::handLines(MF->context(), ledger::SettlementBook::Vendor, lines);
    vui::Form* created = createForm(QStringLiteral("TvendorcompromiseFr"));
    created->setProperty("CallerID", 2);
    // The call goes by name through Qt's meta-object, so the argument types and their order must
    // match the method's declaration. On a mismatch invokeMethod returns false and runs nothing,
    // and no compiler error points to it.
    QMetaObject::invokeMethod(created, "openFromStatement", Q_ARG(QString, QStringLiteral("USD")),
                              Q_ARG(QString, QStringLiteral("17")), Q_ARG(QString, QStringLiteral("X")),
                              Q_ARG(QString, QStringLiteral("2101005")), Q_ARG(int, 2));
    TvendorcompromiseFr* f = vendorcompromiseFr;
    ASSERT_EQ(f, created);
    EXPECT_EQ(f->Edit3->text(), "0.000");
    // With one signed amount there is nothing for a second amount column to show, so the grid
    // hides it, and the letter prints the single heading looked for below.
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(4));
    vrep::OutputRecorder printed;
    // The first Yes accepts the save and the second the print. Answers are used up in the order
    // the boxes ask, so they are queued before the click.
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrYes);
    f->B1Click();
    EXPECT_EQ(rows("SELECT sn, applied, compromise FROM vendorstatment ORDER BY sn"),
              (QStringList{"1|1|000001", "2|1|000001"}));
    // One audit row stands for the whole settlement, not one per line, and names the vendor by his
    // code 17 and not by his account.
    EXPECT_EQ(auditRows(), QStringList{"تسوية خطوط|000001|17|0|0"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM tempvendcompromise01"), 0);
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("القيمة بالعملة"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("X - 2101005"))) << text.toStdString();
    QFile::remove(QStringLiteral("/tmp/settlement-letter.pdf"));
    QFile::copy(printed.outputs()[0].pdfPath, QStringLiteral("/tmp/settlement-letter.pdf"));
}

// A settlement keeps no date of its own: it is made, and its letter dated,
// on the server's day, as its audit row is. The date box of the customer's
// and the vendor's settlement shows that day greyed; the clerk's day
// typed there was printed on the vendor's letter (and silently replaced on
// the customer's) while nothing kept it.
TEST_F(SettlementFormsTest, ASettlementsLetterBearsTheDayItWasMadeOnAsItsBoxShows)
{
    // The server's day is fixed at 10 March 2026, later than every line below, so a letter that
    // took its date from a line could not pass.
    vclock::setOverride(QDateTime(D(10, 3), QTime(8, 0), QTimeZone::utc()));
    customerRow(1, "0", "100");
    customerRow(2, "100", "0");
    exec("INSERT INTO vendorstatment (sn, vendorid, XDate, Docno, srvstype, xcurr, Debit, Credit, amount) VALUES "
         "(1, 2101005, '2026-03-01', 'V1', 1, 'LYD', 0, 80, 80), (2, 2101005, '2026-03-02', 'V2', 5, 'LYD', 80, 0, -80)");
    // Both openers return the common base type, so the loop below can put the two books through
    // the same steps and checks.
    const auto customer = [this]() -> settlements::SettlementForm* {
        TComp_Rep* s = statement();
        selectAll(s);
        s->BB1Click();
        return tktcompromiseFr;
    };
    const auto vendor = []() -> settlements::SettlementForm* {
        QList<ledger::HandedLine> lines;
        for (int sn : {1, 2}) {
            ledger::HandedLine l;
            l.sn = sn;
            l.docno = QStringLiteral("V%1").arg(sn);
            // In dinars the two sides go in their own fields, credit 80 on the first line and
            // debit 80 on the second, unlike the signed dollar amounts.
            l.credit = money::Amount::fromInt(sn == 1 ? 80 : 0);
            l.debit = money::Amount::fromInt(sn == 1 ? 0 : 80);
            l.vendorId = 2101005;
            lines << l;
        }
        ledger::handLines(MF->context(), ledger::SettlementBook::Vendor, lines);
        vui::Form* created = createForm(QStringLiteral("TvendorcompromiseFr"));
        QMetaObject::invokeMethod(created, "openFromStatement", Q_ARG(QString, QStringLiteral("LYD")),
                                  Q_ARG(QString, QStringLiteral("17")), Q_ARG(QString, QStringLiteral("X")),
                                  Q_ARG(QString, QStringLiteral("2101005")), Q_ARG(int, 1));
        return vendorcompromiseFr;
    };
    const struct {
        const char* book;
        std::function<settlements::SettlementForm*()> open;
    } books[] = {{"customer", customer}, {"vendor", vendor}};
    for (const auto& b : books) {
        SCOPED_TRACE(b.book);
        settlements::SettlementForm* f = b.open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DTP1->date(), D(10, 3));
        EXPECT_FALSE(f->DTP1->isEnabled());
        // What the clerk could type there.
        if (f->DTP1->isEnabled())
            f->DTP1->setDate(D(5, 3));
        vrep::OutputRecorder printed;
        boxes->clear();
        boxes->answer(vui::mrYes);
        boxes->answer(vui::mrYes);
        f->B1Click();
        ASSERT_EQ(printed.outputs().size(), 1) << boxes->texts().join('|').toStdString();
        const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
        EXPECT_TRUE(text.contains(QStringLiteral("10/03/2026"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("05/03/2026"))) << text.toStdString();
    }
    // DISTINCT over the audit rows of both books leaves a single day, so neither settlement was
    // recorded on another one.
    EXPECT_EQ(rows("SELECT DISTINCT XDate FROM traceop"), QStringList{"2026-03-10"});
    vclock::clearOverride();
}

// Double-clicking a debit-note line opens the note when menu items V4 and AA6 are both enabled.
// The first try has V4 off and must leave no form behind; the second differs in that one item.
TEST_F(SettlementFormsTest, ADebitNoteLineOpensTheNoteOnlyWithBothRights)
{
    exec("INSERT INTO crdbtlist (crddbtno, XDate, agentid, amount, xtype, acctype, GLAccno, xcurr) VALUES "
         "(5, '2026-02-01', 15, 60, 'DN', 1, '1130015', 'LYD')");
    customerRow(1, "60", "0", "LYD", 15);
    // customerRow writes "D1" as the document number, so it is replaced by the note's number 5
    // padded to six digits, which ties the line to the note.
    exec("UPDATE agentmove SET Docno = '000005' WHERE sn = 1");
    TComp_Rep* s = statement();
    ASSERT_EQ(s->DBGrid1->rowCount(), 1);
    s->DBGrid1->setCurrentIndex(s->DBGrid1->model()->index(0, 0));
    MF->setMenuItemEnabled(QStringLiteral("V4"), false);
    MF->setMenuItemEnabled(QStringLiteral("AA6"), true);
    s->DBGrid1DblClick();
    EXPECT_EQ(ModifyDebitNote.data(), nullptr);
    MF->setMenuItemEnabled(QStringLiteral("V4"), true);
    s->DBGrid1DblClick();
    ASSERT_NE(ModifyDebitNote.data(), nullptr);
}

// Takes one selection to two places, a new invoice and then a cash sale. The invoice asks before
// it replaces rows already waiting; the cash sale refuses a selection that holds a credit line.
TEST_F(SettlementFormsTest, SelectedLinesGoToANewInvoiceOnlyAfterAskingAndToACashSaleWithTheirSum)
{
    customerRow(1, "100", "0");
    customerRow(2, "50", "0");
    customerRow(3, "0", "30", "LYD", 4);
    TComp_Rep* s = statement();
    ASSERT_EQ(s->DBGrid1->rowCount(), 3);
    s->DBGrid1->setCurrentIndex(s->DBGrid1->model()->index(0, 0));
    s->DBGrid1->selectionModel()->select(s->DBGrid1->model()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    s->DBGrid1->selectionModel()->select(s->DBGrid1->model()->index(1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // A row some other window left in the workstation's invoice: kept on No.
    exec("CREATE TABLE IF NOT EXISTS tempinv01 LIKE tempinv");
    exec("INSERT INTO tempinv01 (xdate, srvcode, invno, custid, custname, docno, amount) "
         "VALUES ('2026-01-05', 1, 0, 15, 'x', 'OLD', 9)");
    boxes->answer(vui::mrNo);
    s->N13Click();
    EXPECT_EQ(rows("SELECT docno FROM tempinv01"), QStringList{"OLD"});
    boxes->answer(vui::mrYes);
    s->N13Click();
    // After Yes the OLD row is gone and the two chosen lines stand in its place; they are not
    // added to it.
    EXPECT_EQ(rows("SELECT docno, amount, custid FROM tempinv01 ORDER BY docno"),
              (QStringList{"D1|100.0000|15", "D2|50.0000|15"}));
    ASSERT_NE(NewInvoice.data(), nullptr);

    MF->setMenuItemEnabled(QStringLiteral("C3"), true);
    s->N16Click();
    ASSERT_NE(GLproforma.data(), nullptr);
    // The sum is 100 + 50 = 150, checked both as the text shown and as the amount the form keeps.
    EXPECT_EQ(GLproforma->EE4->text(), "150.000");
    EXPECT_EQ(GLproforma->Moneytobepaid, money::Amount::fromInt(150));
    EXPECT_EQ(count("SELECT COUNT(*) FROM temproforma01"), 2);

    // A receipt line among them is refused before anything is written.
    s->DBGrid1->selectAll();
    boxes->clear();
    s->N16Click();
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("لا يمكن اختيار خدمة قيمتها الدائنة لا تساوي صفر")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM temproforma01"), 2);
}

} // namespace
