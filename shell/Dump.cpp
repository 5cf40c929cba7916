#include "shell/Dump.h"

#include "platform/db/Db.h"
#include "platform/db/Tls.h"
#include "platform/win/Win.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace dump {

namespace {
const QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

const QStringList& dailyTables()
{
    static const QStringList t = {
        "acclist", "agencies", "agentmove", "details", "foredetails", "foreigntrans", "foretax", "invdetails",
        "invmovement", "invoices", "paidout", "receipt", "vendors", "vendorstatment", "genusn", "trsn",
        "uninvno", "creditnotesn", "bankdetails", "banks", "compromisn", "crdbtlist", "debitnotesn",
        "finalrequest", "invcompromisn", "invrequests", "invrequestsn", "requestsn", "spcomm",
        "vendorcompromsn"};
    return t;
}

namespace {

// Option-file values are quoted; backslashes and quotes inside are escaped.
QByteArray optionValue(const QString& v)
{
    QString s = v;
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return '"' + s.toUtf8() + '"';
}

struct CatalogueEntry {
    QString name;
    bool view = false;
};

// The base tables and views of the database as the server names them.
QList<CatalogueEntry> catalogue(const vdb::Connection& from)
{
    vdb::Connection c;
    c.server = from.server;
    c.port = from.port;
    c.userName = from.userName;
    c.password = from.password;
    c.database = QStringLiteral("information_schema");
    c.connectTimeout = from.connectTimeout;
    vdb::Query q(c);
    q.add(QStringLiteral("select TABLE_NAME, TABLE_TYPE from TABLES where TABLE_SCHEMA = :db"));
    q.bind(QStringLiteral("db"), from.database);
    q.open();
    QList<CatalogueEntry> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), q.field(1).asString() == QLatin1String("VIEW")});
    return out;
}

// The version stamp of the company scripts (sql/company/99-version.sql):
// the dump leaves it out and its header writes it as 0.
const QLatin1String kStampTable("schemaversion");

// What the file runs before the tables: the stamp set to 0, so that the
// database loaded back asks for the update that puts the triggers and
// routines back. The table is made as the last company script makes it,
// for a database made before stamps.
QByteArray stampHeader()
{
    return "-- Loaded back, the database lacks the triggers and stored routines of the company\n"
           "-- scripts, which a dump does not hold: its version stamp is set to 0 before anything\n"
           "-- else, so that the program asks for the update (scripts/run runs it) that puts them\n"
           "-- back, also when the load stops part-way.\n"
           "CREATE TABLE IF NOT EXISTS `schemaversion` (\n"
           "  id      TINYINT NOT NULL,\n"
           "  version INT NOT NULL,\n"
           "  PRIMARY KEY (id)\n"
           ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;\n"
           "INSERT INTO `schemaversion` (id, version) VALUES (1, 0) ON DUPLICATE KEY UPDATE version = 0;\n\n";
}

} // namespace

QStringList companyTables(const vdb::Connection& connection)
{
    QList<CatalogueEntry> present;
    try {
        present = catalogue(connection);
    } catch (const vdb::DbError& e) {
        throw DumpError(e.message());
    }
    QStringList out;
    for (const CatalogueEntry& e : present)
        if (!e.view)
            out << e.name;
    return out;
}

