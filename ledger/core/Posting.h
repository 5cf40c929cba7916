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
//     p.add(line);  p.add(line2);          // JournalLine: local values at the company's places,
//                                          // amounts at their currency's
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
#include "shell/core/Lookups.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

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

// The facts of an account read back from a query's columns from `first`
// on: in the chart (1), its name, the customer whose account it is, a
// vendor's account (1).
AccountFacts accountFactsAt(const vdb::Query& q, int first);

// The facts of the accounts `accnos`, asked of the server with the
// connection's next read (vdb::Query::sendWithNextRead: a save's first
// check carries them, no round trip of their own), and read when first
// wanted (take). The connection may carry other statements meanwhile.
class AccountFactsAhead {
public:
    AccountFactsAhead(const core::Context& ctx, const QStringList& accnos);
    QHash<QString, AccountFacts> take();

private:
    QHash<QString, AccountFacts> facts_;
    std::unique_ptr<vdb::Query> query_;  // none once read, or when no account is asked
};

// Whether a journal line's `amount` in its own currency times its `rate`
// (to the local currency) is its local value `local`, signs aside, within
// what the rounding allows: each amount kept at `places` decimals and the
// rate at six, half away from zero. A zero line agrees at any rate.
bool lineAgrees(const money::Amount& amount, const money::Rate& rate, const money::Amount& local, int places);
// The same with the amount kept at its own currency's `amountPlaces` and
// the local value at the company's `localPlaces`: 207.04 dollars (two
// places) at 4.830008 are 1,000 dinars (three) within the half cent the
// dollars were rounded by, times the rate.
bool lineAgrees(const money::Amount& amount, const money::Rate& rate, const money::Amount& local, int localPlaces,
                int amountPlaces);

// The decimals the amounts of a currency keep: the one lookup's.
using lookups::currencyPlaces;

// Why a posting is refused (Outcome::reason).
enum class PostingRefusal {
    None,
    Unbalanced,
    NoAccount,
    UnknownAccount,
    CurrencyMismatch,  // a line's amount times its rate is not its local value,
                       // or its own-currency debit and credit are not its amount
    NoRate,            // a line in a foreign currency without a rate
    Settled,           // a settled ledger row would change its movement or go (rewriteLedgerRows)
};

// What write() and rewrite() did.
struct Written {
    EntryKey entry;
    int inserted = 0;  // journal lines added
    int updated = 0;   // journal lines changed in place
    int dropped = 0;   // journal lines zeroed or removed
    qint64 firstLine = 0;  // the key of the first journal line added (they follow it); 0 none
    QList<qint64> drawn;   // writeDrawingEntry: the document's own numbers (DrawingStatement::draws)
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
    // the key's (the local currency for glxcurr). Its local amounts are kept
    // at the company's decimals and its own-currency ones (`amount`,
    // `xdebit`, `xcredit`) at its currency's (the currency list's; the
    // company's for the local currency and a currency the list lacks), half
    // away from zero, from here on: what is checked is what is written.
    JournalLine& add(JournalLine line);

    // The decimals the amounts of `currency` keep (as add() rounds them).
    int placesOf(const QString& currency) const;
    CustomerRow& add(CustomerRow row);
    VendorRow& add(VendorRow row);
    QList<JournalLine>& lines() { return lines_; }
    const QList<JournalLine>& lines() const { return lines_; }
    const QList<CustomerRow>& customerRows() const { return customers_; }
    const QList<VendorRow>& vendorRows() const { return vendors_; }
    // Takes the ledger rows out of the posting, which then writes none: a
    // modification that rewrites its former rows in place by their key
    // (rewriteCustomerRows, rewriteVendorRows) writes them itself.
    QList<CustomerRow> takeCustomerRows() { return std::exchange(customers_, {}); }
    QList<VendorRow> takeVendorRows() { return std::exchange(vendors_, {}); }

    // The facts of every account the lines name (and of `more`), read in one
    // statement; a later call reads only accounts not read yet.
    const QHash<QString, AccountFacts>& accounts(const QStringList& more = {});

    // The document's number and operation serial are not known before the
    // statement that writes its rows draws them (writeDrawingEntry with the
    // document's own draws, and the document number among its texts): every
    // line and ledger row carries that statement's kDrawnDocno and
    // kDrawnSerial in their place.
    void keyDrawnInStatement() { keyDrawn_ = true; }

    // Facts of accounts the document has already read in a statement of its
    // own (one that checks more than the chart): check() takes them as read
    // and does not ask the chart again. Only `inChart` need be known.
    void know(const QHash<QString, AccountFacts>& facts);
    // The same facts still on their way: taken when the check needs them,
    // after the statement that writes the rows is built. `ahead` outlives
    // the posting's writing.
    void know(AccountFactsAhead& ahead) { ahead_ = &ahead; }

