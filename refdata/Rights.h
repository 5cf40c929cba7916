// The rows behind the rights editor: an operator's `userights` row for one
// company database (operators database), the operators it may be given to
// and the company databases it may apply to. No window is needed.
#pragma once

#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <bitset>
#include <optional>

// The columns A1 ... A89 that the editor keeps; A99 (the administrator flag)
// is never written by it.
inline constexpr int UserRightColumns = 89;

// One operator's rights: bit n stands for column An (bit 0 is unused).
using UserRightSet = std::bitset<UserRightColumns + 1>;

// An operator as the rights editor offers it.
struct RightsOperator {
    QString userid;
    QString sign;
    QString name;
};

// Every operator of `login` but the reserved administrator "0000", by number.
QList<RightsOperator> ReadRightsOperators(vdb::Connection& operators);

// The company databases a rights row may apply to: every database on the
// server whose name begins with "qor" or "krm", or with `currentDatabase`
// itself (taken literally: "_" and "%" in it match only themselves), by name.
QStringList ReadRightsDatabases(vdb::Connection& server, const QString& currentDatabase);

// The row of (`userid`, `database`); nullopt when there is none. A column
// grants its right when it is not 0.
std::optional<UserRightSet> ReadUserRights(vdb::Connection& operators, const QString& userid,
                                           const QString& database);

enum class RightsSaveResult { Inserted, Updated };

// Writes A1 ... A89 of (`userid`, `database`) as 1 for a granted right and 0
// otherwise, in one transaction: the row is inserted complete when there is
// none, else updated. A99 keeps its value (its default in a new row).
// Throws std::invalid_argument for an empty operator or database.
RightsSaveResult SaveUserRights(vdb::Connection& operators, const QString& userid, const QString& database,
                                const UserRightSet& rights);
