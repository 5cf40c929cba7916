// The registration form's keyboard with its window really active: Enter
// walks the boxes in their order, each service kind sends Enter where it
// belongs, the route panel has its own walk, the filters drop keys, and F11
// and Esc act on the whole form. Runs under the virtual X server.
#include "platform/clock/Clock.h"
#include "platform/ui/Dates.h"
#include "services/UnitedNewAWS.h"
#include "shell/MF.h"
#include "support/FormTesting.h"
#include "tests/services/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QHash>
#include <QLabel>
#include <QTest>
#include <QTimeZone>

namespace {

class RegistrationKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("regk"), true); }

    void SetUp() override
    {
        regtest::loadCompany(*db, &FormTest::exec);
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(UnitedNewAWS);
        FormTest::TearDown();
    }

    TUnitedNewAWS* openForm()
    {
        MF->setMenuItemEnabled("AA1", true);
        MF->setMenuItemEnabled("F1", true);
        MF->MenuItemClick("F1");
        TUnitedNewAWS* f = UnitedNewAWS;
        EXPECT_NE(f, nullptr);
        MF->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MF.data()));
        QApplication::processEvents();
        return f;
    }

    // Enter in the box that has the focus; a list the key dropped down is
    // closed again so that the next key reaches the box.
    static QWidget* enter()
    {
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        QTest::keyClick(w, Qt::Key_Return);
        QApplication::processEvents();
        if (UnitedNewAWS)
            for (QComboBox* c : UnitedNewAWS->findChildren<QComboBox*>())
                c->hidePopup();
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    // The box that has the focus, by its own name or its list's.
    static QString focused()
    {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return QStringLiteral("<none>");
        if (w->objectName().isEmpty() && w->parentWidget())
            return w->parentWidget()->objectName();
        return w->objectName();
    }
};

TEST_F(RegistrationKeysTest, EnterWalksTheFormForAServiceOtherThanTheTicket)
{
    TUnitedNewAWS* f = openForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->focusWidget(), f->CB1);  // the vendor box gets the focus at start
    f->CB1->setFocus();
    QApplication::processEvents();

    // The parties, then the service kind dropped down.
    for (const char* next : {"xcb3", "EE1", "cbb1", "dtp1", "E2"}) {
        enter();
        EXPECT_EQ(focused(), next) << next;
    }
    // A hotel: Enter opens its section and goes to the document number.
    f->E2->setCurrentIndex(1);
    enter();
    EXPECT_EQ(focused(), "edtdocno");
    for (const char* next : {"cbbstatus", "cbbpaxgae", "edtPaxname", "dtpfrom", "dtpto", "edtdescription", "edt1",
                             "edtrefno", "edtremarks", "cbbusersign", "cbbxcurr", "CE1", "AdvEdit1", "CE14", "CE2",
                             "CE13", "AMZ", "CE4", "CE5", "cbbsalecurr"}) {
        enter();
        EXPECT_EQ(focused(), next) << next;
    }
    // Same currency on both sides: the extras are closed, Enter goes to the
    // rate and on to the save button.
    enter();
    EXPECT_EQ(focused(), "Edit4");
    enter();
    EXPECT_EQ(focused(), "B1");
    EXPECT_FALSE(f->panelShown());
}

// The amount boxes show "0.000" from the start: a fare typed after Enter
// replaces it rather than following it.
TEST_F(RegistrationKeysTest, AFareTypedAfterEnterReplacesTheZeroShown)
{
    TUnitedNewAWS* f = openForm();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->CE1->text(), QStringLiteral("0.000"));
    f->cbbxcurr->setFocus();
    QApplication::processEvents();
    enter();
    ASSERT_EQ(focused(), "CE1");
    QTest::keyClicks(f->CE1, QStringLiteral("250"));
    EXPECT_EQ(f->CE1->text(), QStringLiteral("250"));
}

