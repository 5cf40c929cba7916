// What the modification and the void of saved receipts and payments share:
// the refusal carried out of a transaction, the settlement rules and the
// messages of a missing ledger row.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace vouchers::changes {

// A refusal found on the way, carried out of the transaction (which rolls
// back) into the operation's own Outcome.
struct Refusal {
    int why = 0;
    QString message;
    QString focus;
    core::Severity severity = core::Severity::Error;

    template <class Numbers>
    core::Outcome<Numbers> as() const
    {
        return core::Outcome<Numbers>::refuse(why, message, focus, severity);
    }
};
template <class Why>
Refusal refusal(Why why, const QString& message, const QString& focus = {},
                core::Severity severity = core::Severity::Error)
{
    return Refusal{static_cast<int>(why), message, focus, severity};
}

// A settlement number that names a settlement ("0" and empty name none).
bool settledBy(const QString& compromise);

// One statement with its values bound.
void exec(const core::Context& ctx, const QString& sql, const QList<std::pair<QString, QVariant>>& values);

// Every customer-ledger row of the customer (in `branch`, when given) with
// that settlement number becomes unsettled.
void releaseCustomerSettlement(const core::Context& ctx, const QString& agentId, const QString& compromise,
                               std::optional<int> branch);
// Every vendor-ledger row with that settlement number becomes unsettled.
void releaseVendorSettlement(const core::Context& ctx, const QString& compromise);

// The party rows of a voucher that a modification writes again: its ledger
// row (`customer`: the customer's, otherwise the vendor's) and a customer's
// row of the ledger by invoices, found by their keys. `remove`: deleted (the
// voucher keeps its number); otherwise zeroed, marked with `mark` (and the
// ledger row with status "VO"), the row by invoices' description too when
// `markMovement`.
void dropPartyRows(const core::Context& ctx, bool remove, bool customer, std::optional<qint64> ledgerSn,
                   std::optional<qint64> movementSn, const QString& mark, bool markMovement);

// The operator number as the cash-box rights keep it ("0001").
QString operatorNo(const core::Context& ctx);

// The audit rows of a modification's changed boxes: one row per value that
// differs between `was` (as loaded) and `now` (the 24 audited values of a
// voucher, in the order of the rows; the rate and the two amounts, items 11
// to 13, compare as numbers), each with `docno` as its details, the loaded
// value and the new one, and the operation serial "0". Returns the rows
// written.
int writeFieldAudit(const core::Context& ctx, const QString& docno, const QStringList& was, const QStringList& now);

QString customerMissing();  // #16077
QString vendorMissing();    // #16079
// The line feed and carriage return of two-line messages.
inline const QString kLines = QStringLiteral("\n\r");

} // namespace vouchers::changes
