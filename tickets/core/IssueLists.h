// What the ticket-issue form reads besides the service lists it shares with
// the registration form: the chart accounts its vendor and customer lists
// offer, and the city codes of its route boxes, to which it adds a code the
// operator confirms.
#pragma once

#include "shell/core/Context.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tickets {

struct ChartAccount {
    QString number;  // acclist.ano
    QString name;    // acclist.aname
};
// Every chart account, by number.
QList<ChartAccount> chartAccounts(const core::Context& ctx);

// Every city code, by code.
QStringList cityCodes(const core::Context& ctx);
// Adds `code` as typed, without a name; a code already there (in any case)
// is left as it is. The code must be 1 to 3 characters.
void addCityCode(const core::Context& ctx, const QString& code);

} // namespace tickets
