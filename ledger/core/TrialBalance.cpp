#include "ledger/core/TrialBalance.h"

#include "platform/db/Db.h"
#include "shell/core/Lookups.h"

#include <algorithm>

namespace trialbal {

namespace {

Amount sumOf(const vdb::Query& q, int column) { return Amount::of(q.field(column)); }

// The side a difference lands on: the debit when debit exceeds credit
// (`creditOnTie` false) or when it does not fall short of it (true).
void toOneSide(const Amount& debit, const Amount& credit, bool creditOnTie, Amount& outDebit, Amount& outCredit)
{
    const bool credit_ = creditOnTie ? credit >= debit : credit > debit;
    outDebit = credit_ ? Amount() : debit - credit;
    outCredit = credit_ ? credit - debit : Amount();
}

} // namespace

QString message(Refusal refusal)
{
    switch (refusal) {
    case Refusal::NoCurrency:
        return QStringLiteral("يجب تحديد عملة الحساب");
    case Refusal::None:
        break;
    }
    return {};
}

Row net(const QString& accNo, const QString& accName, const Amount& openDebit, const Amount& openCredit,
        const Amount& beforeDebit, const Amount& beforeCredit, const Amount& debit, const Amount& credit)
{
    Row r;
    r.accNo = accNo;
    r.accName = accName;
    // Equal previous sides give nothing on either; the previous credit wins
    // a tie only to land on zero.
    toOneSide(beforeDebit + openDebit, beforeCredit + openCredit, true, r.prevDebit, r.prevCredit);
    r.debit = debit;
    r.credit = credit;
    toOneSide(debit + r.prevDebit, credit + r.prevCredit, false, r.balDebit, r.balCredit);
    return r;
}

int chartDepth(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT MAX(acclevel) FROM acclist"));
    q.open();
    return std::max(1, q.eof() ? 0 : q.field(0).asInteger());
}

bool agree(const Amount& a, const Amount& b, int places) { return a.rounded(places) == b.rounded(places); }

QString trialBalanceSql(bool byDate, bool withPrefix, const QString& seenLines)
{
    // The journal is summed once per account number of the currency (the
    // index on currency and account answers it in account order without a
    // sort), then each account of the level takes the sums of every number
    // that begins with its own. The join is an equality on the number cut to
    // each length the level's accounts have, so it finds its accounts by the
    // chart's key instead of trying every account against every number.
    // The opening lines and the lines before the period are netted together,
    // so one sum per side takes both; the lines after the period are left
    // out, and the period is what remains: the total less the previous
    // balance (two conditional sums instead of four). A currency's trial
    // balance holds every line in that currency whatever the account's own
    // currency (a dollar line on a customer kept in dinars is still a dollar
    // line), so each currency's trial balance balances and together they
    // make the whole.
    const QString opening = QStringLiteral("srvcode <=> 22");
    const QString previous = byDate ? opening + QStringLiteral(" OR xdate < :d1") : opening;
    const QString upToEnd = byDate ? QStringLiteral(" AND (%1 OR xdate <= :d2)").arg(opening) : QString();
    QString sql = QStringLiteral(
                      "SELECT a.ano, a.aname, SUM(s.pm), SUM(s.pd), SUM(s.m - s.pm), SUM(s.d - s.pd) "
                      "FROM (SELECT AccNo, SUM(IF(%1, madeen, 0)) pm, SUM(IF(%1, daeen, 0)) pd, "
                      "SUM(madeen) m, SUM(daeen) d "
                      "FROM details WHERE xcurr = :cur%2%3 GROUP BY AccNo) s "
                      "JOIN (SELECT DISTINCT CHAR_LENGTH(ano) k FROM acclist WHERE acclevel = :lvl) l "
                      "JOIN acclist a ON a.ano = LEFT(s.AccNo, l.k) "
                      "WHERE a.acclevel = :lvl ")
                      .arg(previous, upToEnd, seenLines);
    if (withPrefix)
        sql += QStringLiteral("AND a.ano LIKE :prefix ");
    sql += QStringLiteral("GROUP BY a.ano, a.aname ORDER BY a.ano");
    return sql;
}

Result run(const core::Context& ctx, const Request& request)
{
    Result result;
    if (request.currency.isEmpty()) {
        result.refusal = Refusal::NoCurrency;
        return result;
    }
    const bool withPrefix = !request.prefix.trimmed().isEmpty();
    vdb::Query q(ctx.company());
    // A box's balance is its movement: the lines of a box the operator may
    // not see are summed nowhere, neither on its own row nor on its heads'.
    q.setSql(trialBalanceSql(request.byDate, withPrefix,
                             core::SeenCasaAccountsCondition(ctx, q, QStringLiteral("AccNo"))));
    q.bind(QStringLiteral("cur"), request.currency);
    q.bind(QStringLiteral("lvl"), request.level);
    if (request.byDate) {
        q.bind(QStringLiteral("d1"), request.from);
        q.bind(QStringLiteral("d2"), request.to);
    }
    // The prefix as typed: a leading blank is part of it and matches nothing.
    if (withPrefix)
        q.bind(QStringLiteral("prefix"), vdb::likeBeginning(request.prefix));
    q.open();
    TrialBalance& tb = result.balance;
    for (; !q.eof(); q.next()) {
        Row r = net(q.field(0).asString(), q.field(1).asString(), sumOf(q, 2), sumOf(q, 3), Amount(), Amount(),
                    sumOf(q, 4), sumOf(q, 5));
        if (r.prevDebit.isZero() && r.prevCredit.isZero() && r.debit.isZero() && r.credit.isZero()
            && r.balDebit.isZero() && r.balCredit.isZero())
            continue;
        Totals& t = tb.totals;
        t.prevDebit += r.prevDebit;
        t.prevCredit += r.prevCredit;
        t.debit += r.debit;
        t.credit += r.credit;
        t.balDebit += r.balDebit;
        t.balCredit += r.balCredit;
        tb.rows.append(std::move(r));
    }
    return result;
}

QString balanceSheetSql(const QString& seenLines)
{
    // Summed per currency and account number first, which the trial
    // balance's index gives in its own order (one pass over the index, no
    // sort, whatever the period), then rolled up to the three-character
    // account the number begins with.
    return QStringLiteral("SELECT a.ano, a.aname, SUM(s.m), SUM(s.d) "
                          "FROM (SELECT AccNo, SUM(madeen) m, SUM(daeen) d FROM details "
                          "WHERE xdate >= :d1 AND xdate <= :d2%1 GROUP BY xcurr, AccNo) s "
                          "JOIN acclist a ON a.ano = LEFT(s.AccNo, 3) "
                          "WHERE CHAR_LENGTH(a.ano) = 3 GROUP BY a.ano, a.aname ORDER BY a.ano")
        .arg(seenLines);
}

BalanceSheet balanceSheet(const core::Context& ctx, const QDate& from, const QDate& to)
{
    BalanceSheet bs;
    vdb::Query q(ctx.company());
    q.setSql(balanceSheetSql(core::SeenCasaAccountsCondition(ctx, q, QStringLiteral("AccNo"))));
    q.bind(QStringLiteral("d1"), from);
    q.bind(QStringLiteral("d2"), to);
    q.open();
    for (; !q.eof(); q.next()) {
        SheetRow r;
        r.accNo = q.field(0).asString();
        r.accName = q.field(1).asString();
        r.debit = sumOf(q, 2);
        r.credit = sumOf(q, 3);
        toOneSide(r.debit, r.credit, false, r.balDebit, r.balCredit);
        bs.debit += r.debit;
        bs.credit += r.credit;
        bs.balDebit += r.balDebit;
        bs.balCredit += r.balCredit;
        bs.rows.append(std::move(r));
    }
    return bs;
}

} // namespace trialbal
