// The payment-method editor: codes with an Arabic and an English name. A
// method that some stored row still carries cannot be deleted.
#pragma once

#include "shell/RefListForm.h"

class TAdd_payMethod : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_payMethod(QWidget* parent = nullptr);
    ~TAdd_payMethod() override;

    vui::Grid* DBGrid1;  // every method by code, read-only
    QLineEdit* E1;       // code
    QLineEdit* E2;       // Arabic name
    QLineEdit* edt1;     // English name
    QPushButton* B1;     // "اضافة"
    QPushButton* B2;     // "حذف": only asks
    QPushButton* B3;     // "خروج"
    QMenu* PopupMenu1;
    QAction* N1;         // "اغلاق" (Esc)

    void openGrid() override;
    void B1Click();
    void B2Click();
    void B3Click();
    void DBGrid1DblClick();
};

extern vui::FormRef<TAdd_payMethod> Add_payMethod;
