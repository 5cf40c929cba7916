// Moving a registered refund to another customer with a refund commission,
// without a window. The refund is looked up by carrier and ticket number;
// the move then rewrites exactly the refund found (its document number,
// carrier, status and service key), never another ticket whose number
// begins with the typed one: its customer-ledger rows, its cashier item,
// its service row and its journal's customer line go to the new customer
// and the new customer's account (services::repostRefundJournal), the former
// customer is recorded, the commission stands as the row's extra commission
// (negative) and the cashier amounts become what the customer is owed,
// `credit` + `extracomm`, however often the refund is moved. One
// transaction with its audit row.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tickets {

// The refund a lookup found.
struct FoundRefund {
    qint64 usn = 0;           // foreigntrans.sn
    QString airline;          // T444
    QString docno;            // the ticket's own number
    money::Amount extracomm;  // the commission charged so far, as stored (negative)
    qint64 agentId = 0;
    QString paxname;
    QDate xdate;
    QString oldagentid;
};

// The refund of carrier `airline` whose ticket number is `ticket`, or else
// the first one whose number begins with it; none when there is none.
std::optional<FoundRefund> findRefund(const core::Context& ctx, const QString& airline, const QString& ticket);

struct RefundMoveRequest {
    FoundRefund refund;          // what the lookup found
    QString ticketBox;           // E8, for the audit row
    QString oldAgent;            // Edit3; empty: the customer the refund leaves
    QString customerNo;          // EE1
    QString customerName;        // EE2
    QString newCustomerNo;       // CBB1
    QString newCustomerName;     // CB22
    money::Amount commission;    // Edit2
    std::optional<QDate> date;   // DTP1 when "التاريخ" is ticked
};

// The checks of the boxes, then the question "هل ترغب فعلاً في تغيير الجهة
// من …"; Yes moves the refund (saved, "تم تبديل جهة الترجيع  هذه  بنجاح"),
// No writes nothing. A refund that is settled or invoiced is refused: its
// settlement or invoice still names its customer.
core::Outcome<> reassignRefund(const core::Context& ctx, const RefundMoveRequest& request);

// Tests break a move through core::faultPoint: "agentmove", "cashier",
// "foreigntrans", "details", "traceop".

} // namespace tickets