    // The refusal of the journal lines, none when they may be written: a
    // line without an account or with one the chart does not know, debits
    // and credits of the rounded lines that differ, a line whose amount in
    // its own currency (`xcurr`) times its rate (`xrate`) is not its local
    // value within what the rounding of the two allows, a line whose
    // own-currency debit or credit (`xdebit`, `xcredit`) is not its amount
    // on its side, a line in a foreign currency without a rate. Reads the
    // chart.
    std::optional<core::Outcome<>> check();

    // Checks, then writes every row as a new row of the entry `entry`: the
    // journal lines in one statement, the customer rows in one, the vendor
    // rows in one. A refusal writes nothing.
    core::Outcome<Written> write(const EntryKey& entry);

    // Checks, then draws the next entry number of month `mon` of `yr` and
    // writes every row in the same statement (writeDocumentRowsDrawing):
    // the journal lines under the number, the ledger rows marked
    // `drawnReference` with its reference, and `more`, rows that name the
    // entry (vdb::Variable kDrawnEntry, kDrawnReference). One round trip;
    // the number comes from those the month keeps ready (spDrawEntry), and
    // the month's counter row is held only by a save that steps it.
    // Written::entry is the number drawn. A refusal writes nothing.
    // `commit`: as writeDocumentRowsDrawing's; when the answer was lost after
    // the commit, Written::entry's number is the one noted on the save's
    // token, 0 when the database keeps no notes (the caller reads it from
    // its rows).
    core::Outcome<Written> writeDrawingEntry(const QString& mon, const QString& yr,
                                             const QList<vdb::Insert>& more = {}, bool commit = false);
    // The same with the document's own numbers drawn first, in the same
    // statement, and its own writes (DrawingStatement); without journal
    // lines the statement may draw no entry number (`statement.entry`),
    // and lines may be written under the entry they keep
    // (`statement.keptEntry`, Written::entry then being that entry).
    // Written::drawn holds the document's numbers, empty when the answer
    // was lost after the commit (the caller reads them from its rows).
    core::Outcome<Written> writeDrawingEntry(const QString& mon, const QString& yr,
                                             const DrawingStatement& statement, bool commit);


    // Checks, then replaces the document's journal lines of the entry
    // `previous` (those carrying the key's srvcode and seqsn, and its docno
    // when not empty) with the lines added, under `entry` (the same key, or
    // the number the entry moves to). A line with `sn` set matches the
    // former line of that key; any other matches the first unmatched former
    // line on the same account and side. The customer and vendor rows added
    // are written as new rows: the document rewrites its former ones in
    // place itself (rewriteCustomerRows, rewriteVendorRows, below).
    // `byAccount` false: only a line with `sn` keeps a row (a form that
    // knows which of its lines were loaded: the others are new lines).
    // The check is check()'s, except that a line kept with the amounts,
    // currency and rate its row holds is not asked again to agree with its
    // currency: it carries what the books hold (a line only moved to
    // another account, or written before the currencies were checked).
    // Such a line's own-currency debit and credit are written again from
    // its amount and side, and a local-currency one's rate and amount from
    // its local value: a stored disagreement is not carried on.
    // A refusal writes nothing.
    core::Outcome<Written> rewrite(const EntryKey& previous, const EntryKey& entry,
                                   Dropped dropped = Dropped::Zero, bool byAccount = true);

private:
    // check() without the currencies of the lines.
    std::optional<core::Outcome<>> checkBalanceAndAccounts();
    // Its two halves: the sums and the lines' accounts named, then those
    // accounts found in the chart.
    std::optional<core::Outcome<>> checkBalance() const;
    std::optional<core::Outcome<>> checkChart();
    // The accounts of the lines (and `more`) whose facts are not known yet.
    QStringList unknownAccounts(const QStringList& more = {}) const;
    // The currency check of the lines, those of `asStored` (by index) aside:
    // lines a rewrite keeps with the amounts and rate their row holds.
    std::optional<core::Outcome<>> checkCurrencies(const QList<bool>& asStored = {}) const;
    // The lines and ledger rows, all new, with what they were given.
    void writeAll(Written& w);
    // The fault points of the tables the posting writes.
    void breakPoints() const;

    const core::Context& ctx_;
    DocumentKey key_;
    QList<JournalLine> lines_;
    QList<CustomerRow> customers_;
    QList<VendorRow> vendors_;
    QHash<QString, AccountFacts> accounts_;
    AccountFactsAhead* ahead_ = nullptr;
    bool keyDrawn_ = false;
    mutable QHash<QString, int> places_;  // placesOf, by currency code
};

