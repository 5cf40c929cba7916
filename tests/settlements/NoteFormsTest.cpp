// The note forms over real databases: a credit note typed and saved with
// its two-copy print, a note whose print fails kept saved and printed
// later, the debit-note modification opened on a statement line's note and
// cancelled, a cash-box note refused by the credit-note modification, and
// the register with its filters, count and print.
#include "settlements/CreditNote.h"
#include "settlements/DebitNote.h"
#include "settlements/ModifyCreditNote.h"
#include "settlements/ModifyDebitNote.h"
#include "settlements/crdebtlist.h"

#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace settlements;

namespace {

// Drives the note forms against a seeded database. Each test fills boxes and mostly calls the
// forms' handlers directly, then checks up to three traces: the message boxes gathered in boxes,
// the prints caught by an OutputRecorder, and the rows in agentmove, crdbtlist and traceop. The
// issue forms create a note, the change forms load it by number to modify, cancel or reprint it,
// and the register lists what is stored. A recorder has to be alive while a handler prints;
// without one the print fails and the note stays unprinted.
class NoteFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("ntf"));
        // Emptied first so that these two currencies are the whole list. Their decimalplace
        // decides how amounts are written in the tests: 75.5 in LYD shows as 75.500, 1250 in USD
        // as 1250.00.
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة الواحة', '1201015')"));
        // Customer 15 and vendor 7 each carry a ledger account that also has to stand in acclist
        // below; the tests find the parties by these codes and expect these names.
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (7, 'الافريقية', '2101007')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('1201015', 'شركة الواحة', 6), "
                            "('2101007', 'الافريقية', 6), ('110101', 'الخزينة الرئيسية', 6)"));
        // A note in dollars goes to the local columns at the dollar's rate.
        exec(QStringLiteral("INSERT INTO exchangecurr (fcurr, tcurr, xrate) VALUES ('USD', 'LYD', 4.85)"));
        // Comes after the last seed insert: the tests call db->reset() and still find these rows,
        // while notes saved by one test are gone for the next. A seed row added later belongs
        // above this line.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // Names the five forms the tests open through their globals. A test that opens another
        // form needs it added here, or has to delete it itself.
        deleteForms(CreditNote, DebitNote, ModifyCreditNote, ModifyDebitNote, crdebtlist);
        FormTest::TearDown();
    }

    // Customer 15 chosen on an issue form, the amount and statement typed.
    static void fill(NoteIssueForm* f, const QString& amount, const QString& statement)
    {
        // The text alone does not choose the party, so the index is set as well. findText gives -1
        // for a code that is not listed, which selects nothing.
        f->EE1->setCurrentText(QStringLiteral("15"));
        f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("15")));
        f->EE4->setText(amount);
        // Setting text from code moves no focus, so the exit handler is called by hand. It
        // rewrites the amount at the currency's places, 60 becoming 60.000 in LYD.
        f->EE4Exit();
        f->EE5->setEditText(statement);
    }
};

TEST_F(NoteFormsTest, ACreditNoteTypedAndSavedIsPostedPrintedTwiceOnOnePageAndTheFormReadyForTheNext)
{
    vrep::OutputRecorder printed;
    TCreditNote* f = open(CreditNote);
    EXPECT_EQ(f->L1->text(), "000001");
    EXPECT_EQ(f->XE7->currentText(), "LYD");
    fill(f, QStringLiteral("75.5"), QStringLiteral("فرق سعر"));
    EXPECT_EQ(f->EE2->currentText(), "شركة الواحة");
    EXPECT_EQ(f->EE4->text(), "75.500");
    EXPECT_FALSE(f->Edit1->text().isEmpty());
    f->grab().save(QStringLiteral("/tmp/credit-note.png"));
    f->B1Click();
    // A credit note fills the Credit column and carries a negative amount: 75.5 typed gives
    // 75.5000 and -75.5000. Docno is the number the form showed before the save.
    EXPECT_EQ(rows("SELECT srvcode, Docno, Credit, amount FROM agentmove"), QStringList{"14|000001|75.5000|-75.5000"});
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].pageCount, 1);
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("تمت عملية تسجيل اشعار دائن  بنجاح")));
    // One click leaves two audit rows, the save first and then the print, both under the note's
    // number.
    EXPECT_EQ(rows("SELECT Operation, details FROM traceop ORDER BY sn"),
              (QStringList{"اشعار دائن|000001", "طباعة اشعار دائن|000001"}));
    // Ready for the next: the next number, the party and amount empty.
    EXPECT_EQ(f->L1->text(), "000002");
    EXPECT_TRUE(f->EE1->currentText().isEmpty());
    EXPECT_TRUE(f->EE4->text().isEmpty());
    EXPECT_EQ(f->XE7->currentText(), "LYD");
}

