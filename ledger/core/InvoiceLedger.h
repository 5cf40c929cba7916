// The customer's ledger by invoices (`invmovement`): one row per invoice,
// credit note or voucher that charges or pays a customer. Invoices and
// vouchers both write it, so its writer sits below both of them.
#pragma once

#include "platform/db/Db.h"

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>

namespace ledger {

// optype: what kind of posting a row is. A debit note has always been
// written under the vouchers' kind; its serial tells it from them.
enum class MovementKind { Invoice = 1, Voucher = 2, DebitNote = 2, CreditNote = 14 };

struct MovementRow {
    QString agencyId;          // customer number
    QString accno;             // the customer's account (GenAccno); empty for the invoice builder
    QDate xdate;
    QString docno;             // the invoice as six digits, or the voucher's document number
    money::Amount debit, credit;
    QString remarks;
    QString paxname;
    QString description;
    QString opid;              // the operator sign or number, as the writer keeps it
    MovementKind kind = MovementKind::Invoice;
    QString xcurr;
    money::Rate xrate;
    money::Amount amount;      // in xcurr, signed as given
    // The operation that wrote the row. Several operations may carry the same
    // document number (an invoice, its cash payment, a returns invoice), so
    // a later modification or void finds its own rows by this serial:
    // std::invalid_argument when it is not set.
    qint64 seqsn = 0;
    // `seqsn` is the serial the statement that writes the row draws (the
    // variable kDrawnSerial of ledger::DrawingStatement), not yet known.
    bool serialDrawn = false;
};
// Writes the row with the context's company; Status 1, Balance 0. It joins
// the open transaction of the context's connection.
void writeMovement(const core::Context& ctx, const MovementRow& row);
// The same row as an insert not yet sent, for a statement of the caller's.
vdb::Insert movementInsert(const core::Context& ctx, const MovementRow& row);
// Rewrites in place the row whose key is `sn` from `row`: the customer and
// account, date, document, movement, texts, kind, currency, rate, amount
// and serial, and the row is live again (a void's "VO" goes). What other
// operations wrote stays: the key, the settlement marks, the writer and the
// branch. Returns the rows changed (0 also when nothing differed). A row
// whose serial is drawn later (`serialDrawn`) keeps the stored one, which
// the statement that draws it replaces.
// std::invalid_argument as for movementInsert, or without a key.
quint64 rewriteMovement(const core::Context& ctx, qint64 sn, const MovementRow& row);

} // namespace ledger