// The remark and status a void gives one ledger's rows; a mark left out
// leaves its column as it was.
struct LedgerMarks {
    std::optional<QString> remark;
    std::optional<QString> status;
};

// How a void marks the rows it zeroes; a mark left out leaves its column
// as it was.
struct VoidMarks {
    std::optional<QString> remark{};  // agentmove.Remarks, vendorstatment.Description
    std::optional<QString> status{};  // agentmove.Status, vendorstatment.status
    QString journalRemark{};  // details.description of the zeroed lines; empty: kept
    QString journalNote{};    // details.moredesc of the zeroed lines; empty: kept
    QString paxname{};        // agentmove.paxname of the zeroed customer rows; empty: kept
    // The vendor-ledger rows' own marks, for a document that marks them
    // otherwise than its customer rows; none: they take remark and status.
    std::optional<LedgerMarks> vendor{};
    // The customer rows' grand total zeroed with their amounts.
    bool zeroGrandTotal = false;
};

// A document's ledger rows written before operation serials existed (their
// seqsn 0), which its key cannot find: named by their own key (`sn`), as
// the document found them when it was loaded.
struct UnserialRows {
    QList<qint64> customer;  // agentmove.sn
    QList<qint64> vendor;    // vendorstatment.sn
    bool empty() const { return customer.isEmpty() && vendor.isEmpty(); }
};

// Zeroes in place the rows of the document `key` in the entry `entry`:
// the journal lines with its srvcode and seqsn (and docno when not empty),
// and, when it has an operation serial, its customer- and vendor-ledger rows
// with that serial and code; then the rows of `older` that carry no serial
// (voidUnserialRows). The entry keeps its number. std::invalid_argument
// when the key has neither an operation serial nor a valid entry.
// Returns the journal lines zeroed.
int voidDocument(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry, const VoidMarks& marks,
                 const UnserialRows& older = {});

// Zeroes in place, with the void's marks, those of `rows` that carry no
// operation serial; a row with a serial belongs to its document's key and
// is left as it is. Returns the rows zeroed.
int voidUnserialRows(const core::Context& ctx, const UnserialRows& rows, const VoidMarks& marks);

// ---- a document's ledger rows after they are written
//
// What later operations do to a document's customer-ledger (`agentmove`)
// and vendor-ledger (`vendorstatment`) rows: its modification rewrites
// them in place, a settlement marks them, a move hands them to another
// customer. Each finds its rows by their own key inside the caller's
// transaction (never by the document number alone), changes only the
// columns it names and fires core::faultPoint with the table's name before
// it writes.

// Which rows an operation takes.
struct RowSelection {
    enum class By { Services, Document, Rows, Settlement, Reference, Party, Code };
    By by = By::Rows;
    QList<qint64> keys;              // Services: their usn; Rows: the rows' sn
    DocumentKey document;            // Document: its seqsn, srvcode and docno
    QString settlement;              // Settlement: the settlement number (compromise)
    QString reference, status;       // Reference: the rows' Docno and status
    qint64 party = 0;                // Party: a customer row's agentid, a vendor row's vendorid
    QString currency;                // Party: the rows' currency (xcurr)
    std::optional<int> code;         // only the rows of this document code (srvcode, srvstype)
    std::optional<qint64> customer;  // only the customer rows of this customer (agentid)
    std::optional<int> branch;       // only the rows of this branch (GenOfficeID, officeid)

