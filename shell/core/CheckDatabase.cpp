/*
 * Makes sure a table exists, creating it and its database when they are missing. The connection
 * text is read into a map, which sets up the connection. The check then asks information_schema
 * for the database and the table, and runs the given statement only when the table is absent. Its
 * outcome can be turned into a line of text.
 */
#include "shell/core/CheckDatabase.h"

#include "platform/db/Db.h"

namespace checkdb {

QHash<QString, QString> parseConnectionString(const QString& text)
{
    QHash<QString, QString> out;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        // Skips a part with no '=' and one that starts with it, so every key kept has at least one
        // character before the '='.
        if (eq <= 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        if (key == QLatin1String("password") || key == QLatin1String("pwd"))
            continue;
        // Only the first '=' splits, so a value may hold others; a key given twice keeps its last
        // value.
        out.insert(key, part.mid(eq + 1).trimmed());
    }
    return out;
}

void configure(vdb::Connection& c, const QString& connectionString, const QString& password)
{
    const QHash<QString, QString> s = parseConnectionString(connectionString);
    c.close();
    // "host" counts only when the key "server" is absent: "Server=;Host=a" gives an empty server.
    c.server = s.value(QStringLiteral("server"), s.value(QStringLiteral("host")));
    bool ok = false;
    const int port = s.value(QStringLiteral("port")).toInt(&ok);
    // A port that is missing, not a number, zero or negative becomes 3306.
    c.port = ok && port > 0 ? port : 3306;
    c.userName = s.value(QStringLiteral("user"), s.value(QStringLiteral("uid")));
    c.database = s.value(QStringLiteral("database"));
    c.password = password;
}

QString message(Outcome outcome, const QString& database, const QString& table)
{
    switch (outcome) {
    case Outcome::Exists: return QStringLiteral("%1.%2 exists").arg(database, table);
    case Outcome::Created: return QStringLiteral("%1.%2 created").arg(database, table);
    case Outcome::DatabaseCreated: return QStringLiteral("database %1 and %1.%2 created").arg(database, table);
    case Outcome::BadName: return QStringLiteral("Invalid database or table name");
    }
    return QString();
}

Outcome checkAndUpdate(vdb::Connection& c, const QString& qualified, const QString& statement)
{
    const int dot = qualified.indexOf(QLatin1Char('.'));
    const QString database = dot < 0 ? c.database : qualified.left(dot).trimmed();
    const QString table = (dot < 0 ? qualified : qualified.mid(dot + 1)).trimmed();
    // Checked before any SQL runs, because an identifier cannot be bound as a parameter and is
    // pasted into the statements below.
    if (!vdb::isSafeName(database) || !vdb::isSafeName(table))
        return Outcome::BadName;

    vdb::Query q(c);
    q.setSql(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.schemata WHERE SCHEMA_NAME = :x1"));
    q.bind(QStringLiteral("x1"), database);
    q.open();
    const bool hadDatabase = !q.eof();
    q.close();
    // The server commits this at once, so the new database stays even if the table's statement
    // then fails.
    if (!hadDatabase)
        c.execute(QStringLiteral("Create Database `%1`").arg(database));

    q.setSql(QStringLiteral("SELECT TABLE_NAME FROM information_schema.tables WHERE TABLE_SCHEMA = :x1 "
                            "AND TABLE_NAME = :x2"));
    q.bind(QStringLiteral("x1"), database);
    q.bind(QStringLiteral("x2"), table);
    q.open();
    const bool hadTable = !q.eof();
    q.close();
    if (hadTable)
        return Outcome::Exists;
    // The statement names its table without a database: it runs in the one
    // checked, and the connection goes back to its own afterwards.
    const bool other = database != c.database;
    if (other)
        c.execute(QStringLiteral("USE `%1`").arg(database));
    try {
        c.execute(statement);
    } catch (...) {
        // Goes back before rethrowing, so that whoever uses the connection after the failure is
        // not left in the checked database.
        if (other && vdb::isSafeName(c.database))
            c.execute(QStringLiteral("USE `%1`").arg(c.database));
        throw;
    }
    if (other && vdb::isSafeName(c.database))
        c.execute(QStringLiteral("USE `%1`").arg(c.database));
    return hadDatabase ? Outcome::Created : Outcome::DatabaseCreated;
}

} // namespace checkdb
