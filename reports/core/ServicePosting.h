// Posting registered services that are not yet posted: the customer-ledger
// row (`agentmove`), the vendor-ledger row (`vendorstatment`) and the
// cashier item (`cashier`) of each service, never twice. What the services
// report's posting actions and the import-and-post command share.
//
// A service's rows are found by its key (`usn` = foreigntrans.sn) and its
// own service code, never by the document number alone: a hotel or visa
// service with the same number as a ticket keeps its own items. Each
// service is posted in one transaction of its own (its three tests lock
// what they find, then its rows are written), through ledger::Posting for
// the two ledger rows; no journal line and no audit row. The amounts are
// the ones the service row stores (its customer's due as registered), so
// an imported refund posts what the import stored.
//
// Posting needs an operator of level 3 or more.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace reports::posting {

struct Sides {
    bool customer = true;
    bool vendor = true;
    bool cashier = true;
};

struct Posted {
    int services = 0;         // services looked at
    int customerRows = 0;     // rows written
    int vendorRows = 0;
    int cashierRows = 0;
};

// The refusal of an operator below level 3.
QString levelMessage();
// The refusal of a service that has no tax row (its amounts are unknown
// until the row is rebuilt), and of a service that is no longer there.
QString noTaxMessage();
QString missingMessage();

// One kind of posted row, for the postings of a single side.
enum class Side { Customer, Vendor, Cashier };

// The row that already posts a side of a service: its date and the party
// it names (the customer number of a cashier item, the customer's account
// of a customer-ledger row, the vendor's account of a vendor-ledger row).
struct Found {
    QDate date;
    QString party;
};
// "توجد خدمة  سابقة بنفس الرقم بتاريخ ..." naming the row found.
QString duplicateMessage(Side side, const Found& found);

// Posts one side of the service `usn` with its audit row, in one
// transaction. Refused with nothing written for an operator below level 3,
// a service without its tax row, and a side already posted (a row with the
// service's key and code, or, among rows written before services had keys,
// one of its carrier, number and status): duplicateMessage. The vendor
// posting completes with "Ok".
core::Outcome<> postSingle(const core::Context& ctx, qint64 usn, Side side);

// Posts the services `usns`, in the order given, each in a transaction of
// its own; a side already posted (as postSingle tests it) is skipped, and a
// service without a tax row is posted with its taxes as 0. The cashier item
// (the import-and-post command's) names the operator's office and carries
// the service's remarks as its description. Each side posted leaves the
// audit row postSingle leaves, in the service's transaction. Refused
// (nothing written) for an operator below level 3.
core::Outcome<Posted> postServices(const core::Context& ctx, const QList<qint64>& usns, Sides sides = {});
inline core::Outcome<Posted> postService(const core::Context& ctx, qint64 usn, Sides sides = {})
{
    return postServices(ctx, {usn}, sides);
}

// The services of the vendor account `vendorAccount` dated in [from, to],
// in TR order: what the report lists for the import-and-post command.
QList<qint64> vendorServices(const core::Context& ctx, const QString& vendorAccount, const QDate& from,
                             const QDate& to);

} // namespace reports::posting
