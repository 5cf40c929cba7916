// What a cash-box invoice (the cash sale, the paid refund) takes from its
// payment boxes: the day, the cash account, the amount, how it is paid and
// the statement, in the currency at the rate of the invoice.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/VoucherRows.h"

#include <QDate>
#include <QString>

#include <optional>

namespace invoicing {

struct CashboxPayment {
    QDate date;                 // DTP1
    QString cashAccount;        // EE6
    QString cashAccountName;    // EE7
    QString amountText;         // EE4 as shown (the audit rows keep it)
    money::Amount amount;       // EE4
    money::Amount toBePaid;     // Moneytobepaid: the invoice's amount
    int paymentType = -1;       // PaymentIndex: paymethods.PType; -1 none of the list
    QString paymentName;        // cbb2 as shown
    QString chequeNo;           // EE9
    QString bank;               // EE8
    QString statement;          // EE5
    QString currency;
    money::Rate rate;
};

// The first of the payment's own checks that fails, in the forms' order (the
// amount, the method, the statement, a cheque's number and bank): its
// message and the box to focus.
struct PaymentGap {
    QString message;
    QString focus;
};
std::optional<PaymentGap> paymentGap(const CashboxPayment& p);

// What a cash-box invoice's voucher row (`receipt` or `paidout`) takes from
// the payment boxes: the statement, how it is paid, the cash account, and
// the invoice's currency (on both sides) and rate.
void fillVoucherRow(const CashboxPayment& p, core::VoucherRow& row);

// Whether the number typed in `proposed` is already a voucher of the
// operator's branch on the payment's cash account and currency, in the
// voucher table (`receipt` or `paidout`) under its number column.
enum class VoucherTable { Receipt, Paidout };
bool voucherNumberTaken(const core::Context& ctx, VoucherTable table, const QString& proposed,
                        const CashboxPayment& p);

} // namespace invoicing
