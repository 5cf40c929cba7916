// The credit invoice: services of one customer chosen in the cashier file
// (the workstation's scratch table, invoicing/core/ChosenServices.h)
// invoiced on account, with an optional services percentage. A positive
// grand total is a sales invoice, a negative one (refunds) a returns
// invoice; the customer's ledger by invoices takes the debit or the credit.
// No receipt, customer-ledger row or journal line.
//
// One save, one transaction: the audit row that starts it, the invoice
// lines, the cashier marks of the services, the posting in the ledger by
// invoices, the header (unpaid), the audit row that finishes it, and the
// scratch table emptied last; the invoice number is drawn and recorded
// inside it. A failure anywhere leaves every table as it was and the
// chosen services chosen, so the save can simply be tried again.
#pragma once

#include "invoicing/core/ChosenServices.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "ledger/core/Posting.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>

namespace invoicing {

// The totals of the form: the invoice builder's, from the sum of the lines
// with the services and discount percentages.
invoicing::BuilderTotals creditTotals(const money::Amount& lines, const money::Amount& servicesPercent,
                                      const money::Amount& discountPercent, int places);

struct CreditInvoice {
    QDate date;                      // DTP1: kept for the administrator (core::keptVoucherDate)
    int custid = 0;                  // EE1
    QString custname;                // EE2
    QString custAccount;             // EE0
    QString addressee;               // Edit2
    QString remarks;                 // Edit1
    QString currency;                // Edit3 / Genxcurr
    money::Rate rate;                // Genxrate
    money::Amount servicesPercent;   // Edit6
    money::Amount discountPercent;   // Edit9
    // The services' customer-ledger rows as the cashier file chose them
    // (CashierInvoice::ledgerRows); empty: lines chosen elsewhere.
    QList<ledger::ChosenRow> chosenRows;
};

struct SavedCreditInvoice {
    qint64 invno = 0;
    qint64 subinvno = 0;
    qint64 seqsn = 0;
    QDate date;
    bool returns = false;            // a returns invoice (negative total)
    BuilderTotals totals;
    QList<ChosenService> lines;      // what was invoiced, for the print
};

using CreditResult = core::Outcome<SavedCreditInvoice>;

// Why a credit invoice is not saved (Outcome::reason).
// Changed: a chosen service moved to another customer since it was chosen.
// OtherParty: a chosen service stands on another customer than the invoice's.
enum class CreditRefusal { None, NoCustomer, NoLines, ZeroTotal, Invoiced, NumberUsed, Changed, OtherParty };

// Checks, refuses or saves (see the top of this file). A chosen service on
// another customer than the invoice's (a line of another, or a ledger row
// kept with it on another) is refused with nothing written, naming both
// customers. A grand total of zero is refused with no message, its "Start
// Credit Invoice" audit row written: nothing to invoice. A chosen service already invoiced, or moved
// to another customer since it was chosen (read under lock inside the
// save), is refused with nothing written, naming the invoice or the
// customer that holds it. A drawn number
// that older invoice lines already hold is refused, the number kept as used
// with the audit row, so the next save takes the next one. A database error
// propagates with nothing written.
CreditResult saveCreditInvoice(const core::Context& ctx, const CreditInvoice& invoice);

} // namespace invoicing
