// Approving registered refunds, without a window. A refund registered as a
// service (status "RF") leaves its customer-ledger row awaiting approval
// (`rfstatus` 1), which the customer's statements and balances leave out.
// Approval marks the row approved, charges the refund commission (the row's
// credit falls by it, the service's company commission rises by it and its
// customer due shrinks by it) and draws the refund notice's number from the
// refund sequence, all in one transaction; the notice prints after the
// commit. The commission deducted is kept on the row (`rfcomm`), so that a
// withdrawal gives exactly that back and a second approval charges once.
//
// Every row is found by its own key: the service's key (`usn`) with the
// ticket number and status, never by a ticket number that begins another
// ticket's number.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tickets {

// Why an approval or a withdrawal is refused (Outcome::reason); the
// others are errors.
enum class ApprovalRefusal { Other, Approved, Settled };

// Which rows the list shows.
enum class ApprovalView { All, Approved, Pending };

struct ApprovalFilter {
    QDate from, to;
    QString currency;                  // ComboBox1
    std::optional<qint64> customer;    // E1, when its name box is filled
    std::optional<QString> airline;    // Edit2, when its name box is filled
    ApprovalView view = ApprovalView::All;
    QString customerBox;               // E1 as typed, for the audit row
};

// One listed refund row (agentmove joined to its customer).
struct RefundApprovalRow {
    qint64 sn = 0;         // agentmove.sn
    QDate xdate;
    qint64 agentId = 0;    // 0: a cash sale
    QString agency;
    QString airlineId;
    QString docno;
    QString paxname, routex;
    money::Amount credit;  // what the customer is owed now
    money::Amount monyComm;
    int rfStatus = 1;      // 1 awaiting approval, 0 approved
    qint64 usn = 0;        // foreigntrans.sn
    QString xcurr;
    bool approved() const { return rfStatus == 0; }
};

// The refund rows of the filter by date and ticket number, and the list's
// audit row ("تأكيد الترجيعات").
QList<RefundApprovalRow> approvalRows(const core::Context& ctx, const ApprovalFilter& filter);

// What the refund notice of an approval shows.
struct RefundNotice {
    qint64 number = 0;        // drawn from the refund sequence
    qint64 agentId = 0;
    QString agency;
    QString airlineId, docno, paxname;
    money::Amount amount;     // the refund as listed, before the commission
    QString currency;
};

// The checks of one row before it is approved (the cash-sale right, an
// approved row, a commission that leaves nothing), refused with the
// message to show; `fee` is the refund commission box.
core::Outcome<> approvalCheck(const core::Context& ctx, const RefundApprovalRow& row, const money::Amount& fee);

// Approves the row with the refund commission `fee`, in one transaction
// that reads the row again under lock (a row approved meanwhile or a
// commission too large is refused) and draws the notice's number last.
// `customerBox` goes into the audit row. The notice is not printed here.
core::Outcome<RefundNotice> approveRefund(const core::Context& ctx, const RefundApprovalRow& row,
                                          const money::Amount& fee, const QString& customerBox);

// The audit row of a printed notice ("طباعة اعتماد ").
void tracePrintedNotice(const core::Context& ctx, const QString& docno, qint64 number);

// Withdraws the approval of exactly that row: approval awaited again, the
// commission it deducted given back to the row's credit and taken off the
// service's commission and due. A settled, invoiced or paid refund is
// refused: its settlement or payment already counts it as owed.
core::Outcome<> withdrawApproval(const core::Context& ctx, const RefundApprovalRow& row, const QString& customerBox);

// Tests break an approval or a withdrawal through core::faultPoint:
// "agentmove", "foreigntrans", "traceop", then "rfsn" before the draw.

} // namespace tickets
