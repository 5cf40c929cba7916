// The services list: the sellable services with their Arabic and English
// names; new ones get the next free code below 100. Services are never
// changed or deleted here.
#pragma once

#include "shell/RefListForm.h"

class TNewService : public RefListForm {
    Q_OBJECT
public:
    explicit TNewService(QWidget* parent = nullptr);
    ~TNewService() override;

    vui::Grid* DBGrid1;  // the sellable services, read-only
    QLineEdit* E2;       // "اسم الخدمة"
    QLineEdit* E3;       // "Service Name"
    QPushButton* B1;     // "حفظ"
    QPushButton* B3;     // "حذف": copies the row's names into the boxes
    QPushButton* B4;     // "خروج"
    QMenu* PopupMenu1;
    QAction* N1;         // "اغلاق" (Esc)

    void openGrid() override;
    void B1Click();
    void B3Click();
    void DBGrid1DblClick();
};

extern vui::FormRef<TNewService> NewService;
