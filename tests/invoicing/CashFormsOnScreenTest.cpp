// The cash sale, the paid refund and the cashier file as the demo manager
// 0002 meets them, in a main window that fills a screen of 1366x768 (and
// one of 800x600) under the virtual X server: the paid refund opened by
// "نقدي" lists the boxes he may pay from at once, the box lists show each
// box's name whole, and "ملف الحركة" fits a small screen. A picture of each
// form goes to $VANTORO_SCREENSHOTS when it is set, to be looked at.
#include "invoicing/Cashier1.h"
#include "invoicing/GLproforma.h"
#include "invoicing/GLpurchasecash.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Form.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

const QSize agencyScreen(1366, 768);

// Saves a picture of the main window when asked to.
void picture(const QString& name)
{
    const QString folder = qEnvironmentVariable("VANTORO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    MF->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The names of `names` that the box cuts, whichever is chosen.
QStringList cutNames(QComboBox* names)
{
    QStringList cut;
    const int room = names->lineEdit()->contentsRect().width() - 4;
    for (int i = 0; i < names->count(); ++i)
        if (names->fontMetrics().horizontalAdvance(names->itemText(i)) > room)
            cut << QStringLiteral("%1 \"%2\" (%3 of %4 points)")
                       .arg(names->objectName(), names->itemText(i))
                       .arg(room)
                       .arg(names->fontMetrics().horizontalAdvance(names->itemText(i)));
    return cut;
}

class CashFormsTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        db = new vtest::TempDatabase(vtest::TempDatabase::Both, QStringLiteral("cashscreen"));
        vtest::loadScript(db->name(), QStringLiteral("demo/operators.sql"));
        vtest::loadScript(db->name(), QStringLiteral("demo/company.sql"));
        db->keepRows();
        mw = new vtest::MainWindow(db->name());
    }
    void SetUp() override
    {
        db->reset();
        ASSERT_TRUE(mw->showAt(QRect(QPoint(0, 0), agencyScreen), true));
        // The manager of the head office, who holds every box right.
        MF->OperatorIDNo = QStringLiteral("0002");
        MF->SB1->setPanelText(9, QStringLiteral("0002"));
        MF->OperatorLevel = 4;
        MF->IsVantoroAdmin = false;
        MF->CashInv = MF->CreditInv = true;
        MF->setMenuItemEnabled(QStringLiteral("C4"), true);
        MF->RefreshContext();
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(Cashier1, GLproforma, GLpurchasecash);
        FormTest::TearDown();
    }

    // "ملف الحركة" on today's items in dinars, shown.
    static TCashier1* cashierFile()
    {
        TCashier1* f = openActive(Cashier1);
        const QDate today = MF->context().workstationNow().date();
        f->DTP1->setDate(today);
        f->DTP2->setDate(today);
        f->CB1->setCurrentText(QStringLiteral("LYD"));
        QTest::mouseClick(f->BB1, Qt::LeftButton);
        QApplication::processEvents();
        return f;
    }

    // Two refunds of the refunds account, chosen in "ملف الحركة" and paid
    // by "نقدي": the paid refund, open (null when it did not open).
    TGLpurchasecash* paidRefund()
    {
        exec(QStringLiteral(
            "INSERT INTO cashier (sn, usn, xdate, xtime, custid, agentname, servcode, airlineid, docno, total, "
            "grandtot, dueamount, amount, xrate, xcurr, status, docstatus, invstatus, genofficeid, genaccno) VALUES "
            "(901, 9101, CURDATE(), '09:00', 113011099, 'حساب المردودات', 1, 148, '1000000001', -90, -90, -90, -90, "
            "1, 'LYD', 2, 'RF', 0, 1, '113011001'),"
            "(902, 9102, CURDATE(), '09:30', 113011099, 'حساب المردودات', 1, 148, '1000000002', -50, -50, -50, -50, "
            "1, 'LYD', 2, 'RF', 0, 1, '113011001')"));
        TCashier1* file = cashierFile();
        if (file->DBGrid1->model()->rowCount() != 2)
            return nullptr;
        file->DBGrid1->selectAll();
        QTest::mouseClick(file->B4, Qt::LeftButton);
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
        return GLpurchasecash ? static_cast<TGLpurchasecash*>(GLpurchasecash) : nullptr;
    }
};

// A click as the screen gives it: pressed and let go on the box's window,
// so that an open list takes the release as it would under the mouse (a
// click sent to the box alone never reaches the list).
void clickOnScreen(QWidget* box)
{
    QWidget* top = box->window();
    const QPoint at = box->mapTo(top, box->rect().center());
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// Two refunds of the refunds account, chosen in "ملف الحركة" and paid by
// "نقدي": the paid refund opens with the boxes and banks the manager may pay
// from in its "حساب" list, before he goes near "طريقة السداد", each name
// whole.
TEST_F(CashFormsTest, ThePaidRefundOpensWithTheBoxesToPayFrom)
{
    ASSERT_EQ(MF->screen()->geometry().size(), agencyScreen);
    TGLpurchasecash* f = paidRefund();
    ASSERT_TRUE(f) << boxes->texts().join('|').toStdString();
    picture(QStringLiteral("paid-refund"));

    QStringList listed;
    for (int i = 0; i < f->EE6->count(); ++i)
        listed << f->EE6->itemText(i) + QLatin1Char(' ') + f->EE7->itemText(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("111011001 خزينة المكتب الرئيسي - دينار"),
                                   QStringLiteral("111011002 خزينة المكتب الرئيسي - دولار"),
                                   QStringLiteral("112011001 حساب جاري مصرف الجمهورية"),
                                   QStringLiteral("112011002 حساب دولار مصرف الجمهورية")}))
        << listed.join('\n').toStdString();
    EXPECT_EQ(f->EE88->count(), f->EE6->count());
    // Nothing chosen for him.
    EXPECT_EQ(f->EE6->currentIndex(), -1);
    // Chosen, a box shows its name whole.
    f->EE6->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(f->EE7->currentText(), QStringLiteral("خزينة المكتب الرئيسي - دينار"));
    EXPECT_TRUE(cutNames(f->EE7).isEmpty()) << cutNames(f->EE7).join('\n').toStdString();
    // The date it shows is the one the save keeps: the server's day.
    EXPECT_EQ(f->DTP1->date(), MF->context().serverNow().date());
    EXPECT_FALSE(f->DTP1->isEnabled());
}

