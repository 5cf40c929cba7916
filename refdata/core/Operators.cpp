/*
 * Maintains the operators' `login` rows and their per-company rows in `userights`, and builds the
 * statements behind the operator lists. The writes run in one transaction each and start with a
 * locking read through findOperator, so the checks and the change concern the same row. Results a
 * form can act on come back as values, while addOperator raises on input that breaks its
 * preconditions. editOperator takes the rules on who may change what from editRefusal, which needs
 * no database, and adds the checks that do. Audit rows go through the same connection inside the
 * transaction, so a change and its trail are kept or lost together.
 */
#include "refdata/core/Operators.h"

#include "shell/core/Audit.h"
#include "shell/core/ColumnTexts.h"
#include "shell/core/MailSecrets.h"
#include "shell/core/NewDatabase.h"
#include "shell/core/Passwords.h"
#include "shell/core/Text.h"

#include <QHash>
#include <QVariant>

#include <stdexcept>

namespace operators {

namespace {

// Compares the sign as given, so addOperator passes it already in upper case. The lock lasts until
// the surrounding transaction ends and therefore only helps inside one.
bool signInUse(vdb::Connection& ops, const QString& usersign, bool lock)
{
    vdb::Query q(ops);
    q.add(QStringLiteral("select id from login where usersign = :s"));
    if (lock)
        q.add(QStringLiteral("for update"));
    q.bind(QStringLiteral("s"), usersign);
    q.open();
    return !q.eof();
}

// The login rows as readOperator reads them.
const QString kSelectOperators = QStringLiteral("select id, userid, username, usersign, password50, userlevel from login");

// Reads by position: the order here must stay that of the columns in kSelectOperators, or values
// land in the wrong members.
Operator readOperator(vdb::Query& q)
{
    Operator o;
    o.id = q.field(0).asInteger();
    o.userid = q.field(1).asString();
    o.username = q.field(2).asString();
    o.usersign = q.field(3).asString();
    o.digest = q.field(4).asString();
    o.userlevel = q.field(5).asInteger();
    return o;
}

// Callers about to write pass `lock` as true inside their transaction, which makes a concurrent
// change of the same operator wait. Plain lookups pass false and hold nothing up.
std::optional<Operator> findOperator(vdb::Connection& ops, const QString& userid, bool lock)
{
    vdb::Query q(ops);
    q.add(kSelectOperators);
    q.add(QStringLiteral("where userid = :u"));
    if (lock)
        q.add(QStringLiteral("for update"));
    q.bind(QStringLiteral("u"), userid);
    q.open();
    if (q.eof())
        return std::nullopt;
    return readOperator(q);
}

} // namespace

bool isOperatorNumber(const QString& userid)
{
    // Nothing is padded here: "0007" passes and "7" does not.
    return userid.size() == 4 && vtext::isDigits(userid);
}

bool isOperatorSign(const QString& usersign)
{
    if (usersign.size() != 2)
        return false;
    // The ranges are spelled out because a general letter test would also accept Arabic or
    // accented letters.
    for (const QChar c : usersign)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

QList<Branch> branches(vdb::Connection& ops)
{
    return lookups::branches(ops);
}

QList<Operator> list(vdb::Connection& ops, bool withReservedAdmin)
{
    vdb::Query q(ops);
    q.add(kSelectOperators);
    if (!withReservedAdmin)
        q.add(QStringLiteral("where userid <> :r"));
    q.add(QStringLiteral("order by userid"));
    // `:r` stands in the statement only when the where clause was added, so the binding follows
    // the same condition.
    if (!withReservedAdmin)
        q.bind(QStringLiteral("r"), ReservedAdmin);
    q.open();
    QList<Operator> out;
    for (; !q.eof(); q.next())
        out.append(readOperator(q));
    return out;
}

std::optional<Operator> find(vdb::Connection& ops, const QString& userid)
{
    return findOperator(ops, userid, false);
}

QStringList companyDatabases(vdb::Connection& conn) { return newdb::companyDatabases(conn); }

namespace {

// The audit row of a change to the operators, written by the operators'
// connection into the company's trail, in the change's own transaction.
void audit(vdb::Connection& ops, const core::Context& ctx, const QString& operation, const QString& details,
           const QString& more1, const QString& more2)
{
    // The company database is passed by name because `ops` is connected to the operators database.
    // Without a connection in `ctx` the name is empty.
    core::WriteTraceVia(ops, ctx.connection ? ctx.connection->database : QString(), ctx, operation, details, more1,
                        more2);
}

} // namespace

std::optional<core::Outcome<>> mailPasswordTooLong(const QString& emailpass)
{
    return mailsecrets::typedTooLong(emailpass, QStringLiteral("كلمة المرور البريد"), QStringLiteral("edtEmailPass"));
}

AddResult addOperator(vdb::Connection& ops, const NewOperator& op, const QString& companyDatabase,
                      const core::Context* ctx)
{
    // These checks come before the transaction, so a raised exception leaves nothing to undo.
    if (!isOperatorNumber(op.userid))
        throw std::invalid_argument("an operator number has four digits");
    if (op.userid == ReservedAdmin)
        throw std::invalid_argument("the reserved administrator's number is not given to an operator");
    if (!isOperatorSign(op.usersign))
        throw std::invalid_argument("an operator sign has two Latin letters");
    if (mailPasswordTooLong(op.emailpass))
        throw std::invalid_argument("the mail password is longer than a clerk may type");
    // Converted once, before both the check and the insert, so that "ab" is compared and stored as
    // "AB".
    const QString sign = op.usersign.toUpper();

    try {
        return vdb::runInTransaction(ops, [&] {
            // Locking reads: a workstation adding the same number or sign
            // at the same moment waits here, then sees this one's row.
            if (findOperator(ops, op.userid, true))
                return AddResult::NumberTaken;
            if (signInUse(ops, sign, true))
                return AddResult::SignTaken;

            // This must come before the insert into `userights` below, since it removes rows by
            // number alone and would take the new one too.
            vdb::Query q(ops);
            q.add(QStringLiteral("delete from userights where userid = :u"));
            q.bind(QStringLiteral("u"), op.userid);
            q.exec();

            // Every right column keeps its default: the new operator can do
            // nothing until the rights editor grants it.
            q.clear();
            q.add(QStringLiteral("insert into userights (userid, xdatabase) values (:u, :d)"));
            q.bind(QStringLiteral("u"), op.userid);
            q.bind(QStringLiteral("d"), companyDatabase);
            q.exec();

            q.clear();
            q.add(QStringLiteral("insert into login (userid, username, userlevel, usersign, SkinDir,"));
            q.add(QStringLiteral("  skinname, officeid, tel, email, pcname, emailpass, vrsyl, vrsuz)"));
            // The level is a literal 0, the lowest, whatever the form holds; a higher one is given
            // afterwards through editOperator, under the rules of editRefusal.
            q.add(QStringLiteral("values (:u, :n, 0, :s, :sd, :sn, :o, :t, :e, :pc, :ep, NULL, NULL)"));
            q.bind(QStringLiteral("u"), op.userid);
            q.bind(QStringLiteral("n"), op.username);
            q.bind(QStringLiteral("s"), sign);
            q.bind(QStringLiteral("sd"), QStringLiteral("D:\\Skins"));
            q.bind(QStringLiteral("sn"), QStringLiteral("Golden"));
            q.bind(QStringLiteral("o"), op.officeid);
            q.bind(QStringLiteral("t"), op.tel);
            q.bind(QStringLiteral("e"), op.email);
            q.bind(QStringLiteral("pc"), op.pcname);
            q.bind(QStringLiteral("ep"), mailsecrets::seal(ops, op.emailpass));
            q.exec();
            // The digest is put in by updating the `login` row, so the insert above has to come
            // first.
            passwords::store(ops, op.userid, op.password);
            // The name is the main detail here and the number comes second, whereas the other
            // operations in this file lead with the number.
            if (ctx)
                audit(ops, *ctx, QStringLiteral("اضافة مشغل"), op.username, op.userid, sign);
            return AddResult::Added;
        });
    } catch (const vdb::DbError& e) {
        // The unique keys are the last guard when another server of a
        // cluster took the number or the sign at the same moment.
        if (!vdb::isDuplicateKey(e))
            throw;
        // The failed insert does not say which key was hit, so the tables are read again, number
        // first. These reads run outside the transaction and take no lock. If neither the number
        // nor the sign is found, the duplicate came from something else and the original error
        // goes on to the caller.
        if (findOperator(ops, op.userid, false))
            return AddResult::NumberTaken;
        if (signInUse(ops, sign, false))
            return AddResult::SignTaken;
        throw;
    }
}

GrantResult grantDatabase(vdb::Connection& ops, const QString& userid, const QString& database,
                          const core::Context* ctx)
{
    try {
        return vdb::runInTransaction(ops, [&] {
            // Locks the operator's row as deleteOperator does, so the operator cannot be deleted
            // between this check and the insert, which would leave a rights row without an owner.
            if (!findOperator(ops, userid, true))
                return GrantResult::NoSuchOperator;
            vdb::Query q(ops);
            q.add(QStringLiteral("select userid from userights where userid = :u and xdatabase = :d"));
            q.bind(QStringLiteral("u"), userid);
            q.bind(QStringLiteral("d"), database);
            q.open();
            if (!q.eof())
                return GrantResult::AlreadyGranted;
            q.clear();
            q.add(QStringLiteral("insert into userights (userid, xdatabase) values (:u, :d)"));
            q.bind(QStringLiteral("u"), userid);
            q.bind(QStringLiteral("d"), database);
            q.exec();
            if (ctx)
                audit(ops, *ctx, QStringLiteral("اضافة مشغل لقاعدة بيانات"), userid, database, QString());
            return GrantResult::Granted;
        });
    } catch (const vdb::DbError& e) {
        // The key says the same as the select above would have: the rights row is there already,
        // so this is a normal result and not an error.
        if (vdb::isDuplicateKey(e))
            return GrantResult::AlreadyGranted;
        throw;
    }
}

bool setPassword(vdb::Connection& ops, const QString& userid, const QString& password)
{
    return vdb::runInTransaction(ops, [&] {
        // The update alone cannot tell a missing operator from an unchanged
        // password: both affect no row.
        if (!findOperator(ops, userid, true))
            return false;
        passwords::store(ops, userid, password);
        return true;
    });
}

namespace {

// Decided by the reserved number and not by the level: an operator of level 4 is not an
// administrator in this sense and stays bound by the rules on rows and levels.
bool administrator(const Actor& actor) { return actor.userid == ReservedAdmin; }

} // namespace

const QStringList& editableColumns()
{
    // editOperator puts these names into its statements as column names, which cannot be bound as
    // parameters. `userid` is left out because it is the key that addresses the row. A column
    // added here also needs a caption in columnCaption and an audit text in editOperator.
    static const QStringList columns{QStringLiteral("usersign"), QStringLiteral("username"),
                                     QStringLiteral("userlevel"), QStringLiteral("officeid"),
                                     QStringLiteral("empglaccno"), QStringLiteral("vrsyl"),
                                     QStringLiteral("vrsuz")};
    return columns;
}

QString refusalText(Refusal refusal)
{
    // There is no default branch: a Refusal added without a case here falls through to the empty
    // text and would be shown without words.
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::NoSuchOperator:
        return QStringLiteral("هذا المشغل غير موجود");
    case Refusal::Reserved:
        return QStringLiteral("هذا الرقم محجوز لمدير النظام");
    case Refusal::RowAboveOwn:
        return QStringLiteral("لا يمكن تعديل مشغل مستواه أعلى من مستواك");
    case Refusal::LevelOutOfRange:
        return QStringLiteral("المستوى يجب أن يكون من 0 إلى 4");
    case Refusal::LevelAboveOwn:
        return QStringLiteral("لا يمكن منح مستوى أعلى من مستواك");
    case Refusal::OwnLevel:
        return QStringLiteral("لا يمكن للمشغل تغيير مستواه");
    case Refusal::OwnIdentity:
        return QStringLiteral("لا يمكن للمشغل تغيير رمزه أو فرعه");
    case Refusal::SignTaken:
        return QStringLiteral("هذا الرمز مستخدم لمشغل آخر");
    case Refusal::TooLong:
        return QStringLiteral("النص اطول مما يتسع له الحقل");
    }
    return {};
}

// Judges from its arguments alone, so `target` must be freshly read; editOperator passes the
// locked row. The order decides which reason is shown: the row first, then the actor's own
// identity, then the level. Example for an actor of level 2: a row of level 3 is RowAboveOwn,
// raising a row of level 1 to 3 is LevelAboveOwn, and raising it to 2 is allowed. SignTaken and
// TooLong are not found here, as they need the database.
Refusal editRefusal(const Actor& actor, const Operator& target, const QString& column, const QVariant& value)
{
    if (target.userid == ReservedAdmin && !administrator(actor))
        return Refusal::Reserved;
    // Only a strictly higher level is protected; operators of the same level may edit each other's
    // rows.
    if (!administrator(actor) && target.userlevel > actor.level)
        return Refusal::RowAboveOwn;
    // The sign and the branch say who did what, and where, on every audit
    // and business row: an operator keeps his own unless he is an
    // administrator.
    const bool identity = column.compare(QLatin1String("usersign"), Qt::CaseInsensitive) == 0
                          || column.compare(QLatin1String("officeid"), Qt::CaseInsensitive) == 0;
    // An operator of level 3 is refused his own sign or branch, while one of level 4 passes.
    if (identity && target.userid == actor.userid && !administrator(actor) && actor.level < MaxLevel)
        return Refusal::OwnIdentity;
    // Past this point only the level is left to judge; the other columns are allowed once the row
    // and identity checks are passed.
    if (column.compare(QLatin1String("userlevel"), Qt::CaseInsensitive) != 0)
        return Refusal::None;
    bool number = false;
    const int level = value.toString().trimmed().toInt(&number);
    // An empty or non-numeric text counts as out of range too, so editOperator never goes on to
    // write an emptied level as NULL.
    if (!number || level < MinLevel || level > MaxLevel)
        return Refusal::LevelOutOfRange;
    // Placed after the range check: even the reserved administrator can give only levels 0 to 4,
    // but he may change his own.
    if (administrator(actor))
        return Refusal::None;
    // Writing the level he already has is let through, so saving an unchanged cell gives no
    // refusal.
    if (target.userid == actor.userid)
        return level == target.userlevel ? Refusal::None : Refusal::OwnLevel;
    if (level > actor.level)
        return Refusal::LevelAboveOwn;
    return Refusal::None;
}

QString columnCaption(const QString& column)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("userid"), QStringLiteral("رقم المشغل")},
        {QStringLiteral("usersign"), QStringLiteral("رمز المشغل")},
        {QStringLiteral("username"), QStringLiteral("اسم المشغل")},
        {QStringLiteral("userlevel"), QStringLiteral("المستوى")},
        {QStringLiteral("officeid"), QStringLiteral("الفرع")},
        {QStringLiteral("empglaccno"), QStringLiteral("رقم دليل الحسابات")},
        {QStringLiteral("vrsyl"), QStringLiteral("رمز VRS YL")},
        {QStringLiteral("vrsuz"), QStringLiteral("رمز VRS UZ")},
    };
    // An unknown column comes back under its own name, so a message always has something to call
    // the box.
    return captions.value(column.toLower(), column);
}

