// Operators' passwords: a salted slow digest (Argon2id) in `login.passhash`.
// A row written before it holds only the unsalted SHA-1 digest
// `password50`: that row gets the slow digest at the operator's next
// successful login and loses the SHA-1 digest then. No workstation still
// reads `password50`, so nothing writes it any more, and a row that has the
// slow digest is never checked against it. Before the operators are written
// into a file (a dump), wrapUnsalted() gives every row still holding only
// the SHA-1 digest the slow digest of that digest ("sha1:" and the Argon2id
// text) in its place: no unsalted digest leaves the server, and the operator
// still logs in with his password (and gets its own slow digest then).
#pragma once

#include "platform/db/Db.h"

#include <QString>

#include <functional>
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

// Writes the slow digest of `password` into the operator's row and clears
// its SHA-1 digest, inside the caller's transaction when one is open.
// Returns the rows changed (0: no operator has that number).
int store(vdb::Connection& ops, const QString& userid, const QString& password);

// Replaces every SHA-1 digest of `login` by the slow digest of that digest,
// a row at a time, each only while it still holds the digest read (a login
// that stored the slow digest meanwhile is kept); a row that has a slow
// digest already only loses the SHA-1 one. Returns the rows changed.
int wrapUnsalted(vdb::Connection& ops);
// The rows of `login` still holding a SHA-1 digest.
int unsaltedLeft(vdb::Connection& ops);

enum class Check {
    Right,           // the password is the operator's
    Wrong,           // it is not
    NoSuchOperator,  // no operator has that number
};
// Checks `password` against the operator's own row only: by its slow
// digest when it has one (the wrapped SHA-1 digest by the slow digest of the
// password's SHA-1 digest); a row without one is checked against
// `password50`. A match by either SHA-1 road gives the row the password's
// own slow digest in its place.
Check check(vdb::Connection& ops, const QString& userid, const QString& password);

// Failed checks are kept per operator in his row (`failedlogins`, the
// count in a row, and `lastfailure`, the server's time at which the last
// counted attempt is checked), so that a guesser gains nothing from another
// workstation, a restart or another form that asks for the password. After
// n failures the next check comes no sooner than 2^(n-1) seconds (1, 2, 4
// ...; at most MaxWait) after the last one.
//
// An attempt is counted before its password is checked, under the row's
// lock: attempts started together each take the next turn, the one after
// the turns already taken, and none of them is checked before it. The right
// password, once checked, clears the count.
inline constexpr int MaxWait = 64;
int waitAfter(int failures);
// The seconds the operator's next attempt would wait now (0: none).
int pendingWait(vdb::Connection& ops, const QString& userid);
// Counts an attempt for the operator and gives the seconds it waits before
// its check (checkTurn); nothing when no operator has that number.
std::optional<int> takeTurn(vdb::Connection& ops, const QString& userid);
// The check of an attempt whose turn has come: clears the count for the
// right password; a wrong one was counted already. The caller audits a
// failure.
Check checkTurn(vdb::Connection& ops, const QString& userid, const QString& password);
// What waits: the workstation sleeps, or a form counts down; tests put a
// recorder in place of every wait.
using Wait = std::function<void(int seconds)>;
void setWait(Wait wait);
// The recorder the tests put, if any.
const Wait& waitOverride();
// A check with no window to keep answering: takes a turn, sleeps until it
// comes, checks. A form asks through shell::checkPasswordOnForm instead.
Check checkCounted(vdb::Connection& ops, const QString& userid, const QString& password);

} // namespace passwords
