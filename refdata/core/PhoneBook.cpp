/*
 * Stores and reads contacts and their groups with bound SQL. Expected refusals come back as
 * nullopt, false or an enum value, while an unusable name or contact number raises
 * std::invalid_argument before any statement runs. A write that depends on a row being there or
 * not runs in a transaction that looks the row up with a locking read first. Saving a contact
 * holds its group with a shared lock and removing a group takes the exclusive lock on the same
 * row, so the two wait for each other.
 */
#include "refdata/core/PhoneBook.h"

#include "shell/core/Audit.h"

#include <QVariant>

#include <stdexcept>

namespace phonebook {

namespace {

// Binds :x1 to :x12 for both the insert in add() and the update in change(), so a new column has
// to go into both statements and in here together. The numbers match the field positions in
// find(), where 0 is Sn: the email is :x9 and field 9. The contact's number is not bound here;
// change() binds it as :sn.
void bindContact(vdb::Query& q, const Contact& c)
{
    q.bind(QStringLiteral("x1"), c.name);
    q.bind(QStringLiteral("x2"), c.catId);
    q.bind(QStringLiteral("x3"), c.mobile);
    q.bind(QStringLiteral("x4"), c.tel1);
    q.bind(QStringLiteral("x5"), c.tel2);
    q.bind(QStringLiteral("x6"), c.tel3);
    q.bind(QStringLiteral("x7"), c.tel4);
    q.bind(QStringLiteral("x8"), c.fax);
    q.bind(QStringLiteral("x9"), c.email);
    q.bind(QStringLiteral("x10"), c.site);
    q.bind(QStringLiteral("x11"), c.address);
    q.bind(QStringLiteral("x12"), c.notes);
}

// Shared by add() and change(), which call it after their statement has run and before the
// transaction's function returns, so a refused or failed write does not reach it.
void auditContact(const core::Context& ctx, const Contact& c)
{
    core::WriteTrace(ctx, QStringLiteral("تسجيل رقم هاتف جديد"), c.name, QStringLiteral("0"), QStringLiteral("0"));
}

// The SQL must name its one parameter :k. When it ends in a locking clause the row stays locked
// only until the transaction ends, so such a call belongs inside the same transaction as the write
// it protects.
bool exists(vdb::Connection& company, const QString& sql, int key)
{
    vdb::Query q(company);
    q.add(sql);
    q.bind(QStringLiteral("k"), key);
    q.open();
    return !q.eof();
}

// The group exists, and stays so until the transaction ends (its delete
// waits for the shared lock).
bool groupHeld(vdb::Connection& company, int catId)
{
    return exists(company, QStringLiteral("select CatID from telcatagory where CatID = :k lock in share mode"), catId);
}

} // namespace

// Blanks are trimmed for the test only; add() and change() store the contact's name as given,
// whereas group names are stored trimmed.
bool nameAccepted(const QString& name) { return !name.trimmed().isEmpty(); }

// Fields are read by position, so the select list and the numbers below must change together.
std::optional<Contact> find(vdb::Connection& company, int sn)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select Sn, Name, CatID, Mobile, Tel1, Tel2, Tel3, Tel4, Fax, Email, Site, Address, Notes"
                         " from telbook where Sn = :s"));
    q.bind(QStringLiteral("s"), sn);
    q.open();
    if (q.eof())
        return std::nullopt;
    Contact c;
    c.sn = q.field(0).asInteger();
    c.name = q.field(1).asString();
    c.catId = q.field(2).asInteger();
    c.mobile = q.field(3).asString();
    c.tel1 = q.field(4).asString();
    c.tel2 = q.field(5).asString();
    c.tel3 = q.field(6).asString();
    c.tel4 = q.field(7).asString();
    c.fax = q.field(8).asString();
    c.email = q.field(9).asString();
    c.site = q.field(10).asString();
    c.address = q.field(11).asString();
    c.notes = q.field(12).asString();
    return c;
}

std::optional<int> add(const core::Context& ctx, const Contact& contact)
{
    if (!nameAccepted(contact.name))
        throw std::invalid_argument("a contact needs a name");
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&]() -> std::optional<int> {
        // Must run before the insert and in its transaction: without the shared lock the group
        // could be deleted between this check and the insert.
        if (!groupHeld(company, contact.catId))
            return std::nullopt;
        vdb::Query q(company);
        q.add(QStringLiteral("insert into telbook (Name, CatID, Mobile, Tel1, Tel2, Tel3, Tel4, Fax, Email, Site,"
                             " Address, Notes) values (:x1, :x2, :x3, :x4, :x5, :x6, :x7, :x8, :x9, :x10, :x11, :x12)"));
        bindContact(q, contact);
        q.exec();
        // Taken before the audit call, since another insert on the same connection would replace
        // the last id.
        const int sn = static_cast<int>(q.lastInsertId());
        auditContact(ctx, contact);
        return sn;
    });
}

