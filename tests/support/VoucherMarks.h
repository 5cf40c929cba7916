// What later operations put on a saved voucher's rows, for the tests that
// check that a modification keeps it: the box's journal line reconciled and
// tagged and, for a settled voucher, the party's ledger row and the row by
// invoices settled (a settled row keeps its amount: only the texts of such a
// voucher may change); and what a modification under the voucher's number
// keeps of each row (its key, its serial and those marks).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vtest {

using Statement = std::function<void(const QString&)>;
using Reader = std::function<QStringList(const QString&)>;

inline void markVoucherRows(const Statement& exec, const QString& box, bool settled)
{
    exec(QStringLiteral("UPDATE details SET reconcil = 1, tag1x = 3 WHERE AccNo = '%1'").arg(box));
    if (settled) {
        exec(QStringLiteral("UPDATE invmovement SET compromise = 4, applyx = 1"));
        exec(QStringLiteral("UPDATE agentmove SET compromise = '7', applyx = 1"));
        exec(QStringLiteral("UPDATE vendorstatment SET compromise = '7', applied = 1"));
    }
}

// `voucher`: the statement that reads the voucher row's key, serial and
// time of entry.
inline QStringList voucherKeysAndMarks(const Reader& rows, const QString& voucher)
{
    return rows(voucher) + rows(QStringLiteral("SELECT sn, seqsn, reconcil, tag1x FROM details ORDER BY sn")) +
           rows(QStringLiteral("SELECT sn, seqsn, compromise, applyx FROM agentmove ORDER BY sn")) +
           rows(QStringLiteral("SELECT sn, seqsn, compromise, applied FROM vendorstatment ORDER BY sn")) +
           rows(QStringLiteral("SELECT sn, seqsn, compromise, applyx FROM invmovement ORDER BY sn"));
}

} // namespace vtest
