#include "refdata/core/CasaRights.h"

#include "shell/core/Audit.h"
#include "shell/core/Lookups.h"

#include <QStringList>

#include <optional>
#include <stdexcept>

namespace casarights {

namespace {

const QString kReserved = QStringLiteral("0000");

const QString kGranted = QStringLiteral("منح صلاحية خزينة");
const QString kChanged = QStringLiteral("تعديل صلاحية خزينة");
const QString kRemoved = QStringLiteral("حذف صلاحية خزينة");

const QString kOpensEverything = QStringLiteral("بحذفها تصبح كل الخزائن والمصارف متاحة لكل المشغلين");
const QString kClosesEverything =
    QStringLiteral("بإضافتها تصبح كل الخزائن والمصارف مغلقة أمام كل مشغل ليست له صلاحية عليها");

QString refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::NoSuchOperator:
        return QStringLiteral("هذا المشغل غير موجود");
    case Refusal::OwnRows:
        return QStringLiteral("لا يمكن للمشغل تعديل صلاحيات الخزائن الخاصة به");
    case Refusal::RowAboveOwn:
        return QStringLiteral("لا يمكن تعديل صلاحيات خزائن مشغل مستواه أعلى من مستواك");
    case Refusal::NotHeld:
        return QStringLiteral("لا يمكن منح صلاحية على خزينة لا تملكها: ");
    case Refusal::LastRow:
        return QStringLiteral("لا يمكن حذف آخر صلاحية في جدول صلاحيات الخزائن: ") + kOpensEverything;
    case Refusal::FirstRow:
        return QStringLiteral("لا يمكن إضافة أول صلاحية في جدول صلاحيات الخزائن: ") + kClosesEverything;
    }
    return {};
}

template <class Numbers>
core::Outcome<Numbers> refused(Refusal refusal, const QString& box, const QString& more = {})
{
    return core::Outcome<Numbers>::refuse(refusal, refusalText(refusal) + more, box, core::Severity::Error);
}

bool reserved(const core::Context& ctx) { return ctx.operatorId == kReserved; }

std::optional<Flags> rowFlags(vdb::Connection& company, const QString& userid, const QString& casaid)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("select xview, xreceipt, xpaidout from casarights where userid = :x1 and casaid = :x2"
                            " for update"));
    q.bind(QStringLiteral("x1"), userid);
    q.bind(QStringLiteral("x2"), casaid);
    q.open();
    if (q.eof())
        return std::nullopt;
    return Flags{q.field(0).asInteger() != 0, q.field(1).asInteger() != 0, q.field(2).asInteger() != 0};
}

// The operator and account as x1 and x2, the flags as x3 to x5.
void bindRight(vdb::Query& q, const QString& userid, const QString& casaid, const Flags& flags)
{
    q.bind(QStringLiteral("x1"), userid);
    q.bind(QStringLiteral("x2"), casaid);
    q.bind(QStringLiteral("x3"), flags.view ? 1 : 0);
    q.bind(QStringLiteral("x4"), flags.receipt ? 1 : 0);
    q.bind(QStringLiteral("x5"), flags.paidout ? 1 : 0);
}

void insert(const core::Context& ctx, const QString& userid, const QString& casaid, const Flags& flags)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("insert into casarights (userid, casaid, xview, xreceipt, xpaidout)"
                            " values (:x1, :x2, :x3, :x4, :x5)"));
    bindRight(q, userid, casaid, flags);
    q.exec();
    core::WriteTrace(ctx, kGranted, userid + u' ' + casaid, flagsText(flags));
}

// The operators' `login` as the company connection reaches it: the
// operators database by its name when it is another one.
QString loginTable(const core::Context& ctx)
{
    const QString ops = ctx.operatorsConnection ? ctx.operatorsConnection->database : QString();
    if (!ops.isEmpty() && ops != ctx.company().database && vdb::isSafeName(ops))
        return QStringLiteral("`%1`.login").arg(ops);
    return QStringLiteral("login");
}

// Whether the operator of the context may change the rows of `userid`. The
// target's level is read under a shared lock, so that it is not raised
// between this check and the write.
Refusal actorRefusal(const core::Context& ctx, const QString& userid)
{
    if (reserved(ctx))
        return Refusal::None;
    if (userid == ctx.operatorId || userid == core::casaRightsUser(ctx))
        return Refusal::OwnRows;
    if (userid == kReserved)
        return Refusal::RowAboveOwn;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("select userlevel from %1 where userid = :u lock in share mode").arg(loginTable(ctx)));
    q.bind(QStringLiteral("u"), userid);
    q.open();
    if (q.eof())
        return Refusal::NoSuchOperator;
    return q.field(0).asInteger() > ctx.operatorLevel ? Refusal::RowAboveOwn : Refusal::None;
}

