#include "shell/Dump.h"

#include "platform/db/Db.h"
#include "platform/db/Tls.h"
#include "platform/files/OwnerOnly.h"
#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "shell/core/MailSecrets.h"
#include "shell/core/Passwords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace dump {

namespace {

// The client's own failure, before it is told as the dump's error.
class ClientFailed : public DumpError {
public:
    ClientFailed(const QString& database, const QString& text) : DumpError(text), database(database) {}
    QString database;  // the database the client was dumping
};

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

// Why `file` cannot be made, in the operator's words: the folder it goes
// into missing or not a folder, a file of that name there (`made`: the
// dump's own, made when it began, which is no reason), or the system's own
// reason.
QString unwritableReason(const QString& file, const QString& systemText, bool made)
{
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.filePath());
    if (!folder.exists())
        return QStringLiteral("المجلد %1 غير موجود").arg(folderName);
    if (!folder.isDir())
        return QStringLiteral("%1 ملف وليس مجلدا").arg(folderName);
    if (!made && info.exists())
        return QStringLiteral("يوجد ملف بهذا الاسم");
    if (!folder.isWritable())
        return QStringLiteral("لا يسمح بالكتابة في المجلد %1").arg(folderName);
    return systemText.isEmpty() ? QStringLiteral("تعذرت الكتابة في الملف")
                                : QStringLiteral("تعذرت الكتابة في الملف (%1)").arg(systemText);
}

DumpError unwritable(const QString& file, const QString& systemText = {}, bool made = false)
{
    return DumpError(QStringLiteral("تعذر كتابة النسخة الاحتياطية في الملف %1: %2")
                         .arg(QDir::toNativeSeparators(file), unwritableReason(file, systemText, made)));
}

// The server refused what the dump asked of it before the client ran (the
// catalogue's read, the sealing of the operators' passwords): told by its
// code, its own English words kept for the log.
DumpError serverRefused(const vdb::DbError& e)
{
    vui::logLine(QStringLiteral("Dump: ") + e.message());
    return DumpError(QStringLiteral("تعذر اخذ النسخة الاحتياطية: حدث خطأ في قاعدة البيانات (رمز الخطأ %1)").arg(e.code()));
}

// The dump client stopped with an error of its own: said in the operator's
// words, the client's text after them for whoever looks into it.
QString clientFailure(const QString& database, const QString& clientText)
{
    return QStringLiteral("لم تكتمل النسخة الاحتياطية لقاعدة البيانات %1: توقف برنامج النسخ (mariadb-dump) بخطأ (%2)")
        .arg(database, clientText);
}

// A connection to `database` through the account and server of `from`.
void connectLike(vdb::Connection& c, const vdb::Connection& from, const QString& database)
{
    c.server = from.server;
    c.port = from.port;
    c.userName = from.userName;
    c.password = from.password;
    c.database = database;
    c.connectTimeout = from.connectTimeout;
}

// The base tables and views of `database` as the server names them, read
// through the account and server of `from`.
QList<CatalogueEntry> catalogue(const vdb::Connection& from, const QString& database)
{
    vdb::Connection c;
    connectLike(c, from, QStringLiteral("information_schema"));
    vdb::Query q(c);
    q.add(QStringLiteral("select TABLE_NAME, TABLE_TYPE from TABLES where TABLE_SCHEMA = :db"));
    q.bind(QStringLiteral("db"), database);
    q.open();
    QList<CatalogueEntry> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asString(), q.field(1).asString() == QLatin1String("VIEW")});
    return out;
}

// The version stamp of the company scripts (sql/company/99-version.sql):
// the dump leaves it out and its header writes it as 0.
const QLatin1String kStampTable("schemaversion");

// The tables and views the operators' scripts make (sql/operators) and the
// company's do not: in a company that keeps its operators in its own
// database they stand beside its books, and the daily dump leaves them out.
const QStringList kOperatorsTables = {
    QStringLiteral("alloperators"), QStringLiteral("backups"),        QStringLiteral("branches"),
    QStringLiteral("complogo"),     QStringLiteral("complogoqr"),     QStringLiteral("emailreadersrv"),
    QStringLiteral("emails"),       QStringLiteral("emailsrv"),       QStringLiteral("geninfo"),
    QStringLiteral("login"),        QStringLiteral("operators"),      QStringLiteral("ownerinfo"),
    QStringLiteral("periodinfo"),   QStringLiteral("userights"),      QStringLiteral("xvalidate"),
};

