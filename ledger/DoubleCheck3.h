// The first consistency check: registered services (not voided) against the
// customer ledger and the vendor ledger, over a period, each written to its
// log file in the "VantoroDC" folder on the desktop.
#pragma once

#include "ledger/DoubleCheck4.h"

class QPushButton;

class TDoubleCheck3 : public dcheckui::CheckForm {
    Q_OBJECT
public:
    explicit TDoubleCheck3(QWidget* parent = nullptr);
    ~TDoubleCheck3() override;

    QPushButton *BitBtn1, *BitBtn5, *BitBtn3;

    void BitBtn1Click() { run(dcheck::Check::ServicesToCustomerLedger); }
    void BitBtn5Click() { run(dcheck::Check::ServicesToVendorLedger); }
};

extern vui::FormRef<TDoubleCheck3> DoubleCheck3;
