// "Conflict Receipt": the receipts that carry no ledger account of their
// paying party, every column of each; a double-click voids the current one
// (window-free: cash/core/ConflictReceipts.h) and drops it from the list.
#pragma once

#include "cash/core/ConflictReceipts.h"
#include "shell/ReportWindow.h"

class QPushButton;

namespace vui {
class RowGrid;
}

class TConflict_receipt : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TConflict_receipt(QWidget* parent = nullptr);

    QPushButton* btn1;    // "عرض"
    vui::RowGrid* DBGrid1;

    const cash::ConflictList& list() const { return list_; }

    void btn1Click();
    void DBGrid1DblClick();

private:
    void showList();

    cash::ConflictList list_;
};

extern vui::FormRef<TConflict_receipt> Conflict_receipt;
