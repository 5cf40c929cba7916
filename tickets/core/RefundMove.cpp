#include "tickets/core/RefundMove.h"

#include "invoicing/core/RefundOwed.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "services/core/ModifyService.h"
#include "services/core/MoveServices.h"
#include "services/core/ServiceJournal.h"
#include "shell/core/Audit.h"
#include "shell/core/DocumentDates.h"
#include "shell/core/FaultHook.h"
#include "shell/core/SaveRun.h"

namespace tickets {

namespace {

using money::Amount;

core::Outcome<> refusedError(const char* text)
{
    return core::Outcome<>::refuse(QString::fromUtf8(text), QString(), core::Severity::Error);
}

QString notFound() { return QStringLiteral("لا توجد تذكرة مرجعة بهذا الرقم لشركة الخطوط"); }

// The customer the form shows the refund leaving: its number as typed,
// else the one the lookup found; none when neither names one.
std::optional<qint64> shownCustomer(const RefundMoveRequest& r)
{
    bool number = false;
    const qint64 typed = r.customerNo.trimmed().toLongLong(&number);
    if (number)
        return typed;
    if (r.refund.agentId != 0)
        return r.refund.agentId;
    return std::nullopt;
}

core::Outcome<> move(const core::Context& ctx, const RefundMoveRequest& r, const services::CustomerChoice& to)
{
    const FoundRefund& f = r.refund;
    return core::saveInTransaction<core::Outcome<>>(
        ctx.company(), [&]() -> core::Outcome<> {
            vdb::Query q(ctx.company());
            // The cashier rows, then the ledger rows by their keys: the order
            // every save takes them in (ledger/core/LedgerRows.cpp).
            q.setSql(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE usn = :u AND docno = :d AND airlineid = :a "
                                    "AND status = 2 AND (invstatus <> 0 OR COALESCE(paid, 0) <> 0 OR paidout <> 0) "
                                    "FOR UPDATE"));
            q.bind(QStringLiteral("u"), f.usn).bind(QStringLiteral("d"), f.docno).bind(QStringLiteral("a"), f.airline);
            q.open();
            const bool paid = q.field(0).asInteger() > 0;
            q.close();
            vdb::Connection& conn = ctx.company();
            const QList<qint64> found = ledger::lockFoundRows(
                conn, ledger::RowLedger::Customer,
                QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1 AND Docno = %2 AND airlineid = %3 "
                               "AND Status = 'RF'")
                    .arg(QString::number(f.usn), conn.quote(f.docno), conn.quote(f.airline)));
            QStringList foundKeys{QStringLiteral("0")};
            for (qint64 k : found)
                foundKeys << QString::number(k);
            q.clearParams();
            q.setSql(QStringLiteral("SELECT Credit, applyx, compromise, agentid, oldagentid, sn, %1 FROM agentmove "
                                    "WHERE sn IN (%2) ORDER BY sn FOR UPDATE")
                         .arg(invoicing::refundOwedColumns(), foundKeys.join(QLatin1Char(','))));
            q.open();
            if (q.eof())
                core::rollBackWith(core::Outcome<>::refuse(notFound(), QStringLiteral("E8"), core::Severity::Error));
            // What the customer will be owed: the credit less the new
            // commission, which replaces any earlier one.
            const invoicing::RefundOwed held = invoicing::refundOwedOf(ctx, q, 6);
            const invoicing::RefundOwed owed = invoicing::refundOwed(ctx, held.currency, held.rate, Amount::of(q.field(8)),
                                                                     Amount::of(q.field(9)), -r.commission);
            const QString recorded = q.field(4).asString().trimmed();
            const QString leaving = recorded.isEmpty() ? q.field(3).asString() : recorded;
            // The refund leaves the customer the form shows: one another
            // workstation gave another customer since it was looked up is
            // not moved again over that move, nor its commission typed over
            // what that customer was charged.
            const qint64 standsOn = q.field(3).asInt64();
            if (const std::optional<qint64> shown = shownCustomer(r); shown && *shown != standsOn)
                core::rollBackWith(core::Outcome<>::refuse(
                    QStringLiteral("تم تغيير جهة هذا الترجيع من مستخدم آخر بعد عرضه، وهي الآن الجهة رقم %1، لم يتم "
                                   "الحفظ. اعرض التذكرة من جديد ثم أعد التبديل")
                        .arg(standsOn),
                    QStringLiteral("E8"), core::Severity::Error));
            bool settled = paid;
            QList<qint64> rows;
            for (; !q.eof(); q.next()) {
                settled = settled || q.field(1).asBoolean() || services::isSettled(q.field(2).asString());
                rows.append(q.field(5).asInt64());
            }
            q.close();
            if (settled)
                core::rollBackWith(refusedError("لا يمكن تبديل جهة ترجيع سبقت تسويته او سداده"));

            // The former customer the operator gave, or else the one already
            // recorded, or else the one the refund leaves: the new customer's
            // refunds account shows whose refund it was first.
            const QString former = r.oldAgent.trimmed().isEmpty() ? leaving : r.oldAgent.trimmed();
            core::faultPoint("agentmove");
            ledger::moveCustomerRows(ctx, ledger::RowSelection::ofRows(rows),
                                     {to.number.toLongLong(), to.account, former, r.date});
            // The refund commission is the refund's own column, beside the move.
            ledger::changeCustomerRows(ctx, ledger::RowSelection::ofRows(rows),
                                       ledger::CustomerChange().set(ledger::CustomerColumn::ExtraCommission,
                                                                    -r.commission));

            // The cashier item follows what the customer is owed rather than
            // shrinking by the commission at every move, in the item's own
            // currency, the refund's: a dollar refund's item holds dollars.
            core::faultPoint("cashier");
            q.setSql(QStringLiteral("UPDATE cashier SET custid = :n, genaccno = :acc, agentname = :name, total = :t, "
                                    "grandtot = :t, dueamount = :t, amount = :t") +
                     (r.date ? QStringLiteral(", xdate = :dt") : QString()) +
                     QStringLiteral(" WHERE usn = :u AND docno = :d AND airlineid = :a AND status = 2"));
            q.clearParams();
            q.bind(QStringLiteral("n"), to.number).bind(QStringLiteral("acc"), to.account);
            q.bind(QStringLiteral("name"), to.name).bind(QStringLiteral("t"), (-owed.own).toVariant());
            if (r.date)
                q.bind(QStringLiteral("dt"), *r.date);
            q.bind(QStringLiteral("u"), f.usn).bind(QStringLiteral("d"), f.docno).bind(QStringLiteral("a"), f.airline);
            q.exec();

            // The service row and its journal's customer line go with the
            // ledger, by the service's key, so that the new customer's
            // account holds the refund in the journal as in his ledger, and
            // the commission is booked as earned.
            q.setSql(QStringLiteral("SELECT clientglaccno FROM foreigntrans WHERE sn = :u FOR UPDATE"));
            q.clearParams();
            q.bind(QStringLiteral("u"), f.usn);
            q.open();
            const QString formerAccount = q.eof() ? QString() : q.field(0).asString().trimmed();
            q.close();
            core::faultPoint("foreigntrans");
            q.setSql(QStringLiteral("UPDATE foreigntrans SET clientglaccno = :acc") +
                     (r.date ? QStringLiteral(", xdate = :dt") : QString()) + QStringLiteral(" WHERE sn = :u"));
            q.clearParams();
            q.bind(QStringLiteral("acc"), to.account).bind(QStringLiteral("u"), f.usn);
            if (r.date)
                q.bind(QStringLiteral("dt"), *r.date);
            q.exec();
            if (const auto refused = services::repostRefundJournal(ctx, f.usn, formerAccount))
                core::rollBackWith(*refused);

            core::faultPoint("traceop");
            core::WriteTrace(ctx, QStringLiteral("تبديل جهة ترجيع "), r.ticketBox, r.customerNo.trimmed(),
                             r.newCustomerNo.trimmed(), QStringLiteral("0"));
            core::Outcome<> done = core::Outcome<>::done({}, QStringLiteral("تم تبديل جهة الترجيع  هذه  بنجاح"));
            done.severity = core::Severity::Confirmation;
            return done;
        });
}

} // namespace

