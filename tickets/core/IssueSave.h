// The save of the ticket-issue form: one sold ticket (a sale, exchange, void
// or refund) checked, numbered and posted in one transaction through the
// service save of services/core/SaveService.h, with the issue form's own
// rules:
//
//  - the parties are the chart accounts the form's lists offer: the
//    customer number that goes on the customer-ledger and cashier rows is
//    that of the customer whose account was chosen, and the vendor is the
//    one whose account was chosen; an account of no customer (no vendor) is
//    refused, naming it, and nothing is written;
//  - a refund gives the fixed vendor amount back to the customer, a void is
//    checked as a sale (it must owe nothing) and posted as zeros;
//  - the same document is registered again only for another vendor or
//    another status;
//  - the TR number is drawn inside the transaction, and the TR register
//    (`trlist`) gets its row there, under that number: the number the form
//    showed while the ticket was prepared is only a proposal.
//
// The entry of a sale in the local currency balances whatever the fixed
// vendor amount: customer (net due) and discount on the debit side, the
// vendor's due on the credit side, and the agency's margin (vendor
// commission + company extra - fixed amount) on the vendor's account, a
// debit when negative. A purchase in a foreign currency sold in the local
// one posts every line in the local currency.
#pragma once

#include "services/core/SaveService.h"

#include <QString>

namespace tickets {

// `ticket` as the issue form gathers it: customerAccount and vendorAccount
// are the chosen chart accounts (customerNo, vendorCode and debitLimit are
// looked up here); serviceName is the service as shown, which the TR
// register keeps. The refusal's focus names the issue form's boxes.
services::SaveOutcome saveIssue(const core::Context& ctx, services::NewService ticket);

// The issue form's box for a box the service save names.
QString issueBoxName(const QString& serviceBox);

} // namespace tickets
