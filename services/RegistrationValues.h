// The values the service registration form (services/UnitedNewAWS.h) shows
// and gathers, and their mapping onto the window-free routines it calls
// itself: the lists and look-ups of services/core/RegistrationLists.h, the
// pricing of Pricing.h, the save of SaveService.h and the ticket readers of
// TicketReaders.h / TicketPaste.h.
//
// RegistrationValues holds the boxes' texts exactly as the operator sees
// them (amounts as typed, with their "%"/"=" modes). The form reads them
// into the core's typed input with the engines' own readers (readBoxes,
// readAmount) through pricingInputOf and newServiceOf, calls the core, and
// writes its answers back as box texts in the company format (resultsOf,
// soldValuesOf, ticketOf, proposalOf); a save's core::Outcome (its debt
// question included) the form shows as it comes. Nothing is computed here.
#pragma once

#include "platform/ui/Dialogs.h"
#include "services/core/Pricing.h"
#include "services/core/SaveService.h"
#include "services/core/SoldTicket.h"
#include "services/core/TicketPaste.h"
#include "services/core/TicketReaders.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace services {

// A percent-or-fixed entry: the box's text and its button ("%" = percent of
// the base fare, "=" = fixed amount).
struct PercentOrFixed {
    QString value;
    bool percent = false;
};

// The tax breakdown of the route-and-tax panel, texts as shown.
struct TaxBreakdown {
    QString wv, yr, yq, xt, ly;  // xe1 .. xe5
    QString cp;                  // xe7, cancellation penalty
    QString pe;                  // xe77, exchange penalty
    QString total;               // xe6, read-only
};

// The result boxes of the pricing, texts as shown.
struct PriceResults {
    QString vendorCommissionAmount;   // CE22
    QString vendorDiscountAmount;     // CE33
    QString companyExtraAmount;       // Edit1
    QString customerDiscountAmount;   // Edit2
    QString dueToVendor;              // CE3
    QString dueFromCustomer;          // CE6
    QString netDue;                   // CE17, sale currency
    QString dueToVendorLocal;         // CE9
    QString saleExtraLocal;           // CE10
    QString saleDiscountLocal;        // CE11
    QString netDueLocal;              // CE12
    QString companyExtraLocal;        // CE18
    QString customerDiscountLocal;    // CE19
};

// Every box of the form, gathered in one pass (TUnitedNewAWS::gather()).
// Texts are as typed; lists give the chosen entry's text and, where a hidden
// twin list holds ids, the id of the same entry.
struct RegistrationValues {
    // ---- parties
    QString vendorNo;          // CB1
    QString vendorName;        // CB2
    QString vendorAccount;     // cbbvendglaccno
    int issueType = 0;         // xcb3: 0 International, 1 Domestic
    QString customerNo;        // EE1
    QString customerName;      // EE2
    QString customerAccount;   // cbbclientglaccno
    QString debitLimit;        // EE4 (hidden): the customer's maxdebit
    QString payTypeName;       // cbb1
    QString payTypeId;         // cbb2 (hidden twin)
    QDate date;                // dtp1
    QString trNo;              // edttr

    // ---- the service
    int serviceIndex = -1;     // E2; 0 is the air ticket, -1 none chosen
    QString serviceName;       // E2
    QString serviceCode;       // cbbsrvscode (hidden twin)
    QString carrier;           // edtcarrier
    QString docNo;             // edtdocno
    QString status;            // cbbstatus
    QString paxAge;            // cbbpaxgae
    QString paxName;           // edtPaxname
    QDate from, to;            // dtpfrom, dtpto
    QString description;       // edtdescription
    QString exchangedTicket;   // edt1
    QString refNo;             // edtrefno
    QString remarks;           // edtremarks
    QString staffSign;         // cbbusersign as typed
    QString staffSignChecked;  // its hint: the sign found among the issuing staff

    // ---- prices as entered (purchase currency unless said otherwise)
    QString purchaseCurrency;  // cbbxcurr
    QString baseFare;          // CE1
    QString transactionTotal;  // AdvEdit1
    QString vendorTaxes;       // CE14
    PercentOrFixed vendorCommission;  // CE2
    PercentOrFixed vendorDiscount;    // CE13
    QString vendorFixed;              // AMZ
    PercentOrFixed companyExtra;      // CE4
    PercentOrFixed customerDiscount;  // CE5
    QString saleCurrency;      // cbbsalecurr
    QString saleRate;          // Edit4: purchase -> sale
    QString saleExtra;         // CE15, sale currency
    QString saleDiscount;      // CE16, sale currency
    QString purchaseToLocal;   // Prate (hidden)
    QString saleToLocal;       // Srate (hidden)
    PriceResults results;      // the result boxes as they stand

