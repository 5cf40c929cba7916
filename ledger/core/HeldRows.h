// The held mark of a document's rows, written with the rest of the posting
// layer (ledger/core/Posting.cpp).
#pragma once

#include "ledger/core/Posting.h"

namespace ledger {

// ---- the held mark of a document's rows
//
// A receipt paid otherwise than in cash may be saved held (`chqflg` 1)
// until the bank confirms it; the balances count its customer-ledger rows
// only once it is approved (0). The mark is set on every row of the
// document `key` (its docno; its code as srvcode of the journal lines and
// customer rows, srvstype of the vendor rows; its serial when it has one,
// rows written before serials taken too) in the branch `officeId`
// (costcenter, GenOfficeID, officeid), whatever currency each row carries.
// core::faultPoint fires with each table's name before it is written, in
// the order journal, customer, vendor (the order a voucher's change or
// void takes the same rows in). std::invalid_argument for a key
// without a document number or a code.
struct HeldRows {
    quint64 customer = 0, vendor = 0, journal = 0;
};
HeldRows markHeldRows(const core::Context& ctx, const DocumentKey& key, int officeId, bool held);

} // namespace ledger
