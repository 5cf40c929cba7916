/*
 * Gives window-free code its connections, settings and clock. The connections are borrowed
 * pointers, checked at each use, so a context built without one throws instead of dereferencing
 * null.
 */
#include "shell/core/Context.h"

#include "platform/clock/Clock.h"

#include <stdexcept>

namespace core {

vdb::Connection& Context::company() const
{
    if (!connection)
        throw std::logic_error("the operator context has no company connection");
    return *connection;
}

vdb::Connection& Context::operators() const
{
    if (!operatorsConnection)
        throw std::logic_error("the operator context has no operators connection");
    return *operatorsConnection;
}

void Context::setSettings(const CompanySettings& s)
{
    settings = s;
    compId = s.GenCompID;
    localCurrency = s.GenxCurr;
    // Derived here with the currency and company number; assigning `settings` directly would leave
    // these copies stale.
    places = money::placesOf(s.GenDecimalplaces);
}

int Context::operatorNo() const
{
    bool ok = false;
    // "0001" becomes 1.
    const int no = operatorId.trimmed().toInt(&ok);
    return ok ? no : 0;
}

QDateTime Context::serverNow() const { return vclock::serverNow(); }

QDateTime Context::workstationNow() const { return vclock::nowLocal(); }

} // namespace core
