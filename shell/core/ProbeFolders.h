// The folders that the ticket-file probe outside the program watches
// (`organizeroute`), kept by the probe-folder form.
#pragma once

#include "shell/core/Context.h"

#include <QString>

namespace probe {

enum class AddStatus { Added, NoPath, PathTaken };

// The message the form shows for the status (the confirmation for Added).
QString message(AddStatus status);

// Adds a folder with its remark. A folder is listed once: one already there
// (also one added by another workstation a moment earlier) is refused.
AddStatus addFolder(const core::Context& ctx, const QString& path, const QString& remarks);

// Removes the one row `sn`; false when it is no longer there.
bool removeFolder(const core::Context& ctx, qint64 sn);

} // namespace probe
