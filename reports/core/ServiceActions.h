// What the services report does to the services it lists, without its
// window: posting one side of a service (the cashier item, the customer's
// or the vendor's ledger row) or every listed service to both ledgers,
// putting selected services on a new invoice, the cash report, deleting a
// service with its companion rows, rebuilding missing tax and segment rows
// and giving refunds their negative sign.
//
// Each action takes the services by their key (`sn`, which every companion
// row carries as `usn`) and answers a core::Outcome: a question to ask the
// operator first, a refusal (an empty message: refused without a word, as
// for an operator below level 3), or what was done with the message to
// show. Every change is one transaction per service (the refund signs one
// for the period), audit row included.
#pragma once

#include "reports/core/ServicePosting.h"
#include "reports/core/ServicesReport.h"
#include "services/core/CancelService.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QList>
#include <QString>

namespace reports::actions {

// ---- postings

// "هل ترغب فعلاً في ترحيل هذه الخدمة"
QString postQuestion();

// The single postings of the current row: nothing (refused without a
// message) for an operator below level 3, then the question, then
// posting::postSingle of the side.
core::Outcome<> postToCashier(const core::Context& ctx, qint64 usn);
core::Outcome<> postToCustomer(const core::Context& ctx, qint64 usn);
core::Outcome<> postToVendor(const core::Context& ctx, qint64 usn);

// Who runs the batch posting of the report.
enum class BatchCaller {
    Interactive,  // the operator's key: asks first, needs level 3, ends with "Ok"
    Import,       // an import's own last step: asks nothing, shows nothing
};

// Posts every service `usns` (the report's rows, in its order) to the
// customer's and the vendor's ledger, each service in its own transaction;
// a side already posted is skipped. Whatever the caller, an operator below
// level 3 writes nothing: Interactive is refused without a message after
// the question, Import with posting::levelMessage().
core::Outcome<posting::Posted> postReport(const core::Context& ctx, const QList<qint64>& usns, BatchCaller caller);

// Whether the general-accounts menu may be shown: to the program's
// administrator only.
bool mayShowGeneralAccounts(const core::Context& ctx);

// ---- invoice of selected services

struct InvoiceStart {
    qint64 customer = 0;  // agencyid of the rows
    QString customerName;
    int lines = 0;
};
// "يجب اختيار إظهار أرقام الفواتير", the refusal when the rows were listed
// without their invoice numbers (focus on chk2).
QString invoiceNumbersMessage();
// Puts the rows `selected` (in the grid's order) on the workstation's
// invoice table ("tempinv" + suffix), emptied first: one line per service
// with its customer's due and its key. Refused with nothing written without
// the invoice numbers, when nothing is selected (no message), for rows of
// more than one customer or sale currency, or a row already invoiced.
core::Outcome<InvoiceStart> invoiceServices(const core::Context& ctx, const QList<ServiceRow>& selected,
                                            bool invoiceNumbersShown);

// ---- the cash report

// The installation that has the cash report.
inline constexpr int kCashReportInstallation = 90;

struct CashReport {
    QList<ServiceRow> rows;          // one per service, with its settlement marks
    QList<money::Amount> cash;       // clientdue × the vendor's cash percentage / 100, per row
    QList<money::Amount> remit;      // clientdue less cash, per row
    money::Amount clientdue, cashTotal, remitTotal;
    money::Amount paid;              // what the vendor's cash box received from the customer in the period
};
// The services of `filter` for the customer number `customerNumber` and the
// vendor whose cash box is `casaNo`. Refused without a message on any
// installation but 90, and with "يجب تحديد المزود والعميل في حالة تقرير
// النقدي" without a vendor code or a customer, and with "انت غير مخول
// بالعمل على هذه الخزينة او المصرف" for a box the operator may not see
// (core::MaySeeCasa), before anything is read.
core::Outcome<CashReport> cashReport(const core::Context& ctx, ServicesFilter filter, const QString& customerNumber,
                                     const QString& vendorCode, const QString& casaNo);

// ---- deletion

// Deletes the service of the report row `row`: refused without a message
// for an operator below level 3 or without the right to delete records;
// then the question "هل ترغب فعلاً في حذف هذه المعاملة"; a row without a
// key, a service settled in the customer's account or invoiced is refused.
// The service goes with every row that carries its key, its journal lines
// are zeroed (services::cancelServiceByKey), and the stray tax, segment,
// ledger and cashier rows of its carrier, number and status that no live
// service holds go with it; all in one transaction with its audit row.
core::Outcome<services::Cancelled> deleteService(const core::Context& ctx, const ServiceRow& row);

// ---- rebuilding tax and segment rows

struct Rebuilt {
    int taxRows = 0, segmentRows = 0;
};
// The service `usn` gets a tax row (its stored taxes as `xt`, its fare as
// `fare`, both positive) and a segment row when it has none, each in place
// of stray rows of its ticket that no live service holds. Refused without
// a message below level 3; ends with "Ok", also when nothing was missing.
core::Outcome<Rebuilt> rebuildTaxRows(const core::Context& ctx, qint64 usn);
// The same for every service `usns` (the report's rows), after the question
// "Are you sure! Transaction to Foretax"; one transaction per service.
core::Outcome<Rebuilt> rebuildReportTaxRows(const core::Context& ctx, const QList<qint64>& usns);

// ---- refund signs

struct SignsCorrected {
    int services = 0;  // the refunds of the period
};
// After the question "هل ترغب فعلاً في ضبط الاشارة السالبة للترجيعات", every
// refund dated in [from, to] gets negative amounts: its fare, due,
// commissions, its cashier item and its ledger rows' own-currency amounts;
// one transaction with the audit row. Refused without a message below
// level 3. Running it again changes nothing more.
core::Outcome<SignsCorrected> correctRefundSigns(const core::Context& ctx, const QDate& from, const QDate& to);

} // namespace reports::actions
