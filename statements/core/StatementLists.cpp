/*
 * Supplies the lists and totals shown beside a statement, mostly by running one query on the
 * company connection and copying its rows in query order. Customers and vendors share one reader
 * that goes by column position, so both selects must give the same six columns in the same order.
 * The pay-type totals need no database: they are added up from the lines of a statement already
 * loaded. The trace function is the one that records something instead of answering a question.
 */
#include "statements/core/StatementLists.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"

#include <QMap>

namespace statements {

namespace {

PartyEntry partyOf(const vdb::Query& q)
{
    PartyEntry p;
    p.number = q.field(0).asString();
    p.name = q.field(1).asString();
    // Only the account is trimmed; the other texts are passed on as read.
    p.account = q.field(2).asString().trimmed();
    p.phone = q.field(3).asString();
    p.email = q.field(4).asString();
    p.maxDebit = Amount::of(q.field(5));
    return p;
}

// Expects a query with its SQL complete and not yet opened. No rows give an empty list.
QList<PartyEntry> parties(vdb::Query& q)
{
    q.open();
    QList<PartyEntry> out;
    for (; !q.eof(); q.next())
        out.append(partyOf(q));
    return out;
}

} // namespace

QList<PartyEntry> customers(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select cast(AgencyID as signed) as agencyid, Agency, GenAccNo, TEL1, Email, maxdebit"));
    q.add(QStringLiteral("from agencies"));
    // In SQL a null isnotclient does not satisfy <> 1, so for these operators such a row is left
    // out as well.
    if (ctx.operatorLevel < 2)
        q.add(QStringLiteral("where isnotclient <> 1"));
    // The cast sorts by number: 9 comes before 10, which text order would reverse.
    q.add(QStringLiteral("order by cast(AgencyID as signed)"));
    return parties(q);
}

QList<PartyEntry> vendors(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // The empty phone and the constant 0 hold the places that partyOf reads as phone and maxDebit;
    // without them the later columns would shift.
    q.add(QStringLiteral("select cast(code as signed) as code, vendorname, glaccno, '' as phone, email, 0"));
    q.add(QStringLiteral("from vendors where inactive = 0 order by code"));
    return parties(q);
}

QList<ServiceEntry> customerServices(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // Rows are not made distinct: a code stored under two categories comes out twice, one after
    // the other.
    q.add(QStringLiteral("select servcode, servName from services order by servcode, catag"));
    q.open();
    QList<ServiceEntry> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

QList<ServiceEntry> vendorServices(const core::Context& ctx)
{
    QList<ServiceEntry> out{
        {1, QStringLiteral("اصدار تذاكر")},  {2, QStringLiteral("تأمين صحي")},   {3, QStringLiteral("حجز فندقي")},
        {12, QStringLiteral("ايجار سيارات")}, {13, QStringLiteral("تأشيرات")},     {18, QStringLiteral("خدمات متنوعة")},
        {14, QStringLiteral("اشعار دائن")},   {15, QStringLiteral("اشعار مدين")},  {4, QStringLiteral("ايصال قبض")},
        {5, QStringLiteral("ايصال دفع")},     {21, QStringLiteral("سداد ترجيع")},
    };
    // Holds the fixed codes only, so a services row with code 1 is skipped and the fixed name
    // stays, while a code outside the fixed list is appended after it. Codes added in the loop are
    // not entered here.
    QList<int> listed;
    for (const ServiceEntry& e : out)
        listed.append(e.code);
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select servcode, servName from services where catag = 1 or catag = 2 order by catag, servcode"));
    q.open();
    for (; !q.eof(); q.next()) {
        const int code = q.field(0).asInteger();
        if (!listed.contains(code))
            out.append({code, q.field(1).asString()});
    }
    return out;
}

QString airlineName(const core::Context& ctx, const QString& code)
{
    bool ok = false;
    // Blanks around the number are accepted, so " 12 " looks up 12; an empty text or "12a" fails
    // to parse and returns before any query is made.
    const int n = code.trimmed().toInt(&ok);
    if (!ok)
        return QString();
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select name from airlines where compid = :x1 and status = 1"));
    q.bind(QStringLiteral("x1"), n);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QList<PayTypeSum> salesByPayType(const Statement& s)
{
    // The map creates an entry when a pay type first appears and returns the entries sorted by pay
    // type, not in line order. Two lines of one type with debits 100 and 50 end as a single entry
    // with debit 150.
    QMap<QString, PayTypeSum> sums;
    for (int i = 0; i < s.lines.size(); ++i) {
        const QString payType = s.text(i, QStringLiteral("payname"));
        if (payType.isEmpty())
            continue;
        PayTypeSum& sum = sums[payType];
        sum.payType = payType;
        sum.debit += s.lines[i].debit;
        sum.credit += s.lines[i].credit;
    }
    return sums.values();
}

QList<MethodSum> receiptsByMethod(const core::Context& ctx, const QString& account, const QString& currency,
                                  const QDate& from, const QDate& to, bool partyAmounts)
{
    vdb::Query q(ctx.company());
    // partyAmounts changes only the column that is summed; the currency condition stays on a.xcurr
    // either way.
    q.add(partyAmounts ? QStringLiteral("select b.Pname, coalesce(sum(a.amount), 0) from receipt a")
                       : QStringLiteral("select b.Pname, coalesce(sum(a.xmoney), 0) from receipt a"));
    // An inner join: a receipt whose PType has no row in paymethods is not counted.
    q.add(QStringLiteral("join paymethods b on a.PType = b.PType"));
    // between includes both end dates.
    q.add(QStringLiteral("where a.glaccno = :acc and a.xcurr = :curr and a.xdate between :dfrom and :dto"));
    // Grouping by PType as well keeps two payment types apart even if they share a name.
    q.add(QStringLiteral("group by a.PType, b.Pname order by a.PType"));
    q.bind(QStringLiteral("acc"), account);
    q.bind(QStringLiteral("curr"), currency);
    q.bind(QStringLiteral("dfrom"), from);
    q.bind(QStringLiteral("dto"), to);
    q.open();
    QList<MethodSum> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), Amount::of(q.field(1))});
    return out;
}

void traceStatement(const core::Context& ctx, const QString& name, const QString& number, const QString& more2)
{
    core::WriteTrace(ctx, QStringLiteral("كشف حساب"), name, number, more2, QStringLiteral("0"));
}

} // namespace statements
