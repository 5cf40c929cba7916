// The parties' movement for a period: per customer or per vendor, the debit
// and the credit posted to its ledger in one currency between two days
// (both included), with the number of postings, and the grand totals.
//
// The rows are those the party statements count (the ledger's descriptor
// of statements/core/Ledgers.h, its view of all lines): a customer's
// refunds awaiting approval, held cheques and carried settlement
// differences never count. So in the local currency a party's balance the
// day before the period, plus the period's credit less its debit, is its
// balance at the period's end, as the balance lists give both.
//
// Customers in another currency are read by the signed amount of each row:
// the debit column sums the positive amounts, the credit column the
// negative ones (so it reads zero or below). Every customer with a row in
// the period is listed, whatever the side. Vendors count what their
// statement counts in the currency; they have no count column.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace reports {

enum class MovementParties { Customers, Vendors };

struct MovementRequest {
    QDate from, to;
    QString currency;
    MovementParties parties = MovementParties::Customers;
};

struct PartyMovement {
    QString party;              // the customer's number, the vendor's account
    QString name;
    QString currency;
    std::optional<int> count;   // none for vendors
    money::Amount debit, credit;
};

struct Movement {
    QVector<PartyMovement> rows;  // by customer number or vendor account
    money::Amount debit, credit;  // over every row
    bool counted = true;          // the rows carry a count (customers)
};

// "يجب تحديد نوع العملة" without a currency; otherwise the movement.
core::Outcome<Movement> partiesMovement(const core::Context& ctx, const MovementRequest& request);

} // namespace reports
