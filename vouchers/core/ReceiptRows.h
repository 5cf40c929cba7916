// The rows of one receipt voucher as every writer of receipts writes them:
// the new voucher's save and the modification of a saved one build the same
// journal lines, party rows, ledger-by-invoices row and `receipt` row from
// the same boxes, so a modified voucher looks exactly like a voucher saved
// with its new values.
#pragma once

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "shell/core/VoucherRows.h"
#include "vouchers/core/ReceiptSave.h"

#include <QDate>
#include <QString>

namespace vouchers::receiptrows {

// What the rows are written from.
struct Plan {
    const NewReceipt& n;
    CurrencyCase values{};
    QDate date{};            // the date the voucher keeps
    int chqflg = 0;          // a cheque held until the bank confirms it
    QString documentNo{};    // receipt.docno; empty: the word of the party kind
    QString userSign{};      // receipt.usersign; empty: the operator's (a modification keeps the writer's)
    QString servcode{};      // receipt.servcode; empty: the party kind's code
};

// The two journal lines (cash box debited, party credited) and the party's
// ledger row, added to the voucher's posting.
void addPosting(const core::Context& ctx, ledger::Posting& posting, const Plan& p, const SavedReceipt& s);
// The `receipt` row's values under the entry `entry`.
core::ReceiptRow receiptRowOf(const Plan& p, const SavedReceipt& s, const QVariant& entry);
// The same row as an insert not yet sent, under the entry `entry` (a number,
// or the vdb::Variable of the statement that draws it).
vdb::Insert receiptInsert(const core::Context& ctx, const Plan& p, const SavedReceipt& s, const QVariant& entry);
// A customer's row in the ledger by invoices, as its values, written or as
// an insert.
ledger::MovementRow movementRow(const core::Context& ctx, const Plan& p, const SavedReceipt& s);
void writeMovement(const core::Context& ctx, const Plan& p, const SavedReceipt& s);
// serialDrawn: under the serial the statement that writes it draws
// (ledger::kDrawnSerial).
vdb::Insert movementInsert(const core::Context& ctx, const Plan& p, const SavedReceipt& s, bool serialDrawn = false);
// The same row rewritten in place over the row whose key is `sn` (its
// settlement marks stay); serialDrawn: its serial is put on it by the
// statement that draws it.
void rewriteMovement(const core::Context& ctx, qint64 sn, const Plan& p, const SavedReceipt& s,
                     bool serialDrawn = false);
// The customer's or vendor's journal values of the voucher; none when both
// currencies are foreign and no rate from the box currency to the local one
// is known.
std::optional<CurrencyCase> valuesOf(const core::Context& ctx, const NewReceipt& n);

} // namespace vouchers::receiptrows
