#include "statements/core/Balances.h"

#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"
#include "services/core/Pricing.h"
#include "shell/core/Audit.h"
#include "shell/core/NewDatabase.h"
#include "shell/core/SaveRun.h"
#include "statements/core/InvoiceStatements.h"
#include "statements/core/Ledgers.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>
#include <stdexcept>

namespace statements {

using money::Amount;

namespace {

Amount amountOf(const vdb::Field& f) { return Amount::of(f, money::kMaxPlaces); }

const QString& plainName(const QString& name)
{
    if (!vdb::isSafeName(name))
        throw std::logic_error(("a ledger column is not a plain name: " + name).toStdString());
    return name;
}

// The grouped sums of a ledger by party, over the rows every line of the
// party's statement of all lines meets: the descriptor's exclusions, the
// view's condition and the line value of the currency. `dates` adds the
// period's conditions (bound by the caller). Each ledger's balance index
// (sql/company/98-balance-index.sql) holds every column this reads, so the
// sums come from the index alone: a column added to the line value or the
// exclusions belongs in that index too, or every list reads the rows.
QString groupedLedger(const core::Context& ctx, const Descriptor& d, const QString& currency, const QString& dates)
{
    // No currency: every currency together, by the local line value.
    const LineValue& v = d.value(currency.isEmpty() ? Amounts::Local : amountsFor(ctx, currency));
    QStringList where;
    if (!currency.isEmpty())
        where << QStringLiteral("a.xcurr = :curr");
    where << d.conditions(View::All);
    if (!dates.isEmpty())
        where << dates;
    return QStringLiteral("select a.%1 as party, coalesce(sum(%2), 0) as credit, coalesce(sum(%3), 0) as debit "
                          "from %4 a where %5 group by a.%1")
        .arg(plainName(d.party), v.credit, v.debit, plainName(d.table), where.join(QStringLiteral(" and ")));
}

// The balance condition as a bound HAVING term over `balance`; empty for none.
QString conditionTerm(vdb::Query& q, BalanceCondition c, const Amount& amount, const QString& balance)
{
    switch (c) {
    case BalanceCondition::Any: return {};
    case BalanceCondition::NonZero: return balance + QStringLiteral(" <> 0");
    case BalanceCondition::Zero: return balance + QStringLiteral(" = 0");
    case BalanceCondition::CreditAbove:
        q.bind(QStringLiteral("amt"), amount.toVariant());
        return balance + QStringLiteral(" > :amt");
    case BalanceCondition::DebitAbove:
        q.bind(QStringLiteral("amt"), (-amount).toVariant());
        return balance + QStringLiteral(" < :amt");
    }
    return {};
}

core::Outcome<QVector<PartyBalance>> noCurrency()
{
    return core::Outcome<QVector<PartyBalance>>::refuse(QStringLiteral("يجب تحديد نوع العملة"), QStringLiteral("ComboBox1"),
                                                       core::Severity::Error);
}

// A range of party numbers that one read of a sliced list covers.
struct PartySlice {
    qint64 from = 0, to = 0;
};

// The slice's condition on the ledger's party (bound on `q`), to go with
// the grouped ledger's other conditions; empty for the whole ledger.
QString sliceTerm(vdb::Query& q, const Descriptor& d, const std::optional<PartySlice>& slice)
{
    if (!slice)
        return {};
    q.bind(QStringLiteral("slicefrom"), slice->from);
    q.bind(QStringLiteral("sliceto"), slice->to);
    return QStringLiteral(" and a.%1 between :slicefrom and :sliceto").arg(plainName(d.party));
}

// A connection to another database of the company's server, as the
// company's own connection logs in.
void connectTo(vdb::Connection& c, const vdb::Connection& company, const QString& database)
{
    c.server = company.server;
    c.port = company.port;
    c.userName = company.userName;
    c.password = company.password;
    c.database = database;
    c.open();
}

// Below this many party numbers between a currency's first and last party
// a balance list is one read; above it the parties are read in slices.
constexpr qint64 kSlicedParties = 2000;
constexpr int kSlices = 4;

// A balance list read whole, or, over a ledger of many parties, in slices
// of party numbers read at the same time, each on a connection of its own
// (a list of millions of lines is mostly the server summing them, which one
// connection does on one core), put together in the list's order: balance,
// then party. Each party's figures come from its slice alone, so the rows
// are the ones a single read gives.
QVector<PartyBalance> readSliced(
    const core::Context& ctx, const Descriptor& d, const QString& currency,
    const std::function<QVector<PartyBalance>(vdb::Connection&, const std::optional<PartySlice>&)>& read)
{
    qint64 first = 0, last = 0;
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("select min(%1), max(%1) from %2 where xcurr = :curr")
                     .arg(plainName(d.party), plainName(d.table)));
        q.bind(QStringLiteral("curr"), currency);
        q.open();
        first = q.field(0).asInt64();
        last = q.field(1).asInt64();
    }
    if (last - first < kSlicedParties || ctx.company().inTransaction())
        return read(ctx.company(), std::nullopt);
    const qint64 width = (last - first) / kSlices + 1;
    QVector<QVector<PartyBalance>> parts(kSlices);
    std::vector<std::exception_ptr> failures(kSlices);
    std::vector<std::thread> workers;
    for (int k = 1; k < kSlices; ++k)
        workers.emplace_back([&, k] {
            try {
                vdb::Connection c;
                connectTo(c, ctx.company(), ctx.company().database);
                parts[k] = read(c, PartySlice{first + k * width, k + 1 == kSlices ? last : first + (k + 1) * width - 1});
            } catch (...) {
                failures[k] = std::current_exception();
            }
        });
    try {
        parts[0] = read(ctx.company(), PartySlice{first, first + width - 1});
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread& w : workers)
        w.join();
    for (const std::exception_ptr& f : failures)
        if (f)
            std::rethrow_exception(f);
    QVector<PartyBalance> out;
    for (const QVector<PartyBalance>& p : parts)
        out += p;
    std::stable_sort(out.begin(), out.end(), [](const PartyBalance& a, const PartyBalance& b) {
        if (a.balance != b.balance)
            return a.balance < b.balance;
        return a.party < b.party;
    });
    return out;
}

