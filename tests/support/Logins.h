// The logout and login of the main window as an operator does them on the
// login form, for the tests that follow several operators in turn.
#pragma once

#include <QString>

namespace vtest {

// "تسجيل خروج", then the login form answered by keys: the branch chosen in
// its list, the user sign and the password typed, Enter after each. The
// test fails unless the operator is then logged in. A published password is
// answered by TAuthenitication::newPasswordPrompt, which the caller sets.
void logOutAndIn(const QString& branch, const QString& number, const QString& password);

} // namespace vtest
