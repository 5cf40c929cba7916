// Handlers of boxes, wired like the program's own: OnExit, Enter in a box,
// OnKeyPress, OnDblClick.
#pragma once

#include <QString>

#include <functional>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace vui {

// Every handler below runs under the error guard (Guard.h): an error it
// raises is shown and logged, and the box goes on.

// Runs when the focus leaves the box for another box of the program, as a
// user leaving it would — also when code moves the focus. It does not run
// when another window or a popup (a list, a calendar) takes the focus only
// for a while, nor for a box the focus never reached (when an exit handler
// sends the focus back before it arrived).
void onExit(QWidget* box, std::function<void()> handler);
// As onExit, but only when the box's text (a line box's, a list's current
// text) differs from what it held when the focus entered it. A box whose
// exit proposes defaults then keeps what the operator changed since, when
// the focus only passes through it (a panel closing, a box disabled).
void onExitChanged(QWidget* box, std::function<void()> handler);
// Takes the box's present text as the one it was entered with: a form that
// empties its boxes while the focus stays in one (a clear, a paste) makes
// what is typed or pasted next a change.
void markEntered(QWidget* box);

// Enter or Return in the box; the key is swallowed.
void onEnter(QWidget* box, std::function<void()> handler);

// Every key pressed in the box; returning true drops the key.
void onKeyPress(QWidget* box, std::function<bool(QKeyEvent*)> handler);

// A double click with the left button (on the rows of a grid or list, too).
void onDblClick(QWidget* widget, std::function<void()> handler);
// Runs when the box receives the focus (the keyboard language of a box is set here).
void onFocusIn(QWidget* box, std::function<void()> handler);

// True when the focus came into `box` by the clerk's own hand: a click, Tab
// or Shift+Tab, a shortcut, or his Enter moving along the boxes of the form.
// Focus the program gives (a form showing, a load, a save or a check putting
// the focus on a box), a window coming to the front and a list closing are
// not: the clerk did not choose the box then.
bool enteredByClerk(const QWidget* box, const QFocusEvent* event);
// Runs when the clerk enters the box (enteredByClerk), never when the
// program puts the focus there: what a box does as the clerk chooses it
// (drop its list down, fill a list he is about to tick) does not happen
// behind his back, nor takes the key he presses next.
void onClerkEntry(QWidget* box, std::function<void()> handler);

// Lets only the digits 0-9 (and the characters of `alsoAllowed`, e.g. ".")
// be typed into the box; editing and moving keys still work. A line box also
// refuses pasted or dropped text with any other character.
void allowDigitsOnly(QWidget* box, const QString& alsoAllowed = {});
// True when the key types no character or one of 0-9 and `alsoAllowed`.
bool isDigitKey(const QKeyEvent* event, const QString& alsoAllowed = {});

// True when the box can take the focus now (enabled, shown, focusable).
bool canFocus(const QWidget* box);
// Sends the focus to the box of `form` named `boxName` when there is one
// that can take it; an empty name or a box that cannot leaves the focus.
void focusBox(QWidget* form, const QString& boxName);

// Moves the focus to the next box in tab order, as Enter does on the
// program's entry forms.
void focusNext(QWidget* box);

// Every line box and editable list of `form` shows its whole text selected
// when the operator's Enter moves him there along the boxes, as Tab already
// does: what he types then replaces a shown "0.000" instead of landing after
// it. A click still only places the cursor, and the focus the program gives
// a box (a form showing, a load, a save) selects nothing.
void selectWhenEntered(QWidget* form);

} // namespace vui