QVector<PartyBalance> readCustomersOn(vdb::Connection& c, const core::Context& ctx, const BalanceQuery& bq,
                                      const std::optional<PartySlice>& slice)
{
    const QString currency = bq.currency.trimmed().toUpper();
    vdb::Query q(c);
    QString dates = QStringLiteral("a.xdate <= :dto");
    if (bq.movement)
        dates += QStringLiteral(" and a.xdate >= :dfrom");
    dates += sliceTerm(q, customerLedger(), slice);
    q.add(QStringLiteral("select g.agencyid, g.agency, g.GenAccNo, g.tel1, g.email, b.debit, b.credit,"));
    q.add(QStringLiteral("  b.credit - b.debit as balance,"));
    // The last payment: the latest live receipt to the customer's account
    // in this currency, not after the list's day. A customer's receipt
    // alone: a vendor's code or another account's number of the same
    // digits in `toacc` is no customer's number. The two texts are compared
    // on the receipts' index: the customer's number is kept in one form in
    // both (vtext::partyNumber), so "0002" is never a customer of its own.
    q.add(QStringLiteral("  (select max(r.xdate) from receipt r where r.toacc = g.agencyid and trim(r.servcode) = '4'"
                         " and r.toxcurr = :curr and r.xdate <= :dto and r.xstatus <> 'VO') as lastpay"));
    q.add(QStringLiteral("from (") + groupedLedger(ctx, customerLedger(), currency, dates) + QStringLiteral(") b"));
    q.add(QStringLiteral("join agencies g on g.agencyid = b.party"));
    QStringList where;
    if (!bq.allParties)
        where << QStringLiteral("g.isnotclient <> 1");
    if (!bq.accountPrefix.trimmed().isEmpty()) {
        where << QStringLiteral("g.GenAccNo like :acc");
        q.bind(QStringLiteral("acc"), vdb::likeBeginning(bq.accountPrefix.trimmed()));
    }
    if (bq.groups) {
        QStringList names;
        for (int i = 0; i < bq.groups->size(); ++i) {
            names << QStringLiteral(":grp%1").arg(i);
            q.bind(QStringLiteral("grp%1").arg(i), bq.groups->at(i));
        }
        // No group ticked: no customer is in none of them.
        where << (names.isEmpty() ? QStringLiteral("false")
                                  : QStringLiteral("g.groupid in (") + names.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    const QString cond = conditionTerm(q, bq.condition, bq.amount, QStringLiteral("(b.credit - b.debit)"));
    if (!cond.isEmpty())
        where << cond;
    if (!where.isEmpty())
        q.add(QStringLiteral("where ") + where.join(QStringLiteral(" and ")));
    if (bq.lastPaymentBefore) {
        q.add(QStringLiteral("having lastpay < :lastpay"));
        q.bind(QStringLiteral("lastpay"), *bq.lastPaymentBefore);
    }
    q.add(QStringLiteral("order by balance, cast(g.agencyid as signed)"));
    q.bind(QStringLiteral("curr"), currency);
    q.bind(QStringLiteral("dto"), bq.to);
    if (bq.movement)
        q.bind(QStringLiteral("dfrom"), bq.from);
    q.open();
    QVector<PartyBalance> out;
    out.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        PartyBalance p;
        p.party = q.field(0).asInt64();
        p.name = q.field(1).asString();
        p.account = q.field(2).asString();
        p.phone = q.field(3).asString();
        p.email = q.field(4).asString().trimmed();
        p.debit = amountOf(q.field(5));
        p.credit = amountOf(q.field(6));
        p.balance = amountOf(q.field(7));
        p.lastPayment = q.field(8).asDate();
        p.currency = currency;
        out.append(std::move(p));
    }
    return out;
}

QVector<PartyBalance> readCustomers(const core::Context& ctx, const BalanceQuery& bq)
{
    const QString currency = bq.currency.trimmed().toUpper();
    return readSliced(ctx, customerLedger(), currency, [&](vdb::Connection& c, const std::optional<PartySlice>& slice) {
        return readCustomersOn(c, ctx, bq, slice);
    });
}

// Why `target` cannot take a carry-forward; empty when it can.
QString targetRefusal(const core::Context& ctx, const QString& target)
{
    if (target.trimmed().isEmpty() || !vdb::isSafeName(target.trimmed()))
        return QStringLiteral("يجب تحديد قاعدة البيانات الجديدة بشكل صحيح");
    if (target.trimmed().compare(ctx.company().database, Qt::CaseInsensitive) == 0)
        return QStringLiteral("لا يمكن ترحيل الارصدة الى نفس قاعدة البيانات");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("select count(distinct table_name) from information_schema.tables where table_schema = :db "
                            "and table_name in ('agentmove', 'vendorstatment', 'agencies', 'vendors')"));
    q.bind(QStringLiteral("db"), target.trimmed());
    q.open();
    if (q.field(0).asInteger() < 4)
        return QStringLiteral("قاعدة البيانات ") + target.trimmed() + QStringLiteral(" ليست قاعدة بيانات شركة");
    return {};
}

