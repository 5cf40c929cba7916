// The operator context the saving benches work under: operator 0001 of
// branch 1 on workstation BENCH<n>, a company that keeps LYD at three places.
#pragma once

#include "shell/core/Context.h"

#include <QString>

#include <initializer_list>

namespace bench {

// Empties the tables a run wrote, afresh rather than row by row: the rows a
// delete leaves marked until the server purges them would slow the next
// run's draws (its counters start again at 1 below thousands of such rows,
// which the locking reads of the largest number in use step over one by one).
inline void emptyTables(vdb::Connection& c, std::initializer_list<const char*> tables)
{
    for (const char* t : tables)
        c.execute(QStringLiteral("TRUNCATE TABLE ") + QLatin1String(t));
}

inline core::Context contextOn(vdb::Connection& c, int workstation = -1)
{
    core::Context ctx;
    ctx.connection = &c;
    ctx.operatorId = QStringLiteral("0001");
    ctx.userSign = QStringLiteral("BN");
    ctx.operatorLevel = 4;
    ctx.officeId = 1;
    ctx.pcName = workstation >= 0 ? QStringLiteral("BENCH%1").arg(workstation) : QStringLiteral("BENCH");
    ctx.compId = 1;
    ctx.localCurrency = QStringLiteral("LYD");
    ctx.places = 3;
    return ctx;
}

} // namespace bench