// Whether the operator of the context may himself use the account with
// every flag of `flags`.
bool holds(const core::Context& ctx, const QString& casaid, const Flags& flags)
{
    const QString self = core::casaRightsUser(ctx);
    return (!flags.view || core::HasCasaRight(ctx, self, casaid, QStringLiteral("V"))) &&
           (!flags.receipt || core::HasCasaRight(ctx, self, casaid, QStringLiteral("R"))) &&
           (!flags.paidout || core::HasCasaRight(ctx, self, casaid, QStringLiteral("P")));
}

void checkArguments(const QString& userid, const Flags& flags)
{
    if (!flags.any())
        throw std::invalid_argument("a cash-box right needs at least one flag");
    if (userid.trimmed().isEmpty())
        throw std::invalid_argument("a cash-box right needs an operator");
}

// Whether the table has no row yet, so that a row added now is its first.
// A row found is held under a shared lock until the grant commits, so that
// the table's last row is not removed under the grant, which would make
// the granted row the first after all.
bool tableEmpty(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("select userid from casarights limit 1 lock in share mode"));
    q.open();
    return q.eof();
}

// Why a grant that adds a row is stopped before it writes: the table's
// first row restricts every operator at once. Nobody but the reserved
// administrator adds it, and he only when `firstAllowed` (he was asked).
enum class FirstRow { Go, Refused, Ask };
FirstRow firstRow(const core::Context& ctx, bool firstAllowed)
{
    if (firstAllowed || !tableEmpty(ctx))
        return FirstRow::Go;
    return reserved(ctx) ? FirstRow::Ask : FirstRow::Refused;
}

const QString kFirstRowQuestion = QStringLiteral("هذه أول صلاحية في جدول صلاحيات الخزائن: ") + kClosesEverything +
                                  QStringLiteral(". هل ترغب في إضافتها");

enum class Removal { Removed, None, LastRow };

// Removes the row unless it is the table's last and `lastAllowed` is not
// given. Every row is locked first, so that two removals cannot both take
// the second-last row for one that leaves another.
Removal removeRow(const core::Context& ctx, const QString& userid, const QString& casaid, bool lastAllowed)
{
    vdb::Connection& company = ctx.company();
    vdb::Query q(company);
    q.setSql(QStringLiteral("select count(*) from casarights for update"));
    q.open();
    const int rows = q.field(0).asInteger();
    q.close();
    const std::optional<Flags> before = rowFlags(company, userid, casaid);
    if (!before)
        return Removal::None;
    if (rows <= 1 && !lastAllowed)
        return Removal::LastRow;
    vdb::Query d(company);
    d.setSql(QStringLiteral("delete from casarights where userid = :x1 and casaid = :x2"));
    d.bind(QStringLiteral("x1"), userid);
    d.bind(QStringLiteral("x2"), casaid);
    d.exec();
    core::WriteTrace(ctx, kRemoved, userid + u' ' + casaid, QString(), flagsText(*before));
    return Removal::Removed;
}

// Runs a grant; when it would add the table's first row for the reserved
// administrator, he is asked first (the grant's transaction has ended by
// then) and, on Yes, the grant runs again with the first row allowed.
template <class Numbers, class Attempt>
core::Outcome<Numbers> askedFirst(const Attempt& attempt)
{
    using Result = core::Outcome<Numbers>;
    const Result first = attempt(false);
    if (!first.asking())
        return first;
    return Result::ask(first.message, [attempt](bool yes) {
        if (!yes)
            return Result::refuse(QString());
        return attempt(true);
    });
}

} // namespace

QString flagsText(const Flags& flags)
{
    QStringList parts;
    if (flags.receipt)
        parts << QStringLiteral("قبض");
    if (flags.paidout)
        parts << QStringLiteral("صرف");
    if (flags.view)
        parts << QStringLiteral("عرض");
    return parts.join(u'+');
}

QList<Account> grantableAccounts(vdb::Connection& company, int accLevel, const QString& cashPrefix,
                                 const QString& bankPrefix)
{
    QList<Account> accounts;
    const QString cash = cashPrefix.trimmed();
    const QString bank = bankPrefix.trimmed();
    if (cash.isEmpty() && bank.isEmpty())
        return accounts;
    vdb::Query q(company);
    q.add(QStringLiteral("select ano, aname from acclist where acclevel = :lv and (ano like :c or ano like :b)"));
    q.add(QStringLiteral("order by ano"));
    q.bind(QStringLiteral("lv"), accLevel);
    // A prefix that is not set matches nothing (an empty LIKE pattern only
    // matches an empty number).
    q.bind(QStringLiteral("c"), cash.isEmpty() ? QString() : vdb::likeBeginning(cash));
    q.bind(QStringLiteral("b"), bank.isEmpty() ? QString() : vdb::likeBeginning(bank));
    q.open();
    for (; !q.eof(); q.next())
        accounts.append({q.field(QStringLiteral("ano")).asString(), q.field(QStringLiteral("aname")).asString()});
    return accounts;
}

