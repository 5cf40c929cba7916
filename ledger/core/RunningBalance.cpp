#include "ledger/core/RunningBalance.h"

#include <algorithm>
#include <tuple>

namespace ledger {

QMap<QString, Amount> runBalances(QVector<RunningLine>& lines, const QMap<QString, Amount>& opening)
{
    // Stable, so lines with the same date, entry and key keep their order.
    std::stable_sort(lines.begin(), lines.end(), [](const RunningLine& a, const RunningLine& b) {
        return std::tie(a.date, a.entry, a.key) < std::tie(b.date, b.entry, b.key);
    });
    RunningBalance run(opening);
    for (RunningLine& l : lines)
        l.balance = run.post(l.currency, l.debit, l.credit);
    return run.balances();
}

} // namespace ledger
