// The five lookups of the person file that operators keep (countries with
// their nationalities, kinship relations, education levels, titles, marital
// statuses): adds, changes and removals through their server procedures,
// each with its audit row in the same transaction. The row with id 1 stands
// for "no value" and is refused here before the procedures refuse it too.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QString>

#include <optional>

namespace personlookups {

enum class Kind { Countries, Relations, Education, Titles, MaritalStatus };

// One entry. `name` is the Arabic name (the country's name for a country),
// `ename` the English one (none for a relation). The country fields are
// used by countries only.
struct Entry {
    int id = 0;
    QString name;
    QString ename;
    QString interCode;  // international code, up to 3 characters
    QString code2;      // stored upper case
    QString code3;      // stored upper case
    QString nation;     // nationality
};

// The table, its id column and the list query of each kind.
QString table(Kind kind);
QString idColumn(Kind kind);

// The text shown for the refused row 1.
QString rowOneRefused();

enum class Result { Done, RowOne, Missing };

// The entry with its current values when it is on the lists (Status not 0).
std::optional<Entry> find(vdb::Connection& company, Kind kind, int id);

// Adds the entry (offered at once, Status 1); returns its id. A missing
// required text (see requiredMissing) raises std::invalid_argument.
int add(const core::Context& ctx, Kind kind, const Entry& entry);
// Changes entry.id. RowOne for id 1, Missing when the entry is no longer on
// the lists; nothing written then.
Result change(const core::Context& ctx, Kind kind, const Entry& entry);
// Takes the entry off the lists; the audit row names the entry as it was.
Result remove(const core::Context& ctx, Kind kind, int id);

// Which required box is empty: 0 none; for countries 1 code, 2 country,
// 3 nationality; for the others 1 the Arabic name.
int requiredMissing(Kind kind, const Entry& entry);

} // namespace personlookups
