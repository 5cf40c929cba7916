#include "reports/core/ServiceActions.h"

#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceRecords.h"
#include "ledger/core/KeptChoices.h"
#include "ledger/core/Posting.h"
#include "ledger/core/RowSigns.h"
#include "platform/db/Db.h"
#include "services/core/ModifyService.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/SaveRun.h"
#include "shell/core/VoucherRows.h"

#include <QStringList>

#include <optional>

namespace reports::actions {

using money::Amount;

namespace {

template <class Numbers = core::NoNumbers>
core::Outcome<Numbers> silently()
{
    return core::Outcome<Numbers>::refuse(QString());
}

template <class Numbers>
core::Outcome<Numbers> error(const QString& message, const QString& box = {})
{
    return core::Outcome<Numbers>::refuse(message, box, core::Severity::Error);
}

// The single posting of one side, asked first.
core::Outcome<> postOneSide(const core::Context& ctx, qint64 usn, posting::Side side)
{
    if (ctx.operatorLevel < 3)
        return silently();
    return core::Outcome<>::ask(postQuestion(), [ctx, usn, side](bool yes) {
        if (!yes)
            return silently();
        return posting::postSingle(ctx, usn, side);
    });
}

// What a ticket's stray rows are: rows of its carrier, number and status
// that no live service holds (rows written before services had keys, or
// left by a service deleted without them). `alias` names the table in the
// statement; `key` is its column of the service key.
QString strayCondition(const QString& table, const QString& statusColumn)
{
    return QStringLiteral("airlineid = :carrier AND docno = :docno AND %2 = :status "
                          "AND NOT EXISTS (SELECT 1 FROM foreigntrans f WHERE f.sn = %1.usn)")
        .arg(table, statusColumn);
}

struct Ticket {
    QString carrier, docno, status;
};

void bindTicket(vdb::Query& q, const Ticket& t, bool numericCarrier = false)
{
    if (numericCarrier)
        q.bind(QStringLiteral("carrier"), t.carrier.trimmed().toInt());
    else
        q.bind(QStringLiteral("carrier"), t.carrier);
    q.bind(QStringLiteral("docno"), t.docno).bind(QStringLiteral("status"), t.status);
}

// The keys of a ticket's stray rows in `table`, locked: found by a read
// that locks nothing and locked by their keys. A locking read along the
// ticket's number took every row of the ticket in that index's order, the
// live services' of the same ticket too, which their own saves hold.
QList<qint64> strayRows(const core::Context& ctx, const char* table, const char* statusColumn, const Ticket& t,
                        bool numericCarrier = false)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM %1 WHERE ").arg(QLatin1String(table))
             + strayCondition(QLatin1String(table), QLatin1String(statusColumn)));
    bindTicket(q, t, numericCarrier);
    return ledger::lockFoundKeys(ctx.company(), QLatin1String(table), q.expandedSql());
}

// Removes the rows `keys` of `table`.
void removeRows(const core::Context& ctx, const char* table, const QList<qint64>& keys)
{
    core::faultPoint(table);
    if (keys.isEmpty())
        return;
    ctx.company().execute(
        QStringLiteral("DELETE FROM %1 WHERE sn IN (%2)").arg(QLatin1String(table), ledger::keyList(keys)));
}

// Removes a ticket's stray rows of `table`.
void deleteStrays(const core::Context& ctx, const char* table, const char* statusColumn, const Ticket& t,
                  bool numericCarrier = false)
{
    removeRows(ctx, table, strayRows(ctx, table, statusColumn, t, numericCarrier));
}

