// Customers' opening balances: a customer's balance in one currency.
#pragma once

#include "ledger/OpenBalanceForm.h"

class TOpenBalanceClient : public OpenBalanceForm {
    Q_OBJECT
public:
    explicit TOpenBalanceClient(QWidget* parent = nullptr);
    QLineEdit* edt1;    // "البيــــان"
    QPushButton* B1;    // "تسجيل / تعديل مدين"
    QPushButton* B2;    // "تسجيل / تعديل دائن"

protected:
    void fillParties() override;
};

extern vui::FormRef<TOpenBalanceClient> OpenBalanceClient;
