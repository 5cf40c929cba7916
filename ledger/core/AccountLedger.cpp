#include "ledger/core/AccountLedger.h"
#include "shell/core/AmountText.h"

#include "ledger/core/Posting.h"
#include "ledger/core/RunningBalance.h"

#include <stdexcept>

namespace accountledger {

namespace {

// Every amount column keeps four decimals: the values are read as stored.
Amount amountOf(const vdb::Field& field) { return Amount::of(field, money::kMaxPlaces); }


void addPeriod(vdb::Query& q, const Period& period)
{
    if (!period.byDate)
        return;
    q.add(QStringLiteral("  and d.xdate between :dfrom and :dto"));
    q.bind(QStringLiteral("dfrom"), period.from);
    q.bind(QStringLiteral("dto"), period.to);
}

// The lines of the accounts whose numbers begin with `prefix`, with their
// accounts. The prefix is put on the chart's side of the join too (the same
// condition, as the numbers are equal): the server then starts from the few
// accounts of the prefix and reads each one's lines from the ledger index,
// instead of walking every account of the chart through the index and
// filtering their lines. The lines of a cash box or bank account the
// operator may not see are left out.
void fromLinesOf(const core::Context& ctx, vdb::Query& q, const QString& prefix)
{
    q.add(QStringLiteral("from details d join acclist a on a.ano = d.AccNo"));
    q.add(QStringLiteral("where d.AccNo like :pfx and a.ano like :pfx"));
    q.bind(QStringLiteral("pfx"), vdb::likeBeginning(prefix));
    core::SeenCasaAccountsOnly(ctx, q, QStringLiteral("d.AccNo"));
}

// The voucher that produced a line: same document number (cash account,
// hyphen, voucher number in six digits), currency and branch, not voided.
// The cash account and the number are also compared on their own, so that
// the voucher's key (branch, currency, cash account, number) finds it
// directly; a number past six digits, whose padded text would pass for
// another voucher's, no longer matches a line of that other voucher. The
// lowest row wins, so a line that two vouchers match is still one line.
QString voucherOf(const char* table, const char* numberColumn, int srvcode)
{
    return QStringLiteral("case when d.srvcode = %3 then ("
                          "select min(v.sn) from %1 v"
                          " where v.officeid = d.costcenter and v.xcurr = d.xcurr"
                          " and v.fracc = left(rtrim(d.docno), char_length(rtrim(d.docno)) - 7)"
                          " and v.%2 = cast(right(rtrim(d.docno), 6) as unsigned)"
                          " and concat(v.fracc, '-', lpad(v.%2, 6, '0')) = d.docno"
                          " and v.xstatus = 'NW') end")
        .arg(QLatin1String(table), QLatin1String(numberColumn))
        .arg(srvcode);
}

} // namespace


Look amountLook(const Amount& total) { return total.isNegative() ? Look::Red : Look::Lime; }

Side balanceSide(const Totals& totals) { return totals.debit <= totals.credit ? Side::Credit : Side::Debit; }

Look balanceLook(const Totals& totals) { return balanceSide(totals) == Side::Credit ? Look::Lime : Look::Red; }

QString sideCaption(Side side) { return side == Side::Debit ? QStringLiteral("مدين") : QStringLiteral("دائن"); }

ReportBalance reportBalance(const Totals& totals, int places)
{
    if (balanceSide(totals) == Side::Debit)
        return {money::shown(totals.balance(), places), QString()};
    return {QString(), money::shown(totals.balance(), places)};
}

// ---------------------------------------------------------------- detailed ledger

bool tagsApply(const LedgerRequest& request) { return request.useTags && !request.tags.isEmpty(); }

std::optional<Totals> Ledger::stateTotals(View view) const
{
    if (view == View::All)
        return std::nullopt;
    return listed;
}

int Ledger::indexOfSn(int sn) const
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].sn == sn)
            return i;
    return -1;
}

