// The checks a new receipt or payment voucher's print makes before it
// prints, in their order: each box left empty in turn (the earlier ones
// filled) gives its message and focus, and nothing is printed. The form
// has been given a box (cash account) and the customer kind; `customer` is
// a code in its party list.
#pragma once

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace vtest {

template <class Form>
void expectPrintChecks(Form* f, vui::DialogRecorder& boxes, const QString& customer)
{
    struct Case {
        std::function<void()> fill;
        const char* message;
        QWidget* focus;
    };
    const Case cases[] = {
        {[f] { f->EE5->setEditText(QString()); }, "الرجاء تحديد جهة الدفع", f->EE1},
        {[f, customer] { f->EE1->setCurrentIndex(f->EE1->findText(customer)); }, "الرجاء تحديد المبلغ المدفوع",
         f->EE4},
        {[f] { f->EE4->setText(QStringLiteral("500.000")); }, "الرجاء تحديد طريقة الدفع", nullptr},
        {[f] { f->cbb2->setCurrentIndex(1); }, "الرجاء تحديد البيــان", f->EE5},
        {[f] { f->EE5->setEditText(QStringLiteral("دفعة على الحساب")); }, "الرجاء تحديد اسم المصرف", f->EE8},
    };
    for (const Case& c : cases) {
        c.fill();
        boxes.clear();
        boxes.answer(vui::mrOk);
        EXPECT_EQ(f->B3Click(), decltype(f->B3Click())::Checked) << c.message;
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        if (c.focus) {
            EXPECT_TRUE(c.focus->hasFocus()) << c.message;
        }
    }
}

// The print's checks end the print alone: a voucher filled on `f` and
// saved, whose print a check stops (its party code emptied, its name kept),
// shows the check's message and then the save's confirmation; nothing is
// printed, `saved()` (the vouchers in the books) is one, and the form is
// ready for the next voucher.
template <class Form>
void expectSavedThoughItsPrintIsStopped(Form* f, vui::DialogRecorder& boxes, const std::function<int()>& saved)
{
    f->EE1->setEditText(QString());
    ASSERT_FALSE(f->EE2->currentText().isEmpty());
    vrep::OutputRecorder printed;
    boxes.answer(vui::mrOk);
    f->B1->click();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("الرجاء تحديد جهة الدفع"),
                                          QStringLiteral("تمت عملية تسجيل الإيصال المالي")}));
    EXPECT_TRUE(printed.outputs().isEmpty());
    EXPECT_EQ(saved(), 1);
    EXPECT_TRUE(f->B1->isEnabled());
    EXPECT_FALSE(f->B3->isVisibleTo(f));
    EXPECT_TRUE(f->EE4->text().isEmpty());
}

} // namespace vtest
