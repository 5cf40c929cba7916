// A customer's refunds account, without a window: the customer's ledger
// rows of a period (narrowed by carrier, branch and former customer), the
// payment details the operator notes on a row, the removal of a refund
// that should not stand, and the chosen refunds sent for payment through
// the paid returns invoice's scratch table of refund lines.
//
// What is paid is what the customer is owed on the row: its credit less the
// refund commission (`credit` + `extracomm`), in the refund's own currency
// at its own rate, and only for a refund that was approved: a refund
// awaiting approval is not yet owed.
#pragma once

#include "invoicing/core/RefundOwed.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tickets {

struct RefundAccountFilter {
    QDate from, to;
    QString customerNo;                // CB2
    QString customerName;              // CB1, for the audit row
    std::optional<int> carrier;        // Edit1, when ticked and named
    std::optional<int> branch;         // CB77, when ticked and named
    std::optional<QString> oldAgent;   // Edit3, when ticked and named
};

struct RefundAccountRow {
    qint64 sn = 0;             // agentmove.sn
    int tr = 0;
    QString remarks;           // the payment details
    QString oldagentid;
    QDate xdate;
    QString paxname;
    QString docno;             // carrier "-" document number
    bool applyx = false;       // settled
    QString compromise;        // the settlement number
    QString status;
    money::Amount debit;
    money::Amount credit;      // credit + extracomm
    money::Amount amount;
    QString xcurr;
    money::Rate xrate;
    QString airlineid;
    QString doc2;              // the plain document number
    int srvcode = 0;
    QString servname;
    int rfstatus = 0;
    qint64 usn = 0;
    invoicing::RefundOwed owed;  // what it owes, in the local currency and in its own
};

// The rows, in date and key order, and the audit row ("كشف حساب"). An
// empty customer number lists nothing and writes nothing.
QList<RefundAccountRow> refundAccountRows(const core::Context& ctx, const RefundAccountFilter& filter);

// The grid's editable columns.
enum class RefundAccountColumn { OldAgent, Remarks, Settled, Settlement };

// Writes one edited cell of the row `sn` with an audit row of the old and
// the new value, in the same transaction. The former customer and the
// payment details are corrections of the customer's ledger line: they ask
// what the statement for correction asks for the same columns (level 3 and
// the right to delete records, ledger::mayCorrectLines). A value the column
// cannot hold is refused.
core::Outcome<> editRefundAccountRow(const core::Context& ctx, qint64 sn, RefundAccountColumn column,
                                     const QString& text);

// Ctrl+Delete on the row `sn`: only a refund row that is not settled, for an
// operator of level 3 or more with the right to delete records, after the
// question; the whole service of the refund is cancelled through the
// service cancel (its rows and journal lines, audited). An operator of
// level 0 is refused without a message.
core::Outcome<> cancelRefundRow(const core::Context& ctx, qint64 sn);

// What the paid returns invoice is opened with.
struct RefundPayment {
    bool open = false;               // false: the chosen credit is negative, nothing opens
    money::Amount amountSum;         // the chosen rows' `amount` (Moneytobepaid)
    money::Amount creditSum;         // their credit + extracomm, in the local currency
    money::Amount ownSum;            // the same in their own currency (what is paid)
    QString currency;                // their own currency
    money::Rate rate;                // the last chosen row's rate to the local currency
    RefundAccountRow last;           // the last chosen row
};

// Checks the chosen rows as they stand now (settled, a debit, nothing owed,
// not approved: refused with the first failing row's message; rows of two
// currencies: refused) and fills the workstation's refund-line scratch
// table with them in one transaction, each line at what its row owes in
// the row's own currency and rate, its local value beside it.
core::Outcome<RefundPayment> prepareRefundPayment(const core::Context& ctx, const QList<RefundAccountRow>& chosen,
                                                  int customerNo, const QString& customerName);

} // namespace tickets