// Writes the rows made by `write` into the target in one transaction, first
// deleting the target's opening rows of the ledger and currency when asked.
template <class Write>
core::Outcome<Carried> carry(const core::Context& ctx, const QString& target, bool customers, Carried totals,
                             Write write)
{
    // The books of another company are the program's administrator's to
    // start, however the call was reached.
    if (!ctx.rights.IsVantoroAdmin)
        return core::Outcome<Carried>::refuse(QStringLiteral("Should be Vantoro admin"), QString(),
                                              core::Severity::Error);
    const QString refusal = targetRefusal(ctx, target);
    if (!refusal.isEmpty())
        return core::Outcome<Carried>::refuse(refusal, QStringLiteral("cbb3"), core::Severity::Error);
    const QString source = ctx.company().database;
    auto run = [=](bool replace) {
        auto c = std::make_shared<vdb::Connection>();
        connectTo(*c, ctx.company(), target.trimmed());
        core::Context t = ctx;
        t.connection = c.get();
        const auto existing = ledger::RowSelection::ofCode(kOpeningCode, totals.currency);
        vdb::Query q(*c);
        q.setSql(QStringLiteral("select count(*) from ") + (customers ? QStringLiteral("agentmove where srvcode = 22")
                                                                      : QStringLiteral("vendorstatment where srvstype = 22"))
                 + QStringLiteral(" and xcurr = :curr"));
        q.bind(QStringLiteral("curr"), totals.currency);
        q.open();
        const int held = q.field(0).asInteger();
        q.close();
        if (held > 0 && !replace)
            return core::Outcome<Carried>::refuse(QStringLiteral("قاعدة البيانات تحتوي على ارصدة افتتاحية بهذه العملة"),
                                                  QStringLiteral("cbb3"), core::Severity::Error);
        return core::saveInTransaction<core::Outcome<Carried>>(*c, [&] {
            Carried out = totals;
            if (held > 0)
                out.replaced = static_cast<int>(customers ? ledger::removeCustomerRows(t, existing)
                                                          : ledger::removeVendorRows(t, existing));
            write(t, out);
            // The target's trail says who opened its books, from which
            // company, in which currency, how many rows (and how many
            // openings they replaced).
            core::WriteTrace(t, QStringLiteral("ترحيل الارصدة الافتتاحية"),
                             (customers ? QStringLiteral("عملاء من ") : QStringLiteral("مزودين من ")) + source,
                             out.replaced > 0 ? QStringLiteral("%1 بدل %2").arg(out.currency).arg(out.replaced)
                                              : out.currency,
                             QString::number(out.rows));
            return core::Outcome<Carried>::done(out);
        });
    };
    // A target that holds opening rows already: replace them only when
    // the administrator says so.
    {
        vdb::Connection c;
        connectTo(c, ctx.company(), target.trimmed());
        vdb::Query q(c);
        q.setSql(QStringLiteral("select 1 from ") + (customers ? QStringLiteral("agentmove where srvcode = 22")
                                                               : QStringLiteral("vendorstatment where srvstype = 22"))
                 + QStringLiteral(" and xcurr = :curr limit 1"));
        q.bind(QStringLiteral("curr"), totals.currency);
        q.open();
        if (!q.eof())
            return core::Outcome<Carried>::ask(
                QStringLiteral("قاعدة البيانات ") + target.trimmed()
                    + QStringLiteral(" تحتوي على ارصدة افتتاحية بهذه العملة، هل ترغب في استبدالها؟"),
                [run](bool yes) {
                    if (!yes)
                        return core::Outcome<Carried>::refuse(QString());
                    return run(true);
                });
    }
    return run(false);
}

