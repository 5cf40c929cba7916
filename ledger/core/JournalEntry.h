// Manual journal entries: the lines an operator builds in his workstation's
// scratch tables, and the save, modification, load and deletion of an entry
// in `details` with its customer-ledger (`agentmove`) and vendor-ledger
// (`vendorstatment`) rows and its audit row. Plain functions over an
// operator context (shell/core/Context.h), so that they run and are tested
// without a window.
//
// Money is exact (money::Amount at the company's places, money::Rate): no
// decision is taken on a double or on a displayed text.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QString>

namespace vdb {
class Connection;
}

namespace journal {

using ledger::EntryKey;
using ledger::monthOf;
using ledger::reference;
using ledger::Side;
using ledger::yearOf;

// ---- scratch tables of a workstation

struct Scratch {
    QString lines;   // "tempdetails" + suffix: the new entry being built
    QString modify;  // "tempmodidetails" + suffix: the entry being modified
};
// The names for a workstation suffix; std::invalid_argument when the suffix
// is not letters and digits only (the names are written into SQL).
Scratch scratchNames(const QString& suffix);
// Makes the workstation's tables from their templates when they are
// missing. DDL ends an open transaction, so this runs outside one.
void ensureScratchTables(vdb::Connection& company, const Scratch& scratch);

// One line as the form adds it: the values already checked and computed.
struct LineInput {
    Side side = Side::Debit;
    qint64 entityNo = 0;  // the number proposed on the form (0 when none)
    QDate date;
    QString accno;
    QString moredesc;     // explanation of the line
    QString docno;        // document number of the line
    int costcenter = 0;   // branch
    QString xcurr;
    money::Rate rate;
    money::Amount amount;  // in xcurr, at the company's places
    money::Amount local;   // amount × rate, at the company's places
};
// Adds the line to `table` (scratch.lines or scratch.modify). `glxcurr` is
// written only into the modification scratch. Returns the line's `sn`.
qint64 addLine(const core::Context& ctx, const QString& table, const LineInput& line, const QString& glxcurr = {});
void removeLine(const core::Context& ctx, const QString& table, qint64 sn);
void clearLines(const core::Context& ctx, const QString& table);

struct Totals {
    money::Amount debit;   // local currency
    money::Amount credit;
    int lines = 0;
    bool balanced() const { return debit == credit; }
};
// The totals of a scratch table, exact to the last decimal a column keeps.
Totals totals(const core::Context& ctx, const QString& table);

// ---- save, modify, load, delete

enum class Refusal {
    None,
    Unbalanced,  // the debit and credit totals differ
    Empty,       // no line
    NoDebit,     // a modified entry whose debit total is 0
    OtherDocument,  // the entry was written by another document (a voucher, a service)
    NoAccount,      // a line without an account
    UnknownAccount, // a line on an account the chart does not have
    CurrencyMismatch, // a line's amount times its rate is not its local value
    NoRate,         // a line in a foreign currency without a rate
    Settled,        // a modification would change or take away a settled ledger row
    NoCasaRight,    // a line on a box the operator may not receive into or pay out of
};

// The refusal of a line on a cash box or bank account whose right the
// operator does not hold.
QString noCasaRightMessage();

// The refusal for an entry that another document wrote: such an entry and
// its customer- and vendor-ledger rows change only through that document's
// own form, so that the journal and the sub-ledgers never disagree.
QString otherDocumentMessage(const QString& document);

// What a saved entry gives back (core::Outcome::numbers). A refusal
// carries the journal::Refusal as its reason and the operator's message.
struct Saved {
    EntryKey key;       // the entry as saved
    EntryKey previous;  // a modification: the entry as it was loaded
    int lines = 0;
    bool ledgerRows = false;  // customer and vendor ledger rows were written
    QString document;         // OtherDocument: the document that wrote the entry
};
using Outcome = core::Outcome<Saved>;

// What a save takes besides the scratch lines and the context.
struct Posting {
    QDate date;           // date of the entry: its month and year too
    QString explanation;  // the entry's explanation, put on every line
};

// Saves the lines of `scratch` (the new-entry scratch) as a new entry under
// the next number of its month, drawn by the statement that writes it, the
// ledger rows of the lines on customer and vendor accounts and the audit row
// ("Insert MJ") and empties the scratch, through the posting layer
// (ledger/core/Posting.h). A refusal writes nothing. Any failure leaves
// every table as it was. A line on a cash box or bank account asks the
// operator's right on it, as a voucher of the box would: the receipt right
// for a debit, the payment right for a credit (NoCasaRight otherwise, read
// inside the save); a modification asks it of the lines it takes away too,
// and a deletion of the entry's lines.
Outcome saveNewEntry(const core::Context& ctx, const QString& scratch, const Posting& posting);

// Replaces the entry `loaded` with the lines of `scratch` (the modification
// scratch), with the audit row "Modify MJ". The entry keeps its number only
// when it was the last of its month and keeps its month; any other takes
// the next number of its (new) month, drawn by the statement that ends the
// save, and leaves its old number as a gap. A line loaded from the entry
// keeps its row (its key, reconciliation mark and tag) and is rewritten only
// when something it carries changed; a line taken out is removed. The
// entry's customer- and vendor-ledger rows are rewritten in place, keeping
// their keys and settlement marks; a change that would alter the movement of
// a settled row, or take it away, is refused with Settled, naming the
// settlement, and writes nothing. An entry number without lines is no entry
// to keep a number for: it takes the next number too. Every column that the
// form does not show is written back as it was loaded. An entry that another
// document wrote (its lines carry a `srvcode`) is refused with
// OtherDocument before anything is written. Empties the scratch.
// `loadedHadLines` false: the number was loaded without lines (typed on the
// form); nothing under it is replaced, and the lines are saved as an entry
// of their own under the next number.
Outcome saveModifiedEntry(const core::Context& ctx, const QString& scratch, const EntryKey& loaded,
                             const Posting& posting, bool loadedHadLines = true);

struct LoadedEntry {
    int lines = 0;
    QString explanation;  // `description` of the first line
    QDate date;           // `xdate` of the first line (invalid without lines)
    // Refused: a line of the entry is on a cash box or bank account the
    // operator may not see; nothing was copied (unseenBoxMessage()).
    bool unseenBox = false;
};
// Empties `scratch` (the modification scratch) and copies the entry's lines
// into it, with every column. An entry with a line on a box the operator
// may not see (core::MaySeeCasa, the rule of the account ledger and the
// journal lists) is not shown at all: the scratch stays empty and the answer
// says unseenBox, so that neither its lines nor its totals tell the box's
// movement, and no modification of it can take the hidden lines away.
LoadedEntry loadEntry(const core::Context& ctx, const QString& scratch, const EntryKey& key);

// The refusal of an entry that moves a box the operator may not see.
QString unseenBoxMessage();

// The refusal of an entry's deletion to an operator who is no
// administrator.
QString notAdministratorMessage();

struct DeleteResult {
    int lines = 0;     // journal lines deleted
    QString document;  // not empty: refused, the entry belongs to this document
    QString marked;    // not empty: refused with this text, a ledger row of the entry is settled or claimed
    bool noCasaRight = false;  // refused: a line of the entry is on a box the operator may not move
    bool notAdministrator = false;  // refused: deleting an entry is the administrators' (IsVantoroAdmin)
    bool refused() const { return !document.isEmpty() || !marked.isEmpty() || noCasaRight || notAdministrator; }
    // What the operator is told of a refusal; empty when none.
    QString refusal() const
    {
        if (notAdministrator)
            return notAdministratorMessage();
        if (!marked.isEmpty())
            return marked;
        if (!document.isEmpty())
            return otherDocumentMessage(document);
        return noCasaRight ? noCasaRightMessage() : QString();
    }
};
// Deletes the entry's lines and its ledger rows with the audit row
// "Delete MJ", in one transaction; for administrators only, as the journal
// entry form's delete (anyone else is refused with nothing read or
// deleted). An entry that another document wrote is
// refused and nothing is deleted; so is one whose customer or vendor row
// carries a settlement (the text names it, as a modification's refusal
// does) or a claim: the settlement would no longer net to zero.
DeleteResult deleteEntry(const core::Context& ctx, const EntryKey& key);

// The document that wrote the entry, as the operator knows it ("سند قبض
// رقم 000012"); empty for a manual entry or an entry without lines.
QString writingDocument(const core::Context& ctx, const EntryKey& key);

// True when no line of the entry carries a `srvcode`: this form wrote it.
bool isManualEntry(const core::Context& ctx, const EntryKey& key);

} // namespace journal