void write(const vdb::Connection& connection, const QStringList& tables, Kind kind, const QString& file,
           const std::function<void(int percent)>& progress, int timeoutMs)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
    if (program.isEmpty())
        throw DumpError(QStringLiteral("mariadb-dump was not found; install the MariaDB client"));
    if (!vdb::isSafeName(connection.database))
        throw DumpError(QStringLiteral("the database name '%1' cannot be dumped").arg(connection.database));

    // Over TCP the dump carries the password and the whole company's books:
    // it goes only to a server that shows a certificate of the program's
    // authority, over TLS, as the program's own connections do. The client
    // makes a connection of its own, so that it is verified again.
    const bool overSocket = connection.server.isEmpty() || connection.server == QLatin1String("localhost");
    const QString ca = vdb::certificateAuthorityFile();
    if (!overSocket && (ca.isEmpty() || !QFile::exists(ca)))
        throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية من خادم قاعدة البيانات %1 اتصالا آمنا: ملف "
                                       "شهادة الجهة المصدقة غير موجود (%2)")
                            .arg(connection.server, ca.isEmpty() ? QStringLiteral("VANTORO_DB_CA") : ca));

    QList<CatalogueEntry> present;
    try {
        present = catalogue(connection);
    } catch (const vdb::DbError& e) {
        throw DumpError(e.message());
    }
    QStringList names;
    for (const QString& wanted : tables)
        for (const CatalogueEntry& e : present)
            if (!e.view && e.name.compare(wanted, Qt::CaseInsensitive) == 0
                && e.name.compare(kStampTable, Qt::CaseInsensitive) != 0) {
                names << e.name;
                break;
            }
    if (kind == Kind::Full)
        for (const CatalogueEntry& e : present)
            if (e.view)
                names << e.name;
    if (names.isEmpty())
        throw DumpError(QStringLiteral("the database %1 holds none of the tables to dump").arg(connection.database));

    QTemporaryDir dir;
    if (!dir.isValid())
        throw DumpError(QStringLiteral("no temporary folder for the dump's options"));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString optionsPath = dir.filePath(QStringLiteral("client.cnf"));
    {
        QFile options(optionsPath);
        if (!options.open(QIODevice::WriteOnly))
            throw DumpError(options.errorString());
        options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        options.write("[client]\n");
        options.write("host=" + optionValue(connection.server) + '\n');
        options.write("port=" + QByteArray::number(connection.port) + '\n');
        options.write("user=" + optionValue(connection.userName) + '\n');
        options.write("password=" + optionValue(connection.password) + '\n');
        if (!overSocket) {
            options.write("ssl\n");
            options.write("ssl-ca=" + optionValue(QFileInfo(ca).absoluteFilePath()) + '\n');
            options.write("ssl-verify-server-cert\n");
        }
    }

    const QString part = file + QStringLiteral(".part");
    // The dump holds the whole company's data: only this user reads it. The
    // file is made owner-only before the client writes into it.
    QFile::remove(part);
    {
        QFile made(part);
        if (!made.open(QIODevice::WriteOnly))
            throw DumpError(QStringLiteral("the dump cannot be written to %1: %2").arg(file, made.errorString()));
        made.setPermissions(ownerOnlyFile);
    }
    QStringList args = {QStringLiteral("--defaults-extra-file=") + optionsPath,
                        QStringLiteral("--default-character-set=utf8mb4"),
                        QStringLiteral("--single-transaction"),
                        QStringLiteral("--skip-triggers"),
                        QStringLiteral("--skip-routines"),
                        QStringLiteral("--skip-events"),
                        QStringLiteral("--no-tablespaces"),
                        QStringLiteral("--result-file=") + part};
    if (kind == Kind::Daily)
        args << QStringLiteral("--complete-insert");
    if (progress)
        args << QStringLiteral("--verbose");
    args << connection.database << names;

    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    bool finished = false;
    QByteArray errors;
    if (p.waitForStarted()) {
        // The client names each table as it starts on it.
        int done = 0;
        QElapsedTimer waited;
        waited.start();
        while (!(finished = p.waitForFinished(100)) && waited.elapsed() < timeoutMs) {
            p.setReadChannel(QProcess::StandardError);
            while (p.canReadLine()) {
                const QByteArray line = p.readLine();
                if (line.startsWith("-- Retrieving table structure for table ")) {
                    ++done;
                    if (progress)
                        progress(std::min(99, done * 100 / int(names.size())));
                } else if (!line.startsWith("-- ")) {
                    errors += line;
                }
            }
        }
    }
    for (const QByteArray& line : p.readAllStandardError().split('\n'))
        if (!line.startsWith("-- "))
            errors += line + '\n';
    const QString err = QString::fromUtf8(errors).trimmed();
    if (!finished) {
        p.kill();
        p.waitForFinished();
        QFile::remove(part);
        throw DumpError(QStringLiteral("mariadb-dump did not finish: ") + (err.isEmpty() ? p.errorString() : err));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QFile::remove(part);
        if (!overSocket && (err.contains(QLatin1String("SSL"), Qt::CaseInsensitive)
                            || err.contains(QLatin1String("TLS"), Qt::CaseInsensitive)
                            || err.contains(QLatin1String("certificate"), Qt::CaseInsensitive)))
            throw DumpError(QStringLiteral("رفض اخذ النسخة الاحتياطية من خادم قاعدة البيانات %1 على المنفذ %2: تعذر "
                                           "التحقق من شهادة الخادم أو من الاتصال الآمن به، فقد لا يكون هو الخادم "
                                           "المقصود (%3)")
                                .arg(connection.server)
                                .arg(connection.port)
                                .arg(err));
        throw DumpError(err.isEmpty() ? QStringLiteral("mariadb-dump failed with code %1").arg(p.exitCode()) : err);
    }

    // The file: its header (the database statement of a full dump, the
    // stamp), then what the client wrote.
    QFile::remove(file);
    QFile out(file);
    QFile in(part);
    // Made owner-only, as the client's part was before it wrote into it.
    const bool opened = out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile);
    if (!opened || !in.open(QIODevice::ReadOnly)) {
        QFile::remove(part);
        throw DumpError(QStringLiteral("the dump cannot be written to %1: %2").arg(file, out.errorString()));
    }
    if (kind == Kind::Full) {
        const QByteArray db = connection.database.toUtf8();
        out.write("USE `mysql`;\nDROP DATABASE IF EXISTS `" + db + "`;\nCREATE DATABASE `" + db +
                  "` DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;\nUSE `" + db + "`;\n\n");
    }
    out.write(stampHeader());
    while (!in.atEnd())
        if (out.write(in.read(1 << 20)) < 0)
            break;
    const bool ok = out.error() == QFileDevice::NoError && in.error() == QFileDevice::NoError;
    out.close();
    in.close();
    QFile::remove(part);
    if (!ok) {
        QFile::remove(file);
        throw DumpError(QStringLiteral("the dump cannot be written to %1").arg(file));
    }
}

QString ownerOnlyFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString fileName(const QString& companyEnglishName, const QDateTime& localNow)
{
    QString name = companyEnglishName.trimmed();
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name)
        if (unsafe.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.fill(QLatin1Char('_'));
    return name + QStringLiteral("KRMdump") + localNow.toString(QStringLiteral("ddMMyyyyHHmm")) +
           QStringLiteral(".sql");
}

bool canWrite(const QString& driveLetter)
{
    const QString drive = vwin::mapPath(driveLetter + QStringLiteral(":\\"));
    if (!QFileInfo(drive).isDir())
        return false;
    const QString probe = vwin::mapPath(driveLetter + QStringLiteral(":\\file.txt"));
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.close();
    QFile::remove(probe);
    return true;
}

} // namespace dump
