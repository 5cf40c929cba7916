// The customer statement of installation 172: the customer ledger read as
// the customer statement reads it (statements/core/Ledgers.h), over the
// running balances the ledger keeps on its lines, with the registration
// number of each line's sold service beside it and one more narrowing, the
// customer a line was moved from, which picks the lines to list and leaves
// the customer's figures whole. Its stored balances are repaired by the
// core repair (ledger/core/BalanceRepair.h) over the very lines and values
// the statement counts, fully or after the last line already repaired.
#pragma once

#include "ledger/core/BalanceRepair.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"
#include "statements/core/Statement.h"

#include <QString>

namespace statements {

// The customer ledger with the registration number of the line's sold
// service (text column "refno").
const Descriptor& installationLedger();

// The statement over the stored balances: the local columns in the local
// currency, the signed amounts in any other (run from the sum of the earlier
// ones). With a source customer (`oldagentid`), only the lines moved from
// that customer are listed; the opening, the totals and the stored closing
// stay the customer's over every line of the view.
core::Outcome<Statement> installationStatement(const core::Context& ctx, const Request& r,
                                               const QString& sourceCustomer = QString());

// Keeps only the lines whose text column `column` reads `value` (trimmed);
// the statement's figures do not change.
void keepLinesWithText(Statement& s, const QString& column, const QString& value);

// The view whose lines a repair made from the statement in `shown` counts:
// the unsettled lines in the unsettled view, every line otherwise.
View repairView(View shown);

// Repairs the customer's stored balances as the statement counts them in
// `view` (through repairView): in `currency`, or each currency of the
// customer's lines on its own when it is empty; in full, or only the lines
// after the last one the incremental repair marked. Nothing for a customer
// number that is not a number. Returns the lines written.
int repairInstallationBalances(const core::Context& ctx, const QString& customer, const QString& currency,
                               View view, ledger::RepairRun run);

} // namespace statements
