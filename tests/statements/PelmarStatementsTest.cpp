// Installation 172's statements: the vendor statement over the stored
// balances (registration numbers, totals by status in a foreign currency,
// F10's repair, the settlement on signed amounts, the vendor search, its
// prints and workbook), and the customer statement's prints, PDF and
// reminder mail, each first bringing the stored balances up to date.
#include "platform/clock/Clock.h"
#include "platform/mail/Mail.h"
#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_vendors.h"
#include "settlements/SettlementForms.h"
#include "shell/MF.h"
#include "statements/Comp_RepPelmar.h"
#include "statements/StatementPrints.h"
#include "statements/VendorStatement2Pelmar.h"
#include "statements/core/InstallationStatement.h"
#include "statements/core/Ledgers.h"
#include "statements/core/PelmarStatements.h"
#include "statements/core/StoredBalances.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/SmtpSink.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// The day comes first, then the month, so D(1, 2) is 1 February 2026 and D(28, 2) the last day of
// that month. Swapped arguments can still give a valid date and quietly move the period a test
// covers.
QDate D(int d, int m, int y = 2026) { return QDate(y, m, d); }

// Used both in the seeded agencies row and in customer(), and again in the expected mail subject
// and audit row, so those texts cannot drift apart.
const QString kName = QStringLiteral("شركة النور للسياحة");

