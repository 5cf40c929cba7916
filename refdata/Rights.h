// The rows behind the rights editor: an operator's `userights` row for one
// company database (operators database), the operators it may be given to
// and the company databases it may apply to. No window is needed.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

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
// itself (taken literally: "_" and "%" in it match only themselves), and
// that the company scripts made (it holds the version stamp), by name.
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

enum class RightsRefusal {
    None,
    NoSuchOperator,
    OwnRow,       // the editor's own row (the reserved administrator apart)
    RowAboveOwn,  // a row of an operator above the editor's level
    NotHeld,      // a right granted that the editor does not hold himself
};
// The rights editor's save for the operator of `ctx`: nobody but the reserved
// administrator changes his own row or the row of an operator above his
// level, or grants a right his own row for `database` does not grant (the
// reserved administrator holds every right). Allowed, the row is written as
// SaveUserRights does and the company trail of `ctx` gets, in the same
// transaction, one audit row naming the operator, the database, the rights
// added (more1) and removed (more2), as column numbers; a list too long for
// one row goes on in further rows. A refusal writes nothing; `notHeld`
// receives the rights refused as NotHeld.
RightsRefusal SaveUserRightsChecked(vdb::Connection& operators, const core::Context& ctx, const QString& userid,
                                    const QString& database, const UserRightSet& rights,
                                    UserRightSet* notHeld = nullptr);

// "1-3,7,12": the rights of `set`, runs of neighbours written as ranges.
QString RightsListText(const UserRightSet& set);
