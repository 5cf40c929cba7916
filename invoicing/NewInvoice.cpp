/*
 * Opens the shared services builder in its first mode and previews one of two reports, both built
 * from the same printData().
 */
#include "invoicing/NewInvoice.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

vui::FormRef<TNewInvoice> NewInvoice;

TNewInvoice::TNewInvoice(QWidget* parent) : ServicesBuilderForm(false, parent)
{
    setObjectName(QStringLiteral("NewInvoice"));
    // The menu opens it with the currency list of the company.
    callerID = 1;
    addEnglishInvoices();
}

void TNewInvoice::B3Click()
{
    // Ticked, CheckBox2 gives the layout with the services column; unticked, the one with the
    // remarks.
    previewReport(invoicing::arabicInvoice(printData(), CheckBox2->isChecked() ? invoicing::ArabicLayout::Services
                                                                               : invoicing::ArabicLayout::Remarks));
}

void TNewInvoice::EnglishInvoice1Click() { previewReport(invoicing::englishInvoice(printData())); }
