/*
 * Decides which cash boxes and bank accounts an operator may use, and reads account names,
 * branches, currencies and rates. A right is answered either for one box, as a bool, or for many,
 * as a condition put into the caller's query; both read `casarights`, and both restrict nobody
 * while it is empty. The condition functions bind parameters as well as writing text, so they are
 * called while the query is still being built. The currency functions fall back on the company's
 * decimal places when the list gives none.
 */
#include "shell/core/Lookups.h"

#include "platform/db/Db.h"

#include <algorithm>

namespace core {

namespace {

// The rights' flag of a kind; empty for a kind always granted.
QString casaRightFlag(const QString& kind)
{
    // The result is written into SQL as a column name, so it must stay one of these literals;
    // `kind` itself does not enter the text.
    if (kind == QLatin1String("V"))
        return QStringLiteral("xview");
    if (kind == QLatin1String("R"))
        return QStringLiteral("xreceipt");
    if (kind == QLatin1String("P"))
        return QStringLiteral("xpaidout");
    return {};
}

bool casaRightsInUse(const Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("Select 1 from casarights limit 1"));
    q.open();
    return !q.isEmpty();
}

} // namespace

QString casaRightsUser(const Context& ctx)
{
    // Four digits is the least width, not the greatest: 7 gives "0007" and 12345 stays "12345".
    return QStringLiteral("%1").arg(ctx.operatorNo(), 4, 10, QLatin1Char('0'));
}

bool HasCasaRight(const Context& ctx, const QString& userId, const QString& casaId, const QString& kind)
{
    return CasaRightAhead(ctx, userId, casaId, kind).granted();
}

// The context is kept by reference, so it must outlive this object.
CasaRightAhead::CasaRightAhead(const Context& ctx, const QString& userId, const QString& casaId, const QString& kind)
    : ctx_(ctx), userId_(userId), casaId_(casaId), flag_(casaRightFlag(kind))
{
    if (flag_.isEmpty())
        return;
    // Whether the table restricts anyone at all: the cheapest read there is
    // while no right is given, as in most companies.
    inUse_.emplace(ctx.company());
    inUse_->setSql(QStringLiteral("Select 1 from casarights limit 1"));
    // Only this first read goes ahead; the operator's own row is read in granted(), once the table
    // proves to have rows.
    inUse_->sendAhead();
}

bool CasaRightAhead::granted()
{
    // No query was prepared, so the kind has no flag and needs no right.
    if (!inUse_)
        return true;
    inUse_->open();
    if (inUse_->isEmpty())
        return true;
    // The operator's row of the box (one at most, by the table's key).
    vdb::Query q(ctx_.company());
    q.setSql(QStringLiteral("Select %1 from casarights where userid=:x1 and casaid=:x2").arg(flag_));
    q.bind(QStringLiteral("x1"), userId_);
    q.bind(QStringLiteral("x2"), casaId_);
    q.open();
    // Once the table has a row for anyone, a missing row refuses. With a single row, for "0001" on
    // one box, "0002" is refused every box for the kinds that have a flag.
    return !q.isEmpty() && q.field(0).asInteger() != 0;
}

namespace {

// The level from which an operator sees every box whatever his rights.
constexpr int kSeesEveryCasa = 3;

} // namespace

bool MaySeeCasa(const Context& ctx, const QString& casaId)
{
    // The level is tested first, so an operator of level 3 or above costs no read.
    return ctx.operatorLevel >= kSeesEveryCasa
           || HasCasaRight(ctx, casaRightsUser(ctx), casaId.trimmed(), QStringLiteral("V"));
}

namespace {

// The groups of the cash boxes and of the bank accounts, those set.
QStringList casaGroups(const Context& ctx)
{
    QStringList groups;
    // Cash comes before bank and an unset one leaves no gap: with only the bank account set, it is
    // group 0.
    for (const QString& group : {ctx.settings.GenCashAcc.trimmed(), ctx.settings.GenBankAcc.trimmed()})
        if (!group.isEmpty())
            groups << group;
    return groups;
}

// The condition that the box in `boxColumn` is one the operator holds the
// view right on, its parameter bound.
QString viewedCasa(const Context& ctx, vdb::Query& q, const QString& boxColumn)
{
    // `boxColumn` is resolved inside the subquery, where a bare `casaid` or `userid` would mean
    // the column of `seen` and not the outer one. The caller must qualify such a name with its own
    // table.
    q.bind(QStringLiteral("seencasauser"), casaRightsUser(ctx));
    return QStringLiteral("EXISTS (SELECT 1 FROM casarights seen WHERE seen.userid = :seencasauser "
                          "AND seen.casaid = %1 AND seen.xview <> 0)")
        .arg(boxColumn);
}

} // namespace

