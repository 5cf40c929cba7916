#include "shell/core/NewDatabase.h"

#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace newdb {

namespace {

constexpr int kMaxNameLength = 64;  // the server's limit for a database name

QString done() { return QStringLiteral("تم"); }

Step named(const QString& what)
{
    Step s;
    s.what = what;
    return s;
}

// The account "user@host" of CURRENT_USER() as its two parts, each as a
// quoted SQL text for GRANT ... TO 'user'@'host'.
QString accountForGrant(vdb::Connection& c, const QString& account)
{
    const int at = account.lastIndexOf(QLatin1Char('@'));
    const QString user = at < 0 ? account : account.left(at);
    const QString host = at < 0 ? QStringLiteral("%") : account.mid(at + 1);
    return c.quote(user) + QLatin1Char('@') + c.quote(host);
}

bool sameAccount(const QString& a, const QString& b)
{
    const int ia = a.lastIndexOf(QLatin1Char('@'));
    const int ib = b.lastIndexOf(QLatin1Char('@'));
    return a.left(ia) == b.left(ib) && a.mid(ia + 1).compare(b.mid(ib + 1), Qt::CaseInsensitive) == 0;
}

QString errorText(const std::exception& e) { return serverErrorText(e); }

// What the saves need, as scripts/db gives it on the other company
// databases: no DROP, ALTER, INDEX, TRIGGER, EVENT or routine changes, which
// stay with the administrator, and no LOCK TABLES. CREATE is for the
// workstations' scratch tables, made LIKE their templates; given on the
// company's name alone it makes no other database.
const QString kProgramRights =
    QStringLiteral("SELECT, INSERT, UPDATE, DELETE, CREATE, CREATE TEMPORARY TABLES, EXECUTE, SHOW VIEW");

// A database name as the pattern of a GRANT: "_" there stands for any
// character, so "qorv_26" would also name "qorvx26", which the account could
// then make.
QString grantPattern(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

int countOf(vdb::Connection& c, const QString& sql, const QString& name)
{
    vdb::Query q(c);
    q.setSql(sql);
    q.bind(QStringLiteral("n"), name);
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

// A database name as an SQL identifier.
QString identifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// Copies the rows of `table` that `where` selects from the database `from`
// into the same table of the connection's current database, by the columns
// both tables have. Returns the rows copied.
quint64 copyRows(vdb::Connection& c, const QString& from, const QString& table, const QString& where)
{
    vdb::Query q(c);
    q.setSql(QStringLiteral("SELECT a.COLUMN_NAME FROM information_schema.COLUMNS a"
                            " JOIN information_schema.COLUMNS b ON b.TABLE_SCHEMA = :from"
                            " AND b.TABLE_NAME = a.TABLE_NAME AND b.COLUMN_NAME = a.COLUMN_NAME"
                            " WHERE a.TABLE_SCHEMA = DATABASE() AND a.TABLE_NAME = :t ORDER BY a.ORDINAL_POSITION"));
    q.bind(QStringLiteral("from"), from);
    q.bind(QStringLiteral("t"), table);
    q.open();
    QStringList columns;
    for (; !q.eof(); q.next())
        columns << identifier(q.field(0).asString());
    q.close();
    if (columns.isEmpty())
        return 0;
    const QString list = columns.join(QStringLiteral(", "));
    return c.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3.%1 %4")
                         .arg(identifier(table), list, identifier(from), where));
}

} // namespace

QString serverErrorText(const std::exception& e)
{
    const auto* db = dynamic_cast<const vdb::DbError*>(&e);
    if (!db)
        return QString::fromUtf8(e.what());
    switch (db->code()) {
    case 1044:  // access denied to a database
    case 1142:  // a command denied on a table ("ALTER command denied")
    case 1143:  // ... on a column
    case 1227:  // a right the statement needs (SUPER, a trigger's definer)
    case 1370:  // a routine's right
    case 1410:  // a grant the account may not give
        return QStringLiteral("هذا الحساب لا يملك صلاحية تعديل بنية قاعدة البيانات: يجب الدخول بحساب مدير "
                              "قاعدة البيانات (خطأ الخادم %1)")
            .arg(db->code());
    default:
        return QStringLiteral("%1 (%2)").arg(db->message()).arg(db->code());
    }
}

bool sameUser(const QString& a, const QString& b)
{
    return a.left(a.lastIndexOf(QLatin1Char('@'))) == b.left(b.lastIndexOf(QLatin1Char('@')));
}

NameCheck checkName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return NameCheck::Empty;
    if (name.size() > kMaxNameLength)
        return NameCheck::TooLong;
    static const QRegularExpression chars(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!chars.match(name).hasMatch())
        return NameCheck::BadCharacters;
    static const QRegularExpression prefix(QStringLiteral("^(qor|krm)[a-z0-9_]+$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!prefix.match(name).hasMatch())
        return NameCheck::BadPrefix;
    return NameCheck::Ok;
}

QString nameMessage(NameCheck check)
{
    switch (check) {
    case NameCheck::Ok:
        return {};
    case NameCheck::Empty:
        return QStringLiteral("يجب ادخال اسم قاعدة البيانات الجديدة");
    case NameCheck::TooLong:
        return QStringLiteral("اسم قاعدة البيانات اطول من %1 حرفا").arg(kMaxNameLength);
    case NameCheck::BadCharacters:
        return QStringLiteral("اسم قاعدة البيانات يقبل الحروف الانجليزية والارقام والشرطة السفلية _ فقط، "
                              "بلا مسافات ولا علامات");
    case NameCheck::BadPrefix:
        return QStringLiteral("اسم قاعدة البيانات يجب ان يبدأ بـ qor او krm ويليه حرف او رقم على الاقل");
    }
    return {};
}

QString normalizedName(const QString& name) { return name.toLower(); }

bool sharesOperators(const QString& name) { return name.startsWith(QLatin1String("qorv"), Qt::CaseInsensitive); }

QString scriptsDir()
{
    const QString env = qEnvironmentVariable("VANTORO_SQL_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../sql"));
}

QList<Script> creationScripts(const QString& dir, const QString& database)
{
    QList<Script> scripts;
    auto addFolder = [&](const QString& folder) {
        const QDir d(dir + QLatin1Char('/') + folder);
        const QStringList files = d.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            QFile file(d.filePath(f));
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(
                    QStringLiteral("تعذرت قراءة ملف الانشاء %1").arg(file.fileName()).toStdString());
            scripts.append({folder + QLatin1Char('/') + f, QString::fromUtf8(file.readAll())});
        }
        return files.size();
    };
    if (!sharesOperators(database))
        addFolder(QStringLiteral("operators"));
    if (addFolder(QStringLiteral("company")) == 0)
        throw std::runtime_error(
            QStringLiteral("لا توجد ملفات انشاء قاعدة البيانات في %1/company").arg(dir).toStdString());
    return scripts;
}

