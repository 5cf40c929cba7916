// What the save of a new service and the re-posting of a modified one share:
// the values of every row a service writes, worked out once from the
// service's fields and its pricing. The save inserts them; the modification
// updates the service's existing rows with them, so a modified service's rows
// hold exactly what a save of the same values would have written.
//
// Internal to services/core: the forms use SaveService.h and ModifyService.h.
#pragma once

#include "ledger/core/LedgerRows.h"
#include "services/core/SaveService.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace services::rows {

// Column name and value, in the order a statement names them.
using Columns = QList<std::pair<QString, QVariant>>;

// Everything the rows need, worked out once before the transaction.
struct Plan {
    Plan(const NewService& service, const Pricing& pricing, const core::Context& context)
        : s(service), p(pricing), ctx(context)
    {
    }
    const NewService& s;
    const Pricing& p;
    const core::Context& ctx;
    bool refund = false;
    // A modification rewrites a stored service: the refund's sale-currency
    // extra, discount and fixed amount are kept as priced, and the staff sign
    // is the one shown.
    bool modify = false;
    QString status, carrier;    // carrier "0" when none
    bool refundsAccount = false;
    bool journal = false;
    money::Amount base, taxes, fixed;  // as the boxes show them
};
// Fills the derived fields of a plan from its service and context.
void prepare(Plan& pl);

bool blank(const QString& s);

// A customer discount is posted to the company's discount-allowed account;
// a company without one (a chart of another depth) cannot post it, and the
// save is refused with this text rather than writing a line to no account.
QString noDiscountAccountMessage();
bool sameCurrency(const QString& a, const QString& b);
qint64 number(const QString& s);

// `foreigntrans`: the columns the service's fields decide (not its numbers
// tr, invno, seqsn, nor the operator stamps opid and officeid, nor the
// registration kinds isair, invType, invstatus, js).
Columns serviceColumns(const Plan& pl);
// `cashier`: the columns the service decides; `dueamount` equals `total`.
// Not: xtime, the operator, company and branch stamps, the payment and
// invoice columns, tr, usn, seqsn.
Columns cashierColumns(const Plan& pl);
// `foretax` and `foredetails` without usn, tr and seqsn.
Columns taxColumns(const Plan& pl);
Columns routeColumns(const Plan& pl);
// The ledger rows of the service `usn` (tr and seqsn 0).
ledger::CustomerRow customerRow(const Plan& pl, qint64 usn);
ledger::VendorRow vendorRow(const Plan& pl, qint64 usn);
// The journal lines of a non-refund sale in the local currency, in their
// order (customer, discount, vendor, margin), without their entry number.
// `seqsn` null: the operation serial is put on them later.
QList<ledger::JournalLine> journalLines(const Plan& pl, const QVariant& seqsn);
// The document key the posting of those lines carries.
QString journalDocno(const NewService& s);

// "INSERT INTO table (c...) VALUES (:c0...)" with `columns` then `more`.
void insertRow(const core::Context& ctx, const QString& table, const Columns& columns, qint64* lastId = nullptr);
// The same row as an insert not yet sent (a value may be a vdb::Variable of
// the statement it is sent in).
vdb::Insert rowInsert(const QString& table, const Columns& columns);
// "UPDATE table SET c = :c0, ... WHERE usn = :usn LIMIT 1" (or sn for
// foreigntrans); returns the rows changed.
quint64 updateRow(const core::Context& ctx, const QString& table, const QString& keyColumn, qint64 key,
                  const Columns& columns);

} // namespace services::rows
