// The invoice builders without a window: the workstation's scratch table of
// the invoice being built ("tempinv" + the workstation suffix), its lines,
// the invoice-level figures and totals, the save, the reload of a saved
// invoice and the bank block printed under an invoice.
//
// The scratch table is shared by every builder of the workstation and is
// filled by other windows too (the cashier-file picker, the statements, the
// services report), so the builders save and remove only the rows they
// showed, and empty it only when the operator agreed.
//
// Totals are worked out here once, from the scratch rows and the figures the
// operator typed; the screens, the prints and the save all take them from
// here, so what is printed is what is saved.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace vdb {
class Query;
}

namespace invoicing {

// The tr of a line typed into the builder rather than picked.
inline const QString kManualTr = QStringLiteral("9999999");

// ---- the scratch table

// The workstation's copy of the template table `templateName` (its name
// followed by the workstation suffix), made LIKE the template when it has
// none yet (outside a transaction). std::invalid_argument for a suffix that
// is not letters and digits.
QString workstationTable(const core::Context& ctx, const QString& templateName);
// The workstation's table, made from the template `tempinv`.
QString scratchTable(const core::Context& ctx);
// Row ids as an SQL list: numbers joined by commas, never text.
QString idList(const QList<qint64>& ids);

// A figure as the operator typed it (separators dropped); what is not a
// number reads as 0.
money::Amount typedAmount(const QString& text);
money::Rate typedRate(const QString& text);

// What a line of an invoice being built holds in either workstation table
// (the invoice builders' and the hotel invoice's).
struct BuiltLine {
    qint64 id = 0;
    QDate xdate;
    int srvcode = 0;
    QString servname;          // the service's name; empty when the code is unknown
    QString docno;
    money::Amount amount;
    money::Amount srvsmony;
    QString paxname;
    QString description;
    QString airlineid;
    QString remarks;

    money::Amount total() const { return amount + srvsmony; }
    QString fulldoc() const { return airlineid + QLatin1Char('-') + docno; }
};
// The columns of a workstation line table `a` joined with `services b` that
// a BuiltLine holds, in its order; a reader selects them first.
inline const QString kBuiltLineColumns =
    QStringLiteral("a.id, a.xdate, a.srvcode, b.servname, a.docno, a.amount, a.srvsmony, a.paxname, a.description, "
                   "a.airlineid, a.remarks");
// Reads those columns of the query's row into `l`; the index of the next column.
int readBuiltLine(vdb::Query& q, BuiltLine& l);

struct ScratchLine : BuiltLine {
    int invno = 0;
    int custid = 0;
    QString custname;
    QString opid;
    QString tr;
    qint64 usn = 0;
    int qty = 0;
    money::Amount price;
    bool listed = false;       // its service and its customer exist: the grid shows it

