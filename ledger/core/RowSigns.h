// A refund's ledger rows given their refund's sign after the fact: rows
// posted while the refund's amounts were still positive keep their debit
// and credit on the right sides but carry a positive `amount` (the movement
// in the row's own currency), where a refund's is negative. Found by their
// selection (ledger/core/Posting.h) inside the caller's transaction;
// core::faultPoint with the table's name runs before each write.
#pragma once

#include "ledger/core/Posting.h"

namespace ledger {

// Makes `amount` negative on those of the customer-ledger rows `which` that
// carry the status `status` (a refund's, "RF"). Returns the rows changed.
quint64 negateCustomerAmounts(const core::Context& ctx, const RowSelection& which, const QString& status);
// The same for vendor-ledger rows.
quint64 negateVendorAmounts(const core::Context& ctx, const RowSelection& which, const QString& status);

} // namespace ledger
