// A new company database (a new company, or a new fiscal year of one) on
// the server of the company connection: the name checked, the database
// made, the program's account given its rights on it, and the program's
// own creation scripts run into it. No window: the form TPortfolio asks
// for the name and the server administrator's account and shows the
// report; tests call these functions directly.
//
// A creation is all or nothing. The server cannot roll back CREATE
// DATABASE or a script's DDL, so a creation that fails after the database
// was made removes that database again (it is the one made here, so it
// holds nothing but what the scripts put in) and takes back the rights it
// gave the program's account on the name, and the report says which steps
// were done, which one failed with the server's own error, and whether the
// removal succeeded.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vdb {
class Connection;
}

namespace newdb {

// ---- the name
// A company database is called "qor..." or "krm..." (letters, digits and
// '_' after the prefix, at most 64 characters in all). Names beginning
// with "qorv" keep their operators in the shared operators database; any
// other name holds its operators itself. The server folds database names
// to lower case, and so does normalizedName().
enum class NameCheck { Ok, Empty, TooLong, BadCharacters, BadPrefix };
NameCheck checkName(const QString& name);
QString nameMessage(NameCheck check);   // the operator's message (empty for Ok)
QString normalizedName(const QString& name);
bool sharesOperators(const QString& name); // "qorv..."

// ---- the creation scripts
// The folder of the creation scripts: $VANTORO_SQL_DIR when set, else
// "sql" beside the program's folder (<folder of AccKRM>/../sql).
QString scriptsDir();

struct Script {
    QString file;  // "company/30-ledger.sql", relative to the scripts folder
    QString text;
};
// The scripts a database of that name is made from, in the order they
// run: sql/company/*.sql in name order, preceded by sql/operators/*.sql
// for a database that keeps its own operators. std::runtime_error (with
// the operator's message) when the folder has no company script or a file
// cannot be read.
QList<Script> creationScripts(const QString& dir, const QString& database);

// The server's error as the forms show it: a right the account lacks is said
// in Arabic (an administrator's account is needed), any other error as the
// server gave it, with its code.
QString serverErrorText(const std::exception& e);
// Whether two accounts "user@host" are of the same user name.
bool sameUser(const QString& a, const QString& b);

// ---- the server
// The company databases of the server ("qor..." and "krm...") that the
// company scripts made (they hold the version stamp `schemaversion`), by name.
QStringList companyDatabases(vdb::Connection& connection);
bool databaseExists(vdb::Connection& connection, const QString& name);
// The account the server knows the connection as ("vantoro@localhost").
QString currentAccount(vdb::Connection& connection);

// ---- the creation
struct Request {
    QString name;            // as typed; checked and folded to lower case
    QString programAccount;  // currentAccount() of the program's company connection
    QString scriptsDir;      // scriptsDir() in the program
    // The operators database the program works with. A database that keeps
    // its own operators starts with what a company sharing this one sees:
    // its reserved administrator "0000" (with his password), its company
    // row of `geninfo` and its branches. Empty: nothing is copied.
    QString operatorsDatabase;
};

struct Step {
    QString what;    // "انشاء قاعدة البيانات qorv2026"
    bool ok = false;
    QString detail;  // the server's error, or why the step was not needed
};

struct Outcome {
    QString name;       // the name as created (lower case)
    bool created = false;
    // Set when the request was refused before anything was changed on the
    // server (bad name, existing database, no scripts): nothing to undo.
    QString refusal;
    QList<Step> steps;  // every step tried, in order
    bool removed = false;  // a failed creation's database was removed again
    bool grantLeft = false;  // ... but the program's account keeps its rights on the name
    // The lines the operator is shown: the refusal, or each step with its
    // result, then the conclusion.
    QString report() const;
};

// Runs the creation on `admin`, a connection of an account that may
// create databases (the server administrator; on a server whose program
// account may create company databases, that account itself). The grant
// is skipped when `admin` is the program's account: it may already use
// every database it can create, and it may not grant. The connection is
// left on the new database.
Outcome createDatabase(vdb::Connection& admin, const Request& request);

} // namespace newdb