// What the operators file says before anything else: loaded, it replaces the
// operators database whole.
QByteArray operatorsHeader(const QString& database)
{
    const QByteArray db = database.toUtf8();
    return "-- The operators database `" + db +
           "` as it stood at this dump: every operator with his level,\n"
           "-- password digest and rights, the branches, the mail accounts (their passwords\n"
           "-- sealed) and the settings of every company that shares it.\n"
           "-- Loading this file DROPS the database `" + db +
           "` and makes it again from these rows.\n"
           "-- On a server that kept its operators database (one company brought back, the\n"
           "-- others working on) do NOT load it: every operator, password, right and setting\n"
           "-- changed since this dump would be lost. Load the company's file alone.\n\n";
}

// The name of the table a line of the client's output makes, `` for ` undone:
// "CREATE TABLE `name` (" for a base table, "/*!50001 VIEW `name` AS" for a
// view's final definition; nothing for any other line.
std::optional<QString> madeName(const QByteArray& line)
{
    static const QByteArray table("CREATE TABLE `");
    static const QByteArray view("/*!50001 VIEW `");
    qsizetype at;
    if (line.startsWith(table))
        at = table.size();
    else if (line.startsWith(view))
        at = view.size();
    else
        return std::nullopt;
    QByteArray name;
    for (; at < line.size(); ++at) {
        if (line[at] != '`') {
            name += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '`') {
            name += '`';
            ++at;
        } else {
            return QString::fromUtf8(name);
        }
    }
    return std::nullopt;
}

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

// One database of a dump into one file.
struct Part {
    QString database;
    QString file;
    QStringList names;   // its base tables and views to dump, in the catalogue's order
    bool named = false;  // the file drops, makes and uses the database by name
    bool stamped = false;
    bool operators = false;  // the operators file: its header says what loading it does
};