// The tax and segment rows of the service `usn`, rebuilt where missing, in
// the caller's transaction.
Rebuilt rebuildOne(const core::Context& ctx, qint64 usn)
{
    Rebuilt done;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT carrier, docno, status, vendtax, fcrvendprice, seqsn FROM foreigntrans "
                            "WHERE sn = :k FOR UPDATE"));
    q.bind(QStringLiteral("k"), usn);
    q.open();
    if (q.eof())
        return done;
    const Ticket t{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()};
    // A refund gets positive amounts like a sale: its row's sign says it.
    const Amount tax = Amount::of(q.field(3)).abs(), fare = Amount::of(q.field(4)).abs();
    const qint64 seqsn = q.field(5).asInt64();
    q.close();

    auto has = [&](const char* table) {
        vdb::Query h(ctx.company());
        h.setSql(QStringLiteral("SELECT 1 FROM %1 WHERE usn = :k LIMIT 1 FOR UPDATE").arg(QLatin1String(table)));
        h.bind(QStringLiteral("k"), usn);
        h.open();
        return !h.eof();
    };
    auto insert = [&](const char* table) {
        vdb::Insert ins{QString::fromLatin1(table)};
        ins.set(QStringLiteral("usn"), usn)
            .set(QStringLiteral("airlineid"), t.carrier)
            .set(QStringLiteral("docno"), t.docno)
            .set(QStringLiteral("Status"), t.status)
            .set(QStringLiteral("seqsn"), seqsn);
        return ins;
    };
    if (!has("foretax")) {
        deleteStrays(ctx, "foretax", "Status", t);
        insert("foretax").set(QStringLiteral("xt"), tax.toVariant()).set(QStringLiteral("fare"), fare.toVariant())
            .exec(ctx.company());
        ++done.taxRows;
    }
    if (!has("foredetails")) {
        deleteStrays(ctx, "foredetails", "Status", t);
        insert("foredetails").set(QStringLiteral("tktype"), 0).set(QStringLiteral("papertkt"), 0).exec(ctx.company());
        ++done.segmentRows;
    }
    return done;
}

Rebuilt rebuildAll(const core::Context& ctx, const QList<qint64>& usns)
{
    Rebuilt total;
    for (qint64 usn : usns) {
        const Rebuilt one = vdb::runInTransaction(ctx.company(), [&] { return rebuildOne(ctx, usn); });
        total.taxRows += one.taxRows;
        total.segmentRows += one.segmentRows;
    }
    return total;
}

} // namespace

// ---------------------------------------------------------------- postings

QString postQuestion() { return QStringLiteral("هل ترغب فعلاً في ترحيل هذه الخدمة"); }

core::Outcome<> postToCashier(const core::Context& ctx, qint64 usn) { return postOneSide(ctx, usn, posting::Side::Cashier); }
core::Outcome<> postToCustomer(const core::Context& ctx, qint64 usn)
{
    return postOneSide(ctx, usn, posting::Side::Customer);
}
core::Outcome<> postToVendor(const core::Context& ctx, qint64 usn) { return postOneSide(ctx, usn, posting::Side::Vendor); }

core::Outcome<posting::Posted> postReport(const core::Context& ctx, const QList<qint64>& usns, BatchCaller caller)
{
    using Result = core::Outcome<posting::Posted>;
    const posting::Sides ledgers{true, true, false};
    if (caller == BatchCaller::Import)
        return posting::postServices(ctx, usns, ledgers);
    return Result::ask(postQuestion(), [ctx, usns, ledgers](bool yes) {
        if (!yes || ctx.operatorLevel < 3)
            return silently<posting::Posted>();
        Result r = posting::postServices(ctx, usns, ledgers);
        if (r.saved())
            r.message = QStringLiteral("Ok");
        return r;
    });
}

bool mayShowGeneralAccounts(const core::Context& ctx) { return ctx.rights.IsVantoroAdmin; }

// ---------------------------------------------------------------- invoice

QString invoiceNumbersMessage() { return QStringLiteral("يجب اختيار إظهار أرقام الفواتير"); }

