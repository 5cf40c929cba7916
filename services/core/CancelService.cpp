#include "services/core/CancelService.h"

#include "ledger/core/HeldDocument.h"
#include "ledger/core/Posting.h"
#include "ledger/core/Settlements.h"
#include "platform/db/Db.h"
#include "services/core/ModifyService.h"
#include "services/core/ServiceJournal.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/SaveRun.h"

namespace services {

namespace {

CancelOutcome refusedError(const QString& message)
{
    return CancelOutcome::refuse(message, QString(), core::Severity::Error);
}

// The service's journal entry zeroed in place, its lines remarked.
int voidJournal(const core::Context& ctx, const ServiceJournal& journal, const QString& remark, const QString& status)
{
    if (!journal.found())
        return 0;
    return ledger::voidHeldDocument(ctx, journal.key, journal.entry, {remark, status, remark});
}

} // namespace

CancelOutcome cancelService(const core::Context& ctx, const CancelRequest& request)
{
    if (ctx.operatorLevel < 3)
        return CancelOutcome::refuse(QString());
    const QString carrier = request.carrier.trimmed(), status = request.status.trimmed(),
                  docno = request.docno.trimmed();
    const struct {
        const QString& text;
        const char* box;
    } boxes[] = {{carrier, "edtcarrier"}, {status, "edtstatus"}, {docno, "edtdocno"}};
    for (const auto& b : boxes)
        if (b.text.isEmpty())
            return CancelOutcome::refuse(QStringLiteral("يجب تحديد الشركة الناقلة"), QLatin1String(b.box),
                                         core::Severity::Error);
    return CancelOutcome::ask(QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"), [ctx, carrier, status, docno](bool yes) {
        if (!yes)
            return CancelOutcome::refuse(QString());
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT sn FROM foreigntrans WHERE carrier = :c AND status = :s AND docno = :d "
                                "ORDER BY sn LIMIT 1"));
        q.bind(QStringLiteral("c"), QString::number(carrier.toInt()));
        q.bind(QStringLiteral("s"), status).bind(QStringLiteral("d"), docno);
        q.open();
        if (q.eof())
            return refusedError(QStringLiteral("لا توجد خدمة بهذا الرقم لنفس الخطوط بهذه الحالة"));
        const qint64 sn = q.field(0).asInt64();
        if (sn == 0)
            return refusedError(QStringLiteral("الرفم الموحد لهذه المعاملة =0 "));
        return cancelServiceByKey(ctx, sn);
    });
}