// Runs the client over one part into `part.file`; `done` counts the tables
// begun over every part, out of `total`.
void writePart(const Part& part, Kind kind, const QString& optionsPath, const std::function<void(int)>& progress,
               int& done, int total, int timeoutMs)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
    const QString& file = part.file;
    const QString partial = file + QStringLiteral(".part");
    // The dump holds the whole company's data: only this user reads it. The
    // client's part is made owner-only before the client writes into it; the
    // file itself was made so when the dump began, and is filled here.
    QFile::remove(partial);
    if (!vfiles::ownerOnlyFile(partial))
        throw unwritable(file, {}, true);
    QStringList args = {QStringLiteral("--defaults-extra-file=") + optionsPath,
                        QStringLiteral("--default-character-set=utf8mb4"),
                        QStringLiteral("--single-transaction"),
                        QStringLiteral("--skip-triggers"),
                        QStringLiteral("--skip-routines"),
                        QStringLiteral("--skip-events"),
                        QStringLiteral("--no-tablespaces"),
                        QStringLiteral("--result-file=") + partial};
    if (kind == Kind::Daily)
        args << QStringLiteral("--complete-insert");
    if (progress)
        args << QStringLiteral("--verbose");
    // After "--" every word is a name: a table named like an option of the
    // client ("--no-data", "--result-file=...") is dumped as a table.
    args << QStringLiteral("--") << part.database << part.names;

    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    bool finished = false;
    QByteArray errors;
    if (p.waitForStarted()) {
        // The client names each table as it starts on it.
        QElapsedTimer waited;
        waited.start();
        while (!(finished = p.waitForFinished(100)) && waited.elapsed() < timeoutMs) {
            p.setReadChannel(QProcess::StandardError);
            while (p.canReadLine()) {
                const QByteArray line = p.readLine();
                if (line.startsWith("-- Retrieving table structure for table ")) {
                    ++done;
                    if (progress)
                        progress(std::min(99, done * 100 / std::max(1, total)));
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
        QFile::remove(partial);
        throw DumpError(QStringLiteral("لم تكتمل النسخة الاحتياطية لقاعدة البيانات %1: لم ينته برنامج النسخ "
                                       "(mariadb-dump) في الوقت المسموح له (%2)")
                            .arg(part.database, err.isEmpty() ? p.errorString() : err));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QFile::remove(partial);
        throw ClientFailed(part.database, err.isEmpty() ? QStringLiteral("exit code %1").arg(p.exitCode()) : err);
    }

    // The file: its header (what loading the operators file does, the
    // database statement of a named part, the stamp), then what the client
    // wrote.
    QFile out(file);
    QFile in(partial);
    const bool opened = out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Truncate);
    if (!opened || !in.open(QIODevice::ReadOnly)) {
        QFile::remove(partial);
        throw unwritable(file, out.errorString(), true);
    }
    if (part.operators)
        out.write(operatorsHeader(part.database));
    if (part.named) {
        const QByteArray db = part.database.toUtf8();
        out.write("USE `mysql`;\nDROP DATABASE IF EXISTS `" + db + "`;\nCREATE DATABASE `" + db +
                  "` DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;\nUSE `" + db + "`;\n\n");
    }
    if (part.stamped)
        out.write(stampHeader());
    // Each table and view the catalogue listed must be in the file: a dump
    // without one of them is no dump of the company.
    QSet<QString> missing(part.names.begin(), part.names.end());
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        if (const std::optional<QString> made = madeName(line))
            missing.remove(*made);
        if (out.write(line) < 0)
            break;
    }
    const bool ok = out.error() == QFileDevice::NoError && in.error() == QFileDevice::NoError;
    out.close();
    in.close();
    QFile::remove(partial);
    if (!ok)
        throw unwritable(file, out.errorString(), true);
    if (!missing.isEmpty()) {
        QStringList names(missing.begin(), missing.end());
        names.sort();
        throw DumpError(QStringLiteral("لم تكتمل النسخة الاحتياطية لقاعدة البيانات %1: لم يكتب فيها %2")
                            .arg(part.database, names.join(QStringLiteral("، "))));
    }
}

// Gives the rows a dump writes of the operators no unsalted password digest
// and no mail password as typed or merely scrambled, and makes sure none is
// left.
void secureOperators(const vdb::Connection& from, const QString& database, const QStringList& names)
{
    vdb::Connection c;
    connectLike(c, from, database);
    const auto has = [&](const char* table) { return names.contains(QLatin1String(table), Qt::CaseInsensitive); };
    if (has("login")) {
        passwords::wrapUnsalted(c);
        if (passwords::unsaltedLeft(c) > 0)
            throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية: بقيت في قاعدة بيانات المشغلين %1 كلمات "
                                           "مرور محفوظة بتشفير قديم غير محمي")
                                .arg(database));
    }
    if (has("emailsrv") || has("emailreadersrv") || has("login")) {
        mailsecrets::sealStored(c);
        if (mailsecrets::clearStored(c) > 0)
            throw DumpError(
                QStringLiteral("لا يمكن اخذ النسخة الاحتياطية: تعذرت حماية كلمات مرور البريد في قاعدة البيانات %1")
                    .arg(database));
    }
}

} // namespace

