// A customer's account kept by invoices (`invmovement`) read as
// statements: the ledger as one Descriptor, the statement over the stored
// balances in one currency, the repair of those balances, the debit and
// credit side views, the invoice lines of the detailed account, and the
// lines a statement hands to the settlement by invoices.
//
// The stored balance of a line is the running sum of credit less debit of
// the customer's lines in its currency, in date then key order, written only
// by the core repair (ledger/core/BalanceRepair.h); the statements read it
// in that same order, so that the final balance and the opening are the
// stored balances of the last line shown and of the last one before it.
#pragma once

#include "ledger/core/Settlements.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "statements/core/Statement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

namespace statements {

// The ledger by invoices: credit less debit, every line of the customer in
// the currency; the views choose by the settled mark. In the local currency
// a line counts its debit and credit; in a foreign one its amount in that
// currency (a voucher's and a note's debit and credit are local values),
// or its debit and credit where it keeps no amount. Its texts: docno,
// description, remarks, paxname, compromise (six digits, empty when not
// settled), xcurr and optype.
const Descriptor& invoiceLedger();

// The settlement value of the ledger by invoices (what the settlement
// counts of a line), the statement's own in the settlement's currency
// (amountsFor): a row's amount in its currency for a foreign one.
ledger::SettlementValue invoiceSettlementValue(Amounts amounts = Amounts::Local);

// Repairs the customer's stored balances by invoices: in `currency` alone,
// or (empty) in every currency of the customer, each on its own; over the
// unsettled lines only with `unsettledOnly` (the settled ones keep theirs).
// One transaction. Answers the lines written.
int repairInvoiceBalances(const core::Context& ctx, qint64 customer, const QString& currency, bool unsettledOnly);

// The statement by invoices in one currency, its lines counted as the
// ledger counts that currency (whatever amounts the request names), with
// the opening and each line's balance run from the lines. Refused without
// a currency ("يجب تحديد نوع العملة"), quietly without a customer.
core::Outcome<Statement> invoiceStatementInCurrency(const core::Context& ctx, const Request& r);

// A side view: the customer's lines of the period in `currency` whose
// debit (`debitSide`) or credit, counted as the statement in that currency
// counts them, is not zero, in date then key order, each with a zero
// balance; the opening and the final balance are 0. Refused without a
// currency ("يجب تحديد نوع العملة"): the totals of two currencies are no
// figure.
core::Outcome<Statement> sideView(const core::Context& ctx, qint64 customer, const QString& currency, const QDate& from,
                                  const QDate& to, bool debitSide, bool unsettledOnly);

// Why the selected lines cannot be handed to a settlement: a settled line
// of status 1 ("لا يمكن اختيار فاتورة سبق فوترتها"); empty when they can.
QString invoiceSettleRefusal(const Statement& s, const QList<int>& indexes);
// The lines as the settlement form by invoices receives them.
QList<ledger::HandedLine> handedInvoiceLines(const Statement& s, const QList<int>& indexes);

// ---- the detailed account: the customer's invoice lines

struct InvoiceDetailLine {
    QString invno;
    QDate xdate;
    QString docno, custname;
    money::Amount amount;  // in the invoice's currency
    QString paxname, description;
    QString currency;      // the invoice's (a line without one: the local currency)
};
struct InvoiceDetails {
    QVector<InvoiceDetailLine> lines;  // by date, invoice and document
    // The customer's currency (agencies.xcurr; none: the local one), and the
    // total of the lines in it: a line of another currency is no part of it.
    QString currency;
    money::Amount total;
};
InvoiceDetails invoiceDetails(const core::Context& ctx, qint64 customer, const QDate& from, const QDate& to);

} // namespace statements
