// Repairs of a voucher that lacks some of its postings, from a line of the
// cash-box movement view: its customer-ledger row, its vendor-ledger row,
// its pair of journal lines, the journal lines of every line of the view,
// and the empty ledger account of receipts filled from their customer.
//
// A repair writes the rows the voucher's own save writes (the voucher is
// read by the line's branch, box currency, box and number, and its rows
// built by the voucher's own posting code): its local amounts at its rate
// with the foreign amount in the currency columns, its serial and its held
// mark, all dated with the voucher's date, under its document number. Each
// repair is one transaction that first locks the voucher's row, then looks
// for the rows it would write (with a locking read, so a second workstation
// repairing the same voucher waits and then finds them) and draws the
// entry number in the statement that writes the lines. Every repair that
// writes leaves its audit row in its own transaction: the ledger rows'
// ("اعادة كتابة ايصال ... في كشف الحساب"), the journal lines' and the
// accounts filled (below).
#pragma once

#include "cash/core/MoneyMovement.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace cash {

// Why a repair is refused (Outcome::reason). Gate and NotApplicable carry
// no message: the view shows nothing.
enum class RepairRefusal {
    None,
    Gate,           // the operator's level (or, for every line, sign) does not allow it
    Declined,       // the operator answered No
    NotApplicable,  // the line is no voucher of that kind of party
    Exists,         // the rows are there already
    NotFound,       // no voucher behind the line
    Voided,         // the voucher is void: it has nothing to post
    Transfer,       // an incoming transfer is posted by the paying box's voucher
    NoRate,
};

// Which copy of the view asks: the administrators' copy takes only the
// vendors' head "211" for the vendor posting.
enum class RepairView { Movement, Admin };

QString repairQuestion();     // "هل ترغب فعلاً في ترحيل هذا الايصال"
// The audit rows' operations: a voucher given its journal lines (the
// voucher, the entry "5 / 03 / 2025", the amount, its serial), and the
// receipts given their customer's account (the count).
QString journalOperation(bool receipt);
QString fillOperation();
QString fillQuestion();       // "هل ترغب في اجراء هذه العملية"
QString customerExists();
QString vendorExists();
QString journalExists(qint64 entityNo, const QString& mon);

// The customer-ledger row of the voucher behind `line` (a customer's
// receipt or payment): asks, then writes it when the voucher has none.
core::Outcome<> postCustomerRow(const core::Context& ctx, const MovementLine& line);
// The vendor-ledger row of the voucher behind `line` (its account under
// "211", or "210" in the movement view, and an amount): asks, then writes.
core::Outcome<> postVendorRow(const core::Context& ctx, const MovementLine& line, RepairView view);
// The two journal lines of the voucher behind `line`: asks, then writes
// them under a new entry of the voucher's month when the voucher has none
// in its branch. An incoming transfer is refused, nothing written.
core::Outcome<> postJournal(const core::Context& ctx, const MovementLine& line);

// What the run over every line did.
struct JournalRun {
    int posted = 0;             // vouchers given their journal lines
    QStringList found;          // the message of each voucher already in the journal, in order
};
// The journal lines of every receipt and payment of `lines` (incoming
// transfers and zero lines passed over), each voucher in its own
// transaction, the run going on past vouchers already in the journal. Open
// to the program's administrator only; nothing is asked.
core::Outcome<JournalRun> postAllJournals(const core::Context& ctx, const QVector<MovementLine>& lines);

// Asks, then gives every receipt whose ledger account is the empty text the
// account of the customer its `toacc` names; done with "Ok".
core::Outcome<> fillEmptyAccounts(const core::Context& ctx);

} // namespace cash
