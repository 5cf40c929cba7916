// What the claims of services and of invoices share in writing their rows:
// dates as their columns take them, and the scratch rows a saved claim was
// made of taken out by their own keys (a row the workstation added while
// the claim was being saved stays for the next claim).
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Numbers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vdb {
class Connection;
class Insert;
class Query;
}

namespace claims {

// NULL for a line without a date, never the empty text the server refuses.
QVariant dateValue(const QDate& d);

void deleteScratchRows(vdb::Connection& conn, const QString& table, const QList<qint64>& ids);

// Where a claim's lines are marked claimed and where a claim keeps them.
struct ClaimedMark {
    QString table;         // the rows marked (`requested`): agentmove, invoices
    QString key;           // their key the lines name: sn, invno
    QString claimTable;    // the claims' rows: finalrequest, invrequests
    QString claimKey;      // the column there that names the row: movesn, invoiceno
    QString also;          // a further condition on the rows, its parameters bound by the caller; empty: none
    QString lines{};       // SQL over the row `a`: a line of a claim other than :claimno names it
    // The index of `key` (PRIMARY when it is the table's own key): the
    // locking reads go along it alone, so that they lock the rows named and
    // no other, in the order of their keys. A scan of the whole table, which
    // the server may choose for a long list, locked each row it passed,
    // another customer's too, and a read along the customer's index held
    // its entries before the rows; two claims, or a claim and a save locking
    // the same rows by their keys, met there in a circle.
    QString keyIndex{};
};

// The marks of the two kinds of claim: a customer-ledger row, and an
// invoice of the customer :customer (`also`).
ClaimedMark serviceClaimMark();
ClaimedMark invoiceClaimMark();

// Inside a claim's save, before its number is drawn: the rows `keys` of
// the mark's table locked until the save ends, and the first of them
// already on a claim other than `modified` (whose own lines a modification
// keeps; 0: a new claim), by its mark or by a line of another claim. A line
// is checked when it enters a workstation's list, and two workstations may
// list one line: the second save waits here for the first and then finds it
// claimed, so the customer is asked to pay it once. `bind` binds the
// parameters of `also`. `leaving` (a modification's: the rows its claim's
// lines name now, claimedRowsOf) are locked in the same read, in one order
// of keys with `keys`, and checked for nothing.
std::optional<qint64> firstClaimed(vdb::Connection& conn, const ClaimedMark& mark, const QList<qint64>& keys,
                                   qint64 modified, const std::function<void(vdb::Query&)>& bind = {},
                                   const QList<qint64>& leaving = {});

// Inside a claim's save, after firstClaimed: the first of `keys` (> 0)
// whose row of the mark's table no longer meets `stands` (a condition on
// the row `a`, its parameters bound by `bind`), read with a lock held to the
// commit. A line enters a workstation's list well before the save; in
// between another workstation may delete its ledger row (a manual entry),
// move it to another customer or void its invoice, and a claim must not ask
// the customer for a row he no longer holds.
std::optional<qint64> firstGone(vdb::Connection& conn, const ClaimedMark& mark, const QString& stands,
                                const QList<qint64>& keys, const std::function<void(vdb::Query&)>& bind = {});

// Inside a claim's modification, before firstClaimed: the rows of the mark's
// table that the claim `number`'s lines name now (along `numberIndex`, the
// claim table's index of claim numbers), by a read that locks nothing. The
// modification takes them off and locks them with its own (firstClaimed's
// `leaving`).
QList<qint64> claimedRowsOf(vdb::Connection& conn, const ClaimedMark& mark, const QString& numberIndex,
                            qint64 number);

// Inside a claim's modification, after its rows: the claim's number row in
// `numberTable` (requestsn, invrequestsn) locked, recording the number first
// when an older database used it without recording it (the key refuses it
// twice: a second workstation recording it at the same moment waits for the
// first and then finds its row). Two modifications of one claim meet here
// whatever lines each holds, so the second reads the first's lines once it
// has committed, even when the claim's lines were gone and there is no line
// to lock.
void lockClaimNumber(vdb::Connection& conn, const QString& numberTable, qint64 number);

// After lockClaimNumber: the rows named by the claim's lines that are not
// among `held` (those the modification locked with firstClaimed: a line
// another modification added before this one held the number) locked by
// their keys, found again until none is new. Whoever reads a row's claim
// (clearing its mark, a save refusing a claimed row) locks the row first
// and then reads its lines; a modification that deleted a line whose row it
// had not locked met such a read in a circle.
void lockClaimedRows(vdb::Connection& conn, const ClaimedMark& mark, const QString& numberIndex, qint64 number,
                     QList<qint64> held);

// Last in a claim's modification: the claim `number`'s lines (in the mark's
// claim table) deleted, locked first along `numberIndex` and then deleted
// one by one by their keys. A delete by the number went through the whole
// table where the server chose a scan, and one over the list of keys read
// on to the key past the list: each waited on lines another claim's save
// held, and two modifications of two claims each waited for the other's.
void deleteClaimLines(vdb::Connection& conn, const ClaimedMark& mark, const QString& numberIndex, qint64 number);

// One ticket stands on one claim: a claim of services does not take a
// ledger line whose service is on an invoice that a claim of invoices holds,
// nor a claim of invoices an invoice with a service whose ledger line a
// claim of services holds (each claim's own mark, `requested`, says only
// what that kind of claim holds). Inside a claim's save, each reads the
// other kind's marks with a lock, the invoices before the ledger lines in
// both (a claim of services calls invoiceClaimHolding before firstClaimed),
// so two workstations claiming one ticket both ways at once queue, and the
// second finds the first's mark. The refusal names the other claim.
//
// The first of the ledger lines `ledgerSns` whose service is on a claimed
// invoice, as the refusal's text.
std::optional<QString> invoiceClaimHolding(vdb::Connection& conn, const QList<qint64>& ledgerSns);
// The first of the invoices `invnos` of `customer` with a service whose
// ledger line is claimed, as the refusal's text.
std::optional<QString> serviceClaimHolding(vdb::Connection& conn, qint64 customer, const QList<qint64>& invnos);

// The claim of services that holds the ledger line `ledgerSn`, its lines
// read with a shared lock; 0 when none is found.
qint64 serviceClaimOf(vdb::Connection& conn, qint64 ledgerSn);

// A new claim's number drawn from `sequence` by the statement that writes
// its rows (`rows` makes them under the number it is given, the variable
// of that statement) and commits the save when it may, so the counter row
// is held for that statement only. None when a claim of `claimTable`
// (its number in `requestno`) already has the number drawn: the save is
// then to be rolled back.
std::optional<qint64> writeNumberedClaim(const core::Context& ctx, core::NumberSequence sequence,
                                         const QString& claimTable,
                                         const std::function<vdb::Insert(const QVariant& number)>& rows);

} // namespace claims
