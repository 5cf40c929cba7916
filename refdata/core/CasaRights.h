// Cash-box rights: which cash boxes and bank accounts an operator may view,
// receive into and pay out of (`casarights` of the company database). The
// grants of the rights form, as plain functions over the company
// connection. While the table has no row nothing is restricted (see
// core::HasCasaRight).
#pragma once

#include "platform/db/Db.h"

#include <QList>
#include <QString>

namespace casarights {

struct Flags {
    bool view = false;
    bool receipt = false;
    bool paidout = false;
    bool any() const { return view || receipt || paidout; }
};

struct Account {
    QString ano;
    QString aname;
};

// The accounts that can be granted: posting-level accounts (level
// `accLevel`) under the cash-box or the bank prefix, by number. An empty
// prefix stands for no accounts, not for every account.
QList<Account> grantableAccounts(vdb::Connection& company, int accLevel, const QString& cashPrefix,
                                 const QString& bankPrefix);

enum class GrantResult { Inserted, Updated };
// Gives the operator the account with exactly these flags: a new row, or
// the flags of the operator's existing row changed. No flag at all raises
// std::invalid_argument.
GrantResult grant(vdb::Connection& company, const QString& userid, const QString& casaid, const Flags& flags);

// Gives the operator every account of `accounts` it has no row for, with
// these flags, in one transaction; rows it has keep their flags. Returns
// how many rows were added.
int grantMissing(vdb::Connection& company, const QString& userid, const QList<Account>& accounts, const Flags& flags);

// Removes the operator's row for the account; false when there was none.
bool remove(vdb::Connection& company, const QString& userid, const QString& casaid);

} // namespace casarights
