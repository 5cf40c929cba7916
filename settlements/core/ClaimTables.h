// What the claims of services and of invoices share in writing their rows:
// dates as their columns take them, and the scratch rows a saved claim was
// made of taken out by their own keys (a row the workstation added while
// the claim was being saved stays for the next claim).
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace vdb {
class Connection;
}

namespace claims {

// NULL for a line without a date, never the empty text the server refuses.
QVariant dateValue(const QDate& d);

void deleteScratchRows(vdb::Connection& conn, const QString& table, const QList<qint64>& ids);

} // namespace claims
