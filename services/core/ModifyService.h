// Modifying a registered service, without a window: finding services by the
// modify form's filters, loading one with everything the form shows, the
// checks before a change is posted, and the re-posting of the change to
// every row the service wrote, with one audit row per changed field.
//
// How the modify form uses it:
//   1. findServices(ctx, filter) gives the keys (foreigntrans.sn) of the
//      services the filter panel finds, in key order; loadService(ctx, sn)
//      gives one of them as a LoadedService. The form shows
//      `loaded.fields` and keeps `loaded` untouched as the snapshot of the
//      service as it was shown.
//   2. The operator edits a copy of `loaded.fields` (a ServiceFields). After
//      every amount, rate, kind or currency entry the form calls
//      priceModified(ctx, fields) and shows the Pricing it gets back (CE22,
//      CE33, Edit1, Edit2, CE3, CE6, CE17, CE9..CE12, CE18, CE19); the tax
//      panel's total is modifiedTaxTotal(ctx, fields).
//   3. At the post button the form may call checkModification(ctx, loaded,
//      fields) to refuse early; saveModification(ctx, loaded, fields) runs
//      the same checks again inside its transaction and writes only when
//      they pass. The form shows the result's message (a warning or an
//      error, focusing `focus`), and after a save, or a refusal for which
//      reloads() holds, loads the service again.
//
// Amounts in ServiceFields are absolute values, as the form shows them,
// whatever the status; the status says where the signs go. A refund ("RF")
// is written back with the refund's signs, exactly as the registration
// writes a refund (services/core/SaveService.h); the signs the row was read
// with are kept in LoadedService::row (signOf()).
//
// The re-post, in one transaction: the service row (`foreigntrans`), its
// cashier item, customer-ledger and vendor-ledger rows (through the ledger
// writers of ledger/core/LedgerRows.h), its taxes (`foretax`) and route
// (`foredetails`), its journal entry when anything the entry carries changed,
// and the audit rows. Each row gets what a save of the same values would
// have written; what later operations wrote on the rows stays: settlement
// numbers and marks, the refund approval, payment and invoice columns, the
// running balances, the keys, numbers and operator stamps. The parties of
// the dependent rows (customer number and account, the vendor ledger's
// customer account) are rewritten only when the customer was changed, so a
// refund booked on the refunds account or a service moved to another
// customer keeps its booking.
//
// The journal entry is found by the service's operation serial; a service
// without one (seqsn 0) keeps its journal lines as they are. The audit rows
// carry the old document number, "old => new", the service's key and, as
// their operation serial, the service's own, so that the service's audit
// view lists its modifications after its registration.
//
// Kinds: PricingInput's Mode is the stored kind (kindOf(): 1 percent, 0
// fixed); the form maps its kind boxes through Mode and captionOf(), not
// through the ids of the `discountypes` list.
//
// Two workstations: the save locks the service's rows and compares them with
// the snapshot in `loaded`; when another workstation changed the service
// after it was loaded, nothing is written and the result says so
// (ModifyRefusal::Changed, which reloads).
#pragma once

#include "services/core/Pricing.h"
#include "services/core/SaveService.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace services {

// ---------------------------------------------------------------- finding

// The filter panel. Each optional filter applies when set (the form sets it
// when its check box is ticked and, where a box is named, the box is not
// empty). Every value is bound as a parameter.
struct ServiceFilter {
    QDate to;                               // DTP22: services dated up to this day (always)
    std::optional<QDate> from;              // CheckBox4 + DTP11
    std::optional<QString> currency;        // CheckBox2 + ComboBox2: purchase currency (any case)
    std::optional<QString> docno;           // CHB2 + Edit8
    std::optional<QString> customerAccount; // CHB3 + Edit7
    std::optional<QString> paxName;         // CHB4 + Edit9: the whole passenger name
    std::optional<QString> vendorAccount;   // CHB5 + CB33
    std::optional<int> serviceCode;         // CHB6 + ComboBox3
    // CheckBox1: the ticked statuses ("NW", "RF"; quotes around a code are
    // dropped); empty: no status filter. Another form opening the modify
    // form on one service passes its one status here.
    QStringList statuses;
    std::optional<QString> carrier;         // CheckBox3 + Edit10
    std::optional<QString> refno;           // CheckBox5 + Edit11
};
// The keys (foreigntrans.sn) of the services found, in key order. A service
// whose vendor, customer, service kind or payment type is missing from its
// list is found all the same.
QList<qint64> findServices(const core::Context& ctx, const ServiceFilter& filter);

