/*
 * Each function builds its own query on the caller's connection, so no state is kept between
 * calls. Values are bound as parameters; the password column's name cannot be, so it goes through
 * checkedColumn first. Both operator readers turn rows into OperatorRow through rowOf, and only
 * the reader of a single operator asks for the digest. Mail settings come from the operator's row
 * or, without one, from constants and the ini file. Mail passwords are opened through mailsecrets
 * when read and sealed through it when saved.
 */
#include "shell/Login.h"

#include "platform/win/Win.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/Audit.h"
#include "shell/core/MailSecrets.h"

#include <QSettings>

#include <stdexcept>

namespace login {

namespace {

// A missing group or key gives an empty string rather than an error, so callers see an unset
// server or download page as empty text.
QString iniValue(const QString& group, const QString& key)
{
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    ini.beginGroup(group);
    return ini.value(key, QString()).toString();
}

// Throws before the statement is sent. The reference returned is the argument itself, so it must
// not outlive the caller's string.
const QString& checkedColumn(const QString& column)
{
    // The column's name is pasted into the statement.
    if (!vdb::isSafeName(column))
        throw std::invalid_argument("not a column name: " + column.toStdString());
    return column;
}

// The query must stand on a row, and its select list must hold the five fields read here. An empty
// passwordField leaves hash empty, for statements that do not select a digest.
OperatorRow rowOf(const vdb::Query& q, const QString& passwordField)
{
    OperatorRow op;
    op.userid = q.field(QStringLiteral("userid")).asString();
    op.username = q.field(QStringLiteral("username")).asString();
    if (!passwordField.isEmpty())
        op.hash = q.field(passwordField).asString();
    op.userlevel = q.field(QStringLiteral("userlevel")).asInteger();
    op.usersign = q.field(QStringLiteral("usersign")).asString();
    op.officeid = q.field(QStringLiteral("officeid")).asString();
    return op;
}

} // namespace

QList<Branch> ReadBranches(vdb::Connection& operators)
{
    return lookups::branches(operators);
}

// Asks the server's catalogue, so a missing column comes back as false instead of as the failure
// of a select that names it. Both sides are put through upper(), so the case in which a name is
// stored or passed does not matter.
bool PasswordColumnExists(vdb::Connection& operators, const QString& database, const QString& column)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("SELECT column_name FROM information_schema.columns "));
    q.add(QStringLiteral("WHERE upper(TABLE_SCHEMA)= upper(:x1) and upper(table_name) = upper(:x2) and "
                         "upper(column_name) = upper(:x3) "));
    q.bind(QStringLiteral("x1"), database);
    q.bind(QStringLiteral("x2"), QStringLiteral("login"));
    q.bind(QStringLiteral("x3"), column);
    q.open();
    return !q.isEmpty();
}

QList<OperatorRow> ReadOperators(vdb::Connection& operators)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("Select userid, username, userlevel, usersign, officeid From login order by id"));
    q.open();
    QList<OperatorRow> out;
    // The empty field name matches the select above, which leaves the digest out. An empty table
    // gives an empty list.
    for (; !q.eof(); q.next())
        out.append(rowOf(q, QString()));
    return out;
}

void RecordFailedLogin(vdb::Connection& operators, const QString& company, const QString& userid,
                       const QString& usersign, const QString& branch, const QString& pcName, int compId)
{
    // The context is put together from the arguments, with its other fields left at their
    // defaults. The typed number and the branch go to the trace as separate values.
    core::Context ctx;
    ctx.userSign = usersign;
    ctx.pcName = pcName;
    ctx.compId = compId;
    core::WriteTraceVia(operators, company, ctx, QStringLiteral("محاولة دخول فاشلة"), userid, branch);
}

std::optional<OperatorRow> ReadOperator(vdb::Connection& operators, const QString& passwordField, qint64 number)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("SELECT userid, username, userlevel, %1, usersign,skindir, skinname, Officeid From login")
              .arg(checkedColumn(passwordField)));
    // The number is bound as an integer, not as text, which makes the comparison numeric: 7 finds
    // "7" as well as "0007". Should several rows match, the one with the lowest id is used,
    // because only the first row is read.
    q.add(QStringLiteral("Where userid= :X1 order by id"));
    q.bind(QStringLiteral("X1"), number);
    q.open();
    if (q.eof())
        return std::nullopt;
    return rowOf(q, passwordField);
}

bool BranchAllowed(const OperatorRow& op, const QString& chosenBranch)
{
    // Level 4 and above may enter any branch. A level 3 operator with officeid "02" gets into "02"
    // only. The isEmpty test below refuses an operator without a branch even when chosenBranch is
    // empty too, a case that equality alone would let through.
    if (op.userlevel >= 4 || op.userid == QLatin1String("0000"))
        return true;
    return !op.officeid.isEmpty() && op.officeid == chosenBranch;
}

