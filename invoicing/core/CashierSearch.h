// The cashier-file picker without its window: the search of the cashier
// file's open items (`cashier`, with the service's remarks from
// `foreigntrans`), the append of chosen items to the workstation's invoice
// scratch table, and the hand marks of an item as invoiced.
//
// The picker form (invoicing/Searchcashier.h) gathers its filter boxes into
// a CashierFilter, shows the rows searchCashier returns, and hands the rows
// the operator chose to appendToInvoice; the invoice forms then build their
// invoice from the scratch table.
//
// The scratch table is the builders' (invoicing/core/InvoiceBuilder.h:
// scratchTable). One invoice is for one customer, and a service is on it once: the append
// refuses rows of two customers, rows of another customer than the one the
// scratch table already holds, and a service (its key `usn`) the scratch
// table already holds. The rows of one append are written together or not
// at all.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Outcome.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace invoicing {

// The service kinds the picker filters by, in the order of its list.
struct ServiceKind {
    int servcode;
    QString name;
};
const QList<ServiceKind>& pickerServiceKinds();

struct CashierFilter {
    QString currency;                  // the currency of the items (exact code)
    QDate from, to;                    // the items' dates, both included
    // Every branch's items; honoured only for an operator above level 2,
    // every other operator sees his own branch's.
    bool allBranches = false;
    std::optional<int> airline;        // the carrier or vendor code
    std::optional<qint64> customer;    // custid
    QString staff;                     // the staff sign (opid); empty: any
    std::optional<int> servcode;
    QString remarks;                   // found anywhere in the service's remarks; empty: any
};

// One item of the cashier file as the picker lists it and an invoice takes
// it.
struct CashierRow {
    qint64 sn = 0;
    qint64 usn = 0;            // the service (foreigntrans.sn)
    QString remarks;           // the service's remarks
    QString docStatus;         // "NW", "EX", "VO", "RF", "MD"
    bool invoiced = false;     // invstatus
    QDate xdate;
    qint64 custid = 0;
    QString agentname;
    int servcode = 0;
    QString servname;
    QString description;
    QString airlineid;
    QString docno;
    QString paxname;
    money::Amount total;       // its value in its currency
    money::Amount amount;      // its equivalent
    money::Amount dueamount;   // what is still due
    int status = 0;            // 1 a sale, 2 a refund
    QString tr;

    QString fulldoc() const { return airlineid + QLatin1Char('-') + docno; }
};

// The items of the filter, by date, then the larger amount due first.
// Invoiced, paid and refund items are listed too.
QList<CashierRow> searchCashier(const core::Context& ctx, const CashierFilter& filter);

// Which amount of an item goes onto the invoice.
enum class InvoiceAmount {
    Value,       // the item's value in its currency (`total`)
    Equivalent,  // its equivalent (`amount`)
};

struct Appended {
    int rows = 0;
    qint64 custid = 0;         // the customer of the rows
    QString custname;
};

// Appends the chosen items to the workstation's invoice scratch table, or
// refuses them all: items of more than one customer, or of a customer other
// than the scratch table's ("لا يمكن اختيار اكثر من جهة في نفس الفاتورة");
// an item whose service is already there ("توجد خدمة بنفس البيانات في هذه
// الفاتورة " and its carrier and document); an item already on an invoice,
// or a refund already paid, as the cashier file holds it at the append
// (named by its carrier and document). No item chosen: nothing to do.
core::Outcome<Appended> appendToInvoice(const core::Context& ctx, const QList<CashierRow>& chosen,
                                        InvoiceAmount which);

// Marks (or unmarks) the one item `sn` as invoiced by hand, with its audit
// row. False when there is no such item.
bool markInvoiced(const core::Context& ctx, qint64 sn, bool invoiced);

} // namespace invoicing
