#include "services/core/RegistrationLists.h"

#include "refdata/core/Lookups.h"

#include "shell/core/Numbers.h"

#include <stdexcept>

namespace registration {

namespace {

// The installation whose operators all type the sale rate.
constexpr int kRateTypingInstallation = 82;

} // namespace

QList<ListItem> paymentTypes(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("select payid, payname from paytypes where status <> :x1 order by payid"));
    q.bind(QStringLiteral("x1"), 0);
    q.open();
    QList<ListItem> items;
    for (; !q.eof(); q.next())
        items.append({q.field(QStringLiteral("payid")).asString(), q.field(QStringLiteral("payname")).asString()});
    return items;
}

QStringList currencies(const core::Context& ctx)
{
    return lookups::currencyCodes(ctx.company());
}

QList<ListItem> services(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // servcode breaks ties, so that the air ticket stays first when two
    // services share a list position.
    q.setSql(QStringLiteral("select servcode, servname from services where catag = :x1 order by sn, servcode"));
    q.bind(QStringLiteral("x1"), 1);
    q.open();
    QList<ListItem> items;
    for (; !q.eof(); q.next())
        items.append({q.field(QStringLiteral("servcode")).asString(), q.field(QStringLiteral("servname")).asString()});
    return items;
}

QStringList issuingSigns(vdb::Connection& operators, const QString& staffDatabase)
{
    const QString db = staffDatabase.trimmed();
    if (!db.isEmpty() && !vdb::isSafeName(db))
        throw std::invalid_argument("not a database name: " + staffDatabase.toStdString());
    vdb::Query q(operators);
    q.setSql(QStringLiteral("select usersign from %1alloperators order by usersign")
                 .arg(db.isEmpty() ? QString() : QLatin1Char('`') + db + QStringLiteral("`.")));
    q.open();
    QStringList signs;
    for (; !q.eof(); q.next())
        signs.append(q.field(QStringLiteral("usersign")).asString());
    return signs;
}

QString proposedTrNumber(const core::Context& ctx)
{
    return core::sixDigits(core::nextNumber(ctx, core::NumberSequence::TR));
}

bool saleRateEditable(bool canModifyRate, int compId)
{
    return canModifyRate || compId == kRateTypingInstallation;
}

QStringList issueTypes()
{
    return {QStringLiteral("International"), QStringLiteral("Domestic")};
}

QStringList statuses()
{
    return {QStringLiteral("NW"), QStringLiteral("VO"), QStringLiteral("EX"), QStringLiteral("RF"), QStringLiteral("MD")};
}

QStringList ageGroups()
{
    return {QStringLiteral("ADT"), QStringLiteral("CHD"), QStringLiteral("INF")};
}

QStringList ticketMedia()
{
    return {QStringLiteral("الكترونية"), QStringLiteral("ورقية")};
}

QStringList bookingClasses()
{
    return {QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("J"), QStringLiteral("A"), QStringLiteral("D"),
            QStringLiteral("Z"), QStringLiteral("Y"), QStringLiteral("B")};
}

OpeningLists openingLists(const core::Context& ctx, vdb::Connection& operators, const QString& staffDatabase,
                          bool canModifyRate)
{
    OpeningLists lists;
    lists.trNumber = proposedTrNumber(ctx);
    lists.paymentTypes = paymentTypes(ctx);
    lists.currencies = currencies(ctx);
    lists.services = services(ctx);
    lists.issuingSigns = issuingSigns(operators, staffDatabase);
    lists.saleRateEditable = saleRateEditable(canModifyRate, ctx.compId);
    return lists;
}

} // namespace registration
