// Mail passwords at rest. The operators' mail accounts (`emailsrv`), the
// ticket reader's mailboxes (`emailreadersrv`) and each operator's own mail
// password (`login.emailpass`) are kept sealed, never as typed nor merely
// scrambled: whoever carries away a dump of the operators database (or reads
// its tables) without the installation's database password holds no mail
// password.
//
// The key is drawn from the installation's database password, which every
// workstation holds to connect (`Vantoro.pwd` or $VANTORO_DB_PASSWORD): the
// BLAKE2b digest (32 bytes) of "vantoro mail password key 1\n" followed by
// that password in UTF-8. A sealed value is "vtxseal1:" and the base64 of a
// 24-byte random nonce followed by the XSalsa20-Poly1305 box of the
// password's UTF-8 (libsodium's crypto_secretbox_easy). A value without that
// prefix was stored before passwords were sealed: in the mail tables it is
// the password as typed, in `login.emailpass` the password scrambled
// (vtext::ScrambleText under vtext::ScrambleSeed); sealStored() seals either
// in place. A value sealed under another
// database password (the account's password changed since) opens to
// nothing: the account's password is typed again.
#pragma once

#include "shell/core/Outcome.h"

#include <QString>

#include <optional>

namespace vdb {
class Connection;
}

namespace mailsecrets {

// The longest password a clerk may type, in characters: the mail tables'
// width from before passwords were sealed. Sealed, the widest (50 characters
// of three bytes each) takes 265 of the columns' 400.
constexpr int kTypedPasswordMax = 50;

// The sealed form of `password` under the key of `connection`'s password; an
// empty password stays empty.
QString seal(const vdb::Connection& connection, const QString& password);

// Whether a stored value is sealed (rather than a password stored as typed).
bool isSealed(const QString& stored);

// The password a stored value holds: a sealed value opened, one stored as
// typed as it stands; nothing when the value was sealed under another key.
std::optional<QString> open(const vdb::Connection& connection, const QString& stored);

// An operator's own mail password as `login.emailpass` holds it: a sealed
// value opened, one an earlier release stored scrambled unscrambled; nothing
// when the value was sealed under another key.
std::optional<QString> openScrambled(const vdb::Connection& connection, const QString& stored);

// The refusal of a typed password longer than kTypedPasswordMax ("<caption>
// اطول من 50 حرفاً", an error focusing `focus`); none when it fits.
std::optional<core::Outcome<>> typedTooLong(const QString& password, const QString& caption, const QString& focus);

// Seals, in place, every password still stored as typed (or, in `login`,
// scrambled) in the tables of the connection's database that hold mail
// passwords (those of the three it holds); each row is written only while it
// still holds the value read, so that a save of another workstation
// meanwhile is never undone. Returns the rows sealed.
int sealStored(vdb::Connection& operators);

// The rows of those tables whose password stands unsealed.
int clearStored(vdb::Connection& operators);

} // namespace mailsecrets
