// The audit trail: one row in `traceop` per operation an operator performs.
// Every posting writes its audit row through here, on the context's company
// connection, inside the posting's own transaction when one is open, so the
// row is kept or lost with the rows it describes.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QString>
#include <QVariant>

namespace core {

// One audit row: the context's operator sign, server day and time (one
// reading of the clock), workstation and company. Operation and Details are
// cut to 45 characters, More1 and More2 to 25 (whole characters, never half
// a surrogate pair); an empty USN is stored as 0. Returns the row's key.
qint64 WriteTrace(const Context& ctx, const QString& Operation, const QString& Details, const QString& More1 = {},
                const QString& More2 = {}, const QString& USN = {});

// The same row as an insert not yet sent, for a caller that writes it
// inside a statement of its own; `Details` and `USN` are texts, or
// vdb::Variables of that statement (a reference or a serial the statement
// draws). `table` names the trail of another database ("`qor1`.traceop")
// for a writer on the operators' connection.
vdb::Insert traceRow(const Context& ctx, const QString& Operation, const QVariant& Details,
                     const QString& More1 = {}, const QString& More2 = {}, const QVariant& USN = {},
                     const QString& table = QStringLiteral("traceop"));

// The same row written through `writer`, a connection to another database
// of the same server (the operators'), into the trail of the company
// database `company`, so that it joins the writer's transaction.
qint64 WriteTraceVia(vdb::Connection& writer, const QString& company, const Context& ctx,
                     const QString& Operation, const QString& Details, const QString& More1 = {},
                     const QString& More2 = {});

// One change of a value kept whole: the old value in More1 and the new in
// More2, in as many rows as the longer needs at 25 characters a row (their
// `Details` followed by " 1/2", " 2/2" when more than one), so that an
// account number or an IBAN that would not fit is not cut. One row for two
// empty values. Returns how many rows were written.
int WriteTraceChange(const Context& ctx, const QString& Operation, const QString& Details, const QString& before,
                     const QString& after, const QString& USN = {});

// The audit row of an import from a workbook, written in the import's own
// transaction by every import of the chart, the customers, the vendors and
// the work table: "Import From Excel", the table written, the count of rows.
qint64 WriteImportTrace(const Context& ctx, const QString& table, int rows);

// The first n characters as a column counts them (code points).
QString leftChars(const QString& s, int n);

} // namespace core
