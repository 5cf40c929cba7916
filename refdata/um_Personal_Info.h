// The pilgrimage menu's personal-data form. Its data page is not shown yet;
// only its buttons are, and it stores nothing.
#pragma once

#include "platform/ui/Form.h"

class QPushButton;

class Tum_Personal_Info : public vui::Form {
    Q_OBJECT
public:
    explicit Tum_Personal_Info(QWidget* parent = nullptr);
    ~Tum_Personal_Info() override;

    QWidget* TabSheet1;  // the data page, hidden
    QPushButton* B1;       // "حفظ"
    QPushButton* B2;       // "تراجع"
    QPushButton* BitBtn3;  // "إغلاق"

    void B1Click() {}
    // Empties every box, check box and list of the form.
    void B2Click();
    void BitBtn3Click();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<Tum_Personal_Info> um_Personal_Info;
