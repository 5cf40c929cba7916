// An operator context for tests of the core library: a company connection
// of the test database and the operator, workstation and company settings
// that the test main window uses too (operator "0001" signing "AH", branch
// 1, workstation "WS-TEST" with suffix "01", company 35 in LYD).
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QString>

namespace vtest {

// A context on `connection`, with the company's decimals `places`.
core::Context coreContext(vdb::Connection& connection, int places = 3);

} // namespace vtest
