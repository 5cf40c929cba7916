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
    QList<qint64> withoutTax; // services that cannot be posted until their tax row is rebuilt
};

// The refusal of an operator below level 3.
QString levelMessage();

// Posts the services `usns`, in the order given; a side already posted is
// skipped. Refused (nothing written) for an operator below level 3.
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
