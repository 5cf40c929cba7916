#include "reports/core/ServicePosting.h"

#include "reports/core/ServicesReport.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Money.h"
#include "shell/core/SaveRun.h"

#include <QStringList>

namespace reports::posting {

namespace {

using money::Amount;
using money::Rate;

// One service as its postings read it.
struct Service {
    qint64 usn = 0, seqsn = 0;
    int tr = 0, srvcode = 0, officeId = 0;
    QDate date;
    qint64 agencyId = 0;
    QString agency, clientAccount, vendorAccount, carrier, docno, status, paxname, paxage, usersign, remarks;
    QString description, xcurr, salecurr;
    Rate xrate, evrate;
    bool hasTax = false;
    // What the customer owes in the sale currency, and what is due to the
    // vendor in the vendor currency: each ledger row holds its amount in
    // the currency it names.
    Amount clientdue, vendue;
};

const char* const kServiceSelectRest =
    // What is due to the vendor from the stored columns. A refund is given
    // back its fare and its taxes (kept positive on its tax row) less the
    // commission, whether its fare was registered negative, as the sign
    // correction leaves refunds, or positive, as a sheet may give it: read
    // as the sign correction would leave it, a refund of fare 100 and taxes
    // 20 owes the vendor 120 either way, never 100 - 20. A service without
    // a tax row counts its taxes as 0.
    "IF(a.status = 'RF', "
    "-ABS(a.fcrvendprice) + a.fcvendcamount - ABS(COALESCE(t.taxes, 0)) + a.fcvndfix + ABS(a.vdisvalue), "
    "a.fcrvendprice + a.fcvendcamount + COALESCE(t.taxes, 0) + a.fcvndfix - a.vdisvalue), "
    "a.description "
    "FROM foreigntrans a "
    "LEFT JOIN agencies g ON g.GenAccNo = a.clientglaccno "
    "LEFT JOIN (SELECT usn, SUM(wv + yr + yq + libya + xt - cp + penalty) AS taxes FROM foretax "
    "WHERE usn = :usn GROUP BY usn) t ON t.usn = a.sn "
    // Read plainly under the service's row, which lockService holds: a
    // locking read of the join held the customer's agencies row too.
    "WHERE a.sn = :usn";

// A service without a tax row counts its taxes as 0 on both sides: the
// customer's due is then worked out as the report shows it, since the
// stored one holds the taxes the vendor's side leaves out.
QString serviceSelect()
{
    return QStringLiteral(
               "SELECT a.sn, a.seqsn, a.tr, a.xdate, g.agencyid, g.agency, a.clientglaccno, a.vendglaccno, a.srvscode, "
               "a.carrier, a.docno, a.status, a.Paxname, a.paxage, a.usersign, a.officeid, a.remarks, a.xcurr, "
               "a.xrate, a.salecurr, a.evrate, IF(t.usn IS NULL, %1, a.clientdue), t.usn IS NOT NULL, ")
               .arg(clientDueSql(QStringLiteral("0")))
           + QLatin1String(kServiceSelectRest);
}

// The service's own row, locked by its key until the posting ends: every
// road that writes or removes a service's ledger and cashier rows (its
// registration, modification, cancel, and a posting) holds it first, so
// that with it held a plain read shows what is posted. False when there is
// no such service.
bool lockService(const core::Context& ctx, qint64 usn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM foreigntrans WHERE sn = :usn FOR UPDATE"));
    q.bind(QStringLiteral("usn"), usn);
    q.open();
    return !q.eof();
}

std::optional<Service> loadService(const core::Context& ctx, qint64 usn)
{
    vdb::Query q(ctx.company());
    q.setSql(serviceSelect());
    q.bind(QStringLiteral("usn"), usn);
    q.open();
    if (q.eof())
        return std::nullopt;
    Service s;
    s.usn = q.field(0).asInt64();
    s.seqsn = q.field(1).asInt64();
    s.tr = q.field(2).asInteger();
    s.date = q.field(3).asDate();
    s.agencyId = q.field(4).asInt64();
    s.agency = q.field(5).asString();
    s.clientAccount = q.field(6).asString();
    s.vendorAccount = q.field(7).asString();
    s.srvcode = q.field(8).asString().trimmed().toInt();
    s.carrier = q.field(9).asString();
    s.docno = q.field(10).asString();
    s.status = q.field(11).asString();
    s.paxname = q.field(12).asString();
    s.paxage = q.field(13).asString();
    s.usersign = q.field(14).asString();
    s.officeId = q.field(15).asInteger();
    s.remarks = q.field(16).asString();
    s.xcurr = q.field(17).asString();
    s.xrate = Rate::of(q.field(18));
    s.salecurr = q.field(19).asString();
    s.evrate = Rate::of(q.field(20));
    s.clientdue = Amount::of(q.field(21), ctx.places);
    s.hasTax = q.field(22).asBoolean();
    s.vendue = Amount::of(q.field(23), ctx.places);
    s.description = q.field(24).asString();
    return s;
}

// Where each kind of posted row keeps what its existence test reads.
struct PostedTable {
    const char* table;
    const char* code;     // the service code column
    const char* status;   // the service status column
    const char* party;    // what the duplicate message names
    bool numericCarrier;  // the carrier kept as a number
};
const PostedTable kCustomerTable{"agentmove", "srvcode", "Status", "GenAccno", false};
const PostedTable kVendorTable{"vendorstatment", "srvstype", "status", "vendorid", false};
const PostedTable kCashierTable{"cashier", "servcode", "docstatus", "custid", true};

const PostedTable& tableOf(Side side)
{
    switch (side) {
    case Side::Customer: return kCustomerTable;
    case Side::Vendor: return kVendorTable;
    case Side::Cashier: break;
    }
    return kCashierTable;
}

// The row of `t` that already posts the service with its own code: one
// carrying its key, or, among rows written before services had keys (usn 0
// or none), one of its carrier, number and status. Read plainly under the
// service's row (lockService): a locking read along the ledgers' service
// index held those index entries against a settlement marking the same
// rows by their keys, and each waited for the other.
std::optional<Found> postedRow(const core::Context& ctx, const PostedTable& t, const Service& s)
{
    const QString select = QStringLiteral("SELECT xdate, %1 FROM %2 WHERE %3 = :code AND ")
                               .arg(QLatin1String(t.party), QLatin1String(t.table), QLatin1String(t.code));
    vdb::Query q(ctx.company());
    q.setSql(select + QStringLiteral("usn = :usn LIMIT 1"));
    q.bind(QStringLiteral("usn"), s.usn).bind(QStringLiteral("code"), s.srvcode);
    q.open();
    if (q.eof()) {
        q.close();
        q.setSql(select + QStringLiteral("docno = :docno AND %1 = :status AND airlineid = :carrier "
                                         "AND COALESCE(usn, 0) = 0 LIMIT 1")
                              .arg(QLatin1String(t.status)));
        q.bind(QStringLiteral("code"), s.srvcode);
        if (t.numericCarrier)
            q.bind(QStringLiteral("carrier"), s.carrier.trimmed().toInt());
        else
            q.bind(QStringLiteral("carrier"), s.carrier);
        q.bind(QStringLiteral("docno"), s.docno).bind(QStringLiteral("status"), s.status);
        q.open();
        if (q.eof())
            return std::nullopt;
    }
    return Found{q.field(0).asDate(), q.field(1).asString()};
}

bool posted(const core::Context& ctx, const PostedTable& t, const Service& s) { return postedRow(ctx, t, s).has_value(); }

bool refund(const Service& s) { return s.status == QLatin1String("RF"); }

ledger::CustomerRow customerRow(const core::Context& ctx, const Service& s)
{
    ledger::CustomerRow r;
    r.agentId = s.agencyId;
    r.accno = s.clientAccount;
    r.xdate = s.date;
    r.docno = s.docno;
    r.orderno = QStringLiteral("0");
    r.prcComm = r.monyComm = r.fare = r.grandtot = r.exchangeamount = ctx.zero();
    r.debit = r.credit = ctx.zero();
    if (refund(s)) {
        r.credit = s.clientdue.abs();
        r.xcredit = s.clientdue.abs();
    } else {
        r.debit = s.clientdue;
        r.xdebit = s.clientdue;
    }
    r.remarks = s.remarks;
    r.status = s.status;
    r.paxage = s.paxage;
    r.paxname = s.paxname;
    r.airlineid = s.carrier;
    r.srvcode = s.srvcode;
    r.tr = s.tr;
    r.xcurr = s.salecurr;
    r.xrate = s.evrate;
    // A refund's amount is negative in its own currency, as registered.
    r.amount = refund(s) ? -s.clientdue.abs() : s.clientdue;
    r.signedAmount = r.amount;
    r.usn = s.usn;
    r.seqsn = s.seqsn;
    r.rfstatus = refund(s) ? 1 : 0;
    return r;
}

ledger::VendorRow vendorRow(const core::Context& ctx, const Service& s)
{
    ledger::VendorRow r;
    r.vendorId = s.vendorAccount.toLongLong();
    r.agentId = s.clientAccount.toLongLong();
    r.srvstype = s.srvcode;
    r.xdate = s.date;
    r.docno = s.docno;
    r.status = s.status;
    const Amount v = s.vendue.times(s.xrate, ctx.places);
    r.debit = r.credit = ctx.zero();
    if (refund(s)) {
        r.debit = v.abs();
        r.amount = -s.vendue.abs();
        r.xdebit = s.vendue.abs();
    } else {
        r.credit = v;
        r.amount = s.vendue;
        r.xcredit = s.vendue;
    }
    r.description = s.paxname;
    r.xcurr = s.xcurr;
    r.xrate = s.xrate;
    r.tr = s.tr;
    r.usn = s.usn;
    r.seqsn = s.seqsn;
    r.airlineid = s.carrier;
    r.officeId = s.officeId;
    return r;
}

// Whose cashier item it is: the single posting's carries the service's
// office and description; the import-and-post command's (the batch's) the
// operator's office and the service's remarks.
enum class CashierOf { Single, Batch };

void writeCashierRow(const core::Context& ctx, const Service& s, CashierOf of)
{
    const bool batch = of == CashierOf::Batch;
    core::faultPoint("cashier");
    const Amount total = refund(s) ? -s.clientdue.abs() : s.clientdue;
    const QTime now = ctx.serverNow().time();
    vdb::Insert ins(QStringLiteral("cashier"));
    ins.set(QStringLiteral("xdate"), s.date)
        .set(QStringLiteral("xtime"), QTime(now.hour(), now.minute(), now.second()))
        .set(QStringLiteral("custid"), s.agencyId)
        .set(QStringLiteral("servcode"), s.srvcode)
        .set(QStringLiteral("airlineid"), s.carrier.toInt())
        .set(QStringLiteral("docno"), s.docno)
        .set(QStringLiteral("paxname"), s.paxname)
        .set(QStringLiteral("total"), total.toVariant())
        .set(QStringLiteral("grandtot"), total.toVariant())
        .set(QStringLiteral("officecomm"), 0)
        .set(QStringLiteral("paidcomm"), 0)
        .set(QStringLiteral("dueamount"), total.toVariant())
        .set(QStringLiteral("opid"), s.usersign)
        .set(QStringLiteral("cashierid"), QStringLiteral("00"))
        .set(QStringLiteral("Gencompid"), ctx.compId)
        .set(QStringLiteral("genofficeid"), batch ? ctx.officeId : s.officeId)
        .set(QStringLiteral("genaccno"), s.clientAccount)
        .set(QStringLiteral("status"), refund(s) ? 2 : 1)
        .set(QStringLiteral("agentname"), s.agency)
        .set(QStringLiteral("extstatus"), QStringLiteral("0"))
        .set(QStringLiteral("description"), batch ? s.remarks : s.description)
        .set(QStringLiteral("invstatus"), 0)
        .set(QStringLiteral("tr"), s.tr)
        .set(QStringLiteral("remarks"), s.remarks)
        .set(QStringLiteral("docstatus"), s.status)
        // the item holds what the customer owes, in the sale currency
        .set(QStringLiteral("xcurr"), s.salecurr)
        .set(QStringLiteral("xrate"), s.evrate.toVariant())
        .set(QStringLiteral("amount"), total.toVariant())
        .set(QStringLiteral("usn"), s.usn)
        .set(QStringLiteral("vendorglaccno"), s.vendorAccount)
        .set(QStringLiteral("seqsn"), s.seqsn);
    ins.exec(ctx.company());
}

// The audit row of a service posted to one side, named by the service's key
// as every row it posted; the same row whether the service was posted alone
// or in a run.
void auditPosting(const core::Context& ctx, const Service& s, Side side)
{
    static const char* const operations[] = {"ترحيل لحساب عميل", "ترحيل لحساب مزود", "ترحيل لملف الحركة"};
    core::faultPoint("traceop");
    core::WriteTrace(ctx, QString::fromUtf8(operations[int(side)]), s.docno, s.status, s.carrier,
                     QString::number(s.usn));
}

} // namespace

QString levelMessage() { return QStringLiteral("لا تملك صلاحية ترحيل الخدمات"); }

core::Outcome<Posted> postServices(const core::Context& ctx, const QList<qint64>& usns, Sides sides)
{
    using Result = core::Outcome<Posted>;
    if (ctx.operatorLevel < 3)
        return Result::refuse(levelMessage(), {}, core::Severity::Error);
    Posted total;
    for (qint64 usn : usns) {
        struct One {
            int c = 0, v = 0, k = 0;
            bool found = false;
        };
        // A service without a tax row is posted with its taxes as 0, as the
        // report shows it; leaving it out while the run says every service
        // was posted would lose it from both ledgers unseen.
        const One one = vdb::runInTransaction(ctx.company(), [&] {
            One o;
            if (!lockService(ctx, usn))
                return o;
            const std::optional<Service> s = loadService(ctx, usn);
            if (!s)
                return o;
            o.found = true;
            ledger::Posting p(ctx, {s->docno, s->seqsn, s->srvcode, s->date});
            if (sides.customer && !posted(ctx, kCustomerTable, *s)) {
                p.add(customerRow(ctx, *s));
                o.c = 1;
            }
            if (sides.vendor && !posted(ctx, kVendorTable, *s)) {
                p.add(vendorRow(ctx, *s));
                o.v = 1;
            }
            const bool cashier = sides.cashier && !posted(ctx, kCashierTable, *s);
            if (o.c + o.v > 0) {
                const auto written = p.write({});
                if (written.refused())
                    throw std::runtime_error(written.message.toStdString());
            }
            if (cashier) {
                writeCashierRow(ctx, *s, CashierOf::Batch);
                o.k = 1;
            }
            if (o.c)
                auditPosting(ctx, *s, Side::Customer);
            if (o.v)
                auditPosting(ctx, *s, Side::Vendor);
            if (o.k)
                auditPosting(ctx, *s, Side::Cashier);
            return o;
        });
        if (!one.found)
            continue;
        ++total.services;
        total.customerRows += one.c;
        total.vendorRows += one.v;
        total.cashierRows += one.k;
    }
    return Result::done(total);
}

QString noTaxMessage() { return QStringLiteral("لا يمكن ترحيل خدمة ليس لها سطر ضرائب، يجب تحديث الضرائب اولاً"); }

QString duplicateMessage(Side side, const Found& found)
{
    return QStringLiteral("توجد خدمة  سابقة بنفس الرقم بتاريخ ") + found.date.toString(QStringLiteral("dd/MM/yyyy"))
           + (side == Side::Vendor ? QStringLiteral(" علي حساب المزود رقم ") : QStringLiteral(" علي حساب الجهة رقم "))
           + found.party;
}

core::Outcome<> postSingle(const core::Context& ctx, qint64 usn, Side side)
{
    using Result = core::Outcome<>;
    if (ctx.operatorLevel < 3)
        return Result::refuse(levelMessage(), {}, core::Severity::Error);
    return core::saveInTransaction<Result>(ctx.company(), [&]() -> Result {
        const std::optional<Service> s =
            lockService(ctx, usn) ? loadService(ctx, usn) : std::optional<Service>{};
        if (!s)
            core::rollBackWith(Result::refuse(missingMessage(), {}, core::Severity::Error));
        if (!s->hasTax)
            core::rollBackWith(Result::refuse(noTaxMessage(), {}, core::Severity::Error));
        if (const std::optional<Found> found = postedRow(ctx, tableOf(side), *s))
            core::rollBackWith(Result::refuse(duplicateMessage(side, *found), {}, core::Severity::Error));
        if (side == Side::Cashier) {
            writeCashierRow(ctx, *s, CashierOf::Single);
        } else {
            ledger::Posting p(ctx, {s->docno, s->seqsn, s->srvcode, s->date});
            if (side == Side::Customer)
                p.add(customerRow(ctx, *s));
            else
                p.add(vendorRow(ctx, *s));
            const auto written = p.write({});
            if (written.refused())
                core::rollBackWith(Result::refusedAs(written));
        }
        auditPosting(ctx, *s, side);
        return Result::done({}, side == Side::Vendor ? QStringLiteral("Ok") : QString());
    });
}

QString missingMessage() { return QStringLiteral("لم يتم العثور على هذه الخدمة"); }

QList<qint64> vendorServices(const core::Context& ctx, const QString& vendorAccount, const QDate& from, const QDate& to)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT sn FROM foreigntrans WHERE vendglaccno = :v AND xdate BETWEEN :f AND :t "
                            "ORDER BY tr, sn"));
    q.bind(QStringLiteral("v"), vendorAccount).bind(QStringLiteral("f"), from).bind(QStringLiteral("t"), to);
    q.open();
    QList<qint64> usns;
    for (; !q.eof(); q.next())
        usns << q.field(0).asInt64();
    return usns;
}

} // namespace reports::posting
