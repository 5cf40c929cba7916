// The save of a new payment voucher: money paid out of a cash box or bank
// account to a customer, a vendor or any other account; paying an account
// under the petty-cash heading hands the money to a custody.
//
// Window-free: the payment form gathers its boxes into a NewPayment, calls
// savePayment and shows what comes back (a refusal with the box to focus,
// or the numbers the voucher was saved under), then prints the voucher and
// clears itself for the next one.
//
// Everything one voucher writes is one transaction: the `paidout` row, the
// two journal lines (payee debited, cash box credited), by payee kind the
// customer's ledger row and ledger-by-invoices row, the vendor's ledger row
// or the custody's record (`petty`, under a number drawn for it) and its
// movement (`pettydetails`), and its two audit rows. The
// voucher number (per branch, box currency and box), the journal entry
// number (per month) and the operation serial are drawn inside it, so the
// number the form shows before the save is only a proposal. A failure at
// any row leaves nothing. The journal lines and the party's ledger row go
// through the posting layer (ledger/core/Posting.h).
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "vouchers/core/VoucherBoxes.h"
#include "vouchers/core/VoucherPostings.h"

#include <QDate>
#include <QString>

namespace vouchers {

// What the payment form gathers (box names of that form).
//
// From the context the save reads the operator's administrator flag
// (IsVantoroAdmin: the date shown is kept instead of the server's) and the
// petty-cash heading (GenPettyCashCode).
struct NewPayment : VoucherBoxes {
    QString payee;             // Edit5: the person paid (the account currency is XE5)
};

// The boxes a refusal of the payment puts the focus on.
namespace paymentBox = box;

// The numbers of a saved payment.
struct SavedPayment : SavedVoucher {
    qint64 returnNo = 0;
    bool custody = false;       // a custody movement was written
    qint64 pettyId = 0;         // the custody handed out (its record's number); 0 none
};

using PaymentResult = core::Outcome<SavedPayment>;

// A payment numbered `number` of the box `cashAccount` in `currency` is in
// the books of the operator's branch: what the payment form prints is a
// voucher that was saved.
bool paidoutNumberExists(const core::Context& ctx, qint64 number, const QString& currency,
                         const QString& cashAccount);

// Checks, refuses or saves (see the top of this file). A database error
// propagates with nothing written.
PaymentResult savePayment(const core::Context& ctx, const NewPayment& payment);

} // namespace vouchers