core::Outcome<Ledger> loadLedger(const core::Context& ctx, const LedgerRequest& request)
{
    // A box's ledger is its movement: shown only to who may see the box.
    if (core::IsCasaAccount(ctx, request.accNo) && !core::MaySeeCasa(ctx, request.accNo))
        return core::Outcome<Ledger>::refuse(QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"),
                                             QString(), core::Severity::Error);

    // One read of every line of the account, currency and period: the list
    // and all its totals come from these same rows, so a total can never
    // count a line the operator does not see or miss one he does.
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select x.*,"));
    q.add(QStringLiteral("  case when x.rsn is not null then r.bank else p.bank end as bank,"));
    q.add(QStringLiteral("  case when x.rsn is not null then r.chequeno else p.chequeno end as chequeno"));
    q.add(QStringLiteral("from (select d.sn, d.Mon, d.Yr, d.EntityNo, d.xdate, d.AccNo, a.aname,"));
    q.add(QStringLiteral("  d.xmadeen, d.xdaeen, d.moredesc, d.description, d.docno, d.xcurr, d.xrate, d.amount,"));
    q.add(QStringLiteral("  d.reconcil, d.tag1x,"));
    q.add(QStringLiteral("  ") + voucherOf("receipt", "receiptno", 4) + QStringLiteral(" as rsn,"));
    q.add(QStringLiteral("  ") + voucherOf("paidout", "returnno", 5) + QStringLiteral(" as psn"));
    q.add(QStringLiteral("  from details d join acclist a on a.ano = d.AccNo"));
    q.add(QStringLiteral("  where d.AccNo = :acc and d.xcurr = :curr"));
    addPeriod(q, request.period);
    q.add(QStringLiteral(") x"));
    q.add(QStringLiteral("left join receipt r on r.sn = x.rsn"));
    q.add(QStringLiteral("left join paidout p on p.sn = x.psn"));
    q.add(QStringLiteral("order by x.xdate, x.EntityNo, x.sn"));
    q.bind(QStringLiteral("acc"), request.accNo);
    q.bind(QStringLiteral("curr"), request.currency);
    q.open();

    const int fSn = q.fieldIndex(QStringLiteral("sn")), fMon = q.fieldIndex(QStringLiteral("Mon")),
              fYr = q.fieldIndex(QStringLiteral("Yr")), fEntity = q.fieldIndex(QStringLiteral("EntityNo")),
              fDate = q.fieldIndex(QStringLiteral("xdate")), fAcc = q.fieldIndex(QStringLiteral("AccNo")),
              fName = q.fieldIndex(QStringLiteral("aname")), fDebit = q.fieldIndex(QStringLiteral("xmadeen")),
              fCredit = q.fieldIndex(QStringLiteral("xdaeen")), fMore = q.fieldIndex(QStringLiteral("moredesc")),
              fDesc = q.fieldIndex(QStringLiteral("description")), fDoc = q.fieldIndex(QStringLiteral("docno")),
              fCurr = q.fieldIndex(QStringLiteral("xcurr")), fRate = q.fieldIndex(QStringLiteral("xrate")),
              fAmount = q.fieldIndex(QStringLiteral("amount")), fRec = q.fieldIndex(QStringLiteral("reconcil")),
              fTag = q.fieldIndex(QStringLiteral("tag1x")), fBank = q.fieldIndex(QStringLiteral("bank")),
              fCheque = q.fieldIndex(QStringLiteral("chequeno"));

    const bool byTag = tagsApply(request);
    Ledger out;
    out.lines.reserve(q.recordCount());
    // The statement gives the lines in date, entry and line order.
    ledger::RunningBalance running;
    for (; !q.eof(); q.next()) {
        const Amount debit = amountOf(q.field(fDebit));
        const Amount credit = amountOf(q.field(fCredit));
        const bool reconciled = q.field(fRec).asInteger() != 0;
        const int tag = q.field(fTag).asInteger();
        out.all.add(debit, credit);
        if (byTag && !request.tags.contains(tag))
            continue;
        (reconciled ? out.reconciled : out.unreconciled).add(debit, credit);
        if ((request.view == View::Reconciled && !reconciled) || (request.view == View::Unreconciled && reconciled))
            continue;
        LedgerLine l;
        l.sn = q.field(fSn).asInteger();
        l.mon = q.field(fMon).asString();
        l.yr = q.field(fYr).asString();
        l.entityNo = q.field(fEntity).asInteger();
        l.xdate = q.field(fDate).asDate();
        l.accNo = q.field(fAcc).asString();
        l.accName = q.field(fName).asString();
        l.debit = debit;
        l.credit = credit;
        l.balance = running.post(request.currency, debit, credit);
        l.moredesc = q.field(fMore).asString();
        l.description = q.field(fDesc).asString();
        l.docno = q.field(fDoc).asString();
        l.xcurr = q.field(fCurr).asString();
        l.xrate = Rate::of(q.field(fRate));
        l.amount = amountOf(q.field(fAmount));
        l.tag = tag;
        l.reconciled = reconciled;
        l.bank = q.field(fBank).asString();
        l.chequeNo = q.field(fCheque).asString();
        out.listed.add(debit, credit);
        out.lines.append(std::move(l));
    }
    return core::Outcome<Ledger>::done(std::move(out));
}

// ---------------------------------------------------------------- marks

MarkResult toggleMark(vdb::Connection& company, int sn, bool useTags, const QList<int>& tickedTags)
{
    for (const int tag : tickedTags)
        if (tag < 0 || tag > 12)
            throw std::invalid_argument("a reconciliation tag is 0 to 12");
    if (useTags && tickedTags.size() > 1)
        return MarkResult::TooManyTags;
    if (sn <= 0)
        return MarkResult::NoSuchLine;  // no line has such a key

    return vdb::runInTransaction(company, [&] {
        // The new mark is computed by the server from the stored one, so two
        // workstations marking the same line cannot both write the same
        // value; a tag given goes with a mark and leaves with an unmark.
        using ledger::JournalColumn;
        core::Context ctx;
        ctx.connection = &company;
        const ledger::LineSelection line = ledger::LineSelection::ofLine(sn);
        quint64 changed = 0;
        if (!useTags) {
            changed = ledger::changeJournalLines(ctx, line, ledger::JournalChange().toggle(JournalColumn::Reconciled));
        } else if (tickedTags.isEmpty()) {
            // No tag to give: only an unmark, which needs none, may go ahead.
            changed = ledger::changeJournalLines(
                ctx, line.reconciled(),
                ledger::JournalChange().set(JournalColumn::Tag, 0).set(JournalColumn::Reconciled, 0));
        } else {
            changed = ledger::changeJournalLines(ctx, line,
                                                 ledger::JournalChange()
                                                     .toggle(JournalColumn::Reconciled)
                                                     .set(JournalColumn::Tag, tickedTags.first()));
        }

        vdb::Query now(company);
        now.add(QStringLiteral("select reconcil from details where sn = :sn"));
        now.bind(QStringLiteral("sn"), sn);
        now.open();
        if (now.eof())
            return MarkResult::NoSuchLine;
        if (changed == 0)
            return MarkResult::NoTag;
        return now.field(0).asInteger() != 0 ? MarkResult::Marked : MarkResult::Unmarked;
    });
}

