// The rows every posting writes in the ledgers: journal lines (`details`),
// customer-ledger rows (`agentmove`) and vendor-ledger rows
// (`vendorstatment`). One writer per table knows its columns, the signs and
// the references; the operator, branch and company come from the context.
// The audit row of a posting is core::WriteTrace (shell/core/Audit.h) on the
// same context. All of them join the open transaction of the context's
// connection: a posting opens one, writes its rows and its audit row, and
// commits them together.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace ledger {

enum class Side { Debit, Credit };

// A journal entry is the set of lines with one number, month and year.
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
// The entry reference "5 / 03 / 2025": the `Docno` of the ledger rows that an
// entry writes and the details of its audit rows.
QString reference(const EntryKey& key);

// ---- journal lines (`details`)

struct JournalLine {
    std::optional<qint64> sn;  // the row key to keep (a line written back); none: a new key
    EntryKey key;
    QDate xdate;
    QString accno;
    // In the local currency: a debit line has `debit`, a credit line `credit`.
    money::Amount debit, credit;
    QString description;  // the entry's explanation
    QString moredesc;     // the line's own explanation
    QString docno;
    QVariant costcenter;  // branch; NULL allowed
    QVariant srvcode;     // the writing service; NULL for a manual entry
    QString xcurr;
    money::Rate xrate;
    // In xcurr: `amount`, and the same on the line's side.
    money::Amount amount, xdebit, xcredit;
    QString glxcurr;      // the local currency at the time of writing
    int chqflg = 0;
    QVariant seqsn;       // NULL allowed
    int reconcil = 0;
    int tag1x = 0;

    // A line on one side: `local` in the local currency, `amount` in xcurr;
    // the other side's columns are zero.
    static JournalLine posted(Side side, const money::Amount& local, const money::Amount& amount);
};
// Writes the line; returns its `sn`.
qint64 writeJournalLine(const core::Context& ctx, const JournalLine& line);

// Whether the operator holds the right each line on a cash box or bank
// account asks, as a voucher of the box would: a line that debits the box
// brings money into it (the receipt right), one that credits it takes
// money out (the payment right). Every writer of lines an operator chooses
// the accounts of asks it, inside its save.
bool mayMoveBoxLines(const core::Context& ctx, const QList<JournalLine>& lines);

// ---- customer ledger (`agentmove`)

struct CustomerRow {
    qint64 agentId = 0;
    QString accno;        // the customer's account (GenAccno)
    QDate xdate;
    QString docno;        // the posting's reference
    QString orderno;      // the line's document number
    money::Amount debit, credit;  // local currency
    QString remarks;
    QString status;       // "GL" for a journal entry
    QString paxname;
    int srvcode = 0;
    QString xcurr;
    // The amount in xcurr, as a positive quantity: the writer stores it
    // negative for a credit in a foreign currency, which lowers what the
    // customer owes in that currency.
    money::Amount amount;
    money::Rate xrate;
    money::Amount prcComm, monyComm, fare, grandtot, exchangeamount;
    QString paxage, exchangetkt, routex;
    QString airlineid = QStringLiteral("0");
    int tr = 0;

    // A sold service's row keeps its own signs: when `signedAmount` is set
    // it is stored as `amount` as given (a refund's is negative whatever the
    // currency), with the movement in xcurr on its side (`xdebit`,
    // `xcredit`).
    std::optional<money::Amount> signedAmount;
    money::Amount xdebit, xcredit;
    qint64 usn = 0;        // the service row (foreigntrans.sn)
    qint64 seqsn = 0;      // the operation serial
    // Who wrote the row; none: the context's operator, company and branch
    // (a rewritten row keeps its first writer's).
    std::optional<int> opid, compId, officeId;
    QString oldagentid;    // the customer a row booked on another account concerns; empty: NULL
    int rfstatus = 0;      // 1: a refund awaiting approval
    int chqflg = 0;        // 1: paid by a cheque held until the bank confirms it
    // A row written settled (`applyx`) under this settlement number; none:
    // open, for a settlement to take later.
    std::optional<QString> compromise;
    // `docno` is the reference of the entry drawn in the statement that
    // writes the row (writeDocumentRowsDrawing), not yet known.
    bool drawnReference = false;
    // `seqsn` and `tr` are the serial and TR number that statement draws
    // (the variables kDrawnSerial and kDrawnTr its draws declare).
    bool drawnNumbers = false;
};
// Writes the row with the context's operator number, company and branch.
void writeCustomerRow(const core::Context& ctx, const CustomerRow& row);
// The `amount` a customer row stores: its signed amount when it has one,
// otherwise the amount, negative for a credit in a foreign currency.
money::Amount storedAmount(const core::Context& ctx, const CustomerRow& row);

// ---- vendor ledger (`vendorstatment`)

