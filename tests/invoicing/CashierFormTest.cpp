// The cashier file's window over a real database: the display with its
// audit row, refund rows on account opening the credit invoice as a
// returns invoice, a paid refund refused for cash, the delete refusing an
// invoiced row, the export and the printed list.
#include "invoicing/Cashier1.h"
#include "invoicing/GLproforma.h"
#include "invoicing/GLpurchasecash.h"
#include "invoicing/proforma_credit.h"

#include "platform/clock/Clock.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Rights.h"
#include "platform/ui/RowGrid.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "support/PdfText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>

namespace {

class CashierFormTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite()
    {
        startSuite(QStringLiteral("cshr"));
        exec(QStringLiteral("INSERT IGNORE INTO services (servcode, servname) VALUES (1, 'تذاكر طيران')"));
        db->keepRows();
    }
    void SetUp() override
    {
        db->reset();
        vclock::setOverride(QDateTime(QDate(2025, 3, 10), QTime(10, 0), QTimeZone::utc()));
        exec(QStringLiteral(
            "INSERT INTO cashier (sn, usn, xdate, xtime, custid, agentname, servcode, airlineid, docno, total, grandtot, "
            "dueamount, amount, xrate, xcurr, status, docstatus, invstatus, genofficeid, genaccno) VALUES "
            "(1, 101, '2025-03-10', '09:00', 12, 'النخيل', 1, 148, '1000000001', -90, -90, -90, -90, 1, 'LYD', 2, 'RF', 0, 1, '1201012'),"
            "(2, 102, '2025-03-10', '09:30', 12, 'النخيل', 1, 148, '1000000002', -50, -50, -50, -50, 1, 'LYD', 2, 'RF', 0, 1, '1201012'),"
            "(3, 103, '2025-03-10', '10:00', 12, 'النخيل', 1, 148, '1000000003', -60, -60, 0, -60, 1, 'LYD', 2, 'RF', 1, 1, '1201012')"));
        FormTest::SetUp();
        MF->CashInv = MF->CreditInv = MF->GenDeleteRecord = true;
        MF->OperatorLevel = 4;
        form = open(Cashier1);
        form->DTP1->setDate(QDate(2025, 3, 10));
        form->DTP2->setDate(QDate(2025, 3, 10));
        form->CB1->setCurrentText(QStringLiteral("LYD"));
    }
    void TearDown() override
    {
        deleteForms(Cashier1, proforma_credit, GLpurchasecash, GLproforma);
        vclock::clearOverride();
        FormTest::TearDown();
    }
    void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* s = form->DBGrid1->selectionModel();
        s->clearSelection();
        for (int r : rows)
            s->select(form->DBGrid1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TCashier1* form = nullptr;
};

TEST_F(CashierFormTest, DisplayListsTheItemsAndTracesTheDisplay)
{
    form->BB1Click();
    ASSERT_EQ(form->DBGrid1->rowCount(), 3);
    EXPECT_EQ(form->DBGrid1->text(0, QStringLiteral("fulldoc")), QStringLiteral("148-1000000001"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Operation, Details, More1, More2, usn FROM traceop")),
              QStringList{QStringLiteral("ملف الحركة|10/03/2025|10/03/2025||0")});

    form->CB1->setCurrentText(QString());
    form->BB1Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("يجب تحديد العملة بصورة صحيحة "));
}

TEST_F(CashierFormTest, RefundsOnAccountOpenAReturnsInvoice)
{
    form->BB1Click();
    select({0, 1});
    form->B5->click();
    ASSERT_TRUE(proforma_credit);
    EXPECT_EQ(proforma_credit->lines().size(), 2);
    EXPECT_EQ(proforma_credit->InvGrandTotal.format(QStringLiteral("0.000")), QStringLiteral("-140.000"));
    boxes->answer(vui::mrNo);
    proforma_credit->B1Click();
    EXPECT_EQ(rows(QStringLiteral("SELECT total FROM invoices")), QStringList{QStringLiteral("-140.0000")});
    EXPECT_EQ(rows(QStringLiteral("SELECT Debit, Credit FROM invmovement")),
              QStringList{QStringLiteral("0.0000|140.0000")});
    // The file shows the two lines under their invoice at once, not under
    // invoice 0 until "عرض" is pressed again.
    const QString invno = rows(QStringLiteral("SELECT invno FROM cashier WHERE sn = 1")).value(0);
    ASSERT_NE(invno, QStringLiteral("0"));
    ASSERT_EQ(form->DBGrid1->rowCount(), 3);
    EXPECT_EQ(form->DBGrid1->text(0, QStringLiteral("invno")), invno);
    EXPECT_EQ(form->DBGrid1->text(1, QStringLiteral("invno")), invno);
}

TEST_F(CashierFormTest, RefundsForCashOpenThePaidReturnsInvoiceWithTheirValue)
{
    // Without the right to issue payment vouchers nothing opens.
    MF->setMenuItemEnabled("C4", false);
    form->BB1Click();
    select({0, 1});
    form->B4->click();
    EXPECT_FALSE(GLpurchasecash);
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("لاتوجد لديك صلاحية"));

