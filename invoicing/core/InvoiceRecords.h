// The records every invoice writer shares: the header (`invoices`), its
// lines (`invdetails`), the customer's ledger by invoices (`invmovement`)
// and the invoicing marks of the cashier file (`cashier`).
//
// All writers join the open transaction of the context's connection; each
// invoice is one save of its own document, whose numbers are drawn inside
// it: the invoice number from the one sequence every invoice writer shares
// (recorded in the number table `invno`), the customer's own running number
// and the operation serial that every row of the invoice carries.
#pragma once

#include "ledger/core/InvoiceLedger.h"
#include "ledger/core/LedgerRows.h"
#include "ledger/core/Posting.h"
#include "platform/db/Db.h"

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "shell/core/SaveRun.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace invoicing {

// ---- the customer's ledger by invoices (`invmovement`), written by the
// vouchers too: ledger/core/InvoiceLedger.h.
using ledger::MovementKind;
using ledger::MovementRow;
using ledger::movementInsert;
using ledger::writeMovement;
using ledger::rewriteMovement;

// ---- cashier marks

// Which cashier rows an invoice marks. The service key `usn` when the writer
// knows it; otherwise the document, its carrier and the cashier status (1 a
// sale, 2 a refund) together: a ticket number alone may be a sale and its
// refund, or the same number of two carriers.
struct CashierKey {
    qint64 usn = 0;            // 0: unknown
    QString docno;
    QString airlineid;
    int status = 1;
    // Without the service key, the customer whose service it is (0:
    // unknown): another customer's service of the same ticket is not his.
    qint64 custid = 0;
};
// Sets `invstatus` 1 and `invno` on the rows of `key`; returns how many.
// std::invalid_argument for a key without usn and without docno.
quint64 markCashierInvoiced(const core::Context& ctx, const CashierKey& key, qint64 invno);
// The same marks as a statement of the compound statement that saves, the
// invoice number being its variable `invno` (drawn there).
QString markCashierInvoicedStatement(const core::Context& ctx, const CashierKey& key, const QString& invno);

// SQL: whether the cashier item (its columns named with `c`, an alias and a
// dot, or none) is a refund paid or paid out: a paid refund paid it, in
// cash or on account, with the returns invoice of its own payment (on
// account it is stamped paid, not marked invoiced). The customer has that
// money back already; an invoice that billed it again would give it twice.
QString refundPaidSql(const QString& c);
// SQL: whether the cashier item is taken already, so that no invoice takes
// it: on an invoice (its mark or its number), or a refund paid or paid out
// (refundPaidSql). Every save that takes cashier items checks this under
// the lock of their rows (invoicedCheck, firstInvoiced), the lists that
// choose them before.
QString cashierItemTakenSql(const QString& c);
// Inside a save's transaction, before it writes: locks the cashier rows of
// the services `usns` until the save ends and answers the refusal naming
// the first of them taken already (cashierItemTakenSql: invoiced, or a
// refund paid), so that two saves choosing one service at once put it on
// one invoice only, and a refund paid is billed on none.
std::optional<QString> firstInvoiced(const core::Context& ctx, const QList<qint64>& usns);
// The same lock and check as statements of the compound statement that
// saves (ledger::DrawingStatement::first): the services' cashier rows locked
// in the same order, and the statement refused, with the service named,
// when one is taken already; none for no service. soldIn() reads the
// refusal back: the refusal as firstInvoiced words it, none for another
// error.
QStringList invoicedCheck(const QList<qint64>& usns);
// The statements of the compound statement that saves (first) for the
// services `usns` an invoice takes for the customer `party`: the lock and
// check of invoicedCheck(), then the services' customer-ledger rows locked
// and the statement refused, naming the other customer or document, when
// one of them now belongs to another customer, or, for a document that
// `settles` them (the cash sale), carries a settlement or is on a claim of
// services (its choice offers none that is: a mark there now came after
// the choice). heldIn() reads the refusal back: its text, none for another
// error.
QStringList chosenServicesCheck(const QList<qint64>& usns, qint64 party, bool settles);
// The same for a document that kept its services' customer-ledger rows as
// it chose them (`chosen`, every row of the services then, none held: the
// choice refuses a held one), with each row locked once: the cashier rows
// as invoicedCheck() locks them, then the ledger rows by their keys as
// ledger::unchangedRowsCheck() locks and checks them, which refuses a row
// moved, settled, claimed or changed since the choice. Without kept rows,
// chosenServicesCheck().
QStringList chosenServicesCheck(const core::Context& ctx, const QList<qint64>& usns, qint64 party, bool settles,
                                const QList<ledger::ChosenRow>& chosen);