TEST_F(NoteFormsTest, ADebitNoteThatFailsToPrintStaysSavedAndItsPrintButtonPrintsItLater)
{
    TDebitNote* f = open(DebitNote);
    // RB3 is the cash-box choice, which the credit note offers and the debit note does not.
    EXPECT_FALSE(f->RB3->isVisible());
    EXPECT_EQ(f->EE4->text(), "0");
    // A currency typed in small letters is taken, at its own places.
    f->XE7->setEditText(QStringLiteral("usd"));
    // Leaving the currency box puts the code in capitals, takes that currency's places into
    // CasaDecimalp and rewrites the amount, so 0 becomes 0.00. No box may appear for the small
    // letters.
    f->XE7Exit();
    EXPECT_EQ(f->XE7->currentText(), "USD");
    EXPECT_EQ(f->CasaDecimalp, 2);
    EXPECT_EQ(f->EE4->text(), "0.00");
    EXPECT_TRUE(boxes->texts().isEmpty());
    f->XE7->setEditText(QStringLiteral("LYD"));
    f->XE7Exit();
    fill(f, QStringLiteral("60"), QStringLiteral("فرق عمولة"));
    f->B1Click();  // no printer on this workstation
    // The note and its number row both stand although the print failed: a failed print does not
    // undo the save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM crdbtlist WHERE xtype = 'Debit'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM debitnotesn"), 1);
    ASSERT_TRUE(f->unprinted().has_value());
    // isHidden() reads the button's own flag, whereas isVisible() would also depend on its parents
    // being shown.
    EXPECT_FALSE(f->B3->isHidden());
    // Created only now, so that the save above ran with nothing to print to and this second
    // attempt succeeds.
    vrep::OutputRecorder printed;
    f->B3Click();
    EXPECT_EQ(printed.outputs().size(), 1);
    EXPECT_FALSE(f->unprinted().has_value());
    // A single print row after two attempts: the failed one left no audit row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM traceop WHERE Operation = 'طباعة اشعار مدين' AND details = '000001'"), 1);
}

TEST_F(NoteFormsTest, AStatementLineOpensTheDebitNoteWhichIsCancelledAndThenOnlyPrinted)
{
    TDebitNote* issue = open(DebitNote);
    {
        // Kept in its own block so the print made by the save is not counted by the recorder used
        // for the reprint further down.
        vrep::OutputRecorder printed;
        fill(issue, QStringLiteral("60"), QStringLiteral("فرق عمولة"));
        issue->B1Click();
    }
    // What the customer statement calls with the line's document number.
    TModifyDebitNote* f = openDebitNote(QStringLiteral("000001"), QStringLiteral("LYD"), 3);
    ASSERT_TRUE(f->loaded().has_value()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f->RB1->isChecked());
    EXPECT_EQ(f->EE1->currentText(), "15");
    EXPECT_EQ(f->EE2->currentText(), "شركة الواحة");
    // The note is stored as 60 and shown at the 3 places passed to openDebitNote.
    EXPECT_EQ(f->EE4->text(), "60.000");
    f->grab().save(QStringLiteral("/tmp/modify-debit-note.png"));

    // The answer is set before the click because the question is asked, and answered, while
    // B2Click is still running.
    boxes->answer(vui::mrYes);
    f->B2Click();
    // Cancelling deletes nothing: the statement line and the note both stay with their amounts at
    // zero, and the note is marked cancelled.
    EXPECT_EQ(rows("SELECT Debit, amount FROM agentmove"), QStringList{"0.0000|0.0000"});
    EXPECT_EQ(rows("SELECT amount, cancelled FROM crdbtlist"), QStringList{"0.0000|1"});

    // Loaded again it is shown and printed, with the modify and cancel
    // buttons off.
    f->L1->setText(QStringLiteral("000001"));
    f->L1Exit();
    ASSERT_TRUE(f->loaded().has_value());
    EXPECT_TRUE(f->loaded()->cancelled);
    EXPECT_FALSE(f->sBitBtn1->isEnabled());
    EXPECT_FALSE(f->B2->isEnabled());
    vrep::OutputRecorder printed;
    f->B3Click();
    EXPECT_EQ(printed.outputs().size(), 1);

    // The statement's other road: through the form table by name.
    auto* byName = createForm(QStringLiteral("TModifyDebitNote"));
    ASSERT_NE(byName, nullptr);
    byName->showEmbedded();
    // The method is found by its name and argument types at run time, so renaming
    // openFromStatement or changing its parameters still compiles and shows up only here, as a
    // false result.
    ASSERT_TRUE(QMetaObject::invokeMethod(byName, "openFromStatement", Q_ARG(QString, QStringLiteral("000001")),
                                          Q_ARG(QString, QStringLiteral("LYD")), Q_ARG(int, 3)));
    EXPECT_TRUE(qobject_cast<TModifyDebitNote*>(byName)->loaded().has_value());
    // Made by name rather than opened through one of the globals, so the test deletes it itself.
    delete byName;
}

