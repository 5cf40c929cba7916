// The cash-box movement window over real databases: the worked month shown
// in its totals; the places of a box chosen by its number; the cheque
// search whose line opens its voucher and its audit rows, and its refusal
// without the view right; a line of another box opened with that box; the
// party pick coming back to the window that asked; the export and the
// print; and the lock view end to end: a locked receipt the receipt form
// refuses to modify, an open one it saves, and the unlock.
#include "cash/Money_Movement.h"

#include "platform/report/Output.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Grid.h"
#include "platform/ui/RowGrid.h"
#include "refdata/Search_Agency.h"
#include "ledger/GLEntry.h"
#include "refdata/TraceSEQ.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "platform/win/Win.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"
#include "support/WorkedReceipt.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/Modifypaidout.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The first line of the grid whose `column` reads `value`; -1 when none does.
int rowOf(const vui::RowGrid* grid, const char* column, const QString& value)
{
    // Compares the text as the grid displays it, not the stored value. Callers that need the line
    // should check for -1 before making it current.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->text(r, QLatin1String(column)) == value)
            return r;
    return -1;
}

// The kinds of the boxes shown so far, in their order.
QList<vui::MsgType> kindsOf(const vui::DialogRecorder& recorder)
{
    // Lets a test check whether a message came as a warning, a question or plain information,
    // beside its text.
    QList<vui::MsgType> out;
    for (const vui::ShownBox& b : recorder.boxes())
        out << b.type;
    return out;
}

// A receipt saved as the receipt form saves it, on `date` into `box`.
vouchers::SavedReceipt saved(const QDate& date, const QString& box = QStringLiteral("111011001"),
                             const QString& boxName = QStringLiteral("الخزينة الرئيسية"))
{
    // Goes through saveReceipt, unlike the fixture's receipt(), which only inserts a row. The
    // tests that reopen a voucher in the receipt form use this one. The box number and its name
    // must be passed as a matching pair.
    vouchers::NewReceipt n = vtest::workedReceipt(date);
    n.cashAccount = box;
    n.cashAccountName = boxName;
    const auto r = vouchers::saveReceipt(MF->context(), n);
    EXPECT_TRUE(r.saved()) << r.message.toStdString();
    return r.numbers;
}

// Two boxes in LYD and one in TND: enough to test a currency shared by boxes, a change of currency
// and a transfer between boxes.
const QString MainBox = QStringLiteral("111011001");
const QString BranchBox = QStringLiteral("111011002");
const QString DinarBox = QStringLiteral("111011003");  // TND, three places

