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

// A dump that could not be written, told in the operator's words (Arabic):
// what failed and why, the dump client's own text after them when it was
// the client that stopped.
class DumpError : public std::runtime_error {
public:
    explicit DumpError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

enum class Kind {
    // Every base table of the company with its rows, every INSERT naming
    // its columns; names no company database: loaded into the one the
    // administrator names. It holds the company alone: never the operators
    // database, nor, in a company that keeps its operators in its own
    // database, the tables the operators' scripts make there (the
    // operators, their rights, the mail accounts, the branches, the
    // settings).
    Daily,
    // The database statement (drop, create, use), every base table with
    // its rows, and the views; with the operators database beside it. Only
    // the administrator takes it.
    Full,
};

// The file beside a dump's `file` that holds the operators database
// `operatorsDatabase`: "<company>KRMdump<stamp>.vtx.sql" for
// "<company>KRMdump<stamp>.sql" and "vtx".
QString operatorsFile(const QString& file, const QString& operatorsDatabase);

// Writes a dump of the connection's database into `file`: every base table
// the server's catalogue lists (the workstations' scratch tables and any
// table this release does not know included), in one consistent snapshot.
// A full dump of a company whose operators live in a database of their own,
// `operatorsDatabase` (the shared "vtx" of the "qorv" companies; on the
// same server, read through the same account), writes that database whole
// into operatorsFile(file, operatorsDatabase), in a snapshot of its own:
// its operators with their levels, digests and rights, the branches, the
// mail accounts and the company's settings, without which no one logs into
// the company brought back. That file says in its first lines what loading
// it replaces, then drops, makes and uses its database by name. Empty, or
// the company's own database: no such file. A daily dump writes none.
// Before the operators' rows are written into a file, every unsalted
// password digest among them is wrapped in a slow one and every mail
// password still stored as typed is sealed (the account's own database
// password gives the key), in the database itself; a dump that would still
// hold either is refused.
// Each file is made when the dump begins, readable by this user alone
// (600), and never in the place of a file already there (DumpError: the
// caller takes a name freeFile() gives). The password reaches the client
// through an option file that only this user can read, never through its
// command line, and every table name follows "--", so that none is taken
// for an option; a catalogue name that begins with '-' is refused. The dump
// is done only when the file holds every table and view the catalogue
// listed. Throws DumpError on any failure; no file of the dump is left,
// partial or whole.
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

// A name for a dump of `database` at `file` that no file has: `file` itself
// when neither it nor its operators file (of `operatorsDatabase`, when
// given) is there, else "<name>-<database>.sql", then "<name>-<database>-2.sql"
// and on. Two companies of one English name dumped in the same minute into
// one folder keep a file each.
QString freeFile(const QString& file, const QString& database, const QString& operatorsDatabase = {});

// Removes from `folder` the operators files of `operatorsDatabase` that the
// daily dump of an earlier release wrote there
// ("<company>KRMdump<stamp>[-…].<operatorsDatabase>.sql" whose rows name
// their columns, as only that dump wrote them); returns how many. An
// operators file of the backup form, of this release or an earlier one,
// stays, and so does any file that cannot be told apart.
int removeOperatorsFiles(const QString& folder, const QString& operatorsDatabase);

// "<company>KRMdump<ddMMyyyyHHmm>.sql", with every character of the company
// name that a file name cannot hold replaced by '_'.
QString fileName(const QString& companyEnglishName, const QDateTime& localNow);

// True when a file can be written and removed on the drive ("D"), mapped the
// way every "C:\..." path of the program is.
bool canWrite(const QString& driveLetter);

} // namespace dump
