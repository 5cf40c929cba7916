#include "tickets/core/RefundAccount.h"

#include "invoicing/core/PaidRefund.h"
#include "invoicing/core/RefundOwed.h"
#include "ledger/core/LineEdits.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "services/core/CancelService.h"
#include "services/core/ModifyService.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/RowWriters.h"
#include "shell/core/SaveRun.h"

namespace tickets {

namespace {

using money::Amount;

const QString kColumns =
    QStringLiteral("SELECT a.sn, a.tr, a.remarks, a.oldagentid, a.xdate, a.paxname, CONCAT(a.airlineid, '-', a.docno) "
                   "AS docno, a.applyx, a.compromise, a.status, a.debit, a.credit + a.extracomm AS credit, a.amount, "
                   "a.xcurr, a.xrate, a.airlineid, a.docno AS doc2, a.srvcode, b.servname, a.rfstatus, a.usn, %1 "
                   "FROM agentmove a INNER JOIN services b ON a.srvcode = b.servcode ")
        .arg(invoicing::refundOwedColumns(QStringLiteral("a.")));

RefundAccountRow readRow(const core::Context& ctx, const vdb::Query& q)
{
    RefundAccountRow r;
    int i = 0;
    r.sn = q.field(i++).asInt64();
    r.tr = q.field(i++).asInteger();
    r.remarks = q.field(i++).asString();
    r.oldagentid = q.field(i++).asString();
    r.xdate = q.field(i++).asDate();
    r.paxname = q.field(i++).asString();
    r.docno = q.field(i++).asString();
    r.applyx = q.field(i++).asBoolean();
    r.compromise = q.field(i++).asString();
    r.status = q.field(i++).asString();
    r.debit = Amount::of(q.field(i++));
    r.credit = Amount::of(q.field(i++));
    r.amount = Amount::of(q.field(i++));
    r.xcurr = q.field(i++).asString();
    r.xrate = money::Rate::of(q.field(i++));
    r.airlineid = q.field(i++).asString();
    r.doc2 = q.field(i++).asString();
    r.srvcode = q.field(i++).asInteger();
    r.servname = q.field(i++).asString();
    r.rfstatus = q.field(i++).asInteger();
    r.usn = q.field(i++).asInt64();
    r.owed = invoicing::refundOwedOf(ctx, q, i);
    return r;
}

std::optional<RefundAccountRow> rowKeyed(const core::Context& ctx, qint64 sn, bool lock)
{
    vdb::Query q(ctx.company());
    q.setSql(kColumns + QStringLiteral("WHERE a.sn = :sn") + (lock ? QStringLiteral(" FOR UPDATE") : QString()));
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    if (q.eof())
        return std::nullopt;
    return readRow(ctx, q);
}

core::Outcome<> refusedError(const char* text)
{
    return core::Outcome<>::refuse(QString::fromUtf8(text), QString(), core::Severity::Error);
}

struct ColumnRule {
    ledger::CustomerColumn column;
    int length;         // the most characters it holds; 0: a mark
    // A correction of the customer's ledger line, as the statement for
    // correction types the same column: it asks what that statement asks
    // (ledger::mayCorrectLines).
    bool correction;
};

ColumnRule ruleOf(RefundAccountColumn c)
{
    switch (c) {
    case RefundAccountColumn::OldAgent:
        return {ledger::CustomerColumn::FormerCustomer, 20, true};
    case RefundAccountColumn::Remarks:
        return {ledger::CustomerColumn::Remarks, 255, true};
    case RefundAccountColumn::Settled:
        return {ledger::CustomerColumn::Settled, 0, false};
    case RefundAccountColumn::Settlement:
        return {ledger::CustomerColumn::Settlement, 20, false};
    }
    return {ledger::CustomerColumn::Remarks, 255, true};
}

// The settled mark as typed: a tick's "true"/"false" or a digit.
std::optional<bool> markOf(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true"))
        return true;
    if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

} // namespace

QList<RefundAccountRow> refundAccountRows(const core::Context& ctx, const RefundAccountFilter& f)
{
    if (f.customerNo.trimmed().isEmpty())
        return {};
    vdb::Query q(ctx.company());
    QString sql = kColumns + QStringLiteral("WHERE a.agentid = :x1 AND a.xdate >= :d1 AND a.xdate <= :d2");
    q.bind(QStringLiteral("x1"), f.customerNo.trimmed());
    q.bind(QStringLiteral("d1"), f.from).bind(QStringLiteral("d2"), f.to);
    if (f.carrier) {
        sql += QStringLiteral(" AND a.airlineid = :x5");
        q.bind(QStringLiteral("x5"), *f.carrier);
    }
    if (f.branch) {
        sql += QStringLiteral(" AND a.genofficeid = :x9");
        q.bind(QStringLiteral("x9"), *f.branch);
    }
    if (f.oldAgent) {
        sql += QStringLiteral(" AND a.oldagentid = :x22");
        q.bind(QStringLiteral("x22"), f.oldAgent->trimmed());
    }
    sql += QStringLiteral(" ORDER BY a.xdate, a.sn");
    q.setSql(sql);
    q.open();
    QList<RefundAccountRow> out;
    for (; !q.eof(); q.next())
        out << readRow(ctx, q);
    q.close();
    core::WriteTrace(ctx, QStringLiteral("كشف حساب"), f.customerName, f.customerNo.trimmed(), QStringLiteral("0"),
                     QStringLiteral("0"));
    return out;
}

core::Outcome<> editRefundAccountRow(const core::Context& ctx, qint64 sn, RefundAccountColumn column,
                                     const QString& text)
{
    const ColumnRule rule = ruleOf(column);
    if (rule.correction) {
        const core::Outcome<> may = ledger::mayCorrectLines(ctx);
        if (may.refused())
            return may;
    }
    QString now;  // the value as the column will hold it
    ledger::CustomerChange change;
    if (rule.length == 0) {
        const std::optional<bool> mark = markOf(text);
        if (!mark)
            return refusedError("القيمة غير صحيحة");
        now = *mark ? QStringLiteral("1") : QStringLiteral("0");
        change.set(rule.column, *mark ? 1 : 0);
    } else {
        if (text.size() > rule.length)
            return refusedError("القيمة اطول من المسموح");
        now = text;
        change.set(rule.column, text);
    }
    const QString name = ledger::columnName(rule.column);
    // The ledger's guard refuses a mark typed alone, naming the settlement
    // (changeCustomerRows): the refusal is this edit's answer.
    return core::saveInTransaction<core::Outcome<>>(ctx.company(), [&]() -> core::Outcome<> {
        // The row locked with what the change locks with it (the rows of its
        // settlement, and of the one it names), at once, in key order, before
        // it is read under lock: the row alone first held one row of a
        // settlement while the change's guard waited for the others.
        ledger::lockChangedRows(ctx, ledger::RowSelection::ofRows({sn}), change);
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT `%1`, CONCAT(airlineid, '-', docno) FROM agentmove WHERE sn = :sn FOR UPDATE")
                     .arg(name));
        q.bind(QStringLiteral("sn"), sn);
        q.open();
        if (q.eof())
            return refusedError("هذا السطر غير موجود");
        const QString old = q.field(0).asString();
        const QString doc = q.field(1).asString();
        q.close();
        if (old == now)
            return core::Outcome<>::done({});
        ledger::changeCustomerRows(ctx, ledger::RowSelection::ofRows({sn}), change);
        // Every cell typed over leaves its audit row: a settlement mark set
        // or taken away by hand decides whether the refund can still be
        // paid, the former customer and the payment details say whose it
        // was and how it was paid. The trail keeps who changed it, from what
        // to what.
        core::faultPoint("traceop");
        core::WriteTrace(ctx, QStringLiteral("تعديل ") + name, doc, old, now, QString::number(sn));
        return core::Outcome<>::done({});
    });
}

core::Outcome<> cancelRefundRow(const core::Context& ctx, qint64 sn)
{
    if (ctx.operatorLevel <= 0)
        return core::Outcome<>::refuse(QString());
    if (ctx.operatorLevel < 3)
        return refusedError("لاتوجد لديك صلاحية");
    // The refund's whole service goes (its credit in the customer's ledger,
    // the carrier's refund in the vendor's): what every other road to the
    // same cancel asks, the right to delete records too.
    if (const core::Outcome<> may = ledger::mayCorrectLines(ctx); may.refused())
        return may;
    const std::optional<RefundAccountRow> row = rowKeyed(ctx, sn, false);
    if (!row || row->usn == 0 || row->status.trimmed().compare(QLatin1String("RF"), Qt::CaseInsensitive) != 0 ||
        row->applyx || services::isSettled(row->compromise))
        return refusedError("لا يمكن حذف الا ترجيع غير مسوى");
    const qint64 usn = row->usn;
    return core::Outcome<>::ask(QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"), [&ctx, usn](bool yes) {
        if (!yes)
            return core::Outcome<>::refuse(QString());
        const services::CancelOutcome r = services::cancelServiceByKey(ctx, usn);
        if (r.refused())
            return core::Outcome<>::refusedAs(r);
        return core::Outcome<>::done({}, r.message);
    });
}

