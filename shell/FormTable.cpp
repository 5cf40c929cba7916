#include "shell/FormTable.h"

#include <QHash>

namespace {

QHash<QString, std::function<vui::Form*()>>& registry()
{
    static QHash<QString, std::function<vui::Form*()>> forms;
    return forms;
}

} // namespace

void registerForm(const QString& className, std::function<vui::Form*()> create)
{
    registry().insert(className, std::move(create));
}

vui::Form* createForm(const QString& className)
{
    const auto it = registry().constFind(className);
    return it == registry().cend() ? nullptr : (*it)();
}

bool formAvailable(const QString& className) { return registry().contains(className); }
