// Fresh databases for one test binary on the private test server.
#pragma once

#include "platform/db/Db.h"

#include <QString>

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

private:
    QString name_;
};

} // namespace vtest
