/*
 * Sums ledger rows into one line per settlement number and party, for one currency. settlementsOf
 * chooses the SQL expressions by book and by local or other currency, builds a single grouped
 * query from them, and rounds each balance as it reads the result. settlementPartyName stands
 * apart and finds the name for a number typed as a filter.
 */
#include "settlements/core/SettlementsReport.h"

#include "platform/db/Db.h"
#include "refdata/core/Lookups.h"

namespace settlements {

using ledger::SettlementBook;
using money::Amount;

core::Outcome<QList<SettlementRow>> settlementsOf(const core::Context& ctx, const SettlementsFilter& f)
{
    using R = core::Outcome<QList<SettlementRow>>;
    const QString currency = f.currency.trimmed();
    if (currency.isEmpty())
        return R::refuse(QString::fromUtf8(kChooseCurrency), QStringLiteral("ComboBox1"), core::Severity::Warning);
    const bool vendor = f.book == SettlementBook::Vendor;
    const bool local = currency == ctx.localCurrency;

    // Debit, credit and the credit less the debit, each as SQL over `a`.
    QString debit, credit, balance;
    // For a customer with debit 100, credit 80 and extra commission 15, the credit shown is 95 and
    // the balance -5.
    if (local) {
        debit = QStringLiteral("sum(a.Debit)");
        credit = vendor ? QStringLiteral("sum(a.Credit)") : QStringLiteral("sum(a.Credit) + sum(a.extracomm)");
        balance = credit + QStringLiteral(" - ") + debit;
    } else {
        // The signed amount has no debit and credit sides, so both read 0. The customer's sum is
        // negated to give credit less debit: amounts of 100 and -80 sum to 20 and show as -20.
        debit = credit = QStringLiteral("0");
        balance = vendor ? QStringLiteral("sum(a.amount)") : QStringLiteral("-sum(a.amount)");
    }
    const QString party = vendor ? QStringLiteral("a.vendorid") : QStringLiteral("a.agentid");
    // A null, empty or '0' compromise means the row is in no settlement. The inner join also drops
    // rows whose party is missing from its table.
    QString sql = QStringLiteral("SELECT a.compromise, %1, %2, %3, %4, %5 FROM %6 a %7 "
                                 "WHERE a.xcurr = :cur AND a.compromise IS NOT NULL AND a.compromise <> '' "
                                 "AND a.compromise <> '0'")
                      .arg(party, vendor ? QStringLiteral("b.vendorname") : QStringLiteral("b.Agency"), debit, credit,
                           balance, vendor ? QStringLiteral("vendorstatment") : QStringLiteral("agentmove"),
                           vendor ? QStringLiteral("JOIN vendors b ON a.vendorid = b.GLAccNo")
                                  : QStringLiteral("JOIN agencies b ON a.agentid = b.AgencyID"));
    if (f.party)
        sql += QStringLiteral(" AND %1 = :party").arg(party);
    sql += QStringLiteral(" GROUP BY a.compromise, %1 ORDER BY a.compromise, %1").arg(party);

    vdb::Query q(ctx.company());
    q.setSql(sql);
    q.bind(QStringLiteral("cur"), currency);
    // The same condition as where the :party clause was added, so that the placeholder and its
    // value are either both there or both absent.
    if (f.party)
        q.bind(QStringLiteral("party"), *f.party);
    q.open();
    QList<SettlementRow> out;
    for (; !q.eof(); q.next()) {
        SettlementRow r;
        r.number = q.field(0).asString();
        r.party = q.field(1).asInt64();
        r.name = q.field(2).asString();
        r.debit = Amount::of(q.field(3));
        r.credit = Amount::of(q.field(4));
        r.balance = Amount::of(q.field(5)).rounded(f.places);
        // Has to follow the rounding: at 3 places a balance of 0.0004 has become zero and is left
        // out.
        if (f.unbalancedOnly && r.balance.isZero())
            continue;
        out << r;
    }
    return R::done(out);
}

QString settlementPartyName(const core::Context& ctx, SettlementBook book, const QString& number)
{
    bool ok = false;
    const qint64 n = number.trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    // Passing the parsed number back as text drops blanks and leading zeros, so "007" is looked up
    // as "7".
    const std::optional<lookups::Party> party = book == SettlementBook::Vendor
                                                    ? lookups::vendorOfAccount(ctx.company(), QString::number(n))
                                                    : lookups::customerNumbered(ctx, QString::number(n));
    return party ? party->name : QString();
}

} // namespace settlements