// A file that cannot be opened reads as an empty array, so a missing PDF shows up as a mismatch
// with the attachment's bytes and not as a crash.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The suite seeds its currencies, one customer and one vendor once; SetUp then resets the database
// and fixes the installation number, the decimals and the clock before a form opens. The tests
// reuse the same line keys from 1 upwards, so they depend on that reset dropping the previous
// test's lines while the seeded rows stay. The helpers post ledger lines, open a window on
// February 2026 and point the mail settings at a local server; the tests then compare the grid,
// the stored rows, the printed PDF and the received mail with each other.
class PelmarStatementsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pelm"));
        exec(QStringLiteral("INSERT IGNORE INTO currnsz (xcurr, sn, decimalplace) VALUES ('LYD', 1, 3), ('USD', 2, 3)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, tel1, Email) VALUES ('15', '") + kName
             + QStringLiteral("', '1130015', '0912345678', 'a@b.c')"));
        // This vendor has two numbers: 172 is its code and 2101172 its ledger account. Statement
        // lines are posted under the account, while the form takes the code in CB11 and the
        // account in CB33. That the code equals the installation number set in SetUp has no
        // bearing on the lines.
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (172, 'فندق الواحة', '2101172')"));
        // Has to follow the inserts above: the tests count on these rows still being there after
        // db->reset().
        db->keepRows();
    }
    void SetUp() override
    {
        // Exports and PDFs are written below this folder, so a test without it stops here and does
        // not go on to fail on missing files.
        ASSERT_TRUE(desktop.isValid());
        db->reset();
        MF->GenDecimalplaces = QStringLiteral("0.000");
        // Must be set before a window is opened through MF: it is the installation number behind
        // the choice of statement that the vendor search test checks.
        MF->GenCompID = 172;
        MF->GencompEName = QStringLiteral("Nour Travel");
        // Fixes the moment at which files are made. The reminder test moves it one minute on to
        // obtain a second file with a name of its own.
        vclock::setOverride(QDateTime(QDate(2026, 3, 10), QTime(9, 5, 30), QTimeZone::utc()));
        // A default shared by the whole process, as is the clock override, which is why TearDown
        // puts both back.
        vmail::setDefaultTimeouts({3000, 3000, 20000});
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // The windows go first, while the clock and mail settings they ran under are still in
        // force. The list names windows that a given test never opened or has already deleted
        // itself.
        deleteForms(VendorStatement2Pelmar, vendorcompromiseFr, Search_vendors, Comp_RepPelmar);
        vmail::setDefaultTimeouts({});
        vclock::clearOverride();
        FormTest::TearDown();
    }

    // A vendor line of account 2101172.
    static void vendorLine(int sn, const char* date, const char* status, const char* currency, const char* debit,
                           const char* credit, const char* amount, const char* balance = "0", int usn = 0,
                           int applied = 0)
    {
        exec(QStringLiteral("INSERT INTO vendorstatment (sn, vendorid, XDate, Docno, srvstype, Status, xcurr, Debit, "
                            "Credit, xdebit, xcredit, amount, Balance, usn, applied) VALUES "
                            "(%1, 2101172, '%2', 'V%1', 1, '%3', '%4', %5, %6, %5, %6, %7, %8, %9, %10)")
                 .arg(sn)
                 .arg(QLatin1String(date), QLatin1String(status), QLatin1String(currency), QLatin1String(debit),
                      QLatin1String(credit), QLatin1String(amount), QLatin1String(balance))
                 .arg(usn)
                 .arg(applied));
    }

    // Sets up the February period, the vendor and the currency but does not run the statement; the
    // test does that itself. Both of the vendor's numbers are typed in directly, with no search
    // involved.
    TVendorStatement2Pelmar* vendorForm(const QString& currency = QStringLiteral("LYD"))
    {
        TVendorStatement2Pelmar* f = open(VendorStatement2Pelmar);
        f->DTP1->setDate(D(1, 2));
        f->DTP2->setDate(D(28, 2));
        f->CB33->setEditText(QStringLiteral("2101172"));
        f->CB11->setEditText(QStringLiteral("172"));
        // The index is looked up in XE7 and reused for cbbXE73, so the two lists must hold the
        // currencies in the same order. A currency that is not listed gives -1, which leaves both
        // boxes with no selection.
        const int i = f->XE7->findText(currency);
        f->XE7->setCurrentIndex(i);
        f->cbbXE73->setCurrentIndex(i);
        return f;
    }

    // Reads the text the grid displays, from the top row down, so a comparison checks the row
    // order and the number format together. An empty grid gives an empty list.
    static QStringList gridColumn(const vui::RowGrid* grid, const char* column)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->text(r, QLatin1String(column));
        return out;
    }

    // The login must match the one the test gives its SmtpSink, and TLS is off because the sinks
    // run in plain mode. Call it before OperatorMailRecord(*MF) or a window's mail button, since
    // the account is taken from these MF fields.
    static void mailServer(int port)
    {
        MF->wserver = QStringLiteral("127.0.0.1");
        MF->wport = QString::number(port);
        MF->wuser = QStringLiteral("accounts@agency.ly");
        MF->wpassword = QStringLiteral("s3cret");
        MF->wName.clear();
        MF->wAuthType = 2;  // SASL: the server asks for the login
        MF->WUseTLS = 0;
    }
    // Call this before looking at callback texts, message boxes, reminder rows or received mail.
    // It waits for the sending threads, then delivers the events they posted to this thread, and
    // finally the deferred deletions, which a plain sendPostedEvents() may leave waiting. A failed
    // ASSERT here returns from this helper alone; the calling test carries on.
    static void settle()
    {
        ASSERT_TRUE(TSender::WaitForAll(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Customer 15's LYD lines, their stored balances never written.
    static void customerLines()
    {
        // Credit raises the balance and debit lowers it, so a repair must store 100, then 100 - 30
        // = 70, then 70 - 20 = 50. Two lines fall in January and one in February, so a February
        // statement lists D3 alone over an opening of 70.
        exec(QStringLiteral(
            "INSERT INTO agentmove (sn, XDate, Debit, Credit, xcurr, Status, agentid, srvcode, Docno, Balance, adj) "
            "VALUES (1, '2026-01-01', 0, 100, 'LYD', 'NW', 15, 1, 'D1', 0, 0), "
            "(2, '2026-01-02', 30, 0, 'LYD', 'NW', 15, 1, 'D2', 0, 0), "
            "(3, '2026-02-03', 20, 0, 'LYD', 'NW', 15, 1, 'D3', 0, 0)"));
    }

    // Repeats the seeded agencies row by hand, for the calls that take a party without going
    // through a window. The mail tests compare the envelope's recipient with this address, so
    // change the two together.
    static statements::PartyEntry customer()
    {
        return {QStringLiteral("15"), kName, QStringLiteral("1130015"), QStringLiteral("0912345678"),
                QStringLiteral("a@b.c"), {}};
    }

    // Unlike vendorForm(), this also runs the statement, so the window comes back with its figures
    // filled in.
    TComp_RepPelmar* customerForm(const char* currency = "LYD")
    {
        TComp_RepPelmar* f = open(Comp_RepPelmar);
        // Set before the statement runs and before a test exports something, so that the window's
        // files land in the test's own folder and not on the real desktop.
        f->desktopFolder = desktop.path();
        f->DTP1->setDate(D(1, 2));
        f->DTP2->setDate(D(28, 2));
        f->CB2->setEditText(QStringLiteral("15"));
        f->ComboBox1->setCurrentText(QLatin1String(currency));
        f->BitBtn5Click();
        return f;
    }

    // GoogleTest builds a new fixture object for each test, so each one gets an empty folder,
    // removed again when that object is destroyed.
    QTemporaryDir desktop;
};

TEST_F(PelmarStatementsTest, ForeignVendorStatementTotalsByStatusOverTheStoredOpening)
{
    // Earlier lines inserted out of order: the opening is the stored
    // balance of the last one by date and key (sn 12 on 20 Jan), never the
    // last inserted.
    vendorLine(12, "2026-01-20", "NW", "USD", "0", "5", "5", "44");
    // The three January lines carry different stored balances so that a wrong choice can be
    // recognised: 33 would mean that the key did not decide between lines of the same day, and 99
    // that the highest key or the last insert won over the date.
    vendorLine(11, "2026-01-20", "NW", "USD", "0", "5", "5", "33");
    vendorLine(13, "2026-01-05", "NW", "USD", "0", "5", "5", "99");
    vendorLine(1, "2026-02-02", "NW", "USD", "0", "100", "100");
    vendorLine(2, "2026-02-03", "NW", "USD", "0", "50", "50");
    // A refund stands on the debit side with a negative amount. The totals by status add up the
    // amount, so RF must come out at -30 and not at 30.
    vendorLine(3, "2026-02-04", "RF", "USD", "30", "0", "-30");
    // Same vendor and same period but another currency: its 70 must stay out of the USD totals and
    // must survive the USD repair further down.
    vendorLine(4, "2026-02-04", "NW", "LYD", "0", "70", "70", "70");

    TVendorStatement2Pelmar* f = vendorForm(QStringLiteral("USD"));
    f->B1->click();
    EXPECT_EQ(f->Before, QStringLiteral("44.000"));
    EXPECT_EQ(f->DBGrid1->rowCount(), 3);
    ASSERT_EQ(f->statusTotals.size(), 2);
    EXPECT_EQ(gridColumn(f->dbgrd1, "Status"), (QStringList{"NW", "RF"}));
    // NW is 100 + 50 = 150, from February alone: the January lines have the same status but belong
    // to the opening.
    EXPECT_EQ(gridColumn(f->dbgrd1, "amount"), (QStringList{"150.000", "-30.000"}));
    EXPECT_FALSE(f->dbgrd1->isHidden());
    for (QLineEdit* l : {f->L01, f->L02, f->L03})
        EXPECT_EQ(l->text(), QStringLiteral("0.000"));
    // The two print buttons exclude each other. A foreign currency leaves the English print,
    // BitBtn2, and the local currency leaves the Arabic one, B2, as the next test checks.
    EXPECT_FALSE(f->B2->isEnabled());
    EXPECT_TRUE(f->BitBtn2->isEnabled());
    // Columns are addressed by position here, so inserting one before debit or amount shifts these
    // two indexes.
    EXPECT_TRUE(f->DBGrid1->isColumnHidden(7));  // debit
    EXPECT_FALSE(f->DBGrid1->isColumnHidden(12));  // amount
    f->resize(1150, 650);
    // A picture for a person to look at. The result of save() is not checked, so an unwritable
    // folder does not fail the test.
    f->grab().save(QStringLiteral("/tmp/vendor-statement-172.png"));

    // F10 on USD repairs the USD lines only: the LYD balance stays.
    f->N3Click();
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance from vendorstatment where xcurr = 'LYD'")),
              QStringList{"4|70.0000"});
    // The running total starts from zero at the account's first line, not at the start of the
    // period, and goes by date, then key: 5, 10, 15 through January, then 15 + 100 = 115, 115 + 50
    // = 165 and 165 - 30 = 135.
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance from vendorstatment where xcurr = 'USD' order by XDate, sn")),
              (QStringList{"13|5.0000", "11|10.0000", "12|15.0000", "1|115.0000", "2|165.0000", "3|135.0000"}));
    // The window is refreshed by the repair: the opening is again the stored balance of sn 12,
    // which is now 15 in place of the planted 44.
    EXPECT_EQ(f->Before, QStringLiteral("15.000"));

    // The English statement, the only print of a foreign currency: the
    // service's registration columns, no status column.
    vrep::OutputRecorder printed;
    f->BitBtn2->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    // Spaces are stripped from the extracted text, so the strings looked for are written without
    // them too.
    const QString english = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(english.contains(QStringLiteral("Ref.No"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Ngt")));
    EXPECT_FALSE(english.contains(QStringLiteral("Status")));
}

// Follows one local statement through its display, the repair in two views, the Arabic print and
// the workbook. The later steps build on the balances stored by the earlier ones, so their order
// matters.
TEST_F(PelmarStatementsTest, LocalVendorStatementInRegistrationOrderAndF10ByView)
{
    // A vendor line finds its registration through usn, which holds this table's sn: usn 1 leads
    // to 1000 and usn 2 to 900. The numbers differ in length on purpose, because sorted as text
    // 1000 would come before 900.
    exec(QStringLiteral("INSERT INTO foreigntrans (sn, refno, xfrom, xto, paxname) VALUES "
                        "(1, '1000', '2026-02-10', '2026-02-13', 'ALI'), (2, '900', '2026-02-01', '2026-02-02', 'OMAR')"));
    // The stored balance 7 contradicts the line's own amount of 40, so the opening shows which of
    // the two the statement used.
    vendorLine(1, "2026-01-10", "NW", "LYD", "0", "40", "40", "7");
    vendorLine(2, "2026-02-01", "NW", "LYD", "0", "100", "100", "0", 1);
    vendorLine(3, "2026-02-02", "NW", "LYD", "0", "50", "50", "0", 2, 1);
    vendorLine(4, "2026-02-03", "PM", "LYD", "30", "0", "-30", "0");
    vendorLine(5, "2026-02-04", "NW", "LYD", "0", "10", "10", "0", 1);

    TVendorStatement2Pelmar* f = vendorForm();
    f->B1->click();
    // The stored balances as the ledger holds them, the payment (no
    // registration) first, then 900 before 1000.
    EXPECT_EQ(gridColumn(f->DBGrid1, "docno"), (QStringList{"V4", "V3", "V2", "V5"}));
    EXPECT_EQ(gridColumn(f->DBGrid1, "refno"), (QStringList{"", "900", "1000", "1000"}));
    EXPECT_EQ(gridColumn(f->DBGrid1, "xfrom"), (QStringList{"", "01/02/26", "10/02/26", "10/02/26"}));
    // The period's lines were posted with balance 0, and showing the statement neither computes
    // nor writes them.
    EXPECT_EQ(gridColumn(f->DBGrid1, "balance"), (QStringList{"0.000", "0.000", "0.000", "0.000"}));
    EXPECT_EQ(f->Before, QStringLiteral("7.000"));
    // The closing figure does not come from the stored balances of the lines, which are still 0.
    // It is the stored opening plus the period's amounts: 7 + 100 + 50 - 30 + 10 = 137.
    EXPECT_EQ(f->L03->text(), QStringLiteral("137.000"));
    EXPECT_TRUE(f->B2->isEnabled());
    EXPECT_FALSE(f->BitBtn2->isEnabled());
    EXPECT_TRUE(f->dbgrd1->isHidden());

    // F10 with the unsettled view: a running total over the unsettled
    // lines only; the settled line keeps what it stored.
    exec(QStringLiteral("update vendorstatment set Balance = 555 where sn = 3"));
    f->RB1->setChecked(true);
    f->N3Click();
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance from vendorstatment order by sn")),
              (QStringList{"1|40.0000", "2|140.0000", "3|555.0000", "4|110.0000", "5|120.0000"}));
    // And over every line: the same figures as the computed statement.
    f->RB2->setChecked(true);
    f->N3Click();
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance from vendorstatment order by sn")),
              (QStringList{"1|40.0000", "2|140.0000", "3|190.0000", "4|160.0000", "5|170.0000"}));
    EXPECT_EQ(f->L03->text(), QStringLiteral("170.000"));

    // The Arabic print: no account-currency field.
    vrep::OutputRecorder printed;
    f->B2->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString arabic = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(arabic.contains(QStringLiteral("170.000"))) << arabic.toStdString();
    EXPECT_FALSE(arabic.contains(QStringLiteral("عملةالحساب")));

    // The workbook: ten columns from B, no airline.
    f->B4Click();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    // Rows and columns count from 1, so column 2 is B and the ten headings end at column 11. The
    // headings stand in row 5 and the lines start in row 6, in the grid's order, with the payment
    // V4 on top.
    EXPECT_EQ(sheet.cell(5, 2).text, QStringLiteral("Date"));
    EXPECT_EQ(sheet.cell(5, 4).text, QStringLiteral("DocNo"));
    EXPECT_EQ(sheet.cell(5, 11).text, QStringLiteral("Ex Rate"));
    EXPECT_EQ(sheet.cell(6, 4).text, QStringLiteral("V4"));
}

// A foreign settlement works on the signed amount: the form's working table gets the same signed
// figure as debit and as credit, so a payment of 80 appears as -80 on both sides.
TEST_F(PelmarStatementsTest, ForeignSettlementHandsSignedAmountsOnBothSides)
{
    vendorLine(1, "2026-02-02", "NW", "USD", "0", "80", "80");
    vendorLine(2, "2026-02-03", "PM", "USD", "80", "0", "-80");
    // The last argument marks this line as settled, which makes it the one that must block the
    // first attempt.
    vendorLine(3, "2026-02-04", "NW", "USD", "0", "5", "5", "0", 0, 1);
    TVendorStatement2Pelmar* f = vendorForm(QStringLiteral("USD"));
    f->B6Click();
    ASSERT_EQ(f->DBGrid1->rowCount(), 3);

    // A settled line among the chosen stops the whole action.
    f->DBGrid1->selectAll();
    f->B3Click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يمكن اختيار معاملة سبق فوترتها")});
    EXPECT_EQ(vendorcompromiseFr.data(), nullptr);

    f->DBGrid1->clearSelection();
    // Row 2, the settled line, is left out. The Select flag adds to what is already chosen, so the
    // second pass keeps the first row, and Rows extends the choice over the whole line.
    for (int r : {0, 1})
        f->DBGrid1->selectionModel()->select(f->DBGrid1->model()->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f->B3Click();
    TvendorcompromiseFr* s = vendorcompromiseFr;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->WhoCallme, 2);
    EXPECT_EQ(s->Edit5->text(), QStringLiteral("USD"));
    EXPECT_EQ(s->EE0->text(), QStringLiteral("2101172"));
    // The difference of the chosen lines: 80 - 80 = 0.
    EXPECT_EQ(s->Edit3->text(), QStringLiteral("0.000"));
    // The working table's name comes from the form itself, so this query needs the settlement
    // window to be still open.
    EXPECT_EQ(rows(QStringLiteral("select sn, debit, credit, vendorid from ") + s->SVS + QStringLiteral(" order by sn")),
              (QStringList{"1|80.0000|80.0000|2101172", "2|-80.0000|-80.0000|2101172"}));
}

TEST_F(PelmarStatementsTest, VendorSearchFillsTheWindowThatAsked)
{
    // The main window's vendor-statement button opens the installation's
    // own statement.
    for (const char* item : {"R19", "AA4", "N129"})
        MF->setMenuItemEnabled(QLatin1String(item), true);
    MF->ToolButtonClick(QStringLiteral("btn5"));
    TVendorStatement2Pelmar* f = VendorStatement2Pelmar;
    ASSERT_NE(f, nullptr);
    // The general vendor statement must stay unopened. Both windows have a global of their own, so
    // this shows that the button picked one of them and did not open both.
    EXPECT_EQ(VendorStatement.data(), nullptr);
    f->N4Click();
    TSearch_vendors* search = Search_vendors;
    ASSERT_NE(search, nullptr);
    // Part of the name is enough for a match: the seeded vendor has another word in front of this
    // one.
    search->E1->setText(QStringLiteral("الواحة"));
    search->search();
    ASSERT_EQ(search->DBG->rowCount(), 1);
    search->DBG->setCurrentRow(0);
    // Enter hands the current row back to the statement that opened the search, filling code,
    // account and name in one go. The row therefore has to be made current first.
    search->DBGKeyEnter();
    EXPECT_EQ(f->CB11->currentText(), QStringLiteral("172"));
    EXPECT_EQ(f->CB33->currentText(), QStringLiteral("2101172"));
    EXPECT_EQ(f->CB22->currentText(), QStringLiteral("فندق الواحة"));
}

// Builds the print without a window, filling in by hand what the window would supply, so the
// figures can be traced: 25 from January is the opening, 100 - 30 = 70 falls due in the period and
// 25 + 70 = 95 is the total.
TEST_F(PelmarStatementsTest, EnglishStatementShowsThePeriodDueAndThePreviousBalance)
{
    exec(QStringLiteral(
        "INSERT INTO agentmove (sn, XDate, amount, xcredit, xdebit, xcurr, Status, agentid, srvcode, Docno, tr) VALUES "
        "(1, '2026-01-05', 25, 25, 0, 'USD', 'NW', 15, 1, 'T0', '7000'), "
        "(2, '2026-02-02', 100, 100, 0, 'USD', 'NW', 15, 1, 'T1', '7001'), "
        "(3, '2026-02-03', -30, 0, 30, 'USD', 'RF', 15, 1, 'T2', '7001')"));
    statements::Request r;
    r.party = QStringLiteral("15");
    r.currency = QStringLiteral("USD");
    r.from = D(1, 2);
    r.to = D(28, 2);
    // The lines above leave Debit and Credit unset and carry their value in amount, so the
    // statement has to be read by signed amounts.
    r.amounts = statements::Amounts::Signed;
    const auto o = statements::stored(MF->context(), statements::customerLedger(), r);
    ASSERT_TRUE(o.saved());
    statements::ShownStatement s;
    // This is a pointer into o, not a copy, so o must stay alive until the document has been
    // rendered and the sheet rows taken.
    s.statement = &o.numbers;
    // Indexes into the statement's own lines: T1 and T2. T0 lies before the period and enters
    // through the opening, so it has no index here.
    s.rows = {0, 1};
    s.party = customer();
    s.currency = QStringLiteral("USD");
    s.from = r.from;
    s.to = r.to;
    s.places = 3;
    // As the window shows a foreign statement: L02 the previous balance.
    s.opening = s.debit = statements::shownAmount(o.numbers.opening, 3);
    s.closing = statements::shownAmount(o.numbers.closing(), 3);
    s.variant = statements::Variant::Pelmar;
    const vrep::Document doc = vrep::render(statements::customerEnglishStatement(MF->context(), s));
    const QString path = desktop.filePath(QStringLiteral("en.pdf"));
    ASSERT_TRUE(doc.writePdf(path));
    const QString text = vtest::withoutSpaces(vtest::pdfText(path));
    // A search by containment, so the expected 70.00 is also found in a figure printed as 70.000.
    EXPECT_TRUE(text.contains(QStringLiteral("CurrentPeriodDue70.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("previousDue25.000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TotalDue:95.000"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ClietStatement")));
    EXPECT_FALSE(text.contains(QStringLiteral("Route")));

    // Its workbook: thirteen columns, no route.
    EXPECT_EQ(statements::customerSheetHeadings(statements::Variant::Pelmar).size(), 13);
    // The headings and the rows come from separate functions, so their widths are checked against
    // the same number. Calling first() relies on the statement having at least one row.
    EXPECT_EQ(statements::customerSheetRows(s).first().size(), 13);
}

// Repairs the three lines, posts a fourth with balance 0 and no mark, and exports. The export has
// to take the fourth line from 50 to 50 + 10 = 60 before printing, otherwise the PDF would carry
// an old figure.
TEST_F(PelmarStatementsTest, PdfFirstBringsTheStoredBalancesUpToDate)
{
    customerLines();
    // The lines repaired and marked; a line posted since is written and
    // marked by the repair the PDF runs first, after the last marked one.
    EXPECT_EQ(statements::repairInstallationBalances(MF->context(), QStringLiteral("15"), QStringLiteral("LYD"),
                                                     statements::View::All, ledger::RepairRun::Incremental),
              3);
    exec(QStringLiteral("INSERT INTO agentmove (sn, XDate, Debit, Credit, xcurr, Status, agentid, srvcode, Docno, "
                        "Balance, adj) VALUES (4, '2026-02-05', 0, 10, 'LYD', 'NW', 15, 1, 'D4', 0, 0)"));
    statements::CustomerStatementPdf r;
    r.party = customer();
    r.currency = QStringLiteral("LYD");
    r.from = D(1, 2);
    r.to = D(28, 2);
    r.variant = statements::Variant::Pelmar;
    const auto o = statements::exportCustomerStatementPdf(MF->context(), r, desktop.path());
    ASSERT_TRUE(o.saved()) << o.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance, adj from agentmove order by sn")),
              (QStringList{"1|100.0000|1", "2|70.0000|1", "3|50.0000|1", "4|60.0000|1"}));
    // On success the outcome's numbers member holds the path of the written PDF.
    const QString text = vtest::withoutSpaces(vtest::pdfText(o.numbers));
    EXPECT_TRUE(text.contains(QStringLiteral("60.000"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("المسار")));

    // What the incremental repair stored is what a full one stores.
    const QStringList incremental = rows(QStringLiteral("select sn, Balance from agentmove order by sn"));
    // The full repair writes over the same rows, which is why the incremental result was read into
    // a list beforehand.
    statements::repairStoredBalances(MF->context(), statements::customerLedger(), 15, statements::View::All);
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance from agentmove order by sn")), incremental);
}

// Sends two reminders, pairs each with the file made for it, and then tries two requests that must
// be refused without leaving a trace.
TEST_F(PelmarStatementsTest, ReminderCarriesItsOwnFileWithTheOperatorsLogin)
{
    customerLines();
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain, QStringLiteral("accounts@agency.ly"), QStringLiteral("s3cret"));
    ASSERT_TRUE(sink.running());
    mailServer(sink.port());
    QStringList texts;
    // The callback holds a reference to texts and runs later, inside settle(), so texts and the
    // receiver have to live until then.
    QObject receiver;
    auto callBack = [&texts](TSender*, const QString& m) { texts << m; };
    const TEmailRec account = OperatorMailRecord(*MF);

    // A saved outcome means that the file is written and the mail handed over; whether the server
    // took it is known after settle().
    const auto first = statements::mailPelmarStatement(MF->context(), account, customer(), QStringLiteral("LYD"),
                                                       statements::View::All, desktop.path(), &receiver, callBack);
    ASSERT_TRUE(first.saved()) << first.message.toStdString();
    // Without this step both files would be made at the same fixed moment, and the test needs two
    // different names to tell the mails apart.
    vclock::setOverride(QDateTime(QDate(2026, 3, 10), QTime(9, 6, 30), QTimeZone::utc()));
    const auto second = statements::mailPelmarStatement(MF->context(), account, customer(), QStringLiteral("LYD"),
                                                        statements::View::All, desktop.path(), &receiver, callBack);
    ASSERT_TRUE(second.saved());
    settle();
    ASSERT_NE(first.numbers, second.numbers);
    // Every line since 2017 is in the statement, with its balance brought up to date.
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance, adj from agentmove order by sn")),
              (QStringList{"1|100.0000|1", "2|70.0000|1", "3|50.0000|1"}));

    const QList<QByteArray> got = sink.messages(2);
    ASSERT_EQ(got.size(), 2);
    // The two mails go out on threads of their own and may reach the
    // server in either order: each is paired with its file by name.
    QStringList attached;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject mail = vtest::parseMail(got[i]);
        EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("تذكير بسداد مديونية"));
        const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
        ASSERT_EQ(parts.size(), 2);
        const QString name = parts[1].toObject()[QStringLiteral("filename")].toString();
        attached << name;
        const QString own = name == QFileInfo(second.numbers).fileName() ? second.numbers : first.numbers;
        EXPECT_EQ(name, QFileInfo(own).fileName());
        // The second part of the mail is the attachment. Its data arrives in base64, so it is
        // decoded before the comparison with the file on disk.
        EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject()[QStringLiteral("data")].toString().toLatin1()),
                  fileBytes(own));
        EXPECT_TRUE(sink.envelope(i).contains(QStringLiteral("to a@b.c"))) << sink.envelope(i).join(' ').toStdString();
    }
    attached.sort();
    QStringList own = {QFileInfo(first.numbers).fileName(), QFileInfo(second.numbers).fileName()};
    own.sort();
    // The loop alone would also pass if both mails carried the same file, since it looks up the
    // file by the name it finds. Comparing the two sorted name lists rules that out.
    EXPECT_EQ(attached, own);
    EXPECT_EQ(rows(QStringLiteral("select agencyid, rtype, status from reminder order by sn")),
              (QStringList{"15|Credit Reminder|OK", "15|Credit Reminder|OK"}));
    EXPECT_TRUE(texts.contains(TSender::MessageSentOK));

    // A USD statement or another view has no PDF: refused with a message,
    // nothing written, sent or recorded.
    exec(QStringLiteral("delete from reminder"));
    // Counted before the refused attempts, in the folder the earlier PDFs went to, so that a file
    // left behind by a refusal shows as a difference.
    const int files = QDir(QFileInfo(first.numbers).path()).entryList(QDir::Files).size();
    for (const auto& [currency, view] : {std::pair{QStringLiteral("USD"), statements::View::All},
                                         std::pair{QStringLiteral("LYD"), statements::View::Settled}}) {
        const auto refused = statements::mailPelmarStatement(MF->context(), account, customer(), currency, view,
                                                             desktop.path(), &receiver, callBack);
        EXPECT_TRUE(refused.refused());
        EXPECT_FALSE(refused.message.isEmpty());
    }
    // Waits once more, so that a mail sent in spite of the refusal would have arrived before the
    // counts are taken.
    settle();
    EXPECT_EQ(sink.received(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from reminder")), 0);
    EXPECT_EQ(QDir(QFileInfo(first.numbers).path()).entryList(QDir::Files).size(), files);
}

// Mails the same previewed statement twice, changing nothing but its view, so the refusal can be
// put down to the view alone.
TEST_F(PelmarStatementsTest, PreviewMailRefusesWhatMakesNoPdf)
{
    customerLines();
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain, QStringLiteral("accounts@agency.ly"), QStringLiteral("s3cret"));
    ASSERT_TRUE(sink.running());
    mailServer(sink.port());
    statements::Request r;
    r.party = QStringLiteral("15");
    r.currency = QStringLiteral("LYD");
    r.from = D(1, 1);
    r.to = D(28, 2);
    const auto o = statements::stored(MF->context(), statements::customerLedger(), r);
    ASSERT_TRUE(o.saved());
    statements::ShownStatement s;
    s.statement = &o.numbers;
    // The period starts on 1 January here, so the three customer lines are lines of the statement
    // and none of them goes into the opening.
    s.rows = {0, 1, 2};
    s.party = customer();
    s.currency = QStringLiteral("LYD");
    s.from = r.from;
    s.to = r.to;
    s.userSign = QStringLiteral("AH");
    QObject receiver;
    auto ignore = [](TSender*, const QString&) {};
    s.view = statements::View::Unsettled;
    const auto refused = statements::mailPreviewedPelmarStatement(MF->context(), OperatorMailRecord(*MF), s,
                                                                  desktop.path(), &receiver, ignore);
    EXPECT_EQ(refused.message, QString::fromUtf8(statements::kOnlyAllLines));
    s.view = statements::View::All;
    const auto sent = statements::mailPreviewedPelmarStatement(MF->context(), OperatorMailRecord(*MF), s,
                                                               desktop.path(), &receiver, ignore);
    ASSERT_TRUE(sent.saved()) << sent.message.toStdString();
    settle();
    ASSERT_EQ(sink.messages(1).size(), 1);
    // One mail in total covers both attempts: the accepted one arrived and the refused one sent
    // nothing.
    EXPECT_EQ(sink.received(), 1);
    const QJsonObject mail = vtest::parseMail(sink.messages(1)[0]);
    // A mail from the preview names the customer in its subject, unlike the reminder, whose
    // subject is a fixed text.
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("كشف حساب جهة - ") + kName);
}

