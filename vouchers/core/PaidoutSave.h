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
// or the custody movement (`pettydetails`), and its two audit rows. The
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
#include "vouchers/core/VoucherPostings.h"

#include <QDate>
#include <QString>

namespace vouchers {

// What the payment form gathers (box names of that form).
//
// From the context the save reads the operator's administrator flag
// (IsVantoroAdmin: the date shown is kept instead of the server's) and the
// petty-cash heading (GenPettyCashCode).
struct NewPayment {
    PartyKind kind = PartyKind::Customer;  // RB1, RB2, RB3

    QString proposedNo;        // L1: the number shown, a proposal
    QDate date;                // DTP1
    QString cashAccount;       // EE6
    QString boxCurrency;       // cbbxcurr
    QString partyCode;         // EE1
    QString partyName;         // EE2
    QString partyAccount;      // EE0
    QString accountCurrency;   // XE5
    QString payee;             // Edit5: the person paid
    QString amountText;        // EE4 as typed
    money::Amount amount;      // EE4, in the box currency
    money::Rate rate;          // Edit8: box currency -> account currency
    money::Amount equivalent;  // Edit9, in the account currency
    int paymentType = -1;      // PaymentIndex: paymethods.PType, -1 none chosen
    QString paymentName;       // cbb2
    QString bank;              // EE8
    QString chequeNo;          // EE9
    QString statement;         // EE5
};

// The boxes a refusal of the payment puts the focus on.
namespace paymentBox {
inline const QString Number = QStringLiteral("L1");
inline const QString PartyCode = QStringLiteral("EE1");
inline const QString Amount = QStringLiteral("EE4");
inline const QString Statement = QStringLiteral("EE5");
inline const QString Cheque = QStringLiteral("EE9");
inline const QString Bank = QStringLiteral("EE8");
inline const QString Rate = QStringLiteral("Edit8");
inline const QString CashAccount = QStringLiteral("EE6");
} // namespace paymentBox

// The numbers of a saved payment.
struct SavedPayment {
    qint64 returnNo = 0;
    qint64 seqsn = 0;
    ledger::EntryKey entry;
    QDate date;                 // the date the voucher keeps (after the date rule)
    money::Amount localValue;   // what the journal debits and credits
    QString docno;              // the box, "-", the six-digit number
    bool custody = false;       // a custody movement was written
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
