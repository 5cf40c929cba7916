#include "refdata/Rights.h"

#include <stdexcept>

namespace {

QString columnName(int column) { return QStringLiteral("A%1").arg(column); }

// "A1, A2, ..., A89", each name written into `pattern` at "%1".
QString columnList(const QString& pattern = QStringLiteral("%1"))
{
    QStringList parts;
    for (int c = 1; c <= UserRightColumns; ++c)
        parts << pattern.arg(columnName(c));
    return parts.join(QStringLiteral(", "));
}


} // namespace

QList<RightsOperator> ReadRightsOperators(vdb::Connection& operators)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("select userid, usersign, username from login"));
    q.add(QStringLiteral("where userid <> :x1 order by userid"));
    q.bind(QStringLiteral("x1"), QStringLiteral("0000"));
    q.open();
    QList<RightsOperator> list;
    for (; !q.eof(); q.next())
        list.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
    q.close();
    return list;
}

QStringList ReadRightsDatabases(vdb::Connection& server, const QString& currentDatabase)
{
    vdb::Query q(server);
    q.add(QStringLiteral("select schema_name from information_schema.SCHEMATA"));
    q.add(QStringLiteral("where schema_name like 'qor%' or schema_name like 'krm%'"));
    // Without a current database the third pattern would be "%" and offer
    // every database of the server.
    if (!currentDatabase.isEmpty()) {
        // A database name may itself hold "_", which LIKE would otherwise
        // take for any character.
        q.add(QStringLiteral("or schema_name like :x1"));
        q.bind(QStringLiteral("x1"), vdb::likeBeginning(currentDatabase));
    }
    q.add(QStringLiteral("order by schema_name"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.field(0).asString();
    q.close();
    return names;
}

std::optional<UserRightSet> ReadUserRights(vdb::Connection& operators, const QString& userid,
                                           const QString& database)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("select ") + columnList() + QStringLiteral(" from userights"));
    q.add(QStringLiteral("where userid = :x1 and xdatabase = :x2"));
    q.bind(QStringLiteral("x1"), userid);
    q.bind(QStringLiteral("x2"), database);
    q.open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    UserRightSet rights;
    for (int c = 1; c <= UserRightColumns; ++c)
        rights[c] = q.field(c - 1).asInt64() != 0;
    q.close();
    return rights;
}

RightsSaveResult SaveUserRights(vdb::Connection& operators, const QString& userid, const QString& database,
                                const UserRightSet& rights)
{
    if (userid.isEmpty() || database.isEmpty())
        throw std::invalid_argument("a rights row needs an operator and a database");
    return vdb::runInTransaction(operators, [&] {
        vdb::Query q(operators);
        // The lock keeps a second workstation from inserting the same row
        // between this look and the write.
        q.add(QStringLiteral("select userid from userights where userid = :x1 and xdatabase = :x2 for update"));
        q.bind(QStringLiteral("x1"), userid);
        q.bind(QStringLiteral("x2"), database);
        q.open();
        const bool exists = !q.eof();
        q.close();

        q.clear();
        q.clearParams();
        if (exists) {
            q.add(QStringLiteral("update userights set ") + columnList(QStringLiteral("%1 = :v%1")));
            q.add(QStringLiteral("where userid = :x1 and xdatabase = :x2"));
        } else {
            q.add(QStringLiteral("insert into userights (userid, xdatabase, ") + columnList() + QStringLiteral(")"));
            q.add(QStringLiteral("values (:x1, :x2, ") + columnList(QStringLiteral(":v%1")) + QStringLiteral(")"));
        }
        q.bind(QStringLiteral("x1"), userid);
        q.bind(QStringLiteral("x2"), database);
        for (int c = 1; c <= UserRightColumns; ++c)
            q.bind(QStringLiteral("v") + columnName(c), rights[c] ? 1 : 0);
        q.exec();
        return exists ? RightsSaveResult::Updated : RightsSaveResult::Inserted;
    });
}
