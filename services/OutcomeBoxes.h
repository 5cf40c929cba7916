// How the service forms show what a window-free operation answers: a
// question in a Yes/No box (warning icon) until the operation is done or
// refused; a refusal with a message in its box (warning or error), the
// focus put on the box it names; a refusal without a message shows nothing.
#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "shell/core/Outcome.h"

#include <QWidget>

namespace services {

// The outcome once every question is answered; true when it is done.
template <class Numbers>
bool settleOutcome(QWidget* form, core::Outcome<Numbers>& r)
{
    while (r.asking())
        r = r.answer(vui::messageDlg(r.message, vui::MsgType::Warning, vui::mbYesNo) == vui::mrYes);
    if (r.saved())
        return true;
    if (!r.message.isEmpty())
        vui::messageDlg(r.message, r.severity == core::Severity::Warning ? vui::MsgType::Warning : vui::MsgType::Error,
                        vui::mbOK);
    if (!r.focus.isEmpty())
        vui::focusBox(form, r.focus);
    return false;
}

} // namespace services
