// Small checks on texts typed or read from files, shared by the core and the
// forms so that a number is judged the same way wherever it is entered.
#pragma once

#include <QStringView>

namespace vtext {

// True for a text of ASCII digits only, and not empty. Arabic-Indic digits
// and signs are refused: the columns these texts go to hold Latin digits.
bool isDigits(QStringView text);

} // namespace vtext
