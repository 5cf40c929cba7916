// The posting of one document: its journal lines (`details`) and its
// customer-ledger (`agentmove`) and vendor-ledger (`vendorstatment`) rows,
// under one key, checked together and written together inside the
// document's own transaction. Every document that posts (the journal entry,
// the opening balances, a sold service, and the vouchers, invoices and notes
// after them) goes through here, so that none of them can leave an
// unbalanced entry or a line on an account the chart does not know.
//
// How a document uses it, inside its transaction (vdb::runInTransaction):
//
//     ledger::Posting p(ctx, {docno, seqsn, srvcode, date});
//     p.add(line);  p.add(line2);          // JournalLine, at the company's places
//     p.add(customerRow);                  // CustomerRow / VendorRow, when it has them
//     if (auto refusal = p.check())        // before anything is drawn or written
//         return core::Outcome<MyNumbers>::refusedAs(*refusal);
//     const ledger::EntryKey key = {drawNumber(...), mon, yr};
//     p.write(key);                        // one multi-row insert per table
//
// A modification loads nothing itself: it builds the document's rows as
// they are now and calls rewrite() with the entry as it was; lines whose
// account and side did not change keep their row (`sn`, `reconcil`,
// `tag1x`) and are updated in place only when a carried column changed; the
// rest are added, or zeroed (or removed, for a document whose lines the
// operator deletes outright). Nothing changed: the journal is not touched.
//
// A void calls voidDocument() with the document's key: its rows are found
// by that key (never by the document number alone) and zeroed in place,
// keeping the entry number, with the remark and status the document gives.
//
// core::faultPoint("details" / "agentmove" / "vendorstatment") runs before
// each table is written, for the tests of a failure part-way.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace vdb {
class Query;
}

namespace ledger {

// What a document's rows carry that tells them from every other document's.
struct DocumentKey {
    QString docno;     // the document number its journal lines carry (details.docno); empty: lines differ
    QVariant seqsn;    // the operation serial; null: none (a manual entry)
    QVariant srvcode;  // the code of the writing document; null: a manual entry
    QDate date;        // the posting date; a line without its own takes it
};

// An account as the chart and the parties know it.
struct AccountFacts {
    bool inChart = false;
    QString name;                     // acclist.aname
    std::optional<qint64> customer;   // the customer (agencies.agencyid) whose account it is
    bool vendor = false;              // a vendor's account (vendors.GLaccno)
};

// Why a posting is refused (Outcome::reason).
enum class PostingRefusal { None, Unbalanced, NoAccount, UnknownAccount };

// What write() and rewrite() did.
struct Written {
    EntryKey entry;
    int inserted = 0;  // journal lines added
    int updated = 0;   // journal lines changed in place
    int dropped = 0;   // journal lines zeroed or removed
    qint64 firstLine = 0;  // the key of the first journal line added (they follow it); 0 none
    bool journalChanged() const { return inserted + updated + dropped > 0; }
};

// What becomes of a former line that the document no longer carries.
enum class Dropped {
    Zero,    // stays with its key, its amounts zero (a document's lines)
    Remove,  // deleted (a manual entry's line the operator took out)
};

class Posting {
public:
    Posting(const core::Context& ctx, DocumentKey key);

    const DocumentKey& key() const { return key_; }

    // A line without `srvcode`, `seqsn`, `docno`, `xdate` or `glxcurr` takes
    // the key's (the local currency for glxcurr).
    JournalLine& add(JournalLine line);
    CustomerRow& add(CustomerRow row);
    VendorRow& add(VendorRow row);
    QList<JournalLine>& lines() { return lines_; }
    const QList<JournalLine>& lines() const { return lines_; }
    const QList<CustomerRow>& customerRows() const { return customers_; }
    const QList<VendorRow>& vendorRows() const { return vendors_; }

    // The facts of every account the lines name (and of `more`), read in one
    // statement; a later call reads only accounts not read yet.
    const QHash<QString, AccountFacts>& accounts(const QStringList& more = {});

    // Facts of accounts the document has already read in a statement of its
    // own (one that checks more than the chart): check() takes them as read
    // and does not ask the chart again. Only `inChart` need be known.
    void know(const QHash<QString, AccountFacts>& facts);

    // The refusal of the journal lines, none when they may be written: a
    // line without an account or with one the chart does not know, debits
    // and credits that differ at the company's decimals. Reads the chart.
    std::optional<core::Outcome<>> check();

    // Checks, then writes every row as a new row of the entry `entry`: the
    // journal lines in one statement, the customer rows in one, the vendor
    // rows in one. A refusal writes nothing.
    core::Outcome<Written> write(const EntryKey& entry);

    // Checks, then writes every row before the document's numbers are
    // drawn: the journal lines under `waiting` (a key with no entry number,
    // which no entry uses, e.g. month "99" of the year), the ledger rows as
    // they are. The document's number draw then moves the lines to their
    // entry (from Written::firstLine on, Written::inserted of them) and puts
    // its numbers on the ledger rows, so that the counter rows stay locked
    // for the last statement and the commit only. A refusal writes nothing.
    core::Outcome<Written> writeUnnumbered(const EntryKey& waiting);

    // Checks, then replaces the document's journal lines of the entry
    // `previous` (those carrying the key's srvcode and seqsn, and its docno
    // when not empty) with the lines added, under `entry` (the same key, or
    // the number the entry moves to). A line with `sn` set matches the
    // former line of that key; any other matches the first unmatched former
    // line on the same account and side. The customer and vendor rows added
    // are written as new rows: the document removes or rewrites its former
    // ones itself (they are found by its own key, e.g. a service's usn).
    // `byAccount` false: only a line with `sn` keeps a row (a form that
    // knows which of its lines were loaded: the others are new lines).
    core::Outcome<Written> rewrite(const EntryKey& previous, const EntryKey& entry,
                                   Dropped dropped = Dropped::Zero, bool byAccount = true);

private:
    const core::Context& ctx_;
    DocumentKey key_;
    QList<JournalLine> lines_;
    QList<CustomerRow> customers_;
    QList<VendorRow> vendors_;
    QHash<QString, AccountFacts> accounts_;
};

// How a void marks the rows it zeroes.
struct VoidMarks {
    QString remark;  // agentmove.Remarks, vendorstatment.Description
    QString status;  // agentmove.Status, vendorstatment.status
    QString journalRemark;  // details.description of the zeroed lines; empty: kept
};

// Zeroes in place the rows of the document `key` in the entry `entry`:
// the journal lines with its srvcode and seqsn (and docno when not empty),
// and, when it has an operation serial, its customer- and vendor-ledger rows
// with that serial and code. The entry keeps its number. std::invalid_argument
// when the key has neither an operation serial nor a valid entry.
// Returns the journal lines zeroed.
int voidDocument(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry, const VoidMarks& marks);

// The journal lines of the document `key` in the entry `entry` (as rewrite()
// finds them), locked until the transaction ends: what a document that
// changes only some of its lines hands back to rewrite(), each with its `sn`.
QList<JournalLine> documentLines(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry);

// The facts of the accounts `accnos`, in one statement.
QHash<QString, AccountFacts> accountFacts(const core::Context& ctx, const QStringList& accnos);

// The same facts as columns of a statement that reads rows naming an
// account (`accno`: the column or expression), so that a document reads
// its lines and their accounts in one statement: four select expressions,
// read back by factsAt from the first of them.
QString accountFactsColumns(const QString& accno);
AccountFacts factsAt(const vdb::Query& q, int first);

} // namespace ledger
