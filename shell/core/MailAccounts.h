// The operators' mail accounts in `emailsrv` (operators database). A row
// belongs to one operator, named by his number and sign together: the
// settings form looks for it, loads it and changes it by that pair, and the
// login reads it by the same pair, so that what is shown is what is changed
// and what takes effect.
#pragma once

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
// Changes the row of the account's number and sign; false when there is none.
bool modify(vdb::Connection& operators, const Account& account);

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
// mode are still the account's; false otherwise (nothing changed).
bool modifyKeepingPassword(vdb::Connection& operators, const Account& account);
// Adds the row; false when the number and sign have one already.
bool add(vdb::Connection& operators, const Account& account);

// An SMTP port: a whole number from 1 to 65535, nothing else.
std::optional<int> portNumber(const QString& text);

} // namespace mailaccounts
