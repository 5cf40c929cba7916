/*
 * Logs an operator in through the real form by installing a callback that presses its keys, then
 * choosing the menu entry that opens it. The callback is static, so it is set before the click and
 * cleared afterwards.
 */
#include "support/Logins.h"

#include "shell/Authenitication.h"
#include "shell/MF.h"
#include "support/FormTesting.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace vtest {

void logOutAndIn(const QString& branch, const QString& number, const QString& password)
{
    TAuthenitication::modalDriver = [=](TAuthenitication& f) {
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.ComboBox4->setFocus();
        QTest::keyClick(f.ComboBox4, Qt::Key_Home);
        // Bounded by the list's length: a missing branch fails the assertion below instead of
        // looping for ever.
        for (int i = 0; i < f.ComboBox4->count() && f.ComboBox4->currentText() != branch; ++i)
            QTest::keyClick(f.ComboBox4, Qt::Key_Down);
        ASSERT_EQ(f.ComboBox4->currentText(), branch);
        QTest::keyClick(f.ComboBox4, Qt::Key_Return);
        type(f.CB3, number);
        QTest::keyClick(f.CB3, Qt::Key_Return);
        f.Edit2->clear();
        type(f.Edit2, password);
        QTest::keyClick(f.Edit2, Qt::Key_Return);
    };
    MF->MenuItemClick(QStringLiteral("A5"));
    TAuthenitication::modalDriver = nullptr;
    ASSERT_EQ(MF->OperatorIDNo, number);
}

} // namespace vtest
