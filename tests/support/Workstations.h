// Several workstations saving at the same moment: each runs on a company
// connection of its own, all start together.
#pragma once

#include "shell/core/Context.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace vtest {

// Runs `work(context, station)` for stations 0 .. count-1 on threads of
// their own, each with its own connection to `database` and a test context
// on it; returns each station's failure (the text of what it threw; empty
// when it finished).
std::vector<std::string> atOnce(const QString& database, int count,
                                const std::function<void(const core::Context&, int station)>& work);

} // namespace vtest
