// What makes a ticket registered once: the registration form, the issue
// form and the sales-report import each tell a registered ticket by its
// document number and status with a column of their own (the carrier, the
// vendor, the service code), so no unique key on `foreigntrans` stands for
// all three. Each locks, before its look for the ticket, the row of the
// 'ticket' gate (`checkgate`) that its document number falls in (rows the
// schema makes, one per share of the numbers), and holds it until it ends: a second
// registration of the same ticket waits there and then finds the first's
// row. The look itself reads plainly, locking nothing: under the gate row
// every registration of the ticket is committed, and a locking look held,
// at REPEATABLE READ, the index's gaps where other saves insert their own
// new tickets. These rows come first in a save's lock order, before the
// rows it acts on and the counters.
#pragma once

#include "platform/db/Db.h"

#include <QStringList>

namespace services {

// Takes the gate rows of `docnos` (trimmed as they are saved) by writing
// them, in ascending order, in one statement, inside the caller's
// transaction.
void lockTicketNumbers(vdb::Connection& company, const QStringList& docnos);

// The share a document number falls in, as an expression of `operand` (a
// column or a parameter holding the number): its weights under the
// register's collation, trailing blanks left out as a comparison leaves
// them, so that numbers the duplicate look takes for one share one row.
QString ticketShareSql(const QString& operand);

// The statement that takes the gate rows of `shares` (as ticketShareSql
// gave them, for a batch of numbers the server has read already) as
// lockTicketNumbers does, to be sent first in the caller's transaction, on
// its own or at the head of a compound statement; empty for no shares. A
// sales-report batch's hundreds of numbers cost the server their weights
// once each as it reads them, not an expression each in this statement.
QString lockTicketSharesSql(QList<int> shares);

// The shares of `docnos` (as ticketShareSql gives them), in their order,
// worked out by the server in one statement.
QList<int> ticketShares(vdb::Connection& company, const QStringList& docnos);

} // namespace services
