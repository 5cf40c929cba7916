/*
 * Keeps one hook for the whole process, empty at start; an exception it throws passes through
 * faultPoint to the caller.
 */
#include "shell/core/FaultHook.h"

#include <utility>

namespace core {

namespace {

FaultHook& hook()
{
    static FaultHook h;
    return h;
}

} // namespace

FaultHook setFaultHook(FaultHook h) { return std::exchange(hook(), std::move(h)); }

void faultPoint(const QString& step)
{
    if (hook())
        hook()(step);
}

void faultPoint(const char* step)
{
    if (hook())
        hook()(QLatin1String(step));
}

} // namespace core
