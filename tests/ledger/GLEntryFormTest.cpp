// The journal entry form over real databases: lines typed into its boxes
// and added with F8/F9, the totals and their colours, the refusals of a
// line, taking a line back, undo, saving with F12, the load protocol of the
// other forms with modification and deletion, and the printed voucher read
// back from its PDF.
#include "ledger/GLEntry.h"
#include "ledger/GLEntryPrint.h"
#include "ledger/core/JournalEntry.h"
#include "ledger/tvAcc_Chart.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "support/CoreContext.h"
#include "support/MainWindow.h"
#include "support/PdfText.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using vtest::TempDatabase;

namespace {

// Every date in the tests derives from this fixed day, so month-dependent texts such as "1 / 03 /
// 2025" can be spelled out in the expectations.
const QDate Today(2025, 3, 15);

// The database and the main window live for the whole suite because they are costly to share only
// per test; rows, form and message recorder are renewed for each test. Tests drive the form by
// keys or by its handlers, then check both the boxes and the tables behind them.
class GLEntryFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The database comes first, since the main window is built on its name and the seeding
        // statements below connect to it.
        db = new TempDatabase(TempDatabase::Both, QStringLiteral("gle"));
        mw = new vtest::MainWindow(db->name());
        MF->show();
        MF->activateWindow();
        // Five accounts have level 6 and one has level 1. The first test counts on this split: the
        // account list must offer five entries and must not contain account 1.
        exec(QStringLiteral(
            "INSERT INTO acclist (ano, aname, acclevel) VALUES "
            "('111011001', 'خزينة المكتب الرئيسي', 6), ('113011001', 'شركة النخيل للسفر', 6), "
            "('113011002', 'وكالة الواحة للسياحة', 6), ('211011001', 'الخطوط الجوية الليبية', 6), "
            "('411011001', 'عمولة تذاكر دولية', 6), ('1', 'الأصول', 1)"));
        // GenAccNo ties an agency to its ledger account. A line on 113011001 is therefore expected
        // in agentmove under agent 12, and one on 113011002 under agent 13.
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES "
                            "('12', 'شركة النخيل', '113011001'), ('13', 'وكالة الواحة', '113011002')"));
        // The vendor is linked by account 211011001. The expected vendorstatment rows carry that
        // account number in vendorid, not the code 7.
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES ('7', 'الليبية', '211011001')"));
        // No rate row for the local currency itself, none for the dinar of Tunisia.
        exec(QStringLiteral("INSERT INTO currnsz (sn, xcurr, name, decimalplace) VALUES "
                            "(1, 'LYD', 'دينار', 3), (2, 'USD', 'دولار', 2), (3, 'TND', 'دينار تونسي', 3)"));
        // Only the USD to LYD direction is used by the expected sums: 10 USD gives 48.525 LYD.
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.8525), "
                            "('LYD', 'USD', 0.206079)"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي')"));
        // Called after the last seed row, because each test counts on finding these rows again
        // after reset(), with an empty journal whose first number is 1.
        db->keepRows();
    }
    static void TearDownTestSuite()
    {
        // The window goes before the database it was opened on.
        delete mw;
        delete db;
    }

    void SetUp() override
    {
        // Resetting precedes the rest because opening the form already reads the journal for the
        // proposed number and the scratch table for unsaved lines.
        db->reset();
        // The form under test works on scratch tables with the suffix 01, as the first test
        // confirms through SVS and SVSModify. LIKE gives them the columns of the base tables
        // without any rows.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempdetails01 LIKE tempdetails"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempmodidetails01 LIKE tempmodidetails"));
        // The form takes its opening date from ServerDate, so this must be set before open().
        MF->ServerDate = QDateTime(Today, QTime(9, 0));
        // The deletion test turns this on, and setting it here keeps that from leaking into the
        // next test. GenCashAcc and OperatorLevel are not set here, so tests that change them put
        // them back themselves.
        MF->IsVantoroAdmin = false;
        MF->PrnOfficeName = QStringLiteral("شركة السفر والسياحة");
        MF->PrnOfficeFooter = QStringLiteral("طرابلس - شارع الجمهورية");
        // The recorder exists before the form opens, so a message raised while opening is recorded
        // too instead of waiting for a click.
        boxes = std::make_unique<vui::DialogRecorder>();
        open();
    }
    void TearDown() override
    {
        // The pointer is null when the form has already closed itself, as after Esc, and then
        // there is nothing left to delete.
        if (form)
            delete form.data();
        // Carries out deletions that were requested with deleteLater() while the recorder still
        // exists, so that no widget of this test survives into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes.reset();
    }

    void open()
    {
        // The global GLEntry must point at the same form before it is shown, as the application's
        // other code reaches the form through it. The QPointer member does not own the form;
        // TearDown deletes it.
        form = new TGLEntry;
        GLEntry = form;
        form->showEmbedded();
        QApplication::processEvents();
    }

    // Opens a connection of its own for every statement, so seeding and checking do not depend on
    // the form's connection or its state.
    static void exec(const QString& sql)
    {
        vdb::Connection c;
        vtest::configure(c, db->name());
        c.execute(sql);
    }
    // Turns each row into one string with its columns joined by "|", so a whole result compares
    // with a list of literals. A query without rows gives an empty list. Order is that of the
    // query, hence the ORDER BY where several rows are expected.
    static QStringList rows(const QString& sql)
    {
        vdb::Connection c;
        vtest::configure(c, db->name());
        vdb::Query q(c);
        q.setSql(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cols;
            // NULL is written out so that it cannot pass for an empty string. Numbers keep the
            // text of their column, which is why ledger sums are expected with four decimals, as
            // in 599.0410.
            for (int i = 0; i < q.fieldCount(); ++i)
                cols << (q.field(i).isNull() ? QStringLiteral("NULL") : q.field(i).asString());
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

    // One key event per character: QTest::keyClicks cannot send Arabic.
    static void type(QWidget* box, const QString& text)
    {
        // The key code is 0 because a line edit inserts the text carried by the event. The events
        // go straight to the box, so it needs no focus for this.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &release);
        }
    }
    // Clears by selecting and pressing Delete instead of clear(), so the box sees the same key
    // events as from an operator. An empty text just leaves the box empty, which typeLine uses to
    // drop the document and explanation of the line before.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        type(box, text);
    }
    static void enter(QWidget* box) { QTest::keyClick(box, Qt::Key_Return); }
    // Sends the key to the focused widget inside the form, from where an unhandled key travels up
    // to its parents. With the focus elsewhere or nowhere the form itself gets it, so a shortcut
    // never lands in another window.
    void key(Qt::Key k)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && form->isAncestorOf(target) ? target : form.data(), k);
    }

    // A line typed as an operator types it: currency, Enter, amount, Enter,
    // account number, Enter, document, Enter, explanation.
    void typeLine(const QString& currency, const QString& amount, const QString& account,
                  const QString& docno = {}, const QString& text = {})
    {
        // Enter after a box makes the form act on its content: it looks up the rate, works out the
        // local value or finds the account name. The explanation is left without Enter, so the
        // focus is still there when a test presses F8 or F9.
        form->XE7->setFocus();
        form->XE7->setEditText(currency);
        enter(form->XE7);
        retype(form->E2, amount);
        enter(form->E2);
        form->E3->setFocus();
        form->E3->setEditText(account);
        enter(form->E3);
        retype(form->Edit5, docno);
        enter(form->Edit5);
        retype(form->Edit3, text);
    }

    // Compares the exact colour that marks balanced totals; any other shade counts as not green.
    bool green(QLineEdit* box) const { return box->palette().color(QPalette::Base) == QColor(0, 255, 0); }

    // A saved manual entry of March: customer 12 (or `debit`) debit, vendor
    // credit.
    static journal::EntryKey saveEntry(const QString& amount = QStringLiteral("250"),
                                       const QString& debit = QStringLiteral("113011001"))
    {
        vdb::Connection c;
        vtest::configure(c, db->name());
        // The scratch suffix XX keeps these lines apart from the form's own tempdetails01, so an
        // entry can be saved here while the form holds unsaved lines.
        const journal::Scratch s = journal::scratchNames(QStringLiteral("XX"));
        journal::ensureScratchTables(c, s);
        // Starts from an empty scratch table whatever an earlier call left in it, so each entry
        // has exactly the two lines added below.
        c.execute(QStringLiteral("DELETE FROM ") + s.lines);
        const core::Context ctx = vtest::coreContext(c);
        // Both lines get the same amount, which keeps the entry balanced. The debit line is added
        // first, so it is row 0 when the form loads the entry and the vendor line is row 1.
        for (const auto& [side, acc] : {std::pair{journal::Side::Debit, debit},
                                        std::pair{journal::Side::Credit, QStringLiteral("211011001")}}) {
            journal::LineInput l;
            l.side = side;
            l.date = Today;
            l.accno = acc;
            l.xcurr = QStringLiteral("LYD");
            l.rate = money::Rate::one();
            // The parse result is dereferenced without a check, so callers must pass a valid
            // number with at most three decimals.
            l.amount = *money::Amount::parse(amount, 3);
            // At a rate of one the local value equals the amount and needs no conversion.
            l.local = l.amount;
            l.moredesc = QStringLiteral("بيان السطر");
            journal::addLine(ctx, s.lines, l);
        }
        journal::Posting p;
        p.date = Today;
        p.explanation = QStringLiteral("قيد محفوظ");
        // Numbers run within the month, so in a fresh test the first call returns entry 1 and the
        // second entry 2.
        return journal::saveNewEntry(ctx, s.lines, p).numbers.key;
    }

    // The load protocol of the forms that open an entry on a journal line.
    void loadByProtocol(const journal::EntryKey& key, const QDate& xdate = Today)
    {
        // The order matters: modification mode first, then the date, which gives month and year,
        // then the number. Setting text from code does not count as leaving the box, so the exit
        // handler that does the loading is called by hand.
        form->RB2->setChecked(true);
        form->E8->setDate(xdate);
        form->E1->setText(QString::number(key.entityNo));
        form->E1Exit();
    }

    static TempDatabase* db;
    static vtest::MainWindow* mw;
    std::unique_ptr<vui::DialogRecorder> boxes;
    // Turns null by itself when the form is destroyed, which lets a test check that Esc really
    // closed it and lets TearDown skip it.
    QPointer<TGLEntry> form;
};