CancelOutcome cancelServiceByKey(const core::Context& ctx, qint64 sn, const std::optional<CancelTrace>& trace)
{
    // Whoever opens the cancel, it asks the cancel form's level (whose
    // button says nothing below it: it never reaches here).
    if (ctx.operatorLevel < 3)
        return refusedError(QString::fromUtf8(ledger::kNoLevel));
    return core::saveInTransaction<CancelOutcome>(
        ctx.company(), [&]() -> CancelOutcome {
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("SELECT docno, status, carrier FROM foreigntrans WHERE sn = :k FOR UPDATE"));
            q.bind(QStringLiteral("k"), sn);
            q.open();
            if (q.eof())
                core::rollBackWith(refusedError(QStringLiteral("لا توجد خدمة بهذا الرقم لنفس الخطوط بهذه الحالة")));
            const QString docno = q.field(0).asString(), status = q.field(1).asString(),
                          carrier = q.field(2).asString();
            q.close();

            // The cashier rows, then the ledger rows by their keys: the
            // order a sale of the service takes them in
            // (ledger/core/LedgerRows.cpp).
            const CashierItems cashier = lockCashierItems(ctx, sn);
            const bool invoiced = cashier.invoiced;
            // The ledger rows found by plain reads under the service's row
            // (written under it alone) and taken by their keys: a look or a
            // delete along the service's index held, at REPEATABLE READ,
            // the gap where every new service puts its rows.
            const ledger::RowSelection service = ledger::RowSelection::ofService(sn);
            const ledger::RowSelection own =
                ledger::RowSelection::ofRows(ledger::rowsUnderHeldRow(ctx, ledger::RowLedger::Customer, service));
            const ledger::RowSelection ownVendors =
                ledger::RowSelection::ofRows(ledger::rowsUnderHeldRow(ctx, ledger::RowLedger::Vendor, service));
            const QList<qint64> customerRows = ledger::lockRows(ctx, ledger::RowLedger::Customer, own);
            if (!customerRows.isEmpty()) {
                vdb::Query c(ctx.company());
                QStringList keys;
                for (qint64 k : customerRows)
                    keys << QString::number(k);
                c.setSql(QStringLiteral("SELECT compromise FROM agentmove WHERE sn IN (%1) ORDER BY sn FOR UPDATE")
                             .arg(keys.join(QLatin1Char(','))));
                c.open();
                for (; !c.eof(); c.next())
                    if (isSettled(c.field(0).asString()))
                        core::rollBackWith(
                            refusedError(QStringLiteral("هذه الخدمة مسواة في حساب العميل لا يمكن حذفها")));
            }
            // The vendor's rows too: a settled row deleted would leave its
            // settlement no longer netting to zero.
            if (const std::optional<core::Outcome<>> settled = ledger::settledRowsRefusal(ctx, own, ownVendors))
                core::rollBackWith(CancelOutcome::refusedAs(*settled));
            if (invoiced)
                core::rollBackWith(refusedError(QStringLiteral("هذه الخدمة مفوترة للعميل لا يمكن حذفها")));

            // A service whose journal lines cannot be found would leave its
            // sale in the journal: it is refused, not reported cancelled.
            const ServiceJournal journal = findServiceJournal(ctx, sn);
            if (journal.lost())
                core::rollBackWith(refusedError(lostJournalMessage(docno)));

            const QString operation = trace ? trace->operation : QStringLiteral("حذف خدمة ") + docno;
            core::faultPoint("traceop");
            if (trace)
                core::WriteTrace(ctx, operation, trace->details, trace->more1, trace->more2, QString::number(sn));
            else
                core::WriteTrace(ctx, operation, status, QStringLiteral("Vnd= ") + carrier, QString(),
                                 QString::number(sn));

            // Each table's rows by their keys: the taxes and the route found
            // by reads that lock nothing (written and removed only under
            // the service's row, which is held), the cashier items as
            // locked above. A delete along the service's index held, at
            // REPEATABLE READ, the gap past its rows, where every new
            // service puts its own while it holds its numbers.
            const auto keysOf = [&](const char* table) {
                vdb::Query k(ctx.company());
                k.setSql(QStringLiteral("SELECT sn FROM %1 WHERE usn = :k ORDER BY sn").arg(QLatin1String(table)));
                k.bind(QStringLiteral("k"), sn);
                k.open();
                QList<qint64> keys;
                for (; !k.eof(); k.next())
                    keys << k.field(0).asInt64();
                return keys;
            };
            const auto remove = [&](const char* table, const QList<qint64>& keys) {
                core::faultPoint(table);
                if (keys.isEmpty())
                    return;
                vdb::Query d(ctx.company());
                d.setSql(QStringLiteral("DELETE FROM %1 WHERE sn IN (%2)").arg(QLatin1String(table), ledger::keyList(keys)));
                d.exec();
            };
            remove("foreigntrans", {sn});
            remove("foretax", keysOf("foretax"));
            remove("foredetails", keysOf("foredetails"));
            ledger::removeCustomerRows(ctx, own);
            remove("cashier", cashier.keys);
            ledger::removeVendorRows(ctx, ownVendors);
            Cancelled c;
            c.sn = sn;
            c.journalLines = voidJournal(ctx, journal, operation, status);
            CancelOutcome done = CancelOutcome::done(c, QStringLiteral("تم حذف هذه المعاملة  بنجاح"));
            done.severity = core::Severity::Confirmation;
            return done;
        });
}

} // namespace services