constexpr int kBatch = 1000;

// An opening row's movement: a debt on the debit side, the rest on the
// credit side, in the local columns or in the row's own, counted into the
// run's totals.
template <class Row>
void placeBalance(Row& r, const Amount& balance, bool local, Carried& out)
{
    const Amount debit = balance.isNegative() ? -balance : Amount();
    const Amount credit = balance.isNegative() ? Amount() : balance;
    (local ? r.debit : r.xdebit) = debit;
    (local ? r.credit : r.xcredit) = credit;
    out.debit += debit;
    out.credit += credit;
    ++out.rows;
}

// Writes the rows a thousand to a statement, so that no statement outgrows
// the server's packet.
template <class Row>
void writeInBatches(const core::Context& t, const QList<Row>& rows,
                    void (*write)(const core::Context&, const QList<Row>&))
{
    for (qsizetype i = 0; i < rows.size(); i += kBatch)
        write(t, rows.mid(i, kBatch));
}

} // namespace

core::Outcome<Amount> balanceAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return core::Outcome<Amount>::done(Amount());
    const std::optional<Amount> a = Amount::parse(t, money::kMaxPlaces);
    if (!a || a->isNegative())
        return core::Outcome<Amount>::refuse(QStringLiteral("قيمة الرصيد غير صحيحة"), QStringLiteral("E2"),
                                             core::Severity::Error);
    return core::Outcome<Amount>::done(*a);
}

