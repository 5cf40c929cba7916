// Small pieces the ticket windows share: the pop-up menu whose "اغلاق" item
// (Esc) closes the window, Esc itself taken before the main window's exit
// item sees it, and rows of lists kept on one index, filled from one query.
#pragma once

#include "platform/report/DocumentReport.h"

#include <QList>

class QAction;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMenu;

namespace core {
struct CompanySettings;
}

namespace vdb {
class Connection;
class Query;
} // namespace vdb

namespace vui {
class Form;
}

namespace tickets {

// The window's pop-up menu with its close item; `closeItem` receives it.
QMenu* closeMenu(vui::Form* form, QAction*& closeItem);
// Esc without Ctrl or Alt: closes the window and says it took the key.
bool closeOnEsc(vui::Form* form, const QKeyEvent* event);

// What leaving a list of a row kept in step says when its text is not one
// of its items: "هذا الاختيار غير موجود" from every list, or "هذا الرقم غير
// موجود" from the first when that one holds numbers; `Own`: the window
// checks its lists itself.
enum class UnknownPick { Choice, NumberFirst, Own };

// Lists filled in one pass from one query, so that one index selects the
// same record in each: choosing in any of them selects that index in all.
// Leaving one whose non-empty text is not in it says so and empties the row.
void keepInStep(const QList<QComboBox*>& lists, UnknownPick unknown = UnknownPick::Choice);
// Fills each list with its column of every row of `q` (list i: column i),
// nothing selected.
void fillLists(const QList<QComboBox*>& lists, vdb::Query& q);
// Deselects the lists and empties their texts.
void emptyLists(const QList<QComboBox*>& lists);
// The item of a typed-in list equal to its text, selected in the list and
// its twins; false (and every twin emptied) for a text not in the list. An
// empty text is left as it is.
bool pickTyped(QComboBox* box, const QList<QComboBox*>& twins);
// The customers' number, name and account lists, by number; an operator
// below level 2 does not see the special customers.
void fillCustomerLists(const QList<QComboBox*>& lists, vdb::Connection& company, int operatorLevel);

// A request number box left holding a number shows it in six digits.
void showSixDigits(QLineEdit* box);

// The letterhead of a ticket document: the company's four Arabic and four
// English lines in their fonts, and the logo "C:\logo.bmp" when there is one.
vrep::Letterhead companyLetterhead(const core::CompanySettings& settings);

} // namespace tickets