struct VendorRow {
    qint64 vendorId = 0;  // the vendor's account number (vendors.GLaccno)
    qint64 agentId = 0;
    int srvstype = 0;
    QDate xdate;
    QString docno;        // the posting's reference
    int invoiceno = 0;
    QString status;       // "GL" for a journal entry
    money::Amount debit, credit;  // local currency
    QString description;
    QString xcurr;
    money::Rate xrate;
    money::Amount amount;  // in xcurr, as given
    int tr = 0;
    QString compromise = QStringLiteral("0");
    // A sold service's row: the movement in xcurr, the service row, the
    // operation serial and the carrier as typed.
    money::Amount xdebit, xcredit;
    qint64 usn = 0;
    qint64 seqsn = 0;
    std::optional<QString> airlineid;  // none: NULL
    int chqflg = 0;        // 1: paid by a cheque held until the bank confirms it
    std::optional<int> officeId;       // the writing branch; none: the context's
    // As CustomerRow::drawnReference and CustomerRow::drawnNumbers.
    bool drawnReference = false;
    bool drawnNumbers = false;
};
// Writes the row with the context's branch.
void writeVendorRow(const core::Context& ctx, const VendorRow& row);

// ---- many rows at once

// Writes the lines of one entry in a single statement (a line with `sn`
// keeps it, the others take new keys); returns the key the first line got
// (the lines of the statement take consecutive keys), 0 when none.
qint64 writeJournalLines(const core::Context& ctx, const QList<JournalLine>& lines);
// The same for ledger rows: one statement for all of them.
void writeCustomerRows(const core::Context& ctx, const QList<CustomerRow>& rows);
void writeVendorRows(const core::Context& ctx, const QList<VendorRow>& rows);
// A document's lines and ledger rows together, in one round trip when there
// is more than one table to write; returns what writeJournalLines does.
qint64 writeDocumentRows(const core::Context& ctx, const QList<JournalLine>& lines,
                         const QList<CustomerRow>& customers, const QList<VendorRow>& vendors);

// The variables of the statement below: the entry number it draws and that
// entry's reference ("N / MM / YYYY"), for rows in `more` that name them.
inline const QString kDrawnEntry = QStringLiteral("vEntry");
inline const QString kDrawnReference = QStringLiteral("vRef");
// The names a document's own draws give the operation serial and the TR
// number they draw in that statement (DrawingStatement::draws), which rows
// marked drawnNumbers carry, and the document number made of them
// (DrawingStatement::texts).
inline const QString kDrawnSerial = QStringLiteral("vSeq");
inline const QString kDrawnTr = QStringLiteral("vTr");
inline const QString kDrawnDocno = QStringLiteral("vDoc");

// What a document's drawing statement does besides drawing the entry
// number and writing the posting's rows.
struct DrawingStatement {
    // The document's own numbers, drawn before the entry number in this
    // order (the order every save takes the counter rows in): each a
    // variable of the statement, its SQL type, and the statement that sets
    // it (e.g. {"vInv", "INT", "CALL spStepInvNo('Inv', 2025, vInv)"}).
    struct Draw {
        QString variable, type, sql;
    };
    QList<Draw> draws;
    // Texts made of the numbers drawn (the entry's too), each a variable of
    // the statement and the expression that gives it (e.g. {"vDoc",
    // "CONCAT('111011001-', LPAD(vBox, 6, '0'))"}): the document number
    // and the texts that name it, which the rows then carry.
    struct Text {
        QString variable, sql;
    };
    QList<Text> texts;
    // The document cannot find its rows again without the numbers its draws
    // give (the serial among them): when the answer to a statement that
    // commits is lost, they are read from the note on the save's token. A
    // database whose tokens keep no notes has them drawn in a statement of
    // their own before, as drawnBefore() does.
    bool numbersOnlyInAnswer = false;
    // Statements run before any number is drawn: checks that refuse the
    // save with SIGNAL (DrawnStep::First) before it holds any counter row,
    // locking the document's own rows when a second save of them must wait
    // here (a look for a number in use locks nothing: refusalWhenFound).
    QStringList first;
    // Columns of the posting's rows that carry one of the statement's
    // variables in every row of their table ("details", "agentmove" or
    // "vendorstatment"): e.g. the document number and serial the statement
    // draws, or a settlement number it draws.
    struct Column {
        QString table, column, variable;
    };
    QList<Column> columns;
    // false: no entry number is drawn (a document without journal lines);
    // kDrawnEntry is then 0.
    bool entry = true;
    // With `entry` false: the number of the month's entry the lines are
    // written under, one the document already has (a voucher moved to
    // another box keeps its entry while it takes the box's next number);
    // kDrawnEntry then holds it. 0: none.
    qint64 keptEntry = 0;
    // Rows written after the posting's, whose columns may be the
    // statement's variables.
    QList<vdb::Insert> more;
    // Statements with their values written in, run after `more` (the
    // numbers put on a row the document wrote before the statement).
    QStringList after;
};