core::Outcome<QVector<PartyBalance>> customerBalances(const core::Context& ctx, const BalanceQuery& q)
{
    if (q.currency.trimmed().isEmpty())
        return noCurrency();
    return core::Outcome<QVector<PartyBalance>>::done(readCustomers(ctx, q));
}

core::Outcome<QVector<PartyBalance>> vendorBalances(const core::Context& ctx, const VendorBalanceQuery& vq)
{
    if (vq.currency.trimmed().isEmpty())
        return noCurrency();
    const QString currency = vq.currency.trimmed().toUpper();
    // Each vendor account's code and name, read once for every slice: an
    // account kept by two vendor codes (two spellings of one number) is
    // listed once, by the lowest code. Joining the vendors in each slice's
    // statement would group the whole vendors table once a slice.
    struct Holder {
        QString code, name;
    };
    QHash<qint64, Holder> holders;
    {
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("select cast(v.GLaccno as signed), v.code, v.vendorname from vendors v"
                                " where v.GLaccno is not null order by 1, v.code desc"));
        q.open();
        holders.reserve(q.recordCount());
        for (; !q.eof(); q.next())
            holders.insert(q.field(0).asInt64(), Holder{q.field(1).asString(), q.field(2).asString()});
    }
    return core::Outcome<QVector<PartyBalance>>::done(readSliced(
        ctx, vendorLedger(), currency, [&](vdb::Connection& c, const std::optional<PartySlice>& slice) {
            vdb::Query q(c);
            QString dates = vq.to ? QStringLiteral("a.xdate <= :dto") : QStringLiteral("true");
            dates += sliceTerm(q, vendorLedger(), slice);
            q.add(QStringLiteral("select b.party, b.debit, b.credit, b.credit - b.debit as balance"));
            q.add(QStringLiteral("from (") + groupedLedger(ctx, vendorLedger(), currency, dates) + QStringLiteral(") b"));
            QStringList where;
            if (!vq.groupPrefix.trimmed().isEmpty()) {
                where << QStringLiteral("cast(b.party as char) like :grp");
                q.bind(QStringLiteral("grp"), vdb::likeBeginning(vq.groupPrefix.trimmed()));
            }
            if (!vq.zeroValues)
                where << QStringLiteral("b.credit - b.debit <> 0");
            if (!where.isEmpty())
                q.add(QStringLiteral("where ") + where.join(QStringLiteral(" and ")));
            q.add(QStringLiteral("order by balance, b.party"));
            q.bind(QStringLiteral("curr"), currency);
            if (vq.to)
                q.bind(QStringLiteral("dto"), *vq.to);
            q.open();
            QVector<PartyBalance> out;
            out.reserve(q.recordCount());
            for (; !q.eof(); q.next()) {
                // A ledger party no vendor keeps is not listed.
                const auto h = holders.constFind(q.field(0).asInt64());
                if (h == holders.constEnd())
                    continue;
                PartyBalance p;
                p.code = h->code;
                p.name = h->name;
                p.party = h.key();
                p.account = QString::number(p.party);
                p.debit = amountOf(q.field(1));
                p.credit = amountOf(q.field(2));
                p.balance = amountOf(q.field(3));
                p.currency = currency;
                out.append(std::move(p));
            }
            return out;
        }));
}

core::Outcome<QVector<PartyBalance>> openingBalances(const core::Context& ctx, const QString& currency,
                                                     const QString& accountPrefix)
{
    if (currency.trimmed().isEmpty())
        return noCurrency();
    const QString curr = currency.trimmed().toUpper();
    const Descriptor& d = customerLedger();
    const LineValue& v = d.value(amountsFor(ctx, curr));
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select g.agencyid, g.agency, g.tel1, g.email, sum(") + v.debit + QStringLiteral("), sum(")
          + v.credit + QStringLiteral(")"));
    q.add(QStringLiteral("from agentmove a join agencies g on g.agencyid = a.agentid"));
    q.add(QStringLiteral("where a.xcurr = :curr and a.srvcode = 22 and g.isnotclient <> 1"));
    for (const QString& e : d.exclusions)
        q.add(QStringLiteral("  and ") + e);
    if (!accountPrefix.trimmed().isEmpty()) {
        q.add(QStringLiteral("  and g.GenAccNo like :acc"));
        q.bind(QStringLiteral("acc"), vdb::likeBeginning(accountPrefix.trimmed()));
    }
    q.add(QStringLiteral("group by g.agencyid, g.agency, g.tel1, g.email order by cast(g.agencyid as signed)"));
    q.bind(QStringLiteral("curr"), curr);
    q.open();
    QVector<PartyBalance> out;
    for (; !q.eof(); q.next()) {
        PartyBalance p;
        p.party = q.field(0).asInt64();
        p.name = q.field(1).asString();
        p.phone = q.field(2).asString();
        p.email = q.field(3).asString();
        p.debit = amountOf(q.field(4));
        p.credit = amountOf(q.field(5));
        p.balance = p.credit - p.debit;
        p.currency = curr;
        out.append(std::move(p));
    }
    return core::Outcome<QVector<PartyBalance>>::done(std::move(out));
}

