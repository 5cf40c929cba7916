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
// Adds the row; false when the number and sign have one already.
bool add(vdb::Connection& operators, const Account& account);

// An SMTP port: a whole number from 1 to 65535, nothing else.
std::optional<int> portNumber(const QString& text);

} // namespace mailaccounts
