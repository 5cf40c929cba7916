/*
 * Keeps two tables by name: functions that make forms, and functions that return the widget a form
 * variable holds now. Lookups are case-sensitive, and an unknown name gives null.
 */
#include "shell/FormTable.h"

#include <QHash>

namespace {

QHash<QString, std::function<vui::Form*()>>& classes()
{
    // Made on first use, so a registration from another file's static initializer finds the table
    // ready.
    static QHash<QString, std::function<vui::Form*()>> forms;
    return forms;
}

QHash<QString, std::function<QWidget*()>>& variables()
{
    static QHash<QString, std::function<QWidget*()>> v;
    return v;
}

} // namespace

void registerForm(const QString& className, std::function<vui::Form*()> create)
{
    classes().insert(className, std::move(create));
}

vui::Form* createForm(const QString& className)
{
    const auto it = classes().constFind(className);
    return it == classes().cend() ? nullptr : (*it)();
}

bool formAvailable(const QString& className) { return classes().contains(className); }

QStringList registeredForms()
{
    QStringList names = classes().keys();
    names.sort();
    return names;
}

void registerFormVariable(const QString& name, std::function<QWidget*()> current)
{
    variables().insert(name, std::move(current));
}

void unregisterFormVariable(const QString& name) { variables().remove(name); }

QWidget* formVariable(const QString& name)
{
    const auto it = variables().constFind(name);
    // An empty function counts as no form; calling it would throw.
    return it == variables().cend() || !*it ? nullptr : (*it)();
}

QString variableNameOf(const QString& className)
{
    // Only one leading T goes: "TTable" gives "Table".
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}
