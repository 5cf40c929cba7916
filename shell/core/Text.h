// Small checks on texts typed or read from files, shared by the core and the
// forms so that a number is judged the same way wherever it is entered.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vtext {

// True for a text of ASCII digits only, and not empty. Arabic-Indic digits
// and signs are refused: the columns these texts go to hold Latin digits.
bool isDigits(QStringView text);

// A customer's number as the program keeps it: a number of digits without
// its leading zeros ("0002" is "2", "000" is "0"), any other text trimmed.
// The customer ledger keeps the number as an integer and the other tables
// keep the text the lists show; one form everywhere lets a join or a
// look-up compare the texts on their index and still mean the number.
QString partyNumber(const QString& typed);
// The same in SQL, of the text column `column` (a voucher's party, say): an
// expression in the company tables' collation that a join compares with
// agencies.agencyid on its index. A text that is no number stays as it is,
// so that no statement converts it (which a write would refuse).
QString partyNumberSql(const QString& column);

// True for a text that holds a NUL character. A cell of an imported file
// may hold one where no typed text can; the program never stores a part of
// such a text for the whole, and an import refuses the cell in words
// (nulRefusal) with nothing written.
bool holdsNul(QStringView text);
// The words of that refusal, `what` naming the cell ("اسم الحساب 1101").
QString nulRefusal(const QString& what);

// The text in the Arabic Windows code page (1256), the bytes the agency's
// workstations always hashed; a text with a character outside the code page
// gives its UTF-8 bytes. For ASCII both are the same.
QByteArray Windows1256Bytes(const QString& text);

// The SHA-1 digest of the text's Windows-1256 bytes as 40 lower-case
// hexadecimal characters: the form in which operators' passwords are stored,
// so that digests written by the earlier program still match.
QString SHA1Hex(const QString& text);

// A password matches a stored digest only exactly: the digest is of the
// password's own letters, so another letter case is another password.
bool PasswordMatches(const QString& password, const QString& storedHash);

// The seed an earlier release scrambled the operators' own e-mail passwords
// with; they are now stored sealed (shell/core/MailSecrets.h), and a value
// still scrambled is unscrambled with it.
inline constexpr qint32 ScrambleSeed = 0x56544F52;

// Scrambles a text with a pseudo-random stream drawn from `seed`; applying it
// again with the same seed gives the text back.
QString ScrambleText(const QString& text, qint32 seed);

} // namespace vtext
