/*
 * Common ground for invoice forms that take a payment: closing on Esc, reading and spelling an
 * amount, collecting the payment boxes and checking them before a voucher. The amount and payment
 * helpers are static and keep no state, so a derived form hands in its own boxes on each call.
 * Amounts go through amountOf, which makes the value the words are spelt from and the one stored
 * in the payment agree.
 */
#include "invoicing/InvoiceForm.h"

#include "platform/ui/Dialogs.h"
#include "vouchers/CashFormParts.h"
#include "platform/ui/Handlers.h"
#include "services/core/Pricing.h"
#include "shell/MF.h"
#include "shell/core/MoneyWords.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

InvoiceForm::InvoiceForm(QWidget* parent) : vui::Form(parent)
{
    const vui::CloseMenu closing = vui::addCloseMenu(this);
    PopupMenu1 = closing.menu;
    Esc1 = closing.item;
}

bool InvoiceForm::FormKeyDown(QKeyEvent* event)
{
    // Shift+Esc still closes, because Shift is not in the mask; Ctrl+Esc and Alt+Esc are passed
    // on.
    if (event->key() != Qt::Key_Escape || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    Close();
    return true;
}

money::Amount InvoiceForm::amountOf(const QLineEdit* box)
{
    // A typed 0 and unreadable text come back alike; a caller that must tell them apart has to
    // look at the text.
    return services::readAmount(box->text()).value_or(money::Amount());
}

void InvoiceForm::amountExit(QLineEdit* amount, QLineEdit* words, const QString& currency)
{
    const money::Amount a = amountOf(amount);
    if (a.isZero()) {
        words->clear();
        return;
    }
    amount->setText(a.format(QStringLiteral("#0.000")));
    words->setText(money::Convert_Number_To_Money_Word(MF->MyConnection1, a, currency));
}

void InvoiceForm::gatherPayment(const PaymentBoxes& b, invoicing::CashboxPayment& p)
{
    p.date = b.date->date();
    p.cashAccount = b.account->currentText();
    p.cashAccountName = b.accountName->currentText();
    p.amountText = b.amount->text();
    p.amount = amountOf(b.amount);
    // A typed method that is none of the list counts as none.
    const int method = b.methods->currentIndex();
    // Both lists must be filled in the same order, since the code is taken from the row of the
    // chosen name. A code that is no number gives 0 through toInt, not -1.
    p.paymentType = vouchers::form::inList(b.methods) && method >= 0 ? b.methodCodes->itemText(method).toInt() : -1;
    p.paymentName = b.methods->currentText();
    p.chequeNo = b.cheque->text();
    p.bank = b.bank->currentText();
    p.statement = b.statement->currentText();
}

bool InvoiceForm::voucherComplete(const QLineEdit* party, QLineEdit* amount, int paymentIndex, QComboBox* statement,
                                  QComboBox* bank)
{
    auto refuse = [](const char* message, QWidget* focus) {
        vui::messageDlg(QString::fromUtf8(message), vui::MsgType::Information, vui::mbOK);
        // A null `focus` gives the message alone, as for the payment method, which arrives as an
        // index without its box.
        if (focus && vui::canFocus(focus))
            focus->setFocus();
        return false;
    };
    if (party->text().isEmpty())
        return refuse("الرجاء تحديد جهة الدفع", const_cast<QLineEdit*>(party));
    if (amount->text().isEmpty())
        return refuse("الرجاء تحديد المبلغ المدفوع", amount);
    if (paymentIndex == -1)
        return refuse("الرجاء تحديد طريقة الدفع", nullptr);
    if (statement->currentText().isEmpty())
        return refuse("الرجاء تحديد البيــان", statement);
    // Index 1 is the one method that needs a bank; with index 0 or 2 an empty bank box passes.
    if (paymentIndex == 1 && bank->currentText().isEmpty())
        return refuse("الرجاء تحديد اسم المصرف", bank);
    return true;
}
