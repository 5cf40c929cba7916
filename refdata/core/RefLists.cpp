/*
 * Maintains airlines, customer groups and services, mostly as a locking check followed by a write
 * in one transaction. Airline codes are kept distinct by a gate row: each function that writes a
 * code passes the gate first, then locks the airline's row, then looks for the code elsewhere, and
 * this order must stay the same in all of them. Groups and airlines are numbered by the caller and
 * refused when the number is taken, while a service gets its numbers here. Deletes refuse an entry
 * that is still referred to.
 */
#include "refdata/core/RefLists.h"

#include "shell/core/Audit.h"
#include "shell/core/ColumnTexts.h"
#include "shell/core/SaveRun.h"

#include <QRegularExpression>
#include <QVariant>

#include <stdexcept>

namespace {

// The parameter's name is passed in because the statements below name theirs differently. A "for
// update" in the SQL holds the row only until the surrounding transaction ends.
bool found(vdb::Connection& c, const QString& sql, const QString& param, const QVariant& value)
{
    vdb::Query q(c);
    q.add(sql);
    q.bind(param, value);
    q.open();
    return !q.eof();
}

} // namespace

namespace airlines {

// The values fill Airline by position, so the select list must keep the order of its members. Any
// status other than 0 reads as active.
std::optional<Airline> find(vdb::Connection& company, int compId)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select CompID, code, name, country, status from airlines where CompID = :x1"));
    q.bind(QStringLiteral("x1"), compId);
    q.open();
    if (q.eof())
        return std::nullopt;
    return Airline{q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString(),
                   q.field(4).asInteger() != 0};
}

namespace {

// Takes the codes' gate, first thing in a transaction that writes a code,
// before any airline's row: a row that exists (or is made by the first
// writer), so a workstation writing a code at the same moment waits here
// until this one's transaction ends, then finds its code.
void passCodeGate(vdb::Connection& company)
{
    // The insert makes the row if it is missing and otherwise turns into an update of it. Either
    // way the row is written, so it stays locked until the transaction ends.
    company.execute(QStringLiteral("INSERT INTO checkgate (gate, share) VALUES ('AirlineCode', 0) "
                                   "ON DUPLICATE KEY UPDATE passes = passes + 1"));
}

// Whether `code` is the code of an airline other than `compId` (behind the
// gate).
bool codeTaken(vdb::Connection& company, const QString& code, int compId)
{
    vdb::Query q(company);
    // The locking read sees the latest committed rows, where a plain select could answer from an
    // older snapshot. Leaving out the airline's own number lets it keep its code: saving airline 7
    // again with "MS" finds no clash with itself.
    q.add(QStringLiteral("select CompID from airlines where code = :c and CompID <> :n limit 1 lock in share mode"));
    q.bind(QStringLiteral("c"), code);
    q.bind(QStringLiteral("n"), compId);
    q.open();
    return !q.eof();
}

} // namespace

QString codeTakenText() { return QStringLiteral("هذا الرمز مستخدم لشركة ناقلة اخرى"); }