TEST_F(RegistrationKeysTest, EnterOnTheSaveButtonSaves)
{
    TUnitedNewAWS* f = openForm();
    f->B1->setFocus();
    QApplication::processEvents();
    enter();
    EXPECT_EQ(f->handed().saves, 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد المزود")});
}

TEST_F(RegistrationKeysTest, ClosingTheRoutePanelKeepsTheOperatorsDiscount)
{
    // Vendor 201 gives its customers 5 %; customer 101 takes commissions.
    exec("update vendors set agentcomm = 5 where code = 201");
    exec("update agencies set nocomm = 0 where agencyid = '101'");
    TUnitedNewAWS* f = openForm();
    f->EE1->setText("101");
    f->EE1Exit();
    f->CB1->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(f->CB1, "201");
    enter();  // a new vendor: its default commissions are proposed
    ASSERT_EQ(f->handed().proposals, 1);
    EXPECT_EQ(f->CE5->text(), "5");
    EXPECT_EQ(f->CE5Btn->text(), "%");

    // The operator gives this customer no discount, then opens and closes
    // the ticket's route panel; the focus passes the vendor box on its way.
    f->CE5->setText("0");
    f->CE5Btn->setText("=");
    f->E2->setCurrentIndex(0);
    f->E2Exit();
    f->ShowPC();
    QApplication::processEvents();
    f->CB1->setFocus();
    QApplication::processEvents();
    f->SpeedButton2Click();
    QApplication::processEvents();
    EXPECT_FALSE(f->panelShown());
    EXPECT_EQ(f->handed().proposals, 1);
    EXPECT_EQ(f->CE5->text(), "0");
    EXPECT_EQ(f->CE5Btn->text(), "=");
}

TEST_F(RegistrationKeysTest, TheTicketGoesToTheCarrierAndThroughTheRoutePanel)
{
    TUnitedNewAWS* f = openForm();
    f->E2->setFocus();
    f->E2->setCurrentIndex(0);
    QApplication::processEvents();
    enter();
    EXPECT_EQ(focused(), "edtcarrier");
    // The third digit of the carrier moves on by itself; letters are dropped.
    QTest::keyClicks(QApplication::focusWidget(), "1a48");
    QApplication::processEvents();
    EXPECT_EQ(f->edtcarrier->text(), "148");
    EXPECT_EQ(focused(), "edtdocno");
    QTest::keyClicks(f->edtdocno, "2223334445");
    enter();
    EXPECT_EQ(focused(), "cbbstatus");
    enter();
    enter();
    EXPECT_EQ(focused(), "edtPaxname");
    // Leaving the passenger name of a ticket opens the route panel.
    enter();
    EXPECT_TRUE(f->panelShown());
    EXPECT_EQ(focused(), "xR1");
    QTest::keyClicks(f->xR[0], "TIP");
    enter();
    EXPECT_EQ(focused(), "xR2");
    QTest::keyClicks(f->xR[1], "ist");
    enter();
    EXPECT_EQ(focused(), "xR3");
    // An empty third point skips the rest of the route.
    enter();
    EXPECT_EQ(focused(), "xcb1");
    for (const char* next : {"xcb2", "xcb4", "xe1", "xe2", "xe3", "xe4", "xe5", "xe7", "xe77"}) {
        enter();
        EXPECT_EQ(focused(), next) << next;
    }
    // A second decimal point is dropped in a tax box.
    f->xe77->clear();
    QTest::keyClicks(f->xe77, "7.5.0");
    EXPECT_EQ(f->xe77->text(), "7.50");
    // Enter in the last tax box is the OK button.
    enter();
    EXPECT_FALSE(f->panelShown());
    EXPECT_EQ(focused(), "edtdescription");
    EXPECT_EQ(f->edtdescription->text(), "TIP-ist");
    EXPECT_EQ(f->CE14->text(), "7.500");
}

TEST_F(RegistrationKeysTest, TheRouteWalkUpperCasesTheMiddlePoints)
{
    TUnitedNewAWS* f = openForm();
    f->E2->setCurrentIndex(0);
    f->ShowPC();
    QApplication::processEvents();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(focused(), QStringLiteral("xR%1").arg(i + 1));
        QTest::keyClicks(f->xR[i], "cai");
        enter();
    }
    EXPECT_EQ(focused(), "xcb1");
    EXPECT_EQ(f->xR[0]->text(), "cai");
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(f->xR[i]->text(), "CAI");
}

TEST_F(RegistrationKeysTest, SaleCurrencyOpensTheExtrasWhenItDiffers)
{
    TUnitedNewAWS* f = openForm();
    f->cbbxcurr->setCurrentText("USD");
    f->cbbsalecurr->setFocus();
    QApplication::processEvents();
    f->cbbsalecurr->setCurrentText("LYD");
    f->CE1->setFocus();  // leaving the sale currency opens the extras
    QApplication::processEvents();
    ASSERT_TRUE(f->CE15->isEnabled());
    f->cbbsalecurr->setFocus();
    QApplication::processEvents();
    const int priced = f->handed().pricings;
    enter();
    EXPECT_EQ(focused(), "CE15");
    EXPECT_GT(f->handed().pricings, priced);
    enter();
    EXPECT_EQ(focused(), "CE16");
    f->Edit4->setFocus();
    QApplication::processEvents();
    enter();
    EXPECT_EQ(focused(), "CE15");
}

