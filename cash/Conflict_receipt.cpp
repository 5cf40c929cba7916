/*
 * Reads the conflict receipts into list_ and shows them in a grid whose columns are made from the
 * list itself. A double-click voids the current receipt through the window-free core and, once
 * that has succeeded, drops its row from list_. Both paths end in showList, which must run after
 * each change of list_.
 */
#include "cash/Conflict_receipt.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"

#include <QPushButton>

vui::FormRef<TConflict_receipt> Conflict_receipt;

TConflict_receipt::TConflict_receipt(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Conflict_receipt"));
    setWindowTitle(QStringLiteral("Conflict Receipt"));
    setLayoutDirection(Qt::LeftToRight);
    resize(1000, 500);
    btn1 = makeButton("btn1", QStringLiteral("عرض"));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({}, {btn1});
    addBody(DBGrid1);
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

void TConflict_receipt::showList()
{
    QList<vui::RowGridModel::Column> columns;
    // The columns are known only after a read, so they are rebuilt each time. Each one captures
    // its index c by value but reads list_ through the window, and so follows later removals.
    for (int c = 0; c < list_.columns.size(); ++c)
        columns.append({list_.columns[c], list_.columns[c], [this, c](int r) { return list_.rows[r].values.value(c); }});
    DBGrid1->gridModel()->setColumns(columns);
    reportui::showRows(DBGrid1, list_.rows.size());
}

void TConflict_receipt::btn1Click()
{
    list_ = cash::listConflictReceipts(context());
    showList();
    vui::messageDlg(QStringLiteral("Ok"), vui::MsgType::Information, vui::mbOK);
}

void TConflict_receipt::DBGrid1DblClick()
{
    const int i = DBGrid1->currentRow();
    // A double-click can come with no current row, so the index is checked before use.
    if (i < 0 || i >= list_.rows.size())
        return;
    auto r = cash::removeConflictReceipt(context(), list_.rows[i]);
    if (!vui::showOutcome(this, r))
        return;
    // The list keeps the rest without reading the table again.
    list_.rows.remove(i);
    showList();
}