TEST_F(NoteFormsTest, ChecksShowInErrorBoxesAndSavesAndModificationsInConfirmationBoxes)
{
    for (const NoteKind kind : {NoteKind::Credit, NoteKind::Debit}) {
        SCOPED_TRACE(kind == NoteKind::Credit ? "credit" : "debit");
        // Both kinds are stored in crdbtlist. Without the reset, the debit round would find the
        // credit note there and its count of 0 and single amount row would fail.
        db->reset();
        boxes->clear();
        vrep::OutputRecorder printed;
        // The casts give both branches the common base type, which the conditional expression
        // needs.
        NoteIssueForm* f = kind == NoteKind::Credit ? static_cast<NoteIssueForm*>(open(CreditNote))
                                                    : static_cast<NoteIssueForm*>(open(DebitNote));
        // Only the statement is left empty, so exactly one check can speak and the box count of 1
        // is exact.
        fill(f, QStringLiteral("60"), QString());
        f->B1Click();
        ASSERT_EQ(boxes->boxes().size(), 1);
        EXPECT_EQ(boxes->boxes()[0].text, QStringLiteral("يجب  تحديد البيــان"));
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
        EXPECT_EQ(count("SELECT COUNT(*) FROM crdbtlist"), 0);

        boxes->clear();
        f->EE5->setEditText(QStringLiteral("فرق سعر"));
        f->B1Click();
        // One box again: the saved message alone, with no print error, because the recorder above
        // takes the print.
        ASSERT_EQ(boxes->boxes().size(), 1);
        EXPECT_EQ(boxes->boxes()[0].text, savedMessage(kind));
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation);

        boxes->clear();
        NoteChangeForm* m = kind == NoteKind::Credit ? static_cast<NoteChangeForm*>(open(ModifyCreditNote))
                                                     : static_cast<NoteChangeForm*>(open(ModifyDebitNote));
        m->chk1->setChecked(false);
        // The number is typed without its leading zeros and still finds note 000001.
        m->L1->setText(QStringLiteral("1"));
        m->L1Exit();
        ASSERT_TRUE(m->loaded().has_value());
        m->EE4->setText(QStringLiteral("70"));
        m->EE4Exit();
        m->B1Click();
        ASSERT_EQ(boxes->boxes().size(), 1);
        EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Confirmation) << boxes->boxes()[0].text.toStdString();
        // A single row holding 70 shows that the modification rewrote the note of 60 instead of
        // adding a second one.
        EXPECT_EQ(rows("SELECT amount FROM crdbtlist"), QStringList{"70.0000"});
        deleteForms(CreditNote, DebitNote, ModifyCreditNote, ModifyDebitNote);
    }
}

TEST_F(NoteFormsTest, AModifyOfANumberThatLoadedNothingRunsTheChecksAndWritesNothing)
{
    // Opened active because the test later asks for the focus widget, and Qt reports one only
    // while a window of the application is active.
    TModifyCreditNote* f = openActive(ModifyCreditNote);
    f->L1->setText(QStringLiteral("5"));
    f->L1Exit();
    EXPECT_FALSE(f->loaded().has_value());
    // An unknown number is passed over without a word; the operator hears of it only through the
    // checks run by B1Click, which stop at the missing party and put the focus on its box.
    EXPECT_TRUE(boxes->texts().isEmpty());
    f->EE4->setText(QStringLiteral("30"));
    f->B1Click();
    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes()[0].text, QStringLiteral("يجب  تحديد جهة المستفيدة"));
    EXPECT_EQ(boxes->boxes()[0].type, vui::MsgType::Error);
    EXPECT_EQ(QApplication::focusWidget(), f->EE1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM traceop"), 0);
}