// A check for a drawing statement's `first` or `after`: refuses the save
// (SIGNAL with `message`, plain ASCII) when some row of `table` meets
// `condition`. The rows are read as they stand and nothing is locked: an
// IF EXISTS over them would read with shared locks and hold the index gap it
// looked at to the commit, so that another save writing into that gap (a
// settlement marking its lines, a note writing its ledger row) would wait
// for this one while this one waits for a counter row the other holds.
QString refusalWhenFound(const QString& table, const QString& condition, const char* message);

// What writeDocumentRowsDrawing drew and wrote.
struct DrawnRows {
    qint64 entityNo = 0;
    qint64 firstLine = 0;  // the key of the first line (they follow it); 0 none
    QList<qint64> drawn;   // the values of DrawingStatement::draws, in their order
    // false: the statement also committed the save, and its answer was lost
    // with the connection (the save is made). `entityNo` and `drawn` are
    // then the numbers the statement noted on the save's token (0 and empty
    // when the database keeps no notes: the caller reads them from its rows,
    // or `drawn` holds the numbers drawn before, numbersOnlyInAnswer);
    // `firstLine` is not known.
    bool answered = true;
};

// A document's rows in one compound statement that first draws the next
// entry number of month `mon` of `yr` (as drawNumber does, the month's
// counter row then held to the commit), then writes the lines under it, the
// ledger rows with their reference where they ask for it
// (`drawnReference`), and `more` (rows whose columns may be the variables
// kDrawnEntry and kDrawnReference). Inside the saving transaction. With
// `commit` (the caller writes nothing after it, and the transaction is its
// own: vdb::Connection::mayCommitInStatement) the statement commits the save
// too, so the counter rows are freed as it ends (vdb::Query::openCommitting).
DrawnRows writeDocumentRowsDrawing(const core::Context& ctx, const QString& mon, const QString& yr,
                                   const QList<JournalLine>& lines, const QList<CustomerRow>& customers,
                                   const QList<VendorRow>& vendors, const QList<vdb::Insert>& more = {},
                                   bool commit = false);
// The same with the document's own draws and writes (`statement`).
// `beforeSending`, when given, runs once the statement is built and before
// anything of it goes out (it throws to stop the save).
DrawnRows writeDocumentRowsDrawing(const core::Context& ctx, const QString& mon, const QString& yr,
                                   const QList<JournalLine>& lines, const QList<CustomerRow>& customers,
                                   const QList<VendorRow>& vendors, const DrawingStatement& statement, bool commit,
                                   const std::function<void()>& beforeSending = {});

// A document that writes no journal lines and no ledger rows (a claim, a
// request): its own numbers drawn by `statement`, its rows and checks in
// its `more` and `after`, in one statement that commits the save when the
// transaction is the save's own. The values of its draws, in their order
// (after a lost answer, the ones noted on the save's token). Its step
// (core::faultPoint) is "numbers", just before that statement.
QList<qint64> writeNumberedRows(const core::Context& ctx, DrawingStatement statement);

// Which write of writeDocumentRowsDrawing's statement the server refused.
struct DrawnStep {
    enum class Write { Draw, Journal, Customers, Vendors, More, After, First };
    Write write = Write::Draw;
    int more = -1;  // More, After, First: the index in `more`, `after` or `first` of the refused statement
    bool operator==(const DrawnStep&) const = default;
};

// The refusal of an unchangedRowsCheck that found a row gone or changed, as
// the statement raised it: the row named and why, read on `company` in the
// same transaction under the check's locks, as the guard's refusal
// (core::kMarkedRowState). None for any other error. The statement that
// runs the check answers its errors through this before anything else.
std::optional<vdb::DbError> namedChangedRow(vdb::Connection& company, const vdb::DbError& error);

// The server's refusal of one write of writeDocumentRowsDrawing's
// statement (the server's code and text kept), with the write it refused:
// the statement is one round trip, so the error alone does not say which of
// its writes failed. A conflict (vdb::DeadlockError) and a lost connection
// are thrown as they come: they are no write's fault.
class DrawnRowsError : public vdb::DbError {
public:
    DrawnRowsError(const vdb::DbError& server, DrawnStep step) : vdb::DbError(server), step_(step) {}
    const DrawnStep& step() const { return step_; }

private:
    DrawnStep step_;
};

// ---- whose account

// The customer (agencies.agencyid) whose account `accno` is; none when the
// account is no customer's.
std::optional<qint64> customerOfAccount(const core::Context& ctx, const QString& accno);
// Whether `accno` is a vendor's account.
bool isVendorAccount(const core::Context& ctx, const QString& accno);

} // namespace ledger