core::Outcome<InvoiceStart> invoiceServices(const core::Context& ctx, const QList<ServiceRow>& selected,
                                            bool invoiceNumbersShown)
{
    using Result = core::Outcome<InvoiceStart>;
    if (!invoiceNumbersShown)
        return error<InvoiceStart>(invoiceNumbersMessage(), QStringLiteral("chk2"));
    if (selected.isEmpty())
        return silently<InvoiceStart>();
    const ServiceRow& first = selected.first();
    for (const ServiceRow& r : selected) {
        if (r.agencyid != first.agencyid)
            return error<InvoiceStart>(QStringLiteral("لا يمكن اختيار اكثر من جهة في نفس الفاتورة"));
        if (r.salecurr != first.salecurr)
            return error<InvoiceStart>(QStringLiteral("لا يمكن اختيار اكثر من عملة بيع  في نفس الفاتورة"));
        if (r.hasInvoice())
            return error<InvoiceStart>(QStringLiteral("لا يمكن فوترة خدمة سبق فوترتها"));
    }
    // Made outside the transaction: creating it would end one.
    const QString table = invoicing::scratchTable(ctx);
    InvoiceStart start;
    start.customer = selected.last().agencyid.toLongLong();
    start.customerName = selected.last().agency;
    start.lines = int(selected.size());
    QList<qint64> usns;
    for (const ServiceRow& r : selected)
        if (r.sn > 0 && !usns.contains(r.sn))
            usns << r.sn;
    return vdb::runInTransaction(ctx.company(), [&]() -> Result {
        // The report listed the services' invoices, not their cashier items
        // as they are now: an item invoiced since, or a refund paid out of
        // the box or on account (which has no invoice line), is read under
        // its lock and refused before anything is written.
        if (const std::optional<QString> taken = invoicing::firstInvoiced(ctx, usns))
            return error<InvoiceStart>(*taken);
        // The invoice's customer is its first line's: lines left by an
        // earlier run (another customer's) must not come along.
        invoicing::emptyScratch(ctx);
        vdb::Insert ins(table);
        for (const ServiceRow& r : selected)
            ins.row()
                .set(QStringLiteral("xdate"), r.xdate)
                .set(QStringLiteral("srvcode"), r.srvscode.trimmed().toInt())
                .set(QStringLiteral("invno"), 0)
                .set(QStringLiteral("custid"), r.agencyid.toLongLong())
                .set(QStringLiteral("custname"), r.agency)
                .set(QStringLiteral("docno"), r.docno)
                .set(QStringLiteral("amount"), r.clientdue.toVariant())
                .set(QStringLiteral("opid"), ctx.userSign)
                .set(QStringLiteral("gencompid"), ctx.compId)
                .set(QStringLiteral("description"), r.description)
                .set(QStringLiteral("paxname"), r.paxname)
                .set(QStringLiteral("airlineid"), r.carrier)
                .set(QStringLiteral("tr"), QString::number(r.tr))
                .set(QStringLiteral("usn"), r.sn);
        ins.exec(ctx.company());
        // What their ledger rows are now, for the save to compare.
        ledger::keepChosenServices(ctx, table, usns);
        return Result::done(start);
    });
}

// ---------------------------------------------------------------- cash report