QVector<DebtOverLimit> debtsOverLimit(const core::Context& ctx, const QDate& to)
{
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select g.agencyid, g.agency, b.debit, b.credit, g.maxdebit"));
    q.add(QStringLiteral("from (") + groupedLedger(ctx, customerLedger(), ctx.localCurrency, QStringLiteral("a.xdate <= :dto"))
          + QStringLiteral(") b"));
    q.add(QStringLiteral("join agencies g on g.agencyid = b.party"));
    q.add(QStringLiteral("where g.maxdebit > 0 and b.debit - b.credit > g.maxdebit"));
    q.add(QStringLiteral("order by b.debit - b.credit - g.maxdebit desc, cast(g.agencyid as signed)"));
    q.bind(QStringLiteral("curr"), ctx.localCurrency);
    q.bind(QStringLiteral("dto"), to);
    q.open();
    QVector<DebtOverLimit> out;
    for (; !q.eof(); q.next()) {
        DebtOverLimit r;
        r.party = q.field(0).asInt64();
        r.name = q.field(1).asString();
        r.debit = amountOf(q.field(2));
        r.credit = amountOf(q.field(3));
        r.limit = amountOf(q.field(4));
        r.balance = r.credit - r.debit;
        r.debt = -r.balance;
        r.excess = r.debt - r.limit;
        out.append(std::move(r));
    }
    return out;
}

QStringList carryTargets(const core::Context& ctx)
{
    QStringList out = newdb::companyDatabases(ctx.company());
    out.removeAll(ctx.company().database);
    return out;
}

core::Outcome<Carried> carryCustomers(const core::Context& ctx, const QString& target, BalanceQuery bq)
{
    if (bq.currency.trimmed().isEmpty())
        return core::Outcome<Carried>::refuse(QStringLiteral("يجب تحديد نوع العملة"), QStringLiteral("ComboBox1"),
                                              core::Severity::Error);
    bq.allParties = true;
    bq.groups.reset();
    bq.lastPaymentBefore.reset();
    const QString currency = bq.currency.trimmed().toUpper();
    const QVector<PartyBalance> rows = readCustomers(ctx, bq);
    const bool local = currency == ctx.localCurrency;
    const QDate day = bq.to.addDays(1);
    Carried totals;
    totals.currency = currency;
    return carry(ctx, target, true, totals, [rows, local, day, currency](const core::Context& t, Carried& out) {
        QList<ledger::CustomerRow> written;
        for (const PartyBalance& p : rows) {
            ledger::CustomerRow r;
            r.agentId = p.party;
            r.accno = p.account;
            r.xdate = day;
            r.docno = QStringLiteral("22");
            r.remarks = QStringLiteral("رصيد افتتاحي");
            r.paxname = QStringLiteral("Open Balance");
            r.routex = QStringLiteral("Open Balance");
            r.airlineid = QString();
            r.srvcode = kOpeningCode;
            r.xcurr = currency;
            r.xrate = money::Rate::parse(QStringLiteral("1")).value();
            r.grandtot = p.balance;
            // The balance on the side every statement and list reads: the
            // local columns in the local currency, the line's own columns
            // (with its amount) in any other.
            placeBalance(r, p.balance, local, out);
            if (!local)
                r.signedAmount = -p.balance;  // the ledger's amount grows with the debt
            written.append(std::move(r));
        }
        writeInBatches(t, written, &ledger::writeCustomerRows);
    });
}

