#include "tickets/core/RefundApproval.h"

#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "services/core/ModifyService.h"
#include "services/core/ServiceJournal.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Numbers.h"

namespace tickets {

namespace {

using money::Amount;

core::Outcome<> refusedError(const char* text)
{
    return core::Outcome<>::refuse(QString::fromUtf8(text), QString(), core::Severity::Error);
}

QString shortDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The service's company commission, read as the approval reads it.
Amount serviceCommission(const core::Context& ctx, const RefundApprovalRow& row, bool lock)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT fccompcamount FROM foreigntrans WHERE sn = :k AND status = 'RF' AND docno = :d "
                            "ORDER BY sn LIMIT 1") +
             (lock ? QStringLiteral(" FOR UPDATE") : QString()));
    q.bind(QStringLiteral("k"), row.usn).bind(QStringLiteral("d"), row.docno);
    q.open();
    return q.eof() ? Amount() : Amount::of(q.field(0));
}

// One ledger row of a refund: its key, the commission its approval took
// off (in the row's own currency) and what one unit of that currency is in
// the local one.
struct RefundRow {
    qint64 sn = 0;
    Amount rfcomm;
    money::Rate toLocal;

    // `own` in the row's currency as the local columns hold it.
    Amount local(const core::Context& ctx, const Amount& own) const
    {
        return own.times(toLocal, money::kMaxPlaces).rounded(ctx.places);
    }
};

// The refund's ledger rows as they are now, locked: the first one's state
// (its credit in the refund's own currency), and each row.
struct HeldRefund {
    bool found = false;
    Amount credit, rfcomm;
    int rfStatus = 1;
    qint64 agentId = 0;
    bool settled = false;
    QList<RefundRow> rows;
};

HeldRefund holdRefund(const core::Context& ctx, const RefundApprovalRow& row)
{
    // The refund's rows and every row of the settlements they are in,
    // found by a read that locks nothing and locked by their keys at once,
    // in ascending order: a locking read along the service's index held its
    // entries against a save marking the same rows by their keys, and the
    // guard of the approval's change would then have locked the rest of a
    // settlement after them.
    const QString where = QStringLiteral(" FROM agentmove WHERE usn = :k AND usn <> 0 AND Docno = :d AND Status = 'RF'");
    {
        vdb::Query find(ctx.company());
        find.setSql(QStringLiteral("SELECT sn") + where);
        find.bind(QStringLiteral("k"), row.usn).bind(QStringLiteral("d"), row.docno);
        find.open();
        QList<qint64> keys;
        for (; !find.eof(); find.next())
            keys << find.field(0).asInt64();
        find.close();
        if (!keys.isEmpty())
            ledger::settlementRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofRows(keys));
    }
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT Credit, rfcomm, rfstatus, agentid, applyx, compromise, sn, xcredit, xcurr, xrate") +
             where + QStringLiteral(" ORDER BY sn"));
    q.bind(QStringLiteral("k"), row.usn).bind(QStringLiteral("d"), row.docno);
    q.open();
    HeldRefund h;
    for (bool first = true; !q.eof(); q.next(), first = false) {
        const QString currency = q.field(8).asString().trimmed();
        const bool local = currency.isEmpty() || currency.compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
        if (first) {
            h.found = true;
            // A local row's own-currency credit is its credit.
            h.credit = Amount::of(q.field(local ? 0 : 7));
            h.rfcomm = Amount::of(q.field(1));
            h.rfStatus = q.field(2).asInteger();
            h.agentId = q.field(3).asInt64();
        }
        h.settled = h.settled || q.field(4).asBoolean() || services::isSettled(q.field(5).asString());
        h.rows.append({q.field(6).asInt64(), Amount::of(q.field(1)),
                       local ? money::Rate::one() : money::Rate::of(q.field(9))});
    }
    return h;
}

// The commission `fee` (in the refund's own currency) taken off the row
// (a negative `fee` gives it back): its local credit, its own-currency
// credit and its signed amount move together, so that the row stays one
// movement in two currencies.
void takeCommission(const core::Context& ctx, const RefundRow& r, const Amount& fee, ledger::CustomerChange change)
{
    ledger::changeCustomerRows(ctx, ledger::RowSelection::ofRows({r.sn}),
                               change.add(ledger::CustomerColumn::Credit, -r.local(ctx, fee))
                                   .add(ledger::CustomerColumn::ForeignCredit, -fee)
                                   .add(ledger::CustomerColumn::Amount, fee));
}

// A refund whose cashier item was invoiced or paid out.
bool paidInCashier(const core::Context& ctx, qint64 usn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE usn = :k AND (invstatus <> 0 OR COALESCE(paid, 0) <> 0 "
                            "OR paidout <> 0) FOR UPDATE"));
    q.bind(QStringLiteral("k"), usn);
    q.open();
    return q.field(0).asInteger() > 0;
}

