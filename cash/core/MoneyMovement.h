// The movement of one cash box or bank account over a period, without a
// window: the receipts, payments and incoming transfers of the box copied
// into the workstation's movement table (`mmovement` + its suffix) with the
// balance carried in, the cheque-number search into the same table, and the
// period lock of the vouchers (`CasaClosed` of `receipt` and `paidout`).
//
// A fill is one transaction: the table emptied, the opening sums taken and
// each kind of line copied by one INSERT … SELECT, reading the vouchers
// without locking them, so a cashier saving into the box meanwhile does not
// wait for the view; what the windows show, sum, print and export is then
// read from the table alone. An incoming transfer
// is a payment voucher of another box whose account side is this box: it
// is listed with the status "VR", its amount in its account side's
// currency, which is this box's.
//
// The opening balance is the box's own money before the first day: its
// receipts and payments in the box currency (`xmoney`) and the transfers
// into it by the same rule the period lists them (`toxcurr`, the cash or
// bank account prefix, their `amount`), so the closing balance of a period
// is the opening of the next one.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <optional>

namespace cash {

// "الكل", "المقبوضات", "المصروفات".
enum class MovementLines { All, Receipts, Payments };

// What the operator chose on the movement view; a filter whose value is
// empty (or absent) takes no part.
struct MovementSelection {
    QDate from, to;
    QString currency;          // the box currency; required
    QString box;               // the box or bank account number
    QString boxName;           // its name; empty: no box chosen
    bool boxOnly = true;       // "خزينة": only the chosen box's vouchers
    QString operatorSign;      // "حسب المشغل"
    std::optional<int> branch; // "الفرع"
    QString account;           // "رقم الحساب": the voucher's ledger account
    std::optional<int> payType;   // "طريقة الدفع", 0 cash … 5 bank deposit
    QString accountCurrency;   // "عملة الحساب": the voucher's account side
    MovementLines lines = MovementLines::All;

    // The box filter takes part: "خزينة" ticked and a box chosen.
    bool restrictsBox() const { return boxOnly && !boxName.isEmpty(); }
};

// One line of the movement table.
struct MovementLine {
    qint64 id = 0;              // the table's key: the order of the fill
    QString status;             // xstatus; "VR" for an incoming transfer
    QDate date;
    QTime time;
    QString description1;       // the payer or payee as typed
    QString description2;       // the statement
    money::Amount receipts;     // in the box currency
    money::Amount payments;
    QString account;            // glaccno
    qint64 docNo = 0;           // the voucher's number
    QString opId;
    int payType = 0;            // as stored
    QString payTypeName;        // its `paymethods` name; the number when it has none
    QString agencyId;           // the party (toacc)
    QString userSign;
    QString bank;
    QString chequeNo;
    QString currency;           // the box currency
    money::Rate rate;
    money::Amount amount;       // in the account side's currency
    QString casaId;             // the box the line belongs to
    int branchId = 0;
    bool receipt = false;       // RPStatus: a receipt voucher
    qint64 journalNo = 0;
    QString accountCurrency;    // toxcurr
    qint64 seqsn = 0;
    bool closed = false;        // CasaClosed

    bool incomingTransfer() const { return status == QLatin1String("VR"); }
};

struct MovementTotals {
    money::Amount opening;      // "رصيد ماقبله"
    money::Amount receipts;     // "مقبوضات نقدية"
    money::Amount payments;     // "مدفوعات نقدية"
    money::Amount net;          // receipts − payments
    money::Amount balance;      // "الرصيد  النهائي": opening + net
};

struct Movement {
    QVector<MovementLine> lines;
    MovementTotals totals;
};

// Why a fill, a search or a lock is refused (Outcome::reason).
enum class MovementRefusal { None, NoCurrency, NoBox, NoRight, Declined };

// How a fill copies and orders its lines.
struct FillStyle {
    // An incoming transfer keeps its voucher's own pay type and account
    // (the lock view and a re-sort); otherwise a transfer from a cash box
    // shows the paying box as its account and cash as its pay type.
    bool transferOwnColumns = false;
    // A column of the movement table (one of movementSortColumns()) to
    // list the lines by; empty: the order they were copied in.
    QString orderBy;
};

// The workstation's movement table: "mmovement" + the context's suffix.
QString movementTable(const core::Context& ctx);

// The columns a re-sort may order by, as the grid's titles name them.
const QStringList& movementSortColumns();

// The checks every fill, search and lock makes first, in their order: the
// currency, a box for an operator below level 4, and for an operator below
// level 3 the right to view the box and, unless he may see every box, the
// box filter ("خزينة") ticked.
core::Outcome<> checkSelection(const core::Context& ctx, const MovementSelection& s);

// Show: the checks (a refused view right empties the table, as the fill
// would have), then the fill of the period and its read. The opening is
// computed whatever lines are chosen.
core::Outcome<Movement> showMovement(const core::Context& ctx, const MovementSelection& s,
                                     const FillStyle& style = {});

// The cheque-number search from the vouchers: the same checks, then the
// receipts and payments of the period (not the transfers, whatever lines
// are chosen) whose cheque number begins with `cheque` (every one when it
// is empty) copied into the table with every column, and read.
core::Outcome<QVector<MovementLine>> searchCheques(const core::Context& ctx, const MovementSelection& s,
                                                   const QString& cheque);

// The lines of the table as they stand.
QVector<MovementLine> readMovement(const core::Context& ctx, const QString& orderBy = {});

// Locks (or unlocks) the receipts and payments that the selection covers
// for "الكل", in one transaction: the checks, the warning to answer Yes,
// then both updates, or neither. The incoming transfers of the box are
// payments of other boxes and stay as they are. Done with the message of
// the lock or the unlock, a confirmation, also when no voucher matched.
// One audit row (lockOperation(): the box, or "كل الخزائن" when the box
// filter takes no part; the period; the currency and the count of vouchers
// marked) goes with the updates.
core::Outcome<> lockPeriod(const core::Context& ctx, const MovementSelection& s, bool lock);

// The name of the operator who signs `sign` (`login` of the operators
// database); empty when there is none.
QString operatorName(const core::Context& ctx, const QString& sign);

// The texts the operator reads.
QString lockWarning();
QString lockedMessage(bool lock);
// The audit row's operation of a lock or an unlock.
QString lockOperation(bool lock);

} // namespace cash
