// Fiscal-period settings of the company databases, kept in the operators
// database (`periodinfo`), one row per company database: the fiscal year,
// the period and five permissions. Stored and shown only; nothing in the
// program consults them.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vdb {
class Connection;
}

namespace period {

struct Settings {
    QString database;
    int financialYear = 2020;
    QDate from, to;
    bool services = false, journal = false, notes = false, receipts = false, payments = false;
    QDateTime created;  // the workstation's time of the last save
};

// The row of `database`; none when it has no settings.
std::optional<Settings> load(vdb::Connection& operators, const QString& database);

enum class Saved { Inserted, Updated };
// Inserts or updates the row of s.database, stamped with the workstation's
// time of `ctx`; one statement, so a database never gets two rows. Its audit
// row ("اقفال السنة المالية": the database, the period, the year and the
// five permissions as 1 or 0 in the order of Settings) goes into the trail
// of the company database of `ctx`, in the same transaction.
// std::invalid_argument for an empty database name. Refused, nothing
// written, to an operator who is not an administrator: closing and
// reopening a year is the administrator's.
core::Outcome<Saved> save(vdb::Connection& operators, const core::Context& ctx, const Settings& s);
// The refusal of a save by an operator who is not an administrator.
QString notAdministrator();

// The company databases on the server ("qor..." and "krm..."), in the
// server's order.
QStringList companyDatabases(vdb::Connection& connection);

} // namespace period
