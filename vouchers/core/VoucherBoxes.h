// What a receipt and a payment have alike: the boxes their forms gather,
// the boxes a refusal puts the focus on, the numbers a saved voucher is
// written under, and what a modification of a saved one did. Each kind adds
// its own (ReceiptSave.h, PaidoutSave.h, ReceiptChange.h, PaymentChange.h).
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Money.h"
#include "vouchers/core/VoucherPostings.h"

#include <QDate>
#include <QString>

namespace vouchers {

// The boxes both forms gather (box names of those forms).
struct VoucherBoxes {
    PartyKind kind = PartyKind::Customer;  // RB1, RB2, RB3

    QString proposedNo;        // L1: the number shown, a proposal
    QDate date;                // DTP1
    QString cashAccount;       // EE6
    QString boxCurrency;       // cbbxcurr
    QString partyCode;         // EE1
    QString partyName;         // EE2
    QString partyAccount;      // EE0
    QString accountCurrency;   // the account's currency
    QString amountText;        // EE4 as typed (the audit row keeps it)
    money::Amount amount;      // EE4, in the box currency
    money::Rate rate;          // Edit8: box currency -> account currency
    money::Amount equivalent;  // Edit9, in the account currency
    int paymentType = -1;      // PaymentIndex: paymethods.PType, -1 none chosen
    QString paymentName;       // cbb2
    QString bank;              // EE8
    QString chequeNo;          // EE9
    QString statement;         // EE5
};

// The boxes a refusal puts the focus on (object names of the forms).
namespace box {
inline const QString Number = QStringLiteral("L1");
inline const QString Date = QStringLiteral("DTP1");
inline const QString PartyCode = QStringLiteral("EE1");
inline const QString Amount = QStringLiteral("EE4");
inline const QString Statement = QStringLiteral("EE5");
inline const QString Cheque = QStringLiteral("EE9");
inline const QString Bank = QStringLiteral("EE8");
inline const QString Rate = QStringLiteral("Edit8");
inline const QString CashAccount = QStringLiteral("EE6");
inline const QString CashAccountName = QStringLiteral("EE7");   // the receipt's
inline const QString AccountCurrency = QStringLiteral("xe8");   // the receipt's
} // namespace box

// The numbers of a saved voucher, but for its own number.
struct SavedVoucher {
    qint64 seqsn = 0;
    ledger::EntryKey entry;
    QDate date;                 // the date the voucher keeps (after the date rule)
    money::Amount localValue;   // what the journal debits and credits
    QString docno;              // the box, "-", the six-digit number
};

// What a modification did, but for the voucher's own number.
struct ModifiedVoucher {
    bool renumbered = false;
    ledger::EntryKey entry;
    QString docno;
    int auditedFields = 0;     // audit rows written for changed boxes
};

} // namespace vouchers
