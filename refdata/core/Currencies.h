// The currencies the agency works in (`currnsz`) and the rates between them
// (`exchangecurr`, with every rate set recorded in `ratehistory`): the
// reads and writes of the currency and rate forms, as plain functions over a
// connection to the company database, so that they run and are tested
// without a window.
//
// Rates are money::Rate, exact at the six decimals the tables keep; no
// decision is taken on a binary floating-point value.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Money.h"
#include "shell/core/Context.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace currencies {

// ---- currencies

struct Currency {
    int sn = 0;            // order of the currency in every list, 0 to 999
    QString xcurr;         // code, stored in upper case
    QString name;          // unit word of the amount in words
    QString xcurrx;        // sub-unit word
    int decimalplace = 2;  // 0 to 4
    money::Rate xrate = money::Rate::one();  // read only: written as 1 when a currency is added
};

std::optional<Currency> find(vdb::Connection& company, const QString& code);
// Every code, in the order of `sn`.
QStringList codes(vdb::Connection& company);

enum class SaveResult { Added, Replaced, SnTaken, CodeTaken, CodeInUse };
struct SaveOutcome {
    SaveResult result;
    // The row that was replaced, as it was before (Replaced only).
    std::optional<Currency> replaced;
};

// Adds the currency (its `xrate` is written as 1). When `replacing` names a
// currency taken out for editing, that row takes the new values instead, in
// the same transaction, keeping its `xrate`; its own order number and code
// do not count as taken. A replaced row that no longer exists is added anew.
// An order number or a code used by another currency writes nothing, and
// so does a new code for a currency that any table uses (rates, accounts,
// parties, journal and ledger rows): those rows would be left with a code
// that no longer exists (CodeInUse). An
// empty code, a code longer than three characters, an order number outside
// 0..999 or decimal places outside 0..4 raise std::invalid_argument.
// A successful write puts its audit rows in the same transaction, so they
// are kept or lost together: "حذف عملة" with the replaced row's code and
// rate, then "اضافة عملة" with the new code.
SaveOutcome saveCurrency(const core::Context& ctx, const Currency& currency, const QString& replacing = {});

// Whether any table of the company other than the currency list holds the
// code in a currency column (`xcurr`, `fcurr`, `tcurr`, `glxcurr`).
bool currencyInUse(vdb::Connection& company, const QString& code);

// ---- rates

using money::Rate;

enum class RateResult {
    Saved,
    NotPositive,         // 0 or less
    TooLarge,            // its reverse would round to 0
    SameCurrencyNotOne,  // a currency against itself is always 1
    PairExists,          // add only: the pair has a rate already
    NoSuchPair,          // update only: the pair has no row
};

// Checks a rate for the pair without writing anything.
RateResult checkRate(const QString& from, const QString& to, const Rate& rate);

// Adds the pair `from` -> `to` at `rate` and, for two distinct currencies,
// sets the reverse pair to 1 / rate: an existing reverse row is updated, a
// missing one is added. One `ratehistory` row with the workstation's date
// and time to the minute and the operator's sign, and one audit row per
// pair set (addRateOperation() or, for a reverse row that was there,
// modifyRateOperation(): "USD > LYD", the former rate, the new one). All of
// it is one transaction; a refused rate or an existing pair writes nothing.
RateResult addPair(const core::Context& ctx, const QString& from, const QString& to, const Rate& rate);

// Sets the rate of the existing pair `from` -> `to` and its reverse pair to
// 1 / rate (a missing reverse pair is not created), with one `ratehistory`
// row and the audit rows of each pair set, in one transaction.
RateResult updateRate(const core::Context& ctx, const QString& from, const QString& to, const Rate& rate);

// The audit rows' operations.
QString addRateOperation();     // "اضافة سعر صرف"
QString modifyRateOperation();  // "تعديل سعر صرف"

} // namespace currencies
