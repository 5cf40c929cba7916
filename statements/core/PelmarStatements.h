// What installation 172's own statements need beside the ordinary ones,
// without a window: its vendor ledger read with the sold service's
// registration number and dates, the totals of a foreign-currency vendor
// statement by status, the repair of the stored balances its windows show,
// and the lines a settlement of vendor lines is handed.
//
// Both of its statements show the balances the ledger keeps (stored()); so
// that what they show is current, the vendor statement repairs a vendor's
// balances on request (F10) and every print and PDF of the customer
// statement first brings the customer's balances up to date.
#pragma once

#include "ledger/core/BalanceRepair.h"
#include "ledger/core/Settlements.h"
#include "statements/core/Statement.h"

#include <QList>
#include <QString>

namespace statements {

// The vendor ledger with the sold service behind each line: its
// registration number `refno`, its first and last day `xfrom` and `xto`
// (texts "dd/MM/yy"), the passenger `paxname` and the nights between the
// two days `Nights`. Lines without a service (vouchers, notes) have none.
const Descriptor& registeredVendorLedger();

// A statement's lines in the installation's order: by registration number,
// the lines without one first, date and key order among equals.
void orderByRegistration(Statement& s);

// The signed amounts of a statement's lines summed by status, in the
// order of the status texts.
struct StatusTotal {
    QString status;
    Amount amount;
};
QList<StatusTotal> totalsByStatus(const Statement& s);

// Rewrites the stored balances of the vendor's lines in the request's
// currency (the other currencies untouched): every line, or only the
// unsettled ones when the unsettled view is asked for. Returns the lines
// written.
int repairVendorBalances(const core::Context& ctx, const Request& r);

// The vendor lines a settlement is handed: in the local currency their
// debit and credit, in another their signed amount on both sides.
QList<ledger::HandedLine> vendorHandedLines(const Statement& s, const QList<int>& indexes, bool signedAmounts);

} // namespace statements
