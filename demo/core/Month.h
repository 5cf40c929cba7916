// A month of an agency's life on several workstations at once: each
// workstation, on a connection of its own and a thread of its own, does
// documents of every kind at random through the program's own saves (the
// demo's helpers, DemoDocuments.h), day after day, all of them on the same
// day of a shared clock. Services are sold and refunded, refunds approved
// and paid, services sold for cash and on credit, receipts and payments
// saved, modified and voided, notes issued, lines settled and settlements
// undone, services and invoices claimed, services deleted, tickets and
// refunds moved to another customer, invoices voided, manual entries on a
// customer's account made and deleted, and opening balances brought in;
// notes cancelled, fares corrected, receipts moved to another box, claims modified and
// their claimed marks cleared, lines settled by invoices and vendor lines
// settled, and the cells of the statement for correction and of the
// refunds account typed over as a repair clerk types them (including
// values the ledger must refuse); openings of vendors and accounts, sales
// reports imported and posted, refunds paid through the cashier file and
// their vouchers modified and voided, payments modified, and receipts
// settled by invoices moved to another box; custodies handed out of the box
// and their spending settled, bank fees charged to customers and deleted,
// a box's closed period locked and opened again, and locked vouchers
// opened to be modified or voided, which the program refuses; vouchers
// changed from forms loaded before another form gave them another customer,
// and statements by invoices settled as listed after one of their lines
// moved to another customer, which the program refuses; cash sales and
// credit invoices counting a customer's own refunds; held cheques approved
// and their approvals withdrawn, and money moved between a box and its
// bank; the dollar customer billed on credit invoices in dollars, and
// receipts of a customer whose number the clerk typed with the zeros the
// customer form keeps ("0002"); invoices built in the invoice builder
// from picked sales and typed lines, hotel invoices in dollars with their
// service charge on the customer's number in dinars, proformas saved,
// revised and invoiced; tickets handed in for refund on refund requests
// (now and then one handed in already, which the program refuses) and
// carried through to their refunds or cancelled, and ticket requests
// saved and their tickets issued; vendors' refunds paid back by the
// airlines, received on receipt vouchers and settled with the refunds in
// the vendors' statements. Each day
// starts with the workstations in pairs, the two of a pair at the same
// moment on the same road: an opening of one party entered again on both,
// one sales report imported on both, or one cheque of a customer received
// on both (one receipt saved, the other refused). A month that crosses a
// year end begins the new year's first day with the old year closed
// ("اقفال السنة المالية") by the first workstation while the others save.
// What it chooses it chooses as a clerk
// does, from what the lists show at that moment, so two workstations may
// reach for the same rows: the saves must sort that out. The workstations
// work in two branches (every other one in branch 2), and a statement
// lists every branch: a receipt of one branch pays and settles a ticket
// of the other. The last workstation of three or more is a counter clerk
// below level 3 (stations): what his level or rights forbid him is
// refused him in words, and counted apart.
//
// After the days a last round, one workstation after another, does again
// each kind the days never saved (and one the program refuses at times,
// until it is refused), a few times at most with fresh choices: every
// seed's month meets every kind.
//
// A refusal is a normal outcome (counted); a save that throws is not (kept,
// with the workstation, the day and the document). What the books must
// look like afterwards is checked by the caller.
//
// The run is seeded: each workstation draws its choices from a generator of
// its own, seeded from the month's seed and its number; the order in which
// the workstations' saves meet is the server's.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace demo {

// The kinds of document of the month, and the names its report prints.
enum class Act {
    Sale,
    Refund,
    Approval,
    PaidRefund,
    CashSale,
    CreditInvoice,
    Receipt,
    Payment,
    ReceiptChange,
    ReceiptVoid,
    PaymentVoid,
    Note,
    Settlement,
    SettlementUndo,
    ServiceClaim,
    InvoiceClaim,
    ServiceDelete,
    InvoiceVoid,
    Opening,
    ServiceMove,
    RefundMove,
    JournalEntry,
    JournalDelete,
    FareChange,
    ReceiptMove,
    SettledReceiptMove,
    ClaimChange,
    ClaimClear,
    InvoiceClaimChange,
    InvoiceClaimClear,
    InvoiceSettlement,
    InvoiceSettlementUndo,
    VendorSettlement,
    VendorSettlementUndo,
    TypedCell,
    RefundCell,
    NoteCancel,
    VendorOpening,
    AccountOpening,
    SalesImport,
    CashierRefund,
    RefundVoucherChange,
    RefundVoucherVoid,
    PaymentChange,
    InvoiceSettledReceiptMove,
    InvoiceChange,
    CustodyIssue,
    CustodySettlement,
    BankFee,
    BankFeeDelete,
    PeriodLock,
    PeriodUnlock,
    LockedChange,
    // A customer's voucher opened on two forms, one of which gives it the
    // other dinar customer; the other form's save must be refused.
    StaleVoucherChange,
    // Lines of a customer's statement by invoices listed, one of them (a
    // receipt) given to the other customer, then settled as listed: the
    // settlement must be refused.
    StaleInvoiceSettlement,
    // A cash sale or a credit invoice of a customer's sales counting his
    // own approved refund; now and then a refund of his already paid
    // (on account too) ticked with them, which must be refused.
    RefundSale,
    // A received cheque of the held list approved, or its approval
    // withdrawn.
    HeldCheque,
    // Money moved from a box to the bank of its currency or back, by a
    // payment voucher to the other as an account.
    BoxTransfer,
    // Done at the start of each day by two workstations at once, on the
    // same party, the same report or the same cheque (never drawn at
    // random).
    OpeningTwice,
    ImportTwice,
    ChequeTwice,
    // Done once, on the first day of a new year (never drawn at random).
    YearClose,
    // An invoice of the invoice builder: a customer's sales picked from the
    // cashier file and lines typed, with services and discount or with a
    // commission, tax and stamp.
    BuilderInvoice,
    // A hotel invoice in dollars, its service charge on the customer's
    // number in dinars.
    HotelInvoice,
    // A proforma of typed and picked lines; now and then one saved before
    // is opened again and saved as a revised proforma.
    Proforma,
    // A sold ticket handed in for its refund on a refund request.
    RefundRequest,
    // A handed-in ticket carried through: its refund registered, or its
    // request line cancelled when the customer takes it back.
    RefundRequestDone,
    // A request of a customer's tickets to one airline.
    TicketRequest,
    // A requested ticket issued: sold as the request asked.
    TicketRequestIssue,
    // A refund of a vendor's statement, still open, whose money the
    // airline pays back: received from the vendor on a receipt voucher,
    // then settled with the receipt in the vendor's statement.
    VendorRefund,
    Count
};
inline constexpr int kActs = int(Act::Count);
const char* actName(Act act);

