// How an amount is shown on a screen, a print, a list or an export: the one
// formatter of the program's figures. `places` is the company's (0 to 4) or
// what a report fixes; the value is rounded half away from zero to it.
#pragma once

#include "shell/core/Money.h"

#include <QString>

namespace money {

enum class Shown {
    Grouped,        // "###,###,##0.000": "1,250.500", "0.000", "-75.000"
    NoLeadingZero,  // "###,###,###.000": ".500", ".000", "-.250"
    Plain,          // "0.000": "1250.500", without separators
};

QString shown(const Amount& value, int places, Shown style = Shown::Grouped);

} // namespace money
