/*
 * Turns the numbered columns of userights into a bit set and back, and decides who may change
 * which row. The readers supply the operators and databases to choose from and the stored bits of
 * one row. Both saves end in writeUserRights, which must run inside a transaction because its row
 * lock lasts only until that transaction ends. SaveUserRights makes no permission check;
 * SaveUserRightsChecked compares the stored row with the wanted one, refuses or writes, and then
 * records the difference.
 */
#include "refdata/Rights.h"

#include "refdata/core/Operators.h"
#include "shell/core/Audit.h"

#include <algorithm>
#include <stdexcept>

namespace {

QString columnName(int column) { return QStringLiteral("A%1").arg(column); }

// "A1, A2, ..., A89", each name written into `pattern` at "%1".
QString columnList(const QString& pattern = QStringLiteral("%1"))
{
    // QString::arg fills both "%1" marks of a pattern, so "%1 = :v%1" gives "A1 = :vA1" for column
    // 1. The parameter names bound in writeUserRights must keep this form.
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
    // Only the databases the company scripts built (their version stamp).
    q.add(QStringLiteral("select TABLE_SCHEMA from information_schema.TABLES where TABLE_NAME = 'schemaversion'"));
    // The parenthesis opened here is closed in the order-by line, with or without the third
    // pattern. It keeps the version-stamp condition on every alternative, since AND binds tighter
    // than OR.
    q.add(QStringLiteral("and (TABLE_SCHEMA like 'qor%' or TABLE_SCHEMA like 'krm%'"));
    // Without a current database the third pattern would be "%" and offer
    // every database of the server.
    if (!currentDatabase.isEmpty()) {
        // A database name may itself hold "_", which LIKE would otherwise
        // take for any character.
        q.add(QStringLiteral("or TABLE_SCHEMA like :x1"));
        q.bind(QStringLiteral("x1"), vdb::likeBeginning(currentDatabase));
    }
    q.add(QStringLiteral(") order by TABLE_SCHEMA"));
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
    // The select starts at A1, so A1 is field 0 and A89 is field 88; bit 0 stays clear.
    for (int c = 1; c <= UserRightColumns; ++c)
        rights[c] = q.field(c - 1).asInt64() != 0;
    q.close();
    return rights;
}

namespace {

RightsSaveResult writeUserRights(vdb::Connection& operators, const QString& userid, const QString& database,
                                 const UserRightSet& rights)
{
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
    // Insert and update both name :vA1 to :vA89, so one loop serves either. Clear bits are bound
    // as 0, which is how an update withdraws a right.
    for (int c = 1; c <= UserRightColumns; ++c)
        q.bind(QStringLiteral("v") + columnName(c), rights[c] ? 1 : 0);
    q.exec();
    return exists ? RightsSaveResult::Updated : RightsSaveResult::Inserted;
}

// The pieces of a list of rights, each short enough for one audit column,
// cut between two items.
QStringList auditPieces(const QString& list)
{
    constexpr int width = 25;
    QStringList pieces;
    QString piece;
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
        // The 1 counts the joining comma: a piece of 22 characters still takes "40" (22 + 1 + 2 =
        // 25), but "40-45" would make 28 and starts a new piece.
        if (!piece.isEmpty() && piece.size() + 1 + item.size() > width) {
            pieces << piece;
            piece.clear();
        }
        piece += (piece.isEmpty() ? QString() : QStringLiteral(",")) + item;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

} // namespace

RightsSaveResult SaveUserRights(vdb::Connection& operators, const QString& userid, const QString& database,
                                const UserRightSet& rights)
{
    if (userid.isEmpty() || database.isEmpty())
        throw std::invalid_argument("a rights row needs an operator and a database");
    return vdb::runInTransaction(operators, [&] { return writeUserRights(operators, userid, database, rights); });
}

QString RightsListText(const UserRightSet& set)
{
    QStringList parts;
    for (int c = 1; c <= UserRightColumns; ++c) {
        if (!set[c])
            continue;
        // For bits 1, 2, 3 and 7, last runs from 1 to 3 and yields "1-3"; the loop resumes at 4
        // and 7 is written alone. The bound is tested before set[last + 1] because bit 90 lies
        // outside the set.
        int last = c;
        while (last < UserRightColumns && set[last + 1])
            ++last;
        parts << (last == c ? QString::number(c) : QStringLiteral("%1-%2").arg(c).arg(last));
        c = last;
    }
    return parts.join(u',');
}

RightsRefusal SaveUserRightsChecked(vdb::Connection& operators, const core::Context& ctx, const QString& userid,
                                    const QString& database, const UserRightSet& rights, UserRightSet* notHeld)
{
    if (userid.isEmpty() || database.isEmpty())
        throw std::invalid_argument("a rights row needs an operator and a database");
    const bool reserved = ctx.operatorId == ::operators::ReservedAdmin;
    return vdb::runInTransaction(operators, [&] {
        vdb::Query q(operators);
        // The target's level is read under a lock, so that it cannot be
        // raised between this check and the write.
        q.add(QStringLiteral("select userlevel from login where userid = :u for update"));
        q.bind(QStringLiteral("u"), userid);
        q.open();
        if (q.eof())
            return RightsRefusal::NoSuchOperator;
        const int targetLevel = q.field(0).asInteger();
        q.close();
        // An equal level passes; only a higher one is refused. The reserved administrator skips
        // this block and the held-rights test below, but the target must still exist in login.
        if (!reserved) {
            if (userid == ctx.operatorId)
                return RightsRefusal::OwnRow;
            if (targetLevel > ctx.operatorLevel)
                return RightsRefusal::RowAboveOwn;
        }

        q.clear();
        q.clearParams();
        q.add(QStringLiteral("select ") + columnList() + QStringLiteral(" from userights"));
        q.add(QStringLiteral("where userid = :u and xdatabase = :d for update"));
        q.bind(QStringLiteral("u"), userid);
        q.bind(QStringLiteral("d"), database);
        q.open();
        UserRightSet before;
        if (!q.eof())
            for (int c = 1; c <= UserRightColumns; ++c)
                before[c] = q.field(c - 1).asInt64() != 0;
        q.close();
        UserRightSet wanted = rights;
        wanted.reset(0);
        // With before {1, 2} and wanted {2, 5}, added is {5} and removed is {1}. A missing row
        // leaves before empty, so every wanted right then counts as added.
        const UserRightSet added = wanted & ~before;
        const UserRightSet removed = before & ~wanted;

        if (!reserved) {
            // An editor without a row for this database holds nothing and can add nothing. Only
            // added rights are tested: one the target already has may stay, or be taken away, even
            // if the editor lacks it.
            const UserRightSet held = ReadUserRights(operators, ctx.operatorId, database).value_or(UserRightSet{});
            const UserRightSet refused = added & ~held;
            if (refused.any()) {
                if (notHeld)
                    *notHeld = refused;
                return RightsRefusal::NotHeld;
            }
        }

        // Called directly because this lambda already runs in a transaction, and SaveUserRights
        // would begin another.
        writeUserRights(operators, userid, database, wanted);
        const QStringList plus = auditPieces(RightsListText(added));
        const QStringList minus = auditPieces(RightsListText(removed));
        const QString company = ctx.connection ? ctx.connection->database : QString();
        const QString details = userid + u' ' + database;
        // The longer list sets the number of rows, and value(i) gives an empty string past the end
        // of the shorter one. Three added pieces and one removed piece make three rows, the last
        // two with nothing removed. The 1 makes a save without any change leave a row too.
        for (qsizetype i = 0; i < std::max<qsizetype>({plus.size(), minus.size(), 1}); ++i)
            core::WriteTraceVia(operators, company, ctx, QStringLiteral("تعديل صلاحيات مشغل"), details,
                                plus.value(i), minus.value(i));
        return RightsRefusal::None;
    });
}
