// The city form: the city and airport codes of the routes, added from two
// boxes and removed from the grid.
#pragma once

#include "platform/ui/Form.h"

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class Grid;
}

class TAdd_cities : public vui::Form {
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

    void openGrid();
    void B1Click();
    // Removes the city of the grid's current row after a Yes.
    void B2Click();
    void B3Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TAdd_cities> Add_cities;
