#include "invoicing/core/CashierFile.h"

#include "invoicing/core/CashierSearch.h"
#include "invoicing/core/ChosenServices.h"
#include "invoicing/core/InvoiceRecords.h"
#include "invoicing/core/PaidRefund.h"
#include "invoicing/core/RefundOwed.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "platform/db/SharedTexts.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/RowWriters.h"
#include "shell/core/Text.h"

#include <QHash>

#include <optional>
#include <stdexcept>

namespace invoicing {

using money::Amount;

namespace {

const QString kColumns = QStringLiteral(
    "SELECT a.sn, a.usn, a.seqsn, a.vendorglaccno, a.invstatus, a.xdate, a.xtime, a.custid, a.tr, a.agentname, "
    "a.servcode, c.servname, a.description, a.airlineid, a.docno, a.paxname, a.total, a.grandtot, a.dueamount, "
    "a.paid, a.paidout, a.amount, a.xrate, a.remarks, a.opid, a.cashierid, a.receiptno, a.status, a.genaccno, "
    "a.extstatus, a.invno, a.docstatus, a.xcurr "
    "FROM cashier a JOIN services c ON c.servcode = a.servcode ");

// Amounts straight from their decimal text at the four places they keep:
// a long list reads six of them a row.
Amount amountOf(const vdb::Field& f) { return Amount::fromMinor(f.asMinor(money::kMaxPlaces), money::kMaxPlaces); }

// "hh:mm:ss" as the server sends a TIME, read in place.
QTime timeOf(const vdb::Field& f)
{
    const QByteArrayView d = f.asView();
    if (d.size() < 8)
        return QTime();
    auto two = [&d](int at) { return (d[at] - '0') * 10 + (d[at + 1] - '0'); };
    return QTime(two(0), two(3), two(6));
}

// The columns whose texts repeat down the file: a year's list holds a few
// hundred customers, services, carriers and operators, not one per row.
struct RepeatedTexts {
    vdb::SharedTexts vendor, customer, service, description, carrier, remarks, staff, account, state, currency;
};

void readRow(const vdb::Query& q, RepeatedTexts& t, CashierFileRow& r)
{
    int i = 0;
    r.sn = q.field(i++).asInt64();
    r.usn = q.field(i++).asInt64();
    r.seqsn = q.field(i++).asInt64();
    r.vendorglaccno = t.vendor(q.field(i++));
    r.invstatus = q.field(i++).asBoolean();
    r.xdate = q.field(i++).asDate();
    r.xtime = timeOf(q.field(i++));
    r.custid = q.field(i++).asInt64();
    r.tr = q.field(i++).asInt64();
    r.agentname = t.customer(q.field(i++));
    r.servcode = q.field(i++).asInteger();
    r.servname = t.service(q.field(i++));
    r.description = t.description(q.field(i++));
    r.airlineid = t.carrier(q.field(i++));
    r.docno = q.field(i++).asString();
    r.fulldoc = r.airlineid + QLatin1Char('-') + r.docno;
    r.paxname = q.field(i++).asString();
    r.total = amountOf(q.field(i++));
    r.grandtot = amountOf(q.field(i++));
    r.dueamount = amountOf(q.field(i++));
    r.paid = amountOf(q.field(i++));
    r.paidout = amountOf(q.field(i++));
    r.amount = amountOf(q.field(i++));
    r.xrate = money::Rate::fromMicros(q.field(i++).asMinor(money::kRatePlaces));
    r.remarks = t.remarks(q.field(i++));
    r.opid = t.staff(q.field(i++));
    r.cashierid = t.staff(q.field(i++));
    r.receiptno = q.field(i++).asString();
    r.status = q.field(i++).asInteger();
    r.genaccno = t.account(q.field(i++));
    r.extstatus = t.state(q.field(i++));
    r.invno = q.field(i++).asInt64();
    r.docstatus = t.state(q.field(i++));
    r.xcurr = t.currency(q.field(i++));
}

bool sameCurrency(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A refund's approval as its customer-ledger rows hold it, read once so
// that the state and the amount are of one moment: a row awaiting approval
// (neither paid nor invoiced), and what the approved rows owe the customer.
struct RefundState {
    bool awaiting = false;
    std::optional<Amount> owed;  // none: no approved row
};

// What an approved refund owes is its rows' credit with their extra
// commission (what the refunds account pays), never the item's total: the
// approval takes its commission off the rows' credit in both currencies
// and leaves the item as the registration wrote it. The item is in the
// refund's own currency, so the rows are read in it too (refundOwed: a
// move's commission is kept in the local currency).
RefundState refundState(const core::Context& ctx, const CashierFileRow& r)
{
    if (!r.refund() || r.usn == 0)
        return {};
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT coalesce(rfstatus, 0) = 1, Status = 'RF' AND coalesce(rfstatus, 0) = 0, %1 "
                            "FROM agentmove WHERE usn <> 0 AND usn = :u")
                 .arg(refundOwedColumns()));
    q.bind(QStringLiteral("u"), r.usn);
    q.open();
    RefundState state;
    for (; !q.eof(); q.next()) {
        state.awaiting = state.awaiting || q.field(0).asBoolean();
        if (q.field(1).asBoolean())
            state.owed = state.owed.value_or(ctx.zero()) + refundOwedOf(ctx, q, 2).own;
    }
    return state;
}

// The refund item at its approved amount; one with no approved row keeps
// its own amounts.
CashierFileRow atApprovedAmount(CashierFileRow r, const RefundState& state)
{
    if (!state.owed)
        return r;
    const Amount owed = -*state.owed;
    const Amount by = owed - r.total;
    r.total = owed;
    r.grandtot = owed;
    r.dueamount += by;
    r.amount += by;
    return r;
}

bool foreignButton(CashierButton b) { return b == CashierButton::CashForeign || b == CashierButton::CreditForeign; }
bool cashButton(CashierButton b) { return b == CashierButton::Cash || b == CashierButton::CashForeign; }

void chooseForSale(const core::Context& ctx, const CashierFileRow& r, const Amount& amount, const Amount& xmoney)
{
    core::AddTempProforma(ctx, r.xdate.startOfDay(), int(r.sn), r.servcode, 0, int(r.custid), r.agentname, r.docno,
                          amount, ctx.userSign, r.description, r.paxname, r.docno, r.remarks, r.airlineid,
                          QString::number(r.tr), r.docstatus, r.xcurr, r.xrate, xmoney, r.usn, r.seqsn);
}

void chooseRefund(const core::Context& ctx, const CashierFileRow& r)
{
    core::AddTempurProforma(ctx, r.xdate.startOfDay(), r.servcode, 0, int(r.custid), r.agentname, r.docno, r.total,
                            ctx.userSign, r.description, r.paxname, r.docno, 0, r.xcurr, r.xrate, r.amount,
                            int(r.sn), r.airlineid, QString::number(r.usn));
}

} // namespace