    // ---- route and taxes (panel)
    std::array<QString, 12> route;  // xR1 .. xR12
    QString ticketMedium;      // xcb1: "الكترونية" or "ورقية"
    QString flight;            // xcb2
    QString bookingClass;      // xcb4
    TaxBreakdown taxes;

    // The operation serial of the last save (0 before any save).
    qint64 lastSeqSn = 0;
};

// A ticket text read into the fields the paste writes into the form.
struct PastedTicket {
    QString iataNo;          // issuing agent, finds the vendor
    QString issueDate;       // "dd/MM/yyyy"
    QString bookingRef;
    QString carrier;
    QString ticketNo;
    QString paxName;
    QString paxAge;
    QString status;
    QString fare;
    QString fareCurrency;
    QString equivAmount;     // when not empty it is the base fare
    QString equivCurrency;
    QString totalPrice;
    QString staffSign;
    std::array<QString, 12> route;
};

// Default commissions proposed for the boxes "تخفيض من المزود" (CE13) and
// "تخفيض للعميل" (CE5): a box without a proposal is left as it is. The
// form's view of the pricing engine's services::CommissionProposal.
struct ProposedCommissions {
    enum class Moment {
        VendorLeft,   // the vendor number was left (after its look-up)
        CarrierLeft,  // the carrier code was left
        Pasted,       // a ticket text was pasted in
    };
    std::optional<PercentOrFixed> vendorDiscount;
    std::optional<PercentOrFixed> customerDiscount;
    // False when the proposal stands alone (a special vendor commission
    // found on leaving the carrier): the amounts follow at the next pricing.
    bool reprice = true;
};

// A sold service found for an exchange, refund or void.
struct SoldService {
    enum class From { Register, History };
    From from = From::Register;
    RegistrationValues values;  // only the boxes the source fills are meaningful
};

// The company's amount format (GenDecimalplaces), "0.000" when unset: also
// the zero text of an amount box.
QString zeroText();

// The company settings a service's save reads, from the main window (the
// discount-allowed account, the refunds account, a hosted server out of
// reach): the registration and the modify form fill theirs here.
ServiceSettings serviceSettings();

// The route text: the twelve points joined with "-", every "--" removed in
// one pass from the left, the last character dropped when the length is
// even, and a lone "-" emptied.
QString routeText(const std::array<QString, 12>& points);

// ---- mapping between the boxes and the core

// The company's decimals (from zeroText()).
int amountPlaces();

// The pricing input of the boxes; a box whose text is no number is named
// in the refusal (its message, and the box to focus) and nothing is priced.
core::Outcome<> pricingInputOf(const RegistrationValues& values, PricingInput& in);
// The result boxes of a pricing, in the company format.
PriceResults resultsOf(const Pricing& pricing);
// Prices the boxes: the results, or the refusal of a box that is no number
// or of an amount beyond what the columns hold.
core::Outcome<PriceResults> priceBoxes(const RegistrationValues& values);

// The save's input from the boxes (the company settings are the caller's);
// a refusal naming the first amount box that is no number.
core::Outcome<> newServiceOf(const RegistrationValues& values, NewService& service);

// The tax total of the panel (xe6) in the company format; an entry that is
// no number (a lone ".") counts as nothing.
QString taxTotalText(const TaxBreakdown& taxes, const QString& status);

// The fields a ticket paste writes, from the boxes the readers fill.
PastedTicket ticketOf(const QList<tickets::BoxFill>& boxes);
// A ticket text read into those fields, or the reader's refusal; a text
// without its issue date, fare or total is refused too.
core::Outcome<PastedTicket> readPaste(vdb::Connection& operators, const QString& text);

// The form's view of a sold ticket, with the vendor and the customer of its
// accounts.
SoldService soldValuesOf(const core::Context& ctx, const SoldTicket& sold);

// The default commissions for the vendor, carrier, customer and issue type
// of the boxes, as the form writes them at `moment`.
ProposedCommissions proposalOf(const CommissionProposal& proposal, const RegistrationValues& values,
                               ProposedCommissions::Moment moment);
ProposedCommissions proposedCommissions(const core::Context& ctx, const RegistrationValues& values,
                                        ProposedCommissions::Moment moment);

} // namespace services
