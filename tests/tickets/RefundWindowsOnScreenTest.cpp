// The refund windows' keyboard with their window active: Enter walks the
// approval list's boxes in order, the customer's name filled on the way,
// and Esc closes the window, not the program. Runs under the virtual X server.
#include "refdata/Search_Agency.h"
#include "tickets/Chngtktagent.h"
#include "tickets/OldRF.h"
#include "tickets/RFConfirm.h"
#include "platform/ui/Dates.h"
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
        deleteForms(Search_Agency, RFConfirm, OldRF, Chngtktagent);
        FormTest::TearDown();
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
    TRFConfirm* f = openActive(RFConfirm);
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
    TChngtktagent* f = openActive(Chngtktagent);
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

// The menus' keys reach their commands while a box of the window has the
// focus: the customer search and the export of the list.
TEST_F(RefundWindowsKeysTest, TheMenuKeysWorkFromTheBoxes)
{
    const struct {
        const char* window;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } searches[] = {{"RFConfirm", Qt::Key_F3, Qt::NoModifier}, {"OldRF", Qt::Key_F3, Qt::ControlModifier}};
    for (const auto& c : searches) {
        QWidget* box = nullptr;
        if (QLatin1String(c.window) == QLatin1String("RFConfirm"))
            box = openActive(RFConfirm)->E1;
        else
            box = openActive(OldRF)->CB1;
        box->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
        QApplication::processEvents();
        EXPECT_NE(Search_Agency.data(), nullptr) << c.window;
        deleteForms(Search_Agency, RFConfirm, OldRF);
    }

    TOldRF* f = openActive(OldRF);
    const int i = f->CB2->findText(QStringLiteral("12"));
    for (QComboBox* c : {f->CB1, f->CB2, f->CB3})
        c->setCurrentIndex(i);
    exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
    exec(QStringLiteral("INSERT INTO agentmove (agentid, GenAccno, XDate, Docno, Credit, Status, paxname, airlineid, "
                        "srvcode, xcurr, amount, xrate, usn, rfstatus) VALUES (12, '113011012', '%1', "
                        "'1000000001', 90, 'RF', 'DOE/J', '148', 1, 'LYD', -90, 1, 501, 0)")
             .arg(f->DTP2->date().toString(Qt::ISODate)));
    f->B1->click();
    f->CB1->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(f->lastExport.rows, 1);
}

} // namespace
