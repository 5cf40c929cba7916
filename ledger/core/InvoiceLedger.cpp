#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/LedgerRows.h"

#include <stdexcept>

namespace ledger {

vdb::Insert movementInsert(const core::Context& ctx, const MovementRow& r)
{
    if (r.seqsn <= 0 && !r.serialDrawn)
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
        .set(QStringLiteral("seqsn"),
             r.serialDrawn ? QVariant::fromValue(vdb::Variable{kDrawnSerial}) : QVariant(r.seqsn));
    return ins;
}

void writeMovement(const core::Context& ctx, const MovementRow& r) { movementInsert(ctx, r).exec(ctx.company()); }

quint64 rewriteMovement(const core::Context& ctx, qint64 sn, const MovementRow& r)
{
    if (sn <= 0)
        throw std::invalid_argument("a row of the ledger by invoices is rewritten by its key");
    if (r.seqsn <= 0 && !r.serialDrawn)
        throw std::invalid_argument("a posting to the ledger by invoices needs the serial of its operation");
    const auto local = [&](const money::Amount& a) { return a.rounded(ctx.places).toVariant(); };
    vdb::Query q(ctx.company());
    // A serial still to be drawn is put on the row by the statement that
    // draws it; the row keeps its own until then.
    q.setSql(QStringLiteral("UPDATE invmovement SET agencyid = :agency, GenAccno = :acc, XDate = :xdate, "
                            "Docno = :doc, Debit = :debit, Credit = :credit, Remarks = :remarks, paxname = :pax, "
                            "description = :descr, optype = :kind, xcurr = :xcurr, xrate = :xrate, "
                            "amount = :amount, seqsn = ") +
             (r.serialDrawn ? QStringLiteral("seqsn") : QStringLiteral(":seqsn")) +
             QStringLiteral(", xstatus = NULL WHERE sn = :sn"));
    q.bind(QStringLiteral("agency"), r.agencyId).bind(QStringLiteral("acc"), r.accno);
    q.bind(QStringLiteral("xdate"), r.xdate).bind(QStringLiteral("doc"), r.docno);
    q.bind(QStringLiteral("debit"), local(r.debit)).bind(QStringLiteral("credit"), local(r.credit));
    q.bind(QStringLiteral("remarks"), r.remarks).bind(QStringLiteral("pax"), r.paxname);
    q.bind(QStringLiteral("descr"), r.description).bind(QStringLiteral("kind"), int(r.kind));
    q.bind(QStringLiteral("xcurr"), r.xcurr).bind(QStringLiteral("xrate"), r.xrate.toVariant());
    q.bind(QStringLiteral("amount"), r.amount.rounded(money::kMaxPlaces).toVariant());
    if (!r.serialDrawn)
        q.bind(QStringLiteral("seqsn"), r.seqsn);
    q.bind(QStringLiteral("sn"), sn);
    return q.exec();
}

} // namespace ledger
