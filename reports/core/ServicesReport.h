// The services report without its window: the registered services of a
// period under the report's filters, one row per service, with the vendor,
// customer and service names and the amounts the report computes per
// service (totals with taxes, due to the vendor, due from the customer,
// income and commissions); the totals of a result per currency; the rows of
// its workbook export; and the lists its filter boxes offer.
//
// The statement is put together by buildServicesQuery from a
// ServicesFilter: every value the operator chose is a bound parameter (the
// lists of statuses, signs and ages one parameter per item), and the sort
// column is one of the result's own field names, so no typed text ever
// becomes part of the statement. The staff sales report builds on the same
// filter and statement.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>
#include <utility>

namespace vdb {
class Query;
}

namespace reports {

// Which registrations the report takes: all, those issued by the office
// (`isair` 1) or those registered as services (`isair` 0).
enum class IssueKind { All, Office, Registration };

// The settlement filter on the service's customer-ledger mark `applyx` and
// vendor-ledger mark `applied`, in the order of its list.
enum class Settlement {
    All,          // "عرض الكل": no condition
    ByCustomer,   // settled by the customer, not with the vendor
    ByVendor,     // settled with the vendor, not by the customer
    BothSides,    // settled on both sides
    Unsettled,    // settled on neither side
};

// The filters of one run. An empty text or list, or an unset optional, adds
// no condition; the vendor currency is the one filter that applies even when
// empty (it then lists nothing, as its box compares with the empty text).
struct ServicesFilter {
    QDate from, to;                       // both included; the date part only
    IssueKind issue = IssueKind::All;
    std::optional<QString> vendorCurrency;  // compared upper-cased with `xcurr`
    QString docno;
    QString customerAccount;              // `clientglaccno`
    QString vendorAccount;                // `vendglaccno`
    QString paxName;                      // the whole name
    std::optional<int> serviceCode;       // `srvscode`
    QStringList statuses;                 // "NW", "RF", ... (without quotes)
    QStringList staffSigns;               // `usersign`
    QString carrier;
    QString saleCurrency;                 // upper-cased
    std::optional<int> ticketType;        // the segment row's `tktype`: 0 external, 1 internal
    std::optional<int> branch;            // `officeid`
    QStringList ages;                     // "ADT", "CHD", "INF"
    QString bookingRef;                   // `refno`
    QString descriptionStart;             // `description` beginning with it
    Settlement settlement = Settlement::All;
    // The staff sales report: only the services recorded under this staff
    // sign (compared as the database compares texts, whatever the other
    // filters), and a refund's due from the customer without the vendor's
    // commission taken off, as that report computes it.
    std::optional<QString> ownSign;

    // What the rows carry beyond the always-read fields: the invoice number
    // of the service's live invoice line; the settlement marks of its
    // ledger rows (the report reads them once it is sorted by a title).
    bool withInvoiceNo = false;
    bool withSettlementMarks = false;
    // A result field to sort by, ascending (isSortField); empty: by `tr`.
    QString orderBy;
};

// What the customer owes in the sale currency, worked out from the columns
// of the service row `a` and `tax`, an expression of its taxes (a refund
// keeps them positive and is given them back). The staff's report leaves a
// refund's discount from the vendor out.
QString clientDueSql(const QString& tax, bool staff = false);

// The statement of a filter with its parameters, ready to bind.
struct ServicesQuery {
    QString sql;
    QVector<std::pair<QString, QVariant>> params;
    // The statement put into a query with every parameter bound.
    void bindTo(vdb::Query& q) const;
};

// The statement of the filter; std::invalid_argument for a sort by a field
// the result does not hold (see sortField).
ServicesQuery buildServicesQuery(const ServicesFilter& filter);

// Whether `name` is a field of the filter's result, which the report may
// sort by (compared without regard to case): the field's own spelling when
// it is. The invoice number and the settlement marks are fields only when
// the filter asks for them.
std::optional<QString> sortField(const ServicesFilter& filter, const QString& name);

// One service of the result. Amounts at four places as the statement
// computes them; refunds ("RF") with the signs their expressions give.
struct ServiceRow {
    qint64 sn = 0, seqsn = 0, tr = 0;
    QString flightno, refno, agencyid, agency, code, vendorname, servname;
    QDate xdate, xfrom, xto;
    QString vendglaccno, clientglaccno, srvscode, carrier, docno, status, paxage, paxname, remarks;
    QString xcurr, salecurr, usersign, description;
    int officeid = 0;
    qint64 invno = 0;            // 0: none (or not asked for)
    bool hasInvoice() const { return invno != 0; }
    // The settlement marks of the ledger rows (asked for): set when any of the
    // service's customer-ledger (vendor-ledger) rows is settled; none without rows.
    std::optional<bool> applyx, vapplyx;

