// The statement for correction: a customer's statement over the stored
// running balances (statements::stored over the customer ledger) whose
// balances an operator recomputes, in full or from the last corrected
// line on, and whose lines he hands to the settlement, the cash sales
// invoice and the paid refund invoice.
#pragma once

#include "ledger/core/BalanceRepair.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "statements/core/Statement.h"

#include <QList>
#include <QString>

namespace statements {

// The statement's lines over the stored balances (statements::stored over
// the customer ledger). The settled view lists the settled lines together
// with the carried settlement differences (code 9, settled or still open)
// and totals them all, while its opening counts the settled lines alone.
core::Outcome<Statement> correctionStatement(const core::Context& ctx, const Request& request);

// Recomputes the stored balances of the customer's lines in `currency`
// that the statement counts in `view` (the settled view recomputes the
// lines of every view: a settled line's balance is the account's), and
// only those: the customer's other currencies keep theirs. The full run
// starts from zero and clears the marks; the incremental one goes on after
// the last corrected line in date and key order and marks what it writes.
// One transaction. Refused, with nothing written, without a currency
// (kNoCurrency, an error on the currency switch "CheckBox3", the box the
// clerk reaches when the currency list is off) and, saying nothing,
// without a customer. Answers the lines written.
core::Outcome<int> correctStoredBalances(const core::Context& ctx, const QString& customer, const QString& currency,
                                         View view, ledger::RepairRun run);

// Why a line cannot go onto a paid refund invoice; empty when it can.
QString paidRefundRefusal(const Line& line);

// The lines `indexes` onto the workstation's refund-line scratch table,
// emptied first, each at its credit; answers the sum of their credits, what
// the invoice pays.
money::Amount handToPaidRefund(const core::Context& ctx, const Statement& s, const QList<int>& indexes,
                               qint64 customer, const QString& name);

} // namespace statements
