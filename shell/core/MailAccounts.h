// The operators' mail accounts in `emailsrv` (operators database). A row
// belongs to one operator, named by his number and sign together: the
// settings form looks for it, loads it and changes it by that pair, and the
// login reads it by the same pair, so that what is shown is what is changed
// and what takes effect.
//
// An account sends the statements of its operator: nobody but the reserved
// administrator keeps the account of an operator above his own level, and
// below level 3 an operator keeps his own alone. Every account saved writes
// its audit row (the password only as changed, never itself). The password
// is stored sealed (shell/core/MailSecrets.h); an Account holds it as typed.
#pragma once

#include "shell/core/Context.h"

#include <QString>

#include <optional>

namespace vdb {
class Connection;
}

namespace mailaccounts {

struct Account {
    QString userid;    // "0007"
    QString usersign;  // "AS"
    QString jobtitle;
    QString Name;
    QString xserver;
    QString xport;
    QString xuser;
    QString xpassword;
    int xUseTLS = 0;      // position in the TLS list
    int xSSLVersion = 0;  // position in the SSL-version list
    int xAuthType = 0;    // position in the authentication list
};

std::optional<Account> read(vdb::Connection& operators, const QString& userid, const QString& usersign);
bool exists(vdb::Connection& operators, const QString& userid, const QString& usersign);

// Whether the operator of `ctx` keeps the account of operator `userid`, of
// level `level`: the reserved administrator anyone's; everyone his own;
// from level 3 those of the operators up to his own level.
bool keeps(const core::Context& ctx, const QString& userid, int level);

enum class SaveResult {
    Saved,
    NotSaved,        // no row to change, a row already there to add, or a
                     // stored password whose server, port or TLS mode changed
    NoSuchOperator,  // no operator has that number
    RowAboveOwn,     // an account keeps() refuses the operator of the context
};
// The saves below check keeps() against the operator's level read under a
// lock, and write the row and its audit row (into the company trail of
// `ctx`) in one transaction; anything but Saved writes nothing.
// Changes the row of the account's number and sign, its password too.
SaveResult modify(vdb::Connection& operators, const core::Context& ctx, const Account& account);

// A stored mail password goes only where it was typed for: it is never
// shown again, and an account saved or tested with an empty password box
// uses it only while the server, port and TLS mode are the stored ones.
// The stored password of the row when `server`, `port` and `useTLS` are its
// own; nothing when they differ or there is no row.
std::optional<QString> storedPasswordFor(vdb::Connection& operators, const QString& userid,
                                         const QString& usersign, const QString& server, int port, int useTLS);
// Whether the row holds a password at all.
bool hasStoredPassword(vdb::Connection& operators, const QString& userid, const QString& usersign);
// Changes the row but its password, and only while its server, port and TLS
// mode are still the account's.
SaveResult modifyKeepingPassword(vdb::Connection& operators, const core::Context& ctx, const Account& account);
// Adds the row; NotSaved when the number and sign have one already.
SaveResult add(vdb::Connection& operators, const core::Context& ctx, const Account& account);

// The ticket reader's mailbox takes in the tickets of the whole
// installation: its row (`emailreadersrv`) and its address in the company
// settings (`geninfo.emailtkt`) are kept by an administrator only, level 4
// or the reserved administrator (the administrator's right A99 alone is not
// enough).
bool keepsTicketMailbox(const core::Context& ctx);
// What an operator below that rule is told.
QString ticketMailboxRefusal();

// An SMTP port: a whole number from 1 to 65535, nothing else.
std::optional<int> portNumber(const QString& text);

} // namespace mailaccounts
