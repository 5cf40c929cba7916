// Receipts without the ledger account of their paying party (`glaccno`
// NULL or empty): listed with every column of `receipt`, and one removed by
// the receipt's own void (its journal lines, ledger rows, settlement and
// cashier payments with it), its party kind told by the ledger row that
// carries its document number. Window-free: the list form
// (cash/Conflict_receipt.h) shows the rows and the outcomes.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace cash {

// One receipt of the list: its key and every column as the table holds it.
struct ConflictReceipt {
    qint64 sn = 0;
    qint64 receiptNo = 0;
    int officeId = 0;
    QString currency;       // xcurr
    QString box;            // fracc
    QStringList values;     // every column as text, in the table's order
};

struct ConflictList {
    QStringList columns;    // the columns of `receipt`, in its order
    QVector<ConflictReceipt> rows;
};

enum class ConflictRefusal { None, NoLedgerRow };

// The receipts of the boxes the operator may see (core::SeenCasasOnly).
ConflictList listConflictReceipts(const core::Context& ctx);

// Asks, then voids the receipt as its modification form voids one;
// refused, nothing written, when no customer- or vendor-ledger row carries
// its document number (or when the void refuses).
core::Outcome<> removeConflictReceipt(const core::Context& ctx, const ConflictReceipt& row);

} // namespace cash
