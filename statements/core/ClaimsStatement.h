// The customer statement by claims: the claims of services addressed to one
// customer in a period, one row per claim and issue date with its total,
// the claims in the order their lines were saved; and the repair of the
// customer's stored running balances that its "ضبط" runs by its own rule.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>

namespace statements {

struct ClaimsStatementRow {
    qint64 requestNo = 0;
    QDate requestDate;
    qint64 customer = 0;
    QDate issueDate;
    money::Amount total;
};

// The claims dated in the period (by their claim date), a claim whose
// lines carry several issue dates on one row per date; each claim's rows
// in the order of its first saved line.
QList<ClaimsStatementRow> claimsOfCustomer(const core::Context& ctx, qint64 customer, const QDate& from,
                                           const QDate& to);

// Rewrites the stored running balance of the customer's ledger lines,
// currency by currency (each its own running balance), each line counting
// its local credit less its local debit, with the extra commission in the
// local currency; a carried settlement difference (code 9) keeps its stored
// balance unless `unsettledOnly`, and a refund awaiting approval counts
// nowhere. Only the unsettled lines when `unsettledOnly`. Returns the lines
// written.
int repairCustomerBalances(const core::Context& ctx, qint64 customer, bool unsettledOnly);

} // namespace statements