core::Outcome<> editOperator(vdb::Connection& ops, const Actor& actor, const QString& userid, const QString& column,
                             const QVariant& value, const core::Context& ctx)
{
    using R = core::Outcome<>;
    // From here on `name` is used and not `column`: it goes into statement text, and the
    // comparisons below are case-sensitive, so it has to be spelled as in editableColumns().
    const QString name = core::editableColumn(editableColumns(), column, "an operator");
    const auto refused = [&](Refusal refusal) {
        return R::refuse(refusal, refusalText(refusal), name, core::Severity::Error);
    };
    return vdb::runInTransaction(ops, [&]() -> R {
        // The rules are judged on the locked row, so the target's level cannot change between the
        // check and the update.
        const std::optional<Operator> target = findOperator(ops, userid, true);
        if (!target)
            return refused(Refusal::NoSuchOperator);
        const Refusal refusal = editRefusal(actor, *target, name, value);
        if (refusal != Refusal::None)
            return refused(refusal);
        QVariant stored = value;
        // Brings the value into its stored form. Blank text becomes NULL except for the name and
        // the sign, a level such as " 3 " becomes the number 3, and the branch goes on as given.
        // The remaining texts, name and sign included, are measured against their column first.
        if (name != QLatin1String("username") && name != QLatin1String("usersign")
            && value.toString().trimmed().isEmpty())
            stored = QVariant(QMetaType::fromType<QString>());  // an emptied number is no value
        else if (name == QLatin1String("userlevel"))
            stored = value.toString().trimmed().toInt();
        else if (name != QLatin1String("officeid")) {
            // A text longer than its column is refused in words, not by the
            // server's error part-way.
            if (std::optional<R> tooLong = core::textTooLong(
                    ops, {{stored.toString(), columnCaption(name), name, {QStringLiteral("login.") + name}}})) {
                // The refusal arrives with its message ready; only the reason is replaced, so that
                // callers can read it as a Refusal like the others from this function.
                tooLong->reason = static_cast<int>(Refusal::TooLong);
                return *tooLong;
            }
        }
        vdb::Query q(ops);
        if (name == QLatin1String("usersign")) {
            // Checked here as well as by the table's key: a sign is whom
            // every row names, and two operators never share one.
            q.add(QStringLiteral("select id from login where usersign = :s and userid <> :u for update"));
            q.bind(QStringLiteral("s"), stored);
            q.bind(QStringLiteral("u"), userid);
            q.open();
            // The statement leaves out the operator's own row, so saving his present sign again
            // does not count as taken.
            const bool taken = !q.eof();
            q.close();
            if (taken)
                return refused(Refusal::SignTaken);
            // The next statement has no `:s`, so the parameters are dropped along with the text.
            q.clear();
            q.clearParams();
        }
        // Read separately because Operator does not carry columns such as the branch or the
        // account. It must come before the update, which overwrites the value the audit row needs;
        // the lock taken above keeps it current.
        q.add(QStringLiteral("select `%1` from login where userid = :u").arg(name));
        q.bind(QStringLiteral("u"), userid);
        q.open();
        const QString old = q.field(0).asString();
        q.close();
        q.clear();
        q.clearParams();
        q.add(QStringLiteral("update login set `%1` = :v where userid = :u").arg(name));
        q.bind(QStringLiteral("v"), stored);
        q.bind(QStringLiteral("u"), userid);
        q.exec();
        // Both sides are compared as text, with NULL counted as empty. A level typed as " 3 " over
        // a stored 3 gives "3" on both sides and leaves no audit row; changing 2 to 3 records "2"
        // and "3".
        const QString now = stored.isNull() ? QString() : stored.toString();
        if (old != now) {
            // Keyed by the names in editableColumns(); a column without an entry would get an
            // audit row with an empty operation.
            static const QHash<QString, QString> operations{
                {QStringLiteral("userlevel"), QStringLiteral("تغيير مستوى مشغل")},
                {QStringLiteral("usersign"), QStringLiteral("تغيير رمز مشغل")},
                {QStringLiteral("username"), QStringLiteral("تغيير اسم مشغل")},
                {QStringLiteral("officeid"), QStringLiteral("تغيير فرع مشغل")},
                {QStringLiteral("empglaccno"), QStringLiteral("تغيير حساب مشغل")},
                {QStringLiteral("vrsyl"), QStringLiteral("تغيير رمز VRS YL لمشغل")},
                {QStringLiteral("vrsuz"), QStringLiteral("تغيير رمز VRS UZ لمشغل")},
            };
            audit(ops, ctx, operations.value(name), userid, old, now);
        }
        return R::done({});
    });
}

