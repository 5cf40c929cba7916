// SQL dumps of the company database through the server's own dump client
// (mariadb-dump), and the helpers of the daily dump at program close.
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

// The tables of the daily dump written when the program closes.
const QStringList& dailyTables();
// The tables of the backup the operator asks for: every base table of the
// connection's database, as the server's catalogue lists them (the
// workstations' scratch tables and any table this release does not know
// included). Throws DumpError when the catalogue cannot be read.
QStringList companyTables(const vdb::Connection& connection);

enum class Kind {
    // Table definitions and data, every INSERT naming its columns; loaded
    // into the database the administrator names.
    Daily,
    // The database statement (drop, create, use), definitions, views and data.
    Full,
};

// Writes a dump of `tables` of the connection's database into `file`, in one
// consistent snapshot. Tables of the list that the database lacks are left
// out (a database of an older version lacks some). The file is readable by
// this user alone (600). The password reaches the
// client through an option file that only this user can read, never through
// its command line. Throws DumpError on any failure; a partial file is
// removed.
// A dump holds rows and table definitions, not the company scripts'
// triggers and stored routines (the workstations' account may not read
// them), and dropping a table to load it back drops its triggers: before
// anything else the file sets the database's version stamp to 0, so that
// the program asks for the update (scripts/run runs it) which puts them
// back, even when the load stops part-way. The stamp's own table is never
// dumped.
// `progress`, when given, hears the percentage of the tables done.
void write(const vdb::Connection& connection, const QStringList& tables, Kind kind, const QString& file,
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