std::optional<QString> heldIn(const vdb::DbError& error);
// The same look, for a document that settles them, inside a save's
// transaction outside its statement: the rows locked until the save ends,
// and the refusal's text, or none.
std::optional<QString> firstHeldService(const core::Context& ctx, const QList<qint64>& usns, qint64 party);
std::optional<QString> soldIn(const vdb::DbError& error);
// An item of the cashier as a list showed it, before its figures are copied
// into a document's lines.
struct ShownCashierRow {
    qint64 sn = 0;             // cashier.sn
    money::Amount total, amount;
    std::optional<QString> xcurr;  // none: the list showed one currency only
    qint64 custid = 0;
    QString fulldoc;           // its carrier, "-" and document
};
// Inside the transaction that copies them: the items' cashier rows read
// under lock (held to its end) and the refusal naming the first item
// repriced, moved to another customer, put in another currency or gone
// since it was shown; none when all stand as shown.
std::optional<QString> changedSinceShown(const core::Context& ctx, const QList<ShownCashierRow>& shown);
// The refusal of a save naming the service already invoiced.
QString alreadyInvoicedText(const QString& fulldoc);
// The refusal of a save naming the refund (its carrier, "-" and document)
// already paid or paid out.
QString paidRefundText(const QString& fulldoc);
// The refusal of a choice or a save naming the service (its carrier, "-"
// and document) whose customer-ledger rows another settlement holds, and
// that settlement's number.
QString settledServiceText(const QString& fulldoc, const QString& settlement);
// The refusal of items chosen for one document that stand on two parties,
// told apart by their numbers (two customers may share a name, and a
// refund the refunds account holds keeps its real customer's name on its
// item with the holder's number): the sentence every invoice says, then
// the two numbers met, each with its customer's name (`firstShown` and
// `otherShown`, the names the items showed, where the number is no
// customer's).
QString morePartiesText(const core::Context& ctx, qint64 first, qint64 other, const QString& firstShown = {},
                        const QString& otherShown = {});
// For the save of a document of the party `party` over chosen services:
// the refusal (morePartiesText) when a chosen line names another customer
// (`lineParties`, the customers the lines name) or a customer-ledger row
// kept with a chosen service (`kept`, the services chosen being `usns`)
// stands on another; none when every one is the party's. The document then
// settles or invoices every row it counted, never its party's alone. Kept
// rows of a service not chosen are none of its business.
std::optional<QString> anotherPartyChosen(const core::Context& ctx, qint64 party, const QList<qint64>& lineParties,
                                          const QList<ledger::ChosenRow>& kept, const QList<qint64>& usns);
// Writes `last`, whose `first` holds invoicedCheck(), under the month of
// `day` (committing the save when the transaction is its own): a service
// taken already (invoiced, or a refund paid) rolls the save back with an
// outcome R refusing it.
template <class R>
ledger::DrawnRows writeUninvoiced(const core::Context& ctx, const QDate& day, const ledger::DrawingStatement& last)
{
    try {
        return ledger::writeDocumentRowsDrawing(ctx, ledger::monthOf(day), ledger::yearOf(day), {}, {}, {}, last,
                                                ctx.company().mayCommitInStatement());
    } catch (const ledger::DrawnRowsError& e) {
        if (const std::optional<QString> sold = soldIn(e))
            core::rollBackWith(R::refuse(*sold, {}, core::Severity::Error));
        if (const std::optional<QString> held = heldIn(e))
            core::rollBackWith(R::refuse(*held, {}, core::Severity::Error));
        throw;
    }
}

// ---- the header (`invoices`)

struct InvoiceHeader {
    qint64 invno = 0;
    qint64 subinvno = 0;
    QDate xdate;
    int custid = 0;
    QString custname;
    money::Amount amount;      // what the customer is charged
    money::Amount total;       // the grand total
    money::Amount sprcn;       // services percentage, fee or commission, by writer
    money::Amount discPrcn;    // the discount percentage of a builder's invoice
    QString company;           // the addressee line
    QString remarks;           // also the description
    QString xcurr;
    money::Rate xrate;
    // The commission, tax and stamp of an invoice that has them.
    money::Amount commission, taxPrcn, taxAmount, stampPrcn, stampAmount, grandTotal;
    // "L" in the local currency, "F" in another; empty: not marked.
    QString invsign;
    // A cash invoice: paid with its receipt; what was paid and what is left.
    bool paid = false;
    money::Amount paidamount, dueamount;
    QString receiptno;         // empty: none
    int srvcode = 0;           // the service kind of an invoice of one kind (3 a hotel booking); 0: none
    // The invoice's operation serial, the one its row by invoices carries:
    // a modification or void finds that row by it and the customer, never
    // by the number, which a paid refund's purchase numbers also give.
    // invoicePostingInserts() gives the header the posting's.
    qint64 seqsn = 0;
};
// The invoice's value as a column of a query on `invoices` under `alias`:
// its total, or what was charged for a cash sale saved with its total left 0.
QString invoiceValueSql(const QString& alias);
// The same of the figures `amount`, `total` and `paid` (SQL: columns, or
// the figures a writer is about to give them).
QString invoiceValueOfSql(const QString& amount, const QString& total, const QString& paid);

