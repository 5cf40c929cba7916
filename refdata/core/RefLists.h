// The airlines (`airlines`), the customer groups (`groups`) and the service
// codes (`services`): the writes of their three small forms, as plain
// functions over a connection to the company database, so that they run
// and are tested without a window. The additions take the operator context
// and write their audit row in the same transaction as the row.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace airlines {

struct Airline {
    int CompID = 0;  // airline number
    QString code;    // designator, stored upper case
    QString name;
    QString country;
    bool status = false;  // active
};

std::optional<Airline> find(vdb::Connection& company, int compId);

// A carrier's code is its own: the refund requests and the other forms
// that take a carrier by its code must find one carrier only. Every write of
// a code looks for it on another carrier under the codes' gate (checkgate
// 'AirlineCode'), so two workstations giving one code to two carriers at
// once take their turns and the later one is refused.

enum class AddResult { Added, NumberTaken, CodeTaken };
// Adds the airline unless its number is in use or its code is another
// airline's. A number that is not positive, or an empty code or name,
// raises std::invalid_argument. Audit row: "اضافة شركة ناقلة", number,
// code, name.
AddResult add(const core::Context& ctx, const Airline& airline);

enum class ModifyResult { Modified, NotFound, CodeTaken };
// Writes code, name, country and status of the airline with that number,
// unless there is none or its code is another airline's.
ModifyResult modify(vdb::Connection& company, const Airline& airline);

// The message of a code another airline has.
QString codeTakenText();

// The columns of an airline the airline grid edits.
const QStringList& editableColumns();
// Why an edit is refused (Outcome::reason).
enum class EditRefusal { None, NoSuchAirline, BadCode, CodeTaken, BadStatus, TooLong };
// Writes one of editableColumns() of the airline `compId`: a code is two
// Latin letters or digits (stored upper case) and no other airline's, a
// name or country no longer than its column, a status 0 or 1. A changed
// value writes its audit row "تعديل شركة ناقلة" (the number and the
// column, the old and the new value) in the same transaction. A refusal
// writes nothing and says why in Arabic, focusing the column's name.
core::Outcome<> editAirline(const core::Context& ctx, int compId, const QString& column, const QVariant& value);

enum class DeleteResult { Deleted, NotFound, IsCarrier };
// Deletes the airline unless a sold service names it as its carrier.
DeleteResult remove(vdb::Connection& company, int compId);

} // namespace airlines

namespace customergroups {

enum class AddResult { Added, NumberTaken };
// Adds an active group. A number outside 1..999 or an empty name raises
// std::invalid_argument (0 stands for "no group" in the customers). Audit
// row: "اضافة مجموعة", number, name.
AddResult add(const core::Context& ctx, int groupid, const QString& groupname);

enum class DeleteResult { Deleted, NotFound, InUse };
// Deletes the group unless a customer belongs to it.
DeleteResult remove(vdb::Connection& company, int groupid);

} // namespace customergroups

namespace services {

// Codes of sellable services stay below this.
inline constexpr int kCodeLimit = 100;

struct Added {
    int servcode = 0;
    int sn = 0;
};
// Adds a sellable service (category 1) with the code after the highest code
// below 100 and the display position after the last one; nullopt, with
// nothing written, when that code would not be below 100. An empty Arabic
// name raises std::invalid_argument. Audit row: "اضافة خدمة", the names in
// Arabic and English.
std::optional<Added> add(const core::Context& ctx, const QString& nameAr, const QString& nameEn);

} // namespace services