TempDatabase* GLEntryFormTest::db = nullptr;
vtest::MainWindow* GLEntryFormTest::mw = nullptr;

TEST_F(GLEntryFormTest, OpensWithTodayTheProposedNumberAndItsLists)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("تسجيل قيد"));
    EXPECT_TRUE(form->RB1->isChecked());
    EXPECT_EQ(form->E8->date(), Today);
    EXPECT_EQ(form->E1->text(), QStringLiteral("1"));
    EXPECT_EQ(form->SVS, QStringLiteral("tempdetails01"));
    EXPECT_EQ(form->SVSModify, QStringLiteral("tempmodidetails01"));
    EXPECT_EQ(form->Edit6->count(), 2);
    EXPECT_EQ(form->Edit7->currentText(), QStringLiteral("الفرع الرئيسي"));
    // Only posting accounts are offered.
    EXPECT_EQ(form->E3->count(), 5);
    // findText matches the whole text by default, so the accounts that merely begin with 1 do not
    // count as hits.
    EXPECT_EQ(form->E3->findText(QStringLiteral("1")), -1);
    // The local currency is worth 1 without a rate row of its own; a
    // currency without a rate shows 0.
    ASSERT_EQ(form->XE7->count(), 3);
    EXPECT_EQ(form->XE77->itemText(0), QStringLiteral("1.000000"));
    EXPECT_EQ(form->XE77->itemText(1), QStringLiteral("4.852500"));
    EXPECT_EQ(form->XE77->itemText(2), QStringLiteral("0.000000"));
    EXPECT_EQ(form->Edit8->text(), QStringLiteral("1.000000"));
    // Choosing a currency by index must fetch its rate as well, without Enter or a change of
    // focus.
    form->XE7->setCurrentIndex(1);
    EXPECT_EQ(form->Edit8->text(), QStringLiteral("4.852500"));
    // The lists of account numbers and names run in parallel: index 2 is 113011002 in one and its
    // name in the other.
    form->E3->setCurrentIndex(2);
    EXPECT_EQ(form->E4->currentText(), QStringLiteral("وكالة الواحة للسياحة"));
    EXPECT_TRUE(boxes->boxes().isEmpty());
}