QString operatorsFile(const QString& file, const QString& operatorsDatabase)
{
    QString base = file;
    if (base.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QLatin1Char('.') + operatorsDatabase + QStringLiteral(".sql");
}

void write(const vdb::Connection& connection, const QString& operatorsDatabase, Kind kind, const QString& file,
           const std::function<void(int percent)>& progress, int timeoutMs)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
    if (program.isEmpty())
        throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية: برنامج النسخ (mariadb-dump) غير موجود على "
                                       "هذا الجهاز، يثبت عميل MariaDB ثم تعاد المحاولة"));
    if (!vdb::isSafeName(connection.database))
        throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية لقاعدة البيانات '%1': اسمها غير صالح")
                            .arg(connection.database));
    // The operators, their rights, the branches and the company's settings
    // live in the operators database: where that is not the company's own,
    // a company brought back without it has nobody who may log in. Only the
    // full dump (the administrator's) takes them.
    const QString operators = operatorsDatabase.trimmed();
    const bool companyKeepsOperators =
        operators.isEmpty() || operators.compare(connection.database, Qt::CaseInsensitive) == 0;
    const bool ownOperators = kind == Kind::Full && !companyKeepsOperators;
    if (ownOperators && !vdb::isSafeName(operators))
        throw DumpError(
            QStringLiteral("لا يمكن اخذ النسخة الاحتياطية لقاعدة البيانات '%1': اسمها غير صالح").arg(operators));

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

    // Every table of the company as the catalogue lists them, whatever
    // release made it: a table left out comes back empty or not at all
    // (the cash-box rights empty open every box to everyone). The daily
    // dump leaves the views to the update, which makes them again, and the
    // operators' tables of a company that keeps them in its own database to
    // the administrator's full dump; the stamp's own table is never dumped.
    // A name the client could take for one of its options is refused, whatever
    // else keeps it a name.
    QList<Part> parts;
    try {
        const auto listed = [&](const QString& database) {
            const QList<CatalogueEntry> entries = catalogue(connection, database);
            for (const CatalogueEntry& e : entries)
                if (e.name.startsWith(QLatin1Char('-')))
                    throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية: في قاعدة البيانات %1 جدول اسمه "
                                                   "\"%2\" يبدأ بالعلامة '-'، يحذفه مدير قاعدة البيانات ثم "
                                                   "تعاد المحاولة")
                                        .arg(database, e.name));
            return entries;
        };
        Part company;
        company.database = connection.database;
        company.file = file;
        company.named = kind == Kind::Full;
        company.stamped = true;
        for (const CatalogueEntry& e : listed(connection.database)) {
            if (e.view ? kind != Kind::Full : e.name.compare(kStampTable, Qt::CaseInsensitive) == 0)
                continue;
            if (kind == Kind::Daily && companyKeepsOperators && kOperatorsTables.contains(e.name, Qt::CaseInsensitive))
                continue;
            company.names << e.name;
        }
        if (company.names.isEmpty())
            throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية: قاعدة البيانات %1 لا تحوي اي جدول")
                                .arg(connection.database));
        parts << company;
        if (ownOperators) {
            Part ops;
            ops.database = operators;
            ops.file = operatorsFile(file, operators);
            ops.named = true;
            ops.operators = true;
            for (const CatalogueEntry& e : listed(operators))
                ops.names << e.name;
            if (ops.names.isEmpty())
                throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية: قاعدة البيانات %1 لا تحوي اي جدول")
                                    .arg(operators));
            parts << ops;
        }
        // The operators' rows a file holds carry no unsalted digest and no
        // mail password as typed.
        for (const Part& part : parts)
            if (part.operators || companyKeepsOperators)
                secureOperators(connection, part.database, part.names);
    } catch (const vdb::DbError& e) {
        throw serverRefused(e);
    }

    // Each file is made now, empty and owner-only, and never in the place
    // of one already there: a dump replaces no other.
    QStringList written;
    for (const Part& part : parts) {
        QFile made(part.file);
        if (!vfiles::createOwnerOnly(made)) {
            for (const QString& f : written)
                QFile::remove(f);
            throw unwritable(part.file, made.errorString());
        }
        written << part.file;
    }

    const auto removeWritten = [&written] {
        for (const QString& f : written)
            QFile::remove(f);
    };
    QTemporaryDir dir;
    if (!dir.isValid()) {
        removeWritten();
        throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية: تعذر انشاء مجلد مؤقت على هذا الجهاز"));
    }
    vfiles::ownerOnlyFolder(dir.path());
    const QString optionsPath = dir.filePath(QStringLiteral("client.cnf"));
    {
        QFile options(optionsPath);
        if (!vfiles::createOwnerOnly(options)) {
            removeWritten();
            throw DumpError(QStringLiteral("لا يمكن اخذ النسخة الاحتياطية: تعذر انشاء ملف مؤقت على هذا الجهاز (%1)")
                                .arg(options.errorString()));
        }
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

    int total = 0;
    for (const Part& part : parts)
        total += int(part.names.size());
    int done = 0;
    try {
        for (const Part& part : parts)
            writePart(part, kind, optionsPath, progress, done, total, timeoutMs);
    } catch (const ClientFailed& e) {
        // A dump is whole or not there: the company's file without its
        // operators' (or the other way) is not left as if it were a dump.
        removeWritten();
        const QString err = QString::fromUtf8(e.what());
        if (!overSocket && (err.contains(QLatin1String("SSL"), Qt::CaseInsensitive)
                            || err.contains(QLatin1String("TLS"), Qt::CaseInsensitive)
                            || err.contains(QLatin1String("certificate"), Qt::CaseInsensitive)))
            throw DumpError(QStringLiteral("رفض اخذ النسخة الاحتياطية من خادم قاعدة البيانات %1 على المنفذ %2: تعذر "
                                           "التحقق من شهادة الخادم أو من الاتصال الآمن به، فقد لا يكون هو الخادم "
                                           "المقصود (%3)")
                                .arg(connection.server)
                                .arg(connection.port)
                                .arg(err));
        throw DumpError(clientFailure(e.database, err));
    } catch (...) {
        removeWritten();
        throw;
    }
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

QString freeFile(const QString& file, const QString& database, const QString& operatorsDatabase)
{
    const QString operators = operatorsDatabase.trimmed();
    const auto free = [&](const QString& f) {
        return !QFileInfo::exists(f) && (operators.isEmpty() || !QFileInfo::exists(operatorsFile(f, operators)));
    };
    if (free(file))
        return file;
    QString base = file;
    if (base.endsWith(QLatin1String(".sql"), Qt::CaseInsensitive))
        base.chop(4);
    base += QLatin1Char('-') + database;
    for (int n = 1;; ++n) {
        const QString f = base + (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)) + QStringLiteral(".sql");
        if (free(f))
            return f;
    }
}

