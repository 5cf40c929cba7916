// A command greyed for want of one of the operator's rights says which
// right: in its tip when the mouse rests on it, in the main window's status
// line when the mouse enters it, and at once when it is clicked. Every form
// that greys a button or a menu command by a right does it here.
#pragma once

#include <QString>

class QAction;
class QWidget;

namespace vui {

// Enables `command` when `granted`; otherwise greys it and gives it the
// words naming `right` (the caption the rights form shows for it). A tip of
// its own comes back once the right is granted.
void enableByRight(QWidget* command, bool granted, const QString& right);
void enableByRight(QAction* command, bool granted, const QString& right);

// Enables or greys `command` for a reason other than a right (every menu
// before a login, the administrator's menus): the words of a missing right
// it carried go, and its own tip comes back.
void enableCommand(QAction* command, bool enabled);

// Enables `command` when `greyedBy` is null; otherwise greys it as
// `greyedBy` is greyed, with the words of the right that one wants (none
// when it is greyed for another reason). A toolbar button that runs a menu
// command follows the command so.
void enableAs(QAction* command, const QAction* greyedBy);

// What a command greyed for want of `right` says.
QString missingRightText(const QString& right);

// What a window or command of the program's administrator (the
// administrator's right) says to anyone else; from `fromLevel` on (0: any
// level) when it also asks a level.
QString administratorOnlyText(int fromLevel = 0);

} // namespace vui