    // The rows of the sold services `usns`.
    static RowSelection ofServices(QList<qint64> usns);
    static RowSelection ofService(qint64 usn) { return ofServices({usn}); }
    // The rows of the document `key`: its operation serial and code (srvcode
    // of a customer row, srvstype of a vendor row), and its reference
    // (Docno) when the key's docno is not empty. std::invalid_argument
    // without an operation serial.
    static RowSelection ofDocument(const DocumentKey& key);
    // These rows, by their own key.
    static RowSelection ofRows(QList<qint64> sns);
    // The rows settled under the settlement number `compromise`, as given
    // (narrow them with onlyOf: a number alone may be shared by other
    // customers' settlements). "0" and an empty number name no settlement:
    // such a selection takes no row.
    static RowSelection ofSettlement(const QString& compromise);
    // The rows a manual journal entry wrote: those carrying its reference
    // ("5 / 03 / 2025", as Docno) with the status `status`. An entry has no
    // operation serial; its reference is what tells its rows from every
    // other entry's. std::invalid_argument for an empty reference or status.
    static RowSelection ofReference(const QString& reference, const QString& status);
    // The rows of the party `party` (a customer row's agentid, a vendor
    // row's vendorid) written by the document code `code` in the currency
    // `currency`: a party's opening balance in one currency, which it has
    // once. std::invalid_argument without a party or a currency.
    static RowSelection ofParty(qint64 party, int code, const QString& currency);
    // The rows of every party written by the document code `code` in the
    // currency `currency`: the opening balances of a whole ledger in one
    // currency. std::invalid_argument without a currency.
    static RowSelection ofCode(int code, const QString& currency);
    // The same rows, only those written by the document code `code` (a
    // customer row's srvcode, a vendor row's srvstype).
    RowSelection writtenBy(int code) const;
    // The same rows, only those of the customer `agentId` (customer-ledger
    // rows only: a vendor-ledger row names no customer of its own).
    RowSelection onlyOf(qint64 agentId) const;
    // The same rows, only those written in the branch `officeId`.
    RowSelection inBranch(int officeId) const;
    // A selection that takes no row: an operation on it writes nothing.
    bool empty() const;
};

// What a rewrite changes besides the movement.
struct RowRewrite {
    bool party = false;     // the customer changed: agentid and GenAccno (a vendor row's Agentid) too
    bool approval = false;  // rfstatus from the row: a sale turned refund awaits approval, a refund turned sale not
    bool total = false;     // grandtot from the row (a voucher's row carries its amount there too)
    bool order = false;     // orderno from the row (a journal entry's line's document number)
    bool serial = false;    // seqsn from the row (a row written before serials existed takes its document's)
};

// Rewrites in place the customer-ledger rows `which` from `row`: date,
// reference, movement in local and own currency, rate, remarks, status,
// passenger and age, carrier, route, commission amount, kind and TR number,
// and the branch when the row names one. What other operations wrote stays:
// the key, the settlement marks, the refund approval (unless asked), the
// running balance, the claim, the writer and the serial. Returns the rows
// changed.
quint64 rewriteCustomerRows(const core::Context& ctx, const RowSelection& which, const CustomerRow& row,
                            RowRewrite what = {});
// The same for vendor-ledger rows: the vendor account, kind, date,
// reference, status, movement, rate, description, TR number and carrier,
// and the branch when the row names one. The settlement marks stay.
quint64 rewriteVendorRows(const core::Context& ctx, const RowSelection& which, const VendorRow& row,
                          RowRewrite what = {});

// Rewrites a document's former customer- and vendor-ledger rows (those
// `formerCustomers` and `formerVendors` find) in place from the rows it
// carries now (`customers`, `vendors`), as rewriteCustomerRows and
// rewriteVendorRows do: each row takes the first former row left of its
// party (a customer row's agentid, a vendor row's vendorid) on its side,
// or else of its party on the other side, and keeps that row's key and
// settlement marks; a former row left over is removed and a row left over
// added. A settled former row whose movement (local or own-currency
// amounts, currency, rate) would change, or which would be removed, refuses
// the whole with the settlement's number, before anything is written: the
// settlement would no longer net to zero. Returns the refusal, none when
// the rows were written.
std::optional<core::Outcome<>> rewriteLedgerRows(const core::Context& ctx, const RowSelection& formerCustomers,
                                                 const QList<CustomerRow>& customers,
                                                 const RowSelection& formerVendors, const QList<VendorRow>& vendors,
                                                 RowRewrite what = {});

// Moves the journal lines of the document `key` in the entry `from` (as
// rewrite() finds them) to the next entry number of month `mon` of `yr`,
// drawn in the same statement (writeDocumentRowsDrawing, with `more` after
// them), and gives the ledger rows `customers` and `vendors` that entry's
// reference ("N / MM / YYYY", as Docno). For a modification whose entry
// cannot keep its number: the rows are rewritten under the former one
// first, and the number is drawn by the statement that ends the save.
// `commit`: as writeDrawingEntry's. The entry moved to: its number 0 when
// the answer was lost after the commit and the database keeps no notes.
// `keepWhenLast`: an entry that stays in its month keeps its number when it
// is the month's last one given, as the same statement finds under the
// month's counter row (so no save takes a number past it meanwhile): no
// number above it given, only ones kept ready. `after`: statements with
// their values written in, run last in that statement.
EntryKey moveEntryDrawing(const core::Context& ctx, const DocumentKey& key, const EntryKey& from, const QString& mon,
                          const QString& yr, const RowSelection& customers, const RowSelection& vendors,
                          const QList<vdb::Insert>& more = {}, bool commit = false, bool keepWhenLast = false,
                          const QStringList& after = {});

