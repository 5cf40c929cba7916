// The stored running balances of a statement's ledger (`Balance` of the
// customer and vendor ledgers), written by the core repair
// (ledger/core/BalanceRepair.h) from the very lines and values the
// statement's Descriptor counts: after a repair the stored statement shows
// what the computed one does.
#pragma once

#include "ledger/core/BalanceRepair.h"
#include "statements/core/Statement.h"

namespace statements {

// The repair's selection of the party's lines in one currency that the
// statement `d` counts in `view`: its exclusions, the view's condition and
// the line's value in that currency's columns.
ledger::BalanceSelection storedSelection(const core::Context& ctx, const Descriptor& d, qint64 party,
                                         const QString& currency, View view);

// Repairs, in one transaction, the stored balances of the party's lines in
// `currency`, or of every currency of its lines when `currency` is empty,
// each currency on its own from its own columns: in full, or only the lines
// not marked yet after the last marked one (customer ledger). Returns the
// lines written.
int repairStoredBalances(const core::Context& ctx, const Descriptor& d, qint64 party, View view,
                         const QString& currency = QString(), ledger::RepairRun run = ledger::RepairRun::Full);

} // namespace statements
