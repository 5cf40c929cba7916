// The save of a newly registered service (a sale, an exchange, a void, a
// modification or a refund): the checks with their messages, the duplicate
// test, the customer's debt limit, and then, in one transaction, every row
// the service writes: the service register (`foreigntrans`), its cashier
// item, taxes (`foretax`) and route (`foredetails`), the journal lines of a
// sale in the local currency (`details`), the customer-ledger row
// (`agentmove`), the vendor-ledger row (`vendorstatment`), the TR number in
// `trsn` and the audit row. A failure anywhere leaves no row and no number
// consumed.
//
// Window-free: the registration form gathers its boxes into a NewService,
// calls saveNewService and shows what comes back (a warning or an error
// with the box to focus, the debt question, or the numbers of the saved
// service), then clears itself as nextWithSameData and cleared describe.
//
// Numbers. The invoice number ("Inv" or "CRN" for the workstation's year),
// the operation serial, the TR number and the journal entry number are all
// drawn inside the saving transaction by the statement that writes every row
// but the service register (written first, once the duplicate test has
// passed under the ticket number's gate row (services/core/TicketGate.h),
// and given its numbers by that statement), so that the counter rows that
// serialise concurrent saves stay locked only for that statement and the
// commit. The ledger rows and journal lines are the service's posting
// (ledger::Posting), written through Posting::writeDrawingEntry.
//
// The journal entry of a non-refund sale in the local currency always
// balances: customer line (net due, local), discount line (the customer's
// discount, local), vendor line (what is due to the vendor converted at the
// purchase rate), and the agency's margin on the second vendor line (a
// credit, or a debit when the service is sold at a loss).
#pragma once

#include "ledger/core/LedgerRows.h"
#include "services/core/Pricing.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace services {

// Company settings the save reads besides the context.
struct ServiceSettings {
    QString discountAccount;   // allowediscountAccNo: the discount-allowed account
    QString refundsCustomer;   // GenRFAccNo: customer number of the refunds account ("" none)
    QString refundsAccount;    // GenRFAccNoGL: its account
    bool noConnection = false; // a hosted server and no internet connection on the workstation
};

struct SavedService;

// What the registration form gathers (box names of that form).
struct NewService {
    ServiceSettings settings;

    QString vendorCode;          // CB1
    QString vendorAccount;       // cbbvendglaccno
    QString customerNo;          // EE1
    QString customerName;        // EE2
    QString customerAccount;     // cbbclientglaccno
    money::Amount debitLimit;    // EE4 (agencies.maxdebit); 0 no limit

    QString serviceName;         // E2
    int serviceCode = 0;         // cbbsrvscode
    bool airTicket = false;      // the first service of the list: a carrier is required
    QString carrier;             // edtcarrier; "" none
    QString docno;               // edtdocno
    QString paxAge;              // cbbpaxgae: ADT, CHD, INF
    QString paxName;             // edtPaxname
    QDate date;                  // dtp1
    QDate from, to;              // dtpfrom, dtpto
    QString description;         // edtdescription
    QString refno;               // edtrefno
    QString remarks;             // edtremarks
    QString staffSign;           // cbbusersign
    QString exchangedTicket;     // edt1
    // cbb2: the `payid` of the chosen payment type (0 none). The register
    // keeps the payid, not the type's position in the list, so that the
    // modify form's join on paytypes.payid finds every saved service.
    int payType = 0;

    // Status, currencies, rates, amounts and modes: pricing.status is the
    // status of the service (cbbstatus).
    PricingInput pricing;
    Taxes taxes;                 // xe1..xe5, xe7, xe77

    QStringList route;           // xR1..xR12, in travel order (at most 12)
    int issueType = 0;           // xcb3: 0 International, 1 Domestic
    QString bookingClass;        // xcb4
    QString flight;              // xcb2
    int medium = 0;              // xcb1: 0 electronic, 1 paper

    // The operator answered Yes to the debt-limit question: save anyway.
    bool debtConfirmed = false;

    // The ticket-issue form's save (tickets/core/IssueSave.h) differs in
    // three points: its parties are picked from the chart, so the customer
    // number, its debt limit and the vendor's code are looked up from the
    // two accounts (an account that is no customer's or no vendor's is
    // refused, naming it); a document counts as registered before for the
    // same vendor (not the same carrier); and the operator's own sign stamps
    // the register and cashier rows.
    bool issueForm = false;
    // Rows of the caller's own, written inside the saving transaction once
    // the numbers are drawn (the issue form's TR register row).
    std::function<void(const core::Context&, const SavedService&)> alsoWrite;
};

// The box a refusal puts the focus on.
enum class Box {
    None, Vendor, Customer, Service, Carrier, DocNo, Status, PaxAge, PaxName, Currency, BaseFare, NetDue,
    StaffSign, SaleRate, Date
};

// The box's object name on the registration form ("CB1", "EE1", "E2",
// "edtcarrier", "edtdocno", "cbbstatus", "cbbpaxgae", "edtPaxname",
// "cbbxcurr", "CE1", "CE17", "cbbusersign", "Edit4", "dtp1"; "" for None).
QString boxName(Box box);

// The numbers of a saved service (core::Outcome::numbers).
struct SavedService {
    qint64 usn = 0;      // foreigntrans.sn
    qint64 seqsn = 0;    // operation serial
    qint64 tr = 0;       // TR number
    qint64 invno = 0;    // from spInvNo
    ledger::EntryKey entry;  // the journal entry; invalid when none was written
    Pricing pricing;     // the amounts as saved
};

// What a save answers: saved with its numbers; refused with the message,
// the box to focus (boxName) and its severity (Warning: a check failed;
// Error: refused because of existing records, or no connection); or the
// debt question, whose answer Yes saves the same service again with
// debtConfirmed and No saves nothing (a refusal without a message).
using SaveOutcome = core::Outcome<SavedService>;

// Checks, refuses or saves (see the top of this file). A database error
// other than a refusal propagates with nothing written.
SaveOutcome saveNewService(const core::Context& ctx, const NewService& service);

// The confirmation the form asks after a save.
QString savedQuestion();

// What the form does after a save. The operator is asked savedQuestion():
// - Yes, the next service with the same data: `nextWithSameData` gives the
//   same service with the passenger name cleared and the document number
//   plus one (a document number that is not a whole number gives 0 and a
//   refusal that warns of it); the form then reruns its status handler, shows a
//   freshly proposed TR number and focuses the passenger name.
// - No: `cleared` gives the form's clear: every text, list and amount
//   emptied, the four modes back to "=", both local rates 1, the sale rate
//   0; kept are the dates and the fixed vendor amount. The form also selects
//   the first currency and payment type, hides the ticket panel, proposes a
//   new TR number and focuses the vendor box.
// A document number that is not a whole number refuses (a warning), the
// next service with its number 0 still in `numbers`.
core::Outcome<NewService> nextWithSameData(const NewService& saved);
NewService cleared(const NewService& saved);

// Tests and benchmarks break a save part-way through core::setFaultHook
// (shell/core/FaultHook.h): its steps are the tables in the order written
// ("foreigntrans", "cashier", "foretax", "foredetails", "traceop",
// "details", "agentmove", "vendorstatment"), then "numbers" before the call
// that draws them and "commit" after it.

} // namespace services
