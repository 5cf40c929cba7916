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

int Context::operatorNo() const
{
    bool ok = false;
    const int no = operatorId.trimmed().toInt(&ok);
    return ok ? no : 0;
}

QDateTime Context::serverNow() const { return vclock::serverNow(); }

QDateTime Context::workstationNow() const { return vclock::nowLocal(); }

} // namespace core
