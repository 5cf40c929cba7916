// The rows of one payment voucher as every writer of payments writes them:
// the new voucher's save and the modification of a saved one build the same
// journal lines, party rows, ledger-by-invoices row, custody movement and
// `paidout` row from the same boxes, so a modified voucher looks exactly
// like a voucher saved with its new values.
#pragma once

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/Posting.h"
#include "shell/core/VoucherRows.h"
#include "vouchers/core/PaidoutSave.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vouchers::paymentrows {

// What the rows are written from.
struct Plan {
    const NewPayment& n;
    CurrencyCase values;
    QString journalCurrency;  // the currency the journal lines carry
    QDate date;               // the date the voucher keeps
    int branch = 0;           // the voucher's branch
    QString userSign;         // paidout.usersign: the operator who entered the voucher
    bool custody = false;     // the payee is a petty-cash custody
    bool keptRate = false;    // a paid refund's voucher at its own rate (planOf's `keptRate`)
};

// The plan of a payment: its currency case, refused as nothing when both
// currencies are foreign and no rate from the box currency to the local
// one is known. `branch` and `userSign` empty take the context's.
// `keptRate`: a paid refund's voucher in a foreign currency, as the paid
// refund wrote it: its amount (`xmoney`) the local value, its equivalent
// the amount in its own currency (the box's and the account's alike), its
// rate that currency's to the local one. Its rows are written again at that
// rate, whatever the rates table holds now: the same amounts in the same
// currency, the same local value.
std::optional<Plan> planOf(const core::Context& ctx, const NewPayment& n, const QDate& date, int branch = 0,
                           const QString& userSign = {}, bool keptRate = false);

// The two journal lines (payee debited, cash box credited) and the payee's
// ledger row, added to the voucher's posting.
void addPosting(const core::Context& ctx, ledger::Posting& posting, const Plan& p, const SavedPayment& s);
// The `paidout` row, as its values or as an insert not yet sent, whose
// entry number (`invoce_no`) is `entry`: a number, or the vdb::Variable of
// the statement that draws it.
core::PaidoutRow paidoutRowOf(const Plan& p, const SavedPayment& s, const QVariant& entry);
vdb::Insert paidoutRowInsert(const core::Context& ctx, const Plan& p, const SavedPayment& s, const QVariant& entry);
// A customer's row in the ledger by invoices, as its values, written, or
// rewritten in place over the row whose key is `sn` (its settlement marks
// stay).
ledger::MovementRow movementRow(const core::Context& ctx, const Plan& p, const SavedPayment& s);
void writeMovement(const core::Context& ctx, const Plan& p, const SavedPayment& s);
// serialDrawn: under the serial the statement that writes it draws
// (ledger::kDrawnSerial).
vdb::Insert movementInsert(const core::Context& ctx, const Plan& p, const SavedPayment& s, bool serialDrawn = false);
// serialDrawn (rewriteMovement): the serial is put on the row by the
// statement that draws it.
void rewriteMovement(const core::Context& ctx, qint64 sn, const Plan& p, const SavedPayment& s,
                     bool serialDrawn = false);
// The custody movement: the money handed to the custody, all of it still to
// settle, in the custody's currency; `pid` is the custody it belongs to (its
// record's number) and `docno` the voucher's number as the movement keeps it
// (a new voucher's document number, a modified voucher's bare number).
void writeCustody(const core::Context& ctx, const Plan& p, const SavedPayment& s, const QString& pid,
                  const QString& docno);
vdb::Insert custodyInsert(const core::Context& ctx, const Plan& p, const SavedPayment& s, const QString& pid,
                          const QString& docno);

// A custody's record (`petty`): one row a custody, its number the key the
// schema holds once and the number every movement of the custody stands
// under (`pettydetails.pid`), found again by the serial of the payment that
// handed it out. A payment's save draws it with the statement that ends the
// save, as the variable kDrawnCustody; `docno` is the voucher's number in
// six digits and `seqsn` the payment's serial (values or variables).
inline const QString kDrawnCustody = QStringLiteral("vPetty");
ledger::DrawingStatement::Draw custodyNumberDraw(const core::Context& ctx);
vdb::Insert custodyRecordInsert(const Plan& p, const QVariant& pettyId, const QVariant& docno, const QVariant& seqsn);

// A custody movement as it was locked: its key and the custody it stands
// under then.
struct CustodyRow {
    qint64 sn = 0;
    QString pid;
};
// Every movement of the custodies `pids` (and, with `seqsn`, the movements
// of that operation serial and of every custody they stand under) locked by
// its key until the transaction ends, in the one order every save takes a
// custody's rows in: custody by custody, ascending by number, the rows
// handed out first (those that spent nothing: `pdebit`, never rewritten,
// keeps the order whatever becomes of an amount), then the spending, each
// ascending by key. Found by a read that locks nothing (one read for the
// serial's movements and their custodies' rows), locked one key at a time,
// then found again until nothing new turns up: a locking read along
// the custody's index held its entries against a save holding the rows by
// their keys. Taken before any number is drawn. The rows as locked, in
// that order.
QList<CustodyRow> lockCustodyRows(const core::Context& ctx, const QStringList& pids, qint64 seqsn = 0);

// What a payment's save and modification refuse of its payee and amounts
// before anything is written: a customer's code that names no customer,
// and the amounts' checks (amountRefusal).
std::optional<core::Outcome<>> paymentAmountRefusal(const core::Context& ctx, const Plan& p);

} // namespace vouchers::paymentrows
