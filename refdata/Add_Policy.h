// The sales-policy names: adds active policies. The sales-policy screen
// opens it modally and rereads its list afterwards.
#pragma once

#include "shell/RefListForm.h"

class TAdd_Policy : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_Policy(QWidget* parent = nullptr);
    ~TAdd_Policy() override;

    vui::Grid* DBGrid1;  // the active policies by number, read-only
    QLineEdit* E1;       // number
    QLineEdit* E2;       // name
    QPushButton* B1;     // "اضافة"
    QPushButton* B2;     // "حذف": only asks
    QPushButton* B3;     // "خروج"
    QMenu* PopupMenu1;
    QAction* N1;         // "اغلاق" (Esc)

    void openGrid() override;
    void B1Click();
    void B2Click();
    void B3Click();
};

extern vui::FormRef<TAdd_Policy> Add_Policy;