    // The refunds stand on customer 12, the refunds account's holder, while
    // their items keep the real customer's account (1201012): the payment
    // is the holder's, on his own account, or its journal line and its
    // customer-ledger row would name two customers.
    exec(QStringLiteral("INSERT INTO agencies (AgencyID, Agency, GenAccNo) VALUES (12, 'حساب المردودات', '1201099')"));
    MF->setMenuItemEnabled("C4", true);
    form->BB1Click();
    select({0, 1});
    form->B4->click();
    ASSERT_TRUE(GLpurchasecash);
    EXPECT_EQ(GLpurchasecash->EE0->text(), QStringLiteral("1201099"));
    EXPECT_EQ(GLpurchasecash->EE2->text(), QStringLiteral("حساب المردودات"));
    EXPECT_EQ(GLpurchasecash->EE4->text(), QStringLiteral("140.000"));
    EXPECT_EQ(GLpurchasecash->Moneytobepaid.format(QStringLiteral("0.000")), QStringLiteral("140.000"));
    EXPECT_EQ(GLpurchasecash->Edit8->text(), QStringLiteral("1.000"));
    EXPECT_EQ(GLpurchasecash->EE5->currentText(), QStringLiteral("سداد قيمة تذكرة"));
    EXPECT_EQ(GLpurchasecash->EE1->text(), QStringLiteral("12"));
    EXPECT_EQ(rows(QStringLiteral("SELECT sn, extstatus FROM `%1` ORDER BY sn").arg(mainContext().tempurProforma)),
              (QStringList{QStringLiteral("1|0"), QStringLiteral("2|0")}));
}

// Customer 12's two sales and his refund held by the refunds account
// (customer 40, the item showing 12's name): "نقدي" says they are two
// parties, naming both, and opens nothing.
TEST_F(CashierFormTest, CashOnTwoCustomerNumbersOfOneNameOpensNothing)
{
    exec(QStringLiteral("INSERT INTO agencies (AgencyID, Agency, GenAccNo) VALUES (12, 'النخيل', '1201012'), "
                        "(40, 'حساب المردودات', '1201099')"));
    exec(QStringLiteral(
        "INSERT INTO cashier (sn, usn, xdate, xtime, custid, agentname, servcode, airlineid, docno, total, grandtot, "
        "dueamount, amount, xrate, xcurr, status, docstatus, invstatus, genofficeid, genaccno) VALUES "
        "(4, 104, '2025-03-10', '11:00', 12, 'النخيل', 1, 148, '1000000004', 340, 340, 340, 340, 1, 'LYD', 1, 'NW', 0, 1, '1201012'),"
        "(5, 105, '2025-03-10', '11:30', 40, 'النخيل', 1, 148, '1000000005', -340, -340, -340, -340, 1, 'LYD', 2, 'RF', 0, 1, '1201012'),"
        "(6, 106, '2025-03-10', '12:00', 12, 'النخيل', 1, 148, '1000000006', 340, 340, 340, 340, 1, 'LYD', 1, 'NW', 0, 1, '1201012')"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE temproforma").arg(mainContext().tempProforma));
    form->BB1Click();
    ASSERT_EQ(form->DBGrid1->rowCount(), 6);
    select({3, 4, 5});
    form->B4->click();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة: الجهة رقم 12 "
                                                         "(النخيل) والجهة رقم 40 (حساب المردودات)")});
    EXPECT_FALSE(GLproforma);
    EXPECT_FALSE(GLpurchasecash);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(mainContext().tempProforma)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE invstatus = 1")), 1);
}

