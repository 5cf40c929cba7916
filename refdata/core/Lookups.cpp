/*
 * Finds the single customer or vendor behind a ledger account or a number. Each public function
 * builds a statement with one parameter `:a` and hands it to partyOf, which runs it and turns the
 * first row into a Party. The order clause with `limit 1` makes the choice repeatable when several
 * rows share an account. Where the operator's view counts, hiddenFrom adds its condition between
 * the filter and the ordering.
 */
#include "refdata/core/Lookups.h"

#include "shell/core/Text.h"

namespace lookups {

namespace {

// Reads fields by position, so `sql` must select number, name and account in that order and name
// its parameter `:a`.
std::optional<Party> partyOf(vdb::Connection& company, const QString& sql, const QString& accno)
{
    vdb::Query q(company);
    q.setSql(sql);
    q.bind(QStringLiteral("a"), accno.trimmed());
    q.open();
    if (q.eof())
        return std::nullopt;
    return Party{q.field(0).asString().trimmed(), q.field(1).asString(), q.field(2).asString().trimmed()};
}

// Customers kept from operators below level 2 (`isnotclient`) are none of
// theirs.
QString hiddenFrom(const core::Context& ctx)
{
    // The text begins with " and", so it fits only after an existing where clause and before the
    // order by.
    return ctx.operatorLevel < 2 ? QStringLiteral(" and isnotclient <> 1") : QString();
}

} // namespace

std::optional<Party> customerOfAccount(vdb::Connection& company, const QString& accno)
{
    return partyOf(company,
                   QStringLiteral("select AgencyID, agency, GenAccNo from agencies where GenAccNo = :a order by sn limit 1"),
                   accno);
}

std::optional<Party> customerOfAccountSeen(const core::Context& ctx, const QString& accno)
{
    return partyOf(ctx.company(),
                   QStringLiteral("select AgencyID, agency, GenAccNo from agencies where GenAccNo = :a") + hiddenFrom(ctx) +
                       QStringLiteral(" order by sn limit 1"),
                   accno);
}

std::optional<Party> customerNumbered(const core::Context& ctx, const QString& number, bool asSeen)
{
    // A number typed with leading zeros is the customer's number all the same.
    return partyOf(ctx.company(),
                   QStringLiteral("select AgencyID, agency, GenAccNo from agencies where AgencyID = :a") +
                       (asSeen ? hiddenFrom(ctx) : QString()) + QStringLiteral(" order by sn limit 1"),
                   vtext::partyNumber(number));
}

std::optional<Party> vendorOfAccount(vdb::Connection& company, const QString& accno)
{
    return partyOf(company,
                   QStringLiteral("select code, vendorName, GLaccno from vendors where GLaccno = :a order by code limit 1"),
                   accno);
}

std::optional<Party> vendorNumbered(vdb::Connection& company, qint64 code)
{
    return partyOf(company,
                   QStringLiteral("select code, vendorName, GLaccno from vendors where code = :a order by code limit 1"),
                   QString::number(code));
}

std::optional<Party> vendorNumbered(vdb::Connection& company, const QString& typed)
{
    bool isNumber = false;
    const qint64 code = typed.trimmed().toLongLong(&isNumber);
    // Text such as "12a" or an empty box fails the conversion and gives no vendor without a query,
    // while " 12 " looks up code 12.
    return isNumber ? vendorNumbered(company, code) : std::nullopt;
}

} // namespace lookups
