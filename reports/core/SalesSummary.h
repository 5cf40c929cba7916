// The sales summary per customer: the registered services of a period in
// one sale currency, totalled per customer account (the number of services
// and what the customer owes for them), largest first; the slices of its
// pie chart; and the rows of its workbook export.
//
// Every total adds amounts of the one sale currency. A refund's stored
// `clientdue` is in the local currency (its sale is converted at the sale
// rate when the refund is registered), so in a summary of another currency
// a refund counts its amount converted back at the same rate.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace reports {

struct SalesSummaryRequest {
    QDate from, to;            // both included
    QString currency;          // the sale currency
    QStringList statuses;      // "NW", "RF", ... (without quotes)
    QString vendorAccount;     // the services of this vendor; empty: every vendor
};

// One customer account's services of the period.
struct CustomerSales {
    QString account;           // clientglaccno
    QString agencyid, agency;
    QString currency;          // the sale currency
    int count = 0;             // counttrans
    money::Amount total;       // clientdue, four places
};

struct SalesSummary {
    QVector<CustomerSales> rows;  // the largest total first
    int count = 0;
    money::Amount total;
};

// "يجب تحديد نوع العملة" without a currency, "يجب تحديد الحالة" without a
// status; otherwise the summary.
core::Outcome<SalesSummary> salesSummary(const core::Context& ctx, const SalesSummaryRequest& request);

// A slice of the chart: the row it stands for, its label and value. Only a
// total above zero has a slice; the others stay listed without one.
struct PieSlice {
    int row = 0;
    QString label;
    money::Amount value;
};
QVector<PieSlice> pieSlices(const QVector<CustomerSales>& rows);

// The export: "رقم العميل", "اسم العميل", "عدد المعاملات", "العملة",
// "المستحق", the first two as text, the count and the total as numbers.
QStringList salesSummaryHeadings();
QVector<QVariantList> salesSummaryExportRows(const QVector<CustomerSales>& rows);

} // namespace reports
