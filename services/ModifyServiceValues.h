// The values the modify-service form (services/ModifyUnitedform.h) shows
// and edits, and their mapping onto the window-free modification routine
// (services/core/ModifyService.h): the form finds and loads services
// through the core, shows each as ModifyValues, prices the boxes through
// the one pricing routine (modify-form formula), and at a post applies
// what the operator changed to the core's typed input (applyChanges onto
// the loaded service's ServiceFields), calls checkModification and
// saveModification and shows their core::Outcome (replyOf).
//
// Amounts in ModifyValues are the shown absolute values: a refund (status
// "RF") is stored with negative amounts, and the core puts its signs back
// from the status, never from the boxes.
#pragma once

#include "services/core/ServiceSearch.h"

#include "services/core/ModifyService.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace services {

// A value entered with a kind button: an amount or a percentage of the base
// fare. `kind` is the stored kind: 1 percent, 0 fixed (services::kindOf).
struct KindedAmount {
    money::Amount value;
    int kind = 0;
    friend bool operator==(const KindedAmount&, const KindedAmount&) = default;
};

// The tax breakdown of a ticket (foretax), purchase currency.
struct TaxValues {
    money::Amount wv, yr, yq, xt, libya;  // Mxe1 .. Mxe5
    money::Amount cp;                     // Mxe6, cancellation penalty
    money::Amount penalty;                // Mxe7
    friend bool operator==(const TaxValues&, const TaxValues&) = default;
};

// One service as the form shows it: the row of `foreigntrans` with its
// route (`foredetails`), taxes (`foretax`), the names of its parties and
// the settlement numbers of its two ledger rows. Box names in comments.
struct ModifyValues {
    qint64 usn = 0;               // foreigntrans.sn (GenUSN); 0 none
    qint64 seqsn = 0;             // operation serial of the sale
    QString tr;                   // E1
    QDate date;                   // DTP1 xdate

    QString vendorAccount;        // CB3 vendglaccno
    QString vendorCode;           // CB1
    QString vendorName;           // CB2
    QString customerAccount;      // EE3 clientglaccno
    QString customerNo;           // EE1 agencyid
    QString customerName;         // EE2

    QString serviceCode;          // E22 srvscode
    QString serviceName;          // E2
    QString carrier;              // Edit3
    QString docNo;                // E3
    QString status;               // E4: NW, VO, EX, RF, MD
    QString paxAge;               // E5
    QString paxName;              // E6
    QDate from, to;               // DTP2, DTP3
    QString description;          // E9
    QString refNo;                // E10
    QString exchangedTicket;      // dbedtrefno exchangetkt
    QString remarks;              // E7
    QString staffSign;            // DBEdit1 usersign
    QString operatorId;           // DBEdit2 opid (not changed by the form)
    int payType = 0;              // dblkcbbclientglaccno: paytypes.payid, what the readers expect
    QString payTypeName;
    int officeId = 0;             // dblkcbbBName / dbcbbBID: branches.bid

    // ---- prices (purchase currency unless said otherwise), absolute values
    QString purchaseCurrency;     // E8 xcurr
    money::Amount baseFare;       // CE1 fcrvendprice
    money::Amount vendorTaxes;    // CE14 (the tax total; vendtax)
    KindedAmount vendorCommission;      // CE2 / CE2Type
    money::Amount vendorCommissionAmount;  // CE22 fcvendcamount
    KindedAmount vendorDiscount;        // CE13 / CE13Type
    money::Amount vendorDiscountAmount;    // CE33 vdisvalue
    money::Amount vendorFixed;    // AMZ fcvndfix
    money::Amount dueToVendor;    // CE3 (computed)
    KindedAmount customerExtra;         // CE4 / CE4Type
    money::Amount customerExtraAmount;     // Edit1 fccompcamount
    KindedAmount customerDiscount;      // CE5 / CE5Type
    money::Amount customerDiscountAmount;  // Edit2 fcagentdamount
    money::Amount dueFromCustomer;  // CE6 (computed)
    QString saleCurrency;         // XE8 salecurr
    money::Rate saleRate;         // Edit4 evrate: sale units per purchase unit
    money::Amount saleExtra;      // CE15 saleaddamount, sale currency
    money::Amount saleDiscount;   // CE16 saledisamount, sale currency
    money::Amount netDue;         // CE17 clientdue, sale currency
    money::Rate purchaseRate;     // Prate xrate: purchase currency to local
    money::Rate saleLocalRate;    // Srate salexrate: sale currency to local
    money::Amount saleExtraLocal;      // CE10 lccompcamount
    money::Amount saleDiscountLocal;   // CE11 lcagentdamount
    money::Amount dueToVendorLocal;    // CE9 (computed)
    money::Amount netDueLocal;         // CE12 (computed)

