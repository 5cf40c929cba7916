#include "reports/core/ServicePosting.h"

#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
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
    QString xcurr, salecurr;
    Rate xrate, evrate;
    bool hasTax = false;
    Amount clientdue, fcagentdue, vendue;
};

const char* const kServiceSelect =
    "SELECT a.sn, a.seqsn, a.tr, a.xdate, g.agencyid, g.agency, a.clientglaccno, a.vendglaccno, a.srvscode, "
    "a.carrier, a.docno, a.status, a.Paxname, a.paxage, a.usersign, a.officeid, a.remarks, a.xcurr, a.xrate, "
    "a.salecurr, a.evrate, a.clientdue, t.usn IS NOT NULL, "
    // what is due to the vendor, and the vendor-side amount, from the stored columns
    "a.fcrvendprice + a.fcvendcamount + COALESCE(t.taxes, 0) + a.fcvndfix - a.vdisvalue, "
    "a.fcrvendprice + a.fcvendcamount + COALESCE(t.taxes, 0) + ABS(a.fccompcamount) - a.fcagentdamount "
    "FROM foreigntrans a "
    "LEFT JOIN agencies g ON g.GenAccNo = a.clientglaccno "
    "LEFT JOIN (SELECT usn, SUM(wv + yr + yq + libya + xt - cp + penalty) AS taxes FROM foretax "
    "WHERE usn = :usn GROUP BY usn) t ON t.usn = a.sn "
    "WHERE a.sn = :usn FOR UPDATE";

std::optional<Service> loadService(const core::Context& ctx, qint64 usn)
{
    vdb::Query q(ctx.company());
    q.setSql(QString::fromLatin1(kServiceSelect));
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
    s.fcagentdue = Amount::of(q.field(24), ctx.places);
    return s;
}

// Whether `table` already holds a row of the service with its own code.
bool posted(const core::Context& ctx, const char* table, const char* codeColumn, const Service& s)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM %1 WHERE usn = :usn AND %2 = :code LIMIT 1 FOR UPDATE")
                 .arg(QLatin1String(table), QLatin1String(codeColumn)));
    q.bind(QStringLiteral("usn"), s.usn).bind(QStringLiteral("code"), s.srvcode);
    q.open();
    return !q.eof();
}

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
    if (refund(s))
        r.credit = s.clientdue.abs();
    else
        r.debit = s.clientdue;
    r.remarks = s.remarks;
    r.status = s.status;
    r.paxage = s.paxage;
    r.paxname = s.paxname;
    r.airlineid = s.carrier;
    r.srvcode = s.srvcode;
    r.tr = s.tr;
    r.xcurr = s.salecurr;
    r.xrate = s.evrate;
    r.amount = s.fcagentdue;
    r.signedAmount = s.fcagentdue;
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
        r.amount = s.vendue;
    } else {
        r.credit = v;
        r.amount = s.fcagentdue;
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

void writeCashierRow(const core::Context& ctx, const Service& s)
{
    core::faultPoint("cashier");
    const Amount total = refund(s) ? -s.clientdue.abs() : s.clientdue;
    const QTime now = ctx.workstationNow().time();
    vdb::Insert ins(QStringLiteral("cashier"));
    ins.set(QStringLiteral("xdate"), s.date)
        .set(QStringLiteral("xtime"), QTime(now.hour(), now.minute()))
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
        .set(QStringLiteral("genofficeid"), ctx.officeId)
        .set(QStringLiteral("genaccno"), s.clientAccount)
        .set(QStringLiteral("status"), refund(s) ? 2 : 1)
        .set(QStringLiteral("agentname"), s.agency)
        .set(QStringLiteral("extstatus"), QStringLiteral("0"))
        .set(QStringLiteral("description"), s.remarks)
        .set(QStringLiteral("invstatus"), 0)
        .set(QStringLiteral("tr"), s.tr)
        .set(QStringLiteral("remarks"), s.remarks)
        .set(QStringLiteral("docstatus"), s.status)
        .set(QStringLiteral("xcurr"), s.xcurr)
        .set(QStringLiteral("xrate"), s.xrate.toVariant())
        .set(QStringLiteral("amount"), (refund(s) ? s.vendue : s.fcagentdue).toVariant())
        .set(QStringLiteral("usn"), s.usn)
        .set(QStringLiteral("vendorglaccno"), s.vendorAccount)
        .set(QStringLiteral("seqsn"), s.seqsn);
    ins.exec(ctx.company());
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
            bool noTax = false, found = false;
        };
        const One one = vdb::runInTransaction(ctx.company(), [&] {
            One o;
            const std::optional<Service> s = loadService(ctx, usn);
            if (!s)
                return o;
            o.found = true;
            if (!s->hasTax) {
                o.noTax = true;
                return o;
            }
            ledger::Posting p(ctx, {s->docno, s->seqsn, s->srvcode, s->date});
            if (sides.customer && !posted(ctx, "agentmove", "srvcode", *s)) {
                p.add(customerRow(ctx, *s));
                o.c = 1;
            }
            if (sides.vendor && !posted(ctx, "vendorstatment", "srvstype", *s)) {
                p.add(vendorRow(ctx, *s));
                o.v = 1;
            }
            const bool cashier = sides.cashier && !posted(ctx, "cashier", "servcode", *s);
            if (o.c + o.v > 0) {
                const auto written = p.write({});
                if (written.refused())
                    throw std::runtime_error(written.message.toStdString());
            }
            if (cashier) {
                writeCashierRow(ctx, *s);
                o.k = 1;
            }
            return o;
        });
        if (!one.found)
            continue;
        ++total.services;
        if (one.noTax)
            total.withoutTax << usn;
        total.customerRows += one.c;
        total.vendorRows += one.v;
        total.cashierRows += one.k;
    }
    return Result::done(total);
}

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