core::Outcome<RefundPayment> prepareRefundPayment(const core::Context& ctx, const QList<RefundAccountRow>& chosen,
                                                  int customerNo, const QString& customerName)
{
    using Result = core::Outcome<RefundPayment>;
    if (chosen.isEmpty())
        return Result::refuse(QStringLiteral("لم يتم اخيار أي تذكرة لفوترتها"), QString(), core::Severity::Error);
    // The rows as they stand now, not as they were listed: another
    // workstation may have settled or withdrawn one since.
    QList<RefundAccountRow> now;
    for (const RefundAccountRow& listed : chosen) {
        const std::optional<RefundAccountRow> r = rowKeyed(ctx, listed.sn, false);
        if (!r)
            return Result::refuse(QStringLiteral("هذا السطر غير موجود"), QString(), core::Severity::Error);
        if (r->applyx)
            return Result::refuse(QStringLiteral("لا يمكن اختيار خدمة سبق تسويتها"), QString(), core::Severity::Error);
        if (!r->debit.isZero())
            return Result::refuse(QStringLiteral("لا يمكن اختيار خدمة قيمتها المدينة لا تساوي صفر"), QString(),
                                  core::Severity::Error);
        if (r->credit.isZero())
            return Result::refuse(QStringLiteral("لا يمكن اختيار خدمة قيمتها صفر"), QString(), core::Severity::Error);
        if (r->rfstatus != 0)
            return Result::refuse(QStringLiteral("لا يمكن سداد اي تذكرة غير معتمدة في كشف حساب الزبون"), QString(),
                                  core::Severity::Error);
        now << *r;
    }
    // The refunds are paid in their own currency, at their own rate: the
    // payment's ledger row settles theirs, and a settlement nets in each of
    // its rows' currencies only when the rows share one.
    RefundPayment p;
    p.amountSum = ctx.zero();
    p.creditSum = ctx.zero();
    p.ownSum = ctx.zero();
    p.currency = now.first().owed.currency;
    for (const RefundAccountRow& r : now) {
        if (r.owed.currency.compare(p.currency, Qt::CaseInsensitive) != 0)
            return Result::refuse(QStringLiteral("لا يمكن اختيار اكثر من عملة في نفس الفاتورة"), QString(),
                                  core::Severity::Error);
        p.amountSum += r.amount;
        p.creditSum += r.credit;
        p.ownSum += r.owed.own;
    }
    p.last = now.last();
    p.rate = p.last.owed.rate;
    if (p.creditSum.isNegative())
        return Result::done(p);
    const QString table = invoicing::refundTable(ctx);
    vdb::runInTransaction(ctx.company(), [&] {
        ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(table));
        for (const RefundAccountRow& r : now)
            core::AddTempurProforma(ctx, r.xdate.startOfDay(), r.srvcode, 0, customerNo, customerName, r.doc2,
                                    r.owed.own, ctx.userSign, r.paxname, r.paxname, r.doc2, 0, r.owed.currency,
                                    r.owed.rate, r.owed.local, int(r.sn), r.airlineid, QString::number(r.usn));
    });
    p.open = true;
    return Result::done(p);
}

} // namespace tickets
