// What the cash sales, credit and paid returns invoice forms share: Esc and
// the context menu's "اغلاق" close them, amount boxes are read as the forms
// show them, the amount box rewrites itself with its words, and the voucher
// a cash or returns invoice prints is refused for the boxes it lacks.
#pragma once

#include "invoicing/core/CashboxPayment.h"
#include "platform/ui/Form.h"
#include "shell/core/Money.h"

class QAction;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QMenu;

class InvoiceForm : public vui::Form {
    Q_OBJECT
public:
    QMenu* PopupMenu1;
    QAction* Esc1;                       // "اغلاق", short cut Esc

protected:
    explicit InvoiceForm(QWidget* parent = nullptr);
    bool FormKeyDown(QKeyEvent* event) override;

    // The box's amount; zero for an empty box or one that holds no number.
    static money::Amount amountOf(const QLineEdit* box);
    // Leaving the amount box: a non-zero amount is rewritten with three
    // decimals and spelt in `words` in the currency; otherwise `words` is
    // emptied.
    static void amountExit(QLineEdit* amount, QLineEdit* words, const QString& currency);
    // Whether the voucher may be printed: the party, the amount, a payment
    // method, the statement and, for a cheque, the bank; the first that is
    // missing is told (information box) and focused.
    // The boxes a cash-box invoice takes its payment from.
    struct PaymentBoxes {
        QDateEdit* date;
        QComboBox *account, *accountName;
        QLineEdit* amount;
        QComboBox *methods, *methodCodes;  // the methods' names and their PType (hidden, parallel)
        QLineEdit* cheque;
        QComboBox *bank, *statement;
    };
    // The day, the cash account, the amount as shown and as read, the
    // payment method (-1 for a typed one that is none of the list), the
    // cheque, the bank and the statement.
    static void gatherPayment(const PaymentBoxes& b, invoicing::CashboxPayment& p);
    static bool voucherComplete(const QLineEdit* party, QLineEdit* amount, int paymentIndex, QComboBox* statement,
                                QComboBox* bank);
};
