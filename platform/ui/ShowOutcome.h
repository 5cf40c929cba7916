// How a form shows what a window-free operation answered it (a save, a
// modification, a void, a check), the one way every form does it:
//
//   - each question in a Yes/No box, its answer handed to the operation's
//     continuation, until the operation is done or refused; the box is a
//     confirmation when the question's severity says so, otherwise as the
//     style chooses (a warning by default);
//   - a refusal's message in an OK box of the kind its severity says (a
//     refusal without a message, such as a question answered No, shows
//     nothing), then the focus on the box it names.
//
// showCompletion shows a saved outcome's completion text, if any, in the box
// its severity names (Information unless it says otherwise).
//
// The outcome is any type with the members of core::Outcome (asking(),
// refused(), answer(yes), message, focus, and a severity whose enum has
// Warning): the ui floor lies below the core and does not name it.
#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <QString>

#include <functional>
#include <type_traits>

class QWidget;

namespace vui {

struct OutcomeStyle {
    // The icon of a question's box, chosen by its text; none: a warning.
    std::function<MsgType(const QString& question)> question;
    // Whether a refusal puts the focus on the box it names.
    bool focus = true;
};

// The box kind of a severity (any enum with Warning, Error, Information and
// Confirmation, in core::Severity's order).
template <class Severity>
MsgType boxKind(Severity s)
{
    switch (s) {
    case Severity::Error: return MsgType::Error;
    case Severity::Information: return MsgType::Information;
    case Severity::Confirmation: return MsgType::Confirmation;
    default: return MsgType::Warning;
    }
}

// Answers the outcome's questions (`r` becomes what the last answer
// returned), then shows a refusal. True when the operation was done.
template <class Outcome>
bool showOutcome(QWidget* form, Outcome& r, const OutcomeStyle& style = {})
{
    static_assert(!std::is_const_v<Outcome>, "a question's answer replaces the outcome");
    using Severity = std::remove_cvref_t<decltype(r.severity)>;
    while (r.asking()) {
        const MsgType type = r.severity == Severity::Confirmation ? MsgType::Confirmation
                             : style.question                     ? style.question(r.message)
                                                                  : MsgType::Warning;
        r = r.answer(messageDlg(r.message, type, mbYesNo) == mrYes);
    }
    if (!r.refused())
        return true;
    if (!r.message.isEmpty())
        messageDlg(r.message, boxKind(r.severity), mbOK);
    if (style.focus && !r.focus.isEmpty())
        focusBox(form, r.focus);
    return false;
}

// Shows a saved outcome's completion text in its box (`unset`, Information
// unless told otherwise, when the severity is left at its Warning default).
// True when the operation was done.
template <class Outcome>
bool showCompletion(const Outcome& r, MsgType unset = MsgType::Information)
{
    using Severity = std::remove_cvref_t<decltype(r.severity)>;
    if (!r.saved())
        return false;
    if (!r.message.isEmpty())
        messageDlg(r.message, r.severity == Severity::Warning ? unset : boxKind(r.severity), mbOK);
    return true;
}

} // namespace vui