// The movements are dated in 2024 and the expected totals are worked out by hand from them. Tests
// that only read insert bare rows with receipt() and payment(); those that open or modify a
// voucher save it through the voucher code first. Both the plain view and the lock view are opened
// through opened().
class Money_MovementFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("mmf"));
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo, isnotclient) VALUES "
                            "('12', 'شركة النخيل', '113011001', 0)"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('111011002', 'خزينة الفرع', 6, 'LYD'), "
                            "('111011003', 'خزينة الدينار التونسي', 6, 'TND'), ('113011001', 'شركة النخيل', 6, 'LYD')"));
        // Emptied first so that the rows inserted below are the whole table, and the currency with
        // sn 1 is certainly the first.
        exec(QStringLiteral("DELETE FROM currnsz"));
        // The first currency keeps two places: the view starts with them.
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('USD', 'دولار', 'سنت', 2, 1), ('LYD', 'دينار', 'درهم', 3, 2), "
                            "('TND', 'دينار تونسي', 'مليم', 3, 3)"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("DELETE FROM branches"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي')"));
        // Taken after the last insert; each test then starts from these rows and adds its own
        // movements.
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        MF->OperatorLevel = 4;
        // An administrator's vouchers keep the dates they are given.
        MF->IsVantoroAdmin = true;
        // Both rights are granted again before each test, because one test takes V3 away to see a
        // receipt refused.
        MF->setMenuItemEnabled(QStringLiteral("V3"), true);
        MF->setMenuItemEnabled(QStringLiteral("AA6"), true);
        FormTest::SetUp();
    }
    void TearDown() override
    {
        // MF is shared beyond this fixture, so the level that a test lowers and the administrator
        // flag are put back.
        MF->OperatorLevel = 4;
        MF->IsVantoroAdmin = false;
        // Includes the windows that are opened from within the view, such as the audit rows, the
        // party search and the journal entry, so that a later check for null speaks of its own
        // test.
        deleteForms(Money_Movement, Money_MovementAdmin, GLModifyRecepit, Modifypaidout, TraceSEQ, Search_Agency,
                    GLEntry);
        FormTest::TearDown();
    }

    // Inserts the bare row, with no ledger entry or audit row beside it. The amount goes into both
    // xmoney and amount, and `date` must be written as year-month-day.
    static void receipt(int no, const QString& box, const QString& currency, const QString& date, const char* xmoney,
                        const QString& cheque = {}, int seqsn = 0)
    {
        // Each arg call fills the lowest markers still open: first %1, then %2 to %6 together, and
        // last %7. The calls must therefore keep this order.
        exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, xstatus, xdate, xmoney, amount, "
                            "toacc, glaccno, toxcurr, PType, chequeno, name, description, usersign, opid, xrate, seqsn) "
                            "VALUES (%1, 1, '%2', '%3', 'NW', '%4', %5, %5, '12', '113011001', '%2', 0, '%6', 'سالم', "
                            "'دفعة', 'AH', 1, 1, %7)")
                 .arg(no)
                 .arg(currency, box, date, QLatin1String(xmoney), cheque)
                 .arg(seqsn));
    }
    // By default the payment goes to party 12. Passing a box as both `toacc` and `glaccno` makes
    // it a transfer, which the receiving box then shows as an incoming line.
    static void payment(int no, const QString& box, const QString& date, const char* xmoney,
                        const QString& toacc = QStringLiteral("12"), const QString& glaccno = QStringLiteral("113011001"))
    {
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus, xdate, xmoney, amount, "
                            "toacc, glaccno, toxcurr, PType, name, description, usersign, opid, xrate) VALUES "
                            "(%1, 1, 'LYD', '%2', 'NW', '%3', %4, %4, '%5', '%6', 'LYD', 0, 'سالم', 'دفعة', 'AH', 0, 1)")
                 .arg(no)
                 .arg(box, date, QLatin1String(xmoney), toacc, glaccno));
    }
    // For the main box, January and February give 1000 + 200 - 300 + 150 = 1050, the 150 being the
    // branch box's transfer. March adds 500 - 120 = 380 and closes at 1430. Payment number 1
    // occurs in both boxes, so a number names a voucher only together with its box.
    static void workedMonth()
    {
        receipt(1, MainBox, "LYD", "2024-01-10", "1000");
        receipt(2, MainBox, "LYD", "2024-02-03", "200");
        payment(1, MainBox, "2024-02-14", "300");
        payment(1, BranchBox, "2024-02-20", "150", MainBox, MainBox);
        receipt(3, MainBox, "LYD", "2024-03-05", "500");
        payment(2, MainBox, "2024-03-10", "120");
    }

    // The view starts on today's date, so the period is set to March 2024 here. A template,
    // because the plain view and the lock view have different types.
    template <class F>
    static F* opened(vui::FormRef<F>& global)
    {
        F* f = open(global);
        f->DTP1->setDate(QDate(2024, 3, 1));
        f->DTP2->setDate(QDate(2024, 3, 31));
        return f;
    }
    static void chooseBox(TMoney_Movement* f, const QString& box)
    {
        // Selecting the number also brings the box's name and currency. A number that is not in
        // the list gives index -1 and leaves no box chosen.
        f->EE6->setCurrentIndex(f->EE6->findText(box));
    }
    static QStringList totals(const TMoney_Movement* f)
    {
        // In order: the opening balance, the period's receipts, its payments, their difference and
        // the closing balance.
        return {f->lblBeforeB->text(), f->lblCurrR->text(), f->lblCurrP->text(), f->lblCurrB->text(),
                f->lblBalance->text()};
    }
};

