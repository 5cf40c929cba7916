// Checks of the postings between tables: services and vouchers that left no
// row in the customer or vendor ledger, vouchers that left no journal line,
// and journal lines of the voucher kinds whose voucher is gone. Each check
// is one statement (a NOT EXISTS on the partner table); none writes to the
// database. What a check finds is written to a log file, one line a record.
//
// A key that is empty (NULL) on either side never makes a match: a voucher
// without an operation serial is reported as lacking its journal lines, and
// a serial-less row of the partner table neither hides nor satisfies
// anything.
#pragma once

#include "shell/core/Context.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace dcheck {

enum class Check {
    // Dated checks (their source rows lie in the period).
    ReceiptsToCustomerLedger,   // receipts on customer accounts without their customer-ledger row
    ServicesToCustomerLedger,   // services (not voided) without their customer-ledger row
    ServicesToVendorLedger,     // services (not voided) without their vendor-ledger row
    PaymentsToCustomerLedger,   // payments on customer accounts without their customer-ledger row
    PaymentsToVendorLedger,     // payments on vendor accounts without their vendor-ledger row
    // Whole-table checks.
    ReceiptsToJournal,          // receipts without a journal line of their serial
    PaymentsToJournal,          // payments without a journal line of their serial
    JournalToReceipts,          // receipt-kind journal lines (code 4) without their receipt
    JournalToPayments,          // payment-kind journal lines (code 5) without their payment
};

struct Request {
    QDate from, to;        // the period of the dated checks
    QString clientCode;    // the beginning of customer account numbers (may be empty: every account)
    QString vendorCode;    // the beginning of vendor account numbers
};

struct Found {
    QStringList lines;     // one per record, in the source table's order
    int count() const { return static_cast<int>(lines.size()); }
};

// The records `check` finds. The checks of vouchers list to an operator
// only those of the boxes he may see (core::SeenCasasOnly on their box).
Found run(const core::Context& ctx, Check check, const Request& request);

// Whether the check reads the period.
bool isDated(Check check);
// The log file's name without its folder and time stamp ("receiptDC").
QString stem(Check check);
// What the closing message says after the count (" Missing receipt check log file").
QString suffix(Check check);

// The log file's full path: <folder>/<stem><ddMMyyHHmm>.txt.
QString logPath(const QString& folder, Check check, const QDateTime& when);
// Writes the lines (each ended by CR LF) to the log file, replacing one of
// the same name, creating the folder when it is missing. Returns the path;
// throws std::runtime_error when the folder or the file cannot be written.
QString writeLog(const QString& folder, Check check, const Found& found, const QDateTime& when);
// The closing message: "Finish!!! ", the count, the suffix and the path.
QString finishMessage(Check check, const Found& found, const QString& path);

} // namespace dcheck