    bool manual() const { return tr == kManualTr; }
};

// Every row of the workstation's scratch table, in the order they were added.
QList<ScratchLine> readScratch(const core::Context& ctx);
bool scratchHasRows(const core::Context& ctx);
// Drops the picked lines whose service was invoiced since it was picked (a
// cash sale of it), or whose refund was paid since (a paid refund of it, in
// cash or on account): left in the table they would open the next invoice.
// Answers the lines dropped.
int dropInvoicedLines(const core::Context& ctx);

// The services a typed line may be, codes and names: every service, or for
// the quantity-price builder those of the registration form (category 1) in
// their list order.
struct LineService {
    QString code;
    QString name;
};
QList<LineService> typedLineServices(const core::Context& ctx, bool registeredOnly);

// What the panel of typed lines holds for a line.
struct TypedLineBoxes {
    int srvcode = 0;
    QString docno;
    QString paxname;
    QString description;
    money::Amount amount;
    money::Amount srvsmony;
};

// A line typed by the operator: no customer yet (the save gives it the
// invoice's), carrier "0" and the manual mark. A quantity-price line's
// amount is its quantity times its price.
struct ManualLine : TypedLineBoxes {
    QDate xdate;
    std::optional<int> qty;    // set: a quantity-price line
    money::Amount price;
};
// Refused without a chosen service (focus on the service list).
core::Outcome<> addManualLine(const core::Context& ctx, const ManualLine& line);
// amount = quantity × price, at four decimals, then at the company's `places`.
money::Amount lineAmount(int qty, const money::Amount& price, int places);

void removeScratchLine(const core::Context& ctx, qint64 id);
// The services (usn) of the picked lines among `lines`; typed lines have none.
QList<qint64> pickedServices(const QList<ScratchLine>& lines);
// The picked lines of `lines` (rows of the scratch table `table`) that came
// without their service key (a proforma's whose document was ambiguous, a
// line of an invoice saved before its lines kept the key), each keyed to
// the one sale item of its document and carrier the customer `custid` has,
// as a read that locks nothing finds it: the key and TR go into the line
// and its scratch row, so that an invoice bills the service as a picked
// one, only while no other invoice does, and marks its own item rather
// than taking another invoice's. A void's own item (a voided ticket's
// second row) is no sale to bill. A document with several sale items of
// the customer cannot be told apart: the answer refuses it in words, for a
// line marked by its document alone would mark them all. A line whose
// document has no such item stays without its key, the customer's.
std::optional<core::Outcome<>> keyUnkeyedLines(const core::Context& ctx, const QString& table,
                                               QList<ScratchLine>& lines, int custid);
// The statements that mark the cashier rows of the picked `lines` as
// invoiced under the invoice number in the variable `invno` of the compound
// statement that saves (drawn there): each by its service key, or by its
// document, carrier and sale status when the row has none (only an item no
// invoice holds and no void's own). Typed lines mark nothing.
QStringList pickedLinesMarks(const core::Context& ctx, const QList<ScratchLine>& lines, const QString& invno);
void emptyScratch(const core::Context& ctx);

// ---- figures and totals

enum class BuilderKind {
    Services,    // services and discount percentages (the ordinary and the quantity-price builder)
    Commission,  // a commission, a tax percentage of it and a stamp
};

// What the operator typed for the whole invoice.
struct BuilderFigures {
    BuilderKind kind = BuilderKind::Services;
    money::Amount services;    // percentage of the lines
    money::Amount discount;    // percentage of the lines
    money::Amount commission;  // an amount
    money::Amount taxPrcn;     // percentage of the commission
    money::Amount stamp;       // an amount
};

struct BuilderTotals {
    money::Amount sum;         // the lines and their fees
    money::Amount services, discount;
    money::Amount commission, tax, stamp;
    money::Amount grand;
};

// Each figure is worked out at four decimals, then kept at the company's
// places as the screen shows it, and the next one is worked out from that.
BuilderTotals builderTotals(const QList<ScratchLine>& lines, const BuilderFigures& figures, int places);
// The same from the sum of the lines (the credit invoice's).
BuilderTotals builderTotals(const money::Amount& sum, const BuilderFigures& figures, int places);

// ---- the save

// The head of a new invoice as its window holds it.
struct TypedInvoiceHead {
    QDate xdate;
    QString custNo;            // the customer box as typed
    QString custname;
    QString company;           // the addressee
    QString remarks;
    QString xcurr;
    QString shownNumber;       // the number box; empty: nothing is saved
};

struct BuilderInvoice : TypedInvoiceHead {
    BuilderFigures figures;
    // The scratch rows the operator saw; rows added since by another window
    // stay for a later invoice. Empty: every row.
    QList<qint64> lineIds;
};

struct BuilderNumbers {
    qint64 invno = 0;
    qint64 subinvno = 0;
    qint64 seqsn = 0;
    BuilderTotals totals;
    int lines = 0;
};

// One transaction: the invoice and sub-invoice numbers drawn, the lines,
// the debit in the ledger by invoices, the header, the cashier marks of the
// picked lines, the audit row and the removal of the saved scratch rows.
// Refused (nothing written) for a missing customer, lines, number or
// currency, for picked lines of another customer, and for a customer that is
// not one the operator may invoice.
core::Outcome<BuilderNumbers> saveBuilderInvoice(const core::Context& ctx, const BuilderInvoice& invoice);

// A proforma invoice: the same checks (no currency: it is in the local one),
// its number drawn from the proforma sequence, its header and lines in
// `profinvoices` and `profinvdetails`, the audit row and the removal of the
// saved scratch rows, in one transaction. Nothing is posted and no cashier
// row is marked. subinvno is 0.
core::Outcome<BuilderNumbers> saveProforma(const core::Context& ctx, const BuilderInvoice& invoice);

// ---- a saved invoice

struct LoadedInvoice {
    qint64 invno = 0;
    QDate xdate;
    int custid = 0;
    QString custname;
    QString accno;
    QString company;
    QString remarks;
    QString xcurr;
    money::Rate xrate;
    int subinvno = 0;
    BuilderFigures figures;    // as saved (kind left to the caller)
    money::Amount total;
    money::Amount grandTotal;  // a commission invoice's grand total; 0 for the others
};

// The header of invoice `invno` (the first written of an invoice with two,
// such as a hotel invoice's foreign-currency one), or nothing when it has no
// lines.
std::optional<LoadedInvoice> findInvoice(const core::Context& ctx, qint64 invno);
// Replaces the scratch rows by the lines of invoice `invno`, in one
// transaction. Answers the invoice as they were loaded (invoiceStamp), which
// its modification is given back (InvoiceChange::loaded).
QString loadInvoiceLines(const core::Context& ctx, qint64 invno);
// What a modification compares with the invoice it was loaded from: the
// first header (its key, customer, total and void mark) and the keys of the
// saved lines, as one text. `locking`: read with a lock held until the
// transaction ends, the header before the lines (a save's read of them as
// they stand now, not as its snapshot shows them).
QString invoiceStamp(const core::Context& ctx, qint64 invno, bool locking);
// The same for a proforma invoice.
std::optional<LoadedInvoice> findProforma(const core::Context& ctx, qint64 invno);
void loadProformaLines(const core::Context& ctx, qint64 invno);

// ---- the customer

struct Customer {
    QString name;
    QString accno;
    QString localId;           // LYDAgencyID: his number in the local currency; empty when none
};
// The customer `custid` as the operator may see it (customers marked as not
// clients only from level 2 up).
std::optional<Customer> findCustomer(const core::Context& ctx, int custid);

// The numbers a new invoice is likely to be saved under, as its number
// boxes show them before the save draws them: the invoice number in six
// digits and the running number of the customer typed in `custNo` in four
// ("0000" when it is no number).
struct NextNumbers {
    QString invno;
    QString subinvno;
};
NextNumbers nextInvoiceNumbers(const core::Context& ctx, const QString& custNo);
// A customer's running invoice number as the boxes show it: four digits.
QString subInvoiceText(qint64 subinvno);

// ---- the bank block

// The bank account `accname` as the invoices print it, one line per row:
// the company, "Bankname: ", "Acc. No# : ", "IBAN: ", "SWIFT: ",
// "Coutry: ", then "details: " and "More details: " or empty lines.
// Empty when no account has that name.
QStringList bankBlock(const core::Context& ctx, const QString& accname);

} // namespace invoicing
