#include "refdata/core/RefLists.h"

#include "shell/core/Audit.h"

#include <QVariant>

#include <stdexcept>

namespace {

bool found(vdb::Connection& c, const QString& sql, const QString& param, const QVariant& value)
{
    vdb::Query q(c);
    q.add(sql);
    q.bind(param, value);
    q.open();
    return !q.eof();
}

} // namespace

namespace airlines {

std::optional<Airline> find(vdb::Connection& company, int compId)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select CompID, code, name, country, status from airlines where CompID = :x1"));
    q.bind(QStringLiteral("x1"), compId);
    q.open();
    if (q.eof())
        return std::nullopt;
    return Airline{q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(),
                   q.field(4).asInteger() != 0};
}

AddResult add(const core::Context& ctx, const Airline& airline)
{
    vdb::Connection& company = ctx.company();
    if (airline.CompID <= 0)
        throw std::invalid_argument("an airline number is a positive number");
    if (airline.code.trimmed().isEmpty() || airline.name.trimmed().isEmpty())
        throw std::invalid_argument("an airline needs a code and a name");
    try {
        return vdb::runInTransaction(company, [&] {
            if (found(company, QStringLiteral("select CompID from airlines where CompID = :x1 for update"),
                      QStringLiteral("x1"), airline.CompID))
                return AddResult::NumberTaken;
            vdb::Query q(company);
            q.add(QStringLiteral("Insert into airlines (CompID, code, name,  country, status)"
                                 " values (:x1, :x2, :x3, :x4, :x5)"));
            q.bind(QStringLiteral("x1"), airline.CompID);
            q.bind(QStringLiteral("x2"), airline.code.trimmed().toUpper());
            q.bind(QStringLiteral("x3"), airline.name.trimmed());
            q.bind(QStringLiteral("x4"), airline.country.trimmed());
            q.bind(QStringLiteral("x5"), airline.status ? 1 : 0);
            q.exec();
            core::WriteTrace(ctx, QStringLiteral("اضافة شركة ناقلة"), QString::number(airline.CompID),
                             airline.code.trimmed().toUpper(), airline.name.trimmed(), QStringLiteral("0"));
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // The key is the last guard when another workstation added the
        // number at the same moment.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        return AddResult::NumberTaken;
    }
}

bool modify(vdb::Connection& company, const Airline& airline)
{
    return vdb::runInTransaction(company, [&] {
        if (!found(company, QStringLiteral("select CompID from airlines where CompID = :x10 for update"),
                   QStringLiteral("x10"), airline.CompID))
            return false;
        vdb::Query q(company);
        q.add(QStringLiteral("Update airlines set code= :x11 , name= :X12, country= :X13, status= :x14"
                             " Where compid = :x10"));
        q.bind(QStringLiteral("x10"), airline.CompID);
        q.bind(QStringLiteral("x11"), airline.code.trimmed().toUpper());
        q.bind(QStringLiteral("x12"), airline.name.trimmed());
        q.bind(QStringLiteral("x13"), airline.country.trimmed());
        q.bind(QStringLiteral("x14"), airline.status ? 1 : 0);
        q.exec();
        return true;
    });
}

DeleteResult remove(vdb::Connection& company, int compId)
{
    return vdb::runInTransaction(company, [&] {
        if (!found(company, QStringLiteral("select CompID from airlines where CompID = :x1 for update"),
                   QStringLiteral("x1"), compId))
            return DeleteResult::NotFound;
        if (found(company, QStringLiteral("Select carrier  from foreigntrans where carrier= :X1 limit 1"),
                  QStringLiteral("X1"), QString::number(compId)))
            return DeleteResult::IsCarrier;
        vdb::Query q(company);
        q.add(QStringLiteral("Delete from airlines where compid= :X1"));
        q.bind(QStringLiteral("X1"), compId);
        q.exec();
        return DeleteResult::Deleted;
    });
}

} // namespace airlines

namespace customergroups {

AddResult add(const core::Context& ctx, int groupid, const QString& groupname)
{
    vdb::Connection& company = ctx.company();
    if (groupid < 1 || groupid > 999)
        throw std::invalid_argument("a group number runs from 1 to 999");
    if (groupname.trimmed().isEmpty())
        throw std::invalid_argument("a group needs a name");
    try {
        return vdb::runInTransaction(company, [&] {
            if (found(company, QStringLiteral("Select groupid from groups where groupid= :x1 for update"),
                      QStringLiteral("x1"), groupid))
                return AddResult::NumberTaken;
            vdb::Query q(company);
            q.add(QStringLiteral("Insert into groups (groupid, groupname) Values(:x1, :x2)"));
            q.bind(QStringLiteral("x1"), groupid);
            q.bind(QStringLiteral("x2"), groupname.trimmed());
            q.exec();
            core::WriteTrace(ctx, QStringLiteral("اضافة مجموعة"), QString::number(groupid), groupname.trimmed(),
                             QString(), QStringLiteral("0"));
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        return AddResult::NumberTaken;
    }
}

DeleteResult remove(vdb::Connection& company, int groupid)
{
    return vdb::runInTransaction(company, [&] {
        if (!found(company, QStringLiteral("Select groupid from groups where groupid= :x1 for update"),
                   QStringLiteral("x1"), groupid))
            return DeleteResult::NotFound;
        if (found(company, QStringLiteral("Select groupid from agencies where Groupid = :x1 limit 1"),
                  QStringLiteral("x1"), groupid))
            return DeleteResult::InUse;
        vdb::Query q(company);
        q.add(QStringLiteral("delete from groups where groupid = :x1"));
        q.bind(QStringLiteral("x1"), groupid);
        q.exec();
        return DeleteResult::Deleted;
    });
}

} // namespace customergroups

namespace services {

std::optional<Added> add(const core::Context& ctx, const QString& nameAr, const QString& nameEn)
{
    vdb::Connection& company = ctx.company();
    if (nameAr.trimmed().isEmpty())
        throw std::invalid_argument("a service needs its Arabic name");
    return vdb::runInTransaction(company, [&]() -> std::optional<Added> {
        // The lock on the codes below the limit keeps two workstations from
        // taking the same code.
        vdb::Query q(company);
        q.add(QStringLiteral("select ifnull(max(servcode), 0) from services where servcode < :l for update"));
        q.bind(QStringLiteral("l"), kCodeLimit);
        q.open();
        const int code = q.field(0).asInteger() + 1;
        q.close();
        if (code >= kCodeLimit)
            return std::nullopt;
        q.clear();
        q.clearParams();
        q.add(QStringLiteral("select ifnull(max(sn), 0) from services where catag = 1"));
        q.open();
        const Added added{code, q.field(0).asInteger() + 1};
        q.close();
        q.clear();
        q.add(QStringLiteral("insert into services (servcode, servname, servename, incomegl, expensgl, catag, sn)"
                             " values (:c, :n, :e, '', '', 1, :s)"));
        q.bind(QStringLiteral("c"), added.servcode);
        q.bind(QStringLiteral("n"), nameAr.trimmed());
        q.bind(QStringLiteral("e"), nameEn.trimmed());
        q.bind(QStringLiteral("s"), added.sn);
        q.exec();
        core::WriteTrace(ctx, QStringLiteral("اضافة خدمة"), nameAr.trimmed(), nameEn.trimmed(), QString(),
                         QStringLiteral("0"));
        return added;
    });
}

} // namespace services
