// Moving sold services to another customer, without a window: the services
// of a period listed, picked into the workstation's list ("temptktft" and
// its suffix) with their keys, and moved together in one transaction.
//
// A picked service moves by its key (foreigntrans.sn): its service row, its
// customer-ledger row and its cashier item (rows of the service's own,
// found by usn, so a refund of the same ticket that was not picked stays
// with its customer), and the customer line of its journal entry, which
// takes the new customer's account with its amounts unchanged, so that the
// journal and the customer ledger keep agreeing. Its vendor side is not
// the customer's and stays. A service that is invoiced or settled belongs
// to the old customer's invoice or settlement and is refused, and then
// nothing moves. Each moved service leaves one audit row.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace vdb {
class Connection;
}

namespace services {

// "temptktft" and the workstation suffix; std::invalid_argument for a
// suffix that is not letters and digits.
QString pickedTableName(const QString& suffix);
// Makes the workstation's table from its template when it is missing
// (outside a transaction).
void ensurePickedTable(vdb::Connection& company, const QString& table);

// The customers of the two triples of number, name and account, by number
// (clients only below level 2).
struct CustomerChoice {
    QString number, name, account;
};
QList<CustomerChoice> moveCustomers(const core::Context& ctx);
// The customer numbered `number` as those lists hold it, with its account;
// none when there is no such customer or it has no account.
std::optional<CustomerChoice> customerNumbered(const core::Context& ctx, const QString& number);
// The name of the vendor with code `code`; empty when none.
QString vendorNameOfCode(const core::Context& ctx, const QString& code);

// The listing's filters; an optional one applies when set.
struct MoveFilter {
    QDate from, to;
    std::optional<QString> customerNo;  // agencies.AgencyID of the listed customer
    std::optional<QString> status;
    std::optional<int> carrier;
};

// A service of the list, and a picked one.
struct ListedService {
    qint64 sn = 0;
    QDate date;       // issuedate
    int carrier = 0;  // airlineid
    QString docno;    // tktno
    QString status;   // tktstatus
    int agentId = 0;  // the customer that owns it
};
QList<ListedService> listServices(const core::Context& ctx, const MoveFilter& filter);

QList<ListedService> pickedServices(const core::Context& ctx, const QString& table);
void clearPicked(const core::Context& ctx, const QString& table);
// Refused ("تم اختيار هذه التذكرة سابقاً ") when a service with the same
// carrier, document number and status is picked already.
core::Outcome<> pickService(const core::Context& ctx, const QString& table, const ListedService& service);
// Takes every picked service of `picked`'s ticket (its carrier and document
// number) out, whatever its status.
void unpickDocument(const core::Context& ctx, const QString& table, const ListedService& picked);

// The rows the export writes, one per picked service: ticket, passenger,
// date, route and total, read from the services themselves.
struct PickedExportRow {
    QString ticket, passenger;
    QDate date;
    QString route;
    QString total;  // decimal text
};
QList<PickedExportRow> pickedForExport(const core::Context& ctx, const QString& table);

// Where the picked services go.
struct MoveTarget {
    QString customerNo;          // ComboBox1: the new customer's number
    QString listedName;          // the listed customer's name (for the question)
    std::optional<QDate> date;   // "التاريخ" ticked: the services' new date
};
struct Moved {
    int services = 0;
};
using MoveOutcome = core::Outcome<Moved>;

// The checks of the input, then the question "هل ترغب فعلاً في تغيير الجهة
// من …"; Yes moves every picked service in one transaction and empties the
// list (saved, with the completion message); No writes nothing (refused
// without a message). A picked service that is invoiced or settled, or a
// new customer whose account the chart does not know, refuses the whole
// move.
MoveOutcome moveServices(const core::Context& ctx, const QString& table, const MoveTarget& target);

QString alreadyPickedMessage();

// Tests break a move through core::faultPoint: "agentmove", "foreigntrans",
// "cashier", "details", "traceop".

} // namespace services
