// A company database brought up to the program's scripts. Each company
// database carries the version of the scripts that last ran into it (the
// one-row table `schemaversion`, written by the last company script); the
// program carries its scripts with their version. A database whose stamp is
// older is told at login, and a server administrator brings it up to date
// from the program (TDatabaseUpdate) or from scripts/run: the scripts the
// program carries run into it once more, as they add only what is missing.
// The workstations' own account makes no schema change: the update runs on
// a connection of the administrator's account. No window here.
#pragma once

#include "shell/core/NewDatabase.h"

#include <QList>
#include <QString>

namespace vdb {
class Connection;
}

namespace newdb {

// The version the scripts stamp, read from the company script that writes
// it; 0 when none of them does.
int scriptsVersion(const QList<Script>& scripts);
int scriptsVersion(const QString& dir);

// The stamp of the connection's current database; 0 for a database made
// before databases were stamped.
int databaseVersion(vdb::Connection& connection);

struct VersionCheck {
    int database = 0;  // the stamp of the company database
    int scripts = 0;   // the version of the program's scripts
    bool older() const { return database < scripts; }
};
// The company database of `connection` against the scripts of `dir`.
VersionCheck checkVersion(vdb::Connection& connection, const QString& dir);

// What the login tells of a database whose stamp is older than the scripts.
QString olderMessage(const QString& database, const VersionCheck& check);

struct UpdateOutcome {
    QString name;
    // Refused before anything ran: a bad name, no scripts, no connection,
    // another workstation holding the update.
    QString refusal;
    bool current = false;  // found up to date (nothing ran)
    bool updated = false;  // the scripts ran to their end
    VersionCheck before;
    int after = 0;         // the stamp when the update ended
    QList<Step> steps;
    // The lines the operator is shown.
    QString report() const;
};

// How long an update waits for another workstation's update of the same
// database before it gives up, in seconds.
inline constexpr int kUpdateLockWait = 30;

// Brings the company database `name` up to the scripts of `dir` on `admin`,
// a connection of an account that may change its schema. Under a lock of
// the server named after the database, so that two workstations never run
// the scripts into it at once: the stamp is read again under the lock, and
// a database the other one has just brought up to date is left as it is.
// The connection is left on the database. `lockWait`: how long to wait for
// the other workstation's update, in seconds.
UpdateOutcome updateDatabase(vdb::Connection& admin, const QString& name, const QString& dir,
                             int lockWait = kUpdateLockWait);

} // namespace newdb