// ---- the claim of invoices that holds an invoice
//
// An invoice (its columns named with `p`, an alias and a dot) is on a claim
// of invoices while its mark (`requested`) is set or a claim's line names it
// (`invrequests`: its number and customer). Either alone holds it, as a
// customer-ledger row is held (ledger::claimedRowSql): the mark stays on an
// invoice the claim's modification took off until the clerk clears it, and
// a mark cleared past the claim form leaves its line asking for the invoice.
// A claimed invoice keeps what the claim asks of its customer (its amount,
// services and value, in its currency) and its customer, and stands (no
// void), until it leaves its claim; the database's triggers on `invoices`
// are the net for whoever writes past the program.
//
// SQL: whether the invoice is on a claim of invoices.
QString invoiceClaimedSql(const QString& p);
// SQL: the number of the claim whose line names the invoice, NULL for none.
// The lines are read with a shared lock, as the invoice is read under its
// own: a claim another workstation committed after the reading transaction
// began is found and named, not only its mark.
QString invoiceClaimSql(const QString& p);
// Writes the header with the context's operator and company and the number
// as six digits in Docno; returns its key (invoices.sn).
qint64 writeInvoiceHeader(const core::Context& ctx, const InvoiceHeader& header);
// The same row as an insert not yet sent.
vdb::Insert invoiceHeaderInsert(const core::Context& ctx, const InvoiceHeader& header);

// ---- an invoice's header with its posting

// The header of an invoice and its row in the customer's ledger by invoices
// (optype 1), written together from one set of values: the row takes the
// header's customer, date, document (the number as six digits), currency,
// rate and amount, so the two never tell different stories. Every invoice
// that posts writes its header through here (a second header under the same
// number, such as a hotel invoice's service charge, through
// writeInvoiceHeader).
struct InvoicePosting {
    InvoiceHeader header;
    qint64 seqsn = 0;               // the invoice's operation serial
    bool serialDrawn = false;       // it is the serial the writing statement draws (ledger::kDrawnSerial)
    QString accno;                  // the customer's account; empty where the writer has none
    money::Amount debit, credit;    // the row's sides
    QString remarks, paxname, description;
    QString opid;                   // the operator sign or number, as the writer keeps it
};
// Writes the ledger row, then the header (fault points "invmovement" and
// "invoices" before each); returns the header's key (invoices.sn).
qint64 writeInvoicePosting(const core::Context& ctx, const InvoicePosting& posting);
// The two rows as inserts not yet sent, the ledger row first (the same fault
// points, as each is made): for a save that sends them in the statement
// that writes its other rows.
QList<vdb::Insert> invoicePostingInserts(const core::Context& ctx, const InvoicePosting& posting);

// ---- an invoice's numbers drawn in the statement that writes its rows

// The variables of that statement: the invoice number, the customer's
// sub-number and the number in six digits (the serial is
// ledger::kDrawnSerial).
inline const QString kDrawnInvoiceNo = QStringLiteral("vInv");
inline const QString kDrawnSubInvoiceNo = QStringLiteral("vSub");
inline const QString kDrawnInvoiceDocno = QStringLiteral("vInv6");
// Adds to `statement` the draws of an invoice of customer `custid`: its
// number, the customer's sub-number and the operation serial, in the order
// every save takes the counter rows in, and the number in six digits.
void drawInvoiceNumbers(const core::Context& ctx, ledger::DrawingStatement& statement, int custid);
// What those draws gave (ledger::DrawnRows::drawn, or Written::drawn, when
// they are the statement's first); std::logic_error when it does not hold
// them.
struct DrawnInvoice {
    qint64 invno = 0, subinvno = 0, seqsn = 0;
};
DrawnInvoice drawnInvoice(const QList<qint64>& drawn);
// invoicePostingInserts() with the header's and the row's numbers and the
// serial those of the statement's variables.
QList<vdb::Insert> drawnInvoicePostingInserts(const core::Context& ctx, InvoicePosting posting);

// Whether `invdetails` holds lines under the invoice number `invno`.
bool invoiceHasLines(const core::Context& ctx, qint64 invno);

} // namespace invoicing