core::Outcome<Carried> carryVendors(const core::Context& ctx, const QString& target, const VendorBalanceQuery& vq,
                                    const QDate& day)
{
    auto listed = vendorBalances(ctx, vq);
    if (!listed.saved())
        return core::Outcome<Carried>::refusedAs(listed);
    const QString currency = vq.currency.trimmed().toUpper();
    const bool local = currency == ctx.localCurrency;
    const QVector<PartyBalance> rows = std::move(listed.numbers);
    const QDate next = day.addDays(1);
    Carried totals;
    totals.currency = currency;
    return carry(ctx, target, false, totals, [rows, local, next, currency](const core::Context& t, Carried& out) {
        QList<ledger::VendorRow> written;
        for (const PartyBalance& p : rows) {
            ledger::VendorRow r;
            r.vendorId = p.party;
            r.agentId = p.party;
            r.srvstype = kOpeningCode;
            r.xdate = next;
            r.docno = QStringLiteral("22");
            r.status = QStringLiteral("NW");
            r.description = QStringLiteral("Open Balance");
            r.xcurr = currency;
            r.xrate = money::Rate::parse(QStringLiteral("1")).value();
            // Signed as the vendor ledger counts it: growing with the credit.
            r.amount = p.balance;
            placeBalance(r, p.balance, local, out);
            written.append(std::move(r));
        }
        writeInBatches(t, written, &ledger::writeVendorRows);
    });
}

core::Outcome<> reminderAllowed(const core::Context& ctx, const PartyBalance& row)
{
    if (row.email.trimmed().isEmpty())
        return core::Outcome<>::refuse(QStringLiteral("لايوجد بريد الكتروني صحيح للعميل ") + row.name, QString(),
                                       core::Severity::Error);
    if (!row.balance.isNegative())
        return core::Outcome<>::refuse(QStringLiteral("لا توجد مديونية على العميل ") + row.name, QString(),
                                       core::Severity::Error);
    if (row.currency.trimmed().compare(ctx.localCurrency, Qt::CaseInsensitive) != 0)
        return core::Outcome<>::refuse(QStringLiteral("لا يصدر كشف الحساب بغير العملة المحلية ") + ctx.localCurrency,
                                       QString(), core::Severity::Error);
    return core::Outcome<>::done({});
}

QString reminderLetter(const QString& customer, const QString& office, const Amount& balance, const QString& words)
{
    const QString lfcr = QStringLiteral("\n\r");
    const QString crlf = QStringLiteral("\r\n");
    QString t;
    t += QStringLiteral("السادة: ") + customer + lfcr + lfcr;
    t += QStringLiteral("بعد التحية،،،") + QChar(0x00A0) + crlf + lfcr;
    t += QStringLiteral("نفيدكم بان مديونيتكم لدي شركتنا - ") + office + lfcr + lfcr;
    t += QStringLiteral("قد بلغت  ") + services::plainNumber(balance) + QStringLiteral("  ") + words + lfcr + lfcr;
    t += QStringLiteral("عليه نأمل منكم التكرم بسداد القيمة في اقرب وقت") + crlf + lfcr + lfcr;
    t += QStringLiteral("والسلام عليكم ورحمة الله وبركاته") + crlf + lfcr + lfcr;
    t += QStringLiteral("الادارة المالية ") + lfcr;
    return t;
}

} // namespace statements

