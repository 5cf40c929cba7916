#include "TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>
#include <utility>
#include <unistd.h>

namespace vtest {

ServerInfo server()
{
    ServerInfo s;
    s.host = qEnvironmentVariable("VANTORO_DB_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("VANTORO_DB_PORT");
    if (s.port == 0)
        s.port = 33306;
    s.user = qEnvironmentVariable("VANTORO_DB_USER", QStringLiteral("vantoro"));
    if (qEnvironmentVariableIsSet("VANTORO_DB_PASSWORD")) {
        s.password = qEnvironmentVariable("VANTORO_DB_PASSWORD");
    } else {
        QFile f(QStringLiteral(VANTORO_SOURCE_DIR "/var/vantoro-db.password"));
        if (f.open(QIODevice::ReadOnly))
            s.password = QString::fromUtf8(f.readAll()).trimmed();
    }
    // Every connection of the test, also those the program's own code makes,
    // verifies the server against the checkout's server's authority unless
    // $VANTORO_DB_CA names another.
    if (qEnvironmentVariableIsEmpty("VANTORO_DB_CA")) {
        const QByteArray ca = VANTORO_SOURCE_DIR "/var/vantoro-db-ca.pem";
        if (QFile::exists(QString::fromUtf8(ca)))
            qputenv("VANTORO_DB_CA", ca);
    }
    return s;
}

std::optional<ServerInfo> adminServer()
{
    ServerInfo s = server();
    s.user = qEnvironmentVariable("VANTORO_DB_ADMIN_USER", QStringLiteral("vantoro_admin"));
    if (qEnvironmentVariableIsSet("VANTORO_DB_ADMIN_PASSWORD")) {
        s.password = qEnvironmentVariable("VANTORO_DB_ADMIN_PASSWORD");
        return s;
    }
    const QString dir = qEnvironmentVariableIsEmpty("VANTORO_DB_DIR")
                            ? QStringLiteral(VANTORO_SOURCE_DIR "/var")
                            : QFileInfo(qEnvironmentVariable("VANTORO_DB_DIR")).absolutePath();
    QFile f(dir + QStringLiteral("/vantoro-db-admin.password"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    s.password = QString::fromUtf8(f.readAll()).trimmed();
    if (s.password.isEmpty())
        return std::nullopt;
    // A file left by a server made before may name an account this one
    // does not have.
    try {
        vdb::Connection c;
        c.server = s.host;
        c.port = s.port;
        c.userName = s.user;
        c.password = s.password;
        c.open();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return s;
}

void configure(vdb::Connection& c, const QString& database)
{
    const ServerInfo s = server();
    c.server = s.host;
    c.port = s.port;
    c.userName = s.user;
    c.password = s.password;
    c.database = database;
}

QString sqlDir() { return QStringLiteral(VANTORO_SOURCE_DIR "/sql"); }

namespace {

QString readScript(const QString& file)
{
    QFile f(sqlDir() + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + f.fileName()).toStdString());
    return QString::fromUtf8(f.readAll());
}

QStringList schemaScripts(const QString& folder)
{
    const QDir dir(sqlDir() + QLatin1Char('/') + folder);
    QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString& f : files)
        f.prepend(folder + QLatin1Char('/'));
    return files;
}

// Loads the scripts of `folder` and returns the rows they insert, as their
// statements: the lists every company starts with.
QStringList loadSchemaSeeds(const QString& database, const QString& folder)
{
    QStringList seeds;
    for (const QString& file : schemaScripts(folder)) {
        const QString script = readScript(file);
        vdb::Connection c;
        configure(c, database);
        vdb::runScript(c, script);
        for (const QString& statement : vdb::splitScript(script))
            if (statement.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
                seeds << statement;
    }
    return seeds;
}

// Runs `body` as one compound statement on `database`.
void runBlock(const QString& database, const QStringList& body)
{
    vdb::Connection c;
    configure(c, database);
    c.execute(QStringLiteral("BEGIN NOT ATOMIC\n") + body.join(QStringLiteral(";\n")) + QStringLiteral(";\nEND"));
}

// A loop over every base table of `database` that runs the statements
// `perTable`, which find the table's name in `r.t`.
QString forEachTable(vdb::Connection& c, const QString& database, const QString& perTable)
{
    return QStringLiteral("FOR r IN (SELECT table_name AS t FROM information_schema.tables "
                          "WHERE table_schema = %1 AND table_type = 'BASE TABLE') DO\n%2;\nEND FOR")
        .arg(c.quote(database), perTable);
}

} // namespace

void loadScript(const QString& database, const QString& file)
{
    vdb::Connection c;
    configure(c, database);
    vdb::runScript(c, readScript(file));
}

void loadSchema(const QString& database, const QString& folder) { loadSchemaSeeds(database, folder); }

TempDatabase::TempDatabase(Kind kind, const QString& prefix)
{
    static std::atomic<int> counter{0};
    // The program's account may create only databases named like the
    // program's own ("qor...", "krm...") and test databases ("vt_...").
    const bool programName = prefix.startsWith(QLatin1String("qor"), Qt::CaseInsensitive)
                             || prefix.startsWith(QLatin1String("krm"), Qt::CaseInsensitive);
    const QString p = programName ? prefix : QStringLiteral("vt_") + prefix;
    name_ = QStringLiteral("%1_%2_%3").arg(p).arg(::getpid()).arg(++counter).toLower();
    vdb::Connection c;
    configure(c);
    c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
    c.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(name_));
    if (kind == Operators || kind == Both)
        seeds_ << loadSchemaSeeds(name_, QStringLiteral("operators"));
    if (kind == Company || kind == Both)
        seeds_ << loadSchemaSeeds(name_, QStringLiteral("company"));
}

void TempDatabase::reset()
{
    vdb::Connection c;
    configure(c, name_);
    // Every table, not a list of those a test is thought to write: a table
    // left out of a list is where one test's rows reach the next. Deleting
    // from an empty table costs next to nothing, and one transaction keeps
    // it to one commit.
    // The ledgers' triggers refuse to delete a settled or claimed row (and
    // the invoices' a claimed invoice): the marks are released first, as the
    // program's own release paths do, and the claims' lines go before the
    // rows they name.
    QStringList body{QStringLiteral("START TRANSACTION")};
    for (const char* claims : {"finalrequest", "invrequests"})
        body << QStringLiteral("IF EXISTS (SELECT 1 FROM information_schema.tables WHERE table_schema = %1 "
                               "AND table_name = '%2') THEN DELETE FROM %2; END IF")
                    .arg(c.quote(name_), QLatin1String(claims));
    for (const auto& [table, marks] :
         {std::pair{"agentmove", "applyx = 0, compromise = '0', requested = 0"},
          std::pair{"vendorstatment", "applied = 0, compromise = '0'"},
          std::pair{"invmovement", "applyx = 0, compromise = 0"}, std::pair{"invoices", "requested = 0"}})
        body << QStringLiteral("IF EXISTS (SELECT 1 FROM information_schema.triggers WHERE trigger_schema = %1 "
                               "AND event_object_table = '%2') THEN UPDATE `%2` SET %3; END IF")
                    .arg(c.quote(name_), QLatin1String(table), QLatin1String(marks));
    body << forEachTable(c, name_, QStringLiteral("EXECUTE IMMEDIATE CONCAT('DELETE FROM `', r.t, '`')"));
    if (kept_.isEmpty()) {
        body << seeds_;
    } else {
        for (const QString& t : keptTables_)
            body << QStringLiteral("INSERT INTO `%1` SELECT * FROM `%2`.`%1`").arg(t, kept_);
    }
    body << QStringLiteral("COMMIT");
    runBlock(name_, body);
}

void TempDatabase::keepRows()
{
    vdb::Connection c;
    configure(c);
    const QString kept = name_ + QStringLiteral("_kept");
    c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kept));
    c.execute(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(kept));
    kept_ = kept;
    // Only the tables that hold rows are copied: the others reset() leaves
    // empty anyway.
    runBlock(name_, {forEachTable(c, name_,
                                  QStringLiteral("EXECUTE IMMEDIATE CONCAT('SELECT EXISTS (SELECT 1 FROM `', r.t, "
                                                 "'`) INTO @vt_has_rows');\n"
                                                 "IF @vt_has_rows THEN\n"
                                                 "EXECUTE IMMEDIATE CONCAT('CREATE TABLE `%1`.`', r.t, '` LIKE `', r.t, '`');\n"
                                                 "EXECUTE IMMEDIATE CONCAT('INSERT INTO `%1`.`', r.t, '` SELECT * FROM `', r.t, '`');\n"
                                                 "END IF")
                                      .arg(kept))});
    keptTables_.clear();
    vdb::Query q(c);
    q.setSql(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = :d"));
    q.bind(QStringLiteral("d"), kept);
    for (q.open(); !q.eof(); q.next())
        keptTables_ << q.field(0).asString();
}

TempDatabase::~TempDatabase()
{
    try {
        vdb::Connection c;
        configure(c);
        c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
        if (!kept_.isEmpty())
            c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kept_));
    } catch (...) {
    }
}

} // namespace vtest
