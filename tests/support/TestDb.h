// Fresh databases for one test binary on the private test server.
#pragma once

#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vtest {

// Server address and the program account, from VANTORO_DB_HOST/PORT/USER/
// PASSWORD or, for the password, the file that scripts/db writes.
struct ServerInfo {
    QString host;
    int port = 33306;
    QString user;
    QString password;
};
ServerInfo server();
// The test server's administrator account for the forms that make or update
// company databases (scripts/db makes "vantoro_admin", its password beside
// the program's): $VANTORO_DB_ADMIN_USER and $VANTORO_DB_ADMIN_PASSWORD, or
// the password file of the server's folder. nullopt when there is none.
std::optional<ServerInfo> adminServer();

// Points a connection at the test server (and at `database`, when given).
void configure(vdb::Connection& connection, const QString& database = {});

QString sqlDir();
// Loads one creation script of sql/ ("company/30-ledger.sql") into `database`.
void loadScript(const QString& database, const QString& file);
// Loads every script of sql/<folder>/ in name order ("operators", "company").
void loadSchema(const QString& database, const QString& folder);

// A database with a unique name, made from the program's own creation
// scripts and dropped again when the object goes away.
class TempDatabase {
public:
    enum Kind { Empty, Operators, Company, Both };
    explicit TempDatabase(Kind kind, const QString& prefix = QStringLiteral("t"));
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;
    const QString& name() const { return name_; }

    // Empties every table of the database, whoever made it (the schema, the
    // test, the code under test), and puts back the rows kept: those of
    // keepRows(), or before any the rows the schema's own scripts put in.
    // One statement. A fixture's SetUp calls it, so that nothing a test
    // wrote reaches the next one, whichever table it went to.
    void reset();
    // Keeps the rows the database holds now as those reset() puts back: a
    // suite's shared rows, written once in its SetUpTestSuite. The rows are
    // copied to a database of their own beside this one.
    void keepRows();

private:
    QString name_;
    // The rows the schema's scripts insert, as their statements.
    QStringList seeds_;
    // The database holding the kept rows, and its tables; empty: none kept.
    QString kept_;
    QStringList keptTables_;
};

} // namespace vtest