std::optional<FoundRefund> findRefund(const core::Context& ctx, const QString& airline, const QString& ticket)
{
    if (airline.trimmed().isEmpty() || ticket.trimmed().isEmpty())
        return std::nullopt;
    vdb::Query q(ctx.company());
    // The ticket of exactly that number first: a shorter typed number that
    // begins several tickets' numbers finds one of them, and the move then
    // rewrites that one only.
    q.setSql(QStringLiteral("SELECT usn, Docno, extracomm, agentid, paxname, XDate, oldagentid FROM agentmove "
                            "WHERE Docno LIKE :t AND airlineid = :a AND Status = 'RF' "
                            "ORDER BY Docno = :exact DESC, sn LIMIT 1"));
    q.bind(QStringLiteral("t"), vdb::likeBeginning(ticket.trimmed()));
    q.bind(QStringLiteral("a"), airline.trimmed()).bind(QStringLiteral("exact"), ticket.trimmed());
    q.open();
    if (q.eof())
        return std::nullopt;
    FoundRefund f;
    f.usn = q.field(0).asInt64();
    f.airline = airline.trimmed();
    f.docno = q.field(1).asString();
    f.extracomm = Amount::of(q.field(2));
    f.agentId = q.field(3).asInt64();
    f.paxname = q.field(4).asString();
    f.xdate = q.field(5).asDate();
    f.oldagentid = q.field(6).asString();
    return f;
}

