#include "platform/clock/Clock.h"

#include <QElapsedTimer>

#include <mutex>

namespace vclock {

namespace {

constexpr qint64 kServerOffsetSecs = 120 * 60;

std::mutex clockMutex;
QDateTime overrideUtc;     // guarded by clockMutex
qint64 overrideTicks = 0;  // guarded by clockMutex

// Without TZ the C library looks at /etc/localtime again (a stat) for
// every local time it gives, and a save asks for several (its audit rows'
// date and time). TZ naming that same file has it read once; a TZ the
// machine sets is kept as it is. Set before main, while one thread runs.
const bool zoneReadOnce = [] {
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    return true;
}();

QElapsedTimer& monotonic()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}

} // namespace

QDateTime nowUtc()
{
    std::lock_guard<std::mutex> g(clockMutex);
    if (overrideUtc.isValid())
        return overrideUtc;
    return QDateTime::currentDateTimeUtc();
}

QDateTime nowLocal() { return nowUtc().toLocalTime(); }

QDateTime serverNow()
{
    const QDateTime shifted = nowUtc().addSecs(kServerOffsetSecs);
    return QDateTime(shifted.date(), shifted.time(), Qt::UTC);
}

qint64 tickCount()
{
    std::lock_guard<std::mutex> g(clockMutex);
    if (overrideUtc.isValid())
        return overrideTicks;
    return monotonic().elapsed();
}

void setOverride(const QDateTime& utc)
{
    std::lock_guard<std::mutex> g(clockMutex);
    overrideUtc = utc.isValid() ? utc.toUTC() : QDateTime();
    overrideTicks = monotonic().elapsed();
}

void advance(qint64 msecs)
{
    std::lock_guard<std::mutex> g(clockMutex);
    if (overrideUtc.isValid()) {
        overrideUtc = overrideUtc.addMSecs(msecs);
        overrideTicks += msecs;
    }
}

void clearOverride() { setOverride(QDateTime()); }

} // namespace vclock
