/*
 * Builds the SQL that inserts, rewrites, voids and deletes rows of `invmovement`, and guards what
 * settled rows were settled on. Rewriting, voiding and deleting first pass through heldMovements,
 * whose locking read yields the stored values; a forbidden change throws before the write is sent.
 * The locks last only as long as the transaction, so the caller must hold one open across the
 * check and the write. Inserting skips this check, as a new row replaces nothing that is settled.
 * Inserts and rewrites round amounts and normalise the customer number in the same way.
 */
#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/LedgerRows.h"

#include "shell/core/FaultHook.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Text.h"

#include <QStringList>

#include <stdexcept>

namespace ledger {

namespace {

// The rows `sns` of the ledger by invoices, read with their locks.
struct HeldMovement {
    qint64 sn = 0;
    bool settled = false;
    qint64 number = 0;   // the settlement's number
    QString settlement;  // six digits
    QString docno;
    // heldMovements always fills xcurr here, which sameFigures relies on when it dereferences the
    // held side.
    MovementFigures figures;
};

// The keys go into the SQL text instead of being bound, which works because only positive integers
// get through: {7, 12} gives "7,12". An empty list gives an empty string, and `IN ()` is not valid
// MySQL, so callers that take a list return early when it is empty.
QString keyList(const QList<qint64>& sns)
{
    QStringList keys;
    for (qint64 sn : sns) {
        if (sn <= 0)
            throw std::invalid_argument("rows of the ledger by invoices are found by their key");
        keys << QString::number(sn);
    }
    return keys.join(QLatin1Char(','));
}

// A key with no row simply yields no element, so the callers treat a missing row like one that is
// not settled. FOR UPDATE keeps the rows found locked until the transaction ends, so no other
// session can settle them between this check and the write that follows. With several settled
// rows, the ascending order means the lowest key is the one named in the refusal.
QList<HeldMovement> heldMovements(const core::Context& ctx, const QList<qint64>& sns)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn, applyx, compromise, TRIM(IFNULL(Docno, '')), TRIM(IFNULL(agencyid, '')), "
                            "Debit, Credit, amount, TRIM(IFNULL(xcurr, '')) FROM invmovement WHERE sn IN (%1) "
                            "ORDER BY sn FOR UPDATE")
                 .arg(keyList(sns)));
    q.open();
    QList<HeldMovement> held;
    for (; !q.eof(); q.next()) {
        HeldMovement h;
        h.sn = q.field(0).asInt64();
        h.settled = q.field(1).asInteger() != 0;
        h.number = q.field(2).asInt64();
        // Padded for the message only: 42 becomes "000042", and a number longer than six digits
        // stays whole. The plain value stays in `number` for leaveSettlementForRowAnew to return.
        h.settlement = QString::number(h.number).rightJustified(6, QLatin1Char('0'));
        h.docno = q.field(3).asString();
        h.figures = {q.field(4).asString(), money::Amount::of(q.field(5)), money::Amount::of(q.field(6)),
                     money::Amount::of(q.field(7)), q.field(8).asString()};
        held << h;
    }
    return held;
}

[[noreturn]] void refuseSettled(const HeldMovement& h, const char* what)
{
    // The three texts are filled in by one arg call, so a "%2" inside a document number is not
    // taken for a placeholder.
    throw vdb::DbError(1644, QLatin1String(core::kMarkedRowState),
                       QStringLiteral("الحركة %1 داخلة في التسوية بالفواتير رقم %2، %3 قبل الغاء التسوية")
                           .arg(h.docno, h.settlement, QString::fromUtf8(what)));
}

// Refuses when one of the rows `sns` is settled: they are about to go.
void refuseSettledTakenAway(const core::Context& ctx, const QList<qint64>& sns)
{
    for (const HeldMovement& h : heldMovements(ctx, sns))
        if (h.settled)
            refuseSettled(h, "لا يمكن حذفها او الغاؤها");
}

// Stored texts may differ from new ones in padding or letter case without being a change: " usd"
// equals "USD".
bool sameText(const QString& now, const QString& held)
{
    return now.trimmed().compare(held.trimmed(), Qt::CaseInsensitive) == 0;
}

// The order of the arguments matters: `now` may lack a currency, which skips that comparison,
// while `was` must carry one.
bool sameFigures(const MovementFigures& now, const MovementFigures& was)
{
    return sameText(now.agencyId, was.agencyId) && (!now.xcurr || sameText(*now.xcurr, *was.xcurr)) &&
           now.debit == was.debit && now.credit == was.credit && now.amount == was.amount;
}

const char* const kNoChange = "لا يمكن تغيير مبلغها او عملتها او عميلها";

} // namespace

// A settled row may still be rewritten when its figures stay the same, for example with a new date
// or description.
void refuseSettledMovementChange(const core::Context& ctx, qint64 sn, const MovementFigures& now)
{
    for (const HeldMovement& h : heldMovements(ctx, {sn}))
        if (h.settled && !sameFigures(now, h.figures))
            refuseSettled(h, kNoChange);
}

