// The cost-centre editor: adds centres and deletes them by double-click or
// Ctrl+Delete in the grid, each with its audit row.
#pragma once

#include "shell/RefListForm.h"

class TAdd_CostCenter : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_CostCenter(QWidget* parent = nullptr);
    ~TAdd_CostCenter() override;

    vui::Grid* DBGrid1;  // every centre, read-only
    QLineEdit* E1;       // number (digits only)
    QLineEdit* E2;       // name
    QPushButton* B1;     // "اضافة"
    QPushButton* B2;     // "حذف": no action
    QPushButton* B3;     // "خروج": no action
    QMenu* PopupMenu1;
    QAction* N1;         // "اغلاق" (Esc)

    void openGrid() override;
    void B1Click();
    void DBGrid1DblClick();
    // Ctrl+Delete in the grid: removes the current centre after a Yes.
    void GridCtrlDelete();
};

extern vui::FormRef<TAdd_CostCenter> Add_CostCenter;
