// Reading the audit trail back: the search of a period with its optional
// filters, and the rows of one operation. Every value an operator types is
// bound as a parameter; the statement's text is fixed.
#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace audittrail {

// The columns both viewers read, in this order, ordered by `sn`.
inline const QString kColumns = QStringLiteral("opid, xdate, xtime, lower(pc) as pc, more1, more2, operation, details, usn");

// The operation texts that the service modification writes, offered as
// ready-made operation filters.
const QStringList& serviceModificationOperations();

struct Filter {
    QDate from;
    QDate to;
    // Each filter applies only when set. The four texts match anywhere in
    // their column (an empty text matches every row); the operator sign and
    // the workstation must be equal (an empty one matches only empty values).
    std::optional<QString> operation;
    std::optional<QString> details;
    std::optional<QString> more1;
    std::optional<QString> operatorSign;
    std::optional<QString> more2;
    std::optional<QString> workstation;
};

// Opens `q` on the rows of the period (whole days, both ends included)
// that pass the filter, in the order they were written.
void openSearch(vdb::Query& q, const Filter& filter);

// Opens `q` on the rows of the operation with that serial, in the order
// they were written. A serial of 0 (rows of no operation) leaves `q` as
// it is and returns false.
bool openOperation(vdb::Query& q, qint64 seqsn);

} // namespace audittrail
