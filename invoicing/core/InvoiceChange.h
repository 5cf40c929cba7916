// Changing a saved invoice without a window: the modification of its header,
// lines and posting from the workstation's scratch table, and its void.
//
// Each is one transaction. Both touch only the invoice's own row in the
// ledger by invoices: the row of the invoices' kind (optype 1) that the
// invoice's operation wrote (the serial its header keeps) for the customer
// its header names. A cash sales invoice's payment row, another customer's
// returns invoice under the same number, a paid refund's rows under a
// purchase number equal to the invoice's and a settlement's carried
// difference stay as they are. An invoice whose header has no serial (saved
// before headers kept it) takes the row a manager named its own, or else
// the one row under its number and customer once a paid refund's rows
// (known by their serial, or by their texts where they have none) and a
// carried difference are set aside, or of several the one written before
// serials; where none of its own can be told, the change is refused with
// nothing written, and a manager is asked which row is its own
// (nameInvoiceRow) before it goes on.
#pragma once

#include "invoicing/core/InvoiceBuilder.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

namespace invoicing {

// What the view form holds when the operator modifies (its box names).
struct InvoiceChange {
    QString invoiceNo;         // Edit4, with or without leading zeros
    QDate xdate;               // DTP1
    QString custNo;            // EE1
    QString custname;          // EE2
    QString company;           // Edit3
    QString remarks;           // Edit1
    // Edit6 (services), the discount percentage the invoice was saved with,
    // commission, tax percentage, stamp. Kind Commission: a commission
    // invoice, charged its lines with commission, tax and stamp.
    BuilderFigures figures;
    // The invoice as the form loaded it (what loadInvoiceLines answered):
    // the modification is refused when the stored invoice is no longer so.
    // Empty: a caller that loaded none; its scratch lines are checked alone.
    QString loaded;
};

struct ChangedInvoice {
    qint64 invno = 0;
    BuilderTotals totals;      // the services figures (Edit11, Edit7, Edit10)
    money::Amount total;       // the header's total and the debit
};

// Rewrites the invoice from the scratch rows: every row takes the invoice
// number; each loaded line is rewritten in place over the saved line it came
// from (its key, serial and the columns the view does not show kept), a
// line added since the load is added and one removed is removed; the
// invoice's posting and its header (the first of the number) are
// rewritten. A modification that changes no line and nothing the header or
// the posting shows writes neither: they keep the operator and the texts
// that wrote them. A service picked into the invoice since it was loaded (a
// scratch row still without the number) has its cashier row marked as
// invoiced under this number, so that no other invoice takes it and a void
// releases it; the other cashier rows stay as they are. A loaded line
// whose saved line is gone (taken off by another workstation) is checked as
// a picked one: refused while another invoice or a paid refund holds its
// service. Refused with nothing written without a customer, without lines,
// for a number with no lines saved, or when the stored invoice is no longer
// the one the form loaded (its customer, total, void mark or lines changed
// by another workstation since).
core::Outcome<ChangedInvoice> modifyInvoice(const core::Context& ctx, const InvoiceChange& change);

// Why a modification or void is refused (Outcome::reason), where the form
// has a road of its own: UntoldRow, the invoice's own row by invoices
// cannot be told from another document's under its number (askInvoiceRow).
enum class InvoiceChangeRefusal { None, UntoldRow };

struct InvoiceVoid {
    QString invoiceNo;         // Edit4
    QDate xdate;               // DTP1, for the audit row
    QString custNo;            // EE1
    QString custname;          // EE2
};

// Voids the invoice: the audit row, its cashier rows released and unpaid,
// its lines zeroed and marked "VOID", its posting zeroed, its header zeroed
// and described "VOID". Nothing is deleted. Refused with nothing written
// without a customer, for number 0, for a number with no lines saved, for
// an invoice on a claim (naming the claim) and for a cash sale whose
// receipt stands (naming the receipt: voiding that receipt first releases
// the settlement and unpays the services).
core::Outcome<qint64> voidInvoice(const core::Context& ctx, const InvoiceVoid& v);

// A loaded line's services charge or remarks as the operator typed them in
// the grid, written into its scratch row; the invoice takes them when it is
// modified. A charge that is not an amount, or is negative, is refused and
// the row keeps its charge.
core::Outcome<> setLineServices(const core::Context& ctx, qint64 id, const QString& typed);
void setLineRemarks(const core::Context& ctx, qint64 id, const QString& remarks);

// The invoice whose own row in the ledger by invoices is the row `sn`, as
// its modification and void find it: the number the invoice view opens for
// a line of the statement by invoices. 0 for a row of any other document (a
// voucher, a paid refund, a note, a settlement's difference) or one no
// invoice can be told to own.
qint64 invoiceOfMovement(const core::Context& ctx, qint64 sn);

// A row by invoices that may be the own row of an invoice whose header has
// no serial: of the invoices' kind, under its number and customer, neither
// a paid refund's nor a settlement's carried difference.
struct InvoiceRowCandidate {
    qint64 sn = 0;
    qint64 seqsn = 0;
    QDate xdate;
    money::Amount debit, credit;
    QString description;
};
QList<InvoiceRowCandidate> invoiceRowCandidates(const core::Context& ctx, qint64 invno);
// A manager (level 3 and above) names the row `sn` (one of
// invoiceRowCandidates) the own row of the invoice `invno` whose own row
// cannot be told otherwise: a row with a serial gives the invoice's headers
// of its customer that serial, one written before serials is kept by its
// key (invoices.ownmovesn); the audit row names the invoice and the row.
// Refused with nothing written for another operator or another row; an
// invoice told meanwhile is left as it is.
core::Outcome<> nameInvoiceRow(const core::Context& ctx, qint64 invno, qint64 sn);
// Who may name it: a manager, who may also repair a voucher's postings.
bool mayNameInvoiceRow(const core::Context& ctx);
// The manager's road after a modification or void refused for a row that
// cannot be told (InvoiceChangeRefusal::UntoldRow): the rows that may be
// the invoice's own offered one by one ("is it this one?"); the one taken
// is named its own (nameInvoiceRow), and the operation may run again. None
// taken, or another operator: the refusal. An invoice whose row is told:
// done, nothing written.
core::Outcome<> askInvoiceRow(const core::Context& ctx, qint64 invno);

// The number box read as an invoice number (leading zeros allowed); 0 when
// it is not a whole number.
qint64 invoiceNumber(const QString& text);

} // namespace invoicing
