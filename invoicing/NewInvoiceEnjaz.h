// The quantity-price invoice builder ("فاتورة كمية سعر"): as the invoice
// builder, with a quantity and a unit price on each typed line; printed as
// the Arabic invoice with quantity and price, small or large.
#pragma once

#include "invoicing/InvoiceBuilderForm.h"

class TNewInvoiceEnjaz : public ServicesBuilderForm {
    Q_OBJECT
public:
    explicit TNewInvoiceEnjaz(QWidget* parent = nullptr);
    void B3Click() override;
};

extern vui::FormRef<TNewInvoiceEnjaz> NewInvoiceEnjaz;
