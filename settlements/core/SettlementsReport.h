// The settlements of a party ledger in one currency, one row per settlement
// number and party, with the settlement's debit, credit and balance: what
// the settlements report lists, prints and exports. Only reads.
//
// The balance is always the credit less the debit, whatever the currency:
// in the local currency the local columns (a customer's extra commission
// counted with its credit, as the customer statement counts it); in any
// other currency the signed amounts, which the customer ledger keeps
// positive for what the customer owes and the vendor ledger positive for
// what is owed to the vendor. Every balance is rounded at the currency's
// places before a settlement is called unbalanced, so a list of the
// unbalanced ones never shows a row reading zero.
#pragma once

#include "ledger/core/Settlements.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QList>
#include <QString>

#include <optional>

namespace settlements {

struct SettlementRow {
    QString number;   // the settlement number as the ledger holds it
    qint64 party = 0; // customer number, or the vendor's account
    QString name;
    money::Amount debit, credit, balance;
};

struct SettlementsFilter {
    ledger::SettlementBook book = ledger::SettlementBook::Customer;
    QString currency;
    int places = 3;                // the currency's decimals
    std::optional<qint64> party;   // none: every party
    bool unbalancedOnly = false;
};

inline const char* const kChooseCurrency = "يجب تحديد العملة";

// The settlements, by number then party. Refused, with nothing read,
// without a currency.
core::Outcome<QList<SettlementRow>> settlementsOf(const core::Context& ctx, const SettlementsFilter& filter);

// The party's name by its number (a customer's number, or a vendor's
// account); empty when there is none the operator may see.
QString settlementPartyName(const core::Context& ctx, ledger::SettlementBook book, const QString& number);

} // namespace settlements
