/*
 * Turns the shared date reach check into a refusal a save can return, judged from the server's
 * day, not the workstation's clock.
 */
#include "shell/core/DocumentDates.h"

#include "platform/clock/DocumentDates.h"

namespace core {

std::optional<Outcome<>> documentDateRefusal(const Context& ctx, const QDate& date, const QString& box)
{
    const QDate today = ctx.serverNow().date();
    if (vclock::withinDocumentReach(date, today))
        return std::nullopt;
    return Outcome<>::refuse(vclock::farDateRefusal(date, today), box);
}

} // namespace core
