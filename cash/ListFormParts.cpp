#include "cash/ListFormParts.h"

#include "platform/ui/Guard.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace cash {

void wirePopup(QWidget* form, QMenu* menu, QWidget* grid)
{
    for (QAction* a : menu->actions()) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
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
    vsheet::ExportOptions options;
    options.title = title;
    options.headings = headings;
    options.headingRow = 5;
    options.firstRow = 6;
    options.firstColumn = 2;
    options.kinds = QVector<vsheet::ColumnKind>(headings.size(), vsheet::ColumnKind::Text);
    return options;
}

} // namespace cash
