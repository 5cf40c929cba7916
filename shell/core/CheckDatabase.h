// The test bench's database check: a table that must exist, made with a
// given statement (and its database first) when it does not.
#pragma once

#include <QHash>
#include <QString>

namespace vdb {
class Connection;
}

namespace checkdb {

// "Server=...;Port=...;User=...;Database=..." read into lower-case keys.
// A password in the text is dropped: the connection takes the
// installation's, so that none is kept in the bench's settings.
QHash<QString, QString> parseConnectionString(const QString& text);
// Points `c` at the server the text names (the port 3306 when none).
void configure(vdb::Connection& c, const QString& connectionString, const QString& password);

enum class Outcome {
    Exists,           // the table was there; nothing ran
    Created,          // the statement ran
    DatabaseCreated,  // the database was made, then the statement ran
    BadName,          // a database or table name that may not be used
};
QString message(Outcome outcome, const QString& database, const QString& table);

// `qualified` is "database.table", or "table" on the connection's database.
// Names are letters, digits and '_' only: they become SQL text.
Outcome checkAndUpdate(vdb::Connection& c, const QString& qualified, const QString& statement);

} // namespace checkdb
