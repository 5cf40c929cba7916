// What the receipt and the payment voucher share in their saves: the kind
// of party, the four currency cases, the operation serial and the
// confirmation.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QString>

#include <optional>

namespace vouchers {

enum class PartyKind { Customer, Vendor, Other };

// The word of a party kind as the audit rows of a modification keep it.
QString kindWord(PartyKind kind);

// Currency codes compared as the vouchers always have: blanks and letter
// case aside.
bool sameCurrency(const QString& a, const QString& b);

// The values of one of the four currency cases (box currency B, account
// currency A, local currency L).
struct CurrencyCase {
    int number = 0;              // 1: B=L A=L, 2: B=L A≠L, 3: B≠L A=L, 4: B≠L A≠L
    money::Rate journalRate;     // the rate the customer's journal lines carry
    money::Amount localValue;    // what the journal debits and credits, in L
    money::Amount otherValue;    // the customer's journal lines' `amount`
};
// `boxToLocal` is read only for case 4 (the rate from B to L; zero when none
// is known). Case 4 without that rate has no local value: none.
std::optional<CurrencyCase> currencyCase(const QString& box, const QString& account, const QString& local,
                                         const money::Amount& amount, const money::Rate& rate,
                                         const money::Amount& equivalent, const money::Rate& boxToLocal,
                                         int places);

// The rate that turns `amount` into `equivalent`, at six decimals rounded
// half away from zero: typing the equivalent fixes the rate. `amount` is not
// zero.
money::Rate rateOf(const money::Amount& amount, const money::Amount& equivalent);

// A new operation serial of the kind (4 a receipt, 5 a payment), drawn in
// the open transaction of the context's connection.
qint64 operationSerial(const core::Context& ctx, int kind);

// The confirmation the voucher forms show after a save.
QString savedMessage();

} // namespace vouchers
