// The save of a new receipt voucher: money received into a cash box or bank
// account from a customer, a vendor or any other account.
//
// Window-free: the receipt form gathers its boxes into a NewReceipt, calls
// saveReceipt and shows what comes back (a refusal with the box to focus, or
// the numbers the voucher was saved under), then prints the voucher and
// clears itself for the next one.
//
// Everything one voucher writes is one transaction: the `receipt` row, the
// two journal lines (cash box debited, party credited), by party kind the
// customer's ledger row and ledger-by-invoices row or the vendor's ledger
// row, and the audit row. The receipt number (per branch, box currency and
// box), the journal entry number (per month) and the operation serial are
// drawn inside it, so the number a form proposes when it opens is only a
// proposal: the saved voucher carries the number returned here. A failure at
// any row leaves nothing. The journal lines and the party's ledger row go
// through the posting layer (ledger/core/Posting.h), which refuses lines
// that do not balance or name an account the chart does not know.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Outcome.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "vouchers/core/VoucherBoxes.h"
#include "vouchers/core/VoucherPostings.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vouchers {

// What the receipt form gathers (box names of that form).
//
// From the context the save reads the operator's administrator flag
// (IsVantoroAdmin: the date shown is kept instead of the server's) and the
// company's on-hold setting (GenOnHold: a non-cash receipt waits for the
// bank's approval).
struct NewReceipt : VoucherBoxes {
    QDate dueDate;             // DTP2
    QString cashAccountName;   // EE7
    QString payer;             // Edit5 (the account currency is xe8)
    QString clientBankAccount; // Edit3
};

// The numbers of a saved voucher.
struct SavedReceipt : SavedVoucher {
    qint64 receiptNo = 0;
};

// Saved: the numbers above; refused: the message, the box to focus and
// whether it is a warning or an error. Nothing is written on a refusal.
using ReceiptResult = core::Outcome<SavedReceipt>;

// Checks, refuses or saves (see the top of this file). A database error
// propagates with nothing written.
ReceiptResult saveReceipt(const core::Context& ctx, const NewReceipt& receipt);

// The texts a receipt writes, checked against their columns before a save
// or a modification (textsTooLong): a customer's receipt also keeps the
// customer's bank account.
VoucherTexts receiptTexts(const NewReceipt& receipt);

} // namespace vouchers
