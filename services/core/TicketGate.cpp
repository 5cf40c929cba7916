#include "services/core/TicketGate.h"

#include "shell/core/CheckGate.h"

namespace services {

void lockTicketNumbers(vdb::Connection& company, const QStringList& docnos)
{
    if (docnos.isEmpty())
        return;
    vdb::Query q(company);
    q.setSql(core::checkGateStatement(q, QStringLiteral("ticket"), docnos));
    q.exec();
}

} // namespace services