// Refused when the refund stands now on another customer than the list
// showed it on: another workstation moved it since (its commission then
// taken for that customer), and what was decided for the listed one is not
// charged to the customer who now holds it.
std::optional<core::Outcome<>> movedSinceListed(const RefundApprovalRow& row, const HeldRefund& h)
{
    if (h.agentId == row.agentId)
        return std::nullopt;
    return core::Outcome<>::refuse(QStringLiteral("تم تغيير جهة هذا الترجيع من مستخدم آخر بعد عرضه، وهي الآن الجهة رقم "
                                                  "%1، لم يتم الحفظ. اعرض قائمة الاعتماد من جديد")
                                       .arg(h.agentId),
                                   QString(), core::Severity::Error);
}

core::Outcome<> checkRow(const core::Context& ctx, qint64 agentId, int rfStatus, const Amount& credit,
                         const Amount& commission)
{
    if (agentId == 0 && !ctx.rights.CanRFCash)
        return refusedError("لا يوجد لديك صلاحية لاعتماد ترجيعات المبيعات النقدية");
    if (rfStatus == 0)
        return core::Outcome<>::refuse(ApprovalRefusal::Approved, QStringLiteral("هذا الترجيع معتمد "));
    if (!(credit > commission))
        return refusedError("عمولة الترجيع اكبر من او تساوي اكبر من قيمة الترجيع");
    return core::Outcome<>::done({});
}

} // namespace

QList<RefundApprovalRow> approvalRows(const core::Context& ctx, const ApprovalFilter& f)
{
    vdb::Query q(ctx.company());
    QString sql = QStringLiteral(
        "SELECT a.sn, a.xdate, a.AgentID, b.Agency, a.AirlineID, a.docno, a.paxname, a.routex, a.credit, a.MonyComm, "
        "a.RFStatus, a.usn, a.xcurr FROM agentmove a INNER JOIN agencies b ON a.agentid = b.agencyid "
        "WHERE a.xdate >= :d1 AND a.xdate <= :d2 AND a.Status = 'RF' AND a.xcurr = :cur");
    q.bind(QStringLiteral("d1"), f.from).bind(QStringLiteral("d2"), f.to);
    q.bind(QStringLiteral("cur"), f.currency.trimmed());
    if (f.customer) {
        sql += QStringLiteral(" AND a.agentid = :ag");
        q.bind(QStringLiteral("ag"), *f.customer);
    }
    if (f.airline) {
        sql += QStringLiteral(" AND a.airlineid = :air");
        q.bind(QStringLiteral("air"), f.airline->trimmed());
    }
    if (f.view == ApprovalView::Approved)
        sql += QStringLiteral(" AND coalesce(a.RFStatus, 0) = 0");
    else if (f.view == ApprovalView::Pending)
        sql += QStringLiteral(" AND coalesce(a.RFStatus, 0) <> 0");
    sql += QStringLiteral(" ORDER BY a.xdate, a.docno, a.sn");
    q.setSql(sql);
    q.open();
    QList<RefundApprovalRow> out;
    for (; !q.eof(); q.next()) {
        RefundApprovalRow r;
        int i = 0;
        r.sn = q.field(i++).asInt64();
        r.xdate = q.field(i++).asDate();
        r.agentId = q.field(i++).asInt64();
        r.agency = q.field(i++).asString();
        r.airlineId = q.field(i++).asString();
        r.docno = q.field(i++).asString();
        r.paxname = q.field(i++).asString();
        r.routex = q.field(i++).asString();
        r.credit = Amount::of(q.field(i++));
        r.monyComm = Amount::of(q.field(i++));
        r.rfStatus = q.field(i++).asInteger();
        r.usn = q.field(i++).asInt64();
        r.xcurr = q.field(i++).asString();
        out << r;
    }
    q.close();
    core::WriteTrace(ctx, QStringLiteral("تأكيد الترجيعات"), f.customerBox, shortDate(f.from), shortDate(f.to),
                     QStringLiteral("0"));
    return out;
}

core::Outcome<> approvalCheck(const core::Context& ctx, const RefundApprovalRow& row, const Amount& fee)
{
    return checkRow(ctx, row.agentId, row.rfStatus, row.credit, fee + serviceCommission(ctx, row, false));
}

