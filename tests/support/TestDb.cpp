#include "TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <atomic>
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

void loadScript(const QString& database, const QString& file)
{
    QFile f(sqlDir() + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + f.fileName()).toStdString());
    vdb::Connection c;
    configure(c, database);
    vdb::runScript(c, QString::fromUtf8(f.readAll()));
}

void loadSchema(const QString& database, const QString& folder)
{
    const QDir dir(sqlDir() + QLatin1Char('/') + folder);
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        loadScript(database, folder + QLatin1Char('/') + f);
}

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
        loadSchema(name_, QStringLiteral("operators"));
    if (kind == Company || kind == Both)
        loadSchema(name_, QStringLiteral("company"));
}

TempDatabase::~TempDatabase()
{
    try {
        vdb::Connection c;
        configure(c);
        c.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
    } catch (...) {
    }
}

} // namespace vtest
