// The two printed invoices of a hotel booking in a foreign currency, in the
// documents' frame: the final invoice of the hotel lines in the invoice's
// currency ("فاتورة نهائية"), and the service-charge invoice in the local
// currency ("فاتورة"), whose total is the service charge at the exchange
// rate. A print only reads: it shows the lines and the totals worked out by
// invoicing/core/HotelInvoice.h, the same the save stores.
#pragma once

#include "invoicing/InvoicePrint.h"
#include "invoicing/core/HotelInvoice.h"
#include "platform/report/Report.h"

#include <QList>
#include <QString>

namespace invoicing {

struct HotelPrintData {
    // The letterhead, number, date, addressee, customer, currency and
    // remarks; its lines and builder totals are not used.
    InvoicePrintData frame;
    QList<HotelLine> lines;
    HotelTotals totals;
    money::Amount servicesPercent, discountPercent;
    money::Rate rate;
    QString localCurrency;     // GenxCurr
};

vrep::Report hotelFinalInvoice(const HotelPrintData& data);
vrep::Report hotelChargeInvoice(const HotelPrintData& data);

} // namespace invoicing