// The cash sale's box list shows each box's name whole.
TEST_F(CashFormsTest, TheCashSaleShowsTheBoxNamesWhole)
{
    TGLproforma* f = openActive(GLproforma);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_GE(f->EE7->count(), 4);
    f->EE6->setCurrentIndex(0);
    QApplication::processEvents();
    picture(QStringLiteral("cash-sale"));
    EXPECT_EQ(f->EE7->currentText(), QStringLiteral("خزينة المكتب الرئيسي - دينار"));
    EXPECT_TRUE(cutNames(f->EE7).isEmpty()) << cutNames(f->EE7).join('\n').toStdString();
    QWidget* frame = f->subWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(MF->area->viewport()->rect().contains(frame->geometry()));
}

// The paid refund keeps the box, its name and the payment method the clerk
// chose as he leaves "طريقة السداد", whether he changed the road or not:
// both roads pay out of the same boxes by any method. Before, leaving the
// road's box emptied all three, and "حفظ" then asked for the method.
TEST_F(CashFormsTest, ThePaidRefundKeepsTheBoxAndMethodAcrossTheRoad)
{
    TGLpurchasecash* f = paidRefund();
    ASSERT_TRUE(f) << boxes->texts().join('|').toStdString();
    ASSERT_GE(f->EE6->count(), 2);
    ASSERT_GE(f->cbb2->count(), 2);
    for (const QString& road : {QStringLiteral("نقداً"), QStringLiteral("في الحساب"), QStringLiteral("في الحساب")}) {
        f->EE6->setCurrentIndex(1);
        f->cbb2->setCurrentIndex(1);
        QApplication::processEvents();
        const QString box = f->EE6->currentText(), name = f->EE7->currentText(), method = f->cbb2->currentText();
        ASSERT_FALSE(name.isEmpty());
        f->RG2->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        f->RG2->setCurrentText(road);
        f->EE5->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(f->RG2->currentText(), road);
        EXPECT_EQ(f->EE6->currentText(), box) << road.toStdString();
        EXPECT_EQ(f->EE7->currentText(), name) << road.toStdString();
        EXPECT_EQ(f->EE88->currentText(), box) << road.toStdString();
        EXPECT_EQ(f->cbb2->currentText(), method) << road.toStdString();
        EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    }
}

// The payment method's list stays open after the click that dropped it:
// dropped while the button was still down, the release landed on the open
// list and shut it again.
TEST_F(CashFormsTest, AClickDropsThePaymentMethodListAndItStaysOpen)
{
    TGLpurchasecash* f = paidRefund();
    ASSERT_TRUE(f) << boxes->texts().join('|').toStdString();
    f->EE5->setFocus();
    QApplication::processEvents();
    clickOnScreen(f->cbb2);
    EXPECT_TRUE(f->cbb2->view()->isVisible()) << "the list shut on the release of its own click";
    f->cbb2->hidePopup();
    QApplication::processEvents();
    EXPECT_TRUE(f->cbb2->hasFocus());
}

// "ملف الحركة" on a screen of 800x600: the form inside the main area (it ran
// 14 points past its edge), with no scroll bar of the area around it (the
// program's name behind the forms reached below the area), none across the
// form, and its grid showing rows to work on.
TEST_F(CashFormsTest, TheCashierFileFitsASmallScreen)
{
    ASSERT_TRUE(mw->showAt(QRect(QPoint(0, 0), QSize(800, 600)), true));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    TCashier1* f = cashierFile();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    picture(QStringLiteral("cashier-file-800x600"));
    QWidget* frame = f->subWindow();
    ASSERT_NE(frame, nullptr);
    const QRect room = MF->area->viewport()->rect();
    EXPECT_TRUE(room.contains(frame->geometry())) << "frame " << frame->geometry().width() << "x"
                                                  << frame->geometry().height() << " at " << frame->x() << ","
                                                  << frame->y() << " in " << room.width() << "x" << room.height();
    for (QScrollBar* bar : {MF->area->horizontalScrollBar(), MF->area->verticalScrollBar()})
        EXPECT_FALSE(bar->isVisible()) << "the main area scrolls";
    // No bar across the form: its width is the frame's.
    for (QAbstractScrollArea* scroll : frame->findChildren<QAbstractScrollArea*>()) {
        if (scroll->isAncestorOf(f)) {
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the form scrolls sideways";
        }
    }
    // The grid shows three rows and more (two before, under the bars).
    const int rowHeight = f->DBGrid1->verticalHeader()->defaultSectionSize();
    EXPECT_GE(f->DBGrid1->viewport()->height(), 3 * rowHeight)
        << f->DBGrid1->viewport()->height() << " points for rows of " << rowHeight;
    ASSERT_TRUE(mw->showAt(QRect(QPoint(0, 0), agencyScreen), true));
}

} // namespace