TEST_F(GLEntryFormTest, ThreeLinesTypedInTwoCurrenciesAreSavedWithTheirLedgerAndAuditRows)
{
    typeLine(QStringLiteral("USD"), QStringLiteral("123.45"), QStringLiteral("113011001"), QStringLiteral("INV-1"),
             QStringLiteral("تذاكر"));
    EXPECT_EQ(form->Edit8->text(), QStringLiteral("4.852500"));
    EXPECT_EQ(form->E2->text(), QStringLiteral("123.450"));
    // 123.45 x 4.8525 is 599.041125, which is kept to three decimals as 599.041.
    EXPECT_EQ(form->Edit9->text(), QStringLiteral("599.041"));
    EXPECT_EQ(form->E4->currentText(), QStringLiteral("شركة النخيل للسفر"));
    key(Qt::Key_F8);
    EXPECT_EQ(form->DBGrid1->rowCount(), 1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("599.041"));
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("599.041"));
    // A single line cannot balance, so the totals stay uncoloured.
    EXPECT_FALSE(green(form->Edit1));

    typeLine(QStringLiteral("USD"), QStringLiteral("40"), QStringLiteral("113011002"), QStringLiteral("RC-9"),
             QStringLiteral("سداد"));
    key(Qt::Key_F9);
    // 40 x 4.8525 is 194.100, and 599.041 debit less 194.100 credit leaves 404.941, the amount the
    // third line must bring.
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("404.941"));

    // The local currency's rate is 1 whatever the rate table holds.
    typeLine(QStringLiteral("LYD"), QStringLiteral("404.941"), QStringLiteral("211011001"), QStringLiteral("V-3"),
             QStringLiteral("مستحق المزود"));
    EXPECT_EQ(form->Edit8->text(), QStringLiteral("1.000000"));
    key(Qt::Key_F9);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("599.041"));
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("599.041"));
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("0.000"));
    EXPECT_TRUE(green(form->Edit1));
    EXPECT_TRUE(green(form->Edit2));
    // Once the sides are equal the focus jumps to the entry's common explanation, so the typing
    // that follows needs no click.
    EXPECT_EQ(QApplication::focusWidget(), form->E7);
    ASSERT_EQ(form->DBGrid1->rowCount(), 3);
    EXPECT_EQ(form->DBGrid1->value(0, QStringLiteral("aname")).toString(), QStringLiteral("شركة النخيل للسفر"));
    EXPECT_EQ(form->DBGrid1->value(1, QStringLiteral("xrate")).toString(), QStringLiteral("4.852500"));

    type(form->E7, QStringLiteral("تسوية مارس"));
    key(Qt::Key_F12);
    // Exactly one message for the whole test: neither typing nor adding the three lines may have
    // raised one.
    ASSERT_EQ(boxes->boxes().size(), 1) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);
    EXPECT_TRUE(boxes->boxes()[0].text.startsWith(QStringLiteral("تم تسجيل القيد بنجاح")));
    EXPECT_TRUE(boxes->boxes()[0].text.contains(QStringLiteral("1 / 03 / 2025")));
    EXPECT_EQ(form->GenEntityNo, 1);

    // Each line keeps both values: madeen and daeen hold the local sum, xmadeen and xdaeen the sum
    // in the line's own currency. For the second line that is 194.1000 against 40.0000 on the
    // credit side. The common explanation is repeated in description, the line's own text goes to
    // moredesc.
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, Mon, Yr, xdate, AccNo, madeen, daeen, description, moredesc, "
                                  "docno, costcenter, xcurr, xrate, amount, xmadeen, xdaeen, glxcurr "
                                  "FROM details ORDER BY sn")),
              (QStringList{
                  "1|03|2025|2025-03-15|113011001|599.0410|0.0000|تسوية مارس|تذاكر|INV-1|1|USD|4.852500|123.4500|"
                  "123.4500|0.0000|LYD",
                  "1|03|2025|2025-03-15|113011002|0.0000|194.1000|تسوية مارس|سداد|RC-9|1|USD|4.852500|40.0000|"
                  "0.0000|40.0000|LYD",
                  "1|03|2025|2025-03-15|211011001|0.0000|404.9410|تسوية مارس|مستحق المزود|V-3|1|LYD|1.000000|"
                  "404.9410|0.0000|404.9410|LYD",
              }));
    // Only the two agency lines reach this table. Debit and Credit are in local currency, while
    // amount is in the line's currency and carries the side as its sign: the credit of 40 USD
    // stands as -40.0000.
    EXPECT_EQ(rows(QStringLiteral("SELECT agentid, Docno, Orderno, Debit, Credit, Remarks, OpID, GenCompID, "
                                  "GenOfficeID, Status, paxname, srvcode, xcurr, amount, xrate FROM agentmove "
                                  "ORDER BY sn")),
              (QStringList{"12|1 / 03 / 2025|INV-1|599.0410|0.0000|تسوية مارس|1|35|1|GL|تذاكر|19|USD|123.4500|4.852500",
                           "13|1 / 03 / 2025|RC-9|0.0000|194.1000|تسوية مارس|1|35|1|GL|سداد|19|USD|-40.0000|4.852500"}));
    // The vendor line alone goes here, and its credit amount stays positive, unlike in agentmove.
    EXPECT_EQ(rows(QStringLiteral("SELECT vendorid, Agentid, srvstype, Docno, status, Debit, Credit, Description, "
                                  "xcurr, xrate, amount, officeid, compromise FROM vendorstatment")),
              QStringList{"211011001|0|19|1 / 03 / 2025|GL|0.0000|404.9410|تسوية مارس|LYD|1.000000|404.9410|1|0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2, usn FROM traceop")),
              QStringList{"Insert MJ|1 / 03 / 2025|تسوية مارس||0"});

    // The form is ready for the next entry.
    EXPECT_EQ(form->E1->text(), QStringLiteral("2"));
    // A saved entry must leave no line behind, neither in the grid nor in the scratch table
    // checked last; otherwise it would be posted again with the next entry.
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0.000"));
    EXPECT_TRUE(form->E7->text().isEmpty());
    EXPECT_FALSE(green(form->Edit1));
    EXPECT_EQ(form->XE7->currentText(), QStringLiteral("LYD"));
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM tempdetails01")).isEmpty());
}

