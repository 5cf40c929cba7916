// The invoice builder with commission, tax and stamp ("انشاء فاتورة
// جديدة-BSP"): picked services and typed lines of one customer, plus a
// commission, a tax percentage of it and a stamp; printed as the
// commission, tax and stamp invoice, or as the English invoice.
#pragma once

#include "invoicing/InvoiceBuilderForm.h"

class TBSPNewInvoice : public InvoiceBuilderForm {
    Q_OBJECT
public:
    explicit TBSPNewInvoice(QWidget* parent = nullptr);

    QLineEdit *edtCommPercent, *edtCommAmount;    // the commission (an amount) and as worked out
    QLineEdit *edtTaxPercent, *edtTaxAmount;      // tax percentage of the commission, its amount
    QLineEdit *edtStampPercent, *edtStampAmount;  // the stamp (an amount)
    QLineEdit* edtGrandTotal;
    void B3Click() override;
    void EnglishInvoice1Click() override;

protected:
    invoicing::BuilderFigures figures() const override;
    void showTotals(const invoicing::BuilderTotals& t) override;
    void resetFigures(bool afterSave) override;
    void showFigures(const invoicing::BuilderFigures& f) override;
};

extern vui::FormRef<TBSPNewInvoice> BSPNewInvoice;
