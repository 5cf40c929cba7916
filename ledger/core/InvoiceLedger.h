// The customer's ledger by invoices (`invmovement`): one row per invoice,
// credit note or voucher that charges or pays a customer. Invoices and
// vouchers both write it, so its writer sits below both of them.
#pragma once

#include "platform/db/Db.h"

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>

#include <optional>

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
// Refused as refuseSettledMovementChange refuses.
quint64 rewriteMovement(const core::Context& ctx, qint64 sn, const MovementRow& row);

// ---- the settlements of the ledger by invoices
//
// A row settled by invoices (its flag `applyx`, its settlement's number in
// `compromise`) is netted against the other rows of its settlement, and
// the statement by invoices lists only the rows left open: a settled row
// deleted, zeroed, or rewritten to another amount, currency or customer
// would leave the settlement netting to something else than zero and the
// customer's debt shown nowhere. (An open line that carries a settlement's
// difference keeps that settlement's number with the flag 0: it is no
// settled row.) The writers below read their rows under lock and refuse
// such a change before anything is written, with the server's refusal of a
// marked row (core::kMarkedRowState, which core::saveInTransaction answers
// as the save's refusal) naming the settlement; the settlement is undone on
// its own screen first. The table's triggers refuse the same to a
// statement written past them.

// What a row is settled on: its customer, its local debit and credit, its
// amount and currency (none: the change keeps the row's).
struct MovementFigures {
    QString agencyId;
    money::Amount debit, credit, amount;
    std::optional<QString> xcurr;
};
// Refuses (throws vdb::DbError with core::kMarkedRowState) when the row
// `sn` is settled and `now` differs from what it holds; its lock is held to
// the end of the transaction either way. For a writer that rewrites a row
// by invoices through statements of its own.
void refuseSettledMovementChange(const core::Context& ctx, qint64 sn, const MovementFigures& now);

// A row written anew in another row's place (a voucher moved to another
// box leaves its row by invoices voided under the old number and writes it
// again under the new one): when the row `sn` is settled, it leaves its
// settlement, and the settlement's number is answered for the row written
// anew to carry in the same transaction, so the settlement nets as it did.
// Refused as refuseSettledMovementChange refuses when `now`, the row
// written anew, differs from what the settled row holds; none when the row
// is not settled. Its lock is held to the end of the transaction.
std::optional<qint64> leaveSettlementForRowAnew(const core::Context& ctx, qint64 sn, const MovementFigures& now);

// Deletes the rows `sns` (a voucher's row written anew, or gone with its
// void). Refused, with nothing deleted, when one of them is settled.
// Returns the rows deleted.
quint64 removeMovements(const core::Context& ctx, const QList<qint64>& sns);

// What a void leaves on its rows besides their zeroed amounts (Debit,
// Credit, amount); an empty text leaves its column as it is.
struct MovementVoid {
    QString status;       // xstatus
    QString description;
    QString remarks;      // Remarks
};
// Zeroes the rows `sns` in place with the void's marks. Refused, with
// nothing written, when one of them is settled. Returns the rows zeroed.
quint64 voidMovements(const core::Context& ctx, const QList<qint64>& sns, const MovementVoid& marks);

} // namespace ledger
