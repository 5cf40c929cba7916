// The database look-ups of a ticket paste: the vendor that carries the
// issuing agent's IATA number, and the issuing staff member behind a
// booking mail's agent sign. The readers (TicketReaders.h) stay free of the
// database; the service forms call these with what they read.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QString>

#include <optional>

namespace tickets {

struct PasteVendor {
    QString code;       // vendors.code (CB1)
    QString name;       // vendors.vendorName (CB2)
    QString glAccount;  // vendors.GLaccno (cbbvendglaccno)
};

// The vendor whose `iatano` is the ticket's IATA number; the one with the
// lowest number when several carry it. None for an empty number, which
// would otherwise find the vendors that have none.
std::optional<PasteVendor> vendorByIata(const core::Context& ctx, const QString& iataNo);

// The sign of the issuing staff member whose agent sign in the carrier's
// system (`vrsyl`) begins with `agentSign`: among the issuing staff
// (`operators`) first, then among the operators (`login`), the lowest id
// winning. Empty when none matches, and for an empty agent sign, which
// would otherwise match everyone.
QString staffSignForAgent(vdb::Connection& operators, const QString& agentSign);

} // namespace tickets
