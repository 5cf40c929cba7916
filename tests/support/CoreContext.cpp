#include "support/CoreContext.h"

namespace vtest {

core::Context coreContext(vdb::Connection& connection, int places)
{
    core::Context c;
    c.connection = &connection;
    c.operatorId = QStringLiteral("0001");
    c.userSign = QStringLiteral("AH");
    c.operatorLevel = 4;
    c.officeId = 1;
    c.pcName = QStringLiteral("WS-TEST");
    c.scratchSuffix = QStringLiteral("01");
    c.tempProforma = QStringLiteral("temproforma01");
    c.tempurProforma = QStringLiteral("tempurchproforma01");
    c.compId = 35;
    c.localCurrency = QStringLiteral("LYD");
    c.places = places;
    return c;
}

} // namespace vtest