// Marks the customer-ledger rows `which` settled under the settlement
// number `compromise` (applyx, compromise). Returns the rows marked.
quint64 settleCustomerRows(const core::Context& ctx, const RowSelection& which, const QString& compromise);
// The same as a statement written out with its values (empty when nothing is
// selected), for a save that sends it with its last statement.
QString settleCustomerRowsStatement(const core::Context& ctx, const RowSelection& which, const QString& compromise);
// The same under the settlement number the statement it is sent in makes
// (the variable `compromise`, e.g. of a ledger::DrawingStatement's texts).
QString settleCustomerRowsStatement(const core::Context& ctx, const RowSelection& which,
                                    const vdb::Variable& compromise);
// The same for vendor-ledger rows (applied, compromise).
quint64 settleVendorRows(const core::Context& ctx, const RowSelection& which, const QString& compromise);

// Takes the settlement off the customer-ledger rows `which` (applyx 0,
// compromise "0"), e.g. those of a settlement whose voucher is modified or
// voided, and off every other row of each settlement they are in: a
// settlement is one customer's rows under one number, whichever branch or
// document wrote them, and is released whole (settlementRows), however
// `which` was narrowed. Returns the rows released.
quint64 releaseCustomerRows(const core::Context& ctx, const RowSelection& which);
// The same for vendor-ledger rows (applied 0, compromise "0"), one vendor's
// rows under one number.
quint64 releaseVendorRows(const core::Context& ctx, const RowSelection& which);

// Deletes the customer-ledger rows `which` outright, where a document's
// rows go rather than stay zeroed: a service cancelled, a voucher's row
// written again under its new number, a customer's receipt rows rebuilt
// from the receipts. Returns the rows removed.
quint64 removeCustomerRows(const core::Context& ctx, const RowSelection& which);
// The same for vendor-ledger rows.
quint64 removeVendorRows(const core::Context& ctx, const RowSelection& which);
// Before rows go or are zeroed: the customer-ledger rows `customers` and
// the vendor-ledger rows `vendors` locked, and the refusal naming the
// settlement of the first that carries a settlement mark (applyx/applied
// or a settlement number); none when none does. A settled row taken away
// leaves its settlement no longer netting to zero.
std::optional<core::Outcome<>> settledRowsRefusal(const core::Context& ctx, const RowSelection& customers,
                                                  const RowSelection& vendors = RowSelection::ofRows({}));

// The columns of a customer-ledger row that an operation after the posting
// may change on their own: the approval of a refund (its credit, its
// commission and its mark), the refund commission a move gives it, the
// notes and settlement marks an operator types into the refunds account,
// the mark of a line put on a claim, and the corrections an operator types
// over one column of a line of the customer's statement.
// No other column can be changed this way.
enum class CustomerColumn {
    Credit,            // Credit: the movement on the credit side (money)
    RefundStatus,      // rfstatus: 1 a refund awaiting approval (a mark)
    RefundCommission,  // rfcomm: what the approval took off the credit (money)
    ExtraCommission,   // extracomm: the refund commission (money)
    Remarks,           // Remarks (text)
    FormerCustomer,    // oldagentid: whose refund it was first (text)
    Settled,           // applyx (a mark)
    Settlement,        // compromise: the settlement number (text)
    Claimed,           // requested: put on a claim sent to the customer (a mark)
    Date,              // XDate (a date)
    TR,                // tr: the TR number (a whole number)
    Currency,          // xcurr (text)
    Reference,         // Docno (text)
    Passenger,         // paxname (text)
    Amount,            // amount: the movement in xcurr (money)
    Rate,              // xrate (a rate)
    Debit,             // Debit: the movement on the debit side (money)
    Balance,           // Balance: the stored running balance (money)
    Corrected,         // adj: the running balance was corrected (a mark)
    ForeignCredit,     // xcredit: the credit in xcurr (money)
};

// What one change does to the rows it takes: each column named once, with
// a value of its own kind (money, a mark 0/1, or text); a money column may
// instead move by an amount from what each row holds.
class CustomerChange {
public:
    CustomerChange& set(CustomerColumn column, const money::Amount& value);
    CustomerChange& set(CustomerColumn column, int mark);
    CustomerChange& set(CustomerColumn column, const QString& text);
    CustomerChange& add(CustomerColumn column, const money::Amount& by);
    CustomerChange& set(CustomerColumn column, const QDate& date);
    CustomerChange& set(CustomerColumn column, const money::Rate& rate);
    CustomerChange& setNumber(CustomerColumn column, qint64 number);
    bool empty() const { return items_.isEmpty(); }

