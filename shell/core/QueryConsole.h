// The maintenance query console: one free statement of the administrator,
// allowed only after a challenge and response, and a viewer of six business
// tables by document number and dates.
//
// The response is an HMAC of the challenge and the day under the
// installation's console key, which only the administrator's support holds;
// a rule written in the program alone would be known to everyone who can
// read the program.
#pragma once

#include "shell/core/Context.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace vdb {
class Query;
}

namespace console {

// Who may open the console and run statements: an administrator above level 2.
bool mayUse(bool isVantoroAdmin, int operatorLevel);

// Five decimal digits, each drawn on its own; never equal to `previous`, so
// a response computed for the challenge before is always refused.
QString drawChallenge(const QString& previous = {});

// The expected response to `challenge` on `day`: a decimal integer (no
// leading zeros) below one million. Empty when no key is set.
QString expectedResponse(const QString& challenge, const QDate& day, const QByteArray& key);

// Compares the typed response character for character.
bool responseMatches(const QString& challenge, const QString& typed, const QDate& day, const QByteArray& key);

// What a statement did: whether it returned rows (the query stays open on
// them) and how many rows it returned or changed.
struct RunResult {
    bool hasRows = false;
    quint64 rows = 0;
};

// True when a statement could change or remove the audit trail, which the
// maintenance tools never run: it names `traceop` and is anything but a read
// (select, show, describe, explain), or it drops a whole database, or its
// text is not in the statement itself (prepare, execute).
bool changesAuditTrail(const QString& statement);
// The refusal the tools show for such a statement.
QString auditTrailRefusal();

// The program log's line for a statement run by operator `sign`: its first
// word and its length, never its text (which may carry a password or a
// customer's data).
QString logLine(const QString& sign, const QString& statement);

// The audit rows of a statement a maintenance tool runs, written on their own
// (committed before the statement runs, so even one that fails or ends the
// session leaves its trace): the statement's whole text, 45 characters a
// row, under `operation`, the operator level in more1 and, when it takes
// more than one row, "part/parts" in more2.
void traceStatement(const core::Context& ctx, const QString& operation, const QString& statement);

// Runs the administrator's statement on `query` (of the context's company
// connection) after its audit rows (operation "QueryForm"). A statement that
// could change the audit trail is refused (std::runtime_error with
// auditTrailRefusal()) and nothing runs.
RunResult runStatement(const core::Context& ctx, vdb::Query& query, const QString& statement);

// ---------------------------------------------------------------- viewer

// The viewer's tables in the order of its list.
const QStringList& viewerItems();   // "قبض", "صرف", ...
QString viewerTable(int item);      // receipt, paidout, details, foreigntrans, foretax, foredetails; "" when none

// Prepares `query` for the viewer: table `item` (an index of viewerItems()),
// the document number and the day range. The number and the days are
// parameters; only the fixed table names become SQL text.
void prepareViewer(vdb::Query& query, int item, const QString& number, const QDate& from, const QDate& to);

} // namespace console
