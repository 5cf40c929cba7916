// A box voucher's numbers drawn in the statement that writes its rows: the
// operation serial, then the box's next receipt or payment number, each
// counter row held from that statement to the commit only (the order every
// save takes the counter rows in: the serial before the box's number, the
// month's entry number last). The rows name the numbers by the statement's
// variables: the serial ledger::kDrawnSerial, the number kDrawnBoxNo, its
// six digits kDrawnSixDigits and the voucher's document number
// ("111011001-000042") ledger::kDrawnDocno.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Context.h"
#include "shell/core/Numbers.h"

#include <QString>
#include <QVariant>

namespace vouchers {

inline const QString kDrawnBoxNo = QStringLiteral("vBox");
inline const QString kDrawnSixDigits = QStringLiteral("vBox6");

// The statement's variable `name`, as a value of a row.
inline QVariant drawnValue(const QString& name) { return QVariant::fromValue(vdb::Variable{name}); }

// The same text as core::sixDigits, in SQL, of the number in `variable`.
QString sixDigitsOf(const QString& variable);

// Adds to `statement` the draws of the serial and of the next number of
// `seq` (Receipt or Paidout) of the box `box` in `currency` in the branch
// `branch` (0: the context's), and the texts made of the number. Returns where the serial is in
// the statement's drawn numbers (ledger::Written::drawn); the box's number
// follows it.
int drawVoucherNumbers(const core::Context& ctx, ledger::DrawingStatement& statement, core::NumberSequence seq,
                       const QString& currency, const QString& box, int branch = 0);

// Only the box's number and the texts made of it (drawVoucherNumbers'
// without the serial): for a voucher that keeps its serial `keptSerial`,
// which the statement's serial variable then holds (0: the caller draws
// the serial). Returns where the number is in the statement's drawn numbers.
int drawBoxNumber(const core::Context& ctx, ledger::DrawingStatement& statement, core::NumberSequence seq,
                  const QString& currency, const QString& box, qint64 keptSerial = 0, int branch = 0);

// A text of the statement: `prefix` then the box's number in six digits
// (e.g. the ledger-by-invoices row's " دفعة نقدية ايصال 000042").
ledger::DrawingStatement::Text numberedText(const core::Context& ctx, const QString& variable, const QString& prefix);

// The entry number the voucher row of `table` ("receipt" or "paidout") with
// the serial `seqsn` keeps: a save whose answer was lost, on a database
// whose tokens keep no notes, finds its entry so.
ledger::EntryKey entryKept(const core::Context& ctx, const QString& table, qint64 seqsn, const QString& mon,
                           const QString& yr);

// The numbers a voucher's statement drew, from where drawVoucherNumbers put
// them (after a lost answer, from the token's note or the draw made before
// the statement); all 0 and empty when `drawn` does not hold them.
struct DrawnVoucher {
    qint64 serial = 0;
    qint64 number = 0;
    QString docno;  // "<box>-000042"
};
DrawnVoucher drawnVoucher(const QList<qint64>& drawn, int at, const QString& box);

} // namespace vouchers