    money::Rate xrate, evrate, salexrate;
    int fcvendctype = 0, fccompctype = 0, fcagentdtype = 0;
    money::Amount vendtax, saledisamount, saleaddamount, fcvendcamount, fcrvendprice, fcvndfix, vdiscount, vdisvalue;
    money::Amount cashprcnt;  // the vendor's cash percentage
    money::Amount fcvendcvalue, fccompcvalue, fcagentdvalue, fcagentdamount, lccompcamount, lcagentdamount;
    // Computed per service.
    money::Amount basic, vendortax, fcagentdue, gt, vendue, localvendue, totcurr;
    money::Amount income, totAgentComm, fccompcamount, clientdue, fcGrandTot;
};

// Runs the report: `rows` emptied and filled in the statement's order.
void servicesReport(const core::Context& ctx, const ServicesFilter& filter, QList<ServiceRow>& rows);
QList<ServiceRow> servicesReport(const core::Context& ctx, const ServicesFilter& filter);

// The sums of the print over the rows of one vendor currency and one sale
// currency. The amounts due in the vendor currency (`fcagentdue`,
// `vendue`) and in the sale currency (`clientdue`, `localvendue`) are
// never added across currencies.
struct ServicesTotals {
    QString vendorCurrency, saleCurrency;
    int rows = 0;
    money::Amount fcagentdue, vendue, income, clientdue, localvendue, totAgentComm;
    // "صافي الايراد حسب العملة ": due from the customers less due to the
    // vendors, in the sale currency.
    money::Amount netByCurrency() const { return clientdue - localvendue; }
    // "صافي الايراد": the income less the commissions granted.
    money::Amount netIncome() const { return income - totAgentComm; }
};

// One line per pair of vendor and sale currency that the rows hold, by
// currency; a single line of zeros for no rows.
QList<ServicesTotals> servicesTotals(const QList<ServiceRow>& rows);

// ---- the workbook export

// The 38 headings of the export, in column order.
QStringList servicesExportHeadings();
// Whether export column `index` (0-based) holds an amount or a rate (written
// as a number), a date, or text.
enum class ExportKind { Text, Number, Date };
ExportKind servicesExportKind(int index);
// One export row per result row, in the result's order: texts, amounts as
// their plain decimal text with `places` decimals (the company's, as the
// grid shows them; percents with two), dates as dates.
QVector<QVariantList> servicesExportRows(const QList<ServiceRow>& rows, int places = money::kMaxPlaces);

// ---- what the filter boxes offer

struct VendorItem {
    QString code, name, account, casaNo;
    money::Amount cashprcnt;
};
struct CodeName {
    int code = 0;
    QString name;
};
struct ServicesReportLists {
    QList<VendorItem> vendors;     // by account
    QList<CodeName> services;      // the service kinds of category 1, in their order
    QList<CodeName> branches;      // by number (operators database)
    QStringList currencies;        // in their order
    QStringList staffSigns;        // upper-cased (operators database)
};
ServicesReportLists servicesReportLists(const core::Context& ctx);

// The customer of a customer number: its name and ledger account; an
// operator below level 2 never finds one kept apart as not a client.
struct CustomerFound {
    QString name, account;
};
std::optional<CustomerFound> customerByNumber(const core::Context& ctx, qint64 number);

} // namespace reports