QStringList companyDatabases(vdb::Connection& connection)
{
    vdb::Query q(connection);
    // Only the databases the company scripts built, which end by stamping
    // their version: a database of the same prefix made by any other hand
    // is no company of this program and is offered nowhere.
    q.setSql(QStringLiteral("SELECT TABLE_SCHEMA FROM information_schema.TABLES "
                            "WHERE TABLE_NAME = 'schemaversion' AND (TABLE_SCHEMA LIKE :x1 OR TABLE_SCHEMA LIKE :x2) "
                            "ORDER BY TABLE_SCHEMA"));
    q.bind(QStringLiteral("x1"), QStringLiteral("qor%"));
    q.bind(QStringLiteral("x2"), QStringLiteral("krm%"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names << q.field(0).asString();
    return names;
}

bool databaseExists(vdb::Connection& connection, const QString& name)
{
    return countOf(connection,
                   QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :n"),
                   name) > 0;
}

QString currentAccount(vdb::Connection& connection)
{
    vdb::Query q(connection);
    q.setSql(QStringLiteral("SELECT CURRENT_USER()"));
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

QString Outcome::report() const
{
    if (!refusal.isEmpty())
        return refusal;
    QStringList lines;
    for (const Step& s : steps) {
        QString line = s.what + QStringLiteral(": ") + (s.ok ? done() : QStringLiteral("فشل"));
        if (!s.detail.isEmpty())
            line += QStringLiteral(" — ") + s.detail;
        lines << line;
    }
    if (created)
        lines << QStringLiteral("تم انشاء قاعدة البيانات %1 بنجاح").arg(name);
    else if (removed && grantLeft)
        lines << QStringLiteral("لم تنشأ قاعدة البيانات %1: حذفت بعد الخطأ، وبقيت صلاحيات حساب البرنامج على اسمها")
                     .arg(name);
    else if (removed)
        lines << QStringLiteral("لم تنشأ قاعدة البيانات %1: حذفت بعد الخطأ ولم يتغير شيء على الخادم").arg(name);
    else
        lines << QStringLiteral("لم تكتمل قاعدة البيانات %1 وبقيت على الخادم كما هي")
                     .arg(name);
    return lines.join(QLatin1Char('\n'));
}

Outcome createDatabase(vdb::Connection& admin, const Request& request)
{
    Outcome out;
    // Nothing reaches the server before the name has passed the check: from
    // here on it is letters, digits and '_' only, and it is still quoted
    // as an identifier wherever it is written into SQL.
    const NameCheck check = checkName(request.name);
    if (check != NameCheck::Ok) {
        out.refusal = nameMessage(check);
        return out;
    }
    const QString name = normalizedName(request.name);
    out.name = name;
    const QString quoted = QLatin1Char('`') + name + QLatin1Char('`');

    QList<Script> scripts;
    try {
        scripts = creationScripts(request.scriptsDir, name);
    } catch (const std::exception& e) {
        out.refusal = QString::fromUtf8(e.what());
        return out;
    }

    QString adminAccount;
    try {
        adminAccount = currentAccount(admin);
        if (databaseExists(admin, name)) {
            out.refusal = QStringLiteral("قاعدة البيانات %1 موجودة على الخادم: اختر اسما آخر. "
                                         "لا ينشأ شيء فوق قاعدة بيانات موجودة")
                              .arg(name);
            return out;
        }
    } catch (const std::exception& e) {
        out.refusal = QStringLiteral("فشل الاتصال بالخادم — ") + errorText(e);
        return out;
    }

    // Without IF NOT EXISTS: a database made by someone else since the
    // check above makes this fail instead of being built over.
    Step create = named(QStringLiteral("انشاء قاعدة البيانات %1").arg(name));
    try {
        admin.execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(quoted));
        create.ok = true;
        out.steps << create;
    } catch (const std::exception& e) {
        create.detail = errorText(e);
        out.steps << create;
        return out;
    }

    // A creation that fails takes back what it gave: with its CREATE on the
    // name the program's account could make that database itself.
    bool granted = false;
    auto revoke = [&] {
        if (!granted)
            return;
        Step take = named(QStringLiteral("سحب صلاحيات حساب البرنامج %1 على %2").arg(request.programAccount, name));
        try {
            admin.execute(QStringLiteral("REVOKE %1 ON %2.* FROM %3")
                              .arg(kProgramRights, grantPattern(name), accountForGrant(admin, request.programAccount)));
            take.ok = true;
            granted = false;
        } catch (const std::exception& e) {
            take.detail = errorText(e);
            out.grantLeft = true;
        }
        out.steps << take;
    };
    auto fail = [&](Step step, const std::exception& e) {
        step.detail = errorText(e);
        out.steps << step;
        Step drop = named(QStringLiteral("حذف قاعدة البيانات غير المكتملة %1").arg(name));
        try {
            admin.execute(QStringLiteral("DROP DATABASE %1").arg(quoted));
            drop.ok = true;
            out.removed = true;
        } catch (const std::exception& de) {
            drop.detail = errorText(de);
        }
        out.steps << drop;
        revoke();
        return out;
    };

    Step grant = named(QStringLiteral("منح حساب البرنامج %1 صلاحيات الحفظ على %2").arg(request.programAccount, name));
    if (request.programAccount.isEmpty() || sameAccount(adminAccount, request.programAccount)) {
        grant.ok = true;
        grant.detail = QStringLiteral("لا حاجة: انشأها حساب البرنامج نفسه");
        out.steps << grant;
    } else {
        try {
            // The audit trail's own triggers, which the scripts below set
            // as the administrator, refuse the account's changes to it.
            admin.execute(QStringLiteral("GRANT %1 ON %2.* TO %3")
                              .arg(kProgramRights, grantPattern(name), accountForGrant(admin, request.programAccount)));
            granted = true;
            grant.ok = true;
            out.steps << grant;
        } catch (const std::exception& e) {
            return fail(grant, e);
        }
    }

    Step run = named(QStringLiteral("تنفيذ ملفات الانشاء (%1 ملف)").arg(scripts.size()));
    QString current;
    try {
        admin.execute(QStringLiteral("USE %1").arg(quoted));
        // The scripts build an empty database only: one that already holds
        // a table is someone else's, whatever its name.
        // It was made a moment ago, so tables in it were put there by
        // someone else: they are left alone, and so is the database.
        if (countOf(admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = :n"),
                    name)
            > 0) {
            run.detail = QStringLiteral("قاعدة البيانات ليست فارغة، لن تنفذ عليها ملفات الانشاء");
            out.steps << run;
            revoke();
            return out;
        }
        for (const Script& s : scripts) {
            current = s.file;
            vdb::runScript(admin, s.text);
        }
        run.ok = true;
        out.steps << run;
    } catch (const std::exception& e) {
        if (!current.isEmpty())
            run.what += QStringLiteral("، عند الملف ") + current;
        return fail(run, e);
    }

    // Without an operator and a company row nobody could log into a
    // database that keeps its own operators.
    if (!sharesOperators(name) && !request.operatorsDatabase.isEmpty()) {
        Step seed = named(QStringLiteral("نسخ المدير 0000 وبيانات الشركة والفروع من %1").arg(request.operatorsDatabase));
        try {
            if (copyRows(admin, request.operatorsDatabase, QStringLiteral("login"), QStringLiteral("WHERE userid = '0000'"))
                != 1)
                throw std::runtime_error(
                    QStringLiteral("لا يوجد المدير 0000 في %1").arg(request.operatorsDatabase).toStdString());
            if (copyRows(admin, request.operatorsDatabase, QStringLiteral("geninfo"), QStringLiteral("LIMIT 1")) != 1)
                throw std::runtime_error(
                    QStringLiteral("لا توجد بيانات الشركة في %1").arg(request.operatorsDatabase).toStdString());
            copyRows(admin, request.operatorsDatabase, QStringLiteral("branches"), QString());
            seed.ok = true;
            out.steps << seed;
        } catch (const std::exception& e) {
            return fail(seed, e);
        }
    }

    out.created = true;
    return out;
}

} // namespace newdb
