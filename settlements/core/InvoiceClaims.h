// Claims of invoices: a customer's invoices of a period gathered into a
// numbered claim, with the service charge of each invoice, and the list of
// the claims of a period.
//
// As with the claims of services, the invoices being prepared live in the
// workstation's scratch table ("tempinvrequest" + suffix); a save draws the
// claim's number from `invrequestsn`, writes the claim's rows, marks the
// invoices claimed and empties the scratch rows in one transaction; a
// modification rewrites the claim that was loaded under the number it was
// loaded by, whatever the number box shows. Each leaves its audit row in
// that transaction ("اعداد مطالبة بالفواتير", "تعديل مطالبة بالفواتير": the
// number, the customer, the count of invoices), as does an invoice's mark
// cleared ("الغاء مطالبة فاتورة"). Both read the claim's invoices
// again under lock and refuse one voided, given to another customer, put on
// another claim or holding another amount or value than its line asks since
// it was chosen (or its claim loaded): a claim asks for what the invoices
// hold.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace claims {

using money::Amount;

QString invoiceClaimTable(const core::Context& ctx);
void ensureInvoiceClaimTable(const core::Context& ctx);

// An invoice of the customer as the claim form lists it.
struct InvoiceRow {
    qint64 sn = 0;
    qint64 invno = 0;
    QDate date;
    qint64 customer = 0;
    Amount amount, services, total;  // services: the service percentage of the amount
    QString description;
    bool requested = false;
};
QList<InvoiceRow> customerInvoices(const core::Context& ctx, qint64 customer, const QDate& from, const QDate& to);

// An invoice of the claim being prepared.
struct InvoiceClaimLine {
    qint64 id = 0;
    qint64 invno = 0;
    QDate date;
    qint64 customer = 0;
    Amount amount, services, total;
    QString description;
};
QList<InvoiceClaimLine> invoiceClaimLines(const core::Context& ctx);

struct InvoiceClaimTotals {
    Amount amount, services, total;
};
InvoiceClaimTotals invoiceClaimTotals(const QList<InvoiceClaimLine>& lines, int places);

// Refused when the invoice is on a claim already or already chosen.
core::Outcome<> addInvoiceToClaim(const core::Context& ctx, const InvoiceRow& invoice);
void removeInvoiceFromClaim(const core::Context& ctx, qint64 invno);
void clearInvoiceClaim(const core::Context& ctx);

struct InvoiceClaimHeader {
    QDate date;
    qint64 customer = 0;
    QString remarks;
};

struct SavedInvoiceClaim {
    qint64 number = 0;
};
core::Outcome<SavedInvoiceClaim> saveInvoiceClaim(const core::Context& ctx, const InvoiceClaimHeader& header);

struct LoadedInvoiceClaim {
    qint64 number = 0;
    QDate date;
    qint64 customer = 0;
    QString customerName, remarks;
    QList<InvoiceClaimLine> lines;
};
core::Outcome<LoadedInvoiceClaim> loadInvoiceClaim(const core::Context& ctx, qint64 number);

// Rewrites claim `loaded` (0: none loaded, refused) from the lines being
// prepared, with the header's date, customer and remarks; a date beyond every
// document's reach is refused (core::documentDateRefusal) unless it is the
// date the claim was saved with.
core::Outcome<SavedInvoiceClaim> modifyInvoiceClaim(const core::Context& ctx, qint64 loaded,
                                                    const InvoiceClaimHeader& header);

// Takes `number` out of the series without a claim, with its audit row.
core::Outcome<SavedInvoiceClaim> skipInvoiceClaimNumber(const core::Context& ctx, qint64 number);

// Takes the claimed mark off one invoice, by its key: an invoice a claim's
// modification took off. Refused, naming the claim, for an invoice still on
// a saved claim.
core::Outcome<> clearInvoiceClaimedMark(const core::Context& ctx, qint64 invoiceSn);

qint64 nextInvoiceClaimNumber(const core::Context& ctx);

// One claim of invoices in the list of a period: its customer, number and
// date, how many invoices and their total.
struct InvoiceClaimSummary {
    qint64 customer = 0;
    qint64 number = 0;
    QDate date;
    int invoices = 0;
    Amount total;
};
// The claims dated in the period, of one customer or of all.
QList<InvoiceClaimSummary> invoiceClaimsOfPeriod(const core::Context& ctx, const QDate& from, const QDate& to,
                                                 std::optional<qint64> customer);

} // namespace claims