TEST_F(CashierFormTest, APaidRefundIsRefusedAndAnInvoicedRowIsNotDeleted)
{
    form->BB1Click();
    select({2});
    form->B4->click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("لا يمكن اختيار فاتورة سبق فوترتها"));

    form->DBGrid1->setCurrentRow(2);
    boxes->answer(vui::mrYes);
    form->N1Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE sn = 3")), 1);

    form->DBGrid1->setCurrentRow(0);
    boxes->answer(vui::mrYes);
    boxes->answer(vui::mrOk);
    form->N1Click();
    EXPECT_EQ(boxes->texts().last(), QStringLiteral("تم حذف هذه المعاملة بنجاح"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM cashier")), 2);
    EXPECT_EQ(form->DBGrid1->rowCount(), 2);
}

TEST_F(CashierFormTest, ExportAndPrintShowTheListedRows)
{
    form->BB1Click();
    form->N2Click();
    EXPECT_EQ(form->lastExport.rows, 3);

    vrep::OutputRecorder recorder;
    form->B3Click();
    ASSERT_EQ(recorder.outputs().size(), 1);
    const QString text = vtest::pdfText(recorder.outputs().first().pdfPath);
    EXPECT_TRUE(text.contains(QStringLiteral("148-1000000002"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("-200.000"))) << text.toStdString();
}

// A command greyed for want of a right says which right (its caption in the
// rights form): in its tip when the mouse rests on it, and when it is
// clicked. Granted, it is enabled and says nothing of rights.
TEST_F(CashierFormTest, ACommandGreyedForWantOfARightSaysWhichRight)
{
    deleteForms(Cashier1);
    MF->CashInv = false;
    MF->GenDeleteRecord = false;
    form = openActive(Cashier1);
    // The tip the mouse resting on a command shows; empty when none.
    auto tipShown = [](QWidget* w) {
        const QPoint at = w->rect().center();
        QHelpEvent hover(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &hover);
        return hover.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QString noRight = vui::missingRightText(QString()).section(QLatin1Char('"'), 0, 0);
    const QString cash = vui::missingRightText(QStringLiteral("فوترة نقدية"));
    const struct {
        QPushButton* button;
        QString says;  // empty: granted
    } cases[] = {{form->B4, cash}, {form->B6, cash}, {form->B5, {}}, {form->B7, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        EXPECT_EQ(c.button->isEnabled(), c.says.isEmpty());
        if (c.says.isEmpty()) {
            // Its own tip, if any.
            EXPECT_FALSE(tipShown(c.button).startsWith(noRight)) << tipShown(c.button).toStdString();
            continue;
        }
        EXPECT_EQ(tipShown(c.button), c.says);
        QToolTip::hideText();
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.says);
    }
    EXPECT_FALSE(form->N1->isEnabled());
    EXPECT_EQ(form->N1->toolTip(), vui::missingRightText(QStringLiteral("الغاء سجل")));
    for (QObject* o : form->N1->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            EXPECT_TRUE(menu->toolTipsVisible());
        }
    }
    QToolTip::hideText();

    // The rights granted at the next opening: enabled, nothing said.
    deleteForms(Cashier1);
    MF->CashInv = MF->GenDeleteRecord = true;
    form = openActive(Cashier1);
    EXPECT_TRUE(form->B4->isEnabled());
    EXPECT_TRUE(form->B6->isEnabled());
    // The buttons' own tips.
    EXPECT_EQ(tipShown(form->B4), QStringLiteral("استلام نقدي بالعملة المحلية"));
    EXPECT_EQ(tipShown(form->B6), QStringLiteral("استلام نقدي بالعملة الاجنبية"));
    EXPECT_TRUE(form->N1->isEnabled());
    EXPECT_EQ(form->N1->toolTip(), form->N1->text());
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('|').toStdString();
    QToolTip::hideText();
}

} // namespace