core::Outcome<CashReport> cashReport(const core::Context& ctx, ServicesFilter filter, const QString& customerNumber,
                                     const QString& vendorCode, const QString& casaNo)
{
    using Result = core::Outcome<CashReport>;
    if (ctx.compId != kCashReportInstallation)
        return silently<CashReport>();
    if (vendorCode.trimmed().isEmpty() || customerNumber.trimmed().isEmpty())
        return error<CashReport>(QStringLiteral("يجب تحديد المزود والعميل في حالة تقرير النقدي"));
    // The box's receipts are its movement: shown only to who may see it.
    if (!casaNo.trimmed().isEmpty() && !core::MaySeeCasa(ctx, casaNo))
        return error<CashReport>(QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"));
    CashReport r;
    // One row per service: its live invoice line only, whatever lines its
    // former invoices left.
    filter.withSettlementMarks = true;
    servicesReport(ctx, filter, r.rows);
    r.clientdue = r.cashTotal = r.remitTotal = Amount::fromInt(0);
    for (const ServiceRow& s : r.rows) {
        const Amount due = s.clientdue.rounded(money::kMaxPlaces);
        const Amount cash = due.scaled(s.cashprcnt.units(), qint64(100) * 10000);
        r.cash << cash;
        r.remit << due - cash;
        r.clientdue += due;
        r.cashTotal += cash;
        r.remitTotal += due - cash;
    }
    vdb::Query q(ctx.company());
    // What the customer paid into the box: his own vouchers, never a
    // vendor's or another account's whose party number has his digits.
    q.setSql(QStringLiteral("SELECT COALESCE(SUM(r.xmoney), 0) FROM receipt r WHERE ") +
             core::customerReceiptCondition(QStringLiteral("r"), QStringLiteral("x1")) +
             QStringLiteral(" AND r.xdate >= :d1 AND r.xdate <= :d2 AND r.fracc = :x2"));
    q.bind(QStringLiteral("x1"), customerNumber.trimmed().toLongLong())
        .bind(QStringLiteral("d1"), filter.from)
        .bind(QStringLiteral("d2"), filter.to)
        .bind(QStringLiteral("x2"), casaNo.trimmed());
    q.open();
    r.paid = Amount::of(q.field(0));
    return Result::done(r);
}

// ---------------------------------------------------------------- deletion

core::Outcome<services::Cancelled> deleteService(const core::Context& ctx, const ServiceRow& row)
{
    using Result = core::Outcome<services::Cancelled>;
    if (ctx.operatorLevel < 3 || !ctx.rights.GenDeleteRecord)
        return silently<services::Cancelled>();
    return Result::ask(QStringLiteral("هل ترغب فعلاً في حذف هذه المعاملة"), [ctx, row](bool yes) -> Result {
        if (!yes)
            return silently<services::Cancelled>();
        if (row.sn == 0)
            return error<services::Cancelled>(QStringLiteral("الرفم الموحد لهذه المعاملة =0 "));
        return core::saveInTransaction<Result>(ctx.company(), [&]() -> Result {
            // The service's row, then its cashier items, as its own delete
            // takes them (services::cancelServiceByKey, which finds them
            // held); the ticket whose strays go is the one read under that
            // lock, not the one the report listed.
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("SELECT carrier, docno, status FROM foreigntrans WHERE sn = :k FOR UPDATE"));
            q.bind(QStringLiteral("k"), row.sn);
            q.open();
            // None: the service is gone, which its cancel below refuses.
            std::optional<Ticket> t;
            if (!q.eof())
                t = Ticket{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()};
            q.close();
            services::lockCashierItems(ctx, row.sn);
            // The invoices' lines of the service are written under its
            // items, which are held: a plain read.
            q.setSql(QStringLiteral("SELECT 1 FROM invdetails WHERE usn = :k AND status = 1 LIMIT 1"));
            q.bind(QStringLiteral("k"), row.sn);
            q.open();
            if (!q.eof())
                core::rollBackWith(error<services::Cancelled>(QStringLiteral("هذه الخدمة مفوترة للعميل لا يمكن حذفها")));
            q.close();
            const services::CancelTrace trace{QStringLiteral("حذف خدمة ") + row.servname, t ? t->docno : row.docno,
                                              QStringLiteral("Vnd= ") + row.code,
                                              QStringLiteral("Cust= ") + row.agencyid};
            const Result cancelled = services::cancelServiceByKey(ctx, row.sn, trace);
            if (!cancelled.saved())
                core::rollBackWith(cancelled);
            // What the ticket left behind that no live service holds, table
            // by table in the order the service's own rows went.
            deleteStrays(ctx, "foretax", "Status", *t);
            deleteStrays(ctx, "foredetails", "Status", *t);
            deleteStrays(ctx, "cashier", "docstatus", *t, true);
            const QList<qint64> customer = strayRows(ctx, "agentmove", "Status", *t);
            const QList<qint64> vendor = strayRows(ctx, "vendorstatment", "status", *t);
            if (const std::optional<core::Outcome<>> settled = ledger::settledRowsRefusal(
                    ctx, ledger::RowSelection::ofRows(customer), ledger::RowSelection::ofRows(vendor)))
                core::rollBackWith(Result::refusedAs(*settled));
            if (!customer.isEmpty())
                ledger::removeCustomerRows(ctx, ledger::RowSelection::ofRows(customer));
            if (!vendor.isEmpty())
                ledger::removeVendorRows(ctx, ledger::RowSelection::ofRows(vendor));
            return cancelled;
        });
    });
}

