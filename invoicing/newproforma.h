// The proforma invoice ("فاتورة مبدئية"): picked services and typed lines of
// one customer with a services and a discount percentage, in the local
// currency, saved under a proforma number of its own and posted nowhere;
// printed straight to the printer. It builds in the workstation's invoice
// scratch table, which it empties only when the operator agrees.
#pragma once

#include "invoicing/InvoiceBuilderForm.h"

class Tnewproforma : public ServicesBuilderForm {
    Q_OBJECT
public:
    explicit Tnewproforma(QWidget* parent = nullptr);
    void B3Click() override;

protected:
    void FormShow() override;
    void showNextNumbers() override;
    core::Outcome<invoicing::BuilderNumbers> saveDocument(const invoicing::BuilderInvoice& invoice) override;
    std::optional<invoicing::LoadedInvoice> findSaved(qint64 number) override;
    void loadSavedLines(qint64 number) override;
    QString pickerCurrency() const override { return {}; }
    bool needsCurrency() const override { return false; }
    bool removesLines() const override { return false; }
    QString savedText() const override { return QStringLiteral("تم حفظ الفاتورة بنجاح"); }
};

extern vui::FormRef<Tnewproforma> newproforma;
