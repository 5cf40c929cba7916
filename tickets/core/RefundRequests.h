// Refund requests: the tickets a customer hands in for refund, gathered one
// by one on a workstation, then saved under one request number with a
// receipt for the person who brought them. A request is paperwork only: it
// writes no ledger, cashier or journal row.
//
// The tickets being gathered live in the workstation's scratch table
// ("temprfrequest" + its suffix), so they are still there when the form is
// opened again. A save is one transaction: the number is drawn from `rfsn`
// inside it, the header goes in before its lines, and the scratch table is
// emptied with them; a save that fails leaves no header, no line and no
// number taken, and the tickets where they were.
//
// The statement of request lines and the cancelling of one line are here
// too: a cancelled line keeps its row, blanked, so the ticket can be handed
// in again.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace tickets {

// The workstation's scratch table of tickets, made from its template when
// missing (outside a transaction). std::invalid_argument for a suffix that
// is not letters and digits.
QString refundScratchTable(const core::Context& ctx);
void ensureRefundScratch(const core::Context& ctx);

// The route of a ticket history row from its points `frx`, `tox1` ..
// `tox11`: three-letter points joined by single dashes, empty points left
// out, and no route at all when every point is empty.
QString historyRoute(const QStringList& points);

// What the sales register, or else the ticket history, knows of a ticket
// handed in.
struct RfKnownTicket {
    enum class From { Sales, History };
    From from = From::Sales;
    QString route, paxName, pnr;
    QString remarks;                    // the history's only
    QString customerAccount;            // the customer's account (clientglaccno)
    QString vendorAccount;              // the vendor's account
    QString vendorCode, vendorName;     // of the vendor with that account; empty when none
};
// A sale of the ticket other than its refund (the first registered), or an
// issue or exchange in the ticket history; none when neither has it or when
// either number is empty.
std::optional<RfKnownTicket> findRefundTicket(const core::Context& ctx, const QString& airlineNo,
                                              const QString& ticketNo);

// A ticket as the form gathers it.
struct RfTicketInput {
    QString airlineNo;   // T444
    QString ticketNo;    // E8
    QString paxName;     // E10
    QDate issueDate;     // E11
    QString route;       // E9
    QString remarks;     // Edit2
    QString pnr;         // Edit3
};

// A ticket of the scratch table or of a saved request.
struct RfTicketLine {
    qint64 sn = 0;
    int airlineId = 0;
    QString ticketNo, paxName;
    QDate issueDate;
    QString route, remarks, pnr;
};

// Adds a ticket after the form's checks: the airline, ticket and passenger
// boxes filled (a warning naming the box to focus), a ticket not already
// handed in with a saved request of the same airline nor gathered already
// (an error; the ticket box is to be emptied), an issue date that has come.
// A number typed that begins a ticket number already there counts as that
// ticket.
core::Outcome<> addRefundTicket(const core::Context& ctx, const RfTicketInput& ticket);
// The tickets gathered, in the order they were added.
QList<RfTicketLine> refundTickets(const core::Context& ctx);
// Empties the scratch table.
void clearRefundTickets(const core::Context& ctx);

// The request's header as the form gathers it.
struct RfRequestHeader {
    QString customerNo;      // EE1
    QString shownNumber;     // Edit1: must not be empty, but the number is drawn at the save
    QDate date;              // E2, the day the tickets were received
    QString name, tel, idNo; // E1, E3, E4
    QString deliveryDays;    // E5; empty is "0"
    QString remarks;         // E6
    int method = -1;         // E7: 0 cash, 1 on account, -1 none of the list
    // The request a reprint loaded the gathered tickets from (its number;
    // 0 for none): saved right after the reprint, its tickets are stored
    // again as a new request, so that request's own lines do not count as
    // tickets received before.
    qint64 reprinted = 0;
};

struct RfSavedRequest {
    qint64 rfid = 0;
    QString deliveryDays;        // as saved
    QString summary;             // " / LIBYAN-2 / ..." for the receipt
    QList<RfTicketLine> lines;   // what was saved, for the receipt
};
// Saves the gathered tickets as a new request. Refused, nothing written,
// for a date after the server's day or beyond every document's reach
// (core::documentDateRefusal), for a missing customer, number or person name (errors), a customer number
// that is not a number, when no ticket is gathered (no message), when a
// gathered ticket was received with a saved request meanwhile (looked for
// again inside the save, behind the requests' gate row: two workstations
// saving one ticket at once save it once; the refusal names the ticket and
// that request; the lines of the request `reprinted` names do not count),
// and when no gathered ticket's airline is in the airline list (said so).
core::Outcome<RfSavedRequest> saveRefundRequest(const core::Context& ctx, const RfRequestHeader& header);

struct RfLoadedRequest {
    qint64 rfid = 0;
    RfRequestHeader header;      // customerNo, date, name, tel, idNo, deliveryDays, remarks, method
    QList<RfTicketLine> lines;   // now in the scratch table
    // The receipt's summary, each airline named by the vendor of that code;
    // empty when no line's airline is a vendor (the receipt is then not printed).
    QString summary;
};
// Loads request `rfid` for its receipt to be printed again: its lines
// replace the scratch table's tickets, and its header names it as the one
// reprinted. Refused when there is no such request.
core::Outcome<RfLoadedRequest> reloadRefundRequest(const core::Context& ctx, qint64 rfid);

// The number the form proposes for the next request.
qint64 nextRefundRequestNumber(const core::Context& ctx);

// ---- the statement of request lines

struct RfStatementFilter {
    QDate from{}, to{};               // both days included
    std::optional<int> customer{};    // agentid
    std::optional<int> airline{};     // airlineid
};

struct RfStatementRow {
    qint64 sn = 0, rfid = 0;
    QDate date;
    int customer = 0, airline = 0;
    QString ticketNo, pnr, paxName, route;
    QDate issueDate;
    int status = 0;
    QString remarks;
};

// The request lines of the period that pass the filter, by request number.
QVector<RfStatementRow> refundStatement(const core::Context& ctx, const RfStatementFilter& filter);

// Cancels request line `sn` after asking: airline 0, no ticket number,
// "VOID" as passenger and route, the remarks naming the ticket it was, and
// an audit row, in one transaction. Refused without the operator's right to
// cancel refund requests; a line that no longer exists or is cancelled
// already is left as it is (refused without a message, nothing asked), so
// its remarks keep the ticket that was cancelled.
core::Outcome<> cancelRefundRequestLine(const core::Context& ctx, qint64 sn);

} // namespace tickets