bool MaySeeEveryCasa(const Context& ctx)
{
    return ctx.operatorLevel >= kSeesEveryCasa || !casaRightsInUse(ctx);
}

void SeenCasasOnly(const Context& ctx, vdb::Query& q, const QString& boxColumn)
{
    if (MaySeeEveryCasa(ctx))
        return;
    // The text begins with AND, so the query must already hold a WHERE condition at this point.
    q.add(QStringLiteral(" AND ") + viewedCasa(ctx, q, boxColumn));
}

bool IsCasaAccount(const Context& ctx, const QString& accNo)
{
    // A test of the beginning: group "111" takes in "1110005" and "111" itself. With no group set,
    // no account is a box.
    const QString account = accNo.trimmed();
    for (const QString& group : casaGroups(ctx))
        if (account.startsWith(group))
            return true;
    return false;
}

QString SeenCasaAccountsCondition(const Context& ctx, vdb::Query& q, const QString& accountColumn)
{
    const QStringList groups = casaGroups(ctx);
    // An empty text means no restriction; nothing has been bound on `q` then.
    if (groups.isEmpty() || MaySeeEveryCasa(ctx))
        return {};
    QStringList under;
    // With two groups and the column a.ano the text is " AND (NOT (a.ano LIKE :seencasagroup0 OR
    // a.ano LIKE :seencasagroup1) OR EXISTS (...))". A row whose account is NULL meets neither
    // side and is left out.
    for (int i = 0; i < groups.size(); ++i) {
        const QString name = QStringLiteral("seencasagroup%1").arg(i);
        under << QStringLiteral("%1 LIKE :%2").arg(accountColumn, name);
        q.bind(name, vdb::likeBeginning(groups[i]));
    }
    return QStringLiteral(" AND (NOT (%1) OR %2)").arg(under.join(QStringLiteral(" OR ")),
                                                       viewedCasa(ctx, q, accountColumn));
}

void SeenCasaAccountsOnly(const Context& ctx, vdb::Query& q, const QString& accountColumn)
{
    const QString seen = SeenCasaAccountsCondition(ctx, q, accountColumn);
    if (!seen.isEmpty())
        q.add(seen);
}

// A box without a row makes the subquery NULL, and NULL <> 0 is not true, so the box drops out
// just as HasCasaRight refuses it. The text begins with AND and needs a WHERE before it; a
// `boxColumn` named like a column of `casarights` must be qualified.
void GrantedCasasOnly(const Context& ctx, vdb::Query& q, const QString& boxColumn, const QString& userId,
                      const QString& kind)
{
    const QString flag = casaRightFlag(kind);
    // The flag is tested first: a kind without one costs no read, and an empty column name cannot
    // reach the SQL.
    if (flag.isEmpty() || !casaRightsInUse(ctx))
        return;
    // The operator's first row of a box decides, as HasCasaRight reads it.
    q.add(QStringLiteral(" AND (Select granted.%1 from casarights granted where granted.userid = :grantedcasauser "
                         "and granted.casaid = %2 limit 1) <> 0")
              .arg(flag, boxColumn));
    q.bind(QStringLiteral("grantedcasauser"), userId);
}

namespace {

// The boxes of the heads at the chart's detail level, those `userId` may
// use for `kind`; only the account `only` when it is given.
QList<CasaBox> listCasaBoxes(const Context& ctx, const QString& userId, const QString& kind, CasaHeads heads,
                             const std::optional<QString>& only)
{
    QStringList groups;
    if (heads == CasaHeads::Banks) {
        if (!ctx.settings.GenBankAcc.trimmed().isEmpty())
            groups << ctx.settings.GenBankAcc.trimmed();
    } else {
        groups = casaGroups(ctx);
    }
    // Without a head the parentheses below would stay empty, which is not valid SQL.
    if (groups.isEmpty())
        return {};
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("Select a.ano, a.aname, a.xcurr From acclist a where a.acclevel = :level and ("));
    for (int i = 0; i < groups.size(); ++i) {
        const QString name = QStringLiteral("head%1").arg(i);
        q.add((i ? QStringLiteral(" or a.ano like :") : QStringLiteral("a.ano like :")) + name);
        q.bind(name, vdb::likeBeginning(groups[i]));
    }
    // The parentheses hold the heads' ORs together, so that each condition added after them
    // applies to every head.
    q.add(QStringLiteral(")"));
    q.bind(QStringLiteral("level"), ctx.settings.GenAccLevel);
    if (only) {
        q.add(QStringLiteral(" and a.ano = :only"));
        q.bind(QStringLiteral("only"), only->trimmed());
    }
    // Must stand between the WHERE conditions and the ORDER BY, as it may add an AND.
    GrantedCasasOnly(ctx, q, QStringLiteral("a.ano"), userId, kind);
    q.add(QStringLiteral(" order by a.ano"));
    q.open();
    QList<CasaBox> boxes;
    for (; !q.eof(); q.next())
        boxes.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asString()});
    return boxes;
}

} // namespace

