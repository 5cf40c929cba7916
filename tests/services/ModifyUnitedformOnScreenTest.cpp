// The modify-service form's keyboard with its window really active: Enter
// walks the shown service's boxes in their order and the filter boxes to the
// load button, a ticked filter takes the focus to its box, the number boxes
// drop other keys, the route-and-tax panel has its own walk, and Esc closes
// the form. Runs under the virtual X server.
#include "platform/ui/Dates.h"
#include "tests/services/ModifyUnitedformFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

class ModifyKeysTest : public vtest::FormTest {
protected:
    static void SetUpTestSuite() { startSuite(QStringLiteral("modk"), true); }

    void SetUp() override
    {
        modtest::loadCompany(*db, &FormTest::exec);
        FormTest::SetUp();
    }
    void TearDown() override
    {
        deleteForms(ModifyUnitedform);
        FormTest::TearDown();
    }

    TModifyUnitedform* openForm()
    {
        for (const char* item : {"AA6", "V7", "N29"})
            MF->setMenuItemEnabled(item, true);
        MF->MenuItemClick("N29");
        TModifyUnitedform* f = ModifyUnitedform;
        EXPECT_NE(f, nullptr);
        MF->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MF.data()));
        QApplication::processEvents();
        return f;
    }

    static QWidget* enter()
    {
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        QTest::keyClick(w, Qt::Key_Return);
        QApplication::processEvents();
        if (ModifyUnitedform)
            for (QComboBox* c : ModifyUnitedform->findChildren<QComboBox*>())
                c->hidePopup();
        QApplication::processEvents();
        return QApplication::focusWidget();
    }
    static QString focused()
    {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return QStringLiteral("<none>");
        // A typed list's line box, a date's spin line: the box by its name.
        for (QWidget* p = w; p; p = p->parentWidget())
            if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
                return p->objectName();
        return w->objectName();
    }

};

TEST_F(ModifyKeysTest, EnterWalksTheShownService)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = openForm();
    ASSERT_NE(f, nullptr);
    f->CHB2->setChecked(true);
    f->Edit8->setText("1482345678901");
    f->BB1Click();
    ASSERT_EQ(f->rowCount(), 1);
    f->CB1->setFocus();
    QApplication::processEvents();
    for (const char* next : {"CB3", "E1", "EE1", "EE3", "DTP1", "E22", "Edit3", "E3", "E4", "E5", "E6", "DTP2",
                             "DTP3", "E9", "E10", "E7", "E8", "CE1", "CE14", "CE2", "CE2Type", "CE13", "CE13Type",
                             "AMZ", "CE4", "CE4Type", "CE5", "CE5Type", "XE8"}) {
        enter();
        EXPECT_EQ(focused(), next) << next;
    }
    // One currency on both sides: the sale-currency extras are closed, so
    // Enter goes to the rate and on to the net due.
    enter();
    EXPECT_EQ(focused(), "Edit4");
    enter();
    EXPECT_EQ(focused(), "CE17");
    // Walking the boxes changed nothing.
    EXPECT_FALSE(f->modified());

    // In another sale currency the extras follow the rate, then the load button.
    f->XE8->setFocus();
    f->XE8->setCurrentText("USD");
    f->Edit4->setFocus();  // leaving the sale currency opens the extras
    QApplication::processEvents();
    ASSERT_TRUE(f->CE15->isEnabled());
    f->Edit4->setText("4.85");
    enter();
    EXPECT_EQ(focused(), "CE15");
    enter();
    EXPECT_EQ(focused(), "CE16");
    enter();
    EXPECT_EQ(focused(), "BB1");
}

TEST_F(ModifyKeysTest, FilterBoxesGoToTheLoadButton)
{
    TModifyUnitedform* f = openForm();
    const struct {
        QCheckBox* check;
        const char* box;
    } filters[] = {{f->CheckBox2, "ComboBox2"}, {f->CHB2, "Edit8"}, {f->CHB3, "Edit5"}, {f->CHB4, "Edit9"},
                   {f->CHB5, "CB11"},       {f->CHB6, "ComboBox1"}, {f->CheckBox3, "Edit10"},
                   {f->CheckBox5, "Edit11"}};
    for (const auto& c : filters) {
        SCOPED_TRACE(c.box);
        c.check->setChecked(false);
        c.check->setChecked(true);  // ticking puts the focus on its box
        QApplication::processEvents();
        EXPECT_EQ(focused(), c.box);
        enter();
        EXPECT_EQ(focused(), "BB1");
    }
    f->DTP11->setFocus();
    enter();
    EXPECT_EQ(focused(), "DTP22");
    enter();
    EXPECT_EQ(focused(), "BB1");

    // Number boxes drop letters; the carrier keeps three digits.
    f->Edit5->clear();
    QTest::keyClicks(f->Edit5, "1a2");
    EXPECT_EQ(f->Edit5->text(), "12");
    f->Edit10->clear();
    QTest::keyClicks(f->Edit10, "14x88");
    EXPECT_EQ(f->Edit10->text(), "148");
    f->CB33->setEditText(QString());
    f->CB33->setFocus();
    QTest::keyClicks(f->CB33, "9x8");
    EXPECT_EQ(f->CB33->currentText(), "98");
    f->Edit3->clear();
    QTest::keyClicks(f->Edit3, "b148");
    EXPECT_EQ(f->Edit3->text(), "148");
}

TEST_F(ModifyKeysTest, TheTaxPanelWalksAndEscCloses)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = openForm();
    f->BB1Click();
    ASSERT_EQ(f->rowCount(), 1);
    f->ShowPanel(false);
    QApplication::processEvents();
    EXPECT_EQ(focused(), "mr1");
    for (const char* next : {"mr2", "mr3", "mr4", "mr5", "mr6", "mr7", "mr8", "mr9", "mr10", "mr11", "mr12", "xcb4",
                             "Mxe1", "Mxe2", "Mxe3", "Mxe4", "Mxe5", "Mxe6", "Mxe7", "mxe8"}) {
        enter();
        EXPECT_EQ(focused(), next) << next;
    }
    // Tax boxes take digits, a minus and one decimal point.
    f->Mxe7->clear();
    QTest::keyClicks(f->Mxe7, "-7.5.0x");
    EXPECT_EQ(f->Mxe7->text(), "-7.50");
    f->SpeedButton2Click();
    EXPECT_FALSE(f->PageControl1->isVisible());
    EXPECT_EQ(focused(), "E6");

    QPointer<TModifyUnitedform> form(f);
    QTest::keyClick(f->E6, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(vtest::freed(form));
}

TEST_F(ModifyKeysTest, ARefusalOfTheRealChecksFocusesItsBox)
{
    modtest::sell(modtest::worked());
    TModifyUnitedform* f = openForm();
    ASSERT_NE(f, nullptr);
    f->CHB2->setChecked(true);
    f->Edit8->setText("1482345678901");
    f->BB1Click();
    ASSERT_EQ(f->rowCount(), 1);
    const struct {
        QLineEdit* box;
        const char* message;
    } cases[] = {{f->E6, "يجب تحديد اسم الشخص"}, {f->E3, "يجب تحديد رقم المستند"},
                 {f->Edit3, "يجب تحديد رقم شركة الخطوط النافلة"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        const QString was = c.box->text();
        c.box->clear();
        f->CB1->setFocus();
        QApplication::processEvents();
        boxes->clear();
        EXPECT_FALSE(f->Post());
        QApplication::processEvents();
        EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(focused(), c.box->objectName());
        c.box->setText(was);
    }
    EXPECT_FALSE(f->modified());
}

} // namespace