// The code is compared and stored trimmed and in capitals, so " ms " becomes "MS" and clashes with
// an "MS" on file. When both the number and the code are in use, the number is reported, since it
// is checked first.
AddResult add(const core::Context& ctx, const Airline& airline)
{
    vdb::Connection& company = ctx.company();
    if (airline.CompID <= 0)
        throw std::invalid_argument("an airline number is a positive number");
    if (airline.code.trimmed().isEmpty() || airline.name.trimmed().isEmpty())
        throw std::invalid_argument("an airline needs a code and a name");
    try {
        return core::saveInTransaction<AddResult>(company, [&] {
            passCodeGate(company);
            if (found(company, QStringLiteral("select CompID from airlines where CompID = :x1 for update"),
                      QStringLiteral("x1"), airline.CompID))
                return AddResult::NumberTaken;
            // Control does not come back from rollBackWith(), so the insert below is not reached.
            if (codeTaken(company, airline.code.trimmed().toUpper(), airline.CompID))
                core::rollBackWith(AddResult::CodeTaken);
            vdb::Query q(company);
            q.add(QStringLiteral("Insert into airlines (CompID, code, name,  country, status)"
                                 " values (:x1, :x2, :x3, :x4, :x5)"));
            q.bind(QStringLiteral("x1"), airline.CompID);
            q.bind(QStringLiteral("x2"), airline.code.trimmed().toUpper());
            q.bind(QStringLiteral("x3"), airline.name.trimmed());
            q.bind(QStringLiteral("x4"), airline.country.trimmed());
            q.bind(QStringLiteral("x5"), airline.status ? 1 : 0);
            q.exec();
            core::WriteTrace(ctx, QStringLiteral("اضافة شركة ناقلة"), QString::number(airline.CompID),
                             airline.code.trimmed().toUpper(), airline.name.trimmed(), QStringLiteral("0"));
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // The key is the last guard when another workstation added the
        // number at the same moment.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        return AddResult::NumberTaken;
    }
}

// Rewrites every column but the number, which only picks the row. The code is brought to the same
// form as in add(), so that the comparison in codeTaken() works on like values.
ModifyResult modify(vdb::Connection& company, const Airline& airline)
{
    return core::saveInTransaction<ModifyResult>(company, [&] {
        passCodeGate(company);
        if (!found(company, QStringLiteral("select CompID from airlines where CompID = :x10 for update"),
                   QStringLiteral("x10"), airline.CompID))
            return ModifyResult::NotFound;
        if (codeTaken(company, airline.code.trimmed().toUpper(), airline.CompID))
            core::rollBackWith(ModifyResult::CodeTaken);
        vdb::Query q(company);
        q.add(QStringLiteral("Update airlines set code= :x11 , name= :X12, country= :X13, status= :x14"
                             " Where compid = :x10"));
        q.bind(QStringLiteral("x10"), airline.CompID);
        q.bind(QStringLiteral("x11"), airline.code.trimmed().toUpper());
        q.bind(QStringLiteral("x12"), airline.name.trimmed());
        q.bind(QStringLiteral("x13"), airline.country.trimmed());
        q.bind(QStringLiteral("x14"), airline.status ? 1 : 0);
        q.exec();
        return ModifyResult::Modified;
    });
}

const QStringList& editableColumns()
{
    static const QStringList columns{QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("country"),
                                     QStringLiteral("status")};
    return columns;
}

// Changes one column of one airline. The value is checked and brought to its stored form before
// the transaction starts, so a malformed one is refused without taking a lock; whether the airline
// exists and the code is free can only be settled inside.
core::Outcome<> editAirline(const core::Context& ctx, int compId, const QString& column, const QVariant& value)
{
    using R = core::Outcome<>;
    const QString name = core::editableColumn(editableColumns(), column, "an airline");
    QVariant stored;
    if (name == QLatin1String("code")) {
        static const QRegularExpression designator(QStringLiteral("^[A-Z0-9]{2}$"));
        const QString code = value.toString().trimmed().toUpper();
        if (!designator.match(code).hasMatch())
            return R::refuse(EditRefusal::BadCode, QStringLiteral("يجب ان يتكون رمز الشركة الناقلة من حرفين او رقمين"),
                             name);
        stored = code;
    } else if (name == QLatin1String("status")) {
        // Text is compared so that a boolean value, which Qt turns into "true" or "false", is
        // accepted as well as 1 and 0.
        const QString flag = value.toString().trimmed().toLower();
        if (flag == QLatin1String("1") || flag == QLatin1String("true"))
            stored = 1;
        else if (flag == QLatin1String("0") || flag == QLatin1String("false"))
            stored = 0;
        else
            return R::refuse(EditRefusal::BadStatus, QStringLiteral("الحالة تكون 1 للشركة الفعالة او 0"), name);
    } else {
        stored = value.toString().trimmed();
        const QString caption = name == QLatin1String("name") ? QStringLiteral("اسم الشركة") : QStringLiteral("الدولة");
        if (std::optional<R> tooLong = core::textTooLong(
                ctx, {{stored.toString(), caption, name, {QStringLiteral("airlines.") + name}}})) {
            // The length check is shared code, so its refusal is given this function's own reason
            // before it is returned.
            tooLong->reason = static_cast<int>(EditRefusal::TooLong);
            return *tooLong;
        }
    }
    vdb::Connection& company = ctx.company();
    return core::saveInTransaction<R>(company, [&] {
        // Only a code can clash with another airline, so edits of other columns do not queue at
        // the gate.
        if (name == QLatin1String("code"))
            passCodeGate(company);
        vdb::Query q(company);
        // The old value is read as text, with NULL as an empty string, so that it can be compared
        // with the new one whatever the column's type. The column's name cannot be bound and goes
        // into the text, which is why it passes through editableColumn() first.
        q.add(QStringLiteral("select IFNULL(CAST(`%1` AS CHAR), '') from airlines where CompID = :n for update")
                  .arg(name));
        q.bind(QStringLiteral("n"), compId);
        q.open();
        if (q.eof())
            return R::refuse(EditRefusal::NoSuchAirline, QStringLiteral("رقم الخطوط غير صحيح"), name);
        const QString old = q.field(0).asString();
        q.close();
        if (name == QLatin1String("code") && codeTaken(company, stored.toString(), compId))
            core::rollBackWith(R::refuse(EditRefusal::CodeTaken, codeTakenText(), name, core::Severity::Error));
        vdb::Query w(company);
        w.add(QStringLiteral("update airlines set `%1` = :v where CompID = :n").arg(name));
        w.bind(QStringLiteral("v"), stored);
        w.bind(QStringLiteral("n"), compId);
        w.exec();
        // An edit that leaves the value as it was writes no audit row. Otherwise the row names the
        // airline and the column together, such as "7 code", followed by the old and new values.
        const QString now = stored.toString();
        if (old != now)
            core::WriteTrace(ctx, QStringLiteral("تعديل شركة ناقلة"), QString::number(compId) + u' ' + name, old, now);
        return R::done({});
    });
}

// A missing airline is reported before its use as a carrier is looked at. The carrier is compared
// as text, so airline 7 is looked up as "7".
DeleteResult remove(vdb::Connection& company, int compId)
{
    return vdb::runInTransaction(company, [&] {
        if (!found(company, QStringLiteral("select CompID from airlines where CompID = :x1 for update"),
                   QStringLiteral("x1"), compId))
            return DeleteResult::NotFound;
        if (found(company, QStringLiteral("Select carrier  from foreigntrans where carrier= :X1 limit 1"),
                  QStringLiteral("X1"), QString::number(compId)))
            return DeleteResult::IsCarrier;
        vdb::Query q(company);
        q.add(QStringLiteral("Delete from airlines where compid= :X1"));
        q.bind(QStringLiteral("X1"), compId);
        q.exec();
        return DeleteResult::Deleted;
    });
}

} // namespace airlines

namespace customergroups {

// Both ends of the range are valid: 1 and 999 pass, 0 and 1000 raise. The arguments are checked
// before the transaction, so a bad one touches no row.
AddResult add(const core::Context& ctx, int groupid, const QString& groupname)
{
    vdb::Connection& company = ctx.company();
    if (groupid < 1 || groupid > 999)
        throw std::invalid_argument("a group number runs from 1 to 999");
    if (groupname.trimmed().isEmpty())
        throw std::invalid_argument("a group needs a name");
    try {
        return vdb::runInTransaction(company, [&] {
            if (found(company, QStringLiteral("Select groupid from groups where groupid= :x1 for update"),
                      QStringLiteral("x1"), groupid))
                return AddResult::NumberTaken;
            vdb::Query q(company);
            q.add(QStringLiteral("Insert into groups (groupid, groupname) Values(:x1, :x2)"));
            q.bind(QStringLiteral("x1"), groupid);
            q.bind(QStringLiteral("x2"), groupname.trimmed());
            q.exec();
            core::WriteTrace(ctx, QStringLiteral("اضافة مجموعة"), QString::number(groupid), groupname.trimmed(),
                             QString(), QStringLiteral("0"));
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // An insert from elsewhere can win between the check and this one, and the duplicate key
        // then means the same as a number found taken. Other errors, and any raised while a
        // transaction is still open, are passed on.
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        return AddResult::NumberTaken;
    }
}

// The group's row is locked before the agencies are searched, and a single agency in the group is
// enough to keep it.
DeleteResult remove(vdb::Connection& company, int groupid)
{
    return vdb::runInTransaction(company, [&] {
        if (!found(company, QStringLiteral("Select groupid from groups where groupid= :x1 for update"),
                   QStringLiteral("x1"), groupid))
            return DeleteResult::NotFound;
        if (found(company, QStringLiteral("Select groupid from agencies where Groupid = :x1 limit 1"),
                  QStringLiteral("x1"), groupid))
            return DeleteResult::InUse;
        vdb::Query q(company);
        q.add(QStringLiteral("delete from groups where groupid = :x1"));
        q.bind(QStringLiteral("x1"), groupid);
        q.exec();
        return DeleteResult::Deleted;
    });
}

} // namespace customergroups

namespace services {

// Gives the new service two numbers, its code and its place `sn` among the services of catag 1,
// and returns both. The result is nullopt, with nothing inserted, when the codes below the limit
// are used up.
std::optional<Added> add(const core::Context& ctx, const QString& nameAr, const QString& nameEn)
{
    vdb::Connection& company = ctx.company();
    if (nameAr.trimmed().isEmpty())
        throw std::invalid_argument("a service needs its Arabic name");
    return vdb::runInTransaction(company, [&]() -> std::optional<Added> {
        // The lock on the codes below the limit keeps two workstations from
        // taking the same code.
        vdb::Query q(company);
        // Codes at or above the limit are left out, so they do not push the next one up. With 41
        // as the highest code below it the new one is 42, and with no such code it is 1. Gaps are
        // not filled.
        q.add(QStringLiteral("select ifnull(max(servcode), 0) from services where servcode < :l for update"));
        q.bind(QStringLiteral("l"), kCodeLimit);
        q.open();
        const int code = q.field(0).asInteger() + 1;
        q.close();
        if (code >= kCodeLimit)
            return std::nullopt;
        q.clear();
        // The next select has no :l, so the old parameter is dropped with the old text.
        q.clearParams();
        q.add(QStringLiteral("select ifnull(max(sn), 0) from services where catag = 1"));
        q.open();
        // Counted apart from the code, so the two numbers may differ: a highest sn of 5 gives 6
        // whatever the code is.
        const Added added{code, q.field(0).asInteger() + 1};
        q.close();
        q.clear();
        q.add(QStringLiteral("insert into services (servcode, servname, servename, incomegl, expensgl, catag, sn)"
                             " values (:c, :n, :e, '', '', 1, :s)"));
        q.bind(QStringLiteral("c"), added.servcode);
        q.bind(QStringLiteral("n"), nameAr.trimmed());
        q.bind(QStringLiteral("e"), nameEn.trimmed());
        q.bind(QStringLiteral("s"), added.sn);
        q.exec();
        core::WriteTrace(ctx, QStringLiteral("اضافة خدمة"), nameAr.trimmed(), nameEn.trimmed(), QString(),
                         QStringLiteral("0"));
        return added;
    });
}

} // namespace services
