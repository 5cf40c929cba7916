// The hotel invoice in a foreign currency without a window: its workstation
// line table ("tempcurrinv" + the workstation suffix), the lines typed into
// it, the totals on the money type, and the save.
//
// A hotel invoice is two invoices under one number: the invoice in the
// foreign currency ("F", on the customer, posted to his ledger by invoices)
// and the service-charge invoice ("L", on the customer's local-currency
// number). Services of the cashier file picked while the invoice was built
// are not lines of it; the save only marks them as invoiced.
//
// The totals are worked out here once, from the lines and the percentages
// the operator typed; the screen, both prints and the save take them from
// here, so a print never changes what is saved.
#pragma once

#include "invoicing/core/InvoiceBuilder.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace invoicing {

// The service code of a hotel booking.
inline constexpr int kHotelService = 3;

// ---- the line table

// The workstation's table, made from the template `tempcurrinv` when it has
// none yet (outside a transaction). std::invalid_argument for a suffix that
// is not letters and digits.
QString hotelLineTable(const core::Context& ctx);

// A hotel line: its description is the hotel, its amount the hotel's price
// in the invoice's currency, its srvsmony the line's additional services.
struct HotelLine : BuiltLine {
    QString takleefno;         // the assignment number; empty unless typed
    QDate takleefdate;         // the assignment date; null unless typed
    QString empId;             // the employee number; empty unless typed
};

// Every line of the workstation's table, in the order they were typed.
QList<HotelLine> readHotelLines(const core::Context& ctx);
void emptyHotelLines(const core::Context& ctx);

// A line as the operator types it; it is dated today.
struct HotelTypedLine : TypedLineBoxes {
    QString takleefno;
    std::optional<QDate> takleefdate;
    QString empId;
};
// Refused without a chosen service (focus on the service list).
core::Outcome<> addHotelLine(const core::Context& ctx, const HotelTypedLine& line);

// ---- totals

struct HotelTotals {
    money::Amount sum;         // the lines with their additional services
    money::Amount services;    // the service charge: the L invoice
    money::Amount discount;
    money::Amount foreign;     // the lines less the discount: the F invoice
};

// Each figure at the company's places, the percentages of the sum of the
// lines as the screen shows it.
HotelTotals hotelTotals(const QList<HotelLine>& lines, const money::Amount& servicesPercent,
                        const money::Amount& discountPercent, int places);
// The service charge in the local currency at `rate`, at the company's places.
money::Amount hotelLocalCharge(const HotelTotals& totals, const money::Rate& rate, int places);

// ---- the save

struct HotelInvoice : TypedInvoiceHead {
    QString rate;              // the exchange rate as typed
    QString servicesPercent;   // as typed
    QString discountPercent;   // as typed
    // The lines the operator saw (none: no line is saved).
    QList<qint64> lineIds;
    // The rows of the invoice scratch table that the cashier-file picker
    // added for this invoice: their services are marked as invoiced.
    QList<qint64> pickedIds;
};

struct HotelNumbers {
    qint64 invno = 0;
    qint64 subinvno = 0;
    qint64 seqsn = 0;
    HotelTotals totals;
    int lines = 0;
};

// One transaction: the invoice and sub-invoice numbers drawn, the lines, the
// debit in the customer's ledger by invoices in the invoice's currency, the
// F and the L header under the same number, the cashier marks of the picked
// services, the audit row, and the removal of the saved lines and of the
// picked rows. Refused (nothing written) for a missing customer, lines,
// number, currency, rate, service percentage or local-currency number (the
// customer's as invoicing/core/InvoiceBuilder.h's findCustomer reads him).
core::Outcome<HotelNumbers> saveHotelInvoice(const core::Context& ctx, const HotelInvoice& invoice);

// ---- a saved invoice

// A saved hotel invoice's header is the invoice builders' reload
// (findInvoice): its F header is the first written.
// Replaces the workstation's lines by the lines of invoice `invno`, in one
// transaction.
void loadHotelInvoiceLines(const core::Context& ctx, qint64 invno);

} // namespace invoicing
