// The one table of the program's forms and form variables. Every form class
// is one line of registerAllForms() (shell/app/Forms.cpp): its class name,
// how to make it, and its global variable. A class that is not registered is
// not built yet and its menu item opens nothing.
//
// A form variable is found by its name (the class name without the leading
// "T"): pick-lists deliver into whatever form a variable holds at that
// moment. Opening a form through the table points its variable at it; the
// variable is a guarded pointer, so it is null again once the form closes
// and is freed. Forms of later subsystems that only receive picks make their
// variable known with registerFormVariable().
#pragma once

#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

#include <functional>

// The usual way to make a form: create it and point its global variable at it
// (a second instance replaces the first in the variable; the first stays open).
template <class F>
vui::Form* makeForm(vui::FormRef<F>& global)
{
    F* form = new F();
    global = form;
    return form;
}

// A class whose variable is not in the table (a stand-in of a test, a form
// made some other way).
void registerForm(const QString& className, std::function<vui::Form*()> create);

// Registers every form of the program; the program and the tests call it once.
void registerAllForms();

// Creates the form of `className` and stores it in its global variable;
// null when the class is not registered.
vui::Form* createForm(const QString& className);
bool formAvailable(const QString& className);
QStringList registeredForms();

// ---- form variables
// Makes a form variable known by its name; `current` returns the form it
// holds now (null when none). Registering a name again replaces it.
void registerFormVariable(const QString& name, std::function<QWidget*()> current);
void unregisterFormVariable(const QString& name);
// The live form a variable holds; null when none (closed, never opened, or
// never registered).
QWidget* formVariable(const QString& name);
// "TAgency" -> "Agency".
QString variableNameOf(const QString& className);

// A class with its global variable, registered under the class name without
// its leading "T" (TAgency -> Agency).
template <class F>
void registerForm(const QString& className, vui::FormRef<F>& global)
{
    registerForm(className, [&global] { return makeForm(global); });
    registerFormVariable(variableNameOf(className), [&global]() -> QWidget* { return global.data(); });
}
