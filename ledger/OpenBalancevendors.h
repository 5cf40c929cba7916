// Vendors' opening balances: a vendor's balance in one currency.
#pragma once

#include "ledger/OpenBalanceForm.h"

class TOpenBalancevendors : public OpenBalanceForm {
    Q_OBJECT
public:
    explicit TOpenBalancevendors(QWidget* parent = nullptr);
    QLineEdit* edt1;               // "البيــــان"
    QPushButton* btnModifyMadeen;  // "تسجيل / تعديل مدين"
    QPushButton* btnModifyDaeen;   // "تسجيل / تعديل دائن"

protected:
    void fillParties() override;
    QString doneMessage(ledger::Side side) const override;
};

extern vui::FormRef<TOpenBalancevendors> OpenBalancevendors;
