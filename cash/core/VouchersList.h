// The receipts and payments list, without a window: the receipt or payment
// vouchers of one currency and one cash box or bank account over a period,
// narrowed by operator, counter account, pay type and branch; their totals
// per currency; and the receipts of a period summed by day, pay type and
// currency. It only reads.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace cash {

// The pay types in the order of their list (the position is the `ptype` a
// voucher keeps).
QStringList payTypeNames();

// The cash boxes and bank accounts the operator may see by the rule of
// core::MaySeeCasa (core::CasaBoxes): number and name.
struct BoxAccount {
    QString number;
    QString name;
};
QList<BoxAccount> cashBoxes(const core::Context& ctx);

// The name of the operator who signs `sign` (the operators database);
// empty for an unknown sign and for "ZQ", which is never accepted.
QString operatorNameOf(const core::Context& ctx, const QString& sign);

// What a Show asks for; a filter left out is not applied.
struct VoucherFilter {
    QDate from, to;                       // both included
    bool payments = false;                // RB2: `paidout`; otherwise `receipt`
    QString currency;                     // XE7 (required)
    std::optional<QString> cashAccount;   // EE6, when its name is known
    std::optional<QString> userSign;      // Edit1
    std::optional<QString> counterAccount;  // Edit4
    std::optional<int> payType;           // CB1's index
    std::optional<int> branch;            // CB77
};

struct VoucherRow {
    QString fracc;
    qint64 receiptno = 0;  // receiptno, or a payment's returnno
    QString name;
    QDate xdate;
    QTime xtime;
    int ptype = 0;
    QString montype;
    QString usersign;
    QString description;
    money::Amount xmoney;  // in xcurr, the box's currency
    QString opid;
    QString docno;
    QString agencyid;      // the party's number
    QString agency;        // the counter account's name
    QString xcurr;
    money::Rate xrate;
    money::Amount amount;  // in the counter account's currency
    int officeid = 0;
    int cvstatus = 0;      // payments: the kind of payee
    QString status;        // payments
};

// One currency's total of the listed vouchers' box amounts.
struct CurrencyTotal {
    QString currency;
    money::Amount total;
};

struct VoucherList {
    QList<VoucherRow> rows;
    // Per currency, each adding only the amounts in that currency (`xmoney`
    // in `xcurr`), in the order the currencies first appear.
    QList<CurrencyTotal> totals;
};

// The vouchers the filter asks for: dated in the period, numbered (not 0),
// whose counter account is in the chart and whose pay type is in
// `montype`, of the boxes the operator may see (core::MaySeeCasa); by date
// and entry order.
VoucherList listVouchers(const core::Context& ctx, const VoucherFilter& filter);

// The totals as the list's print shows them: per currency the code,
// " ==> ", the sum "###,###,##0.000", then a line feed and a carriage
// return.
QString subtotalsText(const QList<CurrencyTotal>& totals);

// One line of the summary: a day's receipts of one pay type in one
// currency.
struct SummaryRow {
    QDate xdate;
    int ptype = 0;
    QString montype;
    QString xcurr;
    money::Amount xmoney;
};

// Every receipt of the period whatever its branch or other filter, of every
// box the operator may see (core::MaySeeCasa),
// summed by day, pay type and currency (never adding two currencies
// together), by day, pay type and currency; receipts whose pay type is not
// in `montype` are left out.
QList<SummaryRow> receiptsSummary(const core::Context& ctx, const QDate& from, const QDate& to);
// The summary's totals per currency.
QList<CurrencyTotal> summaryTotals(const QList<SummaryRow>& rows);

// The export's headings (row 5, columns 2 to 14) and one row per voucher.
QStringList voucherExportHeadings();
QVector<QVariantList> voucherExportRows(const QList<VoucherRow>& rows);

} // namespace cash