TEST_F(GLEntryFormTest, ALineIsAddedWithAmountTimesRateEvenWhenF8ComesBeforeLeavingTheAmount)
{
    form->XE7->setCurrentIndex(1);  // USD
    form->E3->setCurrentIndex(0);
    retype(form->E2, QStringLiteral("10"));
    // Edit9 still holds the value of no line at all.
    form->Edit9->setText(QStringLiteral("0.000"));
    // The amount box still has the focus, so nothing has recalculated the local value. Were the
    // 0.000 taken as it stands, the line would be refused; instead 10 x 4.8525 gives 48.525.
    key(Qt::Key_F8);
    EXPECT_TRUE(boxes->boxes().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT madeen, amount, xrate FROM tempdetails01")),
              QStringList{"48.5250|10.0000|4.852500"});
}

TEST_F(GLEntryFormTest, WrongLinesAreRefusedAndAddNothing)
{
    struct Case {
        const char* name;
        QString currency, amount, account;
        QString message;
    };
    // The first four cases share this message because in each the local value comes to zero or
    // cannot be formed: 0.0001 USD is 0.00048525 LYD, less than half a thousandth, and 50 TND at a
    // missing rate counts as 50 x 0.
    const QString wrongValue = QStringLiteral("يجب تحديد القيمة بصورة صحيحة");
    const Case cases[] = {
        {"no amount", QStringLiteral("LYD"), QString(), QStringLiteral("111011001"), wrongValue},
        {"zero amount", QStringLiteral("LYD"), QStringLiteral("0"), QStringLiteral("111011001"), wrongValue},
        {"too small for a thousandth", QStringLiteral("USD"), QStringLiteral("0.0001"), QStringLiteral("111011001"),
         wrongValue},
        {"currency without a rate", QStringLiteral("TND"), QStringLiteral("50"), QStringLiteral("111011001"),
         wrongValue},
        {"no account", QStringLiteral("LYD"), QStringLiteral("50"), QString(), QStringLiteral("يجب تحديد الحساب")},
    };
    // All cases run on the same form. typeLine overwrites every box, so nothing of the previous
    // case remains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        typeLine(c.currency, c.amount, c.account);
        key(Qt::Key_F8);
        // The list was cleared before typing, so this also shows that an empty or zero amount is
        // accepted silently while typing and refused only by F8.
        ASSERT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM tempdetails01")).isEmpty());
    }

    // Unknown codes are refused when the box is left and empty the box.
    boxes->clear();
    form->XE7->setFocus();
    form->XE7->setEditText(QStringLiteral("XYZ"));
    enter(form->XE7);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذه العملة غير موجودة")});
    EXPECT_TRUE(form->XE7->currentText().isEmpty());
    // The rate goes with the currency, so the previous currency's rate cannot stay beside an empty
    // code.
    EXPECT_TRUE(form->Edit8->text().isEmpty());
    boxes->clear();
    form->E3->setFocus();
    form->E3->setEditText(QStringLiteral("999"));
    enter(form->E3);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("هذا الاسم غير موجود")});
    EXPECT_TRUE(form->E3->currentText().isEmpty());
    EXPECT_TRUE(form->E4->currentText().isEmpty());
}

