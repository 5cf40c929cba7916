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
// the currency; the views choose by the settled mark. Its texts: docno,
// description, remarks, paxname, compromise (six digits, empty when not
// settled), xcurr and optype.
const Descriptor& invoiceLedger();

// The settlement value of the ledger by invoices (what the settlement
// counts of a line), the statement's own.
ledger::SettlementValue invoiceSettlementValue();

// Repairs the customer's stored balances by invoices: in `currency` alone,
// or (empty) in every currency of the customer, each on its own; over the
// unsettled lines only with `unsettledOnly` (the settled ones keep theirs).
// One transaction. Answers the lines written.
int repairInvoiceBalances(const core::Context& ctx, qint64 customer, const QString& currency, bool unsettledOnly);

// The statement by invoices in one currency: the stored balances of the
// customer and currency repaired first, then read with the opening (the
// stored balance of the last earlier line). Refused without a currency
// ("يجب تحديد نوع العملة"), quietly without a customer.
core::Outcome<Statement> invoiceStatementInCurrency(const core::Context& ctx, const Request& r);

// A side view: the customer's lines of the period in every currency whose
// debit (`debitSide`) or credit is not zero, in date then key order, each
// with a zero balance; the opening and the final balance are 0.
Statement sideView(const core::Context& ctx, qint64 customer, const QDate& from, const QDate& to, bool debitSide,
                   bool unsettledOnly);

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
    money::Amount amount;
    QString paxname, description;
};
struct InvoiceDetails {
    QVector<InvoiceDetailLine> lines;  // by date, invoice and document
    money::Amount total;
};
InvoiceDetails invoiceDetails(const core::Context& ctx, qint64 customer, const QDate& from, const QDate& to);

} // namespace statements
