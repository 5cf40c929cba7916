// A document's rows found under its own row: for a caller that holds the
// document's own row (every write of the document's rows waits on it) and
// made its transaction's first plain read after taking it, so that plain
// reads see the rows as committed also at REPEATABLE READ. The rows are
// found by reads that lock nothing and then locked, checked and written by
// their keys: at REPEATABLE READ a locking read or a write along another
// index (the service's, the serial's, the entry's) held the gap past the
// document's rows, where the next document's new rows go, and two voids,
// or a void and a new save, each holding such a gap and inserting into the
// other's, met in a circle. Written with the rest of the posting layer
// (ledger/core/Posting.cpp).
#pragma once

#include "ledger/core/Posting.h"

namespace ledger {

// The keys of the rows `which` of the ledger, ascending, found by a read
// that locks nothing; the caller then locks, checks and removes them as
// RowSelection::ofRows of these keys.
QList<qint64> rowsUnderHeldRow(const core::Context& ctx, RowLedger ledger, const RowSelection& which);

// voidDocument of a document whose row the caller holds: its journal lines
// and ledger rows found so, then guarded and zeroed by their keys.
int voidHeldDocument(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry, const VoidMarks& marks);

} // namespace ledger