// Posts an unmarked line before each of two prints and checks that the print itself stores its
// balance. The recorder collects both prints, so the report is the second entry.
TEST_F(PelmarStatementsTest, CustomerPrintsRunTheIncrementalRepairFirst)
{
    customerLines();
    TComp_RepPelmar* f = customerForm();
    f->qf1Click();
    exec(QStringLiteral("INSERT INTO agentmove (sn, XDate, Debit, Credit, xcurr, Status, agentid, srvcode, Docno, "
                        "Balance, adj) VALUES (4, '2026-02-05', 0, 10, 'LYD', 'NW', 15, 1, 'D4', 0, 0)"));
    vrep::OutputRecorder printed;
    f->printArabic();
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance, adj from agentmove order by sn")),
              (QStringList{"1|100.0000|1", "2|70.0000|1", "3|50.0000|1", "4|60.0000|1"}));
    const QStringList incremental = rows(QStringLiteral("select sn, Balance from agentmove order by sn"));
    statements::repairStoredBalances(MF->context(), statements::customerLedger(), 15, statements::View::All);
    EXPECT_EQ(rows(QStringLiteral("select sn, Balance from agentmove order by sn")), incremental);
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString arabic = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(arabic.contains(QStringLiteral("60.000"))) << arabic.toStdString();
    // The window was filled before D4 was posted and showed 50 then, so 60 here means that
    // printing refreshed the window as well as the paper.
    EXPECT_EQ(f->L03->text(), QStringLiteral("60.000"));

    // The statement report runs it too, and previews with its mail action.
    exec(QStringLiteral("INSERT INTO agentmove (sn, XDate, Debit, Credit, xcurr, Status, agentid, srvcode, Docno, "
                        "Balance, adj) VALUES (5, '2026-02-06', 5, 0, 'LYD', 'NW', 15, 1, 'D5', 0, 0)"));
    f->BitBtn7->click();
    ASSERT_EQ(printed.outputs().size(), 2);
    // Carries on from the balance the first print stored: 60 - 5 = 55.
    EXPECT_EQ(rows(QStringLiteral("select Balance, adj from agentmove where sn = 5")), QStringList{"55.0000|1"});
    // QFile::copy does not overwrite an existing file, so the one from an earlier run is removed
    // first.
    QFile::remove(QStringLiteral("/tmp/pelmar-statement-report.pdf"));
    QFile::copy(printed.outputs()[1].pdfPath, QStringLiteral("/tmp/pelmar-statement-report.pdf"));
    const QString report = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[1].pdfPath));
    EXPECT_TRUE(report.contains(QStringLiteral("55.000"))) << report.toStdString();

    // The workbook: thirteen columns from the first, headings in row 5.
    f->N4->trigger();
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    EXPECT_EQ(sheet.cell(5, 1).text, QStringLiteral("Sn"));
    EXPECT_EQ(sheet.cell(5, 13).text, QStringLiteral("amount"));
    // An empty fourteenth heading proves that the sheet ends at the thirteenth.
    EXPECT_TRUE(sheet.cell(5, 14).text.isEmpty());
    // The January lines D1 and D2 belong to the opening, so the first line of the sheet is D3.
    EXPECT_EQ(sheet.cell(6, 4).text, QStringLiteral("D3"));
}

