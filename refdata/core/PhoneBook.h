// The phone book: contacts (`telbook`) in groups (`telcatagory`). Adds,
// changes and deletes of contacts and groups as plain functions, so that
// they run and are tested without a window.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QList>
#include <QString>

#include <optional>

namespace phonebook {

struct Contact {
    int sn = 0;  // the contact's number; 0 for one not stored yet
    QString name;
    int catId = 0;
    QString mobile, tel1, tel2, tel3, tel4, fax, email, site, address, notes;
};

// A contact needs a name that is more than blanks.
bool nameAccepted(const QString& name);

// The contact as stored; nullopt when there is none.
std::optional<Contact> find(vdb::Connection& company, int sn);

// Adds the contact and returns its number; nullopt, with nothing written,
// when its group does not exist (a contact outside every group would show
// in no list). Audit row "تسجيل رقم هاتف جديد", the name, "0", "0". A name of
// blanks raises std::invalid_argument.
std::optional<int> add(const core::Context& ctx, const Contact& contact);

enum class ChangeResult { Changed, NotFound, NoGroup };
// Rewrites contact.sn with the contact's values; its audit row reads like
// the add's. A contact number that is not positive or a name of blanks
// raises std::invalid_argument.
ChangeResult change(const core::Context& ctx, const Contact& contact);

// Deletes the contact; false when there is none.
bool remove(vdb::Connection& company, int sn);

struct Group {
    int catId = 0;
    QString name;
    int color = 16777215;  // white
};

QList<Group> groups(vdb::Connection& company);

enum class GroupAddResult { Added, NumberTaken };
// Adds the group unless its number is in use. Audit row "مفكرة الهواتف",
// "اضافة مجموعة", the name, "0". An empty name raises std::invalid_argument.
GroupAddResult addGroup(const core::Context& ctx, const Group& group);

// Renames and recolours the group; false when there is none.
bool changeGroup(vdb::Connection& company, const Group& group);

enum class GroupDeleteResult { Deleted, NotFound, HasContacts };
// Deletes the group unless a contact belongs to it: its contacts would
// otherwise drop out of every list with no way back to them.
GroupDeleteResult removeGroup(vdb::Connection& company, int catId);

} // namespace phonebook
