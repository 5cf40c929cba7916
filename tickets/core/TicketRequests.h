// Ticket issue requests: the tickets one customer asks one vendor to issue,
// prepared line by line on a workstation, then saved under one request
// number and printed.
//
// The lines being prepared live in the workstation's scratch table
// ("temptktrequest" + its suffix), so they are still there when the form is
// opened again. A save is one transaction: the request number is drawn from
// `extrsn` inside it, before the lines are copied into `tktrequest` under
// that number, and the scratch table is emptied in the same transaction;
// two workstations saving at once therefore never store one number, and a
// save that fails leaves the lines where they were.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tickets {

// The workstation's scratch table of request lines, made from its template
// when missing (outside a transaction). std::invalid_argument for a suffix
// that is not letters and digits.
QString requestScratchTable(const core::Context& ctx);
void ensureRequestScratch(const core::Context& ctx);

// A line as the request form gathers it (box names of the form).
struct RequestLineInput {
    QDate date;              // DTP1
    QString vendorAccount;   // ComboBox1
    QString carrierNo;       // T444
    QString pnr;             // Edit11
    QString customerNo;      // EE1
    QString customerAccount; // EE0
    QString paxName;         // Edit9
    QStringList route;       // R1 .. R10
};

// A line of the request, with the names its codes stand for. A vendor,
// customer or carrier missing from its list leaves its name empty: the
// line still shows, prints and saves.
struct RequestLine {
    qint64 sn = 0;           // the line's key in the scratch table
    QDate date;
    QString vendorAccount, vendorCode, vendorName;
    QString carrierNo, carrierCode, carrierName;
    QString pnr;
    QString customerAccount, customerNo, customerName;
    QString paxName;
    QString userSign;
    QStringList route;       // R1 .. R10
    QString routeText() const;   // the points joined, as the form shows them
};

// Adds a line to the scratch table after the form's checks; the refusal
// names the box to focus.
core::Outcome<> addRequestLine(const core::Context& ctx, const RequestLineInput& line);
// The lines being prepared, in the order they were added.
QList<RequestLine> requestLines(const core::Context& ctx);
// Removes one line; the others stay.
void removeRequestLine(const core::Context& ctx, qint64 sn);
// Empties the scratch table.
void clearRequestLines(const core::Context& ctx);

struct SavedRequest {
    qint64 tr = 0;               // the request number the lines were saved under
    QList<RequestLine> lines;    // what was saved, for the print
};
// Saves the lines being prepared as a new request; refused when there is
// none ("لم يتم اضافة اي تذكرة").
core::Outcome<SavedRequest> saveRequest(const core::Context& ctx);

// Copies the lines of saved request `tr` into the scratch table in place of
// what it held; refused when the request does not exist. A reloaded request
// saved again becomes a new request.
core::Outcome<QList<RequestLine>> reloadRequest(const core::Context& ctx, qint64 tr);

// The number the form proposes for the next request.
qint64 nextRequestNumber(const core::Context& ctx);

// A request printout's party lines: "account - name", and for the carrier
// "number - name".
QString vendorLine(const RequestLine& line);
QString carrierLine(const RequestLine& line);
QString customerLine(const RequestLine& line);

} // namespace tickets