TEST_F(Money_MovementFormTest, TheWorkedMonthInTheWindow)
{
    workedMonth();
    TMoney_Movement* f = opened(Money_Movement);
    // Before the first Show there is no box to total, and the labels read zero.
    EXPECT_EQ(totals(f), (QStringList{"0.000", "0.000", "0.000", "0.000", "0.000"}));
    chooseBox(f, MainBox);
    EXPECT_EQ(f->EE7->currentText(), "الخزينة الرئيسية");
    EXPECT_EQ(f->XE7->currentText(), "LYD");
    f->B1->click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    // The opening 1050 includes the incoming transfer of 150; 500 - 120 = 380, and 1050 + 380 =
    // 1430.
    EXPECT_EQ(totals(f), (QStringList{"1050.000", "500.000", "120.000", "380.000", "1430.000"}));
    ASSERT_EQ(f->DB2->rowCount(), 2);
    EXPECT_EQ(f->DB2->text(0, "RECEIPTS"), "500.000");
    EXPECT_EQ(f->DB2->text(0, "MTYPE"), "نقدا");
    EXPECT_EQ(f->DB2->text(1, "RRETURNS"), "120.000");

    // Payments only: the opening is this box's, not kept from before.
    f->rbRB3->setChecked(true);
    f->DTP1->setDate(QDate(2024, 4, 1));
    f->DTP2->setDate(QDate(2024, 4, 30));
    f->B1->click();
    // April opens with March's close. The 1430 needs the earlier receipts as well, so the choice
    // of payments only limits the lines and not the opening.
    EXPECT_EQ(f->lblBeforeB->text(), "1430.000");

    // A title re-sorts and is highlighted; the totals stay.
    f->rbRB1->setChecked(true);
    f->DTP1->setDate(QDate(2024, 3, 1));
    f->DTP2->setDate(QDate(2024, 3, 31));
    // No Show is pressed after the dates go back to March. April had no lines, so a first line can
    // only appear if the title click reads the period again. In ascending order the payment, with
    // receipts of 0.000, comes before the 500.000.
    f->DB2TitleClick(f->DB2->gridModel()->columnIndex("RECEIPTS"));
    EXPECT_EQ(f->DB2->text(0, "RECEIPTS"), "0.000");
    EXPECT_EQ(f->PrevCoIndex, f->DB2->gridModel()->columnIndex("RECEIPTS"));
    EXPECT_EQ(f->lblBalance->text(), "1430.000");
}

TEST_F(Money_MovementFormTest, TheMenusOpenTheViewsAndTheFiltersKeepInStep)
{
    // The windows are created by class name, the way the form table makes them, and not through
    // open().
    for (const char* name : {"TMoney_Movement", "TMoney_MovementAdmin"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(formAvailable(QLatin1String(name)));
        vui::Form* made = createForm(QLatin1String(name));
        ASSERT_NE(made, nullptr);
        made->showEmbedded();
        EXPECT_EQ(made->windowTitle(), "حركة الخزينة");
    }
    // Creating a form by name must also set its global, which the rest of the program uses to
    // reach it.
    ASSERT_NE(Money_MovementAdmin.data(), nullptr);
    EXPECT_NE(Money_MovementAdmin->btnUnLock, nullptr);
    TMoney_Movement* f = Money_Movement;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->EE6->count(), 3);
    // The boxes are listed but none is preselected, so the user has to choose.
    EXPECT_EQ(f->EE6->currentIndex(), -1);
    EXPECT_EQ(f->CB77->count(), 2);
    EXPECT_TRUE(f->CheckBox3->isEnabled());
    EXPECT_EQ(f->DTP1->date(), reportui::today());

    // A box number that is no box: said, and the number and name emptied.
    f->EE6->setEditText(QStringLiteral("999"));
    // Called by hand, since setting the text from code does not make the control lose focus.
    f->boxExit(f->EE6);
    EXPECT_EQ(boxes->texts(), QStringList{"ادخال غير موجود"});
    EXPECT_TRUE(f->EE6->currentText().isEmpty() && f->EE7->currentText().isEmpty());
    // The branch name brings its number; the account its name; the sign its operator.
    f->CB66->setCurrentIndex(1);
    EXPECT_EQ(f->CB77->currentText(), "2");
    f->Edit4->setText(QStringLiteral("113011001"));
    f->Edit4Exit();
    EXPECT_EQ(f->Edit5->text(), "شركة النخيل");
    // Added here only for this test. The sign is typed below in small letters and has to be found
    // and replaced by the stored SM.
    exec(QStringLiteral("INSERT INTO login (userid, username, usersign) VALUES ('0007', 'سالم', 'SM')"));
    f->Edit1->setText(QStringLiteral("sm"));
    f->Edit1Exit();
    EXPECT_EQ(f->Edit1->text(), "SM");
    EXPECT_EQ(f->Edit2->text(), "سالم");

    // The empty journal entry is an administrator's.
    f->a1Click();
    EXPECT_NE(GLEntry.data(), nullptr);
    // Deleting the form makes the global null again, so the check at the end shows that the second
    // click opened nothing.
    delete GLEntry.data();
    MF->IsVantoroAdmin = false;
    f->a1Click();
    EXPECT_EQ(GLEntry.data(), nullptr);
}