QList<CashierFileRow> cashierRows(const core::Context& ctx, const CashierFileFilter& f)
{
    QList<CashierFileRow> out;
    cashierRows(ctx, f, out);
    return out;
}

void cashierRows(const core::Context& ctx, const CashierFileFilter& f, QList<CashierFileRow>& out)
{
    QString sql = kColumns + QStringLiteral("WHERE a.xdate BETWEEN :from AND :to AND a.xcurr = :cur");
    vdb::Query q(ctx.company());
    q.bind(QStringLiteral("from"), f.from);
    q.bind(QStringLiteral("to"), f.to);
    q.bind(QStringLiteral("cur"), f.currency.trimmed());
    auto add = [&](const QString& condition, const QString& name, const QVariant& value) {
        sql += QStringLiteral(" AND ") + condition;
        q.bind(name, value);
    };
    if (f.which == CashierWhich::Invoiced)
        sql += QStringLiteral(" AND a.dueamount = 0");
    else if (f.which == CashierWhich::Uninvoiced)
        sql += QStringLiteral(" AND a.invstatus = 0");
    if (!f.airline.trimmed().isEmpty())
        add(QStringLiteral("a.airlineid = :air"), QStringLiteral("air"), f.airline.trimmed());
    if (f.custid)
        add(QStringLiteral("a.custid = :cust"), QStringLiteral("cust"), *f.custid);
    if (!f.opid.trimmed().isEmpty())
        add(QStringLiteral("a.opid = :op"), QStringLiteral("op"), f.opid.trimmed().toUpper());
    if (!f.cashierid.trimmed().isEmpty())
        add(QStringLiteral("a.cashierid = :cs"), QStringLiteral("cs"), f.cashierid.trimmed().toUpper());
    if (f.servcode)
        add(QStringLiteral("a.servcode = :sc"), QStringLiteral("sc"), *f.servcode);
    if (f.tr)
        add(QStringLiteral("a.tr = :tr"), QStringLiteral("tr"), *f.tr);
    if (!f.fulldoc.trimmed().isEmpty()) {
        // The carrier is kept as a number: "065-1234567890" as typed from the
        // ticket names carrier 65's document, which its text would never
        // meet ("65-1234567890").
        const QString typed = f.fulldoc.trimmed();
        const qsizetype dash = typed.indexOf(QLatin1Char('-'));
        const QString carrier = dash > 0 ? typed.left(dash).trimmed() : QString();
        if (vtext::isDigits(carrier) && carrier.size() <= 9) {
            add(QStringLiteral("a.airlineid = :fa"), QStringLiteral("fa"), carrier.toInt());
            add(QStringLiteral("a.docno = :fd"), QStringLiteral("fd"), typed.mid(dash + 1).trimmed());
        } else {
            add(QStringLiteral("CONCAT(a.airlineid, '-', a.docno) = :fd"), QStringLiteral("fd"), typed);
        }
    }
    if (!f.vendorAccount.trimmed().isEmpty())
        add(QStringLiteral("a.vendorglaccno = :va"), QStringLiteral("va"), f.vendorAccount.trimmed());
    if (!f.statuses.isEmpty()) {
        QStringList names;
        for (int i = 0; i < f.statuses.size(); ++i) {
            names << QStringLiteral(":st%1").arg(i);
            q.bind(QStringLiteral("st%1").arg(i), f.statuses[i]);
        }
        sql += QStringLiteral(" AND a.docstatus IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!(f.allBranches && ctx.operatorLevel > 2))
        add(QStringLiteral("a.genofficeid = :office"), QStringLiteral("office"), ctx.officeId);
    // That installation keeps its walk-in customer (number 0) to the
    // operators below level 2.
    if (ctx.compId == 144 && ctx.operatorLevel < 2)
        sql += QStringLiteral(" AND a.custid = 0");
    sql += QStringLiteral(" ORDER BY a.xdate, a.xtime");
    q.setSql(sql);
    q.open();
    out.clear();
    out.reserve(q.recordCount());
    RepeatedTexts texts;
    for (; !q.eof(); q.next())
        readRow(q, texts, out.emplaceBack());
}

void traceDisplay(const core::Context& ctx, const QDate& from, const QDate& to)
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    core::WriteTrace(ctx, QStringLiteral("ملف الحركة"), from.toString(f), to.toString(f), QString(),
                     QStringLiteral("0"));
}

namespace {

// The first chosen item whose customer-ledger rows another document holds
// already: a settlement (a ticket paid by a receipt in the customer's
// statement, a refund taken there as credit) or a claim of services that
// asks the customer for it. A cash sale or a paid refund of it would take
// or pay the money a second time. The refusal names the item and that
// document.
std::optional<QString> firstHeld(const core::Context& ctx, const QList<CashierFileRow>& chosen)
{
    QStringList ids;
    for (const CashierFileRow& r : chosen)
        if (r.usn > 0)
            ids << QString::number(r.usn);
    if (ids.isEmpty())
        return std::nullopt;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT m.usn, MIN(IF(m.applyx = 1 OR TRIM(IFNULL(m.compromise, '')) NOT IN ('', '0'), "
                            "IFNULL(NULLIF(TRIM(m.compromise), ''), '0'), NULL)), "
                            "(SELECT MIN(f.requestno) FROM finalrequest f "
                            " WHERE f.movesn IN (SELECT x.sn FROM agentmove x WHERE x.usn = m.usn)) "
                            "FROM agentmove m WHERE m.usn IN (%1) AND (m.applyx = 1 OR %2 OR "
                            "TRIM(IFNULL(m.compromise, '')) NOT IN ('', '0')) GROUP BY m.usn")
                 .arg(ids.join(QLatin1Char(',')), ledger::claimedRowSql(QStringLiteral("m."))));
    q.open();
    struct Held {
        std::optional<QString> settlement;  // its number; none: not settled
        QString claim;                      // the claim's number; empty: not known
    };
    QHash<qint64, Held> held;
    for (; !q.eof(); q.next()) {
        Held& h = held[q.field(0).asInt64()];
        if (!q.field(1).isNull())
            h.settlement = q.field(1).asString();
        h.claim = q.field(2).isNull() ? QString() : q.field(2).asString().trimmed();
    }
    for (const CashierFileRow& r : chosen) {
        const auto h = held.constFind(r.usn);
        if (h == held.constEnd())
            continue;
        if (h->settlement)
            return settledServiceText(r.fulldoc, *h->settlement);
        if (h->claim.isEmpty())
            return QStringLiteral("الخدمة %1 مضافة الى مطالبة، لا يمكن فوترتها او سدادها").arg(r.fulldoc.trimmed());
        return QStringLiteral("الخدمة %1 مضافة الى المطالبة رقم %2، لا يمكن فوترتها او سدادها")
            .arg(r.fulldoc.trimmed(), h->claim);
    }
    return std::nullopt;
}

// The items as the file showed them, for changedSinceShown: the scratch
// rows copy the shown figures, so the invoice would bill the old ones.
QList<ShownCashierRow> shownRows(const QList<CashierFileRow>& listed)
{
    QList<ShownCashierRow> shown;
    for (const CashierFileRow& r : listed)
        shown << ShownCashierRow{r.sn, r.total, r.amount, r.xcurr, r.custid, r.fulldoc};
    return shown;
}

// The customer-ledger rows of the chosen items' services as they stand.
QList<ledger::ChosenRow> ledgerRowsOf(const core::Context& ctx, const QList<CashierFileRow>& chosen)
{
    QList<qint64> usns;
    for (const CashierFileRow& r : chosen)
        if (r.usn > 0)
            usns << r.usn;
    if (usns.isEmpty())
        return {};
    return ledger::chosenRows(ctx, ledger::RowLedger::Customer, ledger::RowSelection::ofServices(usns));
}

} // namespace

CashierInvoiceResult prepareCashierInvoice(const core::Context& ctx, CashierButton button,
                                           const QList<CashierFileRow>& listed, bool mayPay)
{
    QList<CashierFileRow> chosen;
    QList<bool> awaiting;
    for (const CashierFileRow& r : listed) {
        const RefundState state = refundState(ctx, r);
        chosen << atApprovedAmount(r, state);
        awaiting << state.awaiting;
    }
    CashierInvoice plan;
    if (chosen.isEmpty())
        return CashierInvoiceResult::done(plan);
    const bool foreign = foreignButton(button);
    const bool cash = cashButton(button);
    const CashierFileRow& first = chosen.first();
    auto refuse = [](const char* text) {
        return CashierInvoiceResult::refuse(QString::fromUtf8(text), {}, core::Severity::Error);
    };

    // The button's audit row stands whatever the checks say.
    core::WriteTrace(ctx, QStringLiteral("نموذج اصدار"), cash ? QStringLiteral("فاتورة") : QStringLiteral("فاتورة آجل"),
                     QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));

    plan.sum = ctx.zero();
    plan.localSum = ctx.zero();
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const CashierFileRow& r = chosen[i];
        if (!foreign && !sameCurrency(r.xcurr, ctx.localCurrency))
            return refuse("يجب ان تكون المعاملة بالعملة المحلية");
        if (foreign) {
            if (sameCurrency(first.xcurr, ctx.localCurrency))
                return refuse("يجب ان تكون المعاملة بعملة اجنبية");
            if (!sameCurrency(r.xcurr, first.xcurr))
                return refuse("لا يمكن اختيار اكثر من عملة في نفس الفاتورة");
        }
        // One party per document, by its number: a refund the refunds
        // account holds keeps its real customer's name on its item, with the
        // holder's number, and two customers may share a name.
        if (r.custid != first.custid)
            return CashierInvoiceResult::refuse(morePartiesText(ctx, first.custid, r.custid, first.agentname,
                                                                r.agentname),
                                                {}, core::Severity::Error);
        // A cash sale passes an invoiced item only when it is a refund's; a
        // refund already invoiced, paid or paid out is never paid nor billed
        // again (a refund paid on account is stamped paid, not invoiced: the
        // returns invoice of its payment billed it).
        const bool settledRefund = r.refund() && (r.invstatus || !r.paid.isZero() || !r.paidout.isZero());
        const bool invoiced = (cash ? r.invstatus && r.status == 1 : r.invstatus) || settledRefund;
        if (invoiced)
            return refuse("لا يمكن اختيار فاتورة سبق فوترتها");
        if (!foreign && r.refund() && awaiting[i])
            return refuse(cash ? "لا يمكن سداد اي تذكرة غير معتمدة في كشف حساب الزبون"
                               : "لا يمكن فوترة اي تذكرة غير معتمدة في كشف حساب الزبون");
        plan.sum += (foreign ? r.amount : r.total).rounded(ctx.places);
        plan.localSum += r.total.rounded(ctx.places);
    }
    // A credit invoice may bill an item its customer has settled already; a
    // cash sale or a paid refund settles it itself.
    if (const std::optional<QString> held = cash ? firstHeld(ctx, chosen) : std::nullopt)
        return CashierInvoiceResult::refuse(*held, {}, core::Severity::Error);
    plan.last = chosen.last();
    plan.firstCurrency = first.xcurr;

    if (button == CashierButton::Cash && plan.last.refund()) {
        if (!mayPay)
            return CashierInvoiceResult::refuse(QStringLiteral("لاتوجد لديك صلاحية"), {}, core::Severity::Error);
        const QString table = refundTable(ctx);
        const std::optional<QString> changed = vdb::runInTransaction(ctx.company(), [&]() -> std::optional<QString> {
            if (std::optional<QString> c = changedSinceShown(ctx, shownRows(listed)))
                return c;
            ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(table));
            for (const CashierFileRow& r : chosen)
                chooseRefund(ctx, r);
            return std::nullopt;
        });
        if (changed)
            return CashierInvoiceResult::refuse(*changed, {}, core::Severity::Error);
        const std::optional<lookups::Party> party =
            lookups::customerNumbered(ctx, QString::number(plan.last.custid), false);
        if (!party)
            return CashierInvoiceResult::refuse(QStringLiteral("الجهة رقم %1 غير موجودة، لا يمكن سداد الترجيع")
                                                    .arg(plan.last.custid),
                                                {}, core::Severity::Error);
        plan.partyName = party->name;
        plan.partyAccount = party->account;
        plan.target = CashierTarget::PaidRefund;
        return CashierInvoiceResult::done(plan);
    }
    if (plan.sum.isZero() || (plan.sum.isNegative() && button != CashierButton::Credit))
        return CashierInvoiceResult::done(plan);

    const QString table = chosenTable(ctx);
    const std::optional<QString> changed = vdb::runInTransaction(ctx.company(), [&]() -> std::optional<QString> {
        if (std::optional<QString> c = changedSinceShown(ctx, shownRows(listed)))
            return c;
        ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(table));
        // Refunds on account keep their negative values, so that the credit
        // invoice of their sum is a returns invoice and not a sale.
        for (const CashierFileRow& r : chosen)
            if (foreign)
                chooseForSale(ctx, r, r.amount, r.total);
            else
                chooseForSale(ctx, r, r.total, r.amount);
        plan.ledgerRows = ledgerRowsOf(ctx, chosen);
        return std::nullopt;
    });
    if (changed)
        return CashierInvoiceResult::refuse(*changed, {}, core::Severity::Error);
    plan.target = cash ? CashierTarget::CashSale : CashierTarget::Credit;
    return CashierInvoiceResult::done(plan);
}