    // ---- route and taxes
    std::array<QString, 12> route;  // mr1 .. mr12 (r1 .. r12)
    QString flight;               // xcb2 flightno
    QString bookingClass;         // xcb4 tktclass
    int ticketMedium = 0;         // DBlookcb1 papertkt (ticketypes.tktype)
    int issueType = 0;            // DBlookcb2 tktype (flightypes.id)
    TaxValues taxes;

    // ---- settlement numbers of the ledger rows (read only); "" or "0": none
    QString vendorSettlement;     // DBEdit3 vendcompro
    QString customerSettlement;   // DBEdit4 Agentcompro

    bool isRefund() const { return status == QStringLiteral("RF"); }
    friend bool operator==(const ModifyValues&, const ModifyValues&) = default;
};

// The filter panel. A filter that is not set adds no condition.
struct ModifyCriteria {
    QDate to;                              // DTP22: always
    std::optional<QDate> from;             // CheckBox4 / DTP11
    std::optional<QString> currency;       // CheckBox2 / ComboBox2 (compared upper case)
    std::optional<QString> docNo;          // CHB2 / Edit8
    std::optional<QString> customerAccount;  // CHB3 / Edit7
    std::optional<QString> paxName;        // CHB4 / Edit9, exact
    std::optional<QString> vendorAccount;  // CHB5 / CB33
    std::optional<QString> serviceCode;    // CHB6 / ComboBox3
    QStringList statuses;                  // CheckBox1: none ticked, no condition
    std::optional<QString> carrier;        // CheckBox3 / Edit10
    std::optional<QString> refNo;          // CheckBox5 / Edit11
};

// The service as loaded and as edited: what a post gathers.
struct ModifyRequest {
    // The row as the form found it, before it priced it: it must still be
    // the service the form loaded, whose snapshot the save compares with
    // the stored rows to tell that another workstation changed the service
    // meanwhile.
    ModifyValues stored;
    // The boxes as shown (after the form's pricing); what differs between
    // it and `edited` is what the operator changed.
    ModifyValues loaded;
    ModifyValues edited;
    int places = 3;           // the company's decimals
    QString localCurrency;    // GenxCurr
    // The navigator's post button: a change a settled ledger row forbids is
    // then dropped and the service shown again as stored. False: a move to
    // another row posting first, which keeps the edit for correction.
    bool postButton = true;
};

// What the form does with a result of the core besides showing it (the
// outcome itself, through vui::showOutcome and vui::showCompletion).
// `reload`: the form drops the edit and reloads the service quietly (a
// change that a settled row forbids); otherwise a refusal keeps the edit
// for the operator to correct.
struct ModifyReply {
    ModifyOutcome outcome;
    bool reload = false;
    // The next load of the form tells nothing (WhoCallMe), reload or not.
    bool quiet = false;
    bool ok() const { return outcome.saved(); }
};

// One entry of a lookup: the stored key and the text shown.
struct LookupItem {
    QString key;
    QString text;
    friend bool operator==(const LookupItem&, const LookupItem&) = default;
};

struct ModifyLists {
    QList<LookupItem> services;        // catag = 1 by sn: code, name
    QStringList currencies;            // currnsz by sn
    QStringList customerAccounts;      // EE3: offered customers' accounts
    struct Customer {
        QString number, name, account;
    };
    QList<Customer> customers;         // EE1/EE2 lookup, by AgencyID
    struct Vendor {
        QString code, name, account;
        bool active = true;
    };
    QList<Vendor> vendors;             // by code
    QList<LookupItem> branches;        // bid, bname (operators database)
    QList<LookupItem> payTypes;        // payid, payname
    QStringList discountKinds;         // the kind symbols "%", "="
    QList<LookupItem> ticketTypes;     // tktype, name
    QList<LookupItem> flightTypes;     // id, name
};

// The lists and lookups of the form, on the main window's connections.
ModifyLists modifyLists();

// The core's filter for the filter panel's criteria; none when they can
// match no service (a service code that is no number).
std::optional<ServiceFilter> filterOf(const ModifyCriteria& criteria);

// The company's amount format (GenDecimalplaces), "0.000" when unset: also
// the zero text of an amount box.
QString modifyZeroText();

// The form's values of a service as the core loaded it.
ModifyValues valuesOf(const LoadedService& loaded);
// Applies to `fields` every value the operator changed between `before`
// and `after` (the form's boxes as shown and as edited); what did not
// change keeps the value in `fields`.
void applyChanges(const ModifyValues& before, const ModifyValues& after, ServiceFields& fields);
// The form's answer for a result of the core; `postButton` as in
// ModifyRequest.
ModifyReply replyOf(const ModifyOutcome& result, bool postButton);

} // namespace services