// The messages of a search: nothing found (a warning), and how many were
// found ("تم العثور على عدد 3 معاملة").
QString notFoundMessage();
QString foundMessage(int count);

// ---------------------------------------------------------------- one service

// What the operator can change (box names of the modify form).
struct ServiceFields {
    // Company settings the re-post reads (the discount-allowed account of
    // the journal entry). Not loaded: the form fills them before saving, as
    // the registration form does.
    ServiceSettings settings;

    QString vendorCode;        // CB1 (shown)
    QString vendorName;        // CB2 (shown)
    QString vendorAccount;     // CB3: vendglaccno
    QString customerNo;        // EE1: agencies.AgencyID (shown, written to the ledgers when the customer changes)
    QString customerName;      // EE2
    QString customerAccount;   // EE3: clientglaccno
    qint64 tr = 0;             // E1
    QDate date;                // DTP1: xdate
    int serviceCode = 0;       // E22: srvscode
    QString serviceName;       // E2
    QString carrier;           // Edit3: "0" or "" when none
    QString docno;             // E3
    QString paxAge;            // E5
    QString paxName;           // E6
    QDate from, to;            // DTP2, DTP3 (invalid: none)
    QString description;       // E9
    QString refno;             // E10
    QString exchangedTicket;   // dbedtrefno: exchangetkt
    QString remarks;           // E7
    QString staffSign;         // DBEdit1: usersign
    int payType = 0;           // dblkcbbclientglaccno: paytypes.payid
    std::optional<int> officeId;  // dblkcbbBName: branch (none: not recorded)

    // pricing.status is the status (E4). Amounts are absolute; the modes
    // are the kind boxes CE2Type, CE13Type, CE4Type, CE5Type. Purchase
    // currency E8, sale currency XE8, sale rate Edit4 (evrate), Prate
    // (xrate), Srate (salexrate).
    PricingInput pricing;
    Taxes taxes;               // Mxe1..Mxe7 (wv, yr, yq, xt, libya, cp, penalty)
    QStringList route;         // mr1..mr12
    int issueType = 0;         // DBlookcb2: foredetails.tktype (flightypes.id)
    QString bookingClass;      // xcb4: tktclass
    QString flight;            // xcb2: flightno
    int medium = 0;            // DBlookcb1: foredetails.papertkt (ticketypes.tktype)
};

// A service as loaded.
struct LoadedService {
    qint64 sn = 0;             // GenUSN; the usn of every dependent row
    qint64 seqsn = 0;          // the registration's operation serial
    qint64 invno = 0;
    QString opid;              // DBEdit2 (read only)
    QString payName;           // the payment type's name ("" when its payid is not in paytypes)
    ServiceFields fields;

    // Stored amounts the form shows before it prices (absolute values):
    // CE22, CE33, Edit1, Edit2, CE10, CE11, CE17 and the stored vendor taxes.
    money::Amount vendorCommissionAmount, vendorDiscountAmount, customerExtraAmount, customerDiscountAmount;
    money::Amount saleExtraLocal, saleDiscountLocal, clientDue, vendorTaxes;

    // Settlement numbers of the ledger rows (DBEdit3, DBEdit4): empty when
    // the service has no such row.
    QString vendorSettlement;    // vendorstatment.compromise
    QString customerSettlement;  // agentmove.compromise
    bool vendorSettled() const;
    bool customerSettled() const;

    // The service's rows as read, column by column ("foreigntrans.clientdue",
    // "foretax.wv", ...), amounts signed: the snapshot a save compares with.
    QMap<QString, QString> row;
    // -1 when the foreigntrans amount column was stored negative, else 1.
    int signOf(const QString& column) const;
};

// A settlement number that marks a settled ledger row: neither empty nor "0".
bool isSettled(const QString& settlement);

