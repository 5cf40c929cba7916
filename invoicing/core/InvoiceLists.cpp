#include "invoicing/core/InvoiceLists.h"

#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceRecords.h"
#include "platform/db/Db.h"
#include "platform/db/SharedTexts.h"
#include "shell/core/Audit.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace invoicing {

QString paidStateText(bool paid)
{
    return paid ? QStringLiteral("مدفوعة") : QStringLiteral("غير مدفوعة");
}

QList<IssuedInvoice> issuedInvoices(const core::Context& ctx, const QDate& from, const QDate& to)
{
    QList<IssuedInvoice> out;
    issuedInvoices(ctx, from, to, out);
    return out;
}

void issuedInvoices(const core::Context& ctx, const QDate& from, const QDate& to, QList<IssuedInvoice>& out)
{
    QList<qint64> entry;  // each row's sn, the order invoices were written in
    {
        vdb::Query q(ctx.company());
        // A flag that an older database left unset is no payment. The rows
        // are put in order here: a server sort of a year's invoices costs
        // more than the reading of them.
        q.setSql(QStringLiteral(
                     "SELECT a.invno, a.XDate, a.custid, a.custname, a.Docno, %1, a.OpID, a.Description, a.paxname, "
                     "COALESCE(a.paid, 0) <> 0 AS paid, a.sn FROM invoices a WHERE a.XDate >= :d1 AND a.XDate <= :d2")
                     .arg(invoiceValueSql(QStringLiteral("a"))));
        q.bind(QStringLiteral("d1"), from);
        q.bind(QStringLiteral("d2"), to);
        q.open();
        // Audited once the rows are read, before the shown ones are let go.
        core::WriteTrace(ctx, QStringLiteral("كشف بالفواتير"), QString(), QString(), QStringLiteral("0"),
                         QStringLiteral("0"));
        vdb::SharedTexts names, signs;
        out.clear();
        out.reserve(q.recordCount());
        entry.reserve(q.recordCount());
        for (; !q.eof(); q.next()) {
            IssuedInvoice i;
            i.invno = q.field(0).asInt64();
            i.xdate = q.field(1).asDate();
            i.custid = q.field(2).asInteger();
            i.custname = names(q.field(3));
            i.docno = q.field(4).asString();
            i.total = money::Amount::fromMinor(q.field(5).asMinor(money::kMaxPlaces), money::kMaxPlaces);
            i.opid = signs(q.field(6));
            i.description = q.field(7).asString();
            i.paxname = q.field(8).asString();
            i.paid = q.field(9).asBoolean();
            out.append(std::move(i));
            entry.append(q.field(10).asInt64());
        }
    }
    // By date, and within a day in the order they were written; rows that
    // come so (a table filled day by day) are taken as they are.
    std::vector<std::pair<quint64, qsizetype>> keys;
    keys.reserve(size_t(out.size()));
    for (qsizetype k = 0; k < out.size(); ++k)
        keys.emplace_back((quint64(std::as_const(out)[k].xdate.toJulianDay()) << 32) | quint32(entry.at(k)), k);
    if (!std::is_sorted(keys.begin(), keys.end())) {
        std::sort(keys.begin(), keys.end());
        // Each row moved once to its place, following the cycles of the order.
        std::vector<bool> placed(keys.size(), false);
        for (size_t start = 0; start < keys.size(); ++start) {
            if (placed[start])
                continue;
            IssuedInvoice held = std::move(out[qsizetype(start)]);
            size_t at = start;
            for (;;) {
                placed[at] = true;
                const size_t from = size_t(keys[at].second);
                if (from == start)
                    break;
                out[qsizetype(at)] = std::move(out[qsizetype(from)]);
                at = from;
            }
            out[qsizetype(at)] = std::move(held);
        }
    }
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

} // namespace invoicing
