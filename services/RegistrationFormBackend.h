// What the service registration form (services/UnitedNewAWS.h) asks of the
// rest of the program, and the one struct of values it hands over.
//
// The form itself only gathers boxes and shows answers. Everything it asks
// for goes through RegistrationBackend:
//   - the lists and look-ups it shows (payment types, currencies, services,
//     issuing staff, customer, vendor, staff sign, rates, TR number);
//   - price(values): the computation of every result box;
//   - save(values): the checks and the writes of a new service;
//   - readPaste(text): a pasted ticket text read into fields;
//   - findSold(values): the sold service an exchange, refund or void loads;
//   - proposeCommissions(values, moment): the default commissions.
//
// SqlRegistrationBackend answers them on the main window's operator context
// with the window-free routines of services/core: the lists of
// RegistrationLists.h, the pricing of Pricing.h, the save of SaveService.h
// and the ticket readers of TicketReaders.h / TicketPaste.h. It only maps:
// RegistrationValues holds the boxes' texts exactly as the operator sees
// them (amounts as typed, with their "%"/"=" modes), which the backend reads
// with the engines' own readers (readBoxes, readAmount) and whose answers it
// writes back as box texts in the company format. Nothing is computed here.
#pragma once

#include "platform/ui/Dialogs.h"
#include "shell/core/Money.h"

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
    // The operator answered Yes to the debt-limit question of this save.
    bool debtConfirmed = false;
};

// The lists the form offers, each in its stored order.
struct RegistrationLists {
    struct PayType {
        QString id;
        QString name;
    };
    struct Service {
        QString code;
        QString name;
    };
    QList<PayType> payTypes;   // paytypes with status <> 0, by payid
    QStringList currencies;    // currnsz.xcurr by sn
    QList<Service> services;   // services with catag = 1, by sn; the first is the air ticket
    QStringList staffSigns;    // the issuing staff of the installation
    QString trNo;              // the next TR number, six digits, not claimed
    bool saleRateEditable = false;  // the operator may type the sale rate
};

struct FoundCustomer {
    QString name;
    QString account;
    QString debitLimit;
};

struct FoundVendor {
    QString name;
    QString account;
    QString code;
};

// A message for the operator: its type, and the box to put the focus on
// (an object name of the form; empty for none).
struct Reply {
    bool ok = false;
    QString message;
    vui::MsgType type = vui::MsgType::Warning;
    QString focusBox;
};

struct PriceReply : Reply {
    PriceResults results;
};

struct SaveReply : Reply {
    qint64 seqSn = 0;  // the operation serial of the saved service
    // Not saved: the customer's debt has reached its limit. `message` is the
    // question (Yes and No); Yes saves again with debtConfirmed.
    bool askDebt = false;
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
    // The text prints no fare, no total, or no issue date that converts
    // (a booking mail read label by label): pasted as zero, or the date the
    // form shows kept, where a value that does not convert is refused.
    bool fareMissing = false;
    bool totalMissing = false;
    bool dateMissing = false;
};

struct PasteReply : Reply {
    PastedTicket ticket;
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

class RegistrationBackend {
public:
    virtual ~RegistrationBackend();

    virtual RegistrationLists loadLists() = 0;
    virtual QString nextTrNo() = 0;
    // Claims the shown TR number and writes its audit row, as one unit.
    virtual Reply claimTrNo(const QString& trNo, qint64 lastSeqSn) = 0;

    // A customer by number, as the customer box finds it; nullopt when none.
    virtual std::optional<FoundCustomer> findCustomer(const QString& number) = 0;
    // The debit limit of a customer account (after a pick-list pick).
    virtual QString debitLimitOf(const QString& account) = 0;
    virtual std::optional<FoundVendor> findVendor(const QString& code) = 0;
    // The sign among the issuing staff (upper case); empty when not found.
    virtual QString findStaff(const QString& sign) = 0;
    // purchase -> sale style rate of an ordered pair; zero when none.
    virtual money::Rate rate(const QString& from, const QString& to) = 0;
    // The tax total of the panel, in the company format.
    virtual QString taxTotal(const TaxBreakdown& taxes, const QString& status) = 0;

    virtual PriceReply price(const RegistrationValues& values) = 0;
    virtual SaveReply save(const RegistrationValues& values) = 0;
    virtual PasteReply readPaste(const QString& text) = 0;
    virtual std::optional<SoldService> findSold(const RegistrationValues& values) = 0;
    // A vendor by the IATA number of a pasted ticket.
    virtual std::optional<FoundVendor> vendorByIata(const QString& iataNo) = 0;
    // The default commissions for the vendor, carrier, customer and issue
    // type of the boxes; nullopt proposes nothing.
    virtual std::optional<ProposedCommissions> proposeCommissions(const RegistrationValues& values,
                                                                 ProposedCommissions::Moment moment) = 0;
};

// Everything on the main window's operator context (see the top of this file).
class SqlRegistrationBackend : public RegistrationBackend {
public:
    RegistrationLists loadLists() override;
    QString nextTrNo() override;
    Reply claimTrNo(const QString& trNo, qint64 lastSeqSn) override;
    std::optional<FoundCustomer> findCustomer(const QString& number) override;
    QString debitLimitOf(const QString& account) override;
    std::optional<FoundVendor> findVendor(const QString& code) override;
    QString findStaff(const QString& sign) override;
    money::Rate rate(const QString& from, const QString& to) override;
    QString taxTotal(const TaxBreakdown& taxes, const QString& status) override;
    PriceReply price(const RegistrationValues& values) override;
    SaveReply save(const RegistrationValues& values) override;
    PasteReply readPaste(const QString& text) override;
    std::optional<SoldService> findSold(const RegistrationValues& values) override;
    std::optional<FoundVendor> vendorByIata(const QString& iataNo) override;
    std::optional<ProposedCommissions> proposeCommissions(const RegistrationValues& values,
                                                         ProposedCommissions::Moment moment) override;
};

// The company's amount format (GenDecimalplaces), "0.000" when unset: also
// the zero text of an amount box.
QString zeroText();

struct ServiceSettings;
// The company settings a service's save reads, from the main window (the
// discount-allowed account, the refunds account, a hosted server out of
// reach): the registration and the modify form fill theirs here.
ServiceSettings serviceSettings();

// The route text: the twelve points joined with "-", every "--" removed in
// one pass from the left, the last character dropped when the length is
// even, and a lone "-" emptied.
QString routeText(const std::array<QString, 12>& points);

} // namespace services