// One key gives at most one row, so each path through the loop body ends the call; the loop only
// covers the case of no row, which answers none.
std::optional<qint64> leaveSettlementForRowAnew(const core::Context& ctx, qint64 sn, const MovementFigures& now)
{
    for (const HeldMovement& h : heldMovements(ctx, {sn})) {
        if (!h.settled)
            return std::nullopt;
        if (!sameFigures(now, h.figures))
            refuseSettled(h, kNoChange);
        // Only this row leaves: the settlement's other rows keep their
        // marks, and the row written anew takes its place under the number.
        core::faultPoint("invmovement");
        // Both columns are cleared, so the number survives only in the returned value: the caller
        // must put it on the new row or the settlement loses a member.
        ctx.company().execute(
            QStringLiteral("UPDATE invmovement SET applyx = 0, compromise = 0 WHERE sn = %1").arg(h.sn));
        return h.number;
    }
    return std::nullopt;
}

quint64 removeMovements(const core::Context& ctx, const QList<qint64>& sns)
{
    if (sns.isEmpty())
        return 0;
    refuseSettledTakenAway(ctx, sns);
    core::faultPoint("invmovement");
    // The rows deleted here were locked by the check above, so their settled flags cannot have
    // changed since.
    return ctx.company().execute(QStringLiteral("DELETE FROM invmovement WHERE sn IN (%1)").arg(keyList(sns)));
}

quint64 voidMovements(const core::Context& ctx, const QList<qint64>& sns, const MovementVoid& marks)
{
    if (sns.isEmpty())
        return 0;
    refuseSettledTakenAway(ctx, sns);
    core::faultPoint("invmovement");
    vdb::Query q(ctx.company());
    // The SET list and its bindings grow together, so a placeholder never stands without a value.
    // With only a status given, the list ends in ", xstatus = :st" and the description and remarks
    // columns are not touched.
    QString set = QStringLiteral("Debit = 0, Credit = 0, amount = 0");
    if (!marks.status.isEmpty()) {
        set += QStringLiteral(", xstatus = :st");
        q.bind(QStringLiteral("st"), marks.status);
    }
    if (!marks.description.isEmpty()) {
        set += QStringLiteral(", description = :ds");
        q.bind(QStringLiteral("ds"), marks.description);
    }
    if (!marks.remarks.isEmpty()) {
        set += QStringLiteral(", Remarks = :rm");
        q.bind(QStringLiteral("rm"), marks.remarks);
    }
    q.setSql(QStringLiteral("UPDATE invmovement SET ") + set + QStringLiteral(" WHERE sn IN (%1)").arg(keyList(sns)));
    return q.exec();
}

vdb::Insert movementInsert(const core::Context& ctx, const MovementRow& r)
{
    // A serial of 0 is accepted only together with serialDrawn, since the writing statement then
    // supplies it.
    if (r.seqsn <= 0 && !r.serialDrawn)
        throw std::invalid_argument("a posting to the ledger by invoices needs the serial of its operation");
    // Debit and credit are kept to the local currency's places, while `amount`, in the row's own
    // currency, is rounded to kMaxPlaces. With ctx.places at 2, a debit of 10.004 is stored as
    // 10.00.
    const auto local = [&](const money::Amount& a) { return a.rounded(ctx.places).toVariant(); };
    vdb::Insert ins(QStringLiteral("invmovement"));
    // The customer's number in its one form, whatever the form was typed in.
    ins.set(QStringLiteral("agencyid"), vtext::partyNumber(r.agencyId))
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
    // Normalised once and used for both the comparison and the write, so another typed form of the
    // same customer number does not count as a change of customer on a settled row.
    const QString agency = vtext::partyNumber(r.agencyId);
    // Compared as they will be stored: unrounded figures could differ from the row in decimals
    // that are never written, and a settled row would be refused for no real change.
    refuseSettledMovementChange(ctx, sn,
                                {agency, r.debit.rounded(ctx.places), r.credit.rounded(ctx.places),
                                 r.amount.rounded(money::kMaxPlaces), r.xcurr});
    vdb::Query q(ctx.company());
    // A serial still to be drawn is put on the row by the statement that
    // draws it; the row keeps its own until then.
    q.setSql(QStringLiteral("UPDATE invmovement SET agencyid = :agency, GenAccno = :acc, XDate = :xdate, "
                            "Docno = :doc, Debit = :debit, Credit = :credit, Remarks = :remarks, paxname = :pax, "
                            "description = :descr, optype = :kind, xcurr = :xcurr, xrate = :xrate, "
                            "amount = :amount, seqsn = ") +
             (r.serialDrawn ? QStringLiteral("seqsn") : QStringLiteral(":seqsn")) +
             QStringLiteral(", xstatus = NULL WHERE sn = :sn"));
    q.bind(QStringLiteral("agency"), agency).bind(QStringLiteral("acc"), r.accno);
    q.bind(QStringLiteral("xdate"), r.xdate).bind(QStringLiteral("doc"), r.docno);
    q.bind(QStringLiteral("debit"), local(r.debit)).bind(QStringLiteral("credit"), local(r.credit));
    q.bind(QStringLiteral("remarks"), r.remarks).bind(QStringLiteral("pax"), r.paxname);
    q.bind(QStringLiteral("descr"), r.description).bind(QStringLiteral("kind"), int(r.kind));
    q.bind(QStringLiteral("xcurr"), r.xcurr).bind(QStringLiteral("xrate"), r.xrate.toVariant());
    q.bind(QStringLiteral("amount"), r.amount.rounded(money::kMaxPlaces).toVariant());
    // Bound only when the text holds `:seqsn`; with a drawn serial the column is set to itself and
    // there is no such placeholder.
    if (!r.serialDrawn)
        q.bind(QStringLiteral("seqsn"), r.seqsn);
    q.bind(QStringLiteral("sn"), sn);
    return q.exec();
}

} // namespace ledger
