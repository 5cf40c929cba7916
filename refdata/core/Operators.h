// The operators of the program (`login` of the operators database) and the
// issuing staff (`operators`): the reads and writes that the operator forms
// share, as plain functions over a connection to the operators database, so
// that they run and are tested without a window.
//
// An operator is always addressed by its number (`userid`), never by its
// name: two operators may share a name.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"
#include "shell/core/Text.h"
#include "refdata/core/Lookups.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The digest under which a password is stored (one routine with the login's).
using vtext::SHA1Hex;

namespace operators {

// The reserved administrator's number; no operator form creates, lists for
// maintenance or deletes it.
inline const QString ReservedAdmin = QStringLiteral("0000");

// Four digits, leading zeros kept.
bool isOperatorNumber(const QString& userid);
// Two Latin letters (either case).
bool isOperatorSign(const QString& usersign);

using Branch = lookups::Branch;
// Every branch, by number.
QList<Branch> branches(vdb::Connection& ops);

struct Operator {
    int id = 0;
    QString userid;
    QString username;
    QString usersign;
    QString digest;  // password50
    int userlevel = 0;
};
// Every operator by number; the reserved administrator only when asked for.
QList<Operator> list(vdb::Connection& ops, bool withReservedAdmin);
std::optional<Operator> find(vdb::Connection& ops, const QString& userid);

// The company databases an operator can be given rights in: those of the
// server the company scripts made (names beginning with "qor" or "krm").
QStringList companyDatabases(vdb::Connection& conn);

struct NewOperator {
    QString userid;
    QString username;
    QString password;   // plain; stored as its digest
    QString usersign;   // stored in upper case
    int officeid = 0;
    QString tel;
    QString email;
    QString emailpass;  // as typed; stored sealed (shell/core/MailSecrets.h)
    QString pcname;
};
// The refusal of a mail password longer than a clerk may type, naming the
// new-operator form's box; none when it fits.
std::optional<core::Outcome<>> mailPasswordTooLong(const QString& emailpass);

enum class AddResult { Added, NumberTaken, SignTaken };
// Writes the operator's `login` row and a rights row for `companyDatabase`
// that grants nothing, in one transaction. Rights rows left under the number
// by an operator deleted before are removed first, so a new operator never
// inherits them. A number or a sign in use writes nothing. A number that is
// not four digits, the reserved number, a sign that is not two letters or a
// mail password that mailPasswordTooLong refuses raises std::invalid_argument.
// With `ctx`, its audit row ("اضافة مشغل": the name, the number, the sign)
// goes into the company's trail of `ctx` in the same transaction.
AddResult addOperator(vdb::Connection& ops, const NewOperator& op, const QString& companyDatabase,
                      const core::Context* ctx = nullptr);

enum class GrantResult { Granted, AlreadyGranted, NoSuchOperator };
// Gives an existing operator a rights row (granting nothing) for another
// company database, with its audit row ("اضافة مشغل لقاعدة بيانات": the
// operator, the database) in the company's trail of `ctx` when one is
// given, in the same transaction.
GrantResult grantDatabase(vdb::Connection& ops, const QString& userid, const QString& database,
                          const core::Context* ctx = nullptr);

// Stores the digest of `password` for the operator; false when no operator
// has that number.
bool setPassword(vdb::Connection& ops, const QString& userid, const QString& password);

// The operator making a change to the operators.
struct Actor {
    QString userid;
    int level = 0;
};
// The levels an operator can hold.
inline constexpr int MinLevel = 0;
inline constexpr int MaxLevel = 4;

enum class Refusal {
    None,
    NoSuchOperator,
    Reserved,         // the reserved administrator's row, by anyone else
    RowAboveOwn,      // a row of a higher level than the actor's
    LevelOutOfRange,  // not a level from MinLevel to MaxLevel
    LevelAboveOwn,    // a level above the actor's own
    OwnLevel,         // the actor's own level (the reserved administrator apart)
    OwnIdentity,      // the actor's own sign or branch, below the highest level
    SignTaken,        // a sign another operator holds
    TooLong,          // a text longer than its column (the refusal names the box and the width)
};
// The message a refusal shows the operator.
QString refusalText(Refusal refusal);

// Whether `actor` may give `column` of `target`'s row the value `value`:
// no operator but the reserved administrator changes a row above his own
// level, gives a level above his own or changes his own level, so nobody
// raises himself; below the highest level nobody changes his own sign or
// branch.
Refusal editRefusal(const Actor& actor, const Operator& target, const QString& column, const QVariant& value);
// The columns of an operator's row the operator forms' grids edit (the
// new-operator form's and the operator list's).
const QStringList& editableColumns();
// The caption of an editable column, as a refusal names its box.
QString columnCaption(const QString& column);
// Writes one of editableColumns() of the operator's row when editRefusal
// allows it, a new sign is no other operator's and a text fits its column
// (as the operators database defines it); every changed value writes its
// audit row (operator, old and new value) into the company's trail of
// `ctx`, in the same transaction. A refusal (its reason a Refusal, its
// message the words to show, its focus the column) writes nothing.
core::Outcome<> editOperator(vdb::Connection& ops, const Actor& actor, const QString& userid, const QString& column,
                             const QVariant& value, const core::Context& ctx);

enum class DeleteResult { Deleted, NoSuchOperator, Reserved, RowAboveOwn };
// Removes the operator's `login` row and its rights rows (for every company
// database: without the login row they belong to no one) in one transaction,
// with its audit row in the company's trail of `ctx` when one is given. With
// an `actor`, a row above the actor's level is refused (the reserved
// administrator apart).
DeleteResult deleteOperator(vdb::Connection& ops, const QString& userid, const core::Context* ctx = nullptr,
                            const Actor* actor = nullptr);

// The views of the operator list.
enum class ListView {
    All,           // every operator (the reserved administrator too), then every issuing staff member
    IssuingStaff,  // `operators` rows, with their key `id`
    Operators,     // `login` rows except the reserved administrator, with their key `id`
};
// Sets the query's statement for the view and opens it. Columns: optype,
// userid, usersign, username, vrsyl, vrsuz, and `id` for the two
// single-table views.
void openOperatorList(vdb::Query& q, ListView view);

// The optype texts of the operator list.
inline const QString OperatorType = QStringLiteral("مشغل فانتورو");
inline const QString StaffType = QStringLiteral("موظف اصدار");

} // namespace operators
