// The issue form's keyboard with its window active: Enter walks the boxes in
// their order (the lists dropped down where the form drops them), Esc
// confirms an open route panel and otherwise closes the form without
// reaching the main window, and a saved ticket's TR goes to the printer.
// Runs under the virtual X server.
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "tickets/Unitedform2.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTest>

namespace {

// Each test starts from a reset database holding one service, one currency, one vendor and one
// customer, then opens the form in a window that really has the keyboard. Tests get the form from
// openActive, send keys with QTest and read the result from the application's focus widget, so
// they depend on the main window staying active.
class Unitedform2KeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("iss2k"), true); }
    void SetUp() override
    {
        db->reset();
        // Emptied first so that the service inserted next is the only one, which makes index 0 a
        // known choice in openActive.
        exec(QStringLiteral("DELETE FROM services"));
        exec(QStringLiteral("insert into services (servcode, servname, catag, sn) values (1, 'تذاكر طيران', 1, 1)"));
        exec("insert into currnsz (xcurr, sn, name) values ('LYD', 1, 'dinar')");
        exec("insert into exchangecurr (fcurr, tcurr, xrate) values ('LYD', 'LYD', 1)");
        exec(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo, maxdebit) values"
                            " ('1', 'شركة الافق', '1201001', 0)"));
        exec(QStringLiteral("insert into vendors (code, vendorName, GLaccno) values (5, 'الناقل', '2101005')"));
        // These numbers repeat the vendor's GLaccno and the agency's GenAccNo. The F11 test looks
        // them up by text, and findText gives -1 for a missing number, which would leave that
        // party unselected.
        exec(QStringLiteral("insert into acclist (ano, aname, acclevel) values ('2101005', 'الناقل', 6),"
                            " ('1201001', 'شركة الافق', 6)"));
        exec("insert into operators (userid, usersign, username) values ('0002', 'MS', 'staff one')");
        exec("insert into cities (code, name) values ('IST', 'Istanbul'), ('TIP', 'Tripoli')");
        // MF outlives a single test, and the F11 test sets this flag to 1 without putting it back,
        // so each test starts by clearing it.
        MF->TRPrint = 0;
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Unitedform2);
        FormTest::TearDown();
    }

    // Qt reports no focus widget while no window of the application is active, so the helper waits
    // for activation before any key is sent. A failed wait is recorded but the form is still
    // returned. Choosing index 0 in code does not leave the box, so its exit handler is called by
    // hand.
    TUnitedform2* openActive()
    {
        TUnitedform2* f = open(Unitedform2);
        MF->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MF.data()));
        f->E2->setCurrentIndex(0);
        f->E2Exit();
        QApplication::processEvents();
        return f;
    }

    // Returns the widget that holds the focus after Enter, or null if none does. Events are
    // processed after each step so that focus changes and queued work are finished before the next
    // one.
    static QWidget* enterIn(QWidget* box)
    {
        box->setFocus();
        QApplication::processEvents();
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        // A list dropped open by the Enter is a popup that takes the keyboard. Closing it hands
        // the focus back to the form, so the caller sees the box reached and the next move starts
        // with no list open.
        if (auto* popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
};

// A composite box may hand the focus to a child widget, so a descendant counts as the box itself.
// No focus at all counts as a miss.
bool isOrInside(const QWidget* focus, const QWidget* box)
{
    return focus && (focus == box || box->isAncestorOf(focus));
}

TEST_F(Unitedform2KeysTest, EnterWalksTheBoxesInTheirOrder)
{
    TUnitedform2* f = openActive();
    // The pairs are independent: enterIn sets the focus on the starting box anew, so one failed
    // move does not upset the next. They do not form one closed chain, since E6, Edit5, XE8 and B1
    // appear only as destinations.
    const struct {
        QWidget* from;
        QWidget* to;
    } moves[] = {
        {f->E5, f->E6},     {f->DTP2, f->DTP3}, {f->DTP3, f->E9},   {f->E9, f->edt1},   {f->edt1, f->E10},
        {f->E10, f->E7},    {f->E7, f->Edit5},  {f->Edit3, f->E3},  {f->E3, f->E4},     {f->E4, f->E5},
        {f->CE1, f->AdvEdit1}, {f->AdvEdit1, f->CE14}, {f->CE14, f->CE2}, {f->CE2, f->CE13}, {f->CE13, f->AMZ},
        {f->AMZ, f->CE4},   {f->CE4, f->CE5},   {f->CE5, f->XE8},   {f->Edit4, f->B1},  {f->E8, f->CE1},
    };
    for (const auto& m : moves) {
        // The trace names the starting box and the message below names the box that got the focus,
        // so a failure shows both ends of the move.
        SCOPED_TRACE(m.from->objectName().toStdString());
        EXPECT_TRUE(isOrInside(enterIn(m.from), m.to))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
}

TEST_F(Unitedform2KeysTest, EscConfirmsTheRouteThenClosesTheForm)
{
    TUnitedform2* f = openActive();
    f->ShowPC();
    QApplication::processEvents();
    // Stops the test if the panel is not up, because the first Esc would then act on the form
    // itself and the lines after it would read a form that may be gone.
    ASSERT_TRUE(f->PC->isVisible());
    f->xR[0]->setEditText("TIP");
    f->xR[1]->setEditText("IST");
    QTest::keyClick(f->xR[1], Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(f->PC->isVisible());
    // The two codes set above are joined with a dash, and the remaining route boxes, left empty,
    // add nothing.
    EXPECT_EQ(f->E9->text(), "TIP-IST");
    EXPECT_TRUE(isOrInside(QApplication::focusWidget(), f->edt1));

    // The second Esc destroys the form, after which the raw pointer must not be used. A QPointer
    // becomes null when its object is deleted, so it can still be asked.
    QPointer<TUnitedform2> form(f);
    QTest::keyClick(f->edt1, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(vtest::freed(form));
    // Neither Esc may have raised a question or a message.
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Unitedform2KeysTest, F11SavesAndTheTrGoesToThePrinter)
{
    MF->TRPrint = 1;
    TUnitedform2* f = openActive();
    f->CB3->setCurrentIndex(f->CB3->findText("2101005"));
    f->EE3->setCurrentIndex(f->EE3->findText("1201001"));
    f->Edit3->setText("148");
    f->E3->setText("1482345678");
    f->E4->setCurrentText("NW");
    f->E5->setCurrentText("ADT");
    f->E6->setText("SALEM/ALI MR");
    f->Edit5->setCurrentText("MS");
    f->CE1->setText("100");
    f->Edit4->setText("1.000000");
    // Prices the figures set above directly, since the test does not walk through the boxes with
    // keys.
    f->calOp();
    // The recorder and both answers must be in place before the key press: keyClick delivers the
    // key at once, and the save asks its questions while handling it.
    vrep::OutputRecorder printed;
    boxes->answer(vui::mrYes);  // print the TR
    boxes->answer(vui::mrNo);   // then clear the form
    f->E6->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f->E6, Qt::Key_F11);
    QApplication::processEvents();
    EXPECT_EQ(count("select count(*) from foreigntrans"), 1);
    // An assertion that stops the test, because the next lines index the first output.
    ASSERT_EQ(printed.outputs().size(), 1);
    EXPECT_EQ(printed.outputs()[0].kind, vrep::Output::Print);
    EXPECT_EQ(printed.outputs()[0].pageCount, 1);
}

} // namespace

// Enter drops the status list open on its first status, so a second Enter
// takes it rather than leaving the status empty.
TEST_F(Unitedform2KeysTest, TheStatusListOpensOnItsFirstStatus)
{
    TUnitedform2* f = openActive();
    // The status must start unselected, otherwise the NW read at the end could have been there
    // before the list was opened.
    ASSERT_EQ(f->E4->currentIndex(), -1);
    f->E3->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f->E3, Qt::Key_Return);
    QApplication::processEvents();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // The second Enter goes to the list's own view, which is what has the keyboard while the list
    // is open.
    QTest::keyClick(f->E4->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->E4->currentText(), QStringLiteral("NW"));
}