TEST_F(NoteFormsTest, AVendorDollarNoteIsPrintedAndAuditedAtTheDollarsPlaces)
{
    TDebitNote* f = open(DebitNote);
    f->RB2->setChecked(true);
    // setChecked() does not emit clicked, so the party change is made by hand. It has to come
    // before the search for 7, which is a vendor code and not a customer's.
    f->RBClick(NoteParty::Vendor);
    f->XE7->setEditText(QStringLiteral("USD"));
    f->XE7Exit();
    f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("7")));
    f->EE4->setText(QStringLiteral("1250"));
    f->EE4Exit();
    EXPECT_EQ(f->EE4->text(), "1250.00");
    f->EE5->setEditText(QStringLiteral("فرق سعر"));
    vrep::OutputRecorder printed;
    f->B1Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    // The audit text carries the amount at the dollar's two places, not the local currency's
    // three.
    EXPECT_EQ(rows("SELECT Operation, more1, more2 FROM traceop ORDER BY sn"),
              (QStringList{"اشعار مدين|الافريقية|1250.00", "طباعة اشعار مدين|الافريقية|1250.00"}));
    const QString text = vtest::pdfText(printed.outputs()[0].pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("1250.00"))) << text.toStdString();
    // The printed amount has no thousands separator, so it reads the same as in the audit row.
    EXPECT_FALSE(text.contains(QStringLiteral("1,250.00"))) << text.toStdString();
}

// A credit note into a cash box is a receipt into it: the form lists, and
// its save takes, only the boxes the clerk holds the receipt right on; a
// box typed past the list is refused in words and nothing is written.
TEST_F(NoteFormsTest, ACashBoxCreditNoteListsAndTakesOnlyTheBoxesTheClerkMayReceiveInto)
{
    exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel) VALUES ('111011001', 'خزينة المكتب', 6), "
                        "('111011002', 'خزينة الفرع', 6)"));
    // His row of the branch box keeps the receipt off; another operator's
    // right on it is not his.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111011001', 1, 1, 1), ('0001', '111011002', 1, 0, 1), "
                        "('0002', '111011002', 1, 1, 1)"));
    // The level sits on the shared main form and is put back on the last line. The checks in
    // between are EXPECTs, which go on after a failure; a failing ASSERT would leave the test
    // before the restore.
    const int level = MF->OperatorLevel;
    MF->OperatorLevel = 1;
    TCreditNote* f = open(CreditNote);
    // click() emits the signal as a mouse would, so the form's own handler fills the list.
    f->RB3->click();
    QStringList listed;
    for (int i = 0; i < f->EE1->count(); ++i)
        listed << f->EE1->itemText(i);
    EXPECT_EQ(listed, QStringList{"111011001"});

    // setEditText() accepts text that is not among the items, so the refusal has to come from the
    // save and not from the list.
    for (QComboBox* b : {f->EE1, f->EE0})
        b->setEditText(QStringLiteral("111011002"));
    f->EE2->setEditText(QStringLiteral("خزينة الفرع"));
    f->EE4->setText(QStringLiteral("5000"));
    f->EE4Exit();
    f->EE5->setEditText(QStringLiteral("رصيد"));
    f->B1Click();
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("لا توجد لديك صلاحية القبض على هذه الخزينة")))
        << boxes->texts().join(" / ").toStdString();
    // Counts cannot be negative, so a sum of 0 proves that notes, receipts and note audit rows are
    // each empty.
    EXPECT_EQ(count("SELECT (SELECT COUNT(*) FROM crdbtlist) + (SELECT COUNT(*) FROM receipt) + "
                    "(SELECT COUNT(*) FROM traceop WHERE Operation LIKE 'اشعار%')"),
              0);
    MF->OperatorLevel = level;
}

TEST_F(NoteFormsTest, TheCreditNoteModificationRefusesACashBoxNote)
{
    // Written straight into the table: a credit note whose account is the cash box 110101 and
    // whose acctype is 2, where the customer notes in the register test have 1.
    exec("INSERT INTO crdbtlist (crddbtno, XDate, agentid, amount, xtype, description, acctype, GLAccno, xcurr) "
         "VALUES (999999, '2025-03-01', 110101, 1000, 'Credit', 'رصيد', 2, '110101', 'LYD')");
    TModifyCreditNote* f = open(ModifyCreditNote);
    f->L1->setText(QStringLiteral("999999"));
    f->L1Exit();
    EXPECT_FALSE(f->loaded().has_value());
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("رصيد افتتاحي")));
    EXPECT_TRUE(f->EE4->text().isEmpty());
}