core::Outcome<RefundNotice> approveRefund(const core::Context& ctx, const RefundApprovalRow& row, const Amount& fee,
                                          const QString& customerBox)
{
    using Result = core::Outcome<RefundNotice>;
    if (fee.isNegative())
        return Result::refuse(QStringLiteral("عمولة الترجيع غير صحيحة"), QStringLiteral("Edit3"), core::Severity::Error);
    return core::saveInTransaction<Result>(
        ctx.company(), [&]() -> Result {
            const HeldRefund h = holdRefund(ctx, row);
            if (!h.found)
                core::rollBackWith(Result::refusedAs(refusedError("هذا الترجيع غير موجود")));
            if (const auto moved = movedSinceListed(row, h))
                core::rollBackWith(Result::refusedAs(*moved));
            const Amount commission = fee + serviceCommission(ctx, row, true);
            const core::Outcome<> check = checkRow(ctx, h.agentId, h.rfStatus, h.credit, commission);
            if (check.refused())
                core::rollBackWith(Result::refusedAs(check));

            // The fee comes off what the customer is owed and is kept beside
            // it, so that a withdrawal can give it back.
            for (const RefundRow& r : h.rows)
                takeCommission(ctx, r, fee,
                               ledger::CustomerChange()
                                   .set(ledger::CustomerColumn::RefundStatus, 0)
                                   .set(ledger::CustomerColumn::RefundCommission, fee));

            core::faultPoint("foreigntrans");
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("UPDATE foreigntrans SET fccompcvalue = :c, fccompcamount = :c, fccompctype = 0, "
                                    "clientdue = -(ABS(clientdue) - :f) WHERE sn = :k AND docno = :d AND status = 'RF'"));
            q.clearParams();
            // The service's due is local: the fee goes off it at the row's rate.
            q.bind(QStringLiteral("c"), commission.toVariant())
                .bind(QStringLiteral("f"), h.rows.first().local(ctx, fee).toVariant());
            q.bind(QStringLiteral("k"), row.usn).bind(QStringLiteral("d"), row.docno);
            q.exec();
            // The journal follows the service: the customer is owed less, and
            // the commission is earned.
            if (const auto refused = services::repostRefundJournal(ctx, row.usn))
                core::rollBackWith(Result::refusedAs(*refused));

            // The notice's number and the audit row in the statement that
            // commits: the refund sequence's counter, which the refund
            // requests share, is held for that statement only.
            core::faultPoint("traceop");
            ledger::DrawingStatement last;
            const QString drawn = QStringLiteral("vNotice");
            last.draws << ledger::DrawingStatement::Draw{
                drawn, QStringLiteral("BIGINT"), core::drawStatement(ctx, core::NumberSequence::Refund, {}, drawn)};
            last.more << core::traceRow(ctx, QStringLiteral("اعتماد ترجيع"), row.docno, customerBox,
                                        QStringLiteral("0"), QStringLiteral("0"));
            core::faultPoint("rfsn");
            RefundNotice n;
            n.number = ledger::writeNumberedRows(ctx, last).value(0);
            n.agentId = h.agentId;
            n.agency = row.agency;
            n.airlineId = row.airlineId;
            n.docno = row.docno;
            n.paxname = row.paxname;
            n.amount = h.credit.abs();
            n.currency = row.xcurr;
            return Result::done(n, QStringLiteral("تم اعتماد هذه التذكرة بنجاح"));
        });
}

void tracePrintedNotice(const core::Context& ctx, const QString& docno, qint64 number)
{
    core::WriteTrace(ctx, QStringLiteral("طباعة اعتماد "), docno, core::sixDigits(number), QStringLiteral("0"),
                     QStringLiteral("0"));
}

core::Outcome<> withdrawApproval(const core::Context& ctx, const RefundApprovalRow& row, const QString& customerBox)
{
    return core::saveInTransaction<core::Outcome<>>(
        ctx.company(), [&]() -> core::Outcome<> {
            const HeldRefund h = holdRefund(ctx, row);
            if (!h.found)
                core::rollBackWith(refusedError("هذا الترجيع غير موجود"));
            if (const auto moved = movedSinceListed(row, h))
                core::rollBackWith(*moved);
            if (h.settled || paidInCashier(ctx, row.usn))
                core::rollBackWith(core::Outcome<>::refuse(ApprovalRefusal::Settled,
                                                           QStringLiteral("لا يمكن الغاء اعتماد ترجيع سبقت تسويته او سداده"),
                                                           QString(), core::Severity::Error));

            // Each row takes back the commission its approval took off.
            for (const RefundRow& r : h.rows)
                takeCommission(ctx, r, -r.rfcomm,
                               ledger::CustomerChange()
                                   .set(ledger::CustomerColumn::RefundStatus, 1)
                                   .set(ledger::CustomerColumn::RefundCommission, ctx.zero()));

            if (!h.rfcomm.isZero()) {
                core::faultPoint("foreigntrans");
                vdb::Query q(ctx.company());
                q.setSql(QStringLiteral("UPDATE foreigntrans SET fccompcvalue = fccompcvalue - :f, "
                                        "fccompcamount = fccompcamount - :f, clientdue = -(ABS(clientdue) + :l) "
                                        "WHERE sn = :k AND docno = :d AND status = 'RF'"));
                q.clearParams();
                q.bind(QStringLiteral("f"), h.rfcomm.toVariant());
                q.bind(QStringLiteral("l"), h.rows.first().local(ctx, h.rfcomm).toVariant());
                q.bind(QStringLiteral("k"), row.usn).bind(QStringLiteral("d"), row.docno);
                q.exec();
                if (const auto refused = services::repostRefundJournal(ctx, row.usn))
                    core::rollBackWith(*refused);
            }

            core::faultPoint("traceop");
            core::WriteTrace(ctx, QStringLiteral("الغاء اعتماد ترجيع"), row.docno, customerBox, QStringLiteral("0"),
                             QStringLiteral("0"));
            core::Outcome<> done = core::Outcome<>::done({}, QStringLiteral("تم الغاء اعتماد هذه التذكرة بنجاح"));
            done.severity = core::Severity::Confirmation;
            return done;
        });
}

} // namespace tickets
