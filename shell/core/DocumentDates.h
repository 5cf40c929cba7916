// The date a document's save keeps, checked where every way to the save
// passes: a form's box refuses a date beyond the documents' reach as it is
// typed, and the save refuses it again, in the same words, for any caller
// that did not come through the box.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>

#include <optional>

namespace core {

// The refusal of a document dated `date` outside the reach every document's
// date keeps (vclock::withinDocumentReach, from the server's day), nothing
// written; none when within. `box` names the date box to put the cursor in.
std::optional<Outcome<>> documentDateRefusal(const Context& ctx, const QDate& date, const QString& box = {});

} // namespace core
