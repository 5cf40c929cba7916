// The city and airport codes of the routes (`cities`) and the account groups
// of the chart of accounts (`acctypeindx`): the writes of their two small
// forms, as plain functions over a connection to the company database (the
// writes over an operator context, for their audit rows), so that they run
// and are tested without a window.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QList>
#include <QString>

#include <optional>

namespace cities {

struct City {
    QString code;
    QString name;
};

std::optional<City> find(vdb::Connection& company, const QString& code);

enum class AddResult { Added, CodeTaken };
// Adds the city. A code in use (compared without regard to case) writes
// nothing. An empty code or name, or a code longer than three characters,
// raises std::invalid_argument. The audit row ("اضافة مدينة", code, name)
// goes into the same transaction.
AddResult addCity(const core::Context& ctx, const City& city);

// Removes the city of the code; nullopt when there is none, otherwise the
// row as it was. The audit row ("حذف مدينة", code, name of the row removed)
// goes into the same transaction.
std::optional<City> deleteCity(const core::Context& ctx, const QString& code);

} // namespace cities

namespace accountgroups {

struct AccountGroup {
    int acctypeid = 0;
    QString acctypename;     // Arabic name
    QString acctypename_en;  // English name
};

// The groups offered to the chart of accounts: those with status 1, by number.
QList<AccountGroup> active(vdb::Connection& company);

// The operation of the groups' audit rows.
QString auditOperation();

// Adds an active group and returns its number. An empty Arabic name raises
// std::invalid_argument. The audit row (names in Arabic and English) goes
// into the same transaction.
int add(const core::Context& ctx, const QString& nameAr, const QString& nameEn);

// Takes the active group off the lists (status 0); its number stays with the
// accounts that name it. nullopt when no active group has the number,
// otherwise the group as it was. The audit row names the group taken off
// the list and goes into the same transaction.
std::optional<AccountGroup> remove(const core::Context& ctx, int acctypeid);

} // namespace accountgroups