core::Outcome<> reassignRefund(const core::Context& ctx, const RefundMoveRequest& r)
{
    using O = core::Outcome<>;
    if (r.refund.airline.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد شركة الخطوط"), QStringLiteral("T444"));
    if (r.ticketBox.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد رقم التذكرة"), QStringLiteral("E8"));
    if (r.customerName.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد اسم الجهة القديمة"), QStringLiteral("EE2"));
    if (r.newCustomerName.trimmed().isEmpty())
        return O::refuse(QStringLiteral("يجب تحديد اسم الجهة الجديدة"), QStringLiteral("CB22"));
    if (r.refund.usn == 0 || r.refund.docno.isEmpty())
        return O::refuse(notFound(), QStringLiteral("E8"), core::Severity::Error);
    if (r.commission.isNegative())
        return O::refuse(QStringLiteral("عمولة الترجيع غير صحيحة"), QStringLiteral("Edit2"), core::Severity::Error);
    // The refund's new date, when one is given, is a document's.
    if (r.date)
        if (const std::optional<O> far = core::documentDateRefusal(ctx, *r.date, QStringLiteral("DTP1")))
            return *far;
    const std::optional<services::CustomerChoice> to = services::customerNumbered(ctx, r.newCustomerNo);
    if (!to)
        return O::refuse(QStringLiteral("هذا الرقم غير موجود"), QStringLiteral("CBB1"), core::Severity::Error);
    const QString question = QStringLiteral("هل ترغب فعلاً في تغيير الجهة من ") + QStringLiteral("\r\n") +
                             r.customerName + QStringLiteral("\r\n") + QStringLiteral(" الى ") +
                             QStringLiteral("\r\n") + r.newCustomerName;
    const services::CustomerChoice customer = *to;
    return O::ask(question, [&ctx, r, customer](bool yes) {
        if (!yes)
            return O::refuse(QString());
        return move(ctx, r, customer);
    });
}

} // namespace tickets
