/*
 * Sums registered services per customer account for one sale currency and a date range, then
 * shapes the result for a chart and a workbook. The request is checked first, then a single
 * grouped query is put together, with the refund conversion chosen before its text is written, and
 * its rows are read into a summary with running totals. The chart and export functions touch no
 * database: they work on the rows they are handed, in the order given.
 */
#include "reports/core/SalesSummary.h"

#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"

namespace reports {

using money::Amount;

namespace {

// What a service adds to its customer's total in `currency`. A refund
// stores its due in the local currency: outside the local currency it is
// converted back at its own sale rate, to the currency's places (a rate of
// zero leaves it as stored, there being nothing to convert by).
QString dueInSaleCurrency(const core::Context& ctx, const QString& currency, vdb::Query& q)
{
    if (currency.compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("a.clientdue");
    // Only this branch's text contains :places, so the binding is made here, on the caller's
    // query. A refund stored as -375.00 at a sale rate of 3.75 counts as -100.00 with two places.
    // Rounding happens per service, before the sum.
    const auto known = lookups::currency(ctx.company(), currency);
    q.bind(QStringLiteral("places"), known ? known->decimals : ctx.places);
    return QStringLiteral("case when a.status = 'RF' and a.salexrate <> 0 "
                          "then round(a.clientdue / a.salexrate, :places) else a.clientdue end");
}

} // namespace

core::Outcome<SalesSummary> salesSummary(const core::Context& ctx, const SalesSummaryRequest& r)
{
    using Result = core::Outcome<SalesSummary>;
    const QString currency = r.currency.trimmed();
    if (currency.isEmpty())
        return Result::refuse(QStringLiteral("يجب تحديد نوع العملة"), QStringLiteral("cbb7"), core::Severity::Error);
    // An empty list would leave "in ()" in the statement, which the server rejects as a syntax
    // error.
    if (r.statuses.isEmpty())
        return Result::refuse(QStringLiteral("يجب تحديد الحالة"), QStringLiteral("edt1"), core::Severity::Error);

    vdb::Query q(ctx.company());
    const QString due = dueInSaleCurrency(ctx, currency, q);
    QStringList statuses;
    // One placeholder per status: two statuses give ":st0, :st1", so the values are bound and
    // never become part of the SQL text.
    for (int i = 0; i < r.statuses.size(); ++i) {
        statuses << QStringLiteral(":st%1").arg(i);
        q.bind(QStringLiteral("st%1").arg(i), r.statuses[i].trimmed());
    }
    // A customer's account is unique, so grouping by its number and name
    // as well changes no total.
    q.add(QStringLiteral("select a.clientglaccno, a.salecurr, count(a.sn) as counttrans, "));
    q.add(QStringLiteral("  coalesce(sum(") + due + QStringLiteral("), 0) as clientdue, b.agencyid, b.agency"));
    // The inner join leaves out services whose customer account has no row in agencies.
    q.add(QStringLiteral("from foreigntrans a inner join agencies b on a.clientglaccno = b.genaccno"));
    q.add(QStringLiteral("where a.xdate >= :d1 and a.xdate <= :d2 and a.salecurr = :x3"));
    q.add(QStringLiteral("  and a.status in (") + statuses.join(QStringLiteral(", ")) + QStringLiteral(")"));
    if (!r.vendorAccount.trimmed().isEmpty()) {
        q.add(QStringLiteral("  and a.vendglaccno = :x55"));
        q.bind(QStringLiteral("x55"), r.vendorAccount.trimmed());
    }
    q.add(QStringLiteral("group by a.clientglaccno, a.salecurr, b.agencyid, b.agency"));
    // Here clientdue is the summed column, not the stored one. Equal totals follow the customer
    // number as a number, so 9 comes before 10.
    q.add(QStringLiteral("order by clientdue desc, cast(b.agencyid as signed)"));
    q.bind(QStringLiteral("d1"), r.from);
    q.bind(QStringLiteral("d2"), r.to);
    q.bind(QStringLiteral("x3"), currency);
    q.open();

    SalesSummary out;
    out.rows.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        CustomerSales c;
        c.account = q.field(0).asString();
        c.currency = q.field(1).asString();
        c.count = q.field(2).asInteger();
        c.total = Amount::of(q.field(3), money::kMaxPlaces);
        c.agencyid = q.field(4).asString();
        c.agency = q.field(5).asString();
        // The totals are taken before the row is moved into the list, which empties its strings.
        out.count += c.count;
        out.total += c.total;
        out.rows.append(std::move(c));
    }
    return Result::done(std::move(out));
}

QVector<PieSlice> pieSlices(const QVector<CustomerSales>& rows)
{
    QVector<PieSlice> out;
    // The slice keeps the index in the full list: totals 300, -20 and 50 give slices for rows 0
    // and 2.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].total.sign() > 0)
            out.append({i, rows[i].agency, rows[i].total});
    return out;
}

QStringList salesSummaryHeadings()
{
    return {QStringLiteral("رقم العميل"), QStringLiteral("اسم العميل"), QStringLiteral("عدد المعاملات"),
            QStringLiteral("العملة"), QStringLiteral("المستحق")};
}

QVector<QVariantList> salesSummaryExportRows(const QVector<CustomerSales>& rows)
{
    QVector<QVariantList> out;
    out.reserve(rows.size());
    // The values follow the order of salesSummaryHeadings(); change both together.
    for (const CustomerSales& c : rows)
        out.append({c.agencyid, c.agency, c.count, c.currency, c.total.toString()});
    return out;
}

} // namespace reports
