// Developer repairs of the customer ledger, for administrators only and
// reached only through a hidden item of the administrator's menu: one
// customer's receipt vouchers posted again, and the hotel bookings and
// insurance certificates of fixed periods; it also opens the test bench.
// The work is repair::...
// (ledger/core/LedgerRepair.h).
#pragma once

#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;

class TForm14 : public vui::Form {
    Q_OBJECT
public:
    explicit TForm14(QWidget* parent = nullptr);
    ~TForm14() override;

    QLineEdit *Edit4, *Edit5;  // customer number, its name
    QPushButton *Button1, *Button2, *Button3;  // credits, hotel, insurance
    // The developer's test bench, which has no menu item of its own.
    QPushButton* btnTestBench;

    void Edit4Exit();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void btnTestBenchClick();

private:
    bool administrator();
};

extern vui::FormRef<TForm14> Form14;