MailSettings DefaultMailSettings()
{
    MailSettings m;
    m.jobtitle = QStringLiteral("Financial Manager");
    m.Name = QStringLiteral("Vantoro Back Office");
    m.port = QStringLiteral("465");
    // Position 1 in the TLS list is implicit TLS, which belongs with port 465 above; change the
    // two together.
    m.useTLS = 1;
    m.sslVersion = 3;
    m.authType = 1;
    m.server = iniValue(QStringLiteral("Mail"), QStringLiteral("Server"));
    m.user = iniValue(QStringLiteral("Mail"), QStringLiteral("User"));
    m.password = TMF::IniPassword(QStringLiteral("Mail"));
    return m;
}

MailSettings ReadMailSettings(vdb::Connection& operators, const QString& userid, const QString& usersign)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("Select jobtitle,Name, xserver, xport, xuser, xpassword, xUseTLS, xSSLVersion, xAuthType "));
    q.add(QStringLiteral(" from  emailsrv where userid= :x1 and usersign= :x2"));
    q.bind(QStringLiteral("x1"), userid);
    q.bind(QStringLiteral("x2"), usersign);
    q.open();
    // The defaults replace the whole account, never single fields: a row that exists but has an
    // empty server is returned with that empty server.
    if (q.eof())
        return DefaultMailSettings();
    MailSettings m;
    m.jobtitle = q.field(QStringLiteral("jobtitle")).asString();
    m.Name = q.field(QStringLiteral("Name")).asString();
    m.server = q.field(QStringLiteral("xserver")).asString();
    m.port = q.field(QStringLiteral("xport")).asString();
    m.user = q.field(QStringLiteral("xuser")).asString();
    // Stored sealed; one sealed under another database password is no
    // password: the operator types it again in his mail settings.
    m.password = mailsecrets::open(operators, q.field(QStringLiteral("xpassword")).asString()).value_or(QString());
    m.useTLS = q.field(QStringLiteral("xUseTLS")).asInteger();
    m.sslVersion = q.field(QStringLiteral("xSSLVersion")).asInteger();
    m.authType = q.field(QStringLiteral("xAuthType")).asInteger();
    return m;
}

QString DownloadPage() { return iniValue(QStringLiteral("Update"), QStringLiteral("DownloadPage")); }

Profile ReadProfile(vdb::Connection& operators, const QString& userid)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("Select Tel, email, pcname, emailpass From login Where userid= :x1"));
    q.bind(QStringLiteral("x1"), userid);
    q.open();
    Profile p;
    // Without a row every text stays empty, and ProfileIncomplete would call that incomplete as
    // well. Only found tells an unknown operator from one who has not filled in his details.
    if (q.eof())
        return p;
    p.found = true;
    p.tel = q.field(QStringLiteral("Tel")).asString();
    p.email = q.field(QStringLiteral("email")).asString();
    p.pcname = q.field(QStringLiteral("pcname")).asString();
    p.emailpass = mailsecrets::openScrambled(operators, q.field(QStringLiteral("emailpass")).asString())
                      .value_or(QString());
    return p;
}

bool ProfileIncomplete(const Profile& profile)
{
    // Text made of blanks counts as missing. The mail password is not looked at, so one that could
    // not be opened does not make the profile incomplete.
    return profile.tel.trimmed().isEmpty() || profile.email.trimmed().isEmpty() ||
           profile.pcname.trimmed().isEmpty();
}

std::optional<QString> OperatorName(vdb::Connection& operators, const QString& userid)
{
    vdb::Query q(operators);
    // The literal 0000 is a number, so the comparison is numeric and leaves out "0" as well as
    // "0000".
    q.add(QStringLiteral("Select username from login where userid= :x1 and userid<>0000"));
    q.bind(QStringLiteral("x1"), userid);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.field(QStringLiteral("username")).asString();
}

bool MobileNumberValid(const QString& tel) { return tel.size() >= 10; }

core::Outcome<> SaveProfile(vdb::Connection& operators, const QString& userid, const QString& tel,
                            const QString& email, const QString& pcname, const QString& mailPassword)
{
    // Checked before any statement is built, so a refusal leaves the stored row as it was.
    if (auto refused = mailsecrets::typedTooLong(mailPassword, QStringLiteral("كلمة المرور البريد"), QStringLiteral("E5")))
        return *refused;
    vdb::Query q(operators);
    // All four columns are written on every save, so the caller must also pass the values that
    // have not changed; an empty mail password replaces the stored one.
    q.add(QStringLiteral("update login set Tel= :x1, email= :x2, pcname= :x3, emailpass= :x4 where userid= :x5"));
    q.bind(QStringLiteral("x1"), tel);
    q.bind(QStringLiteral("x2"), email);
    q.bind(QStringLiteral("x3"), pcname);
    q.bind(QStringLiteral("x4"), mailsecrets::seal(operators, mailPassword));
    q.bind(QStringLiteral("x5"), userid);
    q.exec();
    return core::Outcome<>::done({});
}

} // namespace login
