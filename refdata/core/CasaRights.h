// Cash-box rights: which cash boxes and bank accounts an operator may view,
// receive into and pay out of (`casarights` of the company database). The
// grants of the rights form, as plain functions over the company
// connection. While the table has no row nothing is restricted (see
// core::HasCasaRight).
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QList>
#include <QString>

namespace casarights {

struct Flags {
    bool view = false;
    bool receipt = false;
    bool paidout = false;
    bool any() const { return view || receipt || paidout; }
};
// The flags as the audit trail writes them: the captions of the ticked
// ones, "قبض+صرف+عرض".
QString flagsText(const Flags& flags);

struct Account {
    QString ano;
    QString aname;
};

// The accounts that can be granted: posting-level accounts (level
// `accLevel`) under the cash-box or the bank prefix, by number. An empty
// prefix stands for no accounts, not for every account.
QList<Account> grantableAccounts(vdb::Connection& company, int accLevel, const QString& cashPrefix,
                                 const QString& bankPrefix);

// What the operator of the context may change, the rights editor's rules
// over the table: the reserved administrator anything; anyone else neither
// his own rows, nor those of the reserved administrator or of an operator
// above his level, nor may he give a flag on an account that he may not use
// with that flag himself (core::HasCasaRight). Nobody but the reserved
// administrator removes the table's last row, which would open every
// account to every operator, nor adds its first row, which closes every
// account to every operator without one; he is asked first. A refusal
// writes nothing. Every row written or removed writes its audit row in the
// same transaction.
enum class Refusal { None, NoSuchOperator, OwnRows, RowAboveOwn, NotHeld, LastRow, FirstRow };

enum class GrantResult { Inserted, Updated };
// Gives the operator the account with exactly these flags: a new row, or
// the flags of the operator's existing row changed (only the flags it adds
// must be the actor's). No flag at all, or no operator or account, raises
// std::invalid_argument.
core::Outcome<GrantResult> grant(const core::Context& ctx, const QString& userid, const QString& casaid,
                                 const Flags& flags);

// Gives the operator every account of `accounts` it has no row for, with
// these flags, in one transaction; rows it has keep their flags. Refused
// whole when the actor may not give one of them. Its numbers: how many rows
// were added.
core::Outcome<int> grantMissing(const core::Context& ctx, const QString& userid, const QList<Account>& accounts,
                                const Flags& flags);

// Removes the operator's row for the account; done without writing when
// there is none.
core::Outcome<> remove(const core::Context& ctx, const QString& userid, const QString& casaid);

} // namespace casarights
