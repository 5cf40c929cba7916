// Where a ticket number stands: the customer whose ledger holds it and the
// invoice that billed it. Reads only.
#pragma once

#include "shell/core/Context.h"

#include <QString>

#include <optional>

namespace tickets {

struct TicketLookup {
    // The customer of the ticket's first ledger row: a row of one of the
    // ticket's services (carrier and ticket number), or one written before
    // service serials that carries the carrier and the number; never a row
    // of another document that carries the same number. Without an airline,
    // the ticket of any carrier. None when no customer's ledger holds it.
    std::optional<QString> customerNo, customerName;
    // The live invoice whose line bills one of the ticket's services (or,
    // for a line written before lines kept the service's key, whose line
    // carries the ticket's number and its carrier); none when no invoice
    // billed it, or every one that did was voided (or the ledger had no such
    // ticket, and it was not looked for).
    std::optional<int> invoiceNo;
};

TicketLookup lookUpTicket(const core::Context& ctx, const QString& airline, const QString& ticket);

} // namespace tickets
