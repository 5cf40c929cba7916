// Small pieces the ticket windows share: the pop-up menu whose "اغلاق" item
// (Esc) closes the window, Esc itself taken before the main window's exit
// item sees it, and rows of lists kept on one index.
#pragma once

#include <QList>

class QAction;
class QComboBox;
class QKeyEvent;
class QMenu;

namespace vui {
class Form;
}

namespace tickets {

// The window's pop-up menu with its close item; `closeItem` receives it.
QMenu* closeMenu(vui::Form* form, QAction*& closeItem);
// Esc without Ctrl or Alt: closes the window and says it took the key.
bool closeOnEsc(vui::Form* form, const QKeyEvent* event);

// Lists filled in one pass from one query, so that one index selects the
// same record in each: choosing in any of them selects that index in all.
void keepInStep(const QList<QComboBox*>& lists);

} // namespace tickets
