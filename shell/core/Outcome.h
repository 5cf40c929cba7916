// What a save, a modification or a void of a document answers its form:
//
//   - saved: the document's numbers (`numbers`, a struct of the document's
//     own: its entry, operation serial, invoice number...), and a message
//     to show when the document has a completion text;
//   - refused: nothing was written; `message` says why in Arabic, `focus`
//     names the box to put the cursor in (the box's object name; empty: none),
//     `severity` says whether to show it as a warning (missing or wrong
//     input) or an error (refused because of what is stored), and `reason`
//     is the document's own refusal code for the callers that branch on it;
//   - a question to ask before going on: `message` is the question, and
//     `answer(yes)` is the rest of the operation, which returns the next
//     Outcome (saved, refused, or another question).
//
// A document's core returns core::Outcome<ItsNumbers>; its form shows any
// of them the same way:
//
//     const auto r = journal::saveNewEntry(ctx, scratch, posting);
//     if (r.refused()) { show(r.message, r.severity); focusBox(r.focus); return; }
//     if (r.asking()) { r = r.answer(ask(r.message)); ... }
//     show r.numbers.key ...
#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace core {

// The kind of box a message is shown in. A refusal is a Warning or an Error;
// a question may say it is a Confirmation (a plain Yes/No question rather
// than a warning); a completion text may say Information or Confirmation.
enum class Severity { Warning, Error, Information, Confirmation };

// The numbers of a document that has none to give back.
struct NoNumbers {};

template <class Numbers = NoNumbers>
struct Outcome {
    enum class Kind { Saved, Refused, Question };

    Kind kind = Kind::Saved;
    Numbers numbers{};    // Saved: the document's numbers
    QString message;      // Refused: why; Question: the question; Saved: a completion text, or empty
    QString focus;        // Refused: the box to focus (object name), empty for none
    Severity severity = Severity::Warning;
    int reason = 0;       // Refused: the document's refusal code (0: none given)
    // Question: goes on with the operator's answer.
    std::function<Outcome(bool yes)> continuation;

    bool saved() const { return kind == Kind::Saved; }
    bool refused() const { return kind == Kind::Refused; }
    bool asking() const { return kind == Kind::Question; }
    // The document's refusal code as its own enum.
    template <class E>
    E reasonAs() const
    {
        return static_cast<E>(reason);
    }
    Outcome answer(bool yes) const { return continuation(yes); }

    static Outcome done(Numbers numbers, QString completion = {})
    {
        Outcome o;
        o.numbers = std::move(numbers);
        o.message = std::move(completion);
        return o;
    }
    static Outcome refuse(QString why, QString box = {}, Severity severity = Severity::Warning)
    {
        Outcome o;
        o.kind = Kind::Refused;
        o.message = std::move(why);
        o.focus = std::move(box);
        o.severity = severity;
        return o;
    }
    template <class E>
    static Outcome refuse(E code, QString why, QString box = {}, Severity severity = Severity::Warning)
    {
        Outcome o = refuse(std::move(why), std::move(box), severity);
        o.reason = static_cast<int>(code);
        return o;
    }
    static Outcome ask(QString question, std::function<Outcome(bool yes)> then,
                       Severity severity = Severity::Warning)
    {
        Outcome o;
        o.kind = Kind::Question;
        o.message = std::move(question);
        o.continuation = std::move(then);
        o.severity = severity;
        return o;
    }
    // The same refusal or question carried into another document's Outcome
    // (a posting's refusal handed up by the document that made it).
    template <class Other>
    static Outcome refusedAs(const Outcome<Other>& r)
    {
        Outcome o = refuse(r.message, r.focus, r.severity);
        o.reason = r.reason;
        return o;
    }
};

} // namespace core