quint64 markZeroRow(const core::Context& ctx, const CashierFileRow& row)
{
    if (!row.dueamount.isZero() || !row.total.isZero() || !row.grandtot.isZero())
        return 0;
    return vdb::runInTransaction(ctx.company(), [&]() -> quint64 {
        // The item itself, by its key, as it stands now: other items of the
        // same document number (another customer's, another carrier's) are
        // none of this one's business.
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT total, grandtot, dueamount FROM cashier WHERE sn = :sn FOR UPDATE"));
        q.bind(QStringLiteral("sn"), row.sn);
        q.open();
        if (q.eof() || !Amount::of(q.field(0)).isZero() || !Amount::of(q.field(1)).isZero()
            || !Amount::of(q.field(2)).isZero())
            return 0;
        q.close();
        return markInvoiced(ctx, row.sn, true) ? 1 : 0;
    });
}

QVector<QVariantList> cashierExportRows(const QList<CashierFileRow>& rows)
{
    QVector<QVariantList> out;
    out.reserve(rows.size());
    for (const CashierFileRow& r : rows)
        out.append({r.servname, r.fulldoc, r.custid, r.paxname, r.agentname, r.opid, r.total.toString(),
                    r.xdate.toString(QStringLiteral("dd/MM/yyyy")), r.receiptno, r.description, r.docno, r.tr, r.invno,
                    r.xtime.toString(QStringLiteral("HH:mm")), r.xcurr, r.amount.toString()});
    return out;
}

