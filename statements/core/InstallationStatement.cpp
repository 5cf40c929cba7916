#include "statements/core/InstallationStatement.h"

#include "statements/core/Ledgers.h"
#include "statements/core/StoredBalances.h"

#include <algorithm>

namespace statements {

namespace {

Descriptor makeInstallationLedger()
{
    Descriptor d = customerLedger();
    d.texts.append({QStringLiteral("refno"), QStringLiteral("e.refno")});
    return d;
}

} // namespace

const Descriptor& installationLedger()
{
    static const Descriptor d = makeInstallationLedger();
    return d;
}

core::Outcome<Statement> installationStatement(const core::Context& ctx, const Request& r,
                                               const QString& sourceCustomer)
{
    Request x = r;
    x.amounts = amountsFor(ctx, r.currency) == Amounts::Local ? Amounts::Local : Amounts::Signed;
    core::Outcome<Statement> o = stored(ctx, installationLedger(), x);
    if (o.saved() && !sourceCustomer.trimmed().isEmpty())
        keepLinesWithText(o.numbers, QStringLiteral("oldagentid"), sourceCustomer);
    return o;
}

void keepLinesWithText(Statement& s, const QString& column, const QString& value)
{
    int index = -1;
    for (int i = 0; i < s.texts.size(); ++i)
        if (s.texts[i].name.compare(column, Qt::CaseInsensitive) == 0)
            index = i;
    const QString wanted = value.trimmed();
    s.lines.erase(std::remove_if(s.lines.begin(), s.lines.end(),
                                 [&](const Line& l) { return index < 0 || l.texts.value(index).trimmed() != wanted; }),
                  s.lines.end());
}

View repairView(View shown) { return shown == View::Unsettled ? View::Unsettled : View::All; }

int repairInstallationBalances(const core::Context& ctx, const QString& customer, const QString& currency,
                               View view, ledger::RepairRun run)
{
    bool ok = false;
    const qint64 party = customer.trimmed().toLongLong(&ok);
    if (!ok || party == 0)
        return 0;
    return repairStoredBalances(ctx, installationLedger(), party, repairView(view), currency.trimmed().toUpper(), run);
}

} // namespace statements
