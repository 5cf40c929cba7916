/*
 * Passes a by-invoices row to the ledger, as an insert for the caller to send or as a rewrite of
 * row `sn`, after marking its own copy with `serialDrawn`.
 */
#include "vouchers/core/VoucherRowParts.h"

#include "shell/core/FaultHook.h"

namespace vouchers::rowparts {

vdb::Insert movementInsertOf(const core::Context& ctx, ledger::MovementRow m, bool serialDrawn)
{
    core::faultPoint("invmovement");
    m.serialDrawn = serialDrawn;
    return ledger::movementInsert(ctx, m);
}

void rewriteMovementOf(const core::Context& ctx, qint64 sn, ledger::MovementRow m, bool serialDrawn)
{
    core::faultPoint("invmovement");
    m.serialDrawn = serialDrawn;
    ledger::rewriteMovement(ctx, sn, m);
}

} // namespace vouchers::rowparts
