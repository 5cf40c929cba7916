// The program's clock. Every "now" of the program goes through here, so that
// tests set a fixed time (or move it) instead of sleeping. It needs only
// QtCore: the core library reads it as well as the windowed code.
#pragma once

#include <QDateTime>

namespace vclock {

// The workstation's clock.
QDateTime nowUtc();
QDateTime nowLocal();
// The server's date and time: the workstation's UTC clock plus two hours,
// stamped as UTC. The server itself is not asked.
QDateTime serverNow();
// Milliseconds since an arbitrary start, like the tick counter; follows the
// override too.
qint64 tickCount();

void setOverride(const QDateTime& utc);  // an invalid time clears it
void advance(qint64 msecs);              // moves an overridden clock
void clearOverride();

} // namespace vclock