// The cashier items of the service `sn`, locked by their keys until the
// transaction ends, for a save that holds the service's row already (its
// change, cancel or move): found by a read that locks nothing (the items of
// a service are written with it and removed with it, under that row's
// lock, so the read sees them all once the row is held, also at REPEATABLE
// READ when it is the transaction's first plain read), then read again by
// their keys with the lock, which sees their marks as they stand. A
// locking read along the service's index held, at REPEATABLE READ, the
// gap past the service's items, where every new service puts its own.
struct CashierItems {
    QList<qint64> keys;     // ascending
    bool invoiced = false;  // on an invoice: their largest invstatus is 1
};
CashierItems lockCashierItems(const core::Context& ctx, qint64 sn);
// The same for the services `sns` at once (a move of several): their items
// locked together by their keys, ascending, as a sale of the services takes
// them; one service's after another's held an item while it waited for a
// smaller key that a sale, holding it, went on from to the first.
CashierItems lockCashierItems(const core::Context& ctx, const QList<qint64>& sns);

// The service `sn`; none when there is no such service.
std::optional<LoadedService> loadService(const core::Context& ctx, qint64 sn);
// Every service the filter finds, loaded, in key order: each the same as
// loadService gives it, read with a fixed handful of statements (one per
// table, joined on the filter) however many services are found.
QList<LoadedService> loadServices(const core::Context& ctx, const ServiceFilter& filter);

// The modify form's pricing of `fields` (the one pricing routine, with the
// modify form's refund formula) at the company's decimals. A void prices to
// zero.
Pricing priceModified(const core::Context& ctx, const ServiceFields& fields);
// The tax panel's total (mxe8, CE14) of `fields`.
money::Amount modifiedTaxTotal(const core::Context& ctx, const ServiceFields& fields);

// ---------------------------------------------------------------- checks and save

// The box a refusal puts the focus on.
enum class ModifyBox { None, Customer, Vendor, Service, Carrier, DocNo, Status, PaxAge, PaxName, Currency,
                       SaleCurrency, BaseFare, NetDue, PurchaseRate, SaleLocalRate, Date };
// The modify form's box for it ("EE1", "CB3", "E2", "Edit3", "E3", "E4",
// "E5", "E6", "E8", "XE8", "CE1", "CE17", "Prate", "Srate", "DTP1"; "" for
// None).
QString boxName(ModifyBox box);

// Why a modification was refused, beyond its message (core::Outcome::reason).
enum class ModifyRefusal {
    None = 0,
    // Another workstation changed or deleted the service since it was loaded.
    Changed,
    // The customer or vendor of a settled ledger row was changed.
    SettledParty,
};

// What a modification reports (core::Outcome::numbers): the amounts (after
// a save, as written; after checkModification, as priced) and, after a
// save, the audit labels written, in order.
struct Modified {
    Pricing pricing;
    QStringList audited;
};

// A modification's answer: saved, with the completion message as
// `message`; or refused, with its message, the box to focus (boxName), its
// severity (Warning: missing data; Error: refused: a zero key, a settled
// ledger row, a service changed elsewhere) and its ModifyRefusal.
using ModifyOutcome = core::Outcome<Modified>;

// The form loads the service again (after a save, or when the service
// changed elsewhere) so that it shows what is stored.
bool reloads(const ModifyOutcome& r);
// The next load of the form shows no count message (WhoCallMe): the
// refusals of a changed customer or vendor of a settled row.
bool isQuiet(const ModifyOutcome& r);

// The refusal of a save whose service another workstation changed since it
// was loaded (`gone`: deleted): ModifyRefusal::Changed, which reloads. Also
// what a form backend answers when the row it is handed is not the one it
// loaded.
ModifyOutcome changedElsewhere(bool gone);

// The checks before the change is posted, in their order; reads the ledger
// rows of the service (found by the service's key, usn) and writes nothing.
// Saved (no message) when the change may be posted. At the post button the
// form reloads the service after a refusal (the edit is dropped); when the
// operator moves to another row it keeps the edit for correction.
ModifyOutcome checkModification(const core::Context& ctx, const LoadedService& loaded, const ServiceFields& changed);

// Locks the service's rows, refuses when another workstation changed them
// since `loaded`, runs checkModification on the locked rows and then
// re-posts the change (see the top of this file), all in one transaction.
// A refusal writes nothing. A database error propagates with nothing
// written. On success the message is the completion message.
ModifyOutcome saveModification(const core::Context& ctx, const LoadedService& loaded, const ServiceFields& changed);

// The audit labels of the changed fields, in the order they are written
// (the operations the audit viewers offer as filters).
QStringList fieldAuditLabels();

// Tests break a modification part-way through core::setFaultHook
// (shell/core/FaultHook.h): "foreigntrans", "cashier", "agentmove",
// "vendorstatment", "foretax", "foredetails", "details" (when the journal
// changes), "traceop".

} // namespace services