DeleteResult deleteOperator(vdb::Connection& ops, const QString& userid, const core::Context* ctx,
                            const Actor* actor)
{
    // Refused before the transaction and whoever asks, the reserved administrator himself
    // included.
    if (userid == ReservedAdmin)
        return DeleteResult::Reserved;
    return vdb::runInTransaction(ops, [&] {
        const std::optional<Operator> target = findOperator(ops, userid, true);
        if (!target)
            return DeleteResult::NoSuchOperator;
        // Without an `actor` no level is compared, so such a caller has to settle beforehand who
        // may delete. An equal level is allowed.
        if (actor && !administrator(*actor) && target->userlevel > actor->level)
            return DeleteResult::RowAboveOwn;
        vdb::Query q(ops);
        q.add(QStringLiteral("delete from userights where userid = :u"));
        q.bind(QStringLiteral("u"), userid);
        q.exec();
        q.clear();
        q.add(QStringLiteral("delete from login where userid = :u"));
        q.bind(QStringLiteral("u"), userid);
        q.exec();
        // The name and level come from the copy read before the delete, as the row itself is gone
        // by now.
        if (ctx)
            audit(ops, *ctx, QStringLiteral("حذف مشغل"), userid, target->username,
                  QString::number(target->userlevel));
        return DeleteResult::Deleted;
    });
}

