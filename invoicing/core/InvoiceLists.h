// The saved invoices as lists, without a window: the invoices issued in a
// period with their paid state (the list, its print and its export), and
// what the reprint of an invoice asks before it loads one into the
// workstation's scratch table.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>

namespace invoicing {

// ---- the invoices issued in a period

struct IssuedInvoice {
    qint64 invno = 0;
    QDate xdate;
    int custid = 0;
    QString custname;
    QString docno;
    money::Amount total;       // the grand total as saved; a void keeps it
    QString opid;
    QString description;       // "VOID" once voided
    QString paxname;
    bool paid = false;         // only a set flag is paid
};

// "مدفوعة" for a paid invoice, "غير مدفوعة" otherwise.
QString paidStateText(bool paid);

// Every invoice dated `from` to `to` (both included), whatever its customer,
// branch or currency, voided ones too, by date and entry order; then the
// audit row of the listing ("كشف بالفواتير"), also for an empty list.
QList<IssuedInvoice> issuedInvoices(const core::Context& ctx, const QDate& from, const QDate& to);
// The same into `rows`, emptied first and keeping its memory for the rows
// of the window's next listing; left as it was when the reading fails.
void issuedInvoices(const core::Context& ctx, const QDate& from, const QDate& to, QList<IssuedInvoice>& rows);

// One export row per listed invoice, in the list's order: the invoice
// number (a number), the customer's name, the date (dd/MM/yyyy), the
// document number, the total (a number), the paid state and the customer
// number.
QVector<QVariantList> issuedInvoicesExportRows(const QList<IssuedInvoice>& rows);

// ---- the reprint

// Whether the workstation's scratch table holds rows that belong to no
// saved invoice yet (picked or typed lines, invno 0): a load would lose
// them, so the operator is asked first. Lines copied from a saved invoice
// are still in `invdetails` and may go without a question.
bool scratchHoldsUnsavedRows(const core::Context& ctx);

} // namespace invoicing
