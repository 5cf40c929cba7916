// The city form: the city and airport codes of the routes, added from two
// boxes and removed from the grid.
#pragma once

#include "shell/RefListForm.h"

class TAdd_cities : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_cities(QWidget* parent = nullptr);
    ~TAdd_cities() override;

    vui::Grid* DBGrid1;  // every city by code, read-only
    QLineEdit* E1;       // code, up to three characters
    QLineEdit* E2;       // name, up to 45 characters
    QPushButton* B1;     // "اضافة"
    QPushButton* B2;     // "حذف"
    QPushButton* B3;     // "خروج"
    QMenu* PopupMenu1;
    QAction* Close1;     // "اغلاق"

    void openGrid() override;
    void B1Click();
    // Removes the city of the grid's current row after a Yes.
    void B2Click();
    void B3Click();
};

extern vui::FormRef<TAdd_cities> Add_cities;
