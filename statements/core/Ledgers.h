// The two party ledgers read as statements: the customer ledger
// (`agentmove`) and the vendor ledger (`vendorstatment`), each one
// Descriptor of statements/core/Statement.h. A later statement of either
// ledger starts from one of these and adds or changes what it needs (a text
// column, a join, a view's condition).
#pragma once

#include "statements/core/Statement.h"

namespace statements {

// The customer ledger. Refund lines not approved yet (`RFstatus` 1) and
// receipts held until their cheque clears (`chqflg`) never count, in any
// view or currency. A line counts its credit with the extra commission
// credited to the customer, less its debit; a refund line shows the
// commission kept on it in its credit column without counting it. The view
// of all lines leaves out the carried settlement differences (code 9),
// whose lines the settled lines already hold; the unsettled view lists them
// with the other open lines, the settled view lists the settled lines.
const Descriptor& customerLedger();

// The vendor ledger: credit less debit, every line of the vendor's account
// in the currency; the views choose by the settled mark.
const Descriptor& vendorLedger();

} // namespace statements