TEST_F(RegistrationKeysTest, F11SavesAndEscapeCloses)
{
    TUnitedNewAWS* f = openForm();
    f->EE1->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f->EE1, Qt::Key_F11);
    QApplication::processEvents();
    EXPECT_EQ(f->handed().saves, 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("يجب تحديد المزود")});
    EXPECT_EQ(focused(), "CB1");

    QPointer<TUnitedNewAWS> watch(f);
    QTest::keyClick(f->CB1, Qt::Key_Escape);
    EXPECT_TRUE(vtest::freed(watch));
}

// The operator's own walk with the program's own engines: the worked sale
// typed key by key from an empty screen, saved with F11, and the screen
// cleared for the next service.
class RegistrationUserTest : public RegistrationKeysTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("regu"), true); }

    void SetUp() override
    {
        RegistrationKeysTest::SetUp();
        exec(QStringLiteral("insert into agencies (agencyid, agency, GenAccNo, maxdebit, comp_status, isnotclient)"
                            " values ('12', 'شركة النخيل', '113011011', 0, 0, 0)"));
        exec(QStringLiteral("insert into vendors (code, vendorName, GLaccno, inactive) values"
                            " (7, 'الليبية', '211011007', 0)"));
        exec("insert into operators (userid, usersign, username) values ('0004', 'MS', 'staff three')");
        vtest::seedWorkedSaleReferences(&FormTest::exec);
        MF->allowediscountAccNo = QStringLiteral("412011001");
        MF->CanModifyxRate = false;
        MF->GenCompID = 35;
        vclock::setOverride(QDateTime(QDate(2025, 3, 10), QTime(10, 0, 0), QTimeZone::utc()));
    }
    void TearDown() override
    {
        vclock::clearOverride();
        RegistrationKeysTest::TearDown();
    }

    // Types into the box that has the focus, over what it shows.
    static void type(const QString& text)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->selectAll();
        else if (auto* list = qobject_cast<QComboBox*>(w); list && list->lineEdit())
            list->lineEdit()->selectAll();
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(w, c.toLatin1());
            } else {
                // Arabic letters: the key event carries the letter as its text.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(w, &press);
                QApplication::sendEvent(w, &release);
            }
        }
        QApplication::processEvents();
    }
    // Types, then Enter; expects the focus on `next`.
    static void typeEnter(const QString& text, const char* next)
    {
        type(text);
        enter();
        EXPECT_EQ(focused(), next) << "after typing " << text.toStdString();
    }
};

