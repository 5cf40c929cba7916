/*
 * Lists the receipts or the payments of a period, or sums the receipts by day, pay type and
 * currency, and shapes the results for display and export. Both queries read the company database
 * and pass the box column through SeenCasasOnly, so a new query over vouchers needs the same call.
 * The list and the summary share one way of totalling by currency, so amounts of two currencies
 * are never added together. The text and export functions work on rows already read and make no
 * query of their own. No state is kept between calls.
 */
#include "cash/core/VouchersList.h"

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"

namespace cash {

using money::Amount;

// The position in the list matches the pay type numbers of MovementSelection, 0 for cash up to 5
// for bank deposit, so the order matters as much as the wording.
QStringList payTypeNames()
{
    return {QStringLiteral("نقداً"),        QStringLiteral("صك"),      QStringLiteral("بطاقة ائتمان"),
            QStringLiteral("حوالة مصرفية"), QStringLiteral("أمر دفع"), QStringLiteral("ايداع مصرفي")};
}

QList<BoxAccount> cashBoxes(const core::Context& ctx)
{
    QList<BoxAccount> out;
    // The view rule: every box from level 3, below it those he may view.
    const QString right = core::MaySeeEveryCasa(ctx) ? QString() : QStringLiteral("V");
    for (const core::CasaBox& box : core::CasaBoxes(ctx, core::casaRightsUser(ctx), right))
        out.append({box.account, box.name});
    return out;
}

QString operatorNameOf(const core::Context& ctx, const QString& sign)
{
    // A blank sign names nobody, so the operators database isn't asked at all.
    if (sign.trimmed().isEmpty())
        return {};
    vdb::Query q(ctx.operators());
    // The sign ZQ is shut out in the query itself: asked for it, the two conditions contradict
    // each other and the name comes back empty, just as for an unknown sign.
    q.setSql(QStringLiteral("SELECT username FROM login WHERE usersign = :X1 AND usersign <> :x2 LIMIT 1"));
    q.bind(QStringLiteral("X1"), sign.trimmed()).bind(QStringLiteral("x2"), QStringLiteral("ZQ"));
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

namespace {

// Adds `amount` to the total of `currency`, kept in first-seen order.
void addTo(QList<CurrencyTotal>& totals, const QString& currency, const Amount& amount)
{
    // The match is exact, so codes differing in case or spaces get separate totals. A linear
    // search is enough for a handful of currencies and keeps the order of first appearance.
    for (CurrencyTotal& t : totals)
        if (t.currency == currency) {
            t.total += amount;
            return;
        }
    totals.append({currency, amount});
}

} // namespace

// Both kinds of voucher go through one reading loop, so the two SELECT lists must keep the same
// columns in the same order: a payment's returnno takes the place of receiptno, and receipts fill
// the last two columns with 0 and an empty text.
VoucherList listVouchers(const core::Context& ctx, const VoucherFilter& f)
{
    const bool pay = f.payments;
    vdb::Query q(ctx.company());
    q.add(pay ? QStringLiteral("SELECT a.fracc, a.returnno AS receiptno, a.name, a.xdate, a.xtime, a.ptype, c.montype, "
                               "a.usersign, a.description, a.xmoney, a.opid, a.docno, a.toacc AS agencyid, "
                               "b.aname AS agency, a.xcurr, a.xrate, a.amount, a.officeid, a.cvstatus, a.status")
              : QStringLiteral("SELECT a.fracc, a.receiptno, a.name, a.xdate, a.xtime, a.ptype, c.montype, "
                               "a.usersign, a.description, a.xmoney, a.opid, a.docno, a.toacc AS agencyid, "
                               "b.aname AS agency, a.xcurr, a.xrate, a.amount, a.officeid, 0 AS cvstatus, '' AS status"));
    q.add(pay ? QStringLiteral("FROM paidout a") : QStringLiteral("FROM receipt a"));
    // These are inner joins: a voucher whose glaccno has no acclist row, or whose ptype has no
    // montype row, is left out of the rows and therefore of the totals too.
    q.add(QStringLiteral("INNER JOIN acclist b ON a.glaccno = b.ano INNER JOIN montype c ON a.ptype = c.monid"));
    // Both end dates are included, and vouchers numbered 0 are passed over.
    q.add(pay ? QStringLiteral("WHERE a.xdate >= :D1 AND a.xdate <= :D2 AND a.returnno <> 0")
              : QStringLiteral("WHERE a.xdate >= :D1 AND a.xdate <= :D2 AND a.receiptno <> 0"));
    q.add(QStringLiteral(" and a.xCurr= :X88 "));
    // Each optional filter is tested twice, here for its condition and after the ORDER BY for its
    // value; the two tests must agree, or a placeholder and its bound value no longer pair up.
    if (f.userSign)
        q.add(QStringLiteral(" and a.USERSIGN= :X6"));
    if (f.counterAccount)
        q.add(QStringLiteral(" and a.glaccno= :X7"));
    if (f.payType)
        q.add(QStringLiteral(" and a.ptype= :X8"));
    if (f.branch)
        q.add(QStringLiteral(" and a.officeid= :X99 "));
    if (f.cashAccount)
        q.add(QStringLiteral(" and a.fracc= :X808 "));
    // Has to run while the WHERE clause is still open, so that a condition on the box column can
    // join it before ORDER BY.
    core::SeenCasasOnly(ctx, q, QStringLiteral("a.fracc"));
    q.add(QStringLiteral("ORDER BY a.xdate, a.sn"));
    q.bind(QStringLiteral("D1"), f.from).bind(QStringLiteral("D2"), f.to);
    q.bind(QStringLiteral("X88"), f.currency.trimmed());
    if (f.userSign)
        q.bind(QStringLiteral("X6"), *f.userSign);
    if (f.counterAccount)
        q.bind(QStringLiteral("X7"), *f.counterAccount);
    if (f.payType)
        q.bind(QStringLiteral("X8"), *f.payType);
    if (f.branch)
        q.bind(QStringLiteral("X99"), *f.branch);
    if (f.cashAccount)
        q.bind(QStringLiteral("X808"), *f.cashAccount);
    q.open();

    VoucherList out;
    out.rows.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        VoucherRow r;
        // Fields are read by position; a column inserted in the SELECT lists shifts every index
        // after it.
        r.fracc = q.field(0).asString();
        r.receiptno = q.field(1).asInt64();
        r.name = q.field(2).asString();
        r.xdate = q.field(3).asDate();
        r.xtime = q.field(4).asDateTime().time();
        r.ptype = q.field(5).asInteger();
        r.montype = q.field(6).asString();
        r.usersign = q.field(7).asString();
        r.description = q.field(8).asString();
        r.xmoney = Amount::of(q.field(9));
        r.opid = q.field(10).asString();
        r.docno = q.field(11).asString();
        r.agencyid = q.field(12).asString();
        r.agency = q.field(13).asString();
        r.xcurr = q.field(14).asString();
        r.xrate = money::Rate::of(q.field(15));
        r.amount = Amount::of(q.field(16));
        r.officeid = q.field(17).asInteger();
        r.cvstatus = q.field(18).asInteger();
        r.status = q.field(19).asString();
        // Each total adds the box amounts of its own currency: `amount` is
        // in the counter account's currency, which may be another.
        addTo(out.totals, r.xcurr, r.xmoney);
        out.rows.append(r);
    }
    return out;
}

QString subtotalsText(const QList<CurrencyTotal>& totals)
{
    // With 1250.5 in USD the line reads "USD ==> 1,250.500"; no totals give an empty text.
    QString out;
    for (const CurrencyTotal& t : totals)
        out += t.currency + QStringLiteral(" ==> ") + t.total.format(QStringLiteral("###,###,##0.000"))
               + QStringLiteral("\n\r");
    return out;
}

QList<SummaryRow> receiptsSummary(const core::Context& ctx, const QDate& from, const QDate& to)
{
    vdb::Query q(ctx.company());
    // Unlike the list, this neither joins acclist nor skips number 0, so its sums can include
    // receipts that the list doesn't show.
    q.add(QStringLiteral("SELECT a.xdate, a.ptype, c.montype, a.xcurr, SUM(a.xmoney) AS xmoney "
                         "FROM receipt a INNER JOIN montype c ON a.ptype = c.monid "
                         "WHERE a.xdate >= :D1 AND a.xdate <= :D2"));
    core::SeenCasasOnly(ctx, q, QStringLiteral("a.fracc"));
    q.add(QStringLiteral(" GROUP BY a.xdate, a.ptype, c.montype, a.xcurr ORDER BY a.xdate, a.ptype, a.xcurr"));
    q.bind(QStringLiteral("D1"), from).bind(QStringLiteral("D2"), to);
    q.open();
    QList<SummaryRow> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asDate(), q.field(1).asInteger(), q.field(2).asString(), q.field(3).asString(),
                    Amount::of(q.field(4))});
    return out;
}

