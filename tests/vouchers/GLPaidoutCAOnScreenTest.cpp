// The payment form's keyboard with its window active: Enter walks the boxes
// in the voucher's order, a cheque leads through its number and bank, and
// Esc closes the voucher, not the program. Runs under the virtual X server.
#include "vouchers/GLPaidoutCA.h"
#include "vouchers/Modifypaidout.h"
#include "vouchers/RePrintPaidout.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

namespace {

class GLPaidoutCAKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("pyk"), true);
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'شركة النخيل', '113011001')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('113011001', 'شركة النخيل', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        exec(QStringLiteral("DELETE FROM branches"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي'), (2, 'فرع بنغازي')"));
    }
    void TearDown() override
    {
        deleteForms(GLPaidoutCA);
        deleteForms(Modifypaidout);
        deleteForms(RePrintPaidout);
        FormTest::TearDown();
    }

    static TGLPaidoutCA* shown()
    {
        TGLPaidoutCA* f = open(GLPaidoutCA);
        MF->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MF.data()));
        QApplication::processEvents();
        return f;
    }
    static QString enterFrom(QWidget* box)
    {
        box->setFocus();
        QApplication::processEvents();
        if (auto* list = qobject_cast<QComboBox*>(box))
            list->hidePopup();
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        // The payment method's list drops down as the focus enters it: the
        // list box is where the focus went.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            if (auto* list = qobject_cast<QComboBox*>(popup->parentWidget())) {
                list->hidePopup();
                QApplication::processEvents();
                return list->objectName();
            }
        }
        QWidget* now = QApplication::focusWidget();
        // A combo box's own line edit stands for the box.
        if (now && !now->objectName().size() && now->parentWidget())
            now = now->parentWidget();
        return now ? now->objectName() : QString();
    }
};

TEST_F(GLPaidoutCAKeysTest, EnterWalksTheVoucherAndACheque)
{
    TGLPaidoutCA* f = shown();
    f->RB1->click();
    f->EE6->setCurrentIndex(0);
    f->EE1->setCurrentIndex(0);
    const std::pair<QWidget*, const char*> chain[] = {
        {f->DTP1, "EE6"}, {f->EE6, "EE1"}, {f->EE1, "XE5"}, {f->XE5, "Edit5"},
        {f->Edit5, "EE4"}, {f->EE4, "cbb2"}, {f->EE9, "EE8"}, {f->EE8, "EE5"}, {f->EE5, "B1"},
    };
    for (const auto& [from, to] : chain)
        EXPECT_EQ(enterFrom(from), QLatin1String(to)) << from->objectName().toStdString();
    f->cbb2->setCurrentIndex(0);
    EXPECT_EQ(enterFrom(f->cbb2), "EE5");
    f->cbb2->setCurrentIndex(1);
    EXPECT_EQ(enterFrom(f->cbb2), "EE9");
    // Letters do not go into the payee's boxes.
    f->EE2->setFocus();
    f->EE2->setEditText(QString());
    QTest::keyClicks(f->EE2, "ab1");
    EXPECT_EQ(f->EE2->currentText(), "1");
}

// The payment method's list drops down when the clerk enters its box: by
// Enter from the amount, by Tab, by a click. The focus the form puts there
// itself (a check naming the box, a form or load ending there) leaves the
// list shut, so the key he presses next is not taken by a list he never
// opened.
TEST_F(GLPaidoutCAKeysTest, TheMethodListDropsOnlyAsTheClerkEntersIt)
{
    TGLPaidoutCA* f = shown();
    const auto dropped = [f] {
        QApplication::processEvents();
        const bool open = QApplication::activePopupWidget() != nullptr || f->cbb2->view()->isVisible();
        f->cbb2->hidePopup();
        QApplication::processEvents();
        return open;
    };
    const auto elsewhere = [f] {
        f->EE5->setFocus();
        QApplication::processEvents();
    };

    elsewhere();
    f->cbb2->setFocus();
    EXPECT_FALSE(dropped()) << "the form's own focus";
    elsewhere();
    vui::focusBox(f, QStringLiteral("cbb2"));
    ASSERT_TRUE(f->cbb2->hasFocus());
    EXPECT_FALSE(dropped()) << "a check naming the box";

    f->EE4->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f->EE4, Qt::Key_Return);
    EXPECT_TRUE(dropped()) << "Enter from the amount";
    EXPECT_TRUE(f->cbb2->hasFocus());
    f->Edit9->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f->Edit9, Qt::Key_Tab);
    EXPECT_TRUE(dropped()) << "Tab";
    EXPECT_TRUE(f->cbb2->hasFocus());
    elsewhere();
    QTest::mouseClick(f->cbb2, Qt::LeftButton);
    EXPECT_TRUE(dropped()) << "a click";
}

TEST_F(GLPaidoutCAKeysTest, EscClosesTheVoucherNotTheProgram)
{
    TGLPaidoutCA* f = shown();
    f->EE6->setFocus();
    QApplication::processEvents();
    QPointer<TGLPaidoutCA> form(f);
    QTest::keyClick(f->EE6, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(vtest::freed(form));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
}

// A cash box typed key by key gives the amount its currency's places: a
// fraction is kept, not rounded away.
TEST_F(GLPaidoutCAKeysTest, ATypedBoxKeepsTheAmountsFraction)
{
    TGLPaidoutCA* f = shown();
    f->RB1->click();
    f->EE6->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f->EE6, "111011001");
    QTest::keyClick(f->EE6, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->cbbxcurr->currentText(), "LYD");
    f->EE4->setText(QStringLiteral("40.5"));
    f->EE4Exit();
    EXPECT_EQ(f->EE4->text(), "40.500");
    EXPECT_EQ(f->Edit9->text(), "40.500");
}

// On the saved payment's form the branch and the box typed key by key
// stay, with their names beside them, so the voucher can be looked up under
// them.
TEST_F(GLPaidoutCAKeysTest, TheSavedPaymentsFormKeepsATypedBranchAndBox)
{
    TModifypaidout* f = open(Modifypaidout);
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    ASSERT_GT(f->ComboBox4->count(), 0);
    const QString branch = f->ComboBox4->itemText(0), branchName = f->ComboBox5->itemText(0);
    f->ComboBox4->setCurrentIndex(-1);
    f->ComboBox5->setCurrentIndex(-1);
    f->ComboBox4->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f->ComboBox4, branch);
    QTest::keyClick(f->ComboBox4, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->ComboBox4->currentText(), branch);
    EXPECT_EQ(f->ComboBox5->currentText(), branchName);

    f->EE6->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f->EE6, "111011001");
    QTest::keyClick(f->EE6, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->EE6->currentText(), "111011001");
    EXPECT_EQ(f->EE7->currentText(), QStringLiteral("الخزينة الرئيسية"));
}

// On the payment reprint the number's Enter goes on to the print button,
// and leaving the number runs the search (its number shown in six digits).
TEST_F(GLPaidoutCAKeysTest, ThePaymentReprintsNumberLeadsToThePrint)
{
    TRePrintPaidout* f = open(RePrintPaidout);
    ASSERT_NE(f, nullptr);
    MF->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MF.data()));
    f->EE6->setCurrentIndex(0);
    f->L1->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f->L1, "7");
    QTest::keyClick(f->L1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(f->B3->hasFocus());
    EXPECT_EQ(f->L1->text(), "000007");
}

} // namespace
