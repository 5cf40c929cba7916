#include "shell/core/Lookups.h"

#include "platform/db/Db.h"

#include <algorithm>

namespace core {

bool HasCasaRight(const Context& ctx, const QString& userId, const QString& casaId, const QString& kind)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("Select xview, xreceipt, xpaidout from casarights limit 1"));
    q.open();
    const bool inUse = !q.isEmpty();
    q.close();
    if (!inUse)
        return true;

    q.setSql(QStringLiteral("Select xview, xreceipt, xpaidout from casarights where userid=:x1 and casaid=:x2"));
    q.bind(QStringLiteral("x1"), userId);
    q.bind(QStringLiteral("x2"), casaId);
    q.open();
    const bool hasRow = !q.isEmpty();
    auto flag = [&](const char* column) { return hasRow && q.field(QLatin1String(column)).asInteger() != 0; };
    if (kind == QLatin1String("V"))
        return flag("xview");
    if (kind == QLatin1String("R"))
        return flag("xreceipt");
    if (kind == QLatin1String("P"))
        return flag("xpaidout");
    return true;
}

money::Rate GetExchangeRate(const Context& ctx, const QString& fromCurr, const QString& toCurr)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("Select xrate from exchangecurr where Fcurr= :x1 and TCurr= :x2"));
    q.bind(QStringLiteral("x1"), fromCurr);
    q.bind(QStringLiteral("x2"), toCurr);
    q.open();
    return q.isEmpty() ? money::Rate() : money::Rate::of(q.field(QStringLiteral("xrate")));
}

QString GetAccountName(const Context& ctx, const QString& accNo)
{
    // Main accounts (three characters or fewer) are never posted to.
    return accNo.size() > 3 ? lookups::accountName(ctx.company(), accNo) : QString();
}

} // namespace core

namespace lookups {

QList<Branch> branches(vdb::Connection& operators)
{
    vdb::Query q(operators);
    q.setSql(QStringLiteral("select bid, bname from branches order by bid"));
    q.open();
    QList<Branch> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

QString accountName(vdb::Connection& company, const QString& accno)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("select aname from acclist where ano = :a"));
    q.bind(QStringLiteral("a"), accno);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

namespace {

const QString kCurrencyColumns = QStringLiteral("select xcurr, decimalplace, name, xcurrx from currnsz");

Currency currencyOf(const vdb::Query& q)
{
    return {q.field(0).asString(), q.field(1).asInteger(), q.field(2).asString(), q.field(3).asString(),
            !q.field(1).isNull()};
}

} // namespace

QList<Currency> currencies(vdb::Connection& company)
{
    vdb::Query q(company);
    q.setSql(kCurrencyColumns + QStringLiteral(" order by sn"));
    q.open();
    QList<Currency> out;
    for (; !q.eof(); q.next())
        out.append(currencyOf(q));
    return out;
}

std::optional<Currency> currency(vdb::Connection& company, const QString& code)
{
    vdb::Query q(company);
    q.setSql(kCurrencyColumns + QStringLiteral(" where xcurr = :c"));
    q.bind(QStringLiteral("c"), code);
    q.open();
    if (q.eof())
        return std::nullopt;
    return currencyOf(q);
}

QStringList currencyCodes(vdb::Connection& company)
{
    QStringList codes;
    for (const Currency& c : currencies(company))
        codes << c.code;
    return codes;
}

namespace {

bool isLocal(const core::Context& ctx, const QString& code)
{
    return code.isEmpty() || code.compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

int currencyPlaces(const core::Context& ctx, const Currency& currency)
{
    if (isLocal(ctx, currency.code.trimmed()) || !currency.decimalsGiven)
        return ctx.places;
    return std::clamp(currency.decimals, 0, money::kMaxPlaces);
}

int currencyPlaces(const core::Context& ctx, const QString& code)
{
    const QString c = code.trimmed();
    if (isLocal(ctx, c))
        return ctx.places;
    // A currency the list does not know keeps the company's places, as its
    // amounts always did.
    const std::optional<Currency> known = currency(ctx.company(), c);
    return known ? currencyPlaces(ctx, *known) : ctx.places;
}

} // namespace lookups
