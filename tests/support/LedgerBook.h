// A small book for the general ledger's reports and checks: a chart of four
// levels, a year of journal entries in two currencies (an opening balance,
// a sale, a receipt, a payment, one entry left unbalanced on purpose, one
// line on an account missing from the chart), the vouchers behind them (one
// receipt without an operation serial) and three services (one without its
// vendor-ledger row, one voided). The figures the tests expect are worked
// out by hand in LedgerBook.cpp beside the rows.
#pragma once

#include <QString>

namespace vtest {

// Writes the book into `database` (its journal, chart, vouchers, ledgers
// and services must be empty).
void buildLedgerBook(const QString& database);

} // namespace vtest
