#include "ledger/core/RunningBalance.h"

#include <algorithm>
#include <tuple>

namespace ledger {

QMap<QString, Amount> runBalances(QVector<RunningLine>& lines, const QMap<QString, Amount>& opening)
{
    const auto before = [](const RunningLine& a, const RunningLine& b) {
        return std::tie(a.date, a.entry, a.key) < std::tie(b.date, b.entry, b.key);
    };
    // Stable, so lines with the same date, entry and key keep their order.
    // Most callers read their lines in this order already: one look along
    // them spares the sort's copies of every line.
    if (!std::is_sorted(lines.begin(), lines.end(), before))
        std::stable_sort(lines.begin(), lines.end(), before);
    RunningBalance run(opening);
    for (RunningLine& l : lines)
        l.balance = run.post(l.currency, l.debit, l.credit);
    return run.balances();
}

} // namespace ledger