TEST_F(GLEntryFormTest, UnbalancedOrEmptyEntriesAreNotSavedAndChangeNothing)
{
    // With no line at all both totals are zero and therefore equal, so the empty entry needs a
    // refusal of its own, apart from the balance check.
    key(Qt::Key_F12);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لم يتم تسجيل اي بيانات ")});
    boxes->clear();
    typeLine(QStringLiteral("LYD"), QStringLiteral("100"), QStringLiteral("111011001"));
    key(Qt::Key_F8);
    typeLine(QStringLiteral("LYD"), QStringLiteral("99.999"), QStringLiteral("411011001"));
    key(Qt::Key_F9);
    // 100 less 99.999 is 0.001, the smallest difference the form can show, and it is enough to
    // block the save.
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("0.001"));
    EXPECT_FALSE(green(form->Edit1));
    key(Qt::Key_F12);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("الجانب الدائن لا يساوي الجانب المدين")});
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM details")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM traceop")).isEmpty());
    // The refused lines stay in the scratch table, so the operator can correct the entry instead
    // of typing it again.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM tempdetails01")), QStringList{"2"});
}

TEST_F(GLEntryFormTest, TakingALineBackFillsTheBoxesAndDeletesItOnYes)
{
    typeLine(QStringLiteral("USD"), QStringLiteral("20"), QStringLiteral("113011002"), QStringLiteral("D-5"),
             QStringLiteral("بيان"));
    key(Qt::Key_F8);
    typeLine(QStringLiteral("LYD"), QStringLiteral("97.05"), QStringLiteral("411011001"));
    key(Qt::Key_F9);
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    // The question names the line by its sn in the scratch table, so the value is read here
    // instead of being assumed.
    const QString sn = form->DBGrid1->value(0, QStringLiteral("sn")).toString();

    // No comes before Yes, since the line must still exist for the second round. The expectations
    // on the boxes are the same in both: they are filled whatever the answer, and only the row
    // count depends on it.
    for (const int answer : {int(vui::mrNo), int(vui::mrYes)}) {
        boxes->clear();
        boxes->answer(answer);
        // Taking a line back works on the grid's current row, so it has to be selected before the
        // handler is called.
        form->DBGrid1->setCurrentRow(0);
        form->DBGrid1DblClick();
        ASSERT_EQ(boxes->boxes().size(), 1);
        EXPECT_EQ(boxes->boxes()[0].text, QStringLiteral("هل ترغب في حذف الحساب رقم ") + sn + QStringLiteral(" من القيد"));
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        EXPECT_EQ(form->E2->text(), QStringLiteral("20.000"));
        EXPECT_EQ(form->Edit9->text(), QStringLiteral("97.050"));
        EXPECT_EQ(form->E3->currentText(), QStringLiteral("113011002"));
        EXPECT_EQ(form->E4->currentText(), QStringLiteral("وكالة الواحة للسياحة"));
        EXPECT_EQ(form->Edit5->text(), QStringLiteral("D-5"));
        EXPECT_EQ(form->Edit3->text(), QStringLiteral("بيان"));
        EXPECT_EQ(form->XE7->currentText(), QStringLiteral("USD"));
        EXPECT_EQ(form->Edit8->text(), QStringLiteral("4.852500"));
        EXPECT_EQ(form->DBGrid1->rowCount(), answer == vui::mrYes ? 1 : 2);
    }
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0.000"));
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("97.050"));
    // The difference is debit less credit and keeps its sign: with the USD debit gone only the
    // credit of 97.050 remains.
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("-97.050"));
}

TEST_F(GLEntryFormTest, UnsavedLinesOutliveTheFormAndUndoEmptiesThem)
{
    typeLine(QStringLiteral("LYD"), QStringLiteral("15"), QStringLiteral("111011001"));
    key(Qt::Key_F8);
    // Esc closes this form; the main window's own Esc (end of the program)
    // does not run.
    key(Qt::Key_Escape);
    // Closing only schedules the destruction of the form. It has to be carried out here for the
    // null check to hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(boxes->boxes().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    open();
    // The new form finds the line in tempdetails01, which is where unsaved lines live, not in the
    // form object.
    EXPECT_EQ(form->DBGrid1->rowCount(), 1);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("15.000"));

    // A wrong number and another currency are set on purpose, to show that undo restores the
    // proposed number, LYD and its rate besides deleting the lines.
    form->E1->setText(QStringLiteral("9"));
    form->XE7->setCurrentIndex(1);
    form->BitBtn3Click();
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0.000"));
    EXPECT_EQ(form->Edit4->text(), QStringLiteral("0.000"));
    EXPECT_EQ(form->E1->text(), QStringLiteral("1"));
    EXPECT_EQ(form->XE7->currentText(), QStringLiteral("LYD"));
    EXPECT_EQ(form->Edit8->text(), QStringLiteral("1.000000"));
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM tempdetails01")).isEmpty());
}