// The branch of workstation `k` of the month.
int branchOf(int k);

struct MonthPlan {
    quint32 seed = 1;
    int stations = 4;
    QDate first;             // the month's first day (late December: it crosses a year end)
    int days = 30;
    int documentsPerDay = 8;  // each workstation's
};

struct MonthTally {
    std::array<int, kActs> saved{};
    std::array<int, kActs> refused{};
    // The acts of the workstation below level 3 (stations) that its level
    // or its rights forbid, refused for it: counted apart, so that the
    // refusals above stay those of the program's other guards.
    std::array<int, kActs> forbidden{};
    // "workstation k, day d, act: what it threw"
    QStringList thrown;
    // The first few refusals' texts of each kind, for the report.
    std::array<QStringList, kActs> refusals{};
    // Saves of what the program must refuse, found saved and still doing
    // what it must not (a typed value that unbalances a settlement or makes
    // a claim ask another figure, a claimed mark cleared under a saved
    // claim): "workstation k, day d, act: what".
    QStringList letThrough;
    // Refusals that name no document where they name one ("... رقم ،"),
    // and refusals that give no reason at all.
    QStringList unnamed;
    QStringList silent;
    // The conflicts (deadlocks, lock waits given up) the saves met and ran
    // again over the month: none where every save waits only for rows in
    // the one order.
    long long conflicts = 0;
    // The documents of each kind whose saves met such a conflict.
    std::array<int, kActs> conflicted{};
    // Each such conflict: where, and what the server said.
    QStringList conflictsMet;
    int documents() const;
};

// A workstation of the month: a connection of its own to `database` and a
// clerk's context on it (workstation `k`: its own scratch tables), with
// the rights the month's documents need (deletes and undos included);
// but the last of three or more is a counter clerk of level 2, without the
// right to delete records and with the boxes the demo's clerk holds: what
// his level or rights forbid (a service deleted, a settlement by services
// undone, a ledger's cell corrected, a bank fee deleted, a sales report
// posted; a journal entry deleted, which is the administrators', as the
// others are) must be refused him in words and change nothing.
struct Station {
    std::unique_ptr<vdb::Connection> connection;
    core::Context ctx;
};
// `connect(c)` points a new connection at the company database.
std::vector<Station> stations(int count, const std::function<void(vdb::Connection&)>& connect);

// Runs the month on the company the stations' contexts name; the clock is
// set for each day and cleared at the end.
MonthTally runMonth(std::vector<Station>& stations, const MonthPlan& plan);

// Looks, just before a save from a voucher's form, at the voucher's own row
// `sn` of `table` ("receipt" or "paidout") as stored: none when it holds
// what the form was loaded with (`formStamp`, the program's fingerprint of
// the row), so that the save is sound; else the last audit row written
// before the look. The row is read locking (released at once), so that a
// change of it that goes on meanwhile is either seen in it or audited
// after that row.
std::optional<qint64> differsBeforeSave(const core::Context& ctx, const QString& table, qint64 sn,
                                        const QString& formStamp);
// Whether another workstation than `ctx`'s audited a change of the voucher
// `docno` ("box-000016") after the audit row `since` and before the next
// audit row of `ctx`'s (its save's). Two changes of one voucher take its
// row's lock in turn and audit under it: a voucher that differed from a
// form at `since` still differed at that save unless another workstation
// changed it between, perhaps back to what the form was loaded with.
bool changedElsewhereSince(const core::Context& ctx, const QString& docno, qint64 since);

} // namespace demo
