// What the fees report and the receipts and payments list share in their
// windows: the popup menu whose items' keys work anywhere on the window (the
// hidden ones' too) and which a right click on the window or its grid
// shows, and the export of their rows as texts under named headings (row 5
// from column 2, the rows from row 6).
#pragma once

#include "platform/sheet/Sheet.h"

#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace cash {

void wirePopup(QWidget* form, QMenu* menu, QWidget* grid);

vsheet::ExportOptions textSheet(const QString& title, const QStringList& headings);

} // namespace cash
