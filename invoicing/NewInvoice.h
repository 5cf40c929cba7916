// The invoice builder ("انشاء فاتورة جديدة"): picked services and typed
// lines of one customer with a services and a discount percentage, printed
// as the Arabic invoice (with remarks, or with the services column) or the
// English one. Other windows fill the scratch table, put the customer into
// EE1 and call EE1Exit.
#pragma once

#include "invoicing/InvoiceBuilderForm.h"

class TNewInvoice : public ServicesBuilderForm {
    Q_OBJECT
public:
    explicit TNewInvoice(QWidget* parent = nullptr);

    void B3Click() override;
    void EnglishInvoice1Click() override;
};

extern vui::FormRef<TNewInvoice> NewInvoice;
