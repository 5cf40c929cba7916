// The receipt form's keyboard with its window active: Esc closes the voucher
// and is not taken for the main window's "end the program" item; the date
// box of a receipt and of a payment shows the date the save keeps. Runs
// under the virtual X server.
#include "vouchers/GLreceipt.h"
#include "platform/ui/Dates.h"
#include "platform/win/Win.h"
#include "shell/core/VoucherRows.h"
#include "vouchers/GLPaidoutCA.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

class GLreceiptKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rck"), true);
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة', 6, 'LYD'), ('111011002', 'خزينة الدولار', 6, 'USD')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
    }
    void TearDown() override
    {
        deleteForms(GLReceipt, GLPaidoutCA);
        FormTest::TearDown();
    }
};

TEST_F(GLreceiptKeysTest, EscClosesTheVoucherNotTheProgram)
{
    TGLreceipt* f = open(GLReceipt);
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    f->EE6->setFocus();
    QApplication::processEvents();

    QPointer<TGLreceipt> form(f);
    QTest::keyClick(f->EE6, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(vtest::freed(form));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

// What Enter brings the operator to shows selected: the amount typed over
// the "0.000" the currency step left replaces it instead of following it.
TEST_F(GLreceiptKeysTest, EnterSelectsWhatTheNextBoxShows)
{
    TGLreceipt* f = open(GLReceipt);
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    f->EE4->setText(QStringLiteral("0.000"));
    f->Edit5->setFocus();
    QApplication::processEvents();

    QTest::keyClick(f->Edit5, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(f->EE4->hasFocus());
    QTest::keyClicks(f->EE4, QStringLiteral("100"));
    EXPECT_EQ(f->EE4->text(), QStringLiteral("100"));

    // A click only places the cursor.
    f->Edit5->setText(QStringLiteral("Ahmed"));
    QTest::mouseClick(f->Edit5, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(f->Edit5->hasSelectedText());
}

// A cash box typed key by key takes its own currency and places: the
// dollar box's voucher is in dollars.
TEST_F(GLreceiptKeysTest, ATypedBoxTakesItsCurrency)
{
    TGLreceipt* f = open(GLReceipt);
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    f->RB1->click();
    f->EE6->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f->EE6, "111011002");
    QTest::keyClick(f->EE6, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->cbbxcurr->currentText(), "USD");
    EXPECT_EQ(f->XE7->currentText(), "USD");
    EXPECT_EQ(f->xe8->currentText(), "USD");
    f->EE4->setText(QStringLiteral("40.5"));
    f->EE4Exit();
    EXPECT_EQ(f->EE4->text(), "40.50");
}

// The voucher's date box shows the date its save keeps. The clerk 0001,
// whose vouchers keep the server's day, finds that day in the receipt's
// and the payment's date box, which he cannot change (before, he could type
// 14/12/2026 and the receipt was saved on the 16th without a word). The
// administrator types the date: a two-digit year is read near today, and
// "85", once read as 2085 and refused with the due date's words, is refused
// as a date far from today.
TEST_F(GLreceiptKeysTest, TheDateBoxShowsTheDateTheSaveKeeps)
{
    // The main window over the agencies' common screen, as the clerk has it.
    ASSERT_TRUE(mw->showAt(QRect(0, 0, 1366, 768), true));
    vwin::setClockOverride(QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC));
    MF->ServerDate = MF->GetServerDateTime();
    MF->OperatorIDNo = QStringLiteral("0001");
    MF->IsVantoroAdmin = false;
    MF->RefreshContext();
    const QDate kept = core::keptVoucherDate(MF->context(), QDate(2026, 12, 14));
    ASSERT_EQ(kept, MF->context().serverNow().date());
    TGLreceipt* receipt = open(GLReceipt);
    TGLPaidoutCA* payment = open(GLPaidoutCA);
    for (vui::Form* form : std::initializer_list<vui::Form*>{receipt, payment}) {
        SCOPED_TRACE(form->windowTitle().toStdString());
        auto* date = form->findChild<QDateEdit*>(QStringLiteral("DTP1"));
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->date(), kept);
        EXPECT_FALSE(date->isEnabled());
        EXPECT_FALSE(date->toolTip().isEmpty());
    }
    // The due date stays the clerk's.
    EXPECT_TRUE(receipt->DTP2->isEnabled());
    deleteForms(GLReceipt, GLPaidoutCA);

    MF->IsVantoroAdmin = true;
    MF->RefreshContext();
    receipt = openActive(GLReceipt);
    auto* date = static_cast<vui::DateEdit*>(receipt->DTP1);
    ASSERT_TRUE(date->isEnabled());
    const struct {
        const char* typed;
        QDate kept;  // invalid: refused in words
    } cases[] = {{"14/12/26", {2026, 12, 14}}, {"01/01/85", {}}, {"15/03/2085", {}}, {"31/12/1999", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QDate before(2026, 12, 16);
        date->setDate(before);
        boxes->clear();
        QTest::mouseClick(date->findChild<QLineEdit*>(), Qt::LeftButton);
        QTest::keyClick(date, Qt::Key_Home);
        vtest::type(date, QString::fromUtf8(c.typed));
        QTest::keyClick(date, Qt::Key_Tab);
        if (c.kept.isValid()) {
            EXPECT_EQ(date->date(), c.kept);
            EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
        } else {
            EXPECT_EQ(date->date(), before);
            ASSERT_EQ(boxes->texts().size(), 1);
            EXPECT_TRUE(boxes->texts()[0].contains(QStringLiteral("بعيد عن اليوم"))) << boxes->texts()[0].toStdString();
        }
    }
    MF->IsVantoroAdmin = false;
    MF->RefreshContext();
    vwin::clearClockOverride();
}

} // namespace
