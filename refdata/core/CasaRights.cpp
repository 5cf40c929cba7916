#include "refdata/core/CasaRights.h"

#include <stdexcept>

namespace casarights {

namespace {

bool hasRow(vdb::Connection& company, const QString& userid, const QString& casaid)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("select userid from casarights where userid = :x1 and casaid = :x2 for update"));
    q.bind(QStringLiteral("x1"), userid);
    q.bind(QStringLiteral("x2"), casaid);
    q.open();
    return !q.isEmpty();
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

void insert(vdb::Connection& company, const QString& userid, const QString& casaid, const Flags& flags)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("insert into casarights (userid, casaid, xview, xreceipt, xpaidout)"
                            " values (:x1, :x2, :x3, :x4, :x5)"));
    bindRight(q, userid, casaid, flags);
    q.exec();
}

} // namespace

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

GrantResult grant(vdb::Connection& company, const QString& userid, const QString& casaid, const Flags& flags)
{
    if (!flags.any())
        throw std::invalid_argument("a cash-box right needs at least one flag");
    if (userid.trimmed().isEmpty() || casaid.trimmed().isEmpty())
        throw std::invalid_argument("a cash-box right needs an operator and an account");
    return vdb::runInTransaction(company, [&] {
        if (!hasRow(company, userid, casaid)) {
            insert(company, userid, casaid, flags);
            return GrantResult::Inserted;
        }
        vdb::Query q(company);
        q.setSql(QStringLiteral("update casarights set xview = :x3, xreceipt = :x4, xpaidout = :x5"
                                " where userid = :x1 and casaid = :x2"));
        bindRight(q, userid, casaid, flags);
        q.exec();
        return GrantResult::Updated;
    });
}

int grantMissing(vdb::Connection& company, const QString& userid, const QList<Account>& accounts, const Flags& flags)
{
    if (!flags.any())
        throw std::invalid_argument("a cash-box right needs at least one flag");
    if (userid.trimmed().isEmpty())
        throw std::invalid_argument("a cash-box right needs an operator");
    return vdb::runInTransaction(company, [&] {
        int added = 0;
        for (const Account& a : accounts) {
            if (hasRow(company, userid, a.ano))
                continue;
            insert(company, userid, a.ano, flags);
            ++added;
        }
        return added;
    });
}

bool remove(vdb::Connection& company, const QString& userid, const QString& casaid)
{
    vdb::Query q(company);
    q.setSql(QStringLiteral("delete from casarights where userid = :x1 and casaid = :x2"));
    q.bind(QStringLiteral("x1"), userid);
    q.bind(QStringLiteral("x2"), casaid);
    return q.exec() > 0;
}

} // namespace casarights