core::Outcome<GrantResult> grant(const core::Context& ctx, const QString& userid, const QString& casaid,
                                 const Flags& flags)
{
    checkArguments(userid, flags);
    if (casaid.trimmed().isEmpty())
        throw std::invalid_argument("a cash-box right needs an account");
    using Result = core::Outcome<GrantResult>;
    const auto attempt = [ctx, userid, casaid, flags](bool firstAllowed) {
        return vdb::runInTransaction(ctx.company(), [&]() -> Result {
            if (const Refusal r = actorRefusal(ctx, userid); r != Refusal::None)
                return refused<GrantResult>(r, QStringLiteral("cbb1"));
            const std::optional<Flags> before = rowFlags(ctx.company(), userid, casaid);
            // Taking a flag away gives nothing: only the flags added must be
            // the actor's own.
            const Flags added{flags.view && !(before && before->view),
                              flags.receipt && !(before && before->receipt),
                              flags.paidout && !(before && before->paidout)};
            if (!reserved(ctx) && !holds(ctx, casaid, added))
                return refused<GrantResult>(Refusal::NotHeld, QStringLiteral("cbb4"), casaid);
            if (!before) {
                switch (firstRow(ctx, firstAllowed)) {
                case FirstRow::Refused: return refused<GrantResult>(Refusal::FirstRow, QString());
                case FirstRow::Ask: return Result::ask(kFirstRowQuestion, {});
                case FirstRow::Go: break;
                }
                insert(ctx, userid, casaid, flags);
                return Result::done(GrantResult::Inserted);
            }
            vdb::Query q(ctx.company());
            q.setSql(QStringLiteral("update casarights set xview = :x3, xreceipt = :x4, xpaidout = :x5"
                                    " where userid = :x1 and casaid = :x2"));
            bindRight(q, userid, casaid, flags);
            q.exec();
            core::WriteTrace(ctx, kChanged, userid + u' ' + casaid, flagsText(flags), flagsText(*before));
            return Result::done(GrantResult::Updated);
        });
    };
    return askedFirst<GrantResult>(attempt);
}

core::Outcome<int> grantMissing(const core::Context& ctx, const QString& userid, const QList<Account>& accounts,
                                const Flags& flags)
{
    checkArguments(userid, flags);
    using Result = core::Outcome<int>;
    const auto attempt = [ctx, userid, accounts, flags](bool firstAllowed) {
        return vdb::runInTransaction(ctx.company(), [&]() -> Result {
            if (const Refusal r = actorRefusal(ctx, userid); r != Refusal::None)
                return refused<int>(r, QStringLiteral("cbb1"));
            QList<Account> missing;
            QStringList notHeld;
            for (const Account& a : accounts) {
                if (rowFlags(ctx.company(), userid, a.ano))
                    continue;
                missing << a;
                if (!reserved(ctx) && !holds(ctx, a.ano, flags))
                    notHeld << a.ano;
            }
            if (!notHeld.isEmpty())
                return refused<int>(Refusal::NotHeld, QStringLiteral("cbb4"), notHeld.join(QStringLiteral("، ")));
            if (!missing.isEmpty()) {
                switch (firstRow(ctx, firstAllowed)) {
                case FirstRow::Refused: return refused<int>(Refusal::FirstRow, QString());
                case FirstRow::Ask: return Result::ask(kFirstRowQuestion, {});
                case FirstRow::Go: break;
                }
            }
            for (const Account& a : missing)
                insert(ctx, userid, a.ano, flags);
            return Result::done(int(missing.size()));
        });
    };
    return askedFirst<int>(attempt);
}

core::Outcome<> remove(const core::Context& ctx, const QString& userid, const QString& casaid)
{
    using Result = core::Outcome<>;
    const auto attempt = [ctx, userid, casaid](bool lastAllowed) {
        return vdb::runInTransaction(ctx.company(), [&]() -> std::pair<Refusal, Removal> {
            if (const Refusal r = actorRefusal(ctx, userid); r != Refusal::None)
                return {r, Removal::None};
            return {Refusal::None, removeRow(ctx, userid, casaid, lastAllowed)};
        });
    };
    const auto [refusal, removal] = attempt(false);
    if (refusal != Refusal::None)
        return refused<core::NoNumbers>(refusal, QStringLiteral("cbb1"));
    if (removal != Removal::LastRow)
        return Result::done({});
    if (!reserved(ctx))
        return refused<core::NoNumbers>(Refusal::LastRow, QString());
    // The reserved administrator may lift the restriction for everybody,
    // once he has been told that this is what the removal does.
    return Result::ask(QStringLiteral("هذه آخر صلاحية في جدول صلاحيات الخزائن: ") + kOpensEverything +
                           QStringLiteral(". هل ترغب في حذفها"),
                       [attempt](bool yes) {
                           if (!yes)
                               return Result::refuse(QString());
                           attempt(true);
                           return Result::done({});
                       });
}

} // namespace casarights
