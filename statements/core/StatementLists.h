// What the statement windows list beside the statement itself: the parties
// to choose from, the services of the filters, the airline of a typed code,
// the two summaries of a customer's period (sales by pay type, receipts by
// payment method) and the audit row of a shown customer statement.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "statements/core/Statement.h"

#include <QDate>
#include <QList>
#include <QString>

namespace statements {

// One party of a statement's lists, the boxes kept in step by its index.
struct PartyEntry {
    QString number;   // the customer's number, the vendor's code
    QString name;
    QString account;  // the ledger account (a vendor's statement is kept by it)
    QString phone;
    QString email;
    Amount maxDebit;
};

// The customers by number; an operator below level 2 does not see the
// parties that are not clients.
QList<PartyEntry> customers(const core::Context& ctx);
// The active vendors by code.
QList<PartyEntry> vendors(const core::Context& ctx);

struct ServiceEntry {
    int code = 0;
    QString name;
};
// Every service code of the customer statement's filter.
QList<ServiceEntry> customerServices(const core::Context& ctx);
// The vendor statement's check-list: the kinds of posting every company
// has, then the sold services (categories 1 and 2) not among them.
QList<ServiceEntry> vendorServices(const core::Context& ctx);

// The name of an active airline of that number; empty when there is none
// (or the text is not a number).
QString airlineName(const core::Context& ctx, const QString& code);

// The period's sales by the pay type of their service, summed over the
// statement's own lines; lines without a service or a pay type stay out.
struct PayTypeSum {
    QString payType;
    Amount debit, credit;
};
QList<PayTypeSum> salesByPayType(const Statement& s);

// The receipts of a customer's account in the period, by payment method:
// the amount in the box's currency, or with `partyAmounts` the amount in
// the account's currency.
struct MethodSum {
    QString method;
    Amount amount;
};
QList<MethodSum> receiptsByMethod(const core::Context& ctx, const QString& account, const QString& currency,
                                  const QDate& from, const QDate& to, bool partyAmounts);

// The audit row of a customer statement shown: "كشف حساب", the customer's
// name and number and `more2` (the currency, or "0").
void traceStatement(const core::Context& ctx, const QString& name, const QString& number, const QString& more2);

} // namespace statements
