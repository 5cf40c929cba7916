// Ledger rows chosen in one window and acted on by a save made later,
// perhaps from another window: the services picked into a workstation's
// invoice scratch table are billed when the invoice is saved, the lines put
// on a claim being prepared are asked of the customer when it is saved. What the rows
// were when they were picked is kept in the company's `chosenrows`, under
// the chooser's name (`holder`: the scratch table) and the service each row
// belongs to, so that the save can hand them to ledger::unchangedRowsCheck
// and refuse a service repriced, moved, settled or claimed since the pick.
#pragma once

#include "ledger/core/Posting.h"

#include <QList>
#include <QString>

namespace ledger {

// Inside the caller's transaction: the customer-ledger rows of the services
// `usns` as they stand now, kept for `holder` (a service kept before for it
// is replaced).
void keepChosenServices(const core::Context& ctx, const QString& holder, const QList<qint64>& usns);

// The rows kept for `holder` of the services `usns`, as they were when
// kept (a plain read). A service picked before the rows were kept has none.
QList<ChosenRow> keptChosenServices(const core::Context& ctx, const QString& holder, const QList<qint64>& usns);

// The statement that forgets what `holder` kept of the services `usns`
// (every service when empty), for a save that sends it with its last
// statement.
QString forgetChosenServicesStatement(const core::Context& ctx, const QString& holder, const QList<qint64>& usns = {});
// What `holder` kept of services that none of the lines of its scratch
// table `table` names any more (column `usn`), forgotten.
void forgetUnlistedServices(const core::Context& ctx, const QString& holder, const QString& table);

// The same for customer-ledger rows chosen one by one (a claim's lines), by
// their own key: kept under the service 0 whatever their service, so that
// they never meet the services a holder keeps. A row kept before for
// `holder` is replaced.
void keepChosenRows(const core::Context& ctx, const QString& holder, const QList<qint64>& sns);
// The rows `sns` kept for `holder`, as they were when kept (a plain read). A
// row chosen before rows were kept has none.
QList<ChosenRow> keptChosenRows(const core::Context& ctx, const QString& holder, const QList<qint64>& sns);
// What `holder` kept of rows that none of the lines of its scratch table
// `table` names any more (column `sn`), forgotten; every row when `table`
// is empty.
void forgetUnlistedRows(const core::Context& ctx, const QString& holder, const QString& table);

} // namespace ledger