    enum class Kind { Money, Mark, Text, Date, Rate, Number };
    struct Item {
        CustomerColumn column;
        Kind kind;
        bool add = false;
        QVariant value;
    };
    const QList<Item>& items() const { return items_; }

private:
    QList<Item> items_;
};

// Applies `change` to the customer-ledger rows `which` in one statement.
// std::invalid_argument, with nothing written, for a column the layer does
// not let change, a value of another kind than its column's, a column
// named twice, or a move of a column that is not money. Returns the rows
// changed (0: none found). A change of the marks or the figures locks the
// rows with every row of their settlements at once, in key order, before it
// reads them: a caller that locked one of them alone before holds it while
// waiting for the others (lockChangedRows locks them all first).
quint64 changeCustomerRows(const core::Context& ctx, const RowSelection& which, const CustomerChange& change);
// Locks what changeCustomerRows(ctx, which, change) locks before it reads
// the rows (their keys ascending, with every row of the settlements they
// are in or the change names when it reaches their marks or figures), for
// a caller that reads one of the rows under lock before the change.
void lockChangedRows(const core::Context& ctx, const RowSelection& which, const CustomerChange& change);
// The column's name in `agentmove`, for a statement that reads it (and an
// audit row that names it). std::invalid_argument for an unknown column.
QString columnName(CustomerColumn column);

// Where a customer's rows move.
struct CustomerMove {
    qint64 agentId = 0;
    QString accno{};              // GenAccno
    QString formerCustomer{};     // oldagentid: the customer the rows leave; empty: kept
    std::optional<QDate> date{};  // XDate; none: kept
};
// Books the customer-ledger rows `which` on another customer, their
// amounts, keys and marks kept. Returns the rows moved.
quint64 moveCustomerRows(const core::Context& ctx, const RowSelection& which, const CustomerMove& to);

// ---- the marks that tie documents together
//
// A ledger row carries marks that other documents put on it: a settlement
// (applyx/applied and its number in `compromise`), a claim (`requested`, the
// claim's line in `finalrequest.movesn`), a refund's approval (`rfstatus`).
// Two workstations may act on one row at once, so the marks are guarded in
// the statement that commits, under the row's lock, never only when the
// rows were chosen: settleCustomerRows* and settleVendorRows refuse a row
// that already carries another settlement and rows of more than one party;
// removeCustomerRows, removeVendorRows and voidDocument refuse a row that
// carries a settlement or a claim (a path that may take such a row away
// releases the marks first, in the same transaction); rewriteCustomerRows
// and changeCustomerRows refuse a new debit, credit or currency of a row a
// claim holds, naming the claim; and a document that acts on rows it chose
// earlier hands them to unchangedRowsCheck.
//
// Every refusal is the server's SIGNAL with core::kMarkedRowState and an
// Arabic text naming the other document (as the triggers of the two ledgers
// do, for a path that writes past this layer): core::saveInTransaction
// answers it as the save's refusal, and markedRowRefusal() tells it from
// other errors.
//
// Whether a row carries a settlement is read one way by every path (this
// layer, the settlement's save, the deletes, the ledgers' triggers): its
// flag, or its number on any row but an open carried difference. That line
// (code kCarriedDifferenceCode, flag clear) keeps the number of the
// settlement whose difference it carries forward while it is itself an open
// item, to be settled later under a number of its own or deleted as one.

// The kind (srvcode / srvstype) of a line that carries a settlement's
// difference forward.
inline constexpr int kCarriedDifferenceCode = 9;

// Whether a row with these marks and kind carries a settlement: `number` as
// stored in `compromise` ("0" or blank is none).
bool carriesSettlement(bool flag, const QString& number, int code);

// Which ledger a chosen row is in.
enum class RowLedger { Customer, Vendor };

// A ledger row as a document saw it when it chose it.
struct ChosenRow {
    RowLedger ledger = RowLedger::Customer;
    qint64 sn = 0;
    qint64 party = 0;               // agentid; a vendor row's vendorid
    money::Amount debit, credit;    // Debit, Credit
    money::Amount amount;           // amount (in xcurr)
    QString xcurr;
    int approval = 0;               // rfstatus (customer rows; 0 for vendor rows)
    bool settled = false;           // applyx / applied
    QString settlement;             // compromise; empty for none ("0" is read as empty)
    bool claimed = false;           // requested (customer rows)
    QString docno;                  // Docno, to name the row in a refusal
    qint64 usn = 0;                 // the service it is a row of (usn); 0 for none, or kept by its own key
    // extracomm of a customer row, which its settlement counts beside its
    // credit: read by chosenRows(); none for a row kept without it.
    std::optional<money::Amount> extra;
};

