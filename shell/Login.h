// The database side of the login and of the operator's profile completion:
// branches, operators, the password check, the operator's mail settings and
// the profile row. Plain functions over a connection to the operators
// database, so they work and are tested without a window.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Outcome.h"
#include "shell/core/Text.h"
#include "shell/core/Lookups.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace login {

// The password digest lives in the core, beside the operators' writer.
using vtext::PasswordMatches;
using vtext::SHA1Hex;
using vtext::Windows1256Bytes;

using Branch = lookups::Branch;
QList<Branch> ReadBranches(vdb::Connection& operators);

// Whether the operators table of `database` has the password column.
bool PasswordColumnExists(vdb::Connection& operators, const QString& database, const QString& column);

// One row of `login` as the login form uses it.
struct OperatorRow {
    QString userid;
    QString username;
    QString hash;  // password50; ReadOperator only
    int userlevel = 0;
    QString usersign;
    QString officeid;  // empty when the operator has no branch of his own
};

// Every operator in the table's order, without any password digest: the
// login checks the password against the one operator being signed in.
QList<OperatorRow> ReadOperators(vdb::Connection& operators);
// The operator whose number equals `number` read as a number ("7" finds
// "0007"); nothing when there is none.
std::optional<OperatorRow> ReadOperator(vdb::Connection& operators, const QString& passwordField, qint64 number);

// The audit row of a failed login, in the trail of the company database
// `company`, written through the operators' connection: the number and sign
// typed (the sign empty for a number no operator has), the branch chosen
// and the workstation.
void RecordFailedLogin(vdb::Connection& operators, const QString& company, const QString& userid,
                       const QString& usersign, const QString& branch, const QString& pcName, int compId);

// Whether the operator may log into the chosen branch: levels below 4 only
// into their own, except the built-in administrator "0000".
bool BranchAllowed(const OperatorRow& op, const QString& chosenBranch);

// The mail account an operator sends with.
struct MailSettings {
    QString jobtitle;
    QString Name;
    QString server;
    QString port;
    QString user;
    QString password;
    int useTLS = 0;      // position in the TLS list (0 none, 1 implicit, 2 required, 3 explicit)
    int sslVersion = 0;  // position in the SSL-version list
    int authType = 0;    // position in the authentication list
};

// The maker's account, used by operators without settings of their own. Its
// server, address and password belong to the installation: they are read
// from the program's ini file (section "Mail": Server, User, Password) and
// stay empty when it does not give them.
MailSettings DefaultMailSettings();
// The operator's row of `emailsrv` by number and sign; the defaults when he
// has none.
MailSettings ReadMailSettings(vdb::Connection& operators, const QString& userid, const QString& usersign);

// The web page that offers the current program (ini file, section "Update",
// key DownloadPage); empty when the installation names none.
QString DownloadPage();

// The contact details of the operator's `login` row.
struct Profile {
    bool found = false;
    QString tel;
    QString email;
    QString pcname;
    // The operator's mail password, opened (stored sealed, or scrambled by an
    // earlier release); empty when it was sealed under another key.
    QString emailpass;
};
Profile ReadProfile(vdb::Connection& operators, const QString& userid);
// Mobile number, e-mail address and workstation name are all needed.
bool ProfileIncomplete(const Profile& profile);

// The name of an operator other than the built-in administrator; nothing
// when there is none.
std::optional<QString> OperatorName(vdb::Connection& operators, const QString& userid);

// A mobile number needs at least ten characters.
bool MobileNumberValid(const QString& tel);
// Stores the operator's contact details, the workstation name and the mail
// password sealed (shell/core/MailSecrets.h). A mail password longer than a
// clerk may type is refused (its box "E5"), writing nothing.
core::Outcome<> SaveProfile(vdb::Connection& operators, const QString& userid, const QString& tel,
                            const QString& email, const QString& pcname, const QString& mailPassword);

} // namespace login
