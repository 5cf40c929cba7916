/*
 * Sums a ledger table by party in a derived table, joins the names onto those groups, and folds
 * the result into rows and grand totals in one pass. The requested kind of party picks the ledger
 * descriptor, which supplies the table, the party column and the line conditions. The currency
 * then decides which debit and credit expressions go into the sums.
 */
#include "reports/core/PartiesMovement.h"

#include "platform/db/Db.h"
#include "statements/core/Ledgers.h"

namespace reports {

using money::Amount;

namespace {

// The ledger's sums per party over the period, under the conditions every
// line of the party's statement meets.
QString groupedMovement(const statements::Descriptor& d, const QString& debit, const QString& credit)
{
    // The named parameters stay in the text here; partiesMovement binds all three once the whole
    // statement is assembled.
    QStringList where{QStringLiteral("a.xcurr = :curr"), QStringLiteral("a.xdate >= :d1"),
                      QStringLiteral("a.xdate <= :d2")};
    where << d.conditions(statements::View::All);
    // The coalesce turns the sum of a group whose amounts are all null into 0.
    return QStringLiteral("select a.%1 as party, count(*) as cnt, coalesce(sum(%2), 0) as debit, "
                          "coalesce(sum(%3), 0) as credit from %4 a where %5 group by a.%1")
        .arg(d.party, debit, credit, d.table, where.join(QStringLiteral(" and ")));
}

} // namespace

core::Outcome<Movement> partiesMovement(const core::Context& ctx, const MovementRequest& r)
{
    using Result = core::Outcome<Movement>;
    // " usd " becomes "USD", the form both bound to the query and shown in each row.
    const QString currency = r.currency.trimmed().toUpper();
    if (currency.isEmpty())
        return Result::refuse(QStringLiteral("يجب تحديد نوع العملة"), QStringLiteral("ComboBox1"),
                              core::Severity::Error);

    const bool customers = r.parties == MovementParties::Customers;
    const statements::Descriptor& d = customers ? statements::customerLedger() : statements::vendorLedger();
    const statements::Amounts amounts = statements::amountsFor(ctx, currency);
    QString debit, credit;
    if (customers && amounts == statements::Amounts::Foreign) {
        // The signed amount of the row: a debit above zero, a credit below.
        debit = QStringLiteral("case when a.amount > 0 then a.amount else 0 end");
        // Amounts of 100 and -30 give debit 100 and credit -30, so the net is their sum, 70, not
        // their difference.
        credit = QStringLiteral("case when a.amount < 0 then a.amount else 0 end");
    } else {
        const statements::LineValue& v = d.value(amounts);
        debit = v.debit;
        credit = v.credit;
    }

    vdb::Query q(ctx.company());
    // The loop below reads these columns by position, 0 to 4, so their order must match it.
    q.add(QStringLiteral("select m.party, %1, m.cnt, m.debit, m.credit from (")
              .arg(customers ? QStringLiteral("b.agency") : QStringLiteral("b.vendorname")));
    q.add(groupedMovement(d, debit, credit) + QStringLiteral(") m"));
    // An inner join: a group without a matching name row reaches neither the rows nor the totals.
    q.add(customers ? QStringLiteral("join agencies b on b.agencyid = m.party")
                    : QStringLiteral("join vendors b on b.GLaccno = m.party"));
    q.add(QStringLiteral("order by m.party"));
    q.bind(QStringLiteral("curr"), currency);
    q.bind(QStringLiteral("d1"), r.from);
    q.bind(QStringLiteral("d2"), r.to);
    q.open();

    Movement out;
    out.counted = customers;
    out.rows.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        PartyMovement p;
        p.party = q.field(0).asString();
        p.name = q.field(1).asString();
        p.currency = currency;
        if (customers)
            p.count = q.field(2).asInteger();
        p.debit = Amount::of(q.field(3), money::kMaxPlaces);
        p.credit = Amount::of(q.field(4), money::kMaxPlaces);
        // Totals are added before the row is moved from.
        out.debit += p.debit;
        out.credit += p.credit;
        out.rows.append(std::move(p));
    }
    return Result::done(std::move(out));
}

} // namespace reports