// ---------------------------------------------------------------- balances

Balances loadBalances(const core::Context& ctx, const QString& prefix, const QString& currency,
                      const Period& period)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select d.sn, d.EntityNo, d.xdate, d.AccNo, a.aname, d.madeen, d.daeen, d.description,"));
    q.add(QStringLiteral("  d.moredesc, d.docno, d.xcurr, d.xrate, d.amount, d.tag1x"));
    fromLinesOf(ctx, q, prefix);
    if (!currency.isEmpty()) {
        q.add(QStringLiteral("  and d.xcurr = :curr"));
        q.bind(QStringLiteral("curr"), currency);
    }
    addPeriod(q, period);
    q.add(QStringLiteral("order by d.xdate, d.EntityNo, d.sn"));
    q.open();

    Balances out;
    out.lines.reserve(q.recordCount());
    // In local amounts, so every currency runs as one; nothing brought forward.
    ledger::RunningBalance running;
    for (; !q.eof(); q.next()) {
        BalanceLine l;
        l.sn = q.field(0).asInteger();
        l.entityNo = q.field(1).asInteger();
        l.xdate = q.field(2).asDate();
        l.accNo = q.field(3).asString();
        l.accName = q.field(4).asString();
        l.debit = amountOf(q.field(5));
        l.credit = amountOf(q.field(6));
        l.balance = running.post(QString(), l.debit, l.credit);
        l.description = q.field(7).asString();
        l.moredesc = q.field(8).asString();
        l.docno = q.field(9).asString();
        l.xcurr = q.field(10).asString();
        l.xrate = Rate::of(q.field(11));
        l.amount = amountOf(q.field(12));
        l.tag = q.field(13).asInteger();
        out.totals.add(l.debit, l.credit);
        out.lines.append(std::move(l));
    }
    return out;
}

// ---------------------------------------------------------------- summary ledgers

AccountSums loadAccountSums(const core::Context& ctx, const QString& prefix, const Period& period)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select d.AccNo, a.aname, sum(d.madeen), sum(d.daeen)"));
    fromLinesOf(ctx, q, prefix);
    addPeriod(q, period);
    q.add(QStringLiteral("group by d.AccNo, a.aname order by d.AccNo"));
    q.open();

    AccountSums out;
    for (; !q.eof(); q.next()) {
        AccountSum s;
        s.accNo = q.field(0).asString();
        s.accName = q.field(1).asString();
        s.totals.add(amountOf(q.field(2)), amountOf(q.field(3)));
        out.totals.add(s.totals.debit, s.totals.credit);
        out.accounts.append(std::move(s));
    }
    return out;
}

Summary loadMainAccountSummary(const core::Context& ctx, const QString& prefix, const QString& currency,
                               const QString& localCurrency, const Period& period)
{
    const bool local = currency == localCurrency && !currency.isEmpty();
    vdb::Query q(ctx.company());
    q.add(local ? QStringLiteral("select d.sn, d.EntityNo, d.xdate, d.AccNo, a.aname, d.madeen, d.daeen,")
                : QStringLiteral("select d.sn, d.EntityNo, d.xdate, d.AccNo, a.aname, d.xmadeen, d.xdaeen,"));
    q.add(QStringLiteral("  d.description, d.moredesc"));
    fromLinesOf(ctx, q, prefix);
    if (!local) {
        q.add(QStringLiteral("  and d.xcurr = :curr"));
        q.bind(QStringLiteral("curr"), currency);
    }
    addPeriod(q, period);
    q.add(QStringLiteral("order by d.xdate, d.AccNo, d.EntityNo, d.sn"));
    q.open();

    Summary out;
    out.lines.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        SummaryLine l;
        l.sn = q.field(0).asInteger();
        l.entityNo = q.field(1).asInteger();
        l.xdate = q.field(2).asDate();
        l.accNo = q.field(3).asString();
        l.accName = q.field(4).asString();
        l.debit = amountOf(q.field(5));
        l.credit = amountOf(q.field(6));
        l.description = q.field(7).asString();
        l.moredesc = q.field(8).asString();
        out.totals.add(l.debit, l.credit);
        out.lines.append(std::move(l));
    }
    return out;
}

} // namespace accountledger
