// The cash sales invoice: services of one customer, chosen by the cashier
// file or a customer statement into the workstation's scratch table
// (invoicing/core/ChosenServices.h), sold and paid at once.
//
// One save, one transaction: the cashier rows of the services marked paid
// and invoiced, the invoice lines, the receipt voucher, the settlement that
// ties the services' customer-ledger rows to the payment (its number drawn
// and recorded), the payment's customer-ledger row, the invoice and the
// payment in the ledger by invoices, the invoice header, the two journal
// lines (box debited, customer credited) and the audit rows around them;
// then the scratch table is emptied. The invoice, receipt, settlement and
// journal entry numbers and the operation serial are drawn inside it, so a
// number the form showed may change; a failure anywhere leaves nothing and
// the chosen services stay chosen for the next attempt.
//
// Amounts are in the invoice's currency with its rate; the journal's debit
// and credit (and the customer ledger's) are their value in the local
// currency at the company's decimals, the invoice's amounts standing beside
// them in the currency columns.
#pragma once

#include "invoicing/core/CashboxPayment.h"
#include "invoicing/core/ChosenServices.h"
#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>

namespace invoicing {

// What the cash sales form gathers (box names of that form).
// The amount is what is paid; the currency is Edit6 or Genxcurr, the rate
// Genxrate.
struct CashSale : CashboxPayment {
    QString proposedReceiptNo;  // L1: the number shown
    int custid = 0;             // EE1
    QString custname;           // EE2
    QString custAccount;        // EE0
    QString payer;              // Edit5
    money::Amount equivalent;   // Edit9
    // The services' customer-ledger rows as the cashier file chose them
    // (CashierInvoice::ledgerRows); empty: lines chosen elsewhere.
    QList<ledger::ChosenRow> chosenRows;
};

// The boxes a refusal focuses (object names of the form); the payment's own
// are named by paymentGap.
namespace cashbox {
inline const QString PayMethod = QStringLiteral("cbb2");
inline const QString Date = QStringLiteral("DTP1");
inline const QString Number = QStringLiteral("L1");
inline const QString Customer = QStringLiteral("EE1");
inline const QString Currency = QStringLiteral("Edit6");
inline const QString AccountName = QStringLiteral("EE7");
} // namespace cashbox

struct SavedCashSale {
    qint64 invno = 0;
    qint64 subinvno = 0;
    qint64 receiptNo = 0;
    qint64 compromiseNo = 0;
    qint64 seqsn = 0;
    ledger::EntryKey entry;
    QDate date;                 // the date every row carries
    QString docno;              // the box, "-", the six-digit receipt number
};

using CashSaleResult = core::Outcome<SavedCashSale>;

// Checks, refuses or saves (see the top of this file): refused, with nothing
// written, when the amount paid is not the invoice's, or a chosen service is
// already invoiced, or stands on another customer than the sale's (its
// line, or a ledger row kept with it: the refusal names both customers),
// or was moved to another customer, settled or claimed since it was chosen
// (the services are read under lock inside the save; the refusal names who
// holds it now). The
// receipt takes the number drawn at the save, whatever the form proposed.
// A database error propagates with nothing written.
CashSaleResult saveCashSale(const core::Context& ctx, const CashSale& sale);

// The receipt number the form proposes for the box: the largest of the
// branch, currency and box (opening balances aside) plus one; 1 while no
// box is chosen.
qint64 nextReceiptNo(const core::Context& ctx, const QString& currency, const QString& cashAccount);

// The text of the payment method on the receipt: cash, cheque, or the
// method's own name.
QString paymentMethodText(int paymentType, const QString& name);

} // namespace invoicing
