/*
 * Maintains two reference tables, the cities and the account groups, writing the audit row inside
 * the same transaction as the change. A city is keyed by the code given and its row is really
 * deleted, whereas an account group gets its number from the database and is only switched to
 * status 0. Both removals lock and read the row first, then return what it held, or nothing when
 * no such row was found.
 */
#include "refdata/core/Cities.h"

#include "shell/core/Audit.h"

#include <QVariant>

#include <stdexcept>

namespace {

// With `lock` the row stays locked until the transaction ends, so addCity and deleteCity ask for
// it inside theirs. The plain lookup goes without and needs no transaction.
std::optional<cities::City> findCity(vdb::Connection& company, const QString& code, bool lock)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select code, name from cities where code = :c"));
    if (lock)
        q.add(QStringLiteral("for update"));
    q.bind(QStringLiteral("c"), code);
    q.open();
    if (q.eof())
        return std::nullopt;
    return cities::City{q.field(0).asString(), q.field(1).asString()};
}

} // namespace

namespace cities {

std::optional<City> find(vdb::Connection& company, const QString& code)
{
    return findCity(company, code.trimmed(), false);
}

AddResult addCity(const core::Context& ctx, const City& city)
{
    vdb::Connection& company = ctx.company();
    // Trimmed ahead of the checks, so that blanks alone count as missing and the length limit
    // applies to what is stored: a three-letter code typed with a space on either side passes.
    const QString code = city.code.trimmed();
    const QString name = city.name.trimmed();
    if (code.isEmpty() || name.isEmpty())
        throw std::invalid_argument("a city needs a code and a name");
    if (code.size() > 3)
        throw std::invalid_argument("a city code has up to three characters");
    try {
        return vdb::runInTransaction(company, [&] {
            if (findCity(company, code, true))
                return AddResult::CodeTaken;
            vdb::Query q(company);
            q.add(QStringLiteral("insert into cities (code, name) values (:c, :n)"));
            q.bind(QStringLiteral("c"), code);
            q.bind(QStringLiteral("n"), name);
            q.exec();
            core::WriteTrace(ctx, QStringLiteral("اضافة مدينة"), code, name, QString(), QStringLiteral("0"));
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // The key is the last guard when another workstation added the code
        // at the same moment.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        // Answered only when no transaction is open on the connection any more. If one still is,
        // the error is passed on, so that the code that opened it learns that a statement inside
        // it failed.
        return AddResult::CodeTaken;
    }
}

std::optional<City> deleteCity(const core::Context& ctx, const QString& code)
{
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&]() -> std::optional<City> {
        const std::optional<City> city = findCity(company, code.trimmed(), true);
        if (!city)
            return std::nullopt;
        vdb::Query q(company);
        q.add(QStringLiteral("delete from cities where code = :c"));
        q.bind(QStringLiteral("c"), city->code);
        q.exec();
        core::WriteTrace(ctx, QStringLiteral("حذف مدينة"), city->code, city->name, QString(), QStringLiteral("0"));
        return city;
    });
}

} // namespace cities

namespace accountgroups {

QList<AccountGroup> active(vdb::Connection& company)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select acctypeid, acctypename, acctypename_en from acctypeindx"));
    // This condition is what makes a removed group vanish from the list although its row is still
    // in the table.
    q.add(QStringLiteral("where status = 1 order by acctypeid"));
    q.open();
    QList<AccountGroup> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString()});
    return out;
}

QString auditOperation() { return QStringLiteral("نوع حساب"); }

// Only the Arabic name is required; the English one may be empty. Returns the number that the
// database gave the new row.
int add(const core::Context& ctx, const QString& nameAr, const QString& nameEn)
{
    vdb::Connection& company = ctx.company();
    const QString ar = nameAr.trimmed();
    if (ar.isEmpty())
        throw std::invalid_argument("an account group needs its Arabic name");
    return vdb::runInTransaction(company, [&] {
        vdb::Query q(company);
        // The status keeps its default: a new group is active.
        q.add(QStringLiteral("insert into acctypeindx (acctypename, acctypename_en) values (:a, :e)"));
        q.bind(QStringLiteral("a"), ar);
        q.bind(QStringLiteral("e"), nameEn.trimmed());
        q.exec();
        const int id = static_cast<int>(q.lastInsertId());
        core::WriteTrace(ctx, auditOperation(), ar, nameEn.trimmed(), QString(), QStringLiteral("0"));
        return id;
    });
}

std::optional<AccountGroup> remove(const core::Context& ctx, int acctypeid)
{
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&]() -> std::optional<AccountGroup> {
        vdb::Query q(company);
        q.add(QStringLiteral("select acctypeid, acctypename, acctypename_en from acctypeindx"));
        // Asking for status 1 here makes a second removal of the same group find nothing, so it
        // returns none and writes no further audit row.
        q.add(QStringLiteral("where acctypeid = :i and status = 1 for update"));
        q.bind(QStringLiteral("i"), acctypeid);
        q.open();
        if (q.eof())
            return std::nullopt;
        // Copied out before the query is closed and reused, since the audit row and the return
        // value still need the names.
        const AccountGroup group{q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString()};
        // add() appends to the statement's text, as the two-part select above relies on, so the
        // old text and its parameter have to be cleared before the update is built in the same
        // query.
        q.close();
        q.clear();
        q.clearParams();
        q.add(QStringLiteral("update acctypeindx set status = 0 where acctypeid = :i"));
        q.bind(QStringLiteral("i"), acctypeid);
        q.exec();
        core::WriteTrace(ctx, auditOperation(), group.acctypename, group.acctypename_en, QString(),
                         QStringLiteral("0"));
        return group;
    });
}

} // namespace accountgroups
