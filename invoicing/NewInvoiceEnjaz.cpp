/*
 * Opens the shared services builder in its second mode and previews the Arabic quantity-price
 * invoice, with CheckBox2 choosing its variant.
 */
#include "invoicing/NewInvoiceEnjaz.h"

#include <QCheckBox>

vui::FormRef<TNewInvoiceEnjaz> NewInvoiceEnjaz;

TNewInvoiceEnjaz::TNewInvoiceEnjaz(QWidget* parent) : ServicesBuilderForm(true, parent)
{
    setObjectName(QStringLiteral("NewInvoiceEnjaz"));
}

void TNewInvoiceEnjaz::B3Click()
{
    previewReport(invoicing::arabicInvoice(printData(), invoicing::ArabicLayout::QtyPrice, CheckBox2->isChecked()));
}