QList<CasaBox> CasaBoxes(const Context& ctx, const QString& userId, const QString& kind, CasaHeads heads)
{
    return listCasaBoxes(ctx, userId, kind, heads, std::nullopt);
}

std::optional<CasaBox> CasaBoxOf(const Context& ctx, const QString& account)
{
    // The empty kind has no flag, so no right is tested here: a box found is not yet a box the
    // operator may use.
    const QList<CasaBox> boxes = listCasaBoxes(ctx, casaRightsUser(ctx), QString(), CasaHeads::CashAndBank, account);
    if (boxes.isEmpty())
        return std::nullopt;
    return boxes.first();
}

money::Rate GetExchangeRate(const Context& ctx, const QString& fromCurr, const QString& toCurr)
{
    vdb::Query q(ctx.company());
    // Only the pair in this order is looked up. A rate stored from A to B does not answer B to A,
    // and a currency against itself gives zero unless the table has that pair.
    q.setSql(QStringLiteral("Select xrate from exchangecurr where Fcurr= :x1 and TCurr= :x2"));
    q.bind(QStringLiteral("x1"), fromCurr);
    q.bind(QStringLiteral("x2"), toCurr);
    q.open();
    return q.isEmpty() ? money::Rate() : money::Rate::of(q.field(QStringLiteral("xrate")));
}

QString GetAccountName(const Context& ctx, const QString& accNo)
{
    // Main accounts (three characters or fewer) are never posted to.
    return accNo.size() > 3 ? lookups::accountName(ctx.company(), accNo) : QString();
}

} // namespace core

namespace lookups {

QList<Branch> branches(vdb::Connection& operators)
{
    vdb::Query q(operators);
    q.setSql(QStringLiteral("select bid, bname from branches order by bid"));
    q.open();
    QList<Branch> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

QString accountName(vdb::Connection& company, const QString& accno)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("select aname from acclist where ano = :a"));
    q.bind(QStringLiteral("a"), accno);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

namespace {

// currencyOf reads these columns by position, so the two must change together.
const QString kCurrencyColumns = QStringLiteral("select xcurr, decimalplace, name, xcurrx from currnsz");

Currency currencyOf(const vdb::Query& q)
{
    // The last value tells a stored 0, a currency without decimals, from a column left empty.
    return {q.field(0).asString(), q.field(1).asInteger(), q.field(2).asString(), q.field(3).asString(),
            !q.field(1).isNull()};
}

} // namespace

QList<Currency> currencies(vdb::Connection& company)
{
    vdb::Query q(company);
    q.setSql(kCurrencyColumns + QStringLiteral(" order by sn"));
    q.open();
    QList<Currency> out;
    for (; !q.eof(); q.next())
        out.append(currencyOf(q));
    return out;
}

std::optional<Currency> currency(vdb::Connection& company, const QString& code)
{
    vdb::Query q(company);
    q.setSql(kCurrencyColumns + QStringLiteral(" where xcurr = :c"));
    q.bind(QStringLiteral("c"), code);
    q.open();
    if (q.eof())
        return std::nullopt;
    return currencyOf(q);
}

QStringList currencyCodes(vdb::Connection& company)
{
    QStringList codes;
    for (const Currency& c : currencies(company))
        codes << c.code;
    return codes;
}

namespace {

bool isLocal(const core::Context& ctx, const QString& code)
{
    // Only the setting is trimmed here; callers pass `code` already trimmed. An empty code counts
    // as local.
    return code.isEmpty() || code.compare(ctx.localCurrency.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

int currencyPlaces(const core::Context& ctx, const Currency& currency)
{
    if (isLocal(ctx, currency.code.trimmed()) || !currency.decimalsGiven)
        return ctx.places;
    // A stored -1 becomes 0, and a number above the maximum becomes the maximum.
    return std::clamp(currency.decimals, 0, money::kMaxPlaces);
}

int currencyPlaces(const core::Context& ctx, const QString& code)
{
    const QString c = code.trimmed();
    // Tested before the read, so local amounts cost no query.
    if (isLocal(ctx, c))
        return ctx.places;
    // A currency the list does not know keeps the company's places, as its
    // amounts always did.
    const std::optional<Currency> known = currency(ctx.company(), c);
    return known ? currencyPlaces(ctx, *known) : ctx.places;
}

} // namespace lookups