// The keys of the rows `which` of the ledger and of every other row of each
// settlement they are in (the same party's rows under the same number), in
// key order, locked until the transaction ends: what a release of `which`
// takes the marks off.
QList<qint64> settlementRows(const core::Context& ctx, RowLedger ledger, const RowSelection& which);

// The rows `which` of the ledger locked until the transaction ends, in the
// order every save takes rows in (ledger/core/LedgerRows.cpp): found by a
// read that locks nothing, then locked by their keys in ascending order,
// then found again, until what is found is what is locked (a row written
// into the choice or moved out of it in between is never taken as it was).
// A locking read along another index (a service's key, a settlement
// number) takes the rows in that index's order and holds its entries,
// which met saves locking the same rows by their keys in a circle. Their
// keys, ascending.
QList<qint64> lockRows(const core::Context& ctx, RowLedger ledger, const RowSelection& which);
// The same for the rows `find` finds: a SELECT of their keys (sn) that
// locks nothing, each of its SELECTs (each of a UNION) ending where a
// locking clause may follow: at REPEATABLE READ the rows are found again
// with FOR UPDATE, which reads what was committed since the first read.
QList<qint64> lockFoundRows(vdb::Connection& conn, RowLedger ledger, const QString& find);
// The same for the rows of another table keyed by `sn` (a document's
// journal lines in `details`, found by its document or serial).
QList<qint64> lockFoundKeys(vdb::Connection& conn, const QString& table, const QString& find);
// Row keys as an SQL list for `IN (...)`: numbers joined by commas, never text.
QString keyList(const QList<qint64>& sns);

// The rows `which` of the ledger as they stand (a plain read, no lock):
// what a document keeps when it chooses them, to hand to unchangedRowsCheck
// when it saves.
QList<ChosenRow> chosenRows(const core::Context& ctx, RowLedger ledger, const RowSelection& which);

// A settlement statement (settleCustomerRowsStatement) for the
// customer-ledger rows `chosen` that a save checks with unchangedRowsCheck
// earlier in the same statement: those rows, each locked by its key there
// and refused if anything of it moved since it was chosen, are settled by
// their keys with no further read. A row settled when it was chosen makes
// the statement refuse the save in the guard's words, naming it and its
// settlement. Empty when none is chosen.
QString settleChosenRowsStatement(const core::Context& ctx, const QList<ChosenRow>& chosen,
                                  const vdb::Variable& compromise);

// Statements for a save's drawing statement (DrawingStatement::first, so that
// they run before any counter row is held, or `after`): the rows `chosen`
// read again with their locks, held to the commit, and the save refused
// when one is gone, was moved to another party, carries another amount,
// currency or approval, or was settled or claimed (or released) since it
// was chosen. The statement's error goes through namedChangedRow, which
// makes it the guard's refusal (core::kMarkedRowState) with a text naming
// the row and the other document (the settlement or claim number, the
// party). Empty for no rows. Uses the session variables @vFound and @vSame.
QStringList unchangedRowsCheck(const core::Context& ctx, const QList<ChosenRow>& chosen);

// The same run at once inside the caller's transaction: the refusal, none
// when every row is as it was chosen (its lock then held to the commit).
std::optional<core::Outcome<>> unchangedRowsRefusal(const core::Context& ctx, const QList<ChosenRow>& chosen);

// The text of a refusal of the guard or of a ledger's trigger (a server
// error with core::kMarkedRowState); none for any other error.
std::optional<QString> markedRowRefusal(const vdb::DbError& error);

// ---- a claim of services and the rows it holds
//
// A customer-ledger row is on a claim of services while its claimed mark
// (`requested`) is set or a claim's line names it (`finalrequest.movesn`; a
// line of a claim saved before lines kept the key names it by its document,
// status and customer). Either alone holds it: the mark stays on a line
// that the claim's modification took off until the clerk clears it, and a
// mark cleared past the claim form leaves its line asking for the row. Every
// path that takes a row away, moves it, changes its movement or claims it
// again reads both (the SQL below, over a row whose columns are named with
// `prefix`, its table or alias and a dot; std::invalid_argument otherwise).

// SQL: true when the row is on a claim of services.
QString claimedRowSql(const QString& prefix);
// SQL: true when a line of a claim of services other than `exceptClaim` (SQL,
// a number; empty: any claim) names the row.
QString claimLineSql(const QString& prefix, const QString& exceptClaim = {});
// SQL: the number of the claim of services whose line names the row, NULL
// when none does. The lines are read with a shared lock, as the row's mark
// is read under its own: a claim another workstation committed after the
// reading transaction began is found and named, not only its mark.
QString rowClaimSql(const QString& prefix);

