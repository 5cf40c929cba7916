/*
 * Reads and saves the operators' mail accounts in `emailsrv`, each addressed by userid and
 * usersign, with the password sealed before it is stored. The three public ways to save share
 * save() and differ only in the Mode they pass. save() checks the operator's level, then the
 * stored row, then writes the account and its trace, all in one transaction. A password that
 * cannot be opened reads as empty throughout, so it counts as not stored. Ports are kept as text
 * and compared through portNumber.
 */
#include "shell/core/MailAccounts.h"

#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/MailSecrets.h"

namespace mailaccounts {

namespace {

// The names x1 to x11 are shared by the insert and both updates in save(). `withPassword` must be
// false exactly when the statement has no :x8.
void bindAccount(vdb::Query& q, const vdb::Connection& operators, const Account& a, bool withPassword = true)
{
    q.bind(QStringLiteral("x1"), a.userid);
    q.bind(QStringLiteral("x2"), a.usersign);
    q.bind(QStringLiteral("x3"), a.jobtitle);
    q.bind(QStringLiteral("x4"), a.Name);
    q.bind(QStringLiteral("x5"), a.xserver);
    q.bind(QStringLiteral("x6"), a.xport);
    q.bind(QStringLiteral("x7"), a.xuser);
    if (withPassword)
        q.bind(QStringLiteral("x8"), mailsecrets::seal(operators, a.xpassword));
    q.bind(QStringLiteral("x9"), a.xUseTLS);
    q.bind(QStringLiteral("x10"), a.xSSLVersion);
    q.bind(QStringLiteral("x11"), a.xAuthType);
}

} // namespace

std::optional<Account> read(vdb::Connection& operators, const QString& userid, const QString& usersign)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("Select userid, usersign, jobtitle, Name, xserver, xport, xuser, xpassword, xUseTLS,"));
    q.add(QStringLiteral(" xSSLVersion, xAuthType from emailsrv where userid= :x1 and usersign= :x2"));
    q.bind(QStringLiteral("x1"), userid);
    q.bind(QStringLiteral("x2"), usersign);
    q.open();
    if (q.eof())
        return std::nullopt;
    Account a;
    a.userid = q.field(QStringLiteral("userid")).asString();
    a.usersign = q.field(QStringLiteral("usersign")).asString();
    a.jobtitle = q.field(QStringLiteral("jobtitle")).asString();
    a.Name = q.field(QStringLiteral("Name")).asString();
    a.xserver = q.field(QStringLiteral("xserver")).asString();
    a.xport = q.field(QStringLiteral("xport")).asString();
    a.xuser = q.field(QStringLiteral("xuser")).asString();
    // A password sealed under another database password is no password.
    a.xpassword = mailsecrets::open(operators, q.field(QStringLiteral("xpassword")).asString()).value_or(QString());
    a.xUseTLS = q.field(QStringLiteral("xUseTLS")).asInteger();
    a.xSSLVersion = q.field(QStringLiteral("xSSLVersion")).asInteger();
    a.xAuthType = q.field(QStringLiteral("xAuthType")).asInteger();
    return a;
}

bool exists(vdb::Connection& operators, const QString& userid, const QString& usersign)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("Select xuser from  emailsrv where userid= :x1 and usersign= :x2"));
    q.bind(QStringLiteral("x1"), userid);
    q.bind(QStringLiteral("x2"), usersign);
    q.open();
    return !q.eof();
}

std::optional<QString> storedPasswordFor(vdb::Connection& operators, const QString& userid,
                                         const QString& usersign, const QString& server, int port, int useTLS)
{
    const std::optional<Account> a = read(operators, userid, usersign);
    // Ports are compared as numbers, so a stored " 0587 " equals 587; a stored text that is no
    // port equals none. A match without a usable password returns an empty string, not nullopt.
    if (!a || a->xserver.trimmed() != server.trimmed() || portNumber(a->xport) != port || a->xUseTLS != useTLS)
        return std::nullopt;
    return a->xpassword;
}

bool hasStoredPassword(vdb::Connection& operators, const QString& userid, const QString& usersign)
{
    const std::optional<Account> a = read(operators, userid, usersign);
    return a && !a->xpassword.isEmpty();
}

bool keeps(const core::Context& ctx, const QString& userid, int level)
{
    // The operator "0000" keeps every account, and each operator his own, whatever the levels.
    if (ctx.operatorId == QLatin1String("0000") || userid == ctx.operatorId)
        return true;
    // An operator of level 3 keeps accounts of levels up to 3 but not of level 4; one of level 2
    // keeps only his own.
    return ctx.operatorLevel >= 3 && level <= ctx.operatorLevel;
}

bool keepsTicketMailbox(const core::Context& ctx)
{
    return ctx.operatorLevel >= 4 || ctx.operatorId == QLatin1String("0000");
}

QString ticketMailboxRefusal() { return QStringLiteral("بريد قارئ التذاكر يعدله مدير النظام فقط"); }

