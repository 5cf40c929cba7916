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
// `seq` (Receipt or Paidout) of the box `box` in `currency` in the context's
// branch, and the texts made of the number. Returns where the serial is in
// the statement's drawn numbers (ledger::Written::drawn); the box's number
// follows it.
int drawVoucherNumbers(const core::Context& ctx, ledger::DrawingStatement& statement, core::NumberSequence seq,
                       const QString& currency, const QString& box);

// The numbers a voucher's statement drew, from where drawVoucherNumbers put
// them; all 0 when the statement's answer was lost and the numbers with it.
struct DrawnVoucher {
    qint64 serial = 0;
    qint64 number = 0;
    QString docno;  // "<box>-000042"; empty with the numbers lost
};
DrawnVoucher drawnVoucher(const QList<qint64>& drawn, int at, const QString& box);

} // namespace vouchers
