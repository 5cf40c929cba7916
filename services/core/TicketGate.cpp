/*
 * Ties the shared check gate of core to the gate named 'ticket'; the share rule and the
 * statements' text come from there.
 */
#include "services/core/TicketGate.h"

#include "shell/core/CheckGate.h"

namespace services {

QString ticketShareSql(const QString& operand)
{
    return core::checkGateShareSql(operand);
}

void lockTicketNumbers(vdb::Connection& company, const QStringList& docnos)
{
    if (docnos.isEmpty())
        return;
    vdb::Query q(company);
    q.setSql(core::checkGateStatement(q, QStringLiteral("ticket"), docnos));
    q.exec();
}

QString lockTicketSharesSql(QList<int> shares)
{
    return core::checkGateSharesStatement(QStringLiteral("ticket"), std::move(shares));
}

QList<int> ticketShares(vdb::Connection& company, const QStringList& docnos)
{
    // No gate name goes in here, unlike in the two locking functions.
    return core::checkGateShares(company, docnos);
}

} // namespace services
