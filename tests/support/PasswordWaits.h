// The waits after wrong passwords recorded instead of slept, for the tests
// of the forms that ask for a password.
#pragma once

#include "shell/core/Passwords.h"
#include "support/FormTesting.h"

#include <QList>
#include <QString>

namespace vtest {

// Each wait is recorded in `waits` and passes at once: the stored times of
// the operators' counted attempts in `database` move back by as much, so the
// next attempt is due as it would be after the wait.
inline void recordPasswordWaits(const QString& database, QList<int>* waits)
{
    passwords::setWait([database, waits](int seconds) {
        *waits << seconds;
        exec(database, QStringLiteral("update login set lastfailure = lastfailure - interval %1 second"
                                      " where lastfailure is not null")
                           .arg(seconds));
    });
}

} // namespace vtest
