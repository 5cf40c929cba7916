#include "statements/core/InstallationStatement.h"

#include "statements/core/Ledgers.h"
#include "statements/core/StoredBalances.h"

#include "platform/db/Db.h"

#include <algorithm>
#include <iterator>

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

namespace {

// The carried settlement differences (code 9) of the all-lines view alone.
const Descriptor& carriedDifferences()
{
    static const Descriptor d = [] {
        Descriptor x = installationLedger();
        x.views[static_cast<int>(View::All)] = QStringLiteral("a.srvcode = 9");
        return x;
    }();
    return d;
}

bool inDateOrder(const Line& a, const Line& b) { return a.date != b.date ? a.date < b.date : a.sn < b.sn; }

} // namespace

core::Outcome<Statement> installationStatement(const core::Context& ctx, const Request& r,
                                               const QString& sourceCustomer)
{
    Request x = r;
    const bool local = amountsFor(ctx, r.currency) == Amounts::Local;
    x.amounts = local ? Amounts::Local : Amounts::Signed;
    core::Outcome<Statement> o = stored(ctx, installationLedger(), x);
    if (!o.saved())
        return o;
    Statement& s = o.numbers;
    if (local && r.view == View::All) {
        // The local view of all lines lists the carried settlement
        // differences among the others, at their stored balance, while its
        // opening, totals and closing keep leaving them out: the settled
        // lines already hold them.
        core::Outcome<Statement> carried = stored(ctx, carriedDifferences(), x);
        if (!carried.saved())
            return carried;
        QVector<Line> merged;
        merged.reserve(s.lines.size() + carried.numbers.lines.size());
        std::merge(s.lines.cbegin(), s.lines.cend(), carried.numbers.lines.cbegin(), carried.numbers.lines.cend(),
                   std::back_inserter(merged), inDateOrder);
        s.lines = std::move(merged);
    } else if (!local) {
        // A foreign statement lists its lines by the registration number of
        // their service, then by date (and key, so that the order is fixed).
        const int refno = s.texts.isEmpty() ? -1 : installationLedger().textIndex(QStringLiteral("refno"));
        std::stable_sort(s.lines.begin(), s.lines.end(), [refno](const Line& a, const Line& b) {
            const QString ra = a.texts.value(refno), rb = b.texts.value(refno);
            if (ra != rb)
                return ra < rb;
            return inDateOrder(a, b);
        });
    }
    if (!sourceCustomer.trimmed().isEmpty())
        keepLinesWithText(s, QStringLiteral("oldagentid"), sourceCustomer);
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
    const QString code = currency.trimmed().toUpper();
    if (run == ledger::RepairRun::Incremental)
        return repairStoredBalances(ctx, installationLedger(), party, repairView(view), code, run);
    // A full repair starts every line of its scope from nothing: the lines
    // it does not count (carried settlement differences, refunds awaiting
    // approval) keep no balance of an earlier run, which the statement
    // would show beside the fresh ones. One transaction, the repair's too.
    return vdb::runInTransaction(ctx.company(), [&] {
        ledger::clearUncountedBalances(ctx, party, code);
        return repairStoredBalances(ctx, installationLedger(), party, repairView(view), code, run);
    });
}

} // namespace statements