TEST_F(GLEntryFormTest, F4PicksAnAccountFromTheChartIntoTheAccountBoxes)
{
    bool picked = false;
    // F4 opens the chart and key() does not return until it is closed, so the choice has to be
    // queued beforehand; it then runs inside the chart's own event loop. Capturing by reference
    // works because key() returns only after the lambda has run.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(tvAcc_Chart);
        EXPECT_EQ(tvAcc_Chart->CallerID, 10);
        tvAcc_Chart->SelectNode(tvAcc_Chart->nodeOf(QStringLiteral("113011002")));
        tvAcc_Chart->btn3Click();
        picked = true;
    });
    // The focus is in the amount box, not in an account box, so the picked account must find its
    // way without depending on the focus.
    form->E2->setFocus();
    key(Qt::Key_F4);
    // A failed ASSERT inside the lambda leaves only the lambda. This flag shows that it ran to its
    // end.
    EXPECT_TRUE(picked);
    EXPECT_EQ(form->E3->currentIndex(), form->E3->findText(QStringLiteral("113011002")));
    EXPECT_EQ(form->E4->currentText(), QStringLiteral("وكالة الواحة للسياحة"));
}

TEST_F(GLEntryFormTest, F2SwitchesTheModeAndTheCaptionOfTheSaveButton)
{
    key(Qt::Key_F2);
    EXPECT_TRUE(form->RB2->isChecked());
    EXPECT_EQ(form->B1->text(), QStringLiteral("تعديل"));
    key(Qt::Key_F2);
    EXPECT_TRUE(form->RB1->isChecked());
    EXPECT_EQ(form->B1->text(), QStringLiteral("حفظ"));
}

TEST_F(GLEntryFormTest, AnEntryLoadedByTheProtocolIsModifiedAndDeleted)
{
    const journal::EntryKey first = saveEntry();
    // The second entry makes entry 1 no longer the last of its month, which decides the number it
    // gets when it is modified.
    saveEntry(QStringLiteral("30"));
    // Those saves wrote their own audit rows; only the form's rows count here.
    exec(QStringLiteral("DELETE FROM traceop"));
    loadByProtocol(first);
    EXPECT_EQ(form->B1->text(), QStringLiteral("تعديل"));
    ASSERT_EQ(form->DBGrid1->rowCount(), 2);
    EXPECT_EQ(form->E7->text(), QStringLiteral("قيد محفوظ"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("250.000"));
    EXPECT_TRUE(green(form->Edit1));
    // These three keep the key of the entry as it was loaded: number, two-digit month and year.
    EXPECT_EQ(form->MohSajEntityNo, QStringLiteral("1"));
    EXPECT_EQ(form->MohSaj1, QStringLiteral("03"));
    EXPECT_EQ(form->MohSaj2, QStringLiteral("2025"));

    // Replace the vendor line by a revenue line of the same value.
    boxes->answer(vui::mrYes);
    // Row 1 is the vendor credit, because saveEntry adds the debit line first.
    form->DBGrid1->setCurrentRow(1);
    form->DBGrid1DblClick();
    typeLine(QStringLiteral("LYD"), QStringLiteral("250"), QStringLiteral("411011001"));
    key(Qt::Key_F9);
    retype(form->E7, QStringLiteral("قيد معدل"));
    // Drops the deletion question of the line taken back, so only the messages of the save are
    // compared.
    boxes->clear();
    key(Qt::Key_F12);
    // Entry 1 was not the last of its month: it moves to the month's next
    // number, and the operator is told which.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تعديل القيد بنجاح") + QLatin1Char('\n') +
                                          QStringLiteral("رقم القيد ") + QChar(0x2066) +
                                          QStringLiteral("3 / 03 / 2025") + QChar(0x2069)});
    // Entry 1 has disappeared entirely, its lines now stand under 3, and entry 2 is untouched.
    EXPECT_EQ(rows(QStringLiteral("SELECT EntityNo, AccNo, madeen, daeen, description, glxcurr FROM details "
                                  "ORDER BY EntityNo, sn")),
              (QStringList{"2|113011001|30.0000|0.0000|قيد محفوظ|LYD", "2|211011001|0.0000|30.0000|قيد محفوظ|LYD",
                           "3|113011001|250.0000|0.0000|قيد معدل|LYD", "3|411011001|0.0000|250.0000|قيد معدل|LYD"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno, Debit, Remarks FROM agentmove ORDER BY Docno")),
              (QStringList{"2 / 03 / 2025|30.0000|قيد محفوظ", "3 / 03 / 2025|250.0000|قيد معدل"}));
    // The replaced vendor line takes its statement row with it. The new revenue account belongs to
    // no vendor, so only entry 2 is left.
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno FROM vendorstatment")), QStringList{"2 / 03 / 2025"});
    // The audit row names the number the entry had before the change, 1, not the new number 3.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details, more1, more2 FROM traceop")),
              QStringList{"Modify MJ|1 / 03 / 2025||"});
    exec(QStringLiteral("DELETE FROM traceop"));
    EXPECT_TRUE(form->E1->text().isEmpty());
    EXPECT_TRUE(form->E7->text().isEmpty());
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);

    // Only an administrator deletes, after saying yes.
    form->E8->setDate(Today);
    form->E1->setText(QStringLiteral("2"));
    form->E1Exit();
    boxes->clear();
    // Without the administrator flag nothing happens at all, not even a question. The same click
    // is repeated with the flag set, answered first No, then Yes.
    form->btn1Click();
    EXPECT_TRUE(boxes->boxes().isEmpty());
    MF->IsVantoroAdmin = true;
    boxes->answer(vui::mrNo);
    form->btn1Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details WHERE EntityNo = 2")), QStringList{"2"});
    boxes->clear();
    boxes->answer(vui::mrYes);
    form->btn1Click();
    EXPECT_EQ(boxes->texts(),
              (QStringList{QStringLiteral("هل ترغب فعلاً في حذف هذا القيد"), QStringLiteral("تمت عملية الحذف بنجاح")}));
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Warning);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo FROM details")), QStringList{"3"});
    // Deleting entry 2 also removes its agency row, and below its vendor row, so no statement
    // refers to a missing entry.
    EXPECT_EQ(rows(QStringLiteral("SELECT Docno FROM agentmove")), QStringList{"3 / 03 / 2025"});
    // The delete leaves its audit row like the save and the modification.
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, details FROM traceop")),
              QStringList{"Delete MJ|2 / 03 / 2025"});
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM vendorstatment")).isEmpty());
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);

    // A number without lines loads an empty list.
    form->E1->setText(QStringLiteral("5"));
    form->E1Exit();
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    EXPECT_TRUE(form->E7->text().isEmpty());
}

