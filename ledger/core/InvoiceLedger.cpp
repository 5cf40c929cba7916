#include "ledger/core/InvoiceLedger.h"

#include <stdexcept>

namespace ledger {

vdb::Insert movementInsert(const core::Context& ctx, const MovementRow& r)
{
    if (r.seqsn <= 0)
        throw std::invalid_argument("a posting to the ledger by invoices needs the serial of its operation");
    const auto local = [&](const money::Amount& a) { return a.rounded(ctx.places).toVariant(); };
    vdb::Insert ins(QStringLiteral("invmovement"));
    ins.set(QStringLiteral("agencyid"), r.agencyId)
        .set(QStringLiteral("GenAccno"), r.accno)
        .set(QStringLiteral("XDate"), r.xdate)
        .set(QStringLiteral("Docno"), r.docno)
        .set(QStringLiteral("Debit"), local(r.debit))
        .set(QStringLiteral("Credit"), local(r.credit))
        .set(QStringLiteral("Balance"), 0)
        .set(QStringLiteral("Remarks"), r.remarks)
        .set(QStringLiteral("paxname"), r.paxname)
        .set(QStringLiteral("description"), r.description)
        .set(QStringLiteral("OpID"), r.opid)
        .set(QStringLiteral("GenCompID"), ctx.compId)
        .set(QStringLiteral("Status"), 1)
        .set(QStringLiteral("optype"), int(r.kind))
        .set(QStringLiteral("xcurr"), r.xcurr)
        .set(QStringLiteral("xrate"), r.xrate.toVariant())
        .set(QStringLiteral("amount"), r.amount.rounded(money::kMaxPlaces).toVariant())
        .set(QStringLiteral("seqsn"), r.seqsn);
    return ins;
}

void writeMovement(const core::Context& ctx, const MovementRow& r) { movementInsert(ctx, r).exec(ctx.company()); }

} // namespace ledger