// The contact's row is locked before its group is checked, so a missing contact gives NotFound
// even when the group is missing too. Existence is settled by the select and not by the update's
// row count, which in MySQL can be 0 when the new values equal the old ones.
ChangeResult change(const core::Context& ctx, const Contact& contact)
{
    if (contact.sn <= 0)
        throw std::invalid_argument("no contact to change");
    if (!nameAccepted(contact.name))
        throw std::invalid_argument("a contact needs a name");
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        if (!exists(company, QStringLiteral("select Sn from telbook where Sn = :k for update"), contact.sn))
            return ChangeResult::NotFound;
        if (!groupHeld(company, contact.catId))
            return ChangeResult::NoGroup;
        vdb::Query q(company);
        q.add(QStringLiteral("update telbook set Name = :x1, CatID = :x2, Mobile = :x3, Tel1 = :x4, Tel2 = :x5,"
                             " Tel3 = :x6, Tel4 = :x7, Fax = :x8, Email = :x9, Site = :x10, Address = :x11,"
                             " Notes = :x12 where Sn = :sn"));
        bindContact(q, contact);
        q.bind(QStringLiteral("sn"), contact.sn);
        q.exec();
        auditContact(ctx, contact);
        return ChangeResult::Changed;
    });
}

// One statement is enough here: the count of deleted rows tells whether the contact was there.
bool remove(vdb::Connection& company, int sn)
{
    vdb::Query q(company);
    q.add(QStringLiteral("delete from telbook where Sn = :s"));
    q.bind(QStringLiteral("s"), sn);
    return q.exec() > 0;
}

QList<Group> groups(vdb::Connection& company)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select CatID, Catagory, Color from telcatagory order by CatID"));
    q.open();
    QList<Group> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asInteger()});
    return out;
}

// The number is chosen by the caller, not by the database, so it can clash. A number in use is
// noticed either by the locking select or, if another insert gets in first, by the duplicate key
// error; both end as NumberTaken.
GroupAddResult addGroup(const core::Context& ctx, const Group& group)
{
    if (group.name.trimmed().isEmpty())
        throw std::invalid_argument("a group needs a name");
    vdb::Connection& company = ctx.company();
    try {
        return vdb::runInTransaction(company, [&] {
            if (exists(company, QStringLiteral("select CatID from telcatagory where CatID = :k for update"),
                       group.catId))
                return GroupAddResult::NumberTaken;
            vdb::Query q(company);
            q.add(QStringLiteral("insert into telcatagory (CatID, Catagory, Color) values (:c, :n, :k)"));
            q.bind(QStringLiteral("c"), group.catId);
            q.bind(QStringLiteral("n"), group.name.trimmed());
            q.bind(QStringLiteral("k"), group.color);
            q.exec();
            core::WriteTrace(ctx, QStringLiteral("مفكرة الهواتف"), QStringLiteral("اضافة مجموعة"), group.name.trimmed(),
                             QStringLiteral("0"));
            return GroupAddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // The key is the last guard when another workstation took the
        // number at the same moment.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        // Reached only for a duplicate key with no transaction left open; every other error goes
        // on to the caller.
        return GroupAddResult::NumberTaken;
    }
}

// The number only picks the row and cannot be changed here, so the contacts that refer to it stay
// in their group.
bool changeGroup(vdb::Connection& company, const Group& group)
{
    if (group.name.trimmed().isEmpty())
        throw std::invalid_argument("a group needs a name");
    return vdb::runInTransaction(company, [&] {
        if (!exists(company, QStringLiteral("select CatID from telcatagory where CatID = :k for update"), group.catId))
            return false;
        vdb::Query q(company);
        q.add(QStringLiteral("update telcatagory set Catagory = :n, Color = :c where CatID = :k"));
        q.bind(QStringLiteral("n"), group.name.trimmed());
        q.bind(QStringLiteral("c"), group.color);
        q.bind(QStringLiteral("k"), group.catId);
        q.exec();
        return true;
    });
}

// The group's row is locked first, which makes a contact's save wait in groupHeld(). One contact
// is enough to refuse, hence the limit of 1.
GroupDeleteResult removeGroup(vdb::Connection& company, int catId)
{
    return vdb::runInTransaction(company, [&] {
        if (!exists(company, QStringLiteral("select CatID from telcatagory where CatID = :k for update"), catId))
            return GroupDeleteResult::NotFound;
        // The lock on the group's contacts keeps a contact being added to it
        // from slipping in between the check and the delete.
        if (exists(company, QStringLiteral("select Sn from telbook where CatID = :k limit 1 for update"), catId))
            return GroupDeleteResult::HasContacts;
        vdb::Query q(company);
        q.add(QStringLiteral("delete from telcatagory where CatID = :k"));
        q.bind(QStringLiteral("k"), catId);
        q.exec();
        return GroupDeleteResult::Deleted;
    });
}

} // namespace phonebook