// A clerk below level 3 who may not see the office box loads an entry that
// receives into it: he is told so, and the form shows none of its lines or
// totals and holds nothing to save over it. The entry beside it loads.
TEST_F(GLEntryFormTest, AClerkLoadsNoEntryOnABoxHeMayNotSee)
{
    // Debits account 111011001, the office box, so this is the entry the clerk may not load.
    const journal::EntryKey onBox = saveEntry(QStringLiteral("40"), QStringLiteral("111011001"));
    const journal::EntryKey other = saveEntry(QStringLiteral("30"));
    exec(QStringLiteral("DELETE FROM traceop"));
    // Operator 0002 holds full rights on the same box, so the refusal shows that only the rights
    // of 0001, the current operator, are consulted.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111011001', 0, 1, 1), ('0002', '111011001', 1, 1, 1)"));
    const QString cash = MF->GenCashAcc;
    const int level = MF->OperatorLevel;
    // Account 111011001 lies under 111, which makes it a cash box for the rights check.
    MF->GenCashAcc = QStringLiteral("111");
    MF->OperatorLevel = 2;
    const QStringList journal = rows(QStringLiteral("SELECT * FROM details ORDER BY sn"));

    // The permitted entry is loaded first, so the form holds real lines when the refusal comes,
    // and the checks after it prove that they were cleared.
    loadByProtocol(other);
    EXPECT_EQ(form->DBGrid1->rowCount(), 2);
    EXPECT_TRUE(boxes->boxes().isEmpty());

    loadByProtocol(onBox);
    EXPECT_EQ(boxes->texts(), QStringList{journal::unseenBoxMessage()});
    EXPECT_EQ(form->DBGrid1->rowCount(), 0);
    EXPECT_TRUE(form->E1->text().isEmpty());
    EXPECT_TRUE(form->E7->text().isEmpty());
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("0.000"));
    // Saved now, the form has no entry to write over.
    boxes->clear();
    form->B1Click();
    EXPECT_EQ(boxes->texts().size(), 1);
    // Compares every column of the journal with the copy taken before, so even a rewrite under the
    // same number would show.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM details ORDER BY sn")), journal);
    EXPECT_TRUE(rows(QStringLiteral("SELECT sn FROM traceop")).isEmpty());

    // From level 3 he sees every box.
    MF->OperatorLevel = 3;
    boxes->clear();
    loadByProtocol(onBox);
    EXPECT_TRUE(boxes->boxes().isEmpty());
    EXPECT_EQ(form->DBGrid1->rowCount(), 2);
    // SetUp leaves these two alone, so later tests rely on their being restored here.
    MF->GenCashAcc = cash;
    MF->OperatorLevel = level;
}

// The account lists offer a box only to one who may receive into it or pay
// out of it, as the save asks; another operator's rights are not his.
TEST_F(GLEntryFormTest, TheAccountListsOfferOnlyTheBoxesTheOperatorMayMove)
{
    const QString cash = MF->GenCashAcc;
    MF->GenCashAcc = QStringLiteral("111");
    // The viewing right stays 1 in all three rounds, so the first one shows that seeing a box is
    // not enough to be offered it.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111011001', 1, 0, 0), ('0002', '111011001', 1, 1, 1)"));
    for (const auto& [rights, offered] : {std::pair{"xreceipt = 0, xpaidout = 0", false},
                                          std::pair{"xreceipt = 0, xpaidout = 1", true},
                                          std::pair{"xreceipt = 1, xpaidout = 0", true}}) {
        SCOPED_TRACE(rights);
        exec(QStringLiteral("UPDATE casarights SET %1 WHERE userid = '0001'").arg(QLatin1String(rights)));
        // The form is built anew in each round so that its lists are filled under the rights just
        // written.
        delete form.data();
        open();
        EXPECT_EQ(form->E3->findText(QStringLiteral("111011001")) >= 0, offered);
        EXPECT_EQ(form->E4->findText(QStringLiteral("خزينة المكتب الرئيسي")) >= 0, offered);
        // An account that is no box must be offered in every round, whatever the box rights say.
        EXPECT_GE(form->E3->findText(QStringLiteral("411011001")), 0);
        // Leaving a box out must remove it from both lists. If only one were filtered, all later
        // indexes would pair a number with another account's name, so each pair is compared.
        ASSERT_EQ(form->E3->count(), form->E4->count());
        for (int i = 0; i < form->E3->count(); ++i)
            EXPECT_EQ(GetAccountName(form->E3->itemText(i)), form->E4->itemText(i)) << i;
    }
    MF->GenCashAcc = cash;
}

