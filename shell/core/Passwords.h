// Operators' passwords. Every password is kept twice in `login`: as the
// plain SHA-1 digest `password50`, which older workstations still read and
// write, and as a salted slow digest (Argon2id) in `passhash`, which this
// program checks first. A row still without the slow digest gets it at the
// operator's next successful login; every change writes both.
#pragma once

#include "platform/db/Db.h"

#include <QString>

#include <optional>

namespace passwords {

// The fewest characters a new password may have.
inline constexpr int MinLength = 8;
bool longEnough(const QString& password);
// What the operator is told when a new password is shorter.
QString tooShortText();

// A password printed in the README and by scripts/run for the demo
// operators: whoever holds one of them is told at every login to change it.
bool isPublishedDefault(const QString& password);

// The salted slow digest of `password` (its own random salt, the cost and
// the salt written into the text) and its check.
QString slowHash(const QString& password);
bool slowHashMatches(const QString& password, const QString& stored);

// The column of the slow digest; an operators database made before it has
// none, and then only `password50` is read and written.
inline const QString SlowColumn = QStringLiteral("passhash");
bool slowColumnExists(vdb::Connection& ops);

// Writes both digests of `password` into the operator's row, inside the
// caller's transaction when one is open. Returns the rows changed (0: no
// operator has that number, or the digests were already those).
int store(vdb::Connection& ops, const QString& userid, const QString& password);

enum class Check {
    Right,           // the password is the operator's
    Wrong,           // it is not
    NoSuchOperator,  // no operator has that number
};
// Checks `password` against the operator's own row only: the slow digest
// first; a row without one (or whose SHA-1 digest an older workstation has
// changed since) is checked against `password50` and, when it matches,
// given the slow digest of the password.
Check check(vdb::Connection& ops, const QString& userid, const QString& password);

} // namespace passwords
