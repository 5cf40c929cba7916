#include "statements/core/Statement.h"

#include "ledger/core/RunningBalance.h"
#include "platform/db/Db.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace statements {

namespace {

// A column name of a descriptor, pasted into SQL: the descriptors are the
// program's own, but a name that is not a plain name is refused outright.
const QString& column(const QString& name)
{
    if (!vdb::isSafeName(name))
        throw std::logic_error(("a statement column is not a plain name: " + name).toStdString());
    return name;
}

QString col(const QString& name) { return QStringLiteral("a.") + column(name); }

// The conditions of the statement's rows, whatever the dates: the party and
// the currency, what every line meets, the view and the filters.
void addRows(vdb::Query& q, const Descriptor& d, const Request& r, qint64 party)
{
    q.add(QStringLiteral("where ") + col(d.party) + QStringLiteral(" = :party and a.xcurr = :curr"));
    q.bind(QStringLiteral("party"), d.textParty ? QVariant(QString::number(party)) : QVariant(party));
    q.bind(QStringLiteral("curr"), r.currency);
    for (const QString& e : d.exclusions)
        q.add(QStringLiteral("  and ") + e);
    const QString& view = d.views[static_cast<int>(r.view)];
    if (!view.isEmpty())
        q.add(QStringLiteral("  and ") + view);
    const Filters& f = r.filters;
    if (!f.services.isEmpty()) {
        QStringList names;
        for (int i = 0; i < f.services.size(); ++i) {
            names << QStringLiteral(":svc%1").arg(i);
            q.bind(QStringLiteral("svc%1").arg(i), f.services[i]);
        }
        q.add(QStringLiteral("  and ") + col(d.service) + QStringLiteral(" in (") + names.join(QLatin1Char(','))
              + QLatin1Char(')'));
    }
    if (f.branch) {
        q.add(QStringLiteral("  and ") + col(d.branch) + QStringLiteral(" = :branch"));
        q.bind(QStringLiteral("branch"), *f.branch);
    }
    if (!f.airline.isEmpty()) {
        q.add(QStringLiteral("  and ") + col(d.airline) + QStringLiteral(" = :airline"));
        q.bind(QStringLiteral("airline"), f.airline);
    }
}

Amount amountOf(const vdb::Field& f) { return Amount::of(f, money::kMaxPlaces); }

// The text of one column line after line: a value the same as the line
// before's shares that line's string instead of making one of its own. Most
// of a statement's texts repeat from line to line (the currency, the branch,
// the airline, the service's name, empty columns), and every string made is
// kept for as long as the statement is shown. The bytes compared are kept
// here: a streamed row's own hold only until the next row is read.
class ColumnText {
public:
    const QString& of(const vdb::Field& f)
    {
        const QByteArrayView bytes = f.asView();
        const bool null = bytes.isNull();
        if (!seen_ || null != null_ || QByteArrayView(last_.data(), qsizetype(last_.size())) != bytes) {
            text_ = f.asString();
            last_.assign(bytes.data() ? bytes.data() : "", std::size_t(bytes.size()));
            null_ = null;
            seen_ = true;
        }
        return text_;
    }

private:
    bool seen_ = false;
    bool null_ = false;
    std::string last_;
    QString text_;
};

// The sums of the rows before the period, by the line value.
Amount summedOpening(vdb::Connection& c, const Descriptor& d, const Request& r, qint64 party)
{
    const LineValue& v = d.value(r.amounts);
    vdb::Query q(c);
    q.add(QStringLiteral("select coalesce(sum(") + v.credit + QStringLiteral("), 0) as credit, coalesce(sum(")
          + v.debit + QStringLiteral("), 0) as debit"));
    q.add(QStringLiteral("from ") + column(d.table) + QStringLiteral(" a"));
    addRows(q, d, r, party);
    q.add(QStringLiteral("  and a.xdate < :dfrom"));
    q.bind(QStringLiteral("dfrom"), r.from);
    q.open();
    return amountOf(q.field(0)) - amountOf(q.field(1));
}

// The stored balance of the last row before the period, in date and key
// order; 0 without one.
Amount storedOpening(vdb::Connection& c, const Descriptor& d, const Request& r, qint64 party)
{
    vdb::Query q(c);
    q.add(QStringLiteral("select ") + col(d.stored) + QStringLiteral(" from ") + column(d.table) + QStringLiteral(" a"));
    addRows(q, d, r, party);
    q.add(QStringLiteral("  and a.xdate < :dfrom"));
    q.add(QStringLiteral("order by a.xdate desc, a.sn desc limit 1"));
    q.bind(QStringLiteral("dfrom"), r.from);
    q.open();
    return q.eof() ? Amount() : amountOf(q.field(0));
}

// The lines of the period in date and key order, with their figures and
// texts; the balance is left to the caller.
Statement readLines(vdb::Connection& c, const Descriptor& d, const Request& r, qint64 party)
{
    const LineValue& v = d.value(r.amounts);
    vdb::Query q(c);
    q.add(QStringLiteral("select a.sn, a.xdate, ") + col(d.service) + QStringLiteral(" as svc, s.servname, a.status, ")
          + col(d.settled) + QStringLiteral(" as settled, a.amount, a.xrate, ") + col(d.stored)
          + QStringLiteral(" as stored,"));
    q.add(QStringLiteral("  ") + v.credit + QStringLiteral(" as vcredit, ") + v.debit + QStringLiteral(" as vdebit, ")
          + (v.shownCredit.isEmpty() ? v.credit : v.shownCredit) + QStringLiteral(" as vshown"));
    for (const TextColumn& t : d.texts)
        q.add(QStringLiteral("  , ") + t.sql + QStringLiteral(" as ") + column(t.name));
    q.add(QStringLiteral("from ") + column(d.table) + QStringLiteral(" a"));
    q.add(QStringLiteral("left join services s on s.servcode = ") + col(d.service));
    for (const QString& j : d.joins)
        q.add(j);
    addRows(q, d, r, party);
    q.add(QStringLiteral("  and a.xdate between :dfrom and :dto"));
    q.add(QStringLiteral("order by a.xdate, a.sn"));
    q.bind(QStringLiteral("dfrom"), r.from);
    q.bind(QStringLiteral("dto"), r.to);
    // The lines are made as the rows come: the first are ready while the
    // server still sends the last, and no copy of the whole result is made
    // before them.
    q.openStreamed();

    Statement s;
    s.party = party;
    s.amounts = r.amounts;
    s.texts = d.texts;
    const int firstText = 12;
    const int textCount = static_cast<int>(d.texts.size());
    ColumnText serviceName, status;
    std::vector<ColumnText> texts(static_cast<std::size_t>(textCount));
    for (; !q.eof(); q.next()) {
        Line& l = s.lines.emplace_back();
        l.sn = q.field(0).asInt64();
        l.date = q.field(1).asDate();
        l.service = q.field(2).asInteger();
        l.serviceName = serviceName.of(q.field(3));
        l.status = status.of(q.field(4));
        l.settled = q.field(5).asInteger() != 0;
        l.amount = amountOf(q.field(6));
        l.rate = Rate::of(q.field(7));
        l.stored = amountOf(q.field(8));
        l.credit = amountOf(q.field(9));
        l.debit = amountOf(q.field(10));
        l.shownCredit = amountOf(q.field(11));
        l.texts.reserve(textCount);
        for (int i = 0; i < textCount; ++i)
            l.texts.append(texts[static_cast<std::size_t>(i)].of(q.field(firstText + i)));
        s.credit += l.credit;
        s.debit += l.debit;
    }
    return s;
}

// Each line's balance from the opening, through the ledger's running balance.
void runFrom(Statement& s, const QString& currency)
{
    QVector<ledger::RunningLine> run;
    run.reserve(s.lines.size());
    // The ledger's run counts debit less credit; a statement's balance grows
    // with the credit, so the sides go in crossed.
    for (const Line& l : s.lines)
        run.append({l.date, 0, l.sn, currency, l.credit, l.debit, {}});
    ledger::runBalances(run, {{currency, s.opening}});
    // The lines come in the run's own order (date, then key), so they pair
    // up one by one; the keys are checked all the same.
    for (qsizetype i = 0; i < run.size(); ++i) {
        if (run[i].key != s.lines[i].sn)
            throw std::logic_error("statement lines out of date and key order");
        s.lines[i].balance = run[i].balance;
    }
}

// The party as the ledger keeps it (a whole number); none for any other text.
std::optional<qint64> partyOf(const Request& r)
{
    bool ok = false;
    const qint64 n = r.party.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

core::Outcome<Statement> refusal(const Request& r)
{
    if (r.currency.trimmed().isEmpty())
        return core::Outcome<Statement>::refuse(QString::fromUtf8(kNoCurrency));
    return core::Outcome<Statement>::refuse(QString());
}

} // namespace

const LineValue& Descriptor::value(Amounts amounts) const
{
    switch (amounts) {
    case Amounts::Foreign: return foreign;
    case Amounts::Signed: return signedAmount;
    case Amounts::Local: break;
    }
    return local;
}

int Descriptor::textIndex(const QString& name) const
{
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList Descriptor::conditions(View view) const
{
    QStringList out = exclusions;
    const QString& own = views[static_cast<int>(view)];
    if (!own.isEmpty())
        out << own;
    return out;
}

QString Statement::text(int row, const QString& name) const
{
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return lines[row].texts.value(i);
    return QString();
}

Amounts amountsFor(const core::Context& ctx, const QString& currency)
{
    return currency == ctx.localCurrency ? Amounts::Local : Amounts::Foreign;
}

core::Outcome<Statement> computed(const core::Context& ctx, const Descriptor& d, const Request& r)
{
    const std::optional<qint64> party = partyOf(r);
    if (!party || r.currency.trimmed().isEmpty())
        return refusal(r);
    vdb::Connection& c = ctx.company();
    Statement s = readLines(c, d, r, *party);
    s.opening = summedOpening(c, d, r, *party);
    runFrom(s, r.currency);
    return core::Outcome<Statement>::done(std::move(s));
}

core::Outcome<Statement> stored(const core::Context& ctx, const Descriptor& d, const Request& r)
{
    const std::optional<qint64> party = partyOf(r);
    if (!party || r.currency.trimmed().isEmpty())
        return refusal(r);
    vdb::Connection& c = ctx.company();
    Statement s = readLines(c, d, r, *party);
    if (!s.lines.isEmpty())
        s.lastStored = s.lines.constLast().stored;
    if (r.amounts == Amounts::Signed) {
        // No balance is kept in the line's currency: the amounts run from
        // the sum of the earlier ones, as the computed statement does.
        s.opening = summedOpening(c, d, r, *party);
        runFrom(s, r.currency);
    } else {
        s.opening = storedOpening(c, d, r, *party);
        for (Line& l : s.lines)
            l.balance = l.stored;
    }
    return core::Outcome<Statement>::done(std::move(s));
}

void sortLines(Statement& s, const QString& name)
{
    using Less = std::function<bool(const Line&, const Line&)>;
    auto by = [](auto member) -> Less { return [member](const Line& a, const Line& b) { return a.*member < b.*member; }; };
    const QString n = name.toLower();
    Less less;
    if (n == QLatin1String("xdate"))
        less = by(&Line::date);
    else if (n == QLatin1String("sn"))
        less = by(&Line::sn);
    else if (n == QLatin1String("debit"))
        less = by(&Line::debit);
    else if (n == QLatin1String("credit"))
        less = by(&Line::shownCredit);
    else if (n == QLatin1String("balance"))
        less = by(&Line::balance);
    else if (n == QLatin1String("amount"))
        less = by(&Line::amount);
    else if (n == QLatin1String("xrate"))
        less = by(&Line::rate);
    else if (n == QLatin1String("servname"))
        less = by(&Line::serviceName);
    else if (n == QLatin1String("status"))
        less = by(&Line::status);
    else if (n == QLatin1String("srvcode") || n == QLatin1String("srvstype"))
        less = by(&Line::service);
    else if (n == QLatin1String("applyx") || n == QLatin1String("applied"))
        less = by(&Line::settled);
    else {
        int index = -1;
        for (int i = 0; i < s.texts.size(); ++i)
            if (s.texts[i].name.compare(name, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0)
            return;
        less = [index](const Line& a, const Line& b) { return a.texts.value(index) < b.texts.value(index); };
    }
    std::stable_sort(s.lines.begin(), s.lines.end(), less);
}

} // namespace statements
