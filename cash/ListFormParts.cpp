/*
 * Two helpers for list windows: one hangs a menu's actions and right clicks on a form, the other
 * sets up a sheet export.
 */
#include "cash/ListFormParts.h"

#include "platform/ui/Guard.h"
#include "shell/ReportWindow.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace cash {

void wirePopup(QWidget* form, QMenu* menu, QWidget* grid)
{
    for (QAction* a : menu->actions()) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Adding the action to the form keeps its key live while the menu is closed.
        form->addAction(a);
    }
    for (QWidget* w : {form, grid}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        vui::connect(w, &QWidget::customContextMenuRequested, form,
                     [menu, w](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
    }
}

vsheet::ExportOptions textSheet(const QString& title, const QStringList& headings)
{
    return reportui::listSheet(title, headings, 2);
}

} // namespace cash
