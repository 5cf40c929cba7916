// The printed issue request (TR) of a saved service: one page with the
// company's letterhead, the TR number and date, the beneficiary, carrier,
// service status and booking, the passenger with the document, the route
// and the issuing employee. The issue form prints it after a save; the
// values are what the service was saved with, its TR number the one the
// save drew.
#pragma once

#include "platform/report/Report.h"
#include "shell/core/Context.h"

#include <QDate>
#include <QString>

namespace tickets {

struct TRPage {
    QString trNo;         // six digits
    QDate date;           // the service date
    QString beneficiary;  // the customer's name
    QString carrier;      // the carrier code
    QString status;       // NW, EX, VO, RF
    QString pnr;          // the booking reference
    QString paxName;
    QString docNo;        // the document number alone
    QString route;        // the description (a ticket's route)
    QString staff;        // the issuing employee's sign
};

// "148-1482345678": the carrier, "-" and the document; "-" and the document
// when there is no carrier.
QString trDocument(const QString& carrier, const QString& docNo);

vrep::Report trReport(const core::Context& ctx, const TRPage& page);

} // namespace tickets
