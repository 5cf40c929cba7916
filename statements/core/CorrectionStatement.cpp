#include "statements/core/CorrectionStatement.h"

#include "invoicing/core/PaidRefund.h"
#include "platform/db/Db.h"
#include "shell/core/RowWriters.h"
#include "statements/core/Ledgers.h"
#include "statements/core/StoredBalances.h"

namespace statements {

namespace {

// The service code whose debit the settled view shows negated.
constexpr int kNegatedDebitCode = 7;

// The customer ledger as the correction lists it: its settled view takes
// the carried settlement differences (code 9) as well.
const Descriptor& correctionLedger()
{
    static const Descriptor d = [] {
        Descriptor c = customerLedger();
        c.views[size_t(View::Settled)] = QStringLiteral("(a.applyx = 1 or a.srvcode = 9)");
        return c;
    }();
    return d;
}

} // namespace

core::Outcome<Statement> correctionStatement(const core::Context& ctx, const Request& r)
{
    if (r.view != View::Settled)
        return stored(ctx, customerLedger(), r);
    auto o = stored(ctx, correctionLedger(), r);
    if (!o.saved())
        return o;
    // The opening of the settled lines alone: the same request over the
    // days before the period, which holds no line.
    Request before = r;
    before.to = r.from.addDays(-1);
    const auto settled = stored(ctx, customerLedger(), before);
    const money::Amount shift = settled.numbers.opening - o.numbers.opening;
    o.numbers.opening = settled.numbers.opening;
    if (r.amounts == Amounts::Signed)
        for (Line& l : o.numbers.lines)
            l.balance += shift;
    // A settled line of service code 7 shows its debit negated, and what
    // sums the shown lines sums it so; the totals count the stored debit.
    if (r.amounts == Amounts::Local)
        for (Line& l : o.numbers.lines)
            if (l.service == kNegatedDebitCode)
                l.debit = -l.debit;
    return o;
}

core::Outcome<int> correctStoredBalances(const core::Context& ctx, const QString& customer, const QString& currency,
                                         View view, ledger::RepairRun run)
{
    using R = core::Outcome<int>;
    const QString code = currency.trimmed().toUpper();
    if (code.isEmpty())
        return R::refuse(QString::fromUtf8(kNoCurrency), QStringLiteral("CheckBox3"), core::Severity::Error);
    bool ok = false;
    const qint64 party = customer.trimmed().toLongLong(&ok);
    if (!ok || party == 0)
        return R::refuse(QString());
    const View counted = view == View::Unsettled ? View::Unsettled : View::All;
    const ledger::BalanceSelection s = storedSelection(ctx, customerLedger(), party, code, counted);
    return R::done(ledger::repairStoredBalances(ctx, s, run).written);
}

QString paidRefundRefusal(const Line& l)
{
    if (l.settled)
        return QStringLiteral("لا يمكن اختيار خدمة سبق تسويتها");
    if (!l.debit.isZero())
        return QStringLiteral("لا يمكن اختيار خدمة قيمتها المدينة لا تساوي صفر");
    if (l.credit.isZero())
        return QStringLiteral("لا يمكن اختيار خدمة قيمتها صفر");
    return QString();
}

money::Amount handToPaidRefund(const core::Context& ctx, const Statement& s, const QList<int>& indexes,
                               qint64 customer, const QString& name)
{
    const QString table = invoicing::refundTable(ctx);
    money::Amount sum;
    vdb::runInTransaction(ctx.company(), [&] {
        ctx.company().execute(QStringLiteral("DELETE FROM `%1`").arg(table));
        sum = money::Amount();
        for (int i : indexes) {
            const Line& l = s.lines[i];
            sum += l.credit;
            const QString doc = s.text(i, QStringLiteral("docnox"));
            const QString pax = s.text(i, QStringLiteral("paxname"));
            core::AddTempurProforma(ctx, l.date.startOfDay(), l.service, 0, int(customer), name, doc, l.credit,
                                    ctx.userSign, pax, pax, doc, 0, s.text(i, QStringLiteral("xcurr")), l.rate,
                                    l.credit, int(l.sn), s.text(i, QStringLiteral("airlineid")),
                                    s.text(i, QStringLiteral("usn")));
        }
    });
    return sum;
}

} // namespace statements
