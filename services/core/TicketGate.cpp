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
    q.setSql(lockTicketNumbersStatement(q, docnos));
    q.exec();
}

QString lockTicketNumbersStatement(vdb::Query& q, const QStringList& docnos)
{
    return core::checkGateStatement(q, QStringLiteral("ticket"), docnos);
}

} // namespace services
