// The city and airport codes of the routes (`cities`) and the account groups
// of the chart of accounts (`acctypeindx`): the writes of their two small
// forms, as plain functions over a connection to the company database, so
// that they run and are tested without a window.
#pragma once

#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <functional>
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
// raises std::invalid_argument. `alsoWrite` runs inside the same transaction
// after the insert.
AddResult addCity(vdb::Connection& company, const City& city, const std::function<void()>& alsoWrite = {});

// Removes the city of the code; nullopt when there is none, otherwise the
// row as it was. `alsoWrite` runs inside the same transaction after the
// delete.
std::optional<City> deleteCity(vdb::Connection& company, const QString& code,
                               const std::function<void(const City&)>& alsoWrite = {});

} // namespace cities

namespace accountgroups {

struct AccountGroup {
    int acctypeid = 0;
    QString acctypename;     // Arabic name
    QString acctypename_en;  // English name
};

// The groups offered to the chart of accounts: those with status 1, by number.
QList<AccountGroup> active(vdb::Connection& company);

// Adds an active group and returns its number. An empty Arabic name raises
// std::invalid_argument. `alsoWrite` runs inside the same transaction.
int add(vdb::Connection& company, const QString& nameAr, const QString& nameEn,
        const std::function<void(int acctypeid)>& alsoWrite = {});

// Takes the active group off the lists (status 0); its number stays with the
// accounts that name it. nullopt when no active group has the number,
// otherwise the group as it was. `alsoWrite` runs inside the same transaction.
std::optional<AccountGroup> remove(vdb::Connection& company, int acctypeid,
                                   const std::function<void(const AccountGroup&)>& alsoWrite = {});

} // namespace accountgroups
