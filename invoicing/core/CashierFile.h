// The cashier file without a window: the open items of sold services
// (`cashier`) for one currency and period with the operator's filters, the
// checks of the four invoice buttons with the filling of the workstation's
// scratch tables they open the invoices over, the mark of a zero-valued
// item and the delete of an item.
#pragma once

#include "ledger/core/Posting.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace invoicing {

// Which items the list shows.
enum class CashierWhich { All, Uninvoiced, Invoiced };

// Each filter applies when it is set (a non-empty text or a value).
struct CashierFileFilter {
    QDate from, to;
    QString currency;
    CashierWhich which = CashierWhich::All;
    bool allBranches = false;        // only for operators above level 2
    QString airline;                 // carrier code
    std::optional<qint64> custid;
    QString opid;                    // the issuing operator's sign
    QString cashierid;               // the receiver's sign
    std::optional<int> servcode;
    std::optional<qint64> tr;
    QString fulldoc;                 // carrier "-" document
    QString vendorAccount;
    QStringList statuses;            // "NW", "EX", "VO", "RF"
};

struct CashierFileRow {
    qint64 sn = 0;
    qint64 usn = 0, seqsn = 0;
    QString vendorglaccno;
    bool invstatus = false;
    QDate xdate;
    QTime xtime;
    qint64 custid = 0;
    qint64 tr = 0;
    QString agentname;
    int servcode = 0;
    QString servname;
    QString description;
    QString airlineid, docno, fulldoc;
    QString paxname;
    money::Amount total, grandtot, dueamount, paid, paidout, amount;
    money::Rate xrate;
    QString remarks;
    QString opid, cashierid, receiptno;
    int status = 1;                  // 1 a sale, 2 a refund
    QString genaccno;
    QString extstatus;
    qint64 invno = 0;
    QString docstatus;
    QString xcurr;

    bool refund() const { return docstatus.compare(QLatin1String("RF"), Qt::CaseInsensitive) == 0; }
};

// The listed items in date and time order. The operator's branch and
// level and the installation come from the context. Writes no row.
QList<CashierFileRow> cashierRows(const core::Context& ctx, const CashierFileFilter& filter);
// The same into `rows`, which is emptied first and keeps its memory: a
// window that lists again and again writes a year's rows into the memory
// of its last list instead of into fresh pages of the system's each time.
void cashierRows(const core::Context& ctx, const CashierFileFilter& filter, QList<CashierFileRow>& rows);
// The audit row of a display: ("ملف الحركة", from, to, "", "0").
void traceDisplay(const core::Context& ctx, const QDate& from, const QDate& to);

// The invoice buttons.
enum class CashierButton { Cash, CashForeign, Credit, CreditForeign };

// Which invoice a button opens once the scratch table is filled.
enum class CashierTarget { None, CashSale, PaidRefund, Credit };

struct CashierInvoice {
    CashierTarget target = CashierTarget::None;
    money::Amount sum;               // of `total` (local buttons) or `amount` (foreign ones), signed
    money::Amount localSum;          // of `total`
    CashierFileRow last;                 // the last chosen item
    QString firstCurrency;           // the first chosen item's currency
    // The services' customer-ledger rows as they stood when the items were
    // chosen: the invoice's save reads them again under lock and refuses
    // one moved, repriced, settled or claimed since.
    QList<ledger::ChosenRow> ledgerRows;
    // A paid refund's party: the customer the refunds' ledger rows stand
    // on (the items' `custid`, the refunds account's holder where one
    // holds them), with that customer's own name and account. The items'
    // `genaccno` and `agentname` stay the real customer's.
    QString partyName;
    QString partyAccount;
};

using CashierInvoiceResult = core::Outcome<CashierInvoice>;

// Checks the chosen items for `button` and, when they pass, fills the
// scratch table the target invoice reads (temproforma for the cash sales
// and credit invoices, tempurchproforma for the paid refund invoice), all in
// one transaction with the button's audit row. A refusal (error box) writes
// nothing. `mayPay` tells whether the operator may issue payment vouchers
// (a refund paid in cash).
CashierInvoiceResult prepareCashierInvoice(const core::Context& ctx, CashierButton button,
                                           const QList<CashierFileRow>& chosen, bool mayPay);

// An item whose three amounts are all zero needs no invoice: that item
// alone (by its key) is marked invoiced, with its audit row. Returns the
// rows marked; 0 for an item that has a value.
quint64 markZeroRow(const core::Context& ctx, const CashierFileRow& row);

// The export's rows: per item the service name, ticket number, customer
// number, passenger, customer name, operator, `total`, date, receipt number,
// description, document number, TR, invoice number, time, currency and
// `amount` (the amounts as numbers).
QVector<QVariantList> cashierExportRows(const QList<CashierFileRow>& rows);

enum class CashierDeleteRefusal { None, Invoiced, Paid, Gone, NoRight };
using CashierDeleteResult = core::Outcome<core::NoNumbers>;
// Deletes the item with its audit row in one transaction; an invoiced or
// paid item is refused (its invoice or voucher would point at nothing), and
// so is anyone below level 3 or without the right to delete records.
CashierDeleteResult deleteCashierRow(const core::Context& ctx, qint64 sn);

} // namespace invoicing