namespace {

enum class Mode { Add, Modify, KeepPassword };

SaveResult save(vdb::Connection& operators, const core::Context& ctx, const Account& a, Mode mode)
{
    // The refusals below return before anything is written, so they leave nothing to undo.
    return vdb::runInTransaction(operators, [&] {
        vdb::Query q(operators);
        // The level under a shared lock: it cannot be raised between this
        // check and the write.
        q.add(QStringLiteral("select userlevel from login where userid = :x1 lock in share mode"));
        q.bind(QStringLiteral("x1"), a.userid);
        q.open();
        if (q.eof())
            return SaveResult::NoSuchOperator;
        if (!keeps(ctx, a.userid, q.field(0).asInteger()))
            return SaveResult::RowAboveOwn;
        // One query object serves three statements, so its text and parameters are emptied before
        // each new one.
        q.close();
        q.clear();
        q.clearParams();
        // The lock on the row holds the server, port and TLS mode checked below as they are until
        // the write is done. When there is no row yet, two workstations may both get past this
        // read; the duplicate key caught below settles that case.
        q.add(QStringLiteral("select xserver, xport, xUseTLS, xpassword from emailsrv where userid= :x1 and usersign= :x2"));
        q.add(QStringLiteral("for update"));
        q.bind(QStringLiteral("x1"), a.userid);
        q.bind(QStringLiteral("x2"), a.usersign);
        q.open();
        const bool exists = !q.eof();
        // Add needs the row to be absent and both updates need it present; either mismatch is
        // NotSaved.
        if (exists != (mode != Mode::Add))
            return SaveResult::NotSaved;
        // Opened only to tell the trace whether the password changed.
        const QString storedPassword =
            exists ? mailsecrets::open(operators, q.field(3).asString()).value_or(QString()) : QString();
        // A stored password goes only to the server, port and TLS mode it
        // was typed for.
        if (mode == Mode::KeepPassword &&
            (q.field(0).asString().trimmed() != a.xserver.trimmed() ||
             portNumber(q.field(1).asString()) != portNumber(a.xport) || q.field(2).asInteger() != a.xUseTLS))
            return SaveResult::NotSaved;
        // Not closed earlier, because the comparison above still reads the row's fields.
        q.close();
        q.clear();
        q.clearParams();
        switch (mode) {
        case Mode::Add:
            q.add(QStringLiteral("insert into emailsrv (userid,usersign,jobtitle,Name,xserver,xport,xuser,xpassword,"));
            q.add(QStringLiteral("xUseTLS,xSSLVersion,xAuthType)"));
            q.add(QStringLiteral("values (:x1, :x2, :x3, :x4, :x5, :x6, :x7, :x8, :x9, :x10, :x11)"));
            break;
        case Mode::Modify:
            q.add(QStringLiteral("update emailsrv Set jobtitle= :x3,Name= :x4,xserver= :x5,xport= :x6,xuser= :x7,"));
            q.add(QStringLiteral("xpassword= :x8,xUseTLS= :x9,xSSLVersion= :x10,xAuthType= :x11"));
            q.add(QStringLiteral("where userid= :x1 and usersign= :x2"));
            break;
        // The password column is left out, so its sealed text stays untouched. In both updates
        // userid and usersign only find the row and are not changed.
        case Mode::KeepPassword:
            q.add(QStringLiteral("update emailsrv Set jobtitle= :x3,Name= :x4,xserver= :x5,xport= :x6,xuser= :x7,"));
            q.add(QStringLiteral("xUseTLS= :x9,xSSLVersion= :x10,xAuthType= :x11"));
            q.add(QStringLiteral("where userid= :x1 and usersign= :x2"));
            break;
        }
        bindAccount(q, operators, a, mode != Mode::KeepPassword);
        try {
            q.exec();
        } catch (const vdb::DbError& e) {
            // Another workstation saved the same operator a moment before.
            if (mode == Mode::Add && vdb::isDuplicateKey(e))
                return SaveResult::NotSaved;
            // Any other database error, or a duplicate key outside Add, goes on to the caller.
            throw;
        }
        // The plain texts are compared: adding an account with an empty password is no change,
        // since a missing row also counts as empty.
        const bool passwordChanged = mode != Mode::KeepPassword && a.xpassword != storedPassword;
        const QString company = ctx.connection ? ctx.connection->database : QString();
        // Called inside the transaction, so an exception here leaves it as a failed write would.
        // The trace says that the password changed, not what it is.
        core::WriteTraceVia(operators, company, ctx,
                            mode == Mode::Add ? QStringLiteral("اضافة حساب بريد مشغل")
                                              : QStringLiteral("تعديل حساب بريد مشغل"),
                            a.userid + u' ' + a.usersign, a.xserver.trimmed() + u':' + a.xport.trimmed(),
                            passwordChanged ? QStringLiteral("تغيرت كلمة المرور") : QString());
        return SaveResult::Saved;
    });
}

} // namespace

// The password in `account` replaces the stored one even when it is empty; a form that left it
// untyped calls modifyKeepingPassword.
SaveResult modify(vdb::Connection& operators, const core::Context& ctx, const Account& account)
{
    return save(operators, ctx, account, Mode::Modify);
}

// The password in `account` is ignored. A changed server, port or TLS mode gives NotSaved, and the
// password must then be given through modify.
SaveResult modifyKeepingPassword(vdb::Connection& operators, const core::Context& ctx, const Account& account)
{
    return save(operators, ctx, account, Mode::KeepPassword);
}

SaveResult add(vdb::Connection& operators, const core::Context& ctx, const Account& account)
{
    return save(operators, ctx, account, Mode::Add);
}

std::optional<int> portNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Five characters at most keeps the number well within an int: "99999" still converts and is
    // then refused by the range.
    if (t.isEmpty() || t.size() > 5)
        return std::nullopt;
    // toInt would take a sign, so "+25" is refused here, as are digits other than 0 to 9 of other
    // scripts.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int port = t.toInt();
    // Leading zeros are accepted, so "0025" gives 25, while "0" and "65536" give none.
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace mailaccounts
