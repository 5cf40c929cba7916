// Opening balances of any other account of the chart (cash boxes, banks and
// the rest): the entry and a voucher row numbered 99999.
#pragma once

#include "ledger/OpenBalanceForm.h"

class TOpenBalanceOthers : public OpenBalanceForm {
    Q_OBJECT
public:
    explicit TOpenBalanceOthers(QWidget* parent = nullptr);
    QLineEdit* Edit1;  // "البيــان"
    QPushButton* B1;   // "مدين"
    QPushButton* B2;   // "دائن"

    // Leaving the amount box writes it in the company's format (0 when empty).
    void E2Exit();

protected:
    void fillParties() override;
};

extern vui::FormRef<TOpenBalanceOthers> OpenBalanceOthers;