CashierDeleteResult deleteCashierRow(const core::Context& ctx, qint64 sn)
{
    if (ctx.operatorLevel <= 2 || !ctx.rights.GenDeleteRecord)
        return CashierDeleteResult::refuse(CashierDeleteRefusal::NoRight,
                                           QStringLiteral("لا يوجد لديك مستوى صلاحية لإجراء هذه العملية"), {},
                                           core::Severity::Error);
    return vdb::runInTransaction(ctx.company(), [&]() -> CashierDeleteResult {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("SELECT airlineid, docno, total, invstatus, invno, paid, paidout, receiptno "
                                "FROM cashier WHERE sn = :sn FOR UPDATE"));
        q.bind(QStringLiteral("sn"), sn);
        q.open();
        if (q.eof())
            return CashierDeleteResult::refuse(CashierDeleteRefusal::Gone, QStringLiteral("هذه المعاملة غير موجودة"),
                                               {}, core::Severity::Error);
        const QString doc = q.field(0).asString() + QLatin1Char('-') + q.field(1).asString();
        const Amount total = Amount::of(q.field(2));
        if (q.field(3).asBoolean() || q.field(4).asInt64() != 0)
            return CashierDeleteResult::refuse(CashierDeleteRefusal::Invoiced,
                                               QStringLiteral("لا يمكن حذف معاملة سبق فوترتها"), {},
                                               core::Severity::Error);
        const QString receipt = q.field(7).asString().trimmed();
        if (!Amount::of(q.field(5)).isZero() || !Amount::of(q.field(6)).isZero()
            || (!receipt.isEmpty() && receipt.toLongLong() != 0))
            return CashierDeleteResult::refuse(CashierDeleteRefusal::Paid,
                                               QStringLiteral("لا يمكن حذف معاملة سبق سدادها"), {},
                                               core::Severity::Error);
        core::faultPoint("cashier");
        vdb::Query del(ctx.company());
        del.setSql(QStringLiteral("DELETE FROM cashier WHERE sn = :sn"));
        del.bind(QStringLiteral("sn"), sn);
        del.exec();
        core::faultPoint("traceop");
        core::WriteTrace(ctx, QStringLiteral("حذف معاملة"), doc, QStringLiteral("cashier"),
                         total.format(QStringLiteral("0.000")), QStringLiteral("0"));
        return CashierDeleteResult::done({}, QStringLiteral("تم حذف هذه المعاملة بنجاح"));
    });
}

} // namespace invoicing