// Once the rights name the boxes, the box list holds those of the logged-in
// operator, whose rights the view and the vouchers check: not another
// operator's.
TEST_F(Money_MovementFormTest, TheBoxListHoldsTheLoggedInOperatorsBoxes)
{
    // The rights below are written for user 0001, so the test has meaning only when that is the
    // operator logged in.
    ASSERT_EQ(MF->OperatorIDNo, QStringLiteral("0001"));
    // Box 111011003 carries the view right alone and must still be listed, while 111011002 belongs
    // to user 0000 and must not.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111011001', 1, 1, 1), ('0001', '111011003', 1, 0, 0), "
                        "('0000', '111011002', 1, 1, 1)"));
    TMoney_Movement* f = opened(Money_Movement);
    QStringList listed;
    for (int i = 0; i < f->EE6->count(); ++i)
        listed << f->EE6->itemText(i);
    // Sorted because the order of the list is not what is tested here.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{MainBox, DinarBox}));
}

// Two boxes keep dinars: the currency list names each currency once, and a
// box chosen by its number or its name still shows its own currency there.
TEST_F(Money_MovementFormTest, TheCurrencyListNamesEachCurrencyOnce)
{
    TMoney_Movement* f = opened(Money_Movement);
    QStringList currencies;
    for (int i = 0; i < f->XE7->count(); ++i)
        currencies << f->XE7->itemText(i);
    // USD is a known currency but no box keeps it, so it is not offered.
    EXPECT_EQ(currencies, (QStringList{"LYD", "TND"}));
    EXPECT_TRUE(f->XE7->currentText().isEmpty());
    // Number, name, number: both ways of choosing are used, and the currency has to change from
    // LYD to TND and back.
    const std::pair<QComboBox*, QString> chosen[] = {
        {f->EE6, BranchBox}, {f->EE7, QStringLiteral("خزينة الدينار التونسي")}, {f->EE6, MainBox}};
    const char* shown[] = {"LYD", "TND", "LYD"};
    for (int i = 0; i < 3; ++i) {
        chosen[i].first->setCurrentIndex(chosen[i].first->findText(chosen[i].second));
        EXPECT_EQ(f->XE7->currentText(), QLatin1String(shown[i])) << chosen[i].second.toStdString();
        // Showing a box's currency must select an existing entry, not append one.
        EXPECT_EQ(f->XE7->count(), 2);
    }
    f->EE6->setCurrentIndex(-1);
    EXPECT_TRUE(f->XE7->currentText().isEmpty());
    // Shown again, the lists are filled afresh, not added to.
    f->hide();
    // Showing the window runs its filling again; without emptying the lists first, they would hold
    // 4 currencies and 6 boxes.
    f->show();
    EXPECT_EQ(f->XE7->count(), 2);
    EXPECT_EQ(f->EE6->count(), 3);
}