// ---- journal lines after they are written
//
// What later operations do to journal lines (`details`) outside a
// posting's rewrite and void: a manual entry deleted outright, the
// reconciliation marks an operator ticks on an account's statement, the
// serial an older line takes. Each finds its lines by their own key (the
// entry, or the lines' `sn`) inside the caller's transaction and fires
// core::faultPoint("details") before it writes.

// Which journal lines an operation takes.
struct LineSelection {
    enum class By { Entry, Lines };
    By by = By::Lines;
    EntryKey entry;               // Entry: every line of this entry
    QList<qint64> keys;           // Lines: their sn
    bool reconciledOnly = false;  // only the lines marked reconciled (reconcil not 0)

    // Every line of the entry `key`. std::invalid_argument for a key that
    // names no entry (no number, month or year).
    static LineSelection ofEntry(const EntryKey& key);
    // These lines, by their own key.
    static LineSelection ofLines(QList<qint64> sns);
    static LineSelection ofLine(qint64 sn) { return ofLines({sn}); }
    // The same lines, only those marked reconciled.
    LineSelection reconciled() const;
    // A selection that takes no line: an operation on it writes nothing.
    bool empty() const;
};

// The same as moveEntryDrawing for the journal lines `lines` (by their key,
// or every line of an entry), for a document whose lines its key alone does
// not find (a sold service's lines carry the code it has now, the lines it
// dropped the code it had), or that names its new entry in a row it wrote
// before: `after`, statements with their values written in, run last (they
// may name the entry by kDrawnEntry, e.g. a voucher's row that keeps its
// entry number). std::invalid_argument for no line.
EntryKey moveEntryDrawing(const core::Context& ctx, const LineSelection& lines, const QString& mon, const QString& yr,
                          const RowSelection& customers, const RowSelection& vendors,
                          const QList<vdb::Insert>& more = {}, bool commit = false, const QStringList& after = {});

// Deletes the journal lines `which` outright: a manual entry the operator
// deletes. Returns the lines removed.
quint64 removeJournalLines(const core::Context& ctx, const LineSelection& which);

// The columns of a journal line that an operation after the posting may
// change on their own: the reconciliation of an account's statement. No
// other column can be changed this way.
enum class JournalColumn {
    Reconciled,  // reconcil: ticked off on the account's statement (a mark, 0 or 1)
    Tag,         // tag1x: the group a reconciliation puts a ticked line in (0 to 12)
};

// What one change does to the lines it takes: each column named once, set
// to a value, or (a mark) turned over. A change that turns the
// reconciliation over gives its Tag to the lines it marks and takes the tag
// off those it unmarks (a tag belongs to a ticked line); the tag is decided
// from the mark as it was.
class JournalChange {
public:
    JournalChange& set(JournalColumn column, int value);
    JournalChange& toggle(JournalColumn column);
    bool empty() const { return items_.isEmpty(); }

    struct Item {
        JournalColumn column;
        bool toggle = false;
        int value = 0;
    };
    const QList<Item>& items() const { return items_; }

private:
    QList<Item> items_;
};

// Applies `change` to the journal lines `which` in one statement; the
// server computes a turned mark from the stored one, so two workstations
// turning the same line cannot both write the same value. std::invalid_argument,
// with nothing written, for a column the layer does not let change, a
// column named twice, a value outside its column's range or a turn of a
// column that is no mark. Returns the lines changed (0: none found).
quint64 changeJournalLines(const core::Context& ctx, const LineSelection& which, const JournalChange& change);

// The lines of the document `key` (its srvcode and docno) in the entry
// `entry` written before operation serials existed (seqsn NULL or 0) take
// the key's serial, so that its rewrite finds them (a negative one: a
// placeholder the statement that ends the save replaces with the serial it
// draws). std::invalid_argument for a key without a serial, a code or a
// document number, or an entry that is no entry's. Returns the lines that took it.
quint64 giveSerialToOlderLines(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry);

// The journal lines of the document `key` in the entry `entry` (as rewrite()
// finds them), locked until the transaction ends: what a document that
// changes only some of its lines hands back to rewrite(), each with its `sn`.
QList<JournalLine> documentLines(const core::Context& ctx, const DocumentKey& key, const EntryKey& entry);

// The facts of the accounts `accnos`, in one statement.
QHash<QString, AccountFacts> accountFacts(const core::Context& ctx, const QStringList& accnos);

} // namespace ledger
