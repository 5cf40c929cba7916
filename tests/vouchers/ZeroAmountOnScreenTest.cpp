// An amount box that shows a zero amount, entered by a click anywhere in
// it, by Tab or by the form's Enter walk: the amount typed next replaces the
// zero instead of joining it (0.000100 or 1000.000). Ctrl+A selects what the
// box holds. The receipt, the payment, the debit note and the journal
// entry's second line, with their windows active under the virtual X server.
#include "ledger/GLEntry.h"
#include "platform/ui/Grid.h"
#include "settlements/DebitNote.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "vouchers/GLPaidoutCA.h"
#include "vouchers/GLreceipt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

enum class Way { ClickMiddle, ClickLeftEdge, Tab, Enter };

const char* nameOf(Way w)
{
    switch (w) {
    case Way::ClickMiddle: return "a click in the middle";
    case Way::ClickLeftEdge: return "a click at the left edge";
    case Way::Tab: return "Tab";
    case Way::Enter: return "Enter";
    }
    return "";
}

// A form opened with its amount box showing the form's own zero, and the
// box Enter leaves for the amount.
struct Opened {
    QLineEdit* amount = nullptr;
    QWidget* before = nullptr;
};

class ZeroAmountTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("zam"), true);
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('15', 'شركة الواحة', '113011001')"));
        exec(QStringLiteral("INSERT INTO acclist (ano, aname, acclevel, xcurr) VALUES "
                            "('111011001', 'الخزينة الرئيسية', 6, 'LYD'), ('113011001', 'شركة الواحة', 6, 'LYD'), "
                            "('211011001', 'الخطوط الجوية الليبية', 6, 'LYD')"));
        exec(QStringLiteral("DELETE FROM paymethods"));
        exec(QStringLiteral("INSERT INTO paymethods (PType, Pname) VALUES (0, 'نقدا'), (1, 'صك')"));
        exec(QStringLiteral("DELETE FROM currnsz"));
        exec(QStringLiteral("INSERT INTO currnsz (xcurr, name, xcurrx, decimalplace, sn) VALUES "
                            "('LYD', 'دينار', 'درهم', 3, 1), ('USD', 'دولار', 'سنت', 2, 2)"));
        exec(QStringLiteral("DELETE FROM branches"));
        exec(QStringLiteral("INSERT INTO branches (bid, bname) VALUES (1, 'الفرع الرئيسي')"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempdetails01 LIKE tempdetails"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tempmodidetails01 LIKE tempmodidetails"));
    }
    void TearDown() override
    {
        deleteForms(GLReceipt, GLPaidoutCA, DebitNote, GLEntry);
        exec(QStringLiteral("DELETE FROM tempdetails01"));
        FormTest::TearDown();
    }

    static Opened receipt()
    {
        TGLreceipt* f = openActive(GLReceipt);
        f->EE4->setText(QStringLiteral("0.000"));
        return {f->EE4, f->Edit5};
    }
    static Opened payment()
    {
        TGLPaidoutCA* f = openActive(GLPaidoutCA);
        f->EE4->setText(QStringLiteral("0.000"));
        return {f->EE4, f->Edit5};
    }
    static Opened debitNote()
    {
        TDebitNote* f = openActive(DebitNote);
        f->XE7->setEditText(QStringLiteral("LYD"));
        f->XE7Exit();  // the currency shows the amount at its places: 0.000
        f->EE1->setCurrentIndex(f->EE1->findText(QStringLiteral("15")));
        return {f->EE4, f->EE1};
    }
    // A first line added; the focus passing through the amount box of the
    // second leaves the zero the form shows there.
    static Opened journalSecondLine()
    {
        TGLEntry* f = openActive(GLEntry);
        f->XE7->setEditText(QStringLiteral("LYD"));
        f->E2->setText(QStringLiteral("50"));
        f->E3->setEditText(QStringLiteral("113011001"));
        f->E3Exit();
        f->BitBtn1Click();
        EXPECT_EQ(f->DBGrid1->rowCount(), 1);
        f->XE7->setEditText(QStringLiteral("LYD"));
        f->E2->setFocus();
        f->E3->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(f->E2->text(), QStringLiteral("0.000"));
        return {f->E2, f->XE7};
    }

    static void enterBy(Way way, const Opened& o)
    {
        o.before->setFocus();
        QApplication::processEvents();
        QLineEdit* box = o.amount;
        const int middle = box->height() / 2;
        switch (way) {
        case Way::ClickMiddle: QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, middle)); break;
        case Way::ClickLeftEdge: QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, middle)); break;
        case Way::Tab: box->setFocus(Qt::TabFocusReason); break;
        case Way::Enter: QTest::keyClick(o.before, Qt::Key_Return); break;
        }
        QApplication::processEvents();
    }
};

TEST_F(ZeroAmountTest, TheAmountTypedIntoABoxShowingZeroReplacesIt)
{
    const std::pair<const char*, std::function<Opened()>> forms[] = {
        {"the receipt", receipt},
        {"the payment", payment},
        {"the debit note", debitNote},
        {"the journal entry's second line", journalSecondLine},
    };
    for (const auto& [form, open] : forms) {
        for (const Way way : {Way::ClickMiddle, Way::ClickLeftEdge, Way::Tab, Way::Enter}) {
            SCOPED_TRACE(std::string(form) + ", entered by " + nameOf(way));
            const Opened o = open();
            ASSERT_EQ(o.amount->text().toDouble(), 0.0) << o.amount->text().toStdString();
            enterBy(way, o);
            ASSERT_TRUE(o.amount->hasFocus());
            QTest::keyClicks(o.amount, QStringLiteral("100"));
            EXPECT_EQ(o.amount->text(), QStringLiteral("100"));
            TearDown();
            SetUp();
        }
    }
}

// Typing on goes after what was typed; Ctrl+A selects the whole amount so
// that the next key replaces it, in the journal's box as in the vouchers'.
TEST_F(ZeroAmountTest, CtrlASelectsTheAmountAndTypingGoesOn)
{
    const std::pair<const char*, std::function<Opened()>> forms[] = {
        {"the receipt", receipt},
        {"the journal entry's second line", journalSecondLine},
    };
    for (const auto& [form, open] : forms) {
        SCOPED_TRACE(form);
        const Opened o = open();
        enterBy(Way::ClickMiddle, o);
        QTest::keyClicks(o.amount, QStringLiteral("12"));
        QTest::keyClick(o.amount, Qt::Key_End);
        QTest::keyClicks(o.amount, QStringLiteral(".5"));
        EXPECT_EQ(o.amount->text(), QStringLiteral("12.5"));
        QTest::keyClick(o.amount, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(o.amount->selectedText(), QStringLiteral("12.5"));
        QTest::keyClicks(o.amount, QStringLiteral("7"));
        EXPECT_EQ(o.amount->text(), QStringLiteral("7"));
        TearDown();
        SetUp();
    }
}

} // namespace
