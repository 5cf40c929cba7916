// What makes a ticket registered once: the registration form, the issue
// form and the sales-report import each tell a registered ticket by its
// document number and status with a column of their own (the carrier, the
// vendor, the service code), so no unique key on `foreigntrans` stands for
// all three. Each locks, before its look for the ticket, the row of the
// 'ticket' gate (`checkgate`) that its document number falls in (rows the
// schema makes, one per share of the numbers), and holds it until it ends: a second
// registration of the same ticket waits there and then finds the first's
// row. These rows come first in a save's lock order, before the rows it
// acts on and the counters.
#pragma once

#include "platform/db/Db.h"

#include <QStringList>

namespace services {

// Takes the gate rows of `docnos` (trimmed as they are saved) by writing
// them, in ascending order, in one statement, inside the caller's
// transaction.
void lockTicketNumbers(vdb::Connection& company, const QStringList& docnos);

} // namespace services
