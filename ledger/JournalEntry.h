// Manual journal entries: the lines an operator builds in his workstation's
// scratch tables, and the save, modification, load and deletion of an entry
// in `details` with its customer-ledger (`agentmove`) and vendor-ledger
// (`vendorstatment`) rows. Plain functions over a connection to the company
// database, so that they run and are tested without a window.
//
// Money is exact: amounts are whole minor units at the company's decimal
// places, rates whole millionths; no decision is taken on a double or on a
// displayed text.
#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace journal {

// ---- money

// Decimal places of a number format such as "0.000" (the company's
// GenDecimalplaces), 0 to 3: the journal columns keep three decimals.
int placesOf(const QString& format);
// Reads an amount as typed: optional '-', digits, at most one decimal point
// (also a bare ".5"); rounded half away from zero to `places`. nullopt for
// any other text and for more than fifteen whole digits.
std::optional<qint64> parseAmount(const QString& text, int places);
// "1234.500", or "1,234.500" grouped; a minus sign for negative values.
QString formatAmount(qint64 minor, int places, bool grouped = false);
// A rate in whole millionths ("4.852500" is 4852500); nullopt like parseAmount.
std::optional<qint64> parseRate(const QString& text);
QString formatRate(qint64 micros);  // "4.852500"
// amount × rate at the amount's places, rounded half away from zero.
qint64 localValue(qint64 amountMinor, qint64 rateMicros);

// ---- entries

// An entry is the set of journal lines with one number, month and year.
struct EntryKey {
    qint64 entityNo = 0;
    QString mon;  // "01".."12"
    QString yr;   // four digits
    bool valid() const { return entityNo > 0 && mon.size() == 2 && yr.size() == 4; }
    static EntryKey of(qint64 entityNo, const QDate& date);
    bool operator==(const EntryKey&) const = default;
};
QString monthOf(const QDate& date);  // "03"
QString yearOf(const QDate& date);   // "2025"
// The entry reference "5 / 03 / 2025": the `Docno` of the ledger rows that a
// manual entry writes and the details of its audit rows.
QString reference(const EntryKey& key);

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

enum class Side { Debit, Credit };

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
    qint64 rateMicros = 0;
    qint64 amountMinor = 0;  // in xcurr, at the company's places
    qint64 localMinor = 0;   // amount × rate, at the company's places
};
// Adds the line to `table` (scratch.lines or scratch.modify); `places` are
// the company's. `glxcurr` is written only into the modification scratch.
// Returns the line's `sn`.
qint64 addLine(vdb::Connection& company, const QString& table, const LineInput& line, int places,
               const QString& glxcurr = {});
void removeLine(vdb::Connection& company, const QString& table, qint64 sn);
void clearLines(vdb::Connection& company, const QString& table);

struct Totals {
    qint64 debit = 0;   // minor units, local currency
    qint64 credit = 0;
    int lines = 0;
    bool balanced() const { return debit == credit; }
};
Totals totals(vdb::Connection& company, const QString& table, int places);

// ---- save, modify, load, delete

enum class Refusal {
    None,
    Unbalanced,  // the debit and credit totals differ
    Empty,       // no line
    NoDebit,     // a modified entry whose debit total is 0
};

struct SaveResult {
    Refusal refusal = Refusal::None;
    EntryKey key;       // the entry as saved
    EntryKey previous;  // a modification: the entry as it was loaded
    int lines = 0;
    bool ledgerRows = false;  // customer and vendor ledger rows were written
    bool saved() const { return refusal == Refusal::None; }
};

// What a save takes besides the scratch lines.
struct Posting {
    QDate date;               // date of the entry: its month and year too
    QString explanation;      // the entry's explanation, put on every line
    QString localCurrency;    // GenxCurr
    int places = 3;           // decimals of the local currency
    int operatorId = 0;       // OperatorIDNo
    int compId = 0;           // GenCompID
    int officeId = 0;         // GenOfficeID
    // Runs inside the saving transaction after the rows are written (the
    // form writes its audit row there), so that everything is kept or
    // lost together.
    std::function<void(const SaveResult&)> alsoWrite;
};

// Saves the lines of `scratch` (the new-entry scratch) as a new entry under
// the next number of its month, drawn inside the transaction, writes the
// ledger rows of the lines on customer and vendor accounts and empties the
// scratch. A refusal writes nothing. Any failure leaves every table as it
// was.
SaveResult saveNewEntry(vdb::Connection& company, const QString& scratch, const Posting& posting);

// Replaces the entry `loaded` with the lines of `scratch` (the modification
// scratch). The entry keeps its number when it keeps its month; moved to
// another month it takes the next number there. Every column that the form
// does not show is written back as it was loaded. Ledger rows are replaced
// only for an entry that this form wrote (its lines carry no `srvcode`): the
// ledger rows of another writer's document are its own. Empties the scratch.
SaveResult saveModifiedEntry(vdb::Connection& company, const QString& scratch, const EntryKey& loaded,
                             const Posting& posting);

struct LoadedEntry {
    int lines = 0;
    QString explanation;  // `description` of the first line
    QDate date;           // `xdate` of the first line (invalid without lines)
};
// Empties `scratch` (the modification scratch) and copies the entry's lines
// into it, with every column.
LoadedEntry loadEntry(vdb::Connection& company, const QString& scratch, const EntryKey& key);

// Deletes the entry's lines and its manual-entry ledger rows in one
// transaction; returns the number of journal lines deleted.
int deleteEntry(vdb::Connection& company, const EntryKey& key);

// True when no line of the entry carries a `srvcode`: this form wrote it.
bool isManualEntry(vdb::Connection& company, const EntryKey& key);

} // namespace journal
