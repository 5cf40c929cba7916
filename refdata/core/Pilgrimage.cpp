/*
 * Keeps two lists of codes with names through the same code, with the list value choosing the
 * table and its columns. Those names are put into the SQL text, because identifiers cannot be
 * bound, while codes and names typed by a user are bound as parameters. Adding checks for the code
 * and inserts it in one transaction.
 */
#include "refdata/core/Pilgrimage.h"

#include <QVariant>

#include <stdexcept>

namespace pilgrimage {

// Any value other than Nations gives the kinships' table, here and in the two column functions, so
// a third list needs a case in all three.
QString table(List list) { return list == List::Nations ? QStringLiteral("nations") : QStringLiteral("Depts"); }

QString codeColumn(List list) { return list == List::Nations ? QStringLiteral("NationID") : QStringLiteral("DeptID"); }

QString nameColumn(List list) { return list == List::Nations ? QStringLiteral("Nation") : QStringLiteral("DeptName"); }

AddResult add(vdb::Connection& company, List list, const QString& code, const QString& name)
{
    // The length is counted after trimming: ten characters with a blank on each side still pass.
    const QString c = code.trimmed();
    const QString n = name.trimmed();
    if (c.isEmpty() || n.isEmpty())
        throw std::invalid_argument("an entry needs a code and a name");
    if (c.size() > 10)
        throw std::invalid_argument("a code has up to ten characters");
    try {
        return vdb::runInTransaction(company, [&] {
            vdb::Query q(company);
            // For Nations this reads "select NationID from nations where NationID = :c for
            // update".
            q.add(QStringLiteral("select %1 from %2 where %1 = :c for update").arg(codeColumn(list), table(list)));
            q.bind(QStringLiteral("c"), c);
            q.open();
            if (!q.eof())
                return AddResult::CodeTaken;
            q.close();
            q.clear();
            q.add(QStringLiteral("insert into %1 (%2, %3) values (:c, :n)")
                      .arg(table(list), codeColumn(list), nameColumn(list)));
            q.bind(QStringLiteral("c"), c);
            q.bind(QStringLiteral("n"), n);
            q.exec();
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // Another workstation added the code at the same moment.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        return AddResult::CodeTaken;
    }
}

// The code is bound as passed, without the trimming done in add().
bool remove(vdb::Connection& company, List list, const QString& code)
{
    vdb::Query q(company);
    q.add(QStringLiteral("delete from %1 where %2 = :c").arg(table(list), codeColumn(list)));
    q.bind(QStringLiteral("c"), code);
    return q.exec() > 0;
}

} // namespace pilgrimage
