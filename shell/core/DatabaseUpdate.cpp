/*
 * Compares the version stamped in a company database with the one its scripts carry, and runs the
 * scripts into an older database. updateDatabase checks the name and loads the scripts before it
 * asks the server anything, then selects the database, takes a server lock and reads the stamp
 * under it. A failure before the lock is held ends as a refusal; a later one becomes a failed
 * step. UpdateOutcome carries either to report(), which words it for the operator.
 */
#include "shell/core/DatabaseUpdate.h"

#include "platform/db/Db.h"

#include <QRegularExpression>

#include <algorithm>

#include <stdexcept>

namespace newdb {

namespace {

QString errorText(const std::exception& e) { return serverErrorText(e); }

Step named(const QString& what)
{
    Step s;
    s.what = what;
    return s;
}

// The server-wide name of the lock an update of `name` holds.
QString lockName(const QString& name) { return QStringLiteral("vantoro-update-") + name; }

} // namespace

int scriptsVersion(const QList<Script>& scripts)
{
    // The words may be in any case and spacing, but the id must be a literal 1 and the version
    // plain digits: "insert into schemaversion (id, version) values (1, 12)" gives 12.
    static const QRegularExpression stamp(
        QStringLiteral("INSERT\\s+INTO\\s+schemaversion\\s*\\(\\s*id\\s*,\\s*version\\s*\\)\\s*VALUES\\s*\\(\\s*1\\s*,"
                       "\\s*(\\d+)\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    int version = 0;
    for (const Script& s : scripts) {
        // One match per script is read, the first; across scripts the highest wins, so stamps 7
        // and 9 in two files give 9.
        const QRegularExpressionMatch m = stamp.match(s.text);
        if (m.hasMatch())
            version = std::max(version, m.captured(1).toInt());
    }
    return version;
}

int scriptsVersion(const QString& dir)
{
    // The stamp is a company script's: the operators' scripts do not count.
    return scriptsVersion(creationScripts(dir, QStringLiteral("qorv")));
}

int databaseVersion(vdb::Connection& connection)
{
    vdb::Query has(connection);
    // Selecting from a missing table would be an error, so its presence is asked first. DATABASE()
    // is the connection's current database; with none selected it is NULL, nothing matches and the
    // version is 0.
    has.setSql(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                              "AND TABLE_NAME = 'schemaversion'"));
    has.open();
    if (has.eof() || has.field(0).asInteger() == 0)
        return 0;
    has.close();
    vdb::Query q(connection);
    q.setSql(QStringLiteral("SELECT version FROM schemaversion WHERE id = 1"));
    q.open();
    // A table without the row of id 1 also reads as 0.
    return q.eof() ? 0 : q.field(0).asInteger();
}

VersionCheck checkVersion(vdb::Connection& connection, const QString& dir)
{
    VersionCheck c;
    c.scripts = scriptsVersion(dir);
    c.database = databaseVersion(connection);
    return c;
}

QString olderMessage(const QString& database, const VersionCheck& check)
{
    return QStringLiteral("قاعدة بيانات الجهة %1 اقدم من هذا الاصدار من البرنامج (الاصدار %2 والمطلوب %3)، "
                          "وقد تفشل بعض عمليات الحفظ او تختفي بعض الحركات من الكشوفات حتى يتم تحديثها. "
                          "يمكن لمدير قاعدة البيانات تحديثها الان بحسابه، هل ترغب في ذلك؟")
        .arg(database)
        .arg(check.database)
        .arg(check.scripts);
}

QString UpdateOutcome::report() const
{
    // A refusal stands alone, without step lines or a closing line.
    if (!refusal.isEmpty())
        return refusal;
    QStringList lines;
    for (const Step& s : steps) {
        QString line = s.what + QStringLiteral(": ") + (s.ok ? QStringLiteral("تم") : QStringLiteral("فشل"));
        if (!s.detail.isEmpty())
            line += QStringLiteral(" — ") + s.detail;
        lines << line;
    }
    // Neither flag set means the run stopped before the last script finished.
    if (current)
        lines << QStringLiteral("قاعدة البيانات %1 محدثة (الاصدار %2)، لم يتغير فيها شيء").arg(name).arg(after);
    else if (updated)
        lines << QStringLiteral("تم تحديث قاعدة البيانات %1 من الاصدار %2 الى الاصدار %3")
                     .arg(name)
                     .arg(before.database)
                     .arg(after);
    else
        lines << QStringLiteral("لم يكتمل تحديث قاعدة البيانات %1: ما نفذ قبل الخطأ بقي فيها، ويمكن اعادة "
                                "التحديث بعد معالجة الخطأ")
                     .arg(name);
    return lines.join(QLatin1Char('\n'));
}

UpdateOutcome updateDatabase(vdb::Connection& admin, const QString& requested, const QString& dir, int lockWait)
{
    UpdateOutcome out;
    // The name reaches the server only once it passed the check: letters,
    // digits and '_' alone.
    const NameCheck check = checkName(requested);
    if (check != NameCheck::Ok) {
        out.refusal = nameMessage(check);
        return out;
    }
    const QString name = normalizedName(requested);
    out.name = name;
    QList<Script> scripts;
    try {
        scripts = creationScripts(dir, name);
    } catch (const std::exception& e) {
        out.refusal = QString::fromUtf8(e.what());
        return out;
    }
    // Taken from the list already loaded, so the version compared belongs to the very texts that
    // run below.
    out.before.scripts = scriptsVersion(scripts);

    try {
        if (!databaseExists(admin, name)) {
            out.refusal = QStringLiteral("قاعدة البيانات %1 غير موجودة على الخادم").arg(name);
            return out;
        }
        // An identifier cannot be a bound parameter, so the checked name goes into the text.
        // databaseVersion reads the current database, so this must come before it.
        admin.execute(QStringLiteral("USE `%1`").arg(name));
        vdb::Query lock(admin);
        // GET_LOCK gives 1 when the lock is held, 0 when the wait runs out and NULL on an error.
        // The lock belongs to the connection, not to a transaction, so a commit inside a script
        // does not release it.
        lock.setSql(QStringLiteral("SELECT GET_LOCK(:n, :wait)"));
        lock.bind(QStringLiteral("n"), lockName(name)).bind(QStringLiteral("wait"), lockWait);
        lock.open();
        if (lock.eof() || lock.field(0).asInteger() != 1) {
            out.refusal = QStringLiteral("يجري تحديث قاعدة البيانات %1 من جهاز آخر، يرجى المحاولة بعد انتهائه")
                              .arg(name);
            return out;
        }
    } catch (const std::exception& e) {
        out.refusal = QStringLiteral("فشل الاتصال بالخادم — ") + errorText(e);
        return out;
    }

    // Under the lock: the stamp as the last update left it.
    Step run = named(QStringLiteral("تنفيذ ملفات التحديث (%1 ملف)").arg(scripts.size()));
    // The file being run, for the error line; still empty when the failure came before the first
    // script.
    QString current;
    try {
        out.before.database = databaseVersion(admin);
        // With scripts at 15, a stamp of 12 is older and they run; a stamp of 15 or 16 leaves the
        // database alone.
        if (!out.before.older()) {
            out.current = true;
        } else {
            // An exception leaves the loop: later files do not run, and the next attempt begins
            // again at the first file.
            for (const Script& s : scripts) {
                current = s.file;
                vdb::runScript(admin, s.text);
            }
            run.ok = true;
            out.updated = true;
            out.steps << run;
        }
        out.after = databaseVersion(admin);
    } catch (const std::exception& e) {
        if (!current.isEmpty())
            run.what += QStringLiteral("، عند الملف ") + current;
        run.detail = errorText(e);
        out.steps << run;
    }
    // Reached after a failed run too, since the catch above keeps the exception. Its own try keeps
    // a failed release from changing the outcome.
    try {
        vdb::Query unlock(admin);
        unlock.setSql(QStringLiteral("SELECT RELEASE_LOCK(:n)"));
        unlock.bind(QStringLiteral("n"), lockName(name));
        unlock.open();
    } catch (const std::exception&) {
        // The server frees the lock with the connection anyway.
    }
    return out;
}

} // namespace newdb