// The refusal of a cash-box note, said as the number box is left, leaves
// the focus where the operator sent it: said once, not at every later exit
// from the number box.
TEST_F(NoteFormsTest, TheCashBoxNoteRefusalLeavesTheFocusWhereTheOperatorWent)
{
    exec("INSERT INTO crdbtlist (crddbtno, XDate, agentid, amount, xtype, description, acctype, GLAccno, xcurr) "
         "VALUES (999999, '2025-03-01', 110101, 1000, 'Credit', 'رصيد', 2, '110101', 'LYD')");
    TModifyCreditNote* f = open(ModifyCreditNote);
    // The exit has to come from a real change of focus, so the window must be active and the
    // number box must hold the focus before Return is pressed.
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF));
    f->L1->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(f->L1->hasFocus());
    vtest::type(f->L1, QStringLiteral("999999"));
    QTest::keyClick(f->L1, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(boxes->texts().size(), 1);
    EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("رصيد افتتاحي")));
    // Return moves on to the currency box, and the refusal must not pull the focus back to the
    // number. On failure the name of the widget that has it is shown.
    EXPECT_TRUE(f->XE7->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    // Going on through the form says nothing more.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    EXPECT_EQ(boxes->texts().size(), 1) << boxes->texts().join('|').toStdString();
}

TEST_F(NoteFormsTest, TheRegisterListsTheDebitNotesCountsThemAndPrintsThem)
{
    // Both notes have number 5 and differ in xtype, so only the type filter can keep the credit
    // note out of the list.
    exec("INSERT INTO crdbtlist (crddbtno, XDate, agentid, amount, xtype, description, usersign, acctype, GLAccno, "
         "xcurr) VALUES (5, CURDATE(), 15, 10, 'Credit', 'خصم', 'AH', 1, '1201015', 'LYD'), "
         "(5, CURDATE(), 15, 20, 'Debit', 'فرق', 'AH', 1, '1201015', 'LYD')");
    Tcrdebtlist* f = open(crdebtlist);
    // The day is taken from the database, as the rows' CURDATE() is, so the filter matches even
    // where the workstation's date differs from the server's.
    f->DTP1->setDate(QDate::fromString(value("SELECT CURDATE()").toString(), Qt::ISODate));
    f->DTP2->setDate(f->DTP1->date());
    f->RB2->setChecked(true);
    f->B1Click();
    ASSERT_EQ(f->lines().size(), 1);
    // The line keeps the stored word Debit; only the grid's text is translated.
    EXPECT_EQ(f->lines()[0].type, "Debit");
    EXPECT_EQ(f->DB2->text(0, QStringLiteral("xtype")), "مدين");  // shown in Arabic
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("تم العثور على عدد 1 عملية ")));
    f->CB5->setChecked(true);
    f->cbbPartyKind->setCurrentIndex(0);
    f->Edit4->setText(QStringLiteral("15"));
    f->Edit4Exit();
    EXPECT_EQ(f->Edit5->text(), "شركة الواحة");
    f->grab().save(QStringLiteral("/tmp/notes-register.png"));

    f->BitBtn1Click();
    ASSERT_EQ(f->lastExport.rows, 1);
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    // Removed as soon as it is read, before the checks, so a failing one leaves no file behind.
    QFile::remove(f->lastExport.path);
    EXPECT_EQ(sheet.cell(5, 2).valueText(), QStringLiteral("رقم الاشعار"));
    EXPECT_EQ(sheet.cell(5, 9).valueText(), QStringLiteral("الموظف"));
    // Headings are in row 5 and the first note in row 6. Columns 2, 5 and 7 joined give the number
    // 5, the stored type Debit, not the grid's Arabic word, and the customer's name.
    EXPECT_EQ(sheet.cell(6, 2).valueText() + sheet.cell(6, 5).valueText() + sheet.cell(6, 7).valueText(),
              QStringLiteral("5Debitشركة الواحة"));
    // Date and amount must be exported as typed cells and not as text.
    EXPECT_EQ(sheet.cell(6, 3).kind, vsheet::Cell::Kind::Date);
    EXPECT_EQ(sheet.cell(6, 4).kind, vsheet::Cell::Kind::Number);

    vrep::OutputRecorder printed;
    f->B2Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    // The title follows the type chosen with RB2: it names the debit notes.
    EXPECT_EQ(printed.outputs()[0].title, "قائمة بالاشعارات المدينة");
}

} // namespace