void openOperatorList(vdb::Query& q, ListView view)
{
    q.clear();
    switch (view) {
    case ListView::All:
        // The outer select drops `part` and `id`, which serve only the ordering: `part` puts the
        // operators before the staff. `id` would be ambiguous in this view, because the two tables
        // number their rows separately.
        q.add(QStringLiteral("select optype, userid, usersign, username, vrsyl, vrsuz from ("));
        q.add(QStringLiteral("  select :t1 as optype, userid, usersign, username, vrsyl, vrsuz, 1 as part, id from login"));
        q.add(QStringLiteral("  union all"));
        // A union takes its column names from the first select, so the values here must keep the
        // same order as above.
        q.add(QStringLiteral("  select :t2, userid, usersign, username, vrsyl, vrsuz, 2, id from operators"));
        q.add(QStringLiteral(") l order by part, userid, id"));
        q.bind(QStringLiteral("t1"), OperatorType);
        q.bind(QStringLiteral("t2"), StaffType);
        break;
    case ListView::IssuingStaff:
        q.add(QStringLiteral("select :t as optype, userid, usersign, username, vrsyl, vrsuz, id from operators"));
        q.add(QStringLiteral("order by userid, id"));
        q.bind(QStringLiteral("t"), StaffType);
        break;
    case ListView::Operators:
        q.add(QStringLiteral("select :t as optype, userid, usersign, username, vrsyl, vrsuz, id from login"));
        q.add(QStringLiteral("where userid <> :r order by userid"));
        q.bind(QStringLiteral("t"), OperatorType);
        q.bind(QStringLiteral("r"), ReservedAdmin);
        break;
    }
    // The query is left open on its first row for the caller to read.
    q.open();
}

} // namespace operators
