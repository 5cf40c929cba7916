#include "invoicing/core/InvoiceLists.h"

#include "invoicing/core/InvoiceBuilder.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"

namespace invoicing {

QString paidStateText(bool paid)
{
    return paid ? QStringLiteral("مدفوعة") : QStringLiteral("غير مدفوعة");
}

QList<IssuedInvoice> issuedInvoices(const core::Context& ctx, const QDate& from, const QDate& to)
{
    QList<IssuedInvoice> out;
    {
        vdb::Query q(ctx.company());
        // A flag that an older database left unset is no payment.
        q.setSql(QStringLiteral(
            "SELECT a.invno, a.XDate, a.custid, a.custname, a.Docno, a.total, a.OpID, a.Description, a.paxname, "
            "COALESCE(a.paid, 0) <> 0 AS paid FROM invoices a "
            "WHERE a.XDate >= :d1 AND a.XDate <= :d2 ORDER BY a.XDate, a.sn"));
        q.bind(QStringLiteral("d1"), from);
        q.bind(QStringLiteral("d2"), to);
        q.open();
        for (; !q.eof(); q.next()) {
            IssuedInvoice i;
            i.invno = q.field(0).asInt64();
            i.xdate = q.field(1).asDate();
            i.custid = q.field(2).asInteger();
            i.custname = q.field(3).asString();
            i.docno = q.field(4).asString();
            i.total = money::Amount::of(q.field(5));
            i.opid = q.field(6).asString();
            i.description = q.field(7).asString();
            i.paxname = q.field(8).asString();
            i.paid = q.field(9).asBoolean();
            out.append(std::move(i));
        }
    }
    core::WriteTrace(ctx, QStringLiteral("كشف بالفواتير"), QString(), QString(), QStringLiteral("0"),
                     QStringLiteral("0"));
    return out;
}

QVector<QVariantList> issuedInvoicesExportRows(const QList<IssuedInvoice>& rows)
{
    QVector<QVariantList> out;
    out.reserve(rows.size());
    for (const IssuedInvoice& i : rows)
        out.append({i.invno, i.custname, i.xdate.toString(QStringLiteral("dd/MM/yyyy")), i.docno, i.total.toString(),
                    paidStateText(i.paid), QString::number(i.custid)});
    return out;
}

bool scratchHoldsUnsavedRows(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT 1 FROM `%1` WHERE invno = 0 LIMIT 1").arg(scratchTable(ctx)));
    q.open();
    return !q.eof();
}

QStringList bankAccountNames(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT Accname FROM bankdetails"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.field(0).asString();
    return names;
}

} // namespace invoicing
