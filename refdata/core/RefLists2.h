// Tags (`tagsetting`), payment methods (`paymethods`), sales-policy names
// (`salespolicy`), cost centres (`costcenter`), sub-agents (`subagent`) and
// the ticket reader's mailboxes (`emailreadersrv`): the writes of their
// small forms as plain functions, so that they run and are tested without a
// window. An addition that writes an audit row writes it in the same
// transaction as the row.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QString>

#include <optional>

namespace reflist {

// The whole number a box holds, or nullopt when the text is not one (a
// point, a sign, letters) or lies outside 0..max.
std::optional<int> toNumber(const QString& text, int max);

} // namespace reflist

namespace tags {

struct Tag {
    int tagno = 0;   // category 1..3
    int tagid = 0;   // number within the category
    QString tagname;
    int tagcolor = 0xFFFFFF;  // red, green, blue in the low three bytes
};

enum class AddResult { Added, NumberTaken };
// Adds the tag unless its category already holds that number. A category
// outside 1..3 or an empty name raises std::invalid_argument. Audit row:
// "اضافة وسم", the category's caption, number, name.
AddResult add(const core::Context& ctx, const Tag& tag, const QString& categoryCaption);

// Deletes the tag; false when there was none.
bool remove(vdb::Connection& company, int tagno, int tagid);

} // namespace tags

namespace paymethods {

enum class AddResult { Added, CodeTaken };
// Adds the method unless its code is in use. An empty Arabic name raises
// std::invalid_argument. Audit row: "اضافة طريقة قبض / دفع", code, name.
AddResult add(const core::Context& ctx, int PType, const QString& Pname, const QString& Pname_En);

// True when any table of the company database that keeps a method code in
// a column `PType` (the vouchers, and whatever else does) holds this code.
bool inUse(vdb::Connection& company, int PType);

enum class DeleteResult { Deleted, NotFound, InUse };
// Deletes the method unless some row still carries its code.
DeleteResult remove(vdb::Connection& company, int PType);

} // namespace paymethods

namespace salespolicies {

enum class AddResult { Added, NumberTaken };
// Adds an active policy name whose start and end are the server's day. An
// empty name raises std::invalid_argument. Audit row: "سياسة بيع ", number,
// name.
AddResult add(const core::Context& ctx, int sn, const QString& name);

} // namespace salespolicies

namespace costcentres {

enum class AddResult { Added, NumberTaken };
// An empty name raises std::invalid_argument. Audit row: "اضافة مركز تكلفة",
// number, name.
AddResult add(const core::Context& ctx, int ccid, const QString& ccname);

// Deletes the centre with its audit row "حذف مركز تكلفة" (number, name);
// false, with nothing written, when there was none.
bool remove(const core::Context& ctx, int ccid);

} // namespace costcentres

namespace subagents {

// The operator name that belongs to the maker's support.
inline const QString kReservedName = QStringLiteral("مبرمج النظام");

struct SubAgent {
    QString agencyname;
    QString username;
    QString userid;
    QString usersign;  // stored upper case
    QString rizft;
    QString agentpath;  // may be empty
};

enum class AddResult { Added, ReservedName, NumberTaken, SignTaken };
// Adds the sub-agent; any empty field but the path raises
// std::invalid_argument. Audit row: "New SubAgent", agency name, operator
// name, number and sign joined by blanks, RIZFT code.
AddResult add(const core::Context& ctx, const SubAgent& agent);

// Deletes the sub-agent of that row id; false when there was none.
bool remove(vdb::Connection& company, int id);

} // namespace subagents

namespace mailreaders {

struct Mailbox {
    QString xmail;
    QString ximap;
    QString xport;
    QString xpassword;  // as typed; stored sealed (shell/core/MailSecrets.h)
};

bool exists(vdb::Connection& operators, const QString& xmail);

// The mailbox the ticket reader logs into takes in the tickets of the whole
// installation: it is kept by an administrator only (level 4 or the reserved
// administrator: mailaccounts::keepsTicketMailbox, the rule of its address
// in the company settings too), and every save writes its
// audit row into the company trail of the context, in the save's own
// transaction: the address, the server and port, and the password only as
// changed, never itself.
bool keeps(const core::Context& ctx);

enum class SaveResult {
    Saved,
    NotSaved,            // add: the address is there already; modify: it is not there
    BelowAdministrator,  // keeps() refuses the operator of the context; nothing written
    TooLong              // tooLong() refuses a text; nothing written
};
// The refusal of the first of the mailbox's texts (as they are stored) that
// is longer than its column, as the operators database defines it, naming
// the box as the form labels it (its focus the column's name); none when
// every text fits.
std::optional<core::Outcome<>> tooLong(vdb::Connection& operators, const Mailbox& box);
// Adds the mailbox. An empty field or a port that is not digits raises
// std::invalid_argument.
SaveResult add(vdb::Connection& operators, const core::Context& ctx, const Mailbox& box);
// Writes host, port and password of that address.
SaveResult modify(vdb::Connection& operators, const core::Context& ctx, const Mailbox& box);
// The stored row with the password opened as typed; nullopt when there is
// none.
std::optional<Mailbox> find(vdb::Connection& operators, const QString& xmail);

} // namespace mailreaders
