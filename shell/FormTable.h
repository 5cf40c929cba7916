// The forms that menu items open, by class name. Every form class is one line
// of registerAllForms() (shell/app/Forms.cpp); a class that is not registered
// is not built yet and its menu item opens nothing.
#pragma once

#include "platform/ui/Form.h"

#include <QString>

#include <functional>

void registerForm(const QString& className, std::function<vui::Form*()> create);
// Registers every form of the program; the program and the tests call it once.
void registerAllForms();

// Creates the form of `className` and stores it in its global variable;
// null when the class is not registered.
vui::Form* createForm(const QString& className);
bool formAvailable(const QString& className);

// The usual way to make a form: create it and point its global variable at it
// (a second instance replaces the first in the variable; the first stays open).
template <class F>
vui::Form* makeForm(vui::FormRef<F>& global)
{
    F* form = new F();
    global = form;
    return form;
}
