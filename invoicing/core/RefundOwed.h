// What a refund's customer-ledger row owes the customer, in the local
// currency and in the refund's own. The approval takes its fee off the
// row's credit in both currencies at once; a move to another customer
// keeps its commission beside the credit (`extracomm`, negative, in the
// local currency like `credit`), so in the refund's own currency the
// commission counts at the row's rate to the local one. The refunds
// account, the cashier file, the refund move and the paid returns invoice
// all read a refund's figure through here, so that the cashier item (kept
// in the refund's own currency), the line chosen for payment and the
// payment's own ledger row are one figure in one currency.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QString>

namespace vdb {
class Query;
}

namespace invoicing {

struct RefundOwed {
    QString currency;    // the row's currency; the local one for a row without one
    money::Rate rate;    // to the local currency; one for a local row
    money::Amount local; // credit + extracomm
    money::Amount own;   // the same in `currency`, at its places
};

// A row of `currency` at `rate` holding `credit` (local), `xcredit` (its
// own currency) and the move's commission `extracomm` (local).
RefundOwed refundOwed(const core::Context& ctx, const QString& currency, const money::Rate& rate,
                      const money::Amount& credit, const money::Amount& xcredit, const money::Amount& extracomm);

// The customer-ledger columns refundOwedOf reads, in its order, each
// prefixed by `alias` ("a." or empty).
QString refundOwedColumns(const QString& alias = {});
// The row's figures from the query's columns `first` to `first` + 4.
RefundOwed refundOwedOf(const core::Context& ctx, const vdb::Query& q, int first);

} // namespace invoicing
