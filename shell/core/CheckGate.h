// A look that decides whether to insert a row that may not be there yet
// (a ticket registered already, a cheque received already) finds nothing
// to lock while the row is missing: two saves of the same value both find
// nothing and both insert. Each first takes the row of the value's gate in
// `checkgate` (rows the schema makes, one per share of the values; a share
// is the value's collation weights without trailing blanks, CRC32, modulo
// 1024), holds it until it ends, and only then looks: a second save of the
// same value waits there and then finds the first's row. These rows come
// first in a save's lock order, before the rows it acts on and the counters.
#pragma once

#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// The statement that takes the rows of gate `gate` that `values` fall in
// (compared as the look compares them: case and trailing blanks aside), by
// writing them (a cluster certifies the rows a save writes, not its locks),
// in ascending order, with the values bound on `q` as :cg0, :cg1, ...: for
// a caller that sends it, inside its transaction, with its look in one
// round trip. std::invalid_argument for a gate name that is not a plain
// name.
QString checkGateStatement(vdb::Query& q, const QString& gate, const QStringList& values);

// The share a value falls in, as an expression of `operand` (a column or a
// parameter holding the value), for a caller that lets the server compute
// the shares as it reads the values.
QString checkGateShareSql(const QString& operand);

// The statement that takes the rows of gate `gate` for `shares` (as
// checkGateShareSql gave them) as checkGateStatement does; empty for no
// shares. std::invalid_argument for a share outside 0..1023.
QString checkGateSharesStatement(const QString& gate, QList<int> shares);

// The shares `values` fall in, as checkGateShareSql gives them, in the
// values' order, worked out by the server in one statement for the whole
// list (for a caller that takes the rows of hundreds of values at a time by
// checkGateSharesStatement: a statement with an expression for each value
// costs the server far more).
QList<int> checkGateShares(vdb::Connection& connection, const QStringList& values);

} // namespace core
