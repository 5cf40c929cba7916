#include "refdata/core/Lookups.h"

namespace lookups {

namespace {

std::optional<Party> partyOf(vdb::Connection& company, const QString& sql, const QString& accno)
{
    vdb::Query q(company);
    q.setSql(sql);
    q.bind(QStringLiteral("a"), accno.trimmed());
    q.open();
    if (q.eof())
        return std::nullopt;
    return Party{q.field(0).asString().trimmed(), q.field(1).asString()};
}

const QString kCurrencyColumns = QStringLiteral("select xcurr, decimalplace, name, xcurrx from currnsz");

Currency currencyOf(const vdb::Query& q)
{
    return {q.field(0).asString(), q.field(1).asInteger(), q.field(2).asString(), q.field(3).asString()};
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

std::optional<Party> customerOfAccount(vdb::Connection& company, const QString& accno)
{
    return partyOf(company, QStringLiteral("select AgencyID, agency from agencies where GenAccNo = :a limit 1"), accno);
}

std::optional<Party> vendorOfAccount(vdb::Connection& company, const QString& accno)
{
    return partyOf(company, QStringLiteral("select code, vendorName from vendors where GLaccno = :a limit 1"), accno);
}

} // namespace lookups