TEST_F(RegistrationUserTest, TheWorkedSaleTypedKeyByKeyAndSavedWithF11)
{
    TUnitedNewAWS* f = openForm();
    ASSERT_NE(f, nullptr);
    f->CB1->setFocus();
    QApplication::processEvents();
    typeEnter("7", "xcb3");
    EXPECT_EQ(f->CB2->text(), QStringLiteral("الليبية"));
    enter();
    typeEnter("12", "cbb1");
    EXPECT_EQ(f->EE2->text(), QStringLiteral("شركة النخيل"));
    QTest::keyClick(f->cbb1, Qt::Key_Down);  // the second payment type
    enter();
    f->dtp1->setDate(QDate(2025, 3, 10));
    enter();
    EXPECT_EQ(focused(), "E2");
    f->E2->setCurrentIndex(0);
    enter();
    EXPECT_EQ(focused(), "edtcarrier");
    type("148");
    EXPECT_EQ(focused(), "edtdocno");
    typeEnter("1482345678901", "cbbstatus");
    typeEnter("NW", "cbbpaxgae");
    typeEnter("ADT", "edtPaxname");
    typeEnter("SALEM/ALI MR", "xR1");
    typeEnter("TIP", "xR2");
    typeEnter("IST", "xR3");
    typeEnter("TIP", "xR4");
    enter();  // no fourth point
    EXPECT_EQ(focused(), "xcb1");
    enter();
    typeEnter("TK640", "xcb4");
    QTest::keyClicks(f->xcb4, "Y");
    enter();
    EXPECT_EQ(f->xcb4->currentText(), "Y");
    typeEnter("10", "xe2");
    typeEnter("200", "xe3");
    typeEnter("30.5", "xe4");
    typeEnter("10", "xe5");
    enter();
    enter();
    EXPECT_EQ(focused(), "xe77");
    enter();  // the panel's OK
    EXPECT_FALSE(f->panelShown());
    EXPECT_EQ(focused(), "edtdescription");
    EXPECT_EQ(f->edtdescription->text(), "TIP-IST-TIP");
    EXPECT_EQ(f->CE14->text(), "250.500");
    enter();
    typeEnter("", "edtrefno");
    typeEnter("X7K2LM", "edtremarks");
    typeEnter(QStringLiteral("ملاحظة"), "cbbusersign");
    typeEnter("ms", "cbbxcurr");
    typeEnter("LYD", "CE1");
    typeEnter("1000.125", "AdvEdit1");
    enter();
    enter();
    EXPECT_EQ(focused(), "CE2");
    enter();
    typeEnter("7", "AMZ");
    QTest::mouseClick(f->CE13Btn, Qt::LeftButton);
    f->AMZ->setFocus();
    QApplication::processEvents();
    enter();
    typeEnter("15", "CE5");
    type("2");
    QTest::mouseClick(f->CE5Btn, Qt::LeftButton);
    f->CE5->setFocus();
    QApplication::processEvents();
    enter();
    EXPECT_EQ(focused(), "cbbsalecurr");  // the local currency, as it opened
    enter();
    EXPECT_EQ(focused(), "Edit4");
    enter();
    EXPECT_EQ(focused(), "B1");
    EXPECT_EQ(f->CE17->text(), "1245.623");
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join('\n').toStdString();

    boxes->answer(vui::mrNo);
    QTest::keyClick(f->B1, Qt::Key_F11);
    QApplication::processEvents();
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("تم تسجيل الخدمة بنجاح، هل ترغب في تسجيل التالي بنفس البيانات")});
    EXPECT_EQ(rows("select docno, status, clientglaccno, vendglaccno, usersign, paytype, fcrvendprice, vendtax,"
                   " vdisvalue, fccompcamount, fcagentdamount, clientdue from foreigntrans"),
              QStringList{"1482345678901|NW|113011011|211011007|MS|2|1000.1250|250.5000|70.0088|15.0000|20.0025|"
                          "1245.6230"});
    EXPECT_EQ(rows("select AccNo, madeen, daeen from details order by sn"),
              (QStringList{"113011011|1245.6230|0.0000", "412011001|20.0030|0.0000", "211011007|0.0000|1180.6160",
                           "211011007|0.0000|85.0100"}));
    EXPECT_EQ(rows("select remarks from foreigntrans"), QStringList{QStringLiteral("ملاحظة")});
    // Cleared for the next one, the focus back on the vendor.
    EXPECT_EQ(focused(), "CB1");
    EXPECT_TRUE(f->CB1->text().isEmpty());
    EXPECT_EQ(f->CE17->text(), "0.000");
}

} // namespace

// Enter in the document number drops the status list open on its first
// status, so a second Enter takes it rather than leaving the status empty.
TEST_F(RegistrationKeysTest, TheStatusListOpensOnItsFirstStatus)
{
    TUnitedNewAWS* f = openForm();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->cbbstatus->currentIndex(), -1);
    f->edtdocno->setFocus();
    QApplication::processEvents();
    QTest::keyClick(f->edtdocno, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(f->cbbstatus->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->cbbstatus->currentText(), QStringLiteral("NW"));
}

// The number, name and account boxes of the vendor and of the customer each
// carry their label.
TEST_F(RegistrationKeysTest, ThePartiesBoxesCarryTheirLabels)
{
    TUnitedNewAWS* f = openForm();
    ASSERT_NE(f, nullptr);
    QHash<const QWidget*, QString> labelOf;
    for (const QLabel* l : f->findChildren<QLabel*>())
        if (l->buddy())
            labelOf.insert(l->buddy(), l->text());
    const struct {
        QWidget* box;
        const char* label;
    } boxes[] = {
        {f->CB1, "رقم المزود"}, {f->CB2, "اسم المزود"}, {f->cbbvendglaccno, "حساب المزود"},
        {f->EE1, "رقم العميل"}, {f->EE2, "اسم العميل"}, {f->cbbclientglaccno, "حساب العميل"},
    };
    for (const auto& b : boxes)
        EXPECT_EQ(labelOf.value(b.box), QString::fromUtf8(b.label)) << b.box->objectName().toStdString();
}
