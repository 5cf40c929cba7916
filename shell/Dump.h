// SQL dumps of the company database and its operators database through the
// server's own dump client (mariadb-dump), and the helpers of the daily dump
// at program close.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace vdb {
class Connection;
}

namespace dump {

// A dump that could not be written: the client's own error text.
class DumpError : public std::runtime_error {
public:
    explicit DumpError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

enum class Kind {
    // Every base table of the company with its rows, every INSERT naming
    // its columns; names no company database: loaded into the one the
    // administrator names.
    Daily,
    // The database statement (drop, create, use), every base table with
    // its rows, and the views.
    Full,
};

// The file beside a dump's `file` that holds the operators database
// `operatorsDatabase`: "<company>KRMdump<stamp>.vtx.sql" for
// "<company>KRMdump<stamp>.sql" and "vtx".
QString operatorsFile(const QString& file, const QString& operatorsDatabase);

// Writes a dump of the connection's database into `file`: every base table
// the server's catalogue lists (the workstations' scratch tables and any
// table this release does not know included), in one consistent snapshot.
// When the operators live in a database of their own, `operatorsDatabase`
// (the shared "vtx" of the "qorv" companies; on the same server, read
// through the same account), that database is written whole into
// operatorsFile(file, operatorsDatabase), in a snapshot of its own: its
// operators with their levels, digests and rights, the branches, the mail
// accounts and the company's settings, without which no one logs into the
// company brought back. That file drops, makes and uses its database by
// name, whatever the kind. Empty, or the company's own database: no such
// file.
// Each file is readable by this user alone (600). The password reaches the
// client through an option file that only this user can read, never through
// its command line. Throws DumpError on any failure; no file of the dump is
// left, partial or whole.
// A dump holds rows and table definitions, not the company scripts'
// triggers and stored routines (the workstations' account may not read
// them), and dropping a table to load it back drops its triggers: before
// anything else the company's file sets the database's version stamp to 0,
// so that the program asks for the update (scripts/run runs it) which puts
// them back, even when the load stops part-way. The stamp's own table is
// never dumped.
// `progress`, when given, hears the percentage of the tables done.
void write(const vdb::Connection& connection, const QString& operatorsDatabase, Kind kind, const QString& file,
           const std::function<void(int percent)>& progress = {}, int timeoutMs = 30 * 60 * 1000);

// Makes the folder (and those above it) when missing and leaves it readable by
// this user alone, as every dump in it is; returns the folder.
QString ownerOnlyFolder(const QString& folder);

// "<company>KRMdump<ddMMyyyyHHmm>.sql", with every character of the company
// name that a file name cannot hold replaced by '_'.
QString fileName(const QString& companyEnglishName, const QDateTime& localNow);

// True when a file can be written and removed on the drive ("D"), mapped the
// way every "C:\..." path of the program is.
bool canWrite(const QString& driveLetter);

} // namespace dump
