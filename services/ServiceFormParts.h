// What the service forms (registration, ticket issue) do alike with their
// boxes, whatever each form calls them: the lists' refusals and moves, the
// undo's emptying, a tax box's text and the issuing employee's sign.
#pragma once

#include "platform/ui/Boxes.h"

#include <QDate>
#include <QString>

#include <functional>
#include <initializer_list>

class QComboBox;
class QLineEdit;
class QWidget;

namespace services::formparts {

// The first entry, its text shown too: with the first entry already
// current, choosing it again would leave a refused text in the box.
void selectFirst(QComboBox* box);
// Moves the focus to the list and drops it down.
void focusAndDrop(QComboBox* box, bool highlightFirst = false);
// The server's date as the main window last read it.
QDate serverDate();
// A list left with a text that is none of its entries (or empty, unless
// `emptyAllowed`) shows `message` and is emptied; an entry typed is chosen.
// True when the text stands.
bool checkInList(QComboBox* box, const QString& message, bool emptyAllowed);
// The undo's emptying: every line box of `form` (not a list's or a date's
// own, not those in `keep`) cleared, every list without a choice or text.
void emptyBoxes(QWidget* form, std::initializer_list<const QWidget*> keep);
// A tax box as it reads once left: an empty box reads 0, and the amount is
// written in the company's format `zeroText`; a text that is no number
// stays as typed.
QString taxBoxText(const QString& text, const QString& zeroText);
// The issuing employee's box left: the sign upper-cased and looked up among
// the issuing staff by `findStaff` (the hint shows what was found); a sign not found is
// refused and the box emptied.
void staffSignExit(QComboBox* box, const std::function<QString(const QString& sign)>& findStaff);

// The route panel's boxes: the twelve route points xR1..xR12 (of `kind`,
// each `width` pixels; Enter walks them and then goes to xcb1), and the
// tax rows from `firstTaxRow` on: WV, YR, YQ, XT, LY, CP, PE (xe1..xe5,
// xe7, xe77), the read-only total xe6 and the OK and help buttons.
QList<vui::BoxSpec> routeBoxes(vui::BoxKind kind, int width);
QList<vui::BoxSpec> taxBoxes(int firstTaxRow);
// The object name of route point i (0..11).
QString routeName(int index);

// The route panel's OK on the price boxes. A ticket's description is its
// route, read-only; a tax total that is not zero becomes its vendor taxes,
// read-only, and true asks for a new pricing. Any other service's
// description is the operator's again, emptied; its vendor taxes are zero.
bool takeRoutePanel(bool ticket, const QString& route, const QLineEdit* taxTotal, QLineEdit* vendorTaxes,
                    QLineEdit* description, const QString& zeroText);

} // namespace services::formparts