namespace {

bool writtenByEarlierDailyDump(const QString& path, const QString& operatorsDatabase)
{
    // The earlier daily dump wrote the operators file as the backup form
    // wrote its own then: the statements that drop, make and use the
    // database by name, then the client's output. What tells the two apart
    // is the client's --complete-insert, which only the daily dump asked
    // for: its rows name their columns ("INSERT INTO `login` (`userid`, ...")
    // where the backup's do not ("INSERT INTO `login` VALUES"). The backup
    // form's file of this release begins with the comment that says what
    // loading it replaces. A file that shows no row at all cannot be told
    // apart, and stays.
    const QString operators = operatorsDatabase.trimmed();
    if (operators.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray db = operators.toUtf8();
    const QByteArray head = "USE `mysql`;\nDROP DATABASE IF EXISTS `" + db + "`;\n";
    if (f.read(head.size()) != head)
        return false;
    static const QByteArray insert("INSERT INTO `");
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (!line.startsWith(insert))
            continue;
        // The table's name, `` standing for a ` in it, then what follows.
        qsizetype at = insert.size();
        while (at < line.size()) {
            if (line[at] == '`' && at + 1 < line.size() && line[at + 1] == '`')
                at += 2;
            else if (line[at] == '`')
                break;
            else
                ++at;
        }
        return line.mid(at + 1).startsWith(" (`");
    }
    return false;
}

} // namespace

int removeOperatorsFiles(const QString& folder, const QString& operatorsDatabase)
{
    const QString operators = operatorsDatabase.trimmed();
    if (operators.isEmpty())
        return 0;
    const QRegularExpression name(QStringLiteral("^.*KRMdump\\d{12}(-.*)?\\.%1\\.sql$")
                                      .arg(QRegularExpression::escape(operators)));
    int removed = 0;
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files))
        if (name.match(f).hasMatch() && writtenByEarlierDailyDump(dir.filePath(f), operators)
            && QFile::remove(dir.filePath(f)))
            ++removed;
    return removed;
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
