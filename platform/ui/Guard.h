// The error guard every handler of a form runs under: an error a handler
// raises is shown to the operator in the error box (through the dialog
// layer, so tests record it), written to the program's log, and the form
// goes on. A database error has already rolled its transaction back by the
// time it reaches the guard, so nothing is left half-written.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vui {

// Where the guard's log lines go. The ui layer knows no log file; the
// program installs its own writer at start-up. Without one the line goes to
// Qt's warning output.
using ErrorLogger = std::function<void(const QString& line)>;
void setErrorLogger(ErrorLogger logger);
// Writes one line to the program's log (Qt's warning output without one).
void logLine(const QString& line);

// Shows `text` in the error box and logs it together with `where` (the form
// or component whose handler failed; may be empty).
void reportError(const QString& text, const QString& where = {});
void reportError(const std::exception& e, const QString& where = {});
// The same for a failure the form answers with its own message: `lead` (the
// program's Arabic text) over what the operator is told of `e`; the log
// keeps the server's text.
void reportError(const QString& lead, const std::exception& e, const QString& where);
// The name a log line gives to the handler's owner.
QString describe(const QObject* owner);

// Runs `work`; an error it raises is reported and swallowed.
template <class F>
void runGuarded(F&& work, const QString& where = {})
{
    try {
        std::forward<F>(work)();
    } catch (const std::exception& e) {
        reportError(e, where);
    } catch (...) {
        reportError(QStringLiteral("Unknown error"), where);
    }
}

// The same, naming `owner` as it is called when the error happens (a form
// gets its name after its base has connected its handlers).
template <class F>
void runGuarded(F&& work, const QObject* owner)
{
    try {
        std::forward<F>(work)();
    } catch (const std::exception& e) {
        reportError(e, describe(owner));
    } catch (...) {
        reportError(QStringLiteral("Unknown error"), describe(owner));
    }
}

namespace detail {

// Calls `f` with the longest leading part of the signal's arguments it
// accepts, as Qt does for a slot that takes fewer arguments than the signal.
template <class F, class Tuple, std::size_t N = std::tuple_size_v<Tuple>>
void callWithLeading(F& f, Tuple& args)
{
    if constexpr ([]<std::size_t... I>(std::index_sequence<I...>) {
                      return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
                  }(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::invoke(f, std::get<I>(args)...);
        }(std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the handler accepts none of the signal's arguments");
        if constexpr (N > 0)
            callWithLeading<F, Tuple, N - 1>(f, args);
    }
}

} // namespace detail

// The handler wrapped in the guard; usable as a slot of any signal whose
// leading arguments the handler accepts. `owner` names it in the log.
template <class F>
auto guarded(F handler, const QObject* owner = nullptr)
{
    return [handler = std::move(handler), owner = QPointer<const QObject>(owner)](auto&&... args) mutable {
        auto tuple = std::forward_as_tuple(args...);
        runGuarded([&] { detail::callWithLeading(handler, tuple); }, owner.data());
    };
}

// QObject::connect with the handler under the guard: the way every form
// connects its components to its handlers.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection connect(const Sender* sender, Signal signal, const QObject* receiver, Handler handler)
{
    return QObject::connect(sender, signal, receiver, guarded(std::move(handler), receiver));
}

} // namespace vui