namespace statements {

core::Outcome<QVector<PartyBalance>> invoiceBalances(const core::Context& ctx, const InvoiceBalanceQuery& bq)
{
    using R = core::Outcome<QVector<PartyBalance>>;
    std::optional<Amount> bound;
    if (bq.bound != StoredBound::None) {
        const QString t = bq.boundText.trimmed();
        bound = t.isEmpty() ? std::optional<Amount>(Amount()) : Amount::parse(t, money::kMaxPlaces);
        if (!bound)
            return R::refuse(QStringLiteral("قيمة الرصيد غير صحيحة"), QStringLiteral("E2"), core::Severity::Error);
    }
    QString conditions = QStringLiteral("a.xdate <= :dto");
    if (bq.unsettledOnly)
        conditions += QStringLiteral(" and a.applyx = 0");
    if (bound)
        conditions += bq.bound == StoredBound::AtLeast ? QStringLiteral(" and a.Balance >= :bound")
                                                       : QStringLiteral(" and a.Balance <= :bound");
    // Like with like: a row counts in its own currency as that currency's
    // statement counts it (a voucher's and a note's debit and credit are
    // local values, a dollar invoice's are dollars), and each currency of a
    // customer is a line of its own. A row without a currency is a local one.
    const Descriptor& d = invoiceLedger();
    const QString currency = QStringLiteral("coalesce(nullif(upper(trim(a.xcurr)), ''), :local)");
    const auto own = [&](const QString& local, const QString& foreign) {
        return QStringLiteral("case when %1 = :local then %2 else %3 end").arg(currency, local, foreign);
    };
    QStringList where = d.conditions(View::All);
    where << conditions;
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("select g.agencyid, g.agency, b.curr, b.debit, b.credit, b.credit - b.debit as balance"));
    q.add(QStringLiteral("from (select a.%1 as party, %2 as curr, coalesce(sum(%3), 0) as credit, "
                         "coalesce(sum(%4), 0) as debit from %5 a where %6 group by a.%1, curr) b")
              .arg(plainName(d.party), currency, own(d.local.credit, d.foreign.credit),
                   own(d.local.debit, d.foreign.debit), plainName(d.table), where.join(QStringLiteral(" and "))));
    q.add(QStringLiteral("join agencies g on g.agencyid = b.party"));
    q.add(QStringLiteral("order by cast(g.agencyid as signed), b.curr"));
    q.bind(QStringLiteral("dto"), bq.to);
    q.bind(QStringLiteral("local"), ctx.localCurrency.trimmed().toUpper());
    if (bound)
        q.bind(QStringLiteral("bound"), bound->toVariant());
    q.open();
    QVector<PartyBalance> out;
    out.reserve(q.recordCount());
    for (; !q.eof(); q.next()) {
        PartyBalance p;
        p.party = q.field(0).asInt64();
        p.name = q.field(1).asString();
        p.currency = q.field(2).asString();
        p.debit = amountOf(q.field(3));
        p.credit = amountOf(q.field(4));
        p.balance = amountOf(q.field(5));
        out.append(std::move(p));
    }
    return R::done(std::move(out));
}

bool sortBalances(QVector<PartyBalance>& rows, const QString& column, const std::function<QString(int row)>& text)
{
    auto by = [](auto key) {
        return [key](const PartyBalance& a, const PartyBalance& b) { return key(a) < key(b); };
    };
    std::function<bool(const PartyBalance&, const PartyBalance&)> less;
    const QString c = column.toLower();
    if (c == QLatin1String("agencyid"))
        less = by([](const PartyBalance& p) { return p.party; });
    else if (c == QLatin1String("debit"))
        less = by([](const PartyBalance& p) { return p.debit; });
    else if (c == QLatin1String("credit"))
        less = by([](const PartyBalance& p) { return p.credit; });
    else if (c == QLatin1String("balance"))
        less = by([](const PartyBalance& p) { return p.balance; });
    else if (c == QLatin1String("lastpaymentdate"))
        less = by([](const PartyBalance& p) { return p.lastPayment; });
    else if (c == QLatin1String("agency"))
        less = by([](const PartyBalance& p) { return p.name; });
    else if (c == QLatin1String("xcurr"))
        less = by([](const PartyBalance& p) { return p.currency; });
    if (less) {
        std::stable_sort(rows.begin(), rows.end(), less);
        return true;
    }
    if (!text)
        return false;
    // A text column: by the texts as the window shows them.
    QVector<std::pair<QString, int>> keyed;
    for (int r = 0; r < rows.size(); ++r)
        keyed.append({text(r), r});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<PartyBalance> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keyed)
        sorted.append(rows[k.second]);
    rows = std::move(sorted);
    return true;
}

} // namespace statements