// Folds the days and pay types away: USD 100 in cash, EUR 30 and USD 50 by cheque give USD 150,
// then EUR 30.
QList<CurrencyTotal> summaryTotals(const QList<SummaryRow>& rows)
{
    QList<CurrencyTotal> out;
    for (const SummaryRow& r : rows)
        addTo(out, r.xcurr, r.xmoney);
    return out;
}

// The headings pair by position with the values of voucherExportRows, so a column is added or
// moved in both.
QStringList voucherExportHeadings()
{
    return {QStringLiteral("usersign"), QStringLiteral("receiptno"), QStringLiteral("xmoney"),
            QStringLiteral("xcurr"),    QStringLiteral("xrate"),     QStringLiteral("amount"),
            QStringLiteral("montype"),  QStringLiteral("xdate"),     QStringLiteral("agencyid"),
            QStringLiteral("agency"),   QStringLiteral("description"), QStringLiteral("Opid"),
            QStringLiteral("docno")};
}

QVector<QVariantList> voucherExportRows(const QList<VoucherRow>& rows)
{
    QVector<QVariantList> out;
    out.reserve(rows.size());
    // Numbers and dates leave as text, amounts with three decimals and no thousands separator:
    // 1250.5 becomes "1250.500", and 5 March 2025 becomes "05/03/2025". An invalid date gives an
    // empty cell.
    for (const VoucherRow& r : rows)
        out.append(QVariantList{r.usersign, QString::number(r.receiptno), r.xmoney.format(QStringLiteral("0.000")),
                                r.xcurr, r.xrate.toString(), r.amount.format(QStringLiteral("0.000")), r.montype,
                                r.xdate.toString(QStringLiteral("dd/MM/yyyy")), r.agencyid, r.agency, r.description,
                                r.opid, r.docno});
    return out;
}

} // namespace cash
