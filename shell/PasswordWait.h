// A password asked for by a form (the old one to change it, a higher
// operator's to delete him), checked as a counted attempt without freezing
// the window while the attempt waits its turn.
#pragma once

#include "shell/core/Passwords.h"

#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace vdb {
class Connection;
}

namespace shell {

// The words of a countdown before a password is checked.
QString passwordWaitText(int seconds);

// A hidden countdown line for `form`, named "lblWait", for the caller to
// place in its layout.
QLabel* makePasswordWaitLabel(QWidget* form);

// Counts the attempt, waits its turn and checks the password. While it
// waits the form keeps drawing and answering: its boxes and buttons but
// `stayOpen` are closed to input, and its "lblWait" line counts the seconds
// down. Nothing when the form was closed (or the program ended) during the
// wait: the attempt stays counted, the password unchecked.
std::optional<passwords::Check> checkPasswordOnForm(QWidget* form, vdb::Connection& ops, const QString& userid,
                                                    const QString& password, const QList<QWidget*>& stayOpen = {});

} // namespace shell
