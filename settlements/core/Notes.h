// Debit and credit notes without windows: the issue of a note, a saved note
// loaded by its number and type, its modification and its cancellation.
//
// A note adjusts one party's account by an amount no service, voucher or
// invoice accounts for. A customer note writes a customer-ledger row
// (`agentmove`, code 14 credit / 15 debit) and a row of the ledger by
// invoices (`invmovement`, kind 14 / 2); a vendor note a vendor-ledger row
// (`vendorstatment`, code 14 "CN" / 15 "DN"); a cash-box credit note an
// opening-balance receipt of a cash or bank account (`receipt`). Every note
// has its register row (`crdbtlist`). No note writes journal lines.
//
// Every row of a note carries the note's operation serial; later actions
// find the note's rows by that serial with the note's code and document
// number, in whatever branch they were written. Rows written before notes
// carried a serial are found by the number, the party, the code and the
// side. An action that does not find the note's rows says so and writes
// nothing.
//
// Each save, modification and cancellation is one transaction: the number
// and the serial drawn, the rows, the register row, the audit rows. The
// number is drawn inside it (core::drawNumber), so a save that fails gives
// its number back and two workstations never take the same one.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

namespace settlements {

enum class NoteKind { Credit, Debit };

// Whom a note is to: `crdbtlist.acctype` 1 for a customer, 2 for a vendor
// and for a cash or bank account.
enum class NoteParty { Customer = 1, Vendor = 2, CashBox = 3 };

// The register number of every cash-box credit note.
inline constexpr qint64 kCashBoxNoteNumber = 999999;

// The register's type ("Credit", "Debit").
QString typeText(NoteKind kind);
// The posting code of a note's ledger rows: 14 credit, 15 debit.
int noteCode(NoteKind kind);

// A party as the forms list it: its number, name and account.
struct PartyEntry {
    QString number, name, account;
};
// The cash and bank accounts a cash-box credit note may go to: the boxes
// the operator holds the receipt right on (core::CasaBoxes "R"), as the
// save accepts them; the number is the account.
QList<PartyEntry> cashAndBankAccounts(const core::Context& ctx);

// What the issue and modify forms gather from their boxes.
struct NoteInput {
    NoteKind kind = NoteKind::Credit;
    NoteParty party = NoteParty::Customer;
    QString number;        // L1: the number shown (the save draws its own)
    QString partyNo;       // EE1: customer number, vendor code or account number
    QString partyName;     // EE2
    QString partyAccount;  // EE0: the party's account number
    QString currency;      // XE7
    QDate date;            // DTP1
    QString amountText;    // EE4 as shown
    QString statement;     // EE5
};

// Why an action is refused (Outcome::reason).
enum class NoteRefusal {
    None,
    Check,        // a box is empty or wrong
    NotFound,     // no note of that number and type
    CashBox,      // a cash-box credit note: not modified or cancelled here
    Cancelled,    // the note is cancelled
    Settled,      // the note's line is in a settlement
    RowsMissing,  // the note's ledger rows were not found
    RowsAmbiguous,  // rows from before serials that could each be the note's
    NoBoxRight,   // a cash-box note into a box the operator may not receive into
    Declined,     // the operator answered No
    Changed,      // another workstation changed the note (its party or any value) since it was loaded
};

// What a save answers: the number drawn and the serial.
struct SavedNote {
    qint64 number = 0;  // the number of its series (a cash-box note's register keeps 999999)
    QString docno;      // the number in six digits
    qint64 seqsn = 0;
};

// The save's completion text ("تمت عملية تسجيل اشعار دائن  بنجاح").
QString savedMessage(NoteKind kind);

// Checks the boxes (the number, the party, the amount, the statement and
// the currency, in that order, each with its message and box, refused as
// an error), then saves the note in one transaction: serial, number, the
// party's rows, the register row and the audit row. A cash-box note goes
// only into a box of the chart's detail level, and only for an operator
// who holds the receipt right on it, read inside the transaction (refused
// NoBoxRight otherwise). A refusal writes nothing; the completion text is
// a confirmation. A vendor note keeps its
// amount in the vendor ledger's currency column only in a foreign
// currency (0 in the local one), which the foreign vendor statement reads.
core::Outcome<SavedNote> issueNote(const core::Context& ctx, const NoteInput& input);

// A saved note as the modify forms show it.
struct LoadedNote {
    NoteKind kind = NoteKind::Credit;
    NoteParty party = NoteParty::Customer;
    qint64 registerSn = 0;   // crdbtlist.sn
    qint64 number = 0;
    QDate date;
    qint64 partyNo = 0;      // crdbtlist.agentid
    QString account;         // crdbtlist.GLAccno
    money::Amount amount;    // as registered, positive
    QString currency;
    QString statement;
    QString userSign;        // who saved it
    qint64 seqsn = 0;        // 0: saved before notes carried a serial
    bool cancelled = false;
    QString docno() const;
};

// Loads the note `number` of the kind's series. Refused (NotFound, no
// message: the form clears itself) when there is none; refused (CashBox,
// with its message) for a cash-box credit note, which these forms do not
// modify or cancel: its amount lives in a receipt row of its own.
core::Outcome<LoadedNote> loadNote(const core::Context& ctx, NoteKind kind, qint64 number);

// The boxes a modification and a print need filled: refused, in an error
// box with the cursor on it, at the first empty one of the number, the
// party, the amount and the statement.
core::Outcome<> checkFilledBoxes(const NoteInput& in);

// The completion text of a modification.
QString modifiedMessage(const LoadedNote& note);

// Modifies the loaded note to what `now` holds (the party of the same kind,
// the date, the currency, the amount and the statement), in one
// transaction that finds the note's rows again under lock: every row takes
// the new values (nothing changed: nothing changes) and an audit row is
// written. Refused when the boxes fail their checks, the note is cancelled
// or its rows are gone, and when one of its rows is in a settlement (the
// message names the settlement).
core::Outcome<LoadedNote> modifyNote(const core::Context& ctx, const LoadedNote& note, const NoteInput& now);

// Cancels the loaded note after the operator's confirmation: its rows keep
// their place with zero amounts, its register row takes amount 0 and the
// cancelled mark, and the audit rows are written, in one transaction. A
// customer note whose customer-ledger line is settled has that settlement
// released first (with its audit row); a note whose vendor-ledger or
// invoice-ledger line is settled is refused, naming the settlement. Refused
// when the note is cancelled already or its rows are not found.
core::Outcome<> cancelNote(const core::Context& ctx, const LoadedNote& note);

} // namespace settlements
