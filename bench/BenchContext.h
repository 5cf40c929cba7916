// The operator context the saving benches work under: operator 0001 of
// branch 1 on workstation BENCH<n>, a company that keeps LYD at three places.
#pragma once

#include "shell/core/Context.h"

#include <QString>

namespace bench {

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