TEST_F(Money_MovementFormTest, AChosenBoxBringsItsPlaces)
{
    // An amount that needs its third place: at two places 10.125 could not be shown exactly.
    receipt(1, DinarBox, "TND", "2024-03-05", "10.125");
    TMoney_Movement* f = opened(Money_Movement);
    EXPECT_EQ(f->CasaDecimalp, 2);  // the first currency's
    // By its number, and by its name.
    for (QComboBox* by : {f->EE6, f->EE7}) {
        SCOPED_TRACE(by->objectName().toStdString());
        f->EE6->setCurrentIndex(-1);
        // Brings the places back to two before each choice, so that the second pass cannot succeed
        // on the three left by the first.
        f->XE7->setEditText("USD");
        EXPECT_EQ(f->CasaDecimalp, 2);
        by->setCurrentIndex(by->findText(by == f->EE6 ? DinarBox : QStringLiteral("خزينة الدينار التونسي")));
        EXPECT_EQ(f->XE7->currentText(), "TND");
        EXPECT_EQ(f->CasaDecimalp, 3);
        f->B1->click();
        ASSERT_EQ(f->DB2->rowCount(), 1);
        EXPECT_EQ(f->DB2->text(0, "RECEIPTS"), "10.125");
        EXPECT_EQ(f->lblCurrR->text(), "10.125");
    }
}