// ---------------------------------------------------------------- repairs

core::Outcome<Rebuilt> rebuildTaxRows(const core::Context& ctx, qint64 usn)
{
    if (ctx.operatorLevel < 3)
        return silently<Rebuilt>();
    return core::Outcome<Rebuilt>::done(rebuildAll(ctx, {usn}), QStringLiteral("Ok"));
}

core::Outcome<Rebuilt> rebuildReportTaxRows(const core::Context& ctx, const QList<qint64>& usns)
{
    using Result = core::Outcome<Rebuilt>;
    if (ctx.operatorLevel < 3)
        return silently<Rebuilt>();
    return Result::ask(QStringLiteral("Are you sure! Transaction to Foretax"), [ctx, usns](bool yes) {
        if (!yes)
            return silently<Rebuilt>();
        return Result::done(rebuildAll(ctx, usns), QStringLiteral("Ok"));
    });
}

core::Outcome<SignsCorrected> correctRefundSigns(const core::Context& ctx, const QDate& from, const QDate& to)
{
    using Result = core::Outcome<SignsCorrected>;
    if (ctx.operatorLevel < 3)
        return silently<SignsCorrected>();
    return Result::ask(QStringLiteral("هل ترغب فعلاً في ضبط الاشارة السالبة للترجيعات"), [ctx, from, to](bool yes) {
        if (!yes)
            return silently<SignsCorrected>();
        return vdb::runInTransaction(ctx.company(), [&] {
            // The period's refunds found by a read that locks nothing, then
            // locked and corrected by their keys: a locking read or a write
            // along the dates reads, and waits for, the first refund after
            // the period, which another workstation may hold.
            vdb::Query find(ctx.company());
            find.setSql(QStringLiteral("SELECT sn FROM foreigntrans WHERE status = 'RF' AND xdate >= :f AND xdate <= :t"));
            find.bind(QStringLiteral("f"), from).bind(QStringLiteral("t"), to);
            const QList<qint64> refunds =
                ledger::lockFoundKeys(ctx.company(), QStringLiteral("foreigntrans"), find.expandedSql());
            SignsCorrected done;
            done.services = int(refunds.size());
            if (!refunds.isEmpty()) {
                const QString in = ledger::keyList(refunds);
                core::faultPoint("foreigntrans");
                ctx.company().execute(QStringLiteral("UPDATE foreigntrans SET fcrvendprice = -ABS(fcrvendprice), "
                                                     "clientdue = -ABS(clientdue), vdisvalue = -ABS(vdisvalue), "
                                                     "fcagentdamount = -ABS(fcagentdamount) WHERE sn IN (%1)")
                                          .arg(in));
                core::faultPoint("cashier");
                ctx.company().execute(QStringLiteral("UPDATE cashier SET total = -ABS(total), grandtot = -ABS(grandtot), "
                                                     "dueamount = -ABS(dueamount), amount = -ABS(amount) "
                                                     "WHERE usn IN (%1) AND docstatus = 'RF'")
                                          .arg(in));
                const ledger::RowSelection rows = ledger::RowSelection::ofServices(refunds);
                ledger::negateCustomerAmounts(ctx, rows, QStringLiteral("RF"));
                ledger::negateVendorAmounts(ctx, rows, QStringLiteral("RF"));
            }
            const QString day = QStringLiteral("dd/MM/yyyy");
            core::faultPoint("traceop");
            core::WriteTrace(ctx, QStringLiteral("ضبط الترجيعات"), QStringLiteral("الاشارة السالبة"),
                             from.toString(day), to.toString(day), QStringLiteral("0"));
            Result r = Result::done(done, QStringLiteral("تمت العملية بنجاح"));
            r.severity = core::Severity::Confirmation;
            return r;
        });
    });
}

} // namespace reports::actions