TEST_F(GLEntryFormTest, TheVoucherOfALoadedEntryShowsItsNumberDateAccountsAndTotals)
{
    const journal::EntryKey key = saveEntry(QStringLiteral("1250.5"));
    loadByProtocol(key);
    // Must exist before the print button is pressed: it catches the output and gives the path of
    // the PDF to read back.
    vrep::OutputRecorder printed;
    form->B2Click();
    EXPECT_TRUE(boxes->boxes().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Print);
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    // Text read back from a PDF may have its spaces in other places, so phrases made of several
    // parts are compared without any.
    const QString flat = vtest::withoutSpaces(text);
    EXPECT_TRUE(flat.contains(QStringLiteral("قيديوميةرقم01/03"))) << text.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("تاريخالقيد15/03/2025"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("شركة السفر والسياحة")));
    EXPECT_TRUE(text.contains(QStringLiteral("شركة النخيل للسفر")));
    EXPECT_TRUE(text.contains(QStringLiteral("الخطوط الجوية الليبية")));
    EXPECT_TRUE(text.contains(QStringLiteral("بيان السطر")));
    EXPECT_TRUE(text.contains(QStringLiteral("113011001")));
    // Totals have a thousands separator and lines have none, so the two searches cannot match each
    // other's text. Two hits each stand for the debit and the credit side.
    EXPECT_EQ(text.count(QStringLiteral("1,250.500")), 2) << "the two totals";
    EXPECT_EQ(text.count(QStringLiteral("1250.500")), 2) << "the two lines";
    EXPECT_TRUE(text.contains(QStringLiteral("قيد محفوظ")));
    EXPECT_TRUE(flat.contains(vtest::withoutSpaces(MF->PrnOfficeFooter))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("مراجع")));
    // Printing a loaded entry changes nothing.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM details")), QStringList{"2"});
}

TEST_F(GLEntryFormTest, PrintingANewEntrySavesItFirstAndPrintsTheNumberItGot)
{
    typeLine(QStringLiteral("LYD"), QStringLiteral("75"), QStringLiteral("111011001"), QString(),
             QStringLiteral("ايراد نقدي"));
    key(Qt::Key_F8);
    typeLine(QStringLiteral("LYD"), QStringLiteral("75"), QStringLiteral("411011001"));
    key(Qt::Key_F9);
    // The form proposes 1 while the journal is empty. The entry saved next takes that number, so
    // this one must receive 2 at saving.
    ASSERT_EQ(form->E1->text(), QStringLiteral("1"));
    // Another workstation saves an entry of the month meanwhile.
    saveEntry();

    vrep::OutputRecorder printed;
    form->B2Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT EntityNo FROM details WHERE AccNo = '411011001'")),
              QStringList{"2"});
    // The voucher has to show 02/03, the number given by the save, and not the 1 the form was
    // showing when printing was asked for.
    const QString flat = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(flat.contains(QStringLiteral("قيديوميةرقم02/03"))) << flat.toStdString();
    EXPECT_TRUE(flat.contains(QStringLiteral("ايرادنقدي")));
    EXPECT_TRUE(boxes->texts().value(0).startsWith(QStringLiteral("تم تسجيل القيد بنجاح")));

    // Refusals print and save nothing.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    // The case without a number has no lines either, yet expects the message about the number, so
    // that check comes first.
    const Case cases[] = {
        {"no number", [this] { form->E1->clear(); }, QStringLiteral("يجب تحديد رقم القيد")},
        {"no line", [] {}, QStringLiteral("لم يتم تسجيل اي بيانات بالقيد")},
        {"unbalanced",
         [this] {
             typeLine(QStringLiteral("LYD"), QStringLiteral("10"), QStringLiteral("111011001"));
             key(Qt::Key_F8);
         },
         QStringLiteral("لا يمكن طباعة قيد غير متساوي الطرفين")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undo empties the scratch table and proposes a number again, so each case lacks only what
        // its own preparation takes away.
        form->BitBtn3Click();
        c.prepare();
        // Cleared after the preparation, so only messages and output of the print button itself
        // are compared.
        boxes->clear();
        printed.clear();
        form->B2Click();
        EXPECT_EQ(boxes->texts(), QStringList{c.message});
        EXPECT_TRUE(printed.outputs().isEmpty());
    }
    // The two entries are the one from the other workstation and the one saved by printing; the
    // refused prints added none.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(DISTINCT EntityNo) FROM details")), QStringList{"2"});
}

TEST(GLEntryPrint, EntryLabelHasTwoDigitsAndTheMonth)
{
    // The day plays no part in the label. A short number is padded to two digits, 5 to 05, while a
    // longer one such as 123 is kept whole.
    EXPECT_EQ(glprint::entryLabel(5, QDate(2025, 3, 1)), QStringLiteral("05 / 03"));
    EXPECT_EQ(glprint::entryLabel(123, QDate(2025, 11, 30)), QStringLiteral("123 / 11"));
}

} // namespace
