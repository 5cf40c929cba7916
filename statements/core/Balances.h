// The balances of every party of a ledger in one currency, the debts above
// their limit, the opening balances and the carry-forward of balances into
// another company database, and the debt reminder's letter.
//
// Every balance is one grouped query over the ledger with the statement's
// own descriptor (statements/core/Ledgers.h): the same line value, the
// same exclusions and the condition of the view of all lines. A party's
// balance here is therefore the closing of its statement of all lines up to
// the same day. The list's conditions (account, groups, last payment, the
// balance's size) are bound conditions of that query and all apply at once.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "statements/core/StatementOutputs.h"  // kReminderSubject

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace statements {

// What the balance must be for a party to be listed.
enum class BalanceCondition {
    Any,          // every party
    NonZero,      // the list's own: parties at zero are hidden
    CreditAbove,  // "رصيد دائن اكبر من ": balance above the amount
    DebitAbove,   // "رصيد مدين اكبر من ": balance below minus the amount
    Zero,         // "رصيـــد عــــــام = 0"
};

struct BalanceQuery {
    QString currency;
    // Debt: every line up to `to`; movement: the lines from `from` to `to`.
    bool movement = false;
    QDate from, to;
    QString accountPrefix;               // customers whose account begins with it; empty: all
    std::optional<QList<int>> groups;    // customers of these groups; none: every group
    std::optional<QDate> lastPaymentBefore;  // customers whose last payment is before this day
    BalanceCondition condition = BalanceCondition::NonZero;
    money::Amount amount;                // of CreditAbove and DebitAbove
    // The parties that are not clients too (the all-parties list and the
    // carry-forward).
    bool allParties = false;
};

struct PartyBalance {
    qint64 party = 0;      // the customer's number, the vendor's account
    QString code;          // the vendor's code (vendors)
    QString name;
    QString account;       // the customer's account
    QString currency;
    QString phone, email;
    QDate lastPayment;     // invalid: none
    money::Amount debit, credit, balance;  // balance: credit less debit
};

// "يجب تحديد نوع العملة"; the amount of a balance condition as typed, or
// the refusal of a text that is not an amount.
core::Outcome<money::Amount> balanceAmount(const QString& text);

// Every customer's balance, by balance (the largest debt first). The last
// payment is the latest live receipt of the customer in the list's
// currency up to the to-date.
core::Outcome<QVector<PartyBalance>> customerBalances(const core::Context& ctx, const BalanceQuery& q);

// Every vendor's balance, by balance: the lines up to `to` (none: every
// line), of the vendors whose account begins with `groupPrefix`.
struct VendorBalanceQuery {
    QString currency;
    std::optional<QDate> to;
    QString groupPrefix;
    bool zeroValues = false;  // vendors at zero too
};
core::Outcome<QVector<PartyBalance>> vendorBalances(const core::Context& ctx, const VendorBalanceQuery& q);

// ---- the balances by invoices

// The bound on each line's stored balance, tested before the sums.
enum class StoredBound {
    None,
    AtLeast,  // "رصيد  اكبر من ": lines whose stored balance is the amount or more
    AtMost,   // "رصيد أقل  من ": the amount or less
};

struct InvoiceBalanceQuery {
    QDate to;                  // the lines up to this day
    bool unsettledOnly = true; // "عرض الفواتير الغير مسواة"; false: "عرض الكل"
    StoredBound bound = StoredBound::None;
    QString boundText;         // as typed; empty reads as 0
};

// Every customer's sums by invoices up to the day, one line for each of his
// currencies (`currency`; a row without one is a local row), by customer
// number then currency: one grouped query over the ledger by invoices, each
// row counted as its currency's statement counts it
// (statements/core/InvoiceStatements.h): never one currency's figures added
// to another's.
// The bound is a bound number: a text that is not one (signed amounts are
// numbers) is refused with "قيمة الرصيد غير صحيحة" before anything is read.
core::Outcome<QVector<PartyBalance>> invoiceBalances(const core::Context& ctx, const InvoiceBalanceQuery& q);

// The rows in the order of a balance list's column ("AgencyID", "Agency",
// "Debit", "Credit", "Balance", "LastPaymentDate", "XCurr", or another text column
// whose texts `text` gives); equal rows keep their order. False for a
// column it cannot order by.
bool sortBalances(QVector<PartyBalance>& rows, const QString& column,
                  const std::function<QString(int row)>& text = nullptr);

// The customers' opening balances in the currency: the sum of each
// customer's opening-balance lines, by customer number.
core::Outcome<QVector<PartyBalance>> openingBalances(const core::Context& ctx, const QString& currency,
                                                     const QString& accountPrefix);

// The customers whose debt in the local currency up to `to` is above their
// debt limit (a limit of 0 is no limit), by excess, the largest first.
struct DebtOverLimit {
    qint64 party = 0;
    QString name;
    money::Amount debit, credit, balance;  // balance: credit less debit
    money::Amount debt, limit, excess;
};
QVector<DebtOverLimit> debtsOverLimit(const core::Context& ctx, const QDate& to);

// ---- carry-forward

inline const int kOpeningCode = 22;

struct Carried {
    QString currency;
    int rows = 0;
    int replaced = 0;  // opening rows of that ledger and currency deleted first
    money::Amount debit, credit;  // the totals carried
};

// The company databases on this server a carry-forward may write to (names
// beginning "qor" or "krm"), the current one left out.
QStringList carryTargets(const core::Context& ctx);

// Carries every customer's balance of `q` (all parties, none at zero unless
// the condition asks for them) into `target` as one opening row each, dated
// the day after the to-date. Refused when the target is this database or no
// company database; asks first when the target already holds opening rows
// of customers in that currency (yes: they are deleted in the same
// transaction). One transaction, with its audit row in the target's trail
// ("ترحيل الارصدة الافتتاحية": the ledger and the source database, the
// currency and the openings replaced, the rows written): a failure leaves
// the target as it was. The program's administrator's alone (refused to
// anyone else, nothing written).
core::Outcome<Carried> carryCustomers(const core::Context& ctx, const QString& target, BalanceQuery q);
// The same for the vendors' balances of `q`; the rows are dated the day
// after `day`.
core::Outcome<Carried> carryVendors(const core::Context& ctx, const QString& target, const VendorBalanceQuery& q,
                                    const QDate& day);

// ---- the debt reminder

// Whether a reminder goes to this row: not without an address, not to a
// customer in credit, not in a currency the statement PDF is not made in.
core::Outcome<> reminderAllowed(const core::Context& ctx, const PartyBalance& row);
// The letter of the reminder: the balance with its sign, then `words` (the
// debt in words).
QString reminderLetter(const QString& customer, const QString& office, const money::Amount& balance,
                       const QString& words);

} // namespace statements
