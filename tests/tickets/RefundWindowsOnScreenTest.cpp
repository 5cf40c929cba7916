// The refund windows' keyboard with their window active: Enter walks the
// approval list's boxes in order, the customer's name filled on the way,
// and Esc closes the window, not the program. Runs under the virtual X server.
#include "tickets/Chngtktagent.h"
#include "tickets/RFConfirm.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class RefundWindowsKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("rfk"), true);
        exec(QStringLiteral("INSERT INTO agencies (agencyid, agency, GenAccNo) VALUES ('12', 'النخيل', '113011012'), "
                            "('15', 'الواحة', '113011015')"));
        exec(QStringLiteral("INSERT INTO vendors (code, vendorName, GLaccno) VALUES (148, 'LIBYAN', '211011148')"));
    }
    void SetUp() override
    {
        FormTest::SetUp();
        MF->OperatorLevel = 4;
    }
    void TearDown() override
    {
        deleteForms(RFConfirm, Chngtktagent);
        FormTest::TearDown();
    }
    template <typename F>
    static F* shown(vui::FormRef<F>& ref)
    {
        F* f = open(ref);
        MF->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MF.data()));
        QApplication::processEvents();
        return f;
    }
    // Types `text` into the focused box and presses Enter; the name of the
    // box that has the focus afterwards.
    static QString typeAndEnter(const QString& text = {})
    {
        QWidget* box = QApplication::focusWidget();
        if (!box)
            return {};
        if (!text.isEmpty())
            QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        QWidget* now = QApplication::focusWidget();
        while (now && now->objectName().isEmpty() && now->parentWidget())
            now = now->parentWidget();
        return now ? now->objectName() : QString();
    }
};

TEST_F(RefundWindowsKeysTest, EnterWalksTheApprovalListFromTheCustomerToTheListButton)
{
    TRFConfirm* f = shown(RFConfirm);
    ASSERT_EQ(QApplication::focusWidget(), f->E1);
    EXPECT_EQ(typeAndEnter(QStringLiteral("12")), "Edit2");
    EXPECT_EQ(f->E2->text(), QStringLiteral("النخيل"));
    EXPECT_EQ(typeAndEnter(QStringLiteral("148")), "DTP1");
    EXPECT_EQ(f->Edit2->text(), QStringLiteral("148"));
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("LIBYAN"));
    EXPECT_EQ(typeAndEnter(), "DTP2");
    EXPECT_EQ(typeAndEnter(), "B1");

    QPointer<TRFConfirm> alive(f);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_TRUE(MF->isVisible());
}

TEST_F(RefundWindowsKeysTest, TheNewCustomerOfARefundMoveIsTestedWhenEnterLeavesIt)
{
    TChngtktagent* f = shown(Chngtktagent);
    const struct {
        const char* typed;
        const char* name;  // the name beside it afterwards
        int messages;      // "هذا الرقم غير موجود" shown
        int before;        // the customer chosen before typing, as a lookup leaves it
    } cases[] = {{"15", "الواحة", 0, -1}, {"99", "", 1, -1}, {"9", "", 1, 0}};
    for (const auto& c : cases) {
        boxes->clear();
        f->CBB1->setCurrentIndex(c.before);
        f->CB22->setCurrentIndex(c.before);
        if (c.before < 0)
            f->CBB1->setEditText(QString());
        f->CBB1->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(typeAndEnter(QString::fromLatin1(c.typed)), "Edit2") << c.typed;
        EXPECT_EQ(f->CB22->currentText(), QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(boxes->texts().count(QStringLiteral("هذا الرقم غير موجود")), c.messages) << c.typed;
    }
}

} // namespace