TEST_F(PelmarStatementsTest, CustomerWindowMailsItsReminderAndRefusesAForeignOne)
{
    customerLines();
    vtest::SmtpSink sink(vtest::SmtpSink::Mode::Plain, QStringLiteral("accounts@agency.ly"), QStringLiteral("s3cret"));
    ASSERT_TRUE(sink.running());
    mailServer(sink.port());
    TComp_RepPelmar* f = customerForm();
    f->BitBtn4->click();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList());
    ASSERT_EQ(sink.messages(1).size(), 1);
    const QJsonObject mail = vtest::parseMail(sink.messages(1)[0]);
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("تذكير بسداد مديونية"));
    const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 2);
    // FullFileName is the window's record of the PDF it made last; the attachment must match that
    // file byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(parts[1].toObject()[QStringLiteral("data")].toString().toLatin1()),
              fileBytes(f->FullFileName));
    // The reminder covers everything since 2017, and after a successful sending the window is left
    // on that starting date. After a refusal the date stays as it was, as the next test checks.
    EXPECT_EQ(f->DTP1->date(), QDate(2017, 1, 1));
    EXPECT_TRUE(f->mmo1.contains(TSender::MessageSentOK));

    // In dollars: the message, no file, no mail, no reminder row.
    exec(QStringLiteral("delete from reminder"));
    // The first window is closed so that the dollar case starts with an empty FullFileName.
    // Otherwise the check that no file was made would find the earlier path.
    delete f;
    f = customerForm("USD");
    f->BitBtn4->click();
    settle();
    EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(statements::kOnlyLocalCurrency)});
    EXPECT_TRUE(f->FullFileName.isEmpty());
    EXPECT_EQ(sink.received(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from reminder")), 0);
}

// Goes through two points at which a server can refuse, the recipient and the message itself. Each
// must end in one error box with its own wording and a reminder row marked as failed.
TEST_F(PelmarStatementsTest, CustomerWindowTellsAReminderTheServerRefused)
{
    customerLines();
    using vtest::SmtpSink;
    for (const auto refuse : {SmtpSink::Refuse::Recipient, SmtpSink::Refuse::Data}) {
        // The customer lines are shared by both rounds, but the reminder rows are cleared so that
        // each round expects exactly one.
        exec(QStringLiteral("delete from reminder"));
        SmtpSink sink(SmtpSink::Mode::Plain, QStringLiteral("accounts@agency.ly"), QStringLiteral("s3cret"), refuse);
        ASSERT_TRUE(sink.running());
        // Each round has a sink of its own on its own port, so the settings are written again
        // before the window is opened.
        mailServer(sink.port());
        TComp_RepPelmar* f = customerForm();
        const QDate from = f->DTP1->date();
        boxes->clear();
        f->BitBtn4->click();
        settle();
        ASSERT_EQ(boxes->boxes().size(), 1) << boxes->texts().join(" / ").toStdString();
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        EXPECT_TRUE(boxes->boxes()[0].text.contains(refuse == SmtpSink::Refuse::Recipient
                                                        ? QStringLiteral("رفض خادم البريد عنوان المستلم a@b.c")
                                                        : QStringLiteral("رفض خادم البريد الرسالة")))
            << boxes->boxes()[0].text.toStdString();
        EXPECT_EQ(rows(QStringLiteral("select agencyid, status from reminder")), QStringList{"15|Fail"});
        EXPECT_FALSE(f->mmo1.contains(TSender::MessageSentOK));
        EXPECT_EQ(f->DTP1->date(), from);
        EXPECT_EQ(sink.received(), 0);
        // Closes the window so that the next round opens a new one, without the log and dates of
        // this one.
        delete f;
    }
}

TEST_F(PelmarStatementsTest, AReminderRefusedAfterItsWindowClosedIsStillTold)
{
    customerLines();
    using vtest::SmtpSink;
    SmtpSink sink(SmtpSink::Mode::Plain, QStringLiteral("accounts@agency.ly"), QStringLiteral("s3cret"),
                  SmtpSink::Refuse::Data);
    ASSERT_TRUE(sink.running());
    mailServer(sink.port());
    TComp_RepPelmar* f = customerForm();
    boxes->clear();
    // The click returns while the mail is still under way. The result comes in during settle(),
    // when the window that asked for it no longer exists.
    f->BitBtn4->click();
    delete f;  // closed before the server answered
    settle();
    // The failure reaches the clerk through the main window, not a success
    // by silence.
    ASSERT_EQ(boxes->boxes().size(), 1) << boxes->texts().join(" / ").toStdString();
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_TRUE(boxes->boxes()[0].text.contains(QStringLiteral("رفض خادم البريد الرسالة")))
        << boxes->boxes()[0].text.toStdString();
    // The failed row is recorded although the window is gone, so keeping this record must not
    // depend on the form.
    EXPECT_EQ(rows(QStringLiteral("select agencyid, status from reminder")), QStringList{"15|Fail"});
    EXPECT_EQ(sink.received(), 0);
}

TEST_F(PelmarStatementsTest, CustomerWindowEnglishStatementInDollars)
{
    exec(QStringLiteral(
        "INSERT INTO agentmove (sn, XDate, amount, xcredit, xdebit, xcurr, Status, agentid, srvcode, Docno, tr) VALUES "
        "(1, '2026-01-05', 25, 25, 0, 'USD', 'NW', 15, 1, 'T0', '7000'), "
        "(2, '2026-02-02', 100, 100, 0, 'USD', 'NW', 15, 1, 'T1', '7001'), "
        "(3, '2026-02-03', -30, 0, 30, 'USD', 'RF', 15, 1, 'T2', '7001')"));
    TComp_RepPelmar* f = customerForm("USD");
    // In a foreign currency L02 shows the previous balance, here T0's 25 from January, and not a
    // debit total.
    ASSERT_EQ(f->L02->text(), QStringLiteral("25.000"));
    vrep::OutputRecorder printed;
    f->BitBtn6->click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(QStringLiteral("CurrentPeriodDue70.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("previousDue25.000"))) << text.toStdString();

    // The summary by registration number takes the grid's place.
    f->N21->trigger();
    // The same recorder is still collecting, so the summary counts as the second output.
    ASSERT_EQ(printed.outputs().size(), 2);
    EXPECT_EQ(f->DBGrid1->rowCount(), 0);
    // The last audit row belongs to the summary and names the customer, the number and the
    // currency; auditRows() gives each row as one text with its fields joined by bars.
    EXPECT_EQ(auditRows().constLast(), QStringLiteral("كشف حساب|") + kName + QStringLiteral("|15|USD|0"));
}

} // namespace