TEST_F(Money_MovementFormTest, AChequeLineOpensItsVoucherAndItsAuditRows)
{
    // A receipt saved as the receipt form saves it, paid by cheque.
    vouchers::NewReceipt n = vtest::workedReceipt(QDate(2024, 3, 5));
    // Type 1 is the cheque in the seeded payment methods, and its name is what the MTYPE column
    // must show below.
    n.paymentType = 1;
    n.paymentName = QStringLiteral("صك");
    n.bank = QStringLiteral("مصرف الجمهورية");
    n.chequeNo = QStringLiteral("CH7781");
    const auto saved = vouchers::saveReceipt(MF->context(), n);
    ASSERT_TRUE(saved.saved()) << saved.message.toStdString();
    // A second cheque in the same box and month, so that the search has something to leave out.
    receipt(40, MainBox, "LYD", "2024-03-06", "20", QStringLiteral("ZZ1"));

    TMoney_Movement* f = opened(Money_Movement);
    chooseBox(f, MainBox);
    f->Edit3->setText(QStringLiteral("CH77"));
    // Pressed before any Show, with only the start of the number: the search fetches the line
    // itself.
    f->SB5Click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();
    ASSERT_EQ(f->DB2->rowCount(), 1);
    EXPECT_EQ(f->DB2->text(0, "chequeno"), "CH7781");
    EXPECT_EQ(f->DB2->text(0, "MTYPE"), "صك");
    // Both the double-click and the audit menu work on the current line.
    f->DB2->setCurrentRow(0);

    f->DB2DblClick();
    ASSERT_NE(GLModifyRecepit.data(), nullptr);
    ASSERT_TRUE(GLModifyRecepit->loaded().has_value()) << boxes->texts().join('\n').toStdString();
    // The form pads the number with zeros to six digits, so receipt 1 reads 000001.
    EXPECT_EQ(GLModifyRecepit->L1->text(), QStringLiteral("%1").arg(saved.numbers.receiptNo, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(GLModifyRecepit->EE9->text(), "CH7781");

    f->N13Click();
    ASSERT_NE(TraceSEQ.data(), nullptr);
    // The receipt was saved through the voucher code, so it has audit rows; one from the bare
    // insert would not serve here.
    EXPECT_GT(TraceSEQ->DBGrid1->rowCount(), 0);

    // With lines shown, the cheque box narrows them by the whole number.
    f->Edit3->setText(QStringLiteral("ZZ1"));
    f->B1->click();
    // Show does not apply the cheque box: both cheques are listed although it already holds ZZ1.
    ASSERT_EQ(f->DB2->rowCount(), 2);
    f->SB5Click();
    ASSERT_EQ(f->DB2->rowCount(), 1);
    EXPECT_EQ(f->DB2->text(0, "chequeno"), "ZZ1");

    // An operator below level 3 without the view right on the box.
    exec(QStringLiteral("INSERT INTO casarights (userid, casaid, xview, xreceipt, xpaidout) VALUES "
                        "('0001', '111011001', 0, 1, 1)"));
    // The rights row grants receipts and payments but not the view, so only the missing view right
    // can cause the refusal. The tests at level 4 are not stopped in this way.
    MF->OperatorLevel = 2;
    f->B1->click();
    // The lines shown earlier are taken away as well, not left on screen.
    EXPECT_EQ(f->DB2->rowCount(), 0);
    boxes->clear();
    f->Edit3->setText(QStringLiteral("CH77"));
    f->SB5Click();
    EXPECT_EQ(boxes->texts(), QStringList{"انت غير مخول بالعمل على هذه الخزينة او المصرف"});
    EXPECT_EQ(f->DB2->rowCount(), 0);
}

TEST_F(Money_MovementFormTest, ALineOpensWithItsOwnBoxAndTransfersDoNot)
{
    workedMonth();
    saved(QDate(2024, 3, 7), BranchBox, QStringLiteral("خزينة الفرع"));
    TMoney_Movement* f = opened(Money_Movement);
    chooseBox(f, MainBox);
    f->CheckBox3->setChecked(false);  // every box of the currency
    f->B1->click();
    // With all boxes of the currency shown, the line is found by its box and not by position,
    // since the order depends on the dates.
    const int branchLine = rowOf(f->DB2, "casaID", BranchBox);
    ASSERT_GE(branchLine, 0);
    f->DB2->setCurrentRow(branchLine);
    f->DB2DblClick();
    ASSERT_NE(GLModifyRecepit.data(), nullptr);
    // The filter still names the main box, so the form must have taken the box from the line.
    EXPECT_EQ(GLModifyRecepit->EE6->currentText(), BranchBox);
    EXPECT_EQ(GLModifyRecepit->EE7->currentText(), "خزينة الفرع");

    // An incoming transfer is the paying box's voucher.
    f->DTP1->setDate(QDate(2024, 2, 1));
    f->DTP2->setDate(QDate(2024, 2, 29));
    f->CheckBox3->setChecked(true);
    f->B1->click();
    // This is the branch box's payment of 150 on 20 February, seen from the main box. It has no
    // receipt of its own to open.
    const int transfer = rowOf(f->DB2, "xstatus", "VR");
    ASSERT_GE(transfer, 0);
    f->DB2->setCurrentRow(transfer);
    boxes->clear();
    f->DB2DblClick();
    EXPECT_EQ(boxes->texts(), QStringList{"يجب تعديل ايصال الصرف الذي انتج ايصال القبض هذا"});
    EXPECT_EQ(Modifypaidout.data(), nullptr);
    // A receipt needs both rights.
    MF->setMenuItemEnabled(QStringLiteral("V3"), false);
    // Document 2 is the ordinary receipt of 3 February. AA6 is still granted, so losing V3 alone
    // must be enough to refuse it.
    f->DB2->setCurrentRow(rowOf(f->DB2, "DocNo", "2"));
    boxes->clear();
    f->DB2DblClick();
    EXPECT_EQ(boxes->texts(), QStringList{"لاتوجد لديك صلاحية"});
}

TEST_F(Money_MovementFormTest, APartyPickReturnsToTheWindowThatAsked)
{
    TMoney_Movement* view = opened(Money_Movement);
    // Opened second while the plain view stays open, so the search has two windows to which it
    // could return its pick.
    TMoney_MovementAdmin* lock = opened(Money_MovementAdmin);
    lock->N10Click();
    ASSERT_NE(Search_Agency.data(), nullptr);
    Search_Agency->search();
    vtest::pickRow(Search_Agency->DBG, "ID", "12");
    Search_Agency->DBGDblClick();
    // The pick is made by the party's ID, 12, but the window receives its account number.
    EXPECT_EQ(lock->Edit4->text(), "113011001");
    EXPECT_EQ(lock->Edit5->text(), "شركة النخيل");
    EXPECT_TRUE(view->Edit4->text().isEmpty());
}

TEST_F(Money_MovementFormTest, ThePrintAndTheExport)
{
    workedMonth();
    // A third March line, which raises the month's receipts to 575 and the close to 1050 + 575 -
    // 120 = 1505, the figure sought in the print.
    receipt(4, MainBox, "LYD", "2024-03-20", "75");
    TMoney_Movement* f = opened(Money_Movement);
    chooseBox(f, MainBox);
    f->B1->click();
    ASSERT_EQ(f->DB2->rowCount(), 3);

    boxes->clear();
    f->BitBtn3Click();
    ASSERT_FALSE(f->lastExport.path.isEmpty());
    // The workbook goes under the program's own folder, and the operator is
    // told where, whether or not anything opened it.
    EXPECT_TRUE(f->lastExport.path.startsWith(vwin::mapPath(QStringLiteral("C:\\Vantoro\\Exports")) + QLatin1Char('/')))
        << f->lastExport.path.toStdString();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم حفظ الملف في\n") + f->lastExport.path});
    EXPECT_EQ(kindsOf(*boxes), QList<vui::MsgType>{vui::MsgType::Information});
    const vsheet::Sheet sheet = vsheet::readSheet(f->lastExport.path);
    EXPECT_EQ(sheet.name, "Sheet1");
    EXPECT_EQ(sheet.cell(5, 2).text, "التاريخ");
    // Column 3 has no title, so the document numbers come in column 4.
    EXPECT_TRUE(sheet.cell(5, 3).isEmpty());
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        // Titles are in row 5, so line r is in row 6 + r. The shown lines and the grid have the
        // same order, which lets each sheet row be compared with both.
        EXPECT_EQ(sheet.cell(6 + r, 2).date, f->shownLines()[r].date);
        EXPECT_EQ(sheet.cell(6 + r, 4).text, f->DB2->text(r, "DocNo"));
        // The receipts and payments are numbers the clerk can sum.
        const cash::MovementLine& l = f->shownLines()[r];
        for (const auto& [column, amount] : {std::pair{5, l.receipts}, std::pair{6, l.payments}}) {
            EXPECT_EQ(sheet.cell(6 + r, column).kind, vsheet::Cell::Kind::Number) << column;
            // Compared as amounts and not as texts, so the number of places written in the cell
            // does not matter.
            EXPECT_EQ(money::Amount::parse(sheet.cell(6 + r, column).valueText(), 4), amount)
                << column << ": " << sheet.cell(6 + r, column).valueText().toStdString();
        }
        EXPECT_EQ(sheet.cell(6 + r, 7).text, f->DB2->text(r, "MTYPE"));
        EXPECT_EQ(sheet.cell(6 + r, 12).text, f->DB2->text(r, "xstatus"));
    }
    // Three lines fill rows 6 to 8; row 9 must be empty, which shows that no totals row or extra
    // line follows.
    for (int c = 1; c <= 12; ++c)
        EXPECT_TRUE(sheet.cell(9, c).isEmpty()) << c;

    vrep::OutputRecorder printed;
    f->B2Click();
    ASSERT_EQ(printed.outputs().size(), 1);
    const QString text = vtest::withoutSpaces(vtest::pdfText(printed.outputs()[0].pdfPath));
    EXPECT_TRUE(text.contains(vtest::withoutSpaces(QStringLiteral("حركة الخزينة"))));
    EXPECT_TRUE(text.contains(QStringLiteral("1505.000"))) << text.toStdString();
    // Keeps a copy of the print for viewing when the variable is set; a normal run writes none.
    if (qEnvironmentVariableIsSet("VANTORO_KEEP_PRINT"))
        QFile::copy(printed.outputs()[0].pdfPath, QStringLiteral("/tmp/money_movement.pdf"));

    f->resize(1300, 600);
    f->grab().save(QStringLiteral("/tmp/money_movement.png"));
}

TEST_F(Money_MovementFormTest, TheLockViewLocksAndTheReceiptFormRefuses)
{
    vrep::OutputRecorder printed;  // the modification's reprint
    // One receipt inside the period that opened() sets and one after it, to show that the lock
    // stops at the period's end.
    const qint64 march = saved(QDate(2024, 3, 5)).receiptNo;
    const qint64 april = saved(QDate(2024, 4, 5)).receiptNo;
    const QString state = QStringLiteral("SELECT CasaClosed FROM receipt WHERE receiptno = %1");

    TMoney_MovementAdmin* f = opened(Money_MovementAdmin);
    EXPECT_EQ(f->windowTitle(), "حركة الخزينة");
    chooseBox(f, MainBox);
    // The warning comes first and nothing is written until it is accepted; the second box then
    // reports the lock.
    f->btnPost->click();
    EXPECT_EQ(boxes->texts(), (QStringList{"في حال اقفال الخزينة لن تتمكن من اجراء اي تعديل على الايصالات المقفلة",
                                           "تم اقفال هذه الفترة"}));
    EXPECT_EQ(kindsOf(*boxes), (QList<vui::MsgType>{vui::MsgType::Warning, vui::MsgType::Confirmation}));
    EXPECT_TRUE(f->btnPost->isEnabled());
    EXPECT_EQ(count(state.arg(march)), 1);
    EXPECT_EQ(count(state.arg(april)), 0);
    // The lines are read again so that the grid shows the new state in its CasaClosed column.
    f->B1->click();
    ASSERT_EQ(f->DB2->rowCount(), 1);
    EXPECT_EQ(f->DB2->text(0, "CasaClosed"), "1");
    f->resize(1300, 500);
    f->grab().save(QStringLiteral("/tmp/money_movement_admin.png"));

    // The receipt form refuses the locked voucher and saves the open one.
    boxes->clear();
    // The key is the branch, the currency, the box and the receipt number, all needed to find one
    // voucher.
    TGLModifyRecepit* r = openReceipt({1, QStringLiteral("LYD"), MainBox, march});
    ASSERT_TRUE(r->loaded().has_value());
    r->Edit5->setText(QStringLiteral("خالد"));
    r->B1->click();
    EXPECT_TRUE(boxes->texts().contains(QStringLiteral("هذا الايصال مقفل لايمكن تعديله")))
        << boxes->texts().join('\n').toStdString();
    // Read from the database and not from the form, which still shows the name that was typed.
    EXPECT_EQ(value(QStringLiteral("SELECT name FROM receipt WHERE receiptno = %1").arg(march)).toString(), "سالم");
    // The form is removed so that the open receipt gets a new one, with nothing left of the
    // refused change.
    delete r;
    boxes->clear();
    r = openReceipt({1, QStringLiteral("LYD"), MainBox, april});
    ASSERT_TRUE(r->loaded().has_value());
    r->Edit5->setText(QStringLiteral("خالد"));
    r->B1->click();
    // The same change on the April receipt goes through, so the refusal above came from the lock
    // and not from the form or the rights.
    EXPECT_EQ(value(QStringLiteral("SELECT name FROM receipt WHERE receiptno = %1").arg(april)).toString(), "خالد")
        << boxes->texts().join('\n').toStdString();
    delete r;

    // No to the warning writes nothing; the unlock opens the month again.
    boxes->clear();
    // Set before the click, because the warning is shown within it.
    boxes->answer(vui::mrNo);
    f->btnUnLock->click();
    // March is still the single locked receipt after the refused unlock.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE CasaClosed = 1")), 1);
    boxes->clear();
    f->btnUnLock->click();
    // The first box is the warning, so the report is at index 1. value() gives an empty text when
    // there is no second box, which fails the check without reading outside the list.
    EXPECT_EQ(boxes->texts().value(1), "تم الغاء اقفال هذه الفترة");
    EXPECT_EQ(kindsOf(*boxes).value(1), vui::MsgType::Confirmation);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM receipt WHERE CasaClosed = 1")), 0);
}

} // namespace
